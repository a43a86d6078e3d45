/*
 * Holds the points of volume-elevation curves, their field formats and the two kinds of curve. A
 * point is filled from the cut or fill part of a surface calculation and appended by AddPoint;
 * grids, texts, graphs and streams then read it through the curve. A column number is the link
 * between three tables: FieldOf finds the value, GetFormatDouble its format and FieldHeadings its
 * title. These must keep the same order within a kind of curve. The pond curve overrides all
 * three, because it has no surface slope column and its volume therefore moves from column 4 to
 * column 3.
 */
#include "waterplanes/VolElevCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DataFormat.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "core/ValueListStrings.h"
#include "render/RenderOptions.h"
#include "surface/FillData.h"

namespace {

// Shared by cut and fill. Through the setters, elevation 10.5, plan area 200 and volume 35 end up
// as the coordinate (200, 35, 10.5); the two sloped areas have fields of their own.
void AssignArea(TVolElevData& Point, double Elevation, const TVolumeArea& Area) {
  Point.SetElevation(Elevation);
  Point.SetAreaPlan(Area.AreaPlan);
  Point.AreaSlopeBase = Area.AreaSlopeBase;
  Point.AreaSlopeModel = Area.AreaSlopeModel;
  Point.SetVolume(Area.Volume);
}

// The number in a property row; EConvertError when there is none.
double RowValue(const TValueListStrings& Editor, const QString& Key) {
  // SetProperties writes grouped digits, which have to go before parsing: with a comma as
  // separator, "1,234.500" becomes "1234.500" and then 1234.5.
  return StrToFloat(RemoveChars(Editor.Values(Key), QString(FormatSettings().ThousandSeparator)));
}

}  // namespace

// --- The point

void TVolElevData::AssignCut(double AElevation, const TFillData& FillData) { AssignArea(*this, AElevation, FillData.Cut); }

void TVolElevData::AssignFill(double AElevation, const TFillData& FillData) { AssignArea(*this, AElevation, FillData.Fill); }

QString TVolElevData::GetText() const {
  const QChar tab = QLatin1Char('\t');
  QString text = FloatToStr(Elevation()) + tab + FloatToStr(AreaPlan()) + tab + FloatToStr(AreaSlopeBase);
  // The flag is shared by all points, so the curve has to set it before asking for texts;
  // otherwise the cells would not match its headings.
  if (SurfaceSlopeColumn) text += tab + FloatToStr(AreaSlopeModel);
  return text + tab + FloatToStr(Volume());
}

QStringList TVolElevData::PrintText() const {
  QStringList cells{FormatFixed(Elevation(), 4), FormatFixed(AreaPlan(), 4), FormatFixed(AreaSlopeBase, 4)};
  if (SurfaceSlopeColumn) cells += FormatFixed(AreaSlopeModel, 4);
  cells += FormatFixed(Volume(), 4);
  return cells;
}

void TVolElevData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  T2DNode::StreamData(Action, Version, Stream);
  // A record older than 1.11 has no such value, so reading one leaves the field as it was, which
  // is 0 in a new point.
  if (Version >= TFileVersion::Create(1, 11)) ::StreamValue(Action, Stream, AreaSlopeBase);
}

// Works from Volume and Elevation because CoOrd's own x and y hold plan area and volume. A point
// at volume 30 and elevation 12 is 9 + 16 = 25 from (27, 8); no root is taken.
double TVolElevData::Dist2DSqr(const TCoOrd& ACoOrd) const {
  const double dv = Volume() - ACoOrd.x;
  const double de = Elevation() - ACoOrd.y;
  return dv * dv + de * de;
}

TCoOrd TVolElevData::ValueCoOrd(int /*ValIndex*/) const { return {Volume(), Elevation(), 0}; }

// Same position as ValueCoOrd, narrowed to float for drawing.
TPoint3D TVolElevData::glCoOrds() const { return {static_cast<float>(Volume()), static_cast<float>(Elevation()), 0.0f}; }

