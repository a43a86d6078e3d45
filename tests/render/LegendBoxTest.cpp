// The legend box and its value-bar parts: layout in the owner's corner, the
// translucent background drawn there, the stored block, the shared
// defaults; and the shade value bar's labels and gradient read back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/IntervalShading.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "render/GLFontManager.h"
#include "render/GLRect.h"
#include "render/GLText.h"
#include "render/Legend.h"
#include "render/ShadeValueBar.h"
#include "render/ViewControl.h"
#include "tests/render/GLTestFixture.h"

namespace {
class TLegendBoxOwner : public IViewControl {
 public:
  TLegendBoxOwner(int AWidth, int AHeight) : W(AWidth), H(AHeight) {}
  int Width() const override { return W; }
  int Height() const override { return H; }
  int W, H;
};

// A part of a fixed size that records the rectangle it is given.
class TLegendBoxPart : public TLegendContent {
 public:
  TLegendBoxPart(IViewControl* AOwner, int AWidth, int AHeight) : TLegendContent(AOwner), W(AWidth), H(AHeight) {}
  int GetHeight() const override { return H; }
  int GetWidth() const override { return W; }
  void Render(const TRect& Rect) override { Rects.push_back(Rect); }
  int W, H;
  std::vector<TRect> Rects;
};

// A colouring with fixed stops and title.
class TLegendBoxColouring : public TIntervalRender {
 public:
  TLegendBoxColouring(float AMin, float AMax, TColor ABottom = clBlue, TColor ATop = clRed)
      : Min(AMin), Max(AMax), Bottom(ABottom), Top(ATop) {}
  std::vector<TIntervalElevation> Intervals() const override {
    return {TIntervalElevation::Create(Bottom, Min), TIntervalElevation::Create(Top, Max)};
  }
  float MaxValue() const override { return Max; }
  float MinValue() const override { return Min; }
  QString Title() const override { return QStringLiteral("Depth"); }
  float Min, Max;
  TColor Bottom, Top;
};

class LegendBoxTest : public TGLTest {
 protected:
  void SetUp() override {
    TGLTest::SetUp();
    TLegendDefaults::Reset();
    TLegendValueBar::Reset();
  }
  void TearDown() override {
    TLegendDefaults::Reset();
    TLegendValueBar::Reset();
    TGLTest::TearDown();
  }

  // A legend of a title part and two parts of the given sizes, padding 5
  // and margins 10.
  std::unique_ptr<TLegend> MakeLegend(IViewControl* Owner, TLegendBoxPart*& A, TLegendBoxPart*& B) {
    auto legend = std::make_unique<TLegend>(Owner);
    legend->SetPadding(TLegendRect::Create(5, 5, 5, 5));
    legend->Margins = TLegendRect::Create(10, 10, 10, 10);
    legend->Add(std::make_unique<TLegendBoxPart>(Owner, 0, 0));
    auto a = std::make_unique<TLegendBoxPart>(Owner, 80, 30);
    auto b = std::make_unique<TLegendBoxPart>(Owner, 100, 120);
    A = a.get();
    B = b.get();
    legend->Add(std::move(a));
    legend->Add(std::move(b));
    return legend;
  }

  std::vector<std::string> Labels(const TValueBar& Bar) {
    std::vector<std::string> labels;
    for (const TValueBarText& text : Bar.Text) labels.push_back(text.Text().toStdString());
    return labels;
  }
};
}  // namespace

TEST_F(LegendBoxTest, PartsStackInTheUpperRightCorner) {
  TLegendBoxOwner owner(800, 600);
  TLegendBoxPart *a = nullptr, *b = nullptr;
  auto legend = MakeLegend(&owner, a, b);
  EXPECT_EQ(legend->GetWidth(), 110);
  EXPECT_EQ(legend->GetHeight(), 160);
  EXPECT_EQ(legend->GetTopLeft().X, 670);
  EXPECT_EQ(legend->GetTopLeft().Y, 10);
  legend->Render();
  ASSERT_EQ(a->Rects.size(), 1u);
  ASSERT_EQ(b->Rects.size(), 1u);
  EXPECT_EQ(a->Rects[0].Left, 675);
  EXPECT_EQ(a->Rects[0].Top, 15);
  EXPECT_EQ(b->Rects[0].Left, 675);
  EXPECT_EQ(b->Rects[0].Top, 45);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  // Hiding both parts after the title leaves nothing worth a legend.
  a->SetVisible(false);
  b->SetVisible(false);
  EXPECT_FALSE(legend->GetVisible());
  legend->Render();
  EXPECT_EQ(a->Rects.size() + b->Rects.size(), 2u);

  // Hiding the legend hides its background and tells the listener.
  b->SetVisible(true);
  std::vector<bool> told;
  legend->OnSetVisible = [&](bool Value) { told.push_back(Value); };
  legend->SetVisible(false);
  EXPECT_FALSE(legend->GetVisible());
  EXPECT_FALSE(legend->ClearArea->GetVisible());
  EXPECT_EQ(told, std::vector<bool>{false});
}

