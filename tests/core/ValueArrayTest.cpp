// Value types of a node list and the values of its items.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/ValueArray.h"

namespace ValueArrayTest {

// NaN compares unequal even to itself, so expectations that hold it go through ExpectSameValues; a
// plain comparison of two vectors would fail on matching contents.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The explicit template argument at each call fixes the stored width: Put<int32_t>(expected, 1)
// appends four bytes, Put<uint8_t>(expected, 1) one. The bytes are copied as they lie in memory,
// so T must be trivially copyable and the result follows the byte order of the machine running the
// test.
template <class T>
void Put(std::vector<uint8_t>& Bytes, T Value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&Value);
  Bytes.insert(Bytes.end(), p, p + sizeof(T));
}

std::vector<double> ValuesOf(const TValueArray& Array) {
  std::vector<double> values;
  for (int i = 0; i < Array.Count(); ++i) values.push_back(Array.GetValue(i));
  return values;
}

// An expected NaN accepts any NaN; every other value must match exactly, without tolerance, so
// expectations should be exactly representable doubles. The size assertion returns from this
// helper only, which keeps the indexing in range, while the calling test carries on.
void ExpectSameValues(const std::vector<double>& Actual, const std::vector<double>& Expected) {
  ASSERT_EQ(Actual.size(), Expected.size());
  for (size_t i = 0; i < Actual.size(); ++i) {
    if (std::isnan(Expected[i]))
      EXPECT_TRUE(std::isnan(Actual[i])) << i;
    else
      EXPECT_EQ(Actual[i], Expected[i]) << i;
  }
}


