// The terrain view: its render, cameras, projections and grid, the view
// commands, the wheel, the graph tools and the status coordinate.
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <numbers>

#include "core/AxisData.h"
#include "core/IntervalShading.h"
#include "forms/surface/FrmSurface.h"
#include "render/Axis.h"
#include "render/GLFontManager.h"
#include "render/GLGrid.h"
#include "render/GLRenderArray.h"
#include "render/GLRenderSphere.h"
#include "render/GLTextList.h"
#include "render/GLUniformLighting.h"
#include "render/RenderOptions.h"
#include "render/Sphere.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLineList.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface3D.h"
#include "views/DataViewDTM.h"
#include "views/MABreakLine.h"
#include "views/MAListVertices.h"
#include "views/MAZoom.h"
#include "views/SnapDTM.h"
#include "views/View.h"
#include "views/ViewEnvironmentSettings.h"

namespace {

// Shared by the outer render and the terrain render, so both clear to the same grey.
constexpr TColor ViewBackground = 0x808080;

}  // namespace

// RDView is the outer render that GLView draws. The terrain render is added to it later, in
// InitialiseDTMView, and MouseWheel compares against RDView to know whether this view is showing.
void TFrmSurface::CreateViews() {
  TFrmGraphData::CreateViews();
  RDView = std::make_shared<TGLRenderArray>(ViewBackground);
  GLView->SetRenderData(RDView);
  GLView->OnDrawn = [this] { ResultSummaryFollowLegend(); };
}

void TFrmSurface::InitialiseViews() { InitialiseDTMView(); }

// Builds the terrain render from the inside out: the render and its lighting, the axes and grid,
// the two cameras and two projections, and last DTMViewData, which hands the same objects to other
// users. The context is made current first because render objects are created from here on.
void TFrmSurface::InitialiseDTMView() {
  GLView->MakeCurrent();
  // The same spheres go to the render, the cameras and the projections. That sharing is what lets
  // a change to SphereView, as in MouseWheel or CentreView, reach them all with one SetViews call.
  RDDTM = std::make_shared<TGLRenderDTM>(ViewBackground, SpherePrevious, SphereData, SphereView);
  Lighting = std::make_shared<TGLUniformLighting>();
  RDDTM->SetGLLighting(Lighting);
  RDView->Add(RDDTM);
  // Index 0 is the terrain render; actGraphZoomWindowExecute refuses to start while another index
  // is active.
  RDView->SetActiveIndex(0);
  auto x = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, 0, 10.0));
  auto y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, 10.0));
  // The coordinates of the grid lines, inside the plan along its lower and
  // left edges: the X texts turned upright, both starting half a character
  // above and beside their line.
  const std::shared_ptr<IGLFont> font = FontManager().GetFont(QStringLiteral("Arial"));
  // 1.5707964 is a quarter turn in radians, which stands the X texts upright; the Y texts keep an
  // angle of 0.
  auto xTexts = std::make_shared<TGLXAxisText>(clBlack, 1.5707964f, 10, font);
  auto yTexts = std::make_shared<TGLYAxisText>(clBlack, 0.0f, 10, font);
  for (TGLAxisText* texts : {static_cast<TGLAxisText*>(xTexts.get()), static_cast<TGLAxisText*>(yTexts.get())}) {
    texts->SetTextAlign(TTextAlign::Create(ahLeft, avBottom));
    texts->SetOffsetHeight({0.5f, 0.5f});
  }
  x->SetAxisValues(xTexts);
  y->SetAxisValues(yTexts);
  // The axes point at each other with raw pointers, which avoids an ownership cycle. The shared
  // pointers passed to the grid below have to keep both alive together.
  x->SetNormalAxis(y.get());
  y->SetNormalAxis(x.get());
  auto grid = std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{x, y});
  grid->SetAxesVisible(false);
  // The option shows or hides the grid lines with their coordinates.
  const TDTMEnvironmentSettings* environment = DTMEnvironment();
  // Without environment settings the grid is shown.
  grid->SetGridVisible(!environment || environment->GridVisible);
  RDDTM->SetGrid(std::move(grid));
  ViewDataPlan = std::make_shared<TGLUniformViewPlan>(SphereView);
  ViewDataPerspective = std::make_shared<TGLUniformViewPerspective>(SphereView, SphereData);
  ProjectionPlan = std::make_shared<TGLUniformProjectionOrthographic>(SphereView, SphereData);
  ProjectionPerspective = std::make_shared<TGLUniformProjectionPerspective>(SphereView, SphereData);
  // The view starts in plan with the orthographic projection; the view commands below swap these
  // two parts separately.
  RDDTM->SetGLViewData(ViewDataPlan);
  RDDTM->SetGLProjection(ProjectionPlan);
  // The callback asks the plan camera for its target at each call, also while the perspective
  // camera is the one in use.
  ModelUniform = std::make_shared<TGLUniformModel>(5.0f, [this] { return ViewDataPlan->GetViewTo(); });
  RDDTM->SetGLModelUniform(ModelUniform);
  DTMViewData->UniformViewPlan = ViewDataPlan;
  DTMViewData->UniformViewPerspective = ViewDataPerspective;
  DTMViewData->RenderData = RDDTM;
  DTMViewData->Lighting = Lighting;
  DTMViewData->UniformModel = ModelUniform;
  DTMViewData->OnSetView = [this] { RDDTM->SetViews(); };
  // A raw pointer, so DTMViewData has to outlive the render's use of it.
  RDDTM->Data = DTMViewData.get();
  // The button takes its first state from the camera; later actView2DDepthExecute carries it the
  // other way.
  Action(QStringLiteral("actView2DDepth"))->setChecked(ViewDataPlan->GetDepthTest());
  // The standing pan on the middle button.
  auto pan = std::make_shared<TMAPan>(TShiftState{ssMiddle}, matSystem, nullptr);
  // This tool has no action attached, so the calls here that dispose of a tool by its action do
  // not name it and panning stays available.
  pan->RenderData = RDDTM.get();
  GLView->MouseActionAdd(matSystem, pan);
}

