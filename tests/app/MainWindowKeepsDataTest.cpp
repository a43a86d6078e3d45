// What the main window keeps of the user's work around runs and project
// files, driven through its menus: changes declined before a run (or written
// only into a flow result file) are still offered on closing; Save after a
// run asks where the project goes instead of writing another name unasked;
// a reopened project offers the results its run left beside it; looking
// round the pages and checking the data change nothing; raises that cannot
// cover the ground stop the run with the reason, and a run that deposits
// nothing says why; a negative deposition rate pasted into the material
// grid is refused as a typed one is.
#include <QAction>
#include <functional>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QMenuBar>
#include <QTreeWidget>

#include "core/FileData.h"
#include "core/ui/NumberBox.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/TargetTonnage.h"
#include "flow/FVSW.h"
#include "surface/ArraySurface.h"
#include "deposition/inputs/Material.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"
#include "views/FrmVerifyResults.h"

using namespace MainWindowRun;

namespace {

const QString SaveBeforeRun = QStringLiteral("The data have changed; do you want to save the data prior to the model run?");
const QString VectorErrors = QStringLiteral("Deposition Vectors cannot be generated due to data errors");
const QString ExistingVectors = QStringLiteral("Do you want to run the model using existing Vectors?");

// The item reached through the menu bar by its captions, each menu on the
// way opened as a user opens it; the test fails when it is missing or off.
QAction* Menu(QMainWindow& Window, const QStringList& Captions) {
  QList<QAction*> items = Window.menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& caption : Captions) {
    found = nullptr;
    for (QAction* item : items)
      if (item->text().remove(QLatin1Char('&')) == caption && item->isVisible()) found = item;
    EXPECT_NE(found, nullptr) << Captions.join(QStringLiteral(" | ")).toStdString();
    if (!found) return nullptr;
    EXPECT_TRUE(found->isEnabled()) << caption.toStdString();
    if (found->menu() && &caption != &Captions.last()) {
      Q_EMIT found->menu()->aboutToShow();
      items = found->menu()->actions();
    }
  }
  return found;
}

QStringList Texts() {
  QStringList texts;
  for (const TAskedDialog& asked : Scripted().Asked()) texts << asked.Text;
  return texts;
}

class MainWindowKeepsData : public MainWindowRunTest {
 protected:
  void Click(const QStringList& Captions) {
    QAction* item = Menu(*Form, Captions);
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
  }
  // File | Close over the window: whether it closed.
  bool CloseByMenu() {
    Click({QStringLiteral("File"), QStringLiteral("Close")});
    return !Form->isVisible();
  }
  void RunToTheEnd() {
    RunAndWait();
    ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
    ASSERT_TRUE(QFile::exists(ResultFile()));
  }
  std::vector<TDateTime> Dates() const {
    std::vector<TDateTime> dates;
    for (int i = 0; i < Results().Count(); ++i) dates.push_back(Results().Raise(i)->Date());
    return dates;
  }
  // Each node's elevation in the project file File, read as a project.
  std::vector<double> GroundIn(const QString& File) const {
    auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    TRunData* runData = GlobalRunData;
    TModelDataVeskTD* open = GlobalModelData;
    const bool changed = ModelDataChanged;
    doc->ClearModelData();
    auto settings = TFileResult::Create<TFileResultVeskTD>(doc.get());
    GlobalModelData = doc.get();
    std::vector<double> z;
    if (OpenProject(File, *doc, *settings, Form->ProjectBodyParts(), nullptr) && doc->DepositionSurface())
      for (int i = 0; i < doc->DepositionSurface()->Nodes()->Count(); ++i)
        z.push_back(doc->DepositionSurface()->Nodes()->GetNode(i)->CoOrd.z);
    GlobalModelData = open;
    GlobalRunData = runData;
    ModelDataChanged = changed;
    return z;
  }
  QString ProposedSaveName() {
    const std::vector<TFileDialogParams> shown = Scripted().SaveDialogs();
    return shown.empty() ? QString() : shown.back().FileName;
  }
};

}  // namespace

