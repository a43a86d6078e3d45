// The base of a small dialog that edits one value list in a grid: the grid
// with its scroll bar in one panel, "Insert Row", "Delete Row", "Copy" and
// "Paste" (Ctrl+C and Ctrl+V on the dialog) with the grid's pop-up menu, and
// those commands over the list. An action first takes the cell being typed
// into the list; an error it raises is shown and the dialog stays open.
// The dialog lays the panel out and binds the grid.
#pragma once

#include <QDialog>

class IListClipboard;
class IListEdit;
class QAction;
class QMenu;
class QScrollBar;
class TVirtualStringGrid;

class TDlgListGrid : public QDialog {
 public:
  explicit TDlgListGrid(QWidget* AOwner);
  // The grid lets go of the list.
  ~TDlgListGrid() override;

  // A value inserted before the grid's active row (appended on the row after
  // the last); the active row deleted.
  void actInsertRowExecute();
  void actDeleteRowExecute();
  void actClipboardCopyExecute();
  // The clipboard's text from the active row on; the grid shows the list
  // again also when the list refused it.
  void actClipboardPasteExecute();

  QWidget* pnlDataGrid;
  QScrollBar* sbData;
  TVirtualStringGrid* DataGrid;
  QAction* actInsertRow;
  QAction* actDeleteRow;
  QAction* actClipboardPaste;
  QAction* actClipboardCopy;
  QMenu* pmGrid;

 protected:
  void showEvent(QShowEvent* Event) override;
  // The list the commands edit (not owned) and its clipboard form (nullptr:
  // copy and paste do nothing).
  void SetGridList(IListEdit* List, IListClipboard* Clipboard);
  IListEdit* GridList() const { return FList; }
  // The grid shows the list's values again.
  void ReloadGrid();
  // The typed cell into the list as the dialog closes; an error is shown.
  void TransferTypedCell();

 private:
  // Runs Command after the typed cell went into the list; an error it
  // raises is shown instead of leaving the event loop.
  void Run(void (TDlgListGrid::*Command)());

  IListEdit* FList = nullptr;
  IListClipboard* FClipboard = nullptr;
};
