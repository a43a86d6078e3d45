// The raise results: fill records, sequence fills and raises, their solving
// in time and their stored form. Their texts are in RaiseFillText.cpp.
#include "deposition/run/RaiseFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "core/Exceptions.h"
#include "deposition/geometry/SequenceFill.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"

namespace RaiseFillDetail {

// NaN stands for "no value" throughout the queries below, so callers test results with std::isnan
// and never compare against it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The smallest stored vector fill of any version: Area, ElevRaise,
// FillTime, the coordinate, the material position and the sub-aerial and
// sub-aqueous fill records of four Doubles each.
constexpr int64_t MinStoredVectorFill = 3 * 8 + 3 * 8 + 4 + 2 * 32;

// The vector fill counts for Material: every one for nullptr.
bool Counts(const TVectorFill& Fill, const TMaterial* Material) {
  return Material == nullptr || Fill.Material() == Material;
}

// Starts from NaN; a value replaces the result when the result is NaN or the
// value is larger (smaller); NaN values are passed over.
void TakeExtreme(double& Result, double Value, bool Greater) {
  if (std::isnan(Value)) return;
  // With Greater set, the values NaN, 3, NaN, 7, 5 leave Result at 3, then 7. If no number comes
  // in, Result stays NaN. An infinite value is taken like any other.
  if (std::isnan(Result) || (Greater ? Value > Result : Value < Result)) Result = Value;
}

// A zone's own beach length: its length from the discharge point less the
// zone before it (a NaN earlier length counts as 0), at least 0.
double ZoneLength(double Length, double Before) {
  if (std::isnan(Length)) return NaN;
  // Lengths of 120, 300 and 450 from the discharge point give zones of 120, 180 and 150. A zone
  // that ends short of the one before it gives 0 rather than a negative length.
  return std::max(Length - (std::isnan(Before) ? 0.0 : Before), 0.0);
}

}  // namespace RaiseFillDetail

// ---------------------------------------------------------------------------
// TFillRecord

double TFillRecord::PercentUnderflow() const {
  // The share is taken of Tonnage() and not of the cumulative tonnage, so it describes this raise
  // alone: 30 from the cyclone out of 120 gives 25. A total within 1e-12 of zero gives 0 and
  // avoids the division.
  const double tonnage = Tonnage();
  return std::fabs(tonnage) <= 1e-12 ? 0.0 : CycloneTonnage / tonnage * 100;
}

// Copies just the two running totals, so that the sums added later continue from those of the
// raise before. The record's own volumes, tonnages, height and time stay as they are.
void TFillRecord::AssignCumulative(const TFillRecord& FillRecord) {
  CumulativeTonnage = FillRecord.CumulativeTonnage;
  CumulativeVolume = FillRecord.CumulativeVolume;
}

// Adds the sequence's share of Material to what the record already holds, despite the name, so the
// record must be initialised once per raise and then take each sequence once. The splits must
// already be solved. A nullptr Material is how AddSequenceTotals asks for the total of all
// materials.
void TFillRecord::AssignMaterialFill(const TMaterial* Material, const TSequenceFill& SequenceFill) {
  for (int i = 0; i < SequenceFill.Count(); ++i) {
    // One walk of the split for its six sums, each summed as its own query.
    const TMaterialFillSums split = SequenceFill.Items(i)->MaterialFill.Sums(Material);
    CycloneVolume += split.VolumeCyclone;
    SubAerialVolume += split.VolumeSubAerial;
    SubAqueousVolume += split.VolumeSubAqueous;
    // The cumulative sums grow by the same amounts as the raise's own sums but started from the
    // previous raise's totals: with 500 carried over and 120 added here, the record ends at 620.
    CumulativeVolume += split.VolumeCyclone + split.VolumeSubAerial + split.VolumeSubAqueous;
    CycloneTonnage += split.TonnageCyclone;
    SubAerialTonnage += split.TonnageSubAerial;
    SubAqueousTonnage += split.TonnageSubAqueous;
    CumulativeTonnage += split.TonnageCyclone + split.TonnageSubAerial + split.TonnageSubAqueous;
  }
  // The height is that of the whole sequence, whichever material was asked for, so a material with
  // no share in the sequence still takes its height.
  MaxFillHeight = std::max(MaxFillHeight, SequenceFill.MaxFillHeight());
}

// The fields are stored as ten Doubles with no tag or count, so their order here is the format. It
// must stay the same as in WriteData, and a new field would shift everything stored after the
// record.
void TFillRecord::ReadData(TStream& Stream) {
  for (double* field : {&MaxFillHeight, &FillTime, &CycloneVolume, &SubAerialVolume, &SubAqueousVolume,
                        &CumulativeVolume, &CycloneTonnage, &SubAerialTonnage, &SubAqueousTonnage, &CumulativeTonnage})
    Stream.ReadValue(*field);
}

// The same order as ReadData; changing one without the other makes stored files read back with
// their fields swapped.
void TFillRecord::WriteData(TStream& Stream) const {
  for (double field : {MaxFillHeight, FillTime, CycloneVolume, SubAerialVolume, SubAqueousVolume, CumulativeVolume,
                       CycloneTonnage, SubAerialTonnage, SubAqueousTonnage, CumulativeTonnage})
    Stream.WriteValue(field);
}

// ---------------------------------------------------------------------------
// TSequenceFill

TSequenceFill::TSequenceFill(TArrayMaterial* AMaterials) : Materials(AMaterials) {}

// FItems owns nothing: a fill belongs either to a block of FBlocks or to FAdopted, and is
// destroyed with its owner.
TSequenceFill::~TSequenceFill() = default;

// Takes raw room for ACapacity fills without constructing any. Fills are built in place, and a
// block is never enlarged, so the pointers in FItems stay valid while further fills are added.
TSequenceFill::TFillBlock::TFillBlock(int ACapacity)
    : Room(static_cast<TVectorFill*>(::operator new(sizeof(TVectorFill) * static_cast<size_t>(ACapacity),
                                                    std::align_val_t(alignof(TVectorFill))))),
      Capacity(ACapacity) {}

