#include <GL/gl.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cmath>
#include <utility>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "render/GLInit.h"
#include "render/GLRender.h"
#include "render/IRender.h"
#include "views/View.h"

namespace ViewGLFormat {

// Double-buffered RGBA with 8 bits a channel, 16 depth and 8 stencil bits,
// an OpenGL 2.0 compatibility context.
QSurfaceFormat PixelFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 0);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  format.setDepthBufferSize(16);
  format.setStencilBufferSize(8);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSamples(0);
  return format;
}

TPoint PointOf(const QMouseEvent* Event) {
  const QPointF p = Event->position();
  return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

}  // namespace ViewGLFormat

TViewGL::TViewGL(QWidget* AParent, TColor, TOnUndo OnUndo) : TView(AParent, std::move(OnUndo)) {
  setFormat(ViewGLFormat::PixelFormat());
  // What Render drew stays in the framebuffer until the next drawing.
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
  FRendering = false;
  connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
    if (!std::exchange(FDrawSwapping, false)) return;
    FLastDrawn = std::chrono::steady_clock::now();
    FLastDrawTime = FLastDrawn - FDrawStart;
  });
}

TViewGL::~TViewGL() {
  // The host and the actions free GL objects: their context must be current.
  const bool current = MakeCurrent();
  FMouseAction.reset();
  FRenderData.reset();
  if (current) doneCurrent();
}

void TViewGL::OpenGLInit() {
  if (FInitialised) return;
  // A context made before its window exists shares nothing with the other
  // views (their buffers and the program's shaders would not be valid in it,
  // nor its own in them): the window's platform side is made first. That
  // makes the window native; the application keeps its owner's widgets
  // from following (SetApplicationAttributes).
  if (!window()->windowHandle()) (void)window()->winId();
  // Reading the framebuffer makes the context (initializeGL) when there is
  // none yet, also for a view that is not shown.
  (void)grabFramebuffer();
  if (!FInitialised || !context()) throw EVesk(QStringLiteral("Unable to activate OpenGL context"));
}

void TViewGL::initializeGL() {
  FInitialised = true;
  GLInit();
}

void TViewGL::GLInit() {
  ::GLInit(GetColour());
  SetGLViewport();
  TView::SetView();
}

void TViewGL::Clear() { glColor4f(1, 1, 1, 0); }

bool TViewGL::MakeCurrent() {
  if (!context()) return false;
  makeCurrent();
  return QOpenGLContext::currentContext() == context();
}

void TViewGL::SetGLViewport() {
  const qreal ratio = devicePixelRatioF();
  glViewport(0, 0, static_cast<GLsizei>(std::lround(width() * ratio)), static_cast<GLsizei>(std::lround(height() * ratio)));
  UpdateAspectRatio();
  if (FRenderData) FRenderData->SetWindowSize(width(), height());
}

void TViewGL::UpdateAspectRatio() {
  FAspectRatio = width() == 0 || height() == 0 ? 1.0f : static_cast<float>(width()) / static_cast<float>(height());
}

void TViewGL::resizeGL(int, int) {
  FFresh = false;
  SetGLViewport();
  TView::SetView();
}

void TViewGL::paintGL() {
  if (FFresh) {
    FFresh = false;
    return;
  }
  // The framebuffer keeps the last picture for the window to show again.
  if (DrawingHeld()) {
    FDrawOwed = true;
    return;
  }
  DrawScene();
}

void TViewGL::HoldDrawing() { ++FDrawingHeld; }

void TViewGL::ReleaseDrawing() {
  if (FDrawingHeld == 0 || --FDrawingHeld > 0 || !FDrawOwed) return;
  FDrawOwed = false;
  Invalidate();
}

