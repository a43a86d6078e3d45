// The formats of a material's throughput schedule grid: the start dates
// (pattern "yyyy/mm/dd") and the throughputs (the user's default decimals
// for tonnage rates). Stored with the schedule: the date format, then the
// tonnage format.
#pragma once

#include <functional>

#include "core/DataFormat.h"
#include "core/FormatData.h"

class TFormatMaterial : public TFieldFormatData {
 public:
  TFormatMaterial();

  // Shows the "Material Data Format" dialog that the widgets install
  // (without one, the generic format editor); the formats change only when
  // the user confirms.
  void Edit() override;

  TDateTimeFormat& StartDate() const { return *FStartDate; }
  TTonnageRateFormat& Tonnage() const { return *FTonnage; }

 private:
  TDateTimeFormat* FStartDate;
  TTonnageRateFormat* FTonnage;
};

// How Edit shows the dialog; True when the user confirmed. Answers the
// editor it replaces, so that a caller (a test) can put it back.
using TFormatMaterialEditor = std::function<bool(TFormatMaterial& Formats)>;
TFormatMaterialEditor SetFormatMaterialEditor(TFormatMaterialEditor Editor);
