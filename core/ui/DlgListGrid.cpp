/*
 * Connects a grid and its actions to a value list that a descendant supplies through SetGridList.
 * Each triggered action goes through Run, which first moves the typed cell into the list, then
 * runs the command and shows any error. Commands that change the list end in ReloadGrid, so the
 * grid does not go on showing old rows. Without a list the commands do nothing.
 */
#include "core/ui/DlgListGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <exception>

#include "core/IList.h"
#include "core/Platform.h"
#include "core/ui/VirtualStringGrid.h"

TDlgListGrid::TDlgListGrid(QWidget* AOwner) : QDialog(AOwner) {
  pnlDataGrid = new QWidget(this);
  sbData = new QScrollBar(Qt::Vertical, pnlDataGrid);
  DataGrid = new TVirtualStringGrid(pnlDataGrid, sbData);
  auto* gridRow = new QHBoxLayout(pnlDataGrid);
  gridRow->setContentsMargins(0, 0, 0, 0);
  gridRow->setSpacing(0);
  gridRow->addWidget(DataGrid, 1);
  gridRow->addWidget(sbData);

  actInsertRow = new QAction(QStringLiteral("Insert Row"), this);
  actDeleteRow = new QAction(QStringLiteral("Delete Row"), this);
  actClipboardPaste = new QAction(QStringLiteral("Paste"), this);
  actClipboardPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  actClipboardCopy = new QAction(QStringLiteral("Copy"), this);
  actClipboardCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  for (QAction* action : {actClipboardPaste, actClipboardCopy}) {
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only while its action belongs to a widget; adding it to the dialog makes
    // the keys work wherever the focus is in it.
    addAction(action);
  }
  connect(actInsertRow, &QAction::triggered, this, [this] { Run(&TDlgListGrid::actInsertRowExecute); });
  connect(actDeleteRow, &QAction::triggered, this, [this] { Run(&TDlgListGrid::actDeleteRowExecute); });
  connect(actClipboardPaste, &QAction::triggered, this, [this] { Run(&TDlgListGrid::actClipboardPasteExecute); });
  connect(actClipboardCopy, &QAction::triggered, this, [this] { Run(&TDlgListGrid::actClipboardCopyExecute); });
  pmGrid = new QMenu(this);
  pmGrid->addAction(actDeleteRow);
  pmGrid->addAction(actInsertRow);
  pmGrid->addSeparator();
  pmGrid->addAction(actClipboardPaste);
  DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Scroll areas report the menu position in viewport coordinates, so it is mapped from the
  // viewport and not from the grid.
  connect(DataGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Position) { pmGrid->popup(DataGrid->viewport()->mapToGlobal(Position)); });
}

// The grid is a child widget and is destroyed after this body, so it must drop the list first.
TDlgListGrid::~TDlgListGrid() { DataGrid->SetListGrid(nullptr); }

void TDlgListGrid::SetGridList(IListEdit* List, IListClipboard* Clipboard) {
  FList = List;
  FClipboard = Clipboard;
}

void TDlgListGrid::actInsertRowExecute() {
  if (!FList) return;
  const int i = DataGrid->ActiveIndex();
  // The row just after the last is allowed here but not in deletion: with 3 values, 0 to 3 can
  // insert and 0 to 2 can delete.
  if (i >= 0 && i <= FList->GetCount()) {
    FList->Insert(i);
    ReloadGrid();
  }
}

void TDlgListGrid::actDeleteRowExecute() {
  if (!FList) return;
  const int i = DataGrid->ActiveIndex();
  if (i >= 0 && i < FList->GetCount()) {
    FList->Delete(i);
    ReloadGrid();
  }
}

void TDlgListGrid::actClipboardCopyExecute() {
  if (FList && FClipboard) Platform().SetClipboardText(FClipboard->ClipboardCopy());
}

void TDlgListGrid::actClipboardPasteExecute() {
  if (!FList || !FClipboard) return;
  const QString text = Platform().ClipboardText();
  if (text.isEmpty()) return;
  // The grid is reloaded before the error goes on, as the list may have changed before it failed.
  // Run shows the error; a direct caller receives it.
  try {
    FClipboard->ClipboardPaste(DataGrid->ActiveIndex(), text);
  } catch (...) {
    ReloadGrid();
    throw;
  }
  ReloadGrid();
}

void TDlgListGrid::ReloadGrid() { DataGrid->SetDataChanged(); }

// When the typed cell is refused, Command does not run. Commands should throw types derived from
// std::exception, as only those are caught here.
void TDlgListGrid::Run(void (TDlgListGrid::*Command)()) {
  try {
    DataGrid->TransferDataOut();
    (this->*Command)();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

void TDlgListGrid::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  DataGrid->setFocus();
}

// The error ends here and the caller is not told, so closing can go on.
void TDlgListGrid::TransferTypedCell() {
  try {
    DataGrid->TransferDataOut();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}
