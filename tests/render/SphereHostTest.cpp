// The 3D hosts: the cube around the data, zoom to extents and back, a disc
// that stays round through the host in plan and perspective, picking on the
// drawn surface and on the grid's plane, the stored 3D view block, and the
// terrain host's legend, value bars and settings dialog.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/AxesArrow.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "render/ViewEditors.h"
#include "tests/render/GLTestFixture.h"
#include "tests/render/HostTestSupport.h"

namespace {
class SphereHostTest : public TGLTest {
 protected:
  // A terrain host over the setup's spheres, the plan camera and the
  // orthographic projection, in a window of the given size; axes, grid
  // lines and the axes arrows hidden so that only the data draws.
  std::shared_ptr<TGLRenderDTM> MakeHost(THostTerrainSetup& Setup, int AWidth, int AHeight) {
    auto host = Setup.MakeHost<TGLRenderDTM>(Axes.MakeGrid(-100, 100, -100, 100, false, nullptr), &Owner,
                                             AWidth, AHeight);
    for (IAxis* axis : {static_cast<IAxis*>(Axes.X.get()), static_cast<IAxis*>(Axes.Y.get())}) {
      axis->SetVisible(false);
      axis->SetGridVisible(false);
    }
    host->AxesArrow->SetVisible(false);
    return host;
  }

  void Resize(int AWidth, int AHeight) {
    FinaliseFonts();
    ShaderManager.reset();
    FContext.reset();
    FContext = std::make_unique<TEglContext>(AWidth, AHeight);
    GLInit(0);
    Clear();
  }

