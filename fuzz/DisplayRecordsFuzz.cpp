// The stored display settings read from any bytes: the first byte picks the
// record (value types of a node list, one node's values, an interval
// shading, contour settings, element options, node options, a vertical
// axis' grid settings), the second the file version 1.0 to 1.27, the rest is
// the record.
// Checks: a memory stream and a file stream with a tiny buffer read the same;
// what was read, written and read again writes the same bytes.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/AxisData.h"
#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/ValueArray.h"
#include "fuzz/FuzzRecordTable.h"
#include "render/DataContour.h"
#include "render/RenderOptions.h"

namespace {

template <class T>
void RoundTrip(T& Record, TStream& In, TFileVersion Version, TStream& Out) {
  Record.StreamData(rwRead, Version, In);
  Record.StreamData(rwWrite, CurrentFileVersion(), Out);
}

const std::vector<TFuzzRecordRoundTrip>& DisplayRecords() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TValueTypeArray types;
        RoundTrip(types, In, Version, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TValueArray values(nullptr);
        RoundTrip(values, In, Version, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TIntervalShading shading(ioElevation);
        RoundTrip(shading, In, Version, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TDataContour contour;
        RoundTrip(contour, In, Version, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        const auto options = TRenderOptions::Create<TRenderOptionsElement>();
        RoundTrip(*options, In, Version, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        const auto options = TRenderOptionsNode::Create(psCircle, 7);
        RoundTrip(*options, In, Version, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TYAxisData axis(adPos, 0, 1);
        RoundTrip(axis, In, Version, Out);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(DisplayRecords(), "display.bin", Data, Size);
}
