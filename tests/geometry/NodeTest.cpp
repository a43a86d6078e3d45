// Nodes and 3D nodes: values, plan geometry, property edits, text forms,
// stored layouts, node undo items and the run data of 3D nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "core/Exceptions.h"
#include "render/ArrayListData.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/ValueListStrings.h"
#include "geometry/ListNode3D.h"
#include "geometry/Node3D.h"
#include "geometry/NodeFormats.h"
#include "geometry/NodeUndo.h"

namespace {

constexpr double NodeNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<uint8_t> NodeTestBytes(TNode& Node, TFileVersion Version) {
  TMemoryStream stream;
  Node.StreamData(rwWrite, Version, stream);
  return stream.Bytes();
}

void NodeTestAppendDouble(std::vector<uint8_t>& Bytes, double Value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&Value);
  Bytes.insert(Bytes.end(), p, p + sizeof Value);
}

void NodeTestAppendInt32(std::vector<uint8_t>& Bytes, int32_t Value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&Value);
  Bytes.insert(Bytes.end(), p, p + sizeof Value);
}

// The least container: slots and nothing else.
class TNodeTestContainer final : public TNodeContainer {
 public:
  void SetNodeCount(int Value) override {
    FNodes.resize(static_cast<size_t>(Value), nullptr);
    FNodeCount = Value;
  }
  TCoOrd GetCoOrd() const override { return {}; }
};

}  // namespace

TEST(Node, NewNodeDefaults) {
  TNode node;
  EXPECT_TRUE(std::isnan(node.State().RunElevation));
  EXPECT_EQ(node.State().LiftElevation, 0);
  EXPECT_EQ(node.State().SequenceElevation, 0);
  EXPECT_EQ(node.ValueArray.Count(), 0);
  EXPECT_EQ(node.CoOrd, TCoOrd(0, 0, 0));
  // A NaN state means "not set": any numeric z counts as changed.
  node.ClearLiftElevations();
  EXPECT_TRUE(node.LiftElevationChanged());
  node.SetLiftElevations();
  EXPECT_FALSE(node.LiftElevationChanged());
}

TEST(Node, ValueIndicesMinusOneAndMinusTwo) {
  TNode node(TCoOrd(1, 2, 7.5));
  EXPECT_EQ(node.GetValue(-1), 7.5f);
  EXPECT_EQ(node.GetValue(-2), 7.5f);
  // Only -1 means z for the elevation form; -2 reads the (empty) values.
  EXPECT_EQ(node.GetValueElev(-1), 7.5f);
  EXPECT_TRUE(std::isnan(node.GetValueElev(-2)));
  node.SetValue(-1, 9);
  EXPECT_EQ(node.CoOrd.z, 9);
  // An index outside the values changes nothing.
  node.ValueToElevation(0);
  EXPECT_EQ(node.CoOrd.z, 9);
}

TEST(Node, PlanGeometryTable) {
  const TNode node(TCoOrd(0, 0, 0));
  struct TCase {
    int Dimensions;
    double Expected;
  };
  const TCoOrd other(3, 4, 12);
  for (const TCase& c : {TCase{0, NodeNaN}, TCase{1, 9}, TCase{2, 25}, TCase{3, 169}, TCase{4, NodeNaN}}) {
    SCOPED_TRACE(c.Dimensions);
    const double d = node.SqrDistance(other, c.Dimensions);
    if (std::isnan(c.Expected))
      EXPECT_TRUE(std::isnan(d));
    else
      EXPECT_EQ(d, c.Expected);
  }
  struct TAngle {
    TCoOrd To;
    double Expected;
  };
  const double pi = std::numbers::pi;
  for (const TAngle& c : {TAngle{{0, -2, 0}, 3 * pi / 2}, TAngle{{0, 0, 5}, 0}, TAngle{{-3, 0, 0}, pi},
                          TAngle{{0, 1, 0}, pi / 2}, TAngle{{1, -1, 0}, 7 * pi / 4}, TAngle{{1, 1, 0}, pi / 4}}) {
    SCOPED_TRACE(c.Expected);
    EXPECT_NEAR(node.JoinAngle(c.To), c.Expected, 1e-15);
  }
  EXPECT_EQ(node.JoinAngle(static_cast<const TNode*>(nullptr)), 0);
}

