// Seekable binary streams: the memory stream and the buffered file stream
// every persistent object reads from and writes to.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "stored layouts are little-endian");

enum class TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes; returns how many were read.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  int64_t BytesLeft() { return Size() - Position(); }

  // Read or write exactly count bytes; a short read raises EReadError, a
  // short write EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  template <class T>
  void ReadValue(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::is_same_v<T, bool>) {
      uint8_t byte = 0;
      ReadBuffer(&byte, 1);
      value = byte != 0;
    } else {
      ReadBuffer(&value, sizeof(T));
    }
  }
  template <class T>
  T ReadAs() {
    T value{};
    ReadValue(value);
    return value;
  }
  template <class T>
  void WriteValue(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::is_same_v<T, bool>) {
      const uint8_t byte = value ? 1 : 0;
      WriteBuffer(&byte, 1);
    } else {
      WriteBuffer(&value, sizeof(T));
    }
  }
};

// A stream held in memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }

  void Clear();
  void SetSize(int64_t size);
  const std::vector<uint8_t>& Bytes() const { return FData; }
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName);

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

enum class TFileMode : uint8_t {
  fmCreate,         // create or truncate, read and write
  fmOpenRead,       // existing file, read only
  fmOpenReadWrite,  // existing file, read and write
};

// A file stream with a read/write buffer (32 KB unless told otherwise).
class TFileStream : public TStream {
 public:
  static constexpr int64_t DefaultBufferSize = 32 * 1024;

  TFileStream(const QString& fileName, TFileMode mode, int64_t bufferSize = DefaultBufferSize);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The size found when the file was opened, grown by what this stream wrote
  // since: the file is not asked again.
  int64_t Size() override { return FSize; }

  // Readers of text and tags take one byte at a time: these stay in the
  // buffer and reach the file only when it is used up.
  // The next byte, or -1 at the end of the file.
  int ReadByte() {
    if (FBufPos < FBufLen) return FBuffer[static_cast<size_t>(FBufPos++)];
    return ReadByteRefill();
  }
  // The next byte without taking it, or -1 at the end of the file.
  int PeekByte() {
    if (FBufPos < FBufLen) return FBuffer[static_cast<size_t>(FBufPos)];
    const int byte = ReadByteRefill();
    if (byte >= 0) --FBufPos;
    return byte;
  }
  // Appends the bytes up to the next line end (CR LF, LF or CR) to Line and
  // takes the line end too. False, with nothing taken, at the end of the file.
  bool ReadLine(QByteArray& Line);
  // Cuts the file (or extends it with zeros) to size bytes; the position
  // stays where it was.
  void Truncate(int64_t size);

  // Writes buffered data to the file; raises EWriteError when that fails.
  void Flush();
  // Flushes, asks the system to put the data on disk (unless SyncOnClose is
  // off), and closes the file.
  void Close();
  // Flushes and asks the system to put the data on disk (unless SyncOnClose
  // is off): what was written before reaches the disk before what follows.
  void Sync();
  // On for the program. Fuzz targets, which write thousands of scratch files
  // a second, turn it off.
  static inline std::atomic<bool> SyncOnClose{true};
  const QString& FileName() const { return FFileName; }
  // The system's reason for the first write to this file that failed
  // ("No space left on device"); empty while none failed. Callers that turn
  // a failure into their own message keep the reason.
  const QString& WriteError() const { return FWriteError; }

  // Test hook for a full disk or a kill part-way through writing. While
  // WriteLimit is not negative, the bytes written to any file count against
  // it; the write that passes it puts only the bytes within it on disk and
  // fails as a full disk does (ENOSPC). With WriteLimitKills the program is
  // taken as killed at that byte: every later write, cut and sync of any file
  // fails too, so the disk keeps what it held at that moment. A write of at
  // most 8 bytes lands whole or not at all, as a disk sector takes it,
  // unless WriteLimitTears: then part of it lands, as when the power fails
  // while the disk writes it.
  static inline std::atomic<int64_t> WriteLimit{-1};
  static inline std::atomic<bool> WriteLimitKills{false};
  static inline std::atomic<bool> WriteLimitTears{false};
  // Whether the limit was reached since it was last set.
  static bool WriteLimitReached() { return FWriteLimitReached.load(); }
  static void SetWriteLimit(int64_t Bytes, bool Kills, bool Tears = false) {
    WriteLimitKills = Kills;
    WriteLimitTears = Tears;
    FWriteLimitReached = false;
    WriteLimit = Bytes;
  }
  static void ClearWriteLimit() { SetWriteLimit(-1, false); }

  // Test hook for a power cut: told, in order, every write that reached a
  // file (its offset and bytes), every cut (the new size in Offset) and
  // every forcing to the disk (whether or not SyncOnClose lets it reach
  // the system), so that a test can lay any part of what followed the
  // last forcing over what the disk held then.
  enum class TDiskEvent : uint8_t { Write, Truncate, Sync };
  static inline std::function<void(TDiskEvent Event, int64_t Offset, const uint8_t* Data, int64_t Count)>
      DiskObserver;

 private:
  void FlushWrite();
  void DropReadBuffer();
  // The write of Count bytes at Offset of the handle under the test limit:
  // the bytes written, or -1 with errno set.
  static int64_t LimitedWrite(int Handle, const uint8_t* Data, int64_t Count, int64_t Offset);
  // False (errno set) once the test limit took the program as killed.
  static bool KilledByLimit();
  [[noreturn]] void RaiseWriteError();
  static inline std::atomic<bool> FWriteLimitReached{false};
  // Refills the buffer from the current position (flushing written data
  // first); False at the end of the file.
  bool Refill();
  int ReadByteRefill();

  QString FFileName;
  int FHandle = -1;
  std::vector<uint8_t> FBuffer;
  int64_t FFilePos = 0;      // position of the file handle
  int64_t FBufStart = 0;     // file position of FBuffer[0]
  int64_t FBufLen = 0;       // valid bytes in the buffer
  int64_t FBufPos = 0;       // position within the buffer
  int64_t FSize = 0;         // size of the file, with what is buffered
  bool FDirty = false;       // the buffer holds unwritten data
  QString FWriteError;
};
