// The stored records of the deposition geometry read from any bytes: the
// first byte picks the record (a vector fill result as the result file
// holds it, a deposition node), the second the file version 1.0 to 1.27,
// the rest is the record. A vector fill resolves its material against an
// array of two materials. Checks: a memory stream and a file stream with a
// tiny buffer read the same; what was read, written and read again writes
// the same bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "fuzz/FuzzRecordTable.h"

namespace {

struct TMaterials {
  TMaterials() {
    Materials.AddNew(0);
    Materials.AddNew(0);
  }
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
};

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TMaterials model;
        TVectorFill fill;
        fill.ReadData(Version, In, &model.Materials);
        fill.WriteData(CurrentFileVersion(), Out, &model.Materials);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TDepositionNode node(nullptr);
        node.StreamData(rwRead, Version, In);
        node.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(Records(), "geometry.bin", Data, Size);
}
