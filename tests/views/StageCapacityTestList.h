// A small list of the shape the stage-capacity graph shows: each raise holds
// four quantities ("Date", "Elevation", "Tonnage", "Rate"); quadrant i
// plots the quantity chosen for its horizontal half-axis against the one
// for its vertical half-axis, each raise a square point of the pen's colour
// (sizes in pixels). Its limits per quadrant are the ranges of the two
// quantities (-1 to 1 when empty), its titles the quantities' names.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/SysUtils.h"
#include "render/GLBO.h"
#include "render/IStageCapacityData.h"
#include "render/ListDataVisual.h"
#include "render/RenderOptions.h"

// Each raise keeps its four quantities in one array, and the list turns a quadrant into two
// indices of that array through Quantity, XParam and YParam. Limits, axis titles and vertex
// buffers all take their indices from there, so they agree on what a quadrant shows.
// SetRenderIndex chooses the quadrant for alLabel and Render, while CoOrdLimits is told its
// quadrant by argument. After a change of quantity or raises, the buffers hold the old points
// until glSetData runs again, directly or through GraphSetData.
class TTestRaise : public TDataVisual {
 public:
  TCoOrd GetCoOrd() const override { return {Values[0], Values[1], 0}; }
  // The z of Value is dropped, and Tonnage and Rate keep what they held.
  void SetCoOrd(const TCoOrd& Value) override {
    Values[0] = Value.x;
    Values[1] = Value.y;
  }
  // An index outside 0 to 3 reads as 0 here, and SetDataValue ignores it.
  double GetDataValue(int ValueType) const override { return ValueType >= 0 && ValueType < 4 ? Values[size_t(ValueType)] : 0; }
  void SetDataValue(int ValueType, double Value) override {
    if (ValueType >= 0 && ValueType < 4) Values[size_t(ValueType)] = Value;
  }
  QString GetText() const override { return FloatToStr(Values[0]); }
  void ExportDXF(TDXF&) override {}
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override {
    // The array order is the stored order, for whichever direction Action asks.
    for (double& v : Values) ::StreamValue(Action, Stream, v);
  }
  std::array<double, 4> Values{};
};

class TStageCapacityTestList : public TListDataVisualEdit, public IRenderIndex, public IStageCapacityData {
 public:
  ~TStageCapacityTestList() override { glBuffersDestroy(); }

  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TStageCapacityTestList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TTestRaise>(); }
  // With 8-byte doubles this is 32 bytes, one double for each value StreamData passes on.
  int64_t MinStoredItemSize() const override { return 4 * sizeof(double); }
  QString Descriptor() const override { return QStringLiteral("Raise"); }
  void InitialiseDataFormats() override {}
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override { return TRenderOptionsNode::Create(psPoint, 9); }
  QStringList FieldHeadings() const override { return GraphQuantityNames(); }
  QString GetColHeading(int Col) const override { return GraphQuantityNames().value(Col); }
  QString FieldToString(int Record, int Field) override {
    const TData* item = Get(Record);
    return item ? FloatToStr(item->GetDataValue(Field)) : QString();
  }
  void StringToField(int, int, const QString&) override {}

  void AddRaise(double Date, double Elevation, double Tonnage, double Rate) {
    // The cast holds only while Add() returns the type that NewData makes.
    static_cast<TTestRaise*>(Add())->Values = {Date, Elevation, Tonnage, Rate};
  }

  // --- Quadrants
  int XParam(int Index) const { return Quantity[Index == 1 || Index == 2 ? scaXNeg : scaXPos]; }
  // Quadrants run anticlockwise from the top right. With the default Quantity, 0 plots Date
  // against Elevation, 1 Rate against Elevation, 2 Rate against Tonnage and 3 Date against
  // Tonnage.
  int YParam(int Index) const { return Quantity[Index == 2 || Index == 3 ? scaYNeg : scaYPos]; }
  void SetRenderIndex(int Value) override { RenderIndex = Value; }
  TLocationLimits CoOrdLimits(int Index) override {
    // The index is checked here because XParam and YParam would quietly treat a bad one as a
    // positive half-axis.
    if (Count() == 0 || Index < 0 || Index > 3) return TLocationLimits::Create({-1, -1, 0}, {1, 1, 0});
    const auto* first = static_cast<const TTestRaise*>(Items(0));
    // Starting from the first raise keeps zero out of the range: elevations 100 and 120 give 100
    // to 120, not 0 to 120. A single raise gives limits of no extent.
    const double x0 = first->Values[size_t(XParam(Index))], y0 = first->Values[size_t(YParam(Index))];
    TLocationLimits limits = TLocationLimits::Create({x0, y0, 0}, {x0, y0, 0});
    for (int i = 1; i < Count(); ++i) {
      const auto* raise = static_cast<const TTestRaise*>(Items(i));
      const double x = raise->Values[size_t(XParam(Index))], y = raise->Values[size_t(YParam(Index))];
      limits.Minimum.x = std::min(limits.Minimum.x, x);
      limits.Maximum.x = std::max(limits.Maximum.x, x);
      limits.Minimum.y = std::min(limits.Minimum.y, y);
      limits.Maximum.y = std::max(limits.Maximum.y, y);
    }
    return limits;
  }
  QString alLabel(int Axis) override {
    // Axis 1 is the horizontal title and 2 the vertical; others get an empty one.
    if (RenderIndex < 0 || RenderIndex > 3 || (Axis != 1 && Axis != 2)) return QString();
    return GraphQuantityNames().value(Axis == 1 ? XParam(RenderIndex) : YParam(RenderIndex));
  }

  // --- IStageCapacityData
  IRender* GraphRender() override { return this; }
  IAxisLabelData* GraphLabels() override { return this; }
  void GraphSetData() override {
    ++GraphSetDataCalls;
    glSetData();
  }
  TRenderOptionsNode* GraphOptions() override { return static_cast<TRenderOptionsNode*>(PaintOptions()); }
  int GraphQuantity(TStageCapacityAxis Axis) const override { return Quantity[Axis]; }
  // This only stores the choice; the caller must have the buffers refilled.
  void SetGraphQuantity(TStageCapacityAxis Axis, int Value) override { Quantity[Axis] = Value; }
  QStringList GraphQuantityNames() const override {
    return {QStringLiteral("Date"), QStringLiteral("Elevation"), QStringLiteral("Tonnage"), QStringLiteral("Rate")};
  }

  // --- GL (StageCapacityTestListGL.cpp)
  void glBuffersCreate() override;
  void glBuffersDestroy() override;
  void glSetData() override;
  void Render(const TGLUniforms& Uniforms) override;

  // XPos, XNeg, YPos, YNeg: date, rate, elevation, tonnage.
  std::array<int, 4> Quantity{0, 3, 1, 2};
  int RenderIndex = 0;
  // Counts refreshes asked for through GraphSetData; direct calls of glSetData are not included.
  int GraphSetDataCalls = 0;
  // The quadrants drawn, in order.
  std::vector<int> Drawn;
  // One buffer per quadrant, null until glBuffersCreate and again after glBuffersDestroy.
  std::array<std::unique_ptr<TGLBO>, 4> Buffers;
};
