// How GoogleTest prints the Qt values the tests compare. Without these a
// failing EXPECT_EQ of two QStrings shows their UTF-16 code units
// ("2-byte object <31-00>, ..."), and a QColor, QSize or QDate its bytes;
// with them "Été", RGB(255, 251, 240), 800x600, 2023-03-15.
//
// Every source of the test programs and their support libraries includes
// this header first (the compile options of vesk_test_support): the
// printers are found by argument-dependent lookup where GoogleTest prints a
// value, so every file of a program must see the same ones.
#pragma once

#include <ostream>

class QByteArray;
class QChar;
class QColor;
class QDate;
class QDateTime;
class QImage;
class QJsonArray;
class QKeySequence;
class QLatin1Char;
class QLatin1String;
class QPoint;
class QRect;
class QSize;
class QString;
class QVariant;
template <class T>
class QPointer;

// Quoted, as UTF-8; quotes, backslashes and control characters escaped
// (\n, \t, \u0001). A QStringList or QSet<QString> prints as GoogleTest
// prints any container, { "a", "b" }, its items through this printer. A
// QLatin1String prints as the QString it makes.
void PrintTo(const QString& Value, std::ostream* Out);
void PrintTo(QLatin1String Value, std::ostream* Out);
// Quoted; printable ASCII as it is, every other byte as \xNN.
void PrintTo(const QByteArray& Value, std::ostream* Out);
// 'é' (U+00E9); a QLatin1Char as the QChar it makes.
void PrintTo(QChar Value, std::ostream* Out);
void PrintTo(QLatin1Char Value, std::ostream* Out);
// RGB(255, 251, 240), with ", alpha 128" when not opaque and the colour's
// kind when it is not RGB (two colours of the same RGB but another kind
// differ); "invalid QColor".
void PrintTo(const QColor& Value, std::ostream* Out);
// 2023-03-15; "null QDate".
void PrintTo(const QDate& Value, std::ostream* Out);
// 2023-03-15T14:05:09.000, with its offset when not local time (Z for
// UTC); "invalid QDateTime".
void PrintTo(const QDateTime& Value, std::ostream* Out);
// "Ctrl+S".
void PrintTo(const QKeySequence& Value, std::ostream* Out);
// (40, 50).
void PrintTo(const QPoint& Value, std::ostream* Out);
// (20, 20) 6x6: the top left corner, then the size.
void PrintTo(const QRect& Value, std::ostream* Out);
// 800x600.
void PrintTo(const QSize& Value, std::ostream* Out);
// 16x16 Format_ARGB32 image, CRC-16 of its bytes 0x1A2B (two images of one
// size and format that differ show different sums); "null QImage".
void PrintTo(const QImage& Value, std::ostream* Out);
// QVariant(QString, "Value"): the type, then the value as text where it has
// one; "invalid QVariant".
void PrintTo(const QVariant& Value, std::ostream* Out);
// As compact JSON: ["Polygon",2].
void PrintTo(const QJsonArray& Value, std::ostream* Out);
// The address it holds, or "null QPointer" once its object is gone.
template <class T>
void PrintTo(const QPointer<T>& Value, std::ostream* Out) {
  if (Value.isNull())
    *Out << "null QPointer";
  else
    *Out << "QPointer to " << static_cast<const void*>(Value.data());
}
