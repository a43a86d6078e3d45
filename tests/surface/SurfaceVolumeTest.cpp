// Volumes between surfaces over a grid and over the triangles, the TIN
// volume kept in a record, and the plan area of a slope range: analytic
// solids (a prism, a pair of wedges, a cone-shaped pond), the grid against
// the TIN as the spacing shrinks, the grid's hand rows, and the grid run as
// a task that can be cancelled.
#include <gtest/gtest.h>

#include <chrono>
#include <iomanip>
#include <cmath>
#include <numbers>
#include <thread>

#include "core/CancelOp.h"
#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "surface/BoundData.h"
#include "surface/GridFill.h"
#include "surface/SurfaceTask.h"
#include "tests/support/DeadlockWatchdog.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/surface/SurfaceEditSupport.h"

using namespace SurfaceEdit;

namespace SurfaceVolumeTests {

// A plane over a rectangle (its four corners and nothing else).
std::shared_ptr<TSurface> Plane(double X0, double Y0, double X1, double Y1, const std::function<double(double, double)>& Z) {
  return SurfaceOf({{X0, Y0, Z(X0, Y0)}, {X1, Y0, Z(X1, Y0)}, {X1, Y1, Z(X1, Y1)}, {X0, Y1, Z(X0, Y1)}});
}

std::shared_ptr<TSurface> Flat(double X0, double Y0, double X1, double Y1, double Z) {
  return Plane(X0, Y0, X1, Y1, [Z](double, double) { return Z; });
}

double TinFill(TSurface& Model, TSurface& Base) {
  const double all[] = {std::numeric_limits<double>::infinity()};
  const auto fills = Model.TINVolume(all, &Base, nullptr);
  return fills.at(0)->Fill.Volume - fills.at(0)->Cut.Volume;
}

// The grid's sum worked out cell by cell: each cell with four corners taken
// gives each of its valid corners a quarter of s^2 times that corner's
// difference, to the fill or the cut by the corner's sign.
TFillData CellByCell(const TGridFillArray& Grid) {
  TFillData fill;
  const double s2 = Grid.GridSpacing() * Grid.GridSpacing();
  for (int i = 0; i + 1 < Grid.Columns(); ++i)
    for (int j = 0; j + 1 < Grid.Rows(); ++j) {
      const TGridFill* corners[] = {Grid.Point(i, j), Grid.Point(i + 1, j), Grid.Point(i + 1, j + 1), Grid.Point(i, j + 1)};
      if (!corners[0] || !corners[1] || !corners[2] || !corners[3]) continue;
      for (const TGridFill* c : corners) {
        if (!c->ValidData()) continue;
        const double v = s2 * c->ElevDelta() / 4;
        TVolumeArea& part = v >= 0 ? fill.Fill : fill.Cut;
        part.Volume += std::fabs(v);
        part.AreaPlan += s2 / 4;
      }
    }
  return fill;
}

}  // namespace SurfaceVolumeTests

using namespace SurfaceVolumeTests;

