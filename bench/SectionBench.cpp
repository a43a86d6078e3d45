// Sections and toe points over a TIN of about 10^6 triangles (the Delaunay
// mesh of 500,000 random nodes over 1,000 m at map coordinates, a rolling
// surface), each beside a minimal hand loop over the kernel's index mesh and
// flat node coordinates doing the same job: a long section along a
// 1,000-vertex alignment, 1,000 cross sections 200 m wide along a bent
// alignment, and the toe points of a 1,000-node crest (a closed ring 10 m
// above the surface, toes outside it falling at 0.5). The hand loops walk
// straight lines from triangle to triangle across the mesh's twins; the toe
// loop casts the same rays and refuses a toe nearer another segment by a
// plain pass over the crest, as ours does. Answers are compared before
// timing; everything runs on one thread so that processor times compare,
// and the toes are timed once more on every core (wall time).
//
// The section walk's crossings are compared with the triangle list's own
// plan intersections, bit for bit, before the cross sections are timed. The
// long and cross sections run in turn with their hand loops within each
// iteration; the other pairs time each side as a benchmark of its own.
//
// Two more pairs go through the string commands' own paths: the "Drape"
// command's drape of a 1,000-vertex string (beside the hand walk that gives
// the same points), and the "Toe Points" command's dialog entries (spacing
// 0.5, 1V in 2H down, points above the surface) accepted and run onto a
// new surface of the document (beside the hand toe loop).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>

#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/BlockPool.h"
#include "core/SpecialFolders.h"
#include "core/ui/NumberBox.h"
#include "forms/surface/DlgStrings.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/Surface.h"
#include "geometry/Lines.h"
#include "geometry/ListNode3DLine.h"
#include "surface/CrossSection.h"
#include "surface/DelaunayKernel.h"
#include "surface/LineInterpolate.h"
#include "surface/Section.h"
#include "surface/SectionWalk.h"
#include "surface/Surface3D.h"
#include "surface/ToePointData.h"
#include "surface/XSectionData.h"

namespace {

constexpr double SectionX0 = 500000, SectionY0 = 7000000;

double SectionBenchZ(double x, double y) { return 100 + 40 * std::sin(x / 90) * std::cos(y / 70) + x / 50; }

struct TSectionBenchModel {
  TSurface3DTin Surface;
  // The hand loops' copy: the mesh and the node positions.
  TTinMesh Mesh;
  std::vector<TCoOrd> Nodes;
};

TSectionBenchModel& SectionModel() {
  static const std::unique_ptr<TSectionBenchModel> model = [] {
    auto m = std::make_unique<TSectionBenchModel>();
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> unit(0, 1000);
    m->Nodes.resize(500000);
    for (TCoOrd& p : m->Nodes) {
      const double x = unit(engine), y = unit(engine);
      p = {SectionX0 + x, SectionY0 + y, SectionBenchZ(x, y)};
    }
    // The box corners, so that the whole square is covered.
    m->Nodes[0] = {SectionX0, SectionY0, SectionBenchZ(0, 0)};
    m->Nodes[1] = {SectionX0 + 1000, SectionY0, SectionBenchZ(1000, 0)};
    m->Nodes[2] = {SectionX0 + 1000, SectionY0 + 1000, SectionBenchZ(1000, 1000)};
    m->Nodes[3] = {SectionX0, SectionY0 + 1000, SectionBenchZ(0, 1000)};
    m->Mesh = Triangulate(m->Nodes).Mesh;
    for (const TCoOrd& p : m->Nodes) m->Surface.Nodes()->AddData(p);
    TTinMesh copy = m->Mesh;
    m->Surface.Elements()->UpdateBoundaryEdgeList = false;
    m->Surface.Elements()->AssignMesh(std::move(copy));
    // The point index and the index mesh built before timing.
    (void)m->Surface.Elements()->Elevation({SectionX0 + 500, SectionY0 + 500, 0});
    (void)m->Surface.Elements()->GetIntersections2D(TLine2D({SectionX0 + 1, SectionY0 + 1, 0}, {SectionX0 + 2, SectionY0 + 2, 0}));
    return m;
  }();
  return *model;
}

// --- The hand loops: straight walks over the mesh

class THandWalk {
 public:
  explicit THandWalk(const TSectionBenchModel& M) : Mesh(M.Mesh), P(M.Nodes) {}

