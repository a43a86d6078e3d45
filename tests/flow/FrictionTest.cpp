// Bed friction: the Manning and Bingham slopes against their closed forms,
// their Jacobians against difference quotients of the slopes, the
// semi-implicit amount of one step, the limit that keeps friction from
// reversing a discharge, and the stored parameters.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <functional>

#include "core/Stream.h"
#include "flow/Sf2D.h"

namespace FrictionTest {

QByteArray StoredBytes(ISf2D& Law) {
  TMemoryStream stream;
  Law.StreamData(rwWrite, stream);
  QByteArray bytes(static_cast<qsizetype>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

TEST(Friction, NewLawsHaveTheirDefaults) {
  const TSf2DManning manning;
  EXPECT_EQ(manning.n, 0.04f);
  EXPECT_EQ(manning.FrictionModel(), 0);
  const TSf2DBingham bingham;
  EXPECT_EQ(bingham.n, 0.04f);
  EXPECT_EQ(bingham.mu, 1e-6f);
  EXPECT_EQ(bingham.rho, 1500.0f);
  EXPECT_EQ(bingham.Ty, 1e4f);
  EXPECT_EQ(bingham.FrictionModel(), 1);
}

// Manning: S = n^2 |V| V / h^(4/3); Bingham, in each direction:
// Ty/(rho g h) + 3 mu |u|/(rho g h^2) + n^2 u^2/h^(4/3).
TEST(Friction, SlopesAgreeWithClosedForms) {
  struct TCase {
    float h, u, v;
  };
  const TCase cases[] = {{1, 1, 0}, {0.3f, -2, 0.5f}, {2.5f, 0.1f, -0.2f}, {0.05f, 0, 1.5f}, {10, 4, 3}};
  TSf2DManning manning;
  manning.n = 0.035f;
  TSf2DBingham bingham;
  bingham.n = 0.05f;
  bingham.mu = 0.2f;
  bingham.rho = 1600;
  bingham.Ty = 30;
  for (const TCase& c : cases) {
    const TU2D U{c.h, c.h * c.u, c.h * c.v};
    const double h = c.h, u = U.u(), v = U.v(), speed = std::hypot(u, v);
    const double n2 = 0.035 * 0.035;
    const TU2D m = manning.FrictionSlope(U);
    EXPECT_EQ(m.h, 0);
    const double mx = n2 * speed * u / std::pow(h, 4.0 / 3.0), my = n2 * speed * v / std::pow(h, 4.0 / 3.0);
    EXPECT_NEAR(m.uh, mx, 1e-6 * std::fabs(mx) + 1e-12);
    EXPECT_NEAR(m.vh, my, 1e-6 * std::fabs(my) + 1e-12);

    const double rhoG = 1600 * 9.81, bn2 = 0.05 * 0.05;
    const auto binghamSlope = [&](double w) {
      return 30 / (rhoG * h) + 3 * 0.2 * std::fabs(w) / (rhoG * h * h) + bn2 * w * w / std::pow(h, 4.0 / 3.0);
    };
    const TU2D b = bingham.FrictionSlope(U);
    EXPECT_NEAR(b.uh, binghamSlope(u), 1e-6 * binghamSlope(u));
    EXPECT_NEAR(b.vh, binghamSlope(v), 1e-6 * binghamSlope(v));
  }
  // The hand row: n = 0.04, one metre deep at one metre per second.
  EXPECT_FLOAT_EQ(TSf2DManning().FrictionSlope({1, 1, 0}).uh, 0.0016f);
}

// Column j of the Jacobian is the derivative of the slope by h, u or v.
// Bingham works with the speed in each direction, so its rows are the
// derivatives where that velocity is positive; Manning's diagonal and
// depth column hold in any direction.
TEST(Friction, JacobiansAreTheDerivativesOfTheSlopes) {
  struct TCase {
    float h, u, v;
  };
  const TCase cases[] = {{1, 1, 0}, {0.4f, 2, 0}, {3, 0.5f, 0.7f}, {0.8f, -1.5f, 2}};
  TSf2DBingham bingham;
  bingham.n = 0.05f;
  bingham.mu = 0.2f;
  bingham.Ty = 30;
  const TSf2DManning manning;
  for (const TCase& c : cases) {
    const auto slope = [&](const TSf2DImplicit& Law, double h, double u, double v) {
      return Law.FrictionSlope({static_cast<float>(h), static_cast<float>(h * u), static_cast<float>(h * v)});
    };
    const auto derivative = [&](const TSf2DImplicit& Law, int Row, int Column) {
      double step[3] = {0, 0, 0};
      const double base[3] = {c.h, c.u, c.v};
      step[Column] = 1e-3 * std::max(1.0, std::fabs(base[Column]));
      const TU2D up = slope(Law, base[0] + step[0], base[1] + step[1], base[2] + step[2]);
      const TU2D down = slope(Law, base[0] - step[0], base[1] - step[1], base[2] - step[2]);
      const double difference = Row == 1 ? double(up.uh) - down.uh : double(up.vh) - down.vh;
      return difference / (2 * step[Column]);
    };
    const TU2D U{c.h, c.h * c.u, c.h * c.v};
    const TMatrix3x3 JM = manning.FrictionJacobian(U);
    for (int row = 1; row <= 2; ++row) {
      EXPECT_EQ(JM.m[0][row], 0);
      for (int column : {0, row}) {
        const double expected = derivative(manning, row, column);
        EXPECT_NEAR(JM.m[row][column], expected, 2e-3 * std::fabs(expected) + 1e-7)
            << "Manning " << row << "," << column << " at h " << c.h;
      }
    }
    const TMatrix3x3 JB = bingham.FrictionJacobian(U);
    for (int row = 1; row <= 2; ++row) {
      if (!((row == 1 ? c.u : c.v) > 0)) continue;
      for (int column = 0; column < 3; ++column) {
        const double expected = derivative(bingham, row, column);
        EXPECT_NEAR(JB.m[row][column], expected, 2e-3 * std::fabs(expected) + 1e-7)
            << "Bingham " << row << "," << column << " at h " << c.h;
      }
    }
  }
}

TEST(Friction, StepAmountOpposesTheDischargeAndNeverReversesIt) {
  const TSf2DManning manning;
  // Flow along x only: (I - dt J)^-1 leaves k u dt / (1 - 2 k dt) on the
  // x discharge, with k = n^2 |u| / h^(4/3).
  struct TCase {
    float h, uh, dt;
  };
  for (const TCase& c : {TCase{1, 2, 0.5f}, TCase{0.5f, -1, 0.1f}, TCase{2, 6, 1}}) {
    const TU2D U{c.h, c.uh, 0};
    const double u = double(c.uh) / c.h;
    const double k = 0.04 * 0.04 * std::fabs(u) / std::pow(double(c.h), 4.0 / 3.0);
    const double amount = std::fabs(k * u * c.dt / (1 - 2 * k * c.dt));
    const TU2D S = manning.S(c.dt, U);
    EXPECT_EQ(S.h, 0);
    EXPECT_NEAR(S.uh, -std::copysign(amount, c.uh), 1e-6 * amount);
    EXPECT_EQ(S.vh, 0);
  }
  // Moving water and no time: no friction.
  const TU2D S0 = manning.S(0, {1, 2, -1});
  EXPECT_EQ(S0.uh, 0);
  EXPECT_EQ(S0.vh, 0);
  // A two-dimensional amount points against both discharges.
  const TU2D S2 = TSf2DBingham().S(0.2f, {0.5f, 1, -1});
  EXPECT_LT(S2.uh, 0);
  EXPECT_GT(S2.vh, 0);

  struct TValidate {
    TU2D Sf, U, Expected;
  };
  const TValidate rows[] = {
      {{0, 5, -5}, {1, 2, -3}, {0, 2, -3}},
      {{0, 0.1f, 0.1f}, {1, -2, 3}, {0, -0.1f, 0.1f}},
      {{0, 7, -7}, {1, 0, 0}, {0, 0, 0}},
      {{0, std::nanf(""), 0.5f}, {1, -2, 3}, {0, -2, 0.5f}},
      {{0, 3, 3}, {1, -0.0f, 0}, {0, 0, 0}},
  };
  for (const TValidate& r : rows) {
    const TU2D limited = manning.Validate(r.Sf, r.U);
    EXPECT_EQ(limited.h, r.Expected.h);
    EXPECT_EQ(limited.uh, r.Expected.uh);
    EXPECT_EQ(limited.vh, r.Expected.vh);
  }
  // Dry states may give no number for the amount; the limited amount still
  // leaves them at rest.
  const TSf2DBingham slurry;
  for (const TU2D& dry : {TU2D{0, 0, 0}, TU2D{-0.1f, 0, 0}}) {
    for (const ISf2D* law : {static_cast<const ISf2D*>(&manning), static_cast<const ISf2D*>(&slurry)}) {
      const TU2D limited = law->Validate(law->S(0.1f, dry), dry);
      EXPECT_EQ(limited.uh, 0);
      EXPECT_EQ(limited.vh, 0);
    }
  }
}

// Manning's amount is the closed form of the velocity block of I - dt J;
// it gives the full inverse's numbers to a few units in the last place, and
// its zeros exactly.
TEST(Friction, ManningAmountIsTheFullInverses) {
  struct TCase {
    float h, uh, vh, dt;
  };
  const TCase cases[] = {{1, 2, -1, 0.5f},   {0.3f, 0.05f, 0.9f, 0.01f}, {4, -12, 7, 2},  {0.0015f, 0.001f, 0, 0.1f},
                         {2, 0, 3, 30},      {25, 100, -300, 1e-4f},    {0.8f, 1, 1, 0}, {1e-3f, 1e-6f, -2e-6f, 5}};
  for (const float n : {0.04f, 0.012f, 0.2f}) {
    TSf2DManning law;
    law.n = n;
    for (const TCase& c : cases) {
      const TU2D U{c.h, c.uh, c.vh};
      const TU2D fast = law.S(c.dt, U);
      const TU2D full = law.TSf2DImplicit::S(c.dt, U);
      EXPECT_EQ(fast.h, full.h) << c.h << " " << c.uh << " " << c.vh;
      EXPECT_NEAR(fast.uh, full.uh, 5e-7 * std::fabs(full.uh)) << c.h << " " << c.uh << " " << c.vh << " n " << n;
      EXPECT_NEAR(fast.vh, full.vh, 5e-7 * std::fabs(full.vh)) << c.h << " " << c.uh << " " << c.vh << " n " << n;
    }
  }
  // The closed form holds for Manning's slope alone: a Bingham law takes
  // the full amount of its own slope.
  TSf2DBingham slurry;
  slurry.n = 0.04f;
  for (const TCase& c : cases) {
    const TU2D U{c.h, c.uh, c.vh};
    const TU2D amount = slurry.S(c.dt, U);
    const TU2D full = slurry.TSf2DImplicit::S(c.dt, U);
    EXPECT_EQ(amount.uh, full.uh) << c.h << " " << c.uh << " " << c.vh;
    EXPECT_EQ(amount.vh, full.vh) << c.h << " " << c.uh << " " << c.vh;
  }
  EXPECT_GT(std::fabs(slurry.S(0.5f, {1, 2, -1}).uh), 10 * std::fabs(TSf2DManning::Amount(0.04f, 0.5f, {1, 2, -1}).uh))
      << "the yield stress dominates a slurry's friction";
}

TEST(Friction, StoredParametersAndAssignment) {
  TSf2DBingham bingham;
  bingham.n = 0.05f;
  bingham.mu = 2;
  bingham.rho = 1800;
  bingham.Ty = 0.5f;
  // n, mu, rho, Ty as Singles, no version gate.
  EXPECT_EQ(StoredBytes(bingham).toHex(), QByteArray("cdcc4c3d" "00000040" "0000e144" "0000003f"));
  TSf2DManning manning;
  manning.n = 0.05f;
  EXPECT_EQ(StoredBytes(manning).toHex(), QByteArray("cdcc4c3d"));

  TMemoryStream stream;
  bingham.StreamData(rwWrite, stream);
  stream.SetPosition(0);
  TSf2DBingham back;
  back.StreamData(rwRead, stream);
  EXPECT_EQ(back.n, 0.05f);
  EXPECT_EQ(back.mu, 2.0f);
  EXPECT_EQ(back.rho, 1800.0f);
  EXPECT_EQ(back.Ty, 0.5f);

  // Only what the target has is copied.
  TSf2DManning target;
  bingham.AssignTo(target);
  EXPECT_EQ(target.n, 0.05f);
  TSf2DBingham wide;
  target.n = 0.07f;
  target.AssignTo(wide);
  EXPECT_EQ(wide.n, 0.07f);
  EXPECT_EQ(wide.Ty, 1e4f);
  bingham.AssignTo(wide);
  EXPECT_EQ(wide.Ty, 0.5f);
  EXPECT_EQ(wide.rho, 1800.0f);
}

}  // namespace FrictionTest
