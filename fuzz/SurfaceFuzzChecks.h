// Checks of a triangulated surface shared by the surface fuzz targets.
#pragma once

#include <QSet>
#include <algorithm>
#include <cstddef>

#include "fuzz/FuzzSupport.h"
#include "geometry/Node3D.h"
#include "surface/Surface.h"
#include "surface/Predicates.h"

namespace SurfaceFuzzChecks {

// Every triangle has three different nodes of the surface, runs
// counter-clockwise (or is flat; not asked of a surface read as stored when
// Turning is false) and is listed once by each of its nodes; no node lists a
// triangle that does not use it.
template <class TNodes, class TElements>
void CheckTriangleLinks(const TNodes& Nodes, const TElements& Elements, bool Turning = true) {
  QSet<const TNode3D*> held;
  for (int i = 0; i < Nodes.Count(); ++i) held.insert(Nodes.GetNode(i));
  std::size_t links = 0;
  for (int t = 0; t < Elements.Count(); ++t) {
    const auto* e = Elements.GetElement(t);
    for (int k = 0; k < 3; ++k) {
      const TNode3D* n = e->Node(k);
      if (!n || !held.contains(n)) FuzzFailure("a triangle names a node outside its surface");
      if (std::count(n->Elements.begin(), n->Elements.end(), e) != 1) FuzzFailure("a triangle is not listed once by its node");
    }
    if (e->Node(0) == e->Node(1) || e->Node(1) == e->Node(2) || e->Node(0) == e->Node(2))
      FuzzFailure("a triangle uses a node twice");
    const TCoOrd &a = e->NodeCoOrd(0), &b = e->NodeCoOrd(1), &c = e->NodeCoOrd(2);
    if (Turning && Predicates::Orient2D(a.x, a.y, b.x, b.y, c.x, c.y) < 0) FuzzFailure("a triangle runs clockwise");
    links += 3;
  }
  std::size_t listed = 0;
  for (int i = 0; i < Nodes.Count(); ++i) listed += Nodes.GetNode(i)->Elements.size();
  if (listed != links) FuzzFailure("a node lists a triangle that does not use it");
}

// What a user does next with a surface read: a node deleted with its
// triangles (a damaged triangle read once left a freed one in a node's
// list), then the whole surface triangulated afresh and a node deleted
// again; the links checked after each step.
inline void EditAfterRead(TSurface& Surface, bool Turning) {
  TListNodeSurface& nodes = *Surface.Nodes();
  const auto deleteMiddle = [&] {
    if (nodes.Count() == 0) return;
    TNode3D* node = nodes.GetNode(nodes.Count() / 2);
    Surface.DeleteNodeAndElements(node);
  };
  deleteMiddle();
  CheckTriangleLinks(nodes, *Surface.Elements(), Turning);
  Surface.Triangulate(nullptr);
  CheckTriangleLinks(nodes, *Surface.Elements());
  deleteMiddle();
  CheckTriangleLinks(nodes, *Surface.Elements());
}

}  // namespace SurfaceFuzzChecks
