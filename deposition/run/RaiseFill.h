// The results of one raise of a deposition run.
//
// TSequenceFill holds the vector fills of one deposition sequence (the
// vectors the run deposits together) and solves them in time: how long the
// materials' throughputs take to fill them, and which material fills how
// much of each vector and zone. TFillRecord is a set of totals of a raise
// (one per material and one over all materials). TRaiseFill is one raise:
// its sequence fills in run order, its fill records, its ponds, plan area
// and end date, and the statistics of the result grid, graphs and texts.
//
// Raises follow each other in time: a raise starts at its predecessor's end
// date and carries its cumulative totals forward. After a result file is
// read only the vector fills are known; RunFill solves every sequence again
// and rebuilds times, dates and totals.
//
// The material records stand index by index for the materials of the model's
// material array: record i is material i's, always as many records as
// materials (a stored file with another number is brought back to that).
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "deposition/geometry/SequenceFill.h"
#include "deposition/run/DepositionOutputOptions.h"
#include "deposition/run/ResultPondData.h"
#include "render/DataVisual.h"

class TArrayEmbankmentFill;
class TArrayMaterial;
class TMaterial;
class TVectorFill;
struct TVectorData;
class TVectorFillOutput;

class TSequenceFill;

// The column table of the raise results: the parameter text of an option
// (the grid's column heading and the graph's axis title: its heading, "End
// Date" for ooDate, empty for ooNone) and the number pattern of the summary
// labels ("dd mmm yy" for the date, empty for ooNone).
QString OutputOptionParameterText(TOutputOption Option);
QString OutputOptionSummaryFormat(TOutputOption Option);

// Totals of one raise: the raise's own zone volumes and tonnages, the running
// totals from the first raise, the fill time and the highest rise of a vector.
class TFillRecord {
 public:
  static constexpr int StoredSize = 80;

  double Volume() const { return CycloneVolume + SubAerialVolume + SubAqueousVolume; }
  double Tonnage() const { return CycloneTonnage + SubAerialTonnage + SubAqueousTonnage; }
  // Cyclone over total tonnage x 100; 0 when the tonnage is within 1e-12 of
  // zero.
  double PercentUnderflow() const;

  // Every field 0.
  void Initialise() { *this = TFillRecord(); }
  void InitialiseCumulative() { CumulativeTonnage = CumulativeVolume = 0; }
  // The cumulative pair of FillRecord.
  void AssignCumulative(const TFillRecord& FillRecord);
  // Adds the sequence's zone volumes and tonnages of Material (all materials
  // for nullptr) to the zone fields and to the cumulative pair, vector fill
  // by vector fill; MaxFillHeight becomes the larger of itself and the
  // sequence's.
  void AssignMaterialFill(const TMaterial* Material, const TSequenceFill& SequenceFill);

  // Ten Doubles: MaxFillHeight, FillTime, the three zone volumes (cyclone,
  // sub-aerial, sub-aqueous), CumulativeVolume, the three zone tonnages,
  // CumulativeTonnage.
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream) const;

  double CumulativeTonnage = 0;
  double CumulativeVolume = 0;
  double CycloneTonnage = 0;
  double CycloneVolume = 0;
  // Days.
  double FillTime = 0;
  double MaxFillHeight = 0;
  double SubAerialTonnage = 0;
  double SubAerialVolume = 0;
  double SubAqueousTonnage = 0;
  double SubAqueousVolume = 0;
};

