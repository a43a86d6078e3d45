// The raise result formats: which format serves which column, the stored
// layout with its version gates, and the editor hook.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "deposition/run/FormatsDepositionResults.h"
#include "tests/core/SettingsFixture.h"

namespace FormatsDepositionResultsTest {

using TFormatOf = std::function<TDoubleFormat&(TDepositionResultFormats&)>;

// The number formats in their stored order, with the option each serves.
struct TStoredFormat {
  const char* Name;
  TFormatOf Format;
  TOutputOption Option;
};

#define VESK_FORMAT(Field, Option)                                                           \
  {                                                                                          \
#Field, [](TDepositionResultFormats & F) -> TDoubleFormat& { return F.Field(); }, Option \
  }

const std::vector<TStoredFormat> kStored{
    VESK_FORMAT(MaxElevation, ooMaxElevation),
    VESK_FORMAT(MinElevation, ooMinElevation),
    VESK_FORMAT(MaxDepositionElevation, ooMaxDepElevation),
    VESK_FORMAT(FillTime, ooFillTime),
    VESK_FORMAT(PlanArea, ooLiftArea),
    VESK_FORMAT(SubAerialVolume, ooSubAerialVolume),
    VESK_FORMAT(SubAqueousVolume, ooSubAqueousVolume),
    VESK_FORMAT(LiftVolume, ooTotalVolume),
    VESK_FORMAT(CumulativeVolume, ooCumulativeVolume),
    VESK_FORMAT(SubAerialTonnage, ooSubAerialTonnage),
    VESK_FORMAT(SubAqueousTonnage, ooSubAqueousTonnage),
    VESK_FORMAT(LiftTonnage, ooTotalTonnage),
    VESK_FORMAT(CumulativeTonnage, ooCumulativeTons),
    VESK_FORMAT(RateOfRise, ooRateOfRise),
    VESK_FORMAT(MinBeachhead, ooMinBeachHeadElevation),
    VESK_FORMAT(MaxBeachhead, ooMaxBeachHeadElevation),
    // From 1.9.
    VESK_FORMAT(CycloneBeachhead, ooCycloneBeachHead),
    VESK_FORMAT(SubAerialBeachhead, ooSubAerialBeachHead),
    VESK_FORMAT(SubAqueousBeachhead, ooSubAqueousBeachHead),
    VESK_FORMAT(CycloneBeachLength, ooCycloneBeachLength),
    VESK_FORMAT(SubAerialBeachLength, ooSubAerialBeachLength),
    VESK_FORMAT(SubAqeousBeachLength, ooSubAqueousBeachLength),
    VESK_FORMAT(CycloneVolume, ooCycloneVolume),
    VESK_FORMAT(CycloneTonnage, ooCycloneTonnage),
    VESK_FORMAT(PercentUnderflow, ooPercentUnderflow),
    // From 1.20.
    VESK_FORMAT(PondElevation, ooPondElevation),
    VESK_FORMAT(PondAreaPlan, ooPondPlanArea),
    VESK_FORMAT(PondAreaSlope, ooPondBasinSlopeArea),
    VESK_FORMAT(PondVolume, ooPondVolume),
};

#undef VESK_FORMAT

std::vector<uint8_t> Stored(TDepositionResultFormats& Formats, TFileVersion Version) {
  TMemoryStream stream;
  Formats.StreamData(rwWrite, Version, stream);
  return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + stream.Size());
}

void AppendInt(std::vector<uint8_t>& Bytes, int64_t Value, int Width) {
  for (int i = 0; i < Width; ++i) Bytes.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

class FormatsDepositionResults : public SettingsFolderTest {};

}  // namespace FormatsDepositionResultsTest

using namespace FormatsDepositionResultsTest;

