// Cyclone embankments: the raise elevations and their checks, walls raised
// over flat ground on a worker thread (closed-form volumes, an independent
// hull volume, progress, buffers made on the UI thread), a walk ended by a
// failed wall, refused raise heights, and the stored form.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Exceptions.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/FillEmbankment.h"
#include "geometry/DataNavigate.h"
#include "surface/LineInterpolate.h"
#include "tests/deposition/inputs/EmbankmentTestSupport.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"

namespace EmbankmentCycloneTest {

using namespace EmbankmentTest;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(CycloneEmbankment, RaiseElevations) {
  struct TCase {
    double Start, End, Height;
    std::vector<double> Elevations;
    int Increments;
  };
  const TCase cases[] = {
      {100, 105, 2, {100, 102, 104, 105}, 4},
      {100, 104, 2, {100, 102, 104}, 3},
      {100, 100, 2, {100}, 1},
      {NaN, 105, 2, {}, 0},
      {106, 105, 2, {}, 0},
      // The end is never reached: no elevations rather than a walk that
      // never ends.
      {100, NaN, 2, {}, 0},
      {100, 105, 0, {}, 0},
      {100, 105, -1, {}, 0},
      {100, 105, NaN, {}, 0},
      // A raise height below the resolution of the elevations.
      {1e9, 1e9 + 1, 1e-8, {1e9}, 100000001},
  };
  for (const TCase& c : cases) {
    TEmbankmentRaiseElev raise;
    raise.StartElevation = c.Start;
    raise.EndElevation = c.End;
    raise.RaiseHeight = c.Height;
    EXPECT_EQ(raise.GetElevations(), c.Elevations) << c.Start << " " << c.End << " " << c.Height;
    if (c.Height > 0 && !std::isnan(c.Start + c.End) && c.Start <= c.End) {
      EXPECT_EQ(raise.RaiseIncrements(), c.Increments) << c.Start << " " << c.End << " " << c.Height;
    }
    // Never an undefined conversion.
    (void)raise.RaiseIncrements();
  }
  TEmbankmentRaiseElev raise;
  raise.StartElevation = 100;
  raise.EndElevation = 105;
  EXPECT_TRUE(std::isnan(raise.StepElevation(105 + 1e-11)));
  EXPECT_EQ(raise.StepElevation(104.5), 105);

  TEmbankmentCyclone cyclone([] { return std::make_shared<TSurface>(); });
  cyclone.RaiseElev->StartElevation = 100;
  cyclone.RaiseElev->EndElevation = 105;
  cyclone.RaiseElev->RaiseHeight = 2;
  EXPECT_EQ(cyclone.RaiseIncrements(), 0);
  cyclone.RunEmbankment = true;
  EXPECT_EQ(cyclone.RaiseIncrements(), 4);
}

TEST(CycloneEmbankment, Checks) {
  struct TCase {
    double Start, End, Height, Width;
    QStringList Messages;  // under the raise-elevation node, or the crest-width one
  };
  const TCase cases[] = {
      {100, 105, 2, 10, {}},
      {NaN, NaN, NaN, NaN,
       {"A valid crest width is required", "A valid Start Elevation is required", "A valid End Elevation is required",
        "A valid Raise Height is required"}},
      {100, 100, 0, 0,
       {"A non-zero crest width is requried", "The Start and End Elevations must differ",
        "A valid Raise Height is required"}},
      {105, 100, -1, -10, {"The End Elevation must be greater than the Start Elevation", "A valid Raise Height is required"}},
  };
  for (const TCase& c : cases) {
    TEmbankmentCyclone cyclone([] { return std::make_shared<TSurface>(); });
    cyclone.RaiseElev->StartElevation = c.Start;
    cyclone.RaiseElev->EndElevation = c.End;
    cyclone.RaiseElev->RaiseHeight = c.Height;
    cyclone.CrestWidth = c.Width;
    TVerifyNode root;
    const int expected = c.Messages.isEmpty() ? 0 : 2;
    EXPECT_EQ(cyclone.Verify(&root), expected) << c.Start;
    // The wall data (crests not required), then the cyclone's own node.
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[0]->Text, QStringLiteral("Wall Data"));
    EXPECT_EQ(root.Children[0]->ImageIndex, 0);
    const TVerifyNode& data = *root.Children[1];
    EXPECT_EQ(data.Text, QStringLiteral("Cyclone Embankment Data"));
    EXPECT_EQ(data.ImageIndex, expected);
    QStringList messages;
    for (const auto& child : data.Children) {
      if (child->Text == QStringLiteral("Cyclone Embankment Raise Elevations")) {
        EXPECT_EQ(child->ImageIndex, child->Children.empty() ? 0 : 2);
        for (const auto& message : child->Children) messages << message->Text;
      } else {
        messages << child->Text;
      }
    }
    EXPECT_EQ(messages, c.Messages) << c.Start;
  }
}

