// Texts drawn through the font program: where the glyphs land for each
// alignment and rotation, and what a character outside the code page draws.
#include <gtest/gtest.h>

#include <numbers>

#include "core/HelperVCL.h"
#include "render/GLFontManager.h"
#include "render/GLText.h"
#include "tests/render/GLTestFixture.h"

namespace {
class TextRenderTest : public TGLTest {
 protected:
  void SetUp() override {
    TGLTest::SetUp();
    Font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
    ASSERT_NE(Font, nullptr);
  }

  // Draws red text at the anchor; at font size 10 a scale of 0.1 makes one
  // glyph pixel one view unit, which the pixel uniforms make one screen pixel.
  TPixelBox Draw(const QString& Text, TPoint3D Anchor, TTextAlign Align, float Rotation = 0) {
    Clear();
    TGLTextCoOrd text(&Scale, Font, Anchor, Text);
    text.SetColour(clRed);
    text.SetTextAlign(Align);
    text.SetRotation(Rotation);
    text.Render(PixelUniforms());
    return InkBox();
  }

  TTextScale Scale{0.1f, 0.1f};
  std::shared_ptr<IGLFont> Font;
};
}  // namespace

TEST_F(TextRenderTest, GlyphsLandWhereTheAlignmentSays) {
  const TCharacter h = Font->GetCharacter(QLatin1Char('H'));
  const TPoint3D anchor{128, 64, 0};

  // Left, bottom: the first glyph starts at its bearing from the anchor and
  // the letters stand on the anchor's line.
  const TPixelBox leftBottom = Draw(QStringLiteral("HI"), anchor, {ahLeft, avBottom});
  SaveImage(QStringLiteral("text-left-bottom"));
  ASSERT_FALSE(leftBottom.Empty());
  EXPECT_NEAR(leftBottom.Left, 128 + h.Bearing[0], 1);
  EXPECT_NEAR(leftBottom.Bottom, 64, 1);
  EXPECT_NEAR(leftBottom.Top + 1, 64 + h.Bearing[1], 1);

  // Centre, centre: the ink sits around the anchor.
  const TPixelBox centre = Draw(QStringLiteral("HI"), anchor, {ahCentre, avCentre});
  SaveImage(QStringLiteral("text-centre"));
  EXPECT_NEAR(centre.CentreX(), 128, 4);
  EXPECT_NEAR(centre.CentreY(), 64, 2);
  EXPECT_EQ(centre.Width(), leftBottom.Width());
  EXPECT_EQ(centre.Height(), leftBottom.Height());

  // Right, top: the ink ends just left of and below the anchor.
  const TPixelBox rightTop = Draw(QStringLiteral("HI"), anchor, {ahRight, avTop});
  SaveImage(QStringLiteral("text-right-top"));
  EXPECT_LE(rightTop.Right, 128);
  EXPECT_GE(rightTop.Right, 118);
  EXPECT_LE(rightTop.Top, 64);
  EXPECT_GE(rightTop.Top, 60);
}

TEST_F(TextRenderTest, RotatedTextAdvancesAlongY) {
  const TPixelBox flat = Draw(QStringLiteral("HH"), {20, 20, 0}, {ahLeft, avBottom});
  EXPECT_GT(flat.Width(), 1.5 * flat.Height());
  const TPixelBox turned =
      Draw(QStringLiteral("HH"), {200, 10, 0}, {ahLeft, avBottom}, static_cast<float>(std::numbers::pi / 2));
  SaveImage(QStringLiteral("text-rotated"));
  EXPECT_GT(turned.Height(), 1.5 * turned.Width());
  EXPECT_NEAR(turned.Height(), flat.Width(), 1);
  EXPECT_LE(turned.Right, 200);  // rotated a quarter turn: the glyphs stand left of the anchor
  EXPECT_GE(turned.Bottom, 10);
}

TEST_F(TextRenderTest, CharacterOutsideTheCodePageDrawsTheFallbackGlyph) {
  Draw(QStringLiteral("A?"), {40, 40, 0}, {ahLeft, avBottom});
  const QImage fallback = FContext->Image();
  Draw(QString::fromUtf16(u"A\u4E2D"), {40, 40, 0}, {ahLeft, avBottom});
  EXPECT_EQ(FContext->Image(), fallback);
  // The euro sign, code 128 of the code page, draws its own glyph.
  Draw(QString::fromUtf16(u"A\u20AC"), {40, 40, 0}, {ahLeft, avBottom});
  SaveImage(QStringLiteral("text-euro"));
  EXPECT_NE(FContext->Image(), fallback);
}

