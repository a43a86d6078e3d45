/*
 * Hosts one view: it holds the grid, background, legend, text scale and mouse actions, and the
 * matrix uniforms that place the data. Render draws in a fixed order: background, data clipped to
 * the plot area, grid, axes, legend. The window size feeds the margins, these go to the
 * projection, and the projection feeds the text scale, so the setters recompute in that order.
 * Matrix joins the uniforms, and its inverse leads from GL coordinates back to the world.
 */
#include "render/GLRender.h"

#include <GL/gl.h>

#include <atomic>
#include <cmath>

#include "core/AxisData.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/GLGrid.h"
#include "render/GLRect.h"
#include "render/GLTextData.h"
#include "render/IGLUniformLighting.h"
#include "render/IGLUniformModel.h"
#include "render/IGLUniformProjection.h"
#include "render/IGLUniformView.h"
#include "render/Legend.h"
#include "render/Matrix3D.h"

namespace GLRenderMatrix {
// The determinant by cofactors of the first row, in double precision.
double Determinant(const TMatrix3D& M) {
  // Skip is the column left out of row 0's cofactor; the other three are gathered in ascending
  // order, on which the signs of the expansion below depend.
  auto minor3 = [&M](int Skip) {
    int c[3], n = 0;
    for (int j = 0; j < 4; ++j)
      if (j != Skip) c[n++] = j;
    auto at = [&M](int r, int k) { return static_cast<double>(M.m[r][k]); };
    return at(1, c[0]) * (at(2, c[1]) * at(3, c[2]) - at(2, c[2]) * at(3, c[1])) -
           at(1, c[1]) * (at(2, c[0]) * at(3, c[2]) - at(2, c[2]) * at(3, c[0])) +
           at(1, c[2]) * (at(2, c[0]) * at(3, c[1]) - at(2, c[1]) * at(3, c[0]));
  };
  double det = 0;
  for (int j = 0; j < 4; ++j) det += (j % 2 == 0 ? 1 : -1) * static_cast<double>(M.m[0][j]) * minor3(j);
  return det;
}

// A matrix uniform's matrix; the identity for a missing one.
template <class T>
TMatrix3D MatrixOf(const std::shared_ptr<T>& Uniform) {
  return Uniform ? Uniform->GetMatrix() : TMatrix3D::Identity();
}
}  // namespace GLRenderMatrix

TVector3D ViewGLCoOrd(float Px, float Py, int Width, int Height, float Depth) {
  // Window y runs down and GL y up, hence h - Py. In a 200 by 100 window the pixel (50, 25)
  // becomes (-0.5, 0.5), and a depth of 0.5 becomes 0. Both sizes must be non-zero.
  const auto w = static_cast<float>(Width), h = static_cast<float>(Height);
  return {2 * Px / w - 1, 2 * (h - Py) / h - 1, 2 * Depth - 1, 1};
}

TGLRender::TGLRender(TColor AColour)
    : TextScale(std::make_unique<TTextScale>(1.0f, 1.0f)), ClearArea(std::make_unique<TGLClearArea>(-1.0f)), FColour(AColour) {
  // The background stays hidden until InitialiseBackground shows it. Its rectangle makes a vertex
  // buffer, so a host must be constructed with the GL context current.
  ClearArea->Colour = static_cast<int32_t>(AColour);
  ClearArea->Transparency = 0;
  ClearArea->SetVisible(false);
}

TGLRender::~TGLRender() {
  // The projection may outlive the host (the forms share it between
  // hosts): it must not go on reading this host's window.
  if (FGLProjection && FGLProjection->GetWidthWin() == &FWindowWidth) {
    // A projection that another host has since taken over points at that host's window and is left
    // alone.
    FGLProjection->SetWidthWin(nullptr);
    FGLProjection->SetAspectRatioWin(nullptr);
  }
  ActionsDataList.Clear();
  ActionsSystem.Clear();
  ActionsZoom.Clear();
  ClearArea.reset();
  // The grid and its axes were given a plain pointer to the text scale, so it is taken back before
  // the scale is freed.
  if (FGrid) FGrid->SetTextScale(nullptr);
  TextScale.reset();
  FGrid.reset();
  SnapData.reset();
  Legend.reset();
}

