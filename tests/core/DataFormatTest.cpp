/*
 * Checks the conversion between values and text for doubles, integers, booleans, strings and
 * dates, and the bytes these formats leave in a data file. A format is set up, turned into text or
 * written to a memory stream, then read back, with the file version deciding the stored layout.
 * Displayed numbers depend on the separators of the locale installed at the time, so the tests
 * install one before they compare text. The default formats are shared by the whole program and
 * are filled from a settings file. The last tests cover a record that groups several formats by
 * field index and passes itself to an installable editor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/FormatData.h"
#include "core/Stream.h"
#include "tests/core/FormatFixtures.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/SettingsFixture.h"

namespace {

// Serves both as an input and as a marker for "no value" or "raises" in the tables below. NaN
// compares unequal to itself, so the tests look for it with std::isnan rather than with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Goes through SetDecimals and so gets its treatment of bad counts: WithDecimals(-1) gives a
// format with 0 decimals.
TDoubleFormat WithDecimals(int decimals) {
  TDoubleFormat format;
  format.SetDecimals(decimals);
  return format;
}

}  // namespace

// Rounding comes before grouping and sign. -999.96 with 1 decimal carries to 1000.0 and so gains a
// separator, and -0.0004 with 3 decimals becomes zero and loses its minus. A half goes away from
// zero: 1234.5 gives 1,235, where rounding to even would give 1,234.
TEST(DoubleFormat, ShowsValuesWithItsDecimalsAndTheLocaleSeparators) {
  struct Case {
    int decimals;
    double value;
    const char* english;
    const char* german;
  } cases[] = {
      {2, 1234.567, "1,234.57", "1.234,57"},
      {0, 1234.5, "1,235", "1.235"},
      {3, 1234567.891, "1,234,567.891", "1.234.567,891"},
      {3, -0.0004, "0.000", "0,000"},
      {1, -999.96, "-1,000.0", "-1.000,0"},
      {2, 0.005, "0.01", "0,01"},
      {4, 12, "12.0000", "12,0000"},
      {-1, 1234.5, "1,235", "1.235"},  // a negative count is 0
      {2, kNaN, "NAN", "NAN"},
  };
  for (const TLocaleCase& locale : {kEnglish, kGerman}) {
    // Made inside the loop so that one locale's scope ends before the next one starts.
    TLocaleScope scope(locale.Decimal, locale.Thousand);
    for (const Case& c : cases) {
      // The decimal character picks the expected column, so a locale added to the loop with
      // another decimal character is compared with the German text.
      const char* text = locale.Decimal == QLatin1Char('.') ? c.english : c.german;
      EXPECT_EQ(WithDecimals(c.decimals).GetString(c.value), QString::fromUtf8(text))
          << locale.Name << " " << c.decimals << " " << c.value;
    }
  }
}

// The pattern is derived from the count: no decimal point at 0, and one "0" per decimal after the
// point otherwise. Going from 3 back to 0 must remove the point as well as the zeros.
TEST(DoubleFormat, PatternFollowsTheDecimals) {
  TDoubleFormat format;
  EXPECT_EQ(format.Decimals(), 0);
  EXPECT_EQ(format.FormatString(), QStringLiteral("#,##0"));
  EXPECT_EQ(format.Format(), dfNone);
  format.SetDecimals(3);
  EXPECT_EQ(format.FormatString(), QStringLiteral("#,##0.000"));
  format.SetDecimals(0);
  EXPECT_EQ(format.FormatString(), QStringLiteral("#,##0"));
  format.SetDecimals(-1);
  EXPECT_EQ(format.Decimals(), 0);
  EXPECT_EQ(format.FormatString(), QStringLiteral("#,##0"));
}

// Thousand separators are dropped wherever they stand, without a check of the grouping. In the
// English locale "1.234,5" therefore loses its comma and reads as 1.2345, while the German locale
// reads the same text as 1234.5. In "2,5,0" the German commas are decimal separators, and two of
// them make the text unreadable.
TEST(DoubleFormat, TypedTextLosesTheLocaleThousandSeparators) {
  struct Case {
    TLocaleCase locale;
    const char* text;
    double value;  // NaN: raises
  } cases[] = {
      {kEnglish, "1,234.5", 1234.5}, {kEnglish, " -12 ", -12},  {kEnglish, "1e3", 1000},
      {kEnglish, "", kNaN},          {kEnglish, "abc", kNaN},   {kEnglish, "1.234,5", 1.2345},
      {kGerman, "1.234,5", 1234.5},  {kGerman, "0,25", 0.25},   {kGerman, "2,5,0", kNaN},
  };
  for (const Case& c : cases) {
    TLocaleScope scope(c.locale.Decimal, c.locale.Thousand);
    const TDoubleFormat format;
    // The marker needs its own branch: EXPECT_EQ against NaN would fail whatever GetValue
    // returned.
    if (std::isnan(c.value))
      EXPECT_THROW(format.GetValue(QString::fromUtf8(c.text)), EConvertError) << c.text;
    else
      EXPECT_EQ(format.GetValue(QString::fromUtf8(c.text)), c.value) << c.text;
  }
}

TEST(DoubleFormat, DecimalsForAStep) {
  struct Case {
    float step;
    int decimals;
  } cases[] = {
      {0.25f, 2}, {0.01f, 4}, {5, 0},     {2.5f, 1}, {50, 0},    {0.5f, 1},  {0.1f, 1},  {0.05f, 2},
      {10, 0},    {1, 0},     {10.5f, 0}, {0, 0},    {-0.25f, 2}, {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TDoubleFormat::GetDecimals(c.step), c.decimals) << c.step;
  // The smallest step still ends.
  EXPECT_GT(TDoubleFormat::GetDecimals(std::numeric_limits<float>::denorm_min()), 40);
}

// The stored form is one byte for the kind, then the decimals in little-endian order: 8 bytes in
// the versions tested from 1.8 to 1.26, 4 bytes in 1.27. Version 1.7 stores nothing at all, so
// reading it must neither fail nor expect bytes.
TEST(DoubleFormat, StoredFormByFileVersion) {
  struct Case {
    TFileVersion version;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {TFileVersion::Create(1, 20), {dfElevation, 4, 0, 0, 0, 0, 0, 0, 0}},
      {TFileVersion::Create(1, 26), {dfElevation, 4, 0, 0, 0, 0, 0, 0, 0}},
      {TFileVersion::Create(1, 27), {dfElevation, 4, 0, 0, 0}},
      {TFileVersion::Create(1, 8), {dfElevation, 4, 0, 0, 0, 0, 0, 0, 0}},
      {TFileVersion::Create(1, 7), {}},
  };
  for (const Case& c : cases) {
    // The kind comes only from a file: write one that carries it.
    TMemoryStream source(std::vector<uint8_t>{dfElevation, 4, 0, 0, 0});
    TDoubleFormat format;
    format.StreamData(rwRead, TFileVersion::Create(1, 27), source);
    TMemoryStream stream;
    format.StreamData(rwWrite, c.version, stream);
    EXPECT_EQ(stream.Bytes(), c.bytes) << c.version.ToString().toStdString();
    // Writing left the position at the end, so the stream is rewound before the same bytes are
    // read with the same version.
    stream.SetPosition(0);
    TDoubleFormat read;
    read.StreamData(rwRead, c.version, stream);
    // For 1.7 there are no stored values to compare; the read above only has to get through
    // without an exception.
    if (!c.bytes.empty()) {
      EXPECT_EQ(read.Decimals(), 4);
      EXPECT_EQ(read.Format(), dfElevation);
      EXPECT_EQ(read.FormatString(), QStringLiteral("#,##0.0000"));
    }
  }
}

// A kind no format has, or decimals no format can have, mean a damaged
// file: refused rather than kept, cut to 32 bits or written back.
TEST(DoubleFormat, DamagedStoredValuesAreRefused) {
  // The bytes are little-endian: FD FF FF FF is -3 as a 32-bit number, and the 8-byte case is the
  // same -3 widened. The first case takes the value just after dfTime as an unknown kind. The
  // truncated one has two of the four bytes its decimals need.
  struct Case {
    const char* What;
    TFileVersion Version;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"unknown kind", TFileVersion::Create(1, 27), {dfTime + 1, 2, 0, 0, 0}},
      {"kind 200", TFileVersion::Create(1, 20), {200, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"negative decimals", TFileVersion::Create(1, 27), {dfArea, 0xFD, 0xFF, 0xFF, 0xFF}},
      {"negative 8-byte decimals", TFileVersion::Create(1, 26), {dfArea, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      // Once read as its low 32 bits, 4.
      {"8-byte decimals past 32 bits", TFileVersion::Create(1, 20), {dfArea, 4, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
      {"truncated", TFileVersion::Create(1, 27), {dfArea, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMemoryStream stream(c.Bytes);
    // Starts from 3, a count that none of the damaged inputs holds, so a value taken before the
    // exception would show.
    TDoubleFormat format = WithDecimals(3);
    EXPECT_THROW(format.StreamData(rwRead, c.Version, stream), EReadError);
    EXPECT_EQ(format.Decimals(), 3) << "nothing is taken from a damaged format";
  }
  // A count no file could mean, but that fits, shows no more decimals than a
  // number has.
  TMemoryStream huge(std::vector<uint8_t>{dfArea, 0xFF, 0xFF, 0xFF, 0x7F});
  TDoubleFormat format;
  format.StreamData(rwRead, TFileVersion::Create(1, 27), huge);
  EXPECT_EQ(format.Decimals(), 0x7FFFFFFF);
  // "#,##0." is 6 characters, followed by one zero per decimal up to MaxPatternDecimals. The
  // stored count of 0x7FFFFFFF is kept as it is; the limit applies to the pattern, which would
  // otherwise need some two billion characters.
  EXPECT_EQ(format.FormatString().size(), 6 + TDoubleFormat::MaxPatternDecimals);
}

// Reading a boolean never raises in these cases: the exact text "True" gives true, while "true"
// and "1" give false. An integer is stricter and raises for a fraction or an empty text.
TEST(DataFormats, BooleanIntegerAndStringFormats) {
  const TBooleanFormat boolean;
  EXPECT_EQ(boolean.GetString(true), QStringLiteral("True"));
  EXPECT_EQ(boolean.GetString(false), QStringLiteral("False"));
  EXPECT_TRUE(boolean.GetValue(QStringLiteral("True")));
  EXPECT_FALSE(boolean.GetValue(QStringLiteral("true")));
  EXPECT_FALSE(boolean.GetValue(QStringLiteral("1")));

  TLocaleScope scope(kEnglish.Decimal, kEnglish.Thousand);
  const TIntegerFormat integer;
  // Unlike doubles, integers are shown without thousand separators, yet typed separators are
  // accepted when reading.
  EXPECT_EQ(integer.GetString(-1234), QStringLiteral("-1234"));
  EXPECT_EQ(integer.GetValue(QStringLiteral("1,234")), 1234);
  EXPECT_THROW(integer.GetValue(QStringLiteral("4.5")), EConvertError);
  EXPECT_THROW(integer.GetValue(QString()), EConvertError);
  TMemoryStream stream;
  TIntegerFormat stored;
  stored.StreamData(rwWrite, TFileVersion::Create(), stream);
  // An integer format has nothing to store. Its size of 0 also enters the byte count expected in
  // StreamsItsFieldsInOrder.
  EXPECT_EQ(stream.Size(), 0);

  const TStringFormat text;
  EXPECT_EQ(text.GetValue(QStringLiteral(" as typed ")), QStringLiteral(" as typed "));
}

TEST(DataFormats, DatesShowWithThePatternAndBadDatesAreRefused) {
  TDateTimeFormat format(QStringLiteral("dd mmm yyyy"));
  EXPECT_EQ(format.GetString(EncodeDate(2024, 3, 31)), QStringLiteral("31 Mar 2024"));
  // NaN stands for "no date" in both directions: it shows as an empty text, and an empty text or
  // "N/A" reads as NaN without an error.
  EXPECT_EQ(format.GetString(kNaN), QString());
  EXPECT_TRUE(std::isnan(format.GetValue(QString())));
  EXPECT_TRUE(std::isnan(format.GetValue(QStringLiteral("N/A"))));
  EXPECT_EQ(format.GetValue(QStringLiteral("2024/03/31")), EncodeDate(2024, 3, 31));
  // A bad date is reported and changes nothing: never today's date.
  try {
    format.GetValue(QStringLiteral("31 Feb 2024"));
    ADD_FAILURE() << "a bad date was taken";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The date is in an invalid format.\r\nPlease enter the date in yyyy/mm/dd format."));
  }

  TMemoryStream stream;
  // Version 1.7 has no stored pattern. As this write leaves the stream empty, the same stream can
  // be used for the 1.27 bytes checked next.
  format.StreamData(rwWrite, TFileVersion::Create(1, 7), stream);
  EXPECT_EQ(stream.Size(), 0);
  format.StreamData(rwWrite, TFileVersion::Create(1, 27), stream);
  // A 4-byte little-endian length, 11, comes before the 11 characters of the pattern.
  EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{11, 0, 0, 0, 'd', 'd', ' ', 'm', 'm', 'm', ' ', 'y', 'y', 'y', 'y'}));
  stream.SetPosition(0);
  // The braces matter: with parentheses this line would declare a function instead of an object.
  TDateTimeFormat read{QString()};
  read.StreamData(rwRead, TFileVersion::Create(1, 27), stream);
  EXPECT_EQ(read.FormatString, QStringLiteral("dd mmm yyyy"));

  // The entry put in first shows that PopulateStrings appends to the list and doesn't clear it.
  QStringList patterns{QStringLiteral("kept")};
  TDateTimeFormat::PopulateStrings(patterns);
  EXPECT_EQ(patterns, (QStringList{"kept", "yyyy/mm/dd", "dd/mm/yyyy", "dd mmm yyyy", "dd mmm yy", "dd mmmm yyyy",
                                   "mmm dd, yy", "mmmm dd, yyyy"}));
}

// The defaults of the user's settings file.
class DefaultFormats : public SettingsFolderTest {
 private:
  // A member rather than a local, so that one scope spans the whole test. The tests below change
  // the shared defaults, while others count on the starting values, such as 2 for Volume.
  TDefaultFormatsScope FSaved;
};

// A format made with true copies the default of its quantity at that moment; one made with false
// stays at 0 decimals.
TEST_F(DefaultFormats, NewFormatsTakeTheDefaultOfTheirQuantity) {
  struct Case {
    const char* name;
    std::unique_ptr<TDoubleFormat> format;
    int decimals;
  };
  Case cases[] = {
      {"General", std::make_unique<TGeneralDoubleFormat>(true), 3},
      {"CoOrd", std::make_unique<TCoOrdFormat>(true), 2},  // not the coordinate default
      {"XCoOrd", std::make_unique<TXCoOrdFormat>(true), 3},
      {"Elevation", std::make_unique<TElevationFormat>(true), 3},
      {"Area", std::make_unique<TAreaFormat>(true), 2},
      {"Volume", std::make_unique<TVolumeFormat>(true), 2},
      {"Tonnage", std::make_unique<TTonnageFormat>(true), 2},
      {"TonnageRate", std::make_unique<TTonnageRateFormat>(true), 2},
      {"Time", std::make_unique<TTimeFormat>(true), 2},
      {"Length", std::make_unique<TLengthFormat>(true), 3},
      {"plain", std::make_unique<TDoubleFormat>(true), 3},
      {"not initialised", std::make_unique<TElevationFormat>(false), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format->Decimals(), c.decimals) << c.name;
  // The lookup by quantity answers 3 for a TCoOrdFormat, although the object made with true has 2
  // decimals itself. The two paths must not be taken for the same.
  EXPECT_EQ(DefaultDoubleFormats().Decimals(TCoOrdFormat(true)), 3);
  // A changed default reaches formats made afterwards only.
  TVolumeFormat before(true);
  DefaultDoubleFormats().Volume.SetDecimals(5);
  EXPECT_EQ(TVolumeFormat(true).Decimals(), 5);
  EXPECT_EQ(before.Decimals(), 2);
}

// The accepted range is 0 to 10, both ends included: Tonnage=10 is kept, while 11 and -2 fall back
// to the default of 2. The area key is spelled "Arera" for reading as well as writing, and files
// already saved depend on that spelling.
TEST_F(DefaultFormats, ReadFromAndWrittenToTheSettingsFile) {
  WriteBytes(DefaultIniName(),
             "[Double Format]\r\nGeneral=4\r\nArera=1\r\nTonnage Rate=many\r\nTime=-2\r\nVolume=11\r\nTonnage=10\r\n"
             "[Date Format]\r\nFormat String=dd mmm yyyy\r\n");
  InitialiseDefaultFormats();
  // A reference to the shared defaults, so the counts set through d further down are what
  // FinaliseDefaultFormats writes.
  TDefaultDoubleFormats& d = DefaultDoubleFormats();
  EXPECT_EQ(d.General.Decimals(), 4);
  EXPECT_EQ(d.Area.Decimals(), 1);
  EXPECT_EQ(d.TonnageRate.Decimals(), 2);  // unreadable: the default
  EXPECT_EQ(d.Elevation.Decimals(), 3);  // missing: the default
  // The options window offers 0 to 10 decimals: a number beyond reads as a
  // missing one, the most is kept.
  EXPECT_EQ(d.Time.Decimals(), 2);
  EXPECT_EQ(d.Volume.Decimals(), 2);
  EXPECT_EQ(d.Tonnage.Decimals(), TDoubleFormat::MaxSettingDecimals);
  EXPECT_EQ(DefaultDateFormat().Format.FormatString, QStringLiteral("dd mmm yyyy"));
  EXPECT_EQ(TAreaFormat(true).Decimals(), 1);

  // Written in a fresh file: date first, then the decimals in their fixed order.
  QFile::remove(IniPath(DefaultIniName()));
  d.Volume.SetDecimals(2);
  d.TonnageRate.SetDecimals(6);
  FinaliseDefaultFormats();
  // Quantities that the first file didn't name are written too, with their defaults. Removing the
  // old file first makes the order of sections and keys depend on the writing alone.
  EXPECT_EQ(FileBytes(DefaultIniName()),
            QByteArray("[Date Format]\r\nFormat String=dd mmm yyyy\r\n\r\n"
                       "[Double Format]\r\nGeneral=4\r\nCoOrd=3\r\nXCoOrd=3\r\nYCoOrd=3\r\nZCoOrd=3\r\nElevation=3\r\n"
                       "Arera=1\r\nVolume=2\r\nTonnage=10\r\nTonnage Rate=6\r\nTime=2\r\n"));
}

// The key is present but has no text. Taking it literally would leave dates without a pattern, so
// it counts as missing.
TEST_F(DefaultFormats, AnEmptyDatePatternReadsAsTheDefault) {
  WriteBytes(DefaultIniName(), "[Date Format]\r\nFormat String=\r\n");
  DefaultDateFormat().ReadFormats();
  EXPECT_EQ(DefaultDateFormat().Format.FormatString, QStringLiteral("yyyy/mm/dd"));
}

// Field 0 is a date, 1 a double and 2 an integer. Asking for a field as another type, or for an
// index outside 0 to 2, gives null, so callers can probe a field without knowing its type.
TEST(FormatData, FieldsAnswerTheirOwnTypeOnly) {
  TThroughputFormats formats;
  EXPECT_EQ(formats.Count(), 3);
  EXPECT_EQ(formats.GetFormatDateTime(0), formats.Date);
  EXPECT_EQ(formats.GetFormatDouble(1), formats.Rate);
  EXPECT_NE(formats.GetFormatInteger(2), nullptr);
  EXPECT_EQ(formats.GetFormatDouble(0), nullptr);
  EXPECT_EQ(formats.GetFormatDateTime(1), nullptr);
  EXPECT_EQ(formats.GetFormatBoolean(2), nullptr);
  EXPECT_EQ(formats.GetFormatString(2), nullptr);
  EXPECT_EQ(formats.GetFormatDouble(-1), nullptr);
  EXPECT_EQ(formats.GetFormatDouble(3), nullptr);
}

TEST(FormatData, StreamsItsFieldsInOrder) {
  TThroughputFormats formats;
  formats.Date->FormatString = QStringLiteral("dd/mm/yyyy");
  formats.Rate->SetDecimals(5);
  for (const TFileVersion version : {TFileVersion::Create(1, 20), TFileVersion::Create(1, 27)}) {
    TMemoryStream stream;
    formats.StreamData(rwWrite, version, stream);
    // The date takes 4 length bytes and 10 characters, the double 9 bytes before 1.27 and 5 from
    // then on, the integer none: 23 bytes for 1.20 and 19 for 1.27.
    EXPECT_EQ(stream.Size(), (4 + 10) + (version.Minor < 27 ? 9 : 5));
    stream.SetPosition(0);
    TThroughputFormats read;
    read.StreamData(rwRead, version, stream);
    // Nothing may be left over: a field read with the wrong width would shift all that follows it
    // in a file.
    EXPECT_EQ(stream.BytesLeft(), 0);
    EXPECT_EQ(read.Date->FormatString, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(read.Rate->Decimals(), 5);
  }
}

TEST(FormatData, EditingGoesThroughTheInstalledEditor) {
  TThroughputFormats formats;
  formats.Edit();  // no editor installed: nothing happens
  QStringList names;
  // The editor works on the record itself, not on a copy, so the count it sets shows in
  // formats.Rate afterwards.
  SetFormatDataEditor([&](TFormatData& f, const QStringList& fieldNames) {
    names = fieldNames;
    f.GetFormatDouble(1)->SetDecimals(1);
    return true;
  });
  formats.Edit();
  // The lambda refers to the local names, so it has to be uninstalled before this test returns.
  SetFormatDataEditor(nullptr);
  EXPECT_EQ(names, TThroughputFormats::FieldNames());
  EXPECT_EQ(formats.Rate->Decimals(), 1);
}
