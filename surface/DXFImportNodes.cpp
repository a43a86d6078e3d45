#include "surface/DXFImportNodes.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "exchange/DXFEntities.h"
#include "exchange/ListDXFEntities.h"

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

double TDXFImportNodes::InsertedCount(std::span<const TCoOrd> CoOrds, double Spacing) {
  if (!(Spacing > 0) || !std::isfinite(Spacing)) return 0;
  double count = 0;
  for (std::size_t i = 1; i < CoOrds.size(); ++i) {
    const double g = std::hypot(CoOrds[i].x - CoOrds[i - 1].x, CoOrds[i].y - CoOrds[i - 1].y);
    // The multiples of the spacing below g (not NaN for a NaN end).
    if (g > Spacing) count += std::ceil(g / Spacing) - 1;
  }
  return count;
}

void TDXFImportNodes::CheckImport(const TListDXFEntities& Entities) {
  double inserted = 0;
  const auto check = [&](const std::vector<TCoOrd>& CoOrds, bool Interpolate, double Spacing) {
    for (const TCoOrd& c : CoOrds)
      for (const double v : {c.x, c.y, c.z})
        if (!CoOrdValueInRange(v)) throw EVesk(CoOrdOutOfRangeText(v));
    if (Interpolate) inserted += InsertedCount(CoOrds, Spacing);
  };
  for (const auto& e : Entities.Points) check(ImportPoint(*e), false, 0);
  for (const auto& e : Entities.Vertices) check(ImportVertex(*e), false, 0);
  for (const auto& e : Entities.Lines) check(TDXFImportEntities::ImportLine(*e), LineInterpolate, LineInterpolateSpacing);
  for (const auto& e : Entities.PolyLines)
    check(TDXFImportEntities::ImportPolyline(*e), LineInterpolate, LineInterpolateSpacing);
  for (const auto& e : Entities.LWPolylines)
    check(TDXFImportEntities::ImportLWPolyline(*e), LineInterpolate, LineInterpolateSpacing);
  for (const auto& e : Entities.Faces)
    check(FaceCorners(*e), FaceInterpolate && ImportFaceOption() == ifoNodes, FaceInterpolateSpacing);
  // The bound is the import's, not a segment's: ten long lines at a fine
  // spacing fill the memory as surely as one.
  if (inserted > MaxInserted)
    throw EVesk(QStringLiteral("Interpolating at the node spacing chosen would insert %1 nodes, more than the %2 one import "
                               "may insert; choose a larger spacing.")
                    .arg(FloatToStr(inserted))
                    .arg(FloatToStr(MaxInserted)));
}

// The layer and type selection applies first, with interpolation as without:
// an entity the user left out gives nothing.
std::vector<TCoOrd> TDXFImportNodes::FaceCorners(const IDXFEntity& Entity) {
  std::vector<TCoOrd> corners = TDXFImportEntities::Import3DFace(Entity);
  // A face's coordinates close on its first corner in place of the fourth:
  // a surface takes the corners as the file gives them, so that the second
  // half of a quadrilateral is not lost.
  if (const auto* face = dynamic_cast<const TCAD3DFace*>(&Entity); face && !corners.empty() && face->CoOrds.size() >= 3)
    corners.assign(face->CoOrds.begin(), face->CoOrds.begin() + std::min<std::size_t>(face->CoOrds.size(), 4));
  return corners;
}

std::vector<TCoOrd> TDXFImportNodes::Import3DFace(const IDXFEntity& Entity) {
  std::vector<TCoOrd> corners = FaceCorners(Entity);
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
