// Embankment fill stages: the run's bookkeeping (full, capacity, allocation
// cut to what is left), the fill curve's dates (against numpy.interp), the
// stage texts and grid, the drawn stage, and the stored form with its 1.10
// gate.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <random>

#include "core/Platform.h"
#include "deposition/inputs/EmbankmentDataFormats.h"
#include "deposition/inputs/FillEmbankment.h"
#include "tests/core/LocaleScope.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ExternalProgram.h"

namespace FillEmbankmentTest {

// Exercises a list of embankment fill stages through the work it does: booking volume, keeping a
// curve of date against cumulative volume, turning that curve into stage end dates, showing stages
// as text and grid cells, and writing them to a stream. SetStages supplies stages by volume alone,
// since booking and dating need nothing more. Booking runs in a fixed order: Allocate gathers a
// sequence volume and adds curve points, then CommitSequenceVolume moves the sum into the
// allocated volume. SetFillDates later reads the curve at each stage's volume, so the curve has to
// be filled before stages get dates. Expected values are worked by hand, except for the random
// curves, which numpy checks.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Stages of the given volumes.
void SetStages(TListFillEmbankment& List, const std::vector<double>& Volumes) {
  // Clears the list first, so it ends up with exactly the given volumes, in order.
  List.RemoveAll(nullptr);
  // Add hands back the new stage, which the list keeps, so its volume can be set in place.
  for (double volume : Volumes) List.Add()->Fill->Fill.Volume = volume;
}

// Capacity is the largest stage volume, not the sum: with stages of 400 and 1000 the limit is
// 1000, not 1400. At 999.95 only 0.05 is left, which counts as full; at 999.8 the remaining 0.2 is
// still capacity.
TEST(FillEmbankment, FullWithinATenthAndNeverBeyond) {
  // The argument is the EmbankmentIndex; the stored form test below gets its 4 back through that
  // field.
  TListFillEmbankment list(0);
  SetStages(list, {400, 1000});
  struct TCase {
    double Allocated;
    bool Full;
  };
  // An embankment booked beyond its volume is full too: it can take no more.
  const TCase cases[] = {{999.95, true}, {1000.05, true}, {999.8, false}, {1000.2, true}, {0, false}};
  for (const TCase& c : cases) {
    list.AllocatedVolume = c.Allocated;
    EXPECT_EQ(list.Full(), c.Full) << c.Allocated;
    // HasCapacity has to stay the exact opposite of Full, at the tolerance edge as well.
    EXPECT_EQ(list.HasCapacity(), !c.Full) << c.Allocated;
  }
  // With no stages the maximum is 0 and nothing is left to fill, so an empty list counts as full
  // rather than as having room.
  TListFillEmbankment empty;
  EXPECT_EQ(empty.MaxFillVolume(), 0);
  EXPECT_TRUE(empty.Full());
}

// One stage of 1000 with 950 already allocated leaves 50 to book. The steps run against the same
// list, so each expected value builds on the one before it.
TEST(FillEmbankment, AllocationBooksWhatIsLeftAndItsCurve) {
  TListFillEmbankment list(0);
  SetStages(list, {1000});
  list.AllocatedVolume = 950;
  struct TStep {
    double Volume;
    double Booked;  // the step volume afterwards
  };
  // 30 fits; of 40 only 20 is left; a negative volume or no number books
  // nothing (the point still joins the curve).
  const TStep steps[] = {{30, 30}, {40, 50}, {-5, 50}, {NaN, 50}};
  // Incremented before each call, so the four points fall on days 101 to 104 and the curve's dates
  // keep rising.
  TDateTime date = 100;
  for (const TStep& s : steps) {
    list.Allocate(++date, s.Volume);
    EXPECT_EQ(list.SequenceVolume, s.Booked) << s.Volume;
    // A curve point holds the cumulative volume, allocated plus booked so far: 980 after the first
    // step, then 1000 for the other three. AllocatedVolume itself stays at 950 until the commit,
    // and points still join the curve although the 50 is used up.
    EXPECT_EQ(list.FillRates.Items(list.FillRates.Count() - 1).Volume, 950 + s.Booked) << s.Volume;
  }
  // Moves the booked 50 into the allocated volume, 950 + 50 = 1000, and sets the sequence volume
  // back to 0 so that it cannot be counted twice.
  list.CommitSequenceVolume();
  EXPECT_EQ(list.AllocatedVolume, 1000);
  EXPECT_EQ(list.SequenceVolume, 0);
  EXPECT_EQ(list.RemainingCapacity(), 0);
  // Full: nothing booked, no point.
  list.Allocate(200, 10);
  EXPECT_EQ(list.SequenceVolume, 0);
  // Still the four points of the steps above; a call on a full embankment leaves the curve alone.
  EXPECT_EQ(list.FillRates.Count(), 4);
  // Set by hand to show that the reset clears the allocated volume and the curve but leaves an
  // uncommitted sequence volume as it is.
  list.SequenceVolume = 5;
  list.ResetAllocatedVolume();
  EXPECT_EQ(list.AllocatedVolume, 0);
  EXPECT_EQ(list.FillRates.Count(), 0);
  EXPECT_EQ(list.SequenceVolume, 5);
}

// GetDate reads the curve backwards, from a volume to the date it was reached. Without points
// there is no date, and the answer is NaN.
TEST(FillEmbankment, CurveDates) {
  TListFillRate curve;
  EXPECT_TRUE(std::isnan(curve.GetDate(10)));
  // The date comes first and the volume second, and both rise from point to point.
  curve.AddData(100, 0);
  curve.AddData(110, 500);
  curve.AddData(130, 1500);
  struct TCase {
    double Volume;
    double Date;
  };
  // Between points the date is linear: 1000 lies halfway from 500 to 1500, so halfway from day 110
  // to 130, which is 120. Below the first point the first stretch is extended backwards, so -250
  // gives 100 - 5 = 95. Above the last point there is no date, as for 1600, but an excess of 1e-10
  // is taken as rounding and gives the last date.
  const TCase cases[] = {{1000, 120}, {1500, 130}, {1500 + 1e-10, 130}, {1600, NaN}, {250, 105},
                         {0, 100},    {-250, 95},  {500, 110},          {NaN, NaN}};
  for (const TCase& c : cases) {
    const double date = curve.GetDate(c.Volume);
    // NaN compares unequal to everything, itself included, so a missing date needs its own check.
    if (std::isnan(c.Date))
      EXPECT_TRUE(std::isnan(date)) << c.Volume;
    else
      EXPECT_DOUBLE_EQ(date, c.Date) << c.Volume;
  }
  // One point: its date for any volume up to it. A stretch that placed
  // nothing: the day the volume was first there.
  TListFillRate one;
  one.AddData(50, 200);
  EXPECT_EQ(one.GetDate(100), 50);
  EXPECT_EQ(one.GetDate(200), 50);
  TListFillRate flat;
  // The first stretch has no volume difference to divide by. Volumes 300 and 100 both give day 10,
  // its start, while 450 lies halfway along the second stretch: 20 + 5 = 25.
  flat.AddData(10, 300);
  flat.AddData(20, 300);
  flat.AddData(30, 600);
  EXPECT_EQ(flat.GetDate(300), 10);
  EXPECT_EQ(flat.GetDate(100), 10);
  EXPECT_EQ(flat.GetDate(450), 25);
}

// Random increasing curves against numpy.interp inside their range.
TEST(FillEmbankment, CurveDatesAgreeWithNumpy) {
  // The comparison needs a python with numpy, so the test is skipped, not failed, where there is
  // none.
  const QString python = PythonWith("numpy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-numpy is not installed; scripts/install-deps.sh --test installs it";
  // A fixed seed makes a failing curve come back on the next run.
  std::mt19937_64 engine(47);
  // The lower bounds keep every increment above zero. Volumes and dates then rise strictly, which
  // np.interp requires of its x values.
  std::uniform_real_distribution<double> step(0.01, 50), days(0.1, 30);
  QJsonArray cases;
  std::vector<std::pair<TListFillRate, std::vector<double>>> curves;
  for (int c = 0; c < 20; ++c) {
    TListFillRate curve;
    QJsonArray xs, ys, asked;
    double volume = step(engine), date = 45000 + days(engine);
    // Curves have from 2 to 8 points, the shortest being a single stretch.
    const int points = 2 + c % 7;
    for (int i = 0; i < points; ++i) {
      curve.AddData(date, volume);
      // Volume goes in as x and date as y, because the curve is asked for a date at a volume.
      xs.append(volume);
      ys.append(date);
      volume += step(engine);
      date += days(engine);
    }
    // Questions stay between the first and last volume. Outside that range the two differ by
    // design: np.interp holds the end value, while GetDate extends the curve backwards or returns
    // NaN.
    const double first = xs.first().toDouble(), last = xs.last().toDouble();
    std::uniform_real_distribution<double> within(first, last);
    // Both end points are asked exactly, since random draws would hardly hit them.
    std::vector<double> volumes = {first, last};
    for (int k = 0; k < 30; ++k) volumes.push_back(within(engine));
    for (double v : volumes) asked.append(v);
    cases.append(QJsonArray{xs, ys, asked});
    // The curve is kept with its questions in the order sent to python, so answers can be matched
    // by position.
    curves.emplace_back(curve, volumes);
  }
  // Reads one triple of volumes, dates and questions for each curve from standard input and prints
  // one list of dates for each.
  const char* script = R"(
import json, sys
import numpy as np
print(json.dumps([list(np.interp(a, x, y)) for x, y, a in json.load(sys.stdin)]))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)},
                                           QJsonDocument(cases).toJson(QJsonDocument::Compact));
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray expected = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  // The sizes must agree before the loops index one list by the positions of the other.
  ASSERT_EQ(expected.size(), static_cast<qsizetype>(curves.size()));
  for (std::size_t c = 0; c < curves.size(); ++c) {
    const QJsonArray dates = expected[static_cast<qsizetype>(c)].toArray();
    // The tolerance of 1e-7 day is under a hundredth of a second, wide enough for rounding on
    // dates near 45000.
    for (std::size_t k = 0; k < curves[c].second.size(); ++k)
      EXPECT_NEAR(curves[c].first.GetDate(curves[c].second[k]), dates[static_cast<qsizetype>(k)].toDouble(), 1e-7)
          << c << " " << k;
  }
}

