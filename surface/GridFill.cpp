/*
 * Measures cut and fill between two surfaces by sampling both on a square plan grid.
 * GenerateGridData sizes the grid, then worker threads store the pair of elevations and a taken
 * flag for points found on both surfaces. GetFill afterwards walks those arrays on the calling
 * thread and sums prisms round each point, so it has to follow a finished GenerateGridData. Zero
 * column and row counts stand for an empty grid, the state a cancel leaves behind.
 */
#include "surface/GridFill.h"

#include <algorithm>
#include <atomic>

#include "core/CancelOp.h"
#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/SysUtils.h"
#include "surface/FillData.h"
#include "surface/Surface.h"

TLocationLimits TGridFillArray::AllocateGrid(ISurface& VolumeModel) {
  FreeGrid();
  FLimits = VolumeModel.CoOrdLimits();
  if (!FLimits.Valid()) return FLimits;
  // Width 10 at spacing 3 gives 2 + 3 = 5 columns, at -3, 0, 3, 6 and 9 from the minimum.
  const double columns = 2.0 + static_cast<double>(Round(FLimits.DeltaX() / FGridSpacing));
  const double rows = 2.0 + static_cast<double>(Round(FLimits.DeltaY() / FGridSpacing));
  // Tested in double before the casts to int; the negated form also refuses a NaN product. The old
  // grid is already freed, so a refusal leaves it empty.
  if (!(columns * rows <= static_cast<double>(MaxPoints)))
    throw EVesk(QStringLiteral("A grid spacing of %1 would make more than %2 grid points over the surface; choose a larger spacing.")
                    .arg(FloatToStr(FGridSpacing))
                    .arg(MaxPoints));
  FColumns = static_cast<int>(columns);
  FRows = static_cast<int>(rows);
  FPoints.assign(static_cast<std::size_t>(PointCount()), TGridFill());
  FTaken.assign(static_cast<std::size_t>(PointCount()), 0);
  return FLimits;
}

void TGridFillArray::FreeGrid() {
  FPoints = {};
  FTaken = {};
  FColumns = FRows = 0;
}

TCoOrd TGridFillArray::PointCoOrd(int Column, int Row) const {
  return {FLimits.Minimum.x + (Column - 1) * FGridSpacing, FLimits.Minimum.y + (Row - 1) * FGridSpacing, 0};
}

const TGridFill* TGridFillArray::Point(int Column, int Row) const {
  // GetFill relies on this test: it asks for neighbours at -1 and one past the end.
  if (Column < 0 || Row < 0 || Column >= FColumns || Row >= FRows) return nullptr;
  // GenerateGridData undoes this index by division: with 4 rows, column 2, row 1 is k = 9, and 9 /
  // 4 = 2, 9 % 4 = 1.
  const std::size_t k = static_cast<std::size_t>(Column) * FRows + Row;
  return FTaken[k] ? &FPoints[k] : nullptr;
}

