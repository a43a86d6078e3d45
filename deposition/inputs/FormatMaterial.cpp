/*
 * Builds the date and tonnage formats of a material's schedule grid and lets a replaceable hook
 * supply their editing dialog.
 */
#include "deposition/inputs/FormatMaterial.h"

#include <memory>
#include <utility>

namespace FormatMaterialEditor {
TFormatMaterialEditor& Installed() {
  static TFormatMaterialEditor editor;
  return editor;
}
}  // namespace FormatMaterialEditor

TFormatMaterialEditor SetFormatMaterialEditor(TFormatMaterialEditor Editor) {
  return std::exchange(FormatMaterialEditor::Installed(), std::move(Editor));
}

TFormatMaterial::TFormatMaterial() {
  // Date first, tonnage second: the same order as the two headings that Edit hands to the generic
  // editor.
  FStartDate = &AddField(std::make_unique<TDateTimeFormat>(QStringLiteral("yyyy/mm/dd")));
  FTonnage = &AddField(std::make_unique<TTonnageRateFormat>(true));
}

void TFormatMaterial::Edit() {
  if (const TFormatMaterialEditor& editor = FormatMaterialEditor::Installed()) {
    editor(*this);
    return;
  }
  EditFormatData(*this, {QStringLiteral("Date"), QStringLiteral("Tonnage")});
}
