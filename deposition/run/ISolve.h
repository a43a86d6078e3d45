// A solver of one deposition sequence: deposits it from a start date.
#pragma once

#include "core/SysUtils.h"

class ISolve {
 public:
  virtual ~ISolve() = default;
  virtual void Execute(TDateTime Date) = 0;
};
