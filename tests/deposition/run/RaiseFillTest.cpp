// One raise and its sequences: dates, fill times, totals and rates of rise
// against hand calculations, the beach and elevation statistics, the fill
// records and their stored form, and the material records kept one per
// material whatever a file holds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "deposition/inputs/DateData.h"
#include "tests/core/SettingsFixture.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"

using namespace RaiseFillTesting;

namespace RaiseFillTest {

class RaiseFill : public SettingsFolderTest {};

}  // namespace RaiseFillTest

using namespace RaiseFillTest;

TEST_F(RaiseFill, DatesAndRatesByHand) {
  // One material of density rho discharging Q tonnes a day from day D:
  // every sequence takes rho V / Q days, the sequences of a raise follow
  // each other and the next raise starts where the last one ended.
  struct TCase {
    const char* Name;
    double Density, Rate, FirstDay;
    // Raises of sequences of (volume, rise) vector fills.
    std::vector<std::vector<std::vector<std::pair<double, double>>>> Raises;
  };
  const TCase cases[] = {
      {"three raises of two sequences",
       1.6,
       2000,
       3,
       {{{{5000, 2.0}, {3000, 1.5}}, {{2500, 0.5}}},
        {{{10000, 1.25}}, {{1000, 3.0}, {1000, 0.25}}},
        {{{4000, 1.0}}, {{6000, 1.75}}}}},
      {"small volumes, fractional days", 1.35, 700, 0, {{{{10, 0.1}}, {{7, 0.05}, {3, 0.2}}}}},
  };
  for (const TCase& c : cases) {
    TRaiseModel model;
    TMaterial* material = model.AddMaterial(c.Density, {{c.FirstDay, c.Rate}});
    TListRaiseFill list(&model.Embankments, &model.Materials);
    for (const auto& raiseRows : c.Raises) {
      auto* raise = static_cast<TRaiseFill*>(list.Add());
      for (const auto& sequenceRows : raiseRows) {
        std::vector<TFillShape> shapes;
        for (const auto& [volume, height] : sequenceRows) shapes.push_back({volume, height});
        raise->SequenceFillArray.push_back(model.Sequence(material, shapes));
      }
    }
    list.RunFill();

    TDateTime date = Start + c.FirstDay;
    double cumulativeVolume = 0;
    for (size_t r = 0; r < c.Raises.size(); ++r) {
      const TRaiseFill& raise = *list.Raise(int(r));
      EXPECT_NEAR(raise.StartDate(), date, 1e-9) << c.Name << " raise " << r;
      double days = 0, volume = 0, height = 0;
      for (size_t s = 0; s < c.Raises[r].size(); ++s) {
        double sequenceVolume = 0;
        for (const auto& [v, h] : c.Raises[r][s]) {
          sequenceVolume += v;
          height = std::max(height, h);
        }
        const double sequenceDays = c.Density * sequenceVolume / c.Rate;
        EXPECT_NEAR(raise.SequenceFillArray[s]->FillTime(), sequenceDays, 1e-9) << c.Name << " " << r << "/" << s;
        days += sequenceDays;
        volume += sequenceVolume;
      }
      cumulativeVolume += volume;
      date += days;
      EXPECT_NEAR(raise.EndDate, date, 1e-9) << c.Name << " raise " << r;
      EXPECT_NEAR(raise.SequenceMaxEndDate(), date, 1e-9) << c.Name << " raise " << r;
      EXPECT_NEAR(raise.FillTime(), days, 1e-9) << c.Name;
      EXPECT_NEAR(raise.TotalFill.FillTime, days, 1e-9) << c.Name;
      EXPECT_NEAR(raise.TotalVolume(), volume, 1e-6) << c.Name;
      EXPECT_NEAR(raise.TotalTonnage(), c.Density * volume, 1e-6) << c.Name;
      EXPECT_NEAR(raise.VolumeCumlative(), cumulativeVolume, 1e-6) << c.Name;
      EXPECT_NEAR(raise.TonnageCumulative(), c.Density * cumulativeVolume, 1e-6) << c.Name;
      EXPECT_NEAR(raise.Volume(), volume, 1e-6) << c.Name;
      EXPECT_NEAR(raise.Tonnage(), c.Density * volume, 1e-6) << c.Name;
      EXPECT_EQ(raise.TotalFill.MaxFillHeight, height) << c.Name;
      EXPECT_NEAR(raise.ROR(raise.TotalFill), height / days * 365.25, 1e-9) << c.Name;
      EXPECT_NEAR(raise.GetDataValue(ooRateOfRise), height / days * 365.25, 1e-9) << c.Name;
      // The one material's record is the total.
      const TFillRecord& own = *raise.GetMaterialFillRecord(material);
      EXPECT_NEAR(own.SubAerialVolume, volume, 1e-6) << c.Name;
      EXPECT_NEAR(own.CumulativeTonnage, raise.TonnageCumulative(), 1e-6) << c.Name;
      EXPECT_EQ(own.FillTime, raise.FillTime()) << c.Name;
    }
    EXPECT_NEAR(list.EndDate(), date, 1e-9) << c.Name;
    EXPECT_NEAR(list.Volume(0), cumulativeVolume, 1e-6) << c.Name;
    EXPECT_NEAR(list.Tonnage(1), list.Raise(0)->TonnageCumulative(), 1e-9) << c.Name;
  }
}

