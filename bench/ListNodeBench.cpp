// A survey of a million nodes through what an import and a node audit do:
// sort ascending, the coincident-node search and the audit to a minimum
// spacing. Each runs beside a minimal single-threaded loop over plain
// coordinates giving the same answers (checked before timing): std::sort of
// the keys, and walks along the x-sorted strip as the plain rule reads.
// Times are wall-clock (our side uses every core; the peer one), taken
// around the operation only: each iteration rebuilds its list untimed. Both
// sides start from the nodes: the peer's time includes gathering its keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/FileData.h"
#include "geometry/ListNode3D.h"

namespace {

constexpr int ListNodeBenchCount = 1000000;
// Plan extent of the survey (metres) and the audit spacing.
constexpr double ListNodeBenchExtent = 2000;
constexpr double ListNodeBenchSpacing = 0.75;

// Scattered points over the extent; one in a hundred repeats an earlier
// point's plan position (a second survey over the first) within 5e-5.
std::vector<TCoOrd> ListNodeBenchCoOrds() {
  std::mt19937_64 engine(20240611);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TCoOrd> coOrds;
  coOrds.reserve(ListNodeBenchCount);
  for (int i = 0; i < ListNodeBenchCount; ++i) {
    if (i > 0 && i % 100 == 0) {
      const TCoOrd& earlier = coOrds[static_cast<size_t>(engine() % static_cast<uint64_t>(i))];
      coOrds.emplace_back(earlier.x + 5e-5 * unit(engine), earlier.y - 5e-5 * unit(engine), 1000 + 50 * unit(engine));
    } else {
      coOrds.emplace_back(500000 + ListNodeBenchExtent * unit(engine), 7000000 + ListNodeBenchExtent * unit(engine),
                          1000 + 50 * unit(engine));
    }
  }
  return coOrds;
}

const std::vector<TCoOrd>& BenchNodes() {
  static const std::vector<TCoOrd> coOrds = ListNodeBenchCoOrds();
  return coOrds;
}

void FillList(TListNode3D& List) {
  for (const TCoOrd& c : BenchNodes()) List.Add(c);
}

// ---- the peer: plain loops over sorted keys ----

struct TListNodeBenchKey {
  double x, y, z;
};

void HandSort(std::vector<TListNodeBenchKey>& Keys) {
  std::sort(Keys.begin(), Keys.end(), [](const TListNodeBenchKey& a, const TListNodeBenchKey& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  });
}

std::vector<TListNodeBenchKey> HandKeys() {
  std::vector<TListNodeBenchKey> keys;
  keys.reserve(BenchNodes().size());
  for (const TCoOrd& c : BenchNodes()) keys.push_back({c.x, c.y, c.z});
  return keys;
}

// Sorted, then for each node kept so far every later node within 1e-4 in x
// and in y is flagged, the lowest of each group kept: the number flagged.
int64_t HandCoincident(std::vector<TListNodeBenchKey>& Keys) {
  HandSort(Keys);
  const size_t n = Keys.size();
  std::vector<uint8_t> flagged(n, 0);
  std::vector<size_t> group;
  int64_t removed = 0;
  for (size_t i = 0; i < n; ++i) {
    if (flagged[i]) continue;
    group.assign(1, i);
    for (size_t j = i + 1; j < n && Keys[j].x - Keys[i].x <= 1e-4; ++j)
      if (!flagged[j] && std::fabs(Keys[j].y - Keys[i].y) <= 1e-4) group.push_back(j);
    if (group.size() < 2) continue;
    size_t kept = group[0];
    for (size_t g : group)
      if (Keys[g].z < Keys[kept].z) kept = g;
    for (size_t g : group)
      if (g != kept) {
        flagged[g] = 1;
        ++removed;
      }
  }
  return removed;
}

// The audit as the plain rule reads: each kept node flags the later nodes
// of its Spacing-wide strip that lie closer than Spacing.
int64_t HandAudit(std::vector<TListNodeBenchKey>& Keys, double Spacing) {
  HandSort(Keys);
  const size_t n = Keys.size();
  const double spacingSqr = Spacing * Spacing;
  std::vector<uint8_t> flagged(n, 0);
  int64_t removed = 0;
  for (size_t i = 0; i < n; ++i) {
    if (flagged[i]) continue;
    for (size_t j = i + 1; j < n && Keys[j].x - Keys[i].x < Spacing; ++j) {
      if (flagged[j]) continue;
      const double dx = Keys[i].x - Keys[j].x, dy = Keys[i].y - Keys[j].y;
      if (spacingSqr > static_cast<float>(dx * dx + dy * dy)) {
        flagged[j] = 1;
        ++removed;
      }
    }
  }
  return removed;
}

// ---- timing: wall clock around the operation only ----

class TWallTimer {
 public:
  void Start() { FStart = std::chrono::steady_clock::now(); }
  void Stop(benchmark::State& State) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    State.SetIterationTime(seconds);
    FTotal += seconds;
    ++FCount;
  }
  void Done(benchmark::State& State, const std::string& Pair, BenchPairs::TSide Side) {
    if (FCount == 0) return;
    BenchPairs::TPair& pair = BenchPairs::Table()[Pair];
    (Side == BenchPairs::sOurs ? pair.Ours : pair.Peer) = FTotal / FCount;
    if (pair.Ours > 0 && pair.Peer > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
  }

 private:
  std::chrono::steady_clock::time_point FStart;
  double FTotal = 0;
  int FCount = 0;
};

[[noreturn]] void ListNodeBenchDisagree(const char* What, int64_t Ours, int64_t Peer) {
  std::fprintf(stderr, "%s: ours %lld, peer %lld\n", What, static_cast<long long>(Ours), static_cast<long long>(Peer));
  std::abort();
}

// The answers of both sides agree before anything is timed.
void CheckListNodeBench() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  {
    TListNode3D list;
    FillList(list);
    TSelectNode rule = snLowest;
    const TArrayBoolean flags = list.GetCoincidentNodes(rule, nullptr);
    std::vector<TListNodeBenchKey> keys = HandKeys();
    const int64_t peer = HandCoincident(keys);
    if (CountArrayBoolean(flags) != peer) ListNodeBenchDisagree("coincident nodes", CountArrayBoolean(flags), peer);
  }
  {
    TListNode3D list;
    FillList(list);
    list.Audit(nullptr, true, ListNodeBenchSpacing, nullptr, nullptr);
    std::vector<TListNodeBenchKey> keys = HandKeys();
    const int64_t peer = HandAudit(keys, ListNodeBenchSpacing);
    if (ListNodeBenchCount - list.Count() != peer)
      ListNodeBenchDisagree("audit", ListNodeBenchCount - list.Count(), peer);
    ModelDataChanged = false;
  }
}

