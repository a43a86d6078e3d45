// The Deposition menu and the data grid's pop-up of the main window over the
// basin project: the pop-up's items by data kind, the sub-menus off while
// the window works, the deposition boundary copied to strings (one per
// deposited area), the boundary string chosen and cleared, the deposition
// surface box, the result-pond commands after a run, and the data-kind
// overrides (graph pages, navigation, list description, page presses).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/ui/DlgGetDTMString.h"
#include "app/ui/PageBeachProfile.h"
#include "app/ui/PageMaterial.h"
#include "core/ui/DlgValue.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "forms/surface/FrmPondVolElev.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/ResultPondData.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "core/ValueArray.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

using namespace MainWindowRun;

namespace {

// The window with its modal dialogs answered by the test.
class TFrmVeskTDAnswered : public TFrmVeskTD {
 public:
  using TFrmVeskTD::TFrmVeskTD;
  bool ExecuteDialog(QDialog& Dialog) override {
    Dialogs << Dialog.windowTitle();
    if (!Answer) {
      ADD_FAILURE() << "unexpected dialog " << Dialog.windowTitle().toStdString();
      return false;
    }
    return Answer(Dialog);
  }
  std::function<bool(QDialog&)> Answer;
  QStringList Dialogs;
};

class MainWindowMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Form.reset(TFrmData::Create<TFrmVeskTDAnswered>(QString()));
    Form->resize(1100, 800);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    ASSERT_TRUE(TDBasinProject::Build(*Form->ModelTD(), Dir.File(QStringLiteral("basin.xml"))));
    Form->FinaliseDataLoad();
    Form->NameProjectFile(Dir.File(QStringLiteral("basin.vsk")));
    Form->UndoRedo->Clear();
    Form->SetDataChanged(false);
  }
  void TearDown() override {
    if (Form) Form->WaitForRun();
    Scripted().SetServingUIThread(false);
    Form.reset();
    ModelDataChanged = false;
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  QAction* Kind(const char* Name) {
    if (QAction* action = Form->TDAction(QString::fromLatin1(Name))) return action;
    return Form->Action(QString::fromLatin1(Name));
  }
  QAction* Item(const char* Name) { return Form->findChild<QAction*>(QString::fromLatin1(Name)); }
  void Popup() { Q_EMIT Form->pmDataGrid->aboutToShow(); }
  void RunToTheEnd() {
    Form->SetRunMode(drmAutomatic);
    Form->SetDataChanged(false);
    Scripted().SetServingUIThread(true);
    Form->actRun->trigger();
    while (Form->RunTaskActive()) {
      Platform().ProcessMessages();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Form->WaitForRun();
    Scripted().SetServingUIThread(false);
  }
  // Values one above the terrain on the nodes left of Left and right of
  // Right: two deposited areas apart from each other.
  void DepositTwoAreas(double Left, double Right) {
    TSurfaceDeposition& surface = *Form->SurfaceModel();
    TListNodeSurface& nodes = *surface.Nodes();
    nodes.ValueArray->Add(QStringLiteral("Depth"), ValueArray::vtNone);
    for (int i = 0; i < nodes.Count(); ++i) {
      TNode3D* node = nodes.GetNode(i);
      nodes.SetValueArray(node);
      const bool deposited = node->CoOrd.x < Left || node->CoOrd.x > Right;
      node->SetValue(0, static_cast<float>(node->CoOrd.z - (deposited ? 1 : 0)));
    }
    surface.SetValueIndex(0);
  }

  TTempDir Dir;
  std::unique_ptr<TFrmVeskTDAnswered> Form;
};

}  // namespace