  THostAxes Axes;
  THostTestOwner Owner{Width, Height};
};

std::shared_ptr<THostLimitsItem> SphereItem(TCoOrd Min, TCoOrd Max) {
  return std::make_shared<THostLimitsItem>(TLocationLimits::Create(Min, Max));
}

// The little-endian bytes of a Double.
void SphereAppendDouble(std::vector<uint8_t>& Bytes, double Value) {
  uint64_t bits;
  std::memcpy(&bits, &Value, sizeof bits);
  for (int i = 0; i < 8; ++i) Bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
}  // namespace

TEST_F(SphereHostTest, DataLimitsAreACubeAroundTheItemsAsWideAsTheWindowNeeds) {
  struct Case {
    int Width, Height;
    TCoOrd Min, Max;
  } cases[] = {
      // s = 100 (x wider than y x aspect), h = 52.5.
      {256, 128, {-2.5, -27.5, -37.5}, {102.5, 77.5, 67.5}},
      {128, 128, {-2.5, -27.5, -37.5}, {102.5, 77.5, 67.5}},
      // Aspect 4: y x aspect = 200 wins, h = 105.
      {512, 128, {-55, -80, -90}, {155, 130, 120}},
  };
  for (const Case& c : cases) {
    THostTerrainSetup setup;
    auto host = MakeHost(setup, c.Width, c.Height);
    host->AddGraphData(SphereItem({0, 0, 10}, {100, 50, 20}));
    const TLocationLimits box = host->GetDataLimits(gdAll);
    const std::string where = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    EXPECT_NEAR(box.Minimum.Dist3D(c.Min), 0, 1e-9) << where;
    EXPECT_NEAR(box.Maximum.Dist3D(c.Max), 0, 1e-9) << where;
  }
  // A z range deeper than the cube keeps its own depth.
  THostTerrainSetup setup;
  auto host = MakeHost(setup, 128, 128);
  host->AddGraphData(SphereItem({0, 0, -500}, {10, 10, 500}));
  const TLocationLimits deep = host->GetDataLimits(gdAll);
  EXPECT_EQ(deep.Minimum.z, -500);
  EXPECT_EQ(deep.Maximum.z, 500);
}

TEST_F(SphereHostTest, AddedItemsGrowTheDataSphere) {
  THostTerrainSetup setup;
  setup.SphereData->Invalidate();
  auto host = MakeHost(setup, Width, Height);
  host->AddGraphData(std::make_shared<THostPlainItem>());  // no limits: no growth
  EXPECT_FALSE(setup.SphereData->Valid());
  host->AddGraphData(SphereItem({0, 0, 0}, {10, 20, 4}));
  EXPECT_EQ(setup.SphereData->GetCentroid(), TCoOrd(5, 10, 2));
  EXPECT_FLOAT_EQ(setup.SphereData->GetRadius(), 10);
  host->AddGraphData(SphereItem({-30, 0, std::numeric_limits<double>::quiet_NaN()}, {0, 5, std::numeric_limits<double>::quiet_NaN()}));
  // The merge is with the sphere's cube (centroid +- radius), not with the
  // first item's box: x from -30 to 15, y from 0 to 20, z from -8 to 12.
  EXPECT_EQ(setup.SphereData->GetCentroid(), TCoOrd(-7.5, 10, 2));
  EXPECT_FLOAT_EQ(setup.SphereData->GetRadius(), 22.5);
}

TEST_F(SphereHostTest, ZoomToExtentsFramesTheDataAndZoomPreviousGoesBackOnce) {
  THostTerrainSetup setup;
  auto host = MakeHost(setup, Width, Height);
  // Before any zoom to extents there is no view to go back to: the view
  // keeps its sphere instead of taking NaN limits.
  host->ZoomPrevious();
  EXPECT_TRUE(setup.SphereView->Valid());
  EXPECT_FLOAT_EQ(setup.SphereView->GetRadius(), 100);

  host->AddGraphData(SphereItem({0, 0, 0}, {40, 20, 10}));
  host->ZoomExtents();
  const TCoOrd first = setup.SphereView->GetCentroid();
  const float firstRadius = setup.SphereView->GetRadius();
  EXPECT_FLOAT_EQ(setup.SpherePrevious->GetRadius(), 100);  // the view before
  EXPECT_NEAR(first.x, 20, 1e-3);
  EXPECT_NEAR(first.y, 10, 1e-3);
  const TLocationLimits framed = host->GetLimits();
  const double d = std::max(framed.DeltaX(), framed.DeltaY());
  EXPECT_NEAR(setup.Plan->GetDistance(), d * 0.5 * std::tan(1.0472), 1e-3);
  // The view's limits contain the data.
  EXPECT_LE(framed.Minimum.x, 0);
  EXPECT_GE(framed.Maximum.x, 40);

  host->AddGraphData(SphereItem({0, 0, 0}, {400, 200, 10}));
  host->ZoomExtents();
  EXPECT_GT(setup.SphereView->GetRadius(), 5 * firstRadius);
  host->ZoomPrevious();
  EXPECT_EQ(setup.SphereView->GetCentroid(), first);
  EXPECT_FLOAT_EQ(setup.SphereView->GetRadius(), firstRadius);
  host->ZoomPrevious();  // the previous view stays: the same view again
  EXPECT_FLOAT_EQ(setup.SphereView->GetRadius(), firstRadius);
}

TEST_F(SphereHostTest, ACircleStaysRoundThroughTheHostInEveryCameraAndWindowShape) {
  struct Window {
    int Width, Height;
  } windows[] = {{256, 128}, {128, 256}};
  for (const Window& w : windows)
    for (const bool perspective : {false, true}) {
      Resize(w.Width, w.Height);
      Owner = THostTestOwner(w.Width, w.Height);
      THostTerrainSetup setup;
      auto host = MakeHost(setup, w.Width, w.Height);
      if (perspective) {
        setup.Perspective->SetViewDistAngle(300, -std::numbers::pi / 2, std::numbers::pi / 4);
        host->SetGLViewData(setup.Perspective);
        host->SetGLProjection(setup.PerspectiveProjection);
      }
      host->SetViews();
      host->AddGraphData(std::make_shared<THostDisc>(40, TCoOrd(), clRed));
      Clear();
      host->Render();
      const std::string where = std::string(perspective ? "perspective" : "plan") + " in " +
                                std::to_string(w.Width) + "x" + std::to_string(w.Height);
      if (w.Width == 256) SaveImage(perspective ? QStringLiteral("sphere-host-perspective") : QStringLiteral("sphere-host-plan"));
      const TPixelBox ink = InkBox();
      ASSERT_FALSE(ink.Empty()) << where;
      EXPECT_NEAR(ink.Width(), ink.Height(), 1) << where;
      // The disc is round about the centre of the data area.
      const TRectF data = host->GetGLProjection()->GLRectData();
      EXPECT_NEAR(ink.CentreX(), (data.Left + data.Right + 2) / 4 * static_cast<float>(w.Width), 1) << where;
      EXPECT_NEAR(ink.CentreY(), (data.Top + data.Bottom + 2) / 4 * static_cast<float>(w.Height), 1) << where;
    }
}

TEST_F(SphereHostTest, PickingLandsOnTheDrawnSurfaceOrOnTheGridPlane) {
  for (const bool perspective : {false, true}) {
    THostTerrainSetup setup;
    auto host = MakeHost(setup, Width, Height);
    if (perspective) {
      setup.Perspective->SetViewDistAngle(300, -std::numbers::pi / 3, std::numbers::pi / 4);
      host->SetGLViewData(setup.Perspective);
      host->SetGLProjection(setup.PerspectiveProjection);
    }
    host->SetViews();
    host->AddGraphData(std::make_shared<THostDisc>(30, TCoOrd(10, -5, 4), clRed));
    Clear();
    host->Render();
    host->GetGrid()->SetElevation(50);
    const char* where = perspective ? "perspective" : "plan";

    // Every pixel of the disc unprojects onto the disc's plane and back to
    // the pixel it came from.
    const TPixelBox ink = InkBox();
    ASSERT_FALSE(ink.Empty()) << where;
    for (const auto& [px, py] : {std::pair{ink.Left + 3, static_cast<int>(ink.CentreY())},
                                std::pair{static_cast<int>(ink.CentreX()), static_cast<int>(ink.CentreY())},
                                std::pair{static_cast<int>(ink.CentreX()), ink.Top - 3}}) {
      float depth = 0;
      glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
      const TVector3D gl{2 * (px + 0.5f) / Width - 1, 2 * (py + 0.5f) / Height - 1, 2 * depth - 1, 1};
      const TPoint3D world = host->WorldCoOrd(gl);
      EXPECT_NEAR(world.Z, 4, 0.05) << where;
      EXPECT_LE(std::hypot(world.X - 10, world.Y + 5), 30.5) << where;
      const TPoint3D back = host->GLLocation(world);
      if (!perspective) {
        EXPECT_NEAR(back.X, gl.X, 1e-3) << where;
        EXPECT_NEAR(back.Y, gl.Y, 1e-3) << where;
      }
    }
    // A background pixel (depth 1) lands on the grid's plane.
    const TPoint3D ground = host->WorldCoOrd({-0.9f, 0.9f, 1.0f, 1});
    EXPECT_NEAR(ground.Z, 50, 1e-3) << where;
  }
}

TEST_F(SphereHostTest, StoredViewBlockKeepsTheViewCube) {
  THostTerrainSetup setup;
  auto host = MakeHost(setup, 256, 128);  // aspect ratio 2
  setup.SphereView->SetCentroid({10, 20, 30});
  setup.SphereView->SetRadius(50);
  TMemoryStream stream;
  host->StreamVer1_4(rwWrite, TFileVersion::Create(1, 4), stream);
  TMemoryStream head;
  setup.Lighting->Stream(rwWrite, &head);
  setup.Model->StreamData(rwWrite, TFileVersion::Create(1, 4), head);
  // x from c.x - r, y from c.y - r / aspect, z from c.z - r, written twice.
  std::vector<uint8_t> expected = head.Bytes();
  const std::vector<uint8_t> cube = {
      0, 0, 0, 0, 0, 0, 0x44, 0xC0,     // -40
      0, 0, 0, 0, 0, 0, 0x14, 0xC0,     // -5
      0, 0, 0, 0, 0, 0, 0x34, 0xC0,     // -20
      0, 0, 0, 0, 0, 0, 0x4E, 0x40,     // 60
      0, 0, 0, 0, 0, 0x80, 0x46, 0x40,  // 45
      0, 0, 0, 0, 0, 0, 0x54, 0x40,     // 80
  };
  expected.insert(expected.end(), cube.begin(), cube.end());
  expected.insert(expected.end(), cube.begin(), cube.end());
  EXPECT_EQ(stream.Bytes(), expected);

  // Reading: the second cube counts; both spheres and the grid take it.
  std::vector<uint8_t> stored = head.Bytes();
  for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) SphereAppendDouble(stored, v);
  stored.insert(stored.end(), cube.begin(), cube.end());
  THostTerrainSetup other;
  auto reader = MakeHost(other, 256, 128);
  TMemoryStream input(stored);
  reader->StreamVer1_4(rwRead, TFileVersion::Create(1, 4), input);
  EXPECT_EQ(input.Position(), input.Size());
  EXPECT_EQ(other.SphereView->GetCentroid(), TCoOrd(10, 20, 30));
  EXPECT_FLOAT_EQ(other.SphereView->GetRadius(), 50);
  EXPECT_EQ(other.SphereData->GetCentroid(), TCoOrd(10, 20, 30));
  EXPECT_FLOAT_EQ(other.SphereData->GetRadius(), 50);
  EXPECT_EQ(reader->GetGrid()->Elevation(), 30);
}

