#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/UndoListData.h"
#include "geometry/ListNode3DLine.h"
#include "surface/DelaunayKernel.h"
#include "surface/ListElementSurface.h"
#include "surface/TinMeshCache.h"
#include "tests/surface/TinFixture.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"

// Names of its own, apart from the other sources of its compiled batch.
namespace TinListTest {

namespace {

// A node list and its triangle list; the triangles go first.
struct TTin {
  TTin() : Elements(std::make_unique<TListElementSurface>(&Nodes)) { Nodes.Elements = Elements.get(); }
  ~TTin() { Elements.reset(); }

  TNode3D* Node(const TCoOrd& p) { return static_cast<TNode3D*>(Nodes.AddData(p)); }
  TElementSurface* Triangle(int a, int b, int c) {
    return Elements->Add(Nodes.GetNode(a), Nodes.GetNode(b), Nodes.GetNode(c));
  }
  // Columns x Rows squares of side Size from Origin, each cut by its
  // rising diagonal into two counter-clockwise triangles; z = Slope(x, y).
  template <class TSlope>
  void Grid(int Columns, int Rows, double Size, TCoOrd Origin, TSlope Slope) {
    const int first = Nodes.Count();
    for (int j = 0; j <= Rows; ++j)
      for (int i = 0; i <= Columns; ++i) {
        const double x = Origin.x + i * Size, y = Origin.y + j * Size;
        Node({x, y, Slope(x, y)});
      }
    const auto at = [first, Columns](int i, int j) { return first + j * (Columns + 1) + i; };
    for (int j = 0; j < Rows; ++j)
      for (int i = 0; i < Columns; ++i) {
        Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
  }
  void Grid(int Columns, int Rows, double Size = 1) {
    Grid(Columns, Rows, Size, {0, 0, 0}, [](double x, double y) { return x + 2 * y; });
  }

  TListNodeSurface Nodes;
  std::unique_ptr<TListElementSurface> Elements;
};

using TEdgeSet = std::set<std::pair<const TNode3D*, const TNode3D*>>;

TEdgeSet Edges(const TTwoDEdgeList& List) {
  TEdgeSet edges;
  for (int i = 0; i < List.Count(); ++i) edges.insert({List.Edge(i)->GetNode(0), List.Edge(i)->GetNode(1)});
  return edges;
}

// The triangle the terrain's own test finds first, by index.
TElementSurface* FirstHolding(const TListElementSurface& List, const TCoOrd& P) {
  for (int i = 0; i < List.Count(); ++i)
    if (List.GetElement(i)->PointInArea(P) != ieOut) return List.GetElement(i);
  return nullptr;
}

}  // namespace

TEST(TriangleList, BoundaryFollowsEveryEdit) {
  TTin tin;
  for (TCoOrd p : {TCoOrd{0, 0, 0}, TCoOrd{1, 0, 0}, TCoOrd{1, 1, 0}, TCoOrd{0, 1, 0}}) tin.Node(p);
  tin.Triangle(0, 1, 2);
  tin.Triangle(0, 2, 3);
  EXPECT_EQ(tin.Elements->BoundaryEdgeList->Count(), 4);
  // Delete keeps the triangle (for an undo item) but unlinks it.
  std::unique_ptr<TData> kept(tin.Elements->GetElement(1));
  tin.Elements->Delete(1);
  EXPECT_EQ(tin.Elements->BoundaryEdgeList->Count(), 3);
  EXPECT_FALSE(tin.Nodes.GetNode(3)->HasElements());
  kept.reset();
  EXPECT_THROW(tin.Elements->DeleteIndexAndFree(1), std::out_of_range);
  EXPECT_THROW(tin.Elements->Delete(-1), std::out_of_range);

  // A selective RemoveAll judges triangles only; the boundary is the free
  // edges of what is left.
  TTin grid;
  grid.Grid(3, 2);
  grid.Elements->RemoveAll([](int i) { return i == 0 || i == 7; });
  ASSERT_EQ(grid.Elements->Count(), 10);
  EXPECT_EQ(Edges(*grid.Elements->BoundaryEdgeList), Edges(*grid.Elements->GenerateBoundaryEdges()));
  EXPECT_EQ(grid.Elements->InArea({0.7, 0.2, 0}), ieOut);
  EXPECT_EQ(grid.Elements->InArea({0.2, 0.7, 0}), ieIn);

  // Bulk disposal rebuilds node links and boundary.
  TArrayBoolean flags(10, 0);
  flags[9] = 1;
  grid.Elements->DisposeChecked(flags);
  EXPECT_EQ(grid.Elements->Count(), 9);
  EXPECT_EQ(Edges(*grid.Elements->BoundaryEdgeList), Edges(*grid.Elements->GenerateBoundaryEdges()));
  int links = 0;
  for (int i = 0; i < grid.Nodes.Count(); ++i) links += static_cast<int>(grid.Nodes.GetNode(i)->Elements.size());
  EXPECT_EQ(links, 27);

  // Freed in one pass (no undo): boundary and point index follow.
  ASSERT_NE(grid.Elements->GetElementCoOrd({1.2, 0.7, 0}), nullptr);
  TArrayBoolean marks(9, 0);
  marks[2] = 1;
  grid.Elements->DisposeMarkedData(nullptr, nullptr, marks);
  EXPECT_EQ(grid.Elements->Count(), 8);
  EXPECT_EQ(grid.Elements->GetElementCoOrd({1.2, 0.7, 0}), nullptr);
  EXPECT_EQ(Edges(*grid.Elements->BoundaryEdgeList), Edges(*grid.Elements->GenerateBoundaryEdges()));

  // RemoveList moves the walker past the removed triangles.
  TElementSurface* walker = grid.Elements->GetElement(2);
  const std::vector<TElementSurface*> removed = {grid.Elements->GetElement(2), grid.Elements->GetElement(3)};
  TElementSurface* after = grid.Elements->GetElement(4);
  grid.Elements->RemoveList(walker, removed);
  EXPECT_EQ(walker, after);
  EXPECT_EQ(grid.Elements->Count(), 6);
}

TEST(TriangleList, UndoOfNodeTrianglesAndAddedTriangle) {
  TTin tin;
  tin.Grid(2, 2);
  TNode3D* centre = tin.Nodes.GetNode(4);
  ASSERT_EQ(centre->Elements.size(), 6u);
  const TEdgeSet before = Edges(*tin.Elements->BoundaryEdgeList);

  TNode3D* lone = tin.Node({9, 9, 0});
  EXPECT_EQ(tin.Nodes.GetUndoDeleteNodeElements(lone), nullptr);
  const auto undo = tin.Nodes.GetUndoDeleteNodeElements(centre);
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(tin.Elements->Count(), 2);
  EXPECT_FALSE(centre->HasElements());
  EXPECT_EQ(tin.Elements->BoundaryEdgeList->Count(), 6);  // two triangles apart
  // Undoing puts every triangle back where it was, boundary and links too.
  const IUndoPtr redo = undo->Undo();
  EXPECT_EQ(tin.Elements->Count(), 8);
  EXPECT_EQ(centre->Elements.size(), 6u);
  EXPECT_EQ(Edges(*tin.Elements->BoundaryEdgeList), before);
  EXPECT_EQ(tin.Elements->GetElementCoOrd({0.2, 0.7, 0}), tin.Elements->GetElement(1));

  // A clockwise triple is turned round before it is added.
  TNode3D* a = tin.Node({3, 0, 0});
  TNode3D* b = tin.Node({4, 0, 0});
  TNode3D* c = tin.Node({3, 1, 0});
  const TUndoPtr added = tin.Elements->GetUndoAddTriNodes({a, c, b}, nullptr);
  EXPECT_EQ(tin.Elements->Count(), 9);
  EXPECT_EQ(tin.Elements->GetElementCoOrd({3.2, 0.2, 0}), tin.Elements->GetElement(8));
  const IUndoPtr back = added->Undo();  // owns the triangle taken out
  EXPECT_EQ(tin.Elements->Count(), 8);
  back->FreeData();
  EXPECT_EQ(tin.Elements->GetElementCoOrd({3.2, 0.2, 0}), nullptr);
}

TEST(TriangleList, MarkedDeleteUndoesToTheSameOrderLinksAndBoundary) {
  // A 20 x 20 grid: 800 triangles, 80 boundary edges. A few triangles toggle
  // the boundary, many make it again; both must leave the free edges of what
  // is left, and undo must put every triangle back at its own index.
  struct TCase {
    const char* Name;
    std::function<bool(int)> Marked;
  };
  const int hole = 2 * (10 * 20 + 10);  // the two triangles of an inner square
  const TCase cases[] = {
      {"none", [](int) { return false; }},
      {"first", [](int i) { return i == 0; }},
      {"last", [](int i) { return i == 799; }},
      {"an inner square", [hole](int i) { return i == hole || i == hole + 1; }},
      {"alternate", [](int i) { return i % 2 == 1; }},
      {"all", [](int) { return true; }},
  };
  using TOrder = std::vector<const TElementSurface*>;
  const auto order = [](const TListElementSurface& List) {
    TOrder o;
    for (int i = 0; i < List.Count(); ++i) o.push_back(List.GetElement(i));
    return o;
  };
  // Every triangle at its index, the node links, the boundary's free edges
  // and the point index: the state the list must show.
  const auto expectState = [&](const TinFixture::TTinLists& Tin, const TOrder& Expected, const std::string& Where) {
    EXPECT_EQ(order(*Tin.Elements), Expected) << Where;
    for (int i = 0; i < Tin.Elements->Count(); ++i) ASSERT_EQ(Tin.Elements->GetElement(i)->DataIndex(), i) << Where;
    EXPECT_EQ(TinFixture::CheckLinks(Tin), "") << Where;
    ASSERT_NE(Tin.Elements->BoundaryEdgeList, nullptr) << Where;
    EXPECT_EQ(Edges(*Tin.Elements->BoundaryEdgeList), Edges(*Tin.Elements->GenerateBoundaryEdges())) << Where;
    for (int i = 0; i < Tin.Elements->Count(); ++i) {
      const TElementSurface* e = Tin.Elements->GetElement(i);
      ASSERT_EQ(Tin.Elements->GetElementCoOrd(e->Centroid()), e) << Where << " triangle " << i;
    }
  };
  for (const TCase& c : cases) {
    // The list's own marked delete and its delete of the triangles a test
    // picks take the same path.
    for (const bool picked : {false, true}) {
      const std::string name = std::string(c.Name) + (picked ? " (picked)" : " (marked)");
      TinFixture::TTinLists tin;
      tin.Grid(20, 20);
      const TOrder before = order(*tin.Elements);
      const TEdgeSet boundaryBefore = Edges(*tin.Elements->BoundaryEdgeList);
      TArrayBoolean marks(before.size(), 0);
      TOrder kept;
      std::vector<TCoOrd> gone;
      for (int i = 0; i < static_cast<int>(before.size()); ++i) {
        marks[static_cast<std::size_t>(i)] = c.Marked(i) ? 1 : 0;
        if (c.Marked(i))
          gone.push_back(before[static_cast<std::size_t>(i)]->Centroid());
        else
          kept.push_back(before[static_cast<std::size_t>(i)]);
      }
      TUndoPtr undo;
      if (picked) {
        undo = tin.Elements->GetUndoDeleteAll(true, nullptr, [&](int i) { return c.Marked(i); });
      } else {
        auto list = std::make_shared<TUndoListData>(true, nullptr, tin.Elements.get());
        tin.Elements->DisposeMarkedData(list.get(), nullptr, marks);
        undo = list;
      }
      expectState(tin, kept, name + " deleted");
      for (const TCoOrd& p : gone) EXPECT_EQ(tin.Elements->GetElementCoOrd(p), nullptr) << name;
      EXPECT_EQ(undo->GetDisposeData().size(), gone.size()) << name;

      const IUndoPtr redo = undo->Undo();
      expectState(tin, before, name + " undone");
      EXPECT_EQ(Edges(*tin.Elements->BoundaryEdgeList), boundaryBefore) << name;
      ASSERT_NE(redo, nullptr) << name;
      const IUndoPtr again = redo->Undo();
      expectState(tin, kept, name + " redone");
      ASSERT_NE(again, nullptr) << name;
      (void)again->Undo();
      expectState(tin, before, name + " undone twice");
    }
  }
  // A flag past the last triangle takes nothing out.
  TinFixture::TTinLists tin;
  tin.Grid(1, 1);
  TUndoListData undo(true, nullptr, tin.Elements.get());
  EXPECT_THROW(tin.Elements->DisposeMarkedData(&undo, nullptr, {1, 0, 1}), EArgumentOutOfRange);
  EXPECT_EQ(tin.Elements->Count(), 2);
  EXPECT_EQ(TinFixture::CheckLinks(tin), "");
}

TEST(TriangleList, VerifyReportsEmptyListsAndSliversInListOrder) {
  TTin empty;
  TVerifyNode root;
  EXPECT_EQ(empty.Elements->Verify({svsElementShape}, 3, root), 2);
  ASSERT_EQ(root.Children.size(), 1u);
  EXPECT_EQ(root.Children[0]->Text, "Elements");
  EXPECT_EQ(root.Children[0]->ImageIndex, 2);
  ASSERT_EQ(root.Children[0]->Children.size(), 1u);
  EXPECT_EQ(root.Children[0]->Children[0]->Text, "No Elements are defined");
  EXPECT_EQ(root.Children[0]->Children[0]->Data->ListData.DataIndex, -1);

  // Triangles with a smallest angle of 2.9 and 3.1 degrees, alternating.
  TTin tin;
  for (int k = 0; k < 4; ++k) {
    const double degrees = k % 2 == 0 ? 2.9 : 3.1;
    const double x = 10.0 * k;
    tin.Node({x, 0, 0});
    tin.Node({x + 1, 0, 0});
    tin.Node({x + 1, std::tan(degrees * M_PI / 180), 0});
    tin.Triangle(3 * k, 3 * k + 1, 3 * k + 2);
  }
  TVerifyNode quiet;
  EXPECT_EQ(tin.Elements->Verify({}, 0, quiet), 0);
  EXPECT_TRUE(quiet.Children[0]->Children.empty());
  TVerifyNode loud;
  EXPECT_EQ(tin.Elements->Verify({svsElementShape}, 5, loud), 2);
  const auto& messages = loud.Children[0]->Children;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]->Text, "Invalid Element Shape - Nodes: 1, 2, 3");
  EXPECT_EQ(messages[1]->Text, "Invalid Element Shape - Nodes: 7, 8, 9");
  EXPECT_EQ(messages[1]->Data->ListData.DataIndex, 6);
  EXPECT_EQ(messages[1]->Data->ListData.ListIndex, 5);
  EXPECT_EQ(messages[1]->Data->DataType(), 100);
  EXPECT_EQ(messages[1]->ImageIndex, 2);
}

