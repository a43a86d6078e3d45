// The deposition data kinds of the main window: the tabs and captions of
// every kind, the navigation codes, the pond and profile tabs that follow
// their choices, the non-linear profile command, deletion rules, and the
// whole round of edits driven as a user would, saved and read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <vector>

#include "app/FrmVeskTD.h"
#include "app/ui/WizardActionsTD.h"
#include "app/ui/DlgBeachProfileNonLinear.h"
#include "app/ui/PageBeachProfile.h"
#include "app/ui/PageMaterial.h"
#include "app/ui/PagesPond.h"
#include "core/FileData.h"
#include "core/ui/NumberBox.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "render/ArrayListData.h"
#include "render/GLRender2D.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"

namespace FrmVeskTDPagesTest {

// The window with its modal dialogs answered by the test.
class TFrmVeskTDTesting : public TFrmVeskTD {
 public:
  using TFrmVeskTD::TFrmVeskTD;
  // The dialog is never run here: it goes straight to Answer, whose return value becomes the
  // outcome the window sees. With no Answer set, the failure is recorded without ending the test,
  // and false is returned so that the window carries on instead of waiting for a user.
  bool ExecuteDialog(QDialog& Dialog) override {
    if (!Answer) {
      ADD_FAILURE() << "unexpected dialog " << Dialog.windowTitle().toStdString();
      return false;
    }
    return Answer(Dialog);
  }
  // Empty until a test sets it. It is not cleared after use, so a second dialog in the same test
  // gets the same answer unless the test replaces it first.
  std::function<bool(QDialog&)> Answer;
};

// The captions come in tab order, so comparing the whole list checks the order and the absence of
// extra tabs as well as the names.
QStringList Tabs(const TFrmVeskTD& Form) {
  QStringList tabs;
  for (int i = 0; i < Form.pcData->count(); ++i) tabs << Form.pcData->tabText(i);
  return tabs;
}

// Selecting everything first makes the typed text replace the old value rather than add to it.
// Return ends the entry while the focus stays in the box, and the tests count on each call leaving
// a single undo step.
void Type(TNumberBox* Box, const QString& Text) {
  Box->setFocus();
  Box->selectAll();
  QTest::keyClicks(Box, Text);
  QTest::keyClick(Box, Qt::Key_Return);
}

// The events are processed before the folder is looked up, so a run without VESK_SCREENSHOT_DIR
// treats the window the same way as one that saves pictures. A picture that can't be taken or
// saved is a failure, but the test goes on.
void Screenshot(QWidget& Window, const QString& Name) {
  // Handling one event can post others, such as a layout that asks for a repaint, so several
  // rounds are run before the picture is taken from the screen.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  const QImage picture = Window.screen()->grabWindow(Window.winId()).toImage();
  EXPECT_FALSE(picture.isNull());
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

// The dialog filled in and confirmed: points, shape factor, and with Length
// a defined profile of that length and fall.
std::function<bool(QDialog&)> NonLinearAnswer(const QString& Points, const QString& Shape, const QString& Length = {},
                                              const QString& Fall = {}) {
  // The texts are captured by value because the dialog opens long after NonLinearAnswer has
  // returned, when references to its parameters would dangle. The cast is to a reference, so any
  // other kind of dialog throws std::bad_cast instead of being filled in wrongly.
  return [=](QDialog& Dialog) {
    auto& dialog = dynamic_cast<TDlgBeachProfileNonLinear&>(Dialog);
    if (Length.isEmpty())
      dialog.rbtnMaster->click();
    else
      dialog.rbtnDefined->click();
    dialog.edtPointCount->setText(Points);
    dialog.edtShapeFactor->setText(Shape);
    dialog.edtBeachLength->setText(Length);
    dialog.edtBeachFall->setText(Fall);
    dialog.accept();
    // The result is read back instead of returning true, so a dialog that does not end as accepted
    // is reported to the window as not confirmed.
    return dialog.result() == QDialog::Accepted;
  };
}

class MainWindowPages : public ::testing::Test {
 protected:
  // The scripted answers are reset before the window is built, so nothing left by an earlier test
  // can answer a question asked during construction. The undo list and the changed flag are
  // cleared last, once the events of showing the window have run, so that tests can count undo
  // items from zero.
  void SetUp() override {
    Scripted().Reset();
    Form.reset(TFrmData::Create<TFrmVeskTDTesting>(QString()));
    Form->resize(1280, 900);
    Form->show();
    QApplication::processEvents();
    Form->UndoRedo->Clear();
    Form->SetDataChanged(false);
  }
  // The window is destroyed first so that its closing also falls under the check for unused
  // answers. That check has to come before the reset, which would wipe what it looks at.
  void TearDown() override {
    Form.reset();
    // The changed flag is the process's: the next case starts unchanged.
    ModelDataChanged = false;
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  QAction* Kind(const char* Name) { return Form->TDAction(QString::fromLatin1(Name)); }
  // The document is looked up on every call because opening a file puts another one in its place.
  // A reference or pointer taken from it must not be used after such an opening.
  TModelDataVeskTD& Model() { return *Form->ModelTD(); }

  // Owns the window. A test may reset it early to check the teardown itself, and the reset in
  // TearDown then does nothing.
  std::unique_ptr<TFrmVeskTDTesting> Form;
};

// A box of a definition page still being edited as the window goes (the
// focus leaves it while the window is torn down) commits nothing: the page
// host and the document it would commit to are gone by then.
TEST_F(MainWindowPages, ABoxBeingEditedCommitsNothingAsTheWindowGoes) {
  Kind("actBeachProfiles")->trigger();
  ASSERT_GE(Form->pcData->indexOf(Form->tsBeachProfile), 0);
  Form->pcData->setCurrentWidget(Form->tsBeachProfile);
  ASSERT_TRUE(User::Activate(*Form));
  Form->tsBeachProfile->edtSlope->setFocus();
  // Focus arrives through the event loop, not at the call to setFocus, so the test waits for it.
  // Without the focus in the box the teardown below would not meet the case being tested.
  ASSERT_TRUE(QTest::qWaitFor([this] { return Form->tsBeachProfile->edtSlope->hasFocus(); }, User::Patience));
  QTest::keyClick(Form->tsBeachProfile->edtSlope, Qt::Key_A, Qt::ControlModifier);
  // No Return follows, so the 0.3 is still an uncommitted entry when the window is destroyed on
  // the next line. The test has no expectation after that: it passes when the teardown runs
  // through without a crash or a recorded failure.
  QTest::keyClicks(Form->tsBeachProfile->edtSlope, QStringLiteral("0.3"));
  Form.reset();
}

TEST_F(MainWindowPages, EveryKindShowsItsTabsAndCaptions) {
  // The order of the rows matters. The sequence page must stay last but one, because the single
  // undo at the end of the test takes back the visit to the last row and expects to land there.
  // Each row also adds one item to the undo list, so ten rows must give a count of ten.
  struct TCase {
    const char* Kind;
    QStringList Tabs;
    const char* AddHint;
  } cases[] = {
      {"actDepositionLine", {"Deposition Line", "Deposition Line Data"}, "Add Deposition Line"},
      {"actDepositionPath", {"Deposition Path", "Deposition Path Data"}, "Add Deposition Path"},
      {"actDepositionNodes", {"Deposition Nodes"}, ""},
      {"actMaterials", {"Material", "Material Beach Definition"}, "Add Material"},
      {"actVectorSlopes", {"Vector Slope"}, "Add Vector Slope"},
      // The new project's profile is linear: its points need no grid.
      {"actBeachProfiles", {"Beach Profile Data"}, "Add Beach Profile"},
      {"actRaiseElev", {"Raise Elevations"}, ""},
      // Freeboard control: no table.
      {"actPond", {"Pond Control", "Pond Generation"}, ""},
      {"actVectorSequence", {"Deposition Vectors/Sequence"}, ""},
      {"actEmbankmentResults", {"Embankment Results"}, ""},
  };
  // The sequence page first brings the vectors up to date, which the new
  // project's data refuse: once on the visit, once when undone back to it.
  Scripted().Answer(mrOk);
  // This second answer is used only by the undo at the end. If the undo asked nothing, it would be
  // left over and TearDown would fail.
  Scripted().Answer(mrOk);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    Kind(c.Kind)->trigger();
    EXPECT_TRUE(Kind(c.Kind)->isChecked());
    EXPECT_EQ(Form->GetActiveDataAction(), Kind(c.Kind));
    EXPECT_EQ(Tabs(*Form), c.Tabs);
    // Without a hint of its own an action shows its caption.
    EXPECT_EQ(Form->actDataListNew->toolTip(),
              *c.AddHint ? QString::fromLatin1(c.AddHint) : Form->actDataListNew->text());
  }
  // Visiting the kinds recorded page changes only and changed no data.
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), static_cast<int>(std::size(cases)));
  Form->UndoRedo->DoUndo();
  EXPECT_TRUE(Kind("actVectorSequence")->isChecked());
}

