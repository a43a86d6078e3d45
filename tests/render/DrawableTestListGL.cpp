/*
 * Builds and draws the vertex buffer of the test node list. glSetData walks the linked nodes and
 * turns each into points or line pairs, and Render draws that buffer with the list's pen. The
 * shape is read in both places, so after a change of shape or size glSetData must run again before
 * Render, or the old vertices are drawn in the wrong way. Without a buffer, filling and drawing do
 * nothing.
 */
#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "core/HelperVCL.h"
#include "exchange/DXF.h"
#include "render/GLBO.h"
#include "render/IShader.h"
#include "tests/render/DrawableTestList.h"

void TTestNode::ExportDXF(TDXF& DXF) { DXF.WritePoint(GetCoOrd(), DXFLayers::Nodes); }

TTestNodeList::~TTestNodeList() { glBuffersDestroy(); }

void TTestNodeList::glBuffersCreate() { NodeBuffer = std::make_unique<TGLBO>(); }

void TTestNodeList::glBuffersDestroy() { NodeBuffer.reset(); }

namespace DrawableTestListShapes {
// The outline of a node's shape around (X, Y), as line pairs; a point for psPoint.
void AppendShape(std::vector<float>& Vertices, TPointPaintShape Shape, float Size, float X, float Y, float Z) {
  // Size is the full width: size 8 puts the sides of a box 4 units from the centre.
  const float h = Size / 2;
  auto line = [&](float X1, float Y1, float X2, float Y2) { Vertices.insert(Vertices.end(), {X1, Y1, Z, X2, Y2, Z}); };
  switch (Shape) {
    case psPoint:
      Vertices.insert(Vertices.end(), {X, Y, Z});
      break;
    case psCross:
      line(X - h, Y, X + h, Y);
      line(X, Y - h, X, Y + h);
      break;
    case psBox:
      line(X - h, Y - h, X + h, Y - h);
      line(X + h, Y - h, X + h, Y + h);
      line(X + h, Y + h, X - h, Y + h);
      line(X - h, Y + h, X - h, Y - h);
      break;
    case psCircle:
      for (int i = 0; i < 16; ++i) {
        // Sixteen chords; each ends at the angle where the next starts, so the outline closes.
        const double a1 = 2 * std::numbers::pi * i / 16, a2 = 2 * std::numbers::pi * (i + 1) / 16;
        line(X + h * static_cast<float>(std::cos(a1)), Y + h * static_cast<float>(std::sin(a1)),
             X + h * static_cast<float>(std::cos(a2)), Y + h * static_cast<float>(std::sin(a2)));
      }
      break;
  }
}
}  // namespace DrawableTestListShapes

void TTestNodeList::glSetData() {
  TListDataVisualEdit::glSetData();
  ++SetDataCalls;
  // The call is counted above even when there is no buffer to fill.
  if (!NodeBuffer) return;
  const TRenderOptionsNode& options = NodeOptions();
  std::vector<float> vertices;
  for (TDataVisual* node = BaseData(); node; node = node->Next()) {
    const TCoOrd p = node->GetCoOrd();
    DrawableTestListShapes::AppendShape(vertices, options.Shape, static_cast<float>(options.Size),
                                        static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
  }
  NodeBuffer->SetVBO(vertices);
}

void TTestNodeList::Render(const TGLUniforms& Uniforms) {
  if (!GetVisible() || !NodeBuffer || !Shader) return;
  NodeBuffer->SetShader(Shader);
  // The pen and the buffer's shader are reset on both ways out, so a failed draw does not leave
  // its state to the next one.
  try {
    Shader->SetPen(Pen());
    Shader->SetUniforms(Uniforms);
    if (NodeOptions().Shape == psPoint) {
      Shader->SetPointSize(NodeOptions().Size);
      NodeBuffer->RenderPoints();
    } else {
      NodeBuffer->RenderLines();
    }
  } catch (...) {
    ResetGLPen();
    NodeBuffer->SetShader(nullptr);
    throw;
  }
  ResetGLPen();
  NodeBuffer->SetShader(nullptr);
}
