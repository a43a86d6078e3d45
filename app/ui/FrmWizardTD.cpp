// The deposition model wizard: pages, navigation, buttons, minimise strip.
#include "app/ui/FrmWizardTD.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/DesktopLinks.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ListElementSurface.h"
#include "surface/NodeSurface.h"

namespace {

// One row describes one wizard step. The row's position is the page index, so PageInfo, NavNames
// and TPage have to be changed together and kept in the same order.
struct TPageInfo {
  // Becomes the object name of the page widget.
  const char* Name;
  // Used twice, as the tab's text and as the bold title at the top of the page. Since the tab bar
  // is hidden, the title is what the user reads.
  const char* Caption;
  const char* Navigation;  // the Edit menu's item
  int HelpTopic;           // -1: none
};

// Indexed directly by TPage. Row 3, for example, belongs to pgBeachProfile and carries help topic
// 12, while row 8 (pgDepositionNode) has -1 and so falls back to the wizard's own topic in
// PageHelpContext.
const TPageInfo PageInfo[TFrmWizardTD::PageCount] = {
    {"tsImportNodes", "Import Nodes", "Import  Nodes", 33},
    {"tsAuditNodes", "Audit Nodes", "Audit Nodes", 34},
    {"tsRefineElements", "Refine Elements", "Refine Elements", 35},
    {"tsBeachProfile", "Beach Profile", "Beach Profile", 12},
    {"tsMaterial", "Material", "Material", 13},
    {"tsVectorSlope", "Vector Slope", "Vector Slope", 36},
    {"tsRaiseElev", "Raise Elevations", "Raise Elev", 37},
    {"tsPond", "Supernatant Pond", "Supernatant Pond", 38},
    {"tsDepositionNode", "Deposition Nodes", "Deposition Node", -1},
    {"tsDepositionLine", "Deposition Lines", "Deposition Line", 39},
    {"tsDepositionPath", "Deposition Path", "Deposition Path", -1},
    {"tsRun", "Run", "Run", -1},
};

// Object names of the navigation actions, parallel to PageInfo: entry i names NavActions[i].
const char* const NavNames[TFrmWizardTD::PageCount] = {
    "actNavImportNodes",   "actNavAuditNodes",     "actNavRefineElements", "actNavBeachProfile",
    "actNavMaterial",      "actNavVectorSlope",    "actNavRaiseElev",      "actNavPond",
    "actNavDepositionNode", "actNavDepositionLine", "actNavDepositionPath", "actNavRun"};

// Shown again when the scope ends, also when the command failed.
class TShowAgain {
 public:
  // Hides the window at once, so the guard has to be constructed before the command it covers is
  // run.
  explicit TShowAgain(QWidget& AWindow) : FWindow(AWindow) { FWindow.hide(); }
  // Runs on every way out of the scope, an exception included, so a command that throws does not
  // leave the wizard hidden.
  ~TShowAgain() { FWindow.show(); }
  // Not copyable: a copy's destructor would show the window before the command of the original
  // guard had ended.
  TShowAgain(const TShowAgain&) = delete;
  TShowAgain& operator=(const TShowAgain&) = delete;

 private:
  // Held by reference, so the window must outlive the guard.
  QWidget& FWindow;
};

}  // namespace

