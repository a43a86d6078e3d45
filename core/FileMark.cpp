#include "core/FileMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

// Named: the library's sources are compiled in batches.
namespace FileMarkParts {

int64_t Nanoseconds(const timespec& Time) { return static_cast<int64_t>(Time.tv_sec) * 1000000000 + Time.tv_nsec; }

int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

void SetStatus(TFileMark& Mark, const struct stat& Info) {
  Mark.Known = true;
  Mark.Device = static_cast<uint64_t>(Info.st_dev);
  Mark.Inode = static_cast<uint64_t>(Info.st_ino);
  Mark.Size = static_cast<int64_t>(Info.st_size);
  Mark.Modified = Nanoseconds(Info.st_mtim);
  Mark.Changed = Nanoseconds(Info.st_ctim);
}

// The folded 128-bit product.
inline uint64_t Mix(uint64_t A, uint64_t B) {
  const unsigned __int128 r = static_cast<unsigned __int128>(A) * B;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

inline uint64_t Rotate(uint64_t Value, int Bits) { return (Value << Bits) | (Value >> (64 - Bits)); }

// Four lanes, each taking 16 bytes of every 64 through a folded product and
// carrying its state through a rotation and an odd multiplier (so a product
// of 0 never wipes what came before). The lanes run side by side: the
// digest goes about as fast as the bytes come from the page cache.
class TDigest {
 public:
  static constexpr int64_t Block = 64;

  // Whole blocks; Count is a multiple of Block.
  void Blocks(const uint8_t* Data, int64_t Count) {
    for (int64_t at = 0; at < Count; at += Block) {
      uint64_t w[8];
      std::memcpy(w, Data + at, sizeof w);
      for (int i = 0; i < 4; ++i)
        FLane[i] = Rotate(FLane[i] ^ Mix(w[2 * i] ^ Keys[2 * i], w[2 * i + 1] ^ Keys[2 * i + 1]), 23) * Odd[i];
    }
    FCount += Count;
  }

  // The bytes after the last whole block, then the digest.
  uint64_t Finish(const uint8_t* Data, int64_t Count) {
    if (Count > 0) {
      uint8_t last[Block] = {};
      std::memcpy(last, Data, static_cast<std::size_t>(Count));
      Blocks(last, Block);
      FCount += Count - Block;
    }
    uint64_t h = Mix(static_cast<uint64_t>(FCount) ^ 0x9e3779b97f4a7c15ull, 0xd6e8feb86659fd93ull);
    for (const uint64_t lane : FLane) h = Mix(h ^ lane, 0xa0761d6478bd642full) + 0xe7037ed1a0b428dbull;
    h ^= h >> 31;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 29);
  }

 private:
  static constexpr uint64_t Keys[8] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                                       0x589965cc75374cc3ull, 0x1d8e4e27c47d124full, 0x9e3779b97f4a7c15ull,
                                       0xbf58476d1ce4e5b9ull, 0x2545f4914f6cdd1dull};
  static constexpr uint64_t Odd[4] = {0x9fb21c651e98df25ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                                      0xd6e8feb86659fd93ull};
  uint64_t FLane[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull, 0x082efa98ec4e6c89ull};
  int64_t FCount = 0;
};

// Reads Fd whole from its start into the digest; false on a read error.
bool DigestFile(int Fd, uint64_t& Digest) {
  constexpr int64_t Buffer = int64_t{1} << 20;
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[Buffer]);
  TDigest digest;
  int64_t offset = 0;
  for (;;) {
    // The buffer filled whole but at the end: only the last piece has a
    // part block.
    int64_t filled = 0;
    while (filled < Buffer) {
      const ssize_t n = ::pread(Fd, buffer.get() + filled, static_cast<size_t>(Buffer - filled), offset + filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      filled += n;
    }
    offset += filled;
    if (filled < Buffer) {
      const int64_t whole = filled / TDigest::Block * TDigest::Block;
      digest.Blocks(buffer.get(), whole);
      Digest = digest.Finish(buffer.get() + whole, filled - whole);
      return true;
    }
    digest.Blocks(buffer.get(), Buffer);
  }
}

}  // namespace FileMarkParts

using FileMarkParts::TDigest;

uint64_t TFileMark::DigestOf(const uint8_t* Data, int64_t Count) {
  TDigest digest;
  const int64_t whole = Count / TDigest::Block * TDigest::Block;
  digest.Blocks(Data, whole);
  return digest.Finish(Data + whole, Count - whole);
}

TFileMark TFileMark::Of(const QString& FileName) {
  TFileMark mark;
  if (FileName.isEmpty()) return mark;
  mark.Taken = FileMarkParts::Now();
  struct stat info {};
  if (::stat(QFile::encodeName(FileName).constData(), &info) != 0) return mark;
  FileMarkParts::SetStatus(mark, info);
  return mark;
}

TFileMark TFileMark::WithBytes(const QString& FileName) {
  if (FileName.isEmpty()) return {};
  const QByteArray name = QFile::encodeName(FileName);
  // A file changed while it is read is read again, a few times.
  for (int attempt = 0; attempt < 3; ++attempt) {
    TFileMark mark;
    mark.Taken = FileMarkParts::Now();
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Of(FileName);
    struct stat before {
    }, after{};
    uint64_t digest = 0;
    const bool read = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && FileMarkParts::DigestFile(fd, digest) &&
                      ::fstat(fd, &after) == 0;
    ::close(fd);
    if (!read) return Of(FileName);
    FileMarkParts::SetStatus(mark, before);
    TFileMark end;
    FileMarkParts::SetStatus(end, after);
    if (!(end == mark)) continue;
    mark.Digested = true;
    mark.Digest = digest;
    return mark;
  }
  return Of(FileName);
}

bool TFileMark::Racy() const {
  // Local file systems stamp files from the kernel's coarse clock, a tick
  // of up to 10 ms; a file system that keeps whole seconds (FAT keeps
  // two) shows no fraction in either time.
  const bool wholeSeconds = Modified % 1000000000 == 0 && Changed % 1000000000 == 0;
  const int64_t tick = wholeSeconds ? int64_t{2000000000} : int64_t{20000000};
  return Taken - std::max(Modified, Changed) < tick;
}

bool TFileMark::ChangedOnDisk(const QString& FileName) {
  const TFileMark now = Of(FileName);
  if (!now.Known) return Known;
  if (!Digested) return !(now == *this);
  if (now.Size != Size) return true;
  if (now == *this && !Racy()) return false;
  const TFileMark again = WithBytes(FileName);
  if (!again.Digested || again.Size != Size || again.Digest != Digest) return true;
  *this = again;
  return false;
}
