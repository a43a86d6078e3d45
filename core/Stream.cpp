/*
 * Moves bytes to and from memory or a file. The file stream shares one buffer between reading and
 * writing: FBufStart is the file offset of its first byte, FBufLen the number of bytes it holds
 * and FBufPos the place in it, so the stream stands at FBufStart + FBufPos. FDirty marks bytes not
 * yet written, which must go down before the buffer is refilled or moved. Reads use the handle's
 * own offset, tracked in FFilePos, while writes name theirs. Callers that must know whether their
 * data was written have to call Close, as the destructor swallows the error.
 */
#include "core/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Exceptions.h"

namespace {
// Reads errno, so it must run before any other call can change it.
QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }
}  // namespace

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count <= 0) return;
  if (Read(buffer, count) != count) throw EReadError(QStringLiteral("Stream read error: the data ends early."));
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count <= 0) return;
  if (Write(buffer, count) != count) throw EWriteError(QStringLiteral("Stream write error."));
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // Seek may leave the position past the end; nothing is available there and Read answers 0.
  const int64_t available = std::max<int64_t>(0, Size() - FPosition);
  const int64_t n = std::clamp<int64_t>(count, 0, available);
  if (n > 0) std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (FPosition == Size()) {
    // Appending, the way every stored list is written: the vector grows by
    // doubling and the bytes are copied once, without zeroing them first.
    FData.insert(FData.end(), bytes, bytes + count);
  } else {
    // Writing past the end fills the gap with zeros: with 4 bytes stored and the position at 6,
    // writing 2 bytes gives a size of 8, with bytes 4 and 5 zero.
    if (end > Size()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, bytes, static_cast<size_t>(count));
  }
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = FPosition;
  if (origin == TSeekOrigin::soEnd) base = Size();
  const int64_t target = base + offset;
  if (target < 0) throw EStreamError(QStringLiteral("Stream seek error: position before the start."));
  FPosition = target;
  return FPosition;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::SetSize(int64_t size) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  FPosition = std::min(FPosition, Size());
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  FData.resize(static_cast<size_t>(file.Size()));
  file.ReadBuffer(FData.data(), Size());
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const QString& fileName) {
  TFileStream file(fileName, TFileMode::fmCreate);
  file.WriteBuffer(FData.data(), Size());
  // Closed explicitly so that a failed write throws here; the destructor would hide it.
  file.Close();
}

// The buffer has at least one byte, since a read into an empty one would look like the end of the
// file.
TFileStream::TFileStream(const QString& fileName, TFileMode mode, int64_t bufferSize)
    : FFileName(fileName), FBuffer(static_cast<size_t>(std::max<int64_t>(bufferSize, 1))) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case TFileMode::fmCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case TFileMode::fmOpenRead:
      flags |= O_RDONLY;
      break;
    case TFileMode::fmOpenReadWrite:
      flags |= O_RDWR;
      break;
  }
  const QByteArray path = fileName.toLocal8Bit();
  FHandle = ::open(path.constData(), flags, 0666);
  if (FHandle < 0) {
    const QString verb = mode == TFileMode::fmCreate ? QStringLiteral("create") : QStringLiteral("open");
    throw EFileError(QStringLiteral("Cannot %1 file \"%2\". %3").arg(verb, fileName, SystemError()));
  }
  struct stat info {};
  // Opening a folder for reading succeeds on Linux, so it has to be recognised here. The handle is
  // closed before the throw because no destructor runs for an object whose constructor fails.
  if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFileError(QStringLiteral("Cannot open file \"%1\". It is a folder.").arg(fileName));
  }
  FSize = info.st_size;
}

TFileStream::~TFileStream() {
  if (FHandle < 0) return;
  try {
    FlushWrite();
  } catch (...) {
    // A destructor cannot report; callers that need the data call Close().
  }
  ::close(FHandle);
}

// Keeps the position while emptying the buffer: FBufStart 4096 with FBufPos 100 becomes 4196 with
// 0. Unwritten bytes would be lost, so callers make sure that the buffer is not dirty.
void TFileStream::DropReadBuffer() {
  FBufStart += FBufPos;
  FBufLen = 0;
  FBufPos = 0;
}

// Once the limit has been hit with WriteLimitKills on, later writes, syncs and truncations fail
// too. It sets errno because RaiseWriteError builds its message from it.
bool TFileStream::KilledByLimit() {
  if (!(WriteLimitKills.load() && FWriteLimitReached.load())) return false;
  errno = EIO;
  return true;
}

