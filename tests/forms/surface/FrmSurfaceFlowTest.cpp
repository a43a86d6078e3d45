// The "Dam Breach" module of the surface editor: the flow actions as the
// model comes and goes, a dam break run on the form's pool with stop and
// resume, its release volume against Ritter's solution, the surface refusing
// edits meanwhile, result files (chosen, cancelled, refused, damaged, reopened), the
// video of the records read back by PIL, and the friction panel.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "core/FileResult.h"
#include "core/FilesMenu.h"
#include "core/Stream.h"
#include "core/Video.h"
#include "core/ui/DlgVideoParams.h"
#include "core/ui/FmeIndexResult.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "flow/ListFVSW.h"
#include "flow/NMRunControl.h"
#include "flow/ui/DlgFDInitialCondition.h"
#include "flow/ui/DlgOptionsFD.h"
#include "flow/ui/FmeSWFriction.h"
#include "tests/forms/surface/SurfaceCommandFixture.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/UserDriver.h"
#include "flow/ui/DlgNMDRunComplete.h"
#include "views/FrmVerifyResults.h"

namespace SurfaceCommandTest {
namespace {

constexpr int32_t StandInMark = 0x53574246;

// A five-second control that holds the run after its first step until the
// test lets it go: a Stop pressed meanwhile lands before the run's end
// however fast the machine. It lets go by itself after a minute, so a
// failed test cannot leave the worker waiting.
class THeldMaxTime : public TNMRunControlMaxTime {
 public:
  explicit THeldMaxTime(INumericalMethodDynamic* Method) : TNMRunControlMaxTime(Method) { Time = 5; }
  bool Complete() override {
    if (NumericalMethod->GetTime() > 0) {
      std::unique_lock lock(FLock);
      FReached = true;
      FChanged.notify_all();
      FChanged.wait_for(lock, std::chrono::minutes(1), [this] { return FReleased; });
    }
    return TNMRunControlMaxTime::Complete();
  }
  // Waits until the run stands held (a minute at most).
  bool WaitHeld() {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, std::chrono::minutes(1), [this] { return FReached; });
  }
  void Release() {
    std::lock_guard lock(FLock);
    FReleased = true;
    FChanged.notify_all();
  }
  ~THeldMaxTime() override { Release(); }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FReached = false, FReleased = false;
};

// The editor with a stand-in project body (a mark and the flow models), and
// dialogs answered by the test.
class TFrmFlowSurface : public TFrmCommandSurface {
 public:
  bool RefuseProject = false;
  std::function<bool(QDialog&)> Dialog;
  void StreamProject(TModeRW Action, TFileVersion, TStream& Stream) override {
    if (RefuseProject) throw EVesk(QStringLiteral("projects are stored by the main window."));
    if (Action == rwWrite)
      Stream.WriteValue(StandInMark);
    else if (Stream.ReadAs<int32_t>() != StandInMark)
      throw EReadError(QStringLiteral("not a stand-in body"));
    ListSW->StreamData(Action, *FileVerify(), Stream, nullptr);
  }
  bool ExecuteDialog(QDialog& D) override { return Dialog ? Dialog(D) : false; }
};

class FlowCommands : public SurfaceCommandFixture {
 protected:
  void SetUp() override {
    SurfaceCommandFixture::SetUp();
    Form.reset(TFrmData::Create<TFrmFlowSurface>());
    Form->resize(1000, 700);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->SetActiveModule(TFrmSurface::ModuleFlow);
    Flow = static_cast<TFrmFlowSurface*>(Form.get());
    ASSERT_TRUE(Folder.isValid());
  }
  void TearDown() override {
    SetRunCompleteDialog(nullptr);
    SurfaceCommandFixture::TearDown();
  }