TEST_F(RaiseFill, RecordsPerMaterialAndTheActiveMaterial) {
  TRaiseModel model;
  // Two materials that fill their own vectors in the same time: 100 m3 at
  // 2 t/m3 and 100 t a day, 400 m3 at 1.5 t/m3 and 300 t a day, 2 days each.
  TMaterial* first = model.AddMaterial(2.0, {{0, 100}});
  TMaterial* second = model.AddMaterial(1.5, {{0, 300}});
  TListRaiseFill list(&model.Embankments, &model.Materials);
  auto* raise = static_cast<TRaiseFill*>(list.Add());
  auto sequence = model.Sequence(first, {{60, 1.0, 90, -1, 40}});
  sequence->Add(model.Fill(second, {400, 2.0, 95}));
  raise->SequenceFillArray.push_back(std::move(sequence));
  list.RunFill();
  EXPECT_NEAR(raise->FillTime(), 2, 1e-9);
  const TFillRecord& a = *raise->GetFillRecord(0);
  const TFillRecord& b = *raise->GetFillRecord(1);
  EXPECT_NEAR(a.SubAerialVolume, 60, 1e-9);
  EXPECT_NEAR(a.SubAqueousTonnage, 80, 1e-9);
  EXPECT_NEAR(a.CumulativeTonnage, 200, 1e-9);
  EXPECT_NEAR(b.SubAerialTonnage, 600, 1e-9);
  EXPECT_NEAR(b.CumulativeVolume, 400, 1e-9);
  EXPECT_EQ(a.MaxFillHeight, 2.0) << "a record's rise is the highest of the sequences it saw";
  EXPECT_NEAR(raise->TotalFill.Tonnage(), 800, 1e-9);
  EXPECT_NEAR(raise->TotalFill.Volume(), 500, 1e-9);
  EXPECT_EQ(raise->GetFillRecord(-1), &raise->TotalFill);
  EXPECT_EQ(raise->GetFillRecord(2), &raise->TotalFill);

  // The active material selects the record of the columns and the
  // statistics.
  EXPECT_EQ(raise->ActiveFillRecord(), &raise->TotalFill);
  EXPECT_EQ(raise->MaxElevation(), 95);
  model.Materials.ResultActiveIndex = 0;
  EXPECT_EQ(raise->ActiveFillRecord(), &a);
  EXPECT_EQ(raise->MaxElevation(), 90);
  EXPECT_NEAR(raise->ColumnValue(ooTotalVolume, *raise->ActiveFillRecord()), 100, 1e-9);
  // The rate of rise of a record divides by the raise's fill time.
  EXPECT_NEAR(raise->ROR(a), 2.0 / 2 * 365.25, 1e-9);
  model.Materials.ResultActiveIndex = 5;
  EXPECT_EQ(raise->ActiveFillRecord(), &raise->TotalFill);
  EXPECT_EQ(raise->GetMaterialFillRecord(nullptr), nullptr);
  EXPECT_EQ(raise->GetMaterialFillRecord(second), &b);
  EXPECT_TRUE(raise->UsesMaterial(second));
  EXPECT_EQ(raise->MaterialFillCount(), 2);

  // Another material count rebuilds the records zeroed; the same count
  // keeps them.
  raise->SetMaterials(&model.Materials);
  EXPECT_EQ(raise->GetFillRecord(0), &a);
  model.AddMaterial(1, {});
  raise->SetMaterials(&model.Materials);
  ASSERT_EQ(raise->MaterialRecordCount(), 3);
  EXPECT_EQ(raise->GetFillRecord(0)->SubAerialVolume, 0);
}

TEST_F(RaiseFill, StartDatesAndEmptyRaises) {
  TRaiseModel model;
  // The earliest first throughput date of the materials.
  model.AddMaterial(1, {{12, 5}});
  model.AddMaterial(1, {{7, 5}, {20, 6}});
  TRaiseFill raise(nullptr, &model.Embankments, &model.Materials);
  EXPECT_EQ(raise.StartDate(), Start + 7);
  EXPECT_EQ(raise.EndDate, Start + 7);
  raise.RunFill();
  // Without sequences: sums 0, statistics NaN, the start date as end date.
  EXPECT_EQ(raise.EndDate, Start + 7);
  EXPECT_EQ(raise.TotalVolume(), 0);
  EXPECT_EQ(raise.ROR(raise.TotalFill), 0);
  for (double value : {raise.MaxElevation(), raise.MinBeachHeadElevation(), raise.CycloneBeachHead(),
                       raise.SubAqueousBeachLength(), raise.PondVol(), raise.PondElevation()})
    EXPECT_TRUE(std::isnan(value));
  EXPECT_FALSE(raise.HasVolume());
  EXPECT_FALSE(raise.HasPondData());
  EXPECT_EQ(raise.GetCoOrd(), TCoOrd(0, 0, 0));

  // No materials, or materials without schedules: the current date.
  for (TArrayMaterial* materials : {static_cast<TArrayMaterial*>(nullptr), new TArrayMaterial(nullptr)}) {
    const TDateTime before = Now();
    TRaiseFill bare(nullptr, nullptr, materials);
    const TDateTime start = bare.StartDate();
    const TDateTime after = Now();
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);
    delete materials;
  }

  // A raise behind another carries its cumulative totals and end date.
  raise.TotalFill.CumulativeVolume = 123;
  raise.MaterialFill[1]->CumulativeTonnage = 45;
  raise.EndDate = Start + 30;
  TRaiseFill next(&raise, &model.Embankments, &model.Materials);
  EXPECT_EQ(next.EndDate, Start + 30);
  EXPECT_EQ(next.TotalFill.CumulativeVolume, 123);
  EXPECT_EQ(next.MaterialFill[1]->CumulativeTonnage, 45);
}

