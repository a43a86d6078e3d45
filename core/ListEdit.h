// The editable list of plain values (integers, doubles, rows of doubles,
// surface nodes) that a grid shows and edits like a model list, with
// clipboard, export, printing, the import choice and undo items for deleting
// and inserting one value. Descendants supply the columns and the parsing.
//
// The list is freed by its owner, never through its contracts. Its undo items
// depend on the list object: before the owner frees a list whose edits were
// recorded, it has the undo manager dispose of the list (DisposeItem), which
// drops them.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "core/FileData.h"
#include "core/GenericList.h"
#include "core/IList.h"
#include "core/ListTextHelpers.h"
#include "core/Platform.h"
#include "core/PrinterHelper.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "core/Undo.h"
#include "core/VeskInterfacedList.h"

template <class T>
class TListEdit;

// The undo of a list action on one value of a TListEdit.
template <class T>
class TUndoTList : public TUndo {
 public:
  TUndoTList(int AIndex, T AItem, TListEdit<T>* AList, TOnUndo AOnUndo)
      : OnUndo(std::move(AOnUndo)), Index(AIndex), Item(std::move(AItem)), List(AList) {}

  // True for its own list, so that disposing of the list removes the item
  // from the undo stack before the list is gone.
  bool Dependent(const TObject* Object) override { return Object != nullptr && Object == List; }
  bool DependentObjects(TIdentitySet& Objects) override {
    if (List) Objects.insert(List);
    return true;
  }
  // Nothing: the value is held by value (an array by shared reference).
  TObjectArray GetDisposeData() override { return {}; }

  TOnUndo OnUndo;
  int Index;
  T Item;
  TListEdit<T>* List;
};

// The undo of deleting a value: puts Item back at Index.
template <class T>
class TUndoListDelete : public TUndoTList<T> {
 public:
  using TUndoTList<T>::TUndoTList;
  // Answers the TUndoListInsert that deletes it again. A list that became
  // shorter without undo takes the value at its end.
  IUndoPtr Undo() override;
};

// The undo of inserting a value: deletes the value at Index.
template <class T>
class TUndoListInsert : public TUndoTList<T> {
 public:
  using TUndoTList<T>::TUndoTList;
  // Deletes whatever stands at Index now (nothing past the end) and answers
  // the TUndoListDelete that puts it back.
  IUndoPtr Undo() override;
};

template <class T>
class TListEdit : public TList<T>, public VeskInterfacedList::TRefCount, public virtual IListEdit {
 public:
  using TList<T>::Count;
  using TList<T>::Items;

  // --- Virtual operations of the value list

