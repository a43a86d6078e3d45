// The peer of the deposition benchmarks: a minimal hand loop of one beach
// over a TIN held in plain flat arrays (positions, elevations, corners, each
// node's triangles), doing the arithmetic the run does on its own arrays:
// the triangle holding the discharge point found by a walk, a wave
// breadth-first from its first corner over the triangles, each node met
// raised to the beach elevation at its straight plan distance from the
// discharge point where that is above it (the beach's reach ends where it
// meets the ground), and the fill of every triangle with a raised corner
// from its real corners (plan area times mean rise), split at the pond's
// elevation into what lies above and below it.
//
// The beach is the linear one of the run's general profile, in the run's
// precision (the distance and the elevation in single precision), so that
// both raise every node to the same elevation; LinearBeach says so first
// against the material's own profile. What the hand loop leaves out: rays
// round what hides ground from the discharge point (the terrains the
// benchmarks pair it on hide nothing, or the benchmark says what is
// counted), the profile iteration (a linear profile is done in one beach),
// and the objects (the run loads its arrays from them and writes the
// elevations back).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/Node3D.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"

namespace HandBeach {

struct TTin {
  // The nodes in list order, the triangles in list order over them, and
  // node N's triangles Triangles[First[N] .. First[N + 1]).
  void Read(const TListNode3D& Nodes, const TListElementSurface& Elements) {
    std::unordered_map<const TNode3D*, int32_t> index;
    for (int n = 0; n < Nodes.Count(); ++n) {
      const TNode3D* node = Nodes.GetNode(n);
      index[node] = n;
      X.push_back(node->CoOrd.x);
      Y.push_back(node->CoOrd.y);
      Z.push_back(node->CoOrd.z);
    }
    First.assign(X.size() + 1, 0);
    for (int t = 0; t < Elements.Count(); ++t) {
      const TElementSurface* e = Elements.GetElement(t);
      std::array<int32_t, 3> c{};
      for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(k)] = index.at(e->Node(k));
      Corners.push_back(c);
      for (const int32_t n : c) ++First[static_cast<std::size_t>(n) + 1];
    }
    for (std::size_t n = 0; n < X.size(); ++n) First[n + 1] += First[n];
    Triangles.resize(static_cast<std::size_t>(First.back()));
    std::vector<int32_t> fill(First.begin(), First.end() - 1);
    for (std::size_t t = 0; t < Corners.size(); ++t)
      for (const int32_t n : Corners[t]) Triangles[static_cast<std::size_t>(fill[static_cast<std::size_t>(n)]++)] = static_cast<int32_t>(t);
  }

  // The triangle holding (Px, Py), walked to from triangle 0 (counter-
  // clockwise triangles): across the first side the point lies beyond to
  // the triangle on its other side; -1 when the walk leaves the TIN.
  int32_t Locate(double Px, double Py) const {
    int32_t t = 0;
    for (std::size_t step = 0; step <= Corners.size(); ++step) {
      const std::array<int32_t, 3>& c = Corners[static_cast<std::size_t>(t)];
      int32_t next = t;
      for (int k = 0; k < 3 && next == t; ++k) {
        const auto a = static_cast<std::size_t>(c[static_cast<std::size_t>(k)]);
        const auto b = static_cast<std::size_t>(c[static_cast<std::size_t>((k + 1) % 3)]);
        if ((X[b] - X[a]) * (Py - Y[a]) - (Y[b] - Y[a]) * (Px - X[a]) >= 0) continue;
        next = -1;
        for (int32_t i = First[a]; i < First[a + 1]; ++i) {
          const int32_t u = Triangles[static_cast<std::size_t>(i)];
          const std::array<int32_t, 3>& d = Corners[static_cast<std::size_t>(u)];
          if (u != t && (d[0] == static_cast<int32_t>(b) || d[1] == static_cast<int32_t>(b) || d[2] == static_cast<int32_t>(b))) next = u;
        }
      }
      if (next == t || next < 0) return next;
      t = next;
    }
    return -1;
  }

  std::vector<double> X, Y, Z;
  std::vector<std::array<int32_t, 3>> Corners;
  std::vector<int32_t> First, Triangles;
};

// The run's linear beach below Head at a plan distance: the distance and the
// head in single precision, the fall in double, the elevation rounded to
// single precision.
inline double LinearBeach(double Distance, float Head, double Slope) {
  return static_cast<float>(static_cast<double>(Head) - static_cast<double>(static_cast<float>(Distance)) * Slope);
}

// What one beach laid: its volume above and below the pond's elevation.
struct TFill {
  double Above = 0, Below = 0;
};

// The beaches over one TIN: the elevations now and what a beach keeps of
// each node, one record a node (what the wave reads of a node at once lies
// together), kept from one beach to the next.
class TBeach {
 public:
  explicit TBeach(const TTin& ATin) : Tin(ATin) {}

