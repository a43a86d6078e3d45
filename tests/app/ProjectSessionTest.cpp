// Whether a result file's project is the project opened: two copies of the
// basin, one changed as each row says, compared as the window compares the
// project opened with the project its result file holds: the two documents
// (TProjectSession::SameRunInputs), and the result file written from either
// read from its bytes against the other (ResultFileInputs), both ways.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <optional>

#include "app/ProjectSession.h"
#include "app/ResultFileInputs.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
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
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/NodeSurface.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/CountingStream.h"
#include "tests/support/TempDir.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace {

using TDoc = std::shared_ptr<TModelDataVeskTD>;

// A document made without taking the program's run-mode record or open
// document from it.
TDoc NewDocument() {
  TRunData* runData = GlobalRunData;
  TModelDataVeskTD* open = GlobalModelData;
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  GlobalModelData = open;
  GlobalRunData = runData;
  return doc;
}

TDoc Basin(const QString& Xml) {
  TRunData* runData = GlobalRunData;
  TModelDataVeskTD* open = GlobalModelData;
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  GlobalModelData = doc.get();
  const bool built = TDBasinProject::Build(*doc, Xml);
  GlobalModelData = open;
  GlobalRunData = runData;
  return built ? doc : nullptr;
}

// Doc's result file as a run makes it: the project, then the raise block.
void WriteResultFile(TModelDataVeskTD& Doc, const QString& FileName) {
  auto file = TFileResult::Create<TFileResultVeskTD>(&Doc);
  file->SetFileName(FileName);
  TFileVerify verify;
  file->CreateResultFile(verify, {}, nullptr);
  file->CloseFile();
}

// The result file FileName compared with Open from its bytes; what was read
// of it in BytesRead.
std::optional<bool> FromBytes(const QString& FileName, TModelDataVeskTD& Open, int64_t* BytesRead = nullptr) {
  TFileStream file(FileName, TFileMode::fmOpenRead);
  TCountingStream counted(file);
  const TDoc aside = NewDocument();
  aside->ClearModelData();
  const std::optional<bool> same = ResultFileInputs::SameRunInputs(counted, *aside, Open);
  if (BytesRead) *BytesRead = counted.BytesRead;
  return same;
}

TNode3D* Node(TModelDataVeskTD& Doc, int Index) { return Doc.DepositionSurface()->Nodes()->GetNode(Index); }

