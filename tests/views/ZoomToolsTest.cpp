// The zoom, pan and rotate actions: point and window zooms on the limits of
// a 2D graph (in a view, driven by pixels) and on a view sphere, window
// corners in any order, corners that give no extent refused, snapping of
// the window's corners, panning that keeps the scene under the pointer and
// rotating with its pitch limit.
#include <QAction>
#include <cmath>
#include <numbers>

#include "geometry/SnapGraph.h"
#include "render/Sphere.h"
#include "render/UniformView.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/MAZoom.h"

namespace {

class ZoomToolsTest : public TViewTest {
 protected:
  void TearDown() override {
    ASSERT_TRUE(View->MakeCurrent());
    Host->MouseActionsCancel({matZoom, matDataList, matSystem});
    View->SetMouseAction(nullptr);
    TViewTest::TearDown();
  }
  void SetLimits(double X0, double Y0, double X1, double Y1) {
    Setup.Limits = TLocationLimits::Create({X0, Y0, 0}, {X1, Y1, 0});
    Host->SetViews();
  }
  template <class T>
  std::shared_ptr<T> Zoom() {
    EXPECT_TRUE(View->MakeCurrent());
    auto zoom = std::make_shared<T>(TShiftState{ssLeft}, matZoom, &Setup.Previous, &Setup.Limits, &Command);
    zoom->GetWorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
    zoom->GetScreenLocation = [this](const TPoint3D& P) { return View->ScreenLocation(P); };
    View->MouseActionAdd(matZoom, zoom);
    return zoom;
  }
  TPoint Pixel(double X, double Y) { return View->ScreenLocation({float(X), float(Y), 0}); }
  void Press(TPoint P) {
    View->MouseDown(Qt::LeftButton, {ssLeft}, P.X, P.Y);
    View->MouseUp(Qt::LeftButton, {}, P.X, P.Y);
  }
  static void ExpectLimits(const TLocationLimits& L, double X0, double Y0, double X1, double Y1, double Tolerance) {
    EXPECT_NEAR(L.Minimum.x, X0, Tolerance);
    EXPECT_NEAR(L.Minimum.y, Y0, Tolerance);
    EXPECT_NEAR(L.Maximum.x, X1, Tolerance);
    EXPECT_NEAR(L.Maximum.y, Y1, Tolerance);
  }
  QAction Command{QStringLiteral("Zoom")};
};

// In keeps the view's centre and halves its extent wherever the click
// lands; the previous limits hold the old ones; out doubles it back.
TEST_F(ZoomToolsTest, PointZoomsKeepTheCentre) {
  SetLimits(0, 0, 100, 50);
  Zoom<TMAZoomLimitsIn>();
  Press(Pixel(90, 5));
  ExpectLimits(Setup.Limits, 25, 12.5, 75, 37.5, 0);
  ExpectLimits(Setup.Previous, 0, 0, 100, 50, 0);
  EXPECT_EQ(Host->ActionsZoom.Count(), 1) << "the zoom stays on";
  View->MouseActionDispose(&Command);
  Zoom<TMAZoomLimitsOut>();
  Press(Pixel(30, 20));
  ExpectLimits(Setup.Limits, 0, 0, 100, 50, 0);
  ExpectLimits(Setup.Previous, 25, 12.5, 75, 37.5, 0);
}

// Two clicks give the corners in either order; the band follows between
// them; the action ends with the second corner.
TEST_F(ZoomToolsTest, WindowCornersInEitherOrder) {
  const double tolerance = 0.6;  // a pixel is half a unit across
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    SetLimits(0, 0, 100, 100);
    auto zoom = Zoom<TMAZoomLimitsWindow>();
    EXPECT_EQ(View->CurrentCursor(), crZoomWindow);
    const TPoint a = Pixel(20, 30), b = Pixel(70, 80);
    Press(reversed ? b : a);
    View->MouseMove({}, (reversed ? a : b).X, (reversed ? a : b).Y);
    EXPECT_TRUE(zoom->PointEndSet);
    Press(reversed ? a : b);
    ExpectLimits(Setup.Limits, 20, 30, 70, 80, tolerance);
    ExpectLimits(Setup.Previous, 0, 0, 100, 100, 0);
    EXPECT_EQ(Host->ActionsZoom.Count(), 0) << "complete: removed";
    zoom.reset();
    EXPECT_FALSE(Command.isChecked()) << "gone with its stack's reference";
  }
}

