/*
 * Puts a pond table row's two values back after a paste, keeping the row by pointer and the values
 * by copy.
 */
#include "deposition/run/UndoPondDefinedVol.h"

#include "core/ListData.h"
#include "deposition/run/PondDefinedVol.h"

TPondDefinedVolUndo::TPondDefinedVolUndo(TPondDefinedVol* ADefinedVol, TOnUndo AOnUndo)
    : DefinedVol(ADefinedVol), OnUndo(std::move(AOnUndo)), FList(ADefinedVol ? ADefinedVol->Parent() : nullptr) {}

bool TPondDefinedVolUndo::Dependent(const TObject* Item) {
  return Item != nullptr && (Item == DefinedVol || Item == FList);
}

TPondDefinedVolUndoPaste::TPondDefinedVolUndoPaste(TPondDefinedVol* ADefinedVol, TOnUndo AOnUndo)
    : TPondDefinedVolUndo(ADefinedVol, std::move(AOnUndo)),
      Tonnage(ADefinedVol ? ADefinedVol->Tonnage : 0),
      PondVol(ADefinedVol ? ADefinedVol->PondVol : 0) {}

IUndoPtr TPondDefinedVolUndoPaste::Undo() {
  if (!DefinedVol) return nullptr;
  // Made before the row changes, as its constructor copies the present values: with 500 pasted
  // over 200, it holds 500.
  auto redo = std::make_shared<TPondDefinedVolUndoPaste>(DefinedVol, OnUndo);
  DefinedVol->Tonnage = Tonnage;
  DefinedVol->PondVol = PondVol;
  return redo;
}
