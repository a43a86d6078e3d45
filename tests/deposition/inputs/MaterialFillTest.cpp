// Material fill records: tonnages from the material's zone densities, sums
// per material and over the steps of a sequence fill, underflow.
#include <gtest/gtest.h>

#include <vector>

#include "deposition/inputs/Material.h"
#include "deposition/inputs/MaterialFill.h"

namespace {

// Densities 1.6 (cyclone), 1.4 (sub-aerial), 1.2 (sub-aqueous); underflow
// 20 % to the beach.
struct TCycloneMaterial {
  // Sets a different density for each zone, so a tonnage worked out with the wrong one gives a
  // wrong number. Clearing CycloneEmbankment sends the underflow to the beach.
  TCycloneMaterial() {
    Material.CycloneDensity = 1.6;
    Material.SubAerialDensity = 1.4;
    Material.SubAqueousDensity = 1.2;
    Material.CycloneDeposition = true;
    Material.CycloneEmbankment = false;
    Material.SetUnderflowPercent(20);
  }
  // No profile array is needed here, as the tests use only densities and cyclone settings.
  TMaterial Material{nullptr};
};

}  // namespace

// Each zone volume is multiplied by its own density: 10 x 1.6 = 16, 20 x 1.4 = 28 and 30 x 1.2 =
// 36, together 80 t in a volume of 60.
TEST(MaterialFill, TonnagesFromTheZoneDensities) {
  TCycloneMaterial m;
  const TMaterialFill fill(true, 10, 20, 30, &m.Material);
  EXPECT_DOUBLE_EQ(fill.TonnageCyclone, 16);
  EXPECT_DOUBLE_EQ(fill.TonnageSubAerial, 28);
  EXPECT_DOUBLE_EQ(fill.TonnageSubAqueous, 36);
  EXPECT_DOUBLE_EQ(fill.Tonnage(), 80);
  EXPECT_DOUBLE_EQ(fill.Volume(), 60);
  EXPECT_TRUE(fill.HasFill());
  // Fixed when the record is made.
  m.Material.CycloneDensity = 2;
  // Worked out again from the new density it would be 20.
  EXPECT_DOUBLE_EQ(fill.TonnageCyclone, 16);
  EXPECT_FALSE(TMaterialFill(true, 0, 0, 0, &m.Material).HasFill());
}

