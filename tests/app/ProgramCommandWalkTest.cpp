// Seeded walks over the commands that change what the window has open,
// each taken as a user takes it (menus by caption, tool buttons, the raise
// box, typed cells, questions answered by what they ask), checked after
// every step against a small model of what must hold:
// - the project file's ground is the survey it was built on (a raise's
//   terrain goes only under the name that says which raise);
// - the result file holds the raises of the last run that stored them, each
//   raise's record the terrain that raise was made with, and the window
//   lists each stored raise under its own number;
// - what the window shows is stored, or the user said not to store it;
// - a result file is offered with the project only when its run started
//   from that project, and reopening the project gives what was saved,
//   byte for byte;
// - no question outlives its work (a Stop answered after the run ended, a
//   cancel answered after the import ended: each says that it had already
//   finished and changes nothing);
// - the grid shows the data after Undo, and after a run the Undo command
//   says why there is nothing to undo.
// A failure names its seed and step; VESK_WALK_SEED runs one seed,
// VESK_WALK_STEPS sets the steps of each.
#include <cmath>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "app/ProjectSession.h"
#include "core/CancelOp.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "core/Undo.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ArraySurface.h"
#include "surface/NodeSurface.h"
#include "tests/app/BasinWalkFixture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/UserDriver.h"

namespace ProgramCommandWalkTest {

using namespace BasinWalk;

using TRaises = std::vector<std::vector<uint8_t>>;
using TAnswer = TScriptedPlatform::TDialogAnswer;
using TQuestion = TScriptedPlatform::TDialogQuestion;

const QString AskOffer = QStringLiteral("The deposition results of this project are in the result file");
const QString OtherVersion = QStringLiteral("was computed from a different version of the project");
const QString AskNew = QStringLiteral("All existing data will be deleted.");
const QString NothingDeposited = QStringLiteral("No tailings were deposited");
const QString ResultExists = QStringLiteral("The selected result file already exists. How do you want to proceed?");
const QString NoResultFile = QStringLiteral("You have not selected a result file. How do you want to proceed?");

// The run inputs the walk changes: El. 2 of the raise table and the
// increments between its elevations. Equal inputs are equal projects.
struct TInputs {
  double El2 = 113;
  int Increments = TDBasinProject::Lifts;
  bool operator==(const TInputs&) const = default;
};

// What must hold, as the walk has led the window.
struct TModel {
  // The survey's elevations, node by node.
  std::vector<double> Survey;
  // The inputs in the window, in the project file (none before its first
  // save) and in the result file's project (none before a stored run).
  TInputs Window;
  std::optional<TInputs> ProjectFile;
  std::optional<TInputs> ResultFile;
  // The raises the result file holds: those of the last run that stored them.
  TRaises Stored;
  // The terrain of each raise, by its number, as the walk saw it made: of
  // the raises in the window, and of those the result file holds.
  std::map<int, std::vector<double>> Terrains, StoredTerrains;
  // The terrain shown when each raise of the result file's run was made
  // (every manual raise; an automatic run's last), by its number: what the
  // file's record of that raise must lay.
  std::map<int, std::vector<double>> SeenStored;
  // The window's data are marked changed.
  bool Changed = false;
  // The results shown are in no file the window names, as the user said
  // ("Don't save results").
  bool UnstoredAsked = false;
};

// A dialog a step answers is rejected when the step leaves it up (a
// failed step leaves no dialog behind).
struct TRejectAtExit {
  QWidget& Dialog;
  ~TRejectAtExit() {
    if (auto* dialog = qobject_cast<QDialog*>(&Dialog); dialog && dialog->isVisible()) dialog->reject();
  }
};

class ProgramCommandWalk : public BasinWalkFixture, public ::testing::WithParamInterface<unsigned> {
 protected:
  void TearDown() override {
    Scripted().SetResponder(nullptr);
    BasinWalkFixture::TearDown();
  }

