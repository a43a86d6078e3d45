/*
 * Places the cameras and turns their positions into view matrices. In 3D, radius = distance *
 * tan(FFoV / 2) ties three values: SetDistance solves it for the angle, the perspective camera's
 * SetFoV for the radius and its SetView for the distance. That camera stores no angles but derives
 * them from FViewFrom and the target. The 2D view moves the limits it shares with the projection
 * instead. Setting a distance or an angle only moves the camera, so GenerateMatrix has to follow.
 */
#include "render/UniformView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/Matrix3D.h"

namespace {
constexpr double UniformViewDegrees = std::numbers::pi / 180;
}  // namespace

// The rotate action of the views stops at 89.99 degrees for the same reason.
const double TGLUniformViewPerspective::MaxVerticalAngle = 89.99 * UniformViewDegrees;

TGLUniformView::TGLUniformView() : TUniformMatrix("view") { TGLUniformView::InitialiseDefaults(); }

double TGLUniformView::GetAngleVertical() const { return std::numbers::pi / 2; }

TGLUniformView3D::TGLUniformView3D(std::shared_ptr<ISphere> ASphereView)
    : FFoV(static_cast<float>(30 * UniformViewDegrees)), FSphereView(std::move(ASphereView)) {}

void TGLUniformView3D::SetDistance(double Value) {
  // The whole angle: radius 100 at distance 100 gives 90 degrees.
  FFoV = static_cast<float>(2 * std::atan2(static_cast<double>(FSphereView->GetRadius()), Value));
}

void TGLUniformView3D::GenerateMatrix() {
  const TPoint3D o = OriginNearTarget();
  const TCoOrd origin(o.X, o.Y, o.Z);
  // The origin comes off in double precision, before the narrowing to float: near 463000 a float
  // moves in steps of 0.03.
  SetMatrixAbout(o, TMatrix3DHelper::CreateLookAt((FViewFrom - origin).GLCoOrd(), (GetViewTo() - origin).GLCoOrd(),
                                                  TPoint3D{0, 0, 1}));
}

// The given matrix holds its whole translation, so an origin left from GenerateMatrix would shift
// the picture.
void TGLUniformView3D::SetMatrix(const TMatrix3D& Value) {
  FMatrix = FGLMatrix = Value;
  FGLOrigin = {};
}

TPoint3D TGLUniformView3D::OriginNearTarget() const {
  const TCoOrd t = GetViewTo();
  // Whole numbers up to 16777216 are exact in a float, so such an origin adds no rounding of its
  // own; 155000.4 gives 155000.
  const auto whole = [](double Value) { return std::isfinite(Value) ? static_cast<float>(std::round(Value)) : 0.0f; };
  return {whole(t.x), whole(t.y), whole(t.z)};
}

void TGLUniformView3D::SetMatrixAbout(const TPoint3D& Origin, const TMatrix3D& AboutOrigin) {
  FGLOrigin = Origin;
  FGLMatrix = AboutOrigin;
  // FMatrix takes world coordinates, FGLMatrix those with the origin already taken off; the three
  // fields must change together.
  FMatrix = TMatrix3DHelper::Multiply(TMatrix3DHelper::CreateTranslation(-Origin.X, -Origin.Y, -Origin.Z), AboutOrigin);
}

TGLUniformViewPerspective::TGLUniformViewPerspective(std::shared_ptr<ISphere> ASphereView,
                                                     std::shared_ptr<ISphere> ASphereData)
    : TGLUniformView3D(std::move(ASphereView)), FSphereData(std::move(ASphereData)) {
  InitialiseDefaults();
  // Looking 10 degrees down towards +x and +y, the camera sits at the target plus (-69.6, -69.6,
  // 17.4).
  SetViewDistAngle(100, -10 * UniformViewDegrees, 45 * UniformViewDegrees);
}

// The direction of sight in the x-y plane, with negative angles raised by a full turn: -90 degrees
// is returned as 270.
double TGLUniformViewPerspective::GetAngleHorizontal() const {
  if (IsZero(GetDistance())) return 0;
  const TCoOrd t = GetViewTo();
  const double dx = t.x - FViewFrom.x, dy = t.y - FViewFrom.y;
  double angle;
  if (IsZero(dx))
    angle = (dy > 0 ? 1 : dy < 0 ? -1 : 0) * std::numbers::pi / 2;
  else
    angle = std::atan2(dy, dx);
  while (angle < 0) angle += 2 * std::numbers::pi;
  return angle;
}

double TGLUniformViewPerspective::GetAngleVertical() const {
  const double distance = GetDistance();
  if (IsZero(distance)) return 0;
  // Negative when the camera is above its target. Rounding could push the quotient just past 1,
  // where asin gives NaN.
  return std::asin(std::clamp((GetViewTo().z - FViewFrom.z) / distance, -1.0, 1.0));
}

void TGLUniformViewPerspective::SetAngleHorizontal(double Value) {
  if (SameValue(Value, GetAngleHorizontal())) return;
  SetViewDistAngle(GetDistance(), GetAngleVertical(), Value);
}

void TGLUniformViewPerspective::SetAngleVertical(double Value) {
  const double angle = std::clamp(Value, -MaxVerticalAngle, MaxVerticalAngle);
  if (SameValue(angle, GetAngleVertical())) return;
  SetViewDistAngle(GetDistance(), angle, GetAngleHorizontal());
}

