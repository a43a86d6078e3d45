// Data-file access: the one data-file stream, the header checker the program
// uses, the model-changed flag, and TFileData, the base of the objects that
// stand for one kind of data file (project data file, result files, surface
// and section files).
//
// Writing a whole file goes through WriteFile: the data is written to a
// temporary file in the same folder, which replaces the file only once
// everything was written, so a failed save leaves the previous file as it
// was. ReadFile checks the header first and refuses files that are not of the
// kind, damaged or too new.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/Vars.h"

class TFileVerify;

// The one open data-file stream, or nullptr. At most one data file is open for
// streaming at a time; it is opened from one thread at a time.
extern std::unique_ptr<TFileStream> DataFileStream;
// The program's header checker: it checks files before they are read and
// carries the version when they are written. The main window places its own
// checker here when it is built; until then a program-wide one for version
// 1.27 serves. Never nullptr.
extern TFileVerify* FileVerifier;
// Installs a checker (not owned); nullptr restores the program-wide one.
void SetFileVerifier(TFileVerify* Verifier);
// Set by the model's lists when their data change; the main window offers to
// save while it is set and clears it after a successful save.
extern std::atomic<bool> ModelDataChanged;

class TFileData {
 public:
  static constexpr int64_t BufferSize = 32768;

  TFileData() = default;
  virtual ~TFileData() = default;
  TFileData(const TFileData&) = delete;
  TFileData& operator=(const TFileData&) = delete;

  // The default extension without the dot.
  virtual QString GetDefaultExt() const = 0;
  // The file-dialog filter ("Description|*.ext|...").
  virtual QString GetFilter() const = 0;
  // Reads the stored options from the data-file stream.
  virtual void ReadOptions(TFileVersion Version);
  // Writes them: AutoWrite, PromptIfFileExists, AlwaysPrompt, one byte each.
  virtual void WriteOptions(TFileVersion Version);
  // Reads past the header and answers the size of the stream.
  virtual int64_t InitialiseRead(TFileVerify& FileVerify);
  // Writes the header with the checker's version.
  virtual void InitialiseWrite(TFileVerify& FileVerify);
  // "Opening Data File..." or "Saving Data File...".
  virtual QString StreamStatus(TModeRW Action) const;
  // The verify text of the kind of file.
  virtual QString VerifyString() const = 0;
  // Ends a stream operation: closes the data-file stream (raising EWriteError
  // when its data could not be written) and records the name.
  virtual void StreamFinalise(const QString& AFileName);

  // A new buffered stream on FileName, or nullptr when a data file is already
  // open, or when a file to be read does not exist. Does not set DataFileStream.
  std::unique_ptr<TFileStream> GetStream(TFileMode FileMode, const QString& AFileName) const;
  std::unique_ptr<TFileStream> GetStream(TFileMode FileMode) const { return GetStream(FileMode, FFileName); }
  // DataFileStream := GetStream(Mode, AFileName).
  void StreamInitialise(TFileMode Mode, const QString& AFileName);
  // Reads or writes the options on DataFileStream.
  void StreamData(TModeRW Action, TFileVersion Version);
  // Positions the stream just behind the header.
  static void MovePastVerifyText(TStream& Stream);
  // The name is not empty and the file exists.
  static bool Valid(const QString& AFileName);
  bool Valid() const { return Valid(FFileName); }
  // False for an empty name or with AlwaysPrompt; with PromptIfFileExists True
  // only when no file of the default extension exists under FileName.
  bool CanSaveWithoutPrompt(const QString& AFileName) const;
  // The name under which to save: FileName (its folder kept) with the default
  // extension when that can be saved without a prompt and SaveOption is not
  // fsoSelectNewFile; otherwise the name chosen in the save dialog "Set File
  // Name", empty when the user cancels.
  QString GetSaveFileName(TSaveOption SaveOption, const QString& AFileName);
  // Whether the platform lacks task dialogs (then message boxes and forms
  // take their place). Never on this platform.
  static bool IsPreVistaWindows() { return false; }