// Only the first Used places hold constructed fills, so only those are destroyed, newest first,
// before the room is given back with the same alignment it was taken with.
TSequenceFill::TFillBlock::~TFillBlock() {
  for (int i = Used - 1; i >= 0; --i) std::destroy_at(Room + i);
  ::operator delete(Room, std::align_val_t(alignof(TVectorFill)));
}

// Only the last block is looked at. Without Reserve or adopted fills the blocks hold 8, 8, 16, 32
// and so on, since each new one is as large as the count so far.
TSequenceFill::TFillBlock& TSequenceFill::BlockWithRoom() {
  if (FBlocks.empty() || FBlocks.back()->Used == FBlocks.back()->Capacity)
    // Each block as large as the fills before it: few blocks, little room
    // left unused.
    FBlocks.push_back(std::make_unique<TFillBlock>(std::max(Count(), 8)));
  return *FBlocks.back();
}

// Makes sure the next Count fills from AddNew fit in one block. When the last block has too little
// room a new one is started and the old rest stays unused: with 5 places left, Reserve(6) adds a
// block of 6. A negative Count reserves nothing.
void TSequenceFill::Reserve(int Count) {
  const int room = FBlocks.empty() ? 0 : FBlocks.back()->Capacity - FBlocks.back()->Used;
  if (Count > room) FBlocks.push_back(std::make_unique<TFillBlock>(Count));
  FItems.reserve(FItems.size() + static_cast<size_t>(std::max(Count, 0)));
}

// Takes ownership of a fill made elsewhere; it lives in FAdopted and not in a block, which matters
// to DropNewerThan. VectorFill must not be null, as it is used at once.
TVectorFill* TSequenceFill::Add(std::unique_ptr<TVectorFill> VectorFill) {
  // A fill made elsewhere may come with a split.
  FSplitsEmpty = false;
  FAdopted.push_back(std::move(VectorFill));
  FItems.push_back(FAdopted.back().get());
  // The fill gets the address of this sequence's flag, so the sequence must stay at its address
  // for as long as the fill uses it.
  FItems.back()->WatchInputs(&FInputsChanged);
  FInputsChanged = true;
  return FItems.back();
}

// Builds the fill in place in the last block. The sequence keeps ownership; the pointer returned
// is good until the fill is dropped or the sequence destroyed.
TVectorFill* TSequenceFill::AddNew(const TVectorData& Data) {
  TFillBlock& block = BlockWithRoom();
  TVectorFill* fill = std::construct_at(block.Room + block.Used, Data);
  // Counted only once the constructor has succeeded: if it throws, the block must not later
  // destroy a fill that was never built.
  ++block.Used;
  FItems.push_back(fill);
  fill->WatchInputs(&FInputsChanged);
  FInputsChanged = true;
  return fill;
}

TVectorFill* TSequenceFill::AddNew() {
  TFillBlock& block = BlockWithRoom();
  TVectorFill* fill = std::construct_at(block.Room + block.Used);
  ++block.Used;
  FItems.push_back(fill);
  fill->WatchInputs(&FInputsChanged);
  FInputsChanged = true;
  return fill;
}

// Gives the sequence and each of its fills the same time. The solve key is dropped because the
// times may no longer be those of the solve, which is why Solve works out its key after this call
// and not before.
void TSequenceFill::SetFillTime(double Value) {
  FSolvedKeyValid = false;
  FFillTime = Value;
  for (TVectorFill* fill : FItems) fill->FillTime = Value;
}

// Brings the solve's arrays up to date with the fills and returns them. They are rebuilt only when
// FInputsChanged is set, so a change to a fill's volumes, material, rise or beach zones that does
// not set the flag would be missed by the solve and by the queries that read the arrays.
const TSequenceFillInputs& TSequenceFill::Inputs() {
  if (!FInputsChanged) return FInputs;
  FInputs.Clear();
  FRises.clear();
  FBeachZones.clear();
  for (const TVectorFill* fill : FItems) {
    FInputs.Append(fill->FillCyclone.Fill.Volume, fill->FillSubAerial.Fill.Volume, fill->FillSubAqueous.Fill.Volume,
                   fill->Material());
    FRises.push_back(fill->ElevRaise);
    FBeachZones.push_back(fill->ComplexBeachData() ? 1 : 0);
  }
  FMaxRise = 0;
  // Starting from 0 means that negative rises give 0, and std::max in this argument order passes
  // over a NaN rise. MaxFillHeight walks the fills the same way.
  for (const double rise : FRises) FMaxRise = std::max(FMaxRise, rise);
  FAnyBeachZones = std::find(FBeachZones.begin(), FBeachZones.end(), 1) != FBeachZones.end();
  // Cleared last, so that a rebuild broken off by an exception is done again at the next call.
  FInputsChanged = false;
  return FInputs;
}

// Solves the fills into their material splits and sets the fill time. A solve with a single
// material is tried first, then the general passes. The state kept from an earlier solve is
// cleared before anything can throw, so a failed solve is never taken for a valid one.
void TSequenceFill::Solve(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults) {
  FSolvedOneMaterial = nullptr;
  FSolvedKeyValid = false;
  // Must be read before the flag is cleared: the key may be kept only for a solve that began with
  // empty splits, since that is what SolveAgain would repeat.
  const bool fromEmpty = FSplitsEmpty;
  FSplitsEmpty = false;
  // The list's room is kept for the thread's next sequence.
  thread_local std::vector<ISequenceFillVector*> vectors;
  // The list is filled anew at each call, so the pointers it still holds from the thread's
  // previous sequence are never used.
  vectors.assign(FItems.begin(), FItems.end());
  const TSequenceFillInputs& inputs = Inputs();
  if (Materials) {
    double days = 0;
    TMaterial* booked = nullptr;
    if (SolveSequenceFillOneMaterial(StartDate, EmbankmentResults, vectors, inputs, *Materials, days, booked)) {
      SetFillTime(days);
      // Tells AddSequenceTotals that it may sum from the arrays at this material's densities
      // instead of walking each fill's split.
      FSolvedOneMaterial = booked;
      FSolvedKeyValid = fromEmpty && OneMaterialSolveKey(StartDate, EmbankmentResults, *Materials, FSolvedKey);
      return;
    }
    SetFillTime(SolveSequenceFillPasses(StartDate, EmbankmentResults, vectors, *Materials));
    return;
  }
  // Without the model's materials nothing can be discharged: the solve then
  // refuses any volume, as it does for a vector of no material.
  const TArrayMaterial noMaterials(nullptr);
  SetFillTime(SolveSequenceFill(StartDate, EmbankmentResults, vectors, inputs, noMaterials));
}

