// The main window's flat pictures in its one GL view: the 2D graph of the
// active side slope or beach profile over the upper part of the terrain
// view, the four-quadrant stage-capacity graph of the deposition results,
// and the graph tools on that graph.
#include <QAction>

#include "app/FrmVeskTD.h"
#include "render/Axis.h"
#include "render/GLAxisLabel.h"
#include "render/GLFontManager.h"
#include "render/GLTextList.h"
#include "render/GLGrid.h"
#include "render/GLRender2D.h"
#include "render/GLRenderArray.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"
#include "views/GLRenderSC.h"
#include "views/MAZoomQuad.h"
#include "geometry/SnapGraph.h"
#include "views/View.h"

// ======== The 2D graph

void TFrmVeskTD::View2DInitialise() {
  // Declared before the join, which holds it by reference: the join's destructor sees whatever the
  // render has become when the function is left, by return or by exception, and does nothing if it
  // is still null.
  std::shared_ptr<TGLRender2D> render;
  // The render joins the terrain's array whatever went wrong in making it.
  struct TJoin {
    TFrmVeskTD* Form;
    std::shared_ptr<TGLRender2D>& Render;
    ~TJoin() {
      if (!Render) return;
      Form->RD2DView = Render;
      // Hidden until Set2DViewVisible finds one of the graph pages checked.
      Render->SetVisible(false);
      if (Form->RDView) Form->RDView->Add(Render);
    }
  } join{this, render};
  render = std::make_shared<TGLRender2D>(TGLRenderSC::BackgroundColour, nullptr, &LVSideSlopeProfile);
  auto view = std::make_shared<TGLUniformView2D>(1.0, &LVSideSlopeProfile);
  render->SetGLViewData(view);
  // The lambda keeps a bare pointer to the view, so the view has to live as long as this uniform;
  // replace the two together.
  render->SetGLModelUniform(
      std::make_shared<TGLUniformModel>(1.0f, [camera = view.get()] { return camera->GetViewTo(); }));
  render->SetGLProjection(
      std::make_shared<TUniformProjection2DArea>(std::vector<float>{-0.9f, 0.9f, 0.3f, 0.9f}, &LVSideSlopeProfile));
  render->InitialiseBackground(0.1f);
  // The graph lies flat over a terrain already drawn: tested against the terrain's depths, parts
  // of it could be hidden.
  render->SetDepthTest(false);
  const std::shared_ptr<IGLFont> font = FontManager().GetFont(QStringLiteral("Arial"));
  auto x = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, 0, 10));
  x->SetAxisValues(std::make_shared<TGLXAxisText>(clBlack, 0.0f, 10, font));
  x->SetAxisLabel(std::make_shared<TGLAxisLabelX>(font, nullptr));
  auto y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, 10));
  y->SetAxisValues(std::make_shared<TGLYAxisText>(clBlack, 0.0f, 10, font));
  y->SetAxisLabel(std::make_shared<TGLAxisLabelY>(font, nullptr));
  // Each axis refers to the other by bare pointer, since shared pointers both ways would never be
  // freed. The grid below takes shared ownership of both.
  x->SetNormalAxis(y.get());
  y->SetNormalAxis(x.get());
  auto grid = std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{x, y});
  grid->SetMargins(TGLMargins::Create(0.5, 0.5, 0.5, 0.5));
  render->SetGrid(std::move(grid));
}

// The pages are looked up by action name at each call; an action that does not exist counts as not
// shown.
bool TFrmVeskTD::Graph2DPageShown() const {
  for (const char* name : {"actVectorSlopes", "actBeachProfiles"})
    if (auto* page = findChild<QAction*>(QLatin1String(name)); page && page->isChecked()) return true;
  return false;
}

void TFrmVeskTD::Set2DViewVisible() {
  if (!RD2DView) return;
  // Read before the change, so that hiding the graph also redraws the view and takes the old
  // picture away. Hidden before and after, nothing is redrawn.
  const bool wasVisible = RD2DView->GetVisible();
  const bool show = Graph2DPageShown();
  RD2DView->SetVisible(show);
  if (show) {
    Refresh2DView();
  }
  if ((show || wasVisible) && GLView) GLView->Invalidate();
}

// Swaps the data without the zoom to extents that Refresh2DView ends with. SetDataList calls it on
// every change of list, so it returns early when neither graph page is shown.
void TFrmVeskTD::Update2DViewData() {
  if (!RD2DView || !Graph2DPageShown()) return;
  RD2DView->ResetData(Graph2DData());
}

void TFrmVeskTD::Refresh2DView() {
  if (!RD2DView || !Graph2DPageShown()) return;
  // Removing and preparing render data can touch GL objects, which needs this view's context
  // current.
  if (GLView) GLView->MakeCurrent();
  RD2DView->RemoveAllData();
  // With no active profile the graph is left empty, not showing the previous one.
  if (std::shared_ptr<IRender> data = Graph2DData()) {
    // Only data that implement IRenderInit are prepared here, and before the graph gets them.
    if (auto* init = dynamic_cast<IRenderInit*>(data.get())) init->glSetData();
    RD2DView->AddGraphData(data);
  }
  RD2DView->ZoomExtents();
}

// ======== The stage-capacity graph

void TFrmVeskTD::BindStageCapacity() {
  // The render is made on the first call and kept; later calls only give it the current results.
  // The list is set before the zoom so that the extents are those of the new data.
  if (!GLView) return;
  GLView->MakeCurrent();
  if (!RDStageCapacity) RDStageCapacity = std::make_shared<TGLRenderSC>(TGLRenderSC::BackgroundColour, nullptr);
  RDStageCapacity->SetListRaiseFill(StageCapacityData());
  RDStageCapacity->ZoomExtents();
  if (GLView->HasRenderData(RDStageCapacity.get())) GLView->Invalidate();
}

