/*
 * Turns a font file into 256 glyph textures and draws text one textured quad at a time. The
 * FreeType library is started by the first font and shared through static state. The constructor
 * makes two vertex buffers, opens the face and calls MakeGlyphs; from then on metrics come from
 * the stored table, not from the face. Drawing runs InitialiseRender, RenderChar for each
 * character, then FinaliseRender, because RenderChar relies on the program and the vertex buffer
 * that InitialiseRender leaves bound.
 */
#include "render/GLFont.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "render/FreeType.h"
#include "render/IShaderManager.h"

FT_LibraryRec_* TGLFont::FTLibrary = nullptr;
bool TGLFont::FFTInitialised = false;
// Set by the first try whether or not it succeeds, so a missing library is not searched for again
// with each font.
bool TGLFont::FTAttempted = false;
unsigned TGLFont::FTGeneration = 0;

namespace {
constexpr int GlyphPixels = 64;
constexpr int QuadFloats = 18;  // six vertices of x, y, z

// Glyph returns a reference, so the answer for a font without glyphs needs an object that lives
// on.
const TCharacter EmptyCharacter{};

// Single-channel glyph textures: GL_RED from OpenGL 3.0 on, luminance before.
GLenum GlyphTextureFormat() {
  // The version string starts with the major number, which is where atoi stops; a null string
  // counts as an old version.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::atoi(version) >= 3 ? GL_RED : GL_LUMINANCE;
}
}  // namespace

TCharacter TCharacter::Create(unsigned ATextureID, const FT_GlyphSlotRec_* Glyph) {
  TCharacter ch;
  ch.TextureID = ATextureID;
  ch.Size = {static_cast<int>(Glyph->bitmap.width), static_cast<int>(Glyph->bitmap.rows)};
  ch.Bearing = {Glyph->bitmap_left, Glyph->bitmap_top};
  ch.Advance = {static_cast<uint32_t>(Glyph->advance.x), static_cast<uint32_t>(Glyph->advance.y)};
  return ch;
}

int CharacterCode(QChar Character) {
  const char16_t u = Character.unicode();
  // Below 0x80 and from 0xA0 to 0xFF Windows-1252 and Unicode agree, so the character is its own
  // code. The rest needs converting: the euro sign U+20AC becomes 0x80.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  // The unsigned cast keeps bytes from 0x80 up positive, as Glyph uses the result as an index.
  return static_cast<unsigned char>(ToAnsi(QString(Character)).at(0));
}

QChar CodeCharacter(int Code) {
  const char byte = static_cast<char>(Code);
  return FromAnsi(&byte, 1).at(0);
}

void TGLFont::FTInitialise() { FTInitialise(FreeTypeLibraryName); }

void TGLFont::FTInitialise(const char* LibraryPath) {
  RequireUIThread("The font library start-up");
  if (FFTInitialised || FTAttempted) return;
  FTAttempted = true;
  if (LoadFreeType(LibraryPath) == 0) return;
  FT_Library library = nullptr;
  if (FreeType::FT_Init_FreeType(&library) != 0) {
    // Undoes the load, so that the library is either loaded and started or not loaded at all.
    UnloadFreeType();
    return;
  }
  FTLibrary = library;
  FFTInitialised = true;
  ++FTGeneration;
}

void TGLFont::FTFinalise() {
  RequireUIThread("The font library start-up");
  if (FFTInitialised) {
    // Has to come before the unload, since the function called lives in that library.
    FreeType::FT_Done_FreeType(FTLibrary);  // also frees every face still open
    UnloadFreeType();
  }
  FTLibrary = nullptr;
  FFTInitialised = false;
  // Lets a later FTInitialise try again, also after an earlier failure.
  FTAttempted = false;
}