void BM_ListNodeSortAscending(benchmark::State& State) {
  TWallTimer timer;
  for (auto _ : State) {
    TListNode3D list;
    FillList(list);
    timer.Start();
    list.SortAscending();
    timer.Stop(State);
    benchmark::DoNotOptimize(list.BaseData());
  }
  timer.Done(State, "node list sort 1e6", BenchPairs::sOurs);
}

void BM_ListNodeSortAscendingPeer(benchmark::State& State) {
  TWallTimer timer;
  for (auto _ : State) {
    timer.Start();
    std::vector<TListNodeBenchKey> keys = HandKeys();
    HandSort(keys);
    timer.Stop(State);
    benchmark::DoNotOptimize(keys.data());
  }
  timer.Done(State, "node list sort 1e6", BenchPairs::sPeer);
}

void BM_ListNodeCoincident(benchmark::State& State) {
  CheckListNodeBench();
  TWallTimer timer;
  for (auto _ : State) {
    TListNode3D list;
    FillList(list);
    TSelectNode rule = snLowest;
    timer.Start();
    const TArrayBoolean flags = list.GetCoincidentNodes(rule, nullptr);
    list.DisposeChecked(flags);
    timer.Stop(State);
  }
  timer.Done(State, "coincident search and removal 1e6", BenchPairs::sOurs);
}

void BM_ListNodeCoincidentPeer(benchmark::State& State) {
  TWallTimer timer;
  for (auto _ : State) {
    timer.Start();
    std::vector<TListNodeBenchKey> keys = HandKeys();
    benchmark::DoNotOptimize(HandCoincident(keys));
    timer.Stop(State);
  }
  timer.Done(State, "coincident search and removal 1e6", BenchPairs::sPeer);
}

void BM_ListNodeAudit(benchmark::State& State) {
  CheckListNodeBench();
  TWallTimer timer;
  for (auto _ : State) {
    TListNode3D list;
    FillList(list);
    timer.Start();
    list.Audit(nullptr, true, ListNodeBenchSpacing, nullptr, nullptr);
    timer.Stop(State);
  }
  ModelDataChanged = false;
  timer.Done(State, "audit 0.75 m 1e6", BenchPairs::sOurs);
}

void BM_ListNodeAuditPeer(benchmark::State& State) {
  TWallTimer timer;
  for (auto _ : State) {
    timer.Start();
    std::vector<TListNodeBenchKey> keys = HandKeys();
    benchmark::DoNotOptimize(HandAudit(keys, ListNodeBenchSpacing));
    timer.Stop(State);
  }
  timer.Done(State, "audit 0.75 m 1e6", BenchPairs::sPeer);
}

}  // namespace

BENCHMARK(BM_ListNodeSortAscending)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListNodeSortAscendingPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListNodeCoincident)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListNodeCoincidentPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListNodeAudit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListNodeAuditPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
