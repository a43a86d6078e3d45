// Node lists: sort orders (with NaN), the coincident-node search and its
// rules, the node audit, elevations taken from coincident nodes, ranges and
// shading limits, whole-list undo, verification, LandXML points and the
// stored form of each list class.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/Stream.h"
#include "core/UndoListData.h"
#include "core/XMLVesk.h"
#include "core/FileImportText.h"
#include "exchange/DXF.h"
#include "exchange/FileImportCSV.h"
#include "geometry/CoOrdCoincident.h"
#include "geometry/Edge.h"
#include "geometry/PolyLine.h"
#include "geometry/ListNode3D.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/NodeFormats.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

constexpr double ListNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<TCoOrd> ListNodeCoOrds(const TListNode& List) {
  std::vector<TCoOrd> coOrds;
  for (int i = 0; i < List.Count(); ++i) coOrds.push_back(List.Node(i)->CoOrd);
  return coOrds;
}

// Compares coordinates with NaN equal to NaN.
bool ListNodeSameCoOrd(const TCoOrd& a, const TCoOrd& b) {
  for (int axis = 0; axis < 3; ++axis)
    if (!(a[axis] == b[axis] || (std::isnan(a[axis]) && std::isnan(b[axis])))) return false;
  return true;
}

// Installs a chooser for one test and puts the previous one back.
class TListNodeChooserScope {
 public:
  explicit TListNodeChooserScope(TCoincidentNodeChooser Chooser) : FSaved(SetCoincidentNodeChooser(std::move(Chooser))) {}
  ~TListNodeChooserScope() { SetCoincidentNodeChooser(std::move(FSaved)); }

 private:
  TCoincidentNodeChooser FSaved;
};

// The audit as written out plainly: in ascending order, a valid node goes
// when a node kept before it lies closer than Spacing in plan (squared
// distance in single precision) and it may be audited; nodes failing
// NodeValid are passed over.
std::vector<TCoOrd> ListNodeAuditByHand(std::vector<TCoOrd> Nodes, double Spacing) {
  std::sort(Nodes.begin(), Nodes.end(), [](const TCoOrd& a, const TCoOrd& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  });
  std::vector<TCoOrd> kept;
  for (const TCoOrd& node : Nodes) {
    bool near = false;
    for (const TCoOrd& k : kept) {
      const double dx = k.x - node.x, dy = k.y - node.y;
      if (Spacing * Spacing > static_cast<float>(dx * dx + dy * dy)) near = true;
    }
    if (!near) kept.push_back(node);
  }
  return kept;
}

class TListNodeXMLDocument : public TXMLVesk {
 public:
  using TXMLVesk::TXMLVesk;
  void WriteFin() override {}
};

QString ListNodePointsXML(TListNode3D& List) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("points.xml"));
  {
    TListNodeXMLDocument xml(rwWrite, file, nullptr);
    List.XMLWrite(xml);
  }
  QFile in(file);
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  return QString::fromUtf8(in.readAll());
}

}  // namespace

// --- Sorting ---------------------------------------------------------------------

TEST(ListNodeSort, AscendingDescendingAndRadial) {
  TListNode list;
  list.Add(1, 5, 0);
  list.Add(1, 2, 9);
  list.Add(0, 7, 7);
  list.SortAscending();
  EXPECT_EQ(ListNodeCoOrds(list), (std::vector<TCoOrd>{{0, 7, 7}, {1, 2, 9}, {1, 5, 0}}));
  list.SortDescending();
  EXPECT_EQ(ListNodeCoOrds(list), (std::vector<TCoOrd>{{1, 5, 0}, {1, 2, 9}, {0, 7, 7}}));
  list.Add(2, 0, 0);
  list.Add(1, 1, 0);
  list.SortRadial(TCoOrd(0, 0, 100));
  EXPECT_EQ(list.Node(0)->CoOrd, TCoOrd(1, 1, 0));
  EXPECT_EQ(list.Node(1)->CoOrd, TCoOrd(2, 0, 0));
}

// The radial order: by Single squared distance from the centre, the centre
// itself first, NaN positions last, and nodes whose distances round to the
// same Single (or are equal) in list order; the positions come back in the
// new order when asked for.
TEST(ListNodeSort, RadialKeysAreSinglesNaNLastTiesInListOrder) {
  // x of 1 + 2^-30 squares to a Double that rounds to the Single 1.
  const double hair = 1 + std::ldexp(1.0, -30);
  const std::vector<TCoOrd> nodes{{3, 0, 1},    {0, ListNaN, 2}, {0, 1, 3}, {hair, 0, 4}, {0, 0, 5},
                                  {-1, 0, 6},   {ListNaN, 0, 7}, {0, -2, 8}, {2, 0, 9},  {1e20, 0, 10}};
  // Elevations of the nodes in the order expected.
  const std::vector<double> expected{5, 3, 4, 6, 8, 9, 1, 10, 2, 7};
  TListNode list;
  for (const TCoOrd& p : nodes) list.Add(p.x, p.y, p.z);
  std::vector<TCoOrd> positions;
  list.SortRadial(TCoOrd(0, 0, 0), &positions);
  ASSERT_EQ(positions.size(), nodes.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list.Node(static_cast<int>(i))->CoOrd.z, expected[i]) << i;
    EXPECT_EQ(positions[i].z, expected[i]) << i;
    EXPECT_EQ(list.Node(static_cast<int>(i))->DataIndex(), static_cast<int>(i));
  }
}

// A comparer that answers "first" both ways for a NaN breaks the sort's
// contract; NaN goes last in each key and two NaNs compare equal.
TEST(ListNodeSort, NaNKeysGiveAStrictOrder) {
  struct TCase {
    TCoOrd Left, Right;
    int Ascending;
  };
  const std::vector<TCase> cases = {
      {{1, 1, ListNaN}, {1, 1, 5}, 1},        {{1, 1, ListNaN}, {1, 1, ListNaN}, 0},
      {{ListNaN, 0, 0}, {3, 0, 0}, 1},        {{0, ListNaN, 0}, {0, -4, 0}, 1},
      {{1, 1, 1}, {1, 1, 1}, 0},              {{1, 2, 3}, {1, 2, 4}, -1},
  };
  for (const TCase& c : cases) {
    const TNode left(c.Left), right(c.Right);
    EXPECT_EQ(TListNode::CompareAscending(left, right), c.Ascending);
    EXPECT_EQ(TListNode::CompareAscending(right, left), -c.Ascending);
    // Descending reverses the numbers but keeps NaN last.
    const int descending = TListNode::CompareDescending(left, right);
    EXPECT_EQ(descending, -TListNode::CompareDescending(right, left));
    const bool nanInvolved = std::isnan(c.Left.x + c.Left.y + c.Left.z + c.Right.x + c.Right.y + c.Right.z);
    if (nanInvolved && c.Ascending != 0) {
      EXPECT_EQ(descending, c.Ascending);
    }
  }

  // A shuffled list with many NaN keys sorts into the same order every time.
  std::mt19937 engine(7);
  std::uniform_int_distribution<int> pick(0, 4);
  std::vector<TCoOrd> coOrds;
  for (int i = 0; i < 3000; ++i) {
    const auto value = [&] { return pick(engine) == 0 ? ListNaN : static_cast<double>(pick(engine)); };
    coOrds.emplace_back(value(), value(), value());
  }
  TListNode list;
  for (const TCoOrd& c : coOrds) list.Add(c);
  list.SortAscending();
  for (int i = 1; i < list.Count(); ++i)
    ASSERT_LE(TListNode::CompareAscending(*list.Node(i - 1), *list.Node(i)), 0) << i;
  EXPECT_TRUE(std::isnan(list.Node(list.Count() - 1)->CoOrd.x));
}

