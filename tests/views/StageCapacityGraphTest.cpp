// The four-quadrant stage-capacity graph in a view: where each quadrant
// draws the results (mirrored left of and below the origin), the limits it
// zooms to, zoom-previous, mouse actions kept by all four quadrants, the
// quadrant zoom and pan tools driven by pixels, and the picture copied,
// saved and printed.
#include <QAction>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

#include "core/Platform.h"
#include "core/ui/QtPlatform.h"
#include "render/GLGrid.h"
#include "render/IAxis.h"
#include "render/Matrix3D.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "tests/views/StageCapacityTestList.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/GLRenderSC.h"
#include "views/MAZoomQuad.h"

namespace {

class StageCapacityGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Window = std::make_unique<QWidget>();
    Window->setWindowTitle(QStringLiteral("Vesk TD stage-capacity test"));
    View = new TViewGL(Window.get(), clWhite, nullptr);
    View->setGeometry(0, 0, Size, Size);
    Window->resize(Size, Size);
    Window->show();
    ASSERT_TRUE(User::WaitExposed(Window.get()));
    View->OpenGLInit();
    ASSERT_TRUE(View->MakeCurrent());
    List = std::make_unique<TStageCapacityTestList>();
    // Date, elevation, tonnage, rate of rise of three raises.
    List->AddRaise(45000, 100, 0, 2);
    List->AddRaise(45050, 104, 500, 4);
    List->AddRaise(45100, 110, 1500, 3);
    List->GraphOptions()->Pen.Color = clRed;
    RD = std::make_shared<TGLRenderSC>(TGLRenderSC::BackgroundColour, nullptr);
    View->SetRenderData(RD);
    View->SetGLViewport();
  }
  void TearDown() override {
    if (View && View->MakeCurrent()) {
      RD->MouseActionsCancel({matZoom, matDataList, matSystem});
      View->SetMouseAction(nullptr);
      RD->SetListRaiseFill(nullptr);
      List.reset();
    }
    View->SetRenderData(nullptr);
    RD.reset();
    Window.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  void Attach() {
    ASSERT_TRUE(View->MakeCurrent());
    RD->SetListRaiseFill(List.get());
    RD->ZoomExtents();
  }
  // Every quadrant shows a fixed box.
  void SetLimits(const std::array<TLocationLimits, 4>& Limits) {
    RD->GetLimitsQuad() = Limits;
    RD->SetViews();
  }
  // The window pixel of a world point in quadrant Index.
  TPoint Pixel(int Index, double X, double Y) {
    const TPoint3D gl = RD->GetRD(Index)->GLLocation({float(X), float(Y), 0});
    return {static_cast<int>(std::lround((gl.X + 1) * Size * 0.5)), static_cast<int>(std::lround((1 - gl.Y) * Size * 0.5))};
  }
  void Press(TPoint P) {
    View->MouseDown(Qt::LeftButton, {ssLeft}, P.X, P.Y);
    View->MouseUp(Qt::LeftButton, {}, P.X, P.Y);
  }
  template <class T>
  std::shared_ptr<T> Tool() {
    EXPECT_TRUE(View->MakeCurrent());
    auto tool = std::make_shared<T>(RD.get(), TShiftState{ssLeft}, matZoom, &Command);
    tool->GetWorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
    tool->GetScreenLocation = [this](const TPoint3D& P) { return View->ScreenLocation(P); };
    View->MouseActionAdd(matZoom, tool);
    return tool;
  }
  static void ExpectBox(const TLocationLimits& L, double X0, double Y0, double X1, double Y1, double Tolerance = 1e-9) {
    EXPECT_NEAR(L.Minimum.x, X0, Tolerance);
    EXPECT_NEAR(L.Minimum.y, Y0, Tolerance);
    EXPECT_NEAR(L.Maximum.x, X1, Tolerance);
    EXPECT_NEAR(L.Maximum.y, Y1, Tolerance);
  }
  static TLocationLimits Box(double X0, double Y0, double X1, double Y1) { return TLocationLimits::Create({X0, Y0, 0}, {X1, Y1, 0}); }
  // Upper right: date 45000..45100 by elevation 100..110; upper left: rate
  // 0..10 by elevation; lower left: rate by tonnage 0..2000; lower right:
  // date by tonnage.
  static std::array<TLocationLimits, 4> Standard() {
    return {Box(45000, 100, 45100, 110), Box(0, 100, 10, 110), Box(0, 0, 10, 2000), Box(45000, 0, 45100, 2000)};
  }
  // Red ink within two pixels of P (grid lines may cross the point's
  // middle).
  bool RedAt(const QImage& Picture, TPoint P) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QColor c = Picture.pixelColor(P.X + dx, P.Y + dy);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
      }
    return false;
  }

  static constexpr int Size = 400;
  std::unique_ptr<QWidget> Window;
  TViewGL* View = nullptr;
  std::shared_ptr<TGLRenderSC> RD;
  std::unique_ptr<TStageCapacityTestList> List;
  QAction Command{QStringLiteral("Zoom")};
};

