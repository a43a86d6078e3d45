#include "geometry/Triangle.h"

#include <QString>
#include <algorithm>

#include "core/Exceptions.h"
#include "core/TextFile.h"

namespace {
constexpr double kBandTolerance = 1e-5;

// The point of the edge P-Q at the elevation (the midpoint of a level
// edge): TCoOrdArrayHelper::ElevationCoOrd of the two points.
inline TCoOrd EdgeCoOrd(const TCoOrd& P, const TCoOrd& Q, double Elevation) {
  if (SameValue(P.z, Q.z)) return 0.5 * (P + Q);
  const double t = (Elevation - P.z) / (Q.z - P.z);
  return {P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y), Elevation};
}

// 1 above, -1 below, 0 at zero (within 1e-12).
int Sign(double v) {
  if (IsZero(v)) return 0;
  return v > 0 ? 1 : -1;
}

bool AllOneSide(const std::array<float, 3>& d) {
  return (d[0] > 0 && d[1] > 0 && d[2] > 0) || (d[0] < 0 && d[1] < 0 && d[2] < 0);
}

bool AllZero(const std::array<float, 3>& d) { return d[0] == 0 && d[1] == 0 && d[2] == 0; }
}  // namespace

TTriangle TTriangle::Create(std::span<const TCoOrd> ACoOrds) {
  if (ACoOrds.size() != 3) return {};
  return {ACoOrds[0], ACoOrds[1], ACoOrds[2]};
}

void TTriangle::SetLimits() {
  FElevationLimits.Initialise(static_cast<float>(FCoOrds[0].z));
  for (int i = 1; i < 3; ++i) FElevationLimits.AssignValue(FCoOrds[i].z);
}

bool TTriangle::Above(double Elevation) const {
  return std::any_of(FCoOrds.begin(), FCoOrds.end(), [&](const TCoOrd& c) { return c.z > Elevation; });
}

bool TTriangle::Below(float Elevation) const {
  return std::any_of(FCoOrds.begin(), FCoOrds.end(), [&](const TCoOrd& c) { return c.z < Elevation; });
}

float TTriangle::MaxElevation() const {
  float m = static_cast<float>(FCoOrds[0].z);
  for (int i = 1; i < 3; ++i)
    if (FCoOrds[i].z > m) m = static_cast<float>(FCoOrds[i].z);
  return m;
}

float TTriangle::MinElevation() const {
  float m = static_cast<float>(FCoOrds[0].z);
  for (int i = 1; i < 3; ++i)
    if (FCoOrds[i].z < m) m = static_cast<float>(FCoOrds[i].z);
  return m;
}

bool TTriangle::InElevationRange(double StartElevation, double EndElevation) const {
  return EndElevation >= FElevationLimits.Min - kBandTolerance &&
         StartElevation <= FElevationLimits.Max + kBandTolerance;
}

void TTriangle::SetMaxElevation(float Elevation) {
  for (TCoOrd& c : FCoOrds)
    if (!(c.z < Elevation)) c.z = Elevation;
  SetLimits();
}

double TTriangle::SlopeArea() const {
  const TVector3 u = TVector3::Create(FCoOrds[0], FCoOrds[1]);
  const TVector3 v = TVector3::Create(FCoOrds[0], FCoOrds[2]);
  return 0.5 * u.CrossProd(v).Length();
}

double TTriangle::FillVolume() const {
  const float m = static_cast<float>((FCoOrds[0].z + FCoOrds[1].z + FCoOrds[2].z) / 3);
  return m > 0 ? PlanArea() * m : 0;
}

double TTriangle::CutVolume() const {
  const float m = static_cast<float>((FCoOrds[0].z + FCoOrds[1].z + FCoOrds[2].z) / 3);
  return m < 0 ? PlanArea() * m : 0;
}

TVector3 TTriangle::Normal(int) const {
  const TVector3 u = TVector3::Create(FCoOrds[0], FCoOrds[1]);
  const TVector3 v = TVector3::Create(FCoOrds[0], FCoOrds[2]);
  return u.CrossProd(v).Normalise();
}

bool TTriangle::PointInside(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) {
  return (P.y - A.y) * (B.x - A.x) - (B.y - A.y) * (P.x - A.x) >= 0 &&
         (P.y - B.y) * (C.x - B.x) - (C.y - B.y) * (P.x - B.x) >= 0 &&
         (P.y - C.y) * (A.x - C.x) - (A.y - C.y) * (P.x - C.x) >= 0;
}

