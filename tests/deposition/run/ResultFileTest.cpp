// The deposition result file: an automatic run's file head to tail (walked
// by Python's struct), its records and raise surfaces, a stored raise shown
// again, manual raises appended over the raise block, a file without raises,
// and files before 1.10 opened as projects.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "surface/ListElementSurface.h"
#include "tests/deposition/run/DiskImages.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/CountingStream.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/FileChanges.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/SurfacePlaneVol.h"

namespace ResultFileTest {

using TDoc = std::shared_ptr<TModelDataVeskTD>;
TDoc NewDocument() { return TModelData::Create<TModelDataVeskTD>(TGetProjectionParams()); }

constexpr int Side = 5;  // nodes a side, 10 m apart; 32 triangles

// A project whose deposition surface is a flat grid at 100 and whose one
// material discharges 1000 t a day; the pre-run elevations kept.
TDoc Project(int Side = ResultFileTest::Side) {
  TDoc doc = NewDocument();
  TSurfaceDeposition& surface = *doc->DepositionSurface();
  TListNodeSurface& nodes = *surface.Nodes();
  for (int j = 0; j < Side; ++j)
    for (int i = 0; i < Side; ++i) nodes.AddData({i * 10.0, j * 10.0, 100});
  const auto at = [&](int i, int j) { return nodes.GetNode(j * Side + i); };
  for (int j = 0; j + 1 < Side; ++j)
    for (int i = 0; i + 1 < Side; ++i) {
      surface.Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      surface.Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  for (int t = 0; t < surface.Elements()->Count(); ++t) surface.Elements()->GetElement(t)->InitialiseFlags(9, false);
  TMaterial* material = doc->Materials->GetDataArray(0);
  auto* row = static_cast<TThroughput*>(material->Add());
  row->StartDate = 45000;
  row->Throughput = 1000;
  surface.InitialiseRunValueArray();
  surface.EmbankmentResults->ElementRefineSpacing = 25;
  return doc;
}

// One raise result of 100 m3 a vector over Vectors vectors joins.
void AddRaiseResult(TModelDataVeskTD& Doc, int Vectors = 1) {
  TSurfaceDeposition& surface = *Doc.DepositionSurface();
  auto* raise = static_cast<TRaiseFill*>(surface.DepositionResults->Add());
  auto sequence = std::make_unique<TSequenceFill>(Doc.Materials.get());
  TVectorData data;
  data.Material = Doc.Materials->GetDataArray(0);
  data.Materials = Doc.Materials.get();
  for (int v = 0; v < Vectors; ++v) {
    auto fill = std::make_unique<TVectorFill>(data);
    fill->FillSubAerial.Fill.Volume = 100;
    sequence->Add(std::move(fill));
  }
  raise->SequenceFillArray.push_back(std::move(sequence));
}

// Raise Number: the first 8 x Number triangles are raised (flag 4) and
// their nodes lifted to 100 + Number; one raise result of 100 m3 joins.
void Raise(TModelDataVeskTD& Doc, int Number) {
  TSurfaceDeposition& surface = *Doc.DepositionSurface();
  // Past the surface's triangles every raise raises them all, each higher.
  const int raised = std::min(8 * Number, static_cast<int>(surface.Elements()->Count()));
  for (int t = 0; t < raised; ++t) {
    TElementSurface* e = surface.Elements()->GetElement(t);
    e->SetFlag(4, true);
    for (int c = 0; c < 3; ++c) e->Node(c)->CoOrd.z = 100 + Number;
  }
  AddRaiseResult(Doc);
}

// Raise Number of a long run over a grid of Side nodes a side: the
// triangles of one row of cells, the rows in turn, raised by 0.1; its
// result lists Vectors vectors.
void RaiseRow(TModelDataVeskTD& Doc, int Number, int Side, int Vectors) {
  TSurfaceDeposition& surface = *Doc.DepositionSurface();
  const int row = 2 * (Side - 1), rows = Side - 1;
  const int first = ((Number - 1) % rows) * row;
  for (int t = first; t < first + row; ++t) {
    TElementSurface* e = surface.Elements()->GetElement(t);
    e->SetFlag(4, true);
    for (int c = 0; c < 3; ++c) e->Node(c)->CoOrd.z += 0.1;
  }
  AddRaiseResult(Doc, Vectors);
}

class ResultFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    FileVerifier->Version.Initialise();
  }
  void TearDown() override {
    DataFileStream.reset();
    FileVerifier->Version.Initialise();
    Scripted().Reset();
  }
  // A result file object of Doc named File that stores every Every-th raise.
  std::unique_ptr<TFileResultVeskTD> NewResults(TModelDataVeskTD& Doc, int Every) {
    auto results = TFileResult::Create<TFileResultVeskTD>(&Doc);
    results->SetFileName(File);
    results->Interval = TInterval::Create(int32_t{Every});
    return results;
  }
  // An automatic run of Raises raises into File at Version.
  std::unique_ptr<TFileResultVeskTD> AutomaticRun(TModelDataVeskTD& Doc, int Raises,
                                                  TFileVersion Version = TFileVersion::Create()) {
    auto results = TFileResult::Create<TFileResultVeskTD>(&Doc);
    results->SetFileName(File);
    TFileVerify verify(Version);
    FileVerifier->Version = Version;
    results->CreateResultFile(verify, Parts, nullptr);
    for (int i = 1; i <= Raises; ++i) {
      Raise(Doc, i);
      results->Index = i;
      results->IndexDataWrite(0);
    }
    if (Version >= TFileVersion::Create(1, 7)) {
      results->WriteResultsTail();
    } else {
      Doc.DepositionSurface()->DepositionResults->StreamData(rwWrite, Version, *DataFileStream, nullptr);
    }
    results->CloseFile();
    return results;
  }
  // A file of an older program: the raise block at the file's version.
  std::unique_ptr<TFileResultVeskTD> OlderRun(TModelDataVeskTD& Doc, int Raises, TFileVersion Version) {
    auto results = TFileResult::Create<TFileResultVeskTD>(&Doc);
    results->SetFileName(File);
    TFileVerify verify(Version);
    FileVerifier->Version = Version;
    results->CreateResultFile(verify, Parts, nullptr);
    for (int i = 1; i <= Raises; ++i) {
      Raise(Doc, i);
      results->Index = i;
      results->IndexDataWrite(0);
    }
    Doc.DepositionSurface()->DepositionResults->StreamData(rwWrite, Version, *DataFileStream, nullptr);
    results->CloseFile();
    FileVerifier->Version.Initialise();
    return results;
  }

  TTempDir Dir;
  QString File = Dir.File(QStringLiteral("run.res"));
  TProjectBodyParts Parts;
};

TEST_F(ResultFile, AutomaticRunHeadToTail) {
  TDoc doc = Project();
  auto results = AutomaticRun(*doc, 3);
  TFileStream stream(File, TFileMode::fmOpenRead);
  QStringList strings;
  results->GetIndexStrings(strings, stream);
  EXPECT_EQ(strings, (QStringList{"0", "1", "2", "3"}));
  EXPECT_EQ(results->FinalIndex, 3);
  // The nodes keep their list positions after the records (a save after the
  // run finds each node where it is rather than searching the list).
  TListNodeSurface& nodes = *doc->DepositionSurface()->Nodes();
  for (int i = 0; i < nodes.Count(); ++i) ASSERT_EQ(nodes.GetNode(i)->DataIndex(), i);

  // Each record's raise surface: the raised triangles and their nodes only
  // (read as written, at 1.7); no active ponds: the flag byte 0.
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    const auto record = results->FindIndexRecord(number, *FileVerifier, stream);
    ASSERT_TRUE(record.has_value());
    stream.SetPosition(record->Start + 8);
    TSurface raise;
    raise.StreamNodesElements(TFileVersion::Create(1, 7), nullptr, stream);
    EXPECT_EQ(raise.Elements()->Count(), 8 * number);
    EXPECT_EQ(raise.Nodes()->Count(), (number + 1) * Side);
    EXPECT_EQ(stream.ReadAs<uint8_t>(), 0);
    EXPECT_EQ(stream.Position(), record->End);
  }

  // Python's struct walks the records from the index offset to the raise
  // block named by the last four bytes.
  const QString python = PythonWith("struct");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  const TProgramResult walk = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import struct, sys\n"
                              "d = open(sys.argv[1], 'rb').read()\n"
                              "n = struct.unpack_from('<i', d, 0)[0]\n"
                              "assert d[4:4 + n] == b'Vesk Result File 1.27'\n"
                              "emb, idx = struct.unpack_from('<ii', d, 4 + n)\n"
                              "tail = struct.unpack_from('<i', d, len(d) - 4)[0]\n"
                              "pos, seen = idx, []\n"
                              "while pos < tail:\n"
                              "    nxt, i = struct.unpack_from('<ii', d, pos)\n"
                              "    seen.append(i)\n"
                              "    pos = nxt\n"
                              "print(' '.join(map(str, seen)), pos == tail, 4 + n + 8 < emb <= idx)\n"),
               File});
  ASSERT_EQ(walk.ExitCode, 0) << walk.Errors.toStdString();
  EXPECT_EQ(walk.Output.trimmed(), QStringLiteral("1 2 3 True True"));
}

