/*
 * Shows a list in a grid dialog with an Ok button, with copy and paste through a clipboard object.
 * SetValues ties list, clipboard and grid together and may be called again for another list. Text
 * still being typed in a cell is passed on as the dialog closes.
 */
#include "app/ui/FrmValueList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/IList.h"
#include "core/ui/VirtualStringGrid.h"

namespace FrmValueList {

// Lends a list the clipboard interface. It keeps only a reference, so the list must outlive it.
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
    : TDlgListGrid(AOwner) {
  setWindowTitle(ACaption);

  actOk = new QAction(QStringLiteral("Ok"), this);
  connect(actOk, &QAction::triggered, this, &QDialog::accept);

  pnlButtons = new QWidget(this);
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(25, 15, 25, 15);
  buttons->addStretch();
  btnOk = new QPushButton(QStringLiteral("Ok"), pnlButtons);
  btnOk->setDefault(true);
  buttons->addWidget(btnOk);
  // The button goes through the action, so both close the dialog by the same path.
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

void TFrmValues::SetValues(IListEdit* Value, IListClipboard* Clipboard) {
  // A clipboard passed in wins; otherwise the list serves as its own if it has that interface.
  // With neither, the copy and paste actions are hidden.
  IListClipboard* clipboard = Clipboard ? Clipboard : dynamic_cast<IListClipboard*>(Value);
  SetGridList(Value, clipboard);
  DataGrid->SetListGrid(Value);
  DataGrid->SetColWidth();
  const bool shown = Value && clipboard;
  actClipboardCopy->setVisible(shown);
  actClipboardPaste->setVisible(shown);
  actClipboardCopy->setEnabled(shown);
  actClipboardPaste->setEnabled(shown);
}

// accept and reject both end here, so a typed cell is transferred however the dialog is closed,
// and before QDialog::done hides it.
void TFrmValues::done(int Result) {
  TransferTypedCell();
  QDialog::done(Result);
}
