/*
 * Gives the line options a blue pen; TColor keeps blue highest, so 0xFF0000.
 */
#include "render/RenderOptionsLine.h"

TRenderOptionsLine::TRenderOptionsLine(TPointPaintShape AShape, int ASize) : TRenderOptionsNode(AShape, ASize) {
  Pen.Color = 0xFF0000;
}
