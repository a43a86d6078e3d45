// The sequence fill: the worked cases (one material, a rate change, a sink
// taken over, an embankment ending a pass, ties), schedules that have not
// started, vectors no material can fill, the earliest full embankment, and
// random sequences that must conserve every tonne discharged.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "deposition/geometry/SequenceFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"

namespace SequenceFillTest {

constexpr TDateTime Start = 45000;

// A vector fill result as the sequence fill sees it; it keeps each pass's
// shares.
class TTestVector final : public ISequenceFillVector {
 public:
  TTestVector(TMaterial* AMaterial, double ASubAerial, int AEmbankment = -1, double ACyclone = 0,
              double ASubAqueous = 0)
      : Cyclone(ACyclone), SubAerial(ASubAerial), SubAqueous(ASubAqueous), Own(AMaterial), Embankment(AEmbankment) {}
  double VolumeCyclone() const override { return Cyclone; }
  double VolumeSubAerial() const override { return SubAerial; }
  double VolumeSubAqueous() const override { return SubAqueous; }
  TMaterial* Material() const override { return Own; }
  int EmbankmentIndex() const override { return Embankment; }
  void AddRateFill(std::vector<TMaterialShare> Shares) override { Rates.push_back(std::move(Shares)); }

  // Summed over the passes, for one material (all with nullptr).
  double Volume(const TMaterial* Material = nullptr) const {
    double sum = 0;
    for (const auto& rate : Rates)
      for (const TMaterialShare& s : rate)
        if (!Material || s.Material == Material) sum += s.VolumeCyclone + s.VolumeSubAerial + s.VolumeSubAqueous;
    return sum;
  }

  double Cyclone, SubAerial, SubAqueous;
  TMaterial* Own;
  int Embankment;
  std::vector<std::vector<TMaterialShare>> Rates;
};

struct TSequence {
  // A material of density 1 with (day from Start, rate) rows.
  TMaterial* AddMaterial(std::vector<std::pair<double, double>> Rows) {
    auto* material = dynamic_cast<TMaterial*>(Materials.AddNew(0));
    for (const auto& [day, rate] : Rows) {
      auto* row = static_cast<TThroughput*>(material->Add());
      row->StartDate = Start + day;
      row->Throughput = rate;
    }
    return material;
  }
  // Underflow to an embankment at cyclone density 1.
  static void Cycloned(TMaterial* Material, double Percent) {
    Material->CycloneDeposition = true;
    Material->CycloneEmbankment = true;
    Material->SetUnderflowPercent(Percent);
  }
  TTestVector& AddVector(TMaterial* Material, double SubAerial, int Embankment = -1) {
    Vectors.push_back(std::make_unique<TTestVector>(Material, SubAerial, Embankment));
    return *Vectors.back();
  }
  // An embankment of one stage.
  TListFillEmbankment& AddEmbankment(double Volume, double Allocated = 0) {
    TListFillEmbankment* list = Embankments.Add(Embankments.Count());
    list->Add()->Fill->Fill.Volume = Volume;
    list->AllocatedVolume = Allocated;
    return *list;
  }
  double Solve() {
    std::vector<ISequenceFillVector*> vectors;
    for (const auto& v : Vectors) vectors.push_back(v.get());
    return SolveSequenceFill(Start, &Embankments, vectors, Materials);
  }

  TArrayMaterial Materials{nullptr};
  TArrayEmbankmentFill Embankments;
  std::vector<std::unique_ptr<TTestVector>> Vectors;
};

TEST(SequenceFill, OneMaterialAndARateChange) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Rows;
    double FillTime;
    std::vector<double> Fractions;  // of each vector's volume per pass
  };
  const TCase cases[] = {
      {"10 t/d throughout", {{0, 10}}, 10, {1}},
      {"10 t/d, 20 t/d from day 5", {{0, 10}, {5, 20}}, 7.5, {0.5, 0.5}},
      // The rows start before the sequence.
      {"the second row already in force", {{-30, 1}, {-1, 20}}, 5, {1}},
  };
  for (const TCase& c : cases) {
    TSequence sequence;
    TMaterial* material = sequence.AddMaterial(c.Rows);
    TTestVector& a = sequence.AddVector(material, 60);
    TTestVector& b = sequence.AddVector(material, 40);
    EXPECT_DOUBLE_EQ(sequence.Solve(), c.FillTime) << c.Name;
    for (const TTestVector* v : {&a, &b}) {
      ASSERT_EQ(v->Rates.size(), c.Fractions.size()) << c.Name;
      for (std::size_t p = 0; p < c.Fractions.size(); ++p) {
        ASSERT_EQ(v->Rates[p].size(), 1u);
        EXPECT_EQ(v->Rates[p][0].Material, material);
        EXPECT_NEAR(v->Rates[p][0].VolumeSubAerial, c.Fractions[p] * v->SubAerial, 1e-12) << c.Name;
      }
    }
  }
}

