// The colour bar of a terrain view's legend: a rectangle filled with the
// vertical gradient of a shading (its start colour at the bottom, its end
// colour at the top), labelled with the shading's values at its legend step.
#pragma once

#include <memory>
#include <vector>

#include "core/DataFormat.h"
#include "core/IntervalShading.h"
#include "render/ValueBar.h"

class TGLBOShapeNC;

class TShadeValueBar : public TValueBar {
 public:
  // Make bars through TValueBar::Create<TShadeValueBar>.
  explicit TShadeValueBar(IViewControl* AOwner);
  ~TShadeValueBar() override;

  // The lit program with normals and colours (ID 4).
  void InitialiseShader() override;
  // Labels from the first stop's value up to the last stop's (and a tenth
  // of a step beyond, for rounding), one per legend step. A stop that is not
  // a finite number gives no labels, and labelling stops where a step no
  // longer moves the value in single precision.
  void UpdateText() override;
  // Rebuilds the buffers and fills the rectangle, blended; the buffers are
  // unbound afterwards also when drawing fails.
  void Render() override;
  // The four corners, their normals and colours, two triangles.
  void glSetData() override;
  // Normal (0, 0, 1) at each corner; top-left and top-right the top colour,
  // the bottom ones the bottom colour: the shading's last and first stop,
  // red over blue without a shading.
  std::vector<TNormalColour> GetNBO() const;

  TDoubleFormat Format;
  std::unique_ptr<TGLBOShapeNC> GLBO;
};
