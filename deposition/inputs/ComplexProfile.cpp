/*
 * Strings the zone profiles of a beach together into one slope running down from the beach head.
 * The walks take the slots in order and carry the elevation reached so far: a zone whose minimum
 * lies below it is followed down to that minimum, where the next one starts. The second class
 * picks the profiles from the shared array, forwards to the first, and stores the slots as array
 * positions. Profiles are not owned here, yet they carry run state such as BeachData and variable
 * slopes, which the reset methods clear.
 */
#include "deposition/inputs/ComplexProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"

// --- Complex profile --------------------------------------------------------------

TProfileLinear* TComplexProfile::Slot(int Index) const {
  if (Index < 0 || Index >= ProfileCount()) return nullptr;
  return Profiles[static_cast<size_t>(Index)];
}

// Follows the beach down zone by zone, with e the elevation reached and c the chainage still to
// go. With head 100, chainage 700 and a first zone of minimum 90 and length 500, the second zone
// is entered at elevation 90 with 200 left, and its fall over 200 is taken from 90.
float TComplexProfile::BeachElevation(float Chainage, float BeachHeadElevation) const {
  float e = BeachHeadElevation;
  double c = Chainage;
  // The slot vector can be shorter or longer than SlotCount after a read or SetProfileArrayPos, so
  // both limits apply.
  const int slots = std::min(ProfileCount(), SlotCount);
  for (int i = 0; i < slots; ++i) {
    const TProfileLinear* profile = Profiles[static_cast<size_t>(i)];
    if (!profile) continue;
    // A zone takes part when the beach reaches it above its minimum: the
    // elevation reached so far is what counts, as in GetBeachData. (Testing
    // the head instead lets a zone whose minimum lies above the elevation
    // reached lift the beach back up to that minimum.)
    const double minimum = profile->ProfileMinElevation();
    // Written as a negation so that a NaN minimum also skips the zone.
    if (!(minimum < e)) continue;
    const double length = profile->MaxLength(e);
    if (std::isnan(length)) return std::numeric_limits<float>::quiet_NaN();
    // Strictly greater: a chainage exactly at the end of a zone goes on with c at 0 and the
    // elevation at that zone's minimum.
    if (length > c) return static_cast<float>(e - profile->Fall(c));
    c -= length;
    e = static_cast<float>(minimum);
  }
  // Past the last zone the beach stays level at the last minimum reached; if no zone took part,
  // this is the head itself.
  return e;
}

double TBeachFall::FallOf(const TProfileLinear& Profile, double Chainage) { return Profile.Fall(Chainage); }

TBeachFall TComplexProfile::BeachFall(float BeachHeadElevation) const {
  // BeachElevation's walk with what does not depend on the chainage taken
  // out: a zone that cannot give its length ends the walk (NaN from there).
  TBeachFall fall;
  fall.FHead = BeachHeadElevation;
  float e = BeachHeadElevation;
  const int slots = std::min(ProfileCount(), SlotCount);
  for (int i = 0; i < slots; ++i) {
    const TProfileLinear* profile = Profiles[static_cast<size_t>(i)];
    if (!profile) continue;
    const double minimum = profile->ProfileMinElevation();
    if (!(minimum < e)) continue;
    // FCount rises only for zones that take part, so entries are packed and their index is not the
    // slot index. The loop bound keeps them to SlotCount at most.
    TBeachFall::TZone& zone = fall.FZones[static_cast<std::size_t>(fall.FCount++)];
    zone.Start = e;
    zone.Length = profile->MaxLength(e);
    // A linear zone needs just its slope. Any other keeps a pointer to the profile, which must
    // then outlive the returned object.
    if (profile->LinearFall())
      zone.Slope = profile->Slope;
    else
      zone.Profile = profile;
    // The zone with the NaN length is already counted, and FEnd is not set on this path.
    if (std::isnan(zone.Length)) return fall;
    e = static_cast<float>(minimum);
  }
  // Matches what BeachElevation returns beyond the last zone.
  fall.FEnd = e;
  return fall;
}

