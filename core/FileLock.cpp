#include "core/FileLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <cerrno>
#include <climits>

#include "core/Platform.h"

// Named: the library's sources are compiled in batches.
namespace FileLockParts {

QByteArray Encoded(const QString& Name) { return QFile::encodeName(Name); }

bool WriteAll(int Fd, const QByteArray& Bytes) {
  qsizetype written = 0;
  while (written < Bytes.size()) {
    const ssize_t n = ::write(Fd, Bytes.constData() + written, static_cast<size_t>(Bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += n;
  }
  return true;
}

// At most Limit bytes from the start of Fd.
QByteArray ReadStart(int Fd, qsizetype Limit) {
  QByteArray bytes(Limit, '\0');
  qsizetype filled = 0;
  while (filled < Limit) {
    const ssize_t n = ::pread(Fd, bytes.data() + filled, static_cast<size_t>(Limit - filled), filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += n;
  }
  bytes.truncate(filled);
  return bytes;
}

// The folder of the identity locks: the user's runtime folder, where every
// program of the user's session looks; a folder of the user's own under
// /tmp without one. Empty when neither is the user's alone.
QByteArray RuntimeFolder() {
  const uid_t uid = ::getuid();
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  struct stat info {};
  QByteArray folder;
  if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid)
    folder = runtime + "/vesk-td-locks";
  else
    folder = "/tmp/vesk-td-locks-" + QByteArray::number(uid);
  if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return {};
  // Not a link, nor a folder someone else made or can write to.
  if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid ||
      (info.st_mode & 077) != 0)
    return {};
  return folder;
}

bool SameInode(int Fd, const QByteArray& Path) {
  struct stat open {
  }, named{};
  return ::fstat(Fd, &open) == 0 && ::lstat(Path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// What stands beside the file: whether a program holds it (flock), what it
// says, and which file it is.
struct TFound {
  bool Gone = false;
  enum TProbe { pFree, pHeld, pUnknown } Probe = pUnknown;
  QByteArray Bytes;
  TFileLock::TLockInfo Info;
  dev_t Device = 0;
  ino_t Inode = 0;
};

TFound Inspect(const QByteArray& Path) {
  TFound found;
  int fd = ::open(Path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == EACCES) fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // A lock file that is not a file (a link, a folder): nothing it says
    // can be read.
    found.Gone = errno == ENOENT;
    struct stat info {};
    if (!found.Gone && ::lstat(Path.constData(), &info) == 0) {
      found.Device = info.st_dev;
      found.Inode = info.st_ino;
    }
    return found;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    found.Probe = TFound::pFree;
    ::flock(fd, LOCK_UN);
  } else if (errno == EWOULDBLOCK) {
    found.Probe = TFound::pHeld;
  }
  found.Bytes = ReadStart(fd, 4096);
  found.Info = TFileLock::ReadLockInfo(found.Bytes);
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    found.Device = info.st_dev;
    found.Inode = info.st_ino;
  }
  ::close(fd);
  return found;
}

// Removes the lock file at Path when it is still the one Found saw, saying
// the same (and, unless Held, held by no program); false when it changed
// meanwhile.
enum TRemoved { rmRemoved, rmChanged, rmCannot };
TRemoved RemoveIfSame(const QByteArray& Path, const TFound& Found, bool Held) {
  struct stat info {};
  if (::lstat(Path.constData(), &info) != 0) return errno == ENOENT ? rmChanged : rmCannot;
  if (info.st_dev != Found.Device || info.st_ino != Found.Inode) return rmChanged;
  int fd = -1;
  if (S_ISREG(info.st_mode)) {
    fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? rmChanged : rmCannot;
    // Held while it is removed: a program that opened it meanwhile finds it
    // gone once it holds it.
    if (!Held && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      return rmChanged;
    }
    if (!SameInode(fd, Path) || ReadStart(fd, 4096) != Found.Bytes) {
      ::close(fd);
      return rmChanged;
    }
  }
  const bool removed = ::unlink(Path.constData()) == 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (removed) return rmRemoved;
  return error == ENOENT ? rmChanged : rmCannot;
}

bool ThisComputer(const TFileLock::TLockInfo& Info) {
  if (Info.Host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0) return false;
  const QByteArray machine = QSysInfo::machineUniqueId();
  return Info.Machine.isEmpty() || machine.isEmpty() || Info.Machine == machine;
}

// The process a lock of this computer names is shown to be gone: the
// computer started again since, or no process has its number.
bool ProcessGone(const TFileLock::TLockInfo& Info) {
  const QByteArray boot = QSysInfo::bootUniqueId();
  if (!Info.Boot.isEmpty() && !boot.isEmpty() && Info.Boot != boot) return true;
  if (Info.Pid > INT_MAX) return true;
  return ::kill(static_cast<pid_t>(Info.Pid), 0) != 0 && errno == ESRCH;
}

QString AskText(const QString& FileName, const QString& LockName, const TFound& Found, TFileUse Use) {
  const QString name = QFileInfo(FileName).fileName();
  const QString question = Use == fuOpen ? QStringLiteral("Open it anyway?") : QStringLiteral("Write to it anyway?");
  if (!Found.Info.Valid)
    return QStringLiteral("The file \"%1\" seems to be open, but its lock file \"%2\" cannot tell who holds it. %3")
        .arg(name, QFileInfo(LockName).fileName(), question);
  return QStringLiteral("The file \"%1\" seems to be open on %2 (process %3). %4")
      .arg(name, Found.Info.Host, QString::number(Found.Info.Pid), question);
}

}  // namespace FileLockParts

TFileLock::TLockInfo TFileLock::ReadLockInfo(const QByteArray& Bytes) {
  TLockInfo info;
  const QList<QByteArray> lines = Bytes.left(4096).split('\n');
  const auto line = [&lines](int Index) { return Index < lines.size() ? lines[Index].trimmed() : QByteArray(); };
  bool number = false;
  info.Pid = line(0).toLongLong(&number);
  info.Program = QString::fromUtf8(line(1));
  info.Host = QString::fromUtf8(line(2));
  info.Machine = line(3);
  info.Boot = line(4);
  info.Valid = number && info.Pid > 0 && !info.Host.isEmpty();
  if (!info.Valid) info = TLockInfo{};
  return info;
}

QByteArray TFileLock::OwnLockInfo() {
  const QString program = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
  return QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + program.toUtf8() + '\n' +
         QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() +
         '\n';
}

QString TFileLock::HeldText(const QString& FileName) {
  return QStringLiteral("The file \"%1\" is open in another window of the program.")
      .arg(QFileInfo(FileName).fileName());
}

QString TFileLock::LockFileName(const QString& FileName) {
  const QFileInfo given(FileName);
  const QString canonical = given.canonicalFilePath();
  const QFileInfo info(canonical.isEmpty() ? given.absoluteFilePath() : canonical);
  return info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".lock"));
}

