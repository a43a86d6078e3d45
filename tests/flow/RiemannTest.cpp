// The HLL face flux against the exact solution of the shallow-water Riemann
// problem: the rows the solver must give exactly, the integral form of the
// exact solution over the HLL wave fan (which the HLL flux satisfies
// whenever its wave speeds bound the exact waves), supersonic faces where
// HLL is the exact Godunov flux, and the symmetry of a face seen from its
// other side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/Riemann.h"

namespace RiemannTest {

constexpr double g = 9.81;

// The exact solution of the Riemann problem for the shallow-water equations
// in the frame of a face: depth and normal velocity on each side, the
// tangential velocity carried as a passive scalar. The star depth comes from
// Newton's method on fL(h) + fR(h) + uR - uL = 0 (rarefaction or shock
// branch on each side); dry beds and a dry middle have their own fans.
class TExactRiemann {
 public:
  struct TSide {
    double h, u, w;  // depth, normal and tangential velocity
  };
  struct TPoint {
    double h, u, w;
  };

  TExactRiemann(TSide AL, TSide AR) : L(AL), R(AR) {
    aL = L.h > 0 ? std::sqrt(g * L.h) : 0;
    aR = R.h > 0 ? std::sqrt(g * R.h) : 0;
    if (L.h <= 0 || R.h <= 0 || 2 * (aL + aR) <= R.u - L.u) {
      DryMiddle = true;
      return;
    }
    hStar = StarDepth();
    uStar = 0.5 * (L.u + R.u) + 0.5 * (f(hStar, R) - f(hStar, L));
    aStar = std::sqrt(g * hStar);
  }

  // Depth and velocities at x/t = Xi.
  TPoint Sample(double Xi) const {
    if (DryMiddle) return SampleDry(Xi);
    if (Xi < uStar) {
      if (hStar > L.h) return Xi < LeftShock() ? TPoint{L.h, L.u, L.w} : TPoint{hStar, uStar, L.w};
      if (Xi < L.u - aL) return {L.h, L.u, L.w};
      if (Xi > uStar - aStar) return {hStar, uStar, L.w};
      return LeftFan(Xi);
    }
    if (hStar > R.h) return Xi > RightShock() ? TPoint{R.h, R.u, R.w} : TPoint{hStar, uStar, R.w};
    if (Xi > R.u + aR) return {R.h, R.u, R.w};
    if (Xi < uStar + aStar) return {hStar, uStar, R.w};
    return RightFan(Xi);
  }

  // The slowest and fastest signals; the speeds at which the solution
  // changes.
  double Slowest() const { return Breaks().front(); }
  double Fastest() const { return Breaks().back(); }
  std::vector<double> Breaks() const {
    std::vector<double> breaks;
    if (DryMiddle) {
      if (L.h > 0) breaks.insert(breaks.end(), {L.u - aL, L.u + 2 * aL});
      if (R.h > 0) breaks.insert(breaks.end(), {R.u - 2 * aR, R.u + aR});
    } else {
      if (hStar > L.h)
        breaks.push_back(LeftShock());
      else
        breaks.insert(breaks.end(), {L.u - aL, uStar - aStar});
      breaks.push_back(uStar);
      if (hStar > R.h)
        breaks.push_back(RightShock());
      else
        breaks.insert(breaks.end(), {uStar + aStar, R.u + aR});
    }
    std::sort(breaks.begin(), breaks.end());
    return breaks;
  }

