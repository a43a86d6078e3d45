/*
 * Works out how many days the vectors of a sequence take to fill and books on them which material
 * fills how much. SolveSequenceFill first tries a direct calculation for a single active material
 * without embankments and otherwise works in passes. A pass splits the materials into sources,
 * which would finish their own vectors soonest, and sinks, then solves a linear system for the
 * part of each sink the sources take over and for the time. It can end early, for example at a
 * throughput change or a full embankment. Views of the vectors hold the remaining volumes, which
 * the passes lower until nothing is left.
 */
#include "deposition/geometry/SequenceFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Exceptions.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"

namespace SequenceFillText {

// Stands for a time that does not come: no later throughput change, or a material that cannot fill
// by itself. It gives way to a finite value in std::min, and std::isfinite tells it apart.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Sends its underflow to an embankment: the underflow is booked there and
// not in the beach.
bool FeedsEmbankment(const TMaterial& Material) { return Material.EmbankmentDeposition(); }

}  // namespace SequenceFillText

// --- Vectors --------------------------------------------------------------------------

void TRemainingVolume::SetVectorFill(const ISequenceFillVector& VectorFill) {
  // These are copies. The passes scale them down, while the vector itself is told of the filling
  // through AddRateFill.
  Cyclone = VectorFill.VolumeCyclone();
  SubAerial = VectorFill.VolumeSubAerial();
  SubAqueous = VectorFill.VolumeSubAqueous();
}

double TRemainingVolume::Tonnage(const TMaterial& Material) const {
  // The cyclone volume is weighed at BeachCycloneDensity(), not at the CycloneDensity that
  // VolumeToEmbankment divides by. Volumes of 10, 20 and 0 at densities 1.5, 1.2 and 1.0 give 15 +
  // 24 + 0 = 39.
  return Cyclone * Material.BeachCycloneDensity() + SubAerial * Material.SubAerialDensity +
         SubAqueous * Material.SubAqueousDensity;
}

bool TRemainingVolume::HasVolume() const { return !(IsZero(Cyclone) && IsZero(SubAerial) && IsZero(SubAqueous)); }

// Fraction is the part that stays, not the part filled: a pass that fills 0.25 of the volume calls
// this with 0.75. A Fraction of 0 leaves exact zeros, which is how a vector comes to count as
// full.
void TRemainingVolume::AllocateVolume(double Fraction) {
  Cyclone *= Fraction;
  SubAerial *= Fraction;
  SubAqueous *= Fraction;
}

TVectorFillData::TVectorFillData(TArrayEmbankmentFill* EmbankmentResults, ISequenceFillVector* AVectorFill) {
  Assign(EmbankmentResults, AVectorFill);
}

void TVectorFillData::Assign(TArrayEmbankmentFill* EmbankmentResults, ISequenceFillVector* AVectorFill) {
  SetVectorFill(AVectorFill);
  EmbankmentData = nullptr;
  // The vector has to be set first, because its index picks the embankment. Without results or
  // without a vector the pointer stays null and the vector feeds no embankment.
  if (EmbankmentResults && FVectorFill) EmbankmentData = EmbankmentResults->GetEmbankmentFill(FVectorFill->EmbankmentIndex());
}

// Also reads the volumes afresh, so calling it during a run would bring back volume that is
// already booked.
void TVectorFillData::SetVectorFill(ISequenceFillVector* Value) {
  FVectorFill = Value;
  FMaterial = FVectorFill ? FVectorFill->Material() : nullptr;
  Volume = TRemainingVolume();
  if (FVectorFill) Volume.SetVectorFill(*FVectorFill);
}

double TVectorFillData::RemainingTonnage(const TMaterial& AMaterial) const {
  const double tonnage = Volume.Tonnage(AMaterial);
  // The vector's volume is what stays on the beach. The underflow goes to the embankment on top of
  // that, so more has to be discharged: 80 t on the beach with an underflow fraction of 0.2 takes
  // 80 / 0.8 = 100 t. Once the embankment has no capacity, the plain 80 t counts and the fill time
  // drops.
  if (EmbankmentData && EmbankmentData->HasCapacity() && SequenceFillText::FeedsEmbankment(AMaterial))
    return tonnage / (1 - AMaterial.FractionUnderflow());
  return tonnage;
}

double TVectorFillData::TonnageToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& AMaterial) const {
  // Gives 0 for an embankment other than the vector's own, so callers can sum over vectors without
  // sorting them first.
  if (!Embankment || Embankment != EmbankmentData || !EmbankmentData->HasCapacity() ||
      !SequenceFillText::FeedsEmbankment(AMaterial))
    return 0;
  // The beach tonnage is the overflow part, and the underflow follows in proportion: 80 t with
  // fractions of 0.2 under and 0.8 over gives 0.2 * 80 / 0.8 = 20 t.
  return AMaterial.FractionUnderflow() * Volume.Tonnage(AMaterial) / AMaterial.FractionOverflow();
}