// Equal nodes keep their list order, whatever the pieces of the parallel
// sort (large enough here to be cut).
TEST(ListNodeSort, EqualNodesKeepTheirOrder) {
  TListNode3D list;
  for (int i = 0; i < 200000; ++i) list.Add(TCoOrd(i % 7, 0, 0))->Tag = QString::number(i);
  list.SortAscending();
  for (int i = 1; i < list.Count(); ++i) {
    const TNode3D* a = list.GetNode(i - 1);
    const TNode3D* b = list.GetNode(i);
    if (a->CoOrd.x == b->CoOrd.x) {
      ASSERT_LT(a->Tag.toInt(), b->Tag.toInt()) << i;
    }
  }
}

// --- Coincident nodes ------------------------------------------------------------

TEST(ListNodeCoincident, PlanToleranceIsOneInTenThousand) {
  struct TCase {
    TCoOrd Other;
    bool Coincident;
  };
  for (const TCase& c : {TCase{{0.00005, 0.00005, 1}, true}, TCase{{0.0002, 0, 1}, false},
                         TCase{{0, 0.0001, 1}, true}, TCase{{-0.0001, 0, 2}, true}, TCase{{0, -0.00011, 2}, false}}) {
    TListNode list;
    list.Add(0, 0, 0);
    list.Add(c.Other);
    TSelectNode select = snLowest;
    const TArrayBoolean flags = list.GetCoincidentNodes(select, nullptr);
    EXPECT_EQ(CountArrayBoolean(flags), c.Coincident ? 1 : 0) << c.Other.x << " " << c.Other.y;
    EXPECT_EQ(list.HasCoincidentCoOrd(c.Other), true);
  }
  EXPECT_FALSE(TListNode().HasCoincidentCoOrd(TCoOrd(0, 0, 0)));
}

// Sorted by x then y, two coincident nodes need not stand side by side: a
// node a little further in x but far lower in y comes between them.
TEST(ListNodeCoincident, GroupsReachPastNodesBetween) {
  TListNode list;
  list.Add(0, 0, 5);
  list.Add(0.00005, -10, 1);
  list.Add(0.00005, 0.00005, 3);
  TSelectNode select = snLowest;
  const TArrayBoolean flags = list.GetCoincidentNodes(select, nullptr);
  ASSERT_EQ(flags.size(), 3u);
  list.DisposeChecked(flags);
  EXPECT_EQ(ListNodeCoOrds(list), (std::vector<TCoOrd>{{0.00005, -10, 1}, {0.00005, 0.00005, 3}}));
}

TEST(ListNodeCoincident, RulesPickTheSurvivor) {
  struct TCase {
    TSelectNode Rule;
    double KeptZ;
  };
  // Nodes with z 5, 3, 3: lowest keeps the first of the two 3s, highest the
  // 5, average one node at the mean.
  for (const TCase& c : {TCase{snLowest, 3}, TCase{snHigest, 5}, TCase{snAverage, 11.0 / 3}}) {
    TListNode list;
    list.Add(1, 1, 5);
    list.Add(1, 1, 3);
    list.Add(1, 1, 3);
    TSelectNode select = c.Rule;
    const TArrayBoolean flags = list.GetCoincidentNodes(select, nullptr);
    EXPECT_EQ(CountArrayBoolean(flags), 2);
    list.DisposeChecked(flags);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_DOUBLE_EQ(list.Node(0)->CoOrd.z, c.KeptZ) << c.Rule;
  }
}

TEST(ListNodeCoincident, GroupRulesOnPlainGroups) {
  std::vector<std::unique_ptr<TNode>> owned;
  TNodeGroup group;
  for (double z : {5.0, 3.0, 3.0}) group.Nodes.push_back(owned.emplace_back(std::make_unique<TNode>(TCoOrd(0, 0, z))).get());
  EXPECT_EQ(group.LowestIndex(), 1);
  EXPECT_EQ(group.HighestIndex(), 0);
  EXPECT_EQ(group.AverageIndex(), 0);
  EXPECT_DOUBLE_EQ(owned[0]->CoOrd.z, 11.0 / 3);
  // NaN elevations are left out of the mean and never the extreme.
  owned[2]->CoOrd.z = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(group.AverageIndex(), 0);
  EXPECT_DOUBLE_EQ(owned[0]->CoOrd.z, (11.0 / 3 + 3) / 2);
  EXPECT_EQ(group.LowestIndex(), 1);
  EXPECT_FALSE(group.SameElevation());
  TSelectNode rule = snUser;
  EXPECT_EQ(TNodeGroup().SelectIndex(rule), -1);
}

// A 3D node that belongs to an element is kept by default; with elevations
// that agree within 0.01 the rule is not consulted (and the user not asked).
TEST(ListNodeCoincident, AgreeingGroupKeepsTheNodeWithAnElement) {
  int asked = 0;
  TListNodeChooserScope chooser([&](const std::vector<TNode*>&, TSelectNode&) { return ++asked, 0; });
  TListNode3D list;
  list.Add(TCoOrd(2, 2, 10));
  TNode3D* withElement = list.Add(TCoOrd(2, 2, 10.004));
  list.Add(TCoOrd(2, 2, 9.996));
  TNode3D other(TCoOrd(9, 9, 0));
  TEdge edge(withElement, &other);
  withElement->AddElement(&edge);
  TSelectNode select = snUser;
  const TArrayBoolean flags = list.GetCoincidentNodes(select, nullptr);
  list.DisposeChecked(flags);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetNode(0), withElement);
  EXPECT_EQ(asked, 0);
}

