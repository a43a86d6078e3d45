// Flow nodes: the pseudo-Laplacian weights (equal where the cells' offsets
// leave them undefined), the node state from its cells capped once, the
// maxima, the water surface, and the stored layouts before and from 1.27.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "tests/flow/FlowModelSupport.h"

namespace FlowNodeTest {

using namespace FlowTest;

// Sum of w_i (a dx_i + b dy_i): what the weights make of a linear field
// that is 0 at the node.
double LinearAtNode(const std::vector<float>& W, const std::vector<float>& Dx, const std::vector<float>& Dy, double a,
                    double b) {
  double sum = 0;
  for (size_t i = 0; i < W.size(); ++i) sum += W[i] * (a * Dx[i] + b * Dy[i]);
  return sum;
}

TEST(FlowNode, PseudoLaplacianWeights) {
  struct TCase {
    const char* Name;
    std::vector<float> Dx, Dy;
    std::vector<float> Weights;  // empty: check only that a linear field is kept
  };
  std::vector<float> sixX, sixY;
  for (int i = 0; i < 6; ++i) {
    sixX.push_back(static_cast<float>(std::cos(i * M_PI / 3)));
    sixY.push_back(static_cast<float>(std::sin(i * M_PI / 3)));
  }
  const float third = 1.0f / 3;
  const TCase cases[] = {
      {"six equal cells around the node", sixX, sixY, std::vector<float>(6, 1.0f / 6)},
      // The weights of two cells always sum to 0 (three values, a value and
      // a gradient, need three cells): equal weights instead.
      {"two cells", {0.6667f, 0.3333f}, {0.3333f, 0.6667f}, {0.5f, 0.5f}},
      {"two cells mirrored in a line through the node", {1, 1}, {0.5f, -0.5f}, {0.5f, 0.5f}},
      {"three cells on one side", {0.5f, 1.5f, 1.0f}, {0.3f, 0.2f, 1.1f}, {}},
      {"four cells of a boundary node", {-1, -0.4f, 0.4f, 1.2f}, {0.3f, 0.8f, 0.7f, 0.2f}, {}},
      // Offsets that do not span the plane: D is 0.
      {"one cell (a corner of the mesh)", {0.4f}, {0.3f}, {1}},
      {"centroids in line with the node", {1, 2, -1}, {0, 0, 0}, {third, third, third}},
      {"centroids in line, oblique", {1, 2, 3}, {0.5f, 1, 1.5f}, {third, third, third}},
  };
  for (const TCase& c : cases) {
    const std::vector<float> w = TUSWNodeFV::PseudoLaplacianWeights(c.Dx, c.Dy);
    ASSERT_EQ(w.size(), c.Dx.size()) << c.Name;
    for (float x : w) EXPECT_TRUE(std::isfinite(x)) << c.Name;
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-6) << c.Name;
    if (!c.Weights.empty()) {
      for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.Weights[i], 1e-6) << c.Name << " " << i;
    } else {
      EXPECT_NEAR(LinearAtNode(w, c.Dx, c.Dy, 1, 0), 0, 1e-5) << c.Name;
      EXPECT_NEAR(LinearAtNode(w, c.Dx, c.Dy, 0, 1), 0, 1e-5) << c.Name;
    }
  }
  // Any cloud of three offsets or more that spans the plane keeps a linear
  // field.
  std::mt19937 engine(3);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<float> dx, dy;
    const int n = 3 + trial % 8;
    for (int i = 0; i < n; ++i) dx.push_back(unit(engine)), dy.push_back(unit(engine));
    const std::vector<float> w = TUSWNodeFV::PseudoLaplacianWeights(dx, dy);
    EXPECT_NEAR(LinearAtNode(w, dx, dy, 0.7, -1.3), 0, 1e-4) << trial;
  }
}

