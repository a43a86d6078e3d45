/*
 * Writes Qt values as readable text for failure messages. Strings and characters go through
 * Quoted, which escapes what would be invisible or ambiguous, while byte arrays are escaped byte
 * by byte. Composite values reuse the simpler printers: QRect those of QPoint and QSize, QVariant
 * and QKeySequence that of QString. QColor, QDate, QDateTime, QImage and QVariant check for a null
 * or invalid value first and name it in words.
 */
#include "tests/support/QtPrinters.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QMetaEnum>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <cstdio>
#include <ostream>

namespace {

// The text as UTF-8 between two Quotes, with that quote, backslashes and the
// characters that would print as nothing, or as something else, escaped:
// control characters (C0, DEL, C1) and a lone half of a surrogate pair.
std::string Quoted(const QString& Value, char16_t Quote) {
  QString text(QChar{Quote});
  text.reserve(Value.size() + 2);
  for (qsizetype i = 0; i < Value.size(); ++i) {
    const QChar c = Value.at(i);
    // Only the surrounding kind of quote needs escaping: between double quotes, an apostrophe
    // stays as it is.
    if (c == Quote) {
      text += QLatin1Char('\\');
      text += c;
      continue;
    }
    switch (c.unicode()) {
      case '\\': text += QLatin1String("\\\\"); break;
      case '\n': text += QLatin1String("\\n"); break;
      case '\r': text += QLatin1String("\\r"); break;
      case '\t': text += QLatin1String("\\t"); break;
      default:
        // Both halves of a pair are copied together, and ++i steps over the low half so that the
        // next round does not take it for a lone one. The bounds check covers a high half at the
        // very end.
        if (c.isHighSurrogate() && i + 1 < Value.size() && Value.at(i + 1).isLowSurrogate()) {
          text += c;
          text += Value.at(++i);
        } else if (c.category() == QChar::Other_Control || c.isSurrogate()) {
          text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
          text += c;
        }
    }
  }
  text += QChar{Quote};
  return text.toStdString();
}

}  // namespace

void PrintTo(const QString& Value, std::ostream* Out) { *Out << Quoted(Value, u'"'); }

void PrintTo(QLatin1String Value, std::ostream* Out) { PrintTo(QString(Value), Out); }

void PrintTo(const QByteArray& Value, std::ostream* Out) {
  std::string text = "\"";
  for (const char byte : Value) {
    // Where char is signed, bytes from 0x80 up are negative and would print as a widened number;
    // unsigned, 0xE9 gives \xE9.
    const auto c = static_cast<unsigned char>(byte);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      // Room for the four characters of \xNN and the terminator.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  text += '"';
  *Out << text;
}

void PrintTo(QChar Value, std::ostream* Out) {
  char code[16];
  // Shows the code unit even where the quoted form is an escape: a tab prints as '\t' (U+0009).
  std::snprintf(code, sizeof code, " (U+%04X)", Value.unicode());
  *Out << Quoted(QString(Value), u'\'') << code;
}

void PrintTo(QLatin1Char Value, std::ostream* Out) { PrintTo(QChar(Value), Out); }

void PrintTo(const QColor& Value, std::ostream* Out) {
  if (!Value.isValid()) {
    *Out << "invalid QColor";
    return;
  }
  *Out << "RGB(" << Value.red() << ", " << Value.green() << ", " << Value.blue() << ")";
  if (Value.alpha() != 255) *Out << ", alpha " << Value.alpha();
  switch (Value.spec()) {
    case QColor::Rgb: break;
    case QColor::Hsv: *Out << " as HSV"; break;
    case QColor::Cmyk: *Out << " as CMYK"; break;
    case QColor::Hsl: *Out << " as HSL"; break;
    case QColor::ExtendedRgb: *Out << " as extended RGB"; break;
    case QColor::Invalid: break;
  }
}

void PrintTo(const QDate& Value, std::ostream* Out) {
  if (Value.isNull())
    *Out << "null QDate";
  else
    *Out << Value.toString(Qt::ISODate).toStdString();
}

void PrintTo(const QDateTime& Value, std::ostream* Out) {
  if (!Value.isValid())
    *Out << "invalid QDateTime";
  else
    *Out << Value.toString(Qt::ISODateWithMs).toStdString();
}

void PrintTo(const QKeySequence& Value, std::ostream* Out) {
  // The portable form does not change with platform or language, unlike the native one.
  PrintTo(Value.toString(QKeySequence::PortableText), Out);
}

void PrintTo(const QPoint& Value, std::ostream* Out) { *Out << "(" << Value.x() << ", " << Value.y() << ")"; }

void PrintTo(const QRect& Value, std::ostream* Out) {
  PrintTo(Value.topLeft(), Out);
  *Out << " ";
  // The size rather than bottomRight, which for a 6x6 rectangle at (20, 20) is (25, 25), one less
  // than left plus width.
  PrintTo(Value.size(), Out);
}

void PrintTo(const QSize& Value, std::ostream* Out) { *Out << Value.width() << "x" << Value.height(); }

void PrintTo(const QImage& Value, std::ostream* Out) {
  if (Value.isNull()) {
    *Out << "null QImage";
    return;
  }
  // Null for a value the enum has no key for; streaming a null char pointer would put the stream
  // in a failed state, hence the fallback text below.
  const char* format = QMetaEnum::fromType<QImage::Format>().valueToKey(Value.format());
  char sum[16];
  // The sum runs over whole scan lines with their padding, so images with equal pixels may still
  // show different sums.
  std::snprintf(sum, sizeof sum, "0x%04X",
                qChecksum(QByteArrayView(reinterpret_cast<const char*>(Value.constBits()), Value.sizeInBytes())));
  PrintTo(Value.size(), Out);
  *Out << " " << (format ? format : "unknown format") << " image, CRC-16 of its bytes " << sum;
}

void PrintTo(const QVariant& Value, std::ostream* Out) {
  if (!Value.isValid()) {
    *Out << "invalid QVariant";
    return;
  }
  *Out << "QVariant(" << Value.typeName();
  // This depends on the type held: an int 5 prints as QVariant(int, "5"), while a type with no
  // text form prints its name alone.
  if (Value.canConvert<QString>()) {
    *Out << ", ";
    PrintTo(Value.toString(), Out);
  }
  *Out << ")";
}

void PrintTo(const QJsonArray& Value, std::ostream* Out) {
  *Out << QJsonDocument(Value).toJson(QJsonDocument::Compact).constData();
}
