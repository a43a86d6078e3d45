/*
 * Tessellates a cone and a cylinder by taking discs from TDisc and joining their rims to an apex
 * or to each other. The index arithmetic relies on each disc listing its centre first, then its
 * rim.
 */
#include "render/SolidShapes.h"

#include "render/Matrix3D.h"

TBO TCone::GetBO(const TMatrix3D& M, TNodeOrientation Orientation, int) const {
  const TVector3D apex = TMatrix3DHelper::Transform(TCoOrd(FP.x, FP.y, FP.z + FL).GLCoOrd(), M);
  // Index 0 is the apex, so the base's indices start at 1; an open cone still needs the rim
  // vertices for its sides.
  const TBO base = TDisc(static_cast<float>(FR), FP).GetBO(M, Orientation, 1);
  const uint32_t segments = static_cast<uint32_t>(GetSegments());
  TBO bo;
  bo.VBO = {apex.X, apex.Y, apex.Z};
  bo.VBO.insert(bo.VBO.end(), base.VBO.begin(), base.VBO.end());
  if (Closed) bo.EBO = base.EBO;
  for (uint32_t i = 1; i <= segments; ++i) {
    // The last of 72 sides is 0, 73, 2, which closes the ring.
    const uint32_t next = i < segments ? i + 2 : 2;
    bo.EBO.insert(bo.EBO.end(), {0u, i + 1, next});
  }
  return bo;
}

TBO TCylinder::GetBO(const TMatrix3D& M, TNodeOrientation, int) const {
  const float radius = static_cast<float>(FR);
  const TBO bottom = TDisc(radius, FP).GetBO(M, eoAntiClockwise, 0);
  const TBO top = TDisc(radius, TCoOrd(FP.x, FP.y, FP.z + FL)).GetBO(M, eoClockwise, GetSegments() + 1);
  const uint32_t segments = static_cast<uint32_t>(GetSegments());
  TBO bo;
  bo.VBO = bottom.VBO;
  bo.VBO.insert(bo.VBO.end(), top.VBO.begin(), top.VBO.end());
  if (ClosedBottom) bo.EBO = bottom.EBO;
  if (ClosedTop) bo.EBO.insert(bo.EBO.end(), top.EBO.begin(), top.EBO.end());
  for (uint32_t i = 1; i <= segments; ++i) {
    // With 72 segments index 73 is the top centre, so the last quad is a 72, b 145, c 1, d 74.
    const uint32_t a = i, b = i + segments + 1;
    const uint32_t c = i < segments ? i + 1 : 1;
    const uint32_t d = i < segments ? i + segments + 2 : segments + 2;
    bo.EBO.insert(bo.EBO.end(), {a, b, c, b, d, c});
  }
  return bo;
}
