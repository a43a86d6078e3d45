// What a run keeps when a raise cannot be kept: a raise the result file does
// not take (a disk that fills at any point of a run) leaves the run's
// results and the terrain as well, so file, results and terrain hold the
// same raises, and so does a manual raise into a file another run wrote
// over; a raise whose reported volume is not the change of the
// terrain (by as little as one triangle's prism) is neither stored nor left
// on the terrain, and the run stops naming it. The box of the run tests: a
// 100 m box, lifts of 10 m, the floor at 10 m a raise.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <memory>

#include "deposition/geometry/DepositionArrays.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/run/RaiseFill.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"

namespace RunStoreTest {

using DepositionRunTest::THarness;

class RunStore : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    TFileStream::ClearWriteLimit();
    TFileStream::SyncOnClose = true;
    Scripted().Reset();
  }
};

// The box and its climbing vector.
void MakeBox(THarness& H) {
  H.Box(0, 100, 10);
  H.AddVector(50.3, 49.7);
  H.UseClimbs();
}

// The raises the result file of H holds, read as another program run would.
int RaisesInFile(const THarness& H) {
  THarness other;
  if (!other.File->LoadResults(H.File->FileName())) return -1;
  return other.Results().Count();
}

// The disk fills at byte Limit of an automatic run's writes (sampled over
// all of them, the file's creation apart), over the arrays and over the
// objects: whatever raise the disk stops, the run says why, and its results,
// its file's raises and records, and the terrain agree.
TEST_F(RunStore, ARaiseTheFileDoesNotTakeLeavesTheResultsAndTheTerrain) {
  TFileStream::SyncOnClose = false;
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    // The bytes the file's creation writes, and those of the whole run.
    constexpr int64_t Plenty = int64_t{1} << 40;
    int64_t created = 0, total = 0;
    {
      THarness h;
      h.OnObjects = objects;
      MakeBox(h);
      TFileStream::SetWriteLimit(Plenty, false);
      h.Doc->InitialiseRunValueArray();
      h.File->CreateResultFile(h.Verify, {}, nullptr);
      created = Plenty - TFileStream::WriteLimit;
      h.File->CloseFile();
      QFile::remove(h.File->FileName());
      h.File->ResetFile();
      h.File->SetFileName(h.Dir.File(QStringLiteral("run.res")));
      h.File->SetSaveOption(fsoCreate);
      TFileStream::SetWriteLimit(Plenty, false);
      h.Run(drmAutomatic);
      total = Plenty - TFileStream::WriteLimit;
      TFileStream::ClearWriteLimit();
      ASSERT_EQ(h.Results().Count(), 5);
    }
    ASSERT_GT(total, created);
    int stopped = 0;
    for (int64_t limit = created + 1; limit < total; limit += std::max<int64_t>(1, (total - created) / 97)) {
      SCOPED_TRACE(limit);
      THarness h;
      h.OnObjects = objects;
      MakeBox(h);
      TFileStream::SetWriteLimit(limit, false);
      QString error;
      try {
        h.Run(drmAutomatic);
      } catch (const EVesk& e) {
        error = e.Message();
      }
      TFileStream::ClearWriteLimit();
      const int raises = h.Results().Count();
      if (raises == 5 && error.isEmpty()) continue;
      ++stopped;
      EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
      EXPECT_EQ(RaisesInFile(h), raises) << error.toStdString();
      QStringList records;
      for (int i = 0; i <= raises && raises > 0; ++i) records << QString::number(i);
      EXPECT_EQ(h.Records(), records);
      // Each raise lifts the floor 10 m: the floor stands at the raises kept.
      EXPECT_EQ(h.Z(50, 50), 10.0 * raises);
    }
    EXPECT_GT(stopped, 10);
  }
}