// The command record is copied into FActions. The button handlers read that copy when they are
// clicked, so later changes to the caller's record do not reach an open wizard.
TFrmWizardTD::TFrmWizardTD(const TWizardActionsTD& AActions, QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool), FActions(AActions) {
  setObjectName(QStringLiteral("FrmWizardTD"));
  setWindowTitle(QStringLiteral("Deposition Model Wizard"));
  // Qt deletes the window after an accepted close. Whoever keeps a pointer to the wizard must not
  // use it after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // Pages come before everything else here: the layout below needs pcWizard and MainMenu, and the
  // closing calls of this constructor touch buttons and actions that CreatePages and CreateMenu
  // make.
  CreatePages();
  CreateMenu();

  // The button panel.
  pnlButtons = new QWidget(this);
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  btnContract = new QToolButton(pnlButtons);
  btnContract->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
  btnContract->setToolTip(QStringLiteral("Minimise"));
  btnPrevious = new QPushButton(QStringLiteral("Previous"), pnlButtons);
  btnNext = new QPushButton(QStringLiteral("Next"), pnlButtons);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
  btnHelp = new QPushButton(QStringLiteral("&Help"), pnlButtons);
  for (QPushButton* button : {btnPrevious, btnNext, btnCancel, btnHelp}) button->setAutoDefault(false);
  buttons->addWidget(btnContract);
  buttons->addStretch();
  for (QPushButton* button : {btnPrevious, btnNext, btnCancel, btnHelp}) buttons->addWidget(button);
  connect(btnContract, &QToolButton::clicked, this, [this] { Minimise(); });
  connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  // A plain QWidget does not close on Escape as a QDialog does, so a shortcut supplies it and
  // takes the same path as the Cancel button, leaving mrCancel as the result.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { btnCancelClick(); });
  // F1: the help of the step shown (the wizard's own where a step has none).
  auto* pageHelp = new QShortcut(QKeySequence(Qt::Key_F1), this);
  // The page is looked up when the key is pressed, so the topic follows the current step. The Help
  // button differs: it shows HelpContext whatever the page.
  connect(pageHelp, &QShortcut::activated, this, [this] { DesktopLinks::ShowHelp(PageHelpContext(ActivePage())); });

  // The minimise strip.
  pnlMinimised = new QWidget(this);
  auto* strip = new QHBoxLayout(pnlMinimised);
  strip->setContentsMargins(0, 0, 0, 0);
  btnExpand = new QToolButton(pnlMinimised);
  btnExpand->setIcon(style()->standardIcon(QStyle::SP_TitleBarUnshadeButton));
  btnExpand->setToolTip(QStringLiteral("Restore"));
  strip->addWidget(btnExpand);
  strip->addWidget(new QLabel(QStringLiteral("Deposition Model Wizard"), pnlMinimised));
  strip->addStretch();
  // The strip and the pair pcWizard and pnlButtons take turns: Minimise and Restore show one and
  // hide the other. The window starts in the full state, matching FMinimised = false.
  pnlMinimised->hide();
  connect(btnExpand, &QToolButton::clicked, this, [this] { Restore(); });

  auto* layout = new QVBoxLayout(this);
  // The menu bar is not among the widgets that Minimise hides, so a step can still be chosen there
  // while the wizard is reduced to its strip. Doing so changes the page but does not restore the
  // window.
  layout->setMenuBar(MainMenu);
  layout->addWidget(pnlMinimised);
  // Only the pages have a stretch factor, so extra height goes to them and not to the strip or the
  // button panel.
  layout->addWidget(pcWizard, 1);
  layout->addWidget(pnlButtons);

  // The first step, without running its command: the window that made the
  // wizard shows what it shows.
  NavActions[pgImportNodes]->setChecked(true);
  // Set directly and not through OpenPage, which would trigger the navigation action and with it
  // SurfaceEdit. Checking the action above is harmless in that respect, as setChecked does not
  // emit triggered.
  pcWizard->setCurrentIndex(pgImportNodes);
  // Needed because NavigationExecute, which otherwise updates the buttons, has not run: it
  // disables Previous on the first page.
  UpdateButtons();
  SetBeachProfileActions();
}

// The widgets, actions and layouts made here are Qt children of the window and go with it. The
// commands in FActions are only pointed to and are not deleted here.
TFrmWizardTD::~TFrmWizardTD() = default;

// ======== Pages

