// Friction areas (the law at a point, the indexed look-up of a run's
// set-up, the law's model, the stored area) and boundary lines (the faces
// they lay their list on, the index that finds those faces, deleting a
// list in use, the stored line, adding a line).
#include <gtest/gtest.h>

#include <QByteArray>
#include <limits>
#include <random>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "flow/FDBoundaryLine.h"
#include "flow/SWAreaFriction.h"
#include "geometry/Vectors.h"
#include "tests/flow/FlowModelSupport.h"
#include "tests/support/ScriptedPlatform.h"

namespace FlowAreaLineTest {

using namespace FlowTest;

std::unique_ptr<TSWAreaFriction> Polygon(std::initializer_list<TCoOrd> CoOrds) {
  auto area = std::make_unique<TSWAreaFriction>();
  for (const TCoOrd& p : CoOrds) area->AddData(p);
  return area;
}

ISf2DPtr Manning(float n) {
  auto law = std::make_shared<TSf2DManning>();
  law->n = n;
  return law;
}

// Two overlapping squares (0..10 and 5..15), a triangle, and a two-node
// area that holds nothing.
class FrictionAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    Areas.Add(Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    Areas.Add(Polygon({{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}}));
    Areas.Add(Polygon({{20, 0, 0}, {30, 0, 0}, {25, 8, 0}}));
    Areas.Add(Polygon({{40, 0, 0}, {50, 10, 0}}));
    for (int i = 0; i < Areas.Count(); ++i) Areas.GetDataArray(i)->Friction = Laws[i] = Manning(0.01f * (i + 1));
  }
  TArrayAreaFriction Areas;
  ISf2DPtr Laws[4];
};

TEST_F(FrictionAreas, LawAtAPoint) {
  struct TCase {
    const char* Name;
    TCoOrd Point;
    int Area;  // -1: none
  };
  const TCase cases[] = {
      {"in no area", {17, 2, 0}, -1},
      {"in the first square only", {2, 2, 0}, 0},
      {"where the squares overlap: the later one", {7, 7, 0}, 1},
      {"on the first square's edge", {10, 2, 0}, 0},
      {"on a corner", {0, 0, 0}, 0},
      {"on the second square's edge inside the first", {5, 7, 0}, 1},
      {"in the triangle; z plays no part", {25, 3, -100}, 2},
      {"on the triangle's sloping edge", {22.5, 4, 0}, 2},
      {"on the line of the two-node area", {45, 5, 0}, -1},
  };
  const TAreaFrictionIndex index(Areas);
  for (const TCase& c : cases) {
    const ISf2DPtr expected = c.Area < 0 ? nullptr : Laws[c.Area];
    EXPECT_EQ(Areas.GetSf(c.Point), expected) << c.Name;
    EXPECT_EQ(index.GetSf(c.Point), expected) << c.Name << " (index)";
  }
  // The first square moved to the end of the array wins the overlap.
  Areas.SetActiveIndex(0);
  for (int i = 0; i < 3; ++i) Areas.MoveUp();
  EXPECT_EQ(Areas.GetSf({7, 7, 0}), Laws[0]);
  EXPECT_EQ(TAreaFrictionIndex(Areas).GetSf({7, 7, 0}), Laws[0]);
  // An area without a law holds the point for nobody: the default applies.
  Areas.GetDataArray(3)->SetFrictionModel(7);
  EXPECT_EQ(Areas.GetSf({7, 7, 0}), nullptr);
}

