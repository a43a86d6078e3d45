// Whole runs with the node runs over the surface's flat arrays against the
// same runs over the objects, on twin projects: every raise stored the same
// to the byte (volumes, tonnages, dates, areas, ponds, vector fills) and
// every node of the deposition surface at the same elevation, to the bit.
// The table covers a deposition line and a point over a basin, ponds by
// freeboard, by elevation table and by volume (per raise and per
// sequence), linear, master and cyclone beaches, tonnage targets and a
// manual raise. The same table runs a project twice, the results cleared
// between: the second run stores what the first did.
#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "core/XMLLand.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/DepositionRunManual.h"
#include "deposition/run/DepositionRunTarget.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "tests/support/BasinLandXML.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace DepositionRunArraysTest {

using TDoc = std::shared_ptr<TModelDataVeskTD>;

// The basin of the end-to-end runs: a closed deposition line and a point of
// two materials, five lifts from 103 to 113; a case changes what it needs.
struct TProject {
  TProject(const TTempDir& Dir, const QString& Name, const std::function<void(TProject&)>& Change) {
    GlobalModelData = Doc.get();
    const QString basin = Dir.File(Name + QStringLiteral(".xml"));
    WriteBasinLandXML(basin);
    TXMLLand xml(rwRead, basin, QString(), nullptr);
    EXPECT_EQ(Doc->XMLImport(xml, nullptr).size(), 1u);
    Doc->SurfaceModelArray()->SurfaceTDIndex = 1;
    Doc->SurfaceModelArray()->Remove(0);
    Doc->RaiseElevs->Intervals->Items(0) = 5;
    Doc->RaiseElevs->Record(0)->Elevations = {103, 113};
    Doc->SideSlopes->GetDataArray(0)->SetSlope(0.5);
    AddRow(Doc->Materials->GetDataArray(0), 1500);
    AddRow(dynamic_cast<TMaterial*>(Doc->Materials->AddNew(0)), 500);
    TDepositionLine* line = Doc->DepositionLines->Line(0);
    for (const TCoOrd& c : {TCoOrd(60, 60, 104), TCoOrd(140, 60, 104), TCoOrd(140, 140, 104), TCoOrd(60, 140, 104)})
      line->Add(c);
    line->SetClosed(true);
    line->UpdateDepositionType();
    Doc->DepositionNodes->StringToField(1, 0, QStringLiteral("100"));
    Doc->DepositionNodes->StringToField(1, 1, QStringLiteral("175"));
    Doc->DepositionNodes->StringToField(1, 2, QStringLiteral("105"));
    Doc->DepositionNodes->StringToField(1, DepositionFieldMaterial, QStringLiteral("2"));
    Pond().SetGeneratePond(true);
    Pond().RaisePond.SetData(true, true, true, 0.5);
    Doc->GenerateDepositionVectors();
    Doc->InitialiseRunVectors();
    if (Change) Change(*this);
    File->SetFileName(Dir.File(Name + QStringLiteral(".res")));
    File->SetSaveOption(fsoCreate);
  }
  ~TProject() { GlobalModelData = nullptr; }
  static void AddRow(TMaterial* Material, double Rate) {
    auto* row = static_cast<TThroughput*>(Material->Add());
    row->StartDate = 45000;
    row->Throughput = Rate;
  }
  TDepositionPond& Pond() const { return *Doc->DepositionPond(); }
  TMaterial* Material(int Index) const { return Doc->Materials->GetDataArray(Index); }

