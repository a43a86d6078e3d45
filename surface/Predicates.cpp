#include "surface/Predicates.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

// Expansion arithmetic: a number is held as a sum of doubles ordered by
// increasing magnitude that do not overlap bit for bit, so that the sum is
// exact and its last (largest) component carries its sign. Components that
// come out zero are dropped, so exact small products (grid spacing of whole
// metres, differences that Sterbenz's lemma makes exact at map coordinates)
// keep the expansions one or two doubles long and the exact path cheap.
//
// This file is compiled without contraction of a * b + c into one fused
// operation (see surface/CMakeLists.txt): the error-free transformations
// below rely on each operation being rounded once.
namespace {

inline void PredTwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

// Needs |a| >= |b| (or a zero).
inline void PredFastTwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  y = b - (x - a);
}

inline void PredTwoDiff(double a, double b, double& x, double& y) {
  x = a - b;
  const double bv = a - x;
  const double av = x + bv;
  y = (a - av) + (bv - b);
}

inline void PredTwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
#ifdef __FMA__
  y = std::fma(a, b, -x);
#else
  // Dekker's product: each factor split into two halves of 26 bits.
  constexpr double splitter = 134217729.0;  // 2^27 + 1
  double c = splitter * a;
  const double ahi = c - (c - a), alo = a - ahi;
  c = splitter * b;
  const double bhi = c - (c - b), blo = b - bhi;
  const double err1 = x - ahi * bhi;
  const double err2 = err1 - alo * bhi;
  const double err3 = err2 - ahi * blo;
  y = alo * blo - err3;
#endif
}

// a - b as an expansion of one or two components.
inline int PredDifference(double a, double b, double* h) {
  double x, y;
  PredTwoDiff(a, b, x, y);
  if (y == 0) {
    h[0] = x;
    return 1;
  }
  h[0] = y, h[1] = x;
  return 2;
}

// h = e * b; h holds at least 2 * ne components.
int PredScale(const double* e, int ne, double b, double* h) {
  double q, hh;
  PredTwoProduct(e[0], b, q, hh);
  int n = 0;
  if (hh != 0) h[n++] = hh;
  for (int i = 1; i < ne; ++i) {
    double p1, p0, sum;
    PredTwoProduct(e[i], b, p1, p0);
    PredTwoSum(q, p0, sum, hh);
    if (hh != 0) h[n++] = hh;
    PredFastTwoSum(p1, sum, q, hh);
    if (hh != 0) h[n++] = hh;
  }
  if (q != 0 || n == 0) h[n++] = q;
  return n;
}

// h = e + f (merged by magnitude); h holds at least ne + nf components.
int PredSum(const double* e, int ne, const double* f, int nf, double* h) {
  int ei = 0, fi = 0, n = 0;
  double q, qnew, hh;
  double enow = e[0], fnow = f[0];
  const auto nextE = [&] { enow = ++ei < ne ? e[ei] : 0; };
  const auto nextF = [&] { fnow = ++fi < nf ? f[fi] : 0; };
  // The smaller in magnitude goes first.
  if ((fnow > enow) == (fnow > -enow)) {
    q = enow;
    nextE();
  } else {
    q = fnow;
    nextF();
  }
  if (ei < ne && fi < nf) {
    if ((fnow > enow) == (fnow > -enow)) {
      PredFastTwoSum(enow, q, qnew, hh);
      nextE();
    } else {
      PredFastTwoSum(fnow, q, qnew, hh);
      nextF();
    }
    q = qnew;
    if (hh != 0) h[n++] = hh;
    while (ei < ne && fi < nf) {
      if ((fnow > enow) == (fnow > -enow)) {
        PredTwoSum(q, enow, qnew, hh);
        nextE();
      } else {
        PredTwoSum(q, fnow, qnew, hh);
        nextF();
      }
      q = qnew;
      if (hh != 0) h[n++] = hh;
    }
  }
  while (ei < ne) {
    PredTwoSum(q, enow, qnew, hh);
    nextE();
    q = qnew;
    if (hh != 0) h[n++] = hh;
  }
  while (fi < nf) {
    PredTwoSum(q, fnow, qnew, hh);
    nextF();
    q = qnew;
    if (hh != 0) h[n++] = hh;
  }
  if (q != 0 || n == 0) h[n++] = q;
  return n;
}