TEST_F(MainWindowPages, NavigationCodesOpenTheirPageInTheDepositionModuleOnly) {
  const std::pair<int, const char*> codes[] = {
      {500, "actRaiseElev"},      {501, "actVectorSlopes"},   {502, "actBeachProfiles"}, {503, "actMaterials"},
      {504, "actPond"},           {505, "actDepositionNodes"}, {506, "actDepositionPath"}, {507, "actDepositionLine"},
      {508, "actTDResults"},      {509, "actEmbankmentResults"}};
  // The codes are answered only while this module is active, so the starting module is checked
  // before the loop relies on it.
  ASSERT_EQ(Form->ActiveModule(), TFrmVeskTD::ModuleDeposition);
  for (const auto& [code, kind] : codes) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(Form->SelectDataPage(code));
    EXPECT_TRUE(Kind(kind)->isChecked());
  }
  // One Deposition menu, holding the profile and tonnage commands.
  const QList<QMenu*> menus = Form->findChildren<QMenu*>(QStringLiteral("mnuDeposition"));
  // A fatal check, since the lines below index the first menu. It also catches a second menu of
  // the same name being made.
  ASSERT_EQ(menus.size(), 1);
  EXPECT_TRUE(menus[0]->actions().contains(Kind("actBeachProfileNonLinear")));
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  EXPECT_FALSE(Kind("actMaterials")->isVisible());
  EXPECT_FALSE(menus[0]->menuAction()->isVisible());
  // A refused code must both return false and leave its action unchecked. The return value alone
  // would not show a page that had been opened all the same.
  EXPECT_FALSE(Form->SelectDataPage(503));
  EXPECT_FALSE(Kind("actMaterials")->isChecked());
}

