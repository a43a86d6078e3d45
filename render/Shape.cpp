/*
 * Triangulates a disc as a fan of vertices and indices. GetBO builds the fan counter-clockwise
 * with indices from 0, and only then shifts the indices and turns the winding if asked.
 */
#include "render/Shape.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "render/Matrix3D.h"

void TBO::AddOffset(uint32_t Offset) {
  for (uint32_t& index : EBO) index += Offset;
}

void TBO::Reverse() {
  // Triangle (0, 1, 2) becomes (0, 2, 1); an incomplete triple at the end is left alone.
  for (size_t i = 0; i + 2 < EBO.size(); i += 3) std::swap(EBO[i + 1], EBO[i + 2]);
}

TBO TDisc::GetBO(const TMatrix3D& M, TNodeOrientation Orientation, int Offset) const {
  const int segments = GetSegments();
  TBO bo;
  bo.VBO.reserve(3 * static_cast<size_t>(segments + 1));
  const auto add = [&](const TCoOrd& p) {
    const TVector3D v = TMatrix3DHelper::Transform(p.GLCoOrd(), M);
    bo.VBO.insert(bo.VBO.end(), {v.X, v.Y, v.Z});
  };
  add(FP);
  for (int k = 0; k < segments; ++k) {
    const double angle = k * 2 * std::numbers::pi / segments;
    add(TCoOrd(FP.x + FR * std::cos(angle), FP.y + FR * std::sin(angle), FP.z));
  }
  bo.EBO.reserve(3 * static_cast<size_t>(segments));
  for (int k = 0; k < segments; ++k) {
    // Rim point k is vertex k + 1, as the centre is vertex 0: with 72 segments the last triangle
    // is (0, 72, 1).
    const uint32_t next = k + 1 < segments ? static_cast<uint32_t>(k + 2) : 1u;
    bo.EBO.insert(bo.EBO.end(), {0u, static_cast<uint32_t>(k + 1), next});
  }
  if (Offset != 0) bo.AddOffset(static_cast<uint32_t>(Offset));
  if (Orientation == eoClockwise) bo.Reverse();
  return bo;
}