TEST(FillEmbankment, StageDatesTextsAndGrid) {
  // Fixes the decimal and thousands separators, so the expected texts do not depend on the
  // machine's settings.
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  TListFillEmbankment list(2);
  list.StartDate = EncodeDate(2024, 1, 1);
  SetStages(list, {500, 1500});
  list.Stage(0)->MaxElevation = 102.5;
  list.Stage(1)->Fill->Fill.AreaPlan = 1234.5;
  // An empty curve leaves every stage without a date.
  list.SetFillDates();
  EXPECT_TRUE(std::isnan(list.Stage(1)->EndDate()));
  EXPECT_EQ(list.Stage(1)->GetText(), QStringLiteral("N/A\t0.0000\t1234.5000\t1500.0000"));
  EXPECT_EQ(list.Stage(1)->CSVText(), QStringLiteral("N/A,0.0000,1234.5000,1500.0000"));
  // PrintText leaves a missing date blank where the other two texts write N/A.
  EXPECT_EQ(list.Stage(1)->PrintText(), (QStringList{QString(), "0.0000", "1234.5000", "1500.0000"}));

  // Stage 0, at 500, is halfway between 0 and 1000 and so ends halfway between 11 and 21 January,
  // on the 16th. Stage 1, at 1500, ends on the last point, at noon on 1 February.
  list.FillRates.AddData(EncodeDate(2024, 1, 11), 0);
  list.FillRates.AddData(EncodeDate(2024, 1, 21), 1000);
  list.FillRates.AddData(EncodeDate(2024, 2, 1) + 0.5, 1500);
  list.SetFillDates();
  EXPECT_EQ(list.Stage(0)->EndDate(), EncodeDate(2024, 1, 16));
  // Start dates: the list's for the first stage, the previous end after.
  EXPECT_EQ(list.Stage(0)->StartDate(), EncodeDate(2024, 1, 1));
  EXPECT_EQ(list.Stage(1)->StartDate(), EncodeDate(2024, 1, 16));
  // A stage has no start date of its own to change: setting it moves the previous stage's end, or
  // the list's StartDate for the first stage. Neighbouring stages therefore cannot drift apart.
  list.Stage(1)->SetStartDate(EncodeDate(2024, 1, 17));
  EXPECT_EQ(list.Stage(0)->EndDate(), EncodeDate(2024, 1, 17));
  list.Stage(0)->SetStartDate(EncodeDate(2023, 12, 1));
  EXPECT_EQ(list.StartDate, EncodeDate(2023, 12, 1));
  const QString date = FormatDateTime(FormatSettings().ShortDateFormat, EncodeDate(2024, 2, 1));
  EXPECT_EQ(list.Stage(1)->GetText(), date + QStringLiteral(" 12:00:00\t0.0000\t1234.5000\t1500.0000"));
  // The printed date drops the time of day that GetText shows.
  EXPECT_EQ(list.Stage(1)->PrintText()[0], date);

  // The grid shows the four columns in the list's formats.
  EXPECT_EQ(list.FieldCount(), 4);
  EXPECT_EQ(list.FieldHeadings(), (QStringList{"End Date", "Max Elevation", "Fill Area", "Fill Volume"}));
  EXPECT_EQ(list.GetColHeading(3), QStringLiteral("Fill Volume"));
  EXPECT_EQ(list.GetColHeading(4), QString());
  list.Formats()->Area().SetDecimals(1);
  list.Formats()->Volume().SetDecimals(0);
  list.Formats()->MaxElevation().SetDecimals(2);
  struct TCell {
    int Record, Field;
    const char* Text;
  };
  // Records count from 1 and fields from 0, so record 1 is Stage(0). Record 0, record 3, field 4
  // and field -1 lie outside the grid and give empty text instead of failing.
  const TCell cells[] = {{1, 0, "2024/01/17"}, {1, 1, "102.50"}, {2, 2, "1,234.5"}, {2, 3, "1,500"},
                         {0, 0, ""},           {3, 0, ""},       {1, 4, ""},        {1, -1, ""}};
  for (const TCell& c : cells) EXPECT_EQ(list.DataToString(c.Record, c.Field), QString::fromLatin1(c.Text));
  // Typed text may carry the thousands separator; record 2, field 3 is the volume of Stage(1).
  list.StringToData(2, 3, QStringLiteral("2,000"));
  list.StringToData(1, 0, QStringLiteral("2024/02/03"));
  list.StringToData(5, 0, QStringLiteral("2024/02/03"));  // no such stage: nothing
  EXPECT_EQ(list.Stage(1)->Fill->Volume(), 2000);
  EXPECT_EQ(list.Stage(0)->EndDate(), EncodeDate(2024, 2, 3));
  // The grid can edit stages but does not offer to add them.
  EXPECT_FALSE(list.Supports(dlfEditAdd));

  list.ClipboardCopy();
  EXPECT_EQ(Platform().ClipboardText(), QStringLiteral("End Date\tMax Elevation\tFill Area\tFill Volume\t\r\n") +
                                            list.Stage(0)->GetText() + QStringLiteral("\r\n") +
                                            list.Stage(1)->GetText() + QStringLiteral("\r\n"));
  // The fill quantities' text adds the end date.
  QString text;
  list.Stage(0)->Fill->CopyToClipboard(text);
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nEnd Date\t") +
                            FormatDateTime(FormatSettings().ShortDateFormat, EncodeDate(2024, 2, 3)) +
                            QStringLiteral("\r\n")));
  // A stage copies another's quantities and end date, not its elevations.
  TEmbankmentFillData copy;
  // Copies from stage 0 into the new stage. The source has a MaxElevation of 102.5, so the 0
  // checked below shows that elevations stay behind.
  list.Stage(0)->AssignTo(&copy);
  EXPECT_EQ(copy.EndDate(), EncodeDate(2024, 2, 3));
  EXPECT_EQ(copy.MaxElevation, 0);
}

