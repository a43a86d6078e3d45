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
  if (!Material) return;
  TonnageCyclone = VolumeCyclone * Material->CycloneDensity;
  TonnageSubAerial = VolumeSubAerial * Material->SubAerialDensity;
  TonnageSubAqueous = VolumeSubAqueous * Material->SubAqueousDensity;
}

double TMaterialFill::UnderflowTonnageRequired() const {
  if (!CycloneBeach || !Material || !Material->CycloneBeach()) return 0;
  return Tonnage() * Material->UnderflowPercent() / 100;
}

// --- The shares of one step

TMaterialFill* TListRateMaterialFill::Add(std::unique_ptr<TMaterialFill> Fill) {
  FItems.push_back(std::move(Fill));
  return FItems.back().get();
}

template <class F>
double TListRateMaterialFill::Sum(const TMaterial* Material, F Value) const {
  double sum = 0;
  for (const auto& fill : FItems)
    if (!Material || fill->Material == Material) sum += Value(*fill);
  return sum;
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

bool TListRateMaterialFill::HasFill() const {
  for (const auto& fill : FItems)
    if (fill->HasFill()) return true;
  return false;
}

double TListRateMaterialFill::UnderflowTonnageRequired() const {
  return Sum(nullptr, [](const TMaterialFill& f) { return f.UnderflowTonnageRequired(); });
}

// --- All steps of a vector

TListRateMaterialFill* TListMaterialFill::Add() {
  FItems.push_back(std::make_unique<TListRateMaterialFill>());
  return FItems.back().get();
}

template <class F>
double TListMaterialFill::Sum(F Value) const {
  double sum = 0;
  for (const auto& rate : FItems) sum += Value(*rate);
  return sum;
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
  for (const auto& rate : FItems)
    if (rate->HasFill()) return true;
  return false;
}

double TListMaterialFill::UnderflowTonnageRequired() const {
  return Sum([](const TListRateMaterialFill& r) { return r.UnderflowTonnageRequired(); });
}

double TListMaterialFill::UnderflowPercent(const TMaterial* Material) const {
  const double tonnage = Tonnage(Material);
  if (std::fabs(tonnage) <= MaterialFillText::kTonnageZero) return 0;
  return TonnageCyclone(Material) / tonnage * 100;
}

double TListMaterialFill::UnderflowPercentRequired() const {
  const double tonnage = Tonnage();
  if (std::fabs(tonnage) <= MaterialFillText::kTonnageZero) return 0;
  return UnderflowTonnageRequired() / tonnage * 100;
}
