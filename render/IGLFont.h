// A glyph font of the views.
#pragma once

#include <QString>
#include <vector>

#include "core/Vars.h"
#include "core/VectorTypes.h"
#include "render/GLCharacter.h"
#include "render/IShader.h"

class IGLFont {
 public:
  virtual ~IGLFont() = default;
  // Width over height of the digit "0"; 1 without glyphs.
  virtual float AspectRatio() = 0;
  // Ends a text draw: attributes off, buffers and texture unbound, blending off.
  virtual void FinaliseRender() = 0;
  // The glyph that draws a character (the fallback glyph for a character
  // the code page lacks); an empty glyph when the font has none.
  virtual TCharacter GetCharacter(QChar Character) = 0;
  // Rows and width of the digit "0"; 1 without glyphs.
  virtual int GetCharHeight() = 0;
  virtual int GetCharWidth() = 0;
  virtual QString GetName() const = 0;
  // (advance / 64, 0) of the character; (0, 0) without glyphs.
  virtual TPointF GLAdvanceX(QChar Character) = 0;
  // (0, bitmap top) of the character; (0, 0) without glyphs.
  virtual TPointF GLAdvanceY(QChar Character) = 0;
  // Starts a text draw: blending, the font program with the text colour and
  // the uniforms, and the quad buffers bound to its attributes.
  virtual void InitialiseRender(TColor Colour, const TGLUniforms& Uniforms) = 0;
  // Draws one glyph quad of six vertices (18 Singles).
  virtual void RenderChar(const TCharacter& Ch, const std::vector<float>& Vertices) = 0;
  virtual void SetName(const QString& Value) = 0;
  // The sum of the advances plus the top of "O"; (0, 0) for an empty text.
  virtual TPointF TextSize(const QString& Text) = 0;
};