// Corners that give the view no extent are refused: the action waits for a
// proper second corner.
TEST_F(ZoomToolsTest, WindowOfNoExtentIsRefused) {
  SetLimits(0, 0, 100, 100);
  auto zoom = Zoom<TMAZoomLimitsWindow>();
  const TPoint a = Pixel(40, 40);
  for (TPoint second : {a, Pixel(80, 40), Pixel(40, 90)}) {
    Press(a);
    Press(second);
    ExpectLimits(Setup.Limits, 0, 0, 100, 100, 0);
    EXPECT_EQ(Host->ActionsZoom.Count(), 1);
    zoom->MouseCancel();
  }
  Press(a);
  Press(Pixel(60, 70));
  ExpectLimits(Setup.Limits, 40, 40, 60, 70, 0.6);
}

// With snapping on and window snapping allowed the band starts at the
// snapped point's pixel and the limits take the snapped coordinates.
TEST_F(ZoomToolsTest, WindowCornersSnap) {
  SetLimits(0, 0, 100, 100);
  class TSnapTo : public TSnapGraph {
   public:
    TClosestData Snap(const TCoOrd& CoOrd) override {
      return TClosestData::Create({std::round(CoOrd.x / 10) * 10, std::round(CoOrd.y / 10) * 10, 0}, nullptr);
    }
  } snap;
  snap.Active = true;
  snap.View->Zoom = true;
  auto zoom = Zoom<TMAZoomLimitsWindow>();
  zoom->Snap = &snap;
  Press(Pixel(21.5, 32));
  const TPoint start = Pixel(20, 30);
  EXPECT_NEAR(zoom->glPointStart.X, 2.0 * start.X / Width - 1, 1e-6);
  EXPECT_NEAR(zoom->glPointStart.Y, 1 - 2.0 * start.Y / Height, 1e-6);
  Press(Pixel(68, 81.5));
  ExpectLimits(Setup.Limits, 20, 30, 70, 80, 1e-9);
}

// The drawn band: a translucent rectangle over the data between the corner
// and the pointer, nothing outside it.
TEST_F(ZoomToolsTest, TheBandIsDrawn) {
  SetLimits(0, 0, 100, 100);
  Zoom<TMAZoomLimitsWindow>();
  Press(Pixel(10, 10));
  const TPoint to = Pixel(60, 60);
  View->MouseMove({}, to.X, to.Y);
  Draw();
  const QImage image = View->CopyToBitmap();
  const QPoint inside(Pixel(35, 35).X, Pixel(35, 35).Y), outside(Pixel(80, 80).X, Pixel(80, 80).Y);
  EXPECT_LT(image.pixelColor(inside).red(), 255);
  EXPECT_EQ(image.pixelColor(outside), QColor(Qt::white));
}

// A drag pans the scene with the pointer: the world point that was under
// the press lies under the release.
TEST_F(ZoomToolsTest, PanKeepsTheSceneUnderThePointer) {
  SetLimits(0, 0, 100, 100);
  auto pan = std::make_shared<TMAPan>(TShiftState{ssLeft}, matZoom, &Command);
  pan->RenderData = Host.get();
  View->MouseActionAdd(matZoom, pan);
  EXPECT_EQ(View->CurrentCursor(), crPan);
  const TPoint from = Pixel(50, 50), to = Pixel(70, 40);
  View->MouseDown(Qt::LeftButton, {ssLeft}, from.X, from.Y);
  View->MouseMove({ssLeft}, to.X, to.Y);
  View->MouseUp(Qt::LeftButton, {}, to.X, to.Y);
  const TCoOrd under = View->WorldCoOrd(to.X, to.Y);
  EXPECT_NEAR(under.x, 50, 0.6);
  EXPECT_NEAR(under.y, 50, 1.1);
  EXPECT_NEAR(Setup.Limits.DeltaX(), 100, 1e-9) << "the extent stays";
}

// --- Spheres (no view: the pointer's world point is given)

class SphereZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    View->SetCentroid({0, 0, 0});
    View->SetRadius(40);
  }
  std::shared_ptr<TSphere> View = std::make_shared<TSphere>(), Previous = std::make_shared<TSphere>();
  TCoOrd Pointer{10, 20, 5};
};

