// "Values": a small modal form that edits one value list in a grid: typed
// cells, inserted and deleted rows and, for a list with a clipboard form,
// copy and paste. The edits go straight into the list; "Ok" only closes.
// The main window shows the permitted elevation bands of one raise in it.
#pragma once

#include <QDialog>
#include <memory>

class IListClipboard;
class IListEdit;
class QAction;
class QMenu;
class QPushButton;
class QScrollBar;
class TVirtualStringGrid;

class TFrmValues : public QDialog {
 public:
  // Values is not owned; Clipboard, when given, is its clipboard form (else
  // the list's own, when it offers one).
  TFrmValues(QWidget* AOwner, const QString& ACaption, IListEdit* AValues, IListClipboard* AClipboard = nullptr);
  ~TFrmValues() override;

  IListEdit* Values() const { return FValues; }
  // Binds the list to the grid; copy and paste are shown only for a list
  // with a clipboard form.
  void SetValues(IListEdit* Value, IListClipboard* Clipboard = nullptr);

  // The commands (the actions run them).
  void actInsertRowExecute();
  void actDeleteRowExecute();
  void actClipboardCopyExecute();
  void actClipboardPasteExecute();

  QWidget* pnlDataGrid;
  QScrollBar* sbData;
  TVirtualStringGrid* DataGrid;
  QWidget* pnlButtons;
  QPushButton* btnOk;
  QAction* actOk;
  QAction* actInsertRow;
  QAction* actDeleteRow;
  QAction* actClipboardPaste;
  QAction* actClipboardCopy;
  QMenu* pmGrid;

 protected:
  void showEvent(QShowEvent* Event) override;
  // A cell being typed goes into the list whichever way the form closes.
  void done(int Result) override;

 private:
  void ReloadGrid();
  // Runs Command; an error it raises is shown instead of leaving the event
  // loop.
  void Run(void (TFrmValues::*Command)());

  IListEdit* FValues = nullptr;
  IListClipboard* FClipboard = nullptr;
};

// The clipboard form of any edited list: its heading line and rows as the
// list writes them, and a paste through the list's own (its undo item
// dropped). For lists whose clipboard comes with IListEdit only.
std::unique_ptr<IListClipboard> MakeListEditClipboard(IListEdit& List);