// The index answers what the polygon test answers, point for point, on
// polygons of many edges at map coordinates.
TEST_F(FrictionAreas, IndexAnswersAsThePolygonTest) {
  TArrayAreaFriction areas;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int a = 0; a < 6; ++a) {
    auto area = std::make_unique<TSWAreaFriction>();
    const double cx = 500000 + 300 * unit(random), cy = 7000000 + 300 * unit(random);
    const int corners = 50 + 40 * a;
    for (int k = 0; k < corners; ++k) {
      const double angle = 2 * M_PI * k / corners, r = 50 + 150 * unit(random);
      // Every fifth corner on a level edge with the one before.
      const double y = cy + r * std::sin(angle);
      area->AddData({cx + r * std::cos(angle), k % 5 == 0 && k > 0 ? area->GetNode(k - 1)->CoOrd.y : y, 0});
    }
    area->Friction = Manning(0.01f * (a + 1));
    areas.Add(std::move(area));
  }
  const TAreaFrictionIndex index(areas);
  std::vector<TCoOrd> points;
  for (int i = 0; i < 20000; ++i) points.push_back({500000 - 300 + 900 * unit(random), 7000000 - 300 + 900 * unit(random), 0});
  // Vertices and midpoints of edges lie on boundaries.
  for (int i = 0; i < areas.Count(); ++i)
    for (int k = 0; k + 1 < areas.GetDataArray(i)->Count(); k += 7) {
      const TCoOrd a = areas.GetDataArray(i)->GetNode(k)->CoOrd, b = areas.GetDataArray(i)->GetNode(k + 1)->CoOrd;
      points.push_back(a);
      points.push_back(0.5 * (a + b));
    }
  int inside = 0;
  for (const TCoOrd& p : points) {
    const ISf2DPtr expected = areas.GetSf(p);
    ASSERT_EQ(index.GetSf(p), expected) << p.x << ", " << p.y;
    inside += expected != nullptr;
  }
  EXPECT_GT(inside, 1000);
}

TEST(FrictionArea, ModelOfTheLaw) {
  TSWAreaFriction area;
  EXPECT_EQ(area.Descriptor(), QStringLiteral("Friction Area"));
  EXPECT_EQ(area.FrictionModel(), 0);
  const ISf2DPtr first = area.Friction;
  area.SetFrictionModel(0);
  EXPECT_EQ(area.Friction, first) << "the same model keeps the law";
  dynamic_cast<TSf2DManning&>(*area.Friction).n = 0.09f;
  area.SetFrictionModel(1);
  EXPECT_EQ(area.FrictionModel(), 1);
  area.SetFrictionModel(0);
  EXPECT_EQ(dynamic_cast<TSf2DManning&>(*area.Friction).n, 0.04f) << "a new law, not the old roughness";
  area.SetFrictionModel(7);
  EXPECT_EQ(area.Friction, nullptr);
  EXPECT_EQ(area.FrictionModel(), -1);
}

QByteArray Written(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return StreamBytes(stream);
}