double TVectorFillData::VolumeToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& AMaterial) const {
  const double tonnage = TonnageToEmbankment(Embankment, AMaterial);
  // Returning 0 early means the density is divided by just when something goes to the embankment.
  return tonnage == 0 ? 0 : tonnage / AMaterial.CycloneDensity;
}

TMaterialShare TVectorFillData::Allocate(double Ratio, TMaterial* AMaterial) const {
  const TMaterial* own = Material();
  // The cyclone flag comes from the vector's own material, even when AMaterial is a source that
  // helps to fill it. Ratio applies to the volume still remaining, not to the vector's original
  // volume.
  return {own && own->CycloneBeach(), Volume.Cyclone * Ratio, Volume.SubAerial * Ratio, Volume.SubAqueous * Ratio,
          AMaterial};
}

// --- Materials ------------------------------------------------------------------------

TDataMaterial::TDataMaterial(TDateTime ADate, const TListVectorFillData& Vectors, TMaterial* AMaterial)
    : Material(AMaterial) {
  Assign(ADate, Vectors, AMaterial);
}

void TDataMaterial::Assign(TDateTime ADate, const TListVectorFillData& Vectors, TMaterial* AMaterial) {
  Material = AMaterial;
  Ratio = 1;
  OwnFill = false;
  // The list holds plain pointers to views that the caller owns. The views must stay alive while
  // this object is used, and a changed set of views needs a new Assign.
  ListVectorFillData.clear();
  for (const auto& vector : Vectors)
    if (vector->Material() == Material) ListVectorFillData.push_back(vector.get());
  SetDate(ADate);
}

void TDataMaterial::SetDate(TDateTime Value) {
  FDate = Value;
  // The record is looked up once per date, and Throughput and DateThroughputChange rely on it.
  // Changing FDate without this line would leave them with the rate of another day.
  DepositionData = Material ? Material->ThroughputData(Value) : nullptr;
}

double TDataMaterial::Throughput() const {
  // The record found can start after the date; until its start the material discharges nothing.
  return DepositionData && FDate >= DepositionData->StartDate ? DepositionData->Throughput : 0;
}

double TDataMaterial::Tonnage() const { return Material ? Tonnage(*Material) : 0; }

double TDataMaterial::Tonnage(const TMaterial& AMaterial) const {
  double sum = 0;
  for (const TVectorFillData* vector : ListVectorFillData) sum += vector->RemainingTonnage(AMaterial);
  return sum;
}

double TDataMaterial::MaterialFillTime() const {
  const double throughput = Throughput();
  // A result of 0 means either no throughput or nothing left to fill, so Initialise asks for the
  // throughput first. Otherwise 500 t at 50 t a day gives 10 days.
  return IsZero(throughput) ? 0 : Tonnage() / throughput;
}

void TDataMaterial::AllocateVolume(double Fraction) {
  for (TVectorFillData* vector : ListVectorFillData) vector->AllocateVolume(Fraction);
}

double TDataMaterial::VolumeToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& AMaterial) const {
  double sum = 0;
  // The null test keeps a null Embankment from matching the vectors that have none.
  for (const TVectorFillData* vector : ListVectorFillData)
    if (vector->EmbankmentData && vector->EmbankmentData == Embankment)
      sum += vector->VolumeToEmbankment(Embankment, AMaterial);
  return sum;
}

TDateTime TDataMaterial::DateThroughputChange() const {
  if (!DepositionData) return SequenceFillText::kInfinity;
  // A record that has yet to start is itself the next change; otherwise its successor is. With a
  // record starting on day 10 and the next on day 30, day 5 gives 10 and day 12 gives 30. Without
  // a successor there is no change to wait for.
  if (DepositionData->StartDate > FDate) return DepositionData->StartDate;
  if (const auto* next = dynamic_cast<const TThroughput*>(DepositionData->Next())) return next->StartDate;
  return SequenceFillText::kInfinity;
}

void TListDataMaterial::AddMaterials(TDateTime Date, const TListVectorFillData& Vectors,
                                     const TArrayMaterial& Materials) {
  for (int i = 0; i < Materials.Count(); ++i) {
    TMaterial* material = Materials.GetDataArray(i);
    if (material && material->Active()) FItems.push_back(std::make_unique<TDataMaterial>(Date, Vectors, material));
  }
}