TEST(Node, WhichSideWithinOneInHundredThousandIsOn) {
  // Cross product (y - y1)(x2 - x1) - (x - x1)(y2 - y1) with a line along x
  // of length 1 is simply y.
  const TCoOrd a(0, 0, 0), b(1, 0, 0);
  EXPECT_EQ(TNode(TCoOrd(0.5, 1e-5, 0)).WhichSide(a, b), wsOn);
  EXPECT_EQ(TNode(TCoOrd(0.5, -1e-5, 0)).WhichSide(a, b), wsOn);
  EXPECT_EQ(TNode(TCoOrd(0.5, 2e-5, 0)).WhichSide(a, b), wsLeft);
  EXPECT_EQ(TNode(TCoOrd(0.5, -2e-5, 0)).WhichSide(a, b), wsRight);
}

TEST(Node, ColourWithoutShadingIsGrey) {
  const TNode node(TCoOrd(0, 0, 5));
  EXPECT_EQ(node.ColourVertex(-1, nullptr), TColor(0x808080));
}

TEST(Node, PropertiesRoundToThreeDecimals) {
  TNode node(TCoOrd(1234.56789, -2.0004, 0.1235));
  TValueListStrings editor;
  node.SetProperties(editor);
  ASSERT_EQ(editor.Count(), 4);
  EXPECT_EQ(editor.Key(0), "Data Properties");
  EXPECT_EQ(editor.Values("x"), "1,234.568");
  node.GetProperties(editor);
  EXPECT_DOUBLE_EQ(node.CoOrd.x, 1234.568);
  EXPECT_DOUBLE_EQ(node.CoOrd.y, -2.0);
  EXPECT_DOUBLE_EQ(node.CoOrd.z, 0.124);
}

// A text that is no number in y must not leave x changed without an undo.
TEST(Node, PropertyEditWithBadTextChangesNothing) {
  TNode node(TCoOrd(1, 2, 3));
  TValueListStrings editor;
  node.SetProperties(editor);
  editor.SetValue(editor.IndexOfKey("x"), "10");
  editor.SetValue(editor.IndexOfKey("y"), "ten");
  EXPECT_THROW(node.GetProperties(editor), EConvertError);
  EXPECT_EQ(node.CoOrd, TCoOrd(1, 2, 3));
}

// Version 1.5 holds x, y, z; from 1.6 the value array (count 0 here) comes
// first.
TEST(Node, StoredLayouts) {
  TNode node(TCoOrd(1.5, -2, 1e6));
  std::vector<uint8_t> old;
  NodeTestAppendDouble(old, 1.5);
  NodeTestAppendDouble(old, -2);
  NodeTestAppendDouble(old, 1e6);
  EXPECT_EQ(NodeTestBytes(node, TFileVersion::Create(1, 5)), old);
  std::vector<uint8_t> current;
  NodeTestAppendInt32(current, 0);
  current.insert(current.end(), old.begin(), old.end());
  EXPECT_EQ(NodeTestBytes(node, TFileVersion::Create(1, 6)), current);

  TNode read;
  TMemoryStream stream(old);
  read.StreamData(rwRead, TFileVersion::Create(1, 5), stream);
  EXPECT_EQ(read.CoOrd, node.CoOrd);
  EXPECT_EQ(stream.Position(), 24);
}

// The 3D node appends its tag and code (Int32 count, one byte a character
// from 1.7); run data, elements and selection are not stored.
TEST(Node3D, StoredLayoutAndRoundTrip) {
  TNode3D node(TCoOrd(1, 2, 3));
  node.Tag = "A";
  node.Code = "CP";
  node.Selected = {1};
  const TFileVersion version = CurrentFileVersion();
  std::vector<uint8_t> expected;
  NodeTestAppendInt32(expected, 0);
  NodeTestAppendDouble(expected, 1);
  NodeTestAppendDouble(expected, 2);
  NodeTestAppendDouble(expected, 3);
  NodeTestAppendInt32(expected, 1);
  expected.push_back('A');
  NodeTestAppendInt32(expected, 2);
  expected.push_back('C');
  expected.push_back('P');
  EXPECT_EQ(NodeTestBytes(node, version), expected);

  TNode3D read;
  TMemoryStream stream(expected);
  read.StreamData(rwRead, version, stream);
  EXPECT_EQ(read.CoOrd, node.CoOrd);
  EXPECT_EQ(read.Tag, "A");
  EXPECT_EQ(read.Code, "CP");
  EXPECT_TRUE(read.Selected.empty());

  TMemoryStream truncated(std::vector<uint8_t>(expected.begin(), expected.end() - 1));
  EXPECT_THROW(read.StreamData(rwRead, version, truncated), EReadError);
}

