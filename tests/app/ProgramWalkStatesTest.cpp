// One session of the program walked through the states between commands,
// each step taken as a user takes it (menus by caption, tool buttons,
// typed cells and keys, questions answered): a project with a result file
// opened on the command line, run, its raises changed and run again over
// the result file, closed and opened again with the last run's results;
// Stop pressed during a long run and answered only after it ended, then
// Run at once and a Stop answered while the run goes; grids that show their
// data after Undo and after a refused entry; a LandXML import whose cancel
// question is answered after the import ended, then another import and a
// run. Screenshots of each step go to VESK_SCREENSHOT_DIR when it names a
// folder.
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <future>
#include <vector>
#include "core/Undo.h"

#include "core/CancelOp.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/RaiseFill.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "surface/NodeSurface.h"
#include "tests/app/BasinWalkFixture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/app/RunPace.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/UserDriver.h"

namespace ProgramWalkStatesTest {

using namespace BasinWalk;

const QString DataChanged = QStringLiteral("Data Changed");
const QString FileExists = QStringLiteral("File Exists");

class ProgramWalkStates : public BasinWalkFixture {
 protected:
  void TearDown() override {
    ReleasePool();
    Scripted().SetWorkerGate(nullptr);
    BasinWalkFixture::TearDown();
  }

  QTableWidget& Increments() const { return *Form->grdRaiseIncrements; }

  void Shot(const QString& Name) { User::Screenshot(*Form, QStringLiteral("walk-states-") + Name); }

  // What the window holds of a run: each stored raise as the result file
  // stores it, and the elevations of the terrain shown.
  struct TOutcome {
    std::vector<std::vector<uint8_t>> Raises;
    std::vector<double> Nodes;
  };
  TOutcome Outcome() const {
    TOutcome outcome;
    for (int i = 0; i < Results().Count(); ++i) {
      TMemoryStream stream;
      Results().Raise(i)->StreamData(rwWrite, CurrentFileVersion(), stream);
      outcome.Raises.push_back(stream.Bytes());
    }
    const TListNodeSurface& nodes = *Form->SurfaceModel()->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) outcome.Nodes.push_back(nodes.GetNode(i)->CoOrd.z);
    return outcome;
  }
  QStringList RaiseBox() const {
    QStringList listed;
    for (int i = 0; i < Form->cbxRaise->count(); ++i) listed << Form->cbxRaise->itemText(i);
    return listed;
  }
  // "0" for the ground, then one entry per stored raise.
  QStringList RaiseBoxOfTheResults() const {
    QStringList expected{QStringLiteral("0")};
    for (int i = 1; i <= Results().Count(); ++i) expected << QString::number(i);
    return expected;
  }
  // The questions asked so far: a task dialog by its title, a message box
  // by its text.
  static QStringList Asked() {
    QStringList texts;
    for (const TAskedDialog& dialog : Scripted().Asked()) texts << (dialog.Title.isEmpty() ? dialog.Text : dialog.Title);
    return texts;
  }
  // A list of texts as a failure prints it.
  static std::string Listed(const QStringList& Texts) { return Texts.join(QStringLiteral(" | ")).toStdString(); }