void TListDataMaterial::AssignMaterials(TDateTime Date, const TListVectorFillData& Vectors,
                                        const TArrayMaterial& Materials) {
  Source.clear();
  Sink.clear();
  // The old objects are set aside for reuse, not destroyed. Source and Sink are emptied first,
  // since their pointers would otherwise name objects that may soon stand for another material.
  while (!FItems.empty()) {
    FSpare.push_back(std::move(FItems.back()));
    FItems.pop_back();
  }
  for (int i = 0; i < Materials.Count(); ++i) {
    TMaterial* material = Materials.GetDataArray(i);
    if (!material || !material->Active()) continue;
    if (FSpare.empty()) {
      FItems.push_back(std::make_unique<TDataMaterial>(Date, Vectors, material));
      continue;
    }
    FItems.push_back(std::move(FSpare.back()));
    FSpare.pop_back();
    FItems.back()->Assign(Date, Vectors, material);
  }
}

void TListDataMaterial::Initialise() {
  Source.clear();
  Sink.clear();
  // A material without throughput would "fill" in no time while placing
  // nothing: it takes part as a sink, whose volume the sources take over.
  std::vector<double>& times = FTimes;
  times.clear();
  double least = SequenceFillText::kInfinity;
  // A material with throughput whose own vectors are already full has a fill time of 0, which
  // makes it a source for the materials still filling.
  for (const auto& member : FItems) {
    const bool flows = !IsZero(member->Throughput());
    times.push_back(flows ? member->MaterialFillTime() : SequenceFillText::kInfinity);
    if (flows) least = std::min(least, times.back());
  }
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    // Equal times give several sources: 10, 10 and 30 days make two sources and one sink. If no
    // material has throughput, least stays infinite and Source stays empty, which sends Pass to
    // Wait.
    const bool source = std::isfinite(times[i]) && SameValue(times[i], least);
    (source ? Source : Sink).push_back(FItems[i].get());
  }
}

void TListDataMaterial::SetVectorFillRatios(std::vector<TDataMaterial*>& Members) {
  if (Members.size() < 2) {
    for (TDataMaterial* member : Members) member->Ratio = 1.0;
    return;
  }
  const double total = Throughput(Members);
  // Sinks may all be without throughput (their ratios are not used).
  for (TDataMaterial* member : Members)
    member->Ratio = total > 0 ? member->Throughput() / total : 1.0 / static_cast<double>(Members.size());
}

double TListDataMaterial::Throughput(const std::vector<TDataMaterial*>& Members) {
  double sum = 0;
  for (const TDataMaterial* member : Members) sum += member->Throughput();
  return sum;
}

double TListDataMaterial::Tonnage(const std::vector<TDataMaterial*>& Members) {
  double sum = 0;
  for (const TDataMaterial* member : Members) sum += member->Tonnage();
  return sum;
}

TDateTime TListDataMaterial::DateThroughputChange(const std::vector<TDataMaterial*>& Members) {
  // An empty list gives infinity and so sets no limit to a pass.
  TDateTime earliest = SequenceFillText::kInfinity;
  for (const TDataMaterial* member : Members) earliest = std::min(earliest, member->DateThroughputChange());
  return earliest;
}

void TListDataMaterial::SetDate(TDateTime Date) {
  for (const auto& member : FItems) member->SetDate(Date);
}

void TListDataMaterial::AllocateVolume(double Fraction) {
  for (const auto& member : FItems) member->AllocateVolume(Fraction);
}

std::vector<TDataMaterial*> TListDataMaterial::Members() const {
  std::vector<TDataMaterial*> members;
  for (const auto& member : FItems) members.push_back(member.get());
  return members;
}

bool TListDataMaterial::Contains(const TMaterial* Material) const {
  return std::any_of(FItems.begin(), FItems.end(), [Material](const auto& member) { return member->Material == Material; });
}

// --- The system -----------------------------------------------------------------------

void TMatrixGeneratorSequenceFill::Generate(TDoubleMatrix& A, std::vector<double>& B) {
  Materials->Initialise();
  TListDataMaterial::SetVectorFillRatios(Materials->Source);
  TListDataMaterial::SetVectorFillRatios(Materials->Sink);
  const std::vector<TDataMaterial*>& sources = Materials->Source;
  const std::vector<TDataMaterial*>& sinks = Materials->Sink;
  const std::size_t m = sinks.size();
  // The rows keep their room from pass to pass.
  A.resize(m + 1);
  for (std::vector<double>& row : A) row.assign(m + 1, 0.0);
  B.assign(m + 1, 0.0);
  B[0] = TListDataMaterial::Tonnage(sources);
  for (std::size_t j = 0; j < m; ++j) {
    double taken = 0;
    // The sink's volume is weighed at the source's densities, because the source's material would
    // fill it. The ratios spread the volume over several sources.
    for (const TDataMaterial* source : sources) taken += source->Ratio * sinks[j]->Tonnage(*source->Material);
    A[0][j] = -taken;
  }
  A[0][m] = TListDataMaterial::Throughput(sources);
  for (std::size_t j = 0; j < m; ++j) {
    std::vector<double>& row = A[j + 1];
    if (sinks[j]->OwnFill || IsZero(sinks[j]->Throughput())) {
      // A sink filling alone takes no share; the sources take over all of
      // a sink that discharges nothing (its row would say nothing when its
      // volume weighs nothing at its own densities).
      row[j] = 1;
      B[j + 1] = sinks[j]->OwnFill ? 0 : 1;
      continue;
    }
    const double tonnage = sinks[j]->Tonnage();
    row[j] = tonnage;
    row[m] = sinks[j]->Throughput();
    B[j + 1] = tonnage;
  }
}