void TVolElevData::SetProperties(TValueListStrings& Editor) {
  // Three decimals are all the text carries, so 12.34567 comes back through GetProperties as
  // 12.346.
  const QString pattern = QStringLiteral("#,##0.000");
  Editor.Add(QStringLiteral("Elevation"), FormatFloat(pattern, Elevation()));
  Editor.Add(QStringLiteral("Plan Area"), FormatFloat(pattern, AreaPlan()));
  Editor.Add(QStringLiteral("Basin Slope Area"), FormatFloat(pattern, AreaSlopeBase));
  Editor.Add(QStringLiteral("Volume"), FormatFloat(pattern, Volume()));
}

// The keys must match those written by SetProperties. AreaSlopeModel has no row and keeps its
// value.
void TVolElevData::GetProperties(TValueListStrings& Editor) {
  SetAreaPlan(RowValue(Editor, QStringLiteral("Plan Area")));
  AreaSlopeBase = RowValue(Editor, QStringLiteral("Basin Slope Area"));
  SetVolume(RowValue(Editor, QStringLiteral("Volume")));
  SetElevation(RowValue(Editor, QStringLiteral("Elevation")));
}

// --- The format sets

TVolumeElevationFormatsPlane::TVolumeElevationFormatsPlane()
    : Elevation(std::make_unique<TElevationFormat>(true)),
      AreaPlan(std::make_unique<TAreaFormat>(true)),
      AreaSlopeBase(std::make_unique<TAreaFormat>(true)),
      Volume(std::make_unique<TVolumeFormat>(true)) {}

void TVolumeElevationFormatsPlane::Edit() {
  MessageDlg(QStringLiteral("Can't Edit Volume Elevation Formats"), mtWarning, {mbOK});
}

// Index 3 is the volume here but the surface slope area in TVolumeElevationFormats, so an index is
// valid only with the curve kind it belongs to.
TDoubleFormat* TVolumeElevationFormatsPlane::GetFormatDouble(int DataIndex) {
  switch (DataIndex) {
    case 0: return Elevation.get();
    case 1: return AreaPlan.get();
    case 2: return AreaSlopeBase.get();
    case 3: return Volume.get();
    default: return nullptr;
  }
}

// Reading and writing share this order, so a format moved or added without a version test would
// shift what follows it in the stream. Before 1.8 nothing is streamed and the constructor's
// formats stay.
void TVolumeElevationFormatsPlane::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 8)) return;
  Elevation->StreamData(Action, Version, Stream);
  AreaPlan->StreamData(Action, Version, Stream);
  if (Version >= TFileVersion::Create(1, 10)) AreaSlopeBase->StreamData(Action, Version, Stream);
  Volume->StreamData(Action, Version, Stream);
}

TVolumeElevationFormats::TVolumeElevationFormats() : AreaSlopeModel(std::make_unique<TAreaFormat>(true)) {}

// Repeats the base's cases because AreaSlopeModel goes in at 3 and pushes Volume to 4.
TDoubleFormat* TVolumeElevationFormats::GetFormatDouble(int DataIndex) {
  switch (DataIndex) {
    case 0: return Elevation.get();
    case 1: return AreaPlan.get();
    case 2: return AreaSlopeBase.get();
    case 3: return AreaSlopeModel.get();
    case 4: return Volume.get();
    default: return nullptr;
  }
}

// --- The general curve

TVolElevCurve::TVolElevCurve() = default;

std::unique_ptr<TListData> TVolElevCurve::NewList() const { return std::make_unique<TVolElevCurve>(); }

std::unique_ptr<TData> TVolElevCurve::NewData() { return std::make_unique<TVolElevData>(); }

void TVolElevCurve::InitialiseDataFormats() { SetDataFormats(std::make_unique<TVolumeElevationFormats>()); }

