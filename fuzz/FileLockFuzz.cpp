// Any bytes found as the lock file beside a file, as another program, an
// older version of this one or another computer may leave it. Checks: what
// is read of it names a process and a host or nothing; a file claimed over
// it (the user, through the headless platform, answering every question No)
// either took the lock over, which then says this program's process, or
// left it byte for byte as it was.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cstdint>

#include "core/FileLock.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QByteArray bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
  const TFileLock::TLockInfo info = TFileLock::ReadLockInfo(bytes);
  if (info.Valid != (info.Pid > 0 && !info.Host.isEmpty())) FuzzFailure("a lock read half valid");
  const QString file = FuzzFileName("basin.vsk");
  {
    QFile project(file);
    if (!project.exists() && project.open(QIODevice::WriteOnly)) project.write("project");
  }
  const QString lockName = TFileLock::LockFileName(file);
  QFile::remove(lockName);
  FuzzWriteFile(".basin.vsk.lock", Data, Size);
  QString why;
  std::unique_ptr<TFileLock> lock = TFileLock::Claim(file, fuOpen, why);
  const QByteArray after = FuzzReadFile(lockName);
  if (lock) {
    if (TFileLock::ReadLockInfo(after).Pid != ::getpid()) FuzzFailure("a lock taken over says another process");
  } else if (after != bytes) {
    FuzzFailure("a lock not taken over changed");
  }
  lock.reset();
  QFile::remove(lockName);
  return 0;
}
