/*
 * Turns deposited volumes into tonnages and adds them up per step and per vector. A share
 * multiplies its zone volumes by the material's densities when it is built, and the sums only read
 * those stored figures. A query on the vector's list walks the steps in use, and a step walks its
 * shares, filtered by material address when one is given. Both lists keep their first element
 * inside themselves and the rest in a vector, so index 0 and the count need care whenever either
 * is changed.
 */
#include "deposition/inputs/MaterialFill.h"

#include <cmath>

#include "deposition/inputs/Material.h"

namespace MaterialFillText {
// A total tonnage closer to zero than this gives no percentage.
constexpr double kTonnageZero = 0.001;
}  // namespace MaterialFillText

// --- One share

TMaterialFill::TMaterialFill(bool ACycloneBeach, double AVolumeCyclone, double AVolumeSubAerial,
                             double AVolumeSubAqueous, TMaterial* AMaterial)
    : CycloneBeach(ACycloneBeach),
      Material(AMaterial),
      VolumeCyclone(AVolumeCyclone),
      VolumeSubAerial(AVolumeSubAerial),
      VolumeSubAqueous(AVolumeSubAqueous) {
  // Without a material the volumes are still kept, so the share counts in volume sums while its
  // tonnages stay 0.
  if (!Material) return;
  // Volumes 100, 200 and 50 at densities 1.5, 1.2 and 1.0 give 150, 240 and 50, together 440 t.
  TonnageCyclone = VolumeCyclone * Material->CycloneDensity;
  TonnageSubAerial = VolumeSubAerial * Material->SubAerialDensity;
  TonnageSubAqueous = VolumeSubAqueous * Material->SubAqueousDensity;
}

// The tonnage dates from construction, but the percentage and the material's cyclone setting are
// read now, so a later edit of the material changes the answer. A share of 440 t at 20 percent
// calls for 88 t.
double TMaterialFill::UnderflowTonnageRequired() const {
  if (!CycloneBeach || !Material || !Material->CycloneBeach()) return 0;
  return Tonnage() * Material->UnderflowPercent() / 100;
}

// --- The shares of one step

TMaterialFill* TListRateMaterialFill::Add(std::unique_ptr<TMaterialFill> Fill) { return Add(*Fill); }

// FMore holds one record fewer than FCount once the list has a share. The count goes up inside the
// test, so only the first Add after Clear takes the FFirst branch.
TMaterialFill* TListRateMaterialFill::Add(const TMaterialFill& Fill) {
  if (FCount++ == 0) {
    // Overwrites whatever an earlier split left here, since Clear does not reset FFirst.
    FFirst = Fill;
    return &FFirst;
  }
  FMore.push_back(Fill);
  return &FMore.back();
}

template <class F>
void TListRateMaterialFill::ForEach(F Visit) const {
  // FFirst always exists, as a default or a leftover record, so an empty list must stop before
  // visiting it.
  if (FCount == 0) return;
  Visit(FFirst);
  for (const TMaterialFill& fill : FMore) Visit(fill);
}

// Adds in list order starting from 0; an empty list, or a material without shares here, gives 0.
template <class F>
double TListRateMaterialFill::Sum(const TMaterial* Material, F Value) const {
  double sum = 0;
  ForEach([&](const TMaterialFill& Fill) {
    if (!Material || Fill.Material == Material) sum += Value(Fill);
  });
  return sum;
}

TMaterialFillSums TListRateMaterialFill::Sums(const TMaterial* Material) const {
  TMaterialFillSums sums;
  ForEach([&](const TMaterialFill& Fill) {
    if (!Material || Fill.Material == Material)
      sums += {Fill.VolumeCyclone, Fill.VolumeSubAerial, Fill.VolumeSubAqueous,
               Fill.TonnageCyclone, Fill.TonnageSubAerial, Fill.TonnageSubAqueous};
  });
  return sums;
}

