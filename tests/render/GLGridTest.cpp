// The axes grid and the axis titles: the crossing point, limits and
// margins, the grid lines and titles drawn at their positions, the titles'
// offsets past the value texts at several font sizes, and the stored forms.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "render/Axis.h"
#include "render/GLAxisLabel.h"
#include "render/GLFontManager.h"
#include "render/GLGrid.h"
#include "render/GLTextList.h"
#include "tests/render/AxisTestSupport.h"
#include "tests/render/GLTestFixture.h"

namespace {
class GLGridTest : public TGLTest {
 protected:
  // An X axis over 40..216 along y = 30 and a Y axis over 30..110 along
  // x = 40, grid marks every 50 along x and every 20 along y.
  void MakeGrid() {
    X = std::make_shared<TTestAxis>(true, 40, 216, 30);
    Y = std::make_shared<TTestAxis>(false, 30, 110, 40);
    for (auto& [axis, interval] : {std::pair{X.get(), 50.0f}, std::pair{Y.get(), 20.0f}}) {
      axis->Data->SetGridOption(goManual);
      axis->Data->SetGridInterval(interval);
    }
    X->GridPen.Color = clLime;
    Y->GridPen.Color = clBlue;
    Grid = std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{X, Y});
    Grid->SetTextScale(&Scale);
  }

  TTextScale Scale{0.1f, 0.1f};
  std::shared_ptr<TTestAxis> X, Y;
  std::unique_ptr<TGLGrid> Grid;
};

std::vector<uint8_t> GridPenBytes(const TPen& Pen) {
  TMemoryStream stream;
  Pen.WriteData(stream);
  return stream.Bytes();
}

void AppendGridBytes(std::vector<uint8_t>& Bytes, const std::vector<uint8_t>& More) {
  Bytes.insert(Bytes.end(), More.begin(), More.end());
}
}  // namespace

TEST(GLGridLogic, CrossingPointOfTheAxes) {
  TGLGrid grid(slMaximum);
  struct Case {
    double Min, Max, X;
  } xs[] = {{-5, 10, 0}, {2, 3, 2}, {1, 3, 0}, {4, 4, 4}, {0, 7, 0}, {-4, 0, 0}, {-9, -3, -9}};
  for (const Case& c : xs) EXPECT_EQ(grid.AxisPosX(c.Min, c.Max), c.X) << c.Min << ".." << c.Max;

  // Without a Y axis the normal direction holds.
  EXPECT_EQ(grid.AxisPosY(2, 8), 2);
  auto normal = std::make_shared<TTestAxis>(false, 2, 8, 0, adPos);
  auto reversed = std::make_shared<TTestAxis>(false, 2, 8, 0, adNeg);
  grid.SetYAxis(normal);
  EXPECT_EQ(grid.AxisPosY(2, 8), 2);
  grid.SetYAxis(reversed);
  EXPECT_EQ(grid.AxisPosY(2, 8), 8);

  grid.AutoXAxis = grid.AutoYAxis = false;
  grid.AxesCoOrd = {7, 9, 0};
  EXPECT_EQ(grid.AxisPosX(-5, 10), 7);
  EXPECT_EQ(grid.AxisPosY(2, 8), 9);
}

TEST(GLGridLogic, LimitsMarginsAndSettingsPassedToTheAxes) {
  TGLGrid grid(slProportional);
  grid.SetElevation(12);
  const TLocationLimits none = grid.Limits();
  EXPECT_EQ(none.Minimum.x, 0);
  EXPECT_EQ(none.Maximum.y, 100);
  EXPECT_EQ(none.Maximum.z, 12);
  EXPECT_EQ(grid.AxisTypes(), (std::vector<TValueType>{vtFloat, vtFloat}));

  auto x = std::make_shared<TTestAxis>(true, 0, 1, 0);
  auto y = std::make_shared<TTestAxis>(false, 0, 1, 0);
  y->Type = vtDateTime;
  TTextScale scale(1, 1);
  grid.SetTextScale(&scale);
  grid.SetXAxis(x);
  grid.SetYAxis(y);
  EXPECT_EQ(x->TextScale, &scale);  // an axis takes the grid's text scale when it joins
  EXPECT_EQ(grid.AxisTypes(), (std::vector<TValueType>{vtFloat, vtDateTime}));

  // Elevation reaches the axes only when it changes.
  grid.SetElevation(12);
  EXPECT_EQ(x->ElevationCalls, 0);
  grid.SetElevation(std::nan(""));
  grid.SetElevation(std::nan(""));
  EXPECT_EQ(x->ElevationCalls, 2);
  grid.SetElevation(3);
  EXPECT_EQ(y->Elevation, 3);

  // Margins in character heights, plus the axes' text room, become GL
  // units through each axis's character height.
  grid.SetMargins(TGLMargins::Create(1, 1, 1, 1));
  x->OffsetMargin = {2, 3};
  y->OffsetMargin = {4, 5};
  x->ValueCharHeight = 10;
  y->ValueCharHeight = 100;
  // The Y axis's room below is added after the X axis scaled the bottom.
  EXPECT_EQ(grid.GLMargins(), TGLMargins::Create((1 + 2 + 4) * 100, 100, 10, (1 + 3) * 10 + 5));
  grid.SetUseTextMargins(false);
  EXPECT_EQ(grid.GLMargins(), TGLMargins::Create(100, 100, 10, 10));

  TTestLabelSource source;
  grid.SetAxisLabelData(&source);
  EXPECT_EQ(x->LabelData, &source);
  grid.RemoveData();
  EXPECT_EQ(y->LabelData, nullptr);
  grid.SetGridVisible(false);
  EXPECT_FALSE(x->GridVisible);
  grid.SetAxesVisible(false);
  EXPECT_FALSE(y->Visible);
}

