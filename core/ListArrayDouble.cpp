/*
 * Holds a table of Double rows that can be edited by cell, pasted, sorted and streamed, with
 * helpers for single arrays. FValCount is the width given to new rows, but stored rows keep their
 * own length, so code that touches a cell has to check the row itself and not only the table's
 * width. Editing and pasting add zero rows until the wanted one exists. Reading a stream adds to
 * what is already there, so a caller wanting a fresh table must empty it first.
 */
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

int CompareDoubleArray(const TArrayDouble& Left, const TArrayDouble& Right) {
  // Stored rows keep their length, so the two may differ: only the values
  // both hold are compared, then the lengths.
  const size_t common = std::min(Left.size(), Right.size());
  for (size_t i = 0; i < common; ++i) {
    if (Left[i] > Right[i]) return 1;
    if (Left[i] < Right[i]) return -1;
  }
  if (Left.size() == Right.size()) return 0;
  return Left.size() < Right.size() ? -1 : 1;
}

TArrayDouble IntervalValues(double Step, double Start, double End, bool IncludeStart, bool IncludeEnd) {
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(Step > 0) || !std::isfinite(Step) || !std::isfinite(Start) || !std::isfinite(End)) return {};
  // An included limit is added on its own, so the multiples stay strictly inside it; otherwise
  // they reach out to or past it. Step 5 from 12 to 31 gives 12, 15, 20, 25, 30, 31 with both
  // limits included, and 10 to 35 with neither.
  const double first = IncludeStart ? std::floor(Start / Step) + 1 : std::floor(Start / Step);
  const double last = IncludeEnd ? std::ceil(End / Step) - 1 : std::ceil(End / Step);
  const double multiples = last >= first ? last - first + 1 : 0;
  // Tested while still a Double, before the number is cast and memory is reserved for it.
  if (multiples + 2 > static_cast<double>(MaxIntervalValues))
    throw EArgumentOutOfRange(
        QStringLiteral("An interval of %1 from %2 to %3 gives too many values.").arg(Step).arg(Start).arg(End));
  TArrayDouble values;
  values.reserve(static_cast<size_t>(multiples) + 2);
  // A limit that differs from the neighbouring multiple only by rounding noise is left out, so no
  // value appears twice.
  if (IncludeStart && Start < first * Step && !SameValue(Start, first * Step)) values.push_back(Start);
  for (double k = first; k <= last; ++k) values.push_back(k * Step);
  if (IncludeEnd && End > last * Step && !SameValue(End, last * Step)) values.push_back(End);
  return values;
}

void StreamDoubleArray(TArrayDouble& Values, TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Values.size()));
    for (double value : Values) Stream.WriteValue(value);
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream.ReadAs<int32_t>();
  // The count is checked before the array is resized, so a refused count never sizes anything.
  CheckStoredCount(Stream, count, sizeof(double), QStringLiteral("table value"));
  const size_t start = Values.size();
  Values.resize(start + static_cast<size_t>(count));
  // Reads all values as one block behind those already present, so the writer must put nothing
  // between them.
  if (count > 0) Stream.ReadBuffer(Values.data() + start, static_cast<int64_t>(count) * sizeof(double));
}

// A negative width becomes 0, as it would turn into a huge size when cast for a new row.
TListArrayDouble::TListArrayDouble(int AValCount) : FValCount(std::max(AValCount, 0)) {}

QString TListArrayDouble::GetDataHeading(int) const { return QStringLiteral("Value"); }

bool TListArrayDouble::Insert(int Index) {
  TListEdit<TArrayDouble>::Insert(Index, TArrayDouble(static_cast<size_t>(FValCount), 0.0));
  return true;
}

bool TListArrayDouble::InsertRecord(int Index) {
  // Only the position of an existing row is accepted; Count() itself, which would append, is
  // refused.
  if (Index < 0 || Index >= Count()) return false;
  return Insert(Index);
}

QString TListArrayDouble::EdtToString(int Record, int Field) {
  // Records count from 1 and fields from 0, hence the Record - 1 below.
  if (Record < 1 || Record > Count() || Field < 0 || Field >= FValCount) return QString();
  const TArrayDouble& row = Items(Record - 1);
  // A cell beyond the end of a short row shows as blank, not as zero.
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
  // Has to be noted before the loop below adds rows, after which the index always exists.
  const bool append = Index >= Count();
  while (Count() <= Index) Add(TArrayDouble(static_cast<size_t>(FValCount), 0.0));
  TArrayDouble& row = Items(Index);
  if (static_cast<int>(row.size()) < FValCount) row.resize(static_cast<size_t>(FValCount), 0.0);
  QString line = Text;
  // Relies on ExtractFloat taking each number off the line. An unreadable value keeps the old
  // cell, yet the column still advances, so later values stay in their places.
  for (int j = 0; j < FValCount && HasDigit(line); ++j) {
    const double value = ExtractFloat(line);
    if (!std::isnan(value)) row[static_cast<size_t>(j)] = value;
  }
  // Only an added row gets an undo item here; overwriting an existing row returns null.
  if (!append) return nullptr;
  return std::static_pointer_cast<TUndo>(GetUndo(UndoActionInsert, Index, nullptr));
}

void TListArrayDouble::AddElevationsArray(const std::vector<TArrayDouble>& Rows) {
  for (const TArrayDouble& row : Rows) Add(row);
}

void TListArrayDouble::SortAscending() {
  // CompareDoubleArray lets a NaN equal anything, which is no order a sort
  // may be given (std::sort would then read past the rows); here a NaN goes
  // after every number, which leaves the order of rows without NaN as
  // CompareDoubleArray has it.
  const auto less = [](const TArrayDouble& A, const TArrayDouble& B) {
    const size_t common = std::min(A.size(), B.size());
    for (size_t i = 0; i < common; ++i) {
      const bool nanA = std::isnan(A[i]), nanB = std::isnan(B[i]);
      if (nanA || nanB) {
        // The row 1, 2 sorts before 1, NaN; two NaNs in the same column tie and the next column
        // decides.
        if (nanA != nanB) return nanB;
        continue;
      }
      if (A[i] != B[i]) return A[i] < B[i];
    }
    return A.size() < B.size();
  };
  std::stable_sort(begin(), end(), less);
}

// Joins the rows end to end. Row boundaries are not kept, so an index can be turned back into a
// row only when all rows have equal length.
TArrayDouble TListArrayDouble::ValueArray() const {
  TArrayDouble values;
  for (const TArrayDouble& row : *this) values.insert(values.end(), row.begin(), row.end());
  return values;
}

void TListArrayDouble::StreamData(TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (TArrayDouble& row : *this) StreamDoubleArray(row, rwWrite, Stream);
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream.ReadAs<int32_t>();
  // The smallest stored row is an empty one, which is just its own four-byte count, so that is the
  // size checked per row.
  CheckStoredCount(Stream, count, sizeof(int32_t), QStringLiteral("table row"));
  // Rows are kept only once read whole, so a cut stream adds no partial row.
  std::vector<TArrayDouble> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TArrayDouble row;
    StreamDoubleArray(row, rwRead, Stream);
    rows.push_back(std::move(row));
  }
  for (TArrayDouble& row : rows) Add(std::move(row));
}