TEST(SequenceFill, TheFasterMaterialTakesOverAndTiesShareByThroughput) {
  // A: 100 t at 10 t/d; B: 50 t at 2 t/d. A is the source; T 12.5; half of
  // B's vectors is filled by A. A deposits 125 t, B 25 t.
  TSequence sequence;
  TMaterial* a = sequence.AddMaterial({{0, 10}});
  TMaterial* b = sequence.AddMaterial({{0, 2}});
  TTestVector& av = sequence.AddVector(a, 100);
  TTestVector& bv = sequence.AddVector(b, 30);
  TTestVector& bw = sequence.AddVector(b, 20);
  EXPECT_DOUBLE_EQ(sequence.Solve(), 12.5);
  ASSERT_EQ(bv.Rates.size(), 1u);
  ASSERT_EQ(bv.Rates[0].size(), 2u);  // B's own share, then A's
  EXPECT_EQ(bv.Rates[0][0].Material, b);
  EXPECT_DOUBLE_EQ(bv.Rates[0][0].VolumeSubAerial, 15);
  EXPECT_EQ(bv.Rates[0][1].Material, a);
  EXPECT_DOUBLE_EQ(bv.Rates[0][1].VolumeSubAerial, 15);
  EXPECT_DOUBLE_EQ(av.Volume(a) + bv.Volume(a) + bw.Volume(a), 125);
  EXPECT_DOUBLE_EQ(bv.Volume(b) + bw.Volume(b), 25);

  // C ties with A (50 t at 5 t/d): both are sources, sharing B's taken-over
  // volume 2 : 1.
  TSequence ties;
  TMaterial* ta = ties.AddMaterial({{0, 10}});
  TMaterial* tb = ties.AddMaterial({{0, 2}});
  TMaterial* tc = ties.AddMaterial({{0, 5}});
  ties.AddVector(ta, 100);
  TTestVector& tbv = ties.AddVector(tb, 50);
  ties.AddVector(tc, 50);
  const double time = ties.Solve();
  // Sources 15 t/d for 150 t of their own and x of B's 50: 15T = 150 + 50x,
  // 2T = 50(1 - x): T = 200 / 17.
  EXPECT_NEAR(time, 200.0 / 17, 1e-12);
  ASSERT_EQ(tbv.Rates[0].size(), 3u);
  EXPECT_NEAR(tbv.Rates[0][1].VolumeSubAerial, 2 * tbv.Rates[0][2].VolumeSubAerial, 1e-12);
  EXPECT_EQ(tbv.Rates[0][1].Material, ta);
  EXPECT_EQ(tbv.Rates[0][2].Material, tc);
}

TEST(SequenceFill, ASinkThatWouldFinishFirstFillsAlone) {
  // A (10 t at 10 t/d) is the source; C (1000 t at 1 t/d) keeps everyone
  // busy for about 49 days, far beyond the 2 days B (20 t at 10 t/d) needs:
  // a common finish would have B overfill its vectors 24 times while A
  // takes volume back from them. B fills alone until its vectors are full,
  // then helps. All three discharge to the end: 1030 t at 21 t/d.
  TSequence sequence;
  TMaterial* a = sequence.AddMaterial({{0, 10}});
  TMaterial* b = sequence.AddMaterial({{0, 10}});
  TMaterial* c = sequence.AddMaterial({{0, 1}});
  TTestVector& av = sequence.AddVector(a, 10);
  TTestVector& bv = sequence.AddVector(b, 20);
  TTestVector& cv = sequence.AddVector(c, 1000);
  const double time = sequence.Solve();
  EXPECT_NEAR(time, 1030.0 / 21, 1e-9);
  for (const TTestVector* v : {&av, &bv, &cv})
    for (const auto& rate : v->Rates)
      for (const TMaterialShare& share : rate) EXPECT_GE(share.VolumeSubAerial, 0);
  EXPECT_NEAR(av.Volume(a), 10, 1e-9);
  EXPECT_NEAR(bv.Volume(b), 20, 1e-9);
  EXPECT_NEAR(av.Volume(a) + cv.Volume(a), 10 * time, 1e-9);
  EXPECT_NEAR(bv.Volume(b) + cv.Volume(b), 10 * time, 1e-9);
  EXPECT_NEAR(cv.Volume(c), time, 1e-9);
  // B's vectors are full after 2 days: its first pass is its own.
  ASSERT_GE(bv.Rates.size(), 1u);
  EXPECT_NEAR(bv.Rates[0][0].VolumeSubAerial, 20, 1e-9);
}