  void Run(TDepositionRunMode Mode, bool OnObjects, TUpdateDepositionRun::TCaptureViewsProc Capture = nullptr) {
    Doc->RunData()->SetRunMode(Mode);
    const bool manual = Doc->RunData()->ManualRun();
    Doc->InitialiseRunVectors();
    if (!File->Initialised) {
      Doc->InitialiseRunValueArray();
      File->CreateResultFile(*FileVerifier, {}, nullptr);
      if (manual) {
        File->WriteResultsTail();
        File->CloseFile();
      }
    }
    Doc->ListTonnage->InitialiseRun();
    // The refresh between sequences or raises builds the views' index
    // buffer, which numbers the nodes and clears their numbers after.
    TListElementSurface* elements = Doc->DepositionSurface()->Elements();
    auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, [elements] { elements->GLNodeIndices(); },
                                                       nullptr);
    sink->SetCaptureViews(std::move(Capture));
    std::unique_ptr<TDepositionRun> run;
    if (manual)
      run = std::make_unique<TDepositionRunManual>(FileVerifier, sink, File.get(), Doc.get());
    else if (Doc->ListTonnage->Active())
      run = std::make_unique<TDepositionRunTarget>(FileVerifier, sink, File.get(), Doc.get());
    else
      run = std::make_unique<TDepositionRunAutomatic>(FileVerifier, sink, File.get(), Doc.get());
    run->RunOnObjects = OnObjects;
    run->Initialise();
    if (Doc->RunData()->RunMode() < drmCancel) Scripted().RunOnWorker([&] { run->Run(); });
  }
  TListRaiseFill& Results() const { return *Doc->DepositionSurface()->DepositionResults; }
  QByteArray RaiseBlock() const {
    TMemoryStream stream;
    for (int i = 0; i < Results().Count(); ++i) Results().Raise(i)->StreamData(rwWrite, TFileVersion::Create(1, 27), stream);
    return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Bytes().size()));
  }

  QByteArray FileBytes() const {
    QFile file(File->FileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TDoc Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  std::unique_ptr<TFileResultVeskTD> File = TFileResult::Create<TFileResultVeskTD>(Doc.get());
};

struct TCase {
  const char* Name;
  std::function<void(TProject&)> Change;
  TDepositionRunMode Mode = drmAutomatic;
};

void VolumeTable(TProject& P, double Volume) {
  P.Pond().DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, Volume));
  P.Pond().DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, Volume));
}

std::vector<TCase> Cases() {
  return {
      {"freeboard, raise ponds",
       [](TProject& P) {
         P.Pond().ElevationControl = pecMax;
         P.Pond().SetMinFreeboard(0.5);
       }},
      {"freeboard, sequence ponds",
       [](TProject& P) {
         P.Pond().ElevationControl = pecAve;
         P.Pond().SetMinFreeboard(0.4);
         P.Pond().SeqPond.SetData(true, true, false, 0.5);
       }},
      {"elevation table",
       [](TProject& P) {
         P.Pond().SetPondControl(pcElevation);
         P.Pond().ElevationControl = pecMax;
         P.Pond().DefinedElev->AddData({100, 103.2, 0});
         P.Pond().DefinedElev->AddData({120, 113.7, 0});
       }},
      {"volume per raise",
       [](TProject& P) {
         P.Pond().SetPondControl(pcVolume);
         VolumeTable(P, 5000);
       }},
      {"volume per sequence",
       [](TProject& P) {
         P.Pond().SetPondControl(pcVolume);
         P.Pond().SeqPond.SetData(true, false, false, 0.5);
         VolumeTable(P, 3000);
       }},
      // A volume whose search ends where the tolerance lets it: where it
      // starts decides the level found.
      {"volume per sequence, level within the tolerance",
       [](TProject& P) {
         P.Pond().SetPondControl(pcVolume);
         P.Pond().SeqPond.SetData(true, true, false, 0.5);
         VolumeTable(P, 2000);
       }},
      // More than any level gives: the capacity search walks from the seeds
      // over the whole basin to the barriers that close it, and the volume
      // search goes to its pass limit.
      {"volume no level reaches",
       [](TProject& P) {
         P.Pond().SetPondControl(pcVolume);
         VolumeTable(P, 1e9);
       }},
      {"master profile",
       [](TProject& P) {
         TProfileLinear& p = *P.Doc->Profiles->GetDataArray(0);
         p.ProfileModel = pmMasterVariable;
         p.VariableSlopeData.A = 15;
         p.VariableSlopeData.B = 0.5;
         p.MasterInterpolate.InterpolateType = piConstant;
         p.MasterInterpolate.Fn = 2;
       }},
      {"cyclone beach",
       [](TProject& P) {
         P.Doc->Profiles->AddCycloneProfile();
         const int cyclone = P.Doc->Profiles->Count() - 1;
         P.Doc->Profiles->GetDataArray(cyclone)->Slope = 0.08;
         TMaterial* m = P.Material(0);
         m->ComplexBeachProfile()->SetProfileArrayPos(0, cyclone);
         m->CycloneDeposition = true;
         m->CycloneEmbankment = false;
         m->SetUnderflowPercent(30);
         m->CycloneDensity = 1.7;
       }},
      {"underflow to embankments",
       [](TProject& P) {
         TMaterial* m = P.Material(1);
         m->CycloneDeposition = true;
         m->CycloneEmbankment = true;
         m->SetUnderflowPercent(25);
       }},
      {"tonnage targets",
       [](TProject& P) {
         P.Doc->ListTonnage->Add(15000);
         P.Doc->ListTonnage->Add(30000);
         P.Doc->ListTonnage->SetTargetActive(true);
       }},
      {"a manual raise",
       [](TProject& P) {
         for (TListDepositionVector* list : P.Doc->DepositionSurface()->Vectors->Lists)
           for (int i = 0; list && i < list->Count(); ++i) list->Vector(i)->SetManualElevation(108.3f);
       },
       drmManual},
  };
}

}  // namespace DepositionRunArraysTest