  // The integrals of h, h u and h w over Xi from A to B, piece by piece
  // between the waves (Simpson's rule is exact on the constant states and
  // on the fans, where h is quadratic and h u cubic in Xi).
  TPoint Integral(double A, double B) const {
    std::vector<double> cuts{A};
    for (double s : Breaks())
      if (s > A && s < B) cuts.push_back(s);
    cuts.push_back(B);
    TPoint sum{0, 0, 0};
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const double a = cuts[i], b = cuts[i + 1];
      const int panels = 8;
      const double step = (b - a) / panels;
      for (int p = 0; p < panels; ++p) {
        const double x0 = a + p * step, x1 = x0 + step / 2, x2 = x0 + step;
        // Sample just inside the piece so that jumps at its ends do not count.
        const TPoint s0 = Sample(x0 + 1e-12 * (1 + std::fabs(x0))), s1 = Sample(x1),
                     s2 = Sample(x2 - 1e-12 * (1 + std::fabs(x2)));
        const auto add = [&](double TPoint::*Field, bool Times) {
          const auto q = [&](const TPoint& s) { return Times ? s.h * (s.*Field) : s.h; };
          return step / 6 * (q(s0) + 4 * q(s1) + q(s2));
        };
        sum.h += add(&TPoint::h, false);
        sum.u += add(&TPoint::u, true);
        sum.w += add(&TPoint::w, true);
      }
    }
    return sum;
  }

  double hStar = 0, uStar = 0, aStar = 0;
  bool DryMiddle = false;

 private:
  static double f(double h, const TSide& K) {
    const double aK = std::sqrt(g * K.h);
    if (h <= K.h) return 2 * (std::sqrt(g * h) - aK);
    return (h - K.h) * std::sqrt(0.5 * g * (h + K.h) / (h * K.h));
  }
  static double df(double h, const TSide& K) {
    if (h <= K.h) return g / std::sqrt(g * h);
    const double s = std::sqrt(0.5 * g * (h + K.h) / (h * K.h));
    return s - g * (h - K.h) / (4 * h * h * s);
  }
  double StarDepth() const {
    // Start from the two-rarefaction depth; bisection keeps Newton inside
    // the bracket where f changes sign.
    double h = std::pow(0.5 * (aL + aR) + 0.25 * (L.u - R.u), 2) / g;
    double lo = 0, hi = std::max({L.h, R.h, h}) * 10 + 10;
    h = std::clamp(h, 1e-12, hi);
    for (int i = 0; i < 200; ++i) {
      const double value = f(h, L) + f(h, R) + R.u - L.u;
      if (value > 0)
        hi = h;
      else
        lo = h;
      double next = h - value / (df(h, L) + df(h, R));
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      if (std::fabs(next - h) <= 1e-15 * h) return next;
      h = next;
    }
    return h;
  }
  double LeftShock() const { return L.u - aL * std::sqrt(0.5 * (hStar + L.h) * hStar / (L.h * L.h)); }
  double RightShock() const { return R.u + aR * std::sqrt(0.5 * (hStar + R.h) * hStar / (R.h * R.h)); }
  TPoint LeftFan(double Xi) const {
    const double u = (L.u + 2 * aL + 2 * Xi) / 3, a = (L.u + 2 * aL - Xi) / 3;
    return {a * a / g, u, L.w};
  }
  TPoint RightFan(double Xi) const {
    const double u = (R.u - 2 * aR + 2 * Xi) / 3, a = (-R.u + 2 * aR + Xi) / 3;
    return {a * a / g, u, R.w};
  }
  TPoint SampleDry(double Xi) const {
    if (L.h > 0 && Xi <= L.u + 2 * aL) return Xi < L.u - aL ? TPoint{L.h, L.u, L.w} : LeftFan(Xi);
    if (R.h > 0 && Xi >= R.u - 2 * aR) return Xi > R.u + aR ? TPoint{R.h, R.u, R.w} : RightFan(Xi);
    return {0, 0, 0};
  }

  TSide L, R;
  double aL = 0, aR = 0;
};

// A face state of a side in the face's frame.
TExactRiemann::TSide InFaceFrame(const TU2D& U, const TVector2& n) {
  if (!(U.h > 0)) return {0, 0, 0};
  const double u = double(U.uh) / U.h, v = double(U.vh) / U.h;
  return {U.h, u * n.x + v * n.y, -u * n.y + v * n.x};
}

