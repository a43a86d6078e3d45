// The deposition wizard, the main window's 2D graph and the section
// windows, reached as the user reaches them over the basin project: the
// wizard stands beside the data panel whose grid and pages its steps edit;
// the 2D graph of the Vector Slopes and Beach Profiles pages draws the
// active list; Strings | Cross Section and Longitudinal Section cut
// sections along a string and show them in their windows; Pond | View
// Volume Elevation Curves shows the curve of the pond the pond wizard made.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QFile>
#include <QFontMetrics>
#include <QSet>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/ui/FrmWizardTD.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "forms/surface/FrmPondVolElev.h"
#include "forms/surface/FrmXSection.h"
#include "surface/ArraySection.h"
#include "surface/Section.h"
#include "views/FrmSection.h"
#include "forms/surface/ui/DlgPondVolElevData.h"
#include "core/FilesMenu.h"
#include "core/VeskIniFile.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include <QPushButton>
#include "geometry/ListNode3DLine.h"
#include "render/GLRender2D.h"
#include "surface/CrossSection.h"
#include "surface/DTMStrings.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/geometry/DepositionNodePoint.h"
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
  // A string along the basin's grid line y = 100 from x 40 to x 160, the
  // view in plan over the whole terrain.
  void AddAlignment() {
    auto string = std::make_unique<TDTMString>();
    string->AddCoOrds(std::vector<TCoOrd>{TCoOrd(40, 100, 110), TCoOrd(160, 100, 110)});
    Form->StringArray->Add(std::move(string));
    Form->Action(QStringLiteral("actViewPlan"))->trigger();
    Form->ZoomExtentsKeepDistance();
  }
  // The dialogs the next command opens, in turn: each must have the title
  // and is closed with the button of the same line.
  void AnswerInTurn(std::vector<std::pair<std::string, std::string>> Steps) {
    if (Steps.empty()) return;
    const auto step = Steps.front();
    Steps.erase(Steps.begin());
    Dialogs.push_back(std::make_unique<User::TNextDialog>([this, step, Steps](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle().toStdString(), step.first);
      AnswerInTurn(Steps);
      EXPECT_TRUE(User::Button(Dialog, QString::fromStdString(step.second)));
    }));
  }
  // The lowest elevation (y) of a profile.
  static double Lowest(const TListNode3DLine& Profile) {
    double lowest = std::numeric_limits<double>::infinity();
    for (int k = 0; k < Profile.Count(); ++k) lowest = std::min(lowest, Profile.GetNode(k)->CoOrd.y);
    return lowest;
  }
  std::vector<std::unique_ptr<User::TNextDialog>> Dialogs;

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
      // The window manager frames the window to the whole work area some
      // time after the state changes: the wizard is placed beside the panel
      // where it is then.
      ASSERT_TRUE(QTest::qWaitFor(
          [this] { return Form->isMaximized() && User::Frame(*Form) == Form->screen()->availableGeometry(); },
          User::Patience))
          << "maximised to " << ::testing::PrintToString(User::Frame(*Form)) << " in "
          << ::testing::PrintToString(Form->screen()->availableGeometry());
    }
    ASSERT_TRUE(User::Menu(*Form, {"Tools", "Wizards", "Deposition Wizard"}));
    TFrmWizardTD* wizard = Form->DepositionWizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(User::WaitExposed(wizard));
    // The window manager frames it some time after it shows.
    ASSERT_TRUE(User::WindowManagerRuns(*wizard));
    EXPECT_FALSE(User::Frame(*wizard).intersects(Global(Form->pnlData))) << "the wizard covers the data panel it edits";
    EXPECT_TRUE(Form->screen()->availableGeometry().contains(User::Frame(*wizard)));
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

// Strings | Cross Section: the string picked on the terrain and chosen
// among the project's strings, the settings taken as offered, the sections
// shown in their own window. The string runs along the basin's grid line
// through its floor, z = 100 + ((x - 100)^2 + (y - 100)^2) / 400, from x 40
// to x 160.
TEST_F(MainWindowPlacesAndGraphs, CrossSectionsFromTheStringsMenu) {
  AddAlignment();
  ClickWhenPicking(TCoOrd(100, 100, 110));
  AnswerInTurn({{"String", "OK"}, {"Cross Section Data", "OK"}});
  ASSERT_TRUE(User::Menu(*Form, {"Strings", "Cross Section"}));
  QApplication::processEvents();
  Dialogs.clear();
  TFrmXSection* window = ShownWindow<TFrmXSection>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().section(QLatin1Char(' '), 0, 1), QStringLiteral("Cross Section"));
  const TXSectionArray* sections = window->XSections();
  ASSERT_NE(sections, nullptr);
  // Every 100 m along the 120 m string, and at its end.
  ASSERT_EQ(sections->XSectionCount(), 3);
  const double chainages[] = {0, 100, 120};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(sections->GetXSection(i)->Chainage, chainages[i], 1e-4);
    // Across the string at x = 40 + chainage the lowest ground is on it.
    const double x = 40 + chainages[i];
    EXPECT_NEAR(Lowest(*sections->GetDataArray(i)), 100 + (x - 100) * (x - 100) / 400, 1e-3);
  }
  // Each section is drawn on the terrain as a string of its two ends.
  int drawn = 0;
  for (int i = 0; i < Form->StringArray->Count(); ++i)
    if (Form->StringArray->GetDataArray(i)->GetDescription().startsWith(QStringLiteral("Cross Section Chainage: ")))
      ++drawn;
  EXPECT_EQ(drawn, 3);
  ASSERT_TRUE(User::WaitExposed(window));
  User::Screenshot(*window, QStringLiteral("cross-section"));
  window->close();
}

