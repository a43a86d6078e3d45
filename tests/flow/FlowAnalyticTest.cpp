// Whole flow models on small meshes against what is known of the flow: the
// dam breaks of Ritter (dry bed) and Stoker (wet bed), Thacker's planar
// surface swinging in a paraboloid bowl, the water of a walled basin kept to
// rounding, and fronts running over dry ground without a negative depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/flow/FlowModelSupport.h"

namespace FlowAnalyticTest {

using namespace FlowTest;

constexpr double g = 9.81;

// The mean depth of the cells whose centroids lie in each of Bins equal
// slices of [X0, X1).
std::vector<double> DepthProfile(TFlowModel& Model, double X0, double X1, int Bins) {
  std::vector<double> sum(static_cast<size_t>(Bins)), count(static_cast<size_t>(Bins));
  for (int k = 0; k < Model.Cells.Count(); ++k) {
    const double x = Model.Surface->Elements()->GetElement(k)->Centroid().x;
    const int bin = static_cast<int>(std::floor((x - X0) / (X1 - X0) * Bins));
    if (bin < 0 || bin >= Bins) continue;
    sum[static_cast<size_t>(bin)] += Model.Cell(k).h();
    count[static_cast<size_t>(bin)] += 1;
  }
  for (int b = 0; b < Bins; ++b) sum[static_cast<size_t>(b)] /= std::max(1.0, count[static_cast<size_t>(b)]);
  return sum;
}

// Ritter: still water of depth h0 behind a dam at X0 released over a dry
// bed; at time t the depth at x.
double Ritter(double h0, double X0, double t, double x) {
  const double c0 = std::sqrt(g * h0), xi = (x - X0) / t;
  if (xi <= -c0) return h0;
  if (xi >= 2 * c0) return 0;
  const double c = (2 * c0 - xi) / 3;
  return c * c / g;
}

TEST(FlowAnalytic, RitterDamBreakOverADryBed) {
  // A channel 100 m long, walled, dam at 50 m, 1 m of water behind it.
  const double h0 = 1, dam = 50, t = 5;
  TFlowModel model(GridSurface(200, 2, 0.5, FlatBed()));
  model.SetDepths([&](double x, double) { return x < dam ? h0 : 0.0; });
  model.Start();
  const double volume = model.Volume();
  float lowest = 0;
  model.RunTo(t, [&] { lowest = std::min(lowest, model.LowestDepth()); });
  EXPECT_GE(lowest, 0.0f) << "a depth fell below 0";
  EXPECT_NEAR(model.Volume(), volume, 1e-5 * volume);

  const int bins = 200;
  const std::vector<double> profile = DepthProfile(model, 0, 100, bins);
  double error = 0, front = 0;
  for (int b = 0; b < bins; ++b) {
    const double x = (b + 0.5) * 100.0 / bins;
    error += std::fabs(profile[static_cast<size_t>(b)] - Ritter(h0, dam, t, x)) * 100.0 / bins;
    if (profile[static_cast<size_t>(b)] > 0.01) front = x;
  }
  // The wave spans 47 m (from 34.3 m to the front at 81.3 m).
  EXPECT_LT(error / (h0 * 47), 0.01) << "L1 error of the depth";
  // Where the exact wave is 1 cm deep: c = sqrt(0.01 g) = (2 c0 - xi) / 3.
  EXPECT_NEAR(front, dam + (2 * std::sqrt(g * h0) - 3 * std::sqrt(g * 0.01)) * t, 4.0) << "front";
  // The depth at the dam stays at 4/9 h0.
  EXPECT_NEAR(profile[static_cast<size_t>(bins / 2)], 4.0 / 9.0 * h0, 0.02);
}

TEST(FlowAnalytic, StokerDamBreakOverAWetBed) {
  // 10 m of water against 1 m: the middle state between the rarefaction and
  // the bore is 3.96175 m deep.
  const double dam = 100, t = 4;
  for (const auto& scheme : {IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyEuler>()),
                             IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyRK2>()),
                             IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyRK3>())}) {
    SCOPED_TRACE(scheme->ModelType());
    TFlowModel model(GridSurface(400, 2, 0.5, FlatBed()), scheme);
    model.SetDepths([&](double x, double) { return x < dam ? 10.0 : 1.0; });
    model.Start();
    const double volume = model.Volume();
    model.RunTo(t);
    EXPECT_NEAR(model.Volume(), volume, 1e-6 * volume);
    // The middle state spans about 4 m to 39 m past the dam.
    const std::vector<double> profile = DepthProfile(model, dam + 10, dam + 30, 20);
    double mean = 0;
    for (double h : profile) mean += h / profile.size();
    EXPECT_NEAR(mean, 3.96175, 0.04);
    for (double h : profile) EXPECT_NEAR(h, 3.96175, 0.08);
    // The bore has passed 35 m and not 43 m.
    const std::vector<double> ahead = DepthProfile(model, dam + 35, dam + 45, 10);
    EXPECT_GT(ahead.front(), 3.5);
    EXPECT_NEAR(ahead.back(), 1.0, 0.01);
  }
}

