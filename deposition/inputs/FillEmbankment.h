// The fill stages of an embankment built up in stages (a deposition line's
// cyclone-sand embankment): per stage its surface, the lowest and highest
// elevation of its upstream crest, and the plan area and volume it encloses
// above the base terrain, measured from the base, so stage volumes grow
// stage by stage.
//
// During a run the sequence fill hands the embankment its share of the sand
// step by step: Allocate books a step's volume (never more than the
// embankment can still take) and a point (date, cumulative volume) of the
// fill curve; CommitSequenceVolume closes the step. After the run every
// stage gets the date on which the curve reached its volume (SetFillDates).
// The run state (allocated and step volumes, the curve) is not stored; the
// end dates are.
//
// Shown columns, in this order: end date, highest crest elevation, fill
// area, fill volume; the start date and the lowest crest elevation are held
// and stored but not shown.
//
// Stored form of a stage list: EmbankmentIndex (Int32), StartDate (Double),
// then the drawable-list form (description from 1.1, the six field formats
// from 1.8, Int32 count, the stages, from 1.2 the visible and graphic-active
// bytes). A stage: MinElevation, MaxElevation, end date, Fill.Volume,
// Cut.Volume, Fill.AreaPlan, Cut.AreaPlan (Doubles), from 1.10
// AreaSlopeBase and AreaSlopeModel, then its surface in the surface stream
// (a stage without one writes an empty surface).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/SysUtils.h"
#include "render/DataVisual.h"
#include "render/ListDataVisual.h"
#include "surface/FillData.h"
#include "surface/Surface.h"

class TEmbankmentDataFormats;
class TListFillEmbankment;

// The column kinds of a stage; their ordinals are the field-format indices.
enum TEmbankmentResultOptions : uint8_t {
  eroStartDate,
  eroEndDate,
  eroMinElevation,
  eroMaxElevation,
  eroFillArea,
  eroFillVolume
};

namespace EmbankmentResults {
// "Start Date", "End Date", "Min Elevation", "Max Elevation", "Fill Area",
// "Fill Volume".
QString Heading(TEmbankmentResultOptions Option);
// The shown columns in order.
const std::vector<TEmbankmentResultOptions>& Displayed();
}  // namespace EmbankmentResults

// The fill quantities of one stage and the day it is complete.
class TFillEmbankment : public TFillData {
 public:
  // The fill quantities (Cut and Fill; not the two totals), then EndDate.
  void Assign(const TFillEmbankment& Data);
  // The fill text, CR LF, "End Date", tab, the end date as a date, CR LF.
  void CopyToClipboard(QString& Text) override;
  // The end date, then the fill quantities.
  void ReadData(TFileVersion Version, TStream& Stream) override;
  void WriteData(TFileVersion Version, TStream& Stream) override;

  double Area() const { return Fill.AreaPlan; }
  double Volume() const { return Fill.Volume; }

  TDateTime EndDate = std::numeric_limits<double>::quiet_NaN();
};

// One stage.
class TEmbankmentFillData : public TDataVisual {
 public:
  TEmbankmentFillData();
  ~TEmbankmentFillData() override;

  // The shown columns separated by tabs (ASCIIText the same) or by ","
  // (CSVText): dates with their time, "N/A" for none; numbers "%.4f".
  QString GetText() const override;
  QString ASCIIText() const override { return GetText(); }
  QString CSVText() const override;
  // The shown columns: dates as dates, numbers "%.4f".
  QStringList PrintText() const override;
  // The base copy, then the fill quantities and end date of another stage
  // (not its elevations or surface).
  void AssignTo(IData* Data) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // A stage has no position.
  TCoOrd GetCoOrd() const override { return TCoOrd(); }

  // The previous stage's end date; for the first stage the list's start
  // date; for a stage in no list the current date and time.
  TDateTime StartDate() const;
  // Into the previous stage's end date, or the list's start date for the
  // first stage.
  void SetStartDate(TDateTime Value);
  TDateTime EndDate() const { return Fill->EndDate; }
  TListFillEmbankment* List() const;
  TEmbankmentFillData* Next() const { return dynamic_cast<TEmbankmentFillData*>(TData::Next()); }
  TEmbankmentFillData* Previous() const { return dynamic_cast<TEmbankmentFillData*>(TData::Previous()); }
  // The text of one column kind as GetText shows it.
  QString ColumnText(TEmbankmentResultOptions Option) const;

  // The surface's buffers (UI thread) and drawing.
  void InitialiseGraphics();
  void Render(const TGLUniforms& Uniforms);

