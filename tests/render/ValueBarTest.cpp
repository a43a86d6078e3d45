// Value bars: size at the screen's density, the pixel row of a value, the
// labels, the stored block and the default settings; and a bar drawn in a
// legend beside a shaded range, its labels spaced by their own size.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QFile>
#include <cmath>

#include "core/DataFormat.h"
#include "core/HelperVCL.h"
#include "core/Exceptions.h"
#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/VeskIniFile.h"
#include "render/GLBO.h"
#include "render/GLFontManager.h"
#include "render/GLText.h"
#include "render/IShaderManager.h"
#include "render/LegendText.h"
#include "render/UniformMatrix.h"
#include "render/ValueBar.h"
#include "render/ViewControl.h"
#include "tests/render/GLTestFixture.h"
#include "tests/support/TempDir.h"

namespace {
class TValueBarTestOwner : public IViewControl {
 public:
  TValueBarTestOwner(int AWidth, int AHeight) : FWidth(AWidth), FHeight(AHeight) {}
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }

 private:
  int FWidth, FHeight;
};

// A shaded value bar as a view host would make one: colour bands from the
// colouring's minimum (bottom) to its maximum (top), a tick in the line
// colour and a label at the minimum, the middle and the maximum. Pixels of
// the owner with the origin at its top left, as legends lay out.
class TShadedTestBar : public TValueBar {
 public:
  explicit TShadedTestBar(IViewControl* AOwner) : TValueBar(AOwner) { Format.SetDecimals(0); }

  void InitialiseShader() override { Shader = ShaderManager ? ShaderManager->GetShader(shVertex) : nullptr; }
  void UpdateText() override {
    Text.clear();
    ++TextBuilt;
    if (!GLInterval()) return;
    const float min = GLInterval()->MinValue(), max = GLInterval()->MaxValue();
    for (float value : {min, (min + max) / 2, max}) Text.push_back(TValueBarText::Create(value, &Format));
  }
  // Bands, ticks and labels with the bar's top left corner at Origin.
  void Render() override {
    if (!GetVisible() || !Shader) return;
    const int viewHeight = Owner()->Height();
    UniformProjection->SetMatrix(Projection);
    const TGLUniforms uniforms{UniformModel, UniformView, UniformProjection};
    auto glY = [&](int Row) { return static_cast<float>(viewHeight - Origin.Y - Row) - 0.5f; };
    const float left = static_cast<float>(Origin.X), right = left + static_cast<float>(Width());
    const std::vector<TIntervalElevation> intervals = GLInterval()->Intervals();
    TGLBO line;
    line.SetShader(Shader);
    Shader->SetUniforms(uniforms);
    for (int row = 0; row < Height(); ++row) {
      // The value at the middle of the row, blended between the intervals.
      const float value = ElevationRange().Min + ElevationRange().Range() * (1 - (row + 0.5f) / Height());
      line.SetVBO({left, glY(row), 0, right, glY(row), 0});
      Shader->SetColour(BlendedColour(intervals, value));
      line.RenderLines();
    }
    TPen tick;
    tick.Color = Lines.Colour;
    tick.Width = Lines.Width;
    Shader->SetPen(tick);
    for (const TValueBarText& label : Text) {
      line.SetVBO({right, glY(GetY(label.Value())), 0, right + TickLength, glY(GetY(label.Value())), 0});
      line.RenderLines();
    }
    ResetGLPen();
    line.SetShader(nullptr);
    // Labels right of the ticks, half of their own character height away:
    // offsets are in character heights of the text itself.
    for (const TValueBarText& label : Text) {
      TGLTextCoOrd text(&LabelScale, LabelFont, {right + TickLength, glY(GetY(label.Value())), 0}, label.Text());
      text.SetTextAlign(TTextAlign::Create(ahLeft, avCentre));
      text.SetOffsetHeight({0.5f, 0});
      text.SetFontSize(LabelSize);
      text.SetColour(TextColour);
      text.Render(uniforms);
    }
  }

  static TColor BlendedColour(const std::vector<TIntervalElevation>& Intervals, float Value) {
    const TIntervalElevation& a = Intervals.front();
    const TIntervalElevation& b = Intervals.back();
    const float t = std::clamp((Value - a.Elevation) / (b.Elevation - a.Elevation), 0.0f, 1.0f);
    auto channel = [t](TColor A, TColor B, int Shift) {
      const float x = static_cast<float>((A >> Shift) & 0xFF), y = static_cast<float>((B >> Shift) & 0xFF);
      return static_cast<TColor>(std::lround(x + t * (y - x))) << Shift;
    };
    return channel(a.Colour, b.Colour, 0) | channel(a.Colour, b.Colour, 8) | channel(a.Colour, b.Colour, 16);
  }

