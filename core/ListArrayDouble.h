// A list of rows of Doubles of a fixed width, edited in a grid and through
// the clipboard like a model list: the valid time windows of the flow
// boundaries (start, end) and other small tables of value ranges.
//
// Rows made by the list have ValCount values; rows read from a stream keep
// the length they were stored with, so a reader of a row checks its length.
#pragma once

#include <QString>
#include <vector>

#include "core/ListEdit.h"

using TArrayDouble = std::vector<double>;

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

  // Int32 row count; per row an Int32 value count and that many Doubles. No
  // file version. Reading appends the rows read to those held; counts are
  // checked against the bytes left.
  void StreamData(TModeRW Action, TStream& Stream);

 private:
  int FValCount;
};
