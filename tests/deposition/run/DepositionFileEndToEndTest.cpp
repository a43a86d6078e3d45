// End to end without windows: a project built on a basin read from LandXML,
// checked, its vectors made, saved and opened again to the same model and
// bytes; then a run's result file written head to tail and opened as a
// project.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <cmath>
#include <memory>

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "core/XMLLand.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "geometry/DataNavigate.h"
#include "surface/ListElementSurface.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/BasinLandXML.h"
#include "tests/support/TempDir.h"

namespace DepositionFileEndToEndTest {

using TDoc = std::shared_ptr<TModelDataVeskTD>;
TDoc NewDocument() { return TModelData::Create<TModelDataVeskTD>(TGetProjectionParams()); }

QString WriteBasin(const TTempDir& Dir) {
  const QString file = Dir.File(QStringLiteral("basin.xml"));
  WriteBasinLandXML(file);
  EXPECT_TRUE(QFile::exists(file));
  return file;
}

TEST(DepositionFiles, EndToEnd) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  TTempDir dir;
  TDoc doc = NewDocument();
  GlobalModelData = doc.get();

  // The basin becomes the deposition surface; the empty first surface goes.
  TXMLLand xml(rwRead, WriteBasin(dir), QString(), nullptr);
  ASSERT_EQ(doc->XMLImport(xml, nullptr).size(), 1u);
  doc->SurfaceModelArray()->SurfaceTDIndex = 1;
  ASSERT_TRUE(doc->CanRemoveSurface(doc->SurfaceModelArray()->GetSurfaceModel(0)));
  doc->SurfaceModelArray()->Remove(0);
  TSurfaceDeposition* basin = doc->DepositionSurface();
  ASSERT_NE(basin, nullptr);
  ASSERT_EQ(basin->Elements()->Count(), 800);

  // Inputs: a raise table from 101 to 110 in 10 lifts, a 1:2 slope, a
  // material discharging 1000 t a day; a closed line round the centre, a
  // path and three points.
  doc->RaiseElevs->Intervals->Items(0) = 10;
  doc->RaiseElevs->Record(0)->Elevations = {101, 110};
  doc->SideSlopes->GetDataArray(0)->SetSlope(0.5);
  TMaterial* material = doc->Materials->GetDataArray(0);
  auto* row = static_cast<TThroughput*>(material->Add());
  row->StartDate = 45000;
  row->Throughput = 1000;
  TDepositionLine* line = doc->DepositionLines->Line(0);
  for (const TCoOrd& c : {TCoOrd(60, 60, 104), TCoOrd(140, 60, 104), TCoOrd(140, 140, 104), TCoOrd(60, 140, 104)})
    line->Add(c);
  line->SetClosed(true);
  line->UpdateDepositionType();
  TDepositionPath* path = doc->DepositionPaths->Path(0);
  path->Add(TCoOrd(30, 100, 108));
  path->Add(TCoOrd(70, 100, 101));
  for (int i = 1; i <= 3; ++i) {
    doc->DepositionNodes->StringToField(i, 0, QString::number(50.0 * i));
    doc->DepositionNodes->StringToField(i, 1, QStringLiteral("170"));
    doc->DepositionNodes->StringToField(i, 2, QStringLiteral("107"));
  }

  TVerifyNode checks;
  const int severity = doc->Verify(vsRun, checks);
  ASSERT_LT(severity, 2);
  doc->GenerateDepositionVectors();
  ASSERT_TRUE(doc->HasVectors());
  EXPECT_FALSE(doc->VectorDataChanged());
  const int sequence = doc->DepositionVectorArray->VectorSequence->Count();
  EXPECT_EQ(sequence, line->DepositionVectors->Count() + doc->DepositionPaths->Vectors->Count() +
                          doc->DepositionNodes->Vectors->Count());