TEST(GLGridLogic, CrossingPointWidensTheRenderLimits) {
  TGLGrid grid(slProportional, {std::make_shared<TTestAxis>(true, 0, 1, 0), std::make_shared<TTestAxis>(false, 0, 1, 0)});
  grid.AutoXAxis = false;
  grid.AxesCoOrd = {-500, 0, 0};
  const TLocationLimits limits = grid.AxesCoOrdLimits(TLocationLimits::Create({10, 20, 0}, {90, 80, 0}));
  EXPECT_EQ(limits.Minimum.x, -500);
  // Rounded out to whole intervals of the ranges, and widened to hold y = 20.
  const TLocationLimits render = grid.GetRenderLimits(TLocationLimits::Create({10, 20, 0}, {90, 80, 0}));
  EXPECT_EQ(limits.Maximum.x, render.Maximum.x);
  EXPECT_LE(limits.Minimum.y, 20);
  EXPECT_LE(render.Minimum.x, 10);
  EXPECT_GE(render.Maximum.y, 80);
}

TEST(GLGridLogic, StoredFormWithLegacyPensUpToVersion122AndAxesFromVersion11) {
  auto x = std::make_shared<TTestAxis>(true, 0, 10, 0);
  auto y = std::make_shared<TTestAxis>(false, 0, 20, 0);
  TGLGrid grid(slProportional, {x, y});
  grid.SetVisible(false);

  auto block = [](const std::function<void(TStream&)>& Write) {
    TMemoryStream stream;
    Write(stream);
    return stream.Bytes();
  };
  for (TFileVersion version :
       {TFileVersion::Create(1, 0), TFileVersion::Create(1, 1), TFileVersion::Create(1, 22), TFileVersion::Create(1, 23),
        TFileVersion::Create()}) {
    std::vector<uint8_t> expected;
    if (version <= TFileVersion::Create(1, 22))
      for (int i = 0; i < 2; ++i) {
        expected.push_back(1);
        AppendGridBytes(expected, GridPenBytes(TPen()));
      }
    AppendGridBytes(expected, {'T', 'x', 'T', 'y', 'L', 'x', 'L', 'y'});
    AppendGridBytes(expected, block([&](TStream& s) { grid.PaintOptions->StreamData(rwWrite, version, s); }));
    expected.push_back(0);  // not visible
    if (version.Minor > 0) AppendGridBytes(expected, {'A', 'x', 'A', 'y'});
    AppendGridBytes(expected, block([&](TStream& s) { x->Data->StreamData(rwWrite, version, s); }));
    AppendGridBytes(expected, block([&](TStream& s) { y->Data->StreamData(rwWrite, version, s); }));

    TMemoryStream stream;
    grid.StreamData(rwWrite, version, stream);
    EXPECT_EQ(stream.Bytes(), expected) << version.ToString().toStdString();

    auto rx = std::make_shared<TTestAxis>(true, 0, 1, 0);
    auto ry = std::make_shared<TTestAxis>(false, 0, 1, 0);
    TGLGrid read(slProportional, {rx, ry});
    stream.SetPosition(0);
    read.StreamData(rwRead, version, stream);
    EXPECT_EQ(stream.BytesLeft(), 0) << version.ToString().toStdString();
    EXPECT_FALSE(read.GetVisible());
    EXPECT_EQ(rx->StreamedMarkers, version.Minor > 0 ? QStringLiteral("TxLxAx") : QStringLiteral("TxLx"));
    EXPECT_EQ(ry->Data->MaxVal, 1);  // the axis data store their grid settings, not the range
  }

  // A stream that ends before the visible flag keeps it (older files).
  TMemoryStream shortStream;
  TGLGrid bare(slProportional);
  bare.PaintOptions->StreamData(rwWrite, TFileVersion::Create(), shortStream);
  shortStream.SetPosition(0);
  bare.SetVisible(false);
  bare.StreamData(rwRead, TFileVersion::Create(), shortStream);
  EXPECT_FALSE(bare.GetVisible());
}

