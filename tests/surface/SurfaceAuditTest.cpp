// Boundary and node audits, the removal of coincident and identified nodes,
// and the surface's undo items: each edit undoes to the very surface it
// changed (the same node and triangle objects in order, the boundary, the
// break lines and their counts) and redoes to the edited one; items dropped
// without undo free what they hold in an order the sanitizers accept.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/UndoListData.h"
#include "surface/BoundaryAuditData.h"
#include "surface/SurfaceDialogs.h"
#include "surface/UndoSurface.h"
#include "tests/surface/SurfaceEditSupport.h"

using namespace SurfaceEdit;

namespace SurfaceAuditTests {

// Random nodes with an open break line of four nodes across the lower half
// and a closed one of three in the upper half, triangulated.
std::shared_ptr<TSurface> SurfaceWithLines() {
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& p : RandomCoOrds(150, 100, 61)) surface->Nodes()->AddData(p);
  for (const TCoOrd& p : {TCoOrd{-80, -80, 1}, TCoOrd{-40, -70, 2}, TCoOrd{0, -75, 3}, TCoOrd{40, -60, 4},
                          TCoOrd{-20, 50, 5}, TCoOrd{20, 50, 6}, TCoOrd{0, 80, 7}})
    surface->Nodes()->AddData(p);
  TBreakLine* open = surface->AddBreakLine(bltGeneral, false);
  for (int n : {150, 151, 152, 153}) open->Add(surface->Nodes()->GetNodeSurface(n));
  TBreakLine* closed = surface->AddBreakLine(bltCrest, true);
  for (int n : {154, 155, 156}) closed->Add(surface->Nodes()->GetNodeSurface(n));
  surface->Triangulate(nullptr);
  EXPECT_TRUE(surface->LastTriangulation().Empty());
  return surface;
}

// The boundary audit as a plain loop: the first failing boundary edge's
// triangle goes, then the boundary is looked at from its first edge again.
void AuditBoundaryByRestarting(TSurface& Surface, const TBoundaryAuditData& Data) {
  for (bool removed = true; removed;) {
    removed = false;
    const std::unique_ptr<TTwoDEdgeList> boundary = Surface.Elements()->GenerateBoundaryEdges();
    for (int i = 0; i < boundary->Count() && !removed; ++i) {
      const TTwoDEdge* edge = boundary->Edge(i);
      TElementSurface* element = TSurface::FindEdgeElement(*edge);
      if (!element || !Data.Audit(edge->Length(), element->MinAngle())) continue;
      Surface.Elements()->DeleteIndexAndFree(Surface.Elements()->IndexOf(element));
      removed = true;
    }
  }
}

std::multiset<std::vector<double>> TriangleCoOrds(const TSurface& Surface) {
  std::multiset<std::vector<double>> triangles;
  for (int i = 0; i < Surface.Elements()->Count(); ++i) {
    const TElementSurface* e = Surface.Elements()->GetElement(i);
    std::vector<std::pair<double, double>> corners;
    for (int k = 0; k < 3; ++k) corners.emplace_back(e->GetNode(k)->CoOrd.x, e->GetNode(k)->CoOrd.y);
    std::sort(corners.begin(), corners.end());
    triangles.insert({corners[0].first, corners[0].second, corners[1].first, corners[1].second, corners[2].first, corners[2].second});
  }
  return triangles;
}

// An edit with its undo item.
struct TEdit {
  const char* Name;
  std::function<IUndoPtr(TSurface&)> Make;
  bool Valid = true;  // the edited surface holds only whole triangles
};

