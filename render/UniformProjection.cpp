/*
 * Turns the window's shape, the margins and either a limits rectangle or two spheres into the
 * matrix from view space to GL space. SetView stores the planes and, in 3D, what it takes from the
 * spheres; GenerateMatrix works from those stored values, so a changed sphere needs both calls, in
 * that order. The matrices are laid out for row vectors, with the translation in the fourth row.
 */
#include "render/UniformProjection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/SysUtils.h"

TUniformProjection::TUniformProjection() : TUniformMatrix("projection") {}

float TUniformProjection::WindowAspectRatio() const { return FAspectRatioWin ? *FAspectRatioWin : 1.0f; }

double TUniformProjection::GLRenderRatio() const {
  return (static_cast<double>(GLWidth()) - FGLMargins.GLWidth()) /
         (static_cast<double>(GLHeight()) - FGLMargins.GLHeight());
}

// A window ratio of 1.5 with margins of 0.4 across and 0.2 up gives 1.5 * 1.6 / 1.8 = 1.33.
float TUniformProjection::AspectRatio() const {
  return static_cast<float>(WindowAspectRatio() * GLRenderRatio());
}

// The corners are not sorted: for the default range Top is -1 here but 1 in GLRectWindow.
TRectF TUniformProjection::GetGLLimits() const {
  TRectF r;
  r.Left = GetglMinX();
  r.Top = GetglMinY();
  r.Right = GetglMaxX();
  r.Bottom = GetglMaxY();
  return r;
}

int TUniformProjection::GetWindowHeight() const {
  if (!FAspectRatioWin || *FAspectRatioWin == 0) return 0;
  return static_cast<int>(Round(static_cast<double>(GetWindowWidth()) / *FAspectRatioWin));
}

float TUniformProjection::GLHeight() const { return std::fabs(GetglMaxY() - GetglMinY()); }

float TUniformProjection::GLWidth() const { return std::fabs(GetglMaxX() - GetglMinX()); }

TRectF TUniformProjection::GLRectWindow() const {
  TRectF r;
  r.Left = std::min(GetglMinX(), GetglMaxX());
  r.Right = std::max(GetglMinX(), GetglMaxX());
  r.Top = std::max(GetglMinY(), GetglMaxY());
  r.Bottom = std::min(GetglMinY(), GetglMaxY());
  return r;
}

TRectF TUniformProjection::GLRectData() const {
  TRectF r = GLRectWindow();
  r.Left += FGLMargins.Left();
  r.Right -= FGLMargins.Right();
  r.Bottom += FGLMargins.Bottom();
  r.Top -= FGLMargins.Top();
  return r;
}

// A NaN x or y fails the comparisons and counts as outside.
bool TUniformProjection::InGLRange(const TPoint3D& GLCoOrd) const {
  const TRectF r = GLRectWindow();
  return r.Left <= GLCoOrd.X && GLCoOrd.X <= r.Right && r.Bottom <= GLCoOrd.Y && GLCoOrd.Y <= r.Top;
}

TUniformProjection2D::TUniformProjection2D(TLocationLimits* ALimits) : Limits(ALimits) {
  FNearPlane = -1;
  FFarPlane = 1;
}

void TUniformProjection2D::SetView(float, float) {
  FNearPlane = 1;
  FFarPlane = 100000;
}

namespace {
// The start and width of one axis of the limits. A range without width
// (coinciding corners, equal typed bounds, a new graph's zero limits) or
// without numbers is shown as one unit about its centre, so the matrix
// stays finite.
std::pair<double, double> ShownRange(double Min, double Max) {
  const double width = Max - Min;
  // Reversed bounds fail this test too: 3 to 1 is shown as 1.5 to 2.5.
  if (std::isfinite(width) && width > 0) return {Min, width};
  const double centre = 0.5 * (Min + Max);
  return {std::isfinite(centre) ? centre - 0.5 : -0.5, 1.0};
}
}  // namespace

void TUniformProjection2D::GenerateMatrix() {
  const auto [minX, deltaX] = ShownRange(Limits->Minimum.x, Limits->Maximum.x);
  const auto [minY, deltaY] = ShownRange(Limits->Minimum.y, Limits->Maximum.y);
  // An area whose maximum lies below its minimum mirrors that axis: the
  // limits start at its minimum and grow towards its maximum, and the
  // margins are kept inside it either way.
  const double sx = GetglMaxX() < GetglMinX() ? -1 : 1, sy = GetglMaxY() < GetglMinY() ? -1 : 1;
  // Limits 10 to 30 with margins 0.2 left and 0.1 right give 1.7 / 20 = 0.085. The x offset below
  // is then 0.2 - 1 - 0.85 = -1.65, which puts 10 at -0.8 and 30 at 0.9.
  const double m11 = (static_cast<double>(GetglMaxX()) - GetglMinX() - sx * FGLMargins.GLWidth()) / deltaX;
  const double m22 = (static_cast<double>(GetglMaxY()) - GetglMinY() - sy * FGLMargins.GLHeight()) / deltaY;
  const double depth = static_cast<double>(FNearPlane) - FFarPlane;
  FMatrix = TMatrix3D::Identity();
  FMatrix(1, 1) = static_cast<float>(m11);
  FMatrix(2, 2) = static_cast<float>(m22);
  // Depth runs from 0 at view z = -near to 1 at view z = -far.
  FMatrix(3, 3) = static_cast<float>(1 / depth);
  FMatrix(4, 1) = static_cast<float>(sx * (sx > 0 ? FGLMargins.Left() : FGLMargins.Right()) + GetglMinX() - minX * m11);
  FMatrix(4, 2) = static_cast<float>(sy * (sy > 0 ? FGLMargins.Bottom() : FGLMargins.Top()) + GetglMinY() - minY * m22);
  FMatrix(4, 3) = static_cast<float>(FNearPlane / depth);
}

