// Legend parts: padding, the mapping of the owner's pixels to clip units,
// the title's place and size at several font sizes, and the stored form.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/GLRect.h"
#include "render/GLText.h"
#include "render/IShaderManager.h"
#include "render/LegendText.h"
#include "render/ViewControl.h"
#include "tests/render/GLTestFixture.h"

namespace {
class TLegendTestOwner : public IViewControl {
 public:
  TLegendTestOwner(int AWidth, int AHeight) : FWidth(AWidth), FHeight(AHeight) {}
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }

 private:
  int FWidth, FHeight;
};

// A part of fixed size that draws nothing: a legend part with no defaults
// of its own.
class TLegendBlankContent : public TLegendContent {
 public:
  using TLegendContent::TLegendContent;
  int GetHeight() const override { return 30; }
  int GetWidth() const override { return 80; }
  void Render(const TRect&) override {}
};

std::vector<uint8_t> StoredLegendTitle(TLegendTitle& Title) {
  TMemoryStream stream;
  Title.StreamData(rwWrite, TFileVersion::Create(), stream);
  return stream.Bytes();
}
}  // namespace

TEST(LegendRect, SidesSizesAndScaling) {
  const TLegendRect rect = TLegendRect::Create(1, 2, 3, 4);
  EXPECT_EQ(rect.Left, 1);
  EXPECT_EQ(rect.Right, 2);
  EXPECT_EQ(rect.Top, 3);
  EXPECT_EQ(rect.Bottom, 4);
  EXPECT_EQ(rect.Width(), 3);
  EXPECT_EQ(rect.Height(), 7);
  EXPECT_EQ(rect.TopLeft().X, 1);
  EXPECT_EQ(rect.TopLeft().Y, 3);
  // Halves round to even: 2.5 to 2, 3.5 to 4, 1.5 to 2.
  EXPECT_EQ(0.5f * TLegendRect::Create(5, 7, 3, 10), TLegendRect::Create(2, 4, 2, 5));
  EXPECT_EQ(1.0f * rect, rect);
}

TEST(LegendContent, NewPartsAreVisibleWithScreenScaledPadding) {
  // The test program has no screen: 96 pixels per inch, half the layout's 192.
  TLegendTestOwner owner(800, 600);
  TLegendBlankContent blank(&owner);
  EXPECT_TRUE(blank.GetVisible());
  EXPECT_EQ(blank.GetPadding(), TLegendRect::Create(5, 5, 5, 5));
  TLegendTitle title(&owner, {ahCentre, avTop}, QStringLiteral("LEGEND"));
  EXPECT_TRUE(title.GetVisible());
  EXPECT_EQ(title.GetPadding(), TLegendRect::Create(5, 5, 5, 0));
  EXPECT_EQ(title.GetTextSize(), 9);
  EXPECT_EQ(title.GetTextColour(), clBlack);
  EXPECT_EQ(title.GetLegendLabel(), QStringLiteral("LEGEND"));
  EXPECT_EQ(title.LabelText().GetTextAlign(), (TTextAlign{ahCentre, avTop}));
  EXPECT_EQ(title.GetOwner(), &owner);
}

TEST(LegendContent, OwnerPixelsBecomeClipUnits) {
  TLegendTestOwner owner(800, 400);
  TLegendBlankContent part(&owner);
  struct Case {
    TPoint Pixel;
    TPoint3D Clip;
  } cases[] = {{{0, 0}, {-1, 1, 1}}, {{800, 400}, {1, -1, 1}}, {{400, 200}, {0, 0, 1}}, {{200, 300}, {-0.5f, -0.5f, 1}}};
  for (const Case& c : cases) {
    const TPoint3D clip = part.glCoOrd(c.Pixel);
    EXPECT_FLOAT_EQ(clip.X, c.Clip.X) << c.Pixel.X << "," << c.Pixel.Y;
    EXPECT_FLOAT_EQ(clip.Y, c.Clip.Y) << c.Pixel.X << "," << c.Pixel.Y;
    EXPECT_EQ(clip.Z, 1);
  }
  EXPECT_FLOAT_EQ(part.glX(200), 0.5f);
  EXPECT_FLOAT_EQ(part.glY(100), 0.5f);
  EXPECT_FLOAT_EQ(part.AspectRatio(), 2);
  part.SetOwner(nullptr);
  EXPECT_EQ(part.AspectRatio(), 1);
  EXPECT_EQ(part.glX(200), 0);
}

