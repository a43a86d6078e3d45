// The surface editor's actions, menus and tool bars, the enabling and
// visibility groups, the module layouts and the working, running, confirm
// and file-operation modes.
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "exchange/IDXFImport.h"
#include "forms/surface/FrmSurface.h"
#include "surface/ArraySurface.h"

namespace {

// The groups, by action name.
const QStringList ElementGroup = {
    "actTriangulate", "actElementAdd", "actElementSwapDiagonal", "actElementDeleteSingle", "actElementDeleteLine",
    "actElementDeleteAreaInside", "actElementDeleteAreaOutside", "actElementDeleteIdentifiedNodes",
    "actElementDeleteAll", "actElementRefineArea", "actElementRefineAll", "actModelMerge", "actSurfaceIntersection"};
// These names double as the order of the entries in the Surface menu, where CreateSurfaceMenus
// adds them between the element and value commands. A name must match its action's object name
// letter for letter, including the odd capital in actNodeiDElevation, or the lookup misses it.
const QStringList NodeGroup = {
    "actGrid", "actDuplicateNodeCheck", "actNodeDeleteInsideArea", "actNodeDeleteOutsideArea",
    "actNodeAuditInsideArea", "actNodeAuditOutsideArea", "actNodeAuditAll", "actNodeIDInclude", "actNodeIDExclude",
    "actNodeIDClear", "actNodeIDShow", "actNodeIDInsideArea", "actNodeIDOutsideArea", "actNodeiDElevation",
    "actNodeIDNoElement", "actNodeIDBelowSurface", "actNodeIDAboveSurface", "actNodeIDAll", "actNodeIDInvert",
    "actNodeIDSetConstantElevation", "actNodeIDAdjustCoOrd", "actNodeIDDelete"};
// SetNodeActionsEnabled and SetNodeActionsVisible pass their state on to this group, so value
// commands follow the node commands unless a later call sets them apart.
const QStringList ValueGroup = {"actValueCopyElev",  "actValueCopyValue",  "actValueCopyElevID",
                                "actValueCopyValueID", "actDeleteValue", "actDeleteAllValues",
                                "actValueColourUse", "actSetValueColour", "actValueManage"};
// Not part of UnbuiltNames, so these commands really do switch on when a setter asks for it. Their
// captions at creation are just the names without the prefix.
const QStringList StringGroup = {
    "actStringExtractLongSection", "actStringExtractCrossSection", "actStringExtendToSurface", "actStringDrape",
    "actStringClosed", "actStringJoin", "actStringParallel", "actStringInterpolateNodes", "actStringToePoints",
    "actStringSetSurfaceSlope"};
// The names here also stand in SurfaceModelGroup, so the volume commands have two setters, and
// whichever runs last decides their state.
const QStringList VolumeGroup = {"actGridAreaVolume", "actGridVolume", "actTINVolume"};
const QStringList WizardGroup = {"actPondWizard", "actEmbankmentWizard"};
// Overlaps with other groups: actModelMerge is also an element command and the three volume
// commands are also in VolumeGroup. SetSurfaceModelActionsEnabled sets this group first and the
// element group afterwards, with the same value.
const QStringList SurfaceModelGroup = {"actAreas", "actModelMerge", "actGridVolume", "actGridAreaVolume",
                                       "actTINVolume", "actAutoShading", "actUseModelElevationColour"};
// Used for enabling, while SurfaceVisibleGroup is used for showing. The two lists hold the same
// names, so a command added to one normally belongs in the other too, or it will be shown without
// being enabled, or the reverse.
const QStringList SurfaceLevelGroup = {
    "actEmbankmentWizard", "actPondWizard", "actVolumeElevationCurve", "actDataScale", "actDataTranslate",
    "actImperialToMetric", "actMetricToImperial", "actImportASCII", "actImportCSV", "actImportDXF",
    "actLoadVeskSurfaceFile", "actExportASCII", "actExportCSV", "actExportDXF", "actNewProject"};
const QStringList SurfaceVisibleGroup = {
    "actEmbankmentWizard", "actPondWizard", "actVolumeElevationCurve", "actDataScale", "actDataTranslate",
    "actImperialToMetric", "actMetricToImperial", "actImportASCII", "actImportCSV", "actImportDXF",
    "actLoadVeskSurfaceFile", "actExportASCII", "actExportCSV", "actExportDXF", "actNewProject"};
// Four of these, actSWAreaFriction, actSWBoundary, actSWBoundaryLine and actSWResults, are also
// checkable data pages, made before the general loop in CreateSurfaceActions reaches them.
const QStringList FlowGroup = {"actSWAddModel", "actSWSetValueIndex", "actSWInitialCondition", "actSWSettings",
                               "actSWSetHInit", "actSWRun", "actSWAreaFriction", "actSWBoundary",
                               "actSWBoundaryLine", "actSWVerify", "actSWResults", "actFDVideo"};
// These follow the working state and not the value passed to a setter. actExportDXF and
// actLoadVeskSurfaceFile are in SurfaceLevelGroup as well, so this group has to be applied after
// that one for the working state to win.
const QStringList ExchangeWorkingGroup = {"actExportDXF", "actExportDXFValues", "actKMLExport",
                                          "actKMLExportValue", "actLoadVeskSurfaceFile", "actSaveVeskSurfaceFile"};
// The names that begin with "mnu" are ordinary actions kept in FActions like the rest, not QMenu
// objects.
const QStringList SurveyGroup = {"mnuJoin", "mnuGetLatLong", "mnuGetSurveyCoOrd", "actSetMapProjection"};

// Commands whose dialogs, windows or model work later parts of the program
// bring: kept hidden and disabled until then.
QStringList UnbuiltNames() {
  // A name in this list overrides each request to show or enable it through the group setters.
  // Once a command works, its name has to leave the list, even when it stays in its group.
  // StringGroup and SurveyGroup are left out, so their commands are live.
  QStringList names = ElementGroup + NodeGroup + ValueGroup + VolumeGroup + WizardGroup + FlowGroup;
  names << "actAreas" << "actAutoShading" << "actUseModelElevationColour" << "actVolumeElevationCurve"
        << "actDataScale" << "actDataTranslate" << "actImperialToMetric" << "actMetricToImperial"
        << "actResultSummaryView" << "actVerify" << "actSWResultFileOpen";
  return names;
}

}  // namespace

