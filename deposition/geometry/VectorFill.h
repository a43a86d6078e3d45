// The fill result of one deposition vector in one deposition sequence: the
// volumes and areas its node run deposited in the three beach zones
// (cyclone, sub-aerial, sub-aqueous), the beach zones of that run (beach
// heads and lengths), the split of the volume among the materials (the
// sequence fill adds it), and the vector's identity (identifier, embankment
// index, coordinate, raise elevation).
//
// A deposition vector makes its record from a TVectorData when a sequence is
// set up; the node run sets the beach zones and hands back the zone fills
// through AssignFill; the raise results own the records of a sequence and
// store them in the result file (ReadData, WriteData). The material split
// and the pond are not stored: loading solves every sequence fill again.
// The sequence fill reaches the record as an ISequenceFillVector.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Vars.h"
#include "deposition/geometry/SequenceFill.h"
#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/inputs/MaterialFill.h"
#include "surface/FillData.h"

class TArrayMaterial;
class TComplexBeachData;
class TElevationPond;
class TMaterial;
class TStream;

// A vector's identity, carried into the fill record's constructor.
struct TVectorData {
  int32_t VectorID = -1;
  int32_t EmbankmentIndex = -1;
  double ElevRaise = 0;
  TCoOrd VectorCoOrd;
  TMaterial* Material = nullptr;
  TArrayMaterial* Materials = nullptr;
  std::shared_ptr<TElevationPond> Pond;
};

class alignas(64) TVectorFill : public ISequenceFillVector {
 public:
  // An empty record: no beach zones, zeroed fills, EmbankmentIndex -1,
  // VectorID 0 (the result-file reader's start).
  TVectorFill();
  // The same, then the vector's identity from the record.
  explicit TVectorFill(const TVectorData& Data);
  ~TVectorFill() override;
  TVectorFill(const TVectorFill&) = delete;
  TVectorFill& operator=(const TVectorFill&) = delete;

  // --- Beach zones and zone fills of the node run

  TComplexBeachData* ComplexBeachData() const { return FComplexBeachData.get(); }
  // Replaces (and frees) the zones held; nullptr leaves none.
  void SetComplexBeachData(std::unique_ptr<TComplexBeachData> Value);
  // The zone fills of a node run: three results are cyclone, sub-aerial and
  // sub-aqueous; two are sub-aerial and sub-aqueous (the cyclone fill is
  // left as it is). Each copied with TFillData::Assign.
  void AssignFill(const std::vector<TFillResult>& Results);
  // Before a sequence runs again: FillTime 0, zone fills reset, the material
  // split emptied, every beach-zone entry initialised.
  void Reset();
  // Area, ElevRaise and VectorCoOrd to 0, then Reset.
  void InitialiseData();
  // TBeachData::Initialise of every present beach-zone entry.
  void InitialiseBeachData();
  // Some zone fill has a fill volume above 0.
  bool HasFill() const;

  // --- Volumes (zone fills) and tonnages (material split)

  double VolumeCyclone() const override { return FillCyclone.Fill.Volume; }
  double VolumeSubAerial() const override { return FillSubAerial.Fill.Volume; }
  double VolumeSubAqueous() const override { return FillSubAqueous.Fill.Volume; }
  double Volume() const { return VolumeCyclone() + VolumeSubAerial() + VolumeSubAqueous(); }
  // The material split's sums for AMaterial, for all materials with nullptr.
  double Tonnage(const TMaterial* AMaterial) const { return MaterialFill.Tonnage(AMaterial); }
  double TonnageCyclone(const TMaterial* AMaterial) const { return MaterialFill.TonnageCyclone(AMaterial); }
  double TonnageSubAerial(const TMaterial* AMaterial) const { return MaterialFill.TonnageSubAerial(AMaterial); }
  double TonnageSubAqueous(const TMaterial* AMaterial) const { return MaterialFill.TonnageSubAqueous(AMaterial); }
  // Cyclone over total tonnage of AMaterial x 100; 0 when the total is
  // within 1e-12 of zero.
  double PercentUnderflow(const TMaterial* AMaterial) const;
  // The material split's underflow percent for the vector's material.
  double UnderflowPercent() const { return MaterialFill.UnderflowPercent(FMaterial); }
  // The split's required underflow percent when the vector's material forms
  // a cyclone beach, else 0.
  double UnderflowPercentRequired() const;
  // The vector's material forms a cyclone beach.
  bool CycloneBeach() const;

