// What a power cut may leave of a file, for the result-file tests: the calls
// a program made on it (every write with its bytes, every cut, every forcing
// to the disk), logged through TFileStream's observer, and the file as the
// disk may hold it when the power goes after any of them. Up to a forcing
// the disk holds what was written; of what followed, any part: whole write
// calls, or 4 KiB pieces of them (the disk's pages), landed or not in any
// order, one of them torn part-way, and the file's new room either not
// grown or grown with what did not land read as zeros.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Stream.h"

namespace DiskImages {

using TEvent = TFileStream::TDiskEvent;

struct TCall {
  TEvent Event = TEvent::Write;
  // A write's offset; a cut's new size.
  int64_t Offset = 0;
  // A write's bytes.
  QByteArray Bytes;
};

// Logs the calls made on every file while it lives, and asks the system to
// force nothing to the disk meanwhile. The test writes one file meanwhile.
class TLog {
 public:
  TLog() {
    TFileStream::SyncOnClose = false;
    TFileStream::DiskObserver = [this](TEvent Event, int64_t Offset, const uint8_t* Data, int64_t Count) {
      if (Stopped) return;
      TCall call{Event, Offset, {}};
      if (Event == TEvent::Write) call.Bytes = QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Count));
      Calls.push_back(std::move(call));
      if (OnCall) OnCall(Calls.back());
    };
  }
  ~TLog() {
    TFileStream::DiskObserver = nullptr;
    TFileStream::SyncOnClose = true;
  }
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  // The calls after the first Count are no longer logged.
  void StopAfter(std::size_t Count) {
    Calls.resize(std::min(Calls.size(), Count));
    Stopped = true;
  }

  std::vector<TCall> Calls;
  // Told each call as it is logged (on the thread that made it).
  std::function<void(const TCall&)> OnCall;
  bool Stopped = false;
};

// A write's bytes laid at Offset, the file grown with zeros as needed.
inline void Lay(QByteArray& File, int64_t Offset, const char* Data, int64_t Count) {
  if (Count <= 0) return;
  if (File.size() < Offset + Count) File.resize(static_cast<qsizetype>(Offset + Count), '\0');
  std::memcpy(File.data() + Offset, Data, static_cast<std::size_t>(Count));
}

// The file once the calls [From, To) reached the disk in order over File.
inline QByteArray Apply(const std::vector<TCall>& Calls, std::size_t From, std::size_t To, QByteArray File = {}) {
  for (std::size_t i = From; i < To && i < Calls.size(); ++i) {
    const TCall& call = Calls[i];
    if (call.Event == TEvent::Write)
      Lay(File, call.Offset, call.Bytes.constData(), call.Bytes.size());
    else if (call.Event == TEvent::Truncate)
      File.resize(static_cast<qsizetype>(call.Offset), '\0');
  }
  return File;
}

// A piece of the calls after a forcing: part of a write (At bytes into it,
// Size bytes), or a cut (Size 0).
struct TPiece {
  std::size_t Call = 0;
  int64_t At = 0;
  int64_t Size = 0;
};
// How much of a piece reached the disk: all of it (Size, or any number for
// a cut), nothing (0), or its first bytes.
using TLanded = std::function<int64_t(const TPiece& Piece)>;

// How the calls after a forcing are cut into pieces.
enum class TPieces { WholeCalls, Pages };
constexpr int64_t PageSize = 4096;

// The file a power cut leaves: Forced (the file at the last forcing, whose
// calls end before From) with what Landed keeps of the calls [From, To)
// and of the first LastBytes of call To (a write cut there). Grown: the
// file's size as the writes and cuts made it reached the disk, room that
// no landed piece filled reading as zeros; otherwise the landed pieces
// alone grow or cut it.
inline QByteArray Image(const std::vector<TCall>& Calls, const QByteArray& Forced, std::size_t From, std::size_t To,
                        int64_t LastBytes, TPieces Pieces, const TLanded& Landed, bool Grown) {
  QByteArray file = Forced;
  int64_t size = Forced.size();
  for (std::size_t i = From; i <= To && i < Calls.size(); ++i) {
    const TCall& call = Calls[i];
    if (call.Event == TEvent::Sync) continue;
    if (call.Event == TEvent::Truncate) {
      if (i == To) break;
      size = call.Offset;
      if (Landed({i, 0, 0}) != 0) file.resize(static_cast<qsizetype>(call.Offset), '\0');
      continue;
    }
    const int64_t count = i == To ? std::min<int64_t>(LastBytes, call.Bytes.size()) : call.Bytes.size();
    if (count <= 0) continue;
    size = std::max(size, call.Offset + count);
    for (int64_t at = 0; at < count;) {
      int64_t end = count;
      if (Pieces == TPieces::Pages) end = std::min(count, (call.Offset + at) / PageSize * PageSize + PageSize - call.Offset);
      const int64_t kept = std::clamp<int64_t>(Landed({i, at, end - at}), 0, end - at);
      Lay(file, call.Offset + at, call.Bytes.constData() + at, kept);
      at = end;
    }
  }
  if (Grown) file.resize(static_cast<qsizetype>(size), '\0');
  return file;
}

}  // namespace DiskImages
