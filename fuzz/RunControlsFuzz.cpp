// The stored records of the run controls read from any bytes: the first byte
// picks the record (pond volume-tonnage table, target tonnages, boundary
// strings over a string array of three strings, the deposition ponds), the
// second the file version
// 1.0 to 1.27, the rest is the record. Checks: a memory stream and a file
// stream with a tiny buffer read the same; what was read, written and read
// again writes the same bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "core/StreamData.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/TargetTonnage.h"
#include "fuzz/FuzzRecordTable.h"
#include "surface/DTMStrings.h"

namespace {

const TArrayDTMString& Strings() {
  static const auto strings = [] {
    auto array = std::make_unique<TArrayDTMString>();
    for (int i = 0; i < 3; ++i) {
      auto string = std::make_unique<TDTMString>();
      string->AddData({double(i), 0, 0});
      string->AddData({double(i), 1, 0});
      array->Add(std::move(string));
    }
    return array;
  }();
  return *strings;
}

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListPondDefinedVol table;
        table.StreamData(rwRead, Version, In, nullptr);
        table.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListTonnage targets;
        targets.StreamData(rwRead, Version, In);
        targets.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TDTMStringCollection boundaries;
        boundaries.StreamData(&Strings(), rwRead, Version, &In);
        boundaries.StreamData(&Strings(), rwWrite, CurrentFileVersion(), &Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TArrayDepositionPond ponds;
        ponds.StreamData(rwRead, Version, In, nullptr);
        ponds.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(Records(), "runcontrols.bin", Data, Size);
}
