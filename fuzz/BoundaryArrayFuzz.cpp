// A flow model's stored boundary array (list count, changed flag, per list
// its type code, the list with its formats, rows and time windows) read from
// any bytes. The first byte picks the file version 1.0 to 1.27, the rest is
// the array. Checks: a memory stream and a file stream with a tiny buffer
// read the same; what was read, written and read again writes the same
// bytes; every list read holds only rows of its own type, and looking rows
// up at any time answers a row of the list or none.
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "flow/FDBoundary.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckBoundaryLists(TFDArrayListBoundary& Array) {
  Array.Initialise();
  for (int i = 0; i < Array.GetListCount(); ++i) {
    TListFDBoundary& list = *Array.GetDataArray(i);
    for (int r = 0; r < list.Count(); ++r)
      if (!list.GetBoundary(r) || list.GetBoundary(r)->BoundaryType() != list.BoundaryType())
        FuzzFailure("a row of another type");
    for (float time : {-1e30f, 0.0f, 10.0f, 1e30f}) {
      const TSWBoundary* row = list.Active(time);
      if (row && list.GetIndex(row) < 0) FuzzFailure("an active row the list does not hold");
    }
  }
}

QByteArray ReadAndWriteBack(TStream& Stream, TFileVersion Version) {
  TFDArrayListBoundary array;
  array.StreamData(rwRead, Version, Stream, nullptr);
  TMemoryStream out;
  array.StreamData(rwWrite, CurrentFileVersion(), out, nullptr);
  CheckBoundaryLists(array);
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
  const QString fileName = FuzzWriteFile("boundaries.bin", bytes.data(), bytes.size());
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