// What the pop-up shows on each kind: node elevations on the kinds made of
// nodes, the profile items on beach profiles, the points' switch separator
// on raises, and "Edit Data" named after the active list.
TEST_F(MainWindowMenu, PopupItemsFollowTheKind) {
  struct TCase {
    const char* Kind;
    bool NodeElevations;
    bool ProfileItems;
    bool RaiseSeparator;
    const char* EditData;  // empty: hidden
  };
  const TCase cases[] = {
      {"actNodes", true, false, false, ""},
      {"actStrings", true, false, false, ""},
      {"actDepositionLine", true, false, false, "Edit Deposition Boundary Data"},
      {"actDepositionPath", true, false, false, "Edit Deposition Path"},
      {"actDepositionNodes", true, false, false, ""},
      {"actMaterials", false, false, false, "Edit Material Data"},
      {"actBeachProfiles", false, true, false, "Edit Beach Profile Data"},
      {"actRaiseElev", false, false, true, "Valid Elevations"},
      {"actVectorSlopes", false, false, false, ""},
      {"actVectorSequence", false, false, false, ""},
  };
  if (Form->ModelTD()->DepositionPaths->Count() == 0) Form->ModelTD()->DepositionPaths->AddNew(0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    Kind(c.Kind)->trigger();
    ASSERT_TRUE(Kind(c.Kind)->isChecked());
    Popup();
    EXPECT_EQ(Item("mnpSetNodeElevations")->isVisible(), c.NodeElevations);
    EXPECT_EQ(Form->mnpDefineComplexProfile->isVisible(), c.ProfileItems);
    EXPECT_EQ(Form->mnpBeachProfileNonLinear->isVisible(), c.ProfileItems);
    EXPECT_EQ(Form->mnpDepositionActiveSeparator->isVisible(), c.RaiseSeparator);
    QAction* edit = Kind("actEditData");
    EXPECT_EQ(edit->isVisible(), *c.EditData != 0);
    if (*c.EditData) { EXPECT_EQ(edit->text(), QString::fromLatin1(c.EditData)); }
    // Without results the raise items are hidden.
    EXPECT_FALSE(Form->mnpPond->menuAction()->isVisible());
    EXPECT_FALSE(Form->mnpResultSeparator->isVisible());
  }
  // "Define Complex Profile" opens the material page.
  Kind("actBeachProfiles")->trigger();
  Form->mnpDefineComplexProfile->trigger();
  EXPECT_TRUE(Kind("actMaterials")->isChecked());
  EXPECT_EQ(Form->pcData->currentWidget(), Form->tsMaterial);

  // The pop-up items of the embankment and vector command groups run after
  // the kind's items.
  int embankment = 0, vectors = 0;
  Form->DataGridPopupEmbankment = [&] { ++embankment; };
  Form->DataGridPopupVectors = [&] { ++vectors; };
  Popup();
  EXPECT_EQ(embankment, 1);
  EXPECT_EQ(vectors, 1);
}

// While the window works the Deposition menu's sub-menus are off; idle they
// are on, but "Ponds" only with ponds of a shown raise.
TEST_F(MainWindowMenu, DepositionSubmenusAreOffWhileWorking) {
  const auto state = [&](const QString& Title) {
    for (QAction* item : Form->mnuDeposition->actions())
      if (item->menu() && item->menu()->title() == Title) return item->isEnabled() ? 1 : 0;
    return -1;
  };
  const QStringList titles{"Boundary String", "Deposition Boundary", "Run Mode"};
  Form->SetWorking(true);
  Q_EMIT Form->mnuDeposition->aboutToShow();
  for (const QString& title : titles) EXPECT_EQ(state(title), 0) << title.toStdString();
  EXPECT_EQ(state("Ponds"), 0);
  Form->SetWorking(false);
  Q_EMIT Form->mnuDeposition->aboutToShow();
  for (const QString& title : titles) EXPECT_EQ(state(title), 1) << title.toStdString();
  EXPECT_EQ(state("Ponds"), 0) << "no ponds";
}