TEST_F(SphereHostTest, TerrainHostLegendBarsStoredFrom127AndItsDialog) {
  THostTerrainSetup setup;
  auto host = MakeHost(setup, Width, Height);
  ASSERT_TRUE(host->Legend);
  ASSERT_EQ(host->Legend->Count(), 3);
  EXPECT_EQ(host->Legend->Items(1), host->LegendElevationBar);
  EXPECT_EQ(host->Legend->Items(2), host->LegendDepthBar);
  EXPECT_EQ(host->LegendElevationBar->ValueBar(), host->ElevationBar.get());
  EXPECT_EQ(host->LegendDepthBar->ValueBar(), host->DepthBar.get());

  // Colourings: the first to the elevation part, the second to the depth
  // part; an empty array clears both.
  TIntervalShading elevation(ioElevation), depth(ioElevationDifference);
  host->SetGLInterval({&elevation, &depth});
  EXPECT_EQ(host->LegendElevationBar->GetGLInterval(), &elevation);
  EXPECT_EQ(host->LegendDepthBar->GetGLInterval(), &depth);
  host->SetGLInterval({});
  EXPECT_EQ(host->LegendElevationBar->GetGLInterval(), nullptr);
  EXPECT_EQ(host->LegendDepthBar->GetGLInterval(), nullptr);

  host->SetValueBarLineWidth(3);
  host->SetValueBarLineColour(clRed);
  host->SetValueBarHeight(222);
  for (TValueBar* bar : {host->ElevationBar.get(), host->DepthBar.get()}) {
    EXPECT_EQ(bar->Lines.Width, 3);
    EXPECT_EQ(bar->Lines.Colour, clRed);
  }
  host->LegendDepthBar->SetVisible(false);

  auto stored = [](TGLRenderDTM& Host, int Minor) {
    TMemoryStream stream;
    Host.StreamData(rwWrite, TFileVersion::Create(1, Minor), stream);
    return stream.Bytes();
  };
  THostTerrainSetup otherSetup;
  auto other = MakeHost(otherSetup, Width, Height);
  // 1.26 stores the grid only; 1.27 adds the legend and the four parts.
  EXPECT_EQ(stored(*host, 26).size(), stored(*other, 26).size());
  TMemoryStream bars;
  host->LegendElevationBar->StreamData(rwWrite, TFileVersion::Create(1, 27), bars);
  host->ElevationBar->StreamData(rwWrite, TFileVersion::Create(1, 27), bars);
  host->LegendDepthBar->StreamData(rwWrite, TFileVersion::Create(1, 27), bars);
  host->DepthBar->StreamData(rwWrite, TFileVersion::Create(1, 27), bars);
  TMemoryStream legend;
  host->Legend->StreamData(rwWrite, TFileVersion::Create(1, 27), legend);
  TMemoryStream grid;
  host->GetGrid()->StreamData(rwWrite, TFileVersion::Create(1, 27), grid);
  const std::vector<uint8_t> full = stored(*host, 27);
  EXPECT_EQ(full.size(), grid.Bytes().size() + legend.Bytes().size() + bars.Bytes().size());
  TMemoryStream input(full);
  other->StreamData(rwRead, TFileVersion::Create(1, 27), input);
  EXPECT_EQ(input.Position(), input.Size());
  EXPECT_EQ(other->DepthBar->Lines.Width, 3);
  EXPECT_EQ(other->ElevationBar->Lines.Colour, clRed);
  EXPECT_FALSE(other->LegendDepthBar->GetVisible());
  EXPECT_EQ(stored(*other, 27), full);

  // The dialog gets the arrows, the legend and both bar parts.
  THostTestView view;
  TDataViewDTMParts data;
  TDataViewDTMParts* shown = nullptr;
  size_t grids = 0;
  SetDTMViewSettingsEditor([&](IView*, const std::vector<TGLGrid*>& Grids, TDataViewDTMParts* Data) {
    shown = Data;
    grids = Grids.size();
  });
  host->Data = &data;
  host->Edit(&view);
  SetDTMViewSettingsEditor(nullptr);
  EXPECT_EQ(shown, &data);
  EXPECT_EQ(grids, 1u);
  EXPECT_EQ(data.AxesArrows, host->AxesArrow.get());
  EXPECT_EQ(data.Legend, host->Legend.get());
  EXPECT_EQ(data.ElevationValueBar, host->LegendElevationBar);
  EXPECT_EQ(data.DepthValueBar, host->LegendDepthBar);
}