TEST_F(MainWindowPages, PondTabsFollowItsControl) {
  Kind("actPond")->trigger();
  TPondPages& pond = *Form->PondPages;
  pond.rbPondElevation->click();
  EXPECT_EQ(Tabs(*Form), (QStringList{"Pond Control", "Pond Generation", "Supernatant Pond"}));
  // The table shown depends on the control: the elevation list here, the volume list after the
  // next click, and no list at all under freeboard control, where DataList gives null.
  EXPECT_EQ(Form->DataList(), Model().DepositionPond()->DefinedElev.get());
  pond.rbPondVolume->click();
  EXPECT_EQ(Form->DataList(), Model().DepositionPond()->DefinedVol.get());
  pond.rbPondFreeboard->click();
  EXPECT_EQ(Tabs(*Form), (QStringList{"Pond Control", "Pond Generation"}));
  EXPECT_EQ(Form->DataList(), nullptr);
  EXPECT_TRUE(Form->pcData->isVisible()) << "the pond pages show without a table";
  // Only the last choice is taken back, so the pond returns to volume control rather than to
  // elevation, and the table's tab comes back as the third.
  Form->UndoRedo->DoUndo();
  EXPECT_EQ(Model().DepositionPond()->PondControl(), pcVolume);
  EXPECT_EQ(Tabs(*Form).size(), 3);
}

TEST_F(MainWindowPages, NonLinearProfileIsOneUndoStepAndFollowsItsModel) {
  // The same pointer is read after the undo and the redo, so both have to change this profile in
  // place and not swap in another object.
  TProfileLinear* profile = Model().Profiles->ActiveData();
  const int before = profile->Count();
  Form->Answer = NonLinearAnswer(QStringLiteral("4"), QStringLiteral("2"));
  Form->actBeachProfileNonLinearExecute();
  EXPECT_TRUE(Kind("actBeachProfiles")->isChecked());
  ASSERT_EQ(profile->Count(), 5);
  // Four points asked for give five nodes. The height at node 1 equals (1 - 1/4) raised to the
  // shape factor 2, that is 0.75 * 0.75 = 0.5625, which a double holds exactly, so no tolerance is
  // needed.
  EXPECT_EQ(profile->Node(1)->CoOrd.y, 0.5625);
  EXPECT_EQ(profile->ProfileModel, pmMaster);
  EXPECT_EQ(Tabs(*Form), (QStringList{"Beach Profile Data", "Beach Profile"})) << "a master grid profile";
  EXPECT_TRUE(Form->tsBeachProfile->rbMasterProfile->isChecked());
  EXPECT_TRUE(Form->GetDataChanged());
  // The command changed both the points and the profile model. One undo has to bring back both, or
  // the command was recorded as more than one step.
  Form->actEditUndoExecute();
  EXPECT_EQ(profile->Count(), before);
  EXPECT_EQ(profile->ProfileModel, pmLinear);
  Form->actEditRedoExecute();
  EXPECT_EQ(profile->Count(), 5);
  EXPECT_EQ(profile->ProfileModel, pmMaster);
}

