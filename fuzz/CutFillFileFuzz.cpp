// The cut/fill file read from any bytes: the header decides whether it is
// one; the cut and the fill curves are then read at the header's version.
// Checks: a memory stream and a file stream with a tiny buffer read the
// same; what was read, written at the same version and read again writes
// the same bytes.
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzFileRoundTrip.h"
#include "fuzz/FuzzSupport.h"
#include "waterplanes/CutFillFile.h"
#include "waterplanes/VolElevCurve.h"

namespace {

QByteArray ReadAndWriteBackCutFillFile(TStream& Stream) {
  TFileVersion version;
  TMemoryStream out;
  const bool ours = TCutFillFile::Verify(Stream, version);
  out.WriteValue(static_cast<uint8_t>(ours));
  if (ours) {
    TVolElevCurve cut, fill;
    TCutFillFile::Read(Stream, version, cut, fill, nullptr);
    TCutFillFile::Write(out, cut, fill, version, nullptr);
  }
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzFileRoundTrip(Data, Size, "volumes.vskcfv", ReadAndWriteBackCutFillFile);
}
