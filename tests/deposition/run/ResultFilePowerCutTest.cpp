// A power cut at any point of a real automatic run over the basin, or of
// manual raises over it each run as the main window runs them (the first
// making the file, each later one going on in it), at write intervals of 1
// and 3, the result file's making included: every write, cut and forcing
// the runs make on the file is logged, and the file a power cut may leave
// after any of them (DiskImages.h) is opened as a project and loaded into
// one. Whatever part of the writes since the last forcing reached the disk,
// the file opens (before its making ended it may be refused, with a
// message, but never opens with less than its whole project), without a
// word, with the uninterrupted runs' first K raises byte for byte, K at
// least the raises forced to the disk and at most those stored so far, a
// record for every raise listed that is due one (at an interval of 1 every
// raise; a manual raise always, as its run's last), each the uninterrupted
// runs' record byte for byte (else the terrain it gives, a hash of the
// nodes, is compared), and Load Deposition Results takes it with the same
// raises.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/DepositionRunManual.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "surface/ListElementSurface.h"
#include "tests/app/TDBasinProject.h"
#include "tests/deposition/run/DiskImages.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace ResultFilePowerCutTest {

using DiskImages::TCall;
using DiskImages::TEvent;
using TDoc = std::shared_ptr<TModelDataVeskTD>;

struct TRunCase {
  const char* Name;
  int Lifts;              // the basin's raise table in so many lifts (manual: the raises)
  int Raises;             // the raises the runs store
  double SyncSeconds;     // 0: forced after every raise; else only when slots are made and at the end
  int ImagesPerForcing;   // images laid over the calls after each forcing
  bool Manual = false;    // manual raises, one a run, to rising elevations
  int Every = 1;          // the write interval
};
// Sized for two busy cores under the sanitizers: a few hundred images a
// case, fewer for the long run's larger file.
const TRunCase RunCases[] = {
    {"FifteenRaisesForcedAfterEach", 22, 15, 0, 12},
    {"FifteenRaises", 22, 15, 1e9, 48},
    {"SeventyFiveRaises", 112, 75, 1e9, 40},
    {"ThreeHundredRaises", 450, 300, 1e9, 24},
    {"SevenManualRaises", 7, 7, 1e9, 24, true, 1},
    {"SevenManualRaisesRecordEveryThird", 7, 7, 1e9, 24, true, 3},
};

void PrintTo(const TRunCase& Case, std::ostream* Out) { *Out << Case.Name; }

TDoc Basin(const TTempDir& Dir, int Lifts) {
  TDoc doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  if (!TDBasinProject::Build(*doc, Dir.File(QStringLiteral("basin.xml")))) return nullptr;
  doc->RaiseElevs->Intervals->Items(0) = Lifts;
  doc->GenerateDepositionVectors();
  return doc;
}

// The manual elevation of manual raise K (from 1) of the basin: from 107.35
// by 0.85 a raise (its vectors start about 106.6 up).
double ManualLevel(int K) { return 106.5 + 0.85 * K; }

// A well-spread 64-bit function of X.
uint64_t Mix(uint64_t X) {
  X ^= X >> 30;
  X *= 0xbf58476d1ce4e5b9ull;
  X ^= X >> 27;
  X *= 0x94d049bb133111ebull;
  return X ^ (X >> 31);
}

// The node elevations of Doc's deposition surface, hashed.
QByteArray TerrainHash(TModelDataVeskTD& Doc) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  TListNodeSurface& nodes = *Doc.DepositionSurface()->Nodes();
  for (int i = 0; i < nodes.Count(); ++i) {
    const double z = nodes.GetNode(i)->CoOrd.z;
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&z), sizeof z));
  }
  return hash.result();
}

// Each raise of the list as the block stores it.
std::vector<QByteArray> RaiseBytes(TListRaiseFill& List) {
  std::vector<QByteArray> raises;
  for (int i = 0; i < List.Count(); ++i) {
    TMemoryStream bytes;
    List.WriteBlockRaise(i, CurrentFileVersion(), bytes);
    raises.emplace_back(reinterpret_cast<const char*>(bytes.Bytes().data()), static_cast<qsizetype>(bytes.Size()));
  }
  return raises;
}

class ResultFilePowerCut : public ::testing::TestWithParam<TRunCase> {
 protected:
  void SetUp() override {
    Scripted().Reset();
    FileVerifier->Version.Initialise();
  }
  void TearDown() override {
    DataFileStream.reset();
    Scripted().Reset();
  }