// Solves from empty splits, or does nothing when the last solve had the same key and the fills'
// inputs have not changed since. In that case the splits, the fill time and FSolvedOneMaterial all
// still stand, so the caller can add the totals as after a real solve.
void TSequenceFill::SolveAgain(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults) {
  if (FSolvedKeyValid && !FInputsChanged && Materials) {
    TOneMaterialSolveKey key;
    if (OneMaterialSolveKey(StartDate, EmbankmentResults, *Materials, key) && key.Same(FSolvedKey)) return;
  }
  // Emptying the splits also sets FSplitsEmpty, without which Solve would not keep a key and the
  // next call could not be spared.
  InitialiseMaterialFill();
  Solve(StartDate, EmbankmentResults);
}

// Asks the processor to load what the coming solve and totals will touch. These are hints only: no
// result depends on them, and arrays that are out of date do no harm because their contents are
// not used here.
void TSequenceFill::FetchAhead() const {
  constexpr int Line = 64;
  const auto fetch = [](const auto& Column) {
    using TItem = typename std::decay_t<decltype(Column)>::value_type;
    // One fetch per 64-byte line: for a column of Doubles every eighth item. An empty column
    // fetches nothing.
    for (size_t at = 0; at < Column.size(); at += Line / sizeof(TItem)) __builtin_prefetch(Column.data() + at);
  };
  fetch(FInputs.VolumeCyclone);
  fetch(FInputs.VolumeSubAerial);
  fetch(FInputs.VolumeSubAqueous);
  // Likely kept: the recompute sums the volumes alone.
  if (FSolvedKeyValid && !FInputsChanged) return;
  for (const TVectorFill* fill : FItems) {
    const char* record = reinterpret_cast<const char*>(fill);
    // The second argument 1 announces a write, as the solve sets each fill's time and split. The
    // first 192 bytes of the record are fetched.
    __builtin_prefetch(record, 1);
    __builtin_prefetch(record + Line, 1);
    __builtin_prefetch(record + 2 * Line, 1);
  }
  fetch(FInputs.Material);
}

// Resets the fills as a whole, where InitialiseMaterialFill clears only their splits. Both drop
// the key, as the splits it vouched for are gone.
void TSequenceFill::InitialiseForRun() {
  FSolvedKeyValid = false;
  FSplitsEmpty = true;
  for (auto& fill : FItems) fill->Reset();
}

void TSequenceFill::InitialiseMaterialFill() {
  FSolvedKeyValid = false;
  FSplitsEmpty = true;
  for (auto& fill : FItems) fill->MaterialFill.Clear();
}

double TSequenceFill::Tonnage() const {
  double tonnage = 0;
  // Each fill is asked for the tonnage of its own material, not for all that its split may hold.
  for (const auto& fill : FItems) tonnage += fill->Tonnage(fill->Material());
  return tonnage;
}

double TSequenceFill::Volume() const {
  double volume = 0;
  for (const auto& fill : FItems) volume += fill->Volume();
  return volume;
}

// The size of the volume is tested, so a negative volume counts as well, while rounding residue up
// to 1e-12 does not. The test is made fill by fill: volumes of opposite sign do not cancel.
bool TSequenceFill::HasVolume() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& Fill) { return std::fabs(Fill->Volume()) > 1e-12; });
}

bool TSequenceFill::UsesMaterial(const TMaterial* Material) const {
  return std::any_of(FItems.begin(), FItems.end(), [&](const auto& Fill) { return Fill->Material() == Material; });
}

// SetFillTime gives all fills of the sequence one time, so after a solve a fill counts as
// deposited whenever the sequence took time, whatever its own volume.
bool TSequenceFill::MaterialDeposited(const TMaterial* Material) const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [&](const auto& Fill) { return Fill->Material() == Material && Fill->FillTime > 0; });
}

bool TSequenceFill::HasEmbankmentIndex(int EmbankmentIndex) const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [&](const auto& Fill) { return Fill->EmbankmentIndex() == EmbankmentIndex; });
}

double TSequenceFill::MaxFillHeight() const {
  // The largest rise as taken with the solve's arrays while they hold the
  // fills' (the same walk, from 0).
  if (!FInputsChanged && FRises.size() == FItems.size()) return FMaxRise;
  double height = 0;
  for (const auto& fill : FItems) height = std::max(height, fill->ElevRaise);
  return height;
}

namespace RaiseFillDetail {

// The extreme of Value over the vector fills of Material (with fill only
// when FilledOnly).
template <class F>
double VectorExtreme(const TSequenceFill& Sequence, const TMaterial* Material, bool FilledOnly, bool Greater, F Value) {
  double result = NaN;
  for (int i = 0; i < Sequence.Count(); ++i) {
    const TVectorFill& fill = *Sequence.Items(i);
    if (!Counts(fill, Material) || (FilledOnly && !fill.HasFill())) continue;
    TakeExtreme(result, Value(fill), Greater);
  }
  return result;
}

}  // namespace RaiseFillDetail

double TSequenceFill::MaxElevation(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, true, true,
                                        [](const TVectorFill& F) { return F.VectorCoOrd.z; });
}

double TSequenceFill::MinElevation(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, true, false,
                                        [](const TVectorFill& F) { return F.VectorCoOrd.z; });
}

double TSequenceFill::MaxBeachHeadElevation(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, true, true,
                                        [](const TVectorFill& F) { return F.GetBeachHeadElevation(); });
}

double TSequenceFill::MinBeachHeadElevation(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, true, false,
                                        [](const TVectorFill& F) { return F.GetBeachHeadElevation(); });
}

