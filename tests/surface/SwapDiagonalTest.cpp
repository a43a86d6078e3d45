/*
 * Builds a two-triangle quadrilateral and checks how TSwapDiagonal judges and replaces the edge
 * its triangles share. An edge is classified when it is handed over, by constructor or SetEdge,
 * and Swap then acts on that status. A successful swap must leave nodes, triangles and derived
 * geometry agreeing; a refused one returns false.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Exceptions.h"
#include "geometry/Edge.h"
#include "surface/SwapDiagonal.h"
#include "tests/surface/ElementTestSupport.h"

using ElementTest::TTinPiece;

namespace {

// The square (0,0), (1,0), (1,1), (0,1) split by the diagonal from corner 0
// to corner 2, with the opposite corner C2 movable.
struct TSquare {
  explicit TSquare(const TCoOrd& C2 = {1, 1, 0}) {
    n[0] = tin.Node({0, 0, 0});
    n[1] = tin.Node({1, 0, 0});
    n[2] = tin.Node(C2);
    n[3] = tin.Node({0, 1, 0});
    a = tin.Triangle(n[0], n[1], n[2]);
    b = tin.Triangle(n[0], n[2], n[3]);
  }
  TTinPiece tin;
  TNode3D* n[4];
  TElementSurface *a, *b;
};

// Recomputes the circle from the triangle's present nodes and compares without a tolerance, so the
// stored circle must match exactly.
bool SameCircle(const TElementSurface& t) {
  TCircle circle;
  circle.SetCircumCoOrds(t.NodeCoOrd(0), t.NodeCoOrd(1), t.NodeCoOrd(2));
  return circle.R() == t.CircumCircle.R() && circle.P() == t.CircumCircle.P();
}

}  // namespace

TEST(SwapDiagonal, ConvexSquareSwapsAndRelinks) {
  TSquare s;
  TTwoDEdge edge(s.n[0], s.n[2]);
  TSwapDiagonal swap(&edge);
  ASSERT_EQ(swap.Status(), esConvex);
  EXPECT_TRUE(swap.Valid());
  ASSERT_TRUE(swap.Swap());
  // (0,0), (1,0), (0,1) and (1,0), (1,1), (0,1), both anticlockwise.
  EXPECT_TRUE(s.a->HasNode(s.n[0]) && s.a->HasNode(s.n[1]) && s.a->HasNode(s.n[3]));
  EXPECT_TRUE(s.b->HasNode(s.n[1]) && s.b->HasNode(s.n[2]) && s.b->HasNode(s.n[3]));
  EXPECT_EQ(s.a->Orientation(), eoAntiClockwise);
  EXPECT_EQ(s.b->Orientation(), eoAntiClockwise);
  EXPECT_GT(s.a->GetPlane().c, 0);
  EXPECT_GT(s.b->GetPlane().c, 0);
  // The swap reverses the counts: corners 0 and 2 drop from two triangles to one, corners 1 and 3
  // rise from one to two.
  EXPECT_EQ(s.n[0]->Elements.size(), 1u);
  EXPECT_EQ(s.n[2]->Elements.size(), 1u);
  EXPECT_EQ(s.n[1]->Elements.size(), 2u);
  EXPECT_EQ(s.n[3]->Elements.size(), 2u);
  EXPECT_TRUE(s.a->NodesHaveElement());
  EXPECT_TRUE(s.b->NodesHaveElement());
  EXPECT_TRUE(SameCircle(*s.a));
  EXPECT_TRUE(SameCircle(*s.b));
  EXPECT_EQ(s.a->Limits().Maximum.y, 1);
  EXPECT_EQ(s.b->Limits().Minimum.x, 0);
  // The caller owns the returned edge, hence the unique_ptr.
  std::unique_ptr<TTwoDEdge> diagonal(swap.NewDiagonal());
  EXPECT_EQ(diagonal->GetNode(0), s.n[1]);
  EXPECT_EQ(diagonal->GetNode(1), s.n[3]);
}

TEST(SwapDiagonal, RefusalsLeaveTheTinAlone) {
  struct TCase {
    const char* Name;
    TCoOrd C2;
    TSwapEdgeStatus Status;
  };
  // The new diagonal is the line x + y = 1. At 0.4 + 0.4 = 0.8 corner 2 falls short of it, making
  // a reflex corner; at 0.5 + 0.5 = 1 it would give a triangle of no area.
  const TCase cases[] = {{"dart", {0.4, 0.4, 0}, esConcave}, {"on the new diagonal", {0.5, 0.5, 0}, esOnEdge}};
  for (const TCase& c : cases) {
    TSquare s(c.C2);
    TTwoDEdge edge(s.n[0], s.n[2]);
    TSwapDiagonal swap(&edge);
    EXPECT_EQ(swap.Status(), c.Status) << c.Name;
    EXPECT_FALSE(swap.Swap()) << c.Name;
    EXPECT_TRUE(s.a->HasNode(s.n[0]) && s.a->HasNode(s.n[2])) << c.Name;
  }
  TSquare s;
  // Edge 0-1 belongs to triangle a alone, so there is no second triangle to swap with.
  TTwoDEdge boundary(s.n[0], s.n[1]);
  TSwapDiagonal swap(&boundary);
  EXPECT_EQ(swap.Status(), esModelEdge);
  EXPECT_FALSE(swap.Valid());
  EXPECT_FALSE(swap.Swap());
  EXPECT_THROW(delete swap.NewDiagonal(), EArgumentOutOfRange);

  TSwapDiagonal later;
  EXPECT_EQ(later.Status(), esNone);
  EXPECT_FALSE(later.Swap());
  // Given from corner 2 to corner 0, the reverse of the first test; the direction must not change
  // the status.
  TTwoDEdge diagonal(s.n[2], s.n[0]);
  later.SetEdge(&diagonal);
  EXPECT_EQ(later.Status(), esConvex);
}