TEST_F(MainWindowPages, ProfilesInUseStayAndDeletedOnesTakeTheirUndoItems) {
  Kind("actBeachProfiles")->trigger();
  Scripted().Answer(mrOk);
  Form->DeleteDataList();
  // Fatal, because the next line reads the first question. The count of one also shows that the
  // refusal was a single message with no confirmation before it.
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, TModelDataVeskTD::MsgProfileReferenced);
  EXPECT_EQ(Model().Profiles->Count(), 1);

  Model().Profiles->AddNew(bplGeneral);
  Model().Profiles->SetActiveIndex(1);
  // The profile was added straight to the model, behind the page's back. Leaving the kind and
  // coming back makes the window take up the profile that is now active.
  Kind("actVectorSlopes")->trigger();
  Kind("actBeachProfiles")->trigger();
  auto* spare = dynamic_cast<TProfileLinear*>(Form->DataList());
  ASSERT_NE(spare, nullptr);
  ASSERT_NE(spare, Model().Profiles->GetDataArray(0));
  Form->tsBeachProfile->rbDefinedProfile->click();
  Type(Form->tsBeachProfile->edtSlope, QStringLiteral("0.3"));
  // The two edits above, the choice of a defined profile and the slope, are the items that belong
  // to the spare profile. Deleting it must remove just those two and leave the recorded page
  // visits, hence the count less 2 below.
  const int withEdits = Form->UndoRedo->UndoStack().Count();
  // Clears the question recorded for the refused deletion before the answer to the next one is
  // queued.
  Scripted().Reset();
  TTaskDialogResult yes;
  yes.Result = mrOk;
  yes.VerificationChecked = true;
  Scripted().AnswerTask(yes);
  Form->DeleteDataList();
  EXPECT_EQ(Model().Profiles->Count(), 1);
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), withEdits - 2) << "the profile's items went with it";
  // Undoing what is left never reaches the deleted profile.
  while (Form->UndoRedo->UndoStack().Count() > 0) Form->UndoRedo->DoUndo();
}

TEST_F(MainWindowPages, EditDataTogglesTheDefinitionPageOfTheList) {
  Kind("actMaterials")->trigger();
  // The action's caption and state are brought up to date by this call, so it is made before they
  // are read, and again after each change of list below.
  Form->UpdateEditDataAction();
  QAction* editData = Kind("actEditData");
  EXPECT_EQ(editData->text(), QStringLiteral("Edit Material Data"));
  EXPECT_TRUE(editData->isEnabled());
  Form->pcData->setCurrentWidget(Form->tsData);
  editData->trigger();
  EXPECT_EQ(Form->pcData->currentWidget(), Form->tsMaterial);
  editData->trigger();
  EXPECT_EQ(Form->pcData->currentWidget(), Form->tsData);
  // The pond's elevation table cycles through the three pages.
  Kind("actPond")->trigger();
  Form->PondPages->rbPondElevation->click();
  Form->UpdateEditDataAction();
  EXPECT_EQ(editData->text(), QStringLiteral("Edit Deposition Pond Data"));
  Form->pcData->setCurrentWidget(Form->tsData);
  // Starting from the table, the trigger goes to the control page, then to the generation page,
  // then back to the table. The starting page set above is part of the expectation.
  for (QWidget* next : {Form->PondPages->tsPondControl, Form->PondPages->tsPondGeneration, Form->tsData}) {
    editData->trigger();
    EXPECT_EQ(Form->pcData->currentWidget(), next);
  }
  // Under volume control the table is the volume list: nothing to edit here.
  Form->PondPages->rbPondVolume->click();
  Form->UpdateEditDataAction();
  EXPECT_FALSE(editData->isVisible());
}