// An edit, Run, "Don't Save": the run goes to its end over the edit, which
// only the result file holds; closing asks, and Cancel keeps the window.
TEST_F(MainWindowKeepsData, ChangesDeclinedBeforeARunAreAskedForOnClose) {
  SetMode(drmAutomatic);
  Form->ModelTD()->RaiseElevs->Record(0)->Elevations = {103, 112.5};
  Form->SetDataChanged(true);
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  RunToTheEnd();
  EXPECT_EQ(Texts(), QStringList{SaveBeforeRun});
  EXPECT_TRUE(Form->GetDataChanged()) << "the edit is in no project file";
  EXPECT_FALSE(QFile::exists(Project()));

  Scripted().Reset();
  Scripted().AnswerTask({mrCancel});
  EXPECT_FALSE(CloseByMenu());
  EXPECT_EQ(Texts(), QStringList{TFrmVeskTD::AskSaveBeforeExitText});
  Scripted().Reset();
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  EXPECT_TRUE(CloseByMenu());
  EXPECT_EQ(Texts(), QStringList{TFrmVeskTD::AskSaveBeforeExitText});
}

// A flow run writes the project into its result file before its first
// record: that is no save, and closing still asks over an edit.
TEST_F(MainWindowKeepsData, ChangesWrittenIntoAFlowResultFileAreAskedForOnClose) {
  Form->actSWAddModelExecute();
  TFVSW* model = Form->GetActiveFlowModel();
  ASSERT_NE(model, nullptr);
  Form->SetDataChanged(true);
  model->ResultFile()->SetFileName(Dir.File(QStringLiteral("breach.vskcfd")));
  Form->CreateFlowResultFile(*model);
  Form->CloseFlowResultStream(*model);
  ASSERT_GT(QFileInfo(Dir.File(QStringLiteral("breach.vskcfd"))).size(), 100);
  EXPECT_TRUE(Form->GetDataChanged());
  Scripted().AnswerTask({mrCancel});
  EXPECT_FALSE(CloseByMenu());
  EXPECT_EQ(Texts(), QStringList{TFrmVeskTD::AskSaveBeforeExitText});
}

// After a run the window is on its result file. File | Save (Ctrl+S) asks
// where the project goes, proposing the name made from the result file, and
// writes nothing unasked; the file chosen is the project's from then on,
// and the next Save asks only "File Exists" of that file, as any Save over
// an existing file does while the option is on.
TEST_F(MainWindowKeepsData, SaveAfterARunAsksWhereTheProjectGoes) {
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  const QByteArray saved = ReadFileBytes(Project());
  SetMode(drmAutomatic);
  RunToTheEnd();
  ASSERT_EQ(Form->FilesMenu()->DataFileName(), ResultFile());
  // The raise box shows the run's last raise: the name says which.
  const QString proposed = Dir.File(QStringLiteral("basin (Raise No %1).vsk").arg(TDBasinProject::FullRunRaises));
  QAction* save = Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")});
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

  // Cancelled: nothing is written.
  Scripted().AnswerSave(QString());
  save->trigger();
  EXPECT_EQ(ProposedSaveName(), proposed);
  EXPECT_FALSE(QFile::exists(proposed));
  EXPECT_EQ(ReadFileBytes(Project()), saved);
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('\n')).toStdString();

  // The project file chosen over itself: "File Exists", Yes.
  Form->ModelTD()->RaiseElevs->Record(0)->Elevations = {103, 112.5};
  Form->SetDataChanged(true);
  Scripted().Reset();
  Scripted().AnswerSave(Project());
  Scripted().Answer(mrYes);
  save->trigger();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("File Exists")});
  EXPECT_FALSE(QFile::exists(proposed));
  EXPECT_NE(ReadFileBytes(Project()), saved);
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), Project());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.vsk"));

  // The next Save writes the project file, asking about it only.
  Scripted().Reset();
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave), true});
  Form->SetDataChanged(true);
  save->trigger();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Caption, QStringLiteral("File Exists"));
  EXPECT_EQ(Scripted().Asked()[0].Text, Project());
  EXPECT_TRUE(Scripted().SaveDialogs().empty());
  EXPECT_FALSE(Form->GetDataChanged());
}

