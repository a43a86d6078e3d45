// A stream over another that counts what is read through it: the bytes
// handed out and the reads asked for. What a reader does with a damaged file
// is bounded through these, never through a clock.
#pragma once

#include <cstdint>

#include "core/Stream.h"

class TCountingStream final : public TStream {
 public:
  explicit TCountingStream(TStream& AInner) : FInner(AInner) {}

  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t read = FInner.Read(Buffer, Count);
    BytesRead += read > 0 ? read : 0;
    ++Reads;
    return read;
  }
  int64_t Write(const void* Buffer, int64_t Count) override { return FInner.Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }
  int64_t Size() override { return FInner.Size(); }

  int64_t BytesRead = 0;
  int64_t Reads = 0;

 private:
  TStream& FInner;
};
