// Result files written at write intervals above 1, by the run objects as the
// main window drives them: every raise stored reopens, whole and under its
// own number, whether the file is opened as a project or its results are
// loaded, after manual raises (each going on in the file as the window does
// it, each with its record) and after automatic runs (a record when due, and
// one for the run's last raise). Files whose manual raises numbered their
// records one after another read whole as well. A run goes on from the
// terrain of the last raise, whichever raise was shown.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"
#include "tests/support/ResultFileRecords.h"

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

// "0", then the raises with a record.
QStringList Listed(const std::vector<int>& Raises) {
  QStringList records{QStringLiteral("0")};
  for (const int raise : Raises) records << QString::number(raise);
  return records;
}

// The raises an automatic run from First to Last records: the first, every
// Every after it, and the last (a run's last raise has its record).
std::vector<int> RunRecords(int First, int Last, int Every) {
  std::vector<int> raises;
  for (int k = First; k <= Last; k += Every) raises.push_back(k);
  if (raises.empty() || raises.back() != Last) raises.push_back(Last);
  return raises;
}

// Manual raises First to Last: each is its run's last.
std::vector<int> Each(int First, int Last) {
  std::vector<int> raises;
  for (int k = First; k <= Last; ++k) raises.push_back(k);
  return raises;
}

std::vector<int> operator+(std::vector<int> A, const std::vector<int>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

std::string Text(const QStringList& Strings) { return Strings.join(QLatin1Char(' ')).toStdString(); }

// The file of H opened as a project and loaded into another: all Raises
// raises, no warning, the Records listed by their raises, and each record
// the terrain of its raise (the floor at 10 m a raise).
void ExpectReopensWhole(THarness& H, int Raises, const std::vector<int>& Records) {
  const QString name = H.File->FileName();
  const QStringList records = Listed(Records);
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
// with its record, each file checked after each raise; automatic runs of 1
// to 8 raises, a record when due and one for the last raise.
TEST_F(WriteInterval, EveryRaiseStoredReopensUnderItsOwnNumber) {
  for (const int every : {1, 2, 3, 7}) {
    {
      THarness h;
      MakeBox(h, every);
      for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(testing::Message() << "manual, a record every " << every << ", raises " << n);
        ManualRaise(h, 10.0 * n);
        ASSERT_EQ(h.Results().Count(), n);
        EXPECT_EQ(Text(h.Records()), Text(Listed(Each(1, n))));
        ExpectReopensWhole(h, n, Each(1, n));
      }
    }
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE(testing::Message() << "automatic, a record every " << every << ", raises " << n);
      THarness h;
      MakeBox(h, every);
      AutomaticRun(h, n);
      ASSERT_EQ(h.Results().Count(), n);
      EXPECT_EQ(Text(h.Records()), Text(Listed(RunRecords(1, n, every))));
      ExpectReopensWhole(h, n, RunRecords(1, n, every));
    }
  }
}

// A manual run going on in a file an automatic run of this session made
// (the window keeps it): each manual raise adds its record, under its
// raise's number.
TEST_F(WriteInterval, ManualRaisesGoOnFromAnAutomaticRunsFile) {
  THarness h;
  MakeBox(h, 3);
  AutomaticRun(h, 5);
  ASSERT_EQ(h.Results().Count(), 5);
  for (int n = 6; n <= 8; ++n) {
    SCOPED_TRACE(n);
    ManualRaise(h, 10.0 * n);
    ASSERT_EQ(h.Results().Count(), n);
    EXPECT_EQ(Text(h.Records()), Text(Listed(RunRecords(1, 5, 3) + Each(6, n))));
  }
  ExpectReopensWhole(h, 8, RunRecords(1, 5, 3) + Each(6, 8));
}

// The write interval set otherwise while manual raises go on in a file
// (Deposition | Settings between raises): each raise still has its record,
// the setting stays the user's, and the next file made (an automatic run's)
// takes it.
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
    ExpectReopensWhole(h, 7, Each(1, 7));
    // An automatic run from the floor: its new file at the interval set.
    h.Doc->ClearDepositionResults();
    h.File->Initialised = false;
    ASSERT_TRUE(QFile::remove(h.File->FileName()));
    h.File->SetSaveOption(fsoCreate);
    AutomaticRun(h, 8);
    ASSERT_EQ(h.Results().Count(), 8);
    EXPECT_EQ(Text(h.Records()), Text(Listed(RunRecords(1, 8, c.SetAfter))));
  }
}