// Answers for the picture whose view action is checked: the terrain through the base form, the
// results through the stage-capacity render, otherwise false.
bool TFrmVeskTD::GetZoomPrevInitialised() {
  if (actViewDTM && actViewDTM->isChecked()) return TFrmSurface::GetZoomPrevInitialised();
  if (actViewResults && actViewResults->isChecked() && RDStageCapacity)
    return RDStageCapacity->GetZoomPrevInitialised();
  return false;
}

// Tests what the GL view holds, not which action is checked; false until BindStageCapacity has
// made the render.
bool TFrmVeskTD::StageCapacityShown() const {
  return GLView && RDStageCapacity && GLView->HasRenderData(RDStageCapacity.get());
}

void TFrmVeskTD::GraphToolSC(QAction* Tool, const std::function<std::shared_ptr<TMAMouse>()>& Make) {
  if (!actViewResults || !actViewResults->isChecked() || !RDStageCapacity) {
    // A checkable action has already flipped its mark when its command runs, so a refused tool has
    // to be unmarked.
    Tool->setChecked(false);
    return;
  }
  const bool on = GLView->ToggleTool(Tool, Make);
  // The mark follows what the toggle reports, on or off, not the click.
  Tool->setChecked(on);
  GLView->Invalidate();
}

// A template because the zoom tools are separate types sharing these member names. The lambdas
// keep the bare view pointer, so the view must outlive the tool.
template <class TZoom>
static void PrepareQuadZoom(TZoom& Tool, TViewGL* View, TSnapGraph* Snap) {
  Tool.GetWorldCoOrd = [View](int X, int Y) { return View->WorldCoOrd(X, Y); };
  Tool.GetScreenLocation = [View](const TPoint3D& CoOrd) { return View->ScreenLocation(CoOrd); };
  Tool.Snap = Snap;
}

void TFrmVeskTD::actGraphZoomInTDExecute() {
  if (!StageCapacityShown()) return actGraphZoomInExecute();
  // Zooming in and out exclude each other: if the opposite tool was active it is let go of and its
  // button unmarked before this one is toggled.
  if (GLView->MouseActionDispose(actGraphZoomOut)) actGraphZoomOut->setChecked(false);
  GraphToolSC(actGraphZoomIn, [this] {
    auto tool = std::make_shared<TMAZoomQuadIn>(RDStageCapacity.get(), TShiftState{ssLeft}, matZoom, actGraphZoomIn);
    PrepareQuadZoom(*tool, GLView, SnapGraph);
    return tool;
  });
}

void TFrmVeskTD::actGraphZoomOutTDExecute() {
  if (!StageCapacityShown()) return actGraphZoomOutExecute();
  if (GLView->MouseActionDispose(actGraphZoomIn)) actGraphZoomIn->setChecked(false);
  GraphToolSC(actGraphZoomOut, [this] {
    auto tool = std::make_shared<TMAZoomQuadOut>(RDStageCapacity.get(), TShiftState{ssLeft}, matZoom, actGraphZoomOut);
    PrepareQuadZoom(*tool, GLView, SnapGraph);
    return tool;
  });
}

void TFrmVeskTD::actGraphZoomWindowTDExecute() {
  if (!StageCapacityShown()) return actGraphZoomWindowExecute();
  GraphToolSC(actGraphZoomWindow, [this] {
    auto tool =
        std::make_shared<TMAZoomQuadWindow>(RDStageCapacity.get(), TShiftState{ssLeft}, matZoom, actGraphZoomWindow);
    PrepareQuadZoom(*tool, GLView, SnapGraph);
    return tool;
  });
}

void TFrmVeskTD::actGraphPanTDExecute() {
  if (!StageCapacityShown()) return actGraphPanExecute();
  // The pan tool is built without the coordinate conversions and snap that PrepareQuadZoom gives
  // the zoom tools.
  GraphToolSC(actGraphPan, [this] {
    return std::make_shared<TMAPanQuad>(RDStageCapacity.get(), TShiftState{ssLeft}, matZoom, actGraphPan);
  });
}

void TFrmVeskTD::ConnectGraphCommands() {
  const auto replace = [this](QAction* Action, std::function<void()> Command) {
    // Drops every earlier connection of the signal, the base form's included; otherwise one click
    // would run both commands. Call this after the base form has connected its own, and connect
    // further receivers afterwards.
    QObject::disconnect(Action, &QAction::triggered, nullptr, nullptr);
    // The command is copied into the slot, as the parameter is gone by the time the action fires.
    connect(Action, &QAction::triggered, this, [this, Command] {
      RunCommand([this, &Command] {
        BeforeCommand();
        Command();
      });
    });
  };
  // Each replacement falls back to the base form's command while the stage-capacity graph is not
  // in the view, so one button serves both pictures.
  replace(actGraphZoomIn, [this] { actGraphZoomInTDExecute(); });
  replace(actGraphZoomOut, [this] { actGraphZoomOutTDExecute(); });
  replace(actGraphZoomWindow, [this] { actGraphZoomWindowTDExecute(); });
  replace(actGraphPan, [this] { actGraphPanTDExecute(); });
  // The window supplies the zoom tools of both pictures.
  for (QAction* tool : {actGraphZoomIn, actGraphZoomOut, actGraphZoomWindow}) tool->setEnabled(true);
}
