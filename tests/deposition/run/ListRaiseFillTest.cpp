// The raise result list: the raise block at the end of a result file (its
// bytes at every version gate, read back by an independent struct reader),
// the grid, the clipboard, export and printed texts (read by Python's csv
// module and checked against Python's number formatting), the graph's
// quadrants, limits and spike filter, and the date series.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/FormatData.h"
#include "core/ListTextHelpers.h"
#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/inputs/DateData.h"
#include "deposition/run/FormatsDepositionResults.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/SettingsFixture.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

using namespace RaiseFillTesting;

namespace ListRaiseFillTest {

class ListRaiseFill : public SettingsFolderTest {
 protected:
  void TearDown() override {
    FormatSettings().ShortDateFormat = FSavedShortDate;
    Scripted().Reset();
    SettingsFolderTest::TearDown();
  }

  // Three raises of two sequences each over one material of density 1.5
  // discharging 1000 t a day from Start; recomputed.
  void BuildThreeRaises(TListRaiseFill& List) {
    const std::vector<std::vector<std::vector<TFillShape>>> raises{
        {{{4000, 1.0, 101, 0, 0, {{btSubAerial, 102, 80}}}, {2000, 1.5, 101.5, 1}}, {{1000, 0.5, 100.5, 2, 500}}},
        {{{3000, 2.0, 103, 0, 0, {{btSubAerial, 104, 70}, {btGeneral, 99, 90}}}}, {{2000, 1.0, 102.5}}},
        {{{6000, 1.25, 104.5, 3}}, {{1500, 0.75, 104, -1, 0, {{btCyclone, 106, 20}, {btSubAerial, 105, 60}}}}}};
    for (const auto& raiseRows : raises) {
      auto* raise = static_cast<TRaiseFill*>(List.Add());
      raise->Area = 5000 + 1000 * List.Count();
      for (const auto& sequenceRows : raiseRows)
        raise->SequenceFillArray.push_back(Model.Sequence(Material, sequenceRows));
    }
    List.RunFill();
  }

  TRaiseModel Model;
  TMaterial* Material = Model.AddMaterial(1.5, {{0, 1000}});
  QString FSavedShortDate = FormatSettings().ShortDateFormat;
};

QByteArray StoredString(const QString& Text, TFileVersion Version) {
  return Bytes([&](TStream& s) { WriteStreamString(Version, Text, s); });
}

// A list's raises as plain values: end dates, totals, vector fills.
struct TRaiseSummary {
  TDateTime EndDate;
  double Volume, Tonnage, FillTime;
  int VectorFills;
  friend bool operator==(const TRaiseSummary&, const TRaiseSummary&) = default;
};

std::vector<TRaiseSummary> Summaries(const TListRaiseFill& List) {
  std::vector<TRaiseSummary> summaries;
  for (int i = 0; i < List.Count(); ++i) {
    const TRaiseFill& r = *List.Raise(i);
    summaries.push_back({r.EndDate, r.TotalVolume(), r.TonnageCumulative(), r.FillTime(), r.MaterialFillCount()});
  }
  return summaries;
}

}  // namespace ListRaiseFillTest

using namespace ListRaiseFillTest;

