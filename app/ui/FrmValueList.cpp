#include "app/ui/FrmValueList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <exception>

#include "core/IList.h"
#include "core/Platform.h"
#include "core/ui/VirtualStringGrid.h"

namespace FrmValueList {

class TListEditClipboard : public IListClipboard {
 public:
  explicit TListEditClipboard(IListEdit& AList) : FList(AList) {}
  QString ClipboardCopy() override { return FList.ClipboardString(); }
  void ClipboardPaste(int Index, const QString& Text) override { FList.ClipboardPaste(Index, Text, {}); }

 private:
  IListEdit& FList;
};

}  // namespace FrmValueList

std::unique_ptr<IListClipboard> MakeListEditClipboard(IListEdit& List) {
  return std::make_unique<FrmValueList::TListEditClipboard>(List);
}

TFrmValues::TFrmValues(QWidget* AOwner, const QString& ACaption, IListEdit* AValues, IListClipboard* AClipboard)
    : QDialog(AOwner) {
  setWindowTitle(ACaption);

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
  connect(actInsertRow, &QAction::triggered, this, [this] { Run(&TFrmValues::actInsertRowExecute); });
  connect(actDeleteRow, &QAction::triggered, this, [this] { Run(&TFrmValues::actDeleteRowExecute); });
  connect(actClipboardPaste, &QAction::triggered, this, [this] { Run(&TFrmValues::actClipboardPasteExecute); });
  connect(actClipboardCopy, &QAction::triggered, this, [this] { Run(&TFrmValues::actClipboardCopyExecute); });
  connect(actOk, &QAction::triggered, this, &QDialog::accept);
  pmGrid = new QMenu(this);
  pmGrid->addAction(actDeleteRow);
  pmGrid->addAction(actInsertRow);
  pmGrid->addSeparator();
  pmGrid->addAction(actClipboardPaste);
  DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DataGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Position) { pmGrid->popup(DataGrid->viewport()->mapToGlobal(Position)); });

  pnlButtons = new QWidget(this);
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(25, 15, 25, 15);
  buttons->addStretch();
  btnOk = new QPushButton(QStringLiteral("Ok"), pnlButtons);
  btnOk->setDefault(true);
  buttons->addWidget(btnOk);
  connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pnlDataGrid, 1);
  layout->addWidget(pnlButtons);
  resize(219, 284);

  DataGrid->SetFixedColWidth(0, 40);
  DataGrid->SetSizeOptions({AutoSetColWidth, AutoNumberOfRows});
  SetValues(AValues, AClipboard);
}

TFrmValues::~TFrmValues() { DataGrid->SetListGrid(nullptr); }

void TFrmValues::SetValues(IListEdit* Value, IListClipboard* Clipboard) {
  FValues = Value;
  FClipboard = Clipboard ? Clipboard : dynamic_cast<IListClipboard*>(Value);
  DataGrid->SetListGrid(FValues);
  DataGrid->SetColWidth();
  const bool clipboard = FValues && FClipboard;
  actClipboardCopy->setVisible(clipboard);
  actClipboardPaste->setVisible(clipboard);
  actClipboardCopy->setEnabled(clipboard);
  actClipboardPaste->setEnabled(clipboard);
}

void TFrmValues::actInsertRowExecute() {
  if (!FValues) return;
  const int i = DataGrid->ActiveIndex();
  if (i >= 0 && i <= FValues->GetCount()) {
    FValues->Insert(i);
    ReloadGrid();
  }
}

void TFrmValues::actDeleteRowExecute() {
  if (!FValues) return;
  const int i = DataGrid->ActiveIndex();
  if (i >= 0 && i < FValues->GetCount()) {
    FValues->Delete(i);
    ReloadGrid();
  }
}

void TFrmValues::actClipboardCopyExecute() {
  if (FValues && FClipboard) Platform().SetClipboardText(FClipboard->ClipboardCopy());
}

void TFrmValues::actClipboardPasteExecute() {
  if (!FValues || !FClipboard) return;
  const QString text = Platform().ClipboardText();
  if (text.isEmpty()) return;
  try {
    FClipboard->ClipboardPaste(DataGrid->ActiveIndex(), text);
  } catch (...) {
    ReloadGrid();
    throw;
  }
  ReloadGrid();
}

void TFrmValues::ReloadGrid() { DataGrid->SetDataChanged(); }

void TFrmValues::Run(void (TFrmValues::*Command)()) {
  try {
    DataGrid->TransferDataOut();
    (this->*Command)();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

void TFrmValues::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  DataGrid->setFocus();
}

void TFrmValues::done(int Result) {
  try {
    DataGrid->TransferDataOut();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
  QDialog::done(Result);
}
