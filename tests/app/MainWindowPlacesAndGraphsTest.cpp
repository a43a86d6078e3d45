// The deposition wizard, the main window's 2D graph and the cross sections,
// reached as the user reaches them over the basin project: the wizard
// stands beside the data panel whose grid and pages its steps edit; the 2D
// graph of the Vector Slopes and Beach Profiles pages draws the active list;
// Strings | Cross Section cuts sections along a string and shows them in
// their window; Pond | View Volume Elevation Curves shows the curve of the
// pond the pond wizard made.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/ui/FrmWizardTD.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "forms/surface/FrmPondVolElev.h"
#include "forms/surface/FrmXSection.h"
#include "forms/surface/ui/DlgPondVolElevData.h"
#include "core/FilesMenu.h"
#include "geometry/ListNode3DLine.h"
#include "render/GLRender2D.h"
#include "surface/CrossSection.h"
#include "surface/DTMStrings.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"
#include "deposition/inputs/BeachData.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/SurfacePlaneVol.h"
#include "waterplanes/VolElevCurve.h"

namespace {

using MainWindowRun::MainWindowRunTest;

class MainWindowPlacesAndGraphs : public MainWindowRunTest {
 protected:
  void TearDown() override {
    if (Form && Form->DepositionWizard()) Form->DepositionWizard()->btnCancelClick();
    if (TFrmPondVolElev* window = TFrmPondVolElev::Instance()) delete window;
    QApplication::processEvents();
    MainWindowRunTest::TearDown();
  }
  QRect Global(QWidget* Widget) const { return QRect(Widget->mapToGlobal(QPoint(0, 0)), Widget->size()); }
  // A click on the terrain view at a point of the model, once the window
  // waits for one.
  void ClickWhenPicking(const TCoOrd& At) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [this, timer, At] {
      if (!Form->Picking()) return;
      timer->stop();
      timer->deleteLater();
      const TPoint p = Form->GLView->ScreenLocation(TPoint3D{float(At.x), float(At.y), float(At.z)});
      Form->GLView->MouseDown(Qt::LeftButton, {ssLeft}, p.X, p.Y);
      Form->GLView->MouseUp(Qt::LeftButton, {}, p.X, p.Y);
    });
    timer->start();
  }
  template <class T>
  static T* ShownWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* found = dynamic_cast<T*>(window); found && found->isVisible()) return found;
    return nullptr;
  }
};

// In a window of the size the tests use and maximised, the wizard opens
// clear of the data panel, on the screen.
TEST_F(MainWindowPlacesAndGraphs, WizardStandsBesideTheDataPanel) {
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "normal");
    if (maximised) {
      Form->showMaximized();
      ASSERT_TRUE(QTest::qWaitFor([this] { return Form->isMaximized(); }, 30000));
      QTest::qWait(200);
    }
    ASSERT_TRUE(User::Menu(*Form, {"Tools", "Wizards", "Deposition Wizard"}));
    TFrmWizardTD* wizard = Form->DepositionWizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(User::WaitExposed(wizard));
    // The window manager frames it some time after it shows.
    QTest::qWaitFor([wizard] { return wizard->frameGeometry() != wizard->geometry(); }, 10000);
    EXPECT_FALSE(wizard->frameGeometry().intersects(Global(Form->pnlData)))
        << "the wizard covers the data panel it edits";
    EXPECT_TRUE(Form->screen()->availableGeometry().contains(wizard->frameGeometry()));
    User::Screenshot(*Form, maximised ? QStringLiteral("wizard-maximised") : QStringLiteral("wizard-beside"));
    wizard->btnCancelClick();
    QApplication::processEvents();
  }
}

