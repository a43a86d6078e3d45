// The header at the start of every file the program writes: a stored string
// (always one byte per character) holding the verify text of the kind of
// file, a blank and the file version "major.minor".
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>

#include "core/StreamData.h"

// Why the last Verify answered as it did.
enum TVerifyResult : uint8_t {
  vrAccepted,
  vrMissing,     // no file or no stream
  vrNotOurs,     // the header does not hold the verify text (no message shown)
  vrTooNew,      // written by a newer version (the user was told)
  vrBadVersion,  // the version in the header cannot be read (the user was told)
};

class TFileVerify {
 public:
  static constexpr int32_t MaxMajor = 1;
  static constexpr int32_t MaxMinor = 27;

  // Carries the current version, 1.27.
  TFileVerify() = default;
  explicit TFileVerify(TFileVersion AVersion) : Version(AVersion) {}
  virtual ~TFileVerify() = default;

  // Takes the version out of a header text: the text behind the verify text
  // and its blank must be "major.minor" in decimal digits. Answers False and
  // leaves Version unchanged otherwise.
  virtual bool ParseVersion(const QString& HeaderText, const QString& VerifyText);
  virtual int32_t MajorVersion() const { return Version.Major; }
  virtual int32_t MinorVersion() const { return Version.Minor; }
  // Checks the header of a file by name; a missing file gives False. A file
  // that exists but cannot be opened raises EFileError.
  virtual bool Verify(const QString& AVerifyText, const QString& FileName);
  // Checks the header at the start of a stream (nullptr gives False). True when
  // the header starts with the verify text and one blank and holds a version
  // from 1.0 to 1.27 (major 1, minor at most 27); Version then holds the
  // file's version. A newer version, major version 0 or a version that cannot
  // be read is refused with an error message; a header that does not start
  // with the verify text is refused without one.
  virtual bool Verify(const QString& VerifyText, TStream* Stream);

  // Writes the header text (VerifyText, a blank, Major "." Minor) as a stored
  // string in the single-byte layout; nothing without a stream.
  static void Stream(const QString& VerifyText, TFileVersion AVersion, TStream* Stream);
  // The header text of a file of this kind and version.
  static QString HeaderText(const QString& VerifyText, TFileVersion AVersion);

  TFileVersion Version = TFileVersion::Create();
  TVerifyResult LastResult = vrMissing;
};

extern std::atomic<bool> ModelDataChanged;

// Guards a file read aside from the open project. Reading (and freeing what
// was read) marks lists as changed, and the header check leaves the file's
// version in the window's checker; unless the read is taken over (Adopted),
// both go back to what they were when the guard was made.
struct TReadAsideMark {
  explicit TReadAsideMark(TFileVerify* AVerify)
      : Verify(AVerify), Before(ModelDataChanged.load()), VersionBefore(AVerify->Version) {}
  TReadAsideMark(const TReadAsideMark&) = delete;
  TReadAsideMark& operator=(const TReadAsideMark&) = delete;
  ~TReadAsideMark() {
    if (Adopted) return;
    ModelDataChanged = Before;
    Verify->Version = VersionBefore;
  }
  TFileVerify* Verify;
  bool Before;
  TFileVersion VersionBefore;
  bool Adopted = false;
};

// Shown when a file comes from a newer version of the program.
extern const QString MsgNewerFileVersion;