TFileLock::TIdentity TFileLock::IdentityOf(const QString& FileName) {
  TIdentity identity;
  struct statx info {};
  if (FileName.isEmpty() || ::statx(AT_FDCWD, FileLockParts::Encoded(FileName).constData(), AT_STATX_SYNC_AS_STAT,
                                    STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
    return identity;
  identity.Known = true;
  identity.Device = makedev(info.stx_dev_major, info.stx_dev_minor);
  identity.Inode = info.stx_ino;
  // The time it was made tells a file from a later one given the same inode.
  if (info.stx_mask & STATX_BTIME)
    identity.Birth = static_cast<int64_t>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
  return identity;
}

QString TFileLock::IdentityLockName(const TIdentity& Identity) {
  if (!Identity.Known) return {};
  const QByteArray folder = FileLockParts::RuntimeFolder();
  if (folder.isEmpty()) return {};
  return QFile::decodeName(folder) + QStringLiteral("/%1-%2-%3.lock")
                                         .arg(Identity.Device, 0, 16)
                                         .arg(Identity.Inode, 0, 16)
                                         .arg(static_cast<uint64_t>(Identity.Birth), 0, 16);
}

QString TFileLock::IdentityLockName(const QString& FileName) { return IdentityLockName(IdentityOf(FileName)); }

TFileLock::TTake TFileLock::TakeIdentity(const QString& FileName) {
  const TIdentity identity = IdentityOf(FileName);
  const QString name = IdentityLockName(identity);
  if (name.isEmpty()) return tkNone;
  const QByteArray path = FileLockParts::Encoded(name);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return tkNone;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? tkHeld : tkNone;
    }
    // The lock file the holder before removed as it let go is none: the
    // one made since stands there.
    if (FileLockParts::SameInode(fd, path)) {
      FIdentity = identity;
      FIdentityLock = name;
      FIdentityFd = fd;
      if (::ftruncate(fd, 0) == 0) FileLockParts::WriteAll(fd, OwnLockInfo());
      return tkTaken;
    }
    ::close(fd);
  }
  return tkNone;
}

