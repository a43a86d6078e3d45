// Vector lists, the vector sequence and the array of vector lists: the
// questions the run and the pond control ask of a list, the sequence's
// columns by run mode, its refusal of a vector it holds (also with two
// sequences over one list), its references through save and load against
// the caller's lists (and their order at 1.13 and 1.14), the pond-control
// functions, and the array's removals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Stream.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/ListDepositionVectorSlope.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/Material.h"
#include "tests/deposition/inputs/InputsTestSupport.h"

namespace VectorListTest {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The program's run data for the time of a test.
struct TModeScope {
  explicit TModeScope(TDepositionRunMode Mode) : Saved(GlobalRunData) {
    GlobalRunData = &Run;
    Run.SetRunMode(Mode);
  }
  ~TModeScope() { GlobalRunData = Saved; }
  TRunData Run;
  TRunData* Saved;
};

// A vector of a point list between Min and Max, raised to Raise.
TDepositionVectorSlope* AddVector(TListDepositionVectorSlope& List, double x, float Order, double Min, double Max,
                                  double Raise) {
  TDepositionVectorSlope* v = List.AddVectorOfKind(0);
  v->SetCoOrd(TCoOrd(x, 2 * x, Min));
  v->SetMaxElevation(static_cast<float>(Max));
  v->TargetMaxElevation = Max;
  v->SetMinElevation(static_cast<float>(Min));
  v->SetRaiseElevation(Raise);
  v->SetOrder(Order);
  return v;
}

TEST(VectorList, Queries) {
  TListDepositionVectorSlope empty(vtVectorPoint, nullptr);
  EXPECT_EQ(empty.FirstActive(), nullptr);
  EXPECT_EQ(empty.LastActive(), nullptr);
  EXPECT_EQ(empty.GetNextActive(nullptr), nullptr);
  EXPECT_EQ(empty.GetMaxOrder(), -kInfinity);
  EXPECT_EQ(empty.MaxElevation(), -kInfinity);
  EXPECT_EQ(empty.MinElevation(), kInfinity);
  EXPECT_EQ(empty.MaxRaiseElevation(), 0);
  EXPECT_EQ(empty.MinRaiseElevation(), kInfinity);
  EXPECT_FALSE(empty.ValidRaiseElevation());

  TListDepositionVectorSlope list(vtVectorPoint, nullptr);
  TDepositionVectorSlope* a = AddVector(list, 1, 3, 100, 120, 104);
  TDepositionVectorSlope* b = AddVector(list, 2, 1, 90, 130, 102.5);
  TDepositionVectorSlope* c = AddVector(list, 3, 2, 95, 110, 99);
  b->Status = vsMaxElev;
  EXPECT_EQ(list.FirstActive(), a);
  EXPECT_EQ(list.LastActive(), c);
  EXPECT_EQ(list.GetNextActive(a), c);
  EXPECT_EQ(list.GetNextActive(c), nullptr) << "an open list ends";
  list.Closed = true;
  EXPECT_EQ(list.GetNextActive(c), a) << "a closed one wraps";
  EXPECT_EQ(list.DepositionActiveCount(), 2);
  EXPECT_EQ(list.GetMaxOrder(), 3);
  EXPECT_EQ(list.MaxElevation(), 130);
  EXPECT_EQ(list.MinElevation(), 90);
  EXPECT_EQ(list.MaxRaiseElevation(), 104) << "b is no longer valid";
  EXPECT_EQ(list.MinRaiseElevation(), 99);
  EXPECT_TRUE(list.RaiseElevationsChanged()) << "vectors without records";
  list.SetEnabled(false);
  EXPECT_FALSE(a->Enabled() || b->Enabled() || c->Enabled());
  EXPECT_EQ(list.FirstActive(), nullptr);

  // One counter over the lists: 0, 1, then 2, 3, 4.
  TListDepositionVectorSlope two(vtVectorPoint, nullptr), none(vtVectorPoint, nullptr), three(vtVectorPoint, nullptr);
  for (int i = 0; i < 2; ++i) two.AddVectorOfKind(0);
  for (int i = 0; i < 3; ++i) three.AddVectorOfKind(0);
  TListDepositionVectors run;
  run.Lists = {&two, &none, &three};
  run.SetVectorID();
  EXPECT_EQ(two.Vector(1)->ID, 1);
  EXPECT_EQ(three.Vector(0)->ID, 2);
  EXPECT_EQ(three.Vector(2)->ID, 4);
}

// The plain list's form: count, each vector's own form, from 1.23 Enabled.
TEST(VectorList, StoredLayoutAtItsGate) {
  class TPointList : public TListDepositionVector {
   public:
    std::unique_ptr<TData> NewData() override { return std::make_unique<TDepositionVectorSlope>(); }
  };
  for (int minor : {22, 23}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TPointList list;
    list.Add(std::make_unique<TDepositionVectorSlope>());
    static_cast<TDepositionVectorSlope*>(list.BaseData())->SetOrder(2);
    list.SetEnabled(false);
    TMemoryStream stream;
    list.StreamData(rwWrite, version, stream, nullptr, nullptr, nullptr);
    TMemoryStream one;
    list.BaseData()->StreamData(rwWrite, version, one, nullptr, nullptr, nullptr);
    TBytes expected;
    expected.Add(int32_t{1}).Append(one.Bytes());
    if (minor >= 23) expected.Add(uint8_t{0});
    EXPECT_EQ(stream.Bytes(), expected.Bytes) << minor;
    stream.SetPosition(0);
    TPointList back;
    back.StreamData(rwRead, version, stream, nullptr, nullptr, nullptr);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Enabled(), minor < 23) << "an older file keeps the list enabled";
    EXPECT_EQ(back.BaseData()->Order(), 2);
  }
}

