// The text of property lines: colour names, Booleans, numbers, and the rows
// model objects append and read back.
#include <gtest/gtest.h>

#include "core/ColourText.h"
#include "core/Exceptions.h"
#include "core/SystemColors.h"
#include "core/ValueListStrings.h"
#include "tests/core/LocaleScope.h"

// Colours must survive both ways: each value gives its text and the text gives the value back, so
// a name and its number cannot drift apart.
TEST(ColourText, NamesAndHexTextRoundTrip) {
  struct TCase {
    TColor Colour;
    const char* Text;
  };
  // A TColor keeps red in its lowest byte, while the # form puts red first: 0x563412 is red 12,
  // green 34, blue 56, hence "#123456".
  const TCase cases[] = {{0x0000FF, "Red"},         {0x008080, "Olive"},       {0xC0DCC0, "Money Green"},
                         {clBtnFace, "Button Face"}, {0x563412, "#123456"},     {0x000001, "#010000"}};
  for (const TCase& c : cases) {
    EXPECT_EQ(ColorToString(c.Colour), QLatin1String(c.Text));
    EXPECT_EQ(StringToColor(QLatin1String(c.Text)), c.Colour) << c.Text;
  }
  // Names in any letter case and spacing; colour values in hexadecimal and decimal.
  EXPECT_EQ(StringToColor(QStringLiteral(" moneygreen ")), 0xC0DCC0);
  // The $ form is the TColor number itself, so this is blue, not the red that the # order would
  // suggest.
  EXPECT_EQ(StringToColor(QStringLiteral("$00FF0000")), 0xFF0000);
  EXPECT_EQ(StringToColor(QStringLiteral("255")), 0x0000FF);
  for (const char* bad : {"", "Redish", "#12345", "#GG0000", "$"})
    EXPECT_THROW(StringToColor(QLatin1String(bad)), EConvertError) << bad;
}

TEST(ValueListStrings, RowsLookUpByNameInAnyCaseAndReportChanges) {
  TValueListStrings rows;
  int changes = 0;
  // Each of the three appends below reports one change, the heading included.
  rows.OnChange = [&] { ++changes; };
  rows.AddHeading(QStringLiteral("Data Properties"));
  rows.Add(QStringLiteral("x"), QStringLiteral("1"));
  rows.AddPickList(QStringLiteral("Visible"), QStringLiteral("True"), {QStringLiteral("True"), QStringLiteral("False")});
  EXPECT_EQ(changes, 3);
  // The heading takes index 0 and x index 1, which leaves 2 for Visible.
  EXPECT_EQ(rows.IndexOfKey(QStringLiteral("VISIBLE")), 2);
  EXPECT_EQ(rows.Values(QStringLiteral("X")), QStringLiteral("1"));
  // A null string, not merely an empty one, tells a missing key from an empty value.
  EXPECT_TRUE(rows.Values(QStringLiteral("y")).isNull());
  EXPECT_TRUE(rows.ItemProp(0).ReadOnly);
  EXPECT_TRUE(rows.ItemProp(2).ReadOnly);
  EXPECT_EQ(rows.ItemProp(2).EditStyle, esPickList);
  // Storing the value the row already holds reports nothing; only the different text below raises
  // the count to 4.
  rows.SetValue(1, QStringLiteral("1"));
  EXPECT_EQ(changes, 3);
  rows.SetValue(1, QStringLiteral("2"));
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(IsPropertyHeading(rows.Key(0)));
  // A heading is known by its text in any letter case, without a row behind it.
  EXPECT_TRUE(IsPropertyHeading(QStringLiteral("contour properties")));
  EXPECT_FALSE(IsPropertyHeading(rows.Key(1)));
}

TEST(ValueListStrings, ValueTextConversions) {
  EXPECT_TRUE(StrToBool(QStringLiteral("true")));
  EXPECT_FALSE(StrToBool(QStringLiteral("False")));
  EXPECT_TRUE(StrToBool(QStringLiteral("-1")));
  EXPECT_FALSE(StrToBool(QStringLiteral("0")));
  EXPECT_THROW(StrToBool(QStringLiteral("yes")), EConvertError);
  EXPECT_EQ(BoolToStr(true), QStringLiteral("True"));
  EXPECT_THROW(PropertyTextToInt(QStringLiteral("2.5")), EConvertError);
  // The text is grouped and rounded to three decimals, .8915 to .892, so reading it back is
  // compared with the rounded number. Both steps must run under the same separators, which the
  // scope holds for one pass of the loop.
  for (const TLocaleCase& locale : {kEnglish, kGerman}) {
    TLocaleScope scope(locale.Decimal, locale.Thousand);
    const QString text = PropertyFloatText(-1234567.8915);
    EXPECT_EQ(text, locale.Decimal == QLatin1Char('.') ? QStringLiteral("-1,234,567.892")
                                                       : QStringLiteral("-1.234.567,892"));
    EXPECT_DOUBLE_EQ(PropertyTextToFloat(text), -1234567.892);
  }
}