void PredNegate(double* e, int ne) {
  for (int i = 0; i < ne; ++i) e[i] = -e[i];
}

// h = e * f, summing e scaled by each component of f. h holds at least
// 2 * ne * nf components, as do both work buffers.
int PredProduct(const double* e, int ne, const double* f, int nf, double* h, double* work1, double* work2) {
  if (nf == 1) return PredScale(e, ne, f[0], h);
  double* acc = work1;
  double* other = work2;
  int n = PredScale(e, ne, f[0], acc);
  for (int j = 1; j < nf; ++j) {
    const int m = PredScale(e, ne, f[j], h);
    n = PredSum(acc, n, h, m, other);
    std::swap(acc, other);
  }
  for (int i = 0; i < n; ++i) h[i] = acc[i];
  return n;
}

// x * y - u * v of expansions of at most two components each (at most 16).
int PredCrossTerm(const double* x, int nx, const double* y, int ny, const double* u, int nu, const double* v, int nv,
                  double* h) {
  double p[8], q[8], w1[8], w2[8];
  const int np = PredProduct(x, nx, y, ny, p, w1, w2);
  const int nq = PredProduct(u, nu, v, nv, q, w1, w2);
  PredNegate(q, nq);
  return PredSum(p, np, q, nq, h);
}


// Differences that are exact and few bits wide (grids of whole metres, or of
// any power-of-two spacing, and the like) are whole numbers below 2^25 once
// scaled by one power of two; the determinants of those are exact in 64- and
// 128-bit integers, far cheaper than expansions. Anything else (inexact,
// subnormal or wide differences) is left to the expansions.
constexpr int PredWholeBits = 25;

// Scales the N differences (each exact) by 2^-Low to whole numbers, when at
// that scale all fit in PredWholeBits bits; all zero: Low 0.
inline bool PredWholeScale(const double* D, int N, int64_t* Whole, int& Low) {
  int low = INT_MAX, high = INT_MIN;
  for (int i = 0; i < N; ++i) {
    if (D[i] == 0) continue;
    const auto bits = std::bit_cast<uint64_t>(D[i]);
    const int exponent = static_cast<int>(bits >> 52 & 0x7FF);
    if (exponent == 0 || exponent == 0x7FF) return false;
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    // The value's lowest set bit is 2^l, and the value lies below 2^h.
    low = std::min(low, exponent - 1075 + std::countr_zero(mantissa));
    high = std::max(high, exponent - 1022);
  }
  if (low == INT_MAX) low = high = 0;
  // 2^-low must be a normal double.
  if (high - low > PredWholeBits || low > 1022 || low < -1023) return false;
  const double scale = std::bit_cast<double>(static_cast<uint64_t>(1023 - low) << 52);
  for (int i = 0; i < N; ++i) Whole[i] = static_cast<int64_t>(D[i] * scale);
  Low = low;
  return true;
}

// A whole determinant scaled back by 2^Exponent: the sign is exact (a
// nonzero value too small for a double stays the smallest of its sign).
inline double PredScaledBack(double Whole, int Exponent) {
  const double value = std::ldexp(Whole, Exponent);
  if (value == 0 && Whole != 0) return std::copysign(std::numeric_limits<double>::denorm_min(), Whole);
  return value;
}

}  // namespace

