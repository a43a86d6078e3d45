// The editable data list: the list that grids edit cell by cell, through
// which pastes, imports and deletes reach a model list (IListDataEdit).
#pragma once

#include "core/ListData.h"

// The operations of the grid contracts (IListDataEdit) that a data list
// already has, forwarded to it once for every editable list: TBase is
// TListData or a descendant of it (TListDataVisual), whose own versions stay
// the ones that run. Without them the contracts' copies of these operations
// would stay pure beside the list's.
template <class TBase>
class TListDataEditForwards : public TBase, public virtual IListDataEdit {
 public:
  QStringList DataHeadings() const override { return TBase::DataHeadings(); }
  int FieldCount() const override { return TBase::FieldCount(); }
  QString GetDataHeading(int Index) const override { return TBase::GetDataHeading(Index); }
  float ClosestDistance(const TCoOrd& CoOrd) override { return TBase::ClosestDistance(CoOrd); }
  bool InsertRecord(int Index) override { return TBase::InsertRecord(Index); }
  bool MonitorDataChanged() const override { return TBase::MonitorDataChanged(); }
  void ClipboardCopy() override { TBase::ClipboardCopy(); }
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) override {
    return TBase::ClipboardPaste(Index, Text, OnUndo);
  }
  QString ClipboardString() override { return TBase::ClipboardString(); }
  int DataImportAction() override { return TBase::DataImportAction(); }
  void EditDataFormats() override { TBase::EditDataFormats(); }
  void ExportASCII(const QString& FileName) override { TBase::ExportASCII(FileName); }
  void ExportCSV(const QString& FileName) override { TBase::ExportCSV(FileName); }
  bool GetDataChanged() const override { return TBase::GetDataChanged(); }
  QString GetDescription() const override { return TBase::GetDescription(); }
  IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) override {
    return TBase::GetUndo(Action, Index, OnUndo);
  }
  TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) override {
    return TBase::GetUndoDeleteAll(GetRedo, OnUndo, Valid);
  }
  TUndoPtr ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo, const IUpdateUIPtr& UpdateUI,
                      TUndoRedo* UndoRedo) override {
    return TBase::ImportData(ImportAction, Import, OnUndo, UpdateUI, UndoRedo);
  }
  void Print() override { TBase::Print(); }
  void SetDataChanged(bool Value) override { TBase::SetDataChanged(Value); }
  void SetDescription(const QString& Value) override { TBase::SetDescription(Value); }
  void DeleteIndexAndFree(int Index) override { TBase::DeleteIndexAndFree(Index); }
  IData* GetActiveData() override { return TBase::GetActiveData(); }
  int GetActiveIndex() const override { return TBase::GetActiveIndex(); }
  IData* GetData(int Index) override { return TBase::GetData(Index); }
  int GetIndex(const IData* Data) override { return TBase::GetIndex(Data); }
  TObject* GetParent() const override { return TBase::GetParent(); }
  int64_t GetStreamDataCount() override { return TBase::GetStreamDataCount(); }
  void SetActiveIndex(int Value) override { TBase::SetActiveIndex(Value); }
  void SetParent(TObject* Value) override { TBase::SetParent(Value); }
};

class TListDataEdit : public TListDataEditForwards<TListData> {
 public:
  TListDataEdit() = default;

  // After a mouse add (maAddDown) the drawing is refreshed; while the mouse
  // moves (maAddMove) it does not follow the mouse.
  bool DoMouseUpdate(TMouseUpdate Action) override;
  // The text of field DataIndex of record RecordNumber (from 1); empty in
  // the base.
  virtual QString FieldToString(int RecordNumber, int DataIndex);
  // Parses Text into field DataIndex of record RecordNumber (from 1).
  virtual void StringToField(int RecordNumber, int DataIndex, const QString& Text) = 0;

  // FieldToString for a field below FieldCount, else empty.
  QString DataToString(int RecordNumber, int DataIndex) override;
  // StringToField for a field below FieldCount, else nothing.
  void StringToData(int Index, int DataIndex, const QString& Text) override;
  bool GetFocused() const override { return FFocused; }
  void SetFocused(bool Value) override { FFocused = Value; }
  bool Focused() const { return FFocused; }
  // Not drawn; drawable lists keep their visibility.
  bool GetVisible() const override { return false; }
  void SetVisible(bool) override {}

 private:
  bool FFocused = false;
};
