/*
 * Supplies the undo steps for deposition nodes. A step records the node's state in its
 * constructor, so it must be built before the edit it is meant to reverse. Undoing swaps states:
 * the opposite step is captured from the node first, then the held state goes back, then listeners
 * are told. Materials, slopes and raise records are held as plain pointers that these classes
 * never free, so the dependency queries must report them.
 */
#include "deposition/geometry/UndoDeposition.h"

#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"

TUndoNodeDeposition::TUndoNodeDeposition(TDepositionNodeLine* ANode, TOnUndo AOnUndo)
    : TUndoNode(ANode, std::move(AOnUndo)) {}

// The constructor accepts only a TDepositionNodeLine, so the cast finds one and callers use the
// result without a null check.
TDepositionNodeLine* TUndoNodeDeposition::Node() const { return dynamic_cast<TDepositionNodeLine*>(FNode); }

bool TUndoNodeDeposition::DependentOn(const TObject* Item, const TObject* Held) {
  // Both pointers must be set before they are compared; otherwise a null Item would match a step
  // that holds nothing.
  return TUndoNode::Dependent(Item) || (Item && Held && Item == Held);
}

bool TUndoNodeDeposition::DependentObjectsWith(TIdentitySet& Objects, const TObject* Held) {
  TUndoNode::DependentObjects(Objects);
  // Leaves null out of the set when the node had no such object at capture.
  if (Held) Objects.insert(Held);
  return true;
}

// --- Material

TUndoNodeDepositionMaterial::TUndoNodeDepositionMaterial(TDepositionNodeLine* ANode, TOnUndo AOnUndo)
    : TUndoNodeDeposition(ANode, std::move(AOnUndo)), Material(ANode->Material) {}

IUndoPtr TUndoNodeDepositionMaterial::Undo() {
  // Must come before the write. If the node has B and this step holds A, the redo captures B and
  // the node then gets A; built afterwards, the redo would hold A and change nothing. OnUndo is
  // passed as a copy, so this step keeps its own.
  auto redo = std::make_shared<TUndoNodeDepositionMaterial>(Node(), OnUndo);
  Node()->Material = Material;
  DoUndo();
  return redo;
}

bool TUndoNodeDepositionMaterial::Dependent(const TObject* Item) { return DependentOn(Item, Material); }
bool TUndoNodeDepositionMaterial::DependentObjects(TIdentitySet& Objects) {
  return DependentObjectsWith(Objects, Material);
}

// --- Vector slope

TUndoNodeDepositionSideSlope::TUndoNodeDepositionSideSlope(TDepositionNodeLine* ANode, TOnUndo AOnUndo)
    : TUndoNodeDeposition(ANode, std::move(AOnUndo)), uVectorSlope(ANode->VectorSlope()) {}

IUndoPtr TUndoNodeDepositionSideSlope::Undo() {
  auto redo = std::make_shared<TUndoNodeDepositionSideSlope>(Node(), OnUndo);
  Node()->SetVectorSlope(uVectorSlope);
  DoUndo();
  return redo;
}

bool TUndoNodeDepositionSideSlope::Dependent(const TObject* Item) { return DependentOn(Item, uVectorSlope); }
bool TUndoNodeDepositionSideSlope::DependentObjects(TIdentitySet& Objects) {
  return DependentObjectsWith(Objects, uVectorSlope);
}

// --- Raise record

TUndoNodeDepositionRaiseElev::TUndoNodeDepositionRaiseElev(TDepositionNodeLine* ANode, TOnUndo AOnUndo)
    : TUndoNodeDeposition(ANode, std::move(AOnUndo)), RaiseElev(ANode->RaiseElev()) {}

IUndoPtr TUndoNodeDepositionRaiseElev::Undo() {
  auto redo = std::make_shared<TUndoNodeDepositionRaiseElev>(Node(), OnUndo);
  Node()->SetRaiseElev(RaiseElev);
  DoUndo();
  return redo;
}

