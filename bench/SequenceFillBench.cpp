// The sequence fill and the cyclone embankment walls.
//
// A sequence of 10^4 vectors, 5 materials of 10 schedule rows each and 3
// embankments, filled pass by pass; the peer is a hand loop of the same
// passes over flat arrays that solves each pass's system in closed form
// (the system is an arrow: one row of the sources, one row per sink), checked
// to give the same fill time first.
//
// 20 cyclone embankment walls raised over a base of about 10^6 triangles;
// the peer is the walls' fill volume against the base alone (the same
// measurement the walk makes per wall), to show what building the walls
// costs beside measuring them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/SysUtils.h"
#include "deposition/geometry/SequenceFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/Material.h"

namespace SequenceFillBench {

// Times two pieces of deposition code against simpler peers on generated data. For the fill, one
// lazily built sequence serves both sides: it is solved through the vector interface, or copied
// into flat arrays that the hand loop uses up pass by pass. For the walls, one shared base surface
// serves both sides, and each run gets its own crest settings and list of fills. The shared data
// is built before the timers start, and a side whose check fails is skipped with an error instead
// of timed.
constexpr int VectorCount = 10000, MaterialCount = 5, RowCount = 10, EmbankmentCount = 3;
constexpr TDateTime Start = 45000;

// --- The sequence -----------------------------------------------------------------

struct TBenchVector final : ISequenceFillVector {
  double Zones[3] = {0, 0, 0};  // cyclone, sub-aerial, sub-aqueous
  TMaterial* Own = nullptr;
  int Embankment = -1;
  // Only a count of the shares booked, added up over all the solves. The volumes are read through
  // const getters and stay as generated, so the same vectors can be solved again and again.
  std::size_t Shares = 0;
  double VolumeCyclone() const override { return Zones[0]; }
  double VolumeSubAerial() const override { return Zones[1]; }
  double VolumeSubAqueous() const override { return Zones[2]; }
  TMaterial* Material() const override { return Own; }
  int EmbankmentIndex() const override { return Embankment; }
  void AddRateFill(std::vector<TMaterialShare> Shares_) override { Shares += Shares_.size(); }
  void AddRateFill(const TMaterialShare*, std::size_t Count) override { Shares += Count; }
};

struct TBenchSequence {
  TBenchSequence() {
    // The fixed seed gives the same sequence in each process. Adding, removing or reordering a
    // draw below changes all the data after it.
    std::mt19937_64 engine(118);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int m = 0; m < MaterialCount; ++m) {
      auto* material = dynamic_cast<TMaterial*>(Materials.AddNew(0));
      for (int r = 0; r < RowCount; ++r) {
        auto* row = static_cast<TThroughput*>(material->Add());
        // Rows are 7 days apart and each material starts m days after Start, so material 4 has no
        // throughput until day 4 and the rate changes of the materials fall on different days.
        row->StartDate = Start + 7.0 * r + m;
        row->Throughput = 400 + 1200 * unit(engine);
      }
      material->SubAerialDensity = 1.3 + 0.1 * m;
      material->SubAqueousDensity = 1.2 + 0.1 * m;
      material->CycloneDensity = 1.6;
      // Materials 0 and 1 feed embankments with 15 and 20 percent underflow, material 2 cyclones
      // without feeding one, and 3 and 4 keep their defaults, so each kind of deposition takes
      // part.
      if (m < 2) {
        material->CycloneDeposition = true;
        material->CycloneEmbankment = true;
        material->SetUnderflowPercent(15 + 5 * m);
      } else if (m == 2) {
        material->CycloneDeposition = true;
        material->CycloneEmbankment = false;
        material->SetUnderflowPercent(20);
      }
    }
    for (int v = 0; v < VectorCount; ++v) {
      TBenchVector vector;
      vector.Own = Materials.GetDataArray(v % MaterialCount);
      vector.Zones[0] = unit(engine) < 0.5 ? 50 * unit(engine) : 0;
      vector.Zones[1] = 100 + 400 * unit(engine);
      vector.Zones[2] = 300 * unit(engine);
      // Only vectors of the two feeding materials get an embankment: vector 5 (material 0) gets 5
      // % 3 = 2, vector 7 (material 2) gets -1.
      vector.Embankment = v % MaterialCount < 2 ? v % EmbankmentCount : -1;
      Vectors.push_back(vector);
    }
    for (int e = 0; e < EmbankmentCount; ++e) Capacities.push_back(2.0e5 * (e + 1));
  }
  // A fresh embankment array with nothing allocated.
  std::unique_ptr<TArrayEmbankmentFill> Embankments() const {
    auto array = std::make_unique<TArrayEmbankmentFill>();
    for (int e = 0; e < EmbankmentCount; ++e) array->Add(e)->Add()->Fill->Fill.Volume = Capacities[static_cast<std::size_t>(e)];
    return array;
  }
  // The solve gets new embankments each time, as allocation left from an earlier run would change
  // the result. Building them and the pointer list is part of the timed work. The pointers refer
  // to elements of Vectors, which must not grow during the solve.
  double Ours() {
    const auto embankments = Embankments();
    std::vector<ISequenceFillVector*> vectors;
    for (TBenchVector& v : Vectors) vectors.push_back(&v);
    return SolveSequenceFill(Start, embankments.get(), vectors, Materials);
  }

