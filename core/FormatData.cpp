/*
 * Supplies the defaults of a format set, streams a field list in order and passes editing to one
 * replaceable editor function shared by the whole program.
 */
#include "core/FormatData.h"

#include <utility>

TBooleanFormat* TFormatData::GetFormatBoolean(int) { return nullptr; }
TDateTimeFormat* TFormatData::GetFormatDateTime(int) { return nullptr; }
TDoubleFormat* TFormatData::GetFormatDouble(int) { return nullptr; }
TIntegerFormat* TFormatData::GetFormatInteger(int) { return nullptr; }
TStringFormat* TFormatData::GetFormatString(int) { return nullptr; }

void TFieldFormatData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  for (const auto& field : FFields) field->StreamData(Action, Version, Stream);
}

namespace {
TFormatDataEditor& Editor() {
  static TFormatDataEditor editor;
  return editor;
}
}  // namespace

// The qualified ::Editor() reaches the stored function, which the parameter of the same name
// hides; an empty function uninstalls the editor.
TFormatDataEditor SetFormatDataEditor(TFormatDataEditor Editor) { return std::exchange(::Editor(), std::move(Editor)); }

bool EditFormatData(TFormatData& Formats, const QStringList& FieldNames) {
  return Editor() ? Editor()(Formats, FieldNames) : false;
}
