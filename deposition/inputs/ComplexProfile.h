// The beach of a material: up to three zones one after the other down the
// slope, each shaped by its own beach profile. Slot 0 is the cyclone zone,
// slot 1 the sub-aerial zone (down to the pond), slot 2 the sub-aqueous
// (general) zone; a slot may be empty. Without a sub-aerial profile the
// general profile stands in slot 1 and slot 2 is empty.
//
// TComplexProfile chains the profiles and answers the two questions of a
// beach run: the beach elevation at a chainage from the discharge point
// (BeachElevation) and where each zone starts and ends for a beach of a
// given length (GetBeachData, which also points each zone profile at its
// record). TComplexBeachProfile is what a material owns: it picks the zone
// profiles from the model's beach-profile array, forwards the run operations
// and stores which array entries fill the slots.
//
// The run operations run on the deposition run's worker thread and change
// the zone profiles' BeachData, Slope and iteration state without locks; one
// run at a time. BeachElevation allocates nothing.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "deposition/inputs/BeachData.h"

class TArrayBeachProfile;
class TProfileLinear;
class TStream;

// BeachElevation below one beach head, read once from the zone profiles:
// the zones a beach from that head goes through, their lengths and the
// elevation each starts at depend on the head alone, so what is left for a
// chainage is the walk through at most three lengths and one fall, with
// the same operations in the same order as BeachElevation (a linear fall
// inline, any other through its profile). It answers as BeachElevation
// while the profiles, their BeachData, the pond and ForceLinearFall stay
// as they were when it was made (a beach run).
class TBeachFall {
 public:
  // NaN everywhere.
  TBeachFall() = default;
  float Head() const { return FHead; }
  float Elevation(float Chainage) const {
    double c = Chainage;
    for (int i = 0; i < FCount; ++i) {
      const TZone& zone = FZones[static_cast<std::size_t>(i)];
      if (std::isnan(zone.Length)) return std::numeric_limits<float>::quiet_NaN();
      if (zone.Length > c) return static_cast<float>(zone.Start - (zone.Profile ? FallOf(*zone.Profile, c) : c * zone.Slope));
      c -= zone.Length;
    }
    return FEnd;
  }

 private:
  friend class TComplexProfile;
  // A zone the beach reaches above its minimum: the elevation it starts
  // at, its length from there, and its fall: Slope per unit chainage, or
  // (Profile set) what the profile says.
  struct TZone {
    float Start = 0;
    double Length = 0;
    double Slope = 0;
    const TProfileLinear* Profile = nullptr;
  };
  static double FallOf(const TProfileLinear& Profile, double Chainage);
  std::array<TZone, 3> FZones{};
  int FCount = 0;
  float FHead = std::numeric_limits<float>::quiet_NaN();
  // The elevation reached when the zones run out.
  float FEnd = std::numeric_limits<float>::quiet_NaN();
};

class TComplexProfile {
 public:
  static constexpr int SlotCount = 3;

  // Three empty slots.
  TComplexProfile() : Profiles(SlotCount, nullptr) {}

  TProfileLinear* CycloneProfile() const { return Slot(0); }
  TProfileLinear* SubAerialProfile() const { return Slot(1); }
  TProfileLinear* SubAqueousProfile() const { return Slot(2); }
  int ProfileCount() const { return static_cast<int>(Profiles.size()); }
  // The profile of a slot; nullptr for an empty slot or one that does not
  // exist.
  TProfileLinear* Slot(int Index) const;

