// The versioned stream convention: one StreamData routine per persistent
// object serves reading and writing, told the direction and the file version.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/Stream.h"

class IUpdateUI;

enum TModeRW : uint8_t { rwRead = 0, rwWrite = 1 };

// The version of a stored file: major.minor, compared major first.
struct TFileVersion {
  int32_t Major = 1;
  int32_t Minor = 27;

  static constexpr int32_t CurrentMajor = 1;
  static constexpr int32_t CurrentMinor = 27;

  static constexpr TFileVersion Create(int32_t AMajorVersion, int32_t AMinorVersion) {
    return TFileVersion{AMajorVersion, AMinorVersion};
  }
  // The current version, 1.27.
  static constexpr TFileVersion Create() { return TFileVersion{CurrentMajor, CurrentMinor}; }
  void Initialise() { *this = Create(); }
  void SetVersion(int32_t MajorVersion, int32_t MinorVersion) {
    Major = MajorVersion;
    Minor = MinorVersion;
  }
  void Invalidate() { Major = Minor = -1; }
  bool Valid() const { return Major > 0 && Minor >= 0; }
  QString ToString() const { return QStringLiteral("%1.%2").arg(Major).arg(Minor); }

  friend constexpr auto operator<=>(const TFileVersion& a, const TFileVersion& b) {
    if (a.Major != b.Major) return a.Major <=> b.Major;
    return a.Minor <=> b.Minor;
  }
  friend constexpr bool operator==(const TFileVersion& a, const TFileVersion& b) = default;
};

constexpr TFileVersion CurrentFileVersion() { return TFileVersion::Create(); }

class IStreamData {
 public:
  virtual ~IStreamData() = default;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
};

// Objects that report progress while they stream.
class IStreamDataUpdateUI {
 public:
  virtual ~IStreamDataUpdateUI() = default;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                          const std::shared_ptr<IUpdateUI>& UpdateUI) = 0;
};

// Stored strings: an Int32 count of UTF-16 code units, then one byte per
// character (version 1.7 and later) or the UTF-16 code units (older files).
// A count that is negative or runs past the end of the stream raises
// EReadError: the data is corrupt or truncated.
void ReadStreamString(TFileVersion Version, QString& S, TStream& Stream);
void WriteStreamString(TFileVersion Version, const QString& S, TStream& Stream);
// The single-byte layout regardless of version (file headers).
void ReadAnsiString(QString& S, TStream& Stream);
void WriteAnsiString(const QString& S, TStream& Stream);

inline void StreamString(TModeRW Action, TFileVersion Version, TStream& Stream, QString& S) {
  if (Action == rwRead)
    ReadStreamString(Version, S, Stream);
  else
    WriteStreamString(Version, S, Stream);
}

// Reads or writes one number, Boolean (one byte) or enumeration ordinal.
template <class T>
void StreamValue(TModeRW Action, TStream& Stream, T& Value) {
  static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "stream numbers, Booleans and enumerations");
  if (Action == rwRead)
    Stream.ReadValue(Value);
  else
    Stream.WriteValue(Value);
}

// Raises EReadError when a stored count of items of itemSize bytes cannot fit
// in what is left of the stream.
void CheckStoredCount(TStream& Stream, int64_t Count, int64_t ItemSize, const QString& What);
