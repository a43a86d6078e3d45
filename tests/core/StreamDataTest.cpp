/*
 * Pins down the binary layout of stored strings, pens and file versions, since files already
 * written must stay readable. Strings are written to and read back from a TMemoryStream under
 * versions on both sides of the layout change, and damaged counts must raise EReadError. The
 * version tests cover the ordering that the choice of layout depends on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "core/StreamData.h"

namespace {
std::vector<uint8_t> Written(TFileVersion version, const QString& text) {
  TMemoryStream s;
  WriteStreamString(version, text, s);
  return s.Bytes();
}
}  // namespace

// Version 1.7 is the first with one byte per character; 1.6 still stores two. In both, the leading
// 32-bit count is of characters, not bytes: "abc" has count 3 whether 3 or 6 bytes follow.
TEST(StoredString, LayoutsBeforeAndFromVersion17) {
  using Bytes = std::vector<uint8_t>;
  EXPECT_EQ(Written(TFileVersion::Create(1, 27), QStringLiteral("abc")), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(Written(TFileVersion::Create(1, 7), QStringLiteral("abc")), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(Written(TFileVersion::Create(1, 6), QStringLiteral("abc")),
            (Bytes{3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}));
  EXPECT_EQ(Written(CurrentFileVersion(), QString()), (Bytes{0, 0, 0, 0}));
}

TEST(StoredString, RoundTripsInBothLayouts) {
  // 301 characters need more than one byte of the count, and the last one lies outside ASCII but
  // still fits a single byte.
  const QString long300 = QString(300, QLatin1Char('x')) + QStringLiteral("\u00e9");
  for (TFileVersion v : {TFileVersion::Create(1, 6), TFileVersion::Create(1, 27)}) {
    for (const QString& text : {QString(), QStringLiteral("a"), long300}) {
      TMemoryStream s;
      WriteStreamString(v, text, s);
      s.WriteValue<int32_t>(12345);  // what follows must be read in step
      s.SetPosition(0);
      // Starting from "junk" shows that reading an empty string clears the target instead of
      // leaving it alone.
      QString back = QStringLiteral("junk");
      ReadStreamString(v, back, s);
      EXPECT_EQ(back, text);
      EXPECT_EQ(s.ReadAs<int32_t>(), 12345);
    }
  }
  // UTF-16 files keep characters the single-byte layout cannot hold.
  TMemoryStream s;
  WriteStreamString(TFileVersion::Create(1, 6), QStringLiteral("\u4e2d"), s);
  s.SetPosition(0);
  QString back;
  ReadStreamString(TFileVersion::Create(1, 6), back, s);
  EXPECT_EQ(back, QStringLiteral("\u4e2d"));
}

TEST(StoredString, CorruptCountsRaiseInsteadOfMisreading) {
  struct Case {
    std::vector<uint8_t> bytes;
    TFileVersion version;
  } cases[] = {
      {{10, 0, 0, 0, 'a', 'b', 'c', 'd'}, TFileVersion::Create(1, 27)},  // 10 with 4 left
      {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, TFileVersion::Create(1, 27)},     // negative
      {{3, 0, 0, 0, 'a', 0, 'b', 0}, TFileVersion::Create(1, 6)},       // 6 bytes needed, 4 left
      {{3, 0}, TFileVersion::Create(1, 27)},                            // count itself cut off
  };
  for (const Case& c : cases) {
    TMemoryStream s(c.bytes);
    QString text;
    EXPECT_THROW(ReadStreamString(c.version, text, s), EReadError);
  }
}

TEST(FileVersion, OrderingAndValidity) {
  using V = TFileVersion;
  // Minor numbers compare as integers, not as decimal fractions: 1.9 comes before 1.10, and 1.7
  // before 1.27.
  EXPECT_LT(V::Create(1, 9), V::Create(1, 10));
  EXPECT_LT(V::Create(1, 7), V::Create(1, 27));
  EXPECT_GE(V::Create(1, 27), V::Create(1, 27));
  EXPECT_GT(V::Create(2, 0), V::Create(1, 27));
  EXPECT_EQ(V::Create(), V::Create(1, 27));
  EXPECT_NE(V::Create(1, 2), V::Create(2, 1));
  V v;
  EXPECT_TRUE(v.Valid());
  v.Invalidate();
  EXPECT_FALSE(v.Valid());
  EXPECT_EQ(v.Major, -1);
  EXPECT_FALSE(V::Create(0, 30).Valid());
  EXPECT_TRUE(V::Create(1, 0).Valid());
}

// The stream has 80 bytes left, so 10 items of 8 bytes just fit, while 11 would need 88. A
// negative count is refused as well.
TEST(StoredCount, CheckedAgainstTheBytesLeft) {
  TMemoryStream s(std::vector<uint8_t>(80));
  EXPECT_NO_THROW(CheckStoredCount(s, 10, 8, QStringLiteral("items")));
  EXPECT_THROW(CheckStoredCount(s, 11, 8, QStringLiteral("items")), EReadError);
  EXPECT_THROW(CheckStoredCount(s, -1, 8, QStringLiteral("items")), EReadError);
}

TEST(Pen, TenByteLayoutAndToleranceOfAnEarlyEnd) {
  TPen pen;
  pen.Style = psDashDot;
  pen.Mode = pmXor;
  pen.Color = clRed;
  pen.Width = 3;
  TMemoryStream s;
  pen.StreamData(rwWrite, s);
  // One byte each for style and mode, then four for the colour and four for the width, low byte
  // first.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{3, 14, 0xFF, 0, 0, 0, 3, 0, 0, 0}));
  s.SetPosition(0);
  TPen back;
  back.StreamData(rwRead, s);
  EXPECT_EQ(back, pen);
  // At the end of the stream the pen keeps what it had.
  TPen unchanged = pen;
  // The stream is still at its end after the read above, so there is nothing left to take and no
  // exception is expected.
  unchanged.StreamData(rwRead, s);
  EXPECT_EQ(unchanged, pen);
  // CopyTo carries colour and width over but leaves the target's own mode: the copy stays pmNot
  // although the source has pmXor.
  TPen copy;
  copy.Mode = pmNot;
  pen.CopyTo(copy);
  EXPECT_EQ(copy.Mode, pmNot);
  EXPECT_EQ(copy.Color, clRed);
  EXPECT_EQ(copy.Width, 3);
}