// The form owns the action, and FActions files it under Name for the group setters. Inserting a
// name that is already there would replace the entry and leave the earlier action out of reach,
// which is why the loops in CreateSurfaceActions test contains first.
QAction* TFrmSurface::MakeAction(const QString& Name, const QString& Caption, const QString& Hint) {
  auto* action = new QAction(Caption, this);
  action->setObjectName(Name);
  // Without a hint the tool tip is left to Qt, which derives it from the caption, and the status
  // tip stays empty.
  if (!Hint.isEmpty()) action->setStatusTip(Hint), action->setToolTip(Hint);
  FActions.insert(Name, action);
  return action;
}

// Has to run before the menus, tool bars and connections are made, because those look the actions
// up by name. Within it, actions with proper captions come first, and the loops at the end fill in
// only the names still absent.
void TFrmSurface::CreateSurfaceActions() {
  // Data pages: one checked at a time.
  auto* pages = new QActionGroup(this);
  // The action group is exclusive by default, so checking one page unchecks the one before. The
  // group includes flow pages that the last loop of this method hides again.
  const auto page = [this, pages](const QString& Name, const QString& Caption, const QString& Hint) {
    QAction* action = MakeAction(Name, Caption, Hint);
    action->setCheckable(true);
    pages->addAction(action);
    return action;
  };
  page("actNodes", "Nodes", "Activate Nodes");
  page("actStrings", "Strings", "Activate Strings");
  page("actBreakLines", "Break Lines", "Break Lines");
  page("actLines", "Lines", "Activate Lines");
  page("actAreaLines", "Area Lines", "Activate Area Lines");
  page("actSWAreaFriction", "Friction Model", "Friction");
  page("actSWBoundary", "Boundary Condition", "Boundary");
  page("actSWBoundaryLine", "Boundary Line", "Boundary Line");
  page("actSWResults", "Results", "Results");

  // View type and projection. The view-type buttons read "2-D" and "3-D";
  // their menu items carry the full names.
  auto* views = new QActionGroup(this);
  // A separate group from the view types, so that choosing a projection does not uncheck Plan or
  // 3-D.
  auto* projections = new QActionGroup(this);
  for (auto [name, caption, button, hint, group] :
       {std::tuple{"actViewPlan", "Plan View", "2-D", "Plan View", views},
        std::tuple{"actView3D", "Three Dimensional View", "3-D", "Three Dimensional View", views},
        std::tuple{"actViewOrthographic", "Orthographic", "Orthographic", "Orthogonal View", projections},
        std::tuple{"actViewPerspective", "Perspective", "Perspective", "Perspective View", projections}}) {
    QAction* action = MakeAction(name, caption, hint);
    action->setIconText(button);
    action->setCheckable(true);
    group->addAction(action);
  }
  // setChecked emits toggled but not triggered, so these starting states run no view command, not
  // even if the connections already existed.
  Action("actViewPlan")->setChecked(true);
  Action("actViewOrthographic")->setChecked(true);
  MakeAction("actView2DDepth", "Depth (Plan View)")->setCheckable(true);
  MakeAction("actRotate", "Rotate", "Rotate View")->setCheckable(true);
  // The zoom tools are made checkable so that their buttons can show which one is in use; the
  // window, in and out zooms stay plain commands otherwise.
  actGraphZoomIn->setCheckable(true);
  actGraphZoomOut->setCheckable(true);
  actGraphZoomWindow->setCheckable(true);

  // Files and exchange.
  MakeAction("actSWResultFileOpen", "Open Fluid Dynamics Result File");
  MakeAction("actImportDXF", "DXF");
  MakeAction("actXMLImport", "LandXML", "Import LandXML file");
  MakeAction("actLoadVeskSurfaceFile", "Vesk Surface File");
  MakeAction("actExportDXF", "Surface");
  MakeAction("actExportDXFValues", "Value Surface");
  MakeAction("actXMLExport", "LandXML", "Export LandXML file");
  MakeAction("actKMLExport", "Surface");
  MakeAction("actKMLExportValue", "Value Surface");
  MakeAction("actSaveVeskSurfaceFile", "Vesk Surface File");
  // The base form's commands under the names the groups use.
  FActions.insert("actImportASCII", actImportASCII);
  // Only registered here, not created: the same action object is now reachable by name, so
  // SetSurfaceActionsEnabled and SetSurfaceActionsVisible can switch it together with the surface
  // commands.
  FActions.insert("actImportCSV", actImportCSV);
  FActions.insert("actExportASCII", actExportASCII);
  FActions.insert("actExportCSV", actExportCSV);
  FActions.insert("actNewProject", actNewProject);

  // Commands of later parts: made now, shown once they work.
  // The string and survey commands (captions set where they are connected).
  for (const QString& name : StringGroup + SurveyGroup + QStringList{"mnuProjections"})
    if (!FActions.contains(name)) MakeAction(name, name.mid(3));
  // Covers names with no action yet and strips the three-letter prefix for a caption, so
  // "actPondWizard" becomes "PondWizard". The contains test keeps actions made above, such as
  // actSWBoundary with its caption "Boundary Condition" and its place in the page group.
  for (const QString& name : UnbuiltNames())
    if (!FActions.contains(name)) MakeAction(name, name.mid(3));
  for (const QString& name : UnbuiltNames()) {
    // FUnbuilt is what the group setters consult. Hiding the action here would not be enough
    // alone, since the next SetGroupVisible with true would bring it back.
    FUnbuilt.insert(name);
    FActions.value(name)->setVisible(false);
    FActions.value(name)->setEnabled(false);
  }
}

