// The embankment step of an automatic run: the deposition lines' cyclone
// embankments generated into the deposition surface's embankment results,
// then merged into the deposition surface. Runs on the UI thread inside the
// run's start step; its status and progress go through the run's sink.
#pragma once

#include "core/IUpdateUI.h"

class TFileResultVeskTD;
class TModelDataVeskTD;
class TRunData;
class TSurfaceDeposition;

class TDepositionEmbankment {
 public:
  TDepositionEmbankment(TFileResultVeskTD* AResultFileData, TModelDataVeskTD* AModel);

  // "Generating Embankment(s)...", the model's embankments, an empty status
  // in any case; then the merge into the deposition surface.
  void Run(const IUpdateUIPtr& UpdateUI);

  TSurfaceDeposition* DepositionSurface;
  TModelDataVeskTD* Model;
  TFileResultVeskTD* ResultFileData;
  TRunData* RunData;
};