TEST(FillRecord, DerivedValuesAndStoredLayout) {
  TFillRecord record;
  record.CycloneTonnage = 1e-13;
  EXPECT_EQ(record.PercentUnderflow(), 0) << "no tonnage to speak of";
  record.CycloneTonnage = 20;
  record.SubAerialTonnage = 60;
  record.SubAqueousTonnage = 20;
  EXPECT_EQ(record.PercentUnderflow(), 20);

  // Ten Doubles: MaxFillHeight, FillTime, volumes cyclone, sub-aerial,
  // sub-aqueous, cumulative, tonnages cyclone, sub-aerial, sub-aqueous,
  // cumulative.
  record.MaxFillHeight = 1;
  record.FillTime = 2;
  record.CycloneVolume = 3;
  record.SubAerialVolume = 4;
  record.SubAqueousVolume = 5;
  record.CumulativeVolume = 6;
  record.CycloneTonnage = 7;
  record.SubAerialTonnage = 8;
  record.SubAqueousTonnage = 9;
  record.CumulativeTonnage = 10;
  QByteArray expected;
  for (double v = 1; v <= 10; ++v) expected += Raw(v);
  const QByteArray stored = Bytes([&](TStream& s) { record.WriteData(s); });
  EXPECT_EQ(stored, expected);
  TFillRecord read;
  TMemoryStream stream = StreamOf(stored);
  read.ReadData(stream);
  EXPECT_EQ(Bytes([&](TStream& s) { read.WriteData(s); }), expected);
  EXPECT_EQ(read.Volume(), 12);
  EXPECT_EQ(read.Tonnage(), 24);
}

TEST_F(RaiseFill, SequenceStatistics) {
  TRaiseModel model;
  TMaterial* material = model.AddMaterial(1, {{0, 10}});
  TMaterial* unused = model.AddMaterial(1, {{0, 10}});
  // Beach lengths run from the discharge point: each zone's own length is
  // the difference from the zone before it, at least 0.
  struct TLengths {
    const char* Name;
    std::vector<std::tuple<TProfileType, double, double>> Zones;
    double Cyclone, SubAerial, SubAqueous;
  };
  const TLengths lengths[] = {
      {"no cyclone zone", {{btSubAerial, 101, 40}, {btGeneral, 99, 65}}, NaN, 40, 25},
      {"cyclone longer than the beach", {{btCyclone, 103, 50}, {btSubAerial, 101, 40}}, 50, 0, NaN},
      {"sub-aqueous only", {{btGeneral, 98, 30}}, NaN, NaN, 30},
  };
  for (const TLengths& c : lengths) {
    auto sequence = model.Sequence(material, {{100, 1, 100, -1, 0, c.Zones}});
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_TRUE(same(sequence->CycloneBeachLength(nullptr), c.Cyclone)) << c.Name;
    EXPECT_TRUE(same(sequence->SubAerialBeachLength(nullptr), c.SubAerial)) << c.Name;
    EXPECT_TRUE(same(sequence->SubAqueousBeachLength(material), c.SubAqueous)) << c.Name;
    EXPECT_TRUE(std::isnan(sequence->SubAerialBeachLength(unused))) << c.Name << ": a material no fill uses";
  }

  // Extremes over the vector fills; the elevations count only fills that
  // hold fill, the beach heads count every fill.
  auto sequence = model.Sequence(material, {{100, 1.5, 104, 3, 0, {{btSubAerial, 105, 20}}},
                                            {50, 0.5, 98, 7, 0, {{btCyclone, 107, 5}, {btSubAerial, 104, 30}}},
                                            {0, 2.5, 110, -1, 0, {{btSubAerial, 111, 60}}}});
  EXPECT_EQ(sequence->MaxElevation(nullptr), 104);
  EXPECT_EQ(sequence->MinElevation(nullptr), 98);
  EXPECT_EQ(sequence->MaxBeachHeadElevation(nullptr), 107) << "the cyclone head comes first";
  EXPECT_EQ(sequence->MinBeachHeadElevation(nullptr), 105);
  EXPECT_EQ(sequence->SubAerialBeachHead(nullptr), 111);
  EXPECT_EQ(sequence->CycloneBeachHead(nullptr), 107);
  EXPECT_EQ(sequence->SubAerialBeachLength(nullptr), 60);
  EXPECT_EQ(sequence->MaxFillHeight(), 2.5);
  EXPECT_EQ(sequence->Volume(), 150);
  EXPECT_TRUE(sequence->HasVolume());
  EXPECT_FALSE(sequence->MaterialDeposited(material)) << "not solved yet";
  EXPECT_EQ(sequence->VectorIDText(4), "4 8");
  EXPECT_TRUE(sequence->HasEmbankmentIndex(-1));

  // Only a fill without fill: no elevation, but its zones still count.
  auto empty = model.Sequence(material, {{0, 1, 100, -1, 0, {{btSubAerial, 101, 12}}}});
  EXPECT_TRUE(std::isnan(empty->MaxElevation(nullptr)));
  EXPECT_TRUE(std::isnan(empty->MaxBeachHeadElevation(nullptr)));
  EXPECT_TRUE(std::isnan(empty->MinBeachHeadElevation(nullptr)));
  EXPECT_EQ(empty->SubAerialBeachHead(nullptr), 101);
  EXPECT_EQ(empty->SubAerialBeachLength(nullptr), 12);
  EXPECT_FALSE(empty->HasVolume());
  EXPECT_EQ(empty->VectorIDText(4), "5");

  // A sequence of nothing.
  TSequenceFill none(&model.Materials);
  EXPECT_EQ(none.Volume(), 0);
  EXPECT_EQ(none.Tonnage(), 0);
  EXPECT_EQ(none.MaxFillHeight(), 0);
  EXPECT_TRUE(std::isnan(none.SubAqueousBeachHead(nullptr)));
  none.Solve(Start, nullptr);
  EXPECT_EQ(none.FillTime(), 0);
}

