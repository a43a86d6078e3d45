// Benchmarks that run beside a peer doing the same work (a library, or a
// minimal hand-written loop): each side records its time per iteration under
// the pair's name, the second side to run shows the ratio ours / peer as the
// counter "x_peer", and the program prints every pair at its end. Times are
// the thread's processor time, so that other programs building on a shared
// machine disturb the ratio less than they disturb wall-clock times.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchPairs {

enum TSide { sOurs, sPeer };

struct TPair {
  double Ours = 0, Peer = 0;  // seconds per iteration, 0 while not run
};

class TTable {
 public:
  ~TTable() {
    if (FPairs.empty()) return;
    std::printf("\n%-44s %14s %14s %9s\n", "pair (ours / peer)", "ours", "peer", "ratio");
    for (const auto& [name, pair] : FPairs) {
      if (pair.Ours <= 0 || pair.Peer <= 0) continue;
      std::printf("%-44s %11.3f ms %11.3f ms %8.2fx\n", name.c_str(), pair.Ours * 1e3, pair.Peer * 1e3,
                  pair.Ours / pair.Peer);
    }
  }
  TPair& operator[](const std::string& Name) { return FPairs[Name]; }

 private:
  std::map<std::string, TPair> FPairs;
};

inline TTable& Table() {
  static TTable table;
  return table;
}

// The processor time of the calling thread, in seconds.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The thread's processor time taken by Work, in seconds.
template <class TWork>
double ThreadSeconds(TWork&& Work) {
  const double start = ThreadSeconds();
  Work();
  return ThreadSeconds() - start;
}

// For benchmarks that run both sides in each iteration (on the same file,
// one after the other): records the two totals, in seconds over all
// iterations, under the pair's name and shows the ratio as "x_peer". A side
// that did not run (its library is not installed) has a total of 0.
inline void Record(const std::string& Pair, double OursTotal, double PeerTotal, benchmark::State& State) {
  if (State.iterations() == 0) return;
  const double iterations = static_cast<double>(State.iterations());
  TPair& pair = Table()[Pair];
  pair.Ours = OursTotal / iterations;
  pair.Peer = PeerTotal / iterations;
  if (PeerTotal > 0) {
    State.counters["peer_ms"] = 1e3 * pair.Peer;
    State.counters["x_peer"] = OursTotal / PeerTotal;
  }
}

// The median of Values; 0 for none.
inline double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const std::size_t half = Values.size() / 2;
  return Values.size() % 2 ? Values[half] : (Values[half - 1] + Values[half]) / 2;
}

// Both sides' times run by run: Report puts each side's median in the pair,
// the median of the runs' ratios in x_peer and the peer's median in peer_ms.
struct TRuns {
  std::vector<double> Ours, Peer, Ratios;
  void Add(double OursSeconds, double PeerSeconds) {
    Ours.push_back(OursSeconds);
    Peer.push_back(PeerSeconds);
    Ratios.push_back(OursSeconds / PeerSeconds);
  }
  void Report(benchmark::State& State, const std::string& Pair) const {
    if (Ratios.empty()) return;
    TPair& pair = Table()[Pair];
    pair.Ours = Median(Ours);
    pair.Peer = Median(Peer);
    State.counters["x_peer"] = Median(Ratios);
    State.counters["peer_ms"] = 1e3 * pair.Peer;
  }
};

// Both sides in every iteration, ours first, each timed on its own (the
// thread's processor time), so that the load of a shared machine falls on
// both alike: the pair holds each side's median per iteration, x_peer the
// median of the iterations' ratios and peer_ms the peer's median. Anything
// Ours or Peer leaves behind to be freed is freed in its own time.
template <class TOurs, class TPeer>
void InTurn(benchmark::State& State, const std::string& Pair, TOurs&& Ours, TPeer&& Peer) {
  TRuns runs;
  for (auto _ : State) {
    const double ours = ThreadSeconds(Ours);
    runs.Add(ours, ThreadSeconds(Peer));
  }
  runs.Report(State, Pair);
}

// As InTurn, for sides that set up their own work before timing it: Ours and
// Peer answer the thread seconds of the work alone.
template <class TOurs, class TPeer>
void InTurnTimed(benchmark::State& State, const std::string& Pair, TOurs&& Ours, TPeer&& Peer) {
  TRuns runs;
  for (auto _ : State) {
    const double ours = Ours();
    runs.Add(ours, Peer());
  }
  runs.Report(State, Pair);
}

// Times the benchmark loop of one side: construct it before the loop and
// call Done after it.
class TTimer {
 public:
  TTimer(std::string APair, TSide ASide) : FPair(std::move(APair)), FSide(ASide) {}

  void Done(benchmark::State& State) {
    if (State.iterations() == 0) return;
    const double seconds = (ThreadSeconds() - FStart) / State.iterations();
    TPair& pair = Table()[FPair];
    (FSide == sOurs ? pair.Ours : pair.Peer) = seconds;
    const double other = FSide == sOurs ? pair.Peer : pair.Ours;
    if (other > 0) State.counters["x_peer"] = FSide == sOurs ? seconds / other : other / seconds;
  }

 private:
  std::string FPair;
  TSide FSide;
  double FStart = ThreadSeconds();
};

}  // namespace BenchPairs