// ---------------------------------------------------------------------------
// Quadrants

TEST_F(StageCapacityGraphTest, QuadrantsFillTheirQuarterAndMirrorLeftAndDown) {
  EXPECT_TRUE(GLCoOrdsQuad(4).empty());
  EXPECT_TRUE(GLCoOrdsQuad(-1).empty());
  SetLimits(Standard());
  // Each corner of a quadrant's limits lands on the origin or on the
  // view's edge on its own side.
  struct TCase {
    int Index;
    double X, Y;
    float GX, GY;
  } cases[] = {{0, 45000, 100, 0, 0}, {0, 45100, 110, 1, 1},  {1, 0, 100, 0, 0},     {1, 10, 110, -1, 1},
               {2, 0, 0, 0, 0},       {2, 10, 2000, -1, -1}, {3, 45000, 0, 0, 0}, {3, 45100, 2000, 1, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Index);
    const TPoint3D gl = RD->GetRD(c.Index)->GLLocation({float(c.X), float(c.Y), 0});
    EXPECT_NEAR(gl.X, c.GX, 1e-4);
    EXPECT_NEAR(gl.Y, c.GY, 1e-4);
  }
  // Margins stay inside a mirrored area: the upper-left quadrant's right
  // margin lies at the origin, its left margin at the view's edge.
  TLocationLimits box = Box(0, 0, 10, 10);
  TUniformProjection2DArea area(GLCoOrdsQuad(1), &box);
  area.SetGLMargins(TGLMargins::Create(0.1f, 0.2f, 0.05f, 0.15f));
  area.GenerateMatrix();
  const TVector3D low = TMatrix3DHelper::Transform(TPoint3D{0, 0, 0}, area.GetMatrix());
  const TVector3D high = TMatrix3DHelper::Transform(TPoint3D{10, 10, 0}, area.GetMatrix());
  EXPECT_NEAR(low.X, -0.2, 1e-6);
  EXPECT_NEAR(high.X, -0.9, 1e-6);
  EXPECT_NEAR(low.Y, 0.15, 1e-6);
  EXPECT_NEAR(high.Y, 0.95, 1e-6);
  // The pointer picks the quadrant under it.
  for (const auto& [gx, gy, index] : std::vector<std::tuple<float, float, int>>{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 1}, {-0.5f, -0.5f, 2}, {0.5f, -0.5f, 3}}) {
    RD->WorldCoOrd({gx, gy, -1, 1});
    EXPECT_EQ(RD->GetActiveIndex(), index);
  }
}

