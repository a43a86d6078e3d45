// The snapping state of a plain graph: its requests and an answer that never
// finds anything.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/SnapGraph.h"

TEST(SnapGraph, NewStateIsOffWithEachRequestTakingItsOwnTargets) {
  TSnapGraph snap;
  EXPECT_FALSE(snap.Active);
  EXPECT_FALSE(snap.View->ZoomIn);
  EXPECT_FALSE(snap.View->ZoomOut);
  EXPECT_FALSE(snap.View->Zoom);
  // Node snapping takes the nodes alone; lines also take the perpendicular foot.
  EXPECT_FALSE(snap.SnapNode->Active);
  EXPECT_TRUE(snap.SnapNode->SearchNodes());
  EXPECT_FALSE(snap.SnapNode->SearchNormal());
  for (const TSnapData* line : {snap.Snap2DLine.get(), snap.Snap3DLine.get()}) {
    EXPECT_FALSE(line->Active);
    EXPECT_TRUE(line->SearchNodes());
    EXPECT_TRUE(line->SearchNormal());
  }
  // A node request set up again keeps to nodes.
  snap.SnapNode->SetSearchNormal(true);
  snap.SnapNode->Initialise();
  EXPECT_EQ(snap.SnapNode->SearchType, TSnapData::NodesFlag);
}

TEST(SnapGraph, PlainGraphSnapsToNothing) {
  TSnapGraph snap;
  snap.Active = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const TCoOrd& at : {TCoOrd{0, 0, 0}, TCoOrd{512000.5, 7000000.25, 1200}, TCoOrd{nan, nan, nan},
                           TCoOrd{inf, -inf, 0}}) {
    const TClosestData answer = snap.Snap(at);
    EXPECT_FALSE(answer.Initialised);
    EXPECT_EQ(answer.Data, nullptr);
    EXPECT_TRUE(std::isnan(answer.CoOrd.x) && std::isnan(answer.CoOrd.y) && std::isnan(answer.CoOrd.z));
  }
}