// The physical flux of a state across a unit length along n.
void PhysicalFlux(const TU2D& U, const TVector2& n, double F[3]) {
  const TExactRiemann::TSide s = InFaceFrame(U, n);
  const double p = 0.5 * g * s.h * s.h;
  F[0] = s.h * s.u;
  F[1] = double(U.uh) * s.u + p * n.x;
  F[2] = double(U.vh) * s.u + p * n.y;
  if (!(U.h > 0)) F[0] = F[1] = F[2] = 0;
}

struct TFace {
  const char* Name;
  TU2D L, R;
  TVector2 n;
};

// Dam breaks on wet and dry beds, colliding and departing flows, a dry
// middle, supersonic faces, oblique normals and tangential flow.
const TFace Faces[] = {
    {"Stoker dam break", {10, 0, 0}, {1, 0, 0}, {1, 0}},
    {"Stoker on an oblique face", {10, 0, 0}, {1, 0, 0}, {0.6f, -0.8f}},
    {"dam break ratio 100", {5, 0, 0}, {0.05f, 0, 0}, {1, 0}},
    {"colliding flows (two shocks)", {1, 2, 0.5f}, {1, -2, -0.5f}, {1, 0}},
    {"strong collision", {0.5f, 4, 0}, {2, -8, 1}, {0, 1}},
    {"departing flows (two rarefactions)", {1, -1, 0.3f}, {1.5f, 1.5f, 0}, {1, 0}},
    {"Ritter dam break onto a dry bed", {1, 0, 0}, {0, 0, 0}, {1, 0}},
    {"flow onto a dry bed, oblique", {2, 1, -0.6f}, {0, 0, 0}, {0.28f, 0.96f}},
    {"dry bed on the first side", {0, 0, 0}, {1.2f, -0.6f, 0.4f}, {0.8f, 0.6f}},
    {"dry middle", {1, -7, 0}, {1, 7, 0}, {1, 0}},
    {"supersonic along n", {1, 10, 1}, {0.5f, 4, 0}, {1, 0}},
    {"supersonic against n", {1, -10, 0}, {2, -20, 3}, {1, 0}},
    {"oblique tangential flow", {2.5f, 3, -1.75f}, {0.8f, -0.32f, 1.2f}, {0.28f, 0.96f}},
};

TEST(HLL, EdgeCaseRowsAreExact) {
  const TRiemannHarten solver;
  const TVector2 x(1, 0);
  struct TCase {
    const char* Name;
    TU2D L, R;
    TVector2 n;
    TU2D Flux;
  };
  const float c = std::sqrt(9.81f);
  const TCase cases[] = {
      {"both dry", {0, 0, 0}, {0, 0, 0}, x, {0, 0, 0}},
      {"both dry, negative depths", {-0.2f, 0, 0}, {-1, 0, 0}, {0.6f, 0.8f}, {0, 0, 0}},
      {"still water", {2, 0, 0}, {2, 0, 0}, {0.6f, 0.8f}, {0, 4.905f * 4 * 0.6f, 4.905f * 4 * 0.8f}},
      {"still pool beside a dry bed", {1, 0, 0}, {0, 0, 0}, x, {2.0f / 3 * c, 2.0f / 3 * 4.905f, 0}},
      {"supersonic along n", {1, 10, 0}, {1, 10, 0}, x, {10, 104.905f, 0}},
      {"supersonic against n", {1, -10, 0}, {2, -20, 0}, x, {-20, 219.62f, 0}},
  };
  for (const TCase& t : cases) {
    const TU2D F = solver.EDotN(t.n, TUHRLR::Create(t.L, t.R));
    EXPECT_NEAR(F.h, t.Flux.h, 1e-5 * (1 + std::fabs(t.Flux.h))) << t.Name;
    EXPECT_NEAR(F.uh, t.Flux.uh, 1e-5 * (1 + std::fabs(t.Flux.uh))) << t.Name;
    EXPECT_NEAR(F.vh, t.Flux.vh, 1e-5 * (1 + std::fabs(t.Flux.vh))) << t.Name;
  }
  const TWaveSpeeds pool = TRiemannHarten::WaveSpeeds(x, {1, 0, 0}, {0, 0, 0});
  EXPECT_FLOAT_EQ(pool.SL, -c);
  EXPECT_FLOAT_EQ(pool.SR, 2 * c);
  const TWaveSpeeds still = TRiemannHarten::WaveSpeeds(x, {3, 0, 0}, {3, 0, 0});
  EXPECT_FLOAT_EQ(still.SL, -std::sqrt(9.81f * 3));
  EXPECT_FLOAT_EQ(still.SR, std::sqrt(9.81f * 3));
}