void TGridFillArray::GenerateGridData(double AGridSpacing, ISurface& VolumeModel, ISurface& BaseModel,
                                      const std::function<bool(const TCoOrd&)>& BoundaryCheck,
                                      const IUpdateUIPtr& UpdateUI) {
  // The negated test catches NaN too. Nothing has changed yet, so an earlier grid survives the
  // throw.
  if (!(AGridSpacing > 0) || !std::isfinite(AGridSpacing))
    throw EVesk(QStringLiteral("The grid spacing must be a number greater than zero."));
  FGridSpacing = AGridSpacing;
  AllocateGrid(VolumeModel);
  const int64_t count = PointCount();
  if (UpdateUI) {
    UpdateUI->InitialiseProgress(1, 0, static_cast<int>(std::min<int64_t>(count, INT32_MAX)));
    UpdateUI->UpdateStatus(QStringLiteral("Generating Grid..."));
  }
  const TListElementSurface* volume = VolumeModel.GetElements();
  const TListElementSurface* base = BaseModel.GetElements();
  // With a surface's elements absent, the grid keeps its size with no point taken, and GetFill
  // returns a record to which nothing was added, not nullptr.
  if (count == 0 || !volume || !base) return;
  // Both point indexes are built before the loop, so its iterations share
  // them rather than each building its own.
  volume->PreparePointIndex();
  base->PreparePointIndex();
  // Blocks of points in parallel; each point written by its own iteration.
  // The shared count of points done drives the progress.
  constexpr int64_t block = 4096;
  std::atomic<int64_t> done{0};
  try {
    // The block count rounds up: 10000 points make 3 blocks, the last holding 1808.
    ParallelFor(0, (count + block - 1) / block, [&](int64_t b, TLoopState& State) {
      const int64_t end = std::min(count, (b + 1) * block);
      for (int64_t k = b * block; k < end; ++k) {
        const int column = static_cast<int>(k / FRows), row = static_cast<int>(k % FRows);
        const TCoOrd p = PointCoOrd(column, row);
        const TElementSurface* v = volume->GetElementCoOrd(p);
        if (!v) continue;
        const TElementSurface* e = base->GetElementCoOrd(p);
        if (!e || (BoundaryCheck && !BoundaryCheck(p))) continue;
        FPoints[static_cast<std::size_t>(k)] = TGridFill(e->Elevation(p.x, p.y), v->Elevation(p.x, p.y));
        // One byte per flag, so threads may write neighbouring points without a lock.
        FTaken[static_cast<std::size_t>(k)] = 1;
      }
      // fetch_add returns the count before this block, hence the block's size added again.
      const int64_t now = done.fetch_add(end - b * block) + (end - b * block);
      if (UpdateUI) UpdateUI->SetProgress(now);
      if (CancelOp.Cancel()) State.Break();
    });
  } catch (...) {
    if (CancelOp.Cancel()) FreeGrid();
    throw;
  }
  // A broken loop returns normally with points unsampled; emptying the grid keeps GetFill from
  // summing a part of it.
  if (CancelOp.Cancel()) FreeGrid();
}

std::unique_ptr<TFillData> TGridFillArray::GetFill(const IUpdateUIPtr& UpdateUI) const {
  if (FColumns == 0 || FRows == 0) return nullptr;
  if (UpdateUI) {
    UpdateUI->InitialiseProgress(1, 0, static_cast<int>(std::min<int64_t>(PointCount(), INT32_MAX)));
    UpdateUI->UpdateStatus(QStringLiteral("Calculating Grid Volume..."));
  }
  auto fill = std::make_unique<TFillData>();
  const double s2 = FGridSpacing * FGridSpacing;
  // A point with a NaN elevation still counts as a corner here, though it adds no volume of its
  // own.
  const auto taken = [this](int i, int j) { return Point(i, j) != nullptr; };
  int64_t position = 0;
  for (int i = 0; i < FColumns; ++i) {
    for (int j = 0; j < FRows; ++j) {
      const TGridFill* p = Point(i, j);
      if (!p || !p->ValidData()) continue;
      // The cells round the point whose other three corners are taken.
      int cells = 0;
      // Each pair of signs names one diagonal neighbour, and so one cell.
      for (const auto& [a, b] : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, 1}, std::pair{1, -1}})
        if (taken(i, j + b) && taken(i + a, j + b) && taken(i + a, j)) ++cells;
      const double d = p->ElevDelta();
      // Four taken corners of a single cell, s = 2 and d = 1.5, add 4 * 1 * 1.5 / 4 = 1.5 each: 6
      // in all, the cell's area 4 times 1.5.
      const double volume = s2 * cells * d / 4;
      const double area = cells * s2 / 4;
      if (volume >= 0) {
        fill->Fill.Volume += volume;
        fill->Fill.AreaPlan += area;
      } else {
        // The volume is negative here, so subtracting it makes the cut grow.
        fill->Cut.Volume -= volume;
        fill->Cut.AreaPlan += area;
      }
    }
    position += FRows;
    if (UpdateUI) UpdateUI->SetProgress(position);
    if (CancelOp.Cancel()) return nullptr;
  }
  return fill;
}