  // What a file read as a project holds; Refused with the message when it
  // was not read.
  struct TRead {
    bool Refused = false;
    QString Message;
    int Raises = 0;
    std::vector<QByteArray> RaiseBytes;
    QStringList Records;
    std::vector<TIndexRecordRange> RecordRanges;
  };
  TRead Open(const QString& FileName) {
    TRead read;
    TDoc doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    doc->ClearModelData();
    auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
    try {
      read.Refused = !file->OpenAsProject(FileName, Parts, nullptr);
    } catch (const EVesk& e) {
      read.Refused = true;
      read.Message = e.Message();
    }
    if (read.Refused) return read;
    TListRaiseFill& list = *doc->DepositionSurface()->DepositionResults;
    read.Raises = list.Count();
    read.RaiseBytes = RaiseBytes(list);
    file->SetFileName(FileName);
    file->GetResultStrings(read.Records);
    TFileStream stream(FileName, TFileMode::fmOpenRead);
    for (int n = 1; n < read.Records.size(); ++n) {
      const auto range = file->FindIndexRecord(n, *FileVerifier, stream);
      read.RecordRanges.push_back(range.value_or(TIndexRecordRange{}));
    }
    return read;
  }
  // The terrain record Number (from 1) of FileName gives.
  QByteArray RecordTerrain(const QString& FileName, int Number) {
    TDoc doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    doc->ClearModelData();
    auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
    try {
      if (!file->OpenAsProject(FileName, Parts, nullptr)) return "not opened";
      file->SetFileName(FileName);
      file->IndexDataRead(Number, nullptr);
    } catch (const std::exception& e) {
      return e.what();
    }
    return TerrainHash(*doc);
  }

  TTempDir Dir;
  TProjectBodyParts Parts;
};