// ---------------------------------------------------------------------------
// Limits, grid and drawing steps

TLocationLimits TGLRender::GetRenderLimits(const TLocationLimits& Limits) {
  return FGrid ? FGrid->GetRenderLimits(Limits) : Limits;
}

void TGLRender::SetLimits(const TLocationLimits&) { ResetGrid(); }

double TGLRender::GetViewDistance() { return FGLViewData ? FGLViewData->GetDistance() : 0; }

void TGLRender::RenderAxes() {
  if (FVisible && FGrid) FGrid->RenderAxes({FGLModelUniform, FGLViewData, FGLProjection});
}

void TGLRender::RenderGrid() {
  if (FVisible && FGrid) FGrid->Render({FGLModelUniform, FGLViewData, FGLProjection});
}

namespace GLRenderCount {
std::atomic<int> Running{0};

// One render running for the life of a scope.
struct TRunning {
  // Counting in a constructor and destructor brings the number down again even when a render ends
  // in an exception. The count covers all hosts.
  TRunning() { Running.fetch_add(1); }
  ~TRunning() { Running.fetch_sub(1); }
  TRunning(const TRunning&) = delete;
  TRunning& operator=(const TRunning&) = delete;
};
}  // namespace GLRenderCount

int TGLRender::RendersRunning() { return GLRenderCount::Running.load(); }

void TGLRender::Render() {
  if (!FVisible) return;
  const GLRenderCount::TRunning running;
  try {
    PrepareRender();
    const TGLUniforms uniforms = Uniforms();
    ClearArea->Render(uniforms);
    // Without the depth test each fragment passes, so what is drawn later covers what came before.
    // This holds for the grid and axes too, until GL_LEQUAL is put back at the end.
    glDepthFunc(DepthTest() ? GL_LEQUAL : GL_ALWAYS);
    if (FGLProjection) {
      // The data stay inside the area the margins leave; grid and axes draw
      // into the margins.
      const TRectF area = FGLProjection->GLRectData();
      const double width = FWindowWidth, height = WindowHeight();
      // Maps -1 to 1 onto the pixels of the window: at a width of 800, a left edge of -0.8 gives
      // 80 and a right edge of 0.9 gives 760, so the box is 680 wide.
      const auto left = static_cast<GLint>(Round((area.Left + 1.0) / 2 * width));
      const auto right = static_cast<GLint>(Round((area.Right + 1.0) / 2 * width));
      const auto top = static_cast<GLint>(Round((area.Top + 1.0) / 2 * height));
      const auto bottom = static_cast<GLint>(Round((area.Bottom + 1.0) / 2 * height));
      // The scissor box starts at its lower left corner with y counted upwards, as in GL
      // coordinates, so the bottom edge needs no flip.
      glScissor(left, bottom, right - left, std::abs(bottom - top));
      glEnable(GL_SCISSOR_TEST);
    }
    try {
      RenderGraphData();
    } catch (...) {
      // The clipping has to end before the error travels on, because the outer handler still draws
      // the legend, which may lie outside the data area.
      glScissor(0, 0, FWindowWidth, WindowHeight());
      glDisable(GL_SCISSOR_TEST);
      throw;
    }
    glScissor(0, 0, FWindowWidth, WindowHeight());
    glDisable(GL_SCISSOR_TEST);
    RenderGrid();
    RenderAxes();
  } catch (...) {
    glDepthFunc(GL_LEQUAL);
    if (Legend) Legend->Render();
    throw;
  }
  glDepthFunc(GL_LEQUAL);
  if (Legend) Legend->Render();
}

TGLUniforms TGLRender::Uniforms() { return {FGLModelUniform, FGLViewData, FGLProjection, FGLLighting}; }

// ---------------------------------------------------------------------------
// Matrices and mapping

TMatrix3D TGLRender::Matrix() {
  using namespace TMatrix3DHelper;
  using GLRenderMatrix::MatrixOf;
  // Points are row vectors, so the leftmost matrix, the model, acts first. A uniform that is not
  // set counts as the identity.
  return Multiply(Multiply(MatrixOf(FGLModelUniform), MatrixOf(FGLViewData)), MatrixOf(FGLProjection));
}