  // Every node back to Ground (by node).
  void Reset(const std::vector<double>& Ground) {
    FNodes.resize(Tin.X.size());
    FFilled.assign(Tin.Corners.size(), 0);
    for (std::size_t n = 0; n < FNodes.size(); ++n) FNodes[n] = {Tin.X[n], Tin.Y[n], Ground[n], 0, 0};
    FEpoch = 0;
  }
  double Z(int32_t N) const { return FNodes[static_cast<std::size_t>(N)].Z; }

  // One beach from the discharge point (Dx, Dy) with head Head, its wave
  // from node Root.
  TFill Run(int32_t Root, double Dx, double Dy, float Head, double Slope, double Pond) {
    ++FEpoch;
    FRaised.clear();
    const auto meet = [&](int32_t N) {
      TNode& node = FNodes[static_cast<std::size_t>(N)];
      if (node.Seen == FEpoch) return;
      node.Seen = FEpoch;
      const double dx = node.X - Dx, dy = node.Y - Dy;
      const double e = LinearBeach(std::sqrt(dx * dx + dy * dy), Head, Slope);
      if (!(e > node.Z)) return;
      node.Rise = e - node.Z;
      node.Z = e;
      FRaised.push_back(N);
    };
    meet(Root);
    for (std::size_t i = 0; i < FRaised.size(); ++i) {
      const auto n = static_cast<std::size_t>(FRaised[i]);
      for (int32_t k = Tin.First[n]; k < Tin.First[n + 1]; ++k)
        for (const int32_t c : Tin.Corners[static_cast<std::size_t>(Tin.Triangles[static_cast<std::size_t>(k)])]) meet(c);
    }
    TFill fill;
    for (const int32_t n : FRaised)
      for (int32_t k = Tin.First[static_cast<std::size_t>(n)]; k < Tin.First[static_cast<std::size_t>(n) + 1]; ++k) {
        const auto t = static_cast<std::size_t>(Tin.Triangles[static_cast<std::size_t>(k)]);
        if (FFilled[t] == FEpoch) continue;
        FFilled[t] = FEpoch;
        AddTriangle(Tin.Corners[t], Pond, fill);
      }
    for (const int32_t n : FRaised) FNodes[static_cast<std::size_t>(n)].Rise = 0;
    return fill;
  }

 private:
  struct TNode {
    double X, Y, Z;
    // What this beach raised it by (0 where it did not).
    double Rise;
    // The last beach that met it.
    uint32_t Seen;
  };

  // The prism between the triangle before and now; a triangle across the
  // pond's elevation is cut there, the rise linear over it.
  void AddTriangle(const std::array<int32_t, 3>& C, double Pond, TFill& Fill) const {
    double x[3], y[3], z[3], r[3];
    for (int k = 0; k < 3; ++k) {
      const TNode& node = FNodes[static_cast<std::size_t>(C[static_cast<std::size_t>(k)])];
      x[k] = node.X;
      y[k] = node.Y;
      z[k] = node.Z;
      r[k] = node.Rise;
    }
    const double area = 0.5 * std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]));
    const double volume = area * (r[0] + r[1] + r[2]) / 3;
    if (z[0] >= Pond && z[1] >= Pond && z[2] >= Pond) {
      Fill.Above += volume;
      return;
    }
    if (z[0] <= Pond && z[1] <= Pond && z[2] <= Pond) {
      Fill.Below += volume;
      return;
    }
    // The part at or above the pond: a triangle or a quadrilateral, its
    // volume a fan of prisms from its first corner.
    double px[4], py[4], pr[4];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
      const int j = (k + 1) % 3;
      if (z[k] >= Pond) {
        px[count] = x[k], py[count] = y[k], pr[count] = r[k];
        ++count;
      }
      if ((z[k] - Pond) * (z[j] - Pond) < 0) {
        const double s = (Pond - z[k]) / (z[j] - z[k]);
        px[count] = x[k] + s * (x[j] - x[k]), py[count] = y[k] + s * (y[j] - y[k]), pr[count] = r[k] + s * (r[j] - r[k]);
        ++count;
      }
    }
    double above = 0;
    for (int k = 1; k + 1 < count; ++k) {
      const double a = 0.5 * std::fabs((px[k] - px[0]) * (py[k + 1] - py[0]) - (py[k] - py[0]) * (px[k + 1] - px[0]));
      above += a * (pr[0] + pr[k] + pr[k + 1]) / 3;
    }
    Fill.Above += above;
    Fill.Below += volume - above;
  }

  const TTin& Tin;
  std::vector<TNode> FNodes;
  std::vector<uint32_t> FFilled;
  uint32_t FEpoch = 0;
  std::vector<int32_t> FRaised;
};

}  // namespace HandBeach
