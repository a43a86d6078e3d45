// Undo items of single-node edits (one coordinate, the whole coordinate, a
// paste) and of a change of the active list of an array of lists.
//
// Every item captures the value about to change when it is made; its Undo
// writes the captured value back and answers a new item of the same class
// holding the value it replaced (the redo), then tells the node's list and
// runs the item's callback. Node items hold the node without owning it;
// they depend on the node and on the list it was in, so deleting either
// drops them from the undo stack.
#pragma once

#include "core/Undo.h"
#include "core/Vars.h"

class IContainerDataList;
class IListDataEdit;
class TListData;
class TNode;

// Undo action codes of node edits.
constexpr int UndoActionNodeCoOrd = 100;
constexpr int UndoActionNodeX = 1100;
constexpr int UndoActionNodeY = 1101;
constexpr int UndoActionNodeZ = 1102;

class TUndoNode : public TUndo {
 public:
  TUndoNode(TNode* ANode, TOnUndo AOnUndo);

  // The node, or the list that held it when the item was made.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  // Owns nothing.
  TObjectArray GetDisposeData() override { return {}; }
  // Restores nothing: tells the list and runs the callback; no redo.
  IUndoPtr Undo() override;

  TNode* Node() const { return FNode; }
  TOnUndo OnUndo;

 protected:
  // DoListUndo, then DoCallback.
  void DoUndo() {
    DoListUndo();
    DoCallback();
  }
  // The node's list refreshes, when it takes undo notices.
  void DoListUndo();
  void DoCallback() {
    if (OnUndo) OnUndo();
  }

  TNode* FNode;
  TListData* FList;
};

// Each descendant holds one captured value.
class TUndoNodeXCoOrd final : public TUndoNode {
 public:
  TUndoNodeXCoOrd(TNode* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  double x;
};

class TUndoNodeYCoOrd final : public TUndoNode {
 public:
  TUndoNodeYCoOrd(TNode* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  double y;
};

class TUndoNodeZCoOrd final : public TUndoNode {
 public:
  TUndoNodeZCoOrd(TNode* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  double z;
};

class TNodeUndoCoOrd final : public TUndoNode {
 public:
  TNodeUndoCoOrd(TNode* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  TCoOrd CoOrd;
};

// The coordinate before a clipboard paste wrote into the node.
class TNodeUndoPaste final : public TUndoNode {
 public:
  TNodeUndoPaste(TNode* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  TCoOrd CoOrd;
};

// The base of the undo items of an array of data lists.
class TUndoDataArray : public TUndo {
 public:
  TUndoDataArray(IListDataEdit* ADataList, IContainerDataList* ADataArray, TOnUndo AOnUndo);

  // The object behind the list concerned: an item whose list is deleted
  // cannot make it active again.
  bool Dependent(const TObject* Item) override;
  TObjectArray GetDisposeData() override { return {}; }

  TOnUndo OnUndo;
  IContainerDataList* DataArray;
  IListDataEdit* DataList;

 protected:
  void DoCallback() {
    if (OnUndo) OnUndo();
  }
};

// Made before the active list of an array changes, over the list that was
// active until then; undoing makes it active again.
class TUndoDataArrayActiveListChange final : public TUndoDataArray {
 public:
  using TUndoDataArray::TUndoDataArray;
  IUndoPtr Undo() override;
};