// The project file holds no results; its run left them beside it under its
// name. Opened again through File | Open, the project offers them: Yes
// brings the raises back with their dates (also from a file a crash left
// with a tail of zeros), No leaves the results empty; a project without such
// a file asks nothing.
TEST_F(MainWindowKeepsData, AReopenedProjectOffersTheResultsOfItsRun) {
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  SetMode(drmAutomatic);
  RunToTheEnd();
  const std::vector<TDateTime> dates = Dates();
  ASSERT_GT(dates.back(), 45000);
  const QString other = Dir.File(QStringLiteral("other.vsk"));
  ASSERT_TRUE(QFile::copy(Project(), other));
  // The project saved again with El. 2 changed, beside the result file of
  // the run before the change.
  const QString changed = Dir.File(QStringLiteral("changed.vsk"));
  Form->ModelTD()->RaiseElevs->Record(0)->Elevations = {103, 112.5};
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), changed));
  ASSERT_TRUE(QFile::copy(ResultFile(), Dir.File(QStringLiteral("changed.res"))));
  // Saved with the raise entry marked edited since the vectors' limits were
  // set (typed and undone), the raises as they ran.
  const QString edited = Dir.File(QStringLiteral("edited.vsk"));
  Form->ModelTD()->RaiseElevs->Record(0)->Elevations = {103, 113};
  Form->ModelTD()->RaiseElevs->Record(0)->ElevationChanged = true;
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), edited));
  ASSERT_TRUE(QFile::copy(ResultFile(), Dir.File(QStringLiteral("edited.res"))));
  // The result file with a tail of zeros, as a crash leaves a file whose
  // size reached the disk and its last writes did not.
  const QString crashed = Dir.File(QStringLiteral("crashed.vsk"));
  ASSERT_TRUE(QFile::copy(Project(), crashed));
  {
    QFile zeros(Dir.File(QStringLiteral("crashed.res")));
    ASSERT_TRUE(QFile::copy(ResultFile(), zeros.fileName()));
    ASSERT_TRUE(zeros.open(QIODevice::Append));
    zeros.write(QByteArray(4 << 20, '\0'));
  }

  struct TCase {
    const char* Name;
    QString File;
    TModalResult Answer;  // mrNone: nothing asked
    bool Loaded;
    QString Said;
  };
  const QString offer = QStringLiteral(
      "The deposition results of this project are in the result file \"basin.res\". Do you want to load them?");
  const TCase cases[] = {
      {"results loaded", Project(), mrYes, true, offer},
      {"results declined", Project(), mrNo, false, offer},
      {"no result file", other, mrNone, false, QString()},
      {"raise entry marked edited, the raises as they ran", edited, mrYes, true,
       QStringLiteral("The deposition results of this project are in the result file \"edited.res\". Do you want to "
                      "load them?")},
      {"result file with a tail of zeros", crashed, mrYes, true,
       QStringLiteral("The deposition results of this project are in the result file \"crashed.res\". Do you want to "
                      "load them?")},
      {"result file of another version of the project", changed, mrOk, false,
       QStringLiteral("The result file \"changed.res\" beside the project was computed from a different version of the "
                      "project. The project is opened without its results.")}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    Form->SetDataChanged(false);
    Scripted().AnswerOpen({c.File});
    if (c.Answer != mrNone) Scripted().Answer(c.Answer);
    Click({QStringLiteral("File"), QStringLiteral("Open")});
    EXPECT_EQ(Form->FilesMenu()->DataFileName(), c.File);
    EXPECT_EQ(Texts(), c.Said.isEmpty() ? QStringList() : QStringList{c.Said});
    EXPECT_EQ(Dates(), c.Loaded ? dates : std::vector<TDateTime>{});
    EXPECT_EQ(Form->Session().ResultFile(), c.Loaded ? ChangeFileExt(c.File, QStringLiteral(".res")) : QString());
    EXPECT_FALSE(Form->GetDataChanged());
  }
}

