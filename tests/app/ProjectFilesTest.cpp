// The main window's project files: the file as the window writes it at each
// stored layout, opened back; previous-version saves through Save As; files
// refused or damaged leave the open project as it was; a failed save leaves
// the old file and the changed mark; changed data are offered for saving
// before another project replaces them; the recent-files names.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#include "app/FilesMenuVeskTD.h"
#include "app/ProjectSession.h"
#include "core/FileLock.h"
#include "core/Stream.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "exchange/MapProjectionData.h"
#include "flow/FVSW.h"
#include "flow/ListFVSW.h"
#include "render/GLGrid.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/FileChanges.h"
#include "tests/support/UserDriver.h"
#include "views/DlgDataFileVersion.h"

namespace {

template <class F>
QByteArray Bytes(F Write) {
  TMemoryStream stream;
  Write(stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}
QByteArray Int32(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

void WriteBytes(const QString& FileName, const QByteArray& Bytes) {
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

// Answers the "Data File Version" dialog with Minor (a user-defined
// version) or cancels it (Minor below 0).
void AnswerDataFileVersion(int Minor, bool* Shown) {
  QTimer::singleShot(0, [Minor, Shown] {
    auto* dialog = dynamic_cast<TDlgDataFileVersion*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    *Shown = true;
    if (Minor < 0) {
      dialog->btnCancel->click();
      return;
    }
    dialog->rbUserDefined->click();
    dialog->cbxMajorVersion->setCurrentText(QStringLiteral("1"));
    dialog->cbxMinorVersion->setCurrentText(QString::number(Minor));
    dialog->btnOk->click();
  });
}

class ProjectFiles : public MainWindowFixture {};

// One row per stored layout. The window's file, in order: header "Vesk
// Version 1.n"; the position word (a second one from 1.1); the result-file
// options (AutoWrite, PromptIfFileExists, AlwaysPrompt, then the write
// interval: one Int32 before 1.25, kind and count from 1.25); the projection
// (from 1.19); the model stream at 1.n; the flow models (from 1.25: Int32
// count 0, Int32 active index -1); the window's view block at 1.n; the run
// mode byte and the ExtractSection byte. The run mode drmAutomaticLift is
// stored as drmAutomatic before 1.18. Each file opens back with its mode.
TEST_F(ProjectFiles, LayoutAtEachStoredVersion) {
  Open();
  struct TRow {
    int Minor;
    bool Projection, FlowModels, LiftModes;
  };
  const TRow rows[] = {{0, false, false, false},  {3, false, false, false},  {17, false, false, false},
                       {18, false, false, true},  {24, true, false, true},   {27, true, true, true}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Minor);
    const TFileVersion v = TFileVersion::Create(1, row.Minor);
    GlobalRunData->SetRunMode(drmAutomaticLift);
    const QString file = Dir.File(QStringLiteral("layout-1.%1.vsk").arg(row.Minor));
    ASSERT_TRUE(Form->FileSave(v, file));

    TModelDataVeskTD& doc = *Form->ModelTD();
    const QByteArray header = QByteArray("Vesk Version 1.") + QByteArray::number(row.Minor);
    QByteArray expected = Int32(static_cast<int32_t>(header.size())) + header;
    expected += Int32(static_cast<int32_t>(expected.size()));
    if (row.Minor >= 1) expected += Int32(static_cast<int32_t>(expected.size()));
    expected += QByteArray("\x01\x01\x00", 3);
    if (row.FlowModels) expected += Int32(0);  // interval kind: iterations
    expected += Int32(1);
    if (row.Projection) expected += Bytes([&](TStream& s) { doc.Projection->StreamData(rwWrite, v, s); });
    expected += Bytes([&](TStream& s) {
      TFileVerify verify(v);
      ASSERT_TRUE(doc.StreamData(rwWrite, verify, s, nullptr));
    });
    if (row.FlowModels) expected += Int32(0) + Int32(-1);
    expected += Bytes([&](TStream& s) { Form->StreamViewData(rwWrite, v, s); });
    expected += QByteArray(1, static_cast<char>(row.LiftModes ? drmAutomaticLift : drmAutomatic));
    expected += QByteArray(1, '\0');
    EXPECT_EQ(ReadFileBytes(file).toHex(), expected.toHex());

    GlobalRunData->SetRunMode(drmManual);
    ASSERT_TRUE(Form->FileOpen(file));
    EXPECT_EQ(GlobalRunData->RunMode(), row.LiftModes ? drmAutomaticLift : drmAutomatic);
    EXPECT_EQ(GlobalRunData, Form->ModelTD()->RunData());
    EXPECT_EQ(Form->FileVerify()->Version.ToString(), v.ToString());
    EXPECT_FALSE(Form->GetDataChanged());
  }
  EXPECT_TRUE(AskedTexts().isEmpty());
}

// The terrain view's grid stores the value texts of its axes: the X texts'
// record, then the Y texts', first in the view block (after the two legacy
// pens up to 1.22). One row per stored layout of a record: the names in
// UTF-16 before 1.7, the size negated and the legacy fields up to 1.22. A
// saved file opens and saves again byte for byte. The same file without
// the two records, as the window wrote it while its axes had no value
// texts, opens as well and saves as the file with them. A file whose
// records read neither way is refused with the reason.
TEST_F(ProjectFiles, ViewBlockHoldsTheAxesValueTexts) {
  Open();
  TGLGrid* grid = Form->RDDTM->GetGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->XAxis()->GetFontValues(), nullptr);
  ASSERT_NE(grid->YAxis()->GetFontValues(), nullptr);
  grid->SetGridVisible(true);
  grid->YAxis()->GetFontValues()->SetVisible(false);
  for (const int minor : {0, 6, 7, 22, 23, 27}) {
    SCOPED_TRACE(minor);
    Scripted().Reset();
    const TFileVersion v = TFileVersion::Create(1, minor);
    const bool legacy = minor <= 22, units = minor < 7;
    // One record: colour black, size 10, the font "Arial", then the
    // visible flag.
    const auto record = [&](bool Visible) {
      QByteArray bytes = Int32(0) + Int32(legacy ? -10 : 10) + Int32(5);
      for (const char c : QByteArray("Arial")) bytes += units ? QByteArray(1, c) + QByteArray(1, '\0') : QByteArray(1, c);
      if (legacy) {
        bytes += Int32(0) + Int32(5);
        if (!units) bytes += QByteArray(1, '\0');
        const double scale = 1.0;
        bytes += QByteArray(reinterpret_cast<const char*>(&scale), 8) + QByteArray(1, '\1');
      }
      return bytes + QByteArray(1, Visible ? '\1' : '\0');
    };
    const QByteArray texts = record(true) + record(false);

    const QString saved = Dir.File(QStringLiteral("texts-1.%1.vsk").arg(minor));
    ASSERT_TRUE(Form->FileSave(v, saved));
    const QByteArray bytes = ReadFileBytes(saved);
    // The view block stands before the run mode's two bytes.
    const qsizetype block = bytes.size() - 2 - Bytes([&](TStream& s) { Form->StreamViewData(rwWrite, v, s); }).size();
    const qsizetype at = block + (legacy ? 22 : 0);
    EXPECT_EQ(bytes.mid(at, texts.size()).toHex(), texts.toHex());

    ASSERT_TRUE(Form->FileOpen(saved));
    const QString again = Dir.File(QStringLiteral("again-1.%1.vsk").arg(minor));
    ASSERT_TRUE(Form->FileSave(v, again));
    EXPECT_EQ(ReadFileBytes(again).toHex(), bytes.toHex());
    EXPECT_FALSE(grid->YAxis()->GetFontValues()->GetVisible());

    const QString older = Dir.File(QStringLiteral("older-1.%1.vsk").arg(minor));
    WriteBytes(older, QByteArray(bytes).remove(at, texts.size()));
    ASSERT_TRUE(Form->FileOpen(older));
    ASSERT_TRUE(Form->FileSave(v, again));
    EXPECT_EQ(ReadFileBytes(again).toHex(), bytes.toHex());

    // The X texts' visible flag neither 0 nor 1.
    const QString damaged = Dir.File(QStringLiteral("damaged-1.%1.vsk").arg(minor));
    WriteBytes(damaged, QByteArray(bytes).replace(at + record(true).size() - 1, 1, QByteArray(1, '\7')));
    Scripted().Answer(mrOk);
    bool opened = false;
    TFrmData::RunCommand([&] { opened = Form->FileOpen(damaged); });
    EXPECT_FALSE(opened);
    EXPECT_FALSE(grid->YAxis()->GetFontValues()->GetVisible());
    ASSERT_EQ(AskedTexts().size(), 1);
    EXPECT_EQ(AskedTexts().first(), QStringLiteral("The project \"damaged-1.%1.vsk\" could not be read: The stored "
                                                   "axis texts of the view are not valid. The open project is kept.")
                                        .arg(minor));
  }
}

// Save As with the second filter writes the version chosen in "Data File
// Version" and adds the file to the recent files; cancelling the dialog
// saves nothing; the first filter writes the current version.
TEST_F(ProjectFiles, SaveAsPreviousVersion) {
  Open();
  const QString previous = Dir.File(QStringLiteral("previous.vsk"));
  bool shown = false;
  Scripted().AnswerSave(previous, 2);
  AnswerDataFileVersion(-1, &shown);
  Form->actFileSaveAs->trigger();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(QFileInfo::exists(previous));

  shown = false;
  Scripted().AnswerSave(previous, 2);
  AnswerDataFileVersion(18, &shown);
  Form->actFileSaveAs->trigger();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ReadFileBytes(previous).startsWith(Int32(17) + QByteArray("Vesk Version 1.18")));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), previous);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - previous.vsk"));
  EXPECT_EQ(Form->FileVerify()->Version.ToString(), QStringLiteral("1.27"));

  const QString current = Dir.File(QStringLiteral("current.vsk"));
  Scripted().AnswerSave(current, 1);
  Form->actFileSaveAs->trigger();
  EXPECT_TRUE(ReadFileBytes(current).startsWith(Int32(17) + QByteArray("Vesk Version 1.27")));
}

