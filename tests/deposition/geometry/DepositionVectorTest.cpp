// Deposition vectors: the climb to a raise elevation and the end of a
// vector's active life, the tests that decide whether it runs, lifts from
// its raise elevation record, its node run (what it leaves behind on every
// path), its fill result, the stored layouts at 1.22/1.23 and 1.26/1.27,
// the generation settings, the routines over arrays of vectors and the
// vertex buffer.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/ListData.h"
#include "core/Stream.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/inputs/ElevationPond.h"
#include "deposition/inputs/RaiseElev.h"
#include "render/GLBO.h"
#include "surface/DTMStrings.h"
#include "surface/ElementSurface.h"
#include "tests/deposition/geometry/NodeRunTestSupport.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/EglContext.h"

namespace DepositionVectorTest {

using NodeRunTest::TBeach;
using PlaneTest::TTerrain;

// A vector that climbs straight up at (X, Y).
class TClimbVector : public TDepositionVector {
 public:
  TClimbVector(double AX, double AY, TRaiseElev* ARaiseElev = nullptr, TMaterial* AMaterial = nullptr,
               TArrayMaterial* AMaterials = nullptr)
      : TDepositionVector(ARaiseElev, AMaterial, AMaterials), X(AX), Y(AY) {}
  std::vector<float> glGetCoOrds() const override {
    return {static_cast<float>(X), static_cast<float>(Y), MinElevation(),
            static_cast<float>(X), static_cast<float>(Y), MaxElevation()};
  }
  TCoOrd CoOrdElevation(double Elevation) const override { return TCoOrd(X, Y, Elevation); }
  void SetNodeCoOrd() override { NodeCoOrd = CoOrdElevation(RaiseElevation()); }
  double X, Y;
};

// A list of climb vectors (the item links of a data list).
class TClimbList : public TListData {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TClimbList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TClimbVector>(0, 0); }
};

// Raise elevations 100, 110, 115 with 10 and 5 lifts.
struct TRaises {
  TRaises() {
    Table.Intervals->Items(0) = 10;
    Table.SetIntervalCount(3);
    Table.Intervals->Items(1) = 5;
    Record = static_cast<TRaiseElev*>(Table.Add());
    Record->Elevations = {100, 110, 115};
  }
  TListRaiseElev Table;
  TRaiseElev* Record;
};

TEST(DepositionVector, ClimbsToItsMaximumAndEnds) {
  struct TStep {
    double Set;
    double Raise;
    TVectorStatus Status;
    double ElevRaise;
  };
  struct TCase {
    const char* Name;
    double Target;
    std::vector<TStep> Steps;
  };
  const TCase cases[] = {
      {"reaches its target",
       120,
       // The first raise past the maximum stops the vector there; the next
       // ends its active life.
       {{118, 118, vsActive, 18}, {121, 120, vsActive, 2}, {125, 120, vsMaxElev, 0}, {130, 120, vsMaxElev, 0}}},
      {"buried short of its target", 125, {{118, 118, vsActive, 18}, {121, 120, vsActive, 2}, {125, 120, vsBuried, 0}}},
      {"a lower raise makes it active again", 120, {{120, 120, vsActive, 20}, {120, 120, vsMaxElev, 0}, {110, 110, vsActive, 0}}},
      {"a NaN raise changes nothing", 120, {{105, 105, vsActive, 5}, {std::nan(""), 105, vsActive, 5}}},
  };
  for (const TCase& c : cases) {
    TClimbVector v(5, 5);
    v.SetMaxElevation(120);
    v.SetMinElevation(100);
    v.TargetMaxElevation = c.Target;
    for (const TStep& s : c.Steps) {
      v.SetRaiseElevation(s.Set);
      EXPECT_EQ(v.RaiseElevation(), s.Raise) << c.Name << " " << s.Set;
      EXPECT_EQ(v.Status, s.Status) << c.Name << " " << s.Set;
      EXPECT_EQ(v.ElevRaise, s.ElevRaise) << c.Name << " " << s.Set;
    }
    EXPECT_EQ(v.NodeCoOrd.IsNan(), false);
    EXPECT_EQ(v.NodeCoOrd.z, 0) << "writing the raise elevation alone does not move the discharge point";
  }
  // An old elevation outside the range gives no rise.
  TClimbVector v(0, 0);
  v.SetMaxElevation(120);
  v.SetMinElevation(100);
  v.SetRaiseElevation(50);
  v.SetRaiseElevation(105);
  EXPECT_EQ(v.ElevRaise, 0);
}