// The project file keeps the ground its results start from on every path
// that writes it: results loaded with the project then File | Save or Save
// As under its own name, after a run (Save proposes the raise's own name;
// the project's name chosen), after a run told not to store its results,
// after Clear Deposition Results, and File | Close with "Save File". Reopened,
// the project offers its results again.
TEST_F(MainWindowKeepsData, TheProjectFileKeepsItsGroundOnEveryPath) {
  std::vector<double> survey;
  for (int i = 0; i < Form->SurfaceModel()->Nodes()->Count(); ++i)
    survey.push_back(Form->SurfaceModel()->Nodes()->GetNode(i)->CoOrd.z);
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  SetMode(drmAutomatic);
  RunToTheEnd();
  ASSERT_NE(Form->SurfaceModel()->Nodes()->GetNode(220)->CoOrd.z, survey[220]) << "the terrain shows the deposit";
  const QString offer = QStringLiteral(
      "The deposition results of this project are in the result file \"basin.res\". Do you want to load them?");
  const QString fileExists = QStringLiteral("File Exists");
  struct TCase {
    const char* Name;
    std::function<void()> Before;
    std::function<void()> Save;
  };
  const auto openWithResults = [this] {
    Scripted().AnswerOpen({Project()});
    Scripted().Answer(mrYes);
    Click({QStringLiteral("File"), QStringLiteral("Open")});
    ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  };
  const auto save = [this] {
    Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave), true});  // "File Exists"
    Click({QStringLiteral("File"), QStringLiteral("Save")});
  };
  const auto saveAsTheProject = [this] {
    Scripted().AnswerSave(Project());
    Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave), true});  // "File Exists"
    Click({QStringLiteral("File"), QStringLiteral("Save As")});
  };
  const auto run = [this](TModalResult Where) {
    Scripted().Answer(mrNo);  // "Do you want to retain the existing deposition results?"
    Scripted().AnswerTask({Where});
    RunAndWait();
  };
  const TCase cases[] = {
      {"results loaded, Save", openWithResults, save},
      {"results loaded, Save As", openWithResults, saveAsTheProject},
      {"a run, Save under the project's name", [&] { openWithResults(); run(TFileResult::mrOverwrite); },
       [this] {
         Scripted().AnswerSave(Project());
         Scripted().Answer(mrYes);  // "File Exists"
         Click({QStringLiteral("File"), QStringLiteral("Save")});
       }},
      {"a run not stored, Save", [&] { openWithResults(); run(TFileResult::mrDontSave); }, save},
      {"results cleared, Save",
       [&] {
         openWithResults();
         Click({QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Clear Deposition Results")});
       },
       save},
      {"File | Close, Save File",
       [&] {
         openWithResults();
         Form->SetDataChanged(true);
       },
       [this] {
         Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave)});  // "Data Changed"
         Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave), true});  // "File Exists"
         Click({QStringLiteral("File"), QStringLiteral("Close")});
         ASSERT_FALSE(Form->isVisible());
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    c.Before();
    ASSERT_FALSE(HasFatalFailure());
    Scripted().Reset();
    c.Save();
    EXPECT_TRUE(Scripted().AllAnswered()) << Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(GroundIn(Project()) == survey) << "the project file's ground";
    if (!Form->isVisible()) {
      // Closed: the program started again, as the next case starts.
      Form.reset();
      Scripted().Reset();
      Scripted().Answer(mrYes);
      Form = CreateMainWindow([this] { return TFrmData::Create<TFrmVeskTD>(Project()); });
      ASSERT_NE(Form, nullptr);
      Form->show();
      ASSERT_TRUE(User::WaitExposed(Form.get()));
      EXPECT_EQ(Texts(), QStringList{offer});
      EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
    }
  }
}

