// A stored node string (the node list's form, then the closed byte) read
// from any bytes. The first byte picks the file version 1.0 to 1.27 and the
// kind of string (line, area, profile); the rest is the string. Checks: a
// memory stream and a file stream with a tiny buffer read the same; what
// was read, written and read again writes the same bytes; the plan queries
// of what was read answer without fault.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/ListNode3DLine.h"

namespace {

std::unique_ptr<TListNode3DLine> NewString(int Kind) {
  switch (Kind) {
    case 1:
      return std::make_unique<TNodeListArea>();
    case 2:
      return std::make_unique<T2DLineNodeList>();
    default:
      return std::make_unique<TListNode3DLine>();
  }
}

QByteArray ReadAndWriteBack(TStream& Stream, TFileVersion Version, int Kind) {
  std::unique_ptr<TListNode3DLine> line = NewString(Kind);
  line->StreamData(rwRead, Version, Stream, nullptr);
  TMemoryStream out;
  line->StreamData(rwWrite, CurrentFileVersion(), out, nullptr);
  // Where the reader stopped matters to whatever the file holds next.
  out.WriteValue(Stream.Position());
  if (line->Count() > 0) {
    const TCoOrd probe = line->BaseData()->CoOrd;
    out.WriteValue(static_cast<uint8_t>(line->PointInArea(probe)));
    out.WriteValue(static_cast<uint8_t>(line->Orientation()));
    out.WriteValue(static_cast<uint8_t>(line->SelfIntersection()));
  }
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const TFileVersion version = TFileVersion::Create(1, Data[0] % 28);
  const int kind = Data[0] / 28 % 3;
  const std::vector<uint8_t> bytes(Data + 1, Data + Size);

  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBack(stream, version, kind);
  });
  const QString fileName = FuzzWriteFile("string.bin", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBack(stream, version, kind);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read) {
    // The first read's string as written, without what follows it.
    const std::unique_ptr<TListNode3DLine> line = NewString(kind);
    TMemoryStream first{std::vector<uint8_t>(bytes)};
    line->StreamData(rwRead, version, first, nullptr);
    TMemoryStream written;
    line->StreamData(rwWrite, CurrentFileVersion(), written, nullptr);
    const std::unique_ptr<TListNode3DLine> again = NewString(kind);
    TMemoryStream second(written.Bytes());
    try {
      again->StreamData(rwRead, CurrentFileVersion(), second, nullptr);
    } catch (const EVesk& e) {
      FuzzFailure("read, write, read again", e.Message());
    }
    TMemoryStream rewritten;
    again->StreamData(rwWrite, CurrentFileVersion(), rewritten, nullptr);
    if (rewritten.Bytes() != written.Bytes() || second.Position() != second.Size())
      FuzzFailure("read, write, read again");
  }
  return 0;
}
