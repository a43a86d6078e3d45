// The undo items of break-line edits. Each Undo first makes its inverse (so
// that it sees the line before the change), changes the line, calls the
// callback and answers the inverse.
//
// Items name the node an entry held by reference, not by its position in
// the node list: sorting or merging nodes reorders the list between the edit
// and its undo. A node an item names is one it depends on, so deleting the
// node drops the item from the undo stack before the reference could dangle.
#pragma once

#include "core/Undo.h"

class TBreakLine;
class TNodeSurface;

class TUndoBreakLine : public TUndo {
 public:
  TUndoBreakLine(int AIndex, TBreakLine* ABreakLine, TOnUndo AOnUndo)
      : Index(AIndex), BreakLine(ABreakLine), OnUndo(std::move(AOnUndo)) {}

  // The line itself, or a node the line holds.
  bool Dependent(const TObject* Item) override;
  TObjectArray GetDisposeData() override { return {}; }
  void DoOnUndo() const {
    if (OnUndo) OnUndo();
  }

  int Index;
  TBreakLine* BreakLine;
  TOnUndo OnUndo;
};

// A node appended at Index (made after the append).
class TUndoBreakLineAdd : public TUndoBreakLine {
 public:
  using TUndoBreakLine::TUndoBreakLine;
  IUndoPtr Undo() override;
};

// An item that remembers the node of entry Index when it was made (nullptr
// for an empty record). Raises EArgumentOutOfRange for an index outside the
// line.
class TUndoBreakLineNodeIndex : public TUndoBreakLine {
 public:
  TUndoBreakLineNodeIndex(int AIndex, TBreakLine* ABreakLine, TOnUndo AOnUndo);
  // Also the remembered node.
  bool Dependent(const TObject* Item) override;

  TNodeSurface* Node;
};

// The entry at Index about to be deleted (made before): undo puts the node
// back at Index (appended when Index is the count).
class TUndoBreakLineDelete : public TUndoBreakLineNodeIndex {
 public:
  using TUndoBreakLineNodeIndex::TUndoBreakLineNodeIndex;
  IUndoPtr Undo() override;
};

// A node inserted at Index (made after the insert).
class TUndoBreakLineInsert : public TUndoBreakLineNodeIndex {
 public:
  using TUndoBreakLineNodeIndex::TUndoBreakLineNodeIndex;
  IUndoPtr Undo() override;
};

// The entry at Index about to be replaced (made before): undo and redo
// exchange the two nodes.
class TUndoBreakLineNode : public TUndoBreakLineNodeIndex {
 public:
  using TUndoBreakLineNodeIndex::TUndoBreakLineNodeIndex;
  IUndoPtr Undo() override;
};

// The entries Index .. EndIndex appended by an import (made right after it,
// Index being the count before it): undo deletes them from the last; its
// inverse is a compound without redo.
class TUndoBreakLineImport : public TUndoBreakLine {
 public:
  TUndoBreakLineImport(int AIndex, TBreakLine* ABreakLine, TOnUndo AOnUndo);
  IUndoPtr Undo() override;

  int EndIndex;
};