void TFrmSurface::CreateSurfaceMenus() {
  // File: New Project first (shown with the surface commands), the flow
  // result open, Import and Export.
  mnuFile->insertAction(actFileOpen, actNewProject);
  // The separator is kept in a member so that SetSurfaceActionsVisible can hide it along with New
  // Project; otherwise the File menu of a module without surface commands would open with a stray
  // line.
  mnuSpcNewProj = mnuFile->insertSeparator(actFileOpen);
  mnuFile->insertAction(actFileSave, Action("actSWResultFileOpen"));
  mnuImport->addAction(Action("actImportDXF"));
  mnuImport->addAction(Action("actXMLImport"));
  mnuImport->addSeparator();
  mnuImport->addAction(Action("actLoadVeskSurfaceFile"));
  QMenu* dxf = mnuExport->addMenu(QStringLiteral("DXF"));
  dxf->addAction(Action("actExportDXF"));
  dxf->addAction(Action("actExportDXFValues"));
  mnuExport->addAction(Action("actXMLExport"));
  QMenu* kml = mnuExport->addMenu(QStringLiteral("KML (Google Earth)"));
  kml->addAction(Action("actKMLExport"));
  kml->addAction(Action("actKMLExportValue"));
  mnuExport->addAction(Action("actSaveVeskSurfaceFile"));
  // Second names for the same two menus, not copies, so a change made through one name shows
  // through the other.
  mniImportData = mnuImport;
  mniExportData = mnuExport;

  // Edit.
  mnuEdit->addSeparator();
  for (const char* name : {"actDataScale", "actDataTranslate"}) mnuEdit->addAction(Action(name));
  QMenu* units = mnuEdit->addMenu(QStringLiteral("Convert Unit System"));
  units->addAction(Action("actImperialToMetric"));
  units->addAction(Action("actMetricToImperial"));
  // Both entries are in UnbuiltNames and hidden, but a submenu's title has an action of its own,
  // which has to be hidden separately to avoid an entry that opens on nothing.
  units->menuAction()->setVisible(false);
  mnuEdit->addSeparator();
  for (const char* name : {"actLines", "actAreaLines", "actStrings", "actNodes", "actBreakLines"})
    mnuEdit->addAction(Action(name));

  // The terrain menus, before View.
  QMenuBar* bar = menuBar();
  QAction* before = mnuView->menuAction();
  // Each new menu goes directly in front of View, so the menus stand from left to right in the
  // order of the calls below: Strings, Surface, Dam Breach, Pond, Survey, Tools, Add-Ons, then
  // View.
  const auto menu = [this, bar, before](const QString& Title) {
    auto* m = new QMenu(Title, this);
    bar->insertMenu(before, m);
    return m;
  };
  mnuStrings = menu(QStringLiteral("St&rings"));
  for (const QString& name : StringGroup) mnuStrings->addAction(Action(name));
  mnuSurfaceModel = menu(QStringLiteral("&Surface"));
  // All three groups are added whole, hidden commands included, so a command appears in its place
  // as soon as its visibility is switched on and the menu need not be rebuilt.
  for (const QString& name : ElementGroup + NodeGroup + ValueGroup) mnuSurfaceModel->addAction(Action(name));
  mniSMVolumes = mnuSurfaceModel->addMenu(QStringLiteral("Volumes"));
  for (const QString& name : VolumeGroup) mniSMVolumes->addAction(Action(name));
  mnuDamBreach = menu(QStringLiteral("Da&m Breach"));
  for (const QString& name : FlowGroup) mnuDamBreach->addAction(Action(name));
  mnuSurfacePond = menu(QStringLiteral("&Pond"));
  mnuSurfacePond->addAction(Action("actVolumeElevationCurve"));
  mnuSurvey = menu(QStringLiteral("Surve&y"));
  for (const QString& name : SurveyGroup) mnuSurvey->addAction(Action(name));
  // Added apart from SurveyGroup, so SetSurveyActionsEnabled leaves this entry's state alone.
  mnuSurvey->addAction(Action("mnuProjections"));
  mnuTools = menu(QStringLiteral("&Tools"));
  mnuWizards = mnuTools->addMenu(QStringLiteral("Wizards"));
  for (const QString& name : WizardGroup) mnuWizards->addAction(Action(name));
  mnuAddOns = menu(QStringLiteral("&Add-Ons"));
  // Menus stay out of sight until a module's layout shows them.
  for (QMenu* m : {mnuStrings, mnuSurfaceModel, mnuDamBreach, mnuSurfacePond, mnuSurvey, mnuTools, mnuAddOns})
    m->menuAction()->setVisible(false);

  // View.
  mnuView->addSeparator();
  QMenu* viewType = mnuView->addMenu(QStringLiteral("View"));
  viewType->addAction(Action("actViewPlan"));
  viewType->addAction(Action("actView3D"));
  QMenu* projection = mnuView->addMenu(QStringLiteral("Projection"));
  projection->addAction(Action("actViewOrthographic"));
  projection->addAction(Action("actViewPerspective"));
  mnuView->addAction(Action("actView2DDepth"));
  mnuView->addAction(Action("actResultSummaryView"));
  mniViewDataGrid = mnuView->addAction(QStringLiteral("Data Grid"));
  // Starts checked to match a grid that is in view at the start; Qt flips the check mark before
  // triggered runs GLViewDataClick.
  mniViewDataGrid->setCheckable(true);
  mniViewDataGrid->setChecked(true);
  mniViewGraph = mnuView->addAction(QStringLiteral("View"));
  mniViewGraph->setCheckable(true);
  mniViewGraph->setChecked(true);
  pmGraph->addSeparator();
  // The same submenu objects serve the View menu and the graph's pop-up, so check marks and
  // enabled states agree in both places without extra work.
  pmGraph->addMenu(viewType);
  pmGraph->addMenu(projection);

  // The grid's pop-up additions.
  ClosedMenu = new QAction(QStringLiteral("Closed"), this);
  ClosedMenu->setCheckable(true);
  pmDataGrid->addAction(ClosedMenu);
  mniShowAllNodes = new QAction(QStringLiteral("Show All Nodes"), this);
  mniHideAllNodes = new QAction(QStringLiteral("Hide All Nodes"), this);
  mniShowAllElements = new QAction(QStringLiteral("Show All Elements"), this);
  mniHideAllElements = new QAction(QStringLiteral("Hide All Elements"), this);
  for (QAction* item : {mniShowAllNodes, mniHideAllNodes, mniShowAllElements, mniHideAllElements}) {
    pmDataGrid->addAction(item);
    // Hidden until SetShowHideAllEnabled finds that the grid is listing the surfaces.
    item->setVisible(false);
  }
}

