// The fuzz check of a table of stored records: the first input byte picks the
// record, the second the file version 1.0 to 1.27, the rest is the record.
// A memory stream and a file stream with a tiny buffer must read the same, and
// what was read, written and read again must write the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Stream.h"
#include "core/StreamData.h"
#include "fuzz/FuzzSupport.h"

// Reads one record from In at Version and writes it to Out at the current version.
using TFuzzRecordRoundTrip = std::function<void(TStream& In, TFileVersion Version, TStream& Out)>;

inline TFuzzOutcome FuzzRecordRoundTrip(const TFuzzRecordRoundTrip& Record, TStream& In, TFileVersion Version) {
  return FuzzOutcome([&] {
    TMemoryStream out;
    Record(In, Version, out);
    // Where the reader stopped matters to whatever the file holds next.
    out.WriteValue(In.Position());
    return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
  });
}

inline int FuzzRecordTable(const std::vector<TFuzzRecordRoundTrip>& Records, const char* FileName,
                           const uint8_t* Data, size_t Size) {
  if (Size < 2 || Records.empty()) return 0;
  const TFuzzRecordRoundTrip& record = Records[Data[0] % Records.size()];
  const TFileVersion version = TFileVersion::Create(1, Data[1] % 28);
  const std::vector<uint8_t> bytes(Data + 2, Data + Size);

  TMemoryStream memory(bytes);
  const TFuzzOutcome fromMemory = FuzzRecordRoundTrip(record, memory, version);
  const QString fileName = FuzzWriteFile(FileName, bytes.data(), bytes.size());
  TFileStream file(fileName, TFileMode::fmOpenRead, 3);
  FuzzExpectSame("memory and small-buffer file streams", fromMemory, FuzzRecordRoundTrip(record, file, version));

  if (fromMemory.Read) {
    // The written record without the position word behind it.
    const QByteArray written = fromMemory.Bytes.left(fromMemory.Bytes.size() - 8);
    TMemoryStream again(std::vector<uint8_t>(written.begin(), written.end()));
    const TFuzzOutcome second = FuzzRecordRoundTrip(record, again, CurrentFileVersion());
    if (!second.Read || second.Bytes.left(second.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", second.Text());
  }
  return 0;
}