  ISurfacePtr Embankment;
  std::unique_ptr<TFillEmbankment> Fill;
  double MinElevation = 0;
  double MaxElevation = 0;
};

struct TFillRate {
  TDateTime Date = 0;
  // Volume placed by that date, cumulative.
  double Volume = 0;
};

// The (date, cumulative volume) curve of one embankment in a run, in the
// order the points were added.
class TListFillRate {
 public:
  void AddData(TDateTime Date, double Volume) { FItems.push_back({Date, Volume}); }
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TFillRate& Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  // The date the curve reached Volume: NaN for an empty curve or a volume
  // beyond the last point (the run never got there), the last date at the
  // last volume, else interpolated between the points that bracket it (on
  // the first segment below the first point). A flat stretch answers its
  // first date, a curve of one point its date.
  TDateTime GetDate(double Volume) const;

 private:
  std::vector<TFillRate> FItems;
};

class TListFillEmbankment : public TListDataVisualEdit {
 public:
  explicit TListFillEmbankment(int AEmbankmentIndex = -1);
  ~TListFillEmbankment() override;

  // --- The list

  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TListFillEmbankment>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TEmbankmentFillData>(); }
  void InitialiseDataFormats() override;
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
  QStringList FieldHeadings() const override;
  QString GetColHeading(int Col) const override;
  // Every shown heading followed by a tab.
  QString ClipboardHeading() override;
  // The heading line, CR LF, then each stage's text and CR LF.
  void ClipboardCopy() override;
  // The base delete; the drawn stage stays within the list.
  void Delete(int64_t Index) override;
  // Removals go through Delete, which keeps the drawn stage in the list.
  bool TakesOutInBulk() const override { return false; }
  void DeleteIndexAndFree(int Index) override;
  // The base removal; no stage drawn.
  void RemoveAll(const TIndexValid& Valid) override;
  bool Supports(TDataListFunction Value) const override;
  // Shown column Field of stage Record (from 1) in the list's formats; empty
  // outside the stages and columns.
  QString FieldToString(int Record, int Field) override;
  // Text in the column's format into the stage; out-of-range positions are
  // ignored.
  void StringToField(int Record, int Field, const QString& Text) override;
  // EmbankmentIndex, StartDate, then the drawable-list form.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  int64_t MinStoredItemSize() const override { return 7 * sizeof(double) + 2 * sizeof(int32_t); }

  // --- Drawing: the drawn stage's surface

  // Every stage's surface (UI thread), then the list.
  void InitialiseGraphics() override;
  void glSetData() override;
  void Render(const TGLUniforms& Uniforms) override;

  // --- Stages

  // A new stage, which becomes the one drawn.
  TEmbankmentFillData* Add();
  void AddFill(int ACount);
  TEmbankmentFillData* Stage(int Index) const { return static_cast<TEmbankmentFillData*>(Items(Index)); }
  TEmbankmentFillData* BaseData() const { return dynamic_cast<TEmbankmentFillData*>(TListData::BaseData()); }
  TEmbankmentFillData* FinalData() const { return dynamic_cast<TEmbankmentFillData*>(TListData::FinalData()); }
  TEmbankmentDataFormats* Formats();
  int RenderIndex() const { return FRenderIndex; }
  void SetRenderIndex(int Value) { FRenderIndex = Value; }
  bool HasResults() const { return Count() > 0; }
  std::vector<ISurfacePtr> GetEmbankments() const;

  // --- Run bookkeeping

  // The final stage's volume; 0 without stages.
  double MaxFillVolume() const;
  // Within 0.1 of the final volume, or beyond it.
  bool Full() const;
  bool HasCapacity() const { return !Full(); }
  double RemainingCapacity() const { return MaxFillVolume() - AllocatedVolume; }
  // While the embankment has capacity: Volume, cut to what it can still
  // take (and to nothing when negative or no number), joins the step's
  // volume, and the point (Date, committed + step volume) joins the curve.
  void Allocate(TDateTime Date, double Volume);
  void CommitSequenceVolume();
  // The committed volume 0 and the curve emptied.
  void ResetAllocatedVolume();
  // Every stage's end date from the curve at the stage's volume.
  void SetFillDates();

  double AllocatedVolume = 0;
  TListFillRate FillRates;
  double SequenceVolume = 0;
  // The deposition line whose embankment this is; -1 until set.
  int32_t EmbankmentIndex;
  // Reset by the embankment array; not used otherwise.
  double RunVolume = 0;
  TDateTime StartDate = 0;

 private:
  int FRenderIndex = -1;
};
