// Materials: what follows from their settings, the rate in force at a date
// (date serials against python's datetime), the checks, the elevation bands
// of the beach zones, grid and clipboard text, and the stored layout with
// its version gates.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/FormatMaterial.h"
#include "deposition/inputs/Material.h"
#include "geometry/DataNavigate.h"
#include "tests/core/LocaleScope.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"

namespace MaterialTest {

// Exercises a material, which is a dated schedule of throughput rows together with densities,
// cyclone settings and links to beach profiles. AddRow builds schedules for the tests, and
// FillMaterial builds a complete material for the stored form. The tests go from defaults and
// derived cyclone values through rate lookup, Verify and elevation bands to grid and clipboard
// editing. The last ones write a material to bytes and read it back under several file versions.
// Editing and storing share one rule: refused input leaves the schedule as it was, and a reader
// consumes exactly the bytes that belong to the material.
constexpr double Inf = std::numeric_limits<double>::infinity();

// Adds a row through the list's own Add and overwrites its default date and rate. The list keeps
// ownership; the pointer returned is for further changes by the caller. The cast relies on a
// material creating TThroughput rows.
TThroughput* AddRow(TMaterial& Material, TDateTime Date, double Rate) {
  auto* row = static_cast<TThroughput*>(Material.Add());
  row->StartDate = Date;
  row->Throughput = Rate;
  return row;
}

// Pins the defaults, which other tests and older files depend on: densities of 1, cyclone
// deposition off, underflow set to go to an embankment, and 20 % underflow.
TEST(Material, NewMaterial) {
  TArrayBeachProfile profiles;
  TMaterial material(&profiles);
  EXPECT_EQ(material.Count(), 0);
  EXPECT_FALSE(material.Active());
  // Without rows the start date is the present moment. The clock moves between the two calls,
  // hence the tolerance of one second.
  EXPECT_NEAR(material.StartDate(), Now(), 1.0 / 86400);
  // No row means no data and no rate: a null pointer and NaN, not a rate of 0.
  EXPECT_EQ(material.ThroughputData(Now()), nullptr);
  EXPECT_TRUE(std::isnan(material.Throughput(Now())));
  EXPECT_EQ(material.SubAerialDensity, 1);
  EXPECT_EQ(material.CycloneDensity, 1);
  EXPECT_FALSE(material.CycloneDeposition);
  EXPECT_TRUE(material.CycloneEmbankment);
  // This is the percentage as set; the effective one is 0 while cyclone deposition is off.
  EXPECT_EQ(material.PercentUnderflow(), 20);
  EXPECT_EQ(material.Descriptor(), QStringLiteral("Material"));
  EXPECT_EQ(material.GetColHeading(1), QStringLiteral("Throughput (solid-tonnes/day)"));
  EXPECT_EQ(profiles.Count(), 1);  // the complex profile's general profile
  // The single general profile also serves as the sub-aerial one.
  EXPECT_EQ(material.SubAerialProfile(), profiles.GetDataArray(0));

  const TThroughput row;
  EXPECT_EQ(row.StartDate, Today());
  EXPECT_EQ(row.Throughput, 10000);

  TVerifyNode root;
  // An empty schedule adds a message but still passes.
  EXPECT_TRUE(material.Verify(3, root));
  ASSERT_EQ(root.Children.size(), 1u);
  EXPECT_EQ(root.Children[0]->Text, QStringLiteral("Material throughput is not defined"));
  EXPECT_EQ(root.Children[0]->ImageIndex, 1);
  ASSERT_TRUE(root.Children[0]->Data);
  EXPECT_EQ(root.Children[0]->Data->DataType(), 503);
  // The 3 handed to Verify comes back as ListIndex, which tells which material the message is
  // about. DataIndex is -1 because no row is concerned.
  EXPECT_EQ(root.Children[0]->Data->ListData.ListIndex, 3);
  EXPECT_EQ(root.Children[0]->Data->ListData.DataIndex, -1);
}

// The settings combine into derived values. Cyclone deposition is the main switch: while it is
// off, the effective underflow is 0, the overflow fraction is 1 and both cyclone densities are 0.
// When it is on, CycloneEmbankment decides whether beach or embankment gets the underflow.
TEST(Material, WhatFollowsFromTheCycloneSettings) {
  struct TCase {
    const char* Name;
    bool Cyclone, Embankment;
    double Underflow;
    double UnderflowPercent, FractionOverflow;
    bool CycloneBeach, EmbankmentDeposition, BeachCyclone, Upstream;
    double BeachDensity, EmbankmentDensity;
  };
  // The last two rows separate conditions that look alike. With 0 % underflow CycloneBeach and its
  // density still hold, but nothing is deposited. With 1e-13 % UpstreamCycloneDeposition is
  // already true, while BeachCycloneDeposition treats the amount as none.
  const TCase cases[] = {
      {"not cycloned", false, true, 20, 0, 1, false, false, false, false, 0, 0},
      {"not cycloned, beach", false, false, 20, 0, 1, false, false, false, false, 0, 0},
      {"underflow to an embankment", true, true, 20, 20, 0.8, false, true, false, false, 0, 2.5},
      {"underflow to the beach", true, false, 20, 20, 0.8, true, false, true, true, 2.5, 0},
      {"no underflow to the beach", true, false, 0, 0, 1, true, false, false, false, 2.5, 0},
      {"a trace of underflow", true, false, 1e-13, 1e-13, (100 - 1e-13) / 100, true, false, false, true, 2.5, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMaterial material(nullptr);
    material.CycloneDeposition = c.Cyclone;
    material.CycloneEmbankment = c.Embankment;
    material.SetUnderflowPercent(c.Underflow);
    // Differs from the default of 1, so a density that is passed through can be told from one that
    // was never set.
    material.CycloneDensity = 2.5;
    EXPECT_EQ(material.UnderflowPercent(), c.UnderflowPercent);
    // The percentage as set is kept whatever the switches say, so turning cyclone deposition off
    // and on again does not lose it.
    EXPECT_EQ(material.PercentUnderflow(), c.Underflow);
    EXPECT_DOUBLE_EQ(material.FractionOverflow(), c.FractionOverflow);
    EXPECT_DOUBLE_EQ(material.FractionUnderflow(), c.UnderflowPercent / 100);
    // Follows the effective underflow, so it is 100 for a material that is not cycloned, even with
    // 20 % set.
    EXPECT_DOUBLE_EQ(material.PercentOverflow(), 100 - c.UnderflowPercent);
    EXPECT_EQ(material.CycloneBeach(), c.CycloneBeach);
    EXPECT_EQ(material.EmbankmentDeposition(), c.EmbankmentDeposition);
    EXPECT_EQ(material.BeachCycloneDeposition(), c.BeachCyclone);
    EXPECT_EQ(material.UpstreamCycloneDeposition(), c.Upstream);
    EXPECT_EQ(material.BeachCycloneDensity(), c.BeachDensity);
    EXPECT_EQ(material.EmbankmentCycloneDensity(), c.EmbankmentDensity);
  }
}

// The rows are walked in list order: rows out of order leave the first row
// in force only before the second row's start.
TEST(Material, RateInForceAtADate) {
  const QString python = PythonWith("datetime");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed; scripts/install-deps.sh --test installs it";
  // The cases refer to these dates by position. The first two are the rows' start dates, and the
  // others lie before, between and after them.
  const QStringList dates = {QStringLiteral("2024-01-01"), QStringLiteral("2024-06-01"), QStringLiteral("2023-12-31"),
                             QStringLiteral("2025-01-01"), QStringLiteral("2024-05-31"), QStringLiteral("1899-12-30"),
                             QStringLiteral("2024-02-29")};
  // Counts days from 30 December 1899, the day whose serial is 0.
  const char* script = R"(
import datetime, json, sys
base = datetime.date(1899, 12, 30)
print(json.dumps([(datetime.date.fromisoformat(d) - base).days for d in json.load(sys.stdin)]))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)},
                                           QJsonDocument(QJsonArray::fromStringList(dates)).toJson());
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray serials = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  // Settled first, because the lambda below indexes the answers without a check.
  ASSERT_EQ(serials.size(), dates.size());
  auto day = [&](int Index) { return serials[Index].toDouble(); };
  // Our dates are the same days.
  EXPECT_EQ(EncodeDate(2024, 1, 1), day(0));
  // A date in a leap year's extra day, where a wrong month table would show.
  EXPECT_EQ(EncodeDate(2024, 2, 29), day(6));
  EXPECT_EQ(EncodeDate(1899, 12, 30), day(5));

  struct TCase {
    const char* Name;
    std::vector<std::pair<int, double>> Rows;  // (date index, rate)
    int Date;
    double Rate;
  };
  const std::vector<std::pair<int, double>> inOrder = {{0, 5000}, {1, 8000}};
  // The same two rows in reverse, to show that the lookup does not sort. On 1 January the second
  // row has started, so its 5000 applies; before that the first row's 8000 does, although its own
  // date is in June.
  const std::vector<std::pair<int, double>> outOfOrder = {{1, 8000}, {0, 5000}};
  // A date before every row takes the first row's rate, so a schedule with rows has a rate for any
  // date. With two rows on the same day the later one wins.
  const TCase cases[] = {
      {"before the first row", inOrder, 2, 5000},
      {"on the first row's day", inOrder, 0, 5000},
      {"the day before the second", inOrder, 4, 5000},
      {"on the second row's day", inOrder, 1, 8000},
      {"after the last row", inOrder, 3, 8000},
      {"out of order, before both", outOfOrder, 2, 8000},
      {"out of order, from the second row's day", outOfOrder, 0, 5000},
      {"out of order, on the first row's day", outOfOrder, 1, 5000},
      {"out of order, later", outOfOrder, 3, 5000},
      {"equal days: the later row", {{0, 5000}, {0, 6000}}, 0, 6000},
      {"one row, long before", {{6, 3000}}, 5, 3000},
  };
  for (const TCase& c : cases) {
    TMaterial material(nullptr);
    for (const auto& [date, rate] : c.Rows) AddRow(material, day(date), rate);
    EXPECT_EQ(material.Throughput(day(c.Date)), c.Rate) << c.Name;
    // The row and the rate must come from the same lookup. The pointer can be used unchecked
    // because each case has at least one row.
    EXPECT_EQ(material.ThroughputData(day(c.Date))->Throughput, c.Rate) << c.Name;
  }
}

