// The result summary floats over the view beside the legend, both in the
// upper right: the summary keeps clear of the legend at every window size,
// shows the last raise of a run and its values whole, and is closed and
// opened again from the View menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>

#include "app/ui/TDEnvironmentSettings.h"
#include "core/SysUtils.h"
#include "core/ui/FmeResultSummary.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/SettingsTDRun.h"
#include "deposition/run/ui/FmeResultSummaryVeskTD.h"
#include "render/GLRenderSphere.h"
#include "render/Legend.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace {

QRect LegendBox(TFrmVeskTD& Form) {
  const TLegend* legend = Form.RDDTM ? Form.RDDTM->GetLegend() : nullptr;
  if (!legend || !legend->GetVisible()) return {};
  const TRect box = legend->GetBoxRect();
  return {box.Left, box.Top, box.Width(), box.Height()};
}

}  // namespace

TEST(ResultSummaryPlace, ClearOfTheBoxKeptInTheCorner) {
  // A 200 x 150 panel; the legend 150 x 200 in the upper right corner of an
  // 800 x 600 view unless a case says otherwise.
  struct TCase {
    const char* Name;
    QSize View;
    QRect Keep;
    QPoint Expected;
  };
  const QSize panel(200, 150);
  const TCase cases[] = {
      {"no legend", {800, 600}, {}, {596, 4}},
      {"legend elsewhere", {800, 600}, {20, 20, 100, 100}, {596, 4}},
      {"under the legend", {800, 600}, {630, 20, 150, 200}, {596, 224}},
      {"no room under it: beside it", {800, 300}, {630, 20, 150, 200}, {426, 4}},
      {"just room under it", {800, 378}, {630, 20, 150, 200}, {596, 224}},
      {"room for neither: the top left", {300, 300}, {130, 20, 150, 200}, {4, 4}},
      {"a view narrower than the panel", {150, 100}, {}, {0, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QPoint at = TFmeResultSummary::PlaceClearOf(c.View, panel, c.Keep);
    EXPECT_EQ(at, c.Expected);
    if (c.Expected != QPoint(4, 4) && !c.Keep.isEmpty()) { EXPECT_FALSE(QRect(at, panel).intersects(c.Keep)); }
  }
}

// After a run the summary and the legend share the view's upper right; at
// each window width the summary stays clear of the legend and inside the
// view, also once the legend changes size without the window doing so.
TEST_F(MainWindowRunTest, ResultSummaryKeepsClearOfTheLegend) {
  Form->EnvironmentOptionsTD()->ShowResultSummaryOnRun = true;
  Form->SurfaceModel()->RunOptions()->ResultSummaryShow = true;
  SetMode(drmAutomatic);
  RunAndWait();
  ASSERT_GT(Results().Count(), 0);
  TFmeResultSummary* summary = Form->FmeResultSummary();
  ASSERT_NE(summary, nullptr);

  const auto settle = [&] {
    Form->GLView->repaint();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  for (const int width : {1100, 800, 1400, 640}) {
    SCOPED_TRACE(width);
    Form->resize(width, 800);
    settle();
    ASSERT_TRUE(summary->isVisible());
    const QRect legend = LegendBox(*Form);
    ASSERT_FALSE(legend.isEmpty()) << "the run's view shows a legend";
    const QRect placed = summary->geometry();
    EXPECT_FALSE(placed.intersects(legend)) << "summary " << placed.x() << ", " << placed.y() << " " << placed.width()
                                            << " x " << placed.height() << "; legend " << legend.x() << ", "
                                            << legend.y() << " " << legend.width() << " x " << legend.height();
    EXPECT_TRUE(Form->GLView->rect().contains(placed));
    // Wide enough for the run's values: no caption or value cut short.
    EXPECT_GE(placed.width(), summary->sizeHint().width());
    if (width == 1100) SaveScreenshot(*Form, QStringLiteral("result-summary-beside-legend"));
  }

  // The legend gone: the summary goes back to the corner at the next drawing.
  Form->resize(1100, 800);
  settle();
  Form->RDDTM->GetLegend()->SetVisible(false);
  settle();
  EXPECT_EQ(summary->pos(), QPoint(Form->GLView->width() - summary->width() - 4, 4));
  Form->RDDTM->GetLegend()->SetVisible(true);
  settle();
  EXPECT_FALSE(summary->geometry().intersects(LegendBox(*Form)));
}
// At the window's default size: a run of one raise shows that raise in the
// summary when it ends, and the summary closed and opened again from the
// View menu shows its values whole, the date not cut at the panel's edge.
TEST_F(MainWindowRunTest, ResultSummaryShowsTheLastRaiseWhole) {
  Form->EnvironmentOptionsTD()->ShowResultSummaryOnRun = true;
  Form->SurfaceModel()->RunOptions()->ResultSummaryShow = true;
  Form->FitToScreen();
  Form->ModelTD()->RaiseElevs->Intervals->Items(0) = 1;
  SetMode(drmAutomatic);
  RunAndWait();
  ASSERT_EQ(Results().Count(), 1);
  const QString date = FormatDateTime(QStringLiteral("dd mmm yyyy"), Results().Raise(0)->EndDate);
  const QString caption = User::Caption(Form->Action(QStringLiteral("actResultSummaryView"))->text());
  const auto check = [&](const char* When) {
    SCOPED_TRACE(When);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* summary = dynamic_cast<TFmeResultSummaryVeskTD*>(Form->FmeResultSummary());
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->lblDateValue->text(), date);
    EXPECT_EQ(summary->lblCumulativeTonnageValue->text(), FormatFloat(QStringLiteral("#,##0"), Results().Raise(0)->TotalTonnage()));
    EXPECT_GE(summary->width(), summary->sizeHint().width());
    for (QLabel* value : {summary->lblDateValue, summary->lblCumulativeTonnageValue}) {
      EXPECT_GE(value->width(), value->sizeHint().width()) << value->text().toStdString();
      EXPECT_TRUE(summary->rect().contains(QRect(value->mapTo(summary, QPoint(0, 0)), value->size())));
    }
    EXPECT_TRUE(Form->GLView->rect().contains(summary->geometry()));
  };
  check("after the run");
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("View"), caption}));
  EXPECT_EQ(Form->FmeResultSummary(), nullptr);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("View"), caption}));
  check("opened again");
  User::Screenshot(*Form, QStringLiteral("result-summary-one-raise"));
}
