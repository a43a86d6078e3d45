/*
 * Edits the vertices of a coordinate list with the pointer: appending, deleting, dragging and
 * inserting, plus deleting nodes of a surface. Pixels are turned into world points by a callback
 * and, in most steps, snapped to a nearby point when snapping is active. The tools work on the
 * list through its interfaces and do not own it; after a change they mark its data as changed and
 * renew its buffers or vertices. Dragging and inserting keep a raw pointer to one vertex between
 * mouse events and must drop it when the gesture ends.
 */
#include "views/MAListVertices.h"

#include "core/IUndoData.h"
#include "core/Object.h"
#include "geometry/SnapGraph.h"
#include "render/IRender.h"
#include "render/ListDataVisual.h"
#include "surface/Surface.h"

namespace MAListVerticesDetail {

// The vertex array handed in, followed by Point: the segment from the last
// vertex to the pointer.
TVertexProc RubberBand(const TCoOrd& Point) {
  // Point is captured by value, so the function stays usable after the caller's variable is gone.
  // It extends a copy and leaves the list's own array alone: 2 vertices (6 floats) come back as 3
  // (9 floats).
  return [Point](const std::vector<float>& Vertices) {
    std::vector<float> extended = Vertices;
    extended.insert(extended.end(),
                    {static_cast<float>(Point.x), static_cast<float>(Point.y), static_cast<float>(Point.z)});
    return extended;
  };
}

// A list that cannot render, or whose graphics are not initialised yet, is passed over; so is
// nullptr, for which the cast gives nullptr.
void RebuildBuffers(IListCoOrd* List) {
  auto* render = dynamic_cast<IRenderInit*>(List);
  if (render && render->GraphicsInitialised()) render->glSetData();
}

}  // namespace MAListVerticesDetail

using namespace MAListVerticesDetail;

// Falls back to the point itself when there is no snap graph, when it is inactive or when it finds
// nothing to snap to.
TCoOrd SnappedCoOrd(TSnapGraph* Snap, const TCoOrd& Point) {
  if (!Snap || !Snap->Active) return Point;
  const TClosestData snapped = Snap->Snap(Point);
  return snapped.Initialised ? snapped.CoOrd : Point;
}

// ---------------------------------------------------------------------------
// Base

TMAListVertices::TMAListVertices(TShiftState AShift, TMouseActionType AActionType, IListCoOrd* AListData,
                                 QAction* AAction)
    : TMAMouse(AShift, AActionType), FListData(AListData) {
  SetAction(AAction);
  if (FListData) FListData->SetVisible(true);
}

TMAListVertices::~TMAListVertices() {
  // A descendant that does its own refresh in its destructor clears the flag first; from here its
  // override can no longer be reached.
  if (FRefreshOnDestroy) TMAListVertices::RefreshList();
}

void TMAListVertices::MouseCancel() {
  TMAMouse::MouseCancel();
  // Loads the vertices without an extending function, which takes the rubber band of the add tool
  // off the screen.
  if (FListData) FListData->glSetVertices(nullptr);
}

void TMAListVertices::RefreshList() { RebuildBuffers(FListData); }

TCoOrd TMAListVertices::WorldCoOrd(int X, int Y) {
  const TCoOrd p = GetWorldCoOrd ? GetWorldCoOrd(X, Y) : TCoOrd::Invalid();
  return SnappedCoOrd(Snap, p);
}

// ---------------------------------------------------------------------------
// Add

TMouseActionStatus TMAListAdd::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (!FListData) return masWorking;
  switch (Action) {
    case maMouseDown: {
      const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
      if (!p.Valid()) return masWorking;
      FListData->AddCoOrd(p);
      const int n = FListData->GetCount();
      // The item is made after the vertex is in, and names it by its index: with 3 vertices before
      // the press the count is now 4 and the index 3.
      if (Undo) Undo->Add(FListData->GetUndo(UndoActionAdd, n - 1, UndoRefresh()));
      FListData->SetDataChanged(true);
      if (FListData->DoMouseUpdate(maAddDown)) FListData->glSetVertices(nullptr);
      DoUpdateUI();
      break;
    }
    case maMouseMove:
      // The list itself decides whether a move should show the band.
      if (FListData->DoMouseUpdate(maAddMove)) {
        const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
        // Off the drawing (no world point) the band stays where it was.
        if (p.Valid()) FListData->glSetVertices(RubberBand(p));
      }
      break;
    default: break;
  }
  return masWorkingRender;
}

