// The surface editor: construction, properties and the module switch.
#include "forms/surface/FrmSurface.h"

#include <QComboBox>
#include <QTabWidget>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "exchange/ProjectionDatabase.h"
#include "flow/ListFVSW.h"
#include "forms/surface/FlowNodeGrid.h"
#include "geometry/LineNodeListArray.h"
#include "render/GLRenderArray.h"
#include "render/GLRenderSphere.h"
#include "render/Sphere.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "views/DataViewDTM.h"
#include "views/SnapDTM.h"
#include "views/View.h"
#include "views/ViewEnvironmentSettings.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/ModelDataSurface.h"

namespace {

// The project data file of the program: its kind, extension and header.
class TFileDataProject : public TFileData {
 public:
  // Construct stores an object of this class in FileData.
  QString GetDefaultExt() const override { return QStringLiteral("vsk"); }
  QString GetFilter() const override {
    return QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|");
  }
  QString VerifyString() const override { return QStringLiteral("Vesk Version"); }
};

}  // namespace

TFrmSurface::TFrmSurface(QWidget* AOwner)
    : TFrmGraphData(AOwner),
      DTMViewData(std::make_unique<TDataViewDTM>()),
      SphereData(std::make_shared<TSphere>()),
      SphereView(std::make_shared<TSphere>()),
      SpherePrevious(std::make_shared<TSphere>()) {
  setWindowTitle(QStringLiteral("Surface"));
  // Actions are made before the menus, tool bars and connections that refer to them. The model,
  // snap and view settings wait for Construct.
  CreateSurfaceActions();
  CreateSurfaceMenus();
  CreateSurfaceToolBars();
  ConnectSurfaceActions();
  CreateNodeElementCommands();
  WireSurfaceCommands();
  CreateFlowCommands();
  WireWizardCommands();
}

void TFrmSurface::Construct() {
  TFrmGraphData::Construct();
  UndoRedo->Disable();
  struct TEnable {
    TUndoRedo* Undo;
    // The guard turns undo on again at the end of Construct, also when a step raises.
    ~TEnable() { Undo->Enable(); }
  } enable{UndoRedo.get()};
  InitialiseModules();
  FileData = std::make_unique<TFileDataProject>();
  SetFileVerifier(FileVerify());
  // Must precede the lines below: the snap object and the view data take copies of the pointers
  // Surfaces and StringArray, and would keep old values if these were set later.
  InitialiseModelData();
  CreateLineArrays();
  CreateSnap();
  if (FModel) {
    DTMViewData->Surfaces = Surfaces;
    DTMViewData->Strings = StringArray;
    DTMViewData->Ponds = PondArray;
  }
  if (TDTMEnvironmentSettings* environment = DTMEnvironment()) RDDTM->SetColour(environment->ColourView);
  Action(QStringLiteral("actNodes"))->setChecked(true);
  ActiveListAction = Action(QStringLiteral("actNodes"));
  SetDataPages({tsData});
  SetDataListCaptions();
  GLView->MakeCurrent();
  GLView->OnMouseWheelUp = [this] { MouseWheel(true); };
  GLView->OnMouseWheelDown = [this] { MouseWheel(false); };
  AddModelGraphData();
  RDDTM->ZoomExtents();
  RDDTM->SetViews();
  Action(QStringLiteral("actViewOrthographic"))->setChecked(true);
  pcDataType->setCurrentWidget(tsNode);
  // Made before ListSW, which receives the pool as a plain pointer.
  ThreadPool = std::make_unique<TThreadPool>();
  SetThreadPoolSize();
  ListSW = std::make_unique<TListFVSW>(ThreadPool.get(), FileVerify(), Surfaces,
                                       &GetProjectionParams);
  QAction* rotate = Action(QStringLiteral("actRotate"));
  // Rotation belongs to the 3D view: the action is enabled and shown only while actView3D is
  // checked.
  rotate->setEnabled(Action(QStringLiteral("actView3D"))->isChecked());
  rotate->setVisible(rotate->isEnabled());
  // The form's own start: the default module, with undo off meanwhile.
  UndoRedo->Disable();
  struct TEnableAgain {
    TUndoRedo* Undo;
    ~TEnableAgain() { Undo->Enable(); }
  } again{UndoRedo.get()};
  // Left to the end because it goes through SetActiveModule to ApplyModule, which opens the nodes
  // page and refreshes the grid on a form that has to be complete.
  SetDefaultModule();
}

