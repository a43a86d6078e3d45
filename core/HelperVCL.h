// The pen of line drawing (style, mode, colour, width) and its stored
// layout of 10 bytes.
#pragma once

#include <cstdint>

#include "core/StreamData.h"
#include "core/Vars.h"

enum TPenStyle : uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame,
  psUserStyle,
  psAlternate
};

enum TPenMode : uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};

// Standard colour values (0x00BBGGRR).
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

class TPen {
 public:
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
  TColor Color = clBlack;
  int32_t Width = 1;

  // Style, mode, colour, width: 1 + 1 + 4 + 4 bytes.
  void WriteData(TStream& Stream) const;
  // Leaves the pen unchanged when the stream is at or past its end.
  void ReadData(TStream& Stream);
  void StreamData(TModeRW Action, TStream& Stream);
  // Copies width, style and colour (not the mode).
  void CopyTo(TPen& Pen) const;

  friend bool operator==(const TPen&, const TPen&) = default;
};

// After a pen was applied to OpenGL lines: stippling off, line width 1.
void ResetGLPen();