TEST(ListNodeCoincident, UserCancelsOrChoosesARuleForTheRest) {
  TListNode list;
  for (double x : {0.0, 10.0, 20.0}) {
    list.Add(x, 0, 1);
    list.Add(x, 0, 2);
  }
  {
    TListNodeChooserScope chooser([](const std::vector<TNode*>&, TSelectNode&) { return -1; });
    TSelectNode select = snUser;
    EXPECT_TRUE(list.GetCoincidentNodes(select, nullptr).empty());
    list.RemoveNodes(naDuplicated);
    EXPECT_EQ(list.Count(), 6);
  }
  int asked = 0;
  TListNodeChooserScope chooser([&](const std::vector<TNode*>& Nodes, TSelectNode& Rule) {
    ++asked;
    EXPECT_EQ(Nodes.size(), 2u);
    Rule = snHigest;
    return 0;
  });
  auto progress = std::make_shared<TRecordingUpdateUI>();
  TSelectNode select = snUser;
  const TArrayBoolean flags = list.GetCoincidentNodes(select, progress);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(select, snHigest);
  EXPECT_EQ(progress->Finalised, 1);
  EXPECT_TRUE(progress->Status.contains("Coincident node check..."));
  list.DisposeChecked(flags);
  // The first group took the user's pick (z 1), the others the highest.
  EXPECT_EQ(ListNodeCoOrds(list), (std::vector<TCoOrd>{{0, 0, 1}, {10, 0, 2}, {20, 0, 2}}));
}

// Removing duplicates has no progress reporter to tell.
TEST(ListNodeCoincident, RemoveDuplicatesWithoutReporter) {
  TListNodeChooserScope chooser([](const std::vector<TNode*>&, TSelectNode&) { return 1; });
  TListNode list;
  list.Add(0, 0, 1);
  list.Add(0, 0, 2);
  list.Add(5, 0, 2);
  list.RemoveNodes(naDuplicated);
  EXPECT_EQ(ListNodeCoOrds(list), (std::vector<TCoOrd>{{0, 0, 2}, {5, 0, 2}}));
  list.RemoveNodes(naAll);
  EXPECT_EQ(list.Count(), 0);
}

// --- Look-ups --------------------------------------------------------------------

TEST(ListNodeLookup, TolerancesAndDimensions) {
  TListNode list;
  list.Add(10, 10, 1);
  EXPECT_EQ(list.GetNodeCoOrd(TCoOrd(10.0009, 10.0009, 0)), list.Node(0));
  EXPECT_EQ(list.GetNodeFromCoOrd(TCoOrd(10.0009, 10.0009, 0)), nullptr);
  EXPECT_TRUE(list.CoOrdInList(TCoOrd(10.00005, 10, 0)));
  const TNode same(TCoOrd(10, 10, 1)), other(TCoOrd(10, 10, 2));
  EXPECT_FALSE(list.NodeInList(same));  // Dimensions 0
  list.SetDimensions(2);
  EXPECT_TRUE(list.NodeInList(other));
  list.SetDimensions(3);
  EXPECT_FALSE(list.NodeInList(other));
  EXPECT_TRUE(list.NodeInList(same));
}

// --- Audit -----------------------------------------------------------------------

TEST(ListNode3DAudit, RemovesNodesWithinSpacing) {
  TListNode3D list;
  for (double x : {2.0, 0.9, 0.0, 0.5}) list.Add(TCoOrd(x, 0, 0));
  ModelDataChanged = false;
  list.Audit(nullptr, true, 1, nullptr, nullptr);
  EXPECT_EQ(ListNodeCoOrds(list), (std::vector<TCoOrd>{{0, 0, 0}, {2, 0, 0}}));
  EXPECT_TRUE(ModelDataChanged.load());
  ModelDataChanged = false;
}

TEST(ListNode3DAudit, MarkedAndInvalidNodesStay) {
  // Without AuditID a marked node stays, and serves as a reference itself.
  TListNode3D list;
  list.Add(TCoOrd(0, 0, 0));
  list.Add(TCoOrd(0.5, 0, 0))->Marked = true;
  list.Add(TCoOrd(1.2, 0, 0));
  list.Audit(nullptr, false, 1, nullptr, nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetNode(1)->CoOrd.x, 0.5);

  // A node failing NodeValid is neither a reference nor removed.
  TListNode3D other;
  for (double x : {0.0, 0.5, 0.9}) other.Add(TCoOrd(x, 0, 0));
  other.Audit(nullptr, true, 1, nullptr, [](const TNode& n) { return n.CoOrd.x != 0; });
  EXPECT_EQ(ListNodeCoOrds(other), (std::vector<TCoOrd>{{0, 0, 0}, {0.5, 0, 0}}));
  ModelDataChanged = false;
}

// Against the plain quadratic rule on grids where distances equal the
// spacing exactly (such a node stays) and on scattered points.
TEST(ListNode3DAudit, AgreesWithThePlainRule) {
  std::mt19937 engine(11);
  std::uniform_int_distribution<int> cell(0, 40);
  std::uniform_real_distribution<double> unit(0, 10);
  for (int round = 0; round < 4; ++round) {
    std::vector<TCoOrd> coOrds;
    for (int i = 0; i < 1500; ++i)
      coOrds.push_back(round % 2 ? TCoOrd(unit(engine), unit(engine), i) : TCoOrd(cell(engine) * 0.25, cell(engine) * 0.25, i));
    TListNode3D list;
    for (const TCoOrd& c : coOrds) list.Add(c);
    const double spacing = round < 2 ? 0.5 : 1.25;
    list.Audit(nullptr, true, spacing, nullptr, nullptr);
    EXPECT_EQ(ListNodeCoOrds(list), ListNodeAuditByHand(coOrds, spacing)) << round;
  }
  ModelDataChanged = false;
}

TEST(ListNode3DAudit, CancelAsksAndHonoursTheAnswer) {
  struct TCase {
    TModalResult Answer;
    int Left;
  };
  for (const TCase& c : {TCase{mrYes, 4}, TCase{mrNo, 2}}) {
    TListNode3D list;
    for (double x : {0.0, 0.5, 0.9, 2.0}) list.Add(TCoOrd(x, 0, 0));
    std::atomic<bool> cancel{true};
    Scripted().Reset();
    Scripted().Answer(c.Answer);
    auto progress = std::make_shared<TRecordingUpdateUI>();
    list.Audit(&cancel, true, 1, progress, nullptr);
    EXPECT_EQ(list.Count(), c.Left);
    EXPECT_TRUE(Scripted().AllAnswered());
    EXPECT_EQ(progress->Finalised, 1);
    EXPECT_EQ(cancel.load(), c.Answer == mrYes);
  }
  Scripted().Reset();
  ModelDataChanged = false;
}

// --- Elevations from coincident nodes of another list --------------------------------

TEST(ListNode3D, CoincidentNodeElevations) {
  TListNode3D merge;
  merge.Add(TCoOrd(5, 5, 42));
  merge.Add(TCoOrd(1, 1, 7));
  TNode3D a(TCoOrd(5, 5.00005, 0)), b(TCoOrd(5.00005, 5, 0)), c(TCoOrd(5.0002, 5, 0)), d(TCoOrd(0, 0, 0));
  std::vector<TNode3D*> nodes = {&c, &a, &d, &b};
  merge.SetCoincidentNodeElevations(nodes, merge);
  EXPECT_EQ(a.CoOrd.z, 42);
  // A node off in x by less than the tolerance matches too.
  EXPECT_EQ(b.CoOrd.z, 42);
  EXPECT_EQ(c.CoOrd.z, 0);
  EXPECT_EQ(nodes, (std::vector<TNode3D*>{&d, &c}));
  EXPECT_EQ(ListNodeCoOrds(merge), (std::vector<TCoOrd>{{1, 1, 7}, {5, 5, 42}}));
}

