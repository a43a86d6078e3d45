// What the stage-capacity graph's settings dialog and quadrant mouse actions
// ask of the graph (views/GLRenderSC.h): its four quadrants' limits and the
// results it shows.
#pragma once

#include <array>

#include "core/Vars.h"
#include "render/GLRenderArray.h"

class IStageCapacityData;

using TLimitsQuad = std::array<TLocationLimits, 4>;

class IGLRenderSC : public virtual IGLRenderArrayReset {
 public:
  // The quadrants' live limits: a write through them shows at the
  // quadrant's next SetView.
  virtual TLimitsQuad& GetLimitsQuad() = 0;
  virtual TLimitsQuad& GetLimitsQuadPrevious() = 0;
  // Attaches the results shown (nullptr for none) and rebuilds the
  // quadrants' data; the limits stay.
  virtual void SetListRaiseFill(IStageCapacityData* Value) = 0;
  // Every previous limit is a drawable box: a zoom or pan has saved them.
  virtual bool GetZoomPrevInitialised() = 0;
  // Makes every previous limit NaN (whatever Value).
  virtual void SetZoomPrevInitialised(bool Value) = 0;
};