TEST_F(ListRaiseFill, RaiseBlockAtEveryVersionGate) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  list.SetDescription(QStringLiteral("Run"));
  list.SurfaceValueIndex = 7;
  TListResultPondData* sequencePonds = list.AddSequencePondList();
  sequencePonds->AddNew(0);
  sequencePonds->Items(0)->Data->SetVolume(1234);
  list.SequencePonds->AddDepositionPonds();
  const std::vector<TRaiseSummary> before = Summaries(list);
  // Bytes of other records before the block.
  const QByteArray other(37, char(0xAB));

  for (int minor : {1, 2, 6, 7, 8, 9, 19, 20, 21, 27}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    // At the block's start: from 1.7 SurfaceValueIndex; the sequence ponds
    // (from 1.20); the list: from 1.1 its description, from 1.8 its
    // formats, the raise count and the raises, from 1.2 the visible and
    // graphic-active bytes. Then the block's start as the file's last Int32.
    QByteArray expected = other;
    if (minor >= 7) expected += Raw(int32_t(7));
    expected += Bytes([&](TStream& s) { list.SequencePonds->WriteData(version, s); });
    if (minor >= 1) expected += StoredString(QStringLiteral("Run"), version);
    if (minor >= 8) expected += Bytes([&](TStream& s) { list.GetDataFormats()->StreamData(rwWrite, version, s); });
    expected += Raw(int32_t(3));
    for (int i = 0; i < 3; ++i) expected += Bytes([&](TStream& s) { list.Raise(i)->StreamData(rwWrite, version, s); });
    if (minor >= 2) expected += QByteArray("\x01\x00", 2);
    expected += Raw(int32_t(other.size()));

    TMemoryStream file = StreamOf(other);
    file.Seek(0, TSeekOrigin::soEnd);
    list.StreamData(rwWrite, version, file, nullptr);
    const QByteArray written(reinterpret_cast<const char*>(file.Bytes().data()), qsizetype(file.Size()));
    EXPECT_EQ(written, expected) << version.ToString().toStdString();
    // The block starts right after the other records.
    EXPECT_EQ(written.mid(37, 4), Raw(int32_t(minor >= 7 ? 7 : 3))) << "the surface value, or the description's length";
    if (minor >= 20) {
      EXPECT_EQ(written.mid(41, 8), Raw(int32_t(2)) + Raw(int32_t(1))) << "two pond lists, one pond";
    }

    // Read back into a new list: the same raises once recomputed.
    TListRaiseFill read(&Model.Embankments, &Model.Materials);
    TMemoryStream in = StreamOf(written);
    read.StreamData(rwRead, version, in, nullptr);
    EXPECT_EQ(in.Position(), in.Size() - 4) << version.ToString().toStdString();
    EXPECT_EQ(Summaries(read), before) << version.ToString().toStdString();
    EXPECT_EQ(read.SurfaceValueIndex, minor >= 7 ? 7 : -1) << version.ToString().toStdString();
    EXPECT_EQ(read.SequencePonds->Count(), minor >= 20 ? 2 : 0) << version.ToString().toStdString();
    if (minor >= 20) {
      EXPECT_EQ(read.SequencePonds->Items(0)->Volume(), 1234);
    }
    EXPECT_EQ(read.GetDescription(), minor >= 1 ? "Run" : "");
    EXPECT_EQ(read.Raise(1)->PreviousRaise(), read.Raise(0));
  }
}

TEST_F(ListRaiseFill, BlockFoundAndReadByAnIndependentStructReader) {
  const QString python = PythonWith("struct");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  TTempDir dir;
  const QString fileName = dir.File(QStringLiteral("results.res"));
  {
    TFileStream file(fileName, TFileMode::fmCreate);
    const QByteArray other(1000, 'x');
    file.WriteBuffer(other.constData(), other.size());
    list.StreamData(rwWrite, TFileVersion::Create(), file, nullptr);
  }
  // The layout of a 1.27 block, read field by field.
  const char* script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = struct.unpack_from('<i', data, len(data) - 4)[0]
def take(fmt):
    global pos
    values = struct.unpack_from('<' + fmt, data, pos)
    pos += struct.calcsize('<' + fmt)
    return values if len(values) > 1 else values[0]
def string():
    global pos
    n = take('i')
    text = data[pos:pos + n].decode('cp1252')
    pos += n
    return text
def fill_data():
    return take('6d')
print('start', struct.unpack_from('<i', data, len(data) - 4)[0])
print('surface value', take('i'))
assert take('i') == 0  # sequence pond lists
print('description', repr(string()))
print('date format', string())
for _ in range(29): take('B'); take('i')
raises = take('i')
print('raises', raises)
for r in range(raises):
    assert take('i') == 0  # leading ponds
    area, end = take('2d')
    sequences = take('i')
    fills = []
    for s in range(sequences):
        for v in range(take('i')):
            embankment = take('i')
            if take('B') == 1:
                for e in range(take('i')):
                    if take('B') == 1: take('B'); take('2d')
            varea, rise, filltime = take('3d')
            x, y, z = take('3d')
            material = take('i')
            if take('B') == 1: fill_data()
            vector = take('i')
            subaerial = fill_data()[0]; subaqueous = fill_data()[0]
            fills.append('%d:%.17g:%.17g:%.17g' % (vector, subaerial + subaqueous, rise, z))
    records = take('i')
    for k in range(records): take('10d')
    total = take('10d')
    assert take('i') == 0 and take('B') == 0
    print('raise %.17g %.17g %d %s total volume %.17g cumulative %.17g' % (area, end, sequences, ' '.join(fills), total[2] + total[3] + total[4], total[5]))
print('flags', take('2B'))
print('left', len(data) - pos)
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), fileName});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 10) << result.Output.toStdString();
  EXPECT_EQ(lines[0], "start 1000");
  EXPECT_EQ(lines[1], "surface value -1");
  EXPECT_EQ(lines[2], "description ''");
  EXPECT_EQ(lines[3], "date format yyyy/mm/dd");
  EXPECT_EQ(lines[4], "raises 3");
  for (int i = 0; i < 3; ++i) {
    const TRaiseFill& raise = *list.Raise(i);
    const auto number = [](double Value) { return QString::number(Value, 'g', 17); };
    QStringList fills;
    for (const auto& sequence : raise.SequenceFillArray)
      for (int v = 0; v < sequence->Count(); ++v) {
        const TVectorFill& fill = *sequence->Items(v);
        fills.append(QStringLiteral("%1:%2:%3:%4")
                         .arg(fill.VectorID)
                         .arg(number(fill.Volume()), number(fill.ElevRaise), number(fill.VectorCoOrd.z)));
      }
    const QString expected =
        QStringLiteral("raise %1 %2 %3 %4 total volume %5 cumulative %6")
            .arg(number(raise.Area), number(raise.EndDate))
            .arg(raise.SequenceFillArray.size())
            .arg(fills.join(QLatin1Char(' ')), number(raise.TotalVolume()), number(raise.VolumeCumlative()));
    EXPECT_EQ(lines[5 + i].toStdString(), expected.toStdString());
  }
  EXPECT_EQ(lines[8], "flags (1, 0)");
  EXPECT_EQ(lines[9], "left 4");
}