// The graph over the terrain view shows the list of the page, zoomed to it:
// the default extent of an empty graph would hide its few metres.
TEST_F(MainWindowPlacesAndGraphs, TwoDGraphShowsTheListOfItsPage) {
  auto* profile = dynamic_cast<TProfileLinear*>(Form->ModelTD()->Profiles->GetActiveDataList());
  ASSERT_NE(profile, nullptr);
  profile->ProfileModel = pmDefined;
  profile->Add(TCoOrd(0, 0, 0));
  profile->Add(TCoOrd(30, -3, 0));
  struct TCase {
    const char* Button;  // the page's button of the data-kind tool bar
    const char* Menu;    // its item of the Edit menu
    double Width, Height;  // of the list's nodes
  };
  // The basin's side slope rises 1 in 2 over its first two metres.
  const TCase cases[] = {{"Slopes", "Vector Slopes", 2, 1}, {"Profiles", "Beach Profiles", 30, 3}};
  for (const TCase& c : cases) {
    for (const bool byMenu : {false, true}) {
      SCOPED_TRACE(std::string(c.Menu) + (byMenu ? " from the menu" : " from the tool bar"));
      ASSERT_TRUE(User::Menu(*Form, {"Edit", "Nodes"}));
      EXPECT_FALSE(Form->RD2DView->GetVisible());
      ASSERT_TRUE(byMenu ? User::Menu(*Form, {"Edit", c.Menu}) : User::ToolButton(*Form, c.Button));
      ASSERT_TRUE(Form->RD2DView->GetVisible());
      auto* graph = dynamic_cast<TGLRender2D*>(Form->RD2DView.get());
      ASSERT_NE(graph, nullptr);
      const TLocationLimits shown = graph->GetLimits();
      EXPECT_LT(shown.DeltaX(), 4 * c.Width) << "the graph shows " << shown.DeltaX() << " m across";
      EXPECT_GE(shown.DeltaX(), c.Width);
      EXPECT_GE(shown.DeltaY(), c.Height);
    }
    User::Screenshot(*Form, QStringLiteral("graph-") + QString::fromLatin1(c.Button));
  }
}

// Strings | Cross Section: the string picked on the terrain, the settings
// taken as offered, the sections shown in their own window.
TEST_F(MainWindowPlacesAndGraphs, CrossSectionsFromTheStringsMenu) {
  auto* string = new TDTMString();
  string->AddCoOrds(std::vector<TCoOrd>{TCoOrd(40, 100, 110), TCoOrd(160, 100, 110)});
  Form->StringArray->Add(std::unique_ptr<TDTMString>(string));
  Form->Action(QStringLiteral("actViewPlan"))->trigger();
  Form->ZoomExtentsKeepDistance();
  ClickWhenPicking(TCoOrd(100, 100, 110));
  User::TNextDialog settings([](QWidget& Dialog) {
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Cross Section Data"));
    EXPECT_TRUE(User::Button(Dialog, QStringLiteral("OK")));
  });
  ASSERT_TRUE(User::Menu(*Form, {"Strings", "Cross Section"}));
  QApplication::processEvents();
  TFrmXSection* window = ShownWindow<TFrmXSection>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().section(QLatin1Char(' '), 0, 1), QStringLiteral("Cross Section"));
  ASSERT_NE(window->XSections(), nullptr);
  // Every 100 m along the 120 m string, and at its end.
  EXPECT_EQ(window->XSections()->XSectionCount(), 3);
  ASSERT_TRUE(User::WaitExposed(window));
  User::Screenshot(*window, QStringLiteral("cross-section"));
  window->close();
}

// The pond wizard floods the basin from its floor; the curves command then
// shows that pond's curve, also in the window opened empty before.
TEST_F(MainWindowPlacesAndGraphs, PondCurvesShowThePondTheWizardMade) {
  ASSERT_TRUE(User::Menu(*Form, {"Pond", "View Volume Elevation Curves"}));
  TFrmPondVolElev* window = TFrmPondVolElev::Instance();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->DataList(), nullptr) << "no pond yet";

  Form->Action(QStringLiteral("actViewPlan"))->trigger();
  Form->ZoomExtentsKeepDistance();
  Form->OnPondDialogShown = [](TDlgPondVolElevData& Dialog) {
    QTimer::singleShot(0, &Dialog, [&Dialog] {
      Dialog.edtMaxElevation->setText(QStringLiteral("110"));
      Dialog.edtInterval->setText(QStringLiteral("2"));
      Dialog.chkViewCurve->setChecked(false);
      Dialog.btnOk->click();
    });
  };
  ClickWhenPicking(TCoOrd(100, 100, 100));
  ASSERT_TRUE(User::Menu(*Form, {"Pond", "Pond Wizard"}));
  Form->OnPondDialogShown = nullptr;
  ASSERT_EQ(Form->PondArray->PlaneCount(), 1);

  ASSERT_TRUE(User::Menu(*Form, {"Pond", "View Volume Elevation Curves"}));
  EXPECT_EQ(TFrmPondVolElev::Instance(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->DataList(), Form->PondArray->GetActivePlane()->GetVolumeElevation());
  const TLocationLimits shown = window->Limits;
  EXPECT_GT(shown.DeltaX(), 0);
  User::Screenshot(*window, QStringLiteral("pond-curves"));
}

}  // namespace
