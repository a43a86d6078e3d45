// Embankments from wall data: face slopes and toe sides, the checks, walls
// built over flat ground against their closed-form volume and footprint,
// footprints that cannot be built, and the stored form with its
// interpolation gate.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "core/Exceptions.h"
#include "deposition/inputs/Embankment.h"
#include "geometry/DataNavigate.h"
#include "surface/LineInterpolate.h"
#include "tests/deposition/inputs/EmbankmentTestSupport.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/RecordingUpdateUI.h"

namespace EmbankmentTest {

TSurfaceGenerator Generator() {
  return [] { return std::make_shared<TSurface>(); };
}

// The texts of a verification tree, depth first, indented by level.
void Collect(const TVerifyNode& Node, int Level, QStringList& Lines) {
  Lines << QString(Level * 2, QLatin1Char(' ')) + Node.Text + QStringLiteral(" [%1]").arg(Node.ImageIndex);
  for (const auto& child : Node.Children) Collect(*child, Level + 1, Lines);
}
QStringList Tree(const TVerifyNode& Root) {
  QStringList lines;
  for (const auto& child : Root.Children) Collect(*child, 0, lines);
  return lines;
}

TEST(Embankment, FaceSlopesAreFallsAndToesLieAwayFromTheOtherCrest) {
  TEmbankmentStringData face;
  EXPECT_FLOAT_EQ(face.Slope(), -0.4f);
  for (const double slope : {0.25, -0.25}) {
    face.SetSlope(slope);
    EXPECT_FLOAT_EQ(face.Slope(), -0.25f) << slope;
  }

  // Upstream crest west to east along y = 0.
  const auto upstream = Crest({{-50, 0, 10}, {50, 0, 10}});
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> Other;
    TWhichSide UpstreamToe, OtherToe;
  };
  const TCase cases[] = {
      {"other crest on the right", {{-50, -10, 10}, {50, -10, 10}}, wsLeft, wsRight},
      {"other crest on the left", {{-50, 10, 10}, {50, 10, 10}}, wsRight, wsLeft},
      {"other crest drawn the other way", {{50, -10, 10}, {-50, -10, 10}}, wsLeft, wsLeft},
      {"other crest on both sides", {{-50, -10, 10}, {50, 10, 10}}, wsNone, wsNone},
      {"other crest of one node", {{0, -10, 10}}, wsNone, wsNone},
  };
  for (const TCase& c : cases) {
    const auto other = Crest(c.Other);
    TWallData wall;
    wall.SetUpstreamCrest(upstream.get());
    wall.SetDownstreamCrest(other.get());
    EXPECT_EQ(wall.UpstreamData->ToeSide(other.get()), c.UpstreamToe) << c.Name;
    EXPECT_EQ(wall.DownstreamData->ToeSide(upstream.get()), c.OtherToe) << c.Name;
  }
  TEmbankmentStringData missing;
  EXPECT_EQ(missing.ToeSide(upstream.get()), wsNone);
}

TEST(Embankment, ChecksOfWallsAndBase) {
  const auto good = Crest({{0, 0, 10}, {50, 0, 10}});
  const auto dot = Crest({{0, 0, 10}});
  struct TCase {
    const char* Name;
    TDTMString* Upstream;
    TDTMString* Downstream;
    double DownstreamSlope;
    bool RequireCrests;
    int Result;
    QStringList Tree;
  };
  const TCase cases[] = {
      {"sound", good.get(), good.get(), 0.5, true, 0,
       {"Wall Data [0]", "  Upstream Crest [0]", "  Downstream Crest [0]"}},
      {"no crest, one node, a zero slope", nullptr, dot.get(), 1e-13, true, 2,
       {"Wall Data [2]", "  Upstream Crest [2]", "    A crest string must be defined [2]", "  Downstream Crest [2]",
        "    At least two nodes must be defined along the crest string [2]", "    A zero slope is not allowed [2]"}},
      {"crests not required", nullptr, dot.get(), 0.5, false, 0,
       {"Wall Data [0]", "  Upstream Crest [0]", "  Downstream Crest [0]"}},
      {"zero slope whether or not crests are required", good.get(), dot.get(), 0, false, 2,
       {"Wall Data [2]", "  Upstream Crest [0]", "  Downstream Crest [2]", "    A zero slope is not allowed [2]"}},
  };
  for (const TCase& c : cases) {
    TEmbankment embankment(Generator());
    embankment.WallDataList->VerifyCrestStrings = c.RequireCrests;
    TWallData& wall = *embankment.WallData();
    wall.SetUpstreamCrest(c.Upstream);
    wall.SetDownstreamCrest(c.Downstream);
    wall.SetDownstreamSlope(c.DownstreamSlope);
    TVerifyNode root;
    EXPECT_EQ(embankment.Verify(&root), c.Result) << c.Name;
    EXPECT_EQ(Tree(root), c.Tree) << c.Name;
    EXPECT_EQ(embankment.Verify(nullptr), c.Result) << c.Name;
  }

  // A second wall shows the worst severity so far; an empty list fails
  // without a message.
  TWallDataList walls;
  walls.VerifyCrestStrings = false;
  static_cast<TWallData*>(walls.Add())->SetUpstreamSlope(0);
  walls.Add();
  TVerifyNode root;
  EXPECT_EQ(walls.Verify(&root), 2);
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[1]->ImageIndex, 2);
  TWallDataList empty;
  TVerifyNode none;
  EXPECT_EQ(empty.Verify(&none), 2);
  EXPECT_TRUE(none.Children.empty());

  // A base model without triangles.
  TEmbankment embankment(Generator());
  embankment.WallDataList->VerifyCrestStrings = false;
  embankment.SetBaseModel(std::make_shared<TSurface>());
  TVerifyNode baseRoot;
  EXPECT_EQ(embankment.Verify(&baseRoot), 2);
  EXPECT_EQ(baseRoot.Children.back()->Text, QStringLiteral("At least one element must be defined in the BaseData Model"));
}