// A stored raise shown again: the nodes of its triangles take its
// elevations, the others return to their pre-run elevations. The file opens
// as a project with its embankment results and raises.
TEST_F(ResultFile, StoredRaiseAndOpenAsProject) {
  TDoc doc = Project();
  auto results = AutomaticRun(*doc, 3);
  results->IndexDataRead(1, nullptr);
  TListNodeSurface& nodes = *doc->DepositionSurface()->Nodes();
  for (int i = 0; i < nodes.Count(); ++i) {
    const TCoOrd& c = nodes.GetNode(i)->CoOrd;
    EXPECT_DOUBLE_EQ(c.z, c.y <= 10 ? 101 : 100) << c.x << " " << c.y;
  }

  TDoc read = NewDocument();
  read->ClearModelData();
  auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
  ASSERT_TRUE(opened->OpenAsProject(File, Parts, nullptr));
  EXPECT_FALSE(opened->Initialised);
  ASSERT_NE(read->DepositionSurface(), nullptr);
  EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), 3);
  EXPECT_EQ(read->DepositionSurface()->EmbankmentResults->ElementRefineSpacing, 25);
  EXPECT_EQ(read->DepositionSurface()->Elements()->Count(), 32);

  // Loading the results into an open project.
  TDoc other = Project();
  auto loader = TFileResult::Create<TFileResultVeskTD>(other.get());
  EXPECT_TRUE(loader->LoadResults(File));
  EXPECT_EQ(loader->Index, 3);
  EXPECT_TRUE(loader->FileName().isEmpty());
}

TEST_F(ResultFile, WithoutRaises) {
  TDoc doc = Project();
  auto results = AutomaticRun(*doc, 0);
  TFileStream stream(File, TFileMode::fmOpenRead);
  EXPECT_EQ(results->IndexStartOffset(stream), results->IndexEndOffset(stream));
  QStringList strings{QStringLiteral("stale")};
  results->GetIndexStrings(strings, stream);
  EXPECT_TRUE(strings.isEmpty());
}

// A manual run: the file made once with its raise block; each raise opens
// it, writes its record over the block and the block after it, whatever the
// write interval (every second raise here): each manual raise is its run's
// last, and a run goes on from its terrain. The records before stand as
// they were.
TEST_F(ResultFile, ManualRaises) {
  TDoc doc = Project();
  auto results = NewResults(*doc, 2);
  results->CreateResultFile(*FileVerifier, Parts, nullptr);
  results->WriteResultsTail();
  results->CloseFile();
  const QByteArray created = ReadFileBytes(File);
  const auto tailSize = [&] {
    TMemoryStream s;
    doc->WriteResults(s, nullptr);
    return s.Size();
  };
  EXPECT_EQ(created.size(), [&] {
    TFileStream s(File, TFileMode::fmOpenRead);
    return results->IndexStartOffset(s);
  }() + tailSize());

  QStringList expected{QStringLiteral("0")};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    Raise(*doc, i);
    results->Index = i;
    const QByteArray before = ReadFileBytes(File);
    int64_t chainEnd = 0;
    {
      TFileStream s(File, TFileMode::fmOpenRead);
      chainEnd = results->IndexEndOffset(s);
    }
    results->AppendManualRaise();
    const QByteArray after = ReadFileBytes(File);
    TFileStream s(File, TFileMode::fmOpenRead);
    QStringList strings;
    results->GetIndexStrings(strings, s);
    expected << QString::number(i);
    EXPECT_EQ(strings, expected);
    EXPECT_GT(results->IndexEndOffset(s), chainEnd);
    EXPECT_EQ(after.size(), results->IndexEndOffset(s) + tailSize());
    EXPECT_EQ(after.left(chainEnd), before.left(chainEnd));
  }
  // Going on with the file: the block read and the last raise's index.
  TDoc again = Project();
  auto resumed = TFileResult::Create<TFileResultVeskTD>(again.get());
  resumed->SetFileName(File);
  EXPECT_TRUE(resumed->ResumeManualRun());
  EXPECT_EQ(resumed->Index, 3);
  EXPECT_EQ(again->DepositionSurface()->DepositionResults->Count(), 3);
}

// A run writes raise by raise (the record and the raise block after each
// raise, so that a killed run leaves a file that opens): the file it ends
// with is byte for byte the one written in one go, records first and the
// block at the end, with a record every raise and every second raise.
TEST_F(ResultFile, RaiseByRaiseIsTheFileWrittenInOneGo) {
  for (int every : {1, 2}) {
    SCOPED_TRACE(every);
    const auto write = [&](bool RaiseByRaise) {
      TDoc doc = Project();
      auto results = NewResults(*doc, every);
      results->CreateResultFile(*FileVerifier, Parts, nullptr);
      for (int i = 1; i <= 3; ++i) {
        Raise(*doc, i);
        results->Index = i;
        if (RaiseByRaise)
          results->AppendRaise();
        else
          results->IndexDataWrite(0);
      }
      if (RaiseByRaise)
        results->UpdateResultsTail();
      else
        results->WriteResultsTail();
      results->CloseFile();
      return ReadFileBytes(File);
    };
    const QByteArray oneGo = write(false);
    EXPECT_EQ(write(true), oneGo);
  }
}

// An automatic run killed after any raise (its process gone, the file as
// the disk holds it) leaves a file that opens as a project with every raise
// finished so far, records and results.
TEST_F(ResultFile, KilledAutomaticRunOpensWithTheRaisesItFinished) {
  TDoc doc = Project();
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  results->SetFileName(File);
  results->CreateResultFile(*FileVerifier, Parts, nullptr);
  for (int i = 0; i <= 3; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      Raise(*doc, i);
      results->Index = i;
      results->AppendRaise();
    }
    const QString copy = Dir.File(QStringLiteral("killed.res"));
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(File, copy));
    // The run's file stays open as the run left it; the copy is read as
    // another program run would (a result-file object closes the one
    // data-file stream when it goes).
    std::unique_ptr<TFileStream> running = std::move(DataFileStream);
    {
      TDoc read = NewDocument();
      read->ClearModelData();
      auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
      ASSERT_TRUE(opened->OpenAsProject(copy, Parts, nullptr));
      ASSERT_NE(read->DepositionSurface(), nullptr);
      EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), i);
      opened->SetFileName(copy);
      QStringList strings;
      opened->GetResultStrings(strings);
      QStringList expected;
      for (int k = 0; k <= i && i > 0; ++k) expected << QString::number(k);
      EXPECT_EQ(strings, expected);
    }
    DataFileStream = std::move(running);
  }
  results->CloseFile();
}

// Every store a run makes, replayed from the same start with the disk full
// or the power cut (the program gone, what reached the disk kept, a write
// torn part-way, even one of 4 bytes) at each byte it writes: the file
// keeps the project and the records before, opens with the raises stored
// before and, once the store got far enough, the new one too, and lists a
// due raise's record exactly when it holds the raise; a full disk says why,
// and the writer says whether the raise missed the file (the run then takes
// it out of its results). Every so many bytes the file is opened as a
// project whole. The stores: an automatic run's first raise (its slots
// made), later raises with and without a record, its end (the block put
// behind the records); a manual raise (with its record, whatever the
// interval), after an automatic run was killed; an automatic run's last
// raise, not due a record, given its record at the run's end (the file
// lists the raise with or without it, and a failure says which).
enum TStoreStep { sAutomaticRaise, sAutomaticEnd, sManualRaise, sAutomaticLastRecord };
struct TStoreCase {
  const char* Name;
  TStoreStep Step;
  int Raise;  // the raise the step stores (the end, the last record: the raises stored)
  int Every;  // a record every so many raises
};
const TStoreCase StoreCases[] = {
    {"AutomaticFirstRaise", sAutomaticRaise, 1, 1},    {"AutomaticRaiseWithRecord", sAutomaticRaise, 3, 1},
    {"AutomaticRaiseWithoutRecord", sAutomaticRaise, 2, 2}, {"AutomaticEnd", sAutomaticEnd, 3, 1},
    {"ManualRaiseWithRecord", sManualRaise, 3, 1},      {"ManualRaiseAtAnIntervalNotDue", sManualRaise, 2, 2},
    {"AutomaticLastRaiseRecord", sAutomaticLastRecord, 2, 2},
};

class ResultFileStore : public ResultFile, public ::testing::WithParamInterface<TStoreCase> {};

