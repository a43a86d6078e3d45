// The triangle list and lines: the triangles a line crosses (found by a walk
// over the index mesh, so a line costs what it crosses), cutting along a
// line, plan intersections of a segment, where a ray meets the surface, and
// splitting the triangles at an elevation.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "geometry/ILineSegment.h"
#include "geometry/Lines.h"
#include "geometry/ListNode3DLine.h"
#include "surface/LineWalk.h"
#include "surface/Predicates.h"
#include "surface/ListElementSurface.h"
#include "surface/SectionWalk.h"
#include "surface/TinMeshCache.h"

namespace ListElementSurfaceLine {

int ElementIndex(const TListData& List, const TData* Element) { return List.IndexOf(Element); }

// The triangle indices one segment has met: an open-addressed set that
// allocates only as it grows (a walk meets a few hundred).
class TIndexSet {
 public:
  // Room for Count indices without growing.
  void Reserve(std::size_t Count) {
    std::size_t size = 64;
    while (size < 2 * (Count + 1)) size *= 2;
    if (size > FSlots.size()) {
      std::vector<int32_t> old = std::move(FSlots);
      FSlots.assign(size, -1);
      FCount = 0;
      for (const int32_t index : old)
        if (index >= 0) Insert(index);
    }
  }
  bool Insert(int32_t Index) {
    if (2 * (FCount + 1) > FSlots.size()) Grow();
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Hash(Index) & mask;; i = (i + 1) & mask) {
      if (FSlots[i] == Index) return false;
      if (FSlots[i] < 0) {
        FSlots[i] = Index;
        ++FCount;
        return true;
      }
    }
  }

 private:
  static std::size_t Hash(int32_t Index) { return static_cast<std::size_t>(static_cast<uint32_t>(Index) * 2654435761u); }
  void Grow() {
    std::vector<int32_t> old = std::move(FSlots);
    FSlots.assign(std::max<std::size_t>(64, 2 * old.size()), -1);
    FCount = 0;
    for (const int32_t index : old)
      if (index >= 0) Insert(index);
  }
  std::vector<int32_t> FSlots;
  std::size_t FCount = 0;
};

}  // namespace ListElementSurfaceLine

using namespace ListElementSurfaceLine;

