// The crossing lines of two TINs: two planes meet in their analytic line, a
// level plane cuts a cone in a circle, surfaces apart give nothing, and the
// pairs found through the bucket grid are those of a search over every
// pair of triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "surface/SurfaceIntersection.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/surface/SurfaceEditSupport.h"

using namespace SurfaceEdit;

namespace SurfaceIntersectionTests {

TEST(SurfaceIntersection, TwoPlanesMeetInTheirLine) {
  // 0.1 x + 5 = 8 - 0.05 y: the line 2 x + y = 60, from (0, 60) to (30, 0).
  const auto a = SurfaceOf(GridCoOrds(20, 20, 5, [](double x, double) { return 0.1 * x + 5; }));
  const auto b = SurfaceOf(GridCoOrds(17, 13, 100.0 / 13, [](double, double y) { return 8 - 0.05 * y; }));
  const auto strings = SurfaceIntersection::Strings(
      SurfaceIntersection::Segments(*a->Elements(), *b->Elements(), nullptr), 0.01f);
  ASSERT_EQ(strings.size(), 1u);
  const TDTMString& line = *strings.front();
  EXPECT_FALSE(line.Closed());
  for (int k = 0; k < line.Count(); ++k) {
    const TCoOrd p = static_cast<TNode3D*>(line.Items(k))->CoOrd;
    EXPECT_NEAR(2 * p.x + p.y, 60, 1e-6) << k;
    EXPECT_NEAR(p.z, 0.1 * p.x + 5, 1e-6) << k;
  }
  EXPECT_NEAR(line.PlanLength(), std::hypot(30.0, 60.0), 1e-6);
}

TEST(SurfaceIntersection, ALevelPlaneCutsAConeInACircle) {
  const auto cone = SurfaceOf(GridCoOrds(40, 40, 1, [](double x, double y) { return std::hypot(x - 20, y - 20); }));
  const auto level = SurfaceOf(GridCoOrds(4, 4, 10, [](double, double) { return 6.0; }));
  TRecordingUpdateUI progress;
  auto updateUI = std::shared_ptr<IUpdateUI>(std::shared_ptr<IUpdateUI>(), &progress);
  const auto strings = SurfaceIntersection::Strings(
      SurfaceIntersection::Segments(*cone->Elements(), *level->Elements(), updateUI), 0.001f);
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_TRUE(strings.front()->Closed());
  // The TIN's cone is faceted: every vertex lies within the chord sag of
  // the radius, and the loop's area within that of the circle's.
  for (int k = 0; k < strings.front()->Count(); ++k) {
    const TCoOrd p = static_cast<TNode3D*>(strings.front()->Items(k))->CoOrd;
    EXPECT_NEAR(std::hypot(p.x - 20, p.y - 20), 6, 0.1);
    EXPECT_NEAR(p.z, 6, 1e-9);
  }
  EXPECT_NEAR(std::fabs(strings.front()->Area2D()), std::numbers::pi * 36, 0.02 * std::numbers::pi * 36);
  // Progress ends at 100 and never goes back.
  ASSERT_FALSE(progress.Progress.empty());
  EXPECT_EQ(progress.Progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.Progress.begin(), progress.Progress.end()));
}

TEST(SurfaceIntersection, SurfacesApartGiveNothing) {
  const auto a = SurfaceOf(GridCoOrds(3, 3, 1, [](double, double) { return 0.0; }));
  const auto b = SurfaceOf(GridCoOrds(3, 3, 1, [](double x, double) { return x - 1; }, 100, 100));
  EXPECT_TRUE(SurfaceIntersection::Segments(*a->Elements(), *b->Elements(), nullptr).empty());
}

TEST(SurfaceIntersection, TheGridFindsEveryPairThatCrosses) {
  // Random surfaces, some triangles far larger than the grid's cells:
  // every crossing of an all-pairs search, in the same order.
  for (const unsigned seed : {1u, 2u, 3u}) {
    const auto a = SurfaceOf(RandomCoOrds(120, 50, seed, 0, 0, [](double x, double y) { return std::sin(x / 7) * 4 + y / 20; }));
    const auto b = SurfaceOf(RandomCoOrds(300, 40, seed + 10, 10, 5, [](double x, double) { return std::cos(x / 5) * 3; }));
    std::vector<TLine3D> all;
    for (int i = 0; i < a->Elements()->Count(); ++i)
      for (int j = 0; j < b->Elements()->Count(); ++j) {
        const TElementSurface* ea = a->Elements()->GetElement(i);
        const TElementSurface* eb = b->Elements()->GetElement(j);
        const TLocationLimits l = ea->Limits(), m = eb->Limits();
        if (l.Maximum.x < m.Minimum.x || m.Maximum.x < l.Minimum.x || l.Maximum.y < m.Minimum.y || m.Maximum.y < l.Minimum.y)
          continue;
        if (const TLine3D line = ea->Intersect(*eb); line.Valid()) all.push_back(line);
      }
    const std::vector<TLine3D> found = SurfaceIntersection::Segments(*a->Elements(), *b->Elements(), nullptr);
    ASSERT_EQ(found.size(), all.size()) << seed;
    ASSERT_GT(found.size(), 10u) << seed;
    for (size_t k = 0; k < all.size(); ++k) {
      EXPECT_EQ(found[k].StartPoint(), all[k].StartPoint()) << seed << " " << k;
      EXPECT_EQ(found[k].EndPoint(), all[k].EndPoint()) << seed << " " << k;
    }
  }
}

}  // namespace SurfaceIntersectionTests