TEST(DepositionVector, WhetherItRuns) {
  TBeach beach(0.01);
  beach.Material.Add();  // a schedule row: the material discharges
  TBeach idle(0.01);
  TRaises raises;
  raises.Record->ElevationsMinMax.Add({100, 105});
  struct TCase {
    const char* Name;
    double Raise;
    bool Enabled;
    TVectorStatus Status;
    TMaterial* Material;
    TRaiseElev* Record;
    bool Active, Valid;
  };
  const TCase cases[] = {
      {"inside its range and band", 102, true, vsActive, &beach.Material, raises.Record, true, true},
      {"at its minimum", 100, true, vsActive, &beach.Material, raises.Record, false, true},
      {"outside the record's bands", 107, true, vsActive, &beach.Material, raises.Record, true, false},
      {"without a record: no bands", 107, true, vsActive, &beach.Material, nullptr, true, true},
      {"disabled", 102, false, vsActive, &beach.Material, raises.Record, false, true},
      {"at its end", 102, true, vsMaxElev, &beach.Material, raises.Record, false, false},
      {"a material without throughput", 102, true, vsActive, &idle.Material, raises.Record, false, true},
      {"no material", 102, true, vsActive, nullptr, raises.Record, false, true},
  };
  for (const TCase& c : cases) {
    TClimbVector v(0, 0, c.Record, c.Material);
    v.SetMaxElevation(120);
    v.SetMinElevation(100);
    v.SetRaiseElevation(c.Raise);
    v.Status = c.Status;
    v.SetEnabled(c.Enabled);
    EXPECT_EQ(v.Active(), c.Active) << c.Name;
    EXPECT_EQ(v.RaiseElevationValid(), c.Valid) << c.Name;
    EXPECT_EQ(v.CanRun(), c.Active && c.Valid) << c.Name;
  }
  TClimbVector none(0, 0);
  EXPECT_TRUE(none.RaiseElevChanged());
  TClimbVector edited(0, 0, raises.Record);
  raises.Table.SetDataChanged(false);
  EXPECT_FALSE(edited.RaiseElevChanged());
  raises.Record->ElevationChanged = true;
  EXPECT_TRUE(edited.RaiseElevChanged());
}

TEST(DepositionVector, LiftsFromItsRecord) {
  TRaises raises;
  TClimbVector v(7, 8, raises.Record);
  v.SetMaxElevation(200);
  v.SetMinElevation(104.5);
  EXPECT_EQ(v.MinLiftIndex(), 5);
  v.SetLiftElevation(12);
  EXPECT_EQ(v.RaiseElevation(), 112);
  EXPECT_EQ(v.NodeCoOrd, TCoOrd(7, 8, 112));
  EXPECT_EQ(v.RaiseHeight(12), 1);
  // A quarter of the way from 100 to lift 10's elevation.
  v.SetLiftElevation(10, 100, 0.25);
  EXPECT_EQ(v.RaiseElevation(), 102.5);
  EXPECT_EQ(v.NodeCoOrd.z, 102.5);
  EXPECT_EQ(v.CoOrdRaiseIndex(15), TCoOrd(7, 8, 115));
  EXPECT_EQ(v.RaiseElevationCoOrd(), TCoOrd(7, 8, 102.5));
  v.SetManualElevation(108);
  EXPECT_EQ(v.NodeCoOrd.z, 108);
  EXPECT_EQ(v.RaiseElevation(), 102.5);

  TClimbVector loose(0, 0);
  loose.SetMinElevation(100);
  loose.SetLiftElevation(3);
  EXPECT_EQ(loose.RaiseElevation(), 100) << "no record, no lift";
  EXPECT_EQ(loose.MinLiftIndex(), 0);

  // The order between two ends, by plan distance.
  const float orders[2] = {2, 6};
  const TCoOrd ends[2] = {TCoOrd(7, 0, 0), TCoOrd(7, 16, 50)};
  v.OrderInterpolate(orders, ends);
  EXPECT_EQ(v.Order(), 4);
}

TEST(DepositionVector, NeighboursInItsList) {
  TClimbList list;
  auto* first = static_cast<TDepositionVector*>(list.Add());
  auto* second = static_cast<TDepositionVector*>(list.Add());
  EXPECT_EQ(second->Previous(), first);
  EXPECT_EQ(first->Previous(), nullptr);
  EXPECT_EQ(first->Next(), second);
  EXPECT_EQ(second->Next(), nullptr);
}