TEST(LegendTitle, LabelAnchorFollowsTheAlignment) {
  TLegendTestOwner owner(800, 600);
  const TRect rect{600, 40, 780, 100};
  // y: the rectangle's top less the top padding of 5 pixels.
  const float y = 1 - 2.0f * 40 / 600 - 2.0f * 5 / 600;
  struct Case {
    TTextAlignX Align;
    float X;
  } cases[] = {
      {ahLeft, 2.0f * 600 / 800 - 1 + 2.0f * 5 / 800},           // 0.5125
      {ahCentre, 2.0f * 600 / 800 - 1 + 2.0f * 180 / 800 / 2},   // the middle of the rectangle
      {ahRight, 2.0f * 600 / 800 - 1 + 2.0f * (180 - 5) / 800},  // the right padding in from its right
  };
  for (const Case& c : cases) {
    TLegendTitle title(&owner, {c.Align, avTop}, QStringLiteral("Elevation"));
    const TPoint3D anchor = title.LabelCoOrd(rect);
    EXPECT_FLOAT_EQ(anchor.X, c.X) << int(c.Align);
    EXPECT_FLOAT_EQ(anchor.Y, y) << int(c.Align);
    EXPECT_EQ(anchor.Z, 1);
  }
  EXPECT_FLOAT_EQ(TLegendTitle(&owner, {ahLeft, avTop}, QString()).LabelCoOrd(rect).X, 0.5125f);
}

TEST(LegendTitle, StoredLayout) {
  TLegendTestOwner owner(800, 600);
  TLegendTitle title(&owner, {ahCentre, avTop}, QStringLiteral("not stored"));
  title.SetVisible(false);
  title.SetPadding(TLegendRect::Create(2, 4, 1, 3));
  title.SetTextColour(0x00112233);
  title.SetTextSize(12);
  const std::vector<uint8_t> bytes = StoredLegendTitle(title);
  // Visibility; padding top, left, bottom, right; text colour, alignment x
  // and y, font size.
  const std::vector<uint8_t> expected = {0,    1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
                                         0x33, 0x22, 0x11, 0, 1, 2, 12, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  // The view stores its legend from 1.27 on; the part's block itself is the
  // same for every version, also across the font block's gate at 1.22.
  for (TFileVersion version : {TFileVersion::Create(1, 22), TFileVersion::Create(1, 23), TFileVersion::Create(1, 26)}) {
    TMemoryStream stream;
    title.StreamData(rwWrite, version, stream);
    EXPECT_EQ(stream.Bytes(), expected) << version.ToString().toStdString();
  }

  TLegendTitle read(&owner, {ahLeft, avBottom}, QStringLiteral("Depth"));
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_FALSE(read.GetVisible());
  EXPECT_EQ(read.GetPadding(), title.GetPadding());
  EXPECT_EQ(read.GetTextColour(), 0x00112233);
  EXPECT_EQ(read.LabelText().GetTextAlign(), (TTextAlign{ahCentre, avTop}));
  EXPECT_EQ(read.GetTextSize(), 12);
  EXPECT_EQ(read.GetLegendLabel(), QStringLiteral("Depth"));
  EXPECT_EQ(stream.BytesLeft(), 0);
}

TEST(LegendTitle, StreamEndingEarlyKeepsTheRest) {
  TLegendTestOwner owner(800, 600);
  TLegendTitle stored(&owner, {ahRight, avTop}, QStringLiteral("T"));
  stored.SetVisible(false);
  stored.SetPadding(TLegendRect::Create(7, 7, 7, 7));
  stored.SetTextSize(14);
  const std::vector<uint8_t> bytes = StoredLegendTitle(stored);

  auto readFrom = [&](size_t Length) {
    auto title = std::make_unique<TLegendTitle>(&owner, TTextAlign{ahLeft, avBottom}, QStringLiteral("T"));
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(Length)));
    title->StreamData(rwRead, TFileVersion::Create(), stream);
    return title;
  };
  // Nothing stored: everything as it was.
  const auto none = readFrom(0);
  EXPECT_TRUE(none->GetVisible());
  EXPECT_EQ(none->GetPadding(), TLegendRect::Create(5, 5, 5, 0));
  // The part's own block only: the text keeps its settings.
  const auto part = readFrom(17);
  EXPECT_FALSE(part->GetVisible());
  EXPECT_EQ(part->GetPadding(), TLegendRect::Create(7, 7, 7, 7));
  EXPECT_EQ(part->GetTextSize(), 9);
  EXPECT_EQ(part->LabelText().GetTextAlign(), (TTextAlign{ahLeft, avBottom}));
  // A block cut inside a record is damaged data.
  EXPECT_THROW(readFrom(9), EReadError);
  EXPECT_THROW(readFrom(20), EReadError);
}