TMatrix3D TGLRender::InverseMatrix() {
  const TMatrix3D matrix = Matrix();
  const double det = GLRenderMatrix::Determinant(matrix);
  // Written as a negated comparison so that a NaN determinant also yields the identity; a plain
  // "less than" would let it through.
  if (!(std::fabs(det) >= 1e-40)) return TMatrix3D::Identity();
  return TMatrix3DHelper::Inverse(matrix);
}

TPoint3D TGLRender::GLLocation(const TPoint3D& CoOrd) {
  const TVector3D v = TMatrix3DHelper::Transform(CoOrd, Matrix());
  return {v.X, v.Y, v.Z};
}

TPoint3D TGLRender::WorldCoOrd(const TVector3D& GLCoOrd) {
  const TVector3D v = TMatrix3DHelper::Transform(GLCoOrd, InverseMatrix());
  // A point with W of 0 has no finite position; it is returned undivided.
  if (v.W == 0) return {v.X, v.Y, v.Z};
  return {v.X / v.W, v.Y / v.W, v.Z / v.W};
}

float TGLRender::GetGLZ(const TVector3D& GLCoOrd, float Elevation) {
  const TMatrix3D m = InverseMatrix();
  const double x = GLCoOrd.X, y = GLCoOrd.Y, w = GLCoOrd.W, e = Elevation;
  // Finds the GL z at which the point under (x, y) lies on the plane of the given elevation. It
  // sets world z equal to e times world w, both linear in the GL z, and solves for it; GLCoOrd.Z
  // is not used. With an identity inverse and w = 1 this gives z = e.
  const double numerator =
      e * (x * m.m[0][3] + y * m.m[1][3] + w * m.m[3][3]) - (x * m.m[0][2] + y * m.m[1][2] + w * m.m[3][2]);
  return static_cast<float>(numerator / (m.m[2][2] - e * m.m[2][3]));
}

bool TGLRender::InGLRange(const TPoint3D& GLCoOrd) { return FGLProjection && FGLProjection->InGLRange(GLCoOrd); }

std::vector<TValueType> TGLRender::AxisTypes(const TPoint3D&) {
  std::vector<TValueType> types = FGrid ? FGrid->AxisTypes() : std::vector<TValueType>{vtFloat, vtFloat};
  if (FGLProjection && FGLProjection->Dimensions() == 3) types.push_back(vtFloat);
  return types;
}

// ---------------------------------------------------------------------------
// Window, margins, uniforms

int TGLRender::WindowHeight() const {
  // The ratio is width over height: 800 at 1.6 gives 500. A ratio of 0, which cannot be divided
  // by, stands for a square window.
  if (FAspectRatio == 0) return FWindowWidth;
  return static_cast<int>(Round(static_cast<double>(FWindowWidth) / static_cast<double>(FAspectRatio)));
}

void TGLRender::SetWindowSize(int AWidth, int AHeight) {
  // A window without area keeps the last usable size, which also keeps the ratio below finite.
  if (AWidth == 0 || AHeight == 0) return;
  SetAspectRatio(static_cast<float>(AWidth) / static_cast<float>(AHeight));
  FWindowWidth = AWidth;
  if (!FGLProjection) return;
  FGLProjection->SetGLMargins(GetGLOffset());
  // Comes last because it reads the render width of the projection, which has just received its
  // margins.
  UpdateTextScale();
}

TGLMargins TGLRender::GetGLOffset() {
  TGLMargins margins = FMargins;
  if (FGrid) margins = margins + FGrid->GLMargins();
  const int height = WindowHeight();
  if (FWindowWidth == 0 || height == 0) return {};
  const float sx = TTextScale::GLFontScale() / static_cast<float>(FWindowWidth);
  // Reduces to the font scale over the height, so each margin is measured against its own side: in
  // an 800 by 400 window sy is twice sx.
  const float sy = sx * static_cast<float>(FWindowWidth) / static_cast<float>(height);
  margins.ScaleX(sx);
  margins.ScaleY(sy);
  return margins;
}