// A climb vector over a flat 200 m terrain at 0 with its path through the
// discharge point, a material whose beach falls at 0.01, and the callbacks
// of a sequence (each assessed triangle listed once through mark 6).
struct TRunFixture {
  explicit TRunFixture(const TCoOrd& Discharge) : Vector(Discharge.x, Discharge.y, nullptr, &Beach.Material) {
    Terrain.Grid(40, 40, 5, 0, 0, [](double, double) { return 0.0; });
    Terrain.Marks();
    auto path = std::make_unique<TListNode3DLine>();
    path->Add(TCoOrd(Discharge.x - 1, Discharge.y - 1, 0));
    path->Add(TCoOrd(Discharge.x + 1, Discharge.y + 1, 0));
    Vector.SetPath(std::move(path));
    Vector.Initialise(Terrain.Surface.get());
    Vector.SetMaxElevation(50);
    Vector.SetMinElevation(0);
    Vector.SetRaiseElevation(Discharge.z);
    Vector.SetNodeCoOrd();
    Vector.ID = 17;
    Vector.InitialiseRunData(3, std::make_shared<TElevationPond>(PlaneTest::Colours));
    Fill = Vector.CreateVectorFill();
    Assess = [this](TElementSurface* Element) {
      if (Element->GetFlagVal(6)) return;
      Element->SetFlagVal(6, true);
      Assessed.Add(Element);
    };
  }
  bool NoMarks() const {
    for (int i = 0; i < Terrain.Elements().Count(); ++i)
      if (Terrain.Elements().GetElement(i)->GetFlagVal(6)) return false;
    return true;
  }

  TTerrain Terrain;
  TBeach Beach{0.01};
  TClimbVector Vector;
  std::unique_ptr<TVectorFill> Fill;
  TListSurfaceElement Assessed;
  TFrontElementEvent Assess;
};

TEST(DepositionVector, RunNodeFillsAndCleansUp) {
  TRunFixture f(TCoOrd(101.5, 98.25, 10));
  EXPECT_EQ(f.Vector.SequenceFill, f.Fill.get());
  EXPECT_EQ(f.Fill->VectorID, 17);
  EXPECT_EQ(f.Fill->EmbankmentIndex(), 3);
  EXPECT_EQ(f.Fill->Material(), &f.Beach.Material);
  EXPECT_EQ(f.Fill->VectorCoOrd, TCoOrd(101.5, 98.25, 10));
  EXPECT_EQ(f.Fill->ElevRaise, 10);
  EXPECT_EQ(f.Fill->Pond, f.Vector.Pond);

  EXPECT_EQ(f.Vector.RunNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get()), pcConverged);
  // A cone of head 10 falling 0.01 a metre covers the whole terrain, all of
  // it above the pond at 0: sub-aerial fill.
  EXPECT_GT(f.Fill->VolumeSubAerial(), 0);
  EXPECT_EQ(f.Fill->VolumeSubAqueous(), 0);
  ASSERT_NE(f.Fill->ComplexBeachData(), nullptr);
  EXPECT_EQ(f.Fill->BeachHeadSubAqueous(), 10);
  EXPECT_EQ(f.Assessed.Count(), 0) << "the assessed list is emptied";
  EXPECT_TRUE(f.NoMarks()) << "and its marks cleared";
  EXPECT_FALSE(ForceLinearFall());
}