void TFrmWizardTD::CreatePages() {
  pcWizard = new QTabWidget(this);
  pcWizard->setObjectName(QStringLiteral("pcWizard"));
  // With the tabs out of sight the user cannot change page behind the navigation actions, which
  // would skip the page's command and the button update.
  pcWizard->tabBar()->hide();
  // Kept for the whole method, as each page's block adds to its own layout and the last loop
  // finishes them all.
  QVBoxLayout* layouts[PageCount];
  for (int i = 0; i < PageCount; ++i) {
    Pages[i] = new QWidget(pcWizard);
    Pages[i]->setObjectName(QString::fromLatin1(PageInfo[i].Name));
    pcWizard->addTab(Pages[i], QString::fromLatin1(PageInfo[i].Caption));
    layouts[i] = new QVBoxLayout(Pages[i]);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(PageInfo[i].Caption)), Pages[i]);
    layouts[i]->addWidget(title);
  }
  Pages[pgImportNodes]->setToolTip(QStringLiteral("Import Nodal Data"));

  // Makes a button, adds it to the given layout and returns it for the member that keeps it. The
  // parent may be the page itself or a group box on it, and must be the widget the layout belongs
  // to.
  const auto button = [](QWidget* Parent, QLayout* Layout, const QString& Caption) {
    auto* b = new QPushButton(Caption, Parent);
    b->setAutoDefault(false);
    Layout->addWidget(b);
    return b;
  };
  // Returns both the box and its inner layout, because buttons placed in the group need the first
  // as parent and the second for their position.
  const auto group = [](QWidget* Page, QVBoxLayout* PageLayout, const QString& Caption) {
    auto* box = new QGroupBox(Caption, Page);
    auto* layout = new QVBoxLayout(box);
    PageLayout->addWidget(box);
    return std::make_pair(box, layout);
  };
  // The wizard is the context object of the connection, so the handler is dropped when the wizard
  // is destroyed. Handlers pass their action to Execute, which ignores nullptr, so a command left
  // unset gives a button that does nothing.
  const auto on = [this](QPushButton* Button, std::function<void()> Click) {
    connect(Button, &QPushButton::clicked, this, std::move(Click));
  };

  // 0 Import Nodes.
  {
    QWidget* page = Pages[pgImportNodes];
    auto [box, layout] = group(page, layouts[pgImportNodes], QStringLiteral("Import"));
    btnImportASCII = button(box, layout, QStringLiteral("Import ASCII"));
    btnImportDXF = button(box, layout, QStringLiteral("DXF"));
    btnImportSurface = button(box, layout, QStringLiteral("Vesk Surface"));
    btnImportCSV = button(box, layout, QStringLiteral("CSV (Comma Delimited)"));
    // The import commands run with the wizard hidden; ExecuteHidden shows it again when the
    // command returns.
    on(btnImportASCII, [this] { ExecuteHidden(FActions.NodeImportASCII); });
    on(btnImportDXF, [this] { ExecuteHidden(FActions.NodeImportDXF); });
    on(btnImportSurface, [this] { ExecuteHidden(FActions.NodeImportSurface); });
    on(btnImportCSV, [this] { ExecuteHidden(FActions.NodeImportCSV); });
  }
  // 1 Audit Nodes.
  {
    QWidget* page = Pages[pgAuditNodes];
    auto [audit, auditLayout] = group(page, layouts[pgAuditNodes], QStringLiteral("Audit"));
    btnAuditInsideArea = button(audit, auditLayout, QStringLiteral("Inside Area"));
    btnAuditOutsideArea = button(audit, auditLayout, QStringLiteral("Outside Area"));
    btnAuditAll = button(audit, auditLayout, QStringLiteral("All"));
    auto [identify, identifyLayout] = group(page, layouts[pgAuditNodes], QStringLiteral("Identify Nodes"));
    btnIDInsideArea = button(identify, identifyLayout, QStringLiteral("InsideArea"));
    btnIDOutsideArea = button(identify, identifyLayout, QStringLiteral("Outside Area"));
    btnIDElevation = button(identify, identifyLayout, QStringLiteral("Elevation"));
    btnIDDelete = button(identify, identifyLayout, QStringLiteral("Delete"));
    on(btnAuditInsideArea, [this] { ExecuteHidden(FActions.NodeAuditInsideArea); });
    on(btnAuditOutsideArea, [this] { ExecuteHidden(FActions.NodeAuditOutsideArea); });
    on(btnAuditAll, [this] { ExecuteHidden(FActions.NodeAuditAll); });
    on(btnIDInsideArea, [this] { Execute(FActions.NodeIDInsideArea); });
    on(btnIDOutsideArea, [this] { Execute(FActions.NodeIDOutsideArea); });
    on(btnIDElevation, [this] { Execute(FActions.NodeIDElevation); });
    on(btnIDDelete, [this] { Execute(FActions.NodeIDDelete); });
  }
  // 2 Refine Elements.
  {
    QWidget* page = Pages[pgRefineElements];
    auto [box, layout] = group(page, layouts[pgRefineElements], QStringLiteral("Refine"));
    btnRefineAll = button(box, layout, QStringLiteral("All"));
    btnRefineArea = button(box, layout, QStringLiteral("Inside Area"));
    btnTriangulate = button(page, layouts[pgRefineElements], QStringLiteral("Triangulate"));
    on(btnRefineAll, [this] { Execute(FActions.ElementRefineAll); });
    on(btnRefineArea, [this] { Execute(FActions.ElementRefineArea); });
    on(btnTriangulate, [this] { ExecuteHidden(FActions.ElementTriangulate); });
  }
  // 3 Beach Profile.
  {
    QWidget* page = Pages[pgBeachProfile];
    QVBoxLayout* layout = layouts[pgBeachProfile];
    btnBeachEditShape = button(page, layout, QStringLiteral("Edit Shape"));
    btnBeachEditDefinition = button(page, layout, QStringLiteral("Edit Definition"));
    btnBeachAdd = button(page, layout, QStringLiteral("Add"));
    btnBeachNonLinear = button(page, layout, QStringLiteral("Define Non-linear Profile"));
    on(btnBeachEditShape, [this] {
      // Minimised first, so that the grid focus set at the end of ExecuteGrid is the last step.
      // The wizard then stays a strip until the user expands it.
      Minimise();
      ExecuteGrid(FActions.BeachProfileEdit);
    });
    on(btnBeachEditDefinition, [this] { Execute(FActions.BeachProfileEdit); });
    on(btnBeachAdd, [this] {
      // The order matters: DataListAdd is one command shared by several pages and is given no
      // list, so the edit command has to select what it will add to. The Add buttons of the other
      // pages follow the same pattern.
      Execute(FActions.BeachProfileEdit);
      Execute(FActions.DataListAdd);
    });
    on(btnBeachNonLinear, [this] { ExecuteHidden(FActions.BeachProfileNonLinear); });
  }
  // 4 Material.
  {
    QWidget* page = Pages[pgMaterial];
    QVBoxLayout* layout = layouts[pgMaterial];
    btnMaterialEditDefinition = button(page, layout, QStringLiteral("Edit Definition"));
    btnMaterialEditThroughput = button(page, layout, QStringLiteral("Edit Throughpt"));
    btnMaterialAdd = button(page, layout, QStringLiteral("Add"));
    on(btnMaterialEditDefinition, [this] { Execute(FActions.MaterialDefEdit); });
    on(btnMaterialEditThroughput, [this] { ExecuteGrid(FActions.MaterialEdit); });
    on(btnMaterialAdd, [this] {
      Execute(FActions.MaterialEdit);
      Execute(FActions.DataListAdd);
    });
  }
  // 5 Vector Slope.
  {
    QWidget* page = Pages[pgVectorSlope];
    QVBoxLayout* layout = layouts[pgVectorSlope];
    btnVectorSlopeEdit = button(page, layout, QStringLiteral("Edit"));
    btnVectorSlopeAdd = button(page, layout, QStringLiteral("Add"));
    on(btnVectorSlopeEdit, [this] { ExecuteGrid(FActions.VectorSlopeEdit); });
    on(btnVectorSlopeAdd, [this] {
      Execute(FActions.VectorSlopeEdit);
      Execute(FActions.DataListAdd);
    });
  }
  // 6 Raise Elevations.
  {
    QWidget* page = Pages[pgRaiseElev];
    QVBoxLayout* layout = layouts[pgRaiseElev];
    btnRaiseElevEdit = button(page, layout, QStringLiteral("Edit"));
    btnRaiseElevIntervals = button(page, layout, QStringLiteral("Edit Raise Intervals"));
    on(btnRaiseElevEdit, [this] { ExecuteGrid(FActions.RaiseElevEdit); });
    on(btnRaiseElevIntervals, [this] { Execute(FActions.RaiseElevIncrementEdit); });
  }
  // 7 Supernatant Pond.
  {
    QWidget* page = Pages[pgPond];
    QVBoxLayout* layout = layouts[pgPond];
    gbPondGeneration = new QGroupBox(QStringLiteral("Generation"), page);
    auto* radios = new QVBoxLayout(gbPondGeneration);
    rbPondFreeboard = new QRadioButton(QStringLiteral("Defined Freeboard"), gbPondGeneration);
    rbPondElevation = new QRadioButton(QStringLiteral("Defined Pond Elevation"), gbPondGeneration);
    rbPondVolume = new QRadioButton(QStringLiteral("Defined Pond Volume"), gbPondGeneration);
    for (QRadioButton* rb : {rbPondFreeboard, rbPondElevation, rbPondVolume}) radios->addWidget(rb);
    layout->addWidget(gbPondGeneration);
    btnPondData = button(page, layout, QStringLiteral("Edit Pond Data"));
    btnPondControl = button(page, layout, QStringLiteral("Edit Pond Control"));
    btnPondGeneration = button(page, layout, QStringLiteral("Edit Pond Generation"));
    // Pairs each radio with the control type it stands for. RefreshPondPage makes the reverse
    // mapping in its switch, so a new type needs an entry in both.
    const std::pair<QRadioButton*, TPondControlType> controls[] = {
        {rbPondFreeboard, pcMinFreeboard}, {rbPondElevation, pcElevation}, {rbPondVolume, pcVolume}};
    // Connected to clicked and not toggled: RefreshPondPage checks these radios from code, which
    // does not emit clicked, so showing the pond's state never sets it again. The capture is
    // written control = control because a structured binding cannot be captured by name before
    // C++20.
    for (const auto& [radio, control] : controls)
      connect(radio, &QRadioButton::clicked, this, [this, control = control] { PondControlClick(control); });
    on(btnPondData, [this] { Execute(FActions.PondEdit); });
    on(btnPondControl, [this] { Execute(FActions.PondControlEdit); });
    on(btnPondGeneration, [this] { Execute(FActions.PondGenerationEdit); });
  }
  // 8 Deposition Nodes.
  {
    QWidget* page = Pages[pgDepositionNode];
    QVBoxLayout* layout = layouts[pgDepositionNode];
    btnDepositionNodeDraw = button(page, layout, QStringLiteral("Draw"));
    btnDepositionNodeEdit = button(page, layout, QStringLiteral("Edit Nodes"));
    on(btnDepositionNodeDraw, [this] {
      // Drawing happens outside the wizard, so it shrinks to its strip first. The edit command
      // then runs before the add tool is triggered, and leaving the page through a navigation
      // action switches that tool off again.
      Minimise();
      Execute(FActions.DepositionNodeEdit);
      Execute(FActions.ViewAdd);
    });
    on(btnDepositionNodeEdit, [this] {
      Minimise();
      ExecuteGrid(FActions.DepositionNodeEdit);
    });
  }
  // 9 Deposition Lines, 10 Deposition Path: the same four buttons.
  const auto lineButtons = [&](int Index, QAction* TWizardActionsTD::*Edit, QAction* TWizardActionsTD::*DefEdit,
                               QPushButton*& Definition, QPushButton*& Nodes, QPushButton*& Draw, QPushButton*& Add) {
    QWidget* page = Pages[Index];
    QVBoxLayout* layout = layouts[Index];
    // The four button parameters are references to the wizard's members, so these assignments fill
    // btnDepositionLine... in one call and btnDepositionPath... in the other.
    Definition = button(page, layout, QStringLiteral("Edit Definition"));
    Nodes = button(page, layout, QStringLiteral("Edit Nodes"));
    Draw = button(page, layout, QStringLiteral("Draw"));
    Add = button(page, layout, QStringLiteral("Add"));
    // DefEdit and Edit are pointers to members of the command record, captured by value because
    // the parameters are gone when the click comes. The action itself is read from FActions at the
    // click.
    on(Definition, [this, DefEdit] { Execute(FActions.*DefEdit); });
    on(Nodes, [this, Edit] {
      Minimise();
      ExecuteGrid(FActions.*Edit);
    });
    on(Draw, [this, Edit] {
      Minimise();
      Execute(FActions.*Edit);
      Execute(FActions.ViewAdd);
    });
    on(Add, [this, Edit] {
      Execute(FActions.*Edit);
      Execute(FActions.DataListAdd);
    });
  };
  lineButtons(pgDepositionLine, &TWizardActionsTD::DepositionLineEdit, &TWizardActionsTD::DepositionLineDefEdit,
              btnDepositionLineEditDefinition, btnDepositionLineEditNodes, btnDepositionLineDraw,
              btnDepositionLineAdd);
  // Position 1 is just below the bold title at position 0. The call to lineButtons that follows
  // appends its buttons after this label.
  layouts[pgDepositionPath]->insertWidget(1, new QLabel(QStringLiteral("Deposition Paths"), Pages[pgDepositionPath]));
  lineButtons(pgDepositionPath, &TWizardActionsTD::DepositionPathEdit, &TWizardActionsTD::DepositionPathDefEdit,
              btnDepositionPathEditDefinition, btnDepositionPathEditNodes, btnDepositionPathDraw,
              btnDepositionPathAdd);
  // 11 Run.
  {
    QWidget* page = Pages[pgRun];
    QVBoxLayout* layout = layouts[pgRun];
    gbRunMode = new QGroupBox(QStringLiteral("Run Mode"), page);
    auto* radios = new QVBoxLayout(gbRunMode);
    rbManualSequence = new QRadioButton(QStringLiteral("Manual Sequence"), gbRunMode);
    rbAutomaticSequence = new QRadioButton(QStringLiteral("Automatic Sequence"), gbRunMode);
    rbManualRaise = new QRadioButton(QStringLiteral("Manual Raise"), gbRunMode);
    rbAutomaticRaise = new QRadioButton(QStringLiteral("Automatic Raise"), gbRunMode);
    for (QRadioButton* rb : {rbManualSequence, rbAutomaticSequence, rbManualRaise, rbAutomaticRaise})
      radios->addWidget(rb);
    layout->addWidget(gbRunMode);
    // The counterpart of the switch in SetRunModeRadios: a mode offered here has to be handled
    // there too, or its radio would not be checked when the wizard is activated.
    const std::pair<QRadioButton*, TDepositionRunMode> modes[] = {{rbManualSequence, drmManual},
                                                                  {rbAutomaticSequence, drmAutomatic},
                                                                  {rbManualRaise, drmManualLift},
                                                                  {rbAutomaticRaise, drmAutomaticLift}};
    // As with the pond radios, clicked keeps SetRunModeRadios from sending the mode back to the
    // model when it only displays it.
    for (const auto& [radio, mode] : modes)
      connect(radio, &QRadioButton::clicked, this, [this, mode = mode] { RunModeClick(mode); });
    auto [options, optionsLayout] = group(page, layout, QStringLiteral("Options"));
    btnViewOptions = button(options, optionsLayout, QStringLiteral("View Optons"));
    btnModelOptions = button(options, optionsLayout, QStringLiteral("Model Optons"));
    on(btnViewOptions, [this] { Execute(FActions.ViewOptionsEdit); });
    on(btnModelOptions, [this] { Execute(FActions.ModelOptionsEdit); });
    auto* help = new QHBoxLayout;
    btnRunPicture = new QToolButton(page);
    btnRunPicture->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    btnRunPicture->setIconSize(QSize(32, 32));
    btnRunPicture->setToolTip(QStringLiteral("Help with running the model"));
    btnRunHelp = new QPushButton(QStringLiteral("Help"), page);
    btnRunHelp->setAutoDefault(false);
    help->addWidget(btnRunPicture);
    help->addWidget(btnRunHelp);
    help->addStretch();
    layout->addLayout(help);
    connect(btnRunPicture, &QToolButton::clicked, this, [] { DesktopLinks::ShowHelp(RunHelpContext); });
    on(btnRunHelp, [] { DesktopLinks::ShowHelp(RunHelpContext); });
  }
  // Done last, when every page has its widgets: the stretch takes the spare height below them and
  // keeps them together at the top.
  for (int i = 0; i < PageCount; ++i) layouts[i]->addStretch();
}

