/*
 * Splits pasted text into lines, asks the user what an import does with existing data, picks the
 * CSV separator and opens files for export. The functions keep no state of their own: the import
 * question goes through Platform() and the separators come from FormatSettings(). A dismissed
 * question or a failed open comes back as a plain return value that the caller has to check.
 */
#include "core/ListTextHelpers.h"

#include <vector>

#include "core/IList.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"

QStringList ClipboardTextLines(const QString& Text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype size = Text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = Text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines << Text.mid(start, i - start);
    // CR LF counts as one line end: in "a\r\nb" the CR at 1 closes "a", the LF is skipped and
    // start becomes 3. Without the skip an empty line would appear between them.
    if (c == QLatin1Char('\r') && i + 1 < size && Text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < size) lines << Text.mid(start);
  return lines;
}

int AskDataImportAction(bool NewData) {
  TTaskDialogParams params;
  params.Caption = QStringLiteral("Import Data");
  params.Title = QStringLiteral("Data Exists");
  params.Text = QStringLiteral("What would you like to do with the existing data?");
  params.Type = mtCustom;
  params.CommandLinks = true;
  params.Buttons = {
      {QStringLiteral("Retain data"), static_cast<TModalResult>(ImportActionAppend),
       QStringLiteral("Append new data to the end of the list")},
      {QStringLiteral("Delete data without undo"), static_cast<TModalResult>(ImportActionDeleteWithoutUndo),
       QStringLiteral("You won't be able to undo the delete operation")},
      {QStringLiteral("Delete data with undo"), static_cast<TModalResult>(ImportActionDeleteWithUndo),
       QStringLiteral("You will be able to undo the delete operation")}};
  if (NewData)
    params.Buttons.push_back({QStringLiteral("Generate new data structure(s)"), static_cast<TModalResult>(ImportActionNewData),
                              QStringLiteral("You will generate new data structures during the data import")});
  params.Buttons.push_back(
      {QStringLiteral("Cancel"), static_cast<TModalResult>(ImportActionCancel), QStringLiteral("Cancel the data import")});
  params.DefaultResult = static_cast<TModalResult>(ImportActionCancel);
  const int answer = Platform().TaskDialog(params).Result;
  // Any result that is not an offered choice becomes a cancel, so callers need to handle only
  // ImportAction values; the new-data answer counts only when its button was shown.
  switch (answer) {
    case ImportActionAppend:
    case ImportActionDeleteWithUndo:
    case ImportActionDeleteWithoutUndo: return answer;
    case ImportActionNewData: return NewData ? answer : ImportActionCancel;
    default: return ImportActionCancel;
  }
}

QChar CSVSeparator() {
  const TFormatSettings& settings = FormatSettings();
  if (settings.ListSeparator != settings.DecimalSeparator && !settings.ListSeparator.isNull())
    return settings.ListSeparator;
  // Reached when the list separator is unset or equals the decimal separator, where a value such
  // as 1,5 would split into two fields.
  return settings.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
}

QString FileNotAccessibleText() {
  return QStringLiteral("The file could not be accessed; please ensure that it is not open.");
}

bool OpenExportFile(TTextFile& File, const QString& FileName) {
  if (File.OpenWrite(FileName)) return true;
  MessageDlg(FileNotAccessibleText(), mtError, {mbOK});
  return false;
}