// "Copy to String" makes one string per deposited area, numbered from 1,
// and leaves the window idle; the outline shown for one repaint leaves the
// view as it was.
TEST_F(MainWindowMenu, CopyToStringMakesOneStringPerDepositedArea) {
  DepositTwoAreas(50, 150);
  TArrayDTMString& strings = *Form->ModelTD()->StringArray();
  const int before = strings.Count();
  Form->actShowDepositionBoundary->trigger();
  EXPECT_EQ(strings.Count(), before);
  Form->actDepositionBoundaryToString->trigger();
  ASSERT_EQ(strings.Count(), before + 2);
  for (int i = 0; i < 2; ++i) {
    const QString description = strings.GetDataArray(before + i)->GetDescription();
    EXPECT_TRUE(description.startsWith(QStringLiteral("Lift "))) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QStringLiteral("Deposition Boundary ") + QString::number(i + 1)))
        << description.toStdString();
  }
  // The left area's outline lies left of the gap, the right one's right.
  const auto xs = [&](int Index) {
    TDTMString* s = strings.GetDataArray(Index);
    double lo = 1e9, hi = -1e9;
    for (int n = 0; n < s->Count(); ++n) lo = std::min(lo, s->GetNode(n)->CoOrd.x), hi = std::max(hi, s->GetNode(n)->CoOrd.x);
    return std::make_pair(lo, hi);
  };
  const auto a = xs(before), b = xs(before + 1);
  EXPECT_TRUE((a.second < 100 && b.first > 100) || (b.second < 100 && a.first > 100));
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_TRUE(Form->GetDataChanged());
}

// The boundary string: chosen from the list, kept by "Select on DTM View"
// when the chooser is cancelled, cleared (and "Clear" off without one).
TEST_F(MainWindowMenu, BoundaryStringIsChosenAndCleared) {
  TArrayDTMString& strings = *Form->ModelTD()->StringArray();
  for (int i = 0; i < 2; ++i) {
    auto string = std::make_unique<TDTMString>();
    string->SetDescription(QStringLiteral("Barrier %1").arg(i + 1));
    for (const TCoOrd& c : {TCoOrd(20 + 10 * i, 20, 0), TCoOrd(180, 20 + 10 * i, 0)}) string->Add(c);
    strings.Add(std::move(string));
  }
  TDTMStringCollection& barrier = *Form->ModelTD()->BoundaryStrings;
  Q_EMIT Form->mnuBoundaryString->aboutToShow();
  EXPECT_FALSE(Form->mnuBoundaryStringClear->isEnabled());

  Form->Answer = [&](QDialog& Dialog) {
    auto& chooser = dynamic_cast<TDlgGetDTMString&>(Dialog);
    EXPECT_EQ(chooser.StringsComboBox->itemText(0), QStringLiteral("N/A"));
    EXPECT_EQ(chooser.DTMString(), nullptr);
    chooser.StringsComboBox->setCurrentIndex(2);
    chooser.btnOk->click();
    return true;
  };
  Form->mnuBoundaryStringSelectList->trigger();
  EXPECT_EQ(barrier.GetString(0), strings.GetDataArray(1));
  EXPECT_TRUE(Form->GetDataChanged());
  Q_EMIT Form->mnuBoundaryString->aboutToShow();
  EXPECT_TRUE(Form->mnuBoundaryStringClear->isEnabled());

  Form->Answer = [&](QDialog& Dialog) {
    auto& chooser = dynamic_cast<TDlgGetDTMString&>(Dialog);
    EXPECT_EQ(chooser.DTMString(), strings.GetDataArray(1));
    chooser.btnClear->click();
    chooser.btnCancel->click();
    return false;
  };
  Form->mnuBoundaryStringSelectList->trigger();
  EXPECT_EQ(barrier.GetString(0), strings.GetDataArray(1)) << "cancel keeps the string";

  Form->mnuBoundaryStringClear->trigger();
  EXPECT_FALSE(barrier.HasString());
  EXPECT_EQ(Form->Dialogs, (QStringList{"Select String", "Select String"}));
}

