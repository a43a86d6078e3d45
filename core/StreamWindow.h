// A window on a stream: its first bytes, up to a limit, read through it.
#pragma once

#include <cstdint>

#include "core/Stream.h"

// The first Limit bytes of another stream, read through it where that
// stream stands: nothing at or beyond Limit is read, and a count of items
// stored in it is bounded by what the window holds (BytesLeft). With a
// budget, no more bytes are read than it holds, taken from it as they are
// read. Only the window moves the stream under it while it lives; it writes
// nothing.
class TStreamWindow final : public TStream {
 public:
  TStreamWindow(TStream& AInner, int64_t ALimit, int64_t* ABudget = nullptr);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FLimit; }

 private:
  TStream& FInner;
  int64_t FLimit;
  int64_t* FBudget;
  int64_t FPosition;
};