// The disk fills at a byte of an automatic run's end (the raise block put
// behind the records, the file closed), from its last byte back until a
// raise's store is what fails: the run says that its end could not be
// written and that the raises stored before are kept, and the file holds
// them all with their records.
TEST_F(RunStore, ARunsEndTheDiskCannotHoldKeepsTheRaisesAndSaysSo) {
  TFileStream::SyncOnClose = false;
  constexpr int64_t Plenty = int64_t{1} << 40;
  int64_t total = 0;
  {
    THarness h;
    MakeBox(h);
    TFileStream::SetWriteLimit(Plenty, false);
    h.Run(drmAutomatic);
    total = Plenty - TFileStream::WriteLimit;
    TFileStream::ClearWriteLimit();
    ASSERT_EQ(h.Results().Count(), 5);
  }
  int ends = 0;
  for (int64_t limit = total - 1; limit > 0; limit -= 13) {
    SCOPED_TRACE(limit);
    THarness h;
    MakeBox(h);
    TFileStream::SetWriteLimit(limit, false);
    QString error;
    try {
      h.Run(drmAutomatic);
    } catch (const EVesk& e) {
      error = e.Message();
    }
    TFileStream::ClearWriteLimit();
    // A raise's store failed: the end is behind.
    if (h.Results().Count() < 5) break;
    ++ends;
    EXPECT_EQ(error, QStringLiteral("The end of the run could not be written to the result file \"%1\": No space "
                                    "left on device. The raises stored before it are kept.")
                         .arg(h.File->FileName()));
    EXPECT_EQ(RaisesInFile(h), 5);
    EXPECT_EQ(h.Records(), (QStringList{"0", "1", "2", "3", "4", "5"}));
  }
  EXPECT_GT(ends, 10);
}

// An automatic run whose third raise is miscounted once filled: Tamper
// changes its report or the terrain.
class TMiscountingRun : public TDepositionRunAutomatic {
 public:
  using TDepositionRunAutomatic::TDepositionRunAutomatic;
  std::function<void(TMiscountingRun& Run, TRaiseFill& Raise)> Tamper;
  // Node raised By beyond what the raise laid, as the node runs raise
  // nodes (over the arrays, through their engine).
  void RaiseNode(TNode3D* Node, double By) {
    if (!RunEngine) {
      Node->CoOrd.z += By;
      return;
    }
    const int32_t n = RunArrays->NodeIndex(Node);
    RunEngine->SetElevation(n, RunEngine->Z(n) + By);
  }

 protected:
  std::unique_ptr<TRaiseFill> FillRaise() override {
    std::unique_ptr<TRaiseFill> raise = TDepositionRunAutomatic::FillRaise();
    if (raise && raise->HasVolume() && ++Filled == 3) Tamper(*this, *raise);
    return raise;
  }

 private:
  int Filled = 0;
};

