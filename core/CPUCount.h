// The number of processors the parallel loops use, as the user chose it in
// the environment options. Kept apart from core/Parallel.h because the
// oneTBB side (core/ParallelRuntime.cpp) owns it and the loops call into
// that side: neither includes the other's header.
#pragma once

// 0 means all processors; a count beyond 4096 (no machine has more) is
// taken as 4096.
void SetCPUCount(int Count);
int CPUCount();