// The limit itself, pi / 60 in single precision (the angles are formed in
// single precision): a triangle whose smallest angle is the limit passes, one
// a single step below it does not, one a step above passes. The corners
// (found by search: few triangles give a chosen angle exactly) are single-
// precision numbers, the smallest angle at the origin.
TEST(TriangleList, ShapeLimitIsThreeDegreesExactly) {
  const float limit = static_cast<float>(M_PI / 60);
  const struct {
    const char* Name;
    TCoOrd B, C;
    float Angle;
    bool Reported;
  } rows[] = {
      {"at the limit", {34.95003890991211, 9.574256896972656, 0}, {31.361127853393555, 10.383748054504395, 0}, limit, false},
      {"a step below", {7.704631805419922, 1.8119834661483765, 0}, {6.857517719268799, 1.9967561960220337, 0},
       std::nextafter(limit, 0.0f), true},
      {"a step above", {18.33917808532715, 9.386216163635254, 0}, {19.496723175048828, 11.30363941192627, 0},
       std::nextafter(limit, 1.0f), false},
  };
  for (const auto& row : rows) {
    TTin tin;
    tin.Node({0, 0, 0});
    tin.Node(row.B);
    tin.Node(row.C);
    const TElementSurface* t = tin.Triangle(0, 1, 2);
    ASSERT_EQ(t->MinAngle(), row.Angle) << row.Name;
    EXPECT_EQ(tin.Elements->GetErrorsShape(0).Count(), row.Reported ? 1 : 0) << row.Name;
  }
}