// Writes as pwrite does, but only as many bytes as WriteLimit still allows; a negative limit means
// none. With 100 left, a request for 150 writes 100 and the caller's loop asks again for 50, which
// then fails. Callers therefore have to handle short writes.
int64_t TFileStream::LimitedWrite(int Handle, const uint8_t* Data, int64_t Count, int64_t Offset) {
  const int64_t limit = WriteLimit.load();
  if (limit < 0) return ::pwrite(Handle, Data, static_cast<size_t>(Count), Offset);
  if (KilledByLimit()) return -1;
  int64_t take = std::min(Count, limit);
  // A piece of up to 8 bytes goes down whole or not at all unless WriteLimitTears is set: with 5
  // left, a write of 8 fails without writing a byte.
  if (Count <= 8 && take < Count && !WriteLimitTears.load()) take = 0;
  if (take > 0) {
    const ssize_t n = ::pwrite(Handle, Data, static_cast<size_t>(take), Offset);
    if (n < 0) return -1;
    WriteLimit = limit - n;
    return n;
  }
  FWriteLimitReached = true;
  errno = WriteLimitKills.load() ? EIO : ENOSPC;
  return -1;
}

void TFileStream::RaiseWriteError() {
  const QString reason = SystemError();
  // Only the first reason is kept; the exception carries the current one.
  if (FWriteError.isEmpty()) FWriteError = reason;
  throw EWriteError(QStringLiteral("Could not write to \"%1\". %2").arg(FFileName, reason), reason);
}

void TFileStream::FlushWrite() {
  if (!FDirty) return;
  // Written where the buffer stands, without moving the handle: a store
  // that writes a few stretches here and there makes one call for each.
  int64_t written = 0;
  while (written < FBufLen) {
    const int64_t n = LimitedWrite(FHandle, FBuffer.data() + written, FBufLen - written, FBufStart + written);
    if (n < 0) {
      // An interrupted call wrote nothing, so the same stretch is tried again.
      if (errno == EINTR) continue;
      RaiseWriteError();
    }
    if (DiskObserver) DiskObserver(TDiskEvent::Write, FBufStart + written, FBuffer.data() + written, n);
    written += n;
  }
  // Cleared only when all bytes are down. After a failure the buffer stays dirty, and the next
  // flush writes it again from its start to the same offsets.
  FDirty = false;
}

void TFileStream::Flush() {
  // Taken before the write, so that the emptied buffer starts again at the stream's position. A
  // clean buffer loses its read-ahead bytes here too.
  const int64_t pos = FBufStart + FBufPos;
  FlushWrite();
  FBufStart = pos;
  FBufLen = 0;
  FBufPos = 0;
}

void TFileStream::Sync() {
  if (FHandle < 0) return;
  Flush();
  if (KilledByLimit()) RaiseWriteError();
  // EINVAL and EROFS mean that the file does not support syncing, not that data was lost.
  if (SyncOnClose && ::fsync(FHandle) != 0 && errno != EINVAL && errno != EROFS) RaiseWriteError();
  if (DiskObserver) DiskObserver(TDiskEvent::Sync, 0, nullptr, 0);
}

void TFileStream::Close() {
  if (FHandle < 0) return;
  // When this throws, the handle stays open and the destructor closes it later.
  Sync();
  if (::close(FHandle) != 0) {
    // Forgotten before the throw, so that the destructor does not close the same number again.
    FHandle = -1;
    RaiseWriteError();
  }
  FHandle = -1;
}

bool TFileStream::Refill() {
  if (FDirty) Flush();
  DropReadBuffer();
  // Reading straight on needs no seek, and pwrite leaves the handle's offset alone. Only a jump of
  // the stream's position makes the two differ.
  if (FFilePos != FBufStart) {
    if (::lseek(FHandle, FBufStart, SEEK_SET) < 0) return false;
    FFilePos = FBufStart;
  }
  ssize_t n;
  do {
    n = ::read(FHandle, FBuffer.data(), FBuffer.size());
  } while (n < 0 && errno == EINTR);
  // The end of the file and a read error both answer false.
  if (n <= 0) return false;
  FFilePos += n;
  FBufLen = n;
  return true;
}

