// The result summary after a run, in the 3-D view framed on the model, at
// the window's smallest usual size and at a large one: inside the view,
// clear of the legend, and no wider than its text asks.
#include <QApplication>

#include "app/ui/TDEnvironmentSettings.h"
#include "core/ui/FmeResultSummary.h"
#include "deposition/run/SettingsTDRun.h"
#include "render/GLRenderSphere.h"
#include "render/Legend.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

namespace {

class MainWindowSummaryPlace : public MainWindowRun::MainWindowRunTest {
 protected:
  QRect Legend() const {
    const TLegend* legend = Form->RDDTM ? Form->RDDTM->GetLegend() : nullptr;
    if (!legend || !legend->GetVisible()) return {};
    const TRect box = legend->GetBoxRect();
    return {box.Left, box.Top, box.Width(), box.Height()};
  }
};

TEST_F(MainWindowSummaryPlace, InsideTheViewClearOfTheLegend) {
  Form->EnvironmentOptionsTD()->ShowResultSummaryOnRun = true;
  Form->SurfaceModel()->RunOptions()->ResultSummaryShow = true;
  SetMode(drmAutomatic);
  MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Run"))); });
  ASSERT_GT(Results().Count(), 0);
  for (const QSize size : {QSize(900, 640), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    Form->resize(size);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("3-D")));
    ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Zoom Extents")));
    Form->GLView->repaint();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    TFmeResultSummary* summary = Form->FmeResultSummary();
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->isVisible());
    const QRect placed = summary->geometry();
    EXPECT_TRUE(Form->GLView->rect().contains(placed));
    EXPECT_FALSE(placed.intersects(Legend()));
    EXPECT_LE(placed.width(), summary->sizeHint().width() + 2) << "fitted to its text";
    User::Screenshot(*Form, QStringLiteral("result-summary-%1").arg(size.width()));
  }
}

}  // namespace
