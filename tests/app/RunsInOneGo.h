// Raises made in one go, without a window: the reference the walk over the
// commands compares every raise the window shows or its files store with.
// A sequence of runs (automatic from the ground, automatic keeping the
// raises before it, manual raises at set levels) over one set of inputs is
// run in a document and a result file of its own, each run taking the
// model steps the run commands take (vectors initialised, results cleared
// or kept, the run made and initialised, its result file made or gone on
// in, the run on a worker), never showing another raise, saving or reading
// a file back in between. Each sequence is run once: a longer one goes on
// from a shorter one run last.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileVerify.h"
#include "core/Platform.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/DepositionRunManual.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "surface/NodeSurface.h"
#include "tests/support/ScriptedPlatform.h"

namespace RunsInOneGo {

// Work (a run) on a worker thread while this thread, the window's, serves
// the run's hand-overs and the window's events; what it threw.
inline std::exception_ptr RunServingTheWindow(const std::function<void()>& Work) {
  Scripted().SetServingUIThread(true);
  std::atomic<bool> done{false};
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      Work();
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
  });
  while (!done) {
    Platform().ProcessMessages();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  worker.join();
  Scripted().SetServingUIThread(false);
  return error;
}

// What a raise reports, and the terrain it leaves.
struct TRaise {
  std::vector<double> Terrain;
  double Volume = 0;
  double VolumeCumulative = 0;
  double Tonnage = 0;
  double TonnageCumulative = 0;
  double Date = 0;
  double MaxBeachHead = 0;
  bool operator==(const TRaise&) const = default;
};

inline TRaise RaiseOf(const TRaiseFill& Fill, std::vector<double> Terrain) {
  TRaise raise;
  raise.Terrain = std::move(Terrain);
  raise.Volume = Fill.TotalVolume();
  raise.VolumeCumulative = Fill.VolumeCumlative();
  raise.Tonnage = Fill.TotalTonnage();
  raise.TonnageCumulative = Fill.TonnageCumulative();
  raise.Date = Fill.Date();
  raise.MaxBeachHead = Fill.MaxBeachHeadElevation();
  return raise;
}

inline std::vector<double> TerrainOf(const TModelDataVeskTD& Doc) {
  std::vector<double> z;
  const TListNodeSurface& nodes = *Doc.DepositionSurface()->Nodes();
  for (int i = 0; i < nodes.Count(); ++i) z.push_back(nodes.GetNode(i)->CoOrd.z);
  return z;
}

// One run of a sequence, in the run mode Mode: automatic from the ground
// (the raises before it cleared) or keeping them (Retain), stopping after
// Raises raises of its own (-1: to its end); or one manual raise with every
// sequence entry set to Level, kept within its vector's range, as "Set
// Raise Elevations (Manual Mode)" sets them.
struct TRun {
  TDepositionRunMode Mode = drmAutomatic;
  bool Retain = false;
  int Raises = -1;
  double Level = 0;
  bool Manual() const { return Mode == drmManual || Mode == drmManualLift; }
  QString Key() const {
    return Manual() ? QStringLiteral("m%1@%2;").arg(int(Mode)).arg(Level, 0, 'g', 17)
                    : QStringLiteral("a%1%2x%3;").arg(int(Mode)).arg(Retain ? QStringLiteral("r") : QString()).arg(Raises);
  }
};

// An automatic run that stops after its Raises-th raise stored, as a stop
// asked during that raise stops it, and keeps the terrain each raise left.
class TAutomaticRun : public TDepositionRunAutomatic {
 public:
  TAutomaticRun(TFileVerify* AFileVerify, TFileResultVeskTD* AFileResult, TModelDataVeskTD* AModel, int ARaises,
                std::vector<std::vector<double>>& ATerrains)
      : TDepositionRunAutomatic(AFileVerify, nullptr, AFileResult, AModel),
        FModel(*AModel),
        FBefore(AModel->DepositionSurface()->DepositionResults->Count()),
        FRaises(ARaises),
        FTerrains(ATerrains) {}
  // Asked before every raise, the one before stored.
  bool ContinueRun() override {
    const int stored = FModel.DepositionSurface()->DepositionResults->Count() - FBefore;
    while (static_cast<int>(FTerrains.size()) < stored) FTerrains.push_back(TerrainOf(FModel));
    if (FRaises >= 0 && stored >= FRaises) return false;
    return TDepositionRunAutomatic::ContinueRun();
  }

 private:
  TModelDataVeskTD& FModel;
  int FBefore;
  int FRaises;
  std::vector<std::vector<double>>& FTerrains;
};

class TRuns {
 public:
  // Result files go to Folder. They hold the project's model alone (no flow
  // models, no view block: no window's).
  explicit TRuns(const QString& AFolder) : FFolder(AFolder) {
    QDir().mkpath(FFolder);
  }
  ~TRuns() { Release(); }

