// The fill result of a vector: zone fills from a node run, beach heads and
// lengths from its zones, output columns with their number patterns, and the
// stored record at each file version that changed it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/inputs/ElevationPond.h"
#include "deposition/inputs/Material.h"
#include "tests/core/LocaleScope.h"
#include "tests/deposition/inputs/InputsTestSupport.h"

namespace VectorFillTest {

// Stands for a beach head or length that a record does not have. It is unequal even to itself, so
// the checks go through isnan or the same helper below.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TFileVersion V(int Minor) { return TFileVersion::Create(1, Minor); }

// Two materials; the second has densities 1.6 (cyclone), 1.4, 1.2 and sends
// 20 % underflow to the beach.
struct TModel {
  // The first material keeps its default densities. Later tests count on 1 t/m3 for its sub-aerial
  // fill: 1 m3 weighs 1 t and 5 m3 weigh 5 t.
  TModel() {
    Materials.AddNew(0);
    Materials.AddNew(0);
    Second().CycloneDensity = 1.6;
    Second().SubAerialDensity = 1.4;
    Second().SubAqueousDensity = 1.2;
    Second().CycloneDeposition = true;
    Second().CycloneEmbankment = false;
    Second().SetUnderflowPercent(20);
    Second().SetDescription(QStringLiteral("Slimes"));
  }
  TMaterial& First() const { return *Materials.GetDataArray(0); }
  TMaterial& Second() const { return *Materials.GetDataArray(1); }
  // Declared before Materials, which is given its address, so it is built first and destroyed
  // last.
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
};

// The record reports a zone's StartElevation as its beach head and its EndChainage as its beach
// length.
TBeachData* AddZone(TComplexBeachData& Zones, TProfileType Type, double StartElevation, double EndChainage) {
  TBeachData* zone = Zones.Add();
  zone->ProfileType = Type;
  zone->StartElevation = StartElevation;
  zone->EndChainage = EndChainage;
  return zone;
}

// Six different values follow from one base, so a field stored or copied in the wrong place shows
// up. Base 30, for instance, gives a cut volume of 31 and an AreaSlopeModel of 35.
void SetFill(TFillData& Fill, double Base) {
  Fill.Fill.Volume = Base;
  Fill.Cut.Volume = Base + 1;
  Fill.Fill.AreaPlan = Base + 2;
  Fill.Cut.AreaPlan = Base + 3;
  Fill.AreaSlopeBase = Base + 4;
  Fill.AreaSlopeModel = Base + 5;
}

// The record of the fixture: embankment 3, one sub-aqueous zone (head 95,
// length 250), area 0.5, raise 2.5, fill time 12.345, at (100, 200, 105),
// the second material, fills 10, 20 and 30, vector 7.
void Fixture(TVectorFill& Fill, const TModel& Model) {
  Fill.SetEmbankmentIndex(3);
  auto zones = std::make_unique<TComplexBeachData>();
  AddZone(*zones, btGeneral, 95, 250);
  // The record takes the zones over here and the local pointer is empty afterwards, so they have
  // to be added before this call.
  Fill.SetComplexBeachData(std::move(zones));
  Fill.Area = 0.5;
  Fill.ElevRaise = 2.5;
  Fill.FillTime = 12.345;
  Fill.VectorCoOrd = TCoOrd(100, 200, 105);
  // The record refers to the model's material without owning it, so the model must outlive the
  // record.
  Fill.SetMaterial(&Model.Second());
  SetFill(Fill.FillCyclone, 10);
  SetFill(Fill.FillSubAerial, 20);
  SetFill(Fill.FillSubAqueous, 30);
  Fill.VectorID = 7;
}

// The stored form of a TFillData: fill volume, cut volume, fill plan area,
// cut plan area, then from 1.10 the two slope areas.
void FillBytes(TBytes& Bytes, double Base, int Minor) {
  // Four Doubles make 32 bytes before 1.10, six make 48 from then on.
  Bytes.Add(Base).Add(Base + 1).Add(Base + 2).Add(Base + 3);
  if (Minor >= 10) Bytes.Add(Base + 4).Add(Base + 5);
}

// The fixture's stored record at 1.Minor, field by field: embankment index
// (1.1), a retired count written 0 (1.1 to 1.17), the beach-zone flag and
// zones (1.9: count, presence byte, zone byte, end chainage, start
// elevation), area, raise, fill time, x, y, z, the beach head (before 1.18),
// the material position, the cyclone flag and fill (1.12), the vector
// identifier (1.22), the sub-aerial and sub-aqueous fills.
std::vector<uint8_t> Expected(int Minor) {
  // The braced types fix each field's width. At 1.0 the record is 124 bytes: six Doubles (48), the
  // beach head (8), the material position (4) and two fills of 32. At 1.27 it is 228, with 23
  // bytes for the zones and 49 for the cyclone flag and fill.
  TBytes b;
  if (Minor >= 1) b.Add(int32_t{3});
  if (Minor >= 1 && Minor < 18) b.Add(int32_t{0});
  if (Minor >= 9) b.Add(uint8_t{1}).Add(int32_t{1}).Add(uint8_t{1}).Add(uint8_t{btGeneral}).Add(250.0).Add(95.0);
  b.Add(0.5).Add(2.5).Add(12.345).Add(100.0).Add(200.0).Add(105.0);
  // Before 1.9 no zones are stored, but the record still has them.
  if (Minor < 18) b.Add(95.0);
  // Positions count from 0, so 1 is the second material.
  b.Add(int32_t{1});
  if (Minor >= 12) {
    b.Add(uint8_t{1});
    FillBytes(b, 10, Minor);
  }
  // The identifier sits between the cyclone fill and the other two fills, not at the end, so a
  // reader that misses it would take every later field from the wrong bytes.
  if (Minor >= 22) b.Add(int32_t{7});
  FillBytes(b, 20, Minor);
  FillBytes(b, 30, Minor);
  return b.Bytes;
}

}  // namespace VectorFillTest

