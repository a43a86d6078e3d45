// Node commands of the active surface: the coincident-node check, node
// audits, deletes by area, sorting and elevations; identifying nodes (by
// area, elevation, another surface, connectivity) and manipulating the
// identified ones. Identify commands set the nodes' marks under "Include"
// and clear them under "Exclude"; "Invert" and "Clear" ignore the mode.
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <cmath>

#include "core/CancelOp.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/UndoDataList.h"
#include "core/ui/DlgValue.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "forms/surface/NodeSelection.h"
#include "forms/surface/ui/DlgNodeElevation.h"
#include "geometry/ListNode3DLine.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "views/DlgSurface.h"
#include "views/View.h"

using FrmSurfaceHelpers::TWorking;


// ======== Deleting selected nodes

TArrayBoolean FlagsWhere(int64_t Count, const std::function<bool(int64_t Index)>& Test,
                         const std::atomic<bool>& Cancel, const std::function<void(int Percent)>& Progress) {
  // A zero or negative Count gives n = 0: the loop is skipped, an empty array comes back and the
  // percentage below never divides by zero.
  const size_t n = Count > 0 ? static_cast<size_t>(Count) : 0;
  TArrayBoolean flags(n, 0);
  int shown = -1;
  for (size_t i = 0; i < n; ++i) {
    // Cancel and progress are looked at once in 1024 items to keep the loop cheap. With n = 4096
    // that is at items 0, 1024, 2048 and 3072, reporting 0, 25, 50 and 75 percent; 100 is not
    // reported from here.
    if ((i & 1023) == 0) {
      // A cancel throws away the flags set so far and returns all zeros, so a caller that counts
      // them finds nothing to delete rather than half a selection.
      if (Cancel.load(std::memory_order_relaxed)) return TArrayBoolean(n, 0);
      const int percent = static_cast<int>(100.0 * static_cast<double>(i) / static_cast<double>(n));
      // Skips repeated percentages: with a million items the check at 1024 still gives 0 and makes
      // no call.
      if (percent != shown && Progress) Progress(shown = percent);
    }
    flags[i] = Test(static_cast<int64_t>(i)) ? 1 : 0;
  }
  return flags;
}

bool TFrmSurface::DisposeMarkedNodes(const TArrayBoolean& Marked, std::function<void()> Done) {
  // Done runs once at the end, whether the delete ran, failed or never began.
  struct TDone {
    // Held in a local object so that its destructor covers the early returns below as well as an
    // exception.
    std::function<void()> Proc;
    ~TDone() {
      if (Proc) Proc();
    }
  } done{std::move(Done)};
  const ISurfacePtr surface = GetActiveSurface();
  TListNodeSurface* nodes = GetActiveNodes();
  const int count = CountArrayBoolean(Marked);
  // An empty selection ends here before the user is asked anything. Cancelled selections arrive
  // this way, as all zeros or as an empty array, and Done still runs.
  if (!surface || !nodes || count == 0) return false;
  std::shared_ptr<TUndoListData> undo;
  // The answer also decides the undo: the list returned in undo serves as a yes or no, and is
  // replaced below by one made for nodes and triangles together.
  if (GetDeleteDataAction(count, nodes, undo) == ddaCancel) return false;
  if (undo) {
    // The node list's undo list, made for the whole deletion: the triangles
    // first, then the nodes, undone the other way round.
    undo = std::make_shared<TUndoListData>(true, [this] { UndoRefresh(); }, nodes);
  } else {
    // Without undo nothing records this deletion, so the surface's earlier undo items, which refer
    // to its lists as they were, have to go before the nodes do.
    DisposeSurfaceUndo(surface);
  }
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  // A copy shared with the task, so the caller's array need not outlive this call.
  auto marked = std::make_shared<TArrayBoolean>(Marked);
  const TOnUndo onUndo = [this] { UndoRefresh(); };
  RunSurfaceTaskWork(
      {surface}, {},
      [surface, undo, marked, progress, onUndo](std::atomic<bool>&) {
        // The deletion is one pass over each list: it is not cancelled.
        if (undo)
          surface->DisposeMarkedNodesUndo(onUndo, *undo, nullptr, *marked, progress);
        else
          surface->DisposeMarkedNodesNoUndo(*marked, progress);
      },
      [this, surface, undo, progress, done = done.Proc] {
        // Pushed also after a failure: it holds what went out.
        if (undo && undo->Count() > 0) UndoRedo->Add(undo);
        // This step runs on the UI thread, where the GL context, the grid and the undo list may be
        // used; the task itself touches only the surface and the progress.
        progress->Finalise();
        // The upload in glSetData goes to whichever GL context is current, so the view's own is
        // selected first.
        GLView->MakeCurrent();
        surface->glSetData();
        RefreshDataGrid();
        SetDataChanged(true);
        if (done) done();
      });
  // Cleared only after the call has returned: if it throws, the destructor still runs Done, and if
  // it succeeds Done is not run twice.
  done.Proc = nullptr;  // the task's last step runs it
  return true;
}

