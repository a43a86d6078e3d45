// The elevation legend of the main window shows the range of the terrain as
// it arrives: the deposition wizard's survey triangulated, and a project
// saved and opened again. Each path is taken through what the window shows,
// and the legend is read as drawn.
#include <QApplication>
#include <QFile>
#include <QTest>
#include <cmath>

#include "app/ui/FrmWizardTD.h"
#include "core/IntervalShading.h"
#include "deposition/run/SurfaceDeposition.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "surface/ListElementSurface.h"
#include "tests/app/BowlSurvey.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/UserDriver.h"
#include "views/View.h"

namespace {

// The bowl survey in Dir.
QString WriteBowl(const TTempDir& Dir) {
  const QString name = Dir.File(QStringLiteral("survey.csv"));
  EXPECT_TRUE(WriteBowlSurvey(name));
  return name;
}

class MainWindowLegendRange : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (Form) Form->WaitForRun();
    Scripted().SetServingUIThread(false);
    MainWindowFixture::TearDown();
  }
  // The legend's elevation bar after the view has drawn.
  TValueBar& Bar() {
    Form->GLView->Render();
    QApplication::processEvents();
    return *Form->RDDTM->ElevationBar;
  }
  // The legend shows the terrain's own elevations: its range holds them
  // and is not much wider (the automatic shading adds 30 % each side and
  // rounds), its labels start at its bottom, and the terrain colours by
  // the range shown.
  void ExpectOwnRange(ISurface3D& Terrain, const std::string& Where) {
    TListNode3D& nodes = *Terrain.GetNodes();
    const std::vector<float> z = nodes.ZCoOrdRange();
    const double low = z[0], high = z[1];
    TValueBar& bar = Bar();
    ASSERT_NE(bar.GLInterval(), nullptr) << Where;
    EXPECT_TRUE(Form->RDDTM->LegendElevationBar->GetVisible()) << Where;
    const TLimits shown = bar.ElevationRange();
    EXPECT_LE(shown.Min, low) << Where;
    EXPECT_GE(shown.Max, high) << Where;
    EXPECT_LT(shown.Max - shown.Min, 2 * (high - low) + 2) << Where << ": " << shown.Min << " to " << shown.Max;
    ASSERT_FALSE(bar.Text.empty()) << Where;
    EXPECT_EQ(bar.Text.front().Value(), shown.Min) << Where;
    const TIntervalShading& shading = *Terrain.GetElements()->ElementOptions()->IntervalData;
    EXPECT_EQ(shading.StartElevation(), shown.Min) << Where;
    EXPECT_EQ(shading.EndElevation(), shown.Max) << Where;
  }
  void Next(TFrmWizardTD& Wizard) {
    ASSERT_TRUE(User::WizardStep(Wizard, [this] { Form->WaitForSurfaceTasks(); }));
  }
};

TEST_F(MainWindowLegendRange, TheWizardsSurveyAndTheProjectOpenedAgain) {
  Open();
  ASSERT_TRUE(User::Menu(*Form, {"Tools", "Wizards", "Deposition Wizard"}));
  TFrmWizardTD* wizard = Form->DepositionWizard();
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(User::WaitExposed(wizard));
  TSurfaceDeposition& terrain = *Form->ModelTD()->DepositionSurface();
  Scripted().AnswerOpen({WriteBowl(Dir)});
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("CSV (Comma Delimited)")));
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(terrain.GetNodesSurface()->Count(), 441);
  // Audit Nodes, then Refine Elements triangulates the survey.
  Next(*wizard);
  Next(*wizard);
  ASSERT_EQ(terrain.GetElements()->Count(), 800);
  ExpectOwnRange(terrain, "the wizard's survey");
  SaveWindowScreenshot(*Form, QStringLiteral("legend-wizard-survey"));
  const TLimits made = Bar().ElevationRange();
  wizard->close();

  // Saved, closed and opened again: the range stored with the project.
  const QString project = Dir.File(QStringLiteral("bowl.vsk"));
  Scripted().AnswerSave(project);
  ASSERT_TRUE(User::Menu(*Form, {"File", "Save As"}));
  Form.reset();
  Open(project);
  TSurfaceDeposition& opened = *Form->ModelTD()->DepositionSurface();
  ASSERT_EQ(opened.GetElements()->Count(), 800);
  ExpectOwnRange(opened, "the project opened again");
  EXPECT_EQ(Bar().ElevationRange().Min, made.Min);
  EXPECT_EQ(Bar().ElevationRange().Max, made.Max);
  SaveWindowScreenshot(*Form, QStringLiteral("legend-project-opened"));
}

}  // namespace
