#include "surface/Predicates.h"

#include <cmath>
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

}  // namespace

namespace Predicates {

double Orient2DExact(double ax, double ay, double bx, double by, double cx, double cy) {
  double acx[2], bcy[2], acy[2], bcx[2], det[16];
  const int nacx = PredDifference(ax, cx, acx), nbcy = PredDifference(by, cy, bcy);
  const int nacy = PredDifference(ay, cy, acy), nbcx = PredDifference(bx, cx, bcx);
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
