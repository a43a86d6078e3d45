/*
 * Takes back edits of a break line's entries one index at a time, with an inverse item built for
 * redo. Delete items carry the node to put back, while add and insert items need only the index to
 * remove.
 */
#include "surface/UndoBreakLine.h"

#include "surface/BreakLine.h"

bool TUndoBreakLine::Dependent(const TObject* Item) {
  if (!Item || !BreakLine) return false;
  if (Item == BreakLine) return true;
  // The count says at once whether any line holds the node.
  const auto* node = dynamic_cast<const TNodeSurface*>(Item);
  return node && node->BreakNodeCount > 0 && BreakLine->HasNode(node);
}

IUndoPtr TUndoBreakLineAdd::Undo() {
  // The inverse reads the node at Index in its constructor, so it must be made before the entry is
  // deleted.
  auto inverse = std::make_shared<TUndoBreakLineDelete>(Index, BreakLine, OnUndo);
  BreakLine->Delete(Index);
  DoOnUndo();
  return inverse;
}

TUndoBreakLineNodeIndex::TUndoBreakLineNodeIndex(int AIndex, TBreakLine* ABreakLine, TOnUndo AOnUndo)
    : TUndoBreakLine(AIndex, ABreakLine, std::move(AOnUndo)), Node(ABreakLine->Items(AIndex)) {}

bool TUndoBreakLineNodeIndex::Dependent(const TObject* Item) {
  return (Item && Item == Node) || TUndoBreakLine::Dependent(Item);
}

IUndoPtr TUndoBreakLineDelete::Undo() {
  BreakLine->InsertNode(Index, Node);
  // Made after the insertion, since its constructor remembers whatever node stands at Index by
  // then.
  auto inverse = std::make_shared<TUndoBreakLineInsert>(Index, BreakLine, OnUndo);
  DoOnUndo();
  return inverse;
}

IUndoPtr TUndoBreakLineInsert::Undo() {
  auto inverse = std::make_shared<TUndoBreakLineDelete>(Index, BreakLine, OnUndo);
  BreakLine->Delete(Index);
  DoOnUndo();
  return inverse;
}

IUndoPtr TUndoBreakLineNode::Undo() {
  auto inverse = std::make_shared<TUndoBreakLineNode>(Index, BreakLine, OnUndo);
  BreakLine->SetNode(Index, Node);
  BreakLine->glDataInvalidate();
  DoOnUndo();
  return inverse;
}

TUndoBreakLineImport::TUndoBreakLineImport(int AIndex, TBreakLine* ABreakLine, TOnUndo AOnUndo)
    : TUndoBreakLine(AIndex, ABreakLine, std::move(AOnUndo)), EndIndex(ABreakLine->Count() - 1) {}

IUndoPtr TUndoBreakLineImport::Undo() {
  auto inverse = std::make_shared<TUndoList>(false, OnUndo);
  // Going down keeps the lower indices valid: with Index 5 and EndIndex 7, entries 7, 6 and 5 go
  // in that order, and each delete item reads its node just before it leaves.
  for (int a = EndIndex; a >= Index; --a) {
    inverse->Push(std::make_shared<TUndoBreakLineDelete>(a, BreakLine, OnUndo));
    BreakLine->Delete(a);
  }
  DoOnUndo();
  return inverse;
}
