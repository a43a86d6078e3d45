// Whole flow models on small meshes against what is known of the flow: the
// dam breaks of Ritter (dry bed) and Stoker (wet bed), Thacker's planar
// surface swinging in a paraboloid bowl, the water of a walled basin kept to
// rounding, and fronts running over dry ground without a negative depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "surface/ElementSurface.h"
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

// Stoker: the state between the rarefaction and the bore of a dam break of
// hL over hR: the depth hm with u = 2 (sqrt(g hL) - sqrt(g hm)) and the
// bore's jump (hm - hR) sqrt(g (hm + hR) / (2 hm hR)) = u, by bisection.
struct TStokerMiddle {
  double h, u, Bore;  // depth, velocity, speed of the bore
};
TStokerMiddle StokerMiddle(double hL, double hR) {
  const auto f = [&](double h) {
    return 2 * (std::sqrt(g * hL) - std::sqrt(g * h)) - (h - hR) * std::sqrt(g * (h + hR) / (2 * h * hR));
  };
  double lo = hR, hi = hL;
  for (int i = 0; i < 200; ++i) {
    const double m = 0.5 * (lo + hi);
    (f(m) > 0 ? lo : hi) = m;
  }
  const double h = 0.5 * (lo + hi), u = 2 * (std::sqrt(g * hL) - std::sqrt(g * h));
  return {h, u, h * u / (h - hR)};
}

// Fronts over a dry bed on channels of triangles in a chequer (diagonals
// rising and falling by turns), as a surveyed TIN has them, square and
// three times as wide as long: nothing outruns the dry-bed front's speed
// 2 sqrt(g h0), no water lies beyond the exact front but in the cells at
// it, and the depth follows Ritter's. (Face states a hair deep carrying
// their cell's discharge, and steps too long for narrow triangles, threw
// films ahead at the speed cap.)
TEST(FlowAnalytic, RitterFrontOnChequeredChannelsForEachScheme) {
  const double h0 = 10, dam = 60, t = 6, c0 = std::sqrt(g * h0);
  const double front = dam + 2 * c0 * t;
  for (const double width : {1.0, 3.0}) {
    for (int scheme = 0; scheme < 3; ++scheme) {
      SCOPED_TRACE("cells 1 m by " + std::to_string(width) + " m, scheme " + std::to_string(scheme));
      TFlowModel model(RectangleSurface(200, 2, 1, width, FlatBed(), true), CreateUnsteady(scheme));
      model.SetDepths([&](double x, double) { return x < dam ? h0 : 0.0; });
      model.Start();
      const double volume = model.Volume();
      float fastest = 0;
      bool finite = true;
      model.RunTo(t, [&] {
        fastest = std::max(fastest, model.HighestSpeed());
        finite &= model.AllFinite();
      });
      EXPECT_TRUE(finite);
      EXPECT_LE(fastest, 1.01 * 2 * c0);
      EXPECT_NEAR(model.Volume(), volume, 1e-6 * volume);
      double error = 0;
      for (int k = 0; k < model.Cells.Count(); ++k) {
        const TCoOrd c = model.Surface->Elements()->GetElement(k)->Centroid();
        const float h = model.Cell(k).h();
        // The cells at the exact front (their centroids within 1 m of it)
        // may hold its water.
        if (c.x > front + 1) {
          EXPECT_EQ(h, 0) << "water beyond the front at x = " << c.x;
        }
        error += std::fabs(h - Ritter(h0, dam, t, c.x)) * model.Cell(k).Area();
      }
      // Over the 178 m from the rarefaction's head to the front.
      EXPECT_LT(error / (2 * width) / (h0 * 3 * c0 * t), 0.01) << "L1 error of the depth";
    }
  }
}

