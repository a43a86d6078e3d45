/*
 * Lets a single elevation format answer for every column of the raise table, so a change made
 * through one column index shows in all of them. The column count is asked from the table at each
 * call and also decides how often older files repeat the format.
 */
#include "deposition/inputs/FormatRaiseElev.h"

#include <QStringList>
#include <utility>

#include "deposition/inputs/RaiseElev.h"

namespace FormatRaiseElevEditor {
TFormatRaiseElevEditor& Installed() {
  static TFormatRaiseElevEditor editor;
  return editor;
}
// Before this version the format is stored once per column.
constexpr TFileVersion kStoredOnce = TFileVersion::Create(1, 23);
}  // namespace FormatRaiseElevEditor

TFormatRaiseElevEditor SetFormatRaiseElevEditor(TFormatRaiseElevEditor Editor) {
  return std::exchange(FormatRaiseElevEditor::Installed(), std::move(Editor));
}

TFormatRaiseElev::TFormatRaiseElev(const TListRaiseElev* ATable)
    : FRaiseElev(std::make_unique<TElevationFormat>(true)), FTable(ATable) {}

int TFormatRaiseElev::Count() const { return FTable ? FTable->IntervalCount() : 2; }

void TFormatRaiseElev::Edit() {
  if (const TFormatRaiseElevEditor& editor = FormatRaiseElevEditor::Installed()) {
    editor(*this);
    return;
  }
  EditFormatData(*this, {QStringLiteral("Elevation")});
}

TDoubleFormat* TFormatRaiseElev::GetFormatDouble(int) { return FRaiseElev.get(); }

void TFormatRaiseElev::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  // With 5 columns, version 1.22 streams the same object five times and 1.23 once, so the table
  // must know its column count before an old file's formats are read.
  const int repeats = Version < FormatRaiseElevEditor::kStoredOnce ? Count() : 1;
  for (int i = 0; i < repeats; ++i) FRaiseElev->StreamData(Action, Version, Stream);
}
