// The deposition result file: an automatic run's file head to tail (walked
// by Python's struct), its records and raise surfaces, a stored raise shown
// again, manual raises appended over the raise block, a file without raises,
// and files before 1.10 opened as projects.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "surface/ListElementSurface.h"
#include "tests/support/ExternalProgram.h"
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
TDoc Project() {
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

// Raise Number: the first 8 x Number triangles are raised (flag 4) and
// their nodes lifted to 100 + Number; one raise result of 100 m3 joins.
void Raise(TModelDataVeskTD& Doc, int Number) {
  TSurfaceDeposition& surface = *Doc.DepositionSurface();
  for (int t = 0; t < 8 * Number; ++t) {
    TElementSurface* e = surface.Elements()->GetElement(t);
    e->SetFlag(4, true);
    for (int c = 0; c < 3; ++c) e->Node(c)->CoOrd.z = 100 + Number;
  }
  auto* raise = static_cast<TRaiseFill*>(surface.DepositionResults->Add());
  auto sequence = std::make_unique<TSequenceFill>(Doc.Materials.get());
  TVectorData data;
  data.Material = Doc.Materials->GetDataArray(0);
  data.Materials = Doc.Materials.get();
  auto fill = std::make_unique<TVectorFill>(data);
  fill->FillSubAerial.Fill.Volume = 100;
  sequence->Add(std::move(fill));
  raise->SequenceFillArray.push_back(std::move(sequence));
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
// it, writes a record over the block when one is due (every second raise
// here) and the block after it. A raise not due leaves the chain and adds
// only to the block.
TEST_F(ResultFile, ManualRaises) {
  TDoc doc = Project();
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  results->SetFileName(File);
  results->Interval = TInterval::Create(int32_t{2});
  results->CreateResultFile(*FileVerifier, Parts, nullptr);
  results->WriteResultsTail();
  results->CloseFile();
  const QByteArray created = ReadFileBytes(File);
  const auto tailSize = [&](int Raises) {
    (void)Raises;
    TMemoryStream s;
    doc->WriteResults(s, nullptr);
    return s.Size();
  };
  EXPECT_EQ(created.size(), [&] {
    TFileStream s(File, TFileMode::fmOpenRead);
    return results->IndexStartOffset(s);
  }() + tailSize(0));

  QList<qsizetype> chain;
  for (int i = 1; i <= 3; ++i) {
    Raise(*doc, i);
    results->Index = i;
    const QByteArray before = ReadFileBytes(File);
    results->AppendManualRaise();
    const QByteArray after = ReadFileBytes(File);
    TFileStream s(File, TFileMode::fmOpenRead);
    QStringList strings;
    results->GetIndexStrings(strings, s);
    SCOPED_TRACE(i);
    if (i == 2) {
      // Not due: the records stand as they were; only the block changed.
      EXPECT_EQ(strings, (QStringList{"0", "1"}));
      EXPECT_EQ(after.size(), results->IndexEndOffset(s) + tailSize(i));
      EXPECT_EQ(after.left(results->IndexEndOffset(s)), before.left(results->IndexEndOffset(s)));
    } else {
      EXPECT_EQ(strings.last(), QString::number(i));
    }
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
      auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
      results->SetFileName(File);
      results->Interval = TInterval::Create(int32_t{every});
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

// A raise stored into a file on a disk that fills, or by a program killed,
// at any byte of the store: the project before the records is untouched,
// the file's records and its raise results (read as an open reads them)
// hold the raises stored before and, once the new one's last word is down,
// it too, agreeing with each other; a full disk says why. Every so many
// bytes the file is opened as a project whole. Manual raises open and
// close the file, automatic ones find it open (the same steps follow); a
// raise not due writes no record.
TEST_F(ResultFile, FullDiskOrKillAtAnyByteOfARaiseKeepsTheStoredRaises) {
  // The disk is simulated at the system's write calls; waiting for the
  // real one after each would only slow the sweep.
  struct TLimitEnd {
    TLimitEnd() { TFileStream::SyncOnClose = false; }
    ~TLimitEnd() {
      TFileStream::ClearWriteLimit();
      TFileStream::SyncOnClose = true;
    }
  } limitEnd;
  const struct {
    bool Manual, Due, Kill;
  } sweeps[] = {{true, true, true}, {true, true, false}, {false, false, true}};
  for (const auto& sweep : sweeps) {
    SCOPED_TRACE(QStringLiteral("%1, record %2, %3")
                     .arg(sweep.Manual ? "manual" : "automatic", sweep.Due ? "due" : "not due",
                          sweep.Kill ? "killed" : "disk full")
                     .toStdString());
    TDoc doc = Project();
    auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
    results->SetFileName(File);
    results->CreateResultFile(*FileVerifier, Parts, nullptr);
    for (int i = 1; i <= 2; ++i) {
      Raise(*doc, i);
      results->Index = i;
      results->AppendRaise();
    }
    const int64_t records = [&] { return results->IndexEndOffset(*DataFileStream); }();
    results->CloseFile();
    const QByteArray before = ReadFileBytes(File);
    Raise(*doc, 3);
    results->Index = 3;
    const TInterval interval = sweep.Due ? TInterval::Create(int32_t{1}) : TInterval::Create(int32_t{5});
    const auto store = [&](int64_t Limit) {
      {
        QFile out(File);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(before);
      }
      results->Interval = interval;
      results->Interval.IterationCurrent = 1;
      if (!sweep.Manual) results->StreamInitialise(TFileMode::fmOpenReadWrite, File);
      TFileStream::SetWriteLimit(Limit, sweep.Kill);
      QString error;
      try {
        if (sweep.Manual) {
          results->AppendManualRaise();
        } else {
          results->AppendRaise();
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
    const int64_t written = Plenty - store(Plenty).second;
    const QByteArray after = ReadFileBytes(File);
    ASSERT_GT(written, 0);
    TDoc reader = Project();
    auto walker = TFileResult::Create<TFileResultVeskTD>(reader.get());
    int stored = 0;
    for (int64_t limit = 0; limit <= written; ++limit) {
      const auto [error, left] = store(limit);
      SCOPED_TRACE(limit);
      if (limit == written) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(ReadFileBytes(File), after);
      } else {
        ASSERT_FALSE(error.isEmpty());
        if (!sweep.Kill) {
          EXPECT_EQ(error, QStringLiteral("The raise could not be stored in the result file \"%1\": No space left "
                                          "on device. The raises stored before it are kept.")
                               .arg(File));
        }
      }
      ASSERT_EQ(ReadFileBytes(File).left(records), before.left(records)) << "the project or the records changed";
      int raises = 0;
      QStringList strings;
      {
        TFileStream stream(File, TFileMode::fmOpenRead);
        walker->GetIndexStrings(strings, stream);
        ASSERT_TRUE(reader->ReadResults(CurrentFileVersion(), stream, nullptr));
        raises = reader->DepositionSurface()->DepositionResults->Count();
      }
      ASSERT_TRUE(raises == 2 || raises == 3) << raises;
      ASSERT_EQ(strings.mid(0, 3), (QStringList{"0", "1", "2"}));
      // A record joins only with its raise results.
      const bool recorded = strings.size() == 4;
      EXPECT_TRUE(!recorded || (sweep.Due && raises == 3 && strings[3] == QStringLiteral("3")));
      EXPECT_LE(strings.size(), 3 + (sweep.Due ? 1 : 0));
      stored += raises == 3;
      if (limit % 97 == 0 || limit == written) {
        TDoc read = NewDocument();
        read->ClearModelData();
        auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
        ASSERT_TRUE(opened->OpenAsProject(File, Parts, nullptr));
        EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), raises);
        opened->SetFileName(File);
        if (recorded) opened->IndexDataRead(3, nullptr);
      }
    }
    EXPECT_GE(stored, 1);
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
