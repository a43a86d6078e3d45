/*
 * Adds three deposition check boxes to the base dialog's variables page and carries their values
 * between the controls and the settings object. Loading and storing both let the base handle its
 * own controls first and then treat the three boxes. FSettingsTD points to the same settings the
 * base was given, under their deposition type, so the two are replaced together in SetSettings.
 */
#include "app/ui/DlgTDEnvironmentSettings.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/ui/TDEnvironmentSettings.h"
#include "core/Exceptions.h"

TDlgTDEnvironmentSettings::TDlgTDEnvironmentSettings(QWidget* AOwner, TTDEnvironmentSettings* ASettings,
                                                     TGLRenderDTM* ARender, IView* AView,
                                                     IGLUniformLighting* ALighting)
    : TDlgDTMEnvironmentSettings(AOwner, ASettings, ARender, AView, ALighting), FSettingsTD(ASettings) {
  chkConfirmRegenerateVectors =
      new QCheckBox(QStringLiteral("Confirm Before Generating Deposition Vectors"), tsVariables);
  chkShowResultSummary = new QCheckBox(QStringLiteral("Show Result Summary on Run "), tsVariables);
  chkResultViewAutoShow = new QCheckBox(QStringLiteral("Auto Show Result View"), tsVariables);
  // The cast is unchecked: the base must have given this page a QVBoxLayout that ends in its
  // stretch.
  auto* layout = static_cast<QVBoxLayout*>(tsVariables->layout());
  // Above the page's closing stretch.
  const int at = layout->count() - 1;
  // All three go in at the same index, each pushing the earlier ones down, so they show in the
  // reverse of this order. With at = 4 the confirm box ends at 4, the summary box at 5 and the
  // auto show box at 6.
  layout->insertWidget(at, chkResultViewAutoShow);
  layout->insertWidget(at, chkShowResultSummary);
  layout->insertWidget(at, chkConfirmRegenerateVectors);
  // The base filled its own controls while it was built; now these.
  SettingsToControls();
}

void TDlgTDEnvironmentSettings::SettingsToControls() {
  TDlgDTMEnvironmentSettings::SettingsToControls();
  if (!FSettingsTD || !chkConfirmRegenerateVectors) return;
  chkConfirmRegenerateVectors->setChecked(FSettingsTD->ConfirmBeforeRegenerateVectors);
  chkShowResultSummary->setChecked(FSettingsTD->ShowResultSummaryOnRun);
  chkResultViewAutoShow->setChecked(FSettingsTD->AutoShowResultView);
}

void TDlgTDEnvironmentSettings::SetSettings(TEnvironmentSettings* Settings) {
  auto* settings = dynamic_cast<TTDEnvironmentSettings*>(Settings);
  // A null pointer passes, since its cast is null too. The test comes before the base call, so a
  // refused object changes nothing here.
  if (Settings && !settings) throw EVesk(QStringLiteral("Invalid class typecast"));
  TDlgDTMEnvironmentSettings::SetSettings(Settings);
  FSettingsTD = settings;
}

void TDlgTDEnvironmentSettings::ControlsToSettings() {
  TDlgDTMEnvironmentSettings::ControlsToSettings();
  if (!FSettingsTD) return;
  FSettingsTD->ConfirmBeforeRegenerateVectors = chkConfirmRegenerateVectors->isChecked();
  FSettingsTD->ShowResultSummaryOnRun = chkShowResultSummary->isChecked();
  FSettingsTD->AutoShowResultView = chkResultViewAutoShow->isChecked();
}