// A grid stores its axes' value texts before their titles; a grid whose
// axes had none (the terrain view of earlier versions) stored the titles at
// once. A grid whose axes have value texts reads either record whole, as
// the bytes show it: the texts take the stored style, or keep their own
// when the record holds none; what follows the titles reads the same. A
// record that starts with neither is refused and leaves the texts alone.
TEST_F(GLGridTest, StoredGridReadWithOrWithoutItsAxesValueTexts) {
  const std::shared_ptr<IGLFont> font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  ASSERT_NE(font, nullptr);
  struct TGrid {
    std::shared_ptr<TXAxis> X;
    std::shared_ptr<TYAxis> Y;
    std::unique_ptr<TGLGrid> Grid;
    TGLTextList* Texts(int Axis) const {
      return dynamic_cast<TGLTextList*>((Axis == 0 ? static_cast<IAxis*>(X.get()) : Y.get())->GetFontValues());
    }
  };
  // Axes with value texts in Colour at Size, or without any.
  const auto make = [&](bool Texts, TColor Colour, int Size) {
    TGrid g;
    g.X = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, 0, 10));
    g.Y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, 20));
    if (Texts) {
      g.X->SetAxisValues(std::make_shared<TGLXAxisText>(Colour, 1.5707964f, Size, font));
      g.Y->SetAxisValues(std::make_shared<TGLYAxisText>(Colour, 0.0f, Size, font));
    }
    g.X->SetNormalAxis(g.Y.get());
    g.Y->SetNormalAxis(g.X.get());
    g.Grid = std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{g.X, g.Y});
    return g;
  };
  const auto written = [&](bool Texts, TFileVersion Version) {
    TGrid g = make(Texts, 0x00123456, 12);
    if (Texts) g.Texts(1)->SetVisible(false);
    g.Grid->SetVisible(false);
    g.X->Pen().Width = 3;
    TMemoryStream stream;
    g.Grid->StreamData(rwWrite, Version, stream);
    stream.WriteValue(uint8_t{0xAB});  // what follows the record
    stream.SetPosition(0);
    return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + stream.Size());
  };
  for (const int minor : {6, 22, 27}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    for (const bool stored : {true, false}) {
      SCOPED_TRACE(testing::Message() << "1." << minor << (stored ? " with" : " without") << " value texts");
      TGrid read = make(true, clBlack, 10);
      TMemoryStream stream(written(stored, version));
      read.Grid->StreamData(rwRead, version, stream);
      EXPECT_EQ(stream.BytesLeft(), 1);
      EXPECT_FALSE(read.Grid->GetVisible());
      EXPECT_EQ(read.X->Pen().Width, 3);
      EXPECT_EQ(read.Texts(0)->GetColour(), stored ? 0x00123456u : clBlack);
      EXPECT_EQ(read.Texts(1)->GetFontSize(), stored ? 12 : 10);
      EXPECT_EQ(read.Texts(1)->GetVisible(), !stored);
    }
    // The X texts' font name made empty: the bytes are neither.
    SCOPED_TRACE(testing::Message() << "1." << minor << " neither");
    std::vector<uint8_t> bytes = written(true, version);
    const size_t name = (minor <= 22 ? 22 : 0) + 8;
    std::fill(bytes.begin() + name, bytes.begin() + name + 4, 0);
    TGrid read = make(true, clBlack, 10);
    TMemoryStream stream(bytes);
    try {
      read.Grid->StreamData(rwRead, version, stream);
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("The stored axis texts of the view are not valid."));
    }
    EXPECT_EQ(read.Texts(0)->GetColour(), clBlack);
    EXPECT_TRUE(read.Grid->GetVisible());
  }
}

