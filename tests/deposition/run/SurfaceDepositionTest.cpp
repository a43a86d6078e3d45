// The deposition surface and the surface array: which surface runs deposit
// on as surfaces come and go, the pre-run elevations and a stored raise laid
// over them, embankments merged with their break lines, and the run's
// progress range.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "core/UIControls.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "exchange/FileImportCSV.h"
#include "surface/BreakLine.h"
#include "surface/BreakLineList.h"
#include "tests/support/TempDir.h"

namespace SurfaceDepositionTest {

struct TParams {
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
  TVectorSlopeArray Slopes;
  TListRaiseElev Raises;
  TVecParams Params{&Materials, &Raises, &Slopes};
};

// Side x Side nodes Spacing apart from (X0, Y0), two triangles a cell.
template <class TGround>
void Grid(TSurface& Surface, int Side, double Spacing, double X0, double Y0, TGround Ground) {
  TListNodeSurface& nodes = *Surface.Nodes();
  for (int j = 0; j < Side; ++j)
    for (int i = 0; i < Side; ++i) {
      const double x = X0 + i * Spacing, y = Y0 + j * Spacing;
      nodes.AddData({x, y, Ground(x, y)});
    }
  const auto at = [&nodes, Side](int i, int j) { return nodes.GetNode(j * Side + i); };
  for (int j = 0; j + 1 < Side; ++j)
    for (int i = 0; i + 1 < Side; ++i) {
      Surface.Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      Surface.Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
}

// Which of the original surfaces (by their first position) the array now
// names as the deposition surface; -1 for none.
int Original(const TArraySurfaceDeposition& Array, const std::vector<ISurfacePtr>& Made) {
  const ISurfacePtr td = Array.GetSurface(Array.SurfaceTDIndex);
  for (std::size_t i = 0; i < Made.size(); ++i)
    if (Made[i] == td) return static_cast<int>(i);
  return -1;
}

TEST(SurfaceArrayDeposition, TheDepositionSurfaceStays) {
  TParams p;
  struct TRow {
    int TD;      // the deposition surface among four
    int Remove;  // the surface removed
    int Expect;  // the original surface that is the deposition surface after
  };
  const TRow rows[] = {
      {2, 0, 2},  // a surface before it goes: still the same surface
      {2, 1, 2}, {2, 3, 2},  // after it
      {3, 3, 2},  // the last, itself: the new last surface
      {0, 0, 1},  // the first, itself: the surface now at its place
      {2, 9, 2},  // outside the array: nothing
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.TD << " " << row.Remove);
    TArraySurfaceDeposition array(nullptr, &p.Params);
    EXPECT_EQ(array.SurfaceTDIndex, -1);
    EXPECT_EQ(array.SurfaceTD(), nullptr);
    std::vector<ISurfacePtr> made;
    for (int i = 0; i < 4; ++i) made.push_back(array.Add());
    EXPECT_EQ(array.SurfaceTDIndex, 0);  // the first surface added
    ASSERT_NE(array.GetSurfaceModel(3), nullptr);
    array.SurfaceTDIndex = row.TD;
    array.Remove(row.Remove);
    EXPECT_EQ(Original(array, made), row.Expect);
    EXPECT_EQ(array.SurfaceTD(), dynamic_cast<TSurfaceDeposition*>(made[static_cast<std::size_t>(row.Expect)].get()));
  }

  // Moving surfaces keeps it; removing all clears it; bad indices answer
  // nullptr.
  TArraySurfaceDeposition array(nullptr, &p.Params);
  std::vector<ISurfacePtr> made;
  for (int i = 0; i < 3; ++i) made.push_back(array.Add());
  array.SurfaceTDIndex = 1;
  array.SetActiveIndex(1);
  array.MoveUp();
  EXPECT_EQ(Original(array, made), 1);
  array.MoveDown();
  array.MoveDown();
  EXPECT_EQ(Original(array, made), 1);
  array.SetActiveIndex(2);
  array.MoveDown();
  EXPECT_EQ(Original(array, made), 1);
  EXPECT_EQ(array.GetSurfaceModel(-1), nullptr);
  EXPECT_EQ(array.GetSurfaceModel(3), nullptr);
  array.RemoveAll();
  EXPECT_EQ(array.SurfaceTDIndex, -1);
  EXPECT_EQ(array.SurfaceTD(), nullptr);
}

// A 5 x 5 node grid of 10 m, z = 100 + x / 10.
std::shared_ptr<TSurfaceDeposition> Terrain(TParams& P) {
  auto surface = std::make_shared<TSurfaceDeposition>(&P.Params);
  Grid(*surface, 5, 10, 0, 0, [](double x, double) { return 100 + x / 10; });
  return surface;
}

TEST(SurfaceDeposition, PreRunValuesAndStoredRaise) {
  TParams p;
  auto surface = Terrain(p);
  TListNodeSurface& nodes = *surface->Nodes();
  nodes.ElevationsToValues(QStringLiteral("before"));
  surface->InitialiseRunValueArray();
  const int pre = surface->DepositionResults->SurfaceValueIndex;
  ASSERT_EQ(pre, 1);
  EXPECT_EQ(nodes.ValueIndex(), pre);
  EXPECT_FALSE(surface->ValueIndexValid(pre));
  EXPECT_FALSE(surface->DeleteValue(pre));
  nodes.ElevationsToValues(QStringLiteral("after"));
  EXPECT_TRUE(surface->DeleteValue(2));  // above: stays
  EXPECT_EQ(surface->DepositionResults->SurfaceValueIndex, 1);
  EXPECT_TRUE(surface->DeleteValue(0));  // below: moves down
  EXPECT_EQ(surface->DepositionResults->SurfaceValueIndex, 0);

  // A run raised every node by 10; the stored raise covers the cells of
  // [10, 30] x [10, 30] at 150 with one node between grid nodes.
  for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z += 10;
  TSurface raise;
  Grid(raise, 3, 10, 10, 10, [](double, double) { return 150.0; });
  // Showing a stored raise changes elevations only: the surface's nodes
  // keep their order (row by row here, not sorted by x), so a project saved
  // after it is stored as before.
  std::vector<const TNode3D*> order;
  for (int i = 0; i < nodes.Count(); ++i) order.push_back(nodes.GetNode(i));
  ASSERT_GT(nodes.GetNode(1)->CoOrd.x, nodes.GetNode(5)->CoOrd.x) << "a sort by x would swap these two";
  surface->SetDTMElevations(nullptr, &raise);
  for (int i = 0; i < nodes.Count(); ++i) ASSERT_EQ(nodes.GetNode(i), order[static_cast<size_t>(i)]) << i;
  for (int i = 0; i < nodes.Count(); ++i) {
    const TCoOrd& c = nodes.GetNode(i)->CoOrd;
    const bool inside = c.x >= 10 && c.x <= 30 && c.y >= 10 && c.y <= 30;
    EXPECT_DOUBLE_EQ(c.z, inside ? 150 : 100 + c.x / 10) << c.x << " " << c.y;
  }
  surface->SetPreRunElevations();
  for (int i = 0; i < nodes.Count(); ++i)
    EXPECT_DOUBLE_EQ(nodes.GetNode(i)->CoOrd.z, 100 + nodes.GetNode(i)->CoOrd.x / 10);

  // Clearing the results forgets the pre-run set.
  surface->ClearDepositionResults();
  EXPECT_EQ(surface->DepositionResults->SurfaceValueIndex, -1);
  EXPECT_FALSE(surface->HasDepositionResults());
  EXPECT_TRUE(surface->ValueIndexValid(0));
}

// The ground of a deposition surface is where its results were deposited:
// with a pre-run set, those elevations, read at a plan point as the plane of
// its triangle; clearing the results puts the nodes back on it before the
// set is forgotten (a run after it deposits from the ground, not on the
// deposit). Without a set the ground is the surface as it stands.
TEST(SurfaceDeposition, GroundIsWhereTheResultsWereDeposited) {
  TParams p;
  auto surface = Terrain(p);
  TListNodeSurface& nodes = *surface->Nodes();
  const TCoOrd at(17.5, 22.5, 0);  // z = 101.75 on the plane 100 + x / 10
  EXPECT_DOUBLE_EQ(surface->GroundElevation(at), 101.75);
  EXPECT_DOUBLE_EQ(surface->GroundElevationMin(), 100);
  surface->InitialiseRunValueArray();
  // A deposit: 3.29 on the nodes of x <= 20, 1.5 elsewhere.
  for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z += nodes.GetNode(i)->CoOrd.x <= 20 ? 3.29 : 1.5;
  surface->DepositionResults->Add(std::make_unique<TRaiseFill>(nullptr, surface->EmbankmentResults.get(), &p.Materials));
  ASSERT_TRUE(surface->HasDepositionResults());
  EXPECT_NEAR(surface->Elevation(at), 101.75 + 3.29, 1e-12) << "the surface shows the deposit";
  EXPECT_DOUBLE_EQ(surface->GroundElevation(at), 101.75);
  EXPECT_DOUBLE_EQ(surface->GroundElevationMin(), 100);
  EXPECT_TRUE(std::isnan(surface->GroundElevation(TCoOrd(55, 5, 0)))) << "outside the terrain";

  surface->ClearDepositionResults();
  for (int i = 0; i < nodes.Count(); ++i)
    EXPECT_EQ(nodes.GetNode(i)->CoOrd.z, 100 + nodes.GetNode(i)->CoOrd.x / 10) << i;
  EXPECT_EQ(surface->DepositionResults->SurfaceValueIndex, -1);
  EXPECT_DOUBLE_EQ(surface->GroundElevation(at), 101.75);
  // Cleared again without a set: nothing moves.
  nodes.GetNode(0)->CoOrd.z = 90;
  surface->ClearDepositionResults();
  EXPECT_EQ(nodes.GetNode(0)->CoOrd.z, 90);
  EXPECT_DOUBLE_EQ(surface->GroundElevationMin(), 90);
}

// Each run without results takes a pre-run set of the nodes; the set of
// results cleared since is replaced by it while it is still the last set
// (runs again add no set each), and stays when the user added a set after
// it or renamed it. A set of the user's deleted below it, or the cleared
// set itself, never makes another set go. Rows: what the user does after
// the clearing, the sets then (by name), and the nodes' value at the last
// set afterwards.
TEST(SurfaceDeposition, ARunAfterClearedResultsTakesThePlaceOfTheirSet) {
  struct TRow {
    const char* Name;
    std::function<void(TSurfaceDeposition&)> After;
    QStringList Sets;
  };
  const QString run = QStringLiteral("Deposition Surface");
  const QString user = QStringLiteral("user");
  const TRow rows[] = {
      {"nothing", [](TSurfaceDeposition&) {}, {user, run}},
      {"a set added after it", [&](TSurfaceDeposition& S) { S.Nodes()->ElevationsToValues(QStringLiteral("later")); },
       {user, run, QStringLiteral("later"), run}},
      {"renamed", [](TSurfaceDeposition& S) { S.Nodes()->ValueArray->SetDescriptor(1, QStringLiteral("kept")); },
       {user, QStringLiteral("kept"), run}},
      {"the user's set below it deleted", [](TSurfaceDeposition& S) { ASSERT_TRUE(S.DeleteValue(0)); }, {run}},
      {"the cleared set deleted", [](TSurfaceDeposition& S) { ASSERT_TRUE(S.DeleteValue(1)); }, {user, run}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TParams p;
    auto surface = Terrain(p);
    TListNodeSurface& nodes = *surface->Nodes();
    nodes.ElevationsToValues(user);
    surface->InitialiseRunValueArray();
    // A deposit of 2 m, cleared: the nodes back on the ground.
    for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z += 2;
    surface->DepositionResults->Add(std::make_unique<TRaiseFill>(nullptr, surface->EmbankmentResults.get(), &p.Materials));
    surface->ClearDepositionResults();
    // The ground moved by an edit: the new set holds the edit.
    nodes.GetNode(3)->CoOrd.z = 95;
    row.After(*surface);

    surface->InitialiseRunValueArray();
    QStringList sets;
    for (int i = 0; i < nodes.ValueCount(); ++i) sets << nodes.ValueArray->GetDescriptor(i);
    EXPECT_EQ(sets, row.Sets);
    const int pre = surface->DepositionResults->SurfaceValueIndex;
    EXPECT_EQ(pre, nodes.ValueCount() - 1);
    EXPECT_EQ(nodes.ValueIndex(), pre);
    EXPECT_EQ(surface->Elements()->ValueIndex(), pre);
    for (int i = 0; i < nodes.Count(); ++i) {
      const TNode3D* node = nodes.GetNode(i);
      EXPECT_EQ(node->ValueArray.Count(), nodes.ValueCount()) << i;
      EXPECT_EQ(node->ValueArray.GetValue(pre), node->CoOrd.z) << i;
      // The user's first set keeps the first ground wherever it stays.
      if (sets.first() == user) {
        EXPECT_EQ(node->ValueArray.GetValue(0), 100 + node->CoOrd.x / 10) << i;
      }
    }
  }
}

// Embankments merge when their last stage has a surface with triangles; the
// break line of the merged one stays an edge chain of the triangulation.
TEST(SurfaceDeposition, MergeEmbankments) {
  TParams p;
  auto surface = Terrain(p);
  const int before = surface->Nodes()->Count();
  auto wall = std::make_shared<TSurface>();
  Grid(*wall, 3, 5, 12, 13, [](double, double) { return 110.0; });
  TBreakLine* crest = wall->AddBreakLine(bltCrest, false);
  crest->Add(wall->Nodes()->GetNodeSurface(0));
  crest->Add(wall->Nodes()->GetNodeSurface(4));
  crest->Add(wall->Nodes()->GetNodeSurface(8));

  TArrayEmbankmentFill& fills = *surface->EmbankmentResults;
  fills.Add();                                      // no stage
  fills.Add()->Add();                               // a stage without surface
  fills.Add()->Add()->Embankment = std::make_shared<TSurface>();  // an empty surface
  fills.Add()->Add()->Embankment = wall;
  surface->MergeEmbankments(nullptr);

  EXPECT_EQ(surface->Nodes()->Count(), before + 9);
  ASSERT_EQ(surface->GetBreakLines()->Count(), 1);
  const TBreakLine* copied = surface->GetBreakLines()->Items(0);
  ASSERT_EQ(copied->Count(), 3);
  for (int k = 0; k + 1 < copied->Count(); ++k) {
    const TNode3D* a = copied->Node(k);
    const TNode3D* b = copied->Node(k + 1);
    bool edge = false;
    for (int t = 0; t < surface->Elements()->Count() && !edge; ++t) {
      const TElementSurface* e = surface->Elements()->GetElement(t);
      int corners = 0;
      for (int c = 0; c < 3; ++c) corners += e->Node(c) == a || e->Node(c) == b;
      edge = corners == 2;
    }
    EXPECT_TRUE(edge) << k;
  }
  EXPECT_DOUBLE_EQ(surface->Elevation(TCoOrd(17, 18, 0)), 110);
}

// Nodes added to the deposition surface after a run hold no elevation from
// before it: each gets the ground where it lies, the plane of the ground's
// triangle there through its corners' pre-run elevations (off the terrain,
// its own elevation), whichever way it came in, and keeps it when shown,
// written, cleared, or once the terrain is triangulated again with it. The
// ground is five nodes, not one plane, so the triangle matters:
//   A (0, 0) 100, B (40, 3) 104.2, C (37, 41) 99.1, D (-2, 38) 102.7,
//   E (19.3, 17.9) 96.35; triangles A B E, B C E, C D E, D A E.
// The grounds below are the barycentric weights of the point in its
// triangle (worked out apart, with python) times the corners' elevations.
TEST(SurfaceDeposition, NodesAddedOverResultsStandOnTheGround) {
  struct TRow {
    const char* Name;
    TCoOrd At;  // where the node is added, at the deposit's elevation
    double Ground;
    std::function<void(TListNodeSurface&, const TCoOrd&)> Add;
  };
  TTempDir dir;
  const QString csv = dir.File(QStringLiteral("nodes.csv"));
  const TRow rows[] = {
      // A B E: 0.011244 A + 0.382465 B + 0.606291 E.
      {"added in the view", {27.0, 12.0, 103.791}, 99.39339006230057,
       [](TListNodeSurface& Nodes, const TCoOrd& At) { Nodes.AddCoOrd(At); }},
      // B C E: 0.286090 B + 0.349036 C + 0.364874 E.
      {"pasted", {31.4, 21.7, 104.02}, 99.55565440086265,
       [](TListNodeSurface& Nodes, const TCoOrd& At) {
         Nodes.ClipboardPaste(Nodes.Count(), QStringLiteral("%1\t%2\t%3\r\n").arg(At.x).arg(At.y).arg(At.z), nullptr);
       }},
      // D A E: 0.359399 D + 0.157761 A + 0.482839 E.
      {"imported from a comma-separated file", {8.6, 22.3, 103.2}, 99.20801482059282,
       [&csv](TListNodeSurface& Nodes, const TCoOrd& At) {
         QFile out(csv);
         ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
         out.write(QStringLiteral("%1,%2,%3\r\n").arg(At.x).arg(At.y).arg(At.z).toLatin1());
         out.close();
         TFileImportCSV import(csv, &Nodes, nullptr);
         ASSERT_TRUE(import.Import(nullptr));
       }},
      // C D E: 0.167339 C + 0.439526 D + 0.393135 E; the row typed field by
      // field, the coordinate known only at the end.
      {"typed in the grid", {12.9, 30.6, 103.5}, 99.60117126680821,
       [](TListNodeSurface& Nodes, const TCoOrd& At) {
         const int row = Nodes.Count() + 1;
         Nodes.StringToField(row, 0, QString::number(At.x));
         Nodes.StringToField(row, 1, QString::number(At.y));
         Nodes.StringToField(row, 2, QString::number(At.z));
       }},
      // Off the terrain nothing was deposited: its own elevation.
      {"off the terrain", {55.2, 20.1, 97.3}, 97.3,
       [](TListNodeSurface& Nodes, const TCoOrd& At) { Nodes.AddCoOrd(At); }},
  };
  const TCoOrd ground[] = {{0, 0, 100.0}, {40, 3, 104.2}, {37, 41, 99.1}, {-2, 38, 102.7}, {19.3, 17.9, 96.35}};
  for (const bool triangulated : {false, true}) {
    for (const TRow& row : rows) {
      SCOPED_TRACE(testing::Message() << row.Name << (triangulated ? ", triangulated again" : ""));
      TParams p;
      auto surface = std::make_shared<TSurfaceDeposition>(&p.Params);
      TListNodeSurface& nodes = *surface->Nodes();
      for (const TCoOrd& c : ground) nodes.AddData(c);
      // The basin's nodes (a triangulation sorts the list).
      std::vector<TNode3D*> basin;
      for (int i = 0; i < nodes.Count(); ++i) basin.push_back(nodes.GetNode(i));
      const auto node = [&basin](int I) { return basin[static_cast<size_t>(I)]; };
      for (const auto& [a, b, c] : {std::array{0, 1, 4}, std::array{1, 2, 4}, std::array{2, 3, 4}, std::array{3, 0, 4}})
        surface->Elements()->Add(node(a), node(b), node(c));
      surface->InitialiseRunValueArray();
      const int pre = surface->DepositionResults->SurfaceValueIndex;
      // A deposit of 3.5 m over the ground, and its raise.
      for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z += 3.5;
      surface->DepositionResults->Add(
          std::make_unique<TRaiseFill>(nullptr, surface->EmbankmentResults.get(), &p.Materials));
      ASSERT_TRUE(surface->HasDepositionResults());

      row.Add(nodes, row.At);
      ASSERT_EQ(nodes.Count(), 6);
      TNode3D* added = nodes.GetNode(5);
      ASSERT_EQ(std::count(basin.begin(), basin.end(), added), 0);
      ASSERT_EQ(added->CoOrd, row.At);
      EXPECT_TRUE(std::isnan(added->ValueArray.GetValue(pre))) << "no elevation from before the run";
      if (triangulated) {
        surface->Triangulate(nullptr);
        ASSERT_TRUE(added->HasElements()) << "a corner of the terrain's triangles";
      }
      // Written as the project keeps it: the nodes on the ground.
      TMemoryStream stream;
      surface->StreamData(rwWrite, TFileVersion::Create(), stream, nullptr);
      EXPECT_NEAR(added->ValueArray.GetValue(pre), row.Ground, 1e-9);
      EXPECT_EQ(added->CoOrd, row.At) << "shown where it was added";
      surface->SetPreRunElevations();
      EXPECT_NEAR(added->CoOrd.z, row.Ground, 1e-9);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(node(i)->CoOrd.z, ground[i].z) << i;
      // Cleared, the results' set forgotten: it stays there.
      added->CoOrd.z = row.At.z;
      surface->ClearDepositionResults();
      EXPECT_NEAR(added->CoOrd.z, row.Ground, 1e-9);
    }
  }
  // Without a pre-run set a new node is made as before: its values 0.
  TParams p;
  TSurfaceDeposition bare(&p.Params);
  bare.Nodes()->ElevationsToValues(QStringLiteral("user"));
  bare.Nodes()->AddCoOrd(TCoOrd(1, 2, 3));
  EXPECT_EQ(bare.Nodes()->GetNode(0)->ValueArray.GetValue(0), 0);
}

class TRecordingBar : public IProgressBar {
 public:
  int Min() const override { return FMin; }
  int Max() const override { return FMax; }
  int Position() const override { return FPosition; }
  void SetMin(int Value) override {
    FMin = Value;
    Crossed |= FMin > FMax;
  }
  void SetMax(int Value) override {
    FMax = Value;
    Crossed |= FMin > FMax;
  }
  void SetPosition(int Value) override { FPosition = Value; }
  bool Visible() const override { return true; }
  void SetVisible(bool) override {}
  TProgressBarStyle Style() const override { return pbstNormal; }
  void SetStyle(TProgressBarStyle) override {}

  int FMin = 0, FMax = 100, FPosition = 0;
  bool Crossed = false;
};

TEST(SurfaceDeposition, RunProgressBar) {
  const struct {
    int Min, Max;
  } previous[] = {{0, 100}, {0, 10}, {60, 90}, {100, 1000}};
  for (const auto& prev : previous) {
    TRecordingBar bar;
    bar.FMin = prev.Min;
    bar.FMax = prev.Max;
    TSurfaceDeposition::SetRunProgressBar(10, 2, 5, bar);
    EXPECT_EQ(bar.Min(), 20);
    EXPECT_EQ(bar.Max(), 50);
    EXPECT_EQ(bar.Position(), 20);
    EXPECT_FALSE(bar.Crossed) << prev.Min << " " << prev.Max;
  }
}

}  // namespace SurfaceDepositionTest
