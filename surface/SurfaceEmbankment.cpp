// The terrain surface's embankment work: the embankment TIN from its crest
// and toe nodes, the break lines that join toe nodes to the crest nodes they
// were cast from, and sections cut along strings and edge lists.
#include <algorithm>
#include <cmath>

#include "core/UpdateUI.h"
#include "geometry/CoOrdCoincident.h"
#include "geometry/Lines.h"
#include "geometry/ListNode3DLine.h"
#include "surface/SectionPoints.h"
#include "surface/Surface.h"
#include "surface/ToePointData.h"

// The surface's nodes by plan position while toe nodes join them: nodes are
// only appended during a generation, so the nodes appended since the last
// question are filed before each one.
struct TSurface::TToeNodeJoin {
  // A node within 0.05 in x and y lies within this plan distance.
  static constexpr double JoinTolerance = 0.05;
  static constexpr double Reach = 0.0708;

  // The node list's closest node to CoOrd when it lies within Reach; else
  // nullptr (then no node lies within the join tolerance either). Of equal
  // distances (in single precision) the first in the list.
  TNode3D* Closest(const TListNode3D& Nodes, const TCoOrd& CoOrd) {
    for (; Filed < Nodes.Count(); ++Filed) {
      TNode3D* node = Nodes.GetNode(Filed);
      Grid.Add(node->CoOrd, {node, Filed});
    }
    TNode3D* best = nullptr;
    int bestIndex = 0;
    float bestDistance = 0;
    Grid.Near(CoOrd, [&](const TCoOrd& p, const TFiled& item) {
      const auto d = static_cast<float>(p.Dist2DSqr(CoOrd));
      if (!(d <= Reach * Reach)) return true;
      if (!best || d < bestDistance || (d == bestDistance && item.Index < bestIndex)) {
        best = item.Node;
        bestIndex = item.Index;
        bestDistance = d;
      }
      return true;
    });
    return best;
  }

  struct TFiled {
    TNode3D* Node;
    int Index;
  };
  TPlanPointGrid<TFiled> Grid{Reach};
  int Filed = 0;
};

// --- Embankment

void TSurface::GenerateEmbankment(const std::vector<TListNode3DLine*>& Boundary, const ISurface3D* BaseModel) {
  const IUpdateUIPtr silent = std::make_shared<TUpdateUI>(nullptr, nullptr, nullptr);
  FElements->BoundaryEdgeList.reset();
  TSelectNode lowest = snLowest;
  const TArrayBoolean coincident = FNodes->GetCoincidentNodes(lowest, silent);
  if (!coincident.empty()) {
    silent->UpdateStatus(QStringLiteral("Deleting coincident nodes..."));
    FNodes->DisposeChecked(coincident);
  }
  Triangulate(silent);
  if (BaseModel && BaseModel->GetElements()) {
    FElements->CullInvalidEmbankmentElements(Boundary, *BaseModel->GetElements());
  } else {
    // Without a base model nothing lies below it.
    TArrayBoolean cull(static_cast<std::size_t>(FElements->Count()), 0);
    for (int i = 0; i < FElements->Count(); ++i) {
      const TElementSurface* element = FElements->GetElement(i);
      cull[static_cast<std::size_t>(i)] =
          element->IsToeElement() || !TListNode3DLineArrayHelper::PointInArea(Boundary, element->Centroid());
    }
    FElements->DisposeMarkedElements(cull);
  }
  // The break lines let go of their nodes without triangles before those
  // nodes are freed, so no line is left holding or reading a freed node.
  FBreakLines->CullNoElements();
  FNodes->CullNoElement();
}

// --- Toe nodes

void TSurface::AddToeNodes(TToePointData& ToeData, const ISurface3D& BaseSurface) {
  FToeNodeJoin = std::make_shared<TToeNodeJoin>();
  try {
    ISurface3D::AddToeNodes(ToeData, BaseSurface);
  } catch (...) {
    FToeNodeJoin.reset();
    throw;
  }
  FToeNodeJoin.reset();
}