// Strings | Longitudinal Section: the string picked and chosen (the one
// surface needs no choosing), the ground along it shown in the long-section window: 109 at both
// ends, the floor's 100 at chainage 60.
TEST_F(MainWindowPlacesAndGraphs, LongSectionFromTheStringsMenu) {
  AddAlignment();
  ClickWhenPicking(TCoOrd(100, 100, 110));
  AnswerInTurn({{"String", "OK"}});
  ASSERT_TRUE(User::Menu(*Form, {"Strings", "Longitudinal Section"}));
  QApplication::processEvents();
  Dialogs.clear();
  TFrmSection* window = ShownWindow<TFrmSection>();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Long Section")));
  ASSERT_EQ(window->ArraySection()->Count(), 1);
  const TSectionLine* profile = window->ArraySection()->ActiveSection()->Section();
  ASSERT_GE(profile->Count(), 3);
  const TCoOrd first = profile->GetNode(0)->CoOrd, last = profile->GetNode(profile->Count() - 1)->CoOrd;
  EXPECT_NEAR(first.x, 0, 1e-4);
  EXPECT_NEAR(first.y, 109, 1e-3);
  EXPECT_NEAR(last.x, 120, 1e-4);
  EXPECT_NEAR(last.y, 109, 1e-3);
  EXPECT_NEAR(Lowest(*profile), 100, 1e-3);
  ASSERT_TRUE(User::WaitExposed(window));
  User::Screenshot(*window, QStringLiteral("long-section"));
  window->close();
}