TBandPolygon TTriangle::ElevationIntersections(double LowerElevation, double UpperElevation) const {
  TBandPolygon result;
  if (!InElevationRange(LowerElevation, UpperElevation)) return result;
  // Corners and levels are compared in double precision throughout: a corner
  // lying between a level and that level rounded to single precision would
  // otherwise be outside the band while the rounded level crossed none of
  // its edges, and the triangle's part of the band would collapse.
  const double zMin = std::min({FCoOrds[0].z, FCoOrds[1].z, FCoOrds[2].z});
  const double zMax = std::max({FCoOrds[0].z, FCoOrds[1].z, FCoOrds[2].z});
  if (LowerElevation <= zMin && UpperElevation >= zMax) return {FCoOrds[0], FCoOrds[1], FCoOrds[2]};
  for (int i = 0; i < 3; ++i) {
    const TCoOrd& p = FCoOrds[i];
    const TCoOrd& q = FCoOrds[(i + 1) % 3];
    if (LowerElevation <= p.z && p.z <= UpperElevation) result.push_back(p);
    if (q.z == p.z) continue;
    // The levels in the order met walking from P to Q. A level met exactly
    // at a corner is that corner, which the polygon holds already; a band
    // of no width is crossed once.
    const bool up = q.z > p.z;
    const double levels[2] = {up ? LowerElevation : UpperElevation, up ? UpperElevation : LowerElevation};
    const double lo = std::min(p.z, q.z), hi = std::max(p.z, q.z);
    for (int k = 0; k < 2; ++k) {
      if (!(lo < levels[k] && levels[k] < hi)) continue;
      if (k == 1 && levels[1] == levels[0]) continue;
      result.push_back(EdgeCoOrd(p, q, levels[k]));
    }
  }
  return result;
}

std::array<float, 3> TTriangle::SignedDistances(const TPlane& Plane) const {
  const TVector3 n = Plane.Normal();
  std::array<float, 3> d;
  if (IsZero(Plane.c)) {
    // A vertical plane has no elevation above C0 to measure from: measure
    // from the plane itself.
    for (int i = 0; i < 3; ++i) {
      const TCoOrd& c = FCoOrds[i];
      d[i] = static_cast<float>(Plane.a * c.x + Plane.b * c.y + Plane.c * c.z + Plane.d);
    }
  } else {
    // From the plane's point above C0, so the products stay small at map
    // coordinates.
    const TCoOrd origin(FCoOrds[0].x, FCoOrds[0].y, Plane.Elevation(FCoOrds[0]));
    for (int i = 0; i < 3; ++i) d[i] = n * (FCoOrds[i] - origin);
  }
  for (float& v : d)
    if (IsZero(static_cast<double>(v))) v = 0;
  return d;
}

TFixedArray<TCoOrd, 3> TTriangle::Intersect(const TPlane& Plane) const {
  const std::array<float, 3> d = SignedDistances(Plane);
  const TCoOrd* c = FCoOrds.data();
  const auto cross = [&](int from, int to) { return Plane.Intersection(TLine3D(c[from], c[to])); };
  // Strictly on opposite sides.
  const auto apart = [&](int i, int j) { return (d[i] > 0 && d[j] < 0) || (d[i] < 0 && d[j] > 0); };
  // Strictly on the same side.
  const auto together = [&](int i, int j) { return (d[i] > 0 && d[j] > 0) || (d[i] < 0 && d[j] < 0); };

  if (AllOneSide(d)) return {};
  if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) == 0) return {c[0], c[1], c[2]};
  // One corner alone on its side: the two edges leading to it are cut.
  if (together(1, 2) && apart(0, 1)) return {cross(1, 0), cross(2, 0)};
  if (together(0, 2) && apart(1, 0)) return {cross(0, 1), cross(2, 1)};
  if (together(0, 1) && apart(2, 0)) return {cross(0, 2), cross(1, 2)};
  // One corner on the plane, the others on one side (touching) or apart (cut).
  if (d[0] == 0 && together(1, 2)) return {c[0]};
  if (d[1] == 0 && together(0, 2)) return {c[1]};
  if (d[2] == 0 && together(0, 1)) return {c[2]};
  if (d[0] == 0 && apart(1, 2)) return {c[0], cross(2, 1)};
  if (d[1] == 0 && apart(0, 2)) return {c[1], cross(0, 2)};
  if (d[2] == 0 && apart(0, 1)) return {c[2], cross(0, 1)};
  // An edge on the plane.
  if (d[0] == 0 && d[1] == 0) return {c[0], c[1]};
  if (d[1] == 0 && d[2] == 0) return {c[1], c[2]};
  if (d[2] == 0 && d[0] == 0) return {c[2], c[0]};
  return {};
}

