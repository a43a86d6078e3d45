// The mouse actions that edit the active break line of a surface in the
// surface editor's view: append a node, delete a node, move a node to
// another surface node, insert a node between two. A break line is made of
// surface nodes only, so every pick takes the surface node nearest the
// pointer. At the end of each edit (press, release, second press) the
// triangulation is constrained to the line again and line and triangles are
// drawn afresh; each edit is one undo item (the node sequence of the line;
// diagonals the constraint swapped stay as they are).
#pragma once

#include <functional>

#include "core/Vars.h"
#include "views/MAMouse.h"

class TBreakLine;
class TListElementSurface;
class TListNodeSurface;
class TNodeSurface;
class TUndoRedo;

class TMABreakLine : public TMAMouse {
 public:
  // The line (not owned) is made visible.
  TMABreakLine(TShiftState AShift, TMouseActionType AActionType, QAction* AAction, TBreakLine* ABreakLine);
  // The line's buffers are made again.
  ~TMABreakLine() override;

  // The base's cancel, then the line's buffers.
  void MouseCancel() override;
  // The line's and the triangles' buffers.
  void RefreshBreakLine();
  // The surface node nearest CoOrd; nullptr without nodes.
  TNodeSurface* NodeCoOrd(const TCoOrd& CoOrd) const;
  // The line's position of the surface node nearest CoOrd; -1 when that
  // node is not on the line (a nearer line node elsewhere does not count).
  int LineIndex(const TCoOrd& CoOrd) const;

  TBreakLine* BreakLine() const { return FBreakLine; }
  TListElementSurface* Elements() const;
  TListNodeSurface* Nodes() const;

  TUndoRedo* Undo = nullptr;
  std::function<void()> UpdateUI;
  std::function<TCoOrd(int X, int Y)> GetWorldCoOrd;

 protected:
  TCoOrd PointerCoOrd(TPoint Location) const;
  void DoUpdateUI() {
    if (UpdateUI) UpdateUI();
  }
  void AddUndo(int Action, int Index);
  // After an edit: the line is changed, constrained and drawn afresh.
  void Finish();

  TBreakLine* FBreakLine;
};

// Each press appends the node nearest the pointer (not when it is already
// the line's last node: no segment of length 0); moves show a segment from
// the last node to the node a press would append.
class TMABreakLineAdd : public TMABreakLine {
 public:
  using TMABreakLine::TMABreakLine;
  TCursor DefaultCursor() const override { return crAdd; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
};

// Moves mark the line's node a press would delete; the press deletes it.
class TMABreakLineDelete : public TMABreakLine {
 public:
  using TMABreakLine::TMABreakLine;
  TCursor DefaultCursor() const override { return crDelete; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
};

// A press picks the line's node nearest the pointer, moves put it on the
// surface node nearest the pointer, the release constrains.
class TMABreakLineDrag : public TMABreakLine {
 public:
  TMABreakLineDrag(TShiftState AShift, TMouseActionType AActionType, QAction* AAction, TBreakLine* ABreakLine);
  TCursor DefaultCursor() const override { return crMove; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;

  int NodeIndex = -1;
};

// Two presses per node: the first inserts the nearest surface node where
// the line's insert position says (an empty line has it appended), moves
// change it, the second press constrains. Switching the tool off between
// the presses takes the unfinished node out.
class TMABreakLineInsert : public TMABreakLine {
 public:
  TMABreakLineInsert(TShiftState AShift, TMouseActionType AActionType, QAction* AAction, TBreakLine* ABreakLine);
  ~TMABreakLineInsert() override;
  TCursor DefaultCursor() const override { return crInsert; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;

  int InsertIndex = -1;
};