// ---------------------------------------------------------------------------
// Delete

TMouseActionStatus TMAListDelete::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (Action != maMouseDown || !FListData) return masWorking;
  const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
  IDataCoOrd* item = FListData->GetClosest(p);
  if (!item) return masWorking;
  const int index = FListData->GetIndex(item);
  if (index < 0) return masWorking;
  // Goes through a virtual method, as does the refresh below, so that a surface can remove the
  // node's triangles as well.
  DeleteVertex(index);
  FListData->SetDataChanged(true);
  RefreshList();
  DoUpdateUI();
  return masWorkingRender;
}

void TMAListDelete::DeleteVertex(int Index) {
  if (!Undo) {
    // Nothing would hold the item taken out: it is freed at once.
    FListData->DeleteIndexAndFree(Index);
    return;
  }
  // Made before the removal, while Index still names the vertex.
  Undo->Add(FListData->GetUndo(UndoActionDelete, Index, UndoRefresh()));
  FListData->Delete(Index);
}

// ---------------------------------------------------------------------------
// Drag

TMouseActionStatus TMAListDrag::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (!FListData) return masWorking;
  switch (Action) {
    case maMouseDown: {
      // A further press during a drag is ignored, so the vertex held and its undo item stay the
      // ones of the first press.
      if (DataCoOrd) break;
      // The press takes the vertex nearest the pointer itself, not the
      // snapped point (which may be another vertex).
      const TCoOrd p = GetWorldCoOrd ? GetWorldCoOrd(Location.X, Location.Y) : TCoOrd::Invalid();
      IDataCoOrd* item = FListData->GetClosest(p);
      if (!item) break;
      FListData->SetActiveIndex(FListData->GetIndex(item));
      DataCoOrd = item;
      // Taken at the press, before any move has changed the vertex, so one item covers the whole
      // drag however many moves follow.
      if (auto* undoData = dynamic_cast<IUndoData*>(item); undoData && Undo)
        Undo->Add(undoData->GetUndo(100, UndoRefresh()));
      break;
    }
    case maMouseMove: {
      if (!DataCoOrd) break;
      const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
      if (!p.Valid()) break;
      const TCoOrd old = DataCoOrd->GetCoOrd();
      // Only x and y follow the pointer. A vertex at (10, 20, 5) dragged to a point (12, 21, 9)
      // ends at (12, 21, 5), so its height survives the drag.
      DataCoOrd->SetCoOrd({p.x, p.y, old.z});
      // The list's search index no longer knows where the vertex is.
      if (auto* visual = dynamic_cast<TListDataVisual*>(FListData)) visual->ClosestIndexReset();
      FListData->SetDataChanged(true);
      FListData->glSetVertices(nullptr);
      DoUpdateUI();
      break;
    }
    case maMouseUp: DataCoOrd = nullptr; break;
    default: break;
  }
  return masWorking;
}

// ---------------------------------------------------------------------------
// Surface node delete

namespace MAListVerticesDetail {
// Gives nullptr without a surface or when its nodes do not offer the list interface; the mouse
// action then does nothing.
IListCoOrd* NodesOf(const std::shared_ptr<ISurface>& Surface) {
  return Surface ? dynamic_cast<IListCoOrd*>(Surface->GetNodesSurface()) : nullptr;
}
}  // namespace MAListVerticesDetail

TMASurfaceDeleteNode::TMASurfaceDeleteNode(TShiftState AShift, TMouseActionType AActionType, QAction* AAction,
                                           const std::shared_ptr<ISurface>& ASurface)
    : TMAListDelete(AShift, AActionType, NodesOf(ASurface), AAction), Surface(ASurface) {}

TMASurfaceDeleteNode::~TMASurfaceDeleteNode() {
  // Keeps the base destructor from refreshing the node list as well; the surface's own refresh on
  // the next line takes its place.
  FRefreshOnDestroy = false;
  TMASurfaceDeleteNode::RefreshList();
}

// The surface is held weakly, so it may be gone before the tool is; then there is nothing left to
// refresh.
void TMASurfaceDeleteNode::RefreshList() {
  if (const std::shared_ptr<ISurface> surface = Surface.lock()) surface->glSetData();
}