using namespace VectorFillTest;

TEST(VectorFill, MadeFromTheVectorsData) {
  TModel model;
  TVectorData data;
  data.VectorID = 4;
  data.EmbankmentIndex = 2;
  data.ElevRaise = 1.5;
  data.VectorCoOrd = TCoOrd(1, 2, 3);
  data.Material = &model.Second();
  data.Materials = &model.Materials;
  data.Pond = std::make_shared<TElevationPond>(std::vector<TColor>{0xFFFF00, 0x800000});
  const TVectorFill fill(data);
  EXPECT_EQ(fill.VectorID, 4);
  EXPECT_EQ(fill.EmbankmentIndex(), 2);
  EXPECT_EQ(fill.ElevRaise, 1.5);
  EXPECT_EQ(fill.VectorCoOrd.z, 3);
  EXPECT_EQ(fill.Material(), &model.Second());
  EXPECT_EQ(fill.Materials, &model.Materials);
  EXPECT_EQ(fill.Pond, data.Pond);
  // No fill has been assigned yet; the record already counts as a cyclone beach with the second
  // material, which has CycloneDeposition on.
  EXPECT_TRUE(fill.CycloneBeach());
  EXPECT_TRUE(fill.VectorAssigned());

  // A record made from nothing has vector 0 but embankment -1. Reading a file from before 1.22
  // gives vector -1 instead, so the two cases can be told apart.
  const TVectorFill empty;
  EXPECT_EQ(empty.VectorID, 0);
  EXPECT_EQ(empty.EmbankmentIndex(), -1);
  EXPECT_EQ(empty.ComplexBeachData(), nullptr);
  EXPECT_FALSE(empty.HasFill());
  EXPECT_FALSE(empty.CycloneBeach());
}

