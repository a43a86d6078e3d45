// Time steps of the flow model on a wet TIN of a million triangles (a
// channel reach of 1000 x 500 squares, water 0.5 to 2.5 m deep over a rough
// sloping bed, Manning friction), beside a minimal hand-written loop that
// does the same forward Euler update with the same arithmetic over flat
// arrays of Singles, pass by pass, and gives the same states to the bit (the
// program checks it before timing). A triangle update is one cell through
// one step; the counter "updates_per_s" gives them per second of thread
// processor time.
//
// FlowStep/<scheme>: the cell list's step (every stage: gradients, limited
// gradients, face fluxes, drain shares, the cells' integration with
// friction, the node states; then the time step), one thread. The peer does
// the Euler step. FlowStepThreads/<n>: the Euler step with n threads,
// wall-clock time (updates_per_s per wall second); the program first checks
// that 1, 2, 4 and 8 threads give the same states to the bit.
//
// Run single-thread figures pinned to one processor, e.g.
//   taskset -c 2 build/rel/bench/vesk_bench --benchmark_filter='FlowStep/|FlowStepPeer'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/FlowChannel.h"
#include "core/Parallel.h"
#include "flow/ListUSWFV.h"
#include "flow/Sf2D.h"
#include "flow/Unsteady.h"
#include "surface/Surface3D.h"

namespace FlowBench {

using FlowChannel::Columns;
using FlowChannel::Depth;
using FlowChannel::Rows;

// The TIN: nodes at the water surface (the flow's bed is z - h).
std::shared_ptr<TSurface3DTin> MakeSurface() {
  auto surface = std::make_shared<TSurface3DTin>();
  FlowChannel::MakeGrid(*surface->Nodes(), *surface->Elements(), true);
  surface->SetDataIndex();
  return surface;
}

const std::shared_ptr<TSurface3DTin>& Surface() {
  static const std::shared_ptr<TSurface3DTin> surface = MakeSurface();
  return surface;
}

// The flow model over the TIN, set up for a run from the start state.
class TModel {
 public:
  explicit TModel(IUnsteadyU2DPtr Scheme) {
    const auto& surface = Surface();
    Nodes.SetSurface(surface);
    for (int k = 0; k < Nodes.Count(); ++k) {
      const TCoOrd& p = surface->Nodes()->GetNode(k)->CoOrd;
      const float h = static_cast<float>(Depth(p.x, p.y));
      Nodes.Items(k)->SetU({h, 0.3f * h, -0.1f * h});
    }
    auto law = std::make_shared<TSf2DManning>();
    law->n = 0.035f;
    Cells.DataInitialise(std::move(Scheme), [law](const TCoOrd&) { return law; }, *surface->Elements());
    Nodes.Initialise(Cells, *surface);
    Cells.InitialiseEdges(Nodes, *surface);
    Cells.Initialise();
  }
  ~TModel() {
    Cells.Finalise();
    Nodes.Finalise();
    Cells.DataFinalise();
  }

  void Step() {
    const double dt = Cells.TimeDelta;
    Cells.Run(dt, Time + 0.5 * dt);
    Time += dt;
  }
  // A digest of every cell's state.
  uint64_t Digest() const {
    Cells.WriteBack();
    uint64_t digest = 1469598103934665603ull;
    for (const TUSWElementFV* cell : Cells) {
      const TU2D& U = cell->U();
      uint32_t bits[3];
      std::memcpy(bits, &U, sizeof bits);
      for (uint32_t b : bits) digest = (digest ^ b) * 1099511628211ull;
    }
    return digest;
  }

