// The time-marching skeleton of the flow model: an abstract numerical method
// with a run status, and the dynamic method that owns a result file and runs
// the iteration loop (end test, result record, time step, step, time) until
// its run control or the user ends the run. The loop knows nothing of
// shallow water: the concrete model supplies the time step, the step, the
// result file, the end-of-run question and the measures the run controls
// read.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "core/FileResult.h"
#include "core/IUpdateUI.h"
#include "core/Object.h"
#include "core/StreamData.h"
#include "flow/NMRunControl.h"

class TFileVerify;

// One byte: idle, running, or asked to stop by the user.
enum TNMRunStatus : uint8_t { nmrsNone, nmrsRunning, nmrsCancel };

class TNumericalMethod : public TObject {
 public:
  // Written by the user interface (a cancel request) while the worker
  // reads it.
  TNMRunStatus RunStatus() const { return FRunStatus.load(); }
  void SetRunStatus(TNMRunStatus Value) { FRunStatus.store(Value); }
  bool HasResults() { return GetHasResults(); }

  virtual bool GetHasResults() = 0;
  // A fixed description of the method.
  virtual QString GetText() const = 0;
  virtual void Run() = 0;
  virtual void StreamData(TModeRW Action, TStream& Stream, const IUpdateUIPtr& UpdateUI) = 0;
  // The head of a stored result; the concrete model appends its state.
  virtual void StreamResults(TModeRW Action, TStream& Stream) = 0;

 protected:
  std::atomic<TNMRunStatus> FRunStatus{nmrsNone};
};

class TNumericalMethodDynamic : public TNumericalMethod, public INumericalMethodDynamic {
 public:
  // The checker whose version governs streaming (not owned).
  explicit TNumericalMethodDynamic(TFileVerify* AFileVerify) : FileVerify(AFileVerify) {}

  // Make methods with TNumericalMethodDynamic::Create<T>(), which gives the
  // method its result file (CreateResultFile) once it is built.
  template <class T, class... TArgs>
  static std::unique_ptr<T> Create(TArgs&&... Args) {
    auto method = std::make_unique<T>(std::forward<TArgs>(Args)...);
    TNumericalMethodDynamic& base = *method;
    base.FResultFile = base.CreateResultFile();
    return method;
  }

  // The loop: before every iteration the end test, then the record at the
  // current time (when the result file's interval is due), the time step,
  // the step and the new time. Time is not reset, so a run continues from
  // where an earlier run or a stored result left the model; Iteration
  // restarts at 0. A run that stepped ends by recording its last state.
  // RunStatus is nmrsRunning while the loop runs and nmrsNone after it,
  // also when a step raises. Raises EVesk without a run control.
  void Run() override;
  bool GetHasResults() override { return FResultFile && FResultFile->HasResults(); }
  // The result file's settings (three option bytes and the write interval),
  // then the run settings, with the checker's version.
  void StreamData(TModeRW Action, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // Int32 Iteration, then Time as a Single.
  void StreamResults(TModeRW Action, TStream& Stream) override;

  // INumericalMethodDynamic
  int GetIteration() const override { return FIteration.load(std::memory_order_relaxed); }
  double GetTime() const override { return FTime.load(std::memory_order_relaxed); }
  INMRunControlPtr GetRunControl() const override;
  void SetRunControl(const INMRunControlPtr& Value) override;

  int IterationUpdate() const { return FIterationUpdate; }
  void SetIterationUpdate(int Value) { FIterationUpdate = Value; }
  TFileResult* ResultFile() const { return FResultFile.get(); }

  TFileVerify* FileVerify;
  // Progress and redraw target, set by the caller before Run.
  IUpdateUIPtr UpdateUI;

 protected:
  // Whether the loop stops: when the run control is complete or the user
  // asked to stop, the answer of RunComplete; otherwise False. A cancel
  // request is consumed by the question.
  virtual bool RunFinished();
  // Int32 IterationUpdate, Int32 run-control type, the control's value. An
  // unknown control type or a refresh interval that is not positive is
  // refused (EReadError) before anything is taken.
  virtual void ReadRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  virtual void WriteRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  virtual std::unique_ptr<TFileResult> CreateResultFile() = 0;
  virtual float TimeStep() = 0;
  // The end-of-run question: True ends the run, False resumes it (possibly
  // under a new run control).
  virtual bool RunComplete() = 0;
  virtual void Step(double DeltaT) = 0;
  // Records the current state when a result file is open, whether or not its
  // write interval is due, and counts it as a write of the interval.
  void WriteFinalResult();

  // Model time in seconds. A Double: at 1e5 s a Single no longer takes steps
  // of hundredths of a second.
  std::atomic<double> FTime{0};
  std::atomic<int> FIteration{0};
  int FIterationUpdate = 100;

 private:
  std::unique_ptr<TFileResult> FResultFile;
  mutable std::mutex FRunControlLock;
  INMRunControlPtr FRunControl;
};

// The end-of-run dialog, which the flow widgets install: it shows the run's
// control and answers the control to resume with, or nullptr to finalise.
// The setter answers the dialog it replaces.
using TRunCompleteDialog =
    std::function<INMRunControlPtr(const INMRunControlPtr& RunControl, INumericalMethodDynamic* NumericalMethod)>;
TRunCompleteDialog SetRunCompleteDialog(TRunCompleteDialog Dialog);
// Runs the installed dialog on the UI thread and waits for it; without one
// the run is finalised (nullptr).
INMRunControlPtr ShowRunCompleteDialog(const INMRunControlPtr& RunControl, INumericalMethodDynamic* NumericalMethod);
