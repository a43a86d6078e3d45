/*
 * Keeps the state of a deposition run in one atomic byte and moves it between run modes, cancel
 * states and immediate cancel states. ToggleMode works out the next state without storing it, so a
 * change takes effect when a caller passes the result to SetRunMode, which stores it and shows or
 * queues the matching text. The queries load the byte and compare that copy. BaseMode undoes a
 * cancel state, and StreamData uses it so that a saved cancel request loads as an ordinary run
 * mode.
 */
#include "deposition/geometry/RunData.h"

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/UIControls.h"

TRunData* GlobalRunData = nullptr;

namespace RunDataText {

constexpr TFileVersion kLiftModes = TFileVersion::Create(1, 18);

void ShowStatus(const QString& Text) {
  // Without a panel the text is dropped; SetRunMode has stored the mode by then, so just the
  // display is lost.
  if (GlobalStatusPanel) GlobalStatusPanel->SetText(Text);
}

}  // namespace RunDataText

TRunData::TRunData() : FRunMode(std::make_shared<std::atomic<uint8_t>>(drmAutomaticLift)) {}

void TRunData::SetRunMode(TDepositionRunMode Value) {
  // Stored before a text is queued, so that a queued text, which loads the mode again, cannot show
  // the mode from before this call. Relaxed order publishes no other data: a field written beside
  // the mode needs its own synchronisation.
  FRunMode->store(Value, std::memory_order_relaxed);
  if (Platform().IsUIThread()) {
    RunDataText::ShowStatus(RunModeMessage(Value));
    return;
  }
  Platform().Queue([mode = FRunMode] {
    RunDataText::ShowStatus(RunModeMessage(static_cast<TDepositionRunMode>(mode->load(std::memory_order_relaxed))));
  });
}

bool TRunData::AutomaticRun() const {
  // One load serves both comparisons. With two, a change from drmAutomaticLift to drmAutomatic in
  // between would match neither.
  const TDepositionRunMode mode = RunMode();
  return mode == drmAutomatic || mode == drmAutomaticLift;
}

bool TRunData::ManualRun() const {
  const TDepositionRunMode mode = RunMode();
  return mode == drmManual || mode == drmManualLift;
}

bool TRunData::LiftRunMode() const {
  const TDepositionRunMode mode = RunMode();
  return mode == drmManualLift || mode == drmAutomaticLift;
}

bool TRunData::CancelVectorRaise() const {
  const TDepositionRunMode mode = RunMode();
  return mode == drmManualCancelImmediate || mode == drmAutomaticLiftCancelImmediate ||
         mode == drmAutomaticCancelImmediate;
}

TDepositionRunMode TRunData::ToggleMode() const {
  switch (const TDepositionRunMode mode = RunMode()) {
    case drmManual:
      return drmManualCancel;
    case drmManualCancel:
      return drmManualCancelImmediate;
    case drmManualCancelImmediate:
      return drmManual;
    case drmAutomatic:
      return drmAutomaticCancel;
    case drmAutomaticCancel:
      return drmAutomaticCancelImmediate;
    case drmAutomaticCancelImmediate:
      return drmAutomatic;
    case drmAutomaticLift:
      return drmAutomaticLiftCancel;
    case drmAutomaticLiftCancel:
      return drmAutomaticLiftCancelImmediate;
    case drmAutomaticLiftCancelImmediate:
      return drmAutomaticLift;
    default:
      return mode;
  }
}

void TRunData::ToggleCancelRun() {
  switch (RunMode()) {
    case drmManualCancel:
      SetRunMode(drmManual);
      break;
    case drmAutomaticCancel:
      SetRunMode(drmAutomatic);
      break;
    case drmAutomaticLiftCancel:
      SetRunMode(drmAutomaticLift);
      break;
    // The immediate cancel states land here and stay set, so CancelVectorRaise goes on returning
    // true for them.
    default:
      break;
  }
}

QString TRunData::RunModeMessage(TDepositionRunMode Mode) {
  switch (Mode) {
    case drmAutomatic:
    case drmAutomaticLift:
      return QStringLiteral("Running Deposition Model");
    case drmManualCancel:
    case drmAutomaticCancel:
    case drmAutomaticLiftCancel:
      return QStringLiteral("Cancelling Model Run - Waiting for raise to complete");
    case drmManualCancelImmediate:
    case drmAutomaticLiftCancelImmediate:
    case drmAutomaticCancelImmediate:
      return QStringLiteral("Cancelling Model Run - Waiting for vector deposition to complete");
    default:
      return QString();
  }
}

TDepositionRunMode TRunData::BaseMode(TDepositionRunMode Mode) {
  switch (Mode) {
    case drmCancel:
      return drmAutomatic;
    case drmManualCancel:
    case drmManualCancelImmediate:
      return drmManual;
    case drmAutomaticCancel:
    case drmAutomaticCancelImmediate:
      return drmAutomatic;
    case drmAutomaticLiftCancel:
    case drmAutomaticLiftCancelImmediate:
      return drmAutomaticLift;
    default:
      return Mode;
  }
}

void TRunData::StreamData(TModeRW Action, TFileVersion Version, TStream* Stream) {
  if (!Stream) return;
  const bool liftModes = Version >= RunDataText::kLiftModes;
  if (Action == rwWrite) {
    TDepositionRunMode mode = RunMode();
    // drmAutomaticLift (3) goes into an old file as drmAutomatic (1). A raise cancel state is
    // written as it is: reading first takes drmAutomaticLiftCancel to drmAutomaticLift, then to
    // drmAutomatic.
    if (!liftModes && (mode == drmManualLift || mode == drmAutomaticLift)) mode = mode == drmManualLift ? drmManual : drmAutomatic;
    Stream->WriteValue(static_cast<uint8_t>(mode));
    Stream->WriteValue(ExtractSection);
    return;
  }
  if (Action != rwRead) return;
  const auto stored = Stream->ReadAs<uint8_t>();
  if (stored > drmAutomaticCancelImmediate)
    throw EReadError(QStringLiteral("The stored run mode %1 is not known.").arg(stored));
  // Both bytes are read before either is kept, so a read that throws here leaves the mode and
  // ExtractSection unchanged.
  const bool extractSection = Stream->ReadAs<uint8_t>() != 0;
  // A project saved while a run was being cancelled would otherwise load in
  // a cancel state, in which the first Run only takes the mode back.
  FRunMode->store(BaseMode(static_cast<TDepositionRunMode>(stored)), std::memory_order_relaxed);
  ExtractSection = extractSection;
  if (!liftModes) {
    if (RunMode() == drmManualLift)
      SetRunMode(drmManual);
    else if (RunMode() == drmAutomaticLift)
      SetRunMode(drmAutomatic);
  }
}
