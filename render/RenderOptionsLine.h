// The paint options of a node string: the node options with a choice of
// drawing the nodes (ptNormal) or the line through them (ptLine).
#pragma once

#include <cstdint>

#include "render/RenderOptionsNodeSeam.h"

enum TRenderTypeLine : uint8_t { ptNormal, ptLine };

class TRenderOptionsLine : public TRenderOptionsNode {
 public:
  // The node marker shape and size, paint type ptNormal, a blue pen.
  TRenderOptionsLine(TPointPaintShape AShape, int ASize);

  TRenderTypeLine PaintType = ptNormal;
};