// --- Undo items ------------------------------------------------------------------

TEST(NodeUndo, EachItemRestoresItsFieldAndReturnsTheRedo) {
  struct TCase {
    int Action;
    TCoOrd After;     // the edit made after the item was taken
    TCoOrd Restored;  // what the undo leaves
  };
  const TCoOrd before(1, 2, 10);
  const TCoOrd after(5, 6, 12);
  const std::vector<TCase> cases = {
      {UndoActionNodeX, after, {1, 6, 12}},
      {UndoActionNodeY, after, {5, 2, 12}},
      {UndoActionNodeZ, after, {5, 6, 10}},
      {UndoActionNodeCoOrd, after, before},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    TNode node(before);
    int callbacks = 0;
    IUndoPtr undo = node.GetUndo(c.Action, [&] { ++callbacks; });
    ASSERT_TRUE(undo);
    node.CoOrd = c.After;
    IUndoPtr redo = undo->Undo();
    EXPECT_EQ(node.CoOrd, c.Restored);
    EXPECT_EQ(callbacks, 1);
    ASSERT_TRUE(redo);
    redo->Undo();
    EXPECT_EQ(node.CoOrd, c.After);
    EXPECT_EQ(callbacks, 2);
  }
  TNode node;
  EXPECT_FALSE(node.GetUndo(1001, nullptr));
}

TEST(NodeUndo, PasteUndoRestoresTheCoOrdinate) {
  TNode3D node(TCoOrd(1, 2, 3));
  QString text = QStringLiteral("7\t8\t9");
  TUndoPtr undo = node.ClipboardPaste(true, text, nullptr);
  EXPECT_EQ(node.CoOrd, TCoOrd(7, 8, 9));
  ASSERT_TRUE(undo);
  undo->Undo();
  EXPECT_EQ(node.CoOrd, TCoOrd(1, 2, 3));
}

// The item depends on its node and on the node's list, so the undo manager
// drops it when either goes.
TEST(NodeUndo, DependsOnNodeAndList) {
  TListNode3D list;
  TNode3D* node = list.Add(TCoOrd(0, 0, 4));
  TListNode3D other;
  TUndoNodeZCoOrd undo(node, nullptr);
  EXPECT_TRUE(undo.Dependent(node));
  EXPECT_TRUE(undo.Dependent(&list));
  EXPECT_FALSE(undo.Dependent(&other));
}

// --- 3D nodes ------------------------------------------------------------------------

TEST(Node3D, ElevStatusOfGroups) {
  struct TCase {
    std::vector<double> Z;
    TElevStatus Expected;
  };
  const std::vector<TCase> cases = {
      {{10, 12, 8}, elsSpan}, {{11, 12}, elsAbove}, {{12, 11}, elsAbove}, {{NodeNaN, 12}, elsNan},
      {{12, NodeNaN}, elsAbove}, {{}, elsNone},      {{11}, elsEqual},     {{9, 13}, elsSpan},
  };
  for (const TCase& c : cases) {
    std::vector<std::unique_ptr<TNode3D>> owned;
    std::vector<TNode3D*> nodes;
    for (double z : c.Z) nodes.push_back(owned.emplace_back(std::make_unique<TNode3D>(TCoOrd(0, 0, z))).get());
    EXPECT_EQ(TNode3DArrayHelper::ElevStatus(nodes, 11), c.Expected) << ::testing::PrintToString(c.Z);
  }
}

TEST(Node3D, RunData) {
  TNode3D node(TCoOrd(0, 0, 5));
  node.InitialiseRunData();
  TChainageElevationData same;
  same.Elevation = 5;
  EXPECT_FALSE(node.UpdateRunData(same));
  EXPECT_FALSE(node.RunData().FinalData.DataSet);

  TChainageElevationData first, second;
  first.Elevation = 6;
  first.Chainage = 10;
  second.Elevation = 7;
  second.Chainage = 20;
  node.SetDepositionData(first);
  node.SetDepositionData(second);
  EXPECT_EQ(node.CoOrd.z, 7);
  EXPECT_TRUE(node.RunData().PreviousData.DataSet);
  EXPECT_EQ(node.RunData().PreviousData.Chainage, 10);
  EXPECT_EQ(node.RunData().FinalData.Elevation, 7);
  EXPECT_EQ(node.RunData().Delta(), 2);
  node.ResetPreRunElevation();
  EXPECT_EQ(node.CoOrd.z, 5);
}

