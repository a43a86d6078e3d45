// The HLL face flux of the flow model on a million faces, beside a plain
// hand-written HLL loop over arrays of Singles that gives the same answers
// bit for bit. Ours builds each face's two flux tensors (TUHRLR) and calls
// the solver as the edge loop does; "ratio" is ours over the hand loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "flow/Riemann.h"

namespace FlowFluxBench {

// Builds one fixed set of random faces in two layouts, state objects for the solver and separate
// float arrays for the hand loop. The direct benchmark first runs both over the whole set and
// aborts the program on any difference. The timing runner then times the hand loop and the solver
// in turn within each iteration, reporting the solver's time as the benchmark's own and the hand
// loop's through counters. Both benchmarks share the faces and the runner, and differ in how the
// solver is called.
constexpr size_t FaceCount = 1000000;

// Faces of a dam-break flow: mostly wet on both sides, one in twenty beside
// a dry cell, depths 0.05 to 5 m, speeds up to 4 m/s, normals in every
// direction.
struct TFaces {
  std::vector<TU2D> L, R;
  std::vector<TVector2> n;
  // The same states as plain arrays.
  std::vector<float> hL, uhL, vhL, hR, uhR, vhR, nx, ny;

  TFaces() {
    // The fixed seed gives the same faces on every run. Adding, removing or reordering a draw
    // changes the faces that follow.
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto state = [&](bool Dry) {
      if (Dry) return TU2D{0, 0, 0};
      // The product of two uniform draws favours shallow water: the mean depth is 0.05 + 4.95 / 4,
      // about 1.29 m.
      const float h = static_cast<float>(0.05 + 4.95 * unit(engine) * unit(engine));
      const float u = static_cast<float>(8 * unit(engine) - 4), v = static_cast<float>(8 * unit(engine) - 4);
      return TU2D{h, h * u, h * v};
    };
    for (size_t i = 0; i < FaceCount; ++i) {
      const double angle = 2 * M_PI * unit(engine);
      const bool dry = unit(engine) < 0.05;
      // At most one side is dry: the second draw, taken just for dry faces, picks the left, and
      // otherwise the right is dry.
      const bool dryLeft = dry && unit(engine) < 0.5;
      L.push_back(state(dryLeft));
      R.push_back(state(dry && !dryLeft));
      n.push_back({static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))});
      hL.push_back(L.back().h), uhL.push_back(L.back().uh), vhL.push_back(L.back().vh);
      hR.push_back(R.back().h), uhR.push_back(R.back().uh), vhR.push_back(R.back().vh);
      nx.push_back(n.back().x), ny.push_back(n.back().y);
    }
  }
};

const TFaces& Faces() {
  static const TFaces faces;
  return faces;
}

// The flux of one state along (nx, ny) and its velocity, as plain Singles.
struct TPlainSide {
  float F[3] = {0, 0, 0};
  float u = 0, v = 0, q = 0, c = 0;
  bool Wet = false;
};

inline TPlainSide PlainSide(float h, float uh, float vh, float nx, float ny) {
  TPlainSide s;
  // Written as a negated test so that a NaN depth also counts as dry. A dry side keeps zero flux
  // and speeds, and the divisions by h below are never reached.
  if (!(h > 0)) return s;
  s.Wet = true;
  // Here and below each operation runs in double and is rounded to float at set points. Moving or
  // merging a cast can change the last bit, and the comparison with the solver is exact.
  s.u = static_cast<float>(static_cast<double>(uh) / h);
  s.v = static_cast<float>(static_cast<double>(vh) / h);
  // The pressure term, half of 9.81 times h squared: a depth of 2 gives 19.62.
  const double p = static_cast<float>(4.905 * h * h);
  const double exu = static_cast<float>(static_cast<double>(uh) * s.u + p);
  const double cross = static_cast<float>(static_cast<double>(uh) * s.v);
  const double eyv = static_cast<float>(static_cast<double>(vh) * s.v + p);
  s.F[0] = static_cast<float>(static_cast<double>(uh) * nx + static_cast<double>(vh) * ny);
  s.F[1] = static_cast<float>(exu * nx + cross * ny);
  s.F[2] = static_cast<float>(cross * nx + eyv * ny);
  s.q = static_cast<float>(static_cast<double>(s.u) * nx + static_cast<double>(s.v) * ny);
  s.c = static_cast<float>(std::sqrt(9.81 * h));
  return s;
}

