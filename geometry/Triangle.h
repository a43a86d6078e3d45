// The triangle value of the terrain model: elevation of its plane at a plan
// point, plan and sloping areas, normal and plane, prism volumes down to
// z = 0, contour-band polygons, cuts by a plane and by another triangle,
// and the splitting at z = 0 (cut and fill) and at an elevation.
//
// A triangle holds its three corners in place; results of a few points or
// pieces come back in fixed arrays, so nothing here touches the heap apart
// from the array helper that concatenates the pieces of many triangles.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "geometry/FixedArray.h"
#include "geometry/Lines.h"
#include "geometry/Vectors.h"
#include "geometry/VolumeArea.h"

class QString;
class TTriangle;

// The pieces of one split triangle: at most three.
using TTriangles = TFixedArray<TTriangle, 3>;
// The contour-band polygon of a triangle: up to three corners and two
// crossings per edge.
using TBandPolygon = TFixedArray<TCoOrd, 9>;

class TTriangle {
 public:
  // A triangle without corners: not Valid, and not to be asked for its
  // elevation, limits, areas or volumes.
  TTriangle() = default;
  TTriangle(const TCoOrd& C0, const TCoOrd& C1, const TCoOrd& C2) : FCoOrds{C0, C1, C2}, FValid(true) { SetLimits(); }
  // Three corners make the triangle; any other count gives one without corners.
  static TTriangle Create(std::span<const TCoOrd> ACoOrds);

  bool Valid() const { return FValid; }
  const TCoOrd& CoOrd(int Index) const { return FCoOrds[Index]; }
  std::span<const TCoOrd> CoOrds() const { return {FCoOrds.data(), FValid ? FCoOrds.size() : 0}; }
  // Lowest and highest corner z, in single precision.
  const TLimits& ElevationLimits() const { return FElevationLimits; }

  // Some corner lies above / below the elevation.
  bool Above(double Elevation) const;
  bool Below(float Elevation) const;
  float MaxElevation() const;
  float MinElevation() const;
  // The band Start..End reaches the triangle's elevations (1e-5 tolerance).
  bool InElevationRange(double StartElevation, double EndElevation) const;
  // Corners at or above the elevation are brought down to it.
  void SetMaxElevation(float Elevation);

  // z of the triangle's plane at CoOrd's plan position (the point need not
  // lie inside), rounded to single precision. A triangle standing vertical
  // or degenerate in plan gives an infinite or NaN value.
  float Elevation(const TCoOrd& CoOrd) const {
    const TCoOrd& p0 = FCoOrds[0];
    const TCoOrd u = p0 - FCoOrds[1];
    const TCoOrd v = FCoOrds[1] - FCoOrds[2];
    double a = u.y * v.z - u.z * v.y;
    double b = u.z * v.x - u.x * v.z;
    double c = u.x * v.y - u.y * v.x;
    double e = a * p0.x + b * p0.y + c * p0.z;
    if (c != 0) {
      a /= c, b /= c, e /= c;
      c = 1;
    }
    return static_cast<float>((e - a * CoOrd.x - b * CoOrd.y) / c);
  }

  double PlanArea() const {
    const TCoOrd u = FCoOrds[1] - FCoOrds[0];
    const TCoOrd v = FCoOrds[2] - FCoOrds[0];
    return 0.5 * std::fabs(u.x * v.y - u.y * v.x);
  }
  double SlopeArea() const;
  // SlopeArea / PlanArea: 1 for a level triangle.
  double RatioAreaSlope() const { return SlopeArea() / PlanArea(); }
  // Signed volume of the prism between the triangle and z = 0.
  double Volume() const { return PlanArea() * (FCoOrds[0].z + FCoOrds[1].z + FCoOrds[2].z) / 3; }
  // The prism volume when the mean z (in single precision) is positive
  // (fill), respectively negative (cut); 0 otherwise.
  double FillVolume() const;
  double CutVolume() const;
  // Unit normal of (C1 - C0) x (C2 - C0): z > 0 for corners anticlockwise in
  // plan. ValueIndex is not used.
  TVector3 Normal(int ValueIndex = 0) const;
  TPlane Plane() const { return TPlane::Create(FCoOrds[0], FCoOrds[1], FCoOrds[2]); }
  // Point left of or on every directed edge A->B, B->C, C->A (no tolerance):
  // inside an anticlockwise triangle or on its edges.
  static bool PointInside(const TCoOrd& Point, const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, const TCoOrd& CoOrd3);