namespace {

std::vector<uint8_t> Int32Bytes(std::initializer_list<int32_t> Values) {
  std::vector<uint8_t> bytes;
  for (int32_t v : Values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  return bytes;
}

std::vector<uint8_t> WriteList(TTin& Tin, TFileVersion Version) {
  TMemoryStream stream;
  Tin.Elements->StreamData(rwWrite, Version, stream, &Tin.Nodes, nullptr);
  return stream.Bytes();
}

}  // namespace

TEST(TriangleList, StoredBlockLayoutAndVersionGates) {
  TTin tin;
  for (TCoOrd p : {TCoOrd{0, 0, 1}, TCoOrd{1, 0, 2}, TCoOrd{0, 1, 3}}) tin.Node(p);
  tin.Triangle(0, 1, 2);
  const std::vector<uint8_t> current = WriteList(tin, TFileVersion::Create(1, 27));
  // KML styles (42 + 22 + 22 bytes), visible, the edge block (visible,
  // count, three node records), the triangle count and record, then the
  // render options.
  std::vector<uint8_t> expected = {1, 1};
  for (auto r : {Int32Bytes({3}), Int32Bytes({2, 1, 2}), Int32Bytes({2, 2, 3}), Int32Bytes({2, 3, 1}),
                 Int32Bytes({1}), Int32Bytes({3, 1, 2, 3})})
    expected.insert(expected.end(), r.begin(), r.end());
  ASSERT_GT(current.size(), 86 + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(current.begin() + 86, current.begin() + 86 + static_cast<long>(expected.size())), expected);

  struct Gate {
    TFileVersion Before, At;
    std::size_t Bytes;
  };
  for (const Gate& g : {Gate{TFileVersion::Create(1, 18), TFileVersion::Create(1, 19), 86},
                        Gate{TFileVersion::Create(1, 3), TFileVersion::Create(1, 4), 1 + 4 + 3 * 12},
                        Gate{TFileVersion::Create(1, 1), TFileVersion::Create(1, 2), 1}}) {
    EXPECT_EQ(WriteList(tin, g.At).size() - WriteList(tin, g.Before).size(), g.Bytes) << g.At.Minor;
  }
  // The node list: a reserved zero byte after its block up to 1.22, none
  // from 1.23; either reads back to the end of its bytes.
  for (const auto& [version, reserved] : {std::pair{TFileVersion::Create(1, 22), true}, std::pair{TFileVersion::Create(1, 23), false}}) {
    TMemoryStream plain, surface;
    tin.Nodes.TListNode3D::StreamData(rwWrite, version, plain, nullptr);
    tin.Nodes.StreamData(rwWrite, version, surface, nullptr);
    std::vector<uint8_t> expected = plain.Bytes();
    if (reserved) expected.push_back(0);
    EXPECT_EQ(surface.Bytes(), expected) << version.Minor;
    surface.SetPosition(0);
    TListNodeSurface read;
    read.StreamData(rwRead, version, surface, nullptr);
    EXPECT_EQ(surface.Position(), surface.Size()) << version.Minor;
    EXPECT_EQ(read.Count(), 3);
  }

  for (TFileVersion version : {TFileVersion::Create(1, 3), TFileVersion::Create(1, 4), TFileVersion::Create(1, 27)}) {
    TMemoryStream stream(WriteList(tin, version));
    TTin copy;
    for (TCoOrd p : {TCoOrd{0, 0, 1}, TCoOrd{1, 0, 2}, TCoOrd{0, 1, 3}}) copy.Node(p);
    copy.Elements->StreamData(rwRead, version, stream, &copy.Nodes, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size()) << version.Minor;
    ASSERT_EQ(copy.Elements->Count(), 1);
    EXPECT_EQ(copy.Elements->BoundaryEdgeList->Count(), 3);
    EXPECT_EQ(copy.Nodes.GetNode(1)->Elements.size(), 1u);
    EXPECT_DOUBLE_EQ(copy.Elements->Elevation({0.25, 0.25, 0}), 1.75);
  }

  // A record of two corners is no triangle and an edge of three is no
  // edge: both dropped on reading.
  {
    const std::vector<uint8_t> old = WriteList(tin, TFileVersion::Create(1, 3));
    std::vector<uint8_t> bytes = {1};
    for (auto r : {Int32Bytes({2}), Int32Bytes({2, 1, 2}), Int32Bytes({3, 1, 2, 3})}) bytes.insert(bytes.end(), r.begin(), r.end());
    bytes.insert(bytes.end(), old.begin() + 1 + 4 + 16, old.end());
    TMemoryStream stream(bytes);
    TTin copy;
    for (TCoOrd p : {TCoOrd{0, 0, 1}, TCoOrd{1, 0, 2}, TCoOrd{0, 1, 3}}) copy.Node(p);
    copy.Elements->StreamData(rwRead, TFileVersion::Create(1, 3), stream, &copy.Nodes, nullptr);
    EXPECT_EQ(copy.Elements->Count(), 1);
    EXPECT_EQ(copy.Nodes.GetNode(0)->Elements.size(), 1u);

    TMemoryStream edgeStream;
    for (auto r : {std::vector<uint8_t>{1}, Int32Bytes({2}), Int32Bytes({3, 1, 2, 3}), Int32Bytes({2, 2, 3})})
      edgeStream.Write(r.data(), static_cast<int64_t>(r.size()));
    edgeStream.SetPosition(0);
    TTwoDEdgeList edges(true, eoAntiClockwise, &copy.Nodes);
    edges.TListElement::StreamData(rwRead, TFileVersion::Create(1, 27), edgeStream, &copy.Nodes, nullptr);
    EXPECT_EQ(edges.Count(), 1);
  }

  // A stream that ends before the announced triangles.
  TMemoryStream shortStream;
  for (auto r : {Int32Bytes({3}), Int32Bytes({3, 1, 2, 3})}) shortStream.Write(r.data(), static_cast<int64_t>(r.size()));
  shortStream.SetPosition(0);
  TTin reader;
  for (TCoOrd p : {TCoOrd{0, 0, 1}, TCoOrd{1, 0, 2}, TCoOrd{0, 1, 3}}) reader.Node(p);
  try {
    reader.Elements->ReadData(TFileVersion::Create(1, 27), shortStream, nullptr);
    FAIL() << "no error";
  } catch (const EVesk& e) {
    EXPECT_EQ(e.Message(), "Corrupt Data File");
  }
  EXPECT_EQ(reader.Elements->Count(), 1);

  // An edge block whose count is negative, or more than its bytes could
  // hold, is refused before any edge is made.
  for (const int32_t count : {-1, 1000}) {
    TMemoryStream edges;
    for (auto r : {std::vector<uint8_t>{1}, Int32Bytes({count}), Int32Bytes({2, 1, 2})})
      edges.Write(r.data(), static_cast<int64_t>(r.size()));
    edges.SetPosition(0);
    TTwoDEdgeList list(true, eoAntiClockwise, &reader.Nodes);
    try {
      list.TListElement::StreamData(rwRead, TFileVersion::Create(1, 27), edges, &reader.Nodes, nullptr);
      ADD_FAILURE() << count << " edges read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Corrupt Data File") << count;
    }
    EXPECT_EQ(list.Count(), 0) << count;
  }
}

TEST(TriangleList, ReplacingElementOptionsLeavesTheTrianglesTheirs) {
  TTin tin;
  tin.Grid(1, 1);
  TRenderOptions* old = tin.Elements->PaintOptions();
  auto fresh = TRenderOptions::Create<TRenderOptionsElement>();
  TRenderOptions* raw = fresh.get();
  tin.Elements->SetPaintOptions(std::move(fresh));
  EXPECT_EQ(tin.Elements->PaintOptions(), raw);
  EXPECT_EQ(tin.Elements->GetElement(0)->PaintOptions(), old);
  EXPECT_EQ(tin.Elements->Add(tin.Nodes.GetNode(0), tin.Nodes.GetNode(1), tin.Nodes.GetNode(3))->PaintOptions(), raw);
  // The node list shades with the triangle list's interval shading.
  EXPECT_EQ(tin.Nodes.GetIntervalData(-1), static_cast<TRenderOptionsElement*>(old)->IntervalData.get());
}

// Up to twelve marks are held in the triangle, more in a block of their
// own: each count, and each change from one to the other, keeps every mark.
TEST(TriangleFlags, MarkCountsInPlaceAndInABlock) {
  TTin tin;
  tin.Grid(1, 1);
  TElementSurface* t = tin.Elements->GetElement(0);
  for (const int count : {0, 9, 12, 13, 40, 12, 0, 30, 9}) {
    SCOPED_TRACE(count);
    t->InitialiseFlags(count, true);
    ASSERT_EQ(static_cast<int>(t->Flag.size()), count);
    for (int i = 0; i < count; ++i) t->SetFlagVal(i, i % 3 == 0);
    t->SetFlag(count, true);  // past the marks: ignored
    std::vector<uint8_t> expected;
    for (int i = 0; i < count; ++i) expected.push_back(i % 3 == 0);
    EXPECT_EQ(t->Flag, expected);
  }
  t->Flag.clear();
  EXPECT_TRUE(t->Flag.empty());
}

