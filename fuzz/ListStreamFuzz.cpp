// A stored list (description, formats, count, items) read from any bytes.
// The first byte picks the file version 1.0 to 1.27, the rest is the list.
// Checks: a memory stream and a file stream with a tiny buffer read the same;
// what was read, written and read again writes the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzModel.h"
#include "fuzz/FuzzSupport.h"

namespace {

QByteArray ReadAndWriteBack(TStream& Stream, TFileVersion Version) {
  TFuzzList list;
  list.StreamData(rwRead, Version, Stream, nullptr);
  TMemoryStream out;
  list.StreamData(rwWrite, CurrentFileVersion(), out, nullptr);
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
  const QString fileName = FuzzWriteFile("list.bin", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBack(stream, version);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read) {
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(memory.Bytes.begin(), memory.Bytes.end()));
      return ReadAndWriteBack(stream, CurrentFileVersion());
    });
    FuzzExpectSame("read, write, read again", memory, again);
  }
  return 0;
}
