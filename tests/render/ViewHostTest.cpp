// The view host base: window size and margins, the render pass and its
// clean-up after a failure, matrices and mapping, the three mouse-action
// stacks, stored settings and data resets.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QObject>
#include <stdexcept>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "render/GLRect.h"
#include "render/GLTextData.h"
#include "render/Legend.h"
#include "tests/render/GLTestFixture.h"
#include "tests/render/HostTestSupport.h"

namespace {
// A host that records its steps and can fail while drawing its data.
class TRecordingHost : public TGLRender {
 public:
  using TGLRender::TGLRender;
  // Answers with whatever SetLimits last stored, so a test can read back the limits a zoom has
  // set.
  TLocationLimits GetLimits() override { return Limits; }
  void RenderGraphData() override {
    Steps += "data ";
    // Reads the scissor state while the data is being drawn. The pass resets it before Render
    // returns, so a check made afterwards can't see the box that clipped the data.
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    Scissor = {box[0], box[1], box[2], box[3]};
    ScissorOn = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // Throws only after the step and the scissor state are recorded, so a failed draw still shows
    // "data " in Steps.
    if (FailData) throw std::runtime_error("data");
  }
  void RenderGrid() override { Steps += "grid "; }
  void RenderAxes() override { Steps += "axes "; }
  void ResetGrid() override { Steps += "resetgrid "; }
  void PrepareRender() override { Steps += "prepare "; }
  // Records the call and passes it on, so the base still derives its views and the test sees when
  // that happened.
  void SetViews() override {
    Steps += "setviews ";
    TGLRender::SetViews();
  }
  // Keeps a copy for GetLimits before the base runs, so base code that asks for the limits already
  // gets the new ones.
  void SetLimits(const TLocationLimits& Value) override {
    Limits = Value;
    TGLRender::SetLimits(Value);
  }
  void BringForward(const IRender*) override {}
  void BringToFront(const IRender*) override {}
  void SendBackward(const IRender*) override {}
  void SendToBack(const IRender*) override {}
  void Edit(IView*) override {}
  void ExportDXF(TDXF&) override {}
  // Fixed limits, whatever data is selected. ResetData zooms to them, which is why its test looks
  // for a minimum x of 1.
  TLocationLimits GetDataLimits(TGraphDataSelect) override { return TLocationLimits::Create({1, 2, 3}, {4, 5, 6}); }
  bool HasDataList(const IRender*) override { return false; }
  bool RemoveData(const IRender*) override { return false; }
  void RemoveAllData() override {
    Steps += "removeall ";
    TGLRender::RemoveAllData();
  }
  void AddGraphData(std::shared_ptr<IRender> Data) override {
    Steps += "add ";
    TGLRender::AddGraphData(std::move(Data));
  }

  QString Steps;
  TLocationLimits Limits;
  struct {
    int X, Y, W, H;
  } Scissor{};
  bool ScissorOn = false;
  bool FailData = false;
};

// A legend of one visible part after its title, so that it draws.
class THostTestLegendPart : public TLegendContent {
 public:
  explicit THostTestLegendPart(IViewControl* AOwner, int* ACounter) : TLegendContent(AOwner), Counter(ACounter) {}
  int GetHeight() const override { return 10; }
  int GetWidth() const override { return 10; }
  // Draws nothing and counts the call, so a test can tell that the legend was rendered and how
  // often.
  void Render(const TRect&) override { ++*Counter; }
  // Not owned: points at the test's local counter, which must still exist whenever the legend
  // renders.
  int* Counter;
};

class ViewHostTest : public TGLTest {
 protected:
  // A 2D host over the graph's limits with its uniforms, no grid.
  std::shared_ptr<TRecordingHost> MakeHost(int AWidth = 800, int AHeight = 600) {
    // Hosts made in one test share the uniforms in Graph, so a model matrix or projection margins
    // set for one host also apply to the next.
    auto host = std::make_shared<TRecordingHost>(clWhite);
    host->SetGLModelUniform(Graph.Model);
    host->SetGLViewData(Graph.View);
    host->SetGLProjection(Graph.Projection);
    host->SetWindowSize(AWidth, AHeight);
    return host;
  }
  // A member of the fixture and not of a host, so it outlives the hosts a test makes. The last
  // test relies on this to look at the projection after its host is gone.
  THost2DSetup Graph;
};
}  // namespace