TEST(VectorSequence, ColumnsByRunModeAndEdits) {
  TListDepositionVectorSlope list(vtVectorPoint, nullptr);
  TDepositionVectorSlope* v = AddVector(list, 10, 2, 100, 120, 100);
  TDepositionVectorsList sequence;
  ASSERT_NE(sequence.Add(v), nullptr);
  EXPECT_EQ(sequence.BaseData()->Elevation(), 100) << "the vector's start elevation";
  struct TCase {
    TDepositionRunMode Mode;
    QStringList Headings;
    QString Text;
    bool Edits;
  };
  const TCase cases[] = {
      {drmAutomatic, {"X", "Y", "Order"}, "10\t20\t2", false},
      {drmAutomaticLift, {"X", "Y", "Order"}, "10\t20\t2", false},
      {drmManual, {"Order", "Deposition Elevation"}, "2\t100", true},
      {drmManualLift, {"Order", "Deposition Elevation"}, "2\t100", true},
      {drmCancel, {}, "", false},
  };
  for (const TCase& c : cases) {
    TModeScope scope(c.Mode);
    EXPECT_EQ(sequence.FieldHeadings(), c.Headings) << c.Mode;
    EXPECT_EQ(sequence.BaseData()->GetText(), c.Text) << c.Mode;
    EXPECT_EQ(sequence.MonitorDataChanged(), c.Mode == drmAutomatic) << c.Mode;
    sequence.StringToField(1, 1, QStringLiteral("107.5"));
    EXPECT_EQ(sequence.BaseData()->Elevation(), c.Edits ? 107.5 : 100) << c.Mode;
    if (c.Edits) {
      EXPECT_EQ(v->NodeCoOrd.z, 107.5) << "the vector's node moves";
      EXPECT_FALSE(sequence.FieldToString(1, 1).isEmpty());
      sequence.BaseData()->SetElevation(100);
    }
    sequence.StringToField(1, 0, QStringLiteral("9"));
    sequence.StringToField(2, 1, QStringLiteral("9"));
    EXPECT_EQ(v->Order(), 2);
  }
  sequence.BaseData()->SetElevation(120);
  EXPECT_TRUE(sequence.BaseData()->Raised());
}

