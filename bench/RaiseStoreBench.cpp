// What storing its raises costs an automatic run: the run over the basin of
// the window tests (800 triangles, a raise table from 103 to 113 in Lifts
// lifts, a closed line round the middle) with its result file, beside the
// same run without one, at 25, 100 and 400 lifts. Each raise's store should
// write and cost about what it adds, so the run with its file stays within
// a small factor of the run without, however many raises it stores (the
// goal: 1.5x at 400 lifts). Wall time of whole runs, a fresh basin each:
// - "with file / without": the file forced to the disk as the program
//   forces it (when slots are made, once a second at most while the run
//   goes, at its end and when it is closed): what a user waits for.
// - "not forced to disk": the same pair with forcing turned off, what the
//   store costs the processor and the system's page cache.
// The counter written_per_byte is the bytes written over the whole run per
// byte of the final file, peak_per_byte the largest the file stood while
// the run went (its slots beyond the records) per byte of the final file.
// BM_RaiseResultsRead reads such a file as a user does, every record shown,
// its last word damaged, beside the same file finished.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "surface/ListElementSurface.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/TempDir.h"

namespace RaiseStoreBench {

struct TBasinRun {
  explicit TBasinRun(int Lifts) : Doc(TModelData::Create<TModelDataVeskTD>(TGetProjectionParams())) {
    if (!TDBasinProject::Build(*Doc, Dir.File(QStringLiteral("basin.xml"))))
      throw std::runtime_error("the basin project could not be built");
    Doc->RaiseElevs->Intervals->Items(0) = Lifts;
    Doc->GenerateDepositionVectors();
  }

  // The run, with its result file or without; its wall time. Raises: the
  // raises it stored.
  double Run(bool WithFile, int& Raises) {
    const QString name = Dir.File(QStringLiteral("basin.res"));
    QFile::remove(name);
    TFileVerify verify;
    auto file = TFileResult::Create<TFileResultVeskTD>(Doc.get());
    file->SetFileName(name);
    file->SetSaveOption(WithFile ? fsoCreate : fsoDontSave);
    Doc->RunData()->SetRunMode(drmAutomatic);
    const auto start = std::chrono::steady_clock::now();
    Doc->InitialiseRunVectors();
    Doc->InitialiseRunValueArray();
    if (WithFile) file->CreateResultFile(verify, {}, nullptr);
    Doc->ListTonnage->InitialiseRun();
    auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
    {
      TDepositionRunAutomatic run(&verify, sink, file.get(), Doc.get());
      run.Initialise();
      run.Run();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Raises = Doc->DepositionSurface()->DepositionResults->Count();
    if (WithFile) FileSize = QFileInfo(name).size();
    return seconds;
  }

  TTempDir Dir;
  std::shared_ptr<TModelDataVeskTD> Doc;
  int64_t FileSize = 0;
};

// One run over a basin made afresh (outside the time), as a project just
// opened runs; its wall time, the raises stored and the file's size.
double FreshRun(int Lifts, bool WithFile, int& Raises, int64_t* FileSize = nullptr) {
  TBasinRun basin(Lifts);
  const double seconds = basin.Run(WithFile, Raises);
  if (FileSize) *FileSize = basin.FileSize;
  return seconds;
}

void BM_RaiseStore(benchmark::State& State) {
  const int lifts = static_cast<int>(State.range(0));
  // Both runs store the same raises, and the file's bytes written are
  // counted once (outside the time) against its size.
  int withRaises = 0, withoutRaises = 0;
  int64_t fileSize = 0;
  constexpr int64_t Plenty = int64_t{1} << 50;
  TFileStream::SetWriteLimit(Plenty, false);
  int64_t peak = 0;
  TFileStream::DiskObserver = [&peak](TFileStream::TDiskEvent Event, int64_t Offset, const uint8_t*, int64_t Count) {
    if (Event == TFileStream::TDiskEvent::Write) peak = std::max(peak, Offset + Count);
  };
  FreshRun(lifts, true, withRaises, &fileSize);
  TFileStream::DiskObserver = nullptr;
  const int64_t written = Plenty - TFileStream::WriteLimit;
  TFileStream::ClearWriteLimit();
  FreshRun(lifts, false, withoutRaises);
  if (withRaises != withoutRaises || withRaises == 0) {
    State.SkipWithError("the runs with and without a file stored different raises");
    return;
  }
  int raises = 0;
  int64_t size = 0;
  BenchPairs::InTurnTimed(
      State, "raise store, " + std::to_string(lifts) + " lifts (with file / without)",
      [&] { return FreshRun(lifts, true, raises, &size); }, [&] { return FreshRun(lifts, false, raises); });
  // Every run stores the same file.
  if (size != fileSize) State.SkipWithError("the runs with a file stored files of other sizes");
  // The same without forcing the file to the disk after each raise: what
  // the store costs the processor.
  {
    std::vector<double> with, without, ratios;
    TFileStream::SyncOnClose = false;
    for (int i = 0; i < 3; ++i) {
      with.push_back(FreshRun(lifts, true, raises));
      without.push_back(FreshRun(lifts, false, raises));
      ratios.push_back(with.back() / without.back());
    }
    TFileStream::SyncOnClose = true;
    BenchPairs::TPair& pair =
        BenchPairs::Table()["raise store, " + std::to_string(lifts) + " lifts, not forced to disk"];
    pair.Ours = BenchPairs::Median(with);
    pair.Peer = BenchPairs::Median(without);
    State.counters["x_unforced"] = BenchPairs::Median(ratios);
  }
  State.counters["raises"] = withRaises;
  State.counters["file_MB"] = static_cast<double>(fileSize) / 1e6;
  State.counters["written_per_byte"] = static_cast<double>(written) / static_cast<double>(fileSize);
  State.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(fileSize);
  State.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_RaiseStore)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);

// The run, whose file is copied as it stands before the run's end: the
// file a run that was stopped there leaves, its block in a slot.
class TCopiedBeforeTheEnd : public TDepositionRunAutomatic {
 public:
  TCopiedBeforeTheEnd(TFileVerify* Verify, IUpdateDepositionRunPtr Update, TFileResultVeskTD* File,
                      TModelDataVeskTD* Model, QString ACopy)
      : TDepositionRunAutomatic(Verify, std::move(Update), File, Model), Copy(std::move(ACopy)) {}