using namespace DepositionRunArraysTest;

TEST(DepositionRunArrays, RunsOnTheArraysAsOnTheObjects) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TProject objects(dir, QStringLiteral("objects"), c.Change);
    objects.Run(c.Mode, true);
    const int raises = objects.Results().Count();
    const QByteArray block = objects.RaiseBlock();
    TListNodeSurface& nodesObjects = *objects.Doc->DepositionSurface()->Nodes();
    std::vector<double> z;
    for (int i = 0; i < nodesObjects.Count(); ++i) z.push_back(nodesObjects.GetNode(i)->CoOrd.z);

    TProject arrays(dir, QStringLiteral("arrays"), c.Change);
    arrays.Run(c.Mode, false);
    ASSERT_GT(raises, 0);
    ASSERT_EQ(arrays.Results().Count(), raises);
    for (int i = 0; i < raises; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(arrays.Results().Raise(i)->TonnageCumulative(), objects.Results().Raise(i)->TonnageCumulative());
      EXPECT_EQ(arrays.Results().Raise(i)->Area, objects.Results().Raise(i)->Area);
      EXPECT_EQ(arrays.Results().Raise(i)->EndDate, objects.Results().Raise(i)->EndDate);
    }
    EXPECT_TRUE(arrays.RaiseBlock() == block) << "the stored raises differ";
    // The result file too: each record's raise surface is the triangles the
    // run raised, however the run keeps them.
    EXPECT_TRUE(arrays.FileBytes() == objects.FileBytes()) << "the result files differ";
    TListNodeSurface& nodesArrays = *arrays.Doc->DepositionSurface()->Nodes();
    ASSERT_EQ(nodesArrays.Count(), static_cast<int>(z.size()));
    int differ = 0;
    for (int i = 0; i < nodesArrays.Count(); ++i)
      if (nodesArrays.GetNode(i)->CoOrd.z != z[static_cast<std::size_t>(i)]) ++differ;
    EXPECT_EQ(differ, 0) << "nodes at other elevations";
    // Whatever flags either run gave the triangles, it let go of them.
    for (const TProject* project : {&objects, &arrays}) {
      const TListElementSurface& elements = *project->Doc->DepositionSurface()->Elements();
      int flagged = 0;
      for (int t = 0; t < elements.Count(); ++t)
        if (!elements.GetElement(t)->Flag.empty()) ++flagged;
      EXPECT_EQ(flagged, 0) << (project == &objects ? "objects" : "arrays") << ": triangles left with flags";
    }
    double cyclone = 0;
    int ponds = 0;
    for (int i = 0; i < raises; ++i) {
      cyclone += arrays.Results().Raise(i)->TotalFill.CycloneVolume;
      if (arrays.Results().Raise(i)->HasPondData()) ++ponds;
    }
    ::testing::Test::RecordProperty(std::string(c.Name) + ": raises, tonnage, cyclone, raises with ponds, sequence ponds",
                                    std::to_string(raises) + ", " +
                                        std::to_string(arrays.Results().FinalRaise()->TonnageCumulative()) + ", " +
                                        std::to_string(cyclone) + ", " + std::to_string(ponds) + ", " +
                                        std::to_string(arrays.Results().SequencePonds->Count()));
  }
  GlobalModelData = nullptr;
}


