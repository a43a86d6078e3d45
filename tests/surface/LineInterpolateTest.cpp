// Points laid along strings by spacing and by counts, their elevations, the
// count and spacing checks, and the stored form of the interpolation kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "geometry/ListNode3DLine.h"
#include "surface/LineInterpolate.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

constexpr double NoElevation = std::numeric_limits<double>::quiet_NaN();

// A horizontal string along x through the given chainages (z = 0).
std::unique_ptr<TListNode3DLine> AlongX(const std::vector<double>& Chainages, bool Closed = false) {
  auto line = std::make_unique<TListNode3DLine>();
  for (const double x : Chainages) line->AddData({x, 0, 0});
  line->SetClosed(Closed);
  return line;
}

std::vector<double> Xs(const std::vector<TCoOrd>& Points) {
  std::vector<double> xs;
  for (const TCoOrd& p : Points) xs.push_back(p.x);
  return xs;
}

}  // namespace

TEST(LineInterpolate, PointsBySpacingAndCount) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TLineInterpolate> Kind;
    std::vector<double> Vertices;
    bool AddVertices;
    std::vector<double> Expected;
  };
  const auto kind = [](TInterpolateType Type, double Spacing) {
    std::unique_ptr<TLineInterpolate> k = TLineInterpolate::Create(Type);
    k->SetSpacing(Spacing);
    return k;
  };
  TCase cases[] = {
      {"five over the whole string", kind(itTotalCount, 5), {0, 100}, true, {0, 25, 50, 75, 100}},
      {"four per segment", kind(itSegmentCount, 4), {0, 40, 80, 120}, true,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}},
      {"four per segment, no inner vertices", kind(itSegmentCount, 4), {0, 40, 80, 120}, false,
       {0, 10, 20, 30, 50, 60, 70, 90, 100, 110, 120}},
      // Multiples of the spacing along the whole string; a vertex on the way.
      {"spacing 30", kind(itSpacing, 30), {0, 45, 100}, true, {0, 30, 45, 60, 90, 100}},
      // A multiple falling on a vertex is not repeated after it.
      {"spacing on a vertex", kind(itSpacing, 25), {0, 50, 100}, true, {0, 25, 50, 75, 100}},
      // One node over the whole string: no spacing to step by, only the ends.
      {"one node in all", kind(itTotalCount, 1), {0, 60}, true, {0, 60}},
  };
  for (TCase& c : cases) {
    const auto line = AlongX(c.Vertices);
    c.Kind->Line = line.get();
    c.Kind->AddVertices = c.AddVertices;
    EXPECT_EQ(Xs(c.Kind->GetCoOrds()), c.Expected) << c.Name;
  }
}

TEST(LineInterpolate, ClosedStringsSlopesAndEmptyStrings) {
  // A closed square of side 10, spacing 4: the closing segment is walked and
  // the first point is not repeated at the end.
  TListNode3DLine square;
  for (const TCoOrd& p : {TCoOrd{0, 0, 0}, TCoOrd{10, 0, 0}, TCoOrd{10, 10, 0}, TCoOrd{0, 10, 0}}) square.AddData(p);
  square.SetClosed(true);
  TSINodeSpacing spacing;
  spacing.SetSpacing(4);
  spacing.Line = &square;
  const std::vector<TCoOrd> points = spacing.GetCoOrds();
  ASSERT_EQ(points.size(), 12u);  // 0, 4, 8, 10, 12, 16, 20, 24, 28, 30, 32, 36
  EXPECT_FALSE(points.back().Coincident2D(points.front(), 1e-9));
  EXPECT_DOUBLE_EQ(points.back().y, 4);  // chainage 36 on the closing side

  // Along a sloping segment the offset runs in three dimensions and the
  // point keeps the string's elevation there.
  TListNode3DLine slope;
  slope.AddData({0, 0, 0});
  slope.AddData({30, 40, 50});
  TSITotalNodeCount count;
  count.SetSpacing(3);
  count.Line = &slope;
  const std::vector<TCoOrd> sloped = count.GetCoOrds();
  ASSERT_EQ(sloped.size(), 3u);
  EXPECT_NEAR(sloped[1].z / std::hypot(sloped[1].x, sloped[1].y), 1.0, 1e-6);
  EXPECT_NEAR(std::hypot(sloped[1].x, sloped[1].y, sloped[1].z), 25, 1e-5);

  // No string, no segments: nothing.
  TSINodeSpacing none;
  EXPECT_TRUE(none.GetCoOrds().empty());
  TListNode3DLine single;
  single.AddData({1, 1, 1});
  none.Line = &single;
  EXPECT_TRUE(none.GetCoOrds().empty());
}

