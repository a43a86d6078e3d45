// The deposition model wizard over the basin project: the record of the
// window's commands it drives, one wizard at a time, the twelve steps and
// the commands each opens, "Refine Elements" triangulating only from four
// nodes, Finish and Cancel, the add tool off after a page change, the beach
// profile buttons, the pond radios (undone with the project's edits and
// marking it changed), the run-mode radios, the minimise strip.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/ui/DesktopLinks.h"
#include "app/ui/FrmWizardTD.h"
#include "app/ui/PagesPond.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/run/DepositionPond.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"
#include "views/FrmVerifyResults.h"

namespace {

using MainWindowRun::MainWindowRunTest;

class MainWindowWizard : public MainWindowRunTest {
 protected:
  void SetUp() override {
    MainWindowRunTest::SetUp();
    DesktopLinks::SetUrlOpener([this](const QUrl& Url) {
      Opened << Url;
      return true;
    });
  }
  void TearDown() override {
    if (Form && Form->DepositionWizard()) Form->DepositionWizard()->btnCancelClick();
    QApplication::processEvents();
    DesktopLinks::SetUrlOpener({});
    MainWindowRunTest::TearDown();
  }
  // Tools | Wizards | Deposition Wizard.
  TFrmWizardTD* Open() {
    Form->actDepositionWizard->trigger();
    QApplication::processEvents();
    return Form->DepositionWizard();
  }
  QAction* Kind(const char* Name) {
    if (QAction* action = Form->TDAction(QString::fromLatin1(Name))) return action;
    return Form->Action(QString::fromLatin1(Name));
  }
  TDepositionPond& Pond() { return *Form->ModelTD()->DepositionPond(); }
  // Closed and freed (the close's deferred deletion served).
  void Closed() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  QList<QUrl> Opened;
};

// Every command of the record is one of the window's, the one its field
// names: a lookup in the wrong register leaves a button that does nothing.
TEST_F(MainWindowWizard, RecordHoldsTheWindowsCommands) {
  const TWizardActionsTD actions = Form->CreateWizardActions();
  struct TCase {
    QAction* TWizardActionsTD::*Field;
    QAction* Expected;
  };
  const TCase cases[] = {
      {&TWizardActionsTD::BeachProfileEdit, Kind("actBeachProfiles")},
      {&TWizardActionsTD::DepositionLineEdit, Kind("actDepositionLine")},
      {&TWizardActionsTD::DepositionLineDefEdit, Kind("actDepositionLineEditDef")},
      {&TWizardActionsTD::DepositionNodeEdit, Kind("actDepositionNodes")},
      {&TWizardActionsTD::DepositionPathEdit, Kind("actDepositionPath")},
      {&TWizardActionsTD::DepositionPathDefEdit, Kind("actDepositionPathEditDef")},
      {&TWizardActionsTD::MaterialEdit, Kind("actMaterials")},
      {&TWizardActionsTD::MaterialDefEdit, Kind("actMaterialEditDef")},
      {&TWizardActionsTD::PondEdit, Kind("actPondDataEdit")},
      {&TWizardActionsTD::PondControlEdit, Kind("actPondControlEdit")},
      {&TWizardActionsTD::PondGenerationEdit, Kind("actPondGenerationEdit")},
      {&TWizardActionsTD::RaiseElevEdit, Kind("actRaiseElev")},
      {&TWizardActionsTD::RaiseElevIncrementEdit, Form->actRaiseElevCount},
      {&TWizardActionsTD::SurfaceEdit, Kind("actNodes")},
      {&TWizardActionsTD::VectorSlopeEdit, Kind("actVectorSlopes")},
      {&TWizardActionsTD::ElementRefineAll, Kind("actElementRefineAll")},
      {&TWizardActionsTD::ElementRefineArea, Kind("actElementRefineArea")},
      {&TWizardActionsTD::ElementTriangulate, Kind("actTriangulate")},
      {&TWizardActionsTD::NodeImportASCII, Kind("actImportASCII")},
      {&TWizardActionsTD::NodeImportCSV, Kind("actImportCSV")},
      {&TWizardActionsTD::NodeImportDXF, Kind("actImportDXF")},
      {&TWizardActionsTD::NodeImportSurface, Kind("actLoadVeskSurfaceFile")},
      {&TWizardActionsTD::NodeIDElevation, Kind("actNodeiDElevation")},
      {&TWizardActionsTD::NodeIDInsideArea, Kind("actNodeIDInsideArea")},
      {&TWizardActionsTD::NodeIDOutsideArea, Kind("actNodeIDOutsideArea")},
      {&TWizardActionsTD::NodeIDDelete, Kind("actNodeIDDelete")},
      {&TWizardActionsTD::NodeAuditInsideArea, Kind("actNodeAuditInsideArea")},
      {&TWizardActionsTD::NodeAuditOutsideArea, Kind("actNodeAuditOutsideArea")},
      {&TWizardActionsTD::NodeAuditAll, Kind("actNodeAuditAll")},
      {&TWizardActionsTD::ModelOptionsEdit, Form->actTDSettings},
      {&TWizardActionsTD::ViewOptionsEdit, Form->actGraphEditViewOptions},
      {&TWizardActionsTD::DataListAdd, Form->actDataListNew},
      {&TWizardActionsTD::ViewAdd, Form->actViewDTMAdd},
      {&TWizardActionsTD::DataPageActivate, Kind("actDataPage")},
      {&TWizardActionsTD::DataGridFocus, Kind("actDataGridFocus")},
      {&TWizardActionsTD::BeachProfileNonLinear, Kind("actBeachProfileNonLinear")},
      {&TWizardActionsTD::VectorsGenerate, Form->actGenerateAllVectors},
  };
  for (const TCase& c : cases) {
    ASSERT_NE(c.Expected, nullptr);
    SCOPED_TRACE(c.Expected->objectName().toStdString());
    EXPECT_EQ(actions.*c.Field, c.Expected);
  }
  for (bool set : {bool(actions.RunModeSet), bool(actions.VerifyData), bool(actions.PondDataSet),
                   bool(actions.ModelData), bool(actions.PondControlSet)})
    EXPECT_TRUE(set);
  EXPECT_EQ(actions.ModelData(), Form->ModelTD());
}

// The command is in Tools | Wizards and on the Wizards tool bar; it makes
// one tool window over the main window, a second use keeps it; the data
// grid is shown and its View item off while the wizard is open.
TEST_F(MainWindowWizard, OneWizardAtATimeOverTheWindow) {
  EXPECT_TRUE(Form->mnuWizards->actions().contains(Form->actDepositionWizard));
  EXPECT_TRUE(Form->WizardToolBar->actions().contains(Form->actDepositionWizard));
  EXPECT_TRUE(Form->actDepositionWizard->isVisible());
  Form->mniViewDataGrid->trigger();
  ASSERT_FALSE(Form->pnlData->isVisible());

  TFrmWizardTD* wizard = Open();
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_EQ(wizard->parentWidget(), Form.get());
  EXPECT_TRUE(wizard->windowFlags() & Qt::Tool) << "on top of the main window";
  EXPECT_FALSE(wizard->isModal());
  EXPECT_TRUE(Form->pnlData->isVisible());
  EXPECT_FALSE(Form->mniViewDataGrid->isEnabled());
  EXPECT_EQ(Open(), wizard);
  int wizards = 0;
  for (QWidget* child : Form->findChildren<QWidget*>(QStringLiteral("FrmWizardTD"))) wizards += child->isVisible();
  EXPECT_EQ(wizards, 1);

  wizard->close();
  Closed();
  EXPECT_EQ(Form->DepositionWizard(), nullptr);
  EXPECT_TRUE(Form->mniViewDataGrid->isEnabled());
  EXPECT_NE(Open(), nullptr) << "a new one once the first went";

  // Outside the deposition module there is no deposition wizard.
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  EXPECT_FALSE(Form->actDepositionWizard->isVisible());
  Form->SetActiveModule(TFrmVeskTD::ModuleDeposition);
  EXPECT_TRUE(Form->actDepositionWizard->isVisible());
}

// The window may go while the wizard is open: the wizard goes first and
// reaches nothing of the window on its way.
TEST_F(MainWindowWizard, WindowGoesWithTheWizardOpen) {
  QPointer<TFrmWizardTD> wizard = Open();
  ASSERT_NE(wizard, nullptr);
  wizard->OpenPage(TFrmWizardTD::pgDepositionLine);
  wizard->btnDepositionLineDraw->click();
  Form->WaitForRun();
  Form.reset();
  EXPECT_EQ(wizard, nullptr);
}

// Next walks the twelve steps: each opens its data kind (and page) in the
// main window, the Edit menu's radio follows, "Previous" is off only on the
// first step and Next reads "Finish" on the last; Previous walks back.
TEST_F(MainWindowWizard, StepsOpenTheirPagesInOrder) {
  TFrmWizardTD* wizard = Open();
  ASSERT_NE(wizard, nullptr);
  struct TStep {
    const char* Page;
    const char* Navigation;
    const char* Kind;  // checked afterwards
    const char* DataPage;  // the current page of pcData; nullptr: not checked
  };
  const TStep steps[] = {
      {"tsImportNodes", "Import  Nodes", "actNodes", nullptr},
      {"tsAuditNodes", "Audit Nodes", "actNodes", nullptr},
      {"tsRefineElements", "Refine Elements", "actNodes", nullptr},
      {"tsBeachProfile", "Beach Profile", "actBeachProfiles", nullptr},
      {"tsMaterial", "Material", "actMaterials", nullptr},
      {"tsVectorSlope", "Vector Slope", "actVectorSlopes", nullptr},
      {"tsRaiseElev", "Raise Elev", "actRaiseElev", nullptr},
      {"tsPond", "Supernatant Pond", "actPond", "Pond Control"},
      {"tsDepositionNode", "Deposition Node", "actDepositionNodes", nullptr},
      {"tsDepositionLine", "Deposition Line", "actDepositionLine", nullptr},
      {"tsDepositionPath", "Deposition Path", "actDepositionPath", nullptr},
      {"tsRun", "Run", "actDepositionPath", nullptr},
  };
  const QList<QAction*> menu = wizard->MainMenu->actions().first()->menu()->actions();
  ASSERT_EQ(menu.size(), TFrmWizardTD::PageCount);
  EXPECT_TRUE(wizard->agNavigation->isExclusive());
  EXPECT_TRUE(wizard->NavActions[0]->isChecked()) << "the first step at start";
  EXPECT_TRUE(wizard->pcWizard->tabBar()->isHidden());
  for (int i = 0; i < TFrmWizardTD::PageCount; ++i) {
    const TStep& s = steps[i];
    SCOPED_TRACE(s.Page);
    if (i > 0) wizard->btnNext->click();
    Form->WaitForSurfaceTasks();
    EXPECT_EQ(wizard->ActivePage(), i);
    EXPECT_EQ(wizard->pcWizard->currentWidget()->objectName(), QString::fromLatin1(s.Page));
    EXPECT_EQ(menu[i]->text(), QString::fromLatin1(s.Navigation));
    EXPECT_TRUE(menu[i]->isChecked());
    EXPECT_EQ(wizard->agNavigation->checkedAction(), menu[i]);
    EXPECT_TRUE(Kind(s.Kind)->isChecked());
    if (s.DataPage) { EXPECT_EQ(Form->pcData->tabText(Form->pcData->currentIndex()), QString::fromLatin1(s.DataPage)); }
    EXPECT_EQ(wizard->btnPrevious->isEnabled(), i > 0);
    EXPECT_EQ(wizard->btnNext->text(), i == TFrmWizardTD::PageCount - 1 ? QStringLiteral("Finish") : QStringLiteral("Next"));
  }
  for (int i = TFrmWizardTD::PageCount - 2; i >= 0; --i) {
    wizard->btnPrevious->click();
    EXPECT_EQ(wizard->ActivePage(), i);
  }
  // The Edit menu opens any step.
  menu[TFrmWizardTD::pgMaterial]->trigger();
  EXPECT_EQ(wizard->ActivePage(), int(TFrmWizardTD::pgMaterial));
  EXPECT_TRUE(Kind("actMaterials")->isChecked());
  // Help: the wizard's own topic (the contents), the run page's, and with
  // F1 the topic of the step shown.
  wizard->btnHelp->click();
  wizard->btnRunHelp->click();
  // The wizard takes the keys once the window manager has given it the
  // focus (a tool window counts as active with its owner before that).
  ASSERT_TRUE(User::Activate(*wizard));
  QTest::keyClick(wizard, Qt::Key_F1);
  ASSERT_EQ(Opened.size(), 3);
  EXPECT_EQ(Opened[0].fileName(), QUrl::fromLocalFile(DesktopLinks::HelpPage(0)).fileName());
  EXPECT_EQ(Opened[1].fileName(), QUrl::fromLocalFile(DesktopLinks::HelpPage(41)).fileName());
  EXPECT_EQ(Opened[2].fileName(), QUrl::fromLocalFile(DesktopLinks::HelpPage(13)).fileName());
  struct THelp {
    int Page, Topic;
  };
  for (const THelp h : {THelp{TFrmWizardTD::pgImportNodes, 33}, THelp{TFrmWizardTD::pgBeachProfile, 12},
                        THelp{TFrmWizardTD::pgDepositionLine, 39}, THelp{TFrmWizardTD::pgDepositionNode, 0}})
    EXPECT_EQ(TFrmWizardTD::PageHelpContext(h.Page), h.Topic) << h.Page;
}

// Opening "Refine Elements" triangulates a model of at least four nodes
// and no triangles first; three nodes are left alone, and so are triangles
// that exist.
TEST_F(MainWindowWizard, RefineElementsTriangulatesFromFourNodes) {
  struct TCase {
    const char* Name;
    int Nodes;
    bool Triangulated;
    bool Triangulate;
  };
  const TCase cases[] = {
      {"three nodes", 3, false, false},
      {"four nodes", 4, false, true},
      {"triangles exist", 5, true, false},
  };
  TArraySurfaceDeposition& surfaces = *Form->ModelTD()->SurfaceModelArray();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    surfaces.Add();
    const int index = surfaces.Count() - 1;
    Form->SetSurfaceLists();
    Form->SetDepositionSurfaceIndex(index);
    // The new surface is the deposition surface and the one edited.
    surfaces.SetActiveIndex(index);
    TSurfaceDeposition* surface = Form->ModelTD()->DepositionSurface();
    ASSERT_EQ(Form->GetActiveSurface().get(), static_cast<ISurface*>(surface));
    const TCoOrd corners[] = {TCoOrd(0, 0, 1), TCoOrd(10, 0, 2), TCoOrd(10, 10, 3), TCoOrd(0, 10, 4), TCoOrd(5, 5, 9)};
    for (int i = 0; i < c.Nodes; ++i) surface->GetNodesSurface()->Add(corners[i]);
    if (c.Triangulated) {
      surface->Triangulate(nullptr);
      ASSERT_GT(surface->GetElements()->Count(), 0);
    }
    const int before = surface->GetElements()->Count();
    TFrmWizardTD* wizard = Open();
    ASSERT_NE(wizard, nullptr);
    // The triangulation is a task of the window: its first and last steps
    // come to this thread.
    Scripted().SetServingUIThread(true);
    wizard->OpenPage(TFrmWizardTD::pgRefineElements);
    Form->WaitForSurfaceTasks();
    Scripted().SetServingUIThread(false);
    if (c.Triangulate)
      EXPECT_EQ(surface->GetElements()->Count(), 2);
    else
      EXPECT_EQ(surface->GetElements()->Count(), before);
    EXPECT_TRUE(Scripted().Asked().empty()) << "nothing asked";
    EXPECT_TRUE(Kind("actNodes")->isChecked());
    wizard->btnCancelClick();
    Closed();
  }
}

