// The host array: which host the pointer activates, what an array without
// an active host answers, requests for every host, and an inset graph drawn
// over the main graph in one window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/GLRenderArray.h"
#include "tests/render/GLTestFixture.h"
#include "tests/render/HostTestSupport.h"

namespace {
// The projection of an inset graph: the upper-right quarter of the window.
class TInsetProjection : public TUniformProjection2D {
 public:
  using TUniformProjection2D::TUniformProjection2D;
  float GetglMaxX() const override { return 1; }
  float GetglMaxY() const override { return 1; }
  float GetglMinX() const override { return 0; }
  float GetglMinY() const override { return 0; }
};

// A 2D graph and its limits for the array; the inset variant draws in the
// upper-right quarter only.
struct TArrayGraph {
  explicit TArrayGraph(bool Inset) {
    if (Inset) Setup.Projection = std::make_shared<TInsetProjection>(&Setup.Limits);
  }
  std::shared_ptr<TGLRender2D> MakeHost(IViewControl* Owner) { return Setup.MakeHost(nullptr, Owner, 0, 0); }
  THost2DSetup Setup;
};

class ArrayHostTest : public TGLTest {
 protected:
  THostTestOwner Owner{Width, Height};
  TArrayGraph Main{false}, Inset{true};
};

TVector3D ArrayGL(float X, float Y, float Z = 0) { return {X, Y, Z, 1}; }

bool ArrayIsIdentity(const TMatrix3D& M) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (M.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}
}  // namespace

TEST_F(ArrayHostTest, AnArrayWithoutHostsAnswersWithoutFailing) {
  TGLRenderArray array(clWhite);
  EXPECT_EQ(array.GetActive(), nullptr);
  EXPECT_EQ(array.GetActiveIndex(), -1);
  EXPECT_EQ(array.GetViewIndex(), -1);
  EXPECT_EQ(array.GetGLZ(ArrayGL(0, 0), 10), 1.0f);
  EXPECT_TRUE(ArrayIsIdentity(array.Matrix()));
  EXPECT_TRUE(ArrayIsIdentity(array.InverseMatrix()));
  const TPoint3D location = array.GLLocation({3, 4, 5});
  EXPECT_TRUE(location.X == 0 && location.Y == 0 && location.Z == 0);
  EXPECT_TRUE(array.Uniforms().empty());
  EXPECT_EQ(array.MouseAction(TShiftState{ssLeft}), nullptr);
  EXPECT_TRUE(std::isnan(array.GetDataLimits(gdAll).Minimum.x));
  const TPoint3D none = array.WorldCoOrd(ArrayGL(0.2f, 0.3f));
  EXPECT_TRUE(std::isnan(none.X) && std::isnan(none.Y) && std::isnan(none.Z));
  EXPECT_EQ(array.GetActiveIndex(), -1);
  // Margins without a host are all zero, not whatever the stack held.
  const TGLMargins offset = array.GetGLOffset();
  EXPECT_EQ(offset.Left(), 0.0f);
  EXPECT_EQ(offset.Right(), 0.0f);
  EXPECT_EQ(offset.Top(), 0.0f);
  EXPECT_EQ(offset.Bottom(), 0.0f);
  // Data added to no host is dropped without an index error.
  EXPECT_NO_THROW(array.AddGraphData(std::make_shared<THostPlainItem>()));
  Clear(0, 0, 1);
  array.Render();
  EXPECT_EQ(RGB(Width / 2, Height / 2), 0x0000FFu);
}

TEST_F(ArrayHostTest, TheTopmostVisibleHostUnderThePointBecomesActive) {
  TGLRenderArray array(clWhite);
  auto main = Main.MakeHost(&Owner);
  auto inset = Inset.MakeHost(&Owner);
  array.Add(main);
  EXPECT_EQ(array.GetActiveIndex(), 0);
  array.Add(inset);
  EXPECT_EQ(array.GetActiveIndex(), 0);

  struct Case {
    const char* Name;
    float X, Y;
    bool InsetVisible, MainVisible;
    int Active;
  } cases[] = {
      {"overlap: the later host", 0.5f, 0.5f, true, true, 1},
      {"overlap, on the inset's edge", 0.0f, 0.0f, true, true, 1},
      {"main host only", -0.5f, -0.5f, true, true, 0},
      {"hidden inset never activated", 0.5f, 0.5f, false, true, 0},
      {"no visible host", -0.5f, 0.5f, true, false, -1},
  };
  for (const Case& c : cases) {
    inset->SetVisible(c.InsetVisible);
    main->SetVisible(c.MainVisible);
    const TPoint3D world = array.WorldCoOrd(ArrayGL(c.X, c.Y));
    EXPECT_EQ(array.GetActiveIndex(), c.Active) << c.Name;
    if (c.Active < 0) {
      EXPECT_TRUE(std::isnan(world.X)) << c.Name;
      EXPECT_EQ(array.AxisTypes({c.X, c.Y, 0}).size(), 0u) << c.Name;
    } else {
      EXPECT_EQ(array.GetActive(), array.GetRD(c.Active)) << c.Name;
      EXPECT_EQ(array.AxisTypes({c.X, c.Y, 0}).size(), 2u) << c.Name;
    }
  }
  // A point given with W = 2 is divided first: (1, 1) / 2 lies in the inset.
  inset->SetVisible(true);
  main->SetVisible(true);
  array.WorldCoOrd({1, 1, 0, 2});
  EXPECT_EQ(array.GetActiveIndex(), 1);

  // An index beyond the list falls back to the first host.
  array.SetActiveIndex(5);
  EXPECT_EQ(array.GetActiveIndex(), 5);
  EXPECT_EQ(array.GetActive(), main.get());
  EXPECT_EQ(array.GetActiveIndex(), 0);
}