// Least and greatest beach head in one walk, as MinBeachHeadElevation and MaxBeachHeadElevation
// give them in two. Both are NaN when no fill takes part. The array path and the record path must
// choose the same fills, or the range would depend on whether the arrays are up to date.
std::pair<double, double> TSequenceFill::BeachHeadElevationRange(const TMaterial* Material) const {
  std::pair<double, double> range{RaiseFillDetail::NaN, RaiseFillDetail::NaN};
  // The materials, volumes and zones' presence from the solve's arrays
  // while they hold the fills': a recompute asks this of every raise, and
  // the arrays spare it the records of fills without zones.
  const bool taken = !FInputsChanged && FInputs.Count() == FItems.size() && FBeachZones.size() == FItems.size();
  // No fill has beach zones, so no head can be a number and the walk is spared.
  if (taken && !FAnyBeachZones) return range;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (taken) {
      // Without beach zones the head is NaN: the fill takes no part.
      if (!FBeachZones[i] || (Material && FInputs.Material[i] != Material) ||
          !(FInputs.VolumeCyclone[i] > 0 || FInputs.VolumeSubAerial[i] > 0 || FInputs.VolumeSubAqueous[i] > 0))
        continue;
    }
    const TVectorFill& fill = *FItems[i];
    if (!taken && (!RaiseFillDetail::Counts(fill, Material) || !fill.HasFill())) continue;
    // Without beach zones the head is NaN, which takes no part.
    if (!fill.ComplexBeachData()) continue;
    const double head = fill.GetBeachHeadElevation();
    RaiseFillDetail::TakeExtreme(range.first, head, false);
    RaiseFillDetail::TakeExtreme(range.second, head, true);
  }
  return range;
}

// This and the beach queries after it also count fills without volume, unlike the elevation
// queries above. Each gives the largest value among the fills of Material.
double TSequenceFill::CycloneBeachHead(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, false, true,
                                        [](const TVectorFill& F) { return F.BeachHeadCyclone(); });
}

double TSequenceFill::SubAerialBeachHead(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, false, true,
                                        [](const TVectorFill& F) { return F.BeachHeadSubAerial(); });
}

double TSequenceFill::SubAqueousBeachHead(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, false, true,
                                        [](const TVectorFill& F) { return F.BeachHeadSubAqueous(); });
}

double TSequenceFill::CycloneBeachLength(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, false, true,
                                        [](const TVectorFill& F) { return F.BeachLengthCyclone(); });
}

// The stored lengths run from the discharge point, so the zone before is taken off for each fill
// first and the largest difference is then chosen. Subtracting the two largest lengths could mix
// different fills.
double TSequenceFill::SubAerialBeachLength(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, false, true, [](const TVectorFill& F) {
    return RaiseFillDetail::ZoneLength(F.BeachLengthSubAerial(), F.BeachLengthCyclone());
  });
}

double TSequenceFill::SubAqueousBeachLength(const TMaterial* Material) const {
  return RaiseFillDetail::VectorExtreme(*this, Material, false, true, [](const TVectorFill& F) {
    return RaiseFillDetail::ZoneLength(F.BeachLengthSubAqueous(), F.BeachLengthSubAerial());
  });
}

QString TSequenceFill::GetText(QChar Separator, const TVectorFillOutput& OutputOptions,
                               const TMaterial* Material) const {
  QString text;
  for (const auto& fill : FItems) text += fill->GetText(Separator, OutputOptions, Material) + QStringLiteral("\r\n");
  return text;
}

// Lists the assigned vectors counted from 1, in fill order and with repeats: IDs 0 and 4 give "1
// 5". With none assigned it falls back to the sequence's own place, Index + 1.
QString TSequenceFill::VectorIDText(int Index) const {
  QStringList numbers;
  for (const auto& fill : FItems)
    if (fill->VectorAssigned()) numbers.append(QString::number(fill->VectorID + 1));
  return numbers.isEmpty() ? QString::number(Index + 1) : numbers.join(QLatin1Char(' '));
}

// Adds the stored fills behind those already present. The count is checked against the stream
// before Reserve takes room for it, so a damaged count does not lead to a huge allocation.
void TSequenceFill::Read(TFileVersion Version, TStream& Stream) {
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, RaiseFillDetail::MinStoredVectorFill, QStringLiteral("vector fills"));
  // The fills are read into the store; a failure takes them out again, so
  // the sequence gains its fills only once all were read.
  const int before = Count();
  Reserve(count);
  try {
    for (int32_t i = 0; i < count; ++i) AddNew()->ReadData(Version, Stream, Materials);
  } catch (...) {
    DropNewerThan(before);
    throw;
  }
}

// Must consume exactly the bytes Read would, as the data that follows is read from where this
// stops. Each fill is read into a temporary and let go.
void TSequenceFill::PassOver(TFileVersion Version, TStream& Stream) {
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, RaiseFillDetail::MinStoredVectorFill, QStringLiteral("vector fills"));
  for (int32_t i = 0; i < count; ++i) TVectorFill().ReadData(Version, Stream, nullptr);
}

// Destroys the newest fills until Kept remain. They must have come from AddNew: an adopted fill is
// in no block, and a block's last fill would be destroyed in its place. Blocks emptied on the way
// are kept and skipped, so their room stays at hand.
void TSequenceFill::DropNewerThan(int Kept) {
  while (Count() > Kept) {
    // The newest fills are the store's last.
    auto block = FBlocks.rbegin();
    while ((*block)->Used == 0) ++block;
    TFillBlock& last = **block;
    std::destroy_at(last.Room + --last.Used);
    FItems.pop_back();
    FInputsChanged = true;
  }
}

void TSequenceFill::Write(TFileVersion Version, TStream& Stream) const {
  Stream.WriteValue(static_cast<int32_t>(FItems.size()));
  for (const auto& fill : FItems) fill->WriteData(Version, Stream, Materials);
}

// ---------------------------------------------------------------------------
// TRaiseFill: construction and building

