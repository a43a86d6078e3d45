// Small lists behind the grid and value-dialog tests: they implement the
// grid contract the way the program's lists do (fields formatted with their
// own decimals, records created up to a typed record number, parse errors
// raised) and count what the grid asks of them.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "core/Exceptions.h"
#include "core/IList.h"
#include "core/ListData.h"
#include "core/SysUtils.h"
#include "core/Undo.h"

// Records of two numbers ("X", "Y") shown with two decimals.
class TGridPointList : public virtual IListGrid {
 public:
  std::vector<std::array<double, 2>> Records;
  bool Editable = true;
  QStringList Headings{QStringLiteral("X"), QStringLiteral("Y")};
  int DataToStringCalls = 0;
  int StringToDataCalls = 0;
  // Called inside DataToString (a list that refreshes its grid while answering).
  std::function<void()> OnDataToString;

  void Delete(int64_t) override {}
  QString Descriptor() const override { return QStringLiteral("Test Points"); }
  int GetCount() const override { return static_cast<int>(Records.size()); }
  TObject* GetObject() override { return nullptr; }
  bool HasData() const override { return !Records.empty(); }
  bool Insert(int) override { return false; }
  void RemoveAll(const TIndexValid&) override {}
  bool Supports(TDataListFunction Value) const override { return Value == dlfEdit && Editable; }

  QStringList DataHeadings() const override { return Headings; }
  QString DataToString(int Index, int DataIndex) override {
    ++DataToStringCalls;
    if (OnDataToString) OnDataToString();
    if (Index < 1 || Index > GetCount()) return {};
    return FormatFixed(Records[static_cast<size_t>(Index - 1)][static_cast<size_t>(DataIndex)], 2);
  }
  int FieldCount() const override { return 2; }
  QString GetDataHeading(int Index) const override { return Headings.value(Index); }
  bool InsertRecord(int Index) override {
    if (Index < 0 || Index > GetCount()) return false;
    Records.insert(Records.begin() + Index, {0, 0});
    return true;
  }
  bool MonitorDataChanged() const override { return true; }
  void StringToData(int Index, int DataIndex, const QString& DataString) override {
    ++StringToDataCalls;
    const double value = StrToFloat(DataString);  // raises EConvertError
    while (GetCount() < Index) Records.push_back({0, 0});
    Records[static_cast<size_t>(Index - 1)][static_cast<size_t>(DataIndex)] = value;
  }
};

// Records marked in the list's own colours: every third one yellow.
class TColouredPointList : public TGridPointList, public IGridColours {
 public:
  TColor GridColourBrush(int Index) override { return Index % 3 == 0 ? 0x00FFFF : 0xFFFFFF; }
  TColor GridColourFont(int) override { return 0x0000FF; }
};

// The undo item a data form pushes before a field is written: it restores
// the record's value (or the record's absence).
class TUndoGridValue : public TUndo {
 public:
  TUndoGridValue(TGridPointList& AList, int AIndex, int AField)
      : List(AList), Index(AIndex), Field(AField), Existed(AIndex < AList.GetCount()), OldCount(AList.GetCount()) {
    if (Existed) Value = AList.Records[static_cast<size_t>(AIndex)][static_cast<size_t>(AField)];
  }
  bool Dependent(const TObject*) override { return false; }
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override {
    auto redo = std::make_shared<TUndoGridValue>(List, Index, Field);
    if (Existed)
      List.Records[static_cast<size_t>(Index)][static_cast<size_t>(Field)] = Value;
    else
      List.Records.resize(static_cast<size_t>(OldCount));
    return redo;
  }

  TGridPointList& List;
  int Index, Field;
  bool Existed;
  int OldCount;
  double Value = 0;
};

// A million records whose text is made on demand.
class TMillionList : public TGridPointList {
 public:
  int GetCount() const override { return 1000000; }
  QString DataToString(int Index, int DataIndex) override {
    ++DataToStringCalls;
    return QStringLiteral("%1.%2").arg(Index).arg(DataIndex);
  }
};

// Items of a data list, located (they stand in for nodes) or not.
class TPlainItem : public TData {};
class TLocatedItem : public TData, public IDataCoOrd {
 public:
  TCoOrd GetCoOrd() const override { return {}; }
  void SetCoOrd(const TCoOrd&) override {}
};

class TItemList : public TListData {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TItemList>(); }
  std::unique_ptr<TData> NewData() override {
    if (Located) return std::make_unique<TLocatedItem>();
    return std::make_unique<TPlainItem>();
  }
  void CopyMarked() override {}
  TColor GridColourBrush(int) override { return 0; }
  TColor GridColourFont(int) override { return 0; }
  IUndoPtr GetUndo(int, int, const TOnUndo&) override { return nullptr; }
  void DisposeMarkedData(TUndoList*, TUndoRedo*, const TArrayBoolean&) override {}

  bool Located = true;
};