// The deposition surface box stores an index clamped into the surfaces and
// shows the stored one.
TEST_F(MainWindowMenu, DepositionSurfaceIndexIsClamped) {
  TArraySurfaceDeposition& surfaces = *Form->ModelTD()->SurfaceModelArray();
  while (surfaces.Count() < 3) surfaces.AddNew(0);
  Form->SetSurfaceLists();
  ASSERT_EQ(Form->cbxDepositionSurface->count(), 3);
  struct TCase {
    int Chosen, Stored;
  };
  for (const TCase& c : {TCase{5, 2}, TCase{1, 1}, TCase{-4, 0}}) {
    SCOPED_TRACE(c.Chosen);
    Form->SetDepositionSurfaceIndex(c.Chosen);
    EXPECT_EQ(surfaces.SurfaceTDIndex, c.Stored);
    EXPECT_EQ(Form->cbxDepositionSurface->currentIndex(), c.Stored);
  }
}

// After a run: the results kind shows the raise items; "Elevation..."
// stores the pond level on the result of the raise shown (not the one
// before it) and moves the shown ponds; the pond's boundary becomes
// strings; its curve opens in the volume-elevation window.
TEST_F(MainWindowMenu, ResultPondCommandsActOnTheShownRaise) {
  // A pond of 5000 m3 made at each raise, with its boundary and curve.
  TDepositionPond& pond = *Form->ModelTD()->DepositionPond();
  pond.SetPondControl(pcVolume);
  pond.SetGeneratePond(true);
  pond.RaisePond.SetData(true, true, true, 0.5);
  pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, 5000));
  pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, 5000));
  RunToTheEnd();
  TListRaiseFill& results = *Form->SurfaceModel()->DepositionResults;
  ASSERT_GE(results.Count(), 2);
  ASSERT_GE(Form->cbxRaise->count(), 3);
  // The second raise shown.
  Form->cbxRaise->setCurrentIndex(2);
  Q_EMIT Form->cbxRaise->activated(2);
  ASSERT_EQ(Form->cbxRaise->currentText(), QStringLiteral("2"));
  EXPECT_EQ(Form->ShownRaiseFill(), results.Raise(1));

  Form->actTDResults->trigger();
  Popup();
  EXPECT_TRUE(Form->mnpResultSeparator->isVisible());
  EXPECT_TRUE(Form->mnpPond->menuAction()->isVisible());
  EXPECT_TRUE(Item("mnuPMLoadLiftSurface")->isVisible());

  TRaiseFill* shown = results.Raise(1);
  TRaiseFill* before = results.Raise(0);
  ASSERT_TRUE(shown->HasPondData());
  ASSERT_NE(Form->ActiveDepPond(), nullptr);
  const double beforeLevel = before->PondElevation();
  const double low = shown->PondData->MinElevation(), high = shown->PondData->MaxElevation();
  ASSERT_LT(low, high);
  // The box keeps three decimals.
  const double level = std::round((low + high) / 2 * 1000) / 1000;
  Form->Answer = [&](QDialog& Dialog) {
    auto& value = dynamic_cast<TDlgValue&>(Dialog);
    EXPECT_EQ(value.windowTitle(), QStringLiteral("Pond Elevation"));
    EXPECT_DOUBLE_EQ(value.MinValue, low);
    EXPECT_DOUBLE_EQ(value.MaxValue, high);
    value.edtValue->SetValue(level);
    return true;
  };
  Q_EMIT Form->mnpPond->aboutToShow();
  ASSERT_TRUE(Form->mnpPondElevation->isEnabled());
  Form->mnpPondElevation->trigger();
  EXPECT_NEAR(shown->PondElevation(), level, 1e-9);
  EXPECT_EQ(before->PondElevation(), beforeLevel) << "the raise before the shown one";
  EXPECT_NEAR(Form->ActiveDepPond()->Elevation(), level, 1e-6);
  // Cancelled: nothing changes.
  Form->Answer = [](QDialog&) { return false; };
  Form->mnpPondElevation->trigger();
  EXPECT_NEAR(shown->PondElevation(), level, 1e-9);

  // "Visible" toggles the shown ponds.
  const bool visible = Form->ActiveDepPond()->GetVisible();
  Form->mnpPondVisible->trigger();
  EXPECT_NE(Form->ActiveDepPond()->GetVisible(), visible);
  Form->mnpPondVisible->trigger();

  // The active row's pond boundary to strings, its curve to the window.
  Form->DataGrid->SetActiveRecord(2);
  TRaiseFill* row = Form->GetActiveRaiseFill();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->HasPondData());
  Q_EMIT Form->mnpPond->aboutToShow();
  const int strings = Form->ModelTD()->StringArray()->Count();
  ASSERT_TRUE(row->PondData->HasBoundary());
  EXPECT_TRUE(Form->mnpPondCopyBoundary->isEnabled());
  const int lines = row->PondData->GetBoundaryPolyLines().Count();
  EXPECT_GT(lines, 0);
  EXPECT_EQ(Form->mnpPondCopyBoundaryClick(), lines);
  EXPECT_EQ(Form->ModelTD()->StringArray()->Count(), strings + lines);
  ASSERT_TRUE(row->PondData->HasVolElevCurve());
  EXPECT_TRUE(Form->mnpPondVolumeElevation->isEnabled());
  Form->mnpPondVolumeElevation->trigger();
  ASSERT_NE(Form->FResultPondCurves, nullptr);
  EXPECT_TRUE(Form->FResultPondCurves->isVisible());
  EXPECT_TRUE(Form->FResultPondCurves->windowTitle().startsWith(QStringLiteral("Volume Elevation")));
  MainWindowRun::SaveScreenshot(*Form->FResultPondCurves, QStringLiteral("result-pond-curve"));
  // A second call reuses the one window.
  TFrmVolElev* window = Form->FResultPondCurves;
  Form->mnpPondVolumeElevation->trigger();
  EXPECT_EQ(Form->FResultPondCurves, window);
  MainWindowRun::SaveScreenshot(*Form, QStringLiteral("result-pond-menu"));
  Form->FResultPondCurves->close();
}