TRaiseFill::TRaiseFill(TRaiseFill* APrevious, TArrayEmbankmentFill* AEmbankmentResults, TArrayMaterial* AMaterials)
    : EmbankmentResults(AEmbankmentResults),
      PondData(std::make_unique<TListResultPondData>()),
      FPondElevation(RaiseFillDetail::NaN) {
  // The records must exist before CarryCumulative can put the earlier totals into them.
  SetMaterials(AMaterials);
  // A raise without fill ends where it starts; AddSequenceTotals moves the end on as sequences are
  // added.
  EndDate = StartDate();
  if (APrevious) {
    CarryCumulative(APrevious);
    EndDate = APrevious->EndDate;
  }
}

TRaiseFill::~TRaiseFill() = default;

// Gives nullptr at the end of the list and also for a neighbour of another type.
TRaiseFill* TRaiseFill::PreviousRaise() const { return dynamic_cast<TRaiseFill*>(TData::Previous()); }

TRaiseFill* TRaiseFill::NextRaise() const { return dynamic_cast<TRaiseFill*>(TData::Next()); }

TDateTime TRaiseFill::StartDate() const { return StartDate(PreviousRaise()); }

// A raise starts where the one before it ends. The first one starts at the materials' date or,
// when there is none, at the current time, which is taken anew at each call.
TDateTime TRaiseFill::StartDate(const TRaiseFill* Previous) const {
  if (Previous) return Previous->EndDate;
  const TDateTime start = FMaterials ? FMaterials->StartDate() : RaiseFillDetail::NaN;
  return std::isnan(start) ? Now() : start;
}

// Keeps one record per material, index by index. Records are remade only when the number differs,
// which discards their sums and invalidates pointers handed out by GetFillRecord. With the same
// number, or with nullptr, they stay as they are.
void TRaiseFill::SetMaterials(TArrayMaterial* Value) {
  FMaterials = Value;
  if (!Value || static_cast<int>(MaterialFill.size()) == Value->Count()) return;
  MaterialFill.clear();
  for (int i = 0; i < Value->Count(); ++i) MaterialFill.push_back(std::make_unique<TFillRecord>());
}

void TRaiseFill::SetFillTime(double Value) {
  FFillTime = Value;
  for (auto& record : MaterialFill) record->FillTime = Value;
  TotalFill.FillTime = Value;
}

// Adds an empty sequence and leaves the totals alone; they follow at the next RunFill.
// AssignSequence is for one already solved, whose totals count at once.
TSequenceFill* TRaiseFill::AddSequenceFill() {
  SequenceFillArray.push_back(std::make_unique<TSequenceFill>(FMaterials));
  return SequenceFillArray.back().get();
}

void TRaiseFill::AssignSequence(std::unique_ptr<TSequenceFill> SequenceFill) {
  if (!SequenceFill) return;
  SequenceFillArray.push_back(std::move(SequenceFill));
  AddSequenceTotals(*SequenceFillArray.back());
}

// FPondElevation is a copy taken from the list, so it has to be renewed after each change to the
// ponds.
void TRaiseFill::AddPondData(std::vector<std::unique_ptr<TResultPondData>> DataArray) {
  PondData->AddPonds(std::move(DataArray));
  FPondElevation = PondData->Elevation();
}

void TRaiseFill::InitialiseForRun() {
  for (auto& sequence : SequenceFillArray) sequence->InitialiseForRun();
  InitialiseFill(PreviousRaise());
}

// Starts the running totals from those of the previous raise, or from 0 for the first. They are
// zeroed first so that records beyond the predecessor's do not keep an old value.
void TRaiseFill::CarryCumulative(const TRaiseFill* Previous) {
  for (auto& record : MaterialFill) record->InitialiseCumulative();
  TotalFill.InitialiseCumulative();
  if (!Previous) return;
  // Records index by index; a predecessor with fewer records carries 0.
  for (size_t i = 0; i < MaterialFill.size() && i < Previous->MaterialFill.size(); ++i)
    MaterialFill[i]->AssignCumulative(*Previous->MaterialFill[i]);
  TotalFill.AssignCumulative(Previous->TotalFill);
}

void TRaiseFill::InitialiseFill(const TRaiseFill* Previous) {
  for (auto& sequence : SequenceFillArray) sequence->InitialiseMaterialFill();
  InitialiseTotals(Previous);
}

// Leaves the sequences' splits alone, unlike InitialiseFill, so that SolveAgain can still keep a
// solve that would not change.
void TRaiseFill::InitialiseTotals(const TRaiseFill* Previous) {
  // The materials may have been added or removed since the records were made.
  SetMaterials(FMaterials);
  for (auto& record : MaterialFill) record->Initialise();
  TotalFill.Initialise();
  FFillTime = 0;
  EndDate = StartDate(Previous);
  CarryCumulative(Previous);
}

