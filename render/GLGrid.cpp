/*
 * Draws the grid lines of a view and keeps its two axes in step. Settings such as the projection,
 * text scale and font go straight on to the axes that are set; an absent one is skipped. SetLimits
 * writes the ranges into the axis data, then refills the vertex buffers from which Render later
 * draws. Uploading and drawing need the GL context current. StreamData keeps one fixed order of
 * records, and ValueTextsStored probes a stored grid before its texts are read.
 */
#include "render/GLGrid.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/AxisData.h"
#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/GLAxisLabel.h"
#include "render/GLTextList.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"

void TAxesPaintOptions::SetDefaultPen() {
  TRenderOptions::SetDefaultPen();
  Pen.Color = clBlack;
  Pen.Width = 2;
}

TGLGrid::TGLGrid(TScaleLogic AScaleLogic, const std::vector<std::shared_ptr<IAxis>>& AAxes)
    : PaintOptions(TRenderOptions::Create<TAxesPaintOptions>()), ScaleLogic(AScaleLogic) {
  if (AAxes.size() >= 2) {
    SetXAxis(AAxes[0]);
    SetYAxis(AAxes[1]);
  }
}

TGLGrid::~TGLGrid() {
  // A buffer name of 0 means none was made, so a grid that never uploaded lines makes no GL call
  // here.
  if (VBOX) glDeleteBuffers(1, &VBOX);
  VBOX = 0;
  if (VBOY) glDeleteBuffers(1, &VBOY);
  VBOY = 0;
}

// ---------------------------------------------------------------------------
// Axes and their ranges

void TGLGrid::SetXAxis(std::shared_ptr<IAxis> Value) {
  FXAxis = std::move(Value);
  if (!FXAxis) return;
  // SetTextScale and SetProjection reach only the axes present when they run, so an axis set later
  // catches up here.
  FXAxis->SetTextScale(FTextScale);
  FXAxis->SetProjection(FProjection);
}

void TGLGrid::SetYAxis(std::shared_ptr<IAxis> Value) {
  FYAxis = std::move(Value);
  if (!FYAxis) return;
  FYAxis->SetTextScale(FTextScale);
  FYAxis->SetProjection(FProjection);
}

TAxisData* TGLGrid::XAxisData() const { return FXAxis ? FXAxis->GetAxisData() : nullptr; }

TAxisData* TGLGrid::YAxisData() const { return FYAxis ? FYAxis->GetAxisData() : nullptr; }

TLocationLimits TGLGrid::Limits() {
  const TAxisData* x = XAxisData();
  const TAxisData* y = YAxisData();
  if (x && y) return TLocationLimits::Create({x->MinVal, y->MinVal, FElevation}, {x->MaxVal, y->MaxVal, FElevation});
  return TLocationLimits::Create({0, 0, FElevation}, {100, 100, FElevation});
}

void TGLGrid::SetLimits(const TLocationLimits& Limits) {
  SetElevation(Limits.zCentroid());
  if (TAxisData* x = XAxisData())
    x->SetLimits(TLimits::Create(static_cast<float>(Limits.Minimum.x), static_cast<float>(Limits.Maximum.x)));
  if (TAxisData* y = YAxisData())
    y->SetLimits(TLimits::Create(static_cast<float>(Limits.Minimum.y), static_cast<float>(Limits.Maximum.y)));
  // Both rebuilds wait for the two ranges: the marks of one axis place the lines across the other,
  // so an earlier upload would still use an old range.
  GLSetData();
  AxesGLSetData();
}

TLocationLimits TGLGrid::GetRenderLimits(const TLocationLimits& Limits) {
  TLocationLimits result = Limits;
  if (TAxisData* x = XAxisData()) {
    const TLimits range = x->GetIntervalLimits(
        TLimits::Create(static_cast<float>(Limits.Minimum.x), static_cast<float>(Limits.Maximum.x)));
    result.Minimum.x = range.Min;
    result.Maximum.x = range.Max;
  }
  if (TAxisData* y = YAxisData()) {
    const TLimits range = y->GetIntervalLimits(
        TLimits::Create(static_cast<float>(Limits.Minimum.y), static_cast<float>(Limits.Maximum.y)));
    result.Minimum.y = range.Min;
    result.Maximum.y = range.Max;
  }
  return result;
}

double TGLGrid::AxisPosX(double Min, double Max) {
  if (!AutoXAxis) return AxesCoOrd.x;
  if (IsZero(Min)) return 0;
  const double range = Max - Min;
  // With Min 20 and Max 100 the quotient is 20 / 80 = 0.25, so the axis crosses at 0; with 500 to
  // 600 it is 5, and the result is Min, 500. A range of -30 to -10 gives 1.5 and ends at -30. The
  // zero test comes first to keep the division defined.
  if (!IsZero(range) && std::fabs(Min / range) <= 1) return 0;
  if (Min < 0 && 0 < Max) return 0;
  return Min;
}