TEST(VectorSequence, RefusesAVectorItHolds) {
  TListDepositionVectorSlope list(vtVectorPoint, nullptr);
  TDepositionVectorSlope* v = AddVector(list, 1, 1, 100, 120, 100);
  // A new project refuses it at once, not only after a first save or load.
  TArrayDepositionVector array(nullptr);
  EXPECT_NE(array.AddVector(v), nullptr);
  EXPECT_EQ(array.AddVector(v), nullptr);
  array.AddVectors(list);
  EXPECT_EQ(array.VectorSequence->Count(), 1);
  // A whole list joins in its order, the held vector skipped; leaving, it
  // takes only its own entries.
  TDepositionVectorSlope* w = AddVector(list, 2, 2, 100, 120, 100);
  TDepositionVectorSlope* x = AddVector(list, 3, 3, 100, 120, 100);
  TListDepositionVectorSlope other(vtVectorPoint, nullptr);
  TDepositionVectorSlope* y = AddVector(other, 4, 4, 100, 120, 100);
  array.AddVector(y);
  array.AddVectors(list);
  ASSERT_EQ(array.VectorSequence->Count(), 4);
  EXPECT_EQ(array.VectorSequence->Entry(2)->Vector(), w);
  EXPECT_EQ(array.VectorSequence->Entry(3)->Vector(), x);
  array.RemoveVectors(&list);
  ASSERT_EQ(array.VectorSequence->Count(), 1);
  EXPECT_EQ(array.VectorSequence->Entry(0)->Vector(), y);
  // Lists handed over together join once each vector, in the order first
  // met, whatever repeats among them.
  array.VectorSequence->AddVectorLists({&list, &other, &list});
  ASSERT_EQ(array.VectorSequence->Count(), 4);
  EXPECT_EQ(array.VectorSequence->Entry(0)->Vector(), y);
  EXPECT_EQ(array.VectorSequence->Entry(1)->Vector(), v);
  EXPECT_EQ(array.VectorSequence->Entry(2)->Vector(), w);
  EXPECT_EQ(array.VectorSequence->Entry(3)->Vector(), x);
  array.VectorSequence->RemoveVectorLists({&other, &list});
  EXPECT_EQ(array.VectorSequence->Count(), 0);
}

// Two sequences over the same vectors, their passes interleaved: what one
// sequence's pass asked about a vector tells another sequence nothing, nor
// a later pass of the same one.
TEST(VectorSequence, PassesOfTwoSequencesStayApart) {
  TListDepositionVectorSlope list(vtVectorPoint, nullptr);
  TDepositionVectorSlope* v = AddVector(list, 1, 1, 100, 120, 100);
  TDepositionVectorSlope* w = AddVector(list, 2, 2, 100, 120, 100);
  TDepositionVectorsList a, b;
  a.AddVectorLists({&list});
  b.Add(w);
  // Leaving a, the vectors are still b's to take in, w once.
  a.RemoveVectorLists({&list});
  b.AddVectorLists({&list});
  ASSERT_EQ(a.Count(), 0);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Entry(0)->Vector(), w);
  EXPECT_EQ(b.Entry(1)->Vector(), v);
  // Taking them in, b left a's entries alone; a takes them back in list
  // order.
  a.AddVectorLists({&list});
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.Entry(0)->Vector(), v);
  EXPECT_EQ(a.Entry(1)->Vector(), w);
  // A list b no longer holds leaves b as it was.
  TListDepositionVectorSlope other(vtVectorPoint, nullptr);
  AddVector(other, 3, 3, 100, 120, 100);
  b.RemoveVectorLists({&other});
  EXPECT_EQ(b.Count(), 2);
  b.RemoveVectorLists({&list});
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(a.Count(), 2);
  // The list-of-lists form takes every vector as often as it is handed.
  TDepositionVectorsList all(false, ltNone);
  all.AddVectorLists({&list, &list});
  ASSERT_EQ(all.Count(), 4);
  EXPECT_EQ(all.Entry(2)->Vector(), v);
}