void TFrmSurface::ResetViews() {
  // Guarded because a reset can come before InitialiseDTMView has created the render.
  if (RDDTM) RDDTM->RemoveAllData();
  TFrmGraphData::ResetViews();
}

bool TFrmSurface::GetZoomPrevInitialised() { return SpherePrevious && SpherePrevious->Valid(); }

void TFrmSurface::SetZoomPrevInitialised(bool Value) {
  (void)Value;
  if (SpherePrevious) SpherePrevious->Invalidate();
}

// The base class gives the point under the cursor; where the active surface has an elevation
// there, it replaces z. Off the surface Elevation gives NaN and the base z is kept, so callers
// still get a usable point.
TCoOrd TFrmSurface::GetWorldCoOrd(int X, int Y) {
  TCoOrd p = TFrmGraphData::GetWorldCoOrd(X, Y);
  // A surface a task works on is not walked: its triangles may be changing.
  if (const ISurfacePtr surface = GetActiveSurface(); surface && p.Valid() && !surface->WorkState().Working()) {
    const double z = surface->Elevation(p);
    if (!std::isnan(z)) p.z = z;
  }
  return p;
}

// Unlike GetWorldCoOrd, this does not fall back to the view's own z when surface elevations are
// asked for: a missing elevation becomes NaN, so the status bar does not pass off another height
// as the surface's.
TCoOrd TFrmSurface::StatusCoOrdShown(const TCoOrd& CoOrd) {
  TCoOrd p = CoOrd;
  const TDTMEnvironmentSettings* environment = DTMEnvironment();
  if (environment && environment->SurfaceElevation) {
    const ISurfacePtr surface = GetActiveSurface();
    // Unknown while a task works on the surface: its triangles may be changing.
    p.z = surface && !surface->WorkState().Working() && surface->HasElements() ? surface->Elevation(p)
                                                                               : std::numeric_limits<double>::quiet_NaN();
  }
  // In plan x and y still mean something without a z, so the point is returned with NaN in it. In
  // 3D a point of unknown height has no definite place, and the whole coordinate is invalid.
  if (Action(QStringLiteral("actView3D"))->isChecked() && std::isnan(p.z)) return TCoOrd::Invalid();
  return p;
}

// ======== View commands

void TFrmSurface::actViewPlanExecute() {
  // The checked state is more than display: StatusCoOrdShown, ZoomExtentsKeepDistance and the
  // window zoom read the actions to learn which camera is in use. It must change together with
  // SetGLViewData.
  Action("actViewPlan")->setChecked(true);
  RDDTM->SetGLViewData(ViewDataPlan);
  RDDTM->SetViews();
  QAction* rotate = Action("actRotate");
  // The rotate tool turns the perspective camera only, so in plan it is taken off the view before
  // its button is cleared and hidden.
  GLView->MouseActionDispose(rotate);
  rotate->setChecked(false);
  rotate->setEnabled(false);
  rotate->setVisible(false);
  Repaint();
}

