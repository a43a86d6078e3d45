// Axes and their value texts: where an axis lies, its grid lines and title
// rotation, its stored record before and after version 1.1, the decimals and
// positions of the value texts, and an axis drawn by a 2D host and read
// back (the line at the foot of the data area, the values beneath it).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Stream.h"
#include "render/Helpers.h"
#include "render/GLText.h"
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