  // The triangle holding Q, walking from Start (a visibility walk); -1 outside.
  int32_t Locate(const TCoOrd& Q, int32_t Start) const {
    int32_t t = Start;
    for (int steps = 0; steps < 100000; ++steps) {
      int i = 0;
      for (; i < 3; ++i) {
        const TCoOrd& a = Corner(t, i);
        const TCoOrd& b = Corner(t, (i + 1) % 3);
        if ((b.x - a.x) * (Q.y - a.y) - (b.y - a.y) * (Q.x - a.x) < 0) break;
      }
      if (i == 3) return t;
      const int32_t twin = Mesh.Triangles[t].Twins[i];
      if (twin < 0) return -1;
      t = twin / 3;
    }
    return -1;
  }
  double Elevation(int32_t T, const TCoOrd& Q) const {
    const TCoOrd &a = Corner(T, 0), &b = Corner(T, 1), &c = Corner(T, 2);
    const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    const double l1 = ((b.x - Q.x) * (c.y - Q.y) - (c.x - Q.x) * (b.y - Q.y)) / d;
    const double l2 = ((c.x - Q.x) * (a.y - Q.y) - (a.x - Q.x) * (c.y - Q.y)) / d;
    return l1 * a.z + l2 * b.z + (1 - l1 - l2) * c.z;
  }
  // Along A -> B from T (holding A): every edge crossing with its edge
  // elevation, then B with its elevation; answers the triangle holding B.
  int32_t Section(int32_t T, const TCoOrd& A, const TCoOrd& B, std::vector<TCoOrd>& Out) const {
    const double dx = B.x - A.x, dy = B.y - A.y;
    for (;;) {
      double exit = 2;
      int edge = -1;
      for (int i = 0; i < 3; ++i) {
        const TCoOrd& p = Corner(T, i);
        const TCoOrd& q = Corner(T, (i + 1) % 3);
        const double ex = q.x - p.x, ey = q.y - p.y;
        if (ey * dx - ex * dy <= 0) continue;  // not leaving through this edge
        const double s = ((p.x - A.x) * ey - (p.y - A.y) * ex) / (dx * ey - dy * ex);
        if (s < exit) exit = s, edge = i;
      }
      if (exit >= 1 || edge < 0) {
        Take(Out, {B.x, B.y, Elevation(T, B)});
        return T;
      }
      const TCoOrd& p = Corner(T, edge);
      const TCoOrd& q = Corner(T, (edge + 1) % 3);
      const TCoOrd x{A.x + exit * dx, A.y + exit * dy, 0};
      const double u = std::fabs(q.x - p.x) > std::fabs(q.y - p.y) ? (x.x - p.x) / (q.x - p.x) : (x.y - p.y) / (q.y - p.y);
      Take(Out, {x.x, x.y, p.z + u * (q.z - p.z)});
      const int32_t twin = Mesh.Triangles[T].Twins[edge];
      if (twin < 0) return -1;
      T = twin / 3;
    }
  }
  // A point within 1e-4 in x and y of the one before is left out, as the
  // terrain's strings leave out coincident points: a line through a node (or
  // that near it) crosses each of the node's edges there.
  static void Take(std::vector<TCoOrd>& Out, const TCoOrd& P) {
    if (!Out.empty() && std::fabs(Out.back().x - P.x) <= 1e-4 && std::fabs(Out.back().y - P.y) <= 1e-4) return;
    Out.push_back(P);
  }
  // The first hit of the ray O + s (U, Slope), s > 0 (U a plan unit vector),
  // walking from T (holding O); NaN when it leaves the mesh.
  TCoOrd Ray(int32_t T, const TCoOrd& O, double Ux, double Uy, double Slope) const {
    double enter = 0;
    for (;;) {
      const TCoOrd &a = Corner(T, 0), &b = Corner(T, 1), &c = Corner(T, 2);
      // The plane z = a.z + gx (x - a.x) + gy (y - a.y).
      const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      const double gx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / d;
      const double gy = ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) / d;
      const double z0 = a.z + gx * (O.x - a.x) + gy * (O.y - a.y);
      const double rate = gx * Ux + gy * Uy;
      double exit = 1e300;
      int edge = -1;
      for (int i = 0; i < 3; ++i) {
        const TCoOrd& p = Corner(T, i);
        const TCoOrd& q = Corner(T, (i + 1) % 3);
        const double ex = q.x - p.x, ey = q.y - p.y;
        if (ey * Ux - ex * Uy <= 0) continue;
        const double s = ((p.x - O.x) * ey - (p.y - O.y) * ex) / (Ux * ey - Uy * ex);
        if (s < exit) exit = s, edge = i;
      }
      if (Slope != rate) {
        const double s = (z0 - O.z) / (Slope - rate);
        if (s > 0 && s >= enter - 1e-9 && s <= exit + 1e-9) return {O.x + s * Ux, O.y + s * Uy, O.z + Slope * s};
      }
      if (edge < 0) return TCoOrd::Invalid();
      const int32_t twin = Mesh.Triangles[T].Twins[edge];
      if (twin < 0) return TCoOrd::Invalid();
      enter = exit;
      T = twin / 3;
    }
  }