TEST(ProjectSession, AResultFilesProjectIsTheProjectOpenedOnlyWhereARunWouldBeTheSame) {
  TTempDir dir;
  const QString xml = dir.File(QStringLiteral("basin.xml"));
  const QString results = dir.File(QStringLiteral("basin.res"));
  struct TCase {
    const char* Name;
    std::function<void(TModelDataVeskTD&)> Change;
    bool Same;
  };
  const TCase cases[] = {
      {"nothing changed", [](TModelDataVeskTD&) {}, true},
      {"a node a nanometre higher", [&](TModelDataVeskTD& Doc) { Node(Doc, 137)->CoOrd.z += 1e-9; }, false},
      {"a node moved in plan", [&](TModelDataVeskTD& Doc) { Node(Doc, 211)->CoOrd.y += 0.003; }, false},
      {"the last node higher", [&](TModelDataVeskTD& Doc) {
         Node(Doc, Doc.DepositionSurface()->Nodes()->Count() - 1)->CoOrd.z += 0.25;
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
      {"the last triangle gone",
       [](TModelDataVeskTD& Doc) {
         TListElementSurface& elements = *Doc.DepositionSurface()->Elements();
         elements.DeleteIndexAndFree(elements.Count() - 1);
       },
       false},
      // The results' deposit over the ground, which their value set keeps:
      // the nodes stand higher, the ground is the same.
      {"the results' deposit over the same ground",
       [](TModelDataVeskTD& Doc) {
         Doc.DepositionSurface()->InitialiseRunValueArray();
         for (int i = 0; i < 40; ++i) Node(Doc, i)->CoOrd.z += 1.5;
       },
       true},
      {"the results' deposit over ground a centimetre lower at one node",
       [](TModelDataVeskTD& Doc) {
         TSurfaceDeposition& surface = *Doc.DepositionSurface();
         surface.InitialiseRunValueArray();
         for (int i = 0; i < 40; ++i) Node(Doc, i)->CoOrd.z += 1.5;
         Node(Doc, 17)->ValueArray.SetValue(surface.DepositionResults->SurfaceValueIndex, Node(Doc, 17)->CoOrd.z - 1.51);
       },
       false},
      {"the raise entry marked edited, its elevations as they were",
       [](TModelDataVeskTD& Doc) { Doc.RaiseElevs->Record(0)->ElevationChanged = !Doc.RaiseElevs->Record(0)->ElevationChanged; },
       true},
      {"El. 2 a centimetre lower", [](TModelDataVeskTD& Doc) { Doc.RaiseElevs->Record(0)->Elevations = {103, 112.99}; },
       false},
      {"a tonne a day more of the material",
       [](TModelDataVeskTD& Doc) { Doc.Materials->GetDataArray(0)->Row(0)->Throughput += 1; }, false},
      {"the side slope steeper", [](TModelDataVeskTD& Doc) { Doc.SideSlopes->GetDataArray(0)->SetSlope(0.51); }, false},
      {"the beach profile a thousandth steeper", [](TModelDataVeskTD& Doc) { Doc.Profiles->GetDataArray(0)->Slope += 0.001; },
       false},
      {"a pond plane added", [](TModelDataVeskTD& Doc) { Doc.PondArray()->AddNew(0); }, false},
      {"the target tonnages searched one more time",
       [](TModelDataVeskTD& Doc) { Doc.ListTonnage->SetIterations(Doc.ListTonnage->Iterations() + 1); }, false},
      {"a deposition line's node a metre east",
       [](TModelDataVeskTD& Doc) { Doc.DepositionLines->Line(0)->Node(0)->CoOrd.x += 1; }, false},
      {"a deposition path added", [](TModelDataVeskTD& Doc) { Doc.DepositionPaths->AddNew(0); }, false},
      {"a deposition point added",
       [](TModelDataVeskTD& Doc) { Doc.DepositionNodes->AddData(TCoOrd(100, 100, 104)); }, false},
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
    const TDoc opened = Basin(xml);
    const TDoc inFile = Basin(xml);
    ASSERT_TRUE(opened && inFile);
    c.Change(*inFile);
    EXPECT_EQ(TProjectSession::SameRunInputs(*opened, *inFile), c.Same);
    EXPECT_EQ(TProjectSession::SameRunInputs(*inFile, *opened), c.Same);
    // The changed copy's result file beside the project opened, and the
    // other way round.
    WriteResultFile(*inFile, results);
    EXPECT_EQ(FromBytes(results, *opened), std::optional<bool>(c.Same));
    WriteResultFile(*opened, results);
    EXPECT_EQ(FromBytes(results, *inFile), std::optional<bool>(c.Same));
  }
}

// What the reader of the file's ground would drop or refuse is dropped or
// refused by the comparison too: a triangle record repeating another is
// left out (the file is the project's), a node beyond the coordinate range
// makes the file unreadable (nothing to offer).
TEST(ProjectSession, AResultFilesGroundIsTakenAsItsReaderTakesIt) {
  TTempDir dir;
  const QString xml = dir.File(QStringLiteral("basin.xml"));
  const QString results = dir.File(QStringLiteral("basin.res"));
  const TDoc opened = Basin(xml);
  ASSERT_TRUE(opened);
  WriteResultFile(*opened, results);
  QFile file(results);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();
  TListElementSurface& elements = *opened->DepositionSurface()->Elements();
  TListNodeSurface& nodes = *opened->DepositionSurface()->Nodes();
  nodes.SetDataIndex(0);
  // The records of the first and last triangles, stored as node numbers.
  const auto record = [&](int Triangle) {
    QByteArray bytes;
    const int32_t corners = 3;
    bytes.append(reinterpret_cast<const char*>(&corners), 4);
    for (int k = 0; k < 3; ++k) {
      const int32_t number = elements.GetElement(Triangle)->GetNode(k)->DataIndex() + 1;
      bytes.append(reinterpret_cast<const char*>(&number), 4);
    }
    return bytes;
  };
  const QByteArray last = record(elements.Count() - 1);
  const qsizetype at = written.indexOf(last);
  ASSERT_GT(at, 0);
  ASSERT_EQ(written.indexOf(last, at + 1), -1);
  int32_t count = 0;
  std::memcpy(&count, written.constData() + at - 16 * (elements.Count() - 1) - 4, 4);
  ASSERT_EQ(count, elements.Count()) << "the triangle count stands before the records";
  struct TCase {
    const char* Name;
    std::function<QByteArray()> Bytes;
    std::optional<bool> Same;
  };
  const auto withCount = [&](QByteArray Bytes, int32_t Count) {
    std::memcpy(Bytes.data() + at - 16 * (elements.Count() - 1) - 4, &Count, 4);
    return Bytes;
  };
  const TCase cases[] = {
      {"the first triangle stored again after the last",
       [&] { return withCount(QByteArray(written).insert(at + 16, record(0)), count + 1); }, true},
      {"a triangle naming a node twice after the last",
       [&] {
         QByteArray twice = record(0);
         std::memcpy(twice.data() + 8, twice.constData() + 4, 4);
         return withCount(QByteArray(written).insert(at + 16, twice), count + 1);
       },
       true},
      {"a triangle of four corners after the last",
       [&] {
         QByteArray four = record(0);
         const int32_t corners = 4;
         std::memcpy(four.data(), &corners, 4);
         four.append(four.mid(4, 4));
         return withCount(QByteArray(written).insert(at + 16, four), count + 1);
       },
       true},
      {"a new triangle after the last",
       [&] {
         // The last node, the one before it and the first: no triangle of
         // the ground has them, none of its edges is on two triangles.
         QByteArray other = record(0);
         const int32_t numbers[3] = {nodes.Count(), nodes.Count() - 1, 1};
         std::memcpy(other.data() + 4, numbers, 12);
         return withCount(QByteArray(written).insert(at + 16, other), count + 1);
       },
       false},
      {"a node beyond the coordinate range",
       [&] {
         // A node's position as its record stores it (x, y, z), once in the
         // file.
         QByteArray far = written;
         const TCoOrd& p = nodes.GetNode(211)->CoOrd;
         const double position[3] = {p.x, p.y, p.z}, beyond = 1e300;
         const QByteArray stored(reinterpret_cast<const char*>(position), sizeof position);
         const qsizetype place = far.indexOf(stored);
         EXPECT_EQ(far.indexOf(stored, place + 1), -1);
         std::memcpy(far.data() + place, &beyond, 8);
         return far;
       },
       std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile out(results);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.Bytes());
    out.close();
    EXPECT_EQ(FromBytes(results, *opened), c.Same);
  }
}

// A file damaged after its project (a tail of zeros a crash left, a raise
// block that names nothing) is compared all the same, reading its header,
// its project up to the inputs and no more: none of the tail is read.
TEST(ProjectSession, AResultFileDamagedAfterItsProjectIsComparedFromItsProjectAlone) {
  TTempDir dir;
  const QString xml = dir.File(QStringLiteral("basin.xml"));
  const QString results = dir.File(QStringLiteral("basin.res"));
  const TDoc opened = Basin(xml);
  ASSERT_TRUE(opened);
  WriteResultFile(*opened, results);
  // The embankment offset word, right after the header text: where the
  // project ends.
  int64_t project = 0;
  {
    TFileStream file(results, TFileMode::fmOpenRead);
    file.SetPosition(4 + file.ReadAs<int32_t>());
    project = file.ReadAs<int32_t>();
  }
  const qint64 size = QFileInfo(results).size();
  ASSERT_GT(project, 0);
  ASSERT_LT(project, size);
  {
    QFile out(results);
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(QByteArray(16 << 20, '\0'));
  }
  // The header (its text read twice, for the version and for the offset
  // words), the project up to the end of its model, and the last word,
  // which names no raise block.
  int64_t read = 0;
  EXPECT_EQ(FromBytes(results, *opened, &read), std::optional<bool>(true));
  EXPECT_LE(read, project + 64) << "a project ending at byte " << project;
}

}  // namespace