TEST_F(ListRaiseFill, DamagedAndUnstorableBlocks) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  TMemoryStream stream;
  list.StreamData(rwWrite, TFileVersion::Create(), stream, nullptr);
  const QByteArray good(reinterpret_cast<const char*>(stream.Bytes().data()), qsizetype(stream.Size()));

  // A file shorter than its word, a raise cut short: refused, and the list
  // is left empty.
  QByteArray cut = good.left(200) + Raw(int32_t(0));
  for (const QByteArray& damaged : {QByteArray("\x01\x02", 2), cut}) {
    TListRaiseFill read(&Model.Embankments, &Model.Materials);
    static_cast<void>(read.Add());
    TMemoryStream in = StreamOf(damaged);
    EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(), in, nullptr), EReadError);
    EXPECT_EQ(read.Count(), 0);
  }
  // A whole block whose word names a start past the end or a negative one
  // (a finished file whose last word is damaged): the block before the word
  // is read.
  QByteArray pastEnd = good;
  pastEnd.replace(good.size() - 4, 4, Raw(int32_t(good.size())));
  QByteArray negative = good;
  negative.replace(good.size() - 4, 4, Raw(int32_t(-8)));
  for (const QByteArray& damaged : {pastEnd, negative}) {
    TListRaiseFill read(&Model.Embankments, &Model.Materials);
    TMemoryStream in = StreamOf(damaged);
    read.StreamData(rwRead, TFileVersion::Create(), in, nullptr);
    EXPECT_EQ(read.Count(), 3);
    EXPECT_EQ(in.Position(), good.size() - 4);
  }

  // A block that would start beyond 2 GiB cannot record its start: refused
  // before a byte is written.
  class TFarStream : public TMemoryStream {
   public:
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
      return TMemoryStream::Seek(Offset, Origin) + (int64_t(1) << 31);
    }
  } far;
  try {
    list.StreamData(rwWrite, TFileVersion::Create(), far, nullptr);
    ADD_FAILURE() << "a block beyond 2 GiB was written";
  } catch (const EWriteError& e) {
    EXPECT_TRUE(QString(e.Message()).contains(QStringLiteral("2147483648")));
  }
  EXPECT_EQ(far.Size(), 0);
}

