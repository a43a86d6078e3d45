// The field formats of the raise elevation table: one elevation format for
// every column (the user's default decimals for elevations), edited in the
// "Raise Data Formats" dialog that the widgets install. Stored with the
// table: files up to 1.22 repeat the format once per column (the last one
// read counts), later files hold it once.
#pragma once

#include <functional>
#include <memory>

#include "core/DataFormat.h"
#include "core/FormatData.h"

class TListRaiseElev;

class TFormatRaiseElev : public TFormatData {
 public:
  // The formats of Table's columns (nullptr: a set of two columns).
  explicit TFormatRaiseElev(const TListRaiseElev* ATable = nullptr);

  // The table's column count.
  int Count() const override;
  // Shows the "Raise Data Formats" dialog (without one installed, the
  // generic format editor); the format changes only when the user confirms.
  void Edit() override;
  // The one elevation format, for every column.
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TElevationFormat& RaiseElev() const { return *FRaiseElev; }

 private:
  std::unique_ptr<TElevationFormat> FRaiseElev;
  const TListRaiseElev* FTable;
};

// How Edit shows the dialog; True when the user confirmed. Answers the
// editor it replaces, so that a caller (a test) can put it back.
using TFormatRaiseElevEditor = std::function<bool(TFormatRaiseElev& Formats)>;
TFormatRaiseElevEditor SetFormatRaiseElevEditor(TFormatRaiseElevEditor Editor);
