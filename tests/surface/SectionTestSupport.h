// What the section, toe-point and embankment tests share: strings made from
// points, the points of a node list, and a triangulated terrain surface.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "geometry/ListNode3DLine.h"
#include "surface/Surface.h"

namespace SectionTest {

// Map coordinates: sections and toes must keep their centimetres there.
inline constexpr double MapX = 500000, MapY = 7000000;

inline std::vector<TCoOrd> CoOrds(const TListNode3D& List) {
  std::vector<TCoOrd> points;
  for (int i = 0; i < List.Count(); ++i) points.push_back(List.GetNode(i)->CoOrd);
  return points;
}

inline std::unique_ptr<TListNode3DLine> String(const std::vector<TCoOrd>& Points, bool Closed = false) {
  auto line = std::make_unique<TListNode3DLine>();
  for (const TCoOrd& p : Points) line->AddData(p);
  line->SetClosed(Closed);
  return line;
}

// A surface of the nodes, triangulated.
inline std::unique_ptr<TSurface> TriangulatedSurface(const std::vector<TCoOrd>& Nodes) {
  auto surface = std::make_unique<TSurface>();
  for (const TCoOrd& p : Nodes) surface->Nodes()->AddData(p);
  surface->Triangulate(nullptr);
  return surface;
}

}  // namespace SectionTest

namespace st = SectionTest;
