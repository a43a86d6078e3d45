// The grid volume: cut and fill between two surfaces sampled at the points
// of a regular plan grid, each complete cell (four corners taken) counting
// its area times the mean of its corners' differences.
//
// The grid is fixed by the volume model's plan box L and the spacing s:
// NX = 2 + round(width / s) columns and NY = 2 + round(height / s) rows
// (ties to even), point (i, j) at (L.min.x + (i - 1) s, L.min.y + (j - 1) s).
// A point is taken when a triangle of each surface holds it (inside, or on
// an edge within the terrain's plan tolerance) and the caller's test
// accepts it; it then keeps both elevations (a NaN one included). Points
// beyond the last row and column would lie outside the box, so no point the
// volume model could hold is left out; what a grid misses is the part of
// the boundary cells it cannot complete, under one spacing wide.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/IUpdateUI.h"
#include "core/Vars.h"

class ISurface;
class TFillData;

class TGridFill {
 public:
  TGridFill() = default;
  TGridFill(double ABaseElevation, double AVolumeElevation)
      : BaseElevation(ABaseElevation), VolumeElevation(AVolumeElevation) {}

  // Volume minus base, in Double (the grid's sums are formed from it).
  double ElevDelta() const { return VolumeElevation - BaseElevation; }
  bool ValidData() const { return !std::isnan(BaseElevation) && !std::isnan(VolumeElevation); }

  double BaseElevation = std::numeric_limits<double>::quiet_NaN();
  double VolumeElevation = std::numeric_limits<double>::quiet_NaN();
};

class TGridFillArray {
 public:
  // The grid of VolumeModel's box at AGridSpacing (above zero and finite, or
  // EVesk), each point sampled on both surfaces in parallel, progress over
  // the number of points ("Generating Grid..."). Stops at the program-wide
  // cancel record; a cancelled grid is empty. The surfaces are read from
  // several threads at once, as is BoundaryCheck. A spacing that would make
  // more than MaxPoints points is refused (EVesk).
  void GenerateGridData(double AGridSpacing, ISurface& VolumeModel, ISurface& BaseModel,
                        const std::function<bool(const TCoOrd&)>& BoundaryCheck, const IUpdateUIPtr& UpdateUI);
  // The cut and fill of the grid (a new record, the caller's), nullptr for
  // an empty grid or after a cancel. A counting point (taken, both
  // elevations numbers) adds, for each of the up to four cells round it
  // whose other three corners are taken, a quarter of s^2 d (d its
  // difference) and of s^2: to the fill when d is 0 or more, else to the
  // cut (Cut.Volume holds the size of the cut, as every cut and fill
  // record does). The slope areas stay zero.
  std::unique_ptr<TFillData> GetFill(const IUpdateUIPtr& UpdateUI) const;

  static constexpr int64_t MaxPoints = 100'000'000;

  double GridSpacing() const { return FGridSpacing; }
  int Columns() const { return FColumns; }
  int Rows() const { return FRows; }
  int64_t PointCount() const { return static_cast<int64_t>(FColumns) * FRows; }
  // The plan position of point (Column, Row).
  TCoOrd PointCoOrd(int Column, int Row) const;
  // The point, nullptr where none was taken (or outside the grid).
  const TGridFill* Point(int Column, int Row) const;

 private:
  // Sizes the grid from the volume model's box, every point not taken.
  TLocationLimits AllocateGrid(ISurface& VolumeModel);
  void FreeGrid();

  double FGridSpacing = 0;
  TLocationLimits FLimits;
  int FColumns = 0;
  int FRows = 0;
  // Column by column, NY points each.
  std::vector<TGridFill> FPoints;
  std::vector<uint8_t> FTaken;
};
