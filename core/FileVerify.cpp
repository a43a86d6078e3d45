#include "core/FileVerify.h"

#include <QFileInfo>
#include <memory>

#include "core/Exceptions.h"
#include "core/Platform.h"

const QString MsgNewerFileVersion = QStringLiteral(
    "The file you are attempting to open was created with a more recent version of the Application. Please upgrade "
    "your software to open this file.");

namespace {

// A version number: one or more decimal digits that fit an Int32.
bool ParseNumber(const QString& Text, int32_t& Value) {
  if (Text.isEmpty()) return false;
  for (QChar c : Text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  bool ok = false;
  const int number = Text.toInt(&ok);
  if (!ok) return false;
  Value = number;
  return true;
}

}  // namespace

QString TFileVerify::HeaderText(const QString& VerifyText, TFileVersion AVersion) {
  return QStringLiteral("%1 %2.%3").arg(VerifyText).arg(AVersion.Major).arg(AVersion.Minor);
}

void TFileVerify::Stream(const QString& VerifyText, TFileVersion AVersion, TStream* Stream) {
  if (Stream != nullptr) WriteAnsiString(HeaderText(VerifyText, AVersion), *Stream);
}

bool TFileVerify::ParseVersion(const QString& HeaderText, const QString& VerifyText) {
  // A header whose version cannot be read is refused rather than taken for
  // an old file: reading it with an old layout would only produce garbage.
  const QString rest = HeaderText.mid(VerifyText.size() + 1);
  const qsizetype dot = rest.indexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  int32_t major = 0, minor = 0;
  if (!ParseNumber(rest.left(dot), major) || !ParseNumber(rest.mid(dot + 1), minor)) return false;
  Version.SetVersion(major, minor);
  return true;
}

bool TFileVerify::Verify(const QString& AVerifyText, const QString& FileName) {
  const QFileInfo info(FileName);
  if (FileName.isEmpty() || !info.exists() || info.isDir()) {
    LastResult = vrMissing;
    return false;
  }
  TFileStream stream(FileName, TFileMode::fmOpenRead);
  return Verify(AVerifyText, &stream);
}

bool TFileVerify::Verify(const QString& VerifyText, TStream* Stream) {
  if (Stream == nullptr) {
    LastResult = vrMissing;
    return false;
  }
  QString header;
  try {
    Stream->SetPosition(0);
    ReadAnsiString(header, *Stream);
  } catch (const EStreamError&) {
    // Too short or a length that runs past the end: not one of our files.
    LastResult = vrNotOurs;
    return false;
  }
  // The header starts with the verify text and its one blank: a text that
  // merely holds it ("XVesk Version1.27") belongs to some other file.
  const bool ours = header == VerifyText || header.startsWith(VerifyText + QLatin1Char(' '));
  if (VerifyText.isEmpty() || !ours) {
    LastResult = vrNotOurs;
    return false;
  }
  // Major version 0 never existed: read with every later-version gate off it
  // would only produce garbage. (0.30 still counts as too new, by its minor.)
  const bool parsed = ParseVersion(header, VerifyText);
  if (parsed && (Version.Major > MaxMajor || Version.Minor > MaxMinor)) {
    LastResult = vrTooNew;
    MessageDlg(MsgNewerFileVersion, mtError, {mbOK}, mbOK);
    return false;
  }
  if (!parsed || Version.Major < 1) {
    LastResult = vrBadVersion;
    MessageDlg(QStringLiteral("The file you are attempting to open has a damaged header: its version (\"%1\") cannot "
                              "be read.")
                   .arg(header),
               mtError, {mbOK}, mbOK);
    return false;
  }
  LastResult = vrAccepted;
  return true;
}