// A file the program cannot read is refused and the open project stays: a
// newer version with the checker's message, a damaged body and a truncated
// file with the reason. The project keeps its document, its data and its
// name.
TEST_F(ProjectFiles, RefusedFilesKeepTheOpenProject) {
  Open();
  const QString good = Dir.File(QStringLiteral("good.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), good));
  ASSERT_TRUE(Form->FileOpen(good));
  Form->NameProjectFile(good);
  const QByteArray bytes = ReadFileBytes(good);
  TModelDataVeskTD* doc = Form->ModelTD();
  const int surfaces = Form->Surfaces->Count();
  const int strings = Form->StringArray->Count();

  QByteArray newer = bytes;
  newer.replace(QByteArray("Vesk Version 1.27"), QByteArray("Vesk Version 1.28"));
  QByteArray damaged = bytes;
  // The string count that opens the model stream made absurd: after the
  // header (21 bytes), the two position words, the result-file options (11
  // bytes) and the projection.
  const qsizetype model =
      40 + Bytes([&](TStream& s) { doc->Projection->StreamData(rwWrite, TFileVersion::Create(), s); }).size();
  damaged.replace(model, 4, Int32(0x7fffffff));
  struct TCase {
    const char* Name;
    QByteArray Content;
    const char* Message;
    // Another window of the program has the file open (holds its lock).
    bool Held = false;
  };
  const TCase cases[] = {
      {"newer.vsk", newer, "The file you are attempting to open was created with a more recent version"},
      {"damaged.vsk", damaged, "could not be read"},
      {"truncated.vsk", bytes.left(bytes.size() / 2), "could not be read"},
      {"held.vsk", bytes, "The file \"held.vsk\" is open in another window of the program.", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    const QString file = Dir.File(QString::fromLatin1(c.Name));
    WriteBytes(file, c.Content);
    QLockFile other(Dir.File(QStringLiteral(".") + QString::fromLatin1(c.Name) + QStringLiteral(".lock")));
    if (c.Held) { ASSERT_TRUE(other.tryLock(0)); }
    Scripted().Answer(mrOk);
    Form->SetDataChanged(false);
    bool opened = false;
    TFrmData::RunCommand([&] { opened = Form->FileOpen(file); });
    EXPECT_FALSE(opened);
    ASSERT_EQ(AskedTexts().size(), 1);
    EXPECT_TRUE(AskedTexts().first().contains(QString::fromLatin1(c.Message))) << AskedTexts().first().toStdString();
    EXPECT_EQ(Form->ModelTD(), doc);
    EXPECT_EQ(GlobalModelData, doc);
    EXPECT_EQ(GlobalRunData, doc->RunData());
    EXPECT_EQ(Form->Surfaces->Count(), surfaces);
    EXPECT_EQ(Form->StringArray->Count(), strings);
    EXPECT_EQ(Form->FilesMenu()->DataFileName(), good);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - good.vsk"));
    EXPECT_EQ(DataFileStream, nullptr);
    EXPECT_FALSE(Form->GetDataChanged());
    EXPECT_EQ(Form->FileVerify()->Version.ToString(), QStringLiteral("1.27"));
  }
}

// A project is held by the window that has it open: a lock file beside it.
// One that a program left behind when it ended without letting go (its
// process is gone) holds nothing: the project opens, and the window holds it
// from then on; the lock goes with the window.
TEST_F(ProjectFiles, ALockLeftByAProgramThatEndedHoldsNothing) {
  Open();
  const QString file = Dir.File(QStringLiteral("left.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), file));
  Form.reset();
  const QString lock = Dir.File(QStringLiteral(".left.vsk.lock"));
  // As a lock file of a process that no longer runs (process ids beyond the
  // system's largest are never used).
  WriteBytes(lock, QByteArray::number(4194305) + "\nvesk-td\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  Open(file);
  EXPECT_TRUE(AskedTexts().isEmpty()) << AskedTexts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Form->Session().ProjectFile(), file);
  QLockFile other(lock);
  EXPECT_FALSE(other.tryLock(0)) << "the window holds the project";
  Form.reset();
  EXPECT_TRUE(other.tryLock(0)) << "the window let go of it";
}

// A lock beside the project that no live program of this computer can be
// shown to hold (left by a program on another computer of a copied or
// synchronised folder, empty, garbage) asks, naming the host and process it
// says: No opens nothing and tells nothing more, Yes opens the project and
// takes the lock over.
TEST_F(ProjectFiles, ALockNoLiveProgramHoldsIsTheUsersToTakeOver) {
  Open();
  const QString file = Dir.File(QStringLiteral("site.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), file));
  Form.reset();
  const QString lock = Dir.File(QStringLiteral(".site.vsk.lock"));
  const QString unknown = QStringLiteral(
      "The file \"site.vsk\" seems to be open, but its lock file \".site.vsk.lock\" cannot tell who holds it. Open "
      "it anyway?");
  struct TCase {
    const char* Name;
    QByteArray Content;
    QString Question;
  };
  const TCase cases[] = {
      {"another computer", "8812\nvesk-td\nsurvey-laptop\n7f3a\n0c1d\n",
       QStringLiteral("The file \"site.vsk\" seems to be open on survey-laptop (process 8812). Open it anyway?")},
      {"empty", QByteArray(), unknown},
      {"garbage", QByteArray("\x01\xfe\x00\x7fPK\x03\x04", 8), unknown},
  };
  for (const TCase& c : cases) {
    for (const TModalResult answer : {mrNo, mrYes}) {
      SCOPED_TRACE(std::string(c.Name) + (answer == mrYes ? ", Yes" : ", No"));
      Open();
      Scripted().Reset();
      QFile::remove(lock);
      WriteBytes(lock, c.Content);
      Scripted().AnswerOpen({file});
      Scripted().Answer(answer);
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
      EXPECT_EQ(AskedTexts(), QStringList{c.Question});
      if (answer == mrYes) {
        EXPECT_EQ(Form->Session().ProjectFile(), file);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - site.vsk"));
        EXPECT_EQ(TFileLock::ReadLockInfo(ReadFileBytes(lock)).Pid, ::getpid()) << "taken over";
      } else {
        EXPECT_TRUE(Form->Session().ProjectFile().isEmpty());
        EXPECT_EQ(ReadFileBytes(lock), c.Content) << "left as it was";
      }
      Form.reset();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(lock)) << "let go of with the window";
}

// A project open in a second program under another name (a hard link in
// another folder, where its own lock file stands) is held there: this
// window's Open refuses it under its first name and under a hard link
// beside it. Killed, the second program holds nothing: the project opens
// under every name, the lock file it left beside its name taken over
// without a question.
TEST_F(ProjectFiles, AProjectOpenInASecondProgramIsHeldUnderEveryName) {
  Open();
  const QString file = Dir.File(QStringLiteral("site.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), file));
  Form.reset();
  ASSERT_TRUE(QDir(Dir.Path()).mkpath(QStringLiteral("synchronised")));
  const QString elsewhere = Dir.File(QStringLiteral("synchronised/site.vsk"));
  const QString beside = Dir.File(QStringLiteral("site (link).vsk"));
  for (const QString& name : {elsewhere, beside})
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()), 0);
  TRunningProgram second(QStringLiteral(VESK_PROGRAM_FILE), {elsewhere});
  const QString secondsLock = TFileLock::LockFileName(elsewhere);
  // Its lock beside the name it opened is made once it holds the file.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return TFileLock::ReadLockInfo(ReadFileBytes(secondsLock)).Pid == second.Pid() || !second.Running(); },
      User::Patience));
  ASSERT_TRUE(second.Running()) << "the second program ended";
  Open();
  for (const QString& name : {file, beside}) {
    SCOPED_TRACE(name.toStdString());
    Scripted().Reset();
    Scripted().AnswerOpen({name});
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
    EXPECT_EQ(AskedTexts(), QStringList{TFileLock::HeldText(name)});
    EXPECT_TRUE(Form->Session().ProjectFile().isEmpty());
  }
  second.Kill();
  for (const QString& name : {elsewhere, file}) {
    SCOPED_TRACE(name.toStdString());
    Scripted().Reset();
    Scripted().AnswerOpen({name});
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
    EXPECT_TRUE(AskedTexts().isEmpty()) << AskedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Form->Session().ProjectFile(), name);
  }
  EXPECT_EQ(TFileLock::ReadLockInfo(ReadFileBytes(secondsLock)).Pid, ::getpid())
      << "the killed program's lock taken over";
}

// A save over the project file changed on disk since the window read it (by
// another program) asks first: No keeps what is on disk, Yes writes the
// project.
TEST_F(ProjectFiles, SavingOverAFileChangedOnDiskAsksFirst) {
  const QString ask = QStringLiteral("The file \"mine.vsk\" was changed on disk since it was read. Do you want to "
                                     "overwrite it?");
  for (const TModalResult answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    Open();
    const QString file = Dir.File(QStringLiteral("mine.vsk"));
    ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), file));
    WriteBytes(file, "written by another program");
    Form->SetDataChanged(true);
    Scripted().Reset();
    Scripted().Answer(answer);
    bool saved = false;
    TFrmData::RunCommand([&] { saved = Form->FileSave(TFileVersion::Create(), file); });
    EXPECT_EQ(AskedTexts(), QStringList{ask});
    EXPECT_EQ(saved, answer == mrYes);
    EXPECT_EQ(ReadFileBytes(file) == QByteArray("written by another program"), answer == mrNo);
    EXPECT_EQ(Form->GetDataChanged(), answer == mrNo);
    Form.reset();
    Scripted().Reset();
  }
}

// A save over the project file whose metadata alone another program changed
// (its mode changed and back, its access time, the same bytes copied back or
// moved into its place) asks nothing; one whose bytes changed asks, also
// when the change kept the size and the modification time.
TEST_F(ProjectFiles, SavingOverAFileWhoseBytesStayAsksNothing) {
  const QString ask = QStringLiteral("The file \"mine.vsk\" was changed on disk since it was read. Do you want to "
                                     "overwrite it?");
  const QString file = Dir.File(QStringLiteral("mine.vsk"));
  using namespace FileChanges;
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Asks;
  };
  const TCase cases[] = {
      {"mode changed and back", [&] { ModeChangedAndBack(file); }, false},
      {"access time (touch -a)", [&] { AccessTimeTouched(file); }, false},
      {"the same bytes copied back (cp -p)", [&] { WrittenBackWithItsTimes(file, ReadWhole(file)); }, false},
      {"an identical copy moved into its place (mv)", [&] { MovedIntoPlace(file, ReadWhole(file)); }, false},
      {"a byte changed, the size and modification time kept",
       [&] { WrittenBackWithItsTimes(file, Flipped(ReadWhole(file), -1)); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open();
    ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), file));
    c.Change();
    Form->SetDataChanged(true);
    Scripted().Reset();
    if (c.Asks) Scripted().Answer(mrNo);
    bool saved = false;
    TFrmData::RunCommand([&] { saved = Form->FileSave(TFileVersion::Create(), file); });
    EXPECT_EQ(AskedTexts(), c.Asks ? QStringList{ask} : QStringList());
    EXPECT_EQ(saved, !c.Asks);
    EXPECT_EQ(Form->GetDataChanged(), c.Asks);
    Form.reset();
    Scripted().Reset();
  }
}