  int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); }
  bool Chance(int Percent) { return Pick(100) < Percent; }

  // Each stored raise as a result file stores it.
  static TRaises RaisesOf(const TListRaiseFill& List) {
    TRaises raises;
    for (int i = 0; i < List.Count(); ++i) {
      TMemoryStream stream;
      List.Raise(i)->StreamData(rwWrite, CurrentFileVersion(), stream);
      raises.push_back(stream.Bytes());
    }
    return raises;
  }
  TInputs InputsShown() const {
    TInputs inputs;
    inputs.El2 = Doc().RaiseElevs->Record(0)->Elevations.at(1);
    inputs.Increments = Doc().RaiseElevs->Intervals->Items(0);
    return inputs;
  }

  // --- Files read as another program would read them

  // The project model of a project or result file, read up to the model
  // (what follows it belongs to the windows); nullptr when unreadable.
  std::shared_ptr<TModelDataVeskTD> ReadModel(const QString& FileName, TFileData& File) const {
    struct TEnough {};
    // A document publishes itself as it is made and read: the window's stay
    // the program's.
    TRunData* runData = GlobalRunData;
    TModelDataVeskTD* open = GlobalModelData;
    // Reading marks the program's data changed: the window's mark stays.
    TReadAsideMark changedMark(FileVerifier);
    auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    GlobalRunData = runData;
    GlobalModelData = doc.get();
    doc->ClearModelData();
    TProjectBodyParts parts;
    parts.FlowModels = [](TModeRW, TFileVerify&, TStream&) { throw TEnough(); };
    TFileVerify verify;
    bool complete = false;
    try {
      File.ReadFile(FileName, [&](TStream& Stream, TFileVersion Version) {
        verify.Version = Version;
        // The result-file settings the body begins with go to a result file.
        auto settings = TFileResult::Create<TFileResultVeskTD>(doc.get());
        complete = StreamProjectBody(rwRead, verify, *doc, *settings, parts, Stream.Size(), nullptr);
      });
    } catch (const TEnough&) {
      complete = true;
    } catch (const std::exception&) {
      complete = false;
    }
    DataFileStream.reset();
    GlobalModelData = open;
    GlobalRunData = runData;
    return complete ? doc : nullptr;
  }
  std::vector<double> GroundOf(const QString& Project) const {
    TFileDataVeskTD file;
    const std::shared_ptr<TModelDataVeskTD> doc = ReadModel(Project, file);
    std::vector<double> z;
    if (!doc || !doc->DepositionSurface()) return z;
    const TListNodeSurface& nodes = *doc->DepositionSurface()->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) z.push_back(nodes.GetNode(i)->CoOrd.z);
    return z;
  }
  std::optional<TRaises> RaisesIn(const QString& Results) const {
    auto file = TFileResult::Create<TFileResultVeskTD>(nullptr);
    const std::shared_ptr<TModelDataVeskTD> doc = ReadModel(Results, *file);
    if (!doc || !doc->DepositionSurface()) return std::nullopt;
    file->ModelData = doc.get();
    // A file whose raise lacks its record says so as it is read: the walk
    // never writes one.
    TModelDataVeskTD* open = GlobalModelData;
    GlobalModelData = doc.get();
    TReadAsideMark changedMark(FileVerifier);
    const bool read = file->LoadResults(Results);
    GlobalModelData = open;
    if (!read) return std::nullopt;
    return RaisesOf(*doc->DepositionSurface()->DepositionResults);
  }
  // The terrain of each raise a result file stores, by its number, as a
  // reader of the file lays it over the file's ground.
  std::map<int, std::vector<double>> TerrainsIn(const QString& Results) const {
    std::map<int, std::vector<double>> terrains;
    auto file = TFileResult::Create<TFileResultVeskTD>(nullptr);
    const std::shared_ptr<TModelDataVeskTD> doc = ReadModel(Results, *file);
    if (!doc || !doc->DepositionSurface()) return terrains;
    file->ModelData = doc.get();
    TModelDataVeskTD* open = GlobalModelData;
    GlobalModelData = doc.get();
    TReadAsideMark changedMark(FileVerifier);
    if (file->LoadResults(Results)) {
      doc->DepositionSurface()->BindRunValueArray();
      file->SetFileName(Results);
      QStringList entries;
      file->GetResultStrings(entries);
      const TListNodeSurface& nodes = *doc->DepositionSurface()->Nodes();
      for (int i = 1; i < entries.size(); ++i) {
        file->IndexDataRead(i, nullptr);
        std::vector<double> z;
        for (int n = 0; n < nodes.Count(); ++n) z.push_back(nodes.GetNode(n)->CoOrd.z);
        terrains[entries[i].toInt()] = z;
      }
    }
    GlobalModelData = open;
    return terrains;
  }
  // The inputs of the project a file holds.
  std::optional<TInputs> InputsIn(const QString& FileName) const {
    TFileDataVeskTD project;
    auto results = TFileResult::Create<TFileResultVeskTD>(nullptr);
    TFileData& file = FileName.endsWith(QStringLiteral(".res")) ? static_cast<TFileData&>(*results) : project;
    const std::shared_ptr<TModelDataVeskTD> doc = ReadModel(FileName, file);
    if (!doc) return std::nullopt;
    return TInputs{doc->RaiseElevs->Record(0)->Elevations.at(1), doc->RaiseElevs->Intervals->Items(0)};
  }

  // --- Questions

  // Every dialog of a step is answered here by what it asks, through the
  // step's choices; anything the walk does not foresee ends the case.
  struct TChoices {
    // "Data Changed" (also before opening a result file): Save File, else
    // Don't Save.
    bool SaveChanged = false;
    // A project's save dialog: the raise's own name when it proposes one,
    // else the project file.
    bool SaveShownTerrain = false;
    // "Do you want to retain the existing deposition results?"
    bool Retain = false;
    // The result file's question: store the run, else "Don't save results".
    bool StoreRun = true;
    // "Do you want to load them?"
    bool LoadOffered = true;
    // The file the next open dialog takes.
    QString OpenFile;
    // Run on the offer question, before it is answered.
    std::function<void()> OnOffer;
    // The stop question's answer: Yes at once, or Yes after the run ended.
    bool StopLate = false;
  };
  std::optional<TAnswer> Respond(const TQuestion& Question) {
    // A task dialog by its title, but the result file's questions, which
    // share their titles with others, by their texts.
    const bool byTitle = Question.Kind == TScriptedPlatform::dkTask && !Question.Title.isEmpty() &&
                         Question.Text != ResultExists && Question.Text != NoResultFile;
    Asked << (byTitle ? Question.Title : Question.Text);
    TAnswer answer;
    const QString& text = Question.Text;
    // A question shows in a window of its own, which the program's other
    // windows meet as they meet the desktop's (the start-up splash makes way
    // for it).
    std::unique_ptr<QWidget> shown;
    if (Question.Kind == TScriptedPlatform::dkMessage || Question.Kind == TScriptedPlatform::dkTask) {
      shown = std::make_unique<QWidget>(nullptr, Qt::Dialog);
      shown->setWindowTitle(Question.Title.isEmpty() ? QStringLiteral("Vesk TD") : Question.Title);
      shown->resize(240, 90);
      shown->show();
    }
    switch (Question.Kind) {
      case TScriptedPlatform::dkOpen:
        if (Choice.OpenFile.isEmpty()) return std::nullopt;
        answer.Files = {Choice.OpenFile};
        return answer;
      case TScriptedPlatform::dkSave: {
        Asked.last() = QStringLiteral("save dialog ") + QFileInfo(Question.File.FileName).fileName();
        if (Question.File.Title == QStringLiteral("Set File Name")) {
          answer.Files = {ResultFile()};
          return answer;
        }
        ProposedName = Question.File.FileName;
        const bool raiseName = ProposedName.contains(QStringLiteral(" (Raise No ")) ||
                               ProposedName.contains(QStringLiteral(" (Deposition Surface)"));
        answer.Files = {Choice.SaveShownTerrain && raiseName ? Dir.File(QFileInfo(ProposedName).fileName()) : Project()};
        return answer;
      }
      case TScriptedPlatform::dkTask:
        if (Question.Title == QStringLiteral("Data Changed")) {
          answer.Result = static_cast<TModalResult>(Choice.SaveChanged ? TFrmData::SaveAnswerSave
                                                                       : TFrmData::SaveAnswerDontSave);
          return answer;
        }
        if (Question.Title == QStringLiteral("File Exists") && text == ResultExists) {
          answer.Result = Choice.StoreRun ? TFileResult::mrOverwrite : TFileResult::mrDontSave;
          return answer;
        }
        if (Question.Title == QStringLiteral("File Exists")) {
          answer.Result = static_cast<TModalResult>(TFrmData::SaveAnswerSave);
          return answer;
        }
        if (text == NoResultFile) {
          answer.Result = Choice.StoreRun ? TFileResult::mrSelectFile : TFileResult::mrDontSave;
          return answer;
        }
        return std::nullopt;
      case TScriptedPlatform::dkMessage:
        if (text == TModelDataVeskTD::MsgRetainResults) {
          answer.Result = Choice.Retain ? mrYes : mrNo;
          return answer;
        }
        if (text.startsWith(AskOffer)) {
          if (Choice.OnOffer) Choice.OnOffer();
          answer.Result = Choice.LoadOffered ? mrYes : mrNo;
          return answer;
        }
        // The name a save dialog over a result file proposes was taken: the
        // walk writes over what it wrote.
        if (text == QStringLiteral("File Exists")) {
          answer.Result = mrYes;
          return answer;
        }
        if (text.startsWith(AskNew)) {
          answer.Result = mrYes;
          return answer;
        }
        if (text == AskStop) {
          answer.Result = mrYes;
          if (Choice.StopLate)
            answer.Meanwhile = [this] { EXPECT_TRUE(User::ServeUntil([this] { return !Form->RunTaskActive(); })); };
          return answer;
        }
        if (text.contains(OtherVersion) || text == RunFinished || text.startsWith(NothingDeposited) ||
            text == ImportFinished) {
          answer.Result = mrOk;
          return answer;
        }
        return std::nullopt;
    }
    return std::nullopt;
  }


  // --- Start-up

  // The program started as main starts it, with the project on its command
  // line; the offer (when the result file is this project's) answered as the
  // step chose.
  void Start() {
    ExpectOpened(Project(), [this] { Open(Project()); });
  }

  // --- Commands

  // An opening of the project (Do), with what follows from it: the offer
  // asked exactly when the result file's run started from the project in
  // the file, "another version" said otherwise; the window then holds the
  // file's inputs and, when loaded, the stored raises with the last one
  // shown. Before the offer is answered, the project as opened writes the
  // file's own bytes.
  void ExpectOpened(const QString& File, const std::function<void()>& Do) {
    const bool results = QFile::exists(ResultFile());
    const std::optional<TInputs> ran = results ? InputsIn(ResultFile()) : std::nullopt;
    const std::optional<TInputs> saved = InputsIn(File);
    ASSERT_TRUE(saved.has_value()) << Trail();
    ASSERT_TRUE(*saved == *M.ProjectFile) << "the project file holds the inputs last saved" << Trail();
    if (results) { ASSERT_TRUE(ran && M.ResultFile && *ran == *M.ResultFile) << "the result file's project" << Trail(); }
    const bool offered = results && *ran == *saved;
    Choice.LoadOffered = Chance(70);
    bool checked = false;
    Choice.OnOffer = [&] {
      // No question is hidden under the start-up splash.
      for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->objectName() == QStringLiteral("FrmSplash") && window->isVisible())
            << "the splash lies over the question" << Trail();
      ExpectWritesTheFile(File);
      checked = true;
    };
    Do();
    Choice.OnOffer = nullptr;
    ASSERT_TRUE(Form);
    if (!checked) ExpectWritesTheFile(File);
    ASSERT_EQ(Asked.filter(AskOffer).size() == 1, offered) << "the offer of the result file" << Trail();
    ASSERT_EQ(Asked.filter(OtherVersion).size() == 1, results && !offered) << Trail();
    M.Window = *M.ProjectFile;
    M.Changed = false;
    M.UnstoredAsked = false;
    if (offered && Choice.LoadOffered) {
      ASSERT_TRUE(RaisesOf(Results()) == M.Stored) << "the raises loaded" << Trail();
      M.Terrains = M.StoredTerrains;
      ExpectTerrainOfRaise(LastListed());
    } else {
      ASSERT_EQ(Results().Count(), 0) << Trail();
      M.Terrains.clear();
      ExpectTerrainOfRaise(0);
    }
  }
  // The project as the window holds it writes File byte for byte.
  // The view block that comes before the run mode at the file's end is the
  // camera fitted to the view's size, which the window may have changed
  // since: it is left out.
  void ExpectWritesTheFile(const QString& File) {
    // At start-up the window asks while it is being built.
    TFrmVeskTD* window = Form.get();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (!window) window = dynamic_cast<TFrmVeskTD*>(widget);
    ASSERT_NE(window, nullptr);
    const QString again = Dir.File(QStringLiteral("written-again.vsk"));
    SaveProject(again, *window->ModelTD(), *window->FileResultTD(), window->ProjectBodyParts(), nullptr);
    TMemoryStream view;
    window->StreamViewData(rwWrite, TFileVersion::Create(), view);
    const auto body = [&view](QByteArray Bytes) {
      const qsizetype at = Bytes.size() - 2 - static_cast<qsizetype>(view.Size());
      return at > 0 ? Bytes.remove(at, static_cast<qsizetype>(view.Size())) : Bytes;
    };
    const bool same = body(ReadFileBytes(again)) == body(ReadFileBytes(File));
    EXPECT_TRUE(same) << "reopened, the project writes its file again" << Trail();
    if (!same && qEnvironmentVariableIsSet("VESK_WALK_KEEP")) {
      QFile::copy(again, qEnvironmentVariable("VESK_WALK_KEEP") + QStringLiteral("/again.vsk"));
      QFile::copy(File, qEnvironmentVariable("VESK_WALK_KEEP") + QStringLiteral("/file.vsk"));
    }
    QFile::remove(again);
  }
  // The raise the raise box lists last, which a file opened shows (a run
  // that kept earlier results stores only the raises it added); 0 when it
  // lists none.
  int LastListed() const {
    const QComboBox& box = *Form->cbxRaise;
    // Without records the terrain is the one the file's project holds: that
    // of the run's last kept raise.
    if (box.count() == 0) return Results().Count();
    return box.count() > 1 ? box.itemText(box.count() - 1).toInt() : 0;
  }
  // The raise whose terrain the window shows, by the walk's record; -1 when
  // none.
  int WhichRaise() const {
    if (TerrainShown() == M.Survey) return 0;
    for (const auto& [raise, terrain] : M.Terrains)
      if (terrain == TerrainShown()) return raise;
    return -1;
  }
    std::string RaiseBox() const {
    QStringList entries;
    for (int i = 0; i < Form->cbxRaise->count(); ++i) entries << Form->cbxRaise->itemText(i);
    return entries.join(QLatin1Char(',')).toStdString();
  }
    std::vector<double> TerrainShown() const {
    const TListNodeSurface& nodes = *Form->SurfaceModel()->Nodes();
    std::vector<double> z;
    for (int i = 0; i < nodes.Count(); ++i) z.push_back(nodes.GetNode(i)->CoOrd.z);
    return z;
  }
  // The terrain shown is that of raise Raise (0: the ground), where the walk
  // saw that raise made.
  void ExpectTerrainOfRaise(int Raise) {
    if (Raise == 0) {
      EXPECT_TRUE(TerrainShown() == M.Survey) << "the ground shown: " << Difference(TerrainShown(), M.Survey)
                                              << ", the raise box " << RaiseBox() << ", raises "
                                              << Results().Count() << Trail();
      return;
    }
    const auto made = M.Terrains.find(Raise);
    if (made != M.Terrains.end()) {
      EXPECT_TRUE(TerrainShown() == made->second)
          << "the terrain of raise " << Raise << ": " << Difference(TerrainShown(), made->second) << " (it is raise "
          << WhichRaise() << "'s), the raise box " << RaiseBox() << Trail();
    }
  }

  // Deposition | Run in the mode set (with Stop pressed once a raise is
  // stored), its questions answered as the step chose. Every run asks where
  // its raises go, unless a manual run goes on in its file.
  void RunOnce(bool Stop, bool Manual) {
    Choice.Retain = Chance(40);
    Choice.StoreRun = Chance(80);
    Choice.SaveChanged = Chance(30);
    Choice.SaveShownTerrain = false;
    Choice.StopLate = Chance(50);
    const bool existed = QFile::exists(ResultFile());
    const bool goesOn = Manual && !Form->Session().ResultFile().isEmpty() && Form->FileResultTD()->Initialised;
    const TInputs atStart = M.Window;
    bool clicked = false;
    const int before = Results().Count();
    MainWindowRun::PressRunAndWait(
        *Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); },
        [&] {
          if (!Stop || clicked || Results().Count() < before + 1 || !Form->Running()) return;
          clicked = true;
          ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Stop")));
        });
    ASSERT_FALSE(Form->RunTaskActive());
    // The question before the run tells whether the data were changed
    // (vectors made again over a changed terrain are part of the project).
    if (Asked.contains(QStringLiteral("Data Changed"))) {
      M.Changed = !Choice.SaveChanged;
      if (Choice.SaveChanged) M.ProjectFile = M.Window;
    }
    const bool resultAsked = Asked.contains(ResultExists) || Asked.contains(NoResultFile);
    if (!goesOn) { ASSERT_TRUE(resultAsked || !existed) << "the run was not asked where its raises go" << Trail(); }
    if (goesOn) { ASSERT_FALSE(resultAsked) << "a manual run goes on in its file" << Trail(); }
    if (clicked && Choice.StopLate) { EXPECT_TRUE(Asked.contains(RunFinished)) << "a late Stop says so" << Trail(); }
    if (clicked && !Choice.StopLate) { EXPECT_FALSE(Asked.contains(RunFinished)) << Trail(); }
    const bool stored = goesOn || !resultAsked || Choice.StoreRun;
    if (stored) {
      ASSERT_TRUE(QFile::exists(ResultFile())) << Trail();
      M.Stored = RaisesOf(Results());
      if (!goesOn) M.ResultFile = atStart;
      M.StoredTerrains = TerrainsIn(ResultFile());
      // Each raise's record lays the terrain that raise was made with, under
      // its own number (a manual run going on in its file adds to it).
      if (!goesOn) M.SeenStored.clear();
      if (Results().Count() > before) M.SeenStored[Results().Count()] = TerrainShown();
      for (const auto& [raise, terrain] : M.StoredTerrains) {
        const auto seen = M.SeenStored.find(raise);
        if (seen != M.SeenStored.end()) {
          EXPECT_TRUE(terrain == seen->second)
              << "raise " << raise << " as stored: " << Difference(terrain, seen->second) << Trail();
        }
      }
      // The raise the run ended on is the one its file stores last.
      if (Form->cbxRaise->count() > 1 && LastListed() == Results().Count()) {
        EXPECT_TRUE(M.StoredTerrains[Results().Count()] == TerrainShown())
            << "the last raise stored: " << Difference(M.StoredTerrains[Results().Count()], TerrainShown()) << Trail();
      }
      M.Terrains = M.StoredTerrains;
      M.UnstoredAsked = false;
      EXPECT_EQ(Form->Session().ResultFile(), ResultFile()) << Trail();
      EXPECT_EQ(Form->Session().DataFile(), ResultFile()) << Trail();
    } else {
      M.UnstoredAsked = Results().Count() > 0;
      M.Changed = true;
      // Of a run stored nowhere, the window holds the terrain it ended on.
      M.Terrains.clear();
      if (Results().Count() > 0) M.Terrains[Results().Count()] = TerrainShown();
      EXPECT_TRUE(Form->Session().ResultFile().isEmpty()) << Trail();
    }
    ExpectTerrainOfRaise(Results().Count());
    // The run ended the undo history, and Undo says so.
    const User::TItemState undo =
        User::MenuState(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo (") + TFrmVeskTD::UndoEndedByRunText + ")"});
    EXPECT_TRUE(undo.Found && !undo.Enabled) << undo.Why.toStdString() << Trail();
  }
  void SetMode(bool Manual) {
    const bool manual = Form->RunData()->ManualRun();
    if (manual == Manual) return;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run Mode"),
                                   Manual ? QStringLiteral("Manual - Sequence") : QStringLiteral("Automatic - Raise")}));
    M.Changed = true;
  }
  void CmdRun(bool Stop) {
    SetMode(false);
    RunOnce(Stop, false);
  }
  // Manual raises: the raise elevation set through the Deposition menu,
  // then Run, a few times. With the deposit at the vectors' reach, where a
  // raise lays nothing, the user starts over: Clear Deposition Results.
  void CmdManualRaises() {
    const auto top = [this] {
      return Results().Count() > 0 ? Results().Raise(Results().Count() - 1)->MaxBeachHeadElevation() : 106.0;
    };
    if (top() > 112.4) { ASSERT_NO_FATAL_FAILURE(CmdClearResults()); }
    SetMode(true);
    const int raises = 2 + Pick(4);
    for (int k = 0; k < raises; ++k) {
      // Half a metre above the last raise's beach heads, below the vectors'
      // reach (113 m).
      const double level = std::min(std::round((top() + 0.5) * 100) / 100, 112.9);
      bool met = false;
      {
        User::TNextDialog dialog([&](QWidget& Dialog) {
          met = true;
          const TRejectAtExit close{Dialog};
          for (QLineEdit* edit : Dialog.findChildren<QLineEdit*>())
            if (edit->isVisible()) {
              edit->selectAll();
              QTest::keyClicks(edit, QString::number(level));
            }
          ASSERT_TRUE(User::Button(Dialog, QStringLiteral("OK")));
        });
        ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Set Raise Elevations (Manual Mode)")}));
      }
      ASSERT_TRUE(met);
      M.Changed = M.Changed || Form->GetDataChanged();
      Asked.clear();
      ASSERT_NO_FATAL_FAILURE(RunOnce(false, true));
      ASSERT_NO_FATAL_FAILURE(Check());
    }
  }

  void CmdShowRaise() {
    QComboBox& box = *Form->cbxRaise;
    if (!box.isEnabled() || box.count() < 2) return;
    const int entry = Pick(box.count());
    ASSERT_TRUE(User::Choose(box, box.itemText(entry)));
    const int raise = entry == 0 ? 0 : box.itemText(entry).toInt();
    // The entry shows the raise it names.
    ASSERT_EQ(Results().RaiseIndex(), raise - 1) << Trail();
    ExpectTerrainOfRaise(raise);
  }

  void CmdSave(bool SaveAs) {
    Choice.SaveShownTerrain = Chance(40);
    const QString data = Form->Session().DataFile();
    const bool resultIsData = Form->Session().ResultIsData();
    ProposedName.clear();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), SaveAs ? QStringLiteral("Save As") : QStringLiteral("Save")}));
    const bool dialog = Asked.filter(QStringLiteral("save dialog")).size() == 1;
    // Save asks where the project goes unless it has a project file.
    if (!SaveAs) { ASSERT_EQ(dialog, data.isEmpty() || resultIsData) << Trail(); }
    const bool raiseName = ProposedName.contains(QStringLiteral(" (Raise No ")) ||
                           ProposedName.contains(QStringLiteral(" (Deposition Surface)"));
    if (dialog && Choice.SaveShownTerrain && raiseName) {
      // The raise's terrain under its own name: the project is as it was.
      const QString raiseFile = Dir.File(QFileInfo(ProposedName).fileName());
      ASSERT_TRUE(QFile::exists(raiseFile)) << Trail();
      EXPECT_TRUE(GroundOf(raiseFile) == TerrainShown()) << "the raise's terrain under its name" << Trail();
      EXPECT_EQ(Form->Session().DataFile(), data) << Trail();
      return;
    }
    M.ProjectFile = M.Window;
    M.Changed = false;
    EXPECT_EQ(Form->Session().ProjectFile(), Project()) << Trail();
  }

  void CmdOpenProject() {
    Choice.OpenFile = Project();
    Choice.SaveChanged = false;
    ExpectOpened(Project(), [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")})); });
  }

  void CmdOpenResultFile() {
    if (!QFile::exists(ResultFile())) return;
    Choice.OpenFile = ResultFile();
    Choice.SaveChanged = false;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Open Deposition Result File")}));
    ASSERT_TRUE(RaisesOf(Results()) == M.Stored) << Trail();
    M.Window = *M.ResultFile;
    M.Changed = false;
    M.UnstoredAsked = false;
    M.Terrains = M.StoredTerrains;
    ExpectTerrainOfRaise(LastListed());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.res")) << Trail();
  }

  void CmdLoadResults() {
    if (!QFile::exists(ResultFile())) return;
    Choice.OpenFile = ResultFile();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Load Deposition Results")}));
    ASSERT_TRUE(RaisesOf(Results()) == M.Stored) << Trail();
    M.UnstoredAsked = false;
    M.Terrains = M.StoredTerrains;
  }

  void CmdResetResultFile() {
    if (!Form->actTDResetResultFile->isEnabled()) return;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Reset Deposition Result File")}));
    EXPECT_TRUE(Form->Session().ResultFile().isEmpty()) << Trail();
    EXPECT_EQ(Form->Session().DataFile(), Form->Session().ProjectFile()) << Trail();
  }

  void CmdClearResults() {
    if (!Form->actTDClearResults->isEnabled()) return;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Clear Deposition Results")}));
    EXPECT_EQ(Results().Count(), 0) << Trail();
    M.UnstoredAsked = false;
    M.Terrains.clear();
    ExpectTerrainOfRaise(0);
    const User::TItemState undo = User::MenuState(
        *Form, {QStringLiteral("Edit"), QStringLiteral("Undo (") + TFrmVeskTD::UndoEndedByClearText + ")"});
    EXPECT_TRUE(undo.Found && !undo.Enabled) << undo.Why.toStdString() << Trail();
  }

  void CmdNewThenOpen() {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("New Project")}));
    EXPECT_TRUE(Form->Session().ProjectFile().isEmpty() && Form->Session().ResultFile().isEmpty()) << Trail();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD")) << Trail();
    Asked.clear();
    CmdOpenProject();
  }

  void CmdCloseAndStart() {
    Choice.SaveChanged = Chance(50);
    Choice.SaveShownTerrain = false;
    const bool changed = Form->GetDataChanged();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Close")}));
    ASSERT_FALSE(Form->isVisible()) << Trail();
    ASSERT_EQ(Asked.contains(QStringLiteral("Data Changed")), changed) << Trail();
    if (changed && Choice.SaveChanged) M.ProjectFile = M.Window;
    Form.reset();
    Asked.clear();
    Start();
  }
  // Raises page: El. 2 or the increments typed; sometimes Edit | Undo at
  // once, after which the cell shows the data again.
  void CmdEditRaises() {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Raise Elevations")}));
    const TInputs before = InputsShown();
    TInputs after = before;
    if (Chance(50)) {
      const double choices[] = {111, 112, 113};
      after.El2 = choices[Pick(3)];
      if (after == before) return;
      ASSERT_TRUE(User::TypeCell(Grid(), 1, 1, QString::number(after.El2)));
    } else {
      const int choices[] = {4, 5, 6};
      after.Increments = choices[Pick(3)];
      if (after == before) return;
      TypeIncrement(QString::number(after.Increments));
    }
    ASSERT_TRUE(InputsShown() == after) << Trail();
    M.Window = after;
    M.Changed = true;
    // The increments strip keeps no undo step; a raise elevation typed does.
    if (after.El2 != before.El2 && Chance(40)) {
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
      ASSERT_TRUE(InputsShown() == before) << "Undo took the entry back" << Trail();
      M.Window = before;
      const QString stored = Grid().ListGrid()->DataToString(1, 1);
      const QString shown = Grid().Cells(Grid().DataStartCol() + 1, 1 - Grid().StartRecordNo() + Grid().DataStartRow());
      EXPECT_EQ(shown, stored) << "the cell shows the data after Undo" << Trail();
    }
  }
  void TypeIncrement(const QString& Digits) {
    ASSERT_TRUE(Form->pnlRaiseIncrements->isVisible());
    ASSERT_TRUE(User::TypeTableCell(*Form->grdRaiseIncrements, 1, 0, Digits));
  }

  // Deposition | Settings, its "Result File" page: Write Interval 1 to 3, OK.
  void CmdWriteInterval() {
    const int interval = 1 + Pick(3);
    const int before = Form->FileResultTD()->Interval.IterationWriteInterval;
    bool met = false;
    {
      User::TNextDialog dialog([&](QWidget& Dialog) {
        met = true;
        const TRejectAtExit close{Dialog};
        ASSERT_TRUE(User::Button(Dialog, QStringLiteral("Result File")));
        QDoubleSpinBox* edit = nullptr;
        for (QLabel* label : Dialog.findChildren<QLabel*>())
          if (label->text() == QStringLiteral("Write Interval")) edit = qobject_cast<QDoubleSpinBox*>(label->buddy());
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(interval));
        edit->interpretText();
        ASSERT_TRUE(User::Button(Dialog, QStringLiteral("Ok")));
      });
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Settings")}));
    }
    ASSERT_TRUE(met);
    ASSERT_EQ(Form->FileResultTD()->Interval.IterationWriteInterval, interval) << Trail();
    if (interval != before) M.Changed = true;
  }

  // File | Import | LandXML, Esc while it works, the question answered Yes
  // only after the import has ended: the terrain imported is kept and the
  // program says the import had already finished.
  void CmdImportLate() {
    const int surfaces = Form->Surfaces->Count();
    const int size = Form->ThreadPool->Size();
    Form->ThreadPool->SetSize(1);
    auto gate = std::make_shared<std::promise<void>>();
    Form->ThreadPool->Run([open = gate->get_future().share()] { open.wait(); });
    Choice.OpenFile = Survey();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
    ASSERT_TRUE(CancelOp.IsInitialised()) << Trail();
    Scripted().SetServingUIThread(true);
    Scripted().AnswerAfter(
        [&] {
          gate->set_value();
          Form->WaitForSurfaceTasks();
        },
        mrYes);
    User::Keys(*Form, Qt::Key_Escape);
    Form->WaitForSurfaceTasks();
    Scripted().SetServingUIThread(false);
    Form->ThreadPool->SetSize(size);
    QApplication::processEvents();
    EXPECT_TRUE(Asked.contains(ImportFinished)) << Trail();
    EXPECT_EQ(Form->Surfaces->Count(), surfaces + 1) << "the imported terrain is kept" << Trail();
    M.Changed = true;
  }

  // --- What holds after every step

  void Check() {
    ASSERT_TRUE(Form);
    ASSERT_FALSE(Form->RunTaskActive()) << Trail();
    // No question waits for an answer, nor a command for its work.
    EXPECT_TRUE(Scripted().AllAnswered()) << Trail();
    EXPECT_FALSE(CancelOp.IsInitialised()) << Trail();
    // The project file's ground is the survey.
    if (QFile::exists(Project())) {
      const std::vector<double> ground = GroundOf(Project());
      ASSERT_TRUE(ground == M.Survey) << "the project's ground: " << Difference(ground, M.Survey) << Trail();
    }
    // The result file holds the raises of the last run that stored them.
    if (QFile::exists(ResultFile())) {
      const std::optional<TRaises> raises = RaisesIn(ResultFile());
      ASSERT_TRUE(raises.has_value()) << Trail();
      ASSERT_TRUE(*raises == M.Stored) << "the result file's raises" << Trail();
    }
    // What is shown is stored, or the user said not to store it.
    if (Results().Count() > 0 && !M.UnstoredAsked) {
      const QString held = Form->Session().ResultFile();
      if (!held.isEmpty()) { EXPECT_TRUE(RaisesOf(Results()) == M.Stored) << "the raises shown" << Trail(); }
    }
    EXPECT_EQ(Form->GetDataChanged(), M.Changed) << "the data marked changed" << Trail();
    // The raise box names each raise by its own number.
    QComboBox& box = *Form->cbxRaise;
    for (int i = 1; i < box.count(); ++i) EXPECT_EQ(box.itemData(i).toInt(), box.itemText(i).toInt() - 1) << Trail();
    // The caption names the data file.
    const QString data = Form->Session().DataFile();
    EXPECT_EQ(Form->windowTitle(),
              data.isEmpty() ? QStringLiteral("Vesk TD") : QStringLiteral("Vesk TD - ") + QFileInfo(data).fileName())
        << Trail();
  }

  static std::string Difference(const std::vector<double>& A, const std::vector<double>& B) {
    if (A.size() != B.size()) return "nodes " + std::to_string(A.size()) + " against " + std::to_string(B.size());
    for (std::size_t i = 0; i < A.size(); ++i)
      if (A[i] != B[i]) return "node " + std::to_string(i + 1) + ": " + std::to_string(A[i]) + " against " + std::to_string(B[i]);
    return "none";
  }
  std::string Trail() const {
    return (QStringLiteral("\n  seed %1, step %2: %3\n  asked: ").arg(Seed).arg(Step).arg(StepName) +
            Asked.join(QStringLiteral(" | ")) + QStringLiteral("\n  steps: ") + History.join(QStringLiteral(", ")))
        .toStdString();
  }

  void Walk(int Steps) {
    // The basin built, saved as the project by File | Save As, automatic
    // runs of the raise table.
    Open();
    ASSERT_TRUE(TDBasinProject::Build(Doc(), Survey()));
    Form->FinaliseDataLoad();
    Form->SetRunMode(drmAutomatic);
    Form->SetDataChanged(false);
    Scripted().SetResponder([this](const TQuestion& Question) { return Respond(Question); });
    const TListNodeSurface& nodes = *Form->SurfaceModel()->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) M.Survey.push_back(nodes.GetNode(i)->CoOrd.z);
    M.Window = InputsShown();
    // The project's write interval, 1 to 3: a manual run at an interval
    // above 1 stores some raises without a record.
    ASSERT_NO_FATAL_FAILURE(CmdWriteInterval());
    Choice.SaveShownTerrain = false;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save As")}));
    M.ProjectFile = M.Window;
    M.Changed = false;
    ASSERT_NO_FATAL_FAILURE(Check());
    using TCommand = std::pair<const char*, std::function<void()>>;
    const std::vector<std::pair<int, TCommand>> commands = {
        {6, {"Run", [this] { CmdRun(false); }}},
        {3, {"Run, Stop", [this] { CmdRun(true); }}},
        {4, {"Raise shown", [this] { CmdShowRaise(); }}},
        {3, {"Save", [this] { CmdSave(false); }}},
        {3, {"Save As", [this] { CmdSave(true); }}},
        {3, {"Open", [this] { CmdOpenProject(); }}},
        {2, {"Open Deposition Result File", [this] { CmdOpenResultFile(); }}},
        {2, {"Load Deposition Results", [this] { CmdLoadResults(); }}},
        {2, {"Reset Deposition Result File", [this] { CmdResetResultFile(); }}},
        {2, {"Clear Deposition Results", [this] { CmdClearResults(); }}},
        {1, {"New Project, Open", [this] { CmdNewThenOpen(); }}},
        {2, {"Close, start again", [this] { CmdCloseAndStart(); }}},
        {4, {"Raises edited", [this] { CmdEditRaises(); }}},
        {1, {"Write Interval", [this] { CmdWriteInterval(); }}},
        {3, {"Manual raises", [this] { CmdManualRaises(); }}},
        {1, {"LandXML import cancelled late", [this] { CmdImportLate(); }}},
    };
    int total = 0;
    for (const auto& command : commands) total += command.first;
    // VESK_WALK_SCRIPT names the commands to take, in order, by their names
    // as a failure lists them (a walk cut down to what makes it fail).
    const QStringList script = qEnvironmentVariable("VESK_WALK_SCRIPT").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!script.isEmpty()) Steps = static_cast<int>(script.size());
    for (Step = 1; Step <= Steps; ++Step) {
      int roll = Pick(total);
      const TCommand* chosen = nullptr;
      for (const auto& command : commands) {
        if (!script.isEmpty()) {
          if (QString::fromLatin1(command.second.first) == script[Step - 1].trimmed()) chosen = &command.second;
          continue;
        }
        if (roll < command.first) {
          chosen = &command.second;
          break;
        }
        roll -= command.first;
      }
      ASSERT_NE(chosen, nullptr) << "no command " << script.value(Step - 1).toStdString();
      StepName = QString::fromLatin1(chosen->first);
      History << StepName;
      Asked.clear();
      Choice.OpenFile.clear();
      ASSERT_NO_FATAL_FAILURE(chosen->second());
      ASSERT_NO_FATAL_FAILURE(Check());
      if (HasFailure()) return;
    }
  }

  unsigned Seed = 0;
  int Step = 0;
  QString StepName;
  QStringList History;
  std::mt19937 Random;
  TModel M;
  TChoices Choice;
  QStringList Asked;
  QString ProposedName;
};

TEST_P(ProgramCommandWalk, FilesHoldWhatTheModelSays) {
  Seed = qEnvironmentVariableIsSet("VESK_WALK_SEED") ? qEnvironmentVariable("VESK_WALK_SEED").toUInt() : GetParam();
  Random.seed(Seed);
  const int steps = qEnvironmentVariableIsSet("VESK_WALK_STEPS") ? qEnvironmentVariable("VESK_WALK_STEPS").toInt() : 40;
  SCOPED_TRACE(testing::Message() << "seed " << Seed << " (VESK_WALK_SEED=" << Seed << " runs it alone)");
  Walk(steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProgramCommandWalk, ::testing::Range(1u, 9u));

}  // namespace ProgramCommandWalkTest