void TFrmSurface::actView3DExecute() {
  Action("actView3D")->setChecked(true);
  // The distance is carried over before the camera is swapped, so the model does not jump in size
  // on entering 3D.
  ViewDataPerspective->SetDistance(ViewDataPlan->GetDistance());
  RDDTM->SetGLViewData(ViewDataPerspective);
  RDDTM->SetViews();
  QAction* rotate = Action("actRotate");
  // The button becomes available but the tool is not started; rotation begins with
  // actRotateExecute.
  rotate->setEnabled(true);
  rotate->setVisible(true);
  Repaint();
}

// Changes the projection and leaves the camera alone, so either projection can be combined with
// the plan or the 3D view.
void TFrmSurface::actViewOrthographicExecute() {
  Action("actViewOrthographic")->setChecked(true);
  RDDTM->SetGLProjection(ProjectionPlan);
  RDDTM->SetViews();
  Repaint();
}

void TFrmSurface::actViewPerspectiveExecute() {
  Action("actViewPerspective")->setChecked(true);
  RDDTM->SetGLProjection(ProjectionPerspective);
  RDDTM->SetViews();
  Repaint();
}

void TFrmSurface::actView2DDepthExecute() {
  // The setting is stored on the plan camera at once, even in 3D, where it has no visible effect;
  // the repaint is therefore limited to plan.
  ViewDataPlan->SetDepthTest(Action("actView2DDepth")->isChecked());
  if (Action("actViewPlan")->isChecked()) Repaint();
}

void TFrmSurface::actRotateExecute() {
  QAction* rotate = Action("actRotate");
  // ToggleTool calls the function to build the tool when it is switched on, and its result sets
  // the button, so button and tool cannot disagree. The other tool commands below follow the same
  // pattern.
  const bool on = GLView->ToggleTool(rotate, [this, rotate] {
    auto tool = std::make_shared<TMARotate>(TShiftState{ssLeft}, matZoom, rotate);
    tool->ViewData = [this] { return std::static_pointer_cast<IGLUniformView>(ViewDataPerspective); };
    return tool;
  });
  rotate->setChecked(on);
}

void TFrmSurface::GLViewDataClick() {
  // The panel's actual visibility decides, not the menu's check mark, which is then set to match.
  const bool show = !pnlData->isVisible();
  mniViewDataGrid->setChecked(show);
  pnlData->setVisible(show);
}

void TFrmSurface::ViewGraphClick() {
  const bool show = !pnlView->isVisible();
  mniViewGraph->setChecked(show);
  // The width is saved before the view is hidden, because the data panel can take over the freed
  // space afterwards.
  if (!show) FDataPanelWidth = pnlData->width();
  pnlView->setVisible(show);
  // Zero means no width was saved, and the splitter keeps its own sizes. The view gets the rest
  // but at least 1: a form 900 wide with 300 saved gives 300 and 600, while one shrunk to 250
  // gives 300 and 1.
  if (show && FDataPanelWidth > 0) splData->setSizes({FDataPanelWidth, std::max(1, width() - FDataPanelWidth)});
}

void TFrmSurface::MouseWheel(bool Up) {
  if (!GLView || GLView->RenderData() != RDView) return;
  const float radius = SphereView->GetRadius();
  // Dividing by the same factor makes one step down undo one step up: 100 goes to 95 and back to
  // 100, where multiplying by 1.05 would give 99.75.
  SphereView->SetRadius(Up ? radius * 0.95f : radius / 0.95f);
  RDDTM->SetViews();
  Repaint();
}

// Below 200 there is no room and the result is 0; from 800 it stays at 200. In between it grows
// evenly and meets both ends without a jump: 500 gives (500 - 200) / 3 = 100.
int TFrmSurface::StatusCoOrdPanelWidth(int StatusBarWidth) {
  if (StatusBarWidth < 200) return 0;
  if (StatusBarWidth >= 800) return 200;
  return (StatusBarWidth - 200) / 3;
}

void TFrmSurface::StatusBarResize() {
  const int side = StatusCoOrdPanelWidth(StatusBar->width());
  for (QLabel* panel : StatusCoOrds) {
    panel->setFixedWidth(side);
    // A width of 0 hides the label. Integer division makes that happen up to a bar width of 202,
    // not just below 200.
    panel->setVisible(side > 0);
  }
}

// Moves only the centre; the radius, and with it the zoom, is kept. SetViews has to follow any
// change to SphereView before the repaint.
void TFrmSurface::CentreView(const TCoOrd& CoOrd) {
  SphereView->SetCentroid(CoOrd);
  RDDTM->SetViews();
  Repaint();
}

