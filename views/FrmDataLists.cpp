// The data array of the form and its active list: the list chooser,
// navigation, reordering, adding and deleting lists, the description, the
// change of active list as an undo step, and which actions are on.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "core/EnvironmentSettings.h"
#include "core/IContainerDataList.h"
#include "core/ui/VirtualStringGrid.h"
#include "geometry/NodeUndo.h"
#include "views/FrmData.h"

namespace FrmDataLists {

// Undo/redo off for the life of a scope.
class TUndoDisabled {
 public:
  // A null manager is accepted, so callers need no test of their own. The destructor turns undo on
  // again on every way out of the scope, including an exception.
  explicit TUndoDisabled(TUndoRedo* AUndoRedo) : FUndoRedo(AUndoRedo) {
    if (FUndoRedo) FUndoRedo->Disable();
  }
  ~TUndoDisabled() {
    if (FUndoRedo) FUndoRedo->Enable();
  }
  // A copy would call Enable a second time, and the first of the two to go would end the
  // protection early.
  TUndoDisabled(const TUndoDisabled&) = delete;
  TUndoDisabled& operator=(const TUndoDisabled&) = delete;

 private:
  TUndoRedo* FUndoRedo;
};

}  // namespace FrmDataLists

void TFrmData::SetDataArray(IContainerDataList* Value) {
  FDataArray = Value;
  // SetDataList records a change of active list only while the manager is enabled. Turned off
  // here, showing another array does not become a step that the user can undo.
  FrmDataLists::TUndoDisabled disabled(UndoRedo.get());
  if (FDataArray) {
    SetDataArrayActions(true);
    SetDataList(FDataArray->GetActiveDataList());
  } else {
    cbxList->setEnabled(false);
    cbxList->clear();
    SetDataArrayActions(false);
    // Cleared before SetDataList is called, so that it finds no previous list and does not call
    // SetFocused on one from the array being let go.
    FDataList = nullptr;
    if (DataGrid) DataGrid->SetListGrid(nullptr);
    SetDataList(nullptr);
  }
}

bool TFrmData::NavigateToData(IData*) { return false; }

void TFrmData::ClearData() {
  if (FDataArray)
    SetDataArray(nullptr);
  else
    SetDataList(nullptr);
}

void TFrmData::SetDataList(IListDataEdit* Value) {
  IListDataEdit* previous = FDataList;
  if (previous && previous != Value) previous->SetFocused(false);
  // Choosing the list that is already active records nothing. The step is made here, before
  // AssignDataList tells the array about the new list, and it is given the previous one to return
  // to.
  if (UndoRedo && UndoRedo->Enabled() && FDataArray && previous != Value) {
    IContainerDataList* array = FDataArray;
    auto undo = std::make_shared<TUndoDataArrayActiveListChange>(previous, array, [this, array] {
      // A step kept from an array that is no longer shown must not move the chooser or the grid of
      // the present one.
      if (FDataArray != array) return;
      cbxList->setCurrentIndex(array->GetActiveIndex());
      // The undo manager is disabled while a step runs, so this call does not record a new step
      // for the change it is undoing.
      SetDataList(array->GetActiveDataList());
    });
    UndoRedo->Add(undo);
  }
  if (DataGrid) DataGrid->SetListGrid(Value);
  FDataList = Value;
  if (FDataList) FDataList->SetFocused(true);
  const bool list = FDataList != nullptr;
  if (DataGrid) DataGrid->setVisible(list);
  sbData->setVisible(list);
  pcData->setVisible(GetDataPagesVisible());
  AssignDataList(FDataList);
  UpdateDataListState();
  SetImportExportActionsEnabled(list && !GetWorking());
}

void TFrmData::AssignDataList(IListDataEdit* List) {
  // Set before the description is filled in: edtListDescriptionChange writes the edit's text to
  // FDataList, and with the old list still there the new text could end up on it.
  FDataList = List;
  edtListDescription->setText(List ? List->GetDescription() : QString());
  SetExportActionsEnabled();
  SetDataListActionsEnabled(true);
  if (FDataArray && List) FDataArray->SetActiveDataList(List);
  UpdatePropertyForm();
  // SetDataList has already given the grid this list. The test matters to a direct call, where the
  // grid may still show another one.
  if (DataGrid && DataGrid->ListGrid() != List) DataGrid->SetListGrid(List);
  RefreshDataGrid();
}

bool TFrmData::GetDataPagesVisible() { return FDataList != nullptr; }

void TFrmData::UpdateDataListState() {
  SetDataArrayNavigationEnabled(FDataArray && FDataList);
  actDataListDelete->setEnabled(!GetWorking() && FDataArray && FDataArray->GetListCount() > 0 &&
                                FDataArray->EditCanDelete());
  // The button is offered when there is an array but no active list, which is where a first list
  // has to be added.
  btnDataListAdd->setVisible(FDataArray && !FDataList);
  AlignAddButton();
}

