// Output options print as their numbers in test failure messages.
#pragma once

#include <ostream>

#include "deposition/run/DepositionOutputOptions.h"

inline void PrintTo(TOutputOption Option, std::ostream* Out) { *Out << int(Option); }