  static constexpr float TickLength = 4;
  // Maps GL units to the owner's pixels, y up.
  TMatrix3D Projection;
  TPoint Origin;
  TDoubleFormat Format;
  std::shared_ptr<IGLFont> LabelFont;
  TTextScale LabelScale{0.025f, 0.025f};
  int LabelSize = 10;
  int TextBuilt = 0;
};

class ValueBarTest : public TGLTest {
 protected:
  void SetUp() override {
    TGLTest::SetUp();
    TValueBar::Reset();
    TValueBarLines::Reset();
    Shading.SetShading({0, 100}, {clRed, clBlue});
  }

  TIntervalShading Shading{ioElevation};
};

std::vector<uint8_t> StoredValueBar(TValueBar& Bar) {
  TMemoryStream stream;
  Bar.StreamData(rwWrite, TFileVersion::Create(), stream);
  return stream.Bytes();
}
}  // namespace

TEST_F(ValueBarTest, SizeAtTheScreensDensityAndAQuarterOfTheOwnerAtMost) {
  // The test program has no screen: 96 pixels per inch, half the layout's
  // 192. The defaults are screen pixels already; the bar does not scale
  // them again.
  EXPECT_EQ(ValueBarDefaults().Height, 200);
  EXPECT_EQ(ValueBarDefaults().Width, 20);
  struct Case {
    int ClientHeight;
    int Height;
  } cases[] = {{600, 150}, {300, 75}, {1000, 200}};
  for (const Case& c : cases) {
    TValueBarTestOwner owner(400, c.ClientHeight);
    auto bar = TValueBar::Create<TShadedTestBar>(&owner);
    EXPECT_EQ(bar->Height(), c.Height) << c.ClientHeight;
    EXPECT_EQ(bar->Width(), 20) << c.ClientHeight;
  }
  TValueBarTestOwner owner(400, 600);
  auto bar = TValueBar::Create<TShadedTestBar>(&owner);
  EXPECT_NE(bar->Shader, nullptr);  // its shader was chosen
  bar->SetWidth(33);
  EXPECT_EQ(bar->Width(), 33);
  EXPECT_EQ(bar->TextColour, clBlack);
  EXPECT_EQ(bar->Lines.Colour, 0xC0C0C0);
  EXPECT_EQ(bar->Lines.Width, 2);
}

TEST_F(ValueBarTest, PixelRowOfAValueFromTheTop) {
  TValueBarTestOwner owner(400, 400);
  auto bar = TValueBar::Create<TShadedTestBar>(&owner);
  ASSERT_EQ(bar->Height(), 100);
  struct Case {
    TLimits Range;
    float Value;
    int Row;
  } cases[] = {{{0, 100}, 25, 75}, {{0, 100}, 0, 100}, {{0, 100}, 100, 0}, {{50, 50}, 50, 100},
               {{50, 50}, 7, 100},  {{0, 100}, 150, -50}, {{-10, 10}, 0, 50}};
  for (const Case& c : cases) {
    bar->SetElevationRange(c.Range);
    EXPECT_EQ(bar->GetY(c.Value), c.Row) << c.Range.Min << ".." << c.Range.Max << " " << c.Value;
  }
}

TEST_F(ValueBarTest, ColouringMakesTheBarVisibleAndBuildsItsLabels) {
  TValueBarTestOwner owner(400, 400);
  auto bar = TValueBar::Create<TShadedTestBar>(&owner);
  EXPECT_FALSE(bar->GetVisible());
  bar->SetGLInterval(&Shading);
  EXPECT_TRUE(bar->GetVisible());
  EXPECT_EQ(bar->TextBuilt, 1);
  ASSERT_EQ(bar->Text.size(), 3u);
  EXPECT_EQ(bar->Text[1].Text(), QStringLiteral("50"));
  bar->SetVisible(false);
  EXPECT_FALSE(bar->GetVisible());

  TDoubleFormat twoDecimals;
  twoDecimals.SetDecimals(2);
  EXPECT_EQ(TValueBarText::Create(12.5f, &twoDecimals).Text(), twoDecimals.GetString(12.5));
  EXPECT_EQ(TValueBarText::Create(std::nanf(""), &twoDecimals).Text(), QString());
  TValueBarText label;
  EXPECT_TRUE(std::isnan(label.Value()));
  EXPECT_EQ(label.Text(), QString());
}