// The count is held in 16 bits: the largest count is kept whole, one more is
// refused with the marks left as they were (not wrapped round to a few).
TEST(TriangleFlags, MarkCountLimit) {
  TTin tin;
  tin.Grid(1, 1);
  TElementSurface* t = tin.Elements->GetElement(0);
  t->InitialiseFlags(65535, true);
  ASSERT_EQ(t->Flag.size(), 65535u);
  EXPECT_EQ(t->Flag[65534], 1);
  t->InitialiseFlags(3, false);
  try {
    t->Flag.assign(65536, 1);
    ADD_FAILURE() << "no error";
  } catch (const EVesk& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("A triangle holds at most 65535 marks."));
  }
  EXPECT_EQ(t->Flag, std::vector<uint8_t>(3, 0));
}

TEST(TriangleFlags, FlagsAndStatuses) {
  TTin tin;
  tin.Grid(2, 1);
  tin.Elements->FinaliseFlags();
  tin.Elements->InitialiseFlags(3, true);
  tin.Elements->ClearFlag(1);
  for (int i = 0; i < 4; ++i) {
    const auto* e = tin.Elements->GetElement(i);
    EXPECT_TRUE(e->GetFlagVal(0) && !e->GetFlagVal(1) && e->GetFlagVal(2));
  }
  EXPECT_EQ(tin.Elements->GetElementsFlagSet(1)->Count(), 0);
  const auto all = tin.Elements->GetElementsFlagSet(0);
  ASSERT_EQ(all->Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ((*all)[i], tin.Elements->GetElement(i));
  tin.Elements->SetFlagValue(1, true);
  EXPECT_EQ(tin.Elements->GetElementsFlagSet(1)->Count(), 4);
  tin.Elements->FinaliseFlags();
  EXPECT_TRUE(tin.Elements->GetElement(0)->Flag.empty());

  int owner = 0;
  tin.Elements->InitialiseElementStatus();
  tin.Elements->GetElement(0)->SetProcessed(&owner);
  tin.Elements->GetElement(1)->ElementStatus->ProcessedType = ptBarrier;
  tin.Elements->InitialiseElementStatus();
  EXPECT_TRUE(tin.Elements->GetElement(0)->IsProcessed(&owner));
  struct Case {
    void (TListElementSurface::*Clear)();
    bool BarrierStays;
  };
  for (const Case& c : {Case{&TListElementSurface::ClearProcessedData, true},
                        Case{&TListElementSurface::ClearElementStatusData, true},
                        Case{&TListElementSurface::ClearElementStatus, false}}) {
    tin.Elements->GetElement(0)->SetProcessed(&owner);
    tin.Elements->GetElement(1)->ElementStatus->ProcessedType = ptBarrier;
    (tin.Elements.get()->*c.Clear)();
    EXPECT_EQ(tin.Elements->GetElement(0)->ProcessedType(), ptNone);
    EXPECT_EQ(tin.Elements->GetElement(1)->IsBarrier(), c.BarrierStays);
  }
  tin.Elements->FinaliseElementStatus();
  EXPECT_EQ(tin.Elements->GetElement(0)->ElementStatus, nullptr);
}

TEST(PointLocation, InsideOnEdgesOutsideAndAfterEdits) {
  TTin tin;
  tin.Grid(4, 3);
  struct Case {
    TCoOrd P;
    int Triangle;  // -1 outside
  };
  // Triangle 2k is the lower right half of square k, 2k + 1 the upper left.
  for (const Case& c : {Case{{0.7, 0.2, 0}, 0}, Case{{0.2, 0.7, 0}, 1}, Case{{0.5, 0.5, 0}, 0},  // diagonal
                        Case{{1, 1, 0}, 0},                                                  // node of six
                        Case{{1, 0.5, 0}, 0},                                                // vertical edge
                        Case{{4, 3, 0}, 22}, Case{{4.01, 1, 0}, -1}, Case{{-1e-3, 0, 0}, -1}}) {
    TElementSurface* found = tin.Elements->GetElementCoOrd(c.P);
    EXPECT_EQ(found, c.Triangle < 0 ? nullptr : tin.Elements->GetElement(c.Triangle)) << c.P.x << " " << c.P.y;
    EXPECT_EQ(found, FirstHolding(*tin.Elements, c.P));
    EXPECT_EQ(tin.Elements->CoOrdInArea(c.P), c.Triangle >= 0);
    if (c.Triangle < 0) EXPECT_TRUE(std::isnan(tin.Elements->Elevation(c.P)));
    else EXPECT_NEAR(tin.Elements->Elevation(c.P), c.P.x + 2 * c.P.y, 1e-12);  // Double
  }

  // Against the plain loop at random points, many at once.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> x(-0.5, 4.5), y(-0.5, 3.5);
  std::vector<TCoOrd> points(2000);
  for (TCoOrd& p : points) p = {x(random), y(random), 0};
  std::vector<TElementSurface*> found(points.size());
  tin.Elements->GetElementCoOrds(points, found);
  for (std::size_t i = 0; i < points.size(); ++i) ASSERT_EQ(found[i], FirstHolding(*tin.Elements, points[i])) << i;

  // Edits drop the index: a new triangle is found, a moved node is seen.
  TNode3D* a = tin.Node({10, 0, 0});
  TNode3D* b = tin.Node({11, 0, 0});
  TNode3D* c = tin.Node({10, 1, 0});
  EXPECT_EQ(tin.Elements->GetElementCoOrd({10.2, 0.2, 0}), nullptr);
  tin.Elements->Add(a, b, c);
  EXPECT_EQ(tin.Elements->GetElementCoOrd({10.2, 0.2, 0}), tin.Elements->GetElement(24));
  b->CoOrd.x = 20;
  tin.Elements->CoOrdsChanged();
  EXPECT_EQ(tin.Elements->GetElementCoOrd({15, 0.2, 0}), tin.Elements->GetElement(24));
  tin.Elements->DeleteIndexAndFree(24);
  EXPECT_EQ(tin.Elements->GetElementCoOrd({10.2, 0.2, 0}), nullptr);
}

namespace {

// The TINs point location is tried on: a grid and a Delaunay TIN at map
// coordinates, each covering one convex region, and a grid with a bay and
// a hole (which no walk crosses).
struct TLocationShape {
  const char* Name;
  std::function<void(TTin&)> Make;
  bool Convex;
};

std::vector<TLocationShape> LocationShapes() {
  const auto gapped = [](TTin& Tin) {
    Tin.Grid(8, 6);
    TArrayBoolean cut(static_cast<std::size_t>(Tin.Elements->Count()), 0);
    for (int t = 0; t < Tin.Elements->Count(); ++t) {
      const TCoOrd c = Tin.Elements->GetElement(t)->Centroid();
      // A bay into the right side and a hole of two squares.
      cut[static_cast<std::size_t>(t)] = (c.x > 5 && c.y > 2 && c.y < 3) || (c.x > 1 && c.x < 3 && c.y > 4 && c.y < 5);
    }
    Tin.Elements->DisposeChecked(cut);
  };
  return {
      {"grid", [](TTin& Tin) { Tin.Grid(8, 6); }, true},
      {"Delaunay at map coordinates",
       [](TTin& Tin) {
         std::mt19937_64 random(5);
         std::uniform_real_distribution<double> unit(-1, 1);
         std::vector<TCoOrd> nodes(200);
         for (TCoOrd& p : nodes) p = {512345.678 + 40 * unit(random), 7012345.678 + 40 * unit(random), unit(random)};
         for (const TCoOrd& p : nodes) Tin.Node(p);
         for (const TTinTriangle& t : Triangulate(nodes).Mesh.Triangles) Tin.Triangle(t.Nodes[0], t.Nodes[1], t.Nodes[2]);
       },
       true},
      {"bay and hole", gapped, false},
  };
}

// Every node, two points on every side (its middle and a third of the
// way), every centroid, and points off the hull, in the bay and in the
// hole; OnOutline marks those made on a side of the outline (which may
// round a hair outside it).
struct TLocationPoints {
  std::vector<TCoOrd> Points;
  std::vector<bool> OnOutline;
};

TLocationPoints LocationPoints(const TTin& Tin) {
  const TListElementSurface& list = *Tin.Elements;
  TLocationPoints at;
  for (int n = 0; n < Tin.Nodes.Count(); ++n) at.Points.push_back(Tin.Nodes.GetNode(n)->CoOrd);
  at.OnOutline.resize(at.Points.size(), false);
  for (int t = 0; t < list.Count(); ++t) {
    const TElementSurface* e = list.GetElement(t);
    at.Points.push_back(e->Centroid());
    at.OnOutline.push_back(false);
    for (int k = 0; k < 3; ++k) {
      const TCoOrd& a = e->NodeCoOrd(k);
      const TCoOrd& b = e->NodeCoOrd((k + 1) % 3);
      bool shared = false;
      for (const TNodeContainer* other : e->GetNode(k)->Elements)
        shared = shared || (other != e && other->HasNode(e->GetNode((k + 1) % 3)));
      at.Points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
      at.Points.push_back({a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3, 0});
      at.OnOutline.insert(at.OnOutline.end(), 2, !shared);
    }
  }
  const TLocationLimits box = list.Limits();
  at.Points.push_back({box.Minimum.x - 1, box.Minimum.y - 1, 0});
  at.Points.push_back({box.Maximum.x + 0.5, (box.Minimum.y + box.Maximum.y) / 2, 0});
  at.Points.push_back({7.5, 2.5, 0});  // in the bay
  at.Points.push_back({2, 4.5, 0});    // in the hole
  at.OnOutline.resize(at.Points.size(), true);
  return at;
}

}  // namespace

// Without the point index a point is found by a walk over the node links;
// its answer is the index's for points on nodes, on sides (where the
// triangles of a side or a node each hold the point and the lowest wins),
// inside and outside the hull, on a grid, a Delaunay TIN at map
// coordinates and a TIN with a bay and a hole (where a walk cannot cross
// the gap and the index answers). Each point is asked on its own (the walk
// from the first triangle) and all in a row (each walk from the last one's
// end).
TEST(PointLocation, WalkAnswersAsTheIndex) {
  for (const TLocationShape& shape : LocationShapes()) {
    TTin tin;
    shape.Make(tin);
    TListElementSurface& list = *tin.Elements;
    const TLocationPoints at = LocationPoints(tin);
    const std::vector<TCoOrd>& points = at.Points;
    // The index's answers.
    list.PreparePointIndex();
    std::vector<TElementSurface*> expected;
    for (const TCoOrd& p : points) expected.push_back(list.GetElementCoOrd(p));
    int walked = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      list.LocatorReset();
      ASSERT_EQ(list.GetElementCoOrd(points[i]), expected[i]) << shape.Name << " alone, point " << i;
      if (!list.PointIndexBuilt()) ++walked;
      else if (shape.Convex && expected[i] && !at.OnOutline[i]) ADD_FAILURE() << shape.Name << ": the walk did not answer point " << i;
    }
    EXPECT_GT(walked, static_cast<int>(points.size()) / 2) << shape.Name;
    list.LocatorReset();
    for (std::size_t i = 0; i < points.size(); ++i)
      ASSERT_EQ(list.GetElementCoOrd(points[i]), expected[i]) << shape.Name << " in a row, point " << i;
  }
}