void TSurface::ToePointAddNode(std::unique_ptr<TNodeToe> ToeNode, TNode3D* LineNode, TToePointData& ToeData) {
  if (ToeNode && LineNode) {
    TNode3D* closest = FToeNodeJoin ? FToeNodeJoin->Closest(*FNodes, LineNode->CoOrd) : FNodes->ClosestNode(LineNode->CoOrd);
    auto* surfaceNode = dynamic_cast<TNodeSurface*>(closest);
    if (surfaceNode && surfaceNode->CoIncident(LineNode->CoOrd, TToeNodeJoin::JoinTolerance)) {
      auto line = std::make_unique<TEdgeBreakLine>(bltGeneral, false, FNodes, FElements);
      line->Add(surfaceNode);
      line->Add(ToeNode.get());
      FBreakLines->Add(std::move(line));
    }
  }
  ISurface3D::ToePointAddNode(std::move(ToeNode), LineNode, ToeData);
}

// --- Sections along strings and edges

std::vector<TCoOrd> TSurface::GetLineIntersections(const TLine2D& Line, TElementSurface* StartElement) const {
  std::vector<TCoOrd> points;
  if (!StartElement) return points;
  const int first = FElements->IndexOf(StartElement);
  if (first >= 0) {
    // The triangles from StartElement on that the segment touches, in list
    // order (a walk over the mesh, not a pass over the list): the others
    // have no crossing with it.
    const TCoOrd ends[2] = {Line.StartPoint(), Line.EndPoint()};
    std::vector<int> indices;
    const std::unique_ptr<TListSurfaceElement> touched = FElements->GetSegmentElements(ends);
    for (const TElementSurface* element : touched->Items) {
      const int index = FElements->IndexOf(element);
      if (index >= first) indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end());
    for (const int index : indices) {
      const std::vector<TCoOrd> section = FElements->GetElement(index)->xy_Intersection(Line);
      points.insert(points.end(), section.begin(), section.end());
    }
  } else {
    // A triangle of another list: its own chain.
    for (const TData* data = StartElement; data; data = data->Next()) {
      const std::vector<TCoOrd> section = static_cast<const TElementSurface*>(data)->xy_Intersection(Line);
      points.insert(points.end(), section.begin(), section.end());
    }
  }
  const TCoOrd& start = Line.StartPoint();
  std::stable_sort(points.begin(), points.end(), [&start](const TCoOrd& a, const TCoOrd& b) {
    return static_cast<float>(a.Dist2DSqr(start)) < static_cast<float>(b.Dist2DSqr(start));
  });
  return points;
}

std::unique_ptr<TListNode3DLine> TSurface::ExtractSection(const TListNode3DLine* NodeList,
                                                          TElementSurface* StartElement) const {
  auto section = std::make_unique<TListNode3DLine>();
  if (!NodeList) return section;
  // The string given stays as it is; only the walk reads it as closed.
  const bool closed = NodeList->Closed() && NodeList->Count() > 1;
  TSectionPoints taken;
  for (int i = 0; i < NodeList->Count(); ++i) {
    const TNode3D* node = NodeList->GetNode(i);
    const TNode3D* next = i + 1 < NodeList->Count() ? NodeList->GetNode(i + 1) : (closed ? NodeList->GetNode(0) : nullptr);
    if (!next) break;
    for (const TCoOrd& p : GetLineIntersections(TLine2D(node->CoOrd, next->CoOrd), StartElement))
      if (taken.Take(p)) section->Add(p);
  }
  return section;
}

std::unique_ptr<TListNode3DLine> TSurface::ExtractSection(const TTwoDEdgeList* EdgeList,
                                                          TElementSurface* StartElement) const {
  auto section = std::make_unique<TListNode3DLine>();
  if (!EdgeList) return section;
  const TTwoDEdge* first = EdgeList->GetBaseData();
  const TTwoDEdge* last = EdgeList->GetFinalData();
  section->SetClosed(EdgeList->Count() >= 2 && first && last && first->GetNode(0) == last->GetNode(1));
  TSectionPoints taken;
  const auto append = [&](const TCoOrd& p) {
    if (taken.Take(p)) section->Add(p);
  };
  for (const TTwoDEdge* edge = first; edge; edge = edge->Next()) {
    const auto [start, end] = edge->EdgeCoOrds();
    append(start);
    for (const TCoOrd& p : GetLineIntersections(TLine2D(start, end), StartElement)) append(p);
    append(end);
  }
  return section;
}