void TFrmWizardTD::CreateMenu() {
  MainMenu = new QMenuBar(this);
  QMenu* edit = MainMenu->addMenu(QStringLiteral("Edit"));
  agNavigation = new QActionGroup(this);
  // At most one step is checked. Triggering the checked one leaves it checked but still emits
  // triggered, so choosing the current step again reruns its command.
  agNavigation->setExclusive(true);
  for (int i = 0; i < PageCount; ++i) {
    NavActions[i] = new QAction(QString::fromLatin1(PageInfo[i].Navigation), this);
    NavActions[i]->setObjectName(QString::fromLatin1(NavNames[i]));
    NavActions[i]->setCheckable(true);
    agNavigation->addAction(NavActions[i]);
    edit->addAction(NavActions[i]);
    // Bound to triggered, which setChecked does not emit. NavigationExecute and the constructor
    // can therefore check an action without starting another navigation.
    connect(NavActions[i], &QAction::triggered, this, [this, i] { NavigationExecute(i); });
  }
}

int TFrmWizardTD::ActivePage() const { return pcWizard->currentIndex(); }

int TFrmWizardTD::PageHelpContext(int Index) {
  // The range test comes before the table is read. Index 3 gives 12, index 8 has topic -1 and
  // gives HelpContext, and so does an index of -1 or 12.
  if (Index < 0 || Index >= PageCount || PageInfo[Index].HelpTopic < 0) return HelpContext;
  return PageInfo[Index].HelpTopic;
}

