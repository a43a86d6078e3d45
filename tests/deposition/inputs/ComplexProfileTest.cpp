// The beach of up to three zones: elevations along the chainage, the zone
// records of a beach run, the iteration over the zones, how a material's
// complex profile picks its profiles, and its stored record.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ComplexProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "tests/deposition/inputs/InputsTestSupport.h"

namespace ComplexProfileTest {

struct TZone {
  TProfileType Type;
  double StartChainage, EndChainage, StartElevation, EndElevation;
};

void ExpectZones(const TComplexBeachData& Data, const std::vector<TZone>& Zones) {
  ASSERT_EQ(Data.Count(), static_cast<int>(Zones.size()));
  for (size_t i = 0; i < Zones.size(); ++i) {
    SCOPED_TRACE(i);
    const TBeachData& d = *Data.BeachData[i];
    EXPECT_EQ(d.ProfileType, Zones[i].Type);
    EXPECT_FLOAT_EQ(d.StartChainage, Zones[i].StartChainage);
    EXPECT_FLOAT_EQ(d.EndChainage, Zones[i].EndChainage);
    EXPECT_FLOAT_EQ(d.StartElevation, Zones[i].StartElevation);
    EXPECT_FLOAT_EQ(d.EndElevation, Zones[i].EndElevation);
  }
}

TEST(ComplexProfile, BeachElevationUsesTheChainageUpZoneByZone) {
  TThreeZones zones;
  struct TCase {
    float Chainage;
    float Elevation;
  };
  // Cyclone 0-100 (110 to 105), sub-aerial 100-600 (105 to 100), general on.
  const TCase cases[] = {{0, 110}, {50, 107.5f}, {100, 105}, {150, 104.5f}, {600, 100}, {700, 98}};
  for (const TCase& c : cases) EXPECT_FLOAT_EQ(zones.Chain.BeachElevation(c.Chainage, 110), c.Elevation) << c.Chainage;

  // Without a cyclone zone the sub-aerial zone starts at the head.
  zones.Chain.Profiles[0] = nullptr;
  EXPECT_FLOAT_EQ(zones.Chain.BeachElevation(150, 110), 108.5f);
  // A head below a zone's minimum skips the zone; with no zone taking part
  // the beach stays at the head.
  zones.Chain.Profiles[2] = nullptr;
  EXPECT_FLOAT_EQ(zones.Chain.BeachElevation(50, 99), 99);
  EXPECT_FLOAT_EQ(zones.Chain.BeachElevation(5000, 110), 100);
}

TEST(ComplexProfile, GetBeachDataRecordsTheZonesOfABeach) {
  TThreeZones zones;
  const auto all = zones.Chain.GetBeachData(700, 110);
  ExpectZones(*all, {{btCyclone, 0, 100, 110, 105}, {btSubAerial, 100, 600, 105, 100}, {btGeneral, 600, 700, 100, 98}});
  EXPECT_EQ(zones.Cyclone.BeachData, all->BeachData[0].get());
  EXPECT_EQ(zones.SubAerial.BeachData, all->BeachData[1].get());
  EXPECT_EQ(zones.General.BeachData, all->BeachData[2].get());

  // A short beach ends in the cyclone zone; the other profiles keep theirs.
  TBeachData earlier;
  zones.SubAerial.BeachData = &earlier;
  zones.General.BeachData = &earlier;
  const auto short_ = zones.Chain.GetBeachData(50, 110);
  ExpectZones(*short_, {{btCyclone, 0, 50, 110, 107.5}});
  EXPECT_EQ(zones.Cyclone.BeachData, short_->BeachData[0].get());
  EXPECT_EQ(zones.SubAerial.BeachData, &earlier);
  EXPECT_EQ(zones.General.BeachData, &earlier);

  // A beach of length 0 ends where it starts.
  const auto none = zones.Chain.GetBeachData(0, 110);
  ExpectZones(*none, {{btCyclone, 0, 0, 110, 110}});

  zones.Chain.ResetBeachData();
  EXPECT_EQ(zones.Cyclone.BeachData, nullptr);
  EXPECT_EQ(zones.General.BeachData, nullptr);
}

// With the pond above the cyclone toe the sub-aerial zone takes no part: the
// general zone follows the cyclone zone from the toe. The elevations agree
// with the zone records and never climb along the beach.
TEST(ComplexProfile, APondAboveTheCycloneToeLeavesOutTheSubAerialZone) {
  TThreeZones zones;
  zones.Pond->Elevation = 107;
  TBeachData earlier;
  zones.SubAerial.BeachData = &earlier;
  const auto data = zones.Chain.GetBeachData(700, 110);
  ExpectZones(*data, {{btCyclone, 0, 100, 110, 105}, {btGeneral, 100, 700, 105, 93}});
  EXPECT_EQ(zones.SubAerial.BeachData, nullptr);
  EXPECT_FLOAT_EQ(zones.Chain.BeachElevation(150, 110), 104);
  float previous = zones.Chain.BeachElevation(0, 110);
  for (float chainage = 1; chainage <= 700; chainage += 1) {
    const float elevation = zones.Chain.BeachElevation(chainage, 110);
    ASSERT_LE(elevation, previous) << chainage;
    previous = elevation;
  }
}

TEST(ComplexProfile, BadZonesGiveNaNOrMinusInfinity) {
  TThreeZones zones;
  zones.SubAerial.ProfileModel = pmDefined;  // no nodes: no length
  EXPECT_TRUE(std::isnan(zones.Chain.BeachElevation(150, 110)));
  EXPECT_FLOAT_EQ(zones.Chain.BeachElevation(50, 110), 107.5f);

  // A master shape asked beyond its recorded zone falls infinitely.
  TThreeZones master;
  master.General.ProfileModel = pmMaster;
  master.General.MasterInterpolate.InterpolateType = piConstant;
  const auto data = master.Chain.GetBeachData(700, 110);
  EXPECT_EQ(master.Chain.BeachElevation(800, 110), -std::numeric_limits<float>::infinity());
}

// The zones read once for a head answer as the walk through the profiles
// does, to the bit (NaN for NaN), for every kind of zone: linear, a
// sub-aerial zone the pond leaves out, one that cannot give its length, a
// master shape on its zone record and one falling linearly while forced.
TEST(ComplexProfile, BeachFallAnswersAsBeachElevation) {
  const auto same = [](float A, float B) {
    return std::isnan(A) ? std::isnan(B) : std::bit_cast<uint32_t>(A) == std::bit_cast<uint32_t>(B);
  };
  // Forcing the linear fall ends with the case.
  struct TZones : TThreeZones {
    ~TZones() { SetForceLinearFall(false); }
    std::unique_ptr<TComplexBeachData> Data;
  };
  struct TCase {
    const char* Name;
    void (*Set)(TZones&);
  };
  const TCase cases[] = {
      {"three linear zones", [](TZones&) {}},
      {"no cyclone zone", [](TZones& Z) { Z.Chain.Profiles[0] = nullptr; }},
      {"general zone only", [](TZones& Z) { Z.Chain.Profiles = {nullptr, &Z.General, nullptr}; }},
      {"no general zone", [](TZones& Z) { Z.Chain.Profiles[2] = nullptr; }},
      {"pond above the cyclone toe", [](TZones& Z) { Z.Pond->Elevation = 107; }},
      {"a zone of no length", [](TZones& Z) { Z.SubAerial.ProfileModel = pmDefined; }},
      {"master shape on its record",
       [](TZones& Z) {
         Z.General.ProfileModel = pmMaster;
         Z.General.MasterInterpolate.InterpolateType = piConstant;
         Z.General.MasterInterpolate.Fn = 1.7;
         Z.Data = Z.Chain.GetBeachData(700, 110);
       }},
      {"master shape forced linear",
       [](TZones& Z) {
         Z.General.ProfileModel = pmMasterVariable;
         Z.Data = Z.Chain.GetBeachData(700, 110);
         SetForceLinearFall(true);
       }},
  };
  const float heads[] = {110, 107.25f, 104, 99, std::numeric_limits<float>::quiet_NaN()};
  const float chainages[] = {0, 0.3f, 50, 99.99f, 100, 100.01f, 150, 599.5f, 600, 700, 800, 5000,
                             std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (const TCase& c : cases) {
    TZones zones;
    c.Set(zones);
    for (const float head : heads) {
      const TBeachFall fall = zones.Chain.BeachFall(head);
      for (const float chainage : chainages)
        EXPECT_TRUE(same(fall.Elevation(chainage), zones.Chain.BeachElevation(chainage, head)))
            << c.Name << ", head " << head << ", chainage " << chainage << ": " << fall.Elevation(chainage) << " beside "
            << zones.Chain.BeachElevation(chainage, head);
    }
  }
  // Without a complex profile: NaN everywhere.
  TComplexBeachProfile none(nullptr);
  EXPECT_TRUE(std::isnan(none.BeachFall(100).Elevation(10)));
}

TEST(ComplexProfile, IterationOverTheZones) {
  TThreeZones zones;
  EXPECT_FALSE(zones.Chain.RunMasterProfile());
  zones.SubAerial.ProfileModel = pmMasterVariable;
  zones.General.ProfileModel = pmMasterVariable;
  EXPECT_TRUE(zones.Chain.RunMasterProfile());

  // Each zone starts its iteration from the minimum of the zone above it.
  zones.Chain.SetInitialSlope(110);
  EXPECT_NEAR(zones.SubAerial.Slope, 5 / (100 * std::pow(5.0, 0.1)), 1e-12);
  EXPECT_EQ(zones.General.Slope, 0.03);

  // Converged cyclone, sub-aerial iterating on (no beach), general past its
  // limit: not converging; with the general zone converged: not converged.
  zones.General.VariableSlopeData.MaxIterations = 0;
  EXPECT_EQ(zones.Chain.Validate(1), pcNotConverging);
  zones.General.ProfileModel = pmLinear;
  EXPECT_EQ(zones.Chain.Validate(1), pcNotConverged);
  zones.SubAerial.ProfileModel = pmLinear;
  EXPECT_EQ(zones.Chain.Validate(1), pcConverged);

  zones.SubAerial.ProfileModel = pmMasterVariable;
  zones.SubAerial.Slope = 0.2;
  zones.Chain.ResetProfileVariableSlopes();
  EXPECT_EQ(zones.SubAerial.Slope, 0.03);
}

TEST(ComplexBeachProfile, PicksTheFirstProfileOfEachZone) {
  {
    TArrayBeachProfile profiles;
    TComplexBeachProfile beach(&profiles);
    ASSERT_EQ(profiles.Count(), 1);  // a general profile was added
    EXPECT_EQ(profiles.GetListType(profiles.GetDataArray(0)), bplGeneral);
    EXPECT_EQ(beach.SubAerialProfile(), profiles.GetDataArray(0));
    EXPECT_EQ(beach.SubAqueousProfile(), nullptr);
    EXPECT_FALSE(beach.CycloneDeposition());
  }
  {
    TArrayBeachProfile profiles;
    profiles.AddNew(bplCyclone);
    profiles.AddNew(bplGeneral);
    TComplexBeachProfile beach(&profiles);
    EXPECT_EQ(profiles.Count(), 2);
    EXPECT_EQ(beach.CycloneProfile(), profiles.GetDataArray(0));
    EXPECT_EQ(beach.SubAerialProfile(), profiles.GetDataArray(1));
    EXPECT_EQ(beach.SubAqueousProfile(), nullptr);
    EXPECT_TRUE(beach.CycloneDeposition());
  }
  {
    TArrayBeachProfile profiles;
    for (int type : {bplGeneral, bplSubAerial, bplGeneral, bplCyclone, bplSubAerial}) profiles.AddNew(type);
    TComplexBeachProfile beach(&profiles);
    EXPECT_EQ(beach.CycloneProfile(), profiles.GetDataArray(3));
    EXPECT_EQ(beach.SubAerialProfile(), profiles.GetDataArray(1));
    EXPECT_EQ(beach.SubAqueousProfile(), profiles.GetDataArray(0));
    EXPECT_TRUE(beach.HasProfile(profiles.GetDataArray(1)));
    EXPECT_FALSE(beach.HasProfile(profiles.GetDataArray(2)));
    EXPECT_FALSE(beach.HasProfile(nullptr));
    EXPECT_EQ(beach.GetProfileArrayPos(0), 3);
    EXPECT_EQ(beach.GetProfileArrayPos(5), -1);

    // The main window re-points zones by profile number; the slots grow.
    beach.SetProfileArrayPos(2, 2);
    EXPECT_EQ(beach.SubAqueousProfile(), profiles.GetDataArray(2));
    beach.SetProfileArrayPos(0, -1);
    EXPECT_FALSE(beach.CycloneDeposition());
    beach.SetProfileArrayPos(4, 4);
    EXPECT_EQ(beach.ComplexProfile()->ProfileCount(), 5);
    EXPECT_EQ(beach.GetProfileArrayPos(4), 4);
    EXPECT_EQ(beach.GetProfileArrayPos(3), -1);
  }
  // Without an array nothing is made and the run operations answer nothing.
  TComplexBeachProfile none(nullptr);
  EXPECT_EQ(none.ComplexProfile(), nullptr);
  EXPECT_TRUE(std::isnan(none.BeachElevation(10, 100)));
  EXPECT_EQ(none.GetBeachData(10, 100), nullptr);
  EXPECT_EQ(none.Validate(1), pcConverged);
  EXPECT_EQ(none.GetProfileArrayPos(0), -1);
}

TEST(ComplexBeachProfile, StoredRecord) {
  TArrayBeachProfile profiles;
  for (int type : {bplGeneral, bplSubAerial, bplCyclone}) profiles.AddNew(type);
  TComplexBeachProfile beach(&profiles);
  beach.Direction = pdUp;
  // Direction, 32 reserved bytes, the slot count and each slot's position.
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { beach.StreamData(rwWrite, s); });
  EXPECT_EQ(bytes, TBytes()
                       .Add(uint8_t{pdUp})
                       .Add(0.0).Add(0.0).Add(0.0).Add(0.0)
                       .Add(int32_t{3}).Add(int32_t{2}).Add(int32_t{1}).Add(int32_t{0})
                       .Bytes);

  // Positions (2, -1, 0): entry 2, nothing, entry 0; a position outside the
  // array is nothing too.
  TBytes stored;
  stored.Add(uint8_t{pdDown}).Add(1.5).Add(2.5).Add(3.5).Add(4.5).Add(int32_t{4});
  for (int32_t position : {2, -1, 0, 7}) stored.Add(position);
  TComplexBeachProfile read(&profiles);
  TMemoryStream stream(stored.Bytes);
  read.StreamData(rwRead, stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(read.Direction, pdDown);
  ASSERT_EQ(read.ComplexProfile()->ProfileCount(), 4);
  EXPECT_EQ(read.CycloneProfile(), profiles.GetDataArray(2));
  EXPECT_EQ(read.SubAerialProfile(), nullptr);
  EXPECT_EQ(read.SubAqueousProfile(), profiles.GetDataArray(0));
  EXPECT_EQ(read.ComplexProfile()->Slot(3), nullptr);

  // Without an array the record is read past and written with no slots.
  TComplexBeachProfile none(nullptr);
  TMemoryStream again(stored.Bytes);
  none.StreamData(rwRead, again);
  EXPECT_EQ(again.Position(), again.Size());
  EXPECT_EQ(StoredBytes([&](TStream& s) { none.StreamData(rwWrite, s); }).size(), 1u + 32 + 4);

  struct TDamage {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  const TDamage damage[] = {
      {"unknown direction", TBytes().Add(uint8_t{2}).Add(0.0).Add(0.0).Add(0.0).Add(0.0).Add(int32_t{0}).Bytes},
      {"cut reserved bytes", TBytes().Add(uint8_t{0}).Add(0.0).Bytes},
      {"count past the end", TBytes().Add(uint8_t{0}).Add(0.0).Add(0.0).Add(0.0).Add(0.0).Add(int32_t{3}).Add(int32_t{0}).Bytes},
  };
  for (const TDamage& d : damage) {
    TMemoryStream damaged(d.Bytes);
    EXPECT_THROW(read.StreamData(rwRead, damaged), EReadError) << d.Name;
  }
  EXPECT_EQ(read.CycloneProfile(), profiles.GetDataArray(2));  // nothing of the damage applied
}

}  // namespace ComplexProfileTest