// --- The run --------------------------------------------------------------------------

const QString TMatrixRunSequenceFill::NoMaterialError = QStringLiteral(
    "A deposition vector of the sequence has volume to fill, but its material has no throughput schedule.");
const QString TMatrixRunSequenceFill::VolumeError =
    QStringLiteral("A deposition vector of the sequence holds a fill volume that is not a valid number.");
const QString TMatrixRunSequenceFill::NoThroughputError = QStringLiteral(
    "The sequence cannot be filled: no material has throughput on or after the date its remaining volume waits.");
const QString TMatrixRunSequenceFill::SolveError =
    QStringLiteral("The sequence fill gives no fill time: check the materials' densities and throughputs.");
const QString TMatrixRunSequenceFill::NoProgressError = QStringLiteral(
    "The sequence fill stopped: a pass moved neither the date nor any volume, and the next would do the same.");

TMatrixRunSequenceFill::TMatrixRunSequenceFill(TDateTime ADate, TArrayEmbankmentFill* AEmbankmentResults,
                                               const TListVectorFillData& AListVectorFill,
                                               TListDataMaterial* AMaterials, TMatrix* AMatrix)
    : EmbankmentResults(AEmbankmentResults),
      ListVectorFill(AListVectorFill),
      Matrix(AMatrix),
      Materials(AMaterials),
      FDate(ADate) {}

void TMatrixRunSequenceFill::SetDate(TDateTime Value) {
  FDate = Value;
  // The materials must follow the run's date, or they would go on discharging at the rates of an
  // earlier one.
  Materials->SetDate(Value);
}

// Has a meaning after Solve: the date on which everything would be full, even if the pass then
// ends sooner.
TDateTime TMatrixRunSequenceFill::FullDate() const {
  return Matrix->X.empty() ? FDate : FDate + Matrix->X.back();
}

bool TMatrixRunSequenceFill::Done() {
  return std::none_of(ListVectorFill.begin(), ListVectorFill.end(), [](const auto& v) { return v->HasVolume(); });
}

// The volume the embankment would get if the pass ran for the whole solved time. Of a shared sink,
// the part x counts with the sources' materials and 1 - x with its own. Sinks filling alone are
// left out because they finish in their own time; Pass adds them by the day.
double TMatrixRunSequenceFill::EmbankmentVolume(const TListFillEmbankment* Embankment) const {
  const std::vector<TDataMaterial*>& sources = Materials->Source;
  const std::vector<TDataMaterial*>& sinks = Materials->Sink;
  double volume = 0;
  for (const TDataMaterial* source : sources) volume += source->VolumeToEmbankment(Embankment, *source->Material);
  for (std::size_t i = 0; i < sinks.size(); ++i) {
    if (sinks[i]->OwnFill) continue;
    const double x = Matrix->X[i];
    for (const TDataMaterial* source : sources)
      volume += x * source->Ratio * sinks[i]->VolumeToEmbankment(Embankment, *source->Material);
    volume += (1 - x) * sinks[i]->VolumeToEmbankment(Embankment, *sinks[i]->Material);
  }
  return volume;
}

void TMatrixRunSequenceFill::CheckVectors() const {
  for (const auto& vector : ListVectorFill) {
    const TRemainingVolume& v = vector->Volume;
    // A NaN is not equal to itself, so it would make the states before and after each pass differ
    // and keep the check in Execute from ending the loop.
    if (!std::isfinite(v.Cyclone) || !std::isfinite(v.SubAerial) || !std::isfinite(v.SubAqueous))
      throw EVesk(VolumeError);
    // Nothing would ever reduce its volume.
    if (vector->HasVolume() && !Materials->Contains(vector->Material())) throw EVesk(NoMaterialError);
  }
}

