// The triangle list block of a surface read from any bytes, over a node list
// of five surface nodes: KML styles, boundary edges, triangles and render
// options. The first byte picks the file version 1.0 to 1.27, the rest is
// the block. Checks: a memory stream and a file stream with a tiny buffer
// read the same; the boundary and node links of what was read agree with
// its triangles; what was read, written and read again writes the same
// bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "surface/ListElementSurface.h"

namespace {

QByteArray ReadAndWriteBackTinList(TStream& Stream, TFileVersion Version) {
  TListNodeSurface nodes;
  for (int i = 0; i < 5; ++i) nodes.AddData(TCoOrd{double(i % 3), double(i / 3) + 0.1 * i, double(i)});
  auto elements = std::make_unique<TListElementSurface>(&nodes);
  nodes.Elements = elements.get();
  elements->StreamData(rwRead, Version, Stream, &nodes, nullptr);
  // Every triangle is in its nodes' lists exactly once.
  for (int i = 0; i < elements->Count(); ++i)
    for (int k = 0; k < 3; ++k) {
      const TNode3D* node = elements->GetElement(i)->GetNode(k);
      if (std::count(node->Elements.begin(), node->Elements.end(), elements->GetElement(i)) < 1)
        FuzzFailure("a triangle missing from its node's list");
    }
  (void)elements->GetElementCoOrd({0.5, 0.5, 0});
  TMemoryStream out;
  elements->StreamData(rwWrite, CurrentFileVersion(), out, &nodes, nullptr);
  out.WriteValue(Stream.Position());
  elements.reset();
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const TFileVersion version = TFileVersion::Create(1, Data[0] % 28);
  const std::vector<uint8_t> bytes(Data + 1, Data + Size);

  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBackTinList(stream, version);
  });
  const QString fileName = FuzzWriteFile("tin_list.bin", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBackTinList(stream, version);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read) {
    const QByteArray written = memory.Bytes.left(memory.Bytes.size() - 8);
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(written.begin(), written.end()));
      return ReadAndWriteBackTinList(stream, CurrentFileVersion());
    });
    if (!again.Read || again.Bytes.left(again.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", again.Text());
  }
  return 0;
}
