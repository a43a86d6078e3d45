/*
 * Holds one axis of a graph, passes its settings on to the value texts and the title, and draws
 * the axis line from a vertex buffer. GLSetData turns the current range, elevation and crossing
 * point into line vertices and tick texts, and Render draws what was last uploaded, so a changed
 * range needs another GLSetData before it shows. The X and Y classes supply the geometry, margins
 * and direction through virtual methods. Grid lines are only computed here, as vertices for the
 * caller.
 */
#include "render/Axis.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <numbers>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/GLAxisLabel.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"

namespace AxisGL {
// The line's buffer back to unbound and the pen back to plain lines, also
// when drawing failed.
class TAxisLineBinding {
 public:
  // Binds nothing itself: the caller binds the buffer and enables the attribute first, and the
  // destructor undoes both.
  explicit TAxisLineBinding(int ALocation) : FLocation(ALocation) {}
  ~TAxisLineBinding() {
    ResetGLPen();
    glDisableVertexAttribArray(static_cast<GLuint>(FLocation));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  TAxisLineBinding(const TAxisLineBinding&) = delete;
  TAxisLineBinding& operator=(const TAxisLineBinding&) = delete;

 private:
  int FLocation;
};
}  // namespace AxisGL

TAxis::TAxis(std::shared_ptr<TAxisData> AAxisData) : FAxisData(std::move(AAxisData)) {
  FPen.Color = clSilver;
  FPen.Style = psSolid;
  FPen.Mode = pmCopy;
  FPen.Width = 4;
  FGridPen.Color = clSilver;
  FGridPen.Style = psDot;
  FGridPen.Mode = pmCopy;
  FGridPen.Width = 2;
  // May stay null when no shader manager exists yet; Render then asks again.
  Shader = ShaderManager ? ShaderManager->GetShader(shVertex) : nullptr;
}

TAxis::~TAxis() {
  // A GL context must be current here if GLSetData has made a buffer.
  if (VBO) glDeleteBuffers(1, &VBO);
  VBO = 0;
}

// ---------------------------------------------------------------------------
// Texts

void TAxis::SetAxisValues(std::shared_ptr<IAxisText> Value) {
  FAxisValues = std::move(Value);
  if (FAxisValues) {
    // The axis keeps these four settings itself, so they may be set before or after the texts are
    // attached.
    FAxisValues->SetAxis(this);
    FAxisValues->SetTextScale(FTextScale);
    FAxisValues->SetAxisType(FAxisType);
    FAxisValues->SetProjection(FProjection);
  }
  // The title gets a plain pointer to the value texts, so it must also be told when they are
  // replaced or removed.
  if (FAxisLabel) FAxisLabel->SetAxisText(FAxisValues.get());
}

void TAxis::SetAxisLabel(std::shared_ptr<IAxisLabel> Value) {
  FAxisLabel = std::move(Value);
  if (!FAxisLabel) return;
  FAxisLabel->SetAxis(this);
  FAxisLabel->SetTextScale(FTextScale);
  FAxisLabel->SetAxisText(FAxisValues.get());
}

IRenderFont* TAxis::GetFontLabel() { return FAxisLabel.get(); }

IRenderFont* TAxis::GetFontValues() { return FAxisValues.get(); }

void TAxis::SetAxisLabelData(IAxisLabelData* Value) {
  // The axis keeps no copy: without a title the data is dropped, and a title attached later has to
  // be given it again.
  if (FAxisLabel) FAxisLabel->SetAxisLabelData(Value);
}

void TAxis::SetAxisType(TValueType Value) {
  FAxisType = Value;
  if (FAxisValues) FAxisValues->SetAxisType(Value);
}

// The font and its size are not kept by the axis either, so texts or a title attached later need
// them set again.
void TAxis::SetFont(std::shared_ptr<IGLFont> Value) {
  if (FAxisLabel) FAxisLabel->SetFont(Value);
  if (FAxisValues) FAxisValues->SetFont(Value);
}

void TAxis::SetFontSize(int Value) {
  if (FAxisValues) FAxisValues->SetFontSize(Value);
  if (FAxisLabel) FAxisLabel->SetFontSize(Value);
}

void TAxis::SetProjection(std::shared_ptr<IGLUniformProjection> Value) {
  FProjection = std::move(Value);
  if (FAxisValues) FAxisValues->SetProjection(FProjection);
}

void TAxis::SetTextScale(TTextScale* Value) {
  FTextScale = Value;
  if (FAxisValues) FAxisValues->SetTextScale(Value);
  if (FAxisLabel) FAxisLabel->SetTextScale(Value);
}

float TAxis::CharHeight() {
  if (FAxisValues) return FAxisValues->CharHeight();
  if (FAxisLabel) return FAxisLabel->CharHeight();
  return 0;
}

QString TAxis::GetValueString(float Value) {
  if (FAxisValues) return FAxisValues->GetValueString(Value);
  return FormatFloat(QStringLiteral("#,##0.00"), Value);
}

TPointF TAxis::GLOffsetMargin() {
  TPointF corner;
  if (FAxisLabel) {
    corner = FAxisLabel->GLOffsetBL();
    // The title measures in its own character heights; the margin is in
    // those of the value texts.
    const float values = FAxisValues ? FAxisValues->CharHeight() : 0.0f;
    // With a title height of 0.06 and a value text height of 0.04 the factor is 1.5, so a corner
    // of (-2, -3) becomes (-3, -4.5) and the margin returned is (3, 4.5). Without a positive value
    // text height the corner stays in the title's units.
    if (values > 0) corner = (FAxisLabel->CharHeight() / values) * corner;
  } else if (FAxisValues) {
    corner = FAxisValues->GLOffsetBL();
  }
  return {-corner.X, -corner.Y};
}

// ---------------------------------------------------------------------------
// Geometry

TPoint3D TAxis::Centroid() {
  const TCoOrd c = Limits().Centroid();
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

// Limits uses this position, while GLSetData takes the axis it is passed. Both must mean the same
// normal axis for the line and the limits to agree.
float TAxis::GetAxisPos() { return FNormalAxis ? FNormalAxis->MinVal() : 0.0f; }

std::vector<float> TAxis::IntervalVertices() { return FAxisData->VertexInterval(); }

void TAxis::SetAxisData(TAxisData* Value) {
  // Resetting to the pointer already held would delete the data still in use, so that case is
  // skipped, as is null. The new data must have no other owner. Axes that shared the old data keep
  // it and no longer follow this axis.
  if (Value && Value != FAxisData.get()) FAxisData.reset(Value);
}

void TAxis::GLSetData(IAxis* NormalAxis) {
  const std::vector<float> vertices = GetVertices(NormalAxis ? NormalAxis->MinVal() : 0.0f);
  if (VBO == 0) glGenBuffers(1, &VBO);
  if (VBO != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, VBO);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  // Three floats make one vertex, so the six floats of an axis line give 2.
  glVertexCount = static_cast<int32_t>(vertices.size() / 3);
  if (FAxisValues) FAxisValues->SetValueStrings(IntervalVertices());
}

void TAxis::Render(const TGLUniforms& Uniforms) {
  if (!Shader && ShaderManager) Shader = ShaderManager->GetShader(shVertex);
  // A hidden axis, a missing shader or an empty buffer name all give -1, which skips the line but
  // not the texts below.
  const int location = FVisible && Shader && VBO ? Shader->GetAttibuteLocation("position") : -1;
  if (location >= 0) {
    glBindBuffer(GL_ARRAY_BUFFER, VBO);
    glVertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    // Made after the attribute is enabled and destroyed at the end of this block, so the texts
    // start with the buffer unbound and the pen reset.
    AxisGL::TAxisLineBinding binding(location);
    Shader->Use();
    Shader->SetPen(FPen);
    Shader->SetUniforms(Uniforms);
    glDrawArrays(GL_LINES, 0, glVertexCount);
  }
  if (FAxisValues && FAxisValues->GetVisible()) FAxisValues->Render(Uniforms);
  if (FAxisLabel && FAxisLabel->GetVisible()) FAxisLabel->Render(Uniforms);
}

// ---------------------------------------------------------------------------
// Stored form

void TAxis::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const bool hasGridFlag = Version > TFileVersion::Create(1, 0);
  if (Action == rwWrite) {
    StreamValue(Action, Stream, FPen.Color);
    Stream.WriteValue(static_cast<uint8_t>(FPen.Style));
    Stream.WriteValue(static_cast<uint8_t>(FPen.Mode));
    StreamValue(Action, Stream, FPen.Width);
    StreamValue(Action, Stream, FVisible);
    if (hasGridFlag) StreamValue(Action, Stream, FGridVisible);
    return;
  }
  if (Stream.BytesLeft() <= 0) return;
  // Everything is read into locals and checked before any field is assigned, so a rejected pen
  // leaves the axis as it was.
  TColor colour = 0;
  uint8_t style = 0, mode = 0;
  int32_t width = 0;
  bool visible = true, gridVisible = true;
  StreamValue(Action, Stream, colour);
  StreamValue(Action, Stream, style);
  StreamValue(Action, Stream, mode);
  StreamValue(Action, Stream, width);
  StreamValue(Action, Stream, visible);
  if (hasGridFlag) StreamValue(Action, Stream, gridVisible);
  // Both values are unsigned bytes, so testing the upper end is enough before the casts to the
  // enums.
  if (style > psAlternate || mode > pmNotXor) throw EReadError(QStringLiteral("The stored axis pen is not valid."));
  FPen.Color = colour;
  FPen.Style = static_cast<TPenStyle>(style);
  FPen.Mode = static_cast<TPenMode>(mode);
  FPen.Width = width;
  FVisible = visible;
  FGridVisible = gridVisible;
}

void TAxis::StreamLabelData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (FAxisLabel) {
    FAxisLabel->StreamData(Action, Version, Stream);
    return;
  }
  // When reading, the placeholder consumes the title's record and its contents are discarded,
  // which leaves the stream at the next record.
  TGLAxisLabel placeholder(nullptr, nullptr);
  placeholder.StreamData(Action, Version, Stream);
}

