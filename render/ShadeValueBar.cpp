/*
 * Draws a legend bar as one rectangle whose corner colours OpenGL blends into a vertical gradient,
 * and makes the value labels that go with it. Both parts read the stops of GLInterval() and cope
 * with a missing or empty interval. Render refills the buffers before it draws, so a changed
 * shading shows at the next drawing, whereas the labels change only when UpdateText runs.
 */
#include "render/ShadeValueBar.h"

#include <cmath>

#include "core/HelperVCL.h"
#include "render/GLBOShape.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"

namespace ShadeValueBarColours {
TPoint3D Channels(TColor Colour) {
  const TColorVesk colour = TColorVesk::Create(Colour, 255);
  return {colour.ValRed(), colour.ValGreen(), colour.ValBlue()};
}
}  // namespace ShadeValueBarColours

TShadeValueBar::TShadeValueBar(IViewControl* AOwner) : TValueBar(AOwner), GLBO(std::make_unique<TGLBOShapeNC>()) {
  // The base drew its first rectangle without the shaded buffers.
  glSetData();
}

// Defined here because the header only forward-declares TGLBOShapeNC, and the unique_ptr needs the
// complete type to delete it.
TShadeValueBar::~TShadeValueBar() { GLBO.reset(); }

// Without a manager Shader stays null, and Render then draws nothing.
void TShadeValueBar::InitialiseShader() { Shader = ShaderManager ? ShaderManager->GetShader(shElement) : nullptr; }

std::vector<TNormalColour> TShadeValueBar::GetNBO() const {
  TColor bottom = clBlue, top = clRed;
  if (GLInterval()) {
    const std::vector<TIntervalElevation> stops = GLInterval()->Intervals();
    if (!stops.empty()) {
      bottom = stops.front().Colour;
      top = stops.back().Colour;
    }
  }
  using ShadeValueBarColours::Channels;
  const TPoint3D normal{0, 0, 1};
  // One entry per corner, in the order of glVertices(): top, bottom, bottom, top.
  return {TNormalColour::Create(normal, Channels(top)), TNormalColour::Create(normal, Channels(bottom)),
          TNormalColour::Create(normal, Channels(bottom)), TNormalColour::Create(normal, Channels(top))};
}

void TShadeValueBar::glSetData() {
  if (!GLBO) return;
  GLBO->SetVBO(glVertices());
  GLBO->SetNBO(GetNBO());
  GLBO->SetEBO({0, 1, 2, 2, 3, 0});
}

void TShadeValueBar::UpdateText() {
  Text.clear();
  if (!GLInterval()) return;
  const std::vector<TIntervalElevation> stops = GLInterval()->Intervals();
  if (stops.empty()) return;
  const float first = stops.front().Elevation;
  const float last = stops.size() > 1 ? stops[1].Elevation : first;
  SetElevationRange(TLimits::Create(first, last));
  const float step = GLInterval()->LegendInterval();
  Format.SetDecimals(TDoubleFormat::GetDecimals(step));
  // Written as !(step > 0) so that a NaN step is refused along with zero and negative ones.
  if (!std::isfinite(first) || !std::isfinite(last) || !(step > 0)) return;
  // The extra tenth keeps the last label when repeated addition lands slightly high: from 0 to 10
  // by 2.5, end is 10.25 and the labels are 0, 2.5, 5, 7.5 and 10.
  const float end = last + step / 10;
  for (float v = first; v <= end;) {
    Text.push_back(TValueBarText::Create(v, &Format));
    const float next = v + step;
    // At large values a small step is lost in single precision.
    if (!(next > v)) break;
    v = next;
  }
}

void TShadeValueBar::Render() {
  glSetData();
  if (!Shader || !GLBO) return;
  GLBO->SetShader(Shader);
  try {
    // SetUniforms comes first because it makes the program current; the single setters after it
    // write to whichever program is in use.
    Shader->SetUniforms({UniformModel, UniformView, UniformProjection});
    Shader->SetUniformFloat("intensityambient", 1);
    Shader->SetUniformFloat("intensitydiffuse", 1);
    Shader->SetOpacity(1);
    GLBO->RenderFill();
  } catch (...) {
    GLBO->SetShader(nullptr);
    throw;
  }
  GLBO->SetShader(nullptr);
}