namespace Predicates {

double Orient2DExact(double ax, double ay, double bx, double by, double cx, double cy) {
  double acx[2], bcy[2], acy[2], bcx[2], det[16];
  const int nacx = PredDifference(ax, cx, acx), nbcy = PredDifference(by, cy, bcy);
  const int nacy = PredDifference(ay, cy, acy), nbcx = PredDifference(bx, cx, bcx);
  if (nacx == 1 && nbcy == 1 && nacy == 1 && nbcx == 1) {
    const double d[4] = {acx[0], bcy[0], acy[0], bcx[0]};
    int64_t w[4];
    int low = 0;
    // Products below 2^50: the difference is exact in 64 bits.
    if (PredWholeScale(d, 4, w, low)) return PredScaledBack(static_cast<double>(w[0] * w[1] - w[2] * w[3]), 2 * low);
  }
  const int n = PredCrossTerm(acx, nacx, bcy, nbcy, acy, nacy, bcx, nbcx, det);
  return det[n - 1];
}

double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  // Relative to D, with the differences themselves exact expansions:
  // det = |A|^2 (B x C) + |B|^2 (C x A) + |C|^2 (A x B).
  double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
  const int nadx = PredDifference(ax, dx, adx), nady = PredDifference(ay, dy, ady);
  const int nbdx = PredDifference(bx, dx, bdx), nbdy = PredDifference(by, dy, bdy);
  const int ncdx = PredDifference(cx, dx, cdx), ncdy = PredDifference(cy, dy, cdy);
  if (nadx == 1 && nady == 1 && nbdx == 1 && nbdy == 1 && ncdx == 1 && ncdy == 1) {
    const double d[6] = {adx[0], ady[0], bdx[0], bdy[0], cdx[0], cdy[0]};
    int64_t w[6];
    int low = 0;
    if (PredWholeScale(d, 6, w, low)) {
      // Squares and cross terms below 2^51, their products below 2^102, the
      // sum below 2^104: exact in 128 bits.
      const int64_t alift = w[0] * w[0] + w[1] * w[1], blift = w[2] * w[2] + w[3] * w[3];
      const int64_t clift = w[4] * w[4] + w[5] * w[5];
      const __int128 whole = static_cast<__int128>(alift) * (w[2] * w[5] - w[4] * w[3]) +
                             static_cast<__int128>(blift) * (w[4] * w[1] - w[0] * w[5]) +
                             static_cast<__int128>(clift) * (w[0] * w[3] - w[2] * w[1]);
      return PredScaledBack(static_cast<double>(whole), 4 * low);
    }
  }

  double bc[16], ca[16], ab[16];
  const int nbc = PredCrossTerm(bdx, nbdx, cdy, ncdy, cdx, ncdx, bdy, nbdy, bc);
  const int nca = PredCrossTerm(cdx, ncdx, ady, nady, adx, nadx, cdy, ncdy, ca);
  const int nab = PredCrossTerm(adx, nadx, bdy, nbdy, bdx, nbdx, ady, nady, ab);

  double lift[16];
  const auto liftOf = [&lift](const double* x, int nx, const double* y, int ny) {
    double xx[8], yy[8], w1[8], w2[8];
    const int nxx = PredProduct(x, nx, x, nx, xx, w1, w2);
    const int nyy = PredProduct(y, ny, y, ny, yy, w1, w2);
    return PredSum(xx, nxx, yy, nyy, lift);
  };

  double term[3][512], w1[512], w2[512];
  int nterm[3];
  int nlift = liftOf(adx, nadx, ady, nady);
  nterm[0] = PredProduct(bc, nbc, lift, nlift, term[0], w1, w2);
  nlift = liftOf(bdx, nbdx, bdy, nbdy);
  nterm[1] = PredProduct(ca, nca, lift, nlift, term[1], w1, w2);
  nlift = liftOf(cdx, ncdx, cdy, ncdy);
  nterm[2] = PredProduct(ab, nab, lift, nlift, term[2], w1, w2);

  double sum01[1024], det[1536];
  const int n01 = PredSum(term[0], nterm[0], term[1], nterm[1], sum01);
  const int n = PredSum(sum01, n01, term[2], nterm[2], det);
  return det[n - 1];
}

}  // namespace Predicates
