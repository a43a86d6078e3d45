#pragma once

// The checks shared by the targets of whole stored files read through
// TStream: a memory stream and a file stream with a tiny buffer read the
// same, and what was read, written back at the file's version and read
// again writes the same bytes. ReadAndWriteBack returns a flag byte (the
// header was ours) followed by the bytes written back.
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzSupport.h"

template <class TReadAndWriteBack>
int FuzzFileRoundTrip(const uint8_t* Data, size_t Size, const char* FileName, TReadAndWriteBack ReadAndWriteBack) {
  const std::vector<uint8_t> bytes(Data, Data + Size);
  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBack(stream);
  });
  const QString fileName = FuzzWriteFile(FileName, bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBack(stream);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read && memory.Bytes.size() > 1) {
    const QByteArray written = memory.Bytes.mid(1);
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(written.begin(), written.end()));
      return ReadAndWriteBack(stream);
    });
    if (!again.Read || again.Bytes != memory.Bytes) FuzzFailure("read, write, read again", again.Text());
  }
  return 0;
}