// The index mesh kept beside the triangles (after a triangulation, an
// insertion, a line walk) answers as the index does without building it
// when it covers one convex region exactly once: the walk's points, and
// points a hair either side of every side, where the plan test's tolerance
// has both triangles of the side hold them and the lowest answers, no
// number and beyond the coordinate range. Elsewhere (a bay, a hole, a
// notch at a corner, two pieces, a triangle of no area) the mesh says it
// cannot tell and the index answers.
TEST(PointLocation, IndexMeshAnswersAsTheIndex) {
  std::vector<TLocationShape> shapes = LocationShapes();
  shapes.push_back({"grid with a corner cut off",
                    [](TTin& Tin) {
                      Tin.Grid(4, 3);
                      Tin.Elements->DeleteIndexAndFree(0);
                    },
                    false});
  shapes.push_back({"two grids apart",
                    [](TTin& Tin) {
                      Tin.Grid(3, 3);
                      Tin.Grid(3, 3, 1, {5, 0, 0}, [](double x, double) { return x; });
                    },
                    false});
  shapes.push_back({"grid with a triangle of no area",
                    [](TTin& Tin) {
                      Tin.Grid(3, 3);
                      // Three nodes on a line beside the grid, joined to one triangle.
                      const int first = Tin.Nodes.Count();
                      for (double x : {5.0, 6.0, 7.0}) Tin.Node({x, 1, 0});
                      Tin.Triangle(first, first + 1, first + 2);
                    },
                    false});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const TLocationShape& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    TTin tin;
    shape.Make(tin);
    TListElementSurface& list = *tin.Elements;
    TLocationPoints at = LocationPoints(tin);
    for (int t = 0; t < list.Count(); ++t) {
      const TElementSurface* e = list.GetElement(t);
      for (int k = 0; k < 3; ++k) {
        const TCoOrd& a = e->NodeCoOrd(k);
        const TCoOrd& b = e->NodeCoOrd((k + 1) % 3);
        const double length = a.Dist2D(b);
        if (!(length > 0)) continue;
        bool shared = false;
        for (const TNodeContainer* other : e->GetNode(k)->Elements)
          shared = shared || (other != e && other->HasNode(e->GetNode((k + 1) % 3)));
        const TCoOrd middle{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
        const TCoOrd normal{-(b.y - a.y) / length, (b.x - a.x) / length, 0};
        for (const double off : {1e-9, 3e-6, 2e-5, -1e-9, -3e-6, -2e-5}) {
          at.Points.push_back(middle + off * normal);
          at.OnOutline.push_back(!shared);
        }
      }
    }
    for (const TCoOrd& p : {TCoOrd{nan, 1, 0}, TCoOrd{1e12, 1, 0}, TCoOrd{1, -1e12, 0}}) {
      at.Points.push_back(p);
      at.OnOutline.push_back(false);
    }
    list.PreparePointIndex();
    std::vector<TElementSurface*> expected;
    for (const TCoOrd& p : at.Points) expected.push_back(list.GetElementCoOrd(p));
    list.LocatorReset();
    EXPECT_EQ(list.MeshCache().CoversConvexRegion(), shape.Convex);
    // Points away from the outline first: on one convex region the mesh
    // answers them all; about the outline the index may be asked.
    for (const bool outline : {false, true}) {
      for (std::size_t i = 0; i < at.Points.size(); ++i) {
        if (at.OnOutline[i] != outline) continue;
        ASSERT_EQ(list.GetElementCoOrd(at.Points[i]), expected[i]) << "point " << i;
      }
      if (shape.Convex && !outline) {
        EXPECT_FALSE(list.PointIndexBuilt());
      }
    }
  }
}

