// The beach profiles of a model: one array of profiles of three kinds, each
// stored after its type byte (0 general, 1 sub-aerial, 2 cyclone). The array
// makes the right class when a profile is added or read (sub-aerial profiles
// get the array's pond), asks the user for the kind of a new profile
// through the "Profile Type" dialog, finds the first profile of each kind
// for a material's complex profile, numbers the profiles for the user and
// verifies them.
//
// Materials refer to the profiles by pointer (their complex profiles):
// before a profile is removed the form asks the materials (HasProfile) and
// refuses a profile in use. UI thread only, but for the run reading the
// profiles through the materials.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "deposition/inputs/IPond.h"
#include "deposition/inputs/ProfileLinear.h"
#include "render/ArrayListData.h"

class TVerifyNode;

// Which profiles a verification covers.
using TVerifyProfile = std::function<bool(TProfileLinear* Profile)>;

// The list-type codes: the stored type byte and the argument of AddNew.
enum TBeachProfileListType : int8_t {
  bplAsk = -1,  // ask the user (AddNew only)
  bplGeneral = 0,
  bplSubAerial = 1,
  bplCyclone = 2
};

class TArrayBeachProfile : public TArrayListData<TProfileLinear> {
 public:
  // Empty; APond (may be nullptr) becomes the pond of every sub-aerial
  // profile the array makes.
  explicit TArrayBeachProfile(IPondPtr APond = nullptr) : FPond(std::move(APond)) {}

  // 2 for a cyclone profile, 1 for a sub-aerial profile, 0 for any other;
  // for nullptr the warning "List type not defined." and 0.
  uint8_t GetListType(const TProfileLinear* List) const override;
  // A sub-aerial profile over the array's pond for 1, a cyclone profile for
  // 2, a general profile for any other code.
  std::unique_ptr<TProfileLinear> CreateList(int ListType) override;
  // bplAsk first asks the user for the kind ("Profile Type"); a cancelled
  // dialog, like any negative code, adds nothing and answers nullptr.
  // Otherwise a new profile of that kind is appended (the array changed) and
  // answered.
  IListDataEdit* AddNew(int ListType) override;
  // Refuses a stored type byte beyond the cyclone code.
  bool ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                     const IUpdateUIPtr& UpdateUI) override;

  // A new cyclone profile appended, without asking.
  IListDataEdit* AddCycloneProfile() { return TArrayListData::AddNew(bplCyclone); }
  // The first profile in array order of each kind; nullptr when none.
  TProfileLinear* FirstCycloneProfile() const;
  TProfileLinear* FirstSubAerialProfile() const;
  // The first profile that ends at no minimum elevation.
  TProfileLinear* FirstSubAqueousProfile() const;
  bool HasSubAerialProfile() const { return FirstSubAerialProfile() != nullptr; }
  bool HasSubAqueousProfile() const { return FirstSubAqueousProfile() != nullptr; }
  // The active profile; a negative active index gives the first profile, an
  // index at or past the end makes the first profile active. nullptr for an
  // empty array.
  TProfileLinear* ActiveData();
  // The profile's number (Index + 1) as text; empty outside the array.
  QString ProfileString(int Index) const;
  // Adds "Beach Profiles" to the tree with a child "Profile n" for each
  // profile VerifyProfile accepts (all without a filter), filled by the
  // profile's own check; answers the worst severity.
  int Verify(const TVerifyProfile& VerifyProfile, TVerifyNode& TreeNodes);

  // The pond of the sub-aerial profiles made from now on.
  const IPondPtr& Pond() const { return FPond; }
  void SetPond(IPondPtr Value) { FPond = std::move(Value); }

 private:
  IPondPtr FPond;
};

// The "Profile Type" dialog, which the widgets install: it answers the
// chosen list-type code, -1 when cancelled. Without one the answer is -1.
using TBeachProfileTypeDialog = std::function<int()>;
// Answers the dialog it replaces.
TBeachProfileTypeDialog SetBeachProfileTypeDialog(TBeachProfileTypeDialog Dialog);
int ShowBeachProfileTypeDialog();
