// Seeded walks over the commands that change what the window has open,
// each taken as a user takes it (menus by caption, tool buttons, the raise
// box, typed cells, pages and dialogs, questions answered by what they ask),
// checked after every step against a model of what the walk did, never
// against what the program says of itself:
// - every raise the window shows or lists, and every raise a result file
//   stores (its results and the terrain its record lays), is the raise of
//   the same runs made in one go over the same inputs, without a window
//   (RunsInOneGo.h), whatever the walk did in between: another raise shown,
//   the file read again, the project saved, closed and opened;
// - the project file's ground is the survey it was built on (a raise's
//   terrain goes only under the name proposed for it);
// - a result file is offered with the project only when its run started
//   from the inputs the project file holds (each input the offer compares
//   is edited by the walk), and reopening the project gives what was
//   saved, byte for byte;
// - the caption names the data file the walk's steps leave (the project
//   file, or the result file opened or written last), and Save asks where
//   the project goes exactly when there is no such project file;
// - no question outlives its work (a Stop answered after the run ended, a
//   cancel answered after the import ended: each says that it had already
//   finished and changes nothing);
// - the grid shows the data after Undo, and after a run the Undo command
//   says why there is nothing to undo.
// A failure names its seed and step; VESK_WALK_SEED runs one seed,
// VESK_WALK_STEPS sets the steps of each, VESK_WALK_SCRIPT the steps by name.
#include <cmath>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "app/ProjectSession.h"
#include "app/ui/PageBeachProfile.h"
#include "app/ui/PagesPond.h"
#include "core/CancelOp.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "core/Undo.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "surface/ArraySurface.h"
#include "surface/NodeSurface.h"
#include "tests/app/BasinWalkFixture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/app/RunsInOneGo.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/UserDriver.h"

