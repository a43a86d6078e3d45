// Triangle (element) commands of the active surface: the mouse tools, deletes
// by line, area, identified nodes or all, refinement, triangulation and the
// boundary audit. Deletes are undoable; triangulation and the audit cannot be
// undone and first drop the undo items that name the surface.
#include <cmath>

#include "core/Platform.h"
#include "core/UndoListData.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "forms/surface/NodeSelection.h"
#include "forms/surface/ui/FrmBoundaryAudit.h"
#include "geometry/ListNode3DLine.h"
#include "surface/ArraySurface.h"
#include "surface/BoundaryAuditData.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "views/MAElement.h"
#include "views/View.h"

using FrmSurfaceHelpers::TWorking;

// ======== Mouse tools

void TFrmSurface::actElementAddExecute() {
  QAction* command = Action(QStringLiteral("actElementAdd"));
  // Triggering the command while its tool is active removes the tool and stops here, so the same
  // action switches the tool on and off.
  if (GLView->MouseActionDispose(command)) return;
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  GLView->MakeCurrent();
  auto tool = std::make_shared<TMAElementAdd>(TShiftState{ssLeft}, matDataList, surface->GetNodesSurface(),
                                              surface->GetElements(), UndoRedo.get(), command);
  tool->WorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
  tool->StatusUpdate = [this](const QString& Text) { StatusUpdate(Text); };
  tool->OnUndo = [this] { glSetDataSurface(); };
  // The local pointer ends with this method; the view's shared copy is what keeps the tool alive
  // while it is in use.
  GLView->MouseActionAdd(matDataList, tool);
}

// Switches the single delete tool on or off. It works on the element list that is active now, not
// on whichever is active when the mouse is clicked.
void TFrmSurface::actElementDeleteSingleExecute() {
  QAction* command = Action(QStringLiteral("actElementDeleteSingle"));
  if (GLView->MouseActionDispose(command)) return;
  TListElementSurface* elements = GetActiveElements();
  if (!elements) return;
  GLView->MakeCurrent();
  auto tool = std::make_shared<TMAElementDelete>(TShiftState{ssLeft}, matDataList, elements, UndoRedo.get(), command);
  tool->WorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
  // An undo can come after the active surface has changed or gone, hence the test before
  // redrawing. The dependent views are refreshed for the list the tool was made for.
  tool->OnUndo = [this, elements] {
    if (GetActiveSurface()) glSetDataSurface();
    InvalidateDependentViews(elements);
  };
  GLView->MouseActionAdd(matDataList, tool);
}

void TFrmSurface::actElementSwapDiagonalExecute() {
  QAction* command = Action(QStringLiteral("actElementSwapDiagonal"));
  if (GLView->MouseActionDispose(command)) return;
  TListElementSurface* elements = GetActiveElements();
  if (!elements) return;
  GLView->MakeCurrent();
  auto tool =
      std::make_shared<TElementSwapDiagonal>(TShiftState{ssLeft}, matDataList, elements, UndoRedo.get(), command);
  tool->WorldCoOrd = [this](int X, int Y) { return GLView->WorldCoOrd(X, Y); };
  tool->StatusUpdate = [this](const QString& Text) { StatusUpdate(Text); };
  tool->OnUndo = [this] { glSetDataSurface(); };
  GLView->MouseActionAdd(matDataList, tool);
}

// ======== Deletes by selection

std::shared_ptr<TUndoListData> TFrmSurface::DeleteElementsMarked(const TArrayBoolean& Marked) {
  // Marked holds a flag for each element of the active list, in list order. The result is the undo
  // item, and it is null when nothing was marked, when the user cancelled and also after a
  // permanent delete, so null does not mean that nothing was deleted.
  TListElementSurface* elements = GetActiveElements();
  const int count = CountArrayBoolean(Marked);
  if (!elements || count == 0) return nullptr;
  std::shared_ptr<TUndoListData> undo;
  // The user decides here, and a cancel returns before the list or the change mark is touched.
  switch (ConfirmDataDelete(count, elements->Descriptor())) {
    case ddaCancel:
      return nullptr;
    case ddaWithUndo:
      undo = std::make_shared<TUndoListData>(true, [this] { UndoRefresh(); }, elements);
      // The undo item is handed in while the elements are removed so that it can take them; it
      // joins the undo list once it is filled.
      elements->DisposeMarkedData(undo.get(), UndoRedo.get(), Marked);
      UndoRedo->Add(undo);
      break;
    case ddaWithoutUndo:
      // Undo items that name this list go first, because they could otherwise bring back or refer
      // to elements that are about to be destroyed.
      UndoRedo->DisposeItem(elements);
      elements->DisposeMarkedData(nullptr, UndoRedo.get(), Marked);
      break;
  }
  SetDataChanged(true);
  // glSetData loads drawing data, so the view's GL context has to be current before it.
  GLView->MakeCurrent();
  elements->glSetData();
  InvalidateDependentViews(elements);
  return undo;
}