TEST(VectorFill, AssignFillTakesTwoOrThreeZones) {
  TVectorFill fill;
  // A value set beforehand shows whether two results leave the cyclone fill alone or overwrite it.
  SetFill(fill.FillCyclone, 5);
  const auto results = [](std::initializer_list<double> Volumes) {
    std::vector<TFillResult> r;
    for (double v : Volumes) {
      TFillResult& result = r.emplace_back();
      // Initialise has to come first, as the next line writes through Data. The vector does not
      // free that data, hence the FreeFillResultData calls further down.
      result.Initialise();
      SetFill(*result.Data, v);
    }
    return r;
  };
  // Two results are taken as sub-aerial then sub-aqueous; with three, the cyclone comes first and
  // the others move up one place. The volume after two is 5 + 20 + 30 = 55.
  std::vector<TFillResult> two = results({20, 30});
  fill.AssignFill(two);
  EXPECT_EQ(fill.VolumeCyclone(), 5) << "two results leave the cyclone fill";
  EXPECT_EQ(fill.VolumeSubAerial(), 20);
  EXPECT_EQ(fill.VolumeSubAqueous(), 30);
  EXPECT_EQ(fill.FillSubAerial.AreaSlopeBase, 0) << "Assign copies cut and fill, not the slope areas";
  EXPECT_EQ(fill.Volume(), 55);
  std::vector<TFillResult> three = results({1, 2, 3});
  fill.AssignFill(three);
  EXPECT_EQ(fill.VolumeCyclone(), 1);
  EXPECT_EQ(fill.VolumeSubAerial(), 2);
  EXPECT_EQ(fill.VolumeSubAqueous(), 3);
  EXPECT_TRUE(fill.HasFill());
  // AssignFill copies the values and leaves the results with the caller, so they can be freed
  // while the record is still in use.
  FillDataArray::FreeFillResultData(two);
  FillDataArray::FreeFillResultData(three);

  fill.FillTime = 4;
  fill.MaterialFill.Add();
  auto zones = std::make_unique<TComplexBeachData>();
  AddZone(*zones, btSubAerial, 100, 50);
  fill.SetComplexBeachData(std::move(zones));
  // Reset keeps the zone object but sets its type back to btNone. The search for a sub-aerial zone
  // then finds none, and the beach head is absent although the list still has one entry.
  fill.Reset();
  EXPECT_EQ(fill.FillTime, 0);
  EXPECT_FALSE(fill.HasFill());
  EXPECT_EQ(fill.MaterialFill.Count(), 0);
  ASSERT_EQ(fill.ComplexBeachData()->Count(), 1) << "the zones stay, initialised";
  EXPECT_EQ(fill.ComplexBeachData()->BeachData[0]->ProfileType, btNone);
  EXPECT_TRUE(std::isnan(fill.BeachHeadSubAerial()));
}

