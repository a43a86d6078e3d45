// Undo items of whole-surface edits: every triangle of a TIN out at once
// (or back), chosen triangles out or back in one pass, and the state of a
// surface's break lines. With them deleting
// all triangles, all nodes or one node undoes and redoes to the identical
// surface, break lines included, in time linear in what was taken out.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/ListData.h"
#include "core/Undo.h"
#include "surface/BreakLineList.h"

class TListElementSurface;
class TElementSurface;
class TNode3D;

// Every triangle of a triangle list out of it (Out), or back in (In); each
// undo answers the other. Out owns the triangles (taken off their nodes, so
// they outlive the nodes safely) and the boundary as node pairs; the
// triangles return in their order, linked again, with that boundary.
class TUndoSurfaceElementsAll : public TUndo {
 public:
  // Takes every triangle out of List now; the item puts them back.
  static std::shared_ptr<TUndoSurfaceElementsAll> TakeOut(TListElementSurface& List);

  // The list, each triangle held, and each node they name.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  // The triangles while they are out of the list.
  TObjectArray GetDisposeData() override;
  IUndoPtr Undo() override;

  bool Out() const { return FOut; }
  int Count() const { return static_cast<int>(FElements.size()); }

 private:
  TUndoSurfaceElementsAll(TListElementSurface& List, std::vector<TElementSurface*> Elements,
                          std::vector<std::pair<TNode3D*, TNode3D*>> Boundary, bool Out);
  const TIdentitySet& Dependents();

  TListElementSurface* FList;
  std::vector<TElementSurface*> FElements;
  std::vector<std::pair<TNode3D*, TNode3D*>> FBoundary;
  bool FOut;
  std::optional<TIdentitySet> FDependents;
};

// Chosen triangles of a triangle list out of it (Out) or back in (In), each
// way in one pass over the list; each undo answers the other. Out owns the
// triangles (taken off their nodes) with the index each had, ascending, and
// puts them back at those indices, linked again; the rest keep their order.
// The boundary follows: toggled triangle by triangle when they are few
// beside the list, made again from the triangles otherwise.
class TUndoSurfaceElementsMarked : public TUndo {
 public:
  // Takes the flagged triangles out of List now; nullptr when none is
  // flagged. A flag past the last triangle raises before anything is taken.
  static std::shared_ptr<TUndoSurfaceElementsMarked> TakeOut(TListElementSurface& List, const TArrayBoolean& Marked);

  // The list, each triangle held, and each node they name.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  // The triangles while they are out of the list.
  TObjectArray GetDisposeData() override;
  IUndoPtr Undo() override;

  bool Out() const { return FOut; }
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  TUndoSurfaceElementsMarked(TListElementSurface& List, TListData::TTakenItems Items, bool Out);
  const TIdentitySet& Dependents();

  TListElementSurface* FList;
  TListData::TTakenItems FItems;
  bool FOut;
  std::optional<TIdentitySet> FDependents;
};

// The break lines of a surface as they stood: each line's entries and
// closed state, the order of the lines and the active line. Undo brings
// that state back and answers the state it replaced. The line objects live
// on throughout (items that name a line stay good): a line out of the list
// is emptied (its counts released) and owned by the item whose state holds
// it, until that item puts it back.
class TUndoBreakLinesState : public TUndo {
 public:
  struct TLineState {
    TBreakLine* Line;
    std::vector<TNodeSurface*> Entries;  // nullptr for an empty record
    bool Closed;
  };

  // The list's state now (take it before an edit that changes the lines).
  static std::shared_ptr<TUndoBreakLinesState> Record(TBreakLines& List, TOnUndo OnUndo);
  // Records the state, then takes every line out of the list: the item
  // answered puts them back.
  static std::shared_ptr<TUndoBreakLinesState> TakeAll(TBreakLines& List, TOnUndo OnUndo);

  // The list, each line of the state, each node an entry holds.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  // The lines of the state that are out of the list.
  TObjectArray GetDisposeData() override;
  IUndoPtr Undo() override;

  const std::vector<TLineState>& State() const { return FState; }

 private:
  TUndoBreakLinesState(TBreakLines& List, std::vector<TLineState> State, int ActiveIndex, TOnUndo OnUndo);
  static std::vector<TLineState> Capture(const TBreakLines& List);

  TBreakLines* FList;
  std::vector<TLineState> FState;
  int FActiveIndex;
  TOnUndo FOnUndo;
  // The lines of the state out of the list (emptied): this item's.
  std::vector<TBreakLine*> FOwned;
  std::optional<TIdentitySet> FDependents;
};