TEST_P(ResultFileStore, FullDiskOrPowerCutAtAnyByteKeepsFileAndResultsTogether) {
  // The disk is simulated at the system's write calls; waiting for the
  // real one after each would only slow the sweep.
  struct TLimitEnd {
    TLimitEnd() { TFileStream::SyncOnClose = false; }
    ~TLimitEnd() {
      TFileStream::ClearWriteLimit();
      TFileStream::SyncOnClose = true;
    }
  } limitEnd;
  enum TMode { mDiskFull, mTorn };
  const TStoreCase& c = GetParam();
  {
    TDoc doc = Project();
    auto results = NewResults(*doc, c.Every);
    results->CreateResultFile(*FileVerifier, Parts, nullptr);
    // The raises before the step, as an automatic run stores them; a
    // manual raise follows a run that was killed.
    const bool adds = c.Step != sAutomaticEnd && c.Step != sAutomaticLastRecord;
    const int before = adds ? c.Raise - 1 : c.Raise;
    for (int i = 1; i <= before; ++i) {
      Raise(*doc, i);
      results->Index = i;
      results->AppendRaise();
    }
    const TFileResultVeskTD::TStoreState state = results->StoreState();
    const TInterval interval = results->Interval;
    const int32_t finalIndex = results->FinalIndex;
    DataFileStream.reset();
    const QByteArray start = ReadFileBytes(File);
    const int64_t chainEnd = state.ChainEnd;
    if (adds) {
      Raise(*doc, c.Raise);
      results->Index = c.Raise;
    }
    // A manual raise has its record whatever the interval.
    const bool due = c.Step == sManualRaise || (adds && (c.Raise - 1) % c.Every == 0);
    const auto store = [&](int64_t Limit, TMode Mode) {
      {
        QFile out(File);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(start);
      }
      results->Interval = interval;
      results->FinalIndex = finalIndex;
      // The file put back as this object left it is its own again.
      results->SetOwnMark(TFileResultVeskTD::MarkOf(File));
      if (c.Step != sManualRaise) {
        results->StreamInitialise(TFileMode::fmOpenReadWrite, File);
        results->SetStoreState(state);
      }
      TFileStream::SetWriteLimit(Limit, Mode != mDiskFull, Mode == mTorn);
      QString error;
      try {
        if (c.Step == sManualRaise) {
          results->AppendManualRaise();
        } else {
          if (c.Step == sAutomaticRaise)
            results->AppendRaise();
          else if (c.Step == sAutomaticLastRecord)
            results->RecordLastRaise();
          else
            results->UpdateResultsTail();
          results->CloseFile();
        }
      } catch (const EWriteError& e) {
        error = e.Message();
      }
      // A killed program closes nothing: what the disk holds is what
      // reached it.
      DataFileStream.reset();
      const int64_t left = TFileStream::WriteLimit;
      TFileStream::ClearWriteLimit();
      return std::pair{error, left};
    };
    constexpr int64_t Plenty = int64_t{1} << 40;
    const int64_t written = Plenty - store(Plenty, mDiskFull).second;
    const QByteArray after = ReadFileBytes(File);
    ASSERT_GT(written, 0);
    const int newest = c.Raise;
    const int older = adds ? c.Raise - 1 : c.Raise;
    TDoc reader = Project();
    auto walker = TFileResult::Create<TFileResultVeskTD>(reader.get());
    for (TMode mode : {mDiskFull, mTorn}) {
      SCOPED_TRACE(mode == mDiskFull ? "disk full" : "power cut");
      int kept = 0, lost = 0, recorded = 0, unrecorded = 0;
      for (int64_t limit = 0; limit <= written; ++limit) {
        const auto [error, left] = store(limit, mode);
        SCOPED_TRACE(limit);
        if (limit == written) {
          EXPECT_TRUE(error.isEmpty()) << error.toStdString();
          EXPECT_EQ(ReadFileBytes(File), after);
        } else {
          ASSERT_FALSE(error.isEmpty());
        }
        const QByteArray bytes = ReadFileBytes(File);
        ASSERT_EQ(bytes.left(chainEnd), start.left(chainEnd)) << "the project or the records changed";
        int raises = 0;
        QStringList strings;
        {
          TFileStream stream(File, TFileMode::fmOpenRead);
          walker->GetIndexStrings(strings, stream);
          ASSERT_TRUE(reader->ReadResults(CurrentFileVersion(), stream, nullptr));
          raises = reader->DepositionSurface()->DepositionResults->Count();
        }
        ASSERT_TRUE(raises == older || raises == newest) << raises;
        (raises == newest && newest != older ? kept : lost) += 1;
        // The records of the raises before, and the new raise's exactly
        // when the file holds the raise and it was due.
        QStringList expected{QStringLiteral("0")};
        for (int i = 1; i <= older; ++i)
          if ((i - 1) % c.Every == 0) expected << QString::number(i);
        if (raises == newest && due && newest != older) expected << QString::number(newest);
        // The last raise's record is there or not.
        const bool lastRecorded = c.Step == sAutomaticLastRecord && strings.size() == expected.size() + 1;
        if (lastRecorded) expected << QString::number(newest);
        (lastRecorded ? recorded : unrecorded) += 1;
        if (expected.size() == 1) expected.clear();
        ASSERT_EQ(strings, expected) << raises << " raises";
        if (mode == mDiskFull && limit < written) {
          if (results->RaiseNotStored()) {
            EXPECT_EQ(raises, older) << "the writer says the raise missed the file";
            EXPECT_EQ(error, QStringLiteral("The raise could not be stored in the result file \"%1\": No space left "
                                            "on device. The raises stored before it are kept.")
                                 .arg(File));
          } else {
            EXPECT_EQ(raises, newest) << "the writer says the raise is in the file";
            // Nothing is forced to the disk when it is full: what failed
            // is a write after the raise was in.
            if (c.Step == sAutomaticLastRecord) {
              EXPECT_EQ(error, (lastRecorded ? QStringLiteral("The terrain of raise %2, the last raise, was stored in "
                                                             "the result file \"%1\", but a later write to the file "
                                                             "failed: No space left on device.")
                                             : QStringLiteral("The terrain of raise %2, the last raise, could not be "
                                                              "stored in the result file \"%1\": No space left on "
                                                              "device. The raises stored are kept, but a run cannot go "
                                                              "on from them in this file."))
                                   .arg(File)
                                   .arg(newest));
            } else if (!error.isEmpty() && c.Step != sAutomaticEnd) {
              EXPECT_EQ(error, QStringLiteral("The raise was stored in the result file \"%1\", but a later write to "
                                              "the file failed: No space left on device.")
                                   .arg(File));
            }
            if (c.Step == sAutomaticEnd) {
              EXPECT_EQ(error, QStringLiteral("The end of the run could not be written to the result file \"%1\": "
                                              "No space left on device. The raises stored before it are kept.")
                                   .arg(File));
            }
          }
        }
        if (limit % 97 == 0 || limit == written) {
          TDoc read = NewDocument();
          read->ClearModelData();
          auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
          ASSERT_TRUE(opened->OpenAsProject(File, Parts, nullptr));
          EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), raises);
          opened->SetFileName(File);
          if (strings.size() > 1) opened->IndexDataRead(static_cast<int>(strings.size()) - 1, nullptr);
        }
      }
      if (newest != older) {
        EXPECT_GE(kept, 1);
        EXPECT_GE(lost, 1);
      }
      if (c.Step == sAutomaticLastRecord) {
        EXPECT_GE(recorded, 1);
        EXPECT_GE(unrecorded, 1);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ResultFileStore, ::testing::ValuesIn(StoreCases),
                         [](const ::testing::TestParamInfo<TStoreCase>& Info) { return std::string(Info.param.Name); });

// A raise stored by an automatic run writes about what it adds: over a run
// of many raises (of many vectors, a record every tenth, so that the raise
// results are most of the file, as in a long run) the bytes written stay
// within a few times the size of the file the run ends with (each raise
// writing the whole raise results again wrote the square of the raises),
// and the file is byte for byte the one written in one go.
TEST_F(ResultFile, ARunWritesAboutWhatItsFileHolds) {
  struct TLimitEnd {
    ~TLimitEnd() { TFileStream::ClearWriteLimit(); }
  } limitEnd;
  constexpr int Raises = 60, Vectors = 40, Every = 10;
  const auto run = [&](bool RaiseByRaise, int64_t* Written) {
    TDoc doc = Project(12);
    auto results = NewResults(*doc, Every);
    constexpr int64_t Plenty = int64_t{1} << 40;
    TFileStream::SetWriteLimit(Plenty, false);
    results->CreateResultFile(*FileVerifier, Parts, nullptr);
    for (int i = 1; i <= Raises; ++i) {
      RaiseRow(*doc, i, 12, Vectors);
      results->Index = i;
      // A record when the interval is due.
      if (RaiseByRaise)
        results->AppendRaise();
      else
        results->IndexDataWrite(0);
    }
    if (RaiseByRaise)
      results->UpdateResultsTail();
    else
      results->WriteResultsTail();
    results->CloseFile();
    if (Written) *Written = Plenty - TFileStream::WriteLimit;
    TFileStream::ClearWriteLimit();
    return ReadFileBytes(File);
  };
  const QByteArray oneGo = run(false, nullptr);
  int64_t written = 0;
  ASSERT_EQ(run(true, &written), oneGo);
  const double ratio = static_cast<double>(written) / static_cast<double>(oneGo.size());
  ::testing::Test::RecordProperty("bytes written / file size", std::to_string(ratio));
  // About 4.4: the first copy, each raise's stretch written into a slot
  // that held the results two raises before, the slots' copies as they
  // grow, the results put behind the records at the end. Writing every
  // raise's results again gives some 60 here.
  EXPECT_LT(ratio, 6.0) << written << " bytes written for a file of " << oneGo.size();
}

// While a run goes, the block the file's last word names after each raise
// is read whole at once (not found by a search) and is byte for byte the
// results the run holds; the file lists the records due so far. The run
// forces its file to the disk after every raise, and once in a long while,
// with a record every raise and every third, its slots outgrowing their
// room several times.
TEST_F(ResultFile, WhileARunGoesItsFileHoldsWhatItsResultsHold) {
  struct TSyncEnd {
    TSyncEnd() { TFileStream::SyncOnClose = false; }
    ~TSyncEnd() { TFileStream::SyncOnClose = true; }
  } syncEnd;
  for (const double syncSeconds : {0.0, 1e9})
    for (const int every : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "sync every " << syncSeconds << " s, a record every " << every);
      TDoc doc = Project(12);
      auto results = NewResults(*doc, every);
      results->SyncSeconds = syncSeconds;
      results->CreateResultFile(*FileVerifier, Parts, nullptr);
      int64_t slotsMade = 0, lastSlot = -1;
      for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        RaiseRow(*doc, i, 12, 40);
        results->Index = i;
        results->AppendRaise();
        const TFileResultVeskTD::TStoreState& state = results->StoreState();
        if (state.SlotStart[0] != lastSlot) ++slotsMade;
        lastSlot = state.SlotStart[0];
        TMemoryStream memory;
        doc->WriteResults(memory, nullptr);
        std::vector<uint8_t> expected = memory.Bytes();
        const auto start = static_cast<int32_t>(state.BlockStart);
        std::memcpy(expected.data() + expected.size() - 4, &start, 4);
        // A result-file object closes the one data-file stream when it
        // goes: the run's is kept aside while the file is read.
        std::unique_ptr<TFileStream> running = std::move(DataFileStream);
        const struct TGiveBack {
          std::unique_ptr<TFileStream>& Running;
          ~TGiveBack() { DataFileStream = std::move(Running); }
        } giveBack{running};
        TFileStream stream(File, TFileMode::fmOpenRead);
        TDoc reader = Project(12);
        const TListRaiseFill& list = *reader->DepositionSurface()->DepositionResults;
        const TListRaiseFill::TBlockPlace place = list.LocateBlock(CurrentFileVersion(), stream, 0);
        ASSERT_EQ(place.Start, state.BlockStart);
        EXPECT_EQ(place.Raises, i);
        stream.SetPosition(stream.Size() - 4);
        ASSERT_EQ(stream.ReadAs<int32_t>(), start) << "the last word names the block";
        std::vector<uint8_t> stored(expected.size());
        stream.SetPosition(place.Start);
        stream.ReadBuffer(stored.data(), static_cast<int64_t>(stored.size()));
        ASSERT_EQ(stored, expected);
        // The seal behind the block's word: "SSal", the chain of records
        // it ends, how far apart the slots start (the named one one, two or
        // three rooms before the last word) and its hash.
        struct {
          char Magic[4];
          int32_t ChainFrom, ChainTo, SlotRoom;
          uint64_t Hash;
        } seal;
        static_assert(sizeof seal == 24);
        stream.SetPosition(place.Start + static_cast<int64_t>(expected.size()));
        stream.ReadBuffer(&seal, sizeof seal);
        EXPECT_EQ(std::string(seal.Magic, 4), "SSal");
        EXPECT_LE(seal.ChainFrom, seal.ChainTo);
        EXPECT_EQ(seal.ChainTo, state.ChainEnd);
        EXPECT_EQ(seal.SlotRoom, state.SlotRoom);
        const int64_t rooms = stream.Size() - 4 - place.Start;
        EXPECT_EQ(rooms % seal.SlotRoom, 0);
        EXPECT_GE(rooms / seal.SlotRoom, 1);
        EXPECT_LE(rooms / seal.SlotRoom, 3);
        QStringList strings, due{QStringLiteral("0")};
        auto walker = TFileResult::Create<TFileResultVeskTD>(reader.get());
        walker->GetIndexStrings(strings, stream);
        for (int k = 1; k <= i; ++k)
          if ((k - 1) % every == 0) due << QString::number(k);
        ASSERT_EQ(strings, due);
      }
      EXPECT_GE(slotsMade, 3);
      results->UpdateResultsTail();
      results->CloseFile();
    }
}