// Finish checks the data: a valid model gets every vector made again, one
// with errors gets none and its errors stay in view; Cancel and the close
// box make none.
TEST_F(MainWindowWizard, FinishGeneratesVectorsOnlyForValidData) {
  struct TCase {
    const char* Name;
    bool Errors;
    int Close;  // 0 Finish, 1 Cancel, 2 the close box
    bool Generated;
  };
  const TCase cases[] = {
      {"finish", false, 0, true},
      {"finish with errors", true, 0, false},
      {"cancel", false, 1, false},
      {"close box", false, 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModelDataVeskTD& model = *Form->ModelTD();
    // A volume-controlled pond without volumes is an error of the data.
    Pond().SetPondControl(c.Errors ? pcVolume : pcMinFreeboard);
    TVerifyNode found;
    ASSERT_EQ(model.Verify(vsRun, found) == 2, c.Errors);
    model.DisposeAllVectors();
    ASSERT_FALSE(model.HasVectors());
    if (TFrmVerifyResults* results = TFrmVerifyResults::Current()) results->hide();

    TFrmWizardTD* wizard = Open();
    ASSERT_NE(wizard, nullptr);
    if (c.Close == 0) {
      wizard->OpenPage(TFrmWizardTD::pgRun);
      EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("Finish"));
      wizard->btnNext->click();
      EXPECT_EQ(wizard->ModalResult(), int(TFrmWizardTD::mrFinish));
    } else if (c.Close == 1) {
      wizard->btnCancel->click();
      EXPECT_EQ(wizard->ModalResult(), int(TFrmWizardTD::mrCancel));
    } else {
      wizard->close();
    }
    Closed();
    EXPECT_EQ(Form->DepositionWizard(), nullptr);
    EXPECT_EQ(model.HasVectors(), c.Generated);
    TFrmVerifyResults* results = TFrmVerifyResults::Current();
    EXPECT_EQ(results && results->isVisible(), c.Errors) << "the errors stay in view";
    // Finishing leaves generation's own notice (if any) answered.
    Scripted().Reset();
  }
}

