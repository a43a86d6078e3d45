#include "deposition/geometry/SequenceFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"

namespace SequenceFillText {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Sends its underflow to an embankment: the underflow is booked there and
// not in the beach.
bool FeedsEmbankment(const TMaterial& Material) { return Material.EmbankmentDeposition(); }

}  // namespace SequenceFillText

// --- Vectors --------------------------------------------------------------------------

void TRemainingVolume::SetVectorFill(const ISequenceFillVector& VectorFill) {
  Cyclone = VectorFill.VolumeCyclone();
  SubAerial = VectorFill.VolumeSubAerial();
  SubAqueous = VectorFill.VolumeSubAqueous();
}

double TRemainingVolume::Tonnage(const TMaterial& Material) const {
  return Cyclone * Material.BeachCycloneDensity() + SubAerial * Material.SubAerialDensity +
         SubAqueous * Material.SubAqueousDensity;
}

bool TRemainingVolume::HasVolume() const { return !(IsZero(Cyclone) && IsZero(SubAerial) && IsZero(SubAqueous)); }

void TRemainingVolume::AllocateVolume(double Fraction) {
  Cyclone *= Fraction;
  SubAerial *= Fraction;
  SubAqueous *= Fraction;
}

TVectorFillData::TVectorFillData(TArrayEmbankmentFill* EmbankmentResults, ISequenceFillVector* AVectorFill) {
  SetVectorFill(AVectorFill);
  if (EmbankmentResults && FVectorFill) EmbankmentData = EmbankmentResults->GetEmbankmentFill(FVectorFill->EmbankmentIndex());
}

void TVectorFillData::SetVectorFill(ISequenceFillVector* Value) {
  FVectorFill = Value;
  Volume = TRemainingVolume();
  if (FVectorFill) Volume.SetVectorFill(*FVectorFill);
}

double TVectorFillData::RemainingTonnage(const TMaterial& AMaterial) const {
  const double tonnage = Volume.Tonnage(AMaterial);
  if (EmbankmentData && EmbankmentData->HasCapacity() && SequenceFillText::FeedsEmbankment(AMaterial))
    return tonnage / (1 - AMaterial.FractionUnderflow());
  return tonnage;
}

double TVectorFillData::TonnageToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& AMaterial) const {
  if (!Embankment || Embankment != EmbankmentData || !EmbankmentData->HasCapacity() ||
      !SequenceFillText::FeedsEmbankment(AMaterial))
    return 0;
  return AMaterial.FractionUnderflow() * Volume.Tonnage(AMaterial) / AMaterial.FractionOverflow();
}

double TVectorFillData::VolumeToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& AMaterial) const {
  const double tonnage = TonnageToEmbankment(Embankment, AMaterial);
  return tonnage == 0 ? 0 : tonnage / AMaterial.CycloneDensity;
}

TMaterialShare TVectorFillData::Allocate(double Ratio, TMaterial* AMaterial) const {
  const TMaterial* own = Material();
  return {own && own->CycloneBeach(), Volume.Cyclone * Ratio, Volume.SubAerial * Ratio, Volume.SubAqueous * Ratio,
          AMaterial};
}

// --- Materials ------------------------------------------------------------------------

TDataMaterial::TDataMaterial(TDateTime ADate, const TListVectorFillData& Vectors, TMaterial* AMaterial)
    : Material(AMaterial) {
  for (const auto& vector : Vectors)
    if (vector->Material() == Material) ListVectorFillData.push_back(vector.get());
  SetDate(ADate);
}

void TDataMaterial::SetDate(TDateTime Value) {
  FDate = Value;
  DepositionData = Material ? Material->ThroughputData(Value) : nullptr;
}

double TDataMaterial::Throughput() const {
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
  return IsZero(throughput) ? 0 : Tonnage() / throughput;
}

void TDataMaterial::AllocateVolume(double Fraction) {
  for (TVectorFillData* vector : ListVectorFillData) vector->AllocateVolume(Fraction);
}

double TDataMaterial::VolumeToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& AMaterial) const {
  double sum = 0;
  for (const TVectorFillData* vector : ListVectorFillData)
    if (vector->EmbankmentData && vector->EmbankmentData == Embankment)
      sum += vector->VolumeToEmbankment(Embankment, AMaterial);
  return sum;
}

