/*
 * Adds up cut and fill volumes and areas, formats them as tab-separated text and moves them to and
 * from a stream. The ways in differ in what they touch: AssignFill feeds both slope totals,
 * AssignFillDeposition just the base one, and AddCutFill and Assign neither. The FillDataArray
 * functions work on a list of accumulators matched by index with a list of records, so both must
 * be in the same order.
 */
#include "surface/FillData.h"

#include <cmath>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/SysUtils.h"

namespace FillDataText {
void AppendLine(QString& Text, const QString& Caption, double Value) {
  Text += Caption + QLatin1Char('\t') + FormatFixed(Value, 4) + QStringLiteral("\r\n");
}
}  // namespace FillDataText

void TFillData::Add(const TFillData& Data) {
  Cut = Cut + Data.Cut;
  Fill = Fill + Data.Fill;
  AreaSlopeBase += Data.AreaSlopeBase;
  AreaSlopeModel += Data.AreaSlopeModel;
}

void TFillData::AddCutFill(const TCutFill& CutFill) {
  // Works on a copy because CutFill is const. A cut of -2.5 adds 2.5 to Cut.Volume; its areas go
  // in unchanged.
  TVolumeArea cut = CutFill.Cut;
  cut.Volume = std::fabs(cut.Volume);
  Cut = Cut + cut;
  Fill = Fill + CutFill.Fill;
}

void TFillData::Assign(const TFillData& Data) {
  Cut = Data.Cut;
  Fill = Data.Fill;
}

void TFillData::AssignFill(double RatioAreaSlopeBase, double RatioAreaSlopeModel, const TTriangle& Triangle) {
  const double volume = Triangle.Volume();
  if (std::fabs(volume) <= 1e-12) return;
  const double area = Triangle.PlanArea();
  // With a volume of -3, a plan area of 2 and a base ratio of 1.1, Cut gains volume 3, plan area 2
  // and base slope area 2.2, and the total AreaSlopeBase gains 2.2 as well.
  TVolumeArea& part = volume > 0 ? Fill : Cut;
  part.Volume += std::fabs(volume);
  part.AreaPlan += area;
  part.AreaSlopeBase += RatioAreaSlopeBase * area;
  part.AreaSlopeModel += RatioAreaSlopeModel * area;
  AreaSlopeBase += RatioAreaSlopeBase * area;
  AreaSlopeModel += RatioAreaSlopeModel * area;
}

void TFillData::AssignFillDeposition(double RatioAreaSlopeBase, double RatioAreaSlopeModel,
                                     const TTriangle& Triangle) {
  const double volume = Triangle.Volume();
  if (std::fabs(volume) <= 1e-12) return;
  // Added with its sign and before the early return: depths giving +5 and then -2 leave a fill of
  // 3, with the areas of the first triangle alone.
  Fill.Volume += volume;
  if (volume <= 0) return;
  const double area = Triangle.PlanArea();
  Fill.AreaPlan += area;
  Fill.AreaSlopeBase += RatioAreaSlopeBase * area;
  Fill.AreaSlopeModel += RatioAreaSlopeModel * area;
  AreaSlopeBase += RatioAreaSlopeBase * area;
}

void TFillData::CopyToClipboard() {
  QString text;
  // Goes through the virtual overload, so a derived class that overrides it also changes what
  // reaches the clipboard.
  CopyToClipboard(text);
  Platform().SetClipboardText(text);
}

void TFillData::CopyToClipboard(QString& Text) {
  FillDataText::AppendLine(Text, QStringLiteral("Fill Area"), Fill.AreaPlan);
  FillDataText::AppendLine(Text, QStringLiteral("Fill Volume"), Fill.Volume);
  FillDataText::AppendLine(Text, QStringLiteral("Cut Area"), Cut.AreaPlan);
  FillDataText::AppendLine(Text, QStringLiteral("Cut Volume"), Cut.Volume);
}

void TFillData::Reset() {
  AreaSlopeBase = AreaSlopeModel = 0;
  Cut.Reset();
  Fill.Reset();
}

void TFillData::ReadData(TFileVersion Version, TStream& Stream) {
  // Read whole before any field changes: a short record leaves the object as
  // it was.
  double values[6] = {Fill.Volume, Cut.Volume, Fill.AreaPlan, Cut.AreaPlan, AreaSlopeBase, AreaSlopeModel};
  // An older record holds four values; entries 4 and 5 then keep the current slope totals they
  // were initialised with, and the assignments below write those back unchanged.
  const int count = Version >= TFileVersion::Create(1, 10) ? 6 : 4;
  Stream.ReadBuffer(values, count * static_cast<int64_t>(sizeof(double)));
  Fill.Volume = values[0];
  Cut.Volume = values[1];
  Fill.AreaPlan = values[2];
  Cut.AreaPlan = values[3];
  AreaSlopeBase = values[4];
  AreaSlopeModel = values[5];
}

// The order and the version test must match ReadData, as nothing in the record names its fields.
void TFillData::WriteData(TFileVersion Version, TStream& Stream) {
  Stream.WriteValue(Fill.Volume);
  Stream.WriteValue(Cut.Volume);
  Stream.WriteValue(Fill.AreaPlan);
  Stream.WriteValue(Cut.AreaPlan);
  if (Version >= TFileVersion::Create(1, 10)) {
    Stream.WriteValue(AreaSlopeBase);
    Stream.WriteValue(AreaSlopeModel);
  }
}

namespace FillDataArray {

TFillDataArray CreateFillDataArray(int Count) {
  TFillDataArray result;
  for (int i = 0; i < Count; ++i) result.push_back(std::make_unique<TFillData>());
  return result;
}

void AddCutFillArray(TFillDataArray& FillData, std::span<const TCutFill> CutFill) {
  // Tested before the length check, which would otherwise throw for an empty CutFill.
  if (CutFill.empty()) return;
  if (CutFill.size() < FillData.size())
    throw EArgumentOutOfRange(QStringLiteral("One cut and fill record per elevation is needed."));
  for (std::size_t i = 0; i < FillData.size(); ++i) FillData[i]->AddCutFill(CutFill[i]);
}

void FreeFillDataArray(TFillDataArray& FillData) {
  for (auto& data : FillData) data.reset();
  FillData.clear();
}

void FreeFillResultData(std::vector<TFillResult>& Results) {
  for (TFillResult& result : Results) result.Finalise();
}

}  // namespace FillDataArray