// --- Ranges, limits and shading ------------------------------------------------------

// The elevation range of many nodes is taken over the processors; it is the
// node-by-node walk's answer, also where a NaN elevation (which the walk
// takes up in place of the range found so far) stands first, inside or last.
TEST(ListNode, ElevationRangeOfManyNodesAsTheWalkGivesIt) {
  struct TCase {
    const char* Name;
    int NaNAt;  // -1: none
    std::vector<float> Expected;
  };
  // Elevations 1000 + (i * 37) % 5000 over 20,000 nodes: 1000 to 5999, the
  // last node 1000 + (19999 * 37) % 5000 = 4963.
  const TCase cases[] = {
      {"no NaN", -1, {1000, 5999}},
      {"NaN last", 19999, {std::nanf(""), std::nanf("")}},
      {"NaN inside", 10000, {1000, 5999}},
  };
  for (const TCase& c : cases) {
    TListNode list;
    for (int i = 0; i < 20000; ++i) list.Add(i, 0, i == c.NaNAt ? ListNaN : 1000 + (i * 37) % 5000);
    const std::vector<float> range = list.ZRange(-1);
    ASSERT_EQ(range.size(), 2u) << c.Name;
    for (int k = 0; k < 2; ++k)
      if (std::isnan(c.Expected[static_cast<std::size_t>(k)]))
        EXPECT_TRUE(std::isnan(range[static_cast<std::size_t>(k)])) << c.Name;
      else
        EXPECT_EQ(range[static_cast<std::size_t>(k)], c.Expected[static_cast<std::size_t>(k)]) << c.Name;
  }
}

TEST(ListNode, RangesAndLimits) {
  TListNode empty;
  EXPECT_EQ(empty.ZCoOrdRange(), (std::vector<float>{0, 0}));
  EXPECT_TRUE(empty.ZRange(-1).empty());
  const TLocationLimits box = empty.CoOrdLimits(0);
  EXPECT_EQ(box.Minimum, TCoOrd(0, 0, 0));
  EXPECT_EQ(box.Maximum, TCoOrd(100, 100, 0));

  TListNode list;
  list.Add(ListNaN, 1, 4);
  list.Add(3, 2, 8);
  list.Add(-1, 0, 6);
  const TLocationLimits limits = list.CoOrdLimits(0);
  EXPECT_EQ(limits.Minimum, TCoOrd(-1, 0, 4));
  EXPECT_EQ(limits.Maximum, TCoOrd(3, 2, 8));
  EXPECT_EQ(list.ZCoOrdRange(), (std::vector<float>{4, 8}));

  EXPECT_EQ(list.ElevationsToValues("old"), 0);
  EXPECT_EQ(list.Node(2)->ValueArray.GetValue(0), 6);
  // No node differs from its stored elevation by more than 0.01.
  EXPECT_EQ(list.RangeValue(0), (std::vector<float>{0, 100}));
  list.Node(1)->CoOrd.z = 10;
  EXPECT_EQ(list.RangeValue(0), (std::vector<float>{8, 8}));
  EXPECT_EQ(list.RangeValueDelta(0), (std::vector<float>{2, 2}));
  // One past the last value set is no value set.
  EXPECT_TRUE(list.RangeValue(1).empty());
  EXPECT_TRUE(list.RangeValue(-1).empty());
}

TEST(ListNode3D, ShadingElevations) {
  struct TCase {
    std::vector<double> Z;
    float Lower, Upper;
  };
  // 30 % of the range below the minimum and above the maximum, rounded
  // outwards (tens at most, finer for smaller ranges).
  const std::vector<TCase> cases = {
      {{100, 350}, 20, 430},  {{12.3}, 10, 20},   {{1, 3.5}, 0.2f, 4.3f},
      {{0, 25}, -8, 33},      {{}, 0, 0},         {{-50, -10}, -62, 2},
      // Beyond single precision, or no number: the range held in single
      // precision, nothing rounded (a power of ten of an infinite range was
      // an undefined conversion).
      {{0, 1e39}, 0, std::numeric_limits<float>::max()},
      {{-1e39, 5}, -std::numeric_limits<float>::max(), 5},
      {{std::numeric_limits<double>::quiet_NaN()}, 0, 0},
  };
  for (const TCase& c : cases) {
    TListNode3D list;
    for (double z : c.Z) list.Add(TCoOrd(0, 0, z));
    const std::vector<float> limits = list.ShadingElevations();
    ASSERT_EQ(limits.size(), 2u);
    EXPECT_FLOAT_EQ(limits[0], c.Lower) << ::testing::PrintToString(c.Z);
    EXPECT_FLOAT_EQ(limits[1], c.Upper) << ::testing::PrintToString(c.Z);
  }
}

TEST(ListNode, ElevationArrays) {
  TListNode list;
  list.Add(0, 0, 1);
  list.Add(1, 0, 2);
  std::vector<double> z = list.ArrayGetElevations();
  EXPECT_EQ(z, (std::vector<double>{1, 2}));
  for (const std::vector<double>& elevations : {std::vector<double>{5}, std::vector<double>{5, 6, 7}}) {
    try {
      list.ArraySetElevations(elevations);
      ADD_FAILURE() << elevations.size() << " elevations were taken by two nodes";
    } catch (const EArgumentOutOfRange& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("%1 elevations cannot be given to a list of 2 nodes.").arg(elevations.size()));
    }
  }
  EXPECT_EQ(list.ArrayGetElevations(), z);
  list.ArraySetElevations({5, 6});
  EXPECT_EQ(list.Node(1)->CoOrd.z, 6);

  list.SetDataChanged(false);
  list.ElevAdjust(0);
  EXPECT_FALSE(list.GetDataChanged());
  list.ElevAdjust(1.5);
  EXPECT_TRUE(list.GetDataChanged());
  EXPECT_EQ(list.Node(0)->CoOrd.z, 6.5);

  TListNode empty;
  empty.SetElevation(3);
  EXPECT_FALSE(empty.GetDataChanged());
}

// --- Undo ----------------------------------------------------------------------------