void TVolElevCurve::AddCutData(std::span<const double> Elevations, std::span<const TFillData* const> FillData) {
  // Stops at the shorter span: five elevations with three fills give three points. The pointers
  // used must not be null, as they are dereferenced untested.
  for (std::size_t i = 0; i < Elevations.size() && i < FillData.size(); ++i) {
    auto point = std::make_unique<TVolElevData>();
    point->AssignCut(Elevations[i], *FillData[i]);
    AddPoint(std::move(point));
  }
}

void TVolElevCurve::AddFillData(std::span<const double> Elevations, std::span<const TFillData* const> FillData) {
  for (std::size_t i = 0; i < Elevations.size() && i < FillData.size(); ++i) AddFill(Elevations[i], *FillData[i]);
}

TVolElevData* TVolElevCurve::AddFill(double Elevation, const TFillData& FillData) {
  auto point = std::make_unique<TVolElevData>();
  point->AssignFill(Elevation, FillData);
  return AddPoint(std::move(point));
}

TVolElevData* TVolElevCurve::AddPoint(std::unique_ptr<TVolElevData> Point) {
  // Taken before the move, which leaves Point empty. The caller gets a pointer to use, not to
  // delete.
  TVolElevData* point = Point.get();
  TListData::Add(std::move(Point));
  return point;
}

// Reads only the first point, so the answer is the minimum only while the points rise. Callers
// should test for NaN, since ordinary comparisons with it are false.
double TVolElevCurve::MinElevation() const {
  const TVolElevData* first = GetBaseData();
  return first ? first->Elevation() : std::numeric_limits<double>::quiet_NaN();
}

double TVolElevCurve::MaxElevation() const {
  const TVolElevData* last = GetFinalData();
  return last ? last->Elevation() : std::numeric_limits<double>::quiet_NaN();
}

QString TVolElevCurve::alLabel(int Axis) {
  switch (Axis) {
    case 1: return QStringLiteral("Volume");
    case 2: return QStringLiteral("Elevation");
    default: return QString();
  }
}

QStringList TVolElevCurve::FieldHeadings() const {
  return {QStringLiteral("Elevation"), QStringLiteral("Footprint Plan Area"), QStringLiteral("Footprint Slope Area"),
          QStringLiteral("Surface Slope Area"), QStringLiteral("Volume")};
}

QString TVolElevCurve::GetColHeading(int Col) const {
  const QStringList headings = FieldHeadings();
  return Col >= 0 && Col < headings.size() ? headings[Col] : QString();
}

// Returns the address of the value so that FieldToString and StringToField share one mapping.
// Columns do not follow the coordinate order: 0 is z, 1 is x and 4 is y.
double* TVolElevCurve::FieldOf(TVolElevData& Point, int Col) const {
  switch (Col) {
    case 0: return &Point.CoOrd.z;
    case 1: return &Point.CoOrd.x;
    case 2: return &Point.AreaSlopeBase;
    case 3: return &Point.AreaSlopeModel;
    case 4: return &Point.CoOrd.y;
    default: return nullptr;
  }
}

QString TVolElevCurve::FieldToString(int Record, int Field) {
  // Records count from 1 and points from 0, so record 1 is Point(0) and the last valid record
  // equals Count().
  if (Record < 1 || Record > Count()) return QString();
  const double* value = FieldOf(*Point(Record - 1), Field);
  TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  if (!value || !format) return QString();
  return format->GetString(*value);
}

void TVolElevCurve::StringToField(int Record, int Field, const QString& Text) {
  if (Record < 1) return;
  // The cast relies on the list holding TVolElevData, the type NewData makes.
  auto* point = static_cast<TVolElevData*>(GetEnsureCount(Record - 1));
  double* value = FieldOf(*point, Field);
  TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  if (!value || !format) return;
  *value = format->GetValue(Text);
}

