/*
 * Multiplies a state by a matrix and streams states, bare or time-stamped, through one routine for
 * both directions, so reading and writing share a layout.
 */
#include "flow/U2D.h"

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "flow/Matrix3x3.h"

TU2D operator*(const TU2D& a, const TMatrix3x3& m) {
  const double h = a.h, uh = a.uh, vh = a.vh;
  return {static_cast<float>(h * m.m[0][0] + uh * m.m[1][0] + vh * m.m[2][0]),
          static_cast<float>(h * m.m[0][1] + uh * m.m[1][1] + vh * m.m[2][1]),
          static_cast<float>(h * m.m[0][2] + uh * m.m[1][2] + vh * m.m[2][2])};
}

void TU2D::StreamData(TModeRW Action, TStream& Stream) {
  // Other actions leave both the stream and the state untouched.
  if (Action != rwRead && Action != rwWrite) return;
  // Files before 1.27 kept the depth as a Double.
  if (FileVerifier->Version < TFileVersion::Create(1, 27)) {
    // On writing, the widened depth rounds back to the same h; on reading, the stored Double
    // replaces it.
    double wide = h;
    StreamValue(Action, Stream, wide);
    h = static_cast<float>(wide);
  } else {
    StreamValue(Action, Stream, h);
  }
  StreamValue(Action, Stream, uh);
  StreamValue(Action, Stream, vh);
}

void TTimeU2D::ReadData(TStream& Stream) {
  Stream.ReadValue(Time);
  U.StreamData(rwRead, Stream);
}

void TTimeU2D::WriteData(TStream& Stream) {
  Stream.WriteValue(Time);
  U.StreamData(rwWrite, Stream);
}