  // Deposition | Run, the window served until the run has ended; Step once
  // per pass while it works.
  void Run(const std::function<void()>& Step = {}) {
    MainWindowRun::PressRunAndWait(
        *Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); }, Step);
  }
  // A menu command whose work goes to the window's tasks: the UI thread is
  // served until they have ended, as the program's event loop serves it.
  bool Command(const QStringList& Path) {
    Scripted().SetServingUIThread(true);
    const bool ran = User::Menu(*Form, Path);
    Form->WaitForSurfaceTasks();
    Scripted().SetServingUIThread(false);
    QApplication::processEvents();
    return ran;
  }

  // The program started as main starts it with Project on its command
  // line; its results are loaded when offered.
  void StartWithTheProject() {
    Scripted().Answer(mrYes);  // "... Do you want to load them?"
    Open(Project());
    ASSERT_EQ(Form->FilesMenu()->DataFileName(), Project());
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].startsWith(QStringLiteral("The deposition results of this project are in the result file")))
        << Asked()[0].toStdString();
    Scripted().Reset();
  }

  // The count of the strip above the raise grid under Col clicked, Digits
  // typed into it and Return: the strip commits it.
  void TypeIncrement(int Col, const QString& Digits) {
    ASSERT_TRUE(Form->pnlRaiseIncrements->isVisible());
    ASSERT_TRUE(User::TypeTableCell(Increments(), 1, Col, Digits));
  }
  // What the list holds in a grid cell, and what the grid shows there (the
  // record must be in the grid's window).
  QString Stored(int Record, int Field) const { return Grid().ListGrid()->DataToString(Record, Field); }
  QString Shown(int Record, int Field) const {
    return Grid().Cells(Grid().DataStartCol() + Field, Record - Grid().StartRecordNo() + Grid().DataStartRow());
  }

  // Keeps the window's task pool busy until ReleasePool: a task handed over
  // meanwhile waits its turn, however fast its work, so that Esc reaches it
  // while it runs.
  void HoldPool() {
    const int size = Form->ThreadPool->Size();
    Form->ThreadPool->SetSize(1);
    auto gate = std::make_shared<std::promise<void>>();
    Form->ThreadPool->Run([open = gate->get_future().share()] { open.wait(); });
    PoolHeld = [this, gate, size] {
      gate->set_value();
      Form->ThreadPool->SetSize(size);
    };
  }
  void ReleasePool() {
    if (!PoolHeld) return;
    const std::function<void()> release = std::move(PoolHeld);
    PoolHeld = nullptr;
    release();
  }
  std::function<void()> PoolHeld;

  // The surfaces of the project: of each, its node and triangle count.
  std::vector<std::pair<int, int>> Surfaces() const {
    std::vector<std::pair<int, int>> surfaces;
    for (int i = 0; i < Form->Surfaces->Count(); ++i) {
      const ISurfacePtr surface = Form->Surfaces->Surfaces[static_cast<size_t>(i)];
      surfaces.emplace_back(surface->GetNodes()->Count(), surface->GetElements()->Count());
    }
    return surfaces;
  }
};

