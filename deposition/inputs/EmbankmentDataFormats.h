// The field formats of an embankment's fill stages: dates (pattern
// "yyyy/mm/dd"), crest elevations, fill area and volume (the user's default
// decimals of each quantity). The grid asks for a format by the column
// kind's ordinal (0 start date, 1 end date, 2 and 3 the elevations, 4 area,
// 5 volume); four columns are shown. Stored in the order area, end date,
// maximum elevation, minimum elevation, start date, volume.
#pragma once

#include <functional>
#include <memory>

#include "core/DataFormat.h"
#include "core/FormatData.h"

class TEmbankmentDataFormats : public TFormatData {
 public:
  TEmbankmentDataFormats();

  // The shown columns: 4.
  int Count() const override { return 4; }
  // Shows the "Data Format" dialog that the widgets install; without one,
  // the generic format editor. The formats change only when the user
  // confirms.
  void Edit() override;
  TDateTimeFormat* GetFormatDateTime(int DataIndex) override;
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TAreaFormat& Area() const { return *FArea; }
  TDateTimeFormat& EndDate() const { return *FEndDate; }
  TElevationFormat& MaxElevation() const { return *FMaxElevation; }
  TElevationFormat& MinElevation() const { return *FMinElevation; }
  TDateTimeFormat& StartDate() const { return *FStartDate; }
  TVolumeFormat& Volume() const { return *FVolume; }

 private:
  std::unique_ptr<TAreaFormat> FArea;
  std::unique_ptr<TDateTimeFormat> FEndDate;
  std::unique_ptr<TElevationFormat> FMaxElevation;
  std::unique_ptr<TElevationFormat> FMinElevation;
  std::unique_ptr<TDateTimeFormat> FStartDate;
  std::unique_ptr<TVolumeFormat> FVolume;
};

// How Edit shows the dialog; True when the user confirmed. Answers the
// editor it replaces, so that a caller (a test) can put it back.
using TEmbankmentFormatEditor = std::function<bool(TEmbankmentDataFormats& Formats)>;
TEmbankmentFormatEditor SetEmbankmentFormatEditor(TEmbankmentFormatEditor Editor);