TEST(ListNodeUndo, ElevationsAndValues) {
  TListNode list;
  list.Add(0, 0, 1);
  list.Add(1, 0, 2);
  int refreshed = 0;
  std::shared_ptr<TUndoListData> undo = list.GetUndoElevations([&] { ++refreshed; });
  list.SetElevation(9);
  IUndoPtr redo = undo->Undo();
  EXPECT_EQ(list.ArrayGetElevations(), (std::vector<double>{1, 2}));
  EXPECT_GE(refreshed, 1);
  ASSERT_TRUE(redo);
  redo->Undo();
  EXPECT_EQ(list.ArrayGetElevations(), (std::vector<double>{9, 9}));

  // Values copied into elevations are undone node by node.
  TListNode3D nodes;
  nodes.Add(TCoOrd(0, 0, 1));
  nodes.Add(TCoOrd(1, 0, 2));
  nodes.ElevationsToValues("base");
  EXPECT_EQ(nodes.GetUndoValues(nullptr, 0)->Count(), 0);  // every value equals its z
  nodes.GetNode(1)->CoOrd.z = 5;
  EXPECT_FALSE(nodes.GetUndoValues(nullptr, 1));
  std::shared_ptr<TUndoListData> values = nodes.GetUndoValues(nullptr, 0);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->Count(), 1);
  nodes.ValuesToElevations(0);
  EXPECT_EQ(nodes.ArrayGetElevations(), (std::vector<double>{1, 2}));
  values->Undo();
  EXPECT_EQ(nodes.ArrayGetElevations(), (std::vector<double>{1, 5}));

  EXPECT_THROW(list.GetUndo(1001, 2, nullptr), EArgumentOutOfRange);
}

// --- 3D node list operations ---------------------------------------------------------

TEST(ListNode3D, IdentifyAndSelection) {
  TListNode3D list;
  for (double z : {5.0, 10.0, 15.0, 20.0, 25.0}) list.Add(TCoOrd(z, 0, z));
  list.SelectElevationGreater(10);
  EXPECT_FALSE(list.GetNode(1)->Marked);
  EXPECT_TRUE(list.GetNode(2)->Marked);
  list.IDClear();
  list.SelectNodesElevationRange(10, 20);
  EXPECT_EQ((std::vector<bool>{list.GetNode(0)->Marked, list.GetNode(1)->Marked, list.GetNode(3)->Marked,
                               list.GetNode(4)->Marked}),
            (std::vector<bool>{false, true, true, false}));
  list.IDMode = amExclude;
  list.IDSelectAll();
  for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.GetNode(i)->Marked);
  list.IDInvert();
  for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.GetNode(i)->Marked);

  EXPECT_EQ(TListNode3D().AddSelected(true), -1);
  EXPECT_EQ(list.AddSelected(false), 0);
  EXPECT_EQ(list.AddSelected(true), 1);
  EXPECT_EQ(list.AddSelected(true), 2);
  EXPECT_EQ(list.GetNode(0)->Selected, (std::vector<uint8_t>{0, 1, 1}));
  list.RemoveSelected(0);
  EXPECT_EQ(list.GetNode(4)->Selected, (std::vector<uint8_t>{1, 1}));
}

TEST(ListNode3D, NodeOnAnEdgeAndElementConnections) {
  TListNode3D list;
  TNode3D* a = list.Add(TCoOrd(0, 0, 0));
  TNode3D* b = list.Add(TCoOrd(4, 8, 12));
  list.ElevationsToValues("base");
  a->ValueArray.SetValue(0, 10);
  b->ValueArray.SetValue(0, 30);
  const std::vector<TNode3D*> edge = {a, b};
  TNode3D* added = list.Add(0.25, edge);
  EXPECT_EQ(added->CoOrd, TCoOrd(1, 2, 3));
  EXPECT_FLOAT_EQ(added->GetValue(0), 15);

  TEdge element(a, b);
  a->AddElement(&element);
  b->AddElement(&element);
  list.Add(TCoOrd(9, 9, 9));
  list.RemoveNoElement();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetNode(0), a);
  EXPECT_EQ(list.GetNode(1), b);
}

TEST(ListNode3D, ElevationExtremesOfEmptyAndFullLists) {
  TListNode3D empty;
  EXPECT_TRUE(std::isnan(empty.MaxElevation()));
  EXPECT_TRUE(std::isnan(empty.ElevMin()));
  EXPECT_TRUE(empty.ElevationLimits().empty());
  EXPECT_TRUE(std::isnan(empty.CoOrdLimits(0).Minimum.x));
  EXPECT_EQ(empty.MaxDepositionChainage(), -std::numeric_limits<double>::infinity());
  TListNode3D list;
  list.Add(TCoOrd(0, 0, 3));
  list.Add(TCoOrd(0, 0, -2));
  EXPECT_EQ(list.ElevationLimits(), (std::vector<double>{-2, 3}));
  EXPECT_EQ(list.MaxElevation(), 3);
}

// A survey-sized list (its limits gathered in blocks): each extreme lies
// in a different part of the list, some nodes have no elevation or no plan
// position, and the answer is the one fmin and fmax give over them all.
TEST(ListNode3D, LimitsOfASurveySizedList) {
  TListNode3D list;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> plan(-5000.3, 5000.7), height(-80.1, 312.9);
  const int count = 200003;
  double lo[3] = {NAN, NAN, NAN}, hi[3] = {NAN, NAN, NAN};
  for (int i = 0; i < count; ++i) {
    TCoOrd p(plan(random), plan(random), height(random));
    if (i % 977 == 0) p.z = NAN;
    if (i % 1531 == 0) p.x = NAN;
    if (i == 7) p.x = -7000.25;
    if (i == 120001) p.y = 9000.5;
    if (i == count - 1) p.z = -95.125;
    list.Add(p);
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::fmin(lo[k], p[k]);
      hi[k] = std::fmax(hi[k], p[k]);
    }
  }
  const TLocationLimits limits = list.CoOrdLimits(0);
  EXPECT_EQ(limits.Minimum, TCoOrd(lo[0], lo[1], lo[2]));
  EXPECT_EQ(limits.Maximum, TCoOrd(hi[0], hi[1], hi[2]));
  EXPECT_EQ(limits.Minimum.x, -7000.25);
  EXPECT_EQ(limits.Maximum.y, 9000.5);
  EXPECT_EQ(limits.Minimum.z, -95.125);
}

TEST(ListNode3D, VerifyNeedsThreeNodes) {
  TListNode3D list;
  list.Add(TCoOrd(0, 0, 0));
  list.Add(TCoOrd(1, 0, 0));
  TVerifyNode root;
  EXPECT_EQ(list.Verify(4, root), 2);
  ASSERT_EQ(root.Children.size(), 1u);
  const TVerifyNode& nodes = *root.Children[0];
  EXPECT_EQ(nodes.Text, "Nodes");
  ASSERT_EQ(nodes.Children.size(), 1u);
  EXPECT_EQ(nodes.Children[0]->Text, "At least three nodes are required");
  ASSERT_TRUE(nodes.Children[0]->Data);
  EXPECT_EQ(nodes.Children[0]->Data->ListData.DataIndex, -1);
  EXPECT_EQ(nodes.Children[0]->Data->ListData.ListIndex, 4);
  EXPECT_EQ(nodes.Children[0]->Data->DataType(), 100);
  list.Add(TCoOrd(2, 0, 0));
  TVerifyNode again;
  EXPECT_EQ(list.Verify(4, again), 0);
  EXPECT_TRUE(again.Children[0]->Children.empty());
}