TGLUniformProjection3D::TGLUniformProjection3D(std::shared_ptr<ISphere> ASphereView,
                                               std::shared_ptr<ISphere> ASphereData)
    : FSphereData(std::move(ASphereData)), FSphereView(std::move(ASphereView)) {}

void TGLUniformProjection3D::SetView(float VerticalExaggeration, float ViewDistance) {
  FNearPlane = 10;
  // Distances 500 and 50, exaggeration 5 and data diameter 200 put the far plane at 1550. A NaN
  // diameter, from a data sphere that is not valid, makes the plane NaN.
  FFarPlane = static_cast<float>(static_cast<double>(ViewDistance) + FSphereData->Distance(FSphereView->GetCentroid()) +
                                 static_cast<double>(VerticalExaggeration) * FSphereData->GetDiameter());
}

void TGLUniformProjectionOrthographic::SetView(float VerticalExaggeration, float ViewDistance) {
  TGLUniformProjection3D::SetView(VerticalExaggeration, ViewDistance);
  const float r = FSphereView->GetRadius();
  // Uses the margins and the window's ratio, so both must be set before this call. Radius 100 and
  // ratio 2 give y from 50 down to -50.
  const float a = AspectRatio();
  FMinX = -r;
  FMaxX = r;
  FMinY = r / a;
  FMaxY = -r / a;
}

void TGLUniformProjectionOrthographic::GenerateMatrix() {
  const double depth = static_cast<double>(FNearPlane) - FFarPlane;
  FMatrix = TMatrix3D::Identity();
  // Margins only reduce the scale: with the symmetric range from SetView the view centre stays at
  // GL 0 even when the left and right margins differ.
  FMatrix(1, 1) = static_cast<float>(GLRenderWidth() / (static_cast<double>(FMaxX) - FMinX));
  // The y range spans the data area's height, so that a world unit covers as
  // many pixels up as across whatever the margins.
  FMatrix(2, 2) = static_cast<float>(GLRenderHeight() / (static_cast<double>(FMinY) - FMaxY));
  FMatrix(3, 3) = static_cast<float>(1 / depth);
  FMatrix(4, 1) = static_cast<float>((static_cast<double>(FMinX) + FMaxX) / (static_cast<double>(FMinX) - FMaxX));
  FMatrix(4, 2) = static_cast<float>((static_cast<double>(FMinY) + FMaxY) / (static_cast<double>(FMaxY) - FMinY));
  FMatrix(4, 3) = static_cast<float>(FNearPlane / depth);
}

void TGLUniformProjectionPerspective::SetView(float VerticalExaggeration, float ViewDistance) {
  TGLUniformProjection3D::SetView(VerticalExaggeration, ViewDistance);
  // Half the angle, where the 3D views' FFoV is the whole one: radius 100 at distance 200 stores
  // atan(0.5) = 0.464.
  FFieldOfView = static_cast<float>(std::atan2(static_cast<double>(FSphereView->GetRadius()), ViewDistance));
}

// The planes must already be set, as equal planes make the depth terms divide by zero. The next
// SetView replaces the angle.
void TGLUniformProjectionPerspective::SetFieldOfView(float Value) {
  FFieldOfView = Value;
  GenerateMatrix();
}

void TGLUniformProjectionPerspective::GenerateMatrix() {
  const float s = (GLWidth() - FGLMargins.GLWidth()) / GLWidth();
  const double nearPlane = FNearPlane, farPlane = FFarPlane;
  // With s = 0.8 and a tangent of 0.5 this is 1.6, so a point 100 aside at distance 200 lands at
  // 1.6 * 100 / 200 = 0.8.
  const double m11 = s / std::tan(static_cast<double>(FFieldOfView));
  FMatrix = TMatrix3D::Identity();
  FMatrix(1, 1) = static_cast<float>(m11);
  // The window's own aspect ratio keeps pixels square when the margins
  // take more of the width than of the height.
  FMatrix(2, 2) = static_cast<float>(m11 * WindowAspectRatio());
  FMatrix(3, 3) = static_cast<float>(farPlane / (nearPlane - farPlane));
  // Makes w equal to -z, the distance in front of the camera that GL divides by. Planes 10 and
  // 1010 give -1.01 and -10.1 in column 3, hence depth 0 at z = -10 and 1 at z = -1010.
  FMatrix(3, 4) = -1;
  FMatrix(4, 3) = static_cast<float>(nearPlane * farPlane / (nearPlane - farPlane));
  FMatrix(4, 4) = 0;
}