TEST(PointLocation, ExtentElevationsAndAreas) {
  TTin empty;
  EXPECT_EQ(empty.Elements->MinElevation(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.Elements->MaxElevation(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.Elements->GetElementCoOrd({0, 0, 0}), nullptr);
  EXPECT_EQ(empty.Elements->MaxCircumRadius(), 0);

  TTin tin;
  tin.Grid(2, 2, 1, {0, 0, 0}, [](double x, double y) { return 100.1 + x - y; });
  EXPECT_EQ(tin.Elements->MinElevation(), static_cast<double>(98.1f));
  EXPECT_EQ(tin.Elements->MaxElevation(), 102.1);
  TListNode3DLine box;
  for (TCoOrd p : {TCoOrd{1, 0, 0}, TCoOrd{2, 0, 0}, TCoOrd{2, 1, 0}, TCoOrd{1, 1, 0}}) box.AddData(p);
  box.SetClosed(true);
  const std::array<float, 2> range = tin.Elements->ElevationBoundary(box);
  EXPECT_EQ(range[0], 100.1f);
  EXPECT_EQ(range[1], 102.1f);
  TListNode3DLine away;
  for (TCoOrd p : {TCoOrd{5, 5, 0}, TCoOrd{6, 5, 0}, TCoOrd{6, 6, 0}}) away.AddData(p);
  away.SetClosed(true);
  EXPECT_EQ(tin.Elements->ElevationBoundary(away)[0], std::numeric_limits<float>::infinity());

  // A box touching the right column at x = 1 takes it in.
  TLocationLimits touch = TLocationLimits::Create({-1, -1, 0}, {1, 0.5, 0});
  EXPECT_EQ(tin.Elements->ElementsLimits(touch).size(), 4u);
  EXPECT_EQ(tin.Elements->GetElementsLimits(touch)->Items, tin.Elements->ElementsLimits(touch));
  EXPECT_NEAR(tin.Elements->MaxCircumRadius(), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(tin.Elements->MaxEdgeLength(), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(tin.Elements->Limits().Maximum.x, 2);

  // Many small areas: a Single running total would drift by far more.
  TTin fine;
  fine.Grid(120, 120, 0.1);
  EXPECT_NEAR(fine.Elements->Area2D(), 144, 1e-4);
  EXPECT_NEAR(fine.Elements->Area3D(), 144 * std::sqrt(6.0), 1e-3);
}

TEST(PointLocation, AgreesWithScipyOnRandomTins) {
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TCoOrd> nodes(300);
  for (TCoOrd& p : nodes) p = {1000 * unit(random), 1000 * unit(random), 50 * unit(random)};
  const TDelaunayResult mesh = Triangulate(nodes);
  TTin tin;
  for (const TCoOrd& p : nodes) tin.Node(p);
  for (const TTinTriangle& t : mesh.Mesh.Triangles) tin.Triangle(t.Nodes[0], t.Nodes[1], t.Nodes[2]);
  std::vector<TCoOrd> samples(400);
  for (TCoOrd& p : samples) p = {-50 + 1100 * unit(random), -50 + 1100 * unit(random), 0};

  QByteArray input;
  for (const TCoOrd& p : nodes) input += QByteArray::number(p.x, 'g', 17) + ' ' + QByteArray::number(p.y, 'g', 17) + ' ' + QByteArray::number(p.z, 'g', 17) + '\n';
  input += "--\n";
  for (const TCoOrd& p : samples) input += QByteArray::number(p.x, 'g', 17) + ' ' + QByteArray::number(p.y, 'g', 17) + '\n';
  const char* script = R"(
import sys
from scipy.interpolate import LinearNDInterpolator
text = sys.stdin.read().split('--\n')
nodes = [list(map(float, l.split())) for l in text[0].splitlines()]
samples = [list(map(float, l.split())) for l in text[1].splitlines()]
f = LinearNDInterpolator([(n[0], n[1]) for n in nodes], [n[2] for n in nodes])
for v in f([(s[0], s[1]) for s in samples]):
    print(repr(float(v)))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), static_cast<int>(samples.size()));
  int inside = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double expected = lines[static_cast<int>(i)].toDouble();
    const double z = tin.Elements->Elevation(samples[i]);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(z)) << i;
      continue;
    }
    ++inside;
    EXPECT_NEAR(z, expected, 4e-6) << i;  // the plane's elevation is a Single
  }
  EXPECT_GT(inside, 300);

  // The node elevations over the same surface.
  TListNode3D probes;
  for (std::size_t i = 0; i < 50; ++i) probes.AddData({samples[i].x, samples[i].y, -1});
  tin.Elements->SetNodeElevations(probes);
  for (int i = 0; i < probes.Count(); ++i) {
    const double z = tin.Elements->Elevation(probes.GetNode(i)->CoOrd);
    EXPECT_EQ(probes.GetNode(i)->CoOrd.z, std::isnan(z) ? -1 : z) << i;
  }
}

TEST(TinBoundary, LoopsNodesAndCulls) {
  TTin one;
  for (TCoOrd p : {TCoOrd{0, 0, 0}, TCoOrd{1, 0, 0}, TCoOrd{0, 1, 0}}) one.Node(p);
  one.Triangle(0, 1, 2);
  const auto edges = one.Elements->GenerateBoundaryEdges();
  ASSERT_EQ(edges->Count(), 3);
  EXPECT_EQ(edges->Edge(2)->GetNode(0), one.Nodes.GetNode(2));
  EXPECT_EQ(one.Elements->BoundaryNodes(), (std::vector<TNode3D*>{one.Nodes.GetNode(0), one.Nodes.GetNode(1), one.Nodes.GetNode(2)}));
  TTin empty;
  EXPECT_FALSE(empty.Elements->GenerateBoundaryEdges()->Closed());
  EXPECT_TRUE(empty.Elements->BoundaryNodes().empty());
  EXPECT_EQ(one.Elements->GetValueBoundary(0)->Count(), 0);
  EXPECT_NE(one.Elements->GetValuePolyLines(-1), nullptr);

  // A ring (3 x 3 squares without the middle one): two loops, each node
  // followed by the next node of its own loop.
  TTin ring;
  ring.Grid(3, 3);
  ring.Elements->RemoveAll([](int i) { return i == 8 || i == 9; });
  const std::vector<TNode3D*> nodes = ring.Elements->BoundaryNodes();
  ASSERT_EQ(nodes.size(), 16u);
  const TEdgeSet boundary = Edges(*ring.Elements->BoundaryEdgeList);
  int joins = 0;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) joins += boundary.count({nodes[i], nodes[i + 1]});
  EXPECT_EQ(joins, 14);  // one step from the outer loop into the hole's

  // Below another surface: every node at or under it, or off it.
  TTin low, high;
  low.Grid(2, 2, 1, {0, 0, 0}, [](double, double) { return 0.0; });
  high.Grid(2, 2, 1, {1, 0, 0}, [](double x, double) { return x < 2 ? 1.0 : -1.0; });
  high.Elements->CullElementsBelowSurface(*low.Elements);
  EXPECT_EQ(high.Elements->Count(), 4);
  EXPECT_EQ(Edges(*high.Elements->BoundaryEdgeList), Edges(*high.Elements->GenerateBoundaryEdges()));
  TTin apart;
  apart.Grid(1, 1, 1, {50, 50, 0}, [](double, double) { return 10.0; });
  apart.Elements->CullElementsBelowSurface(*low.Elements);
  EXPECT_EQ(apart.Elements->Count(), 0);

  // Toe triangles go whatever else holds.
  TTin toes;
  for (TCoOrd p : {TCoOrd{0, 0, 5}, TCoOrd{1, 0, 5}, TCoOrd{0, 1, 5}}) toes.Nodes.TListData::Add(std::make_unique<TNodeToe>(p));
  toes.Node({1, 1, 5});
  toes.Triangle(0, 1, 2);
  toes.Triangle(1, 3, 2);
  TListNode3DLine around;
  for (TCoOrd p : {TCoOrd{-1, -1, 0}, TCoOrd{2, -1, 0}, TCoOrd{2, 2, 0}, TCoOrd{-1, 2, 0}}) around.AddData(p);
  around.SetClosed(true);
  toes.Elements->CullInvalidEmbankmentElements({&around}, *low.Elements);
  ASSERT_EQ(toes.Elements->Count(), 1);
  EXPECT_EQ(toes.Elements->GetElement(0)->GetNode(1), toes.Nodes.GetNode(3));
}

TEST(TinBoundary, CullOutsideStringsAgreesWithShapely) {
  const QString python = PythonWith("shapely");
  if (python.isEmpty()) GTEST_SKIP() << "python3-shapely is not installed; scripts/install-deps.sh --test installs it";
  const std::vector<std::vector<std::pair<double, double>>> rings = {
      {{0.3, 0.4}, {9.6, 0.2}, {9.1, 9.7}, {0.6, 9.2}},  // outer
      {{2.2, 2.1}, {7.7, 2.4}, {7.4, 7.6}, {2.5, 7.3}},  // hole
      {{4.1, 3.9}, {5.8, 4.2}, {5.6, 5.7}, {3.9, 5.5}}}; // island in the hole
  std::vector<std::unique_ptr<TListNode3DLine>> strings;
  std::vector<TListNode3DLine*> boundary;
  QByteArray polygons;
  for (const auto& ring : rings) {
    strings.push_back(std::make_unique<TListNode3DLine>());
    for (auto [x, y] : ring) {
      strings.back()->AddData({x, y, 0});
      polygons += QByteArray::number(x) + ',' + QByteArray::number(y) + ' ';
    }
    strings.back()->SetClosed(true);
    boundary.push_back(strings.back().get());
    polygons += '\n';
  }
  TTin tin;
  tin.Grid(10, 10, 1, {0, 0, 0}, [](double, double) { return 0.0; });
  QByteArray centroids;
  for (int i = 0; i < tin.Elements->Count(); ++i) {
    const TCoOrd c = tin.Elements->GetElement(i)->Centroid();
    centroids += QByteArray::number(c.x, 'g', 17) + ' ' + QByteArray::number(c.y, 'g', 17) + '\n';
  }
  const char* script = R"(
import sys
from shapely.geometry import Point, Polygon
text = sys.stdin.read().split('--\n')
rings = [[tuple(map(float, p.split(','))) for p in l.split()] for l in text[0].splitlines()]
area = Polygon(rings[0], [rings[1]]).union(Polygon(rings[2]))
for l in text[1].splitlines():
    x, y = map(float, l.split())
    print(1 if area.contains(Point(x, y)) else 0)
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, polygons + "--\n" + centroids);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList keep = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(keep.size(), tin.Elements->Count());
  std::vector<const TElementSurface*> expected;
  for (int i = 0; i < tin.Elements->Count(); ++i)
    if (keep[i] == QLatin1String("1")) expected.push_back(tin.Elements->GetElement(i));
  tin.Elements->CullElementsOutsideBoundary(boundary);
  ASSERT_EQ(tin.Elements->Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < tin.Elements->Count(); ++i) EXPECT_EQ(tin.Elements->GetElement(i), expected[static_cast<std::size_t>(i)]);
  EXPECT_EQ(Edges(*tin.Elements->BoundaryEdgeList), Edges(*tin.Elements->GenerateBoundaryEdges()));
}