void TAxis::StreamTextData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // No placeholder is used here, so the axis that reads must have value texts exactly when the
  // axis that wrote had them.
  if (FAxisValues) FAxisValues->StreamData(Action, Version, Stream);
}

// ---------------------------------------------------------------------------

TXAxis::TXAxis(std::shared_ptr<TAxisData> AAxisData)
    : TAxis(AAxisData ? std::move(AAxisData) : std::make_shared<TAxisData>(adPos, 0, 0)) {}

std::vector<float> TXAxis::GetVertices(float AxisPos) {
  // A range of 0 to 10 crossing at 2 with elevation 0 gives (0, 2, 0) and (10, 2, 0).
  return {MinVal(), AxisPos, FElevation, MaxVal(), AxisPos, FElevation};
}

std::vector<float> TXAxis::GetGridVertices(const std::vector<float>& Intervals) {
  std::vector<float> vertices;
  // Each interval adds two vertices of three floats, so 5 intervals give 30 floats. The intervals
  // are y values and so come from the other axis.
  vertices.reserve(Intervals.size() * 6);
  const float min = MinVal(), max = MaxVal();
  for (float v : Intervals) vertices.insert(vertices.end(), {min, v, FElevation, max, v, FElevation});
  return vertices;
}

// Texts of a horizontal axis need room below the graph, so the sideways part is dropped.
TPointF TXAxis::GLOffsetMargin() { return {0, TAxis::GLOffsetMargin().Y}; }

