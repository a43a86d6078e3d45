// A new manual run to one elevation through the window over the basin whose
// closed line raises a cyclone embankment from 109 to 113 (the line's sides
// chosen by the program): the raise the run reports, and the one its result
// file stores, is what the terrain gained, measured off the nodes. The
// elevations sweep the top of the raise table and of the embankment, just
// below it (not single-precision numbers) and above it.
#include <cmath>

#include "core/FileVerify.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/RaiseFill.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowRunFixture.h"

namespace MainWindowManualRaiseTest {

class MainWindowManualRaise : public MainWindowRun::MainWindowRunTest {
 protected:
  // The terrain's volume above 0: each triangle's plan area times the mean
  // of its corners' elevations.
  double TerrainVolume() const {
    const TListElementSurface& elements = *Form->SurfaceModel()->Elements();
    double volume = 0;
    for (int t = 0; t < elements.Count(); ++t) {
      const TElementSurface* e = elements.GetElement(t);
      if (!e->Valid()) continue;
      const TCoOrd a = e->Node(0)->CoOrd, b = e->Node(1)->CoOrd, c = e->Node(2)->CoOrd;
      const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
      volume += area * (a.z + b.z + c.z) / 3;
    }
    return volume;
  }
  // The volume of the last raise the result file holds, read as an open
  // of it as a project reads it; NaN without one.
  double StoredVolume() const {
    auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    doc->ClearModelData();
    auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
    if (!file->OpenAsProject(ResultFile(), {}, nullptr)) return std::nan("");
    const TListRaiseFill& results = *doc->DepositionSurface()->DepositionResults;
    return results.Count() == 1 ? results.FinalRaise()->Volume() : std::nan("");
  }
};

class MainWindowManualRaiseTo : public MainWindowManualRaise, public ::testing::WithParamInterface<double> {};

TEST_P(MainWindowManualRaiseTo, TheRaiseReportedIsWhatTheTerrainGained) {
  const double level = GetParam();
  TDepositionLine& line = *Form->ModelTD()->DepositionLines->Line(0);
  line.CycloneEmbankment->RunEmbankment = true;
  line.CycloneEmbankment->RaiseElev->StartElevation = 109;
  line.CycloneEmbankment->RaiseElev->EndElevation = 113;
  line.CycloneEmbankment->RaiseElev->RaiseHeight = 2;
  line.UpdateDepositionType();
  line.SetDataChanged(true);
  Form->ModelTD()->GenerateDepositionVectors();
  TDepositionVectorsList& sequence = *Form->ModelTD()->DepositionVectorArray->VectorSequence;
  for (int i = 0; i < sequence.Count(); ++i) sequence.Entry(i)->SetElevation(level);
  SetMode(drmManual);
  const double before = TerrainVolume();
  MainWindowRun::PressRunAndWait(
      *Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); });
  EXPECT_TRUE(Scripted().Asked().empty());
  ASSERT_EQ(Results().Count(), 1);
  const double gained = TerrainVolume() - before, reported = Results().FinalRaise()->Volume();
  EXPECT_GT(gained, 20000);
  EXPECT_NEAR(reported, gained, 1e-6 * gained);
  EXPECT_NEAR(StoredVolume(), gained, 1e-6 * gained);
}

INSTANTIATE_TEST_SUITE_P(Levels, MainWindowManualRaiseTo,
                         ::testing::Values(112.5, 112.9, 112.92, 112.94, 112.95, 112.96, 112.98, 112.99, 113.0, 114.0),
                         [](const ::testing::TestParamInfo<double>& Info) {
                           return "At" + QString::number(Info.param, 'f', 2).replace('.', '_').toStdString();
                         });

}  // namespace MainWindowManualRaiseTest
