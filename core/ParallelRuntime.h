// The part of the parallel loops that runs on oneTBB: the arena limited to
// the CPU count and the loop template itself. Only core/Parallel.cpp uses it.
#pragma once

#include <cstdint>

namespace ParallelRuntime {

// Called for a chunk [Begin, End) of a loop, on whichever thread runs it.
using TChunkProc = void (*)(void* Context, int64_t Begin, int64_t End);

// Runs Proc over [First, Last) in chunks in the current arena and returns
// when every chunk is done; the first exception a chunk raises stops the
// loop and is raised again here.
void For(int64_t First, int64_t Last, TChunkProc Proc, void* Context);

}  // namespace ParallelRuntime
