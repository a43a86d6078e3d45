// Deposition runs from the main window as a user drives them: the Run
// command over the basin project, Escape stepping the run mode through its
// stop cycle while the window stays live, the result file the run wrote
// (its offsets and index records read by python3), run images read by PIL;
// the run-mode commands; a cancelled result-file choice and a start that
// fails, both ending with the window idle. Which commands rest while a run
// or a file operation works; the graphs a new project empties; the surfaces
// without nodes that go from under the stage-capacity graph.
#include <QAction>
#include <QComboBox>
#include <QDirIterator>

#include "app/ui/TDEnvironmentSettings.h"
#include "core/FileVerify.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/run/SettingsTDRun.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/ExternalProgram.h"
#include "render/GLRender2D.h"
#include "views/GLRenderSC.h"

using namespace MainWindowRun;

namespace {

const QString Running = QStringLiteral("Running Deposition Model");
const QString CancelRaise = QStringLiteral("Cancelling Model Run - Waiting for raise to complete");
const QString CancelVector = QStringLiteral("Cancelling Model Run - Waiting for vector deposition to complete");

// The result file as another program reads it: the header string, the
// embankment and index offsets, the chain of index records (next offset,
// raise index) up to the raise block, whose start the last four bytes hold.
// Prints the raise indices, "0" first.
const char* ResultOffsets = R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
n = struct.unpack_from('<i', data, 0)[0]
header = data[4:4 + n].decode('latin-1')
assert header.startswith('Vesk Result File 1.27'), header
embankments, first = struct.unpack_from('<ii', data, 4 + n)
block = struct.unpack_from('<i', data, len(data) - 4)[0]
assert 4 + n + 8 <= embankments <= first <= block < len(data)
indices = ['0']
position = first
while position < block:
    following, index = struct.unpack_from('<ii', data, position)
    assert position < following <= block
    indices.append(str(index))
    position = following
print(' '.join(indices))
)";

}  // namespace

// A run in the automatic mode: Escape three times goes 1 -> 6 -> 10 -> 1 with
// the status texts of each state and withdraws the stop; once the first
// raise is stored, Escape once more stops the run after the raise going on.
// The window takes the keys while the run goes. The run leaves the sequence mode, the
// result file named after the project with "0" and each stored raise, and
// the window on that file.
TEST_F(MainWindowRunTest, AutomaticRunStopsByEscapeAndLeavesItsResultFile) {
  SetMode(drmAutomatic);
  std::vector<std::pair<int, QString>> seen;
  bool cycled = false, stopped = false;
  int raisesAtStop = 0;
  // Keys reach the window while the run goes: at its first update (the run
  // waits meanwhile) three presses cycle the stop states; once a raise is
  // stored one more asks the run to stop.
  Form->RunUpdated = [&] {
    if (!cycled) {
      cycled = true;
      for (int i = 0; i < 3; ++i) {
        QTest::keyClick(Form->GLView, Qt::Key_Escape);
        seen.emplace_back(Form->RunData()->RunMode(), Form->StatusMessage());
      }
      SaveScreenshot(*Form, QStringLiteral("run-going"));
    }
    if (stopped || Results().Count() < 1) return;
    stopped = true;
    raisesAtStop = Results().Count();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_EQ(Form->RunData()->RunMode(), drmAutomaticCancel);
  };
  RunAndWait();
  Form->RunUpdated = nullptr;
  ASSERT_TRUE(cycled);
  ASSERT_TRUE(stopped) << "the run ended before a raise was seen";
  EXPECT_EQ(seen, (std::vector<std::pair<int, QString>>{
                      {drmAutomaticCancel, CancelRaise}, {drmAutomaticCancelImmediate, CancelVector}, {drmAutomatic, Running}}));

  // The raise going on at the stop was completed, then the run stopped.
  EXPECT_GE(Results().Count(), raisesAtStop);
  EXPECT_LE(Results().Count(), raisesAtStop + 1);
  EXPECT_LT(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  EXPECT_FALSE(Form->Running());
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_TRUE(Form->actRun->isEnabled());
  EXPECT_EQ(Form->FileResultTD()->SaveOption(), fsoNone);
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), ResultFile());
  EXPECT_FALSE(Form->GetDataChanged());

  QStringList expected{QStringLiteral("0")};
  for (int i = 1; i <= Results().Count(); ++i) expected << QString::number(i);
  QStringList listed;
  for (int i = 0; i < Form->cbxRaise->count(); ++i) listed << Form->cbxRaise->itemText(i);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(Form->cbxRaise->currentIndex(), expected.size() - 1);
  EXPECT_TRUE(Form->cbxRaise->isEnabled());
  SaveScreenshot(*Form, QStringLiteral("run-stopped"));

  const QString python = PythonWith("struct");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  const TProgramResult read = RunProgram(python, {QStringLiteral("-c"), QLatin1String(ResultOffsets), ResultFile()});
  ASSERT_EQ(read.ExitCode, 0) << read.Errors.toStdString();
  EXPECT_EQ(read.Output.trimmed(), expected.join(QLatin1Char(' ')));
}