// A manual raise, an automatic run that keeps it (its new file made over
// it, the interval counted from the file's first raise, whatever the
// manual raise's file took, its last raise with its record), then manual
// raises going on in that file.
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
    EXPECT_EQ(Text(h.Records()), Text(Listed(RunRecords(2, 4, every))));
    for (int n = 5; n <= 6; ++n) ManualRaise(h, 10.0 * n);
    ASSERT_EQ(h.Results().Count(), 6);
    EXPECT_EQ(Text(h.Records()), Text(Listed(RunRecords(2, 4, every) + Each(5, 6))));
    ExpectReopensWhole(h, 6, RunRecords(2, 4, every) + Each(5, 6));
  }
}

// A run keeping the results that stores no raise of its own (an automatic
// one whose lifts lie at or below the terrain, a manual one whose
// elevation does), in a file made anew from the raises kept: its file holds
// the last kept raise's record, whatever the interval, and a run going on
// from that file starts from its terrain.
TEST_F(WriteInterval, ARunKeepingRaisesThatStoresNoneRecordsTheLastKept) {
  for (const TDepositionRunMode mode : {drmAutomatic, drmManual})
    for (const int every : {1, 3}) {
      SCOPED_TRACE(testing::Message() << (mode == drmManual ? "manual" : "automatic") << ", a record every " << every);
      THarness h;
      MakeBox(h, every);
      for (int n = 1; n <= 3; ++n) ManualRaise(h, 10.0 * n);
      h.File->Initialised = false;
      ASSERT_TRUE(QFile::remove(h.File->FileName()));
      h.File->SetSaveOption(fsoCreate);
      h.Doc->RaiseElevs->Intervals->Items(0) = 2;
      h.Record->Elevations = {10, 30};
      h.Climbs.Vector(0)->SetManualElevation(25.0f);
      h.File->Index = h.Results().Count();
      h.Run(mode);
      ASSERT_EQ(h.Results().Count(), 3);
      EXPECT_EQ(Text(h.Records()), "0 3");
      h.File->IndexDataRead(1, nullptr);
      EXPECT_EQ(h.Z(50, 50), 30.0);
      ExpectReopensWhole(h, 3, {3});
      // The next manual raise goes on in that file from raise 3's terrain.
      ManualRaise(h, 40);
      ASSERT_EQ(h.Results().Count(), 4);
      EXPECT_EQ(Text(h.Records()), "0 3 4");
      EXPECT_EQ(h.Z(50, 50), 40.0);
    }
}

// The file of H rewritten with the records of the raises Kept names, each
// with the index it gives (ResultFileRecords.h); the window wrote it, so
// the file's mark is H's own.
void KeepRecords(THarness& H, const std::vector<std::pair<int, int32_t>>& Kept) {
  ASSERT_TRUE(ResultFileRecords::KeepRecords(H.File->FileName(), Kept));
  H.File->SetOwnMark(TFileResultVeskTD::MarkOf(H.File->FileName()));
}

// Files written while manual raises numbered each record one past the last
// one in the file (the records of raises 1, 4 and 7 read 1, 2 and 3) are
// read with each record under the raise it holds: seven manual raises of
// the saved basin at an interval of 3, and box files rewritten so, at
// intervals of 2, 3 and 7 and of 1 to 9 raises (nine at an interval of 7
// hold two records, of raises 1 and 8), then a manual raise going on in it,
// whose record holds its own number. A file numbered otherwise is read as
// it is numbered.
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
      for (int k = 1; k <= n; ++k) ManualRaise(h, 10.0 * k);
      // Numbered as such files are: the raises due a record, one past the
      // last record.
      std::vector<std::pair<int, int32_t>> kept;
      for (int k = 1; k <= n; k += every) kept.emplace_back(k, static_cast<int32_t>(kept.size()) + 1);
      KeepRecords(h, kept);
      QStringList numbered{QStringLiteral("0")}, stored;
      for (const auto& [raise, index] : kept) numbered << QString::number(index);
      {
        std::unique_ptr<TFileStream> stream = h.File->GetStream(TFileMode::fmOpenRead);
        ASSERT_NE(stream, nullptr);
        h.File->TFileResult::GetIndexStrings(stored, *stream);
      }
      stored.prepend(QStringLiteral("0"));
      ASSERT_EQ(Text(stored), Text(numbered)) << "the records as such files number them";
      std::vector<int> due;
      for (int k = 1; k <= n; k += every) due.push_back(k);
      ExpectReopensWhole(h, n, due);
      // A manual raise going on in it follows its raises.
      ManualRaise(h, 10.0 * (n + 1));
      EXPECT_EQ(Text(h.Records()), Text(Listed(due + std::vector<int>{n + 1})));
      ExpectReopensWhole(h, n + 1, due + std::vector<int>{n + 1});
    }
  }
  {
    // Records that follow neither the interval nor one another (raises 1, 3
    // and 4 at an interval of 3, as no run writes them) read as numbered.
    SCOPED_TRACE("numbered otherwise");
    THarness h;
    MakeBox(h, 3);
    for (int k = 1; k <= 4; ++k) ManualRaise(h, 10.0 * k);
    KeepRecords(h, {{1, 1}, {3, 3}, {4, 4}});
    EXPECT_EQ(Text(h.Records()), "0 1 3 4");
  }
}