  // --- Beach heads and lengths: the first present zone entry of the kind
  // (btCyclone, btSubAerial, btGeneral for sub-aqueous); NaN without one.

  double BeachHeadCyclone() const;
  double BeachHeadSubAerial() const;
  double BeachHeadSubAqueous() const;
  double BeachLengthCyclone() const;
  double BeachLengthSubAerial() const;
  double BeachLengthSubAqueous() const;
  // The first of the cyclone, sub-aerial and sub-aqueous heads that is a
  // number; NaN when none is.
  double GetBeachHeadElevation() const;
  // VectorID is not -1 (files before 1.22 carry no vector).
  bool VectorAssigned() const { return VectorID != -1; }

  // --- Output columns

  // The text of one column; numbers with the user's decimal separator,
  // empty for NaN and for values within 1e-12 of zero.
  QString DataString(TVectorFillOutputOption Option, const TMaterial* AMaterial) const;
  // The texts of Output's columns in order.
  QStringList GetTextArray(const TVectorFillOutput& Output, const TMaterial* AMaterial) const;
  // Those texts joined, Separator between neighbours and none after the last.
  QString GetText(QChar Separator, const TVectorFillOutput& Output, const TMaterial* AMaterial) const;

  // --- Stored form (the result file's record of a vector)

  // EmbankmentIndex (1.1), a retired count and its 16-byte records (1.1 to
  // before 1.18), the beach-zone flag and zones (1.9), Area, ElevRaise,
  // FillTime, VectorCoOrd, a retired beach head (before 1.18), the material
  // position in Materials, the cyclone flag and fill (1.12), VectorID
  // (1.22), FillSubAerial, FillSubAqueous. Fields a version lacks keep the
  // empty record's values; VectorID reads -1 before 1.22.
  void ReadData(TFileVersion Version, TStream& Stream, TArrayMaterial* AMaterials);
  void WriteData(TFileVersion Version, TStream& Stream, TArrayMaterial* AMaterials);

  TMaterial* Material() const override { return FMaterial; }
  void SetMaterial(TMaterial* Value) {
    FMaterial = Value;
    InputsChanged();
  }
  // The embankment fill list the vector feeds (a position in the
  // raise's embankment results); -1 for none.
  int EmbankmentIndex() const override { return FEmbankmentIndex; }
  void SetEmbankmentIndex(int32_t Value) {
    FEmbankmentIndex = Value;
    InputsChanged();
  }
  // One sequence-fill pass's shares join MaterialFill as a rate list, each
  // share's tonnages fixed from its material's densities.
  void AddRateFill(std::vector<TMaterialShare> Shares) override;
  void AddRateFill(const TMaterialShare* Shares, std::size_t Count) override;

  // A sequence that holds the fill keeps its zone volumes and material in
  // flat arrays for its solve (and whether it has beach zones); every
  // method here that changes them raises Changed, and the sequence takes
  // them again before its next solve.
  void WatchInputs(bool* Changed) { FInputsChanged = Changed; }

  // What a recompute of the sequence writes and reads of each record comes
  // first, within three cache lines (the split, the fill time, the rise,
  // the material and the beach zones); the zone fills and the vector's
  // identity, which it takes from the sequence's arrays or not at all, come
  // after: a recompute of many sequences streams through fewer lines.
 public:
  // One rate list per step of the sequence fill.
  TListMaterialFill MaterialFill;
  // Days: the fill time of the sequence, set after it is solved.
  double FillTime = 0;
  double ElevRaise = 0;

 private:
  TMaterial* FMaterial = nullptr;
  std::unique_ptr<TComplexBeachData> FComplexBeachData;
  bool* FInputsChanged = nullptr;
  int32_t FEmbankmentIndex = -1;

 public:
  TFillData FillCyclone;
  TFillData FillSubAerial;
  TFillData FillSubAqueous;
  // The model's materials; not owned.
  TArrayMaterial* Materials = nullptr;
  // The vector's pond, copied from the vector; nothing here reads it.
  std::shared_ptr<TElevationPond> Pond;
  // Stored; no operation computes it.
  double Area = 0;
  // The vector's coordinate at its raise elevation.
  TCoOrd VectorCoOrd;
  int32_t VectorID = 0;

 private:
  double ZoneValue(uint8_t ProfileType, bool Head) const;
  void InputsChanged() {
    if (FInputsChanged) *FInputsChanged = true;
  }
};
