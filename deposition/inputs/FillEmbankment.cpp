/*
 * Holds the stages of an embankment's fill, shows them as a table and works out when each stage
 * was filled. While material is placed, Allocate adds volume to a running sequence and records
 * date and cumulative volume in the fill curve; CommitSequenceVolume then moves the sequence into
 * the allocated total. SetFillDates reads the curve back at each stage's volume to give the stage
 * its end date, and a stage's start date follows from the stage before it. The table, clipboard
 * and print texts share one column list. Of the stages, only the one at the render index is drawn.
 */
#include "deposition/inputs/FillEmbankment.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "core/UpdateUI.h"
#include "deposition/inputs/EmbankmentDataFormats.h"
#include "render/RenderOptions.h"
#include "surface/ArraySurface.h"

namespace FillEmbankmentText {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kNotAvailable = QStringLiteral("N/A");
const QString kLineBreak = QStringLiteral("\r\n");

QString DateText(TDateTime Value) { return FormatDateTime(FormatSettings().ShortDateFormat, Value); }

// The date, with its time of day when it has one.
QString DateTimeText(TDateTime Value) {
  QString text = DateText(Value);
  // The finite test matters because NaN differs from its own floor and would otherwise be given a
  // time. A value of 45000.5 has a fraction, so 12:00:00 is appended; 45000 stays a bare date.
  if (std::isfinite(Value) && Value != std::floor(Value)) text += QLatin1Char(' ') + FormatDateTime(QStringLiteral("hh:nn:ss"), Value);
  return text;
}

// For stage streaming, which is given no progress object but has to pass one to the surface.
IUpdateUIPtr Silent() { return std::make_shared<TUpdateUI>(nullptr, nullptr, nullptr); }

}  // namespace FillEmbankmentText

namespace EmbankmentResults {

QString Heading(TEmbankmentResultOptions Option) {
  switch (Option) {
    case eroStartDate:
      return QStringLiteral("Start Date");
    case eroEndDate:
      return QStringLiteral("End Date");
    case eroMinElevation:
      return QStringLiteral("Min Elevation");
    case eroMaxElevation:
      return QStringLiteral("Max Elevation");
    case eroFillArea:
      return QStringLiteral("Fill Area");
    case eroFillVolume:
      return QStringLiteral("Fill Volume");
  }
  return QString();
}

// The order here defines the field numbers used by the headings, texts and cell editing: field 0
// is the end date, 1 the maximum elevation, 2 the area, 3 the volume. These are not the ordinals
// by which TEmbankmentDataFormats finds a format.
const std::vector<TEmbankmentResultOptions>& Displayed() {
  static const std::vector<TEmbankmentResultOptions> columns = {eroEndDate, eroMaxElevation, eroFillArea,
                                                                eroFillVolume};
  return columns;
}

}  // namespace EmbankmentResults

// --- Fill quantities ----------------------------------------------------------------

void TFillEmbankment::Assign(const TFillEmbankment& Data) {
  TFillData::Assign(Data);
  EndDate = Data.EndDate;
}

void TFillEmbankment::CopyToClipboard(QString& Text) {
  TFillData::CopyToClipboard(Text);
  Text += FillEmbankmentText::kLineBreak + QStringLiteral("End Date\t") + FillEmbankmentText::DateText(EndDate) +
          FillEmbankmentText::kLineBreak;
}

// The end date is stored ahead of the inherited fields. It waits in a local until those are read,
// so a read that raises there leaves the old date in place.
void TFillEmbankment::ReadData(TFileVersion Version, TStream& Stream) {
  const auto endDate = Stream.ReadAs<double>();
  TFillData::ReadData(Version, Stream);
  EndDate = endDate;
}

// Must keep the order ReadData expects, with the date before the inherited part.
void TFillEmbankment::WriteData(TFileVersion Version, TStream& Stream) {
  Stream.WriteValue(EndDate);
  TFillData::WriteData(Version, Stream);
}

// --- One stage ------------------------------------------------------------------

TEmbankmentFillData::TEmbankmentFillData() : Fill(std::make_unique<TFillEmbankment>()) {}

TEmbankmentFillData::~TEmbankmentFillData() = default;