  TArrayMaterial Materials{nullptr};
  std::vector<TBenchVector> Vectors;
  std::vector<double> Capacities;
};

TBenchSequence& Sequence() {
  static TBenchSequence sequence;
  return sequence;
}

// The same passes over flat arrays; the arrow system in closed form.
class THandFill {
 public:
  // Copies the sequence, since Run uses up the volumes and the embankment room. Zone z of vector v
  // lies at Volume[3 * v + z]. Each vector's material must be found in Materials, because its
  // position is used as an index.
  explicit THandFill(TBenchSequence& S) {
    for (int m = 0; m < MaterialCount; ++m) {
      const TMaterial& material = *S.Materials.GetDataArray(m);
      TMat mat;
      for (int r = 0; r < material.Count(); ++r) mat.Rows.push_back({material.Row(r)->StartDate, material.Row(r)->Throughput});
      mat.Density[0] = material.BeachCycloneDensity();
      mat.Density[1] = material.SubAerialDensity;
      mat.Density[2] = material.SubAqueousDensity;
      mat.Underflow = material.FractionUnderflow();
      mat.Feeds = material.EmbankmentDeposition();
      mat.Cyclone = material.CycloneDensity;
      Mats.push_back(mat);
    }
    for (const TBenchVector& v : S.Vectors) {
      for (int z = 0; z < 3; ++z) Volume.push_back(v.Zones[z]);
      Mat.push_back(S.Materials.Position(v.Own));
      Emb.push_back(v.Embankment);
    }
    Capacity = S.Capacities;
    Allocated.assign(Capacity.size(), 0);
  }