TEST_F(ListRaiseFill, EmptyListAndDefaults) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  EXPECT_EQ(list.EndDate(), Start);
  EXPECT_EQ(list.Tonnage(0), 0);
  EXPECT_EQ(list.Volume(2), 0);
  EXPECT_EQ(list.TonnageCumulative(), 0);
  EXPECT_EQ(list.Active(), nullptr);
  EXPECT_EQ(list.SurfaceValueIndex, -1);
  for (int q = 0; q < 4; ++q) {
    const TLocationLimits limits = list.CoOrdLimits(q);
    EXPECT_EQ(limits.Minimum, TCoOrd(-1, -1, 0));
    EXPECT_EQ(limits.Maximum, TCoOrd(1, 1, 0));
  }
  // The default quadrants: date / max deposition elevation, rate of rise /
  // max deposition elevation, rate of rise / cumulative tons, date /
  // cumulative tons.
  const TDepositionPaintOptions& paint = *list.RenderData();
  const std::pair<TOutputOption, TOutputOption> quadrants[] = {{ooDate, ooMaxDepElevation},
                                                               {ooRateOfRise, ooMaxDepElevation},
                                                               {ooRateOfRise, ooCumulativeTons},
                                                               {ooDate, ooCumulativeTons}};
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(paint.XParam(q), quadrants[q].first) << q;
    EXPECT_EQ(paint.YParam(q), quadrants[q].second) << q;
  }
  EXPECT_EQ(paint.Pen.Width, 3);
  EXPECT_EQ(paint.SecondaryPen.Width, 3);
  EXPECT_EQ(paint.SecondaryPen.Color, 0x008000);
  EXPECT_EQ(paint.SecondaryPen.Style, psDash);
  // Axis titles of the quadrant drawn: none for the date.
  list.SetRenderIndex(1);
  EXPECT_EQ(list.alLabel(1), "Rate of Rise");
  EXPECT_EQ(list.alLabel(2), "Max Deposition Elev");
  list.SetRenderIndex(3);
  EXPECT_EQ(list.alLabel(1), "");
  EXPECT_EQ(list.alLabel(2), "Cumulative Tonnage");
  list.SetRenderIndex(7);
  EXPECT_EQ(list.alLabel(1), "");

  // The graph's half-axes are the paint options' four quantities; what the
  // graph's settings choose lands there, and a value past the quantities is
  // refused.
  IStageCapacityData& graph = list;
  EXPECT_EQ(graph.GraphQuantityNames().size(), 30);
  EXPECT_EQ(graph.GraphQuantityNames().at(graph.GraphQuantity(scaYNeg)), "Cumulative Tonnage");
  const std::pair<TStageCapacityAxis, TOutputOption TDepositionPaintOptions::*> halfAxes[] = {
      {scaXPos, &TDepositionPaintOptions::XPos}, {scaXNeg, &TDepositionPaintOptions::XNeg},
      {scaYPos, &TDepositionPaintOptions::YPos}, {scaYNeg, &TDepositionPaintOptions::YNeg}};
  for (const auto& [axis, field] : halfAxes) {
    graph.SetGraphQuantity(axis, ooPondVolume);
    EXPECT_EQ(paint.*field, ooPondVolume) << axis;
    for (int bad : {-1, int(ooNone)}) graph.SetGraphQuantity(axis, bad);
    EXPECT_EQ(graph.GraphQuantity(axis), ooPondVolume) << axis;
  }
  EXPECT_EQ(graph.GraphOptions(), list.RenderData());

  // A 1.6 block holds no surface value: a new list keeps -1.
  TListRaiseFill written(&Model.Embankments, &Model.Materials);
  written.SurfaceValueIndex = 5;
  TMemoryStream stream;
  written.StreamData(rwWrite, TFileVersion::Create(1, 6), stream, nullptr);
  TMemoryStream in(stream.Bytes());
  list.StreamData(rwRead, TFileVersion::Create(1, 6), in, nullptr);
  EXPECT_EQ(list.SurfaceValueIndex, -1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListRaiseFill, PaintOptionsStoredForm) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  TDepositionPaintOptions& paint = *list.RenderData();
  paint.Pen.Color = 0x123456;
  paint.Size = 9;
  paint.XPos = ooLiftArea;
  const QByteArray pens = Bytes([&](TStream& s) {
    paint.Pen.WriteData(s);
    paint.ActivePen.WriteData(s);
    paint.ActiveOptions.Pen.WriteData(s);
  });
  // Up to 1.22 the three pens; later the node options (the pens, then the
  // shape, the size and the fill flag). The axes are not stored.
  EXPECT_EQ(Bytes([&](TStream& s) { paint.StreamData(rwWrite, TFileVersion::Create(1, 22), s); }), pens);
  const QByteArray later = Bytes([&](TStream& s) { paint.StreamData(rwWrite, TFileVersion::Create(1, 23), s); });
  EXPECT_EQ(later, pens + char(paint.Shape) + Raw(int32_t(9)) + char(1));
  auto read = TRenderOptions::Create<TDepositionPaintOptions>();
  TMemoryStream in = StreamOf(later + "tail");
  read->StreamData(rwRead, TFileVersion::Create(1, 23), in);
  EXPECT_EQ(read->Pen.Color, 0x123456);
  EXPECT_EQ(read->Size, 9);
  EXPECT_EQ(read->XPos, ooDate);
}

TEST_F(ListRaiseFill, GridCellsAndHeadings) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  list.OutputOptions->Options = {ooDate, ooCumulativeVolume, ooNone, ooRateOfRise};
  auto& formats = dynamic_cast<TDepositionResultFormats&>(*list.GetDataFormats());
  formats.CumulativeVolume().SetDecimals(1);
  formats.RateOfRise().SetDecimals(3);
  const TRaiseFill& first = *list.Raise(0);
  EXPECT_EQ(list.FieldCount(), 4);
  EXPECT_EQ(list.DataToString(1, 0), FormatDateTime(QStringLiteral("yyyy/mm/dd"), first.EndDate));
  EXPECT_EQ(list.DataToString(1, 1), FormatFloat(QStringLiteral("#,##0.0"), first.VolumeCumlative()));
  EXPECT_EQ(list.DataToString(1, 2), "");
  EXPECT_EQ(list.DataToString(1, 3), FormatFloat(QStringLiteral("#,##0.000"), first.ROR(first.TotalFill)));
  EXPECT_EQ(list.DataToString(0, 1), "");
  EXPECT_EQ(list.DataToString(4, 1), "");
  // The grid's headings are the parameter texts, the exported ones the
  // column headings.
  EXPECT_EQ(list.GetColHeading(0), "End Date");
  EXPECT_EQ(list.FieldHeadings(), (QStringList{"Date", "Cumulative Volume", "", "Rate of Rise"}));
  EXPECT_EQ(list.GetColHeading(2), "");
  EXPECT_EQ(list.GetColHeading(4), "");
  EXPECT_EQ(list.ParameterText(ooDate), "End Date");
  EXPECT_EQ(list.ParameterText(ooNone), "");
  EXPECT_EQ(list.DataType(ooDate), vdtDateTime);
  EXPECT_EQ(list.DataType(ooLiftArea), vdtFloat);
  // Read-only.
  list.StringToData(1, 1, QStringLiteral("5"));
  EXPECT_EQ(list.DataToString(1, 1), FormatFloat(QStringLiteral("#,##0.0"), first.VolumeCumlative()));
  EXPECT_FALSE(list.Supports(dlfEdit));
  EXPECT_FALSE(list.DoMouseUpdate(maAddDown));
  // The active material's record: material 0 is the only one.
  Model.Materials.ResultActiveIndex = 0;
  EXPECT_EQ(list.DataToString(1, 1), FormatFloat(QStringLiteral("#,##0.0"), first.VolumeCumlative()));
}

