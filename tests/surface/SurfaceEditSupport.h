// Shared pieces of the tests of edits to a triangulated surface: surfaces
// made by the surface's own triangulation, the picture of a surface that an
// undo must bring back exactly (the same node and triangle objects in the
// same order, boundary, break lines and their counts), and the checks that
// the lists still agree with each other after an edit (node links,
// boundary, point location, break lines followed by triangle edges).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "surface/Surface.h"
#include "surface/TinMeshCache.h"
#include "tests/surface/SurfaceTestSupport.h"

namespace SurfaceEdit {

// A surface of the nodes given, triangulated by itself.
inline std::shared_ptr<TSurface> SurfaceOf(const std::vector<TCoOrd>& Nodes) {
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& p : Nodes) surface->Nodes()->AddData(p);
  surface->Triangulate(nullptr);
  return surface;
}

// Count random nodes in a square of side 2 Size about (X0, Y0); z from Height.
inline std::vector<TCoOrd> RandomCoOrds(std::size_t Count, double Size, unsigned Seed, double X0 = 0, double Y0 = 0,
                                        const std::function<double(double, double)>& Height = {}) {
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<TCoOrd> nodes(Count);
  for (TCoOrd& p : nodes) {
    const double x = Size * unit(engine), y = Size * unit(engine);
    p = {X0 + x, Y0 + y, Height ? Height(x, y) : 10 * unit(engine)};
  }
  return nodes;
}

// A (Columns + 1) x (Rows + 1) grid of nodes from (X0, Y0), z from Height.
inline std::vector<TCoOrd> GridCoOrds(int Columns, int Rows, double Size, const std::function<double(double, double)>& Height,
                                      double X0 = 0, double Y0 = 0) {
  std::vector<TCoOrd> nodes;
  for (int j = 0; j <= Rows; ++j)
    for (int i = 0; i <= Columns; ++i) nodes.push_back({X0 + i * Size, Y0 + j * Size, Height(i * Size, j * Size)});
  return nodes;
}

// What an undo must bring back, by identity.
struct TSurfaceShape {
  std::vector<const TNode3D*> Nodes;
  std::vector<TCoOrd> CoOrds;
  std::vector<std::array<const TNode3D*, 3>> Triangles;
  std::multiset<std::pair<const TNode3D*, const TNode3D*>> Boundary;
  std::vector<std::pair<std::vector<const TNodeSurface*>, bool>> Lines;
  std::vector<int> Counts;  // each node's break-line count

  bool operator==(const TSurfaceShape&) const = default;
};

inline TSurfaceShape Shape(const TSurface& Surface) {
  TSurfaceShape shape;
  for (int i = 0; i < Surface.Nodes()->Count(); ++i) {
    const TNodeSurface* node = Surface.Nodes()->GetNodeSurface(i);
    shape.Nodes.push_back(node);
    shape.CoOrds.push_back(node->CoOrd);
    shape.Counts.push_back(node->BreakNodeCount);
  }
  for (int i = 0; i < Surface.Elements()->Count(); ++i) {
    const TElementSurface* e = Surface.Elements()->GetElement(i);
    shape.Triangles.push_back({e->GetNode(0), e->GetNode(1), e->GetNode(2)});
  }
  if (const TTwoDEdgeList* boundary = Surface.Elements()->BoundaryEdgeList.get())
    for (int i = 0; i < boundary->Count(); ++i) shape.Boundary.emplace(boundary->Edge(i)->GetNode(0), boundary->Edge(i)->GetNode(1));
  for (const TBreakLine* line : *Surface.GetBreakLines()) {
    std::vector<const TNodeSurface*> entries(line->begin(), line->end());
    shape.Lines.emplace_back(std::move(entries), line->Closed());
  }
  return shape;
}