TEST_F(MainWindowPages, WizardRecordDrivesThePages) {
  const TWizardActionsTD actions = Form->CreateWizardActions();
  ASSERT_NE(actions.MaterialDefEdit, nullptr);
  actions.MaterialDefEdit->trigger();
  EXPECT_EQ(Form->pcData->currentWidget(), Form->tsMaterial);
  actions.PondGenerationEdit->trigger();
  EXPECT_EQ(Form->pcData->currentWidget(), Form->PondPages->tsPondGeneration);
  // The value is set in the model only, so the box can show 3.5 only if PondDataSet carries it to
  // the page.
  Model().DepositionPond()->SetMinFreeboard(3.5);
  actions.PondDataSet();
  EXPECT_DOUBLE_EQ(Form->PondPages->edtPondFreeboard->Value(), 3.5);
  // The record must hand out the window's own actions, not copies, so the pointers themselves are
  // compared.
  EXPECT_EQ(actions.BeachProfileNonLinear, Kind("actBeachProfileNonLinear"));
  EXPECT_EQ(actions.SurfaceEdit, Form->Action(QStringLiteral("actNodes")));
  // Both modes are set in turn, so the test can't pass merely because the run data already held
  // one of them.
  actions.RunModeSet(drmManual);
  EXPECT_EQ(Model().RunData()->RunMode(), drmManual);
  actions.RunModeSet(drmAutomaticLift);
  EXPECT_EQ(Model().RunData()->RunMode(), drmAutomaticLift);
}

TEST_F(MainWindowPages, ProfileBoxEnablersReachTheMaterialPage) {
  Kind("actMaterials")->trigger();
  TPageMaterial& page = *Form->tsMaterial;
  Form->SetSubaerialComboEnabled(false);
  EXPECT_FALSE(page.cbxSubaerialProfile->isEnabled());
  EXPECT_FALSE(page.lblSubaerialProfile->isEnabled());
  EXPECT_GT(page.cbxSubaerialProfile->count(), 0) << "the sub-aerial box keeps its items";
  Form->SetSubaerialComboEnabled(true);
  EXPECT_TRUE(page.cbxSubaerialProfile->isEnabled());
  // An item is put in so that the box is surely not empty. The count of zero after disabling then
  // shows that this box is cleared, unlike the sub-aerial one, which keeps its items.
  page.cbxSubaqueousProfile->addItem(QStringLiteral("1"));
  Form->SetSubaqueousComboEnabled(false);
  EXPECT_FALSE(page.cbxSubaqueousProfile->isEnabled());
  EXPECT_EQ(page.cbxSubaqueousProfile->count(), 0);
  Form->SetSubaqueousComboEnabled(true);
  EXPECT_TRUE(page.lblSubaqueousProfile->isEnabled());
}

TEST_F(MainWindowPages, DepositionSurfaceBoxAndClosestData) {
  QComboBox* box = Form->cbxDepositionSurface;
  EXPECT_EQ(box->count(), 1);
  EXPECT_FALSE(box->isEnabled()) << "one surface: nothing to choose";
  // Adding a surface to the model is followed by an explicit SetSurfaceLists, which refills the
  // box. The current choice must stay at the first surface.
  Model().SurfaceModelArray()->Add();
  Form->SetSurfaceLists();
  ASSERT_EQ(box->count(), 2);
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->currentIndex(), 0);
  box->setCurrentIndex(1);
  // The handler is called directly, so the check does not depend on which signal of the box a
  // change made in code would send.
  Form->cbxDepositionSurfaceChange();
  EXPECT_EQ(Model().SurfaceModelArray()->SurfaceTDIndex, 1);
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(Model().DepositionSurface(), Model().SurfaceModelArray()->GetSurfaceModel(1));

  // A deposition point nearer than anything else is the closest data.
  Model().DepositionNodes->Add(TCoOrd(5000, 5000, 0));
  // The query lies one unit from the new point in x, so the distance expected is 1. The point is
  // placed far out at 5000, 5000 to keep other data from being nearer.
  const TClosestEdit closest = Form->GetClosestEdit(TCoOrd(5001, 5000, 0));
  EXPECT_EQ(closest.Data, static_cast<IListDataEdit*>(Model().DepositionNodes.get()));
  EXPECT_NEAR(closest.Distance, 1.0, 1e-4);
}