// A manual run goes raise by raise, a run each: the second run finds the
// arrays and engine the surface kept from the first, after an edit wrote
// some nodes' elevations directly, and stores what the objects store.
TEST(DepositionRunArrays, RunsAgainOnTheKeptArraysAsOnTheObjects) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  TTempDir dir;
  const auto manual = [](float Elevation) {
    return [Elevation](TProject& P) {
      for (TListDepositionVector* list : P.Doc->DepositionSurface()->Vectors->Lists)
        for (int i = 0; list && i < list->Count(); ++i) list->Vector(i)->SetManualElevation(Elevation);
    };
  };
  const auto twoRuns = [&](TProject& P, bool OnObjects) {
    P.Run(drmManual, OnObjects);
    TListNodeSurface& nodes = *P.Doc->DepositionSurface()->Nodes();
    for (int i = 0; i < nodes.Count(); ++i)
      if (TNode3D* node = nodes.GetNode(i); node->CoOrd.x < 100 && node->CoOrd.y < 110) node->CoOrd.z -= 0.7501;
    manual(110.6f)(P);
    P.Run(drmManual, OnObjects);
  };
  TProject objects(dir, QStringLiteral("objects"), manual(108.3f));
  twoRuns(objects, true);
  TProject arrays(dir, QStringLiteral("arrays"), manual(108.3f));
  twoRuns(arrays, false);
  ASSERT_EQ(objects.Results().Count(), 2);
  ASSERT_EQ(arrays.Results().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(arrays.Results().Raise(i)->TonnageCumulative(), objects.Results().Raise(i)->TonnageCumulative());
    EXPECT_EQ(arrays.Results().Raise(i)->Area, objects.Results().Raise(i)->Area);
  }
  EXPECT_GT(arrays.Results().Raise(1)->Volume(), 0);
  EXPECT_TRUE(arrays.RaiseBlock() == objects.RaiseBlock()) << "the stored raises differ";
  EXPECT_TRUE(arrays.FileBytes() == objects.FileBytes()) << "the result files differ";
  TListNodeSurface& a = *arrays.Doc->DepositionSurface()->Nodes();
  TListNodeSurface& o = *objects.Doc->DepositionSurface()->Nodes();
  ASSERT_EQ(a.Count(), o.Count());
  int differ = 0;
  for (int i = 0; i < a.Count(); ++i)
    if (a.GetNode(i)->CoOrd.z != o.GetNode(i)->CoOrd.z) ++differ;
  EXPECT_EQ(differ, 0) << "nodes at other elevations";
  GlobalModelData = nullptr;
}