// The lists agree with each other: every triangle is in its nodes' lists
// and nothing else is; counter-clockwise; the boundary list holds exactly
// the free edges; the point index answers as a scan of every triangle does
// at the triangles' centroids and corners; break-line counts true. Empty
// text when all hold.
inline std::string CheckLists(TSurface& Surface) {
  TListElementSurface& elements = *Surface.Elements();
  TListNodeSurface& nodes = *Surface.Nodes();
  std::map<const TNode3D*, std::multiset<const TNodeContainer*>> links;
  for (int i = 0; i < elements.Count(); ++i) {
    TElementSurface* e = elements.GetElement(i);
    if (!e->Valid()) return "triangle " + std::to_string(i) + " lacks a corner";
    if (SurfaceTest::CgalOrientation(e->GetNode(0)->CoOrd, e->GetNode(1)->CoOrd, e->GetNode(2)->CoOrd) <= 0)
      return "triangle " + std::to_string(i) + " is not counter-clockwise";
    for (int k = 0; k < 3; ++k) links[e->GetNode(k)].insert(e);
  }
  for (int i = 0; i < nodes.Count(); ++i) {
    const TNode3D* node = nodes.GetNode(i);
    const std::multiset<const TNodeContainer*> held(node->Elements.begin(), node->Elements.end());
    if (held != links[node]) return "node " + std::to_string(i) + " lists other triangles than those using it";
  }
  std::multiset<std::pair<const TNode3D*, const TNode3D*>> kept, made;
  if (elements.BoundaryEdgeList)
    for (int i = 0; i < elements.BoundaryEdgeList->Count(); ++i)
      kept.emplace(elements.BoundaryEdgeList->Edge(i)->GetNode(0), elements.BoundaryEdgeList->Edge(i)->GetNode(1));
  const std::unique_ptr<TTwoDEdgeList> fresh = elements.GenerateBoundaryEdges();
  for (int i = 0; i < fresh->Count(); ++i) made.emplace(fresh->Edge(i)->GetNode(0), fresh->Edge(i)->GetNode(1));
  if (kept != made) return "the boundary list is not the free edges";
  for (int i = 0; i < elements.Count(); i += std::max(1, elements.Count() / 300)) {
    const TElementSurface* e = elements.GetElement(i);
    const TCoOrd c = e->Centroid();
    if (elements.GetElementCoOrd(c) != e) return "the point index misses triangle " + std::to_string(i);
    const TCoOrd corner = e->GetNode(1)->CoOrd;
    const TElementSurface* found = elements.GetElementCoOrd(corner);
    // First inside in list order, else first on a boundary.
    TElementSurface* scan = nullptr;
    TElementSurface* touching = nullptr;
    for (int k = 0; k < elements.Count() && !scan; ++k) {
      const TInElement answer = elements.GetElement(k)->PointInArea(corner);
      if (answer == ieIn) scan = elements.GetElement(k);
      if (answer == ieBoundary && !touching) touching = elements.GetElement(k);
    }
    if (!scan) scan = touching;
    if (found != scan) return "the point index answers another triangle at a corner of triangle " + std::to_string(i);
  }
  std::map<const TNodeSurface*, int> held;
  for (const TBreakLine* line : *Surface.GetBreakLines())
    for (const TNodeSurface* node : *line)
      if (node) ++held[node];
  for (int i = 0; i < nodes.Count(); ++i)
    if (nodes.GetNodeSurface(i)->BreakNodeCount != held[nodes.GetNodeSurface(i)])
      return "node " + std::to_string(i) + " has a wrong break-line count";
  return {};
}

// Each segment of each break line is a chain of triangle edges through
// nodes lying exactly on it (CGAL's exact orientation). Empty text when so.
inline std::string CheckBreakLinesHonoured(const TSurface& Surface) {
  int lineIndex = 0;
  for (const TBreakLine* line : *Surface.GetBreakLines()) {
    const auto segments = line->ConstraintSegments();
    for (std::size_t s = 0; s < segments.size(); ++s) {
      const TNode3D* c = segments[s][0];
      const TNode3D* b = segments[s][1];
      for (int steps = 0; c != b; ++steps) {
        if (steps > Surface.Nodes()->Count()) return "line " + std::to_string(lineIndex) + " loops";
        const TNode3D* next = nullptr;
        double nearest = 1e300;
        for (const TNodeContainer* e : c->Elements)
          for (int k = 0; k < e->NodeCount(); ++k) {
            const TNode3D* w = e->GetNode(k);
            if (!w || w == c) continue;
            if (SurfaceTest::CgalOrientation(c->CoOrd, b->CoOrd, w->CoOrd) != 0) continue;
            const double along = (w->CoOrd.x - c->CoOrd.x) * (b->CoOrd.x - c->CoOrd.x) + (w->CoOrd.y - c->CoOrd.y) * (b->CoOrd.y - c->CoOrd.y);
            if (along <= 0) continue;
            const double d = c->CoOrd.Dist2D(w->CoOrd);
            if (d < nearest) nearest = d, next = w;
          }
        if (!next) return "line " + std::to_string(lineIndex) + " segment " + std::to_string(s) + " is crossed";
        c = next;
      }
    }
    ++lineIndex;
  }
  return {};
}

}  // namespace SurfaceEdit
