// The editable data list: the list that grids edit cell by cell, through
// which pastes, imports and deletes reach a model list (IListDataEdit).
#pragma once

#include "core/ListData.h"

class TListDataEdit : public TListData, public virtual IListDataEdit {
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

  // The contracts' operations that the data list already has.
  QStringList DataHeadings() const override { return TListData::DataHeadings(); }
  int FieldCount() const override { return TListData::FieldCount(); }
  QString GetDataHeading(int Index) const override { return TListData::GetDataHeading(Index); }
  bool InsertRecord(int Index) override { return TListData::InsertRecord(Index); }
  bool MonitorDataChanged() const override { return TListData::MonitorDataChanged(); }
  void ClipboardCopy() override { TListData::ClipboardCopy(); }
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) override {
    return TListData::ClipboardPaste(Index, Text, OnUndo);
  }
  QString ClipboardString() override { return TListData::ClipboardString(); }
  int DataImportAction() override { return TListData::DataImportAction(); }
  void EditDataFormats() override { TListData::EditDataFormats(); }
  void ExportASCII(const QString& FileName) override { TListData::ExportASCII(FileName); }
  void ExportCSV(const QString& FileName) override { TListData::ExportCSV(FileName); }
  bool GetDataChanged() const override { return TListData::GetDataChanged(); }
  QString GetDescription() const override { return TListData::GetDescription(); }
  IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) override {
    return TListData::GetUndo(Action, Index, OnUndo);
  }
  TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) override {
    return TListData::GetUndoDeleteAll(GetRedo, OnUndo, Valid);
  }
  TUndoPtr ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo, const IUpdateUIPtr& UpdateUI,
                      TUndoRedo* UndoRedo) override {
    return TListData::ImportData(ImportAction, Import, OnUndo, UpdateUI, UndoRedo);
  }
  void Print() override { TListData::Print(); }
  void SetDataChanged(bool Value) override { TListData::SetDataChanged(Value); }
  void SetDescription(const QString& Value) override { TListData::SetDescription(Value); }
  float ClosestDistance(const TCoOrd& CoOrd) override { return TListData::ClosestDistance(CoOrd); }
  void DeleteIndexAndFree(int Index) override { TListData::DeleteIndexAndFree(Index); }
  IData* GetActiveData() override { return TListData::GetActiveData(); }
  int GetActiveIndex() const override { return TListData::GetActiveIndex(); }
  IData* GetData(int Index) override { return TListData::GetData(Index); }
  int GetIndex(const IData* Data) override { return TListData::GetIndex(Data); }
  TObject* GetParent() const override { return TListData::GetParent(); }
  int64_t GetStreamDataCount() override { return TListData::GetStreamDataCount(); }
  void SetActiveIndex(int Value) override { TListData::SetActiveIndex(Value); }
  void SetParent(TObject* Value) override { TListData::SetParent(Value); }

 private:
  bool FFocused = false;
};