namespace {

bool HasElements(TListElementSurface* Elements) { return Elements && Elements->Count() > 0; }

// Clears the status text and redraws the surface at the end of a delete.
struct TElementDeleteEnd {
  TFrmSurface* Form;
  // Done in a destructor so that the status text is cleared and the surface redrawn on each way
  // out, including no line picked, a cancelled delete and an exception.
  ~TElementDeleteEnd() {
    Form->ClearStatusMessage();
    Form->glSetDataSurface();
  }
};

}  // namespace

// Deletes the elements that the line crosses. Fewer than two points make no segment, so nothing
// can be cut and the result is null.
std::shared_ptr<TUndoListData> TFrmSurface::DeleteElementsCutByLine(const TListNode3DLine& Line) {
  TListElementSurface* elements = GetActiveElements();
  if (!HasElements(elements) || Line.Count() < 2) return nullptr;
  TWorking working(*this);
  return DeleteElementsMarked(elements->CutByLineBoolArray(Line));
}

// Deletes the elements inside or outside an area. True means that the selection was started, not
// that something was deleted: the user may still cancel or nothing may match.
bool TFrmSurface::DeleteElementsArea(const TListNode3DLine& Area, bool Inside) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface || !HasElements(GetActiveElements()) || !Area.IsArea()) return false;
  // The task reads its own copy, so the caller's line can change or go while it runs.
  const std::shared_ptr<TListNode3DLine> area = CopyLine(Area);
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  // Shared by the two lambdas: the task writes the flags and the finishing step reads them.
  auto marked = std::make_shared<TArrayBoolean>();
  // The triangles are chosen on the task (a cancel chooses none and changes
  // nothing); the delete itself is one pass over the list, on the UI thread
  // where the user chooses how to delete.
  RunSurfaceTaskWork(
      {surface}, ElementDeleteCancelQuestion,
      [surface, area, Inside, marked, progress](std::atomic<bool>& Cancel) {
        progress->UpdateStatus(QStringLiteral("Selecting elements..."));
        const TListElementSurface* elements = surface->GetElements();
        // Tested on each triangle's centroid: one on the boundary counts as inside.
        const TInElementSet set = Inside ? TInElementSet{ieIn, ieBoundary} : TInElementSet{ieOut};
        *marked = FlagsWhere(
            elements->Count(),
            [&](int64_t Index) {
              return set.Contains(area->PointInArea(elements->GetElement(static_cast<int>(Index))->Centroid()));
            },
            Cancel, [progress](int Percent) { progress->SetProgress(Percent); });
      },
      [this, marked, progress] {
        // Progress is closed before DeleteElementsMarked, which may open its own question.
        progress->Finalise();
        // The flags were made for the surface captured above, while DeleteElementsMarked applies
        // them to the active list, so that surface must still be the active one here.
        DeleteElementsMarked(*marked);
        glSetDataSurface();
      });
  return true;
}

// The three commands that delete by line or area share this shape: set the status text, let the
// guard clear it, and ask for a line. If none is picked, nothing is deleted.
void TFrmSurface::actElementDeleteLineExecute() {
  if (!HasElements(GetActiveElements())) return;
  SetStatusMessage(QStringLiteral("Delete elements cut by line"));
  const TElementDeleteEnd end{this};
  if (TListNode3DLine* line = GetUserLine(Action(QStringLiteral("actLines")))) DeleteElementsCutByLine(*line);
}