// Used when no material has throughput. The date jumps to the next change without booking volume,
// and the wait counts as fill time: from day 5 to a rate starting on day 12 adds 7 days.
void TMatrixRunSequenceFill::Wait() {
  const TDateTime next = TListDataMaterial::DateThroughputChange(Materials->Members());
  if (!std::isfinite(next)) throw EVesk(NoThroughputError);
  FFillTime += next - FDate;
  SetDate(next);
}

void TMatrixRunSequenceFill::Solve() {
  // Filling alone is decided anew for each pass, because volumes and throughputs may have changed
  // since the last one.
  for (int i = 0; i < Materials->Count(); ++i) Materials->Items(i)->OwnFill = false;
  // Inside the loop the flags are set but not cleared, and each repeat has set at least one more,
  // so the loop ends after at most one repeat per sink.
  for (;;) {
    Matrix->Generate();
    Matrix->Solve();
    // A sink that would fill its own vectors before the others finish gets
    // a negative share (its material would overfill them while the sources
    // take volume back): it fills alone until its own vectors are full.
    bool changed = false;
    const std::vector<TDataMaterial*>& sinks = Materials->Sink;
    // The share equals 1 - throughput * days / tonnage. A sink with 110 t at 10 t a day needs 11
    // days; if the system takes 20, its share is 1 - 200 / 110, about -0.82, and it is marked. The
    // tolerance keeps a rounding error just below zero from doing the same.
    for (std::size_t j = 0; j < sinks.size(); ++j)
      if (!sinks[j]->OwnFill && Matrix->X[j] < -1e-12 && !IsZero(sinks[j]->Throughput()))
        sinks[j]->OwnFill = changed = true;
    if (!changed) return;
  }
}

void TMatrixRunSequenceFill::State(std::vector<double>& Out) const {
  // The order is the same for each call, so two states can be compared entry by entry.
  Out.clear();
  Out.push_back(FDate);
  for (const auto& vector : ListVectorFill) {
    Out.push_back(vector->Volume.Cyclone);
    Out.push_back(vector->Volume.SubAerial);
    Out.push_back(vector->Volume.SubAqueous);
  }
  if (EmbankmentResults)
    for (int i = 0; i < EmbankmentResults->Count(); ++i)
      Out.push_back(EmbankmentResults->GetEmbankmentFill(i)->AllocatedVolume);
}

void TMatrixRunSequenceFill::Execute() {
  CheckVectors();
  while (!Done()) {
    // A pass that leaves the date, every remaining volume and every
    // embankment as they were would be repeated for ever (each one adding
    // its rate lists).
    State(FBefore);
    Pass();
    State(FAfter);
    // The comparison is exact, so even a very small step counts as progress.
    if (FAfter == FBefore) throw EVesk(NoProgressError);
  }
}

