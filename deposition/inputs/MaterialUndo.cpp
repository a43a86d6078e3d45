/*
 * Puts the fields of one schedule row back to the values captured when the undo item was built.
 * The three item types differ only in the fields they hold; the base class keeps the row, its
 * parent and the callback. Undoing builds a new item of the same type, so undo and redo alternate
 * through the same code.
 */
#include "deposition/inputs/MaterialUndo.h"

#include <memory>

#include "deposition/inputs/Material.h"

// Reads the row's parent at once, so the row must not be null.
TMaterialUndo::TMaterialUndo(TThroughput* ADepositionData, TOnUndo AOnUndo)
    : OnUndo(std::move(AOnUndo)), FDepositionData(ADepositionData), FMaterial(ADepositionData->Parent()) {}

// The null test matters because FMaterial may itself be null and would otherwise match.
bool TMaterialUndo::Dependent(const TObject* Item) {
  return Item && (Item == FDepositionData || Item == FMaterial);
}

bool TMaterialUndo::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(FDepositionData);
  if (FMaterial) Objects.insert(FMaterial);
  return true;
}

void TMaterialUndo::Restored() const {
  if (OnUndo) OnUndo();
}

TMaterialUndoDate::TMaterialUndoDate(TThroughput* ADepositionData, TOnUndo AOnUndo)
    : TMaterialUndo(ADepositionData, std::move(AOnUndo)), Date(ADepositionData->StartDate) {}

IUndoPtr TMaterialUndoDate::Undo() {
  auto redo = std::make_shared<TMaterialUndoDate>(FDepositionData, OnUndo);
  FDepositionData->StartDate = Date;
  Restored();
  return redo;
}

TMaterialUndoThroughput::TMaterialUndoThroughput(TThroughput* ADepositionData, TOnUndo AOnUndo)
    : TMaterialUndo(ADepositionData, std::move(AOnUndo)), Throughput(ADepositionData->Throughput) {}

IUndoPtr TMaterialUndoThroughput::Undo() {
  // With 12000 in the row and 10000 held here, redo captures 12000 before the row returns to
  // 10000.
  auto redo = std::make_shared<TMaterialUndoThroughput>(FDepositionData, OnUndo);
  FDepositionData->Throughput = Throughput;
  Restored();
  return redo;
}

TMaterialUndoPaste::TMaterialUndoPaste(TThroughput* ADepositionData, TOnUndo AOnUndo)
    : TMaterialUndo(ADepositionData, std::move(AOnUndo)),
      Date(ADepositionData->StartDate),
      Throughput(ADepositionData->Throughput) {}

IUndoPtr TMaterialUndoPaste::Undo() {
  auto redo = std::make_shared<TMaterialUndoPaste>(FDepositionData, OnUndo);
  FDepositionData->StartDate = Date;
  FDepositionData->Throughput = Throughput;
  Restored();
  return redo;
}