int TFileStream::ReadByteRefill() {
  if (FHandle < 0 || !Refill()) return -1;
  return FBuffer[static_cast<size_t>(FBufPos++)];
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (FHandle < 0 || count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  // Pending bytes reach the file first; the loop then starts with an empty buffer at the position
  // after them.
  if (FDirty) Flush();
  while (done < count) {
    if (FBufPos < FBufLen) {
      const int64_t n = std::min(count - done, FBufLen - FBufPos);
      std::memcpy(out + done, FBuffer.data() + FBufPos, static_cast<size_t>(n));
      FBufPos += n;
      done += n;
      continue;
    }
    if (!Refill()) break;
  }
  return done;
}

// Appends to Line without clearing it, so the caller empties it between lines. The text
// "a\r\nb\rc" gives a, b and c, and the call after that answers false.
bool TFileStream::ReadLine(QByteArray& Line) {
  if (FHandle < 0) return false;
  if (FBufPos >= FBufLen && !Refill()) return false;
  for (;;) {
    const uint8_t* start = FBuffer.data() + FBufPos;
    const uint8_t* end = FBuffer.data() + FBufLen;
    const uint8_t* p = start;
    while (p < end && *p != '\n' && *p != '\r') ++p;
    // A line longer than the rest of the buffer is gathered piece by piece, one for each refill.
    Line.append(reinterpret_cast<const char*>(start), p - start);
    FBufPos += p - start;
    if (p < end) {
      ++FBufPos;
      if (*p == '\r' && PeekByte() == '\n') ++FBufPos;
      return true;
    }
    // The last line of a file may end without a line end.
    if (!Refill()) return true;
  }
}

void TFileStream::Truncate(int64_t size) {
  if (FHandle < 0) return;
  const int64_t position = FBufStart + FBufPos;
  // Pending bytes written after the cut would make the file grow again, and read-ahead bytes could
  // come from the part cut off. The position is kept even when it lies past the new end.
  Flush();
  if (KilledByLimit() || ::ftruncate(FHandle, std::max<int64_t>(size, 0)) != 0) RaiseWriteError();
  if (DiskObserver) DiskObserver(TDiskEvent::Truncate, std::max<int64_t>(size, 0), nullptr, 0);
  FSize = std::max<int64_t>(size, 0);
  FBufStart = position;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (FHandle < 0 || count <= 0) return 0;
  // Dropping the read-ahead bytes makes the buffer start at the stream's position, so a dirty
  // buffer holds only bytes that were written to the stream.
  if (!FDirty && FBufLen > 0) DropReadBuffer();
  const auto* in = static_cast<const uint8_t*>(buffer);
  // What would fill the buffer goes down at once, not copied through it.
  if (count >= static_cast<int64_t>(FBuffer.size())) {
    // Earlier bytes go down first, and FBufStart then equals the position the direct write starts
    // from.
    Flush();
    for (int64_t written = 0; written < count;) {
      const int64_t n = LimitedWrite(FHandle, in + written, count - written, FBufStart + written);
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseWriteError();
      }
      if (DiskObserver) DiskObserver(TDiskEvent::Write, FBufStart + written, in + written, n);
      written += n;
    }
    FBufStart += count;
    FSize = std::max(FSize, FBufStart);
    return count;
  }
  int64_t done = 0;
  const int64_t capacity = static_cast<int64_t>(FBuffer.size());
  while (done < count) {
    // A full buffer is written only when more bytes follow. With a capacity of 4096 and FBufPos at
    // 4000, a write of 200 copies 96, flushes, and copies the other 104 to the start.
    if (FBufPos >= capacity) Flush();
    const int64_t n = std::min(count - done, capacity - FBufPos);
    std::memcpy(FBuffer.data() + FBufPos, in + done, static_cast<size_t>(n));
    FBufPos += n;
    FBufLen = std::max(FBufLen, FBufPos);
    FDirty = true;
    done += n;
  }
  // Counts the bytes still waiting in the buffer as part of the file.
  FSize = std::max(FSize, FBufStart + FBufPos);
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t current = FBufStart + FBufPos;
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = current + offset;
  if (origin == TSeekOrigin::soEnd) target = Size() + offset;
  if (target < 0) throw EStreamError(QStringLiteral("Stream seek error: position before the start."));
  if (target == current) return current;
  // Stay within the buffer when we can.
  if (!FDirty && target >= FBufStart && target <= FBufStart + FBufLen) {
    // With FBufStart 1000 and FBufLen 500, targets from 1000 to 1500 need no new read. A dirty
    // buffer does not take this way, as its bytes are flushed before the position moves.
    FBufPos = target - FBufStart;
    return target;
  }
  Flush();
  // Only the position is noted, and it may lie past the end; the file itself is not touched until
  // the next read or write.
  FBufStart = target;
  return target;
}