TEST(ListNode3D, LandXMLPoints) {
  TListNode3D empty;
  EXPECT_TRUE(ListNodePointsXML(empty).contains(QStringLiteral("<Pnts")));
  TListNode3D list;
  list.Add(TCoOrd(100, 200, 5.5));
  list.Add(TCoOrd(-1.25, 2, 0));
  TDecimalSeparatorScope comma(QLatin1Char(','));
  const QString xml = ListNodePointsXML(list).simplified();
  EXPECT_TRUE(xml.contains(QStringLiteral("<P id=\"1\"> 200.000 100.000 5.500 </P>"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("<P id=\"2\"> 2.000 -1.250 0.000 </P>"))) << xml.toStdString();
}

// --- Stored form ---------------------------------------------------------------------

TEST(ListNodeStream, RoundTripOfEachListClass) {
  TListNode plain;
  plain.Add(1, 2, 3);
  plain.Add(-4, 5.5, ListNaN);
  plain.ElevationsToValues("before");
  plain.Node(0)->CoOrd.z = 7;
  TListNode3D nodes3D;
  nodes3D.Add(TCoOrd(10, 20, 30))->Tag = "T1";
  nodes3D.Add(TCoOrd(11, 21, 31))->Code = "C2";
  struct TCase {
    TListNode* List;
    std::unique_ptr<TListNode> Empty;
  };
  std::vector<TCase> cases;
  cases.push_back({&plain, std::make_unique<TListNode>()});
  cases.push_back({&nodes3D, std::make_unique<TListNode3D>()});
  for (TCase& c : cases) {
    for (const TFileVersion version : {CurrentFileVersion(), TFileVersion::Create(1, 4), TFileVersion::Create(1, 3)}) {
      SCOPED_TRACE(c.List->Descriptor().toStdString() + " " + std::to_string(version.Minor));
      TMemoryStream stream;
      c.List->StreamData(rwWrite, version, stream, nullptr);
      auto read = std::unique_ptr<TListNode>(static_cast<TListNode*>(c.List->NewList().release()));
      stream.SetPosition(0);
      read->StreamData(rwRead, version, stream, nullptr);
      EXPECT_EQ(stream.Position(), stream.Size());
      ASSERT_EQ(read->Count(), c.List->Count());
      for (int i = 0; i < read->Count(); ++i) EXPECT_TRUE(ListNodeSameCoOrd(read->Node(i)->CoOrd, c.List->Node(i)->CoOrd));
      // Value types are stored from 1.4 and the nodes' values from 1.6.
      const bool types = version >= TFileVersion::Create(1, 4);
      EXPECT_EQ(read->ValueCount(), types ? c.List->ValueCount() : 0);
      if (c.List == &plain && version >= TFileVersion::Create(1, 6)) {
        EXPECT_EQ(read->Node(0)->GetValue(0), 3);
      }
      if (auto* read3D = dynamic_cast<TListNode3D*>(read.get())) {
        EXPECT_EQ(read3D->GetNode(0)->Tag, "T1");
        EXPECT_EQ(read3D->GetNode(1)->Code, "C2");
      }
    }
  }
}

// The whole stored list, byte by byte: description, coordinate formats,
// node count, the nodes, the visible and active bytes, the value types
// (with their interval shading), then the paint options.
TEST(ListNodeStream, StoredLayoutOfAListWithOneValueSet) {
  TListNode list;
  list.Add(1, 2, 3);
  list.ElevationsToValues("Pre");
  auto& formats = dynamic_cast<T3DNodeDataFormats&>(*list.GetDataFormats());
  formats.XCoOrd().SetDecimals(1);
  formats.YCoOrd().SetDecimals(2);
  formats.ZCoOrd().SetDecimals(3);
  const auto put = [](std::vector<uint8_t>& Bytes, const auto Value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&Value);
    Bytes.insert(Bytes.end(), p, p + sizeof(Value));
  };
  std::vector<uint8_t> expected;
  list.SetDescription(QStringLiteral("Spot heights"));
  put(expected, int32_t{12});
  for (char c : std::string("Spot heights")) expected.push_back(static_cast<uint8_t>(c));
  // Coordinate formats carry no quantity kind of their own (0).
  for (const int32_t decimals : {1, 2, 3}) {
    expected.push_back(0);
    put(expected, decimals);
  }
  put(expected, int32_t{1});
  put(expected, int32_t{1});  // the node's one value
  put(expected, 3.0);
  for (double v : {1.0, 2.0, 3.0}) put(expected, v);
  expected.push_back(1);  // visible
  expected.push_back(0);  // not the active graphic
  put(expected, int32_t{1});
  expected.push_back(ValueArray::vtElevation);
  put(expected, int32_t{3});
  for (char c : std::string("Pre")) expected.push_back(static_cast<uint8_t>(c));
  TMemoryStream shading, options;
  list.ValueArray->GetIntervalData(0)->StreamData(rwWrite, CurrentFileVersion(), shading);
  list.NodePaintOptions()->StreamData(rwWrite, CurrentFileVersion(), options);
  expected.insert(expected.end(), shading.Bytes().begin(), shading.Bytes().end());
  expected.insert(expected.end(), options.Bytes().begin(), options.Bytes().end());

  TMemoryStream stream;
  list.StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  EXPECT_EQ(stream.Bytes(), expected);
  TListNode read;
  stream.SetPosition(0);
  read.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Node(0)->GetValue(0), 3);
  EXPECT_EQ(read.ValueArray->GetDescriptor(0), QStringLiteral("Pre"));
  EXPECT_EQ(read.GetDescription(), QStringLiteral("Spot heights"));
}

TEST(ListNodeStream, TruncatedListIsRefused) {
  TListNode3D list;
  for (int i = 0; i < 5; ++i) list.Add(TCoOrd(i, i, i));
  TMemoryStream stream;
  list.StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  std::vector<uint8_t> bytes = stream.Bytes();
  bytes.resize(bytes.size() / 2);
  TMemoryStream truncated(bytes);
  TListNode3D read;
  EXPECT_THROW(read.StreamData(rwRead, CurrentFileVersion(), truncated, nullptr), EReadError);
}

