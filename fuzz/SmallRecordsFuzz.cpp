// The small stored records read from any bytes: the first byte picks the
// record (write interval, number format, date format, stored string, pen,
// lighting, video parameters), the second the file version 1.0 to 1.27, the
// rest is the record.
// Checks: a memory stream and a file stream with a tiny buffer read the same;
// what was read, written and read again writes the same bytes.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/DataFormat.h"
#include "core/FileResult.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/Video.h"
#include "fuzz/FuzzRecordTable.h"
#include "render/GLUniformLighting.h"

namespace {

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TInterval interval;
        interval.DataRead(Version, In);
        interval.DataWrite(CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TDoubleFormat format;
        format.StreamData(rwRead, Version, In);
        format.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TDateTimeFormat format(QStringLiteral("yyyy/mm/dd"));
        format.StreamData(rwRead, Version, In);
        format.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        QString text;
        ReadStreamString(Version, text, In);
        WriteStreamString(CurrentFileVersion(), text, Out);
      },
      [](TStream& In, TFileVersion, TStream& Out) {
        TPen pen;
        pen.StreamData(rwRead, In);
        pen.StreamData(rwWrite, Out);
      },
      [](TStream& In, TFileVersion, TStream& Out) {
        TGLUniformLighting lighting;
        lighting.Stream(rwRead, &In);
        lighting.Stream(rwWrite, &Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TVideoParams params;
        params.DataRead(Version, In);
        params.DataWrite(CurrentFileVersion(), Out);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(Records(), "record.bin", Data, Size);
}
