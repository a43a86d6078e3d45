/*
 * Calls the host's callback first, so that whatever it changes is in place when the matrices are
 * generated.
 */
#include "views/DataViewDTM.h"

#include "render/IGLUniformModel.h"
#include "render/UniformView.h"

void TDataViewDTM::SetView() {
  if (OnSetView) OnSetView();
  if (UniformModel) UniformModel->GenerateMatrix();
  if (UniformViewPlan) UniformViewPlan->GenerateMatrix();
  if (UniformViewPerspective) UniformViewPerspective->GenerateMatrix();
}
