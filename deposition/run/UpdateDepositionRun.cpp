#include "deposition/run/UpdateDepositionRun.h"

#include <utility>

#include "core/Platform.h"

TUpdateDepositionRun::TUpdateDepositionRun(IProgressBar* AProgressBar, TSetStatusProc ASetStatus,
                                           TUpdateSummaryProc AUpdateSummary, TRenderViewsProc ARenderViews)
    : FUI(AProgressBar, std::move(ASetStatus), nullptr),
      DoRenderViews(std::move(ARenderViews)),
      DoUpdateSummary(std::move(AUpdateSummary)) {}

TUpdateGLProc TUpdateDepositionRun::GetUpdateGL() {
  std::lock_guard lock(FMutex);
  return FUpdateGL;
}

void TUpdateDepositionRun::SetUpdateGL(TUpdateGLProc Value) {
  std::lock_guard lock(FMutex);
  FUpdateGL = std::move(Value);
}

void TUpdateDepositionRun::Update() {
  UpdateViews();
  UpdateSummary();
}

void TUpdateDepositionRun::UpdateViews() {
  const TUpdateGLProc updateGL = GetUpdateGL();
  if (!DoRenderViews || !updateGL) return;
  Platform().Synchronize([this, &updateGL] {
    DoRenderViews(updateGL);
    Platform().ProcessMessages();
  });
}

void TUpdateDepositionRun::UpdateSummary() {
  if (DoUpdateSummary) Platform().Synchronize(DoUpdateSummary);
}
