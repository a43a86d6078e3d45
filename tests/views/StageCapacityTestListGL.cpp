/*
 * Keeps a separate point buffer for each quadrant, so that drawing another quadrant needs no new
 * upload. The buffers must be created before glSetData can fill them, and filled before Render has
 * points to draw.
 */
#include <GL/gl.h>

#include "render/IShader.h"
#include "tests/views/StageCapacityTestList.h"

void TStageCapacityTestList::glBuffersCreate() {
  for (auto& buffer : Buffers) buffer = std::make_unique<TGLBO>();
}

void TStageCapacityTestList::glBuffersDestroy() {
  for (auto& buffer : Buffers) buffer.reset();
}

void TStageCapacityTestList::glSetData() {
  TListDataVisualEdit::glSetData();
  for (int q = 0; q < 4; ++q) {
    // A null slot is skipped, so a call before glBuffersCreate uploads nothing.
    if (!Buffers[size_t(q)]) continue;
    std::vector<float> vertices;
    for (int i = 0; i < Count(); ++i) {
      const auto* raise = static_cast<const TTestRaise*>(Items(i));
      vertices.insert(vertices.end(), {static_cast<float>(raise->Values[size_t(XParam(q))]),
                                       static_cast<float>(raise->Values[size_t(YParam(q))]), 0.0f});
    }
    Buffers[size_t(q)]->SetVBO(vertices);
  }
}

void TStageCapacityTestList::Render(const TGLUniforms& Uniforms) {
  if (!GetVisible() || !Shader || RenderIndex < 0 || RenderIndex > 3 || !Buffers[size_t(RenderIndex)]) return;
  // Recorded only once the checks above have passed, so skipped calls leave no entry.
  Drawn.push_back(RenderIndex);
  TGLBO& buffer = *Buffers[size_t(RenderIndex)];
  buffer.SetShader(Shader);
  Shader->SetPen(Pen());
  Shader->SetUniforms(Uniforms);
  Shader->SetPointSize(GraphOptions()->Size);
  buffer.RenderPoints();
  ResetGLPen();
  buffer.SetShader(nullptr);
}
