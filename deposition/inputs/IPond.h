// The pond as the beach profiles see it: one question, the elevation of the
// water surface now. The run's deposition pond answers it; every sub-aerial
// profile of a model refers to that one object and asks again at each call.
#pragma once

#include <memory>

class IPond {
 public:
  virtual ~IPond() = default;
  // The current elevation of the pond water surface. Called on the run's
  // worker thread; never raises.
  virtual double GetElevation() = 0;
};

using IPondPtr = std::shared_ptr<IPond>;
