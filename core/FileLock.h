// A file held by this program while a window has it open or writes it, so
// that no other window of the program, on this computer or another one,
// opens or writes it meanwhile. Two locks stand for it:
// - On this computer, the file itself by its identity (device, inode and
//   the time it was made): every name that leads to it, a hard link in any
//   folder or a bind mount, is held with it. The lock is the system's own
//   (flock) on a file named after that identity in the user's runtime
//   folder ($XDG_RUNTIME_DIR, else /tmp/vesk-td-<uid>), which every program
//   of the user finds whatever name it opened the file by; the system lets
//   go of it when the program ends in whatever way, so no crash strands it.
// - For other computers and users (a shared, copied or synchronised
//   folder), a lock file beside the file under its name (".<name>.lock")
//   saying who holds it, in the layout QLockFile reads and writes (process,
//   program, host, machine and boot, a line each; older versions of the
//   program read it so), itself held with flock while it stands.
// A lock beside the file that is held (flock) by a program of this computer
// refuses the file. One whose program is shown gone (the process ended, the
// computer started again since) is taken over without asking. Any other
// (made on another computer, empty or unreadable, or naming a process that
// runs but holds no lock of it) cannot be shown to belong to a live program
// of this computer: the user is asked, with the host and process it names,
// whether to use the file anyway; Yes takes the lock over.
// A folder where no lock file can be made, or a runtime folder that cannot
// be used, holds the file with the other lock alone.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

// What a program claims a file for: the question asked over a lock that no
// live program can be shown to hold ends "Open it anyway?" or "Write to it
// anyway?".
enum TFileUse : uint8_t { fuOpen, fuWrite };

class TFileLock {
 public:
  // What a lock file beside a file says (QLockFile's layout: the process
  // number, the program's name, the host name, then from Qt 5.11 the
  // machine's and the boot's unique ids, a line each). Valid when it names
  // a process (a number above 0) and a host.
  struct TLockInfo {
    bool Valid = false;
    int64_t Pid = 0;
    QString Program;
    QString Host;
    QByteArray Machine;
    QByteArray Boot;
  };
  static TLockInfo ReadLockInfo(const QByteArray& Bytes);
  // What this program writes into a lock file it makes.
  static QByteArray OwnLockInfo();

  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // FileName held for this program, or nullptr: with Why set (HeldText)
  // when a live program of this computer holds it, with Why empty when the
  // user chose not to use it. May ask the user (through the platform
  // layer). The file need not exist yet: its identity is then held once it
  // does (Follow).
  static std::unique_ptr<TFileLock> Claim(const QString& FileName, TFileUse Use, QString& Why);
  // The message of a file held by a live program of this computer.
  static QString HeldText(const QString& FileName);
  // The lock file beside FileName (symbolic links resolved).
  static QString LockFileName(const QString& FileName);
  // The runtime folder's lock file of the identity of FileName; empty when
  // FileName does not exist or no runtime folder can be used.
  static QString IdentityLockName(const QString& FileName);

  const QString& FileName() const { return FFileName; }
  // The file now under the name is held (a save that put a new file in its
  // place, a file made since the claim): the identity lock moves to it.
  // Nothing when another program holds that identity.
  void Follow();
  // FileName leads to the file this lock holds by its identity.
  bool Holds(const QString& FileName) const;

 private:
  struct TIdentity {
    bool Known = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Birth = 0;
    bool operator==(const TIdentity&) const = default;
  };
  static TIdentity IdentityOf(const QString& FileName);
  static QString IdentityLockName(const TIdentity& Identity);
  enum TTake { tkTaken, tkHeld, tkNone };
  // The identity lock of FileName's file: taken, held by another program,
  // or none to take.
  TTake TakeIdentity(const QString& FileName);
  void ReleaseIdentity();
  void ReleaseBeside();

  explicit TFileLock(QString AFileName) : FFileName(std::move(AFileName)) {}

  QString FFileName;
  TIdentity FIdentity;
  QString FIdentityLock;
  int FIdentityFd = -1;
  QString FBesideLock;
  int FBesideFd = -1;
};