// Null when the stage has no parent or its parent is another kind of list.
TListFillEmbankment* TEmbankmentFillData::List() const { return dynamic_cast<TListFillEmbankment*>(Parent()); }

// A stage stores no start date: it begins when the previous stage ends, and the first one begins
// at the list's start date. A stage outside a list answers the current time, so two calls can
// differ.
TDateTime TEmbankmentFillData::StartDate() const {
  if (const TEmbankmentFillData* previous = Previous()) return previous->EndDate();
  if (const TListFillEmbankment* list = List()) return list->StartDate;
  return Now();
}

// Writes to where StartDate reads from, so for a later stage this changes the end date of the
// stage before it. With neither a previous stage nor a list the value is dropped.
void TEmbankmentFillData::SetStartDate(TDateTime Value) {
  if (TEmbankmentFillData* previous = Previous())
    previous->Fill->EndDate = Value;
  else if (TListFillEmbankment* list = List())
    list->StartDate = Value;
}

QString TEmbankmentFillData::ColumnText(TEmbankmentResultOptions Option) const {
  switch (Option) {
    case eroStartDate: {
      const TDateTime date = StartDate();
      return date == 0 ? FillEmbankmentText::kNotAvailable : FillEmbankmentText::DateTimeText(date);
    }
    case eroEndDate:
      // NaN is what SetFillDates leaves on a stage whose volume the fill curve does not reach;
      // zero counts as not set.
      return std::isnan(EndDate()) || EndDate() == 0 ? FillEmbankmentText::kNotAvailable
                                                     : FillEmbankmentText::DateTimeText(EndDate());
    case eroMinElevation:
      return FormatFixed(MinElevation, 4);
    case eroMaxElevation:
      return FormatFixed(MaxElevation, 4);
    case eroFillArea:
      return FormatFixed(Fill->Area(), 4);
    case eroFillVolume:
      return FormatFixed(Fill->Volume(), 4);
  }
  return QString();
}

// Makes one tab-separated row in the order of Displayed, to match the headings that ClipboardCopy
// puts above it.
QString TEmbankmentFillData::GetText() const {
  QStringList columns;
  for (TEmbankmentResultOptions option : EmbankmentResults::Displayed()) columns << ColumnText(option);
  return columns.join(QLatin1Char('\t'));
}

QString TEmbankmentFillData::CSVText() const {
  QStringList columns;
  for (TEmbankmentResultOptions option : EmbankmentResults::Displayed()) columns << ColumnText(option);
  return columns.join(QLatin1Char(','));
}

// Differs from ColumnText in its dates, which are printed without a time of day; the other cells
// are the same.
QStringList TEmbankmentFillData::PrintText() const {
  QStringList cells;
  for (TEmbankmentResultOptions option : EmbankmentResults::Displayed()) {
    switch (option) {
      case eroStartDate:
        cells << FillEmbankmentText::DateText(StartDate());
        break;
      case eroEndDate:
        cells << FillEmbankmentText::DateText(EndDate());
        break;
      default:
        cells << ColumnText(option);
    }
  }
  return cells;
}

// Copies the quantities into the target's own Fill object, so the two stages share nothing through
// it. A target of another type gets the inherited part only.
void TEmbankmentFillData::AssignTo(IData* Data) {
  TDataVisual::AssignTo(Data);
  if (auto* stage = dynamic_cast<TEmbankmentFillData*>(Data); stage && stage->Fill) stage->Fill->Assign(*Fill);
}

void TEmbankmentFillData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const IUpdateUIPtr silent = FillEmbankmentText::Silent();
  if (Action == rwWrite) {
    Stream.WriteValue(MinElevation);
    Stream.WriteValue(MaxElevation);
    Fill->WriteData(Version, Stream);
    // A stage without a surface writes an empty one in its place, because reading expects a
    // surface after the fill in each record.
    if (Embankment)
      Embankment->StreamData(rwWrite, Version, Stream, silent);
    else
      TSurface().StreamData(rwWrite, Version, Stream, silent);
    return;
  }
  if (Action != rwRead) return;
  // Everything is read into locals and moved into the stage only at the end, so a stream that
  // fails halfway leaves the stage as it was.
  const auto minElevation = Stream.ReadAs<double>();
  const auto maxElevation = Stream.ReadAs<double>();
  auto fill = std::make_unique<TFillEmbankment>();
  fill->ReadData(Version, Stream);
  ISurfacePtr surface = CreateSurfaceStream(rwRead, Version, Stream, silent);
  MinElevation = minElevation;
  MaxElevation = maxElevation;
  Fill = std::move(fill);
  Embankment = std::move(surface);
}