namespace ProgramCommandWalkTest {

using namespace BasinWalk;
using RunsInOneGo::TRaise;
using RunsInOneGo::TRun;

using TAnswer = TScriptedPlatform::TDialogAnswer;
using TQuestion = TScriptedPlatform::TDialogQuestion;

const QString AskOffer = QStringLiteral("The deposition results of this project are in the result file");
const QString OtherVersion = QStringLiteral("was computed from a different version of the project");
const QString AskNew = QStringLiteral("All existing data will be deleted.");
const QString NothingDeposited = QStringLiteral("No tailings were deposited");
const QString ResultExists = QStringLiteral("The selected result file already exists. How do you want to proceed?");
const QString NoResultFile = QStringLiteral("You have not selected a result file. How do you want to proceed?");
const QString LastRaiseNotShown = QStringLiteral("the last raise, is not shown");

// The inputs of a run the walk edits, one of each kind the offer compares:
// El. 2 of the raise table and the lift count up to it, the material's
// deposition rate, the height of the vector side slope at its second node
// (2 m out), the beach profile's slope, the supernatant pond's level taken
// from the highest deposition point, and the target tonnages' tolerance.
// Equal inputs are equal projects.
struct TInputs {
  double El2 = 113;
  int Increments = TDBasinProject::Lifts;
  double Rate = TDBasinProject::Rate;
  double SlopeHeight = 1;
  double BeachSlope = 0.01;
  bool PondAtHighest = false;
  double Tolerance = 1000;
  bool operator==(const TInputs&) const = default;
  QString Key() const {
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
        .arg(El2, 0, 'g', 17)
        .arg(Increments)
        .arg(Rate, 0, 'g', 17)
        .arg(SlopeHeight, 0, 'g', 17)
        .arg(BeachSlope, 0, 'g', 17)
        .arg(PondAtHighest)
        .arg(Tolerance, 0, 'g', 17);
  }
  // The inputs as a document holds them.
  static TInputs Of(const TModelDataVeskTD& Doc) {
    TInputs inputs;
    inputs.El2 = Doc.RaiseElevs->Record(0)->Elevations.at(1);
    inputs.Increments = Doc.RaiseElevs->Intervals->Items(0);
    inputs.Rate = static_cast<const TThroughput*>(Doc.Materials->GetDataArray(0)->Items(0))->Throughput;
    inputs.SlopeHeight = Doc.SideSlopes->GetDataArray(0)->GetNode(1)->CoOrd.y;
    inputs.BeachSlope = Doc.Profiles->GetDataArray(0)->Slope;
    inputs.PondAtHighest = Doc.DepositionPond()->ElevationControl == pecMax;
    inputs.Tolerance = Doc.ListTonnage->Tolerance();
    return inputs;
  }
  // The basin built over Doc with these inputs, its vectors made over the
  // ground.
  bool Build(TModelDataVeskTD& Doc, const QString& Xml) const {
    if (!TDBasinProject::Build(Doc, Xml)) return false;
    Doc.RaiseElevs->Record(0)->Elevations = {103, El2};
    Doc.RaiseElevs->Intervals->Items(0) = Increments;
    static_cast<TThroughput*>(Doc.Materials->GetDataArray(0)->Items(0))->Throughput = Rate;
    Doc.SideSlopes->GetDataArray(0)->GetNode(1)->CoOrd.y = SlopeHeight;
    Doc.Profiles->GetDataArray(0)->Slope = BeachSlope;
    Doc.DepositionPond()->ElevationControl = PondAtHighest ? pecMax : pecMin;
    Doc.ListTonnage->SetTolerance(Tolerance);
    Doc.GenerateDepositionVectors();
    return Doc.HasVectors();
  }
};

// Raises held in the window or stored in a file, as the walk made them: the
// runs since the results were last cleared, over the inputs the project had
// when they started.
struct TRecipe {
  TInputs Inputs;
  std::vector<TRun> Runs;
  bool Empty() const { return Runs.empty(); }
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
  // The raises the window holds and those the result file stores.
  TRecipe WindowRaises, FileRaises;
  // The window's data are marked changed.
  bool Changed = false;
  // The files the window has open: its project file, the result file it
  // holds, and whether that result file is the data (Save's file and the
  // caption's name) rather than the project file.
  QString ProjectFileName, HeldResult;
  bool ResultIsData = false;
  // The window shows its last raise (a run ends on it); a run goes on from
  // it, re-showing it from its record when another is shown (the result
  // file holds the record of its last raise's terrain: every run that stored
  // a raise stores its last one's, and a run that kept the raises held and
  // laid none stores the last kept one's), and is refused when no record
  // holds it.
  bool LastShown = true;
  QString DataFile() const { return ResultIsData && !HeldResult.isEmpty() ? HeldResult : ProjectFileName; }
  // The result file is let go (Reset, Clear, a run not stored, another
  // project): the project file is the data again.
  void LetGoOfResults() {
    HeldResult.clear();
    ResultIsData = false;
  }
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
    OneGo.reset();
    BasinWalkFixture::TearDown();
  }