TEST_F(RaiseFill, BeachStatisticsOfARaiseAreMeansOverSequences) {
  TRaiseModel model;
  TMaterial* material = model.AddMaterial(1, {{0, 10}});
  TRaiseFill raise(nullptr, nullptr, &model.Materials);
  raise.SequenceFillArray.push_back(model.Sequence(material, {{10, 1, 100, -1, 0, {{btSubAerial, 101, 30}}}}));
  raise.SequenceFillArray.push_back(model.Sequence(material, {{10, 1, 102, -1, 0, {{btSubAerial, 104, 50}}}}));
  // No sub-aerial zone: not counted in the mean.
  raise.SequenceFillArray.push_back(model.Sequence(material, {{10, 1, 96, -1, 0, {{btGeneral, 95, 10}}}}));
  EXPECT_EQ(raise.SubAerialBeachHead(), 102.5);
  EXPECT_EQ(raise.SubAerialBeachLength(), 40);
  EXPECT_EQ(raise.SubAqueousBeachHead(), 95);
  EXPECT_TRUE(std::isnan(raise.CycloneBeachHead()));
  // Elevations are extremes.
  EXPECT_EQ(raise.MaxElevation(), 102);
  EXPECT_EQ(raise.MinElevation(), 96);
  EXPECT_EQ(raise.MaxBeachHeadElevation(), 104);
  EXPECT_EQ(raise.MinBeachHeadElevation(), 95);
  // The minimum options give the same value, as do the maximum options.
  EXPECT_EQ(raise.GetDataValue(ooMinElevation), raise.GetDataValue(ooMinBeachHeadElevation));
  EXPECT_EQ(raise.GetDataValue(ooMaxElevation), raise.GetDataValue(ooMaxBeachHeadElevation));
  EXPECT_EQ(raise.GetDataValue(ooMaxDepElevation), 102);
  EXPECT_TRUE(std::isnan(raise.GetDataValue(ooNone)));
}

TEST_F(RaiseFill, StoredRaiseLayout) {
  TRaiseModel model;
  TMaterial* material = model.AddMaterial(1, {{0, 10}});
  TRaiseFill raise(nullptr, &model.Embankments, &model.Materials);
  raise.Area = 12.5;
  raise.EndDate = Start + 2;
  raise.MaterialFill[0]->SubAerialVolume = 7;
  raise.TotalFill.SubAerialVolume = 8;
  raise.SequenceFillArray.push_back(model.Sequence(material, {{10, 1, 100, 4}}));
  auto pond = std::make_unique<TResultPondData>();
  pond->Data->SetElevation(97.5);
  std::vector<std::unique_ptr<TResultPondData>> ponds;
  ponds.push_back(std::move(pond));
  raise.AddPondData(std::move(ponds));
  EXPECT_EQ(raise.PondElevation(), 97.5);

  const auto record = [](const TFillRecord& R) { return Bytes([&](TStream& s) { R.WriteData(s); }); };
  for (TFileVersion version : {TFileVersion::Create(1, 1), TFileVersion::Create(1, 19), TFileVersion::Create(1, 20),
                               TFileVersion::Create(1, 21), TFileVersion::Create(1, 27)}) {
    const QByteArray pondBlock = Bytes([&](TStream& s) { raise.PondData->WriteData(version, s); });
    // From 1.21 a pond block leads; Area, EndDate, the sequences, the
    // material records, the total, the pond block, a closing 0.
    const QByteArray expected =
        (version >= TFileVersion::Create(1, 21) ? pondBlock : QByteArray()) + Raw(12.5) + Raw(Start + 2) +
        Raw(int32_t(1)) + Bytes([&](TStream& s) { raise.SequenceFillArray[0]->Write(version, s); }) + Raw(int32_t(1)) +
        record(*raise.MaterialFill[0]) + record(raise.TotalFill) + pondBlock + QByteArray(1, 0);
    const QByteArray stored = Bytes([&](TStream& s) { raise.StreamData(rwWrite, version, s); });
    EXPECT_EQ(stored, expected) << version.ToString().toStdString();

    TRaiseFill read(nullptr, &model.Embankments, &model.Materials);
    TMemoryStream stream = StreamOf(stored);
    read.StreamData(rwRead, version, stream);
    EXPECT_EQ(stream.Position(), stream.Size()) << version.ToString().toStdString();
    EXPECT_EQ(Bytes([&](TStream& s) { read.StreamData(rwWrite, version, s); }), expected);
    EXPECT_EQ(read.SequenceFillArray[0]->FillTime(), 0) << "fill times are not stored";
    if (version >= TFileVersion::Create(1, 20)) {
      EXPECT_EQ(read.PondElevation(), 97.5);
    }
  }
  EXPECT_EQ(Bytes([&](TStream& s) { raise.SequenceFillArray[0]->Write(TFileVersion::Create(), s); }).left(4),
            Raw(int32_t(1)));

  // Damage: counts beyond the bytes, a record cut short.
  const QByteArray stored = Bytes([&](TStream& s) { raise.StreamData(rwWrite, TFileVersion::Create(), s); });
  for (qsizetype cut : {qsizetype(1), qsizetype(30), stored.size() - 20}) {
    TRaiseFill read(nullptr, &model.Embankments, &model.Materials);
    TMemoryStream stream = StreamOf(stored.left(cut));
    EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(), stream), EReadError) << cut;
    EXPECT_TRUE(read.SequenceFillArray.empty()) << "nothing half read is kept";
  }
}

