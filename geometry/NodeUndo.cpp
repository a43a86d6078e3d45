/*
 * Restores node coordinates or an array's active list by exchanging values: a restoring Undo first
 * builds an item of its own class, whose constructor reads the present value, and only then writes
 * the captured one. Node items finish with DoUndo, array items with the callback alone. The redo
 * gets a copy of OnUndo, so the callback runs in both directions.
 */
#include "geometry/NodeUndo.h"

#include <memory>

#include "core/IContainerDataList.h"
#include "core/IList.h"
#include "core/ListData.h"
#include "geometry/Node.h"

TUndoNode::TUndoNode(TNode* ANode, TOnUndo AOnUndo) : OnUndo(std::move(AOnUndo)), FNode(ANode) {
  // Taken once: the undo manager asks Dependent while the item is held and
  // the answer must not change meanwhile.
  FList = ANode ? ANode->Parent() : nullptr;
}

bool TUndoNode::Dependent(const TObject* Item) {
  // Without the first test a null Item would match a null FList.
  return Item && (Item == static_cast<const TObject*>(FNode) || Item == static_cast<const TObject*>(FList));
}

bool TUndoNode::DependentObjects(TIdentitySet& Objects) {
  if (FNode) Objects.insert(FNode);
  if (FList) Objects.insert(FList);
  return true;
}

void TUndoNode::DoListUndo() {
  // Notifies the node's present parent, which may differ from FList; a null parent or one without
  // IListUndo is skipped.
  if (FNode)
    if (auto* list = dynamic_cast<IListUndo*>(FNode->Parent())) list->OnUndo();
}

IUndoPtr TUndoNode::Undo() {
  DoUndo();
  return nullptr;
}

TUndoNodeXCoOrd::TUndoNodeXCoOrd(TNode* ANode, TOnUndo AOnUndo) : TUndoNode(ANode, std::move(AOnUndo)) {
  // Unlike the base class, this needs a non-null node.
  x = FNode->CoOrd.x;
}

IUndoPtr TUndoNodeXCoOrd::Undo() {
  // Must precede the write: with x captured as 5 and the node now at 8, the redo holds 8 and the
  // node returns to 5.
  auto redo = std::make_shared<TUndoNodeXCoOrd>(FNode, OnUndo);
  FNode->CoOrd.x = x;
  DoUndo();
  return redo;
}

TUndoNodeYCoOrd::TUndoNodeYCoOrd(TNode* ANode, TOnUndo AOnUndo) : TUndoNode(ANode, std::move(AOnUndo)) {
  y = FNode->CoOrd.y;
}

IUndoPtr TUndoNodeYCoOrd::Undo() {
  auto redo = std::make_shared<TUndoNodeYCoOrd>(FNode, OnUndo);
  FNode->CoOrd.y = y;
  DoUndo();
  return redo;
}

TUndoNodeZCoOrd::TUndoNodeZCoOrd(TNode* ANode, TOnUndo AOnUndo) : TUndoNode(ANode, std::move(AOnUndo)) {
  z = FNode->CoOrd.z;
}

IUndoPtr TUndoNodeZCoOrd::Undo() {
  auto redo = std::make_shared<TUndoNodeZCoOrd>(FNode, OnUndo);
  FNode->CoOrd.z = z;
  DoUndo();
  return redo;
}

TNodeUndoCoOrd::TNodeUndoCoOrd(TNode* ANode, TOnUndo AOnUndo) : TUndoNode(ANode, std::move(AOnUndo)) {
  CoOrd = FNode->CoOrd;
}

IUndoPtr TNodeUndoCoOrd::Undo() {
  auto redo = std::make_shared<TNodeUndoCoOrd>(FNode, OnUndo);
  FNode->CoOrd = CoOrd;
  DoUndo();
  return redo;
}

TNodeUndoPaste::TNodeUndoPaste(TNode* ANode, TOnUndo AOnUndo) : TUndoNode(ANode, std::move(AOnUndo)) {
  CoOrd = FNode->CoOrd;
}

IUndoPtr TNodeUndoPaste::Undo() {
  auto redo = std::make_shared<TNodeUndoPaste>(FNode, OnUndo);
  FNode->CoOrd = CoOrd;
  DoUndo();
  return redo;
}

TUndoDataArray::TUndoDataArray(IListDataEdit* ADataList, IContainerDataList* ADataArray, TOnUndo AOnUndo)
    : OnUndo(std::move(AOnUndo)), DataArray(ADataArray), DataList(ADataList) {}

bool TUndoDataArray::Dependent(const TObject* Item) {
  return Item && DataList && Item == static_cast<const TObject*>(DataList->GetObject());
}

IUndoPtr TUndoDataArrayActiveListChange::Undo() {
  // Read before the switch below, or the redo would hold the list being restored.
  IListDataEdit* present = DataArray ? DataArray->GetActiveDataList() : nullptr;
  auto redo = std::make_shared<TUndoDataArrayActiveListChange>(present, DataArray, OnUndo);
  if (DataArray) DataArray->SetActiveDataList(DataList);
  DoCallback();
  return redo;
}
