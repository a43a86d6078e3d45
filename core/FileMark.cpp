#include "core/FileMark.h"

#include <QFile>
#include <sys/stat.h>

TFileMark TFileMark::Of(const QString& FileName) {
  TFileMark mark;
  struct stat info {};
  if (FileName.isEmpty() || ::stat(QFile::encodeName(FileName).constData(), &info) != 0) return mark;
  mark.Known = true;
  mark.Device = static_cast<uint64_t>(info.st_dev);
  mark.Inode = static_cast<uint64_t>(info.st_ino);
  mark.Size = static_cast<int64_t>(info.st_size);
  mark.Modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  mark.Changed = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return mark;
}