// RenderIndex follows additions and removals so that it points at a stage in the list, or is -1
// when there is none. AddFill leaves the last new stage drawn, and deleting that one falls back to
// the stage before it.
TEST(FillEmbankment, TheDrawnStageStaysInTheList) {
  TListFillEmbankment list;
  EXPECT_EQ(list.EmbankmentIndex, -1);
  EXPECT_EQ(list.RenderIndex(), -1);
  list.AddFill(3);
  EXPECT_EQ(list.RenderIndex(), 2);
  list.DeleteIndexAndFree(2);
  EXPECT_EQ(list.RenderIndex(), 1);
  list.SetRenderIndex(0);
  // Removing a stage behind the drawn one leaves the index where it was.
  list.DeleteIndexAndFree(1);
  EXPECT_EQ(list.RenderIndex(), 0);
  // Extract hands the stage over to the caller and leaves the list empty, so the Add after it
  // makes a new first stage.
  std::unique_ptr<TData> taken = list.Extract(0);
  list.Add();
  // Takes ownership before the removal, because Delete only drops the entry; DeleteIndexAndFree
  // above also frees the stage.
  const std::unique_ptr<TData> deleted(list.Items(0));
  list.Delete(0);  // the deleting caller owns the stage
  EXPECT_EQ(list.RenderIndex(), -1);
  list.AddFill(2);
  list.RemoveAll(nullptr);
  EXPECT_EQ(list.RenderIndex(), -1);
  EXPECT_FALSE(list.HasResults());
}

