// Editing the active list through the grid: cell edits, rows inserted and
// deleted, "Delete All Data", marked rows, marking, the clipboard, the
// property editor, scrolling, and undo and redo. Every edit is one undo item
// whose callback reloads the grid after its undo or redo.
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <cmath>
#include <utility>

#include "core/EnvironmentSettings.h"
#include "core/IContainerDataList.h"
#include "core/QueuedUpdateUI.h"
#include "core/IProperty.h"
#include "core/IUndoData.h"
#include "core/ListData.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "core/UndoListData.h"
#include "core/ui/FrmProperty.h"
#include "core/ui/VirtualStringGrid.h"
#include "geometry/ListNode3DLine.h"
#include "render/IRender.h"
#include "views/FrmData.h"

namespace FrmDataGrid {

// The list's marking contract, nullptr when it has none.
IListMarked* Marked(IListDataEdit* List) { return dynamic_cast<IListMarked*>(List); }

using TWorking = TFormWorking;

}  // namespace FrmDataGrid

void TFrmData::InitialiseDataGrid() {
  // The grid works through three callbacks. OnDataFieldChanging takes an undo item for the cell,
  // OnDataChanged records that item once the value is in the list, and OnChangeActiveIndex keeps
  // the property editor on the active row.
  DataGrid = new TVirtualStringGrid(tsData, sbData);
  // The cast is unchecked, so tsData must already have a box layout when this runs. Index 0 puts
  // the grid ahead of what the layout holds, and stretch 1 gives it the spare room.
  static_cast<QBoxLayout*>(tsData->layout())->insertWidget(0, DataGrid, 1);
  DataGrid->OnDataChanged = [this](int DataIndex) {
    // Recording comes first: CellWritten uses up the item that GridDataFieldChanging left, and
    // then the property editor is filled again from the changed row.
    CellWritten(DataIndex);
    GridDataChanged(DataIndex);
  };
  DataGrid->OnChangeActiveIndex = [this](int DataIndex) { GridActiveIndexChanged(DataIndex); };
  DataGrid->OnDataFieldChanging = [this](int Field, int DataIndex) { GridDataFieldChanging(Field, DataIndex); };
  DataGrid->SetFixedColWidth(0, 40);
  DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports this position in the coordinates of its viewport, not of its frame, so
  // the viewport does the mapping to the screen.
  connect(DataGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Position) { pmDataGrid->popup(DataGrid->viewport()->mapToGlobal(Position)); });
  SetDataGridSizeOptions();
  DataGrid->setEnabled(true);
  DataGrid->setVisible(true);
}

void TFrmData::SetDataGridSizeOptions() { DataGrid->SetSizeOptions({AutoSetColWidth, AutoNumberOfRows}); }

void TFrmData::SetDataDimensions(int Value) {
  if (Value == FDataDimensions) return;
  FDataDimensions = Value;
  // Columns are added here but not taken away. With DataStartCol 1 and 3 columns, a Value of 3
  // gives 4 columns; a later Value of 2 leaves the 4 in place.
  if (DataGrid && DataGrid->ColCount() - DataGrid->DataStartCol() < Value)
    DataGrid->SetColCount(Value + DataGrid->DataStartCol());
  RefreshDataGrid();
}

// May be called at any time: without a grid, or with a grid that has no list, it does nothing. The
// undo callbacks rely on this, as they can run long after the edit they belong to.
void TFrmData::RefreshDataGrid() {
  if (!DataGrid) return;
  if (DataGrid->ListGrid()) DataGrid->SetDataChanged();
}

void TFrmData::GridTransferDataIn() {
  if (DataGrid && DataGrid->ListGrid()) DataGrid->TransferDataIn();
}

void TFrmData::SetDataGatheringProcedures(IListGrid* ListData) {
  if (DataGrid) DataGrid->SetListGrid(ListData);
}

void TFrmData::DataUndone() { RefreshDataGrid(); }