class TSequenceFill {
 public:
  // An empty sequence over the model's materials (not owned); fill time 0.
  explicit TSequenceFill(TArrayMaterial* AMaterials);
  ~TSequenceFill();
  TSequenceFill(const TSequenceFill&) = delete;
  TSequenceFill& operator=(const TSequenceFill&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TVectorFill* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  // Appends the vector fill (the sequence owns it) and answers it.
  TVectorFill* Add(std::unique_ptr<TVectorFill> VectorFill);
  // A new vector fill of Data's vector (an empty one without), made in the
  // sequence's own store, appended and answered. A fill answered stays
  // where it is while the sequence lives.
  TVectorFill* AddNew(const TVectorData& Data);
  TVectorFill* AddNew();
  // Room in the store for Count more fills made by AddNew.
  void Reserve(int Count);

  double FillTime() const { return FFillTime; }
  // Also the fill time of every vector fill.
  void SetFillTime(double Value);

  // Fills the sequence in time from StartDate at the materials' throughputs
  // (the vector fills' material splits and the embankments' fills are
  // booked; EmbankmentResults may be nullptr); FillTime becomes the days it
  // took. A failure of the solve propagates and FillTime keeps its value.
  void Solve(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults);
  // InitialiseMaterialFill and Solve, as a recompute does them; a sequence
  // whose last solve was answered in closed form, whose fills have not
  // changed since and whose solve from StartDate would read the same
  // material values keeps what that solve booked (the splits and fill
  // times are what the solve would make again).
  void SolveAgain(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults);
  // Asks for the memory lines a recompute of the sequence reads and writes
  // (each fill's first three and the solve's arrays; only the volumes'
  // arrays of a sequence whose solve SolveAgain will keep) without waiting
  // for them: a list recomputing its raises in turn asks for the next
  // raise's while it works on this one.
  void FetchAhead() const;
  // Reset of every vector fill, before the sequence runs again.
  void InitialiseForRun();
  void InitialiseDataForRun() { InitialiseForRun(); }
  // Empties every vector fill's material split.
  void InitialiseMaterialFill();

  // Over the vector fills: the tonnage of each one's own material, the
  // volume.
  double Tonnage() const;
  double Volume() const;
  // Some vector fill's volume is beyond 1e-12.
  bool HasVolume() const;
  bool UsesMaterial(const TMaterial* Material) const;
  // Some vector fill of Material has a fill time above 0.
  bool MaterialDeposited(const TMaterial* Material) const;
  bool HasEmbankmentIndex(int EmbankmentIndex) const;
  // The largest rise of a vector, from 0.
  double MaxFillHeight() const;

  // Statistics of the vector fills of Material (every vector fill for
  // nullptr); NaN when no vector fill gives a value. The elevations count
  // only vector fills that hold fill.
  double MaxElevation(const TMaterial* Material) const;
  double MinElevation(const TMaterial* Material) const;
  double MaxBeachHeadElevation(const TMaterial* Material) const;
  double MinBeachHeadElevation(const TMaterial* Material) const;
  // Both in one walk of the vector fills: {least, greatest}.
  std::pair<double, double> BeachHeadElevationRange(const TMaterial* Material) const;
  double CycloneBeachHead(const TMaterial* Material) const;
  double SubAerialBeachHead(const TMaterial* Material) const;
  double SubAqueousBeachHead(const TMaterial* Material) const;
  // The zone's own length: the beach lengths run from the discharge point,
  // so each zone's is the difference from the zone before it (a NaN earlier
  // length counts as 0, a negative difference as 0).
  double CycloneBeachLength(const TMaterial* Material) const;
  double SubAerialBeachLength(const TMaterial* Material) const;
  double SubAqueousBeachLength(const TMaterial* Material) const;

  // Every vector fill's text followed by CR LF.
  QString GetText(QChar Separator, const TVectorFillOutput& OutputOptions, const TMaterial* Material) const;
  // The vector numbers (VectorID + 1) of the vector fills that have a
  // vector, separated by blanks; Index + 1 when none has.
  QString VectorIDText(int Index) const;

  // The vector fill count (Int32), then each vector fill. Reading appends
  // the vector fills read, only once all were read; the fill time stays 0
  // until the next Solve.
  void Read(TFileVersion Version, TStream& Stream);
  void Write(TFileVersion Version, TStream& Stream) const;
  // Reads a stored sequence as Read does, one vector fill at a time, keeping
  // nothing.
  static void PassOver(TFileVersion Version, TStream& Stream);

  // The model's materials, handed to the vector fills when they are stored.
  TArrayMaterial* Materials;

 private:
  // Fills made in place, block after block: a sequence's fills lie side by
  // side in memory, and a recompute of a long run streams through them.
  struct TFillBlock {
    explicit TFillBlock(int ACapacity);
    ~TFillBlock();
    TFillBlock(const TFillBlock&) = delete;
    TFillBlock& operator=(const TFillBlock&) = delete;
    TVectorFill* Room;
    int Capacity;
    int Used = 0;
  };
  TFillBlock& BlockWithRoom();
  // Takes out the fills after the first Kept, all made by AddNew.
  void DropNewerThan(int Kept);

  // Takes the fills' solve inputs again when a fill has said they changed.
  const TSequenceFillInputs& Inputs();
  friend class TRaiseFill;

  // In sequence order: fills of the store and fills handed over by Add.
  std::vector<TVectorFill*> FItems;
  // What the solve reads of each fill, side by side in fill order, and
  // whether a fill (or a fill added, read or taken out) has changed it
  // since it was taken. The fills are told of the flag (WatchInputs).
  TSequenceFillInputs FInputs;
  bool FInputsChanged = true;
  // Taken with them, by fill: the rise, and whether the fill has beach
  // zones (a recompute then reads no fill without zones); the largest
  // rise from 0 and whether any fill has zones.
  std::vector<double> FRises;
  std::vector<uint8_t> FBeachZones;
  double FMaxRise = 0;
  bool FAnyBeachZones = false;
  // After a Solve answered in closed form with shares booked: their
  // material (each fill booked one share of it, holding the fill's own
  // volumes); nullptr after any other Solve.
  TMaterial* FSolvedOneMaterial = nullptr;
  // What the last Solve read besides the fills, while it was answered in
  // closed form and nothing has touched its splits or fill times since.
  TOneMaterialSolveKey FSolvedKey;
  bool FSolvedKeyValid = false;
  // No fill holds a split (none was booked since they were emptied).
  bool FSplitsEmpty = true;
  std::vector<std::unique_ptr<TFillBlock>> FBlocks;
  std::vector<std::unique_ptr<TVectorFill>> FAdopted;
  double FFillTime = 0;
};

class TRaiseFill : public TDataVisual {
 public:
  // The raise's pond list empty; material records for AMaterials; its end
  // date its start date. With APrevious, the cumulative totals and the end
  // date of that raise are carried over (the list appends the raise behind
  // it).
  TRaiseFill(TRaiseFill* APrevious, TArrayEmbankmentFill* AEmbankmentResults, TArrayMaterial* AMaterials);
  ~TRaiseFill() override;

