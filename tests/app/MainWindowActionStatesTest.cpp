// Which commands the main window offers while it works: during a run and
// during a file operation the project and result files, the checks, the
// vector generation and the data dialogs rest, and they come back when the
// work ends. A new project empties the 2D and stage-capacity graphs; the
// surfaces an import leaves without nodes go without the stage-capacity
// graph keeping results that went with them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/FrmVeskTD.h"
#include "core/FilesMenu.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "render/GLRender2D.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/BasinLandXML.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "views/GLRenderSC.h"

namespace MainWindowActionStatesTest {

// The window with a look inside the loading step of a file command.
class TFrmVeskTDWatched : public TFrmVeskTD {
 public:
  using TFrmVeskTD::TFrmVeskTD;
  void FinaliseDataLoad() override {
    if (DuringLoad) DuringLoad();
    TFrmVeskTD::FinaliseDataLoad();
  }
  std::function<void()> DuringLoad;
};

// An action with its states while a run works and during a file operation
// (after both it is on again).
struct TRow {
  QAction* Action;
  bool DuringRun, DuringFileOperation;
};

enum TWork { wNone, wRun, wFileOperation };

class MainWindowActionStates : public ::testing::Test {
 protected:
  void SetUp() override {
    MainWindowRun::KeepGLDriverLoaded();
    Scripted().Reset();
    Form.reset(TFrmData::Create<TFrmVeskTDWatched>(QString()));
    Form->resize(1100, 800);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    if (Form) Form->WaitForRun();
    Scripted().SetServingUIThread(false);
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // The basin project, as if saved as basin.vsk, in the automatic mode.
  void OpenBasin() {
    ASSERT_TRUE(TDBasinProject::Build(*Form->ModelTD(), Dir.File(QStringLiteral("basin.xml"))));
    Form->FinaliseDataLoad();
    Form->FilesMenu()->SetDataFileName(Dir.File(QStringLiteral("basin.vsk")));
    Form->SetRunMode(drmAutomatic);
    Form->SetDataChanged(false);
  }
  // Run, the window's events served until the run task has ended; Step runs
  // once per pass while the task works.
  void RunAndWait(const std::function<void()>& Step) {
    Scripted().SetServingUIThread(true);
    Form->actRun->trigger();
    while (Form->RunTaskActive()) {
      Platform().ProcessMessages();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (Step) Step();
    }
    Form->WaitForRun();
    Scripted().SetServingUIThread(false);
  }
  // The commands a user could start while the window works.
  std::vector<TRow> Rows() const {
    return {{Form->actRun, true, false},
            {Form->actTDResults, true, false},
            {Form->actFileOpen, false, false},
            {Form->actFileSave, false, false},
            {Form->actNewProject, false, false},
            {Form->actTDOpenResultFile, false, false},
            {Form->actTDLoadResults, false, false},
            {Form->actTDSaveResultFile, false, false},
            {Form->actVerify, false, false},
            {Form->actVerifyAllData, false, false},
            {Form->actRunSetManual, false, false},
            {Form->actRunSetAutomaticLift, false, false},
            {Form->actGenerateAllVectors, false, false},
            {Form->actGenerateChangedVectors, false, false},
            {Form->TDAction(QStringLiteral("actTargetTonnage")), false, false},
            {Form->TDAction(QStringLiteral("actBeachProfileNonLinear")), false, false}};
  }
  std::vector<bool> States() const {
    std::vector<bool> states;
    for (const TRow& row : Rows()) states.push_back(row.Action->isEnabled());
    return states;
  }
  void ExpectStates(const std::vector<bool>& Seen, TWork Work) const {
    const std::vector<TRow> rows = Rows();
    ASSERT_EQ(Seen.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const bool expected = Work == wRun ? rows[i].DuringRun : Work == wFileOperation ? rows[i].DuringFileOperation : true;
      EXPECT_EQ(Seen[i], expected) << rows[i].Action->objectName().toStdString();
    }
  }

  TTempDir Dir;
  std::unique_ptr<TFrmVeskTDWatched> Form;
};

// While a run works only Run (its stop) and the results page stay on; the
// raise box rests too. All of it comes back when the run ends.
TEST_F(MainWindowActionStates, ARunKeepsTheCommandsOffUntilItEnds) {
  OpenBasin();
  ExpectStates(States(), wNone);
  std::vector<bool> during;
  bool raiseBoxDuring = true;
  Form->RunUpdated = [&] {
    if (!during.empty()) return;
    during = States();
    raiseBoxDuring = Form->cbxRaise->isEnabled();
    Form->RequestRunStop();
  };
  RunAndWait({});
  Form->RunUpdated = nullptr;
  ASSERT_FALSE(during.empty()) << "the run never reported";
  ExpectStates(during, wRun);
  EXPECT_FALSE(raiseBoxDuring);
  EXPECT_FALSE(Form->GetWorking());
  ExpectStates(States(), wNone);
  EXPECT_EQ(Form->cbxRaise->isEnabled(), Form->cbxRaise->count() > 1);
}

// File | New Project: while it replaces the project the commands rest, Run
// and the results page too, and the graphs hold nothing of the project that
// went.
TEST_F(MainWindowActionStates, ANewProjectKeepsTheCommandsOffAndEmptiesTheGraphs) {
  OpenBasin();
  // Results in the stage-capacity graph, a profile in the 2D graph.
  Form->RunUpdated = [&] { Form->RequestRunStop(); };
  RunAndWait({});
  Form->RunUpdated = nullptr;
  ASSERT_TRUE(Form->SurfaceModel()->HasDepositionResults());
  ASSERT_NE(Form->RDStageCapacity->ListRaiseFill(), nullptr);
  Form->TDAction(QStringLiteral("actBeachProfiles"))->trigger();
  const IRender* profile = dynamic_cast<const IRender*>(Form->ModelTD()->Profiles->GetDataArray(0));
  ASSERT_NE(profile, nullptr);
  ASSERT_TRUE(Form->RD2DView->HasDataList(profile));

  // A command nested in the file operation ends its own work: the run
  // commands stay off until the file operation ends too.
  std::vector<bool> during;
  std::vector<QAction*> onAfterNestedWork;
  Form->DuringLoad = [&] {
    during = States();
    Form->SetWorking(true);
    Form->SetWorking(false);
    for (QAction* action : {Form->actRun, Form->actVerify, Form->actRunSetManual, Form->actGenerateAllVectors,
                            Form->TDAction(QStringLiteral("actTargetTonnage"))})
      if (action->isEnabled()) onAfterNestedWork.push_back(action);
  };
  Scripted().Answer(mrYes);
  Form->actNewProject->trigger();
  Form->DuringLoad = nullptr;
  ASSERT_FALSE(during.empty()) << "the new project was not loaded";
  ExpectStates(during, wFileOperation);
  EXPECT_TRUE(onAfterNestedWork.empty()) << onAfterNestedWork.front()->objectName().toStdString();
  ExpectStates(States(), wNone);
  EXPECT_FALSE(Form->RD2DView->HasDataList(profile));
  EXPECT_EQ(Form->RDStageCapacity->ListRaiseFill(), nullptr);
}

// A terrain imported into a new project: the new project's empty deposition
// surface goes, the imported one takes its place, and the stage-capacity
// graph shows the results of that one rather than of the surface that went.
TEST_F(MainWindowActionStates, SurfacesWithoutNodesGoAndTheGraphFollowsTheDepositionSurface) {
  const TSurfaceDeposition* empty = Form->ModelTD()->DepositionSurface();
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(Form->RDStageCapacity->ListRaiseFill(), empty->DepositionResults.get());
  const QString xml = Dir.File(QStringLiteral("basin.xml"));
  WriteBasinLandXML(xml);
  ASSERT_EQ(Form->XMLImport(xml), 1);
  TArraySurfaceDeposition* surfaces = Form->ModelTD()->SurfaceModelArray();
  ASSERT_EQ(surfaces->Count(), 1);
  const TSurfaceDeposition* imported = Form->ModelTD()->DepositionSurface();
  ASSERT_NE(imported, nullptr);
  EXPECT_FALSE(imported->IsNull());
  EXPECT_EQ(Form->RDStageCapacity->ListRaiseFill(), imported->DepositionResults.get());

  // With every surface holding nodes nothing goes and the graph stays.
  Form->DisposeNullSurfaces();
  EXPECT_EQ(surfaces->Count(), 1);
  EXPECT_EQ(Form->RDStageCapacity->ListRaiseFill(), imported->DepositionResults.get());
}

}  // namespace MainWindowActionStatesTest