void TFrmData::DataListChanged() { UpdatePropertyForm(); }

void TFrmData::GridDataChanged(int) { UpdatePropertyForm(); }

void TFrmData::GridActiveIndexChanged(int) { UpdatePropertyForm(); }

void TFrmData::glSetDataList() {
  // A null list, a list that isn't drawn and a list whose graphics are not initialised yet all end
  // here without an upload.
  auto* render = dynamic_cast<IRenderInit*>(FDataList);
  if (render && render->GraphicsInitialised()) render->glSetData();
}

void TFrmData::GridDataFieldChanging(int Field, int DataIndex) {
  // An item still waiting from an earlier entry is dropped before the checks, so an early return
  // leaves nothing that CellWritten could take for this cell.
  FCellUndo = {};
  if (!FDataList || DataIndex < 0 || DataIndex >= FDataList->GetCount()) return;
  // The item is taken before the new value goes in, while the record still holds the old one. It
  // is stored with its list, field and row, which CellWritten compares before recording it. A
  // record without IUndoData leaves FCellUndo empty, and CellWritten then records nothing.
  if (auto* item = dynamic_cast<IUndoData*>(FDataList->GetData(DataIndex)))
    FCellUndo = {item->GetUndo(Field, [this] { DataUndone(); }), FDataList, Field, DataIndex};
}

void TFrmData::CellWritten(int DataIndex) {
  // The exchange empties FCellUndo whatever the outcome, so one item can't be recorded twice.
  // Fields count from the first data column: with DataStartCol 1, grid column 3 is field 2.
  TCellUndo cell = std::exchange(FCellUndo, {});
  // Only the item taken for this very cell: one left by an entry the list
  // refused is dropped.
  if (!cell.Item || cell.List != FDataList || cell.DataIndex != DataIndex || !DataGrid ||
      cell.Field != DataGrid->Col() - DataGrid->DataStartCol())
    return;
  UndoRedo->Add(cell.Item);
  SetDataChanged(true);
}

// ---------------------------------------------------------------------------
// Rows

IUndoPtr TFrmData::GetUndoInsertRow(int Index) {
  // The row goes in first and the undo item is made for the row now at Index. Nullptr means that
  // the list refused the row and there is nothing to undo.
  if (!FDataList->Insert(Index)) return nullptr;
  return FDataList->GetUndo(UndoActionInsert, Index, [this] { DataUndone(); });
}

IUndoPtr TFrmData::GetUndoDeleteRow(int Index) {
  // The reverse order of GetUndoInsertRow: the item is made while the row is still in the list,
  // because after Delete the same Index means the next row or none.
  IUndoPtr undo = FDataList->GetUndo(UndoActionDelete, Index, [this] { DataUndone(); });
  FDataList->Delete(Index);
  return undo;
}

void TFrmData::InsertRow() {
  if (!FDataList || !DataGrid) return;
  const int index = DataGrid->ActiveIndex();
  // An index equal to the count is allowed and adds a row after the last one. With 5 rows, 5 is
  // accepted and 6 is not; DeleteRow stops at 4, since it needs an existing row.
  if (index < 0 || index > FDataList->GetCount()) return;
  UndoRedo->Add(GetUndoInsertRow(index));
  InvalidateViews(DataGrid->ActiveRecord());
  RefreshDataGrid();
  FDataList->SetDataChanged(true);
}

void TFrmData::actDataListDeleteRowExecute() { DeleteRow(); }

void TFrmData::DeleteRow() {
  if (!FDataList || !DataGrid) return;
  const int index = DataGrid->ActiveIndex();
  if (index < 0 || index >= FDataList->GetCount()) return;
  IUndoPtr undo = GetUndoDeleteRow(index);
  if (!undo) return;
  UndoRedo->Add(undo);
  RefreshDataGrid();
  FDataList->SetDataChanged(true);
}

