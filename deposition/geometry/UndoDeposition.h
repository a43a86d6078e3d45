// Undo items of deposition node and point edits: one grid field (material,
// vector slope, raise record, angle) and a clipboard paste. Each holds the
// value before the edit; its Undo makes an item of its own class holding
// the value now present (the redo), writes the held value back, tells the
// node's list (not the paste items) and runs the callback.
//
// Every item depends on its node and the node's list; an item that holds a
// material, vector slope or raise record also depends on it, so deleting
// one from the model drops the items that would write it back. (The undo
// items of the path and line pages are in ui/UndoDepositionControls.h.)
#pragma once

#include "core/Vars.h"
#include "geometry/NodeUndo.h"

class TDepositionNodeLine;
class TDepositionNodePoint;
class TMaterial;
class TRaiseElev;
class TVectorSlope;

class TUndoNodeDeposition : public TUndoNode {
 public:
  TUndoNodeDeposition(TDepositionNodeLine* ANode, TOnUndo AOnUndo);
  // The node as a deposition node.
  TDepositionNodeLine* Node() const;

 protected:
  // The node and list, and Held when it is set.
  bool DependentOn(const TObject* Item, const TObject* Held);
  bool DependentObjectsWith(TIdentitySet& Objects, const TObject* Held);
};

class TUndoNodeDepositionMaterial final : public TUndoNodeDeposition {
 public:
  TUndoNodeDepositionMaterial(TDepositionNodeLine* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TMaterial* Material;
};

class TUndoNodeDepositionSideSlope final : public TUndoNodeDeposition {
 public:
  TUndoNodeDepositionSideSlope(TDepositionNodeLine* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TVectorSlope* uVectorSlope;
};

class TUndoNodeDepositionRaiseElev final : public TUndoNodeDeposition {
 public:
  TUndoNodeDepositionRaiseElev(TDepositionNodeLine* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TRaiseElev* RaiseElev;
};

class TUndoNodeDepositionAngle final : public TUndoNodeDeposition {
 public:
  TUndoNodeDepositionAngle(TDepositionNodePoint* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  TDepositionNodePoint* Point() const;
  double Angle;
};

// A paste: coordinate, material, vector slope and raise record. Tells only
// the callback.
class TUndoNodeDepositionPaste : public TUndo {
 public:
  TUndoNodeDepositionPaste(TDepositionNodeLine* ANode, TOnUndo AOnUndo);
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override;
  TDepositionNodeLine* Node() const { return FNode; }

  TCoOrd CoOrd;
  TVectorSlope* uVectorSlope;
  TRaiseElev* RaiseElev;
  TMaterial* Material;
  TOnUndo OnUndo;

 protected:
  // Writes the held values into the node.
  void Restore();
  TDepositionNodeLine* FNode;
  TObject* FList;
};

// A paste into a point: the same and its angle.
class TUndoNodeDepositionPointPaste final : public TUndoNodeDepositionPaste {
 public:
  TUndoNodeDepositionPointPaste(TDepositionNodePoint* ANode, TOnUndo AOnUndo);
  IUndoPtr Undo() override;
  TDepositionNodePoint* Point() const;
  double Angle;
};