// Works in two tasks. The first finds the coincident nodes and can be cancelled; its last step
// hands the flags to DisposeMarkedNodes, which asks how to delete and starts the second.
void TFrmSurface::actDuplicateNodeCheckExecute() {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface || !GetActiveNodes()) return;
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  auto marked = std::make_shared<TArrayBoolean>();
  RunSurfaceTaskWork(
      {surface}, CoincidentNodesCancelQuestion,
      [surface, marked, progress](std::atomic<bool>& Cancel) {
        TSelectNode select = snUser;
        *marked = surface->GetNodesSurface()->GetCoincidentNodes(select, progress, &Cancel);
        // An emptied array counts as zero marked nodes, so after a cancel the delete ends before
        // its question.
        if (Cancel.load()) marked->clear();
      },
      [this, marked, progress] {
        progress->Finalise();
        // Its delete is the command's one undo item.
        DisposeMarkedNodes(*marked, [this] {
          RefreshDataGrid();
          glSetDataSurface();
        });
      });
}

// ======== Node audits

bool TFrmSurface::ConfirmNodeAudit() {
  const ISurfacePtr surface = GetActiveSurface();
  // With fewer than two nodes there is no pair to compare, and the audit is dropped without a
  // message.
  if (!surface || surface->GetNodesSurface()->Count() < 2) return false;
  TListElementSurface* elements = surface->GetElements();
  // Without triangles nothing is lost by triangulating again, so the warning is not shown and the
  // audit goes ahead.
  if (!elements || elements->Count() == 0) return true;
  return MessageDlg(QStringLiteral("The surface will be re-triangulated following the Node audit. ") +
                        QStringLiteral("You will not be able to undo this operation.") + QStringLiteral("\n") +
                        QStringLiteral("Do you want to continue?"),
                    mtWarning, {mbYes, mbNo}) == mrYes;
}

// Test picks the nodes to audit: actNodeAuditAllExecute passes null for no restriction, the area
// commands pass a comparison against their boundary. Callers ask ConfirmNodeAudit first, since
// this method discards the surface's undo items without a question.
void TFrmSurface::AuditNodes(const TNodeValid& Test) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  DisposeSurfaceUndo(surface);
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  TListElementSurface* elements = surface->GetElements();
  const bool visible = elements->GetVisible();
  // The triangles are hidden while the task replaces them; the earlier state is kept in visible
  // and put back by restore.
  elements->SetVisible(false);
  // Shared by the normal end and the exception path, so the triangles cannot stay hidden after
  // either. The captures are copies because the task's last step uses them too.
  const auto restore = [this, surface, visible, progress] {
    // The list is fetched again rather than captured, as the audit triangulates anew.
    if (TListElementSurface* list = surface->GetElements()) list->SetVisible(visible);
    RefreshDataGrid();
    GLView->MakeCurrent();
    surface->glSetData();
    Repaint();
    progress->Finalise();
  };
  try {
    // The spacing is asked on the UI thread from the task; a cancel keeps
    // the nodes audited so far (the audit asks) and triangulates again.
    RunSurfaceTaskWork(
        {surface}, NodeAuditCancelQuestion,
        [surface, Test, progress](std::atomic<bool>& Cancel) { surface->AuditNodes(&Cancel, Test, progress); },
        [this, restore] {
          SetDataChanged(true);
          restore();
        });
  } catch (...) {
    // Reached when the call itself throws: the display is put back, and the error goes on to the
    // command's caller without the data being reported as changed here.
    restore();
    throw;
  }
}

void TFrmSurface::actNodeAuditAllExecute() {
  if (!ConfirmNodeAudit()) return;
  AuditNodes(nullptr);
}

void TFrmSurface::AuditNodesArea(TInElement Test) {
  if (!ConfirmNodeAudit()) return;
  TListNode3DLine* line = GetUserLine(Action(QStringLiteral("actAreaLines")));
  // A line encloses something only when it is an area; with an open line neither inside nor
  // outside has a meaning, so the command stops with a message.
  if (!line || !line->IsArea()) {
    MessageDlg(QStringLiteral("No boundary was defined."), mtInformation, {mbOK});
    return;
  }
  // The task reads its own copy: the page's line may go meanwhile.
  const std::shared_ptr<TListNode3DLine> area = CopyLine(*line);
  // PointInArea returns a position, not a yes or no, and is compared with ieIn or ieOut. A node
  // exactly on the boundary matches neither and is left out by both commands.
  AuditNodes([area, Test](const TNode& Node) { return area->PointInArea(Node.CoOrd) == Test; });
}

void TFrmSurface::actNodeAuditInsideAreaExecute() { AuditNodesArea(ieIn); }
void TFrmSurface::actNodeAuditOutsideAreaExecute() { AuditNodesArea(ieOut); }

// ======== Deletes by area, identified nodes

bool TFrmSurface::DeleteNodesArea(const TListNode3DLine& Area, TInElement Test) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface || !GetActiveNodes()) return false;
  // The caller's line is a page object that may change or go while the task runs, so the test uses
  // a copy kept alive by the lambda.
  const std::shared_ptr<TListNode3DLine> area = CopyLine(Area);
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  auto marked = std::make_shared<TArrayBoolean>();
  // The nodes are chosen on the task (a cancel chooses none and changes
  // nothing); the delete follows as a task of its own once the user chose
  // how to delete.
  RunSurfaceTaskWork(
      {surface}, NodeDeleteCancelQuestion,
      [surface, area, Test, marked, progress](std::atomic<bool>& Cancel) {
        progress->UpdateStatus(QStringLiteral("Selecting nodes..."));
        // The flags are indexed like the node list, so flag i must still belong to node i when
        // DisposeMarkedNodes uses them in the last step.
        const TListNodeSurface* nodes = surface->GetNodesSurface();
        // Nodes on the boundary are deleted by neither command.
        *marked = FlagsWhere(
            nodes->Count(),
            [&](int64_t Index) { return area->PointInArea(nodes->GetNode(static_cast<int>(Index))->CoOrd) == Test; },
            Cancel, [progress](int Percent) { progress->SetProgress(Percent); });
      },
      [this, marked, progress] {
        progress->Finalise();
        DisposeMarkedNodes(*marked, [this] {
          glSetDataSurface();
          Repaint();
        });
      });
  // True means that the selection was started, not that nodes were deleted: a cancel, an empty
  // selection or the user's answer can still end it without a change.
  return true;
}

