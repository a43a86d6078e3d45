// Taking numbers, dates and lines out of pasted text, and tests of typed
// characters. Positions are counted from 1 as in the text the user sees.
#pragma once

#include <QChar>
#include <QString>

#include "core/SysUtils.h"

// Text without every character that occurs in Chars.
QString RemoveChars(const QString& Text, const QString& Chars);
// Position (from 1) of the first digit, or of a "-" right before it; 0 when
// Text holds no digit.
int FirstNumberPos(const QString& Text);
// The first number of S with the process-wide separators (thousand
// separators dropped), removed from S together with the character that ends
// it. That character must be a blank or a control character: "1.2.3" and
// "12m" are no numbers. NaN, and S unchanged, when there is none.
double ExtractFloat(QString& S);
// The first unsigned integer of S (thousand separators dropped), removed
// from S with the character that ends it; -1, and S unchanged, when there is
// none or it is written with a minus sign.
int ExtractInteger(QString& S);
// The date at the start of S: the text up to the third blank, tab, "-" or
// "/" (or the whole text when there are fewer), read as the locale reads
// dates; it is removed from S with that delimiter. NaN, and S unchanged, when
// no date is found there.
TDateTime ExtractDateTime(QString& S);
// The text from Pos up to the next carriage return; Pos moves past it (a
// line feed after it stays at the start of the next line). With no further
// carriage return the rest of Text, and Pos becomes Text.size() + 1. Empty
// Text gives the empty text and leaves Pos.
QString GetNextLine(int& Pos, const QString& Text);
// Tab, carriage return or Escape.
bool IsTabEnterEscape(QChar Key);
bool IsDigit(QChar Key);
bool HasDigit(const QString& Text);
