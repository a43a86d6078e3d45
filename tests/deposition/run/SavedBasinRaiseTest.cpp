// A manual raise on a project the program saved (tests/data/basin-manual-113.vsk):
// a basin whose closed line raises a cyclone embankment, the pond held at
// the volume its table gives for the tonnage, converged per raise. Raised
// from its ground to elevations at and about the embankment's crest, where
// the pond's search stops on a pass whose data close its bracket, the raise
// reports what the terrain gained: the prisms between the ground and the
// raised terrain, summed here from the nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"
#include "tests/deposition/run/RaiseTerrainTesting.h"

namespace SavedBasinRaiseTest {

// The project file kept with the tests.
QString SavedBasin() {
  return qEnvironmentVariable("VESK_SOURCE_ROOT") + QStringLiteral("/tests/data/basin-manual-113.vsk");
}

// The terrain's volume above 0: each valid triangle's plan area times the
// mean of its corners' elevations.
double TerrainVolume(const TListElementSurface& Elements) {
  double volume = 0;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    if (!e->Valid()) continue;
    const TCoOrd a = e->Node(0)->CoOrd, b = e->Node(1)->CoOrd, c = e->Node(2)->CoOrd;
    const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    volume += area * (a.z + b.z + c.z) / 3;
  }
  return volume;
}

// The saved project read into the harness's document as the window reads
// it, its view block (which this library cannot read) stepped over to the
// run mode at the end; then the manual run as the window starts one with
// no result file: the vectors made again only when their data changed.
struct TSavedBasin : DepositionRunTest::THarness {
  TSavedBasin() {
    Doc->ClearModelData();
    TProjectBodyParts parts;
    parts.FlowModels = [](TModeRW, TFileVerify&, TStream& Stream) {
      if (Stream.ReadAs<int32_t>() != 0) throw EReadError(QStringLiteral("flow models"));
    };
    parts.ViewSettings = [](TModeRW, TFileVersion, TStream& Stream) { Stream.SetPosition(Stream.Size() - 2); };
    Opened = OpenProject(SavedBasin(), *Doc, *File, parts, nullptr);
    Surface = Doc->DepositionSurface();
    File->SetSaveOption(fsoDontSave);
  }
  void RaiseTo(double Level) {
    if (!Doc->HasVectors() || Doc->VectorDataChanged()) Doc->GenerateDepositionVectors();
    Doc->InitialiseRunVectors();
    Doc->StartVectorsOver();
    TDepositionVectorsList& sequence = *Doc->DepositionVectorArray->VectorSequence;
    for (int i = 0; i < sequence.Count(); ++i) sequence.Entry(i)->SetElevation(Level);
    Run(drmManual);
  }
  bool Opened = false;
};

TEST(SavedBasinRaise, AManualRaiseLaysWhatItReports) {
  Scripted().Reset();
  for (const double level : {112.5, 112.95, 113.0, 114.0}) {
    SCOPED_TRACE(level);
    TSavedBasin basin;
    ASSERT_TRUE(basin.Opened);
    ASSERT_EQ(basin.Doc->DepositionPond()->PondControl(), pcVolume) << "the pond is held at its table's volume";
    const double before = TerrainVolume(*basin.Surface->Elements());
    QString error;
    try {
      basin.RaiseTo(level);
    } catch (const EVesk& e) {
      error = e.Message();
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(basin.Results().Count(), 1);
    const double gained = TerrainVolume(*basin.Surface->Elements()) - before;
    EXPECT_GT(gained, 25000);
    EXPECT_NEAR(basin.Results().FinalRaise()->Volume(), gained, 1e-9 * gained);
  }
}

// The basin's vectors reach 113 m (one of them 108 m). A manual raise to
// 114 m lays them at their maximum elevations and says so; a second one,
// every vector standing there, lays nothing and says why when the run
// ends. An automatic run that keeps the raise then starts again from the
// first lift, each vector set back below the deposit. Every raise reports
// the prisms the terrain gained and, for each vector, the rise of its raise
// elevation (its vector's, also where it laid nothing), and its fill
// heights and rate of rise from those.
TEST(SavedBasinRaise, RaisesAboveTheVectorsReachSaySoAndReportTheirRaiseElevationsRise) {
  Scripted().Reset();
  TSavedBasin basin;
  ASSERT_TRUE(basin.Opened);
  RaiseTerrainTesting::TWatch watch(basin);
  if (!basin.Doc->HasVectors() || basin.Doc->VectorDataChanged()) basin.Doc->GenerateDepositionVectors();
  basin.Doc->InitialiseRunVectors();
  basin.Doc->StartVectorsOver();
  TDepositionVectorsList& sequence = *basin.Doc->DepositionVectorArray->VectorSequence;
  for (int i = 0; i < sequence.Count(); ++i) sequence.Entry(i)->SetElevation(114);
  basin.Run(drmManualLift);
  ASSERT_EQ(basin.Results().Count(), 1);
  const QStringList raised{
      QStringLiteral("Vectors 1, 2, 3, 4, 5, 6, 8 and 9 were raised to their maximum elevation 113.00, not to their "
                     "manual elevation 114.00."),
      QStringLiteral("Vector 7 was raised to its maximum elevation 108.00, not to its manual elevation 114.00.")};
  EXPECT_EQ(basin.Results().Raise(0)->Notes.mid(0, 2), raised) << basin.Results().Raise(0)->Notes.join(' ').toStdString();
  EXPECT_TRUE(basin.UnstoredNotes.isEmpty());

  basin.Run(drmManualLift);
  EXPECT_EQ(basin.Results().Count(), 1);
  EXPECT_EQ(basin.UnstoredNotes,
            QStringList({QStringLiteral("Vectors 1, 2, 3, 4, 5, 6, 8 and 9 stand at their maximum elevation 113.00 "
                                        "and were not raised to their manual elevation 114.00: they deposit no more."),
                         QStringLiteral("Vector 7 stands at its maximum elevation 108.00 and was not raised to its "
                                        "manual elevation 114.00: it deposits no more.")}));

  basin.Doc->InitialiseRunVectors();
  basin.Run(drmAutomaticLift);
  EXPECT_GE(basin.Results().Count(), 2);
  EXPECT_EQ(watch.Seen.Raises, basin.Results().Count());
}

}  // namespace SavedBasinRaiseTest
