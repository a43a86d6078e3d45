// The run mode record: the cancel cycles, the status texts (at once on the
// UI thread, queued from a worker), a cancel reaching a running worker, and
// the stored form at 1.17 and 1.18.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/UIControls.h"
#include "deposition/geometry/RunData.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/FakeControls.h"
#include "tests/support/ScriptedPlatform.h"

namespace RunDataTest {

// The program's status panel for the time of a test.
struct TPanelScope {
  TPanelScope() : Saved(GlobalStatusPanel) { GlobalStatusPanel = &Panel; }
  ~TPanelScope() { GlobalStatusPanel = Saved; }
  TFakeStatusPanel Panel;
  IStatusPanel* Saved;
};

const QString kRunning = QStringLiteral("Running Deposition Model");
const QString kAfterRaise = QStringLiteral("Cancelling Model Run - Waiting for raise to complete");
const QString kAfterVector = QStringLiteral("Cancelling Model Run - Waiting for vector deposition to complete");

TEST(RunData, ModesAndTheirTexts) {
  TPanelScope panel;
  TRunData run;
  EXPECT_EQ(run.RunMode(), drmAutomaticLift);
  EXPECT_FALSE(run.ExtractSection);
  EXPECT_EQ(run.RunModeMessage(), kRunning);
  EXPECT_TRUE(panel.Panel.History.isEmpty()) << "a new record shows nothing";
  struct TCase {
    TDepositionRunMode Mode;
    QString Text;
    bool Automatic, Manual, Lift, Immediate;
  };
  const TCase cases[] = {
      {drmManual, QString(), false, true, false, false},
      {drmAutomatic, kRunning, true, false, false, false},
      {drmManualLift, QString(), false, true, true, false},
      {drmAutomaticLift, kRunning, true, false, true, false},
      {drmCancel, QString(), false, false, false, false},
      {drmManualCancel, kAfterRaise, false, false, false, false},
      {drmAutomaticCancel, kAfterRaise, false, false, false, false},
      {drmAutomaticLiftCancel, kAfterRaise, false, false, false, false},
      {drmManualCancelImmediate, kAfterVector, false, false, false, true},
      {drmAutomaticLiftCancelImmediate, kAfterVector, false, false, false, true},
      {drmAutomaticCancelImmediate, kAfterVector, false, false, false, true},
  };
  for (const TCase& c : cases) {
    run.SetRunMode(c.Mode);
    EXPECT_EQ(panel.Panel.Text(), c.Text) << int(c.Mode);
    EXPECT_EQ(run.AutomaticRun(), c.Automatic) << int(c.Mode);
    EXPECT_EQ(run.ManualRun(), c.Manual) << int(c.Mode);
    EXPECT_EQ(run.LiftRunMode(), c.Lift) << int(c.Mode);
    EXPECT_EQ(run.CancelVectorRaise(), c.Immediate) << int(c.Mode);
  }
}

TEST(RunData, CancelCycles) {
  struct TCase {
    TDepositionRunMode Start;
    std::vector<TDepositionRunMode> Cycle;  // three cancel requests
  };
  const TCase cases[] = {
      {drmManual, {drmManualCancel, drmManualCancelImmediate, drmManual}},
      {drmAutomatic, {drmAutomaticCancel, drmAutomaticCancelImmediate, drmAutomatic}},
      {drmAutomaticLift, {drmAutomaticLiftCancel, drmAutomaticLiftCancelImmediate, drmAutomaticLift}},
      {drmManualLift, {drmManualLift, drmManualLift, drmManualLift}},
      {drmCancel, {drmCancel, drmCancel, drmCancel}},
  };
  TPanelScope panel;
  for (const TCase& c : cases) {
    TRunData run;
    run.SetRunMode(c.Start);
    for (TDepositionRunMode expected : c.Cycle) {
      const TDepositionRunMode before = run.RunMode();
      const TDepositionRunMode next = run.ToggleMode();
      EXPECT_EQ(run.RunMode(), before) << "asking changes nothing";
      run.SetRunMode(next);
      EXPECT_EQ(run.RunMode(), expected) << int(c.Start);
    }
  }
  // The end of a run takes a first-level cancel back to its base mode and
  // leaves every other mode.
  struct TReset {
    TDepositionRunMode From, To;
  };
  for (const TReset& r : {TReset{drmManualCancel, drmManual}, {drmAutomaticCancel, drmAutomatic},
                          {drmAutomaticLiftCancel, drmAutomaticLift}, {drmAutomaticCancelImmediate, drmAutomaticCancelImmediate},
                          {drmManualLift, drmManualLift}, {drmCancel, drmCancel}}) {
    TRunData run;
    run.SetRunMode(r.From);
    run.ResetRunMode();
    EXPECT_EQ(run.RunMode(), r.To) << int(r.From);
    EXPECT_EQ(panel.Panel.Text(), TRunData::RunModeMessage(r.To)) << int(r.From);
    run.SetRunMode(r.From);
    run.ToggleCancelRun();
    EXPECT_EQ(run.RunMode(), r.To) << int(r.From);
  }
}

TEST(RunData, CancelReachesARunningWorkerAndTextsAreQueued) {
  TPanelScope panel;
  Scripted().Reset();
  TRunData run;
  run.SetRunMode(drmAutomatic);
  // A worker that runs raises while the mode is automatic and sequences
  // until an immediate cancel: the UI thread's requests stop it there.
  std::atomic<int> sequences{0};
  std::atomic<bool> stoppedBetweenSequences{false};
  std::thread worker([&] {
    while (run.AutomaticRun()) std::this_thread::yield();
    // First-level cancel seen: the current raise finishes its sequences.
    while (!run.CancelVectorRaise()) {
      sequences.fetch_add(1);
      std::this_thread::yield();
    }
    stoppedBetweenSequences = true;
    // The run's closing step on the worker thread.
    run.SetRunMode(drmAutomatic);
  });
  run.SetRunMode(run.ToggleMode());
  EXPECT_EQ(panel.Panel.Text(), kAfterRaise);
  while (sequences.load() == 0) std::this_thread::yield();
  run.SetRunMode(run.ToggleMode());
  EXPECT_EQ(panel.Panel.Text(), kAfterVector);
  worker.join();
  EXPECT_TRUE(stoppedBetweenSequences);
  EXPECT_EQ(run.RunMode(), drmAutomatic);
  // The worker's text waits for the UI thread.
  EXPECT_EQ(panel.Panel.Text(), kAfterVector);
  Scripted().ProcessMessages();
  EXPECT_EQ(panel.Panel.Text(), kRunning);

  // A queued text shows the mode as the UI thread finds it, so a later
  // change on the UI thread is not overwritten by an older one.
  std::thread([&] { run.SetRunMode(drmAutomaticCancel); }).join();
  run.SetRunMode(drmManual);
  Scripted().ProcessMessages();
  EXPECT_EQ(panel.Panel.Text(), QString());
  EXPECT_EQ(panel.Panel.History.last(), QString());
}

TEST(RunData, StoredForm) {
  struct TCase {
    const char* Name;
    int Minor;
    TDepositionRunMode Mode;
    uint8_t Stored;
    TDepositionRunMode Read;
  };
  const TCase cases[] = {
      {"raise mode in a file that knows none", 17, drmAutomaticLift, 1, drmAutomatic},
      {"raise mode", 18, drmAutomaticLift, 3, drmAutomaticLift},
      {"manual raise mode before 1.18", 17, drmManualLift, 0, drmManual},
      {"manual raise mode", 18, drmManualLift, 2, drmManualLift},
      {"sequence mode", 17, drmManual, 0, drmManual},
      // A project saved while a run was being cancelled loads in the base
      // mode, so its first Run runs.
      {"cancel after the raise", 18, drmAutomaticCancel, 6, drmAutomatic},
      {"immediate cancel of the raise mode", 18, drmAutomaticLiftCancelImmediate, 9, drmAutomaticLift},
      {"immediate cancel of the raise mode before 1.18", 17, drmAutomaticLiftCancelImmediate, 9, drmAutomatic},
      {"manual cancel", 27, drmManualCancelImmediate, 8, drmManual},
      {"no operation", 27, drmCancel, 4, drmAutomatic},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPanelScope panel;
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    TRunData run;
    run.SetRunMode(c.Mode);
    run.ExtractSection = true;
    // The mode byte, then ExtractSection: the last two bytes of a project.
    const auto bytes = StoredBytes([&](TStream& S) { run.StreamData(rwWrite, version, &S); });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{c.Stored, 1}));
    panel.Panel.History.clear();
    TRunData back;
    TMemoryStream stream(bytes);
    back.StreamData(rwRead, version, &stream);
    EXPECT_EQ(back.RunMode(), c.Read);
    EXPECT_TRUE(back.ExtractSection);
    // Reading touches the status text only for a raise mode of an old file.
    const bool setter = c.Minor < 18 && (c.Stored == 2 || c.Stored == 3 || c.Stored == 7 || c.Stored == 9);
    EXPECT_EQ(panel.Panel.History.size(), setter ? 1 : 0);
  }
  TRunData run;
  run.StreamData(rwWrite, TFileVersion::Create(1, 27), nullptr);
  TMemoryStream unknown(std::vector<uint8_t>{11, 0});
  EXPECT_THROW(run.StreamData(rwRead, TFileVersion::Create(1, 27), &unknown), EReadError);
  EXPECT_EQ(run.RunMode(), drmAutomaticLift);
}

}  // namespace RunDataTest