// A straight wall 10 m above flat ground: upstream face 1:2, downstream
// face 1:2.5, crest 10 m wide, 100 m long.
struct TStraightWall {
  explicit TStraightWall(bool DownstreamReversed) {
    embankment.SetBaseModel(ground);
    TWallData& wall = *embankment.WallData();
    wall.SetUpstreamCrest(upstream.get());
    wall.SetDownstreamCrest(DownstreamReversed ? reversed.get() : downstream.get());
    wall.SetUpstreamSlope(0.5);
    wall.SetDownstreamSlope(0.4);
  }
  std::shared_ptr<TSurface> ground = FlatGround(0);
  std::unique_ptr<TDTMString> upstream = Crest({{-50, 0, 10}, {50, 0, 10}});
  std::unique_ptr<TDTMString> downstream = Crest({{-50, -10, 10}, {50, -10, 10}});
  std::unique_ptr<TDTMString> reversed = Crest({{50, -10, 10}, {-50, -10, 10}});
  TEmbankment embankment{Generator()};
};

TEST(Embankment, StraightWallHoldsItsClosedFormVolume) {
  const double volume = StraightWallVolume(100, 10, 10, 0.5, 0.4);
  EXPECT_DOUBLE_EQ(volume, 32500);
  for (const bool reversed : {false, true}) {
    TStraightWall wall(reversed);
    const ISurfacePtr surface = wall.embankment.GenerateEmbankment(wall.embankment.WallData());
    ASSERT_TRUE(surface) << reversed;
    EXPECT_NEAR(WallVolume(*surface, *wall.ground), volume, 1e-6 * volume) << reversed;
    // Upstream toe 20 m north of the crest, downstream toe 25 m south of its
    // crest: a footprint 100 m by 55 m.
    EXPECT_NEAR(PlanArea(*surface), 100 * 55, 1e-6) << reversed;
    const std::vector<double> limits = surface->ElevationLimits();
    // Toes are cast in single precision.
    EXPECT_NEAR(limits[0], 0, 1e-5);
    EXPECT_NEAR(limits[1], 10, 1e-9);
    // The crest is one break line of the surface.
    EXPECT_GE(surface->GetBreakLines()->Count(), 1);
  }
  // A crest elevation set on a face puts the crest's interpolated points
  // there.
  TStraightWall wall(false);
  wall.embankment.WallData()->SetUpstreamElevation(8);
  wall.embankment.WallData()->SetDownstreamElevation(8);
  const ISurfacePtr lower = wall.embankment.GenerateEmbankment(wall.embankment.WallData());
  int crestNodes = 0;
  for (int i = 0; i < lower->GetNodes()->Count(); ++i) {
    const TCoOrd p = lower->GetNodes()->GetNode(i)->CoOrd;
    if (p.y > -10.5 && p.y < 0.5) {
      EXPECT_EQ(p.z, 8) << p.x << " " << p.y;
      ++crestNodes;
    }
  }
  EXPECT_EQ(crestNodes, 2 * 5);  // chainages 0, 30, 60, 90 and the end
}