namespace {
// Legend parts drawn into the test frame, whose size is the owner's.
class LegendRenderTest : public TGLTest {
 protected:
  // Rows counted from the top, as the legend counts them.
  int RowFromTop(int GLRow) const { return Height - 1 - GLRow; }

  TPixelBox DrawTitle(TLegendTitle& Title, const TRect& Rect) {
    Clear(0, 0, 0);
    Title.SetTextColour(clRed);
    Title.Render(Rect);
    return InkBox();
  }

  // The measured width runs from the first glyph's pen start to the last
  // one's advance: the ink lacks only the side bearings.
  static void ExpectInkFillsMeasuredWidth(const TPixelBox& Ink, const TLegendText& Text) {
    EXPECT_LE(Ink.Width(), Text.TextWidth() + 1);
    EXPECT_GE(Ink.Width(), 0.8 * Text.TextWidth() - 1);
  }

  TLegendTestOwner Owner{Width, Height};
};
}  // namespace

TEST_F(LegendRenderTest, TitleLandsWhereItsAlignmentPlacesIt) {
  const TRect rect{16, 20, 240, 120};
  for (TTextAlignX align : {ahLeft, ahCentre, ahRight}) {
    SCOPED_TRACE(int(align));
    TLegendTitle title(&Owner, {align, avTop}, QStringLiteral("TITLE"));
    title.SetTextSize(20);
    const TPixelBox ink = DrawTitle(title, rect);
    ASSERT_FALSE(ink.Empty());
    // Letters with flat tops hang from the top padding.
    EXPECT_NEAR(RowFromTop(ink.Top), rect.Top + title.GetPadding().Top, 1.5);
    switch (align) {
      case ahLeft:
        EXPECT_NEAR(ink.Left, rect.Left + title.GetPadding().Left, 1.5);
        break;
      case ahCentre:
        EXPECT_NEAR(ink.CentreX(), 0.5 * (rect.Left + rect.Right), 1.5);
        break;
      case ahRight:
        EXPECT_NEAR(ink.Right + 1, rect.Right - title.GetPadding().Right, 2.5);
        break;
    }
    ExpectInkFillsMeasuredWidth(ink, title);
  }
}

TEST_F(LegendRenderTest, TitleSizeFollowsTheFontSize) {
  const TRect rect{0, 0, Width, Height};
  TLegendTitle title(&Owner, {ahLeft, avTop}, QStringLiteral("HIH"));
  title.SetTextSize(10);
  const TPixelBox ink10 = DrawTitle(title, rect);
  const int width10 = title.TextWidth(), height10 = title.TextHeight();
  ASSERT_FALSE(ink10.Empty());
  for (int size : {8, 10, 20}) {
    SCOPED_TRACE(size);
    title.SetTextSize(size);
    const TPixelBox ink = DrawTitle(title, rect);
    if (size == 20) SaveImage(QStringLiteral("legend-title-20"));
    const double ratio = size / 10.0;
    EXPECT_NEAR(ink.Width(), ratio * ink10.Width(), 1.5);
    EXPECT_NEAR(ink.Height(), ratio * ink10.Height(), 1.5);
    EXPECT_NEAR(title.TextWidth(), ratio * width10, 1);
    EXPECT_NEAR(title.TextHeight(), ratio * height10, 1);
    // Measured and drawn agree: the ink fills the measured width but for
    // the side bearings, and the cap height is about a text height.
    ExpectInkFillsMeasuredWidth(ink, title);
    EXPECT_NEAR(ink.Height(), title.TextHeight(), 1 + 0.1 * title.TextHeight());
    EXPECT_EQ(title.GetWidth(), title.TextWidth() + 10);
    EXPECT_EQ(title.GetHeight(), title.TextHeight() + 5);
  }
}

