// Changing a triangulated surface without triangulating it again: single
// nodes added, a second surface's nodes and break lines merged in, and
// triangles refined to a node spacing by their centroids.
//
// Every insertion is the kernel's cavity step on the triangle list's index
// mesh: the node is located (the point index follows every insertion, so
// it is never built again in a series), then only the triangles round it
// change. The break lines' edges are marked on the mesh before the first
// insertion, so no cavity crosses them and a node on one splits it into two
// constrained halves: the lines stay honoured.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Exceptions.h"
#include "core/CancelOp.h"
#include "core/SysUtils.h"
#include "surface/Surface.h"
#include "surface/TinMeshCache.h"

namespace SurfaceInsertDetail {

// The nodes no triangle uses, by plan position: the mesh cannot see them,
// yet a position coinciding with one (1e-4 in x and y) is no place for a
// new node.
class TLooseNodes {
 public:
  explicit TLooseNodes(const TListNode3D& Nodes) {
    for (int i = 0; i < Nodes.Count(); ++i)
      if (!Nodes.GetNode(i)->HasElements()) Add(Nodes.GetNode(i));
  }
  void Add(const TNode3D* Node) {
    const TCoOrd& p = Node->CoOrd;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    FCells.emplace(Key(Cell(p.x), Cell(p.y)), Node);
  }
  bool Coincident(const TCoOrd& P) const {
    if (FCells.empty() || !std::isfinite(P.x) || !std::isfinite(P.y)) return false;
    const int64_t cx = Cell(P.x), cy = Cell(P.y);
    for (int64_t i = cx - 1; i <= cx + 1; ++i)
      for (int64_t j = cy - 1; j <= cy + 1; ++j) {
        const auto range = FCells.equal_range(Key(i, j));
        for (auto it = range.first; it != range.second; ++it)
          if (NodesCoincide(P, it->second->CoOrd)) return true;
      }
    return false;
  }

 private:
  // Cells ten times the tolerance: a coinciding node lies in the cell of
  // the position or in one beside it.
  static int64_t Cell(double v) { return static_cast<int64_t>(std::floor(v * 1e3)); }
  static uint64_t Key(int64_t X, int64_t Y) {
    return static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(Y) + 0x632BE59BD9B4E019ull);
  }
  std::unordered_multimap<uint64_t, const TNode3D*> FCells;
};

// The node of N (sorted ascending by x, then y) within 0.01 in x and y of a
// position, for positions of rising x: nodes left behind by more than 0.01
// are passed for good. The first such node in N's order answers, as a scan
// of the window would give; within each run of equal x the y window is
// found by bisection, so a column of a survey grid costs no more than a
// node.
class TMergeSweep {
 public:
  explicit TMergeSweep(std::vector<TNode3D*> ANodes) : FNodes(std::move(ANodes)), FRunEnd(FNodes.size()) {
    for (std::size_t i = FNodes.size(); i-- > 0;)
      FRunEnd[i] = i + 1 < FNodes.size() && FNodes[i + 1]->CoOrd.x == FNodes[i]->CoOrd.x ? FRunEnd[i + 1] : i + 1;
  }
  TNode3D* Find(const TCoOrd& CoOrd) {
    constexpr double window = 0.01;
    while (FFirst < FNodes.size() && CoOrd.x - window > FNodes[FFirst]->CoOrd.x) ++FFirst;
    for (std::size_t run = FFirst; run < FNodes.size() && !(FNodes[run]->CoOrd.x > CoOrd.x + window);
         run = FRunEnd[run]) {
      // The first node of the run with y - CoOrd.y >= -window (that
      // difference rises with y), then the window's other side.
      const auto begin = FNodes.begin() + static_cast<std::ptrdiff_t>(run);
      const auto end = FNodes.begin() + static_cast<std::ptrdiff_t>(FRunEnd[run]);
      const auto found = std::partition_point(begin, end, [&](const TNode3D* n) { return n->CoOrd.y - CoOrd.y < -window; });
      if (found != end && (*found)->CoOrd.y - CoOrd.y <= window) return *found;
    }
    return nullptr;
  }

 private:
  std::vector<TNode3D*> FNodes;
  std::vector<std::size_t> FRunEnd;
  std::size_t FFirst = 0;
};

}  // namespace SurfaceInsertDetail

