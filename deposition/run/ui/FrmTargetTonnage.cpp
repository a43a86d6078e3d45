/*
 * Builds and runs the dialog that edits a list of target tonnages in place, beside the switches
 * and limits of the search. The constructor lays out the controls and then binds the list:
 * SetListTonnage wraps it in a clipboard adapter, hands both to the grid base class and copies the
 * list's settings into the boxes. Those settings travel back only through actOkExecute. Accepting
 * and rejecting both end in done, which finishes the list.
 */
#include "deposition/run/ui/FrmTargetTonnage.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/IList.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/run/TargetTonnage.h"

namespace FrmTargetTonnage {

// Lets the grid copy and paste through IListClipboard while the list keeps its own text format. It
// holds a reference, so the list must outlive the adapter.
class TTonnageClipboard : public IListClipboard {
 public:
  explicit TTonnageClipboard(TListTonnage& AList) : FList(AList) {}
  QString ClipboardCopy() override { return FList.ClipboardCopyText(); }
  // A paste below the row after the last value is refused by the list
  // (index out of range) before anything changes.
  void ClipboardPaste(int Index, const QString& Text) override { FList.ClipboardPaste(Index, Text); }

 private:
  TListTonnage& FList;
};

}  // namespace FrmTargetTonnage

TFrmTargetTonnage::TFrmTargetTonnage(QWidget* AOwner, TListTonnage* AListTonnage) : TDlgListGrid(AOwner) {
  setWindowTitle(QStringLiteral("Target Tonnage"));

  grpTargetTonnage = new QGroupBox(this);
  chkTargetTonnage = new QCheckBox(QStringLiteral("Target Tonnage"), grpTargetTonnage);
  chkMaxTonnage = new QCheckBox(QStringLiteral("Target Maximum Tonnage"), grpTargetTonnage);
  edtMaxIterations = new TNumberBox(grpTargetTonnage);
  edtMaxIterations->SetDecimals(0);
  edtMaxIterations->SetDisplayFormat(QStringLiteral(",0;(,0)"));
  // This value and the 1000 below stay visible only when the dialog gets no list; otherwise
  // SetListTonnage overwrites them.
  edtMaxIterations->SetValue(30);
  edtTolerance = new TNumberBox(grpTargetTonnage);
  edtTolerance->SetDecimals(0);
  edtTolerance->SetDisplayFormat(QStringLiteral("#,##0"));
  edtTolerance->SetValue(1000);
  auto* form = new QFormLayout(grpTargetTonnage);
  form->addRow(chkTargetTonnage);
  form->addRow(chkMaxTonnage);
  form->addRow(QStringLiteral("Maximum Iterations"), edtMaxIterations);
  form->addRow(QStringLiteral("Tolerance"), edtTolerance);
  // The clicked signal is not sent by setChecked, so SetListTonnage has to set the enabled state
  // of the second box itself.
  connect(chkTargetTonnage, &QCheckBox::clicked, this, [this] { chkTargetTonnageClick(); });

  actOk = new QAction(QStringLiteral("Ok"), this);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, [this] { actOk->trigger(); });
  // A False from actOkExecute keeps the dialog open, so the user can correct the number.
  connect(actOk, &QAction::triggered, this, [this] {
    if (actOkExecute()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(grpTargetTonnage, 0, Qt::AlignTop);
  top->addWidget(pnlDataGrid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  resize(520, 320);

  // Has to follow the creation of the boxes, because it writes into them.
  SetListTonnage(AListTonnage);
  DataGrid->SetFixedColWidth(0, 40);
  DataGrid->SetSizeOptions({AutoSetColWidth, AutoNumberOfRows});
  if (FListTonnage) DataGrid->SetListGrid(FListTonnage);
  DataGrid->SetColWidth();
}

TFrmTargetTonnage::~TFrmTargetTonnage() = default;

void TFrmTargetTonnage::SetListTonnage(TListTonnage* Value) {
  FListTonnage = Value;
  FClipboard = FListTonnage ? std::make_unique<FrmTargetTonnage::TTonnageClipboard>(*FListTonnage) : nullptr;
  SetGridList(FListTonnage, FClipboard.get());
  if (!FListTonnage) return;
  chkTargetTonnage->setChecked(FListTonnage->TargetActive());
  chkMaxTonnage->setChecked(FListTonnage->MaxTonnageActive());
  chkMaxTonnage->setEnabled(FListTonnage->TargetActive());
  edtMaxIterations->SetValue(FListTonnage->Iterations());
  edtTolerance->SetValue(FListTonnage->Tolerance());
  // Kept as text because the box rounds: a tolerance of 1000.4 shows as "1,000", and while that
  // text stands OK leaves 1000.4 in the list.
  FShownTolerance = edtTolerance->text();
}

void TFrmTargetTonnage::chkTargetTonnageClick() { chkMaxTonnage->setEnabled(chkTargetTonnage->isChecked()); }

bool TFrmTargetTonnage::actOkExecute() {
  // Both boxes are checked before the first setter runs, so a refused OK leaves the list's
  // switches and numbers as they were.
  if (!VerifyNumberBox(*edtMaxIterations) || !VerifyNumberBox(*edtTolerance)) return false;
  if (!FListTonnage) return true;
  FListTonnage->SetTargetActive(chkTargetTonnage->isChecked());
  // Stored even while the box is disabled, so the choice survives switching the target off and on
  // again.
  FListTonnage->SetMaxTonnageActive(chkMaxTonnage->isChecked());
  FListTonnage->SetIterations(static_cast<int>(std::lround(edtMaxIterations->Value())));
  // The box shows no decimals: a tolerance with a fraction stays as it is
  // unless the user types another.
  if (edtTolerance->text() != FShownTolerance) FListTonnage->SetTolerance(edtTolerance->Value());
  return true;
}

void TFrmTargetTonnage::done(int Result) {
  if (FListTonnage) {
    // Comes before the sort so that a value still being typed is sorted with the others, on Cancel
    // too.
    TransferTypedCell();
    FListTonnage->SortAscending();
  }
  QDialog::done(Result);
}

void ShowTargetTonnage(QWidget* AOwner, TListTonnage& ListTonnage) {
  TFrmTargetTonnage dialog(AOwner, &ListTonnage);
  dialog.exec();
}