TEST_F(ListRaiseFill, ClipboardCSVAndPrintedTexts) {
  FormatSettings().ShortDateFormat = QStringLiteral("d/mm/yyyy");
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  list.DeleteIndexAndFree(2);
  list.OutputOptions->Options = {ooDate, ooTotalVolume};
  const TRaiseFill& a = *list.Raise(0);
  const TRaiseFill& b = *list.Raise(1);
  EXPECT_EQ(list.ClipboardString(), "Date\tRaise Volume\r\n" + FormatDateTime("d/mm/yyyy", a.EndDate) + "\t" +
                                        FloatToStr(a.TotalVolume()) + "\r\n" + FormatDateTime("d/mm/yyyy", b.EndDate) +
                                        "\t" + FloatToStr(b.TotalVolume()) + "\r\n");
  EXPECT_EQ(a.ASCIIText(), a.GetText());
  list.OutputOptions->Options = {ooCumulativeTons};
  EXPECT_FALSE(a.CSVText().contains(QLatin1Char(',')));
  EXPECT_EQ(a.CSVText(), FloatToStr(a.TonnageCumulative()));

  // ooNone: an empty field in the rows, no cell in print.
  list.OutputOptions->Options = {ooLiftArea, ooNone, ooFillTime};
  EXPECT_EQ(a.GetText(), "6000\t\t" + FloatToStr(a.FillTime()));
  EXPECT_EQ(a.PrintText(), (QStringList{"6,000.00", FormatFloat("#,##0.00", a.FillTime())}));
  // The printed table keeps the cells under their headings.
  const TPrintTable table = list.PrintStrings();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], (QStringList{"Area (Raise)", "Fill Time"}));
  EXPECT_EQ(table[1], a.PrintText());

  // Summary labels: fixed patterns, read from the record given.
  TRaiseFill& raise = *list.Raise(0);
  raise.TotalFill.CycloneTonnage = 123.456;
  raise.TotalFill.SubAerialTonnage = 876.544;
  raise.TotalFill.SubAqueousTonnage = 0;
  ASSERT_NEAR(raise.TotalFill.PercentUnderflow(), 12.3456, 1e-9);
  list.OutputOptions->Options = {ooPercentUnderflow};
  EXPECT_EQ(raise.PrintText(), QStringList{"12.35"});
  EXPECT_EQ(raise.GetDataString(raise.TotalFill, ooPercentUnderflow), "12.3");
  EXPECT_EQ(raise.GetDataString(raise.TotalFill, ooDate), FormatDateTime("dd mmm yy", raise.SequenceMaxEndDate()));
  EXPECT_EQ(raise.GetDataString(raise.TotalFill, ooRateOfRise), FormatFloat("#,##0.00", raise.ROR(raise.TotalFill)));
  EXPECT_EQ(raise.GetDataString(*raise.GetFillRecord(0), ooTotalVolume),
            FormatFloat("#,##0.0", raise.GetFillRecord(0)->Volume()));
  EXPECT_EQ(raise.GetDataString(raise.TotalFill, ooNone), "");
  for (TOutputOption option : {ooCumulativeVolume, ooMaxDepElevation, ooPondVolume})
    EXPECT_EQ(OutputOptionSummaryFormat(option), option == ooCumulativeVolume ? "#,##0.0" : "#,##0.00");
}