void TFrmSurface::actNodeDeleteInsideAreaExecute() {
  if (!GetActiveNodes()) return;
  // No line from the user means no deletion and no message.
  if (TListNode3DLine* area = GetUserLine(Action(QStringLiteral("actAreaLines")))) DeleteNodesArea(*area, ieIn);
}

void TFrmSurface::actNodeDeleteOutsideAreaExecute() {
  if (!GetActiveNodes()) return;
  if (TListNode3DLine* area = GetUserLine(Action(QStringLiteral("actAreaLines")))) DeleteNodesArea(*area, ieOut);
}

void TFrmSurface::actNodeIDDeleteExecute() {
  TListNodeSurface* nodes = GetActiveNodes();
  if (!nodes) return;
  // Taken once and used for both the triangles and the nodes, so the two always speak of the same
  // selection.
  const TArrayBoolean marked = nodes->GetMarkedArray();
  nodes->MarkElements(marked);
  DisposeMarkedNodes(marked, [this] {
    // Done runs on every path of DisposeMarkedNodes, so the marks on the triangles are cleared
    // even when the user declines the delete.
    if (TListElementSurface* elements = GetActiveElements()) elements->ClearMarked();
    glSetDataSurface();
    RefreshDataGrid();
  });
}

// ======== Sorting and elevations

void TFrmSurface::mnuNodesSortAscendingClick() {
  if (TListNodeSurface* nodes = GetActiveNodes()) {
    nodes->SortAscending();
    // The grid shows the nodes only on their own page; on another page the new order needs no
    // refresh.
    if (Action(QStringLiteral("actNodes"))->isChecked()) RefreshDataGrid();
  }
}

void TFrmSurface::mnuNodesSortDescendingClick() {
  if (TListNodeSurface* nodes = GetActiveNodes()) {
    nodes->SortDescending();
    if (Action(QStringLiteral("actNodes"))->isChecked()) RefreshDataGrid();
  }
}

void TFrmSurface::mnpSetNodeElevationsClick() {
  // The pop-up belongs to the data grid shared by the pages, so the checked page decides whether
  // the active surface's nodes or the active string's points are set.
  if (Action(QStringLiteral("actNodes"))->isChecked()) {
    SetNodeElevations(GetActiveNodes());
    glSetDataSurface();
  } else if (Action(QStringLiteral("actStrings"))->isChecked() && StringArray) {
    TDTMString* string = StringArray->ActiveData();
    SetNodeElevations(string);
    // There may be no active string, in which case there is no GL data to send.
    if (string) {
      GLView->MakeCurrent();
      string->glSetData();
    }
  }
  Repaint();
  RefreshDataGrid();
}

// ======== Identify

void TFrmSurface::SetIDMode(TAddMode Mode) {
  QAction* include = Action(QStringLiteral("actNodeIDInclude"));
  QAction* exclude = Action(QStringLiteral("actNodeIDExclude"));
  // Both checks are set on each call, because Qt has already toggled the clicked entry: choosing
  // the current mode again would otherwise leave it unchecked.
  include->setChecked(Mode == amInclude);
  exclude->setChecked(Mode == amExclude);
  // The mode is kept in the node list, so it belongs to one surface, and the menu checks have to
  // follow when another surface becomes active.
  if (TListNodeSurface* nodes = GetActiveNodes()) nodes->IDMode = Mode;
}

void TFrmSurface::actNodeIDIncludeExecute() {
  if (GetActiveNodes()) SetIDMode(amInclude);
}

void TFrmSurface::actNodeIDExcludeExecute() {
  if (GetActiveNodes()) SetIDMode(amExclude);
}

// Reads the mode back from the active node list each time the identify menu opens. With no active
// surface both entries are unchecked.
void TFrmSurface::UpdateIDModeChecks() {
  TListNodeSurface* nodes = GetActiveNodes();
  Action(QStringLiteral("actNodeIDInclude"))->setChecked(nodes && nodes->IDMode == amInclude);
  Action(QStringLiteral("actNodeIDExclude"))->setChecked(nodes && nodes->IDMode == amExclude);
}

// Common frame of the quick identify commands: Identify runs here on the UI thread, and before
// this method returns, so a caller may capture its arguments by reference. It is not called when
// there is no active node list.
void TFrmSurface::IdentifyNodes(const QString& Status, const std::function<void(TListNodeSurface&)>& Identify) {
  TListNodeSurface* nodes = GetActiveNodes();
  if (!nodes) return;
  TWorking working(*this);
  SetStatusMessage(Status);
  struct TEnd {
    TFrmSurface* Form;
    // Runs also when Identify throws. Being declared after working, it is destroyed first, so the
    // status, grid and view are updated while the working state still holds.
    ~TEnd() {
      Form->ClearStatusMessage();
      Form->RefreshDataGrid();
      Form->Repaint();
    }
  } end{this};
  // The identify step may send marks to GL buffers, as the clear command does, and needs the
  // view's context for that.
  GLView->MakeCurrent();
  Identify(*nodes);
}