// At each refresh the run tells the views which nodes it wrote since the
// last one: over the arrays every node whose elevation changed is named (a
// view that looks only at those misses nothing), each once when a raise
// is tried again and again; over the objects the run cannot say.
TEST(DepositionRunArrays, EachRefreshIsToldEveryNodeTheRunChanged) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  int listed = 0;
  for (const TCase& c : Cases()) {
    for (const bool onObjects : {false, true}) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(onObjects ? "on the objects" : "on the arrays");
      TTempDir dir;
      TProject project(dir, QStringLiteral("written"), c.Change);
      TListNodeSurface& nodes = *project.Doc->DepositionSurface()->Nodes();
      const auto elevations = [&nodes] {
        std::vector<double> z(static_cast<std::size_t>(nodes.Count()));
        for (int i = 0; i < nodes.Count(); ++i) z[static_cast<std::size_t>(i)] = nodes.GetNode(i)->CoOrd.z;
        return z;
      };
      std::vector<double> last = elevations();
      int refreshes = 0, missed = 0, unknown = 0;
      project.Run(c.Mode, onObjects, [&](const std::vector<int32_t>* Written) {
        ++refreshes;
        const std::vector<double> now = elevations();
        if (!Written) {
          ++unknown;
        } else {
          std::vector<uint8_t> named(now.size(), 0);
          for (const int32_t n : *Written)
            if (n >= 0 && n < static_cast<int32_t>(named.size())) named[static_cast<std::size_t>(n)] = 1;
          for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != last[i] && !named[i]) ++missed;
        }
        last = now;
      });
      EXPECT_EQ(missed, 0) << "changed nodes the refresh was not told of";
      // Here no raise writes a quarter of the nodes, however often it is
      // tried again.
      EXPECT_EQ(unknown, onObjects ? refreshes : 0);
      if (!onObjects) listed += refreshes;
    }
  }
  EXPECT_GT(listed, 0) << "no refresh was made with a list";
  GlobalModelData = nullptr;
}

// What a run wrote into its result file after the project: the embankment
// results, the raise records and the raise block (from the position the
// header names to the end), and the file's size, which places them.
QByteArray RunPartOfFile(const TProject& P) {
  const QByteArray bytes = P.FileBytes();
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  const int32_t text = stream.ReadAs<int32_t>();
  stream.Seek(text, TSeekOrigin::soCurrent);
  const int32_t embankments = stream.ReadAs<int32_t>();
  return QByteArray::number(bytes.size()) + ':' + bytes.mid(embankments);
}

// A second run after the results were cleared, as the main window starts
// one: an automatic run told not to keep them has the surface back on its
// ground and the vectors made again over it, a manual run goes after Clear
// Deposition Results; both put the vectors back on their starts and write a
// new result file. Every raise stored, every byte the run wrote into the
// file and every node stand as after the first run, whatever controls the
// pond: a pond converged per sequence starts its search where the first
// run's did, a variable master profile its slope, not where the last search
// ended; the pre-run value set takes the place of the cleared one.
TEST(DepositionRunArrays, RunsAgainAfterTheResultsAreClearedAsTheFirstTime) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TProject project(dir, QStringLiteral("again"), c.Change);
    const auto nodes = [&project] {
      std::vector<double> z;
      const TListNodeSurface& list = *project.Doc->DepositionSurface()->Nodes();
      for (int i = 0; i < list.Count(); ++i) z.push_back(list.GetNode(i)->CoOrd.z);
      return z;
    };
    project.Run(c.Mode, false);
    const int raises = project.Results().Count();
    ASSERT_GT(raises, 0);
    const QByteArray block = project.RaiseBlock();
    const QByteArray written = RunPartOfFile(project);
    const std::vector<double> deposited = nodes();
    const int values = project.Doc->DepositionSurface()->Nodes()->ValueCount();

    project.Doc->ClearDepositionResults();
    ASSERT_EQ(project.Results().Count(), 0);
    if (c.Mode != drmManual) project.Doc->GenerateDepositionVectors();
    project.Doc->InitialiseRunVectors();
    project.Doc->StartVectorsOver();
    const QString name = project.File->FileName();
    project.File->ResetFile();
    project.File->SetFileName(name);
    project.File->SetSaveOption(fsoCreate);
    project.Run(c.Mode, false);
    ASSERT_EQ(project.Results().Count(), raises);
    EXPECT_TRUE(project.RaiseBlock() == block) << "the stored raises differ";
    EXPECT_TRUE(RunPartOfFile(project) == written) << "the result files differ after the project";
    EXPECT_TRUE(nodes() == deposited) << "nodes at other elevations";
    EXPECT_EQ(project.Doc->DepositionSurface()->Nodes()->ValueCount(), values);
  }
  GlobalModelData = nullptr;
}