TEST_F(FormatsDepositionResults, EachColumnTakesTheFormatOfItsOption) {
  TDepositionOutputOptions options(QStringLiteral("FormatsTest"));
  options.Options = {ooDate, ooCumulativeVolume};
  TDepositionResultFormats formats;
  EXPECT_EQ(formats.Count(), 0);
  formats.SetOutputOptions(&options);
  EXPECT_EQ(formats.Count(), 2);
  ASSERT_NE(formats.GetFormatDateTime(0), nullptr);
  EXPECT_EQ(formats.GetFormatDateTime(0)->FormatString, "yyyy/mm/dd");
  EXPECT_EQ(formats.GetFormatDouble(1), &formats.CumulativeVolume());
  EXPECT_EQ(formats.GetFormatDouble(0), nullptr);
  EXPECT_EQ(formats.GetFormatDateTime(1), nullptr);
  EXPECT_EQ(formats.GetFormatDouble(2), nullptr);
  EXPECT_EQ(formats.GetFormatDouble(-1), nullptr);
  EXPECT_EQ(formats.GetFormatInteger(1), nullptr);

  // Every option in one column each: its own format, at the program's
  // default decimals of its quantity.
  options.Options.clear();
  for (const TStoredFormat& f : kStored) options.AddData(f.Option);
  options.AddData(ooNone);
  formats.SetOutputOptions(&options);
  for (size_t i = 0; i < kStored.size(); ++i) {
    TDoubleFormat& format = kStored[i].Format(formats);
    EXPECT_EQ(formats.GetFormatDouble(int(i)), &format) << kStored[i].Name;
    EXPECT_EQ(format.Decimals(), DefaultDoubleFormats().Decimals(format)) << kStored[i].Name;
  }
  EXPECT_EQ(formats.GetFormatDouble(int(kStored.size())), nullptr);

  // The formats apply by position: a change of decimals shows in the
  // column of its option, wherever it stands.
  options.Options = {ooCumulativeTons, ooTotalVolume};
  formats.LiftVolume().SetDecimals(3);
  EXPECT_EQ(formats.GetFormatDouble(1)->GetString(1234.5), "1,234.500");
}

TEST_F(FormatsDepositionResults, StoredLayoutAndVersionGates) {
  TDepositionResultFormats formats;
  formats.Date().FormatString = QStringLiteral("dd/mm/yy");
  for (size_t i = 0; i < kStored.size(); ++i) kStored[i].Format(formats).SetDecimals(int(i) + 1);

  // The date pattern (Int32 count, one byte a character), then per number
  // format its kind byte and its decimals (Int64 before 1.27, Int32 from
  // then on), in the order of kStored: 16 formats up to 1.8, 25 from 1.9,
  // all 29 from 1.20.
  const auto expected = [&](TFileVersion Version, size_t Count) {
    std::vector<uint8_t> bytes;
    AppendInt(bytes, 8, 4);
    for (char c : QByteArray("dd/mm/yy")) bytes.push_back(uint8_t(c));
    for (size_t i = 0; i < Count; ++i) {
      bytes.push_back(0);
      AppendInt(bytes, int64_t(i) + 1, Version < TFileVersion::Create(1, 27) ? 8 : 4);
    }
    return bytes;
  };
  const std::pair<TFileVersion, size_t> cases[] = {
      {TFileVersion::Create(1, 8), 16},  {TFileVersion::Create(1, 9), 25},  {TFileVersion::Create(1, 19), 25},
      {TFileVersion::Create(1, 20), 29}, {TFileVersion::Create(1, 26), 29}, {TFileVersion::Create(1, 27), 29},
  };
  for (const auto& [version, count] : cases)
    EXPECT_EQ(Stored(formats, version), expected(version, count)) << version.ToString().toStdString();
  EXPECT_TRUE(Stored(formats, TFileVersion::Create(1, 7)).empty());

  // A 1.8 file: the first 16 number formats and the date are read, the
  // rest keep their defaults.
  TMemoryStream stream(expected(TFileVersion::Create(1, 8), 16));
  TDepositionResultFormats read;
  read.StreamData(rwRead, TFileVersion::Create(1, 8), stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(read.Date().FormatString, "dd/mm/yy");
  for (size_t i = 0; i < kStored.size(); ++i) {
    TDoubleFormat& format = kStored[i].Format(read);
    EXPECT_EQ(format.Decimals(), i < 16 ? int(i) + 1 : DefaultDoubleFormats().Decimals(format)) << kStored[i].Name;
  }

  // A record cut short is refused.
  std::vector<uint8_t> cut = expected(TFileVersion::Create(1, 27), 29);
  cut.resize(cut.size() - 2);
  TMemoryStream cutStream(cut);
  EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(1, 27), cutStream), EReadError);
}

TEST_F(FormatsDepositionResults, EditGoesThroughTheInstalledDialog) {
  TDepositionResultFormats formats;
  formats.Edit();  // nothing installed: nothing happens
  const TDepositionResultFormatsEditor previous =
      SetDepositionResultFormatsEditor([](TDepositionResultFormats& F) { F.FillTime().SetDecimals(5); });
  formats.Edit();
  EXPECT_EQ(formats.FillTime().Decimals(), 5);
  SetDepositionResultFormatsEditor(previous);
}
