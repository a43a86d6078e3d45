#include "flow/NumericalMethod.h"

#include <utility>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Platform.h"

namespace NumericalMethod {

TRunCompleteDialog& InstalledRunCompleteDialog() {
  static TRunCompleteDialog dialog;
  return dialog;
}

// Sets RunStatus to nmrsNone when the loop is left, also by an exception.
class TRunStatusScope {
 public:
  // A stop asked for before the loop starts (the run's task was queued)
  // stays asked.
  explicit TRunStatusScope(std::atomic<TNMRunStatus>& AStatus) : FStatus(AStatus) {
    TNMRunStatus idle = nmrsNone;
    FStatus.compare_exchange_strong(idle, nmrsRunning);
  }
  ~TRunStatusScope() { FStatus.store(nmrsNone); }
  TRunStatusScope(const TRunStatusScope&) = delete;
  TRunStatusScope& operator=(const TRunStatusScope&) = delete;

 private:
  std::atomic<TNMRunStatus>& FStatus;
};

}  // namespace NumericalMethod

TRunCompleteDialog SetRunCompleteDialog(TRunCompleteDialog Dialog) {
  return std::exchange(NumericalMethod::InstalledRunCompleteDialog(), std::move(Dialog));
}

INMRunControlPtr ShowRunCompleteDialog(const INMRunControlPtr& RunControl, INumericalMethodDynamic* Method) {
  INMRunControlPtr answer;
  Platform().Synchronize([&] {
    if (const TRunCompleteDialog& dialog = NumericalMethod::InstalledRunCompleteDialog())
      answer = dialog(RunControl, Method);
  });
  return answer;
}

INMRunControlPtr TNumericalMethodDynamic::GetRunControl() const {
  std::lock_guard lock(FRunControlLock);
  return FRunControl;
}

void TNumericalMethodDynamic::SetRunControl(const INMRunControlPtr& Value) {
  std::lock_guard lock(FRunControlLock);
  FRunControl = Value;
}

void TNumericalMethodDynamic::Run() {
  if (!GetRunControl()) throw EVesk(QStringLiteral("The model has no run control."));
  if (!FResultFile) throw EVesk(QStringLiteral("The model has no result file."));
  NumericalMethod::TRunStatusScope status(FRunStatus);
  FIteration.store(0);
  while (!RunFinished()) {
    FResultFile->IndexDataWrite(static_cast<float>(GetTime()));
    FIteration.store(GetIteration() + 1);
    const float dt = TimeStep();
    Step(dt);
    FTime.store(GetTime() + dt);
  }
  // The record before the last step is not the state the run ended in.
  if (GetIteration() > 0) WriteFinalResult();
}

bool TNumericalMethodDynamic::RunFinished() {
  const INMRunControlPtr control = GetRunControl();
  const bool cancel = RunStatus() == nmrsCancel;
  // A run without a control has nothing to go on with: ask as at its end.
  if (control && !control->Complete() && !cancel) return false;
  const bool finished = RunComplete();
  FRunStatus.store(nmrsRunning);
  return finished;
}

void TNumericalMethodDynamic::WriteFinalResult() {
  if (!FResultFile || !DataFileStream) return;
  TInterval& interval = FResultFile->Interval;
  const TInterval kept = interval;
  const float time = static_cast<float>(GetTime());
  // An interval of any other kind is always due.
  interval.IntervalType = -1;
  try {
    FResultFile->IndexDataWrite(time);
  } catch (...) {
    interval = kept;
    throw;
  }
  interval = kept;
  // A resumed run starts from this state: its first call must not record
  // it again.
  if (interval.IntervalType == TInterval::Time) {
    interval.SetTime(time);
    interval.TimeWritePrevious = time;
  } else if (interval.IntervalType == TInterval::Iterations) {
    interval.IterationCurrent = 0;
  }
}

void TNumericalMethodDynamic::StreamData(TModeRW Action, TStream& Stream, const IUpdateUIPtr& AUpdateUI) {
  if (!FResultFile) throw EStreamError(QStringLiteral("The model has no result file."));
  const TFileVersion version = FileVerify ? FileVerify->Version : FileVerifier->Version;
  TFileResult& file = *FResultFile;
  if (Action == rwWrite) {
    Stream.WriteValue(file.AutoWrite);
    Stream.WriteValue(file.PromptIfFileExists);
    Stream.WriteValue(file.AlwaysPrompt);
    file.Interval.StreamData(rwWrite, version, Stream);
    WriteRunSettings(version, Stream, AUpdateUI);
  } else if (Action == rwRead) {
    // Everything is read and checked before the file's settings change.
    bool autoWrite = false, promptIfFileExists = false, alwaysPrompt = false;
    Stream.ReadValue(autoWrite);
    Stream.ReadValue(promptIfFileExists);
    Stream.ReadValue(alwaysPrompt);
    TInterval interval = file.Interval;
    interval.StreamData(rwRead, version, Stream);
    ReadRunSettings(version, Stream, AUpdateUI);
    file.AutoWrite = autoWrite;
    file.PromptIfFileExists = promptIfFileExists;
    file.AlwaysPrompt = alwaysPrompt;
    file.Interval = interval;
  }
}

void TNumericalMethodDynamic::ReadRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr&) {
  const int32_t update = Stream.ReadAs<int32_t>();
  if (update <= 0)
    throw EReadError(
        QStringLiteral("The run settings are damaged: the view refresh interval of %1 iterations is not positive.")
            .arg(update));
  const int32_t type = Stream.ReadAs<int32_t>();
  // Taking an unknown type for a time control would read the bytes of
  // another value as a time.
  if (!TNMRunControl::ValidControlType(type))
    throw EReadError(QStringLiteral("The run settings are damaged: the run control type %1 is unknown.").arg(type));
  const INMRunControlPtr control = TNMRunControl::GetRunControl(type, this);
  control->StreamData(rwRead, Version, Stream);
  FIterationUpdate = update;
  SetRunControl(control);
}

void TNumericalMethodDynamic::WriteRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr&) {
  const INMRunControlPtr control = GetRunControl();
  if (!control) throw EWriteError(QStringLiteral("The model has no run control to store."));
  Stream.WriteValue(static_cast<int32_t>(FIterationUpdate));
  Stream.WriteValue(static_cast<int32_t>(control->ControlType()));
  control->StreamData(rwWrite, Version, Stream);
}

void TNumericalMethodDynamic::StreamResults(TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(GetIteration()));
    Stream.WriteValue(static_cast<float>(GetTime()));
  } else if (Action == rwRead) {
    const int32_t iteration = Stream.ReadAs<int32_t>();
    const float time = Stream.ReadAs<float>();
    FIteration.store(iteration);
    FTime.store(time);
  }
}
