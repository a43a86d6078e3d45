// A list of rows of Doubles of a fixed width, edited in a grid and through
// the clipboard like a model list: the valid time windows of the flow
// boundaries (start, end), the permitted elevation bands of a raise and
// other small tables of value ranges; and the operations on arrays of
// Doubles they share (row order, the multiples of a step between two
// values, the stored form of one array).
//
// Rows made by the list have ValCount values; rows read from a stream keep
// the length they were stored with, so a reader of a row checks its length.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/ListEdit.h"
#include "core/StreamData.h"

using TArrayDouble = std::vector<double>;

// The row order: the values in turn, the first that differ deciding (a NaN
// on either side counts as equal); when every value two rows share is equal
// the shorter row goes first. -1, 0 or 1.
int CompareDoubleArray(const TArrayDouble& Left, const TArrayDouble& Right);
// The multiples of Step between Start and End, ascending. With IncludeStart
// (IncludeEnd) the list starts with Start (ends with End), then holds the
// multiples strictly between them; without, it widens to the multiples that
// enclose Start (End). A value within the default tolerance of a multiple
// counts as that multiple. Empty for a Step that is not a positive number
// and for ends that are not finite; EArgumentOutOfRange when the list would
// hold more than MaxIntervalValues values.
TArrayDouble IntervalValues(double Step, double Start, double End, bool IncludeStart, bool IncludeEnd);
constexpr int64_t MaxIntervalValues = 100000000;
// One array: its length (Int32), then every value (Double). Reading appends
// the values read to Values; the length is checked against the bytes left.
void StreamDoubleArray(TArrayDouble& Values, TModeRW Action, TStream& Stream);

class TListArrayDouble : public TListEdit<TArrayDouble> {
 public:
  explicit TListArrayDouble(int AValCount);

  // The number of values of a row the list makes.
  int ValCount() const { return FValCount; }
  // Row Index (from 0); raises EArgumentOutOfRange outside the list.
  const TArrayDouble& GetItem(int Index) const { return Items(Index); }
  // Removes every row.
  virtual void Initialise() { TList<TArrayDouble>::Clear(); }

  QString Descriptor() const override { return QStringLiteral("Value"); }
  int FieldCount() const override { return FValCount; }
  QString GetDataHeading(int Col) const override;
  // Inserts a row of zeros at Index (0 .. Count).
  bool Insert(int Index) override;
  using TListEdit<TArrayDouble>::Insert;
  // Inserts a row of zeros before row Index (from 0); False past the last row.
  bool InsertRecord(int Index) override;
  // Value Field of row Record (from 1) as "#,##0" in the user's locale; empty
  // outside the table.
  QString EdtToString(int Record, int Field) override;
  // Reads Text in the user's locale (thousand separators dropped) into value
  // Field of row Record (from 1), first appending rows of zeros up to Record.
  // Text that is no number raises EConvertError and changes nothing.
  void EdtToValue(int Record, int Field, const QString& Text) override;
  // The row's values as "#,##0.000", joined by Separator, ended by CR LF.
  QString ClipboardLineText(QChar Separator, int Index) override;
  // The numbers of the line, in order, into row Index (a row of zeros is
  // appended when Index is the count); a value without a number left in the
  // line keeps its content. An appended row answers its undo item.
  TUndoPtr ClipboardPasteLineText(int Index, const QString& Text) override;

  // Appends the rows in order, as they are.
  void AddElevationsArray(const std::vector<TArrayDouble>& Rows);
  // Sorts the rows by CompareDoubleArray; rows that compare equal keep no
  // particular order.
  void SortAscending();
  // The values of every row, row after row.
  TArrayDouble ValueArray() const;

  // Int32 row count; per row an Int32 value count and that many Doubles. No
  // file version. Reading appends the rows read to those held; counts are
  // checked against the bytes left.
  void StreamData(TModeRW Action, TStream& Stream);

 private:
  int FValCount;
};