TEST_F(SphereHostTest, TheTerrainViewDrawsItsLegendOverTheDataInTheUpperRightCorner) {
  Resize(400, 300);
  Owner = THostTestOwner(400, 300);
  THostTerrainSetup setup;
  auto host = setup.MakeHost<TGLRenderDTM>(Axes.MakeGrid(-100, 100, -100, 100, false, FontManager().GetFont(QStringLiteral("DejaVu Sans"))),
                                          &Owner, 400, 300);
  // Axes and their values stay; the grid lines would cross the probes.
  Axes.X->SetGridVisible(false);
  Axes.Y->SetGridVisible(false);
  host->SetViews();
  TIntervalShading elevation(ioElevation);
  elevation.SetShading({0, 100}, {clBlue, clRed});
  host->SetGLInterval({&elevation});
  host->LegendDepthBar->SetVisible(false);
  host->AddGraphData(std::make_shared<THostDisc>(1000, TCoOrd(), clGreen));
  Clear();
  host->Render();
  SaveImage(QStringLiteral("terrain-view"));
  ASSERT_TRUE(host->Legend->GetVisible());
  // The legend box: white at 70 % over the green data, from its top-left
  // corner to the owner's right margin.
  const TPoint topLeft = host->Legend->GetTopLeft();
  const int right = 400 - host->Legend->Margins.Right;
  const uint32_t inside = RGB(right - 3, 300 - topLeft.Y - 3);
  EXPECT_GT(inside >> 16, 150u);                  // red: white over green
  EXPECT_GT((inside >> 8) & 0xFF, 200u);
  EXPECT_EQ(RGB(right + 3, 300 - topLeft.Y - 3), 0x008000u);  // beyond the margin: the data
  EXPECT_EQ(RGB(200, 150), 0x008000u);  // the data in the middle
  // The elevation bar inside the box: blue at its foot, red at its head.
  const TPixelBox red = InkBox(0, 200);
  ASSERT_FALSE(red.Empty());
  EXPECT_GE(red.Left, topLeft.X);
  EXPECT_LT(300 - red.Top, topLeft.Y + host->Legend->GetHeight() + 40);
}