// What a Save writes is settled by the command and the raise shown when it
// is chosen, not by the name typed. With the result file as the data, Save
// and Save As propose the raise shown under its own name: kept, that file
// gets the raise's terrain and is a project of its own (the data file, the
// caption and the changed mark stay); any other file, even one named like a
// raise, gets the project with its ground and is the data file from then on.
// With the project as the data, no raise name is proposed, and a name typed
// like one is still the project's.
TEST_F(MainWindowKeepsData, WhatSaveWritesIsSettledByTheCommandAndTheRaiseShown) {
  std::vector<double> survey;
  for (int i = 0; i < Form->SurfaceModel()->Nodes()->Count(); ++i)
    survey.push_back(Form->SurfaceModel()->Nodes()->GetNode(i)->CoOrd.z);
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  SetMode(drmAutomatic);
  RunToTheEnd();
  const auto terrainShown = [this] {
    std::vector<double> z;
    for (int i = 0; i < Form->SurfaceModel()->Nodes()->Count(); ++i)
      z.push_back(Form->SurfaceModel()->Nodes()->GetNode(i)->CoOrd.z);
    return z;
  };
  const QString raiseTwo = Dir.File(QStringLiteral("basin (Raise No 2).vsk"));
  const QString other = Dir.File(QStringLiteral("other (Raise No 2).vsk"));
  struct TCase {
    const char* Name;
    bool ProjectIsData;
    const char* Command;
    QString Chosen;
    bool RaiseWritten;
  };
  const TCase cases[] = {
      {"result file the data, Save, the proposal kept", false, "Save", raiseTwo, true},
      {"result file the data, Save As, the proposal kept", false, "Save As", raiseTwo, true},
      {"result file the data, Save, another name ending like the raise's", false, "Save", other, false},
      {"project the data, Save As, the raise's name typed", true, "Save As", raiseTwo, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(raiseTwo);
    QFile::remove(other);
    Form->SetDataChanged(false);
    // The result file opened, as after the run: it is the data, its last
    // raise shown.
    Scripted().Reset();
    Scripted().AnswerOpen({ResultFile()});
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Open Deposition Result File")}));
    ASSERT_TRUE(Form->Session().ResultIsData());
    if (c.ProjectIsData) {
      Scripted().AnswerSave(Project());
      Scripted().Answer(mrYes);  // "File Exists"
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
      ASSERT_EQ(Form->Session().DataFile(), Project());
    }
    ASSERT_TRUE(User::Choose(*Form->cbxRaise, QStringLiteral("2")));
    const std::vector<double> raise = terrainShown();
    ASSERT_NE(raise, survey);
    const QString data = Form->Session().DataFile();
    Form->SetDataChanged(true);
    Scripted().Reset();
    Scripted().AnswerSave(c.Chosen);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QString::fromLatin1(c.Command)}));
    EXPECT_TRUE(Scripted().AllAnswered()) << Texts().join(QLatin1Char('\n')).toStdString();
    const std::vector<TFileDialogParams> dialogs = Scripted().SaveDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.back().FileName, c.ProjectIsData ? Project() : raiseTwo) << "the name proposed";
    ASSERT_TRUE(QFile::exists(c.Chosen));
    EXPECT_TRUE(GroundIn(c.Chosen) == (c.RaiseWritten ? raise : survey))
        << (c.RaiseWritten ? "the terrain of raise 2" : "the project's ground");
    EXPECT_EQ(Form->Session().DataFile(), c.RaiseWritten ? data : c.Chosen);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - ") + QFileInfo(Form->Session().DataFile()).fileName());
    EXPECT_EQ(Form->GetDataChanged(), c.RaiseWritten) << "a raise's terrain saves no change of the project";
    EXPECT_TRUE(terrainShown() == raise) << "the raise stays shown";
  }
}

