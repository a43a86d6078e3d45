// Working sets of surface triangles: ordered references to triangles of
// some surface's list that never own them (freeing, emptying or removing
// from a set leaves the triangles in their TIN). TListElement2D adds an
// optional duplicate check and sums; TListSurfaceElement adds the set's
// distinct nodes, point queries, mark and status clearing, contour vertices
// and a stream writer. Point queries are linear scans in set order that stop
// at the first hit; the duplicate check of a long set asks a hash of the
// triangles held, so a flood of a million triangles adds each in constant
// time.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "surface/ElementSurface.h"
#include "surface/ListEdge2D.h"

class TDataContour;
class TStream;

template <class T>
class TListElement2D {
 public:
  // Refused (-1) when the check is on and the triangle is already held.
  int Add(T* Value) {
    if (FDuplicateCheck && Holds(Value)) return -1;
    Items.push_back(Value);
    if (FDuplicateCheck) Indexed(Value);
    return static_cast<int>(Items.size()) - 1;
  }
  bool DuplicateCheck() const { return FDuplicateCheck; }
  // Stores the flag, then (whatever it is) one pass from the front removes
  // the last occurrence of each triangle held twice.
  void SetDuplicateCheck(bool Value) {
    FDuplicateCheck = Value;
    for (std::size_t i = 0; i < Items.size(); ++i) {
      const auto last = std::find(Items.rbegin(), Items.rend(), Items[i]);
      const std::size_t at = static_cast<std::size_t>(Items.rend() - last) - 1;
      if (at != i) Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  int Count() const { return static_cast<int>(Items.size()); }
  T* operator[](int Index) const { return Items[static_cast<std::size_t>(Index)]; }
  void Clear() {
    Items.clear();
    FIndex.clear();
    FIndexCount = 0;
  }
  double Area2D() const {
    double sum = 0;
    for (const T* t : Items) sum += t->Area2D();
    return sum;
  }
  double AreaSlope() const {
    double sum = 0;
    for (const T* t : Items) sum += t->Area3D();
    return sum;
  }
  double Volume() const {
    double sum = 0;
    for (const T* t : Items) sum += t->Volume();
    return sum;
  }
  // +infinity for an empty set; z compared in Single.
  float MinElevation() const {
    float lowest = std::numeric_limits<float>::infinity();
    for (const T* t : Items)
      for (int i = 0; i < 3; ++i) lowest = std::min(lowest, static_cast<float>(t->NodeCoOrd(i).z));
    return lowest;
  }
  // The set's outline (the caller's): a closed, anticlockwise edge list of
  // the edges used by one triangle only.
  std::unique_ptr<TTwoDEdgeList> EdgeList(TListNode3D* NodeList) const {
    auto edges = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, NodeList);
    for (const T* t : Items) edges->AddElement(*t);
    return edges;
  }

  std::vector<T*> Items;

 private:
  // Whether Value is in Items. A short set is scanned; a long one asks its
  // index (triangle to its first position), which is an index only: built
  // on demand, kept by Add, and built again when Items changed by another
  // way (another length or last triangle than it expects, or a position
  // that no longer holds the triangle).
  bool Holds(T* Value) const {
    constexpr std::size_t ScanCount = 32;
    if (Items.size() <= ScanCount) return std::find(Items.begin(), Items.end(), Value) != Items.end();
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!IndexCurrent()) BuildIndex();
      const auto found = FIndex.find(Value);
      if (found == FIndex.end()) return false;
      if (found->second < Items.size() && Items[found->second] == Value) return true;
      FIndexCount = std::size_t(-1);
    }
    return false;
  }
  bool IndexCurrent() const {
    return FIndexCount == Items.size() && (Items.empty() || Items.back() == FIndexLast);
  }
  void BuildIndex() const {
    FIndex.clear();
    FIndex.reserve(Items.size());
    for (std::size_t i = 0; i < Items.size(); ++i) FIndex.try_emplace(Items[i], i);
    FIndexCount = Items.size();
    FIndexLast = Items.empty() ? nullptr : Items.back();
  }
  // Value was just appended.
  void Indexed(T* Value) {
    const std::size_t before = Items.size() - 1;
    if (FIndexCount != before || (before > 0 && Items[before - 1] != FIndexLast)) return;
    FIndex.try_emplace(Value, before);
    FIndexCount = Items.size();
    FIndexLast = Value;
  }

  bool FDuplicateCheck = false;
  mutable std::unordered_map<const T*, std::size_t> FIndex;
  mutable std::size_t FIndexCount = std::size_t(-1);
  mutable T* FIndexLast = nullptr;
};