// Walls on ground at 95 below a straight crest 100 m long, raised from 100
// to 105 by 2 m, faces 1:2 upstream and 1:2.5 downstream, crest 10 m.
struct TWalls {
  TWalls() {
    cyclone.RaiseElev->StartElevation = 100;
    cyclone.RaiseElev->EndElevation = 105;
    cyclone.RaiseElev->RaiseHeight = 2;
    cyclone.WallData()->SetUpstreamSlope(0.5);
    cyclone.WallData()->SetDownstreamSlope(0.4);
  }
  // Surfaces that note the thread their buffers are made on.
  struct TNotingSurface : TSurface {
    explicit TNotingSurface(TWalls* AOwner) : Owner(AOwner) {}
    void InitialiseGraphics() override {
      const std::lock_guard lock(Owner->Lock);
      Owner->GraphicsThreads.push_back(std::this_thread::get_id());
    }
    TWalls* Owner;
  };
  // Crest strings that count themselves while alive.
  struct TCountedCrest : TDTMString {
    explicit TCountedCrest(int* ALive) : Live(ALive) { ++*Live; }
    ~TCountedCrest() override { --*Live; }
    int* Live;
  };
  TStringElevation Crests(int OneNodeAt = -1) {
    return [this, OneNodeAt](double Elevation) -> std::unique_ptr<TDTMString> {
      auto crest = std::make_unique<TCountedCrest>(&LiveCrests);
      crest->AddData(TCoOrd(-50, 0, Elevation));
      if (Calls++ != OneNodeAt) crest->AddData(TCoOrd(50, 0, Elevation));
      return crest;
    };
  }

  std::shared_ptr<TSurface> ground = FlatGround(95);
  TEmbankmentCyclone cyclone{[this] { return std::make_shared<TNotingSurface>(this); }};
  TListFillEmbankment fills{3};
  std::mutex Lock;
  std::vector<std::thread::id> GraphicsThreads;
  int LiveCrests = 0;
  int Calls = 0;
};

TEST(CycloneEmbankment, WallsRaisedOnAWorkerThread) {
  TWalls walls;
  walls.fills.Add();  // emptied by the run
  const auto progress = std::make_shared<TRecordingUpdateUI>();
  Scripted().RunOnWorker(
      [&] { walls.cyclone.Run(progress, walls.fills, walls.ground, wsRight, walls.Crests()); });

  const double elevations[] = {100, 102, 104, 105};
  ASSERT_EQ(walls.fills.Count(), 4);
  EXPECT_EQ(walls.fills.RenderIndex(), 3);
  EXPECT_EQ(progress->Max, 100);
  EXPECT_EQ(progress->Progress, (std::vector<int64_t>{25, 50, 75, 100}));
  EXPECT_EQ(walls.GraphicsThreads, std::vector<std::thread::id>(4, std::this_thread::get_id()));
  EXPECT_EQ(walls.LiveCrests, 0);
  for (int i = 0; i < 4; ++i) {
    const TEmbankmentFillData& stage = *walls.fills.Stage(i);
    const double h = elevations[i] - 95;
    const double volume = StraightWallVolume(100, 10, h, 0.5, 0.4);
    EXPECT_EQ(stage.MinElevation, elevations[i]);
    EXPECT_EQ(stage.MaxElevation, elevations[i]);
    EXPECT_NEAR(stage.Fill->Volume(), volume, 1e-6 * volume) << elevations[i];
    // Toes 2h and 2.5h from the crests.
    EXPECT_NEAR(stage.Fill->Area(), 100 * (10 + 4.5 * h), 1e-6 * volume) << elevations[i];
    ASSERT_TRUE(stage.Embankment);
    EXPECT_FALSE(stage.Embankment->GetBreakLines()->AllVisible());
  }
  // Stage volumes grow with the raises.
  EXPECT_LT(walls.fills.Stage(2)->Fill->Volume(), walls.fills.MaxFillVolume());
}

// The wall solid (the wall's nodes and their feet on the ground) measured
// by an independent convex hull.
TEST(CycloneEmbankment, WallVolumeAgreesWithAHullOfItsNodes) {
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  TWalls walls;
  walls.cyclone.Run(nullptr, walls.fills, walls.ground, wsRight, walls.Crests());
  QJsonArray stages;
  for (int i = 0; i < walls.fills.Count(); ++i) {
    QJsonArray nodes;
    const TListNode3D& list = *walls.fills.Stage(i)->Embankment->GetNodes();
    for (int k = 0; k < list.Count(); ++k) {
      const TCoOrd p = list.GetNode(k)->CoOrd;
      nodes.append(QJsonArray{p.x, p.y, p.z});
    }
    stages.append(nodes);
  }
  const char* script = R"(
import json, sys
import numpy as np
from scipy.spatial import ConvexHull
out = []
for nodes in json.load(sys.stdin):
    p = np.array(nodes)
    feet = p.copy()
    feet[:, 2] = 95.0
    out.append(ConvexHull(np.vstack([p, feet])).volume)
print(json.dumps(out))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)},
                                           QJsonDocument(stages).toJson(QJsonDocument::Compact));
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray volumes = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(volumes.size(), walls.fills.Count());
  for (int i = 0; i < walls.fills.Count(); ++i) {
    const double ours = walls.fills.Stage(i)->Fill->Volume();
    EXPECT_NEAR(ours, volumes[i].toDouble(), 1e-6 * ours) << i;
  }
}