// Each case builds a schedule, changes some settings and lists the exact errors expected, in
// order. Verify goes on after a failure, so several errors can come from one material.
TEST(Material, VerifyMessages) {
  const TDateTime jan = EncodeDate(2024, 1, 1), jun = EncodeDate(2024, 6, 1);
  struct TCase {
    const char* Name;
    std::vector<std::pair<TDateTime, double>> Rows;
    // Applied after the rows are added, to bring in the settings under test.
    std::function<void(TMaterial&)> Set;
    std::vector<QString> Errors;
  };
  auto nothing = [](TMaterial&) {};
  const QString dateError = QStringLiteral("Start date must be after previous start date");
  const QString zeroError = QStringLiteral("Throughput cannot be zero");
  const QString negativeError = QStringLiteral("Throughput cannot be negative");
  const QString cycloneDensity = QStringLiteral("The cyclone density must exceed zero");
  const QString underflow = QStringLiteral("The cyclone underflow percentage must be at least zero and less than 100");
  // Rows are numbered from 1 in the messages, and a date error names the later row of the pair.
  // Equal dates pass, as only an earlier date is refused. A missing rate is reported as zero,
  // since NaN is not a usable rate either.
  const TCase cases[] = {
      {"in order", {{jan, 5000}, {jun, 8000}}, nothing, {}},
      {"equal dates", {{jan, 5000}, {jan, 8000}}, nothing, {}},
      {"out of order", {{jun, 8000}, {jan, 5000}}, nothing, {QStringLiteral("Throughput 2: ") + dateError}},
      {"zero, negative and missing rates, every row tested",
       {{jan, 0}, {jun, -1}, {jun, std::nan("")}},
       nothing,
       {QStringLiteral("Throughput 1: ") + zeroError, QStringLiteral("Throughput 2: ") + negativeError,
        QStringLiteral("Throughput 3: ") + zeroError}},
      {"densities",
       {{jan, 5000}},
       [](TMaterial& M) {
         // One density is zero and the other NaN, and both must be caught. A plain test for less
         // than or equal to zero would let the NaN through.
         M.SubAerialDensity = 0;
         M.SubAqueousDensity = std::nan("");
       },
       {QStringLiteral("The sub-aerial density must exceed zero"), QStringLiteral("The sub-aqueous density must exceed zero")}},
      {"cyclone settings pass while not cycloned",
       {{jan, 5000}},
       [](TMaterial& M) {
         // Both values would be refused for a cycloned material; they pass here because cyclone
         // deposition is off by default.
         M.CycloneDensity = 0;
         M.SetUnderflowPercent(100);
       },
       {}},
      {"no cyclone density",
       {{jan, 5000}},
       [](TMaterial& M) {
         // CycloneEmbankment keeps its default of true, so the density is checked for underflow to
         // an embankment too.
         M.CycloneDeposition = true;
         M.CycloneDensity = 0;
       },
       {cycloneDensity}},
      {"all solids to the underflow",
       {{jan, 5000}},
       [](TMaterial& M) {
         M.CycloneDeposition = true;
         // At 100 % nothing would be left for the overflow, so the upper bound is excluded; 99.9
         // in the last case passes.
         M.SetUnderflowPercent(100);
       },
       {underflow}},
      {"negative underflow",
       {{jan, 5000}},
       [](TMaterial& M) {
         M.CycloneDeposition = true;
         // With underflow to the beach the percentage has to pass the same check.
         M.CycloneEmbankment = false;
         M.SetUnderflowPercent(-5);
       },
       {underflow}},
      {"underflow just below 100", {{jan, 5000}}, [](TMaterial& M) {
         M.CycloneDeposition = true;
         M.SetUnderflowPercent(99.9);
       },
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMaterial material(nullptr);
    for (const auto& [date, rate] : c.Rows) AddRow(material, date, rate);
    c.Set(material);
    TVerifyNode root;
    EXPECT_EQ(material.Verify(0, root), c.Errors.empty());
    // Stops the case on a wrong number of messages, since the loop below reads the children by
    // position.
    ASSERT_EQ(root.Children.size(), c.Errors.size());
    for (size_t i = 0; i < c.Errors.size(); ++i) {
      EXPECT_EQ(root.Children[i]->Text, c.Errors[i]);
      // Errors carry image 2 and make Verify return false. The message about an empty schedule in
      // the first test carries image 1 and does not.
      EXPECT_EQ(root.Children[i]->ImageIndex, 2);
      EXPECT_EQ(root.Children[i]->Data->DataType(), 503);
    }
  }
}

// Bands run from the top down without gaps: cyclone beach above its lowest elevation, sub-aerial
// beach down to the pond, and sub-aqueous below. The cyclone band appears only if underflow really
// reaches the beach and a cyclone profile is linked.
TEST(Material, ElevationBandsOfTheBeachZones) {
  TArrayBeachProfile profiles;
  profiles.AddCycloneProfile();
  // The cyclone beach ends at elevation 105, which is the bound the cases below share.
  profiles.GetDataArray(0)->SetProfileMinElevation(105);
  struct TCase {
    const char* Name;
    bool Embankment;
    double Underflow;
    bool CycloneProfile;
    double Pond;
    std::vector<std::pair<double, double>> Bands;
  };
  // With the pond at 107, above the cyclone beach's lower end, the pond level is held at 105. The
  // sub-aerial band is then empty, from 105 to 105, but it stays in the list, so the bands keep
  // their positions.
  const TCase cases[] = {
      {"cyclone beach", false, 20, true, 100, {{105, Inf}, {100, 105}, {-Inf, 100}}},
      {"pond above the toe", false, 20, true, 107, {{105, Inf}, {105, 105}, {-Inf, 105}}},
      {"no underflow", false, 0, true, 100, {{100, Inf}, {-Inf, 100}}},
      {"underflow to an embankment", true, 20, true, 100, {{100, Inf}, {-Inf, 100}}},
      {"no cyclone profile", false, 20, false, 100, {{100, Inf}, {-Inf, 100}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMaterial material(&profiles);
    material.CycloneDeposition = true;
    material.CycloneEmbankment = c.Embankment;
    material.SetUnderflowPercent(c.Underflow);
    // Position -1 unlinks the first slot, the cyclone one, leaving the material without a cyclone
    // profile though its settings still ask for one.
    if (!c.CycloneProfile) material.ComplexBeachProfile()->SetProfileArrayPos(0, -1);
    std::vector<TFillResult> bands = material.GetFillData(c.Pond);
    ASSERT_EQ(bands.size(), c.Bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].MinElevation, c.Bands[i].first);
      EXPECT_EQ(bands[i].MaxElevation, c.Bands[i].second);
      // Each band comes with its own fill data, starting from zero volume.
      ASSERT_NE(bands[i].Data, nullptr);
      EXPECT_EQ(bands[i].Data->Fill.Volume, 0);
    }
    // The fill data are raw pointers that the caller owns, so the bands have to be released here.
    FillDataArray::FreeFillResultData(bands);
  }
}

// A label gets the profile's description in brackets if there is one; the sub-aerial profile has
// none and keeps the bare label.
TEST(Material, ProfileDescriptions) {
  TArrayBeachProfile profiles;
  // The order fixes the positions used below: cyclone 0, sub-aerial 1, general 2.
  for (int type : {bplCyclone, bplSubAerial, bplGeneral}) profiles.AddNew(type);
  profiles.GetDataArray(0)->SetDescription(QStringLiteral("Sand"));
  profiles.GetDataArray(2)->SetDescription(QStringLiteral("Deep"));
  TMaterial material(&profiles);
  // The linked profile is already called Sand, but its name is left out while the material does
  // not deposit cyclone underflow on the beach.
  EXPECT_EQ(material.CycloneProfileDescription(), QStringLiteral("Cyclone Profiile"));
  material.CycloneDeposition = true;
  material.CycloneEmbankment = false;
  EXPECT_EQ(material.CycloneProfileDescription(), QStringLiteral("Cyclone Profiile (Sand)"));
  EXPECT_EQ(material.SubaerialProfileDescription(), QStringLiteral("Subaerial Profile"));
  EXPECT_EQ(material.SubaqueousProfileDescription(), QStringLiteral("Subaqueous Profile (Deep)"));
  EXPECT_TRUE(material.BeachProfileUsed(profiles.GetDataArray(1)));
  // A profile that does not belong to the array cannot be in use by the material.
  TProfileLinear other;
  EXPECT_FALSE(material.BeachProfileUsed(&other));
}

TEST(Material, GridClipboardAndPasteText) {
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  // Deliberately different from the grid's date pattern: cells keep year/month/day, while
  // clipboard and print texts follow this setting.
  FormatSettings().ShortDateFormat = QStringLiteral("d/m/yyyy");
  TMaterial material(nullptr);
  material.Formats()->Tonnage().SetDecimals(1);
  AddRow(material, EncodeDate(2024, 3, 5), 12345.25);
  EXPECT_EQ(material.FieldToString(1, 0), QStringLiteral("2024/03/05"));
  // 12345.25 lies exactly halfway at one decimal, and the half is rounded up to 12,345.3.
  EXPECT_EQ(material.FieldToString(1, 1), QStringLiteral("12,345.3"));
  // Rows count from 1 here, so row 2 is just past the end. It gives empty text, as does field 2
  // beyond the last column.
  EXPECT_EQ(material.FieldToString(2, 0), QString());
  EXPECT_EQ(material.FieldToString(1, 2), QString());
  EXPECT_EQ(material.FieldCount(), 2);

  // Typing into row 3 makes rows 2 and 3; bad text changes nothing.
  material.StringToField(3, 1, QStringLiteral("7,500.5"));
  // Rows 2 and 3 have to exist before Row(2) is read, as Row counts from 0.
  ASSERT_EQ(material.Count(), 3);
  EXPECT_EQ(material.Row(2)->Throughput, 7500.5);
  // The row created on the way to row 3 keeps the default rate.
  EXPECT_EQ(material.Row(1)->Throughput, 10000);
  material.StringToField(3, 0, QStringLiteral("2025/01/02"));
  EXPECT_EQ(material.Row(2)->StartDate, EncodeDate(2025, 1, 2));
  // Row 4 does not exist yet. The text has to be converted before rows are made, or undone
  // afterwards, so that a failed entry leaves no extra row.
  for (const char* bad : {"", "soon"}) {
    EXPECT_THROW(material.StringToField(4, 0, QString::fromLatin1(bad)), EConvertError) << bad;
    EXPECT_EQ(material.Count(), 3) << bad;
  }
  // Row 5 would need two new rows, and neither may remain.
  EXPECT_THROW(material.StringToField(5, 1, QStringLiteral("lots")), EConvertError);
  EXPECT_EQ(material.Count(), 3);
  // A negative rate is refused as typed: neither stored nor turned round.
  try {
    material.StringToField(3, 1, QStringLiteral("-2,000"));
    // Reached only if nothing was thrown.
    ADD_FAILURE() << "a negative rate was taken";
  } catch (const EConvertError& e) {
    // The message quotes the text as typed, with its thousands separator, and not the parsed
    // number.
    EXPECT_EQ(e.Message(), QStringLiteral("The deposition rate cannot be negative: '-2,000' was not taken."));
  }
  EXPECT_EQ(material.Row(2)->Throughput, 7500.5);
  EXPECT_THROW(material.StringToField(4, 1, QStringLiteral("-0.5")), EConvertError);
  EXPECT_EQ(material.Count(), 3);

  // Refers to a row owned by the list, so it may be used only until RemoveAll below.
  const TThroughput& row = *material.Row(0);
  // Clipboard text keeps the full rate without thousands separators, so pasting it back loses
  // nothing. PrintText rounds and groups as the grid does.
  EXPECT_EQ(row.GetText(), QStringLiteral("5/3/2024\t12345.25"));
  EXPECT_EQ(row.CSVText(), QStringLiteral("5/3/2024,12345.25"));
  EXPECT_EQ(row.PrintText(), (QStringList{QStringLiteral("5/3/2024"), QStringLiteral("12,345.3")}));
  material.RemoveAll(nullptr);
  AddRow(material, EncodeDate(2024, 3, 5), 12345.25);
  AddRow(material, EncodeDate(2024, 7, 1), 500);
  material.ClipboardCopy();
  // The scripted platform stands for the system clipboard, so the copied text can be read back
  // here.
  EXPECT_EQ(Scripted().ClipboardText(),
            QStringLiteral("Start Date\tDeposition Rate\r\n5/3/2024\t12345.25\r\n1/7/2024\t500\r\n"));

  // A pasted line gives both fields; a line without a date or a number
  // leaves what it lacks.
  struct TCase {
    const char* Name;
    const char* Text;
    TDateTime Date;
    double Rate;
  };
  const TDateTime before = EncodeDate(2020, 1, 1);
  // Date and number are looked for separately: 7500 alone leaves the date, and a date alone leaves
  // the rate.
  const TCase cases[] = {
      {"date and rate", "15/8/2024\t7500", EncodeDate(2024, 8, 15), 7500},
      {"rate only", "7500", before, 7500},
      {"neither", "n/a", before, 1},
      {"date only", "15/8/2024", EncodeDate(2024, 8, 15), 1},
  };
  for (const TCase& c : cases) {
    TThroughput pasted;
    pasted.StartDate = before;
    pasted.Throughput = 1;
    QString text = QString::fromLatin1(c.Text);
    const TUndoPtr undo = pasted.ClipboardPaste(true, text, nullptr);
    EXPECT_EQ(pasted.StartDate, c.Date) << c.Name;
    EXPECT_EQ(pasted.Throughput, c.Rate) << c.Name;
    // An undo is returned even when the text held nothing usable, so callers get one in every case
    // here.
    ASSERT_TRUE(undo) << c.Name;
    undo->Undo();
    EXPECT_EQ(pasted.StartDate, before) << c.Name;
    EXPECT_EQ(pasted.Throughput, 1) << c.Name;
  }
}

// A negative rate pasted into the grid is refused as a typed one is: the whole
// paste is undone (rows it changed and rows it added), with the typed message.
TEST(Material, PastedNegativeRateIsRefusedWhole) {
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  FormatSettings().ShortDateFormat = QStringLiteral("d/m/yyyy");
  const TDateTime jan = EncodeDate(2024, 1, 1);
  struct TCase {
    const char* Name;
    // Position of the first row pasted over, counted from 0; 2 is just past the two rows present.
    int Index;
    const char* Text;
  };
  // In the first two cases a valid line comes before the negative one. By the time the paste fails
  // it has already changed or added a row, and that row has to be put back.
  const TCase cases[] = {
      {"over the rows present", 0, "1/2/2024\t900\r\n1/3/2024\t-250\r\n"},
      {"past the last row", 2, "1/2/2024\t900\r\n1/3/2024\t-250\r\n"},
      {"a negative rate without a date", 1, "-0.5"},
  };
  for (const TCase& c : cases) {
    // The answer must be queued before the paste asks. The question comes only if existing rows
    // are hit, so pasting at index 2 gets none.
    if (c.Index < 2) Scripted().Answer(mrOk);  // "Overwrite existing data?"
    TMaterial material(nullptr);
    AddRow(material, jan, 5000);
    AddRow(material, jan + 31, 8000);
    try {
      material.ClipboardPaste(c.Index, QString::fromLatin1(c.Text), nullptr);
      ADD_FAILURE() << c.Name << ": a negative rate was taken";
    } catch (const EConvertError& e) {
      // Only the common start is compared, since the quoted number differs between the cases.
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The deposition rate cannot be negative: '-")))
          << c.Name << ": " << e.Message().toStdString();
    }
    // Back to two rows, so the row added by the valid line is gone too. The values below show that
    // overwritten rows were restored.
    ASSERT_EQ(material.Count(), 2) << c.Name;
    EXPECT_EQ(material.Row(0)->StartDate, jan) << c.Name;
    EXPECT_EQ(material.Row(0)->Throughput, 5000) << c.Name;
    EXPECT_EQ(material.Row(1)->StartDate, jan + 31) << c.Name;
    EXPECT_EQ(material.Row(1)->Throughput, 8000) << c.Name;
  }
  // A rate of zero is not refused here: Verify names it.
  TMaterial material(nullptr);
  // Pasting into an empty schedule adds the row without a question, so no answer is queued.
  material.ClipboardPaste(0, QStringLiteral("1/2/2024\t0"), nullptr);
  ASSERT_EQ(material.Count(), 1);
  EXPECT_EQ(material.Row(0)->Throughput, 0);
}

// --- Stored form -------------------------------------------------------------------

void FillMaterial(TMaterial& Material) {
  // The settings here differ from a new material's defaults, so a field that is lost in writing or
  // reading shows up as its default.
  Material.SetDescription(QStringLiteral("Tails"));
  AddRow(Material, EncodeDate(2024, 1, 1), 5000);
  AddRow(Material, EncodeDate(2024, 6, 1), 8000);
  Material.SubAerialDensity = 1.45;
  Material.SubAqueousDensity = 1.2;
  Material.CycloneDensity = 1.6;
  Material.SetUnderflowPercent(35);
  Material.CycloneDeposition = true;
  Material.CycloneEmbankment = false;
}

// Compares the written bytes with a record put together by hand, which pins field order and sizes.
// A change that alters both writer and reader in step would pass a plain round trip but fail here.
TEST(Material, StoredLayout) {
  TArrayBeachProfile profiles;
  // Puts the general profile at 0 and the cyclone profile at 1, which are the positions the stored
  // slots refer to.
  for (int type : {bplGeneral, bplCyclone}) profiles.AddNew(type);
  TMaterial material(&profiles);
  FillMaterial(material);
  const TFileVersion version = TFileVersion::Create();
  // Taken from the formats' own writer; only their total size is checked further down.
  const std::vector<uint8_t> formats =
      StoredBytes([&](TStream& s) { material.Formats()->StreamData(rwWrite, version, s); });
  // The schedule (name, formats, rows, visible and graphic-active bytes), the
  // densities, the underflow, the complex profile (slots: cyclone 1,
  // sub-aerial 0, none), the two flags.
  const std::vector<uint8_t> expected = TBytes()
                                            .String("Tails")
                                            .Append(formats)
                                            .Add(int32_t{2})
                                            .Add(EncodeDate(2024, 1, 1)).Add(5000.0)
                                            .Add(EncodeDate(2024, 6, 1)).Add(8000.0)
                                            .Add(uint8_t{1}).Add(uint8_t{0})
                                            .Add(1.45).Add(1.2).Add(1.6).Add(35.0)
                                            .Add(uint8_t{pdDown}).Add(0.0).Add(0.0).Add(0.0).Add(0.0)
                                            .Add(int32_t{3}).Add(int32_t{1}).Add(int32_t{0}).Add(int32_t{-1})
                                            .Add(uint8_t{1}).Add(uint8_t{0})
                                            .Bytes;
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { material.StreamData(rwWrite, version, s, nullptr); });
  EXPECT_EQ(bytes, expected);
  // 4 bytes of text length, 10 characters of date pattern, 1 byte and 4 bytes, 19 in all.
  EXPECT_EQ(formats.size(), 4u + 10 + 1 + 4);  // the date pattern, then the tonnage kind and decimals

  // Reads against the same profile array, because the file holds positions in it and not the
  // profiles themselves.
  TMaterial read(&profiles);
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, version, stream, nullptr);
  // The reader has to stop exactly at the end of what was written.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(read.GetDescription(), QStringLiteral("Tails"));
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Row(1)->Throughput, 8000);
  EXPECT_EQ(read.CycloneDensity, 1.6);
  EXPECT_EQ(read.PercentUnderflow(), 35);
  // The stored 1 has become a link to the profile at that position again.
  EXPECT_EQ(read.CycloneProfile(), profiles.GetDataArray(1));
  EXPECT_TRUE(read.CycloneDeposition);
  EXPECT_FALSE(read.CycloneEmbankment);

  // The stored percentage is the field's, whatever cyclone deposition says.
  material.CycloneDeposition = false;
  const std::vector<uint8_t> off = StoredBytes([&](TStream& s) { material.StreamData(rwWrite, version, s, nullptr); });
  TMaterial readOff(&profiles);
  TMemoryStream offStream(off);
  readOff.StreamData(rwRead, version, offStream, nullptr);
  // 35 returns although the effective underflow is 0, so saving a material with cyclone deposition
  // off does not wipe the setting.
  EXPECT_EQ(readOff.PercentUnderflow(), 35);
  EXPECT_EQ(readOff.UnderflowPercent(), 0);
}

