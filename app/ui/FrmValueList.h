// "Values": a small modal form that edits one value list in a grid: typed
// cells, inserted and deleted rows and, for a list with a clipboard form,
// copy and paste. The edits go straight into the list; "Ok" only closes.
// The main window shows the permitted elevation bands of one raise in it.
#pragma once

#include <memory>

#include "core/ui/DlgListGrid.h"

class IListClipboard;
class IListEdit;
class QAction;
class QPushButton;

class TFrmValues : public TDlgListGrid {
 public:
  // Values is not owned; Clipboard, when given, is its clipboard form (else
  // the list's own, when it offers one).
  TFrmValues(QWidget* AOwner, const QString& ACaption, IListEdit* AValues, IListClipboard* AClipboard = nullptr);

  IListEdit* Values() const { return GridList(); }
  // Binds the list to the grid; copy and paste are shown only for a list
  // with a clipboard form. The grid's commands come with TDlgListGrid.
  void SetValues(IListEdit* Value, IListClipboard* Clipboard = nullptr);

  QWidget* pnlButtons;
  QPushButton* btnOk;
  QAction* actOk;

 protected:
  // A cell being typed goes into the list whichever way the form closes.
  void done(int Result) override;
};

// The clipboard form of any edited list: its heading line and rows as the
// list writes them, and a paste through the list's own (its undo item
// dropped). For lists whose clipboard comes with IListEdit only.
std::unique_ptr<IListClipboard> MakeListEditClipboard(IListEdit& List);
