// The model's materials: the choice list, the material shown in results,
// the start of deposition (a query that leaves the materials alone), the
// checks across materials, and the stored collection.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "geometry/DataNavigate.h"
#include "tests/deposition/inputs/InputsTestSupport.h"

namespace ArrayMaterialTest {

// Appends a material with one throughput row per date, in the order given and without sorting, so
// that cases can hold rows out of order. An empty list makes a material without rows.
TMaterial& AddMaterial(TArrayMaterial& Materials, std::vector<TDateTime> Starts) {
  Materials.AddNew(0);
  // The new material is taken to be the last one in the collection.
  TMaterial& material = *Materials.GetDataArray(Materials.Count() - 1);
  for (TDateTime start : Starts) static_cast<TThroughput*>(material.Add())->StartDate = start;
  return material;
}

TEST(ArrayMaterial, ChoiceListAndTheMaterialShownInResults) {
  TArrayBeachProfile profiles;
  TArrayMaterial materials(&profiles);
  // An entry left from before shows that the list is cleared even when there are no materials to
  // put in it.
  QStringList strings{QStringLiteral("stale")};
  materials.SetStrings(&strings);
  EXPECT_TRUE(strings.isEmpty());
  // A missing list must be accepted without a crash.
  materials.SetStrings(nullptr);

  AddMaterial(materials, {}).SetDescription(QStringLiteral("Slimes"));
  materials.SetStrings(&strings);
  // With a single material the first entry repeats it instead of offering all materials, so entry
  // numbers keep the same offset of one.
  EXPECT_EQ(strings, (QStringList{QStringLiteral("1: Slimes"), QStringLiteral("1: Slimes")}));
  AddMaterial(materials, {});
  materials.SetStrings(&strings);
  // A material without a description is listed by its number alone, with no colon.
  EXPECT_EQ(strings, (QStringList{QStringLiteral("All Materials"), QStringLiteral("1: Slimes"), QStringLiteral("2")}));

  // The results page sets the chosen entry less one.
  for (const auto& [entry, material] : std::vector<std::pair<int, int>>{{0, -1}, {1, 0}, {2, 1}, {3, -1}}) {
    // Entry 0 becomes -1, no single material. Entry 3 becomes 2, which is past the two materials,
    // and must give null as well.
    materials.ResultActiveIndex = entry - 1;
    EXPECT_EQ(materials.Active(), material < 0 ? nullptr : materials.GetDataArray(material)) << entry;
  }
}

TEST(ArrayMaterial, StartDateIsTheEarliestFirstRowAndChangesNothing) {
  const TDateTime jan = EncodeDate(2024, 1, 1), feb = EncodeDate(2024, 2, 1);
  struct TCase {
    const char* Name;
    std::vector<std::vector<TDateTime>> Materials;
    TDateTime Start;  // NaN: none
  };
  const TCase cases[] = {
      {"earliest first row", {{feb}, {jan}}, jan},
      {"rows after the first are not looked at", {{feb, EncodeDate(2023, 1, 1)}, {EncodeDate(2024, 3, 1)}}, feb},
      {"a material without rows does not lower it", {{feb}, {}}, feb},
      {"a first material without rows", {{}, {feb}}, feb},
      {"no rows at all", {{}, {}}, std::nan("")},
      {"no materials", {}, std::nan("")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // No beach profiles are needed, as the start date comes from the throughput rows alone.
    TArrayMaterial materials(nullptr);
    for (const auto& starts : c.Materials) AddMaterial(materials, starts);
    const TDateTime start = materials.StartDate();
    // NaN compares unequal even to itself, so the cases without a start need a check of their own.
    if (std::isnan(c.Start))
      EXPECT_TRUE(std::isnan(start));
    else
      EXPECT_EQ(start, c.Start);
    // A material that had no rows must still have none: asking for the start may not create a
    // first row.
    for (int i = 0; i < materials.Count(); ++i)
      EXPECT_EQ(materials.GetDataArray(i)->Count(), static_cast<int>(c.Materials[static_cast<size_t>(i)].size()));
  }
}

TEST(ArrayMaterial, VerifyAcrossMaterials) {
  const TDateTime jan = EncodeDate(2024, 1, 1), feb = EncodeDate(2024, 2, 1), mar = EncodeDate(2024, 3, 1);
  // The date named is the earliest start of all the materials, 1 January in each case that warns,
  // even when the first material starts later.
  const QString differ = QStringLiteral(
      "Throughput start dates differ. Vesk TD will use this start date for all materials: 2024/01/01");
  struct TCase {
    const char* Name;
    std::vector<std::vector<TDateTime>> Materials;
    // 0 is no finding, 1 a warning and 2 an error. Verify returns it and the root node shows it as
    // its image.
    int Severity;
    QString Warning;  // empty: none
    // Position of the material that the warning leads to, counted from 0; -1 where no warning is
    // expected.
    int WarningList;
    std::vector<int> Images;  // of the material nodes
  };
  // Starts are compared with that of the first material, and only the first mismatch is reported:
  // with jan, feb, mar the warning points to material 1 and none follows for 2. No rows beside a
  // dated material counts as a mismatch, but two without rows agree. In the last case both start
  // in feb, so only the falling dates within the first material fail.
  const TCase cases[] = {
      {"one material", {{jan}}, 0, {}, -1, {0}},
      {"equal starts", {{jan}, {jan, feb}}, 0, {}, -1, {0, 0}},
      {"two starts", {{feb}, {jan}}, 1, differ, 1, {0, 0}},
      {"only the first that differs", {{jan}, {feb}, {mar}}, 1, differ, 1, {0, 0, 0}},
      {"a material without rows", {{jan}, {}}, 1, differ, 1, {0, 0}},
      {"two without rows", {{}, {}}, 0, {}, -1, {0, 0}},
      {"a failing material", {{feb, jan}, {feb}}, 2, {}, -1, {2, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TArrayMaterial materials(nullptr);
    for (const auto& starts : c.Materials) AddMaterial(materials, starts);
    TVerifyNode tree;
    EXPECT_EQ(materials.Verify(nullptr, tree), c.Severity);
    ASSERT_EQ(tree.Children.size(), 1u);
    const TVerifyNode& root = *tree.Children[0];
    EXPECT_EQ(root.Text, QStringLiteral("Materials"));
    EXPECT_EQ(root.ImageIndex, c.Severity);
    // The warning, if there is one, comes before the material nodes. This counts it, so two
    // materials make three children with a warning and two without.
    size_t next = 0;
    if (!c.Warning.isEmpty()) {
      const TVerifyNode& warning = *root.Children.at(next++);
      EXPECT_EQ(warning.Text, c.Warning);
      EXPECT_EQ(warning.ImageIndex, 1);
      EXPECT_EQ(warning.Data->DataType(), 503);
      EXPECT_EQ(warning.Data->ListData.ListIndex, c.WarningList);
    }
    ASSERT_EQ(root.Children.size(), next + c.Images.size());
    for (size_t i = 0; i < c.Images.size(); ++i) {
      const TVerifyNode& node = *root.Children[next + i];
      // Node texts count from 1, while list positions count from 0.
      EXPECT_EQ(node.Text, QStringLiteral("Material ") + QString::number(i + 1));
      EXPECT_EQ(node.ImageIndex, c.Images[i]);
      // Only a failing material carries data on its node; the others have none.
      EXPECT_EQ(static_cast<bool>(node.Data), c.Images[i] == 2);
    }
    // Checking adds no rows.
    for (int i = 0; i < materials.Count(); ++i)
      EXPECT_EQ(materials.GetDataArray(i)->Count(), static_cast<int>(c.Materials[static_cast<size_t>(i)].size()));
  }

  // A filter leaves materials out; they keep their numbers.
  TArrayMaterial materials(nullptr);
  // Equal starts keep the warning out, so the children of the root are the material nodes alone.
  for (int i = 0; i < 3; ++i) AddMaterial(materials, {jan});
  const TMaterial* second = materials.GetDataArray(1);
  TVerifyNode tree;
  // The filter answers true for the materials to be checked; a null filter, as used above, checks
  // them all.
  materials.Verify([second](TMaterial* M) { return M != second; }, tree);
  ASSERT_EQ(tree.Children[0]->Children.size(), 2u);
  // The second child is the third material: numbers come from the place in the collection, not
  // from the place among the nodes.
  EXPECT_EQ(tree.Children[0]->Children[1]->Text, QStringLiteral("Material 3"));
}

TEST(ArrayMaterial, CycloneBeachAndProfilesInUse) {
  TArrayBeachProfile profiles;
  // The order matters for the last checks: general at 0, cyclone at 1 and another general at 2.
  for (int type : {bplGeneral, bplCyclone, bplGeneral}) profiles.AddNew(type);
  TArrayMaterial materials(&profiles);
  TMaterial& material = AddMaterial(materials, {});
  material.CycloneDeposition = true;
  // Cyclone beach needs three things at once: an active material, cyclone deposition on and
  // cyclone embankment off. The steps below change one of them at a time.
  material.CycloneEmbankment = false;
  EXPECT_FALSE(materials.CycloneBeach());  // no rows: not active
  material.Add();
  EXPECT_TRUE(materials.CycloneBeach());
  material.CycloneEmbankment = true;
  EXPECT_FALSE(materials.CycloneBeach());

  // The material uses the first profile of each kind. With no sub-aerial profile the general one
  // at 0 takes that zone, and the second general one at 2 stays unused.
  EXPECT_TRUE(materials.HasProfile(profiles.GetDataArray(0)));
  EXPECT_TRUE(materials.HasProfile(profiles.GetDataArray(1)));
  EXPECT_FALSE(materials.HasProfile(profiles.GetDataArray(2)));
}

TEST(ArrayMaterial, StoredCollection) {
  TArrayBeachProfile profiles;
  TArrayMaterial materials(&profiles);
  materials.FillOption = mfoSeries;
  AddMaterial(materials, {EncodeDate(2024, 1, 1)});
  AddMaterial(materials, {});
  // This choice has no place in the bytes expected below, so it is not part of the stored record.
  materials.ResultActiveIndex = 1;
  const TFileVersion version = TFileVersion::Create();
  // The fill option, then the array: count, changed byte, and each material
  // after its type byte 0.
  TBytes expected;
  // The changed byte is 1 because materials were added to the collection.
  expected.Add(uint8_t{mfoSeries}).Add(int32_t{2}).Add(uint8_t{1});
  for (int i = 0; i < 2; ++i)
    expected.Add(uint8_t{0}).Append(
        StoredBytes([&](TStream& s) { materials.GetDataArray(i)->StreamData(rwWrite, version, s, nullptr); }));
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { materials.StreamData(rwWrite, version, s, nullptr); });
  EXPECT_EQ(bytes, expected.Bytes);

  TArrayMaterial read(&profiles);
  // Set before reading, so the check at the end shows that the read leaves the choice as it was.
  read.ResultActiveIndex = 1;
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, version, stream, nullptr);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(read.FillOption, mfoSeries);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.GetDataArray(0)->Count(), 1);
  // Reading makes the first material the active one, independently of the choice for the results.
  EXPECT_EQ(read.ActiveIndex(), 0);
  EXPECT_EQ(read.ResultActiveIndex, 1);

  // The fill option is stored from 1.12; older files read as mfoMax.
  for (int minor : {11, 12}) {
    const TFileVersion old = TFileVersion::Create(1, minor);
    // The same materials are written in the older layout, so the two versions differ at the front
    // only by what the gate leaves out.
    const std::vector<uint8_t> oldBytes =
        StoredBytes([&](TStream& s) { materials.StreamData(rwWrite, old, s, nullptr); });
    TArrayMaterial oldRead(&profiles);
    TMemoryStream oldStream(oldBytes);
    oldRead.StreamData(rwRead, old, oldStream, nullptr);
    // Stopping exactly at the end shows that reader and writer agree on whether the option byte is
    // there.
    EXPECT_EQ(oldStream.Position(), oldStream.Size()) << minor;
    EXPECT_EQ(oldRead.FillOption, minor >= 12 ? mfoSeries : mfoMax) << minor;
    // Without the option the record opens with the count, whose lowest byte comes first: two
    // materials give 2.
    EXPECT_EQ(oldBytes[0], minor >= 12 ? uint8_t{mfoSeries} : uint8_t{2}) << minor;  // the option or the count
  }
  std::vector<uint8_t> damaged = bytes;
  // In the current layout byte 0 is the fill option, and 4 is not a value the reader accepts. It
  // must raise a read error instead of keeping an option that does not exist.
  damaged[0] = 4;
  TMemoryStream damagedStream(damaged);
  EXPECT_THROW(read.StreamData(rwRead, version, damagedStream, nullptr), EReadError);
}

}  // namespace ArrayMaterialTest