// A flow result file opened through Open is read aside as a project is: cut
// short it is refused with its name, and the open project, its flow model
// and the caption stay; read whole, its project and flow model take the
// open ones' place.
TEST_F(ProjectFiles, FlowResultFileTakenOverOnlyWhenReadWhole) {
  Open();
  const QString good = Dir.File(QStringLiteral("good.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), good));
  ASSERT_TRUE(Form->FileOpen(good));
  Form->actSWAddModelExecute();
  TFVSW* model = Form->GetActiveFlowModel();
  ASSERT_NE(model, nullptr);
  // The file a run writes before its first record: the header and the
  // project body.
  const QString flow = Dir.File(QStringLiteral("flow.vskcfd"));
  model->ResultFile()->SetFileName(flow);
  Form->CreateFlowResultFile(*model);
  Form->CloseFlowResultStream(*model);
  const QByteArray bytes = ReadFileBytes(flow);
  ASSERT_GT(bytes.size(), 100);
  const QString cut = Dir.File(QStringLiteral("cut.vskcfd"));
  WriteBytes(cut, bytes.left(bytes.size() * 2 / 3));
  TModelDataVeskTD* doc = Form->ModelTD();
  const QString caption = Form->windowTitle();

  Form->SetDataChanged(false);
  ModelDataChanged = false;
  Scripted().Answer(mrOk);
  bool opened = true;
  TFrmData::RunCommand([&] { opened = Form->FileOpen(cut); });
  EXPECT_FALSE(opened);
  ASSERT_EQ(AskedTexts().size(), 1);
  EXPECT_TRUE(AskedTexts().first().startsWith(QStringLiteral("The result file \"cut.vskcfd\" could not be read: ")))
      << AskedTexts().first().toStdString();
  EXPECT_TRUE(AskedTexts().first().endsWith(QStringLiteral("The open project is kept.")));
  EXPECT_EQ(Form->ModelTD(), doc);
  EXPECT_EQ(GlobalModelData, doc);
  EXPECT_EQ(GlobalRunData, doc->RunData());
  EXPECT_EQ(Form->GetActiveFlowModel(), model);
  EXPECT_EQ(Form->ListSW->Count(), 1);
  EXPECT_EQ(Form->windowTitle(), caption);
  EXPECT_EQ(DataFileStream, nullptr);
  EXPECT_FALSE(ModelDataChanged.load());
  EXPECT_EQ(Form->FileVerify()->Version.ToString(), QStringLiteral("1.27"));

  Scripted().Reset();
  ASSERT_TRUE(Form->FileOpen(flow));
  EXPECT_NE(Form->ModelTD(), doc);
  EXPECT_EQ(GlobalModelData, Form->ModelTD());
  EXPECT_EQ(GlobalRunData, Form->ModelTD()->RunData());
  EXPECT_EQ(Form->ListSW->Count(), 1);
  ASSERT_NE(Form->GetActiveFlowModel(), nullptr);
  EXPECT_EQ(Form->GetActiveFlowModel()->ResultFile()->FileName(), flow);
  EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("flow.vskcfd"))) << Form->windowTitle().toStdString();
  EXPECT_TRUE(AskedTexts().isEmpty());
}

