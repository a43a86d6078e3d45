// The snap request for nodes: it accepts the nodes' own points only.
#pragma once

#include "core/Snap.h"

class TNodeSnapData : public TSnapData {
 public:
  void Initialise() override;
};