TEST_F(ValueBarTest, StoredBlockOfLinesAndLabelColour) {
  TValueBarTestOwner owner(400, 400);
  auto bar = TValueBar::Create<TShadedTestBar>(&owner);
  bar->Lines.Colour = 0x123456;
  bar->Lines.Width = 3;
  bar->TextColour = 0x0000FF;
  // Line colour, line width, label colour: Int32 each, little-endian.
  const std::vector<uint8_t> expected = {0x56, 0x34, 0x12, 0, 3, 0, 0, 0, 0xFF, 0, 0, 0};
  EXPECT_EQ(StoredValueBar(*bar), expected);

  auto read = TValueBar::Create<TShadedTestBar>(&owner);
  TMemoryStream stream(expected);
  read->StreamData(rwRead, TFileVersion::Create(1, 1), stream);
  EXPECT_EQ(StoredValueBar(*read), expected);

  // Nothing stored: nothing changes. Cut inside the block: the fields
  // before the cut are taken, the rest stay, and the reader hears of it.
  auto kept = TValueBar::Create<TShadedTestBar>(&owner);
  TMemoryStream empty;
  kept->StreamData(rwRead, TFileVersion::Create(), empty);
  EXPECT_EQ(kept->Lines.Colour, 0xC0C0C0);
  TMemoryStream cut(std::vector<uint8_t>(expected.begin(), expected.begin() + 6));
  EXPECT_THROW(kept->StreamData(rwRead, TFileVersion::Create(), cut), EReadError);
  EXPECT_EQ(kept->Lines.Colour, 0x123456);
  EXPECT_EQ(kept->Lines.Width, 2);
  EXPECT_EQ(kept->TextColour, clBlack);
}

TEST_F(ValueBarTest, DefaultSizeAndLinesFromTheSettingsFile) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("bars.ini"));
  {
    TVeskIniFile ini(file);
    TValueBar::ReadDefaultData(ini);  // no " ValueBar" section: the scaled defaults
    TValueBarLines::ReadDefaultData(ini);
  }
  EXPECT_EQ(ValueBarDefaults().Height, 200);
  EXPECT_EQ(ValueBarDefaults().Width, 20);
  EXPECT_EQ(ValueBarDefaults().LineColour, 0xC0C0C0);

  TValueBarTestOwner owner(400, 4000);
  auto before = TValueBar::Create<TShadedTestBar>(&owner);
  {
    TVeskIniFile ini(file);
    ini.WriteInteger(QStringLiteral(" ValueBar"), QStringLiteral("Height"), 300);
    ini.WriteInteger(QStringLiteral(" ValueBar"), QStringLiteral("Width"), -4);  // no bar is that wide
    ini.WriteColour(QStringLiteral("ValueBarLine"), QStringLiteral("Colour"), 0x102030);
    ini.WriteInteger(QStringLiteral("ValueBarLine"), QStringLiteral("Width"), 5);
    TValueBar::ReadDefaultData(ini);
    TValueBarLines::ReadDefaultData(ini);
  }
  EXPECT_EQ(ValueBarDefaults().Height, 300);
  EXPECT_EQ(ValueBarDefaults().Width, 20);
  auto after = TValueBar::Create<TShadedTestBar>(&owner);
  EXPECT_EQ(after->Height(), 300);
  EXPECT_EQ(after->Lines.Colour, 0x102030);
  EXPECT_EQ(after->Lines.Width, 5);
  EXPECT_EQ(before->Height(), 200);  // bars made before keep theirs
  EXPECT_EQ(before->Lines.Width, 2);

  {
    TVeskIniFile ini(dir.File(QStringLiteral("written.ini")));
    TValueBar::WriteDefaultData(ini);
    TValueBarLines::WriteDefaultData(ini);
  }
  TValueBar::Reset();
  TValueBarLines::Reset();
  EXPECT_EQ(ValueBarDefaults().Height, 200);
  {
    TVeskIniFile ini(dir.File(QStringLiteral("written.ini")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral(" ValueBar"), QStringLiteral("Width"), 0), 20);
    TValueBar::ReadDefaultData(ini);
    TValueBarLines::ReadDefaultData(ini);
  }
  EXPECT_EQ(ValueBarDefaults().Height, 300);
  EXPECT_EQ(ValueBarDefaults().LineColour, 0x102030);
}

