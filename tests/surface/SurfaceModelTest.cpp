/*
 * Checks a triangulated surface on a grid small enough to count by hand: node and triangle lists,
 * removal of marked nodes with and without undo, subsets drawn from a surface, and the cached
 * outline. The tests build fresh surfaces from one helper, so an edit in one cannot reach another.
 * Elevation is x + y at each node and therefore across each triangle too, which gives the expected
 * elevations by simple addition. The outline test runs a table of edits and compares the cached
 * outline with a newly generated one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/Stream.h"
#include "core/Undo.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface3D.h"
#include "surface/SurfaceVirtual.h"

namespace {

// A 2 x 2 grid of squares, each cut into two triangles; node 4 the middle.
std::shared_ptr<TSurface3DTin> GridSurface() {
  auto surface = std::make_shared<TSurface3DTin>();
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i) surface->Nodes()->AddData({double(i), double(j), double(i + j)});
  // Nodes were added row by row, so (i, j) has index j * 3 + i: (1, 1) gives 4 and (2, 1) gives 5.
  // The tests rely on this numbering when they use bare indices.
  const auto at = [&](int i, int j) { return surface->Nodes()->GetNode(j * 3 + i); };
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      // Both triangles run anticlockwise and share the diagonal from (i, j) to (i + 1, j + 1).
      // That direction decides how many triangles meet at each node: six at node 4.
      surface->Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      surface->Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return surface;
}

}  // namespace

TEST(GenericSurface, NewSurfacesVisibilityAndForwarding) {
  TSurface3DTin empty;
  EXPECT_TRUE(empty.IsNull());
  EXPECT_FALSE(empty.HasNodes());
  EXPECT_FALSE(empty.HasElements());
  EXPECT_TRUE(empty.GetVisible());
  EXPECT_EQ(empty.MaxDepth(10), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.Nodes()->Elements, empty.Elements());

  const auto surface = GridSurface();
  surface->SetVisible(false);
  EXPECT_FALSE(surface->Nodes()->GetVisible());
  EXPECT_FALSE(surface->Elements()->GetVisible());
  // Hiding reaches the two lists, while the surface's own flag stays true.
  EXPECT_TRUE(surface->GetVisible());
  surface->SetCount(2);
  // The count is that of the nodes, and the SetCount(2) before it leaves all nine in place.
  EXPECT_EQ(surface->GetCount(), 9);
  surface->SetTransparency(0.25f);
  EXPECT_EQ(surface->GetTransparency(), 0.25f);
  // The lowest node is at 0, so a level of 3 gives a depth of 3 - 0 = 3; the surface without nodes
  // gave minus infinity.
  EXPECT_EQ(surface->MaxDepth(3), 3);
  EXPECT_EQ(surface->InArea({0.5, 0.2, 0}), ieIn);
  EXPECT_EQ(surface->InArea({2.5, 0.2, 0}), ieOut);
  EXPECT_TRUE(surface->HasRenderData(surface->Elements()));
  EXPECT_FALSE(surface->HasRenderData(empty.Elements()));
  EXPECT_EQ(surface->GetObjects().size(), 3u);
  // Nothing happens for a value index without shading.
  surface->SetIntervalDepths(4, 1, 2);

  TSurface3DTin copy;
  surface->AssignTo(copy);
  EXPECT_EQ(copy.Nodes()->Count(), 9);
  ASSERT_EQ(copy.Elements()->Count(), 8);
  EXPECT_EQ(copy.Elements()->Elevation({1.5, 0.5, 0}), 2);
}

TEST(GenericSurface, MarkedNodesGoWithTheirTriangles) {
  TArrayBoolean marked(9, 0);
  marked[4] = 1;
  {
    const auto surface = GridSurface();
    surface->DisposeMarkedNodesNoUndo(marked, nullptr);
    EXPECT_EQ(surface->Nodes()->Count(), 8);
    // Six of the eight triangles touch node 4. The two left are the outer ones at corners (2, 0)
    // and (0, 2).
    EXPECT_EQ(surface->Elements()->Count(), 2);
    int links = 0;
    for (int i = 0; i < 8; ++i) links += static_cast<int>(surface->Nodes()->GetNode(i)->Elements.size());
    // Two triangles with three corners each give 6 links, so no surviving node still refers to a
    // removed triangle.
    EXPECT_EQ(links, 6);
    // The two remaining triangles have no common edge, so all 3 + 3 edges are boundary.
    EXPECT_EQ(surface->Elements()->BoundaryEdgeList->Count(), 6);
  }
  const auto surface = GridSurface();
  TUndoList undo(true, nullptr);
  TUndoRedo undoRedo;
  surface->DisposeMarkedNodesUndo(nullptr, undo, &undoRedo, marked, nullptr);
  EXPECT_EQ(surface->Nodes()->Count(), 8);
  EXPECT_EQ(surface->Elements()->Count(), 2);
  ASSERT_EQ(undo.Count(), 2);
  // The cast is unchecked, so it holds only while both entries are TUndoListData. Nodes are
  // recorded first, then triangles.
  EXPECT_EQ(std::static_pointer_cast<TUndoListData>(undo.Items()[0])->ListData, surface->Nodes());
  EXPECT_EQ(std::static_pointer_cast<TUndoListData>(undo.Items()[1])->ListData, surface->Elements());
  undo.Undo();
  EXPECT_EQ(surface->Nodes()->Count(), 9);
  EXPECT_EQ(surface->Elements()->Count(), 8);
  EXPECT_EQ(surface->Nodes()->GetNode(4)->Elements.size(), 6u);
  EXPECT_NEAR(surface->Elements()->Elevation({0.2, 0.7, 0}), 0.9, 1e-12);
}

TEST(VirtualSurface, SubsetsNodesAndStoredForm) {
  const auto surface = GridSurface();
  {
    TSurfaceVirtual none;
    none.AddValueElements(3, *surface->Elements());
    EXPECT_EQ(none.Elements().Count(), 0);
    TMemoryStream stream;
    none.Write(TFileVersion::Create(1, 27), stream);
    EXPECT_GT(stream.Size(), 0);
  }
  {
    TSurfaceVirtual half;
    half.AddSurfaceModel([](const TElementSurface& e) { return e.Centroid().x > 1; }, *surface);
    // Centroids in the right-hand squares lie at x = 4/3 or 5/3, those on the left at 1/3 or 2/3,
    // so four triangles over six nodes pass.
    EXPECT_EQ(half.Elements().Count(), 4);
    EXPECT_EQ(half.GetNodes().size(), 6u);
    EXPECT_EQ(half.GetNodes()[0]->DataPos(), 1);
  }
  // Checked after the block has destroyed the subset: the positions seen while it was alive must
  // be back to -1 on the shared nodes.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(surface->Nodes()->GetNode(i)->DataPos(), -1) << i;

  std::vector<ISurface3DPtr> surfaces = {surface, nullptr};
  SetSurfacesGLData(surfaces);
}

// The outline the triangle list keeps: made once while nothing changes;
// each kind of edit moves the change stamp on and the next outline is the
// one made afresh from the edited triangles.
TEST(GenericSurface, OutlineKeptUntilTheTrianglesChange) {
  // The outline's edges as node index pairs, in list order.
  const auto pairs = [](const TSurface3DTin& Surface, const TTwoDEdgeList& Edges) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < Edges.Count(); ++i)
      out.emplace_back(Surface.Nodes()->IndexOf(Edges.Edge(i)->GetNode(0)),
                       Surface.Nodes()->IndexOf(Edges.Edge(i)->GetNode(1)));
    return out;
  };
  struct TCase {
    const char* Name;
    std::function<void(TSurface3DTin&, TUndoList&, TUndoRedo&)> Edit;
    int Edges;
  };
  TArrayBoolean middle(9, 0);
  middle[4] = 1;
  const TCase cases[] = {
      {"a triangle freed", [](TSurface3DTin& S, TUndoList&, TUndoRedo&) { S.Elements()->DeleteIndexAndFree(0); }, 9},
      {"a triangle added outside",
       [](TSurface3DTin& S, TUndoList&, TUndoRedo&) {
         S.Nodes()->AddData({3, 0, 3});
         S.Elements()->Add(S.Nodes()->GetNode(2), S.Nodes()->GetNode(9), S.Nodes()->GetNode(5));
       },
       9},
      {"a node moved",
       [](TSurface3DTin& S, TUndoList&, TUndoRedo&) {
         S.Nodes()->GetNode(8)->CoOrd.x = 2.5;
         S.Elements()->CoOrdsChanged();
       },
       8},
      {"the middle node taken out with its triangles",
       [&middle](TSurface3DTin& S, TUndoList&, TUndoRedo&) { S.DisposeMarkedNodesNoUndo(middle, nullptr); }, 6},
      {"that taking out undone",
       [&middle](TSurface3DTin& S, TUndoList& Undo, TUndoRedo& Redo) {
         S.DisposeMarkedNodesUndo(nullptr, Undo, &Redo, middle, nullptr);
         // Asking for the outline here caches the six-edge one, so the final count of 8 shows that
         // undo replaces it too. A failed ASSERT leaves only this lambda, and the calling test
         // carries on.
         ASSERT_EQ(S.Elements()->Outline()->Count(), 6);
         Undo.Undo();
       },
       8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto surface = GridSurface();
    TListElementSurface& elements = *surface->Elements();
    const TTwoDEdgeList* outline = elements.Outline();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->Count(), 8);
    // Taken before the edit for comparison afterwards. The old outline pointer is not dereferenced
    // once the edit has run.
    const uint64_t stamp = elements.ChangeStamp();
    EXPECT_EQ(elements.Outline(), outline) << "kept while nothing changes";
    EXPECT_EQ(elements.ChangeStamp(), stamp);

    TUndoList undo(true, nullptr);
    TUndoRedo undoRedo;
    c.Edit(*surface, undo, undoRedo);
    EXPECT_NE(elements.ChangeStamp(), stamp);
    const TTwoDEdgeList* after = elements.Outline();
    ASSERT_NE(after, nullptr);
    // For example, freeing triangle 0 loses one outer edge and exposes two inner ones: 8 - 1 + 2 =
    // 9.
    EXPECT_EQ(after->Count(), c.Edges);
    EXPECT_EQ(pairs(*surface, *after), pairs(*surface, *elements.GenerateBoundaryEdges()));
  }
  // Two lists never share a stamp; a list without triangles has no outline.
  const auto one = GridSurface(), other = GridSurface();
  EXPECT_NE(one->Elements()->ChangeStamp(), other->Elements()->ChangeStamp());
  one->Elements()->RemoveAll(nullptr);
  EXPECT_EQ(one->Elements()->Outline(), nullptr);
}
