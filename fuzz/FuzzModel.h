// The model the data-file and list targets read: a list with a description,
// a format set of a number, a date and an integer field, and items of a
// Double, an Int32 and a stored string each.
#pragma once

#include <QString>
#include <memory>

#include "core/DataFormat.h"
#include "core/FormatData.h"
#include "core/ListData.h"
#include "core/StreamData.h"

class TFuzzFormats final : public TFieldFormatData {
 public:
  TFuzzFormats() {
    AddField(std::make_unique<TElevationFormat>(false));
    AddField(std::make_unique<TDateTimeFormat>(QStringLiteral("yyyy/mm/dd")));
    AddField(std::make_unique<TIntegerFormat>());
  }
  void Edit() override {}
};

class TFuzzItem final : public TData {
 public:
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override {
    ::StreamValue(Action, Stream, Elevation);
    ::StreamValue(Action, Stream, Raise);
    StreamString(Action, Version, Stream, Name);
  }
  double Elevation = 0;
  int32_t Raise = 0;
  QString Name;
};

class TFuzzList final : public TListData {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TFuzzList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TFuzzItem>(); }
  void InitialiseDataFormats() override { SetDataFormats(std::make_unique<TFuzzFormats>()); }
  // A Double, an Int32 and at least a string's count.
  int64_t MinStoredItemSize() const override { return 16; }
  void CopyMarked() override {}
  TColor GridColourBrush(int) override { return 0; }
  TColor GridColourFont(int) override { return 0; }
  IUndoPtr GetUndo(int, int, const TOnUndo&) override { return nullptr; }
  void DisposeMarkedData(TUndoList*, TUndoRedo*, const TArrayBoolean&) override {}
};
