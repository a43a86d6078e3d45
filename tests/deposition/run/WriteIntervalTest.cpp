// Result files written at write intervals above 1, by the run objects as the
// main window drives them: every raise stored reopens, whole and under its
// own number, whether the file is opened as a project or its results are
// loaded, after manual raises (each going on in the file as the window does
// it) and after automatic runs. Files whose manual raises numbered their
// records one after another read whole as well.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <vector>

#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"

namespace WriteIntervalTest {

using DepositionRunTest::THarness;

class WriteInterval : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override { Scripted().Reset(); }
};

// The 100 m box of the run tests and its climbing vector; a record every
// Every raises.
void MakeBox(THarness& H, int Every) {
  H.Box(0, 100, 10);
  H.AddVector(50.3, 49.7)->SetMaxElevation(100);
  H.UseClimbs();
  H.File->Interval = TInterval::Create(int32_t{Every});
}

// What the main window does for a manual raise to Elevation: the next
// index from the results held, a file made before goes on (its raises read
// back, the next record numbered after them), then the run.
void ManualRaise(THarness& H, double Elevation) {
  H.Climbs.Vector(0)->SetManualElevation(static_cast<float>(Elevation));
  H.File->Index = H.Results().Count();
  if (H.File->Initialised) {
    ASSERT_TRUE(H.File->ResumeManualRun());
  }
  H.Run(drmManual);
}

// An automatic run of Raises lifts of 10 m from the floor (lift 0, the
// floor, lays nothing).
void AutomaticRun(THarness& H, int Raises) {
  H.Doc->RaiseElevs->Intervals->Items(0) = Raises;
  H.Record->Elevations = {0, 10.0 * Raises};
  H.File->Index = H.Results().Count();
  H.Run(drmAutomatic);
}

// "0", then the raises due a record: the first of the file (First), then
// every Every.
QStringList RecordsOf(int Raises, int Every, int First = 1) {
  QStringList records{QStringLiteral("0")};
  for (int k = First; k <= Raises; k += Every) records << QString::number(k);
  return records;
}

std::string Text(const QStringList& Strings) { return Strings.join(QLatin1Char(' ')).toStdString(); }

// The file of H opened as a project and loaded into another: all Raises
// raises, no warning, the records listed by their raises, and each record
// the terrain of its raise (the floor at 10 m a raise).
void ExpectReopensWhole(THarness& H, int Raises, int Every, int First = 1) {
  const QString name = H.File->FileName();
  const QStringList records = RecordsOf(Raises, Every, First);
  const auto expectRecords = [&](THarness& Read) {
    Read.File->SetFileName(name);
    QStringList listed;
    Read.File->GetResultStrings(listed);
    EXPECT_EQ(Text(listed), Text(records));
    for (int entry = 1; entry < listed.size(); ++entry) {
      SCOPED_TRACE(testing::Message() << "record " << entry);
      Read.File->IndexDataRead(entry, nullptr);
      EXPECT_EQ(Read.Z(50, 50), 10.0 * listed[entry].toInt());
    }
  };
  {
    SCOPED_TRACE("opened");
    THarness read;
    read.Doc->ClearModelData();
    read.Surface = nullptr;
    ASSERT_TRUE(read.File->OpenAsProject(name, {}, nullptr));
    read.Surface = read.Doc->DepositionSurface();
    ASSERT_NE(read.Surface, nullptr);
    EXPECT_EQ(read.Results().Count(), Raises);
    EXPECT_TRUE(Scripted().Asked().empty()) << Scripted().Asked().front().Text.toStdString();
    expectRecords(read);
  }
  Scripted().Reset();
  {
    SCOPED_TRACE("loaded");
    THarness read;
    read.Box(0, 100, 10);
    read.Doc->InitialiseRunValueArray();
    ASSERT_TRUE(read.File->LoadResults(name));
    EXPECT_EQ(read.Results().Count(), Raises);
    EXPECT_EQ(read.File->Index, Raises);
    EXPECT_TRUE(Scripted().Asked().empty()) << Scripted().Asked().front().Text.toStdString();
    expectRecords(read);
  }
  Scripted().Reset();
}