// The area's stored form: the polygon's, the Int32 model, the law's data.
TEST(FrictionArea, StoredLayout) {
  const TFileVersion version = CurrentFileVersion();
  auto manning = Polygon({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
  TNodeListArea plain;
  for (int k = 0; k < 3; ++k) plain.AddData(manning->GetNode(k)->CoOrd);
  const QByteArray polygon = Written([&](TStream& S) { plain.StreamData(rwWrite, version, S, nullptr); });

  struct TCase {
    int Model;
    const char* Hex;  // after the polygon
  };
  const TCase cases[] = {
      {0, "00000000" "0ad7233d"},                                    // Manning n 0.04
      {1, "01000000" "0ad7233d" "bd378635" "0080bb44" "00401c46"},  // Bingham n, mu, rho, Ty
      {7, "ffffffff"},                                               // no law, no law data
  };
  for (const TCase& c : cases) {
    manning->SetFrictionModel(0);
    manning->SetFrictionModel(c.Model);
    const QByteArray bytes = Written([&](TStream& S) { manning->StreamData(rwWrite, version, S, nullptr); });
    EXPECT_EQ(bytes.toHex(), polygon.toHex() + QByteArray(c.Hex)) << c.Model;

    // A stored 7 reads as an area without a law; 1 as a Bingham law.
    TSWAreaFriction back;
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    back.StreamData(rwRead, version, stream, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(back.FrictionModel(), c.Model == 7 ? -1 : c.Model);
    EXPECT_EQ(back.Count(), 3);
  }
  // The array: count, changed flag, then kind 0 before each area.
  TArrayAreaFriction areas;
  areas.Add(Polygon({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}));
  areas.SetDataChanged(false);
  const QByteArray array = Written([&](TStream& S) { areas.StreamData(rwWrite, version, S, nullptr); });
  EXPECT_EQ(array.left(6).toHex(), QByteArray("010000000000"));
  TArrayAreaFriction back;
  TMemoryStream stream(std::vector<uint8_t>(array.begin(), array.end()));
  back.StreamData(rwRead, version, stream, nullptr);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.ActiveIndex(), 0);
  EXPECT_EQ(back.GetDataArray(0)->FrictionModel(), 0);
}

// Stored areas are refused when a node lies off the plan (x or y not a
// finite number: the run's set-up would turn it into a band number) or the
// law's code is none a writer stores (its data cannot be read).
TEST(FrictionArea, DamagedAreasAreRefused) {
  const TFileVersion version = CurrentFileVersion();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    const char* Model;  // hex of the stored code; nullptr: as written
    const char* Message;
  };
  const TCase cases[] = {
      {"x not a number", {{0, 0, 0}, {nan, 3, 0}, {0, 3, 0}}, nullptr,
       "Node 2: The coordinate NAN is out of range: a coordinate must be a finite number no larger than 1E12 in size."},
      {"y infinite", {{0, 0, 0}, {4, 0, 0}, {0, -inf, 0}}, nullptr, "Node 3: The coordinate -INF is out of range"},
      {"y beyond the coordinate range", {{0, 0, 0}, {4, 0, 0}, {0, 2e12, 0}}, nullptr,
       "Node 3: The coordinate 2000000000000 is out of range"},
      {"law 2", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, "02000000",
       "The data is damaged: a friction area names friction law 2; the laws are 0 (Manning) and 1 (Bingham), or -1 "
       "for none."},
      {"law -2", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, "feffffff", "a friction area names friction law -2;"},
  };
  for (const TCase& c : cases) {
    TSWAreaFriction area;
    for (const TCoOrd& p : c.Nodes) area.AddData(p);
    QByteArray bytes = Written([&](TStream& S) { area.StreamData(rwWrite, version, S, nullptr); });
    if (c.Model) bytes.replace(bytes.size() - 8, 4, QByteArray::fromHex(c.Model));
    TSWAreaFriction back;
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    try {
      back.StreamData(rwRead, version, stream, nullptr);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << c.Name << ": " << e.Message().toStdString();
    }
  }
}

// An area with a node off the plan, made in memory, holds no point for the
// run's index (its bands were numbered from NaN, which has no int), and
// areas reaching the ends of the Double range answer as the polygon test
// does.
TEST(FrictionArea, TheIndexOfAreasOffThePlanOrAtItsEnds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TArrayAreaFriction areas;
  areas.Add(Polygon({{-1e308, -1e308, 0}, {1e308, -1e308, 0}, {1e308, 1e308, 0}, {-1e308, 1e308, 0}}));
  areas.Add(Polygon({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}));
  areas.Add(Polygon({{0, 0, 0}, {10, 0, 0}, {nan, 10, 0}, {0, 10, 0}}));
  const TAreaFrictionIndex index(areas);
  EXPECT_EQ(index.GetSf({1, 1, 0}), areas.GetDataArray(1)->Friction);
  EXPECT_EQ(index.GetSf({5, 5, 0}), areas.GetDataArray(0)->Friction);
  EXPECT_EQ(index.GetSf({nan, 1, 0}), nullptr);
  const TSWAreaFriction& huge = *areas.GetDataArray(0);
  for (const TCoOrd& p : std::vector<TCoOrd>{{-5e307, 9e307, 0}, {1e308, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}, {0, -1e308, 0}})
    EXPECT_EQ(index.GetSf(p), huge.PointInArea(p) != ieOut ? huge.Friction : nullptr) << p.x << ", " << p.y;
}

// --- Boundary lines

// A grid of 10 x 4 squares of 1 m and its faces; boundary lists to lay.
class BoundaryLines : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Boundaries.AddNew(swbHead);
    Boundaries.AddNew(swbFlux);
    Boundaries.AddNew(swbOutfall);
    Boundaries.SetActiveIndex(0);
  }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  void Build(const TBed& Bed = FlatBed()) {
    Surface = GridSurface(10, 4, 1, Bed);
    Lines = std::make_unique<TArrayFDBoundaryLine>(&Boundaries, Surface->Nodes(), Surface->Elements());
  }
  // Node of grid corner (i, j).
  TNodeSurface* At(int i, int j) const { return static_cast<TNodeSurface*>(Surface->Nodes()->GetNode(j * 11 + i)); }
  TFDBoundaryLine* Line(int Boundary, std::initializer_list<std::pair<int, int>> Corners) {
    Boundaries.SetActiveIndex(Boundary);
    TFDBoundaryLine* line = Lines->AddNewLine();
    for (const auto& [i, j] : Corners) line->Add(At(i, j));
    return line;
  }
  // The faces of a run's set-up, with the lines laid on them.
  void Lay() {
    Model = std::make_unique<TFlowModel>(Surface);
    Model->Start([this](TListEdgeFV& Edges) { Lines->AddToEdges(Edges); });
  }
  // Whether the face between two corners carries List, and how often.
  int Carries(std::pair<int, int> A, std::pair<int, int> B, const TListFDBoundary* List) const {
    const TListEdgeFV& edges = Model->Cells.Edges;
    for (int k = 0; k < edges.Count(); ++k) {
      const TFVEdge& e = *edges.Items(k);
      const TNode3D *a = At(A.first, A.second), *b = At(B.first, B.second);
      if ((e.Nodes[0] == a && e.Nodes[1] == b) || (e.Nodes[0] == b && e.Nodes[1] == a))
        return static_cast<int>(std::count(e.Boundaries.begin(), e.Boundaries.end(), List));
    }
    ADD_FAILURE() << "no face";
    return -1;
  }
  TListFDBoundary* List(int Index) { return Boundaries.GetDataArray(Index); }

  TFDArrayListBoundary Boundaries;
  std::shared_ptr<TSurface3DTin> Surface;
  std::unique_ptr<TArrayFDBoundaryLine> Lines;
  std::unique_ptr<TFlowModel> Model;
};

