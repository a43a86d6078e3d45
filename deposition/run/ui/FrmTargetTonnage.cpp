#include "deposition/run/ui/FrmTargetTonnage.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "core/Platform.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/run/TargetTonnage.h"

TFrmTargetTonnage::TFrmTargetTonnage(QWidget* AOwner, TListTonnage* AListTonnage) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Target Tonnage"));

  grpTargetTonnage = new QGroupBox(this);
  chkTargetTonnage = new QCheckBox(QStringLiteral("Target Tonnage"), grpTargetTonnage);
  chkMaxTonnage = new QCheckBox(QStringLiteral("Target Maximum Tonnage"), grpTargetTonnage);
  edtMaxIterations = new TNumberBox(grpTargetTonnage);
  edtMaxIterations->SetDecimals(0);
  edtMaxIterations->SetDisplayFormat(QStringLiteral(",0;(,0)"));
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
  connect(chkTargetTonnage, &QCheckBox::clicked, this, [this] { chkTargetTonnageClick(); });

  pnlDataGrid = new QWidget(this);
  sbData = new QScrollBar(Qt::Vertical, pnlDataGrid);
  DataGrid = new TVirtualStringGrid(pnlDataGrid, sbData);
  auto* gridRow = new QHBoxLayout(pnlDataGrid);
  gridRow->setContentsMargins(0, 0, 0, 0);
  gridRow->setSpacing(0);
  gridRow->addWidget(DataGrid, 1);
  gridRow->addWidget(sbData);

  actOk = new QAction(QStringLiteral("Ok"), this);
  actInsertRow = new QAction(QStringLiteral("Insert Row"), this);
  actDeleteRow = new QAction(QStringLiteral("Delete Row"), this);
  actClipboardPaste = new QAction(QStringLiteral("Paste"), this);
  actClipboardPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  actClipboardCopy = new QAction(QStringLiteral("Copy"), this);
  actClipboardCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  for (QAction* action : {actClipboardPaste, actClipboardCopy}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  connect(actInsertRow, &QAction::triggered, this, [this] { Run(&TFrmTargetTonnage::actInsertRowExecute); });
  connect(actDeleteRow, &QAction::triggered, this, [this] { Run(&TFrmTargetTonnage::actDeleteRowExecute); });
  connect(actClipboardPaste, &QAction::triggered, this,
          [this] { Run(&TFrmTargetTonnage::actClipboardPasteExecute); });
  connect(actClipboardCopy, &QAction::triggered, this, [this] { Run(&TFrmTargetTonnage::actClipboardCopyExecute); });
  pmGrid = new QMenu(this);
  pmGrid->addAction(actDeleteRow);
  pmGrid->addAction(actInsertRow);
  pmGrid->addSeparator();
  pmGrid->addAction(actClipboardPaste);
  DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DataGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Position) { pmGrid->popup(DataGrid->viewport()->mapToGlobal(Position)); });

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, [this] { actOk->trigger(); });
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

  SetListTonnage(AListTonnage);
  DataGrid->SetFixedColWidth(0, 40);
  DataGrid->SetSizeOptions({AutoSetColWidth, AutoNumberOfRows});
  if (FListTonnage) DataGrid->SetListGrid(FListTonnage);
  DataGrid->SetColWidth();
}

TFrmTargetTonnage::~TFrmTargetTonnage() { DataGrid->SetListGrid(nullptr); }

void TFrmTargetTonnage::SetListTonnage(TListTonnage* Value) {
  FListTonnage = Value;
  if (!FListTonnage) return;
  chkTargetTonnage->setChecked(FListTonnage->TargetActive());
  chkMaxTonnage->setChecked(FListTonnage->MaxTonnageActive());
  chkMaxTonnage->setEnabled(FListTonnage->TargetActive());
  edtMaxIterations->SetValue(FListTonnage->Iterations());
  edtTolerance->SetValue(FListTonnage->Tolerance());
  FShownTolerance = edtTolerance->text();
}

void TFrmTargetTonnage::chkTargetTonnageClick() { chkMaxTonnage->setEnabled(chkTargetTonnage->isChecked()); }

bool TFrmTargetTonnage::actOkExecute() {
  if (!VerifyNumberBox(*edtMaxIterations) || !VerifyNumberBox(*edtTolerance)) return false;
  if (!FListTonnage) return true;
  FListTonnage->SetTargetActive(chkTargetTonnage->isChecked());
  FListTonnage->SetMaxTonnageActive(chkMaxTonnage->isChecked());
  FListTonnage->SetIterations(static_cast<int>(std::lround(edtMaxIterations->Value())));
  // The box shows no decimals: a tolerance with a fraction stays as it is
  // unless the user types another.
  if (edtTolerance->text() != FShownTolerance) FListTonnage->SetTolerance(edtTolerance->Value());
  return true;
}

void TFrmTargetTonnage::actInsertRowExecute() {
  if (!FListTonnage) return;
  const int i = DataGrid->ActiveIndex();
  if (i >= 0 && i <= FListTonnage->Count()) {
    FListTonnage->Insert(i);
    ReloadGrid();
  }
}

void TFrmTargetTonnage::actDeleteRowExecute() {
  if (!FListTonnage) return;
  const int i = DataGrid->ActiveIndex();
  if (i >= 0 && i < FListTonnage->Count()) {
    FListTonnage->Delete(i);
    ReloadGrid();
  }
}

void TFrmTargetTonnage::actClipboardCopyExecute() {
  if (FListTonnage) Platform().SetClipboardText(FListTonnage->ClipboardCopyText());
}

void TFrmTargetTonnage::actClipboardPasteExecute() {
  if (!FListTonnage) return;
  const QString text = Platform().ClipboardText();
  // A paste below the row after the last value is refused by the list
  // (index out of range) before anything changes.
  try {
    if (!text.isEmpty()) FListTonnage->ClipboardPaste(DataGrid->ActiveIndex(), text);
  } catch (...) {
    ReloadGrid();
    throw;
  }
  ReloadGrid();
}

void TFrmTargetTonnage::ReloadGrid() { DataGrid->SetDataChanged(); }

void TFrmTargetTonnage::Run(void (TFrmTargetTonnage::*Command)()) {
  try {
    // A cell being typed goes into the list before the command works on it.
    DataGrid->TransferDataOut();
    (this->*Command)();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

void TFrmTargetTonnage::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  DataGrid->setFocus();
}

void TFrmTargetTonnage::done(int Result) {
  if (FListTonnage) {
    try {
      DataGrid->TransferDataOut();
    } catch (const std::exception& error) {
      ShowError(QString::fromUtf8(error.what()));
    }
    FListTonnage->SortAscending();
  }
  QDialog::done(Result);
}

void ShowTargetTonnage(QWidget* AOwner, TListTonnage& ListTonnage) {
  TFrmTargetTonnage dialog(AOwner, &ListTonnage);
  dialog.exec();
}
