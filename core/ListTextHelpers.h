// What the data lists and the value lists share for their text exchange:
// the lines of pasted clipboard text, the import choice dialog and the
// opening of export files.
#pragma once

#include <QString>
#include <QStringList>

class TTextFile;

// The lines of pasted text. Lines end at CR LF, CR or LF (spreadsheets on
// this platform end clipboard lines with LF alone); a line end at the very end
// of Text starts no further line, and a text without any line end is one line.
QStringList ClipboardTextLines(const QString& Text);

// Asks how an import treats the data a list already holds: "Retain data"
// (ImportActionAppend), "Delete data without undo"
// (ImportActionDeleteWithoutUndo), "Delete data with undo"
// (ImportActionDeleteWithUndo) or "Cancel" (ImportActionCancel, also when the
// dialog is closed without a choice); with NewData also "Generate new data
// structure(s)" (ImportActionNewData).
int AskDataImportAction(bool NewData = false);

// The field separator of comma-separated text: the locale's list separator,
// a comma, or a semicolon where the comma is the decimal separator.
QChar CSVSeparator();

// The message of an export or import file that cannot be opened.
QString FileNotAccessibleText();

// Opens FileName for writing (created or overwritten); when that fails, shows
// FileNotAccessibleText() as an error and answers False.
bool OpenExportFile(TTextFile& File, const QString& FileName);