// Lays the zones over BeachLength and points each profile used at its record. The returned object
// owns the records, so those pointers dangle once it is freed unless ResetBeachData has been
// called first.
std::unique_ptr<TComplexBeachData> TComplexProfile::GetBeachData(double BeachLength, double BeachHead) const {
  auto result = std::make_unique<TComplexBeachData>();
  float e = static_cast<float>(BeachHead);
  float s = 0;
  const int slots = std::min(ProfileCount(), SlotCount);
  for (int i = 0; i < slots; ++i) {
    TProfileLinear* profile = Profiles[static_cast<size_t>(i)];
    if (!profile) continue;
    const double minimum = profile->ProfileMinElevation();
    if (!(minimum < e)) {
      // A zone the beach does not reach must not keep the record of an earlier beach.
      profile->BeachData = nullptr;
      continue;
    }
    TBeachData* zone = result->Add();
    zone->ProfileType = profile->ProfileType();
    zone->StartChainage = s;
    zone->StartElevation = e;
    s = static_cast<float>(s + profile->MaxLength(e));
    // The beach ends inside this zone. With BeachLength 700 and zones of 500 and 400, the records
    // run 0 to 500 and 500 to 700, the second cut back from 900.
    if (s >= BeachLength) {
      zone->EndChainage = BeachLength;
      zone->EndElevation = BeachElevation(static_cast<float>(BeachLength), static_cast<float>(BeachHead));
      profile->BeachData = zone;
      return result;
    }
    e = static_cast<float>(minimum);
    // If the zones run out before BeachLength, the last record ends where its zone does.
    zone->EndChainage = s;
    zone->EndElevation = e;
    profile->BeachData = zone;
  }
  return result;
}

void TComplexProfile::ResetBeachData() const {
  for (TProfileLinear* profile : Profiles)
    if (profile) profile->BeachData = nullptr;
}

void TComplexProfile::ResetProfileVariableSlopes() const {
  for (TProfileLinear* profile : Profiles)
    if (profile) profile->ResetVariableSlopes();
}

bool TComplexProfile::RunMasterProfile() const {
  return std::any_of(Profiles.begin(), Profiles.end(),
                     [](const TProfileLinear* profile) { return profile && profile->IsMasterProfile(); });
}

void TComplexProfile::SetInitialSlope(double BeachHead) const {
  float head = static_cast<float>(BeachHead);
  for (TProfileLinear* profile : Profiles) {
    if (!profile) continue;
    // Each profile held gets the minimum of the one before it as its head, whether or not the
    // beach reaches it.
    profile->SetInitialVariableSlope(head);
    head = static_cast<float>(profile->ProfileMinElevation());
  }
}

TProfileConverge TComplexProfile::Validate(int Iteration) const {
  TProfileConverge result = pcConverged;
  for (TProfileLinear* profile : Profiles) {
    if (!profile) continue;
    switch (profile->Validate(Iteration)) {
      case pcNotConverging:
        // Ends the check at once, so later profiles are not validated in this iteration.
        // pcNotConverged is only remembered and the loop goes on, so one unsettled zone does not
        // hide a later one that is not converging.
        return pcNotConverging;
      case pcNotConverged:
        result = pcNotConverged;
        break;
      default:
        break;
    }
  }
  return result;
}

// --- Complex beach profile --------------------------------------------------------

TComplexBeachProfile::TComplexBeachProfile(TArrayBeachProfile* AProfiles) : FProfiles(AProfiles) {
  // Without an array no complex profile is made, and the methods below test for that before they
  // forward.
  if (!FProfiles) return;
  FComplexProfile = std::make_unique<TComplexProfile>();
  // This can add to the shared profile array, so constructing the object may change the model's
  // profiles.
  if (!FProfiles->HasSubAqueousProfile()) FProfiles->AddNew(0);
  std::vector<TProfileLinear*>& slots = FComplexProfile->Profiles;
  slots[0] = FProfiles->FirstCycloneProfile();
  if (FProfiles->HasSubAerialProfile()) {
    slots[1] = FProfiles->FirstSubAerialProfile();
    slots[2] = FProfiles->FirstSubAqueousProfile();
  } else {
    // Without a sub-aerial profile the sub-aqueous one moves up to slot 1 and follows the cyclone
    // zone directly.
    slots[1] = FProfiles->FirstSubAqueousProfile();
    slots[2] = nullptr;
  }
}

TComplexBeachProfile::~TComplexBeachProfile() = default;

float TComplexBeachProfile::BeachElevation(float Chainage, float BeachHeadElevation) const {
  if (!FComplexProfile) return std::numeric_limits<float>::quiet_NaN();
  return FComplexProfile->BeachElevation(Chainage, BeachHeadElevation);
}

TBeachFall TComplexBeachProfile::BeachFall(float BeachHeadElevation) const {
  if (!FComplexProfile) return {};
  return FComplexProfile->BeachFall(BeachHeadElevation);
}

