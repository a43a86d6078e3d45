// The flat graph form: its host, axes and grid, the wheel and the zoom tools
// on the form's limits.
#include "views/Frm2DGraph.h"

#include <QAction>
#include <cmath>
#include <limits>

#include "render/Axis.h"
#include "render/GLAxisLabel.h"
#include "render/GLFontManager.h"
#include "render/GLGrid.h"
#include "render/GLRender2D.h"
#include "render/GLRenderArray.h"
#include "render/GLTextList.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"
#include "views/MAZoom.h"
#include "views/View.h"

namespace {
// A drawable the form does not own: the list belongs to its data array.
std::shared_ptr<IRender> Unowned2D(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

constexpr TColor CreamColour = 0xF0FBFF;  // red 255, green 251, blue 240

// An extent a 2D projection can show: numbers, with width and height.
bool Drawable(const TLocationLimits& L) {
  // The finite tests are needed because an infinite width would pass the comparison with 0. The
  // comparisons are strict, so an extent from 5 to 5, with width 0, is refused.
  return L.Valid() && std::isfinite(L.DeltaX()) && std::isfinite(L.DeltaY()) && L.DeltaX() > 0 && L.DeltaY() > 0;
}
}  // namespace

TFrm2DGraph::TFrm2DGraph(QWidget* AOwner) : TFrmGraphData(AOwner, true) { setWindowTitle(QStringLiteral("2D Graph")); }

TFrm2DGraph::~TFrm2DGraph() {
  // RD2D is null when InitialiseViews has not run, hence the tests. The context is made current
  // first, so that GL objects going with the data are released in this view's context.
  StopStatusCoOrds();
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
}

void TFrm2DGraph::Construct() {
  // The base runs first: GLView and the zoom actions are used below without a null test.
  TFrmGraphData::Construct();
  // The two factors are reciprocal, so a notch up and a notch down cancel: a width of 100 becomes
  // 95, then 100 again.
  GLView->OnMouseWheelUp = [this] { WheelZoom(WheelUpFactor); };
  GLView->OnMouseWheelDown = [this] { WheelZoom(WheelDownFactor); };
  // The zoom tools of this form; "Zoom Previous" swaps this form's limits.
  const auto act = [this](QAction* Action, void (TFrm2DGraph::*Command)()) {
    Action->setEnabled(true);
    // With this form as the context object, the connection ends when the form is destroyed.
    connect(Action, &QAction::triggered, this, [this, Command] {
      RunCommand([this, Command] {
        BeforeCommand();
        (this->*Command)();
      });
    });
  };
  act(actGraphZoomIn, &TFrm2DGraph::actGraphZoomInExecute);
  act(actGraphZoomOut, &TFrm2DGraph::actGraphZoomOutExecute);
  act(actGraphZoomWindow, &TFrm2DGraph::actGraphZoomWindowExecute);
  // This cuts all connections from the signal to this form, so it must come before act, whose own
  // connection would otherwise go too.
  disconnect(actGraphZoomPrevious, &QAction::triggered, this, nullptr);
  act(actGraphZoomPrevious, &TFrm2DGraph::actGraphZoomPreviousExecute);
}

void TFrm2DGraph::CreateViews() {
  TFrmGraphData::CreateViews();
  // InitialiseViews adds RD2D to this array without a null test, so CreateViews has to run before
  // it.
  RDView = std::make_shared<TGLRenderArray>(CreamColour);
  GLView->SetRenderData(RDView);
}

bool TFrm2DGraph::GetZoomPrevInitialised() { return LimitsPrevious.Valid(); }

void TFrm2DGraph::SetZoomPrevInitialised(bool) {
  // NaN corners fail Drawable, so Zoom Previous does nothing until a usable extent is stored here.
  LimitsPrevious.Invalidate(std::numeric_limits<double>::quiet_NaN());
}

void TFrm2DGraph::InitialiseViews() {
  GLView->MakeCurrent();
  // The host, camera and projection receive the addresses of the form's limits. Code that changes
  // the extent therefore writes into these members and then calls SetView.
  RD2D = std::make_shared<TGLRender2D>(CreamColour, &LimitsPrevious, &Limits);
  RDView->Add(RD2D);
  auto view = std::make_shared<TGLUniformView2D>(1.0, &Limits);
  RD2D->SetGLViewData(view);
  // The lambda holds a raw pointer, which does not keep the camera alive. Whoever replaces the
  // view data of RD2D must replace this model as well.
  RD2D->SetGLModelUniform(std::make_shared<TGLUniformModel>(1.0f, [camera = view.get()] { return camera->GetViewTo(); }));
  RD2D->SetGLProjection(std::make_shared<TUniformProjection2D>(&Limits));
  // Without the depth test, what is drawn later covers what was drawn earlier.
  RD2D->SetDepthTest(false);
  const std::shared_ptr<IGLFont> font = FontManager().GetFont(QStringLiteral("Arial"));
  auto x = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, 0, 10));
  x->SetAxisValues(std::make_shared<TGLXAxisText>(clBlack, 0.0f, 10, font));
  x->SetAxisLabel(std::make_shared<TGLAxisLabelX>(font, nullptr));
  auto y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, 10));
  // Right-aligned and centred on their marks: the value texts' own alignment.
  y->SetAxisValues(std::make_shared<TGLYAxisText>(clBlack, 0.0f, 10, font));
  y->SetAxisLabel(std::make_shared<TGLAxisLabelY>(font, nullptr));
  // The axes know each other by raw pointer, so neither keeps the other alive; both go to the grid
  // together.
  x->SetNormalAxis(y.get());
  y->SetNormalAxis(x.get());
  auto grid = std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{x, y});
  grid->SetMargins(TGLMargins::Create(0.5, 0.5, 0.5, 0.5));
  RD2D->SetGrid(std::move(grid));
  GLView->SetRenderData(RDView);
}