TEST(SequenceFill, AnEmbankmentThatFillsEndsThePass) {
  // 160 t of beach at 20 t/d with 20 % underflow: 200 t discharged, 40 t
  // (volume 40) to the embankment over T = 10 days. The embankment takes 10
  // more: the pass ends at a quarter, 2.5 days. Then the embankment is full
  // and the 120 t left need 6 days.
  TSequence sequence;
  TMaterial* material = sequence.AddMaterial({{0, 20}});
  TSequence::Cycloned(material, 20);
  TTestVector& v = sequence.AddVector(material, 160, 0);
  TListFillEmbankment& embankment = sequence.AddEmbankment(110, 100);
  EXPECT_DOUBLE_EQ(sequence.Solve(), 8.5);
  EXPECT_NEAR(embankment.AllocatedVolume, 110, 1e-9);
  ASSERT_EQ(embankment.FillRates.Count(), 1);  // the second pass finds it full
  EXPECT_DOUBLE_EQ(embankment.FillRates.Items(0).Date, Start + 2.5);
  ASSERT_EQ(v.Rates.size(), 2u);
  EXPECT_NEAR(v.Rates[0][0].VolumeSubAerial, 40, 1e-9);
  EXPECT_NEAR(v.Rates[1][0].VolumeSubAerial, 120, 1e-9);
}

TEST(SequenceFill, ThePassEndsAtTheEarliestFullEmbankment) {
  // Two lines' embankments; the second listed fills first (at 30 % of the
  // pass), the first at 80 %.
  TSequence sequence;
  TMaterial* material = sequence.AddMaterial({{0, 20}});
  TSequence::Cycloned(material, 20);
  sequence.AddVector(material, 80, 0);
  sequence.AddVector(material, 80, 1);
  TListFillEmbankment& first = sequence.AddEmbankment(16);
  TListFillEmbankment& second = sequence.AddEmbankment(6);
  sequence.Solve();
  // 200 t over 10 days in the first pass; the second embankment (6 of 20)
  // is full after 3 days.
  ASSERT_GE(second.FillRates.Count(), 1);
  EXPECT_DOUBLE_EQ(second.FillRates.Items(0).Date, Start + 3);
  EXPECT_NEAR(second.FillRates.Items(0).Volume, 6, 1e-9);
  EXPECT_NEAR(first.FillRates.Items(0).Volume, 6, 1e-9);
  EXPECT_NEAR(first.AllocatedVolume, 16, 1e-9);
}

TEST(SequenceFill, SchedulesThatHaveNotStarted) {
  // One material starting on day 3: the sequence waits 3 days, then fills
  // in 10. Nothing is filled "at once".
  TSequence waits;
  TMaterial* late = waits.AddMaterial({{3, 10}});
  TTestVector& v = waits.AddVector(late, 100);
  EXPECT_DOUBLE_EQ(waits.Solve(), 13);
  ASSERT_EQ(v.Rates.size(), 1u);
  EXPECT_DOUBLE_EQ(v.Volume(late), 100);

  // A (100 t at 10 t/d) and B (50 t at 2 t/d from day 5): until B starts A
  // takes over B's vectors; then B takes its part. 150 t placed by
  // 10 x 40/3 + 2 x 25/3.
  TSequence mixed;
  TMaterial* a = mixed.AddMaterial({{0, 10}});
  TMaterial* b = mixed.AddMaterial({{5, 2}});
  TTestVector& av = mixed.AddVector(a, 100);
  TTestVector& bv = mixed.AddVector(b, 50);
  EXPECT_NEAR(mixed.Solve(), 40.0 / 3, 1e-12);
  EXPECT_NEAR(av.Volume(a) + bv.Volume(a), 400.0 / 3, 1e-9);
  EXPECT_NEAR(bv.Volume(b), 50.0 / 3, 1e-9);
  ASSERT_EQ(bv.Rates.size(), 2u);
  EXPECT_NEAR(bv.Rates[0][0].VolumeSubAerial, 0, 1e-12);  // B's own share before it starts
}

