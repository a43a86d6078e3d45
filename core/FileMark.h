// What tells one file on the disk from another, and from itself before any
// change to it: its device and inode (another file put in its place, also by
// a rename, is another file), its size and its times of change.
//
// A mark taken with the file's bytes (WithBytes) also keeps their digest,
// so that a change of the file's metadata alone is not taken for a change of
// what it holds: a mode changed and back, its access time, the same bytes
// copied back over it or moved into its place all move its change time.
// Where the status moved but not the size, or where the mark was taken so
// soon after the file's last change that a write within the same tick of
// the file system's clock would leave the status as it was, the bytes are
// read again and their digest compared (ChangedOnDisk).
#pragma once

#include <QString>
#include <cstdint>

struct TFileMark {
  bool Known = false;
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t Modified = 0;
  int64_t Changed = 0;
  // The system's clock (nanoseconds) just before the status was read.
  int64_t Taken = 0;
  // Taken with the bytes: their digest (DigestOf).
  bool Digested = false;
  uint64_t Digest = 0;

  // The same file with the same status (identity, size and times); when the
  // mark was taken and the digest aside.
  bool operator==(const TFileMark& Other) const {
    return Known == Other.Known && Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
           Modified == Other.Modified && Changed == Other.Changed;
  }
  // The same file (device and inode), whatever it holds.
  bool SameFile(const TFileMark& Other) const {
    return Known && Other.Known && Device == Other.Device && Inode == Other.Inode;
  }

  // The status of FileName as it stands now; not Known when it cannot be
  // found.
  static TFileMark Of(const QString& FileName);
  // The status and the digest of FileName's bytes, read whole (the status
  // that of the file read, unchanged while it was read). Not Digested when
  // the file cannot be read or kept changing while it was read.
  static TFileMark WithBytes(const QString& FileName);

  // FileName no longer holds the bytes this mark was taken of: it is gone,
  // another size, or (read again where the status alone cannot tell, see
  // above) other bytes. A mark taken without the bytes compares the status
  // alone. When the bytes are found the same, the mark takes the status as
  // it stands, so that the next call reads nothing.
  bool ChangedOnDisk(const QString& FileName);

  // Whether a change within the same tick of the file system's clock as the
  // file's last change could leave the status this mark keeps.
  bool Racy() const;

  // The 64-bit digest of Count bytes (a chain of 4 lanes of 128-bit
  // multiplications; not for security).
  static uint64_t DigestOf(const uint8_t* Data, int64_t Count);
};