std::vector<TEdit> Edits() {
  return {
      {"1100: an inner node of the open line",
       [](TSurface& S) { return S.GetUndo(nullptr, 1100, S.Nodes()->IndexOf(S.GetBreakLines()->Items(0)->Node(1))); }},
      {"1100: a node of the closed line",
       [](TSurface& S) { return S.GetUndo(nullptr, 1100, S.Nodes()->IndexOf(S.GetBreakLines()->Items(1)->Node(0))); }},
      {"1100: a node of no line", [](TSurface& S) { return S.GetUndo(nullptr, 1100, S.Nodes()->IndexOf(S.Elements()->GetElement(7)->GetNode(0))); }},
      {"1101: a new node", [](TSurface& S) { return S.GetUndo(nullptr, 1101, 3); }},
      {"1102: a triangle", [](TSurface& S) { return S.GetUndo(nullptr, 1102, 11); }},
      {"1103: a new triangle", [](TSurface& S) { return S.GetUndo(nullptr, 1103, 4); }, false},
      {"1190: every triangle, the break lines with them", [](TSurface& S) { return S.GetUndo(nullptr, 1190, 0); }},
      {"every node", [](TSurface& S) { return S.GetUndoDeleteAllNodes(true, nullptr); }},
      {"one triangle's own item", [](TSurface& S) { return S.GetUndoDeleteElement(5, nullptr); }},
      {"marked nodes with their triangles",
       [](TSurface& S) {
         TArrayBoolean marked(static_cast<std::size_t>(S.Nodes()->Count()), 0);
         for (const TNodeSurface* node : {S.GetBreakLines()->Items(0)->Node(2), S.GetBreakLines()->Items(1)->Node(1)})
           marked[static_cast<std::size_t>(S.Nodes()->IndexOf(node))] = 1;
         marked[40] = 1;
         auto undo = std::make_shared<TUndoList>(true, nullptr);
         S.DisposeMarkedNodesUndo(nullptr, *undo, nullptr, marked, nullptr);
         return std::static_pointer_cast<IUndo>(undo);
       }},
      {"boundary audit",
       [](TSurface& S) {
         TBoundaryAuditData data;
         data.SetAuditMinLength(true);
         data.MinLength = 25;
         return std::static_pointer_cast<IUndo>(S.AuditBoundary(data, nullptr));
       }},
  };
}

}  // namespace SurfaceAuditTests

using namespace SurfaceAuditTests;

TEST(SurfaceAudit, EachEditUndoesAndRedoesToTheIdenticalSurface) {
  for (const TEdit& edit : Edits()) {
    SCOPED_TRACE(edit.Name);
    auto surface = SurfaceWithLines();
    ASSERT_EQ(CheckLists(*surface), "");
    const TSurfaceShape before = Shape(*surface);
    const IUndoPtr undo = edit.Make(*surface);
    ASSERT_NE(undo, nullptr);
    const TSurfaceShape after = Shape(*surface);
    EXPECT_FALSE(after == before);
    if (edit.Valid) {
      EXPECT_EQ(CheckLists(*surface), "");
    }
    const IUndoPtr redo = undo->Undo();
    EXPECT_TRUE(Shape(*surface) == before);
    EXPECT_EQ(CheckLists(*surface), "");
    EXPECT_EQ(CheckBreakLinesHonoured(*surface), "");
    ASSERT_NE(redo, nullptr);
    const IUndoPtr again = redo->Undo();
    EXPECT_TRUE(Shape(*surface) == after);
    // Dropped now as the undo manager drops an item it no longer needs.
    if (again) again->FreeData();
  }
}

TEST(SurfaceAudit, ItemsDroppedWithoutUndoFreeWhatTheyHold) {
  // The node items come before the triangle items in these compounds (so
  // that an undo finds its nodes): dropping them frees taken-out nodes
  // before the taken-out triangles that name them, which must then leave
  // the nodes alone.
  for (const TEdit& edit : Edits()) {
    SCOPED_TRACE(edit.Name);
    auto surface = SurfaceWithLines();
    const IUndoPtr undo = edit.Make(*surface);
    undo->FreeData();
    if (edit.Valid) {
      EXPECT_EQ(CheckLists(*surface), "");
    }
  }
}

TEST(SurfaceAudit, ANodeFreedThroughTheNodeListWhileTrianglesUseIt) {
  auto surface = SurfaceWithLines();
  TNodeSurface* node = static_cast<TNodeSurface*>(surface->Elements()->BoundaryEdgeList->Edge(0)->GetNode(0));
  const TCoOrd at = node->CoOrd;
  surface->Nodes()->DeleteIndexAndFree(surface->Nodes()->IndexOf(node));
  const TTwoDEdgeList& boundary = *surface->Elements()->BoundaryEdgeList;
  for (int i = 0; i < boundary.Count(); ++i) {
    EXPECT_NE(boundary.Edge(i)->GetNode(0), node);
    EXPECT_NE(boundary.Edge(i)->GetNode(1), node);
  }
  // Its triangles lost the corner: no point is located in them any more.
  const double z = surface->Elevation(at);
  (void)z;
  surface.reset();
}