void TFrmSurface::IdentifyNodesArea(const TListNode3DLine& Area, bool Inside) {
  // An open line is ignored without a message and leaves the marks alone.
  if (!Area.IsArea()) return;
  IdentifyNodes(QString(), [&Area, Inside](TListNodeSurface& Nodes) {
    if (Inside)
      Nodes.IDInBoundary(&Area);
    else
      Nodes.IDOutsideBoundary(&Area);
  });
}

void TFrmSurface::IdentifyAreaCommand(bool Inside) {
  TListNodeSurface* nodes = GetActiveNodes();
  if (!nodes || nodes->Count() == 0) {
    MessageDlg(Inside ? QStringLiteral("There are no nodes.") : QStringLiteral("There are no nodes to identify"),
               mtInformation, {mbOK});
    return;
  }
  // The message stands while the user supplies the line. TEnd removes it on both outcomes, a line
  // or none.
  SetStatusMessage(Inside ? QStringLiteral("Identify nodes in area") : QStringLiteral("Identify nodes outside area"));
  struct TEnd {
    TFrmSurface* Form;
    ~TEnd() { Form->ClearStatusMessage(); }
  } end{this};
  if (TListNode3DLine* area = GetUserLine(Action(QStringLiteral("actAreaLines")))) IdentifyNodesArea(*area, Inside);
}

void TFrmSurface::actNodeIDInsideAreaExecute() { IdentifyAreaCommand(true); }
void TFrmSurface::actNodeIDOutsideAreaExecute() { IdentifyAreaCommand(false); }

// One bound is enough for the open ranges. With bounds 5 and 10, etLess tests against 5, etGreater
// against 10 and etBetween uses both; the bound not needed is ignored.
void TFrmSurface::IdentifyNodesElevation(TElevationTest Test, double MinElevation, double MaxElevation) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  IdentifyNodes(QStringLiteral("Identify nodes based on elevation"), [&](TListNodeSurface&) {
    switch (Test) {
      case etLess:
        surface->SelectNodesElevationLess(MinElevation);
        break;
      case etBetween:
        surface->SelectNodesElevationBetween(MinElevation, MaxElevation);
        break;
      case etGreater:
        surface->SelectNodesElevationGreater(MaxElevation);
        break;
    }
  });
}

void TFrmSurface::actNodeIDNoElementExecute() {
  IdentifyNodes(QStringLiteral("Identify nodes not connected to an element"),
                [](TListNodeSurface& Nodes) { Nodes.IDNoElement(); });
}

void TFrmSurface::actNodeIDInvertExecute() {
  IdentifyNodes(QStringLiteral("Inverting identified node list"), [](TListNodeSurface& Nodes) { Nodes.IDInvert(); });
}

void TFrmSurface::actNodeIDAllExecute() {
  IdentifyNodes(QStringLiteral("Identifying all nodes"), [](TListNodeSurface& Nodes) { Nodes.IDSelectAll(); });
}

void TFrmSurface::actNodeIDClearExecute() {
  IdentifyNodes(QStringLiteral("Clearing Identified Node List"), [](TListNodeSurface& Nodes) {
    // The marks are cleared in the nodes first and then sent to the GL buffer, in that order, or
    // the view would go on showing the old ones.
    Nodes.IDClear();
    Nodes.glVBOIDSetData();
  });
}

void TFrmSurface::actNodeIDAboveSurfaceExecute() { IdentifySurfaceCommand(true); }
void TFrmSurface::actNodeIDBelowSurfaceExecute() { IdentifySurfaceCommand(false); }

void TFrmSurface::IdentifySurfaceCommand(bool Above) {
  if (!GetActiveSurface()) return;
  const ISurfacePtr other = TDlgSurface::Surface(Surfaces);
  // No surface chosen in the dialog ends the command without a change.
  if (!other) return;
  IdentifyNodesSurface(other, Above);
}

// Compares the active surface's nodes with the elevation of Other at the same place. The
// comparison runs on a task, and the marks are set in its last step on the UI thread. True means
// only that the task was started.
bool TFrmSurface::IdentifyNodesSurface(const ISurfacePtr& Other, bool Above) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface || !Other) return false;
  // Against itself a surface gives no useful answer, as its nodes lie on it.
  if (Other == surface) {
    MessageDlg(QStringLiteral("The Surface must differ from the Active Surface."), mtError, {mbOK});
    return false;
  }
  TListNodeSurface* nodes = surface->GetNodesSurface();
  const int count = nodes->Count();
  // The task works on this snapshot of the co-ordinates and writes to chosen, so it does not go
  // through the node list itself.
  auto coords = std::make_shared<std::vector<TCoOrd>>(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) (*coords)[static_cast<size_t>(i)] = nodes->GetNode(i)->CoOrd;
  auto chosen = std::make_shared<TArrayBoolean>(static_cast<size_t>(count), 0);
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  RunSurfaceTaskWork(
      {surface, Other}, NodeIdentifyCancelQuestion,
      [Other, coords, chosen, progress, Above](std::atomic<bool>& Cancel) {
        *chosen = PointsAboveOrBelow(*coords, *Other, Above, Cancel,
                                     [progress](int Percent) { progress->SetProgress(Percent); });
      },
      [this, surface, chosen, progress] {
        progress->Finalise();
        TListNodeSurface* list = surface->GetNodesSurface();
        // Read when the result arrives: the mode in force then decides whether the chosen nodes
        // are marked or unmarked.
        const bool mark = list->IDMode == amInclude;
        // Bounds the loop by both sizes, should the list have a different length from the one that
        // was copied.
        const int n = std::min(list->Count(), static_cast<int>(chosen->size()));
        for (int i = 0; i < n; ++i)
          if ((*chosen)[static_cast<size_t>(i)]) list->GetNode(i)->Marked = mark;
        GLView->MakeCurrent();
        list->glVBOIDSetData();
        RefreshDataGrid();
        Repaint();
      });
  return true;
}