TEST_F(LegendBoxTest, TheBackgroundIsDrawnTranslucentAtItsPlace) {
  TLegendBoxOwner owner(Width, Height);
  TLegendBoxPart *a = nullptr, *b = nullptr;
  auto legend = MakeLegend(&owner, a, b);
  b->H = 60;  // the box must fit the window
  legend->SetColour(clWhite);
  legend->SetTransparency(0.3f);
  Clear();
  legend->Render();
  SaveImage(QStringLiteral("legend-box"));
  // W = 110, H = 100; top-left (256 - 10 - 10 - 110, 10) = (126, 10); the
  // box runs from x 126 to 126 + 120 = 246 and y 10 to 10 + 110 = 120
  // (pixels down from the top).
  const TPixelBox box = InkBox(0, 60);
  ASSERT_FALSE(box.Empty());
  EXPECT_NEAR(box.Left, 126, 1);
  EXPECT_NEAR(box.Right + 1, 246, 1);
  EXPECT_NEAR(Height - 1 - box.Top, 10, 1);
  EXPECT_NEAR(Height - box.Bottom, 120, 1);
  // White at 70 % over black.
  const uint32_t inside = RGB(180, 64);
  EXPECT_NEAR(static_cast<int>(inside >> 16), 178, 3);
  EXPECT_EQ(inside >> 16, inside & 0xFF);
}

TEST_F(LegendBoxTest, StoredLegendBlock) {
  TLegendBoxOwner owner(800, 600);
  TLegendBoxPart *a = nullptr, *b = nullptr;
  auto legend = MakeLegend(&owner, a, b);
  legend->SetPadding(TLegendRect::Create(1, 2, 3, 4));      // left, right, top, bottom
  legend->Margins = TLegendRect::Create(5, 6, 7, 8);
  legend->SetColour(0x00332211);
  legend->SetTransparency(0.5f);
  TMemoryStream stream;
  legend->StreamData(rwWrite, TFileVersion::Create(1, 27), stream);
  const std::vector<uint8_t> expected = {
      1,                                              // visible
      3, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,  // padding: top, left, bottom, right
      7, 0, 0, 0, 5, 0, 0, 0, 8, 0, 0, 0, 6, 0, 0, 0,  // margins, the same order
      0x11, 0x22, 0x33, 0,                            // colour
      0, 0, 0, 0x3F,                                  // transparency 0.5
  };
  EXPECT_EQ(stream.Bytes(), expected);

  auto other = MakeLegend(&owner, a, b);
  other->SetVisible(false);
  TMemoryStream input(expected);
  other->StreamData(rwRead, TFileVersion::Create(1, 27), input);
  EXPECT_EQ(input.Position(), input.Size());
  EXPECT_TRUE(other->GetVisible());
  EXPECT_EQ(other->GetPadding().Right, 2);
  EXPECT_EQ(other->Margins.Bottom, 8);
  EXPECT_EQ(other->GetColour(), 0x00332211u);
  EXPECT_FLOAT_EQ(other->GetTransparency(), 0.5f);
}

TEST_F(LegendBoxTest, ValueBarPartsKeepTheSettingsDefault) {
  TLegendBoxOwner owner(800, 600);
  TShadeValueBar bar(&owner);
  // Every new part takes the settings' value, and the setting stays as the
  // user left it (a second view's part does not start visible).
  TLegendValueBar::DefaultVisible() = false;
  TLegendValueBar first(&owner, &bar);
  TLegendValueBar second(&owner, &bar);
  EXPECT_FALSE(TLegendValueBar::DefaultVisible());
  TLegendBoxColouring colouring(0, 100);
  first.SetGLInterval(&colouring);
  second.SetGLInterval(&colouring);
  EXPECT_FALSE(first.GetVisible());
  EXPECT_FALSE(second.GetVisible());
  EXPECT_EQ(first.GetTitle().LabelText().GetText(), QStringLiteral("Depth"));

  // Without a bar the part has no size.
  TLegendValueBar empty(&owner, nullptr);
  EXPECT_EQ(empty.GetWidth(), 0);
  EXPECT_EQ(empty.GetHeight(), 0);
  EXPECT_FALSE(empty.GetVisible());
}

