/*
 * Lets the mouse edit a break line by picking nodes of its surface: a press appends, deletes or
 * inserts a node, and a drag swaps one node of the line for another. The pointer position becomes
 * a world coordinate, then the closest surface node and, where needed, that node's index in the
 * line. The tools change which nodes the line refers to, not the nodes' coordinates. AddUndo
 * records an edit and Finish constrains and redraws the line, while pointer moves in between
 * update only the line and its display.
 */
#include "views/MABreakLine.h"

#include "surface/BreakLine.h"

TMABreakLine::TMABreakLine(TShiftState AShift, TMouseActionType AActionType, QAction* AAction, TBreakLine* ABreakLine)
    : TMAMouse(AShift, AActionType), FBreakLine(ABreakLine) {
  SetAction(AAction);
  if (FBreakLine) FBreakLine->SetVisible(true);
}

TMABreakLine::~TMABreakLine() {
  if (FBreakLine && FBreakLine->GraphicsInitialised()) FBreakLine->glSetData();
}

TListElementSurface* TMABreakLine::Elements() const { return FBreakLine ? FBreakLine->Elements() : nullptr; }

TListNodeSurface* TMABreakLine::Nodes() const { return FBreakLine ? FBreakLine->Nodes() : nullptr; }

void TMABreakLine::MouseCancel() {
  TMAMouse::MouseCancel();
  // Sends the line's own data again, so that a preview segment left by the add tool does not stay
  // on screen.
  if (FBreakLine && FBreakLine->GraphicsInitialised()) FBreakLine->glSetData();
}

void TMABreakLine::RefreshBreakLine() {
  if (!FBreakLine) return;
  if (FBreakLine->GraphicsInitialised()) FBreakLine->glSetData();
  if (TListElementSurface* elements = Elements()) elements->glSetData();
}

// The closest node is taken however far it lies from the pointer; nullptr means the surface has no
// nodes or the coordinate is invalid.
TNodeSurface* TMABreakLine::NodeCoOrd(const TCoOrd& CoOrd) const {
  TListNodeSurface* nodes = Nodes();
  if (!nodes || nodes->Count() == 0 || !CoOrd.Valid()) return nullptr;
  return dynamic_cast<TNodeSurface*>(nodes->GetClosest(CoOrd));
}

// The search covers the surface's nodes, not just the line's, so the answer is -1 when the closest
// node is not part of the line.
int TMABreakLine::LineIndex(const TCoOrd& CoOrd) const {
  const TNodeSurface* node = NodeCoOrd(CoOrd);
  return node && FBreakLine ? FBreakLine->IndexOfNode(node) : -1;
}

TCoOrd TMABreakLine::PointerCoOrd(TPoint Location) const {
  return GetWorldCoOrd ? GetWorldCoOrd(Location.X, Location.Y) : TCoOrd::Invalid();
}

void TMABreakLine::AddUndo(int Action, int Index) {
  if (!Undo || !FBreakLine) return;
  TBreakLine* line = FBreakLine;
  // The callback holds copies of the line pointer and of UpdateUI instead of this, so it can run
  // after the tool is gone; the line itself must still exist then.
  const std::function<void()> update = UpdateUI;
  Undo->Add(FBreakLine->GetUndo(Action, Index, [line, update] {
    line->Constrain();
    if (line->GraphicsInitialised()) line->glSetData();
    if (TListElementSurface* elements = line->Elements()) elements->glSetData();
    if (update) update();
  }));
}

// Callers have already checked FBreakLine. Constrain comes before the refresh so that the elements
// are drawn as it leaves them.
void TMABreakLine::Finish() {
  FBreakLine->SetDataChanged(true);
  FBreakLine->Constrain();
  RefreshBreakLine();
  DoUpdateUI();
}

// ---------------------------------------------------------------------------
// Add

TMouseActionStatus TMABreakLineAdd::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (!FBreakLine) return masWorking;
  const TCoOrd p = PointerCoOrd(Location);
  switch (Action) {
    case maMouseDown: {
      TNodeSurface* node = NodeCoOrd(p);
      // The same node again would make a segment of length 0.
      if (!node || (FBreakLine->Count() > 0 && FBreakLine->Node(FBreakLine->Count() - 1) == node)) break;
      const int index = FBreakLine->Add(node);
      if (index < 0) break;
      AddUndo(UndoActionAdd, index);
      Finish();
      break;
    }
    case maMouseMove: {
      TNodeSurface* node = NodeCoOrd(p);
      const TCoOrd to = node ? node->CoOrd : TCoOrd::Invalid();
      // The preview vertex goes only into the list handed to the graphics, so 9 floats become 12
      // while the line keeps its nodes. Without a valid node the list passes unchanged and no
      // preview is drawn.
      FBreakLine->glSetVertices([to](const std::vector<float>& Vertices) {
        if (!to.Valid()) return Vertices;
        std::vector<float> extended = Vertices;
        extended.insert(extended.end(), {static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.z)});
        return extended;
      });
      break;
    }
    default: break;
  }
  return masWorkingRender;
}