void TFrmData::SetActiveDataList() {
  if (!FDataArray) return;
  GetListBoxItems();
  SetDataList(FDataArray->GetActiveDataList());
}

void TFrmData::GetListBoxItems() {
  cbxList->clear();
  if (!FDataArray) return;
  for (int i = 0; i < FDataArray->GetListCount(); ++i) cbxList->addItem(FDataArray->ItemNoString(i));
  cbxList->setCurrentIndex(FDataArray->GetActiveIndex());
}

void TFrmData::cbxListChange() { SelectDataList(); }

void TFrmData::SelectDataList() {
  if (!FDataArray) return;
  // The choice passes from the chooser to the array and from there to the form. A negative index,
  // as from an empty chooser, ends in SetDataList(nullptr), which hides the grid.
  FDataArray->SetActiveIndex(cbxList->currentIndex());
  if (FDataArray->GetActiveIndex() < 0)
    SetDataList(nullptr);
  else
    SetDataList(FDataArray->GetActiveDataList());
}

void TFrmData::SelectNextDataList() {
  const int index = cbxList->currentIndex();
  // With 3 entries, index 2 is the last and the call does nothing. No selection (-1) is ignored
  // too, and does not jump to the first entry.
  if (index < 0 || index >= cbxList->count() - 1) return;
  cbxList->setCurrentIndex(index + 1);
  SelectDataList();
}

void TFrmData::SelectPreviousDataList() {
  const int index = cbxList->currentIndex();
  if (index <= 0) return;
  cbxList->setCurrentIndex(index - 1);
  SelectDataList();
}

void TFrmData::actDataListNextExecute() { SelectNextDataList(); }

void TFrmData::actDataListPreviousExecute() { SelectPreviousDataList(); }

void TFrmData::actDataListNewExecute() { SetDataArrayList(FDataArray); }

IListDataEdit* TFrmData::SetDataArrayList(IContainerDataList* DataArray) {
  if (!DataArray) return nullptr;
  IListDataEdit* list = DataArray->AddNew(DataArray->DetermineNewDataType());
  AddDataListItem(DataArray);
  // The new list is expected at the end of the array, so the last index selects it.
  // AddDataListItem must have run by then, or the chooser would not have that entry yet.
  cbxList->setCurrentIndex(DataArray->GetListCount() - 1);
  SelectDataList();
  return list;
}

void TFrmData::AddDataListItem(IContainerDataList* DataArray) {
  if (!DataArray || DataArray->GetListCount() < 1) return;
  SetDataChanged(true);
  // The chooser shows the form's own array, so a list added to another array marks the project as
  // changed but adds no entry. The count already includes the new list: the third one is labelled
  // "3".
  if (DataArray == FDataArray) cbxList->addItem(QString::number(DataArray->GetListCount()));
}

void TFrmData::actDataListDeleteExecute() { DeleteDataList(); }

void TFrmData::DeleteDataList() {
  if (!FDataArray || !FDataList || !ConfirmDeleteDataList()) return;
  IListDataEdit* list = FDataList;
  // Earlier undo steps may refer to this list, so it is handed to the undo manager while it still
  // exists.
  UndoRedo->DisposeItem(list->GetObject());
  int removed = -1;
  {
    FrmDataLists::TUndoDisabled disabled(UndoRedo.get());
    // The grid lets go of the list before it is freed.
    if (DataGrid) DataGrid->SetListGrid(nullptr);
    FDataList = nullptr;
    removed = FDataArray->Remove(list);
  }
  // A negative result means that the array kept the list, so the form and the grid take it back.
  // On the other path the list is gone and its pointer must not be used again.
  if (removed < 0) {
    FDataList = list;
    if (DataGrid) DataGrid->SetListGrid(list);
    if (FDataArray->GetListCount() == 0)
      MessageDlg(QStringLiteral("There are no data lists to delete."), mtInformation, {mbOK});
    return;
  }
  // The entries after the removed one are renumbered: the chooser is filled
  // again from the array.
  int index = cbxList->currentIndex();
  // The index is read before the chooser is refilled. Of 3 lists, removing the last (2) selects 1,
  // and removing the first (0) keeps 0, now the next list. Removing the only one gives -1, and
  // SelectDataList then shows no list.
  if (index == cbxList->count() - 1) --index;
  GetListBoxItems();
  cbxList->setCurrentIndex(std::min(index, cbxList->count() - 1));
  {
    // The list gone, the next one shown is not a change the user can undo.
    FrmDataLists::TUndoDisabled disabled(UndoRedo.get());
    SelectDataList();
  }
}