TEST_F(ProgramWalkStates, RunsAgainStopsLateUndoesAndAnswersAfterTheWorkEnded) {
  // 0. A project with a result file: the basin project saved, run once
  // (its raises written to basin.res) and closed.
  Open();
  ASSERT_TRUE(TDBasinProject::Build(Doc(), Survey()));
  Form->FinaliseDataLoad();
  Form->NameProjectFile(Project());
  Form->SetRunMode(drmAutomatic);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  ASSERT_TRUE(QFile::exists(Project()));
  Run();
  ASSERT_TRUE(QFile::exists(ResultFile()));
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  const TOutcome stored = Outcome();
  Scripted().Reset();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Close")}));
  ASSERT_FALSE(Form->isVisible());
  Form.reset();

  // 1. The program started with the project: the stored raises listed and
  // the last one shown.
  StartWithTheProject();
  EXPECT_EQ(Listed(RaiseBox()), "0 | 1 | 2 | 3 | 4");
  EXPECT_TRUE(Outcome().Raises == stored.Raises);
  EXPECT_TRUE(Outcome().Nodes == stored.Nodes) << "the last raise shown";
  Shot(QStringLiteral("01-opened-with-results"));

  // Deposition | Run: the results not kept, the result file overwritten;
  // the same raises again.
  Scripted().Answer(mrNo);  // "Do you want to retain the existing deposition results?"
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  Run();
  EXPECT_EQ(Listed(Asked()), Listed((QStringList{TModelDataVeskTD::MsgRetainResults, FileExists})));
  EXPECT_TRUE(Outcome().Raises == stored.Raises) << "a run again without the results kept is the first";
  Scripted().Reset();

  // Raises page: El. 2 typed 106 and Return; Ctrl+Z puts the data back to
  // 113 and the cell shows it; Ctrl+Y makes it 106 again. 106 is below where
  // the deposition line meets the ground here: a second Ctrl+Z, and El. 2
  // typed 111.
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Raise Elevations")}));
  ASSERT_EQ(Stored(1, 1), Shown(1, 1));
  const QString el2 = Stored(1, 1);
  ASSERT_TRUE(User::TypeCell(Grid(), 1, 1, QStringLiteral("106")));
  ASSERT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 106}));
  EXPECT_EQ(Shown(1, 1), Stored(1, 1));
  User::Keys(*Form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 113})) << "Ctrl+Z undid the entry";
  EXPECT_EQ(Stored(1, 1), el2);
  EXPECT_EQ(Shown(1, 1), Stored(1, 1)) << "the cell shows the data after Ctrl+Z";
  Shot(QStringLiteral("02-raise-undone"));
  User::Keys(*Form, Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 106})) << "Ctrl+Y redid the entry";
  EXPECT_EQ(Shown(1, 1), Stored(1, 1)) << "the cell shows the data after Ctrl+Y";
  User::Keys(*Form, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 113}));
  EXPECT_EQ(Shown(1, 1), Stored(1, 1));
  ASSERT_TRUE(User::TypeCell(Grid(), 1, 1, QStringLiteral("111")));
  ASSERT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 111}));
  // Increments 6 between them.
  TypeIncrement(0, QStringLiteral("6"));
  ASSERT_EQ(Doc().RaiseElevs->Intervals->Items(0), 6);
  EXPECT_EQ(Increments().item(1, 0)->text(), QStringLiteral("6"));
  EXPECT_TRUE(Form->GetDataChanged());
  Shot(QStringLiteral("03-raises-changed"));

  // Deposition | Run over the changes, not saved ("Data Changed", Don't
  // Save), the results not kept: the result file there is asked about and
  // overwritten, the raise box lists the new run's raises and the caption
  // names the result file.
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  Scripted().Answer(mrNo);
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  Run();
  EXPECT_EQ(Listed(Asked()), Listed((QStringList{DataChanged, TModelDataVeskTD::MsgRetainResults, FileExists})));
  const TOutcome last = Outcome();
  ASSERT_GT(last.Raises.size(), 0u);
  EXPECT_NE(last.Raises, stored.Raises) << "the changed raises deposit otherwise";
  EXPECT_EQ(Listed(RaiseBox()), Listed(RaiseBoxOfTheResults()));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.res"));
  Shot(QStringLiteral("04-run-again"));
  Scripted().Reset();

  // File | Close: "Data Changed", Save File, the project's own name, "File
  // Exists", Yes. Started again with the project: the last run's raises,
  // byte for byte, and its last raise on the terrain.
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave)});
  Scripted().AnswerSave(Project());
  Scripted().Answer(mrYes);  // "File Exists"
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Close")}));
  EXPECT_EQ(Listed(Asked()), Listed((QStringList{DataChanged, FileExists})));
  ASSERT_FALSE(Form->isVisible());
  Form.reset();
  Scripted().Reset();
  StartWithTheProject();
  EXPECT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 111}));
  EXPECT_EQ(Doc().RaiseElevs->Intervals->Items(0), 6);
  const TOutcome reopened = Outcome();
  ASSERT_EQ(reopened.Raises.size(), last.Raises.size());
  for (size_t i = 0; i < last.Raises.size(); ++i) EXPECT_TRUE(reopened.Raises[i] == last.Raises[i]) << "raise " << i + 1;
  EXPECT_TRUE(reopened.Nodes == last.Nodes) << "the last raise shown";
  EXPECT_EQ(Listed(RaiseBox()), Listed(RaiseBoxOfTheResults()));
  Shot(QStringLiteral("05-reopened"));

  // 2. A run of a few hundred raises (Increments 300). Stop clicked on the
  // tool bar once a raise is stored; the question stays up while the run
  // goes to its end behind it, then Yes: "The run had already finished.",
  // the run is whole, the run mode is the user's and the status bar tells
  // of no cancel.
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Raise Elevations")}));
  TypeIncrement(0, QStringLiteral("300"));
  ASSERT_EQ(Doc().RaiseElevs->Intervals->Items(0), 300);
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  Scripted().Answer(mrNo);
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  bool clicked = false;
  {
    // Held to the window's pace until Stop is pressed (RunPace.h).
    TRunPace pace;
    Run([&] {
      if (!pace.FirstRaiseStored(Results().Count(), clicked)) return;
      const TRunPace::TFreeAtEnd freeAtEnd{pace};
      Scripted().AnswerAfter(
          [&] {
            Shot(QStringLiteral("06-stop-asked"));
            pace.Free();
            EXPECT_TRUE(User::ServeUntil([&] { return !Form->RunTaskActive(); }));
          },
          mrYes);
      Scripted().Answer(mrOk);  // "The run had already finished."
      ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Stop")));
    });
  }
  ASSERT_TRUE(clicked) << "the run ended before a raise was stored: " << Listed(Asked());
  EXPECT_EQ(Listed(Asked()), Listed((QStringList{DataChanged, TModelDataVeskTD::MsgRetainResults, FileExists, AskStop, RunFinished})));
  const TOutcome whole = Outcome();
  EXPECT_GE(whole.Raises.size(), 100u) << "a run of a few hundred raises";
  EXPECT_EQ(Listed(RaiseBox()), Listed(RaiseBoxOfTheResults()));
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  EXPECT_FALSE(Form->StatusMessage().startsWith(QStringLiteral("Cancelling"))) << Form->StatusMessage().toStdString();
  EXPECT_EQ(Form->actRun->text(), QStringLiteral("Run"));
  EXPECT_TRUE(User::ToolButtonShown(*Form, QStringLiteral("Run")));
  Shot(QStringLiteral("07-stop-answered-late"));
  Scripted().Reset();

  // Run at once: its questions are asked (the raises changed are still not
  // saved) and it runs. Stop clicked once a
  // raise is stored, the question left up until the run has stored another
  // (the run then held at its next report to the window, so that it cannot
  // end before the answer), Yes: the run stops after the raise in hand, and
  // the result file holds the raises stored before it, byte for byte.
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  Scripted().Answer(mrNo);
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  clicked = false;
  int pressedAt = 0, answeredAt = 0;
  {
    TRunPace pace;
    Run([&] {
      if (!pace.FirstRaiseStored(Results().Count(), clicked)) return;
      const TRunPace::TFreeAtEnd freeAtEnd{pace};
      ASSERT_TRUE(pace.StopBeforeTheNextRaise(
          *Form, [&] { return Form->RunTaskActive(); }, [&] { return Results().Count(); }, pressedAt, answeredAt));
    });
  }
  ASSERT_TRUE(clicked) << "the second run never went: " << Listed(Asked());
  EXPECT_EQ(Listed(Asked()), Listed((QStringList{DataChanged, TModelDataVeskTD::MsgRetainResults, FileExists, AskStop})));
  EXPECT_GT(answeredAt, pressedAt);
  EXPECT_GE(Results().Count(), answeredAt);
  EXPECT_LE(Results().Count(), answeredAt + 1) << "the run went on past the raise in hand";
  ASSERT_LT(Outcome().Raises.size(), whole.Raises.size());
  const TOutcome stopped = Outcome();
  for (size_t i = 0; i < stopped.Raises.size(); ++i)
    EXPECT_TRUE(stopped.Raises[i] == whole.Raises[i]) << "raise " << i + 1 << " of the stopped run";
  EXPECT_EQ(Listed(RaiseBox()), Listed(RaiseBoxOfTheResults()));
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  EXPECT_EQ(Form->actRun->text(), QStringLiteral("Run"));
  Shot(QStringLiteral("08-stopped-in-time"));
  // Deposition | Results | Open Deposition Result File, over the raises
  // changed and not saved ("Data Changed", Don't Save).
  Scripted().Reset();
  Scripted().AnswerOpen({ResultFile()});
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                 QStringLiteral("Open Deposition Result File")}));
  EXPECT_EQ(Listed(Asked()), Listed(QStringList{DataChanged}));
  EXPECT_TRUE(Outcome().Raises == stopped.Raises) << "the result file holds other raises";
  EXPECT_EQ(Doc().RaiseElevs->Intervals->Items(0), 300) << "the result file holds the run's raise table";
  Scripted().Reset();

  // 3. Raises page: El. 2 typed over and undone with Ctrl+Z, the cell shows
  // the data. Materials page: a rate of -5000 refused; the cell shows the
  // rate the list kept and the refusal leaves no step to undo: Ctrl+Z then
  // goes back to the page shown before, whose cells show its data.
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Raise Elevations")}));
  ASSERT_TRUE(User::TypeCell(Grid(), 1, 1, QStringLiteral("106")));
  ASSERT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 106}));
  User::Keys(*Form, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 111}));
  EXPECT_EQ(Shown(1, 1), Stored(1, 1)) << "the raise cell after Ctrl+Z";
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Materials")}));
  const QString rate = Stored(1, 1);
  ASSERT_EQ(Shown(1, 1), rate);
  const int steps = Form->GetUndoRedo()->UndoStack().Count();
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::TypeCell(Grid(), 1, 1, QStringLiteral("-5000")));
  EXPECT_EQ(Listed(Asked()), Listed(QStringList{QStringLiteral("The deposition rate cannot be negative: '-5000' was not taken.")}));
  EXPECT_EQ(Stored(1, 1), rate);
  EXPECT_EQ(Shown(1, 1), rate) << "the refused rate stays in its cell";
  EXPECT_EQ(Doc().Materials->GetDataArray(0)->Row(0)->Throughput, TDBasinProject::Rate);
  EXPECT_EQ(Form->GetUndoRedo()->UndoStack().Count(), steps) << "the refusal left a step to undo";
  Shot(QStringLiteral("09-rate-refused"));
  User::Keys(*Form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Form->TDAction(QStringLiteral("actRaiseElev"))->isChecked()) << "Ctrl+Z went back to the raises";
  EXPECT_EQ(Doc().Materials->GetDataArray(0)->Row(0)->Throughput, TDBasinProject::Rate);
  EXPECT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 111}));
  EXPECT_EQ(Shown(1, 1), Stored(1, 1)) << "the page shown again after Ctrl+Z";
  Scripted().Reset();

  // 4. File | Import | LandXML of the survey, its read held back until Esc
  // has asked whether to cancel; the question left up until the import has
  // ended behind it, then Yes: the imported terrain is kept, and the
  // program says that the import had already finished.
  const std::vector<std::pair<int, int>> before = Surfaces();
  HoldPool();
  Scripted().AnswerOpen({Survey()});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  ASSERT_TRUE(CancelOp.IsInitialised()) << "the import runs as a task";
  ASSERT_EQ(CancelOp.CancelText(), AskCancelImport);
  Scripted().SetServingUIThread(true);
  Scripted().AnswerAfter([this] {
    Shot(QStringLiteral("10-import-cancel-asked"));
    ReleasePool();
    Form->WaitForSurfaceTasks();
    EXPECT_FALSE(CancelOp.IsInitialised()) << "the import ended behind its question";
  }, mrYes);
  Scripted().Answer(mrOk);  // "The LandXML import had already finished."
  User::Keys(*Form, Qt::Key_Escape);
  Form->WaitForSurfaceTasks();
  Scripted().SetServingUIThread(false);
  QApplication::processEvents();
  EXPECT_EQ(Listed(Asked()), Listed((QStringList{AskCancelImport, ImportFinished})));
  ASSERT_EQ(Scripted().Asked().size(), 2u);
  EXPECT_EQ(Scripted().Asked()[1].Type, mtInformation);
  std::vector<std::pair<int, int>> imported = before;
  imported.emplace_back(441, 800);
  EXPECT_EQ(Surfaces(), imported) << "the imported terrain is kept";
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_FALSE(Form->GetWorking());
  Shot(QStringLiteral("11-import-kept"));
  Scripted().Reset();

  // The next import runs to its end without a question.
  Scripted().AnswerOpen({Survey()});
  ASSERT_TRUE(Command({QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  EXPECT_TRUE(Asked().isEmpty()) << Asked().join(QStringLiteral(" | ")).toStdString();
  imported.emplace_back(441, 800);
  EXPECT_EQ(Surfaces(), imported);
  EXPECT_FALSE(CancelOp.IsInitialised());
  Scripted().Reset();

  // And the next run goes to its end: the whole run of step 2 again.
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  Scripted().Answer(mrNo);
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  Run();
  EXPECT_EQ(Listed(Asked()), Listed((QStringList{DataChanged, TModelDataVeskTD::MsgRetainResults, FileExists})));
  const TOutcome after = Outcome();
  ASSERT_EQ(after.Raises.size(), whole.Raises.size());
  EXPECT_TRUE(after.Raises == whole.Raises);
  EXPECT_TRUE(after.Nodes == whole.Nodes);
  EXPECT_EQ(Listed(RaiseBox()), Listed(RaiseBoxOfTheResults()));
  Shot(QStringLiteral("12-run-after-imports"));
  Scripted().Reset();
}

}  // namespace ProgramWalkStatesTest
