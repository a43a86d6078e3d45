// The points of a string being built, looked up by plan position: the
// coincidence test of the node lists (x and y each within a tolerance),
// answered from the grid cells round a point instead of a scan of the
// string. Sections, draped strings and the toe-node joins use it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/Vars.h"

template <class TItem>
class TPlanPointGrid {
 public:
  // Tolerance: the coincidence tolerance, or the radius within which Near
  // must find every item. Cells are ten times wider: a query looks into the
  // neighbouring cells only when it lies within the tolerance of its own
  // cell's side.
  explicit TPlanPointGrid(double ATolerance)
      : FTolerance(ATolerance), FCellSize(10 * ATolerance), FCellsPerUnit(1 / FCellSize) {}

  void Add(const TCoOrd& CoOrd, const TItem& Item) {
    if (2 * (FUsed + 1) > FSlots.size()) Grow();
    const uint64_t key = Key(Cell(CoOrd.x), Cell(CoOrd.y));
    TSlot& slot = Find(key);
    if (slot.Head < 0) {
      slot.Key = key;
      ++FUsed;
    }
    FEntries.push_back({CoOrd, Item, slot.Head});
    slot.Head = static_cast<int32_t>(FEntries.size()) - 1;
  }
  // Every item goes; the table keeps its size for the next string.
  void Clear() {
    if (FUsed > 0) std::fill(FSlots.begin(), FSlots.end(), TSlot{});
    FUsed = 0;
    FEntries.clear();
  }
  // Calls Visit(CoOrd, Item) for the items in the cells a point within the
  // tolerance of CoOrd may lie in (a superset of those within it); Visit
  // answers False to stop.
  template <class TVisit>
  void Near(const TCoOrd& CoOrd, TVisit&& Visit) const {
    if (FEntries.empty()) return;
    int64_t x[3], y[3];
    const int nx = Span(CoOrd.x, x), ny = Span(CoOrd.y, y);
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) {
        const TSlot& slot = FSlots[SlotIndex(Key(x[i], y[j]))];
        for (int32_t e = slot.Head; e >= 0; e = FEntries[static_cast<std::size_t>(e)].Next)
          if (!Visit(FEntries[static_cast<std::size_t>(e)].CoOrd, FEntries[static_cast<std::size_t>(e)].Item)) return;
      }
  }

 private:
  struct TEntry {
    TCoOrd CoOrd;
    TItem Item;
    int32_t Next;
  };
  struct TSlot {
    uint64_t Key = 0;
    int32_t Head = -1;
  };
  // A multiplication rather than a division: any rounding will do that
  // keeps the cells in the order of the values, since a point within the
  // tolerance then always falls between the cells of Value -+ tolerance.
  int64_t Cell(double Value) const {
    const double c = std::floor(Value * FCellsPerUnit);
    // NaN and far-off values share the edge cells; the caller's test decides.
    if (!(c > -4e18)) return INT64_MIN / 4;
    if (!(c < 4e18)) return INT64_MAX / 4;
    return static_cast<int64_t>(c);
  }
  // The cells along one axis a point within the tolerance of Value lies in.
  int Span(double Value, int64_t (&Cells)[3]) const {
    const int64_t c = Cell(Value);
    int n = 0;
    Cells[n++] = c;
    if (Cell(Value - FTolerance) != c) Cells[n++] = c - 1;
    if (Cell(Value + FTolerance) != c) Cells[n++] = c + 1;
    return n;
  }
  static uint64_t Key(int64_t X, int64_t Y) {
    uint64_t h = static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(Y) + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    return h * 0xBF58476D1CE4E5B9ull;
  }
  // The slot of Key, or the empty slot where it would go (the table is
  // never full).
  std::size_t SlotIndex(uint64_t Key) const {
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(Key >> 20) & mask;; i = (i + 1) & mask)
      if (FSlots[i].Head < 0 || FSlots[i].Key == Key) return i;
  }
  TSlot& Find(uint64_t Key) { return FSlots[SlotIndex(Key)]; }
  void Grow() {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(std::max<std::size_t>(64, 2 * old.size()), TSlot{});
    for (const TSlot& slot : old)
      if (slot.Head >= 0) Find(slot.Key) = slot;
  }

  double FTolerance;
  double FCellSize;
  double FCellsPerUnit;
  std::vector<TSlot> FSlots;
  std::size_t FUsed = 0;
  std::vector<TEntry> FEntries;
};

// The points taken into a section string: a point coinciding within 1e-4 in
// x and y with one taken before is refused. A section's points mostly move
// on along it, each beyond the box of those before: such a point is
// decided by the box alone, and the grid is made (from the points taken)
// only when a point falls inside the box.
class TSectionPoints {
 public:
  static constexpr double Tolerance = 1e-4;

  bool Coincident(const TCoOrd& CoOrd) const {
    // A section's points come in order along it, so a point repeated (an
    // edge crossing met from both its triangles) is mostly the last one.
    if (!FTaken.empty() && FTaken.back().Coincident2D(CoOrd, Tolerance)) return true;
    // Beyond the box by more than the tolerance, in the arithmetic of the
    // coincidence test itself, on either axis: no point taken is near.
    if (CoOrd.x - FMax.x > Tolerance || FMin.x - CoOrd.x > Tolerance || CoOrd.y - FMax.y > Tolerance ||
        FMin.y - CoOrd.y > Tolerance)
      return false;
    if (!FGridMade) MakeGrid();
    bool found = false;
    FGrid.Near(CoOrd, [&](const TCoOrd& p, char) {
      found = p.Coincident2D(CoOrd, Tolerance);
      return !found;
    });
    return found;
  }
  // Takes the point when it does not coincide with one taken; whether it did.
  bool Take(const TCoOrd& CoOrd) {
    if (Coincident(CoOrd)) return false;
    FTaken.push_back(CoOrd);
    // A NaN never widens the box (and never coincides with anything).
    if (CoOrd.x < FMin.x) FMin.x = CoOrd.x;
    if (CoOrd.x > FMax.x) FMax.x = CoOrd.x;
    if (CoOrd.y < FMin.y) FMin.y = CoOrd.y;
    if (CoOrd.y > FMax.y) FMax.y = CoOrd.y;
    if (FGridMade) FGrid.Add(CoOrd, 0);
    return true;
  }
  // The points taken, in the order taken.
  const std::vector<TCoOrd>& Taken() const { return FTaken; }
  // Every point goes (the next string starts with the room this one made).
  void Clear() {
    FTaken.clear();
    if (FGridMade) FGrid.Clear();
    FGridMade = false;
    FMin = {Infinity, Infinity, 0};
    FMax = {-Infinity, -Infinity, 0};
  }

 private:
  static constexpr double Infinity = std::numeric_limits<double>::infinity();
  void MakeGrid() const {
    for (const TCoOrd& p : FTaken) FGrid.Add(p, 0);
    FGridMade = true;
  }

  std::vector<TCoOrd> FTaken;
  TCoOrd FMin{Infinity, Infinity, 0}, FMax{-Infinity, -Infinity, 0};
  mutable TPlanPointGrid<char> FGrid{Tolerance};
  mutable bool FGridMade = false;
};