void TViewGL::DrawScene() {
  if (!FVisible || FRendering) return;
  FRendering = true;
  ++FRenderCount;
  FDrawStart = std::chrono::steady_clock::now();
  try {
    const TColorVesk colour{static_cast<uint32_t>(GetColour())};
    glClearColor(colour.ValRed(), colour.ValGreen(), colour.ValBlue(), 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (FRenderData) {
      FRenderData->Render();
      if (auto* render = dynamic_cast<IRender*>(FMouseAction.get())) render->Render(FRenderData->Uniforms());
    }
  } catch (...) {
    FRendering = false;
    throw;
  }
  FRendering = false;
  FLastDrawn = std::chrono::steady_clock::now();
  FLastDrawTime = FLastDrawn - FDrawStart;
  FDrawSwapping = true;
  if (OnDrawn) OnDrawn();
}

void TViewGL::Render() {
  if (!FVisible || FRendering) return;
  if (DrawingHeld()) {
    FDrawOwed = true;
    return;
  }
  if (!isVisible() || !MakeCurrent()) {
    Invalidate();
    return;
  }
  const qreal ratio = devicePixelRatioF();
  glViewport(0, 0, static_cast<GLsizei>(std::lround(width() * ratio)), static_cast<GLsizei>(std::lround(height() * ratio)));
  DrawScene();
  glFlush();
  FFresh = true;
  update();
}

void TViewGL::Invalidate() {
  FFresh = false;
  update();
}

void TViewGL::ApplyView() {
  if (FRenderData) FRenderData->SetViews();
  Invalidate();
}

void TViewGL::SetView() {
  TView::SetView();
  Invalidate();
}

void TViewGL::ZoomPrevious() {
  if (!FRenderData) return;
  FRenderData->ZoomPrevious();
  Invalidate();
}

void TViewGL::ValidateMouseActions() {
  if (FRenderData) FRenderData->MouseActionsValidate();
}

void TViewGL::MACancel(const std::vector<TMouseActionType>& MouseActions) {
  MakeCurrent();
  SetMouseAction(nullptr);
  if (FRenderData) FRenderData->MouseActionsCancel(MouseActions);
}

void TViewGL::SetCursor() {
  TView::SetCursor();
  // The working cursor is shown before the work that follows holds this
  // thread. Back to idle the event loop turns anyway: the drawings waiting
  // (a run's last one) are not served from inside the change of state.
  if (Working()) Platform().ProcessMessages();
}

std::shared_ptr<IGLUniformProjection> TViewGL::Projection() const {
  return FRenderData ? FRenderData->GetGLProjection() : nullptr;
}

std::shared_ptr<IGLUniformView> TViewGL::ViewData() const { return FRenderData ? FRenderData->GetGLViewData() : nullptr; }

// ---------------------------------------------------------------------------
// Pixels and world coordinates

float TViewGL::ScreenZ(int X, int Y) {
  float depth = 1;
  if (!MakeCurrent()) return 1;
  const qreal ratio = devicePixelRatioF();
  const int height = static_cast<int>(std::lround(this->height() * ratio));
  const int width = static_cast<int>(std::lround(this->width() * ratio));
  const int px = static_cast<int>(std::floor(X * ratio));
  // Rows count from the bottom: window row Y is GL row Height - 1 - Y (row
  // Height would lie outside the buffer for the top row).
  const int py = height - 1 - static_cast<int>(std::floor(Y * ratio));
  if (px >= 0 && px < width && py >= 0 && py < height) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  }
  return 2 * depth - 1;
}

TCoOrd TViewGL::WorldCoOrd(int X, int Y) {
  if (!FRenderData) return TCoOrd{NAN, NAN, NAN};
  const float depth = (ScreenZ(X, Y) + 1) / 2;
  const TPoint3D world =
      FRenderData->WorldCoOrd(ViewGLCoOrd(static_cast<float>(X), static_cast<float>(Y), width(), height(), depth));
  return {world.X, world.Y, world.Z};
}

TPoint TViewGL::ScreenLocation(const TPoint3D& CoOrd) {
  if (!FRenderData) return {};
  const TPoint3D gl = FRenderData->GLLocation(CoOrd);
  return {static_cast<int>(Round((gl.X + 1) * width() * 0.5)), static_cast<int>(Round((1 - (gl.Y + 1) * 0.5) * height()))};
}

QString TViewGL::GetAxisString(int Index, const std::vector<TValueType>& AxisTypes, double Value) const {
  if (std::isnan(Value)) return QString();
  const TValueType type = Index >= 0 && static_cast<size_t>(Index) < AxisTypes.size() ? AxisTypes[static_cast<size_t>(Index)] : vtFloat;
  if (type == vtDateTime) return FormatDateTime->GetString(Value);
  return FormatDouble->GetString(Value);
}