// Writes the same material as several older versions and checks size and content. The flags start
// with 1.1 and the cyclone density with 1.20; the retired block takes 17 bytes up to 1.9, 26 from
// 1.10 to 1.17, and is gone from 1.18.
TEST(Material, StoredFieldsFollowTheirVersionGates) {
  struct TCase {
    int Minor;
    int Block;  // bytes of the retired block
    bool Flags, CycloneDensity;
  };
  // The versions sit on both sides of each gate, so moving a gate by one version breaks a case.
  const TCase cases[] = {{0, 17, false, false},  {1, 17, true, false},   {9, 17, true, false}, {10, 26, true, false},
                         {17, 26, true, false}, {18, 0, true, false}, {19, 0, true, false}, {20, 0, true, true}};
  TMaterial material(nullptr);
  FillMaterial(material);
  const TFileVersion current = TFileVersion::Create();
  const size_t currentSize = StoredBytes([&](TStream& s) { material.StreamData(rwWrite, current, s, nullptr); }).size();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Minor);
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    // Has the same name and rows as the material, so that its list part has the same size.
    TMaterial schedule(nullptr);
    schedule.SetDescription(QStringLiteral("Tails"));
    AddRow(schedule, EncodeDate(2024, 1, 1), 5000);
    AddRow(schedule, EncodeDate(2024, 6, 1), 8000);
    const auto list = [&](TFileVersion V) {
      // The qualified call writes the list part alone and bypasses the material's own fields. That
      // part is measured separately for each version because its size may differ between them.
      return StoredBytes([&](TStream& s) { schedule.TListDataVisualEdit::StreamData(rwWrite, V, s, nullptr); }).size();
    };
    const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { material.StreamData(rwWrite, version, s, nullptr); });
    // Compares only the material's own fields with those of the current version. For 1.0 that is 8
    // bytes less for the density, 2 less for the flags and 17 more for the block, so 7 more in
    // all; for 1.17 it is 26 - 8 = 18 more.
    EXPECT_EQ(static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(list(version)),
              static_cast<int64_t>(currentSize - list(current)) - (c.CycloneDensity ? 0 : 8) - (c.Flags ? 0 : 2) +
                  c.Block);
    TMaterial read(nullptr);
    TMemoryStream stream(bytes);
    read.StreamData(rwRead, version, stream, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(read.CycloneDensity, c.CycloneDensity ? 1.6 : 1.0);
    // Without stored flags the defaults remain, cyclone deposition off and embankment on, which
    // are the opposites of what FillMaterial sets.
    EXPECT_EQ(read.CycloneDeposition, c.Flags);
    EXPECT_EQ(read.CycloneEmbankment, !c.Flags);
    EXPECT_EQ(read.PercentUnderflow(), 35);
    ASSERT_EQ(read.Count(), 2);
    if (c.Block > 0) {
      // The block as this program writes it.
      const std::vector<uint8_t> block(bytes.end() - c.Block, bytes.end());
      // The block closes the record, so it is compared from the end: 1 + 8 + 8 = 17 bytes, and 1 +
      // 8 more for the 26 byte form.
      TBytes written;
      written.Add(uint8_t{1}).Add(25.0).Add(0.01);
      if (c.Block == 26) written.Add(uint8_t{0}).Add(25.0);
      EXPECT_EQ(block, written.Bytes);
    }
  }

  // A file of 1.17 as another program wrote it: whatever the retired block
  // holds is skipped, and the cyclone density stays at its default.
  std::vector<uint8_t> bytes =
      StoredBytes([&](TStream& s) { material.StreamData(rwWrite, TFileVersion::Create(1, 17), s, nullptr); });
  // Overwrites the whole block with a pattern no reader could take for its usual values, to show
  // that its content has no influence.
  std::fill(bytes.end() - 26, bytes.end(), uint8_t{0xAB});
  // One extra byte behind the record stands for whatever follows in a file. The reader must leave
  // it unread, so its position ends one short of the size.
  bytes.push_back(0x5A);
  TMaterial read(nullptr);
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, TFileVersion::Create(1, 17), stream, nullptr);
  EXPECT_EQ(stream.Position(), stream.Size() - 1);
  EXPECT_EQ(read.CycloneDensity, 1.0);
  // Drops the extra byte and the last byte of the block. A block that is skipped still has to be
  // there in full, so reading must fail instead of passing over the missing byte.
  bytes.resize(bytes.size() - 2);
  TMemoryStream cut(bytes);
  TMaterial truncated(nullptr);
  EXPECT_THROW(truncated.StreamData(rwRead, TFileVersion::Create(1, 17), cut, nullptr), EReadError);
}

}  // namespace MaterialTest
