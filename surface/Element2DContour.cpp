// Contours, cut and fill, volumes and node values of one triangle.
#include <algorithm>
#include <cmath>

#include "core/SysUtils.h"
#include "surface/Element2D.h"
#include "surface/FillData.h"

namespace Element2DContour {
// One canonical direction per edge (the end of lower x, then lower y,
// first), so that the two triangles of an edge form its crossing from the
// same end and agree to the last bit.
inline bool EdgeForward(const TCoOrd& A, const TCoOrd& B) { return A.x < B.x || (A.x == B.x && A.y <= B.y); }
// The elevation itself in Double; a value column as stored (Single).
inline double ContourValueOf(const TNode3D* Node, int ValueIndex) {
  // An index of -1 selects the elevation, while another index is read through GetValue.
  return ValueIndex == -1 ? Node->CoOrd.z : Node->GetValue(ValueIndex);
}
}  // namespace Element2DContour

// The index goes straight to GetValue, so the -1 that ContourValueOf takes for elevation has no
// such meaning here. The result holds the lowest value first and the highest second.
TLimitsArray TElement2D::ValueLimits(int ValueIndex) const {
  const double v0 = Node(0)->GetValue(ValueIndex), v1 = Node(1)->GetValue(ValueIndex),
               v2 = Node(2)->GetValue(ValueIndex);
  return {std::min({v0, v1, v2}), std::max({v0, v1, v2})};
}

// Each edge whose values enclose the contour value adds at most one point, so three places are
// enough. Segments is emptied first, which lets a caller reuse one buffer but loses what it held.
void TElement2D::ContourSegments(int ElevValIndex, double ContourValue, TContourSegments& Segments) const {
  Segments.clear();
  TFixedArray<TCoOrd, 3> points;
  const double c = ContourValue;
  for (int i = 0; i < 3; ++i) {
    const TNode3D* na = Node(i);
    const TNode3D* nb = Node(NextNodeIndex(i));
    const double va = Element2DContour::ContourValueOf(na, ElevValIndex),
                 vb = Element2DContour::ContourValueOf(nb, ElevValIndex);
    // Both ends are inclusive, so a contour through a node is found on both edges that meet there.
    // The negated form also skips an edge with a NaN value, because its comparisons are false.
    if (!((va <= c && c <= vb) || (vb <= c && c <= va))) continue;
    const TCoOrd a{na->CoOrd.x, na->CoOrd.y, va}, b{nb->CoOrd.x, nb->CoOrd.y, vb};
    // A level edge lying on the contour has no single crossing point. Taking it out here also
    // protects the division below: with equal end values the range test passes only if c equals
    // them, and that case ends in this branch.
    if (std::fabs(va - vb) <= 1e-5 && std::fabs(va - c) <= 1e-5) {
      const TElement2D* neighbour = ConnectedEdgeElement(na, nb);
      if (!neighbour || !neighbour->InZPlane()) Segments.push_back({a, b});
      continue;
    }
    const bool forward = Element2DContour::EdgeForward(a, b);
    const TCoOrd& from = forward ? a : b;
    const TCoOrd& to = forward ? b : a;
    // The fraction runs from the canonical first end, not from node i. With from.z = 10, to.z = 14
    // and c = 11 it is 0.25, a quarter of the way along the edge.
    const double t = (c - from.z) / (to.z - from.z);
    // The z is set to c itself instead of being interpolated, so rounding in t cannot lift a point
    // off the contour level.
    points.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), c});
  }
  // Two crossings give one segment; none or a single one gives nothing.
  for (std::size_t k = 1; k < points.size(); ++k) Segments.push_back({points[k - 1], points[k]});
}

std::vector<TContourLine> TElement2D::GetContourElevation(int ElevValIndex, double ContourValue) const {
  TContourSegments segments;
  ContourSegments(ElevValIndex, ContourValue, segments);
  std::vector<TContourLine> result;
  result.reserve(segments.size());
  for (const TSegmentCoOrds& s : segments) result.push_back(TContourLine::Create(s[0].GLCoOrd(), s[1].GLCoOrd()));
  return result;
}

std::vector<TContourLine> TElement2D::GetContours(int ElevValIndex, const TDataContour& ContourData) const {
  std::vector<TContourLine> result;
  TContourSegments segments;
  // The callback holds result by reference and appends one line per start and end it is handed, so
  // it may only run while this call is active.
  ForEachContour(ElevValIndex, ContourData, segments, [&result](const TPoint3D& Start, const TPoint3D& End) {
    result.push_back(TContourLine::Create(Start, End));
  });
  return result;
}

