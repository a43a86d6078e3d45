// The paint options of a node string: the node options with a choice of
// drawing the nodes (ptNormal) or the line through them (ptLine).
#pragma once

#include <cstdint>

#include "render/RenderOptions.h"

enum TRenderTypeLine : uint8_t { ptNormal, ptLine };

// Make with TRenderOptionsNode::Create<TRenderOptionsLine>(Shape, Size): the
// node marker shape and size, paint type ptNormal and the blue default pen.
class TRenderOptionsLine : public TRenderOptionsNode {
 public:
  TRenderTypeLine PaintType = ptNormal;
};