bool TFrmData::ConfirmDeleteDataList() {
  if (!FEnvironmentOptions || !FEnvironmentOptions->AskBeforeDeleteList) return true;
  TTaskDialogParams params;
  params.Caption = QStringLiteral("Delete Data List");
  params.Title = QStringLiteral("Delete Data List");
  params.Text = QStringLiteral("Do you want to permanently delete the Data List?");
  params.Type = mtWarning;
  params.CommandLinks = true;
  params.Buttons = {{QStringLiteral("Yes"), mrOk, QStringLiteral("Permanently delete the data list")},
                    {QStringLiteral("No"), mrCancel, QStringLiteral("Don't delete the data list")}};
  params.VerificationText = QStringLiteral("Confirm before deleting data lists");
  // The box starts ticked because the question is asked only while the option is on.
  params.VerificationChecked = true;
  const TTaskDialogResult result = Platform().TaskDialog(params);
  // Closed without an answer, the dialog leaves the option as it was. Otherwise the tick is stored
  // even when the answer is No.
  if (result.Result == mrNone) return false;
  FEnvironmentOptions->AskBeforeDeleteList = result.VerificationChecked;
  return result.Result == mrOk;
}

void TFrmData::udListOrderClick(TUpDown::TUDBtnType Button) {
  if (!FDataArray) return;
  if (Button == TUpDown::btNext)
    FDataArray->MoveDown();
  else
    FDataArray->MoveUp();
  // The entries' texts come from their positions, so the chooser is filled again. The selection
  // then follows the array's active index and not the old row.
  GetListBoxItems();
  cbxList->setCurrentIndex(FDataArray->GetActiveIndex());
  RefreshDataGrid();
}

void TFrmData::edtListDescriptionChange() {
  if (!FDataList) return;
  FDataList->SetDescription(edtListDescription->text());
  UpdateListComboItem(FDataArray, cbxList);
}

// The project is marked by typing and not by a change of text, because AssignDataList also sets
// the text when it merely shows another list.
void TFrmData::edtListDescriptionKeyPress() {
  if (FDataList) SetDataChanged(true);
}

void TFrmData::UpdateListComboItem(IContainerDataList* DataArray, QComboBox* Combo) {
  if (!DataArray || !Combo) return;
  const int active = DataArray->GetActiveIndex();
  if (active < 0 || active >= Combo->count()) return;
  // The selection is put back after the text is replaced, since the active entry need not be the
  // one selected in the chooser.
  const int current = Combo->currentIndex();
  Combo->setItemText(active, DataArray->ItemNoString(active));
  Combo->setCurrentIndex(current);
}

void TFrmData::SetDataListCaptions() {
  pcData->setTabText(pcData->indexOf(tsData), QStringLiteral("Data"));
  actDataListNew->setToolTip(QStringLiteral("Add Data List"));
  actDataListDelete->setToolTip(QStringLiteral("Delete Data List"));
  cbxList->setToolTip(QStringLiteral("Active Data List"));
}

// ---------------------------------------------------------------------------
// Action rules: each also needs the form not to be working.

void TFrmData::SetDataArrayActions(bool Value) {
  SetDataArrayEditEnabled(Value);
  SetDataArrayNavigationEnabled(Value);
  GetListBoxItems();
}

void TFrmData::SetDataArrayEditEnabled(bool Value) {
  const bool on = Value && !GetWorking() && FDataArray;
  actDataListNew->setEnabled(on && FDataArray->EditCanAdd());
  actDataListDelete->setEnabled(on && FDataArray->EditCanDelete());
}

void TFrmData::SetDataArrayNavigationEnabled(bool Value) {
  const bool on = Value && !GetWorking() && FDataArray;
  actDataListPrevious->setEnabled(on);
  actDataListNext->setEnabled(on);
  udListOrder->setEnabled(on);
  // This narrows what was set above: previous, next and the chooser need more than one list. With
  // a single list they are off, while the order buttons stay on.
  SetListNavigationEnabled(on && FDataArray->GetListCount() > 1);
}

void TFrmData::SetListNavigationEnabled(bool Value) {
  cbxList->setEnabled(Value);
  actDataListNext->setEnabled(Value);
  actDataListPrevious->setEnabled(Value);
}

void TFrmData::SetDataListActionsEnabled(bool Value) {
  const bool on = Value && !GetWorking() && FDataList;
  actDataListInsertRow->setEnabled(on && FDataList->Supports(dlfEditAdd));
  actDataListDeleteRow->setEnabled(on && FDataList->Supports(dlfEditDelete));
  actDataListDeleteAllData->setEnabled(on && FDataList->Supports(dlfEditDelete));
  // The description depends on the list alone, so it stays editable when the other actions are
  // switched off.
  edtListDescription->setEnabled(FDataList != nullptr);
}

void TFrmData::DisableDataActions() {
  SetDataArrayActions(false);
  SetDataListActionsEnabled(false);
}

// True is a request: each rule tests GetWorking again, so a call made while work is running leaves
// these actions off.
void TFrmData::EnableDataActions() {
  SetDataArrayActions(true);
  SetDataListActionsEnabled(true);
}