TLine3D TTriangle::Intersect(const TTriangle& Triangle) const {
  const TPlane ownPlane = Plane();
  const TPlane otherPlane = Triangle.Plane();
  const std::array<float, 3> dT = SignedDistances(otherPlane);
  const std::array<float, 3> dU = Triangle.SignedDistances(ownPlane);
  if (AllOneSide(dT) || AllZero(dT) || AllOneSide(dU)) return TLine3D::Invalid();
  const TLine3D st = TLine3D::Create(Intersect(otherPlane));
  const TLine3D su = TLine3D::Create(Triangle.Intersect(ownPlane));
  if (!st.Valid() || !su.Valid()) return TLine3D::Invalid();

  // The overlap of the two cut segments.
  TFixedArray<TCoOrd, 2> r;
  const auto add = [&r](const TCoOrd& p) {
    if (!TCoOrdArrayHelper::Contains(r, p)) r.push_back(p);
    return r.full();
  };
  if (st.InRangeCoOrd(su.StartPoint())) add(su.StartPoint());
  if (st.InRangeCoOrd(su.EndPoint()) && add(su.EndPoint())) return TLine3D::Create(r);
  if (su.InRangeCoOrd(st.StartPoint()) && add(st.StartPoint())) return TLine3D::Create(r);
  if (su.InRangeCoOrd(st.EndPoint()) && add(st.EndPoint())) return TLine3D::Create(r);
  return TLine3D::Invalid();
}

void TTriangle::Rotate(float AYaw, float APitch, float ARoll) {
  *this = *this * TMatrix3D::CreateRotationYawPitchRoll(AYaw, APitch, ARoll);
}

TTriangle operator*(const TTriangle& A, const TMatrix3D& B) {
  if (!A.Valid()) return A;
  return {A.FCoOrds[0] * B, A.FCoOrds[1] * B, A.FCoOrds[2] * B};
}

void TTriangle::WriteTriangleCoOrd(const QString& FileName) const {
  TTextFile file;
  if (!file.OpenWrite(FileName)) throw EFileError(file.ErrorText());
  const QString blank = QStringLiteral(" ");
  for (const TCoOrd& c : CoOrds())
    file.WriteLine(FloatToStr(c.x) + blank + FloatToStr(c.y) + blank + FloatToStr(c.z) + blank);
  file.Close();
}

// ---- splitting ----

TTriangles TTriangle::GenerateTriangles(std::span<const TCoOrd> CoOrds) {
  // The fans of TCoOrdArrayHelper::GetTriangle, the corners taken in place.
  TTriangles result;
  const TCoOrd* a = CoOrds.data();
  switch (CoOrds.size()) {
    case 3:
      result.push_back({a[0], a[1], a[2]});
      break;
    case 4:
      result.push_back({a[0], a[1], a[2]});
      result.push_back({a[0], a[2], a[3]});
      break;
    case 5:
      result.push_back({a[0], a[1], a[4]});
      result.push_back({a[1], a[2], a[4]});
      result.push_back({a[2], a[3], a[4]});
      break;
    default:
      break;
  }
  return result;
}

TTriangles TTriangle::TrianglesSign(int ASign) const {
  const TCoOrd* c = FCoOrds.data();
  if (std::isnan(c[0].z) || std::isnan(c[1].z) || std::isnan(c[2].z)) return {};
  const int s[3] = {Sign(c[0].z), Sign(c[1].z), Sign(c[2].z)};
  if (s[0] != ASign && s[1] != ASign && s[2] != ASign) return {};
  // The zero crossing of the edge i -> j.
  const auto zero = [&](int i, int j) {
    const double t = c[i].z / (c[i].z - c[j].z);
    return c[i] + t * (c[j] - c[i]);
  };
  TFixedArray<TCoOrd, 4> polygon;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if (s[i] == 0) {
      polygon.push_back(c[i]);
    } else if (s[i] == ASign) {
      polygon.push_back(c[i]);
      if (s[j] != 0 && s[j] != ASign) polygon.push_back(zero(i, j));
    } else if (s[j] != 0 && s[j] == ASign) {
      polygon.push_back(zero(i, j));
    }
  }
  // The polygon is convex with three or four points: the fan covers it.
  return GenerateTriangles(polygon);
}

