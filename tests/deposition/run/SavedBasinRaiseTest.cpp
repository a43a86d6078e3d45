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

}  // namespace SavedBasinRaiseTest