namespace RaiseFillDetail {

// TFillRecord::AssignMaterialFill of a sequence whose every fill holds one
// share of Material with the fill's own volumes (from Inputs), the share's
// tonnages those volumes at Material's densities: the same sums in the same
// order, read from the sequence's arrays instead of each fill's split.
void AddOneMaterialShares(TFillRecord& Record, const TSequenceFillInputs& Inputs, const TMaterial& Material) {
  const double* cyclone = Inputs.VolumeCyclone.data();
  const double* subAerial = Inputs.VolumeSubAerial.data();
  const double* subAqueous = Inputs.VolumeSubAqueous.data();
  const double densityCyclone = Material.CycloneDensity, densitySubAerial = Material.SubAerialDensity,
               densitySubAqueous = Material.SubAqueousDensity;
  // The sums run in a local copy and are written back once; through the reference the compiler
  // would have to allow for each store changing the Double arrays being read.
  TFillRecord r = Record;
  for (size_t i = 0; i < Inputs.Count(); ++i) {
    // The share's volumes (times 1) and tonnages, each summed from 0 by the
    // share list and again by the split, as the split's sums are: 0 + (0 +
    // x) is 0 + x to the bit (only -0 changes, to 0, and only once).
    const double c = cyclone[i] * 1.0, a = subAerial[i] * 1.0, q = subAqueous[i] * 1.0;
    const double vc = 0.0 + c, va = 0.0 + a, vq = 0.0 + q;
    const double tc = 0.0 + c * densityCyclone, ta = 0.0 + a * densitySubAerial, tq = 0.0 + q * densitySubAqueous;
    r.CycloneVolume += vc;
    r.SubAerialVolume += va;
    r.SubAqueousVolume += vq;
    r.CumulativeVolume += vc + va + vq;
    r.CycloneTonnage += tc;
    r.SubAerialTonnage += ta;
    r.SubAqueousTonnage += tq;
    // Volumes 10, 20 and 30 at densities 1.6, 1.4 and 1.2 add 16, 28 and 36, so 80 here and 60 to
    // the cumulative volume. The three are summed before they are added, as AssignMaterialFill
    // does; another order could change the last bits.
    r.CumulativeTonnage += tc + ta + tq;
  }
  Record = r;
}

// The eight sums AddOneMaterialShares adds to, the same to the bit.
bool SameSums(const TFillRecord& A, const TFillRecord& B) {
  // Compared as bits because the copy in AddSequenceTotals must be exact: 0 and -0 are equal as
  // numbers but differ here.
  const auto same = [](double X, double Y) { return std::bit_cast<uint64_t>(X) == std::bit_cast<uint64_t>(Y); };
  return same(A.CycloneVolume, B.CycloneVolume) && same(A.SubAerialVolume, B.SubAerialVolume) &&
         same(A.SubAqueousVolume, B.SubAqueousVolume) && same(A.CumulativeVolume, B.CumulativeVolume) &&
         same(A.CycloneTonnage, B.CycloneTonnage) && same(A.SubAerialTonnage, B.SubAerialTonnage) &&
         same(A.SubAqueousTonnage, B.SubAqueousTonnage) && same(A.CumulativeTonnage, B.CumulativeTonnage);
}

// The height and the fill time are left out: they are not part of the sums, and the callers set
// them for each record separately.
void CopySums(TFillRecord& To, const TFillRecord& From) {
  To.CycloneVolume = From.CycloneVolume;
  To.SubAerialVolume = From.SubAerialVolume;
  To.SubAqueousVolume = From.SubAqueousVolume;
  To.CumulativeVolume = From.CumulativeVolume;
  To.CycloneTonnage = From.CycloneTonnage;
  To.SubAerialTonnage = From.SubAerialTonnage;
  To.SubAqueousTonnage = From.SubAqueousTonnage;
  To.CumulativeTonnage = From.CumulativeTonnage;
}

}  // namespace RaiseFillDetail

// Adds one solved sequence to the material records, the total, the fill time and the end date.
// SplitsJustMade may be true only straight after Solve or SolveAgain, while FInputs and
// FSolvedOneMaterial still describe the splits. Otherwise the splits themselves are walked.
void TRaiseFill::AddSequenceTotals(const TSequenceFill& SequenceFill, bool SplitsJustMade) {
  const int materials = FMaterials ? FMaterials->Count() : 0;
  if (const TMaterial* one = SplitsJustMade ? SequenceFill.FSolvedOneMaterial : nullptr) {
    // Every other material's record adds only zeros.
    const double height = SequenceFill.MaxFillHeight();
    bool totalAdded = false;
    // Both bounds are needed, as the materials may have grown or shrunk since the records were
    // made.
    for (int i = 0; i < materials && i < MaterialRecordCount(); ++i) {
      TFillRecord& record = *MaterialFill[static_cast<size_t>(i)];
      if (FMaterials->GetDataArray(i) == one) {
        // A record whose sums stand where the total's do (a run of this
        // material alone so far) comes to the same sums: they are added
        // once, to the total, and copied.
        if (!totalAdded && RaiseFillDetail::SameSums(record, TotalFill)) {
          RaiseFillDetail::AddOneMaterialShares(TotalFill, SequenceFill.FInputs, *one);
          RaiseFillDetail::CopySums(record, TotalFill);
          totalAdded = true;
        } else {
          RaiseFillDetail::AddOneMaterialShares(record, SequenceFill.FInputs, *one);
        }
      }
      // Done for the other materials too, to match AssignMaterialFill, which takes the sequence's
      // height for any material.
      record.MaxFillHeight = std::max(record.MaxFillHeight, height);
    }
    // Still to do when the material's record differed from the total, for example after a sequence
    // of another material.
    if (!totalAdded) RaiseFillDetail::AddOneMaterialShares(TotalFill, SequenceFill.FInputs, *one);
    TotalFill.MaxFillHeight = std::max(TotalFill.MaxFillHeight, height);
  } else {
    for (int i = 0; i < materials && i < MaterialRecordCount(); ++i)
      MaterialFill[static_cast<size_t>(i)]->AssignMaterialFill(FMaterials->GetDataArray(i), SequenceFill);
    TotalFill.AssignMaterialFill(nullptr, SequenceFill);
  }
  const double days = SequenceFill.FillTime();
  SetFillTime(FFillTime + days);
  // Dates count in days, so the fill time is added as it is.
  EndDate += days;
}

void TRaiseFill::RunFill() { RunFill(PreviousRaise()); }

void TRaiseFill::FetchAhead() const {
  for (const auto& sequence : SequenceFillArray) sequence->FetchAhead();
}

// Fetches the sequence objects themselves. FetchAhead has to read their members to find the arrays
// and fills, so this helps when called some time before it.
void TRaiseFill::FetchSequences() const {
  for (const auto& sequence : SequenceFillArray) {
    const char* record = reinterpret_cast<const char*>(sequence.get());
    for (std::size_t at = 0; at < sizeof(TSequenceFill); at += 64) __builtin_prefetch(record + at);
  }
}