// Needs the actions from CreateSurfaceActions. The two combo boxes made here are left empty, and
// ConnectSurfaceActions later hooks them up, so it has to run after this method.
void TFrmSurface::CreateSurfaceToolBars() {
  cbxModule = new QComboBox(this);
  cbxModule->setObjectName("cbxModule");
  cbxModule->setToolTip(QStringLiteral("Module"));
  tbFile->addWidget(cbxModule);

  tbRun = addToolBar(QStringLiteral("Run"));
  tbRun->addAction(Action("actVerify"));
  tbRun->setVisible(false);
  tbDataType = addToolBar(QStringLiteral("Surface Model"));
  tbDataType->setObjectName("tbDataType");
  for (const char* name : {"actStrings", "actNodes", "actBreakLine"})
    if (QAction* action = Action(name)) tbDataType->addAction(action);
  tbDataType->addAction(Action("actBreakLines"));
  tbDataType->addSeparator();
  for (const char* name : {"actSWAreaFriction", "actSWBoundary", "actSWBoundaryLine"})
    tbDataType->addAction(Action(name));

  // The tool pages.
  addToolBarBreak();
  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  pcDataType = new QTabWidget(tools);
  pcDataType->setObjectName("pcDataType");
  // Adds an empty tab and returns its widget. The pointers are kept because the layout methods
  // find a tab by its widget through indexOf, never by a fixed position.
  const auto sheet = [this](const QString& Caption) {
    auto* page = new QWidget(pcDataType);
    pcDataType->addTab(page, Caption);
    return page;
  };
  tsString = sheet(QStringLiteral("String"));
  tsNode = sheet(QStringLiteral("Node"));
  tsElement = sheet(QStringLiteral("Element"));
  tsSurface = sheet(QStringLiteral("Surface"));
  // Of the sheets, this one gets its contents here: the box that picks the active surface.
  // SetSurfaceModelActionsEnabled decides when that box can be used.
  auto* surfaceLayout = new QHBoxLayout(tsSurface);
  surfaceLayout->addWidget(new QLabel(QStringLiteral("Active Surface"), tsSurface));
  cbxActiveSurface = new QComboBox(tsSurface);
  cbxActiveSurface->setObjectName("cbxActiveSurface");
  cbxActiveSurface->setMinimumWidth(160);
  surfaceLayout->addWidget(cbxActiveSurface);
  surfaceLayout->addStretch();
  tsDamBreach = sheet(QStringLiteral("Dam Breach"));
  tsWizard = sheet(QStringLiteral("Wizards"));
  tools->addWidget(pcDataType);

  // The view's tool bar.
  GraphToolBar = addToolBar(QStringLiteral("View Tools"));
  GraphToolBar->setObjectName("GraphToolBar");
  for (const char* name : {"actViewPlan", "actView3D", "actViewOrthographic", "actViewPerspective"})
    GraphToolBar->addAction(Action(name));
  GraphToolBar->addSeparator();
  for (QAction* action : {actGraphAdd, actGraphDelete, actGraphInsert, actGraphDrag, actGraphZoomWindow,
                          actGraphZoomIn, actGraphZoomOut, actGraphZoomExtents, actGraphZoomPrevious, actGraphPan})
    GraphToolBar->addAction(action);
  GraphToolBar->addAction(Action("actRotate"));
  // The run and data-kind tool bars start a row of their own, under the
  // project and list tools, with room for every kind beside Run. The view's
  // tools (and the results' after them) take the row under the tool pages:
  // beside the pages they ran behind the tool bar's overflow, Rotate first,
  // in a window 1600 pixels wide.
  insertToolBarBreak(tbRun);
  insertToolBarBreak(GraphToolBar);
}