// The section and curve windows, opened for the first time (no placement
// of theirs stored), stand over the middle of the main window, whole on its
// screen: left to the window manager they went to the screen's far corner,
// down to its edges.
TEST_F(MainWindowPlacesAndGraphs, SectionAndCurveWindowsOpenOverTheMainWindow) {
  AddAlignment();
  const QRect area = Form->screen()->availableGeometry();
  struct TCase {
    const char* Command;  // of the menu bar, "Menu|Item"
    const char* Settings;  // the window's environment file
    std::vector<std::pair<std::string, std::string>> Dialogs;
  };
  const TCase cases[] = {{"Strings|Cross Section", "Vesk X-Section", {{"String", "OK"}, {"Cross Section Data", "OK"}}},
                         {"Strings|Longitudinal Section", "Vesk Long Section", {{"String", "OK"}}},
                         {"Pond|View Volume Elevation Curves", "Vesk Volume Elevation", {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    const QString settings = IniFolder() + QString::fromLatin1(c.Settings) + QStringLiteral(".ini");
    QFile::remove(settings);
    const QWidgetList windows = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(windows.begin(), windows.end());
    if (!c.Dialogs.empty()) ClickWhenPicking(TCoOrd(100, 100, 110));
    AnswerInTurn(c.Dialogs);
    ASSERT_TRUE(User::Menu(*Form, QString::fromLatin1(c.Command).split(QLatin1Char('|'))));
    QApplication::processEvents();
    Dialogs.clear();
    QWidget* window = nullptr;
    for (QWidget* shown : QApplication::topLevelWidgets())
      if (!before.contains(shown) && shown->isVisible() && dynamic_cast<TFrmData*>(shown)) window = shown;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(User::WaitExposed(window));
    ASSERT_TRUE(User::WindowManagerRuns(*window));
    const QRect frame = User::Frame(*window), owner = User::Frame(*Form);
    EXPECT_TRUE(area.contains(frame)) << "on the screen";
    EXPECT_LE((frame.center() - owner.center()).manhattanLength(), 40)
        << "centred at (" << frame.center().x() << ", " << frame.center().y() << "), the main window at ("
        << owner.center().x() << ", " << owner.center().y() << ")";
    User::Screenshot(*window, QStringLiteral("first-placed-") + QString::fromLatin1(c.Settings).section(QLatin1Char(' '), 1));
    window->close();
    QApplication::processEvents();
    if (TFrmPondVolElev* pond = TFrmPondVolElev::Instance()) delete pond;
    QFile::remove(settings);
  }
}

// The wizard's "Deposition Nodes" step, "Edit Nodes": what is typed into
// X, Y and Z reads whole in the data grid (its columns had been made as
// wide as their one-letter headings, 15 pixels, and showed "50(" for
// 500,000), the grid scrolling sideways where the texts need more than the
// panel; a column's edge in the heading row drags it wider.
TEST_F(MainWindowPlacesAndGraphs, WizardNodeGridShowsWhatIsTypedAndWidensByItsEdge) {
  ASSERT_TRUE(User::Menu(*Form, {"Tools", "Wizards", "Deposition Wizard"}));
  TFrmWizardTD* wizard = Form->DepositionWizard();
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(User::WaitExposed(wizard));
  while (wizard->ActivePage() < TFrmWizardTD::pgDepositionNode)
    ASSERT_TRUE(User::WizardStep(*wizard, [this] { Form->WaitForSurfaceTasks(); }));
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Edit Nodes")));
  QApplication::processEvents();
  ASSERT_TRUE(Form->TDAction(QStringLiteral("actDepositionNodes"))->isChecked());
  TVirtualStringGrid& grid = *Form->DataGrid;
  const int x = grid.DataStartCol();
  ASSERT_EQ(grid.Cells(x, 0), QStringLiteral("X"));
  const QFontMetrics metrics(grid.font());
  // Each cell of columns X to Z whole in its column, the heading too.
  const auto whole = [&] {
    for (int c = x; c < x + 3; ++c)
      for (int r = 0; r < grid.RowCount(); ++r) {
        const QString text = grid.Cells(c, r);
        if (text.isEmpty()) continue;
        EXPECT_GE(grid.columnWidth(c), metrics.horizontalAdvance(text) + 4)
            << "\"" << text.toStdString() << "\" in a column " << grid.columnWidth(c) << " px wide";
      }
  };
  const QStringList typed = {QStringLiteral("500000.000"), QStringLiteral("7000000.000"), QStringLiteral("1234.5")};
  for (int field = 0; field < 3; ++field) ASSERT_TRUE(User::TypeCell(grid, 1, field, typed[field]));
  QApplication::processEvents();
  ASSERT_EQ(Form->ModelTD()->DepositionNodes->Count(), 1);
  EXPECT_EQ(Form->ModelTD()->DepositionNodes->Node(0)->CoOrd.y, 7000000.0);
  whole();
  User::Screenshot(*Form, QStringLiteral("wizard-node-grid-typed"));

  // The edge between X and Y in the heading row, dragged 60 pixels right.
  const int before = grid.columnWidth(x);
  const QPoint edge(grid.columnViewportPosition(x) + before, grid.rowViewportPosition(0) + grid.rowHeight(0) / 2);
  ASSERT_TRUE(User::Drag(*grid.viewport(), edge, edge + QPoint(60, 0)));
  QApplication::processEvents();
  EXPECT_EQ(grid.columnWidth(x), before + 60);
  EXPECT_EQ(grid.UserColWidth(x), before + 60);
  whole();
  // Another page's list takes the widths its texts need again.
  ASSERT_TRUE(User::Menu(*Form, {"Edit", "Materials"}));
  EXPECT_EQ(grid.UserColWidth(x), 0);
  User::Screenshot(*Form, QStringLiteral("wizard-node-grid-widened"));
}

// Every page of the Edit menu shows its grid's headings and values whole in
// the window as it opens, without the splitter dragged first.
TEST_F(MainWindowPlacesAndGraphs, GridTextsReadWholeOnEveryPage) {
  TVirtualStringGrid* grid = Form->DataGrid;
  ASSERT_NE(grid, nullptr);
  for (const char* page : {"Nodes", "Strings", "Deposition Nodes", "Deposition Lines/Boundaries", "Deposition Paths",
                           "Materials", "Vector Slopes", "Beach Profiles", "Raise Elevations"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(User::Menu(*Form, {"Edit", page}));
    QApplication::processEvents();
    if (!grid->isVisible()) continue;
    const QFontMetrics metrics(grid->font());
    for (int c = 0; c < grid->ColCount(); ++c)
      for (int r = 0; r < grid->RowCount(); ++r) {
        const QString text = grid->Cells(c, r);
        if (text.isEmpty()) continue;
        EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(text) + 4)
            << "\"" << text.toStdString() << "\" in a column " << grid->columnWidth(c) << " px wide";
      }
    User::Screenshot(*Form, QStringLiteral("page-") + QString::fromLatin1(page).replace(QLatin1Char('/'), QLatin1Char('-')));
  }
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

// The first Run of a project never saved asks about the changed data with
// the usual choices; "Save File" has no file to overwrite and asks where to
// save, and the run then goes on with its result file beside the project.
TEST_F(MainWindowPlacesAndGraphs, FirstRunOfANeverSavedProjectAsksWhereToSave) {
  Form->NameProjectFile(QString());
  Form->SetRunMode(drmAutomatic);
  Form->SetDataChanged(true);
  const QString project = Dir.File(QStringLiteral("first.vsk"));
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave)});
  Scripted().AnswerSave(project);
  MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Run"})); });
  ASSERT_FALSE(Scripted().Asked().empty());
  EXPECT_EQ(Scripted().Asked().front().Caption, QStringLiteral("Data Changed"));
  ASSERT_EQ(Scripted().SaveDialogs().size(), 1u) << "Save File asks for a name";
  EXPECT_TRUE(QFileInfo::exists(project));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), Dir.File(QStringLiteral("first.res")));
  EXPECT_GT(Results().Count(), 0);
}

}  // namespace
