// The terrain's small stored records read from any bytes: the cut and fill
// record and an edge-list block over a node list of four nodes. The first
// byte picks the file version 1.0 to 1.27 and (its top bit) the record, the
// rest is the record. Checks: a memory stream and a file stream with a tiny
// buffer read the same; what was read, written and read again writes the
// same bytes.
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "surface/FillData.h"
#include "surface/ListEdge2D.h"

namespace {

QByteArray ReadAndWriteBackRecord(TStream& Stream, TFileVersion Version, bool EdgeBlock) {
  TMemoryStream out;
  if (EdgeBlock) {
    TListNode3D nodes;
    for (int i = 0; i < 4; ++i) nodes.Add(TCoOrd{double(i), double(i * i), 0});
    TTwoDEdgeList edges(true, eoNone, &nodes);
    edges.StreamData(rwRead, Version, Stream, &nodes, nullptr);
    edges.StreamData(rwWrite, CurrentFileVersion(), out, &nodes, nullptr);
  } else {
    TFillData data;
    data.ReadData(Version, Stream);
    data.WriteData(CurrentFileVersion(), out);
  }
  out.WriteValue(Stream.Position());
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const TFileVersion version = TFileVersion::Create(1, (Data[0] & 0x7F) % 28);
  const bool edgeBlock = (Data[0] & 0x80) != 0;
  const std::vector<uint8_t> bytes(Data + 1, Data + Size);

  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBackRecord(stream, version, edgeBlock);
  });
  const QString fileName = FuzzWriteFile("surface_record.bin", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBackRecord(stream, version, edgeBlock);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read) {
    const QByteArray written = memory.Bytes.left(memory.Bytes.size() - 8);
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(written.begin(), written.end()));
      return ReadAndWriteBackRecord(stream, CurrentFileVersion(), edgeBlock);
    });
    if (!again.Read || again.Bytes.left(again.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", again.Text());
  }
  return 0;
}