// The walk gives the triangles the segment passes through, exactly. The
// triangles the terrain's own test counts as well (an edge touched at a
// node, along the segment, or within the 1e-5 band of the side test) share
// a node with those, so the walk's triangles and their nodes' triangles are
// the candidates that test decides on.
std::vector<int32_t> TListElementSurface::SegmentTriangles(const TCoOrd& Start, const TCoOrd& End, int32_t StartTriangle,
                                                           bool ReEnter) const {
  std::vector<int32_t> result;
  if (Count() == 0) return result;
  const TTinMeshCache& cache = MeshCache();
  const int32_t start = StartTriangle >= 0 ? StartTriangle : MeshIndexLocate(Start);
  int32_t walkStart = start;
  if (walkStart >= 0 && cache.Mesh.Triangles[static_cast<std::size_t>(walkStart)].Nodes[0] < 0) walkStart = -1;
  if (walkStart < 0 && cache.HasIsolated()) walkStart = WalkLocator().Locate(Start);
  // A segment starting in a mesh that covers one convex region leaves it at
  // most once and never comes back: no point index is needed to find where.
  const bool reEnter = ReEnter && !(walkStart >= 0 && cache.CoversConvexRegion());
  std::vector<TLineStep> steps;
  if (walkStart >= 0 || reEnter)
    WalkLine(cache.Mesh, cache.CoOrds, Start, End, walkStart, steps, reEnter ? &WalkLocator() : nullptr);

  const TCoOrd line[2] = {Start, End};
  // Each step's triangle, and a few more round the nodes on the line.
  TIndexSet seen;
  seen.Reserve(2 * steps.size() + 16);
  result.reserve(steps.size() + 16);
  // The test reads the corners from the mesh's copy of the positions (mesh
  // triangle t is triangle t, its nodes the same in the same order), not
  // from three node objects; a triangle the mesh left out asks itself.
  const auto meshCorners = [&cache](int32_t t) -> const TTinTriangle* {
    if (t >= cache.Mesh.TriangleCount()) return nullptr;
    const TTinTriangle& tri = cache.Mesh.Triangles[static_cast<std::size_t>(t)];
    return tri.Nodes[0] >= 0 ? &tri : nullptr;
  };
  const auto at = [&cache](int32_t Node) -> const TCoOrd& { return cache.CoOrds[static_cast<std::size_t>(Node)]; };
  const auto consider = [&](int32_t t) {
    if (t < 0 || !seen.Insert(t)) return;
    const TTinTriangle* tri = meshCorners(t);
    if (tri ? TElement2D::CornersIntersectLine(at(tri->Nodes[0]), at(tri->Nodes[1]), at(tri->Nodes[2]), Start, End)
            : static_cast<const TElementSurface*>(Items(t))->IntersectLine(line))
      result.push_back(t);
  };
  const auto around = [&](int32_t t) {
    const auto* element = static_cast<const TElementSurface*>(Items(t));
    for (int k = 0; k < element->NodeCount(); ++k)
      if (const TNode3D* node = element->GetNode(k))
        for (TNodeContainer* other : node->Elements) consider(ElementIndex(*this, static_cast<TElementSurface*>(other)));
  };
  // Inside a run of steps, a triangle that was not walked but that the test
  // counts touches the segment within the band: at one of its nodes that
  // lies on the segment's line within the band (a proper crossing of an edge
  // walks both its triangles). Only those nodes' triangles are asked there;
  // where a run starts or ends (the segment's ends, where it leaves the TIN
  // and comes back) every node's are.
  const auto aroundOnLine = [&](int32_t t) {
    if (const TTinTriangle* tri = meshCorners(t)) {
      for (const int32_t n : tri->Nodes)
        if (at(n).WhichSide(Start, End, 1e-5) == wsOn)
          for (TNodeContainer* other : cache.Nodes[static_cast<std::size_t>(n)]->Elements)
            consider(ElementIndex(*this, static_cast<TElementSurface*>(other)));
      return;
    }
    const auto* element = static_cast<const TElementSurface*>(Items(t));
    for (int k = 0; k < element->NodeCount(); ++k)
      if (const TNode3D* node = element->GetNode(k); node && node->CoOrd.WhichSide(Start, End, 1e-5) == wsOn)
        for (TNodeContainer* other : node->Elements) consider(ElementIndex(*this, static_cast<TElementSurface*>(other)));
  };
  if (start >= 0) {
    seen.Insert(start);
    result.push_back(start);
  }
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const TLineStep& step = steps[k];
    consider(step.Triangle);
    const bool runEnds = k == 0 || k + 1 == steps.size() || steps[k - 1].Leave != step.Enter ||
                         step.Leave != steps[k + 1].Enter;
    if (runEnds)
      around(step.Triangle);
    else
      aroundOnLine(step.Triangle);
  }
  // Where an end lies on the TIN but the segment leaves it at once (an end
  // node on the boundary, the segment heading outside), no step is walked
  // there; the triangles round that end may still touch it.
  if (start >= 0) around(start);
  if (ReEnter)
    if (const int32_t end = MeshIndexLocate(End); end >= 0) {
      consider(end);
      around(end);
    }
  return result;
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetSegmentElements(std::span<const TCoOrd> LineCoOrds) const {
  auto set = std::make_unique<TListSurfaceElement>();
  for (const int32_t t : SegmentTriangles(LineCoOrds[0], LineCoOrds[1], -1, true))
    set->Items.push_back(static_cast<TElementSurface*>(Items(t)));
  return set;
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetIntersectionElements(const ILineSegment& Line) const {
  auto set = std::make_unique<TListSurfaceElement>();
  std::unordered_set<int32_t> held;
  for (int i = 0; i < Line.SegmentCount(); ++i) {
    const TCoOrdArray segment = Line.GetSegment(i);
    for (const int32_t t : SegmentTriangles(segment[0], segment[1], -1, true))
      if (held.insert(t).second) set->Items.push_back(static_cast<TElementSurface*>(Items(t)));
  }
  return set;
}

std::vector<TElementSurface*> TListElementSurface::GetSeedElements(std::span<const TCoOrd> LineCoOrds) {
  if (TElementSurface* element = GetElementCoOrd(LineCoOrds[0])) return {element};
  return GetIntersectionEdgeElements(LineCoOrds);
}

std::vector<TElementSurface*> TListElementSurface::GetIntersectionEdgeElements(std::span<const TCoOrd> LineCoOrds) {
  std::vector<TElementSurface*> result;
  for (const TTwoDEdge* edge : IntersectionEdges(LineCoOrds)) {
    const TNode3D* second = edge->GetNode(1);
    for (TNodeContainer* container : edge->GetNode(0)->Elements)
      if (container->HasNode(second)) {
        result.push_back(static_cast<TElementSurface*>(container));
        break;
      }
  }
  return result;
}

std::vector<TTwoDEdge*> TListElementSurface::IntersectionEdges(std::span<const TCoOrd> LineCoOrds) {
  if (!BoundaryEdgeList) GenerateBoundary();
  const TCoOrd line[2] = {LineCoOrds[0], LineCoOrds[1]};
  return BoundaryEdgeList->IntersectionEdges(line);
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetLineElements(std::vector<TElementSurface*>& Seeds,
                                                                          std::span<const TCoOrd> LineCoOrds) const {
  auto set = std::make_unique<TListSurfaceElement>();
  if (Seeds.empty()) return set;
  // A seed holding the start starts the walk; boundary seeds (the start
  // outside) are where the walk enters, which it finds itself.
  const int32_t first = Seeds.front()->PointInArea(LineCoOrds[0]) != ieOut ? ElementIndex(*this, Seeds.front()) : -1;
  for (const int32_t t : SegmentTriangles(LineCoOrds[0], LineCoOrds[1], first, true))
    set->Items.push_back(static_cast<TElementSurface*>(Items(t)));
  return set;
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetIntersectionElements(const TTwoDEdge& Edge) const {
  const TCoOrd start = Edge.GetNode(0)->CoOrd;
  TElementSurface* element = GetElementCoOrd(start);
  if (!element) return nullptr;
  auto set = std::make_unique<TListSurfaceElement>();
  for (const int32_t t : SegmentTriangles(start, Edge.GetNode(1)->CoOrd, ElementIndex(*this, element), false))
    set->Items.push_back(static_cast<TElementSurface*>(Items(t)));
  return set;
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetIntersectionElements(const TTwoDEdgeList& Edges) const {
  std::vector<std::unique_ptr<TListSurfaceElement>> sets;
  for (int i = 0; i < Edges.Count(); ++i) sets.push_back(GetIntersectionElements(*Edges.Edge(i)));
  auto result = std::make_unique<TListSurfaceElement>();
  for (const auto& set : sets)
    if (set)
      for (TElementSurface* element : set->Items) result->Add(element);
  return result;
}

bool TListElementSurface::WalkLineTriangles(const ILineSegment& Line, std::vector<int32_t>& Result) const {
  Result.clear();
  if (Count() == 0 || IndexMeshBuilt()) return false;
  // Whether the closed segments S-E and A-B share a point, or may: a
  // segment that only may reach a free edge is answered by the mesh walk.
  const auto mayMeet = [](const TCoOrd& S, const TCoOrd& E, const TCoOrd& A, const TCoOrd& B) {
    const auto sign = [](double V) { return V > 0 ? 1 : V < 0 ? -1 : 0; };
    const int s = sign(Predicates::Orient2D(A.x, A.y, B.x, B.y, S.x, S.y));
    const int e = sign(Predicates::Orient2D(A.x, A.y, B.x, B.y, E.x, E.y));
    const int a = sign(Predicates::Orient2D(S.x, S.y, E.x, E.y, A.x, A.y));
    const int b = sign(Predicates::Orient2D(S.x, S.y, E.x, E.y, B.x, B.y));
    return !(s != 0 && s == e) && !(a != 0 && a == b);
  };
  const auto belongs = [this](const TNodeContainer* Container) { return Container->Parent() == this; };
  TIndexSet taken;
  std::vector<const TElementSurface*> met;
  for (int i = 0; i < Line.SegmentCount(); ++i) {
    const TCoOrdArray segment = Line.GetSegment(i);
    const TCoOrd line[2] = {segment[0], segment[1]};
    int32_t start = -1;
    if (!WalkLocate(line[0], start)) return false;
    // The triangles the segment meets that share a corner with one it
    // meets, from the one holding its start: while the segment stays in the
    // TIN (it reaches no free edge of them) every triangle it meets is one
    // of them, as the mesh walk widened to the corners' triangles finds.
    met.assign(1, static_cast<const TElementSurface*>(Items(start)));
    std::unordered_set<const TNodeContainer*> seen{met.front()};
    for (std::size_t k = 0; k < met.size(); ++k) {
      const TElementSurface* t = met[k];
      if (t->NodeCount() != 3) return false;
      const TNode3D* corners[3] = {t->GetNode(0), t->GetNode(1), t->GetNode(2)};
      if (!corners[0] || !corners[1] || !corners[2] ||
          !(Predicates::Orient2D(corners[0]->CoOrd.x, corners[0]->CoOrd.y, corners[1]->CoOrd.x, corners[1]->CoOrd.y,
                                 corners[2]->CoOrd.x, corners[2]->CoOrd.y) > 0))
        return false;
      for (int c = 0; c < 3; ++c) {
        const TNode3D* a = corners[c];
        const TNode3D* b = corners[(c + 1) % 3];
        bool shared = false;
        for (const TNodeContainer* other : a->Elements)
          if (other != t && belongs(other) && other->HasNode(b)) shared = true;
        if (!shared && mayMeet(line[0], line[1], a->CoOrd, b->CoOrd)) return false;
      }
      for (const TNode3D* node : corners)
        for (TNodeContainer* container : node->Elements) {
          if (!belongs(container) || !seen.insert(container).second) continue;
          const auto* x = static_cast<const TElementSurface*>(container);
          if (x->IntersectLine(line)) met.push_back(x);
        }
      // A line that meets this many has no use for a walk that is no
      // cheaper than the mesh (built once for the rest).
      if (met.size() > static_cast<std::size_t>(Count()) / 8 + 64) return false;
    }
    for (const TElementSurface* t : met) {
      const int index = ElementIndex(*this, t);
      if (index < 0) return false;
      if (taken.Insert(index)) Result.push_back(index);
    }
  }
  std::sort(Result.begin(), Result.end());
  return true;
}

TArrayBoolean TListElementSurface::CutByLineBoolArray(const ILineSegment& Line) const {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  const auto cut = CutByLine(Line);
  for (const TElementSurface* element : cut->Items) flags[static_cast<std::size_t>(ElementIndex(*this, element))] = 1;
  return flags;
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::CutByLine(const ILineSegment& Line) const {
  std::vector<int32_t> indices;
  if (!WalkLineTriangles(Line, indices)) {
    const auto set = GetIntersectionElements(Line);
    indices.clear();
    indices.reserve(set->Items.size());
    for (const TElementSurface* element : set->Items) indices.push_back(ElementIndex(*this, element));
    std::sort(indices.begin(), indices.end());
  }
  auto result = std::make_unique<TListSurfaceElement>();
  for (const int32_t t : indices) result->Items.push_back(static_cast<TElementSurface*>(Items(t)));
  return result;
}

void TListElementSurface::DeleteElementsCutByLine(TListNode3DLine& Line) {
  InitialiseElementStatus();
  try {
    const auto set = GetIntersectionElements(static_cast<const ILineSegment&>(Line));
    DeleteElements(*set);
  } catch (...) {
    FinaliseElementStatus();
    throw;
  }
  FinaliseElementStatus();
}

std::vector<TCoOrd> TListElementSurface::GetIntersections2D(const TLine2D& Line) const {
  // The points come out as a scan of every triangle would give them: each
  // touched triangle's section (ordered along the line), the triangles in
  // list order, then a stable sort by plan distance from the start (squared,
  // in single precision). The same order is the one by distance, then
  // triangle index, then place in the triangle's section; the walk gives
  // the triangles nearly in that order, so an insertion sort over that key
  // does the work of both sorts.
  const std::vector<int32_t> candidates = SegmentTriangles(Line.StartPoint(), Line.EndPoint(), -1, true);
  // A triangle of the mesh reads its corners through the mesh's node array
  // (the same nodes, in the same order, as the triangle's own), not through
  // the triangle object.
  const TTinMeshCache& cache = MeshCache();
  const TCoOrd& start = Line.StartPoint();
  using TKeyed = TSectionCrossing;
  std::vector<TKeyed> keyed;
  keyed.reserve(2 * candidates.size() + 2);
  std::vector<TCoOrd> section;
  bool unordered = false;  // a NaN distance: no total order
  for (const int32_t t : candidates) {
    section.clear();
    const TTinTriangle* tri = t < cache.Mesh.TriangleCount() ? &cache.Mesh.Triangles[static_cast<std::size_t>(t)] : nullptr;
    if (tri && tri->Nodes[0] >= 0) {
      const auto corner = [&cache, tri](int k) -> const TCoOrd& {
        return cache.Nodes[static_cast<std::size_t>(tri->Nodes[k])]->CoOrd;
      };
      TElement2D::CornersXYIntersection(corner(0), corner(1), corner(2), Line, section);
    } else {
      section = static_cast<const TElementSurface*>(Items(t))->xy_Intersection(Line);
    }
    for (std::size_t k = 0; k < section.size(); ++k) {
      const float distance = section[k].Dist2DSqr(start);
      unordered = unordered || std::isnan(distance);
      keyed.push_back({distance, t, static_cast<int32_t>(k), section[k]});
    }
  }
  std::vector<TCoOrd> points;
  points.reserve(keyed.size());
  if (unordered) {
    // The scan's own order and sort, step for step.
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
      return a.Triangle != b.Triangle ? a.Triangle < b.Triangle : a.Place < b.Place;
    });
    for (const TKeyed& k : keyed) points.push_back(k.Point);
    std::stable_sort(points.begin(), points.end(),
                     [&start](const TCoOrd& a, const TCoOrd& b) { return a.Dist2DSqr(start) < b.Dist2DSqr(start); });
    return points;
  }
  // The walk's order nearly holds.
  SortSectionCrossings(keyed, points);
  return points;
}

TCoOrd TListElementSurface::IntersectSurface(const TRay3D& Ray) const {
  TCoOrd best = TCoOrd::Invalid();
  double distance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < Count(); ++i) {
    const TCoOrd hit = static_cast<const TElementSurface*>(Items(i))->IntersectTwoDElement(Ray);
    if (!hit.Valid()) continue;
    const double d = static_cast<float>(hit.Dist2DSqr(Ray.Point));
    if (d < distance) {
      distance = d;
      best = hit;
    }
  }
  return best;
}

bool TListElementSurface::ExtendLine(TNode3D* Node, TListNode3DLine& Line) const {
  if (Line.Closed() || !Node || Line.Count() < 2) return false;
  const bool first = Node == Line.BaseData();
  if (!first && Node != Line.FinalData()) return false;
  const double e = Elevation(Node->CoOrd);
  if (std::isnan(e) || SameValue(e, Node->CoOrd.z)) return false;
  // Outwards from the end node at either end: the end segment continued
  // beyond the node. (Starting at the neighbour would let the first node
  // be pulled back inside the string where its segment passes through the
  // surface, shortening it rather than extending it.)
  const TNode3D* neighbour = static_cast<const TNode3D*>(first ? Node->Next() : Node->Previous());
  const TRay3D ray(rdPos, Node->CoOrd, TVector3::Create(neighbour->CoOrd, Node->CoOrd));
  const TCoOrd hit = IntersectSurface(ray);
  const bool moved = hit.Valid();
  if (moved) Node->CoOrd = hit;
  Line.glSetData();
  return moved;
}

void TListElementSurface::InsertNodes(double Elevation) {
  BoundaryEdgeList.reset();
  for (int i = 0; i < Count(); ++i) {
    auto* element = static_cast<TElementSurface*>(Items(i));
    if (element->ElevStatus(Elevation) == elsSpan) InsertElevationNodes(Elevation, element);
  }
}

void TListElementSurface::InsertElevationNodes(double Elevation, TElementSurface* Element) {
  for (int e = 0; e < 3; ++e) {
    TNode3D* edge[2] = {Element->Node(e), Element->Node(TElement2D::NextNodeIndex(e))};
    if (TNode3DArrayHelper::ElevStatus(edge, Elevation) != elsSpan) continue;
    const double ratio = TNode3DArrayHelper::ElevationRatio(edge, Elevation);
    TNode3D* node = FNodes->Add(ratio, edge);
    // Exactly the elevation: an interpolated z a rounding off it would leave
    // the halves spanning the elevation again, to be split into slivers.
    node->CoOrd.z = Elevation;
    InsertEdgeNode(e, edge, node, Element);
  }
}

void TListElementSurface::InsertEdgeNode(int EdgeIndex, std::span<TNode3D* const> EdgeNodes, TNode3D* Node,
                                         TElementSurface* Element) {
  if (auto* other = static_cast<TElementSurface*>(Element->ConnectedEdgeElement(EdgeNodes)))
    InsertElementEdgeNode(other->EdgeIndex(EdgeNodes), Node, other);
  InsertElementEdgeNode(EdgeIndex, Node, Element);
}

void TListElementSurface::InsertElementEdgeNode(int EdgeIndex, TNode3D* Node, TElementSurface* Element) {
  if (EdgeIndex < 0 || EdgeIndex > 2) throw std::out_of_range("Argument out of range: edge index");
  TNode3D* a = Element->Node(0);
  TNode3D* b = Element->Node(1);
  TNode3D* c = Element->Node(2);
  LocatorReset();
  // Where a boundary list is kept, Element's edges leave it and its new ones
  // join it (the new triangle's join through Add).
  const bool boundary = UpdateBoundaryEdgeList && BoundaryEdgeList && Element->Valid();
  if (boundary) BoundaryEdgeList->AddElement(*Element);
  Element->ClearNodes();
  switch (EdgeIndex) {
    case 0:
      Element->SetNodes(a, Node, c);
      Add(Node, b, c);
      break;
    case 1:
      Element->SetNodes(a, b, Node);
      Add(a, Node, c);
      break;
    default:
      Element->SetNodes(a, b, Node);
      Add(b, c, Node);
      break;
  }
  if (boundary) BoundaryEdgeList->AddElement(*Element);
}

bool TListElementSurface::HasCoincident(std::span<TNode3D* const> Nodes) const {
  if (Nodes.empty()) return Count() > 0;
  // A triangle holding every node holds the first: its triangles suffice.
  for (TNodeContainer* container : Nodes[0]->Elements)
    if (static_cast<TElementSurface*>(container)->HasNodes(Nodes)) return true;
  return false;
}
