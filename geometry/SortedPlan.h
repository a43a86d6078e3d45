// Plan look-ups over points sorted by x, then y (NaN last in each): the
// points within a tolerance of a position in x and in y. Points sharing an
// x form a run sorted by y, so each run near the position is searched by
// bisection: a survey grid (whole columns at one x) costs O(log n) per run,
// not a walk along the column.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/SysUtils.h"

class TSortedPlan {
 public:
  // X and Y must be sorted as said above.
  TSortedPlan(std::vector<double> AX, std::vector<double> AY) : X(std::move(AX)), Y(std::move(AY)) {
    const auto n = static_cast<int64_t>(X.size());
    RunEnd.resize(X.size());
    for (int64_t i = n - 1; i >= 0; --i)
      RunEnd[static_cast<size_t>(i)] =
          i + 1 < n && X[static_cast<size_t>(i)] == X[static_cast<size_t>(i) + 1] ? RunEnd[static_cast<size_t>(i) + 1]
                                                                                   : i + 1;
  }

  int64_t Count() const { return static_cast<int64_t>(X.size()); }
  // The first point whose x can be within Epsilon of x.
  int64_t LowerBound(double x, double Epsilon) const {
    return std::lower_bound(X.begin(), X.end(), x - 2 * Epsilon, [](double a, double b) { return a < b; }) - X.begin();
  }

  // Calls Found(j) for every point j from First on whose x and y are each
  // the same as (x, y) within Epsilon, in increasing order of j; stops early
  // when Found answers False.
  template <class F>
  void ForEachNear(double x, double y, double Epsilon, int64_t First, F&& Found) const {
    if (std::isnan(x) || std::isnan(y)) return;
    const int64_t n = Count();
    for (int64_t start = First; start < n;) {
      const double xs = X[static_cast<size_t>(start)];
      if (std::isnan(xs) || (xs > x && xs - x > Epsilon)) return;
      const int64_t stop = RunEnd[static_cast<size_t>(start)];
      if (SameValue(xs, x, Epsilon)) {
        // Bisection to just below the window; the exact test decides.
        auto from = std::lower_bound(Y.begin() + start, Y.begin() + stop, y - 2 * Epsilon,
                                     [](double a, double b) { return a < b; });
        for (int64_t j = from - Y.begin(); j < stop; ++j) {
          const double yj = Y[static_cast<size_t>(j)];
          if (std::isnan(yj) || (yj > y && yj - y > Epsilon)) break;
          if (SameValue(yj, y, Epsilon) && !Found(j)) return;
        }
      }
      start = stop;
    }
  }

  std::vector<double> X, Y;
  std::vector<int64_t> RunEnd;
};
