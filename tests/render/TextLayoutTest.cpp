// Text alignment, text scale and the layout routines (no GL needed).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "render/GLText.h"
#include "render/GLTextData.h"
#include "render/GLVesk.h"
#include "render/Helpers.h"

// Checks layout arithmetic that needs no GL context: alignment offsets, font scale at the screen's
// density, decimals for a series, rotation about Z, and texts built with a null font. The first
// and third tests run tables of cases through the helpers. The GLText tests build objects on a
// local TTextScale, which must outlive them because they are given its address. The last one
// passes a text's stored form through a memory stream and then damages it.
TEST(TextAlign, OffsetsFollowTheAlignmentOnEachAxis) {
  struct Case {
    TTextAlign Align;
    // BaseOffset keeps, zeroes or negates each axis, and Offset is (BaseOffset - Point) / 2:
    // centred, (0 - 10) / 2 = -5. OffsetBL differs for a negative size: width -2 moves the left
    // edge to -2.
    TPointF Point, BaseOffset, Offset, OffsetBL;
  } cases[] = {
      {{ahLeft, avBottom}, {10, 4}, {10, 4}, {0, 0}, {0, 0}},
      {{ahCentre, avTop}, {10, 4}, {0, -4}, {-5, -4}, {-5, -4}},
      {{ahRight, avCentre}, {10, 4}, {-10, 0}, {-10, -2}, {-10, -2}},
      {{ahLeft, avBottom}, {-2, 4}, {-2, 4}, {0, 0}, {-2, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Align.BaseOffset(c.Point), c.BaseOffset) << int(c.Align.x) << int(c.Align.y);
    EXPECT_EQ(c.Align.Offset(c.Point), c.Offset) << int(c.Align.x) << int(c.Align.y);
    EXPECT_EQ(c.Align.OffsetBL(c.Point), c.OffsetBL) << int(c.Align.x) << int(c.Align.y);
  }
}

TEST(TextScale, FontScaleFollowsTheScreen) {
  // The test program has no screen: 96 pixels per inch.
  EXPECT_EQ(ScreenPixelsPerInch(), 96);
  EXPECT_FLOAT_EQ(TTextScale::GLFontScale(), 96.0f / 2304.0f);
  EXPECT_FLOAT_EQ(ScreenScale(), 1.0f);
  EXPECT_FLOAT_EQ(ScreenHalfScale(), 0.5f);
  EXPECT_EQ(TTextScale(0.5f, 2).FontScale(10), (TPointF{5, 20}));
}

TEST(LayoutHelpers, IntervalDecimalsOfEvenlySpacedSeries) {
  struct Case {
    std::vector<float> Values;
    // Evenly spaced values need the decimals of their step: 0.25 needs two, 1.5 needs one. Empty,
    // single and repeated values have no step and give 0.
    int Decimals;
  } cases[] = {{{0, 0.25f, 0.5f}, 2}, {{0, 10, 20}, 0}, {{5}, 0}, {{}, 0}, {{0, 0.5f, 1}, 1},
               {{3, 3, 3}, 0},        {{-1, 0.5f, 2}, 1}};
  for (const Case& c : cases) EXPECT_EQ(IntervalDecimals(c.Values, 0.1f), c.Decimals) << c.Values.size();
  EXPECT_EQ(MaxValue({}), 0);
  EXPECT_EQ(MinValue({3, -2, 7}), -2);
  const TPoint3D turned = RotateZ({1, 0, 5}, static_cast<float>(std::numbers::pi / 2));
  // The float nearest pi / 2 is not exact, so the cosine leaves a tiny remainder instead of 0.
  EXPECT_NEAR(turned.X, 0, 1e-7);
  EXPECT_NEAR(turned.Y, 1, 1e-7);
  EXPECT_EQ(turned.Z, 5);
}

TEST(GLText, TextWithoutAFontIsMeasuredButHasNoSize) {
  TTextScale scale(1, 1);
  TGLTextCoOrd text(&scale, nullptr, {1, 2, 0}, QStringLiteral("abc"));
  EXPECT_EQ(text.GLTextSize(), (TPointF{10, 10}));
  EXPECT_EQ(text.TextSize(), (TPointF{0, 0}));
  EXPECT_EQ(text.CharHeight(), 0);
  EXPECT_EQ(text.GetFontName(), QString());
  EXPECT_EQ(text.Count(), 3);
  text.Render({});  // draws nothing, touches no GL
  EXPECT_TRUE(text.HasRenderData(&text));
  TGLTextCoOrd other(&scale, nullptr);
  // Sharing the scale and having no font is not enough to match.
  EXPECT_FALSE(text.HasRenderData(&other));
}

TEST(GLText, StoredFormKeepsColourAlignmentAndSize) {
  TTextScale scale(1, 1);
  TGLTextCoOrd written(&scale, nullptr, {1, 2, 3}, QStringLiteral("stored"));
  written.SetColour(0x123456);
  written.SetTextAlign(TTextAlign::Create(ahRight, avCentre));
  written.SetFontSize(14);
  TMemoryStream stream;
  written.StreamData(rwWrite, TFileVersion::Create(), stream);
  EXPECT_EQ(stream.Size(), 10);

  TGLTextCoOrd read(&scale, nullptr);
  stream.SetPosition(0);
  read.StreamData(rwRead, TFileVersion::Create(1, 5), stream);
  EXPECT_EQ(read.GetColour(), 0x123456);
  EXPECT_EQ(read.GetTextAlign(), TTextAlign::Create(ahRight, avCentre));
  EXPECT_EQ(read.GetFontSize(), 14);
  EXPECT_EQ(read.GetText(), QString());  // text and position are not stored

  std::vector<uint8_t> bytes = stream.Bytes();
  // Byte 4 belongs to the alignment, and reading checks it before it is used as an enum value.
  bytes[4] = 7;  // no such alignment
  TMemoryStream corrupt(bytes);
  EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(), corrupt), EReadError);
  EXPECT_EQ(read.GetFontSize(), 14);
}