void TFrmWizardTD::OpenPage(int Index) {
  // Out of range indexes are ignored, so Previous on page 0, which asks for -1, changes nothing.
  if (Index < 0 || Index >= PageCount) return;
  NavActions[Index]->trigger();
}

void TFrmWizardTD::NavigationExecute(int Index) {
  // Before the page's command, so that an add tool left on by a Draw button is not still active
  // when the next step's command runs.
  ViewAddOff();
  // A repeat when the action was triggered, as Qt has checked it by then; it makes the menu mark
  // agree with the page whatever the call came from. The exclusive group unchecks the previous
  // step.
  NavActions[Index]->setChecked(true);
  switch (Index) {
    case pgImportNodes:
      Execute(FActions.SurfaceEdit);
      break;
    case pgRefineElements: {
      // Four nodes make the first triangles; fewer cannot.
      TModelDataVeskTD* model = FActions.ModelData ? FActions.ModelData() : nullptr;
      // A missing model or surface skips the triangulation but not SurfaceEdit. With 4 nodes and
      // no elements the mesh is made; with 3 nodes it is not, and a surface that already has
      // elements keeps them.
      TSurfaceDeposition* surface = model ? model->DepositionSurface() : nullptr;
      if (surface && surface->GetNodesSurface()->Count() >= 4 && surface->GetElements()->Count() == 0)
        Execute(FActions.ElementTriangulate);
      Execute(FActions.SurfaceEdit);
      break;
    }
    case pgBeachProfile:
      Execute(FActions.BeachProfileEdit);
      break;
    case pgMaterial:
      Execute(FActions.MaterialEdit);
      break;
    case pgVectorSlope:
      Execute(FActions.VectorSlopeEdit);
      break;
    case pgRaiseElev:
      Execute(FActions.RaiseElevEdit);
      break;
    case pgPond:
      Execute(FActions.PondControlEdit);
      break;
    case pgDepositionNode:
      Execute(FActions.DepositionNodeEdit);
      break;
    // The audit and run steps have no command of their own. The deposition line and path steps
    // also pass here, as theirs run after the page has been switched.
    default:
      break;
  }
  pcWizard->setCurrentIndex(Index);
  // Unlike the commands in the switch, these two run with the new page already current, so
  // ActivePage gives the new step while they execute.
  if (Index == pgDepositionLine) Execute(FActions.DepositionLineEdit);
  if (Index == pgDepositionPath) Execute(FActions.DepositionPathEdit);
  if (Index == pgBeachProfile) SetBeachProfileActions();
  if (Index == pgPond) RefreshPondPage();
  if (Index == pgRun) SetRunModeRadios();
  UpdateButtons();
}

