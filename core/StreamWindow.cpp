/*
 * Passes reads on to another stream, capped by a limit and an optional budget the caller owns.
 */
#include "core/StreamWindow.h"

#include <algorithm>

TStreamWindow::TStreamWindow(TStream& AInner, int64_t ALimit, int64_t* ABudget)
    : FInner(AInner), FLimit(std::clamp<int64_t>(ALimit, 0, AInner.Size())), FBudget(ABudget),
      FPosition(AInner.Position()) {}

int64_t TStreamWindow::Read(void* buffer, int64_t count) {
  // At or past the limit this is zero or negative, so the read returns 0, like an end of stream.
  int64_t n = std::min(count, FLimit - FPosition);
  if (FBudget) n = std::min(n, *FBudget);
  if (n <= 0) return 0;
  n = FInner.Read(buffer, n);
  if (n <= 0) return 0;
  FPosition += n;
  if (FBudget) *FBudget -= n;
  return n;
}

int64_t TStreamWindow::Seek(int64_t offset, TSeekOrigin origin) {
  // Position() is answered from FPosition without touching the inner stream.
  if (origin == TSeekOrigin::soCurrent && offset == 0) return FPosition;
  FPosition = origin == TSeekOrigin::soEnd ? FInner.Seek(FLimit + offset, TSeekOrigin::soBeginning)
                                           : FInner.Seek(offset, origin);
  return FPosition;
}
