// The run mode of the deposition model: manual or automatic, sequence by
// sequence or raise by raise, and whether the user has asked to cancel a
// run in progress, and how urgently. One instance for the program: the model
// document creates it and keeps it in GlobalRunData.
//
// The mode is one byte, read and written without a lock (each access one
// indivisible byte): the UI thread writes it (run-mode commands, cancel
// requests, the start of a run, loading a project), the run's worker thread
// reads it before each deposition sequence and after each raise and writes
// it when the run ends. Writing the mode shows its status text on the
// program's status panel (GlobalStatusPanel): at once on the UI thread,
// queued to the UI thread from any other; a queued text shows the mode as it
// is when the UI thread takes it, so the panel always ends on the latest
// mode.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/StreamData.h"

// Stored as its ordinal in one byte. 9 is the immediate cancel of the raise
// mode and 10 that of the plain automatic mode.
enum TDepositionRunMode : uint8_t {
  drmManual,
  drmAutomatic,
  drmManualLift,
  drmAutomaticLift,
  drmCancel,
  drmManualCancel,
  drmAutomaticCancel,
  drmAutomaticLiftCancel,
  drmManualCancelImmediate,
  drmAutomaticLiftCancelImmediate,
  drmAutomaticCancelImmediate
};

class TRunData {
 public:
  // drmAutomaticLift, ExtractSection False; the status text is not touched.
  TRunData();

  TDepositionRunMode RunMode() const { return static_cast<TDepositionRunMode>(FRunMode->load(std::memory_order_relaxed)); }
  // Stores the mode, then shows its status text.
  void SetRunMode(TDepositionRunMode Value);

  // drmAutomatic or drmAutomaticLift.
  bool AutomaticRun() const;
  // drmManual or drmManualLift.
  bool ManualRun() const;
  // The raise modes: drmManualLift or drmAutomaticLift.
  bool LiftRunMode() const;
  // One of the three immediate cancel states: stop before the next sequence.
  bool CancelVectorRaise() const;
  // The mode a cancel request leads to (changes nothing): base mode, cancel,
  // immediate cancel, base mode again; drmManualLift and drmCancel have no
  // cancel states.
  TDepositionRunMode ToggleMode() const;
  // A first-level cancel state back to its base mode (through the setter);
  // every other mode stays. The two names are the two callers' (the end of
  // a run, the end of the embankment generation).
  void ToggleCancelRun();
  void ResetRunMode() { ToggleCancelRun(); }

  // "Running Deposition Model" for the automatic modes, the two cancelling
  // texts for the cancel states, empty otherwise.
  QString RunModeMessage() const { return RunModeMessage(RunMode()); }
  static QString RunModeMessage(TDepositionRunMode Mode);
  // The base mode of a mode: a cancel state's own mode; drmCancel gives
  // drmAutomatic; the four run modes themselves.
  static TDepositionRunMode BaseMode(TDepositionRunMode Mode);

  // The mode (1 byte; files before 1.18 know no raise modes and get the
  // sequence mode of its kind), then ExtractSection (1 byte). Reading does
  // not touch the status text, except that a raise mode read from a file
  // before 1.18 is set through the setter as its sequence mode; drmCancel
  // and the cancel states read as their base mode, so the first Run after
  // loading runs. A stored mode beyond the last is refused. Nothing without
  // a stream.
  void StreamData(TModeRW Action, TFileVersion Version, TStream* Stream);

  // Stored with the record; nothing else reads it.
  bool ExtractSection = false;

 private:
  // Shared with the status texts queued to the UI thread, which read it
  // when they run (the record may be gone by then).
  std::shared_ptr<std::atomic<uint8_t>> FRunMode;
};

// The program's run data (set by the model document; nullptr while there is
// none).
extern TRunData* GlobalRunData;
