#include "core/HugePages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace {
constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
constexpr std::size_t WorthBytes = std::size_t(4) << 20;
}  // namespace

void AdviseHugePages(const void* Begin, std::size_t Bytes) {
  if (!Begin || Bytes < WorthBytes) return;
  const auto start = reinterpret_cast<std::uintptr_t>(Begin);
  const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
  const std::uintptr_t last = (start + Bytes) & ~(HugePage - 1);
  if (last <= first) return;
  // A range the system refuses (another kind of mapping) stays as it is.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

TPageReleaser::TPageReleaser(const void* Begin, std::size_t Bytes, bool Active) {
  if (!Active || !Begin || Bytes < WorthBytes) return;
  const auto start = reinterpret_cast<std::uintptr_t>(Begin);
  // Only whole pages inside the array: its first and last part pages may
  // share memory with the heap's own records or other blocks.
  FNext = (start + HugePage - 1) & ~(HugePage - 1);
  FEnd = (start + Bytes) & ~(HugePage - 1);
}

void TPageReleaser::Advance(const void* To) {
  const std::uintptr_t last = std::min(reinterpret_cast<std::uintptr_t>(To) & ~(HugePage - 1), FEnd);
  if (last <= FNext) return;
  madvise(reinterpret_cast<void*>(FNext), last - FNext, MADV_DONTNEED);
  FNext = last;
}