// Connects the actions, menu entries and combo boxes made by the three Create methods, so it has
// to come after them. Flow, wizard and other names in UnbuiltNames get no connection in this
// method.
void TFrmSurface::ConnectSurfaceActions() {
  // Wraps a command so that each trigger goes through RunCommand, with BeforeCommand called ahead
  // of the command itself. A new action should be connected through this helper, since a direct
  // connect would skip both steps.
  const auto act = [this](QAction* Action, std::function<void()> Command) {
    connect(Action, &QAction::triggered, this, [this, Command] {
      RunCommand([this, &Command] {
        BeforeCommand();
        Command();
      });
    });
  };
  const auto own = [this, act](const char* Name, std::function<void()> Command) { act(Action(Name), Command); };
  own("actNodes", [this] { actNodesExecute(); });
  own("actStrings", [this] { actStringsExecute(); });
  own("actBreakLines", [this] { actBreakLinesExecute(); });
  own("actLines", [this] { actLinesExecute(); });
  own("actAreaLines", [this] { actAreaLinesExecute(); });
  own("actViewPlan", [this] { actViewPlanExecute(); });
  own("actView3D", [this] { actView3DExecute(); });
  own("actViewOrthographic", [this] { actViewOrthographicExecute(); });
  own("actViewPerspective", [this] { actViewPerspectiveExecute(); });
  own("actView2DDepth", [this] { actView2DDepthExecute(); });
  own("actRotate", [this] { actRotateExecute(); });
  own("actImportDXF", [this] { actImportDXFExecute(); });
  own("actXMLImport", [this] { actXMLImportExecute(); });
  own("actLoadVeskSurfaceFile", [this] { actLoadVeskSurfaceFileExecute(); });
  own("actExportDXF", [this] { actExportDXFExecute(); });
  own("actExportDXFValues", [this] { actExportDXFValuesExecute(); });
  own("actXMLExport", [this] { actXMLExportExecute(); });
  own("actKMLExport", [this] { actKMLExportExecute(); });
  own("actKMLExportValue", [this] { actKMLExportValueExecute(); });
  own("actSaveVeskSurfaceFile", [this] { actSaveVeskSurfaceFileExecute(); });
  act(mniViewDataGrid, [this] { GLViewDataClick(); });
  act(mniViewGraph, [this] { ViewGraphClick(); });
  act(ClosedMenu, [this] { ClosedMenuClick(); });
  act(mniShowAllNodes, [this] { mniShowAllNodesClick(); });
  act(mniHideAllNodes, [this] { mniHideAllNodesClick(); });
  act(mniShowAllElements, [this] { mniShowAllElementsClick(); });
  act(mniHideAllElements, [this] { mniHideAllElementsClick(); });
  // The graph tools and zooms act on the terrain's own objects here.
  const auto replace = [act](QAction* Action, std::function<void()> Command) {
    // Drops each receiver of this action's triggered signal, including the slots connected before
    // this form took over. Without it one click would run the old command and the new one. A
    // connection made to the action after this point would survive and run as well.
    QObject::disconnect(Action, &QAction::triggered, nullptr, nullptr);
    act(Action, Command);
  };
  replace(actGraphAdd, [this] { actGraphAddSurfaceExecute(); });
  replace(actGraphDelete, [this] { actGraphDeleteSurfaceExecute(); });
  replace(actGraphDrag, [this] { actGraphDragSurfaceExecute(); });
  replace(actGraphInsert, [this] { actGraphInsertSurfaceExecute(); });
  replace(actGraphZoomIn, [this] { actGraphZoomInExecute(); });
  replace(actGraphZoomOut, [this] { actGraphZoomOutExecute(); });
  replace(actGraphZoomWindow, [this] { actGraphZoomWindowExecute(); });
  // currentIndexChanged also fires when code changes the index, for instance when the first item
  // goes into an empty box, so filling cbxModule applies a module unless its signals are blocked.
  // BeforeCommand is not called on this path.
  connect(cbxModule, &QComboBox::currentIndexChanged, this, [this] { RunCommand([this] { ApplyModule(); }); });
  // Index is -1 when the box is cleared or has no selection, and that value is passed straight on
  // to SetSurfaceIndex.
  connect(cbxActiveSurface, &QComboBox::currentIndexChanged, this,
          [this](int Index) { RunCommand([this, Index] { SetSurfaceIndex(Index); }); });
  ConnectStringActions();
}