// Thacker's planar surface in a paraboloid bowl z = -h0 (1 - r^2 / a^2): the
// water surface stays a plane that swings round the bowl with period 2 pi /
// omega, omega = sqrt(2 g h0) / a.
TEST(FlowAnalytic, ThackersPlanarSurfaceInAParaboloidBowl) {
  const double a = 1, h0 = 0.1, eta = 0.5, L = 4;
  const double omega = std::sqrt(2 * g * h0) / a, period = 2 * M_PI / omega;
  const auto bed = [&](double x, double y) {
    const double r2 = (x - L / 2) * (x - L / 2) + (y - L / 2) * (y - L / 2);
    return -h0 * (1 - r2 / (a * a));
  };
  const auto depth = [&](double x, double y, double t) {
    const double surface = eta * h0 / (a * a) * (2 * (x - L / 2) * std::cos(omega * t) +
                                                 2 * (y - L / 2) * std::sin(omega * t) - eta);
    return std::max(0.0, surface - bed(x, y));
  };
  TFlowModel model(GridSurface(64, 64, L / 64, bed), std::make_shared<TSWUnsteadyRK2>());
  model.SetNodes([&](double x, double y) {
    const float h = static_cast<float>(depth(x, y, 0));
    return TU2D{h, 0, static_cast<float>(h * eta * omega)};
  });
  model.Start();
  const double volume = model.Volume();
  float lowest = 0;
  for (double quarter : {0.25, 0.5, 0.75, 1.0}) {
    model.RunTo(quarter * period, [&] { lowest = std::min(lowest, model.LowestDepth()); });
    double error = 0, area = 0;
    for (int k = 0; k < model.Cells.Count(); ++k) {
      const TCoOrd c = model.Surface->Elements()->GetElement(k)->Centroid();
      error += std::fabs(model.Cell(k).h() - depth(c.x, c.y, model.Time)) * model.Cell(k).Area();
    }
    area = M_PI * a * a;
    // The mean depth is h0 / 2 over the wet disc.
    EXPECT_LT(error / area, 0.1 * h0 / 2) << "at " << quarter << " of the period";
  }
  EXPECT_GE(lowest, 0.0f);
  EXPECT_NEAR(model.Volume(), volume, 1e-5 * volume);
}

TEST(FlowAnalytic, AWalledBasinKeepsItsWaterToRounding) {
  // An uneven basin, water heaped in one corner, moving.
  const TBed bed = [](double x, double y) { return 0.3 * std::sin(x) * std::cos(0.7 * y) + 0.05 * x; };
  for (const auto& scheme : {IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyEuler>()),
                             IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyRK3>())}) {
    SCOPED_TRACE(scheme->ModelType());
    auto manning = std::make_shared<TSf2DManning>();
    TFlowModel model(GridSurface(30, 20, 0.5, bed), scheme, manning);
    model.SetNodes([](double x, double y) {
      const float h = static_cast<float>(std::max(0.0, 1.5 - 0.1 * (x + y)));
      return TU2D{h, 0.2f * h, -0.1f * h};
    });
    model.Start();
    const double volume = model.Volume();
    for (int i = 0; i < 400; ++i) model.Step(model.Cells.TimeDelta);
    EXPECT_NEAR(model.Volume(), volume, 2e-6 * volume);
  }
}

TEST(FlowAnalytic, FrontsOverDryGroundLeaveNoNegativeDepth) {
  // A heap of water released on a tilted, rippled plane.
  const TBed bed = [](double x, double y) { return -0.05 * x + 0.02 * std::sin(3 * y); };
  for (const auto& scheme : {IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyEuler>()),
                             IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyRK2>()),
                             IUnsteadyU2DPtr(std::make_shared<TSWUnsteadyRK3>())}) {
    SCOPED_TRACE(scheme->ModelType());
    TFlowModel model(GridSurface(40, 20, 1, bed), scheme, std::make_shared<TSf2DManning>());
    model.SetDepths([](double x, double y) { return 2 - std::hypot(x - 8, y - 10) / 2; });
    model.Start();
    const double volume = model.Volume();
    float lowest = 0;
    model.RunTo(30, [&] { lowest = std::min(lowest, model.LowestDepth()); });
    EXPECT_GE(lowest, 0.0f);
    EXPECT_NEAR(model.Volume(), volume, 1e-5 * volume);
    // The water has run downhill.
    double xMoment = 0;
    for (int k = 0; k < model.Cells.Count(); ++k)
      xMoment += model.Cell(k).Volume() * model.Surface->Elements()->GetElement(k)->Centroid().x;
    EXPECT_GT(xMoment / volume, 10);
  }
}

}  // namespace FlowAnalyticTest