void TGLUniformViewPerspective::SetDistance(double Value) {
  TGLUniformView3D::SetDistance(Value);
  // The angles are read from the old position before the camera moves; once the distance is 0 they
  // read as 0 and the direction is lost.
  SetViewDistAngle(Value, GetAngleVertical(), GetAngleHorizontal());
}

void TGLUniformViewPerspective::SetFoV(float Value) {
  FFoV = Value;
  // The camera stays and the sphere changes: 90 degrees at distance 200 gives radius 200.
  FSphereView->SetRadius(static_cast<float>(GetDistance() * std::tan(static_cast<double>(Value) / 2)));
}

void TGLUniformViewPerspective::SetRotation(float Yaw, float Pitch) {
  SetViewDistAngle(GetDistance(), Pitch, Yaw);
  GenerateMatrix();
}

void TGLUniformViewPerspective::SetView() {
  const double vertical = GetAngleVertical(), horizontal = GetAngleHorizontal();
  // Radius 100 at a field of view of 30 degrees gives 100 / tan(15 degrees) = 373.
  SetViewDistAngle(FSphereView->GetRadius() / std::tan(static_cast<double>(FFoV) / 2), vertical, horizontal);
  GenerateMatrix();
}

void TGLUniformViewPerspective::SetViewDistAngle(double Distance, double VerticalAngle, double HorizontalAngle) {
  // Straight down or up the look-at's up vector lies along the line of sight
  // and the view matrix would be NaN.
  const double vertical = std::clamp(VerticalAngle, -MaxVerticalAngle, MaxVerticalAngle);
  const TCoOrd t = GetViewTo();
  const double h = Distance * std::cos(vertical);
  // The angles describe the line from camera to target, hence the minus signs; a negative vertical
  // angle puts the camera higher.
  FViewFrom = TCoOrd(t.x - h * std::cos(HorizontalAngle), t.y - h * std::sin(HorizontalAngle),
                     t.z - Distance * std::sin(vertical));
}

void TGLUniformViewPerspective::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 4)) return;
  if (Action == rwWrite) {
    const TCoOrd target = GetViewTo();
    // The first four values are constants that reading ignores, but they keep the distance at
    // index 4.
    const double values[10] = {0,        0,        10,       0,
                               GetDistance(), target.x, target.y, target.z,
                               GetAngleVertical(), GetAngleHorizontal()};
    for (double value : values) Stream.WriteValue(value);
    return;
  }
  // Everything is read before anything changes, so that a short stream
  // leaves the camera as it was.
  double values[10];
  for (double& value : values) Stream.ReadValue(value);
  const double distance = values[4];
  // The target goes first, as the camera is placed relative to it. With a valid data sphere,
  // SetFoV at the end gives the view sphere the data sphere's radius.
  SetViewTo(TCoOrd(values[5], values[6], values[7]));
  SetViewDistAngle(distance, values[8], values[9]);
  // Without data yet there is no sphere to frame: the field of view stays.
  if (FSphereData && FSphereData->Valid() && distance > 0)
    SetFoV(static_cast<float>(2 * std::atan(static_cast<double>(FSphereData->GetRadius()) / distance)));
}

void TGLUniformViewPlan::SetDistance(double Value) {
  TGLUniformView3D::SetDistance(Value);
  FViewFrom = GetViewTo() + TCoOrd(0, 0, Value);
}

void TGLUniformViewPlan::SetView() {
  // Follows the target sideways but keeps the camera's height.
  const TCoOrd t = GetViewTo();
  FViewFrom = TCoOrd(t.x, t.y, FViewFrom.z);
}

void TGLUniformViewPlan::GenerateMatrix() {
  const TPoint3D o = OriginNearTarget();
  const TCoOrd eye = FViewFrom - TCoOrd(o.X, o.Y, o.Z);
  // No rotation is needed, as view space already looks along -z with y up.
  SetMatrixAbout(o, TMatrix3DHelper::CreateTranslation(static_cast<float>(-eye.x), static_cast<float>(-eye.y),
                                                       static_cast<float>(-eye.z)));
}

TGLUniformView2D::TGLUniformView2D(double, TLocationLimits* ALimits) : Limits(ALimits) {
  SetViewTo(Limits->Centroid());
  SetView();
}

void TGLUniformView2D::SetViewTo(const TCoOrd& Value) {
  // The half sizes are taken before either corner changes, since they depend on both. Limits 0 to
  // 10 moved to 20 become 15 to 25.
  const double dx = Limits->DeltaX() / 2, dy = Limits->DeltaY() / 2, dz = Limits->DeltaZ() / 2;
  Limits->Minimum = TCoOrd(Value.x - dx, Value.y - dy, Value.z - dz);
  Limits->Maximum = TCoOrd(Value.x + dx, Value.y + dy, Value.z + dz);
}

// Moves only the camera; the limits, and with them the scale shown, stay.
void TGLUniformView2D::SetDistance(double Value) { FViewFrom = GetViewTo() + TCoOrd(0, 0, Value); }

void TGLUniformView2D::SetView() { FViewFrom = GetViewTo() + TCoOrd(0, 0, 1); }