// ======== Groups

void TFrmSurface::SetGroupEnabled(const QStringList& Names, bool Value) {
  // Names without an action are skipped. A name in FUnbuilt is set to false whatever Value is:
  // SetGroupEnabled(NodeGroup, true) still leaves actGrid disabled, because it is listed there.
  for (const QString& name : Names)
    if (QAction* action = Action(name)) action->setEnabled(Value && !FUnbuilt.contains(name));
}

void TFrmSurface::SetGroupVisible(const QStringList& Names, bool Value) {
  // The same rule as for enabling: true shows only the commands that are not in FUnbuilt, while
  // false hides the whole group.
  for (const QString& name : Names)
    if (QAction* action = Action(name)) action->setVisible(Value && !FUnbuilt.contains(name));
}

void TFrmSurface::SetDataPageActionsEnabled(bool Value) {
  SetGroupEnabled({"actLines", "actAreaLines", "actStrings"}, Value);
  // The node page stays open to the user during a run, when the other data pages are switched off.
  // SetNodeActionsEnabled applies the same exception, so either call gives the same answer for the
  // same Value.
  Action("actNodes")->setEnabled(Value || FRunning);
}

void TFrmSurface::SetElementActionsEnabled(bool Value) { SetGroupEnabled(ElementGroup, Value); }

// Reaches beyond its group: the node and break line pages and all value commands change too. A
// caller that wants values in a different state has to set them after this call.
void TFrmSurface::SetNodeActionsEnabled(bool Value) {
  SetGroupEnabled(NodeGroup, Value);
  Action("actNodes")->setEnabled(Value || FRunning);
  Action("actBreakLines")->setEnabled(Value);
  SetValueActionsEnabled(Value);
}

void TFrmSurface::SetValueActionsEnabled(bool Value) { SetGroupEnabled(ValueGroup, Value); }

void TFrmSurface::SetStringActionsEnabled(bool Value) {
  SetGroupEnabled(StringGroup, Value);
  // The tool pages must not stay on String when its commands are off, so Node takes its place.
  // Enabling does not switch back.
  if (!Value && pcDataType->currentWidget() == tsString) pcDataType->setCurrentWidget(tsNode);
}

void TFrmSurface::SetVolumeActionsEnabled(bool Value) {
  SetGroupEnabled(VolumeGroup, Value);
  // The submenu itself is disabled as well, so it cannot be opened onto a list of disabled
  // commands.
  mniSMVolumes->setEnabled(Value);
}

void TFrmSurface::SetSurveyActionsEnabled(bool Value) { SetGroupEnabled(SurveyGroup, Value); }

void TFrmSurface::SetSurfaceModelActionsEnabled(bool Value) {
  SetGroupEnabled(SurfaceModelGroup, Value);
  // There is nothing to choose between with a single surface, so the box needs at least two. The
  // null test on Surfaces allows the call before the surfaces exist.
  cbxActiveSurface->setEnabled(Value && Surfaces && Surfaces->Count() > 1);
  SetNodeActionsEnabled(Value);
  SetElementActionsEnabled(Value);
}

void TFrmSurface::SetWizardActionsEnabled(bool Value) { SetGroupEnabled(WizardGroup, Value); }

void TFrmSurface::SetSurfaceActionsEnabled(bool Value) {
  // This call sets some commands that later lines set again, so it has to stay first. With Value
  // false and no work going on, actExportDXF is disabled here and then enabled again through
  // ExchangeWorkingGroup.
  SetGroupEnabled(SurfaceLevelGroup, Value);
  SetStringActionsEnabled(Value);
  SetVolumeActionsEnabled(Value);
  SetNodeActionsEnabled(Value);
  SetElementActionsEnabled(Value);
  SetSurveyActionsEnabled(Value);
  // Exporting and saving surfaces follow the working state only.
  SetGroupEnabled(ExchangeWorkingGroup, !GetWorking());
  // SurfaceLevelGroup has just set this action to Value alone. DXF import also needs GetDXFImport
  // to supply an importer, so the narrower test has to come last.
  if (QAction* dxf = Action("actImportDXF")) dxf->setEnabled(Value && GetDXFImport());
}

void TFrmSurface::SetViewActionsEnabled(bool Value) {
  SetGroupEnabled({"actViewPlan", "actView3D", "actViewOrthographic", "actViewPerspective"}, Value);
  QAction* rotate = Action("actRotate");
  // Rotation makes sense only in the 3-D view, so the button is both disabled and hidden in plan
  // view. The check mark of actView3D is read at the time of the call, so this has to be called
  // again after the view type changes.
  const bool rotating = Value && Action("actView3D")->isChecked();
  rotate->setEnabled(rotating);
  rotate->setVisible(rotating);
  GraphToolBar->setVisible(Value);
}

