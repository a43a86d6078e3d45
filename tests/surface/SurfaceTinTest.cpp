// The terrain surface: its lists and flags, elevations, break-line entry,
// and every way a node can leave the node list taking it out of the break
// lines first.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/Undo.h"
#include "geometry/DataNavigate.h"
#include "core/HelperVCL.h"
#include "render/GLUniformLighting.h"
#include "surface/Surface.h"
#include "tests/render/GLTestFixture.h"

namespace {

// A surface over a 3 x 3 grid of unit squares (16 nodes, node (i, j) =
// 4 j + i, z = x + 2 y), each square cut by its rising diagonal.
std::shared_ptr<TSurface> TinGridSurface() {
  auto surface = std::make_shared<TSurface>();
  TListNodeSurface& nodes = *surface->Nodes();
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 3; ++i) nodes.AddData({double(i), double(j), i + 2.0 * j});
  const auto at = [&nodes](int i, int j) { return nodes.GetNode(4 * j + i); };
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      surface->Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      surface->Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return surface;
}

// Every node's count equals the entries holding it; no line holds a node
// outside the node list.
std::string CheckSurfaceBreakNodes(const TSurface& Surface) {
  std::map<const TNodeSurface*, int> held;
  for (const TBreakLine* line : *Surface.GetBreakLines())
    for (const TNodeSurface* node : *line) {
      if (Surface.Nodes()->IndexOf(node) < 0) return "a line holds a node the surface let go";
      ++held[node];
    }
  for (int i = 0; i < Surface.Nodes()->Count(); ++i) {
    const TNodeSurface* node = Surface.Nodes()->GetNodeSurface(i);
    if (node->BreakNodeCount != held[node]) return "node " + std::to_string(i) + " miscounted";
  }
  return {};
}

}  // namespace

TEST(TinSurface, NodesLeavingByAnyPathLeaveTheBreakLines) {
  // Node 16 lies apart from the triangles (as a node the triangulation left
  // out does); the list paths free it directly. The surface's own paths take
  // node 5 with its triangles.
  struct TCase {
    const char* Name;
    int Node;
    std::function<void(TSurface&, TNodeSurface*)> Remove;
  };
  const auto flags = [](TSurface& S, TNodeSurface* Node) {
    TArrayBoolean marked(static_cast<std::size_t>(S.Nodes()->Count()), 0);
    marked[static_cast<std::size_t>(S.Nodes()->IndexOf(Node))] = 1;
    return marked;
  };
  const TCase cases[] = {
      {"delete and free", 16, [](TSurface& S, TNodeSurface* N) { S.Nodes()->DeleteIndexAndFree(S.Nodes()->IndexOf(N)); }},
      {"take out", 16, [](TSurface& S, TNodeSurface* N) { (void)S.Nodes()->Extract(S.Nodes()->IndexOf(N)); }},
      {"dispose flagged", 16, [&](TSurface& S, TNodeSurface* N) { S.Nodes()->DisposeChecked(flags(S, N)); }},
      {"dispose marked", 16, [&](TSurface& S, TNodeSurface* N) { S.Nodes()->DisposeMarked(flags(S, N)); }},
      {"remove chosen", 16, [](TSurface& S, TNodeSurface* N) {
         const int index = S.Nodes()->IndexOf(N);
         S.Nodes()->RemoveAll([index](int i) { return i == index; });
       }},
      {"shorten the list", 16, [](TSurface& S, TNodeSurface*) { S.Nodes()->SetCount(16); }},
      {"nodes without triangles", 16, [](TSurface& S, TNodeSurface*) { S.Nodes()->CullNoElement(); }},
      {"remove all", 5, [](TSurface& S, TNodeSurface*) {
         S.Elements()->RemoveAll(nullptr);
         S.Nodes()->RemoveAll(nullptr);
       }},
      {"marked nodes with their triangles", 5,
       [&](TSurface& S, TNodeSurface* N) { S.DisposeMarkedNodesNoUndo(flags(S, N), nullptr); }},
      {"marked nodes with undo", 5, [&](TSurface& S, TNodeSurface* N) {
         TUndoList undo(true, nullptr);
         S.DisposeMarkedNodesUndo(nullptr, undo, nullptr, flags(S, N), nullptr);
         EXPECT_EQ(CheckSurfaceBreakNodes(S), "");
         // Undone, the node is back in the list, not in the lines it left.
         const IUndoPtr redo = undo.Undo();
         EXPECT_GE(S.Nodes()->IndexOf(N), 0);
       }},
  };
  for (const TCase& c : cases) {
    auto surface = TinGridSurface();
    surface->Nodes()->AddData({5, 5, 0});  // node 16
    TNodeSurface* node = surface->Nodes()->GetNodeSurface(c.Node);
    TBreakLine* open = surface->AddBreakLine(bltGeneral, false);
    for (int n : {0, c.Node, 10, c.Node, 15}) open->Add(surface->Nodes()->GetNodeSurface(n));
    TBreakLine* closed = surface->AddBreakLine(bltCrest, true);
    for (int n : {4, c.Node, 6}) closed->Add(surface->Nodes()->GetNodeSurface(n));
    c.Remove(*surface, node);
    EXPECT_EQ(CheckSurfaceBreakNodes(*surface), "") << c.Name;
    if (c.Node == 16) {  // the open line split twice
      EXPECT_EQ(surface->GetBreakLines()->Count(), 4) << c.Name;
    }
  }
}