TEST(VectorFill, BeachHeadsAndLengthsOfTheZones) {
  struct TCase {
    const char* Name;
    std::vector<std::tuple<TProfileType, double, double>> Zones;  // type, head, length
    bool Absent;                                                   // an empty entry first
    double Cyclone, SubAerial, SubAqueous, Head, SubAqueousLength;
  };
  // The overall head is that of the first zone present in each case: 95 behind an empty entry, 110
  // of three zones, 104 of two sub-aerial ones. A second zone of the same type is ignored, so 101
  // never appears.
  const TCase cases[] = {
      {"no zones", {}, false, NaN, NaN, NaN, NaN, NaN},
      {"only sub-aqueous", {{btGeneral, 95, 250}}, true, NaN, NaN, 95, 95, 250},
      {"three zones", {{btCyclone, 110, 100}, {btSubAerial, 105, 600}, {btGeneral, 100, 700}}, false, 110, 105, 100,
       110, 700},
      {"first of a kind", {{btSubAerial, 104, 80}, {btSubAerial, 101, 90}}, false, NaN, 104, NaN, 104, NaN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectorFill fill;
    // Without zones the record keeps a null zone pointer, so the first case covers null and not an
    // empty list.
    if (!c.Zones.empty()) {
      auto zones = std::make_unique<TComplexBeachData>();
      // Puts a null entry at the front, which the searches must step over without reading it.
      if (c.Absent) zones->BeachData.emplace_back();
      for (const auto& [type, head, length] : c.Zones) AddZone(*zones, type, head, length);
      fill.SetComplexBeachData(std::move(zones));
    }
    // Treats two absent values as equal, which == would not. EXPECT_PRED2 prints both values when
    // they differ.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_PRED2(same, fill.BeachHeadCyclone(), c.Cyclone);
    EXPECT_PRED2(same, fill.BeachHeadSubAerial(), c.SubAerial);
    EXPECT_PRED2(same, fill.BeachHeadSubAqueous(), c.SubAqueous);
    EXPECT_PRED2(same, fill.GetBeachHeadElevation(), c.Head);
    EXPECT_PRED2(same, fill.BeachLengthSubAqueous(), c.SubAqueousLength);
  }
}

TEST(VectorFill, ColumnTexts) {
  // The first character is the decimal separator. A comma here makes a pattern that ignored the
  // locale fail on every text with decimals.
  const TLocaleScope locale(QLatin1Char(','), QLatin1Char('.'));
  TModel model;
  TVectorFill fill;
  Fixture(fill, model);
  // An unset index is printed as -1, whereas a negative raise further down gives an empty text.
  fill.SetEmbankmentIndex(-1);
  // By hand: 10, 20 and 30 m3 at 1.6, 1.4 and 1.2 t/m3 make 16, 28 and 36 t.
  fill.MaterialFill.Add()->Add(std::make_unique<TMaterialFill>(true, 10, 20, 30, &model.Second()));
  // The second pass adds 1 m3 of the first material, weighing 1 t, so that totals over all
  // materials differ from those of the second alone: 21 m3 sub-aerial against 20, and 81 t against
  // 80.
  fill.MaterialFill.Add()->Add(std::make_unique<TMaterialFill>(false, 0, 1, 0, &model.First()));
  struct TCase {
    TVectorFillOutputOption Option;
    const TMaterial* Material;
    const char* Text;
  };
  // A null material asks for the total over all materials, a given one for its share alone. The
  // first material has no sub-aqueous fill, and its zero is printed as an empty text, not 0,00.
  const TCase cases[] = {
      {vfooEmbankmentIndex, nullptr, "-1"},
      {vfooCycloneVolume, &model.Second(), "10,00"},
      {vfooSubAerialVolume, nullptr, "21,00"},
      {vfooSubAqueousVolume, &model.First(), ""},
      {vfooVolume, &model.Second(), "60,00"},
      {vfooCycloneTonnage, &model.Second(), "16,00"},
      {vfooSubAerialTonnage, nullptr, "29,00"},
      {vfooSubAqueousTonnage, nullptr, "36,00"},
      {vfooTonnage, nullptr, "81,00"},
      {vfooTonnage, &model.First(), "1,00"},
      {vfooFillTime, nullptr, "12,3"},
      {vfooElevRaise, nullptr, "2,50"},
      {vfooXCoOrd, nullptr, "100,00"},
      {vfooZCoOrd, nullptr, "105,00"},
      {vfooBeachHeadElevation, nullptr, "95,00"},
      {vfooCycloneBeachHead, nullptr, ""},
      {vfooSubAerialBeachHead, nullptr, ""},
      {vfooSubAqueousBeachHead, nullptr, "95,00"},
      {vfooSubAqueousBeachLength, nullptr, "250,00"},
      {vfooCycloneBeachLength, nullptr, ""},
      {vfooPercentUnderflow, &model.Second(), "20,00"},  // 16 of 80 t
      {vfooPercentUnderflow, nullptr, "19,75"},          // 16 of 81 t
      {vfooPondVolume, nullptr, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(fill.DataString(c.Option, c.Material), QString::fromLatin1(c.Text)) << int(c.Option);
  // The name is that of the record's own material, so a null argument does not blank it.
  EXPECT_EQ(fill.DataString(vfooMaterial, nullptr), QStringLiteral("Slimes"));
  EXPECT_NEAR(fill.PercentUnderflow(&model.Second()), 20, 1e-12);
  EXPECT_NEAR(fill.PercentUnderflow(nullptr), 16.0 / 81 * 100, 1e-12);
  EXPECT_NEAR(fill.UnderflowPercent(), 20, 1e-12);
  // The underflow the cycloned record calls for: 80 t x 20 % of all 81 t.
  EXPECT_NEAR(fill.UnderflowPercentRequired(), 16.0 / 81 * 100, 1e-12);

  // Zero, negative and absent values.
  fill.FillTime = 0;
  // Not only zero but also a negative raise gives an empty text.
  fill.ElevRaise = -1;
  fill.VectorCoOrd = TCoOrd(100, 0, 5);
  EXPECT_EQ(fill.DataString(vfooFillTime, nullptr), QString());
  EXPECT_EQ(fill.DataString(vfooElevRaise, nullptr), QString());
  TVectorFillOutput output;
  output.Options = {vfooXCoOrd, vfooYCoOrd, vfooZCoOrd};
  // The empty y keeps its place between two tabs, so the columns after it stay under their
  // headings.
  EXPECT_EQ(fill.GetText(QLatin1Char('\t'), output, nullptr), QStringLiteral("100,00\t\t5,00"));
  EXPECT_EQ(fill.GetTextArray(output, nullptr), (QStringList{"100,00", "", "5,00"}));
  output.Options.clear();
  EXPECT_EQ(fill.GetText(QLatin1Char('\t'), output, nullptr), QString());
  fill.MaterialFill.Clear();
  EXPECT_EQ(fill.DataString(vfooVolume, nullptr), QString()) << "volumes come from the material split";
  // With no passes the total tonnage is zero; the percentage must come out as 0 and not as the NaN
  // of 0 / 0.
  EXPECT_EQ(fill.PercentUnderflow(nullptr), 0);
}

TEST(VectorFill, StoredRecordAtEachVersion) {
  TModel model;
  TVectorFill fill;
  Fixture(fill, model);
  // The versions lie on both sides of each change to the record: 0 and 1, 8 and 9, 11 and 12, 17
  // and 18, 21 and 22. The slope areas of 1.10 come in between 9 and 11.
  for (int minor : {0, 1, 8, 9, 11, 12, 17, 18, 21, 22, 27}) {
    SCOPED_TRACE(minor);
    TMemoryStream stream;
    fill.WriteData(V(minor), stream, &model.Materials);
    EXPECT_EQ(stream.Bytes(), Expected(minor));

    stream.SetPosition(0);
    TVectorFill read;
    // Set beforehand so that a file without a cyclone fill, before 1.12, can be seen to leave the
    // field untouched.
    SetFill(read.FillCyclone, 99);
    read.ReadData(V(minor), stream, &model.Materials);
    // Reading must end exactly at the last byte; a field skipped or read twice would leave the
    // position elsewhere, even if the values checked below happened to agree.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(read.EmbankmentIndex(), minor >= 1 ? 3 : -1);
    EXPECT_EQ(read.ComplexBeachData() != nullptr, minor >= 9);
    // Before 1.9 the file does hold the beach head, 95, but there is no zone to carry it, so it is
    // read past and the head stays absent.
    if (minor >= 9)
      EXPECT_EQ(read.GetBeachHeadElevation(), 95);
    else
      EXPECT_TRUE(std::isnan(read.GetBeachHeadElevation()));
    EXPECT_EQ(read.Area, 0.5);
    EXPECT_EQ(read.ElevRaise, 2.5);
    EXPECT_EQ(read.FillTime, 12.345);
    EXPECT_EQ(read.VectorCoOrd.y, 200);
    EXPECT_EQ(read.Material(), &model.Second());
    EXPECT_EQ(read.Materials, &model.Materials);
    EXPECT_EQ(read.VolumeCyclone(), minor >= 12 ? 10 : 99) << "a file without it keeps the cyclone fill";
    EXPECT_EQ(read.VectorID, minor >= 22 ? 7 : -1);
    EXPECT_EQ(read.VolumeSubAerial(), 20);
    // The sub-aqueous fill has base 30, so its AreaSlopeModel is 30 + 5 = 35 once 1.10 stores it.
    EXPECT_EQ(read.FillSubAqueous.AreaSlopeModel, minor >= 10 ? 35 : 0);
  }
}

TEST(VectorFill, StoredMaterialOutsideTheArray) {
  TModel model;
  // A material that is not in the array has no position, so it can only be stored as -1.
  TMaterial stranger(nullptr);
  TVectorFill fill;
  fill.SetMaterial(&stranger);
  TMemoryStream stream;
  fill.WriteData(V(27), stream, &model.Materials);
  // Embankment index, beach-zone flag, six Doubles, then the position.
  const std::vector<uint8_t>& bytes = stream.Bytes();
  int32_t position = 0;
  // The position starts at byte 4 + 1 + 48 = 53. No zones are set, so the flag is followed by no
  // zone data. The bytes are copied because an int32_t at that offset need not be aligned.
  std::memcpy(&position, bytes.data() + 4 + 1 + 6 * 8, 4);
  EXPECT_EQ(position, -1);
  stream.SetPosition(0);
  TVectorFill read;
  // The record starts with a material, so the null afterwards shows that reading -1 clears it and
  // does not just leave it alone.
  read.SetMaterial(&model.First());
  read.ReadData(V(27), stream, &model.Materials);
  EXPECT_EQ(read.Material(), nullptr);
}

TEST(VectorFill, ReadsWhatOlderProgramsWroteAndRefusesDamage) {
  TModel model;
  // A 1.17 record whose retired list holds two 16-byte records.
  TBytes old;
  old.Add(int32_t{5}).Add(int32_t{2});
  // Four Doubles fill the 32 bytes of the two retired records. They must be skipped by the count;
  // the checks on the later fields fail if the reader stops at the wrong place.
  for (int i = 0; i < 4; ++i) old.Add(double(i));
  old.Add(uint8_t{0});                                             // no beach zones
  old.Add(0.0).Add(1.0).Add(2.0).Add(3.0).Add(4.0).Add(5.0).Add(101.0);  // ... beach head
  // At 1.17 the cyclone flag is stored, and with 0 no cyclone fill follows it, so the sub-aerial
  // fill comes next.
  old.Add(int32_t{0}).Add(uint8_t{0});                             // first material, no cyclone fill
  FillBytes(old, 20, 17);
  FillBytes(old, 30, 17);
  TMemoryStream stream(old.Bytes);
  TVectorFill read;
  read.ReadData(V(17), stream, &model.Materials);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(read.EmbankmentIndex(), 5);
  EXPECT_EQ(read.VectorCoOrd.z, 5);
  EXPECT_EQ(read.Material(), &model.First());
  EXPECT_EQ(read.VolumeSubAqueous(), 30);
  EXPECT_EQ(read.VectorID, -1);

  struct TDamage {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int Minor;
  };
  // A count of 1000 would need 16,000 bytes where none are left. The flag may only be 0 or 1. The
  // last case ends after the first of the six Doubles.
  const TDamage damaged[] = {
      {"retired count beyond the stream", TBytes().Add(int32_t{0}).Add(int32_t{1000}).Bytes, 17},
      {"negative retired count", TBytes().Add(int32_t{0}).Add(int32_t{-1}).Bytes, 17},
      {"beach-zone flag 2", TBytes().Add(int32_t{0}).Add(uint8_t{2}).Bytes, 27},
      {"cut short", TBytes().Add(int32_t{0}).Add(uint8_t{0}).Add(1.0).Bytes, 27},
  };
  for (const TDamage& d : damaged) {
    SCOPED_TRACE(d.Name);
    TMemoryStream bad(d.Bytes);
    TVectorFill target;
    EXPECT_THROW(target.ReadData(V(d.Minor), bad, &model.Materials), EReadError);
  }
}

TEST(VectorFill, TheSequenceFillBooksItsSharesInTheRecord) {
  // One vector of the cycloned material: 10, 20 and 30 m3 weigh 16, 28 and
  // 36 t; at 40 t/d the sequence takes 2 days and books one pass.
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  TModel model;
  // Add returns the row as a more general type, so it is cast to set the date and the rate. The
  // row starts on the day the sequence starts and so covers it from the beginning.
  auto* row = static_cast<TThroughput*>(model.Second().Add());
  row->StartDate = EncodeDate(2024, 1, 1);
  row->Throughput = 40;
  TVectorData data;
  data.Material = &model.Second();
  data.Materials = &model.Materials;
  TVectorFill fill(data);
  SetFill(fill.FillCyclone, 10);
  SetFill(fill.FillSubAerial, 20);
  SetFill(fill.FillSubAqueous, 30);
  EXPECT_EQ(fill.DataString(vfooTonnage, nullptr), QString()) << "empty until the sequence fill has run";
  // The solver gets the record through its ISequenceFillVector side and books the shares back into
  // it, so the record must stay alive during the call.
  std::vector<ISequenceFillVector*> vectors{&fill};
  // 80 t at 40 t/d make 2 days.
  EXPECT_DOUBLE_EQ(SolveSequenceFill(EncodeDate(2024, 1, 1), nullptr, vectors, model.Materials), 2);
  ASSERT_EQ(fill.MaterialFill.Count(), 1);
  EXPECT_EQ(fill.DataString(vfooCycloneTonnage, &model.Second()), QStringLiteral("16.00"));
  EXPECT_EQ(fill.DataString(vfooTonnage, nullptr), QStringLiteral("80.00"));
  EXPECT_EQ(fill.DataString(vfooVolume, nullptr), QStringLiteral("60.00"));
  EXPECT_EQ(fill.DataString(vfooPercentUnderflow, nullptr), QStringLiteral("20.00"));
  // With a single material the whole 80 t is the cycloned one, so the required share is the plain
  // 20 %, not the 19.75 % found when 1 t of another material was added.
  EXPECT_NEAR(fill.UnderflowPercentRequired(), 20, 1e-12);

  // Books a second pass directly, without the solver: 5 m3 of the first material at 1 t/m3 are the
  // 5 t checked below. Reset then has to drop both passes.
  fill.AddRateFill({{false, 0, 5, 0, &model.First()}});
  ASSERT_EQ(fill.MaterialFill.Count(), 2);
  EXPECT_DOUBLE_EQ(fill.TonnageSubAerial(&model.First()), 5);
  fill.Reset();
  EXPECT_EQ(fill.MaterialFill.Count(), 0);
}