TEST_F(ViewHostTest, WindowSizeAspectRatioAndHeight) {
  auto host = MakeHost(800, 600);
  EXPECT_FLOAT_EQ(host->AspectRatio(), 1.3333334f);
  EXPECT_EQ(host->WindowWidth(), 800);
  EXPECT_EQ(host->WindowHeight(), 600);
  // One zero dimension is enough to reject the whole call: the next line's height of 300 isn't
  // taken over either, because its width is 0.
  host->SetWindowSize(800, 0);  // ignored
  host->SetWindowSize(0, 300);
  EXPECT_EQ(host->WindowHeight(), 600);
  EXPECT_FLOAT_EQ(host->AspectRatio(), 1.3333334f);
  // The projection reads the host's window through its references.
  host->SetWindowSize(300, 200);
  EXPECT_EQ(Graph.Projection->GetWindowWidth(), 300);
  EXPECT_EQ(Graph.Projection->GetWindowHeight(), 200);
  // The ratio is width over height, so 0 can't give a height by division. The height falls back to
  // the width of 300 instead.
  host->SetAspectRatio(0);
  EXPECT_EQ(host->WindowHeight(), 300);  // no ratio: as wide as high
  // A new host knows no window yet: no margins to scale.
  TRecordingHost bare(clWhite);
  EXPECT_EQ(bare.GetGLOffset(), TGLMargins());
}

// A margin becomes a GL offset as margin times character height times font scale, divided by the
// window width. The vertical ones are then multiplied by the aspect ratio, here 800 / 400 = 2,
// which amounts to dividing by the height of 400.
TEST_F(ViewHostTest, MarginsAreTextUnitsScaledToTheWindow) {
  THostAxes axes;
  auto host = MakeHost(800, 400);
  auto grid = axes.MakeGrid(0, 100, 0, 50, false, FontManager().GetFont(QStringLiteral("Arial")));
  grid->SetMargins(TGLMargins::Create(0, 0, 0, 0));
  grid->SetUseTextMargins(false);
  host->SetGrid(std::move(grid));
  const float s = TTextScale::GLFontScale();
  // Host margins in text units: 0 here; the grid's own margins: none.
  EXPECT_EQ(host->GetGLOffset(), TGLMargins());
  host->GetGrid()->SetMargins(TGLMargins::Create(100, 200, 300, 400));
  const TGLMargins offset = host->GetGLOffset();
  // The grid scales its margins by the axes' character heights first.
  const float chX = host->GetGrid()->XAxis()->CharHeight(), chY = host->GetGrid()->YAxis()->CharHeight();
  // With a character height of 0 the top and bottom expectations would compare 0 with 0 and prove
  // nothing.
  ASSERT_GT(chX, 0);
  // The axes cross over here: left and right scale with the Y axis's character height, top and
  // bottom with the X axis's.
  EXPECT_FLOAT_EQ(offset.Left(), 100 * chY * s / 800);
  EXPECT_FLOAT_EQ(offset.Right(), 200 * chY * s / 800);
  EXPECT_FLOAT_EQ(offset.Top(), 300 * chX * s / 800 * 800 / 400);
  EXPECT_FLOAT_EQ(offset.Bottom(), 400 * chX * s / 800 * 800 / 400);
  // The projection follows the window.
  host->SetWindowSize(800, 400);
  EXPECT_EQ(Graph.Projection->GetGLMargins(), offset);
}