void TFrmSurface::actElementDeleteAreaInsideExecute() {
  if (!HasElements(GetActiveElements())) return;
  SetStatusMessage(QStringLiteral("Delete elements inside area..."));
  const TElementDeleteEnd end{this};
  if (TListNode3DLine* area = GetUserLine(Action(QStringLiteral("actAreaLines")))) DeleteElementsArea(*area, true);
}

void TFrmSurface::actElementDeleteAreaOutsideExecute() {
  if (!HasElements(GetActiveElements())) return;
  SetStatusMessage(QStringLiteral("Delete elements outside area.."));
  const TElementDeleteEnd end{this};
  if (TListNode3DLine* area = GetUserLine(Action(QStringLiteral("actAreaLines")))) DeleteElementsArea(*area, false);
}

void TFrmSurface::actElementDeleteIdentifiedNodesExecute() {
  TListElementSurface* elements = GetActiveElements();
  if (!HasElements(elements)) return;
  SetStatusMessage(QStringLiteral("Deleting elements connected to identified nodes"));
  const TElementDeleteEnd end{this};
  // Declared after the guard and so destroyed before it: the working state has ended by the time
  // the surface is redrawn.
  TWorking working(*this);
  DeleteElementsMarked(elements->GetElementsIDNode());
}

// Empties the active list after asking. It does not go through DeleteElementsMarked, because the
// whole list can be removed without building flags.
void TFrmSurface::actElementDeleteAllExecute() {
  TListElementSurface* elements = GetActiveElements();
  if (!HasElements(elements)) return;
  TWorking working(*this);
  struct TEnd {
    TFrmSurface* Form;
    TListElementSurface* Elements;
    // Reloads and repaints on each way out, a cancel included. It is declared after the working
    // state, so it runs while that is still in force.
    ~TEnd() {
      Form->GLView->MakeCurrent();
      Elements->glSetData();
      Form->Repaint();
    }
  } end{this, elements};
  switch (ConfirmDataDelete(elements->Count(), elements->Descriptor())) {
    case ddaWithoutUndo:
      // As with marked deletes, the undo items of this list must go before its elements do.
      UndoRedo->DisposeItem(elements);
      elements->RemoveAll(TIndexValid());
      SetDataChanged(true);
      break;
    case ddaWithUndo:
      UndoRedo->Add(elements->GetUndoDeleteAll(true, [this] { UndoRefresh(); }, TIndexValid()));
      SetDataChanged(true);
      break;
    case ddaCancel:
      break;
  }
}

// ======== Refinement

namespace {

// Centroids go into triangles above the spacing until none is left above
// it: about two nodes for every spacing squared of plan area.
double RefineNodeEstimate(TListElementSurface& Elements, double Spacing, const IBoundary* Area) {
  double area = 0;
  for (int i = 0; i < Elements.Count(); ++i) {
    TElementSurface* e = Elements.GetElement(i);
    const TCoOrd a = e->GetNode(0)->CoOrd, b = e->GetNode(1)->CoOrd, c = e->GetNode(2)->CoOrd;
    if (Area) {
      // An element is counted whole or not at all, by its centroid. Height plays no part, so z is
      // 0.
      const TCoOrd centroid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 0);
      if (Area->PointInArea(centroid) == ieOut) continue;
    }
    // Half the cross product of two edges is the plan area; fabs makes it independent of the node
    // order. Corners (0,0), (4,0) and (0,3) give |4*3 - 0*0| / 2 = 6.
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  // A plan area of 6 at spacing 0.5 gives 2 * 6 / 0.25 = 48 nodes. The caller has already refused
  // a spacing of 0 or below.
  return 2 * area / (Spacing * Spacing);
}

}  // namespace

