#include "core/HugePages.h"

#include <sys/mman.h>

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
