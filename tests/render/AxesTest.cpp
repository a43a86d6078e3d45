// Axes and their value texts: where an axis lies, its grid lines and title
// rotation, its stored record before and after version 1.1, the decimals and
// positions of the value texts, and an axis drawn by a 2D host and read
// back (the line at the foot of the data area, the values beneath it).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/GLText.h"
#include "render/GLTextData.h"
#include "render/Helpers.h"
#include "render/UniformProjection.h"
#include "tests/render/GLTestFixture.h"
#include "tests/render/HostTestSupport.h"

namespace {
class AxesTest : public TGLTest {};

std::shared_ptr<TXAxis> AxesX(double Min, double Max, TAxisDirection Direction = adPos) {
  return std::make_shared<TXAxis>(std::make_unique<TAxisData>(Direction, Min, Max));
}
std::shared_ptr<TYAxis> AxesY(double Min, double Max, TAxisDirection Direction = adPos) {
  return std::make_shared<TYAxis>(std::make_unique<TYAxisData>(Direction, Min, Max));
}

// Value texts whose step of drawn texts a test sets itself.
class TAxesSteppedTexts : public TGLXAxisText {
 public:
  using TGLXAxisText::TGLXAxisText;
  void SetStep(int Value) { FRenderCount = Value; }
};

void AxesAppend(std::vector<uint8_t>& Bytes, std::initializer_list<uint8_t> More) {
  Bytes.insert(Bytes.end(), More.begin(), More.end());
}
}  // namespace

TEST_F(AxesTest, WhereAnAxisLiesItsGridLinesAndTitleTurn) {
  auto x = AxesX(0, 100);
  auto y = AxesY(5, 20);
  x->SetNormalAxis(y.get());
  // An X axis along its normal axis' minimum; a Y axis without one at 0.
  EXPECT_EQ(x->Limits().Minimum, TCoOrd(0, 5, 0));
  EXPECT_EQ(x->Limits().Maximum, TCoOrd(100, 5, 0));
  EXPECT_EQ(y->Limits().Minimum, TCoOrd(0, 5, 0));
  EXPECT_EQ(y->Limits().Maximum, TCoOrd(0, 20, 0));
  x->SetElevation(7);
  x->GLSetData(y.get());
  EXPECT_EQ(x->VertexCount(), 2);
  EXPECT_EQ(x->GetVertices(5), (std::vector<float>{0, 5, 7, 100, 5, 7}));
  // Grid lines across the axis' own range, one per value given.
  EXPECT_EQ(x->GetGridVertices({10, 15}), (std::vector<float>{0, 10, 7, 100, 10, 7, 0, 15, 7, 100, 15, 7}));
  EXPECT_EQ(y->GetGridVertices({50}), (std::vector<float>{50, 5, 0, 50, 20, 0}));
  // Titles turn with the direction.
  EXPECT_FLOAT_EQ(AxesY(0, 1)->Rotation(), std::numbers::pi_v<float> / 2);
  EXPECT_FLOAT_EQ(AxesY(0, 1, adNeg)->Rotation(), 3 * std::numbers::pi_v<float> / 2);
  EXPECT_FLOAT_EQ(AxesX(0, 1, adNeg)->Rotation(), std::numbers::pi_v<float>);
  // A range of no width has one tick.
  auto flat = AxesX(4, 4);
  EXPECT_EQ(flat->IntervalVertices().size(), 1u);
  // Without texts: no margin, no character height, the plain format.
  EXPECT_EQ(flat->CharHeight(), 0);
  EXPECT_EQ(flat->GLOffsetMargin().X, 0);
  EXPECT_EQ(flat->GetValueString(1234.5f), QStringLiteral("1,234.50"));
}