void TFrmWizardTD::UpdateButtons() {
  const int page = ActivePage();
  // Only the caption changes on the last page; the same button and handler serve Next and Finish,
  // and btnNextClick makes the same page test.
  const bool last = page == PageCount - 1;
  btnNext->setText(last ? QStringLiteral("Finish") : QStringLiteral("Next"));
  btnPrevious->setEnabled(page > 0);
}

// ======== Buttons

void TFrmWizardTD::btnNextClick() {
  // With 12 pages, page 10 still moves on to 11, and only page 11 falls through to finishing.
  if (ActivePage() < PageCount - 1) {
    OpenPage(ActivePage() + 1);
    return;
  }
  // Set before close, because closeEvent runs inside that call and decides by this value whether
  // the vectors are generated. The close box sets nothing, so its result stays mrNone.
  FModalResult = mrFinish;
  close();
}

void TFrmWizardTD::btnPreviousClick() { OpenPage(ActivePage() - 1); }

void TFrmWizardTD::btnCancelClick() {
  FModalResult = mrCancel;
  close();
}

void TFrmWizardTD::btnHelpClick() { DesktopLinks::ShowHelp(HelpContext); }

void TFrmWizardTD::closeEvent(QCloseEvent* Event) {
  // A command run from this method can lead to another close of the same window. The flag, which
  // is never reset, keeps the check and the generation from running twice.
  if (FClosing) return;
  FClosing = true;
  ViewAddOff();
  Event->accept();
  // Hidden before the check and the generation, so the wizard is off the screen while they run.
  // The object still exists then, as Qt deletes it only after this handler has returned.
  hide();
  // A finished wizard leaves the vectors of a valid model generated; the
  // check's results stay shown either way.
  if (FModalResult == mrFinish && FActions.VerifyData && FActions.VerifyData()) Execute(FActions.VectorsGenerate);
}

