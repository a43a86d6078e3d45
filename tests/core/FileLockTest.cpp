// Files held by the program: a lock beside the file that a live program of
// this computer holds refuses it; one whose program is shown gone is taken
// over; any other is the user's to take over, asked with the host and
// process it names. Every name of a file held (hard links in any folder,
// symbolic links) is held with it, and a lock the system held for a program
// that was killed holds nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "core/FileLock.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace FileLockTest {

void Write(const QString& File, const QByteArray& Bytes) {
  QFile out(File);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(out.write(Bytes), Bytes.size());
}

// A lock as another program of this process's computer holds it: open, and
// held with flock.
class THeldFile {
 public:
  explicit THeldFile(const QString& File) {
    FFd = ::open(QFile::encodeName(File).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(FFd, 0);
    EXPECT_EQ(::flock(FFd, LOCK_EX | LOCK_NB), 0);
  }
  ~THeldFile() { ::close(FFd); }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

 private:
  int FFd = -1;
};

QByteArray Host() { return QSysInfo::machineHostName().toUtf8(); }

// A process number no process has (beyond the system's largest).
constexpr int64_t Gone = 4194305;

QByteArray LockText(int64_t Pid, const QByteArray& HostName, const QByteArray& Machine, const QByteArray& Boot) {
  return QByteArray::number(Pid) + "\nvesk-td\n" + HostName + '\n' + Machine + '\n' + Boot + '\n';
}

class FileLock : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  QStringList Asked() {
    QStringList texts;
    for (const TAskedDialog& asked : Scripted().Asked()) texts << asked.Text;
    return texts;
  }
  TTempDir Dir;
};

// One row per lock found beside the file: what it says and whether a
// program holds it. Asked rows are answered No (nothing claimed, the lock
// left as it was), then Yes (the lock taken over: it says this program's
// process, and goes when the program lets go).
TEST_F(FileLock, EachLockBesideTheFile) {
  enum TOutcome { oTaken, oAsked, oRefused };
  const QByteArray machine = QSysInfo::machineUniqueId();
  const QByteArray boot = QSysInfo::bootUniqueId();
  const QString file = Dir.File(QStringLiteral("basin.vsk"));
  const QString lockName = Dir.File(QStringLiteral(".basin.vsk.lock"));
  const QString held = QStringLiteral("The file \"basin.vsk\" is open in another window of the program.");
  const QString unknown = QStringLiteral(
      "The file \"basin.vsk\" seems to be open, but its lock file \".basin.vsk.lock\" cannot tell who holds it. Open "
      "it anyway?");
  const auto openOn = [](const QString& OnHost, int64_t Pid) {
    return QStringLiteral("The file \"basin.vsk\" seems to be open on %1 (process %2). Open it anyway?")
        .arg(OnHost)
        .arg(Pid);
  };
  const int64_t parent = ::getppid();
  struct TCase {
    const char* Name;
    QByteArray Content;
    bool Held;  // a program holds the lock file (flock)
    TOutcome Outcome;
    QString Text;  // asked or refused with
  };
  const TCase cases[] = {
      {"none", {}, false, oTaken, {}},
      {"left by a program of this computer that ended (older layout)",
       QByteArray::number(Gone) + "\nvesk-td\n" + Host() + '\n',
       false,
       oTaken,
       {}},
      {"left by a program of this computer that ended", LockText(Gone, Host(), machine, boot), false, oTaken, {}},
      {"left before this computer started again",
       LockText(parent, Host(), machine, "started-before"),
       false,
       oTaken,
       {}},
      {"a process of this computer runs under its number but holds no lock", LockText(parent, Host(), machine, boot),
       false, oAsked, openOn(QString::fromUtf8(Host()), parent)},
      {"held by a program of this computer", LockText(parent, Host(), machine, boot), true, oRefused, held},
      {"held while it is being written (empty)", "", true, oRefused, held},
      {"made on another computer (a copied or synchronised folder)", "4321\nvesk-td\nsurvey-laptop\n", false, oAsked,
       openOn(QStringLiteral("survey-laptop"), 4321)},
      {"made on another computer, held over a network file system", LockText(77, "survey-laptop", "m2", "b2"), true,
       oAsked, openOn(QStringLiteral("survey-laptop"), 77)},
      // Without machine ids computers are told apart by their names alone.
      {"another computer of the same name", LockText(Gone, Host(), "another-machine", "another-boot"), false,
       machine.isEmpty() ? oTaken : oAsked, machine.isEmpty() ? QString() : openOn(QString::fromUtf8(Host()), Gone)},
      {"empty", QByteArray(""), false, oAsked, unknown},
      {"garbage", QByteArray("\x8f\x00\xff\x12\nzz\n\n", 8), false, oAsked, unknown},
      {"no process number", "-5\nvesk-td\n" + Host() + '\n', false, oAsked, unknown},
      {"no host", QByteArray::number(Gone) + "\nvesk-td\n\n", false, oAsked, unknown},
  };
  Write(file, "project");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool present = std::string(c.Name) != "none";
    const std::vector<TModalResult> answers =
        c.Outcome == oAsked ? std::vector<TModalResult>{mrNo, mrYes} : std::vector<TModalResult>{mrNone};
    for (const TModalResult answer : answers) {
      SCOPED_TRACE(answer);
      Scripted().Reset();
      QFile::remove(lockName);
      if (present) Write(lockName, c.Content);
      std::optional<THeldFile> holder;
      if (c.Held) holder.emplace(lockName);
      if (answer != mrNone) Scripted().Answer(answer);
      QString why;
      std::unique_ptr<TFileLock> lock = TFileLock::Claim(file, fuOpen, why);
      const bool taken = c.Outcome == oTaken || answer == mrYes;
      EXPECT_EQ(lock != nullptr, taken);
      EXPECT_EQ(Asked(), c.Outcome == oAsked ? QStringList{c.Text} : QStringList());
      EXPECT_EQ(why, c.Outcome == oRefused ? c.Text : QString());
      if (taken) {
        EXPECT_EQ(ReadFileBytes(lockName), TFileLock::OwnLockInfo());
        holder.reset();
        lock.reset();
        EXPECT_FALSE(QFileInfo::exists(lockName)) << "let go of";
      } else {
        EXPECT_EQ(ReadFileBytes(lockName), c.Content) << "left as it was";
      }
    }
  }
  QFile::remove(lockName);
}

