// A material: one kind of tailings the facility receives. Its rows are the
// throughput schedule (TThroughput: solid tonnes per day from a start date);
// its settings are the three densities (sub-aerial beach, sub-aqueous beach,
// cyclone underflow), whether it is cycloned and where the underflow goes
// (the beach or a cyclone-sand embankment), the underflow percentage, and
// the complex beach profile that shapes its deposit.
//
// The consumers combine them: a deposited volume weighs the cyclone-zone
// volume times BeachCycloneDensity plus the sub-aerial volume times
// SubAerialDensity plus the sub-aqueous volume times SubAqueousDensity; the
// tonnage sent to an embankment is FractionUnderflow times the beach
// tonnage over FractionOverflow; the sequence fill takes the rate in force
// at a date (ThroughputData).
//
// Edited on the UI thread (each row edit pushes an undo item,
// MaterialUndo.h); a run's worker thread only reads materials.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/IUndoData.h"
#include "core/SysUtils.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/inputs/ComplexProfile.h"
#include "render/DataVisual.h"
#include "render/ListDataVisual.h"
#include "surface/FillData.h"

class TArrayBeachProfile;
class TFormatMaterial;
class TProfileLinear;
class TVerifyNode;

// One row of a throughput schedule.
class TThroughput : public TDataVisual, public IUndoData {
 public:
  // Today (no time of day) at 10000 t/day.
  TThroughput();

  // The start date (platform short date), a tab, the throughput
  // (FloatToStr); CSV with the list separator instead of the tab.
  QString GetText() const override;
  QString ASCIIText() const override { return GetText(); }
  QString CSVText() const override;
  // The start date and the throughput as "#,##0.0".
  QStringList PrintText() const override;
  // StartDate and Throughput onto another row.
  void AssignTo(IData* Data) override;
  // The base paste (model changed, the paste undo item when asked), then a
  // date from the front of Text and a number from the rest. A field the text
  // does not hold (no date, a date of exactly 0, no number) keeps its value.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override;
  TUndoPtr GetUndoPaste(const TOnUndo& OnUndo) override;
  // A row has no position: (0, 0, 0).
  TCoOrd GetCoOrd() const override { return TCoOrd(); }
  // Column 0 (the start date) and 1 (the throughput); nullptr otherwise.
  IUndoPtr GetUndo(int UndoAction, const TOnUndo& AOnUndo) override;
  // StartDate, then Throughput (Doubles); no version gate.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // The first day the row applies.
  TDateTime StartDate;
  // Solid tonnes per day.
  double Throughput = 10000.0;
};

class TMaterial : public TListDataVisualEdit {
 public:
  // An empty schedule over the model's profile array (nullptr: the material
  // has no complex beach profile). The complex profile made over an array
  // without a general profile adds one to it.
  explicit TMaterial(TArrayBeachProfile* AProfileArray);
  ~TMaterial() override;

  // --- The list

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  void InitialiseDataFormats() override;
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
  // "Start Date", "Deposition Rate".
  QStringList FieldHeadings() const override;
  // "Start Date", "Throughput (solid-tonnes/day)", empty beyond.
  QString GetColHeading(int Col) const override;
  // "Material".
  QString Descriptor() const override;
  // Empty: a material has no heading line of its own.
  QString ClipboardHeading() override { return QString(); }
  // "Start Date", tab, "Deposition Rate", CR LF, then each row's text and
  // CR LF, as the clipboard's text.
  void ClipboardCopy() override;
  // A material draws nothing.
  void glSetData() override { TListDataVisual::glSetData(); }
  bool DoMouseUpdate(TMouseUpdate) override { return false; }
  int64_t MinStoredItemSize() const override { return 2 * sizeof(double); }
  // Row Record (from 1): column 0 the start date, 1 the throughput, in the
  // list's formats; empty past the last row or beyond column 1.
  QString FieldToString(int Record, int Field) override;
  // Reads Text with the column's format (EConvertError on bad or empty text,
  // before anything changes), appends rows until row Record exists and
  // stores the value.
  void StringToField(int Record, int Field, const QString& Text) override;
  // The schedule as a drawable list, the densities, the underflow
  // percentage, the complex beach profile, the two cyclone flags and, in
  // files older than 1.18, a retired block (see Material.cpp).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  TFormatMaterial* Formats();
  TThroughput* Row(int Index) const { return static_cast<TThroughput*>(Items(Index)); }