bool TUndoNodeDepositionRaiseElev::Dependent(const TObject* Item) { return DependentOn(Item, RaiseElev); }
bool TUndoNodeDepositionRaiseElev::DependentObjects(TIdentitySet& Objects) {
  return DependentObjectsWith(Objects, RaiseElev);
}

// --- Angle

TUndoNodeDepositionAngle::TUndoNodeDepositionAngle(TDepositionNodePoint* ANode, TOnUndo AOnUndo)
    : TUndoNodeDeposition(ANode, std::move(AOnUndo)), Angle(ANode->Angle) {}

TDepositionNodePoint* TUndoNodeDepositionAngle::Point() const { return dynamic_cast<TDepositionNodePoint*>(FNode); }

// An angle is a plain number, so this class adds no dependency overrides and relies on those of
// the base.
IUndoPtr TUndoNodeDepositionAngle::Undo() {
  auto redo = std::make_shared<TUndoNodeDepositionAngle>(Point(), OnUndo);
  Point()->Angle = Angle;
  DoUndo();
  return redo;
}

// --- Paste

TUndoNodeDepositionPaste::TUndoNodeDepositionPaste(TDepositionNodeLine* ANode, TOnUndo AOnUndo)
    : CoOrd(ANode->CoOrd),
      uVectorSlope(ANode->VectorSlope()),
      RaiseElev(ANode->RaiseElev()),
      Material(ANode->Material),
      OnUndo(std::move(AOnUndo)),
      FNode(ANode),
      FList(ANode->Parent()) {}

bool TUndoNodeDepositionPaste::Dependent(const TObject* Item) {
  // Held pointers may be null, so a null Item is turned away before it could match one of them.
  if (!Item) return false;
  return Item == FNode || Item == FList || Item == Material || Item == uVectorSlope || Item == RaiseElev;
}

bool TUndoNodeDepositionPaste::DependentObjects(TIdentitySet& Objects) {
  // The casts give the braced list one element type, which the range loop needs to deduce it.
  for (const TObject* o : {static_cast<const TObject*>(FNode), static_cast<const TObject*>(FList),
                           static_cast<const TObject*>(Material), static_cast<const TObject*>(uVectorSlope),
                           static_cast<const TObject*>(RaiseElev)})
    if (o) Objects.insert(o);
  return true;
}

// Neither captures a redo nor runs the callback, so a derived Undo can write more fields before
// anyone is told.
void TUndoNodeDepositionPaste::Restore() {
  FNode->Material = Material;
  FNode->SetVectorSlope(uVectorSlope);
  FNode->SetRaiseElev(RaiseElev);
  FNode->CoOrd.x = CoOrd.x;
  FNode->CoOrd.y = CoOrd.y;
  FNode->CoOrd.z = CoOrd.z;
}

IUndoPtr TUndoNodeDepositionPaste::Undo() {
  auto redo = std::make_shared<TUndoNodeDepositionPaste>(FNode, OnUndo);
  Restore();
  if (OnUndo) OnUndo();
  return redo;
}

TUndoNodeDepositionPointPaste::TUndoNodeDepositionPointPaste(TDepositionNodePoint* ANode, TOnUndo AOnUndo)
    : TUndoNodeDepositionPaste(ANode, std::move(AOnUndo)), Angle(ANode->Angle) {}

TDepositionNodePoint* TUndoNodeDepositionPointPaste::Point() const {
  return dynamic_cast<TDepositionNodePoint*>(FNode);
}

IUndoPtr TUndoNodeDepositionPointPaste::Undo() {
  // Builds the point class, as a redo made by the base Undo would lose the angle.
  auto redo = std::make_shared<TUndoNodeDepositionPointPaste>(Point(), OnUndo);
  Restore();
  // Written before the callback, which then sees the point fully restored.
  Point()->Angle = Angle;
  if (OnUndo) OnUndo();
  return redo;
}
