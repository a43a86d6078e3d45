// Imports a plain text file of numbers into any editable list: one record a
// line, the fields separated by blanks or tabs, "." the decimal point.
// Descendants read other line layouts by replacing ImportLine.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "core/ImportData.h"

class IListEdit;

class TFileImportText : public IImportData {
 public:
  TFileImportText(const QString& AFileName, IListEdit* ADataList, IUpdateUIPtr AUpdateUI);
  ~TFileImportText() override;

  // Appends a record for every line that reads, after the list's last
  // record, reporting progress by the position in the file. False (after an
  // error message) when the file cannot be opened. Blank lines are passed
  // over; lines that do not read store nothing and are listed in one warning
  // at the end, with the list's reason for the first value it refused. An error while reading raises after the file is closed and
  // the reporter finalised.
  bool Import(const IUpdateUIPtr& UdpateUI) override;

  // Line numbers (from 1) of the lines the last import could not read.
  const std::vector<int>& FailedLines() const { return FFailedLines; }
  // An import that Flag cancels (nullptr: none) stops at the next line by
  // raising ECancelled, after the file is closed and the reporter finalised;
  // the list's import then takes back what was read.
  void SetCancel(const std::atomic<bool>* Flag) { FCancel = Flag; }

 protected:
  // Reads CurrentLine() into record Index (from 1) of DataList. True when a
  // record was stored; False for a line that holds no record, after
  // reporting it with LineFailed() when it should have held one.
  virtual bool ImportLine(int Index, IListEdit& DataList);
  // The text of the line being imported, without its line end.
  const QString& CurrentLine() const { return FLine; }
  // Marks the current line as one that could not be read.
  void LineFailed();
  // Stores Values as fields 0, 1, ... of record Index in the general number
  // form. When storing raises, a record the call appended is taken out
  // again, the line is marked as failed and the answer is False.
  bool StoreRecord(int Index, IListEdit& DataList, const std::vector<double>& Values);

  QString FileName;
  IListEdit* DataList;
  IUpdateUIPtr UpdateUI;

 private:
  QString FLine;
  const std::atomic<bool>* FCancel = nullptr;
  int FLineNumber = 0;
  bool FLineFailed = false;
  std::vector<int> FFailedLines;
  // The message of the first value the list refused, and its line.
  QString FFirstRefusal;
  int FFirstRefusalLine = 0;
};