TEST_F(StageCapacityGraphTest, AttachedResultsAreDrawnInEveryQuadrant) {
  Attach();
  SetLimits(Standard());
  List->Drawn.clear();
  View->Render();
  EXPECT_EQ(List->Drawn, (std::vector<int>{0, 1, 2, 3})) << "each quadrant tells the list its index";
  const QImage picture = View->CopyToBitmap();
  // The middle raise (date 45050, elevation 104, tonnage 500, rate 4).
  const TPoint points[4] = {Pixel(0, 45050, 104), Pixel(1, 4, 104), Pixel(2, 4, 500), Pixel(3, 45050, 500)};
  for (int q = 0; q < 4; ++q) EXPECT_TRUE(RedAt(picture, points[q])) << "quadrant " << q;
  EXPECT_GT(points[0].X, Size / 2);
  EXPECT_LT(points[1].X, Size / 2) << "left of the origin";
  EXPECT_GT(points[2].Y, Size / 2) << "below the origin";
  // The titles are the quantities' names.
  List->SetRenderIndex(1);
  EXPECT_EQ(List->alLabel(1), QStringLiteral("Rate"));

  // Detached: the quadrants keep their axes and draw no results.
  RD->SetListRaiseFill(nullptr);
  List->Drawn.clear();
  View->Render();
  EXPECT_TRUE(List->Drawn.empty());
  EXPECT_FALSE(RedAt(View->CopyToBitmap(), points[0]));
}

TEST_F(StageCapacityGraphTest, ZoomExtentsFramesEachQuadrantOnItsOwnQuantities) {
  Attach();
  const TLimitsQuad& limits = RD->GetLimitsQuad();
  // Each box holds the data ranges (rounded out to whole grid intervals).
  const TLocationLimits data[4] = {Box(45000, 100, 45100, 110), Box(2, 100, 4, 110), Box(2, 0, 4, 1500), Box(45000, 0, 45100, 1500)};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    EXPECT_LE(limits[size_t(q)].Minimum.x, data[q].Minimum.x);
    EXPECT_GE(limits[size_t(q)].Maximum.x, data[q].Maximum.x);
    EXPECT_LE(limits[size_t(q)].Minimum.y, data[q].Minimum.y);
    EXPECT_GE(limits[size_t(q)].Maximum.y, data[q].Maximum.y);
  }
  // Quadrants on one half-axis agree on it.
  EXPECT_EQ(limits[0].Minimum.x, limits[3].Minimum.x);
  EXPECT_EQ(limits[1].Maximum.x, limits[2].Maximum.x);
  EXPECT_EQ(limits[0].Maximum.y, limits[1].Maximum.y);
  EXPECT_EQ(limits[2].Maximum.y, limits[3].Maximum.y);

  // An empty list gives -1 to 1 both ways, which each quadrant shows.
  List->SetCount(0);
  RD->Reset();
  RD->ZoomExtents();
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    ExpectBox(RD->GetRD(q)->GetDataLimits(gdVisible), -1, -1, 1, 1);
    const TLocationLimits& box = limits[size_t(q)];
    EXPECT_TRUE(box.Minimum.x <= -1 && box.Minimum.y <= -1 && box.Maximum.x >= 1 && box.Maximum.y >= 1);
    EXPECT_TRUE(box.Maximum.x <= 2 && box.Maximum.y <= 2);
  }
}

TEST_F(StageCapacityGraphTest, ZoomPreviousSwapsOnlyValidPreviousLimits) {
  SetLimits(Standard());
  EXPECT_FALSE(RD->GetZoomPrevInitialised());
  // Before any zoom there is nothing to go back to.
  RD->ZoomPrevious();
  ExpectBox(RD->GetLimitsQuad()[0], 45000, 100, 45100, 110);

  RD->GetLimitsQuadPrevious() = {Box(0, 0, 1, 1), Box(0, 0, 2, 2), Box(0, 0, 3, 3), Box(0, 0, 4, 4)};
  EXPECT_TRUE(RD->GetZoomPrevInitialised());
  RD->ZoomPrevious();
  for (int q = 0; q < 4; ++q) ExpectBox(RD->GetLimitsQuad()[size_t(q)], 0, 0, q + 1, q + 1);
  RD->ZoomPrevious();
  for (int q = 0; q < 4; ++q) {
    ExpectBox(RD->GetLimitsQuad()[size_t(q)], Standard()[size_t(q)].Minimum.x, Standard()[size_t(q)].Minimum.y,
              Standard()[size_t(q)].Maximum.x, Standard()[size_t(q)].Maximum.y);
  }
  RD->SetZoomPrevInitialised(false);
  EXPECT_FALSE(RD->GetZoomPrevInitialised());
}

