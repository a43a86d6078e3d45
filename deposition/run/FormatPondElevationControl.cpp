/*
 * Puts two number formats in the base class's field list, deposition elevation first, and streams
 * them through the base.
 */
#include "deposition/run/FormatPondElevationControl.h"

#include "core/Platform.h"

TFormatPondElevationControl::TFormatPondElevationControl()
    : FDepositionElevation(&AddField(std::make_unique<TGeneralDoubleFormat>(true))),
      FPondElevation(&AddField(std::make_unique<TGeneralDoubleFormat>(true))) {}

void TFormatPondElevationControl::Edit() {
  MessageDlg(QStringLiteral("Pond elevation formats can't be edited"), mtInformation, {mbOK}, mbOK);
}

void TFormatPondElevationControl::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TFieldFormatData::StreamData(Action, Version, Stream);
  // The third format is streamed in both directions, so whatever follows in an older file stays at
  // its place.
  if (Version >= TFileVersion::Create(1, 19)) return;
  TGeneralDoubleFormat dropped;
  dropped.StreamData(Action, Version, Stream);
}