class TListSurfaceElement : public TListElement2D<TElementSurface> {
 public:
  void AddArray(std::span<TElementSurface* const> Elements);
  // Appended only when not held yet, whatever the duplicate check says.
  void AddElements(const TListSurfaceElement& Elements);
  void Assign(std::span<TElementSurface* const> Elements);
  void ClearFlag(int FlagIndex);
  void ClearAll(int FlagIndex);
  // Data given: it leaves every status (a data status left empty becomes
  // none). Nullptr: every status becomes none, barriers too.
  void ClearStatus(const void* Data);
  bool ContainsCoOrd(const TCoOrd& CoOrd) const { return ElementContainingCoOrd(CoOrd) != nullptr; }
  TElementSurface* ElementContainingCoOrd(const TCoOrd& CoOrd) const;
  // Inside or on the boundary.
  TElementSurface* GetElement(const TCoOrd& CoOrd) const;
  // NaN outside every triangle.
  double Elevation(const TCoOrd& CoOrd) const;
  // Nodes gains each node of the set once, in order of first use, its data
  // position its place there (from 1). NodesSurface's positions are cleared
  // first.
  void SetNodes(TListNode3D& NodesSurface);
  std::vector<uint32_t> glGetNodeIndices() const;
  // Index 0 the minor contour vertices, index 1 the major ones.
  std::vector<std::vector<float>> glGetContourVBO(int ValIndex, const TDataContour& ContourData) const;
  // The node block, the triangle count, one node-reference record per
  // triangle; nothing without a stream.
  void Write(TFileVersion Version, TStream* Stream) const;

  // --- A working set of the triangulation and the cavity of one node

  // The triangles whose circle holds CoOrd, walked from the last to the
  // first (a new set); the triangles that fall behind the radial front about
  // Origin are taken out of this set on the way (they stay in the TIN).
  std::unique_ptr<TListSurfaceElement> GetCircumElements(const TCoOrd& Origin, const TCoOrd& CoOrd);
  // Takes out, one at a time from the front, the triangles CoOrd does not
  // see whole; True when some are left.
  bool ValidateCircumElements(const TCoOrd& CoOrd);
  // CoOrd lies strictly left of (beyond 1e-5) every edge of Element that no
  // other triangle of the set shares.
  bool ValidateCircumElement(const TElementSurface* Element, const TCoOrd& CoOrd) const;
  // The edges no two triangles of the set share, each in its triangle's
  // direction, in triangle order (new edges, owned by the list).
  std::unique_ptr<TListTwoDEdge> GetBoundary() const;
  // No triangle of the set other than Element holds both nodes.
  bool IsBoundaryEdge(std::span<TNode3D* const> EdgeNodes, const TElementSurface* Element) const;
  // Every triangle detached from its nodes and emptied.
  void InvalidateElements();

  std::vector<TNode3D*> Nodes;
};

namespace SurfaceElementArray {
bool ElementInArray(std::span<TElementSurface* const> Elements, const TElementSurface* Element);
// nullptr for an empty array.
TElementSurface* PopFirstElement(std::vector<TElementSurface*>& Elements);
inline bool ElementArrayNotEmpty(std::span<TElementSurface* const> Elements) { return !Elements.empty(); }
}  // namespace SurfaceElementArray