TEST_F(RaiseFill, MaterialRecordsFollowTheMaterialsWhateverTheFileHolds) {
  // A raise stored over one material and read over three: one record per
  // material, the active record within them, and the recomputation books
  // every material.
  TRaiseModel one;
  TMaterial* stored = one.AddMaterial(2, {{0, 50}});
  TRaiseFill raise(nullptr, nullptr, &one.Materials);
  raise.SequenceFillArray.push_back(one.Sequence(stored, {{100, 1}}));
  raise.RunFill();
  const QByteArray bytes = Bytes([&](TStream& s) { raise.StreamData(rwWrite, TFileVersion::Create(), s); });

  TRaiseModel three;
  three.AddMaterial(2, {{0, 50}});
  three.AddMaterial(1, {});
  three.AddMaterial(1, {});
  three.Materials.ResultActiveIndex = 2;
  TRaiseFill read(nullptr, nullptr, &three.Materials);
  TMemoryStream stream = StreamOf(bytes);
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  ASSERT_EQ(read.MaterialRecordCount(), 3);
  EXPECT_EQ(read.ActiveFillRecord(), read.GetFillRecord(2));
  read.RunFill();
  EXPECT_NEAR(read.FillTime(), 4, 1e-12);
  EXPECT_NEAR(read.GetFillRecord(0)->SubAerialTonnage, 200, 1e-9);
  EXPECT_EQ(read.GetFillRecord(2)->SubAerialTonnage, 0);

  // And the other way: three records stored, one material to read them.
  const QByteArray threeRecords = Bytes([&](TStream& s) { read.StreamData(rwWrite, TFileVersion::Create(), s); });
  one.Materials.ResultActiveIndex = 0;
  TRaiseFill back(nullptr, nullptr, &one.Materials);
  TMemoryStream again = StreamOf(threeRecords);
  back.StreamData(rwRead, TFileVersion::Create(), again);
  EXPECT_EQ(back.MaterialRecordCount(), 1);
}

TEST_F(RaiseFill, ASolveThatFailsKeepsTheFillTime) {
  TRaiseModel model;
  TMaterial* material = model.AddMaterial(1, {{0, 10}});
  TMaterial* unscheduled = model.AddMaterial(1, {});
  auto sequence = model.Sequence(material, {{20, 1}});
  sequence->Solve(Start, nullptr);
  EXPECT_NEAR(sequence->FillTime(), 2, 1e-12);
  sequence->Add(model.Fill(unscheduled, {5, 1}));
  sequence->InitialiseMaterialFill();
  EXPECT_THROW(sequence->Solve(Start, nullptr), EVesk);
  EXPECT_NEAR(sequence->FillTime(), 2, 1e-12);
  // A sequence without the model's materials cannot discharge its volume.
  TSequenceFill orphan(nullptr);
  orphan.Add(model.Fill(material, {5, 1}));
  EXPECT_THROW(orphan.Solve(Start, nullptr), EVesk);
}

// The sequence makes its fills in its own store, block after block: a fill
// stays where it was made (a vector keeps it as its sequence fill) however
// many follow, and fills handed over keep their place in the order.
TEST_F(RaiseFill, SequenceFillsStayWhereTheyWereMade) {
  TRaiseModel model;
  TMaterial* material = model.AddMaterial(1, {{0, 10}});
  TSequenceFill sequence(&model.Materials);
  std::vector<TVectorFill*> made;
  for (int i = 0; i < 300; ++i) {
    if (i == 7 || i == 150) {
      made.push_back(sequence.Add(model.Fill(material, {1, 1, 100, i})));
      continue;
    }
    if (i == 40) sequence.Reserve(100);
    TVectorData data;
    data.VectorID = i;
    data.Material = material;
    data.Materials = &model.Materials;
    made.push_back(sequence.AddNew(data));
    made.back()->FillSubAerial.Fill.Volume = i + 1;
  }
  ASSERT_EQ(sequence.Count(), 300);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(sequence.Items(i), made[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(sequence.Items(i)->VectorID, i);
    EXPECT_EQ(sequence.Items(i)->Material(), material);
  }
  // Every fill takes part in the solve: 300 + 299 x 300 / 2 less the two
  // handed over (8 and 151), plus their 1 each, at 10 a day.
  sequence.Solve(Start, nullptr);
  EXPECT_NEAR(sequence.FillTime(), (300.0 * 301 / 2 - 8 - 151 + 2) / 10, 1e-9);
  EXPECT_EQ(made[299]->FillTime, sequence.FillTime());
}

// A sequence read into fails part way: it keeps the fills it had (those of
// its store and those handed over), none of the fills half read; reading
// the whole block then appends them all.
TEST_F(RaiseFill, ASequenceReadThatFailsKeepsItsFills) {
  TRaiseModel model;
  TMaterial* material = model.AddMaterial(1, {{0, 10}});
  const auto source = model.Sequence(material, {{10, 1, 101, 0}, {20, 2, 102, 1}, {30, 3, 103, 2}});
  const TFileVersion version = TFileVersion::Create();
  const QByteArray block = Bytes([&](TStream& s) { source->Write(version, s); });

  TSequenceFill sequence(&model.Materials);
  TVectorFill* handed = sequence.Add(model.Fill(material, {5, 1, 100, 9}));
  TVectorData data;
  data.VectorID = 8;
  TVectorFill* made = sequence.AddNew(data);
  for (qsizetype cut : {qsizetype(4), block.size() / 2, block.size() - 1}) {
    TMemoryStream stream = StreamOf(block.left(cut));
    EXPECT_THROW(sequence.Read(version, stream), EReadError) << cut;
    ASSERT_EQ(sequence.Count(), 2) << cut;
    EXPECT_EQ(sequence.Items(0), handed);
    EXPECT_EQ(sequence.Items(1), made);
  }
  TMemoryStream stream = StreamOf(block);
  sequence.Read(version, stream);
  ASSERT_EQ(sequence.Count(), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sequence.Items(i + 2)->VectorID, i);
    EXPECT_EQ(sequence.Items(i + 2)->FillSubAerial.Fill.Volume, 10.0 * (i + 1));
  }
  EXPECT_EQ(Bytes([&](TStream& s) { sequence.Write(version, s); }).right(block.size() - 4), block.mid(4));
}