void TMASurfaceDeleteNode::DeleteVertex(int Index) {
  const std::shared_ptr<ISurface> surface = Surface.lock();
  if (!surface) return;
  // Making the item takes the node and its triangles out.
  IUndoPtr undo = surface->GetUndo(UndoRefresh(), 1100, Index);
  // Without an undo list the item is simply released here, but the node is gone all the same. No
  // Delete may follow as in the base: it would take out a second node.
  if (Undo) Undo->Add(undo);
}

// ---------------------------------------------------------------------------
// Insert

TMAListInsert::TMAListInsert(TShiftState AShift, TMouseActionType AActionType, IListInsert* AListInsert,
                             QAction* AAction)
    : TMAMouse(AShift, AActionType), FListInsert(AListInsert) {
  SetAction(AAction);
  Index = -1;
  if (FListInsert) FListInsert->SetVisible(true);
}

TMAListInsert::~TMAListInsert() {
  // True only between the two presses of an insertion. The comparison with the count covers a list
  // that has become shorter in the meantime.
  if (Initialised && Index >= 0 && FListInsert && Index < FListInsert->GetCount()) {
    // The unfinished vertex goes, and with it every undo item naming it (its
    // insertion), so that no later undo takes out another vertex.
    if (auto* object = dynamic_cast<TObject*>(FListInsert->GetData(Index)); object && Undo)
      Undo->DisposeItem(object);
    FListInsert->DeleteIndexAndFree(Index);
    Refresh();
  }
}

TCoOrd TMAListInsert::WorldCoOrd(int X, int Y) {
  const TCoOrd p = GetWorldCoOrd ? GetWorldCoOrd(X, Y) : TCoOrd::Invalid();
  return SnappedCoOrd(Snap, p);
}

void TMAListInsert::Refresh() {
  RebuildBuffers(FListInsert);
  if (OnUpdateUI) OnUpdateUI();
}

// Sets all three coordinates, unlike the drag tool, since a new vertex has no height of its own to
// keep. An invalid point leaves the vertex where it was.
void TMAListInsert::MoveData(const TCoOrd& CoOrd) {
  auto* item = dynamic_cast<IDataCoOrd*>(Data);
  if (!item || !CoOrd.Valid()) return;
  item->SetCoOrd(CoOrd);
  if (auto* visual = dynamic_cast<TListDataVisual*>(FListInsert)) visual->ClosestIndexReset();
  FListInsert->SetDataChanged(true);
}

void TMAListInsert::MouseCancel() {
  TMAMouse::MouseCancel();
  Index = -1;
  Data = nullptr;
}

// Initialised tells the two presses apart: the first puts a vertex in and holds it in Data, moves
// carry it along, the second sets it down.
TMouseActionStatus TMAListInsert::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (!FListInsert) return masWorking;
  switch (Action) {
    case maMouseDown: {
      if (!Initialised) {
        const TCoOrd p = GetWorldCoOrd ? GetWorldCoOrd(Location.X, Location.Y) : TCoOrd::Invalid();
        if (!p.Valid()) break;
        // Below two vertices there is no segment to insert into, so the point is appended. That is
        // complete in one press, and Initialised stays false.
        if (FListInsert->GetCount() >= 2) {
          Initialised = true;
          Index = FListInsert->InsertIndex(p);
          if (Index >= 0 && FListInsert->Insert(Index)) {
            if (Undo) Undo->Add(FListInsert->GetUndo(UndoActionInsert, Index, OnUndo ? OnUndo : OnUpdateUI));
            Data = FListInsert->GetData(Index);
            MoveData(p);
            Refresh();
          } else {
            Index = -1;
          }
        } else {
          FListInsert->AddCoOrd(p);
          if (Undo) Undo->Add(FListInsert->GetUndo(UndoActionAdd, FListInsert->GetCount() - 1, OnUndo ? OnUndo : OnUpdateUI));
          FListInsert->SetDataChanged(true);
          Refresh();
        }
      } else {
        // Off the drawing the vertex keeps the place of the last valid move. Clearing the three
        // fields afterwards matters: the destructor would otherwise take the finished vertex for
        // an unfinished one and delete it.
        MoveData(WorldCoOrd(Location.X, Location.Y));
        Refresh();
        Index = -1;
        Data = nullptr;
        Initialised = false;
      }
      break;
    }
    case maMouseMove:
      if (Initialised && Data) {
        MoveData(WorldCoOrd(Location.X, Location.Y));
        Refresh();
      }
      break;
    default: break;
  }
  return masWorking;
}
