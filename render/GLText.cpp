/*
 * Lays out a text as glyph quads and draws them through its font. Render starts a pen at the
 * aligned origin, builds each character's quad at the pen and then moves the pen by that
 * character's advance. Glyph measures are rotated first and then multiplied by GetScale, which
 * already includes the font size. Without a font nothing is drawn, and the measuring methods
 * return fixed fallback values.
 */
#include "render/GLText.h"

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "render/GLFont.h"
#include "render/GLFontManager.h"
#include "render/Helpers.h"

TGLText::TGLText(std::shared_ptr<IGLFont> AFont) : FFont(std::move(AFont)) { ApplyDefaults(); }

TGLText::TGLText(TTextScale* ATextScale, std::shared_ptr<IGLFont> AFont) : TGLText(std::move(AFont)) {
  FTextScale = ATextScale;
}

void TGLText::ApplyDefaults() {
  FTextAlign = DefaultTextAlign();
  FOffsetHeight = DefaultOffsetHeight();
}

QString TGLText::GetFontName() const { return FFont ? FFont->GetName() : QString(); }

void TGLText::SetFontName(const QString& Value) {
  if (!FFont || FFont->GetName() == Value) return;
  // When the manager returns no font for the name, the present one stays.
  if (auto font = FontManager().GetFont(Value)) FFont = std::move(font);
}

float TGLText::CharHeight() const {
  return FFont ? static_cast<float>(FFont->GetCharHeight()) * static_cast<float>(FFontSize) : 0.0f;
}

TPointF TGLText::GetScale() const {
  // A text not yet given its view's scale measures as in a view of scale (1, 1).
  const float size = static_cast<float>(FFontSize);
  return FTextScale ? FTextScale->FontScale(size) : TPointF{size, size};
}

TPointF TGLText::TextSize() const { return SizeRatio() * GlyphTextSize(); }

TPointF TGLText::GlyphTextSize() const { return FFont ? FFont->TextSize(GetText()) : TPointF{}; }

TPointF TGLText::TextSizeRotate() const { return Rotate(TextSize(), GetRotation()); }

// Glyph metrics become GL lengths through the scale alone: it already holds
// the font size, so advances, bearings and offsets grow with the size exactly
// as the glyph quads do.
TPointF TGLText::GLAdvanceX(QChar Character) const {
  if (!FFont) return {};
  return GetScale() * Rotate(FFont->GLAdvanceX(Character), GetRotation());
}

TPointF TGLText::GLOffset() const { return Rotate(FTextAlign.BaseOffset(FOffsetHeight), GetRotation()); }

TPointF TGLText::GLTextSize() const {
  if (!FFont) return {10, 10};
  // The result is in character heights: a text of 60 by 20 glyph units in a font of height 20
  // gives (3, 1).
  return GlyphTextSize() / static_cast<float>(FFont->GetCharHeight());
}

TPointF TGLText::GLOffsetBL() const { return GLOffset() + FTextAlign.OffsetBL(GLTextSize()); }

TPoint3D TGLText::OffsetCoOrd() const {
  return GetCoOrd() + ToPoint3D(GetScale() * Rotate(FTextAlign.Offset(GlyphTextSize()), GetRotation()));
}

TPoint3D TGLText::GetBaseCoOrd(const TPoint3D& P, const TCharacter& Ch) const {
  const float h = FFont ? static_cast<float>(FFont->GetCharHeight()) : 0.0f;
  // The y part is the glyph's lower edge relative to the pen: a bearing of 10 with a height of 14
  // gives -4, so the quad starts four units below.
  const TPoint3D bearing =
      RotateZ({static_cast<float>(Ch.Bearing[0]), static_cast<float>(Ch.Bearing[1] - Ch.Size[1]), 0}, GetRotation());
  // GLOffset counts in character heights, so h brings it to glyph units before it is added to the
  // bearing and scaled.
  return P + ToScale3D(GetScale()) * (bearing + h * ToPoint3D(GLOffset()));
}

std::vector<float> TGLText::GetVertices(const TPoint3D& CoOrd, const TCharacter& Ch) const {
  const TPoint3D base = GetBaseCoOrd(CoOrd, Ch);
  const TPoint3D scale = ToScale3D(GetScale());
  const float rotation = GetRotation();
  auto vertex = [&](float a, float b) { return base + scale * RotateZ({a, b, 0}, rotation); };
  const float w = static_cast<float>(Ch.Size[0]), t = static_cast<float>(Ch.Size[1]);
  // Two triangles that share the diagonal from (0, t) to (w, 0); base is the corner (0, 0). Six
  // corners of three floats make the 18 values.
  const TPoint3D quad[6] = {vertex(0, t), base, vertex(w, 0), vertex(0, t), vertex(w, 0), vertex(w, t)};
  std::vector<float> vertices;
  vertices.reserve(18);
  for (const TPoint3D& v : quad) vertices.insert(vertices.end(), {v.X, v.Y, v.Z});
  return vertices;
}

void TGLText::Render(const TGLUniforms& Uniforms) {
  const QString text = GetText();
  // Tested before InitialiseRender, so an early return leaves no render state to finalise.
  if (text.isEmpty() || !FFont || !TGLFont::FTInitialised()) return;
  FFont->InitialiseRender(FColour, Uniforms);
  try {
    TPoint3D pen = OffsetCoOrd();
    for (QChar c : text) {
      const TCharacter ch = FFont->GetCharacter(c);
      FFont->RenderChar(ch, GetVertices(pen, ch));
      // The advance is rotated like the quads, so the characters follow the slanted line.
      pen = pen + ToPoint3D(GLAdvanceX(c));
    }
  } catch (...) {
    // The font's render state is closed on this path too, before the exception goes on to the
    // caller.
    FFont->FinaliseRender();
    throw;
  }
  FFont->FinaliseRender();
}

void TGLText::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  // Streaming goes through local copies, so a read that fails part way leaves the text unchanged.
  // The order of the four values is the stored format.
  TColor colour = FColour;
  TTextAlign align = FTextAlign;
  int32_t size = FFontSize;
  StreamValue(Action, Stream, colour);
  StreamValue(Action, Stream, align.x);
  StreamValue(Action, Stream, align.y);
  StreamValue(Action, Stream, size);
  if (Action == rwWrite) return;
  // Checked before the members are assigned, so an alignment out of range is never taken over.
  if (align.x > ahRight || align.y > avTop) throw EReadError(QStringLiteral("The stored text alignment is not valid."));
  FColour = colour;
  FTextAlign = align;
  FFontSize = size;
}

TGLTextCoOrd::TGLTextCoOrd(TTextScale* AFontScale, std::shared_ptr<IGLFont> AFont, const TPoint3D& ACoOrd,
                           const QString& AText)
    : TGLText(AFontScale, std::move(AFont)), FCoOrd(ACoOrd), FText(AText) {}
