/*
 * Generates the model's embankments, then merges them into the deposition surface; the sink and
 * the surface may each be null.
 */
#include "deposition/run/DepositionEmbankment.h"

#include "deposition/geometry/RunData.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"

TDepositionEmbankment::TDepositionEmbankment(TFileResultVeskTD* AResultFileData, TModelDataVeskTD* AModel)
    : DepositionSurface(AModel->DepositionSurface()),
      Model(AModel),
      ResultFileData(AResultFileData),
      RunData(AModel->RunData()) {}

void TDepositionEmbankment::Run(const IUpdateUIPtr& UpdateUI) {
  if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Generating Embankment(s)..."));
  try {
    Model->RunEmbankments(UpdateUI);
  } catch (...) {
    // The status is cleared before the rethrow, which also skips the merge, so a failed generation
    // is not merged here.
    if (UpdateUI) UpdateUI->UpdateStatus(QString());
    throw;
  }
  if (UpdateUI) UpdateUI->UpdateStatus(QString());
  if (DepositionSurface) DepositionSurface->MergeEmbankments(UpdateUI);
}