using namespace SurfaceInsertDetail;

// --- Single nodes

void TSurface::MarkBreakLines() {
  if (!FElements || !FBreakLines || FElements->Count() == 0) return;
  if (FElements->MeshCache().BreakLinesMarked) return;
  for (TBreakLine* line : *FBreakLines) {
    if (line->Count() < 2) continue;
    const auto segments = line->ConstraintSegments();
    std::vector<std::array<TNode3D*, 2>> pairs;
    pairs.reserve(segments.size());
    for (const auto& s : segments) pairs.push_back({s[0], s[1]});
    FElements->MarkSegments(pairs);
  }
  FElements->MeshCache().BreakLinesMarked = true;
}

std::unique_ptr<TListSurfaceElement> TSurface::GetCircumElements(const TCoOrd& CoOrd) const {
  return FElements->GetCircumElements(CoOrd);
}

bool TSurface::InsertSurfaceNode(TNode3D* Node) {
  if (!Node || !FElements || FElements->Count() == 0) return false;
  MarkBreakLines();
  return FElements->InsertNodeMesh(Node, nullptr).Status == isInserted;
}

TNode3D* TSurface::AddNodeToSurface(const TCoOrd& CoOrd) {
  CheckEdit();
  return AddNodeToSurface(static_cast<TNode3D*>(FNodes->AddData(CoOrd)));
}

TNode3D* TSurface::AddNodeToSurface(TNode3D* Node) {
  CheckEdit();
  if (!FElements || !Node || std::isnan(Node->CoOrd.z)) return nullptr;
  if (Node->Parent() != FNodes) {
    if (dynamic_cast<TNodeSurface*>(Node)) {
      // Moved over from its list (or taken over when it has none).
      FNodes->MoveDataToList(Node, Node->Parent());
    } else {
      // Break lines count themselves into surface nodes: a node of another
      // kind joins as a surface node at its place.
      Node = static_cast<TNode3D*>(FNodes->AddData(Node->CoOrd));
    }
    FNodes->SetValueArray(Node);
  }
  FElements->SetNodeValues(Node);
  return InsertSurfaceNode(Node) ? Node : nullptr;
}

// --- Merging

void TSurface::Merge(TMergeType MergeType, ISurface* SurfaceModel, const IUpdateUIPtr& UpdateUI) {
  CheckEdit();
  if (!SurfaceModel || SurfaceModel == this || !SurfaceModel->GetNodes() || !SurfaceModel->GetElements()) return;
  SurfaceModel->WorkState().CheckEdit();
  TListNode3D& other = *SurfaceModel->GetNodes();
  FNodes->SortAscending();
  other.SortAscending();
  const TLocationLimits limits = SurfaceModel->CoOrdLimits();
  MergeNodeElevations(MergeType, *SurfaceModel);
  MergeInsertNodes(MergeType, limits, other, UpdateUI);

  TBreakLines* lines = SurfaceModel->GetBreakLines();
  if (lines && lines->Count() > 0) {
    if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Copying Breaklines"), 0, 100);
    try {
      // The lines held here stay honoured: the copies are constrained on
      // the mesh that carries their marks, and a copy that would cross one
      // of them is left crossed there.
      MarkBreakLines();
      for (int i = 0; i < lines->Count(); ++i) {
        if (UpdateUI) UpdateUI->SetProgress(UpdateUI->Percent(static_cast<float>(i + 1), static_cast<float>(lines->Count())));
        const TBreakLine* line = lines->Items(i);
        if (line->Count() < 1) continue;
        std::unique_ptr<TBreakLine> copy = line->Copy(FNodes);
        if (!copy) continue;
        TBreakLine* added = FBreakLines->AddLine(std::move(copy));
        if (added->Count() < 2 || FElements->Count() == 0) continue;
        const auto segments = added->ConstraintSegments();
        std::vector<std::array<TNode3D*, 2>> pairs;
        for (const auto& s : segments) pairs.push_back({s[0], s[1]});
        FElements->ConstrainSegments(pairs, false);
      }
    } catch (...) {
      if (UpdateUI) UpdateUI->Finalise();
      throw;
    }
    if (UpdateUI) UpdateUI->Finalise();
  }
  CoOrdsChanged();
}

