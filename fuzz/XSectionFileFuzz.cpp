// The cross-section file read from any bytes: the header decides whether it
// is one; the alignment and the sections are then read at the header's
// version. Checks: a memory stream and a file stream with a tiny buffer
// read the same; what was read, written at the same version and read again
// writes the same bytes; a set read has its first section active (none for
// an empty set).
#include <cstdint>
#include <vector>

#include "core/Stream.h"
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
  const std::vector<uint8_t> bytes(Data, Data + Size);
  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBackXSectionFile(stream);
  });
  const QString fileName = FuzzWriteFile("sections.xsc", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBackXSectionFile(stream);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read && memory.Bytes.size() > 1) {
    const QByteArray written = memory.Bytes.mid(1);
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(written.begin(), written.end()));
      return ReadAndWriteBackXSectionFile(stream);
    });
    if (!again.Read || again.Bytes != memory.Bytes) FuzzFailure("read, write, read again", again.Text());
  }
  return 0;
}