// A save that fails part-way (the disk full: files may grow to 1000 bytes
// only) leaves the old file as it was and the project marked changed;
// nothing is left beside it.
TEST_F(ProjectFiles, FailedSaveKeepsTheOldFileAndTheChange) {
  Open();
  const QString file = Dir.File(QStringLiteral("kept.vsk"));
  WriteBytes(file, "old content");
  Form->SetDataChanged(true);
  Scripted().Answer(mrOk);
  {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TFrmData::RunCommand([&] { Form->FileSave(TFileVersion::Create(), file); });
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
  }
  ASSERT_EQ(AskedTexts().size(), 1);
  // The system's reason, as the user can act on it.
  EXPECT_EQ(AskedTexts().first(), QStringLiteral("Cannot save \"%1\". File too large").arg(file));
  EXPECT_EQ(ReadFileBytes(file), QByteArray("old content"));
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.vsk")});
}

// Opening a project over changed data asks "Data Changed" first: Cancel
// opens nothing, "Don't Save" opens the file, "Save File" saves the open
// project to its file and then opens the other.
TEST_F(ProjectFiles, OpeningOverChangedDataAsks) {
  Open();
  const QString other = Dir.File(QStringLiteral("other.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), other));
  const QString mine = Dir.File(QStringLiteral("mine.vsk"));
  Form->NameProjectFile(mine);
  struct TCase {
    int Answer;
    bool Opened, Saved;
  };
  const TCase cases[] = {{mrCancel, false, false},
                         {TFrmData::SaveAnswerDontSave, true, false},
                         {TFrmData::SaveAnswerSave, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    Scripted().Reset();
    Form->NameProjectFile(mine);
    Form->SetDataChanged(true);
    TModelDataVeskTD* before = Form->ModelTD();
    Scripted().AnswerTask({static_cast<TModalResult>(c.Answer)});
    EXPECT_EQ(Form->FileOpen(other), c.Opened);
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked().front().Caption, QStringLiteral("Data Changed"));
    EXPECT_EQ(Scripted().Asked().front().Text, TFrmVeskTD::AskSaveBeforeOpenText);
    EXPECT_EQ(Form->ModelTD() != before, c.Opened);
    EXPECT_EQ(QFileInfo::exists(mine), c.Saved);
    EXPECT_EQ(Form->GetDataChanged(), !c.Opened);
  }
}

// File | New Project asks first: anything but Yes changes nothing; Yes empties the
// window and starts one item of each kind, with no file name and no change.
TEST_F(ProjectFiles, NewProject) {
  Open();
  const QString file = Dir.File(QStringLiteral("named.vsk"));
  Form->StringArray->AddNew(-1);
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), file));
  ASSERT_TRUE(Form->FileOpen(file));
  Form->NameProjectFile(file);
  ASSERT_EQ(Form->StringArray->Count(), 2);
  for (const TModalResult answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    Scripted().Reset();
    Scripted().Answer(answer);
    ASSERT_TRUE(User::Menu(*Form, {"File", "New Project"}));
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked().front().Text, QStringLiteral("All existing data will be deleted.\nDo you want to proceed?"));
    EXPECT_EQ(Scripted().Asked().front().Type, mtWarning);
    EXPECT_EQ(Form->StringArray->Count(), answer == mrYes ? 1 : 2);
    EXPECT_EQ(Form->FilesMenu()->DataFileName(), answer == mrYes ? QString() : file);
    EXPECT_EQ(Form->windowTitle(), answer == mrYes ? QStringLiteral("Vesk TD") : QStringLiteral("Vesk TD - named.vsk"));
  }
  EXPECT_EQ(Form->Surfaces->Count(), 1);
  EXPECT_NE(Form->SurfaceModel(), nullptr);
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_EQ(GlobalModelData, Form->ModelTD());
}

