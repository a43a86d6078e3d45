// A static index of plan points (a k-d tree) that finds the point nearest to
// a location with exactly the answers of a linear scan over the points in
// index order that keeps a point only when it is strictly nearer: distances
// are PlanDistSqr (computed in double precision, rounded to single
// precision, so distinct points often tie), among equal distances the lowest
// index wins, and a point whose distance is NaN or infinite never wins.
// Drawable lists answer nearest-item questions on mouse moves through it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The squared plan distance from (QX, QY) to (X, Y), in double precision and
// rounded to single precision. Every nearest-item search of the program
// measures with this one routine, so the index and the scans agree to the bit.
inline double PlanDistSqr(double X, double Y, double QX, double QY) {
  const double dx = X - QX;
  const double dy = Y - QY;
  return static_cast<float>(dx * dx + dy * dy);
}

class TPlanPointIndex {
 public:
  struct TNearest {
    int Index = -1;  // -1: no point has a finite distance
    float DistSqr = std::numeric_limits<float>::infinity();
  };

  // Indexes point i at (X[i], Y[i]); points with a coordinate that is not
  // finite are left out (they can never be nearest to a finite location).
  // Linear in the number of points: they are ordered along a Z curve and
  // grouped into leaves, and the boxes are joined from the leaves up. A
  // rebuild reuses the memory of the last build.
  void Build(const std::vector<double>& X, const std::vector<double>& Y);
  // Empties the index and frees its memory.
  void Clear();

  // The nearest point to (QX, QY) as the linear scan would answer it; none
  // for a location that is not finite.
  TNearest Nearest(double QX, double QY) const;

  // The number of points given to Build, indexed or not.
  int Count() const { return FCount; }

 private:
  struct TPoint {
    double X, Y;
    int32_t Index;
  };
  // A box of points and the lowest point index in it. Node 1 is the root,
  // node i has the children 2i and 2i + 1, and nodes from FLeafStart on are
  // leaves of LeafSize points in curve order (empty boxes pad the last).
  struct TNode {
    double MinX, MinY, MaxX, MaxY;
    int32_t MinIndex;
  };

  // Single precision lower bound of the distance from (QX, QY) to any point
  // of the node, never above what PlanDistSqr gives for one of them.
  static float LowerBound(const TNode& Node, double QX, double QY);

  std::vector<TPoint> FPoints;
  std::vector<TNode> FNodes;
  size_t FLeafStart = 0;
  int FCount = 0;
  // Sort keys and their points, and the sort's second buffers, kept for
  // the next build.
  std::vector<uint64_t> FKeys, FKeysSorted;
  std::vector<uint32_t> FOrder, FOrderSorted;
};