void TEmbankmentFillData::InitialiseGraphics() {
  // A stage that has not been built yet has no surface, and Run also calls this for a wall that
  // failed.
  if (Embankment) Embankment->InitialiseGraphics();
}

void TEmbankmentFillData::Render(const TGLUniforms& Uniforms) {
  if (Embankment) Embankment->Render(Uniforms);
}

// --- The fill curve -------------------------------------------------------------

TDateTime TListFillRate::GetDate(double Volume) const {
  // Finds the date at which the curve reached Volume. The answer is NaN for an empty curve and for
  // a volume beyond its last point.
  if (FItems.empty()) return FillEmbankmentText::kNaN;
  const TFillRate& last = FItems.back();
  // Tested with a tolerance before the range check, so rounding in the summed volumes does not
  // push a stage that was just filled off the end of the curve.
  if (SameValue(Volume, last.Volume)) return last.Date;
  // Written as a negation so that a NaN volume is turned away here as well.
  if (!(Volume < last.Volume)) return FillEmbankmentText::kNaN;
  // One point: the only date known by which the volume was reached.
  if (FItems.size() == 1) return last.Date;
  // Takes the first stretch whose end reaches the volume. This relies on volumes that do not fall
  // along the curve, which holds for Allocate since it adds amounts of zero or more.
  for (std::size_t i = 0; i + 1 < FItems.size(); ++i) {
    const TFillRate& a = FItems[i];
    const TFillRate& b = FItems[i + 1];
    if (!(Volume <= b.Volume)) continue;
    // A stretch where nothing was placed: the volume was there from its start.
    if (b.Volume == a.Volume) return a.Date;
    // Linear between the two points: with 100 on day 10 and 300 on day 20, a volume of 150 gives
    // 10 + 50 / 200 * 10 = day 12.5.
    return a.Date + (Volume - a.Volume) / (b.Volume - a.Volume) * (b.Date - a.Date);
  }
  return FillEmbankmentText::kNaN;
}

// --- The stage list -------------------------------------------------------------

TListFillEmbankment::TListFillEmbankment(int AEmbankmentIndex) : EmbankmentIndex(AEmbankmentIndex) {}

TListFillEmbankment::~TListFillEmbankment() { glBuffersDestroy(); }

void TListFillEmbankment::InitialiseDataFormats() { SetDataFormats(std::make_unique<TEmbankmentDataFormats>()); }

// FieldToString and StringToField dereference this answer, so the list must hold the formats that
// InitialiseDataFormats sets.
TEmbankmentDataFormats* TListFillEmbankment::Formats() { return dynamic_cast<TEmbankmentDataFormats*>(GetDataFormats()); }

std::unique_ptr<TRenderOptions> TListFillEmbankment::CreatePaintOptions() { return std::make_unique<TRenderOptions>(); }

QStringList TListFillEmbankment::FieldHeadings() const {
  QStringList headings;
  for (TEmbankmentResultOptions option : EmbankmentResults::Displayed()) headings << EmbankmentResults::Heading(option);
  return headings;
}

// A column outside the displayed ones has an empty heading.
QString TListFillEmbankment::GetColHeading(int Col) const {
  const auto& columns = EmbankmentResults::Displayed();
  if (Col < 0 || Col >= static_cast<int>(columns.size())) return QString();
  return EmbankmentResults::Heading(columns[static_cast<std::size_t>(Col)]);
}

QString TListFillEmbankment::ClipboardHeading() {
  QString heading;
  for (const QString& column : FieldHeadings()) heading += column + QLatin1Char('\t');
  return heading;
}