  // Each pass solves for the time T in which the sources finish, then cuts the pass short at the
  // first event that changes the rates or tonnages. It leaves Volume empty, so an object serves
  // for one run.
  double Run() {
    const std::size_t n = Mat.size(), m = Mats.size();
    std::vector<std::vector<std::size_t>> members(m);
    for (std::size_t v = 0; v < n; ++v) members[static_cast<std::size_t>(Mat[v])].push_back(v);
    double date = Start, fillTime = 0;
    std::vector<double> thr(m), ton(m), fill(m), ratio(m), x(m), c(m);
    std::vector<char> source(m), own(m);
    for (;;) {
      bool left = false;
      for (double z : Volume) left = left || std::fabs(z) > 1e-12;
      if (!left) return fillTime;
      // Throughput lowers change to the earliest coming row start of any material, while least
      // becomes the shortest time in which a producing material fills its own vectors.
      double least = std::numeric_limits<double>::infinity(), change = least;
      for (std::size_t k = 0; k < m; ++k) {
        thr[k] = Throughput(k, date, change);
        ton[k] = Tonnage(members[k], k);
        fill[k] = std::fabs(thr[k]) <= 1e-12 ? 0 : ton[k] / thr[k];
        if (std::fabs(thr[k]) > 1e-12) least = std::min(least, fill[k]);
      }
      double p = 0, P = 0;
      std::size_t sources = 0;
      for (std::size_t k = 0; k < m; ++k) {
        // The sources are the materials that finish their own vectors first. One with nothing left
        // has a fill of 0 and so is a source whose whole output goes to the others' vectors.
        source[k] = std::fabs(thr[k]) > 1e-12 && SameValue(fill[k], least);
        own[k] = 0;
        if (source[k]) p += thr[k], P += ton[k], ++sources;
      }
      // Nothing is produced yet: move to the next row start, counting the idle days in the fill
      // time.
      if (sources == 0) {
        fillTime += change - date;
        date = change;
        continue;
      }
      // Several sources mix in proportion to throughput: 600 and 400 give 0.6 and 0.4.
      for (std::size_t k = 0; k < m; ++k) ratio[k] = source[k] && sources > 1 ? thr[k] / p : 1.0;
      for (std::size_t j = 0; j < m; ++j) {
        // The tonnage it takes to fill sink j's vectors with the sources' mix alone. It differs
        // from ton[j] because densities and underflow are those of the source.
        c[j] = 0;
        if (!source[j])
          for (std::size_t s = 0; s < m; ++s)
            if (source[s]) c[j] += ratio[s] * Tonnage(members[j], s);
      }
      double T = 0;
      // Sink j takes the fraction x = 1 - thr * T / ton from the sources, and the sources' output
      // p * T must equal P plus the sum of x * c, which gives T directly. With p = 1000, P = 2000
      // and a sink of thr 500, ton = c = 6000: T = 8000 / 1500 = 5.33 and x = 0.56.
      for (bool again = true; again;) {
        double top = P, bottom = p;
        for (std::size_t j = 0; j < m; ++j) {
          if (source[j] || own[j]) continue;
          top += c[j];
          // ton[j] is not zero here: a producing material with no tonnage left has the least fill
          // and is a source.
          if (std::fabs(thr[j]) > 1e-12) bottom += c[j] * thr[j] / ton[j];
        }
        T = top / bottom;
        again = false;
        for (std::size_t j = 0; j < m; ++j) {
          if (source[j] || own[j]) continue;
          x[j] = std::fabs(thr[j]) > 1e-12 ? 1 - thr[j] * T / ton[j] : 1;
          // A negative x means the sink fills itself before T and needs nothing from the sources.
          // It leaves the system and T is solved again; own only gains members, so the loop ends.
          if (x[j] < -1e-12) own[j] = again = true;
        }
        for (std::size_t j = 0; j < m; ++j)
          if (own[j]) x[j] = 0;
      }
      double days = T;
      bool atChange = false;
      // A new schedule row ends the pass early. atChange remembers that this was the limit, and is
      // cleared below when something shorter takes over.
      if (change - date < days) days = change - date, atChange = true;
      for (std::size_t j = 0; j < m; ++j)
        if (own[j] && fill[j] < days) days = fill[j], atChange = false;
      // shared is the volume reaching the embankment over the full T, alone the volume per day
      // from materials filling only their own vectors, whose time is not tied to T.
      std::vector<double> shared(Capacity.size(), 0), alone(Capacity.size(), 0);
      for (std::size_t e = 0; e < Capacity.size(); ++e) {
        if (Full(e)) continue;
        for (std::size_t k = 0; k < m; ++k) {
          if (source[k]) {
            shared[e] += ToEmbankment(members[k], k, e);
          } else if (own[k]) {
            alone[e] += ToEmbankment(members[k], k, e) / fill[k];
          } else {
            for (std::size_t s = 0; s < m; ++s)
              if (source[s]) shared[e] += x[k] * ratio[s] * ToEmbankment(members[k], s, e);
            shared[e] += (1 - x[k]) * ToEmbankment(members[k], k, e);
          }
        }
        const double rate = (T > 0 ? shared[e] / T : 0) + alone[e];
        // The pass also stops when an embankment fills up, because its vectors then need less
        // tonnage. With 1000 of room left and 400 a day, that is after 2.5 days.
        if (rate > 1e-12 && (Capacity[e] - Allocated[e]) / rate < days) days = (Capacity[e] - Allocated[e]) / rate, atChange = false;
      }
      double a = T > 0 ? days / T : 1;
      // Snapping to exactly 1 makes the factor 1 - a below exactly zero. A rounding residue in the
      // volumes would otherwise call for another pass.
      if (SameValue(a, 1.0)) a = 1, days = T;
      std::vector<double> part(m);
      for (std::size_t k = 0; k < m; ++k) {
        // The fraction of each vector's remaining volume filled by its own material. For a sink
        // the sources add x * a, so with x = 0.25 and a = 0.5 it is 0.375 + 0.125 = 0.5.
        part[k] = source[k] ? a : own[k] ? std::min(SameValue(days / fill[k], 1.0) ? 1.0 : days / fill[k], 1.0) : (1 - x[k]) * a;
      }
      // The upper bound is positive, as clamp needs, because an embankment that is not full has
      // more than 0.1 of room. Allocation changes only after all tonnages of the pass are taken,
      // since Full feeds into them.
      for (std::size_t e = 0; e < Capacity.size(); ++e)
        if (!Full(e)) Allocated[e] += std::clamp(a * shared[e] + days * alone[e], 0.0, Capacity[e] - Allocated[e]);
      for (std::size_t k = 0; k < m; ++k)
        for (std::size_t v : members[k]) {
          // Ratios refer to the volume left at the start of this pass, not to the vector's
          // original volume.
          Shares.push_back({part[k], static_cast<int>(k)});
          if (!source[k] && !own[k])
            for (std::size_t s = 0; s < m; ++s)
              if (source[s]) Shares.push_back({x[k] * a * ratio[s], static_cast<int>(s)});
          for (int z = 0; z < 3; ++z) Volume[3 * v + static_cast<std::size_t>(z)] *= 1 - (own[k] ? part[k] : a);
        }
      fillTime += days;
      // Land exactly on the row start: date + (change - date) may round to just below it, and
      // Throughput would then still return the old row.
      const double end = atChange && a < 1 ? change : date + days;
      date = atChange ? std::max(end, change) : end;
    }
  }

