// The layered host and the 2D host: data limits over layers, removal, layer
// handling, z-order on the screen, the list settings dialog, and the 2D
// host's limits shared with its form.
#include <gtest/gtest.h>

#include <limits>

#include "core/Exceptions.h"
#include "render/ViewEditors.h"
#include "tests/render/GLTestFixture.h"
#include "tests/render/HostTestSupport.h"

namespace {
constexpr double LayerHostNaN = std::numeric_limits<double>::quiet_NaN();

class LayerHostTest : public TGLTest {
 protected:
  std::shared_ptr<TGLRender2D> MakeHost() { return Graph.MakeHost(nullptr, &Owner, Width, Height); }
  THost2DSetup Graph;
  THostTestOwner Owner{Width, Height};
};

std::shared_ptr<THostLimitsItem> LimitsItem(TCoOrd Min, TCoOrd Max) {
  return std::make_shared<THostLimitsItem>(TLocationLimits::Create(Min, Max));
}
}  // namespace

TEST_F(LayerHostTest, DataLimitsMergeTheCountedItems) {
  auto host = MakeHost();
  const TLocationLimits empty = host->GetDataLimits(gdAll);
  EXPECT_EQ(empty.Minimum, TCoOrd(0, 0, 0));
  EXPECT_EQ(empty.Maximum, TCoOrd(100, 100, 0));

  // A NaN z beside an item with z from 5 to 9 gives 5 to 9.
  auto flat = LimitsItem({10, 20, LayerHostNaN}, {30, 40, LayerHostNaN});
  auto deep = LimitsItem({15, 5, 5}, {25, 35, 9});
  auto hidden = LimitsItem({-50, -50, -50}, {-40, -40, -40});
  hidden->Visible = false;
  auto drawnOnly = std::make_shared<THostPlainItem>();
  for (const std::shared_ptr<IRender>& item : std::vector<std::shared_ptr<IRender>>{flat, deep, hidden, drawnOnly})
    host->AddGraphData(item);
  host->SetViewIndex(3);
  const TLocationLimits visible = host->GetDataLimits(gdVisible);
  EXPECT_EQ(visible.Minimum, TCoOrd(10, 5, 5));
  EXPECT_EQ(visible.Maximum, TCoOrd(30, 40, 9));
  EXPECT_EQ(deep->LastIndex, 3);  // asked for this view
  const TLocationLimits all = host->GetDataLimits(gdAll);
  EXPECT_EQ(all.Minimum, TCoOrd(-50, -50, -50));
  EXPECT_EQ(all.Maximum, TCoOrd(30, 40, 9));
  // Every item is drawn, limits or not, hidden or not (each tests itself).
  host->Render();
  EXPECT_EQ(drawnOnly->Renders, 1);
  EXPECT_EQ(hidden->Renders, 1);
}

TEST_F(LayerHostTest, RemovingFindingAndLayers) {
  auto host = MakeHost();
  auto twice = std::make_shared<THostPlainItem>();
  auto other = std::make_shared<THostPlainItem>();
  host->AddGraphData(twice);
  host->AddGraphData(other);
  host->AddGraphData(twice);
  EXPECT_TRUE(host->RemoveData(twice.get()));
  EXPECT_EQ(host->Layers.front()->Count(), 1);
  EXPECT_FALSE(host->RemoveData(twice.get()));

  auto second = std::make_unique<TGLLayer>();
  auto moved = std::make_shared<THostPlainItem>();
  second->Add(moved);
  TGLLayer* secondLayer = second.get();
  host->Layers.push_back(std::move(second));
  EXPECT_TRUE(host->HasDataList(moved.get()));
  EXPECT_EQ(host->GetLayer(moved.get()), secondLayer);
  EXPECT_EQ(host->GetLayer(other.get()), host->Layers.front().get());
  host->RemoveAllData();
  EXPECT_FALSE(host->HasDataList(moved.get()));
  EXPECT_EQ(host->GetLayer(other.get()), nullptr);

  TGLLayer stranger;
  EXPECT_THROW(host->RemoveLayer(&stranger), EArgumentOutOfRange);
  host->RemoveLayer(secondLayer);
  EXPECT_EQ(host->Layers.size(), 1u);
  host->RemoveAllLayers();
  auto late = std::make_shared<THostLimitsItem>(TLocationLimits::Create({0, 0, 0}, {1, 1, 1}));
  EXPECT_THROW(host->AddGraphData(late), EArgumentOutOfRange);
  EXPECT_EQ(late->Initialised, 1);  // its buffers were made before the add failed
}