double TGLGrid::AxisPosY(double Min, double Max) {
  if (!AutoYAxis) return AxesCoOrd.y;
  const TAxisData* y = YAxisData();
  return !y || y->AxisDirection == adPos ? Min : Max;
}

TLocationLimits TGLGrid::AxesCoOrdLimits(const TLocationLimits& Limits) {
  // The crossing is taken from the limits as given, before rounding. With automatic crossing and x
  // from 20 to 100 it lies at 0, so the box is stretched left to hold it.
  const TCoOrd crossing(AxisPosX(Limits.Minimum.x, Limits.Maximum.x), AxisPosY(Limits.Minimum.y, Limits.Maximum.y),
                        FElevation);
  TLocationLimits result = GetRenderLimits(Limits);
  result.Minimum.SetMin(crossing);
  result.Maximum.SetMax(crossing);
  return result;
}

std::vector<TValueType> TGLGrid::AxisTypes() {
  return {FXAxis ? FXAxis->GetAxisType() : vtFloat, FYAxis ? FYAxis->GetAxisType() : vtFloat};
}

void TGLGrid::SetElevation(double Value) {
  if (FElevation == Value) return;
  FElevation = Value;
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->SetElevation(static_cast<float>(Value));
}

// ---------------------------------------------------------------------------
// Settings passed on to the axes

void TGLGrid::SetProjection(std::shared_ptr<IGLUniformProjection> Value) {
  FProjection = std::move(Value);
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->SetProjection(FProjection);
}

void TGLGrid::SetTextScale(TTextScale* Value) {
  FTextScale = Value;
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->SetTextScale(FTextScale);
}

void TGLGrid::SetAxisLabelData(IAxisLabelData* Value) {
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->SetAxisLabelData(Value);
}

void TGLGrid::RemoveData() { SetAxisLabelData(nullptr); }

void TGLGrid::SetFont(std::shared_ptr<IGLFont> Value) {
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->SetFont(Value);
}

void TGLGrid::SetFontSize(int Value) {
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->SetFontSize(Value);
}

void TGLGrid::SetAxesVisible(bool Value) {
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->SetVisible(Value);
}

void TGLGrid::SetGridVisible(bool Value) {
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()}) {
    if (!axis) continue;
    axis->SetGridVisible(Value);
    // An axis's value texts are shown and hidden together with its grid lines; an axis may have
    // none.
    if (IRenderFont* values = axis->GetFontValues()) values->SetVisible(Value);
  }
}

TGLMargins TGLGrid::GLMargins() {
  // Works on a copy, so repeated calls do not pile up. The X axis's character height scales top
  // and bottom, the Y axis's scales left and right: a bottom margin of 2 with an X character
  // height of 10 becomes 20.
  TGLMargins margins = FMargins;
  if (FXAxis) {
    if (FUseTextMargins) margins = margins + FXAxis->GLOffsetMargin();
    margins.ScaleY(FXAxis->CharHeight());
  }
  if (FYAxis) {
    if (FUseTextMargins) margins = margins + FYAxis->GLOffsetMargin();
    margins.ScaleX(FYAxis->CharHeight());
  }
  return margins;
}

// ---------------------------------------------------------------------------
// Grid lines

void TGLGrid::UploadGridLines(unsigned& VBO, const std::vector<float>& Vertices, int& LineCount) {
  // The buffer is made once and refilled by later uploads. If none could be made the name stays 0,
  // and RenderGrid then draws nothing.
  if (VBO == 0) glGenBuffers(1, &VBO);
  if (VBO != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, VBO);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Vertices.size() * sizeof(float)),
                 Vertices.empty() ? nullptr : Vertices.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  // Counts vertices, not lines, as glDrawArrays expects: one line has two ends of three floats, so
  // 6 floats give 2.
  LineCount = static_cast<int>(Vertices.size() / 3);
}

void TGLGrid::GLSetData() {
  TAxisData* x = XAxisData();
  TAxisData* y = YAxisData();
  // The axis makes the lines and the other axis's data say where they stand, so both are needed;
  // otherwise the earlier buffer and count stay as they are.
  if (FXAxis && y) UploadGridLines(VBOY, FXAxis->GetGridVertices(y->VertexInterval()), LineCountY);
  if (FYAxis && x) UploadGridLines(VBOX, FYAxis->GetGridVertices(x->VertexInterval()), LineCountX);
}

