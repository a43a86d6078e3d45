#include "exchange/FileImportCSV.h"

#include <algorithm>

#include "core/IList.h"
#include "core/ListTextHelpers.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"

namespace FileImportCSV {

// The UTF-8 byte-order mark that spreadsheets write at the start of a CSV
// file, as the single-byte code page reads it.
const QString ByteOrderMark = QStringLiteral("\u00EF\u00BB\u00BF");

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

}  // namespace FileImportCSV

bool TFileImportCSV::SplitFields(const QString& Line, QChar Separator, std::vector<QString>& Fields) {
  using FileImportCSV::IsBlank;
  Fields.clear();
  const qsizetype size = Line.size();
  qsizetype i = 0;
  for (;;) {
    qsizetype start = i;
    while (start < size && IsBlank(Line.at(start))) ++start;
    if (start < size && Line.at(start) == QLatin1Char('"')) {
      QString field;
      qsizetype j = start + 1;
      for (;;) {
        if (j >= size) return false;  // the quote is not closed
        const QChar c = Line.at(j++);
        if (c != QLatin1Char('"')) {
          field += c;
        } else if (j < size && Line.at(j) == QLatin1Char('"')) {
          field += c;
          ++j;
        } else {
          break;
        }
      }
      while (j < size && IsBlank(Line.at(j))) ++j;
      if (j < size && Line.at(j) != Separator) return false;
      Fields.push_back(field);
      i = j;
    } else {
      qsizetype j = i;
      while (j < size && Line.at(j) != Separator) ++j;
      Fields.push_back(Line.mid(i, j - i));
      i = j;
    }
    if (i >= size) return true;
    ++i;  // past the separator; a separator at the end gives a last, empty field
  }
}

bool TFileImportCSV::ImportLine(int Index, IListEdit& DataList) {
  QString line = CurrentLine();
  if (!FFirstLineRead) {
    FFirstLineRead = true;
    if (line.startsWith(FileImportCSV::ByteOrderMark)) line.remove(0, FileImportCSV::ByteOrderMark.size());
  }
  std::vector<QString> fields;
  const bool split = SplitFields(line, CSVSeparator(), fields);
  const bool blank = split && std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); });
  if (blank) return false;
  const bool firstLine = !FRecordLineSeen;
  FRecordLineSeen = true;
  if (!split) {
    LineFailed();
    return false;
  }

  // The columns to store: up to the last non-blank field within the list's columns.
  const int columns = std::min(DataList.FieldCount(), static_cast<int>(fields.size()));
  int used = columns;
  while (used > 0 && fields[static_cast<size_t>(used - 1)].trimmed().isEmpty()) --used;
  std::vector<double> values(static_cast<size_t>(used));
  bool allRead = true;
  for (int f = 0; f < used; ++f)
    if (!TryStrToFloat(fields[static_cast<size_t>(f)], values[static_cast<size_t>(f)])) allRead = false;
  if (allRead && used > 0) return StoreRecord(Index, DataList, values);

  // A first line without any digit is the heading line; any other line
  // that does not read is reported, so that no data is dropped unnoticed.
  if (!(firstLine && !HasDigit(line))) LineFailed();
  return false;
}