// From 1.6 on each node stores one value per value set of its list: another
// count is damage, refused (node strings, sections and cross sections read
// through here fitted it silently). Before 1.6 nodes store none and take the
// list's.
TEST(ListNodeStream, ANodesValueCountMustBeItsLists) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TListNode3D>()> Make;
  } kinds[] = {{"node list", [] { return std::make_unique<TListNode3D>(); }},
               {"node string", [] { return std::make_unique<TListNode3DLine>(); }}};
  for (const TCase& kind : kinds)
    for (const int extra : {-1, 1}) {
      SCOPED_TRACE(testing::Message() << kind.Name << ", " << extra << " value");
      auto list = kind.Make();
      for (int i = 0; i < 3; ++i) list->Add(TCoOrd(i, i, i));
      list->ElevationsToValues("first");
      list->ElevationsToValues("second");
      TValueArray& values = list->GetNode(1)->ValueArray;
      if (extra > 0)
        values.AddValue(7);
      else
        values.Clear(values.Count() - 1);
      TMemoryStream stream;
      list->StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
      stream.SetPosition(0);
      auto read = kind.Make();
      try {
        read->StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
        ADD_FAILURE() << "read";
      } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Node 2 of the list stores %1 value(s), but the list has 2 value set(s): the data are damaged.")
                                   .arg(2 + extra));
      }
    }
  // At 1.5 nodes store no values: each takes one per value set.
  TListNode3D list;
  list.Add(TCoOrd(1, 2, 3));
  list.ElevationsToValues("first");
  TMemoryStream stream;
  list.StreamData(rwWrite, TFileVersion::Create(1, 5), stream, nullptr);
  stream.SetPosition(0);
  TListNode3D read;
  read.StreamData(rwRead, TFileVersion::Create(1, 5), stream, nullptr);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.GetNode(0)->ValueArray.Count(), 1);
}

TEST(DataGenerate, StoredLayout) {
  TDataGenerate generate;
  TMemoryStream stream;
  generate.StreamData(rwWrite, stream);
  EXPECT_EQ(stream.Bytes(), std::vector<uint8_t>(9, 0));
  generate.ElevationSource = esFixed;
  generate.FixedElevation = 2;
  TMemoryStream fixed;
  generate.StreamData(rwWrite, fixed);
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0x40};
  EXPECT_EQ(fixed.Bytes(), expected);
  TDataGenerate read;
  fixed.SetPosition(0);
  read.StreamData(rwRead, fixed);
  EXPECT_EQ(read.ElevationSource, esFixed);
  EXPECT_EQ(read.FixedElevation, 2);
  const TDataNavigate whole(-1, 3, 100);
  EXPECT_EQ(whole.ListData.DataIndex, -1);
  EXPECT_EQ(whole.ListData.ListIndex, 3);
}

// --- Grid fields, paste and boundaries ----------------------------------------------

TEST(ListNode, GridFieldsAndPaste) {
  TListNode list;
  list.Add(1.5, 2.25, 3);
  EXPECT_EQ(list.FieldHeadings(), (QStringList{"X", "Y", "Z"}));
  EXPECT_EQ(list.GetColHeading(2), "Z");
  EXPECT_EQ(list.GetColHeading(3), "");
  EXPECT_EQ(list.alLabel(2), "Y");
  EXPECT_EQ(list.FieldToString(0, 0), "");
  EXPECT_EQ(list.FieldToString(2, 0), "");
  EXPECT_FALSE(list.FieldToString(1, 1).isEmpty());
  // A row past the end is made on the way.
  list.StringToField(3, 2, "42.5");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Node(2)->CoOrd.z, 42.5);

  // A pasted line gives the new node every value at its z.
  TListNode3D nodes;
  nodes.Add(TCoOrd(0, 0, 1));
  nodes.ElevationsToValues("old");
  nodes.ElevationsToValues("older");
  TUndoList undo(false, nullptr);
  nodes.ClipboardPasteAdd("7\t8\t9", undo);
  ASSERT_EQ(nodes.Count(), 2);
  const TNode* pasted = nodes.Node(1);
  EXPECT_EQ(pasted->CoOrd, TCoOrd(7, 8, 9));
  ASSERT_EQ(pasted->ValueArray.Count(), 2);
  EXPECT_EQ(pasted->GetValue(0), 9);
  EXPECT_EQ(pasted->GetValue(1), 9);
}

// A coordinate beyond the range the program works in (or typed as text that
// reads as none) is refused with a message naming it, whether typed into
// the grid or read by the text and comma-separated imports; the import
// names the first refusal after the failed lines.
TEST(ListNode, CoordinatesOutOfRangeAreRefused) {
  TListNode list;
  list.Add(1, 2, 3);
  const struct {
    const char* Text;
    const char* Named;
  } fields[] = {{"1e39", "1E39"}, {"-2e12", "-2000000000000"}, {"1.5e300", "1.5E300"}};
  for (const auto& f : fields)
    for (int field = 0; field < 3; ++field) {
      try {
        list.StringToField(1, field, QString::fromLatin1(f.Text));
        ADD_FAILURE() << f.Text << " was taken into field " << field;
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The coordinate %1 is out of range: a coordinate must be a finite number "
                                              "no larger than 1E12 in size.")
                                   .arg(QLatin1String(f.Named)));
      }
      EXPECT_EQ(list.Node(0)->CoOrd, TCoOrd(1, 2, 3));
    }
  list.StringToField(1, 0, "-1e12");  // the end of the range is in it
  EXPECT_EQ(list.Node(0)->CoOrd.x, -1e12);

  // Pasted lines are held to the same range: the whole paste is refused, over
  // the rows present and past the last, and the list is left as it was.
  const struct {
    int Index;
    const char* Text;
  } pastes[] = {{0, "4\t5\t6\r\n7\t3000000000000\t9\r\n"},
                {1, "4\t5\t6\r\n7\t8\t-2000000000000\r\n"},
                {0, "1500000000000 1 1"}};
  for (const auto& p : pastes) {
    SCOPED_TRACE(p.Text);
    TListNode3D nodes;
    nodes.Add(TCoOrd(1, 2, 3));
    if (p.Index == 0) Scripted().Answer(mrOk);  // "Overwrite existing data?"
    try {
      nodes.ClipboardPaste(p.Index, QString::fromLatin1(p.Text), nullptr);
      ADD_FAILURE() << "an out-of-range coordinate was pasted";
    } catch (const EConvertError& e) {
      EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" is out of range: a coordinate must be a finite number no larger "
                                                      "than 1E12 in size.")));
    }
    ASSERT_EQ(nodes.Count(), 1);
    EXPECT_EQ(nodes.Node(0)->CoOrd, TCoOrd(1, 2, 3));
  }

  Scripted().Reset();
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("points.csv"));
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "comma-separated" : "text");
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(csv ? "1,2,3\r\n4,5,1e39\r\n7,-3e15,9\r\n10,11,12\r\n" : "1 2 3\r\n4 5 1e39\r\n7 -3e15 9\r\n10 11 12\r\n");
    }
    TListNode3D nodes;
    Scripted().Answer(mrOk);
    std::unique_ptr<TFileImportText> import = csv ? std::make_unique<TFileImportCSV>(file, &nodes, nullptr)
                                                  : std::make_unique<TFileImportText>(file, &nodes, nullptr);
    EXPECT_TRUE(import->Import(nullptr));
    ASSERT_EQ(nodes.Count(), 2);
    EXPECT_EQ(nodes.Node(1)->CoOrd, TCoOrd(10, 11, 12));
    const auto asked = Scripted().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("2 line(s) of %1 could not be read and were not imported: line 2, 3.\n\nLine 2: "
                                            "The coordinate 1E39 is out of range: a coordinate must be a finite number "
                                            "no larger than 1E12 in size.")
                                 .arg(file));
    Scripted().Reset();
  }
}