// A power cut while a run goes between two forcings of its file to the
// disk: the disk holds what it held at the last forcing and any part of what
// was written since, in any order, a write landing whole, not at all or torn
// (its first part only). Whatever part landed, the file opens with at least
// every raise up to that forcing, the block it reads is byte for byte the
// results the run held after that many raises, and it lists exactly their
// due records; with everything landed it holds every raise, as a kill
// leaves it. The parts tried: every subset when the writes are few, else
// each prefix, each write alone or left out, and seeded random subsets.
// The run's end is cut at its first forcing: the block it puts behind the
// records goes over the first slot, which may be the one forced last.
struct TCutCase {
  const char* Name;
  int Every;   // a record every so many raises
  int Forced;  // raises stored and forced to the disk
  int After;   // raises stored after the last forcing
  bool End = false;  // the run ends after them
};
const TCutCase CutCases[] = {
    {"OneRaiseAfterTheForcing", 1, 3, 1},
    {"ThreeRaisesAfterTheForcing", 1, 3, 3},
    {"RecordEveryOtherRaise", 2, 4, 3},
    {"ForcedAtTheFirstRaiseOnly", 1, 0, 4},
    {"RunEndsOverTheSlotForcedLast", 1, 1, 1, true},
};

class ResultFileCut : public ResultFile, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(ResultFileCut, PowerCutBetweenForcingsKeepsEveryRaiseUpToTheLastForcing) {
  using DiskImages::TCall;
  using DiskImages::TEvent;
  const TCutCase& c = GetParam();
  TDoc doc = Project();
  auto results = NewResults(*doc, c.Every);
  results->CreateResultFile(*FileVerifier, Parts, nullptr);
  // The results in memory after each raise.
  std::vector<std::vector<uint8_t>> held;
  const auto hold = [&] {
    TMemoryStream memory;
    doc->WriteResults(memory, nullptr);
    held.push_back(memory.Bytes());
  };
  hold();
  results->SyncSeconds = 0;
  // The file as made (forced to the disk), then every call on it.
  const QByteArray created = ReadFileBytes(File);
  std::vector<TCall> calls;
  // A run that ends is forced to the disk raise by raise until its records
  // have nearly reached the first slot, which is then named: the raise
  // after it goes to another slot, and the end's block over the first.
  int forcedRaises = c.Forced;
  {
    DiskImages::TLog log;
    bool ending = false;
    log.OnCall = [&](const TCall& Call) {
      // The power goes before the end's first forcing.
      if (ending && Call.Event == TEvent::Sync) log.StopAfter(log.Calls.size() - 1);
    };
    const auto nearlyFull = [&](int64_t Record) {
      const TFileResultVeskTD::TStoreState& s = results->StoreState();
      const int64_t gap = s.SlotStart[0] - s.ChainEnd, block = s.BlockEnd + 4 - s.BlockStart;
      return s.Slots && s.Named == 0 && s.Synced == 0 && gap >= Record + 4 && gap - Record < block;
    };
    for (int i = 1; i <= forcedRaises + c.After; ++i) {
      if (i == forcedRaises + 1) results->SyncSeconds = 1e9;
      const int64_t chainEnd = results->StoreState().ChainEnd;
      Raise(*doc, i);
      results->Index = i;
      results->AppendRaise();
      hold();
      if (c.End && i == forcedRaises && i < 2000 && !nearlyFull(results->StoreState().ChainEnd - chainEnd))
        ++forcedRaises;
    }
    if (c.End) {
      ASSERT_NE(results->StoreState().Named, 0);
      ASSERT_EQ(results->StoreState().Synced, 0);
      ending = true;
      results->UpdateResultsTail();
      ASSERT_TRUE(log.Stopped);
    }
    calls = std::move(log.Calls);
  }
  const QByteArray written = DiskImages::Apply(calls, 0, calls.size(), created);
  if (!c.End) {
    ASSERT_EQ(written, ReadFileBytes(File)) << "the calls seen are the file's";
  }
  // The disk at the last forcing, and the writes after it.
  std::size_t from = 0;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].Event == TEvent::Sync) from = i + 1;
  const QByteArray disk = DiskImages::Apply(calls, 0, from, created);
  std::vector<std::size_t> writes;
  for (std::size_t i = from; i < calls.size(); ++i) {
    ASSERT_NE(calls[i].Event, TEvent::Truncate) << "a cut between forcings";
    writes.push_back(i);
  }
  // The forcing at the first raise is the slots' making.
  const int forced = forcedRaises;
  ASSERT_FALSE(writes.empty());
  // The writes Landed landed whole, the one Torn its first half.
  const auto image = [&](const std::vector<int>& Landed, int Torn) {
    return DiskImages::Image(calls, disk, from, calls.size(), 0, DiskImages::TPieces::WholeCalls,
                             [&](const DiskImages::TPiece& Piece) -> int64_t {
                               const auto w = static_cast<int>(
                                   std::find(writes.begin(), writes.end(), Piece.Call) - writes.begin());
                               if (std::find(Landed.begin(), Landed.end(), w) == Landed.end()) return 0;
                               return w == Torn ? (Piece.Size + 1) / 2 : Piece.Size;
                             },
                             false);
  };
  const int n = static_cast<int>(writes.size());
  std::vector<int> all(static_cast<std::size_t>(n));
  for (int w = 0; w < n; ++w) all[static_cast<std::size_t>(w)] = w;
  ASSERT_EQ(image(all, -1), written) << "the writes seen are the file's";
  std::vector<std::pair<std::vector<int>, int>> tries;
  if (n <= 12) {
    for (int mask = 0; mask < (1 << n); ++mask) {
      std::vector<int> landed;
      for (int w = 0; w < n; ++w)
        if (mask & (1 << w)) landed.push_back(w);
      tries.push_back({landed, -1});
    }
  } else {
    for (int k = 0; k <= n; ++k) tries.push_back({std::vector<int>(all.begin(), all.begin() + k), -1});
    for (int w = 0; w < n; ++w) {
      std::vector<int> without = all;
      without.erase(without.begin() + w);
      tries.push_back({without, -1});
      tries.push_back({{w}, -1});
    }
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    for (int t = 0; t < 400; ++t) {
      std::vector<int> landed;
      for (int w = 0; w < n; ++w) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        if ((seed >> 33) & 1) landed.push_back(w);
      }
      tries.push_back({landed, -1});
    }
  }
  // Each write that landed may have landed torn.
  for (std::size_t t = 0, count = tries.size(); t < count; ++t)
    if (!tries[t].first.empty()) tries.push_back({tries[t].first, tries[t].first[t % tries[t].first.size()]});
  const QString cut = Dir.File(QStringLiteral("cut.res"));
  TDoc reader = Project();
  // A result-file object closes the one data-file stream when it goes.
  std::unique_ptr<TFileStream> running = std::move(DataFileStream);
  auto walker = TFileResult::Create<TFileResultVeskTD>(reader.get());
  // Parts that leave the same bytes on the disk (a later write over an
  // earlier one, a torn write of what was there) read the same: each
  // image is read once.
  std::set<QByteArray> seen;
  for (const auto& [landed, torn] : tries) {
    SCOPED_TRACE(testing::Message() << "writes landed: " << ::testing::PrintToString(landed) << ", torn: " << torn);
    const QByteArray bytes = image(landed, torn);
    if (!seen.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)).second) continue;
    {
      QFile out(cut);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(bytes);
    }
    TFileStream stream(cut, TFileMode::fmOpenRead);
    ASSERT_TRUE(reader->ReadResults(CurrentFileVersion(), stream, nullptr));
    const int raises = reader->DepositionSurface()->DepositionResults->Count();
    ASSERT_GE(raises, forced);
    ASSERT_LE(raises, forcedRaises + c.After);
    if (landed.size() == all.size() && torn < 0) {
      EXPECT_EQ(raises, forcedRaises + c.After);
    }
    // The reader leaves the stream where the block it read ends, before the
    // word naming its start.
    const std::vector<uint8_t>& expected = held[static_cast<std::size_t>(raises)];
    const int64_t end = stream.Position();
    const int64_t start = end + 4 - static_cast<int64_t>(expected.size());
    ASSERT_GE(start, 0);
    ASSERT_LE(end + 4, bytes.size());
    ASSERT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + end), start);
    ASSERT_EQ(bytes.mid(start, end - start),
              QByteArray(reinterpret_cast<const char*>(expected.data()), static_cast<int>(expected.size()) - 4));
    QStringList strings, due{QStringLiteral("0")};
    walker->GetIndexStrings(strings, stream);
    for (int k = 1; k <= raises; ++k)
      if ((k - 1) % c.Every == 0) due << QString::number(k);
    if (due.size() == 1) due.clear();
    ASSERT_EQ(strings, due);
  }
  DataFileStream = std::move(running);
  results->CloseFile();
}

