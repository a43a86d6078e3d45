// The environment options of a window (section "Environment Options" of its
// environment file): confirmations and the number of processors the
// program's parallel loops use.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class TUndoRedoOptions;
class TVeskIniFile;

// The processor setting: all processors (Auto) or a chosen count.
struct TCPU {
  // The most processors a setting can name (the options dialog's range).
  static constexpr int MaxCount = 4096;

  bool Auto = true;
  int FCount = MachineCount();

  // The processors used: the machine's count when Auto, else the chosen one
  // (at least 1).
  int Count() const;
  static int MachineCount();
};

class TEnvironmentSettings {
 public:
  TEnvironmentSettings();
  virtual ~TEnvironmentSettings();
  TEnvironmentSettings(const TEnvironmentSettings&) = delete;
  TEnvironmentSettings& operator=(const TEnvironmentSettings&) = delete;

  // Section "Environment Options": "AskBeforeDeleteList",
  // "ConfirmSaveOverExistingFile", "CPUAuto" and "CPUCount" (missing keys,
  // and a count outside 1 to TCPU::MaxCount, give the defaults). Reading
  // also applies the processor setting to the parallel loops. Nothing
  // without a file.
  virtual void ReadData(TVeskIniFile* IniFile);
  virtual void WriteData(TVeskIniFile* IniFile);

  // Sets the parallel loops to the processor setting (SetCPUCount).
  void ApplyCPU() const;
  // Whether deleting Count items at once is asked about first.
  bool ConfirmDataDelete(int Count) const;
  TUndoRedoOptions& UndoRedoOptions() { return *FUndoRedoOptions; }

  bool AskBeforeDeleteList = true;
  bool ConfirmSaveOverExistingFile = true;
  TCPU CPU;

 protected:
  std::unique_ptr<TUndoRedoOptions> FUndoRedoOptions;
};

// The environment file of a window carries section "Verify", key "Verify"
// with the text "Vesk Environment File"; only then is the window placement
// stored in it trusted.
extern const QString EnvironmentFileVerifyText;
bool EnvironmentFileVerified(TVeskIniFile& IniFile);

using TIniLayoutProc = std::function<void(TVeskIniFile& IniFile)>;
// Reads a window's environment file: the placement (ReadLayout, when given)
// only when the file is verified, the options in any case. Answers whether
// the file was verified.
bool ReadEnvironmentFile(const QString& FileName, TEnvironmentSettings& Settings,
                         const TIniLayoutProc& ReadLayout = {});
// Writes the verify text, the placement (WriteLayout, when given), then the
// options. Raises EFileError when the file cannot be written.
void WriteEnvironmentFile(const QString& FileName, TEnvironmentSettings& Settings,
                          const TIniLayoutProc& WriteLayout = {});