TEST(SurfaceNodes, MergingCullingAndAnnouncedRemovals) {
  TTin tin;
  EXPECT_EQ(tin.Nodes.Descriptor(), "Nodes / Surface");
  EXPECT_FALSE(tin.Nodes.DoMouseUpdate(maAddDown));
  // Three nodes at (1, 0) with different elevations, each in its own
  // triangle; the lowest z sorts first and keeps them all.
  for (TCoOrd p : {TCoOrd{0, 0, 0}, TCoOrd{1, 0, 7}, TCoOrd{1, 1, 0}, TCoOrd{1, 0, 5}, TCoOrd{2, 1, 0},
                   TCoOrd{1, 0, 6}, TCoOrd{1, -1, 0}})
    tin.Node(p);
  tin.Triangle(0, 1, 2);
  tin.Triangle(3, 4, 2);
  tin.Triangle(0, 6, 5);
  TNode3D* keep = tin.Nodes.GetNode(3);
  const auto ui = std::make_shared<TRecordingUpdateUI>();
  std::vector<IData*> announced;
  tin.Nodes.SetOnDelete([&announced](IData* d) { announced.push_back(d); });
  tin.Nodes.ValidateCoincident(ui);
  EXPECT_EQ(ui->Initialised, QStringList{"Validating Elements"});
  EXPECT_EQ(ui->Finalised, 1);
  ASSERT_EQ(tin.Nodes.Count(), 5);
  EXPECT_EQ(announced.size(), 2u);
  EXPECT_EQ(keep->Elements.size(), 3u);
  EXPECT_EQ(keep->CoOrd.z, 5);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(tin.Elements->GetElement(i)->HasNode(keep));

  // Removing every node announces each.
  announced.clear();
  tin.Elements->RemoveAll(nullptr);
  tin.Nodes.CullNoElement();
  EXPECT_EQ(tin.Nodes.Count(), 0);
  EXPECT_EQ(announced.size(), 5u);
  for (TCoOrd p : {TCoOrd{0, 0, 0}, TCoOrd{1, 0, 0}}) tin.Node(p);
  announced.clear();
  tin.Nodes.RemoveAll([](int i) { return i == 1; });
  EXPECT_EQ(announced.size(), 1u);
  tin.Nodes.RemoveAll(nullptr);
  EXPECT_EQ(announced.size(), 2u);

  tin.Node({0, 0, 3});
  tin.Nodes.GetNode(0)->InitialiseRunData();
  tin.Nodes.GetNode(0)->CoOrd.z = 9;
  tin.Nodes.GetNode(0)->RunState = rsFront;
  tin.Nodes.ResetPreRunElevations();
  tin.Nodes.ClearRunState();
  EXPECT_EQ(tin.Nodes.GetNode(0)->CoOrd.z, 3);
  EXPECT_EQ(tin.Nodes.GetNode(0)->RunData().FinalData.Elevation, 3);
  EXPECT_EQ(tin.Nodes.GetNode(0)->RunState, rsNone);
  EXPECT_THROW(tin.Nodes.GetNodeSurface(1), std::out_of_range);
}

namespace {

// Nodes on rings of radius 0 .. Rings around the origin (Angles per ring),
// z = Height(r), triangulated by the kernel.
template <class THeight>
void Cone(TTin& Tin, int Rings, int Angles, THeight Height) {
  std::vector<TCoOrd> nodes = {{0, 0, Height(0.0)}};
  for (int k = 1; k <= Rings; ++k)
    for (int a = 0; a < Angles; ++a) {
      const double t = 2 * M_PI * a / Angles;
      nodes.push_back({k * std::cos(t), k * std::sin(t), Height(static_cast<double>(k))});
    }
  const TDelaunayResult mesh = Triangulate(nodes);
  for (const TCoOrd& p : nodes) Tin.Node(p);
  for (const TTinTriangle& t : mesh.Mesh.Triangles) Tin.Triangle(t.Nodes[0], t.Nodes[1], t.Nodes[2]);
}

}  // namespace