 protected:
  void Finish() override {
    QFile::remove(Copy);
    if (!QFile::copy(FileResult->FileName(), Copy)) throw std::runtime_error("the file could not be copied");
    TDepositionRunAutomatic::Finish();
  }

 private:
  QString Copy;
};

// Reading the result file of a run as a user does: opened as a project,
// its records listed and every one shown; the thread's processor time.
double ReadEveryRecord(const QString& FileName) {
  const double start = BenchPairs::ThreadSeconds();
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  doc->ClearModelData();
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  if (!file->OpenAsProject(FileName, {}, nullptr)) throw std::runtime_error("the file did not open");
  file->SetFileName(FileName);
  QStringList records;
  file->GetResultStrings(records);
  for (int n = 1; n < records.size(); ++n) file->IndexDataRead(n, nullptr);
  return BenchPairs::ThreadSeconds() - start;
}

// A file whose last word names no whole block (a run stopped before its end,
// the word naming its newest slot damaged) beside the file of the same run
// finished: each read as a user reads it, every record shown. The blocks are
// found once per open, so the damaged file reads about as fast as the
// finished one, however many records are shown.
void BM_RaiseResultsRead(benchmark::State& State) {
  const int lifts = static_cast<int>(State.range(0));
  TBasinRun basin(lifts);
  const QString finished = basin.Dir.File(QStringLiteral("basin.res"));
  const QString stopped = basin.Dir.File(QStringLiteral("stopped.res"));
  {
    TFileVerify verify;
    auto file = TFileResult::Create<TFileResultVeskTD>(basin.Doc.get());
    file->SetFileName(finished);
    file->SetSaveOption(fsoCreate);
    basin.Doc->RunData()->SetRunMode(drmAutomatic);
    basin.Doc->InitialiseRunVectors();
    basin.Doc->InitialiseRunValueArray();
    file->CreateResultFile(verify, {}, nullptr);
    basin.Doc->ListTonnage->InitialiseRun();
    auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
    TCopiedBeforeTheEnd run(&verify, sink, file.get(), basin.Doc.get(), stopped);
    run.Initialise();
    run.Run();
  }
  {
    QFile damaged(stopped);
    if (!damaged.open(QIODevice::ReadWrite) || !damaged.seek(damaged.size() - 4) || damaged.write("\0\0\0\0", 4) != 4)
      throw std::runtime_error("the copy could not be damaged");
  }
  BenchPairs::InTurnTimed(
      State, "result file read, " + std::to_string(lifts) + " lifts (last word damaged / finished)",
      [&] { return ReadEveryRecord(stopped); }, [&] { return ReadEveryRecord(finished); });
  State.counters["raises"] = basin.Doc->DepositionSurface()->DepositionResults->Count();
  State.counters["file_MB"] = static_cast<double>(QFileInfo(stopped).size()) / 1e6;
}
BENCHMARK(BM_RaiseResultsRead)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace RaiseStoreBench
