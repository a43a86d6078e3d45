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
#include "fuzz/FuzzRecordTable.h"
#include "geometry/DataNavigate.h"
#include "geometry/Edge.h"
#include "geometry/ListNode3D.h"
#include "geometry/NodeFormats.h"

namespace {

template <class TList>
void ListRoundTrip(TStream& In, TFileVersion Version, TStream& Out) {
  TList list;
  list.StreamData(rwRead, Version, In, nullptr);
  list.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
}

const std::vector<TFuzzRecordRoundTrip>& NodeRecords() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(NodeRecords(), "nodes.bin", Data, Size);
}
