/*
 * Shows the result tree of a data check in a single tool window and passes clicked messages on to
 * a callback. AddMessages copies the node tree into tree items; the objects that messages point at
 * are held in FData, and each item stores only its index there. A click goes the other way, from
 * selected item through index to object and then to the callback. Because the indexes mean nothing
 * without the list, tree and list are filled together and emptied together. TheForm, set by the
 * constructor and reset by the destructor, is how the existing window is found again.
 */
#include "views/FrmVerifyResults.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

TFrmVerifyResults* TheForm = nullptr;

// The data of a message: its position in the form's list, -1 for none.
constexpr int DataRole = Qt::UserRole + 1;

}  // namespace

TFrmVerifyResults* TFrmVerifyResults::GetForm(TNavigate ANavigate, QPoint Position, QWidget* AOwner) {
  if (TheForm) {
    TheForm->Clear();
    return TheForm;
  }
  return new TFrmVerifyResults(std::move(ANavigate), Position, AOwner);
}

TFrmVerifyResults* TFrmVerifyResults::Current() { return TheForm; }

TFrmVerifyResults::TFrmVerifyResults(TNavigate ANavigate, QPoint Position, QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint), FNavigate(std::move(ANavigate)) {
  TheForm = this;
  setWindowTitle(QStringLiteral("Data Validation"));
  auto* layout = new QVBoxLayout(this);
  tvVerify = new QTreeWidget(this);
  tvVerify->setToolTip(QStringLiteral("Verification Results"));
  tvVerify->setHeaderHidden(true);
  tvVerify->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvVerify->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvVerify->setAllColumnsShowFocus(true);
  tvVerify->setMouseTracking(true);
  tvVerify->setRootIsDecorated(false);
  // Integer division: 70 / 3 gives an indentation of 23 pixels.
  tvVerify->setIndentation(70 / 3);
  layout->addWidget(tvVerify, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnCollape = new QPushButton(QStringLiteral("Collapse"), this);
  btnExpand = new QPushButton(QStringLiteral("Expand"), this);
  buttons->addWidget(btnCollape);
  buttons->addWidget(btnExpand);
  layout->addLayout(buttons);
  connect(btnCollape, &QPushButton::clicked, this, [this] { Collapse(); });
  connect(btnExpand, &QPushButton::clicked, this, [this] { Expand(); });
  // A click (left or right) selects the message under the mouse first.
  connect(tvVerify, &QTreeWidget::itemClicked, this, [this] { tvVerifyClick(); });
  resize(420, 360);
  move(Position);
}

TFrmVerifyResults::~TFrmVerifyResults() {
  // Only the registered window clears the pointer, so destroying another instance leaves TheForm
  // intact.
  if (TheForm == this) TheForm = nullptr;
  Clear();
}

void TFrmVerifyResults::AddMessages(const TVerifyNode& Root) {
  for (const auto& child : Root.Children) AddMessage(*child, nullptr);
}

// Adds Node and then, recursively, its children, so FData is filled in tree order, parents before
// children. The item's constructor attaches it to its parent or to the tree, which then owns it.
void TFrmVerifyResults::AddMessage(const TVerifyNode& Node, QTreeWidgetItem* Parent) {
  auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(tvVerify);
  item->setText(0, Node.Text);
  // The severity: valid, warning, error.
  static const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning,
                                                 QStyle::SP_MessageBoxCritical};
  // An ImageIndex outside 0 to 2 leaves the item without an icon.
  if (Node.ImageIndex >= 0 && Node.ImageIndex < 3) item->setIcon(0, style()->standardIcon(icons[Node.ImageIndex]));
  int data = -1;
  if (Node.Data) {
    // The index is the list's size before the push: with two objects held, the next one gets 2.
    data = int(FData.size());
    FData.push_back(Node.Data);
  }
  item->setData(0, DataRole, data);
  for (const auto& child : Node.Children) AddMessage(*child, item);
}

void TFrmVerifyResults::Clear() {
  FData.clear();
  tvVerify->clear();
}

void TFrmVerifyResults::Expand() { tvVerify->expandAll(); }

void TFrmVerifyResults::Collapse() { tvVerify->collapseAll(); }

// A null item, a message without an object (-1) and an index past the list all give nullptr. The
// pointer is valid only until Clear drops FData's reference.
const TDataNavigate* TFrmVerifyResults::Data(const QTreeWidgetItem* Item) const {
  const int index = Item ? Item->data(0, DataRole).toInt() : -1;
  return index >= 0 && index < int(FData.size()) ? FData[size_t(index)].get() : nullptr;
}

void TFrmVerifyResults::tvVerifyClick() {
  if (!FNavigate) return;
  // Taken first: the callback may start another check, which empties the tree.
  std::vector<TDataNavigate> selected;
  for (QTreeWidgetItemIterator it(tvVerify, QTreeWidgetItemIterator::Selected); *it; ++it)
    if (const TDataNavigate* data = Data(*it)) selected.push_back(*data);
  // Calls go through a local copy, so the function object outlives the window if a callback
  // destroys it. The loop uses no members for the same reason.
  const TNavigate navigate = FNavigate;
  for (const TDataNavigate& data : selected) navigate(data);
}