TEST(ValueTypeArray, AddsTypesWithTheirOwnShading) {
  TValueTypeArray types;
  EXPECT_FALSE(types.HasValues());
  EXPECT_TRUE(types.GetStrings().isEmpty());
  types.Add(QStringLiteral("Depth"), ValueArray::vtNone);
  types.Add(QStringLiteral("Elevation"), ValueArray::vtElevation);
  types.Add(QStringLiteral("Speed"), ValueArray::vtNone);
  EXPECT_EQ(types.Count(), 3);
  // The strings are one-based positions written as text, not the descriptors: Depth, Elevation and
  // Speed give "1", "2" and "3".
  EXPECT_EQ(types.GetStrings(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(types.GetValueType(1), ValueArray::vtElevation);
  const TIntervalShading* shading = types.GetIntervalData(0);
  ASSERT_NE(shading, nullptr);
  EXPECT_EQ(shading->Option, ioElevationDifferenceNotZero);
  EXPECT_EQ(shading->StartColour(), 0x00FFFF);
  EXPECT_EQ(shading->EndColour(), 0x008080);
  EXPECT_EQ(shading->StartElevation(), 0);
  EXPECT_EQ(shading->EndElevation(), 25);

  // Out of range: empty, vtNone, nullptr, and setting does nothing.
  for (int index : {-1, 3}) {
    EXPECT_TRUE(types.GetDescriptor(index).isEmpty());
    EXPECT_EQ(types.GetValueType(index), ValueArray::vtNone);
    EXPECT_EQ(types.GetIntervalData(index), nullptr);
    EXPECT_FALSE(types.IndexValid(index));
    types.SetDescriptor(index, QStringLiteral("x"));
  }
  types.SetDescriptor(2, QStringLiteral("Velocity"));
  EXPECT_EQ(types.GetDescriptor(2), QStringLiteral("Velocity"));
}

TEST(ValueTypeArray, ClearingOneTypeMovesTheLaterOnesDown) {
  TValueTypeArray types;
  types.Add(QStringLiteral("A"), ValueArray::vtNone);
  types.Add(QStringLiteral("B"), ValueArray::vtElevation);
  types.Add(QStringLiteral("C"), ValueArray::vtNone);
  // The addresses are taken before the removal and compared after it: a later type keeps its very
  // shading object when its index drops, so pointers to the shadings of remaining types stay
  // usable.
  TIntervalShading* b = types.GetIntervalData(1);
  TIntervalShading* c = types.GetIntervalData(2);
  types.Clear(0);
  ASSERT_EQ(types.Count(), 2);
  EXPECT_EQ(types.GetDescriptor(0), QStringLiteral("B"));
  EXPECT_EQ(types.GetDescriptor(1), QStringLiteral("C"));
  EXPECT_EQ(types.GetValueType(0), ValueArray::vtElevation);
  EXPECT_EQ(types.GetIntervalData(0), b);
  EXPECT_EQ(types.GetIntervalData(1), c);
  // Two types are left, so this clears index 1, the last one, where nothing has to move down.
  types.Clear(types.Count() - 1);
  EXPECT_EQ(types.Count(), 1);
  EXPECT_EQ(types.GetDescriptor(0), QStringLiteral("B"));
  // An index past the end removes nothing, unlike the call without an index, which removes
  // everything.
  types.Clear(5);
  EXPECT_EQ(types.Count(), 1);
  types.Clear();
  EXPECT_EQ(types.Count(), 0);
}

TEST(ValueArray, MissingValuesReadAsNaNAndCountOnlyGrows) {
  TValueArray values(nullptr);
  EXPECT_TRUE(std::isnan(values.GetValue(0)));
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) values.AddValue(v);
  EXPECT_TRUE(std::isnan(values.GetValue(-1)));
  EXPECT_TRUE(std::isnan(values.GetValue(values.Count())));
  // Index 5 equals the count, so this write is ignored rather than growing the array; only
  // AddValue and SetCount add values here.
  values.SetValue(5, 9);
  values.SetValue(-1, 9);
  // A count below the present one is ignored: 3 leaves all five values, while 7 appends two zeros.
  // Shrinking takes Clear.
  values.SetCount(3);
  EXPECT_EQ(values.Count(), 5);
  values.SetCount(7);
  ExpectSameValues(ValuesOf(values), {1, 2, 3, 4, 5, 0, 0});
  values.Clear(0);
  values.Clear(10);
  ExpectSameValues(ValuesOf(values), {2, 3, 4, 5, 0, 0});
  values.Clear();
  EXPECT_EQ(values.Count(), 0);
}

TEST(ValueArray, BindingFollowsTheTypeArraysCount) {
  TValueTypeArray four, one;
  for (const char* name : {"a", "b", "c", "d"}) four.Add(QLatin1String(name), ValueArray::vtNone);
  one.Add(QStringLiteral("a"), ValueArray::vtNone);

  TValueArray values(nullptr);
  values.AddValue(7);
  values.AddValue(8);
  // Binding fits the values to the number of types in both directions. Two values against four
  // types are padded to 7, 8, 0, 0; binding to a single type afterwards cuts them back to 7.
  values.SetValueTypeArray(&four);
  EXPECT_EQ(values.ValueTypeArray(), &four);
  ExpectSameValues(ValuesOf(values), {7, 8, 0, 0});
  values.SetValueTypeArray(&one);
  ExpectSameValues(ValuesOf(values), {7});
  // Binding the same array again changes nothing, even out of step.
  values.AddValue(9);
  values.SetValueTypeArray(&one);
  EXPECT_EQ(values.Count(), 2);

  TValueArray bound(&four);
  EXPECT_EQ(bound.Count(), 4);
}

// An item's array holds its binding in the same word as its values: the
// binding must outlast every way values come and go.
TEST(ValueArray, BindingOutlastsTheValuesComingAndGoing) {
  TValueTypeArray two, three;
  for (const char* name : {"a", "b"}) two.Add(QLatin1String(name), ValueArray::vtNone);
  for (const char* name : {"a", "b", "c"}) three.Add(QLatin1String(name), ValueArray::vtNone);
  TMemoryStream stored;
  {
    // The source is unbound, so the stream carries values alone and reading it cannot be what sets
    // a binding.
    TValueArray source(nullptr);
    source.AddValue(4);
    source.AddValue(5);
    source.StreamData(rwWrite, TFileVersion::Create(), stored);
  }
  TMemoryStream none;
  TValueArray(nullptr).StreamData(rwWrite, TFileVersion::Create(), none);

  TValueArray values(&two);
  // Bound and Values are the state expected after Apply. All steps act on the same array, each
  // starting from what the one before left, so their order matters. SetValueArray only takes the
  // count from a type array, whereas SetValueTypeArray also binds to it.
  struct TStep {
    const char* Name;
    std::function<void()> Apply;
    const TValueTypeArray* Bound;
    std::vector<double> Values;
  } steps[] = {
      {"bound with two types", [] {}, &two, {0, 0}},
      {"cleared", [&] { values.Clear(); }, &two, {}},
      {"a value added", [&] { values.AddValue(7); }, &two, {7}},
      {"the last value cleared", [&] { values.Clear(0); }, &two, {}},
      {"sized to its types", [&] { values.SetValueArray(two); }, &two, {0, 0}},
      {"two values read",
       [&] {
         // Writing left the position at the end of the stream, so it must be rewound before the
         // values can be read.
         stored.SetPosition(0);
         values.StreamData(rwRead, TFileVersion::Create(), stored);
       },
       &two, {4, 5}},
      {"bound to three types while holding values", [&] { values.SetValueTypeArray(&three); }, &three, {4, 5, 0}},
      {"no values read",
       [&] {
         none.SetPosition(0);
         values.StreamData(rwRead, TFileVersion::Create(), none);
       },
       &three, {}},
      {"bound to two types holding none", [&] { values.SetValueTypeArray(&two); }, &two, {0, 0}},
      {"unbound holding values", [&] { values.SetValueTypeArray(nullptr); }, nullptr, {0, 0}},
      {"sized to three types, still unbound", [&] { values.SetValueArray(three); }, nullptr, {0, 0, 0}},
      {"every value cleared, unbound", [&] { values.Clear(); }, nullptr, {}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Apply();
    EXPECT_EQ(values.ValueTypeArray(), step.Bound);
    ExpectSameValues(ValuesOf(values), step.Values);
  }
}

TEST(ValueArray, InterpolatesBetweenTheFirstAndLastArray) {
  TValueArray a(nullptr), b(nullptr), middle(nullptr), result(nullptr);
  a.AddValue(10);
  a.AddValue(20);
  b.AddValue(30);
  b.AddValue(NaN);
  middle.AddValue(1000);
  middle.AddValue(1000);
  result.SetCount(2);
  // Only the outer arrays count: 10 + 0.25 * (30 - 10) = 15. Going through the middle array would
  // give 505 instead, halfway from 10 to 1000. A NaN at one end makes the result NaN.
  result.Interpolate(0.25, {&a, &middle, &b});
  ExpectSameValues(ValuesOf(result), {15, NaN});
  // An empty argument leaves the values as they are.
  result.Interpolate(0.5, {});
  ExpectSameValues(ValuesOf(result), {15, NaN});
}

TEST(ValueArray, StoredLayouts) {
  TValueTypeArray types;
  types.Add(QStringLiteral("Hi"), ValueArray::vtElevation);
  types.GetIntervalData(0)->SetIntervalCount(4);
  TMemoryStream stream;
  types.StreamData(rwWrite, TFileVersion::Create(1, 27), stream);
  // Count, the kinds, the names, then each shading.
  std::vector<uint8_t> expected;
  Put<int32_t>(expected, 1);
  Put<uint8_t>(expected, 1);
  // A name is stored as its length in four bytes followed by its characters, with no terminator.
  Put<int32_t>(expected, 2);
  expected.push_back('H');
  expected.push_back('i');
  Put<int32_t>(expected, 0x00FFFF);
  Put<int32_t>(expected, 0x008080);
  // The elevation bounds are stored as four-byte floats, while the values of an item further down
  // are eight-byte doubles.
  Put<float>(expected, 0);
  Put<float>(expected, 25);
  Put<int32_t>(expected, 4);
  Put<uint8_t>(expected, ioElevationDifferenceNotZero);
  EXPECT_EQ(stream.Bytes(), expected);

  TValueArray values(nullptr);
  values.AddValue(1.5);
  values.AddValue(-2);
  TMemoryStream valueStream;
  values.StreamData(rwWrite, TFileVersion::Create(), valueStream);
  std::vector<uint8_t> expectedValues;
  Put<int32_t>(expectedValues, 2);
  Put<double>(expectedValues, 1.5);
  Put<double>(expectedValues, -2);
  EXPECT_EQ(valueStream.Bytes(), expectedValues);

  TValueArray read(nullptr);
  // This value must be gone after the read, which shows that reading replaces the contents instead
  // of appending to them.
  read.AddValue(99);
  valueStream.SetPosition(0);
  read.StreamData(rwRead, TFileVersion::Create(), valueStream);
  ExpectSameValues(ValuesOf(read), {1.5, -2});
}

TEST(ValueTypeArray, ShadingsAreStoredFromVersion14) {
  // Minor version 3 is the last without stored shadings and 4 the first with them, so the two
  // rounds cover both sides of the boundary.
  for (int minor : {3, 4}) {
    SCOPED_TRACE(minor);
    const TFileVersion version = TFileVersion::Create(1, minor);
    TValueTypeArray types;
    types.Add(QStringLiteral("Depth"), ValueArray::vtNone);
    types.Add(QStringLiteral("Level"), ValueArray::vtElevation);
    types.GetIntervalData(1)->SetShading({-5, 5}, {0x111111, 0x222222});
    TMemoryStream stream;
    types.StreamData(rwWrite, version, stream);
    stream.SetPosition(0);
    TValueTypeArray read;
    read.Add(QStringLiteral("old"), ValueArray::vtNone);
    read.StreamData(rwRead, version, stream);
    // Reader and writer must agree on whether shadings follow the names; a mismatch would leave
    // bytes over or run past the end.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.GetDescriptor(1), QStringLiteral("Level"));
    EXPECT_EQ(read.GetValueType(1), ValueArray::vtElevation);
    const TIntervalShading& shading = *read.GetIntervalData(1);
    // The range -5 to 5 is lost in version 1.3. The default end elevation of 100 given on reading
    // also differs from the 25 a type gets from Add.
    if (minor < 4) {
      // Older files carry no shading: new elevation shadings with the defaults.
      EXPECT_EQ(shading.Option, ioElevation);
      EXPECT_EQ(shading.StartColour(), DefaultShadingColours()[0]);
      EXPECT_EQ(shading.EndElevation(), 100);
    } else {
      EXPECT_EQ(shading.StartElevation(), -5);
      EXPECT_EQ(shading.EndColour(), 0x222222);
    }
  }
}

TEST(ValueTypeArray, ReadingAtTheEndChangesNothingAndCorruptCountsAreRefused) {
  TValueTypeArray types;
  types.Add(QStringLiteral("kept"), ValueArray::vtNone);
  TMemoryStream empty;
  // A stream with nothing left to read counts as no data, not as an error, and the present types
  // stay.
  types.StreamData(rwRead, TFileVersion::Create(), empty);
  EXPECT_EQ(types.Count(), 1);

  std::vector<uint8_t> corrupt;
  // The count claims a million types but no bytes follow it. The read must fail before touching
  // the array, so the type added earlier is still there afterwards.
  Put<int32_t>(corrupt, 1000000);
  TMemoryStream stream(corrupt);
  EXPECT_THROW(types.StreamData(rwRead, TFileVersion::Create(), stream), EReadError);
  EXPECT_EQ(types.GetDescriptor(0), QStringLiteral("kept"));
  TValueArray values(nullptr);
  // Four 0xFF bytes read as a signed 32-bit count are -1, which is refused as well.
  TMemoryStream negative(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_THROW(values.StreamData(rwRead, TFileVersion::Create(), negative), EReadError);
}

}  // namespace ValueArrayTest
