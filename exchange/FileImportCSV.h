// Imports a comma-separated text file into any editable list: one row per
// line, the line's fields the row's columns.
//
// Fields are separated by the locale's list separator (a comma; a semicolon
// where the comma is the decimal separator) and may be quoted ("1,5" with a
// comma decimal separator; "" inside quotes is one quote). Numbers are read
// with the locale's decimal separator. A first line without any digit is a
// heading and is passed over; so are lines whose fields are all blank.
// Fields missing or blank at the end of a line leave those columns unset, and
// fields beyond the list's columns are ignored. A line with any other field
// that is not a number (a blank field before a number, text, an unclosed
// quote) stores nothing and is reported with its line number after the
// import.
#pragma once

#include <QString>
#include <vector>

#include "core/FileImportText.h"

class TFileImportCSV : public TFileImportText {
 public:
  using TFileImportText::TFileImportText;

  // The fields of one line; False when a quote is not closed or is followed
  // by something other than the separator.
  static bool SplitFields(const QString& Line, QChar Separator, std::vector<QString>& Fields);

 protected:
  bool ImportLine(int Index, IListEdit& DataList) override;

 private:
  bool FFirstLineRead = false;
  bool FRecordLineSeen = false;
};