// A recompute adds a sequence solved in closed form (one material, one share
// per fill) to the records from the sequence's own arrays; the records must
// be those the fills' splits give, bit for bit: each raise's records against
// records summed from its splits the general way, over volumes that are not
// single-precision numbers, cyclone zones, a fill without volume, a sequence
// with no volume at all, one whose rate changes before it is full (the
// passes), and a second, unscheduled material whose record stays zero.
TEST_F(RaiseFill, RecomputedRecordsAreTheSplitsSums) {
  TRaiseModel model;
  TMaterial* material = model.AddMaterial(1, {{0, 977.3}, {400, 1210.7}});
  material->SubAerialDensity = 1.4371;
  material->SubAqueousDensity = 1.2919;
  material->CycloneDensity = 1.7033;
  (void)model.AddMaterial(1.5, {});
  const auto sequence = [&](std::vector<std::array<double, 3>> Volumes, double Rise) {
    auto made = std::make_unique<TSequenceFill>(&model.Materials);
    for (const auto& [cyclone, subAerial, subAqueous] : Volumes) {
      auto fill = model.Fill(material, {subAerial, Rise, 100, -1, subAqueous});
      fill->FillCyclone.Fill.Volume = cyclone;
      made->Add(std::move(fill));
      Rise += 0.1;
    }
    return made;
  };
  TListRaiseFill list(&model.Embankments, &model.Materials);
  const std::vector<std::vector<std::vector<std::array<double, 3>>>> raises = {
      {{{0.3, 0.7, 0.1}, {1.0 / 3, 1.0 / 7, 1.0 / 11}}},
      {{{0.1, 1.0 / 3, 2.0 / 7}, {0, 0, 0}, {1e-13, 123456.789, 0.3}}, {{17.01, 0, 5e4 / 3}}},
      {{{0, 0, 0}, {0, 0, 0}}, {{0.7, 0.2, 0.1}}},
      // From about day 205 to day 500: the rate changes part way.
      {{{1e5 / 3, 2e5 / 7, 1.1e5}, {3e4 + 0.1, 0, 0}}},
      {{{2.5, 3.5, 4.5}}, {{0, 1e-7, 0.125}, {9.99, 0, 0}}},
  };
  for (const auto& sequences : raises) {
    auto* raise = static_cast<TRaiseFill*>(list.Add());
    for (const auto& volumes : sequences) raise->SequenceFillArray.push_back(sequence(volumes, 0.5));
  }
  for (int pass = 0; pass < 2; ++pass) {
    list.RunFill();
    const TRaiseFill* previous = nullptr;
    for (int r = 0; r < list.Count(); ++r) {
      const TRaiseFill& raise = *list.Raise(r);
      std::vector<TFillRecord> expected(3);
      for (int m = 0; m < 3; ++m) {
        TFillRecord& record = expected[static_cast<size_t>(m)];
        if (previous) record.AssignCumulative(*previous->GetFillRecord(m < 2 ? m : -1));
        for (const auto& s : raise.SequenceFillArray)
          record.AssignMaterialFill(m < 2 ? model.Materials.GetDataArray(m) : nullptr, *s);
      }
      for (int m = 0; m < 3; ++m) {
        const TFillRecord& got = *raise.GetFillRecord(m < 2 ? m : -1);
        const TFillRecord& want = expected[static_cast<size_t>(m)];
        const std::string where = "raise " + std::to_string(r) + ", record " + std::to_string(m);
        EXPECT_EQ(got.CycloneVolume, want.CycloneVolume) << where;
        EXPECT_EQ(got.SubAerialVolume, want.SubAerialVolume) << where;
        EXPECT_EQ(got.SubAqueousVolume, want.SubAqueousVolume) << where;
        EXPECT_EQ(got.CumulativeVolume, want.CumulativeVolume) << where;
        EXPECT_EQ(got.CycloneTonnage, want.CycloneTonnage) << where;
        EXPECT_EQ(got.SubAerialTonnage, want.SubAerialTonnage) << where;
        EXPECT_EQ(got.SubAqueousTonnage, want.SubAqueousTonnage) << where;
        EXPECT_EQ(got.CumulativeTonnage, want.CumulativeTonnage) << where;
        EXPECT_EQ(got.MaxFillHeight, want.MaxFillHeight) << where;
      }
      EXPECT_EQ(raise.GetFillRecord(1)->Volume(), 0) << r;
      previous = &raise;
    }
    EXPECT_GT(list.Raise(0)->TotalFill.CycloneTonnage, 0);
  }
}