  // Writes the file as a whole: header (at Version), then WriteBody, which
  // streams the options and the model on the stream it is given, which is
  // DataFileStream. The data go through TFileReplace: a temporary file
  // replaces AFileName only when all was written; on any error the temporary
  // file is removed, the previous file is left as it was and the error is
  // raised with the system's reason.
  void WriteFile(const QString& AFileName, const std::function<void(TStream&)>& WriteBody,
                 TFileVersion Version = TFileVersion::Create());
  // Reads a file as a whole: checks its header, opens DataFileStream past the
  // header and the subclass's offset words, and hands it to ReadBody with the
  // file's version. Answers False when the file is too new or its version
  // damaged (the user was told); raises EFileError when it is missing and
  // EReadError when it is not a file of this kind or its data are corrupt.
  bool ReadFile(const QString& AFileName, const std::function<void(TStream&, TFileVersion)>& ReadBody);

  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  // The description of the first filter entry ("Vesk TD Data File").
  QString KindName() const;

  // "Always Prompt for File Name".
  bool AlwaysPrompt = false;
  // "Auto Write File".
  bool AutoWrite = true;
  // In memory only.
  bool AutoWriteFile = true;
  // "Prompt for File Name if File Exists".
  bool PromptIfFileExists = true;

 protected:
  // The open data-file stream; raises EStreamError when none is open.
  static TFileStream& Stream();

  QString FFileName;
};

// Saving a whole file without ever leaving a damaged one: the data go to a
// temporary file beside the file saved to ("NAME.XXXXXXXX.saving"), which
// then replaces it. The file saved to is the one the name's symbolic links
// lead to (the links stay); a file with further hard links is written in
// place from the complete temporary file, so every name sees the new data;
// a read-only file is refused. Temporary files that a killed save left
// beside the file are removed. Every failure is an EFileError whose message
// names the file as the user gave it and the system's reason; the previous
// file is then left as it was.
class TFileReplace {
 public:
  // Resolves the links, refuses what cannot be saved over and clears stale
  // temporary files; the temporary file is not yet made.
  explicit TFileReplace(const QString& AFileName);
  // Removes the temporary file unless it became the saved file.
  ~TFileReplace();
  TFileReplace(const TFileReplace&) = delete;
  TFileReplace& operator=(const TFileReplace&) = delete;

  // The name as the user gave it, the file it leads to, and the temporary
  // file beside that one, which the caller writes and closes.
  const QString& FileName() const { return FFileName; }
  const QString& Target() const { return FTarget; }
  const QString& TempName() const { return FTempName; }
  // The temporary file becomes the saved file.
  void Commit();
  // The message of a failed save: "Cannot save "NAME". REASON".
  QString FailureText(const QString& Reason) const;

 private:
  void CopyIntoTarget();

  QString FFileName;
  QString FTarget;
  QString FTempName;
  bool FCommitted = false;
};

// Saves AFileName as a whole through TFileReplace: Write writes and closes
// the temporary file whose name it is given. A write that the system
// refused is raised as the EFileError "Cannot save "NAME". REASON".
void SaveFileReplacing(const QString& AFileName, const std::function<void(const QString& TempName)>& Write);

// The file that FileName's symbolic links lead to (absolute), FileName
// itself when it is no link; the link need not lead to an existing file.
// Raises EFileError for a loop of links.
QString ResolveFileLinks(const QString& FileName);

// File-name helpers of the data files.
// Replaces the extension of the file part (Ext with its dot, e.g. ".res").
QString ChangeFileExt(const QString& FileName, const QString& Ext);
// The file part without its folder.
QString ExtractFileName(const QString& FileName);
// The folder with a trailing "/", empty for a bare name.
QString ExtractFilePath(const QString& FileName);
bool FileExists(const QString& FileName);