// Index is not checked here, and a list must be active. Unlike DeleteRow, this neither refreshes
// the grid nor marks the list as changed, so both are left to the caller.
bool TFrmData::DeleteDataIndex(int Index) {
  UndoRedo->Add(GetUndoDeleteRow(Index));
  return true;
}

// ---------------------------------------------------------------------------
// Deleting many rows

TFrmData::TDeleteDataAction TFrmData::ConfirmDataDelete(int Count, const QString& Descriptor) {
  // Without options, or when they ask for no question at this Count, the answer is deletion with
  // undo, the choice that can be taken back.
  if (!FEnvironmentOptions || !FEnvironmentOptions->ConfirmDataDelete(Count)) return ddaWithUndo;
  TTaskDialogParams params;
  params.Caption = QStringLiteral("Delete Data");
  params.Title = QStringLiteral("How do you want to proceeed?");
  // The descriptor is given in the singular and the "s" is added here: Count 3 and "row" read
  // "This action will delete 3 rows".
  params.Text = QStringLiteral("This action will delete ") + QString::number(Count) + QLatin1Char(' ') + Descriptor +
                QLatin1Char('s');
  params.Type = mtCustom;
  params.CommandLinks = true;
  params.Buttons = {
      {QStringLiteral("Delete data without undo"), static_cast<TModalResult>(DeleteAnswerWithoutUndo),
       QStringLiteral("You will delete the data, and will not be able to undo the operation.")},
      {QStringLiteral("Delete data with undo"), static_cast<TModalResult>(DeleteAnswerWithUndo),
       QStringLiteral("You will delete the data, but will be able to undo the operation.")},
      {QStringLiteral("Cancel data deletion"), mrCancel, QStringLiteral("You will cancel the delete operation.")}};
  const TTaskDialogResult result = Platform().TaskDialog(params);
  if (result.Result == DeleteAnswerWithoutUndo) return ddaWithoutUndo;
  if (result.Result == DeleteAnswerWithUndo) return ddaWithUndo;
  // Whatever is not one of the two delete answers counts as a cancel, including a dialog closed
  // without a choice.
  return ddaCancel;
}

void TFrmData::DeleteAllData(bool GetRedo) {
  if (!FDataList || !FDataList->HasData()) return;
  // The question comes before the working scope is opened, so the scope covers the deletion and
  // not the wait for an answer.
  const TDeleteDataAction action = ConfirmDataDelete(FDataList->GetCount(), FDataList->Descriptor());
  FrmDataGrid::TWorking working(*this);
  switch (action) {
    case ddaWithoutUndo:
      // The removal below leaves no undo item, and earlier steps on this list may count on rows
      // that are about to go. The list is therefore handed to the undo manager before the rows are
      // touched.
      UndoRedo->DisposeItem(FDataList->GetObject());
      RemoveListData([this](int Index) { return !DataUsed(Index); });
      DataListModified();
      break;
    case ddaWithUndo:
      UndoRedo->Add(RemoveAllDataUndo(GetRedo));
      DataListModified();
      break;
    case ddaCancel: break;
  }
}

TUndoPtr TFrmData::RemoveAllDataUndo(bool GetRedo) {
  // The row test is the same as in the branch without undo: it is true for rows that DataUsed does
  // not report. The two answers thus differ in what can be undone, not in which rows qualify.
  return FDataList->GetUndoDeleteAll(GetRedo, [this] { DataUndone(); }, [this](int Index) { return !DataUsed(Index); });
}

void TFrmData::RemoveListData(const TIndexValid& Valid) {
  if (!FDataList || !FDataList->HasData()) return;
  FDataList->RemoveAll(Valid);
  if (DataGrid) DataGrid->SetDataChanged();
  FDataList->SetDataChanged(true);
}

void TFrmData::DataListModified() {
  RefreshDataGrid();
  if (FDataList) FDataList->SetDataChanged(true);
}

