// Operations several surface commands share: grid nodes, pond planes, the
// grid volume, node elevations, the strings an intersection or a pond made,
// and the small refreshes. Long work runs as a task on the form's pool
// (RunSurfaceTaskWork): the UI thread stays free to paint and to ask the
// cancel question on Esc.
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "core/CancelOp.h"
#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/UndoDataList.h"
#include "core/ui/VirtualStringGrid.h"
#include "flow/ListFVSW.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "forms/surface/ui/DlgNodeElevation.h"
#include "forms/surface/ui/DlgSurfaces.h"
#include "forms/surface/ui/FrmGridSurface.h"
#include "forms/surface/ui/DlgVolume.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/FillData.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElementSurface.h"
#include "surface/SurfaceTask.h"
#include "surface/ui/DlgNodeSpacing.h"
#include "views/GridData.h"
#include "views/View.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/SurfacePlaneVol.h"

using FrmSurfaceHelpers::TWorking;

namespace {

// A string drawn by the view but owned by its array.
std::shared_ptr<IRender> UnownedString(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

}  // namespace

// ======== Tasks

const TCancelQuestion TFrmSurface::IntersectionCancelQuestion{
    QStringLiteral("Do you want to cancel the surface intersection?"),
    QStringLiteral("The surface intersection had already finished.")};
// In these pairs the first text is the question asked on Esc and the second is shown when the work
// ended before the answer came. RunSurfaceTaskWork hands both to CancelOp, and leaves CancelOp
// alone when the question is empty.
const TCancelQuestion TFrmSurface::LandXMLImportCancelQuestion{
    QStringLiteral("Do you want to cancel the LandXML import?"),
    QStringLiteral("The LandXML import had already finished.")};
const TCancelQuestion TFrmSurface::GridNodesCancelQuestion{
    QStringLiteral("Do you want to cancel the grid generation?"),
    QStringLiteral("The grid generation had already finished.")};
// Stopping here costs more than the curve: GeneratePond returns null when the sampling was
// stopped, so the pond plane is dropped as well.
const TCancelQuestion TFrmSurface::VolElevCurveCancelQuestion{
    QStringLiteral("Do you want to stop generating the volume-elevation curve?"),
    QStringLiteral("The volume-elevation curve had already been generated.")};
const TCancelQuestion TFrmSurface::VolumeCancelQuestion{
    QStringLiteral("Do you want to cancel the volume calculation?"),
    QStringLiteral("The volume calculation had already finished.")};
const TCancelQuestion TFrmSurface::EmbankmentCancelQuestion{
    QStringLiteral("Do you want to cancel the embankment generation?"),
    QStringLiteral("The embankment generation had already finished.")};
const TCancelQuestion TFrmSurface::CoincidentNodesCancelQuestion{
    QStringLiteral("Do you want to cancel the coincident node check?"),
    QStringLiteral("The coincident node check had already finished.")};
const TCancelQuestion TFrmSurface::NodeAuditCancelQuestion{
    QStringLiteral("Do you want to cancel the node audit?"),
    QStringLiteral("The node audit had already finished.")};
const TCancelQuestion TFrmSurface::NodeDeleteCancelQuestion{
    QStringLiteral("Do you want to cancel the node deletion?"),
    QStringLiteral("The node deletion had already finished.")};
const TCancelQuestion TFrmSurface::NodeIdentifyCancelQuestion{
    QStringLiteral("Do you want to cancel the node identification?"),
    QStringLiteral("The node identification had already finished.")};
const TCancelQuestion TFrmSurface::ElementDeleteCancelQuestion{
    QStringLiteral("Do you want to cancel the element deletion?"),
    QStringLiteral("The element deletion had already finished.")};

// Starts Work on the pool and returns without waiting for it; Finish runs in the task's last step,
// after Work has ended. Callers must therefore hand over state that outlives their own frame,
// which is why the lambdas in this file capture shared pointers by value. A caller that needs the
// result at once follows with WaitForSurfaceTasks, as GeneratePond does.
void TFrmSurface::RunSurfaceTaskWork(const std::vector<ISurfacePtr>& TaskSurfaces,
                                     const TCancelQuestion& CancelQuestion,
                                     std::function<void(std::atomic<bool>& Cancel)> Work,
                                     std::function<void()> Finish) {
  // The flag is shared because the worker reads it, CancelOp keeps a raw pointer to it, and this
  // function's frame is gone by then. The copies held by the two lambdas keep it alive until
  // Finalise has run.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  // The grid reads the list it shows whenever it paints or moves, and a
  // task may change any list of its surfaces (a merge re-sorts the nodes, an
  // import replaces them, a delete frees them), also one the grid is turned
  // to while the task works: the grid is held as it stood until the task's
  // last step. A flow run changes no list (the UI thread itself writes what
  // its grid shows) and keeps the grid live.
  const bool hold = DataGrid && !FFlowRunning;
  // The decision to hold is captured once, so Release matches the Hold made here even if
  // FFlowRunning changes meanwhile. DataGrid is tested again because the release comes much later.
  const auto wake = [this, hold] {
    if (hold && DataGrid) DataGrid->Release();
  };
  if (hold) DataGrid->Hold();
  SetWorking(true);
  if (!CancelQuestion.IsEmpty())
    CancelOp.Initialise(cancel.get(), CancelQuestion.Question, CancelQuestion.FinishedText);
  // Takes the error of Work, or null. The order matters: the cancel question is withdrawn, the
  // grid is released, Finish stores the results, and then the working state ends and the view is
  // redrawn.
  const auto finish = [this, cancel, Finish, wake](std::exception_ptr Error) {
    // The question goes with the work: one still open is answered with
    // "had already finished" and stops nothing.
    CancelOp.Finalise(cancel.get());
    wake();
    // An exception from Finish must not skip the steps below, or FTasks would stay above zero and
    // WaitForSurfaceTasks would loop for ever.
    try {
      if (Finish) Finish();
    } catch (...) {
      // The first error wins: a failure of Finish is kept if Work itself succeeded, otherwise the
      // error of Work is the one reported.
      if (!Error) Error = std::current_exception();
    }
    // Counted down after Finish, so a caller leaving WaitForSurfaceTasks finds the results already
    // stored.
    --FTasks;
    SetWorking(false);
    // The surfaces drew without their break lines while the task worked.
    Repaint();
    // Rethrown inside RunCommand as the last act, when the form is already back in its normal
    // state.
    if (Error) RunCommand([Error] { std::rethrow_exception(Error); });
  };
  // Counted up before the task is started, so that a finish step can't bring the counter below
  // zero.
  ++FTasks;
  try {
    RunSurfaceTask(*ThreadPool, TaskSurfaces, [Work, cancel] { Work(*cancel); }, finish);
  } catch (...) {
    // The task could not be started, so finish will not run: the question, the grid hold, the
    // counter and the working state are undone here before the caller gets the exception.
    CancelOp.Finalise(cancel.get());
    wake();
    --FTasks;
    SetWorking(false);
    throw;
  }
}

// Keeps the UI thread handling events until FTasks is zero. It waits for all running surface
// tasks, not just the caller's own, and commands or paints can run inside the loop, so state read
// before the call may have changed after it.
void TFrmSurface::WaitForSurfaceTasks() {
  // The task's calls to the UI thread come through the platform's queue or
  // as events; either wakes this loop within a fraction of a millisecond.
  while (FTasks > 0) {
    Platform().ProcessMessages();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The counter is read again because the events just handled may have ended the last task; the
    // 200 microsecond sleep keeps the loop from using a whole core.
    if (FTasks > 0) QThread::usleep(200);
  }
}

// ======== Grid nodes

void TFrmSurface::GenerateGridNodes(const TGridDataSurface& Grid) {
  if (!Grid.Boundary) return;
  // Without a chosen destination the nodes go to the active surface; with neither there is nothing
  // to do.
  ISurfacePtr destination = Grid.DestinationModel ? Grid.DestinationModel : GetActiveSurface();
  if (!destination) return;
  SetStatusMessage(QStringLiteral("Generating grid..."));
  // The task works on its own copy, since the caller's grid may be a local variable, as it is in
  // GenerateNodeGrid.
  auto grid = std::make_shared<TGridDataSurface>(Grid);
  grid->Initialise();
  // The worker fills this vector and the finish step reads it after the work has ended, so it
  // needs no lock. The destination's node list is not touched from the worker.
  auto points = std::make_shared<std::vector<TCoOrd>>();
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  // The surfaces the task uses. The elevation model is added when it differs from the destination,
  // so that no surface is listed twice.
  std::vector<ISurfacePtr> busy{destination};
  if (grid->ElevationModel && grid->ElevationModel != destination) busy.push_back(grid->ElevationModel);
  RunSurfaceTaskWork(
      busy, GridNodesCancelQuestion,
      [grid, points, progress](std::atomic<bool>& Cancel) {
        grid->Generate([points](const TCoOrd& CoOrd) { points->push_back(CoOrd); },
                       [progress](int Percent) { progress->SetProgress(Percent); }, &Cancel);
      },
      [this, destination, points, progress] {
        // The points generated (all of them, or those before a cancel) join
        // the destination's node list as one undoable import.
        TListNodeSurface* nodes = destination->GetNodesSurface();
        // The count before the import marks where the new nodes start, from which
        // PushGridNodesUndo works out the range to undo.
        const int before = nodes->Count();
        try {
          nodes->AddCoOrds(*points);
        } catch (...) {
          // Nodes added before the failure stay in the list, so they get their undo step too
          // before the error goes on.
          PushGridNodesUndo(destination, before);
          throw;
        }
        PushGridNodesUndo(destination, before);
        progress->Finalise();
      });
}

void TFrmSurface::GenerateNodeGrid() {
  TGridDataSurface grid;
  // Handed to the dialog for a surface that joins the document while the dialog is open: it is
  // added to the view, the surface box is filled again, and the list box too when the nodes page
  // is showing.
  const auto added = [this](const ISurfacePtr& Surface) {
    GLView->MakeCurrent();
    RDDTM->AddGraphData(Surface);
    SetSurfaceLists();
    if (Action(QStringLiteral("actNodes"))->isChecked()) GetListBoxItems();
  };
  if (!TFrmGridSurface::Execute(grid, Surfaces, StringArray, added, this)) return;
  GenerateGridNodes(grid);
}

// Records the nodes from Before to the end of the list as one import step. With 100 nodes before
// and 150 after, the step covers indices 100 to 149. If the count did not grow, no step is pushed
// and the project is not marked changed, but the graphics, grid and view are refreshed all the
// same.
void TFrmSurface::PushGridNodesUndo(const ISurfacePtr& Destination, int Before) {
  TListNodeSurface* nodes = Destination->GetNodesSurface();
  const int after = nodes->Count();
  if (after > Before)
    UndoRedo->Add(std::make_shared<TUndoDataListImport>(Before, after - 1, nodes, [this] { UndoRefresh(); }));
  if (after > Before) SetDataChanged(true);
  ClearStatusMessage();
  GLView->MakeCurrent();
  Destination->glSetData();
  RefreshDataGrid();
  Repaint();
}

void TFrmSurface::RegenerateBoundary() {
  if (TListElementSurface* elements = GetActiveElements()) elements->GenerateBoundary();
}

// ======== Pond planes

ISurfacePlaneVolPtr TFrmSurface::GeneratePond(const TCoOrd& Seed, double Elevation, double Interval) {
  const ISurfacePtr surface = GetActiveSurface();
  TListElementSurface* elements = GetActiveElements();
  TElementSurface* seed = elements ? elements->GetElementCoOrd(Seed) : nullptr;
  // Also reached when there is no active element list, as the seed is then null.
  if (!seed) {
    MessageDlg(QStringLiteral("The point that you have selected does not fall within the model area."),
                          mtError, {mbOK});
    return nullptr;
  }
  auto plane = std::make_shared<TSurfacePlaneVol>(std::vector<TColor>{clAqua, clNavy});
  elements->InitialiseElementStatus();
  // The destructor ends the element status on every way out, including the early returns and the
  // rethrow below. It also runs after the wait, so the status lasts as long as the curve sampling.
  struct TStatusEnd {
    TListElementSurface* Elements;
    ~TStatusEnd() { Elements->FinaliseElementStatus(); }
  } statusEnd{elements};
  if (!plane->Generate(Elevation, seed, surface.get())) return nullptr;
  GLView->MakeCurrent();
  plane->glSetData();
  // The curve is sampled on a task: the window paints and shows the
  // progress meanwhile, and Escape stops it (the pond is then not made).
  // Refusals (an interval that would make too many points) come back here.
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  progress->Initialise(QStringLiteral("Generating volume-elevation curve..."), 0, 100);
  // A private type thrown from the progress callback to unwind out of PopulateVolumeElevation.
  // That callback is where the cancel flag is read, so a stop takes effect at the next progress
  // report.
  struct TStopped {};
  // Three outcomes are told apart: first is true when the curve is complete, second holds an
  // error, and false with null means the user stopped it.
  auto outcome = std::make_shared<std::pair<bool, std::exception_ptr>>(false, nullptr);
  // The pond is this command's own until it joins the array: the task
  // holds no surface of the document.
  RunSurfaceTaskWork(
      {}, VolElevCurveCancelQuestion,
      [plane, Interval, progress, outcome](std::atomic<bool>& Cancel) {
        // Starts at -1 so that a first report of 0 is shown. Repeated values are not sent again:
        // reports of 41, 41 and 42 update the display twice.
        int shown = -1;
        try {
          plane->PopulateVolumeElevation(Interval, [&](int Percent) {
            if (Cancel) throw TStopped();
            const int percent = std::clamp(Percent, 0, 100);
            if (percent != shown) progress->SetProgress(shown = percent);
          });
          outcome->first = true;
        } catch (const TStopped&) {
        } catch (...) {
          // Kept here rather than let out of the task, so that the error reaches the caller of
          // GeneratePond and not the task's own error report.
          outcome->second = std::current_exception();
        }
      },
      [progress] { progress->Finalise(); });
  // The caller expects a finished plane, so the command waits here with the window still live;
  // outcome may be read once this returns.
  WaitForSurfaceTasks();
  if (outcome->second) std::rethrow_exception(outcome->second);
  if (!outcome->first) return nullptr;
  // The plane joins the array only after its curve is complete, and becomes the active pond.
  // Without an array the plane is still returned to the caller.
  if (PondArray) {
    PondArray->Add(plane);
    PondArray->SetActiveIndex(PondArray->Count() - 1);
  }
  return plane;
}

// ======== Strings made by other commands

void TFrmSurface::AddPolyLineStrings(const TListPolyLine& PolyLines) {
  if (!StringArray) return;
  const std::vector<TDTMString*> made = StringArray->CopyPolyLines(PolyLines);
  if (Action(QStringLiteral("actStrings"))->isChecked()) GetListBoxItems();
  GLView->MakeCurrent();
  for (TDTMString* string : made) AddGraphData(0, UnownedString(string));
  Repaint();
}

// Takes ownership of the strings: each one moves into StringArray and the view gets a pointer that
// does not own it. Without an array the strings are freed on return.
void TFrmSurface::AddStrings(std::vector<std::unique_ptr<TDTMString>> Strings) {
  if (!StringArray) return;
  GLView->MakeCurrent();
  for (auto& string : Strings) {
    // The raw pointer is taken first because the unique pointer is null after the move.
    TDTMString* added = string.get();
    StringArray->Add(std::move(string));
    RDDTM->AddGraphData(UnownedString(added));
  }
  Repaint();
}

// Works like AddStrings, but also brings the list box and the data grid up to date when the
// strings page is showing. It does not repaint, which is left to the caller.
void TFrmSurface::AddIntersectionStrings(std::vector<std::unique_ptr<TDTMString>> Strings) {
  if (!StringArray) return;
  GLView->MakeCurrent();
  for (auto& string : Strings) {
    TDTMString* added = string.get();
    StringArray->Add(std::move(string));
    AddGraphData(0, UnownedString(added));
  }
  if (Action(QStringLiteral("actStrings"))->isChecked()) {
    GetListBoxItems();
    SetDataList(StringArray->GetActiveDataList());
  }
}

// Copies the string points into the surface's node list and returns how many were added. It makes
// no undo step and does not refresh the graphics; AddIntersectionResult does the latter.
int TFrmSurface::AddStringNodesToSurface(const std::vector<std::unique_ptr<TDTMString>>& Strings,
                                         const ISurfacePtr& Surface) {
  if (!Surface) return 0;
  TListNodeSurface* nodes = Surface->GetNodesSurface();
  int added = 0;
  for (const auto& string : Strings)
    for (int i = 0; i < string->Count(); ++i) {
      const TCoOrd p = string->GetNode(i)->CoOrd;
      // Tested against the list as it stands, so points added earlier in this same call count as
      // well.
      if (nodes->HasCoincidentCoOrd(p)) continue;
      nodes->Add(p);
      ++added;
    }
  return added;
}

// The two choices are independent. The nodes are copied first because the strings are moved away
// in the second step and could no longer be read.
void TFrmSurface::AddIntersectionResult(bool SurfaceAdd, const ISurfacePtr& Surface, bool StringsAdd,
                                        std::vector<std::unique_ptr<TDTMString>> Strings) {
  if (SurfaceAdd && Surface) {
    // Remakes the surface's graphics at the end of this block even when adding the nodes throws,
    // so the view matches the nodes that did get in.
    struct TGraphicsEnd {
      TFrmSurface* Form;
      ISurfacePtr Surface;
      ~TGraphicsEnd() {
        Form->GLView->MakeCurrent();
        Surface->glSetData();
      }
    } graphicsEnd{this, Surface};
    AddStringNodesToSurface(Strings, Surface);
  }
  // Strings not taken are freed on leaving.
  if (StringsAdd) AddIntersectionStrings(std::move(Strings));
}

// ======== Grid volume

void TFrmSurface::GetGridVolume(const ISurfacePtr& Model, const ISurfacePtr& Base, double Spacing,
                                std::function<bool(const TCoOrd&)> BoundaryTest) {
  if (!Model || !Base) return;
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  // Filled by the worker and read by the finish step; it stays null when GridVolume returns
  // nothing or throws.
  auto result = std::make_shared<std::unique_ptr<TFillData>>();
  std::vector<ISurfacePtr> busy{Model};
  // A surface may be compared with itself; it is then listed once.
  if (Base != Model) busy.push_back(Base);
  RunSurfaceTaskWork(
      busy, VolumeCancelQuestion,
      [Model, Base, Spacing, progress, result, BoundaryTest](std::atomic<bool>&) {
        *result = Model->GridVolume(Spacing, Base.get(), progress, BoundaryTest);
      },
      [this, progress, result] {
        progress->Finalise();
        // The previous volume is dropped first, so a run without a result leaves none behind
        // rather than an old one.
        FLastGridVolume.reset();
        if (*result) {
          // The form keeps its own copy, because the result is freed together with the task's
          // closures.
          FLastGridVolume = std::make_shared<TFillData>();
          FLastGridVolume->Assign(**result);
          ShowVolume(**result);
        }
      });
}

void TFrmSurface::GetGridVolume(std::function<bool(const TCoOrd&)> BoundaryTest) {
  const std::unique_ptr<TDataSurfacesGrid> choice = TDlgSurfaceGrid::SurfacesGrid(Surfaces, this);
  if (!choice || !choice->Valid()) return;
  GetGridVolume(choice->Surface[0], choice->Surface[1], choice->Spacing, std::move(BoundaryTest));
}

void TFrmSurface::ShowVolume(const TFillData& FillData) { TDlgVolume::ShowVolume(FillData, this); }

// ======== Node elevations

void TFrmSurface::SetNodeElevations(TListNode3D* Nodes) {
  if (!Nodes || Nodes->Count() == 0) {
    MessageDlg(QStringLiteral("There are no nodes."), mtError, {mbOK});
    return;
  }
  if (!TDlgNodeElevation::Execute(this, NodeElevData(), Surfaces)) return;
  ApplyNodeElevations(*Nodes, NodeElevData());
}

bool TFrmSurface::AskTranslation(TCoOrd& Vector) {
  const std::optional<TCoOrd> vector =
      TDlgCoOrd::Execute(this, TCoOrd(0, 0, 0), QStringLiteral("Translate Data"), QStringLiteral("x Translation"),
                         QStringLiteral("y Translation"), QStringLiteral("z Translation"));
  // On cancel the caller's vector is left as it was.
  if (!vector) return false;
  Vector = *vector;
  return true;
}

bool TFrmSurface::ApplyNodeElevations(TListNode3D& Nodes, const TNodeElev& Choice) {
  // A surface choice without a surface changes nothing (and pushes nothing).
  if (Choice.Option == neoSurface &&
      (!Surfaces || Choice.SurfaceIndex < 0 || Choice.SurfaceIndex >= Surfaces->Count())) {
    MessageDlg(QStringLiteral("No surface was chosen."), mtError, {mbOK});
    return false;
  }
  // The undo step is taken before NodeElevSet, as it has to hold the old elevations.
  UndoRedo->Add(Nodes.GetUndoElevations([this] { UndoRefresh(); }));
  NodeElevSet(Choice, Nodes);
  SetDataChanged(true);
  RefreshDataGrid();
  return true;
}

// Changes elevations without an undo step, which is the caller's part. A delta of -0.5 takes a
// node at 12.5 to 12.0, a value gives all nodes the same z, and a surface choice leaves the work
// to the chosen surface.
void TFrmSurface::NodeElevSet(const TNodeElev& Choice, TListNode3D& Nodes) {
  switch (Choice.Option) {
    case neoDelta:
      for (int i = 0; i < Nodes.Count(); ++i) Nodes.GetNode(i)->CoOrd.z += Choice.ElevDelta;
      break;
    case neoValue:
      for (int i = 0; i < Nodes.Count(); ++i) Nodes.GetNode(i)->CoOrd.z = Choice.ElevValue;
      break;
    case neoSurface:
      if (!Surfaces || Choice.SurfaceIndex < 0 || Choice.SurfaceIndex >= Surfaces->Count()) return;
      Surfaces->GetSurface(Choice.SurfaceIndex)->NodeListElevationOperation(Choice.ElevationOperation(), Nodes);
      break;
  }
  // The elevations were written straight into the nodes, so the surface that owns this list has to
  // be told. It is found by address; a list belonging to no surface, such as a string, matches
  // none.
  if (Surfaces)
    for (int i = 0; i < Surfaces->Count(); ++i)
      if (static_cast<TListNode3D*>(Surfaces->GetNodes(i)) == &Nodes) Surfaces->GetSurface(i)->CoOrdsChanged();
}

// ======== Small operations

void TFrmSurface::ShowValueBoundary(int Index) {
  TListElementSurface* elements = GetActiveElements();
  if (!elements) return;
  std::shared_ptr<TTwoDEdgeList> edges = elements->GetValueBoundary(Index);
  if (!edges) return;
  GLView->MakeCurrent();
  // Shown for one drawing only: the edges are added, the scene is rendered and they are taken out
  // again, so the next redraw no longer has them.
  RDDTM->AddGraphData(edges);
  RenderGraph();
  GLView->MakeCurrent();
  RDDTM->RemoveData(edges.get());
}

// Returns NaN when the dialog is not accepted. Callers must test with std::isnan, as NaN compares
// unequal even to itself.
double TFrmSurface::AskNodeSpacing(const QString& Caption) {
  TDlgNodeSpacing dialog(QStringLiteral("Node Spacing"), this);
  dialog.setWindowTitle(Caption);
  if (dialog.exec() != QDialog::Accepted) return std::nan("");
  return dialog.Spacing();
}

void TFrmSurface::RefreshActiveSurface() {
  if (const ISurfacePtr surface = GetActiveSurface()) {
    GLView->MakeCurrent();
    surface->glSetData();
  }
  Repaint();
}

// The flow actions need at least one entry in ListSW and no work in progress.
void TFrmSurface::UpdateSWModel() { SetFlowActionsEnabled(ListSW && ListSW->Count() > 0 && !GetWorking()); }

void TFrmSurface::RefreshGridAndView() {
  RefreshDataGrid();
  Repaint();
}
