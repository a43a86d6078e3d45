// What tells one file on the disk from another, and from itself before any
// change to it: its device and inode (another file put in its place, also by
// a rename, is another file), its size and its times of change. A file
// written over within the same tick of the system's clock, to the same size,
// is not told apart.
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
  bool operator==(const TFileMark&) const = default;
  // The mark of FileName as it stands now; not Known when it cannot be
  // found.
  static TFileMark Of(const QString& FileName);
};