TEST_F(AxesTest, StoredAxisRecordGainsTheGridFlagAfter10) {
  auto x = AxesX(0, 1);
  x->Pen().Color = 0x00112233;
  x->Pen().Style = psDash;
  x->Pen().Width = 3;
  x->SetGridVisible(false);
  struct Case {
    int Minor;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {0, {0x33, 0x22, 0x11, 0, 1, 4, 3, 0, 0, 0, 1}},
      {1, {0x33, 0x22, 0x11, 0, 1, 4, 3, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    x->StreamData(rwWrite, TFileVersion::Create(1, c.Minor), stream);
    EXPECT_EQ(stream.Bytes(), c.Bytes) << "1." << c.Minor;
    // Read back into a fresh axis: a 1.0 record turns the grid on.
    auto read = AxesX(0, 1);
    read->SetGridVisible(c.Minor == 0 ? false : true);
    TMemoryStream input(c.Bytes);
    read->StreamData(rwRead, TFileVersion::Create(1, c.Minor), input);
    EXPECT_EQ(input.Position(), input.Size());
    EXPECT_EQ(read->Pen().Color, 0x00112233u);
    EXPECT_EQ(read->Pen().Style, psDash);
    EXPECT_EQ(read->Pen().Width, 3);
    EXPECT_EQ(read->GetGridVisible(), c.Minor == 0);
  }
  // A stream at its end changes nothing.
  auto kept = AxesX(0, 1);
  TMemoryStream empty;
  kept->StreamData(rwRead, TFileVersion::Create(1, 27), empty);
  EXPECT_EQ(kept->Pen().Width, 4);
  EXPECT_EQ(kept->Pen().Color, 0xC0C0C0u);
}

TEST_F(AxesTest, ValueTextsTakeTheDecimalsTheirStepNeeds) {
  struct Case {
    std::vector<float> Values;
    int Decimals;
  } cases[] = {
      {{0, 0.5f, 1}, 1}, {{0, 0.25f, 0.5f}, 2}, {{0, 10, 20}, 0}, {{3}, 0}, {{2, 2, 2}, 0}, {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IntervalDecimals(c.Values, 0.1f), c.Decimals) << c.Values.size();

  auto x = AxesX(0, 1);
  auto y = AxesY(-3, 4);
  x->SetNormalAxis(y.get());
  auto values = std::make_shared<TGLXAxisText>(clBlack, 0.0f, 10, nullptr);
  x->SetAxisValues(values);
  x->SetElevation(2);
  values->SetValueStrings({1000, 1250, 1500, 1750});
  ASSERT_EQ(values->Count(), 4);
  EXPECT_EQ(values->Items(1).GetText(), QStringLiteral("1,250"));
  values->SetValueStrings({1000, 1000.25f, 1000.5f});
  ASSERT_EQ(values->Count(), 3);
  EXPECT_EQ(values->Items(1).GetText(), QStringLiteral("1,000.25"));
  // X texts sit at the value, on the axis (the normal axis' minimum), at
  // the axis' elevation.
  const TPoint3D at = values->Items(2).GetCoOrd();
  EXPECT_EQ(at.X, 1000.5f);
  EXPECT_EQ(at.Y, -3);
  EXPECT_EQ(at.Z, 2);
  // Other kinds of value than numbers and dates get no texts.
  values->SetAxisType(vtString);
  values->SetValueStrings({1, 2});
  EXPECT_EQ(values->Count(), 0);
}

TEST_F(AxesTest, LargestTextCarriesTheFontSizeOnce) {
  auto font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  ASSERT_NE(font, nullptr);
  TGLTextList small(clBlack, 0, 10, font), large(clBlack, 0, 20, font);
  for (TGLTextList* list : {&small, &large}) {
    list->Add({0, 0, 0}, QStringLiteral("12"));
    list->Add({1, 0, 0}, QStringLiteral("12,345"));
  }
  // Twice the font size, twice the size: not four times.
  ASSERT_GT(small.MaxTextSize().X, 0);
  EXPECT_NEAR(large.MaxTextSize().X / small.MaxTextSize().X, 2, 0.05);
  EXPECT_NEAR(large.MaxTextSize().Y / small.MaxTextSize().Y, 2, 0.05);
  EXPECT_FLOAT_EQ(large.MaxTextSize().X, large.Items(1).TextSize().X);
}

TEST_F(AxesTest, TheAxisLineLiesAtTheFootOfTheDataAreaWithItsValuesBelow) {
  THostTestOwner owner(Width, Height);
  THostAxes axes;
  THost2DSetup graph;
  auto host = graph.MakeHost(axes.MakeGrid(0, 100, 0, 100, false, FontManager().GetFont(QStringLiteral("DejaVu Sans"))),
                             &owner, Width, Height);
  for (IAxis* axis : {static_cast<IAxis*>(axes.X.get()), static_cast<IAxis*>(axes.Y.get())}) axis->SetGridVisible(false);
  axes.XValues->SetColour(clWhite);
  axes.YValues->SetColour(clWhite);
  host->ZoomExtents();
  Clear();
  host->Render();
  SaveImage(QStringLiteral("axes-2d"));
  const TRectF data = host->GetGLProjection()->GLRectData();
  const int bottomRow = static_cast<int>(std::lround((data.Bottom + 1) / 2 * Height));
  const int leftColumn = static_cast<int>(std::lround((data.Left + 1) / 2 * Width));
  const int middle = static_cast<int>(std::lround((data.Left + data.Right + 2) / 4 * Width));
  // The margins hold the values: the data area does not reach the edges.
  EXPECT_GT(bottomRow, 4);
  EXPECT_GT(leftColumn, 4);
  // The X axis line in its grey pen along the foot, the Y axis up the left.
  EXPECT_EQ(RGB(middle, bottomRow), 0xC0C0C0u);
  EXPECT_EQ(RGB(leftColumn, (bottomRow + Height) / 2), 0xC0C0C0u);
  // White value texts below the foot and left of the Y axis.
  auto whiteIn = [&](int X0, int Y0, int X1, int Y1) {
    int count = 0;
    for (int py = Y0; py < Y1; ++py)
      for (int px = X0; px < X1; ++px)
        if (RGB(px, py) == 0xFFFFFFu) ++count;
    return count;
  };
  EXPECT_GT(whiteIn(leftColumn, 0, Width, bottomRow - 3), 10);
  EXPECT_GT(whiteIn(0, bottomRow, leftColumn - 3, Height), 10);
  EXPECT_EQ(whiteIn(leftColumn + 4, bottomRow + 4, Width, Height), 0);

  // A hidden axis line still shows its values.
  axes.X->SetVisible(false);
  Clear();
  host->Render();
  EXPECT_NE(RGB(middle, bottomRow), 0xC0C0C0u);
  EXPECT_GT(whiteIn(leftColumn, 0, Width, bottomRow - 3), 10);
}

TEST_F(AxesTest, StoredValueTextsCarryTheOldTextFieldsUpTo122) {
  auto font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GetName(), QStringLiteral("DejaVu Sans"));
  TGLXAxisText texts(0x00123456, 0, 12, font);
  texts.SetVisible(false);

  // Colour, size, the font's name (Int32 count, one byte a character), then
  // the visible flag.
  std::vector<uint8_t> current = {0x56, 0x34, 0x12, 0, 12, 0, 0, 0, 11, 0, 0, 0};
  for (char c : std::string("DejaVu Sans")) current.push_back(static_cast<uint8_t>(c));
  current.push_back(0);
  // Up to 1.22 the size is negated and the font record ends in four
  // reserved bytes; the old text fields follow: size 5, a flag (from 1.7),
  // scale 1.0 and a switch, all dropped on reading.
  std::vector<uint8_t> old = {0x56, 0x34, 0x12, 0, 0xF4, 0xFF, 0xFF, 0xFF, 11, 0, 0, 0};
  for (char c : std::string("DejaVu Sans")) old.push_back(static_cast<uint8_t>(c));
  AxesAppend(old, {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 1, 0});

  struct Case {
    int Minor;
    std::vector<uint8_t> Bytes;
  } cases[] = {{27, current}, {23, current}, {22, old}};
  for (const Case& c : cases) {
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    TMemoryStream stream;
    texts.StreamData(rwWrite, version, stream);
    EXPECT_EQ(stream.Bytes(), c.Bytes) << "1." << c.Minor;

    // Read into texts of another style: colour, size, font and visibility
    // come back, and the reader stops at the record's end.
    TGLXAxisText read(clBlack, 0, 10, FontManager().GetFont(QStringLiteral("Liberation Serif")));
    TMemoryStream input(c.Bytes);
    read.StreamData(rwRead, version, input);
    EXPECT_EQ(input.Position(), input.Size()) << "1." << c.Minor;
    EXPECT_EQ(read.GetColour(), 0x00123456u) << "1." << c.Minor;
    EXPECT_EQ(read.GetFontSize(), 12) << "1." << c.Minor;
    EXPECT_EQ(read.GetFontName(), QStringLiteral("DejaVu Sans")) << "1." << c.Minor;
    EXPECT_FALSE(read.GetVisible()) << "1." << c.Minor;
  }

  // Before 1.7 names take two bytes a character and there is no flag byte.
  for (const auto& [minor, size] : {std::pair{7, old.size()}, std::pair{6, old.size() + 11 - 1}}) {
    TMemoryStream stream;
    texts.StreamData(rwWrite, TFileVersion::Create(1, minor), stream);
    EXPECT_EQ(static_cast<size_t>(stream.Size()), size) << "1." << minor;
    TGLXAxisText read(clBlack, 0, 10, font);
    stream.SetPosition(0);
    read.StreamData(rwRead, TFileVersion::Create(1, minor), stream);
    EXPECT_EQ(stream.BytesLeft(), 0) << "1." << minor;
    EXPECT_EQ(read.GetFontSize(), 12) << "1." << minor;
    EXPECT_FALSE(read.GetVisible()) << "1." << minor;
  }
}

TEST_F(AxesTest, EveryNthValueTextIsDrawnWhenTheyWouldOverlap) {
  auto font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  ASSERT_NE(font, nullptr);
  TTextScale scale(0.04f, 0.04f);
  TAxesSteppedTexts texts(clRed, 0, 10, font);
  texts.SetTextScale(&scale);
  const int xs[] = {16, 48, 80, 112, 144, 176, 208};  // seven texts
  for (int x : xs) texts.Add({static_cast<float>(x), 80, 0}, QStringLiteral("8"));
  auto drawnAt = [&] {
    Clear();
    texts.Render(PixelUniforms());
    std::vector<int> drawn;
    for (int x : xs) {
      bool ink = false;
      for (int px = x - 12; px <= x + 12 && !ink; ++px)
        for (int py = 20; py < 80 && !ink; ++py) ink = RGB(px, py) != 0;
      if (ink) drawn.push_back(x);
    }
    return drawn;
  };
  EXPECT_EQ(drawnAt(), (std::vector<int>{16, 48, 80, 112, 144, 176, 208}));
  // A step of three: the third and the sixth, not the first.
  texts.SetStep(3);
  EXPECT_EQ(drawnAt(), (std::vector<int>{80, 176}));
  SaveImage(QStringLiteral("value-texts-every-third"));
  texts.SetColour(clLime);  // the style reaches every text, drawn or not
  for (int i = 0; i < texts.Count(); ++i) EXPECT_EQ(texts.Items(i).GetColour(), clLime) << i;
  texts.SetVisible(false);
  EXPECT_TRUE(drawnAt().empty());

  // The step follows the room the window gives each text: the widest text
  // as drawn, in window pixels, times 1.5 over the pixels per text (the
  // window's width over the count, the projection spanning the window).
  // Without a projection every text is drawn.
  TAxesSteppedTexts values(clBlack, 0, 10, font);
  values.SetValueStrings({1000, 2000, 3000, 4000, 5000, 6000, 7000});
  ASSERT_EQ(values.Count(), 7);
  EXPECT_EQ(values.RenderCount(), 1);
  // Drawn at a render's text scale: a glyph pixel at size 10 is
  // GLFontScale x 5 window pixels.
  const float wide = values.MaxTextSizeRotate().X * 5 * TTextScale::GLFontScale();
  ASSERT_GT(wide, 0);
  TLocationLimits limits = TLocationLimits::Create({0, 0, 0}, {100, 100, 0});
  auto projection = std::make_shared<TUniformProjection2D>(&limits);
  float aspect = 1;
  struct Case {
    float TextsPerSpacing;  // widest text x 1.5 over the pixels per text
    int Step;
  } cases[] = {{3.2f, 3}, {1.2f, 1}, {0.3f, 1}, {9.8f, 10}};
  for (const Case& c : cases) {
    int window = static_cast<int>(std::lround(wide * 1.5f * 7 / c.TextsPerSpacing));
    projection->SetWidthWin(&window);
    projection->SetAspectRatioWin(&aspect);
    values.SetProjection(projection);
    EXPECT_EQ(values.RenderCount(), c.Step) << c.TextsPerSpacing;
  }
  values.SetProjection(nullptr);
  EXPECT_EQ(values.RenderCount(), 1);
}

TEST_F(AxesTest, DateAxesShowTheirTicksAsDays) {
  auto x = AxesX(0, 1);
  auto y = AxesY(0, 1);
  x->SetNormalAxis(y.get());
  auto values = std::make_shared<TGLXAxisText>(clBlack, 0.0f, 10, nullptr);
  x->SetAxisValues(values);
  x->SetAxisType(vtDateTime);
  EXPECT_EQ(values->GetAxisType(), vtDateTime);
  const float day = static_cast<float>(EncodeDate(2024, 3, 5));
  values->SetValueStrings({day, day + 1});
  ASSERT_EQ(values->Count(), 2);
  EXPECT_EQ(values->Items(0).GetText(), FormatDateTime(QStringLiteral("dd mmm yyyy"), day));
  EXPECT_TRUE(values->Items(1).GetText().startsWith(QStringLiteral("06 ")));
  EXPECT_EQ(values->GetValueString(std::nanf("")), QString());
  EXPECT_EQ(x->GetValueString(day), values->Items(0).GetText());
}
