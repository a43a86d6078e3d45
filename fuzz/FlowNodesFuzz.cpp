// The stored data of a flow model's nodes and faces read from any bytes: the
// first byte picks the record (the node list of the model data, the node
// block of a result record, the faces' default boundary), the second the
// file version 1.0 to 1.27, the rest is the record. Checks: a memory stream
// and a file stream with a tiny buffer read the same; what was read,
// written and read again writes the same bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "flow/ListUSWFV.h"
#include "fuzz/FuzzRecordTable.h"
#include "surface/Surface3D.h"

namespace {

// Reads with the checker at Version, writes at the current version.
class TFuzzVersionScope {
 public:
  explicit TFuzzVersionScope(TFileVersion Version) : FSaved(FileVerifier->Version) { FileVerifier->Version = Version; }
  ~TFuzzVersionScope() { FileVerifier->Version = FSaved; }

 private:
  TFileVersion FSaved;
};

// A surface of three nodes, as the node list's host.
const std::shared_ptr<TSurface3DTin>& Surface() {
  static const std::shared_ptr<TSurface3DTin> surface = [] {
    auto made = std::make_shared<TSurface3DTin>();
    for (int i = 0; i < 3; ++i) made->Nodes()->AddData({double(i), 0, 10.0 + i});
    return made;
  }();
  return surface;
}

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListUSWNodeFV nodes;
        nodes.SetSurface(Surface());
        {
          TFuzzVersionScope scope(Version);
          nodes.StreamData(rwRead, *Surface()->Nodes(), TFileVerify(Version), In);
        }
        TFuzzVersionScope scope(CurrentFileVersion());
        nodes.StreamData(rwWrite, *Surface()->Nodes(), TFileVerify(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListUSWNodeFV nodes;
        nodes.SetSurface(Surface());
        {
          TFuzzVersionScope scope(Version);
          nodes.ReadResults(TFileVerify(Version), In);
        }
        TFuzzVersionScope scope(CurrentFileVersion());
        nodes.WriteResults(TFileVerify(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListEdgeFV edges;
        edges.StreamData(rwRead, TFileVerify(Version), In);
        edges.StreamData(rwWrite, TFileVerify(), Out);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(Records(), "flow-nodes.bin", Data, Size);
}