void TMatrixRunSequenceFill::Pass() {
  Solve();
  // Only the next solve sorts the materials again.
  const std::vector<TDataMaterial*>& sources = Materials->Source;
  const std::vector<TDataMaterial*>& sinks = Materials->Sink;
  // Without sources, row 0 of the system is all zeros and gives no time, so this test has to come
  // before X is read.
  if (sources.empty()) {
    Wait();
    return;
  }
  double time = Matrix->X.back();
  if (!std::isfinite(time)) throw EVesk(SolveError);
  // A time below zero would turn the date back.
  time = std::max(time, 0.0);

  // The pass's length in days: everything full, a throughput change, a
  // sink filling alone done, an embankment full, whichever comes first.
  double days = time;
  const TDateTime change = std::min(TListDataMaterial::DateThroughputChange(sources),
                                    TListDataMaterial::DateThroughputChange(sinks));
  bool atChange = false;
  // The system was solved with constant throughputs, so its result holds no longer than the next
  // change. atChange records that the change is the limit in force, so that its exact date can be
  // used below; an earlier limit resets it.
  if (change - FDate < days) {
    days = change - FDate;
    atChange = true;
  }
  for (const TDataMaterial* sink : sinks)
    if (sink->OwnFill && sink->MaterialFillTime() < days) {
      days = sink->MaterialFillTime();
      atChange = false;
    }
  // Per embankment: the volume the pass's whole time gives the sources
  // and the sinks they help, and the sinks filling alone's volume per day.
  std::vector<double>& shared = FShared;
  std::vector<double>& alone = FAlone;
  shared.clear();
  alone.clear();
  if (EmbankmentResults) {
    for (int i = 0; i < EmbankmentResults->Count(); ++i) {
      const TListFillEmbankment* embankment = EmbankmentResults->GetEmbankmentFill(i);
      shared.push_back(EmbankmentVolume(embankment));
      double perDay = 0;
      for (const TDataMaterial* sink : sinks)
        if (sink->OwnFill) perDay += sink->VolumeToEmbankment(embankment, *sink->Material) / sink->MaterialFillTime();
      alone.push_back(perDay);
      // With a time of 20 days, a shared volume of 100 and 1 a day from sinks filling alone, the
      // rate is 100 / 20 + 1 = 6. A remaining capacity of 30 is then used up after 5 days.
      const double rate = (time > 0 ? shared.back() / time : 0) + perDay;
      // A full embankment sets no limit any more, and one that is hardly fed would not fill in a
      // useful time. The negated test also skips a rate that is NaN.
      if (embankment->Full() || !(rate > 1e-12)) continue;
      const double full = embankment->RemainingCapacity() / rate;
      if (full < days) {
        days = full;
        atChange = false;
      }
    }
  }
  // The share of the whole time, 1 when the pass runs (all but) to its end.
  double fraction = time > 0 ? days / time : 1;
  // Taking a fraction close to 1 as exactly 1 makes 1 - fraction zero, so the volumes end at zero
  // and no tiny rest calls for another pass.
  if (SameValue(fraction, 1.0)) {
    fraction = 1;
    days = time;
  }
  // The part of a sink's vectors the pass fills with its own material:
  // (1 - x) a, or for a sink filling alone its days over its fill time.
  // Taken before the embankments book the pass, which can leave them full.
  std::vector<double>& own = FOwn;
  own.clear();
  for (std::size_t i = 0; i < sinks.size(); ++i) {
    if (!sinks[i]->OwnFill) {
      own.push_back((1 - Matrix->X[i]) * fraction);
      continue;
    }
    // A sink that needs 11 days alone and gets 5.5 fills half its volume. The cap at 1 keeps it
    // from being booked beyond what it has left.
    const double part = days / sinks[i]->MaterialFillTime();
    own.push_back(SameValue(part, 1.0) ? 1.0 : std::min(part, 1.0));
  }
  // FDate + (change - FDate) can round to just before the change, where the old throughput would
  // still apply, so the change date itself is used.
  const TDateTime end = atChange && fraction < 1 ? change : FDate + days;

  if (EmbankmentResults) {
    for (int i = 0; i < EmbankmentResults->Count(); ++i) {
      const auto e = static_cast<std::size_t>(i);
      // In the example above, 5 of 20 days is a fraction of 0.25, and 0.25 * 100 + 5 * 1 = 30 is
      // just the capacity that was left.
      EmbankmentResults->GetEmbankmentFill(i)->Allocate(end, fraction * shared[e] + days * alone[e]);
    }
    EmbankmentResults->CommitSequenceFill();
  }
  for (const TDataMaterial* source : sources)
    for (TVectorFillData* vector : source->ListVectorFillData) {
      // The share is cut from the volume still remaining, so it has to be booked before
      // AllocateVolume lowers that volume further down.
      const TMaterialShare share = vector->Allocate(fraction, source->Material);
      vector->VectorFill()->AddRateFill(&share, 1);
    }
  for (std::size_t i = 0; i < sinks.size(); ++i) {
    TDataMaterial& sink = *sinks[i];
    for (TVectorFillData* vector : sink.ListVectorFillData) {
      // For a shared sink the parts add up to the pass's fraction: with a share of 0.4 and a
      // fraction of 0.5, its own material books 0.3 and the sources together 0.2. A sink filling
      // alone books just its own part.
      FShares.clear();
      FShares.push_back(vector->Allocate(own[i], sink.Material));
      if (!sink.OwnFill)
        for (const TDataMaterial* source : sources)
          FShares.push_back(vector->Allocate(Matrix->X[i] * fraction * source->Ratio, source->Material));
      vector->VectorFill()->AddRateFill(FShares.data(), FShares.size());
    }
    // What stays has to match what was booked above: the sink's own part when it fills alone, the
    // pass's fraction otherwise.
    sink.AllocateVolume(sink.OwnFill ? 1 - own[i] : 1 - fraction);
  }
  for (TDataMaterial* source : sources) source->AllocateVolume(1 - fraction);
  FFillTime += days;
  // A change that ended the pass all but at its full date still takes
  // effect.
  SetDate(atChange ? std::max(end, change) : end);
}

// --- A sequence's solve ---------------------------------------------------------------

