// The cross-section file read from any bytes: the header decides whether it
// is one; the alignment and the sections are then read at the header's
// version. Checks: a memory stream and a file stream with a tiny buffer
// read the same; what was read, written at the same version and read again
// writes the same bytes; a set read has its first section active (none for
// an empty set).
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzFileRoundTrip.h"
#include "fuzz/FuzzSupport.h"
#include "surface/CrossSection.h"
#include "surface/XSectionFile.h"

namespace {

QByteArray ReadAndWriteBackXSectionFile(TStream& Stream) {
  TFileVersion version;
  TMemoryStream out;
  const bool ours = TXSectionFile::Verify(Stream, version);
  out.WriteValue(static_cast<uint8_t>(ours));
  if (ours) {
    TXSectionArray sections;
    TXSectionFile::Read(Stream, version, sections, nullptr);
    if (sections.ActiveIndex() != (sections.Count() > 0 ? 0 : -1)) FuzzFailure("a set read without its first section active");
    TXSectionFile::Write(out, sections, version, nullptr);
  }
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzFileRoundTrip(Data, Size, "sections.xsc", ReadAndWriteBackXSectionFile);
}