TEST(ListNode3D, BoundaryOperations) {
  const std::vector<TCoOrd> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  const TPolyLine boundary(square);
  TListNode3D list;
  list.Add(TCoOrd(5, 5, 0));    // inside
  list.Add(TCoOrd(10, 5, 0));   // on the boundary
  list.Add(TCoOrd(15, 5, 0));   // outside
  list.IDInBoundary(&boundary);
  EXPECT_TRUE(list.GetNode(0)->Marked);
  EXPECT_TRUE(list.GetNode(1)->Marked);
  EXPECT_FALSE(list.GetNode(2)->Marked);
  list.IDClear();
  list.IDOutsideBoundary(&boundary);
  EXPECT_FALSE(list.GetNode(1)->Marked);
  EXPECT_TRUE(list.GetNode(2)->Marked);
  list.IDInBoundary(nullptr);  // nothing without a boundary
  EXPECT_FALSE(list.GetNode(0)->Marked);
  EXPECT_EQ(list.GetNodesInBoundary(boundary), (std::vector<TNode3D*>{list.GetNode(0), list.GetNode(1)}));
  TLocationLimits limits;
  limits.Minimum = TCoOrd(4, 4, 0);
  limits.Maximum = TCoOrd(10, 6, 0);
  EXPECT_EQ(list.GetNodesLimits(limits), (std::vector<TNode3D*>{list.GetNode(0), list.GetNode(1)}));
}

// Node points go to layer "NODES" with "." whatever the user's separator;
// the active-value export writes only the nodes whose value differs from z.
TEST(ListNode, DXFPoints) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("nodes.dxf"));
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TListNode list;
  list.Add(512345.125, 7012345.5, 101.25);
  list.Add(10, 20, 30);
  list.ElevationsToValues("old");
  list.Node(1)->CoOrd.z = 31;
  {
    TDXF dxf;
    ASSERT_TRUE(dxf.OpenFile(file, rwWrite));
    TLocationLimits limits;
    limits.SetValues(0, 0, 0, 600000, 7100000, 0);
    dxf.Initialise(limits);
    list.Node(0)->ExportDXF(dxf);
    list.ExportDXFActiveValue(0, dxf);
    list.ExportDXFActiveValue(1, dxf);  // no such value set: nothing
    dxf.Finalise();
  }
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(in.readAll()).split(QRegularExpression("\r?\n"));
  EXPECT_EQ(lines.count(QStringLiteral("POINT")), 2);
  EXPECT_GE(lines.count(QStringLiteral("NODES")), 2);
  // The first node's value equals its z: only its own export wrote it.
  EXPECT_EQ(lines.count(QStringLiteral("512345.125")), 1);
  EXPECT_TRUE(lines.contains(QStringLiteral("7012345.500")));
  EXPECT_TRUE(lines.contains(QStringLiteral("31.000")));
}

// A node list with a data generator stores it after the value types and
// before the paint options, in files of every version.
TEST(ListNodeStream, DataGeneratorSitsBeforeThePaintOptions) {
  class TListNodeWithGenerator final : public TListNode {
   protected:
    std::unique_ptr<TDataGenerate> GetDataGenerate() override {
      auto generate = std::make_unique<TDataGenerate>();
      generate->ElevationSource = esFixed;
      generate->FixedElevation = 2;
      return generate;
    }
  };
  for (const TFileVersion version : {TFileVersion::Create(1, 2), CurrentFileVersion()}) {
    TListNode plain;
    TListNodeWithGenerator generated;
    for (TListNode* list : {static_cast<TListNode*>(&plain), static_cast<TListNode*>(&generated)}) {
      list->Add(1, 2, 3);
      list->ElevationsToValues("v");
    }
    TMemoryStream plainBytes, generatedBytes, optionBytes;
    plain.StreamData(rwWrite, version, plainBytes, nullptr);
    generated.StreamData(rwWrite, version, generatedBytes, nullptr);
    plain.NodePaintOptions()->StreamData(rwWrite, version, optionBytes);
    const std::vector<uint8_t>& a = plainBytes.Bytes();
    const std::vector<uint8_t>& b = generatedBytes.Bytes();
    ASSERT_EQ(b.size(), a.size() + 9);
    const size_t at = a.size() - optionBytes.Bytes().size();
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + static_cast<ptrdiff_t>(at)),
              std::vector<uint8_t>(a.begin(), a.begin() + static_cast<ptrdiff_t>(at)));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at) + 9),
              (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0x40}));
    EXPECT_EQ(std::vector<uint8_t>(b.end() - static_cast<ptrdiff_t>(optionBytes.Size()), b.end()), optionBytes.Bytes());
    TListNodeWithGenerator read;
    generatedBytes.SetPosition(0);
    read.StreamData(rwRead, version, generatedBytes, nullptr);
    EXPECT_EQ(generatedBytes.Position(), generatedBytes.Size());
    EXPECT_EQ(read.DataGenerate()->FixedElevation, 2);
  }
}

// The CSV export keeps "." whatever the user's decimal separator.
TEST(ListNodeStream, CSVExportIgnoresTheLocale) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("nodes.csv"));
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TListNode3D list;
  list.Add(TCoOrd(1.5, -2.25, 100));
  list.ExportCSV(file);
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromLatin1(in.readAll()).contains(QStringLiteral("1.5000,-2.2500,100.0000")));
}

// The predicate runs on several threads at once; a 3D node that passes marks
// its elements.
TEST(ListNode3D, CoOrdArrayMarksTheElementsOfPassingNodes) {
  TListNode3D list;
  for (int i = 0; i < 5000; ++i) list.Add(TCoOrd(i, 0, 0));
  TEdge low(list.GetNode(0), list.GetNode(1)), high(list.GetNode(4000), list.GetNode(4001));
  for (TEdge* edge : {&low, &high}) {
    edge->GetNode(0)->AddElement(edge);
    edge->GetNode(1)->AddElement(edge);
  }
  const TArrayBoolean flags = list.GetCoOrdArray(nullptr, [](const TCoOrd& c) { return c.x >= 4000; });
  EXPECT_EQ(CountArrayBoolean(flags), 1000);
  EXPECT_FALSE(flags[3999]);
  EXPECT_TRUE(flags[4000]);
  EXPECT_TRUE(high.Marked);
  EXPECT_FALSE(low.Marked);
  EXPECT_TRUE(list.HasCoincidentCoOrd(TCoOrd(4999.00005, 0, 0)));
}