TEST_F(ListRaiseFill, PrintedNumbersAgreeWithPython) {
  const QString python = PythonWith("json");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  TLocaleScope english(kEnglish.Decimal, kEnglish.Thousand);
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  list.OutputOptions->Options = {ooLiftArea};
  auto* raise = static_cast<TRaiseFill*>(list.Add());
  const auto printed = [&](double Value) {
    raise->Area = Value;
    return raise->PrintText().join(QString());
  };
  const auto pythonFormat = [&](double Value) {
    const TProgramResult result = RunProgram(
        python, {QStringLiteral("-c"), QStringLiteral("import sys\nprint(format(float(sys.argv[1]), ',.2f'))"),
                 QString::number(Value, 'g', 17)});
    EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    return result.Output.trimmed();
  };
  for (double value : {0.0, 0.1, 12.3456, 999.995, 1234.5, 98765.4321, 1234567.891, -1234.567, 1e9 + 0.666, 7e12})
    EXPECT_EQ(printed(value), pythonFormat(value)) << value;
  // Exact decimal halves: the report rounds the shortest decimal form half
  // away from zero, Python the binary value (half to even on exact binary
  // halves); and a negative value that rounds to zero shows no sign.
  const std::pair<double, const char*> halves[] = {{0.125, "0.13"}, {1.005, "1.01"}, {2.675, "2.68"}, {-0.004, "0.00"}};
  for (const auto& [value, text] : halves) {
    EXPECT_EQ(printed(value), text) << value;
    EXPECT_NE(printed(value), pythonFormat(value)) << value;
  }
}

TEST_F(ListRaiseFill, ClipboardAndCSVReadByPythonUnderBothDecimalSeparators) {
  const QString python = PythonWith("csv");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  list.OutputOptions->Options = {ooDate, ooTotalVolume, ooCumulativeTons,      ooRateOfRise,
                                 ooNone, ooPondVolume,  ooSubAerialBeachLength};
  // Every row as many fields as the heading; the numbers read back.
  const char* script = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
  rows = list(csv.reader(f, delimiter=sys.argv[2]))
heading = rows[0]
for row in rows[1:]:
  assert len(row) == len(heading), (row, heading)
  print(len(row), repr(float(row[1].replace(sys.argv[3], '.'))), repr(float(row[3].replace(sys.argv[3], '.'))), row[4] == '', row[5], row[6])
)";
  for (const TLocaleCase& locale : {kEnglish, kGerman}) {
    const TLocaleScope scope(locale.Decimal, locale.Thousand);
    TTempDir dir;
    // The export, with a heading line as the clipboard has it in front.
    const QString csvName = dir.File(QStringLiteral("raises.csv"));
    list.ExportCSV(csvName);
    const QByteArray rows = ReadFileBytes(csvName);
    QFile csv(csvName);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(list.FieldHeadings().join(CSVSeparator()).toLatin1() + "\r\n" + rows);
    csv.close();
    const QString clipName = dir.File(QStringLiteral("clipboard.txt"));
    QFile clip(clipName);
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(list.ClipboardString().toLatin1());
    clip.close();

    for (const auto& [fileName, separator] : {std::pair{csvName, CSVSeparator()}, std::pair{clipName, QChar('\t')}}) {
      const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), fileName,
                                                        QString(separator), QString(locale.Decimal)});
      ASSERT_EQ(result.ExitCode, 0) << locale.Name << result.Errors.toStdString();
      const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), 3) << locale.Name;
      for (int i = 0; i < 3; ++i) {
        const TRaiseFill& raise = *list.Raise(i);
        const QStringList fields = lines[i].split(QLatin1Char(' '));
        ASSERT_EQ(fields.size(), 6) << locale.Name;
        EXPECT_EQ(fields[0], "7");
        EXPECT_DOUBLE_EQ(fields[1].toDouble(), raise.TotalVolume()) << locale.Name;
        EXPECT_NEAR(fields[2].toDouble(), raise.ROR(raise.TotalFill), 1e-12 * raise.ROR(raise.TotalFill));
        EXPECT_EQ(fields[3], "True");
        EXPECT_EQ(fields[4], "NAN") << "a raise without ponds";
        EXPECT_EQ(fields[5], FloatToStr(raise.SubAerialBeachLength()));
      }
    }
  }
}

TEST_F(ListRaiseFill, VectorFillTable) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  TVectorFillOutput output;
  output.Options = {vfooXCoOrd, vfooElevRaise};
  EXPECT_EQ(TRaiseFill::Headings(QLatin1Char(','), output), "Raise No,Vector No,x,Elevation Raise\r\n");
  // Raise 1: vectors 1, 2 and 3 (VectorID + 1); raise 3: vector 4, then a
  // fill without a vector, numbered by its place among the raise's fills.
  const QString text = list.GetSequenceFillText(QLatin1Char('\t'), output, nullptr);
  const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 7);
  const QStringList numbers = [&] {
    QStringList n;
    for (const QString& line : lines) n.append(line.section(QLatin1Char('\t'), 0, 1));
    return n;
  }();
  EXPECT_EQ(numbers, (QStringList{"1\t1", "1\t2", "1\t3", "2\t1", "2\t2", "3\t4", "3\t2"}));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));

  // Fills without vectors count 1, 2, 3 across the raise's sequences.
  TRaiseFill raise(nullptr, nullptr, &Model.Materials);
  raise.SequenceFillArray.push_back(Model.Sequence(Material, {{1, 1}, {1, 1}}));
  raise.SequenceFillArray.push_back(Model.Sequence(Material, {{1, 1}}));
  const QStringList plain =
      raise.GetSequenceFillText(QLatin1Char(','), 5, output, nullptr).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(plain.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(plain[i].startsWith(QStringLiteral("5,%1,").arg(i + 1))) << i;
}