  TListUSWNodeFV Nodes;
  TListUSWElementFV Cells{true, &Nodes};
  double Time = 0;
};

IUnsteadyU2DPtr Scheme(int Type) { return CreateUnsteady(Type); }

const char* SchemeName(int Type) { return Type == 0 ? "Euler" : (Type == 1 ? "RK2" : "RK3"); }

// --- The peer: the forward Euler step over flat arrays of Singles, with the
// same arithmetic (each operation rounded as the model rounds it), so that
// it gives the same states to the bit.

namespace Peer {

constexpr double g = 9.81;
constexpr float DryDepth = 1e-3f;

struct TState {
  float h, uh, vh;
};
struct TGradient {
  TState x, y;
};

inline TState Add(TState a, TState b) { return {a.h + b.h, a.uh + b.uh, a.vh + b.vh}; }
inline TState Sub(TState a, TState b) { return {a.h - b.h, a.uh - b.uh, a.vh - b.vh}; }
inline TState Mul(float s, TState a) { return {s * a.h, s * a.uh, s * a.vh}; }
// x Vx + y Vy, each component rounded once.
inline TState Dot(const TGradient& G, float Vx, float Vy) {
  const double x = Vx, y = Vy;
  return {static_cast<float>(G.x.h * x + G.y.h * y), static_cast<float>(G.x.uh * x + G.y.uh * y),
          static_cast<float>(G.x.vh * x + G.y.vh * y)};
}
inline float SqrMagnitude(const TState& a) {
  return static_cast<float>(static_cast<double>(a.h) * a.h + static_cast<double>(a.uh) * a.uh +
                            static_cast<double>(a.vh) * a.vh);
}

inline TState Cap(TState U) {
  if (!(U.h > DryDepth)) return {U.h, 0, 0};
  const float limit = 30.0f * U.h;
  if (!(U.uh * U.uh + U.vh * U.vh > limit * limit)) return U;
  const double h = U.h, uh = U.uh, vh = U.vh;
  if (std::fabs(vh) < 1e-5) return {U.h, static_cast<float>(std::copysign(30 * h, uh)), 0};
  if (std::fabs(uh) < 1e-5) return {U.h, 0, static_cast<float>(std::copysign(30 * h, vh))};
  const double r = static_cast<float>(vh / uh);
  const double sgn = uh > 0 ? 1.0 : -1.0;
  const float capped = static_cast<float>(sgn * h * std::sqrt(900 / (r * r + 1)));
  return {U.h, capped, static_cast<float>(r * capped)};
}

inline float Signal(const TState& U) {
  if (!(U.h > 0)) return 0;
  return std::sqrt(U.uh * U.uh + U.vh * U.vh) / U.h + std::sqrt(9.81f * U.h);
}

// One side of a face: velocity, normal velocity, celerity and the flux
// along (nx, ny).
struct TSide {
  float u = 0, v = 0, q = 0, c = 0;
  TState F{0, 0, 0};
};

inline TSide Side(const TState& U, float nx, float ny) {
  if (!(U.h > 0)) return {};
  TSide s;
  // No velocity at most DryDepth deep.
  const float r = U.h > DryDepth ? 1.0f / U.h : 0.0f;
  s.u = U.uh * r, s.v = U.vh * r;
  s.q = s.u * nx + s.v * ny;
  s.c = std::sqrt(9.81f * U.h);
  const float p = 4.905f * U.h * U.h;
  s.F = {U.h * s.q, U.uh * s.q + p * nx, U.vh * s.q + p * ny};
  return s;
}

inline TState HLL(const TState& L, const TState& R, float nx, float ny) {
  const bool wetL = L.h > 0, wetR = R.h > 0;
  if (!wetL && !wetR) return {0, 0, 0};
  const TSide a = Side(L, nx, ny), b = Side(R, nx, ny);
  float SL, SR;
  if (!wetL) {
    SL = b.q - 2 * b.c, SR = b.q + b.c;
  } else if (!wetR) {
    SL = a.q - a.c, SR = a.q + 2 * a.c;
  } else {
    const float dq = (a.u - b.u) * nx + (a.v - b.v) * ny;
    const float uStar = 0.5f * (a.q + b.q) + (a.c - b.c);
    const float cStar = 0.5f * (a.c + b.c) + 0.25f * dq;
    SL = std::min(a.q - a.c, uStar - cStar);
    SR = std::max(b.q + b.c, uStar + cStar);
  }
  const float tolerance = std::max(1e-4f * std::min(std::fabs(SL), std::fabs(SR)), 1e-4f);
  if (SL >= 0 || std::fabs(SL - SR) <= tolerance) return a.F;
  if (!(SR >= 0)) return b.F;
  const float SLSR = SL * SR;
  const float inverse = 1.0f / (SR - SL);
  return Mul(inverse, Add(Sub(Mul(SR, a.F), Mul(SL, b.F)), Mul(SLSR, Sub(R, L))));
}

// The flux of a wall pressed by the state U (water brought to rest by a
// bore, or thinning in a rarefaction).
inline TState Wall(const TState& U, float nx, float ny) {
  if (!(U.h > 0)) return {0, 0, 0};
  const float u = U.uh / U.h, v = U.vh / U.h;
  const float un = static_cast<float>(static_cast<double>(u) * nx + static_cast<double>(v) * ny);
  const float c = static_cast<float>(std::sqrt(g * U.h));
  const float R = static_cast<float>(static_cast<double>(un) + 2.0 * c);
  float hB;
  if (!(un > 0)) {
    hB = R > 0 ? static_cast<float>(static_cast<double>(R) * R * 0.0254841997961264) : 0.0f;
  } else {
    const double d = U.h, w = un;
    double x = d;
    for (int i = 0; i < 60; ++i) {
      const double s = std::sqrt(g * (x + d) / (2 * d * x));
      const double next = x - ((x - d) * s - w) / (s - (x - d) * s * d / (2 * x * (x + d)));
      if (!(next > x)) break;
      const bool done = next - x <= 1e-7 * next;
      x = next;
      if (done) break;
    }
    hB = static_cast<float>(x);
  }
  if (!(hB > 0)) return {0, 0, 0};
  const float p = static_cast<float>(4.905 * hB * hB);
  return {0, static_cast<float>(static_cast<double>(p) * nx), static_cast<float>(static_cast<double>(p) * ny)};
}

// The cube root of a depth: a guess from the bits, three Newton steps.
inline float CubeRoot(float x) {
  int32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = 0x2a5137a0 + static_cast<int32_t>(static_cast<float>(bits) * (1.0f / 3.0f));
  float y;
  std::memcpy(&y, &bits, sizeof y);
  for (int i = 0; i < 3; ++i) y = (y + y + x / (y * y)) * (1.0f / 3.0f);
  return y;
}

// Manning's semi-implicit step amount (the velocity block of I - dt J in
// closed form), limited to the discharges.
inline TState Friction(const TState& U, float n, float dt) {
  if (!(U.h > 0) || (U.uh == 0 && U.vh == 0)) return {0, 0, 0};
  const float r = 1.0f / U.h;
  const float u = U.uh * r, v = U.vh * r, uu = u * u, vv = v * v, sqrSpeed = uu + vv;
  const float w = dt * (n * n * std::sqrt(sqrSpeed) / (U.h * CubeRoot(U.h)));
  const float det = (1 - w) * (1 - 2 * w);
  float x = w * u, y = w * v;
  if (det != 0) {
    const float inverse = 1.0f / sqrSpeed, d = 1 / det;
    x = w * u * (1 - w * (1 + 2 * vv * inverse)) * d;
    y = w * v * (1 - w * (1 + 2 * uu * inverse)) * d;
  }
  const auto against = [](float Amount, float Discharge) {
    const float size = std::fabs(Amount);
    return Discharge > 0 ? -size : (Discharge < 0 ? size : -0.0f * size);
  };
  const float scale = static_cast<float>(g * U.h);
  const float ax = scale * against(x, U.uh), ay = scale * against(y, U.vh);
  const auto limited = [](float Amount, float Discharge) {
    const float size = std::fabs(Discharge), amount = std::fabs(Amount);
    const float m = std::isnan(amount) || size < amount ? size : amount;
    return Discharge > 0 ? m : (Discharge < 0 ? -m : 0.0f);
  };
  return {0, limited(ax, U.uh), limited(ay, U.vh)};
}

// The model over flat arrays, copied from a set-up flow model.
struct TMesh {
  // Cells.
  std::vector<TState> U;
  std::vector<TGradient> DeltaU, DeltaULim;
  std::vector<float> EdgeAreaInv, gcx, gcy, MinDist, HalfHeight, Drain, SignalSpeed;
  std::vector<double> AreaInvD;
  // The depth in Double of which U's is the rounding.
  std::vector<double> Depth;
  std::vector<std::array<int32_t, 3>> Faces, Neighbours;
  std::vector<std::array<int8_t, 3>> Signs;
  std::vector<std::array<float, 6>> FaceR;
  std::vector<int8_t> NeighbourCount;
  float n = 0;
  // Faces.
  std::vector<std::array<int32_t, 2>> FaceCells, FaceNodes;
  std::vector<std::array<float, 6>> FaceVector;
  std::vector<std::array<float, 4>> FaceNT;  // nx, ny, L, one-cell flag
  std::vector<std::array<float, 4>> FaceR01;
  std::vector<TGradient> FaceDU;
  std::vector<TState> FaceFlux;
  // Nodes.
  std::vector<TState> NodeU;
  std::vector<int32_t> NodeStart, NodeCells;
  std::vector<float> NodeWeights;
  float TimeDelta = 0;