  // The raise before this one in its list; nullptr for the first.
  TRaiseFill* PreviousRaise() const;
  TRaiseFill* NextRaise() const;
  // The predecessor's end date; for the first raise the materials' start
  // date, or the current date and time when no material has a schedule.
  TDateTime StartDate() const;

  // --- Building the raise during a run

  // A new sequence fill over the raise's materials, appended and answered.
  TSequenceFill* AddSequenceFill();
  // Appends the sequence fill (the raise owns it) and adds it to the totals.
  void AssignSequence(std::unique_ptr<TSequenceFill> SequenceFill);
  // Appends the ponds (the raise takes them) and takes the pond elevation
  // from its pond list.
  void AddPondData(std::vector<std::unique_ptr<TResultPondData>> DataArray);
  // Resets every vector fill, then the totals (as RunFill begins).
  void InitialiseForRun();
  // Solves every sequence again from the start date, one after another in
  // time, and rebuilds the totals, the fill time and the end date.
  void RunFill();
  // TSequenceFill::FetchAhead of every sequence.
  void FetchAhead() const;
  // Asks for the sequences' own records (not what they hold).
  void FetchSequences() const;
  // The same, Previous being PreviousRaise() (a list recomputing its raises
  // in order knows it without asking each raise).
  void RunFill(const TRaiseFill* Previous);

