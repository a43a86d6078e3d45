// Solid bodies tessellated from the disc: a cone standing on its base disc
// and a cylinder along +z. Their vertices are transformed once, when a
// shape buffer loads them; to move or turn a drawn body change the model
// uniform instead.
#pragma once

#include "render/Shape.h"

class TCone : public TDisc {
 public:
  // Base disc of radius RL.R centred at AP, apex RL.L above it; AClosed
  // also draws the base disc.
  TCone(bool AClosed, const TRadLen& RL, const TCoOrd& AP) : TDisc(RL.R, AP), Closed(AClosed), FL(RL.L) {}

  // 74 vertices: the apex, the base centre, the 72 rim points. The base fan
  // (when closed) follows Orientation; the sides always turn outwards
  // counter-clockwise. Offset is not applied.
  TBO GetBO(const TMatrix3D& M, TNodeOrientation Orientation, int Offset) const override;

  bool Closed;
  float FL;
};

class TCylinder : public TDisc {
 public:
  // Bottom disc of radius RL.R centred at AP, length RL.L along +z.
  TCylinder(bool AClosedBottom, bool AClosedTop, const TRadLen& RL, const TCoOrd& AP)
      : TDisc(RL.R, AP), ClosedBottom(AClosedBottom), ClosedTop(AClosedTop), FL(RL.L) {}

  // 146 vertices: the bottom centre and rim, then the top centre and rim.
  // The bottom fan faces down, the top fan up; Orientation and Offset are
  // not applied.
  TBO GetBO(const TMatrix3D& M, TNodeOrientation Orientation, int Offset) const override;

  bool ClosedBottom;
  bool ClosedTop;
  float FL;
};