TFrmSurface::~TFrmSurface() {
  // A task's last step comes back to the form.
  WaitForSurfaceTasks();
  StopStatusCoOrds();
  if (GLView) {
    GLView->MakeCurrent();
    GLView->MACancel({matZoom, matDataList, matSystem});
    if (RDDTM) RDDTM->RemoveAllData();
  }
  SetFileVerifier(nullptr);
}

void TFrmSurface::DisposeObjects() {
  TFrmGraphData::DisposeObjects();
}

// Null when the options are of another type or absent, so callers test the result.
TDTMEnvironmentSettings* TFrmSurface::DTMEnvironment() const {
  return dynamic_cast<TDTMEnvironmentSettings*>(EnvironmentOptions());
}

void TFrmSurface::CreateEnvironmentSettings() { SetEnvironmentSettings(std::make_unique<TDTMEnvironmentSettings>()); }

void TFrmSurface::InitialiseModules() {
  // The order of the entries is part of the logic: ActiveModule returns the index in this box and
  // compares it with the Module constants. A new or moved entry needs its constant changed as
  // well.
  cbxModule->clear();
  cbxModule->addItems({QStringLiteral("Viewer"), QStringLiteral("Digitial Terrain Model"), QStringLiteral("Dam Breach")});
}

void TFrmSurface::SetDefaultModule() { SetActiveModule(ModuleViewer); }

// Gives -1 when nothing is selected, and then neither FlowModuleActive nor TerrainModuleActive is
// true.
int TFrmSurface::ActiveModule() const { return cbxModule->currentIndex(); }

void TFrmSurface::SetActiveModule(int Value) {
  // With signals blocked ApplyModule runs exactly once, by the call below, even when Value is
  // already the current index and the box would have sent no signal.
  const QSignalBlocker block(cbxModule);
  cbxModule->setCurrentIndex(Value);
  ApplyModule();
}

bool TFrmSurface::FlowModuleActive() const { return ActiveModule() == ModuleFlow; }
bool TFrmSurface::TerrainModuleActive() const { return ActiveModule() == ModuleTerrain; }

// Each layout is told true or false on every switch, so the module being left is turned off by the
// same calls that turn the new one on.
void TFrmSurface::SetModuleActions() {
  SetViewerLayout(ActiveModule() == ModuleViewer);
  SetTerrainLayout(ActiveModule() == ModuleTerrain);
  SetFlowModuleVisible(ActiveModule() == ModuleFlow);
}

// Layout and visibility are settled before the actions are enabled. The nodes page is then opened
// whichever page was active, and the grid is filled last.
void TFrmSurface::ApplyModule() {
  SetModuleActions();
  SetSWRunVisible();
  UpdateActionVisibility();
  SetClipboardActionsEnabled(true);
  SetListEditActionsEnabled(true);
  actNodesExecute();
  RefreshDataGrid();
}

int TFrmSurface::SurfaceIndex() const { return Surfaces ? Surfaces->ActiveIndex() : -1; }

// Moves the choosers and the array's active surface together. Signals are blocked so that the
// boxes do not call back into a half-finished change.
void TFrmSurface::SetSurfaceIndex(int Value) {
  if (!Surfaces || Value == SurfaceIndex()) return;
  const QSignalBlocker block(cbxActiveSurface);
  // cbxList follows only while the nodes page is checked; on another page its selection is left
  // alone.
  if (Action(QStringLiteral("actNodes"))->isChecked()) {
    const QSignalBlocker blockList(cbxList);
    cbxList->setCurrentIndex(Value);
  }
  cbxActiveSurface->setCurrentIndex(Value);
  // Keeps the index within the array: with 3 surfaces a Value of 5 becomes 2, and with none the
  // range shrinks to -1, no active surface.
  Surfaces->SetActiveIndex(std::clamp(Value, -1, Surfaces->Count() - 1));
  if (Action(QStringLiteral("actNodes"))->isChecked()) SelectDataList();
}

void TFrmSurface::SetRunning(bool Value) {
  // SetWorking is called once per real change: true, true, false results in one true and one
  // false.
  if (Value == FRunning) return;
  FRunning = Value;
  SetWorking(Value);
}

void TFrmSurface::SetRunningActive(bool Value) {
  if (QAction* verify = Action(QStringLiteral("actVerify"))) verify->setEnabled(Value);
}

ISurfacePtr TFrmSurface::CreateSurface() { return std::make_shared<TSurface>(); }