TEST_P(ResultFilePowerCut, EveryImageOpensWithTheRaisesForcedAndTheirRecords) {
  const TRunCase& c = GetParam();
  TDoc doc = Basin(Dir, c.Lifts);
  ASSERT_NE(doc, nullptr);
  const QString name = Dir.File(QStringLiteral("basin.res"));
  // The run, as the bench runs it (on this thread), its calls logged with
  // the raises its results held at each.
  std::vector<int> held;
  std::size_t made = 0;
  std::vector<TCall> calls;
  {
    DiskImages::TLog log;
    TListRaiseFill& results = *doc->DepositionSurface()->DepositionResults;
    log.OnCall = [&](const TCall&) { held.push_back(results.Count()); };
    TFileVerify verify;
    auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
    file->SetFileName(name);
    file->SetSaveOption(fsoCreate);
    file->SyncSeconds = c.SyncSeconds;
    file->Interval = TInterval::Create(int32_t{c.Every});
    auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
    if (c.Manual) {
      // As the main window runs each: the manual elevations typed, the
      // file made by the first raise and gone on in by the others.
      TDepositionVectorsList& sequence = *doc->DepositionVectorArray->VectorSequence;
      for (int k = 1; k <= c.Raises; ++k) {
        for (int i = 0; i < sequence.Count(); ++i) sequence.Entry(i)->SetElevation(ManualLevel(k));
        doc->RunData()->SetRunMode(drmManual);
        doc->InitialiseRunVectors();
        if (k == 1) {
          doc->InitialiseRunValueArray();
          file->CreateResultFile(verify, Parts, nullptr);
          made = log.Calls.size();
          file->WriteResultsTail();
          file->CloseFile();
        } else {
          ASSERT_TRUE(file->ResumeManualRun());
        }
        file->Index = results.Count();
        doc->ListTonnage->InitialiseRun();
        TDepositionRunManual run(&verify, sink, file.get(), doc.get());
        run.Initialise();
        run.Run();
        ASSERT_EQ(results.Count(), k) << "manual raise " << k << " laid nothing";
      }
    } else {
      doc->RunData()->SetRunMode(drmAutomatic);
      doc->InitialiseRunVectors();
      doc->InitialiseRunValueArray();
      file->CreateResultFile(verify, Parts, nullptr);
      made = log.Calls.size();
      doc->ListTonnage->InitialiseRun();
      TDepositionRunAutomatic run(&verify, sink, file.get(), doc.get());
      run.Initialise();
      run.Run();
    }
    calls = std::move(log.Calls);
  }
  ASSERT_EQ(doc->DepositionSurface()->DepositionResults->Count(), c.Raises);
  const QByteArray whole = ReadFileBytes(name);
  ASSERT_EQ(DiskImages::Apply(calls, 0, calls.size()), whole) << "the calls logged are the file's";
  ASSERT_GT(made, 0u);
  ASSERT_EQ(calls[made - 1].Event, TEvent::Sync) << "the file's making ends with a forcing";

  // The uninterrupted run's file.
  const TRead reference = Open(name);
  ASSERT_FALSE(reference.Refused) << reference.Message.toStdString();
  ASSERT_EQ(reference.Raises, c.Raises);
  // The raises due a record among the first K: every one at an interval of
  // 1, each manual raise, otherwise the first, every so many after it and
  // the run's last.
  const auto due = [&](int K) {
    QStringList records;
    for (int n = 1; n <= K; ++n)
      if (c.Manual || (n - 1) % c.Every == 0 || n == c.Raises) records << QString::number(n);
    if (!records.isEmpty()) records.prepend(QStringLiteral("0"));
    return records;
  };
  ASSERT_EQ(reference.Records, due(c.Raises));
  std::vector<QByteArray> referenceTerrain(static_cast<std::size_t>(c.Raises) + 1);
  const QString referenceFile = Dir.File(QStringLiteral("whole.res"));
  ASSERT_TRUE(QFile::rename(name, referenceFile));
  TDoc loader = Basin(Dir, c.Lifts);
  ASSERT_NE(loader, nullptr);

  const QString cut = Dir.File(QStringLiteral("cut.res"));
  std::set<QByteArray> seen;
  // Reads the image Bytes of a cut after call Forced (a forcing; none
  // before the first) up to call At: the raises it opens with, -1 when it
  // was refused.
  const auto check = [&](const QByteArray& Bytes, std::ptrdiff_t Forced, int ForcedRaises, int Stored) -> int {
    {
      QFile out(cut);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(Bytes);
    }
    const bool making = Forced < static_cast<std::ptrdiff_t>(made) - 1;
    Scripted().Reset();
    // A header damaged before the file was made is told by the checker.
    if (making) Scripted().Answer(mrOk);
    const TRead read = Open(cut);
    const std::vector<TAskedDialog> asked = Scripted().Asked();
    Scripted().Reset();
    if (read.Refused) {
      EXPECT_TRUE(making) << "a file forced to the disk once made is refused: " << read.Message.toStdString();
      EXPECT_TRUE(!read.Message.isEmpty() || !asked.empty()) << "a file refused without a word";
      // Nor are its results loaded into a project.
      Scripted().Answer(mrOk);
      EXPECT_FALSE(TFileResult::Create<TFileResultVeskTD>(loader.get())->LoadResults(cut));
      Scripted().Reset();
      return -1;
    }
    EXPECT_TRUE(asked.empty()) << asked.front().Text.toStdString();
    const int k = read.Raises;
    EXPECT_GE(k, ForcedRaises) << "raises forced to the disk were lost";
    EXPECT_LE(k, Stored);
    // The project and embankment results are the run's: the file's first
    // record lies where the run's does, and all before it is the same.
    const int64_t first = reference.RecordRanges.empty() ? 0 : reference.RecordRanges.front().Start;
    EXPECT_EQ(Bytes.left(first), whole.left(first)) << "the project or the embankment results differ";
    for (int i = 0; i < k && i < static_cast<int>(reference.RaiseBytes.size()); ++i)
      if (read.RaiseBytes[static_cast<std::size_t>(i)] != reference.RaiseBytes[static_cast<std::size_t>(i)]) {
        ADD_FAILURE() << "raise " << i + 1 << " is not the run's";
        break;
      }
    EXPECT_EQ(read.Records, due(k)) << "a raise listed without its record, or a record without its raise";
    for (std::size_t n = 0; n < read.RecordRanges.size() && n < static_cast<std::size_t>(k); ++n) {
      const TIndexRecordRange& range = read.RecordRanges[n];
      const TIndexRecordRange& expected = reference.RecordRanges[n];
      if (range.Start == expected.Start && range.End == expected.End &&
          Bytes.mid(range.Start, range.End - range.Start) == whole.mid(expected.Start, expected.End - expected.Start))
        continue;
      QByteArray& terrain = referenceTerrain[n + 1];
      if (terrain.isEmpty()) terrain = RecordTerrain(referenceFile, static_cast<int>(n) + 1);
      EXPECT_EQ(RecordTerrain(cut, static_cast<int>(n) + 1), terrain) << "record " << n + 1 << " gives another terrain";
    }
    auto load = TFileResult::Create<TFileResultVeskTD>(loader.get());
    EXPECT_TRUE(load->LoadResults(cut)) << "Load Deposition Results refused it";
    EXPECT_EQ(loader->DepositionSurface()->DepositionResults->Count(), k);
    EXPECT_TRUE(Scripted().Asked().empty());
    Scripted().Reset();
    return k;
  };

  std::mt19937_64 random(std::hash<std::string>{}(c.Name));
  const auto chance = [&] { return std::uniform_real_distribution<double>(0, 1)(random); };
  std::vector<std::size_t> forcings;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].Event == TEvent::Sync) forcings.push_back(i);
  int forcedRaises = 0;
  // The calls after each forcing (and before the first), up to the next.
  for (std::ptrdiff_t f = -1; f < static_cast<std::ptrdiff_t>(forcings.size()); ++f) {
    const std::ptrdiff_t forced = f < 0 ? -1 : static_cast<std::ptrdiff_t>(forcings[static_cast<std::size_t>(f)]);
    const std::size_t from = static_cast<std::size_t>(forced + 1);
    const std::size_t to = f + 1 < static_cast<std::ptrdiff_t>(forcings.size()) ? forcings[static_cast<std::size_t>(f + 1)]
                                                                                 : calls.size();
    const QByteArray atForcing = DiskImages::Apply(calls, 0, from);
    SCOPED_TRACE(testing::Message() << "after call " << forced << " (a forcing), calls up to " << to);
    // The file as forced: what every image after it holds at least.
    if (forced >= 0) {
      const int k = check(atForcing, forced, 0, held[static_cast<std::size_t>(forced)]);
      if (forced >= static_cast<std::ptrdiff_t>(made) - 1) {
        ASSERT_GE(k, forcedRaises) << "a forcing lost raises an earlier one held";
        // A forcing inside a store (the slots made) holds the raises before
        // it; one ending a store, that raise too.
        const int during = held[static_cast<std::size_t>(forced)];
        const bool ends = from >= calls.size() || held[from] > during;
        ASSERT_GE(k, ends ? during : during - 1);
        forcedRaises = k;
      }
    }
    if (from >= to) continue;
    for (int image = 0; image < c.ImagesPerForcing; ++image) {
      // Cut at the next forcing (everything since written), or at a byte of
      // a call before it.
      std::size_t at = to;
      int64_t bytes = 0;
      if (image > 0 && chance() < 0.6) {
        at = from + std::uniform_int_distribution<std::size_t>(0, to - from - 1)(random);
        bytes = std::uniform_int_distribution<int64_t>(0, calls[at].Bytes.size())(random);
      }
      // In order (the first image, and some), else each piece with a chance.
      const double kept = image == 0 ? 1.0 : std::vector<double>{1.0, 0.8, 0.5, 0.2}[random() % 4];
      const auto pieces = random() % 2 ? DiskImages::TPieces::Pages : DiskImages::TPieces::WholeCalls;
      const bool grown = random() % 2;
      const bool tear = image > 0 && random() % 2;
      const uint64_t seed = random();
      // The pieces are counted first, then one of those landed torn.
      int count = 0;
      const auto lands = [&](const DiskImages::TPiece& Piece) {
        if (kept >= 1) return true;
        const uint64_t draw = Mix(seed ^ Mix(Piece.Call * 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(Piece.At)));
        return static_cast<double>(draw >> 11) / 9007199254740992.0 < kept;
      };
      DiskImages::Image(calls, atForcing, from, at, bytes, pieces,
                        [&](const DiskImages::TPiece& Piece) {
                          if (Piece.Size > 0 && lands(Piece)) ++count;
                          return int64_t{0};
                        },
                        grown);
      const int torn = tear && count > 0 ? static_cast<int>(random() % static_cast<uint64_t>(count)) : -1;
      const int64_t tornAt = static_cast<int64_t>(random() % 4096);
      int landed = 0;
      const QByteArray bytesOf = DiskImages::Image(calls, atForcing, from, at, bytes, pieces,
                                                   [&](const DiskImages::TPiece& Piece) -> int64_t {
                                                     if (!lands(Piece)) return 0;
                                                     if (Piece.Size == 0) return 1;
                                                     if (landed++ == torn) return tornAt % Piece.Size;
                                                     return Piece.Size;
                                                   },
                                                   grown);
      if (!seen.insert(QCryptographicHash::hash(bytesOf, QCryptographicHash::Sha256)).second) continue;
      SCOPED_TRACE(testing::Message() << "cut at call " << at << " byte " << bytes << ", pieces "
                                      << (pieces == DiskImages::TPieces::Pages ? "pages" : "calls") << " kept at "
                                      << kept << (grown ? ", grown" : "") << ", torn piece " << torn);
      const int stored = at < held.size() ? held[at] : c.Raises;
      check(bytesOf, forced, forcedRaises, stored);
      if (HasFatalFailure() || ::testing::Test::HasFailure()) return;
    }
  }
  ::testing::Test::RecordProperty("images read", std::to_string(seen.size()));
}

INSTANTIATE_TEST_SUITE_P(Runs, ResultFilePowerCut, ::testing::ValuesIn(RunCases),
                         [](const ::testing::TestParamInfo<TRunCase>& Info) { return std::string(Info.param.Name); });

}  // namespace ResultFilePowerCutTest