inline void PlainHLL(const TFaces& f, size_t i, float* out) {
  const float nx = f.nx[i], ny = f.ny[i];
  const TPlainSide a = PlainSide(f.hL[i], f.uhL[i], f.vhL[i], nx, ny);
  const TPlainSide b = PlainSide(f.hR[i], f.uhR[i], f.vhR[i], nx, ny);
  float SL = 0, SR = 0;
  if (a.Wet && b.Wet) {
    const double du = static_cast<float>(static_cast<double>(a.u) - b.u);
    const double dv = static_cast<float>(static_cast<double>(a.v) - b.v);
    // Taken from the rounded velocity differences, not as a.q - b.q, which may round differently.
    const double dq = static_cast<float>(du * nx + dv * ny);
    // Estimates the state between the two waves. With q of 1 and 0 and c of 4 on both sides, uStar
    // is 0.5 and cStar 4.25, so SL is -3.75 and SR is 4.75.
    const double uStar = 0.5 * (static_cast<double>(a.q) + b.q) + a.c - b.c;
    const double cStar = 0.5 * (static_cast<double>(a.c) + b.c) + 0.25 * dq;
    SL = static_cast<float>(std::min(static_cast<double>(a.q) - a.c, uStar - cStar));
    SR = static_cast<float>(std::max(static_cast<double>(b.q) + b.c, uStar + cStar));
  } else if (b.Wet) {
    // With the left side dry, the front runs into it at twice the wave speed: q of 0 and c of 3
    // give SL = -6 and SR = 3. The next branch mirrors this.
    SL = static_cast<float>(static_cast<double>(b.q) - 2.0 * b.c);
    SR = static_cast<float>(static_cast<double>(b.q) + b.c);
  } else if (a.Wet) {
    SL = static_cast<float>(static_cast<double>(a.q) - a.c);
    SR = static_cast<float>(static_cast<double>(a.q) + 2.0 * a.c);
  }
  // Relative to the smaller speed but at least 1e-4. Two dry sides leave both speeds at 0 and take
  // the first branch, which copies a zero flux.
  const float tolerance = std::max(1e-4f * std::min(std::fabs(SL), std::fabs(SR)), 1e-4f);
  if (SL >= 0 || std::fabs(SL - SR) <= tolerance) {
    std::copy(a.F, a.F + 3, out);
  } else if (SR >= 0) {
    // Here SL is negative, SR is not, and their gap exceeds the tolerance, so the divisor below is
    // positive. For still water 1 m deep on the left and a dry right, SL is -3.13 and SR 6.26, and
    // the first component becomes 19.62 / 9.40, about 2.09, towards the dry side.
    const float SLSR = static_cast<float>(static_cast<double>(SL) * SR);
    const float inverse = static_cast<float>(1.0 / (static_cast<double>(SR) - SL));
    const float dU[3] = {static_cast<float>(static_cast<double>(f.hR[i]) - f.hL[i]),
                         static_cast<float>(static_cast<double>(f.uhR[i]) - f.uhL[i]),
                         static_cast<float>(static_cast<double>(f.vhR[i]) - f.vhL[i])};
    for (int k = 0; k < 3; ++k) {
      const float left = static_cast<float>(static_cast<double>(SR) * a.F[k]);
      const float right = static_cast<float>(static_cast<double>(SL) * b.F[k]);
      const float jump = static_cast<float>(static_cast<double>(SLSR) * dU[k]);
      const float sum = static_cast<float>(static_cast<double>(static_cast<float>(static_cast<double>(left) - right)) + jump);
      out[k] = static_cast<float>(static_cast<double>(inverse) * sum);
    }
  } else {
    std::copy(b.F, b.F + 3, out);
  }
}

template <class TWork>
double FluxBenchSeconds(TWork Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours and the hand loop must agree on every face before either is timed.
void CheckSameAnswers(const TFaces& f, const TRiemann& Solver) {
  size_t differ = 0;
  for (size_t i = 0; i < FaceCount; ++i) {
    const TU2D ours = Solver.EDotN(f.n[i], TUHRLR::Create(f.L[i], f.R[i]));
    float plain[3];
    PlainHLL(f, i, plain);
    // Compares by value, so 0 and -0 agree while a NaN counts as a difference.
    if (ours.h != plain[0] || ours.uh != plain[1] || ours.vh != plain[2]) ++differ;
  }
  if (differ) {
    std::fprintf(stderr, "FlowFluxBench: %zu of %zu faces differ from the hand loop\n", differ, FaceCount);
    std::abort();
  }
}

template <class TOurs>
void RunFluxBench(benchmark::State& state, TOurs Ours) {
  const TFaces& f = Faces();
  std::vector<TU2D> flux(FaceCount);
  std::vector<float> plain(3 * FaceCount);
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    peerTotal += FluxBenchSeconds([&] {
      for (size_t i = 0; i < FaceCount; ++i) PlainHLL(f, i, &plain[3 * i]);
      // Keeps the compiler from dropping the loop, whose results are not otherwise read.
      benchmark::DoNotOptimize(plain.data());
    });
    const double seconds = FluxBenchSeconds([&] {
      Ours(f, flux);
      benchmark::DoNotOptimize(flux.data());
    });
    oursTotal += seconds;
    // Reports the solver's share alone, as the iteration also holds the hand loop. This needs
    // UseManualTime at registration.
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FaceCount));
  state.counters["peer_ms"] = 1000 * peerTotal / static_cast<double>(state.iterations());
  state.counters["ratio"] = oursTotal / peerTotal;
}

}  // namespace FlowFluxBench

// As the edge loop calls it when it holds the HLL solver itself.
static void BM_FlowFluxHLL(benchmark::State& state) {
  const TRiemannHarten solver;
  FlowFluxBench::CheckSameAnswers(FlowFluxBench::Faces(), solver);
  FlowFluxBench::RunFluxBench(state, [](const FlowFluxBench::TFaces& f, std::vector<TU2D>& flux) {
    for (size_t i = 0; i < FlowFluxBench::FaceCount; ++i)
      flux[i] = TRiemannHarten::Flux(f.n[i], TUHRLR::Create(f.L[i], f.R[i]));
  });
}
BENCHMARK(BM_FlowFluxHLL)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Through the abstract solver, one virtual call per face.
static void BM_FlowFluxHLLVirtual(benchmark::State& state) {
  const TRiemannHarten harten;
  const TRiemann& solver = harten;
  FlowFluxBench::RunFluxBench(state, [&solver](const FlowFluxBench::TFaces& f, std::vector<TU2D>& flux) {
    for (size_t i = 0; i < FlowFluxBench::FaceCount; ++i) {
      // Passing the address through an opaque barrier on each face hinders the compiler from
      // working out the solver's type and inlining the call.
      benchmark::DoNotOptimize(&solver);
      flux[i] = solver.EDotN(f.n[i], TUHRLR::Create(f.L[i], f.R[i]));
    }
  });
}
BENCHMARK(BM_FlowFluxHLLVirtual)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