TEST_F(ValueBarTest, BarInALegendBesideAShadedRange) {
  TValueBarTestOwner owner(Width, Height);
  auto font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  ASSERT_NE(font, nullptr);

  // The shaded range: rows from 0 (bottom, y = 20) to 100 (top, y = 120)
  // coloured by the same shading, left of the legend.
  IShader& shader = *ShaderManager->GetShader(shVertex);
  {
    TGLBO row;
    row.SetShader(&shader);
    shader.SetUniforms(PixelUniforms());
    for (int y = 20; y < 120; ++y) {
      row.SetVBO({10, y + 0.5f, 0, 110, y + 0.5f, 0});
      shader.SetColour(Shading.InterpolateColour(y - 20 + 0.5));
      row.RenderLines();
    }
    row.SetShader(nullptr);
  }

  // The legend: a title, then the bar below it, from x = 140.
  TLegendTitle title(&owner, TTextAlign::Create(ahLeft, avTop), QStringLiteral("Elevation"));
  title.SetTextColour(clWhite);
  const TRect legend{140, 4, Width, Height};
  title.Render(legend);
  auto bar = TValueBar::Create<TShadedTestBar>(&owner);
  bar->Projection = Ortho(0, Width, 0, Height, -10, 10);
  bar->LabelFont = font;
  bar->Lines.Colour = clPurple;  // no green: the labels alone are green
  bar->TextColour = clLime;
  bar->SetElevationRange(TLimits::Create(0, 100));
  bar->SetGLInterval(&Shading);
  bar->Origin = {legend.Left + title.GetPadding().Left, legend.Top + title.GetHeight() + 5};
  bar->Render();
  SaveImage(QStringLiteral("value-bar-legend"));

  // The bar is as wide as it says (20 pixels at 96 pixels per inch) and a
  // quarter of the view high; its colours match the shaded range's.
  ASSERT_EQ(bar->Height(), Height / 4);
  const int middleRow = Height - 1 - (bar->Origin.Y + bar->Height() / 2);
  int left = -1, right = -1;
  for (int x = 130; x < Width; ++x)
    if ((RGB(x, middleRow) & 0xFF00FFu) != 0 && (RGB(x, middleRow) & 0x00FF00u) == 0) {
      if (left < 0) left = x;
      right = x;
    }
  EXPECT_EQ(left, bar->Origin.X);
  EXPECT_EQ(right - left + 1 - static_cast<int>(TShadedTestBar::TickLength), 20);
  for (float value : {10.0f, 50.0f, 90.0f}) {
    const int barRow = Height - 1 - (bar->Origin.Y + bar->GetY(value));
    const int shadedRow = 20 + static_cast<int>(value);
    const uint32_t a = RGB(bar->Origin.X + 10, barRow), b = RGB(60, shadedRow);
    for (int shift : {0, 16})
      EXPECT_NEAR(static_cast<int>((a >> shift) & 0xFF), static_cast<int>((b >> shift) & 0xFF), 8) << value;
  }
  EXPECT_FALSE(InkBox(1, 200).Empty());  // the labels
}

TEST_F(ValueBarTest, LabelsKeepHalfTheirOwnHeightFromTheBarAtAnySize) {
  TValueBarTestOwner owner(Width, Height);
  auto font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  ASSERT_NE(font, nullptr);
  auto bar = TValueBar::Create<TShadedTestBar>(&owner);
  bar->Projection = Ortho(0, Width, 0, Height, -10, 10);
  bar->LabelFont = font;
  bar->TextColour = clLime;
  bar->Lines.Colour = clPurple;
  bar->SetElevationRange(TLimits::Create(0, 100));
  bar->SetGLInterval(&Shading);
  bar->Origin = {20, 40};
  int bearing = INT_MAX;
  for (QChar c : QStringLiteral("015")) bearing = std::min(bearing, font->GetCharacter(c).Bearing[0]);
  for (int size : {8, 10, 20}) {
    Clear();
    bar->LabelSize = size;
    bar->Render();
    SaveImage(QStringLiteral("value-bar-labels-%1").arg(size));
    const TPixelBox labels = InkBox(1, 128);
    ASSERT_FALSE(labels.Empty()) << size;
    const float s = 0.025f * static_cast<float>(size);
    const float charHeight = static_cast<float>(font->GetCharHeight()) * s;
    const float anchor = static_cast<float>(bar->Origin.X + bar->Width()) + TShadedTestBar::TickLength;
    EXPECT_NEAR(labels.Left, anchor + 0.5f * charHeight + s * static_cast<float>(bearing), 1.0) << size;
  }
}
