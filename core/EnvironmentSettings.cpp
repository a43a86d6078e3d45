/*
 * Reads and writes a window's environment file and passes its processor setting on to the parallel
 * loops. A read first checks the verify text, which decides whether the layout callback runs, and
 * then loads the options whatever the outcome. The undo options held here supply the limit for
 * delete confirmations.
 */
#include "core/EnvironmentSettings.h"

#include <QThread>
#include <algorithm>

#include "core/Parallel.h"
#include "core/Undo.h"
#include "core/VeskIniFile.h"

namespace {
const QString kSection = QStringLiteral("Environment Options");
const QString kVerify = QStringLiteral("Verify");
}  // namespace

const QString EnvironmentFileVerifyText = QStringLiteral("Vesk Environment File");

// FCount can be set directly, so it is clamped on use: 0 gives 1 and 5000 gives 4096.
int TCPU::Count() const { return Auto ? MachineCount() : std::clamp(FCount, 1, MaxCount); }

int TCPU::MachineCount() { return std::max(QThread::idealThreadCount(), 1); }

TEnvironmentSettings::TEnvironmentSettings() : FUndoRedoOptions(std::make_unique<TUndoRedoOptions>()) {}

// Defined here because unique_ptr needs the complete TUndoRedoOptions to delete it, and the header
// only declares that class.
TEnvironmentSettings::~TEnvironmentSettings() = default;

void TEnvironmentSettings::ReadData(TVeskIniFile* IniFile) {
  if (!IniFile) return;
  AskBeforeDeleteList = IniFile->ReadBool(kSection, QStringLiteral("AskBeforeDeleteList"), true);
  ConfirmSaveOverExistingFile = IniFile->ReadBool(kSection, QStringLiteral("ConfirmSaveOverExistingFile"), true);
  CPU.Auto = IniFile->ReadBool(kSection, QStringLiteral("CPUAuto"), true);
  CPU.FCount = IniFile->ReadInteger(kSection, QStringLiteral("CPUCount"), TCPU::MachineCount(), 1, TCPU::MaxCount);
  ApplyCPU();
}

void TEnvironmentSettings::WriteData(TVeskIniFile* IniFile) {
  if (!IniFile) return;
  IniFile->WriteBool(kSection, QStringLiteral("AskBeforeDeleteList"), AskBeforeDeleteList);
  IniFile->WriteBool(kSection, QStringLiteral("ConfirmSaveOverExistingFile"), ConfirmSaveOverExistingFile);
  IniFile->WriteBool(kSection, QStringLiteral("CPUAuto"), CPU.Auto);
  // The chosen count is written even when Auto is on, so it is still there when Auto is turned
  // off.
  IniFile->WriteInteger(kSection, QStringLiteral("CPUCount"), CPU.FCount);
}

// Auto goes out as 0, which cannot be confused with a chosen count because Count() returns at
// least 1.
void TEnvironmentSettings::ApplyCPU() const { SetCPUCount(CPU.Auto ? 0 : CPU.Count()); }

bool TEnvironmentSettings::ConfirmDataDelete(int Count) const {
  // The limit itself needs no question: with a limit of 10, deleting 10 items passes and 11 asks.
  return Count > FUndoRedoOptions->DeleteCountLimit();
}

bool EnvironmentFileVerified(TVeskIniFile& IniFile) {
  return IniFile.SectionExists(kVerify) && IniFile.ReadString(kVerify, kVerify, QString()) == EnvironmentFileVerifyText;
}

bool ReadEnvironmentFile(const QString& FileName, TEnvironmentSettings& Settings, const TIniLayoutProc& ReadLayout) {
  TVeskIniFile ini(FileName);
  const bool verified = EnvironmentFileVerified(ini);
  if (verified && ReadLayout) ReadLayout(ini);
  Settings.ReadData(&ini);
  return verified;
}

void WriteEnvironmentFile(const QString& FileName, TEnvironmentSettings& Settings, const TIniLayoutProc& WriteLayout) {
  TVeskIniFile ini(FileName);
  ini.WriteString(kVerify, kVerify, EnvironmentFileVerifyText);
  if (WriteLayout) WriteLayout(ini);
  Settings.WriteData(&ini);
}
