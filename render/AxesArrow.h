// The orientation arrows of the 3D views: three arrows labelled "x", "y" and
// "z" in the lower-left corner, turned as the camera sees the world, of a
// fixed size on the screen and drawn over everything. The arrows use
// uniforms of their own; the camera is read through the host's callbacks at
// every render, so the arrows need no notice when it moves.
#pragma once

#include <functional>
#include <memory>

#include "core/Vars.h"
#include "render/IGLUniformModel.h"
#include "render/Shape.h"

class IShader;
class TCADArrow;
class TGLTextCoOrd;
class TGLUniformModel;
class TTextScale;
class TUniformMatrix;

// What the host supplies.
struct TAxesArrowParams {
  // The view's window aspect ratio (width / height).
  std::function<float()> AspectRatio;
  TColor Colour = DefaultColour;
  // The base point of the arrow shape.
  TCoOrd P;
  float Scale = 1;
  // The camera's eye and target.
  std::function<TCoOrd()> ViewFrom;
  std::function<TCoOrd()> ViewTo;
  // The view's window width in pixels.
  std::function<int()> Width;
  bool Visible = DefaultVisible;

  // What new parameters (and so new arrows) start with; true and silver
  // when the program starts, changed by the settings frame in default mode.
  static bool DefaultVisible;
  static TColor DefaultColour;
  // Back to visible and silver.
  static void Reset();
  // The width of the primary screen in pixels; 1920 without a screen.
  static int ScreenWidth();

  // Scale x screen width / window width: the arrows keep their size in
  // pixels whatever the window's size. 0 for a window without width.
  float WindowScale() const;
  // (WindowScale, WindowScale x aspect ratio, 0).
  TPoint3D ProjectionScale() const;
  // Towards the lower-left corner: (-0.85, -0.85, 0).
  static TPoint3D ProjectionTranslation() { return {-0.85f, -0.85f, 0}; }
  // The unit vector from the target towards the eye.
  TCoOrd ViewVector() const;
};

class TAxesArrow {
 public:
  // Makes the arrow shape, its uniforms and its label; a GL context must be
  // current. The shader draws the arrows (the position program of the
  // views); the label draws with the font program.
  TAxesArrow(const TAxesArrowParams& AParams, IShader* AShader);
  ~TAxesArrow();
  TAxesArrow(const TAxesArrow&) = delete;
  TAxesArrow& operator=(const TAxesArrow&) = delete;

  // Nothing unless visible. The depth test passes everything while the
  // arrows draw and is back to GL_LEQUAL afterwards.
  void Render();
  // Visible and silver, and the shared defaults likewise.
  void Reset();

  TColor Colour() const { return Params.Colour; }
  // The arrows and the label.
  void SetColour(TColor Value);
  bool Visible() const { return Params.Visible; }
  void SetVisible(bool Value) { Params.Visible = Value; }
  // Turns the arrow's model and sends the model matrix to the shader.
  void SetRotation(const TRotation& Value);
  IShader* Shader() const { return FShader; }
  // The arrow shape keeps the shader it was made with.
  void SetShader(IShader* Value) { FShader = Value; }

  std::unique_ptr<TCADArrow> Arrow;
  const TRadLen Head = TRadLen::Create(0.02f, 0.006f);
  TAxesArrowParams Params;
  const TRadLen Shaft = TRadLen::Create(0.06f, 0.001f);
  std::unique_ptr<TTextScale> TextScale;
  std::unique_ptr<TGLTextCoOrd> Text;
  std::shared_ptr<TGLUniformModel> UniformModel;
  std::shared_ptr<TUniformMatrix> UniformProjection;
  std::shared_ptr<TUniformMatrix> UniformView;

 private:
  void RenderLabel(const QString& Label);

  IShader* FShader;
};