  // The polygon of the triangle between the two elevations, in corner order;
  // fewer than three points when the band only touches the triangle. Corners
  // and levels are compared as given (double precision), so bands that meet
  // at a level share its crossings and split the triangle without a gap.
  TBandPolygon ElevationIntersections(double LowerElevation, double UpperElevation) const;
  // The part of the triangle lying in the plane: nothing, a corner, a
  // segment, or the whole triangle.
  TFixedArray<TCoOrd, 3> Intersect(const TPlane& Plane) const;
  // The segment along which the two triangles intersect; NaN ends when they
  // do not.
  TLine3D Intersect(const TTriangle& Triangle) const;

  // Turns the corners by the yaw-pitch-roll rotation (TMatrix3D::CreateRotationYawPitchRoll).
  void Rotate(float AYaw, float APitch, float ARoll);
  // The corners transformed by the upper-left 3 x 3 of the matrix.
  friend TTriangle operator*(const TTriangle& A, const TMatrix3D& B);
  // A text file of the corners, one line each: x, y and z, each followed by
  // a blank. Raises EFileError when the file cannot be written.
  void WriteTriangleCoOrd(const QString& FileName) const;

  // ---- splitting: cut and fill ----

  // The fan triangles over a polygon of three to five points (none for other sizes).
  static TTriangles GenerateTriangles(std::span<const TCoOrd> CoOrds);
  // The part of the triangle whose z has the sign ASign (1 or -1), triangulated.
  TTriangles TrianglesSign(int ASign) const;
  TTriangles FillTriangles() const { return TrianglesSign(1); }
  TTriangles CutTriangles() const { return TrianglesSign(-1); }
  // The triangle split along the contour at the elevation; each piece lies
  // wholly on one side of it.
  TTriangles TrianglesElevation(double Elevation) const;
  TVolumeArea VolumeAreaFill(double RatioBaseSlopeArea, double RatioModelSlopeArea) const;
  TVolumeArea VolumeAreaCut(double RatioBaseSlopeArea, double RatioModelSlopeArea) const;
  // Volume of the prism part above, respectively below, z = 0.
  double VolumeFill() const;
  double VolumeCut() const;

 private:
  void SetLimits();
  // VolumeArea of TrianglesSign (ASign), in closed form.
  TVolumeArea VolumeAreaSign(int ASign, double RatioBaseSlopeArea, double RatioModelSlopeArea) const;
  // Signed distances of the corners from the plane (single precision, tiny
  // values made exactly 0); only their signs and zeros are used.
  std::array<float, 3> SignedDistances(const TPlane& Plane) const;

  std::array<TCoOrd, 3> FCoOrds{};
  TLimits FElevationLimits;
  bool FValid = false;
};

// Operations on an array of triangles.
namespace TTriangleArrayHelper {

// Plan area of the triangles with a volume, slope areas by the two ratios,
// and the summed volume.
TVolumeArea VolumeArea(std::span<const TTriangle> Triangles, double RatioBaseSlopeArea, double RatioModelSlopeArea);
// Cut (negative volume) and fill (positive) summed over the triangles.
TCutFill VolumeAreaCutFill(std::span<const TTriangle> Triangles, double RatioBaseSlopeArea, double RatioModelSlopeArea);
// Every triangle split at the elevation, the pieces in array order.
std::vector<TTriangle> TrianglesElevation(std::span<const TTriangle> Triangles, double Elevation);

}  // namespace TTriangleArrayHelper