// Checks the spacing, then refines on the task; a null Area means the whole surface. False means
// refused, while true means that the work was handed over.
bool TFrmSurface::RefineElementsInArea(const TListNode3DLine* Area, double Spacing) {
  const ISurfacePtr surface = GetActiveSurface();
  TListElementSurface* elements = GetActiveElements();
  if (!surface || !HasElements(elements)) return false;
  // A spacing must be a positive number; one so small that the triangles
  // would take more nodes than a surface can hold is refused before any
  // node goes in.
  if (!(Spacing > 0) || !std::isfinite(Spacing)) {
    // NaN ends up here too: the condition negates "greater than 0", and comparisons with NaN are
    // false.
    MessageDlg(QStringLiteral("The node spacing must be a number above 0."), mtError, {mbOK});
    return false;
  }
  const double estimate = RefineNodeEstimate(*elements, Spacing, Area);
  // If the spacing is so small that its square becomes 0, a positive plan area gives an infinite
  // estimate, which this test refuses as well.
  if (estimate > MaxRefineNodes) {
    MessageDlg(QStringLiteral("A node spacing of %1 would insert about %2 nodes; at most %3 can be inserted.")
                   .arg(Spacing)
                   .arg(estimate, 0, 'f', 0)
                   .arg(MaxRefineNodes),
               mtError, {mbOK});
    return false;
  }
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  // The task reads a copy of the area: the caller's line may go meanwhile.
  std::shared_ptr<TListNode3DLine> area;
  if (Area) {
    area = std::make_shared<TListNode3DLine>();
    for (int i = 0; i < Area->Count(); ++i) area->AddData(Area->GetNode(i)->CoOrd);
    // The points alone do not say whether the line is closed, so the flag is copied too; the copy
    // could otherwise stop being an area.
    area->SetClosed(Area->Closed());
  }
  RunSurfaceTaskWork(
      {surface}, {},
      [surface, area, Spacing, progress](std::atomic<bool>&) { surface->RefineElements(Spacing, area.get(), progress); },
      [this, surface, progress] {
        progress->Finalise();
        SetDataChanged(true);
        GLView->MakeCurrent();
        surface->glSetData();
        RefreshDataGrid();
        Repaint();
      });
  return true;
}

// Asks for what RefineElementsInArea needs. The area pointer stays null when all elements are to
// be refined.
void TFrmSurface::RefineCommand(bool InArea) {
  TListElementSurface* elements = GetActiveElements();
  if (!HasElements(elements)) {
    MessageDlg(QStringLiteral("There are no elements to refine."), mtInformation, {mbOK});
    return;
  }
  TListNode3DLine* area = nullptr;
  if (InArea) {
    {
      // The working state covers just the picking of the line and ends before the spacing question
      // opens.
      TWorking working(*this);
      area = GetUserLine(Action(QStringLiteral("actAreaLines")));
    }
    if (!area || !area->IsArea()) return;
  }
  const double spacing = AskNodeSpacing(QStringLiteral("Refine elements"));
  // NaN is the answer for a cancelled question. A 0 or negative entry passes this test and gets
  // its message from RefineElementsInArea.
  if (std::isnan(spacing)) return;
  RefineElementsInArea(area, spacing);
}

void TFrmSurface::actElementRefineAllExecute() { RefineCommand(false); }
void TFrmSurface::actElementRefineAreaExecute() { RefineCommand(true); }

// ======== Triangulation

bool TFrmSurface::CheckTriangulateNodes() {
  const ISurfacePtr surface = GetActiveSurface();
  // A triangle needs three nodes. With no surface this gives true without a message, and
  // ConfirmTriangulate then ends the command.
  if (surface && surface->GetNodesSurface()->Count() <= 2) {
    MessageDlg(QStringLiteral("There are insufficient nodes to triangulate."), mtWarning, {mbOK});
    return false;
  }
  return true;
}

// Asks before existing elements are lost. An empty list needs no question, and no list means there
// is nothing to triangulate.
bool TFrmSurface::ConfirmTriangulate() {
  TListElementSurface* elements = GetActiveElements();
  if (!elements) return false;
  if (elements->Count() == 0) return true;
  return MessageDlg(QStringLiteral("Elements already exist; continuing will delete them. Do you want to continue?"),
                    mtWarning, {mbYes, mbNo}) == mrYes;
}

// Prepares the active surface, which the caller has checked is there. It raises UpdatingCoOrds, so
// each call has to be matched by one EndTriangulate, also when this returns false.
bool TFrmSurface::BeginTriangulate() {
  const ISurfacePtr surface = GetActiveSurface();
  UpdatingCoOrds.fetch_add(1);
  ClearStatusCoOrds();
  // Undo items can refer to nodes that the next step removes, so they are dropped before it.
  DisposeSurfaceUndo(surface);
  const IUpdateUIPtr progress = GetUpdateUI(false, nullptr);
  const bool kept = surface->DisposeNodesCoincident(snUser, progress);
  progress->Finalise();
  return kept;
}