  // A flat channel 100 x 20 (nodes every 2), water 1 deep where x < 49,
  // walls all round; a model over it whose run stops at 5 s with a record
  // every second. The flow model's surface is the water surface (the bed
  // lies the depth below it): the reservoir's nodes stand at 1.
  // With ViaSettings the channel is the document's second surface, given
  // to the model in its settings.
  TFVSW* DamBreak(bool ViaSettings = false) {
    const auto channel = Lattice(100, 20, 2, [](double x, double) { return x < 49 ? 1.0 : 0.0; });
    ISurfacePtr surface;
    if (ViaSettings) {
      Load(Lattice(10, 10, 2, [](double, double) { return 5.0; }), true);
      surface = AddSurface(channel, true);
    } else {
      surface = Load(channel, true);
    }
    Form->actSWAddModelExecute();
    TFVSW* model = Form->GetActiveFlowModel();
    EXPECT_NE(model, nullptr);
    if (ViaSettings) {
      Flow->Dialog = [](QDialog& D) {
        auto& dialog = dynamic_cast<TDlgOptionsFD&>(D);
        dialog.cbxSurfaceFD->setCurrentIndex(1);
        dialog.cbxSurfaceFDChange();
        dialog.btnOk->click();
        return dialog.result() == QDialog::Accepted;
      };
      Form->actSWSettingsExecute();
      EXPECT_EQ(model->ModelData->Surface(), surface);
      // The lists know the new surface once the load is finalised.
      Fit();
      Form->SetSurfaceIndex(1);
      Fit();
    }
    TListNodeSurface* nodes = surface->GetNodesSurface();
    for (int i = 0; i < nodes->Count(); ++i) nodes->SetMarked(i, nodes->GetNode(i)->CoOrd.x < 49);
    Flow->Dialog = [](QDialog& D) {
      auto& dialog = dynamic_cast<TDlgFDInitialCondition&>(D);
      dialog.chkHead->setChecked(true);
      dialog.edtHead->SetValue(1.0);
      dialog.rbIdentifiedNodes->setChecked(true);
      return true;
    };
    Form->actSWInitialConditionExecute();
    // No friction, as in Ritter's solution.
    auto frictionless = std::make_shared<TSf2DManning>();
    frictionless->n = 0;
    model->ModelData->SetSf(frictionless);
    auto control = std::make_shared<TNMRunControlMaxTime>(model);
    control->Time = 5;
    model->SetRunControl(control);
    model->ResultFile()->Interval = TInterval::Create(1.0f);
    return model;
  }
  QString Path(const QString& Name) const { return Folder.filePath(Name); }
  void WaitForRun() {
    Form->WaitForSurfaceTasks();
    QApplication::processEvents();
  }
  static bool Asked(const QString& Start) {
    for (const TAskedDialog& asked : Scripted().Asked())
      if (asked.Text.startsWith(Start)) return true;
    return false;
  }

