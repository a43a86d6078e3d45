// Grid points: the lattice against numpy's meshgrid and shapely's covers,
// the rectangular and triangular layouts, elevations, progress, cancel and
// the settings that cannot make a grid.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "core/Exceptions.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/PolyLine.h"
#include "surface/Surface.h"
#include "tests/support/ExternalProgram.h"
#include "views/GridData.h"

namespace GridDataTest {

std::unique_ptr<TListNode3DLine> Polygon(const std::vector<TCoOrd>& Points) {
  auto line = std::make_unique<TListNode3DLine>();
  for (const TCoOrd& p : Points) line->AddData(p);
  line->SetClosed(true);
  return line;
}

std::vector<TCoOrd> GridPoints(TGridData& Grid, std::vector<int>* Progress = nullptr) {
  std::vector<TCoOrd> points;
  Grid.Generate([&](const TCoOrd& p) { points.push_back(p); },
                [&](int p) {
                  if (Progress) Progress->push_back(p);
                });
  return points;
}

// A notched, slanted polygon (corners on and off the lattice), shifted by
// (OffsetX, OffsetY).
std::vector<TCoOrd> NotchedPolygon(double OffsetX, double OffsetY) {
  const std::vector<TCoOrd> shape{{0, 0, 0},    {300, 0, 0},   {300, 120, 0}, {180, 120, 0}, {150, 60, 0},
                                  {120, 200, 0}, {260, 260, 0}, {40, 300, 0},  {0, 150.5, 0}};
  std::vector<TCoOrd> points;
  for (const TCoOrd& p : shape) points.push_back({p.x + OffsetX, p.y + OffsetY, 0});
  return points;
}

}  // namespace GridDataTest

using namespace GridDataTest;

TEST(GridData, SquareLatticesAlignToTheSeed) {
  auto square = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  struct TCase {
    double SeedX, SeedY;
    int Points;
    double FirstX, FirstY, LastX, LastY;
  } cases[] = {
      {0, 0, 121, 0, 0, 10, 10},           // the edges are on the boundary, not outside
      {0.5, 0.5, 100, 0.5, 0.5, 9.5, 9.5}, // a seed off the grid still aligns it
      {-37, 1e3, 121, 0, 0, 10, 10},       // any seed of the same lattice
  };
  for (const TCase& c : cases) {
    TGridData grid;
    grid.Boundary = square.get();
    grid.SeedX = c.SeedX;
    grid.SeedY = c.SeedY;
    grid.ElevationSource = gdeDefined;
    grid.Elevation = 7.5;
    const std::vector<TCoOrd> points = GridPoints(grid);
    ASSERT_EQ(int(points.size()), c.Points) << c.SeedX;
    EXPECT_EQ(points.front().x, c.FirstX);
    EXPECT_EQ(points.front().y, c.FirstY);
    EXPECT_EQ(points.back().x, c.LastX);
    EXPECT_EQ(points.back().y, c.LastY);
    // Columns left to right, rows bottom to top; every point at the fixed
    // elevation.
    for (size_t k = 1; k < points.size(); ++k) {
      const TCoOrd& a = points[k - 1];
      const TCoOrd& b = points[k];
      EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y < b.y)) << k;
    }
    for (const TCoOrd& p : points) EXPECT_EQ(p.z, 7.5);
  }
}

TEST(GridData, TriangularColumnsAreShiftedByHalfASpacing) {
  auto square = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  TGridData grid;
  grid.Boundary = square.get();
  grid.Shape = gsTriangular;
  grid.DeltaX = 2;
  grid.DeltaY = 0.75;  // only aligns the first row
  grid.ElevationSource = gdeDefined;
  const std::vector<TCoOrd> points = GridPoints(grid);
  const double sx = 2 * std::cos(std::numbers::pi / 6);
  std::map<double, std::vector<double>> columns;
  for (const TCoOrd& p : points) columns[p.x].push_back(p.y);
  ASSERT_EQ(columns.size(), size_t(std::floor(10 / sx)) + 1);
  int i = 0;
  for (const auto& [x, ys] : columns) {
    EXPECT_DOUBLE_EQ(x, i * sx);
    // Even columns at 0, 2, ... 10; odd ones at 1, 3, ... 9.
    const double first = (i & 1) ? 1 : 0;
    ASSERT_EQ(ys.size(), (i & 1) ? 5u : 6u) << i;
    for (size_t j = 0; j < ys.size(); ++j) EXPECT_DOUBLE_EQ(ys[j], first + 2 * double(j));
    ++i;
  }
}

