/*
 * Checks strings of 3D nodes, in their general, line, area and profile kinds, from construction
 * and editing through storage to DXF and LandXML output. Tests mostly build a string from literal
 * points and a closed flag with String, run one operation, and compare the result through CoOrds,
 * often from a table of rows. ExpectLinked backs up the edits that reorder, add or drop nodes,
 * since coordinates alone would not show a stale neighbour pointer. Storage tests write to a
 * memory stream, rewind it and read into a fresh string of the same kind. The last tests pass
 * several rings as plain pointers to the array helper, which decides by all of them together
 * whether a point is inside.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "core/Exceptions.h"
#include "core/FormatData.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/ValueListStrings.h"
#include "core/XMLLand.h"
#include "exchange/DXF.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/PolyLine.h"
#include "render/RenderOptionsLine.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/StringTestSupport.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"

namespace NodeStringTest {

using namespace StringTestSupport;

// Each node's links agree with the list order.
void ExpectLinked(const TListNode3DLine& Line) {
  // The outer links stay null at both ends even for a closed string, and RemoveCoincidentNodes is
  // checked here with one. Closing is a flag that NextNode and PreviousNode honour by wrapping;
  // writing it into the node links would break this check.
  for (int i = 0; i < Line.Count(); ++i) {
    EXPECT_EQ(Line.GetNode(i)->Previous(), i > 0 ? Line.GetNode(i - 1) : nullptr) << i;
    EXPECT_EQ(Line.GetNode(i)->Next(), i + 1 < Line.Count() ? Line.GetNode(i + 1) : nullptr) << i;
  }
  if (Line.Count() > 0) {
    EXPECT_EQ(Line.BaseData(), Line.GetNode(0));
    EXPECT_EQ(Line.FinalData(), Line.GetNode(Line.Count() - 1));
  }
}

// The first corner is not repeated at the end. The fourth side exists only through the closed
// flag, so the same four points give a plan length of 3 when open and 4 when closed.
const TPoints UnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};


// --- State, navigation and segments ----------------------------------------------

TEST(NodeString, KindsStartOpenOrClosedAndSayWhatTheFormsMayOffer) {
  TListNode3DLine line;
  EXPECT_FALSE(line.Closed());
  EXPECT_TRUE(line.Open());
  EXPECT_TRUE(line.CanOpenClose());
  // An ASSERT, because the next line reads through the pointer and would crash on null instead of
  // reporting a failure.
  ASSERT_NE(line.LinePaintOptions(), nullptr);
  EXPECT_EQ(line.LinePaintOptions()->PaintType, ptLine);
  EXPECT_TRUE(line.Supports(dlfViewInsert));
  EXPECT_TRUE(line.Supports(dlfEdit));

  TNodeListArea area;
  EXPECT_TRUE(area.Closed());
  EXPECT_FALSE(area.CanOpenClose());
  EXPECT_FALSE(area.GetGlobalData());
  EXPECT_TRUE(line.GetGlobalData());
  // NewList has to give a list of the caller's own kind. A plain string returned here would start
  // open and would allow opening and closing, unlike the area it came from.
  EXPECT_NE(dynamic_cast<TNodeListArea*>(area.NewList().get()), nullptr);

  T2DLineNodeList profile;
  // The profile decides the type of node that Add creates. Code that casts a profile's nodes to
  // T2DNode relies on it.
  EXPECT_NE(dynamic_cast<T2DNode*>(profile.Add(TCoOrd(1, 2, 0))), nullptr);
  EXPECT_EQ(profile.FieldHeadings(), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(NodeString, AreaAndLineNeedMoreThanTwoNodes) {
  struct Row {
    int nodes;
    bool closed, area, line;
  } rows[] = {{2, true, false, false}, {3, true, true, false}, {2, false, false, false}, {3, false, false, true}};
  // Two nodes are neither an area nor a line, whatever the flag, so the two answers are not
  // opposites: a caller has to allow for both being false.
  for (const Row& row : rows) {
    auto line = String(TPoints(UnitSquare.begin(), UnitSquare.begin() + row.nodes), row.closed);
    EXPECT_EQ(line->IsArea(), row.area) << row.nodes << row.closed;
    EXPECT_EQ(line->IsLine(), row.line) << row.nodes << row.closed;
  }
}

TEST(NodeString, NavigationWrapsOnlyWhenClosed) {
  for (const bool closed : {false, true}) {
    auto line = String(UnitSquare, closed);
    TNode3D* first = line->BaseData();
    TNode3D* last = line->FinalData();
    EXPECT_EQ(line->NextNode(first), line->GetNode(1));
    EXPECT_EQ(line->NextNode(last), closed ? first : nullptr);
    EXPECT_EQ(line->PreviousNode(first), closed ? last : nullptr);
    // A null node gives null even in a closed string; it is not taken as a request for the first
    // node.
    EXPECT_EQ(line->NextNode(nullptr), nullptr);
  }
  // A lone closed node has no neighbour.
  auto lone = String({{1, 1, 1}}, true);
  // Plain wrapping would hand the node back as its own neighbour, and a caller would then work on
  // a segment of no length.
  EXPECT_EQ(lone->NextNode(lone->BaseData()), nullptr);
  EXPECT_EQ(lone->NextNonCoincident(lone->BaseData()), nullptr);

  // Coincident neighbours are passed over; back at the start there is none.
  auto line = String({{0, 0, 0}, {0.00005, 0, 0}, {1, 0, 0}, {1, 0.00005, 0}}, true);
  // Node 1 lies 0.00005 from node 0 and counts as coincident, so the walk from node 0 goes on to
  // node 2. Coincidence is judged against the starting node: going back from node 2, node 1 is a
  // full unit away and is returned, although it lies on node 0.
  EXPECT_EQ(line->NextNonCoincident(line->BaseData()), line->GetNode(2));
  EXPECT_EQ(line->PreviousNonCoincident(line->GetNode(2)), line->GetNode(1));
  EXPECT_EQ(line->PreviousNonCoincident(line->BaseData()), line->GetNode(3));
  auto point = String({{0, 0, 0}, {0.00005, 0, 0}, {0, 0.00005, 0}}, true);
  // All three nodes lie within 0.00005 of the first. The walk has to notice that it is back at its
  // start, or it would circle the closed string for ever.
  EXPECT_EQ(point->NextNonCoincident(point->BaseData()), nullptr);
  auto open = String({{0, 0, 0}, {1, 0, 0}}, false);
  EXPECT_EQ(open->NextNonCoincident(open->FinalData()), nullptr);
}

TEST(NodeString, SegmentsAndLengthsCountTheClosingSegmentOnce) {
  struct Row {
    TPoints points;
    bool closed;
    int segments;
    double planLength;
  } rows[] = {
      {{}, false, 0, 0},
      {{{0, 0, 0}}, true, 0, 0},
      {{{0, 0, 0}, {3, 4, 0}}, false, 1, 5},
      // Two nodes have one segment also when closed, counted once.
      {{{0, 0, 0}, {3, 4, 0}}, true, 1, 5},
      {UnitSquare, false, 3, 3},
      {UnitSquare, true, 4, 4},
  };
  // Lengths follow the segment count: the square gives three sides open and four closed. A closed
  // pair gives 5 and not 10, because the way back would cover the same segment again.
  for (const Row& row : rows) {
    auto line = String(row.points, row.closed);
    EXPECT_EQ(line->SegmentCount(), row.segments) << row.points.size() << row.closed;
    EXPECT_DOUBLE_EQ(line->PlanLength(), row.planLength) << row.points.size() << row.closed;
    EXPECT_FLOAT_EQ(line->Length2D(), static_cast<float>(row.planLength)) << row.points.size() << row.closed;
  }
  // The last segment runs from the last node to the first, open or closed.
  auto open = String(UnitSquare, false);
  // Index 3 is accepted on this open square although SegmentCount gives 3, that is indices 0 to 2.
  // Loops over the real segments must therefore stop at SegmentCount and not wait for an empty
  // result, which comes only at index 4 here.
  EXPECT_EQ(open->SegmentNodes(3), std::vector<TNode3D*>({open->FinalData(), open->BaseData()}));
  EXPECT_EQ(open->GetSegment(3), TCoOrdArray({{0, 1, 0}, {0, 0, 0}}));
  EXPECT_TRUE(open->SegmentNodes(4).empty());
  EXPECT_TRUE(open->SegmentNodes(-1).empty());

  auto sloping = String({{0, 0, 0}, {3, 4, 12}, {3, 4, 12}}, false);
  // The first segment gives sqrt(9 + 16 + 144) = 13; the repeated last node adds a segment of
  // length zero.
  EXPECT_DOUBLE_EQ(sloping->SlopingLength(), 13);
  EXPECT_FLOAT_EQ(sloping->Length3D(), 13);

  TListNode3DLine empty;
  const TLocationLimits limits = empty.GetLimits();
  // With no nodes the box is inside out, its minimum at plus infinity and its maximum at minus
  // infinity. Widening another box by it with min and max changes nothing, but a width taken from
  // it is meaningless.
  EXPECT_EQ(limits.Minimum.x, Inf);
  EXPECT_EQ(limits.Maximum.y, -Inf);
  const TLocationLimits box = String({{1, 5, -2}, {-3, 2, 7}}, false)->GetLimits();
  // Each axis is taken on its own, so a corner of the box need not be a node: -3 and 2 come from
  // the second node here, -2 from the first.
  EXPECT_EQ(box.Minimum, TCoOrd(-3, 2, -2));
  EXPECT_EQ(box.Maximum, TCoOrd(1, 5, 7));
}

TEST(NodeString, SingularCoincidentAndXIncreasing) {
  EXPECT_TRUE(String({}, false)->Singular(0.01f));
  EXPECT_TRUE(String({{1, 1, 0}}, false)->Singular(0.01f));
  // The elevation of 5 on the middle node does not count, only the plan does. The third node is
  // about 0.0112 from the first but 0.0071 from the second, so plain distance from the first node,
  // held against 0.01, would not give this answer.
  EXPECT_TRUE(String({{1, 1, 0}, {1.005, 1, 5}, {1.01, 1.005, 0}}, false)->Singular(0.01f));
  EXPECT_FALSE(String({{1, 1, 0}, {1.02, 1, 0}}, false)->Singular(0.01f));

  auto a = String(UnitSquare, true);
  // Compared node by node in plan: the elevation of 9 and the differing closed flags do not
  // matter, and offsets of 0.05 and 0.1 are accepted while 0.2 is not. Strings with different
  // numbers of nodes, or a null one, do not coincide.
  EXPECT_TRUE(a->Coincident(String({{0.05, 0, 9}, {1, 0.1, 0}, {1, 1, 0}, {0, 1, 0}}, false).get()));
  EXPECT_FALSE(a->Coincident(String({{0.2, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false).get()));
  EXPECT_FALSE(a->Coincident(String({{0, 0, 0}, {1, 0, 0}}, false).get()));
  EXPECT_FALSE(a->Coincident(nullptr));

  // True reports the fault, not the good order: x running 0, 1, 1 repeats a value and gives true,
  // while 0, 1, 2 gives false. A single node has nothing to compare and gives false.
  EXPECT_FALSE(String({{0, 0, 0}, {1, 5, 0}, {2, 0, 0}}, false)->CheckXNotIncreasing());
  EXPECT_TRUE(String({{0, 0, 0}, {1, 5, 0}, {1, 0, 0}}, false)->CheckXNotIncreasing());
  EXPECT_FALSE(String({{0, 0, 0}}, false)->CheckXNotIncreasing());
}

// --- Editing -----------------------------------------------------------------------

TEST(NodeString, AddLineGrowsAtEitherEndReversingSegmentsAsNeeded) {
  TListNode3DLine line;
  // An empty string takes both ends of the segment as they are, in the order given; there is no
  // end yet to match.
  EXPECT_TRUE(line.AddLine(TLine3D({1, 0, 1}, {2, 0, 2}), 0.01f));
  EXPECT_EQ(CoOrds(line), TPoints({{1, 0, 1}, {2, 0, 2}}));
  struct Step {
    TCoOrd start, end;
    bool taken;
    TPoints after;
  } steps[] = {
      // Start on the first node: the end goes in front.
      {{1.005, 0, 9}, {0, 0, 0}, true, {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}},
      // End on the first node: the start goes in front.
      {{-1, 0, -1}, {0, 0.005, 9}, true, {{-1, 0, -1}, {0, 0, 0}, {1, 0, 1}, {2, 0, 2}}},
      // Start on the last node: the end is appended.
      {{2, 0, 9}, {3, 0, 3}, true, {{-1, 0, -1}, {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}}},
      // End on the last node: the start is appended.
      {{4, 0, 4}, {3, 0, 9}, true, {{-1, 0, -1}, {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}}},
      // Touching neither end, nor within Epsilon of one.
      {{4.02, 0, 0}, {9, 9, 9}, false, {{-1, 0, -1}, {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}}},
  };
  // The steps build on each other, so their order matters. The matched end is compared in plan
  // only and then dropped: in the first step (1.005, 0, 9) joins the node at (1, 0, 1), which
  // keeps its position and elevation, and only (0, 0, 0) is added. A refused segment leaves the
  // string untouched.
  for (const Step& step : steps) {
    EXPECT_EQ(line.AddLine(TLine3D(step.start, step.end), 0.01f), step.taken);
    EXPECT_EQ(CoOrds(line), step.after);
    ExpectLinked(line);
  }
  // A segment that fits both ends joins at the front.
  auto loop = String({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
  // The segment's start fits the last node and its end fits the first. Taking the front puts (1,
  // 1, 5) before the first node with its own elevation, so the string now has two nodes at the
  // same plan position and is still not closed by its flag.
  EXPECT_TRUE(loop->AddLine(TLine3D({1, 1, 5}, {0, 0, 5}), 0.01f));
  EXPECT_EQ(CoOrds(*loop), TPoints({{1, 1, 5}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
}

TEST(NodeString, CopyPolyLineAppendsOneNodePerPoint) {
  TListNode3DLine line;
  line.Add(TCoOrd(9, 9, 9));
  line.CopyPolyLine(TPolyLine(TPoints{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(CoOrds(line), TPoints({{9, 9, 9}, {1, 2, 3}, {4, 5, 6}}));
}

TEST(NodeString, RemoveCoincidentNodesNeverGoesBelowTwoNodes) {
  struct Row {
    const char* name;
    TPoints points;
    bool closed;
    TPoints after;
  } rows[] = {
      {"three together", {{0, 0, 1}, {0.05, 0, 2}, {0, 0.05, 3}}, false, {{0, 0, 1}, {0, 0.05, 3}}},
      {"a run in the middle", {{0, 0, 0}, {1, 0, 1}, {1.05, 0, 2}, {1, 0.05, 3}, {2, 0, 4}}, false,
       {{0, 0, 0}, {1, 0, 1}, {2, 0, 4}}},
      // A closed string whose last node lies on its first loses the first.
      {"closed, last on first", {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0.05, 0, 2}}, true,
       {{1, 0, 0}, {1, 1, 0}, {0.05, 0, 2}}},
      {"open, last on first", {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0.05, 0, 2}}, false,
       {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0.05, 0, 2}}},
  };
  for (const Row& row : rows) {
    auto line = String(row.points, row.closed);
    // In a run the first node stays with its elevation, as (1, 0, 1) does, and the later ones go.
    // The exceptions are at the ends: with three nodes together the last survives beside the
    // first, although they are only 0.05 apart, and a closed string gives up its first node, so
    // BaseData is then a different node.
    line->RemoveCoincidentNodes(0.1);
    EXPECT_EQ(CoOrds(*line), row.after) << row.name;
    ExpectLinked(*line);
  }
}

TEST(NodeString, CloseCoincidentCopiesTheFirstNodeOntoTheLast) {
  auto line = String({{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0.05, 0.05, 2}}, false);
  // The last node is about 0.07 from the first in plan and takes over its whole position, so its
  // elevation goes from 2 to 1. No node is removed: the string still has four.
  line->CloseCoincident(0.1f);
  EXPECT_EQ(CoOrds(*line), TPoints({{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}}));
  auto apart = String({{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0.2, 0, 2}}, false);
  apart->CloseCoincident(0.1f);
  EXPECT_EQ(apart->FinalData()->CoOrd, TCoOrd(0.2, 0, 2));
  auto two = String({{0, 0, 1}, {0.05, 0, 2}}, false);
  // Two nodes are left alone though they are within the tolerance; copying one onto the other
  // would leave a string of no length.
  two->CloseCoincident(0.1f);
  EXPECT_EQ(two->FinalData()->CoOrd, TCoOrd(0.05, 0, 2));
}

TEST(NodeString, ReverseTwiceRestoresOrderAndLinks) {
  auto line = String({{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 3}}, false);
  // The pointers are kept to show that reversing moves the nodes themselves. Copying coordinates
  // between nodes would pass a comparison of positions but leave outside pointers on the wrong
  // node.
  const std::vector<TNode3D*> nodes = {line->GetNode(0), line->GetNode(1), line->GetNode(2), line->GetNode(3)};
  line->ReverseOrder();
  EXPECT_EQ(line->BaseData(), nodes[3]);
  EXPECT_EQ(line->FinalData(), nodes[0]);
  ExpectLinked(*line);
  line->ReverseOrder();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(line->GetNode(i), nodes[static_cast<size_t>(i)]);
  ExpectLinked(*line);
}

TEST(NodeString, SetSlopeGradesAwayFromTheBaseNodeWithoutWrapping) {
  auto line = String({{0, 0, 0}, {10, 0, 5}, {20, 0, 0}}, true);
  // Both neighbours are 10 from the base node at elevation 5, so a slope of 0.1 gives 5 + 0.1 * 10
  // = 6 on each side; a positive slope rises away from the base in both directions. The closing
  // segment from node 2 to node 0 is not graded. A null base node, as in the second call, changes
  // nothing.
  line->SetSlope(0.1, line->GetNode(1));
  EXPECT_EQ(CoOrds(*line), TPoints({{0, 0, 6}, {10, 0, 5}, {20, 0, 6}}));
  line->SetSlope(0.1, nullptr);
  EXPECT_EQ(line->BaseData()->CoOrd.z, 6);

  T2DLineNodeList profile;
  for (const TCoOrd& p : TPoints{{0, 0, 0}, {10, 5, 0}, {25, 0, 0}}) profile.Add(p);
  // In a profile x is the distance and y the elevation, so y is graded. From (10, 5) the last node
  // gets 5 - 0.5 * 15 = -2.5, and the first gets 5 - 0.5 * 10 = 0, which is what it had.
  profile.SetSlope(-0.5, profile.GetNode(1));
  EXPECT_EQ(CoOrds(profile), TPoints({{0, 0, 0}, {10, 5, 0}, {25, -2.5, 0}}));
}

// --- Profile lines -----------------------------------------------------------------

TEST(ProfileLine, ChainageAndElevationLookups) {
  T2DLineNodeList profile;
  // NaN is the answer when there is no elevation to give, while a null node yields a chainage of
  // 0. Callers have to test with isnan, since NaN compares unequal to everything, itself included.
  EXPECT_TRUE(std::isnan(profile.Elevation(3)));
  EXPECT_EQ(profile.Chainage(static_cast<const TNode3D*>(nullptr)), 0);
  profile.Add(TCoOrd(100, 10, 0));
  // A lone node has no segment to extend, so its own elevation is the answer even away from it.
  EXPECT_EQ(profile.Elevation(-50), 10);
  profile.Add(TCoOrd(110, 20, 0));
  profile.Add(TCoOrd(130, 20, 0));
  profile.Add(TCoOrd(140, 15, 0));
  struct Row {
    double chainage, elevation;
  } rows[] = {
      {5, 15},
      {0, 10},
      {10, 20},
      {20, 20},
      {35, 17.5},
      // Beyond the last node: the last segment extrapolated.
      {50, 10},
      // Before the first node: the first segment extrapolated (the last
      // node's elevation is no answer there).
      {-5, 5},
  };
  // Chainage is measured from the first node's x of 100. For 35, x is 135, halfway down from 20 to
  // 15, giving 17.5. For 50, the last slope of -0.5 carried 20 past x = 130 gives 10. For -5, the
  // first slope of 1 gives 10 - 5 = 5.
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(profile.Elevation(row.chainage), row.elevation) << row.chainage;

  // The two forms of Chainage measure from different origins. Given an elevation it returns the x
  // itself, 105 here; given a node, as below, it returns the distance from the first node, 130 -
  // 100 = 30. Passing the result of the first to Elevation would need the first node's x taken
  // off.
  EXPECT_DOUBLE_EQ(profile.Chainage(15.0), 105);
  // The level segment: its start.
  EXPECT_DOUBLE_EQ(profile.Chainage(20.0), 110);
  // Only rising segments qualify.
  EXPECT_TRUE(std::isnan(profile.Chainage(25.0)));
  EXPECT_DOUBLE_EQ(profile.Chainage(profile.GetNode(2)), 30);
  // Only x counts in a profile's plan length, 140 - 100 = 40; y is an elevation there and adds
  // nothing.
  EXPECT_DOUBLE_EQ(profile.PlanLength(), 40);
}

// --- Properties, stored form, exchange ---------------------------------------------

TEST(NodeString, ReadOnlyMeasureRows) {
  TValueListStrings editor;
  auto square = String({{0, 0, 0}, {3, 0, 4}, {3, 3, 4}, {0, 3, 0}}, true);
  // Two sides climb 4 over a plan length of 3 and so slope over 5, which gives 5 + 3 + 5 + 3 = 16
  // against 12 in plan. The second call, with null, must neither crash nor add rows, as the count
  // of three below confirms.
  square->SetPropertiesReadOnly(&editor);
  square->SetPropertiesReadOnly(nullptr);
  ASSERT_EQ(editor.Count(), 3);
  EXPECT_EQ(editor.Key(0), QStringLiteral("Horizontal Length"));
  EXPECT_EQ(editor.Value(0), PropertyFloatText(12));
  EXPECT_EQ(editor.Key(1), QStringLiteral("Sloping Length"));
  EXPECT_EQ(editor.Value(1), PropertyFloatText(16));
  EXPECT_EQ(editor.Key(2), QStringLiteral("Plan Area"));
  EXPECT_EQ(editor.Value(2), PropertyFloatText(9));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(editor.ItemProp(i).ReadOnly);

  TValueListStrings open;
  // Opening the string takes the area row away, since an open string encloses nothing. The
  // measures still come first in the full list, and further rows follow them.
  square->SetClosed(false);
  square->SetProperties(open);
  EXPECT_EQ(open.IndexOfKey(QStringLiteral("Plan Area")), -1);
  EXPECT_EQ(open.Key(0), QStringLiteral("Horizontal Length"));
  EXPECT_GT(open.Count(), 2);

  TValueListStrings profileRows;
  T2DLineNodeList profile;
  profile.Add(TCoOrd(5, 1, 0));
  profile.Add(TCoOrd(12, 3, 0));
  profile.SetPropertiesReadOnly(&profileRows);
  ASSERT_EQ(profileRows.Count(), 1);
  EXPECT_EQ(profileRows.Value(0), PropertyFloatText(7));
}

TEST(NodeString, StoredLayoutIsTheNodeListFollowedByTheClosedByte) {
  for (const TFileVersion version : {TFileVersion::Create(1, 0), TFileVersion::Create(1, 16), CurrentFileVersion()}) {
    for (const bool closed : {false, true}) {
      auto line = String({{1, 2, 3}, {4.5, -5, 6}, {7, 8, 9}}, closed);
      TMemoryStream base;
      // The qualified name calls the base class's version and skips the override, so these bytes
      // are the node list alone. The override may add just one byte after them, in old file
      // versions as well as the current one; anything else would make stored strings unreadable.
      line->TListNode3D::StreamData(rwWrite, version, base, nullptr);
      TMemoryStream stream;
      line->StreamData(rwWrite, version, stream, nullptr);
      std::vector<uint8_t> expected = base.Bytes();
      expected.push_back(closed ? 1 : 0);
      EXPECT_EQ(stream.Bytes(), expected) << version.Minor << closed;

      TListNode3DLine read;
      // The reader starts with the opposite flag, so a read that failed to set it would be
      // noticed.
      read.SetClosed(!closed);
      stream.SetPosition(0);
      read.StreamData(rwRead, version, stream, nullptr);
      EXPECT_EQ(read.Closed(), closed);
      EXPECT_EQ(CoOrds(read), CoOrds(*line));
      EXPECT_EQ(stream.Position(), stream.Size());
    }
  }
}

// Each kind reads back what it wrote, in its own kind: the profile line has
// two coordinate formats and plan nodes, an area string stays closed.
TEST(NodeString, EachKindReadsBackItsOwnStoredForm) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TListNode3DLine>()> make;
    bool closed;
    int formats;
  } rows[] = {
      {"string", [] { return std::make_unique<TListNode3DLine>(); }, false, 3},
      {"line", [] { return std::make_unique<TNodeListLine>(); }, false, 3},
      {"area", [] { return std::make_unique<TNodeListArea>(); }, true, 3},
      {"profile", [] { return std::make_unique<T2DLineNodeList>(); }, false, 2},
  };
  for (const Row& row : rows) {
    for (const TFileVersion version : {TFileVersion::Create(1, 7), TFileVersion::Create(1, 8), CurrentFileVersion()}) {
      std::unique_ptr<TListNode3DLine> line = row.make();
      // The tag travels with the coordinates to show that a node's other data is stored too.
      // Heights are put in y and z is left at 0, so the same points serve the profile and the
      // three-axis kinds.
      for (const TCoOrd& p : TPoints{{0, 10, 0}, {12.5, 11, 0}, {30, 9.25, 0}}) line->Add(p)->Tag = "t";
      TMemoryStream stream;
      line->StreamData(rwWrite, version, stream, nullptr);
      std::unique_ptr<TListNode3DLine> read = row.make();
      read->SetClosed(!row.closed);
      stream.SetPosition(0);
      read->StreamData(rwRead, version, stream, nullptr);
      // The read has to end exactly where the write did. In a longer stream, a byte left over or
      // taken too many would shift whatever is stored next.
      EXPECT_EQ(stream.Position(), stream.Size()) << row.name << " " << version.Minor;
      EXPECT_EQ(CoOrds(*read), CoOrds(*line)) << row.name << " " << version.Minor;
      EXPECT_EQ(read->Closed(), row.closed) << row.name << " " << version.Minor;
      EXPECT_EQ(read->GetNode(2)->Tag, "t") << row.name << " " << version.Minor;
      EXPECT_EQ(read->GetDataFormats()->Count(), row.formats) << row.name;
      EXPECT_EQ(dynamic_cast<T2DNode*>(read->GetNode(0)) != nullptr, row.formats == 2) << row.name;
    }
  }
}

TEST(NodeString, DamagedClosedByteIsRefused) {
  auto line = String(UnitSquare, true);
  TMemoryStream stream;
  line->StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  std::vector<uint8_t> bytes = stream.Bytes();
  // The closed flag is the last byte written, so this damages nothing else. Only 0 and 1 are
  // valid; treating any nonzero value as closed would let a misaligned read go unnoticed.
  bytes.back() = 2;
  TMemoryStream damaged(bytes);
  TListNode3DLine read;
  try {
    read.StreamData(rwRead, CurrentFileVersion(), damaged, nullptr);
    ADD_FAILURE() << "a closed byte of 2 was accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The stored closed flag of a string is not valid (2)."));
  }
  // With the flag missing altogether the read must fail too, not fall back to an open string.
  bytes.pop_back();
  TMemoryStream cut(bytes);
  TListNode3DLine short_;
  EXPECT_THROW(short_.StreamData(rwRead, CurrentFileVersion(), cut, nullptr), EReadError);
}

// A stored node off the plan is refused as a surface's node is, with its
// message: x or y not a number, infinite or beyond the coordinate range; z
// beyond it too, but a node without an elevation (NaN z) is kept. A
// profile's y is its elevation, NaN off the terrain.
TEST(NodeString, NodesOffThePlanAreRefusedAsInASurface) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const QString range = QStringLiteral(" is out of range: a coordinate must be a finite number no larger than 1E12 in size.");
  struct Row {
    const char* Kind;
    TCoOrd Position;  // of the second of three nodes
    const char* Value;  // as the message names it; nullptr: read back
  } rows[] = {
      {"string", {nan, 3, 0}, "NAN"},        {"string", {1, nan, 0}, "NAN"},
      {"string", {1, 1e300, 0}, "1E300"},    {"string", {1, 3, -inf}, "-INF"},
      {"string", {1, 3, 2e12}, "2000000000000"}, {"string", {1, 3, nan}, nullptr},
      {"line", {nan, 3, 0}, "NAN"},          {"area", {1, inf, 0}, "INF"},
      {"area", {1e12, -1e12, nan}, nullptr}, {"profile", {nan, 3, 0}, "NAN"},
      {"profile", {1, nan, 0}, nullptr},     {"profile", {1, 3, 1e300}, "1E300"},
  };
  const std::map<std::string, std::function<std::unique_ptr<TListNode3DLine>()>> kinds = {
      {"string", [] { return std::make_unique<TListNode3DLine>(); }},
      {"line", [] { return std::make_unique<TNodeListLine>(); }},
      {"area", [] { return std::make_unique<TNodeListArea>(); }},
      {"profile", [] { return std::make_unique<T2DLineNodeList>(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Kind << " " << row.Position.x << ", " << row.Position.y << ", " << row.Position.z);
    std::unique_ptr<TListNode3DLine> line = kinds.at(row.Kind)();
    // Add and the write below take any position, even NaN or infinity; the refusal comes only on
    // reading. That is what lets the test produce a bad stream with the ordinary writer.
    for (const TCoOrd& p : TPoints{{0, 0, 1}, row.Position, {2, 0, 1}}) line->Add(p);
    TMemoryStream stream;
    line->StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
    stream.SetPosition(0);
    std::unique_ptr<TListNode3DLine> read = kinds.at(row.Kind)();
    try {
      read->StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
      // Reached only when the read did not throw, so a row that names a value fails here. The
      // limit itself is allowed: 1e12 and -1e12 are read back, 2e12 is not.
      EXPECT_EQ(row.Value, nullptr) << "read";
      ASSERT_EQ(read->Count(), 3);
      // Each row that is read back has a NaN elevation, in z or, for the profile, in y. It has to
      // come back as NaN and not be replaced by a number such as 0.
      EXPECT_TRUE(std::isnan(read->GetNode(1)->CoOrd.z) || std::isnan(read->GetNode(1)->CoOrd.y));
    } catch (const EReadError& e) {
      ASSERT_NE(row.Value, nullptr) << e.Message().toStdString();
      // The message counts nodes from 1, so the node at index 1 is reported as Node 2.
      EXPECT_EQ(e.Message(), QStringLiteral("Node 2: The coordinate ") + QLatin1String(row.Value) + range);
    }
  }
}

QStringList DXFLines(const QString& FileName) {
  QFile file(FileName);
  // A file that cannot be opened gives an empty list; the caller then finds no ENTITIES line and
  // stops at its ASSERT. Splitting on CR LF also checks the line ends, as a file with bare line
  // feeds would come back as one long line.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
  return lines;
}

TEST(NodeString, DXFPolylineKeepsTheClosingSegmentAndIsReadBackByEzdxf) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("strings.dxf"));
  // With a comma as the decimal separator the file must still use points; a number formatted by
  // the user's settings would not match the expected lines.
  TDecimalSeparatorScope comma(QLatin1Char(','));
  const TPoints ring = {{512345.125, 7012345.5, 101.25}, {512355, 7012345.5, 102}, {512350, 7012352.75, 103}};
  {
    // The writer lives in its own block, so it is gone, after Finalise, before the file is read
    // back.
    TDXF dxf;
    ASSERT_TRUE(dxf.OpenFile(file, rwWrite));
    TLocationLimits limits;
    limits.SetValues(0, 0, 0, 600000, 7100000, 0);
    dxf.Initialise(limits);
    String(ring, true)->ExportDXF(dxf);
    String({{1, 2, 3}, {4, 5, 6}}, false)->ExportDXF(dxf);
    // One node: nothing at all.
    String({{7, 8, 9}}, true)->ExportDXF(dxf);
    dxf.Finalise();
  }
  const QStringList lines = DXFLines(file);
  const int start = lines.indexOf(QStringLiteral("ENTITIES"));
  ASSERT_GE(start, 0);
  // The polyline flag after group code 70 is 9, that is 8 for a 3D polyline plus 1 for closed. An
  // open string would lack the 1.
  QStringList expected = {"ENTITIES", "0", "POLYLINE", "100", "AcDbEntity", "8", "STRINGS", "100", "AcDb3dPolyline",
                          "66", "1", "10", "0.0", "20", "0.0", "30", "0.0", "70", "9"};
  const char* vertices[3][3] = {{"512345.125", "7012345.500", "101.250"},
                                {"512355.000", "7012345.500", "102.000"},
                                {"512350.000", "7012352.750", "103.000"}};
  // Three vertices are expected for the ring, not four: the flag alone closes it, and a repeated
  // first point would add a segment of no length.
  for (const auto& v : vertices)
    expected += QStringList{"0", "VERTEX", "100", "AcDbEntity", "8", "STRINGS", "100", "AcDbVertex", "100",
                            "AcDb3dPolylineVertex", "10", v[0], "20", v[1], "30", v[2]};
  expected += QStringList{"0", "SEQEND", "0", "POLYLINE"};
  EXPECT_EQ(lines.mid(start, expected.size()), expected);

  const QString python = PythonWith("ezdxf");
  // The skip comes after the text comparison, so the layout above is checked even where Python's
  // ezdxf is absent.
  if (python.isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed; scripts/install-deps.sh --test installs it";
  const char* script = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print(json.dumps([{"layer": e.dxf.layer, "mode": e.get_mode(), "closed": e.is_closed,
                   "points": [list(p) for p in e.points()]} for e in doc.modelspace()]))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray entities = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  // Three strings were exported but two are expected, which shows that the one with a single node
  // left nothing behind.
  ASSERT_EQ(entities.size(), 2) << result.Output.toStdString();
  const TPoints expectedPoints[2] = {ring, {{1, 2, 3}, {4, 5, 6}}};
  for (int i = 0; i < 2; ++i) {
    const QJsonObject e = entities[i].toObject();
    EXPECT_EQ(e[QStringLiteral("layer")].toString(), QStringLiteral("STRINGS"));
    EXPECT_EQ(e[QStringLiteral("mode")].toString(), QStringLiteral("AcDb3dPolyline"));
    EXPECT_EQ(e[QStringLiteral("closed")].toBool(), i == 0);
    const QJsonArray points = e[QStringLiteral("points")].toArray();
    // The number of points is asserted first because the loop below indexes the expected points by
    // it. The tight tolerance of 1e-9 works since the source points have at most three decimals,
    // the number written to the file.
    ASSERT_EQ(points.size(), static_cast<int>(expectedPoints[i].size()));
    for (int p = 0; p < points.size(); ++p)
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(points[p].toArray()[axis].toDouble(), expectedPoints[i][static_cast<size_t>(p)][axis], 1e-9);
  }
}

TEST(NodeString, LandXMLBoundaryText) {
  EXPECT_EQ(String({}, true)->XMLCoOrds(), QString());
  TDecimalSeparatorScope comma(QLatin1Char(','));
  // The order is y, x, z, the northing before the easting as LandXML has it: (1, 2, 3) becomes
  // 2.000 1.000 3.000. The comma separator set above must not show.
  EXPECT_EQ(String({{1, 2, 3}, {4.5, 5.25, 6}}, false)->XMLCoOrds(), QStringLiteral("2.000 1.000 3.000 5.250 4.500 6.000"));
  // A ring closes on its first point, as LandXML rings do.
  EXPECT_EQ(String({{1, 2, 3}, {4, 2, 3}, {4, 5, 3}}, true)->XMLCoOrds(),
            QStringLiteral("2.000 1.000 3.000 2.000 4.000 3.000 5.000 4.000 3.000 2.000 1.000 3.000"));
  const std::vector<TXMLAttribute> attributes = TListNode3DLine().XMLLandAttributesBoundary();
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].Key, "bndType");
  EXPECT_EQ(attributes[0].Value, "outer");
  EXPECT_EQ(attributes[1].Key, "edgeTrim");
  EXPECT_EQ(attributes[1].Value, "true");
}

TEST(NodeString, LandXMLBoundaryElement) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("boundary.xml"));
  {
    TXMLLand doc(rwWrite, file, QStringLiteral("Pond.vsk"), nullptr);
    doc.WriteIni();
    // Boundaries belong between WriteIni and WriteFin, which writes the closing root tag, and
    // Close has to come before the file is opened for reading.
    String({{500000, 7000000, 10}, {500010, 7000000, 11}, {500010, 7000010.5, 12}}, true)->XMLWriteBoundary(doc);
    doc.WriteFin();
    doc.Close();
  }
  QFile read(file);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  const QByteArray text = read.readAll();
  const QByteArray expected =
      "  <Boundary bndType=\"outer\" edgeTrim=\"true\">\r\n"
      "    <PntList3D>\r\n"
      "      7000000.000 500000.000 10.000 7000000.000 500010.000 11.000 7000010.500 500010.000 12.000 "
      "7000000.000 500000.000 10.000\r\n"
      "    </PntList3D>\r\n"
      "  </Boundary>\r\n"
      "</LandXML>";
  // The fragment runs on to the closing root tag, so anything written between the boundary and the
  // end of the document would fail the test.
  EXPECT_TRUE(text.contains(expected)) << text.toStdString();
}

TEST(NodeString, MouseEditingNeighbours) {
  auto line = String(UnitSquare, true);
  TNode3D* n0 = line->GetNode(0);
  TNode3D* n1 = line->GetNode(1);
  TNode3D* n3 = line->GetNode(3);
  // A node added to a closed string goes between the last and the first, hence this pair. Dragging
  // wants the node with its neighbour on either side, and inserting wants the node and the one
  // after it.
  EXPECT_EQ(line->glAddData(), std::vector<TData*>({n3, n0}));
  EXPECT_EQ(line->glDragData(n0), std::vector<TData*>({n3, n0, n1}));
  EXPECT_EQ(line->glInsertData(n3), std::vector<TData*>({n3, n0}));
  EXPECT_EQ(line->glInsertData(n0), std::vector<TData*>({n0, n1}));
  EXPECT_TRUE(line->glDragData(nullptr).empty());
  line->SetClosed(false);
  EXPECT_TRUE(line->glAddData().empty());
  // The place of the missing neighbour is held by a null, so the dragged node stays at index 1;
  // code drawing from this list has to check the entries.
  EXPECT_EQ(line->glDragData(n0), std::vector<TData*>({nullptr, n0, n1}));
  // The last node of an open string has no next one, so inserting falls back on the segment before
  // it and names the previous node second.
  EXPECT_EQ(line->glInsertData(n3), std::vector<TData*>({n3, line->GetNode(2)}));
}

// --- Arrays of strings -------------------------------------------------------------

TEST(NodeStringArray, PointInAreaCountsTheRingsThatHoldThePoint) {
  auto outer = String({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  auto hole = String({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}}, true);
  auto island = String({{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}, true);
  const std::vector<TListNode3DLine*> one = {outer.get()};
  const std::vector<TListNode3DLine*> two = {outer.get(), hole.get()};
  const std::vector<TListNode3DLine*> three = {outer.get(), hole.get(), island.get()};
  struct Row {
    const std::vector<TListNode3DLine*>* rings;
    TCoOrd p;
    bool inside;
  } rows[] = {
      {&one, {1, 1, 0}, true},       {&one, {11, 1, 0}, false},  {&two, {1, 1, 0}, true},
      {&two, {5, 3, 0}, false},      {&two, {11, 1, 0}, false},
      // Three rings: in the outer ring only is inside, in the hole outside,
      // in the island inside again.
      {&three, {1, 1, 0}, true},     {&three, {3, 5, 0}, false}, {&three, {5, 5, 0}, true},
      {&three, {11, 1, 0}, false},
  };
  // An odd number of rings around the point means inside: (3, 5) is in the outer ring and the
  // hole, two, so outside, while (5, 5) is in all three. No ring is marked as a hole anywhere, so
  // listing the same ring twice would cancel it.
  for (const Row& row : rows)
    EXPECT_EQ(TListNode3DLineArrayHelper::PointInArea(*row.rings, row.p), row.inside)
        << row.rings->size() << " rings at " << row.p.x << ", " << row.p.y;
  EXPECT_FALSE(TListNode3DLineArrayHelper::PointInArea({}, TCoOrd(1, 1, 0)));

  // This array holds the only pointers to its strings, so freeing through it is right. The arrays
  // above merely borrow strings owned by local variables and must not be passed to FreeAndClear.
  std::vector<TListNode3DLine*> owned = {new TListNode3DLine, new TNodeListArea};
  TListNode3DLineArrayHelper::FreeAndClear(owned);
  EXPECT_TRUE(owned.empty());
}

TEST(NodeStringArray, RegionWithHolesAgreesWithBoostGeometry) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100);
    const TCoOrd centre(site.X0, site.Y0, 0);
    const auto star = [&](const TCoOrd& c, double inner, double outer, int n) {
      TPoints ring;
      for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * i / n;
        // The sum and halving map -1 to 1 onto 0 to 1, so the radius runs from inner to outer. The
        // ranges 60 to 100, 25 to 40 and 8 to 15 leave gaps wide enough that the straight sides of
        // one ring do not cross the next, which the nesting needs.
        const double r = inner + (outer - inner) * (random.Unit() + 1) / 2;
        ring.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle), 0});
      }
      return ring;
    };
    const TPoints outerRing = star(centre, 60, 100, 24);
    const TPoints holeRing = star(centre, 25, 40, 12);
    const TPoints islandRing = star(centre, 8, 15, 7);
    auto outer = String(outerRing, true);
    auto hole = String(holeRing, true);
    auto island = String(islandRing, true);
    const std::vector<TListNode3DLine*> rings = {outer.get(), hole.get(), island.get()};
    BPolygon region = ToBoost(outerRing, site);
    BPolygon holeB = ToBoost(holeRing, site);
    region.inners().push_back({holeB.outer().begin(), holeB.outer().end()});
    // Boost.Geometry expects closed rings, with the inner ones running opposite to the outer. This
    // corrects both once the hole is in place; done before the hole is added, it would miss it.
    bg::correct(region);
    const BPolygon islandB = ToBoost(islandRing, site);
    int inside = 0;
    for (int i = 0; i < 3000; ++i) {
      const TCoOrd p = random.Next();
      const BPoint b = ToBoost(p, site);
      // The island lies within the hole, so the region alone would call it outside; it is tested
      // as a polygon of its own.
      const bool expected = bg::within(b, region) || bg::within(b, islandB);
      EXPECT_EQ(TListNode3DLineArrayHelper::PointInArea(rings, p), expected) << site.Name << " " << i;
      inside += expected;
    }
    // Guards against an empty comparison: if nearly all points fell outside, both methods could
    // agree without the rings being tested.
    EXPECT_GT(inside, 300) << site.Name;
  }
}

}  // namespace NodeStringTest