QStringList TViewGL::WorldCoOrdStrings(int X, int Y, const TCoOrd& CoOrd) {
  if (!FRenderData) return {};
  const TVector3D gl = ViewGLCoOrd(static_cast<float>(X), static_cast<float>(Y), width(), height(), (ScreenZ(X, Y) + 1) / 2);
  const std::vector<TValueType> types = FRenderData->AxisTypes(TPoint3D{gl.X, gl.Y, gl.Z});
  QStringList texts{GetAxisString(0, types, CoOrd.x), GetAxisString(1, types, CoOrd.y)};
  if (types.size() == 3) texts << (std::isnan(CoOrd.z) ? QString() : GetAxisString(2, types, CoOrd.z));
  return texts;
}

// ---------------------------------------------------------------------------
// Mouse

void TViewGL::ActionComplete(const IMAMousePtr& Action) {
  const IMAMousePtr keep = Action;  // alive until the view is done with it
  if (FRenderData) FRenderData->DisposeAction(keep.get());
  SetMouseActionRD({ssLeft});
  Render();
  SetCursor();
}

void TViewGL::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
  MakeCurrent();
  SetMouseActionRD(Shift);
  if (FMouseAction) {
    const IMAMousePtr action = FMouseAction;
    if (action->MouseAction(maMouseDown, Shift, {X, Y}, {width(), height()}) == masComplete) ActionComplete(action);
    ApplyView();
  } else if (OnMouseDown) {
    OnMouseDown(Button, Shift, X, Y);
  }
}

void TViewGL::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(Shift, X, Y);
  if (!FMouseAction) return;
  MakeCurrent();
  const IMAMousePtr action = FMouseAction;
  switch (action->MouseAction(maMouseMove, Shift, {X, Y}, {width(), height()})) {
    case masWorkingRender: Invalidate(); break;
    case masComplete: ActionComplete(action); break;
    case masWorking: break;
  }
}

void TViewGL::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(Button, Shift, X, Y);
  if (FMouseAction) {
    MakeCurrent();
    const IMAMousePtr action = FMouseAction;
    if (action->MouseAction(maMouseUp, Shift, {X, Y}, {width(), height()}) == masWorkingRender) ApplyView();
  }
  SetMouseActionRD({ssLeft});
}

void TViewGL::mousePressEvent(QMouseEvent* Event) {
  const TPoint p = ViewGLFormat::PointOf(Event);
  TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  MouseDown(Event->button(), shift, p.X, p.Y);
}

void TViewGL::mouseMoveEvent(QMouseEvent* Event) {
  const TPoint p = ViewGLFormat::PointOf(Event);
  MouseMove(ShiftStateOf(Event->modifiers(), Event->buttons()), p.X, p.Y);
}

void TViewGL::mouseReleaseEvent(QMouseEvent* Event) {
  const TPoint p = ViewGLFormat::PointOf(Event);
  MouseUp(Event->button(), ShiftStateOf(Event->modifiers(), Event->buttons()), p.X, p.Y);
}

// ---------------------------------------------------------------------------
// Printing

void TViewGL::Print() {
  if (!isVisible()) return;
  if (!Platform().PrintDialog()) return;
  PrintPicture();
}

void TViewGL::PrintPicture() {
  if (!isVisible()) return;
  // The picture is read from the view's own framebuffer, not from the
  // screen, so a closing dialog cannot be in it: no wait is needed.
  Platform().ProcessMessages();
  const double ratio = height() == 0 ? 0 : static_cast<double>(width()) / height();
  const QImage image = CopyToBitmap();
  std::unique_ptr<IPrinter> printer = Platform().Printer();
  const int pageWidth = printer->PageWidth(), pageHeight = printer->PageHeight();
  const int margin = static_cast<int>(Round(pageWidth / 30.0));
  int h = pageHeight - 2 * margin;
  int w = pageWidth - 2 * margin;
  // The picture keeps its shape and fits inside the margins both ways.
  if (ratio * h > w)
    h = static_cast<int>(Round(ratio == 0 ? 0 : w / ratio));
  else
    w = static_cast<int>(Round(ratio * h));
  printer->BeginDoc(QStringLiteral("Vesk TD Image"));
  printer->StretchDraw(margin, margin, w, h, image);
  printer->EndDoc();
}