TEST(SequenceFill, VolumeNoMaterialWillFillIsRefused) {
  struct TCase {
    const char* Name;
    bool InactiveMaterial, NoMaterial, NaNVolume, StopsForGood;
    QString Error;
  };
  const TCase cases[] = {
      {"a material without a schedule", true, false, false, false, TMatrixRunSequenceFill::NoMaterialError},
      {"no material", false, true, false, false, TMatrixRunSequenceFill::NoMaterialError},
      {"a volume that is no number", false, false, true, false, TMatrixRunSequenceFill::VolumeError},
      {"a schedule that stops before the sequence", false, false, false, true,
       TMatrixRunSequenceFill::NoThroughputError},
  };
  for (const TCase& c : cases) {
    TSequence sequence;
    TMaterial* active = sequence.AddMaterial(c.StopsForGood ? std::vector<std::pair<double, double>>{{-10, 10}, {-1, 0}}
                                                            : std::vector<std::pair<double, double>>{{0, 10}});
    TMaterial* inactive = sequence.AddMaterial({});
    sequence.AddVector(active, 100);
    if (c.InactiveMaterial) sequence.AddVector(inactive, 5);
    if (c.NoMaterial) sequence.AddVector(nullptr, 5);
    if (c.NaNVolume) sequence.AddVector(active, std::numeric_limits<double>::quiet_NaN());
    try {
      sequence.Solve();
      FAIL() << c.Name;
    } catch (const EVesk& e) {
      EXPECT_EQ(e.Message(), c.Error) << c.Name;
    }
  }
  // Vectors of a material without a schedule that hold nothing are passed
  // over.
  TSequence empty;
  TMaterial* active = empty.AddMaterial({{0, 10}});
  empty.AddVector(active, 100);
  empty.AddVector(empty.AddMaterial({}), 0);
  EXPECT_DOUBLE_EQ(empty.Solve(), 10);
}

// What a material sends to an embankment while it fills another material's
// vectors is its own underflow: A (20 %) takes over part of B's (50 %)
// vectors, and the embankment of B's vectors receives A's underflow on the
// tonnes A places there and B's on the tonnes B places. Every tonne each
// material discharges is then on a beach or in the embankment. (Taking the
// vector material's fractions for A's share would send B's 50 % on A's
// tonnes: 50 units where A discharged only 8.9 of underflow.)
TEST(SequenceFill, AMaterialFillingAnothersVectorsSendsItsOwnUnderflow) {
  TSequence sequence;
  TMaterial* a = sequence.AddMaterial({{0, 10}});
  TMaterial* b = sequence.AddMaterial({{0, 2}});
  for (TMaterial* m : {a, b}) m->SubAerialDensity = m->SubAqueousDensity = m->CycloneDensity = 1;
  TSequence::Cycloned(a, 20);
  TSequence::Cycloned(b, 50);
  TTestVector& av = sequence.AddVector(a, 100);
  TTestVector& bv = sequence.AddVector(b, 50, 0);
  TListFillEmbankment& embankment = sequence.AddEmbankment(1000);
  // A fills its 100 t in 10 days, B its 50 t (100 t discharged) in 50: A is
  // the source. With x of B's vector filled by A: 10 T = 100 + 62.5 x
  // (A discharges 1 / 0.8 of what it places there) and 2 T = 100 (1 - x):
  // x = 32/45, T = 130/9.
  const double time = sequence.Solve();
  EXPECT_NEAR(time, 130.0 / 9, 1e-12);
  const double byA = bv.Volume(a), byB = bv.Volume(b);
  EXPECT_NEAR(byA, 50 * 32.0 / 45, 1e-9);
  EXPECT_NEAR(byB, 50 * 13.0 / 45, 1e-9);
  // A's 20 % on the tonnes it placed in B's vector, B's 50 % on its own.
  EXPECT_NEAR(embankment.AllocatedVolume, 0.25 * byA + 1.0 * byB, 1e-9);
  EXPECT_NEAR(embankment.AllocatedVolume, 70.0 / 3, 1e-9);
  EXPECT_NEAR(av.Volume(a) + byA + 0.25 * byA, 10 * time, 1e-9) << "A's discharge";
  EXPECT_NEAR(byB + byB, 2 * time, 1e-9) << "B's discharge";
}

