// Whether a result file's project is the project opened: two copies of the
// basin, one changed as each row says, compared as the window compares the
// project opened with the project its result file holds.
#include <gtest/gtest.h>

#include <functional>

#include "app/ProjectSession.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/NodeSurface.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/TempDir.h"

namespace {

std::shared_ptr<TModelDataVeskTD> Basin(const QString& Xml) {
  TRunData* runData = GlobalRunData;
  TModelDataVeskTD* open = GlobalModelData;
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  GlobalModelData = doc.get();
  const bool built = TDBasinProject::Build(*doc, Xml);
  GlobalModelData = open;
  GlobalRunData = runData;
  return built ? doc : nullptr;
}

TEST(ProjectSession, AResultFilesProjectIsTheProjectOpenedOnlyWhereARunWouldBeTheSame) {
  TTempDir dir;
  const QString xml = dir.File(QStringLiteral("basin.xml"));
  struct TCase {
    const char* Name;
    std::function<void(TModelDataVeskTD&)> Change;
    bool Same;
  };
  const auto node = [](TModelDataVeskTD& Doc, int Index) { return Doc.DepositionSurface()->Nodes()->GetNode(Index); };
  const TCase cases[] = {
      {"nothing changed", [](TModelDataVeskTD&) {}, true},
      {"a node a nanometre higher", [&](TModelDataVeskTD& Doc) { node(Doc, 137)->CoOrd.z += 1e-9; }, false},
      {"a node moved in plan", [&](TModelDataVeskTD& Doc) { node(Doc, 211)->CoOrd.y += 0.003; }, false},
      {"the last node higher", [&](TModelDataVeskTD& Doc) {
         node(Doc, Doc.DepositionSurface()->Nodes()->Count() - 1)->CoOrd.z += 0.25;
       }, false},
      {"a triangle's corners in another order",
       [](TModelDataVeskTD& Doc) {
         TElementSurface* element = Doc.DepositionSurface()->Elements()->GetElement(41);
         TNode3D* a = element->GetNode(0);
         TNode3D* b = element->GetNode(1);
         TNode3D* c = element->GetNode(2);
         element->SetNodes(b, c, a);
       },
       false},
      {"the raise entry marked edited, its elevations as they were",
       [](TModelDataVeskTD& Doc) { Doc.RaiseElevs->Record(0)->ElevationChanged = !Doc.RaiseElevs->Record(0)->ElevationChanged; },
       true},
      {"El. 2 a centimetre lower", [](TModelDataVeskTD& Doc) { Doc.RaiseElevs->Record(0)->Elevations = {103, 112.99}; },
       false},
      {"one lift more between El. 1 and El. 2", [](TModelDataVeskTD& Doc) { Doc.RaiseElevs->Intervals->Items(0) += 1; },
       false},
      {"the material's deposition rate",
       [](TModelDataVeskTD& Doc) { static_cast<TThroughput*>(Doc.Materials->GetDataArray(0)->Items(0))->Throughput = 2100; },
       false},
      {"the beach profile's slope", [](TModelDataVeskTD& Doc) { Doc.Profiles->GetDataArray(0)->Slope = 0.02; }, false},
      {"the vector side slope", [](TModelDataVeskTD& Doc) { Doc.SideSlopes->GetDataArray(0)->SetSlope(0.6); }, false},
      {"the supernatant pond's freeboard", [](TModelDataVeskTD& Doc) { Doc.DepositionPond()->SetMinFreeboard(1.5); },
       false},
      {"the supernatant pond's elevation control",
       [](TModelDataVeskTD& Doc) { Doc.DepositionPond()->ElevationControl = pecMax; }, false},
      {"the supernatant pond's raise ponds without their boundaries",
       [](TModelDataVeskTD& Doc) { Doc.DepositionPond()->RaisePond.Boundary = false; }, false},
      {"a target tonnage", [](TModelDataVeskTD& Doc) { Doc.ListTonnage->Insert(0, 250000); }, false},
      {"a corner of the deposition line moved",
       [](TModelDataVeskTD& Doc) { Doc.DepositionLines->Line(0)->Node(2)->CoOrd.x += 0.5; }, false},
      {"the deposition line switched off", [](TModelDataVeskTD& Doc) { Doc.DepositionLines->Line(0)->SetEnabled(false); },
       false},
      {"a deposition path", [](TModelDataVeskTD& Doc) { Doc.DepositionPaths->AddNew(-1); }, false},
      {"a deposition point",
       [](TModelDataVeskTD& Doc) { static_cast<TDepositionNodePoint*>(Doc.DepositionNodes->Add())->SetCoOrd(TCoOrd(100, 100, 104)); }, false},
      // The vectors are made from the inputs; how many there are now is no
      // input of the run.
      {"the vectors gone", [](TModelDataVeskTD& Doc) { Doc.DisposeAllVectors(); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::shared_ptr<TModelDataVeskTD> opened = Basin(xml);
    const std::shared_ptr<TModelDataVeskTD> inFile = Basin(xml);
    ASSERT_TRUE(opened && inFile);
    c.Change(*inFile);
    EXPECT_EQ(TProjectSession::SameRunInputs(*opened, *inFile), c.Same);
    EXPECT_EQ(TProjectSession::SameRunInputs(*inFile, *opened), c.Same);
  }
}

}  // namespace