TEST_F(BoundaryLines, FacesUnderTheLines) {
  Build();
  // Along the left edge of the model; through the inside along y = 2 from
  // x = 3 to x = 7; a diagonal against the grid's diagonals (no face lies
  // along it); a line of one node.
  Line(0, {{0, 0}, {0, 4}});
  Line(1, {{3, 2}, {7, 2}});
  Line(2, {{4, 1}, {3, 2}});
  Line(2, {{8, 3}});
  // A line without a list lays nothing.
  Line(0, {{9, 0}, {9, 4}})->SetBoundary(nullptr);
  Lay();
  for (int j = 0; j < 4; ++j) EXPECT_EQ(Carries({0, j}, {0, j + 1}, List(0)), 1) << j;
  EXPECT_EQ(Carries({1, 0}, {2, 0}, List(0)), 0) << "another outer face";
  EXPECT_EQ(Carries({10, 0}, {10, 1}, List(0)), 0);
  for (int i = 3; i < 7; ++i) EXPECT_EQ(Carries({i, 2}, {i + 1, 2}, List(1)), 1) << "interior face " << i;
  EXPECT_EQ(Carries({2, 2}, {3, 2}, List(1)), 0) << "before the line";
  EXPECT_EQ(Carries({7, 2}, {8, 2}, List(1)), 0) << "after the line";
  EXPECT_EQ(Carries({3, 1}, {4, 1}, List(2)), 0);
  int laid = 0;
  for (int k = 0; k < Model->Cells.Edges.Count(); ++k) laid += static_cast<int>(Model->Cells.Edges.Items(k)->Boundaries.size());
  EXPECT_EQ(laid, 8) << "four faces on each line; none on the diagonal, the point, the line without a list";
}

// The plan cross product of a face's ends with the segment, at most 1e-5.
TEST_F(BoundaryLines, FacesJustOffTheSegment) {
  for (const auto& [cross, laid] : {std::pair{2e-5, false}, std::pair{5e-6, true}}) {
    Build();
    // Along the grid's diagonals from (0, 0) to (4, 4), with node (2, 2)
    // moved up by d: its cross product with the segment is 4 d.
    At(2, 2)->CoOrd.y += cross / 4;
    Line(0, {{0, 0}, {4, 4}});
    Lay();
    EXPECT_EQ(Carries({1, 1}, {2, 2}, List(0)), laid ? 1 : 0) << cross;
    EXPECT_EQ(Carries({2, 2}, {3, 3}, List(0)), laid ? 1 : 0) << cross;
    EXPECT_EQ(Carries({0, 0}, {1, 1}, List(0)), 1) << cross;
  }
}