TEST(TinContours, PlanesGiveStraightLinesConesGiveCircles) {
  TTin plane;
  plane.Grid(10, 10, 1, {0, 0, 0}, [](double x, double y) { return 100.2 + 0.3 * x + 0.2 * y; });
  const auto lines = plane.Elements->GetContourLines(-1, -1, 1);
  ASSERT_EQ(lines->Count(), 5);  // 101 .. 105
  for (int i = 0; i < lines->Count(); ++i) {
    const TPolyLine& line = *(*lines)[i];
    ASSERT_GE(line.Count(), 2);
    const TCoOrd a = line[0], b = line[line.Count() - 1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (const TCoOrd& p : line) {
      EXPECT_NEAR(p.z, 101 + i, 1e-4);
      EXPECT_NEAR(((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / length, 0, 1e-4);
    }
  }
  EXPECT_EQ(plane.Elements->GetContourLines(-1, 0, 1)->Count(), 0);  // no value triangles
  EXPECT_EQ(plane.Elements->GetContourLines(-1, -1, 0)->Count(), 0);
  TTin none;
  EXPECT_EQ(none.Elements->GetContourLines(-1, -1, 1)->Count(), 0);

  // Lowest nodes on a multiple of the interval get their level: the bottom
  // edge is the contour at 3.
  TTin exact;
  exact.Grid(2, 2, 1, {0, 0, 0}, [](double, double y) { return 3 + 0.5 * y; });
  const auto levels = exact.Elements->GetContourLines(-1, -1, 0.5);
  ASSERT_EQ(levels->Count(), 3);
  EXPECT_EQ((*levels)[0]->Count(), 3);
  EXPECT_EQ((*(*levels)[0])[0].z, 3);

  // At map coordinates the lines keep their digits: a column of nodes at
  // x = 500,000.37 on the level, and crossings a third of the way along the
  // edges (Singles there are a quarter and a half metre apart).
  TTin map;
  map.Grid(3, 3, 1.5, {500000.37, 7000000.37, 0}, [](double x, double) { return std::round((x - 500000.37) / 1.5 * 3); });
  const auto mapLines = map.Elements->GetContourLines(-1, -1, 1);
  ASSERT_EQ(mapLines->Count(), 10);  // 0 .. 9
  for (int i = 0; i < mapLines->Count(); ++i) {
    const TPolyLine& line = *(*mapLines)[i];
    ASSERT_GE(line.Count(), 2) << i;
    const double x = 500000.37 + 0.5 * line[0].z;
    for (const TCoOrd& p : line) EXPECT_NEAR(p.x, x, 1e-9) << i;
    EXPECT_NEAR(line[0].y == 7000000.37 ? line[line.Count() - 1].y : line[0].y, 7000004.87, 1e-9) << i;
  }
  const std::vector<TSegmentCoOrds> shore = map.Elements->GetElevationEdges(-1, 4);
  ASSERT_FALSE(shore.empty());
  for (const TSegmentCoOrds& s : shore) EXPECT_NEAR(s[0].x, 500000.37 + 2, 1e-9);

  // A hill whose levels lie between the rings: closed rings, radius 10.5 - z
  // within the chords' sag.
  TTin hill;
  Cone(hill, 10, 48, [](double r) { return 10.5 - r; });
  const auto rings = hill.Elements->GetContourLines(-1, -1, 1);
  ASSERT_EQ(rings->Count(), 10);
  for (int i = 0; i < rings->Count(); ++i) {
    const TPolyLine& ring = *(*rings)[i];
    const TCoOrd first = ring[0], last = ring[ring.Count() - 1];
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    const double radius = 10.5 - first.z;
    for (const TCoOrd& p : ring) EXPECT_NEAR(std::hypot(p.x, p.y), radius, 0.01 * radius) << i;
  }
}

// The drawn contour vertices are the listed contour lines, triangle by
// triangle and level by level, each in the minor or the major array: over
// enough triangles that they are made in many blocks, with levels through
// nodes and along edges, intervals that are no binary fractions and a
// clipped range.
TEST(TinContours, DrawnVerticesAreTheListedLinesInTheirOrder) {
  struct TCase {
    const char* Name;
    double Minor, Major;  // Major is a whole number of Minor
    bool Clip;            // levels only from 101.1 to 104.4
  };
  const TCase cases[] = {{"metres", 1, 5, false}, {"0.3 and 1.5", 0.3, 1.5, false}, {"clipped", 0.3, 1.5, true}};
  for (const TCase& c : cases) {
    TTin tin;
    // A slope whose whole and tenth metres fall on nodes and along rows of
    // edges, and a bump that crosses them at every angle.
    tin.Grid(60, 45, 0.7, {0, 0, 0}, [](double x, double y) {
      return 100 + std::round(10 * (0.05 * x + 0.1 * y)) / 10 + std::sin(x / 3) * std::cos(y / 5);
    });
    TDataContour& contour = *tin.Elements->ElementOptions()->ContourData;
    contour.SetMinorInterval(c.Minor);
    contour.SetMajorInterval(c.Major);
    contour.UseStartValue = contour.UseEndValue = c.Clip;
    contour.StartValue = 101.1;
    contour.EndValue = 104.4;
    const std::vector<TContourLine> lines = tin.Elements->GetContours(-1);
    ASSERT_GT(lines.size(), 500u) << c.Name;
    std::vector<float> minor, major;
    const int perMajor = static_cast<int>(std::lround(c.Major / c.Minor));
    for (const TContourLine& line : lines) {
      const long level = std::lround(line.Elevation() / c.Minor);
      if (c.Clip) {
        EXPECT_GE(line.Elevation(), 101.1 - 1e-4) << c.Name;
        EXPECT_LE(line.Elevation(), 104.4 + 1e-4) << c.Name;
      }
      std::vector<float>& target = level % perMajor == 0 ? major : minor;
      target.insert(target.end(), {line.StartCoOrd.X, line.StartCoOrd.Y, line.StartCoOrd.Z, line.EndCoOrd.X,
                                   line.EndCoOrd.Y, line.EndCoOrd.Z});
    }
    ASSERT_FALSE(major.empty()) << c.Name;
    const std::vector<std::vector<float>> drawn = tin.Elements->glGetContourVBO(-1);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(drawn[0] == minor) << c.Name << ": minor lines differ";
    EXPECT_TRUE(drawn[1] == major) << c.Name << ": major lines differ";
  }
}

TEST(TinVolumes, PrismsWedgesPondsAndThePlainPairing) {
  const double inf = std::numeric_limits<double>::infinity();
  TTin top, bottom, slope;
  top.Grid(5, 2, 2, {0, 0, 0}, [](double, double) { return 10.0; });
  bottom.Grid(7, 3, 10.0 / 7, {0, 0, 0}, [](double, double) { return 2.0; });
  // The bottom grid is 10 x 4.29: only the overlap of 10 x 4 counts.
  const std::vector<double> levels = {inf, 6};
  auto prism = top.Elements->TINVolume(levels, *bottom.Elements, nullptr);
  ASSERT_EQ(prism.size(), 2u);
  EXPECT_NEAR(prism[0]->Fill.Volume, 8 * 40, 1e-6);
  EXPECT_NEAR(prism[0]->Fill.AreaPlan, 40, 1e-6);
  EXPECT_NEAR(prism[0]->Cut.Volume, 0, 1e-9);
  EXPECT_NEAR(prism[1]->Fill.Volume, 4 * 40, 1e-6);
  EXPECT_TRUE(top.Elements->TINVolume({}, *bottom.Elements, nullptr).empty());

  // Crossing planes: a wedge of fill and one of cut. The cut is held as its
  // size, as every other cut and fill record holds it (the pairs' own cut
  // volumes are negative).
  slope.Grid(5, 2, 2, {0, 0, 0}, [](double x, double) { return x; });
  TTin flat;
  flat.Grid(3, 3, 4, {-1, -1, 0}, [](double, double) { return 5.0; });
  auto wedges = slope.Elements->TINVolume(std::vector<double>{inf}, *flat.Elements, nullptr);
  EXPECT_NEAR(wedges[0]->Fill.Volume, 50, 1e-4);
  EXPECT_NEAR(wedges[0]->Cut.Volume, 50, 1e-4);
  EXPECT_NEAR(wedges[0]->Cut.AreaPlan, 20, 1e-9);
  QString text;
  wedges[0]->CopyToClipboard(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Cut Volume\t50.0000"))) << text.toStdString();

  TTin away;
  away.Grid(1, 1, 1, {100, 100, 0}, [](double, double) { return 0.0; });
  auto apart = top.Elements->TINVolume(std::vector<double>{inf}, *away.Elements, nullptr);
  ASSERT_EQ(apart.size(), 1u);
  EXPECT_EQ(apart[0]->Fill.Volume, 0);
  EXPECT_EQ(apart[0]->Cut.AreaPlan, 0);

  // A conical pond filled to its rim: pi r^2 h / 3, less the rings' facets.
  TTin pond;
  Cone(pond, 10, 96, [](double r) { return r; });
  const std::unique_ptr<TFillData> water = pond.Elements->GetPlaneFillVolume(10);
  EXPECT_NEAR(water->Fill.Volume, M_PI * 100 * 10 / 3, 0.01 * M_PI * 1000 / 3);

  // Random TINs: the same sums as pairing every triangle with every base
  // triangle whose box meets its box.
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto randomTin = [&](TTin& tin, double zBase) {
    std::vector<TCoOrd> nodes(150);
    for (TCoOrd& p : nodes) p = {100 * unit(random), 100 * unit(random), zBase + 10 * unit(random)};
    const TDelaunayResult mesh = Triangulate(nodes);
    for (const TCoOrd& p : nodes) tin.Node(p);
    for (const TTinTriangle& t : mesh.Mesh.Triangles) tin.Triangle(t.Nodes[0], t.Nodes[1], t.Nodes[2]);
  };
  TTin model, base;
  randomTin(model, 5);
  randomTin(base, 0);
  const std::vector<double> heights = {inf, 8, 12};
  const auto ui = std::make_shared<TRecordingUpdateUI>();
  const auto fast = model.Elements->TINVolume(heights, *base.Elements, ui);
  EXPECT_EQ(ui->Initialised, QStringList{"Calculating TIN Volume..."});
  EXPECT_EQ(ui->Finalised, 1);
  std::vector<TFillData> plain(heights.size());
  const auto candidates = base.Elements->ElementsLimits(model.Elements->Limits());
  for (int t = 0; t < model.Elements->Count(); ++t) {
    const TElementSurface* m = model.Elements->GetElement(t);
    for (const TElementSurface* b : candidates) {
      if (!(b->Limits().Maximum.x >= m->Limits().Minimum.x && m->Limits().Maximum.x >= b->Limits().Minimum.x &&
            b->Limits().Maximum.y >= m->Limits().Minimum.y && m->Limits().Maximum.y >= b->Limits().Minimum.y))
        continue;
      const auto pair = m->CutFill(heights, *b);
      for (std::size_t i = 0; i < pair.size(); ++i) {
        for (auto [sum, part] : {std::pair{&plain[i].Cut, &pair[i].Cut}, std::pair{&plain[i].Fill, &pair[i].Fill}}) {
          sum->AreaSlopeBase += part->AreaSlopeBase;
          sum->AreaSlopeModel += part->AreaSlopeModel;
          sum->AreaPlan += part->AreaPlan;
          sum->Volume += std::fabs(part->Volume);
        }
      }
    }
  }
  for (std::size_t i = 0; i < heights.size(); ++i) {
    EXPECT_EQ(fast[i]->Fill.Volume, plain[i].Fill.Volume) << i;
    EXPECT_EQ(fast[i]->Cut.Volume, plain[i].Cut.Volume) << i;
    EXPECT_EQ(fast[i]->Fill.AreaSlopeModel, plain[i].Fill.AreaSlopeModel) << i;
    EXPECT_EQ(fast[i]->Cut.AreaPlan, plain[i].Cut.AreaPlan) << i;
  }
  EXPECT_GT(fast[0]->Fill.Volume, 0);

  // Node elevations by merge type.
  TListNode3D probes;
  for (TCoOrd p : {TCoOrd{1, 1, 5}, TCoOrd{3, 1, 1}, TCoOrd{-5, 0, 7}}) probes.AddData(p);
  std::vector<TNode3D*> nodes = {probes.GetNode(0), probes.GetNode(1), probes.GetNode(2)};
  slope.Elements->SetNodeElevations(mtGreater, nodes);
  EXPECT_EQ(probes.GetNode(0)->CoOrd.z, 5);
  EXPECT_EQ(probes.GetNode(1)->CoOrd.z, 3);
  slope.Elements->SetNodeElevations(mtAll, nodes);
  EXPECT_EQ(probes.GetNode(0)->CoOrd.z, 1);
  EXPECT_EQ(probes.GetNode(2)->CoOrd.z, 7);
}

}  // namespace TinListTest