// Lowers the counter raised by BeginTriangulate and shows the result. A second call for the same
// start would unbalance the counter.
void TFrmSurface::EndTriangulate() {
  UpdatingCoOrds.fetch_sub(1);
  SetDataChanged(true);
  RefreshDataGrid();
  glSetDataSurface();
}

void TFrmSurface::actTriangleExecute() {
  if (!CheckTriangulateNodes()) return;
  if (!ConfirmTriangulate()) return;
  Triangulate();
}

// Runs preparation, the task and the closing step. EndTriangulate is called from one of three
// places, depending on how far the run gets, so that it matches BeginTriangulate once.
void TFrmSurface::Triangulate() {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  bool started = false;
  try {
    if (BeginTriangulate()) {
      const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
      RunSurfaceTaskWork(
          {surface}, {}, [surface, progress](std::atomic<bool>&) { surface->Triangulate(progress); },
          [this, progress] {
            progress->Finalise();
            EndTriangulate();
          });
      // Set after the hand-over has succeeded. From then on the finishing step owns the call to
      // EndTriangulate, and the two calls below must not repeat it.
      started = true;
    }
  } catch (...) {
    // Reached when the preparation or the hand-over throws: no finishing step is due, so the
    // counter is lowered here before the exception goes on.
    if (!started) EndTriangulate();
    throw;
  }
  // Covers a BeginTriangulate that returned false, where no task was started.
  if (!started) EndTriangulate();
}

// ======== Boundary audit

void TFrmSurface::actElementAuditBoundaryExecute() {
  if (!GetActiveSurface()) return;
  TBoundaryAuditData audit;
  if (!TFrmBoundaryAudit::Execute(audit, this)) return;
  AuditBoundaryElements(audit);
}

// Removes elements by the audit's rules, shows the surface without them and then asks what to do
// with them. The returned list has already been through that question, so its elements have been
// either restored or freed.
std::shared_ptr<TUndoListData> TFrmSurface::AuditBoundaryElements(const TBoundaryAuditData& AuditData) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return nullptr;
  DisposeSurfaceUndo(surface);
  std::shared_ptr<TUndoListData> removed;
  {
    TWorking working(*this);
    // This callback goes with the removed elements and refreshes the views. It looks up the active
    // elements when it runs instead of holding a pointer to them.
    removed = surface->AuditBoundary(AuditData, [this] {
      glSetDataSurface();
      if (TListElementSurface* elements = GetActiveElements()) InvalidateDependentViews(elements);
    });
  }
  glSetDataSurface();
  InvalidateDependentViews(surface->GetElements());
  // An audit that removed nothing asks no question and leaves the change mark alone.
  if (removed && removed->Count() > 0) {
    SetDataChanged(true);
    // The removed list is not added to UndoRedo, so this question is the one chance to get the
    // elements back.
    ChooseAuditedElements(*removed);
  }
  return removed;
}

void TFrmSurface::ChooseAuditedElements(TUndoListData& Removed) {
  TTaskDialogParams params;
  params.Caption = QStringLiteral("Element Audit");
  params.Title = QStringLiteral("How do you want to proceeed?");
  params.Type = mtCustom;
  params.CommandLinks = true;
  params.Buttons = {{QStringLiteral("Delete audited elements"), static_cast<TModalResult>(AuditAnswerDelete),
                     QStringLiteral("Audited elements will be permanently deleted")},
                    {QStringLiteral("Resored audited elements"), static_cast<TModalResult>(AuditAnswerRestore),
                     QStringLiteral("Audited elements will be restored")}};
  const TTaskDialogResult answer = Platform().TaskDialog(params);
  // Restoring needs its own answer. Any other result, including one that matches neither button,
  // takes the else branch and frees the elements for good.
  if (answer.Result == AuditAnswerRestore) {
    Removed.Undo();
    // The surface was last drawn without the elements, so it is redrawn after a restore; freeing
    // them changes nothing on screen.
    glSetDataSurface();
  } else {
    Removed.FreeData();
  }
}