  // The beach elevation at Chainage from the discharge point below a beach
  // head, in single precision. The chainage is used up zone by zone: a
  // minimum-elevation zone that starts above its minimum takes the length
  // from the elevation reached down to its minimum; the zone the chainage
  // falls in gives the fall from the elevation at which it starts. When the
  // walk runs out of zones the answer is the elevation reached. NaN when a
  // zone cannot give its length.
  float BeachElevation(float Chainage, float BeachHeadElevation) const;
  // BeachElevation below BeachHeadElevation at any chainage, for as long as
  // the profiles stay as they are now.
  TBeachFall BeachFall(float BeachHeadElevation) const;
  // The zones of a beach of BeachLength below BeachHead (a new set the caller
  // owns); each zone profile's BeachData points at its record, a profile
  // whose zone the beach never reaches above its minimum gets nullptr, and
  // the profiles after the zone in which the beach ends are left alone.
  std::unique_ptr<TComplexBeachData> GetBeachData(double BeachLength, double BeachHead) const;
  // BeachData := nullptr in every zone profile.
  void ResetBeachData() const;
  void ResetProfileVariableSlopes() const;
  // Some zone uses a master profile: the node run then repeats the beach run
  // with the master shapes.
  bool RunMasterProfile() const;
  // Each zone profile's start of the slope iteration, the head of each zone
  // the minimum of the zone above it.
  void SetInitialSlope(double BeachHead) const;
  // pcNotConverging at the first zone that says so; pcNotConverged when a
  // zone goes on iterating; pcConverged when all converged.
  TProfileConverge Validate(int Iteration) const;

  // The zone profiles; they belong to the beach-profile array.
  std::vector<TProfileLinear*> Profiles;
};

class TComplexBeachProfile {
 public:
  // Over the model's profile array (nullptr: no ComplexProfile, and the run
  // operations answer nothing). An array without a general profile gets
  // one added.
  explicit TComplexBeachProfile(TArrayBeachProfile* AProfiles);
  ~TComplexBeachProfile();
  TComplexBeachProfile(const TComplexBeachProfile&) = delete;
  TComplexBeachProfile& operator=(const TComplexBeachProfile&) = delete;

  // --- The run operations of the complex profile (neutral answers without one)

  // NaN without a complex profile.
  float BeachElevation(float Chainage, float BeachHeadElevation) const;
  // NaN everywhere without a complex profile.
  TBeachFall BeachFall(float BeachHeadElevation) const;
  // nullptr without a complex profile.
  std::unique_ptr<TComplexBeachData> GetBeachData(double BeachLength, double BeachHead) const;
  void ResetBeachData() const;
  void ResetProfileVariableSlopes() const;
  bool RunMasterProfile() const;
  void SetInitialSlopes(double BeachHead) const;
  // pcConverged without a complex profile.
  TProfileConverge Validate(int Iteration) const;

  // --- Slots

  // Slot 0 holds a profile.
  bool CycloneDeposition() const { return CycloneProfile() != nullptr; }
  TProfileLinear* CycloneProfile() const;
  TProfileLinear* SubAerialProfile() const;
  TProfileLinear* SubAqueousProfile() const;
  // Profile fills a slot (identity).
  bool HasProfile(const TProfileLinear* Profile) const;
  // The array position of the profile in slot Index; -1 for an empty slot.
  int GetProfileArrayPos(int Index) const;
  // Slot Index (the slots grown to Index + 1 when fewer) := the array's
  // profile at Value, nullptr outside the array. Nothing for a negative
  // Index or without a complex profile.
  void SetProfileArrayPos(int Index, int Value);

  // Direction (1 byte, refused beyond pdUp), 32 reserved bytes (zeros),
  // the slot count (Int32) and each slot's array position (Int32, -1 for
  // none). Reading resolves the positions against the array, which must
  // have been read already; -1 or a position outside it gives an empty slot.
  void StreamData(TModeRW Action, TStream& Stream);

  TArrayBeachProfile* Profiles() const { return FProfiles; }
  // nullptr when made without an array.
  TComplexProfile* ComplexProfile() const { return FComplexProfile.get(); }
  // Stored, not otherwise used.
  TProfileDirection Direction = pdDown;

 private:
  TArrayBeachProfile* FProfiles;
  std::unique_ptr<TComplexProfile> FComplexProfile;
};
