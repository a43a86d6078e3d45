/*
 * Stores a cut curve and a fill curve in one stream behind a verify header; a reader calls Verify
 * first, then Read with the version it found.
 */
#include "waterplanes/CutFillFile.h"

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "waterplanes/VolElevCurve.h"

const QString& TCutFillFile::VerifyText() {
  static const QString text = QStringLiteral("Vesk DTM VolCutFill");
  return text;
}

void TCutFillFile::Write(TStream& Stream, TVolElevCurve& Cut, TVolElevCurve& Fill, TFileVersion Version,
                         const IUpdateUIPtr& UpdateUI) {
  TFileVerify::Stream(VerifyText(), Version, &Stream);
  Cut.StreamData(rwWrite, Version, Stream, UpdateUI);
  Fill.StreamData(rwWrite, Version, Stream, UpdateUI);
}

// Version is set only on success. The header is consumed, leaving the stream where Read begins.
bool TCutFillFile::Verify(TStream& Stream, TFileVersion& Version) {
  TFileVerify verify;
  if (!verify.Verify(VerifyText(), &Stream)) return false;
  Version = verify.Version;
  return true;
}

void TCutFillFile::Read(TStream& Stream, TFileVersion Version, TVolElevCurve& Cut, TVolElevCurve& Fill,
                        const IUpdateUIPtr& UpdateUI) {
  // Both curves are emptied first, so old data does not mix with the file's. Cut precedes Fill, as
  // in Write.
  Cut.RemoveAll(nullptr);
  Fill.RemoveAll(nullptr);
  Cut.StreamData(rwRead, Version, Stream, UpdateUI);
  Fill.StreamData(rwRead, Version, Stream, UpdateUI);
}
