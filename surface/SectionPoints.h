// The points of a string being built, looked up by plan position: the
// coincidence test of the node lists (x and y each within a tolerance),
// answered from the grid cells round a point instead of a scan of the
// string. Sections, draped strings and the toe-node joins use it.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Vars.h"

template <class TItem>
class TPlanPointGrid {
 public:
  // Tolerance: the coincidence tolerance, or the radius within which Near
  // must find every item. Cells are ten times wider, so an item within it
  // lies in the cell of the point or a neighbouring one.
  explicit TPlanPointGrid(double ATolerance) : FCellSize(10 * ATolerance) {}

  void Add(const TCoOrd& CoOrd, const TItem& Item) { FCells[Key(Cell(CoOrd.x), Cell(CoOrd.y))].push_back({CoOrd, Item}); }
  // Calls Visit(CoOrd, Item) for every item in the cells round CoOrd (a
  // superset of those within the tolerance); Visit answers False to stop.
  template <class TVisit>
  void Near(const TCoOrd& CoOrd, TVisit&& Visit) const {
    const int64_t cx = Cell(CoOrd.x), cy = Cell(CoOrd.y);
    for (int64_t i = cx - 1; i <= cx + 1; ++i)
      for (int64_t j = cy - 1; j <= cy + 1; ++j) {
        const auto found = FCells.find(Key(i, j));
        if (found == FCells.end()) continue;
        for (const TEntry& entry : found->second)
          if (!Visit(entry.CoOrd, entry.Item)) return;
      }
  }

 private:
  struct TEntry {
    TCoOrd CoOrd;
    TItem Item;
  };
  int64_t Cell(double Value) const {
    const double c = std::floor(Value / FCellSize);
    // NaN and far-off values share the edge cells; the caller's test decides.
    if (!(c > -4e18)) return INT64_MIN / 4;
    if (!(c < 4e18)) return INT64_MAX / 4;
    return static_cast<int64_t>(c);
  }
  static uint64_t Key(int64_t X, int64_t Y) {
    return static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(Y) + 0x632BE59BD9B4E019ull);
  }

  double FCellSize;
  std::unordered_map<uint64_t, std::vector<TEntry>> FCells;
};

// The points taken into a section string: a point coinciding within 1e-4 in
// x and y with one taken before is refused.
class TSectionPoints {
 public:
  static constexpr double Tolerance = 1e-4;

  bool Coincident(const TCoOrd& CoOrd) const {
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
    FGrid.Add(CoOrd, 0);
    return true;
  }

 private:
  TPlanPointGrid<char> FGrid{Tolerance};
};