void TGLRender::UpdateTextScale() {
  if (!FGLProjection) return;
  // Twice the window width halves this factor for the same render width, so texts keep their size
  // in pixels.
  const float a =
      TTextScale::GLFontScale() / (FGLProjection->GLRenderWidth() * static_cast<float>(FWindowWidth));
  TPointF scale{a, a * FGLProjection->FontAspectRatio()};
  if (FGLViewData) scale = scale * FGLViewData->GetSize();
  TextScale->Scale = scale;
}

void TGLRender::SetProjectionView() {
  if (!FGLProjection || !FGLViewData) return;
  const float scaleZ = FGLModelUniform ? FGLModelUniform->GetScaleZ() : 1.0f;
  FGLProjection->SetView(scaleZ, static_cast<float>(FGLViewData->GetDistance()));
  FGLProjection->GenerateMatrix();
}

void TGLRender::SetGLProjection(std::shared_ptr<IGLUniformProjection> Value) {
  FGLProjection = std::move(Value);
  // The projection must not be null. It gets the addresses of this host's fields, so later changes
  // of window size are visible to it without another call; the destructor takes them back.
  FGLProjection->SetAspectRatioWin(&FAspectRatio);
  FGLProjection->SetWidthWin(&FWindowWidth);
  TextScale->SetProjection(FGLProjection);
  if (FGrid) FGrid->SetProjection(FGLProjection);
  FGLProjection->SetGLMargins(GetGLOffset());
  SetProjectionView();
  ClearArea->SetRect(FGLProjection->GetGLLimits());
}

void TGLRender::SetGLViewData(std::shared_ptr<IGLUniformView> Value) {
  FGLViewData = std::move(Value);
  if (FGLViewData) {
    FGLViewData->SetView();
    FGLViewData->GenerateMatrix();
  }
  SetProjectionView();
}

void TGLRender::SetView() {
  if (!FGLViewData || !FGLProjection) return;
  FGLViewData->GenerateMatrix();
  FGLProjection->GenerateMatrix();
}

void TGLRender::SetViews() {
  // Needs the projection, model and view to be set. The grid goes first because the margins come
  // from it, and the projection follows the model and view because it takes the scale and distance
  // from them.
  ResetGrid();
  FGLProjection->SetGLMargins(GetGLOffset());
  FGLModelUniform->GenerateMatrix();
  FGLViewData->SetView();
  FGLViewData->GenerateMatrix();
  FGLProjection->SetView(FGLModelUniform->GetScaleZ(), static_cast<float>(GetViewDistance()));
  FGLProjection->GenerateMatrix();
  UpdateTextScale();
}

bool TGLRender::DepthTest() const { return FGLViewData && FGLViewData->GetDepthTest(); }

void TGLRender::SetDepthTest(bool Value) {
  if (FGLViewData) FGLViewData->SetDepthTest(Value);
}

void TGLRender::SetGrid(std::unique_ptr<TGLGrid> Value) {
  FGrid = std::move(Value);
  FGrid->SetTextScale(TextScale.get());
  FGrid->SetProjection(FGLProjection);
}

TAxisDirection TGLRender::YAxisDirection() const {
  const TAxisData* y = FGrid ? FGrid->YAxisData() : nullptr;
  return y ? y->AxisDirection : adPos;
}

void TGLRender::SetYAxisDirection(TAxisDirection Value) {
  if (TAxisData* y = FGrid ? FGrid->YAxisData() : nullptr) y->AxisDirection = Value;
}

void TGLRender::SetAxisLabelData(IAxisLabelData* Value) {
  if (FGrid) FGrid->SetAxisLabelData(Value);
}

void TGLRender::SetOwner(IViewControl* Value) {
  FOwner = Value;
  if (Legend) Legend->SetOwner(Value);
}

void TGLRender::InitialiseBackground(float Transparency) {
  ClearArea->Transparency = Transparency;
  ClearArea->SetVisible(true);
}

// ---------------------------------------------------------------------------
// Data