// Every node of a mesh finds its cells; those of three cells or more
// (inside and on the sides) keep a linear field of the centroids.
TEST(FlowNode, NodesOfAMeshKeepALinearField) {
  TFlowModel model(GridSurface(3, 2, 1.5, FlatBed(), 500000, 7000000));
  model.SetDepths([](double, double) { return 1.0; });
  model.Start();
  const auto field = [](const TCoOrd& p) { return 2 * (p.x - 500000) - 3 * (p.y - 7000000) + 5; };
  for (int k = 0; k < model.Nodes.Count(); ++k) {
    const TUSWNodeFV& node = *model.Nodes.Items(k);
    const TNode3D& surfaceNode = *model.Surface->Nodes()->GetNode(k);
    ASSERT_EQ(node.UElement.size(), surfaceNode.Elements.size()) << k;
    double value = 0;
    for (size_t i = 0; i < node.UElement.size(); ++i) {
      const int cell = model.Cells.IndexOf(node.UElement[i]);
      value += node.Weights()[i] * field(model.Surface->Elements()->GetElement(cell)->Centroid());
    }
    if (node.UElement.size() >= 3) {
      EXPECT_NEAR(value, field(surfaceNode.CoOrd), 1e-4) << "node " << k;
    }
  }
}

// The node state is the weighted sum of its cells' states, capped once:
// capping each partial sum would make it depend on the order of the cells.
TEST(FlowNode, StateFromTheCellsIsCappedOnce) {
  // The corner node of one square cut in two: two cells, weights 1/2.
  TFlowModel model(GridSurface(1, 1, 1, FlatBed()));
  model.SetDepths([](double, double) { return 1.0; });
  model.Start();
  TUSWNodeFV& node = *model.Nodes.Items(0);
  ASSERT_EQ(node.UElement.size(), 2u);
  struct TCase {
    TU2D A, B, Expected;
  };
  const TCase cases[] = {
      {{1, 40, 0}, {1, 40, 0}, {1, 30, 0}},
      {{1, 40, 0}, {1, -40, 0}, {1, 0, 0}},
      {{1, -40, 0}, {1, 40, 0}, {1, 0, 0}},
      {{2, 3, -1}, {1, 1, 1}, {1.5f, 2, 0}},
      {{0.0015f, 0, 0}, {0.0001f, 0, 0}, {0.0008f, 0, 0}},
  };
  for (const TCase& c : cases) {
    // Cells store their states through the cap as well; set them as given.
    for (int i = 0; i < 2; ++i) {
      const TU2D& U = i == 0 ? c.A : c.B;
      node.UElement[static_cast<size_t>(i)]->Seth(U.h);
      node.UElement[static_cast<size_t>(i)]->Setuh(U.uh);
      node.UElement[static_cast<size_t>(i)]->Setvh(U.vh);
    }
    node.SetU();
    EXPECT_FLOAT_EQ(node.h(), c.Expected.h);
    EXPECT_FLOAT_EQ(node.uh(), c.Expected.uh);
    EXPECT_FLOAT_EQ(node.vh(), c.Expected.vh);
  }
}

TEST(FlowNode, MaximaOfDepthAndSpeed) {
  struct TStep {
    TU2D U;  // written past the cap
    float MaxDepth;
    float MaxVelSpeed;
  };
  // Depth 0.04 is too shallow for the speed record, 0.05 is not; a speed
  // above the cap is never recorded; a slower state does not replace a
  // faster one; the deepest state is kept.
  const TStep steps[] = {
      {{0.04f, 0.2f, 0}, 0.04f, 0},     {{0.05f, 0.1f, 0}, 0.05f, 2},   {{0.06f, 0.06f, 0}, 0.06f, 2},
      {{0.5f, 15.5f, 0}, 0.5f, 2},      {{0.5f, 3, 4}, 0.5f, 10},       {{0.3f, 0, 0}, 0.5f, 10},
      {{0.1f, 0, -1.2f}, 0.5f, 12},
  };
  TUSWNodeFV node;
  node.InitialiseResults();
  for (const TStep& s : steps) {
    node.Seth(s.U.h);
    node.Setuh(s.U.uh);
    node.Setvh(s.U.vh);
    node.SetMaxValues();
    EXPECT_FLOAT_EQ(node.MaxDepth.U.h, s.MaxDepth) << s.U.h;
    EXPECT_FLOAT_EQ(TUSWNode::RecordedSpeed(node.MaxVel.U), s.MaxVelSpeed) << s.U.h;
    EXPECT_EQ(node.MaxDepth.Time, 0);
  }
  node.InitialiseResults();
  EXPECT_EQ(node.U(), TU2D{});
  EXPECT_EQ(node.MaxDepth.U, TU2D{});
  EXPECT_EQ(node.MaxVel.U, TU2D{});
}