std::unique_ptr<TComplexBeachData> TComplexBeachProfile::GetBeachData(double BeachLength, double BeachHead) const {
  if (!FComplexProfile) return nullptr;
  return FComplexProfile->GetBeachData(BeachLength, BeachHead);
}

void TComplexBeachProfile::ResetBeachData() const {
  if (FComplexProfile) FComplexProfile->ResetBeachData();
}

void TComplexBeachProfile::ResetProfileVariableSlopes() const {
  if (FComplexProfile) FComplexProfile->ResetProfileVariableSlopes();
}

bool TComplexBeachProfile::RunMasterProfile() const { return FComplexProfile && FComplexProfile->RunMasterProfile(); }

void TComplexBeachProfile::SetInitialSlopes(double BeachHead) const {
  if (FComplexProfile) FComplexProfile->SetInitialSlope(BeachHead);
}

TProfileConverge TComplexBeachProfile::Validate(int Iteration) const {
  // With no profiles there is nothing to iterate on, so the answer is converged.
  return FComplexProfile ? FComplexProfile->Validate(Iteration) : pcConverged;
}

TProfileLinear* TComplexBeachProfile::CycloneProfile() const {
  return FComplexProfile ? FComplexProfile->CycloneProfile() : nullptr;
}

TProfileLinear* TComplexBeachProfile::SubAerialProfile() const {
  return FComplexProfile ? FComplexProfile->SubAerialProfile() : nullptr;
}

TProfileLinear* TComplexBeachProfile::SubAqueousProfile() const {
  return FComplexProfile ? FComplexProfile->SubAqueousProfile() : nullptr;
}

bool TComplexBeachProfile::HasProfile(const TProfileLinear* Profile) const {
  // An empty slot holds nullptr, so a null Profile would otherwise be found in it.
  if (!FComplexProfile || !Profile) return false;
  const auto& slots = FComplexProfile->Profiles;
  return std::find(slots.begin(), slots.end(), Profile) != slots.end();
}

int TComplexBeachProfile::GetProfileArrayPos(int Index) const {
  if (!FComplexProfile || !FProfiles) return -1;
  const TProfileLinear* profile = FComplexProfile->Slot(Index);
  return profile ? FProfiles->Position(profile) : -1;
}

void TComplexBeachProfile::SetProfileArrayPos(int Index, int Value) {
  if (!FComplexProfile || Index < 0) return;
  auto& slots = FComplexProfile->Profiles;
  // Slots opened on the way stay empty: Index 4 with 3 slots grows the vector to 5 and leaves slot
  // 3 null. The walks still read just the first SlotCount.
  if (static_cast<int>(slots.size()) < Index + 1) slots.resize(static_cast<size_t>(Index) + 1, nullptr);
  slots[static_cast<size_t>(Index)] = FProfiles->GetDataArray(Value);
}

void TComplexBeachProfile::StreamData(TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(Direction);
    const double reserved[4] = {0, 0, 0, 0};
    // Four zero doubles hold a place in the stored layout; reading takes them off the stream and
    // drops them.
    Stream.WriteBuffer(reserved, sizeof(reserved));
    const int count = FComplexProfile ? FComplexProfile->ProfileCount() : 0;
    Stream.WriteValue(static_cast<int32_t>(count));
    // Pointers mean nothing in a file, so each slot is stored as its position in the profile
    // array, -1 when empty. The array must be loaded, in the same order, before the slots are
    // read.
    for (int i = 0; i < count; ++i) Stream.WriteValue(static_cast<int32_t>(GetProfileArrayPos(i)));
    return;
  }
  if (Action != rwRead) return;
  const auto direction = Stream.ReadAs<uint8_t>();
  if (direction > pdUp)
    throw EReadError(QStringLiteral("The stored beach profile direction %1 is not known.").arg(direction));
  double reserved[4];
  Stream.ReadBuffer(reserved, sizeof(reserved));
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, sizeof(int32_t), QStringLiteral("beach profile zone"));
  std::vector<TProfileLinear*> slots(static_cast<size_t>(count), nullptr);
  for (auto& slot : slots) {
    const auto position = Stream.ReadAs<int32_t>();
    // The position is read even without an array, which keeps the stream in step for what follows.
    if (FProfiles) slot = FProfiles->GetDataArray(position);
  }
  // Direction and slots change only after all reads have succeeded. The stored count replaces the
  // number of slots as it stands.
  Direction = static_cast<TProfileDirection>(direction);
  if (FComplexProfile) FComplexProfile->Profiles = std::move(slots);
}