// The remembered elevations and the run data are made on first use, in one
// block: making either leaves the other as a node without it answers.
TEST(Node3D, RememberedElevationsAndRunDataMadeApart) {
  TNode3D stateFirst(TCoOrd(0, 0, 5)), runFirst(TCoOrd(0, 0, 5));
  EXPECT_FALSE(stateFirst.HasRunData());
  EXPECT_EQ(stateFirst.BoundaryConnections(), 0);
  stateFirst.ClearRunElevations();  // nothing to clear yet
  stateFirst.SetLiftElevations();
  stateFirst.SetPreRunElevation();
  EXPECT_FALSE(stateFirst.HasRunData()) << "remembering an elevation makes no run data";
  EXPECT_EQ(stateFirst.BoundaryConnections(), 0);
  stateFirst.RunData().AddEdgeConnection(&runFirst);
  EXPECT_TRUE(stateFirst.HasRunData());
  EXPECT_EQ(stateFirst.BoundaryConnections(), 1);
  EXPECT_EQ(stateFirst.State().LiftElevation, 5) << "kept when the run data came";
  EXPECT_EQ(stateFirst.State().RunElevation, 5);

  runFirst.InitialiseRunData();
  EXPECT_TRUE(runFirst.HasRunData());
  EXPECT_EQ(runFirst.State().LiftElevation, 0) << "as a node that remembers nothing";
  EXPECT_TRUE(std::isnan(runFirst.State().RunElevation));
  EXPECT_EQ(runFirst.State().SequenceElevation, 0);
  EXPECT_TRUE(runFirst.LiftElevationChanged());
  runFirst.ClearRunElevations();
  EXPECT_TRUE(std::isnan(runFirst.State().RunElevation));
  EXPECT_EQ(runFirst.RunData().Elevation, 5);
}