ISurfacePtr TFrmSurface::GetActiveSurface() const { return Surfaces ? Surfaces->ActiveSurface() : nullptr; }

// Returns a plain pointer: the shared surface pointer ends with this method, so the result does
// not keep the surface alive.
TListNodeSurface* TFrmSurface::GetActiveNodes() const {
  const ISurfacePtr surface = GetActiveSurface();
  return surface ? surface->GetNodesSurface() : nullptr;
}

TListElementSurface* TFrmSurface::GetActiveElements() const {
  const ISurfacePtr surface = GetActiveSurface();
  return surface ? surface->GetElements() : nullptr;
}

// The first checked action in this order wins. The results page is not among the names, so null
// comes back when only that one is checked.
QAction* TFrmSurface::GetActiveDataAction() {
  for (const char* name : {"actStrings", "actNodes", "actBreakLines", "actSWAreaFriction", "actSWBoundary",
                           "actSWBoundaryLine"})
    if (QAction* action = Action(QString::fromLatin1(name)); action && action->isChecked()) return action;
  return nullptr;
}

void TFrmSurface::CreateLineArrays() {
  ArrayLine = std::make_unique<TLineNodeListArray<TNodeListLine>>();
  ArrayArea = std::make_unique<TLineNodeListArray<TNodeListArea>>();
}

void TFrmSurface::CreateSnap() {
  auto snap = std::make_unique<TSnapDTM>();
  // Plain copies of the form's pointers, so the snap object has to be made again if the form gets
  // other arrays.
  snap->DTMStrings = StringArray;
  snap->Surfaces = Surfaces;
  SetSnapDTM(std::move(snap));
}

void TFrmSurface::SetSnapDTM(std::unique_ptr<TSnapDTM> Value) {
  FSnapDTM = std::move(Value);
  // The assignment above has freed the former object, so SnapGraph must be renewed at once; a null
  // Value makes it null too.
  SnapGraph = FSnapDTM.get();
}

// Compares addresses only and does not read through Data. The caller must pass the address of the
// nodes, elements or string object itself, as a pointer to another base class of the same object
// can differ.
bool TFrmSurface::IsSurfaceData(const void* Data) const {
  if (!Data) return false;
  if (Surfaces)
    for (const ISurfacePtr& surface : Surfaces->Surfaces)
      if (Data == surface->GetNodesSurface() || Data == surface->GetElements()) return true;
  if (StringArray)
    for (int i = 0; i < StringArray->Count(); ++i)
      if (Data == StringArray->GetDataArray(i)) return true;
  return false;
}

void TFrmSurface::ClearModelData() {
  // The flow summary shows a model about to go.
  CloseResultSummary();
  if (ListSW) {
    ListSW->Clear();
    // After Clear no index is valid, so the active one is reset before the flow actions are turned
    // off.
    ListSW->SetActiveIndex(-1);
  }
  SetFlowActionsEnabled(false);
}

// Goes through every flow model in the list, not just the active one, so that each can drop its
// data for the surface.
void TFrmSurface::DeleteFlowModelSurface(const ISurfacePtr& Surface) {
  if (!ListSW) return;
  for (int i = 0; i < ListSW->Count(); ++i) ListSW->Items(i)->DeleteSurface(Surface);
}

// True means the code was recognised and handled. False comes back for an unknown code, and for
// break lines when there is no active surface.
bool TFrmSurface::SelectDataPage(int Code) {
  switch (Code) {
    case PageNodes:
      actNodesExecute();
      return true;
    case PageBreakLines:
      if (!GetActiveSurface()) return false;
      actBreakLinesExecute();
      return true;
    case PageStrings:
      actStringsExecute();
      return true;
    case 701:
    case 702:
    case 703:
    case 704: {
      // The flow pages: friction areas, boundaries, boundary lines, results.
      static const char* const pages[] = {"actSWAreaFriction", "actSWBoundary", "actSWBoundaryLine", "actSWResults"};
      // The code less 701 is the index in the table: 703 gives 2, actSWBoundaryLine. The codes and
      // the table's order must change together. True is returned even if the action does not
      // exist.
      if (QAction* page = Action(QString::fromLatin1(pages[Code - 701]))) page->trigger();
      return true;
    }
    default:
      return false;
  }
}

void TFrmSurface::resizeEvent(QResizeEvent* Event) {
  // The base class takes the new size first; the status bar and the result summary are then placed
  // to suit it.
  TFrmGraphData::resizeEvent(Event);
  StatusBarResize();
  PlaceResultSummary();
}