TEST_F(SphereZoomTest, ClickCentresAndScales) {
  TMAZoomSphereIn in({ssLeft}, matZoom, Previous, View, nullptr);
  in.GetWorldCoOrd = [this](int, int) { return Pointer; };
  EXPECT_EQ(in.MouseAction(maMouseDown, {ssLeft}, {1, 1}, {100, 100}), masWorking);
  EXPECT_EQ(View->GetCentroid().x, 10);
  EXPECT_EQ(View->GetCentroid().z, 5);
  EXPECT_EQ(View->GetRadius(), 20);
  EXPECT_EQ(Previous->GetRadius(), 40);
  Pointer = TCoOrd::Invalid();
  in.MouseAction(maMouseDown, {ssLeft}, {1, 1}, {100, 100});
  EXPECT_EQ(View->GetRadius(), 20) << "no point, no zoom";
  TMAZoomSphereOut out({ssLeft}, matZoom, Previous, View, nullptr);
  out.GetWorldCoOrd = [](int, int) { return TCoOrd{0, 0, 0}; };
  out.MouseAction(maMouseDown, {ssLeft}, {1, 1}, {100, 100});
  EXPECT_EQ(View->GetRadius(), 40);
}

// Two corners give a diameter; coinciding corners (radius 0) and presses
// on empty background of a 3D view are refused.
TEST_F(SphereZoomTest, WindowGivesADiameter) {
  TMAZoomSphereWindow window({ssLeft}, matZoom, Previous, View, nullptr);
  window.Dimensions = 3;
  std::map<int, TCoOrd> points{{0, {0, 0, 0}}, {1, {30, 40, 0}}};
  window.GetWorldCoOrd = [&](int X, int) { return points.at(X); };
  float depth = 1;
  window.GetScreenZ = [&](int, int) { return depth; };
  EXPECT_EQ(window.MouseAction(maMouseDown, {ssLeft}, {0, 0}, {100, 100}), masWorking);
  EXPECT_FALSE(window.Initialised) << "nothing drawn there";
  depth = 0.5f;
  window.MouseAction(maMouseDown, {ssLeft}, {0, 0}, {100, 100});
  EXPECT_TRUE(window.Initialised);
  EXPECT_EQ(window.MouseAction(maMouseDown, {ssLeft}, {0, 0}, {100, 100}), masWorking) << "radius 0";
  EXPECT_EQ(View->GetRadius(), 40);
  EXPECT_EQ(window.MouseAction(maMouseDown, {ssLeft}, {1, 0}, {100, 100}), masComplete);
  EXPECT_EQ(View->GetRadius(), 25);
  EXPECT_EQ(View->GetCentroid().x, 15);
  EXPECT_EQ(View->GetCentroid().y, 20);
  EXPECT_EQ(Previous->GetRadius(), 40);
}

// A drag over the whole height turns the view by 5 radians; the pitch
// stops at 89.99 degrees however far the drag goes; the yaw does not stop.
TEST(RotateTest, DragTurnsAndThePitchStops) {
  auto sphere = std::make_shared<TSphere>();
  sphere->SetCentroid({0, 0, 0});
  sphere->SetRadius(50);
  auto camera = std::make_shared<TGLUniformViewPerspective>(sphere, sphere);
  TMARotate rotate({ssLeft}, matZoom, nullptr);
  rotate.ViewData = [camera] { return camera; };
  const double yaw0 = camera->GetAngleHorizontal();
  rotate.MouseAction(maMouseDown, {ssLeft}, {100, 100}, {400, 200});
  EXPECT_EQ(rotate.MouseAction(maMouseMove, {ssLeft}, {60, 100}, {400, 200}), masWorkingRender);
  EXPECT_NEAR(rotate.Yaw, yaw0 + 5.0 * 40 / 200, 1e-6);
  for (int i = 0; i < 5; ++i) rotate.MouseAction(maMouseMove, {ssLeft}, {60, 100 + 200 * (i + 1)}, {400, 200});
  const double limit = 89.99 * std::numbers::pi / 180;
  EXPECT_NEAR(rotate.Pitch, -limit, 1e-9);
  EXPECT_NEAR(camera->GetAngleVertical(), -limit, 1e-4);
  for (int i = 0; i < 10; ++i) rotate.MouseAction(maMouseMove, {ssLeft}, {60 - 400 * (i + 1), 1100}, {400, 200});
  EXPECT_GT(rotate.Yaw, 2 * std::numbers::pi) << "the yaw goes on";
  EXPECT_EQ(rotate.MouseAction(maMouseUp, {}, {0, 0}, {400, 200}), masWorkingRender);
  EXPECT_EQ(rotate.MouseAction(maMouseMove, {}, {9, 9}, {400, 200}), masWorking) << "not dragging";
}

}  // namespace