  TFrmFlowSurface* Flow = nullptr;
  QTemporaryDir Folder;
};

TEST_F(FlowCommands, ActionsFollowTheModel) {
  EXPECT_TRUE(Form->Action("actSWAddModel")->isEnabled());
  EXPECT_TRUE(Form->Action("actSWAddModel")->isVisible());
  EXPECT_TRUE(Form->Action("actSWResultFileOpen")->isVisible());
  EXPECT_FALSE(Form->Action("actSWRun")->isEnabled());
  EXPECT_EQ(Form->VerifySW(1), 2);
  ASSERT_NE(TFrmVerifyResults::Current(), nullptr);
  EXPECT_EQ(TFrmVerifyResults::Current()->tvVerify->topLevelItem(0)->text(0),
            QStringLiteral("No dam beach models are defined"));
  // Run without a model does nothing.
  Form->actSWRunExecute();

  Load(Lattice(10, 10, 2, [](double, double) { return 0.0; }), true);
  Form->actSWAddModelExecute();
  ASSERT_NE(Form->GetActiveFlowModel(), nullptr);
  EXPECT_FALSE(Form->Action("actSWAddModel")->isEnabled()) << "one model only";
  for (const char* name : {"actSWRun", "actSWSettings", "actSWVerify", "actSWAreaFriction", "actSWBoundary"})
    EXPECT_TRUE(Form->Action(name)->isEnabled()) << name;
  EXPECT_FALSE(Form->Action("actSWBoundaryLine")->isEnabled()) << "no boundary list yet";
  EXPECT_FALSE(Form->Action("actFDVideo")->isEnabled()) << "no results yet";
  EXPECT_TRUE(Form->Action("actSWResults")->isChecked()) << "adding shows the results";
  // The node grid carries the flow columns after the node's own, once.
  TFVSW* model = Form->GetActiveFlowModel();
  EXPECT_EQ(Form->DataGrid->ListGrid()->DataHeadings(),
            model->Nodes()->FieldHeadings() + model->ListGrid()->DataHeadings());
  Form->actSWResultsExecute();
  EXPECT_FALSE(Form->Action("actSWResults")->isChecked());
  EXPECT_EQ(Form->DataGrid->ListGrid(), static_cast<IListGrid*>(model->Nodes()));
  // Another module hides the flow actions.
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  EXPECT_FALSE(Form->Action("actSWRun")->isVisible());
}

TEST_F(FlowCommands, DamBreakRunsStopsResumesAndReleasesRittersVolume) {
  TFVSW* model = DamBreak(true);
  const ISurfacePtr surface = Form->GetActiveSurface();
  ASSERT_EQ(surface, model->ModelData->Surface());
  // A depth typed into the node grid's flow columns reaches the flow node
  // (and is taken back the same way).
  ASSERT_TRUE(Form->Action("actSWResults")->isChecked());
  TVirtualStringGrid& grid = *Form->DataGrid;
  const int depthColumn = grid.DataStartCol() + grid.ListGrid()->FieldCount() - model->ListGrid()->FieldCount();
  const int last = surface->GetNodesSurface()->Count() - 1;
  for (const char* depth : {"0.5", "0"}) {
    grid.SetActiveRecord(last + 1);
    grid.MoveCurrent(depthColumn, grid.Row());
    grid.SetCells(depthColumn, grid.Row(), QString::fromLatin1(depth));
    grid.DataChanged = true;
    grid.TransferDataOut();
    EXPECT_FLOAT_EQ(model->ModelData->UNode.Items(last)->h(), QString::fromLatin1(depth).toFloat());
    if (depth[0] == '0' && depth[1] == '.') SaveWindowScreenshot(QStringLiteral("flow-grid-depth"));
  }
  // Dam Breach | Run, then Stop at once: the "Model Run"
  // dialog is answered "Resume Model Run" (the same control), then
  // "Finalise Model Run" at the control's end.
  InstallRunCompleteDialog();
  std::vector<double> asked;
  std::unique_ptr<User::TNextDialog> finalise;
  User::TNextDialog resume([&](QWidget& Dialog) {
    asked.push_back(model->GetTime());
    finalise = std::make_unique<User::TNextDialog>([&](QWidget& Next) {
      asked.push_back(model->GetTime());
      EXPECT_TRUE(User::Button(Next, QStringLiteral("Finalise Model Run")));
    });
    EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Resume Model Run")));  // the choice
    EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Resume Model Run")));  // the dialog's button
  });
  Scripted().AnswerSave(Path("run.vskcfd"));
  ASSERT_TRUE(User::Tab(*Form, QStringLiteral("Dam Breach")));
  QApplication::processEvents();
  // The run is held after its first step until Stop has been pressed.
  auto held = std::make_shared<THeldMaxTime>(model);
  model->SetRunControl(held);
  struct TLetGo {
    THeldMaxTime& Control;
    ~TLetGo() { Control.Release(); }
  } letGo{*held};
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Dam Breach"), QStringLiteral("Run")}));
  EXPECT_TRUE(Form->FlowRunning());
  ASSERT_TRUE(held->WaitHeld());
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Stop"))) << "Run is the stop button";
  // The surface the worker reads refuses edits meanwhile.
  EXPECT_THROW(surface->Triangulate(nullptr), EVesk);
  held->Release();
  WaitForRun();
  QTRY_VERIFY_WITH_TIMEOUT(!Form->FlowRunning(), 60000);
  EXPECT_TRUE(resume.Met());
  ASSERT_TRUE(finalise);
  EXPECT_TRUE(finalise->Met());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_LT(asked[0], 5.0) << "stopped before its end";
  EXPECT_GE(asked[1], 5.0);
  EXPECT_FALSE(Form->FlowRunning());
  EXPECT_EQ(model->RunStatus(), nmrsNone);
  EXPECT_EQ(Form->Action("actSWRun")->text(), QStringLiteral("Run"));
  EXPECT_NO_THROW(surface->GetNodesSurface()->GetNode(0));
  const double ended = model->GetTime();

  // Ritter: the dam site passes (8/27) h0 sqrt(g h0) per metre of width
  // until the wave comes back from the far wall (50 / sqrt(g) > 5 s). The
  // release is measured from the depths the run started with.
  const double ritter = 8.0 / 27.0 * std::sqrt(9.81) * 20 * model->GetTime();
  EXPECT_NEAR(model->ReleaseVolume(), ritter, 0.12 * ritter);

  // Records at 0, 1, ... 5 s and the closing one: the index list follows.
  EXPECT_TRUE(model->HasResults());
  EXPECT_GE(Form->fmeDamBreach->Count(), 6);
  EXPECT_TRUE(Form->Action("actFDVideo")->isEnabled());
  SaveWindowScreenshot(QStringLiteral("flow-run-end"));

  // Results by index, chosen on the "Dam Breach" sheet: the first record
  // is the start state.
  ASSERT_TRUE(User::Tab(*Form, QStringLiteral("Dam Breach")));
  QComboBox& records = *Form->fmeDamBreach->ComboBox();
  ASSERT_TRUE(User::Choose(records, records.itemText(0)));
  EXPECT_EQ(Form->fmeDamBreach->ActiveIndex(), 0);
  EXPECT_EQ(model->GetTime(), 0.0);
  EXPECT_NEAR(model->MaxFlowDepth(), 1.0, 1e-6);

  // The video through Dam Breach | Video: the parameters dialog offers every
  // record and takes Ok, the save dialog the file; one frame per record,
  // read back by PIL.
  InstallVideoParamsDialog();
  struct TUninstall {
    ~TUninstall() { SetVideoParamsDialog(nullptr); }
  } uninstall;
  const int frames = Form->fmeDamBreach->Count();
  Scripted().AnswerSave(Path("run.gif"));
  {
    User::TNextDialog parameters([](QWidget& Dialog) { EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Ok"))); });
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Dam Breach"), QStringLiteral("Video")}));
  }
  ASSERT_TRUE(QFile::exists(Path("run.gif")));
  if (const QString python = PythonWith("PIL"); !python.isEmpty()) {
    const TProgramResult read = RunProgram(
        python, {QStringLiteral("-c"), QStringLiteral("import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                                      "print(im.format, im.n_frames)"),
                 Path("run.gif")});
    EXPECT_EQ(read.Output.trimmed(), QStringLiteral("GIF %1").arg(frames));
  }
  EXPECT_EQ(Form->fmeDamBreach->ActiveIndex(), 0) << "the result shown before comes back";

  // The result file reopens: its models replace those held (not added).
  ModelDataChanged = false;
  Scripted().AnswerOpen({Path("run.vskcfd")});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open Fluid Dynamics Result File")}));
  EXPECT_EQ(Form->ListSW->Count(), 1);
  ASSERT_NE(Form->GetActiveFlowModel(), nullptr);
  EXPECT_EQ(Form->fmeDamBreach->Count(), frames);
  EXPECT_EQ(Form->fmeDamBreach->ActiveIndex(), frames - 1) << "the last record shows";
  EXPECT_NEAR(Form->GetActiveFlowModel()->GetTime(), ended, 1e-5) << "the closing record";
}

// A run started from the Dam Breach menu and finalised in its "Model Run"
// dialog leaves the node grid with each column once: the nodes' own, then
// the flow columns, whose cells read the flow nodes.
TEST_F(FlowCommands, FinalisedRunShowsEachGridColumnOnce) {
  TFVSW* model = DamBreak();
  InstallRunCompleteDialog();
  Scripted().AnswerSave(Path("run.vskcfd"));
  {
    User::TNextDialog finalise([](QWidget& Dialog) { EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Finalise Model Run"))); });
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Dam Breach"), QStringLiteral("Run")}));
    WaitForRun();
    QTRY_VERIFY_WITH_TIMEOUT(!Form->FlowRunning(), 60000);
    EXPECT_TRUE(finalise.Met());
  }
  ASSERT_TRUE(Form->Action("actSWResults")->isChecked());
  const TVirtualStringGrid& grid = *Form->DataGrid;
  const QStringList expected = model->Nodes()->FieldHeadings() + model->ListGrid()->DataHeadings();
  QStringList shown;
  for (int col = grid.DataStartCol(); col < grid.ColCount(); ++col) shown << grid.Cells(col, 0);
  EXPECT_EQ(shown, expected);
  // The first flow column reads the flow node of its row.
  const int flowColumn = grid.DataStartCol() + int(model->Nodes()->FieldHeadings().size());
  EXPECT_EQ(grid.Cells(flowColumn, grid.DataStartRow()), model->ListGrid()->DataToString(1, 0));
  SaveWindowScreenshot(QStringLiteral("flow-grid-after-finalise"));
}

TEST_F(FlowCommands, ResultFileChoicesAtRunStart) {
  struct TCase {
    const char* Name;
    bool CancelRun;
    bool Refuse;
    bool Runs;
  };
  TFVSW* model = DamBreak();
  // In this order: the cancelled run leaves the model at its start.
  for (const TCase& c : {TCase{"cancel run", true, false, false}, TCase{"body refused", false, true, true}}) {
    SCOPED_TRACE(c.Name);
    Flow->RefuseProject = c.Refuse;
    SetRunCompleteDialog([](const INMRunControlPtr&, INumericalMethodDynamic*) { return INMRunControlPtr(); });
    if (c.CancelRun) {
      // No name chosen: "No Result File", then "Cancel run".
      Scripted().AnswerSave(QString());
      Scripted().AnswerTask({TFileResult::mrCancelRun});
    } else {
      Scripted().AnswerSave(Path("refused.vskcfd"));
      Scripted().Answer(mrOk);
    }
    EXPECT_EQ(Form->RunFD(), c.Runs);
    WaitForRun();
    EXPECT_EQ(model->GetTime() > 0, c.Runs);
    // Without a stored project the run itself takes the depths it starts
    // from, so the release is measured (Ritter's ~95 m3 by 5 s).
    if (c.Runs) {
      EXPECT_GT(model->ReleaseVolume(), 80.0);
    }
    EXPECT_FALSE(model->HasResults());
    EXPECT_TRUE(model->ResultFile()->FileName().isEmpty());
    EXPECT_FALSE(QFile::exists(Path("refused.vskcfd"))) << "no partial file stays";
    EXPECT_EQ(Asked(QStringLiteral("The flow result file is not written: projects are stored")), c.Refuse);
    EXPECT_FALSE(Form->FlowRunning());
    Flow->RefuseProject = false;
  }
}

// The result file is named after the project's data file, with no
// question while that name is free; a project never saved is offered no
// name, not a bare ".vskcfd".
TEST_F(FlowCommands, ResultFileIsNamedAfterTheProjectFile) {
  TFVSW* model = DamBreak();
  SetRunCompleteDialog([](const INMRunControlPtr&, INumericalMethodDynamic*) { return INMRunControlPtr(); });
  Scripted().AnswerSave(QString());
  Scripted().AnswerTask({TFileResult::mrCancelRun});
  EXPECT_FALSE(Form->RunFD());
  ASSERT_EQ(Scripted().SaveDialogs().size(), 1u);
  EXPECT_TRUE(Scripted().SaveDialogs()[0].FileName.isEmpty()) << Scripted().SaveDialogs()[0].FileName.toStdString();

  Scripted().Reset();
  Form->FilesMenu()->SetDataFileName(Path("site.vsk"));
  EXPECT_TRUE(Form->RunFD());
  WaitForRun();
  EXPECT_TRUE(Scripted().SaveDialogs().empty());
  EXPECT_TRUE(Scripted().Asked().empty());
  EXPECT_EQ(model->ResultFile()->FileName(), Path("site.vskcfd"));
  EXPECT_TRUE(QFile::exists(Path("site.vskcfd")));
}

TEST_F(FlowCommands, OpeningResultFilesAsksAndReports) {
  // Not a flow result file.
  QFile other(Path("other.vskcfd"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("not a result file");
  other.close();
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->OpenFlowResultFile(Path("other.vskcfd")));
  EXPECT_TRUE(Asked(QStringLiteral("The selected file is not a valid result file: ")));

  // A run's file.
  TFVSW* model = DamBreak();
  SetRunCompleteDialog([](const INMRunControlPtr&, INumericalMethodDynamic*) { return INMRunControlPtr(); });
  Scripted().AnswerSave(Path("run.vskcfd"));
  ASSERT_TRUE(Form->RunFD());
  WaitForRun();
  ASSERT_TRUE(model->HasResults());
  const int records = Form->fmeDamBreach->Count();

  // Changed data: "Cancel" in "Data Changed" keeps the project.
  ModelDataChanged = true;
  Scripted().AnswerTask({mrCancel});
  EXPECT_FALSE(Form->OpenFlowResultFile(Path("run.vskcfd")));
  EXPECT_EQ(Form->GetActiveFlowModel(), model) << "nothing replaced";

  // A body the project stream refuses, or the run's file cut short inside
  // its body, is reported with the file's name, and the open model, its
  // records, the caption and the unchanged mark stay.
  QByteArray body;
  {
    TMemoryStream stream;
    stream.WriteValue(StandInMark);
    Form->ListSW->StreamData(rwWrite, *Form->FileVerify(), stream, nullptr);
    body = QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
  }
  QFile run(Path("run.vskcfd"));
  ASSERT_TRUE(run.open(QIODevice::ReadOnly));
  const QByteArray bytes = run.readAll();
  run.close();
  const qsizetype bodyStart = bytes.indexOf(body.left(4));
  ASSERT_GT(bodyStart, 0);
  QFile cut(Path("cut.vskcfd"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(bytes.left(bodyStart + body.size() / 2));
  cut.close();
  ModelDataChanged = false;
  const QString caption = Form->windowTitle();
  struct TDamaged {
    const char* File;
    bool Refuse;
  };
  for (const TDamaged& c : {TDamaged{"run.vskcfd", true}, TDamaged{"cut.vskcfd", false}}) {
    SCOPED_TRACE(c.File);
    Flow->RefuseProject = c.Refuse;
    Scripted().Reset();
    Scripted().Answer(mrOk);
    EXPECT_FALSE(Form->OpenFlowResultFile(Path(QString::fromLatin1(c.File))));
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    const QString text = Scripted().Asked().front().Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The result file \"%1\" could not be read: ").arg(c.File)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("The open project is kept."))) << text.toStdString();
    EXPECT_EQ(Form->ListSW->Count(), 1);
    EXPECT_EQ(Form->GetActiveFlowModel(), model);
    EXPECT_EQ(Form->fmeDamBreach->Count(), records);
    EXPECT_EQ(Form->windowTitle(), caption);
    EXPECT_EQ(DataFileStream, nullptr);
    EXPECT_FALSE(ModelDataChanged.load());
    EXPECT_TRUE(Form->Action("actSWRun")->isEnabled()) << "the kept model still runs";
  }
  // The whole file read, its model takes the open one's place.
  Flow->RefuseProject = false;
  model->ModelData->AreaFriction()->Add(std::make_unique<TSWAreaFriction>());
  ModelDataChanged = false;
  Scripted().AnswerOpen({Path("run.vskcfd")});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open Fluid Dynamics Result File")}));
  EXPECT_EQ(Form->ListSW->Count(), 1);
  ASSERT_NE(Form->GetSWModelData(), nullptr);
  EXPECT_EQ(Form->GetSWModelData()->AreaFriction()->Count(), 0) << "the file's model, not the one held";
  EXPECT_EQ(Form->fmeDamBreach->Count(), records);
  EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("run.vskcfd")));

  // The open button's drop-down: "&Open..." takes any data file, the flow
  // entry flow result files only; both read the run's file afresh, and a
  // cancelled choice reads nothing.
  Flow->RefuseProject = false;
  ASSERT_NE(Form->btnOpen, nullptr);
  EXPECT_EQ(Form->btnOpen->menu(), Form->pmOpen);
  const QList<QAction*> entries = Form->pmOpen->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0]->text(), QStringLiteral("&Open..."));
  EXPECT_EQ(entries[1], Form->Action("actSWResultFileOpen"));
  for (QAction* entry : entries) {
    SCOPED_TRACE(entry->text().toStdString());
    Form->ClearModelData();
    Scripted().AnswerOpen({});
    entry->trigger();
    EXPECT_EQ(Form->GetActiveFlowModel(), nullptr);
    Scripted().AnswerOpen({Path("run.vskcfd")});
    entry->trigger();
    ASSERT_NE(Form->GetActiveFlowModel(), nullptr);
    EXPECT_EQ(Form->ListSW->Count(), 1);
    EXPECT_EQ(Form->fmeDamBreach->Count(), records);
    EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("run.vskcfd")));
  }
  SaveWindowScreenshot(QStringLiteral("flow-result-opened"));
  // The drop-down's flow entry rests while the form works.
  Form->SetWorking(true);
  EXPECT_FALSE(entries[1]->isEnabled());
  Form->SetWorking(false);
  EXPECT_TRUE(entries[1]->isEnabled());
}