// Rebuilds the totals and solves the sequences one after another, each starting on the date the
// last one ended. From day 100, sequences of 3 and 2.5 days start on 100 and 103, and the raise
// ends on 105.5. If a solve throws, the totals cover only the sequences before it.
void TRaiseFill::RunFill(const TRaiseFill* Previous) {
  InitialiseTotals(Previous);
  // Each sequence's splits are emptied as it is solved again (one whose
  // solve would give what it holds keeps it); a solve that fails leaves
  // the splits of the sequences after it empty, as if all had been
  // emptied first.
  for (std::size_t i = 0; i < SequenceFillArray.size(); ++i) {
    TSequenceFill& sequence = *SequenceFillArray[i];
    try {
      sequence.SolveAgain(EndDate, EmbankmentResults);
    } catch (...) {
      for (std::size_t j = i + 1; j < SequenceFillArray.size(); ++j) SequenceFillArray[j]->InitialiseMaterialFill();
      throw;
    }
    // Must come before the next solve, as it moves EndDate on, which is the next sequence's start.
    AddSequenceTotals(sequence, true);
  }
}

// ---------------------------------------------------------------------------
// TRaiseFill: queries

double TRaiseFill::Tonnage() const {
  double tonnage = 0;
  for (const auto& sequence : SequenceFillArray) tonnage += sequence->Tonnage();
  return tonnage;
}

double TRaiseFill::Volume() const {
  double volume = 0;
  for (const auto& sequence : SequenceFillArray) volume += sequence->Volume();
  return volume;
}

// Rate of rise per year: a height of 2 in 73.05 days gives 10. The time is that of the whole
// raise, whichever record is passed, and a raise without time gives 0.
double TRaiseFill::ROR(const TFillRecord& FillRecord) const {
  return TotalFill.FillTime > 0 ? FillRecord.MaxFillHeight / TotalFill.FillTime * 365.25 : 0.0;
}

// Summed from the sequences' own times and not taken from EndDate, so it does not depend on the
// totals having been built.
TDateTime TRaiseFill::SequenceMaxEndDate() const {
  double days = 0;
  for (const auto& sequence : SequenceFillArray) days += sequence->FillTime();
  return StartDate() + days;
}

// nullptr, when there are no materials or none is active, makes the queries below cover all
// materials.
TMaterial* TRaiseFill::ActiveMaterial() const { return FMaterials ? FMaterials->Active() : nullptr; }

template <class F>
double TRaiseFill::SequenceExtreme(bool Greater, F Value) const {
  const TMaterial* material = ActiveMaterial();
  double result = RaiseFillDetail::NaN;
  for (const auto& sequence : SequenceFillArray)
    RaiseFillDetail::TakeExtreme(result, Value(*sequence, material), Greater);
  return result;
}

// A plain mean over the sequences that have a value, not weighted by volume or time: 180, NaN and
// 220 give 200. Without any value the result is NaN.
template <class F>
double TRaiseFill::SequenceMean(F Value) const {
  const TMaterial* material = ActiveMaterial();
  double sum = 0;
  int count = 0;
  for (const auto& sequence : SequenceFillArray) {
    const double value = Value(*sequence, material);
    if (std::isnan(value)) continue;
    sum += value;
    ++count;
  }
  return count > 0 ? sum / count : RaiseFillDetail::NaN;
}

double TRaiseFill::MaxElevation() const {
  return SequenceExtreme(true, [](const TSequenceFill& S, const TMaterial* M) { return S.MaxElevation(M); });
}

double TRaiseFill::MinElevation() const {
  return SequenceExtreme(false, [](const TSequenceFill& S, const TMaterial* M) { return S.MinElevation(M); });
}

double TRaiseFill::MaxBeachHeadElevation() const {
  return SequenceExtreme(true, [](const TSequenceFill& S, const TMaterial* M) { return S.MaxBeachHeadElevation(M); });
}

double TRaiseFill::MinBeachHeadElevation() const {
  return SequenceExtreme(false, [](const TSequenceFill& S, const TMaterial* M) { return S.MinBeachHeadElevation(M); });
}

std::pair<double, double> TRaiseFill::BeachHeadElevationRange() const {
  const TMaterial* material = ActiveMaterial();
  std::pair<double, double> range{RaiseFillDetail::NaN, RaiseFillDetail::NaN};
  for (const auto& sequence : SequenceFillArray) {
    const auto [least, greatest] = sequence->BeachHeadElevationRange(material);
    RaiseFillDetail::TakeExtreme(range.first, least, false);
    RaiseFillDetail::TakeExtreme(range.second, greatest, true);
  }
  return range;
}

// The beach heads and lengths from here on are means over the sequences of each one's largest
// value, whereas the elevations above are true extremes over the raise.
double TRaiseFill::CycloneBeachHead() const {
  return SequenceMean([](const TSequenceFill& S, const TMaterial* M) { return S.CycloneBeachHead(M); });
}

double TRaiseFill::SubAerialBeachHead() const {
  return SequenceMean([](const TSequenceFill& S, const TMaterial* M) { return S.SubAerialBeachHead(M); });
}

double TRaiseFill::SubAqueousBeachHead() const {
  return SequenceMean([](const TSequenceFill& S, const TMaterial* M) { return S.SubAqueousBeachHead(M); });
}

double TRaiseFill::CycloneBeachLength() const {
  return SequenceMean([](const TSequenceFill& S, const TMaterial* M) { return S.CycloneBeachLength(M); });
}

double TRaiseFill::SubAerialBeachLength() const {
  return SequenceMean([](const TSequenceFill& S, const TMaterial* M) { return S.SubAerialBeachLength(M); });
}

double TRaiseFill::SubAqueousBeachLength() const {
  return SequenceMean([](const TSequenceFill& S, const TMaterial* M) { return S.SubAqueousBeachLength(M); });
}

bool TRaiseFill::HasVolume() const {
  return std::any_of(SequenceFillArray.begin(), SequenceFillArray.end(),
                     [](const auto& Sequence) { return Sequence->HasVolume(); });
}

bool TRaiseFill::UsesMaterial(const TMaterial* Material) const {
  return std::any_of(SequenceFillArray.begin(), SequenceFillArray.end(),
                     [&](const auto& Sequence) { return Sequence->UsesMaterial(Material); });
}

int TRaiseFill::MaterialFillCount() const {
  int count = 0;
  for (const auto& sequence : SequenceFillArray) count += sequence->Count();
  return count;
}

