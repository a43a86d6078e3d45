// The part of the node paint options that the line paint options build on:
// the pen, the marker shape and size, the value set shown and the fill
// flag. It stands in until the full node paint options join this library;
// then this header goes and RenderOptionsLine.h includes theirs.
#pragma once

#include <cstdint>

#include "core/HelperVCL.h"

enum TPointPaintShape : uint8_t { psPoint, psCircle, psCross, psBox };

class TRenderOptionsNode {
 public:
  // Pen blue, width 2, solid; value index -1 (the elevation), fill on.
  TRenderOptionsNode(TPointPaintShape AShape, int ASize) : Shape(AShape), Size(ASize) {
    Pen.Color = 0xFF0000;
    Pen.Width = 2;
  }
  virtual ~TRenderOptionsNode() = default;

  int ValueIndex() const { return FValueIndex; }
  void SetValueIndex(int Value) { FValueIndex = Value; }

  TPen Pen;
  bool FillArea = true;
  TPointPaintShape Shape;
  int Size;

 protected:
  int FValueIndex = -1;
};
