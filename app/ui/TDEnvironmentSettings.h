// The main window's environment options: the surface editor's, and three of
// the deposition module in section "Environment Options".
#pragma once

#include "views/ViewEnvironmentSettings.h"

class TTDEnvironmentSettings : public TDTMEnvironmentSettings {
 public:
  // A new object: no confirmation before vectors are regenerated, the result
  // summary shown on a run, the result view shown after a result file opened.
  TTDEnvironmentSettings() = default;

  // The base keys, then "ConfirmRegenerateVectors" (missing: True),
  // "ShowSummaryOnRun" (True) and "AutoShowResultview" (False).
  void ReadData(TVeskIniFile* IniFile) override;
  void WriteData(TVeskIniFile* IniFile) override;

  // Asked before deposition vectors are generated again.
  bool ConfirmBeforeRegenerateVectors = false;
  // The result summary opens when a run starts.
  bool ShowResultSummaryOnRun = true;
  // The results view is shown after a result file was opened.
  bool AutoShowResultView = true;
};