void TFrmWizardTD::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // Qt sends this event both when the window gains and when it loses activation; only the gain
  // refreshes the pages.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) Activated();
}

void TFrmWizardTD::Activated() {
  // The model can be edited in the main window while this modeless wizard is open, so what depends
  // on it is read again on return. The pond page can wait until it is opened, since
  // NavigationExecute refreshes it then.
  SetBeachProfileActions();
  if (ActivePage() == pgPond) RefreshPondPage();
  SetRunModeRadios();
}

// ======== Commands

void TFrmWizardTD::Execute(QAction* Action) {
  // Goes through trigger, so a checkable action is toggled as by a click. Callers that need a
  // certain state have to test it first, as ViewAddOff does.
  if (Action) Action->trigger();
}

void TFrmWizardTD::ExecuteHidden(QAction* Action) {
  const TShowAgain shown(*this);
  Execute(Action);
}

void TFrmWizardTD::ExecuteGrid(QAction* Action) {
  // The page's command comes first and the focus last, so the keyboard ends up in the grid and not
  // where the command left it.
  Execute(Action);
  Execute(FActions.DataPageActivate);
  Execute(FActions.DataGridFocus);
}

void TFrmWizardTD::ViewAddOff() {
  // Triggering toggles, so without the isChecked test this would switch an inactive tool on.
  // Trigger is used and not setChecked so that handlers connected to triggered run as well.
  if (FActions.ViewAdd && FActions.ViewAdd->isChecked()) FActions.ViewAdd->trigger();
}