TEST(TinSurface, ElevationsInAndOutsideTheTin) {
  auto surface = TinGridSurface();
  EXPECT_DOUBLE_EQ(surface->Elevation({1.5, 0.5, 0}), 2.5);
  EXPECT_TRUE(std::isnan(surface->Elevation({5, 5, 0})));
  // From a start triangle along the list, or (before it) wherever the point
  // lies; outside the TIN NaN, never the point's own z.
  TElementSurface* last = surface->Elements()->GetFinalData();
  EXPECT_FLOAT_EQ(surface->ElevationFromElement({2.9, 2.5, 99}, last), 2.9 + 5.0);
  EXPECT_FLOAT_EQ(surface->ElevationFromElement({0.5, 0.2, 99}, last), 0.9);
  EXPECT_TRUE(std::isnan(surface->ElevationFromElement({5, 5, 99}, last)));
  EXPECT_TRUE(std::isnan(surface->ElevationFromElement({5, 5, 99}, nullptr)));

  // A triangle with every node outside the TIN is below it; one with a node
  // above the surface is not.
  TNodeSurface a({7, 7, 100}), b({8, 7, 100}), c({7, 8, 100});
  TElementSurface outside(nullptr);
  outside.PutNode(0, &a), outside.PutNode(1, &b), outside.PutNode(2, &c);
  EXPECT_TRUE(surface->ElementBelowSurface(outside));
  a.CoOrd = {1, 1, 10};
  EXPECT_FALSE(surface->ElementBelowSurface(outside));
  a.CoOrd = {1, 1, 2};
  EXPECT_TRUE(surface->ElementBelowSurface(outside));

  // The operation sees each node's surface elevation, NaN outside.
  TListNode3D probes;
  probes.AddData({0.5, 0.5, 0});
  probes.AddData({9, 9, 0});
  std::vector<double> seen(2);
  surface->NodeListElevationOperation([&](double Elevation, TNode3D* Node) { seen[Node->DataIndex()] = Elevation; }, probes);
  EXPECT_DOUBLE_EQ(seen[0], 1.5);
  EXPECT_TRUE(std::isnan(seen[1]));
}