TEST_F(ViewHostTest, RenderPassOrderAndScissorOfTheDataArea) {
  // X, Y, W and H are the expected scissor box in pixels, with its origin at the bottom left as in
  // GL. In the second case right 0.5 takes 0.5 / 2 * 800 = 200 pixels and top 0.1 takes 0.1 / 2 *
  // 600 = 30, which leaves 500 by 420.
  struct Case {
    TGLMargins Margins;
    int X, Y, W, H;
  } cases[] = {
      {TGLMargins(), 0, 0, 800, 600},
      // Left 0.25 and bottom 0.5 of the 2-unit square: 100 and 150 pixels.
      {TGLMargins::Create(0.25f, 0.5f, 0.1f, 0.5f), 100, 150, 800 - 100 - 200, 600 - 150 - 30},
  };
  for (const Case& c : cases) {
    auto host = MakeHost(800, 600);
    Graph.Projection->SetGLMargins(c.Margins);
    // Setting the host up may already have recorded steps; only those of the render pass should
    // count.
    host->Steps.clear();
    host->Render();
    EXPECT_EQ(host->Steps, QStringLiteral("prepare data grid axes "));
    EXPECT_TRUE(host->ScissorOn);
    EXPECT_EQ(host->Scissor.X, c.X);
    EXPECT_EQ(host->Scissor.Y, c.Y);
    EXPECT_EQ(host->Scissor.W, c.W);
    EXPECT_EQ(host->Scissor.H, c.H);
    // After the pass the box must span the window again and the test must be off, or later drawing
    // would be clipped to the data area.
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 800);
    EXPECT_EQ(box[3], 600);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  }
  auto hidden = MakeHost();
  hidden->SetVisible(false);
  hidden->Steps.clear();
  // An invisible host leaves the pass before its first step, so not even "prepare " is recorded.
  hidden->Render();
  EXPECT_EQ(hidden->Steps, QString());
}

TEST_F(ViewHostTest, AFailedDataDrawRestoresStateDrawsTheLegendAndPassesTheFailureOn) {
  // Declared before the host, so it outlives the legend and the legend parts that are built with a
  // pointer to it.
  THostTestOwner owner(800, 600);
  auto host = MakeHost();
  int legendParts = 0;
  host->Legend = std::make_unique<TLegend>(&owner);
  host->Legend->Add(std::make_unique<TLegendTitle>(&owner, TTextAlign::Create(ahCentre, avTop), QStringLiteral("T")));
  host->Legend->Add(std::make_unique<THostTestLegendPart>(&owner, &legendParts));
  host->FailData = true;
  Graph.View->SetDepthTest(false);
  EXPECT_THROW(host->Render(), std::runtime_error);
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  // GL starts with GL_LESS, so GL_LEQUAL can't be the value of an untouched context.
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  // The legend is drawn exactly once although the data draw threw, while the step list below shows
  // that grid and axes are skipped.
  EXPECT_EQ(legendParts, 1);
  EXPECT_EQ(host->Steps, QStringLiteral("prepare data "));
}