TEST(FillEmbankment, StoredFormAndTheSlopeAreaGate) {
  TListFillEmbankment list(4);
  list.StartDate = 45000;
  SetStages(list, {1500});
  // The values set here differ from one another, so two fields swapped in the stream would show up
  // in the byte comparison.
  TEmbankmentFillData& stage = *list.Stage(0);
  stage.MinElevation = 100;
  stage.MaxElevation = 101;
  stage.Fill->EndDate = 45010;
  stage.Fill->Fill.AreaPlan = 20;
  stage.Fill->Cut.Volume = 2;
  stage.Fill->Cut.AreaPlan = 3;
  stage.Fill->AreaSlopeBase = 7;
  stage.Fill->AreaSlopeModel = 8;
  const TFileVersion version = CurrentFileVersion();
  // Formats and surface are written by their own StreamData, so the expected bytes pin the order
  // of the record without repeating the layout of those parts.
  const std::vector<uint8_t> formats =
      StoredBytes([&](TStream& s) { list.Formats()->StreamData(rwWrite, version, s); });
  const std::vector<uint8_t> emptySurface =
      StoredBytes([&](TStream& s) { TSurface().StreamData(rwWrite, version, s, nullptr); });
  // EmbankmentIndex, StartDate, description, formats, count, the stage
  // (elevations, end date, fill, cut volume, fill area, cut area, the slope
  // areas, an empty surface), the visible and graphic-active bytes.
  const std::vector<uint8_t> expected = TBytes()
                                            .Add(int32_t{4})
                                            .Add(45000.0)
                                            .Add(int32_t{0})
                                            .Append(formats)
                                            .Add(int32_t{1})
                                            .Add(100.0)
                                            .Add(101.0)
                                            .Add(45010.0)
                                            .Add(1500.0)
                                            .Add(2.0)
                                            .Add(20.0)
                                            .Add(3.0)
                                            .Add(7.0)
                                            .Add(8.0)
                                            .Append(emptySurface)
                                            .Add(uint8_t{1})
                                            .Add(uint8_t{0})
                                            .Bytes;
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { list.StreamData(rwWrite, version, s, nullptr); });
  EXPECT_EQ(bytes, expected);

  struct TCase {
    int Minor;
    double SlopeBase;
  };
  // The slope areas belong to files from 1.10 on. A 1.9 stream leaves them out and reading gives
  // 0, while 1.10 and 1.27 bring back the 7.
  for (const TCase& c : {TCase{9, 0}, TCase{10, 7}, TCase{27, 7}}) {
    const TFileVersion v = TFileVersion::Create(1, c.Minor);
    // A new surface with one node in each pass makes the stored surface tell apart from an empty
    // one. It follows the slope areas in the record, so a gate that differed between writing and
    // reading would misplace it.
    stage.Embankment = std::make_shared<TSurface>();
    stage.Embankment->GetNodes()->AddData(TCoOrd(1, 2, 3));
    const std::vector<uint8_t> old = StoredBytes([&](TStream& s) { list.StreamData(rwWrite, v, s, nullptr); });
    TListFillEmbankment read;
    TMemoryStream stream(old);
    read.StreamData(rwRead, v, stream, nullptr);
    // Nothing may be left over: the reader has to consume exactly what the writer produced for
    // that version.
    EXPECT_EQ(stream.BytesLeft(), 0) << c.Minor;
    ASSERT_EQ(read.Count(), 1) << c.Minor;
    EXPECT_EQ(read.EmbankmentIndex, 4);
    const TEmbankmentFillData& back = *read.Stage(0);
    EXPECT_EQ(back.Fill->AreaSlopeBase, c.SlopeBase) << c.Minor;
    EXPECT_EQ(back.Fill->EndDate, 45010);
    // The cut area is stored next to the slope areas but is not gated, so it survives in 1.9 as
    // well.
    EXPECT_EQ(back.Fill->Cut.AreaPlan, 3);
    EXPECT_EQ(back.MaxElevation, 101);
    ASSERT_TRUE(back.Embankment);
    EXPECT_EQ(back.Embankment->GetNodes()->Count(), 1) << c.Minor;
  }
}

}  // namespace FillEmbankmentTest