// ---------------------------------------------------------------------------
// Delete

TMouseActionStatus TMABreakLineDelete::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (!FBreakLine) return masWorking;
  const TCoOrd p = PointerCoOrd(Location);
  switch (Action) {
    case maMouseDown: {
      const int index = LineIndex(p);
      if (index < 0) break;
      // Recorded before the deletion, while the index still refers to the node being removed.
      AddUndo(UndoActionDelete, index);
      FBreakLine->Delete(index);
      Finish();
      break;
    }
    case maMouseMove:
      FBreakLine->SetActiveIndex(LineIndex(p));
      break;
    default: break;
  }
  return masWorkingRender;
}

// ---------------------------------------------------------------------------
// Drag

TMABreakLineDrag::TMABreakLineDrag(TShiftState AShift, TMouseActionType AActionType, QAction* AAction,
                                   TBreakLine* ABreakLine)
    : TMABreakLine(AShift, AActionType, AAction, ABreakLine) {
  // -1 means that no drag is under way, so moves and releases are ignored.
  NodeIndex = -1;
}

TMouseActionStatus TMABreakLineDrag::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (!FBreakLine) return masWorking;
  const TCoOrd p = PointerCoOrd(Location);
  switch (Action) {
    case maMouseDown:
      NodeIndex = LineIndex(p);
      // The node the drag starts from comes back on undo.
      if (NodeIndex >= 0) AddUndo(100, NodeIndex);
      break;
    case maMouseMove: {
      if (NodeIndex < 0) break;
      // Acts only when the closest node changes, which spares a redraw on each small move.
      // Constraining waits for the release.
      if (TNodeSurface* node = NodeCoOrd(p); node && node != FBreakLine->Node(NodeIndex)) {
        FBreakLine->SetNode(NodeIndex, node);
        if (FBreakLine->GraphicsInitialised()) FBreakLine->glSetData();
        DoUpdateUI();
      }
      break;
    }
    case maMouseUp:
      if (NodeIndex < 0) break;
      NodeIndex = -1;
      Finish();
      break;
    default: break;
  }
  return masWorkingRender;
}

// ---------------------------------------------------------------------------
// Insert

TMABreakLineInsert::TMABreakLineInsert(TShiftState AShift, TMouseActionType AActionType, QAction* AAction,
                                       TBreakLine* ABreakLine)
    : TMABreakLine(AShift, AActionType, AAction, ABreakLine) {
  InsertIndex = -1;
}

// A tool destroyed between the two presses takes its unsettled node out again, as no undo entry
// exists for it yet.
TMABreakLineInsert::~TMABreakLineInsert() {
  if (FBreakLine && InsertIndex >= 0 && InsertIndex < FBreakLine->Count()) {
    FBreakLine->Delete(InsertIndex);
    RefreshBreakLine();
  }
}

TMouseActionStatus TMABreakLineInsert::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (!FBreakLine) return masWorking;
  const TCoOrd p = PointerCoOrd(Location);
  TNodeSurface* node = NodeCoOrd(p);
  if (!node) return masWorking;
  switch (Action) {
    case maMouseDown:
      if (InsertIndex < 0) {
        // The first press opens a slot and fills it with the closest node; InsertIndex then marks
        // it as pending, moves re-point it, and the second press settles it.
        const int index = FBreakLine->InsertIndex(p);
        if (index < 0) {
          // An empty line: the node is appended at once.
          const int added = FBreakLine->Add(node);
          if (added >= 0) AddUndo(UndoActionAdd, added);
        } else if (FBreakLine->Insert(index)) {
          FBreakLine->SetNode(index, node);
          InsertIndex = index;
        }
        if (FBreakLine->GraphicsInitialised()) FBreakLine->glSetData();
      } else {
        FBreakLine->SetNode(InsertIndex, node);
        // Made once the node is settled: undo takes it out again.
        AddUndo(UndoActionInsert, InsertIndex);
        // Cleared so that the destructor keeps the settled node and the next press starts a new
        // insertion.
        InsertIndex = -1;
        Finish();
      }
      break;
    case maMouseMove:
      if (InsertIndex >= 0 && FBreakLine->Node(InsertIndex) != node) {
        FBreakLine->SetNode(InsertIndex, node);
        if (FBreakLine->GraphicsInitialised()) FBreakLine->glSetData();
        DoUpdateUI();
      }
      break;
    default: break;
  }
  return masWorkingRender;
}