TEST_F(ViewHostTest, MatricesAndMapping) {
  auto host = MakeHost();
  // No uniforms: world and GL coordinates are one.
  TRecordingHost plain(clWhite);
  const TPoint3D p{0.25f, -0.5f, 0.75f};
  const TPoint3D gl = plain.GLLocation(p);
  EXPECT_FLOAT_EQ(gl.X, p.X);
  EXPECT_FLOAT_EQ(gl.Y, p.Y);
  const TPoint3D world = plain.WorldCoOrd({0.25f, -0.5f, 0.75f, 1});
  EXPECT_FLOAT_EQ(world.X, 0.25f);
  EXPECT_FLOAT_EQ(world.Z, 0.75f);

  // The graph's limits 0 to 100 fill the window: (25, 75) sits at GL (-0.5, 0.5).
  const TPoint3D a = host->GLLocation({25, 75, 0});
  EXPECT_NEAR(a.X, -0.5f, 1e-6);
  EXPECT_NEAR(a.Y, 0.5f, 1e-6);
  // The way back through the inverse matrix. The tolerance is wider than for the GL values because
  // world values run up to 100 and floats are coarser there.
  const TPoint3D back = host->WorldCoOrd({a.X, a.Y, a.Z, 1});
  EXPECT_NEAR(back.X, 25, 1e-4);
  EXPECT_NEAR(back.Y, 75, 1e-4);
  // GetGLZ: the depth at which (X, Y) shows that elevation.
  const float z = host->GetGLZ({a.X, a.Y, 0, 1}, 0);
  EXPECT_NEAR(host->WorldCoOrd({a.X, a.Y, z, 1}).Z, 0, 1e-3);

  // A degenerate chain (a camera that flattens everything) maps GL points to
  // themselves instead of to NaN.
  TMatrix3D flat;
  // Zero scales make the model matrix singular, and a product with a singular factor is singular
  // too. No inverse exists then, whatever view and projection hold, and the identity has to stand
  // in.
  flat.m[0][0] = flat.m[1][1] = flat.m[2][2] = 0;
  Graph.Model->SetMatrix(flat);
  const TMatrix3D inverse = host->InverseMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(inverse.m[r][c], r == c ? 1.0f : 0.0f);
  // A point whose unprojected w is 0 comes back undivided.
  const TPoint3D undivided = plain.WorldCoOrd({1, 2, 3, 0});
  EXPECT_EQ(undivided.X, 1);
  EXPECT_EQ(undivided.Z, 3);
}

TEST_F(ViewHostTest, AxisTypesAddAThirdAxisFor3DProjections) {
  THostTerrainSetup terrain;
  TRecordingHost host(clWhite);
  // The host has no grid yet, so the number of axes follows from the projection alone and each
  // type defaults to vtFloat.
  host.SetGLProjection(terrain.Ortho);
  EXPECT_EQ(host.AxisTypes({}), (std::vector<TValueType>{vtFloat, vtFloat, vtFloat}));
  host.SetGLProjection(Graph.Projection);
  EXPECT_EQ(host.AxisTypes({}), (std::vector<TValueType>{vtFloat, vtFloat}));
  THostAxes axes;
  host.SetGrid(axes.MakeGrid(0, 1, 0, 1, false, nullptr));
  // The type is set after the grid was made and still shows up, because the grid refers to this
  // same axis object. The Y axis is left alone and stays vtFloat.
  axes.X->SetAxisType(vtDateTime);
  EXPECT_EQ(host.AxisTypes({}), (std::vector<TValueType>{vtDateTime, vtFloat}));
}

TEST_F(ViewHostTest, MouseActionsArePickedFromThreeStacksNewestFirst) {
  TRecordingHost host(clWhite);
  EXPECT_EQ(host.MouseAction({ssLeft}), nullptr);
  auto zoomLeft = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  auto systemMiddle = std::make_shared<THostMouseAction>(TShiftState{ssMiddle});
  auto listLeft = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  auto systemLeft = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  host.MouseActionAdd(matSystem, systemLeft);
  host.MouseActionAdd(matSystem, systemMiddle);
  host.MouseActionAdd(matDataList, listLeft);
  host.MouseActionAdd(matZoom, zoomLeft);
  // All three stacks hold an action for the left button; the search goes zoom, data list, system.
  // The middle button matches only in the system stack, so it is found there last.
  EXPECT_EQ(host.MouseAction({ssLeft}), zoomLeft);
  EXPECT_EQ(host.MouseAction({ssMiddle}), systemMiddle);
  EXPECT_EQ(host.MouseAction({ssRight}), nullptr);
  // The newest of a stack wins.
  auto newerZoom = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  host.MouseActionAdd(matZoom, newerZoom);
  // An extra Shift doesn't stop a left-button action from matching.
  EXPECT_EQ(host.MouseAction({ssLeft, ssShift}), newerZoom);

  // Cancel: the newest zoom action, then the newest data-list action; never
  // a system action.
  host.CancelAction();
  EXPECT_EQ(host.MouseAction({ssLeft}), zoomLeft);
  host.CancelAction();
  EXPECT_EQ(host.MouseAction({ssLeft}), listLeft);
  host.CancelAction();
  EXPECT_EQ(host.MouseAction({ssLeft}), systemLeft);
  // The three cancels before this one used up two zoom actions and one data-list action. This one
  // finds both stacks empty and must leave the two system actions in place.
  host.CancelAction();
  EXPECT_EQ(host.ActionsSystem.Count(), 2);
}