void TFrm2DGraph::ResetDataListGraph() {
  if (!RD2D) return;
  // A null or non-drawable list leaves RD2D as it was. The pointer passed on has no owner count,
  // so RD2D must let go of the list before its data array deletes it.
  if (auto* list = dynamic_cast<IRender*>(FDataList)) RD2D->ResetData(Unowned2D(list));
}

bool TFrm2DGraph::WheelZoom(float Factor) {
  if (!GLView || !RDView || RDView->GetActive() != RD2D.get()) return false;
  // Half the new width: for x from 0 to 10 and a factor of 0.95, h is 4.75 and the new range is
  // 0.25 to 9.75.
  const float h = static_cast<float>(Limits.DeltaX() * 0.5 * Factor);
  const float k = static_cast<float>(Limits.DeltaY() * 0.5 * Factor);
  // Taken before the corners change, since the centre depends on them.
  const TCoOrd c = Limits.Centroid();
  Limits.Minimum.x = c.x - h;
  Limits.Maximum.x = c.x + h;
  Limits.Minimum.y = c.y - k;
  Limits.Maximum.y = c.y + k;
  GLView->SetView();
  return true;
}

void TFrm2DGraph::actGraphZoomInExecute() {
  if (!GLView) return;
  // A true result means this tool was running, so the second click only ends it.
  if (GLView->MouseActionDispose(actGraphZoomIn)) {
    actGraphZoomIn->setChecked(false);
    return;
  }
  // Zoom in and zoom out exclude each other: the other tool ends and loses its check mark before
  // this one starts.
  if (GLView->MouseActionDispose(actGraphZoomOut)) actGraphZoomOut->setChecked(false);
  GLView->ToggleTool(actGraphZoomIn, [this] {
    auto tool = std::make_shared<TMAZoomLimitsIn>(TShiftState{ssLeft}, matZoom, &LimitsPrevious, &Limits, actGraphZoomIn);
    TViewGL* view = GLView;
    tool->GetWorldCoOrd = [view](int X, int Y) { return view->WorldCoOrd(X, Y); };
    tool->Snap = SnapGraph;
    return tool;
  });
  actGraphZoomIn->setChecked(true);
}

void TFrm2DGraph::actGraphZoomOutExecute() {
  if (!GLView) return;
  if (GLView->MouseActionDispose(actGraphZoomOut)) {
    actGraphZoomOut->setChecked(false);
    return;
  }
  if (GLView->MouseActionDispose(actGraphZoomIn)) actGraphZoomIn->setChecked(false);
  GLView->ToggleTool(actGraphZoomOut, [this] {
    auto tool = std::make_shared<TMAZoomLimitsOut>(TShiftState{ssLeft}, matZoom, &LimitsPrevious, &Limits, actGraphZoomOut);
    TViewGL* view = GLView;
    tool->GetWorldCoOrd = [view](int X, int Y) { return view->WorldCoOrd(X, Y); };
    tool->Snap = SnapGraph;
    return tool;
  });
  actGraphZoomOut->setChecked(true);
}

void TFrm2DGraph::actGraphZoomWindowExecute() {
  if (!GLView) return;
  if (GLView->MouseActionDispose(actGraphZoomWindow)) {
    actGraphZoomWindow->setChecked(false);
    return;
  }
  // Tested after the disposal above, so a running tool can still be ended while another host is
  // active. The mark is cleared because no tool starts.
  if (!RDView || RDView->GetActive() != RD2D.get()) {
    actGraphZoomWindow->setChecked(false);
    return;
  }
  GLView->ToggleTool(actGraphZoomWindow, [this] {
    auto tool =
        std::make_shared<TMAZoomLimitsWindow>(TShiftState{ssLeft}, matZoom, &LimitsPrevious, &Limits, actGraphZoomWindow);
    TViewGL* view = GLView;
    tool->GetWorldCoOrd = [view](int X, int Y) { return view->WorldCoOrd(X, Y); };
    tool->GetScreenLocation = [view](const TPoint3D& CoOrd) { return view->ScreenLocation(CoOrd); };
    tool->Snap = SnapGraph;
    return tool;
  });
  actGraphZoomWindow->setChecked(true);
}

void TFrm2DGraph::actGraphZoomPreviousExecute() {
  if (!GLView || !Drawable(LimitsPrevious)) return;
  // The values are exchanged, not the addresses, so the camera and projection still point at the
  // right members. A second call brings the first extent back if it was drawable.
  std::swap(Limits, LimitsPrevious);
  GLView->SetView();
}