TEST(DepositionVector, RunNodeOnEveryOtherPath) {
  // No point to discharge from: no node run, the fill and the assessed list
  // as they were.
  {
    TRunFixture f(TCoOrd(101.5, 98.25, 10));
    f.Vector.NodeCoOrd.z = std::nan("");
    EXPECT_EQ(f.Vector.GenerateNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get()), nullptr);
    TElementSurface* kept = f.Terrain.At(10, 10);
    kept->SetFlagVal(6, true);
    f.Assessed.Add(kept);
    EXPECT_EQ(f.Vector.RunNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get()), pcConverged);
    EXPECT_EQ(f.Assessed.Count(), 1);
    EXPECT_TRUE(kept->GetFlagVal(6));
    EXPECT_EQ(f.Fill->ComplexBeachData(), nullptr);
  }
  // Inside a barrier: no flow source; nothing is raised, no beach zones, no
  // fill.
  {
    TRunFixture f(TCoOrd(101.5, 98.25, 10));
    f.Terrain.Elements().InitialiseElementStatus();
    f.Terrain.At(101.5, 98.25)->SetProcessed(nullptr);
    EXPECT_EQ(f.Vector.GetSourceNode(nullptr), nullptr);
    f.Vector.RunNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get());
    EXPECT_EQ(f.Fill->ComplexBeachData(), nullptr);
    EXPECT_EQ(f.Fill->Volume(), 0);
    for (int i = 0; i < f.Terrain.Nodes().Count(); ++i) ASSERT_EQ(f.Terrain.At(i)->CoOrd.z, 0);
  }
  // A callback that fails half way: the failure reaches the caller, and the
  // marks, the list and the profiles are left clean.
  {
    TRunFixture f(TCoOrd(101.5, 98.25, 10));
    int calls = 0;
    const TFrontElementEvent failing = [&](TElementSurface* Element) {
      if (++calls == 40) throw std::runtime_error("stop");
      f.Assess(Element);
    };
    EXPECT_THROW(f.Vector.RunNode(failing, nullptr, &f.Assessed, f.Terrain.Surface.get()), std::runtime_error);
    EXPECT_EQ(f.Assessed.Count(), 0);
    EXPECT_TRUE(f.NoMarks());
    EXPECT_FALSE(ForceLinearFall());
  }
  // A variable master profile whose iteration gives up: reported to the
  // caller, the surface taken back, no fill.
  {
    TRunFixture f(TCoOrd(101.5, 98.25, 10));
    TProfileLinear& p = f.Beach.General();
    p.ProfileModel = pmMasterVariable;
    p.VariableSlopeData.A = 20;
    p.VariableSlopeData.B = 0.5;
    p.VariableSlopeData.MaxIterations = 2;
    p.MasterInterpolate.InterpolateType = piConstant;
    p.MasterInterpolate.Fn = 2;
    EXPECT_EQ(f.Vector.RunNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get()), pcNotConverging);
    EXPECT_EQ(f.Fill->Volume(), 0);
    EXPECT_EQ(f.Assessed.Count(), 0);
  }
}

// A discharge point set off the climb line (an embankment line's node
// stands 5 m out along its vector) lies in none of the path's triangles:
// the surface's triangle there gives the source, and the beach is laid.
// Where none can (off the terrain, in a barrier) the vector says why.
TEST(DepositionVector, SourceOffTheClimbLine) {
  {
    TRunFixture f(TCoOrd(101.5, 98.25, 10));
    f.Vector.NodeCoOrd = TCoOrd(131.5, 98.25, 10);
    ASSERT_EQ(f.Vector.Elements()->GetElement(f.Vector.NodeCoOrd), nullptr) << "off the path's triangles";
    EXPECT_EQ(f.Vector.GetSourceNode(nullptr), nullptr);
    TElementSurface* holding = f.Terrain.At(131.5, 98.25);
    EXPECT_EQ(f.Vector.GetSourceNode(&f.Terrain.Elements()), holding->Node(0));
    EXPECT_EQ(f.Vector.RunNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get()), pcConverged);
    EXPECT_FALSE(f.Vector.SourceMissed());
    EXPECT_GT(f.Fill->VolumeSubAerial(), 0);
    EXPECT_EQ(f.Fill->BeachHeadSubAqueous(), 10);
  }
  struct TCase {
    const char* Name;
    TCoOrd Node;
    bool Barrier;
    const char* Reason;
  };
  const TCase cases[] = {
      {"off the terrain", TCoOrd(215.25, 98.25, 10), false, "its discharge point (215.25, 98.25) lies outside the terrain"},
      {"in a barrier", TCoOrd(131.5, 98.25, 10), true, "its discharge point (131.50, 98.25) lies in a barrier triangle"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRunFixture f(TCoOrd(101.5, 98.25, 10));
    f.Terrain.Elements().InitialiseElementStatus();
    f.Vector.NodeCoOrd = c.Node;
    if (c.Barrier) f.Terrain.At(c.Node.x, c.Node.y)->SetProcessed(nullptr);
    EXPECT_EQ(f.Vector.GetSourceNode(&f.Terrain.Elements()), nullptr);
    f.Vector.RunNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get());
    EXPECT_TRUE(f.Vector.SourceMissed());
    EXPECT_EQ(f.Fill->Volume(), 0);
    EXPECT_EQ(f.Vector.SourceMissReason(&f.Terrain.Elements()), QString::fromUtf8(c.Reason));
    // A vector that makes no node run misses nothing.
    f.Vector.NodeCoOrd.z = std::nan("");
    f.Vector.RunNode(f.Assess, nullptr, &f.Assessed, f.Terrain.Surface.get());
    EXPECT_FALSE(f.Vector.SourceMissed());
  }
}