// Gives nullptr for an unknown material, where GetFillRecord gives the total for an index out of
// range. Callers must check the result.
TFillRecord* TRaiseFill::GetMaterialFillRecord(const TMaterial* Material) const {
  if (!FMaterials || !Material) return nullptr;
  const int index = FMaterials->Position(Material);
  return index >= 0 && index < MaterialRecordCount() ? MaterialFill[static_cast<size_t>(index)].get() : nullptr;
}

// Any index outside the records means the total, so -1 can be used to ask for it. The pointer is
// writable even though the method is const.
TFillRecord* TRaiseFill::GetFillRecord(int Index) const {
  if (Index < 0 || Index >= MaterialRecordCount()) return const_cast<TFillRecord*>(&TotalFill);
  return MaterialFill[static_cast<size_t>(Index)].get();
}

TFillRecord* TRaiseFill::ActiveFillRecord() const {
  return GetFillRecord(FMaterials ? FMaterials->ResultActiveIndex : -1);
}

// ---------------------------------------------------------------------------
// TRaiseFill: stored form

namespace RaiseFillDetail {

// What a stored raise holds, read before the raise takes it.
struct TStoredRaise {
  double Area = 0;
  TDateTime EndDate = 0;
  std::vector<std::unique_ptr<TSequenceFill>> Sequences;
  std::vector<std::unique_ptr<TFillRecord>> Records;
  TFillRecord Total;
  std::unique_ptr<TListResultPondData> Ponds;
};

// A stored raise read in its order: into Into, or, without it, passed over
// (each part read and let go in turn).
void ReadStoredRaise(TFileVersion Version, TStream& Stream, TArrayMaterial* Materials, TStoredRaise* Into) {
  // From 1.21 on the ponds are stored twice, at the front and after the total. The front copy is
  // skipped here, and the later one, which all versions have in this layout, is kept.
  if (Version >= TFileVersion::Create(1, 21)) TListResultPondData::PassOver(Version, Stream);
  double area = 0;
  TDateTime endDate = 0;
  Stream.ReadValue(area);
  Stream.ReadValue(endDate);
  const auto sequenceCount = Stream.ReadAs<int32_t>();
  // The smallest stored sequence is 4 bytes, the count of one without fills.
  CheckStoredCount(Stream, sequenceCount, 4, QStringLiteral("deposition sequences"));
  for (int32_t i = 0; i < sequenceCount; ++i) {
    if (!Into) {
      TSequenceFill::PassOver(Version, Stream);
      continue;
    }
    auto sequence = std::make_unique<TSequenceFill>(Materials);
    sequence->Read(Version, Stream);
    Into->Sequences.push_back(std::move(sequence));
  }
  const auto recordCount = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, recordCount, TFillRecord::StoredSize, QStringLiteral("material fill records"));
  for (int32_t i = 0; i < recordCount; ++i) {
    auto record = std::make_unique<TFillRecord>();
    record->ReadData(Stream);
    if (Into) Into->Records.push_back(std::move(record));
  }
  TFillRecord total;
  total.ReadData(Stream);
  if (Into) {
    Into->Ponds = std::make_unique<TListResultPondData>();
    Into->Ponds->ReadData(Version, Stream);
  } else {
    TListResultPondData::PassOver(Version, Stream);
  }
  // The closing byte carries nothing that is used, but it must be read so that the stream stands
  // at the next raise.
  Stream.ReadAs<uint8_t>();
  if (!Into) return;
  Into->Area = area;
  Into->EndDate = endDate;
  Into->Total = total;
}

}  // namespace RaiseFillDetail

// Leaves the stream where reading the raise would, because both go through the same function.
void TRaiseFill::PassOver(TFileVersion Version, TStream& Stream) {
  RaiseFillDetail::ReadStoredRaise(Version, Stream, nullptr, nullptr);
}

// The smallest size a raise can be stored in, with no sequences, records or ponds: the area, the
// end date, two counts, the total and the closing byte. Apart from the total that makes 25 bytes,
// 29 from version 1.20 and 33 from 1.21.
int64_t TRaiseFill::MinStoredSize(TFileVersion Version) {
  int64_t size = 8 + 8 + 4 + 4 + TFillRecord::StoredSize + 1;
  if (Version >= TFileVersion::Create(1, 20)) size += 4;
  if (Version >= TFileVersion::Create(1, 21)) size += 4;
  return size;
}

// Writes the raise, or replaces its contents with the stored ones. The order written must match
// ReadStoredRaise, and a part that depends on the version needs the same test in both and in
// MinStoredSize.
void TRaiseFill::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const bool leadingPonds = Version >= TFileVersion::Create(1, 21);
  if (Action == rwWrite) {
    if (leadingPonds) PondData->WriteData(Version, Stream);
    Stream.WriteValue(Area);
    Stream.WriteValue(EndDate);
    Stream.WriteValue(static_cast<int32_t>(SequenceFillArray.size()));
    for (const auto& sequence : SequenceFillArray) sequence->Write(Version, Stream);
    Stream.WriteValue(static_cast<int32_t>(MaterialFill.size()));
    for (const auto& record : MaterialFill) record->WriteData(Stream);
    TotalFill.WriteData(Stream);
    PondData->WriteData(Version, Stream);
    Stream.WriteValue(uint8_t{0});
    return;
  }

  // Everything is read before the raise changes.
  RaiseFillDetail::TStoredRaise stored;
  // If the stream is damaged this throws while only the local copy has been filled, and the raise
  // keeps what it had.
  RaiseFillDetail::ReadStoredRaise(Version, Stream, FMaterials, &stored);
  Area = stored.Area;
  EndDate = stored.EndDate;
  SequenceFillArray = std::move(stored.Sequences);
  MaterialFill = std::move(stored.Records);
  TotalFill = stored.Total;
  PondData = std::move(stored.Ponds);
  // Not stored on its own: it follows from the ponds just taken over.
  FPondElevation = PondData->Elevation();
  // Record i belongs to material i: a file written over another set of
  // materials cannot keep its records (the list's RunFill rebuilds them).
  if (FMaterials && MaterialRecordCount() != FMaterials->Count()) {
    MaterialFill.clear();
    SetMaterials(FMaterials);
  }
}