// After the zoom, the distance of the camera in use is copied to the other one, so switching
// between plan and 3D afterwards keeps the same scale.
void TFrmSurface::ZoomExtentsKeepDistance() {
  GLView->MakeCurrent();
  RDDTM->ZoomExtents();
  if (Action("actViewPlan")->isChecked())
    ViewDataPerspective->SetDistance(ViewDataPlan->GetDistance());
  else
    ViewDataPlan->SetDistance(ViewDataPerspective->GetDistance());
  RDDTM->SetViews();
  Repaint();
}

// Answers true when there is nothing to judge: no render, no valid limits, or limits whose minimum
// x exceeds the maximum. FrameModelWhenNotShown then leaves the view as it is instead of zooming
// to nothing.
bool TFrmSurface::ViewShowsModel() {
  if (!RDDTM) return true;
  // The qualified name calls the base class version directly, passing by any override in
  // TGLRenderDTM.
  const TLocationLimits data = RDDTM->TGLRenderLayer::GetDataLimits(gdVisible);
  if (!data.Valid() || data.Minimum.x > data.Maximum.x) return true;
  const TLocationLimits view = RDDTM->GetLimits();
  // The comparison is in plan only, so height plays no part. An invalid view counts as not showing
  // the model and leads to framing.
  return view.Valid() && view.InRange2D(data);
}

void TFrmSurface::FrameModelWhenNotShown() {
  if (!ViewShowsModel()) ZoomExtentsKeepDistance();
}

// Gives a surface its first colours. Intervals that are already initialised are left alone, so
// shading set earlier survives; a null surface or an empty element list is passed over.
void TFrmSurface::ShadeFromOwnRange(ISurface3D* Surface) {
  TListElementSurface* elements = Surface ? Surface->GetElements() : nullptr;
  if (!elements || elements->Count() == 0 || elements->ElementOptions()->IntervalData->Initialised()) return;
  elements->AutoShade();
}

void TFrmSurface::RefreshSurfaceGraphics() {
  if (const ISurfacePtr surface = GetActiveSurface()) {
    GLView->MakeCurrent();
    surface->glSetData();
  }
  RenderGraph();
}

// ======== Graph tools

void TFrmSurface::actGraphAddSurfaceExecute() {
  // The pointer is null both when break lines are not the active list and when the current data
  // list is not a break line. The next line sends the first case to the base command, leaving null
  // to mean that no line is selected.
  auto* line = Action("actBreakLines")->isChecked() ? dynamic_cast<TBreakLine*>(FDataList) : nullptr;
  if (!Action("actBreakLines")->isChecked()) return actGraphAddExecute();
  const bool on = line && GLView->ToggleTool(actGraphAdd, [this, line] {
    auto tool = std::make_shared<TMABreakLineAdd>(TShiftState{ssLeft}, matDataList, actGraphAdd, line);
    tool->GetWorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
    // The tool holds a raw pointer, so UndoRedo must outlive it.
    tool->Undo = UndoRedo.get();
    tool->UpdateUI = [this] { UpdateUIGraph(); };
    return tool;
  });
  actGraphAdd->setChecked(on);
  // With no line selected no tool is started, the button is cleared, and the list's drawing is
  // refreshed instead.
  if (!line) glSetDataList(), Repaint();
}

// Three cases: a break line tool, a node tool for the active surface, or the base command for
// other lists.
void TFrmSurface::actGraphDeleteSurfaceExecute() {
  if (Action("actBreakLines")->isChecked()) {
    auto* line = dynamic_cast<TBreakLine*>(FDataList);
    const bool on = line && GLView->ToggleTool(actGraphDelete, [this, line] {
      auto tool = std::make_shared<TMABreakLineDelete>(TShiftState{ssLeft}, matDataList, actGraphDelete, line);
      tool->GetWorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
      tool->Undo = UndoRedo.get();
      tool->UpdateUI = [this] { UpdateUIGraph(); };
      return tool;
    });
    actGraphDelete->setChecked(on);
    return;
  }
  const ISurfacePtr surface = GetActiveSurface();
  if (!Action("actNodes")->isChecked() || !surface) return actGraphDeleteExecute();
  // The nodes are shown first, since the user has to see them to pick one.
  surface->GetNodesSurface()->SetVisible(true);
  // The surface is captured by value, so the tool works on the one that was active when it
  // started, even if another becomes active later.
  const bool on = GLView->ToggleTool(actGraphDelete, [this, surface] {
    auto tool = std::make_shared<TMASurfaceDeleteNode>(TShiftState{ssLeft}, matDataList, actGraphDelete, surface);
    tool->GetWorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
    tool->Undo = UndoRedo.get();
    tool->UpdateUI = [this] { UpdateUIGraph(); };
    tool->OnUndo = [this] { DataUndone(); };
    return tool;
  });
  actGraphDelete->setChecked(on);
}