void TFrmSurface::SetImportExportActionsEnabled(bool Value) {
  TFrmGraphData::SetImportExportActionsEnabled(Value);
  // Value governs this import, but the groups below look at the working state alone. With Value
  // false and the form idle, DXF import is off while LandXML import and export stay on.
  if (QAction* dxf = Action("actImportDXF")) dxf->setEnabled(Value && GetDXFImport());
  SetGroupEnabled(ExchangeWorkingGroup, !GetWorking());
  SetGroupEnabled({"actXMLImport", "actXMLExport"}, !GetWorking());
}

void TFrmSurface::SetExportActionsEnabled() {
  TFrmGraphData::SetExportActionsEnabled();
  // Value is true only with an active surface and no work in progress. The call comes after the
  // base form's method so that the surface rules have the last word on the shared actions.
  SetImportExportActionsEnabled(GetActiveSurface() && !GetWorking());
}

void TFrmSurface::SetClipboardActionsEnabled(bool Value) {
  for (QAction* action : {actCopyCell, actClipboardCopyDataList, actClipboardCopyAllDataLists, actClipboardPaste})
    action->setEnabled(Value);
}

void TFrmSurface::SetListEditActionsEnabled(bool Value) {
  for (QAction* action : {actDataListDeleteAllData, actDataListNew, actDataListDelete}) action->setEnabled(Value);
}

void TFrmSurface::SetShowHideAllEnabled() {
  // True only while the grid's data array is the surface list itself; for any other list the four
  // entries are hidden.
  const bool surfaces = Surfaces && FDataArray == Surfaces;
  for (QAction* item : {mniShowAllNodes, mniHideAllNodes, mniShowAllElements, mniHideAllElements})
    item->setVisible(surfaces);
  // Also guards the calls below, since Surfaces may be null here.
  if (!surfaces) return;
  // Each entry is enabled only if it would change something. With some nodes shown and others
  // hidden, both node entries are enabled; once all are shown, only Hide All Nodes is.
  mniShowAllNodes->setEnabled(!Surfaces->AllNodesVisible());
  mniHideAllNodes->setEnabled(!Surfaces->AllNodesHidden());
  mniShowAllElements->setEnabled(!Surfaces->AllElementsVisible());
  mniHideAllElements->setEnabled(!Surfaces->AllElementsHidden());
}

void TFrmSurface::SetElementActionsVisible(bool Value) { SetGroupVisible(ElementGroup, Value); }

void TFrmSurface::SetNodeActionsVisible(bool Value) {
  SetGroupVisible(NodeGroup, Value);
  SetValueActionsVisible(Value);
}

void TFrmSurface::SetValueActionsVisible(bool Value) { SetGroupVisible(ValueGroup, Value); }

void TFrmSurface::SetStringActionsVisible(bool Value) {
  SetGroupVisible(StringGroup, Value);
  // Moves off the String sheet before its tab is hidden by SetSurfaceActionsVisible, so the
  // current sheet is one chosen here and not by Qt.
  if (!Value && pcDataType->currentWidget() == tsString) pcDataType->setCurrentWidget(tsNode);
}

void TFrmSurface::SetVolumeActionsVisible(bool Value) {
  SetGroupVisible(VolumeGroup, Value);
  // Hiding the entries leaves the submenu's title in the Surface menu, so the title's own action
  // follows Value too.
  mniSMVolumes->menuAction()->setVisible(Value);
}

// The shared switch behind the viewer, terrain and flow layouts. It covers commands, menus and
// tool sheets, but not what belongs to the flow module: the Dam Breach sheet is left out of the
// tab loop because SetFlowModuleVisible controls it.
void TFrmSurface::SetSurfaceActionsVisible(bool Value) {
  SetGroupVisible(SurfaceVisibleGroup, Value);
  if (mnuSpcNewProj) mnuSpcNewProj->setVisible(Value);
  SetSurfaceCommandsVisible(Value);
  SetWizardMenusVisible(Value);
  // The string and survey menus come and go with the terrain tools.
  for (QMenu* menu : {mnuStrings, mnuSurvey}) menu->menuAction()->setVisible(Value);
  mnuImport->menuAction()->setVisible(Value);
  mnuExport->menuAction()->setVisible(Value);
  SetStringActionsVisible(Value);
  SetVolumeActionsVisible(Value);
  SetNodeActionsVisible(Value);
  SetElementActionsVisible(Value);
  for (QWidget* sheet : {tsString, tsNode, tsElement, tsSurface, tsWizard})
    pcDataType->setTabVisible(pcDataType->indexOf(sheet), Value);
  // Comes after the tabs are shown, so the terrain module opens on the Node sheet whichever sheet
  // was in front before.
  if (ActiveModule() == ModuleTerrain) pcDataType->setCurrentWidget(tsNode);
}