// A run with run images: one image at the start and one per stored raise,
// JPEG files that PIL opens at the view's size.
TEST_F(MainWindowRunTest, RunImagesOpenInPIL) {
  SetMode(drmAutomatic);
  TSettingsTDRun& settings = *Form->SurfaceModel()->RunOptions();
  settings.Image->Checked = true;
  settings.Image->Confirm = false;
  RunAndWait();
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  QStringList images;
  for (QDirIterator it(Dir.Path(), {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    images << it.next();
  images.sort();
  EXPECT_EQ(images.size(), TDBasinProject::FullRunRaises + 1);
  ASSERT_FALSE(images.isEmpty());
  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  const TProgramResult read = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.format, *im.size)\n"),
               images.last()});
  ASSERT_EQ(read.ExitCode, 0) << read.Errors.toStdString();
  EXPECT_EQ(read.Output.trimmed(),
            QStringLiteral("JPEG %1 %2").arg(Form->GLView->width()).arg(Form->GLView->height()));
}

// The raise mode has no stop states: a result-file choice of "Cancel Run"
// must still keep the run from going.
TEST_F(MainWindowRunTest, CancelledResultChoiceRunsNothingInAnyMode) {
  for (TDepositionRunMode mode : {drmManualLift, drmAutomatic}) {
    SCOPED_TRACE(mode);
    SetMode(mode);
    Form->NameProjectFile(QString());
    Form->Session().LetGoOfResultFile();
    Form->SetDataChanged(false);
    // No project name: the file dialog, cancelled, then "Cancel Run".
    Scripted().AnswerSave(QString());
    Scripted().AnswerTask({TFileResult::mrCancelRun});
    RunAndWait();
    EXPECT_EQ(Results().Count(), 0);
    EXPECT_FALSE(Form->Running());
    EXPECT_FALSE(Form->GetWorking());
    EXPECT_EQ(TRunData::BaseMode(Form->RunData()->RunMode()), TRunData::BaseMode(mode));
    EXPECT_TRUE(Form->actRun->isEnabled());
  }
}

// A result file that cannot be created: the error is shown and the window
// goes back to idle.
TEST_F(MainWindowRunTest, AFailedStartEndsTheRunAndSaysWhy) {
  SetMode(drmAutomatic);
  Form->NameProjectFile(Dir.File(QStringLiteral("missing/basin.vsk")));
  Scripted().Answer(mrOk);
  RunAndWait();
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().Type, mtError);
  EXPECT_TRUE(asked.back().Text.contains(QStringLiteral("missing/basin.res"))) << asked.back().Text.toStdString();
  EXPECT_FALSE(Form->Running());
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_EQ(Form->TDRun, nullptr);
  EXPECT_TRUE(Form->actRun->isEnabled());
  EXPECT_TRUE(Form->actTDOpenResultFile->isEnabled());
}

// The run-mode commands: the project changes only when the mode does; the
// mode's action is checked; Run in the cancel state does nothing.
TEST_F(MainWindowRunTest, RunModeCommands) {
  Form->SetRunMode(drmAutomaticLift);
  Form->SetDataChanged(false);
  Form->actRunSetAutomaticLift->trigger();
  EXPECT_FALSE(Form->GetDataChanged());
  Form->actRunSetManual->trigger();
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(Form->RunData()->RunMode(), drmManual);
  EXPECT_TRUE(Form->actRunSetManual->isChecked());

  Form->RunData()->SetRunMode(drmCancel);
  Form->actRun->trigger();
  EXPECT_FALSE(Form->RunTaskActive());
  EXPECT_TRUE(Scripted().Asked().empty());
}

