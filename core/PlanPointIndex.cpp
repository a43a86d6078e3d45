#include "core/PlanPointIndex.h"

#include <algorithm>
#include <array>
#include <utility>

namespace PlanPointIndexBuild {
// Points per leaf: few enough that a leaf is scanned in a few cache lines.
constexpr size_t LeafSize = 8;

// The bits of V spread to the even bit positions of a 64-bit word.
uint64_t SpreadBits(uint32_t V) {
  uint64_t x = V;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
  x = (x | (x << 2)) & 0x3333333333333333ull;
  x = (x | (x << 1)) & 0x5555555555555555ull;
  return x;
}

// A coordinate as a 32-bit step across the range from Min over Width.
uint32_t Quantise(double Value, double Min, double Width) {
  if (!(Width > 0)) return 0;
  const double t = (Value - Min) / Width * 4294967295.0;
  return static_cast<uint32_t>(std::clamp(t, 0.0, 4294967295.0));
}

// Sorts Order by the bits of Keys from bit 24 up (eight at a time), using
// KeysSorted and OrderSorted as the second buffers. The lowest bits only
// order points closer than a millionth of the range, which any order of a
// leaf serves as well.
void RadixSort(std::vector<uint64_t>& Keys, std::vector<uint32_t>& Order, std::vector<uint64_t>& KeysSorted,
               std::vector<uint32_t>& OrderSorted) {
  const size_t n = Keys.size();
  KeysSorted.resize(n);
  OrderSorted.resize(n);
  std::array<uint32_t, 256> count{};
  for (int shift = 24; shift < 64; shift += 8) {
    count.fill(0);
    for (uint64_t key : Keys) ++count[(key >> shift) & 0xFF];
    uint32_t sum = 0;
    for (uint32_t& c : count) sum += std::exchange(c, sum);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t at = count[(Keys[i] >> shift) & 0xFF]++;
      KeysSorted[at] = Keys[i];
      OrderSorted[at] = Order[i];
    }
    Keys.swap(KeysSorted);
    Order.swap(OrderSorted);
  }
}
}  // namespace PlanPointIndexBuild

void TPlanPointIndex::Clear() {
  *this = TPlanPointIndex();
}

void TPlanPointIndex::Build(const std::vector<double>& X, const std::vector<double>& Y) {
  using namespace PlanPointIndexBuild;
  FPoints.clear();
  FNodes.clear();
  FLeafStart = 0;
  FCount = static_cast<int>(std::min(X.size(), Y.size()));
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  size_t n = 0;
  for (size_t i = 0; i < static_cast<size_t>(FCount); ++i) {
    if (!std::isfinite(X[i]) || !std::isfinite(Y[i])) continue;
    ++n;
    minX = std::min(minX, X[i]);
    maxX = std::max(maxX, X[i]);
    minY = std::min(minY, Y[i]);
    maxY = std::max(maxY, Y[i]);
  }
  if (n == 0) return;

  // Z-curve order keeps each leaf, and each node above it, compact.
  FKeys.clear();
  FOrder.clear();
  for (size_t i = 0; i < static_cast<size_t>(FCount); ++i) {
    if (!std::isfinite(X[i]) || !std::isfinite(Y[i])) continue;
    FKeys.push_back(SpreadBits(Quantise(X[i], minX, maxX - minX)) | (SpreadBits(Quantise(Y[i], minY, maxY - minY)) << 1));
    FOrder.push_back(static_cast<uint32_t>(i));
  }
  RadixSort(FKeys, FOrder, FKeysSorted, FOrderSorted);
  FPoints.resize(n);
  for (size_t i = 0; i < n; ++i) FPoints[i] = {X[FOrder[i]], Y[FOrder[i]], static_cast<int32_t>(FOrder[i])};

  size_t leaves = 1;
  while (leaves * LeafSize < n) leaves *= 2;
  FLeafStart = leaves;
  const TNode empty{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    std::numeric_limits<int32_t>::max()};
  FNodes.assign(2 * leaves, empty);
  for (size_t leaf = 0; leaf < leaves; ++leaf) {
    TNode& node = FNodes[leaves + leaf];
    for (size_t i = leaf * LeafSize; i < std::min(n, (leaf + 1) * LeafSize); ++i) {
      const TPoint& p = FPoints[i];
      node.MinX = std::min(node.MinX, p.X);
      node.MaxX = std::max(node.MaxX, p.X);
      node.MinY = std::min(node.MinY, p.Y);
      node.MaxY = std::max(node.MaxY, p.Y);
      node.MinIndex = std::min(node.MinIndex, p.Index);
    }
  }
  for (size_t i = leaves - 1; i >= 1; --i) {
    const TNode& a = FNodes[2 * i];
    const TNode& b = FNodes[2 * i + 1];
    FNodes[i] = {std::min(a.MinX, b.MinX), std::min(a.MinY, b.MinY), std::max(a.MaxX, b.MaxX),
                 std::max(a.MaxY, b.MaxY), std::min(a.MinIndex, b.MinIndex)};
  }
}

float TPlanPointIndex::LowerBound(const TNode& Node, double QX, double QY) {
  // Each step is a monotone rounding of a quantity that is at most the same
  // quantity for any point of the box, so the bound never exceeds a point's
  // rounded distance. An empty box is infinitely far.
  const double dx = QX < Node.MinX ? Node.MinX - QX : (QX > Node.MaxX ? QX - Node.MaxX : 0.0);
  const double dy = QY < Node.MinY ? Node.MinY - QY : (QY > Node.MaxY ? QY - Node.MaxY : 0.0);
  return static_cast<float>(dx * dx + dy * dy);
}

TPlanPointIndex::TNearest TPlanPointIndex::Nearest(double QX, double QY) const {
  using namespace PlanPointIndexBuild;
  TNearest best;
  if (FNodes.empty() || !std::isfinite(QX) || !std::isfinite(QY)) return best;
  // A node is worth a visit while it may hold a point that beats the best:
  // a nearer one, or an equally near one with a lower index.
  auto mayBeat = [&best](float Bound, int32_t MinIndex) {
    return Bound < best.DistSqr || (Bound == best.DistSqr && MinIndex < best.Index);
  };
  // One entry per level is pending at most, plus the root: the tree of a
  // list that fits in memory is far less than 64 levels deep.
  std::array<size_t, 128> stack{};
  int top = 0;
  stack[top++] = 1;
  const size_t n = FPoints.size();
  while (top > 0) {
    const size_t at = stack[--top];
    const TNode& node = FNodes[at];
    if (!mayBeat(LowerBound(node, QX, QY), node.MinIndex)) continue;
    if (at >= FLeafStart) {
      const size_t first = (at - FLeafStart) * LeafSize;
      for (size_t i = first; i < std::min(n, first + LeafSize); ++i) {
        const TPoint& p = FPoints[i];
        const auto d = static_cast<float>(PlanDistSqr(p.X, p.Y, QX, QY));
        if (d < best.DistSqr || (d == best.DistSqr && p.Index < best.Index)) {
          best.DistSqr = d;
          best.Index = p.Index;
        }
      }
      continue;
    }
    // The nearer child is searched first: its answer prunes the other.
    const size_t left = 2 * at, right = 2 * at + 1;
    if (LowerBound(FNodes[left], QX, QY) <= LowerBound(FNodes[right], QX, QY)) {
      stack[top++] = right;
      stack[top++] = left;
    } else {
      stack[top++] = left;
      stack[top++] = right;
    }
  }
  return best;
}
