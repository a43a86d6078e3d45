// Node strings made from plain points, and their points read back, for the
// string tests.
#pragma once

#include <memory>
#include <vector>

#include "geometry/ListNode3DLine.h"

namespace StringTestSupport {

using TPoints = std::vector<TCoOrd>;

template <class T = TListNode3DLine>
std::unique_ptr<T> String(const TPoints& Points, bool Closed) {
  auto line = std::make_unique<T>();
  for (const TCoOrd& p : Points) line->Add(p);
  line->SetClosed(Closed);
  return line;
}

inline TPoints CoOrds(const TListNode3DLine& Line) {
  TPoints points;
  for (const TNode3D* node = Line.BaseData(); node; node = node->Next()) points.push_back(node->CoOrd);
  return points;
}

}  // namespace StringTestSupport