TEST(TinSurface, ListsFlagsAndBreakLineEntry) {
  auto surface = TinGridSurface();
  surface->Nodes()->SetVisible(true);
  surface->SetVisible(false);
  EXPECT_FALSE(surface->GetVisible());
  EXPECT_TRUE(surface->Nodes()->GetVisible());
  EXPECT_TRUE(surface->HasNodesElements());
  EXPECT_FALSE(surface->DeleteValue(-1));

  TBreakLine* single = surface->AddBreakLine(bltToe, false);
  single->Add(surface->Nodes()->GetNodeSurface(0));
  EXPECT_FALSE(surface->HasBreakLines());
  EXPECT_EQ(surface->GetBreakLines()->ActiveIndex(), 0);
  EXPECT_EQ(single->Elements(), surface->Elements());

  // Coordinates as new nodes, joined by a new crest line.
  const TCoOrd points[] = {{5, 5, 1}, {6, 5, 2}};
  surface->AddCoOrdsLine(true, points);
  EXPECT_EQ(surface->Nodes()->Count(), 18);
  ASSERT_EQ(surface->GetBreakLines()->Count(), 2);
  EXPECT_EQ(surface->GetBreakLines()->Items(1)->LineType, bltCrest);
  EXPECT_EQ(surface->GetBreakLines()->Items(1)->Count(), 2);
  EXPECT_TRUE(surface->HasBreakLines());
  surface->AddCoOrdsLine(false, {});
  EXPECT_EQ(surface->Nodes()->Count(), 18);

  // Objects in order: the surface, its lists, the break-line list, its lines.
  const auto objects = surface->GetObjects();
  ASSERT_EQ(objects.size(), 6u);
  EXPECT_EQ(objects[3], surface->GetBreakLines());
  EXPECT_EQ(objects[5], surface->GetBreakLines()->Items(1));

  // A clone holds copies of the nodes and triangles, no break lines.
  const ISurfacePtr clone = surface->Clone();
  EXPECT_EQ(clone->GetNodes()->Count(), 18);
  EXPECT_EQ(clone->GetElements()->Count(), 18);
  EXPECT_EQ(clone->GetBreakLines()->Count(), 0);
  EXPECT_NE(clone->GetNodes()->GetNode(0), surface->Nodes()->GetNode(0));
  EXPECT_EQ(surface->Nodes()->IndexOf(surface->Nodes()->GetNode(7)), 7);

  // The larger of the node list's and the triangle list's results: an empty
  // triangle list is an error.
  TSurface empty;
  empty.Nodes()->AddData({0, 0, 0});
  TVerifyNode root, elementsOnly;
  const int elements = empty.Elements()->Verify({}, 0, elementsOnly);
  EXPECT_GT(elements, 0);
  EXPECT_EQ(empty.Verify({svsNodes, svsElements}, 0, root), elements);

  surface->Initialise();
  EXPECT_EQ(surface->Nodes()->Count(), 0);
  EXPECT_EQ(surface->Elements()->Count(), 0);
  EXPECT_EQ(surface->GetBreakLines()->Count(), 0);
}

namespace {
class TinSurfaceRenderTest : public TGLTest {};
}  // namespace

TEST_F(TinSurfaceRenderTest, TrianglesNodesAndBreakLinesDrawn) {
  // Two triangles over the whole frame in blue, a visible break line across
  // the middle in yellow, drawn lit by ambient light alone.
  TSurface surface;
  for (const TCoOrd& p : {TCoOrd{0, 0, 0}, TCoOrd{256, 0, 0}, TCoOrd{256, 128, 0}, TCoOrd{0, 128, 0}, TCoOrd{16, 64, 1},
                          TCoOrd{240, 64, 1}})
    surface.Nodes()->AddData(p);
  surface.Triangulate(nullptr);
  TBreakLine* line = surface.AddBreakLine(bltGeneral, false);
  line->Add(surface.Nodes()->GetNodeSurface(surface.Nodes()->IndexOf(surface.Nodes()->ClosestNode({16, 64, 0}))));
  line->Add(surface.Nodes()->GetNodeSurface(surface.Nodes()->IndexOf(surface.Nodes()->ClosestNode({240, 64, 0}))));
  line->SetVisible(true);
  TRenderOptionsElement* options = surface.Elements()->ElementOptions();
  options->SetShading({-5, 5}, {clBlue, clBlue});
  options->Options = {epFill};
  surface.InitialiseGraphics();
  EXPECT_TRUE(line->GraphicsInitialised());
  Clear();
  TGLUniforms uniforms = PixelUniforms();
  auto light = std::make_shared<TGLUniformLighting>();
  light->SetAmbientIntensity(1);
  light->SetDiffuseIntensity(0);
  uniforms.push_back(light);
  surface.Render(uniforms);
  SaveImage(QStringLiteral("tin-surface"));
  EXPECT_GT(RGB(60, 20) & 0xFFu, 0x80u);                 // blue fill
  EXPECT_EQ(RGB(128, 64), 0xFFFF00u);                    // yellow line over it
  EXPECT_EQ(GLErrors(), QString());
}