// A run goes on from the terrain of the last raise, whichever raise is
// shown: at write intervals of 1, 2, 3 and 7, five raises (manual, or an
// automatic run), then raise 1 shown, or the results loaded again from the
// file (its last record shown), then the last raise's terrain read from
// its record as the window does before a run, and two more raises (manual,
// or an automatic run keeping the results, into a file of its own). Each
// raise's volume, cumulative volume and date, and the terrain each record
// of the last file gives, are those of the same raises made in one go.
namespace {

enum TFirst { fManual, fAutomatic };
enum TGoOn { gManual, gAutomaticKept };
enum TDetour { dNone, dOlderShown, dLoadedAgain };

struct TOutcome {
  struct TRaise {
    double Volume, Cumulative, Date;
  };
  std::vector<TRaise> Raises;
  // Each record of the last file: its raise and the terrain it gives, node
  // by node.
  std::vector<std::pair<int, std::vector<double>>> Records;
  QString Failure;
};

std::vector<double> Terrain(const THarness& H) {
  std::vector<double> z;
  const TListNodeSurface& nodes = *H.Surface->Nodes();
  for (int i = 0; i < nodes.Count(); ++i) z.push_back(nodes.GetNode(i)->CoOrd.z);
  return z;
}

TOutcome GoOn(TFirst First, TGoOn Then, TDetour Detour, int Every) {
  TOutcome outcome;
  THarness h;
  MakeBox(h, Every);
  if (First == fManual)
    for (int k = 1; k <= 5; ++k) ManualRaise(h, 10.0 * k);
  else
    AutomaticRun(h, 5);
  if (h.Results().Count() != 5) {
    outcome.Failure = QStringLiteral("%1 raises before going on").arg(h.Results().Count());
    return outcome;
  }
  const QString name = h.File->FileName();
  if (Detour == dOlderShown) {
    h.File->IndexDataRead(1, nullptr);
    h.Results().SetRaiseIndex(0);
  } else if (Detour == dLoadedAgain) {
    // Load Deposition Results: the results held go first, the file's come
    // back, and its last record is shown.
    h.Doc->ClearDepositionResults();
    if (!h.File->LoadResults(name)) {
      outcome.Failure = QStringLiteral("not loaded");
      return outcome;
    }
    h.Surface->BindRunValueArray();
    h.File->SetFileName(name);
    h.File->Initialised = false;
    const QStringList listed = h.Records();
    h.File->IndexDataRead(static_cast<int>(listed.size()) - 1, nullptr);
    h.Results().SetRaiseIndex(listed.size() > 1 ? listed.back().toInt() - 1 : -1);
  }
  // What the window does before a run that keeps the results: the last
  // raise shown from its record, when another is shown.
  if (h.Results().RaiseIndex() != h.Results().Count() - 1) {
    const QStringList listed = h.Records();
    const auto entry = listed.indexOf(QString::number(h.Results().Count()));
    if (entry < 1) {
      outcome.Failure = QStringLiteral("no record of raise %1 among %2")
                            .arg(h.Results().Count())
                            .arg(QString::fromStdString(Text(listed)));
      return outcome;
    }
    h.File->IndexDataRead(static_cast<int>(entry), nullptr);
    h.Results().SetRaiseIndex(h.Results().Count() - 1);
  }
  if (Then == gManual) {
    // A file not gone on in (the results loaded) is asked for again:
    // written over here.
    if (!h.File->Initialised) {
      EXPECT_TRUE(QFile::remove(name));
    }
    for (int k = 6; k <= 7; ++k) ManualRaise(h, 10.0 * k);
  } else {
    // An automatic run keeping the results, into a file of its own.
    h.File->Initialised = false;
    EXPECT_TRUE(QFile::remove(name));
    h.File->SetSaveOption(fsoCreate);
    h.Doc->RaiseElevs->Intervals->Items(0) = 2;
    h.Record->Elevations = {50, 70};
    h.File->Index = h.Results().Count();
    h.Run(drmAutomatic);
  }
  for (int i = 0; i < h.Results().Count(); ++i) {
    const TRaiseFill& raise = *h.Results().Raise(i);
    outcome.Raises.push_back({raise.Volume(), raise.VolumeCumlative(), static_cast<double>(raise.EndDate)});
  }
  const QStringList listed = h.Records();
  for (int entry = 1; entry < listed.size(); ++entry) {
    SCOPED_TRACE(testing::Message() << "record " << entry);
    h.File->IndexDataRead(entry, nullptr);
    // Raise k stands 10 k over the floor.
    EXPECT_EQ(h.Z(50, 50), 10.0 * listed[entry].toInt());
    outcome.Records.emplace_back(listed[entry].toInt(), Terrain(h));
  }
  return outcome;
}

}  // namespace