void TFrmSurface::SetViewerLayout(bool Value) {
  if (Value) {
    // This already passes false on to the string, volume, node, element and survey commands. It
    // also sets the exchange commands by the working state, which may enable them, but
    // SetSurfaceActionsVisible below hides the Import and Export menus.
    SetSurfaceActionsEnabled(false);
    SetNodeActionsEnabled(false);
    SetElementActionsEnabled(false);
    Action("actResultSummaryView")->setVisible(false);
    tbRun->setVisible(false);
    SetSurfaceActionsVisible(false);
  }
  // Both save commands are enabled whatever Value is.
  actFileSave->setEnabled(true);
  actFileSaveAs->setEnabled(true);
}

void TFrmSurface::SetTerrainLayout(bool Value) {
  SetSurfaceActionsEnabled(true);
  // With false the surface commands are enabled but their visibility is left as it stands, for the
  // layout of another module to decide.
  if (!Value) return;
  tbRun->setVisible(false);
  SetSurfaceActionsVisible(true);
}

void TFrmSurface::SetFlowModuleVisible(bool Value) {
  SetGroupVisible(FlowGroup, Value);
  // The flow module works with the terrain tools, so turning it on shows them too. Turning it off
  // does not hide them, because the next module may need them.
  if (Value) {
    SetSurfaceActionsVisible(true);
    Action("actResultSummaryView")->setVisible(true);
  }
  // Leaves the Dam Breach sheet before its tab is hidden on the next line.
  if (!Value && pcDataType->currentWidget() == tsDamBreach) pcDataType->setCurrentWidget(tsNode);
  pcDataType->setTabVisible(pcDataType->indexOf(tsDamBreach), Value);
  SetFlowActionsEnabled(Value);
}

// As long as actSWRun is in FUnbuilt, this hides it even with the flow module active.
void TFrmSurface::SetSWRunVisible() { SetGroupVisible({"actSWRun"}, FlowModuleActive()); }

// ======== Modes

void TFrmSurface::SetWorking(bool Value) {
  TFrmGraphData::SetWorking(Value);
  // Read back after the base form has handled the change, so the commands follow the state it
  // settled on and not the argument.
  const bool idle = !GetWorking();
  // A reader may stop reporting short of its end: the bar goes with the work.
  if (idle) FinaliseProgressBar();
  // The order counts for actNodes. In an idle viewer module this call enables it, and
  // SetSurfaceModelActionsEnabled(false) further down disables it again through the node commands,
  // unless FRunning is set.
  SetDataPageActionsEnabled(idle);
  SetValueActionsEnabled(idle && ActiveModule() != ModuleViewer);
  SetStringActionsEnabled(idle && ActiveModule() != ModuleViewer);
  SetWizardActionsEnabled(idle);
  SetRunningActive(idle);
  SetFlowActionsEnabled(idle && FlowModuleActive());
  // Also carries the node, value and element commands, which is why the element commands have no
  // call of their own here.
  SetSurfaceModelActionsEnabled(idle && ActiveModule() != ModuleViewer);
  SetGroupEnabled(ExchangeWorkingGroup, idle);
}

// Value true means an operation is under way, so the commands get the opposite value. The viewer
// module keeps its surface commands off even when the operation ends.
void TFrmSurface::SetFileOperation(bool Value) {
  TFrmGraphData::SetFileOperation(Value);
  SetWizardActionsEnabled(!Value);
  SetSurfaceModelActionsEnabled(!Value && ActiveModule() != ModuleViewer);
  SetValueActionsEnabled(!Value && ActiveModule() != ModuleViewer);
}

// While a confirmation is pending the editing commands are off, so the data cannot be changed
// under the question. Node, value and element commands are set more than once on the way, each
// time to the same value.
void TFrmSurface::SetConfirmMode(bool Value) {
  const bool other = !Value;
  SetDataPageActionsEnabled(other);
  SetValueActionsEnabled(other);
  SetElementActionsEnabled(other);
  SetNodeActionsEnabled(other);
  SetStringActionsEnabled(other);
  SetSurfaceModelActionsEnabled(other);
  SetWizardActionsEnabled(other);
  SetDataPages({tsData});
  SetDataListCaptions();
  SetConfirmActive(Value);
  // Handles waiting events at once, so the changed buttons and pages are drawn before the caller
  // goes on. Waiting user input is handled as well, so this has to stay after the commands have
  // been switched.
  QApplication::processEvents();
}

void TFrmSurface::DisableDataActions() {
  TFrmGraphData::DisableDataActions();
  SetValueActionsEnabled(false);
  SetElementActionsEnabled(false);
  SetNodeActionsEnabled(false);
  SetStringActionsEnabled(false);
  SetSurfaceModelActionsEnabled(false);
  SetWizardActionsEnabled(false);
}

void TFrmSurface::EnableDataActions() {
  TFrmGraphData::EnableDataActions();
  // True for each module except the viewer, the flow module included, so the viewer does not get
  // editing commands back when the data actions return.
  const bool terrain = ActiveModule() != ModuleViewer;
  SetValueActionsEnabled(terrain);
  SetElementActionsEnabled(terrain);
  SetNodeActionsEnabled(terrain);
  SetStringActionsEnabled(terrain);
  SetSurfaceModelActionsEnabled(terrain);
  SetWizardActionsEnabled(terrain);
}
