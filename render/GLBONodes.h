// The vertex buffer of a node list for one of its value sets.
#pragma once

#include "render/GLBO.h"

class TGLBONodes : public TGLBO {
 public:
  explicit TGLBONodes(int AValIndex) : ValueIndex(AValIndex) {}
  // The node value set whose vertices the buffer holds.
  int ValueIndex = 0;
};