TLocationLimits TXAxis::Limits() {
  const double pos = GetAxisPos();
  // The z value is 0 here whatever FElevation is, unlike in the line's vertices.
  return TLocationLimits::Create({FAxisData->MinVal, pos, 0}, {FAxisData->MaxVal, pos, 0});
}

float TXAxis::Rotation() { return FAxisData->Rotation(); }

TYAxis::TYAxis(std::shared_ptr<TAxisData> AAxisData)
    : TAxis(AAxisData ? std::move(AAxisData) : std::make_shared<TYAxisData>(adPos, 0, 0)) {}

std::vector<float> TYAxis::GetVertices(float AxisPos) {
  return {AxisPos, MinVal(), FElevation, AxisPos, MaxVal(), FElevation};
}

std::vector<float> TYAxis::GetGridVertices(const std::vector<float>& Intervals) {
  std::vector<float> vertices;
  vertices.reserve(Intervals.size() * 6);
  const float min = MinVal(), max = MaxVal();
  for (float v : Intervals) vertices.insert(vertices.end(), {v, min, FElevation, v, max, FElevation});
  return vertices;
}

// The counterpart of the X axis: only the room at the side is kept.
TPointF TYAxis::GLOffsetMargin() { return {TAxis::GLOffsetMargin().X, 0}; }

TLocationLimits TYAxis::Limits() {
  const double pos = GetAxisPos();
  return TLocationLimits::Create({pos, FAxisData->MinVal, 0}, {pos, FAxisData->MaxVal, 0});
}

// A turn of 0 in the data gives pi / 2, and a turn of pi gives 3 pi / 2.
float TYAxis::Rotation() { return FAxisData->Rotation() + std::numbers::pi_v<float> / 2; }