// Copies the co-ordinates and the closed flag, which the area test on a task needs; other
// properties of the line are not carried over.
std::shared_ptr<TListNode3DLine> CopyLine(const TListNode3DLine& Line) {
  auto copy = std::make_shared<TListNode3DLine>();
  for (int i = 0; i < Line.Count(); ++i) copy->AddData(Line.GetNode(i)->CoOrd);
  copy->SetClosed(Line.Closed());
  return copy;
}

TArrayBoolean PointsAboveOrBelow(std::span<const TCoOrd> Points, const ISurface& Other, bool Above,
                                 const std::atomic<bool>& Cancel, const std::function<void(int Percent)>& Progress) {
  // The result has one flag for each point in the same order, which lets IdentifyNodesSurface
  // apply it by index. Cancel and progress follow the pattern of FlagsWhere, including all zeros
  // after a cancel.
  const size_t n = Points.size();
  TArrayBoolean chosen(n, 0);
  int shown = -1;
  for (size_t i = 0; i < n; ++i) {
    if ((i & 1023) == 0) {
      if (Cancel.load(std::memory_order_relaxed)) return TArrayBoolean(n, 0);
      const int percent = static_cast<int>(100.0 * static_cast<double>(i) / static_cast<double>(n));
      if (percent != shown && Progress) Progress(shown = percent);
    }
    const TCoOrd& p = Points[i];
    const double e = Other.Elevation(p);
    // NaN means that Other has no elevation at this place, for example outside its triangles. Such
    // points, and those level with the surface, are chosen neither as above nor as below.
    if (std::isnan(e) || SameValue(p.z, e)) continue;
    // Above asks for a margin of 0.0001: with e = 10 a point at 10.00005 is not chosen, one at 11
    // is. Below has no margin of its own beyond the equality test.
    chosen[i] = Above ? p.z > e + 0.0001 : e > p.z;
  }
  return chosen;
}

// ======== Manipulating identified nodes

void TFrmSurface::actNodeIDSetConstantElevationExecute() {
  if (!GetActiveSurface()) {
    MessageDlg(QStringLiteral("No nodes have been selected"), mtInformation, {mbOK});
    return;
  }
  SetStatusMessage(QStringLiteral("ID Nodes - Set Constant Elevation"));
  // The infinite limits accept every finite elevation, negative ones included. NaN stands for no
  // value entered, which the test below relies on.
  const double value = TDlgValue::GetValue(QStringLiteral("Set Node Elevation"), QStringLiteral("Elevation"), 0,
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::infinity());
  ClearStatusMessage();
  if (!std::isnan(value)) SetIDNodesElevation(value);
}

void TFrmSurface::SetIDNodesElevation(double Elevation) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  {
    TWorking working(*this);
    // The inner block ends the working state once the elevations are set, before the surface is
    // told and the display refreshed.
    surface->GetNodesSurface()->IDSetElevation(Elevation);
  }
  // The surface has to learn of the moved nodes before glSetDataSurface sends its data to the
  // view.
  surface->CoOrdsChanged();
  SetDataChanged(true);
  glSetDataSurface();
  RefreshDataGrid();
}

void TFrmSurface::actNodeIDElevationExecute() {
  if (!GetActiveNodes()) return;
  SetStatusMessage(QStringLiteral("Identify nodes based on elevation"));
  const std::optional<TDlgNodeSelectElev::TResult> range = TDlgNodeSelectElev::Execute(this);
  ClearStatusMessage();
  // An empty optional means that the dialog was left without a choice, so the marks stay as they
  // are.
  if (!range) return;
  // Translates the dialog's range into the test used by IdentifyNodesElevation; whatever is
  // neither less nor between is taken as greater.
  const TElevationTest test = range->Range == nserLess      ? etLess
                              : range->Range == nserBetween ? etBetween
                                                            : etGreater;
  IdentifyNodesElevation(test, range->MinElevation, range->MaxElevation);
}

void TFrmSurface::actNodeIDAdjustCoOrdExecute() {
  if (!GetActiveSurface()) {
    MessageDlg(QStringLiteral("No nodes have been selected"), mtInformation, {mbOK});
    return;
  }
  SetStatusMessage(QStringLiteral("ID Nodes - Adjust Co-ordinates"));
  // The three values are offsets added to the identified nodes, not a new position, so the dialog
  // starts at zero, which moves nothing.
  const std::optional<TCoOrd> delta =
      TDlgCoOrd::Execute(this, TCoOrd(0, 0, 0), QStringLiteral("Coordinate Delta"), QStringLiteral("X Co-Ordinate"),
                         QStringLiteral("Y Co-Ordinate"), QStringLiteral("Z Co-Ordinate"));
  ClearStatusMessage();
  if (delta) AdjustIDNodes(*delta);
}