// The required underflow is the material's percentage of the whole record, 20 % of 80 t = 16 t. It
// applies only if the record is marked as a cyclone beach and the material sends its underflow
// there.
TEST(MaterialFill, UnderflowRequiredOnlyForACycloneBeach) {
  TCycloneMaterial m;
  // Has the same 20 % underflow, so its expected 0 comes from the embankment setting and not from
  // a missing percentage.
  TMaterial embankment(nullptr);
  embankment.CycloneDeposition = true;
  embankment.CycloneEmbankment = true;
  embankment.SetUnderflowPercent(20);
  struct TCase {
    const char* Name;
    bool CycloneBeach;
    TMaterial* Material;
    double Expected;
  };
  const TCase cases[] = {
      {"record and material say cyclone beach", true, &m.Material, 16},
      {"record says no cyclone beach", false, &m.Material, 0},
      {"underflow goes to an embankment", true, &embankment, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_DOUBLE_EQ(TMaterialFill(c.CycloneBeach, 10, 20, 30, c.Material).UnderflowTonnageRequired(), c.Expected);
  }
}

// Two materials over two filled steps and an empty one. Without an argument a sum covers all
// materials; with one it covers that material's records alone.
TEST(MaterialFill, SumsPerMaterialOverTheSteps) {
  TCycloneMaterial a;
  TMaterial b(nullptr);  // densities 1
  TMaterial absent(nullptr);
  TListMaterialFill list;
  EXPECT_FALSE(list.HasFill());
  EXPECT_EQ(list.Tonnage(), 0);
  // With no tonnage to divide by, the percentages are 0 and not NaN.
  EXPECT_EQ(list.UnderflowPercent(), 0);
  EXPECT_EQ(list.UnderflowPercentRequired(), 0);

  // This pointer is still used after two more steps are added, so adding a step must not move the
  // earlier ones.
  TListRateMaterialFill* first = list.Add();
  first->Add(std::make_unique<TMaterialFill>(true, 10, 20, 30, &a.Material));
  first->Add(std::make_unique<TMaterialFill>(false, 0, 5, 0, &b));
  TListRateMaterialFill* second = list.Add();
  second->Add(std::make_unique<TMaterialFill>(true, 10, 20, 30, &a.Material));
  EXPECT_FALSE(list.Add()->HasFill()) << "an empty step";

  // 80 t of the first material and 5 t of the second, whose density is 1.
  EXPECT_DOUBLE_EQ(first->Tonnage(), 85);
  EXPECT_DOUBLE_EQ(first->Tonnage(&b), 5);
  EXPECT_EQ(first->Tonnage(&absent), 0);
  // Volumes of 60 + 5 in the first step and 60 in the second.
  EXPECT_DOUBLE_EQ(list.Volume(), 125);
  EXPECT_DOUBLE_EQ(list.VolumeCyclone(&a.Material), 20);
  EXPECT_DOUBLE_EQ(list.VolumeSubAerial(), 45);
  EXPECT_DOUBLE_EQ(list.VolumeSubAqueous(&b), 0);
  // Two records of 80 t and one of 5 t.
  EXPECT_DOUBLE_EQ(list.Tonnage(), 165);
  EXPECT_DOUBLE_EQ(list.TonnageCyclone(), 32);
  EXPECT_DOUBLE_EQ(list.TonnageSubAerial(&a.Material), 56);
  EXPECT_DOUBLE_EQ(list.TonnageSubAqueous(), 72);
  EXPECT_EQ(list.Volume(&absent), 0);
  EXPECT_TRUE(list.HasFill());
  // 16 per record of the cycloned material, none for the other.
  EXPECT_DOUBLE_EQ(list.UnderflowTonnageRequired(), 32);
  EXPECT_DOUBLE_EQ(list.UnderflowPercent(&a.Material), 20.0);  // 32 of 160
  // Measured against the tonnage of both materials, 165 t, which brings it to about 19.4 and below
  // the 20 of the cycloned material alone.
  EXPECT_DOUBLE_EQ(list.UnderflowPercentRequired(), 32.0 / 165 * 100);
}

// The percentage is cyclone tonnage over total tonnage. A total as small as 0.0016 t still gives
// its true 100, and in the last case 12.5 x 1.6 = 20 t of 80 t gives 25.
TEST(MaterialFill, UnderflowPercentOfANearZeroTonnage) {
  TCycloneMaterial m;
  struct TCase {
    const char* Name;
    double CycloneVolume, SubAerialVolume;
    double Expected;
  };
  // Tonnage 1.6 x cyclone volume + 1.4 x sub-aerial volume.
  const TCase cases[] = {
      {"total 0.0005 t", 0, 0.0005 / 1.4, 0},
      {"total 0.0016 t, all cyclone", 0.001, 0, 100},
      {"cyclone 20 of 80", 12.5, 60 / 1.4, 25},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TListMaterialFill list;
    list.Add()->Add(std::make_unique<TMaterialFill>(true, c.CycloneVolume, c.SubAerialVolume, 0, &m.Material));
    EXPECT_NEAR(list.UnderflowPercent(&m.Material), c.Expected, 1e-9);
  }
}

// A split made again after Clear (as every recompute does) holds only the
// new steps and shares, whether the last split had more or fewer of them
// than the list keeps in itself (the first step, its first share).
TEST(MaterialFill, ASplitMadeAgainHoldsOnlyTheNewShares) {
  TCycloneMaterial a;
  TMaterial b(nullptr);  // densities 1
  // Shared by all cases on purpose: each split starts from what the previous one left behind.
  TListMaterialFill list;
  struct TCase {
    const char* Name;
    std::vector<std::vector<double>> Steps;  // sub-aerial volumes of b's shares, step by step
  };
  // The order matters, as the sizes shrink and grow again from case to case. The values differ
  // throughout, so a share left over from an earlier split would change a sum.
  const TCase cases[] = {
      {"three steps of two, three and one shares", {{1, 2}, {4, 8, 16}, {32}}},
      {"one step of one share", {{64}}},
      {"an empty step, then two shares", {{}, {128, 256}}},
      {"one step of four shares", {{1, 3, 5, 7}}},
      {"nothing", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    list.Clear();
    double total = 0;
    for (const std::vector<double>& step : c.Steps) {
      TListRateMaterialFill* rate = list.Add();
      for (double v : step) {
        // Passes the record by value, where the tests above hand over a unique_ptr.
        rate->Add(TMaterialFill(false, 0, v, 0, &b));
        total += v;
      }
      // The count is settled before the loop below indexes the step's volumes by it.
      ASSERT_EQ(rate->Count(), static_cast<int>(step.size()));
      for (int i = 0; i < rate->Count(); ++i) EXPECT_EQ((*rate)[i]->VolumeSubAerial, step[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(list.Count(), static_cast<int>(c.Steps.size()));
    EXPECT_EQ(list.VolumeSubAerial(), total);
    // Equals the volume because the density is 1.
    EXPECT_EQ(list.Tonnage(&b), total);
    EXPECT_EQ(list.Sums().VolumeSubAerial, total);
    EXPECT_EQ(list.Tonnage(&a.Material), 0);
    EXPECT_EQ(list.HasFill(), total > 0);
  }
}