INSTANTIATE_TEST_SUITE_P(Cuts, ResultFileCut, ::testing::ValuesIn(CutCases),
                         [](const ::testing::TestParamInfo<TCutCase>& Info) { return std::string(Info.param.Name); });

// A result file made on a disk that fills at any byte of its making: the
// run is told which file and the system's reason, and no part of the file
// is left behind.
TEST_F(ResultFile, AResultFileTheDiskCannotHoldSaysWhyAndIsRemoved) {
  struct TLimitEnd {
    ~TLimitEnd() { TFileStream::ClearWriteLimit(); }
  } limitEnd;
  TDoc doc = Project();
  Raise(*doc, 1);
  const auto create = [&](int64_t Limit) {
    QFile::remove(File);
    auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
    results->SetFileName(File);
    TFileStream::SetWriteLimit(Limit, false);
    QString error;
    try {
      results->CreateResultFile(*FileVerifier, Parts, nullptr);
      results->CloseFile();
    } catch (const EWriteError& e) {
      error = e.Message();
      EXPECT_FALSE(results->Initialised);
    }
    const int64_t left = TFileStream::WriteLimit;
    TFileStream::ClearWriteLimit();
    return std::pair{error, left};
  };
  constexpr int64_t Plenty = int64_t{1} << 40;
  const auto [none, left] = create(Plenty);
  ASSERT_TRUE(none.isEmpty()) << none.toStdString();
  const int64_t written = Plenty - left;
  ASSERT_GT(written, 1000);
  const QString expected = QStringLiteral("The result file \"%1\" could not be written: No space left on device. What "
                                          "was written of it was removed.")
                               .arg(File);
  for (int64_t limit = 0; limit < written; ++limit) {
    SCOPED_TRACE(limit);
    const QString error = create(limit).first;
    ASSERT_EQ(error, expected);
    ASSERT_FALSE(QFile::exists(File));
  }
}

// A manual run going on in a file an earlier version made reads the raise
// block at the file's version (1.19 stores fewer result formats than 1.27).
TEST_F(ResultFile, ManualRunResumesAtTheFilesVersion) {
  for (int minor : {19, 27}) {
    SCOPED_TRACE(minor);
    TDoc doc = Project();
    OlderRun(*doc, 2, TFileVersion::Create(1, minor));
    TDoc again = Project();
    auto resumed = TFileResult::Create<TFileResultVeskTD>(again.get());
    resumed->SetFileName(File);
    EXPECT_TRUE(resumed->ResumeManualRun());
    EXPECT_EQ(resumed->Index, 2);
    EXPECT_EQ(again->DepositionSurface()->DepositionResults->Count(), 2);
  }
}

// Files before 1.10 hold no embankment block: opened as a project, the
// records that follow the body are not taken for embankments; the raise
// block is still read. Loading their results reads no embankments either.
TEST_F(ResultFile, OlderFilesHoldNoEmbankments) {
  for (int minor : {9, 10}) {
    SCOPED_TRACE(minor);
    const TFileVersion v = TFileVersion::Create(1, minor);
    TDoc doc = Project();
    OlderRun(*doc, 2, v);
    TDoc read = NewDocument();
    read->ClearModelData();
    auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
    EXPECT_TRUE(opened->OpenAsProject(File, Parts, nullptr));
    ASSERT_NE(read->DepositionSurface(), nullptr);
    EXPECT_EQ(read->DepositionSurface()->EmbankmentResults->Count(), 0);
    EXPECT_EQ(read->DepositionSurface()->EmbankmentResults->ElementRefineSpacing, minor >= 10 ? 25 : 50);
    EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), 2);
    TFileStream stream(File, TFileMode::fmOpenRead);
    EXPECT_EQ(opened->EmbankmentDataRead(true, v, stream), minor >= 10);
  }
}

}  // namespace ResultFileTest