double TListRateMaterialFill::Volume(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.Volume(); });
}
double TListRateMaterialFill::VolumeCyclone(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.VolumeCyclone; });
}
double TListRateMaterialFill::VolumeSubAerial(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.VolumeSubAerial; });
}
double TListRateMaterialFill::VolumeSubAqueous(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.VolumeSubAqueous; });
}
// Adds the three zones within a share first, then the shares, so the last bits may differ from
// adding up the three zone totals.
double TListRateMaterialFill::Tonnage(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.Tonnage(); });
}
double TListRateMaterialFill::TonnageCyclone(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.TonnageCyclone; });
}
double TListRateMaterialFill::TonnageSubAerial(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.TonnageSubAerial; });
}
double TListRateMaterialFill::TonnageSubAqueous(const TMaterial* Material) const {
  return Sum(Material, [](const TMaterialFill& f) { return f.TonnageSubAqueous; });
}

// The walk cannot stop early; once a share has fill, the short circuit merely skips the test for
// the rest.
bool TListRateMaterialFill::HasFill() const {
  bool has = false;
  ForEach([&has](const TMaterialFill& Fill) { has = has || Fill.HasFill(); });
  return has;
}

double TListRateMaterialFill::UnderflowTonnageRequired() const {
  return Sum(nullptr, [](const TMaterialFill& f) { return f.UnderflowTonnageRequired(); });
}

// --- All steps of a vector

TListRateMaterialFill* TListMaterialFill::Add() {
  // Step FCount lives at FItems[FCount - 1], and FItems may hold spare lists from a longer earlier
  // split. With 3 steps in use and 2 items there is no spare, so one is made; after Clear the next
  // 3 calls reuse what is there.
  if (FCount > 0 && static_cast<std::size_t>(FCount - 1) == FItems.size())
    FItems.push_back(std::make_unique<TListRateMaterialFill>());
  TListRateMaterialFill* rate = (*this)[FCount++];
  // The outer Clear only resets the count, so a reused list still holds its old shares until they
  // are dropped here.
  rate->Clear();
  return rate;
}

// Stops at FCount, which keeps spare lists with stale shares out of the total.
template <class F>
double TListMaterialFill::Sum(F Value) const {
  double sum = 0;
  for (int i = 0; i < FCount; ++i) sum += Value(*(*this)[i]);
  return sum;
}

TMaterialFillSums TListMaterialFill::Sums(const TMaterial* Material) const {
  TMaterialFillSums sums;
  for (int i = 0; i < FCount; ++i) sums += (*this)[i]->Sums(Material);
  return sums;
}

double TListMaterialFill::Volume(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.Volume(Material); });
}
double TListMaterialFill::VolumeCyclone(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.VolumeCyclone(Material); });
}
double TListMaterialFill::VolumeSubAerial(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.VolumeSubAerial(Material); });
}
double TListMaterialFill::VolumeSubAqueous(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.VolumeSubAqueous(Material); });
}
double TListMaterialFill::Tonnage(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.Tonnage(Material); });
}
double TListMaterialFill::TonnageCyclone(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.TonnageCyclone(Material); });
}
double TListMaterialFill::TonnageSubAerial(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.TonnageSubAerial(Material); });
}
double TListMaterialFill::TonnageSubAqueous(const TMaterial* Material) const {
  return Sum([Material](const TListRateMaterialFill& r) { return r.TonnageSubAqueous(Material); });
}

bool TListMaterialFill::HasFill() const {
  for (int i = 0; i < FCount; ++i)
    if ((*this)[i]->HasFill()) return true;
  return false;
}

double TListMaterialFill::UnderflowTonnageRequired() const {
  return Sum([](const TListRateMaterialFill& r) { return r.UnderflowTonnageRequired(); });
}

// The filter applies to both tonnages, so this is the material's own split: 150 t of cyclone
// tonnage in 440 t gives about 34.1.
double TListMaterialFill::UnderflowPercent(const TMaterial* Material) const {
  const double tonnage = Tonnage(Material);
  if (std::fabs(tonnage) <= MaterialFillText::kTonnageZero) return 0;
  return TonnageCyclone(Material) / tonnage * 100;
}

// The divisor includes materials that need no underflow: 88 t required in 440 t gives 20, and
// another 440 t without a cyclone beach lowers it to 10.
double TListMaterialFill::UnderflowPercentRequired() const {
  const double tonnage = Tonnage();
  if (std::fabs(tonnage) <= MaterialFillText::kTonnageZero) return 0;
  return UnderflowTonnageRequired() / tonnage * 100;
}