// Opening a project, showing each data page and checking the data change
// nothing: closing asks nothing.
TEST_F(MainWindowKeepsData, LookingRoundAndCheckingAskNothingOnClose) {
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  Scripted().AnswerOpen({Project()});
  Click({QStringLiteral("File"), QStringLiteral("Open")});
  ASSERT_FALSE(Form->GetDataChanged());
  for (QAction* page : {Form->TDAction(QStringLiteral("actMaterials")), Form->TDAction(QStringLiteral("actRaiseElev")),
                        Form->TDAction(QStringLiteral("actPond")), Form->actTDResults}) {
    ASSERT_NE(page, nullptr);
    page->trigger();
    EXPECT_FALSE(Form->GetDataChanged()) << page->text().toStdString();
  }
  Click({QStringLiteral("Deposition"), QStringLiteral("Verify Run Data")});
  ASSERT_NE(TFrmVerifyResults::Current(), nullptr);
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_TRUE(CloseByMenu());
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('\n')).toStdString();
}

// Deposition | Target Tonnage edits the stored target tonnages: a tolerance
// typed and taken with OK is a change of the project (closing asks to save
// it); OK with nothing typed, or Cancel, changes nothing.
TEST_F(MainWindowKeepsData, TargetTonnagesTakenAreAChangeOfTheProject) {
  struct TCase {
    const char* Name;
    const char* Typed;
    const char* Button;
    bool Changed;
  };
  const TCase cases[] = {
      {"a tolerance typed, OK", "2500", "OK", true},
      {"nothing typed, OK", nullptr, "OK", false},
      {"a tolerance typed, Cancel", "3500", "Cancel", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->SetDataChanged(false);
    const double before = Form->ModelTD()->ListTonnage->Tolerance();
    bool met = false;
    {
      User::TNextDialog dialog([&](QWidget& Dialog) {
        met = true;
        TNumberBox* tolerance = nullptr;
        for (QLabel* label : Dialog.findChildren<QLabel*>())
          if (label->text() == QStringLiteral("Tolerance")) tolerance = dynamic_cast<TNumberBox*>(label->buddy());
        ASSERT_NE(tolerance, nullptr);
        if (c.Typed) {
          tolerance->setFocus();
          tolerance->selectAll();
          QTest::keyClicks(tolerance, QString::fromLatin1(c.Typed));
        }
        ASSERT_TRUE(User::Button(Dialog, QString::fromLatin1(c.Button)));
      });
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Target Tonnage")}));
    }
    ASSERT_TRUE(met);
    EXPECT_EQ(Form->ModelTD()->ListTonnage->Tolerance(), c.Changed ? 2500.0 : before);
    EXPECT_EQ(Form->GetDataChanged(), c.Changed);
  }
}

// A project opened over another keeps no undo step of the one it replaced:
// every step left is undone through Edit | Undo and acts on the project
// open (a step naming a list of the replaced one would reach freed memory,
// which the sanitizers stop).
TEST_F(MainWindowKeepsData, AnOpenedProjectKeepsNoUndoStepOfTheOneItReplaced) {
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  Scripted().AnswerOpen({Project()});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
  const ISurfacePtr surface = Form->GetActiveSurface();
  ASSERT_TRUE(surface);
  const int nodes = surface->GetNodesSurface()->Count();
  for (int step = 0; step < 5 && Form->UndoRedo->UndoStack().Count() > 0; ++step)
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 0);
  EXPECT_EQ(Form->Surfaces->Count(), 1);
  EXPECT_EQ(surface->GetNodesSurface()->Count(), nodes);
}