TEST_F(TextRenderTest, TextColourCoversTheGlyphAndBlendsItsEdges) {
  Clear(0, 0, 1);
  TGLTextCoOrd text(&Scale, Font, {40, 30, 0}, QStringLiteral("I"));
  text.SetColour(clYellow);
  text.Render(PixelUniforms());
  const TCharacter i = Font->GetCharacter(QLatin1Char('I'));
  const int stemX = 40 + i.Bearing[0] + i.Size[0] / 2, stemY = 30 + i.Size[1] / 2;
  EXPECT_EQ(RGB(stemX, stemY), 0xFFFF00u);
  EXPECT_EQ(RGB(stemX, 30 + i.Size[1] + 5), 0x0000FFu);  // above the glyph: the background
  EXPECT_EQ(GLErrors(), QString());
}

// Quads, advances, bearings, alignment and offsets all grow with the font
// size by the same factor, so a text keeps its shape at any size.
TEST_F(TextRenderTest, LayoutScalesWithTheFontSize) {
  TTextScale scale(0.06f, 0.06f);
  const TCharacter h = Font->GetCharacter(QLatin1Char('H'));
  const TCharacter i = Font->GetCharacter(QLatin1Char('I'));
  const float advanceH = Font->GLAdvanceX(QLatin1Char('H')).X;
  const TPointF glyphSize = Font->TextSize(QStringLiteral("HI"));
  const float charHeight = static_cast<float>(Font->GetCharHeight());

  auto draw = [&](int Size, TPoint3D Anchor, TTextAlign Align, TPointF OffsetHeight) {
    Clear();
    TGLTextCoOrd text(&scale, Font, Anchor, QStringLiteral("HI"));
    text.SetColour(clRed);
    text.SetFontSize(Size);
    text.SetTextAlign(Align);
    text.SetOffsetHeight(OffsetHeight);
    text.Render(PixelUniforms());
    if (Size == 20) SaveImage(QStringLiteral("text-size-20"));
    return InkBox();
  };

  for (int size : {8, 10, 20}) {
    SCOPED_TRACE(size);
    const float k = 0.06f * static_cast<float>(size);  // screen pixels per glyph pixel
    const float x0 = 20, y0 = 10;
    const TPixelBox plain = draw(size, {x0, y0, 0}, {ahLeft, avBottom}, {});
    ASSERT_FALSE(plain.Empty());
    EXPECT_NEAR(plain.Left, x0 + k * h.Bearing[0], 1.5);
    EXPECT_NEAR(plain.Right + 1, x0 + k * (advanceH + i.Bearing[0] + i.Size[0]), 1.5);
    EXPECT_NEAR(plain.Bottom, y0 + k * (h.Bearing[1] - h.Size[1]), 1.5);
    EXPECT_NEAR(plain.Top + 1, y0 + k * h.Bearing[1], 1.5);

    // Centred on the anchor: the pen starts half the drawn size back.
    const TPixelBox centre = draw(size, {128, 64, 0}, {ahCentre, avCentre}, {});
    EXPECT_NEAR(centre.Left, 128 - 0.5f * k * glyphSize.X + k * h.Bearing[0], 1.5);
    EXPECT_NEAR(centre.Bottom, 64 - 0.5f * k * glyphSize.Y + k * (h.Bearing[1] - h.Size[1]), 1.5);
    EXPECT_NEAR(centre.Width(), plain.Width(), 1);

    // An offset of one character height across and half of one up.
    const TPixelBox offset = draw(size, {x0, y0, 0}, {ahLeft, avBottom}, {1, 0.5f});
    EXPECT_NEAR(offset.Left - plain.Left, k * charHeight, 1.5);
    EXPECT_NEAR(offset.Bottom - plain.Bottom, 0.5f * k * charHeight, 1.5);
    EXPECT_NEAR(offset.Width(), plain.Width(), 1);
  }
}