// Progress by face and triangulation; a cancel, before the work or while
// it goes on, drops what was built.
TEST(Embankment, GenerationReportsProgressAndStopsOnCancel) {
  struct TCase {
    const char* Name;
    bool CancelFirst;      // set before the generation starts
    bool CancelWhileMade;  // set once the surface is being built
    std::vector<int64_t> Progress;
  };
  const TCase cases[] = {
      {"whole", false, false, {25, 50, 100}},
      {"cancelled before", true, false, {}},
      {"cancelled during", false, true, {25}},
  };
  for (const TCase& c : cases) {
    TStraightWall wall(false);
    std::atomic<bool> cancel{c.CancelFirst};
    int made = 0;
    wall.embankment.SurfaceGenerator = [&] {
      ++made;
      if (c.CancelWhileMade) cancel = true;
      return std::make_shared<TSurface>();
    };
    const auto progress = std::make_shared<TRecordingUpdateUI>();
    const ISurfacePtr surface = wall.embankment.GenerateEmbankment(wall.embankment.WallData(), progress, &cancel);
    EXPECT_EQ(surface != nullptr, !c.CancelFirst && !c.CancelWhileMade) << c.Name;
    EXPECT_EQ(made, c.CancelFirst ? 0 : 1) << c.Name;
    EXPECT_EQ(progress->Progress, c.Progress) << c.Name;
  }
}

TEST(Embankment, WallsWithoutAFootprintAreReported) {
  const auto ground = FlatGround(0);
  const auto open = Crest({{-50, 0, 10}, {50, 0, 10}});
  const auto empty = Crest({});
  const auto inner = Crest({{-40, -40, 10}, {40, -40, 10}, {40, 40, 10}, {-40, 40, 10}}, true);
  const auto outer = Crest({{-50, -50, 10}, {50, -50, 10}, {50, 50, 10}, {-50, 50, 10}}, true);
  struct TCase {
    const char* Name;
    TDTMString* Upstream;
    TDTMString* Downstream;
    QString Error;  // empty: a surface
  };
  const TCase cases[] = {
      {"closed downstream beside an open upstream crest", open.get(), outer.get(), TEmbankment::FootprintOpenError},
      {"crests without nodes", empty.get(), empty.get(), TEmbankment::FootprintError},
      {"a ring dam", inner.get(), outer.get(), QString()},
      // Only the upstream crest closed: the single outline is built.
      {"closed upstream beside an open downstream crest", outer.get(), open.get(), QString()},
  };
  for (const TCase& c : cases) {
    TEmbankment embankment(Generator());
    embankment.SetBaseModel(ground);
    embankment.WallData()->SetUpstreamCrest(c.Upstream);
    embankment.WallData()->SetDownstreamCrest(c.Downstream);
    try {
      const ISurfacePtr surface = embankment.GenerateEmbankment(embankment.WallData());
      EXPECT_TRUE(c.Error.isEmpty()) << c.Name;
      ASSERT_TRUE(surface) << c.Name;
      EXPECT_GT(surface->GetElements()->Count(), 0) << c.Name;
    } catch (const EVesk& e) {
      EXPECT_EQ(e.Message(), c.Error) << c.Name;
    }
  }
  // The ring dam stands between its toe rings: 20 m inside the inner crest
  // and 25 m outside the outer one (slopes 0.5 and 0.4, the default 0.4
  // upstream here), nothing over the pond inside.
  TEmbankment ring(Generator());
  ring.SetBaseModel(ground);
  ring.WallData()->SetUpstreamCrest(inner.get());
  ring.WallData()->SetDownstreamCrest(outer.get());
  const ISurfacePtr surface = ring.GenerateEmbankment(ring.WallData());
  const TListElementSurface& elements = *surface->GetElements();
  for (int i = 0; i < elements.Count(); ++i) {
    const TCoOrd c = elements.GetElement(i)->Centroid();
    EXPECT_FALSE(std::fabs(c.x) < 15 && std::fabs(c.y) < 15) << c.x << " " << c.y;
  }
  // Without a crest there is nothing to build and nothing to report.
  TEmbankment none(Generator());
  EXPECT_EQ(none.GenerateEmbankment(none.WallData()), nullptr);
  EXPECT_EQ(none.GenerateEmbankment(nullptr), nullptr);
}