// Leaving a page with the DTM view's add tool on (a line being drawn)
// switches the tool off, whichever way the page is left.
TEST_F(MainWindowWizard, LeavingAPageSwitchesTheAddToolOff) {
  struct TCase {
    const char* Name;
    std::function<void(TFrmWizardTD&)> Leave;
  };
  const TCase cases[] = {
      {"next", [](TFrmWizardTD& W) { W.btnNext->click(); }},
      {"previous", [](TFrmWizardTD& W) { W.btnPrevious->click(); }},
      {"edit menu", [](TFrmWizardTD& W) { W.NavActions[TFrmWizardTD::pgMaterial]->trigger(); }},
      {"cancel", [](TFrmWizardTD& W) { W.btnCancel->click(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFrmWizardTD* wizard = Open();
    ASSERT_NE(wizard, nullptr);
    wizard->OpenPage(TFrmWizardTD::pgDepositionLine);
    wizard->btnDepositionLineDraw->click();
    EXPECT_TRUE(wizard->Minimised());
    ASSERT_TRUE(Form->actGraphAdd->isChecked());
    EXPECT_TRUE(Form->actViewDTMAdd->isChecked());
    EXPECT_TRUE(Kind("actDepositionLine")->isChecked());
    wizard->btnExpand->click();
    c.Leave(*wizard);
    EXPECT_FALSE(Form->actGraphAdd->isChecked());
    EXPECT_FALSE(Form->actViewDTMAdd->isChecked());
    if (Form->DepositionWizard()) Form->DepositionWizard()->btnCancelClick();
    Closed();
  }
}

// "Edit Shape" and "Define Non-linear Profile" only for a non-linear active
// profile, on showing the page and when the page reports a change.
TEST_F(MainWindowWizard, BeachProfileButtonsFollowTheProfileModel) {
  TProfileLinear* profile = Form->ModelTD()->Profiles->ActiveData();
  ASSERT_NE(profile, nullptr);
  TFrmWizardTD* wizard = Open();
  ASSERT_NE(wizard, nullptr);
  for (TProfileModel model : {pmLinear, pmMaster, pmDefined, pmMasterVariable, pmLinear}) {
    SCOPED_TRACE(int(model));
    profile->ProfileModel = model;
    wizard->OpenPage(TFrmWizardTD::pgBeachProfile);
    EXPECT_EQ(wizard->btnBeachEditShape->isEnabled(), model != pmLinear);
    EXPECT_EQ(wizard->btnBeachNonLinear->isEnabled(), model != pmLinear);
  }
  profile->ProfileModel = pmDefined;
  Form->PassBeachProfileDataToWizard();
  EXPECT_TRUE(wizard->btnBeachEditShape->isEnabled());
}

// A pond radio sets the control type as the pond page does: one undo item,
// the project changed (so it is saved, not lost on close), the pond
// control page in front; undo brings the type and the wizard's radio back.
// The pond data button follows the type.
TEST_F(MainWindowWizard, PondRadiosAreUndoneAndMarkTheProject) {
  Pond().SetPondControl(pcMinFreeboard);
  Form->SetDataChanged(false);
  TFrmWizardTD* wizard = Open();
  ASSERT_NE(wizard, nullptr);
  wizard->OpenPage(TFrmWizardTD::pgPond);
  EXPECT_TRUE(wizard->rbPondFreeboard->isChecked());
  EXPECT_EQ(Pond().PondControl(), pcMinFreeboard);
  struct TCase {
    QRadioButton* TFrmWizardTD::*Radio;
    TPondControlType Control;
    const char* Caption;
    bool DataButton;
  };
  const TCase cases[] = {
      {&TFrmWizardTD::rbPondVolume, pcVolume, "Edit Pond Volume", true},
      {&TFrmWizardTD::rbPondElevation, pcElevation, "Edit Pond Elevation", true},
      {&TFrmWizardTD::rbPondFreeboard, pcMinFreeboard, "Edit Pond Data", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    const int undo = Form->UndoRedo->UndoStack().Count();
    Form->SetDataChanged(false);
    (wizard->*c.Radio)->click();
    EXPECT_EQ(Pond().PondControl(), c.Control);
    EXPECT_TRUE(Form->GetDataChanged());
    EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), undo + 1);
    EXPECT_TRUE(Form->PondPages->PondControlButton(c.Control)->isChecked()) << "the pond page follows";
    EXPECT_EQ(Form->pcData->currentWidget(), Form->PondPages->tsPondControl);
    EXPECT_EQ(wizard->btnPondData->text(), QString::fromLatin1(c.Caption));
    EXPECT_EQ(wizard->btnPondData->isEnabled(), c.DataButton);
    // The same radio again records nothing.
    (wizard->*c.Radio)->click();
    EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), undo + 1);
  }
  // Undone from the main window: elevation, then volume, then freeboard.
  for (TPondControlType expected : {pcElevation, pcVolume, pcMinFreeboard}) {
    Form->actEditUndoExecute();
    EXPECT_EQ(Pond().PondControl(), expected);
    EXPECT_TRUE(wizard->rbPondFreeboard->isChecked() == (expected == pcMinFreeboard));
    EXPECT_TRUE(wizard->rbPondVolume->isChecked() == (expected == pcVolume));
  }
}