namespace {

// What a thread's solves reuse from sequence to sequence: the vector views
// (those not in use set aside), the materials' lists and the system's rows,
// so that solving the sequences of a run again allocates nothing once they
// have grown. A solve in progress holds the room; a solve started while it
// is held (none does so today) makes its own.
struct TSolveRoom {
  TListVectorFillData Vectors, Spare;
  TListDataMaterial Materials;
  // Generator points at Materials and Matrix at Generator, all within one room, so a room must
  // stay where it was made.
  TMatrixGeneratorSequenceFill Generator{&Materials};
  TMatrixGaussElimination Matrix{&Generator};
  bool Held = false;
};

double Solve(TSolveRoom& Room, TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
             const std::vector<ISequenceFillVector*>& Vectors, const TArrayMaterial& Materials) {
  // A destructor gives the room back even when Execute throws. A room left held would make each
  // later solve on the thread build its own.
  struct THold {
    TSolveRoom& Room;
    ~THold() {
      // The views go back to the spares (emptied of their vectors).
      while (!Room.Vectors.empty()) {
        Room.Spare.push_back(std::move(Room.Vectors.back()));
        Room.Vectors.pop_back();
      }
      Room.Held = false;
    }
  } hold{Room};
  Room.Held = true;
  for (ISequenceFillVector* vector : Vectors) {
    if (Room.Spare.empty()) {
      Room.Vectors.push_back(std::make_unique<TVectorFillData>(EmbankmentResults, vector));
      continue;
    }
    Room.Vectors.push_back(std::move(Room.Spare.back()));
    Room.Spare.pop_back();
    // Assign replaces the vector, the volumes and the embankment of a spare view, so nothing from
    // its last use counts.
    Room.Vectors.back()->Assign(EmbankmentResults, vector);
  }
  // The materials pick their views out of Room.Vectors, so that list has to be complete by now.
  Room.Materials.AssignMaterials(StartDate, Room.Vectors, Materials);
  TMatrixRunSequenceFill run(StartDate, EmbankmentResults, Room.Vectors, &Room.Materials, &Room.Matrix);
  run.Execute();
  return run.FillTime();
}

}  // namespace

// Tells whether the direct calculation applies: no embankments, just one active material, and
// throughput on the start date. Key is written after the last test, so a result of false leaves it
// untouched.
bool OneMaterialSolveKey(TDateTime StartDate, const TArrayEmbankmentFill* EmbankmentResults,
                         const TArrayMaterial& Materials, TOneMaterialSolveKey& Key) {
  if (EmbankmentResults && EmbankmentResults->Count() > 0) return false;
  TMaterial* material = nullptr;
  for (int i = 0; i < Materials.Count(); ++i) {
    TMaterial* m = Materials.GetDataArray(i);
    if (!m || !m->Active()) continue;
    if (material) return false;
    material = m;
  }
  if (!material) return false;
  // Made without vectors, just to get the throughput and the next change by the same rules as the
  // passes.
  const TDataMaterial member(StartDate, {}, material);
  const double throughput = member.Throughput();
  // The negated test refuses a NaN as well.
  if (!(throughput > 1e-12)) return false;
  Key.StartDate = StartDate;
  Key.Material = material;
  Key.Throughput = throughput;
  Key.RateChange = member.DateThroughputChange();
  Key.CycloneDensity = material->CycloneDensity;
  Key.BeachCycloneDensity = material->BeachCycloneDensity();
  Key.SubAerialDensity = material->SubAerialDensity;
  Key.SubAqueousDensity = material->SubAqueousDensity;
  Key.CycloneBeach = material->CycloneBeach();
  return true;
}

bool TOneMaterialSolveKey::Same(const TOneMaterialSolveKey& Other) const {
  // Compares bits, not values: 0.0 and -0.0 differ, while two NaNs with the same bits match. Keys
  // found the same therefore bring the same numbers into the calculation.
  const auto same = [](double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); };
  return same(StartDate, Other.StartDate) && Material == Other.Material && same(Throughput, Other.Throughput) &&
         same(RateChange, Other.RateChange) && same(CycloneDensity, Other.CycloneDensity) &&
         same(BeachCycloneDensity, Other.BeachCycloneDensity) && same(SubAerialDensity, Other.SubAerialDensity) &&
         same(SubAqueousDensity, Other.SubAqueousDensity) && CycloneBeach == Other.CycloneBeach;
}