TEST_F(LegendBoxTest, LabelsThinOutWhenTheyWouldOverlap) {
  struct Case {
    int Labels, BarHeight;
    float CharPixels;
    int Interval;
  } cases[] = {
      {0, 300, 20, 0},    // no labels
      {3, 300, 20, 1},    // every label
      {30, 300, 20, 2},   // every second
      {400, 300, 20, 20}, // 0.75 pixels per label: 1
      {700, 300, 20, 50}, // less than half a pixel per label
      {10, 300, 1, 1},    // at least 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(TLegendValueBar::TextInterval(c.Labels, c.BarHeight, c.CharPixels), c.Interval)
        << c.Labels << " labels on " << c.BarHeight;
}

TEST_F(LegendBoxTest, ShadeBarLabelsRunFromStartToEndInLegendSteps) {
  TLegendBoxOwner owner(800, 600);
  TShadeValueBar bar(&owner);
  EXPECT_TRUE(bar.Text.empty());
  struct Case {
    float Min, Max;
    size_t Count;
    const char* First;
    const char* Last;
  } cases[] = {
      {100, 200, 11, "100", "200"},
      {100, 195, 10, "100", "190"},  // 200 lies beyond 195 + 1
      {-50, 0, 11, "-50", "0"},
      // One step is below a Single's resolution there: the labels stop
      // instead of running for ever.
      {1e10f, 1e10f + 1024, 1, "10,000,000,000", "10,000,000,000"},
  };
  for (const Case& c : cases) {
    TLegendBoxColouring colouring(c.Min, c.Max);
    bar.SetGLInterval(&colouring);
    const std::vector<std::string> labels = Labels(bar);
    ASSERT_EQ(labels.size(), c.Count) << c.Min << " to " << c.Max;
    EXPECT_EQ(labels.front(), c.First);
    EXPECT_EQ(labels.back(), c.Last);
    EXPECT_FLOAT_EQ(bar.ElevationRange().Min, c.Min);
    EXPECT_FLOAT_EQ(bar.ElevationRange().Max, c.Max);
  }
  bar.SetGLInterval(nullptr);
  EXPECT_TRUE(bar.Text.empty());
}

TEST_F(LegendBoxTest, ShadeBarInATerrainLegendReadBack) {
  TLegendBoxOwner owner(Width, Height);
  TLegend legend(&owner);
  legend.SetTransparency(0);
  legend.SetColour(clBlack);
  legend.Add(std::make_unique<TLegendTitle>(&owner, TTextAlign::Create(ahCentre, avTop), QStringLiteral("LEGEND")));
  auto made = TValueBar::Create<TShadeValueBar>(&owner);
  TValueBar& bar = *made;
  bar.SetHeight(160);  // a quarter of the owner at most: 32 pixels
  bar.Lines.Width = 0;
  auto part = std::make_unique<TLegendValueBar>(&owner, &bar);
  TLegendValueBar* shown = part.get();
  legend.Add(std::move(part));
  TLegendBoxColouring colouring(0, 100, clBlue, clRed);
  shown->SetGLInterval(&colouring);
  ASSERT_TRUE(legend.GetVisible());
  Clear();
  legend.Render();
  SaveImage(QStringLiteral("legend-shade-bar"));

  // The bar: the start colour at the bottom edge, the end colour at the top.
  const TPixelBox red = InkBox(0, 200), blue = InkBox(2, 200);
  ASSERT_FALSE(red.Empty());
  ASSERT_FALSE(blue.Empty());
  EXPECT_GT(red.Top, blue.Top - 1);
  EXPECT_LT(blue.Bottom, red.Bottom + 1);
  const int x = (red.Left + red.Right) / 2;
  const uint32_t top = RGB(x, red.Top), bottom = RGB(x, blue.Bottom);
  EXPECT_GT(top >> 16, 200u);
  EXPECT_LT(top & 0xFF, 60u);
  EXPECT_GT(bottom & 0xFF, 200u);
  EXPECT_LT(bottom >> 16, 60u);
  EXPECT_EQ(red.Top - blue.Bottom + 1, bar.Height());
  // The legend sits at the upper right: the bar in the window's right half,
  // in its upper half.
  EXPECT_GT(x, Width / 2);
  EXPECT_GT(blue.Bottom, Height / 4);
}