TEST_F(ListRaiseFill, SpikeFilteredRateOfRise) {
  // Rates of rise set through a fill time of one year: the rise is the rate.
  struct TCase {
    std::vector<double> Rates;
    double Graphic;
  };
  const TCase cases[] = {
      {{1, 2, 30, 3}, 1},     // only the first raise has a next raise within 5
      {{1, 2}, 2},            // two raises: the plain maximum
      {{10, 40, 80}, 80},     // no raise within 5 of its next: the plain maximum
      {{3, 4, 6, 5, 90}, 6},  // the last raise is never a candidate
  };
  for (const TCase& c : cases) {
    TListRaiseFill list(&Model.Embankments, &Model.Materials);
    for (double rate : c.Rates) {
      auto* raise = static_cast<TRaiseFill*>(list.Add());
      raise->TotalFill.FillTime = 365.25;
      raise->TotalFill.MaxFillHeight = rate;
    }
    EXPECT_EQ(list.MaxDataValue(otGraphic, ooRateOfRise), c.Graphic) << c.Rates.size();
    EXPECT_EQ(list.MaxDataValue(otValue, ooRateOfRise), *std::max_element(c.Rates.begin(), c.Rates.end()));
  }
}

TEST_F(ListRaiseFill, LimitsAndCoordinatesOfTheQuadrants) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  TDepositionPaintOptions& paint = *list.RenderData();
  paint.XPos = ooLiftArea;
  paint.XNeg = ooFillTime;
  paint.YPos = ooCumulativeVolume;
  paint.YNeg = ooPondVolume;
  for (int i = 0; i < 3; ++i) {
    auto* raise = static_cast<TRaiseFill*>(list.Add());
    raise->Area = 100.0 * (3 - i);
    raise->TotalFill.FillTime = 10.0 + i;
    raise->TotalFill.CumulativeVolume = 1000.0 * (i + 1);
  }
  const TLocationLimits q0 = list.CoOrdLimits(0);
  EXPECT_EQ(q0.Minimum, TCoOrd(100, 1000, 0));
  EXPECT_EQ(q0.Maximum, TCoOrd(300, 3000, 0));
  // No raise has ponds: that axis keeps -1 to 1.
  const TLocationLimits q2 = list.CoOrdLimits(2);
  EXPECT_EQ(q2.Minimum, TCoOrd(10, -1, 0));
  EXPECT_EQ(q2.Maximum, TCoOrd(12, 1, 0));
  EXPECT_EQ(list.RenderLimits(1).Maximum, TCoOrd(12, 3000, 0));
  EXPECT_EQ(list.glGetCoOrds(1), (std::vector<float>{10, 1000, 0, 11, 2000, 0, 12, 3000, 0}));
}

// A quantity all raises agree on (one raise above all) gives its axis a
// range of its own size around the value rather than none, which the graph
// rounded out to a unit either side: half a month either side of a date, a
// tenth of a number either side of it, 1 either side of zero.
TEST_F(ListRaiseFill, AnAxisOfOneValueStandsAmidARangeOfItsSize) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  TDepositionPaintOptions& paint = *list.RenderData();
  paint.XPos = ooDate;
  paint.XNeg = ooFillTime;
  paint.YPos = ooLiftArea;
  paint.YNeg = ooCumulativeVolume;
  const TDateTime date = 45014.375;
  for (int i = 0; i < 2; ++i) {
    auto* raise = static_cast<TRaiseFill*>(list.Add());
    raise->EndDate = date;
    raise->Area = 2450.5;
    raise->TotalFill.FillTime = 0;
    raise->TotalFill.CumulativeVolume = -1234.5 - i * 100;
    SCOPED_TRACE(list.Count());
    const TLocationLimits q0 = list.CoOrdLimits(0), q2 = list.CoOrdLimits(2);
    EXPECT_EQ(q0.Minimum, TCoOrd(date - 15, 2450.5 - 245.05, 0));
    EXPECT_EQ(q0.Maximum, TCoOrd(date + 15, 2450.5 + 245.05, 0));
    EXPECT_EQ(q2.Minimum.x, -1);
    EXPECT_EQ(q2.Maximum.x, 1);
    // Raises that differ keep their own range.
    EXPECT_EQ(q2.Minimum.y, list.Count() == 1 ? -1234.5 - 123.45 : -1334.5);
    EXPECT_EQ(q2.Maximum.y, list.Count() == 1 ? -1234.5 + 123.45 : -1234.5);
  }
}