  explicit TMesh(const TModel& Model) {
    const TListUSWElementFV& cells = Model.Cells;
    const int count = cells.Count();
    std::unordered_map<const void*, int32_t> cellIndex, faceIndex, nodeIndex;
    for (int k = 0; k < count; ++k) cellIndex[cells.Items(k)] = k;
    for (int i = 0; i < cells.Edges.Count(); ++i) faceIndex[cells.Edges.Items(i)] = i;
    for (int i = 0; i < Model.Nodes.Count(); ++i) nodeIndex[Model.Nodes.Items(i)] = i;
    n = static_cast<const TSf2DManning&>(*cells.Items(0)->Sf2D).n;
    for (int k = 0; k < count; ++k) {
      const TUSWElementFV& c = *cells.Items(k);
      U.push_back({c.h(), c.uh(), c.vh()});
      Depth.push_back(c.Depth());
      AreaInvD.push_back(c.AreaInv());
      EdgeAreaInv.push_back(static_cast<float>(c.EdgeAreaInv));
      gcx.push_back(c.gc.uh), gcy.push_back(c.gc.vh), MinDist.push_back(c.MinDist), HalfHeight.push_back(c.HalfHeight);
      std::array<int32_t, 3> faces{}, neighbours{-1, -1, -1};
      std::array<int8_t, 3> signs{};
      std::array<float, 6> r{};
      for (int i = 0; i < 3; ++i) {
        faces[i] = faceIndex.at(c.Edge[i].Edge);
        signs[i] = c.Edge[i].Sign;
        r[2 * i] = c.FaceR[i].x, r[2 * i + 1] = c.FaceR[i].y;
      }
      for (int i = 0; i < c.EdgeElementCount; ++i) neighbours[i] = cellIndex.at(c.UEdgeElements[i]);
      Faces.push_back(faces), Signs.push_back(signs), Neighbours.push_back(neighbours), FaceR.push_back(r);
      NeighbourCount.push_back(static_cast<int8_t>(c.EdgeElementCount));
    }
    DeltaU.resize(count), DeltaULim.resize(count), Drain.assign(count, 1), SignalSpeed.resize(count);
    for (int i = 0; i < cells.Edges.Count(); ++i) {
      const TFVEdge& e = *cells.Edges.Items(i);
      FaceCells.push_back({cellIndex.at(e.UElement[0]), e.OnBoundary() ? -1 : cellIndex.at(e.UElement[1])});
      FaceNodes.push_back({nodeIndex.at(e.UNode[0]), nodeIndex.at(e.UNode[1])});
      FaceVector.push_back({e.Vector[0].x, e.Vector[0].y, e.Vector[1].x, e.Vector[1].y, e.Vector[2].x, e.Vector[2].y});
      FaceNT.push_back({e.n.x, e.n.y, e.L, e.OnBoundary() ? 1.0f : 0.0f});
      FaceR01.push_back({e.r[0].x, e.r[0].y, e.r[1].x, e.r[1].y});
    }
    FaceDU.resize(FaceCells.size()), FaceFlux.resize(FaceCells.size());
    for (const TUSWNodeFV* node : Model.Nodes) {
      NodeU.push_back({node->h(), node->uh(), node->vh()});
      NodeStart.push_back(static_cast<int32_t>(NodeCells.size()));
      for (size_t j = 0; j < node->UElement.size(); ++j) {
        NodeCells.push_back(cellIndex.at(node->UElement[j]));
        NodeWeights.push_back(node->Weights()[j]);
      }
    }
    NodeStart.push_back(static_cast<int32_t>(NodeCells.size()));
    for (int k = 0; k < count; ++k) SignalSpeed[k] = Signal(U[k]);
    TimeDelta = SmallestTimeDelta();
  }

