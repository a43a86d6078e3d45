// What other programs do to a file that the program has open: changes of
// its metadata alone (chmod and back, touch -a, cp -p of the same bytes, mv
// of an identical copy) and changes of its bytes that keep its size and
// modification time.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

namespace FileChanges {

inline QByteArray Name(const QString& File) { return QFile::encodeName(File); }

inline void WriteWhole(const QString& File, const QByteArray& Bytes) {
  QFile out(File);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(out.write(Bytes), Bytes.size());
}

inline QByteArray ReadWhole(const QString& File) {
  QFile in(File);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// chmod a-w, then back.
inline void ModeChangedAndBack(const QString& File) {
  struct stat info {};
  ASSERT_EQ(::stat(Name(File).constData(), &info), 0);
  ASSERT_EQ(::chmod(Name(File).constData(), info.st_mode & 0555), 0);
  ASSERT_EQ(::chmod(Name(File).constData(), info.st_mode & 07777), 0);
}

// touch -a.
inline void AccessTimeTouched(const QString& File) {
  const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Name(File).constData(), times, 0), 0);
}

// Bytes written over the file in place, its times then put back as they
// were (cp -p; with the file's own bytes, the same bytes copied back).
inline void WrittenBackWithItsTimes(const QString& File, const QByteArray& Bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(Name(File).constData(), &before), 0);
  WriteWhole(File, Bytes);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, Name(File).constData(), times, 0), 0);
}

// Bytes written to a new file beside it that is renamed into its place (mv),
// with its modification time when KeepTime.
inline void MovedIntoPlace(const QString& File, const QByteArray& Bytes, bool KeepTime = false) {
  struct stat before {};
  ASSERT_EQ(::stat(Name(File).constData(), &before), 0);
  const QString copy = File + QStringLiteral(".copy");
  WriteWhole(copy, Bytes);
  if (KeepTime) {
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Name(copy).constData(), times, 0), 0);
  }
  ASSERT_EQ(std::rename(Name(copy).constData(), Name(File).constData()), 0);
}

// The bytes with one bit of the byte at At (from the end when negative)
// turned over.
inline QByteArray Flipped(QByteArray Bytes, qsizetype At) {
  if (At < 0) At += Bytes.size();
  Bytes[At] = static_cast<char>(Bytes[At] ^ 1);
  return Bytes;
}

}  // namespace FileChanges