// The data kinds in the editor's machinery: which graph shows a kind, and
// navigation to deposition data opening its page with the item active.
TEST_F(MainWindowMenu, GraphPagesAndNavigation) {
  struct TCase {
    const char* Kind;
    int Graph;  // -1: none
  };
  const TCase cases[] = {{"actNodes", 0},        {"actDepositionLine", 0}, {"actDepositionNodes", 0},
                         {"actVectorSequence", 0}, {"actStrings", 0},       {"actVectorSlopes", 1},
                         {"actBeachProfiles", 1}, {"actTDResults", 2},     {"actMaterials", -1},
                         {"actDepositionPath", -1}, {"actRaiseElev", -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    Kind(c.Kind)->trigger();
    for (int graph = 0; graph <= 2; ++graph) EXPECT_EQ(Form->IsGraphDataPage(graph), graph == c.Graph) << graph;
  }
  EXPECT_NE(std::dynamic_pointer_cast<TSurfaceDeposition>(Form->CreateSurface()), nullptr);

  TModelDataVeskTD& model = *Form->ModelTD();
  model.DepositionLines->AddNew(0);
  model.DepositionPaths->AddNew(0);
  model.DepositionPaths->AddNew(0);
  Kind("actMaterials")->trigger();
  EXPECT_TRUE(Form->NavigateToData(model.DepositionPaths->Path(1)));
  EXPECT_TRUE(Kind("actDepositionPath")->isChecked());
  EXPECT_EQ(Form->DataList(), model.DepositionPaths->Path(1));
  EXPECT_TRUE(Form->NavigateToData(model.DepositionLines->Line(0)));
  EXPECT_TRUE(Kind("actDepositionLine")->isChecked());
  EXPECT_EQ(Form->DataList(), model.DepositionLines->Line(0));
  EXPECT_TRUE(Form->NavigateToData(model.DepositionNodes.get()));
  EXPECT_TRUE(Kind("actDepositionNodes")->isChecked());
  EXPECT_FALSE(Form->NavigateToData(static_cast<TObject*>(Form->ModelTD()->Materials->GetDataArray(0))));

  // Paths and lines draw in the terrain view once their array is sent.
  Form->AddArrayGraphData(0, model.DepositionPaths.get());
  Form->AddArrayGraphData(1, model.DepositionLines.get());
  EXPECT_TRUE(Form->GLView->HasDataList(model.DepositionPaths->Path(0)));
  EXPECT_TRUE(Form->GLView->HasDataList(model.DepositionPaths->Path(1)));
  EXPECT_TRUE(Form->GLView->HasDataList(model.DepositionLines->Line(0))) << "every line, whatever the start";

  // While a point is picked (confirm mode) and while the window works the
  // deposition actions are off.
  QAction* nonLinear = Kind("actBeachProfileNonLinear");
  Form->SetConfirmMode(true);
  EXPECT_FALSE(nonLinear->isEnabled());
  EXPECT_FALSE(Form->actShowDepositionBoundary->isEnabled());
  Form->SetConfirmMode(false);
  EXPECT_TRUE(nonLinear->isEnabled());
  EXPECT_TRUE(Form->actShowDepositionBoundary->isEnabled());
}

// An edit in the 2D graph of the beach profiles marks the profile changed
// and refills its page.
TEST_F(MainWindowMenu, GraphEditOfAProfileMarksIt) {
  Kind("actBeachProfiles")->trigger();
  TProfileLinear* profile = Form->ModelTD()->Profiles->ActiveData();
  ASSERT_NE(profile, nullptr);
  profile->SetDataChanged(false);
  ASSERT_TRUE(Form->IsGraphDataPage(1));
  Form->DataListEdited();
  EXPECT_TRUE(profile->GetDataChanged());
}

// A profile renamed in the description box names itself on the material
// page; presses on the pages' switches mark the project changed, but not a
// press on the radio button already chosen.
TEST_F(MainWindowMenu, DescriptionReachesTheMaterialPageAndPressesMarkTheProject) {
  TModelDataVeskTD& model = *Form->ModelTD();
  TMaterial* material = model.Materials->GetDataArray(0);
  Kind("actMaterials")->trigger();
  Kind("actBeachProfiles")->trigger();
  TProfileLinear* profile = model.Profiles->ActiveData();
  ASSERT_NE(profile, nullptr);
  Form->edtListDescription->setFocus();
  Form->edtListDescription->selectAll();
  QTest::keyClicks(Form->edtListDescription, QStringLiteral("Upper beach"));
  EXPECT_EQ(profile->GetDescription(), QStringLiteral("Upper beach"));
  const QString captions = Form->tsMaterial->gbSubaerialProfile->title() + Form->tsMaterial->gbSubaqueousProfile->title() +
                           Form->tsMaterial->gbCycloneProfile->title();
  const QString expected = material->SubaerialProfileDescription() + material->SubaqueousProfileDescription() +
                           material->CycloneProfileDescription();
  EXPECT_EQ(captions, expected);

  Form->SetDataChanged(false);
  QRadioButton* chosen = nullptr;
  for (QRadioButton* radio : Form->tsBeachProfile->findChildren<QRadioButton*>())
    if (radio->isChecked() && radio->isEnabled() && radio->isVisible()) chosen = radio;
  ASSERT_NE(chosen, nullptr);
  QTest::mouseClick(chosen, Qt::LeftButton);
  EXPECT_FALSE(Form->GetDataChanged()) << "the radio button already chosen";
  Form->ControlMouseDown(Form->tsMaterial->chkCyclone);
  EXPECT_TRUE(Form->GetDataChanged());
}

// As a user: the basin project run from the Deposition menu, the barrier string chosen in "Select String", the deposited area
// copied to a string, the grid's pop-up on the results with the pond's
// curve opened from it; saved, reopened, and all of it still there.
TEST_F(MainWindowMenu, EndToEndFromTheMenus) {
  auto barrier = std::make_unique<TDTMString>();
  barrier->SetDescription(QStringLiteral("Barrier"));
  for (const TCoOrd& c : {TCoOrd(10, 10, 0), TCoOrd(190, 10, 0), TCoOrd(190, 190, 0), TCoOrd(10, 190, 0)})
    barrier->Add(c);
  barrier->SetClosed(true);
  const int b = Form->ModelTD()->StringArray()->Count();
  Form->ModelTD()->StringArray()->Add(std::move(barrier));
  TDepositionPond& pond = *Form->ModelTD()->DepositionPond();
  pond.SetPondControl(pcVolume);
  pond.SetGeneratePond(true);
  pond.RaisePond.SetData(true, true, true, 0.5);
  pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, 5000));
  pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, 5000));
  const QString project = Dir.File(QStringLiteral("basin.vsk"));
  Form->Answer = [](QDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; };
  ASSERT_EQ(Form->ModelTD()->StringArray()->Count(), b + 1);

  // Deposition | Boundary String | Select from List: "Barrier".
  bool chosen = false;
  {
    User::TNextDialog chooser([&](QWidget& Shown) {
      auto* dialog = dynamic_cast<TDlgGetDTMString*>(&Shown);
      ASSERT_NE(dialog, nullptr);
      MainWindowRun::SaveScreenshot(*dialog, QStringLiteral("string-chooser"));
      ASSERT_TRUE(User::Choose(*dialog->StringsComboBox, QStringLiteral("Barrier")));
      chosen = true;
      User::Button(*dialog, QStringLiteral("OK"));
    });
    ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Boundary String", "Select from List"}));
  }
  EXPECT_TRUE(chosen);
  ASSERT_EQ(Form->ModelTD()->BoundaryStrings->GetString(0), Form->ModelTD()->StringArray()->GetDataArray(b));
  const User::TItemState clear = User::MenuState(*Form, {"Deposition", "Boundary String", "Clear"});
  EXPECT_TRUE(clear.Found && clear.Enabled) << clear.Why.toStdString();

  // Run (automatic), from the Deposition menu.
  Form->SetRunMode(drmAutomatic);
  Form->SetDataChanged(false);
  PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Run"})); });
  ASSERT_GT(Form->SurfaceModel()->DepositionResults->Count(), 0);

  // Deposition | Deposition Boundary | Copy to String.
  ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Deposition Boundary", "Copy to String"}));
  TArrayDTMString& strings = *Form->ModelTD()->StringArray();
  ASSERT_GE(strings.Count(), b + 2);
  EXPECT_EQ(strings.GetDataArray(b + 1)->GetDescription(),
            QStringLiteral("Lift ") + Form->cbxRaise->currentText() + QStringLiteral(" Deposition Boundary 1"));

  // The results in the grid; its pop-up, its pond's curve.
  Form->actTDResults->trigger();
  Form->DataGrid->SetActiveRecord(1);
  Form->pmDataGrid->popup(Form->DataGrid->mapToGlobal(QPoint(80, 60)));
  QApplication::processEvents();
  EXPECT_TRUE(Form->mnpPond->menuAction()->isVisible());
  EXPECT_TRUE(Form->mnpPond->menuAction()->isEnabled());
  MainWindowRun::SaveScreenshot(*Form, QStringLiteral("results-grid-popup"));
  Form->pmDataGrid->hide();
  Q_EMIT Form->mnpPond->aboutToShow();
  ASSERT_TRUE(Form->mnpPondVolumeElevation->isEnabled());
  Form->mnpPondVolumeElevation->trigger();
  ASSERT_NE(Form->FResultPondCurves, nullptr);
  MainWindowRun::SaveScreenshot(*Form->FResultPondCurves, QStringLiteral("results-pond-curve-window"));
  Form->FResultPondCurves->close();
  QApplication::processEvents();

  // Saved, reopened: the barrier and the copied outline are kept.
  const int count = strings.Count();
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), project));
  Form->SetDataChanged(false);
  ASSERT_TRUE(Form->OpenProjectFile(project));
  ASSERT_EQ(Form->ModelTD()->StringArray()->Count(), count);
  EXPECT_EQ(Form->ModelTD()->BoundaryStrings->GetString(0), Form->ModelTD()->StringArray()->GetDataArray(b));
  EXPECT_TRUE(Form->ModelTD()->StringArray()->GetDataArray(b + 1)->GetDescription().endsWith("Deposition Boundary 1"));
  MainWindowRun::SaveScreenshot(*Form, QStringLiteral("reopened-with-boundary-strings"));
}
