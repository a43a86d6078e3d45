// A temporary folder removed with its contents at the end of a test.
#pragma once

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