TFrmData::TDeleteDataAction TFrmData::GetDeleteDataAction(int Count, IListDataEdit* ListData,
                                                          std::shared_ptr<TUndoListData>& UndoList) {
  // An undo list that already exists means the user has chosen deletion with undo, so a command
  // that works through several lists with the same UndoList asks once. After the other two answers
  // UndoList stays empty, and the next call asks again.
  if (UndoList) return ddaWithUndo;
  const TDeleteDataAction action = ConfirmDataDelete(Count, ListData ? ListData->Descriptor() : QString());
  if (action == ddaWithUndo)
    UndoList = std::make_shared<TUndoListData>(true, [this] { DataUndone(); }, dynamic_cast<IListData*>(ListData));
  return action;
}

// Nullptr has several meanings: nothing marked, a list without IListData, a cancelled question, or
// a deletion without undo. A returned item has not been added to the undo manager here; that is up
// to the caller.
std::shared_ptr<TUndoListData> TFrmData::DeleteMarkedData(const TArrayBoolean& Marked, IListDataEdit* ListData) {
  const int count = CountArrayBoolean(Marked);
  auto* data = dynamic_cast<IListData*>(ListData);
  if (count == 0 || !data) return nullptr;
  std::shared_ptr<TUndoListData> undo;
  if (GetDeleteDataAction(count, ListData, undo) == ddaCancel) return nullptr;
  FrmDataGrid::TWorking working(*this);
  // After the answer "without undo" the first argument is null, and the rows are disposed of with
  // no undo list to receive them.
  data->DisposeMarkedData(undo.get(), UndoRedo.get(), Marked);
  return undo;
}

// ---------------------------------------------------------------------------
// Marking

void TFrmData::actDataListMarkDataExecute() {
  IListMarked* marked = FrmDataGrid::Marked(FDataList);
  // Marked also gives nullptr for a null list, so this test protects the uses of FDataList that
  // follow. The other marking commands rely on the same thing.
  if (!marked || !FDataList->HasData()) return;
  const int index = DataGrid ? DataGrid->ActiveIndex() : -1;
  if (index < 0 || index >= FDataList->GetCount()) return;
  marked->SetMarked(index, !marked->GetMarked(index));
  RefreshDataGrid();
}

void TFrmData::actDataListMarkAllExecute() {
  IListMarked* marked = FrmDataGrid::Marked(FDataList);
  if (!marked) return;
  for (int i = 0; i < FDataList->GetCount(); ++i) marked->SetMarked(i, true);
  // The graphics data is set once after the loop, not once per row, so a long list costs a single
  // upload.
  glSetDataList();
  RefreshDataGrid();
}

void TFrmData::actDataListUnmarkAllExecute() {
  IListMarked* marked = FrmDataGrid::Marked(FDataList);
  if (!marked) return;
  for (int i = 0; i < FDataList->GetCount(); ++i) marked->SetMarked(i, false);
  glSetDataList();
  RefreshDataGrid();
}

void TFrmData::actDataListCopyMarkedExecute() {
  if (IListMarked* marked = FrmDataGrid::Marked(FDataList)) marked->CopyMarked();
}

// ---------------------------------------------------------------------------
// Clipboard

void TFrmData::actCopyCellExecute() {
  if (!DataGrid) return;
  Platform().SetClipboardText(DataGrid->Cells(DataGrid->Col(), DataGrid->Row()));
}

void TFrmData::actClipboardCopyDataListExecute() {
  if (!GetWorking() && FDataList && FDataList->HasData()) Platform().SetClipboardText(FDataList->ClipboardString());
}

void TFrmData::actClipboardCopyAllDataListsExecute() {
  if (!GetWorking() && FDataArray) Platform().SetClipboardText(FDataArray->ClipboardStrings());
}

void TFrmData::actCopyExecute() {
  QWidget* focus = QApplication::focusWidget();
  // The focus may be on a child of the grid, such as a cell's editor. That counts as the grid too,
  // so the whole list is copied and not the text of the editor.
  if (focus && DataGrid && (focus == DataGrid || DataGrid->isAncestorOf(focus))) {
    actClipboardCopyDataListExecute();
  } else if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
    // With nothing selected, the whole text of the edit is copied.
    Platform().SetClipboardText(edit->hasSelectedText() ? edit->selectedText() : edit->text());
  }
}

