// The raise results of a run in the four-quadrant stage-capacity graph of
// the views: drawn in each quadrant of a view, framed on their own
// quantities, and redrawn on other quantities chosen in the graph's
// settings.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTest>

#include "core/SpecialFolders.h"
#include "deposition/run/ListRaiseFill.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "views/DlgSCViewSettings.h"
#include "views/GLRenderSC.h"
#include "views/View.h"

using namespace RaiseFillTesting;

namespace {

// The software GL driver stays loaded to the end of the program, so that the
// leak check at exit can name it (its own allocations are suppressed by the
// library's name); the window system would unload it with the last context.
class StageCapacityResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    SavedAppData = AppDataFolder;
    AppDataFolder = IncludeTrailingPathDelimiter(Home.Path());
    Window = std::make_unique<QWidget>();
    View = new TViewGL(Window.get(), clWhite, nullptr);
    View->setGeometry(0, 0, Size, Size);
    Window->resize(Size, Size);
    Window->show();
    ASSERT_TRUE(User::WaitExposed(Window.get()));
    View->OpenGLInit();
    ASSERT_TRUE(View->MakeCurrent());
    List = std::make_unique<TListRaiseFill>(&Model.Embankments, &Model.Materials);
    // Four raises: area 20 to 200, fill time 40 to 100, cumulative volume
    // 10 to 100 (rising), cumulative tonnage 110 to 20 (falling).
    TDepositionPaintOptions& paint = *List->RenderData();
    paint.XPos = ooLiftArea;
    paint.XNeg = ooFillTime;
    paint.YPos = ooCumulativeVolume;
    paint.YNeg = ooCumulativeTons;
    paint.Pen.Color = 0xFF0000;  // blue
    paint.Size = 7;
    for (int i = 0; i < 4; ++i) {
      auto* raise = static_cast<TRaiseFill*>(List->Add());
      raise->Area = 20 + 60 * i;
      raise->TotalFill.FillTime = 40 + 20 * i;
      raise->TotalFill.CumulativeVolume = 10 + 30 * i;
      raise->TotalFill.CumulativeTonnage = 110 - 30 * i;
    }
    // As the main window does: the graph made, shown, the results attached
    // and framed.
    RD = std::make_shared<TGLRenderSC>(TGLRenderSC::BackgroundColour, nullptr);
    View->SetRenderData(RD);
    View->SetGLViewport();
    RD->SetListRaiseFill(List.get());
    RD->ZoomExtents();
  }
  void TearDown() override {
    if (View->MakeCurrent()) {
      RD->RemoveAllData();
      List.reset();
    }
    View->SetRenderData(nullptr);
    RD.reset();
    Window.reset();
    AppDataFolder = SavedAppData;
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Blue ink within two pixels of the window pixel of a world point in a
  // quadrant.
  bool BlueAt(const QImage& Picture, int Quadrant, double X, double Y) {
    const TPoint3D gl = RD->GetRD(Quadrant)->GLLocation({float(X), float(Y), 0});
    const int px = static_cast<int>(std::lround((gl.X + 1) * Size * 0.5)), py = static_cast<int>(std::lround((1 - gl.Y) * Size * 0.5));
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QColor c = Picture.pixelColor(px + dx, py + dy);
        if (c.blue() > 200 && c.red() < 80 && c.green() < 80) return true;
      }
    return false;
  }

  static constexpr int Size = 400;
  TTempDir Home;
  QString SavedAppData;
  TRaiseModel Model;
  std::unique_ptr<QWidget> Window;
  TViewGL* View = nullptr;
  std::unique_ptr<TListRaiseFill> List;
  std::shared_ptr<TGLRenderSC> RD;
};

TEST_F(StageCapacityResultsTest, RaisesAreDrawnInTheirQuadrantsAndFollowTheChosenQuantities) {
  const TLimitsQuad& limits = RD->GetLimitsQuad();
  // Framed on each quadrant's two quantities.
  EXPECT_LE(limits[0].Minimum.x, 20);
  EXPECT_GE(limits[0].Maximum.x, 200);
  EXPECT_LE(limits[1].Minimum.x, 40);
  EXPECT_GE(limits[1].Maximum.x, 100);
  EXPECT_GE(limits[2].Maximum.y, 110);
  View->Render();
  QImage picture = View->CopyToBitmap();
  // The third raise: area 140, fill time 80, volume 70, tonnage 50.
  EXPECT_TRUE(BlueAt(picture, 0, 140, 70));
  EXPECT_TRUE(BlueAt(picture, 1, 80, 70));
  EXPECT_TRUE(BlueAt(picture, 2, 80, 50));
  EXPECT_TRUE(BlueAt(picture, 3, 140, 50));

  // The settings put the fill time on the positive X half-axis as well: the
  // upper-right quadrant draws the raise at fill time 80 once the view is
  // framed again.
  {
    TDlgSCViewSettings dialog(Window.get(), View, RD->Grids(), RD.get(), List.get());
    dialog.cbxParamXAxisPos->setCurrentIndex(ooFillTime);
    EXPECT_EQ(List->RenderData()->XPos, ooFillTime);
  }
  RD->ZoomExtents();
  View->Render();
  picture = View->CopyToBitmap();
  EXPECT_TRUE(BlueAt(picture, 0, 80, 70));
  EXPECT_TRUE(BlueAt(picture, 3, 80, 50));
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    Window->screen()->grabWindow(Window->winId()).save(QDir(folder).filePath(QStringLiteral("StageCapacityResults.png")));
  }
}

}  // namespace