// Claimed to be written, the question says so; a link standing as the lock
// file is taken for a lock that says nothing: taken over, the link goes
// and what it leads to stays.
TEST_F(FileLock, AskedToWriteAndALinkAsTheLock) {
  const QString file = Dir.File(QStringLiteral("basin.res"));
  const QString lockName = Dir.File(QStringLiteral(".basin.res.lock"));
  const QString other = Dir.File(QStringLiteral("notes.txt"));
  Write(other, "kept");
  ASSERT_TRUE(QFile::link(other, lockName));
  Scripted().Answer(mrYes);
  QString why;
  std::unique_ptr<TFileLock> lock = TFileLock::Claim(file, fuWrite, why);
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(Asked(), QStringList{QStringLiteral("The file \"basin.res\" seems to be open, but its lock file "
                                                "\".basin.res.lock\" cannot tell who holds it. Write to it anyway?")});
  EXPECT_FALSE(QFileInfo(lockName).isSymLink());
  EXPECT_EQ(ReadFileBytes(other), QByteArray("kept"));
  Scripted().Reset();
  // Taken over in turn by a program of another computer (asked there).
  ASSERT_TRUE(QFile::remove(lockName));
  Write(lockName, "4321\nvesk-td\nsurvey-laptop\n");
  lock.reset();
  EXPECT_EQ(ReadFileBytes(lockName), QByteArray("4321\nvesk-td\nsurvey-laptop\n"))
      << "a lock another computer took over is not this program's to remove";
  QFile::remove(lockName);
}

// The lock Qt's own QLockFile writes is read as this program writes its own,
// and one that QLockFile holds refuses the file.
TEST_F(FileLock, QtsLockFilesAreRead) {
  const QString file = Dir.File(QStringLiteral("basin.vsk"));
  Write(file, "project");
  QLockFile qt(TFileLock::LockFileName(file));
  ASSERT_TRUE(qt.tryLock(0));
  const TFileLock::TLockInfo info = TFileLock::ReadLockInfo(ReadFileBytes(TFileLock::LockFileName(file)));
  EXPECT_TRUE(info.Valid);
  EXPECT_EQ(info.Pid, ::getpid());
  EXPECT_EQ(info.Host, QSysInfo::machineHostName());
  EXPECT_EQ(info.Machine, QSysInfo::machineUniqueId());
  EXPECT_EQ(info.Boot, QSysInfo::bootUniqueId());
  const TFileLock::TLockInfo own = TFileLock::ReadLockInfo(TFileLock::OwnLockInfo());
  EXPECT_EQ(own.Pid, info.Pid);
  EXPECT_EQ(own.Host, info.Host);
  EXPECT_EQ(own.Boot, info.Boot);
  QString why;
  EXPECT_EQ(TFileLock::Claim(file, fuOpen, why), nullptr);
  EXPECT_EQ(why, TFileLock::HeldText(file));
  EXPECT_TRUE(Asked().isEmpty());
  qt.unlock();
  EXPECT_NE(TFileLock::Claim(file, fuOpen, why), nullptr);
}