TEST(Node3D, ContainerSlotsGrow) {
  TNodeTestContainer container;
  TNode3D node;
  container.SetNode(5, &node);
  EXPECT_EQ(container.NodeCount(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(container.GetNode(i), nullptr);
  EXPECT_EQ(container.GetNode(5), &node);
  EXPECT_EQ(container.GetNode(6), nullptr);
  EXPECT_TRUE(container.HasNodeCoOrds({}));
}

TEST(Node3D, TextForms) {
  TNode3D node(TCoOrd(1.5, -2.25, 100));
  T2DNode plan(TCoOrd(1.5, -2.25, 100));
  EXPECT_EQ(node.ASCIIText(), "1.5000\t-2.2500\t100.0000");
  EXPECT_EQ(node.CSVText(), "1.5000,-2.2500,100.0000");
  EXPECT_EQ(node.ClipboardString(), "1.5000\t-2.2500\t100.0000\r\n");
  EXPECT_EQ(plan.CSVText(), "1.5000,-2.2500");
  EXPECT_EQ(plan.ClipboardString(), "1.5000\t-2.2500\t\r\n");
  // Export files keep "." whatever the user's decimal separator; the
  // clipboard follows the user's settings, as pasted text is read with them.
  TDecimalSeparatorScope comma(QLatin1Char(','));
  EXPECT_EQ(node.CSVText(), "1.5000,-2.2500,100.0000");
  EXPECT_EQ(node.ASCIIText(), "1.5000\t-2.2500\t100.0000");
  EXPECT_EQ(node.XMLCoOrd(), "-2.250 1.500 100.000");
  EXPECT_EQ(node.GetText(), "1,5000\t-2,2500\t100,0000");
}

TEST(Node3D, PasteStopsAtTheFirstMissingNumber) {
  TNode3D node(TCoOrd(1, 2, 3));
  QString text = QStringLiteral("12.5 abc");
  EXPECT_FALSE(node.ClipboardPaste(false, text, nullptr));
  EXPECT_EQ(node.CoOrd, TCoOrd(12.5, 2, 3));
}

TEST(Node3D, AssignCopiesTagAndCode) {
  TNode3D source(TCoOrd(1, 2, 3)), target;
  source.Tag = "A";
  source.Code = "K";
  source.AssignTo(&target);
  EXPECT_EQ(target.Tag, "A");
  EXPECT_EQ(target.Code, "K");
  EXPECT_EQ(source.Tag, "A");
  EXPECT_EQ(target.CoOrd, source.CoOrd);
}

// A 3D node's code, tag and selection flags live in its block of rarely used
// data beside the remembered elevations and the run data: each is set and
// emptied apart, and none disturbs the others or what else the block holds.
TEST(Node3D, LabelsSetAndEmptiedApartInTheSharedBlock) {
  TNode3D node(TCoOrd(0, 0, 5)), other(TCoOrd(1, 1, 1));
  struct TStep {
    const char* Name;
    std::function<void()> Apply;
    const char* Code;
    const char* Tag;
    std::vector<uint8_t> Selected;
  } steps[] = {
      {"nothing stored", [] {}, "", "", {}},
      {"an empty code on a bare node", [&] { node.Code = ""; }, "", "", {}},
      {"a code", [&] { node.Code = "K"; }, "K", "", {}},
      {"a tag", [&] { node.Tag = QStringLiteral("T1"); }, "K", "T1", {}},
      {"a selection slot", [&] { node.Selected.push_back(1); }, "K", "T1", {1}},
      {"an elevation remembered", [&] { node.SetLiftElevations(); }, "K", "T1", {1}},
      {"the code emptied", [&] { node.Code = QString(); }, "", "T1", {1}},
      {"run data made", [&] { node.RunData().AddEdgeConnection(&other); }, "", "T1", {1}},
      {"a second slot", [&] { node.Selected.push_back(0); }, "", "T1", {1, 0}},
      {"the first slot erased", [&] { node.Selected.Erase(0); }, "", "T1", {0}},
      {"a slot past the end erased", [&] { node.Selected.Erase(5); }, "", "T1", {0}},
      {"the tag emptied", [&] { node.Tag = ""; }, "", "", {0}},
      {"the slots emptied", [&] { node.Selected = std::vector<uint8_t>(); }, "", "", {}},
      {"a code again", [&] { node.Code = "K2"; }, "K2", "", {}},
      {"slots set at once", [&] { node.Selected = {1, 1}; }, "K2", "", {1, 1}},
      {"another node's tag assigned", [&] { node.Tag = other.Tag; }, "K2", "", {1, 1}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Apply();
    EXPECT_EQ(node.Code.Text(), QString::fromUtf8(step.Code));
    EXPECT_EQ(node.Tag.Text(), QString::fromUtf8(step.Tag));
    EXPECT_EQ(node.Code.isEmpty(), !*step.Code);
    EXPECT_EQ(node.Selected.Bytes(), step.Selected);
    EXPECT_EQ(other.Code.Text(), QString()) << "another node holds none";
    EXPECT_TRUE(other.Selected.empty());
  }
  EXPECT_EQ(node.State().LiftElevation, 5) << "kept through the labels' changes";
  ASSERT_TRUE(node.HasRunData());
  EXPECT_EQ(node.BoundaryConnections(), 1);
  node.InitialiseRunData();
  EXPECT_EQ(node.Code, "K2") << "a new run's data leaves the labels";
  EXPECT_EQ(node.Selected, (std::vector<uint8_t>{1, 1}));
}

// Copies take the code and tag (emptying the target's where the source has
// none) and leave the target's selection flags; the source keeps its own.
TEST(Node3D, CopiesTakeCodeAndTagNotSelection) {
  TNode3D labelled(TCoOrd(1, 2, 3)), bare(TCoOrd(4, 5, 6));
  labelled.Code = "C";
  labelled.Tag = "T";
  labelled.Selected = {1};
  TNode3D target;
  target.Tag = "old";
  target.Selected = {0, 1};
  labelled.AssignTo(&target);
  EXPECT_EQ(target.Code, "C");
  EXPECT_EQ(target.Tag, "T");
  EXPECT_EQ(target.Selected, (std::vector<uint8_t>{0, 1}));
  bare.AssignTo(&target);
  EXPECT_TRUE(target.Code.isEmpty());
  EXPECT_TRUE(target.Tag.isEmpty());
  EXPECT_EQ(target.Selected, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(target.CoOrd, bare.CoOrd);
  labelled.AssignTo(&labelled);
  EXPECT_EQ(labelled.Code, "C");
  EXPECT_EQ(labelled.Tag, "T");
  EXPECT_EQ(labelled.Selected, (std::vector<uint8_t>{1}));
}

TEST(Node3D, CoOrdDistanceFromLineCases) {
  const TNode3D node(TCoOrd(0, 0, 0));
  // Vertical line x = 3 with z rising along y.
  std::vector<TCoOrd> points = node.CoOrdDistanceFromLine(5, {3, -10, 0}, {3, 10, 20});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].y, 4);
  EXPECT_DOUBLE_EQ(points[0].z, 14);
  EXPECT_DOUBLE_EQ(points[1].y, -4);
  EXPECT_TRUE(node.CoOrdDistanceFromLine(2, {3, -10, 0}, {3, 10, 0}).empty());
  // Sloping line y = x: the points at distance 1 lie at +-(sqrt(0.5)).
  points = node.CoOrdDistanceFromLine(1, {-2, -2, 0}, {2, 2, 4});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(points[1].x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(points[1].z, 2 + std::sqrt(0.5), 1e-12);
  EXPECT_TRUE(node.CoOrdDistanceFromLine(1, {0, 5, 0}, {5, 10, 0}).empty());
}

// A node takes itself out of its elements' slots when it goes.
TEST(Node3D, DestroyedNodeLeavesNoSlotBehind) {
  TNodeTestContainer container;
  auto node = std::make_unique<TNode3D>();
  container.SetNode(0, node.get());
  container.SetNode(1, node.get());
  node->AddElement(&container);
  node.reset();
  EXPECT_EQ(container.GetNode(0), nullptr);
  EXPECT_EQ(container.GetNode(1), nullptr);
}

// --- Coordinate formats ------------------------------------------------------------

// x, y, then z, each a format-type byte and the decimals: 8 bytes before
// 1.27, 4 from 1.27; nothing before 1.8.
TEST(NodeDataFormats, StoredSizesAcrossVersions) {
  struct TCase {
    TFileVersion Version;
    int64_t Size3D;
  };
  for (const TCase& c : {TCase{TFileVersion::Create(1, 7), 0}, TCase{TFileVersion::Create(1, 8), 27},
                         TCase{TFileVersion::Create(1, 26), 27}, TCase{TFileVersion::Create(1, 27), 15}}) {
    T3DNodeDataFormats formats;
    formats.XCoOrd().SetDecimals(1);
    formats.YCoOrd().SetDecimals(2);
    formats.ZCoOrd().SetDecimals(5);
    TMemoryStream stream;
    formats.StreamData(rwWrite, c.Version, stream);
    EXPECT_EQ(stream.Size(), c.Size3D) << c.Version.Minor;
    T3DNodeDataFormats read;
    const int defaultZ = read.ZCoOrd().Decimals();
    stream.SetPosition(0);
    read.StreamData(rwRead, c.Version, stream);
    EXPECT_EQ(stream.Position(), c.Size3D);
    EXPECT_EQ(read.ZCoOrd().Decimals(), c.Size3D ? 5 : defaultZ);
    EXPECT_EQ(read.GetFormatDouble(1)->Decimals(), c.Size3D ? 2 : read.YCoOrd().Decimals());
  }
}

// The active list of an array goes back on undo, and the redo makes the
// list active again that was active before the undo.
TEST(NodeUndo, ActiveListChangeOfAnArray) {
  TArrayListData<TListNode3D> lists;
  lists.Add(std::make_unique<TListNode3D>());
  lists.Add(std::make_unique<TListNode3D>());
  IListDataEdit* first = lists.GetActiveDataList();
  int callbacks = 0;
  TUndoDataArrayActiveListChange undo(first, &lists, [&] { ++callbacks; });
  lists.SetActiveIndex(1);
  IListDataEdit* second = lists.GetActiveDataList();
  ASSERT_NE(first, second);
  IUndoPtr redo = undo.Undo();
  EXPECT_EQ(lists.GetActiveDataList(), first);
  EXPECT_EQ(callbacks, 1);
  ASSERT_TRUE(redo);
  redo->Undo();
  EXPECT_EQ(lists.GetActiveDataList(), second);
  EXPECT_TRUE(undo.Dependent(dynamic_cast<TObject*>(first)));
  EXPECT_FALSE(undo.Dependent(dynamic_cast<TObject*>(second)));
}