// The program started again: the first File | Open begins in the folder of
// the newest project of Recent Files, not in the process's working folder;
// once the user chose a file elsewhere the dialogs follow that choice.
TEST_F(ProjectFiles, FirstOpenAfterAStartBeginsBesideTheNewestRecentFile) {
  Open();
  ASSERT_TRUE(QDir().mkpath(Dir.File(QStringLiteral("sites/pit"))));
  const QString project = Dir.File(QStringLiteral("sites/pit/pit1.vsk"));
  Scripted().AnswerSave(project, 1);
  ASSERT_TRUE(User::Menu(*Form, {"File", "Save As"}));
  ASSERT_TRUE(QFileInfo::exists(project));
  // The window closes (keeping its Recent Files) and the program starts
  // again with nothing chosen in a file dialog yet.
  Form.reset();
  Scripted().Reset();
  Open();
  ASSERT_TRUE(User::MenuState(*Form, {"File", "Recent Files", "pit1.vsk"}).Found);
  ASSERT_NE(QDir::currentPath(), QFileInfo(project).absolutePath());
  const auto openFolder = [] {
    const std::vector<TFileDialogParams> shown = Scripted().OpenDialogs();
    return shown.empty() ? QStringLiteral("(none)") : shown.back().InitialDir;
  };
  Scripted().AnswerOpen({});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
  EXPECT_EQ(openFolder().toStdString(), QFileInfo(project).absolutePath().toStdString());

  // A file opened from elsewhere: the next dialog begins there.
  const QString other = Dir.File(QStringLiteral("other.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), other));
  Form->SetDataChanged(false);
  Scripted().AnswerOpen({other});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
  Scripted().AnswerOpen({});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
  EXPECT_EQ(openFolder().toStdString(), QFileInfo(other).absolutePath().toStdString());
}

// The coordinates under the mouse in the status bar belong to the project
// shown: opening another empties them, and an answer of the coordinate
// worker to a move over the project before is not shown afterwards.
TEST_F(ProjectFiles, StatusBarForgetsTheCoordinatesOfTheProjectBefore) {
  Open();
  const QString empty = Dir.File(QStringLiteral("empty.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), empty));
  ASSERT_TRUE(TDBasinProject::Build(*Form->ModelTD(), Dir.File(QStringLiteral("basin.xml"))));
  Form->FinaliseDataLoad();
  Form->Action(QStringLiteral("actViewPlan"))->trigger();
  Form->ZoomExtentsKeepDistance();
  QApplication::processEvents();
  const auto panels = [this] {
    return Form->StatusCoOrdText(1) + Form->StatusCoOrdText(2) + Form->StatusCoOrdText(3);
  };
  const auto settled = [this] {
    return QTest::qWaitFor(
        [this] {
          Platform().ProcessMessages();
          return Form->StatusCoOrdsIdle();
        },
        User::Patience);
  };
  // The pointer over the middle of the basin, as the display sends it.
  const QPoint middle(Form->GLView->width() / 2, Form->GLView->height() / 2);
  const auto moveOver = [this](const QPoint& At) {
    QMouseEvent move(QEvent::MouseMove, QPointF(At), Form->GLView->mapToGlobal(QPointF(At)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Form->GLView, &move);
  };
  moveOver(middle);
  ASSERT_TRUE(settled());
  QApplication::processEvents();
  ASSERT_FALSE(panels().isEmpty()) << "the basin's coordinates are shown";

  for (const bool moveJustBefore : {false, true}) {
    SCOPED_TRACE(moveJustBefore ? "a move just before the open" : "the pointer still");
    if (moveJustBefore) {
      ASSERT_TRUE(TDBasinProject::Build(*Form->ModelTD(), Dir.File(QStringLiteral("basin.xml"))));
      Form->FinaliseDataLoad();
      moveOver(middle);
      moveOver(middle + QPoint(5, 5));
    }
    Form->SetDataChanged(true);
    Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
    Scripted().AnswerOpen({empty});
    ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
    ASSERT_TRUE(settled());
    QApplication::processEvents();
    EXPECT_EQ(panels().toStdString(), "") << "coordinates of the project before";
  }
}

// The recent-files list keeps projects and result files in any letter case;
// its data file is the session's, and over a result file a project name
// proposed names the raise shown.
TEST(FilesMenuVeskTD, ExtensionsAndProposedNames) {
  TProjectSession session;
  session.SetFile(TFileResult::Create<TFileResultVeskTD>(nullptr));
  TFilesMenuVeskTD menu(nullptr, session);
  const std::pair<const char*, bool> extensions[] = {{".vsk", true}, {".VSK", true}, {".res", true}, {".Res", true},
                                                     {".vdtm", false}, {"", false}, {".vsk.bak", false}};
  for (const auto& [ext, accepted] : extensions) EXPECT_EQ(menu.AcceptsExtension(QString::fromLatin1(ext)), accepted) << ext;

  session.ResultFileOpened(QStringLiteral("/data/run one.res"), nullptr);
  EXPECT_EQ(menu.DataFileName(), QStringLiteral("/data/run one.res"));
  EXPECT_EQ(menu.SaveDialogFileName(false, QStringLiteral("7"), QStringLiteral("vsk"), QString()),
            QStringLiteral("/data/run one (Raise No 7).vsk"));
  EXPECT_EQ(menu.SaveDialogFileName(false, QString(), QStringLiteral("vsk"), QString()),
            QStringLiteral("/data/run one (Deposition Surface).vsk"));
  session.ProjectSaved(QStringLiteral("/data/site.vsk"), nullptr);
  EXPECT_EQ(menu.DataFileName(), QStringLiteral("/data/site.vsk"));
  EXPECT_EQ(menu.SaveDialogFileName(false, QStringLiteral("7"), QStringLiteral("vsk"), QString()),
            QStringLiteral("/data/site.vsk"));
}

}  // namespace