TEST_F(FlowCommands, FrictionPanelFollowsTheArea) {
  Load(Lattice(10, 10, 2, [](double, double) { return 0.0; }), true);
  Form->actSWAddModelExecute();
  TModelDataSWFV* data = Form->GetSWModelData();
  auto area = std::make_unique<TSWAreaFriction>();
  area->AddCoOrds(std::vector<TCoOrd>{TCoOrd(0, 0, 0), TCoOrd(10, 0, 0), TCoOrd(10, 10, 0)});
  TSWAreaFriction* added = area.get();
  data->AreaFriction()->Add(std::move(area));
  Form->actSWAreaFrictionExecute();
  ASSERT_EQ(data->AreaFriction()->GetActiveDataList(), added);
  struct TCase {
    int Before;
    int Choice;
    float N;
  };
  // Manning again keeps the coefficient; from Bingham Manning starts anew.
  for (const TCase& c : {TCase{0, 0, 0.07f}, TCase{1, 0, TSf2DManning().n}, TCase{0, 1, TSf2DBingham().n}}) {
    added->SetFrictionModel(c.Before);
    static_cast<TSf2DManning&>(*added->Friction).n = 0.07f;
    Form->actSWAreaFrictionExecute();
    Form->SetDataList(nullptr);
    Form->SetDataList(added);
    EXPECT_EQ(Form->cbxFrictionModel->currentIndex(), c.Before);
    Form->cbxFrictionModel->setCurrentIndex(c.Choice);
    Form->cbxFrictionModelChange();
    ASSERT_TRUE(added->Friction);
    EXPECT_EQ(added->Friction->FrictionModel(), c.Choice);
    EXPECT_FLOAT_EQ(static_cast<TSf2DManning&>(*added->Friction).n, c.N);
    EXPECT_EQ(Form->fmeSWFriction->Friction(), added->Friction);
  }
  SaveWindowScreenshot(QStringLiteral("flow-friction"));
  // The strings page hides the boundary panel and empties the time grid.
  Form->actStringsExecute();
  EXPECT_FALSE(Form->pnlSWBoundaryType->isVisible());
  EXPECT_EQ(Form->GridValue->ListGrid(), nullptr);
}

}  // namespace
}  // namespace SurfaceCommandTest