TGLFont::TGLFont(const QString& AFontName, const QString& FileName) : FName(AFontName) {
  RequireUIThread("A glyph font");
  FTInitialise();
  // Nothing has been made yet: the shader is null and the buffer names are 0, so drawing and
  // destruction skip them.
  if (!FFTInitialised) return;
  if (!ShaderManager)
    throw EVesk(QStringLiteral("The font \"%1\" cannot be made before a view has initialised OpenGL.").arg(AFontName));
  Shader = ShaderManager->GetShader(shFont);

  glGenBuffers(1, &VBOCoOrd);
  glBindBuffer(GL_ARRAY_BUFFER, VBOCoOrd);
  // Only reserves room for one quad; RenderChar overwrites it for each character.
  glBufferData(GL_ARRAY_BUFFER, QuadFloats * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
  // Two triangles as u, v pairs: (0,0), (0,1), (1,1) and (0,0), (1,1), (1,0). The six positions
  // given to RenderChar have to follow the same corner order, or the glyph appears flipped or
  // torn.
  static constexpr float texCoOrds[12] = {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0};
  glGenBuffers(1, &VBOTex);
  glBindBuffer(GL_ARRAY_BUFFER, VBOTex);
  glBufferData(GL_ARRAY_BUFFER, sizeof(texCoOrds), texCoOrds, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  const QByteArray file = FileName.toLocal8Bit();
  FT_Face face = nullptr;
  if (FreeType::FT_New_Face(FTLibrary, file.constData(), 0, &face) != 0) {
    ShowError(QStringLiteral("FREETYPE ERROR: Failed to load font"));
    return;
  }
  Face = face;
  // Remembers which library start owns the face; the destructor hands the face back only to that
  // one.
  FFaceGeneration = FTGeneration;
  // A height of 0 means the same as the width, so both are 64 pixels.
  FreeType::FT_Set_Pixel_Sizes(Face, GlyphPixels, 0);
  MakeGlyphs();
}

void TGLFont::MakeGlyphs() {
  const GLenum format = GlyphTextureFormat();
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // Glyph rows are single bytes without padding to four. With the usual alignment of 4 a row 5
  // pixels wide would be read as 8 bytes and the glyph would come out slanted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  Characters.reserve(256);
  for (int code = 0; code < 256; ++code) {
    // A glyph that fails to load is empty: no texture, no size, no advance.
    TCharacter ch;
    if (FreeType::FT_Load_Char(Face, CodeCharacter(code).unicode(), FT_LOAD_RENDER) == 0) {
      const FT_Bitmap& bitmap = Face->glyph->bitmap;
      GLuint texture = 0;
      glGenTextures(1, &texture);
      glBindTexture(GL_TEXTURE_2D, texture);
      const int pitch = std::abs(bitmap.pitch);
      // When FreeType's rows are longer than the visible width, GL has to step by the pitch. The
      // value is reset after the upload, so it does not carry over to the next glyph.
      if (pitch != static_cast<int>(bitmap.width)) glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(bitmap.width),
                   static_cast<GLsizei>(bitmap.rows), 0, format, GL_UNSIGNED_BYTE, bitmap.buffer);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      ch = TCharacter::Create(texture, Face->glyph);
    }
    // Pushed also when loading failed, because the position in the list is the character code and
    // HasGlyphs expects all 256.
    Characters.push_back(ch);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

TGLFont::~TGLFont() {
  // A face of an earlier library start was freed with that library.
  if (Face && FFTInitialised && FFaceGeneration == FTGeneration) FreeType::FT_Done_Face(Face);
  for (const TCharacter& ch : Characters)
    if (ch.TextureID) glDeleteTextures(1, &ch.TextureID);
  if (VBOCoOrd) glDeleteBuffers(1, &VBOCoOrd);
  if (VBOTex) glDeleteBuffers(1, &VBOTex);
}

const TCharacter& TGLFont::Glyph(QChar Character) const {
  if (!HasGlyphs()) return EmptyCharacter;
  return Characters[static_cast<size_t>(CharacterCode(Character))];
}

float TGLFont::AspectRatio() {
  return static_cast<float>(GetCharWidth()) / static_cast<float>(GetCharHeight());
}

// The digit 0 stands for the whole font here and in GetCharWidth; without glyphs both give 1, so
// AspectRatio divides 1 by 1.
int TGLFont::GetCharHeight() { return HasGlyphs() ? Characters['0'].Size[1] : 1; }

int TGLFont::GetCharWidth() { return HasGlyphs() ? Characters['0'].Size[0] : 1; }

TCharacter TGLFont::GetCharacter(QChar Character) { return Glyph(Character); }

TPointF TGLFont::GLAdvanceX(QChar Character) {
  // Advances are in 1/64 pixel: 2240 is 35 pixels.
  return {static_cast<float>(Glyph(Character).Advance[0]) / 64.0f, 0};
}

TPointF TGLFont::GLAdvanceY(QChar Character) { return {0, static_cast<float>(Glyph(Character).Bearing[1])}; }

TPointF TGLFont::TextSize(const QString& Text) {
  if (Text.isEmpty()) return {};
  TPointF size;
  for (QChar c : Text) size = size + GLAdvanceX(c);
  // The width is the sum of the advances, the height that of a capital O above the baseline,
  // whatever the text holds. Advances of 35 and 30 with an O of 46 give 65 by 46.
  return size + GLAdvanceY(QLatin1Char('O'));
}

void TGLFont::InitialiseRender(TColor Colour, const TGLUniforms& Uniforms) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glActiveTexture(GL_TEXTURE0);
  if (!Shader) return;
  // Uniforms go to the program in use, so this comes before they are set.
  Shader->Use();
  Shader->SetUniformColour("textColor", Colour);
  Shader->SetUniforms(Uniforms);

  glBindBuffer(GL_ARRAY_BUFFER, VBOTex);
  AttTexCoOrd = Shader->GetAttibuteLocation("texcoord");
  // A location of -1 means the program has no such attribute; it is then neither enabled here nor
  // disabled in FinaliseRender.
  if (AttTexCoOrd >= 0) {
    glVertexAttribPointer(static_cast<GLuint>(AttTexCoOrd), 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(AttTexCoOrd));
  }
  // Bound last on purpose: RenderChar writes its vertices into whichever array buffer is bound,
  // and the texture coordinates must not be overwritten.
  glBindBuffer(GL_ARRAY_BUFFER, VBOCoOrd);
  AttPosition = Shader->GetPositionAttribute();
  if (AttPosition >= 0) {
    glVertexAttribPointer(static_cast<GLuint>(AttPosition), 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(AttPosition));
  }
}

void TGLFont::RenderChar(const TCharacter& Ch, const std::vector<float>& Vertices) {
  // Fewer than 18 floats would make the upload read past the end of the vector; more are ignored.
  if (!Shader || Vertices.size() < QuadFloats) return;
  glBindTexture(GL_TEXTURE_2D, Ch.TextureID);
  glBufferSubData(GL_ARRAY_BUFFER, 0, QuadFloats * sizeof(float), Vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

void TGLFont::FinaliseRender() {
  if (AttTexCoOrd >= 0) glDisableVertexAttribArray(static_cast<GLuint>(AttTexCoOrd));
  if (AttPosition >= 0) glDisableVertexAttribArray(static_cast<GLuint>(AttPosition));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
}