TEST_F(LayerHostTest, LaterItemsLieOnTopAndZOrderMovesThem) {
  // Two discs on the same plane, drawn without a depth test: the later wins.
  Graph.View->SetDepthTest(false);
  auto host = MakeHost();
  Graph.Limits = TLocationLimits::Create({-100, -100, 0}, {100, 100, 0});
  host->SetViews();
  auto red = std::make_shared<THostDisc>(50, TCoOrd(), clRed);
  auto green = std::make_shared<THostDisc>(50, TCoOrd(), clLime);
  host->AddGraphData(red);
  host->AddGraphData(green);
  auto centre = [&] {
    Clear();
    host->Render();
    return RGB(Width / 2, Height / 2);
  };
  EXPECT_EQ(centre(), 0x00FF00u);
  host->BringToFront(red.get());
  EXPECT_EQ(centre(), 0xFF0000u);
  SaveImage(QStringLiteral("host-z-order"));
  host->SendBackward(red.get());
  EXPECT_EQ(centre(), 0x00FF00u);
  host->BringForward(red.get());
  EXPECT_EQ(centre(), 0xFF0000u);
  host->SendToBack(red.get());
  EXPECT_EQ(centre(), 0x00FF00u);
  // A second layer draws after the first.
  auto layer = std::make_unique<TGLLayer>();
  auto blue = std::make_shared<THostDisc>(50, TCoOrd(), clBlue);
  layer->Add(blue);
  host->Layers.push_back(std::move(layer));
  EXPECT_EQ(centre(), 0x0000FFu);
  host->SetVisible(false);
  EXPECT_EQ(centre(), 0u);
}

TEST_F(LayerHostTest, EditShowsTheListDialogWithTheFirstItem) {
  auto host = MakeHost();
  THostTestView view;
  IView* shownView = nullptr;
  IRender* shownList = reinterpret_cast<IRender*>(1);
  size_t grids = 0;
  SetListViewSettingsEditor([&](IView* View, const std::vector<TGLGrid*>& Grids, IRender* List) {
    shownView = View;
    shownList = List;
    grids = Grids.size();
  });
  host->Edit(&view);  // an empty host: the dialog without a list
  EXPECT_EQ(shownView, &view);
  EXPECT_EQ(shownList, nullptr);
  EXPECT_EQ(grids, 1u);
  auto item = std::make_shared<THostPlainItem>();
  host->AddGraphData(item);
  host->AddGraphData(std::make_shared<THostPlainItem>());
  host->Edit(&view);
  EXPECT_EQ(shownList, item.get());
  SetListViewSettingsEditor(nullptr);
  host->Edit(&view);  // nothing installed: nothing shows
}

TEST_F(LayerHostTest, A2DHostWorksOnItsFormsLimits) {
  THostAxes axes;
  auto host = Graph.MakeHost(axes.MakeGrid(0, 100, 0, 100, false, nullptr), &Owner, Width, Height);
  // Without visible items: the grid's rounding of (0, 0, 0) to (100, 100, 0).
  host->ZoomExtents();
  const TLocationLimits rounded = host->GetRenderLimits(TLocationLimits::Create({0, 0, 0}, {100, 100, 0}));
  EXPECT_EQ(Graph.Limits.Minimum, rounded.Minimum);
  EXPECT_EQ(Graph.Limits.Maximum, rounded.Maximum);
  // The grid follows the limits.
  EXPECT_EQ(axes.X->GetAxisData()->MaxVal, rounded.Maximum.x);

  // Zoom previous with NaN previous limits changes nothing.
  const TLocationLimits before = Graph.Limits;
  host->ZoomPrevious();
  EXPECT_EQ(Graph.Limits.Maximum, before.Maximum);
  // The form saved its limits before a zoom: two zoom previous come back.
  Graph.Previous = TLocationLimits::Create({10, 10, 0}, {20, 20, 0});
  host->ZoomPrevious();
  EXPECT_EQ(Graph.Limits.Maximum, TCoOrd(20, 20, 0));
  EXPECT_EQ(axes.X->GetAxisData()->MaxVal, 20);
  host->ZoomPrevious();
  EXPECT_EQ(Graph.Limits.Maximum, before.Maximum);

  auto item = LimitsItem({-3, 2, 0}, {47, 8, 0});
  host->AddGraphData(item);
  const TLocationLimits grid = host->GetGridLimits();
  EXPECT_LE(grid.Minimum.x, -3);
  EXPECT_GE(grid.Maximum.x, 47);
  EXPECT_LE(grid.Minimum.y, 0);  // the axes cross at 0

  // Without limits of its own a host has NaN limits and ignores SetLimits.
  TGLRender2D bare(clWhite, nullptr, nullptr);
  EXPECT_TRUE(bare.GetLimits().Minimum.IsNan());
  bare.SetLimits(TLocationLimits::Create({0, 0, 0}, {1, 1, 1}));
  EXPECT_TRUE(bare.GetLimits().Maximum.IsNan());
  bare.ZoomPrevious();
}