TEST(LineInterpolate, ElevationsByTheRules) {
  const auto line = AlongX({0, 10, 20});
  // A surface rising with x, missing beyond x = 15.
  const TElevationFunction surface = [](const TCoOrd& p) { return p.x > 15 ? NoElevation : p.x; };
  TSINodeSpacing k;
  k.SetSpacing(5);
  k.Line = line.get();

  k.Elevation = 12.5;
  for (const TCoOrd& p : k.GetCoOrds()) EXPECT_EQ(p.z, 12.5);

  k.Elevation = NoElevation;
  k.ElevationModel = surface;
  std::vector<TCoOrd> points = k.GetCoOrds();
  ASSERT_EQ(points.size(), 5u);  // 0, 5, 10, 15, 20: the last off the surface
  EXPECT_EQ(points[3].z, 15);
  EXPECT_TRUE(std::isnan(points[4].z));
  k.InterpolateOptions.Exclude(sioNaN);
  EXPECT_EQ(k.GetCoOrds().size(), 4u);

  // Below only, against a test surface rising with x and missing beyond
  // x = 17: points above it go onto it, points off it get NoElevation.
  k.ElevationModel = nullptr;
  k.Elevation = 10;
  k.InterpolateOptions = {sioBelowSurface, sioNaN};
  k.ElevationTestModel = [](const TCoOrd& p) { return p.x > 17 ? NoElevation : p.x / 2; };
  std::vector<double> zs;
  for (const TCoOrd& p : k.GetCoOrds()) zs.push_back(p.z);
  ASSERT_EQ(zs.size(), 5u);
  EXPECT_EQ(std::vector<double>(zs.begin(), zs.begin() + 4), (std::vector<double>{0, 2.5, 5, 7.5}));
  EXPECT_TRUE(std::isnan(zs[4]));
  // Above only: the points above stay, none is below.
  k.InterpolateOptions = {sioAboveSurface};
  k.ElevationTestModel = [](const TCoOrd& p) { return p.x / 2; };
  zs.clear();
  for (const TCoOrd& p : k.GetCoOrds()) zs.push_back(p.z);
  EXPECT_EQ(zs, (std::vector<double>{10, 10, 10, 10, 10}));
  // Both options: the test surface is not asked.
  k.InterpolateOptions = TStringInterpolateOptions::All();
  k.ElevationTestModel = [](const TCoOrd&) { return 100.0; };
  zs.clear();
  for (const TCoOrd& p : k.GetCoOrds()) zs.push_back(p.z);
  EXPECT_EQ(zs, (std::vector<double>{10, 10, 10, 10, 10}));
}

TEST(LineInterpolate, SpacingAndCountChecks) {
  struct TCase {
    const char* Name;
    TInterpolateType Type;
    double Value;
    double Expected;  // the spacing or count afterwards
    QString Message;  // empty: accepted
  };
  const TCase cases[] = {
      {"spacing 0", itSpacing, 0, 30, TSINodeSpacing::SpacingError},
      {"spacing -1", itSpacing, -1, 30, TSINodeSpacing::SpacingError},
      {"spacing 2.5", itSpacing, 2.5, 2.5, QString()},
      {"count 3.5 rounds to even", itTotalCount, 3.5, 4, QString()},
      {"count 2.5 rounds to even", itTotalCount, 2.5, 2, QString()},
      {"count 0", itTotalCount, 0, 5, TSITotalNodeCount::CountWarning},
      // Rounds to no node: refused like zero (it would step backwards forever).
      {"count 0.5", itTotalCount, 0.5, 5, TSITotalNodeCount::CountWarning},
      {"count 0.3", itTotalCount, 0.3, 5, TSITotalNodeCount::CountWarning},
      {"count 0.51", itTotalCount, 0.51, 1, QString()},
      {"segment count 0.5", itSegmentCount, 0.5, 30, TSITotalNodeCount::CountWarning},
  };
  for (const TCase& c : cases) {
    Scripted().Reset();
    if (!c.Message.isEmpty()) Scripted().Answer(mrOk);
    std::unique_ptr<TLineInterpolate> k = TLineInterpolate::Create(c.Type);
    k->SetSpacing(c.Value);
    EXPECT_EQ(k->Spacing(), c.Expected) << c.Name;
    const std::vector<TAskedDialog> asked = Scripted().Asked();
    ASSERT_EQ(asked.size(), c.Message.isEmpty() ? 0u : 1u) << c.Name;
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].Text, c.Message) << c.Name;
      EXPECT_EQ(asked[0].Type, c.Type == itSpacing ? mtError : mtWarning) << c.Name;
    }
  }
  Scripted().Reset();
}

