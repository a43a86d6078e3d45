// View spheres, projection, camera and model uniforms without a GL context:
// the matrices they build, the angles and distances they report, and their
// stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "render/Matrix3D.h"
#include "render/Sphere.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"

namespace {
constexpr double CameraTestPi = std::numbers::pi;
constexpr double CameraTestDegree = CameraTestPi / 180;

// The cameras and projections take shared spheres, so a test that keeps its own handle can see
// what a camera writes back, such as a new view radius.
std::shared_ptr<TSphere> MakeCameraSphere(const TCoOrd& Centre, float Radius) {
  auto sphere = std::make_shared<TSphere>();
  sphere->SetCentroid(Centre);
  sphere->SetRadius(Radius);
  return sphere;
}

// The result keeps its W component undivided. Callers checking a perspective matrix must divide by
// W themselves, while affine results can be read directly.
TVector3D ApplyMatrix(const TMatrix3D& M, const TPoint3D& P) { return TMatrix3DHelper::Transform(P, M); }

// One NaN or infinity in any cell fails the check. This is how the camera tests notice a
// degenerate up vector, whose cross product with the line of sight vanishes and spoils the
// normalisation.
bool AllFiniteMatrix(const TMatrix3D& M) {
  for (const auto& row : M.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// Gives the expected stream contents as the values' own memory bytes, packed one after another
// with no count or padding. Callers name T explicitly because lists such as 0, 10, asin(0.8) mix
// ints and doubles and could not be deduced, and because T decides how many bytes each value
// takes.
template <class T>
std::vector<uint8_t> StoredBytesOf(std::initializer_list<T> Values) {
  std::vector<uint8_t> bytes;
  for (T v : Values) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  return bytes;
}
}  // namespace

TEST(Matrix3D, InverseUndoesAProjectionViewModelChain) {
  using namespace TMatrix3DHelper;
  TMatrix3D projection;
  // Cell access with parentheses counts from 1, while the raw m array counts from 0. The -1 at (3,
  // 4) with the 0 at (4, 4) makes W equal to -z, so the chain under test is a true perspective and
  // not merely affine.
  projection(1, 1) = 1.7f, projection(2, 2) = 3.1f, projection(3, 3) = -1.02f, projection(3, 4) = -1;
  projection(4, 3) = -10.1f, projection(4, 4) = 0;
  const TMatrix3D view = CreateLookAt({-50, 30, 80}, {5, 6, 7}, {0, 0, 1});
  const TMatrix3D model = Multiply(CreateScaling(1, 1, 5), TMatrix3D::CreateRotationYawPitchRoll(0.3f, 0.2f, 0.1f));
  // Points are row vectors, so the leftmost factor acts first: model, then view, then projection.
  // Swapping the operands would give a different transform.
  const TMatrix3D m = Multiply(Multiply(model, view), projection);
  const TMatrix3D identity = Multiply(m, Inverse(m));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(identity.m[i][j], i == j ? 1 : 0, 1e-4) << i << j;

  const TPoint3D p{12, -7, 3};
  // A TPoint3D has no room for W, so the round trip returns to p only when each pass divides by
  // its own W. The inverse is tested here as a point mapping, not just as a matrix product.
  const TPoint3D back = TransformPoint(TransformPoint(p, m), Inverse(m));
  EXPECT_NEAR(back.X, p.X, 1e-3);
  EXPECT_NEAR(back.Y, p.Y, 1e-3);
  EXPECT_NEAR(back.Z, p.Z, 1e-3);

  // A flattening matrix (the axes arrow's projection) has no inverse.
  EXPECT_TRUE(std::isnan(Inverse(CreateScaling(1, 1, 0)).m[0][0]));
}

TEST(Matrix3D, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
  // The target lies 5 units due north of the eye at the same height, with +z as up. Each probe
  // point below therefore differs from the eye or the target along one axis, and its view
  // coordinate can be read off directly.
  const TMatrix3D m = TMatrix3DHelper::CreateLookAt({10, 20, 30}, {10, 25, 30}, {0, 0, 1});
  const TVector3D eye = ApplyMatrix(m, {10, 20, 30});
  EXPECT_NEAR(eye.X, 0, 1e-5);
  EXPECT_NEAR(eye.Y, 0, 1e-5);
  EXPECT_NEAR(eye.Z, 0, 1e-5);
  const TVector3D target = ApplyMatrix(m, {10, 25, 30});
  EXPECT_NEAR(target.Z, -5, 1e-5);  // in front of the eye
  const TVector3D above = ApplyMatrix(m, {10, 25, 31});
  EXPECT_NEAR(above.Y, 1, 1e-5);  // +z up on the screen
  const TVector3D east = ApplyMatrix(m, {11, 25, 30});
  EXPECT_NEAR(east.X, 1, 1e-5);  // looking north, east is to the right
}

TEST(Sphere, LimitsValidityAndCopies) {
  TSphere sphere;
  EXPECT_FALSE(sphere.Valid());
  EXPECT_EQ(sphere.GetCentroid(), TCoOrd(0, 0, 0));
  const TLocationLimits none = sphere.GetLimits();
  EXPECT_TRUE(std::isnan(none.Minimum.x) && std::isnan(none.Minimum.z) && std::isnan(none.Maximum.y));

  // The radius is half the longest side, not half the diagonal: a 10 x 4 x 2 box gives 5, centred
  // on (5, 2, 1).
  sphere.SetLimits(TLocationLimits::Create({0, 0, 0}, {10, 4, 2}));
  EXPECT_TRUE(sphere.Valid());
  EXPECT_EQ(sphere.GetCentroid(), TCoOrd(5, 2, 1));
  EXPECT_EQ(sphere.GetRadius(), 5);
  EXPECT_EQ(sphere.GetDiameter(), 10);
  // Limits taken back from a sphere are the cube around it, not the box it was set from: 2 - 5 =
  // -3 and 2 + 5 = 7 in y, 1 - 5 = -4 and 1 + 5 = 6 in z.
  const TLocationLimits cube = sphere.GetLimits();
  EXPECT_EQ(cube.Minimum, TCoOrd(0, -3, -4));
  EXPECT_EQ(cube.Maximum, TCoOrd(10, 7, 6));
  // Distance is measured to the centroid and not to the surface, so a point inside the sphere
  // still gives a positive value: 4 - 1 = 3.
  EXPECT_FLOAT_EQ(sphere.Distance({5, 2, 4}), 3);

  TSphere copy;
  sphere.AssignTo(copy);
  EXPECT_EQ(copy.GetCentroid(), sphere.GetCentroid());
  EXPECT_EQ(copy.GetRadius(), 5);
  copy.SetRadius(1);
  EXPECT_EQ(sphere.GetRadius(), 5);  // independent after the copy

  // Invalidating leaves the centroid in place. Code that needs to know whether a sphere is usable
  // must ask Valid() and not look at its centre.
  sphere.Invalidate();
  EXPECT_FALSE(sphere.Valid());
  EXPECT_EQ(sphere.GetCentroid(), TCoOrd(5, 2, 1));
  EXPECT_TRUE(std::isnan(sphere.GetLimits().Maximum.x));

  // A centroid that is not a point makes the sphere invalid whatever the radius.
  copy.SetCentroid(TCoOrd::Invalid());
  EXPECT_FALSE(copy.Valid());
}

TEST(UniformProjection, RectanglesRangesAndWindowSize) {
  TLocationLimits limits = TLocationLimits::Create({0, 0, 0}, {10, 5, 0});
  TUniformProjection2D projection(&limits);
  EXPECT_EQ(projection.Dimensions(), 2);
  EXPECT_EQ(projection.GetWindowWidth(), 0);
  EXPECT_EQ(projection.GetWindowHeight(), 0);

  // The margins are given as left, right, top, bottom and are cut from the -1 to 1 square: -1 +
  // 0.1 = -0.9, 1 - 0.2 = 0.8, 1 - 0.3 = 0.7 and -1 + 0.4 = -0.6.
  projection.SetGLMargins(TGLMargins::Create(0.1f, 0.2f, 0.3f, 0.4f));
  const TRectF data = projection.GLRectData();
  EXPECT_FLOAT_EQ(data.Left, -0.9f);
  EXPECT_FLOAT_EQ(data.Right, 0.8f);
  EXPECT_FLOAT_EQ(data.Top, 0.7f);
  EXPECT_FLOAT_EQ(data.Bottom, -0.6f);
  EXPECT_FLOAT_EQ(projection.GLRenderWidth(), 1.7f);
  EXPECT_FLOAT_EQ(projection.GLRenderHeight(), 1.3f);
  // The full GL limits ignore the margins set above. Their Top is the smaller y, whereas
  // GLRectData has Top above Bottom, so the two rectangles cannot be swapped for one another
  // without minding the sign.
  const TRectF limitsGL = projection.GetGLLimits();
  EXPECT_EQ(limitsGL.Left, -1);
  EXPECT_EQ(limitsGL.Top, -1);
  EXPECT_EQ(limitsGL.Right, 1);
  EXPECT_EQ(limitsGL.Bottom, 1);

  // The range includes its edges, and Z plays no part: a point with Z of 5 or -5 is still inside
  // when X and Y are.
  struct Case {
    TPoint3D P;
    bool In;
  } cases[] = {{{1, 1, 5}, true},   {{-1, -1, -5}, true}, {{1, 0, 0}, true},       {{0, -1, 0}, true},
               {{1.0001f, 0, 0}, false}, {{0, -1.0001f, 0}, false}, {{0, 0, 0}, true}};
  for (const Case& c : cases) EXPECT_EQ(projection.InGLRange(c.P), c.In) << c.P.X << " " << c.P.Y;

  int width = 1001;
  float aspect = 2;
  // The projection keeps pointers to the host's width and aspect ratio, so both variables must
  // outlive its use. The height is derived on each call as width / aspect.
  projection.SetWidthWin(&width);
  projection.SetAspectRatioWin(&aspect);
  EXPECT_EQ(projection.GetWidthWin(), &width);
  EXPECT_EQ(projection.GetWindowWidth(), 1001);
  EXPECT_EQ(projection.GetWindowHeight(), 500);  // 500.5 goes to the even neighbour
  width = 1003;
  EXPECT_EQ(projection.GetWindowHeight(), 502);  // 501.5 likewise; the host's width is read live
  // A zero aspect ratio, as a window without a size may have, must give height 0 and not the
  // result of a division by zero.
  aspect = 0;
  EXPECT_EQ(projection.GetWindowHeight(), 0);
}

TEST(UniformProjection, TwoDimensionalMatrixFillsTheDataArea) {
  TLocationLimits limits = TLocationLimits::Create({0, 0, 0}, {10, 5, 0});
  TUniformProjection2D projection(&limits);
  EXPECT_EQ(projection.GetNearPlane(), -1);
  EXPECT_EQ(projection.GetFarPlane(), 1);
  // The 2D projection answers SetView with planes of its own, 1 and 100000; neither is one of the
  // arguments passed here.
  projection.SetView(7, 123);
  EXPECT_EQ(projection.GetNearPlane(), 1);
  EXPECT_EQ(projection.GetFarPlane(), 100000);

  struct Case {
    TGLMargins Margins;
  } cases[] = {{TGLMargins()}, {TGLMargins::Create(0.1f, 0.2f, 0.3f, 0.4f)}};
  for (const Case& c : cases) {
    projection.SetGLMargins(c.Margins);
    projection.GenerateMatrix();
    const TRectF data = projection.GLRectData();
    // The lower left corner of the limits must land on the data area's left and bottom, the upper
    // right on its right and top. With the second margins x is scaled by 1.7 / 10 = 0.17 and y by
    // 1.3 / 5 = 0.26, each axis on its own.
    const TVector3D low = ApplyMatrix(projection.GetMatrix(), {0, 0, 0});
    const TVector3D high = ApplyMatrix(projection.GetMatrix(), {10, 5, 0});
    EXPECT_NEAR(low.X, data.Left, 1e-6);
    EXPECT_NEAR(low.Y, data.Bottom, 1e-6);
    EXPECT_NEAR(high.X, data.Right, 1e-6);
    EXPECT_NEAR(high.Y, data.Top, 1e-6);
  }
}

// A range without width (a window zoom on one line, equal typed bounds, a
// new graph's zero limits) is shown one unit wide about its value, so the
// matrix stays finite and the value lands in the middle of the data area.
TEST(UniformProjection, TwoDimensionalMatrixShowsARangeWithoutWidthAboutItsValue) {
  // No margins are set, so the centre of the data area is (0, 0). For the reversed row only the
  // middle value is checked, (6 + 2) / 2 = 4 and (8 + 2) / 2 = 5, which says nothing about the
  // direction the axis runs.
  struct Case {
    const char* Name;
    TLocationLimits Limits;
    TPoint3D Point;  // drawn at the centre of the area
  } cases[] = {
      {"all zero", TLocationLimits::Zero(), {0, 0, 0}},
      {"flat in x", TLocationLimits::Create({4, 0, 0}, {4, 10, 0}), {4, 5, 0}},
      {"flat in y", TLocationLimits::Create({0, 7, 0}, {10, 7, 0}), {5, 7, 0}},
      {"reversed", TLocationLimits::Create({6, 8, 0}, {2, 2, 0}), {4, 5, 0}},
  };
  for (const Case& c : cases) {
    TLocationLimits limits = c.Limits;
    TUniformProjection2D projection(&limits);
    projection.GenerateMatrix();
    const TVector3D centre = ApplyMatrix(projection.GetMatrix(), c.Point);
    EXPECT_NEAR(centre.X, 0, 1e-6) << c.Name;
    EXPECT_NEAR(centre.Y, 0, 1e-6) << c.Name;
  }
}

// A world unit must cover as many pixels up as across, or circles come out
// as ellipses. Pixels across per unit: m11 x width / 2; up: m22 x height / 2.
TEST(UniformProjection, ThreeDimensionalPixelsAreSquareWhateverTheMargins) {
  struct Case {
    const char* Name;
    int Width, Height;
    TGLMargins Margins;
  } cases[] = {
      {"no margins", 800, 400, TGLMargins()},
      {"equal margins", 800, 400, TGLMargins::Create(0.1f, 0.1f, 0.1f, 0.1f)},
      {"wide side margins", 800, 400, TGLMargins::Create(0.4f, 0.2f, 0.05f, 0.05f)},
      {"tall window, deep bottom margin", 300, 900, TGLMargins::Create(0.05f, 0.05f, 0.1f, 0.6f)},
  };
  auto view = MakeCameraSphere({100, 200, 10}, 50);
  auto data = MakeCameraSphere({100, 200, 10}, 80);
  for (const Case& c : cases) {
    int width = c.Width;
    float aspect = static_cast<float>(c.Width) / static_cast<float>(c.Height);
    TGLUniformProjectionOrthographic ortho(view, data);
    TGLUniformProjectionPerspective perspective(view, data);
    // Both projections go through the base class pointer, so the same calls in the same order are
    // checked for each. Window size and margins come before GenerateMatrix because the matrix
    // depends on them.
    for (TGLUniformProjection3D* projection : {static_cast<TGLUniformProjection3D*>(&ortho),
                                               static_cast<TGLUniformProjection3D*>(&perspective)}) {
      projection->SetWidthWin(&width);
      projection->SetAspectRatioWin(&aspect);
      projection->SetGLMargins(c.Margins);
      projection->SetView(5, 400);
      projection->GenerateMatrix();
      const TMatrix3D m = projection->GetMatrix();
      // The tolerance is scaled by the pixel size itself, making it a relative check that suits
      // both the wide and the tall window. At 800 x 400, for example, m22 has to be twice m11.
      EXPECT_NEAR(m(1, 1) * c.Width, m(2, 2) * c.Height, 1e-4 * m(1, 1) * c.Width) << c.Name;
      // The last row holds the translation for row vectors. Zeros there mean that uneven margins
      // change the scale but add no sideways or upward shift.
      EXPECT_EQ(m(4, 1), 0) << c.Name;
      EXPECT_EQ(m(4, 2), 0) << c.Name;
    }
    // The orthographic view sphere fills the render width.
    EXPECT_NEAR(ortho.GetMatrix()(1, 1) * 2 * 50, ortho.GLRenderWidth(), 1e-5) << c.Name;
  }
}

TEST(UniformProjection, ThreeDimensionalPlanesAndFieldOfView) {
  auto view = MakeCameraSphere({0, 0, 0}, 100);
  auto data = MakeCameraSphere({30, 40, 0}, 20);
  int width = 640;
  float aspect = 1.6f;
  TGLUniformProjectionPerspective perspective(view, data);
  EXPECT_EQ(perspective.Dimensions(), 3);
  EXPECT_EQ(perspective.FontAspectRatio(), 1);
  perspective.SetWidthWin(&width);
  perspective.SetAspectRatioWin(&aspect);
  perspective.SetView(5, 100);
  EXPECT_EQ(perspective.GetNearPlane(), 10);
  EXPECT_FLOAT_EQ(perspective.GetFarPlane(), 100 + 50 + 5 * 40);  // distance + centre offset + 5 x diameter
  // The depth is far minus near: 350 - 10 = 340. The centre offset behind the 350 is the distance
  // between the two sphere centres, sqrt(30 x 30 + 40 x 40) = 50.
  EXPECT_FLOAT_EQ(perspective.PlaneDepth(), 340);
  EXPECT_FLOAT_EQ(perspective.FieldOfView(), static_cast<float>(CameraTestPi / 4));
  perspective.GenerateMatrix();
  const TMatrix3D m = perspective.GetMatrix();
  // The projection treats its field of view as the angle from the axis to the side edge: m11 is 1
  // / tan(pi / 4) = 1. The camera's GetFoV, in contrast, is the full angle across. The y scale
  // follows as m11 times the aspect ratio, 1.6.
  EXPECT_NEAR(m(1, 1), 1, 1e-6);
  EXPECT_NEAR(m(2, 2), 1.6, 1e-6);
  EXPECT_EQ(m(3, 4), -1);
  EXPECT_EQ(m(4, 4), 0);
  // The near plane lands on depth 0, the far plane on 1.
  const TVector3D nearPoint = ApplyMatrix(m, {0, 0, -10});
  // Since W is -z, the depths are divided by 10 at the near plane and by 350 at the far one. Depth
  // runs from 0 to 1 here, not from -1 to 1.
  const TVector3D farPoint = ApplyMatrix(m, {0, 0, -350});
  EXPECT_NEAR(nearPoint.Z / nearPoint.W, 0, 1e-6);
  EXPECT_NEAR(farPoint.Z / farPoint.W, 1, 1e-5);

  perspective.SetFieldOfView(static_cast<float>(CameraTestPi / 8));
  EXPECT_NEAR(perspective.GetMatrix()(1, 1), 1 / std::tan(CameraTestPi / 8), 1e-5);  // set rebuilds

  TGLUniformProjectionOrthographic ortho(view, data);
  ortho.SetWidthWin(&width);
  ortho.SetAspectRatioWin(&aspect);
  ortho.SetView(1, 100);
  EXPECT_EQ(ortho.MinX(), -100);
  EXPECT_EQ(ortho.MaxX(), 100);
  // Half the view height is the radius over the aspect ratio, 100 / 1.6 = 62.5. MinY is the
  // positive one, so y is listed from the top edge down.
  EXPECT_FLOAT_EQ(ortho.MinY(), 62.5f);
  EXPECT_FLOAT_EQ(ortho.MaxY(), -62.5f);
  ortho.GenerateMatrix();
  const TVector3D nearOrtho = ApplyMatrix(ortho.GetMatrix(), {0, 0, -10});
  EXPECT_NEAR(nearOrtho.Z, 0, 1e-6);
}

TEST(UniformView, NewPerspectiveCameraStandsSouthWestAndAbove) {
  auto view = MakeCameraSphere({0, 0, 0}, 10);
  TGLUniformViewPerspective camera(view, MakeCameraSphere({0, 0, 0}, 10));
  EXPECT_TRUE(camera.GetDepthTest());
  // From distance 100 and 10 degrees of elevation: z is 100 x sin 10 = 17.365, and the ground
  // distance 98.481 divided by sqrt 2 gives 69.636 on each axis. A negative vertical angle means
  // looking down on the target.
  const TCoOrd eye = camera.GetViewFrom();
  EXPECT_NEAR(eye.x, -69.636, 1e-3);
  EXPECT_NEAR(eye.y, -69.636, 1e-3);
  EXPECT_NEAR(eye.z, 17.365, 1e-3);
  EXPECT_NEAR(camera.GetAngleVertical(), -10 * CameraTestDegree, 1e-12);
  EXPECT_NEAR(camera.GetAngleHorizontal(), 45 * CameraTestDegree, 1e-12);
  EXPECT_NEAR(camera.GetDistance(), 100, 1e-12);
  EXPECT_NEAR(camera.GetFoV(), 30 * CameraTestDegree, 1e-7);
  EXPECT_EQ(camera.GetWidth(), 20);
  EXPECT_EQ(camera.AspectRatio(), 1);

  // The plan camera reports a quarter turn as a positive vertical angle, although its eye stands
  // above the target. The sign does not follow the perspective camera's, where looking down is
  // negative.
  TGLUniformViewPlan plan(view);
  EXPECT_FALSE(plan.GetDepthTest());
  EXPECT_EQ(plan.GetAngleHorizontal(), 0);
  EXPECT_EQ(plan.GetAngleVertical(), CameraTestPi / 2);
}

TEST(UniformView, HorizontalAngleByQuadrant) {
  auto view = MakeCameraSphere({0, 0, 0}, 10);
  TGLUniformViewPerspective camera(view, view);
  // The angle is the direction from the eye to the target, counterclockwise from +x and kept
  // within 0 to 2 pi. An eye at (5, 5) looks along (-1, -1), hence 5 pi / 4. An eye straight above
  // or on the target has no such direction and reports 0.
  struct Case {
    TCoOrd Eye;
    double Angle;
  } cases[] = {{{0, 5, 0}, 3 * CameraTestPi / 2},  // due north of the target: looking south
               {{0, -5, 0}, CameraTestPi / 2},     {{-5, 0, 3}, 0},         {{5, 0, 0}, CameraTestPi},
               {{5, 5, 0}, 5 * CameraTestPi / 4},  {{0, 0, 7}, 0},          {{0, 0, 0}, 0}};
  for (const Case& c : cases) {
    camera.SetViewFrom(c.Eye);
    EXPECT_NEAR(camera.GetAngleHorizontal(), c.Angle, 1e-12) << c.Eye.x << " " << c.Eye.y;
  }
  camera.SetViewFrom({0, 0, 0});
  EXPECT_EQ(camera.GetAngleVertical(), 0);  // the eye on the target
}

// Straight down or up the up vector lies along the line of sight: the
// camera stops short of it, as the rotate action does, and its matrix stays
// a matrix.
TEST(UniformView, VerticalAngleStopsShortOfStraightDownOrUp) {
  auto view = MakeCameraSphere({10, 20, 30}, 10);
  TGLUniformViewPerspective camera(view, view);
  struct Case {
    double Asked, Expected;
  } cases[] = {{-CameraTestPi / 2, -TGLUniformViewPerspective::MaxVerticalAngle},
               {CameraTestPi / 2, TGLUniformViewPerspective::MaxVerticalAngle},
               {2.0, TGLUniformViewPerspective::MaxVerticalAngle},
               {-0.5, -0.5}};
  // One camera serves all the cases, so each starts from the angle left by the one before, and the
  // unchanged distance shows that clamping does not accumulate drift. The 2.0 row is past the
  // vertical and is clamped, not carried over to the other side.
  for (const Case& c : cases) {
    camera.SetAngleVerical(c.Asked);
    camera.GenerateMatrix();
    EXPECT_NEAR(camera.GetAngleVertical(), c.Expected, 1e-9) << c.Asked;
    EXPECT_TRUE(AllFiniteMatrix(camera.GetMatrix())) << c.Asked;
    EXPECT_NEAR(camera.GetDistance(), 100, 1e-9) << c.Asked;
  }
  // The last hundredth of a degree is enough for a usable up vector: at distance 100 the eye stays
  // about 0.017 units off the vertical line through the target.
  EXPECT_NEAR(TGLUniformViewPerspective::MaxVerticalAngle, 89.99 * CameraTestDegree, 1e-15);

  // The same holds for a pitch from the rotate action and for a direct placement.
  camera.SetRotation(static_cast<float>(CameraTestPi / 3), static_cast<float>(-CameraTestPi / 2));
  EXPECT_TRUE(AllFiniteMatrix(camera.GetMatrix()));
  // The arguments are distance, vertical angle, horizontal angle. Looking up puts the eye below
  // the target, at z = 30 - 50 = -20; stopping 0.01 degrees short moves z by less than 1e-6, so
  // the tolerance still holds.
  camera.SetViewDistAngle(50, CameraTestPi / 2, 0);  // looking straight up from below
  camera.GenerateMatrix();
  EXPECT_TRUE(AllFiniteMatrix(camera.GetMatrix()));
  EXPECT_NEAR(camera.GetViewFrom().z, 30 - 50, 1e-6);
}

TEST(UniformView, SettingTheCurrentAngleMovesNothing) {
  auto view = MakeCameraSphere({1, 2, 3}, 10);
  TGLUniformViewPerspective camera(view, view);
  camera.SetViewDistAngle(77, -0.3, 1.1);
  const TCoOrd eye = camera.GetViewFrom();
  // The comparison below is exact, so setting an angle to its current value must not send the eye
  // through sines and cosines again, where rounding could shift it slightly.
  camera.SetAngleHorizontal(camera.GetAngleHorizontal());
  camera.SetAngleVerical(camera.GetAngleVertical());
  EXPECT_EQ(camera.GetViewFrom(), eye);
  camera.SetAngleHorizontal(2.0);
  EXPECT_NEAR(camera.GetAngleHorizontal(), 2.0, 1e-12);
  EXPECT_NEAR(camera.GetAngleVertical(), -0.3, 1e-12);
  EXPECT_NEAR(camera.GetDistance(), 77, 1e-9);
}

TEST(UniformView, PerspectiveFramingDistanceAndFieldOfView) {
  auto view = MakeCameraSphere({0, 0, 0}, 1);
  TGLUniformViewPerspective camera(view, view);
  camera.SetView();
  EXPECT_NEAR(camera.GetDistance(), 3.732, 1e-3);  // 1 / tan 15 degrees
  EXPECT_NEAR(camera.GetAngleVertical(), -10 * CameraTestDegree, 1e-9);
  EXPECT_TRUE(AllFiniteMatrix(camera.GetMatrix()));

  // A new distance keeps the view sphere and pays with the field of view: radius 1 seen from 10
  // away spans 2 atan(1 / 10). SetFoV further down does the reverse, keeping the eye and resizing
  // the sphere.
  camera.SetDistance(10);
  EXPECT_NEAR(camera.GetDistance(), 10, 1e-12);
  EXPECT_NEAR(camera.GetFoV(), 2 * std::atan2(1.0, 10.0), 1e-7);
  EXPECT_NEAR(camera.GetAngleHorizontal(), 45 * CameraTestDegree, 1e-9);

  // A wider field of view frames more of the world from the same place.
  const TCoOrd eye = camera.GetViewFrom();
  camera.SetFoV(static_cast<float>(CameraTestPi / 2));
  EXPECT_EQ(camera.GetViewFrom(), eye);
  // The new radius is distance x tan(FoV / 2) = 10 x tan 45 degrees = 10. It is written into the
  // shared sphere, so everything else holding that sphere sees it.
  EXPECT_NEAR(view->GetRadius(), 10, 1e-5);
}

TEST(UniformView, PlanAndGraphCameras) {
  auto view = MakeCameraSphere({100, 200, 5}, 10);
  TGLUniformViewPlan plan(view);
  plan.SetDistance(50);
  EXPECT_EQ(plan.GetViewFrom(), TCoOrd(100, 200, 55));
  plan.GenerateMatrix();
  const TVector3D target = ApplyMatrix(plan.GetMatrix(), {100, 200, 5});
  EXPECT_EQ(target.X, 0);
  EXPECT_EQ(target.Y, 0);
  EXPECT_EQ(target.Z, -50);
  // After the target moves, SetView brings the eye over it in x and y but keeps the eye's height:
  // z stays 55 although the target is now at 0.
  plan.SetViewTo({110, 190, 0});
  plan.SetView();
  EXPECT_EQ(plan.GetViewFrom(), TCoOrd(110, 190, 55));

  TLocationLimits limits = TLocationLimits::Create({0, 0, 0}, {10, 4, 2});
  TGLUniformView2D graph(500, &limits);
  EXPECT_EQ(graph.GetViewFrom(), TCoOrd(5, 2, 2));
  EXPECT_EQ(graph.GetWidth(), 10);
  EXPECT_EQ(graph.GetHeight(), 4);
  // Moving the graph's target rewrites the caller's own limits, keeping their size: 10 wide about
  // 100 gives 95 to 105, and 4 high about 50 gives 48 to 52.
  graph.SetViewTo({100, 50, 1});
  EXPECT_EQ(limits.Minimum, TCoOrd(95, 48, 0));
  EXPECT_EQ(limits.Maximum, TCoOrd(105, 52, 2));
  graph.SetDistance(3);
  EXPECT_EQ(graph.GetViewFrom(), TCoOrd(100, 50, 4));
  graph.GenerateMatrix();
  // The eye stands at x = 100, yet the matrix holds no shift in x. The 2D projection places the
  // data from the limits, so a translation here would count the position twice.
  EXPECT_EQ(graph.GetMatrix().m[3][0], 0);
  EXPECT_EQ(graph.GetMatrix().m[0][0], 1);
}

// Ten Doubles: reserved 0, 0, the constant 10, reserved 0, the distance, the
// target x, y, z, the vertical and the horizontal angle.
TEST(UniformView, StoredPerspectiveCamera) {
  auto view = MakeCameraSphere({1, 2, 3}, 10);
  auto data = MakeCameraSphere({0, 0, 0}, 40);
  TGLUniformViewPerspective camera(view, data);
  // The eye 60 south of and 80 below the target: distance 100, the target
  // seen 0.8 of the way up, looking due north.
  camera.SetViewFrom({1, -58, -77});
  TMemoryStream stored;
  camera.StreamData(rwWrite, TFileVersion::Create(1, 4), stored);
  EXPECT_EQ(stored.Bytes(), StoredBytesOf<double>({0, 0, 10, 0, 100, 1, 2, 3, std::asin(0.8), CameraTestPi / 2}));

  // Reading ignores the reserved values, places the eye and frames the data.
  TMemoryStream file(StoredBytesOf<double>({7, 8, 9, 6, 160, 10, 20, 30, -0.25, 3.5}));
  auto otherView = MakeCameraSphere({0, 0, 0}, 1);
  TGLUniformViewPerspective loaded(otherView, data);
  loaded.StreamData(rwRead, TFileVersion::Create(1, 27), file);
  // Ten doubles of 8 bytes each. The position must end exactly there, because whatever follows the
  // camera in a file is read from that point.
  EXPECT_EQ(file.Position(), 80);
  EXPECT_EQ(loaded.GetViewTo(), TCoOrd(10, 20, 30));
  EXPECT_NEAR(loaded.GetDistance(), 160, 1e-9);
  EXPECT_NEAR(loaded.GetAngleVertical(), -0.25, 1e-12);
  EXPECT_NEAR(loaded.GetAngleHorizontal(), 3.5, 1e-12);
  // The field of view is not stored. It comes from the data sphere's radius 40 seen from 160 away,
  // about 28 degrees, and the view sphere grows from 1 to 40 to match.
  EXPECT_NEAR(loaded.GetFoV(), 2 * std::atan(40.0 / 160), 1e-7);
  EXPECT_NEAR(otherView->GetRadius(), 40, 1e-4);

  // A short record raises and leaves the camera where it was.
  TMemoryStream shortRecord(StoredBytesOf<double>({0, 0, 10, 0, 5, 1}));
  const TCoOrd eye = loaded.GetViewFrom();
  // The record ends after the target's x, when a distance and part of a target have already been
  // available. The eye can only stay put if nothing is applied before the whole record has been
  // read.
  EXPECT_THROW(loaded.StreamData(rwRead, TFileVersion::Create(1, 27), shortRecord), EReadError);
  EXPECT_EQ(loaded.GetViewFrom(), eye);
}

TEST(UniformView, StoredPerspectiveCameraFromVersion1_4) {
  // The minor version alone decides whether the record exists. Writing and reading have to agree
  // on it, or everything after the camera would be read from the wrong place.
  struct Case {
    int Minor;
    size_t Bytes;
  } cases[] = {{3, 0}, {4, 80}};
  for (const Case& c : cases) {
    auto view = MakeCameraSphere({0, 0, 0}, 10);
    TGLUniformViewPerspective camera(view, view);
    TMemoryStream stored;
    camera.StreamData(rwWrite, TFileVersion::Create(1, c.Minor), stored);
    EXPECT_EQ(stored.Bytes().size(), c.Bytes) << c.Minor;

    TMemoryStream file(StoredBytesOf<double>({0, 0, 10, 0, 30, 5, 5, 5, -1, 1}));
    const TCoOrd eye = camera.GetViewFrom();
    // The stream holds a full record even for version 1.3, so a position of 0 shows that the
    // reader left it alone and did not merely run out of data.
    camera.StreamData(rwRead, TFileVersion::Create(1, c.Minor), file);
    EXPECT_EQ(file.Position(), static_cast<int64_t>(c.Bytes)) << c.Minor;
    if (c.Bytes == 0)
      EXPECT_EQ(camera.GetViewFrom(), eye);
    else
      EXPECT_NEAR(camera.GetDistance(), 30, 1e-9);
  }
}

TEST(UniformModel, ZScaleAboutTheBaseThenRotationThenOffset) {
  int calls = 0;
  // The base is asked for through a function, so the counter can show whether it was called.
  // Heights stretch away from the base: 100 + (110 - 100) x 5 = 150, while a point at the base
  // stays at 100.
  TGLUniformModel model(5, [&] {
    ++calls;
    return TCoOrd(0, 0, 100);
  });
  model.GenerateMatrix();
  EXPECT_NEAR(ApplyMatrix(model.GetMatrix(), {3, 4, 110}).Z, 150, 1e-4);
  EXPECT_NEAR(ApplyMatrix(model.GetMatrix(), {3, 4, 100}).Z, 100, 1e-4);
  EXPECT_EQ(ApplyMatrix(model.GetMatrix(), {3, 4, 110}).X, 3);

  // Offset and rotation wait for GenerateMatrix.
  model.SetOffset({10, 0, 0});
  model.SetRotation(TRotation::Create(static_cast<float>(-CameraTestPi / 2), 0, 0));
  EXPECT_NEAR(ApplyMatrix(model.GetMatrix(), {1, 0, 100}).X, 1, 1e-6);
  model.GenerateMatrix();
  // The order matters: rotating first gives (0, 1) and then (10, 1). With the offset applied
  // first, the point (11, 0) would turn to (0, 11).
  const TVector3D turned = ApplyMatrix(model.GetMatrix(), {1, 0, 100});  // +x goes to +y, then moves 10 along x
  EXPECT_NEAR(turned.X, 10, 1e-5);
  EXPECT_NEAR(turned.Y, 1, 1e-5);
  EXPECT_NEAR(turned.Z, 100, 1e-4);

  TGLUniformModel turning(1, nullptr);
  turning.SetRotation(TRotation::Create(0, 0, static_cast<float>(-CameraTestPi / 2)));
  turning.GenerateMatrix();
  const TVector3D rolled = ApplyMatrix(turning.GetMatrix(), {1, 0, 0});  // +x goes to +z
  EXPECT_NEAR(rolled.X, 0, 1e-6);
  EXPECT_NEAR(rolled.Z, 1, 1e-6);

  // Scale 1: the base is never asked for.
  calls = 0;
  TGLUniformModel flat(1, [&] {
    ++calls;
    return TCoOrd(0, 0, 100);
  });
  flat.GenerateMatrix();
  EXPECT_EQ(calls, 0);
  // Without a base function the scale is kept but not applied.
  TGLUniformModel unbased(3, nullptr);
  unbased.GenerateMatrix();
  EXPECT_EQ(unbased.GetScaleZ(), 3);
  EXPECT_EQ(ApplyMatrix(unbased.GetMatrix(), {0, 0, 7}).Z, 7);
}

TEST(UniformModel, OnlyANewScaleRebuildsTheMatrix) {
  TGLUniformModel model(5, [] { return TCoOrd(0, 0, 0); });
  TMatrix3D marker;
  marker(4, 1) = 42;
  // The 42 is a marker that a rebuild would wipe out, since this model has no offset. It survives
  // setting the same scale and disappears with a new one, which tells a skipped rebuild from one
  // that gives equal values.
  model.SetMatrix(marker);
  model.SetScaleZ(5);
  EXPECT_EQ(model.GetMatrix()(4, 1), 42);
  model.SetScaleZ(2);
  EXPECT_EQ(model.GetMatrix()(4, 1), 0);
  EXPECT_EQ(model.GetMatrix()(3, 3), 2);
}

// The z scale: one Single, from version 1.24.
TEST(UniformModel, StoredZScaleFromVersion1_24) {
  TGLUniformModel model(2.5f, nullptr);
  TMemoryStream stored;
  model.StreamData(rwWrite, TFileVersion::Create(1, 24), stored);
  EXPECT_EQ(stored.Bytes(), StoredBytesOf<float>({2.5f}));

  struct Case {
    int Minor;
    float ScaleAfterRead;
    size_t Bytes;
  } cases[] = {{23, 5, 0}, {24, 7.5f, 4}};
  for (const Case& c : cases) {
    // The starting scale of 5 differs from the stored 7.5, so the result shows whether the value
    // was read. Before 1.24 the scale keeps its constructor value and no bytes are consumed.
    TGLUniformModel read(5, nullptr);
    TMemoryStream file(StoredBytesOf<float>({7.5f}));
    read.StreamData(rwRead, TFileVersion::Create(1, c.Minor), file);
    EXPECT_EQ(read.GetScaleZ(), c.ScaleAfterRead) << c.Minor;
    EXPECT_EQ(file.Position(), static_cast<int64_t>(c.Bytes)) << c.Minor;
    EXPECT_EQ(read.GetMatrix()(3, 3), 1) << c.Minor;  // reading does not rebuild

    TMemoryStream written;
    // Writing follows the same version limit as reading: nothing for 1.23 and 4 bytes for 1.24, so
    // a file saved for an older version keeps that version's layout.
    read.StreamData(rwWrite, TFileVersion::Create(1, c.Minor), written);
    EXPECT_EQ(written.Bytes().size(), c.Bytes) << c.Minor;
  }
}