bool TFrmData::CopyDataToClipboard() {
  QWidget* focus = QApplication::focusWidget();
  // False tells the caller that nothing was copied, either because the focus is outside the grid
  // or because the list's copy threw. A standard exception does not leave this method.
  if (!FDataList || !DataGrid || !focus || !(focus == DataGrid || DataGrid->isAncestorOf(focus))) return false;
  try {
    FDataList->ClipboardCopy();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TFrmData::mniClipBrdCopyHeadingsClick() {
  if (!FDataList || !DataGrid) return;
  QStringList headings;
  // Fields are counted without the fixed columns: 4 grid columns with DataStartCol 1 give headings
  // 0 to 2. Tabs between them let a spreadsheet put each heading in its own cell.
  for (int col = 0; col < DataGrid->ColCount() - DataGrid->DataStartCol(); ++col)
    headings << FDataList->GetDataHeading(col);
  Platform().SetClipboardText(headings.join(QLatin1Char('\t')));
}

void TFrmData::actClipboardPasteExecute() {
  const QString text = Platform().ClipboardText();
  if (text.isEmpty()) return;
  QWidget* focus = QApplication::focusWidget();
  // Here a line edit inside the grid does not count as the grid, unlike in actCopyExecute. Text
  // pasted while a cell is being edited goes into that editor and does not become new rows.
  const bool gridFocused = focus && DataGrid && (focus == DataGrid || DataGrid->isAncestorOf(focus)) &&
                           !qobject_cast<QLineEdit*>(focus);
  if (gridFocused && FDataList) {
    PasteRows(DataGrid->ActiveIndex(), text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
    edit->setText(text);
  }
}

const TCancelQuestion TFrmData::PasteCancelQuestion{QStringLiteral("Do you want to cancel the paste?"),
                                                    QStringLiteral("The paste had already finished.")};

// There are two ways through. A list that is not a TListData pastes at once and finishes here. A
// TListData goes through RunListWork, which gets the question for cancelling, the work itself and
// a last step that records the result.
void TFrmData::PasteRows(int Index, const QString& Text) {
  IListDataEdit* list = FDataList;
  auto* rows = list ? dynamic_cast<TListData*>(list->GetObject()) : nullptr;
  if (!rows) {
    // Value lists paste their few numbers at once.
    if (list) UndoRedo->Add(list->ClipboardPaste(Index, Text, [this] { DataUndone(); }));
    RefreshDataGrid();
    SetDataChanged(true);
    ListWorkDone(false);
    return;
  }
  // Asked here, before the work starts, so that the work asks nothing.
  if (!HasDigit(Text) || !rows->ConfirmPaste(Index)) return;
  const TListWorkProc work = PasteWork(Index, Text);
  const IUpdateUIPtr progress = std::make_shared<TQueuedUpdateUI>(GetUpdateUI(true, nullptr));
  // The result and the pointer to the cancel flag are shared between the work and the last step.
  // Held by shared pointers, they stay alive even if PasteRows has returned before the last step
  // runs.
  auto undo = std::make_shared<IUndoPtr>();
  auto stop = std::make_shared<const std::atomic<bool>*>(nullptr);
  RunListWork(
      PasteCancelQuestion,
      [work, progress, undo, stop](std::atomic<bool>& Cancel) {
        *stop = &Cancel;
        *undo = work(progress, Cancel);
      },
      [this, list, progress, undo, stop] {
        progress->Finalise();
        UndoStoppedAfterEnd(*undo, *stop);
        // Tested only after UndoStoppedAfterEnd has seen the item. Without an item, neither the
        // list nor the project is marked as changed.
        if (*undo) {
          UndoRedo->Add(*undo);
          // What was made from the rows (vectors) is out of date.
          list->SetDataChanged(true);
          SetDataChanged(true);
        }
        ListWorkDone(false);
      });
}

TFrmData::TListWorkProc TFrmData::PasteWork(int Index, const QString& Text) {
  // The list is looked up now and not when the work runs, so a later change of the active list
  // can't send the rows elsewhere. The caller must have checked that FDataList is a TListData, as
  // PasteRows does. The pointer does not own the list, which must outlive the work.
  auto* rows = dynamic_cast<TListData*>(FDataList->GetObject());
  const TOnUndo onUndo = [this] { DataUndone(); };
  return [rows, Index, Text, onUndo](const IUpdateUIPtr& Progress, const std::atomic<bool>& Cancel) -> IUndoPtr {
    return rows->ClipboardPasteRows(Index, Text, onUndo, Progress, &Cancel);
  };
}

void TFrmData::actCopyToClipboardUpdate() {
  // While work runs its task may be changing the lists: nothing is copied,
  // and the lists are not asked whether they hold data.
  const bool idle = !GetWorking();
  const bool listData = idle && FDataList && FDataList->HasData();
  actCopyCell->setEnabled(listData);
  actClipboardCopyDataList->setEnabled(listData);
  actDataArraySetStatusUpdate();
}

void TFrmData::actDataArraySetStatusUpdate() {
  actClipboardCopyAllDataLists->setEnabled(!GetWorking() && FDataArray && FDataArray->HasData());
}

void TFrmData::mnuEditClick() {
  // While work runs its task may be recording undo items, and undoing or
  // pasting would change what it works on.
  const bool idle = !GetWorking();
  mnuPaste->setEnabled(idle && !Platform().ClipboardText().isEmpty());
  const bool undoable = UndoRedo && UndoRedo->UndoStack().Count() > 0;
  actUndo->setEnabled(idle && undoable);
  actRedo->setEnabled(idle && UndoRedo && UndoRedo->Redo() != nullptr);
  // Where a command ended the history, Undo says so until the next step.
  if (undoable || (UndoRedo && UndoRedo->Redo() != nullptr)) FUndoEndedWhy.clear();
  actUndo->setText(FUndoEndedWhy.isEmpty() ? QStringLiteral("Undo")
                                           : QStringLiteral("Undo (") + FUndoEndedWhy + QLatin1Char(')'));
}

// Why has to read on from the word "Undo": "ended by the import" gives the menu text "Undo (ended
// by the import)" and the status "Undo ended by the import." An empty Why clears the history
// without a message.
void TFrmData::EndUndoHistory(const QString& Why) {
  if (UndoRedo) UndoRedo->Clear();
  FUndoEndedWhy = Why;
  if (!Why.isEmpty()) SetStatusMessage(QStringLiteral("Undo ") + Why + QLatin1Char('.'));
}

// ---------------------------------------------------------------------------
// Property editor

std::vector<IProperty*> TFrmData::GetProperties() {
  // The active record comes before its list, and each is included only if it has IProperty.
  // Without an active row the result holds the list alone, or nothing.
  std::vector<IProperty*> properties;
  if (!FDataList) return properties;
  const int index = DataGrid ? DataGrid->ActiveIndex() : -1;
  if (index >= 0 && index < FDataList->GetCount())
    if (auto* item = dynamic_cast<IProperty*>(FDataList->GetData(index))) properties.push_back(item);
  if (auto* list = dynamic_cast<IProperty*>(FDataList)) properties.push_back(list);
  return properties;
}

void TFrmData::CreatePropertyEditor() {
  // An editor that already exists is filled again and not replaced. A new one is made only when
  // there is something to show, so callers must still test FrmPropertyEdit afterwards.
  if (FrmPropertyEdit) {
    FrmPropertyEdit->SetProperties(GetProperties());
    return;
  }
  const std::vector<IProperty*> properties = GetProperties();
  if (properties.empty()) return;
  FrmPropertyEdit = new TFrmPropertyEdit(this, [this] { GridTransferDataIn(); }, properties);
}

void TFrmData::UpdatePropertyForm() {
  if (FrmPropertyEdit) FrmPropertyEdit->SetProperties(GetProperties());
}

void TFrmData::actViewPropertiesExecute() {
  if (!dynamic_cast<IProperty*>(FDataList)) return;
  CreatePropertyEditor();
  if (!FrmPropertyEdit) return;
  if (FrmPropertyEdit->isVisible()) {
    delete FrmPropertyEdit;
    // Null is how the rest of the form knows that there is no editor. UpdatePropertyForm would
    // otherwise call a deleted window, and the pop-up menu would keep Properties disabled.
    FrmPropertyEdit = nullptr;
  } else {
    FrmPropertyEdit->show();
  }
}

void TFrmData::actViewClick() { mnuViewProperties->setChecked(FrmPropertyEdit && FrmPropertyEdit->isVisible()); }

// ---------------------------------------------------------------------------
// The grid's pop-up menu

void TFrmData::pmDataGridPopup() {
  IListMarked* marked = FrmDataGrid::Marked(FDataList);
  for (QAction* action : {actDataListMarkData, actDataListMarkAll, actDataListUnmarkAll, actDataListCopyMarked, mniLSMark})
    action->setVisible(marked != nullptr);
  if (marked) {
    const int index = DataGrid ? DataGrid->ActiveIndex() : -1;
    const bool inList = index >= 0 && index < FDataList->GetCount();
    actDataListMarkData->setEnabled(FDataList->GetActiveData() != nullptr || inList);
    actDataListMarkData->setChecked(inList && marked->GetMarked(index));
    actDataListMarkAll->setEnabled(!marked->AllMarked());
    actDataListUnmarkAll->setEnabled(marked->HasMarked());
    actDataListCopyMarked->setEnabled(marked->HasMarked());
  }
  TListNode3DLine* line = ActiveNodeString();
  const int nodes = FDataList ? FDataList->GetCount() : 0;
  // The node count is tested before the line is asked. A line of 2 nodes can offer the slope and
  // the reversal but not the audit, which needs 3. The splitter is shown when at least one of the
  // three entries is.
  const bool slope = line && nodes >= 2 && line->CanSetSlope();
  const bool audit = line && nodes >= 3 && line->CanAudit();
  const bool reverse = line && nodes >= 2 && line->CanReverseNodeOrder();
  mniSetSlope->setVisible(slope);
  mniAudit->setVisible(audit);
  mniReverseNodeOrder->setVisible(reverse);
  mniLineSplitter->setVisible(slope || audit || reverse);
  const bool properties = dynamic_cast<IProperty*>(FDataList) != nullptr;
  mniProperties->setVisible(properties);
  mniProperties->setEnabled(FDataList && !FrmPropertyEdit);
  const bool arrayData = FDataArray && FDataArray->IsVisual() && FDataArray->HasData();
  mniDataList->setEnabled(arrayData);
  mniDataListSplitter->setEnabled(arrayData);
}

// ---------------------------------------------------------------------------
// Undo and redo

void TFrmData::actEditUndoExecute() {
  // The actions' enabled state is set in mnuEditClick and may be out of date by now, so the
  // conditions are tested again before anything is undone.
  if (GetWorking() || !UndoRedo || UndoRedo->UndoStack().Count() == 0) return;
  UndoRedo->DoUndo();
  // The manager is disabled while the item runs, so the lists' own notice of
  // the change is dropped: the project is marked changed here.
  SetDataChanged(true);
  // Whatever the item changed, and whether or not it tells anyone, the grid
  // shows the list as it is now.
  RefreshDataGrid();
}

void TFrmData::actEditRedoExecute() {
  if (GetWorking() || !UndoRedo || !UndoRedo->Redo()) return;
  UndoRedo->DoRedo();
  // Marked and refreshed here for the same reasons as after an undo.
  SetDataChanged(true);
  RefreshDataGrid();
}