 private:
  const TCoOrd& Corner(int32_t T, int I) const { return P[static_cast<std::size_t>(Mesh.Triangles[T].Nodes[I])]; }
  const TTinMesh& Mesh;
  const std::vector<TCoOrd>& P;
};

// A 1,000-vertex alignment wandering inside the square.
std::unique_ptr<TListNode3DLine> LongAlignment() {
  auto line = std::make_unique<TListNode3DLine>();
  std::mt19937_64 engine(21);
  std::uniform_real_distribution<double> step(-40, 40);
  double x = 500, y = 500;
  for (int i = 0; i < 1000; ++i) {
    line->AddData({SectionX0 + x, SectionY0 + y, 0});
    // Turned back at the sides of the square, so no two vertices meet.
    const auto bounce = [](double v) { return v < 20 ? 40 - v : (v > 980 ? 1960 - v : v); };
    x = bounce(x + step(engine));
    y = bounce(y + step(engine));
  }
  return line;
}

std::vector<TCoOrd> HandLongSection(const TSectionBenchModel& M, const TListNode3DLine& Line) {
  const THandWalk walk(M);
  std::vector<TCoOrd> points;
  const TCoOrd first = Line.GetNode(0)->CoOrd;
  int32_t t = walk.Locate(first, 0);
  points.push_back({first.x, first.y, walk.Elevation(t, first)});
  for (int i = 0; i + 1 < Line.Count(); ++i) t = walk.Section(t, Line.GetNode(i)->CoOrd, Line.GetNode(i + 1)->CoOrd, points);
  return points;
}

// An alignment of ten legs, 1,000 m in plan; sections every metre, 200 m
// wide (the vertices fall on regular sections).
std::unique_ptr<TListNode3DLine> CrossAlignment() {
  auto line = std::make_unique<TListNode3DLine>();
  for (int i = 0; i <= 10; ++i) line->AddData({SectionX0 + 150 + 70 * i, SectionY0 + 250 + (i % 2 ? 70.71067811865476 : 0), 0});
  return line;
}

TXSectionData CrossData(TListNode3DLine* Alignment) {
  TXSectionData data = TXSectionData::Create(Alignment);
  data.Spacing = static_cast<float>(Alignment->Length2D() / 999.5);
  data.OffsetLeft = 100;
  data.OffsetRight = 100;
  data.AddVertices = false;
  data.AddVertexLast = false;
  return data;
}