// ======== Minimise

void TFrmWizardTD::Minimise() {
  // A second call would store the strip's height in FHeightRestore and lose the real one.
  if (FMinimised) return;
  FHeightRestore = height();
  pcWizard->hide();
  pnlButtons->hide();
  pnlMinimised->show();
  FMinimised = true;
  // Makes the layout take account of the widgets just hidden and shown, so that minimumSizeHint
  // below gives the height of the strip and not of the full window.
  layout()->activate();
  resize(width(), minimumSizeHint().height());
}

void TFrmWizardTD::Restore() {
  if (!FMinimised) return;
  pnlMinimised->hide();
  pcWizard->show();
  pnlButtons->show();
  btnContract->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
  FMinimised = false;
  layout()->activate();
  // The stored height is used unless the contents now need more: with 400 stored and a minimum of
  // 430 the window gets 430. The width is the current one, so a change made while minimised is
  // kept.
  resize(width(), std::max(FHeightRestore, minimumSizeHint().height()));
}

// ======== Beach profile, pond, run mode

void TFrmWizardTD::SetBeachProfileActions() {
  TModelDataVeskTD* model = FActions.ModelData ? FActions.ModelData() : nullptr;
  // Any missing link, be it the model, its profile list or an active profile, gives nullptr and so
  // disables both buttons.
  TProfileLinear* profile = model && model->Profiles ? model->Profiles->ActiveData() : nullptr;
  const bool nonLinear = profile && profile->IsNonLinear();
  btnBeachNonLinear->setEnabled(nonLinear);
  btnBeachEditShape->setEnabled(nonLinear);
}

void TFrmWizardTD::RefreshPondPage() {
  TModelDataVeskTD* model = FActions.ModelData ? FActions.ModelData() : nullptr;
  TDepositionPond* pond = model ? model->DepositionPond() : nullptr;
  if (!pond) return;
  // Read from the pond on each call, so the page shows what the model holds and not what was last
  // clicked.
  const TPondControlType control = pond->PondControl();
  // A freeboard pond has no elevation or volume to enter here, so its data button is disabled; the
  // switch below gives the button a caption matching the type.
  btnPondData->setEnabled(control != pcMinFreeboard);
  switch (control) {
    case pcElevation:
      rbPondElevation->setChecked(true);
      btnPondData->setText(QStringLiteral("Edit Pond Elevation"));
      break;
    case pcMinFreeboard:
      rbPondFreeboard->setChecked(true);
      btnPondData->setText(QStringLiteral("Edit Pond Data"));
      break;
    case pcVolume:
      rbPondVolume->setChecked(true);
      btnPondData->setText(QStringLiteral("Edit Pond Volume"));
      break;
  }
}

void TFrmWizardTD::PondControlClick(TPondControlType Control) {
  TModelDataVeskTD* model = FActions.ModelData ? FActions.ModelData() : nullptr;
  TDepositionPond* pond = model ? model->DepositionPond() : nullptr;
  if (!pond) return;
  // Through the pond page's own handler, so that the change is undone with
  // the project's other edits and counts as a change of the project.
  if (pond->PondControl() != Control && FActions.PondControlSet) FActions.PondControlSet(Control);
  Execute(FActions.PondControlEdit);
  if (FActions.PondDataSet) FActions.PondDataSet();
  // Last, so that the radios and the data button show the control type the pond has after the
  // commands, even if it is not the one clicked.
  RefreshPondPage();
}

void TFrmWizardTD::SetRunModeRadios() {
  TModelDataVeskTD* model = FActions.ModelData ? FActions.ModelData() : nullptr;
  // The model's own run data take precedence; GlobalRunData serves when there is no model or it
  // has none. Both can be missing, and then the radios are left alone.
  TRunData* run = model && model->RunData() ? model->RunData() : GlobalRunData;
  if (!run) return;
  switch (run->RunMode()) {
    case drmManual:
      rbManualSequence->setChecked(true);
      break;
    case drmAutomatic:
      rbAutomaticSequence->setChecked(true);
      break;
    case drmManualLift:
      rbManualRaise->setChecked(true);
      break;
    case drmAutomaticLift:
      rbAutomaticRaise->setChecked(true);
      break;
    default:
      break;
  }
}

void TFrmWizardTD::RunModeClick(TDepositionRunMode Mode) {
  // Only passes the mode on. The radios are read back from the run data at the next activation or
  // when the run page is opened.
  if (FActions.RunModeSet) FActions.RunModeSet(Mode);
}