QString TVolElevCurve::ClipboardString() {
  // Set on each call because the flag is program-wide and may still hold the setting of another
  // kind of curve.
  TVolElevData::SurfaceSlopeColumn = HasSurfaceSlopeArea();
  return T2DLineNodeList::ClipboardString();
}

TPrintTable TVolElevCurve::PrintStrings() {
  TVolElevData::SurfaceSlopeColumn = HasSurfaceSlopeArea();
  return T2DLineNodeList::PrintStrings();
}

TLocationLimits TVolElevCurve::CoOrdLimits(int Index) {
  // Without points the loop below would return its infinite starting box.
  if (Count() == 0) return T2DLineNodeList::CoOrdLimits(Index);
  TLocationLimits limits;
  // Starts from infinite bounds so that the first point replaces them. Points at volumes 0 and 35
  // and elevations 10 and 10.5 give x from 0 to 35 and y from 10 to 10.5.
  limits.SetInfinity();
  for (const TVolElevData* p = GetBaseData(); p; p = p->Next()) {
    limits.Minimum.x = std::min(limits.Minimum.x, p->Volume());
    limits.Maximum.x = std::max(limits.Maximum.x, p->Volume());
    limits.Minimum.y = std::min(limits.Minimum.y, p->Elevation());
    limits.Maximum.y = std::max(limits.Maximum.y, p->Elevation());
  }
  return limits;
}

// Unlike CoOrdLimits, an empty curve gets the infinite starting box back, and z is limited to 0
// once there is a point.
TLocationLimits TVolElevCurve::RenderLimits(int /*Index*/) {
  TLocationLimits limits;
  limits.SetInfinity();
  for (const TVolElevData* p = GetBaseData(); p; p = p->Next()) {
    const TCoOrd at(p->Volume(), p->Elevation(), 0);
    limits.Minimum.SetMin(at);
    limits.Maximum.SetMax(at);
  }
  return limits;
}

void TVolElevCurve::SetProperties(TValueListStrings& Editor) {
  const QString descriptor = Descriptor();
  Editor.AddHeading(descriptor + QStringLiteral(" Properties"));
  if (TRenderOptions* options = PaintOptions()) options->SetPropertyEditorData(descriptor, &Editor);
}

void TVolElevCurve::GetProperties(TValueListStrings& Editor) {
  // Uses the same descriptor as SetProperties, so both address the same group of rows.
  if (TRenderOptions* options = PaintOptions()) options->GetPropertyEditorData(Descriptor(), &Editor);
}

bool TVolElevCurve::Supports(TDataListFunction /*Value*/) const { return false; }

// --- The pond curve

std::unique_ptr<TListData> TVolElevCurvePlane::NewList() const { return std::make_unique<TVolElevCurvePlane>(); }

void TVolElevCurvePlane::InitialiseDataFormats() { SetDataFormats(std::make_unique<TVolumeElevationFormatsPlane>()); }

QStringList TVolElevCurvePlane::FieldHeadings() const {
  return {QStringLiteral("Elevation"), QStringLiteral("Pond Plan Area"), QStringLiteral("Pond Basin Slope Area"),
          QStringLiteral("Pond Volume")};
}

QString TVolElevCurvePlane::GetColHeading(int Col) const {
  const QStringList headings = FieldHeadings();
  return Col >= 0 && Col < headings.size() ? headings[Col] : QString();
}

// The inherited FieldToString and StringToField call this override, so column 3 reads and writes
// the volume, in step with TVolumeElevationFormatsPlane. AreaSlopeModel cannot be reached from a
// pond grid.
double* TVolElevCurvePlane::FieldOf(TVolElevData& Point, int Col) const {
  switch (Col) {
    case 0: return &Point.CoOrd.z;
    case 1: return &Point.CoOrd.x;
    case 2: return &Point.AreaSlopeBase;
    case 3: return &Point.CoOrd.y;
    default: return nullptr;
  }
}
