// Screen-space rectangles held in a vertex buffer, and the translucent panel
// drawn behind a legend or a whole view.
#pragma once

#include <vector>

#include "core/StreamData.h"
#include "core/VectorTypes.h"
#include "render/IRender.h"

class TStream;

class TGLRect {
 public:
  // Visible, at depth AZ, covering the whole clip square (-1 to 1); needs a
  // current GL context.
  explicit TGLRect(float AZ);
  virtual ~TGLRect();
  TGLRect(const TGLRect&) = delete;
  TGLRect& operator=(const TGLRect&) = delete;

  virtual bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  // The depth takes effect at the next rectangle assignment.
  float Z() const { return FZ; }
  void SetZ(float Value) { FZ = Value; }
  // The rectangle in the coordinates of the shader that draws it; assigning
  // it rebuilds the buffer.
  const TRectF& Rect() const { return FRect; }
  void SetRect(const TRectF& Value);

  // (Left, Top, Z), (Left, Bottom, Z), (Right, Bottom, Z), (Right, Top, Z).
  std::vector<float> glVertices() const;
  virtual void glSetData();
  // Binds the buffer to the shader's position attribute and answers the
  // location; a negative location binds nothing.
  int glBindPosition();

  IShader* Shader = nullptr;
  unsigned VBO = 0;

 private:
  bool FVisible = true;
  float FZ = 0;
  TRectF FRect;
};

class TGLClearArea : public TGLRect, public IRender {
 public:
  // Colour (38, 38, 38), transparency 0.25, drawn by the untransformed program.
  explicit TGLClearArea(float AZ);

  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  // When visible, fills the rectangle blended over what is drawn; the GL
  // state is restored in every case. The uniforms are not used.
  void Render(const TGLUniforms& Uniforms) override;
  bool GetVisible() const override { return TGLRect::GetVisible(); }
  void SetVisible(bool Value) override { TGLRect::SetVisible(Value); }

  // Red, green and blue in the low three bytes.
  int32_t Colour = 0;
  // 0 opaque, 1 invisible.
  float Transparency = 0;

  // "glcolour" := (red, green, blue, 1 - Transparency).
  void glSetColour();
  // Colour (Int32) then transparency (Single); no version gate. Reading
  // leaves a field that the stream no longer holds as it was.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
};