TTriangles TTriangle::TrianglesElevation(double Elevation) const {
  if (!FValid) return {};
  // The level against the corners themselves (the Single elevation limits
  // would move it by up to half a step of single precision).
  const double lowest = std::min({FCoOrds[0].z, FCoOrds[1].z, FCoOrds[2].z});
  const double highest = std::max({FCoOrds[0].z, FCoOrds[1].z, FCoOrds[2].z});
  if (!(lowest <= Elevation && Elevation <= highest)) return {*this};
  // The corners with the contour's crossings strictly inside the edges.
  TFixedArray<TCoOrd, 6> polygon;
  TFixedArray<bool, 6> crossing;
  for (int i = 0; i < 3; ++i) {
    const TCoOrd& p = FCoOrds[i];
    const TCoOrd& q = FCoOrds[(i + 1) % 3];
    polygon.push_back(p);
    crossing.push_back(false);
    // The edge does not hold the elevation at an end (ContainsElevation)
    // and spans it (InElevationRange).
    if (!SameValue(p.z, Elevation) && !SameValue(q.z, Elevation) &&
        std::min(p.z, q.z) <= Elevation && Elevation <= std::max(p.z, q.z)) {
      polygon.push_back(EdgeCoOrd(p, q, Elevation));
      crossing.push_back(true);
    }
  }
  // The fan must start where the contour leaves from: at the corner alone on
  // its side (between the two crossings), or at the corner on the contour
  // (opposite the one crossing). Started anywhere else, one fan triangle
  // would reach across the contour and mix the two sides.
  const std::size_t n = polygon.size();
  std::size_t start = 0;
  if (n == 5) {
    for (std::size_t i = 0; i < n; ++i)
      if (!crossing[i] && crossing[(i + 1) % n] && crossing[(i + n - 1) % n]) start = i;
  } else if (n == 4) {
    for (std::size_t i = 0; i < n; ++i)
      if (crossing[i]) start = (i + 2) % n;
  }
  TFixedArray<TCoOrd, 6> fan;
  for (std::size_t i = 0; i < n; ++i) fan.push_back(polygon[(start + i) % n]);
  return GenerateTriangles(fan);
}