// Every cross line of an alignment: 100 m either side, square to it, every
// Spacing along it (chainage carried over its vertices).
template <class TLine>
void ForEachCrossLine(const TListNode3DLine& Alignment, double Spacing, TLine&& Line) {
  double next = 0;
  for (int i = 0; i + 1 < Alignment.Count(); ++i) {
    const TCoOrd a = Alignment.GetNode(i)->CoOrd, b = Alignment.GetNode(i + 1)->CoOrd;
    const double length = a.Dist2D(b), ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    for (; next < length; next += Spacing) {
      const TCoOrd p{a.x + next * ux, a.y + next * uy, 0};
      Line(TCoOrd{p.x - 100 * uy, p.y + 100 * ux, 0}, TCoOrd{p.x + 100 * uy, p.y - 100 * ux, 0});
    }
    next -= length;
  }
}

std::size_t HandCrossSections(const TSectionBenchModel& M, const TListNode3DLine& Alignment, double Spacing) {
  const THandWalk walk(M);
  std::size_t points = 0, sections = 0;
  int32_t t = 0;
  std::vector<TCoOrd> section;
  ForEachCrossLine(Alignment, Spacing, [&](const TCoOrd& left, const TCoOrd& right) {
    section.clear();
    t = walk.Locate(left, t);
    section.push_back({left.x, left.y, walk.Elevation(t, left)});
    t = walk.Section(t, left, right, section);
    // The profile: chainage and elevation.
    double chainage = 0;
    for (std::size_t k = 1; k < section.size(); ++k) chainage += section[k].Dist2D(section[k - 1]);
    benchmark::DoNotOptimize(chainage);
    points += section.size();
    ++sections;
  });
  benchmark::DoNotOptimize(sections);
  return points;
}

// The section walk's crossings against the triangle list's own plan
// intersections, bit for bit, along every cross line and every segment of
// the long alignment: the number of lines that differ.
std::size_t CrossingMismatches(const TSectionBenchModel& M, const TListNode3DLine& Cross, double Spacing,
                               const TListNode3DLine& Long) {
  const TListElementSurface& elements = *M.Surface.Elements();
  TSectionWalk walk(elements);
  std::size_t mismatches = 0;
  const auto compare = [&](const TCoOrd& A, const TCoOrd& B) {
    const std::vector<TCoOrd> list = elements.GetIntersections2D(TLine2D(A, B));
    const std::vector<TCoOrd>& ours = walk.Crossings(A, B);
    bool same = list.size() == ours.size();
    for (std::size_t k = 0; same && k < list.size(); ++k)
      same = list[k].x == ours[k].x && list[k].y == ours[k].y && list[k].z == ours[k].z;
    if (!same) ++mismatches;
  };
  ForEachCrossLine(Cross, Spacing, compare);
  for (int i = 0; i + 1 < Long.Count(); ++i) compare(Long.GetNode(i)->CoOrd, Long.GetNode(i + 1)->CoOrd);
  return mismatches;
}

// The crest: a closed ring of 1,000 nodes, radius 300 m, 10 m above the
// surface, counter-clockwise; toes outside it (on its right).
std::unique_ptr<TListNode3DLine> Crest() {
  auto line = std::make_unique<TListNode3DLine>();
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * std::numbers::pi * i / 1000;
    const double x = 500 + 300 * std::cos(a), y = 500 + 300 * std::sin(a);
    line->AddData({SectionX0 + x, SectionY0 + y, SectionBenchZ(x, y) + 10});
  }
  line->SetClosed(true);
  return line;
}