// A file is held by what it is, not by its name: a hard link in its folder
// or another, and a symbolic link to it, are held with it (their own locks
// beside them are free); a copy is another file. Once let go of, every name
// can be claimed.
TEST_F(FileLock, EveryNameOfAFileHeldIsHeld) {
  ASSERT_TRUE(QDir(Dir.Path()).mkpath(QStringLiteral("a")));
  ASSERT_TRUE(QDir(Dir.Path()).mkpath(QStringLiteral("b")));
  const QString file = Dir.File(QStringLiteral("a/basin.vsk"));
  Write(file, "project");
  const QString sameFolder = Dir.File(QStringLiteral("a/copy of basin.vsk"));
  const QString otherFolder = Dir.File(QStringLiteral("b/basin.vsk"));
  const QString symbolic = Dir.File(QStringLiteral("b/shortcut.vsk"));
  const QString copy = Dir.File(QStringLiteral("b/copy.vsk"));
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(sameFolder).constData()), 0);
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(otherFolder).constData()), 0);
  ASSERT_TRUE(QFile::link(file, symbolic));
  ASSERT_TRUE(QFile::copy(file, copy));
  QString why;
  std::unique_ptr<TFileLock> lock = TFileLock::Claim(file, fuOpen, why);
  ASSERT_NE(lock, nullptr);
  ASSERT_FALSE(TFileLock::IdentityLockName(file).isEmpty()) << "no runtime folder for the identity locks";
  for (const QString& name : {sameFolder, otherFolder, symbolic}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(lock->Holds(name));
    EXPECT_EQ(TFileLock::Claim(name, fuOpen, why), nullptr);
    EXPECT_EQ(why, TFileLock::HeldText(name));
  }
  EXPECT_FALSE(lock->Holds(copy));
  EXPECT_NE(TFileLock::Claim(copy, fuOpen, why), nullptr);
  EXPECT_TRUE(Asked().isEmpty());
  lock.reset();
  for (const QString& name : {file, sameFolder, otherFolder, symbolic}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_NE(TFileLock::Claim(name, fuOpen, why), nullptr);
  }
}

// A bind mount of a file held, seen by a second process in a mount
// namespace of its own (so nothing is mounted for anyone else), is the same
// file: that process's claim through the mount is refused.
TEST_F(FileLock, ABindMountOfAFileHeldIsHeld) {
  const QString file = Dir.File(QStringLiteral("basin.vsk"));
  const QString mountPoint = Dir.File(QStringLiteral("mounted.vsk"));
  Write(file, "project");
  Write(mountPoint, "");
  QString why;
  const std::unique_ptr<TFileLock> lock = TFileLock::Claim(file, fuOpen, why);
  ASSERT_NE(lock, nullptr);
  enum TChild { cRefused = 0, cClaimed = 1, cCannotMount = 77 };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const QByteArray from = QFile::encodeName(file);
    const QByteArray to = QFile::encodeName(mountPoint);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
      ::_exit(cCannotMount);
    QString childWhy;
    const bool refused = TFileLock::Claim(mountPoint, fuOpen, childWhy) == nullptr &&
                         childWhy == TFileLock::HeldText(mountPoint);
    ::_exit(refused ? cRefused : cClaimed);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == cCannotMount) GTEST_SKIP() << "no mount namespace can be made here";
  EXPECT_EQ(WEXITSTATUS(status), cRefused) << "the file claimed through its bind mount";
}

// The identity lock is the system's: held by another program it refuses the
// file; the one a killed program left (its file stands, no program holds
// it) holds nothing.
TEST_F(FileLock, AnIdentityLockHoldsOnlyWhileItsProgramLives) {
  const QString file = Dir.File(QStringLiteral("basin.vsk"));
  Write(file, "project");
  const QString identity = TFileLock::IdentityLockName(file);
  ASSERT_FALSE(identity.isEmpty());
  QString why;
  {
    THeldFile other(identity);
    EXPECT_EQ(TFileLock::Claim(file, fuOpen, why), nullptr);
    EXPECT_EQ(why, TFileLock::HeldText(file));
  }
  ASSERT_TRUE(QFileInfo::exists(identity));
  std::unique_ptr<TFileLock> lock = TFileLock::Claim(file, fuOpen, why);
  EXPECT_NE(lock, nullptr);
  EXPECT_TRUE(Asked().isEmpty());
  lock.reset();
  EXPECT_FALSE(QFileInfo::exists(identity)) << "let go of";
}

// A file saved in its place (a new file renamed over it) or made after the
// claim is held once the lock follows it: before, a hard link to the new
// file in another folder is free, after, it is held.
TEST_F(FileLock, TheLockFollowsTheFileWrittenUnderItsName) {
  ASSERT_TRUE(QDir(Dir.Path()).mkpath(QStringLiteral("b")));
  const QString file = Dir.File(QStringLiteral("basin.res"));
  const QString link = Dir.File(QStringLiteral("b/basin.res"));
  QString why;
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed);
    QFile::remove(file);
    QFile::remove(link);
    if (existed) Write(file, "the run before");
    std::unique_ptr<TFileLock> lock = TFileLock::Claim(file, fuWrite, why);
    ASSERT_NE(lock, nullptr);
    const QString saving = file + QStringLiteral(".saving");
    Write(saving, "this run");
    ASSERT_EQ(std::rename(QFile::encodeName(saving).constData(), QFile::encodeName(file).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(lock->Holds(link));
    EXPECT_NE(TFileLock::Claim(link, fuOpen, why), nullptr);
    lock->Follow();
    EXPECT_TRUE(lock->Holds(link));
    EXPECT_EQ(TFileLock::Claim(link, fuOpen, why), nullptr);
    EXPECT_EQ(why, TFileLock::HeldText(link));
  }
  EXPECT_TRUE(Asked().isEmpty());
}

}  // namespace FileLockTest
