// A glyph font: one face rasterised by FreeType at 64 pixels, codes 0 to 255,
// one single-channel texture per glyph, drawn as textured quads through the
// font program. Fonts and the library start-up belong to the UI thread, which
// holds the GL context: they are not locked, and making a font or starting or
// stopping the library elsewhere raises EVesk.
#pragma once

#include <QString>
#include <vector>

#include "render/IGLFont.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

class TGLFont : public IGLFont {
 public:
  // Loads the face from the file and makes its glyph textures (a GL context
  // and the shader manager must exist). Without the font library the font
  // keeps its name but stays without glyphs; a file FreeType cannot open
  // gives the error "FREETYPE ERROR: Failed to load font" and a font without
  // glyphs.
  TGLFont(const QString& AFontName, const QString& FileName);
  ~TGLFont() override;
  TGLFont(const TGLFont&) = delete;
  TGLFont& operator=(const TGLFont&) = delete;

  float AspectRatio() override;
  void FinaliseRender() override;
  TCharacter GetCharacter(QChar Character) override;
  int GetCharHeight() override;
  int GetCharWidth() override;
  QString GetName() const override { return FName; }
  TPointF GLAdvanceX(QChar Character) override;
  TPointF GLAdvanceY(QChar Character) override;
  void InitialiseRender(TColor Colour, const TGLUniforms& Uniforms) override;
  void RenderChar(const TCharacter& Ch, const std::vector<float>& Vertices) override;
  void SetName(const QString& Value) override { FName = Value; }
  TPointF TextSize(const QString& Text) override;

  // True once all 256 glyphs were made.
  bool HasGlyphs() const { return Characters.size() == 256; }

  // Loads and starts the font library, once: a failure is remembered (and
  // reported once) until FTFinalise. The second form names the library.
  static void FTInitialise();
  static void FTInitialise(const char* LibraryPath);
  // Stops and releases the library. Fonts still alive then lose their glyph
  // metrics but free their GL objects as usual.
  static void FTFinalise();
  static bool FTInitialised() { return FFTInitialised; }

 private:
  void MakeGlyphs();
  const TCharacter& Glyph(QChar Character) const;

  int AttPosition = -1;
  int AttTexCoOrd = -1;
  std::vector<TCharacter> Characters;
  FT_FaceRec_* Face = nullptr;
  unsigned FFaceGeneration = 0;
  QString FName;
  IShader* Shader = nullptr;
  unsigned VBOCoOrd = 0;
  unsigned VBOTex = 0;

  static FT_LibraryRec_* FTLibrary;
  static bool FFTInitialised;
  static bool FTAttempted;
  // Counts library starts, so a face from an earlier start is never handed
  // back to a later library.
  static unsigned FTGeneration;
};