// A full pass is one that fills every vector: a throughput change however
// close before the full date still ends the pass there, and the last part
// is filled at the new rate in a pass of its own; a change at or after the
// full date does not split the pass.
TEST(SequenceFill, AChangeJustBeforeTheFullDateEndsThePass) {
  struct TCase {
    const char* Name;
    double Change;  // day of the change to 20 t/d
    size_t Passes;
    double FillTime;
  };
  const TCase cases[] = {
      {"1e-9 days before", 10 - 1e-9, 2, 10 - 1e-9 + 1e-9 * 10 / 20},
      {"at the full date", 10, 1, 10},
      {"1e-9 days after", 10 + 1e-9, 1, 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSequence sequence;
    TMaterial* material = sequence.AddMaterial({{0, 10}, {c.Change, 20}});
    TTestVector& v = sequence.AddVector(material, 100);
    // The dates near day 45000 hold the 1e-9 days to a few 1e-12.
    EXPECT_NEAR(sequence.Solve(), c.FillTime, 1e-11);
    ASSERT_EQ(v.Rates.size(), c.Passes);
    EXPECT_NEAR(v.Volume(), 100, 1e-12);
    if (c.Passes == 2) { EXPECT_NEAR(v.Rates[1][0].VolumeSubAerial, 100 * 1e-10, 1e-10); }
  }
}

// A pass that leaves the date, the volumes and the embankments as they were
// would be repeated for ever: here a system that takes every pass back
// (each one puts the date and the volumes back at the sequence's start
// before it is made), and the fill stops with a message instead of looping.
TEST(SequenceFill, APassThatMovesNothingStopsTheFill) {
  class TTakeBack final : public TMatrixGaussElimination {
   public:
    using TMatrixGaussElimination::TMatrixGaussElimination;
    void Generate() override {
      Run->SetDate(Start);
      for (const auto& vector : *Vectors) vector->SetVectorFill(vector->VectorFill());
      TMatrixGaussElimination::Generate();
    }
    TMatrixRunSequenceFill* Run = nullptr;
    const TListVectorFillData* Vectors = nullptr;
  };
  TSequence sequence;
  TMaterial* material = sequence.AddMaterial({{0, 10}, {5, 20}});
  TTestVector vector(material, 100);
  TListVectorFillData vectors;
  vectors.push_back(std::make_unique<TVectorFillData>(&sequence.Embankments, &vector));
  TListDataMaterial materials;
  materials.AddMaterials(Start, vectors, sequence.Materials);
  TMatrixGeneratorSequenceFill generator(&materials);
  TTakeBack matrix(&generator);
  TMatrixRunSequenceFill run(Start, &sequence.Embankments, vectors, &materials, &matrix);
  matrix.Run = &run;
  matrix.Vectors = &vectors;
  try {
    run.Execute();
    FAIL() << "no error";
  } catch (const EVesk& e) {
    EXPECT_EQ(e.Message(), TMatrixRunSequenceFill::NoProgressError);
  }
  EXPECT_EQ(vector.Rates.size(), 2u) << "the pass that moved nothing is the second";
}

// The schedule's tonnes between two dates (rows in date order; nothing
// before the first row).
double Discharged(const TMaterial& Material, TDateTime From, TDateTime To) {
  double tonnes = 0;
  for (int i = 0; i < Material.Count(); ++i) {
    const double begin = std::max(From, Material.Row(i)->StartDate);
    const double end = std::min(To, i + 1 < Material.Count() ? Material.Row(i + 1)->StartDate : To);
    if (end > begin) tonnes += (end - begin) * Material.Row(i)->Throughput;
  }
  return tonnes;
}

// The beach tonnes of a share at the filling material's densities.
double BeachTonnes(const TMaterialShare& Share) {
  const TMaterial& m = *Share.Material;
  return Share.VolumeCyclone * m.BeachCycloneDensity() + Share.VolumeSubAerial * m.SubAerialDensity +
         Share.VolumeSubAqueous * m.SubAqueousDensity;
}

TEST(SequenceFill, RandomSequencesConserveEveryTonne) {
  std::mt19937_64 engine(4711);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto between = [&](double Low, double High) { return Low + (High - Low) * unit(engine); };
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    TSequence sequence;
    const int materials = 1 + run % 4;
    for (int m = 0; m < materials; ++m) {
      std::vector<std::pair<double, double>> rows;
      double day = between(-5, 10);
      const int count = 1 + static_cast<int>(unit(engine) * 3);
      for (int r = 0; r < count; ++r) {
        // The last row discharges, earlier ones may not.
        rows.emplace_back(day, r + 1 < count && unit(engine) < 0.2 ? 0 : between(1, 50));
        day += between(0.5, 15);
      }
      TMaterial* material = sequence.AddMaterial(rows);
      material->SubAerialDensity = between(1, 2);
      material->SubAqueousDensity = between(1, 2);
      material->CycloneDensity = 1.5;
      const double kind = unit(engine);
      if (kind < 0.4) {
        TSequence::Cycloned(material, between(5, 40));
        material->CycloneDensity = 1.5;
      } else if (kind < 0.6) {
        material->CycloneDeposition = true;
        material->CycloneEmbankment = false;
        material->SetUnderflowPercent(between(5, 40));
      }
    }
    for (int e = 0; e < 2; ++e) sequence.AddEmbankment(between(1, 150));
    const int vectors = 1 + static_cast<int>(unit(engine) * 8);
    for (int v = 0; v < vectors; ++v) {
      TMaterial* material = sequence.Materials.GetDataArray(static_cast<int>(unit(engine) * materials));
      const double zone = unit(engine);
      auto vector = std::make_unique<TTestVector>(material, zone < 0.3 ? 0 : between(0, 100),
                                                  static_cast<int>(unit(engine) * 3) - 1,
                                                  zone < 0.5 ? between(0, 50) : 0, zone > 0.7 ? between(0, 80) : 0);
      sequence.Vectors.push_back(std::move(vector));
    }
    const double time = sequence.Solve();
    ASSERT_TRUE(std::isfinite(time));
    ASSERT_GE(time, 0);

    double discharged = 0;
    for (int m = 0; m < materials; ++m) discharged += Discharged(*sequence.Materials.GetDataArray(m), Start, Start + time);
    double placed = 0;
    for (const auto& v : sequence.Vectors) {
      double cyclone = 0, subAerial = 0, subAqueous = 0;
      for (const auto& rate : v->Rates)
        for (const TMaterialShare& s : rate) {
          EXPECT_GE(std::min({s.VolumeCyclone, s.VolumeSubAerial, s.VolumeSubAqueous}), -1e-9);
          placed += BeachTonnes(s);
          cyclone += s.VolumeCyclone;
          subAerial += s.VolumeSubAerial;
          subAqueous += s.VolumeSubAqueous;
        }
      // Every vector is filled, zone by zone, and no more.
      EXPECT_NEAR(cyclone, v->Cyclone, 1e-9 * (1 + v->Cyclone));
      EXPECT_NEAR(subAerial, v->SubAerial, 1e-9 * (1 + v->SubAerial));
      EXPECT_NEAR(subAqueous, v->SubAqueous, 1e-9 * (1 + v->SubAqueous));
    }
    for (int e = 0; e < sequence.Embankments.Count(); ++e) {
      const TListFillEmbankment& embankment = *sequence.Embankments.GetEmbankmentFill(e);
      placed += embankment.AllocatedVolume * 1.5;
      EXPECT_LE(embankment.AllocatedVolume, embankment.MaxFillVolume() + 1e-9);
    }
    EXPECT_NEAR(placed, discharged, 1e-9 * (1 + discharged));
  }
}


