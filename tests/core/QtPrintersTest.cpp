// GoogleTest prints the Qt values the tests compare as text
// (tests/support/QtPrinters.h), not as their bytes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <memory>
#include <string>

namespace QtPrintersTest {

using ::testing::PrintToString;

// Two pixels of one colour.
QImage Image(Qt::GlobalColor Colour) {
  // A new QImage has uninitialised pixels. The fill gives every byte a fixed value, without which
  // the CRC would differ between runs.
  QImage image(2, 1, QImage::Format_RGB32);
  image.fill(Colour);
  return image;
}

// The CRC-16 of an image's bytes as the printer shows it.
std::string Crc(const QImage& Image) {
  // The text needs seven characters with its terminator: "0x", four hexadecimal digits for the
  // 16-bit sum, and the null.
  char sum[16];
  // The sum covers all bytes the image holds, here 8: two pixels of four bytes, with no padding at
  // the end of the row.
  std::snprintf(sum, sizeof sum, "0x%04X",
                qChecksum(QByteArrayView(reinterpret_cast<const char*>(Image.constBits()), Image.sizeInBytes())));
  return sum;
}

// Each row prints its value while the table is built, so the loop only compares finished text and
// names the row that differs.
TEST(QtPrinters, PrintValuesAsText) {
  struct TCase {
    const char* Name;
    std::string Printed;
    std::string Expected;
  };
  // Some inputs need care when edited. The literal "\x01" "f" is split because a hexadecimal
  // escape would otherwise take the f as a further digit. The byte array gives its length, 8, so
  // the count must change with its content. Null and empty text print alike, as a pair of quotes
  // each, which is why that row expects four quotes. The HSV row has hue 0 at full saturation and
  // value, which is pure red.
  const TCase cases[] = {
      {"text", PrintToString(QStringLiteral("Été 10³ m")), "\"Été 10³ m\""},
      {"escapes", PrintToString(QStringLiteral("a\"b\\c\nd\te\x01" "f\x7fg") + QChar(0x85)),
       R"("a\"b\\c\nd\te\u0001f\u007fg\u0085")"},
      {"a single quote as it is", PrintToString(QStringLiteral("it's")), "\"it's\""},
      {"a pair of surrogates as its character", PrintToString(QString::fromUtf8("\xF0\x9F\x8C\x8A")),
       "\"\xF0\x9F\x8C\x8A\""},
      {"a lone surrogate", PrintToString(QString(QChar(0xD83C)) + QLatin1Char('x')), R"("\ud83cx")"},
      {"null and empty", PrintToString(QString()) + PrintToString(QStringLiteral("")), "\"\"\"\""},
      {"Latin-1 text", PrintToString(QLatin1String("Caf\xE9")), "\"Café\""},
      {"list", PrintToString(QStringList{QStringLiteral("pond"), QStringLiteral("Été")}), "{ \"pond\", \"Été\" }"},
      {"set", PrintToString(QSet<QString>{QStringLiteral("pond")}), "{ \"pond\" }"},
      {"bytes", PrintToString(QByteArray("AB\x01\xFF\"\\ z", 8)), R"("AB\x01\xFF\"\\ z")"},
      {"character", PrintToString(QChar(0xE9)), "'é' (U+00E9)"},
      {"quote character", PrintToString(QChar(u'\'')), "'\\'' (U+0027)"},
      {"Latin-1 character", PrintToString(QLatin1Char('\t')), "'\\t' (U+0009)"},
      {"colour", PrintToString(QColor(255, 251, 240)), "RGB(255, 251, 240)"},
      {"translucent colour", PrintToString(QColor(1, 2, 3, 128)), "RGB(1, 2, 3), alpha 128"},
      {"colour of another kind", PrintToString(QColor::fromHsv(0, 255, 255)), "RGB(255, 0, 0) as HSV"},
      {"no colour", PrintToString(QColor()), "invalid QColor"},
      {"point", PrintToString(QPoint(40, -50)), "(40, -50)"},
      {"size", PrintToString(QSize(800, 600)), "800x600"},
      {"rectangle", PrintToString(QRect(17, -17, 6, 5)), "(17, -17) 6x5"},
      {"date", PrintToString(QDate(2023, 3, 15)), "2023-03-15"},
      {"no date", PrintToString(QDate()), "null QDate"},
      {"time in UTC", PrintToString(QDateTime(QDate(2025, 8, 27), QTime(14, 5, 9, 20), Qt::UTC)),
       "2025-08-27T14:05:09.020Z"},
      {"no time", PrintToString(QDateTime()), "invalid QDateTime"},
      {"keys", PrintToString(QKeySequence(QStringLiteral("Ctrl+S"))), "\"Ctrl+S\""},
      {"image", PrintToString(Image(Qt::white)), "2x1 Format_RGB32 image, CRC-16 of its bytes " + Crc(Image(Qt::white))},
      {"no image", PrintToString(QImage()), "null QImage"},
      {"variant", PrintToString(QVariant(QStringLiteral("Value"))), "QVariant(QString, \"Value\")"},
      {"number variant", PrintToString(QVariant(5)), "QVariant(int, \"5\")"},
      {"variant without text", PrintToString(QVariant(QSize(1, 2))), "QVariant(QSize)"},
      {"no variant", PrintToString(QVariant()), "invalid QVariant"},
      {"JSON array", PrintToString(QJsonArray({QStringLiteral("Polygon"), 2})), "[\"Polygon\",2]"},
      {"pointer to nothing", PrintToString(QPointer<QObject>()), "null QPointer"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Printed, c.Expected) << c.Name;
  // Two images of one size and format print differently.
  EXPECT_NE(PrintToString(Image(Qt::white)), PrintToString(Image(Qt::black)));
  // The test owns the object, so it can destroy it while the QPointer still exists.
  auto object = std::make_unique<QObject>();
  const QPointer<QObject> pointer(object.get());
  // The address changes from run to run, so only the text in front of its digits is looked for.
  EXPECT_NE(PrintToString(pointer).find("QPointer to 0x"), std::string::npos) << PrintToString(pointer);
  // Destroying the object clears the QPointer by itself; the same pointer now prints as null
  // instead of showing an address that is no longer valid.
  object.reset();
  EXPECT_EQ(PrintToString(pointer), "null QPointer");
}

// What a failing comparison reports: the values as text.
TEST(QtPrinters, FailingComparisonsShowTheValues) {
  // The macro catches the failure of the inner comparison and passes only if there is exactly one,
  // non-fatal, whose message contains the given text. GoogleTest adds "Which is:" when the printed
  // value differs from the expression's source text, as it does here.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("Été"), QStringLiteral("Eté")), "Which is: \"Eté\"");
  // The parentheses around the braced lists are needed: the preprocessor splits macro arguments at
  // commas that only braces enclose.
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(QStringList({QStringLiteral("pond"), QStringLiteral("beach")}), QStringList({QStringLiteral("pond")})),
      "Which is: { \"pond\", \"beach\" }");
  // The first colour's text is looked for, so a dump of the object's bytes would not pass.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QColor(255, 251, 240), QColor(255, 255, 255)), "Which is: RGB(255, 251, 240)");
}

}  // namespace QtPrintersTest