TEST(SurfaceVolume, SlopeBounds) {
  struct TCase {
    TBoundType Lower, Upper;
    double LowerBound, UpperBound, Slope;
    bool In;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TCase cases[] = {
      {btGreaterThanEqual, btLessThan, 0, 0, 0, false},  // the defaults take nothing
      {btGreaterThan, btLessThanEqual, 0.1, 0.5, 0.1, false},
      {btGreaterThan, btLessThanEqual, 0.1, 0.5, 0.5, true},
      {btGreaterThan, btLessThanEqual, 0.1, 0.5, 0.3, true},
      {btGreaterThan, btLessThanEqual, 0.1, 0.5, 0.5000001, false},
      {btGreaterThanEqual, btLessThan, 0.1, 0.5, 0.1, true},
      {btGreaterThanEqual, btLessThan, 0.1, 0.5, 0.5 * (1 + 1e-13), false},  // equal within the tolerance
      {btGreaterThanEqual, btLessThanEqual, 0, 1, nan, false},
  };
  for (const TCase& c : cases) {
    TBoundData bounds;
    bounds.LowerBoundType = c.Lower;
    bounds.UpperBoundType = c.Upper;
    bounds.LowerBound = c.LowerBound;
    bounds.UpperBound = c.UpperBound;
    EXPECT_EQ(bounds.SlopeInBounds(c.Slope), c.In) << c.LowerBound << " " << c.UpperBound << " " << c.Slope;
  }
  const TBoundData defaults;
  EXPECT_EQ(defaults.LowerBoundType, btGreaterThanEqual);
  EXPECT_EQ(defaults.UpperBoundType, btLessThan);
}

TEST(SurfaceVolume, SlopeArea) {
  // Slope 0.1 where x <= 50, 0.5 beyond, on a 10 m grid: 50 x 100 each.
  auto surface = SurfaceOf(GridCoOrds(10, 10, 10, [](double x, double) { return x <= 50 ? 0.1 * x : 5 + 0.5 * (x - 50); }));
  TBoundData bounds;
  bounds.LowerBoundType = btGreaterThan;
  bounds.LowerBound = 0.05;
  bounds.UpperBound = 0.2;
  EXPECT_NEAR(surface->SlopeArea(bounds), 5000, 1e-6);
  bounds.UpperBound = 0.5;
  bounds.UpperBoundType = btLessThanEqual;
  EXPECT_NEAR(surface->SlopeArea(bounds), 10000, 1e-6);
  bounds.LowerBound = 0.6;
  bounds.UpperBound = 0.9;
  EXPECT_EQ(surface->SlopeArea(bounds), 0);
  EXPECT_EQ(TSurface().SlopeArea(bounds), 0);
}

TEST(SurfaceVolume, AnalyticSolidsByGridAndTin) {
  {
    SCOPED_TRACE("a prism 2.5 high over 40 x 30");
    auto model = Flat(0, 0, 40, 30, 2.5), base = Flat(-10, -10, 50, 40, 0);
    const std::unique_ptr<TFillData> grid = model->GridVolume(5, base.get(), nullptr, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_NEAR(grid->Fill.Volume, 3000, 1e-9);
    EXPECT_NEAR(grid->Fill.AreaPlan, 1200, 1e-9);
    EXPECT_EQ(grid->Cut.Volume, 0);
    EXPECT_NEAR(TinFill(*model, *base), 3000, 1e-6);
  }
  {
    SCOPED_TRACE("wedges: z = x - 20 over 40 x 30 against a level base");
    auto model = Plane(0, 0, 40, 30, [](double x, double) { return x - 20; }), base = Flat(-10, -10, 50, 40, 0);
    const std::unique_ptr<TFillData> grid = model->GridVolume(5, base.get(), nullptr, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_NEAR(grid->Fill.Volume, 6000, 1e-6);
    // The cut is held as its size, as every other cut and fill record holds it.
    EXPECT_NEAR(grid->Cut.Volume, 6000, 1e-6);
    const double all[] = {std::numeric_limits<double>::infinity()};
    const auto tin = model->TINVolume(all, base.get(), nullptr);
    EXPECT_NEAR(tin.at(0)->Fill.Volume, 6000, 1e-6);
    EXPECT_NEAR(tin.at(0)->Cut.Volume, 6000, 1e-6);
  }
  {
    SCOPED_TRACE("a cone-shaped pond: pi r^2 h / 3");
    constexpr double r = 40, h = 6;
    std::vector<TCoOrd> pit;
    for (int ring = 0; ring <= 16; ++ring)
      for (int k = 0; k < (ring == 0 ? 1 : 64); ++k) {
        const double rr = r * ring / 16, a = 2 * std::numbers::pi * k / 64;
        pit.push_back({rr * std::cos(a), rr * std::sin(a), -h * (1 - rr / r)});
      }
    for (const TCoOrd& p : {TCoOrd{-60, -60, 0}, TCoOrd{60, -60, 0}, TCoOrd{60, 60, 0}, TCoOrd{-60, 60, 0}}) pit.push_back(p);
    auto base = SurfaceOf(pit);
    auto water = Flat(-55, -55, 55, 55, 0);
    const double cone = std::numbers::pi * r * r * h / 3;
    const double tin = TinFill(*water, *base);
    EXPECT_NEAR(tin, cone, 0.01 * cone);
    for (const double s : {2.0, 1.0}) {
      const std::unique_ptr<TFillData> grid = water->GridVolume(s, base.get(), nullptr, nullptr);
      ASSERT_NE(grid, nullptr);
      EXPECT_NEAR(grid->Fill.Volume - grid->Cut.Volume, tin, 0.002 * tin * s) << s;
    }
  }
}

TEST(SurfaceVolume, GridAndTinAgreeWithinTheSpacing) {
  // A rolling model over a square the spacings do not divide, over a
  // sloping base: the grid misses the cells it cannot complete along the
  // model's edges (a strip under one spacing wide), and errs by far less
  // inside.
  const auto modelZ = [](double x, double y) { return 10 + 2 * std::sin(x / 13) + std::cos(y / 7); };
  auto model = SurfaceOf(GridCoOrds(40, 40, 2.5325, modelZ));
  auto base = Plane(-10, -10, 120, 120, [](double x, double y) { return 9 + 0.02 * x - 0.01 * y; });
  const double tin = TinFill(*model, *base);
  for (const double s : {4.0, 2.0, 1.0, 0.5}) {
    const std::unique_ptr<TFillData> grid = model->GridVolume(s, base.get(), nullptr, nullptr);
    ASSERT_NE(grid, nullptr);
    const double error = std::fabs(grid->Fill.Volume - grid->Cut.Volume - tin);
    // Two edges of 101.3 m may lose a strip each; differences stay under 5 m.
    EXPECT_LE(error, 2 * 101.3 * 5 * s) << s;
    EXPECT_GT(error, 0) << s;
  }
}

TEST(SurfaceVolume, GridHandRows) {
  constexpr double s = 2;
  const auto fill = [](TSurface& Model, TSurface& Base, const std::function<bool(const TCoOrd&)>& Test = {}) {
    TGridFillArray grid;
    grid.GenerateGridData(s, Model, Base, Test, nullptr);
    return std::pair{grid.GetFill(nullptr), std::move(grid)};
  };
  auto base = Flat(-20, -20, 20, 20, 0);
  {
    SCOPED_TRACE("a 3 x 3 block with equal differences and nothing round it");
    auto model = Flat(0, 0, 2 * s, 2 * s, 1.5);
    auto [result, grid] = fill(*model, *base);
    EXPECT_EQ(grid.Columns(), 4);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Point(0, 1), nullptr);  // a spacing before the minimum
    EXPECT_NE(grid.Point(3, 3), nullptr);  // the far corner, on the model's edge
    EXPECT_NEAR(result->Fill.Volume, 4 * s * s * 1.5, 1e-9);
    EXPECT_NEAR(result->Fill.AreaPlan, 4 * s * s, 1e-9);
    EXPECT_EQ(result->AreaSlopeBase, 0);
  }
  {
    SCOPED_TRACE("the surfaces coincide");
    auto model = Flat(0, 0, 2 * s, 2 * s, 0);
    auto [result, grid] = fill(*model, *base);
    EXPECT_EQ(result->Fill.Volume, 0);
    EXPECT_NEAR(result->Fill.AreaPlan, 4 * s * s, 1e-9);
  }
  {
    SCOPED_TRACE("the model below the base");
    auto model = Flat(0, 0, 2 * s, 2 * s, -0.5);
    auto [result, grid] = fill(*model, *base);
    EXPECT_NEAR(result->Cut.Volume, 4 * s * s * 0.5, 1e-9);
    EXPECT_NEAR(result->Cut.AreaPlan, 4 * s * s, 1e-9);
    EXPECT_EQ(result->Fill.AreaPlan, 0);
  }
  {
    SCOPED_TRACE("a model narrower than half a spacing: two columns, one point, no cell");
    auto model = Flat(0, 0, 0.4 * s, 0.4 * s, 3);
    auto [result, grid] = fill(*model, *base);
    EXPECT_EQ(grid.Columns(), 2);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_NE(grid.Point(1, 1), nullptr);
    EXPECT_EQ(result->Fill.Volume, 0);
    EXPECT_EQ(result->Fill.AreaPlan, 0);
  }
  {
    SCOPED_TRACE("points the caller's test rejects, and points off the base");
    auto model = Flat(0, 0, 10 * s, 10 * s, 1);
    auto small = Flat(-20, -20, 5 * s, 20, 0);
    auto ui = std::make_shared<TRecordingUpdateUI>();
    TGridFillArray grid;
    grid.GenerateGridData(s, *model, *small, [](const TCoOrd& P) { return P.y <= 4 * s; }, ui);
    EXPECT_EQ(ui->Max, 12 * 12);  // every point counts in the progress
    EXPECT_EQ(ui->Progress.back(), 12 * 12);
    EXPECT_EQ(ui->Status, QStringList{QStringLiteral("Generating Grid...")});
    EXPECT_NE(grid.Point(6, 5), nullptr);
    EXPECT_EQ(grid.Point(6, 6), nullptr);  // y = 5 s: rejected by the test
    EXPECT_EQ(grid.Point(7, 5), nullptr);  // x = 6 s: off the base
    const std::unique_ptr<TFillData> result = grid.GetFill(ui);
    EXPECT_NEAR(result->Fill.Volume, 5 * 4 * s * s, 1e-9);
  }
  {
    SCOPED_TRACE("a corner whose elevation is not a number");
    // Nodes round a square with one corner of no elevation: the points of
    // the triangles of that node are taken, with a NaN difference.
    std::vector<TCoOrd> nodes = GridCoOrds(4, 4, s, [](double x, double y) { return 0.25 * x + y; });
    nodes[12].z = std::numeric_limits<double>::quiet_NaN();
    auto model = SurfaceOf(nodes);
    auto [result, grid] = fill(*model, *base);
    int invalid = 0;
    for (int i = 0; i < grid.Columns(); ++i)
      for (int j = 0; j < grid.Rows(); ++j)
        if (grid.Point(i, j) && !grid.Point(i, j)->ValidData()) ++invalid;
    EXPECT_GT(invalid, 0);
    const TFillData cells = CellByCell(grid);
    EXPECT_NEAR(result->Fill.Volume, cells.Fill.Volume, 1e-9);
    EXPECT_NEAR(result->Fill.AreaPlan, cells.Fill.AreaPlan, 1e-9);
    EXPECT_NEAR(result->Cut.Volume, cells.Cut.Volume, 1e-9);
  }
  {
    SCOPED_TRACE("two planes crossing along a grid line");
    // The grid gives each point's quarter cells to the side of the point's
    // own difference, and a point of no difference to the fill: the column
    // of points on the crossing line goes whole to the fill, so the areas
    // part 505,000 / 495,000 m2 where the planes part 500,000 / 500,000.
    // The volumes are exact (each side is linear between grid lines); the
    // TIN volume gives the exact areas.
    constexpr double s10 = 10;
    auto model = Plane(0, 0, 1000, 1000, [](double x, double) { return x - 500; });
    auto wide = Flat(-20, -20, 1020, 1020, 0);
    TGridFillArray grid;
    grid.GenerateGridData(s10, *model, *wide, nullptr, nullptr);
    const std::unique_ptr<TFillData> result = grid.GetFill(nullptr);
    EXPECT_NEAR(result->Fill.AreaPlan, 505000, 1e-6);
    EXPECT_NEAR(result->Cut.AreaPlan, 495000, 1e-6);
    EXPECT_NEAR(result->Fill.Volume, 1000 * 500.0 * 500 / 2, 1e-4);
    EXPECT_NEAR(result->Cut.Volume, 1000 * 500.0 * 500 / 2, 1e-4);
  }
  auto model = Flat(0, 0, 10, 10, 1);
  TGridFillArray grid;
  for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(grid.GenerateGridData(bad, *model, *base, nullptr, nullptr), EVesk) << bad;
  EXPECT_THROW(grid.GenerateGridData(1e-4, *model, *base, nullptr, nullptr), EVesk);  // 10^10 points
  EXPECT_EQ(grid.GetFill(nullptr), nullptr);
}

// Progress, coarser than the point by point of the old design: sampling
// reports each block of 4096 points as it ends (the points are sampled in
// parallel blocks, not column by column), the sum each column. Both run over
// the grid's point count.
TEST(SurfaceVolume, GridProgressByBlockAndColumn) {
  auto base = Flat(-10, -10, 110, 110, 0);
  auto model = Flat(0, 0, 98, 98, 1);  // 100 x 100 points at 1
  SetCPUCount(1);  // the recording reporter is not for several threads
  auto ui = std::make_shared<TRecordingUpdateUI>();
  TGridFillArray grid;
  grid.GenerateGridData(1, *model, *base, nullptr, ui);
  ASSERT_EQ(grid.PointCount(), 10000);
  EXPECT_EQ(ui->Max, 10000);
  EXPECT_EQ(ui->Progress, (std::vector<int64_t>{4096, 8192, 10000}));
  ui->Progress.clear();
  const std::unique_ptr<TFillData> result = grid.GetFill(ui);
  EXPECT_EQ(ui->Max, 10000);
  std::vector<int64_t> columns;
  for (int i = 1; i <= 100; ++i) columns.push_back(100 * i);
  EXPECT_EQ(ui->Progress, columns);
  EXPECT_NEAR(result->Fill.Volume, 98 * 98, 1e-9);
  SetCPUCount(0);
}

TEST(SurfaceVolume, TinVolumeIntoARecord) {
  auto model = Plane(0, 0, 40, 30, [](double x, double) { return x - 20; });
  auto base = Flat(-10, -10, 50, 40, 0);
  TFillData record;
  record.AreaSlopeBase = record.AreaSlopeModel = 123;
  record.Fill.Volume = 7;
  const TFillData untouched = record;
  model->TINVolume(&record, {}, base.get(), nullptr);
  EXPECT_EQ(record.Fill.Volume, 7);
  EXPECT_EQ(record.AreaSlopeBase, 123);
  const double levels[] = {-10.0, 0.0, 10.0};
  model->TINVolume(&record, levels, base.get(), nullptr);
  const auto fills = model->TINVolume(levels, base.get(), nullptr);
  EXPECT_EQ(record.Fill.Volume, fills.back()->Fill.Volume);
  EXPECT_EQ(record.Cut.Volume, fills.back()->Cut.Volume);
  // The slope areas are those of the same cut and fill, not the old ones.
  EXPECT_NEAR(record.AreaSlopeBase, fills.back()->Fill.AreaSlopeBase + fills.back()->Cut.AreaSlopeBase, 1e-9);
  EXPECT_NEAR(record.AreaSlopeModel, fills.back()->Fill.AreaSlopeModel + fills.back()->Cut.AreaSlopeModel, 1e-9);
  EXPECT_GT(record.AreaSlopeModel, record.AreaSlopeBase);  // the model slopes, the base is level
  model->TINVolume(nullptr, levels, base.get(), nullptr);
  model->TINVolume(&record, levels, nullptr, nullptr);
  (void)untouched;
}

TEST(SurfaceVolume, GridVolumeRunsAsATaskThatCanBeCancelled) {
  Scripted().Reset();
  auto model = SurfaceOf(GridCoOrds(50, 50, 4, [](double x, double y) { return std::sin(x / 9) + y / 50; }));
  auto base = SurfaceOf(GridCoOrds(10, 10, 25, [](double, double) { return 0.0; }));
  TThreadPool pool;
  // Once to the end, once stopped by the user at the start.
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "whole");
    std::atomic<bool> cancel{false};
    const TCancelOpScope scope(CancelOp, &cancel, QStringLiteral("Do you want to stop the grid volume?"),
                               QStringLiteral("The grid volume had already finished."));
    std::unique_ptr<TFillData> result;
    bool done = false;
    std::atomic<bool> started{false};
    std::atomic<bool> go{!stop};
    RunSurfaceTask(
        pool, {model, base},
        [&] {
          started = true;
          while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          result = model->GridVolume(stop ? 0.05 : 1, base.get(), nullptr, nullptr);
        },
        [&](std::exception_ptr Error) {
          EXPECT_FALSE(Error);
          done = true;
        });
    EXPECT_TRUE(base->WorkState().Working());
    EXPECT_THROW((void)base->SlopeArea(TBoundData()), EVesk);
    if (stop) {
      while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Scripted().Answer(mrYes);
      CancelOp.Confirm();
      go = true;
    }
    for (int i = 0; i < 120000 && !done; ++i) {
      Scripted().ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pool.Wait();
    ASSERT_TRUE(done);
    EXPECT_FALSE(model->WorkState().Working());
    EXPECT_FALSE(base->WorkState().Working());
    EXPECT_EQ(result == nullptr, stop);
  }
  Scripted().Reset();
}

// The point index is built on the first question after an edit, and the
// first questions come from the iterations of a parallel loop (the grid's
// blocks, located nodes). The build runs a loop of its own, whose workers
// take up further iterations of the outer loop while they wait; a lock held
// across that build waited for itself now and then. Repeated on several
// thread counts, with the indexes dropped before each round.
TEST(SurfaceVolume, IndexesBuiltFromInsideParallelLoopsNeverHang) {
  const TDeadlockWatchdog watchdog("grid volumes and located points on several threads");
  auto model = SurfaceOf(GridCoOrds(40, 40, 2.5, [](double x, double y) { return 2 + x / 100 + y / 200; }));
  auto base = SurfaceOf(GridCoOrds(40, 40, 2.5, [](double, double) { return 0.0; }));
  TListElementSurface& elements = *model->Elements();
  for (const int cpus : {4, 8}) {
    SetCPUCount(cpus);
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE(testing::Message() << cpus << " threads, round " << round);
      model->Elements()->CoOrdsChanged();
      base->Elements()->CoOrdsChanged();
      const std::unique_ptr<TFillData> fill = model->GridVolume(0.5, base.get(), nullptr, nullptr);
      ASSERT_TRUE(fill);
      // 100 m x 100 m of a plane 2 + x/100 + y/200 over zero: 27,500 m^3.
      EXPECT_NEAR(fill->Fill.Volume, 27500, 1e-6 * 27500);
      elements.CoOrdsChanged();
      std::atomic<int> found{0};
      ParallelFor(0, 256, [&](int64_t i) {
        const double x = 0.3 + 0.39 * static_cast<double>(i);
        if (elements.GetElementCoOrd({x, 100 - x, 0})) found.fetch_add(1);
      });
      EXPECT_EQ(found.load(), 256);
    }
  }
  SetCPUCount(0);
}

