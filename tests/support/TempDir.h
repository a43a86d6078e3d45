// A temporary folder removed with its contents at the end of a test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TTempDir {
 public:
  TTempDir() { FDir.setAutoRemove(true); }
  QString Path() const { return FDir.path(); }
  QString File(const QString& name) const { return FDir.filePath(name); }

 private:
  QTemporaryDir FDir;
};

// The whole content of a file, or "<missing>" when it cannot be opened.
inline QByteArray ReadFileBytes(const QString& FileName) {
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