void TListFillEmbankment::ClipboardCopy() {
  QString text = ClipboardHeading() + FillEmbankmentText::kLineBreak;
  for (const TEmbankmentFillData* stage = BaseData(); stage; stage = stage->Next())
    text += stage->GetText() + FillEmbankmentText::kLineBreak;
  Platform().SetClipboardText(text);
}

void TListFillEmbankment::Delete(int64_t Index) {
  TListDataVisualEdit::Delete(Index);
  // Keeps the index within the list: with three stages and the last one drawn, deleting one moves
  // it from 2 to 1. Deleting the only stage gives -1, which Render takes as nothing to draw.
  FRenderIndex = std::min(FRenderIndex, Count() - 1);
}

void TListFillEmbankment::DeleteIndexAndFree(int Index) {
  TListDataVisualEdit::DeleteIndexAndFree(Index);
  FRenderIndex = std::min(FRenderIndex, Count() - 1);
}

void TListFillEmbankment::RemoveAll(const TIndexValid& Valid) {
  TListDataVisualEdit::RemoveAll(Valid);
  // Reset whatever Valid kept, so no stage is drawn until SetRenderIndex or Add picks one.
  FRenderIndex = -1;
}

bool TListFillEmbankment::Supports(TDataListFunction Value) const {
  (void)Value;
  return false;
}

// Records count from 1 and fields from 0: record 1, field 0 is the end date of the first stage.
// Positions outside the table give an empty text.
QString TListFillEmbankment::FieldToString(int Record, int Field) {
  const auto& columns = EmbankmentResults::Displayed();
  if (Record < 1 || Record > Count() || Field < 0 || Field >= static_cast<int>(columns.size())) return QString();
  const TEmbankmentFillData& stage = *Stage(Record - 1);
  TEmbankmentDataFormats& formats = *Formats();
  // Displayed decides which cases are reached; the start date and minimum elevation come into use
  // only when they are added to it.
  switch (columns[static_cast<std::size_t>(Field)]) {
    case eroStartDate:
      return formats.StartDate().GetString(stage.StartDate());
    case eroEndDate:
      return formats.EndDate().GetString(stage.EndDate());
    case eroMinElevation:
      return formats.MinElevation().GetString(stage.MinElevation);
    case eroMaxElevation:
      return formats.MaxElevation().GetString(stage.MaxElevation);
    case eroFillArea:
      return formats.Area().GetString(stage.Fill->Area());
    case eroFillVolume:
      return formats.Volume().GetString(stage.Fill->Volume());
  }
  return QString();
}

// Uses the same numbering as FieldToString, and ignores a position outside the table.
void TListFillEmbankment::StringToField(int Record, int Field, const QString& Text) {
  const auto& columns = EmbankmentResults::Displayed();
  if (Record < 1 || Record > Count() || Field < 0 || Field >= static_cast<int>(columns.size())) return;
  TEmbankmentFillData& stage = *Stage(Record - 1);
  TEmbankmentDataFormats& formats = *Formats();
  switch (columns[static_cast<std::size_t>(Field)]) {
    case eroStartDate:
      // Goes through the setter because the date belongs to the previous stage or to the list.
      stage.SetStartDate(formats.StartDate().GetValue(Text));
      break;
    case eroEndDate:
      stage.Fill->EndDate = formats.EndDate().GetValue(Text);
      break;
    case eroMinElevation:
      stage.MinElevation = formats.MinElevation().GetValue(Text);
      break;
    case eroMaxElevation:
      stage.MaxElevation = formats.MaxElevation().GetValue(Text);
      break;
    case eroFillArea:
      // Area and volume typed in by the user replace the measured figures; the stage's surface is
      // not rebuilt to match.
      stage.Fill->Fill.AreaPlan = formats.Area().GetValue(Text);
      break;
    case eroFillVolume:
      stage.Fill->Fill.Volume = formats.Volume().GetValue(Text);
      break;
  }
}

void TListFillEmbankment::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                     const IUpdateUIPtr& UpdateUI) {
  ::StreamValue(Action, Stream, EmbankmentIndex);
  ::StreamValue(Action, Stream, StartDate);
  // The index and start date stand ahead of the stages in the stored form, so they are read before
  // any stage exists.
  TListDataVisualEdit::StreamData(Action, Version, Stream, UpdateUI);
}