// The result summary opens with a run when both the environment and the
// run's own options ask for it; otherwise the run goes without it.
TEST_F(MainWindowRunTest, ResultSummaryAtRunStartFollowsTheEnvironment) {
  struct TCase {
    bool Environment, RunOption, Shown;
  };
  for (const TCase& c : {TCase{true, true, true}, TCase{false, true, false}, TCase{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.Environment << ' ' << c.RunOption);
    // Each run starts over from the project, without a result file.
    QFile::remove(ResultFile());
    Form->Session().LetGoOfResultFile();
    Form->NameProjectFile(Project());
    Form->ModelTD()->ClearDepositionResults();
    Form->CloseResultSummary();
    Form->EnvironmentOptionsTD()->ShowResultSummaryOnRun = c.Environment;
    Form->SurfaceModel()->RunOptions()->ResultSummaryShow = c.RunOption;
    SetMode(drmAutomatic);
    bool seen = false, shown = false;
    Form->RunUpdated = [&] {
      if (seen) return;
      seen = true;
      shown = Form->FmeResultSummary() != nullptr;
      Form->RequestRunStop();
    };
    RunAndWait();
    Form->RunUpdated = nullptr;
    ASSERT_TRUE(seen);
    EXPECT_EQ(shown, c.Shown);
  }
}

namespace {

// An action with its states while a run works and during a file operation
// (after both it is on again).
struct TActionRow {
  QAction* Action;
  bool DuringRun, DuringFileOperation;
  // Off while no run goes: Stop, which can do nothing then.
  bool Idle = true;
};

enum TWork { wNone, wRun, wFileOperation };

// The commands a user could start while the window works.
std::vector<TActionRow> ActionRows(TFrmVeskTD& Form) {
  return {{Form.actRun, false, false},
          {Form.actRunStop, true, false, false},
          {Form.actTDResults, true, false},
          {Form.actFileOpen, false, false},
          {Form.actFileSave, false, false},
          {Form.actNewProject, false, false},
          {Form.actTDOpenResultFile, false, false},
          {Form.actTDLoadResults, false, false},
          {Form.actTDSaveResultFile, false, false},
          {Form.actVerify, false, false},
          {Form.actVerifyAllData, false, false},
          {Form.actRunSetManual, false, false},
          {Form.actRunSetAutomaticLift, false, false},
          {Form.actGenerateAllVectors, false, false},
          {Form.actGenerateChangedVectors, false, false},
          {Form.TDAction(QStringLiteral("actTargetTonnage")), false, false},
          {Form.TDAction(QStringLiteral("actBeachProfileNonLinear")), false, false}};
}

std::vector<bool> ActionStates(TFrmVeskTD& Form) {
  std::vector<bool> states;
  for (const TActionRow& row : ActionRows(Form)) states.push_back(row.Action->isEnabled());
  return states;
}

void ExpectActionStates(TFrmVeskTD& Form, const std::vector<bool>& Seen, TWork Work) {
  const std::vector<TActionRow> rows = ActionRows(Form);
  ASSERT_EQ(Seen.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool expected =
        Work == wRun ? rows[i].DuringRun : Work == wFileOperation ? rows[i].DuringFileOperation : rows[i].Idle;
    EXPECT_EQ(Seen[i], expected) << rows[i].Action->objectName().toStdString();
  }
}

}  // namespace

// While a run works only Stop and the results page stay on; the
// raise box rests too. All of it comes back when the run ends.
TEST_F(MainWindowRunTest, ARunKeepsTheCommandsOffUntilItEnds) {
  SetMode(drmAutomatic);
  ExpectActionStates(*Form, ActionStates(*Form), wNone);
  std::vector<bool> during;
  bool raiseBoxDuring = true;
  Form->RunUpdated = [&] {
    if (!during.empty()) return;
    during = ActionStates(*Form);
    raiseBoxDuring = Form->cbxRaise->isEnabled();
    Form->RequestRunStop();
  };
  RunAndWait();
  Form->RunUpdated = nullptr;
  ASSERT_FALSE(during.empty()) << "the run never reported";
  ExpectActionStates(*Form, during, wRun);
  EXPECT_FALSE(raiseBoxDuring);
  EXPECT_FALSE(Form->GetWorking());
  ExpectActionStates(*Form, ActionStates(*Form), wNone);
  EXPECT_EQ(Form->cbxRaise->isEnabled(), Form->cbxRaise->count() > 1);
}

// File | New Project: while it replaces the project the commands rest, Run
// and the results page too, and the graphs hold nothing of the project that
// went.
TEST_F(MainWindowRunTest, ANewProjectKeepsTheCommandsOffAndEmptiesTheGraphs) {
  // Results in the stage-capacity graph, a profile in the 2D graph; the
  // caption names the result file.
  SetMode(drmAutomatic);
  Form->RunUpdated = [&] { Form->RequestRunStop(); };
  RunAndWait();
  Form->RunUpdated = nullptr;
  ASSERT_TRUE(Form->SurfaceModel()->HasDepositionResults());
  ASSERT_NE(Form->RDStageCapacity->ListRaiseFill(), nullptr);
  Form->TDAction(QStringLiteral("actBeachProfiles"))->trigger();
  const IRender* profile = dynamic_cast<const IRender*>(Form->ModelTD()->Profiles->GetDataArray(0));
  ASSERT_NE(profile, nullptr);
  ASSERT_TRUE(Form->RD2DView->HasDataList(profile));

  // Seen as the project goes (the caption loses the file's name). A command
  // nested in the file operation ends its own work there: the run commands
  // stay off until the file operation ends too.
  std::vector<bool> during;
  std::vector<QAction*> onAfterNestedWork;
  const QMetaObject::Connection seen = QObject::connect(Form.get(), &QWidget::windowTitleChanged, [&] {
    if (!during.empty() || !Form->FileOperation()) return;
    during = ActionStates(*Form);
    Form->SetWorking(true);
    Form->SetWorking(false);
    for (QAction* action : {Form->actRun, Form->actVerify, Form->actRunSetManual, Form->actGenerateAllVectors,
                            Form->TDAction(QStringLiteral("actTargetTonnage"))})
      if (action->isEnabled()) onAfterNestedWork.push_back(action);
  });
  Scripted().Answer(mrYes);
  Form->actNewProject->trigger();
  QObject::disconnect(seen);
  ASSERT_FALSE(during.empty()) << "the caption never changed during the new project";
  ExpectActionStates(*Form, during, wFileOperation);
  EXPECT_TRUE(onAfterNestedWork.empty()) << onAfterNestedWork.front()->objectName().toStdString();
  ExpectActionStates(*Form, ActionStates(*Form), wNone);
  EXPECT_FALSE(Form->RD2DView->HasDataList(profile));
  EXPECT_EQ(Form->RDStageCapacity->ListRaiseFill(), nullptr);
}

// Surfaces without nodes go: when the deposition surface is one of them the
// next surface takes its place, and the stage-capacity graph shows that
// one's results rather than the results that went.
TEST_F(MainWindowRunTest, SurfacesWithoutNodesGoAndTheGraphFollowsTheDepositionSurface) {
  TArraySurfaceDeposition* surfaces = Form->ModelTD()->SurfaceModelArray();
  ASSERT_EQ(surfaces->Count(), 1);
  const TSurfaceDeposition* basin = Form->ModelTD()->DepositionSurface();
  // With every surface holding nodes nothing goes and the graph stays.
  Form->DisposeNullSurfaces();
  EXPECT_EQ(surfaces->Count(), 1);
  EXPECT_EQ(Form->RDStageCapacity->ListRaiseFill(), basin->DepositionResults.get());

  // An empty surface made the deposition surface, its results in the graph.
  surfaces->Add();
  surfaces->SurfaceTDIndex = 1;
  Form->BindStageCapacity();
  ASSERT_NE(Form->ModelTD()->DepositionSurface(), basin);
  ASSERT_TRUE(Form->ModelTD()->DepositionSurface()->IsNull());
  Form->DisposeNullSurfaces();
  EXPECT_EQ(surfaces->Count(), 1);
  EXPECT_EQ(Form->ModelTD()->DepositionSurface(), basin);
  EXPECT_EQ(Form->RDStageCapacity->ListRaiseFill(), basin->DepositionResults.get());
}
