/*
 * Holds a list of target tonnages and the settings for iterating towards the current one. Index
 * picks the target, which an active maximum can cap or replace; Iterate tells whether a tonnage
 * exceeds it, GetInterpolate supplies the search, Converged ends it, and MoveNext goes on to the
 * next distinct target.
 */
#include "deposition/run/TargetTonnage.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "core/SysUtils.h"
#include "deposition/run/InterpolateLinear.h"

namespace {

constexpr TFileVersion kTargetsStored = TFileVersion::Create(1, 18);

}  // namespace

TListTonnage::TListTonnage() = default;

void TListTonnage::SetDefaults() {
  FTargetActive = false;
  FMaxActive = false;
  FIterations = 30;
  FTolerance = 1000.0;
}

void TListTonnage::Initialise() {
  SetDefaults();
  TListDouble::Initialise();
}

QString TListTonnage::GetDataHeading(int) const { return QStringLiteral("Tonnage"); }

bool TListTonnage::Active() const { return FTargetActive && Count() > 0 && Index < Count(); }

double TListTonnage::TargetTonnage() const {
  double t = 0.0;
  if (FTargetActive && Count() > 0 && Index >= 0 && Index < Count()) t = Items(Index);
  const double maximum = MaxTonnage();
  if (FMaxActive && maximum > 0.0) {
    // A zero target counts as none, so the maximum takes its place. Otherwise the smaller applies:
    // target 5000 with maximum 3000 gives 3000.
    if (std::fabs(t) <= 1e-12)
      t = maximum;
    else
      t = std::min(t, maximum);
  }
  return t;
}

bool TListTonnage::Iterate(double Tonnage) const { return Active() && Tonnage > TargetTonnage(); }

bool TListTonnage::Converged(int Iteration, double Tonnage) const {
  // Both tests are strict: with the defaults, iteration 30 may continue and 31 stops, and a
  // difference of exactly 1000 is not yet close enough.
  return Iteration > FIterations || FTolerance > std::fabs(Tonnage - TargetTonnage());
}

IInterpolatePtr TListTonnage::GetInterpolate(double LowTonnage, double HighTonnage) const {
  auto interpolate = std::make_shared<TInterpolateLinear>(FIterations, TargetTonnage());
  interpolate->SetMinValue(0.0f);
  interpolate->SetMaxValue(1.0f);
  // The tonnages bracket the target, with the low one at fraction 0 and the high one at 1.
  interpolate->AddData(LowTonnage, 0.0);
  interpolate->AddData(HighTonnage, 1.0);
  return interpolate;
}

void TListTonnage::MoveNext() {
  // After the step, near-equal neighbours are skipped up to the last of them: with tolerance 1000
  // and targets 5000, 5500 and 9000, Index goes from -1 to 1.
  ++Index;
  while (Index >= 0 && Index < Count() - 1 && SameValue(Items(Index), Items(Index + 1), FTolerance)) ++Index;
}

bool TListTonnage::MaxTonnageReached(double Tonnage) const {
  const double maximum = MaxTonnage();
  // Counts as reached within the tolerance: maximum 50000 with tolerance 1000 is met above 49000.
  return FMaxActive && maximum > 0.0 && Tonnage > maximum - FTolerance;
}

void TListTonnage::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < kTargetsStored) return;
  if (Action == rwWrite) {
    Stream.WriteValue(FTargetActive);
    Stream.WriteValue(FMaxActive);
    Stream.WriteValue(FTolerance);
    Stream.WriteValue(static_cast<int32_t>(FIterations));
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (double value : *this) Stream.WriteValue(value);
    return;
  }
  if (Action != rwRead) return;
  // Everything is read before anything is applied, so a damaged block
  // leaves the list as it was.
  const bool targetActive = Stream.ReadAs<bool>();
  const bool maxActive = Stream.ReadAs<bool>();
  const auto tolerance = Stream.ReadAs<double>();
  const auto iterations = Stream.ReadAs<int32_t>();
  const auto count = Stream.ReadAs<int32_t>();
  // The count is checked before it sizes the vector.
  CheckStoredCount(Stream, count, sizeof(double), QStringLiteral("target tonnage"));
  std::vector<double> values(static_cast<size_t>(count));
  if (count > 0) Stream.ReadBuffer(values.data(), static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(double)));
  FTargetActive = targetActive;
  FMaxActive = maxActive;
  FTolerance = tolerance;
  FIterations = iterations;
  for (double value : values) Add(value);
}
