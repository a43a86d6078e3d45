// Which material fills how much of a deposition vector's volume, per beach
// zone (cyclone, sub-aerial, sub-aqueous), in cubic metres and in tonnes.
//
// TMaterialFill is one material's share in one step of the sequence fill,
// TListRateMaterialFill the shares of one step, TListMaterialFill all steps
// of one vector (each vector fill owns one). The sequence fill appends; the
// vector's output columns, the raise fill records and the cyclone
// convergence read the sums. The lists' sums take the records of one
// material, or of all materials when given none.
#pragma once

#include <memory>
#include <vector>

class TMaterial;

class TMaterialFill {
 public:
  // The tonnages are fixed here: each zone volume times the material's
  // density of that zone (the cyclone zone always at the material's cyclone
  // density). Without a material every tonnage is 0.
  TMaterialFill(bool ACycloneBeach, double AVolumeCyclone, double AVolumeSubAerial, double AVolumeSubAqueous,
                TMaterial* AMaterial);

  // Some zone volume is above 0.
  bool HasFill() const { return VolumeCyclone > 0 || VolumeSubAerial > 0 || VolumeSubAqueous > 0; }
  double Volume() const { return VolumeCyclone + VolumeSubAerial + VolumeSubAqueous; }
  double Tonnage() const { return TonnageCyclone + TonnageSubAerial + TonnageSubAqueous; }
  // The underflow the share calls for: Tonnage times the material's
  // underflow percent / 100 when both this record and the material say the
  // underflow goes to a cyclone beach, else 0.
  double UnderflowTonnageRequired() const;

  // The vector's material forms a cyclone beach.
  bool CycloneBeach;
  // Not owned.
  TMaterial* Material;
  double VolumeCyclone;
  double VolumeSubAerial;
  double VolumeSubAqueous;
  double TonnageCyclone = 0;
  double TonnageSubAerial = 0;
  double TonnageSubAqueous = 0;
};

// The six sums of a material split, each summed as its own query sums it.
struct TMaterialFillSums {
  double VolumeCyclone = 0;
  double VolumeSubAerial = 0;
  double VolumeSubAqueous = 0;
  double TonnageCyclone = 0;
  double TonnageSubAerial = 0;
  double TonnageSubAqueous = 0;

  TMaterialFillSums& operator+=(const TMaterialFillSums& Other) {
    VolumeCyclone += Other.VolumeCyclone;
    VolumeSubAerial += Other.VolumeSubAerial;
    VolumeSubAqueous += Other.VolumeSubAqueous;
    TonnageCyclone += Other.TonnageCyclone;
    TonnageSubAerial += Other.TonnageSubAerial;
    TonnageSubAqueous += Other.TonnageSubAqueous;
    return *this;
  }
};

// The shares of one sequence-fill step, in the order the run adds them.
// The shares are held by value, the first one in the list itself: a step
// of one material (the common case) keeps its share beside the vector's
// other fields, and a recomputed split reuses the room of the last one.
class TListRateMaterialFill {
 public:
  int Count() const { return FCount; }
  // Valid until the next Add.
  TMaterialFill* operator[](int Index) const {
    return const_cast<TMaterialFill*>(Index == 0 ? &FFirst : &FMore[static_cast<std::size_t>(Index - 1)]);
  }
  // Appends a copy of the record and answers the list's own.
  TMaterialFill* Add(std::unique_ptr<TMaterialFill> Fill);
  TMaterialFill* Add(const TMaterialFill& Fill);
  void Clear() {
    FCount = 0;
    FMore.clear();
  }

  // The sums over the records of Material; over all records for nullptr.
  double Volume(const TMaterial* Material = nullptr) const;
  double VolumeCyclone(const TMaterial* Material = nullptr) const;
  double VolumeSubAerial(const TMaterial* Material = nullptr) const;
  double VolumeSubAqueous(const TMaterial* Material = nullptr) const;
  double Tonnage(const TMaterial* Material = nullptr) const;
  double TonnageCyclone(const TMaterial* Material = nullptr) const;
  double TonnageSubAerial(const TMaterial* Material = nullptr) const;
  double TonnageSubAqueous(const TMaterial* Material = nullptr) const;
  // Some record has fill.
  bool HasFill() const;
  // Over all records.
  double UnderflowTonnageRequired() const;
  // The six zone sums of Material (all records for nullptr) in one walk.
  TMaterialFillSums Sums(const TMaterial* Material = nullptr) const;

 private:
  // Each record in list order.
  template <class F>
  void ForEach(F Visit) const;
  template <class F>
  double Sum(const TMaterial* Material, F Value) const;
  TMaterialFill FFirst{false, 0, 0, 0, nullptr};
  std::vector<TMaterialFill> FMore;
  int FCount = 0;
};

// All sequence-fill steps of one vector, one rate list per step; the first
// step's list is part of this one (a split of one step, the common case,
// reaches no other memory). Cleared rate lists are kept for the next split
// (a raise recomputed again and again allocates nothing once its splits
// have their room).
class TListMaterialFill {
 public:
  int Count() const { return FCount; }
  TListRateMaterialFill* operator[](int Index) const {
    return Index == 0 ? const_cast<TListRateMaterialFill*>(&FFirst) : FItems[static_cast<std::size_t>(Index - 1)].get();
  }
  // Appends an empty rate list and answers it.
  TListRateMaterialFill* Add();
  void Clear() { FCount = 0; }

  // The rate lists' sums added up.
  double Volume(const TMaterial* Material = nullptr) const;
  double VolumeCyclone(const TMaterial* Material = nullptr) const;
  double VolumeSubAerial(const TMaterial* Material = nullptr) const;
  double VolumeSubAqueous(const TMaterial* Material = nullptr) const;
  double Tonnage(const TMaterial* Material = nullptr) const;
  double TonnageCyclone(const TMaterial* Material = nullptr) const;
  double TonnageSubAerial(const TMaterial* Material = nullptr) const;
  double TonnageSubAqueous(const TMaterial* Material = nullptr) const;
  // Some rate list has fill.
  bool HasFill() const;
  double UnderflowTonnageRequired() const;
  // TonnageCyclone / Tonnage x 100 of Material (all for nullptr); 0 when
  // that tonnage is within 0.001 of zero.
  double UnderflowPercent(const TMaterial* Material = nullptr) const;
  // UnderflowTonnageRequired / Tonnage of all materials x 100; 0 when that
  // tonnage is within 0.001 of zero.
  double UnderflowPercentRequired() const;
  // The six zone sums of Material (all for nullptr) in one walk, each the
  // same sum in the same order as its own query (bit for bit).
  TMaterialFillSums Sums(const TMaterial* Material = nullptr) const;

 private:
  template <class F>
  double Sum(F Value) const;
  TListRateMaterialFill FFirst;
  // The steps after the first.
  std::vector<std::unique_ptr<TListRateMaterialFill>> FItems;
  int FCount = 0;
};