  // The raises after Runs made in one go over the project Build makes in a
  // fresh document (its inputs, its vectors made over the ground), which
  // Inputs names.
  const std::vector<TRaise>& Raises(const QString& Inputs, const std::vector<TRun>& Runs,
                                    const std::function<bool(TModelDataVeskTD&)>& Build) {
    QString key = Inputs + QLatin1Char('|');
    for (const TRun& run : Runs) key += run.Key();
    if (const auto made = FMade.find(key); made != FMade.end()) return made->second;
    // Goes on from the sequence run last when this one starts with it.
    if (!FDoc || FInputs != Inputs || FRuns.size() > Runs.size() ||
        !std::equal(FRuns.begin(), FRuns.end(), Runs.begin(),
                    [](const TRun& A, const TRun& B) { return A.Key() == B.Key(); })) {
      Release();
      Start(Inputs, Build);
    }
    while (FRuns.size() < Runs.size()) {
      RunOne(Runs[FRuns.size()]);
      FRuns.push_back(Runs[FRuns.size()]);
      if (::testing::Test::HasFatalFailure()) break;
    }
    return FMade[key] = FRaises;
  }

 private:
  // The globals a document publishes are the window's again afterwards.
  struct TGlobals {
    TModelDataVeskTD* Model = GlobalModelData;
    TRunData* Run = GlobalRunData;
    const bool Changed = ModelDataChanged;
    ~TGlobals() {
      GlobalModelData = Model;
      GlobalRunData = Run;
      ModelDataChanged = Changed;
    }
  };

  void Release() {
    const TGlobals globals;
    FFile.reset();
    FDoc.reset();
    FRuns.clear();
    FRaises.clear();
  }

  void Start(const QString& Inputs, const std::function<bool(TModelDataVeskTD&)>& Build) {
    const TGlobals globals;
    FDoc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    GlobalModelData = FDoc.get();
    FInputs = Inputs;
    ASSERT_TRUE(Build(*FDoc)) << "the project of the runs made in one go";
    FFile = TFileResult::Create<TFileResultVeskTD>(FDoc.get());
    QFile::remove(ResultFile());
  }

  QString ResultFile() const { return QDir(FFolder).filePath(QStringLiteral("one-go.res")); }

  // The steps of the window's run start, for Run, then the run.
  void RunOne(const TRun& Run) {
    const TGlobals globals;
    TModelDataVeskTD& doc = *FDoc;
    GlobalModelData = FDoc.get();
    GlobalRunData = doc.RunData();
    TSurfaceDeposition& surface = *doc.DepositionSurface();
    doc.RunData()->SetRunMode(Run.Mode);
    if (Run.Manual()) SetLevels(doc, Run.Level);
    doc.InitialiseRunVectors();
    if (!Run.Manual() && !Run.Retain && surface.HasDepositionResults()) {
      doc.ClearDepositionResults();
      doc.GenerateDepositionVectors();
      doc.InitialiseRunVectors();
      FRaises.clear();
    }
    if (!surface.HasDepositionResults()) doc.StartVectorsOver();
    doc.ListTonnage->InitialiseRun();
    TFileVerify verify(CurrentFileVersion());
    std::vector<std::vector<double>> terrains;
    std::unique_ptr<TDepositionRun> run;
    if (Run.Manual())
      run = std::make_unique<TDepositionRunManual>(&verify, nullptr, FFile.get(), &doc);
    else
      run = std::make_unique<TAutomaticRun>(&verify, FFile.get(), &doc, Run.Raises, terrains);
    const int before = surface.DepositionResults->Count();
    run->Initialise();
    FFile->Index = before;
    if (!surface.HasDepositionResults() || !surface.HasPreRunElevations()) doc.InitialiseRunValueArray();
    // A record for every raise.
    if (!Run.Manual() || !FFile->Initialised) {
      QFile::remove(ResultFile());
      FFile->SetFileName(ResultFile());
      FFile->Interval = TInterval::Create(int32_t{1});
      FFile->CreateResultFile(verify, FParts, nullptr);
      if (Run.Manual()) {
        FFile->WriteResultsTail();
        FFile->CloseFile();
      }
    } else {
      ASSERT_TRUE(FFile->ResumeManualRun());
    }
    // The run hands its raises over on the UI thread: this thread serves it.
    const std::exception_ptr error = RunServingTheWindow([&] {
      if (doc.RunData()->RunMode() < drmCancel) run->Run();
    });
    run.reset();
    ASSERT_FALSE(error) << "a run made in one go failed";
    TListRaiseFill& results = *surface.DepositionResults;
    if (Run.Manual() && results.Count() > before) terrains.push_back(TerrainOf(doc));
    ASSERT_EQ(static_cast<int>(terrains.size()), results.Count() - before);
    for (int i = before; i < results.Count(); ++i)
      FRaises.push_back(RaiseOf(*results.Raise(i), terrains[static_cast<std::size_t>(i - before)]));
  }

  // Every sequence entry's manual elevation Level, kept within its vector's
  // range.
  static void SetLevels(TModelDataVeskTD& Doc, double Level) {
    TDepositionVectorsList* sequence = Doc.DepositionVectorArray->VectorSequence.get();
    for (TDepositionVectorListData* entry = sequence->BaseData(); entry; entry = entry->Next()) {
      const TDepositionVector* vector = entry->Vector();
      if (!vector) continue;
      entry->SetElevation(std::max<double>(vector->MinElevation(), std::min<double>(Level, vector->MaxElevation())));
    }
  }

  QString FFolder;
  TProjectBodyParts FParts;
  std::shared_ptr<TModelDataVeskTD> FDoc;
  std::unique_ptr<TFileResultVeskTD> FFile;
  QString FInputs;
  std::vector<TRun> FRuns;
  std::vector<TRaise> FRaises;
  std::map<QString, std::vector<TRaise>> FMade;
};

}  // namespace RunsInOneGo