// Intervals of 1, 2, 3 and 7: the manual raises one after another, each
// file checked after each raise; automatic runs of 1 to 8 raises.
TEST_F(WriteInterval, EveryRaiseStoredReopensUnderItsOwnNumber) {
  for (const int every : {1, 2, 3, 7}) {
    {
      THarness h;
      MakeBox(h, every);
      for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(testing::Message() << "manual, a record every " << every << ", raises " << n);
        ManualRaise(h, 10.0 * n);
        ASSERT_EQ(h.Results().Count(), n);
        EXPECT_EQ(Text(h.Records()), Text(RecordsOf(n, every)));
        ExpectReopensWhole(h, n, every);
      }
    }
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE(testing::Message() << "automatic, a record every " << every << ", raises " << n);
      THarness h;
      MakeBox(h, every);
      AutomaticRun(h, n);
      ASSERT_EQ(h.Results().Count(), n);
      EXPECT_EQ(Text(h.Records()), Text(RecordsOf(n, every)));
      ExpectReopensWhole(h, n, every);
    }
  }
}

// A manual run going on in a file an automatic run of this session made
// (the window keeps it): the next record is due the interval after the
// automatic run's last one, under its raise's number.
TEST_F(WriteInterval, ManualRaisesGoOnFromAnAutomaticRunsFile) {
  THarness h;
  MakeBox(h, 3);
  AutomaticRun(h, 5);
  ASSERT_EQ(h.Results().Count(), 5);
  for (int n = 6; n <= 8; ++n) {
    SCOPED_TRACE(n);
    ManualRaise(h, 10.0 * n);
    ASSERT_EQ(h.Results().Count(), n);
    EXPECT_EQ(Text(h.Records()), Text(RecordsOf(n, 3)));
  }
  ExpectReopensWhole(h, 8, 3);
}

// The write interval set otherwise while manual raises go on in a file
// (Deposition | Settings between raises): the file goes on at the interval
// it was made with, which its reader takes, and every raise reopens; the
// next file made takes the interval set.
TEST_F(WriteInterval, ASettingChangedBetweenManualRaisesAppliesToTheNextFile) {
  struct TCase {
    int Made, SetAfter;
  };
  for (const TCase c : {TCase{1, 3}, TCase{3, 1}, TCase{2, 7}}) {
    SCOPED_TRACE(testing::Message() << "made at " << c.Made << ", set to " << c.SetAfter);
    THarness h;
    MakeBox(h, c.Made);
    for (int n = 1; n <= 7; ++n) {
      if (n == 3) h.File->Interval = TInterval::Create(int32_t{c.SetAfter});
      ManualRaise(h, 10.0 * n);
      ASSERT_EQ(h.Results().Count(), n);
    }
    EXPECT_EQ(h.File->Interval.IterationWriteInterval, c.SetAfter) << "the setting stays the user's";
    ExpectReopensWhole(h, 7, c.Made);
  }
}

// A manual raise, an automatic run that keeps it (its new file made over
// it, the interval counted from the file's first raise, whatever the
// manual raise's file took), then manual raises going on in that file.
TEST_F(WriteInterval, AnAutomaticRunKeepingRaisesRecordsItsFirstRaise) {
  for (const int every : {1, 2, 3, 7}) {
    SCOPED_TRACE(testing::Message() << "a record every " << every);
    THarness h;
    MakeBox(h, every);
    ManualRaise(h, 10);
    // Results kept: the window asks for the file again (overwritten here).
    h.File->Initialised = false;
    ASSERT_TRUE(QFile::remove(h.File->FileName()));
    h.File->SetSaveOption(fsoCreate);
    h.Doc->RaiseElevs->Intervals->Items(0) = 3;
    h.Record->Elevations = {10, 40};
    h.File->Index = h.Results().Count();
    h.Run(drmAutomatic);
    ASSERT_EQ(h.Results().Count(), 4);
    EXPECT_EQ(Text(h.Records()), Text(RecordsOf(4, every, 2)));
    for (int n = 5; n <= 6; ++n) ManualRaise(h, 10.0 * n);
    ASSERT_EQ(h.Results().Count(), 6);
    EXPECT_EQ(Text(h.Records()), Text(RecordsOf(6, every, 2)));
    ExpectReopensWhole(h, 6, every, 2);
  }
}

