// What the four-quadrant stage-capacity graph needs of the results it
// shows: a drawable that draws one curve per quadrant (the host tells it
// the quadrant through IRenderIndex before each draw and asks its limits per
// quadrant through IRenderLimits), the titles of the axes, the curve's pen
// and point size, and the quantity plotted on each of the four half-axes.
// The raise results of a deposition run answer it; the graph never owns it.
//
// Quadrant 0 is upper right, 1 upper left, 2 lower left, 3 lower right:
// quadrants 0 and 3 plot the positive X quantity across, 1 and 2 the
// negative one; 0 and 1 plot the positive Y quantity up, 2 and 3 the
// negative one.
#pragma once

#include <QStringList>

class IAxisLabelData;
class IRender;
class TRenderOptionsNode;

enum TStageCapacityAxis : int { scaXPos, scaXNeg, scaYPos, scaYNeg };

class IStageCapacityData {
 public:
  virtual ~IStageCapacityData() = default;

  // The drawable itself.
  virtual IRender* GraphRender() = 0;
  // The source of the axis titles (the names of the quantities).
  virtual IAxisLabelData* GraphLabels() = 0;
  // Rebuilds the four curves from the results and the chosen quantities
  // (nothing before the drawable has its graphics).
  virtual void GraphSetData() = 0;
  // The curve's pen and point size, edited in place.
  virtual TRenderOptionsNode* GraphOptions() = 0;
  // The quantity a half-axis plots, as an index into GraphQuantityNames;
  // 0 is the date.
  virtual int GraphQuantity(TStageCapacityAxis Axis) const = 0;
  virtual void SetGraphQuantity(TStageCapacityAxis Axis, int Value) = 0;
  virtual QStringList GraphQuantityNames() const = 0;
};