void TFrmSurface::actGraphDragSurfaceExecute() {
  if (!Action("actBreakLines")->isChecked()) return actGraphDragExecute();
  auto* line = dynamic_cast<TBreakLine*>(FDataList);
  const bool on = line && GLView->ToggleTool(actGraphDrag, [this, line] {
    auto tool = std::make_shared<TMABreakLineDrag>(TShiftState{ssLeft}, matDataList, actGraphDrag, line);
    tool->GetWorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
    tool->Undo = UndoRedo.get();
    tool->UpdateUI = [this] { UpdateUIGraph(); };
    return tool;
  });
  actGraphDrag->setChecked(on);
  if (!line) glSetDataList(), Repaint();
}

void TFrmSurface::actGraphInsertSurfaceExecute() {
  if (!Action("actBreakLines")->isChecked()) return actGraphInsertExecute();
  auto* line = dynamic_cast<TBreakLine*>(FDataList);
  const bool on = line && GLView->ToggleTool(actGraphInsert, [this, line] {
    auto tool = std::make_shared<TMABreakLineInsert>(TShiftState{ssLeft}, matDataList, actGraphInsert, line);
    tool->GetWorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
    tool->Undo = UndoRedo.get();
    tool->UpdateUI = [this] { UpdateUIGraph(); };
    return tool;
  });
  actGraphInsert->setChecked(on);
  if (!line) glSetDataList(), Repaint();
}

// A template because the three zoom tools are separate classes with the same fields. View and Snap
// are kept as raw pointers and must outlive the tool.
template <class TZoom>
static void PrepareZoom(TZoom& Tool, TViewGL* View, TSnapGraph* Snap) {
  Tool.GetWorldCoOrd = [View](int X, int Y) { return View->WorldCoOrd(X, Y); };
  Tool.GetScreenLocation = [View](const TPoint3D& CoOrd) { return View->ScreenLocation(CoOrd); };
  Tool.GetScreenZ = [View](int X, int Y) { return View->ScreenZ(X, Y); };
  Tool.Snap = Snap;
}

void TFrmSurface::actGraphZoomInExecute() {
  // Zooming in and out exclude each other: the opposite tool is removed first, and its button is
  // cleared only if it was in fact running.
  if (GLView->MouseActionDispose(actGraphZoomOut)) actGraphZoomOut->setChecked(false);
  const bool on = GLView->ToggleTool(actGraphZoomIn, [this] {
    auto tool = std::make_shared<TMAZoomSphereIn>(TShiftState{ssLeft}, matZoom, SpherePrevious, SphereView,
                                                  actGraphZoomIn);
    PrepareZoom(*tool, GLView, SnapGraph);
    return tool;
  });
  actGraphZoomIn->setChecked(on);
}

void TFrmSurface::actGraphZoomOutExecute() {
  if (GLView->MouseActionDispose(actGraphZoomIn)) actGraphZoomIn->setChecked(false);
  const bool on = GLView->ToggleTool(actGraphZoomOut, [this] {
    auto tool = std::make_shared<TMAZoomSphereOut>(TShiftState{ssLeft}, matZoom, SpherePrevious, SphereView,
                                                   actGraphZoomOut);
    PrepareZoom(*tool, GLView, SnapGraph);
    return tool;
  });
  actGraphZoomOut->setChecked(on);
}

void TFrmSurface::actGraphZoomWindowExecute() {
  if (RDView->GetActiveIndex() != 0) {
    // Clicking has already checked the button, so it must be cleared when the command is refused.
    actGraphZoomWindow->setChecked(false);
    return;
  }
  const bool on = GLView->ToggleTool(actGraphZoomWindow, [this] {
    auto tool = std::make_shared<TMAZoomSphereWindow>(TShiftState{ssLeft}, matZoom, SpherePrevious, SphereView,
                                                      actGraphZoomWindow);
    // Two dimensions in plan, three in 3D. This is read once, when the tool is built, so a change
    // of view while the tool is on does not alter it.
    tool->Dimensions = Action("actViewPlan")->isChecked() ? 2 : 3;
    PrepareZoom(*tool, GLView, SnapGraph);
    return tool;
  });
  actGraphZoomWindow->setChecked(on);
}
