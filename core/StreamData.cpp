/*
 * Reads and writes length-prefixed texts and checks stored counts against the bytes left in the
 * stream. The file version picks the text layout, one byte or two per character. Both text readers
 * share one count check, which runs before they allocate.
 */
#include "core/StreamData.h"

#include <QByteArray>
#include <vector>

#include "core/Exceptions.h"
#include "core/SysUtils.h"

namespace {

constexpr TFileVersion kSingleByteVersion = TFileVersion::Create(1, 7);

int32_t ReadCount(TStream& Stream, int64_t bytesPerChar) {
  int32_t count = 0;
  Stream.ReadValue(count);
  if (count < 0)
    throw EReadError(QStringLiteral("The data is corrupt: a stored text has a negative length (%1).").arg(count));
  // The check comes before the caller's allocation, so a corrupt length cannot ask for gigabytes.
  // The product is taken in 64 bits: 2,000,000,000 characters of 2 bytes would overflow 32.
  if (static_cast<int64_t>(count) * bytesPerChar > Stream.BytesLeft())
    throw EReadError(QStringLiteral("The data is corrupt or truncated: a stored text of %1 characters runs past the "
                                    "end of the data.")
                         .arg(count));
  return count;
}

}  // namespace

void CheckStoredCount(TStream& Stream, int64_t Count, int64_t ItemSize, const QString& What) {
  if (Count < 0)
    throw EReadError(QStringLiteral("The data is corrupt: the %1 count is negative (%2).").arg(What).arg(Count));
  // Dividing the bytes left, rather than multiplying Count, cannot overflow: with 10 bytes left
  // and items of 4, a Count of 2 passes and 3 fails. With an ItemSize of zero or less only the
  // sign of Count is checked.
  if (ItemSize > 0 && Count > Stream.BytesLeft() / ItemSize)
    throw EReadError(QStringLiteral("The data is corrupt or truncated: %1 %2 cannot fit in the rest of the data.")
                         .arg(Count)
                         .arg(What));
}

void ReadAnsiString(QString& S, TStream& Stream) {
  const int32_t count = ReadCount(Stream, 1);
  QByteArray bytes(count, Qt::Uninitialized);
  Stream.ReadBuffer(bytes.data(), count);
  S = FromAnsi(bytes);
}

void WriteAnsiString(const QString& S, TStream& Stream) {
  const QByteArray bytes = ToAnsi(S);
  Stream.WriteValue(static_cast<int32_t>(bytes.size()));
  Stream.WriteBuffer(bytes.constData(), bytes.size());
}

void ReadStreamString(TFileVersion Version, QString& S, TStream& Stream) {
  if (Version >= kSingleByteVersion) {
    ReadAnsiString(S, Stream);
    return;
  }
  const int32_t count = ReadCount(Stream, 2);
  std::vector<char16_t> units(static_cast<size_t>(count));
  Stream.ReadBuffer(units.data(), static_cast<int64_t>(count) * 2);
  S = QString(reinterpret_cast<const QChar*>(units.data()), count);
}

void WriteStreamString(TFileVersion Version, const QString& S, TStream& Stream) {
  if (Version >= kSingleByteVersion) {
    WriteAnsiString(S, Stream);
    return;
  }
  Stream.WriteValue(static_cast<int32_t>(S.size()));
  Stream.WriteBuffer(S.utf16(), static_cast<int64_t>(S.size()) * 2);
}
