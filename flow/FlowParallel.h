// The per-step loops of the flow model over their active items: blocks of
// items on the thread pool (one call through the loop's function per block,
// not per item). Each item is written by its own iteration alone, so the
// result does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/Parallel.h"

inline constexpr int64_t FlowParallelBlock = 256;

inline int64_t FlowParallelBlocks(int64_t Count) { return (Count + FlowParallelBlock - 1) / FlowParallelBlock; }

// Body(Begin, End, Block) for each block of FlowParallelBlock items; a
// single block runs on the calling thread.
template <class TBody>
void FlowParallelForBlocks(int64_t Count, const TBody& Body) {
  if (Count <= 0) return;
  const int64_t blocks = FlowParallelBlocks(Count);
  if (blocks == 1) {
    Body(int64_t{0}, Count, int64_t{0});
    return;
  }
  ParallelFor(0, blocks, [&Body, Count](int64_t b) {
    Body(b * FlowParallelBlock, std::min(Count, (b + 1) * FlowParallelBlock), b);
  });
}

// Body(i) for i in [0, Count).
template <class TBody>
void FlowParallelFor(int64_t Count, const TBody& Body) {
  FlowParallelForBlocks(Count, [&Body](int64_t Begin, int64_t End, int64_t) {
    for (int64_t i = Begin; i < End; ++i) Body(i);
  });
}