// The stored form: the wall list, then the interpolation, old or new.
TEST(Embankment, StoredFormAndItsInterpolationGate) {
  TEmbankment embankment(Generator());
  TWallData& wall = *embankment.WallData();
  wall.SetUpstreamSlope(0.5);
  wall.SetDownstreamSlope(0.25);
  wall.SetDownstreamElevation(102.5f);
  const auto crest = Crest({{0, 0, 1}, {1, 0, 1}});
  wall.SetUpstreamCrest(crest.get());  // never stored
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto face = [](float Slope, float Elevation) {
    return TBytes().Add(Slope).Add(int32_t{0}).Add(Elevation).Add(uint8_t{1}).Add(uint8_t{0}).Add(uint16_t{0}).Add(
        int32_t{-1});
  };
  // Description (empty), one wall (upstream face, downstream face), then
  // the kind byte (2, spacing) and the spacing's form: the elevation (NaN)
  // and the spacing 30.
  const std::vector<uint8_t> walls = TBytes()
                                         .Add(int32_t{0})
                                         .Add(int32_t{1})
                                         .Append(face(-0.5f, nan).Bytes)
                                         .Append(face(-0.25f, 102.5f).Bytes)
                                         .Bytes;
  const std::vector<uint8_t> expected =
      TBytes().Append(walls).Add(uint8_t{2}).Add(std::numeric_limits<double>::quiet_NaN()).Add(30.0).Bytes;
  const TFileVersion current = CurrentFileVersion();
  std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { embankment.StreamData(rwWrite, current, s, nullptr); });
  EXPECT_EQ(bytes, expected);

  TEmbankment read(Generator());
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, current, stream, nullptr);
  EXPECT_FLOAT_EQ(read.WallData()->UpstreamSlope(), -0.5f);
  EXPECT_FLOAT_EQ(read.WallData()->DownstreamElevation(), 102.5f);
  EXPECT_TRUE(std::isnan(read.WallData()->UpstreamElevation()));
  EXPECT_EQ(read.WallData()->UpstreamCrest(), nullptr);
  EXPECT_EQ(read.InterpolateData->InterpolateType(), itSpacing);
  // A new embankment takes all three options, one read from a file two.
  EXPECT_EQ(embankment.InterpolateData->InterpolateOptions, TStringInterpolateOptions::All());
  EXPECT_EQ(read.InterpolateData->InterpolateOptions, (TStringInterpolateOptions{sioBelowSurface, sioAboveSurface}));

  // Up to 1.8 the old form both ways: a segment count and 8 bytes that
  // carry nothing. 1.8 was read in the old form and written in the new one.
  struct TCase {
    int Minor;
    std::vector<uint8_t> Interpolation;
    TInterpolateType Type;
    double Spacing;
  };
  TSISegmentCount segments;
  segments.Count = 12;
  const TCase cases[] = {
      {7, TBytes().Add(int32_t{12}).Add(0.0).Bytes, itSegmentCount, 12},
      {8, TBytes().Add(int32_t{12}).Add(0.0).Bytes, itSegmentCount, 12},
      // 1.9: the kind byte; before 1.19 the count form starts with an
      // Int32 written -1.
      {9, TBytes().Add(uint8_t{0}).Add(int32_t{-1}).Add(std::numeric_limits<double>::quiet_NaN()).Add(int32_t{12}).Bytes,
       itSegmentCount, 12},
  };
  for (const TCase& c : cases) {
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    TEmbankment old(Generator());
    old.InterpolateData = std::make_unique<TSISegmentCount>();
    static_cast<TSISegmentCount&>(*old.InterpolateData).Count = 12;
    const std::vector<uint8_t> oldBytes = StoredBytes([&](TStream& s) { old.StreamData(rwWrite, version, s, nullptr); });
    const std::vector<uint8_t> tail(oldBytes.end() - static_cast<std::ptrdiff_t>(c.Interpolation.size()), oldBytes.end());
    EXPECT_EQ(tail, c.Interpolation) << c.Minor;
    TEmbankment back(Generator());
    TMemoryStream oldStream(oldBytes);
    back.StreamData(rwRead, version, oldStream, nullptr);
    EXPECT_EQ(oldStream.BytesLeft(), 0) << c.Minor;
    EXPECT_EQ(back.InterpolateData->InterpolateType(), c.Type) << c.Minor;
    EXPECT_EQ(back.InterpolateData->Spacing(), c.Spacing) << c.Minor;
  }
  // Another program's kind beyond 2 reads as a spacing.
  std::vector<uint8_t> foreign = bytes;
  foreign[walls.size()] = 7;
  TEmbankment foreignRead(Generator());
  TMemoryStream foreignStream(foreign);
  foreignRead.StreamData(rwRead, current, foreignStream, nullptr);
  EXPECT_EQ(foreignRead.InterpolateData->InterpolateType(), itSpacing);
  EXPECT_EQ(foreignRead.InterpolateData->Spacing(), 30);
}

}  // namespace EmbankmentTest