TEST(HLL, ExactSolverGivesStokersMiddleDepth) {
  const TExactRiemann stoker({10, 0, 0}, {1, 0, 0});
  EXPECT_NEAR(stoker.hStar, 3.96175, 5e-6);
  // Ritter: on a dry bed the interface keeps 4/9 of the depth at 2/3 of the
  // celerity.
  const TExactRiemann ritter({1, 0, 0}, {0, 0, 0});
  EXPECT_NEAR(ritter.Sample(0).h, 4.0 / 9, 1e-12);
  EXPECT_NEAR(ritter.Sample(0).u, 2.0 / 3 * std::sqrt(g), 1e-12);
}

// With SL and SR outside every exact wave, the exact solution averaged over
// the fan between them is (SR UR - SL UL - (FR - FL)) / (SR - SL), and the
// HLL flux is FL + SL (that average - UL). A wrong pressure term, wave
// speed, rotation or sign breaks the equality.
TEST(HLL, FluxIsTheIntegralFormOfTheExactSolution) {
  for (const TFace& face : Faces) {
    const TExactRiemann exact(InFaceFrame(face.L, face.n), InFaceFrame(face.R, face.n));
    const TWaveSpeeds s = TRiemannHarten::WaveSpeeds(face.n, face.L, face.R);
    EXPECT_LE(s.SL, exact.Slowest() + 1e-5) << face.Name;
    EXPECT_GE(s.SR, exact.Fastest() - 1e-5) << face.Name;

    const TU2D F = TRiemannHarten::Flux(face.n, TUHRLR::Create(face.L, face.R));
    double FL[3], FR[3];
    PhysicalFlux(face.L, face.n, FL);
    PhysicalFlux(face.R, face.n, FR);
    double expected[3];
    if (s.SL >= 0) {
      std::copy(FL, FL + 3, expected);
    } else if (s.SR <= 0) {
      std::copy(FR, FR + 3, expected);
    } else {
      const TExactRiemann::TPoint sum = exact.Integral(s.SL, s.SR);
      const double width = double(s.SR) - s.SL;
      // The average in plan components: normal and tangential momentum
      // turned back by n.
      const double mean[3] = {sum.h / width, (sum.u * face.n.x - sum.w * face.n.y) / width,
                              (sum.u * face.n.y + sum.w * face.n.x) / width};
      const double UL[3] = {face.L.h > 0 ? face.L.h : 0.0, face.L.uh, face.L.vh};
      for (int i = 0; i < 3; ++i) expected[i] = FL[i] + s.SL * (mean[i] - UL[i]);
    }
    const double scale = 1 + std::max({std::fabs(FL[1]), std::fabs(FR[1]), std::fabs(FL[0]), std::fabs(FR[0])});
    EXPECT_NEAR(F.h, expected[0], 2e-5 * scale) << face.Name;
    EXPECT_NEAR(F.uh, expected[1], 2e-5 * scale) << face.Name;
    EXPECT_NEAR(F.vh, expected[2], 2e-5 * scale) << face.Name;

    // Where the whole fan leaves the face on one side, HLL is the exact
    // (Godunov) flux of the state at the face.
    if (s.SL >= 0 || s.SR <= 0) {
      const TExactRiemann::TPoint atFace = exact.Sample(0);
      const double p = 0.5 * g * atFace.h * atFace.h;
      const double qn = atFace.h * atFace.u;
      const double uPlan = atFace.u * face.n.x - atFace.w * face.n.y;
      const double vPlan = atFace.u * face.n.y + atFace.w * face.n.x;
      EXPECT_NEAR(F.h, qn, 2e-5 * scale) << face.Name;
      EXPECT_NEAR(F.uh, qn * uPlan + p * face.n.x, 2e-5 * scale) << face.Name;
      EXPECT_NEAR(F.vh, qn * vPlan + p * face.n.y, 2e-5 * scale) << face.Name;
    }
  }
}

