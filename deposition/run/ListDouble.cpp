/*
 * Converts between stored doubles and the text of a grid or the clipboard. Grid records count from
 * 1 while list and clipboard indexes count from 0, so the cell methods subtract one. Cell text has
 * no decimals and clipboard text three, so a value copied out and pasted back can lose digits.
 */
#include "deposition/run/ListDouble.h"

#include <algorithm>
#include <cmath>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/ListTextHelpers.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"

TListDouble::TListDouble() = default;

TListDouble::~TListDouble() { TList<double>::Clear(); }

void TListDouble::Initialise() { TList<double>::Clear(); }

QString TListDouble::GetDataHeading(int) const { return QStringLiteral("Value"); }

IUndoPtr TListDouble::GetUndo(int, int, const TOnUndo&) { return nullptr; }

bool TListDouble::Insert(int Index) {
  if (Index < 0 || Index > Count()) return false;
  TListEdit<double>::Insert(Index, 0.0);
  return true;
}

bool TListDouble::InsertRecord(int Index) {
  // Insert would take the count as an append; refusing it here means an empty list gains no row
  // this way.
  if (Index < 0 || Index >= Count()) return false;
  return Insert(Index);
}

QString TListDouble::EdtToString(int Record, int) {
  if (Record > Count()) return QString();
  return FormatFloat(QStringLiteral("#,##0"), Items(Record - 1));
}

void TListDouble::EdtToValue(int Record, int, const QString& Text) {
  if (Record < 1) return;
  while (Count() < Record) Add(0.0);
  // Parsed into a local, so the throw below leaves the cell as it was.
  double value = 0;
  // The locale's thousand separator, which a decimal comma never is.
  if (!TryStrToFloat(RemoveChars(Text, QString(LocaleFormatSettings().ThousandSeparator)), value))
    throw EConvertError(QStringLiteral("Invalid data was entered."));
  Items(Record - 1) = value;
}

QString TListDouble::ClipboardLineText(QChar, int Index) {
  return FormatFloat(QStringLiteral("#,##0.000"), Items(Index)) + QStringLiteral("\r\n");
}

QString TListDouble::ClipboardCopyText() const {
  QString text;
  for (double value : *this) text += FormatFloat(QStringLiteral("#,##0.000"), value) + QStringLiteral("\r\n");
  return text;
}

void TListDouble::ClipboardPaste(int Index, const QString& Text) {
  if (Index < 0 || Index > Count()) GenericList::RaiseIndex(Index, Count());
  for (QString line : ClipboardTextLines(Text)) {
    if (!HasDigit(line)) continue;
    const double value = ExtractFloat(line);
    if (std::isnan(value)) continue;
    // The check on entry and the single step per value keep Index at or below the count. Pasting 5
    // and 7 at index 1 of two values overwrites the second, then appends 7.
    if (Index == Count())
      Add(value);
    else
      Items(Index) = value;
    ++Index;
  }
}

void TListDouble::ClipboardCopy() { Platform().SetClipboardText(ClipboardCopyText()); }

TUndoPtr TListDouble::ClipboardPaste(int Index, const QString& Text, const TOnUndo&) {
  ClipboardPaste(Index, Text);
  return nullptr;
}

void TListDouble::SortAscending() {
  // NaN compares false with everything, so a plain less-than would give the sort no consistent
  // order; the second clause puts numbers before NaN and leaves two NaNs equal.
  Sort([](const double& a, const double& b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
}

std::vector<double> TListDouble::VaueArray() const { return ToVector(); }
