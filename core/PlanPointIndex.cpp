#include "core/PlanPointIndex.h"

#include <algorithm>
#include <array>

namespace PlanPointIndexBuild {
// Points per leaf: few enough that a leaf is scanned in a few cache lines.
constexpr int32_t LeafSize = 8;
}  // namespace PlanPointIndexBuild

void TPlanPointIndex::Clear() {
  FPoints.clear();
  FPoints.shrink_to_fit();
  FNodes.clear();
  FNodes.shrink_to_fit();
  FCount = 0;
}

void TPlanPointIndex::Build(const std::vector<double>& X, const std::vector<double>& Y) {
  Clear();
  FCount = static_cast<int>(std::min(X.size(), Y.size()));
  FPoints.reserve(static_cast<size_t>(FCount));
  for (int32_t i = 0; i < FCount; ++i)
    if (std::isfinite(X[static_cast<size_t>(i)]) && std::isfinite(Y[static_cast<size_t>(i)]))
      FPoints.push_back({X[static_cast<size_t>(i)], Y[static_cast<size_t>(i)], i});
  if (FPoints.empty()) return;
  FNodes.reserve(2 * FPoints.size() / PlanPointIndexBuild::LeafSize + 2);
  BuildNode(0, static_cast<int32_t>(FPoints.size()));
}

int32_t TPlanPointIndex::BuildNode(int32_t Begin, int32_t End) {
  TNode node{};
  node.MinX = node.MinY = std::numeric_limits<double>::infinity();
  node.MaxX = node.MaxY = -std::numeric_limits<double>::infinity();
  node.MinIndex = std::numeric_limits<int32_t>::max();
  for (int32_t i = Begin; i < End; ++i) {
    const TPoint& p = FPoints[static_cast<size_t>(i)];
    node.MinX = std::min(node.MinX, p.X);
    node.MaxX = std::max(node.MaxX, p.X);
    node.MinY = std::min(node.MinY, p.Y);
    node.MaxY = std::max(node.MaxY, p.Y);
    node.MinIndex = std::min(node.MinIndex, p.Index);
  }
  node.Begin = Begin;
  node.End = End;
  node.Left = node.Right = -1;
  const auto self = static_cast<int32_t>(FNodes.size());
  FNodes.push_back(node);
  if (End - Begin <= PlanPointIndexBuild::LeafSize) return self;

  // Split at the median of the wider side, so every level halves the points
  // whatever their spread (clusters, duplicates, lines).
  const bool alongX = node.MaxX - node.MinX >= node.MaxY - node.MinY;
  const int32_t middle = Begin + (End - Begin) / 2;
  const auto first = FPoints.begin();
  std::nth_element(first + Begin, first + middle, first + End,
                   [alongX](const TPoint& a, const TPoint& b) { return alongX ? a.X < b.X : a.Y < b.Y; });
  const int32_t left = BuildNode(Begin, middle);
  const int32_t right = BuildNode(middle, End);
  FNodes[static_cast<size_t>(self)].Left = left;
  FNodes[static_cast<size_t>(self)].Right = right;
  return self;
}

float TPlanPointIndex::LowerBound(const TNode& Node, double QX, double QY) {
  // Each step is a monotone rounding of a quantity that is at most the same
  // quantity for any point of the box, so the bound never exceeds a point's
  // rounded distance.
  const double dx = QX < Node.MinX ? Node.MinX - QX : (QX > Node.MaxX ? QX - Node.MaxX : 0.0);
  const double dy = QY < Node.MinY ? Node.MinY - QY : (QY > Node.MaxY ? QY - Node.MaxY : 0.0);
  return static_cast<float>(dx * dx + dy * dy);
}

TPlanPointIndex::TNearest TPlanPointIndex::Nearest(double QX, double QY) const {
  TNearest best;
  if (FNodes.empty() || !std::isfinite(QX) || !std::isfinite(QY)) return best;
  // A node is worth a visit while it may hold a point that beats the best:
  // a nearer one, or an equally near one with a lower index.
  auto mayBeat = [&best](float Bound, int32_t MinIndex) {
    return Bound < best.DistSqr || (Bound == best.DistSqr && MinIndex < best.Index);
  };
  // The tree is balanced, so its depth stays below 64 for any list that fits
  // in memory; one entry per level is pending at most, plus the root.
  std::array<int32_t, 128> stack{};
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const TNode& node = FNodes[static_cast<size_t>(stack[--top])];
    if (!mayBeat(LowerBound(node, QX, QY), node.MinIndex)) continue;
    if (node.Left < 0) {
      for (int32_t i = node.Begin; i < node.End; ++i) {
        const TPoint& p = FPoints[static_cast<size_t>(i)];
        const auto d = static_cast<float>(PlanDistSqr(p.X, p.Y, QX, QY));
        if (d < best.DistSqr || (d == best.DistSqr && p.Index < best.Index)) {
          best.DistSqr = d;
          best.Index = p.Index;
        }
      }
      continue;
    }
    const TNode& left = FNodes[static_cast<size_t>(node.Left)];
    const TNode& right = FNodes[static_cast<size_t>(node.Right)];
    // The nearer child is searched first: its answer prunes the other.
    if (LowerBound(left, QX, QY) <= LowerBound(right, QX, QY)) {
      stack[top++] = node.Right;
      stack[top++] = node.Left;
    } else {
      stack[top++] = node.Left;
      stack[top++] = node.Right;
    }
  }
  return best;
}
