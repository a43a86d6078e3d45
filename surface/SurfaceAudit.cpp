// Cleaning and editing a TIN surface: slivers off the boundary, nodes
// thinned to a spacing, coincident and identified nodes removed, and the
// surface's undo items of node and triangle edits.
//
// The undo items bring the surface back whole, break lines included: an
// edit that takes nodes out of break lines (a node deleted, every node or
// every triangle deleted) records the lines' state beside the node and
// triangle items, and the lines it takes out stay alive, emptied, in that
// record until its undo puts them back.
#include <algorithm>
#include <deque>

#include "core/UpdateUI.h"
#include "surface/BoundaryAuditData.h"
#include "surface/Surface.h"
#include "surface/SurfaceDialogs.h"
#include "surface/UndoSurface.h"

// --- Boundary audit

TElementSurface* TSurface::FindEdgeElement(const TTwoDEdge& Edge) {
  const TNode3D* a = Edge.GetNode(0);
  const TNode3D* b = Edge.GetNode(1);
  if (!a || !b) return nullptr;
  for (TNodeContainer* element : a->Elements)
    if (element->HasNode(b)) return static_cast<TElementSurface*>(element);
  return nullptr;
}

std::shared_ptr<TUndoListData> TSurface::AuditBoundary(const TBoundaryAuditData& AuditData, const TOnUndo& OnUndo) {
  CheckEdit();
  auto undo = std::make_shared<TUndoListData>(true, OnUndo, FElements);
  // The boundary edges to test: at first the TIN's, then the edges each
  // removal lays bare. A triangle goes when one of its boundary edges fails
  // the audit; a removal only adds boundary edges, so the triangles removed
  // are the same whatever the order the edges are tested in, and each edge
  // is tested once (not the whole boundary again after every removal).
  // The triangles found are flagged and taken out together at the end, in
  // one pass over the list with one undo item.
  std::deque<std::pair<TNode3D*, TNode3D*>> edges;
  const TTwoDEdgeList* boundary = FElements->GetBoundaryEdgeList();
  for (const TTwoDEdge* e = boundary->GetBaseData(); e; e = e->Next()) edges.emplace_back(e->GetNode(0), e->GetNode(1));
  TArrayBoolean removed(static_cast<std::size_t>(FElements->Count()), 0);
  const auto flag = [&](const TElementSurface* Element) -> uint8_t& {
    return removed[static_cast<std::size_t>(FElements->IndexOf(Element))];
  };
  // The triangle still standing on the edge A-B.
  const auto containing = [&](const TNode3D* A, const TNode3D* B) -> TElementSurface* {
    for (TNodeContainer* element : A->Elements)
      if (element->HasNode(B)) {
        auto* surfaceElement = static_cast<TElementSurface*>(element);
        if (!flag(surfaceElement)) return surfaceElement;
      }
    return nullptr;
  };
  bool any = false;
  while (!edges.empty()) {
    const auto [a, b] = edges.front();
    edges.pop_front();
    TElementSurface* element = containing(a, b);
    if (!element) continue;
    if (!AuditData.Audit(a->CoOrd.Dist2D(b->CoOrd), element->MinAngle())) continue;
    flag(element) = 1;
    any = true;
    // Its other edges lie bare where a triangle still holds them, each
    // directed as in that triangle.
    for (int k = 0; k < 3; ++k) {
      TNode3D* p = element->Node(k);
      TNode3D* q = element->GetNextNode(k);
      if ((p == a && q == b) || (p == b && q == a)) continue;
      if (containing(p, q)) edges.emplace_back(q, p);
    }
  }
  if (any) undo->Push(TUndoSurfaceElementsMarked::TakeOut(*FElements, removed));
  return undo;
}

// --- Node audit, coincident and identified nodes

void TSurface::AuditNodes(std::atomic<bool>* Cancel, const TNodeValid& NodeValid, const IUpdateUIPtr& UpdateStatus) {
  CheckEdit();
  TNodeSpacingAuditAnswer answer;
  if (!AskNodeSpacingAudit(QStringLiteral("Node Spacing"), QStringLiteral("Audit Nodes"), answer)) return;
  const bool hadElements = FElements && FElements->GetBaseData();
  // The triangles are made again from the nodes that stay; they go first,
  // so that no triangle is left naming a node the audit freed.
  if (hadElements) FElements->RemoveAll(nullptr);
  try {
    FNodes->Audit(Cancel, !answer.ExcludeIdentifiedNodes, answer.Spacing, UpdateStatus, NodeValid);
  } catch (...) {
    if (hadElements) Triangulate(UpdateStatus);
    throw;
  }
  if (hadElements) Triangulate(UpdateStatus);
}

bool TSurface::DisposeNodesCoincident(TSelectNode ASelectNode, const IUpdateUIPtr& UpdateUI) {
  CheckEdit();
  TSelectNode select = ASelectNode;
  const TArrayBoolean flags = FNodes->GetCoincidentNodes(select, UpdateUI);
  if (flags.empty()) return false;
  if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Deleting coincident nodes..."));
  FNodes->DisposeChecked(flags);
  return true;
}

bool TSurface::DeleteNodeAndElements(TNode3D*& Node) {
  CheckEdit();
  if (!Node) return false;
  // A copy: each free takes the triangle out of the node's own list.
  const std::vector<TNodeContainer*> elements(Node->Elements.begin(), Node->Elements.end());
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const int index = FElements->IndexOf(static_cast<TElementSurface*>(*it));
    if (index >= 0) FElements->DeleteIndexAndFree(index);
  }
  if (Node->HasElements()) return false;
  Node->Elements.clear();
  // Its triangles' edges left the boundary with them; should the list still
  // name the node (triangles folded over a shared edge toggle it in again),
  // that goes too, before the node is freed.
  FElements->NodeLeavingBoundary(Node);
  TNode3D* node = Node;
  Node = node->Next();
  if (auto* surfaceNode = dynamic_cast<TNodeSurface*>(node)) FBreakLines->RemoveNode(surfaceNode);
  FNodes->DeleteIndexAndFree(FNodes->IndexOf(node));
  return true;
}