// The legend gives each visible part what is left of its rectangle and moves
// the top down by the part's height.
TEST_F(LegendRenderTest, StackedPartsEachKeepToTheirBand) {
  std::vector<std::unique_ptr<TLegendTitle>> parts;
  parts.push_back(std::make_unique<TLegendTitle>(&Owner, TTextAlign{ahCentre, avTop}, QStringLiteral("LEGEND")));
  parts.push_back(std::make_unique<TLegendTitle>(&Owner, TTextAlign{ahLeft, avTop}, QStringLiteral("Elevation")));
  parts.push_back(std::make_unique<TLegendTitle>(&Owner, TTextAlign{ahLeft, avTop}, QStringLiteral("hidden")));
  parts.push_back(std::make_unique<TLegendTitle>(&Owner, TTextAlign{ahRight, avTop}, QStringLiteral("DEPTH")));
  parts[0]->SetTextSize(16);
  parts[2]->SetVisible(false);
  for (auto& part : parts) part->SetTextColour(clBlack);

  Clear(0.3f, 0.5f, 0.3f);
  const TRect panelRect{120, 10, 248, 100};
  // A white panel behind the parts, as the legend draws one.
  TGLClearArea panel(0);
  panel.Colour = static_cast<int32_t>(clWhite);
  panel.Transparency = 0.1f;
  const TPoint3D topLeft = parts[0]->glCoOrd(panelRect.TopLeft());
  const TPoint3D bottomRight = parts[0]->glCoOrd({panelRect.Right, panelRect.Bottom});
  panel.SetRect({topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
  panel.Render({});
  TRect rect = panelRect;
  std::vector<std::pair<int, int>> bands;
  for (auto& part : parts) {
    if (!part->GetVisible()) continue;
    part->Render(rect);
    bands.emplace_back(rect.Top, rect.Top + part->GetHeight());
    rect.Top += part->GetHeight();
  }
  SaveImage(QStringLiteral("legend"));

  // Dark ink in each band below its top padding, none below the last band.
  const QImage image = FContext->Image();
  auto inkRows = [&](int Top, int Bottom) {
    int rows = 0;
    for (int row = Top; row < Bottom; ++row)
      for (int x = panelRect.Left; x < panelRect.Right; ++x)
        if (qRed(image.pixel(x, row)) < 100) {
          ++rows;
          break;
        }
    return rows;
  };
  ASSERT_EQ(bands.size(), 3u);
  for (const auto& [top, bottom] : bands) {
    EXPECT_EQ(inkRows(top, top + 4), 0) << top;
    EXPECT_GT(inkRows(top, bottom), 4) << top;
  }
  EXPECT_EQ(inkRows(bands.back().second + 1, panelRect.Bottom), 0);
  // The hidden part took no room: "Depth" follows "Elevation" at once.
  EXPECT_EQ(bands[2].first, bands[1].second);
}

// A stored title read back draws and measures at its stored size.
TEST_F(LegendRenderTest, TitleReadBackMeasuresItsStoredSize) {
  TLegendTitle large(&Owner, {ahLeft, avTop}, QStringLiteral("Elevation"));
  large.SetTextSize(20);
  TMemoryStream stream;
  large.StreamData(rwWrite, TFileVersion::Create(), stream);
  stream.SetPosition(0);

  TLegendTitle read(&Owner, {ahLeft, avTop}, QStringLiteral("Elevation"));
  const int smallWidth = read.GetWidth();
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_EQ(read.GetWidth(), large.GetWidth());
  EXPECT_GT(read.GetWidth(), 2 * smallWidth - 10);
  const TPixelBox ink = DrawTitle(read, {0, 0, Width, Height});
  ExpectInkFillsMeasuredWidth(ink, read);
}

TEST_F(LegendRenderTest, TitleDrawsOverTheSceneAndOnlyWhenItCan) {
  TLegendTitle title(&Owner, {ahLeft, avTop}, QStringLiteral("TITLE"));
  title.SetTextSize(20);
  // A scene nearer than anything: the title still shows, and the depth
  // comparison is back to less-or-equal afterwards.
  ASSERT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  glClearDepth(0);
  EXPECT_FALSE(DrawTitle(title, {0, 0, Width, Height}).Empty());
  glClearDepth(1);
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);

  title.SetVisible(false);
  EXPECT_TRUE(DrawTitle(title, {0, 0, Width, Height}).Empty());
  title.SetVisible(true);
  title.SetOwner(nullptr);
  EXPECT_TRUE(DrawTitle(title, {0, 0, Width, Height}).Empty());
  title.SetOwner(&Owner);
  title.SetLegendLabel(QString());
  EXPECT_TRUE(DrawTitle(title, {0, 0, Width, Height}).Empty());
  EXPECT_EQ(title.GetWidth(), 10);
  EXPECT_EQ(title.GetHeight(), 5);
}

// A legend made before any view set up OpenGL finds its font at its first draw.
TEST_F(LegendRenderTest, TitleMadeBeforeOpenGLDrawsOnceItCan) {
  FinaliseFonts();
  ShaderManager.reset();
  TLegendTitle title(&Owner, {ahLeft, avTop}, QStringLiteral("TITLE"));
  EXPECT_EQ(title.LabelText().GetFont(), nullptr);
  GLInit(0);
  title.SetTextSize(20);
  EXPECT_FALSE(DrawTitle(title, {0, 0, Width, Height}).Empty());
  EXPECT_NE(title.LabelText().GetFont(), nullptr);
}