void TGLGrid::AxesGLSetData() {
  if (FXAxis) FXAxis->GLSetData(FYAxis.get());
  if (FYAxis) FYAxis->GLSetData(FXAxis.get());
}

void TGLGrid::RenderGrid(const TGridRenderData& Data) {
  if (!Shader && ShaderManager) Shader = ShaderManager->GetShader(shVertex);
  // These early returns come before any GL state is changed, so there is nothing to undo.
  if (!Shader || Data.VBO == 0) return;
  const int location = Shader->GetAttibuteLocation("position");
  if (location < 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, Data.VBO);
  // The null pointer is an offset of 0 into the bound buffer, so the buffer must be bound before
  // this call.
  glVertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  try {
    Shader->Use();
    Shader->SetPen(Data.Axis->GetGridPen());
    Shader->SetUniforms(Data.Uniforms);
    glDrawArrays(GL_LINES, 0, Data.LineCount);
  } catch (...) {
    // Undoes the same state as the normal path below, so that a failed draw does not leave the
    // attribute array enabled for the next one.
    ResetGLPen();
    glDisableVertexAttribArray(static_cast<GLuint>(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    throw;
  }
  ResetGLPen();
  glDisableVertexAttribArray(static_cast<GLuint>(location));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TGLGrid::Render(const TGLUniforms& Uniforms) {
  // The pen and visibility come from the axis whose marks the lines stand at, though the other
  // axis built them: VBOX was filled by FYAxis from the X marks.
  if (FXAxis && FXAxis->GetGridVisible()) RenderGrid({FXAxis.get(), 0, LineCountX, Uniforms, VBOX});
  if (FYAxis && FYAxis->GetGridVisible()) RenderGrid({FYAxis.get(), 1, LineCountY, Uniforms, VBOY});
}

void TGLGrid::RenderAxes(const TGLUniforms& Uniforms) {
  if (FXAxis) FXAxis->Render(Uniforms);
  if (FYAxis) FYAxis->Render(Uniforms);
}

// ---------------------------------------------------------------------------
// Stored form

bool TGLGrid::ValueTextsStored(TFileVersion Version, TStream& Stream) {
  int texts = 0, titles = 0;
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()}) {
    if (!axis) continue;
    ++titles;
    if (axis->GetFontValues()) ++texts;
  }
  if (texts == 0) return true;  // nothing to read either way
  const int64_t start = Stream.Position();
  // Each trial starts again from the same position. With two axes that have texts, the first trial
  // steps over two texts and two titles, the second over two titles only.
  const auto recordsFollow = [&](int Texts) {
    Stream.SetPosition(start);
    for (int i = 0; i < Texts; ++i)
      if (!TGLTextList::StepOverStored(Version, Stream)) return false;
    for (int i = 0; i < titles; ++i)
      if (!TGLAxisLabel::StepOverStored(Version, Stream)) return false;
    return true;
  };
  const bool stored = recordsFollow(texts);
  // Tried only when the first layout fails, so bytes that would fit both count as holding the
  // texts.
  const bool titlesFirst = !stored && recordsFollow(0);
  // Rewinds before the error is raised as well, so the position is kept in every outcome.
  Stream.SetPosition(start);
  if (!stored && !titlesFirst) throw EReadError(QStringLiteral("The stored axis texts of the view are not valid."));
  return stored;
}

void TGLGrid::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version <= TFileVersion::Create(1, 22)) {
    // Two pens of an older layout of the grid, read and dropped.
    for (int i = 0; i < 2; ++i) {
      // Writing such a version fills both places with a flag byte and a default pen, so that the
      // records after them stay where the reading branch expects them.
      if (Action == rwWrite) {
        Stream.WriteValue(uint8_t{1});
        TPen().WriteData(Stream);
      } else {
        (void)Stream.ReadAs<uint8_t>();
        TPen legacy;
        legacy.ReadData(Stream);
      }
    }
  }
  // The probe runs only when reading; on writing the first test already decides.
  if (Action == rwWrite || ValueTextsStored(Version, Stream))
    for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
      if (axis) axis->StreamTextData(Action, Version, Stream);
  for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
    if (axis) axis->StreamLabelData(Action, Version, Stream);
  PaintOptions->StreamData(Action, Version, Stream);
  if (Action == rwWrite || Stream.BytesLeft() > 0) StreamValue(Action, Stream, FVisible);
  if (Version.Minor > 0)
    for (IAxis* axis : {FXAxis.get(), FYAxis.get()})
      if (axis) axis->StreamData(Action, Version, Stream);
  // Reading changes the ranges without a call to GLSetData or AxesGLSetData here, so the caller
  // has to see to the rebuild.
  for (TAxisData* data : {XAxisData(), YAxisData()})
    if (data) data->StreamData(Action, Version, Stream);
}