// Keeps the part of each boundary edge whose elevation passes ElevationValid, in the direction
// from node i to the next node. An edge with both ends rejected adds nothing. The cut is made at
// Elevation, so the predicate has to change its answer at that level for the cut to fall within
// the edge.
std::vector<TSegmentCoOrds> TElement2D::GetElevationOpenEdges(double Elevation,
                                                              const TElevationValid& ElevationValid) const {
  std::vector<TSegmentCoOrds> result;
  for (int i = 0; i < 3; ++i) {
    const TNode3D* na = Node(i);
    const TNode3D* nb = Node(NextNodeIndex(i));
    if (!IsBoundaryEdge(na, nb)) continue;
    const TCoOrd &a = na->CoOrd, &b = nb->CoOrd;
    const bool validA = ElevationValid(a.z), validB = ElevationValid(b.z);
    if (validA && validB) {
      result.push_back({a, b});
    } else if (validA) {
      // The ends got different answers from a test on z alone, so their elevations differ and the
      // divisor is not zero. With a.z = 2, b.z = 6 and a level of 5, t is 0.75 and the piece runs
      // from a to three quarters of the edge.
      const double t = (Elevation - a.z) / (b.z - a.z);
      result.push_back({a, a + t * (b - a)});
    } else if (validB) {
      // Here t is measured from b, the valid end, but the cut point is still stored first to keep
      // the direction of the edge.
      const double t = (Elevation - b.z) / (a.z - b.z);
      result.push_back({b + t * (a - b), b});
    }
  }
  return result;
}

// --- Cut, fill and volumes

TCutFill TElement2D::CutFillElevation(double Elevation, const TElement2D& BaseElement,
                                      const TClipTriangles& Clip) const {
  // Every clip triangle is split at the level, and each piece becomes a triangle whose z is the
  // signed thickness between base and model. The sums of these pieces are the result.
  TCutFill result;
  const double ratioBase = BaseElement.RatioAreaSlope(), ratioModel = RatioAreaSlope();
  // An infinite level of either sign means no limit, and the full difference between model and
  // base counts.
  const bool unlimited = std::isinf(Elevation);
  for (const TTriangle& clip : Clip) {
    for (const TTriangle& piece : clip.TrianglesElevation(Elevation)) {
      TCoOrd corners[3];
      for (int k = 0; k < 3; ++k) {
        const TCoOrd& p = piece.CoOrd(k);
        // The base elevation is the piece's own corner z (the clip carries
        // the base's z, and the split puts the level itself on the
        // contour), not the base plane worked out again: a split corner at
        // map coordinates is rounded to a nanometre of plan position, where
        // the plane lies up to 1e-10 m off the level, and a piece wholly on
        // one side of the level kept that much thickness on the other side
        // (its whole area counted). A corner the split took as on the level
        // is on it.
        const double b = !unlimited && SameValue(p.z, Elevation) ? Elevation : p.z;
        // The parameter hides the method of the same name, so this-> is needed to reach the
        // model's plane.
        const double m = this->Elevation(p.x, p.y);
        // Where the model is higher, only the thickness under the level counts; elsewhere only
        // that above it. At level 10, base 8 and model 12 give 2, base 12 and model 8 give -2, and
        // base 11 and model 13 give 0.
        double d;
        if (unlimited)
          d = m - b;
        else if (m > b)
          d = std::max(std::min(m, Elevation) - b, 0.0);
        else
          d = std::min(std::max(m, Elevation) - b, 0.0);
        corners[k] = {p.x, p.y, d};
      }
      const TTriangle thickness(corners[0], corners[1], corners[2]);
      result = result + TTriangleArrayHelper::VolumeAreaCutFill(std::span(&thickness, 1), ratioBase, ratioModel);
    }
  }
  return result;
}

// The overlap with the base is worked out once and reused for every level. The result has one
// entry per level in the given order, or is empty if the triangles do not overlap, so check its
// size before indexing by level.
std::vector<TCutFill> TElement2D::CutFill(std::span<const double> Elevations, const TElement2D& BaseElement) const {
  std::vector<TCutFill> result;
  const TClipTriangles clip = GetClipTriangles(&BaseElement);
  if (clip.empty()) return result;
  result.reserve(Elevations.size());
  for (double e : Elevations) result.push_back(CutFillElevation(e, BaseElement, clip));
  return result;
}

// Equality counts, so a flat triangle lying exactly in the plane passes here but fails
// NodeBelowPlane, which is strict.
bool TElement2D::BelowPlane(double Elevation) const {
  return Elevation >= NodeCoOrd(0).z && Elevation >= NodeCoOrd(1).z && Elevation >= NodeCoOrd(2).z;
}

