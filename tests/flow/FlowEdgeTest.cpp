// Faces: geometry, the gradient integral over the diamond, the flux from a
// boundary, the default boundary or the Riemann solver, a boundary on a face
// between two cells, and the stored default boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Exceptions.h"
#include "flow/FDBoundary.h"
#include "tests/flow/FlowModelSupport.h"

namespace FlowEdgeTest {

using namespace FlowTest;

std::shared_ptr<TSurface3DTin> Triangles(const std::vector<TCoOrd>& Nodes, const std::vector<std::array<int, 3>>& Corners) {
  auto surface = std::make_shared<TSurface3DTin>();
  for (const TCoOrd& p : Nodes) surface->Nodes()->AddData(p);
  for (const auto& t : Corners)
    surface->Elements()->Add(surface->Nodes()->GetNode(t[0]), surface->Nodes()->GetNode(t[1]),
                             surface->Nodes()->GetNode(t[2]));
  surface->SetDataIndex();
  return surface;
}

void ExpectVector(const TVector2& Actual, double x, double y, const char* What) {
  EXPECT_NEAR(Actual.x, x, 1e-6) << What;
  EXPECT_NEAR(Actual.y, y, 1e-6) << What;
}

TEST(FlowEdge, GeometryOfAFace) {
  // One cell above the face (0, 0)-(2, 0).
  TFlowModel one(Triangles({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}));
  one.Start();
  const TFVEdge& edge = *one.Cell(0).Edge[0].Edge;
  EXPECT_TRUE(edge.OnBoundary());
  EXPECT_FLOAT_EQ(edge.L, 2);
  ExpectVector(edge.t, 1, 0, "t");
  ExpectVector(edge.n, 0, -1, "n");
  ExpectVector(edge.r[0], 0, -1.0 / 3, "r");
  ExpectVector(edge.Vector[0], 1, -1.0 / 3, "C -> N1");
  ExpectVector(edge.Vector[1], -2, 0, "N1 -> N0");
  ExpectVector(edge.Vector[2], 1, 1.0 / 3, "N0 -> C");
  EXPECT_FLOAT_EQ(edge.Area, 1.0f / 3);
  EXPECT_EQ(edge.CoOrds()[1].x, 2);

  // Two cells: the diamond's diagonals.
  TFlowModel two(Triangles({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -2, 0}}, {{0, 1, 2}, {1, 0, 3}}));
  two.Start();
  const TFVEdge& shared = *two.Cell(0).Edge[0].Edge;
  ASSERT_FALSE(shared.OnBoundary());
  EXPECT_EQ(shared.UElement[1], &two.Cell(1));
  ExpectVector(shared.Vector[0], 2, 0, "N0 -> N1");
  ExpectVector(shared.Vector[1], 0, -1, "C0 -> C1");
  ExpectVector(shared.r[1], 0, 2.0 / 3, "r of the second cell");
  EXPECT_FLOAT_EQ(shared.Area, 1.0f / 3 + 2.0f / 3);
  EXPECT_EQ(two.Cell(1).Edge[0].Edge, &shared);
  EXPECT_EQ(two.Cell(1).Edge[0].Sign, -1);

