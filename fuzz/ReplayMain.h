// The fuzz targets the test suite's replay program knows, by name (the stem
// of their fuzz/<Stem>Fuzz.cpp); the table ends with a row of nulls.
#pragma once

#include <cstddef>
#include <cstdint>

struct TFuzzReplayTarget {
  const char* Name;
  int (*TestOneInput)(const uint8_t* Data, size_t Size);
};

extern const TFuzzReplayTarget VeskFuzzReplayTargets[];
