/*
 * Hands both number formats to the base class's field list, tonnage first, and keeps plain
 * pointers for the typed accessors.
 */
#include "deposition/run/FormatPondDefinedVol.h"

#include "core/Platform.h"

TPondVolDataFormats::TPondVolDataFormats()
    : FTonnage(&AddField(std::make_unique<TGeneralDoubleFormat>(true))),
      FVolume(&AddField(std::make_unique<TGeneralDoubleFormat>(true))) {}

void TPondVolDataFormats::Edit() {
  MessageDlg(QStringLiteral("Pond data formats can't be edited"), mtInformation, {mbOK}, mbOK);
}