TEST_F(ViewHostTest, DisposingAZoomActionDropsThatVeryAction) {
  auto host = MakeHost();
  auto pan = std::make_shared<THostMouseAction>(TShiftState{ssMiddle});
  auto window = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  host->MouseActionAdd(matZoom, pan);
  host->MouseActionAdd(matZoom, window);  // newest
  host->Steps.clear();
  // The pan finished while the zoom window is still at work.
  host->DisposeAction(pan.get());
  // Only the start is compared, since deriving the views may record further steps.
  EXPECT_TRUE(host->Steps.startsWith(QStringLiteral("setviews")));
  ASSERT_EQ(host->ActionsZoom.Count(), 1);
  EXPECT_EQ(host->ActionsZoom.Items(0), window);

  auto list = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  auto system = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  host->MouseActionAdd(matDataList, list);
  host->MouseActionAdd(matSystem, system);
  host->Steps.clear();
  host->DisposeAction(system.get());
  EXPECT_EQ(host->ActionsSystem.Count(), 0);
  EXPECT_EQ(host->ActionsDataList.Count(), 1);
  EXPECT_EQ(host->Steps, QString());  // only zoom actions re-derive the views
  // Never added to a stack. Disposing of it must change nothing, which leaves the zoom window and
  // the list action, 1 + 1 = 2.
  const THostMouseAction stranger(TShiftState{ssLeft});
  host->DisposeAction(&stranger);
  EXPECT_EQ(host->ActionsZoom.Count() + host->ActionsDataList.Count(), 2);
}

TEST_F(ViewHostTest, ActionsBoundToCommandsCancelledAndValidated) {
  TRecordingHost host(clWhite);
  QObject command, other;
  auto zoom = std::make_shared<THostMouseAction>(TShiftState{ssLeft}, &command);
  auto list = std::make_shared<THostMouseAction>(TShiftState{ssLeft}, &command);
  host.MouseActionAdd(matZoom, zoom);
  host.MouseActionAdd(matDataList, list);
  // A command that no action is bound to removes nothing and reports false.
  EXPECT_FALSE(host.MouseActionDispose(&other));
  // The zoom stack first, and one action at most.
  EXPECT_TRUE(host.MouseActionDispose(&command));
  EXPECT_EQ(host.ActionsZoom.Count(), 0);
  EXPECT_EQ(host.ActionsDataList.Count(), 1);

  auto done = std::make_shared<THostMouseAction>(TShiftState{ssLeft});
  done->Status = masComplete;
  host.MouseActionAdd(matSystem, done);
  host.MouseActionAdd(matSystem, std::make_shared<THostMouseAction>(TShiftState{ssRight}));
  // Validation drops actions whose status is masComplete: of the two system actions only the
  // right-button one stays.
  host.MouseActionsValidate();
  EXPECT_EQ(host.ActionsSystem.Count(), 1);
  // Cancels whole stacks, and system actions too when their stack is named, unlike CancelAction.
  host.MouseActionsCancel({matDataList, matSystem});
  EXPECT_EQ(host.ActionsSystem.Count() + host.ActionsDataList.Count(), 0);
}

