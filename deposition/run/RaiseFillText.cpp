// The values of a raise by output option and their texts: the row texts of
// the clipboard, exports and printed report, the summary labels, and the
// vector fill table.
#include <QStringList>
#include <cmath>
#include <limits>

#include "core/ListTextHelpers.h"
#include "core/SysUtils.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/run/RaiseFill.h"

namespace RaiseFillText {

const QString LineEnd = QStringLiteral("\r\n");
const QString PrintFormat = QStringLiteral("#,##0.00");

// The short date form is read from the format settings at each call, so a change of settings shows
// in the next text made.
QString DateText(TDateTime Date) { return FormatDateTime(FormatSettings().ShortDateFormat, Date); }

}  // namespace RaiseFillText

QString OutputOptionParameterText(TOutputOption Option) {
  if (Option == ooDate) return QStringLiteral("End Date");
  return TDepositionOutputOptions::ColHeading(Option);
}

// GetDataString formats its labels with these patterns, so a column's decimals in the summary are
// chosen here; the printed row uses PrintFormat for all its numbers instead.
QString OutputOptionSummaryFormat(TOutputOption Option) {
  switch (Option) {
    case ooDate:
      return QStringLiteral("dd mmm yy");
    case ooMaxDepElevation:
    case ooRateOfRise:
    case ooCycloneBeachHead:
    case ooSubAerialBeachHead:
    case ooSubAqueousBeachHead:
    case ooCycloneBeachLength:
    case ooSubAerialBeachLength:
    case ooSubAqueousBeachLength:
    case ooPondElevation:
    case ooPondPlanArea:
    case ooPondBasinSlopeArea:
    case ooPondVolume:
      return QStringLiteral("#,##0.00");
    case ooNone:
      return QString();
    default:
      // Takes the volumes, tonnages, fill time, area and the other options without a case: 1234.56
      // reads 1,234.6 here and 1,234.56 in the group above. An option added before ooNone lands
      // here without notice, so one that needs two decimals must get its own case.
      return Option < ooNone ? QStringLiteral("#,##0.0") : QString();
  }
}

// R supplies only the fill quantities. The beach and elevation statistics follow the materials'
// active material whatever R is, so handing in TotalFill, as GetDataValue does, does not widen
// them to all materials.
double TRaiseFill::ColumnValue(TOutputOption Option, const TFillRecord& R) const {
  switch (Option) {
    case ooDate:
      return EndDate;
    case ooMinElevation:
    case ooMinBeachHeadElevation:
      return MinBeachHeadElevation();
    case ooMaxElevation:
    case ooMaxBeachHeadElevation:
      return MaxBeachHeadElevation();
    case ooMaxDepElevation:
      return MaxElevation();
    case ooFillTime:
      return R.FillTime;
    case ooLiftArea:
      return Area;
    case ooSubAerialVolume:
      return R.SubAerialVolume;
    case ooSubAqueousVolume:
      return R.SubAqueousVolume;
    case ooTotalVolume:
      return R.Volume();
    case ooCumulativeVolume:
      return R.CumulativeVolume;
    case ooSubAerialTonnage:
      return R.SubAerialTonnage;
    case ooSubAqueousTonnage:
      return R.SubAqueousTonnage;
    case ooTotalTonnage:
      return R.Tonnage();
    case ooCumulativeTons:
      return R.CumulativeTonnage;
    // R gives the rise but the raise's total fill time the duration: a rise of 2 in 73.05 days
    // gives 2 / 73.05 x 365.25 = 10 a year.
    case ooRateOfRise:
      return ROR(R);
    case ooCycloneBeachHead:
      return CycloneBeachHead();
    case ooSubAerialBeachHead:
      return SubAerialBeachHead();
    case ooSubAqueousBeachHead:
      return SubAqueousBeachHead();
    case ooCycloneBeachLength:
      return CycloneBeachLength();
    case ooSubAerialBeachLength:
      return SubAerialBeachLength();
    case ooSubAqueousBeachLength:
      return SubAqueousBeachLength();
    case ooCycloneVolume:
      return R.CycloneVolume;
    case ooCycloneTonnage:
      return R.CycloneTonnage;
    case ooPercentUnderflow:
      return R.PercentUnderflow();
    case ooPondElevation:
      return FPondElevation;
    case ooPondPlanArea:
      return PondArea();
    case ooPondBasinSlopeArea:
      return PondBasinSlopeArea();
    case ooPondVolume:
      return PondVol();
    case ooNone:
    default:
      // NaN keeps "no value" apart from a true 0.
      return std::numeric_limits<double>::quiet_NaN();
  }
}