 private:
  struct TMat {
    std::vector<std::pair<double, double>> Rows;
    double Density[3] = {0, 0, 0};
    double Underflow = 0, Cyclone = 1;
    bool Feeds = false;
  };
  // Returns the rate of the last row started by Date, or 0 before the first, and only ever lowers
  // Change. Needs at least one row, sorted by date. With rows at 45000 and 45007, date 45003 gives
  // the first rate and a change at 45007; date 45007 already gives the second.
  double Throughput(std::size_t K, double Date, double& Change) const {
    const auto& rows = Mats[K].Rows;
    std::size_t i = 0;
    while (i + 1 < rows.size() && Date >= rows[i + 1].first) ++i;
    if (rows[i].first > Date) {
      Change = std::min(Change, rows[i].first);
      return 0;
    }
    if (i + 1 < rows.size()) Change = std::min(Change, rows[i + 1].first);
    return rows[i].second;
  }
  // The last 0.1 of room counts as none, so that rounding does not leave an embankment nearly full
  // for further tiny passes.
  bool Full(std::size_t E) const { return Allocated[E] >= Capacity[E] - 0.1; }
  double Beach(std::size_t V, std::size_t K) const {
    const TMat& mat = Mats[K];
    return Volume[3 * V] * mat.Density[0] + Volume[3 * V + 1] * mat.Density[1] + Volume[3 * V + 2] * mat.Density[2];
  }
  bool Underflows(std::size_t V, std::size_t K) const {
    return Emb[V] >= 0 && !Full(static_cast<std::size_t>(Emb[V])) && Mats[K].Feeds;
  }
  // The tonnage of material K needed to fill what is left of these vectors. Where underflow goes
  // to an embankment only the rest stays in the vector: a beach of 850 at a fraction of 0.15 needs
  // 1000.
  double Tonnage(const std::vector<std::size_t>& Vectors, std::size_t K) const {
    double sum = 0;
    for (std::size_t v : Vectors) sum += Underflows(v, K) ? Beach(v, K) / (1 - Mats[K].Underflow) : Beach(v, K);
    return sum;
  }
  // The underflow part of that tonnage as embankment volume: 150 of the 1000 at a cyclone density
  // of 1.6 is 93.75.
  double ToEmbankment(const std::vector<std::size_t>& Vectors, std::size_t K, std::size_t E) const {
    double sum = 0;
    for (std::size_t v : Vectors)
      if (Emb[v] == static_cast<int>(E) && Underflows(v, K))
        sum += Mats[K].Underflow * Beach(v, K) / (1 - Mats[K].Underflow) / Mats[K].Cyclone;
    return sum;
  }

  std::vector<TMat> Mats;
  std::vector<double> Volume;
  std::vector<int> Mat, Emb;
  std::vector<double> Capacity, Allocated;
  struct TShare {
    double Ratio;
    int Material;
  };
  // The shares booked, in room kept from run to run (as our solve keeps
  // its own), so the allocator's state does not time the growth of a
  // list of some 10^5 shares.
  static std::vector<TShare>& SharesRoom() {
    static std::vector<TShare> room;
    return room;
  }
  // Constructing a THandFill empties the shared room but keeps its capacity. Two objects alive at
  // once would therefore write into the same list.
  std::vector<TShare>& Shares = [] () -> std::vector<TShare>& {
    SharesRoom().clear();
    return SharesRoom();
  }();
};

constexpr const char* FillPair = "sequence fill, 10^4 vectors, 5 materials";