  TArrayMaterial* Materials() const { return FMaterials; }
  // A material array with another count than the records gets new zeroed
  // records, one per material; the same count keeps them.
  void SetMaterials(TArrayMaterial* Value);
  double FillTime() const { return FFillTime; }
  // Also the fill time of every material record and of the total.
  void SetFillTime(double Value);
  TDateTime Date() const { return EndDate; }
  void SetDate(TDateTime Value) { EndDate = Value; }
  double PondElevation() const { return FPondElevation; }
  // The pond level chosen for the raise's result (shown, not re-solved).
  void SetPondElevation(double Value) { FPondElevation = Value; }

  // --- Queries

  double Tonnage() const;
  double Volume() const;
  double TotalTonnage() const { return TotalFill.Tonnage(); }
  double TotalVolume() const { return TotalFill.Volume(); }
  double TonnageCumulative() const { return TotalFill.CumulativeTonnage; }
  double VolumeCumlative() const { return TotalFill.CumulativeVolume; }
  // Rise per year: FillRecord's MaxFillHeight over the raise's total fill
  // time x 365.25; 0 while that time is not above 0.
  double ROR(const TFillRecord& FillRecord) const;
  // The start date plus the sequences' fill times.
  TDateTime SequenceMaxEndDate() const;
  // Extremes over the sequences for the materials' active material (all
  // for none); NaN when no sequence gives one.
  double MaxElevation() const;
  double MinElevation() const;
  double MaxBeachHeadElevation() const;
  double MinBeachHeadElevation() const;
  // Both in one walk: {MinBeachHeadElevation, MaxBeachHeadElevation}.
  std::pair<double, double> BeachHeadElevationRange() const;
  // Means over the sequences that give a value; NaN when none does.
  double CycloneBeachHead() const;
  double SubAerialBeachHead() const;
  double SubAqueousBeachHead() const;
  double CycloneBeachLength() const;
  double SubAerialBeachLength() const;
  double SubAqueousBeachLength() const;
  double PondArea() const { return PondData->Area(); }
  double PondBasinSlopeArea() const { return PondData->BasinSlopeArea(); }
  double PondVol() const { return PondData->Volume(); }
  bool HasPondData() const { return PondData && PondData->Count() > 0; }
  bool HasVolume() const;
  bool UsesMaterial(const TMaterial* Material) const;
  // The number of vector fills over all sequences.
  int MaterialFillCount() const;
  int MaterialRecordCount() const { return static_cast<int>(MaterialFill.size()); }
  // The record of Material; nullptr when it is not in the materials.
  TFillRecord* GetMaterialFillRecord(const TMaterial* Material) const;
  // The material record at Index; the total for any other index.
  TFillRecord* GetFillRecord(int Index) const;
  // The record of the materials' active material; the total for all
  // materials (and for an active index beyond the records).
  TFillRecord* ActiveFillRecord() const;
  // The active material of the results; nullptr for all materials.
  TMaterial* ActiveMaterial() const;

  // --- Values and texts