TEST(SurfaceAudit, BoundaryAudit) {
  struct TCase {
    const char* Name;
    bool Length, Angle;
    double MinLength, MinAngle;
  };
  const TCase cases[] = {
      {"edges longer than 25", true, false, 25, 0},
      {"angles below 12 degrees", false, true, 0, 12 * M_PI / 180},
      {"both", true, true, 40, 5 * M_PI / 180},
      {"length switched on with no length: nothing", true, false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoundaryAuditData data;
    data.SetAuditMinLength(c.Length);
    data.SetAuditMaxAngle(c.Angle);
    data.MinLength = c.MinLength;
    data.MinAngle = c.MinAngle;
    auto surface = SurfaceOf(RandomCoOrds(300, 100, 71));
    auto reference = SurfaceOf(RandomCoOrds(300, 100, 71));
    const TSurfaceShape before = Shape(*surface);
    int calls = 0;
    const std::shared_ptr<TUndoListData> undo = surface->AuditBoundary(data, [&] { ++calls; });
    AuditBoundaryByRestarting(*reference, data);
    EXPECT_EQ(TriangleCoOrds(*surface), TriangleCoOrds(*reference));
    // The triangles taken are held by one item, none when nothing failed.
    int taken = 0;
    for (const IUndoPtr& item : undo->Items())
      if (const auto* marked = dynamic_cast<const TUndoSurfaceElementsMarked*>(item.get())) taken += marked->Count();
    EXPECT_LE(undo->Count(), 1);
    EXPECT_EQ(taken, static_cast<int>(before.Triangles.size()) - surface->Elements()->Count());
    EXPECT_EQ(CheckLists(*surface), "");
    if (undo->Count() == 0) {
      EXPECT_TRUE(Shape(*surface) == before);
      continue;
    }
    (void)undo->Undo();
    EXPECT_TRUE(Shape(*surface) == before);
    EXPECT_GT(calls, 0);
  }
}

TEST(SurfaceAudit, AuditSettings) {
  struct TCase {
    bool Length, Angle;
    double MinLength, MinAngle, EdgeLength, SmallestAngle;
    bool Fails;
  };
  const TCase cases[] = {
      {true, false, 0, 0, 1e9, 0, false},    // no length: never on length
      {true, false, 10, 0, 10.5, 1, true},   // longer than the largest length kept
      {true, false, 10, 0, 10, 1, false},
      {false, true, 0, 10, 1e9, 9.9, true},  // an angle below the least
      {false, true, 0, 10, 1e9, 10, false},
      {false, false, 10, 10, 1e9, 0, false},  // nothing switched on
  };
  for (const TCase& c : cases) {
    TBoundaryAuditData data;
    data.SetAuditMinLength(c.Length);
    data.SetAuditMaxAngle(c.Angle);
    data.MinLength = c.MinLength;
    data.MinAngle = c.MinAngle;
    EXPECT_EQ(data.Audit(c.EdgeLength, c.SmallestAngle), c.Fails) << c.MinLength << " " << c.MinAngle;
  }
}

TEST(SurfaceAudit, NodeAuditWithTheSpacingAsked) {
  // Nodes on a 1 m grid and a node 0.28 m from each of ten of them; one of
  // those on a break line, one identified.
  const auto make = [] {
    std::vector<TCoOrd> coOrds = GridCoOrds(10, 10, 1, [](double x, double y) { return x + y; });
    for (int i = 0; i < 10; ++i) coOrds.push_back({i + 0.25, 0.125, 0});
    auto surface = SurfaceOf(coOrds);
    return surface;
  };
  const auto nodeAt = [](TSurface& S, double x, double y) -> TNodeSurface* {
    for (int i = 0; i < S.Nodes()->Count(); ++i)
      if (S.Nodes()->GetNode(i)->CoOrd.x == x && S.Nodes()->GetNode(i)->CoOrd.y == y) return S.Nodes()->GetNodeSurface(i);
    return nullptr;
  };
  struct TCase {
    const char* Name;
    bool Answered;
    bool Exclude;
    int Removed;
  };
  for (const TCase& c : {TCase{"cancelled", false, false, 0}, TCase{"every node", true, false, 9},
                         TCase{"identified nodes left alone", true, true, 8}}) {
    SCOPED_TRACE(c.Name);
    auto surface = make();
    TBreakLine* line = surface->AddBreakLine(bltGeneral, false);
    line->Add(nodeAt(*surface, 0.25, 0.125));
    line->Add(nodeAt(*surface, 9, 9));
    nodeAt(*surface, 3.25, 0.125)->Marked = true;
    QString asked;
    const TNodeSpacingAuditDialog previous =
        SetNodeSpacingAuditDialog([&](const QString& Label, const QString& Caption, TNodeSpacingAuditAnswer& Answer) {
          asked = Caption + QStringLiteral(": ") + Label;
          Answer.Spacing = 0.5;
          Answer.ExcludeIdentifiedNodes = c.Exclude;
          return c.Answered;
        });
    const int before = surface->Nodes()->Count();
    const TSurfaceShape shape = Shape(*surface);
    surface->AuditNodes(nullptr, nullptr, nullptr);
    SetNodeSpacingAuditDialog(previous);
    EXPECT_EQ(asked, QStringLiteral("Audit Nodes: Node Spacing"));
    EXPECT_EQ(before - surface->Nodes()->Count(), c.Removed);
    if (!c.Answered) {
      EXPECT_TRUE(Shape(*surface) == shape);
    }
    EXPECT_NE(nodeAt(*surface, 0.25, 0.125), nullptr);  // a break-line node stays
    EXPECT_GT(surface->Elements()->Count(), 0);
    EXPECT_EQ(CheckLists(*surface), "");
  }
  // Without a dialog installed nothing is asked and nothing changes.
  auto surface = make();
  const TSurfaceShape shape = Shape(*surface);
  surface->AuditNodes(nullptr, nullptr, nullptr);
  EXPECT_TRUE(Shape(*surface) == shape);
}

TEST(SurfaceAudit, CoincidentAndIdentifiedNodes) {
  {
    SCOPED_TRACE("no coincident node");
    auto surface = SurfaceWithLines();
    const TSurfaceShape shape = Shape(*surface);
    EXPECT_TRUE(surface->DisposeNodesCoincident(snLowest, nullptr));
    EXPECT_EQ(surface->Nodes()->Count(), static_cast<int>(shape.Nodes.size()));
  }
  {
    SCOPED_TRACE("a node beside another");
    auto surface = SurfaceWithLines();
    const TCoOrd at = surface->Nodes()->GetNode(30)->CoOrd;
    surface->Nodes()->AddData({at.x + 5e-5, at.y, at.z - 1});
    const int count = surface->Nodes()->Count();
    EXPECT_TRUE(surface->DisposeNodesCoincident(snHigest, nullptr));
    EXPECT_EQ(surface->Nodes()->Count(), count - 1);
    EXPECT_EQ(CheckLists(*surface), "");
  }
  {
    SCOPED_TRACE("nothing identified");
    auto surface = SurfaceWithLines();
    const TSurfaceShape shape = Shape(*surface);
    surface->DeleteIDNodes();
    EXPECT_TRUE(Shape(*surface) == shape);
  }
  {
    SCOPED_TRACE("identified nodes, one inside an open line");
    auto surface = SurfaceWithLines();
    TNodeSurface* inner = surface->GetBreakLines()->Items(0)->Node(1);
    TNodeSurface* other = surface->Nodes()->GetNodeSurface(60);
    inner->Marked = other->Marked = true;
    const int nodes = surface->Nodes()->Count();
    surface->DeleteIDNodes();
    EXPECT_EQ(surface->Nodes()->Count(), nodes - 2);
    for (int i = 0; i < surface->Nodes()->Count(); ++i) EXPECT_NE(surface->Nodes()->GetNodeSurface(i), inner);
    EXPECT_EQ(surface->GetBreakLines()->Count(), 3);  // the open line split in two
    EXPECT_EQ(CheckLists(*surface), "");
  }
  {
    SCOPED_TRACE("one node with its triangles");
    auto surface = SurfaceWithLines();
    TNode3D* node = surface->Nodes()->GetNode(70);
    TNode3D* next = surface->Nodes()->GetNode(71);
    const int triangles = surface->Elements()->Count() - static_cast<int>(node->Elements.size());
    EXPECT_TRUE(surface->DeleteNodeAndElements(node));
    EXPECT_EQ(node, next);
    EXPECT_EQ(surface->Elements()->Count(), triangles);
    EXPECT_EQ(CheckLists(*surface), "");
  }
  auto surface = SurfaceWithLines();
  EXPECT_EQ(surface->GetUndo(nullptr, 1234, 0), nullptr);
  const TObjectArray items = surface->UndoRedoItems();
  EXPECT_EQ(items, (TObjectArray{surface->Nodes(), surface->Elements(), surface->GetBreakLines()}));
}