  // Saved, opened into a cleared document, saved again: the same model and
  // the same bytes.
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  const QString project = dir.File(QStringLiteral("basin.vsk"));
  SaveProject(project, *doc, *results, {}, nullptr);
  TDoc read = NewDocument();
  read->ClearModelData();
  auto readResults = TFileResult::Create<TFileResultVeskTD>(read.get());
  ASSERT_TRUE(OpenProject(project, *read, *readResults, {}, nullptr));
  ASSERT_NE(read->DepositionSurface(), nullptr);
  EXPECT_EQ(read->DepositionSurface()->Elements()->Count(), 800);
  EXPECT_EQ(read->DepositionVectorArray->VectorSequence->Count(), sequence);
  EXPECT_EQ(read->DepositionLines->Line(0)->DepositionVectors->Count(), line->DepositionVectors->Count());
  EXPECT_EQ(read->DepositionNodes->Count(), 3);
  EXPECT_FALSE(read->VectorDataChanged());
  const QString again = dir.File(QStringLiteral("again.vsk"));
  SaveProject(again, *read, *readResults, {}, nullptr);
  EXPECT_TRUE(ReadFileBytes(again) == ReadFileBytes(project));

  // A run of two raises written as an automatic run writes its file: the
  // vectors listed and the pre-run elevations kept, a record per raise,
  // then the raise block.
  doc->InitialiseRunVectors();
  doc->InitialiseRunValueArray();
  results->SetFileName(dir.File(QStringLiteral("basin.res")));
  results->CreateResultFile(*FileVerifier, {}, nullptr);
  for (int t = 0; t < basin->Elements()->Count(); ++t) basin->Elements()->GetElement(t)->InitialiseFlags(9, false);
  for (int number = 1; number <= 2; ++number) {
    for (int t = 0; t < 100 * number; ++t) {
      TElementSurface* e = basin->Elements()->GetElement(t);
      e->SetFlag(4, true);
      for (int c = 0; c < 3; ++c) e->Node(c)->CoOrd.z = std::max(e->Node(c)->CoOrd.z, 100.0 + number);
    }
    auto* raise = static_cast<TRaiseFill*>(basin->DepositionResults->Add());
    auto fills = std::make_unique<TSequenceFill>(doc->Materials.get());
    TVectorData data;
    data.Material = material;
    data.Materials = doc->Materials.get();
    auto fill = std::make_unique<TVectorFill>(data);
    fill->FillSubAerial.Fill.Volume = 5000.0 * number;
    fills->Add(std::move(fill));
    raise->SequenceFillArray.push_back(std::move(fills));
    results->Index = number;
    results->IndexDataWrite(0);
  }
  results->WriteResultsTail();
  results->CloseFile();

  TDoc fromResults = NewDocument();
  fromResults->ClearModelData();
  auto opened = TFileResult::Create<TFileResultVeskTD>(fromResults.get());
  ASSERT_TRUE(opened->OpenAsProject(dir.File(QStringLiteral("basin.res")), {}, nullptr));
  TSurfaceDeposition* surface = fromResults->DepositionSurface();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->DepositionResults->Count(), 2);
  EXPECT_EQ(fromResults->DepositionVectorArray->VectorSequence->Count(), sequence);
  QStringList strings;
  opened->GetResultStrings(strings);
  EXPECT_EQ(strings, (QStringList{"0", "1", "2"}));
  // The first raise shown: its triangles' nodes at 101 or above, nodes
  // outside it at the basin's own elevations.
  opened->IndexDataRead(1, nullptr);
  const TCoOrd corner = surface->Nodes()->GetNode(surface->Nodes()->Count() - 1)->CoOrd;
  EXPECT_NEAR(corner.z, 100 + ((corner.x - 100) * (corner.x - 100) + (corner.y - 100) * (corner.y - 100)) / 400, 1e-3);
  GlobalModelData = nullptr;
  EXPECT_TRUE(Scripted().AllAnswered());
}

}  // namespace DepositionFileEndToEndTest
