/*
 * Reads and writes three deposition options under the same keys in both directions, after the base
 * class has handled its own.
 */
#include "app/ui/TDEnvironmentSettings.h"

#include "core/VeskIniFile.h"

namespace {

const QString Section = QStringLiteral("Environment Options");

}  // namespace

void TTDEnvironmentSettings::ReadData(TVeskIniFile* IniFile) {
  TDTMEnvironmentSettings::ReadData(IniFile);
  // With no file, these three fields keep their current values.
  if (!IniFile) return;
  // A missing key gives the fallback here, not the member's initial value: confirmation goes from
  // false to true.
  ConfirmBeforeRegenerateVectors = IniFile->ReadBool(Section, QStringLiteral("ConfirmRegenerateVectors"), true);
  ShowResultSummaryOnRun = IniFile->ReadBool(Section, QStringLiteral("ShowSummaryOnRun"), true);
  AutoShowResultView = IniFile->ReadBool(Section, QStringLiteral("AutoShowResultview"), false);
}

void TTDEnvironmentSettings::WriteData(TVeskIniFile* IniFile) {
  TDTMEnvironmentSettings::WriteData(IniFile);
  if (!IniFile) return;
  IniFile->WriteBool(Section, QStringLiteral("ConfirmRegenerateVectors"), ConfirmBeforeRegenerateVectors);
  IniFile->WriteBool(Section, QStringLiteral("ShowSummaryOnRun"), ShowResultSummaryOnRun);
  IniFile->WriteBool(Section, QStringLiteral("AutoShowResultview"), AutoShowResultView);
}
