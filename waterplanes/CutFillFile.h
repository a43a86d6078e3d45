// The cut/fill file ("vskcfv"): the header "Vesk DTM VolCutFill" with the
// version, then the cut curve and the fill curve, each as a
// volume-elevation curve's list stream (its count, then its nodes).
#pragma once

#include <QString>

#include "core/FileData.h"
#include "core/IUpdateUI.h"
#include "core/StreamData.h"

class TStream;
class TVolElevCurve;

class TCutFillFile {
 public:
  static const QString& VerifyText();

  // The header, the cut curve and the fill curve at Version.
  static void Write(TStream& Stream, TVolElevCurve& Cut, TVolElevCurve& Fill, TFileVersion Version,
                    const IUpdateUIPtr& UpdateUI);
  // Whether the stream begins a cut/fill file this program reads; Version
  // then holds its version. A newer or unreadable version was refused with
  // its own message; any other file says nothing.
  static bool Verify(TStream& Stream, TFileVersion& Version);
  // After the header: the cut curve, then the fill curve, each emptied
  // first. Damaged data raise EReadError (the curves then hold what was
  // read): read into new curves to keep the old ones on a failure.
  static void Read(TStream& Stream, TFileVersion Version, TVolElevCurve& Cut, TVolElevCurve& Fill,
                   const IUpdateUIPtr& UpdateUI);
};
