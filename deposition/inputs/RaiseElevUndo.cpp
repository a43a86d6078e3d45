/*
 * Swaps kept elevations with a record's present ones, so an item and the redo it returns step
 * between two states of a record they do not own.
 */
#include "deposition/inputs/RaiseElevUndo.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "deposition/inputs/RaiseElev.h"

TUndoRaiseElev::TUndoRaiseElev(int AIndex, TRaiseElev* ARaiseElev)
    : Elevation(std::numeric_limits<double>::quiet_NaN()), Index(AIndex), FRaiseElev(ARaiseElev) {
  // The index counts from 0: in a two-column record, 2 leaves the NaN.
  if (FRaiseElev && Index >= 0 && Index < static_cast<int>(FRaiseElev->Elevations.size()))
    Elevation = FRaiseElev->Elevations[static_cast<size_t>(Index)];
}

IUndoPtr TUndoRaiseElev::Undo() {
  if (!FRaiseElev || Index < 0 || Index >= static_cast<int>(FRaiseElev->Elevations.size())) return nullptr;
  // Built before the write: its constructor reads the column, and afterwards would keep the
  // restored value.
  auto redo = std::make_shared<TUndoRaiseElev>(Index, FRaiseElev);
  FRaiseElev->Elevations[static_cast<size_t>(Index)] = Elevation;
  // An undo is itself a change, so the flag is set, not put back.
  FRaiseElev->ElevationChanged = true;
  return redo;
}

// Without the null test, a null Item would match an item without a record.
bool TUndoRaiseElev::Dependent(const TObject* Item) { return Item != nullptr && Item == FRaiseElev; }

bool TUndoRaiseElev::DependentObjects(TIdentitySet& Objects) {
  if (FRaiseElev) Objects.insert(FRaiseElev);
  return true;
}

TUndoRaiseElevPaste::TUndoRaiseElevPaste(TRaiseElev* ARaiseElev, TOnUndo AOnUndo)
    : RaiseElev(ARaiseElev), OnUndo(std::move(AOnUndo)) {
  if (RaiseElev) Elevations = RaiseElev->Elevations;
}

IUndoPtr TUndoRaiseElevPaste::Undo() {
  if (!RaiseElev) return nullptr;
  auto redo = std::make_shared<TUndoRaiseElevPaste>(RaiseElev, OnUndo);
  // The record's length stays: three kept elevations against two columns restore two.
  const size_t n = std::min(Elevations.size(), RaiseElev->Elevations.size());
  for (size_t i = 0; i < n; ++i) RaiseElev->Elevations[i] = Elevations[i];
  RaiseElev->ElevationChanged = true;
  if (OnUndo) OnUndo();
  return redo;
}

bool TUndoRaiseElevPaste::Dependent(const TObject* Item) { return Item != nullptr && Item == RaiseElev; }

bool TUndoRaiseElevPaste::DependentObjects(TIdentitySet& Objects) {
  if (RaiseElev) Objects.insert(RaiseElev);
  return true;
}