bool TElement2D::NodeBelowPlane(double Elevation) const {
  return Elevation > NodeCoOrd(0).z || Elevation > NodeCoOrd(1).z || Elevation > NodeCoOrd(2).z;
}

// Corners 1 and 2 are both compared with corner 0, not with each other.
bool TElement2D::InZPlane() const {
  return SameValue(NodeCoOrd(1).z, NodeCoOrd(0).z) && SameValue(NodeCoOrd(2).z, NodeCoOrd(0).z);
}

// The caller owns the returned object. It is allocated even when no corner is under the plane, and
// then no fill is assigned to it.
TFillData* TElement2D::PlaneFillVolume(double Elevation) const {
  auto* data = new TFillData;
  const double ratio = RatioAreaSlope();
  TCoOrd depth[3];
  for (int i = 0; i < 3; ++i) depth[i] = Node(i)->CoOrdPlaneDelta(Elevation);
  if (BelowPlane(Elevation)) {
    data->AssignFill(ratio, 1, TTriangle(depth[0], depth[1], depth[2]));
  } else if (NodeBelowPlane(Elevation)) {
    // Cutting a triangle with one level leaves at most four corners, including the repeat that a
    // corner exactly on the level produces.
    TFixedArray<TCoOrd, 4> polygon;
    for (int i = 0; i < 3; ++i) {
      const TCoOrd& p = depth[i];
      const TCoOrd& q = depth[NextNodeIndex(i)];
      if (p.z < 0 && q.z < 0) continue;
      if (p.z >= 0) polygon.push_back(p);
      // Edges with two negative ends are already skipped, so exactly one end is negative here and
      // p.z - q.z cannot be zero. Depths of 3 and -1 give f = 0.75, where the depth is 0.
      if (p.z < 0 || q.z < 0) {
        const double f = p.z / (p.z - q.z);
        polygon.push_back({p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, 0});
      }
    }
    // Fans out from the first corner: four corners make two triangles and three make one.
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
      data->AssignFill(ratio, 1, TTriangle(polygon[0], polygon[k], polygon[k + 1]));
  }
  return data;
}

// Shared by the three volume methods below, so that they all measure the same triangle.
TTriangle TElement2D::ValueDeltaTriangle(int Index) const {
  return {Node(0)->ValueDeltaCoOrd(Index), Node(1)->ValueDeltaCoOrd(Index), Node(2)->ValueDeltaCoOrd(Index)};
}

double TElement2D::ValueVolume(int Index) const { return ValueDeltaTriangle(Index).Volume(); }

double TElement2D::ValueCutVolume(int Index) const { return ValueDeltaTriangle(Index).VolumeCut(); }

double TElement2D::ValueFillVolume(int Index) const { return ValueDeltaTriangle(Index).VolumeFill(); }

// --- Values

double TElement2D::Value(int Index, double x, double y) const { return PlaneValue(GetPlane(Index), Index, x, y); }

// Overwrites every value of the node with this triangle's plane at the node's x and y, narrowed to
// Single. A null node is ignored. Nothing checks that the node lies inside the triangle, so
// outside it the plane is extended.
void TElement2D::SetNodeValues(TNode3D* ANode) const {
  if (!ANode) return;
  for (int i = 0; i < ANode->ValueArray.Count(); ++i)
    ANode->SetValue(i, static_cast<float>(Value(i, ANode->CoOrd.x, ANode->CoOrd.y)));
}

// All three corners must be active, whereas ValueChanged is satisfied by one.
bool TElement2D::ValueActive(int ValueIndex) const {
  return Node(0)->ValueActive(ValueIndex) && Node(1)->ValueActive(ValueIndex) && Node(2)->ValueActive(ValueIndex);
}

bool TElement2D::ValueChanged(int ValueIndex) const {
  return Node(0)->ValueActive(ValueIndex) || Node(1)->ValueActive(ValueIndex) || Node(2)->ValueActive(ValueIndex);
}

bool TElement2D::IsValueElement(int ValueIndex) const {
  return Node(0)->IsValueNode(ValueIndex) || Node(1)->IsValueNode(ValueIndex) || Node(2)->IsValueNode(ValueIndex);
}

// One corner strictly above its stored value is enough; a corner equal to it does not count.
bool TElement2D::Raised(int ValIndex) const {
  for (const TNode3D* node : FNodes)
    if (node->CoOrd.z > node->GetValue(ValIndex)) return true;
  return false;
}

bool TElement2D::LiftElevationChanged() const {
  for (const TNode3D* node : FNodes)
    if (node->LiftElevationChanged()) return true;
  return false;
}
