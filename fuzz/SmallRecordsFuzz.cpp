// The small stored records read from any bytes: the first byte picks the
// record (write interval, number format, date format, stored string, pen,
// lighting), the second the file version 1.0 to 1.27, the rest is the record.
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
#include "fuzz/FuzzSupport.h"
#include "render/GLUniformLighting.h"

namespace {

using TRecordRoundTrip = std::function<void(TStream& In, TFileVersion Version, TStream& Out)>;

const std::vector<TRecordRoundTrip>& Records() {
  static const std::vector<TRecordRoundTrip> records = {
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
  };
  return records;
}

TFuzzOutcome RoundTrip(const TRecordRoundTrip& Record, TStream& In, TFileVersion Version) {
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
  const TRecordRoundTrip& record = Records()[Data[0] % Records().size()];
  const TFileVersion version = TFileVersion::Create(1, Data[1] % 28);
  const std::vector<uint8_t> bytes(Data + 2, Data + Size);

  TMemoryStream memory(bytes);
  const TFuzzOutcome fromMemory = RoundTrip(record, memory, version);
  const QString fileName = FuzzWriteFile("record.bin", bytes.data(), bytes.size());
  TFileStream file(fileName, TFileMode::fmOpenRead, 3);
  FuzzExpectSame("memory and small-buffer file streams", fromMemory, RoundTrip(record, file, version));

  if (fromMemory.Read) {
    // The written record without the position word behind it.
    const QByteArray written = fromMemory.Bytes.left(fromMemory.Bytes.size() - 8);
    TMemoryStream again(std::vector<uint8_t>(written.begin(), written.end()));
    const TFuzzOutcome second = RoundTrip(record, again, CurrentFileVersion());
    if (!second.Read || second.Bytes.left(second.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", second.Text());
  }
  return 0;
}
