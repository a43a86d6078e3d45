// Stored polylines (a list of polylines, each with its holes) read from any
// bytes. The first byte picks the file version 1.0 to 1.27, the rest is the
// list. Checks: a memory stream and a file stream with a tiny buffer read
// the same; what was read, written and read again writes the same bytes.
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/PolyLine.h"

namespace {

QByteArray ReadAndWriteBack(TStream& Stream, TFileVersion Version) {
  TListPolyLine list;
  list.ReadData(Version, Stream);
  TMemoryStream out;
  list.WriteData(CurrentFileVersion(), out);
  // Where the reader stopped matters to whatever the file holds next.
  out.WriteValue(Stream.Position());
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const TFileVersion version = TFileVersion::Create(1, Data[0] % 28);
  const std::vector<uint8_t> bytes(Data + 1, Data + Size);

  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBack(stream, version);
  });
  const QString fileName = FuzzWriteFile("polylines.bin", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBack(stream, version);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read) {
    // The written list without the position word behind it.
    const QByteArray written = memory.Bytes.left(memory.Bytes.size() - 8);
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(written.begin(), written.end()));
      return ReadAndWriteBack(stream, CurrentFileVersion());
    });
    if (!again.Read || again.Bytes.left(again.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", again.Text());
  }
  return 0;
}