TEST_F(StageCapacityGraphTest, MouseActionsLiveInAllFourQuadrants) {
  auto tool = Tool<TMAZoomQuadIn>();
  for (int q = 0; q < 4; ++q) {
    RD->SetActiveIndex(q);
    EXPECT_EQ(RD->MouseAction({ssLeft}), tool) << q;
  }
  RD->SetActiveIndex(2);
  EXPECT_TRUE(RD->MouseActionDispose(&Command));
  for (int q = 0; q < 4; ++q) {
    RD->SetActiveIndex(q);
    EXPECT_EQ(RD->MouseAction({ssLeft}), nullptr) << q;
  }
  EXPECT_FALSE(RD->MouseActionDispose(&Command));
  auto pan = Tool<TMAPanQuad>();
  RD->DisposeAction(pan.get());
  RD->SetActiveIndex(3);
  EXPECT_EQ(RD->MouseAction({ssLeft}), nullptr);
}

// ---------------------------------------------------------------------------
// Zoom and pan tools

TEST_F(StageCapacityGraphTest, PointZoomsScaleTheQuadrantAndItsNeighbours) {
  SetLimits(Standard());
  Tool<TMAZoomQuadIn>();
  Press(Pixel(0, 45090, 109));  // anywhere in the upper right
  const TLimitsQuad& limits = RD->GetLimitsQuad();
  ExpectBox(limits[0], 45025, 102.5, 45075, 107.5);
  // the same x range below
  ExpectBox(limits[3], 45025, 0, 45075, 2000);
  // the same y range beside
  ExpectBox(limits[1], 0, 102.5, 10, 107.5);
  // the opposite quadrant stays
  ExpectBox(limits[2], 0, 0, 10, 2000);
  EXPECT_TRUE(RD->GetZoomPrevInitialised());
  ExpectBox(RD->GetLimitsQuadPrevious()[0], 45000, 100, 45100, 110);

  RD->ZoomPrevious();
  for (int q = 0; q < 4; ++q)
    ExpectBox(limits[size_t(q)], Standard()[size_t(q)].Minimum.x, Standard()[size_t(q)].Minimum.y,
              Standard()[size_t(q)].Maximum.x, Standard()[size_t(q)].Maximum.y);

  // Out doubles the lower-left quadrant; in brings it back.
  View->MouseActionDispose(&Command);
  Tool<TMAZoomQuadOut>();
  Press(Pixel(2, 5, 1000));
  ExpectBox(limits[2], -5, -1000, 15, 3000);
  // the upper left shares only x
  ExpectBox(limits[1], -5, 100, 15, 110);
  ExpectBox(limits[3], 45000, -1000, 45100, 3000);
  View->MouseActionDispose(&Command);
  Tool<TMAZoomQuadIn>();
  Press(Pixel(2, 5, 1000));
  ExpectBox(limits[2], 0, 0, 10, 2000);
}

TEST_F(StageCapacityGraphTest, WindowZoomTakesCornersInAnyOrderAndRefusesAFlatOne) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    SetLimits(Standard());
    auto tool = Tool<TMAZoomQuadWindow>();
    const TPoint a = Pixel(1, 2, 102), b = Pixel(1, 6, 108);
    const TPoint first = reversed ? b : a, second = reversed ? a : b;
    Press(first);
    View->MouseMove({ssLeft}, second.X, second.Y);
    EXPECT_TRUE(tool->PointEndSet);
    // A second corner level with the first: refused, the tool waits.
    Press({second.X, first.Y});
    EXPECT_TRUE(tool->Initialised);
    ExpectBox(RD->GetLimitsQuad()[1], 0, 100, 10, 110);
    Press(second);
    const TLimitsQuad& limits = RD->GetLimitsQuad();
    const double tol = 0.05;  // a pixel's worth
    ExpectBox(limits[1], 2, 102, 6, 108, tol);
    EXPECT_NEAR(limits[2].Minimum.x, 2, tol);
    EXPECT_NEAR(limits[2].Maximum.x, 6, tol);
    EXPECT_NEAR(limits[0].Minimum.y, 102, tol);
    EXPECT_NEAR(limits[0].Maximum.y, 108, tol);
    EXPECT_EQ(limits[3].Minimum.x, 45000);
    EXPECT_FALSE(RD->MouseActionDispose(&Command)) << "a finished window zoom leaves the view";
  }
}