// Numbers that are shown, exported or summed come from the Double
// coordinates at Double precision: an elevation on a plane at map
// coordinates to 1e-9 m (single precision was 6e-5 m off at 1165 m), plan
// areas, and volumes between planes and against levels to 1e-12 (through
// single-precision plane elevations they lost up to 1.4e-7).
TEST(SurfaceVolume, DoublePrecisionThroughout) {
  constexpr double x0 = 512345.678, y0 = 7012345.678, side = 1000;
  // Below 1024 m; 2.5 m higher the other plane lies above it, where single
  // precision steps twice as coarse.
  const auto plane = [](double x, double y) { return 1022.623456789 + 0.000123456789 * (x - x0) - 0.0000987654321 * (y - y0); };
  auto base = Plane(x0, y0, x0 + side, y0 + side, plane);
  auto model = Plane(x0, y0, x0 + side, y0 + side, [&](double x, double y) { return plane(x, y) + 2.5; });
  // Elevations inside the triangles.
  double worst = 0;
  for (int i = 1; i < 20; ++i)
    for (int j = 1; j < 20; ++j) {
      const double x = x0 + side * (i + 0.37) / 21, y = y0 + side * (j + 0.61) / 21;
      worst = std::max(worst, std::fabs(base->Elevation({x, y, 0}) - plane(x, y)));
    }
  EXPECT_LE(worst, 1e-9);
  // Plan area of a square not a whole number of metres wide at map
  // coordinates (its differences are no single-precision numbers).
  constexpr double odd = 987.654321;
  auto square = Flat(x0, y0, x0 + odd, y0 + odd, 1);
  EXPECT_NEAR(square->Elements()->Area2D(), odd * odd, 1e-12 * odd * odd);
  // Planes 2.5 m apart over 1 km^2.
  const double volume = 2.5 * side * side;
  EXPECT_NEAR(TinFill(*model, *base), volume, 1e-12 * volume);
  // Against levels: above both planes the whole, half way between them half
  // (the planes are parallel, so the level cuts the fill at its mean).
  const double middle = plane(x0 + side / 2, y0 + side / 2) + 1.25;
  const double levels[] = {plane(x0, y0) + 1000, std::numeric_limits<double>::infinity(), middle};
  const auto fills = model->TINVolume(levels, base.get(), nullptr);
  ASSERT_EQ(fills.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const double expected = k == 2 ? volume / 2 : volume;
    EXPECT_NEAR(fills[k]->Fill.Volume, expected, 1e-12 * expected) << k;
    EXPECT_NEAR(fills[k]->Fill.AreaPlan, side * side, 1e-12 * side * side) << k;
  }
  // A level plane 2.5 m above a flat surface at 1022.7.
  auto flat = Flat(x0, y0, x0 + side, y0 + side, 1022.7);
  const std::unique_ptr<TFillData> below = flat->Elements()->GetPlaneFillVolume(1025.2);
  EXPECT_NEAR(below->Fill.Volume, volume, 1e-12 * volume);
}

