/*
 * Fills, resizes and counts flag arrays; any nonzero byte counts as set.
 */
#include "core/IList.h"

#include <algorithm>

void FillArrayBoolean(TArrayBoolean& Array, bool Value) { std::fill(Array.begin(), Array.end(), Value ? 1 : 0); }

// Existing flags survive: growing from 2 to 5 appends three zeros. A negative Count empties the
// array.
void InitArrayBoolean(TArrayBoolean& Array, int Count) { Array.resize(static_cast<size_t>(std::max(Count, 0)), 0); }

int CountArrayBoolean(const TArrayBoolean& Array) {
  return static_cast<int>(std::count_if(Array.begin(), Array.end(), [](uint8_t flag) { return flag != 0; }));
}
