// The elevation legend after a deposition run started from the Run button,
// and after the run's result file is opened again from the Results menu:
// it spans the basin the run deposited in, never the 0 to 100 of a shading
// nobody set.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <cmath>

#include "core/IntervalShading.h"
#include "render/GLRenderSphere.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

namespace {

class MainWindowRunLegend : public MainWindowRun::MainWindowRunTest {
 protected:
  // The legend's elevation bar as the view has just drawn it.
  TValueBar& Bar() {
    Form->GLView->repaint();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return *Form->RDDTM->ElevationBar;
  }
  // The bar shows the deposition surface as drawn: its range holds the
  // surface's elevations at the raise shown (not much wider: the automatic
  // shading adds 30 % each side and rounds), its lowest label stands at its
  // bottom, and the surface is coloured by the shading the bar shows.
  void ExpectSurfaceRange(const std::string& Where) {
    TSurfaceDeposition& surface = *Form->ModelTD()->DepositionSurface();
    const std::vector<float> z = surface.GetNodes()->ZCoOrdRange();
    ASSERT_EQ(z.size(), 2u) << Where;
    TValueBar& bar = Bar();
    ASSERT_NE(bar.GLInterval(), nullptr) << Where;
    EXPECT_TRUE(Form->RDDTM->LegendElevationBar->GetVisible()) << Where;
    const TLimits shown = bar.ElevationRange();
    EXPECT_FALSE(shown.Min == 0 && shown.Max == 100) << Where << ": the shading nobody set";
    EXPECT_LE(shown.Min, z[0]) << Where;
    EXPECT_GE(shown.Max, z[1]) << Where;
    EXPECT_LT(shown.Max - shown.Min, 2 * (z[1] - z[0]) + 2) << Where << ": " << shown.Min << " to " << shown.Max;
    ASSERT_FALSE(bar.Text.empty()) << Where;
    EXPECT_EQ(bar.Text.front().Value(), shown.Min) << Where;
    EXPECT_EQ(bar.GLInterval()->MinValue(), shown.Min) << Where;
    EXPECT_EQ(bar.GLInterval()->MaxValue(), shown.Max) << Where;
  }
};

TEST_F(MainWindowRunLegend, SpansTheBasinAfterARunAndInTheReopenedResults) {
  ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Run"), QStringLiteral("Automatic - Sequence")));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Run"))); });
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  ASSERT_TRUE(QFile::exists(ResultFile()));
  ExpectSurfaceRange("after the run");
  User::Screenshot(*Form, QStringLiteral("legend-after-run"));

  // The result file opened again, as a user does after a restart.
  Form->SetDataChanged(false);
  Scripted().AnswerOpen({ResultFile()});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  ExpectSurfaceRange("the result file opened");
  User::Screenshot(*Form, QStringLiteral("legend-result-file-opened"));

  // Another raise chosen: the legend keeps to the surface shown.
  ASSERT_GT(Form->cbxRaise->count(), 1);
  ASSERT_TRUE(User::Choose(*Form->cbxRaise, Form->cbxRaise->itemText(1)));
  ExpectSurfaceRange("the first raise shown");
}

// Clear Deposition Results after a run: the terrain is back on its ground,
// and the legend shows what is drawn (the ground's elevations, no depth of
// the results cleared); the caption still names the project; the Undo
// command says why there is nothing to undo.
TEST_F(MainWindowRunLegend, ClearedResultsLeaveTheGroundsLegendAndTheProjectNamed) {
  ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Run"), QStringLiteral("Automatic - Sequence")));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Run"))); });
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  Bar();
  ASSERT_NE(Form->RDDTM->DepthBar->GLInterval(), nullptr) << "the run's legend shows the depth deposited";
  ASSERT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.res"));
  EXPECT_TRUE(User::MenuState(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo (history ended by the deposition run)")})
                  .Found);

  ASSERT_TRUE(User::Menu(
      *Form, {QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Clear Deposition Results")}));
  EXPECT_EQ(Results().Count(), 0);
  ExpectSurfaceRange("the results cleared");
  EXPECT_EQ(Form->RDDTM->DepthBar->GLInterval(), nullptr) << "the depth of the results cleared";
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.vsk"));
  const User::TItemState undo = User::MenuState(
      *Form, {QStringLiteral("Edit"), QStringLiteral("Undo (history ended by Clear Deposition Results)")});
  EXPECT_TRUE(undo.Found && !undo.Enabled) << undo.Why.toStdString();
  User::Screenshot(*Form, QStringLiteral("legend-results-cleared"));
}

// The project saved over its run's results (the nodes on the ground the
// results were deposited on) and the terrain of the last raise saved as a
// project of its own, each opened again. The project without its results
// (declined) shows its ground by elevation, and no depth in its legend,
// since nothing is coloured by one; with its results, or as the raise's
// terrain over that ground, the depth deposited is drawn and in the legend.
TEST_F(MainWindowRunLegend, AReopenedProjectShowsADepthOnlyWhereOneIsDrawn) {
  ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Run"), QStringLiteral("Automatic - Sequence")));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Run"))); });
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  const QString raise = Dir.File(QStringLiteral("basin (Raise No %1).vsk").arg(TDBasinProject::FullRunRaises));
  Scripted().AnswerSave(raise);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  ASSERT_TRUE(QFile::exists(raise));
  Scripted().AnswerSave(Project());
  Scripted().Answer(mrYes);  // "File Exists"
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  ASSERT_TRUE(Scripted().AllAnswered());

  const struct {
    const char* Name;
    QString File;
    TModalResult Offer;  // mrNone: none made
    bool Depth;
  } cases[] = {
      {"results declined", Project(), mrNo, false},
      {"results loaded", Project(), mrYes, true},
      {"the raise's terrain", raise, mrNone, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    Form->SetDataChanged(false);
    Scripted().AnswerOpen({c.File});
    if (c.Offer != mrNone) Scripted().Answer(c.Offer);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
    ASSERT_TRUE(Scripted().AllAnswered());
    TListNodeSurface& nodes = *Form->ModelTD()->DepositionSurface()->Nodes();
    // A node is coloured by the value set shown where it stands off it.
    const int shown = nodes.ValueIndex();
    int coloured = 0;
    for (int i = 0; i < nodes.Count(); ++i)
      coloured += shown >= 0 && std::fabs(nodes.GetNode(i)->GetValueDelta(shown)) > 0.01f ? 1 : 0;
    EXPECT_EQ(shown >= 0, c.Depth) << "the set shown";
    EXPECT_EQ(coloured > 0, c.Depth) << coloured << " nodes coloured by depth";
    ExpectSurfaceRange(c.Name);
    EXPECT_EQ(Form->RDDTM->DepthBar->GLInterval() != nullptr, c.Depth) << "the legend's depth";
  }
}

}  // namespace