// The run page shows the run mode; cancel states leave the radios; a radio
// sets the mode through the window's run-mode command.
TEST_F(MainWindowWizard, RunModeRadios) {
  TFrmWizardTD* wizard = Open();
  ASSERT_NE(wizard, nullptr);
  struct TCase {
    TDepositionRunMode Mode;
    QRadioButton* TFrmWizardTD::*Checked;
  };
  const TCase cases[] = {
      {drmManual, &TFrmWizardTD::rbManualSequence},
      {drmAutomatic, &TFrmWizardTD::rbAutomaticSequence},
      {drmManualLift, &TFrmWizardTD::rbManualRaise},
      {drmAutomaticLift, &TFrmWizardTD::rbAutomaticRaise},
      {drmCancel, &TFrmWizardTD::rbAutomaticRaise},
      {drmAutomaticCancel, &TFrmWizardTD::rbAutomaticRaise},
      {drmManualCancelImmediate, &TFrmWizardTD::rbAutomaticRaise},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    Form->RunData()->SetRunMode(c.Mode);
    wizard->OpenPage(TFrmWizardTD::pgRun);
    EXPECT_TRUE((wizard->*c.Checked)->isChecked());
  }
  wizard->rbManualRaise->click();
  EXPECT_EQ(Form->RunData()->RunMode(), drmManualLift);
  EXPECT_TRUE(Form->actRunSetManualLift->isChecked());
  wizard->rbAutomaticSequence->click();
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
}

// Minimise leaves the strip alone in a low window; the expand button brings
// the pages back at the height they had.
TEST_F(MainWindowWizard, MinimiseAndRestore) {
  TFrmWizardTD* wizard = Open();
  ASSERT_NE(wizard, nullptr);
  QApplication::processEvents();
  const int height = wizard->height();
  wizard->btnContract->click();
  QApplication::processEvents();
  EXPECT_TRUE(wizard->Minimised());
  EXPECT_FALSE(wizard->pcWizard->isVisible());
  EXPECT_FALSE(wizard->pnlButtons->isVisible());
  EXPECT_TRUE(wizard->btnExpand->isVisible());
  // The window manager resizes the window when it gets to it, not within
  // the click.
  EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->height() < height / 2; }, User::Patience)) << wizard->height();
  MainWindowRun::SaveScreenshot(*wizard, QStringLiteral("wizard-minimised"));
  wizard->btnExpand->click();
  QApplication::processEvents();
  EXPECT_FALSE(wizard->Minimised());
  EXPECT_TRUE(wizard->pcWizard->isVisible());
  EXPECT_FALSE(wizard->pnlMinimised->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->height() == height; }, User::Patience))
      << wizard->height() << " against " << height;
}

}  // namespace
