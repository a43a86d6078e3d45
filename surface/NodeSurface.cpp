/*
 * Works on plain arrays of node pointers: resets their indices, finds a node by plan position, and
 * turns them into vertex floats, colours or stored form. Output follows array order, so
 * coordinates and colours made from the same array match node by node. Only the position search
 * changes the array, and it frees no node.
 */
#include "surface/NodeSurface.h"

#include <algorithm>
#include <cmath>

#include "core/Stream.h"

// A TIN of 10^7 nodes: each byte here is 10 MB.
static_assert(sizeof(TNodeSurface) <= 120, "the surface node grew");

namespace SurfaceNodeArray {

void ClearDataPositions(const std::vector<TNode3D*>& List) {
  for (TNode3D* node : List) node->SetDataPos(-1);
}

TNode3D* NodeAtCoOrd(std::vector<TNode3D*>& List, const TCoOrd& CoOrd) {
  constexpr double window = 0.01;
  TNode3D* found = nullptr;
  const std::size_t count = List.size();
  for (std::size_t i = 0; i < count; ++i) {
    TNode3D* node = List[i];
    if (CoOrd.x - window > node->CoOrd.x) {
      // For CoOrd.x = 5 a node at 4.98 is dropped for good, so a later query at smaller x would
      // miss it.
      List[i] = nullptr;
      continue;
    }
    if (node->CoOrd.x > CoOrd.x + window) break;
    if (std::fabs(node->CoOrd.y - CoOrd.y) <= window) {
      found = node;
      break;
    }
  }
  // Reached after either break too, closing the gaps in one pass; a found node stays listed and
  // can be returned again.
  List.erase(std::remove(List.begin(), List.end(), nullptr), List.end());
  return found;
}

std::vector<float> glGetValueCoOrds(const std::vector<TNode3D*>& List, int ValueIndex) {
  std::vector<float> result;
  result.reserve(3 * List.size());
  for (const TNode3D* node : List) {
    const TPoint3D p = node->ValueCoOrd(ValueIndex).GLCoOrd();
    result.insert(result.end(), {p.X, p.Y, p.Z});
  }
  return result;
}

std::vector<TNormalColour> glGetNodeNormalColours(const std::vector<TNode3D*>& List, int ValueIndex,
                                                  const TIntervalShading* IntervalData) {
  std::vector<TNormalColour> result;
  result.reserve(List.size());
  for (const TNode3D* node : List) result.push_back(node->glGetNormalColours(ValueIndex, IntervalData));
  return result;
}

void WriteNodes(const std::vector<TNode3D*>& List, TFileVersion Version, TStream* Stream) {
  if (!Stream) return;
  Stream->WriteValue(static_cast<int32_t>(List.size()));
  for (TNode3D* node : List) node->StreamData(rwWrite, Version, *Stream);
}

}  // namespace SurfaceNodeArray