namespace ResultFileTest {

// The active ponds of a record at their version gate: a record written at
// 1.20 ends with a flag byte (1) and the ponds' list, read back as the
// results' active ponds; at 1.19 the record ends with the raise surface and
// a read leaves no active ponds.
TEST_F(ResultFile, ActivePondsOfARecordFromVersion120) {
  for (int minor : {19, 20}) {
    SCOPED_TRACE(minor);
    const TFileVersion version = TFileVersion::Create(1, minor);
    TDoc doc = Project();
    TSurfaceDeposition& surface = *doc->DepositionSurface();
    auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
    results->SetFileName(File);
    TFileVerify verify(version);
    FileVerifier->Version = version;
    results->CreateResultFile(verify, Parts, nullptr);
    Raise(*doc, 1);
    // A pond over the unraised floor at 100.5.
    surface.Elements()->InitialiseElementStatus();
    auto ponds = std::make_unique<TListSurfacePlaneVol>(std::vector<TColor>{0xFFFF00, 0x800000});
    auto plane = std::make_shared<TSurfacePlaneVol>(ponds->ColoursPlane);
    ASSERT_TRUE(plane->Generate(100.5, surface.Elements()->GetElement(20), &surface));
    ponds->Add(plane);
    const double volume = ponds->MaxVol();
    ASSERT_GT(volume, 0);
    TMemoryStream pondBytes;
    ponds->StreamData(rwWrite, version, pondBytes);
    surface.DepositionResults->SetActivePonds(std::move(ponds));
    results->Index = 1;
    results->IndexDataWrite(0);
    surface.DepositionResults->StreamData(rwWrite, version, *DataFileStream, nullptr);
    results->CloseFile();

    TFileStream stream(File, TFileMode::fmOpenRead);
    const auto record = results->FindIndexRecord(1, *FileVerifier, stream);
    ASSERT_TRUE(record.has_value());
    stream.SetPosition(record->Start + 8);
    TSurface raise;
    raise.StreamNodesElements(TFileVersion::Create(1, 7), nullptr, stream);
    const QByteArray bytes = ReadFileBytes(File);
    const std::vector<uint8_t> whole(bytes.begin() + stream.Position(), bytes.begin() + record->End);
    std::vector<uint8_t> expected;
    if (minor >= 20) {
      expected.push_back(1);
      const std::vector<uint8_t> list = pondBytes.Bytes();
      expected.insert(expected.end(), list.begin(), list.end());
    }
    EXPECT_EQ(whole, expected);

    // Shown again: the record's ponds become the active ones.
    surface.DepositionResults->SetActivePonds(nullptr);
    results->IndexDataRead(1, nullptr);
    TListSurfacePlaneVol* read = surface.DepositionResults->ActivePonds();
    if (minor >= 20) {
      ASSERT_NE(read, nullptr);
      ASSERT_EQ(read->Count(), 1);
      EXPECT_NEAR(read->MaxVol(), volume, 1e-9 * volume);
    } else {
      EXPECT_TRUE(!read || read->Count() == 0);
    }
    FileVerifier->Version.Initialise();
  }
}

// A first record whose stored position lies inside the file's header comes
// from a damaged file: refused with a message rather than walked.
TEST_F(ResultFile, AFirstRecordInsideTheHeaderIsRefused) {
  TDoc doc = Project();
  AutomaticRun(*doc, 1);
  QByteArray bytes = ReadFileBytes(File);
  const int32_t header = 4 + qFromLittleEndian<int32_t>(bytes.constData());
  const int32_t inside = 6;
  std::memcpy(bytes.data() + header + 4, &inside, 4);
  {
    QFile file(File);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  results->SetFileName(File);
  TFileStream stream(File, TFileMode::fmOpenRead);
  try {
    results->IndexStartOffset(stream);
    FAIL() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The result file is damaged: its first result (at byte 6) would lie inside "
                                          "its header."));
  }
}

}  // namespace ResultFileTest

namespace ResultFileTest {

// The raises a result file lists against its records. A raise that was due
// a record and has none (a file an earlier version left after a full disk or
// a kill, a block whose seal holds over a raise whose record is not there,
// a chain broken at a record, a record whose index is 0 or does not pass the
// one before: its next word reached the disk and its index did not) is left
// out with the raises after it, and the user is told; raises before the
// first record (kept from an earlier run) and raises the write interval made
// no record due for keep their place, and so do the raises before such a
// record after the last raise's (seven manual raises whole on the disk, the
// next raise's record torn by a power cut).
// Loading the results and opening the file as a project read the same; the
// file is not changed.
struct TRaisesCase {
  const char* Name;
  const char* DataFile;  // a file kept with the tests; else made here
  int Every = 1;         // the write interval
  int Kept = 0;          // raises kept from an earlier run, before the file was made
  int Stored = 0;        // raises the run stored
  int WithoutRecord = 0;  // the raise whose record is held back (0: none)
  int BrokenRecord = 0;   // the record (from 1) whose next word is zeroed (0: none)
  bool Finished = true;   // the run's end put the block behind the records
  int Read = 0;           // the raises read
  const char* Told = "";  // the message (the file's name stands for %1)
  // When set, BrokenRecord keeps its next word and gets this index.
  std::optional<int32_t> BrokenIndex = std::nullopt;
};
const TRaisesCase RaisesCases[] = {
    {"FullDiskFileOfAnEarlierVersion", "basin-full-disk-raise-without-record.res", 1, 0, 0, 0, 0, true, 0,
     "The result file \"%1\" lists 1 raise, but the record of raise 1 is missing: raise 1 is left out."},
    {"KilledFileOfAnEarlierVersion", "basin-killed-raise-without-record.res", 1, 0, 0, 0, 0, true, 0,
     "The result file \"%1\" lists 1 raise, but the record of raise 1 is missing: raise 1 is left out."},
    {"SealedBlockOverARaiseWithoutItsRecord", nullptr, 1, 0, 8, 8, 0, false, 7,
     "The result file \"%1\" lists 8 raises, but the record of raise 8 is missing: raise 8 is left out."},
    {"FinishedFileWithARaiseWithoutItsRecord", nullptr, 1, 0, 8, 8, 0, true, 7,
     "The result file \"%1\" lists 8 raises, but the record of raise 8 is missing: raise 8 is left out."},
    {"ChainBrokenAtTheFifthRecord", nullptr, 1, 0, 8, 0, 5, true, 4,
     "The result file \"%1\" lists 8 raises, but the record of raise 5 is missing: raises 5 to 8 are left out."},
    {"EveryOtherRaiseTheLastDueWithoutItsRecord", nullptr, 2, 0, 5, 5, 0, true, 4,
     "The result file \"%1\" lists 5 raises, but the record of raise 5 is missing: raise 5 is left out."},
    {"EveryOtherRaise", nullptr, 2, 0, 4, 0, 0, false, 4, ""},
    {"RaisesKeptFromAnEarlierRun", nullptr, 1, 3, 2, 0, 0, true, 5, ""},
    // The file made over them, cut off before the first raise was stored or
    // ended at once.
    {"RaisesKeptFromAnEarlierRunNoneStored", nullptr, 1, 3, 0, 0, 0, false, 3, ""},
    {"RaisesKeptFromAnEarlierRunEndedAtOnce", nullptr, 1, 3, 0, 0, 0, true, 3, ""},
    {"IndexZeroAtTheFifthRecord", nullptr, 1, 0, 8, 0, 5, true, 4,
     "The result file \"%1\" lists 8 raises, but the record of raise 5 is missing: raises 5 to 8 are left out.", 0},
    {"IndexRepeatedAtTheFifthRecord", nullptr, 1, 0, 8, 0, 5, true, 4,
     "The result file \"%1\" lists 8 raises, but the record of raise 5 is missing: raises 5 to 8 are left out.", 4},
    {"IndexBackwardsAtTheThirdRecord", nullptr, 2, 0, 8, 0, 3, true, 4,
     "The result file \"%1\" lists 8 raises, but the record of raise 5 is missing: raises 5 to 8 are left out.", 1},
    {"NextRecordTornAfterSevenManualRaises", "basin-manual-7-raises-torn-next-record.res", 1, 0, 0, 0, 0, true, 7,
     ""},
};

void PrintTo(const TRaisesCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ResultFileRaises : public ResultFile, public ::testing::WithParamInterface<TRaisesCase> {};

TEST_P(ResultFileRaises, ARaiseWithoutTheRecordDueIsLeftOutAndTheUserTold) {
  const TRaisesCase& c = GetParam();
  if (c.DataFile) {
    const QString root = qEnvironmentVariable("VESK_SOURCE_ROOT");
    ASSERT_FALSE(root.isEmpty()) << "Set VESK_SOURCE_ROOT to the source tree.";
    ASSERT_TRUE(QFile::copy(root + QStringLiteral("/tests/data/") + QString::fromLatin1(c.DataFile), File));
  } else {
    TDoc doc = Project();
    for (int i = 1; i <= c.Kept; ++i) Raise(*doc, i);
    auto results = NewResults(*doc, c.Every);
    results->CreateResultFile(*FileVerifier, Parts, nullptr);
    for (int i = c.Kept + 1; i <= c.Kept + c.Stored; ++i) {
      Raise(*doc, i);
      results->Index = i;
      // The record held back: the interval says none is due.
      if (i == c.WithoutRecord) results->Interval.IterationCurrent = 0;
      results->AppendRaise();
    }
    if (c.Finished) results->UpdateResultsTail();
    results->CloseFile();
    if (c.BrokenRecord > 0) {
      QByteArray bytes = ReadFileBytes(File);
      TFileStream stream(File, TFileMode::fmOpenRead);
      const auto record = results->FindIndexRecord(c.BrokenRecord, *FileVerifier, stream);
      ASSERT_TRUE(record.has_value());
      if (c.BrokenIndex)
        std::memcpy(bytes.data() + record->Start + 4, &*c.BrokenIndex, 4);
      else
        std::memset(bytes.data() + record->Start, 0, 4);
      QFile out(File);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(bytes);
    }
  }
  const QByteArray before = ReadFileBytes(File);
  const QString told = *c.Told ? QString::fromLatin1(c.Told).arg(File) : QString();
  // "0", then the raises due a record among those read.
  QStringList records{QStringLiteral("0")};
  for (int k = c.Kept + 1; k <= c.Read; k += c.Every) records << QString::number(k);
  if (records.size() == 1) records.clear();
  const auto expectTold = [&] {
    std::vector<TAskedDialog> asked = Scripted().Asked();
    if (told.isEmpty()) {
      EXPECT_TRUE(asked.empty());
    } else {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked.front().Text, told);
      EXPECT_EQ(asked.front().Type, mtWarning);
    }
    Scripted().Reset();
  };
  // Loaded into a project.
  {
    SCOPED_TRACE("loaded");
    TDoc doc = Project();
    if (!told.isEmpty()) Scripted().Answer(mrOk);
    auto loader = TFileResult::Create<TFileResultVeskTD>(doc.get());
    EXPECT_TRUE(loader->LoadResults(File));
    EXPECT_EQ(doc->DepositionSurface()->DepositionResults->Count(), c.Read);
    EXPECT_EQ(loader->Index, c.Read);
    expectTold();
    loader->SetFileName(File);
    QStringList listed;
    loader->GetResultStrings(listed);
    EXPECT_EQ(listed, records);
  }
  // Opened as a project (a file the program's window made holds the
  // window's blocks in its project, which this library does not read).
  if (!c.DataFile) {
    SCOPED_TRACE("opened");
    TDoc read = NewDocument();
    read->ClearModelData();
    if (!told.isEmpty()) Scripted().Answer(mrOk);
    auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
    EXPECT_TRUE(opened->OpenAsProject(File, Parts, nullptr));
    EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), c.Read);
    expectTold();
  }
  EXPECT_EQ(ReadFileBytes(File), before) << "reading changed the file";
}