void TSurface::DeleteIDNodes() {
  CheckEdit();
  // Every marked node with its triangles, as one node after another from
  // the last would go, in two passes over the lists: the triangles of the
  // marked nodes, then the nodes (break lines let go of them last first).
  TArrayBoolean nodes(static_cast<std::size_t>(FNodes->Count()), 0);
  std::vector<TNodeSurface*> marked;
  for (int i = FNodes->Count() - 1; i >= 0; --i)
    if (FNodes->GetNode(i)->Marked) {
      nodes[static_cast<std::size_t>(i)] = 1;
      marked.push_back(FNodes->GetNodeSurface(i));
    }
  if (marked.empty()) return;
  TArrayBoolean elements(static_cast<std::size_t>(FElements->Count()), 0);
  for (TNodeSurface* node : marked)
    for (TNodeContainer* element : node->Elements) elements[static_cast<std::size_t>(FElements->IndexOf(static_cast<TElementSurface*>(element)))] = 1;
  FElements->DisposeChecked(elements);
  for (TNodeSurface* node : marked) FBreakLines->RemoveNode(node);
  FNodes->DisposeChecked(nodes);
}

// --- Undo items

TUndoPtr TSurface::GetUndoDeleteElement(int Index, const TOnUndo& OnUndo) {
  CheckEdit();
  auto undo = FElements->GetUndoDelete(Index, OnUndo);
  // Out of the list, owned by the item until its undo puts it back.
  FElements->Delete(Index);
  return undo;
}

std::shared_ptr<TUndoListData> TSurface::GetUndoDeleteNode(int Index, const TOnUndo& OnUndo) {
  CheckEdit();
  TNodeSurface* node = FNodes->GetNodeSurface(Index);
  auto undo = std::make_shared<TUndoListData>(true, OnUndo, FNodes);
  // The lines the node leaves (an open line splits, a closed one opens)
  // come back as they were after the node and its triangles.
  std::shared_ptr<TUndoBreakLinesState> lines =
      node->BreakLineNode() ? TUndoBreakLinesState::Record(*FBreakLines, nullptr) : nullptr;
  undo->Push(FNodes->GetUndoDeleteNodeElements(node));
  undo->Push(FNodes->GetUndo(UndoActionDelete, Index, nullptr));
  FNodes->Delete(Index);
  if (lines) undo->Add(lines);
  return undo;
}

IUndoPtr TSurface::GetUndoInsertNode(int Index, const TOnUndo& OnUndo) {
  CheckEdit();
  if (!FNodes->Insert(Index)) return nullptr;
  return FNodes->GetUndo(UndoActionInsert, Index, OnUndo);
}

IUndoPtr TSurface::GetUndo(const TOnUndo& OnUndo, int Action, int Index) {
  CheckEdit();
  switch (Action) {
    case 1100: return GetUndoDeleteNode(Index, OnUndo);
    case 1101: return GetUndoInsertNode(Index, OnUndo);
    case 1102: return GetUndoDeleteElement(Index, OnUndo);
    case 1103:
      if (!FElements->Insert(Index)) return nullptr;
      return FElements->GetUndo(UndoActionInsert, Index, OnUndo);
    case 1190: {
      // Every triangle, and the break lines with them; both return on undo
      // and go again on redo.
      auto undo = std::make_shared<TUndoListData>(true, nullptr, FElements);
      undo->Add(FElements->GetUndoDeleteAll(true, nullptr, nullptr));
      undo->Add(TUndoBreakLinesState::TakeAll(*FBreakLines, nullptr));
      return undo;
    }
    default: return nullptr;
  }
}

std::shared_ptr<TUndoListData> TSurface::GetUndoDeleteAllNodes(bool GetRedo, const TOnUndo& OnUndo) {
  CheckEdit();
  // The break lines first (they name the nodes), then the triangles, then
  // the nodes; undone nodes first, so that the triangles and lines find them.
  std::shared_ptr<TUndoBreakLinesState> lines = TUndoBreakLinesState::TakeAll(*FBreakLines, nullptr);
  auto undo = std::make_shared<TUndoListData>(GetRedo, OnUndo, FElements);
  undo->Add(FElements->GetUndoDeleteAll(GetRedo, nullptr, nullptr));
  undo->Push(FNodes->GetUndoDeleteAll(GetRedo, nullptr, nullptr));
  undo->Add(lines);
  return undo;
}

TObjectArray TSurface::UndoRedoItems() const { return {FNodes, FElements, FBreakLines.get()}; }

void TSurface::DisposeMarkedNodesUndo(const TOnUndo& OnUndo, TUndoList& UndoList, TUndoRedo* UndoRedo,
                                      const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) {
  CheckEdit();
  bool lineNode = false;
  for (std::size_t i = 0; i < MarkedNodes.size() && i < static_cast<std::size_t>(FNodes->Count()) && !lineNode; ++i)
    lineNode = MarkedNodes[i] && FNodes->GetNodeSurface(static_cast<int>(i))->BreakLineNode();
  std::shared_ptr<TUndoBreakLinesState> lines = lineNode ? TUndoBreakLinesState::Record(*FBreakLines, nullptr) : nullptr;
  TSurface3D::DisposeMarkedNodesUndo(OnUndo, UndoList, UndoRedo, MarkedNodes, UpdateUI);
  if (lines) UndoList.Add(lines);
}
