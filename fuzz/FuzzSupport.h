// What the fuzz targets share: a scratch folder of their own, files made from
// an input, and a loud stop when a reader answers two ways for one input.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/Exceptions.h"

// A file of the given name in the target's own scratch folder (removed when
// the process ends).
inline QString FuzzFileName(const char* Name) {
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vesk-fuzz-XXXXXX"));
  return folder.filePath(QString::fromLatin1(Name));
}

inline QString FuzzWriteFile(const char* Name, const uint8_t* Data, size_t Size) {
  const QString fileName = FuzzFileName(Name);
  std::ofstream out(QFile::encodeName(fileName).constData(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  return fileName;
}

inline QByteArray FuzzReadFile(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// A reader that reads one input two ways and gets two answers is at fault
// even when neither crashes: stop so that libFuzzer keeps the input.
[[noreturn]] inline void FuzzFailure(const char* What, const QString& Detail = QString()) {
  std::fprintf(stderr, "fuzz check failed: %s %s\n", What, Detail.toLocal8Bit().constData());
  std::abort();
}

// The outcome of one read: the bytes written back from what was read, or
// the message of the error that refused the input.
struct TFuzzOutcome {
  bool Read = false;
  QByteArray Bytes;
  QString Error;

  bool operator==(const TFuzzOutcome&) const = default;
  QString Text() const { return Read ? QStringLiteral("read %1 bytes").arg(Bytes.size()) : Error; }
};

template <class TRead>
TFuzzOutcome FuzzOutcome(TRead Read) {
  TFuzzOutcome outcome;
  try {
    outcome.Bytes = Read();
    outcome.Read = true;
  } catch (const EVesk& e) {
    outcome.Error = e.Message();
  }
  return outcome;
}

inline void FuzzExpectSame(const char* What, const TFuzzOutcome& A, const TFuzzOutcome& B) {
  if (!(A == B)) FuzzFailure(What, A.Text() + QStringLiteral(" / ") + B.Text());
}