TEST_F(ListRaiseFill, DateSeriesOfTheBeachHeads) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  // A raise without beach zones: its heads are NaN, which counts as not 0.
  auto* bare = static_cast<TRaiseFill*>(list.Add());
  bare->SequenceFillArray.push_back(Model.Sequence(Material, {{100, 1}}));
  list.RunFill();
  ASSERT_EQ(list.MinBoundaryElevation()->Count(), 4);
  ASSERT_EQ(list.MinBeachDateData()->Count(), 4);
  EXPECT_EQ(list.MaxBoundaryElevation()->BaseData()->Date, list.Raise(0)->EndDate);
  EXPECT_EQ(list.MaxBoundaryElevation()->BaseData()->Data, 102);
  // Raise 2's lowest head: the sub-aerial head of its first fill (the first
  // zone a fill has gives its head); its other fill has none.
  EXPECT_EQ(static_cast<TDateData*>(list.MinBoundaryElevation()->Items(1))->Data, 104);
  EXPECT_TRUE(std::isnan(list.MinBeachDateData()->FinalData()->Data));
  EXPECT_EQ(list.MinBeachDateData()->PaintOptions()->Pen.Color, 0x008000);
  EXPECT_EQ(list.MaxBeachDateData()->PaintOptions()->Pen.Color, 0xFF0000);
  EXPECT_EQ(list.MinBoundaryElevation()->PaintOptions()->Pen.Color, 0x0000FF);
  EXPECT_EQ(list.MaxBoundaryElevation()->PaintOptions()->Pen.Color, 0x00FF00);

  // A head of exactly 0 stays out of the beach series, not the boundary ones.
  TListRaiseFill zero(&Model.Embankments, &Model.Materials);
  auto* raise = static_cast<TRaiseFill*>(zero.Add());
  raise->SequenceFillArray.push_back(Model.Sequence(Material, {{10, 1, 0, -1, 0, {{btSubAerial, 0, 5}}}}));
  zero.RunFill();
  EXPECT_EQ(zero.MinBeachDateData()->Count(), 0);
  EXPECT_EQ(zero.MinBoundaryElevation()->Count(), 1);

  // Recomputed after the last raise went and the first's rate changed, the
  // series hold a point per raise left, at its new date.
  list.RemoveLast();
  Material->ThroughputData(Start)->Throughput *= 2;
  list.RunFill();
  for (TListDate* series : {list.MinBeachDateData(), list.MaxBeachDateData(), list.MinBoundaryElevation(),
                            list.MaxBoundaryElevation()}) {
    ASSERT_EQ(series->Count(), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(static_cast<TDateData*>(series->Items(i))->Date, list.Raise(i)->EndDate) << i;
  }
  EXPECT_EQ(static_cast<TDateData*>(list.MinBoundaryElevation()->Items(1))->Data, 104);
  EXPECT_EQ(list.MinBeachDateData()->PaintOptions()->Pen.Color, 0x008000);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.MinBoundaryElevation()->Count(), 0);
}

TEST_F(ListRaiseFill, RemovingRaisesAndTheActivePonds) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  BuildThreeRaises(list);
  list.SetRaiseIndex(2);
  EXPECT_EQ(list.Active(), list.Raise(2));
  list.SetActiveIndex(2);
  TRaiseFill* middle = list.Raise(1);
  std::unique_ptr<TRaiseFill> removed = list.Remove(middle);
  EXPECT_EQ(removed.get(), middle);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ActiveIndex(), 1);
  EXPECT_EQ(list.Remove(middle), nullptr);
  list.RemoveLast();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Active(), nullptr);

  auto ponds = std::make_unique<TListSurfacePlaneVol>(std::vector<TColor>{0xFFFF00, 0x800000});
  ponds->AddNew(0);
  TListSurfacePlaneVol* held = ponds.get();
  list.SetActivePonds(std::move(ponds));
  EXPECT_EQ(list.ActivePonds(), held);
  list.SurfaceValueIndex = 4;
  list.Clear();
  EXPECT_EQ(list.ActivePonds(), nullptr);
  EXPECT_EQ(list.SurfaceValueIndex, -1);

  // New materials reach every raise.
  BuildThreeRaises(list);
  Model.AddMaterial(1, {{0, 5}});
  list.SetMaterials(&Model.Materials);
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Raise(i)->MaterialRecordCount(), 2);
  EXPECT_TRUE(list.UsesMaterial(Material));
  EXPECT_FALSE(list.UsesMaterial(Model.Materials.GetDataArray(1)));
}