// Files written while manual raises numbered each record one past the last
// one in the file (the records of raises 1, 4 and 7 read 1, 2 and 3) are
// read with each record under the raise it holds: seven manual raises of
// the saved basin at an interval of 3, and a box file numbered so by hand,
// at intervals of 2, 3 and 7 and of 1 to 9 raises (nine at an interval of 7
// hold two records, of raises 1 and 8), then a manual raise going on in
// it. A file numbered otherwise is read as it is numbered.
TEST_F(WriteInterval, RecordsNumberedOneAfterAnotherReadUnderTheirRaises) {
  {
    SCOPED_TRACE("saved basin");
    const QString root = qEnvironmentVariable("VESK_SOURCE_ROOT");
    ASSERT_FALSE(root.isEmpty()) << "Set VESK_SOURCE_ROOT to the source tree.";
    THarness h;
    const QString file = h.Dir.File(QStringLiteral("basin.res"));
    ASSERT_TRUE(QFile::copy(root + QStringLiteral("/tests/data/basin-write-interval-3-manual-7-raises.res"), file));
    // The project the raises were made on, then its results loaded; each
    // record lays the terrain whose gain over the ground is what the
    // raises up to its own deposited (the raises hold what they laid).
    h.Doc->ClearModelData();
    TProjectBodyParts parts;
    parts.FlowModels = [](TModeRW, TFileVerify&, TStream& Stream) { (void)Stream.ReadAs<int32_t>(); };
    parts.ViewSettings = [](TModeRW, TFileVersion, TStream& Stream) { Stream.SetPosition(Stream.Size() - 2); };
    ASSERT_TRUE(OpenProject(root + QStringLiteral("/tests/data/basin-write-interval-3.vsk"), *h.Doc, *h.File, parts,
                            nullptr));
    h.Surface = h.Doc->DepositionSurface();
    const auto volume = [&] {
      double v = 0;
      const TListElementSurface& elements = *h.Surface->Elements();
      for (int t = 0; t < elements.Count(); ++t) {
        const TElementSurface* e = elements.GetElement(t);
        if (e->Valid()) v += e->Area2D() * (e->Node(0)->CoOrd.z + e->Node(1)->CoOrd.z + e->Node(2)->CoOrd.z) / 3;
      }
      return v;
    };
    const double ground = volume();
    ASSERT_TRUE(h.File->LoadResults(file));
    EXPECT_TRUE(Scripted().Asked().empty()) << Scripted().Asked().front().Text.toStdString();
    ASSERT_EQ(h.Results().Count(), 7);
    h.File->SetFileName(file);
    QStringList listed;
    h.File->GetResultStrings(listed);
    EXPECT_EQ(Text(listed), "0 1 4 7");
    for (int entry = 1; entry < listed.size(); ++entry) {
      SCOPED_TRACE(testing::Message() << "record " << entry);
      h.File->IndexDataRead(entry, nullptr);
      const double laid = h.Results().Raise(listed[entry].toInt() - 1)->VolumeCumlative();
      EXPECT_NEAR(volume() - ground, laid, 1e-6 * laid);
    }
  }
  for (const int every : {2, 3, 7}) {
    for (int n = 1; n <= 9; ++n) {
      SCOPED_TRACE(testing::Message() << "a record every " << every << ", raises " << n);
      THarness h;
      MakeBox(h, every);
      for (int k = 1; k <= n; ++k) {
        // Numbered as such files are: one past the last record.
        h.Climbs.Vector(0)->SetManualElevation(static_cast<float>(10.0 * k));
        h.File->Index = h.File->FinalIndex;
        h.Run(drmManual);
      }
      QStringList numbered{QStringLiteral("0")};
      for (int k = 1; k <= n; k += every) numbered << QString::number(numbered.size());
      QStringList stored;
      {
        std::unique_ptr<TFileStream> stream = h.File->GetStream(TFileMode::fmOpenRead);
        ASSERT_NE(stream, nullptr);
        h.File->TFileResult::GetIndexStrings(stored, *stream);
      }
      stored.prepend(QStringLiteral("0"));
      ASSERT_EQ(Text(stored), Text(numbered)) << "the records as such files number them";
      ExpectReopensWhole(h, n, every);
      // A manual raise going on in it follows its raises.
      ManualRaise(h, 10.0 * (n + 1));
      EXPECT_EQ(Text(h.Records()), Text(RecordsOf(n + 1, every)));
    }
  }
  {
    // Records that follow neither the interval nor one another (raises 1, 3
    // and 4 at an interval of 3, as no run writes them) read as numbered.
    SCOPED_TRACE("numbered otherwise");
    THarness h;
    MakeBox(h, 3);
    for (int k = 1; k <= 4; ++k) {
      h.Climbs.Vector(0)->SetManualElevation(static_cast<float>(10.0 * k));
      h.File->Interval.IterationCurrent = k == 2 ? 1 : -1;
      h.Run(drmManual);
    }
    EXPECT_EQ(Text(h.Records()), "0 1 3 4");
  }
}

}  // namespace WriteIntervalTest