TEST_F(ArrayHostTest, RequestsForEveryHostAndForTheActiveOne) {
  TGLRenderArray array(clWhite);
  // A size given before any host reaches the hosts added later.
  array.SetWindowSize(800, 600);
  auto main = Main.MakeHost(nullptr);
  auto inset = Inset.MakeHost(nullptr);
  array.SetOwner(&Owner);
  array.Add(main);
  array.Add(inset);
  EXPECT_EQ(main->WindowWidth(), 800);
  EXPECT_EQ(inset->WindowHeight(), 600);
  EXPECT_EQ(inset->GetOwner(), &Owner);

  // New data goes to the active host only.
  auto first = std::make_shared<THostPlainItem>();
  array.AddGraphData(first);
  EXPECT_TRUE(main->HasDataList(first.get()));
  EXPECT_FALSE(inset->HasDataList(first.get()));
  array.WorldCoOrd(ArrayGL(0.5f, 0.5f));
  auto second = std::make_shared<THostPlainItem>();
  array.AddGraphData(first);
  array.AddGraphData(second);
  EXPECT_TRUE(inset->HasDataList(second.get()));
  EXPECT_TRUE(array.HasDataList(second.get()));

  // An item held by both hosts leaves both.
  EXPECT_TRUE(array.RemoveData(first.get()));
  EXPECT_FALSE(main->HasDataList(first.get()));
  EXPECT_FALSE(inset->HasDataList(first.get()));
  EXPECT_FALSE(array.RemoveData(first.get()));

  // With the pointer over no host, new data goes to the first host rather
  // than failing on index -1.
  main->SetVisible(false);
  array.WorldCoOrd(ArrayGL(-0.5f, -0.5f));
  ASSERT_EQ(array.GetActiveIndex(), -1);
  auto third = std::make_shared<THostPlainItem>();
  EXPECT_NO_THROW(array.AddGraphData(third));
  EXPECT_TRUE(main->HasDataList(third.get()));

  // After the hosts are disposed of the index stays; nothing is added.
  array.SetActiveIndex(1);
  array.Dispose();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.GetActiveIndex(), 1);
  EXPECT_NO_THROW(array.AddGraphData(std::make_shared<THostPlainItem>()));
}

TEST_F(ArrayHostTest, TheInsetGraphDrawsOverTheMainGraphAndPicksItsOwnWorldPoints) {
  TGLRenderArray array(clWhite);
  array.SetOwner(&Owner);
  array.SetWindowSize(Width, Height);
  auto main = Main.MakeHost(nullptr);
  auto inset = Inset.MakeHost(nullptr);
  array.Add(main);
  array.Add(inset);
  // Red over the whole main graph; a green disc at the middle of the inset.
  array.AddGraphData(std::make_shared<THostDisc>(200, TCoOrd(50, 50, 0), clRed));
  array.WorldCoOrd(ArrayGL(0.5f, 0.5f));
  array.AddGraphData(std::make_shared<THostDisc>(20, TCoOrd(50, 50, 0), clLime));
  array.AddGraphData(std::make_shared<THostDisc>(500, TCoOrd(50, 50, 0), clBlue));
  Clear();
  array.Render();
  SaveImage(QStringLiteral("array-inset"));
  // The inset's blue disc fills its quarter (clipped there), the green one
  // under it is hidden; the main graph's red shows elsewhere.
  EXPECT_EQ(RGB(Width / 4, Height / 4), 0xFF0000u);
  EXPECT_EQ(RGB(Width / 4, 3 * Height / 4), 0xFF0000u);
  EXPECT_EQ(RGB(3 * Width / 4, 3 * Height / 4), 0x0000FFu);
  EXPECT_EQ(RGB(3 * Width / 4 + 10, Height / 2 + 4), 0x0000FFu);
  EXPECT_EQ(RGB(3 * Width / 4, Height / 2 - 4), 0xFF0000u);
  // Hiding the inset shows the main graph there again.
  inset->SetVisible(false);
  Clear();
  array.Render();
  EXPECT_EQ(RGB(3 * Width / 4, 3 * Height / 4), 0xFF0000u);
  // A hidden array draws nothing.
  array.SetVisible(false);
  Clear();
  array.Render();
  EXPECT_EQ(RGB(Width / 4, Height / 4), 0u);

  // The same screen point is a different world point in each graph.
  inset->SetVisible(true);
  const TPoint3D inInset = array.WorldCoOrd(ArrayGL(0.5f, 0.5f));
  EXPECT_NEAR(inInset.X, 50, 1e-3);
  EXPECT_NEAR(inInset.Y, 50, 1e-3);
  const TPoint3D inMain = array.WorldCoOrd(ArrayGL(-0.5f, 0.5f));
  EXPECT_EQ(array.GetActiveIndex(), 0);
  EXPECT_NEAR(inMain.X, 25, 1e-3);
  EXPECT_NEAR(inMain.Y, 75, 1e-3);
}