// Plan areas of the TIN volume against levels: a terrain of 4 x 4 nodes at
// map coordinates and the same terrain shifted to local ones, under a level
// model plane (the fill below a level is the terrain's area below it) and
// over one (the cut above a level). Where the split of a triangle at the
// level meets the level, the plan position is rounded to a nanometre at map
// coordinates; the base elevation worked out again there lay up to 1e-10 m
// off the level, and pieces wholly on the other side kept that thickness
// with their whole area: 166 m^2 below a level where 10 m^2 is.
TEST(SurfaceVolume, TinAreasAtMapCoordinatesAsAtLocalOnes) {
  constexpr double mapX = 352417.318, mapY = 6214870.471;
  // Jittered, so that no four nodes share a circle and both copies have the
  // same triangles; elevations no Single holds.
  std::vector<TCoOrd> terrain;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      terrain.push_back({10.37 * i + 0.613 * std::sin(3.1 * i + 1.7 * j), 9.83 * j + 0.571 * std::cos(2.3 * i - 1.3 * j),
                         97.0137 + 0.9131 * i + 0.7213 * j + 0.4117 * std::sin(1.9 * i * j)});
  const auto at = [&terrain](double X0, double Y0) {
    std::vector<TCoOrd> nodes;
    for (const TCoOrd& p : terrain) nodes.push_back({X0 + p.x, Y0 + p.y, p.z});
    return SurfaceOf(nodes);
  };
  struct TSite {
    std::shared_ptr<TSurface> Base, Above, Below;
  };
  const auto site = [&at](double X0, double Y0) {
    return TSite{at(X0, Y0), Flat(X0 - 20, Y0 - 20, X0 + 60, Y0 + 60, 200), Flat(X0 - 20, Y0 - 20, X0 + 60, Y0 + 60, 50)};
  };
  TSite map = site(mapX, mapY), local = site(0, 0);
  ASSERT_EQ(map.Base->Elements()->Count(), local.Base->Elements()->Count());
  double lowest = terrain[0].z, highest = lowest;
  for (const TCoOrd& p : terrain) lowest = std::min(lowest, p.z), highest = std::max(highest, p.z);

  // Levels between nodes and beyond the terrain, then each node's elevation
  // (the twelve of the rim among them, its lowest and its highest) with a
  // level a hair above and below it, which the split takes as on it.
  std::vector<double> levels = {97.5, 99.123456789, 101.7, lowest - 1, highest + 1};
  constexpr std::size_t byNodes = 5;
  for (const TCoOrd& p : terrain) levels.insert(levels.end(), {p.z, p.z + 5e-11, p.z - 5e-11});
  const auto mapAbove = map.Above->TINVolume(levels, map.Base.get(), nullptr);
  const auto mapBelow = map.Below->TINVolume(levels, map.Base.get(), nullptr);
  const auto localAbove = local.Above->TINVolume(levels, local.Base.get(), nullptr);
  const auto localBelow = local.Below->TINVolume(levels, local.Base.get(), nullptr);
  const double whole = local.Base->Elements()->Area2D();
  for (std::size_t k = 0; k < levels.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "level " << std::setprecision(17) << levels[k]);
    const auto same = [](double Map, double Local) { EXPECT_NEAR(Map, Local, 1e-9 * std::max(std::fabs(Local), 1.0)); };
    same(mapAbove[k]->Fill.AreaPlan, localAbove[k]->Fill.AreaPlan);
    same(mapBelow[k]->Cut.AreaPlan, localBelow[k]->Cut.AreaPlan);
    same(mapAbove[k]->Fill.Volume, localAbove[k]->Fill.Volume);
    same(mapBelow[k]->Cut.Volume, localBelow[k]->Cut.Volume);
    // Each model lies on one side of the terrain; below and above the
    // level make up the whole.
    EXPECT_EQ(mapAbove[k]->Cut.AreaPlan, 0);
    EXPECT_EQ(mapBelow[k]->Fill.AreaPlan, 0);
    EXPECT_NEAR(mapAbove[k]->Fill.AreaPlan + mapBelow[k]->Cut.AreaPlan, whole, 1e-9 * whole);
    if (k >= byNodes && (k - byNodes) % 3 != 0) {
      const std::size_t node = k - (k - byNodes) % 3;
      EXPECT_NEAR(mapAbove[k]->Fill.AreaPlan, mapAbove[node]->Fill.AreaPlan, 1e-9 * whole);
      EXPECT_NEAR(mapBelow[k]->Cut.AreaPlan, mapBelow[node]->Cut.AreaPlan, 1e-9 * whole);
    }
  }
  EXPECT_EQ(mapAbove[3]->Fill.AreaPlan, 0);
  EXPECT_EQ(mapBelow[4]->Cut.AreaPlan, 0);

  // shapely's areas of the terrain below and above 97.5, each triangle cut
  // by the half-plane under its contour.
  const QString python = PythonWith("shapely");
  if (python.isEmpty()) GTEST_SKIP() << "python3-shapely is not installed; scripts/install-deps.sh --test installs it";
  QByteArray input = "97.5\n";
  const TListElementSurface& triangles = *local.Base->Elements();
  for (int i = 0; i < triangles.Count(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const TCoOrd& p = triangles.GetElement(i)->NodeCoOrd(c);
      input += QByteArray::number(p.x, 'g', 17) + ' ' + QByteArray::number(p.y, 'g', 17) + ' ' +
               QByteArray::number(p.z, 'g', 17) + ' ';
    }
    input += '\n';
  }
  const char* script = R"(