double TRaiseFill::GetDataValue(int ValueType) const {
  // Must come before the cast: numbers that are no column go to the base class, and ColumnValue
  // sees only options below ooNone.
  if (ValueType < 0 || ValueType >= ooNone) return TDataVisual::GetDataValue(ValueType);
  return ColumnValue(static_cast<TOutputOption>(ValueType), TotalFill);
}

QString TRaiseFill::RowText(QChar Separator) const {
  QStringList fields;
  if (!OutputOptions) return QString();
  const TFillRecord& record = *ActiveFillRecord();
  for (TOutputOption option : OutputOptions->Options) {
    // The empty field holds the column's place: date, ooNone, area gives the date, two separators
    // and the area, so later values stay under their headings.
    if (option == ooNone || option > ooNone)
      fields.append(QString());
    else if (option == ooDate)
      fields.append(RaiseFillText::DateText(EndDate));
    else
      fields.append(FloatToStr(ColumnValue(option, record)));
  }
  return fields.join(Separator);
}

QString TRaiseFill::GetText() const { return RowText(QLatin1Char('\t')); }

QString TRaiseFill::CSVText() const { return RowText(CSVSeparator()); }

QStringList TRaiseFill::PrintText() const {
  QStringList cells;
  if (!OutputOptions) return cells;
  const TFillRecord& record = *ActiveFillRecord();
  for (TOutputOption option : OutputOptions->Options) {
    // Unlike RowText, no place is held, so the row can have fewer cells than Options has entries
    // and a cell's index need not be its option's index.
    if (option >= ooNone) continue;
    if (option == ooDate)
      cells.append(RaiseFillText::DateText(EndDate));
    else
      cells.append(FormatFloat(RaiseFillText::PrintFormat, ColumnValue(option, record)));
  }
  return cells;
}

QString TRaiseFill::GetDataString(const TFillRecord& FillRecord, TOutputOption DataType) const {
  if (DataType >= ooNone) return QString();
  // Worked out from the start date and the sequences' fill times, whereas the row texts show the
  // stored EndDate.
  if (DataType == ooDate) return FormatDateTime(OutputOptionSummaryFormat(ooDate), SequenceMaxEndDate());
  // The fill time is the whole raise's even when FillRecord is one material's.
  const double value = DataType == ooFillTime ? TotalFill.FillTime : ColumnValue(DataType, FillRecord);
  return FormatFloat(OutputOptionSummaryFormat(DataType), value);
}

QString TRaiseFill::GetSequenceFillText(QChar Separator, int RaiseNo, const TVectorFillOutput& OutputOptions,
                                        const TMaterial* Material) const {
  QString text;
  // Runs on across the sequences; restarting it in each would repeat numbers within the raise.
  int written = 0;
  for (const auto& sequence : SequenceFillArray)
    for (int i = 0; i < sequence->Count(); ++i) {
      const TVectorFill& fill = *sequence->Items(i);
      ++written;
      // VectorID counts from 0. Fills with ID 4, no vector, no vector are numbered 5, 2, 3: a fill
      // with a vector still advances the count.
      const int vectorNo = fill.VectorAssigned() ? fill.VectorID + 1 : written;
      text += QString::number(RaiseNo) + Separator + QString::number(vectorNo) + Separator +
              fill.GetText(Separator, OutputOptions, Material) + RaiseFillText::LineEnd;
    }
  return text;
}

// The column order must match the rows of GetSequenceFillText, and both need the same Separator
// and OutputOptions.
QString TRaiseFill::Headings(QChar Separator, const TVectorFillOutput& OutputOptions) {
  return QStringLiteral("Raise No") + Separator + QStringLiteral("Vector No") + Separator +
         OutputOptions.ColHeaderText(Separator) + RaiseFillText::LineEnd;
}
