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

// Body(Begin, End, Block) for each block of Size items; a single block runs
// on the calling thread.
template <class TBody>
void FlowParallelForBlocks(int64_t Count, int64_t Size, const TBody& Body) {
  if (Count <= 0) return;
  const int64_t blocks = (Count + Size - 1) / Size;
  if (blocks == 1) {
    Body(int64_t{0}, Count, int64_t{0});
    return;
  }
  ParallelFor(0, blocks, [&Body, Count, Size](int64_t b) { Body(b * Size, std::min(Count, (b + 1) * Size), b); });
}

// The same with blocks of FlowParallelBlock items.
template <class TBody>
void FlowParallelForBlocks(int64_t Count, const TBody& Body) {
  FlowParallelForBlocks(Count, FlowParallelBlock, Body);
}

// Body(i) for i in [0, Count).
template <class TBody>
void FlowParallelFor(int64_t Count, const TBody& Body) {
  FlowParallelForBlocks(Count, [&Body](int64_t Begin, int64_t End, int64_t) {
    for (int64_t i = Begin; i < End; ++i) Body(i);
  });
}

// Asks for the cache lines of Size bytes from Object ahead of their use.
inline void FlowPrefetch(const void* Object, size_t Size) {
  const char* p = static_cast<const char*>(Object);
  for (size_t offset = 0; offset < Size; offset += 64) __builtin_prefetch(p + offset);
}

// Body(*Items[i]) for i in [0, Count); while item i is worked, Ahead(*Items[i
// + FlowPrefetchDistance]) and Ahead2(*Items[i + 2 * FlowPrefetchDistance])
// ask for what those items will read. The per-step loops stream through
// objects spread over a few hundred megabytes: without the requests the
// processor waits for each of them in turn.
inline constexpr int64_t FlowPrefetchDistance = 6;

template <class T, class TBody, class TAhead, class TAhead2>
void FlowParallelForItems(T* const* Items, int64_t Count, const TBody& Body, const TAhead& Ahead,
                          const TAhead2& Ahead2) {
  FlowParallelForBlocks(Count, [&](int64_t Begin, int64_t End, int64_t) {
    constexpr int64_t d = FlowPrefetchDistance;
    for (int64_t i = Begin; i < std::min(End, Begin + d); ++i) Ahead2(*Items[i]);
    for (int64_t i = Begin; i < std::min(End, Begin + d); ++i) Ahead(*Items[i]);
    for (int64_t i = Begin; i < End; ++i) {
      if (i + 2 * d < End) Ahead2(*Items[i + 2 * d]);
      if (i + d < End) Ahead(*Items[i + d]);
      Body(*Items[i]);
    }
  });
}

template <class T, class TBody>
void FlowParallelForItems(T* const* Items, int64_t Count, const TBody& Body) {
  FlowParallelForItems(
      Items, Count, Body, [](const T& Item) { FlowPrefetch(&Item, sizeof(T)); }, [](const T&) {});
}