// The solve reads each fill's volumes and material from the sequence's
// arrays; every way a fill's inputs change after a solve must reach the
// next one. Each change is made to one fill of a solved sequence, which is
// then solved again beside a sequence made afresh with the changed values.
TEST_F(RaiseFill, ASolveSeesEveryChangeToItsFills) {
  TRaiseModel model;
  TMaterial* first = model.AddMaterial(1.25, {{0, 10}});
  TMaterial* unscheduled = model.AddMaterial(2, {});
  TFillData aerial, aqueous;
  aerial.Fill.Volume = 40;
  aqueous.Fill.Volume = 4;
  const std::vector<TFillResult> nodeRun = {{0, 0, &aerial}, {0, 0, &aqueous}};
  auto source = model.Sequence(first, {{7.5, 1, 100, 3, 2.25}});
  const QByteArray stored =
      Bytes([&](TStream& s) { source->Items(0)->WriteData(TFileVersion::Create(), s, &model.Materials); });
  struct TCase {
    const char* Name;
    std::function<void(TVectorFill&)> Change;
    // The changed fill's sub-aerial and sub-aqueous volumes.
    double SubAerial, SubAqueous;
  };
  const std::vector<TCase> cases = {
      {"the node run's zone fills", [&](TVectorFill& F) { F.AssignFill(nodeRun); }, 40, 4},
      {"reset for a new run", [](TVectorFill& F) { F.Reset(); }, 0, 0},
      {"cleared", [](TVectorFill& F) { F.InitialiseData(); }, 0, 0},
      {"read from a file",
       [&](TVectorFill& F) {
         TMemoryStream stream = StreamOf(stored);
         F.ReadData(TFileVersion::Create(), stream, &model.Materials);
       },
       7.5, 2.25},
  };
  for (const TCase& c : cases) {
    auto sequence = model.Sequence(first, {{20, 1}, {8, 1, 100, -1, 2}});
    sequence->Solve(Start, nullptr);
    sequence->InitialiseMaterialFill();
    c.Change(*sequence->Items(0));
    sequence->Solve(Start, nullptr);

    auto fresh = model.Sequence(first, {{c.SubAerial, 1, 100, -1, c.SubAqueous}, {8, 1, 100, -1, 2}});
    fresh->Solve(Start, nullptr);
    EXPECT_EQ(sequence->FillTime(), fresh->FillTime()) << c.Name;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(sequence->Items(i)->MaterialFill.Volume(), fresh->Items(i)->MaterialFill.Volume()) << c.Name << i;
      EXPECT_EQ(sequence->Items(i)->MaterialFill.Tonnage(), fresh->Items(i)->MaterialFill.Tonnage()) << c.Name << i;
    }
  }
  // A fill moved to a material without a schedule: nothing can discharge
  // its volume.
  auto moved = model.Sequence(first, {{20, 1}, {8, 1}});
  moved->Solve(Start, nullptr);
  moved->InitialiseMaterialFill();
  moved->Items(1)->SetMaterial(unscheduled);
  EXPECT_THROW(moved->Solve(Start, nullptr), EVesk);
  // A fill added, and fills read, after a solve.
  auto grown = model.Sequence(first, {{20, 1}});
  grown->Solve(Start, nullptr);
  grown->InitialiseMaterialFill();
  grown->Add(model.Fill(first, {30, 1}));
  TMemoryStream stream =
      StreamOf(Bytes([&](TStream& s) { model.Sequence(first, {{50, 1}})->Write(TFileVersion::Create(), s); }));
  grown->Read(TFileVersion::Create(), stream);
  grown->Solve(Start, nullptr);
  EXPECT_EQ(grown->FillTime(), (0 + 1.25 * 20 + 1.25 * 30 + 1.25 * 50) / 10);
}

