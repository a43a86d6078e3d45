/*
 * Supplies the formats for the columns of the fill stage grid and lets the user edit them. A
 * format is found by column ordinal, through one lookup for dates and another for numbers, or
 * through the typed accessors. The dialog that Edit opens sits in a single slot shared by the
 * whole program.
 */
#include "deposition/inputs/EmbankmentDataFormats.h"

#include <utility>

namespace EmbankmentFormatEditor {
// A function-local static is built on first use, so an editor can be installed even during another
// file's static initialisation.
TEmbankmentFormatEditor& Installed() {
  static TEmbankmentFormatEditor editor;
  return editor;
}
}  // namespace EmbankmentFormatEditor

// Installing an empty function brings back the generic editor in Edit.
TEmbankmentFormatEditor SetEmbankmentFormatEditor(TEmbankmentFormatEditor Editor) {
  return std::exchange(EmbankmentFormatEditor::Installed(), std::move(Editor));
}

TEmbankmentDataFormats::TEmbankmentDataFormats()
    : FArea(std::make_unique<TAreaFormat>(true)),
      FEndDate(std::make_unique<TDateTimeFormat>(QStringLiteral("yyyy/mm/dd"))),
      FMaxElevation(std::make_unique<TElevationFormat>(true)),
      FMinElevation(std::make_unique<TElevationFormat>(true)),
      FStartDate(std::make_unique<TDateTimeFormat>(QStringLiteral("yyyy/mm/dd"))),
      FVolume(std::make_unique<TVolumeFormat>(true)) {}

void TEmbankmentDataFormats::Edit() {
  if (const TEmbankmentFormatEditor& editor = EmbankmentFormatEditor::Installed()) {
    editor(*this);
    return;
  }
  EditFormatData(*this, {QStringLiteral("Start Date"), QStringLiteral("End Date"), QStringLiteral("Min Elevation"),
                         QStringLiteral("Max Elevation"), QStringLiteral("Area"), QStringLiteral("Volume")});
}

// An ordinal that belongs to a number column falls through to the base class, as a date ordinal
// does in GetFormatDouble.
TDateTimeFormat* TEmbankmentDataFormats::GetFormatDateTime(int DataIndex) {
  switch (DataIndex) {
    case 0:
      return FStartDate.get();
    case 1:
      return FEndDate.get();
    default:
      return TFormatData::GetFormatDateTime(DataIndex);
  }
}

TDoubleFormat* TEmbankmentDataFormats::GetFormatDouble(int DataIndex) {
  switch (DataIndex) {
    case 2:
      return FMinElevation.get();
    case 3:
      return FMaxElevation.get();
    case 4:
      return FArea.get();
    case 5:
      return FVolume.get();
    default:
      return TFormatData::GetFormatDouble(DataIndex);
  }
}

// This order is the stored form and differs from the column ordinals, so the two must not be
// aligned.
void TEmbankmentDataFormats::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  FArea->StreamData(Action, Version, Stream);
  FEndDate->StreamData(Action, Version, Stream);
  FMaxElevation->StreamData(Action, Version, Stream);
  FMinElevation->StreamData(Action, Version, Stream);
  FStartDate->StreamData(Action, Version, Stream);
  FVolume->StreamData(Action, Version, Stream);
}
