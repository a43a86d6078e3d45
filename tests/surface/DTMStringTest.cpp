/*
 * Pins down how DTM strings and arrays of them turn into edges and back, join, offset, spread a
 * slope over nodes, import from DXF, snap and store themselves. Inputs come mostly from StringOf,
 * which gives a node the same number as x and z, and results are often read back with Xs, so a
 * wrong node order shows up as a wrong list of numbers. The DXF test swaps the shared import
 * dialog through a scoped object that puts the former one back. The storage test composes the
 * expected bytes with Append and Written and compares them with what the array writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/Snap.h"
#include "core/Stream.h"
#include "exchange/ListDXFEntities.h"
#include "geometry/PolyLine.h"
#include "render/RenderOptionsLine.h"
#include "surface/DTMStrings.h"
#include "surface/ListEdge2D.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

// A string through the points (x, 0, z = x) for each x given.
std::unique_ptr<TDTMString> StringOf(std::initializer_list<double> Xs, bool Closed = false) {
  auto string = std::make_unique<TDTMString>();
  for (double x : Xs) string->AddData({x, 0, x});
  // Closing sets a state and adds no node: StringOf({3, 4}, true) still holds two nodes.
  string->SetClosed(Closed);
  return string;
}

// Reading x alone is enough to tell the nodes of StringOf apart, as y is 0 and z repeats x there.
std::vector<double> Xs(const TListNode3DLine& String) {
  std::vector<double> xs;
  for (int i = 0; i < String.Count(); ++i) xs.push_back(String.GetNode(i)->CoOrd.x);
  return xs;
}

}  // namespace

// A boundary needs both the closed state and three nodes. The closing edge follows the same rule:
// three closed nodes give 3 edges, but two closed nodes give 1, not a second edge back over the
// first.
TEST(DTMString, BoundaryEdgeListsAndStringsFromEdges) {
  const struct {
    const char* Case;
    int Nodes;
    bool Closed;
    bool Boundary;
    int Edges;
  } rows[] = {{"closed, three nodes", 3, true, true, 3},
              {"open, three nodes", 3, false, false, 2},
              {"closed, two nodes", 2, true, false, 1},
              {"open, one node", 1, false, false, 0}};
  for (const auto& row : rows) {
    TDTMString string;
    // Puts the nodes at (0, 0), (1, 0) and (0, 1), so that no two coincide and three of them
    // enclose an area.
    for (int i = 0; i < row.Nodes; ++i) string.AddData({double(i % 2), double(i / 2), 0});
    string.SetClosed(row.Closed);
    EXPECT_EQ(string.IsBoundary(), row.Boundary) << row.Case;
    const std::unique_ptr<TTwoDEdgeList> edges = string.GenerateEdgeList(TDTMString::TwoDEdgeListRef());
    ASSERT_TRUE(edges) << row.Case;
    EXPECT_EQ(edges->Count(), row.Edges) << row.Case;
    // Without a class reference there is no list to make, and the result is null whatever the
    // string holds.
    EXPECT_EQ(string.GenerateEdgeList(nullptr), nullptr) << row.Case;
  }
  // One closed loop of edges gives one string, its first point repeated at
  // its end; the strings are DTM strings with their pens.
  TDTMString square;
  for (const TCoOrd& p : {TCoOrd(0, 0, 0), TCoOrd(1, 0, 0), TCoOrd(1, 1, 0), TCoOrd(0, 1, 0)}) square.AddData(p);
  square.SetClosed(true);
  // The edge list is a temporary that dies at the end of this statement, so the strings must hold
  // nothing that belongs to it.
  const std::vector<std::unique_ptr<TDTMString>> strings =
      TDTMString::GetStrings(*square.GenerateEdgeList(TDTMString::TwoDEdgeListRef()));
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_EQ(strings[0]->Count(), 5);
  EXPECT_EQ(strings[0]->GetNode(0)->CoOrd, strings[0]->GetNode(4)->CoOrd);
  EXPECT_EQ(strings[0]->PaintOptions()->Pen.Width, 2);
}

// B = (1, 2) joined to A = (3, 4) in the four modes; B stays as it was.
TEST(DTMString, Joining) {
  // A mode names the end of the receiving string first and the end of the argument second.
  // jmFirstToLast therefore puts B in front, so that B's last node 2 meets A's first node 3; where
  // like ends meet, B is turned round.
  const struct {
    TStringJoinMode Mode;
    std::vector<double> Result;
  } rows[] = {{jmFirstToFirst, {2, 1, 3, 4}},
              {jmFirstToLast, {1, 2, 3, 4}},
              {jmLastToFirst, {3, 4, 1, 2}},
              {jmLastToLast, {3, 4, 2, 1}}};
  const auto b = StringOf({1, 2});
  for (const auto& row : rows) {
    // A is made anew for each mode, since joining changes it, and is closed to show that the state
    // survives the join.
    const auto a = StringOf({3, 4}, true);
    a->JoinString(row.Mode, *b);
    EXPECT_EQ(Xs(*a), row.Result) << int(row.Mode);
    EXPECT_TRUE(a->Closed());
    // Elevation equals x in these strings, so this shows that z travels with the node.
    EXPECT_EQ(a->GetNode(0)->CoOrd.z, row.Result[0]);
    EXPECT_EQ(Xs(*b), std::vector<double>({1, 2}));
  }
  // With no node to join to, the mode still decides the direction: first to first turns B round to
  // 2, 1.
  TDTMString empty;
  empty.JoinString(jmFirstToFirst, *b);
  EXPECT_EQ(Xs(empty), std::vector<double>({2, 1}));
  // A copy is a node of its own.
  EXPECT_NE(empty.GetNode(0), b->GetNode(1));
  // A value that is none of the four modes adds nothing, so the two nodes from the join above
  // remain.
  empty.JoinString(static_cast<TStringJoinMode>(7), *b);
  EXPECT_EQ(empty.Count(), 2);
}

TEST(DTMString, OffsetPensAndSlope) {
  // A single node has no direction to be offset from, and the result is null.
  EXPECT_EQ(StringOf({5})->Offset(wsLeft, 2), nullptr);
  const auto line = StringOf({0, 10});
  const std::unique_ptr<TDTMString> offset = line->Offset(wsLeft, 2);
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->Count(), 2);
  // The line runs towards +x, so its left side is +y.
  EXPECT_EQ(offset->GetNode(0)->CoOrd.y, 2);
  const TRenderOptions& pens = *offset->PaintOptions();
  EXPECT_EQ(pens.Pen.Color, TColor(0xFF0000));
  EXPECT_EQ(pens.Pen.Width, 2);
  EXPECT_EQ(pens.ActivePen.Color, TColor(0x0000FF));
  EXPECT_EQ(line->Descriptor(), QStringLiteral("String"));
  EXPECT_TRUE(line->GetDataGenerate());

  // Each node rises by the slope per unit of plan distance from the string:
  // from its foot where it has one, else from the nearest node.
  TListNode3D nodes;
  // Plan distances to the line from (0, 0) to (10, 0): 3 and 4 for the first two nodes, whose feet
  // lie at x = 5. The third lies beyond the end at x = 10 and measures to that node: the root of 3
  // x 3 + 4 x 4, which is 5.
  for (const TCoOrd& p : {TCoOrd(5, 3, 0), TCoOrd(5, -4, 99), TCoOrd(13, 4, 0)}) nodes.AddData(p);
  // With slope 0 the nodes take the elevation of the string itself, 5 at the feet and 10 at the
  // end node. The 99 given to the second node plays no part in the later results either.
  line->SetSurfaceSlope(0, &nodes);
  EXPECT_EQ(nodes.GetNode(0)->CoOrd.z, 5);
  EXPECT_EQ(nodes.GetNode(2)->CoOrd.z, 10);
  line->SetSurfaceSlope(0.5, &nodes);
  EXPECT_DOUBLE_EQ(nodes.GetNode(0)->CoOrd.z, 5 + 1.5);
  EXPECT_DOUBLE_EQ(nodes.GetNode(1)->CoOrd.z, 5 + 2);
  EXPECT_DOUBLE_EQ(nodes.GetNode(2)->CoOrd.z, 10 + 2.5);
  // A null node list and a string without nodes must both be accepted and change nothing: the
  // third node keeps its 12.5.
  line->SetSurfaceSlope(1, nullptr);
  TDTMString().SetSurfaceSlope(1, &nodes);
  EXPECT_DOUBLE_EQ(nodes.GetNode(2)->CoOrd.z, 12.5);
}

TEST(DTMString, ObtuseToeIncrements) {
  const TVector3 east(1, 0, 0), north(0, 1, 0), twenty(std::cos(20 * M_PI / 180), std::sin(20 * M_PI / 180), 0);
  // Without a slope the count comes from the angle alone: 90 / 10 = 9, while 20 / 10 = 2 is raised
  // to the least count of 3. With a slope the run is height over slope, 10 / 0.5 = 20, and its arc
  // over a quarter turn, 31.4, is divided by the spacing of 1.
  const struct {
    const char* Case;
    double Spacing, Height, Slope;
    TVector3 End;
    int Count;
  } rows[] = {{"no slope, a right angle: one per 10 degrees", 5, 10, 0, north, 9},
              {"no slope, 20 degrees: at least 3", 5, 10, 0, twenty, 3},
              {"the arc of the run over the spacing", 1, 10, 0.5, north, 31},  // 20 x pi/2
              {"a straight line", 1, 10, 0.5, east, 3}};
  for (const auto& row : rows)
    EXPECT_EQ(TDTMString::ObtuseToeIncrements(row.Spacing, row.Height, row.Slope, east, row.End), row.Count) << row.Case;
  // Opposite directions whose cosine rounds to just below -1: a half turn.
  const TVector3 a(0.1, 0.7, 0), b(-0.3, -2.1, 0);
  // Asserts the premise first, because the next check proves nothing unless the cosine really
  // falls below -1. An arc cosine of such a value is not a number, yet the count must be that of
  // 180 degrees: 180 / 10 = 18.
  ASSERT_LT(a.CosAngle(b), -1.0);
  EXPECT_EQ(TDTMString::ObtuseToeIncrements(5, 10, 0, a, b), 18);
}

namespace {

// Installs a DXF import dialog that confirms (or cancels) for one test and
// records the entity groups it was offered.
class TScriptedDXFDialog {
 public:
  // The installed function keeps the address of this object, so the object must stay where it is
  // while the dialog is in place. Shown and Offered are declared before FPrevious and are thus
  // ready before the function can be called.
  explicit TScriptedDXFDialog(bool Confirm)
      : FPrevious(SetDXFImportDialog([Confirm, this](TListDXFEntities*, TDXFImportEntities&, TSetCADEntityTypes Types) {
          Offered = Types;
          ++Shown;
          return Confirm;
        })) {}
  // Puts back the dialog found at construction; two of these alive at once must end in reverse
  // order, as nested scopes do.
  ~TScriptedDXFDialog() { SetDXFImportDialog(FPrevious); }
  int Shown = 0;
  TSetCADEntityTypes Offered;

 private:
  TDXFImportDialog FPrevious;
};

// Three points, one line and one lightweight polyline of four corners, so that the kinds can be
// told apart by their node counts of 3, 2 and 4.
std::unique_ptr<TListDXFEntities> Drawing() {
  auto list = std::make_unique<TListDXFEntities>();
  TListDXFEntities& entities = *list;
  for (double x : {1.0, 2.0, 3.0}) {
    auto point = std::make_unique<TCADPoint>();
    point->Layer = QStringLiteral("0");
    point->CoOrd = TCoOrd(x, 0, 0);
    entities.Points.push_back(std::move(point));
  }
  auto line = std::make_unique<TCADLine>();
  line->Layer = QStringLiteral("0");
  line->StartPoint = TCoOrd(0, 5, 0);
  line->EndPoint = TCoOrd(10, 5, 0);
  entities.Lines.push_back(std::move(line));
  auto lw = std::make_unique<TCADLWPolyline>();
  lw->Layer = QStringLiteral("0");
  lw->CoOrds = {TCoOrd(0, 0, 0), TCoOrd(1, 0, 0), TCoOrd(1, 1, 0), TCoOrd(0, 1, 0)};
  entities.LWPolylines.push_back(std::move(lw));
  return list;
}

}  // namespace

// Node-list arrays take every accepted entity into one new list; string
// arrays make a string of each line entity. Neither asks about the data held.
TEST(DTMStringArray, DXFImport) {
  const std::unique_ptr<TListDXFEntities> drawing = Drawing();
  TListDXFEntities& entities = *drawing;
  {
    TArrayListNode<TListNode3D> nodes;
    EXPECT_EQ(nodes.DXFImportAction(), ImportActionNewData);
    TScriptedDXFDialog dialog(true);
    EXPECT_EQ(nodes.DXFImport(ImportActionNewData, &entities, nullptr, nullptr), nullptr);
    EXPECT_TRUE(dialog.Offered.Contains(etPoint) && dialog.Offered.Contains(etLine) && dialog.Offered.Contains(et3DFace));
    ASSERT_EQ(nodes.Count(), 1);
    // The points first, then the line, then the lightweight polyline.
    ASSERT_EQ(nodes.GetDataArray(0)->Count(), 3 + 2 + 4);
    // Indices 2 and 3 are the last point and the start of the line, the place where one kind of
    // entity gives way to the next.
    EXPECT_EQ(nodes.GetDataArray(0)->GetNode(2)->CoOrd, TCoOrd(3, 0, 0));
    EXPECT_EQ(nodes.GetDataArray(0)->GetNode(3)->CoOrd, TCoOrd(0, 5, 0));
  }
  TArrayDTMString strings;
  EXPECT_EQ(strings.DXFImportAction(), ImportActionNewData);
  {
    // Cancelling must leave the array empty although the dialog was shown once. The inner scope
    // ends this dialog before the confirming one is installed.
    TScriptedDXFDialog dialog(false);
    strings.DXFImport(ImportActionNewData, &entities, nullptr, nullptr);
    EXPECT_EQ(dialog.Shown, 1);
    EXPECT_EQ(strings.Count(), 0);
  }
  TScriptedDXFDialog dialog(true);
  strings.DXFImport(ImportActionNewData, &entities, nullptr, nullptr);
  EXPECT_FALSE(dialog.Offered.Contains(etPoint));
  ASSERT_EQ(strings.Count(), 2);  // the points are not read
  EXPECT_EQ(strings.GetDataArray(0)->Count(), 2);
  EXPECT_EQ(strings.GetDataArray(1)->Count(), 4);
  EXPECT_EQ(strings.GetDataArray(1)->PaintOptions()->Pen.Width, 2);
  EXPECT_EQ(strings.GetDataArray(1)->GetParent(), &strings);
}

TEST(DTMStringArray, CopiesParallelsAndQueries) {
  TArrayDTMString strings;
  EXPECT_FALSE(strings.HasStrings());
  // The argument narrows the question to visible strings when true, as the checks after HideAll
  // below show.
  EXPECT_FALSE(strings.StringsHaveNodes(false));
  EXPECT_EQ(strings.ActiveData(), nullptr);

  // One polyline with two holes: three strings, the outer line first.
  TListPolyLine polylines;
  const std::vector<TCoOrd> outer = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  auto line = std::make_unique<TPolyLine>(outer);
  // Each hole is a closed triangle of four points, and the first starts at x = 2, which identifies
  // it as the second string made.
  for (double x : {2.0, 6.0}) {
    const std::vector<TCoOrd> hole = {{x, 2, 0}, {x + 1, 2, 0}, {x + 1, 3, 0}, {x, 2, 0}};
    line->InnerLines.push_back(std::make_unique<TPolyLine>(hole));
  }
  polylines.Add(line.release());
  const std::vector<TDTMString*> made = strings.CopyPolyLines(polylines);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0]->Count(), 5);
  // A string the grids add is a DTM string.
  EXPECT_TRUE(dynamic_cast<TDTMString*>(strings.AddNew(-1)));
  EXPECT_EQ(made[1]->GetNode(0)->CoOrd.x, 2);
  EXPECT_EQ(strings.Count(), 4);
  EXPECT_EQ(strings.ActiveIndex(), 0);

  // A parallel that cannot be formed must not leave an empty string in the array, so the count
  // stays at 4.
  EXPECT_EQ(strings.AddParallel(*StringOf({1}), wsRight, 1), nullptr);
  EXPECT_EQ(strings.Count(), 4);
  TDTMString* parallel = strings.AddParallel(*StringOf({0, 10}), wsRight, 1);
  ASSERT_TRUE(parallel);
  EXPECT_EQ(strings.Count(), 5);
  EXPECT_EQ(parallel->GetNode(0)->CoOrd.y, -1);

  // Two strings of one node each: there are nodes, but nothing that counts as a string with a
  // length.
  TArrayDTMString singles;
  singles.Add(StringOf({1}));
  singles.Add(StringOf({2}));
  EXPECT_FALSE(singles.HasStrings());
  EXPECT_TRUE(singles.StringsHaveNodes(false));
  singles.HideAll();
  EXPECT_FALSE(singles.StringsHaveNodes(true));
  EXPECT_FALSE(singles.HasBoundary());
  // The nodes lie on one line, yet the string counts as a boundary: closure and node count decide,
  // not the enclosed area.
  singles.Add(StringOf({0, 1, 2}, true));
  EXPECT_TRUE(singles.HasBoundary());

  // The active string and its replacement.
  singles.SetActiveIndex(1);
  EXPECT_EQ(singles.ActiveData(), singles.GetDataArray(1));
  // The replaced string is handed back to the caller, who now owns it, and the new one takes its
  // place at index 1.
  std::unique_ptr<TDTMString> replaced = singles.SetActiveData(StringOf({7, 8}));
  EXPECT_EQ(Xs(*replaced), std::vector<double>({2}));
  EXPECT_EQ(Xs(*singles.ActiveData()), std::vector<double>({7, 8}));

  // Snapping reaches every string, hidden ones too.
  auto snap = TSnapData::Create<TSnapData>();
  // With the search for normals off, the result is the node at x = 7 and not the foot at 7.1 on
  // the segment from 7 to 8.
  snap->Active = true;
  snap->SetSearchNormal(false);
  const TClosestData closest = singles.Snap({7.1, 0.2, 0}, snap.get());
  ASSERT_TRUE(closest.Initialised);
  EXPECT_EQ(closest.CoOrd.x, 7);
}

namespace {

// Copies the value in the byte order of the machine. Callers name T, because a bare literal would
// be an int and take four bytes where one is meant.
template <class T>
void Append(std::vector<uint8_t>& Bytes, T Value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &Value, sizeof(T));
  Bytes.insert(Bytes.end(), raw, raw + sizeof(T));
}

std::vector<uint8_t> Written(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return stream.Bytes();
}

}  // namespace

// Count, the changed byte from 1.16, then per string a type byte 0 and the
// string's own form; read back as DTM strings, string 0 active.
TEST(DTMStringArray, StoredLayout) {
  // 1.15 is the last minor version without the changed byte and 1.16 the first with it; 1.27
  // stands for later ones.
  for (const int minor : {15, 16, 27}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TArrayDTMString strings;
    strings.Add(StringOf({1, 2}));
    strings.Add(StringOf({3, 4, 5}, true));
    strings.SetActiveIndex(1);
    std::vector<uint8_t> expected;
    Append<int32_t>(expected, 2);
    if (minor >= 16) Append<uint8_t>(expected, 1);
    for (int i = 0; i < 2; ++i) {
      Append<uint8_t>(expected, 0);
      const std::vector<uint8_t> body =
          Written([&](TStream& s) { strings.GetDataArray(i)->StreamData(rwWrite, version, s, nullptr); });
      expected.insert(expected.end(), body.begin(), body.end());
    }
    const std::vector<uint8_t> bytes = Written([&](TStream& s) { strings.StreamData(rwWrite, version, s, nullptr); });
    EXPECT_EQ(bytes, expected) << "1." << minor;
    // The string's own form ends in its closed byte.
    EXPECT_EQ(bytes.back(), 1);

    TArrayDTMString read;
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so it must go back to 0 before reading.
    stream.SetPosition(0);
    read.StreamData(rwRead, version, stream, nullptr);
    ASSERT_EQ(read.Count(), 2);
    // The array was written with string 1 active; the index is not part of the stored bytes, so
    // reading ends at 0.
    EXPECT_EQ(read.ActiveIndex(), 0);
    EXPECT_EQ(Xs(*read.GetDataArray(1)), std::vector<double>({3, 4, 5}));
    EXPECT_TRUE(read.GetDataArray(1)->Closed());
    EXPECT_EQ(read.GetDataArray(1)->PaintOptions()->Pen.Width, 2);
  }
}
