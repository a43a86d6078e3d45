#include "core/ListArrayDouble.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"

TListArrayDouble::TListArrayDouble(int AValCount) : FValCount(std::max(AValCount, 0)) {}

QString TListArrayDouble::GetDataHeading(int) const { return QStringLiteral("Value"); }

bool TListArrayDouble::Insert(int Index) {
  TListEdit<TArrayDouble>::Insert(Index, TArrayDouble(static_cast<size_t>(FValCount), 0.0));
  return true;
}

bool TListArrayDouble::InsertRecord(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  return Insert(Index);
}

QString TListArrayDouble::EdtToString(int Record, int Field) {
  if (Record < 1 || Record > Count() || Field < 0 || Field >= FValCount) return QString();
  const TArrayDouble& row = Items(Record - 1);
  if (Field >= static_cast<int>(row.size())) return QString();
  return FormatFloat(QStringLiteral("#,##0"), row[static_cast<size_t>(Field)]);
}

void TListArrayDouble::EdtToValue(int Record, int Field, const QString& Text) {
  if (Record < 1 || Field < 0 || Field >= FValCount) return;
  double value = 0;
  // Read before any row is added, so a mistyped cell leaves the table as it was.
  if (!TryStrToFloat(RemoveChars(Text, QString(LocaleFormatSettings().ThousandSeparator)), value))
    throw EConvertError(QStringLiteral("Invalid data was entered."));
  while (Count() < Record) Add(TArrayDouble(static_cast<size_t>(FValCount), 0.0));
  TArrayDouble& row = Items(Record - 1);
  // A stored row may be shorter than the table is wide.
  if (Field >= static_cast<int>(row.size())) row.resize(static_cast<size_t>(Field) + 1, 0.0);
  row[static_cast<size_t>(Field)] = value;
}

QString TListArrayDouble::ClipboardLineText(QChar Separator, int Index) {
  QString text;
  const TArrayDouble& row = Items(Index);
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) text += Separator;
    text += FormatFloat(QStringLiteral("#,##0.000"), row[i]);
  }
  return text + QStringLiteral("\r\n");
}

TUndoPtr TListArrayDouble::ClipboardPasteLineText(int Index, const QString& Text) {
  if (Index < 0) return nullptr;
  const bool append = Index >= Count();
  while (Count() <= Index) Add(TArrayDouble(static_cast<size_t>(FValCount), 0.0));
  TArrayDouble& row = Items(Index);
  if (static_cast<int>(row.size()) < FValCount) row.resize(static_cast<size_t>(FValCount), 0.0);
  QString line = Text;
  for (int j = 0; j < FValCount && HasDigit(line); ++j) {
    const double value = ExtractFloat(line);
    if (!std::isnan(value)) row[static_cast<size_t>(j)] = value;
  }
  if (!append) return nullptr;
  return std::static_pointer_cast<TUndo>(GetUndo(UndoActionInsert, Index, nullptr));
}

void TListArrayDouble::StreamData(TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (const TArrayDouble& row : *this) {
      Stream.WriteValue(static_cast<int32_t>(row.size()));
      for (double value : row) Stream.WriteValue(value);
    }
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, sizeof(int32_t), QStringLiteral("table row"));
  // Rows are kept only once read whole, so a cut stream adds no partial row.
  std::vector<TArrayDouble> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const auto values = Stream.ReadAs<int32_t>();
    CheckStoredCount(Stream, values, sizeof(double), QStringLiteral("table value"));
    TArrayDouble row(static_cast<size_t>(values));
    if (values > 0) Stream.ReadBuffer(row.data(), static_cast<int64_t>(values) * sizeof(double));
    rows.push_back(std::move(row));
  }
  for (TArrayDouble& row : rows) Add(std::move(row));
}
