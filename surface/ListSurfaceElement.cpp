/*
 * Fills working sets of triangles, answers point queries on them, and turns them into node lists,
 * contour vertices and a stream record. Triangles are reached through the pointers in Items and
 * stay alive when a set is emptied. SetNodes and Write are linked by state kept outside the set:
 * SetNodes numbers the nodes through their data position, and Write refers to nodes by that
 * number, so SetNodes belongs before Write.
 */
#include "surface/ListSurfaceElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Parallel.h"
#include "core/Stream.h"
#include "render/DataContour.h"
#include "surface/NodeSurface.h"

void TListSurfaceElement::AddArray(std::span<TElementSurface* const> Elements) {
  // Goes through Add, so a set with its duplicate check on skips triangles it already holds.
  for (TElementSurface* e : Elements) Add(e);
}

void TListSurfaceElement::AddElements(const TListSurfaceElement& Elements) {
  // Pushes straight into Items, past the hash index of Add; Holds notices the changed length or
  // last triangle and rebuilds it. Each triangle costs a scan of the set.
  for (TElementSurface* e : Elements.Items)
    if (std::find(Items.begin(), Items.end(), e) == Items.end()) Items.push_back(e);
}

void TListSurfaceElement::Assign(std::span<TElementSurface* const> Elements) {
  // Elements must not be a view of this set's own Items, which are emptied before it is read.
  Items.clear();
  AddArray(Elements);
}

void TListSurfaceElement::ClearFlag(int FlagIndex) {
  for (TElementSurface* e : Items) e->SetFlagVal(FlagIndex, false);
}

void TListSurfaceElement::ClearAll(int FlagIndex) {
  // The flags go first, since the triangles can be reached only while Items still lists them.
  ClearFlag(FlagIndex);
  Items.clear();
}

void TListSurfaceElement::ClearStatus(const void* Data) {
  for (TElementSurface* e : Items) {
    TElementStatus* status = e->ElementStatus.get();
    if (!status) continue;
    if (Data) {
      status->ClearData(Data);
    } else {
      status->Clear();
    }
  }
}

TElementSurface* TListSurfaceElement::ElementContainingCoOrd(const TCoOrd& CoOrd) const {
  for (TElementSurface* e : Items)
    if (e->Contains(CoOrd)) return e;
  return nullptr;
}

TElementSurface* TListSurfaceElement::GetElement(const TCoOrd& CoOrd) const {
  for (TElementSurface* e : Items)
    if (e->PointInArea(CoOrd) != ieOut) return e;
  return nullptr;
}

double TListSurfaceElement::Elevation(const TCoOrd& CoOrd) const {
  const TElementSurface* e = ElementContainingCoOrd(CoOrd);
  return e ? e->Elevation(CoOrd.x, CoOrd.y) : std::numeric_limits<double>::quiet_NaN();
}

void TListSurfaceElement::SetNodes(TListNode3D& NodesSurface) {
  NodesSurface.ClearDataIndex();
  for (TElementSurface* e : Items)
    for (int i = 0; i < 3; ++i) {
      TNode3D* node = e->Node(i);
      // A position other than -1 marks a node already collected, so NodesSurface has to cover the
      // nodes of these triangles or a stale position would hide one.
      if (node->DataPos() != -1) continue;
      Nodes.push_back(node);
      // Taken after the push, so numbering starts at 1: triangles (a, b, c) and (b, d, c) give
      // a=1, b=2, c=3, d=4.
      node->SetDataPos(static_cast<int>(Nodes.size()));
    }
}

std::vector<uint32_t> TListSurfaceElement::glGetNodeIndices() const {
  std::vector<uint32_t> indices;
  indices.reserve(3 * Items.size());
  for (const TElementSurface* e : Items) {
    const std::array<uint32_t, 3> n = e->NodeIndeces();
    indices.insert(indices.end(), n.begin(), n.end());
  }
  return indices;
}

std::vector<std::vector<float>> TListSurfaceElement::glGetContourVBO(int ValIndex,
                                                                     const TDataContour& ContourData) const {
  // One slot per triangle lets the tasks write without locking, and joining the slots in set order
  // keeps the vertex order independent of scheduling.
  std::vector<std::vector<TContourLine>> slots(Items.size());
  ParallelFor(0, static_cast<int64_t>(Items.size()), [&](int64_t i) {
    slots[static_cast<std::size_t>(i)] = Items[static_cast<std::size_t>(i)]->GetContours(ValIndex, ContourData);
  });
  std::vector<std::vector<float>> result(2);
  for (const std::vector<TContourLine>& lines : slots)
    for (const TContourLine& line : lines) {
      const std::vector<float> v = line.glCoOrds();
      std::vector<float>& target = result[ContourData.IsMajorContour(line.Elevation()) ? 1 : 0];
      target.insert(target.end(), v.begin(), v.end());
    }
  return result;
}

void TListSurfaceElement::Write(TFileVersion Version, TStream* Stream) const {
  if (!Stream) return;
  SurfaceNodeArray::WriteNodes(Nodes, Version, Stream);
  Stream->WriteValue(static_cast<int32_t>(Items.size()));
  for (const TElementSurface* e : Items) {
    Stream->WriteValue(static_cast<int32_t>(e->NodeCount()));
    for (int i = 0; i < e->NodeCount(); ++i) {
      const TNode3D* node = e->GetNode(i);
      // 0 stands for a missing node or one not in Nodes, which is why real references count from
      // 1.
      int32_t number = 0;
      if (node && node->DataPos() != -1) {
        number = node->DataPos();
      } else if (node) {
        // A node without a position is searched for, and its index raised by one to match the
        // numbering of SetNodes.
        const auto at = std::find(Nodes.begin(), Nodes.end(), node);
        if (at != Nodes.end()) number = static_cast<int32_t>(at - Nodes.begin()) + 1;
      }
      Stream->WriteValue(number);
    }
  }
}

namespace SurfaceElementArray {
bool ElementInArray(std::span<TElementSurface* const> Elements, const TElementSurface* Element) {
  return std::find(Elements.begin(), Elements.end(), Element) != Elements.end();
}
TElementSurface* PopFirstElement(std::vector<TElementSurface*>& Elements) {
  if (Elements.empty()) return nullptr;
  TElementSurface* first = Elements.front();
  // Keeps the order of the rest by shifting it down, so each call takes time linear in the array's
  // length.
  Elements.erase(Elements.begin());
  return first;
}
}  // namespace SurfaceElementArray