  // Parses one pasted line into the value at Index and answers its undo item;
  // nothing in the base.
  virtual TUndoPtr ClipboardPasteLineText(int Index, const QString& Text) {
    (void)Index;
    (void)Text;
    return nullptr;
  }
  // The clipboard text of value Index, fields joined by Separator and ended
  // by CR LF; empty in the base.
  virtual QString ClipboardLineText(QChar Separator, int Index) {
    (void)Separator;
    (void)Index;
    return QString();
  }
  void EditDataFormats() override {}
  // The text of one cell: Record from 1, Field from 0.
  virtual QString EdtToString(int Record, int Field) = 0;
  // Parses one cell into the value: Record from 1, Field from 0.
  virtual void EdtToValue(int Record, int Field, const QString& Text) = 0;
  TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) override {
    (void)GetRedo;
    (void)OnUndo;
    (void)Valid;
    return nullptr;
  }
  TUndoPtr ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo, const IUpdateUIPtr& UpdateUI,
                      TUndoRedo* UndoRedo) override {
    (void)ImportAction;
    (void)Import;
    (void)OnUndo;
    (void)UpdateUI;
    (void)UndoRedo;
    return nullptr;
  }
  // UndoActionDelete: a TUndoListDelete of the value at Index; UndoActionInsert:
  // a TUndoListInsert of the value at Index (the one inserted); nullptr for
  // any other action. Asked for before a delete, after an insert.
  IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) override {
    if (Action == UndoActionDelete) return std::make_shared<TUndoListDelete<T>>(Index, Items(Index), this, OnUndo);
    if (Action == UndoActionInsert) return std::make_shared<TUndoListInsert<T>>(Index, Items(Index), this, OnUndo);
    return nullptr;
  }
  bool MonitorDataChanged() const override { return true; }

  // --- IList, IListGrid, IListEdit

  void Delete(int64_t Index) override {
    TList<T>::CheckIndex(Index);
    TList<T>::Delete(static_cast<int>(Index));
  }
  int GetCount() const override { return Count(); }
  TObject* GetObject() override { return this; }
  bool HasData() const override { return Count() > 0; }
  // Removes the values whose index Valid accepts, every value when Valid is
  // empty.
  void RemoveAll(const TIndexValid& Valid) override {
    if (!Valid) {
      TList<T>::Clear();
      return;
    }
    for (int i = Count() - 1; i >= 0; --i)
      if (Valid(i)) TList<T>::Delete(i);
  }
  // Cells can be edited; rows are not added, deleted or inserted by the grid
  // or views.
  bool Supports(TDataListFunction Value) const override { return Value == dlfEdit; }
  QStringList DataHeadings() const override {
    QStringList headings;
    for (int i = 0; i < FieldCount(); ++i) headings << GetDataHeading(i);
    return headings;
  }
  QString DataToString(int Index, int DataIndex) override { return EdtToString(Index, DataIndex); }
  void StringToData(int Index, int DataIndex, const QString& DataString) override {
    EdtToValue(Index, DataIndex, DataString);
  }
  bool GetDataChanged() const override { return FDataChanged; }
  // A True value also marks the model as changed.
  void SetDataChanged(bool Value) override {
    FDataChanged = Value;
    if (Value) ModelDataChanged = true;
  }
  QString GetDescription() const override { return Description; }
  void SetDescription(const QString& Value) override { Description = Value; }

  // The headings line, then every value's ClipboardLineText, all with tabs.
  QString ClipboardString() override {
    QString text = ColHeadings(QLatin1Char('\t'));
    for (int i = 0; i < Count(); ++i) text += ClipboardLineText(QLatin1Char('\t'), i);
    return text;
  }
  void ClipboardCopy() override {
    const QString text = ClipboardString();
    if (!text.isEmpty()) Platform().SetClipboardText(text);
  }
  // Each line of Text that holds a digit goes to ClipboardPasteLineText, from
  // Index on. Asks before overwriting present values. Answers the compound of
  // the lines' undo items (perhaps empty); nullptr when Text holds no digit or
  // the user declined.
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) override {
    if (!HasDigit(Text)) return nullptr;
    Index = std::max(Index, 0);
    if (Index <= Count() - 1 &&
        MessageDlg(QStringLiteral("Overwrite existing data?"), mtConfirmation, {mbOK, mbCancel}, mbOK) != mrOk)
      return nullptr;
    auto undo = std::make_shared<TUndoList>(true, OnUndo);
    for (const QString& line : ClipboardTextLines(Text)) {
      // Lines without a number (the heading line of a copy) are passed over,
      // as a data list does, so that a copied list pastes back row for row.
      if (!HasDigit(line)) continue;
      undo->Push(ClipboardPasteLineText(Index, line));
      ++Index;
    }
    return undo;
  }
  int DataImportAction() override { return HasData() ? AskDataImportAction() : ImportActionAppend; }
  // One line per record: the cells joined by blanks. No heading, no quoting.
  void ExportASCII(const QString& FileName) override { ExportText(FileName, QLatin1Char(' ')); }
  // One line per record: the cells joined by the locale's list separator (a
  // comma, or a semicolon where the comma is the decimal separator).
  void ExportCSV(const QString& FileName) override { ExportText(FileName, ::CSVSeparator()); }
  // The headings, then every record's cells, as one table on the current printer.
  void Print() override {
    TPrintTable table;
    table.push_back(DataHeadings());
    for (int record = 1; record <= Count(); ++record) {
      QStringList row;
      for (int field = 0; field < FieldCount(); ++field) row << EdtToString(record, field);
      table.push_back(row);
    }
    TPrinterHelper::PrintTable(table);
  }

  // Inserts a new value at Index (from the grid or a view).
  bool Insert(int Index) override = 0;

  // --- Further operations

  // Inserts Value at Index (the list's own insert). A descendant that
  // overrides Insert(Index) brings this back with a using-declaration.
  void Insert(int Index, T Value) { TList<T>::Insert(Index, std::move(Value)); }
  // 0 with Obj set when the list offers contract I; otherwise
  // E_NOINTERFACE_RESULT with Obj nullptr.
  template <class I>
  int32_t QueryInterface(I*& Obj) {
    Obj = dynamic_cast<I*>(this);
    return Obj ? 0 : E_NOINTERFACE_RESULT;
  }

  // Every column's heading followed by its separator (CR LF after the last).
  QString ColHeadings(QChar Separator) const {
    QString text;
    for (int i = 0; i < FieldCount(); ++i) text += GetDataHeading(i) + GetSeparator(Separator, i);
    return text;
  }
  // Every cell of Record (from 1) followed by its separator (CR LF after the last).
  QString GetDataText(QChar Separator, int Record) {
    QString text;
    for (int i = 0; i < FieldCount(); ++i) text += EdtToString(Record, i) + GetSeparator(Separator, i);
    return text;
  }
  // Separator for every column but the last; CR LF for the last.
  QString GetSeparator(QChar Separator, int FieldIndex) const {
    return FieldIndex >= FieldCount() - 1 ? QStringLiteral("\r\n") : QString(Separator);
  }
  int ActiveIndex() const { return FActiveIndex; }
  void SetActiveIndex(int Value) { FActiveIndex = Value; }
  QString Description;

 private:
  void ExportText(const QString& FileName, QChar Separator) {
    TTextFile file;
    if (!OpenExportFile(file, FileName)) return;
    // GetDataText ends each record with its own line end.
    for (int record = 1; record <= Count(); ++record) file.Write(GetDataText(Separator, record));
    file.Close();
  }

  int FActiveIndex = 0;
  bool FDataChanged = false;
};

template <class T>
IUndoPtr TUndoListDelete<T>::Undo() {
  if (!this->List) return nullptr;
  const int index = std::clamp(this->Index, 0, this->List->Count());
  auto redo = std::make_shared<TUndoListInsert<T>>(index, this->Item, this->List, this->OnUndo);
  this->List->Insert(index, this->Item);
  if (this->OnUndo) this->OnUndo();
  return redo;
}

template <class T>
IUndoPtr TUndoListInsert<T>::Undo() {
  if (!this->List) return nullptr;
  auto redo = std::make_shared<TUndoListDelete<T>>(this->Index, this->Item, this->List, this->OnUndo);
  if (this->Index >= 0 && this->Index < this->List->Count()) {
    redo->Item = this->List->Items(this->Index);
    this->List->TList<T>::Delete(this->Index);
  }
  if (this->OnUndo) this->OnUndo();
  return redo;
}
