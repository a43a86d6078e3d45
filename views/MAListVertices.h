// The mouse actions that edit the active data list of a graph form in its
// view: add a vertex at the pointer, insert one between two vertices of a
// string and place it, delete the vertex nearest the pointer, drag a
// vertex, and delete a surface node with its triangles. They work on any
// list offering IListCoOrd (IListInsert for insertion), so the same tools
// serve points, node strings, boundaries and sections. Every edit is one
// item on the form's undo stack.
//
// The form creates each as a data-list action with the left button, linked
// to its tool command, and hands it the world coordinate of a pixel, the
// snapper (may be nullptr), the undo stack and its refresh. The list is
// the form's; the form drops the tools before it lets go of the list.
#pragma once

#include <functional>
#include <memory>

#include "core/IList.h"
#include "views/MAMouse.h"

class ISurface;
class TSnapGraph;

// The world point under a view pixel.
using TWorldCoOrdFunc = std::function<TCoOrd(int X, int Y)>;

class TMAListVertices : public TMAMouse {
 public:
  // The list is made visible.
  TMAListVertices(TShiftState AShift, TMouseActionType AActionType, IListCoOrd* AListData, QAction* AAction);
  // The list's buffers are made again.
  ~TMAListVertices() override;

  // The base's cancel, then the rubber band goes.
  void MouseCancel() override;
  // Rebuilds the list's buffers when it draws with them.
  virtual void RefreshList();

  // The pointer's world point, replaced by the snapper's answer while
  // snapping is on and it finds one.
  TCoOrd WorldCoOrd(int X, int Y);
  IListCoOrd* ListData() const { return FListData; }

  TUndoRedo* Undo = nullptr;
  // The refresh after each edit.
  std::function<void()> UpdateUI;
  // The refresh the undo items run after their undo or redo (the form's
  // DataUndone, which also re-sends the list's drawing); UpdateUI when
  // unset.
  std::function<void()> OnUndo;
  TWorldCoOrdFunc GetWorldCoOrd;
  TSnapGraph* Snap = nullptr;

 protected:
  TOnUndo UndoRefresh() const { return OnUndo ? OnUndo : UpdateUI; }
  void DoUpdateUI() {
    if (UpdateUI) UpdateUI();
  }
  // Set False by a descendant that refreshed in its own destructor.
  bool FRefreshOnDestroy = true;
  IListCoOrd* FListData;
};

// Each press appends a vertex at the pointer; a string draws a segment from
// its last vertex to the pointer while it moves.
class TMAListAdd : public TMAListVertices {
 public:
  using TMAListVertices::TMAListVertices;
  TCursor DefaultCursor() const override { return crAdd; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
};

// Each press deletes the vertex nearest the pointer.
class TMAListDelete : public TMAListVertices {
 public:
  using TMAListVertices::TMAListVertices;
  TCursor DefaultCursor() const override { return crDelete; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  // Its undo item first, then the vertex goes.
  virtual void DeleteVertex(int Index);
};

// A press takes the vertex nearest the pointer (not snapped); moves carry it
// in plan (its elevation stays); the release lets go. One undo item per
// drag, taken at the press.
class TMAListDrag : public TMAListVertices {
 public:
  using TMAListVertices::TMAListVertices;
  TCursor DefaultCursor() const override { return crMove; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;

  IDataCoOrd* DataCoOrd = nullptr;
};

// Deletes the surface node nearest the pointer together with every triangle
// that uses it, as one undo item. The surface is held weakly.
class TMASurfaceDeleteNode : public TMAListDelete {
 public:
  TMASurfaceDeleteNode(TShiftState AShift, TMouseActionType AActionType, QAction* AAction,
                       const std::shared_ptr<ISurface>& ASurface);
  ~TMASurfaceDeleteNode() override;
  // The surface's buffers.
  void RefreshList() override;
  void DeleteVertex(int Index) override;

  std::weak_ptr<ISurface> Surface;
};

// Two presses per vertex: the first inserts a vertex on the segment nearest
// the pointer (a list of fewer than two vertices gets it appended), moves
// place it, the second press leaves it there. Switching the tool off
// between the presses takes the unfinished vertex out again, together with
// its undo item.
class TMAListInsert : public TMAMouse {
 public:
  TMAListInsert(TShiftState AShift, TMouseActionType AActionType, IListInsert* AListInsert, QAction* AAction);
  ~TMAListInsert() override;

  TCursor DefaultCursor() const override { return crAdd; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  // Ends the insertion; the vertex placed so far stays, with its undo item.
  void MouseCancel() override;
  TCoOrd WorldCoOrd(int X, int Y);
  IListInsert* ListInsert() const { return FListInsert; }

  IData* Data = nullptr;
  int Index = -1;
  TUndoRedo* Undo = nullptr;
  std::function<void()> OnUpdateUI;
  // The refresh of the undo items; OnUpdateUI when unset.
  std::function<void()> OnUndo;
  std::function<void()> RenderView;
  TWorldCoOrdFunc GetWorldCoOrd;
  TSnapGraph* Snap = nullptr;

 private:
  void Refresh();
  void MoveData(const TCoOrd& CoOrd);
  IListInsert* FListInsert;
};

// The pointer's world point through a snapper: the snapped point while
// Snap is on and answers, else Point.
TCoOrd SnappedCoOrd(TSnapGraph* Snap, const TCoOrd& Point);
