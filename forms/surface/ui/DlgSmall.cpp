/*
 * Holds three independent dialogs, each laid out entirely in its constructor and read back through
 * its controls. The area dialog only shows and copies two figures, the data-kind dialog adds two
 * check boxes to an inherited page, and the item dialog returns a combo index.
 */
#include "forms/surface/ui/DlgSmall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/ui/DialogButtons.h"

TDlgArea::TDlgArea(float AreaPlan, float AreaSloping, QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Surface Area"));
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QWidget(this);
  // A child widget does not paint its own palette background unless this is set, so the colour
  // chosen below would not show.
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
  panel->setPalette(palette);
  auto* grid = new QGridLayout(panel);
  grid->addWidget(new QLabel(QStringLiteral("Surface Plan Area:"), panel), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Surface Sloping Area:"), panel), 1, 0);
  // The areas become text once, here. The pattern groups thousands and keeps one decimal, so
  // 12345.67 reads as 12,345.7 with those separators.
  lblPlanArea = new QLabel(FormatFloat(QStringLiteral("#,##0.0"), AreaPlan), panel);
  lblSlopeArea = new QLabel(FormatFloat(QStringLiteral("#,##0.0"), AreaSloping), panel);
  for (QLabel* label : {lblPlanArea, lblSlopeArea}) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(lblPlanArea, 0, 1);
  grid->addWidget(lblSlopeArea, 1, 1);
  layout->addWidget(panel);
  auto* buttons = new QHBoxLayout;
  btnCopyClpBrd = new QPushButton(QStringLiteral("Copy to Clipboard"), this);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  buttons->addWidget(btnCopyClpBrd);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  layout->addLayout(buttons);
  connect(btnCopyClpBrd, &QPushButton::clicked, this, [this] { btnCopyClpBrdClick(); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Copies the label texts, so the clipboard gets the rounded, grouped figures and not the original
// floats. The tab puts caption and figure in separate columns when pasted into a spreadsheet.
void TDlgArea::btnCopyClpBrdClick() {
  Platform().SetClipboardText(QStringLiteral("Plan Area") + QStringLiteral(":") + QStringLiteral("\t") + lblPlanArea->text() +
                              QStringLiteral("\r\n") + QStringLiteral("Slope Area") + QStringLiteral(":") +
                              QStringLiteral("\t") + lblSlopeArea->text());
}

TDlgGetDataTypesVeskDTM::TDlgGetDataTypesVeskDTM(QWidget* AOwner) : TDlgGetDataTypes(AOwner) {
  // Both boxes are children of a page the base constructor has to have made already.
  chkStrings = new QCheckBox(QStringLiteral("Strings"), DataTypesTabSheet);
  chkNodes = new QCheckBox(QStringLiteral("Nodes"), DataTypesTabSheet);
  if (auto* grid = qobject_cast<QGridLayout*>(DataTypesTabSheet->layout())) {
    // Read once, before anything is added, because adding a row raises the count: with 3 rows the
    // boxes land in rows 3 and 4, below the inherited ones.
    const int row = grid->rowCount();
    grid->addWidget(chkStrings, row, 0);
    grid->addWidget(chkNodes, row + 1, 0);
  }
}

TDlgGetDataTypes::TDataTypes TDlgGetDataTypesVeskDTM::DataTypes() const {
  // The base answer comes first; only members 0 and 1 are then replaced.
  TDataTypes types = TDlgGetDataTypes::DataTypes();
  types.set(0, chkStrings->isChecked());
  types.set(1, chkNodes->isChecked());
  return types;
}

TDlgGetItemIndex::TDlgGetItemIndex(QWidget* AOwner, const QString& Description, int Index, const QStringList& Items)
    : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Select") + QStringLiteral(" ") + Description);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  lblItem = new QLabel(Description + QStringLiteral(" ") + QStringLiteral("Index"), this);
  cbxItem = new QComboBox(this);
  cbxItem->addItems(Items);
  row->addWidget(lblItem);
  row->addWidget(cbxItem, 1);
  layout->addLayout(row);
  AddOkCancelRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel);
  // With 3 items, an index of 3 or -1 selects item 0. An empty list leaves the combo without a
  // selection, and ActiveItem() then returns -1.
  SetActiveItem(Index >= 0 && Index < Items.size() ? Index : 0);
}

int TDlgGetItemIndex::ActiveItem() const { return cbxItem->currentIndex(); }

// Does no range check: QComboBox drops its selection for an index outside the items.
void TDlgGetItemIndex::SetActiveItem(int Value) { cbxItem->setCurrentIndex(Value); }