void TGLRender::AddGraphData(std::shared_ptr<IRender> VisualData) {
  // Nothing is stored here; an item that has the interface is only told to make its graphics.
  if (auto* init = dynamic_cast<IRenderInit*>(VisualData.get())) init->InitialiseGraphics();
}

void TGLRender::RemoveAllData() {
  if (FGrid) FGrid->RemoveData();
}

void TGLRender::ResetData(std::shared_ptr<IRender> Data) {
  // The old label source is taken off first and the new one set after its data are added, so the
  // axes do not read labels from data already replaced. Null data only clears and zooms.
  RemoveAllData();
  if (Data) {
    auto* labels = dynamic_cast<IAxisLabelData*>(Data.get());
    AddGraphData(Data);
    if (labels) SetAxisLabelData(labels);
  }
  ZoomExtents();
}

void TGLRender::ZoomExtents() { SetLimits(GetDataLimits(gdVisible)); }

// ---------------------------------------------------------------------------
// Mouse actions

void TGLRender::MouseActionAdd(TMouseActionType ActionType, IMAMousePtr MouseAction) {
  switch (ActionType) {
    case matZoom:
      ActionsZoom.Push(std::move(MouseAction));
      break;
    case matDataList:
      ActionsDataList.Push(std::move(MouseAction));
      break;
    case matSystem:
      ActionsSystem.Push(std::move(MouseAction));
      break;
  }
}

IMAMousePtr TGLRender::MouseAction(TShiftState Shift) {
  // The order is the priority: a zoom action that answers the shift state hides those of the other
  // two stacks.
  for (const TListMouseAction* stack : {&ActionsZoom, &ActionsDataList, &ActionsSystem})
    if (IMAMousePtr action = stack->GetAction(Shift)) return action;
  return nullptr;
}

bool TGLRender::MouseActionDispose(const QObject* Action) {
  for (TListMouseAction* stack : {&ActionsZoom, &ActionsDataList, &ActionsSystem})
    if (stack->DisposeAction(Action)) return true;
  return false;
}

void TGLRender::MouseActionsCancel(const std::vector<TMouseActionType>& ActionTypes) {
  for (TMouseActionType type : ActionTypes) switch (type) {
      case matZoom:
        ActionsZoom.Clear();
        break;
      case matDataList:
        ActionsDataList.Clear();
        break;
      case matSystem:
        ActionsSystem.Clear();
        break;
    }
}

void TGLRender::MouseActionsValidate() {
  ActionsZoom.ValidateActions();
  ActionsSystem.ValidateActions();
  ActionsDataList.ValidateActions();
}

void TGLRender::CancelAction() {
  // Gives up one action per call and leaves the system actions alone.
  if (ActionsZoom.Count() > 0)
    ActionsZoom.DisposeFirst();
  else if (ActionsDataList.Count() > 0)
    ActionsDataList.DisposeFirst();
}

void TGLRender::DisposeAction(const IMAMouse* Action) {
  if (ActionsZoom.IndexOf(Action) >= 0) {
    SetViews();
    // This very action: the newest zoom action may be another one still at
    // work (a zoom window started over a pan that just finished).
    ActionsZoom.Remove(Action);
  } else if (!ActionsDataList.Remove(Action)) {
    // Reached only when neither of the other stacks held the action.
    ActionsSystem.Remove(Action);
  }
}

// ---------------------------------------------------------------------------
// Stored settings

void TGLRender::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  FGrid->StreamData(Action, Version, Stream);
  // Streams before 1.27 hold no legend record, and reading one would consume the bytes that
  // follow. From then on a legend must be set when reading exactly when one was set when writing.
  if (Legend && Version >= TFileVersion::Create(1, 27)) Legend->StreamData(Action, Version, Stream);
}

void TGLRender::Stream3DView(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Nothing marks an absent uniform in the stream, so reading needs the same ones set as writing
  // did.
  if (FGLLighting) FGLLighting->Stream(Action, &Stream);
  if (FGLViewData) FGLViewData->Stream(Action, Version, Stream);
  if (FGLProjection) FGLProjection->Stream(Action, Version, Stream);
}