TEST(GLAxisLabelLogic, TitlesStartHalfACharacterBeyondTheirAxis) {
  auto font = std::make_shared<TFixedMetricsFont>();
  TTestLabelSource source;
  struct Case {
    TAxisDirection Direction;
    TPointF Offset;
  } cases[] = {{adPos, {0, 0.5f}}, {adNeg, {0, -1.5f}}};
  for (const Case& c : cases) {
    TTestAxis axis(true, 0, 100, 0, c.Direction);
    TGLAxisLabelX x(font, &source);
    x.SetAxis(&axis);
    EXPECT_EQ(x.GetOffsetHeight(), c.Offset) << int(c.Direction);
    TGLAxisLabelY y(font, &source);
    y.SetAxis(&axis);
    EXPECT_EQ(y.GetOffsetHeight(), c.Offset) << int(c.Direction);
  }
  TGLAxisLabelX x(font, &source);
  EXPECT_EQ(x.GetTextAlign(), TTextAlign::Create(ahCentre, avTop));
  EXPECT_EQ(x.GetText(), QStringLiteral("Distance"));
  EXPECT_EQ(TGLAxisLabelY(font, &source).GetTextAlign(), TTextAlign::Create(ahCentre, avBottom));
  EXPECT_EQ(TGLAxisLabelY(font, &source).GetText(), QStringLiteral("Level"));
  EXPECT_EQ(TGLAxisLabelY(font, nullptr).GetText(), QString());
  EXPECT_EQ(TGLAxisLabel(font, &source).GetText(), QString());
}

TEST(GLAxisLabelLogic, TitlesClearTheValueTextsAtAnyFontSize) {
  // Value texts of size 8 reach 1.5 of their character heights below the
  // axis; the title keeps half of its own character height beyond them, so
  // its offset in its own character heights shrinks as its size grows.
  auto font = std::make_shared<TFixedMetricsFont>(50);
  TTestLabelSource source;
  TTestAxis axis(true, 0, 100, 0);
  TTestAxisText values;
  values.ValueCharHeight = 50 * 8;
  values.OffsetBL = {-2, -1.5f};
  struct Case {
    int Size;
    float OffsetY;
  } cases[] = {{8, -0.5f - 1.5f}, {10, -0.5f - 1.2f}, {20, -0.5f - 0.6f}};
  for (const Case& c : cases) {
    TGLAxisLabelX title(font, &source);
    title.SetAxis(&axis);
    title.SetFontSize(c.Size);
    EXPECT_EQ(title.GLOffset(), (TPointF{0, -0.5f})) << c.Size;
    title.SetAxisText(&values);
    EXPECT_FLOAT_EQ(title.GLOffset().X, 0) << c.Size;
    EXPECT_FLOAT_EQ(title.GLOffset().Y, c.OffsetY) << c.Size;
  }

  // The vertical title: beside the value texts, its size turned with it.
  TTestAxis vertical(false, 0, 100, 0);
  TGLAxisLabelY title(font, &source);
  title.SetAxis(&vertical);
  title.SetAxisText(&values);
  title.SetFontSize(16);
  const TPointF offset = title.GLOffset();
  const TPointF base = title.TGLText::GLOffset();
  EXPECT_FLOAT_EQ(offset.X, base.X - 2 * 0.5f);
  EXPECT_FLOAT_EQ(offset.Y, base.Y);
  const TPointF size = title.GLTextSize();  // 5 glyphs of 30 x 50: (3, 1)
  EXPECT_FLOAT_EQ(size.X, 3);
  const TPointF bl = title.GLOffsetBL();
  EXPECT_FLOAT_EQ(bl.X, offset.X - 0.5f * size.Y);
  EXPECT_FLOAT_EQ(bl.Y, offset.Y);
}

TEST(GLAxisLabelLogic, StoredFormOfATitle) {
  auto font = std::make_shared<TFixedMetricsFont>();
  TGLAxisLabelX title(font, nullptr);
  title.Pen.Color = clRed;
  title.FontData.SetSize(14);
  title.Visible = false;
  TMemoryStream stream;
  title.StreamData(rwWrite, TFileVersion::Create(), stream);
  // The pen, the font settings, an empty stored string, the visible flag.
  std::vector<uint8_t> expected = GridPenBytes(title.Pen);
  TMemoryStream fontBytes;
  title.FontData.StreamData(rwWrite, TFileVersion::Create(), fontBytes);
  AppendGridBytes(expected, fontBytes.Bytes());
  AppendGridBytes(expected, {0, 0, 0, 0, 0});
  EXPECT_EQ(stream.Bytes(), expected);

  TGLAxisLabelX read(font, nullptr);
  stream.SetPosition(0);
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_EQ(read.Pen.Color, clRed);
  EXPECT_EQ(read.FontData.FSize, 14);
  EXPECT_FALSE(read.Visible);

  // An older stream ends after the font settings: the flag stays.
  std::vector<uint8_t> cut = stream.Bytes();
  cut.resize(cut.size() - 5);
  TMemoryStream older(cut);
  TGLAxisLabelX kept(font, nullptr);
  kept.StreamData(rwRead, TFileVersion::Create(), older);
  EXPECT_TRUE(kept.Visible);
}

