// The stored records of nodes read from any bytes: the first byte picks the
// record (a 3D node, a node list, a 3D node list, a data generator, the
// coordinate formats, the node positions of an element over a list of three
// nodes), the second the file version 1.0 to 1.27, the rest is the record.
// Checks: a memory stream and a file stream with a tiny buffer read the same;
// what was read, written and read again writes the same bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "core/StreamData.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/DataNavigate.h"
#include "geometry/Edge.h"
#include "geometry/ListNode3D.h"
#include "geometry/NodeFormats.h"

namespace {

using TNodeRoundTrip = std::function<void(TStream& In, TFileVersion Version, TStream& Out)>;

template <class TList>
void ListRoundTrip(TStream& In, TFileVersion Version, TStream& Out) {
  TList list;
  list.StreamData(rwRead, Version, In, nullptr);
  list.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
}

const std::vector<TNodeRoundTrip>& NodeRecords() {
  static const std::vector<TNodeRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TNode3D node;
        node.StreamData(rwRead, Version, In);
        node.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      ListRoundTrip<TListNode>,
      ListRoundTrip<TListNode3D>,
      [](TStream& In, TFileVersion, TStream& Out) {
        TDataGenerate generate;
        generate.StreamData(rwRead, In);
        generate.StreamData(rwWrite, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        T3DNodeDataFormats formats;
        formats.StreamData(rwRead, Version, In);
        formats.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListNode3D nodes;
        for (int i = 0; i < 3; ++i) nodes.Add(TCoOrd(i, 0, 0));
        nodes.SetDataIndex(0);
        TTwoDEdge edge(nullptr, nullptr);
        edge.StreamData(rwRead, Version, In, &nodes);
        edge.StreamData(rwWrite, CurrentFileVersion(), Out, &nodes);
      },
  };
  return records;
}

TFuzzOutcome NodeRoundTrip(const TNodeRoundTrip& Record, TStream& In, TFileVersion Version) {
  return FuzzOutcome([&] {
    TMemoryStream out;
    Record(In, Version, out);
    // Where the reader stopped matters to whatever the file holds next.
    out.WriteValue(In.Position());
    return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const TNodeRoundTrip& record = NodeRecords()[Data[0] % NodeRecords().size()];
  const TFileVersion version = TFileVersion::Create(1, Data[1] % 28);
  const std::vector<uint8_t> bytes(Data + 2, Data + Size);

  TMemoryStream memory(bytes);
  const TFuzzOutcome fromMemory = NodeRoundTrip(record, memory, version);
  const QString fileName = FuzzWriteFile("nodes.bin", bytes.data(), bytes.size());
  TFileStream file(fileName, TFileMode::fmOpenRead, 3);
  FuzzExpectSame("memory and small-buffer file streams", fromMemory, NodeRoundTrip(record, file, version));

  if (fromMemory.Read) {
    // The written record without the position word behind it.
    const QByteArray written = fromMemory.Bytes.left(fromMemory.Bytes.size() - 8);
    TMemoryStream again(std::vector<uint8_t>(written.begin(), written.end()));
    const TFuzzOutcome second = NodeRoundTrip(record, again, CurrentFileVersion());
    if (!second.Read || second.Bytes.left(second.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", second.Text());
  }
  return 0;
}