  // A face shorter than 1e-4 has no direction and carries nothing.
  TFlowModel skinny(Triangles({{0, 0, 0}, {5e-5, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  skinny.SetDepths([](double, double) { return 1.0; });
  skinny.Start();
  const TFVEdge& tiny = *skinny.Cell(0).Edge[0].Edge;
  EXPECT_TRUE(std::isnan(tiny.n.x) && std::isnan(tiny.t.y));
  skinny.Cells.Edges.SetEDotNL();
  EXPECT_EQ(tiny.EDotNL, TU2D{});
}

// The gradient integral over the diamond: zero for equal states, and for a
// linear field sampled at the nodes and centroids its gradient times the
// area, whichever cell made the face.
TEST(FlowEdge, GradientIntegralOverTheDiamond) {
  const std::vector<TCoOrd> nodes{{0, 0, 0}, {2, 0, 0}, {1.2, 1.3, 0}, {0.7, -1.6, 0}};
  for (const auto& corners : {std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 0, 3}},
                              std::vector<std::array<int, 3>>{{1, 0, 3}, {0, 1, 2}}}) {
    TFlowModel model(Triangles(nodes, corners));
    model.Start();
    const TFVEdge& shared = *model.Cell(0).Edge[0].Edge;
    const auto set = [&](const std::function<float(double, double)>& F) {
      for (int k = 0; k < model.Nodes.Count(); ++k) {
        const TCoOrd& p = model.Surface->Nodes()->GetNode(k)->CoOrd;
        model.Nodes.Items(k)->Seth(F(p.x, p.y));
      }
      for (int k = 0; k < model.Cells.Count(); ++k) {
        const TCoOrd c = model.Surface->Elements()->GetElement(k)->Centroid();
        model.Cell(k).Seth(F(c.x, c.y));
      }
      for (int i = 0; i < model.Cells.Edges.Count(); ++i) model.Cells.Edges.Items(i)->SetDeltaUArea();
    };
    set([](double, double) { return 1.5f; });
    EXPECT_TRUE(shared.DeltaUArea.IsZero());
    EXPECT_EQ(shared.DeltaUArea.x.h, 0);
    set([](double x, double y) { return static_cast<float>(2 + 0.3 * x - 0.7 * y); });
    EXPECT_NEAR(shared.DeltaUArea.x.h, 0.3 * shared.Area, 1e-6);
    EXPECT_NEAR(shared.DeltaUArea.y.h, -0.7 * shared.Area, 1e-6);
    for (const auto& entry : model.Cell(0).Edge)
      if (entry.Edge->OnBoundary()) {
        EXPECT_NEAR(entry.Edge->DeltaUArea.x.h, 0.3 * entry.Edge->Area, 1e-6);
        EXPECT_NEAR(entry.Edge->DeltaUArea.y.h, -0.7 * entry.Edge->Area, 1e-6);
      }
    // The cell's gradient is then the field's.
    model.Cells.Active = {&model.Cell(0), &model.Cell(1)};
    model.Cells.SetDeltaU();
    EXPECT_NEAR(model.Cell(0).DeltaU().x.h, 0.3, 1e-6);
    EXPECT_NEAR(model.Cell(1).DeltaU().y.h, -0.7, 1e-6);
    model.Cells.Active.clear();
  }
}

std::unique_ptr<TFDListBoundaryHead> HeadList(float Head, double Start, double End) {
  auto list = std::make_unique<TFDListBoundaryHead>();
  static_cast<TSWBoundaryH*>(list->GetBoundary(0))->Fh = Head;
  list->TimeLimits.Add({Start, End});
  return list;
}

TEST(FlowEdge, FluxFromBoundaryDefaultOrSolver) {
  // One square cut in two; still water 1.5 m deep.
  TFlowModel model(GridSurface(1, 1, 2, FlatBed()));
  model.SetDepths([](double, double) { return 1.5; });
  model.Start();
  TListEdgeFV& edges = model.Cells.Edges;
  TFVEdge* inner = nullptr;
  TFVEdge* outer = nullptr;
  for (int i = 0; i < edges.Count(); ++i) (edges.Items(i)->OnBoundary() ? outer : inner) = edges.Items(i);
  const float p = 4.905f * 1.5f * 1.5f;
  const auto expect = [](const TU2D& Actual, const TU2D& Expected, const char* What) {
    EXPECT_NEAR(Actual.h, Expected.h, 1e-5) << What;
    EXPECT_NEAR(Actual.uh, Expected.uh, 1e-4) << What;
    EXPECT_NEAR(Actual.vh, Expected.vh, 1e-4) << What;
  };
  edges.SetEDotNL();
  // Still water: only its pressure, inside and at the wall of the extent.
  expect(inner->EDotNL, inner->L * TU2D{0, p * inner->n.x, p * inner->n.y}, "between the cells");
  expect(outer->EDotNL, outer->L * TU2D{0, p * outer->n.x, p * outer->n.y}, "default wall");
  // A head list on the outer face: its flux while the boundary time lies in
  // its window, the default outside it.
  const auto head = HeadList(2, 10, 20);
  outer->AddBoundary(head.get());
  const TU2D U{1.5f, 0, 0};
  for (const float time : {10.0f, 15.0f, 20.0f, 25.0f}) {
    edges.BoundaryTime = time;
    edges.SetEDotNL();
    const TSWBoundary& applying = time <= 20 ? *head->GetBoundary(0) : edges.BoundaryDefault();
    expect(outer->EDotNL, outer->L * applying.EDotN(outer->n, outer->t, U), "head window");
    EXPECT_LT(outer->EDotNL.h, time <= 20 ? -0.1f : 1e-6f) << time;
  }
  // An outfall as the default.
  edges.SetBoundaryDefaultType(swbOutfall);
  EXPECT_EQ(edges.BoundaryDefaultType(), swbOutfall);
  edges.SetBoundaryDefaultType(0);
  EXPECT_EQ(edges.BoundaryDefaultType(), swbOutfall) << "a type without a boundary changes nothing";
  edges.SetEDotNL();
  expect(outer->EDotNL, outer->L * TSWBoundaryOutfall().EDotN(outer->n, outer->t, U), "default outfall");
  // A face with a cell outside the computation carries nothing.
  model.Cell(1).Active = false;
  edges.SetEDotNL();
  EXPECT_EQ(inner->EDotNL, TU2D{});
  EXPECT_EQ(inner->EDotNLSecond, TU2D{});
}

// A boundary laid on a face between two cells acts on the first cell only:
// an inflow feeds the first cell and does not drain the second, which meets
// a wall there.
TEST(FlowEdge, ABoundaryBetweenTwoCellsActsOnTheFirst) {
  for (const float second : {0.0f, 0.8f}) {
    TFlowModel model(GridSurface(1, 1, 2, FlatBed()));
    model.SetNodes([&](double x, double y) {
      // Node depths that give the first cell 1 m and the second `second`.
      const bool shared = (x == y);
      if (shared) return TU2D{static_cast<float>((1 + second) / 2), 0, 0};
      return TU2D{x > y ? 1.0f : second, 0, 0};
    });
    auto inflow = std::make_unique<TFDListBoundaryQ>();
    static_cast<TSWBoundaryQ*>(inflow->GetBoundary(0))->Fq = -0.5f;
    TFVEdge* inner = nullptr;
    model.Start([&](TListEdgeFV& Edges) {
      for (int i = 0; i < Edges.Count(); ++i)
        if (!Edges.Items(i)->OnBoundary()) (inner = Edges.Items(i))->AddBoundary(inflow.get());
      // The start states of the two cells, before the run takes them.
      inner->UElement[0]->SetU({1, 0, 0});
      inner->UElement[1]->SetU({second, 0, 0});
    });
    ASSERT_NE(inner, nullptr);
    TUSWElementFV& first = *inner->UElement[0];
    TUSWElementFV& other = *inner->UElement[1];
    const double before = first.Volume(), otherBefore = other.Volume();
    for (int i = 0; i < 10; ++i) model.Step(0.01);
    EXPECT_NEAR(first.Volume() - before, 0.5 * inner->L * 0.1, 1e-3) << second;
    EXPECT_NEAR(other.Volume(), otherBefore, 1e-5) << second;
    EXPECT_GE(other.h(), 0) << second;
    EXPECT_NEAR(other.uh(), 0, 1e-2) << second;
    EXPECT_NEAR(other.vh(), 0, 1e-2) << second;
  }
}

TEST(FlowEdge, StoredDefaultBoundary) {
  struct TCase {
    int Minor;
    int Type;
    const char* Hex;
  };
  const TCase cases[] = {
      {25, swbNoFlow, ""},
      {26, swbNoFlow, "04000000"},
      {27, swbOutfall, "05000000"},
      // A flux record stores its start time and discharge.
      {27, swbFlux, "01000000" "00000000" "00000000"},
  };
  for (const TCase& c : cases) {
    TFileVerify verify(TFileVersion::Create(1, c.Minor));
    TListEdgeFV edges;
    edges.SetBoundaryDefaultType(c.Type);
    TMemoryStream stream;
    edges.StreamData(rwWrite, verify, stream);
    EXPECT_EQ(StreamBytes(stream).toHex(), QByteArray(c.Hex)) << c.Minor << " " << c.Type;
    stream.SetPosition(0);
    TListEdgeFV back;
    back.StreamData(rwRead, verify, stream);
    EXPECT_EQ(back.BoundaryDefaultType(), c.Minor >= 26 ? c.Type : swbNoFlow);
    // The cell list stores its faces' data from 1.27 only.
    TListUSWNodeFV nodes;
    TListUSWElementFV cells(true, &nodes);
    cells.Edges.SetBoundaryDefaultType(c.Type);
    TMemoryStream cellStream;
    cells.StreamData(rwWrite, verify, cellStream);
    EXPECT_EQ(StreamBytes(cellStream).toHex(), c.Minor >= 27 ? QByteArray(c.Hex) : QByteArray());
  }
  for (const char* hex : {"09000000", "00000000", "ffffffff"}) {
    TMemoryStream stream = StreamOf(hex);
    TListEdgeFV edges;
    try {
      edges.StreamData(rwRead, TFileVerify(), stream);
      ADD_FAILURE() << hex;
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The file holds a default flow boundary of an unknown type")))
          << e.Message().toStdString();
    }
    EXPECT_EQ(edges.BoundaryDefaultType(), swbNoFlow);
  }
}

}  // namespace FlowEdgeTest