struct TToeBench {
  TToePointOptions Options;
  TSINodeSpacing Spacing;
  std::unique_ptr<TListNode3DLine> Line = Crest();
  TToeBench() {
    Options.BelowSurface.Consider = false;
    Options.Direction = sdDown;
    Spacing.SetSpacing(0.5);
  }
  std::size_t Run() {
    TSurface3DTin toes;
    TListNode3DLine toeString;
    TToePointData data;
    data.Line = Line.get();
    data.Side = wsRight;
    data.Slope = -0.5f;
    data.Options = &Options;
    data.InterpolateData = &Spacing;
    data.ToeNodes = &toeString;
    toes.AddToeNodes(data, SectionModel().Surface);
    return static_cast<std::size_t>(toeString.Count());
  }
};

// The same rays by the same rules (segment rays every 0.5 m, a fan of
// k + 1 rays at each corner), each walked over the mesh; a toe nearer
// another segment than those it was cast from is refused.
std::size_t HandToes(const TSectionBenchModel& M, const TListNode3DLine& Crest) {
  const THandWalk walk(M);
  const int n = Crest.Count();
  std::vector<TCoOrd> c(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) c[static_cast<std::size_t>(i)] = Crest.GetNode(i)->CoOrd;
  const auto nearest = [&](const TCoOrd& q) {
    double best = 1e300;
    int segment = -1;
    for (int i = 0; i < n; ++i) {
      const TCoOrd &a = c[static_cast<std::size_t>(i)], &b = c[static_cast<std::size_t>((i + 1) % n)];
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double s = std::clamp(((q.x - a.x) * ex + (q.y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      const double dx = a.x + s * ex - q.x, dy = a.y + s * ey - q.y;
      const double d = dx * dx + dy * dy;
      if (d <= best) best = d, segment = i;
    }
    return segment;
  };
  std::size_t toes = 0;
  int32_t t = 0;
  const auto cast = [&](const TCoOrd& o, double ux, double uy, int first, int last) {
    t = walk.Locate(o, t);
    if (t < 0) return;
    const TCoOrd hit = walk.Ray(t, o, ux, uy, -0.5);
    if (hit.IsNan()) return;
    const int s = nearest(hit);
    if (s == first || s == last) ++toes;
  };
  for (int i = 0; i < n; ++i) {
    const TCoOrd &p = c[static_cast<std::size_t>((i + n - 1) % n)], &a = c[static_cast<std::size_t>(i)],
                 &b = c[static_cast<std::size_t>((i + 1) % n)];
    // The right normals in and out; the ring turns left at every node, so
    // every corner is a fan.
    const double l1 = p.Dist2D(a), l2 = a.Dist2D(b);
    const double inx = (a.y - p.y) / l1, iny = -(a.x - p.x) / l1, outx = (b.y - a.y) / l2, outy = -(b.x - a.x) / l2;
    const int32_t at = walk.Locate(a, t);
    const double dh = a.z - walk.Elevation(at, a);
    const double angle = std::acos(std::clamp(inx * outx + iny * outy, -1.0, 1.0));
    const int k = std::max(3, static_cast<int>(std::nearbyint(std::fabs(dh / 0.5) * angle / 0.5)));
    for (int j = 0; j <= k; ++j) {
      const double rx = inx + j * (outx - inx) / k, ry = iny + j * (outy - iny) / k, rl = std::hypot(rx, ry);
      cast(a, rx / rl, ry / rl, (i + n - 1) % n, i);
    }
    // Origins every 0.5 m along the segment in three dimensions, while
    // short of its plan length.
    const double l3 = a.Dist3D(b);
    for (double s = 0.5; l2 > s; s += 0.5)
      cast({a.x + s * (b.x - a.x) / l3, a.y + s * (b.y - a.y) / l3, a.z + s * (b.z - a.z) / l3}, outx, outy, i, i);
  }
  return toes;
}

// --- The pairs

// Ours and the hand loop in turn within each iteration (BenchPairs::InTurn);
// each side's result is freed in its own time.
void BM_SectionLong(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TSectionBenchModel& m = SectionModel();
  const auto line = LongAlignment();
  const std::size_t hand = HandLongSection(m, *line).size();
  const std::size_t ours = static_cast<std::size_t>(m.Surface.ExtractLSection(line.get(), nullptr)->Count());
  if (ours != hand) std::printf("long section: ours %zu points, hand loop %zu\n", ours, hand);
  BenchPairs::InTurn(
      State, "long section, 1,000 vertices",
      [&] { benchmark::DoNotOptimize(m.Surface.ExtractLSection(line.get(), nullptr)); },
      [&] { benchmark::DoNotOptimize(HandLongSection(m, *line)); });
  State.counters["points"] = static_cast<double>(ours);
}

void BM_SectionCross(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TSectionBenchModel& m = SectionModel();
  const auto alignment = CrossAlignment();
  const TXSectionData data = CrossData(alignment.get());
  const std::size_t slabs = BlockPool::Slabs();
  std::unique_ptr<TXSectionArray> check = m.Surface.ExtractXSections(data, nullptr);
  // The block pool's slabs one round of sections holds.
  State.counters["slabs"] = static_cast<double>(BlockPool::Slabs() - slabs);
  std::size_t ours = 0;
  for (int i = 0; i < check->XSectionCount(); ++i) ours += static_cast<std::size_t>(check->GetXSection(i)->Count());
  const std::size_t hand = HandCrossSections(m, *alignment, data.Spacing);
  if (ours != hand || check->XSectionCount() != 1000)
    std::printf("cross sections: ours %d sections, %zu points; hand loop %zu points\n", check->XSectionCount(), ours, hand);
  if (const std::size_t differ = CrossingMismatches(m, *alignment, data.Spacing, *LongAlignment()))
    std::printf("cross sections: the walk's crossings differ from the list's on %zu lines\n", differ);
  // The checked round goes before timing: held, it would make the first
  // timed round take fresh memory while the others reuse what the round
  // before them freed.
  check.reset();
  BenchPairs::InTurn(
      State, "1,000 cross sections",
      [&] { benchmark::DoNotOptimize(m.Surface.ExtractXSections(data, nullptr)); },
      [&] { benchmark::DoNotOptimize(HandCrossSections(m, *alignment, data.Spacing)); });
  State.counters["points"] = static_cast<double>(ours);
}

void BM_SectionToes_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TToeBench bench;
  const std::size_t ours = bench.Run();
  const std::size_t hand = HandToes(SectionModel(), *bench.Line);
  if (ours != hand) std::printf("toes: ours %zu, hand loop %zu\n", ours, hand);
  BenchPairs::TTimer timer("toes of a 1,000-node crest", BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(bench.Run());
  timer.Done(State);
  State.counters["toes"] = static_cast<double>(ours);
}

void BM_SectionToes_Peer(benchmark::State& State) {
  TToeBench bench;
  BenchPairs::TTimer timer("toes of a 1,000-node crest", BenchPairs::sPeer);
  for (auto _ : State) benchmark::DoNotOptimize(HandToes(SectionModel(), *bench.Line));
  timer.Done(State);
}

// Every core, wall time (the rays of a segment and of a fan in parallel).
void BM_SectionToes_AllCores(benchmark::State& State) {
  TToeBench bench;
  (void)SectionModel();
  for (auto _ : State) benchmark::DoNotOptimize(bench.Run());
}

// --- Through the string commands

// The toolkit for the command's dialog (kept to the end of the program).
void EnsureSectionApplication() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto* home = new QTemporaryDir;
  setenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
  InitialiseSpecialFolders();
  static int argc = 1;
  static char name[] = "vesk_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// The drape of the "Drape" command: the string's nodes replaced by its
// section along the surface.
std::size_t CommandDrape(TListNode3DLine& Alignment) {
  TDTMString string;
  string.AssignFrom(Alignment);
  SectionModel().Surface.Drape(string, nullptr);
  return static_cast<std::size_t>(string.Count());
}

// The "Toe Points" command after its picks: the dialog over the crest and a
// document whose one surface is the terrain, its entries made and accepted,
// the toes generated onto the new surface it adds. The count of toe nodes.
struct TCommandToes {
  TArrayDTMString Strings;
  TArraySurface Surfaces;
  TDTMString* CrestString = nullptr;
  TCommandToes() {
    EnsureSectionApplication();
    auto crest = std::make_unique<TDTMString>();
    crest->AssignFrom(*Crest());
    CrestString = crest.get();
    Strings.Add(std::move(crest));
    // The terrain as the document's surface, over the benchmark's mesh.
    const ISurfacePtr terrain = Surfaces.Add();
    auto* surface = dynamic_cast<TSurface*>(terrain.get());
    for (const TCoOrd& p : SectionModel().Nodes) surface->Nodes()->AddData(p);
    TTinMesh copy = SectionModel().Mesh;
    surface->Elements()->UpdateBoundaryEdgeList = false;
    surface->Elements()->AssignMesh(std::move(copy));
    (void)surface->Elements()->Elevation({SectionX0 + 500, SectionY0 + 500, 0});
  }
  std::size_t Run() {
    TDlgStringToePoint dialog(nullptr, CrestString, &Strings, &Surfaces);
    dialog.chkBelowSurface->setChecked(false);
    dialog.chkAboveSurface->setChecked(true);
    dialog.Spacing.rbNodeSpacing->setChecked(true);
    dialog.Spacing.edtNodeSpacing->SetValue(0.5);
    dialog.rbDown->setChecked(true);
    dialog.edtSideSlope->SetValue(2);
    dialog.cbxSurfaceAdd->setCurrentIndex(dialog.cbxSurfaceAdd->count() - 1);
    dialog.cbxSurfaceBase->setCurrentIndex(0);
    dialog.accept();
    dialog.GenerateToePoints(wsRight);
    const std::size_t toes = static_cast<std::size_t>(dialog.Surface->GetNodesSurface()->Count());
    // The new surface goes again, ready for the next run.
    Surfaces.Remove(Surfaces.Count() - 1);
    return toes;
  }
};

void BM_SectionDrapeCommand_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TSectionBenchModel& m = SectionModel();
  const auto line = LongAlignment();
  const std::size_t hand = HandLongSection(m, *line).size();
  const std::size_t ours = CommandDrape(*line);
  if (ours != hand) std::printf("drape: ours %zu nodes, hand loop %zu\n", ours, hand);
  BenchPairs::TTimer timer("drape of a 1,000-vertex string (command)", BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(CommandDrape(*line));
  timer.Done(State);
  State.counters["nodes"] = static_cast<double>(ours);
}

void BM_SectionDrapeCommand_Peer(benchmark::State& State) {
  TSectionBenchModel& m = SectionModel();
  const auto line = LongAlignment();
  BenchPairs::TTimer timer("drape of a 1,000-vertex string (command)", BenchPairs::sPeer);
  for (auto _ : State) benchmark::DoNotOptimize(HandLongSection(m, *line));
  timer.Done(State);
}

void BM_SectionToesCommand_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TCommandToes command;
  const std::size_t ours = command.Run();
  const std::size_t hand = HandToes(SectionModel(), *command.CrestString);
  if (ours != hand) std::printf("toes through the command: ours %zu, hand loop %zu\n", ours, hand);
  BenchPairs::TTimer timer("toes of a 1,000-node crest (command)", BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(command.Run());
  timer.Done(State);
  State.counters["toes"] = static_cast<double>(ours);
}

void BM_SectionToesCommand_Peer(benchmark::State& State) {
  const auto crest = Crest();
  BenchPairs::TTimer timer("toes of a 1,000-node crest (command)", BenchPairs::sPeer);
  for (auto _ : State) benchmark::DoNotOptimize(HandToes(SectionModel(), *crest));
  timer.Done(State);
}

}  // namespace


BENCHMARK(BM_SectionLong)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SectionCross)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SectionToes_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SectionToes_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SectionToes_AllCores)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SectionDrapeCommand_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SectionDrapeCommand_Peer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SectionToesCommand_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SectionToesCommand_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