TEST_F(StageCapacityGraphTest, PanningTheLowerLeftMovesItsNeighboursAlong) {
  SetLimits(Standard());
  Tool<TMAPanQuad>();
  const TPoint start = Pixel(2, 5, 1000), end = Pixel(2, 3, 800);  // 2 across, 200 up in world units
  View->MouseDown(Qt::LeftButton, {ssLeft}, start.X, start.Y);
  View->MouseMove({ssLeft}, end.X, end.Y);
  View->MouseUp(Qt::LeftButton, {}, end.X, end.Y);
  const TLimitsQuad& limits = RD->GetLimitsQuad();
  // The limits move against the pointer by half its displacement.
  const double tol = 0.05, tolY = 10;
  EXPECT_NEAR(limits[2].Minimum.x, 1, tol);
  EXPECT_NEAR(limits[2].Maximum.x, 11, tol);
  EXPECT_NEAR(limits[2].Minimum.y, 100, tolY);
  EXPECT_NEAR(limits[2].Maximum.y, 2100, tolY);
  EXPECT_EQ(limits[1].Minimum.x, limits[2].Minimum.x) << "the upper left follows across";
  EXPECT_EQ(limits[3].Minimum.y, limits[2].Minimum.y) << "the lower right follows up";
  EXPECT_EQ(limits[1].Minimum.y, 100);
  EXPECT_EQ(limits[0].Minimum.x, 45000);
  EXPECT_TRUE(RD->GetZoomPrevInitialised());
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(StageCapacityGraphTest, CopiedSavedAndPrintedPicturesShowTheGraph) {
  Attach();
  SetLimits(Standard());
  View->Render();
  const QImage picture = View->CopyToBitmap();
  const TPoint point = Pixel(2, 4, 500);
  ASSERT_TRUE(RedAt(picture, point));
  View->CopyToClipboard();
  EXPECT_EQ(Scripted().ClipboardImage(), picture);

  TTempDir dir;
  const QString file = dir.File(QStringLiteral("graph.png"));
  ASSERT_TRUE(View->SaveImageToFile(file));
  const QImage saved(file);
  ASSERT_EQ(saved.size(), QSize(Size, Size));
  EXPECT_TRUE(RedAt(saved, point));

  // Printed to a PDF and read back: red ink in the lower-left quarter of
  // the picture.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.File(QStringLiteral("graph.pdf")));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  Scripted().SetPrinterFactory([&] { return QtPrinterJob(printer); });
  Scripted().Answer(mrOk);
  View->Print();
  SKIP_WITHOUT_PROGRAM("pdftoppm");
  const TProgramResult render = RunProgram(QStringLiteral("pdftoppm"),
                                           {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                            QStringLiteral("-singlefile"), dir.File(QStringLiteral("graph.pdf")),
                                            dir.File(QStringLiteral("page"))});
  ASSERT_EQ(render.ExitCode, 0) << render.Errors.toStdString();
  const QImage page(dir.File(QStringLiteral("page.png")));
  ASSERT_FALSE(page.isNull());
  // The square picture spans the page's width from the top.
  int redLeftLow = 0, redRightHigh = 0;
  for (int y = 0; y < page.width(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (!(c.red() > 200 && c.green() < 80 && c.blue() < 80)) continue;
      if (x < page.width() / 2 && y > page.width() / 2) ++redLeftLow;
      if (x > page.width() / 2 && y < page.width() / 2) ++redRightHigh;
    }
  EXPECT_GT(redLeftLow, 0);
  EXPECT_GT(redRightHigh, 0);
  SaveWindowScreenshot(*Window, QStringLiteral("StageCapacityGraph"));
}

}  // namespace
