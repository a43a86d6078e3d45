/*
 * Draws a small direction marker in a corner of a 3D view by rendering one arrow shape and one
 * text object three times under different model matrices. Render reads the window and the camera
 * through the callbacks in Params and sets projection and view once. For each axis it then turns
 * the model, draws the arrow and places the label with the same three matrices.
 */
#include "render/AxesArrow.h"

#include <GL/gl.h>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <numbers>

#include "render/GLFontManager.h"
#include "render/GLText.h"
#include "render/IShader.h"
#include "render/Matrix3D.h"
#include "render/ShapeRender.h"
#include "render/UniformMatrix.h"
#include "render/UniformModel.h"

namespace {
constexpr TColor AxesArrowSilver = 0xC0C0C0;
// The angles as Singles, as the arrows have always been turned.
constexpr float AxesArrowHalfPi = 1.5707964f;
constexpr float AxesArrowPi = 3.1415927f;

// GL_LEQUAL again when the arrows are done, also when drawing raised.
class TAxesArrowDepthScope {
 public:
  TAxesArrowDepthScope() { glDepthFunc(GL_ALWAYS); }
  // The former depth function is not saved, so a caller that used another one finds GL_LEQUAL
  // after Render.
  ~TAxesArrowDepthScope() { glDepthFunc(GL_LEQUAL); }
  TAxesArrowDepthScope(const TAxesArrowDepthScope&) = delete;
  TAxesArrowDepthScope& operator=(const TAxesArrowDepthScope&) = delete;
};
}  // namespace

bool TAxesArrowParams::DefaultVisible = true;
TColor TAxesArrowParams::DefaultColour = AxesArrowSilver;

void TAxesArrowParams::Reset() {
  DefaultVisible = true;
  DefaultColour = AxesArrowSilver;
}

int TAxesArrowParams::ScreenWidth() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->size().width();
  return 1920;
}

float TAxesArrowParams::WindowScale() const {
  const int width = Width ? Width() : 0;
  if (width <= 0) return 0;
  // On a 1920 pixel screen with Scale 1, a 960 pixel window gives 2 and a 1920 pixel window gives
  // 1. A length of 0.1 then covers 0.2 x 480 or 0.1 x 960 pixels, 96 in both.
  return Scale * static_cast<float>(ScreenWidth()) / static_cast<float>(width);
}

TPoint3D TAxesArrowParams::ProjectionScale() const {
  const float scale = WindowScale();
  // Clip space runs from -1 to 1 along both sides of the window, so y needs the aspect ratio for
  // equal lengths to look equal. The zero flattens the arrows to one depth.
  return {scale, scale * (AspectRatio ? AspectRatio() : 1.0f), 0};
}

TCoOrd TAxesArrowParams::ViewVector() const {
  const TCoOrd v = ViewFrom() - ViewTo();
  return v / v.Magnitude();
}

TAxesArrow::TAxesArrow(const TAxesArrowParams& AParams, IShader* AShader) : Params(AParams), FShader(AShader) {
  UniformModel = std::make_shared<TGLUniformModel>(1.0f, [] { return TCoOrd(); });
  UniformView = std::make_shared<TUniformMatrix>("view");
  UniformProjection = std::make_shared<TUniformMatrix>("projection");

  Arrow = std::make_unique<TCADArrow>(Params.Colour, Shaft, Head, Params.P, FShader);

  const float k = TTextScale::GLFontScale() / static_cast<float>(TAxesArrowParams::ScreenWidth());
  TextScale = std::make_unique<TTextScale>(k, k);
  TextScale->SetProjection(std::make_shared<TUniformMatrix>("projection"));
  Text = std::make_unique<TGLTextCoOrd>(TextScale.get(), FontManager().GetFont(QStringLiteral("Arial")),
                                        TPoint3D{Shaft.L + Head.L, 0.01f, 0}, QString());
  Text->SetColour(Params.Colour);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
TAxesArrow::~TAxesArrow() = default;

void TAxesArrow::Reset() {
  TAxesArrowParams::Reset();
  Params.Visible = true;
  SetColour(AxesArrowSilver);
}

void TAxesArrow::SetColour(TColor Value) {
  Params.Colour = Value;
  Arrow->SetColour(Value);
  Text->SetColour(Value);
}

void TAxesArrow::SetRotation(const TRotation& Value) {
  UniformModel->SetRotation(Value);
  UniformModel->GenerateMatrix();
  if (FShader) UniformModel->SetUniforms(*FShader);
}

void TAxesArrow::RenderLabel(const QString& Label) {
  Text->SetText(Label);
  Text->Render({UniformView, UniformModel, UniformProjection});
}

void TAxesArrow::Render() {
  if (!Params.Visible || !FShader) return;
  using namespace TMatrix3DHelper;
  FShader->Use();
  TAxesArrowDepthScope depth;

  const TPoint3D scale = Params.ProjectionScale();
  const TPoint3D translation = TAxesArrowParams::ProjectionTranslation();
  UniformProjection->SetMatrix(
      Multiply(CreateScaling(scale.X, scale.Y, scale.Z), CreateTranslation(translation.X, translation.Y, translation.Z)));
  // Only the direction counts: the look-at eye sits one unit from the origin, so zooming or
  // panning the camera leaves the arrows unchanged.
  const TCoOrd v = Params.ViewVector();
  // Straight down or up the camera has no up direction of its own: x stays
  // right and y up on the screen.
  if (std::fabs(v.x) <= 1e-12 && std::fabs(v.y) <= 1e-12)
    UniformView->SetMatrix(TMatrix3D::Identity());
  else
    UniformView->SetMatrix(CreateLookAt(v.GLCoOrd(), TPoint3D{}, TPoint3D{0, 0, 1}));
  UniformView->SetUniforms(*FShader);
  UniformProjection->SetUniforms(*FShader);

  FShader->Use();
  SetRotation(TRotation::Create(0, 0, 0));
  Arrow->Render();
  // Set at every render because the z label below leaves the text turned and aligned to the top.
  // The y label reuses these settings.
  Text->SetRotation(0);
  Text->SetTextAlign(TTextAlign::Create(ahRight, avBottom));
  RenderLabel(QStringLiteral("x"));

  // The label has drawn with the font program, so the arrow shader must be in use again before
  // SetRotation sends the model matrix. View and projection stay stored in the shader program.
  FShader->Use();
  SetRotation(TRotation::Create(-AxesArrowHalfPi, 0, 0));
  Arrow->Render();
  RenderLabel(QStringLiteral("y"));

  FShader->Use();
  SetRotation(TRotation::Create(0, 0, -AxesArrowHalfPi));
  Arrow->Render();
  // A half turn about z stands the label the right way round at the tip.
  UniformModel->SetMatrix(Multiply(UniformModel->GetMatrix(), TMatrix3D::CreateRotationYawPitchRoll(-AxesArrowPi, 0, 0)));
  // The half turn reaches the label alone: the z arrow is already drawn, and the new matrix is not
  // sent to FShader.
  Text->SetRotation(-AxesArrowHalfPi);
  Text->SetTextAlign(TTextAlign::Create(ahRight, avTop));
  RenderLabel(QStringLiteral("z"));
}