TEST(LineInterpolate, StoredForms) {
  // Elevation 2.0 and spacing 0.5 or count 7, at 1.27 and (with the leading
  // Int32) at 1.18; the owner's form puts the kind byte first.
  const std::vector<uint8_t> elevation = {0, 0, 0, 0, 0, 0, 0, 0x40};
  const std::vector<uint8_t> spacing = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
  const std::vector<uint8_t> count = {7, 0, 0, 0};
  const std::vector<uint8_t> reserved = {0xFF, 0xFF, 0xFF, 0xFF};
  const auto join = [](std::initializer_list<std::vector<uint8_t>> Parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : Parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
  };
  struct TCase {
    TInterpolateType Type;
    TFileVersion Version;
    std::vector<uint8_t> Bytes;
  };
  const TCase cases[] = {
      {itSpacing, TFileVersion::Create(1, 27), join({{2}, elevation, spacing})},
      {itSpacing, TFileVersion::Create(1, 19), join({{2}, elevation, spacing})},
      {itSpacing, TFileVersion::Create(1, 18), join({{2}, reserved, elevation, spacing})},
      {itTotalCount, TFileVersion::Create(1, 27), join({{1}, elevation, count})},
      {itSegmentCount, TFileVersion::Create(1, 18), join({{0}, reserved, elevation, count})},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TLineInterpolate> object = TLineInterpolate::Create(c.Type);
    object->Elevation = 2;
    object->SetSpacing(c.Type == itSpacing ? 0.5 : 7);
    TMemoryStream stream;
    TLineInterpolate::StreamObject(rwWrite, c.Version, stream, object);
    EXPECT_EQ(stream.Bytes(), c.Bytes) << c.Type << " 1." << c.Version.Minor;
    // Read back: the kind stored, its values; the leading Int32 of old files
    // is skipped whatever it holds.
    std::vector<uint8_t> bytes = c.Bytes;
    if (c.Version.Minor < 19) bytes[1] = 0x12;
    TMemoryStream in(bytes);
    std::unique_ptr<TLineInterpolate> read;
    TLineInterpolate::StreamObject(rwRead, c.Version, in, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->InterpolateType(), c.Type);
    EXPECT_EQ(read->Elevation, 2);
    EXPECT_EQ(read->Spacing(), c.Type == itSpacing ? 0.5 : 7);
    EXPECT_EQ(in.Position(), in.Size());
  }
  // What no version writes is refused, and the object held stays.
  const TFileVersion v = TFileVersion::Create(1, 27);
  const std::vector<std::vector<uint8_t>> damaged = {
      {3},                                                                      // no such kind
      join({{2}, elevation, {0, 0, 0, 0, 0, 0, 0, 0}}),                          // spacing 0
      join({{2}, elevation, {0, 0, 0, 0, 0, 0, 0xF0, 0xBF}}),                    // spacing -1
      join({{2}, elevation, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}}),                    // spacing NoElevation
      join({{1}, elevation, {0xFF, 0xFF, 0xFF, 0xFF}}),                          // count -1
      join({{2}, elevation, {0, 0, 0}}),                                         // cut short
  };
  for (const auto& bytes : damaged) {
    std::unique_ptr<TLineInterpolate> held = std::make_unique<TSINodeSpacing>();
    TLineInterpolate* before = held.get();
    TMemoryStream in(bytes);
    EXPECT_THROW(TLineInterpolate::StreamObject(rwRead, v, in, held), EReadError);
    EXPECT_EQ(held.get(), before);
    EXPECT_EQ(held->Spacing(), 30);
  }
  // A count of 0, which earlier versions wrote for a count of 0.5, reads and
  // gives the string's ends only.
  TMemoryStream zero(join({{1}, elevation, {0, 0, 0, 0}}));
  std::unique_ptr<TLineInterpolate> read;
  TLineInterpolate::StreamObject(rwRead, v, zero, read);
  EXPECT_EQ(read->Spacing(), 0);
  const auto line = AlongX({0, 10});
  read->Line = line.get();
  read->Elevation = NoElevation;
  EXPECT_EQ(Xs(read->GetCoOrds()), (std::vector<double>{0, 10}));
}
