/*
 * Asks which of several coincident nodes to keep. The constructor builds the controls, then fills
 * them from the nodes and the starting rule. List rows and FNodes share one order, so a row number
 * doubles as a node position. NodeIndex combines the list selection with the checked rule, and the
 * installed chooser runs the form modally and hands both the rule and that position back to its
 * caller.
 */
#include "geometry/ui/FrmCoOrdCoincident.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/SysUtils.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/FormScale.h"
#include "geometry/CoOrdCoincident.h"

TFrmCoOrdCoincident::TFrmCoOrdCoincident(QWidget* AOwner, const std::vector<TNode*>& NodeIndices,
                                         TSelectNode ASelectNode)
    : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Coincident Coordinates"));
  lblInfo = new QLabel(QStringLiteral("Coincident nodes were found:"), this);
  lblXCoOrdLabel = new QLabel(QStringLiteral("X:"), this);
  lblXCoOrd = new QLabel(this);
  lblYCoOrdLabel = new QLabel(QStringLiteral("Y:"), this);
  lblYCoOrd = new QLabel(this);
  for (QLabel* value : {lblXCoOrd, lblYCoOrd}) {
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(FormScale(240));
  }
  lblSelectNode = new QLabel(QStringLiteral("&Select Node Elevation to Retain"), this);
  lbElevation = new QListWidget(this);
  lbElevation->setMinimumHeight(FormScale(200));
  lblSelectNode->setBuddy(lbElevation);
  // A buddy gets the focus only through the label's shortcut; the filter adds the same for mouse
  // clicks.
  lblSelectNode->installEventFilter(this);

  grpSelectNode = new QGroupBox(QStringLiteral("Node Selection"), this);
  // The four buttons share the group box as parent, which makes Qt keep at most one of them
  // checked.
  rbUserSelect = new QRadioButton(QStringLiteral("User"), grpSelectNode);
  rbAverageElevation = new QRadioButton(QStringLiteral("Average Elevation"), grpSelectNode);
  rbLowestElevation = new QRadioButton(QStringLiteral("Lowest Elevation"), grpSelectNode);
  rbHighestElevation = new QRadioButton(QStringLiteral("Highest Elevation"), grpSelectNode);
  auto* rules = new QVBoxLayout(grpSelectNode);
  for (QRadioButton* button : {rbUserSelect, rbAverageElevation, rbLowestElevation, rbHighestElevation})
    rules->addWidget(button);

  const TDialogButtons dialogButtons = CreateDialogButtons(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
  btnOk = dialogButtons.Ok;
  btnCancel = dialogButtons.Cancel;
  btnHelp = dialogButtons.Help;

  auto* coOrds = new QGridLayout;
  coOrds->addWidget(lblXCoOrdLabel, 0, 0);
  coOrds->addWidget(lblXCoOrd, 0, 1);
  coOrds->addWidget(lblYCoOrdLabel, 1, 0);
  coOrds->addWidget(lblYCoOrd, 1, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(lblInfo);
  left->addLayout(coOrds);
  left->addWidget(lblSelectNode);
  left->addWidget(lbElevation);
  auto* right = new QVBoxLayout;
  right->addWidget(grpSelectNode);
  right->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);
  // Ties the dialog to its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // A double click accepts like OK, so under a rule other than "User" the rule still decides, not
  // the clicked line.
  connect(lbElevation, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

  // Both calls need the list and the radio buttons created above.
  SetNodes(NodeIndices);
  SetSelectNode(ASelectNode);
}

bool TFrmCoOrdCoincident::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == lblSelectNode &&
      (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)) {
    lbElevation->setFocus();
    // Returning true ends the handling of the click here; other events take the default path.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFrmCoOrdCoincident::btnCancelClick() {
  // NodeIndex reads an empty selection as no answer, so the list is cleared before the dialog
  // closes.
  lbElevation->clearSelection();
  lbElevation->setCurrentRow(-1);
  reject();
}

void TFrmCoOrdCoincident::SetNodes(const std::vector<TNode*>& Value) {
  // Copies the pointers only; the nodes must outlive their use by the form.
  FNodes = Value;
  lbElevation->clear();
  // An empty group leaves the list empty, so NodeIndex gives -1, while the coordinate labels keep
  // their earlier text.
  if (FNodes.empty()) return;
  const QString pattern = QStringLiteral("#,##0.00");
  lblXCoOrd->setText(FormatFloat(pattern, FNodes.front()->CoOrd.x));
  lblYCoOrd->setText(FormatFloat(pattern, FNodes.front()->CoOrd.y));
  for (const TNode* node : FNodes) lbElevation->addItem(QStringLiteral("z: ") + FormatFloat(pattern, node->CoOrd.z));
  // Preselecting a line lets OK give an answer at once; with nothing selected NodeIndex would
  // return -1 under every rule.
  lbElevation->setCurrentRow(0);
}

TSelectNode TFrmCoOrdCoincident::SelectNode() const {
  if (rbUserSelect->isChecked()) return snUser;
  if (rbAverageElevation->isChecked()) return snAverage;
  if (rbLowestElevation->isChecked()) return snLowest;
  // Reached when none of the other three is checked; the constructor has already checked one
  // button through SetSelectNode.
  return snHigest;
}

void TFrmCoOrdCoincident::SetSelectNode(TSelectNode Value) {
  switch (Value) {
    case snUser: rbUserSelect->setChecked(true); break;
    case snAverage: rbAverageElevation->setChecked(true); break;
    case snLowest: rbLowestElevation->setChecked(true); break;
    case snHigest: rbHighestElevation->setChecked(true); break;
  }
}

// An empty group has no default node, hence the -1 that Node turns into nullptr.
int TFrmCoOrdCoincident::GetAverage() const { return FNodes.empty() ? -1 : TNodeGroup(FNodes).DefaultIndex(); }

int TFrmCoOrdCoincident::GetLowest() const { return TNodeGroup(FNodes).LowestIndex(); }

int TFrmCoOrdCoincident::GetMaximum() const { return TNodeGroup(FNodes).HighestIndex(); }

int TFrmCoOrdCoincident::NodeIndex() const {
  if (lbElevation->selectedItems().isEmpty() || lbElevation->currentRow() < 0) return -1;
  switch (SelectNode()) {
    case snAverage: return GetAverage();
    case snLowest: return GetLowest();
    case snHigest: return GetMaximum();
    case snUser: break;
  }
  return lbElevation->currentRow();
}

TNode* TFrmCoOrdCoincident::Node() const {
  const int index = NodeIndex();
  // Tests for -1 before the cast, which would otherwise turn it into a huge index.
  return index < 0 ? nullptr : FNodes[static_cast<size_t>(index)];
}

void InstallCoincidentNodeChooser() {
  SetCoincidentNodeChooser([](const std::vector<TNode*>& Nodes, TSelectNode& SelectNode) {
    TFrmCoOrdCoincident form(QApplication::activeWindow(), Nodes, SelectNode);
    const bool accepted = form.exec() == QDialog::Accepted;
    // The rule goes back to the caller even when the form was cancelled.
    SelectNode = form.SelectNode();
    // Escape rejects without passing through btnCancelClick and leaves a line selected, so the
    // dialog result has to be tested as well.
    return accepted ? form.NodeIndex() : -1;
  });
}