// A user's round: every kind visited, a master and a non-linear profile, the
// pond through its three controls, a material's densities, underflow and
// profiles, each undone and redone; then saved and read back.
TEST_F(MainWindowPages, EditsOfEveryPageUndoRedoAndSurviveSaveAndReopen) {
  // A project file opened as a user opens one.
  TTempDir folder;
  // The new project is saved and opened again through the scripted file dialog, so the edits below
  // are made on a document that was read from a file and not on the one the window was created
  // with.
  const QString start = folder.File(QStringLiteral("start.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), start));
  Scripted().AnswerOpen({start});
  Form->actFileOpen->trigger();
  ASSERT_TRUE(Scripted().AllAnswered());
  Form->UndoRedo->Clear();
  // The sequence page's generation refused for the new project's data.
  Scripted().Answer(mrOk);
  for (const char* kind : {"actDepositionLine", "actDepositionPath", "actDepositionNodes", "actMaterials",
                           "actVectorSlopes", "actBeachProfiles", "actRaiseElev", "actPond", "actVectorSequence",
                           "actTDResults", "actEmbankmentResults"})
    Kind(kind)->trigger();
  // Visiting the pages changed no data.
  EXPECT_FALSE(Model().Profiles->GetDataArray(0)->GetDataChanged());
  EXPECT_FALSE(Model().Materials->GetDataArray(0)->GetDataChanged());
  EXPECT_FALSE(Model().DepositionPond()->DataChanged());

  // A master profile with variable slope, then a second profile made
  // non-linear as a defined profile.
  Kind("actBeachProfiles")->trigger();
  TPageBeachProfile& profilePage = *Form->tsBeachProfile;
  // These pointers belong to the document now open. They stay in use through all the undo steps
  // below but must not be followed after the file is reopened.
  TProfileLinear* master = Model().Profiles->GetDataArray(0);
  profilePage.rbVariableMasterProfile->click();
  Type(profilePage.edtParamA, QStringLiteral("120"));
  profilePage.rbFunctionConstant->click();
  Type(profilePage.edtShapeFactor, QStringLiteral("1.75"));
  EXPECT_EQ(Tabs(*Form), QStringList{"Beach Profile Data"});
  Screenshot(*Form, QStringLiteral("td-pages-master-profile"));
  // Takes back only the typed shape factor, from 1.75 to 1. The box is checked along with the
  // profile because an undo that restored the data without refreshing the page would leave a stale
  // value on show.
  Form->actEditUndoExecute();
  EXPECT_EQ(master->MasterInterpolate.Fn, 1.0);
  EXPECT_EQ(profilePage.edtShapeFactor->Value(), 1.0);
  Form->actEditRedoExecute();
  EXPECT_EQ(master->MasterInterpolate.Fn, 1.75);

  Model().Profiles->AddNew(bplGeneral);
  Model().Profiles->SetActiveIndex(1);
  Kind("actVectorSlopes")->trigger();
  Kind("actBeachProfiles")->trigger();
  TProfileLinear* defined = Model().Profiles->GetDataArray(1);
  ASSERT_EQ(Form->DataList(), defined);
  Form->Answer = NonLinearAnswer(QStringLiteral("5"), QStringLiteral("1.5"), QStringLiteral("400"),
                                 QStringLiteral("8"));
  Form->actBeachProfileNonLinearExecute();
  ASSERT_EQ(defined->Count(), 6);
  EXPECT_EQ(defined->ProfileModel, pmDefined);
  EXPECT_EQ(Tabs(*Form), (QStringList{"Beach Profile Data", "Beach Profile"}));
  // The 2D graph framed on the whole beach.
  EXPECT_GE(Form->RD2DView->GetLimits().Maximum.x, 400);
  Screenshot(*Form, QStringLiteral("td-pages-non-linear-profile"));
  // The profile was empty before the command, so undoing it leaves no points at all, and redoing
  // it brings back all six, one more than the five asked for.
  Form->actEditUndoExecute();
  EXPECT_EQ(defined->Count(), 0);
  Form->actEditRedoExecute();
  EXPECT_EQ(defined->Count(), 6);

  // The pond through its three controls.
  Kind("actPond")->trigger();
  TPondPages& pond = *Form->PondPages;
  TDepositionPond& depositionPond = *Model().DepositionPond();
  pond.rbPondElevation->click();
  Form->pcData->setCurrentWidget(pond.tsPondControl);
  Screenshot(*Form, QStringLiteral("td-pages-pond-elevation"));
  pond.rbPondVolume->click();
  // Typed while volume control is active, though the pond is saved under freeboard control. The 40
  // read back at the end shows that the settings of a control not in use are kept in the file.
  Type(pond.edtPondVolumeIterations, QStringLiteral("40"));
  Screenshot(*Form, QStringLiteral("td-pages-pond-volume"));
  pond.rbPondFreeboard->click();
  Type(pond.edtPondFreeboard, QStringLiteral("2.5"));
  pond.rbPondMaxElevation->click();
  Form->actEditUndoExecute();
  EXPECT_EQ(depositionPond.ElevationControl, pecMin);
  Form->actEditRedoExecute();
  EXPECT_EQ(depositionPond.ElevationControl, pecMax);
  // Two undos take back the choice of maximum elevation and then the typed freeboard, from 2.5 to
  // 1. The single redo restores only the freeboard.
  Form->actEditUndoExecute();
  Form->actEditUndoExecute();
  EXPECT_EQ(depositionPond.MinFreeboard(), 1.0);
  Form->actEditRedoExecute();
  EXPECT_EQ(depositionPond.MinFreeboard(), 2.5);
  // Chosen anew because the redo above stopped before this step. The file has to hold the maximum
  // elevation for the check after reopening.
  pond.rbPondMaxElevation->click();
  Form->pcData->setCurrentWidget(pond.tsPondGeneration);
  Screenshot(*Form, QStringLiteral("td-pages-pond-generation"));

  // A material's densities, underflow and profiles.
  Kind("actMaterials")->trigger();
  TPageMaterial& materialPage = *Form->tsMaterial;
  TMaterial* material = Model().Materials->GetDataArray(0);
  Form->pcData->setCurrentWidget(&materialPage);
  materialPage.chkCyclone->click();
  Type(materialPage.edtCycloneDensity, QStringLiteral("1.65"));
  EXPECT_EQ(material->CycloneDensity, 1.65);
  // Each entry undone and redone, in the material and its box.
  struct TEntry {
    TNumberBox* Box;
    QString Typed;
    std::function<double()> Stored;
    double Value;
  };
  // Each row reads its value through a function, so one loop serves both plain fields and getters.
  // The material is compared exactly and the box within rounding, after typing, undo and redo
  // alike.
  for (const TEntry& entry :
       {TEntry{materialPage.edtUnderflowPercent, QStringLiteral("100"), [&] { return material->PercentUnderflow(); }, 100},
        TEntry{materialPage.edtSubaerialDensity, QStringLiteral("1.4"), [&] { return material->SubAerialDensity; }, 1.4},
        TEntry{materialPage.edtSubaqueousDensity, QStringLiteral("0.01"), [&] { return material->SubAqueousDensity; },
               0.01}}) {
    SCOPED_TRACE(entry.Box->objectName().toStdString() + " " + entry.Typed.toStdString());
    // Read from the material instead of written into the table, so the undo is checked against
    // whatever value was really there before.
    const double before = entry.Stored();
    Type(entry.Box, entry.Typed);
    EXPECT_EQ(entry.Stored(), entry.Value);
    Form->actEditUndoExecute();
    EXPECT_EQ(entry.Stored(), before);
    EXPECT_DOUBLE_EQ(entry.Box->Value(), before);
    Form->actEditRedoExecute();
    EXPECT_EQ(entry.Stored(), entry.Value);
    EXPECT_DOUBLE_EQ(entry.Box->Value(), entry.Value);
  }
  materialPage.chkCycloneEmbankment->click();
  EXPECT_FALSE(material->CycloneEmbankment);
  ASSERT_NE(material->CycloneProfile(), nullptr) << "a cyclone profile was made";
  // The item is found by its text, so the choice does not depend on its place in the list. The
  // check that follows shows that this text stands for the second profile.
  materialPage.cbxSubaerialProfile->setCurrentIndex(materialPage.cbxSubaerialProfile->findText(QStringLiteral("2")));
  EXPECT_EQ(material->SubAerialProfile(), defined);
  Screenshot(*Form, QStringLiteral("td-pages-material"));
  Form->actEditUndoExecute();
  EXPECT_EQ(material->SubAerialProfile(), master);
  Form->actEditRedoExecute();
  EXPECT_EQ(material->SubAerialProfile(), defined);
  // The two undos take back the profile choice and then the embankment box. One redo brings back
  // only the embankment change, so the profile is chosen once more below, ready for saving.
  Form->actEditUndoExecute();
  Form->actEditUndoExecute();
  EXPECT_TRUE(material->CycloneEmbankment);
  Form->actEditRedoExecute();
  EXPECT_FALSE(material->CycloneEmbankment);
  materialPage.cbxSubaerialProfile->setCurrentIndex(materialPage.cbxSubaerialProfile->findText(QStringLiteral("2")));
  EXPECT_TRUE(Form->GetDataChanged());

  // Saved, and opened again as a user opens a file.
  std::vector<TCoOrd> definedPoints;
  // The points are copied by value and the cyclone profile is noted by its index, because neither
  // the profile objects nor their addresses can be compared once the file has been read into
  // another document.
  for (int i = 0; i < defined->Count(); ++i) definedPoints.push_back(defined->Node(i)->CoOrd);
  const int cycloneIndex = Model().Profiles->IndexOf(material->CycloneProfile());
  const QString file = folder.File(QStringLiteral("pages.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), file));
  EXPECT_FALSE(Form->GetDataChanged());
  Scripted().AnswerOpen({file});
  Form->actFileOpen->trigger();
  TModelDataVeskTD* reopened = Form->ModelTD();

  TProfileLinear* masterRead = reopened->Profiles->GetDataArray(0);
  TProfileLinear* definedRead = reopened->Profiles->GetDataArray(1);
  ASSERT_NE(definedRead, nullptr);
  ASSERT_NE(definedRead, defined) << "the file was read into a new document";
  EXPECT_EQ(masterRead->ProfileModel, pmMasterVariable);
  EXPECT_EQ(masterRead->VariableSlopeData.A, 120);
  EXPECT_EQ(masterRead->MasterInterpolate.InterpolateType, piConstant);
  EXPECT_EQ(masterRead->MasterInterpolate.Fn, 1.75);
  EXPECT_EQ(definedRead->ProfileModel, pmDefined);
  ASSERT_EQ(definedRead->Count(), 6);
  for (int i = 0; i < 6; ++i) {
    // Compared without a tolerance: saving and reading must return the very same doubles, not
    // values rounded on the way through the file.
    EXPECT_EQ(definedRead->Node(i)->CoOrd.x, definedPoints[static_cast<size_t>(i)].x);
    EXPECT_EQ(definedRead->Node(i)->CoOrd.y, definedPoints[static_cast<size_t>(i)].y);
  }
  TDepositionPond* pondRead = reopened->DepositionPond();
  EXPECT_EQ(pondRead->PondControl(), pcMinFreeboard);
  EXPECT_EQ(pondRead->ElevationControl, pecMax);
  EXPECT_EQ(pondRead->MinFreeboard(), 2.5);
  EXPECT_EQ(pondRead->DefinedVol->MaxIterations(), 40);
  TMaterial* materialRead = reopened->Materials->GetDataArray(0);
  EXPECT_TRUE(materialRead->CycloneDeposition);
  EXPECT_FALSE(materialRead->CycloneEmbankment);
  EXPECT_EQ(materialRead->CycloneDensity, 1.65);
  EXPECT_EQ(materialRead->PercentUnderflow(), 100);
  EXPECT_EQ(materialRead->SubAerialDensity, 1.4);
  EXPECT_EQ(materialRead->SubAqueousDensity, 0.01);
  // The profiles a material uses are checked by their place in the reopened document's own list,
  // which shows that the links were rebuilt to its profiles and not lost.
  EXPECT_EQ(reopened->Profiles->IndexOf(materialRead->SubAerialProfile()), 1);
  EXPECT_EQ(reopened->Profiles->IndexOf(materialRead->CycloneProfile()), cycloneIndex);
  // The pages show the file's values.
  Kind("actMaterials")->trigger();
  EXPECT_DOUBLE_EQ(Form->tsMaterial->edtCycloneDensity->Value(), 1.65);
  Kind("actPond")->trigger();
  EXPECT_TRUE(Form->PondPages->rbPondMaxElevation->isChecked());
  Form->pcData->setCurrentWidget(Form->PondPages->tsPondControl);
  Screenshot(*Form, QStringLiteral("td-pages-reopened-pond"));
  // The window goes before the folder of the project it holds.
  Form.reset();
}

}  // namespace FrmVeskTDPagesTest