TEST(GridData, AgreesWithMeshgridAndShapelyCovers) {
  const QString python = PythonWith("shapely");
  if (python.isEmpty()) GTEST_SKIP() << "python3-shapely is not installed";
  struct TCase {
    double OffsetX, OffsetY, DeltaX, DeltaY, SeedX, SeedY;
    TGridShape Shape;
  } cases[] = {
      {0, 0, 1, 1, 0, 0, gsRectangular},  // corners and edges on the lattice
      {0, 0, 1.1, 1.3, 0.35, -0.2, gsRectangular},
      {500000, 7000000, 1.3, 0.9, 500000.1, 7000000.05, gsRectangular},  // map coordinates
      {500000, 7000000, 1.1, 1, 3, 4, gsTriangular},
  };
  // Each case's lattice (first point, steps, counts) and the points we
  // generate, marked by column and row.
  struct TLattice {
    TCoOrd Start;
    double Sx, Sy, Shift;
    int64_t Columns, Rows;
    std::vector<char> Ours;
  };
  std::vector<TLattice> lattices;
  QJsonArray input;
  for (const TCase& c : cases) {
    const std::vector<TCoOrd> corners = NotchedPolygon(c.OffsetX, c.OffsetY);
    auto boundary = Polygon(corners);
    TGridData grid;
    grid.Boundary = boundary.get();
    grid.DeltaX = c.DeltaX;
    grid.DeltaY = c.DeltaY;
    grid.SeedX = c.SeedX;
    grid.SeedY = c.SeedY;
    grid.Shape = c.Shape;
    grid.ElevationSource = gdeDefined;
    const std::vector<TCoOrd> points = GridPoints(grid);
    TLattice lattice;
    lattice.Start = grid.StartPoint();
    lattice.Sx = c.Shape == gsTriangular ? c.DeltaX * std::cos(std::numbers::pi / 6) : c.DeltaX;
    lattice.Sy = c.Shape == gsTriangular ? c.DeltaX : c.DeltaY;
    lattice.Shift = c.Shape == gsTriangular ? c.DeltaX * 0.5 : 0.0;
    lattice.Columns = grid.ColumnCount() + 1;
    lattice.Rows = grid.RowCount() + 1;
    lattice.Ours.assign(size_t(lattice.Columns * lattice.Rows), 0);
    for (const TCoOrd& p : points) {
      const int64_t i = std::llround((p.x - lattice.Start.x) / lattice.Sx);
      const double yi = lattice.Start.y + ((i & 1) ? lattice.Shift : 0.0);
      const int64_t j = std::llround((p.y - yi) / lattice.Sy);
      ASSERT_TRUE(i >= 0 && i < lattice.Columns && j >= 0 && j < lattice.Rows);
      lattice.Ours[size_t(i * lattice.Rows + j)] = 1;
    }
    QJsonArray ring;
    for (const TCoOrd& p : corners) ring.append(QJsonArray{p.x, p.y});
    input.append(QJsonObject{{"ring", ring},
                             {"x0", lattice.Start.x},
                             {"y0", lattice.Start.y},
                             {"sx", lattice.Sx},
                             {"sy", lattice.Sy},
                             {"shift", lattice.Shift},
                             {"nx", double(lattice.Columns)},
                             {"ny", double(lattice.Rows)},
                             {"tol", 1e-9 * std::max(1.0, c.OffsetY + 300)}});
    lattices.push_back(std::move(lattice));
  }

  // numpy builds the same lattices (x0 + i sx, yi + j sy); shapely says
  // which points each polygon covers: 1 inside or on it, 0 outside, and 2
  // outside by less than the boundary's rounding distance (either answer
  // holds there). One line per case.
  const char* script = R"(
import json, sys
import numpy as np
from shapely.geometry import Polygon, Point
from shapely import vectorized
for d in json.load(sys.stdin):
    poly = Polygon(d["ring"])
    I, J = np.meshgrid(np.arange(int(d["nx"])), np.arange(int(d["ny"])), indexing="ij")
    X = d["x0"] + I * d["sx"]
    Y = np.where(I % 2 == 1, d["y0"] + d["shift"], d["y0"]) + J * d["sy"]
    code = np.where(vectorized.contains(poly, X, Y), 1, 0)
    near = vectorized.contains(poly.boundary.buffer(d["tol"]), X, Y)
    for a, b in zip(*np.nonzero(near)):
        code[a, b] = 1 if poly.covers(Point(X[a, b], Y[a, b])) else 2
    print("".join(str(v) for v in code.ravel()))
)";
  const TProgramResult run = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)},
                                        QJsonDocument(input).toJson(QJsonDocument::Compact));
  ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  const QStringList lines = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), qsizetype(lattices.size()));
  for (size_t n = 0; n < lattices.size(); ++n) {
    const TLattice& lattice = lattices[n];
    const QString& codes = lines[qsizetype(n)];
    ASSERT_EQ(codes.size(), lattice.Columns * lattice.Rows) << n;
    int64_t covered = 0, wrong = 0, near = 0;
    for (int64_t k = 0; k < codes.size(); ++k) {
      const QChar code = codes[k];
      covered += code == QLatin1Char('1');
      near += code == QLatin1Char('2');
      if (code != QLatin1Char('2') && (code == QLatin1Char('1')) != (lattice.Ours[size_t(k)] != 0)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "case " << n;
    EXPECT_GT(covered, 10000) << "case " << n;
    EXPECT_LT(near, covered / 100) << "case " << n;
  }
}

TEST(GridData, AnyBoundaryGivesTheSamePoints) {
  // A boundary that is not a node string is asked point by point.
  const std::vector<TCoOrd> corners = NotchedPolygon(100, -50);
  auto line = Polygon(corners);
  std::vector<TCoOrd> closed = corners;
  closed.push_back(corners.front());
  TPolyLine polyLine(closed);
  TGridData grid;
  grid.DeltaX = 3.3;
  grid.DeltaY = 2.1;
  grid.ElevationSource = gdeDefined;
  grid.Boundary = line.get();
  const std::vector<TCoOrd> byString = GridPoints(grid);
  grid.Boundary = &polyLine;
  const std::vector<TCoOrd> byPoints = GridPoints(grid);
  ASSERT_EQ(byString.size(), byPoints.size());
  for (size_t k = 0; k < byString.size(); ++k) {
    EXPECT_EQ(byString[k].x, byPoints[k].x);
    EXPECT_EQ(byString[k].y, byPoints[k].y);
  }
}

TEST(GridData, ElevationsFromTheSurfaceOrTheFixedValue) {
  // A plane z = 0.5 x + 0.25 y + 10 over (0, 0) - (20, 20).
  auto plane = std::make_shared<TSurface>();
  const std::vector<TCoOrd> nodes{{20, 0, 0}, {0, 0, 0}, {20, 20, 0}, {0, 20, 0}, {7, 13, 0}};
  for (TCoOrd p : nodes) {
    p.z = 0.5 * p.x + 0.25 * p.y + 10;
    plane->Nodes()->AddData(p);
  }
  plane->Triangulate(nullptr);
  std::vector<TCoOrd> order;
  for (int i = 0; i < plane->Nodes()->Count(); ++i) order.push_back(plane->Nodes()->GetNode(i)->CoOrd);
  // The boundary reaches past the surface: points there have no elevation.
  auto boundary = Polygon({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}});
  struct TCase {
    TGridDataElevation Source;
    bool WithSurface;
  } cases[] = {{gdeModel, true}, {gdeModel, false}, {gdeDefined, true}};
  for (const TCase& c : cases) {
    TGridData grid;
    grid.Boundary = boundary.get();
    grid.DeltaX = grid.DeltaY = 2;
    grid.Elevation = -3;
    grid.ElevationSource = c.Source;
    if (c.WithSurface) grid.ElevationModel = plane;
    const std::vector<TCoOrd> points = GridPoints(grid);
    ASSERT_EQ(points.size(), 16u * 11u);
    for (const TCoOrd& p : points) {
      if (c.Source == gdeModel && c.WithSurface) {
        if (p.x <= 20)
          EXPECT_NEAR(p.z, 0.5 * p.x + 0.25 * p.y + 10, 1e-9) << p.x << " " << p.y;
        else
          EXPECT_TRUE(std::isnan(p.z)) << p.x;
      } else {
        EXPECT_EQ(p.z, -3);
      }
    }
  }
  // The surface's node order is left alone.
  for (int i = 0; i < plane->Nodes()->Count(); ++i) {
    EXPECT_EQ(plane->Nodes()->GetNode(i)->CoOrd.x, order[size_t(i)].x);
    EXPECT_EQ(plane->Nodes()->GetNode(i)->CoOrd.y, order[size_t(i)].y);
  }
}