TEST(CycloneEmbankment, AFailedWallEndsTheWalk) {
  TWalls walls;
  const auto progress = std::make_shared<TRecordingUpdateUI>();
  try {
    walls.cyclone.Run(progress, walls.fills, walls.ground, wsRight, walls.Crests(2));
    FAIL() << "a crest of one node raised nothing";
  } catch (const EVesk& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("fewer than two nodes"))) << e.Message().toStdString();
  }
  ASSERT_EQ(walls.fills.Count(), 4);
  EXPECT_TRUE(walls.fills.Stage(0)->Embankment && walls.fills.Stage(1)->Embankment);
  EXPECT_FALSE(walls.fills.Stage(2)->Embankment || walls.fills.Stage(3)->Embankment);
  EXPECT_EQ(walls.fills.RenderIndex(), 1);
  EXPECT_EQ(progress->Progress, (std::vector<int64_t>{25, 50}));
  EXPECT_EQ(walls.LiveCrests, 0);
  EXPECT_EQ(walls.Calls, 3);

  // A raise height that never reaches the end is refused before anything
  // changes; a start that is no number gives no walls.
  walls.cyclone.RaiseElev->RaiseHeight = 0;
  try {
    walls.cyclone.Run(progress, walls.fills, walls.ground, wsRight, walls.Crests());
    FAIL() << "a raise height of 0 was taken";
  } catch (const EVesk& e) {
    EXPECT_EQ(e.Message(), TEmbankmentRaiseElev::RaiseHeightError);
  }
  EXPECT_EQ(walls.fills.Count(), 4);
  walls.cyclone.RaiseElev->RaiseHeight = 2;
  walls.cyclone.RaiseElev->StartElevation = NaN;
  walls.cyclone.Run(progress, walls.fills, walls.ground, wsRight, walls.Crests());
  EXPECT_EQ(walls.fills.Count(), 0);
  EXPECT_EQ(walls.fills.RenderIndex(), -1);

  // A crest whose nodes all lie at one elevation gives equal limits; no
  // record, nothing done.
  TEmbankmentFillData stage;
  const auto crest = Crest({{0, 0, 101}, {50, 5, 101}});
  walls.cyclone.SetBaseModel(walls.ground);
  walls.cyclone.GenerateEmbankmentElev(&stage, crest.get(), wsRight);
  EXPECT_EQ(stage.MinElevation, 101);
  EXPECT_EQ(stage.MaxElevation, 101);
  walls.cyclone.GenerateEmbankmentElev(nullptr, crest.get(), wsRight);
}

TEST(CycloneEmbankment, StoredForm) {
  TEmbankmentCyclone cyclone([] { return std::make_shared<TSurface>(); });
  cyclone.RunEmbankment = true;
  cyclone.CrestWidth = 12.5;
  cyclone.RaiseElev->StartElevation = 100;
  cyclone.RaiseElev->EndElevation = 120;
  cyclone.RaiseElev->RaiseHeight = 2.5;
  const TFileVersion version = CurrentFileVersion();
  // The embankment's form, then RunEmbankment, the crest width and the
  // start, end and raise height.
  const std::vector<uint8_t> expected =
      TBytes()
          .Append(StoredBytes([&](TStream& s) { cyclone.TEmbankment::StreamData(rwWrite, version, s, nullptr); }))
          .Add(uint8_t{1})
          .Add(12.5)
          .Add(100.0)
          .Add(120.0)
          .Add(2.5)
          .Bytes;
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { cyclone.StreamData(rwWrite, version, s, nullptr); });
  EXPECT_EQ(bytes, expected);
  // A new cyclone embankment: 50 m spacing, the first wall's slopes.
  EXPECT_EQ(cyclone.InterpolateData->Spacing(), 50);

  TEmbankmentCyclone read([] { return std::make_shared<TSurface>(); });
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, version, stream, nullptr);
  EXPECT_TRUE(read.RunEmbankment);
  EXPECT_EQ(read.CrestWidth, 12.5);
  EXPECT_EQ(read.RaiseElev->EndElevation, 120);
  EXPECT_EQ(read.RaiseElev->RaiseHeight, 2.5);
  EXPECT_EQ(read.WallDataList->Count(), 1);
  EXPECT_FALSE(read.WallDataList->VerifyCrestStrings);
  EXPECT_EQ(StoredBytes([&](TStream& s) { read.StreamData(rwWrite, version, s, nullptr); }), bytes);
}

}  // namespace EmbankmentCycloneTest