// The third raise's report is off by as little as one triangle's prism,
// either way (more reported than laid, or more laid than reported), over
// the arrays and over the objects: the raise is not stored, the terrain is
// put back and the run stops naming it. Each raise lifts the box's floor
// 10 m: 1e5 m3, and 0.05 m3 a metre of the walls' thin triangles. The
// smallest triangle the raise lifts lies in a corner of the walls: 0.01 by
// 0.01 m halved, one corner on the floor, 1/6e4 m3 (the check's tolerance
// there is 1e-4 m3).
TEST_F(RunStore, ARaiseThatDoesNotAddUpStopsTheRunUnstored) {
  const double smallestPrism = 0.5 * 0.01 * 0.01 * 10 / 3;
  const auto report = [](double More) {
    return [More](TMiscountingRun&, TRaiseFill& Raise) {
      Raise.SequenceFillArray.front()->Items(0)->FillSubAerial.Fill.Volume += More;
    };
  };
  struct TCase {
    const char* Name;
    std::function<void(TMiscountingRun&, TRaiseFill&)> Tamper;
    const char* Message;  // nullptr: that of a raise 3, whatever its figures
  };
  TCase cases[] = {
      {"1000 m3 more reported", report(1000),
       "Raise 3 reports 101,020.00 m³ deposited, but the terrain rose by 100,020.00 m³. The raise is not stored and "
       "the run stops; the raises before it are kept."},
      {"the smallest prism more reported", report(smallestPrism), nullptr},
      {"the smallest prism less reported", report(-smallestPrism), nullptr},
      // The wall's corner node, 10 m: the two triangles of the corner
      // cell, 1/3e4 m3 more on the terrain.
      {"a node raised beyond the report", nullptr, nullptr},
  };
  for (TCase& c : cases) {
    for (bool objects : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Name << (objects ? ", objects" : ", arrays"));
      THarness h;
      MakeBox(h);
      TNode3D* corner = h.Surface->Nodes()->GetNode(0);
      ASSERT_EQ(corner->CoOrd.x, -0.01);
      ASSERT_EQ(corner->CoOrd.y, -0.01);
      ASSERT_EQ(corner->CoOrd.z, 1000);
      h.Doc->RunData()->SetRunMode(drmAutomatic);
      h.Doc->InitialiseRunValueArray();
      h.File->CreateResultFile(h.Verify, {}, nullptr);
      auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
      auto run = std::make_unique<TMiscountingRun>(&h.Verify, sink, h.File.get(), h.Doc.get());
      run->Tamper = c.Tamper ? c.Tamper : [corner](TMiscountingRun& Run, TRaiseFill&) { Run.RaiseNode(corner, 10); };
      run->RunOnObjects = objects;
      run->Initialise();
      QString error;
      try {
        Scripted().RunOnWorker([&] { run->Run(); });
      } catch (const EVesk& e) {
        error = e.Message();
      }
      run.reset();
      if (c.Message)
        EXPECT_EQ(error, QString::fromUtf8(c.Message));
      else
        EXPECT_TRUE(error.startsWith(QStringLiteral("Raise 3 reports "))) << error.toStdString();
      EXPECT_EQ(h.Results().Count(), 2);
      EXPECT_EQ(RaisesInFile(h), 2);
      EXPECT_EQ(h.Records(), QStringList({"0", "1", "2"}));
      EXPECT_EQ(h.Z(50, 50), 20) << "the terrain as the second raise left it";
      EXPECT_EQ(corner->CoOrd.z, 1000);
      EXPECT_EQ(h.Doc->RunData()->RunMode(), drmAutomatic);
    }
  }
}

// A manual raise into a result file that another run wrote over since the
// run's result-file object last read or wrote it: over the arrays and over
// the objects, the raise is not stored (the file stays as the other run
// left it), the run stops saying why, and the results and the terrain are
// those before the raise.
TEST_F(RunStore, AManualRaiseIntoAFileWrittenOverIsNotStored) {
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    THarness h;
    h.OnObjects = objects;
    MakeBox(h);
    h.Climbs.Vector(0)->SetManualElevation(10);
    h.Run(drmManual);
    ASSERT_EQ(h.Results().Count(), 1);
    const QString name = h.File->FileName();
    {
      THarness other;
      MakeBox(other);
      other.File->SetFileName(name);
      ASSERT_TRUE(QFile::remove(name));
      other.Run(drmAutomatic);
      ASSERT_EQ(other.Results().Count(), 5);
    }
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    h.Climbs.Vector(0)->SetManualElevation(20);
    QString error;
    try {
      h.Run(drmManual);
    } catch (const EVesk& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, QStringLiteral("The result file \"%1\" was changed on disk since it was read.").arg(name));
    EXPECT_EQ(h.Results().Count(), 1);
    EXPECT_EQ(h.Z(50, 50), 10) << "the terrain as the first raise left it";
    EXPECT_EQ(h.Doc->RunData()->RunMode(), drmManual);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written) << "the file changed";
  }
}

}  // namespace RunStoreTest