// A one-material sequence is answered in closed form when its rate lasts:
// the fill time and every share must be those of the passes, bit for bit,
// and where the closed form does not hold (a rate change before the end, a
// schedule not started, a second material, an embankment, a volume that is
// no number) the answer is the passes' own, errors included.
TEST(SequenceFill, OneMaterialInClosedFormAsThePassesGiveIt) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Rows;
    bool Cyclone = false;        // a cyclone beach of 23 % underflow
    bool SecondMaterial = false; // another active material, no vectors
    bool Embankment = false;     // the vectors feed an embankment
    double Scale = 1;            // of the random volumes
    bool NaN = false;            // one volume no number
  };
  const TCase cases[] = {
      {"one rate throughout", {{0, 1234.567}}},
      {"the second row already in force", {{-30, 1}, {-1, 977.3}}},
      {"a cyclone beach", {{0, 811.1}}, true},
      {"volumes within 1e-12 of zero", {{0, 10}}, false, false, false, 1e-14},
      {"a rate change before the end", {{0, 50.5}, {40, 13.25}}},
      {"the schedule not yet started", {{3, 700}}},
      {"a second material", {{0, 700}}, false, true},
      {"an embankment fed", {{0, 700}}, true, false, true},
      {"a volume that is no number", {{0, 700}}, false, false, false, 1, true},
  };
  std::mt19937_64 engine(74);
  std::uniform_real_distribution<double> volume(0.1, 3000);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::pair<double, double>> shapes;
    for (int i = 0; i < 40; ++i) shapes.emplace_back(volume(engine) * c.Scale, i % 3 == 0 ? 0 : volume(engine) * c.Scale);
    // Twin sequences: one solved as the model solves it, one by the passes.
    TSequence twins[2];
    for (TSequence& s : twins) {
      TMaterial* material = s.AddMaterial(c.Rows);
      material->SubAerialDensity = 1.4142135623730951;
      material->SubAqueousDensity = 1.2345678901234567;
      material->CycloneDensity = 1.6180339887498949;
      if (c.Cyclone) {
        material->CycloneDeposition = true;
        material->CycloneEmbankment = c.Embankment;
        material->SetUnderflowPercent(23);
      }
      if (c.SecondMaterial) s.AddMaterial({{0, 300}});
      if (c.Embankment) s.AddEmbankment(1e9);
      for (const auto& [subAerial, subAqueous] : shapes) {
        TTestVector& v = s.AddVector(material, subAerial, c.Embankment ? 0 : -1);
        v.SubAqueous = subAqueous;
        v.Cyclone = c.Cyclone ? subAerial / 7 : 0;
      }
      if (c.NaN) s.Vectors[5]->SubAqueous = std::numeric_limits<double>::quiet_NaN();
    }
    std::vector<ISequenceFillVector*> vectors[2];
    for (int t = 0; t < 2; ++t)
      for (const auto& v : twins[t].Vectors) vectors[t].push_back(v.get());
    if (c.NaN) {
      EXPECT_THROW(SolveSequenceFill(Start, &twins[0].Embankments, vectors[0], twins[0].Materials), EVesk);
      EXPECT_THROW(SolveSequenceFillPasses(Start, &twins[1].Embankments, vectors[1], twins[1].Materials), EVesk);
      continue;
    }
    const double days = SolveSequenceFill(Start, &twins[0].Embankments, vectors[0], twins[0].Materials);
    const double passes = SolveSequenceFillPasses(Start, &twins[1].Embankments, vectors[1], twins[1].Materials);
    EXPECT_EQ(std::bit_cast<uint64_t>(days), std::bit_cast<uint64_t>(passes)) << days << " " << passes;
    for (size_t i = 0; i < shapes.size(); ++i) {
      const auto& ours = twins[0].Vectors[i]->Rates;
      const auto& theirs = twins[1].Vectors[i]->Rates;
      ASSERT_EQ(ours.size(), theirs.size()) << i;
      for (size_t p = 0; p < ours.size(); ++p) {
        ASSERT_EQ(ours[p].size(), theirs[p].size());
        for (size_t k = 0; k < ours[p].size(); ++k) {
          const TMaterialShare &a = ours[p][k], &b = theirs[p][k];
          EXPECT_EQ(a.CycloneBeach, b.CycloneBeach);
          EXPECT_EQ(twins[0].Materials.Position(a.Material), twins[1].Materials.Position(b.Material));
          EXPECT_EQ(std::bit_cast<uint64_t>(a.VolumeCyclone), std::bit_cast<uint64_t>(b.VolumeCyclone));
          EXPECT_EQ(std::bit_cast<uint64_t>(a.VolumeSubAerial), std::bit_cast<uint64_t>(b.VolumeSubAerial));
          EXPECT_EQ(std::bit_cast<uint64_t>(a.VolumeSubAqueous), std::bit_cast<uint64_t>(b.VolumeSubAqueous));
        }
      }
    }
    if (c.Embankment) {
      EXPECT_EQ(twins[0].Embankments.GetEmbankmentFill(0)->AllocatedVolume,
                twins[1].Embankments.GetEmbankmentFill(0)->AllocatedVolume);
    }
  }
}

}  // namespace SequenceFillTest