void TFileLock::ReleaseIdentity() {
  if (FIdentityFd < 0) return;
  const QByteArray path = FileLockParts::Encoded(FIdentityLock);
  // Removed while held: a program waiting on it looks again and finds it
  // gone.
  if (FileLockParts::SameInode(FIdentityFd, path)) ::unlink(path.constData());
  ::close(FIdentityFd);
  FIdentityFd = -1;
  FIdentity = {};
  FIdentityLock.clear();
}

void TFileLock::ReleaseBeside() {
  if (FBesideFd < 0) return;
  const QByteArray path = FileLockParts::Encoded(FBesideLock);
  // A lock another computer's program took over after asking its user is
  // its own.
  if (FileLockParts::SameInode(FBesideFd, path)) ::unlink(path.constData());
  ::close(FBesideFd);
  FBesideFd = -1;
}

TFileLock::~TFileLock() {
  ReleaseBeside();
  ReleaseIdentity();
}

void TFileLock::Follow() {
  const TIdentity identity = IdentityOf(FFileName);
  if (FIdentityFd >= 0 && identity == FIdentity) return;
  ReleaseIdentity();
  TakeIdentity(FFileName);
}

bool TFileLock::Holds(const QString& FileName) const {
  if (FIdentityFd < 0) return false;
  const TIdentity identity = IdentityOf(FileName);
  return identity.Known && identity == FIdentity;
}

std::unique_ptr<TFileLock> TFileLock::Claim(const QString& FileName, TFileUse Use, QString& Why) {
  Why.clear();
  std::unique_ptr<TFileLock> lock(new TFileLock(FileName));
  if (lock->TakeIdentity(FileName) == tkHeld) {
    Why = HeldText(FileName);
    return nullptr;
  }
  const QString lockName = LockFileName(FileName);
  const QByteArray path = FileLockParts::Encoded(lockName);
  // A few rounds: another program may take or let go of the lock file
  // between a look at it and what is done about it.
  for (int round = 0; round < 4; ++round) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      // Held before it says who holds it: a program that finds it held
      // and empty waits for no question.
      ::flock(fd, LOCK_EX | LOCK_NB);
      FileLockParts::WriteAll(fd, OwnLockInfo());
      lock->FBesideLock = lockName;
      lock->FBesideFd = fd;
      return lock;
    }
    // No lock file can be made there (a folder that cannot be written, a
    // full disk): the other lock holds the file alone.
    if (errno != EEXIST) return lock;
    const FileLockParts::TFound found = FileLockParts::Inspect(path);
    if (found.Gone) continue;
    const bool here = found.Info.Valid && FileLockParts::ThisComputer(found.Info);
    enum { vRefuse, vTakeOver, vAsk } verdict = vAsk;
    switch (found.Probe) {
      case FileLockParts::TFound::pHeld:
        // A live program holds it: of this computer, or one whose lock
        // reaches here (a network file system) and says nothing of itself.
        verdict = found.Info.Valid && !here ? vAsk : vRefuse;
        break;
      case FileLockParts::TFound::pFree:
        verdict = here && FileLockParts::ProcessGone(found.Info) ? vTakeOver : vAsk;
        break;
      case FileLockParts::TFound::pUnknown:
        // A file system without flock: the process number alone tells.
        verdict = !here ? vAsk : FileLockParts::ProcessGone(found.Info) ? vTakeOver : vRefuse;
        break;
    }
    if (verdict == vRefuse) {
      Why = HeldText(FileName);
      return nullptr;
    }
    if (verdict == vAsk &&
        MessageDlg(FileLockParts::AskText(FileName, lockName, found, Use), mtWarning, {mbYes, mbNo}, mbNo) != mrYes)
      return nullptr;
    switch (FileLockParts::RemoveIfSame(path, found, found.Probe == FileLockParts::TFound::pHeld)) {
      case FileLockParts::rmRemoved:
      case FileLockParts::rmChanged:
        break;
      case FileLockParts::rmCannot:
        // Not ours to remove (another user's, in a folder that keeps
        // them): the file is used without a lock beside it.
        return lock;
    }
  }
  Why = HeldText(FileName);
  return nullptr;
}