void BM_SequenceFill_Hand(benchmark::State& State) {
  TBenchSequence& sequence = Sequence();
  const double ours = sequence.Ours();
  const double hand = THandFill(sequence).Run();
  // Written as a negated comparison so that a NaN on either side also fails the check.
  if (!(std::fabs(ours - hand) <= 1e-9 * ours)) {
    State.SkipWithError("the hand loop gives another fill time");
    return;
  }
  State.counters["fill_days"] = hand;
  BenchPairs::TTimer timer(FillPair, BenchPairs::sPeer);
  for (auto _ : State) {
    // Built anew in each iteration because Run uses up its volumes, so the copying is timed too.
    THandFill fill(sequence);
    benchmark::DoNotOptimize(fill.Run());
  }
  timer.Done(State);
}

void BM_SequenceFill(benchmark::State& State) {
  TBenchSequence& sequence = Sequence();
  BenchPairs::TTimer timer(FillPair, BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(sequence.Ours());
  timer.Done(State);
}

// --- The walls --------------------------------------------------------------------

// A wall surface without drawing (no GL context here).
struct TBenchSurface final : TSurface {
  void InitialiseGraphics() override {}
};

// Ground at 95 m, gently sloping, nodes every 10 m: 708 x 708 nodes, about
// 10^6 triangles.
std::shared_ptr<TSurface>& Base() {
  static std::shared_ptr<TSurface> base = [] {
    auto surface = std::make_shared<TSurface>();
    // 707 x 707 squares of two triangles make 999,698, and the ground rises from 95 to about 95.7
    // m, below the lowest crest.
    constexpr int side = 708;
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) surface->Nodes()->AddData(TCoOrd(10.0 * i, 10.0 * j, 95 + 0.001 * i));
    surface->Triangulate(nullptr);
    return surface;
  }();
  return base;
}

// A crest of 21 nodes, 1000 m across the middle of the base.
std::unique_ptr<TDTMString> Crest(double Elevation) {
  auto crest = std::make_unique<TDTMString>();
  for (int k = 0; k <= 20; ++k) crest->AddData(TCoOrd(3000 + 50.0 * k, 3500 + 5.0 * (k % 2), Elevation));
  return crest;
}

struct TWalls {
  TWalls() {
    // Crests from 100 to 119 in steps of 1, both ends included, make the 20 walls that the peer
    // checks for.
    Cyclone.RaiseElev->StartElevation = 100;
    Cyclone.RaiseElev->EndElevation = 119;
    Cyclone.RaiseElev->RaiseHeight = 1;
    Cyclone.WallData()->SetUpstreamSlope(0.5);
    Cyclone.WallData()->SetDownstreamSlope(0.4);
  }
  void Run() { Cyclone.Run(nullptr, Fills, Base(), wsRight, [](double E) { return Crest(E); }); }
  TEmbankmentCyclone Cyclone{[] { return std::make_shared<TBenchSurface>(); }};
  TListFillEmbankment Fills{0};
};

constexpr const char* WallPair = "20 cyclone walls, 10^6-triangle base";

void BM_CycloneWalls_VolumeAlone(benchmark::State& State) {
  TWalls walls;
  walls.Run();
  // The walls are built once, outside the timer; a different count would make the two sides
  // measure different work.
  if (walls.Fills.Count() != 20) {
    State.SkipWithError("the walk did not make 20 walls");
    return;
  }
  BenchPairs::TTimer timer(WallPair, BenchPairs::sPeer);
  for (auto _ : State)
    for (int i = 0; i < walls.Fills.Count(); ++i) {
      TFillData fill;
      ISurface& wall = *walls.Fills.Stage(i)->Embankment;
      const std::vector<double> limits = wall.ElevationLimits();
      wall.TINVolume(&fill, limits, Base().get(), nullptr);
      benchmark::DoNotOptimize(fill.Fill.Volume);
    }
  timer.Done(State);
}

void BM_CycloneWalls(benchmark::State& State) {
  // Builds the base now, so that its triangulation does not fall into the first timed iteration.
  Base();
  BenchPairs::TTimer timer(WallPair, BenchPairs::sOurs);
  for (auto _ : State) {
    // New settings and an empty list for each iteration; constructing and destroying them is part
    // of the measured time.
    TWalls walls;
    walls.Run();
    benchmark::DoNotOptimize(walls.Fills.MaxFillVolume());
  }
  timer.Done(State);
}

}  // namespace SequenceFillBench

BENCHMARK(SequenceFillBench::BM_SequenceFill_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceFillBench::BM_SequenceFill)->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceFillBench::BM_CycloneWalls_VolumeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceFillBench::BM_CycloneWalls)->Unit(benchmark::kMillisecond);
