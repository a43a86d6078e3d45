// One rasterised glyph: its texture and metrics at the 64-pixel size.
#pragma once

#include <QChar>
#include <array>
#include <cstdint>

struct FT_GlyphSlotRec_;

struct TCharacter {
  unsigned TextureID = 0;
  std::array<int, 2> Size{};        // bitmap width, rows (pixels)
  std::array<int, 2> Bearing{};     // bitmap left, bitmap top (pixels)
  std::array<uint32_t, 2> Advance{};  // advance x, y (1/64 pixel)

  // The metrics of a glyph slot after a rendered load.
  static TCharacter Create(unsigned ATextureID, const FT_GlyphSlotRec_* Glyph);
};

// Glyphs are made for the one-byte codes 0 to 255 of the Windows-1252 code
// page of stored text. CharacterCode gives the code whose glyph draws a
// character: the code-page byte of the character, or the code of "?" for a
// character the code page lacks (the fallback glyph). CodeCharacter gives the
// character a code stands for.
int CharacterCode(QChar Character);
QChar CodeCharacter(int Code);