// The system of such a sequence is one row, and the run makes a single
// pass: the sums below are those of the run's list, in its order.
bool SolveSequenceFillOneMaterial(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                                  const std::vector<ISequenceFillVector*>& Vectors, const TSequenceFillInputs& Inputs,
                                  const TArrayMaterial& Materials, double& Days, TMaterial*& Booked) {
  // Each return of false comes before the first AddRateFill, so the caller can pass the same
  // vectors on without booking anything twice; Days is then left as it was. Inputs must list the
  // vectors in the order of Vectors, since one index serves both.
  Booked = nullptr;
  TOneMaterialSolveKey key;
  if (!OneMaterialSolveKey(StartDate, EmbankmentResults, Materials, key)) return false;
  TMaterial* material = key.Material;
  const double throughput = key.Throughput;
  // The remaining tonnage, summed as the run's list sums it.
  double tonnage = 0;
  bool volume = false;
  const std::size_t count = Inputs.Count();
  const double* cyclone = Inputs.VolumeCyclone.data();
  const double* subAerial = Inputs.VolumeSubAerial.data();
  const double* subAqueous = Inputs.VolumeSubAqueous.data();
  for (std::size_t i = 0; i < count; ++i) {
    // A vector of another material is left to the passes, where CheckVectors throws if it has
    // volume to fill.
    if (Inputs.Material[i] != material) return false;
    TRemainingVolume v;
    v.Cyclone = cyclone[i];
    v.SubAerial = subAerial[i];
    v.SubAqueous = subAqueous[i];
    if (!std::isfinite(v.Cyclone) || !std::isfinite(v.SubAerial) || !std::isfinite(v.SubAqueous)) return false;
    volume = volume || v.HasVolume();
    tonnage += v.Tonnage(*material);
  }
  // Matches Execute, which makes no pass when nothing is left to fill: no share is booked,
  // CommitSequenceFill is not called and Booked stays null.
  if (!volume) {
    Days = 0;
    return true;
  }
  // The leading 0 is the start of the list's sum over its members; adding it also turns -0.0 into
  // 0.0.
  const double time = (0 + tonnage) / throughput;
  // 500 t at 50 t a day takes 10 days. A change after 8 days needs a second pass and is refused
  // here; one after 10 or 12 days does not shorten the first.
  if (!std::isfinite(time) || time < 0 || key.RateChange - StartDate < time) return false;
  const bool cycloneBeach = material->CycloneBeach();
  for (std::size_t i = 0; i < count; ++i) {
    // The factor 1.0 is the fraction of a pass that runs to its end, applied as
    // TVectorFillData::Allocate does.
    const TMaterialShare share{cycloneBeach, cyclone[i] * 1.0, subAerial[i] * 1.0, subAqueous[i] * 1.0, material};
    Vectors[i]->AddRateFill(&share, 1);
  }
  if (EmbankmentResults) EmbankmentResults->CommitSequenceFill();
  Days = 0 + time;
  Booked = material;
  return true;
}

void TSequenceFillInputs::Clear() {
  VolumeCyclone.clear();
  VolumeSubAerial.clear();
  VolumeSubAqueous.clear();
  Material.clear();
}

// Adds to all four arrays at once, so that one index means the same vector in each of them.
void TSequenceFillInputs::Append(double Cyclone, double SubAerial, double SubAqueous, TMaterial* AMaterial) {
  VolumeCyclone.push_back(Cyclone);
  VolumeSubAerial.push_back(SubAerial);
  VolumeSubAqueous.push_back(SubAqueous);
  Material.push_back(AMaterial);
}

void TSequenceFillInputs::Assign(const std::vector<ISequenceFillVector*>& Vectors) {
  Clear();
  for (const ISequenceFillVector* vector : Vectors)
    Append(vector->VolumeCyclone(), vector->VolumeSubAerial(), vector->VolumeSubAqueous(), vector->Material());
}

double SolveSequenceFill(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                         const std::vector<ISequenceFillVector*>& Vectors, const TArrayMaterial& Materials) {
  // The thread's arrays keep their room from solve to solve.
  thread_local TSequenceFillInputs inputs;
  inputs.Assign(Vectors);
  return SolveSequenceFill(StartDate, EmbankmentResults, Vectors, inputs, Materials);
}

// Inputs must agree with Vectors as they are now: the direct calculation takes the volumes from
// Inputs, while the passes ignore Inputs and read the vectors again.
double SolveSequenceFill(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                         const std::vector<ISequenceFillVector*>& Vectors, const TSequenceFillInputs& Inputs,
                         const TArrayMaterial& Materials) {
  double days = 0;
  TMaterial* booked = nullptr;
  if (SolveSequenceFillOneMaterial(StartDate, EmbankmentResults, Vectors, Inputs, Materials, days, booked))
    return days;
  return SolveSequenceFillPasses(StartDate, EmbankmentResults, Vectors, Materials);
}

double SolveSequenceFillPasses(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                               const std::vector<ISequenceFillVector*>& Vectors, const TArrayMaterial& Materials) {
  thread_local TSolveRoom room;
  // The room is held here if this call comes from within a solve on the same thread. Refilling it
  // would then pull the views from under that solve, so a local room is used.
  if (!room.Held) return Solve(room, StartDate, EmbankmentResults, Vectors, Materials);
  TSolveRoom own;
  return Solve(own, StartDate, EmbankmentResults, Vectors, Materials);
}