TEST(FlowNode, BedAndWaterSurface) {
  TNode3D surfaceNode({1, 2, 100.5});
  TUSWNodeFV node(7);
  EXPECT_EQ(node.Index, 7);
  node.SetU({0.5f, 0, 0});
  node.SetElev(surfaceNode);
  EXPECT_FLOAT_EQ(node.Elev, 100);
  EXPECT_FLOAT_EQ(node.hElev(), 100.5f);
  node.Seth(-0.2f);
  EXPECT_FLOAT_EQ(node.hElev(), 100);
  EXPECT_FLOAT_EQ(node.DeltaH(), -0.2f);
  // A trace of negative depth shows as no water, so the bed taken back
  // from the water surface is the bed it was drawn from.
  surfaceNode.CoOrd.z = node.hElev();
  node.SetElev(surfaceNode);
  EXPECT_FLOAT_EQ(node.Elev, 100);
}

TEST(FlowNode, StoredLayoutsAtTheMaximaGate) {
  struct TCase {
    int Minor;
    const char* Model;   // model data: the state, then from 1.27 the maxima
    const char* Result;  // a result record's node block
  };
  // State (2, 1, -1); deepest (t 0, (3, 0, 0)); fastest (t 0, (1, 2, 0)).
  const char* maxima = "00000000" "00004040" "00000000" "00000000" "00000000" "0000803f" "00000040" "00000000";
  const TCase cases[] = {
      {26, "0000000000000040" "0000803f" "000080bf", "0000000000000040" "0000803f" "000080bf"},
      {27, "00000040" "0000803f" "000080bf", "00000040" "0000803f" "000080bf"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Minor);
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    const QByteArray tail = c.Minor >= 27 ? QByteArray(maxima) : QByteArray();
    TVersionScope scope(version);
    TFileVerify verify(version);
    TUSWNodeFV node;
    node.SetU({2, 1, -1});
    node.MaxDepth.U = {3, 0, 0};
    node.MaxVel.U = {1, 2, 0};
    TMemoryStream model, result;
    node.StreamData(rwWrite, model);
    EXPECT_EQ(node.H0, 2);
    node.WriteResults(verify, result);
    EXPECT_EQ(StreamBytes(model).toHex(), QByteArray(c.Model) + tail);
    EXPECT_EQ(StreamBytes(result).toHex(), QByteArray(c.Result) + tail);

    TUSWNodeFV back;
    model.SetPosition(0);
    back.StreamData(rwRead, model);
    EXPECT_EQ(back.U(), (TU2D{2, 1, -1}));
    EXPECT_EQ(back.H0, 2);
    EXPECT_EQ(back.MaxDepth.U.h, c.Minor >= 27 ? 3 : 0);
    TUSWNodeFV fromResult;
    result.SetPosition(0);
    fromResult.ReadResults(verify, result);
    EXPECT_EQ(fromResult.U(), (TU2D{2, 1, -1}));
    EXPECT_EQ(fromResult.H0, 0) << "a result record leaves H0";
    EXPECT_EQ(fromResult.MaxVel.U.uh, c.Minor >= 27 ? 2 : 0);
    EXPECT_EQ(result.Position(), result.Size());
  }
}

}  // namespace FlowNodeTest