INSTANTIATE_TEST_SUITE_P(Raises, ResultFileRaises, ::testing::ValuesIn(RaisesCases),
                         [](const ::testing::TestParamInfo<TRaisesCase>& Info) { return std::string(Info.param.Name); });

// A finished file whose last four bytes are damaged: its block still stands
// right before them, where its records end, and is read with every raise and
// record, as a file cut while a raise was stored falls back to its last whole
// block.
TEST_F(ResultFile, AFinishedFileWhoseLastWordIsDamagedReadsTheBlockBeforeIt) {
  struct TCase {
    const char* Name;
    int Every;
    int Raises;
    int32_t Word;  // the last word's new value; 1: the first record's start
  };
  const TCase cases[] = {
      {"zeroed", 1, 3, 0},
      {"all ones", 1, 3, -1},
      {"naming the first record", 1, 3, 1},
      {"naming the header, a record every other raise", 2, 4, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc doc = Project();
    auto results = NewResults(*doc, c.Every);
    results->CreateResultFile(*FileVerifier, Parts, nullptr);
    for (int i = 1; i <= c.Raises; ++i) {
      Raise(*doc, i);
      results->Index = i;
      results->AppendRaise();
    }
    results->UpdateResultsTail();
    results->CloseFile();
    QStringList records;
    results->GetResultStrings(records);
    QByteArray bytes = ReadFileBytes(File);
    int32_t word = c.Word;
    if (word == 1) {
      TFileStream stream(File, TFileMode::fmOpenRead);
      word = static_cast<int32_t>(results->IndexStartOffset(stream));
    }
    std::memcpy(bytes.data() + bytes.size() - 4, &word, 4);
    {
      QFile out(File);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(bytes);
    }
    TDoc read = NewDocument();
    read->ClearModelData();
    auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
    EXPECT_TRUE(opened->OpenAsProject(File, Parts, nullptr));
    EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), c.Raises);
    opened->SetFileName(File);
    QStringList listed;
    opened->GetResultStrings(listed);
    EXPECT_EQ(listed, records);
    // The last record shown.
    opened->IndexDataRead(static_cast<int>(listed.size()) - 1, nullptr);
    EXPECT_DOUBLE_EQ(read->DepositionSurface()->Nodes()->GetNode(0)->CoOrd.z, 100 + (c.Raises - 1) / c.Every * c.Every + 1);
    TDoc other = Project();
    auto loader = TFileResult::Create<TFileResultVeskTD>(other.get());
    EXPECT_TRUE(loader->LoadResults(File));
    EXPECT_EQ(other->DepositionSurface()->DepositionResults->Count(), c.Raises);
  }
}

// A crash can leave the size of a file on the disk without its last writes,
// which then read as zeros. The four raises an automatic run stored of the
// saved basin (tests/data/basin-4-raises.res, with ponds, over
// basin-4-raises.vsk) with a tail of zeros, of ones or of random bytes load
// into the project with every raise, list every record and show the last:
// in about what the file's bytes cost (read through a stream that counts
// them), with the heap's bytes a fraction of the file's (counted in the
// sanitizer build). Three zero bytes once read as a whole pond and each pond
// made its curve: a tail of 1 MiB took 170 MiB and seconds, one of 48 MiB a
// minute and 5.75 GB.
TEST_F(ResultFile, ATailOfZerosOrOtherBytesAfterTheDataCostsWhatItsBytesDo) {
  struct TCase {
    const char* Name;
    int Fill;  // -1: random bytes
  };
  const TCase cases[] = {{"zeros", 0}, {"all ones", 0xFF}, {"random bytes", -1}};
  constexpr int Raises = 4;
  constexpr int64_t Tail = int64_t{16} << 20;
  const QString root = qEnvironmentVariable("VESK_SOURCE_ROOT");
  ASSERT_FALSE(root.isEmpty()) << "Set VESK_SOURCE_ROOT to the source tree.";
  // The project as the window reads it, its view block (which this library
  // cannot read) stepped over to the run mode at the end.
  const auto project = [&] {
    TDoc doc = NewDocument();
    doc->ClearModelData();
    auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
    TProjectBodyParts parts;
    parts.FlowModels = [](TModeRW, TFileVerify&, TStream& Stream) { (void)Stream.ReadAs<int32_t>(); };
    parts.ViewSettings = [](TModeRW, TFileVersion, TStream& Stream) { Stream.SetPosition(Stream.Size() - 2); };
    EXPECT_TRUE(OpenProject(root + QStringLiteral("/tests/data/basin-4-raises.vsk"), *doc, *file, parts, nullptr));
    return doc;
  };
  QFile saved(root + QStringLiteral("/tests/data/basin-4-raises.res"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray whole = saved.readAll();
  QStringList records;
  {
    TDoc doc = project();
    auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
    ASSERT_TRUE(QFile::copy(saved.fileName(), File));
    QFile(File).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(results->LoadResults(File));
    ASSERT_EQ(doc->DepositionSurface()->DepositionResults->Count(), Raises);
    results->SetFileName(File);
    results->GetResultStrings(records);
    ASSERT_EQ(records.size(), Raises + 1);
  }
  std::mt19937 random(113);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray bytes = whole;
    bytes.append(Tail, static_cast<char>(c.Fill < 0 ? 0 : c.Fill));
    if (c.Fill < 0)
      for (qsizetype i = whole.size(); i < bytes.size(); ++i) bytes[i] = static_cast<char>(random() & 0xFF);
    {
      QFile out(File);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(bytes);
    }
    const int64_t size = bytes.size();
    TDoc doc = project();
    // The raise block and the records, through a stream that counts what
    // is read.
    {
      TFileStream file(File, TFileMode::fmOpenRead);
      TCountingStream counted(file);
      ASSERT_TRUE(doc->ReadResults(TFileVersion::Create(), counted, nullptr));
      EXPECT_EQ(doc->DepositionSurface()->DepositionResults->Count(), Raises);
      auto reader = TFileResult::Create<TFileResultVeskTD>(doc.get());
      QStringList listed;
      reader->GetIndexStrings(listed, counted);
      EXPECT_EQ(listed, records);
      EXPECT_LE(counted.BytesRead, 8 * size) << "bytes read of a file of " << size;
      EXPECT_LE(counted.Reads, size / 16) << "reads of a file of " << size;
    }
    // Loaded as the window loads them, the records listed and the last one
    // shown, with the heap counted.
    doc = project();
    TAllocationMeter meter;
    auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
    EXPECT_TRUE(results->LoadResults(File));
    EXPECT_EQ(doc->DepositionSurface()->DepositionResults->Count(), Raises);
    results->SetFileName(File);
    QStringList listed;
    results->GetResultStrings(listed);
    EXPECT_EQ(listed, records);
    results->IndexDataRead(static_cast<int>(listed.size()) - 1, nullptr);
    if (meter.Counting()) {
      EXPECT_LE(meter.PeakBytes(), size / 2 + (int64_t{8} << 20)) << "bytes held at once for a file of " << size;
      EXPECT_LE(meter.TotalBytes(), size + (int64_t{16} << 20)) << "bytes allocated for a file of " << size;
    }
  }
}

// The records a result-file object lists follow its file: found once for
// the file as it stands, and again once it changed, whoever changed it. An
// object that has read nothing of the file shows each record as it stands;
// the one that stores raises in it goes on in the file after each of its
// own.
TEST_F(ResultFile, TheRecordsListedFollowTheFile) {
  TDoc doc = Project();
  auto writer = NewResults(*doc, 1);
  writer->CreateResultFile(*FileVerifier, Parts, nullptr);
  writer->WriteResultsTail();
  writer->CloseFile();
  TDoc readerDoc = Project();
  auto reader = TFileResult::Create<TFileResultVeskTD>(readerDoc.get());
  reader->SetFileName(File);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    Raise(*doc, i);
    writer->Index = i;
    writer->AppendManualRaise();
    EXPECT_FALSE(writer->ChangedOnDisk());
    QStringList listed, expected{QStringLiteral("0")};
    for (int k = 1; k <= i; ++k) expected << QString::number(k);
    reader->GetResultStrings(listed);
    ASSERT_EQ(listed, expected);
    EXPECT_FALSE(reader->ChangedOnDisk());
    reader->IndexDataRead(i, nullptr);
    EXPECT_DOUBLE_EQ(readerDoc->DepositionSurface()->Nodes()->GetNode(0)->CoOrd.z, 100 + i);
    writer->GetResultStrings(listed);
    ASSERT_EQ(listed, expected);
  }
}

