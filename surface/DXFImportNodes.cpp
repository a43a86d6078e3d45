#include "surface/DXFImportNodes.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "exchange/DXFEntities.h"

namespace {

// More points than this from one segment means a spacing far below the
// drawing's scale: refused rather than filling the memory.
constexpr double MaxSegmentPoints = 1e7;

}  // namespace

TDXFImportNodes::TDXFImportNodes() = default;

void TDXFImportNodes::InterpolateSegment(const TCoOrd& A, const TCoOrd& B, double Spacing, std::vector<TCoOrd>& Into) {
  if (!(Spacing > 0) || !std::isfinite(Spacing)) return;
  const double g = std::hypot(B.x - A.x, B.y - A.y);
  if (!(g > Spacing)) return;
  if (g / Spacing > MaxSegmentPoints)
    throw EVesk(QStringLiteral("A node spacing of %1 would insert more than %2 nodes along one segment.")
                    .arg(Spacing)
                    .arg(MaxSegmentPoints, 0, 'g', 3));
  const double dx = B.x - A.x, dy = B.y - A.y, dz = B.z - A.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double ux = dx / length, uy = dy / length, uz = dz / length;
  // Multiples of the spacing rather than a running sum: no drift over long
  // segments.
  for (int64_t k = 1;; ++k) {
    const double d = static_cast<double>(k) * Spacing;
    if (!(d < g)) break;
    Into.emplace_back(A.x + d * ux, A.y + d * uy, A.z + d * uz);
  }
}

std::vector<TCoOrd> TDXFImportNodes::InterpolateCoOrds(std::span<const TCoOrd> CoOrds, double Spacing) {
  std::vector<TCoOrd> result;
  if (CoOrds.empty()) return result;
  result.reserve(CoOrds.size());
  result.push_back(CoOrds[0]);
  for (std::size_t i = 1; i < CoOrds.size(); ++i) {
    InterpolateSegment(CoOrds[i - 1], CoOrds[i], Spacing, result);
    result.push_back(CoOrds[i]);
  }
  return result;
}

std::vector<TCoOrd> TDXFImportNodes::Lines(std::vector<TCoOrd> CoOrds) const {
  if (!LineInterpolate || CoOrds.empty()) return CoOrds;
  return InterpolateCoOrds(CoOrds, LineInterpolateSpacing);
}

// The layer and type selection applies first, with interpolation as without:
// an entity the user left out gives nothing.
std::vector<TCoOrd> TDXFImportNodes::Import3DFace(const IDXFEntity& Entity) {
  std::vector<TCoOrd> corners = TDXFImportEntities::Import3DFace(Entity);
  // A face's coordinates close on its first corner in place of the fourth:
  // a surface takes the corners as the file gives them, so that the second
  // half of a quadrilateral is not lost.
  if (const auto* face = dynamic_cast<const TCAD3DFace*>(&Entity); face && !corners.empty() && face->CoOrds.size() >= 3)
    corners.assign(face->CoOrds.begin(), face->CoOrds.begin() + std::min<std::size_t>(face->CoOrds.size(), 4));
  // Faces taken as triangles keep their corners: inserted points would
  // become the corners of the triangle.
  if (!FaceInterpolate || ImportFaceOption() != ifoNodes || corners.empty()) return corners;
  return InterpolateCoOrds(corners, FaceInterpolateSpacing);
}

std::vector<TCoOrd> TDXFImportNodes::ImportLine(const IDXFEntity& Entity) {
  return Lines(TDXFImportEntities::ImportLine(Entity));
}

std::vector<TCoOrd> TDXFImportNodes::ImportLWPolyline(const IDXFEntity& Entity) {
  return Lines(TDXFImportEntities::ImportLWPolyline(Entity));
}

std::vector<TCoOrd> TDXFImportNodes::ImportPolyline(const IDXFEntity& Entity) {
  return Lines(TDXFImportEntities::ImportPolyline(Entity));
}
