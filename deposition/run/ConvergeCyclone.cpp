/*
 * Searches for the toe elevation at which the cyclone share of a material's tonnage meets its
 * prescribed underflow. Initialise gives the finder its target and upper bound, SetValue hands the
 * next toe to the cyclone profile, and after a pass Converged weighs the vector fills. It either
 * accepts the pass or feeds the result to the finder and resets fills and surface for another.
 * Fills must be added before Initialise, which takes the first guess from their discharge
 * elevations.
 */
#include "deposition/run/ConvergeCyclone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"

TConvergeCyclone::TConvergeCyclone(IInterpolatePtr AInterpolate, TSurface* Surface)
    : TConvergeDeposition(Surface, std::move(AInterpolate)) {}

void TConvergeCyclone::ResetFillData() {
  for (TVectorFill* fill : ListVectorFill) fill->Reset();
}

void TConvergeCyclone::Reset() {
  ResetFillData();
  TConvergeDeposition::Reset();
}

// The fills are not owned, so only the pointers go; they have to be added again before another
// Initialise.
void TConvergeCyclone::Finalise() {
  TConvergeDeposition::Finalise();
  ListVectorFill.clear();
}

void TConvergeCyclone::Initialise() {
  TConvergeDeposition::Initialise();
  float highest = -std::numeric_limits<float>::infinity();
  for (const TVectorFill* fill : ListVectorFill) highest = std::max(highest, static_cast<float>(fill->VectorCoOrd.z));
  // The finder is shared between materials, so its data and limits are set anew here.
  Interpolate->Reset();
  Interpolate->SetTargetValue(static_cast<float>(Material ? Material->UnderflowPercent() : 0));
  Interpolate->SetInitialValue(highest);
  Interpolate->SetMinValue(-std::numeric_limits<float>::infinity());
  Interpolate->SetMaxValue(highest);
  // Infinity lets the first finite ground elevation count as lower.
  FFloor = std::numeric_limits<double>::infinity();
}

void TConvergeCyclone::LowerFloor() {
  const double ground = LowestGround();
  // Written as a negation so that a NaN ground is turned away too, as is one no lower than before.
  if (!(ground < FFloor)) return;
  FFloor = ground;
  // Rounded up to single precision: the search never goes below the ground.
  float floor = static_cast<float>(FFloor);
  // The cast rounds to the nearest float, which may lie below the ground: 0.7 becomes about
  // 0.69999999, and the next float up is about 0.70000005.
  if (floor < FFloor) floor = std::nextafter(floor, std::numeric_limits<float>::infinity());
  // A floor above the upper bound would leave an empty range, so the finder then keeps its old
  // lower bound.
  if (floor <= Interpolate->GetMaxValue()) Interpolate->SetMinValue(floor);
}

void TConvergeCyclone::SetValue() {
  // The toe is kept because Converged pairs it with the underflow that the pass yields.
  CycloneToeElevation = Interpolate->GetValue();
  if (Material)
    if (TProfileLinear* profile = Material->CycloneProfile()) profile->SetProfileMinElevation(CycloneToeElevation);
}

bool TConvergeCyclone::Deposited() const {
  return std::any_of(ListVectorFill.begin(), ListVectorFill.end(), [](const TVectorFill* Fill) { return Fill->HasFill(); });
}

float TConvergeCyclone::UnderflowPercent() const {
  float cyclone = 0, total = 0;
  for (const TVectorFill* fill : ListVectorFill) {
    cyclone += static_cast<float>(fill->TonnageCyclone(Material));
    total += static_cast<float>(fill->Tonnage(Material));
  }
  // Guards the division when there is next to no tonnage. Otherwise 30 of cyclone tonnage in a
  // total of 120 gives 25.
  if (std::fabs(total) <= 1e-4f) return 0;
  return 100 * cyclone / total;
}

double TConvergeCyclone::Tolerance() const {
  // A prescribed 8 % allows 0.4 points; from 10 % upwards the cap of 0.5 holds.
  return std::min(0.5, 0.05 * (Material ? Material->UnderflowPercent() : 0));
}

bool TConvergeCyclone::Reached() const {
  // Accepts on the same grounds as Converged but changes neither finder nor surface, so it can be
  // asked at any time after a pass.
  if (!Material || !Material->CycloneDeposition || Material->CycloneEmbankment || !Deposited()) return true;
  return std::fabs(UnderflowPercent() - Material->UnderflowPercent()) <= Tolerance();
}

bool TConvergeCyclone::Converged() {
  if (!Material || !Material->CycloneDeposition || Material->CycloneEmbankment) return true;
  // Measured before Reset, which empties the fills this share is computed from.
  const float underflow = UnderflowPercent();
  // A pass that laid none of the material (its vectors at or below their
  // ground) has no share to bring to the underflow: another toe lays no
  // more.
  if (!Deposited() || std::fabs(underflow - Material->UnderflowPercent()) <= Tolerance()) {
    // The finder forgets its samples but starts from the accepted toe, so its next value is
    // expected to be the one that worked.
    Interpolate->Reset();
    Interpolate->SetInitialValue(static_cast<float>(CycloneToeElevation));
    return true;
  }
  // The order matters: the covered ground and the measured share belong to the pass just made, and
  // Reset wipes that pass.
  LowerFloor();
  Interpolate->AddData(underflow, CycloneToeElevation);
  Reset();
  return false;
}

// --- The list

TListConvergeCyclone::TListConvergeCyclone(IInterpolatePtr AInterpolate, TSurface* ASurface)
    : Interpolate(std::move(AInterpolate)), Surface(ASurface) {}

void TListConvergeCyclone::AddVectorFill(TVectorFill* VectorFill) {
  // Materials are compared by pointer, so two with equal settings still get separate convergers.
  for (const auto& converge : FItems)
    if (converge->Material == VectorFill->Material()) {
      // Handed over again because Arrays may have been set after this converger was made.
      converge->Arrays = Arrays;
      converge->Add(VectorFill);
      return;
    }
  auto converge = std::make_unique<TConvergeCyclone>(Interpolate, Surface);
  converge->Arrays = Arrays;
  converge->Material = VectorFill->Material();
  converge->Add(VectorFill);
  FItems.push_back(std::move(converge));
}

void TListConvergeCyclone::Initialise() {
  for (const auto& converge : FItems) converge->Initialise();
}