import sys
from shapely.geometry import Polygon
lines = sys.stdin.read().splitlines()
level = float(lines[0])
below = above = 0.0
for l in lines[1:]:
    v = list(map(float, l.split()))
    (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = [v[0:3], v[3:6], v[6:9]]
    tri = Polygon([(x0, y0), (x1, y1), (x2, y2)])
    det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
    a = ((z1 - z0) * (y2 - y0) - (z2 - z0) * (y1 - y0)) / det
    b = ((x1 - x0) * (z2 - z0) - (x2 - x0) * (z1 - z0)) / det
    c = z0 - a * x0 - b * y0
    g = (a * a + b * b) ** 0.5
    nx, ny, t, R = a / g, b / g, (level - c) / g, 1e3
    px, py = nx * t, ny * t
    half = Polygon([(px - ny * R, py + nx * R), (px + ny * R, py - nx * R),
                    (px + ny * R - nx * R, py - nx * R - ny * R), (px - ny * R - nx * R, py + nx * R - ny * R)])
    part = tri.intersection(half).area
    below += part
    above += tri.area - part
print(repr(below), repr(above))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList areas = result.Output.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  ASSERT_EQ(areas.size(), 2);
  const double below = areas[0].toDouble(), above = areas[1].trimmed().toDouble();
  EXPECT_GT(below, 1);
  EXPECT_NEAR(mapAbove[0]->Fill.AreaPlan, below, 1e-9 * below);
  EXPECT_NEAR(mapBelow[0]->Cut.AreaPlan, above, 1e-9 * above);
}