// The index finds what a test of every face against every segment finds,
// on a mesh of uneven nodes with lines that turn back along themselves.
TEST_F(BoundaryLines, IndexFindsWhatEveryFaceTestFinds) {
  Build([](double x, double y) { return 0.1 * x + 0.05 * y; });
  std::mt19937 random(3);
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  for (int j = 1; j < 4; ++j)
    for (int i = 1; i < 10; ++i) {
      At(i, j)->CoOrd.x += jitter(random);
      At(i, j)->CoOrd.y += jitter(random);
    }
  Line(0, {{0, 0}, {10, 0}, {10, 4}, {0, 4}})->SetClosed(true);
  Line(1, {{2, 1}, {3, 2}, {2, 1}, {2, 3}});
  Line(2, {{0, 0}, {10, 0}});
  Lay();
  const TListEdgeFV& edges = Model->Cells.Edges;
  for (int k = 0; k < edges.Count(); ++k) {
    const TFVEdge& e = *edges.Items(k);
    const std::array<TCoOrd, 2> ends = e.CoOrds();
    std::vector<TListFDBoundary*> expected;
    for (const TFDBoundaryLine* line : *Lines)
      if (line->CoOrdsOnSegment(ends)) expected.push_back(line->Boundary());
    EXPECT_EQ(e.Boundaries, expected) << k;
  }
}

TEST_F(BoundaryLines, DeletingAListALineCarries) {
  Build();
  Line(1, {{0, 0}, {1, 0}});
  Line(1, {{2, 0}, {3, 0}});
  Scripted().Answer(mrOk);
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Lines->CanDeleteBoundary(List(1)));
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("The Boundary is referenced by a Boundary Line and cannot be deleted."));
  EXPECT_EQ(asked[0].Type, mtInformation);
  EXPECT_TRUE(Lines->CanDeleteBoundary(List(0)));
}

TEST_F(BoundaryLines, AddingALine) {
  Build();
  TFDArrayListBoundary none;
  TArrayFDBoundaryLine empty(&none, Surface->Nodes(), Surface->Elements());
  EXPECT_EQ(empty.AddNew(0), nullptr);
  EXPECT_EQ(empty.Count(), 0) << "no boundary list, no line";
  Boundaries.SetActiveIndex(2);
  TFDBoundaryLine* line = Lines->AddNewLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Boundary(), List(2));
  EXPECT_EQ(line->Boundaries(), &Boundaries);
  EXPECT_EQ(Lines->ActiveIndex(), 0);
  // A piece split off a line carries the same list.
  line->Add(At(0, 0));
  line->Add(At(1, 0));
  line->Add(At(2, 0));
  auto piece = line->SplitAtNode(1);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(dynamic_cast<TFDBoundaryLine&>(*piece).Boundary(), List(2));
}

// The stored line: the break line's form, then the list's position (-1
// for none); a position outside the array reads as none.
TEST_F(BoundaryLines, StoredLine) {
  Build();
  Line(2, {{0, 0}, {1, 0}});
  Line(0, {{3, 0}})->SetBoundary(nullptr);
  const TFileVersion version = CurrentFileVersion();
  TMemoryStream stream;
  Lines->StreamData(rwWrite, version, Surface->Nodes(), stream);
  const QByteArray bytes = StreamBytes(stream);
  EXPECT_EQ(bytes.toHex(), QByteArray("02000000"
                                      "01" "00" "00" "02000000" "01000000" "02000000" "00" "02000000"
                                      "01" "00" "00" "01000000" "04000000" "00" "ffffffff"));
  TArrayFDBoundaryLine back(&Boundaries, Surface->Nodes(), Surface->Elements());
  stream.SetPosition(0);
  back.StreamData(rwRead, version, Surface->Nodes(), stream);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0)->Boundary(), List(2));
  EXPECT_EQ(back.Items(0)->Node(1), At(1, 0));
  EXPECT_EQ(back.Items(1)->Boundary(), nullptr);

  QByteArray outside = bytes;
  outside.replace(bytes.size() - 4, 4, QByteArray::fromHex("07000000"));
  TArrayFDBoundaryLine damaged(&Boundaries, Surface->Nodes(), Surface->Elements());
  TMemoryStream in(std::vector<uint8_t>(outside.begin(), outside.end()));
  damaged.StreamData(rwRead, version, Surface->Nodes(), in);
  EXPECT_EQ(damaged.Items(1)->Boundary(), nullptr);
}

}  // namespace FlowAreaLineTest