// The pieces of TrianglesSign in closed form: the same polygon and the same
// fan, each piece's plan area taken as the triangle's times the share its
// corners' weights give (corners and zero crossings of the edges), so that
// cut and fill over a surface build no triangles at all. Each piece counts
// its area only when its own volume is not zero, as VolumeArea counts the
// pieces.
TVolumeArea TTriangle::VolumeAreaSign(int ASign, double RatioBaseSlopeArea, double RatioModelSlopeArea) const {
  TVolumeArea result;
  const double z[3] = {FCoOrds[0].z, FCoOrds[1].z, FCoOrds[2].z};
  if (std::isnan(z[0]) || std::isnan(z[1]) || std::isnan(z[2])) return result;
  const int s[3] = {Sign(z[0]) * ASign, Sign(z[1]) * ASign, Sign(z[2]) * ASign};  // 1 in, -1 out, 0 on
  const int in = (s[0] > 0) + (s[1] > 0) + (s[2] > 0);
  const int out = (s[0] < 0) + (s[1] < 0) + (s[2] < 0);
  if (in == 0) return result;
  const double area = PlanArea();
  // Share of the edge from i towards j at its zero crossing, and the z there
  // (as TrianglesSign computes the crossing of the edge i -> j).
  const auto share = [&z](int i, int j) { return z[i] / (z[i] - z[j]); };
  const auto crossing = [&z, &share](int i, int j) { return z[i] + share(i, j) * (z[j] - z[i]); };
  const auto piece = [&result, area](double Share, double ZSum) {
    const double pieceArea = area * Share;
    const double volume = pieceArea * ZSum / 3;
    if (!IsZero(volume)) result.AreaPlan += pieceArea;
    result.Volume += volume;
  };
  if (out == 0) {
    piece(1, z[0] + z[1] + z[2]);
  } else if (out == 2) {
    // One corner in: the triangle at that corner.
    const int k = s[0] > 0 ? 0 : (s[1] > 0 ? 1 : 2), i = (k + 1) % 3, j = (k + 2) % 3;
    piece(share(k, i) * share(k, j), z[k] + crossing(k, i) + crossing(j, k));
  } else if (in == 1) {
    // One corner in, one out, one on zero: the triangle at the corner in,
    // cut off at the crossing of its edge with the corner out.
    const int k = s[0] > 0 ? 0 : (s[1] > 0 ? 1 : 2), o = s[0] < 0 ? 0 : (s[1] < 0 ? 1 : 2);
    const bool forward = o == (k + 1) % 3;  // the loop meets that edge from the corner in
    const double fromIn = forward ? share(k, o) : 1 - share(o, k);
    piece(fromIn, z[k] + z[3 - k - o] + (forward ? crossing(k, o) : crossing(o, k)));
  } else {
    // One corner out: a quadrilateral, fanned from its first point as
    // GenerateTriangles fans it.
    const int k = s[0] < 0 ? 0 : (s[1] < 0 ? 1 : 2);
    if (k == 0) {  // X01, C1, C2, X20
      const double a = 1 - share(0, 1), b = share(2, 0), z01 = crossing(0, 1), z20 = crossing(2, 0);
      piece(a, z01 + z[1] + z[2]);
      piece((1 - a) * b, z01 + z[2] + z20);
    } else if (k == 1) {  // C0, X01, X12, C2
      const double u = share(0, 1), t = share(1, 2), z01 = crossing(0, 1), z12 = crossing(1, 2);
      piece(u * t, z[0] + z01 + z12);
      piece(1 - t, z[0] + z12 + z[2]);
    } else {  // C0, C1, X12, X20
      const double v = share(1, 2), t = share(2, 0), z12 = crossing(1, 2), z20 = crossing(2, 0);
      piece(v, z[0] + z[1] + z12);
      piece((1 - v) * (1 - t), z[0] + z12 + z20);
    }
  }
  result.AreaSlopeBase = RatioBaseSlopeArea * result.AreaPlan;
  result.AreaSlopeModel = RatioModelSlopeArea * result.AreaPlan;
  return result;
}

TVolumeArea TTriangle::VolumeAreaFill(double RatioBaseSlopeArea, double RatioModelSlopeArea) const {
  return VolumeAreaSign(1, RatioBaseSlopeArea, RatioModelSlopeArea);
}

TVolumeArea TTriangle::VolumeAreaCut(double RatioBaseSlopeArea, double RatioModelSlopeArea) const {
  return VolumeAreaSign(-1, RatioBaseSlopeArea, RatioModelSlopeArea);
}

double TTriangle::VolumeFill() const { return VolumeAreaSign(1, 1, 1).Volume; }
double TTriangle::VolumeCut() const { return VolumeAreaSign(-1, 1, 1).Volume; }

namespace TTriangleArrayHelper {

TVolumeArea VolumeArea(std::span<const TTriangle> Triangles, double RatioBaseSlopeArea, double RatioModelSlopeArea) {
  TVolumeArea result;
  for (const TTriangle& t : Triangles) {
    const double volume = t.Volume();
    if (!IsZero(volume)) result.AreaPlan += t.PlanArea();
    result.Volume += volume;
  }
  result.AreaSlopeBase = RatioBaseSlopeArea * result.AreaPlan;
  result.AreaSlopeModel = RatioModelSlopeArea * result.AreaPlan;
  return result;
}

TCutFill VolumeAreaCutFill(std::span<const TTriangle> Triangles, double RatioBaseSlopeArea,
                           double RatioModelSlopeArea) {
  TCutFill result;
  for (const TTriangle& t : Triangles) {
    result.Cut.Add(t.VolumeAreaCut(RatioBaseSlopeArea, RatioModelSlopeArea));
    result.Fill.Add(t.VolumeAreaFill(RatioBaseSlopeArea, RatioModelSlopeArea));
  }
  return result;
}

std::vector<TTriangle> TrianglesElevation(std::span<const TTriangle> Triangles, double Elevation) {
  std::vector<TTriangle> result;
  result.reserve(Triangles.size() * 2);
  for (const TTriangle& t : Triangles)
    for (const TTriangle& piece : t.TrianglesElevation(Elevation)) result.push_back(piece);
  return result;
}

}  // namespace TTriangleArrayHelper