void TSurface::MergeNodeElevations(TMergeType MergeType, ISurface& SurfaceModel) {
  TListElementSurface* elements = SurfaceModel.GetElements();
  TListNode3D* nodes = SurfaceModel.GetNodes();
  if (!elements || !nodes || elements->Count() == 0) return;
  // The nodes inside the other surface: those one of its triangles holds
  // (inside, or on an edge within the plan test's tolerance), found through
  // its point index in one pass rather than by a crossing count of its
  // boundary per node.
  std::vector<TCoOrd> points(static_cast<std::size_t>(FNodes->Count()));
  for (int i = 0; i < FNodes->Count(); ++i) points[static_cast<std::size_t>(i)] = FNodes->GetNode(i)->CoOrd;
  std::vector<TElementSurface*> found(points.size());
  elements->GetElementCoOrds(points, found);
  std::vector<TNode3D*> collected;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (found[i]) collected.push_back(FNodes->GetNode(static_cast<int>(i)));
  // Coinciding nodes take the other's z; the rest the other's plane.
  FNodes->SetCoincidentNodeElevations(collected, *nodes);
  elements->SetNodeElevations(MergeType, collected);
}

void TSurface::MergeInsertNodes(TMergeType MergeType, const TLocationLimits& Limits, TListNode3D& NodeList,
                                const IUpdateUIPtr& UpdateUI) {
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Merging nodes..."), 0, 100);
  try {
    TMergeSweep sweep(FNodes->GetNodesLimits(Limits));
    const int count = NodeList.Count();
    int percent = -1;
    for (int i = 0; i < count; ++i) {
      const TCoOrd q = NodeList.GetNode(i)->CoOrd;
      if (TNode3D* m = sweep.Find(q)) {
        if (m->HasElements()) {
          if (MergeType == mtAll || (MergeType == mtGreater && q.z > m->CoOrd.z) || (MergeType == mtLess && q.z < m->CoOrd.z))
            m->CoOrd.z = q.z;
        } else {
          InsertSurfaceNode(m);
        }
      } else {
        const double surface = FElements->Elevation(q);
        double z = q.z;
        if (!std::isnan(surface)) {
          if (MergeType == mtGreater) z = std::max(q.z, surface);
          if (MergeType == mtLess) z = std::min(q.z, surface);
        }
        TNode3D* node = static_cast<TNode3D*>(FNodes->AddData({q.x, q.y, z}));
        FElements->SetNodeValues(node);
        InsertSurfaceNode(node);
      }
      if (UpdateUI) {
        const int now = UpdateUI->Percent(static_cast<float>(i + 1), static_cast<float>(count));
        if (now != percent) UpdateUI->SetProgress(percent = now);
      }
    }
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
}

TNode3D* TSurface::GetElementMergeStartNode(double MinX, TNode3D* StartNode) {
  TNode3D* node = StartNode;
  while (node && MinX > node->CoOrd.x) node = node->Next();
  return node;
}

// --- Refinement

namespace SurfaceInsertDetail {

// Inserts Element's centroid when Element is larger than the spacing; True
// when a node went in, with the triangles the insertion reshaped or made in
// Fan. The position is tested before the node is made: one that coincides
// with a node of the triangles round it or with a loose node makes nothing.
bool RefineCentroid(TSurface& Surface, double MaxDist, TElementSurface* Element, TLooseNodes& Loose,
                    std::vector<int32_t>* Fan = nullptr) {
  if (!Element || !Element->Valid() || !Element->RefineElement(MaxDist)) return false;
  TListElementSurface& elements = *Surface.Elements();
  const TCoOrd centroid = Element->Centroid();
  if (elements.ProbeInsertion(centroid, Element).Status != isInserted || Loose.Coincident(centroid)) return false;
  TListNodeSurface& nodes = *Surface.Nodes();
  auto* node = static_cast<TNode3D*>(nodes.AddData(centroid));
  nodes.SetValueArray(node);
  // The values where the node lies, as for every node added to a surface.
  for (int v = 0; v < node->ValueArray.Count(); ++v) node->ValueArray.SetValue(v, Element->Value(v, centroid.x, centroid.y));
  TInsertResult result = elements.InsertNodeMesh(node, Element);
  if (result.Status == isInserted) {
    if (Fan) *Fan = std::move(result.Triangles);
    return true;
  }
  Loose.Add(node);
  return false;
}

}  // namespace SurfaceInsertDetail

bool TSurface::RefineElement(double MaxDist, TElementSurface* Element) {
  CheckEdit();
  if (!Element || FElements->Count() == 0) return false;
  MarkBreakLines();
  TLooseNodes loose(*FNodes);
  return RefineCentroid(*this, MaxDist, Element, loose);
}

QString TSurface::RefineStatusText(float NodeSpacing, const IBoundary* Boundary) {
  const QString text = Boundary ? QStringLiteral("Refining Elements in Area: Node Spacing - ")
                                : QStringLiteral("Refining Elements: Node Spacing - ");
  // The Single spacing widened: 0.1 shows as 0.100000001490116.
  return text + FloatToStr(static_cast<double>(NodeSpacing));
}

void TSurface::RefineElementsInBoundary(double NodeSpacing, const IBoundary* Boundary, const IUpdateUIPtr& Progress) {
  std::atomic<bool> cancel{false};
  const TCancelOpScope scope(CancelOp, &cancel, QStringLiteral("Do you want to stop refining elements?"),
                             QStringLiteral("The element refinement had already finished."));
  TLooseNodes loose(*FNodes);
  int k = 0;
  // The triangles behind k that an insertion reshaped: a cavity takes its
  // triangles wherever they stand in the list, and one passed already may
  // come out larger than the spacing. They are looked at again before the
  // scan moves on, so no triangle is left too large.
  std::vector<int32_t> behind, fan;
  const auto refine = [&](int Index) {
    TElementSurface* element = FElements->GetElement(Index);
    if (Boundary && !element->NodeInBoundary(*Boundary)) return false;
    MarkBreakLines();
    if (!RefineCentroid(*this, NodeSpacing, element, loose, &fan)) return false;
    // Triangle k itself counts as passed once the scan is about to leave it.
    for (const int32_t t : fan)
      if (t <= k && t != Index) behind.push_back(t);
    return true;
  };
  int percent = -1;
  while (k < FElements->Count()) {
    // A refined triangle k is one of the smaller triangles now: looked at
    // again.
    if (refine(k)) continue;
    while (!behind.empty() && !CancelOp.Cancel()) {
      const int t = behind.back();
      if (!refine(t)) behind.pop_back();
    }
    ++k;
    if (Progress) {
      const int now = std::min(100, static_cast<int>(Round(100.0 * k / FElements->Count())));
      if (now != percent) Progress->SetProgress(percent = now);
    }
    if (CancelOp.Cancel()) break;
  }
}

void TSurface::RefineElements(double NodeSpacing, const IBoundary* Boundary, const IUpdateUIPtr& Progress) {
  CheckEdit();
  // Every triangle is above a spacing that is not a positive number: the
  // refinement would never end.
  if (!(NodeSpacing > 0) || !std::isfinite(NodeSpacing))
    throw EVesk(QStringLiteral("The node spacing must be a number above 0."));
  if (Boundary && Boundary->Open()) return;
  if (Progress) {
    Progress->InitialiseProgress(1, 0, 100);
    Progress->UpdateStatus(RefineStatusText(static_cast<float>(NodeSpacing), Boundary));
  }
  try {
    RefineElementsInBoundary(NodeSpacing, Boundary, Progress);
  } catch (...) {
    glSetData();
    throw;
  }
  glSetData();
}

void TSurface::RefineElementsModelArea(double NodeSpacing, TSurface* RefineSurfaceModel, const IUpdateUIPtr& Progress) {
  CheckEdit();
  if (!RefineSurfaceModel || RefineSurfaceModel->FNodes->Count() == 0 || RefineSurfaceModel->FElements->Count() == 0)
    return;
  const TTwoDEdgeList* boundary = RefineSurfaceModel->FElements->BoundaryEdgeList.get();
  if (boundary && boundary->Open()) return;
  RefineElements(NodeSpacing, boundary, Progress);
}