  // The value of an output option (ooNone: NaN), read from the total record.
  double GetDataValue(int ValueType) const override;
  // The value of column Option from FillRecord where a fill quantity is
  // meant, from the raise for the rest; the date is EndDate; NaN for ooNone.
  double ColumnValue(TOutputOption Option, const TFillRecord& FillRecord) const;
  // The raise's row: the values of the output options in column order, read
  // from the active record, separated by tabs (GetText, ASCIIText) or by the
  // list separator of comma-separated text (CSVText, a semicolon where the
  // comma is the decimal separator). The date in the short date form, each
  // number in its shortest general form; ooNone an empty field.
  QString GetText() const override;
  QString ASCIIText() const override { return GetText(); }
  QString CSVText() const override;
  // The printed row: the date in the short date form, numbers "#,##0.00";
  // ooNone adds no cell.
  QStringList PrintText() const override;
  // The summary text of one option read from FillRecord: the date (the
  // sequences' end date) "dd mmm yy", the other columns "#,##0.0" or
  // "#,##0.00" by kind; empty for ooNone.
  QString GetDataString(const TFillRecord& FillRecord, TOutputOption DataType) const;
  // Per vector fill of every sequence, in run order: RaiseNo, the vector
  // number, the vector fill's text, separated by Separator and ended by CR LF.
  // The vector number is VectorID + 1, or the running count of the raise's
  // vector fills for one without a vector.
  QString GetSequenceFillText(QChar Separator, int RaiseNo, const TVectorFillOutput& OutputOptions,
                              const TMaterial* Material) const;
  // "Raise No", "Vector No" and the vector fill columns' headings, separated
  // by Separator, ended by CR LF.
  static QString Headings(QChar Separator, const TVectorFillOutput& OutputOptions);

  // A raise has no position: (0, 0, 0).
  TCoOrd GetCoOrd() const override { return TCoOrd(0, 0, 0); }

  // From 1.21 a first pond block (read and dropped), Area, EndDate, the
  // sequence count and sequences, the material record count and records,
  // the total record, the pond block, a byte 0. Reading replaces the
  // sequences and records; a record count other than the materials' gives
  // one zeroed record per material instead.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // Reads a stored raise as StreamData does, keeping nothing but the place
  // where it ends (each sequence, vector fill and pond read and let go in
  // turn): what a check of a stored block costs is its bytes, whatever
  // counts they hold.
  static void PassOver(TFileVersion Version, TStream& Stream);
  // The fewest bytes a raise takes at Version: its area, date, the two
  // counts, the total record, the pond blocks' counts and the last byte.
  static int64_t MinStoredSize(TFileVersion Version);

  // Plan area of the raise, set by the run.
  double Area = 0;
  // The model's embankment results; not owned.
  TArrayEmbankmentFill* EmbankmentResults;
  TDateTime EndDate = 0;
  // One record per material, in the order of the materials.
  std::vector<std::unique_ptr<TFillRecord>> MaterialFill;
  // The result columns; the list's, not owned.
  TDepositionOutputOptions* OutputOptions = nullptr;
  std::unique_ptr<TListResultPondData> PondData;
  // In run order.
  std::vector<std::unique_ptr<TSequenceFill>> SequenceFillArray;
  TFillRecord TotalFill;
  // What the run could not reach for this raise, one sentence each: an
  // iteration that stopped at its limit (target tonnage, pond volume,
  // cyclone underflow, beach profiles) keeps its last trial and says so
  // here. Shown in the run's status text, the result summary and the
  // printed report; not stored in the result file.
  QStringList Notes;

 private:
  // The predecessor's cumulative pair into every record; 0 without one.
  void CarryCumulative(const TRaiseFill* Previous);
  // Clears the material splits and zeroes the records, the fill time and
  // the end date (back to the start date), cumulatives carried over;
  // Previous is PreviousRaise().
  void InitialiseFill(const TRaiseFill* Previous);
  // The same, the splits left as they are.
  void InitialiseTotals(const TRaiseFill* Previous);
  TDateTime StartDate(const TRaiseFill* Previous) const;
  // Adds a solved sequence to the records and moves the end date on by its
  // fill time. SplitsJustMade: the sequence's splits are those made by its
  // last Solve from empty splits (SolveAgain), nothing between.
  void AddSequenceTotals(const TSequenceFill& SequenceFill, bool SplitsJustMade = false);
  // The values of the columns joined by Separator.
  QString RowText(QChar Separator) const;
  // Mean or extreme of a sequence statistic for the active material.
  template <class F>
  double SequenceMean(F Value) const;
  template <class F>
  double SequenceExtreme(bool Greater, F Value) const;

  double FFillTime = 0;
  TArrayMaterial* FMaterials = nullptr;
  // NaN while the raise has no ponds.
  double FPondElevation;
};