TEST(VectorSequence, Walks) {
  TMaterial m1(nullptr), m2(nullptr);
  TListDepositionVectorSlope list(vtVectorPoint, nullptr);
  TDepositionVectorsList sequence;
  EXPECT_TRUE(sequence.Sequential()) << "an empty sequence";
  EXPECT_EQ(sequence.MaxOrder(), 0);
  for (float order : {1.f, 2.f, 4.f}) sequence.Add(AddVector(list, order, order, 100, 120, 100));
  EXPECT_FALSE(sequence.Sequential());
  list.Vector(2)->SetOrder(3);
  EXPECT_TRUE(sequence.Sequential());
  EXPECT_EQ(sequence.MaxOrder(), 3);
  EXPECT_FALSE(sequence.MultiMaterial());
  list.Vector(0)->SetMaterial(&m1);
  list.Vector(1)->SetMaterial(&m1);
  EXPECT_TRUE(sequence.MultiMaterial()) << "one without a material";
  list.Vector(2)->SetMaterial(&m1);
  EXPECT_FALSE(sequence.MultiMaterial());
  list.Vector(2)->SetMaterial(&m2);
  EXPECT_TRUE(sequence.MultiMaterial());
  sequence.RemoveVector(list.Vector(1));
  EXPECT_EQ(sequence.Count(), 2);
  EXPECT_FALSE(sequence.Sequential());
}

// Saved against lines + paths + points (1.14 on) or lines + points (1.13):
// the same bytes name different lists.
TEST(VectorSequence, ReferencesThroughSaveAndLoad) {
  TListDepositionVectorSlope line(vtVectorBoundary, nullptr), paths(vtVectorPoint, nullptr),
      points(vtVectorPoint, nullptr);
  AddVector(line, 1, 1, 100, 120, 100);
  AddVector(paths, 2, 2, 100, 120, 100);
  TDepositionVectorSlope* p = AddVector(points, 3, 3, 100, 120, 100);
  AddVector(points, 4, 4, 100, 120, 100);
  TListDepositionVectorSlope other(vtVectorPoint, nullptr);
  TDepositionVectorSlope* stray = AddVector(other, 5, 5, 100, 120, 100);
  TDepositionVectorsList sequence;
  sequence.Add(points.Vector(1));
  sequence.Add(stray);
  sequence.Add(line.Vector(0));
  points.Vector(1)->SetManualElevation(111.5f);
  stray->SetManualElevation(99);
  const std::vector<TListDepositionVector*> with = {&line, &paths, &points};
  const std::vector<TListDepositionVector*> without = {&line, &points};
  TMemoryStream stream;
  sequence.StreamData(with, rwWrite, TFileVersion::Create(1, 14), stream);
  // Count; per entry the manual elevation, the list index, the record
  // number (0.0, -1 and 0 for a vector in none of the lists: written as the
  // entry without a vector it reads back as).
  TBytes expected;
  expected.Add(int32_t{3});
  expected.Add(111.5).Add(int32_t{2}).Add(int32_t{2});
  expected.Add(0.0).Add(int32_t{-1}).Add(int32_t{0});
  expected.Add(100.0).Add(int32_t{0}).Add(int32_t{1});
  EXPECT_EQ(stream.Bytes(), expected.Bytes);

  points.Vector(1)->SetManualElevation(0);
  stream.SetPosition(0);
  TDepositionVectorsList back;
  back.StreamData(with, rwRead, TFileVersion::Create(1, 14), stream);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Entry(0)->Vector(), points.Vector(1));
  EXPECT_EQ(points.Vector(1)->ManualElevation(), 111.5f) << "the stored elevation, not the start";
  EXPECT_EQ(back.Entry(1)->Vector(), nullptr);
  EXPECT_TRUE(std::isnan(back.Entry(1)->Elevation()));
  EXPECT_EQ(back.Entry(2)->Vector(), line.Vector(0));
  // Written again, what was read gives the same bytes.
  TMemoryStream again;
  back.StreamData(with, rwWrite, TFileVersion::Create(1, 14), again);
  EXPECT_EQ(again.Bytes(), expected.Bytes);
  // Read as 1.13 against lines + points, index 2 names no list.
  stream.SetPosition(0);
  TDepositionVectorsList old;
  old.StreamData(without, rwRead, TFileVersion::Create(1, 13), stream);
  EXPECT_EQ(old.Entry(0)->Vector(), nullptr);
  EXPECT_EQ(old.Entry(2)->Vector(), line.Vector(0));
  // Index 1 at 1.13 is the point list.
  TDepositionVectorsList first;
  first.Add(p);
  TMemoryStream older;
  first.StreamData(without, rwWrite, TFileVersion::Create(1, 13), older);
  EXPECT_EQ(older.Bytes(), TBytes().Add(int32_t{1}).Add(100.0).Add(int32_t{1}).Add(int32_t{1}).Bytes);
  // A damaged count is refused before anything is added.
  TMemoryStream damaged(TBytes().Add(int32_t{1000}).Bytes);
  TDepositionVectorsList refused;
  EXPECT_THROW(refused.StreamData(with, rwRead, TFileVersion::Create(1, 27), damaged), EReadError);
  EXPECT_EQ(refused.Count(), 0);
}