TEST_F(WriteInterval, ARunGoesOnFromTheLastRaiseWhicheverIsShown) {
  struct TFlavour {
    const char* Name;
    TFirst First;
    TGoOn Then;
  };
  const TFlavour flavours[] = {{"manual raises, then manual raises", fManual, gManual},
                               {"an automatic run, then manual raises", fAutomatic, gManual},
                               {"an automatic run, then one keeping its results", fAutomatic, gAutomaticKept},
                               {"manual raises, then an automatic run keeping them", fManual, gAutomaticKept}};
  for (const TFlavour& flavour : flavours)
    for (const int every : {1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << flavour.Name << ", a record every " << every);
      const TOutcome oneGo = GoOn(flavour.First, flavour.Then, dNone, every);
      ASSERT_TRUE(oneGo.Failure.isEmpty()) << oneGo.Failure.toStdString();
      ASSERT_EQ(oneGo.Raises.size(), 7u);
      // Each raise lays 10 m over the 100 m by 100 m floor.
      for (const TOutcome::TRaise& raise : oneGo.Raises) EXPECT_NEAR(raise.Volume, 100000.0, 100.0);
      for (const TDetour detour : {dOlderShown, dLoadedAgain}) {
        SCOPED_TRACE(detour == dOlderShown ? "raise 1 shown" : "the results loaded again");
        const TOutcome outcome = GoOn(flavour.First, flavour.Then, detour, every);
        ASSERT_TRUE(outcome.Failure.isEmpty()) << outcome.Failure.toStdString();
        ASSERT_EQ(outcome.Raises.size(), oneGo.Raises.size());
        for (std::size_t i = 0; i < outcome.Raises.size(); ++i) {
          SCOPED_TRACE(testing::Message() << "raise " << i + 1);
          EXPECT_EQ(outcome.Raises[i].Volume, oneGo.Raises[i].Volume);
          EXPECT_EQ(outcome.Raises[i].Cumulative, oneGo.Raises[i].Cumulative);
          EXPECT_EQ(outcome.Raises[i].Date, oneGo.Raises[i].Date);
        }
        ASSERT_FALSE(outcome.Records.empty());
        EXPECT_EQ(outcome.Records.back().first, 7) << "the last raise has its record";
        for (const auto& [raise, terrain] : outcome.Records) {
          SCOPED_TRACE(testing::Message() << "the record of raise " << raise);
          const auto same = std::find_if(oneGo.Records.begin(), oneGo.Records.end(),
                                         [&](const auto& Record) { return Record.first == raise; });
          ASSERT_NE(same, oneGo.Records.end());
          EXPECT_TRUE(terrain == same->second);
        }
      }
    }
}

}  // namespace WriteIntervalTest