// A recompute keeps what a sequence's last solve booked only while the
// solve would book the same again: every change to what it reads besides
// the fills (the materials' densities, cyclone settings and schedules, a
// second active material, the start date) and a fill gaining beach zones
// must show in the next recompute, which is compared with a list made
// afresh and recomputed once over the changed model.
TEST_F(RaiseFill, ARecomputeSeesEveryChangeToWhatItsSolvesRead) {
  struct TCase {
    const char* Name;
    std::function<void(TMaterial& Material, TMaterial& Other)> Change;
    // Beach zones for the first fill of every raise.
    bool Zones = false;
  };
  const std::vector<TCase> cases = {
      {"nothing", [](TMaterial&, TMaterial&) {}},
      {"the sub-aerial density", [](TMaterial& M, TMaterial&) { M.SubAerialDensity = 1.9; }},
      {"the sub-aqueous density", [](TMaterial& M, TMaterial&) { M.SubAqueousDensity = 1.1; }},
      {"the cyclone density",
       [](TMaterial& M, TMaterial&) {
         M.CycloneDeposition = true;
         M.CycloneEmbankment = false;
         M.CycloneDensity = 2.2;
       }},
      {"the cyclone going to the beach",
       [](TMaterial& M, TMaterial&) {
         M.CycloneDeposition = true;
         M.CycloneEmbankment = false;
       }},
      {"the rate", [](TMaterial& M, TMaterial&) { static_cast<TThroughput*>(M.Items(0))->Throughput = 31; }},
      {"the schedule's start",
       [](TMaterial& M, TMaterial&) { static_cast<TThroughput*>(M.Items(0))->StartDate = Start - 3; }},
      {"a rate change part way",
       [](TMaterial& M, TMaterial&) {
         auto* row = static_cast<TThroughput*>(M.Add());
         row->StartDate = Start + 2;
         row->Throughput = 7;
       }},
      {"a second active material",
       [](TMaterial&, TMaterial& O) {
         auto* row = static_cast<TThroughput*>(O.Add());
         row->StartDate = Start;
         row->Throughput = 5;
       }},
      {"beach zones on a fill", [](TMaterial&, TMaterial&) {}, true},
  };
  for (const TCase& c : cases) {
    TRaiseModel model;
    TMaterial* material = model.AddMaterial(1.5, {{0, 20}});
    material->CycloneDensity = 1.7;
    TMaterial* other = model.AddMaterial(1.3, {});
    // Three raises of two sequences, all of the first material; the second
    // has no fills, and given a schedule makes every solve one of two.
    const auto make = [&] {
      auto list = std::make_unique<TListRaiseFill>(&model.Embankments, &model.Materials);
      for (int r = 0; r < 3; ++r) {
        auto* raise = static_cast<TRaiseFill*>(list->Add());
        raise->SequenceFillArray.push_back(model.Sequence(material, {{30.0 + r, 1.5, 100.0 + r}, {12, 0.5, 101, -1, 4}}));
        raise->SequenceFillArray.push_back(model.Sequence(material, {{9, 2.0 + r, 102.0 + r, -1, 1}}));
        raise->SequenceFillArray.back()->Items(0)->FillCyclone.Fill.Volume = 3;
      }
      return list;
    };
    const auto zones = [](TListRaiseFill& List) {
      for (int r = 0; r < List.Count(); ++r) {
        auto made = std::make_unique<TComplexBeachData>();
        TBeachData* zone = made->Add();
        zone->ProfileType = btSubAerial;
        zone->StartElevation = 110.0 + r;
        zone->EndChainage = 50;
        List.Raise(r)->SequenceFillArray[0]->Items(0)->SetComplexBeachData(std::move(made));
      }
    };
    const std::unique_ptr<TListRaiseFill> kept = make();
    kept->RunFill();
    kept->RunFill();
    c.Change(*material, *other);
    if (c.Zones) zones(*kept);
    kept->RunFill();
    const std::unique_ptr<TListRaiseFill> fresh = make();
    if (c.Zones) zones(*fresh);
    fresh->RunFill();
    for (int r = 0; r < 3; ++r) {
      const TRaiseFill& got = *kept->Raise(r);
      const TRaiseFill& want = *fresh->Raise(r);
      const std::string where = std::string(c.Name) + ", raise " + std::to_string(r);
      EXPECT_EQ(got.EndDate, want.EndDate) << where;
      EXPECT_EQ(got.FillTime(), want.FillTime()) << where;
      for (int m = -1; m < 2; ++m) {
        const TFillRecord& g = *got.GetFillRecord(m);
        const TFillRecord& w = *want.GetFillRecord(m);
        EXPECT_EQ(g.CumulativeTonnage, w.CumulativeTonnage) << where << " record " << m;
        EXPECT_EQ(g.CycloneTonnage, w.CycloneTonnage) << where << " record " << m;
        EXPECT_EQ(g.SubAerialTonnage, w.SubAerialTonnage) << where << " record " << m;
        EXPECT_EQ(g.SubAqueousVolume, w.SubAqueousVolume) << where << " record " << m;
        EXPECT_EQ(g.MaxFillHeight, w.MaxFillHeight) << where << " record " << m;
      }
      for (std::size_t s = 0; s < got.SequenceFillArray.size(); ++s)
        for (int f = 0; f < got.SequenceFillArray[s]->Count(); ++f) {
          const TVectorFill& g = *got.SequenceFillArray[s]->Items(f);
          const TVectorFill& w = *want.SequenceFillArray[s]->Items(f);
          EXPECT_EQ(g.FillTime, w.FillTime) << where;
          EXPECT_EQ(g.MaterialFill.Count(), w.MaterialFill.Count()) << where;
          EXPECT_EQ(g.MaterialFill.Tonnage(), w.MaterialFill.Tonnage()) << where;
          EXPECT_EQ(g.MaterialFill.TonnageCyclone(), w.MaterialFill.TonnageCyclone()) << where;
        }
      const auto [gotLeast, gotGreatest] = got.BeachHeadElevationRange();
      const auto [wantLeast, wantGreatest] = want.BeachHeadElevationRange();
      EXPECT_EQ(std::isnan(gotLeast), std::isnan(wantLeast)) << where;
      if (!std::isnan(wantLeast)) {
        EXPECT_EQ(gotLeast, wantLeast) << where;
        EXPECT_EQ(gotGreatest, wantGreatest) << where;
      }
    }
    EXPECT_EQ(kept->MaxBeachDateData()->Count(), fresh->MaxBeachDateData()->Count()) << c.Name;
  }
}