TEST(PondControl, MeanMaximumMinimum) {
  TListDepositionVectorSlope a(vtVectorPoint, nullptr), b(vtVectorPoint, nullptr), idle(vtVectorPoint, nullptr);
  AddVector(a, 1, 1, 100, 120, 104);
  AddVector(a, 2, 1, 100, 120, 100);  // at its minimum: not counted in the mean
  TDepositionVectorSlope* top = AddVector(b, 3, 1, 100, 120, 120);
  top->Status = vsMaxElev;  // counted in the mean, not valid
  AddVector(b, 4, 1, 100, 120, 102.5);
  AddVector(idle, 5, 1, 100, 120, 130);
  idle.Vector(0)->Status = vsBuried;
  EXPECT_TRUE(std::isnan(MeanRaiseElevationOfVectorLists({&idle, nullptr})));
  EXPECT_TRUE(std::isnan(MaxRaiseElevationOfVectorLists({&idle})));
  EXPECT_EQ(MaxRaiseElevationOfVectorLists({&b}), 102.5);
  const std::vector<TListDepositionVector*> lists = {&a, nullptr, &b, &idle};
  EXPECT_TRUE(VectorListsHaveValidRaiseElevation(lists));
  EXPECT_DOUBLE_EQ(MeanRaiseElevationOfVectorLists(lists), (104 + 120 + 102.5) / 3);
  EXPECT_EQ(MaxRaiseElevationOfVectorLists(lists), 104);
  EXPECT_EQ(MinRaiseElevationOfVectorLists(lists), 100);
}

TEST(ArrayDepositionVector, Removals) {
  TArrayDepositionVector array(nullptr);
  std::vector<TListDepositionVectorSlope*> lists;
  for (int i = 0; i < 4; ++i) {
    lists.push_back(array.Add(i == 0 ? vtVectorBoundary : vtVectorPoint));
    array.AddVector(AddVector(*lists.back(), i, 1, 100, 120, 100));
  }
  EXPECT_EQ(array.ActiveVectors(), lists[0]);
  array.RemoveInvalidVectors([&](TListDepositionVector* List) { return List != lists[0] && List != lists[1]; });
  ASSERT_EQ(array.Count(), 2);
  EXPECT_EQ(array.Vectors(0), lists[2]);
  EXPECT_EQ(array.Vectors(1), lists[3]);
  EXPECT_EQ(array.VectorSequence->Count(), 2) << "no entry keeps a freed vector";
  // An entry that lost its vector goes with RemoveVector (nullptr) alone.
  array.VectorSequence->Add(static_cast<TObject*>(nullptr));
  array.RemoveVector(nullptr);
  EXPECT_EQ(array.VectorSequence->Count(), 2);
  array.RemoveAll();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.VectorSequence->Count(), 0);
  EXPECT_EQ(array.ActiveIndex(), -1);
  EXPECT_EQ(array.ActiveVectors(), nullptr);
  // A list re-created from the array's type byte is a slope list of it.
  auto made = array.CreateList(vtVectorBoundary);
  EXPECT_EQ(static_cast<TListDepositionVectorSlope*>(made.get())->VectorType(), vtVectorBoundary);
}

}  // namespace VectorListTest