// A discharge point placed on a terrain with no point index (just read or
// edited) finds its triangle by a walk, and the walk must answer as the
// index does: on a side or a node the lowest triangle holding the point
// gives the source, so a barrier triangle wins a side only where it is the
// lower. The cell (130..135, 95..100) of the 5 m grid is cut along its
// rising diagonal into triangles 1572 (below) and 1573 (above, the barrier);
// its left neighbour's lower triangle is 1570, the one above it 1652.
TEST(DepositionVector, SourceFoundWithoutThePointIndex) {
  struct TCase {
    const char* Name;
    TCoOrd Node;
    double SourceX, SourceY;  // NaN: no source
    const char* Reason;
  };
  const double none = std::nan("");
  const TCase cases[] = {
      {"inside the barrier", TCoOrd(131, 98.75, 10), none, none, "lies in a barrier triangle"},
      {"on the diagonal (1572 below it)", TCoOrd(132.5, 97.5, 10), 130, 95, "no surface node"},
      {"on the left side (1570 beside it)", TCoOrd(130, 97.5, 10), 125, 95, "no surface node"},
      {"on the top side (1652 above it)", TCoOrd(132.5, 100, 10), none, none, "lies in a barrier triangle"},
      {"on the top left corner (1570 holds it)", TCoOrd(130, 100, 10), 125, 95, "no surface node"},
      {"on the top right corner (1572 holds it)", TCoOrd(135, 100, 10), 130, 95, "no surface node"},
      {"beside the barrier", TCoOrd(134, 96, 10), 130, 95, "no surface node"},
      {"on the outline", TCoOrd(200, 97.5, 10), 195, 95, "no surface node"},
      {"off the terrain", TCoOrd(200.5, 97.5, 10), none, none, "lies outside the terrain"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRunFixture f(TCoOrd(101.5, 98.25, 10));
    TListElementSurface& elements = f.Terrain.Elements();
    elements.InitialiseElementStatus();
    elements.GetElement(1573)->SetProcessed(nullptr);
    f.Vector.NodeCoOrd = c.Node;
    elements.LocatorReset();
    const TNode3D* source = f.Vector.GetSourceNode(&elements);
    const QString reason = f.Vector.SourceMissReason(&elements);
    const bool walked = !elements.PointIndexBuilt();
    if (std::isnan(c.SourceX)) {
      EXPECT_EQ(source, nullptr);
    } else {
      ASSERT_NE(source, nullptr);
      EXPECT_EQ(source->CoOrd.x, c.SourceX);
      EXPECT_EQ(source->CoOrd.y, c.SourceY);
    }
    EXPECT_TRUE(reason.contains(QLatin1String(c.Reason))) << reason.toStdString();
    // Inside the terrain the walk answered; the index gives the same.
    EXPECT_EQ(walked, c.Reason != std::string("lies outside the terrain"));
    elements.PreparePointIndex();
    EXPECT_EQ(f.Vector.GetSourceNode(&elements), source);
    EXPECT_EQ(f.Vector.SourceMissReason(&elements), reason);
  }
}

// The stored vector: Order (Int32 before 1.23, Single from 1.23), Status,
// NodeCoOrd, RaiseElevation, MinElevation and MaxElevation (Doubles up to
// 1.26, Singles from 1.27), TargetMaxElevation, ElevRaise, the record number
// (from 1), the material position (from 0), from 1.23 Enabled.
std::vector<uint8_t> ExpectedVector(TFileVersion Version, float Order) {
  TBytes b;
  if (Version >= TFileVersion::Create(1, 23))
    b.Add(Order);
  else
    b.Add(int32_t{2});
  b.Add(uint8_t{1}).Add(7.0).Add(8.0).Add(112.0).Add(112.0);
  if (Version >= TFileVersion::Create(1, 27))
    b.Add(100.25f).Add(120.5f);
  else
    b.Add(100.25).Add(120.5);
  b.Add(125.0).Add(2.0).Add(int32_t{2}).Add(int32_t{1});
  if (Version >= TFileVersion::Create(1, 23)) b.Add(uint8_t{0});
  return b.Bytes;
}

TEST(DepositionVector, StoredLayouts) {
  TRaises raises;
  auto* second = static_cast<TRaiseElev*>(raises.Table.Add());
  NodeRunTest::TBeach beach(0.01);
  TArrayMaterial materials(&beach.Profiles);
  materials.AddNew(0);
  materials.AddNew(0);
  for (const int minor : {22, 23, 26, 27}) {
    SCOPED_TRACE(minor);
    const TFileVersion version = TFileVersion::Create(1, minor);
    TClimbVector v(0, 0, second, materials.GetDataArray(1), &materials);
    v.SetOrder(2.5f);
    v.NodeCoOrd = TCoOrd(7, 8, 112);
    v.SetMaxElevation(120.5f);
    v.SetMinElevation(100.25f);
    v.SetRaiseElevation(112);
    v.Status = vsMaxElev;
    v.TargetMaxElevation = 125;
    v.ElevRaise = 2;
    v.SetEnabled(false);
    const auto bytes =
        StoredBytes([&](TStream& S) { v.StreamData(rwWrite, version, S, &raises.Table, &materials, nullptr); });
    EXPECT_EQ(bytes, ExpectedVector(version, 2.5f));

    TClimbVector back(0, 0);
    TMemoryStream stream(bytes);
    back.StreamData(rwRead, version, stream, &raises.Table, &materials, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(back.Order(), minor >= 23 ? 2.5f : 2.0f);
    EXPECT_EQ(back.Status, vsMaxElev);
    EXPECT_EQ(back.NodeCoOrd, TCoOrd(7, 8, 112));
    EXPECT_EQ(back.RaiseElevation(), 112) << "the limits are read without their writers";
    EXPECT_EQ(back.MinElevation(), 100.25f);
    EXPECT_EQ(back.MaxElevation(), 120.5f);
    EXPECT_EQ(back.RaiseElev, second);
    EXPECT_EQ(back.Material(), materials.GetDataArray(1));
    EXPECT_EQ(back.Enabled(), minor < 23) << "older files leave it enabled";
  }
  // Orders before 1.23: rounded, halves to even, at least 1.
  for (const auto& [order, stored] : std::vector<std::pair<float, int32_t>>{{2.5f, 2}, {3.5f, 4}, {0.3f, 1}, {-4, 1}}) {
    TClimbVector v(0, 0);
    v.SetOrder(order);
    const auto bytes = StoredBytes([&](TStream& S) { v.StreamData(rwWrite, TFileVersion::Create(1, 22), S, nullptr, nullptr, nullptr); });
    int32_t written = 0;
    std::memcpy(&written, bytes.data(), sizeof written);
    EXPECT_EQ(written, stored) << order;
  }
  // Unknown references read as none; an unknown status is refused and
  // changes nothing.
  std::vector<uint8_t> bytes = ExpectedVector(TFileVersion::Create(1, 27), 1);
  std::memcpy(bytes.data() + 4 + 1 + 24 + 8 + 4 + 4 + 8 + 8, "\x09\0\0\0\x05\0\0\0", 8);
  TClimbVector loose(0, 0, raises.Record, materials.GetDataArray(0));
  TMemoryStream stream(bytes);
  loose.StreamData(rwRead, TFileVersion::Create(1, 27), stream, &raises.Table, &materials, nullptr);
  EXPECT_EQ(loose.RaiseElev, nullptr);
  EXPECT_EQ(loose.Material(), nullptr);
  bytes[4] = 3;
  TClimbVector kept(0, 0);
  kept.SetOrder(9);
  TMemoryStream damaged(bytes);
  EXPECT_THROW(kept.StreamData(rwRead, TFileVersion::Create(1, 27), damaged, nullptr, nullptr, nullptr), EReadError);
  EXPECT_EQ(kept.Order(), 9);
}

TEST(DepositionVector, GenerationSettingsAndPen) {
  TDepositionVectorData data;
  EXPECT_EQ(data.Count, 5);
  EXPECT_EQ(data.GenType, vgtInterval);
  EXPECT_EQ(data.Spacing, 100.0);
  EXPECT_EQ(data.SurfaceVectorsPerSide, 3);
  data.GenType = vgtNoPoints;
  data.Spacing = 12.5;
  data.Count = 9;
  // GenType, Spacing, Count, SurfaceVectorsPerSide; no version gate.
  const auto bytes = StoredBytes([&](TStream& S) { data.StreamData(rwWrite, S); });
  EXPECT_EQ(bytes, TBytes().Add(uint8_t{1}).Add(12.5).Add(int32_t{9}).Add(int32_t{3}).Bytes);
  TDepositionVectorData back;
  TMemoryStream stream(bytes);
  back.StreamData(rwRead, stream);
  EXPECT_EQ(back.GenType, vgtNoPoints);
  EXPECT_EQ(back.Count, 9);
  std::vector<uint8_t> unknown = bytes;
  unknown[0] = 2;
  TMemoryStream bad(unknown);
  EXPECT_THROW(back.StreamData(rwRead, bad), EReadError);

  const auto pen = TRenderOptions::Create<TPaintOptionsDepositionVector>();
  EXPECT_EQ(pen->Pen.Color, 65535u);
  EXPECT_EQ(pen->Pen.Width, 3);
  EXPECT_EQ(pen->Pen.Style, psSolid);
  EXPECT_EQ(pen->Pen.Mode, pmNotXor);
}

TEST(DepositionVector, ArraysOfVectors) {
  TRaises low, high;
  high.Record->Elevations = {100, 120, 130};
  TRaises equal;
  equal.Record->Elevations = {0, 130, 130};
  std::vector<TDepositionVector*> vectors;
  EXPECT_EQ(GetVectorsRaiseIndex(vectors, 112), 0);
  AppendVector(vectors, new TClimbVector(0, 0, low.Record));
  AppendVector(vectors, nullptr);
  AppendVector(vectors, new TClimbVector(10, 0, high.Record));
  AppendVector(vectors, new TClimbVector(10, 10, equal.Record));
  AppendVector(vectors, new TClimbVector(0, 10));
  ASSERT_EQ(vectors.size(), 4u);
  // The record with the highest maximum (the first of equal ones): 112 is
  // lift 6 of 100..120 over 10 lifts.
  EXPECT_EQ(GetVectorsRaiseIndex(vectors, 112), 6);
  const std::unique_ptr<TDTMString> line = GetVectorString(vectors, true, 112);
  EXPECT_TRUE(line->Closed());
  ASSERT_EQ(line->Count(), 4);
  EXPECT_EQ(line->GetNode(0)->CoOrd, TCoOrd(0, 0, 106)) << "each vector at lift 6 of its own record";
  EXPECT_EQ(line->GetNode(1)->CoOrd, TCoOrd(10, 0, 112));
  EXPECT_TRUE(std::isnan(line->GetNode(3)->CoOrd.z)) << "no record, no elevation";
  FreeVectors(vectors);
  EXPECT_EQ(vectors, (std::vector<TDepositionVector*>(4, nullptr)));

  // A record made for a vector goes with it.
  TRaises a;
  auto* made = TRaiseElev::InterpolateRaiseElev(0.5, a.Record, high.Record);
  { TClimbVector owner(0, 0, made); }
}

TEST(DepositionVector, VertexBuffer) {
  std::unique_ptr<TEglContext> context;
  try {
    context = std::make_unique<TEglContext>(16, 16);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no OpenGL: " << e.what();
  }
  TClimbVector v(-1, 0);
  v.Render(0);  // nothing before there is a buffer
  v.SetMaxElevation(0);
  v.SetMinElevation(0);
  EXPECT_EQ(v.VBO(), nullptr);
  v.glSetData();
  ASSERT_NE(v.VBO(), nullptr);
  EXPECT_EQ(v.VBO()->VBOCount, 2);
  // Replace the climb by a line across the target in clip space and draw it
  // with the fixed pipeline: the middle row lights up, the attribute is
  // released.
  struct TAcross : TClimbVector {
    using TClimbVector::TClimbVector;
    std::vector<float> glGetCoOrds() const override { return {-1, 0, 0, 1, 0, 0}; }
  } across(0, 0);
  across.glSetData();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 1, 1);
  across.Render(0);
  glFinish();
  GLint enabled = 1;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, 0);
  int lit = 0;
  for (int x = 0; x < 16; ++x)
    for (int y = 7; y <= 8; ++y) lit += (context->Pixel(x, y) >> 8) != 0;  // RGB, not alpha
  EXPECT_GE(lit, 14);
  EXPECT_EQ(context->Pixel(8, 2) >> 8, 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace DepositionVectorTest
