// The environment settings dialog of the deposition module: the terrain
// editor's pages, with three deposition options on "Variables".
#pragma once

#include "forms/surface/DlgDTMEnvironmentSettings.h"

class QCheckBox;
class TTDEnvironmentSettings;

class TDlgTDEnvironmentSettings : public TDlgDTMEnvironmentSettings {
 public:
  TDlgTDEnvironmentSettings(QWidget* AOwner, TTDEnvironmentSettings* ASettings, TGLRenderDTM* ARender, IView* AView,
                            IGLUniformLighting* ALighting);

  void SettingsToControls() override;
  // Only deposition settings are taken (any other kind raises).
  void SetSettings(TEnvironmentSettings* Settings) override;
  void ControlsToSettings() override;

  TTDEnvironmentSettings* SettingsTD() const { return FSettingsTD; }

  QCheckBox* chkConfirmRegenerateVectors = nullptr;
  QCheckBox* chkShowResultSummary = nullptr;
  QCheckBox* chkResultViewAutoShow = nullptr;

 private:
  TTDEnvironmentSettings* FSettingsTD = nullptr;
};