  int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); }
  bool Chance(int Percent) { return Pick(100) < Percent; }

  // --- The reference

  // The raises of Recipe made in one go.
  const std::vector<TRaise>& Expected(const TRecipe& Recipe) {
    static const std::vector<TRaise> none;
    if (Recipe.Empty()) return none;
    if (!OneGo) OneGo = std::make_unique<RunsInOneGo::TRuns>(Dir.File(QStringLiteral("one-go")));
    const TInputs inputs = Recipe.Inputs;
    return OneGo->Raises(inputs.Key(), Recipe.Runs, [this, inputs](TModelDataVeskTD& Doc) {
      return inputs.Build(Doc, Dir.File(QStringLiteral("one-go/basin.xml")));
    });
  }
  // The window's raises as the walk expects them.
  const std::vector<TRaise>& ExpectedShown() { return Expected(M.WindowRaises); }
  int RaisesShown() { return static_cast<int>(ExpectedShown().size()); }

  // Each raise the window holds, with no terrain (only the one shown is
  // known).
  std::vector<TRaise> RaisesHeld() const {
    std::vector<TRaise> raises;
    for (int i = 0; i < Results().Count(); ++i) raises.push_back(RunsInOneGo::RaiseOf(*Results().Raise(i), {}));
    return raises;
  }
  // Raises compared by what they report (A's terrain where both know it).
  static std::string Compare(const std::vector<TRaise>& Got, const std::vector<TRaise>& Expected) {
    if (Got.size() != Expected.size())
      return std::to_string(Got.size()) + " raises where " + std::to_string(Expected.size()) + " were made in one go";
    for (std::size_t i = 0; i < Got.size(); ++i) {
      const TRaise& a = Got[i];
      const TRaise& b = Expected[i];
      const std::string raise = "raise " + std::to_string(i + 1) + ": ";
      if (a.Volume != b.Volume) return raise + "volume " + std::to_string(a.Volume) + " against " + std::to_string(b.Volume);
      if (a.VolumeCumulative != b.VolumeCumulative)
        return raise + "cumulative volume " + std::to_string(a.VolumeCumulative) + " against " +
               std::to_string(b.VolumeCumulative);
      if (a.Tonnage != b.Tonnage) return raise + "tonnage " + std::to_string(a.Tonnage) + " against " + std::to_string(b.Tonnage);
      if (a.TonnageCumulative != b.TonnageCumulative)
        return raise + "cumulative tonnage " + std::to_string(a.TonnageCumulative) + " against " +
               std::to_string(b.TonnageCumulative);
      if (a.Date != b.Date) return raise + "date " + std::to_string(a.Date) + " against " + std::to_string(b.Date);
      if (!a.Terrain.empty() && a.Terrain != b.Terrain) return raise + "terrain, " + Difference(a.Terrain, b.Terrain);
    }
    return {};
  }

  TInputs InputsShown() const { return TInputs::Of(Doc()); }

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
  // The raises a result file stores, as a reader of the file finds them:
  // what each reports, and the terrain its record lays over the file's
  // ground (none for a raise without a record). Nothing when unreadable.
  std::optional<std::vector<TRaise>> RaisesIn(const QString& Results) const {
    auto file = TFileResult::Create<TFileResultVeskTD>(nullptr);
    const std::shared_ptr<TModelDataVeskTD> doc = ReadModel(Results, *file);
    if (!doc || !doc->DepositionSurface()) return std::nullopt;
    file->ModelData = doc.get();
    TModelDataVeskTD* open = GlobalModelData;
    GlobalModelData = doc.get();
    struct TRestore {
      TModelDataVeskTD* Open;
      ~TRestore() { GlobalModelData = Open; }
    } restore{open};
    TReadAsideMark changedMark(FileVerifier);
    // A file whose raise lacks its record says so as it is read: the walk
    // never writes one.
    if (!file->LoadResults(Results)) return std::nullopt;
    doc->DepositionSurface()->BindRunValueArray();
    file->SetFileName(Results);
    QStringList entries;
    file->GetResultStrings(entries);
    const TListRaiseFill& results = *doc->DepositionSurface()->DepositionResults;
    std::vector<TRaise> raises;
    for (int i = 0; i < results.Count(); ++i) raises.push_back(RunsInOneGo::RaiseOf(*results.Raise(i), {}));
    for (int i = 1; i < entries.size(); ++i) {
      const int raise = entries[i].toInt();
      if (raise < 1 || raise > static_cast<int>(raises.size())) return std::nullopt;
      file->IndexDataRead(i, nullptr);
      raises[static_cast<std::size_t>(raise - 1)].Terrain = RunsInOneGo::TerrainOf(*doc);
    }
    return raises;
  }
  // The inputs of the project a file holds.
  std::optional<TInputs> InputsIn(const QString& FileName) const {
    TFileDataVeskTD project;
    auto results = TFileResult::Create<TFileResultVeskTD>(nullptr);
    TFileData& file = FileName.endsWith(QStringLiteral(".res")) ? static_cast<TFileData&>(*results) : project;
    const std::shared_ptr<TModelDataVeskTD> doc = ReadModel(FileName, file);
    if (!doc) return std::nullopt;
    return TInputs::Of(*doc);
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
            text == ImportFinished || text.contains(LastRaiseNotShown)) {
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
    // The offer follows the walk's record of both files' inputs.
    const bool offered = results && *M.ResultFile == *M.ProjectFile;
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
    M.ProjectFileName = File;
    M.LetGoOfResults();
    if (offered && Choice.LoadOffered) {
      M.WindowRaises = M.FileRaises;
      M.HeldResult = ResultFile();
      ExpectRaisesHeld();
      // The last raise shown from its record.
      M.LastShown = true;
      ExpectTerrainOfRaise(RaisesShown());
    } else {
      M.WindowRaises = {M.Window, {}};
      M.LastShown = true;
      ASSERT_EQ(Results().Count(), 0) << Trail();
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
  // The raise whose terrain the window shows, by the raises made in one go;
  // -1 when none.
  int WhichRaise() {
    if (TerrainShown() == M.Survey) return 0;
    const std::vector<TRaise>& raises = ExpectedShown();
    for (std::size_t i = 0; i < raises.size(); ++i)
      if (raises[i].Terrain == TerrainShown()) return static_cast<int>(i) + 1;
    return -1;
  }
  std::string RaiseBox() const {
    QStringList entries;
    for (int i = 0; i < Form->cbxRaise->count(); ++i) entries << Form->cbxRaise->itemText(i);
    return entries.join(QLatin1Char(',')).toStdString();
  }
  std::vector<double> TerrainShown() const { return RunsInOneGo::TerrainOf(Doc()); }
  // The terrain shown is that of raise Raise (0: the ground) made in one go.
  void ExpectTerrainOfRaise(int Raise) {
    if (Raise == 0) {
      EXPECT_TRUE(TerrainShown() == M.Survey) << "the ground shown: " << Difference(TerrainShown(), M.Survey)
                                              << ", the raise box " << RaiseBox() << ", raises "
                                              << Results().Count() << Trail();
      return;
    }
    const std::vector<TRaise>& raises = ExpectedShown();
    ASSERT_LE(Raise, static_cast<int>(raises.size())) << Trail();
    EXPECT_TRUE(TerrainShown() == raises[static_cast<std::size_t>(Raise - 1)].Terrain)
        << "the terrain of raise " << Raise << ": " << Difference(TerrainShown(), raises[static_cast<std::size_t>(Raise - 1)].Terrain)
        << " (it is raise " << WhichRaise() << "'s), the raise box " << RaiseBox() << Trail();
  }
  // The window holds the raises the walk made, as they were made in one go.
  void ExpectRaisesHeld() {
    const std::string difference = Compare(RaisesHeld(), ExpectedShown());
    EXPECT_TRUE(difference.empty()) << "the raises held: " << difference << Trail();
  }

  // Deposition | Run in the mode set (with Stop pressed once a raise is
  // stored), its questions answered as the step chose. Every run asks where
  // its raises go, unless a manual run goes on in its file. Level: the
  // manual raise's level.
  void RunOnce(bool Stop, bool Manual, double Level = 0) {
    Choice.Retain = Chance(40);
    Choice.StoreRun = Chance(80);
    Choice.SaveChanged = Chance(30);
    Choice.SaveShownTerrain = false;
    Choice.StopLate = Chance(50);
    const bool existed = QFile::exists(ResultFile());
    // A manual run goes on in the file it stored its last raise in.
    const bool goesOn = Manual && !M.HeldResult.isEmpty() && Form->FileResultTD()->Initialised;
    const TDepositionRunMode mode = Form->RunData()->RunMode();
    bool clicked = false;
    const int before = Results().Count();
    // A run going on from raises held while their last is not shown, which
    // no record brings back, is refused (an automatic run unless it lets the
    // raises go).
    const bool reshown = !M.HeldResult.isEmpty();
    const bool refused = before > 0 && !M.LastShown && !reshown && (Manual || Choice.Retain);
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
      if (Choice.SaveChanged) {
        M.ProjectFile = M.Window;
        M.ProjectFileName = Project();
        if (!M.ResultIsData) { EXPECT_EQ(M.DataFile(), Project()) << Trail(); }
      }
    }
    const bool resultAsked = Asked.contains(ResultExists) || Asked.contains(NoResultFile);
    ASSERT_EQ(!Asked.filter(LastRaiseNotShown).isEmpty(), refused) << "the run refused" << Trail();
    if (refused) {
      EXPECT_EQ(Results().Count(), before) << Trail();
      EXPECT_FALSE(resultAsked) << Trail();
      return;
    }
    if (!goesOn) { ASSERT_TRUE(resultAsked || !existed) << "the run was not asked where its raises go" << Trail(); }
    if (goesOn) { ASSERT_FALSE(resultAsked) << "a manual run goes on in its file" << Trail(); }
    if (clicked && Choice.StopLate) { EXPECT_TRUE(Asked.contains(RunFinished)) << "a late Stop says so" << Trail(); }
    if (clicked && !Choice.StopLate) { EXPECT_FALSE(Asked.contains(RunFinished)) << Trail(); }
    // The run as made in one go: an automatic one from the ground unless it
    // kept the raises before it; stopped after the raises it stored.
    const bool retained = Manual || (before > 0 && Choice.Retain);
    TRun run;
    run.Mode = mode;
    run.Level = Level;
    run.Retain = !Manual && retained;
    if (!Manual && clicked && !Choice.StopLate) run.Raises = Results().Count() - (retained ? before : 0);
    // Raises start over from the ground with the inputs the window has.
    if (!retained || M.WindowRaises.Empty()) M.WindowRaises = {M.Window, {}};
    M.WindowRaises.Runs.push_back(run);
    ExpectRaisesHeld();
    const bool stored = goesOn || !resultAsked || Choice.StoreRun;
    M.LastShown = true;
    if (stored) {
      ASSERT_TRUE(QFile::exists(ResultFile())) << Trail();
      // A file made by this run holds the project as the run started.
      if (!goesOn) M.ResultFile = M.Window;
      M.FileRaises = M.WindowRaises;
      M.HeldResult = ResultFile();
      M.ResultIsData = true;
    } else {
      M.LetGoOfResults();
      M.Changed = true;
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
  // The last raise's highest beach head, as made in one go; 106 m without
  // raises.
  double Top() {
    const std::vector<TRaise>& raises = ExpectedShown();
    return raises.empty() ? 106.0 : raises.back().MaxBeachHead;
  }
  // One manual raise: the raise elevation set through the Deposition menu
  // half a metre above the last raise's beach heads (below the vectors'
  // reach, 113 m), then Run.
  void ManualRaise() {
    const double level = std::min(std::round((Top() + 0.5) * 100) / 100, 112.9);
    // A manual elevation belongs to its vector: vectors out of date with
    // the inputs are made again first (a run would make them again, and
    // the elevations set with them).
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Deposition Vectors"),
                                   QStringLiteral("Generate Changed")}));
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
    ASSERT_NO_FATAL_FAILURE(RunOnce(false, true, level));
  }
  // Manual raises, a few times. With the deposit at the vectors' reach,
  // where a raise lays nothing, the user starts over: Clear Deposition
  // Results.
  void CmdManualRaises() {
    if (Top() > 112.4) { ASSERT_NO_FATAL_FAILURE(CmdClearResults()); }
    SetMode(true);
    const int raises = 2 + Pick(4);
    for (int k = 0; k < raises; ++k) {
      ASSERT_NO_FATAL_FAILURE(ManualRaise());
      ASSERT_NO_FATAL_FAILURE(Check());
    }
  }
  // A run going on from the raises held while another is shown, or after
  // the result file was read again: a manual raise, or an automatic run
  // (which keeps the raises when the step says so).
  void RunOnFromHeld() {
    if (Chance(50) && Top() <= 112.4) {
      SetMode(true);
      ASSERT_NO_FATAL_FAILURE(ManualRaise());
    } else {
      ASSERT_NO_FATAL_FAILURE(CmdRun(false));
    }
  }
  // An older raise chosen in the raise box, then a run.
  void CmdOlderRaiseThenRun() {
    QComboBox& box = *Form->cbxRaise;
    if (!box.isEnabled() || box.count() < 3) return;
    const int entry = 1 + Pick(box.count() - 2);
    ASSERT_NO_FATAL_FAILURE(ShowEntry(entry));
    Asked.clear();
    RunOnFromHeld();
  }
  // The result file opened again (Deposition | Results, or the project
  // opened with its results), then a run.
  void CmdReopenThenRun() {
    if (!QFile::exists(ResultFile())) return;
    if (Chance(50) || !M.ProjectFile) {
      ASSERT_NO_FATAL_FAILURE(CmdOpenResultFile());
    } else {
      ASSERT_NO_FATAL_FAILURE(CmdOpenProject());
    }
    if (Results().Count() == 0) return;
    Asked.clear();
    RunOnFromHeld();
  }

  void ShowEntry(int Entry) {
    QComboBox& box = *Form->cbxRaise;
    ASSERT_TRUE(User::Choose(box, box.itemText(Entry)));
    const int raise = Entry == 0 ? 0 : box.itemText(Entry).toInt();
    // The entry shows the raise it names.
    ASSERT_EQ(Results().RaiseIndex(), raise - 1) << Trail();
    M.LastShown = raise == RaisesShown();
    ExpectTerrainOfRaise(raise);
  }
  void CmdShowRaise() {
    QComboBox& box = *Form->cbxRaise;
    if (!box.isEnabled() || box.count() < 2) return;
    ShowEntry(Pick(box.count()));
  }

  void CmdSave(bool SaveAs) {
    Choice.SaveShownTerrain = Chance(40);
    ProposedName.clear();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), SaveAs ? QStringLiteral("Save As") : QStringLiteral("Save")}));
    const bool dialog = Asked.filter(QStringLiteral("save dialog")).size() == 1;
    // Save asks where the project goes unless the data file is a project
    // file.
    if (!SaveAs) { ASSERT_EQ(dialog, M.DataFile().isEmpty() || M.ResultIsData) << Trail(); }
    // Over a result file the raise shown is proposed under its own name.
    if (dialog) {
      const QString proposed =
          M.ResultIsData ? Dir.File(QStringLiteral("basin (%1).vsk")
                                        .arg(Form->cbxRaise->count() > 0
                                                 ? QStringLiteral("Raise No ") + Form->cbxRaise->currentText()
                                                 : QStringLiteral("Deposition Surface")))
                         : M.DataFile();
      if (!proposed.isEmpty()) { EXPECT_EQ(ProposedName, proposed) << "the name proposed" << Trail(); }
    }
    if (dialog && M.ResultIsData && Choice.SaveShownTerrain) {
      // The raise's terrain under its own name: the project is as it was.
      ASSERT_TRUE(QFile::exists(ProposedName)) << Trail();
      EXPECT_TRUE(GroundOf(ProposedName) == TerrainShown()) << "the raise's terrain under its name" << Trail();
      return;
    }
    M.ProjectFile = M.Window;
    M.Changed = false;
    M.ProjectFileName = Project();
    M.ResultIsData = false;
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
    M.Window = *M.ResultFile;
    M.Changed = false;
    M.WindowRaises = M.FileRaises;
    M.ProjectFileName.clear();
    M.HeldResult = ResultFile();
    M.ResultIsData = true;
    ExpectRaisesHeld();
    // The last raise, from its record.
    M.LastShown = true;
    ExpectTerrainOfRaise(RaisesShown());
  }

  // The raises of the result file into the window's project, when it is
  // the project that file's runs started from: raises of other inputs would
  // be gone on from with the window's.
  void CmdLoadResults() {
    if (!QFile::exists(ResultFile()) || !M.ResultFile || !(*M.ResultFile == M.Window)) return;
    Choice.OpenFile = ResultFile();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Load Deposition Results")}));
    M.WindowRaises = M.FileRaises;
    M.HeldResult = ResultFile();
    M.ResultIsData = false;
    ExpectRaisesHeld();
    M.LastShown = true;
    ExpectTerrainOfRaise(RaisesShown());
  }

  void CmdResetResultFile() {
    if (!Form->actTDResetResultFile->isEnabled()) return;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Reset Deposition Result File")}));
    M.LetGoOfResults();
  }

  void CmdClearResults() {
    if (!Form->actTDClearResults->isEnabled()) return;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Clear Deposition Results")}));
    EXPECT_EQ(Results().Count(), 0) << Trail();
    M.LetGoOfResults();
    M.WindowRaises = {M.Window, {}};
    M.LastShown = true;
    ExpectTerrainOfRaise(0);
    const User::TItemState undo = User::MenuState(
        *Form, {QStringLiteral("Edit"), QStringLiteral("Undo (") + TFrmVeskTD::UndoEndedByClearText + ")"});
    EXPECT_TRUE(undo.Found && !undo.Enabled) << undo.Why.toStdString() << Trail();
  }

  void CmdNewThenOpen() {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("New Project")}));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD")) << Trail();
    M.ProjectFileName.clear();
    M.LetGoOfResults();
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

  // Inputs are edited with no raises held: raises made before an edit and
  // gone on from after it are no raises of one set of inputs. Raises held
  // go first (Clear Deposition Results).
  void ClearBeforeEditing() {
    if (Results().Count() > 0) { ASSERT_NO_FATAL_FAILURE(CmdClearResults()); }
  }
  // Raises page: El. 2 or the increments typed; sometimes Edit | Undo at
  // once, after which the cell shows the data again.
  void CmdEditRaises() {
    ASSERT_NO_FATAL_FAILURE(ClearBeforeEditing());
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
  // Another input than the raise table, each on its page or dialog: the
  // material's deposition rate (its grid), the vector slope's height (its
  // grid), the beach profile's slope (its page), the pond's elevation
  // control (its page), the target tonnages' tolerance (their dialog).
  void CmdEditInputs() {
    ASSERT_NO_FATAL_FAILURE(ClearBeforeEditing());
    const TInputs before = InputsShown();
    TInputs after = before;
    const int kind = Pick(5);
    const char* const kinds[] = {"the deposition rate", "the vector slope", "the beach slope", "the pond's control",
                                 "the tolerance"};
    History.last() += QStringLiteral(" (%1)").arg(QString::fromLatin1(kinds[kind]));
    switch (kind) {
      case 0: {
        const double choices[] = {1800, 2000, 2200};
        after.Rate = choices[Pick(3)];
        if (after == before) return;
        ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Materials")}));
        ASSERT_TRUE(User::TypeCell(Grid(), 1, 1, QString::number(after.Rate)));
        break;
      }
      case 1: {
        const double choices[] = {0.8, 1, 1.2};
        after.SlopeHeight = choices[Pick(3)];
        if (after == before) return;
        ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Vector Slopes")}));
        ASSERT_TRUE(User::TypeCell(Grid(), 2, 1, QString::number(after.SlopeHeight)));
        break;
      }
      case 2: {
        const double choices[] = {0.008, 0.01, 0.012};
        after.BeachSlope = choices[Pick(3)];
        if (after == before) return;
        ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Beach Profiles")}));
        TPageBeachProfile& page = *Form->tsBeachProfile;
        ASSERT_TRUE(User::Tab(*Form->pcData, page.windowTitle()));
        ASSERT_TRUE(User::TypeText(*page.edtSlope, QString::number(after.BeachSlope)));
        break;
      }
      case 3: {
        after.PondAtHighest = !before.PondAtHighest;
        ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Supernatant Pond")}));
        TPondPages& pond = *Form->PondPages;
        ASSERT_TRUE(User::Tab(*Form->pcData, pond.tsPondControl->windowTitle()));
        ASSERT_TRUE(User::Button(*pond.tsPondControl, after.PondAtHighest
                                                          ? QStringLiteral("Maximum Deposition Point Elevation")
                                                          : QStringLiteral("Minimum Deposition Point Elevation")));
        break;
      }
      default: {
        const double choices[] = {500, 1000, 2000};
        after.Tolerance = choices[Pick(3)];
        if (after == before) return;
        bool met = false;
        {
          User::TNextDialog dialog([&](QWidget& Dialog) {
            met = true;
            const TRejectAtExit close{Dialog};
            TNumberBox* tolerance = nullptr;
            for (QLabel* label : Dialog.findChildren<QLabel*>())
              if (label->text() == QStringLiteral("Tolerance")) tolerance = dynamic_cast<TNumberBox*>(label->buddy());
            ASSERT_NE(tolerance, nullptr);
            ASSERT_TRUE(User::TypeText(*tolerance, QString::number(after.Tolerance)));
            // Return takes the dialog's default button, OK, as a click does.
            if (Dialog.isVisible()) { ASSERT_TRUE(User::Button(Dialog, QStringLiteral("OK"))); }
          });
          ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Target Tonnage")}));
        }
        ASSERT_TRUE(met);
        break;
      }
    }
    ASSERT_TRUE(InputsShown() == after) << Trail();
    M.Window = after;
    M.Changed = true;
    EXPECT_TRUE(Form->GetDataChanged()) << "the edit marks the project changed" << Trail();
  }

  // An input edited (the raise table when Raises), the project saved and
  // opened again: the result file beside it is offered only while its runs
  // started from the inputs saved.
  void CmdEditSaveOpen(bool Raises) {
    if (Raises) {
      ASSERT_NO_FATAL_FAILURE(CmdEditRaises());
    } else {
      ASSERT_NO_FATAL_FAILURE(CmdEditInputs());
    }
    ASSERT_NO_FATAL_FAILURE(CmdSave(false));
    ASSERT_NO_FATAL_FAILURE(CmdOpenProject());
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
    EXPECT_TRUE(InputsShown() == M.Window) << "the inputs in the window" << Trail();
    // The project file's ground is the survey.
    if (QFile::exists(Project())) {
      const std::vector<double> ground = GroundOf(Project());
      ASSERT_TRUE(ground == M.Survey) << "the project's ground: " << Difference(ground, M.Survey) << Trail();
    }
    // The result file holds the raises of the last run that stored them, as
    // made in one go, each record laying its raise's terrain.
    if (QFile::exists(ResultFile())) {
      const std::optional<std::vector<TRaise>> raises = RaisesIn(ResultFile());
      ASSERT_TRUE(raises.has_value()) << Trail();
      const std::string difference = Compare(*raises, Expected(M.FileRaises));
      ASSERT_TRUE(difference.empty()) << "the result file's raises: " << difference << Trail();
    }
    // The window holds the raises the walk made.
    ExpectRaisesHeld();
    EXPECT_EQ(Form->GetDataChanged(), M.Changed) << "the data marked changed" << Trail();
    // The raise box names each raise by its own number.
    QComboBox& box = *Form->cbxRaise;
    for (int i = 1; i < box.count(); ++i) EXPECT_EQ(box.itemData(i).toInt(), box.itemText(i).toInt() - 1) << Trail();
    // The caption names the data file the steps left.
    const QString data = M.DataFile();
    EXPECT_EQ(Form->windowTitle(),
              data.isEmpty() || !QFile::exists(data) ? QStringLiteral("Vesk TD")
                                                     : QStringLiteral("Vesk TD - ") + QFileInfo(data).fileName())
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
    M.WindowRaises = {M.Window, {}};
    // The project's write interval, 1 to 3: an automatic run at an interval
    // above 1 stores some raises without a record.
    ASSERT_NO_FATAL_FAILURE(CmdWriteInterval());
    Choice.SaveShownTerrain = false;
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save As")}));
    M.ProjectFile = M.Window;
    M.ProjectFileName = Project();
    M.Changed = false;
    ASSERT_NO_FATAL_FAILURE(Check());
    using TCommand = std::pair<const char*, std::function<void()>>;
    const std::vector<std::pair<int, TCommand>> commands = {
        {6, {"Run", [this] { CmdRun(false); }}},
        {3, {"Run, Stop", [this] { CmdRun(true); }}},
        {3, {"Raise shown", [this] { CmdShowRaise(); }}},
        {3, {"Older raise shown, Run", [this] { CmdOlderRaiseThenRun(); }}},
        {3, {"Result file reopened, Run", [this] { CmdReopenThenRun(); }}},
        {3, {"Save", [this] { CmdSave(false); }}},
        {3, {"Save As", [this] { CmdSave(true); }}},
        {3, {"Open", [this] { CmdOpenProject(); }}},
        {2, {"Open Deposition Result File", [this] { CmdOpenResultFile(); }}},
        {2, {"Load Deposition Results", [this] { CmdLoadResults(); }}},
        {2, {"Reset Deposition Result File", [this] { CmdResetResultFile(); }}},
        {2, {"Clear Deposition Results", [this] { CmdClearResults(); }}},
        {1, {"New Project, Open", [this] { CmdNewThenOpen(); }}},
        {2, {"Close, start again", [this] { CmdCloseAndStart(); }}},
        {2, {"Raises edited", [this] { CmdEditRaises(); }}},
        {2, {"Raises edited, Save, Open", [this] { CmdEditSaveOpen(true); }}},
        {2, {"Inputs edited", [this] { CmdEditInputs(); }}},
        {3, {"Inputs edited, Save, Open", [this] { CmdEditSaveOpen(false); }}},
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
  std::unique_ptr<RunsInOneGo::TRuns> OneGo;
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
