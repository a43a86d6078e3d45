// Whether a result file's project is the project opened: two copies of the
// basin, one changed as each row says, compared as the window compares the
// project opened with the project its result file holds.
#include <gtest/gtest.h>

#include <functional>

#include "app/ProjectSession.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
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