// Seen from the second cell (states swapped, normal reversed) a face
// carries the negated flux, to the last bit, so what leaves one cell enters
// the other.
TEST(HLL, FaceSeenFromItsOtherSideCarriesTheNegatedFlux) {
  for (const TFace& face : Faces) {
    const TU2D forward = TRiemannHarten::Flux(face.n, TUHRLR::Create(face.L, face.R));
    const TU2D backward = TRiemannHarten::Flux({-face.n.x, -face.n.y}, TUHRLR::Create(face.R, face.L));
    EXPECT_EQ(forward.h, -backward.h) << face.Name;
    EXPECT_EQ(forward.uh, -backward.uh) << face.Name;
    EXPECT_EQ(forward.vh, -backward.vh) << face.Name;
  }
}

// The face loops' flux from the two states gives the solver's numbers to
// rounding (and its zeros exactly) for every face and edge case, and the
// negated flux to the last bit from the other side.
TEST(HLL, FaceFluxFromTheStatesIsTheSolversFlux) {
  std::vector<TFace> faces(std::begin(Faces), std::end(Faces));
  faces.push_back({"both dry", {0, 0, 0}, {-0.2f, 0, 0}, {0.6f, 0.8f}});
  faces.push_back({"still pool beside a dry bed", {1, 0, 0}, {0, 0, 0}, {1, 0}});
  faces.push_back({"film beside a dry bed", {1e-9f, 0, 0}, {0, 0, 0}, {0.6f, -0.8f}});
  // The reciprocal of a depth below the smallest normal Single is infinite:
  // no velocity is worked out from it (0 times infinity is NaN).
  faces.push_back({"film of a subnormal depth beside a dry bed", {1e-40f, 0, 0}, {0, 0, 0}, {0.6f, -0.8f}});
  faces.push_back({"films of subnormal depths", {1e-40f, 0, 0}, {3e-42f, 0, 0}, {1, 0}});
  faces.push_back({"supersonic along n", {1, 10, 0}, {1, 10, 0}, {1, 0}});
  for (const TFace& face : faces) {
    const TU2D solver = TRiemannHarten::Flux(face.n, TUHRLR::Create(face.L, face.R));
    const TU2D forward = TRiemannHarten::FaceFlux(face.n, face.L, face.R);
    const TU2D backward = TRiemannHarten::FaceFlux({-face.n.x, -face.n.y}, face.R, face.L);
    const float scale = std::max({std::fabs(solver.h), std::fabs(solver.uh), std::fabs(solver.vh)});
    for (const auto& [a, b] : {std::pair{forward.h, solver.h}, {forward.uh, solver.uh}, {forward.vh, solver.vh}}) {
      EXPECT_NEAR(a, b, 2e-6 * scale) << face.Name;
      if (scale == 0) {
        EXPECT_EQ(a, 0) << face.Name;
      }
    }
    EXPECT_EQ(forward.h, -backward.h) << face.Name;
    EXPECT_EQ(forward.uh, -backward.uh) << face.Name;
    EXPECT_EQ(forward.vh, -backward.vh) << face.Name;
  }
}

}  // namespace RiemannTest