// What a result-file object reads comes from the file as it read or wrote
// it: once another object wrote a different run over the file, showing a
// record, going on with a manual run and storing a manual raise in it are
// refused, naming the file, before anything of the model or the file
// changes; read again whole, the file is shown again.
TEST_F(ResultFile, AFileWrittenOverSinceItWasReadIsNotMixedWithWhatWasRead) {
  TDoc doc = Project();
  AutomaticRun(*doc, 3);
  TDoc readDoc = NewDocument();
  readDoc->ClearModelData();
  auto reader = TFileResult::Create<TFileResultVeskTD>(readDoc.get());
  ASSERT_TRUE(reader->OpenAsProject(File, Parts, nullptr));
  reader->SetFileName(File);
  EXPECT_FALSE(reader->ChangedOnDisk());
  TSurfaceDeposition& surface = *readDoc->DepositionSurface();
  const auto terrain = [&] {
    std::vector<double> z;
    for (int n = 0; n < surface.Nodes()->Count(); ++n) z.push_back(surface.Nodes()->GetNode(n)->CoOrd.z);
    return z;
  };
  const auto results = [&] {
    TMemoryStream stream;
    surface.DepositionResults->StreamData(rwWrite, TFileVersion::Create(), stream, nullptr);
    return stream.Bytes();
  };
  reader->IndexDataRead(3, nullptr);
  EXPECT_EQ(surface.Nodes()->GetNode(0)->CoOrd.z, 103);

  // Another run of two raises, each 50 m higher, over the same file.
  {
    TDoc other = Project();
    auto writer = NewResults(*other, 1);
    writer->CreateResultFile(*FileVerifier, Parts, nullptr);
    for (int i = 1; i <= 2; ++i) {
      Raise(*other, i);
      TListNodeSurface& nodes = *other->DepositionSurface()->Nodes();
      for (int n = 0; n < nodes.Count(); ++n)
        if (nodes.GetNode(n)->CoOrd.z > 100) nodes.GetNode(n)->CoOrd.z += 50;
      writer->Index = i;
      writer->AppendRaise();
    }
    writer->UpdateResultsTail();
    writer->CloseFile();
  }
  EXPECT_TRUE(reader->ChangedOnDisk());
  const std::vector<double> shown = terrain();
  const std::vector<uint8_t> held = results();
  const QByteArray written = ReadFileBytes(File);
  const QString refused = QStringLiteral("The result file \"%1\" was changed on disk since it was read.").arg(File);
  const auto expectRefused = [&](const std::function<void()>& Read) {
    try {
      Read();
      ADD_FAILURE() << "not refused";
    } catch (const EResultFileChanged& e) {
      EXPECT_EQ(e.Message(), refused);
      EXPECT_EQ(e.FileName(), File);
    }
    EXPECT_EQ(terrain(), shown) << "the terrain shown changed";
    EXPECT_EQ(results(), held) << "the results held changed";
    EXPECT_EQ(ReadFileBytes(File), written) << "the file changed";
  };
  {
    SCOPED_TRACE("a record shown");
    expectRefused([&] { reader->IndexDataRead(1, nullptr); });
  }
  {
    SCOPED_TRACE("a manual run going on");
    expectRefused([&] { (void)reader->ResumeManualRun(); });
  }
  {
    SCOPED_TRACE("a manual raise stored");
    // The raise the run made is the run's to take back (RaiseNotStored).
    reader->Index = 4;
    reader->Initialised = true;
    expectRefused([&] { reader->AppendManualRaise(); });
    EXPECT_TRUE(reader->RaiseNotStored());
  }
  // Read again whole: its records are shown again, the other run's.
  ASSERT_TRUE(reader->LoadResults(File));
  EXPECT_EQ(surface.DepositionResults->Count(), 2);
  reader->SetFileName(File);
  EXPECT_FALSE(reader->ChangedOnDisk());
  reader->IndexDataRead(2, nullptr);
  EXPECT_EQ(surface.Nodes()->GetNode(0)->CoOrd.z, 152);
}

// The mark of a file as an object read or wrote it tells the file changed
// when its bytes changed: written over to the same size (past the clock's
// tick, at once within it, its modification time put back), replaced by
// other bytes or deleted; not when it stands as the object left it, when
// only its metadata moved (its mode changed and back, its access time, the
// same bytes copied back or an identical copy renamed into its place), nor
// after the object's own writes, nor for an object that has read none of it.
TEST_F(ResultFile, TheFilesMarkSeesItsBytesChangedNotItsMetadata) {
  using namespace FileChanges;
  const auto flipped = [](const QString& Name) { return Flipped(ReadWhole(Name), ReadWhole(Name).size() / 2); };
  struct TCase {
    const char* Name;
    std::function<void(const QString&)> Change;  // nullptr: none
    bool Changed;
  };
  const TCase cases[] = {
      {"as left", nullptr, false},
      {"mode changed and back", ModeChangedAndBack, false},
      {"access time", AccessTimeTouched, false},
      {"the same bytes copied back, the times kept",
       [](const QString& Name) { WrittenBackWithItsTimes(Name, ReadWhole(Name)); }, false},
      {"replaced by a rename, the same bytes", [](const QString& Name) { MovedIntoPlace(Name, ReadWhole(Name)); },
       false},
      {"written over to the same size",
       [&](const QString& Name) {
         // Past the tick of the clock that stamped the object's last write.
         QThread::msleep(50);
         WriteWhole(Name, flipped(Name));
       },
       true},
      {"written over to the same size at once", [&](const QString& Name) { WriteWhole(Name, flipped(Name)); }, true},
      {"written over to the same size, the times kept",
       [&](const QString& Name) { WrittenBackWithItsTimes(Name, flipped(Name)); }, true},
      {"replaced by a rename, other bytes", [&](const QString& Name) { MovedIntoPlace(Name, flipped(Name)); }, true},
      {"deleted", [](const QString& Name) { ASSERT_TRUE(QFile::remove(Name)); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc doc = Project();
    auto results = NewResults(*doc, 1);
    results->CreateResultFile(*FileVerifier, Parts, nullptr);
    results->WriteResultsTail();
    results->CloseFile();
    Raise(*doc, 1);
    results->Index = 1;
    results->AppendManualRaise();
    EXPECT_FALSE(results->ChangedOnDisk()) << "after its own writes";
    auto fresh = TFileResult::Create<TFileResultVeskTD>(doc.get());
    fresh->SetFileName(File);
    if (c.Change) c.Change(File);
    EXPECT_FALSE(fresh->ChangedOnDisk()) << "an object that read none of it";
    if (c.Changed) {
      EXPECT_TRUE(results->ChangedOnDisk());
      EXPECT_THROW(results->IndexDataRead(1, nullptr), EResultFileChanged);
      EXPECT_THROW((void)results->ResumeManualRun(), EResultFileChanged);
    } else {
      EXPECT_FALSE(results->ChangedOnDisk());
      results->IndexDataRead(1, nullptr);
      EXPECT_TRUE(results->ResumeManualRun());
      EXPECT_FALSE(results->ChangedOnDisk());
    }
    QFile::remove(File);
  }
}

}  // namespace ResultFileTest