// Stoker's dam break of 10 m over 0.1 m on a channel of triangles four
// times as wide as long, in a chequer: the middle state (1.7118 m) within
// 1 % for each scheme. (The step C MinDist / a, too long for such
// triangles, let the states grow without bound.)
TEST(FlowAnalytic, StokerPlateauOnLongNarrowTrianglesForEachScheme) {
  const double hL = 10, hR = 0.1, dam = 130, t = 10;
  const TStokerMiddle middle = StokerMiddle(hL, hR);
  // The middle state runs from the rarefaction's tail to the bore.
  const double from = dam + (middle.u - std::sqrt(g * middle.h)) * t, to = dam + middle.Bore * t;
  for (int scheme = 0; scheme < 3; ++scheme) {
    SCOPED_TRACE(scheme);
    TFlowModel model(RectangleSurface(260, 4, 1, 4, FlatBed(), true), CreateUnsteady(scheme));
    model.SetDepths([&](double x, double) { return x < dam ? hL : hR; });
    model.Start();
    model.RunTo(t);
    ASSERT_TRUE(model.AllFinite());
    // The depth across the channel metre by metre (the profile), away from
    // the middle state's ends (a tenth of its length), where the wave's
    // corners are smoothed over a few cells.
    const double margin = 0.1 * (to - from);
    const int first = static_cast<int>(std::ceil(from + margin)), last = static_cast<int>(std::floor(to - margin));
    const std::vector<double> profile = DepthProfile(model, first, last, last - first);
    for (size_t b = 0; b < profile.size(); ++b)
      EXPECT_NEAR(profile[b], middle.h, 0.01 * middle.h) << "from x = " << first + static_cast<int>(b);
    EXPECT_GT(profile.size(), 30u);
  }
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

// The same bowl on meshes of 16 and 32 squares a side, over a period,
// for each scheme: every state finite and no faster than four times the
// exact speed (0.7 m/s), the volume kept to what Single states allow, and the
// stage error a quarter period on falling as the mesh is refined. (Films
// left at the edge ran at the speed cap and turned NaN: face states of a
// hair's depth with their cell's discharge; the midpoint rule's second
// stage adding the fluxes of a dried mid-step state to the whole start
// momentum; reciprocals of depths of 1e-40.)
TEST(FlowAnalytic, ThackersBowlForEachSchemeAndTwoMeshes) {
  const double a = 1, h0 = 0.1, eta = 0.5, L = 4;
  const double omega = std::sqrt(2 * g * h0) / a, period = 2 * M_PI / omega;
  const auto bed = [&](double x, double y) {
    const double r2 = (x - L / 2) * (x - L / 2) + (y - L / 2) * (y - L / 2);
    return -h0 * (1 - r2 / (a * a));
  };
  const auto stage = [&](double x, double y, double t) {
    return eta * h0 / (a * a) * (2 * (x - L / 2) * std::cos(omega * t) + 2 * (y - L / 2) * std::sin(omega * t) - eta);
  };
  for (int scheme = 0; scheme < 3; ++scheme) {
    double coarse = 0;
    for (const int n : {16, 32}) {
      SCOPED_TRACE("scheme " + std::to_string(scheme) + ", " + std::to_string(n) + " squares");
      TFlowModel model(GridSurface(n, n, L / n, bed), CreateUnsteady(scheme));
      model.SetNodes([&](double x, double y) {
        const float h = static_cast<float>(std::max(0.0, stage(x, y, 0) - bed(x, y)));
        return TU2D{h, 0, static_cast<float>(h * eta * omega)};
      });
      model.Start();
      const double volume = model.Volume();
      float fastest = 0;
      bool finite = true;
      const auto watch = [&] {
        fastest = std::max(fastest, model.HighestSpeed());
        finite &= model.AllFinite();
      };
      model.RunTo(period / 4, watch);
      // The stage (the cell's bed plane at its centroid plus its depth)
      // over the exact wet disc.
      double error = 0, area = 0;
      for (int k = 0; k < model.Cells.Count(); ++k) {
        const TElementSurface& triangle = *model.Surface->Elements()->GetElement(k);
        const TCoOrd c = triangle.Centroid();
        if (!(stage(c.x, c.y, model.Time) > bed(c.x, c.y))) continue;
        double cellBed = 0;
        for (int i = 0; i < 3; ++i) cellBed += bed(triangle.Node(i)->CoOrd.x, triangle.Node(i)->CoOrd.y) / 3;
        error += std::fabs(cellBed + model.Cell(k).h() - stage(c.x, c.y, model.Time)) * model.Cell(k).Area();
        area += model.Cell(k).Area();
      }
      error /= area;
      if (n == 16)
        coarse = error;
      else
        EXPECT_LT(error, 0.7 * coarse) << "stage error falling with the mesh";
      model.RunTo(period, watch);
      EXPECT_TRUE(finite);
      // Films left on the slope as the water recedes slide on it without
      // friction, faster than any water of the exact solution, but none
      // runs away towards the cap.
      EXPECT_LT(fastest, 4 * eta * omega);
      EXPECT_NEAR(model.Volume(), volume, 1e-6 * volume);
    }
  }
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

// The water of a run over 1,000 steps, for each scheme: a dam break over a
// dry, rough bed (fronts, drained cells) and Thacker's bowl. Each cell's
// update is formed in Double and its depth kept in Double, of which its
// Single state is the rounding: the water stays to a Double's rounding.
// (With -1 / area and the update in Singles, and the depth kept only as a
// Single, it drifted by 1e-8 to 1e-7 as the roundings added up.)
TEST(FlowAnalytic, ARunKeepsItsWaterTo1e10In1000Steps) {
  const double a = 1, h0 = 0.1, eta = 0.5, L = 4, omega = std::sqrt(2 * g * h0) / a;
  const TBed bowl = [&](double x, double y) {
    const double r2 = (x - L / 2) * (x - L / 2) + (y - L / 2) * (y - L / 2);
    return -h0 * (1 - r2 / (a * a));
  };
  const auto water = [](TFlowModel& Model) {
    double sum = 0;
    for (int k = 0; k < Model.Cells.Count(); ++k) sum += Model.Cell(k).Depth() * Model.Cell(k).Area();
    return sum;
  };
  auto rough = std::make_shared<TSf2DManning>();
  rough->n = 0.03f;
  for (int scheme = 0; scheme < 3; ++scheme)
    for (const bool dam : {true, false}) {
      SCOPED_TRACE(std::string(dam ? "dam break" : "Thacker's bowl") + ", scheme " + std::to_string(scheme));
      std::unique_ptr<TFlowModel> model;
      if (dam) {
        model = std::make_unique<TFlowModel>(GridSurface(40, 10, 1, FlatBed()), CreateUnsteady(scheme), rough);
        model->SetDepths([](double x, double) { return x < 12 ? 2.0 : 0.0; });
      } else {
        model = std::make_unique<TFlowModel>(GridSurface(16, 16, L / 16, bowl), CreateUnsteady(scheme));
        model->SetNodes([&](double x, double y) {
          const float h = static_cast<float>(std::max(0.0, eta * h0 / (a * a) * (2 * (x - L / 2) - eta) - bowl(x, y)));
          return TU2D{h, 0, static_cast<float>(h * eta * omega)};
        });
      }
      model->Start();
      const double start = water(*model);
      double drift = 0;
      for (int i = 0; i < 1000; ++i) {
        model->Step(model->Cells.TimeDelta);
        drift = std::max(drift, std::fabs(water(*model) - start));
      }
      EXPECT_LE(drift, 1e-10 * start);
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