TEST(GridData, ProgressCancelAndRefusals) {
  // A strip narrower than one spacing: one column, still generated, and the
  // progress runs from 0 to 100 without passing it.
  auto strip = Polygon({{0, 0, 0}, {0.5, 0, 0}, {0.5, 10, 0}, {0, 10, 0}});
  TGridData grid;
  grid.Boundary = strip.get();
  grid.ElevationSource = gdeDefined;
  std::vector<int> progress;
  EXPECT_EQ(GridPoints(grid, &progress).size(), 11u);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
  for (size_t k = 1; k < progress.size(); ++k) EXPECT_GT(progress[k], progress[k - 1]);

  // A lattice of 600 x 600: progress only when the percentage changes; a
  // cancel after the first part keeps the points handed on, in order.
  auto square = Polygon({{0, 0, 0}, {599, 0, 0}, {599, 599, 0}, {0, 599, 0}});
  grid.Boundary = square.get();
  progress.clear();
  std::vector<TCoOrd> points = GridPoints(grid, &progress);
  EXPECT_EQ(points.size(), 360000u);
  EXPECT_LE(progress.size(), 101u);
  EXPECT_EQ(progress.back(), 100);
  std::atomic<bool> cancel{false};
  points.clear();
  const bool finished = grid.Generate([&](const TCoOrd& p) { points.push_back(p); },
                                      [&](int p) {
                                        if (p > 0) cancel = true;
                                      },
                                      &cancel);
  EXPECT_FALSE(finished);
  EXPECT_GT(points.size(), 0u);
  EXPECT_LT(points.size(), 360000u);
  for (size_t k = 0; k < points.size(); ++k) EXPECT_EQ(points[k].x, double(k / 600)) << k;

  // Spacings that cannot make a lattice, no boundary, too many points: an
  // error before any point.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TBad {
    double DeltaX, DeltaY;
    bool WithBoundary;
  } bad[] = {{0, 1, true}, {1, 0, true}, {-1, 1, true}, {nan, 1, true}, {1, INFINITY, true}, {1, 1, false}, {1e-5, 1e-5, true}};
  for (const TBad& b : bad) {
    TGridData refused;
    refused.Boundary = b.WithBoundary ? square.get() : nullptr;
    refused.DeltaX = b.DeltaX;
    refused.DeltaY = b.DeltaY;
    int handed = 0;
    EXPECT_THROW(refused.Generate([&](const TCoOrd&) { ++handed; }, nullptr), EVesk) << b.DeltaX << " " << b.DeltaY;
    EXPECT_EQ(handed, 0);
  }
}
