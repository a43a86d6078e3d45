/*
 * Decides which values get a contour line and which of those lines are major, and carries the
 * settings to and from property editors and streams. The interval getters put a lower bound on the
 * stored numbers, and both GetLimits and IsMajorContour divide by the bounded values, so a stored
 * zero never becomes a divisor. The interval setters raise DataChanged; direct writes to the
 * public fields do not. The helpers at the end turn contour segments into vertex floats or
 * coordinate pairs.
 */
#include "render/DataContour.h"

#include <cmath>

#include "core/SysUtils.h"
#include "core/ValueListStrings.h"
#include "render/PenProperty.h"

namespace DataContour {

constexpr double MinMinorInterval = 0.01;
constexpr double MinMajorInterval = 0.05;

// Truncation drops the fraction toward zero, so a value on either side of Offset moves toward it:
// with Offset 0 and Interval 2, 7.3 becomes 6 and -7.3 becomes -6. Interval must not be zero.
double GridValue(double Value, double Offset, double Interval) {
  return std::trunc((Value - Offset) / Interval) * Interval + Offset;
}

}  // namespace DataContour

TDataContour::TDataContour() {
  FMinorContourPen.Color = 0x808080;
  FMajorContourPen.Color = 0x0000FF;
}

double TDataContour::MinorInterval() const { return std::max(FMinorInterval, DataContour::MinMinorInterval); }

void TDataContour::SetMinorInterval(double Value) {
  if (SameValue(FMinorInterval, Value)) return;
  FMinorInterval = Value;
  DataChanged = true;
}

double TDataContour::MajorInterval() const { return std::max(FMajorInterval, DataContour::MinMajorInterval); }

void TDataContour::SetMajorInterval(double Value) {
  if (SameValue(FMajorInterval, Value)) return;
  FMajorInterval = Value;
  DataChanged = true;
}

bool TDataContour::IsMajorContour(double Value) const {
  if (std::isnan(Value)) return false;
  // Compared with the nearest whole number rather than by its fraction, so
  // that 0.6 / 0.2 (2.9999999999999996) counts as the third major interval.
  const double quotient = (Value - MajorContourOrigin) / MajorInterval();
  // With origin 1 and interval 5, 11 gives 2 and is major, while 12 gives 2.2 and is not.
  return SameValue(quotient, std::round(quotient));
}

std::vector<double>& TDataContour::GetLimits(std::vector<double>& ValueLimits) const {
  if (ValueLimits.size() < 2) return ValueLimits;
  GetLimits(ValueLimits[0], ValueLimits[1]);
  return ValueLimits;
}

void TDataContour::GetLimits(double& Lo, double& Hi) const {
  if (UseStartValue && StartValue > Lo) Lo = StartValue;
  if (UseEndValue && Hi > EndValue) Hi = EndValue;
  // Snapping follows clipping, so a limit in use is itself moved onto the grid: StartValue 2.5
  // with offset 0 and interval 1 gives a Lo of 2.
  Lo = DataContour::GridValue(Lo, StartOffset, MinorInterval());
  Hi = DataContour::GridValue(Hi, StartOffset, MinorInterval());
}

void TDataContour::SetContourIntervals(double MinValue, double MaxValue, int NumberOfContours) {
  NumberOfContours = std::max(NumberOfContours, 2);
  StartValue = MinValue;
  EndValue = MaxValue;
  // N contours leave N - 1 gaps: 0 to 100 with 5 contours gives a minor interval of 25 and a major
  // one of 100. The minimum of 2 contours keeps the divisor above zero.
  SetMinorInterval(std::fabs((MaxValue - MinValue) / (NumberOfContours - 1)));
  SetMajorInterval(std::fabs(MaxValue - MinValue));
}

void TDataContour::Assign(const TDataContour* ContourData) {
  if (!ContourData) return;
  const auto copyPen = [](const TPen& From, TPen& To) {
    To.Color = From.Color;
    To.Style = From.Style;
    To.Mode = From.Mode;
    To.Width = From.Width;
  };
  copyPen(ContourData->FMinorContourPen, FMinorContourPen);
  copyPen(ContourData->FMajorContourPen, FMajorContourPen);
  StartOffset = ContourData->StartOffset;
  MajorContourOrigin = ContourData->MajorContourOrigin;
  UseStartValue = ContourData->UseStartValue;
  UseEndValue = ContourData->UseEndValue;
  StartValue = ContourData->StartValue;
  EndValue = ContourData->EndValue;
  // The getters hand over bounded intervals, so a stored 0.001 arrives here as 0.01; the setters
  // raise DataChanged only when an interval differs.
  SetMinorInterval(ContourData->MinorInterval());
  SetMajorInterval(ContourData->MajorInterval());
}

void TDataContour::SetPropertyEditorData(const QString& Descriptor, TValueListStrings* ValueEditor) {
  if (!ValueEditor) return;
  ValueEditor->Add(Descriptor + QStringLiteral(" Minor Contour Interval"), PropertyFloatText(MinorInterval()));
  SetPenPropertyLines(Descriptor + QStringLiteral(" Minor Contour"), FMinorContourPen, *ValueEditor);
  ValueEditor->Add(Descriptor + QStringLiteral(" Major Contour Interval"), PropertyFloatText(MajorInterval()));
  SetPenPropertyLines(Descriptor + QStringLiteral(" Major Contour"), FMajorContourPen, *ValueEditor);
}

// The keys must stay the same as those SetPropertyEditorData writes, or the edited values are not
// found.
void TDataContour::GetPropertyEditorData(const QString& Descriptor, TValueListStrings* ValueEditor) {
  if (!ValueEditor) return;
  SetMinorInterval(PropertyTextToFloat(ValueEditor->Values(Descriptor + QStringLiteral(" Minor Contour Interval"))));
  GetPenPropertyLines(Descriptor + QStringLiteral(" Minor Contour"), FMinorContourPen, *ValueEditor);
  SetMajorInterval(PropertyTextToFloat(ValueEditor->Values(Descriptor + QStringLiteral(" Major Contour Interval"))));
  GetPenPropertyLines(Descriptor + QStringLiteral(" Major Contour"), FMajorContourPen, *ValueEditor);
}

void TDataContour::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  // A read at the end of the stream keeps the current limits and intervals. The order below is the
  // stored layout, and the intervals go straight into the fields, without bounds or DataChanged.
  if (Action == rwWrite || Stream.Position() < Stream.Size()) {
    StreamValue(Action, Stream, UseStartValue);
    StreamValue(Action, Stream, UseEndValue);
    StreamValue(Action, Stream, StartValue);
    StreamValue(Action, Stream, EndValue);
    StreamValue(Action, Stream, FMinorInterval);
    StreamValue(Action, Stream, FMajorInterval);
    StreamValue(Action, Stream, StartOffset);
    StreamValue(Action, Stream, MajorContourOrigin);
  }
  FMinorContourPen.StreamData(Action, Stream);
  FMajorContourPen.StreamData(Action, Stream);
}

std::vector<float> TContourLine::glCoOrds() const {
  return {StartCoOrd.X, StartCoOrd.Y, StartCoOrd.Z, EndCoOrd.X, EndCoOrd.Y, EndCoOrd.Z};
}

std::vector<std::array<TCoOrd, 2>> ContourLinesToEdgeCoOrds(const std::vector<TContourLine>& Lines) {
  std::vector<std::array<TCoOrd, 2>> edges;
  edges.reserve(Lines.size());
  for (const TContourLine& line : Lines) edges.push_back(line.ToEdgeCoOrds());
  return edges;
}