TDateTime TDataMaterial::DateThroughputChange() const {
  if (!DepositionData) return SequenceFillText::kInfinity;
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

void TListDataMaterial::Initialise() {
  Source.clear();
  Sink.clear();
  // A material without throughput would "fill" in no time while placing
  // nothing: it takes part as a sink, whose volume the sources take over.
  double least = SequenceFillText::kInfinity;
  for (const auto& member : FItems)
    if (!IsZero(member->Throughput())) least = std::min(least, member->MaterialFillTime());
  for (const auto& member : FItems) {
    const bool source = !IsZero(member->Throughput()) && SameValue(member->MaterialFillTime(), least);
    (source ? Source : Sink).push_back(member.get());
  }
}

void TListDataMaterial::SetVectorFillRatios(std::vector<TDataMaterial*>& Members) {
  if (Members.size() < 2) {
    for (TDataMaterial* member : Members) member->Ratio = 1.0;
    return;
  }
  const double total = Throughput(Members);
  for (TDataMaterial* member : Members) member->Ratio = member->Throughput() / total;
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
  A.assign(1, std::vector<double>(m + 1, 0.0));
  B.assign(1, TListDataMaterial::Tonnage(sources));
  for (std::size_t j = 0; j < m; ++j) {
    double taken = 0;
    for (const TDataMaterial* source : sources) taken += source->Ratio * sinks[j]->Tonnage(*source->Material);
    A[0][j] = -taken;
  }
  A[0][m] = TListDataMaterial::Throughput(sources);
  for (std::size_t j = 0; j < m; ++j) {
    std::vector<double> row(m + 1, 0.0);
    const double tonnage = sinks[j]->Tonnage();
    row[j] = tonnage;
    row[m] = sinks[j]->Throughput();
    A.push_back(std::move(row));
    B.push_back(tonnage);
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
  Materials->SetDate(Value);
}

TDateTime TMatrixRunSequenceFill::FullDate() const {
  return Matrix->X.empty() ? FDate : FDate + Matrix->X.back();
}

bool TMatrixRunSequenceFill::Done() {
  return std::none_of(ListVectorFill.begin(), ListVectorFill.end(), [](const auto& v) { return v->HasVolume(); });
}

double TMatrixRunSequenceFill::EmbankmentVolume(const TListFillEmbankment* Embankment) const {
  const std::vector<TDataMaterial*>& sources = Materials->Source;
  const std::vector<TDataMaterial*>& sinks = Materials->Sink;
  double volume = 0;
  for (const TDataMaterial* source : sources) volume += source->VolumeToEmbankment(Embankment, *source->Material);
  for (std::size_t i = 0; i < sinks.size(); ++i) {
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
    if (!std::isfinite(v.Cyclone) || !std::isfinite(v.SubAerial) || !std::isfinite(v.SubAqueous))
      throw EVesk(VolumeError);
    // Nothing would ever reduce its volume.
    if (vector->HasVolume() && !Materials->Contains(vector->Material())) throw EVesk(NoMaterialError);
  }
}

void TMatrixRunSequenceFill::Wait() {
  const TDateTime next = TListDataMaterial::DateThroughputChange(Materials->Members());
  if (!std::isfinite(next)) throw EVesk(NoThroughputError);
  FFillTime += next - FDate;
  SetDate(next);
}

void TMatrixRunSequenceFill::Execute() {
  CheckVectors();
  while (!Done()) {
    Matrix->Generate();
    Matrix->Solve();
    const std::vector<TDataMaterial*> sources = Materials->Source;
    const std::vector<TDataMaterial*> sinks = Materials->Sink;
    if (sources.empty()) {
      Wait();
      continue;
    }
    double time = Matrix->X.back();
    if (!std::isfinite(time)) throw EVesk(SolveError);
    time = std::max(time, 0.0);
    const TDateTime full = FDate + time;

    // The pass's share a of the whole time, compared as a share rather than
    // as a date: a step shorter than a date's resolution still ends.
    double fraction = 1;
    TDateTime end = full;
    const TDateTime change = std::min(TListDataMaterial::DateThroughputChange(sources),
                                      TListDataMaterial::DateThroughputChange(sinks));
    if (change < full) {
      fraction = (change - FDate) / time;
      end = change;
    }
    // The earliest of all embankments that would fill within the pass.
    std::vector<double> volumes;
    if (EmbankmentResults) {
      for (int i = 0; i < EmbankmentResults->Count(); ++i) {
        const TListFillEmbankment* embankment = EmbankmentResults->GetEmbankmentFill(i);
        const double volume = EmbankmentVolume(embankment);
        volumes.push_back(volume);
        if (embankment->Full() || !(volume > 1e-12)) continue;
        const double share = embankment->RemainingCapacity() / volume;
        if (share < fraction) {
          fraction = share;
          end = FDate + share * time;
        }
      }
    }
    if (SameValue(fraction, 1.0)) {
      fraction = 1;
      end = std::max(end, full);
    }

    if (EmbankmentResults) {
      for (int i = 0; i < EmbankmentResults->Count(); ++i)
        EmbankmentResults->GetEmbankmentFill(i)->Allocate(end, fraction * volumes[static_cast<std::size_t>(i)]);
      EmbankmentResults->CommitSequenceFill();
    }
    for (const TDataMaterial* source : sources)
      for (TVectorFillData* vector : source->ListVectorFillData)
        vector->VectorFill()->AddRateFill({vector->Allocate(fraction, source->Material)});
    for (std::size_t i = 0; i < sinks.size(); ++i) {
      const double x = Matrix->X[i];
      for (TVectorFillData* vector : sinks[i]->ListVectorFillData) {
        std::vector<TMaterialShare> shares = {vector->Allocate((1 - x) * fraction, sinks[i]->Material)};
        for (const TDataMaterial* source : sources)
          shares.push_back(vector->Allocate(x * fraction * source->Ratio, source->Material));
        vector->VectorFill()->AddRateFill(std::move(shares));
      }
    }
    Materials->AllocateVolume(1 - fraction);
    FFillTime += end - FDate;
    SetDate(end);
  }
}

// --- A sequence's solve ---------------------------------------------------------------

double SolveSequenceFill(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                         const std::vector<ISequenceFillVector*>& Vectors, const TArrayMaterial& Materials) {
  TListVectorFillData vectors;
  for (ISequenceFillVector* vector : Vectors) vectors.push_back(std::make_unique<TVectorFillData>(EmbankmentResults, vector));
  TListDataMaterial materials;
  materials.AddMaterials(StartDate, vectors, Materials);
  TMatrixGeneratorSequenceFill generator(&materials);
  TMatrixGaussElimination matrix(&generator);
  TMatrixRunSequenceFill run(StartDate, EmbankmentResults, vectors, &materials, &matrix);
  run.Execute();
  return run.FillTime();
}