// Prepares the surfaces of all stages and not just the drawn one, so the render index can move
// without another call.
void TListFillEmbankment::InitialiseGraphics() {
  for (TEmbankmentFillData* stage = BaseData(); stage; stage = stage->Next()) stage->InitialiseGraphics();
  TListDataVisualEdit::InitialiseGraphics();
}

void TListFillEmbankment::glSetData() {
  TListDataVisual::glSetData();
  for (TEmbankmentFillData* stage = BaseData(); stage; stage = stage->Next())
    if (stage->Embankment) stage->Embankment->glSetData();
}

void TListFillEmbankment::Render(const TGLUniforms& Uniforms) {
  TListDataVisualEdit::Render(Uniforms);
  // The lower bound matters because the index is -1 for an emptied list.
  if (FRenderIndex >= 0 && FRenderIndex < Count() && Visible()) Stage(FRenderIndex)->Render(Uniforms);
}

// The new stage becomes the drawn one. The cast is unchecked and rests on NewData making stages of
// this type.
TEmbankmentFillData* TListFillEmbankment::Add() {
  auto* stage = static_cast<TEmbankmentFillData*>(TListData::Add());
  FRenderIndex = Count() - 1;
  return stage;
}

void TListFillEmbankment::AddFill(int ACount) {
  for (int i = 0; i < ACount; ++i) Add();
}

// The result has one entry per stage, null where none was built, so positions match stage indexes.
// The surfaces themselves are shared with the stages and not copied.
std::vector<ISurfacePtr> TListFillEmbankment::GetEmbankments() const {
  std::vector<ISurfacePtr> surfaces;
  for (const TEmbankmentFillData* stage = BaseData(); stage; stage = stage->Next()) surfaces.push_back(stage->Embankment);
  return surfaces;
}

double TListFillEmbankment::MaxFillVolume() const {
  // Asked per vector and pass by the sequence fill: every stage is made by
  // NewData, so no type check.
  const auto* last = static_cast<const TEmbankmentFillData*>(TListData::FinalData());
  // The last stage stands for the whole embankment: each wall's fill is measured against the same
  // base model, so stage volumes are cumulative and must not be summed. An empty list holds
  // nothing.
  return last ? last->Fill->Volume() : 0;
}

// The margin of 0.1 absorbs rounding in the summed volumes: with a maximum of 1000, an allocated
// 999.95 counts as full. Volume still in the sequence is not counted until it is committed.
bool TListFillEmbankment::Full() const { return AllocatedVolume >= MaxFillVolume() - 0.1; }

void TListFillEmbankment::Allocate(TDateTime Date, double Volume) {
  if (!HasCapacity()) return;
  // The room left takes account of the uncommitted sequence too. With a maximum of 1000, 900
  // allocated and 60 in the sequence, 40 is left, so a volume of 70 adds 40 and the curve gets a
  // point at 1000.
  const double room = std::max(0.0, MaxFillVolume() - AllocatedVolume - SequenceVolume);
  SequenceVolume += Volume > 0 ? std::min(Volume, room) : 0.0;
  // The point is recorded even when nothing was added. That gives the curve a flat stretch, which
  // GetDate handles apart to avoid dividing by zero.
  FillRates.AddData(Date, AllocatedVolume + SequenceVolume);
}

// The sum of both volumes stays the same, so the next curve point carries on from the last one.
void TListFillEmbankment::CommitSequenceVolume() {
  AllocatedVolume += SequenceVolume;
  SequenceVolume = 0;
}

void TListFillEmbankment::ResetAllocatedVolume() {
  AllocatedVolume = 0;
  // The curve's points are cumulative from zero, so they lose their meaning once the total
  // restarts.
  FillRates.Clear();
}

// Run this after the allocations, since it reads the finished curve. It also shifts the start
// dates of later stages, which are taken from the end dates set here.
void TListFillEmbankment::SetFillDates() {
  for (TEmbankmentFillData* stage = BaseData(); stage; stage = stage->Next())
    stage->Fill->EndDate = FillRates.GetDate(stage->Fill->Volume());
}