  float SmallestTimeDelta() const {
    float smallest = std::numeric_limits<float>::infinity();
    for (size_t k = 0; k < U.size(); ++k) {
      float fastest = SignalSpeed[k];
      for (int i = 0; i < NeighbourCount[k]; ++i) fastest = std::max(fastest, SignalSpeed[Neighbours[k][i]]);
      if (!(fastest > 0)) continue;
      // Forward Euler: the Courant number of the shorter of MinDist and half
      // the thinnest height.
      const double length = std::min(static_cast<double>(0.7f) * MinDist[k], static_cast<double>(0.7f) * HalfHeight[k]);
      const float limit = static_cast<float>(length / fastest);
      if (limit < smallest) smallest = limit;
    }
    return std::isinf(smallest) ? 1e-5f : smallest;
  }

  // The face state: none thinner than DryDepth, capped like any state.
  TState Reconstructed(int32_t Cell, float rx, float ry) const {
    const TState& u = U[Cell];
    if (!(u.h > DryDepth)) return {u.h, 0, 0};
    const TState f = Add(u, Dot(DeltaULim[Cell], rx, ry));
    return f.h > DryDepth ? Cap(f) : u;
  }

  void Step() {
    const double dt = TimeDelta;
    const size_t cellCount = U.size(), faceCount = FaceCells.size();
    // Gradient integrals over the diamonds.
    for (size_t e = 0; e < faceCount; ++e) {
      const TState N0 = NodeU[FaceNodes[e][0]], N1 = NodeU[FaceNodes[e][1]];
      const TState E0 = U[FaceCells[e][0]];
      const auto& v = FaceVector[e];
      if (FaceCells[e][1] >= 0) {
        const TState E1 = U[FaceCells[e][1]];
        FaceDU[e].x = Mul(0.5f, Add(Mul(v[1], Sub(E1, E0)), Mul(v[3], Sub(N0, N1))));
        FaceDU[e].y = Mul(0.5f, Add(Mul(v[0], Sub(E0, E1)), Mul(v[2], Sub(N1, N0))));
      } else {
        FaceDU[e].x = Mul(0.5f, Add(Add(Mul(v[1], N0), Mul(v[3], E0)), Mul(v[5], N1)));
        FaceDU[e].y = Mul(-0.5f, Add(Add(Mul(v[0], N0), Mul(v[2], E0)), Mul(v[4], N1)));
      }
    }
    // Cell gradients.
    for (size_t k = 0; k < cellCount; ++k) {
      TGradient sum{};
      for (int i = 0; i < 3; ++i) {
        const TGradient& d = FaceDU[Faces[k][i]];
        sum.x = Add(sum.x, d.x), sum.y = Add(sum.y, d.y);
      }
      DeltaU[k] = {Mul(EdgeAreaInv[k], sum.x), Mul(EdgeAreaInv[k], sum.y)};
    }
    // Limited gradients, no face below zero.
    for (size_t k = 0; k < cellCount; ++k) {
      double gw[3] = {0, 0, 0};
      TGradient d[3]{};
      for (int i = 0; i < NeighbourCount[k]; ++i) {
        d[i] = DeltaU[Neighbours[k][i]];
        gw[i] = SqrMagnitude(d[i].x) + SqrMagnitude(d[i].y);
      }
      const double a = static_cast<float>(1.0 / (gw[0] * gw[0] + gw[1] * gw[1] + gw[2] * gw[2] + 3e-5));
      const float w0 = static_cast<float>(a * (gw[1] * gw[2] + 1e-5)), w1 = static_cast<float>(a * (gw[0] * gw[2] + 1e-5)),
                  w2 = static_cast<float>(a * (gw[0] * gw[1] + 1e-5));
      TGradient lim{Add(Add(Mul(w0, d[0].x), Mul(w1, d[1].x)), Mul(w2, d[2].x)),
                    Add(Add(Mul(w0, d[0].y), Mul(w1, d[1].y)), Mul(w2, d[2].y))};
      const TState& u = U[k];
      if (u.h > 0) {
        float lowest = u.h;
        for (int i = 0; i < 3; ++i) lowest = std::min(lowest, Add(u, Dot(lim, FaceR[k][2 * i], FaceR[k][2 * i + 1])).h);
        if (lowest < 0) {
          const float scale = static_cast<float>(u.h / (static_cast<double>(u.h) - lowest));
          lim = {Mul(scale, lim.x), Mul(scale, lim.y)};
        }
      }
      DeltaULim[k] = lim;
    }
    // Fluxes.
    for (size_t e = 0; e < faceCount; ++e) {
      const auto& nt = FaceNT[e];
      const auto& r = FaceR01[e];
      const TState L = Reconstructed(FaceCells[e][0], r[0], r[1]);
      const TState flux = FaceCells[e][1] >= 0 ? HLL(L, Reconstructed(FaceCells[e][1], r[2], r[3]), nt[0], nt[1])
                                               : Wall(L, nt[0], nt[1]);
      FaceFlux[e] = Mul(nt[2], flux);
    }
    // Drain shares.
    bool drains = false;
    for (size_t k = 0; k < cellCount; ++k) {
      Drain[k] = 1;
      float outflow = 0;
      for (int i = 0; i < 3; ++i) {
        const float out = Signs[k][i] > 0 ? FaceFlux[Faces[k][i]].h : -FaceFlux[Faces[k][i]].h;
        if (out > 0) outflow += out;
      }
      if (!(outflow > 0)) continue;
      const double drawn = static_cast<double>(outflow) * AreaInvD[k] * dt;
      const double held = U[k].h > 0 ? U[k].h * (1 - 1e-5) : 0.0;
      if (drawn <= held) continue;
      Drain[k] = static_cast<float>(held / drawn);
      drains = true;
    }
    if (drains)
      for (size_t e = 0; e < faceCount; ++e) {
        const float F = FaceFlux[e].h;
        const float share = F > 0 ? Drain[FaceCells[e][0]] : (F < 0 && FaceCells[e][1] >= 0 ? Drain[FaceCells[e][1]] : 1.0f);
        if (share < 1) FaceFlux[e] = Mul(share, FaceFlux[e]);
      }
    // The cells: friction, then the fluxes and the bed slope.
    const float dtf = static_cast<float>(dt);
    for (size_t k = 0; k < cellCount; ++k) {
      TState u = Cap(Sub(U[k], Friction(U[k], n, dtf)));
      // The update in Double from the depth in Double, rounded once.
      double R[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        const double s = Signs[k][i];
        const TState& F = FaceFlux[Faces[k][i]];
        R[0] += s * F.h, R[1] += s * F.uh, R[2] += s * F.vh;
      }
      const double minusAreaInv = -AreaInvD[k];
      const TState So{u.h * 0.0f, u.h * gcx[k], u.h * gcy[k]};
      const double depth = static_cast<float>(Depth[k]) == u.h ? Depth[k] : static_cast<double>(u.h);
      Depth[k] = depth + (minusAreaInv * R[0] + So.h) * dt;
      U[k] = Cap({static_cast<float>(Depth[k]), static_cast<float>(u.uh + (minusAreaInv * R[1] + So.uh) * dt),
                  static_cast<float>(u.vh + (minusAreaInv * R[2] + So.vh) * dt)});
      SignalSpeed[k] = Signal(U[k]);
    }
    // Node states.
    for (size_t i = 0; i + 1 < NodeStart.size(); ++i) {
      TState sum{0, 0, 0};
      for (int32_t j = NodeStart[i]; j < NodeStart[i + 1]; ++j) sum = Add(sum, Mul(NodeWeights[j], U[NodeCells[j]]));
      NodeU[i] = Cap(sum);
    }
    TimeDelta = SmallestTimeDelta();
  }
};

}  // namespace Peer

// The first difference between our states and the peer's, as text ("" when
// they agree to the bit).
std::string Difference(const TModel& Model, const Peer::TMesh& Mesh) {
  Model.Cells.WriteBack();
  for (int k = 0; k < Model.Cells.Count(); ++k) {
    const TU2D& a = Model.Cells.Items(k)->U();
    const Peer::TState& b = Mesh.U[static_cast<size_t>(k)];
    if (std::memcmp(&a, &b, sizeof a) != 0) {
      char text[200];
      std::snprintf(text, sizeof text, "cell %d: (%.9g, %.9g, %.9g) against (%.9g, %.9g, %.9g)", k, a.h, a.uh, a.vh, b.h,
                    b.uh, b.vh);
      return text;
    }
  }
  if (Model.Cells.TimeDelta != Mesh.TimeDelta) return "time step";
  return "";
}

void BM_FlowStep(benchmark::State& State) {
  const int type = static_cast<int>(State.range(0));
  SetCPUCount(1);
  TModel model(Scheme(type));
  model.Step();
  BenchPairs::TTimer timer(std::string("flow step, 1 thread, ") + SchemeName(type), BenchPairs::sOurs);
  for (auto _ : State) model.Step();
  timer.Done(State);
  State.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(model.Cells.Count()) * State.iterations(), benchmark::Counter::kIsRate);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_FlowStepPeer(benchmark::State& State) {
  SetCPUCount(1);
  TModel model(Scheme(0));
  Peer::TMesh mesh(model);
  // The same states after a few steps, or the pair means nothing.
  for (int i = 0; i < 3; ++i) {
    model.Step();
    mesh.Step();
  }
  const std::string difference = Difference(model, mesh);
  if (!difference.empty()) State.SkipWithError(("the hand loop's states differ: " + difference).c_str());
  BenchPairs::TTimer timer("flow step, 1 thread, Euler", BenchPairs::sPeer);
  for (auto _ : State) mesh.Step();
  timer.Done(State);
  State.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(mesh.U.size()) * State.iterations(), benchmark::Counter::kIsRate);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowStepPeer)->Unit(benchmark::kMillisecond)->MinTime(3);

// Wall-clock rate of the Euler step on n threads. Before timing, 1, 2, 4
// and 8 threads must give the same states to the bit.
void BM_FlowStepThreads(benchmark::State& State) {
  const int threads = static_cast<int>(State.range(0));
  static const std::vector<uint64_t> digests = [] {
    std::vector<uint64_t> result;
    for (int n : {1, 2, 4, 8}) {
      SetCPUCount(n);
      TModel model(Scheme(0));
      for (int i = 0; i < 5; ++i) model.Step();
      result.push_back(model.Digest());
    }
    return result;
  }();
  if (std::count(digests.begin(), digests.end(), digests[0]) != static_cast<std::ptrdiff_t>(digests.size()))
    State.SkipWithError("thread counts give different states");
  SetCPUCount(threads);
  TModel model(Scheme(0));
  model.Step();
  for (auto _ : State) model.Step();
  State.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(model.Cells.Count()) * State.iterations(), benchmark::Counter::kIsRate);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowStepThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace FlowBench