  // --- Settings and what follows from them

  // The schedule has a row.
  bool Active() const { return Count() > 0; }
  // The stored percentage when cyclone deposition is on, else 0.
  double UnderflowPercent() const { return CycloneDeposition ? FPercentUnderflow : 0; }
  // The stored percentage, whatever CycloneDeposition says.
  double PercentUnderflow() const { return FPercentUnderflow; }
  void SetUnderflowPercent(double Value) { FPercentUnderflow = Value; }
  bool CycloneBeach() const { return CycloneDeposition && !CycloneEmbankment; }
  bool EmbankmentDeposition() const { return CycloneDeposition && CycloneEmbankment; }
  // The beach has a cyclone zone: cycloned, underflow to the beach and not 0.
  bool BeachCycloneDeposition() const;
  bool UpstreamCycloneDeposition() const;
  double BeachCycloneDensity() const;
  double EmbankmentCycloneDensity() const;
  double PercentOverflow() const { return 100 - UnderflowPercent(); }
  double FractionUnderflow() const { return UnderflowPercent() / 100; }
  double FractionOverflow() const { return PercentOverflow() / 100; }

  // --- Schedule

  // The first row's start; the current date and time for an empty schedule.
  TDateTime StartDate() const;
  // The row in force at Date: from the first row on, the walk moves to the
  // next row while Date has reached its start, in list order (rows are not
  // sorted). nullptr for an empty schedule.
  TThroughput* ThroughputData(TDateTime Date) const;
  // The rate of that row; NaN for an empty schedule.
  double Throughput(TDateTime Date) const;

  // --- Beach

  // The elevation bands of the beach zones at a pond elevation, top down,
  // each with a new zeroed TFillData the caller frees
  // (FillDataArray::FreeFillResultData): cyclone (above the cyclone toe),
  // sub-aerial, sub-aqueous when the beach has a cyclone zone; otherwise
  // sub-aerial above the pond and sub-aqueous below it.
  std::vector<TFillResult> GetFillData(double PondElevation) const;
  float BeachElevation(float Chainage, float BeachHeadElevation) const;
  std::unique_ptr<TComplexBeachData> GetBeachData(double BeachLength, double BeachHead) const;
  TProfileLinear* CycloneProfile() const;
  TProfileLinear* SubAerialProfile() const;
  TProfileLinear* SubAqueousProfile() const;
  bool HasProfile(const TProfileLinear* Profile) const;
  // The very object fills a zone slot.
  bool BeachProfileUsed(const TProfileLinear* Profile) const { return HasProfile(Profile); }
  void ResetBeachData() const;
  void ResetProfileVariableSlopes() const;
  // Some zone uses a master profile.
  bool RunMasterProile() const;
  void SetInitialBeachSlopes(double BeachHead) const;
  TProfileConverge ValidateProfile(int Iteration) const;
  // "Cyclone Profiile", with " (" the cyclone profile's name ")" when the
  // beach has a cyclone zone and the profile a name.
  QString CycloneProfileDescription() const;
  QString SubaerialProfileDescription() const;
  QString SubaqueousProfileDescription() const;

  // Adds the material's messages under RootNode (navigation to the
  // materials page, list ListIndex) and answers whether it is free of
  // errors (warnings do not count).
  bool Verify(int ListIndex, TVerifyNode& RootNode) const;

  // Density of the cyclone underflow, tonnes per unit volume.
  double CycloneDensity = 1.0;
  // The material passes through cyclones.
  bool CycloneDeposition = false;
  // The underflow builds an embankment instead of a beach.
  bool CycloneEmbankment = true;
  // Densities of the beach deposit above and below the pond.
  double SubAerialDensity = 1.0;
  double SubAqueousDensity = 1.0;
  TComplexBeachProfile* ComplexBeachProfile() const { return FComplexBeachProfile.get(); }
  TArrayBeachProfile* ProfileArray() const { return FProfileArray; }

 private:
  double FPercentUnderflow = 20.0;
  std::unique_ptr<TComplexBeachProfile> FComplexBeachProfile;
  TArrayBeachProfile* FProfileArray;
};
