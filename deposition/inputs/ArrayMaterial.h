// The materials of a model: an owning array of materials, each made over
// the model's beach-profile array. It answers the questions about all
// materials at once (the material the result pages show, whether any
// material sends cyclone underflow to the beach, which beach profiles are in
// use, when deposition starts), verifies the materials, fills the material
// choice lists and stores itself.
//
// The array's own active list (ActiveIndex, ActiveList) is the material
// being edited; ResultActiveIndex is the material whose results are shown,
// -1 for all, and is not stored.
#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/SysUtils.h"
#include "deposition/inputs/Material.h"
#include "render/ArrayListData.h"

class TArrayBeachProfile;
class TVerifyNode;

// Stored as one byte; the ordinals are fixed. Stored with the materials;
// read by the run.
enum TMaterialFillOption : uint8_t { mfoMax, mfoThroughput, mfoSeries, mfoParallel };

// Which materials a verification covers.
using TVerifyMaterial = std::function<bool(TMaterial* Material)>;

class TArrayMaterial : public TArrayListData<TMaterial> {
 public:
  explicit TArrayMaterial(TArrayBeachProfile* AProfileArray) : ProfileArray(AProfileArray) {}

  // A new material over ProfileArray, whatever the type.
  std::unique_ptr<TMaterial> CreateList(int ListType) override;
  // Each material is reported through OnLeaving before it is freed.
  void DeleteList(int Index) override;
  void RemoveAll() override;
  // Nothing without Strings. Otherwise emptied; with materials, entry 0
  // stands for all of them ("All Materials" when there are two or more,
  // else the one material's label), then each material's label ("n" or
  // "n: description").
  void SetStrings(QStringList* Strings) override;
  // From 1.12 FillOption (1 byte; older files give mfoMax, an ordinal beyond
  // mfoParallel is refused), then the array (count, from 1.16 the changed
  // byte, per material a type byte written as 0 and the material).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // The material at ResultActiveIndex; nullptr (all materials) outside the
  // array.
  TMaterial* Active() const { return GetDataArray(ResultActiveIndex); }
  // Some material with throughput rows sends its cyclone underflow to the
  // beach: the run then uses the cyclone solver.
  bool CycloneBeach() const;
  // Some material's beach uses Profile.
  bool HasProfile(const TProfileLinear* Profile) const;
  // The earliest first start date of the materials that have throughput
  // rows; NaN when none has (or there are no materials). Changes nothing.
  TDateTime StartDate() const;
  // Adds "Materials" to the tree: a warning when the materials' start dates
  // differ, then "Material n" for each material VerifyMaterial accepts (all
  // without a filter), filled by the material's own check. Answers 0, 1
  // (warnings only) or 2 (errors).
  int Verify(const TVerifyMaterial& VerifyMaterial, TVerifyNode& TreeNodes);

  TMaterialFillOption FillOption = mfoThroughput;
  // The material whose results the result pages show; -1 for all.
  int ResultActiveIndex = -1;
  // The model's beach profiles, given to every new material; not owned.
  TArrayBeachProfile* ProfileArray;
  // Told of a material about to be freed by DeleteList or RemoveAll, so that
  // what still names it (the model's vectors) lets go first.
  std::function<void(const TMaterial*)> OnLeaving;
};