// Unlike an elevation, the offset can also move nodes sideways. CoOrdsChanged therefore follows
// the move and comes before the surface data is sent again.
void TFrmSurface::AdjustIDNodes(const TCoOrd& Delta) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  TWorking working(*this);
  GLView->MakeCurrent();
  surface->GetNodesSurface()->IDAdjustCoOrd(Delta);
  surface->CoOrdsChanged();
  SetDataChanged(true);
  glSetDataSurface();
  RefreshDataGrid();
}

void TFrmSurface::mniVisibleNodesIDClick() {
  // Switches the display of the marks only; the marks themselves stay and still take part in the
  // commands.
  if (TListNodeSurface* nodes = GetActiveNodes()) nodes->SetIDVisible(!nodes->GetIDVisible());
  Repaint();
}

// ======== Menus, tool sheets and wiring of the node and triangle commands

void TFrmSurface::CreateNodeElementCommands() {
  // Ties a command to its action, creating the action when it is missing, and takes the name off
  // the unbuilt list. The click goes through RunCommand, with BeforeCommand ahead of the command
  // itself.
  const auto built = [this](const QString& Name, std::function<void()> Command) {
    QAction* action = Action(Name);
    // The fallback text is the name without its first three letters: "actNodeIDAll" gives
    // "NodeIDAll". The captions below are set first, so the actions named here already exist.
    if (!action) action = MakeAction(Name, Name.mid(3));
    FUnbuilt.remove(Name);
    // Command is captured by value because the connection outlives this call. The inner lambda may
    // hold a reference, being used within the click.
    connect(action, &QAction::triggered, this, [this, Command] {
      RunCommand([this, &Command] {
        BeforeCommand();
        Command();
      });
    });
    return action;
  };
  // Sets texts on an existing action or creates it, and returns it so that a caller can keep it,
  // as is done with audit.
  const auto caption = [this](const QString& Name, const QString& Text, const QString& Hint) {
    QAction* action = Action(Name);
    if (!action) action = MakeAction(Name, Text, Hint);
    action->setText(Text);
    action->setToolTip(Hint);
    action->setStatusTip(Hint);
    return action;
  };
  // Captions and hints.
  caption("actDuplicateNodeCheck", "Duplicate Node Check", "Check for Coincident Nodes");
  caption("actNodeAuditAll", "All", "Audit All Nodes");
  caption("actNodeAuditInsideArea", "Inside Area", "Audit Nodes Inside Area");
  caption("actNodeAuditOutsideArea", "Outside Area", "Audit Nodes Outside Area");
  caption("actNodeDeleteInsideArea", "Inside Area", "Delete Nodes Inside Area");
  caption("actNodeDeleteOutsideArea", "Outside Area", "Delete Nodes Outside Area");
  caption("actNodeIDInclude", "Include", "Include Nodes");
  caption("actNodeIDExclude", "Exclude", "Exclude Nodes");
  caption("actNodeIDInsideArea", "Inside Area", "Identify Nodes Inside Area");
  caption("actNodeIDOutsideArea", "Outside Area", "Identify Nodes Outside Area");
  // The small i in this name is repeated where the command is built and where the menu is filled.
  // Names are looked up as strings, so the three must change together.
  caption("actNodeiDElevation", "Elevation", "Identify Nodes Based on Elevation");
  caption("actNodeIDNoElement", "No Element", "Identify Nodes with No Element");
  caption("actNodeIDBelowSurface", "Below Surface", "Identify Nodes Below Surface");
  caption("actNodeIDAboveSurface", "Above Surface", "Identify Nodes Above Surface");
  caption("actNodeIDInvert", "Invert", "Invert Identified and Non-identified Nodes");
  caption("actNodeIDAll", "All", "Identify All Nodes");
  caption("actNodeIDSetConstantElevation", "Set Elevation", "Set Identified Node Elevations to a Specified Elevation");
  caption("actNodeIDAdjustCoOrd", "Adjust Coordinate", "Adjust Identified Node Co-ordinates");
  caption("actElementDeleteIdentifiedNodes", "Deletee Elements", "Delete Elements Connected to Identified Nodes");
  caption("actNodeIDDelete", "Delete", "Delete Identified Nodes");
  caption("actNodeIDClear", "Clear", "Clear Identified Nodes");
  caption("actNodeIDShow", "Show Marked", "Show Marked");
  caption("actElementSwapDiagonal", "Swap Diagonal", "Swap Element Diagonal");
  caption("actElementAdd", "Add", "Add Element");
  caption("actElementDeleteSingle", "Single", "Delete Single Element");
  caption("actElementDeleteLine", "Line", "Delete Elements Cut by Line");
  caption("actElementDeleteAreaInside", "Inside Area", "Delete Elements Inside Area");
  caption("actElementDeleteAreaOutside", "Outside Area", "Delete Elements Outside Area");
  caption("actElementDeleteAll", "All", "Delete All Elements");
  caption("actElementRefineArea", "Area", "Refine Elements in Area");
  caption("actElementRefineAll", "All", "Refine All Elements");
  caption("actTriangulate", "Triangulate", "Triangulate Elements");
  QAction* audit = caption("actElementAuditBoundary", "Audit Boundary Elements", "Audit boundary elements");
  // These entries show a state or a mode and need a check mark. They are not put in an exclusive
  // group; SetIDMode keeps Include and Exclude apart by hand.
  for (const char* name : {"actNodeIDInclude", "actNodeIDExclude", "actElementAdd", "actElementSwapDiagonal",
                           "actElementDeleteSingle", "actNodeIDShow"})
    Action(name)->setCheckable(true);
  Action("actNodeIDInclude")->setChecked(true);

  // Each name must match one captioned above. A name left out here gets no handler in this method
  // and stays on the unbuilt list if it was there.
  built("actDuplicateNodeCheck", [this] { actDuplicateNodeCheckExecute(); });
  built("actNodeAuditAll", [this] { actNodeAuditAllExecute(); });
  built("actNodeAuditInsideArea", [this] { actNodeAuditInsideAreaExecute(); });
  built("actNodeAuditOutsideArea", [this] { actNodeAuditOutsideAreaExecute(); });
  built("actNodeDeleteInsideArea", [this] { actNodeDeleteInsideAreaExecute(); });
  built("actNodeDeleteOutsideArea", [this] { actNodeDeleteOutsideAreaExecute(); });
  built("actNodeIDInclude", [this] { actNodeIDIncludeExecute(); });
  built("actNodeIDExclude", [this] { actNodeIDExcludeExecute(); });
  built("actNodeIDInsideArea", [this] { actNodeIDInsideAreaExecute(); });
  built("actNodeIDOutsideArea", [this] { actNodeIDOutsideAreaExecute(); });
  built("actNodeIDNoElement", [this] { actNodeIDNoElementExecute(); });
  built("actNodeIDBelowSurface", [this] { actNodeIDBelowSurfaceExecute(); });
  built("actNodeIDAboveSurface", [this] { actNodeIDAboveSurfaceExecute(); });
  built("actNodeIDInvert", [this] { actNodeIDInvertExecute(); });
  built("actNodeIDAll", [this] { actNodeIDAllExecute(); });
  built("actNodeIDClear", [this] { actNodeIDClearExecute(); });
  built("actNodeIDSetConstantElevation", [this] { actNodeIDSetConstantElevationExecute(); });
  built("actNodeIDDelete", [this] { actNodeIDDeleteExecute(); });
  built("actNodeIDShow", [this] { mniVisibleNodesIDClick(); });
  built("actElementDeleteIdentifiedNodes", [this] { actElementDeleteIdentifiedNodesExecute(); });
  built("actElementAdd", [this] { actElementAddExecute(); });
  built("actElementSwapDiagonal", [this] { actElementSwapDiagonalExecute(); });
  built("actElementDeleteSingle", [this] { actElementDeleteSingleExecute(); });
  built("actElementDeleteLine", [this] { actElementDeleteLineExecute(); });
  built("actElementDeleteAreaInside", [this] { actElementDeleteAreaInsideExecute(); });
  built("actElementDeleteAreaOutside", [this] { actElementDeleteAreaOutsideExecute(); });
  built("actElementDeleteAll", [this] { actElementDeleteAllExecute(); });
  built("actElementRefineArea", [this] { actElementRefineAreaExecute(); });
  built("actElementRefineAll", [this] { actElementRefineAllExecute(); });
  built("actTriangulate", [this] { actTriangleExecute(); });
  built("actNodeiDElevation", [this] { actNodeIDElevationExecute(); });
  built("actNodeIDAdjustCoOrd", [this] { actNodeIDAdjustCoOrdExecute(); });
  built("actElementAuditBoundary", [this] { actElementAuditBoundaryExecute(); });
  // The summary box is toggled from the View menu; left among the unbuilt
  // commands it stayed hidden, disabled and without its caption, so a user
  // who closed the box could never get it back.
  QAction* summary = Action("actResultSummaryView");
  FUnbuilt.remove(QStringLiteral("actResultSummaryView"));
  summary->setText(QStringLiteral("Result Summary"));
  summary->setCheckable(true);
  summary->setEnabled(true);
  // Connected directly rather than through built, so BeforeCommand is not called when the summary
  // is toggled.
  connect(summary, &QAction::triggered, this, [this] { RunCommand([this] { actResultSummaryViewExecute(); }); });
  // The sort entries are plain menu commands made here; they too run without BeforeCommand.
  QAction* ascending = MakeAction("mnuNodesSortAscending", "Ascending");
  QAction* descending = MakeAction("mnuNodesSortDescending", "Descending");
  connect(ascending, &QAction::triggered, this, [this] { RunCommand([this] { mnuNodesSortAscendingClick(); }); });
  connect(descending, &QAction::triggered, this, [this] { RunCommand([this] { mnuNodesSortDescendingClick(); }); });
  // The grid's pop-up.
  QAction* elevations = MakeAction("mnpSetNodeElevations", "Set Node Elevations");
  connect(elevations, &QAction::triggered, this, [this] { RunCommand([this] { mnpSetNodeElevationsClick(); }); });
  pmDataGrid->addAction(elevations);

  // "Surface": the commands move out of the flat list into their menus.
  const auto move = [this](QMenu* Menu, const QStringList& Names) {
    for (const QString& name : Names) {
      QAction* action = Action(name);
      // An action can sit in several menus at once, so without the removal the command would show
      // both in the flat list and in its sub-menu. Removing does not delete it.
      mnuSurfaceModel->removeAction(action);
      Menu->addAction(action);
    }
  };
  QMenu* nodes = new QMenu(QStringLiteral("Nodes"), this);
  nodes->setObjectName("mniSMNodes");
  QMenu* elements = new QMenu(QStringLiteral("Elements"), this);
  elements->setObjectName("mniSMElements");
  QMenu* identifyManipulate = new QMenu(QStringLiteral("Identify and Manipulate"), this);
  identifyManipulate->setObjectName("mniIDNodes");
  // Fetched before anything is inserted or moved. Each insertion goes directly before this entry,
  // so the sub-menus end up in call order: Elements, Nodes, Identify and Manipulate. In an empty
  // menu the null makes Qt append them.
  QAction* first = mnuSurfaceModel->actions().isEmpty() ? nullptr : mnuSurfaceModel->actions().first();
  mnuSurfaceModel->insertMenu(first, elements);
  mnuSurfaceModel->insertMenu(first, nodes);
  mnuSurfaceModel->insertMenu(first, identifyManipulate);
  // Replaces the caption given above. The tool sheet uses the same action and shows this text as
  // well.
  Action("actDuplicateNodeCheck")->setText(QStringLiteral("Coincident Node Check"));
  move(nodes, {"actDuplicateNodeCheck"});
  QMenu* auditMenu = nodes->addMenu(QStringLiteral("Audit"));
  move(auditMenu, {"actNodeAuditAll", "actNodeAuditInsideArea", "actNodeAuditOutsideArea"});
  QMenu* deleteMenu = nodes->addMenu(QStringLiteral("Delete"));
  move(deleteMenu, {"actNodeDeleteInsideArea", "actNodeDeleteOutsideArea"});
  QMenu* sort = nodes->addMenu(QStringLiteral("Sort"));
  sort->addAction(ascending);
  sort->addAction(descending);
  QMenu* identify = identifyManipulate->addMenu(QStringLiteral("Identify"));
  move(identify, {"actNodeIDInclude", "actNodeIDExclude"});
  identify->addSeparator();
  move(identify, {"actNodeIDInsideArea", "actNodeIDOutsideArea", "actNodeiDElevation", "actNodeIDNoElement",
                  "actNodeIDBelowSurface", "actNodeIDAboveSurface", "actNodeIDInvert", "actNodeIDAll",
                  "actNodeIDClear"});
  QMenu* manipulate = identifyManipulate->addMenu(QStringLiteral("Manipulate"));
  move(manipulate, {"actNodeIDSetConstantElevation", "actNodeIDAdjustCoOrd", "actElementDeleteIdentifiedNodes",
                    "actNodeIDDelete"});
  move(identifyManipulate, {"actNodeIDShow"});
  // The active surface may have changed since the menu was last open, and each node list has its
  // own mode.
  connect(identifyManipulate, &QMenu::aboutToShow, this, [this] { UpdateIDModeChecks(); });
  move(elements, {"actTriangulate", "actElementAdd", "actElementSwapDiagonal"});
  QMenu* deleteElements = elements->addMenu(QStringLiteral("Delete"));
  move(deleteElements, {"actElementDeleteSingle", "actElementDeleteLine", "actElementDeleteAreaInside",
                        "actElementDeleteAreaOutside", "actElementDeleteAll"});
  QMenu* refine = elements->addMenu(QStringLiteral("Refine"));
  move(refine, {"actElementRefineArea", "actElementRefineAll"});
  // Added last so that it stands after the Delete and Refine sub-menus.
  elements->addAction(audit);
  // The "Surface" menu's sub-menus only while the form is idle.
  connect(mnuSurfaceModel, &QMenu::aboutToShow, this, [this, nodes, elements, identifyManipulate] {
    // Checked each time the menu opens, since the working state changes between openings.
    // Disabling the sub-menu entry keeps everything under it out of reach during a task.
    for (QMenu* menu : {nodes, elements, identifyManipulate, mniSMVolumes}) menu->setEnabled(!GetWorking());
  });

  // The node and element tool sheets.
  const auto sheet = [this](QWidget* Sheet, const QStringList& Names) {
    // The bar shows the same action objects as the menus, so texts, check marks and enabled states
    // agree without extra code.
    auto* bar = new QToolBar(Sheet);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const QString& name : Names) bar->addAction(Action(name));
    auto* layout = new QHBoxLayout(Sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    // The stretch takes up the spare width and keeps the buttons at the start of the sheet.
    layout->addStretch();
  };
  // The sheets carry a selection of the commands. Their names must exist by now, which is why they
  // are filled after the captions and connections.
  sheet(tsNode, {"actDuplicateNodeCheck", "actNodeIDInclude", "actNodeIDExclude", "actNodeIDInsideArea",
                 "actNodeIDOutsideArea", "actNodeIDAll", "actNodeIDInvert", "actNodeIDClear", "actNodeIDDelete"});
  sheet(tsElement, {"actTriangulate", "actElementAdd", "actElementSwapDiagonal", "actElementDeleteSingle",
                    "actElementDeleteAreaInside", "actElementDeleteAreaOutside", "actElementRefineAll"});
}