TEST_F(GLGridTest, GridLinesOfEachAxisInItsPen) {
  MakeGrid();
  Grid->SetLimits(TLocationLimits::Create({40, 30, 0}, {216, 110, 0}));
  EXPECT_EQ(X->GLSetDataCalls, 1);
  EXPECT_EQ(X->Normal, Y.get());
  EXPECT_EQ(Grid->LineCountY, 2 * 4);  // y = 40, 60, 80, 100
  EXPECT_EQ(Grid->LineCountX, 2 * 4);  // x = 50, 100, 150, 200
  Grid->Render(PixelUniforms());
  SaveImage(QStringLiteral("grid-lines"));

  // The X axis's grid: lines up the view at its marks, in its pen (lime);
  // the Y axis's: lines across at its marks, in its pen (blue).
  for (int x : {50, 100, 150, 200}) EXPECT_EQ(RGB(x, 45), 0x00FF00u) << x;
  for (int y : {40, 60, 80, 100}) EXPECT_EQ(RGB(120, y), 0x0000FFu) << y;
  EXPECT_EQ(RGB(120, 50), 0u);   // between lines
  EXPECT_EQ(RGB(120, 120), 0u);  // above the grid
  EXPECT_EQ(RGB(230, 60), 0u);   // right of it
  EXPECT_EQ(RGB(45, 20), 0u);    // below it

  // A hidden grid of one axis draws nothing.
  Clear();
  X->GridVisible = false;
  Grid->Render(PixelUniforms());
  EXPECT_EQ(RGB(100, 45), 0u);
  EXPECT_EQ(RGB(120, 60), 0x0000FFu);
}

TEST_F(GLGridTest, TitlesCentredBelowAndBesideTheirAxes) {
  MakeGrid();
  auto font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  ASSERT_NE(font, nullptr);
  TTestLabelSource source;
  source.XTitle = QStringLiteral("HHHH");
  source.YTitle = QStringLiteral("HHH");
  X->Title = std::make_unique<TGLAxisLabelX>(font, &source);
  Y->Title = std::make_unique<TGLAxisLabelY>(font, &source);
  // The horizontal axis along y = 80, so titles of every size fit below it.
  X->Across = 80;
  TTextScale titleScale(0.025f, 0.025f);
  for (TTestAxis* axis : {X.get(), Y.get()}) {
    axis->Title->SetAxis(axis);
    axis->Title->SetColour(clRed);
    axis->Title->SetTextScale(&titleScale);
  }
  Y->Title->SetColour(clAqua);
  X->GridVisible = Y->GridVisible = false;
  const TCharacter h = font->GetCharacter(QLatin1Char('H'));

  // At each size the X title hangs half of its own character height below
  // the axis (y = 80.5), centred on the axis's middle (x = 128.5); the
  // glyph quads and the offset grow alike with the size.
  for (int size : {8, 10, 20}) {
    Clear();
    X->Title->SetFontSize(size);
    Grid->RenderAxes(PixelUniforms());
    SaveImage(QStringLiteral("grid-title-x-%1").arg(size));
    const TPixelBox ink = InkBox(0);
    ASSERT_FALSE(ink.Empty()) << size;
    const float s = 0.025f * static_cast<float>(size);  // glyph pixels to GL units
    const float charHeight = X->Title->CharHeight() * 0.025f;
    const float textTop = 80.5f - 0.5f * charHeight;
    // The top of "H" stands below the text's top by the font's "O" less its own height.
    const float hTop = textTop - s * static_cast<float>(font->TextSize(QStringLiteral("H")).Y - h.Bearing[1]);
    EXPECT_NEAR(ink.Top + 1, hTop, 1.0) << size;
    EXPECT_NEAR(ink.Top + 1 - ink.Bottom, s * static_cast<float>(h.Size[1]), 1.0) << size;
    EXPECT_NEAR(ink.CentreX(), 128.5, 1.5) << size;
  }

  // The Y title is turned with its axis, left of it and centred along it.
  Clear();
  Grid->RenderAxes(PixelUniforms());
  SaveImage(QStringLiteral("grid-titles"));
  const TPixelBox turned = InkBox(1, 128);  // aqua has green, red does not
  ASSERT_FALSE(turned.Empty());
  EXPECT_GT(turned.Height(), 2 * turned.Width());
  EXPECT_LE(turned.Right, 40);
  EXPECT_NEAR(turned.CentreY(), 70.5, 1.5);
}