// Raises that never rise above the basin's floor (100): the check says so,
// and Run refuses before anything is written.
TEST_F(MainWindowKeepsData, RaisesBelowTheGroundAreRefusedWithTheReason) {
  SetMode(drmAutomatic);
  Form->ModelTD()->RaiseElevs->Record(0)->Elevations = {50, 60};
  Form->ModelTD()->RaiseElevs->SetDataChanged(true);
  Click({QStringLiteral("Deposition"), QStringLiteral("Verify Run Data")});
  TFrmVerifyResults* window = TFrmVerifyResults::Current();
  ASSERT_NE(window, nullptr);
  QStringList shown;
  for (QTreeWidgetItemIterator it(window->tvVerify); *it; ++it) shown << (*it)->text(0);
  EXPECT_TRUE(shown.contains(QStringLiteral("Raise Elevations 1: the highest raise elevation 60.000 does not rise "
                                            "above the lowest ground 100.000 of the deposition surface")))
      << shown.join(QLatin1Char('\n')).toStdString();
  window->close();

  // The vectors of the basin were made before the raises went down: the
  // run offers them, and then says why they cannot deposit.
  Form->SetDataChanged(false);
  Scripted().Answer(mrOk);
  Scripted().Answer(mrYes);
  Scripted().Answer(mrOk);
  RunAndWait();
  const QStringList asked = Texts();
  ASSERT_EQ(asked.size(), 3) << asked.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(asked[0], VectorErrors);
  EXPECT_EQ(asked[1], ExistingVectors);
  EXPECT_TRUE(asked[2].startsWith(QStringLiteral("No deposition vector can deposit: each starts"))) << asked[2].toStdString();
  EXPECT_EQ(Results().Count(), 0);
  EXPECT_FALSE(QFile::exists(ResultFile()));
  EXPECT_FALSE(Form->Running());
}

// Without a material throughput no vector deposits: the run goes through
// its raises and, rather than ending on a table of zeros, says why.
TEST_F(MainWindowKeepsData, ARunThatDepositsNothingSaysWhy) {
  SetMode(drmAutomatic);
  Form->ModelTD()->Materials->GetDataArray(0)->RemoveAll(nullptr);
  Form->SetDataChanged(false);
  Scripted().Answer(mrOk);
  RunAndWait();
  const QStringList asked = Texts();
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_EQ(asked.back(), QStringLiteral("No tailings were deposited in any raise of the run. No deposition vector is "
                                         "enabled with a material that has a throughput."));
  EXPECT_EQ(Scripted().Asked().back().Type, mtWarning);
}

// A negative deposition rate pasted into the material grid through
// Edit | Paste is refused with the message a typed one gets, and the
// schedule stays as it was: its row is neither changed nor added to. A
// rate that is not negative pastes.
TEST_F(MainWindowKeepsData, ANegativeRatePastedIntoTheMaterialGridIsRefused) {
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Materials")));
  TMaterial* material = Form->ModelTD()->Materials->GetDataArray(0);
  ASSERT_EQ(Form->DataList(), static_cast<IListDataEdit*>(material));
  ASSERT_EQ(material->Count(), 1);
  const TDateTime start = material->Row(0)->StartDate;
  const double rate = material->Row(0)->Throughput;
  ASSERT_TRUE(User::ClickCell(*Form->DataGrid, 1, 1));
  Scripted().SetClipboardText(QStringLiteral("2023/06/01\t1500\r\n2023/09/01\t-250\r\n"));
  Scripted().Answer(mrOk);  // "Overwrite existing data?"
  Scripted().Answer(mrOk);  // the refusal
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Paste")}));
  const QStringList asked = Texts();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked.back(), QStringLiteral("The deposition rate cannot be negative: '-250' was not taken."));
  ASSERT_EQ(material->Count(), 1);
  EXPECT_EQ(material->Row(0)->StartDate, start);
  EXPECT_EQ(material->Row(0)->Throughput, rate);

  Scripted().Reset();
  Scripted().SetClipboardText(QStringLiteral("2023/09/01\t250\r\n"));
  ASSERT_TRUE(User::ClickCell(*Form->DataGrid, 2, 1));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Paste")}));
  ASSERT_EQ(material->Count(), 2);
  EXPECT_EQ(material->Row(1)->Throughput, 250);
}