TEST_F(ViewHostTest, StoredSettingsHoldTheLegendFrom127) {
  THostTestOwner owner(800, 600);
  THostAxes axes;
  auto host = MakeHost();
  host->SetGrid(axes.MakeGrid(0, 10, 0, 10, false, nullptr));
  host->Legend = std::make_unique<TLegend>(&owner);
  // Writes the host's settings as file version 1.Minor and returns the number of bytes, so that
  // sizes can be compared between versions.
  auto size = [&](int Minor) {
    TMemoryStream stream;
    host->StreamData(rwWrite, TFileVersion::Create(1, Minor), stream);
    return stream.Size();
  };
  TMemoryStream legend;
  host->Legend->StreamData(rwWrite, TFileVersion::Create(1, 27), legend);
  TMemoryStream grid;
  host->GetGrid()->StreamData(rwWrite, TFileVersion::Create(1, 27), grid);
  // The sizes must add up exactly, so any further field the host writes at this version would
  // break the check.
  EXPECT_EQ(size(27), grid.Size() + legend.Size());
  TMemoryStream grid26;
  // The grid is measured again at 1.26 because its own size may depend on the version.
  host->GetGrid()->StreamData(rwWrite, TFileVersion::Create(1, 26), grid26);
  EXPECT_EQ(size(26), grid26.Size());
}

TEST_F(ViewHostTest, ResetDataRemovesAddsNamesTheAxesAndZooms) {
  auto host = MakeHost();
  // Null data still clears the host, resets the grid and zooms; only the add step is left out.
  host->ResetData(nullptr);
  EXPECT_EQ(host->Steps, QStringLiteral("removeall resetgrid "));
  EXPECT_EQ(host->Limits.Minimum.x, 1);  // zoomed to the data limits
  auto item = std::make_shared<THostLimitsItem>(TLocationLimits::Create({0, 0, 0}, {1, 1, 1}));
  host->Steps.clear();
  host->ResetData(item);
  EXPECT_EQ(host->Steps, QStringLiteral("removeall add resetgrid "));
  // The new item is initialised once and not again by the zoom or the grid reset.
  EXPECT_EQ(item->Initialised, 1);
}

TEST_F(ViewHostTest, BackgroundAndColour) {
  auto host = MakeHost();
  EXPECT_FALSE(host->ClearArea->GetVisible());
  EXPECT_EQ(host->ClearArea->Colour, clWhite);
  host->SetColour(clRed);
  EXPECT_EQ(host->GetColour(), clRed);
  EXPECT_EQ(host->ClearArea->Colour, clWhite);  // the rectangle keeps its colour
  // Makes the rectangle visible and sets its transparency; until then it exists but stays hidden.
  host->InitialiseBackground(0.4f);
  EXPECT_TRUE(host->ClearArea->GetVisible());
  EXPECT_FLOAT_EQ(host->ClearArea->Transparency, 0.4f);
  // The rectangle covers the projection's GL range.
  EXPECT_EQ(host->ClearArea->Rect(), (TRectF{-1, -1, 1, 1}));
  EXPECT_EQ(host->YAxisDirection(), adPos);
  host->SetYAxisDirection(adNeg);  // no grid: nothing to set
  EXPECT_EQ(host->YAxisDirection(), adPos);
}

TEST_F(ViewHostTest, AHostThatGoesFreesTheProjectionOfItsWindow) {
  {
    // This is the only reference to the host, so it is destroyed at the closing brace while the
    // projection lives on in Graph.
    auto host = MakeHost(640, 480);
    EXPECT_EQ(Graph.Projection->GetWindowWidth(), 640);
  }
  // The projection reads the window width through a pointer into the host. It has to be cleared
  // when the host goes, or the next read would touch freed memory; without a pointer the width
  // reads as 0.
  EXPECT_EQ(Graph.Projection->GetWidthWin(), nullptr);
  EXPECT_EQ(Graph.Projection->GetWindowWidth(), 0);
}
