/*
 * Checks how TProjectionData keeps, stores and reloads a map projection together with the
 * translation and rotation that lead from the local grid to the projection grid. Setting the name
 * asks a lookup function for the ellipsoid and builds the projection at once, whereas reading from
 * a stream puts that lookup off until the projection is first used. The tests count lookup calls
 * to pin this down, compare stored bytes with a layout written out by hand, and feed in cut or
 * altered data to see it refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "exchange/MapProjectionData.h"
#include "exchange/UTM.h"

namespace {

constexpr TProjectionParameters WGS84Parameters{6378137.0, 298.257223563};

// A lookup that knows one ellipsoid and counts its calls.
struct TLookup {
  int Calls = 0;
  // The function returned holds a pointer to this object, so a TLookup has to outlive the data
  // that uses it. The tests declare it first for that reason. Unknown names get a default
  // TProjectionParameters, not an exception.
  TGetProjectionParams Function() {
    return [this](const QString& Name) {
      ++Calls;
      return Name == QLatin1String("WGS 84") ? WGS84Parameters : TProjectionParameters{};
    };
  }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> Values) {
  std::vector<uint8_t> bytes;
  for (int v : Values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

// Data is not const because StreamData serves both directions and fills the object when reading.
std::vector<uint8_t> Written(TProjectionData& Data, TFileVersion Version = TFileVersion::Create()) {
  TMemoryStream stream;
  Data.StreamData(rwWrite, Version, stream);
  return stream.Bytes();
}

}  // namespace

TEST(ProjectionData, NewDataHasNoProjection) {
  TLookup lookup;
  // Creating the data must not call the lookup, which the count at the end confirms.
  TProjectionData data(lookup.Function());
  EXPECT_EQ(data.ProjectionType, mptNone);
  EXPECT_EQ(data.Zone, 1);
  EXPECT_TRUE(data.ProjectionName().isEmpty());
  EXPECT_FALSE(data.Projection);
  EXPECT_FALSE(data.Translation->Active);
  EXPECT_FALSE(data.Rotation->Active());
  EXPECT_EQ(lookup.Calls, 0);
}

TEST(ProjectionData, StoredLayoutOfASouthernUTMProjection) {
  TLookup lookup;
  TProjectionData data(lookup.Function());
  data.ProjectionType = mptUTM;
  data.Zone = -35;
  data.SetProjectionName(QStringLiteral("WGS 84"));
  data.Rotation->SetActive(true);
  data.Rotation->Direction = adAntiClockwise;
  data.Rotation->Angle = 0.5;
  data.Rotation->Origin = {10, 20};
  data.Translation->Active = true;
  data.Translation->x = 1;
  data.Translation->y = 2;
  data.Translation->z = 3;

  TMemoryStream expected;
  // Rotation comes first with 26 bytes: a byte for the flag, a byte for the direction, then the
  // angle and the origin's x and y as doubles.
  expected.WriteValue<uint8_t>(1);
  expected.WriteValue<uint8_t>(1);
  expected.WriteValue(0.5);
  expected.WriteValue(10.0);
  expected.WriteValue(20.0);
  // The translation's flag takes 8 bytes, the flag itself and seven zeros, before its three
  // doubles.
  for (uint8_t b : Bytes({1, 0, 0, 0, 0, 0, 0, 0})) expected.WriteValue(b);
  expected.WriteValue(1.0);
  expected.WriteValue(2.0);
  expected.WriteValue(3.0);
  expected.WriteValue<uint8_t>(1);
  // 26 bytes of rotation, 32 of translation and 1 for the type.
  ASSERT_EQ(expected.Size(), 59);
  // The first four bytes are the zone, -35 as a little-endian 32-bit integer: 0xFFFFFFDD.
  for (uint8_t b : Bytes({0xDD, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00})) expected.WriteValue(b);
  WriteStreamString(TFileVersion::Create(), QStringLiteral("WGS 84"), expected);
  EXPECT_EQ(Written(data), expected.Bytes());
}

TEST(ProjectionData, TypeNoneStoresNoZoneAndOldFilesHoldNothing) {
  TProjectionData data(nullptr);
  // A zone other than the default shows that type none leaves it out, as the length below has no
  // room for it.
  data.Zone = 12;
  const std::vector<uint8_t> bytes = Written(data);
  // 59 bytes of rotation, translation and type, then the empty name's count.
  ASSERT_EQ(bytes.size(), 59u + 4u);
  EXPECT_EQ(bytes[58], mptNone);
  // Version 1.18 writes nothing, so reading that version must not touch the stream either: an
  // empty one raises no error and the defaults stay.
  EXPECT_EQ(Written(data, TFileVersion::Create(1, 18)).size(), 0u);

  TMemoryStream empty;
  TProjectionData read(nullptr);
  read.StreamData(rwRead, TFileVersion::Create(1, 18), empty);
  EXPECT_EQ(read.ProjectionType, mptNone);
  EXPECT_EQ(read.Zone, 1);
}

TEST(ProjectionData, ReadingRestoresFieldsAndRebuildsTheProjection) {
  TLookup lookup;
  TProjectionData data(lookup.Function());
  data.ProjectionType = mptUTM;
  data.Zone = -35;
  data.Translation->Active = true;
  data.Translation->x = 100;
  data.Translation->y = 200;
  data.Translation->z = 7;
  data.SetProjectionName(QStringLiteral("WGS 84"));
  TMemoryStream stream(Written(data));

  TLookup readLookup;
  TProjectionData read(readLookup.Function());
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  // Reading must take exactly the bytes that writing produced, or whatever follows in a model file
  // would be read from the wrong place.
  EXPECT_EQ(stream.BytesLeft(), 0);
  EXPECT_EQ(read.ProjectionType, mptUTM);
  EXPECT_EQ(read.Zone, -35);
  EXPECT_EQ(read.ProjectionName(), QStringLiteral("WGS 84"));
  EXPECT_EQ(read.Translation->z, 7);
  // A loaded model converts at once: the projection is built from what was read.
  ASSERT_TRUE(read.Projection);
  // Testing the projection above made the one lookup, and using it again does not add another.
  EXPECT_EQ(readLookup.Calls, 1);
  // The translation gives (500000, 10000000). In the southern zone 35 that northing is the
  // equator, and easting 500000 is the central meridian, 35 * 6 - 183 = 27 degrees.
  const TCoOrd local(500100, 10000200, 0);
  const TMapLatLong ll = read.Projection->GetLatLong(read.Projection->LocalGridToUTM(local));
  EXPECT_NEAR(ll.Lat, 0, 1e-12);
  EXPECT_NEAR(ll.Long * RadToDeg, 27, 1e-12);
}

TEST(ProjectionData, ReadingKeepsTheDataWhenTheEllipsoidIsNotFound) {
  TLookup lookup;
  TProjectionData data(lookup.Function());
  data.ProjectionType = mptUTM;
  data.Zone = 31;
  // The name is stored before the lookup fails, so an unknown ellipsoid costs the projection but
  // not what the user entered.
  EXPECT_THROW(data.SetProjectionName(QStringLiteral("Unknown")), EVesk);
  EXPECT_EQ(data.ProjectionName(), QStringLiteral("Unknown"));
  EXPECT_FALSE(data.Projection);
  TMemoryStream stream(Written(data));

  TProjectionData read(lookup.Function());
  // Reading does not throw for the name that made SetProjectionName throw, otherwise such a model
  // could not be opened.
  EXPECT_NO_THROW(read.StreamData(rwRead, TFileVersion::Create(), stream));
  EXPECT_EQ(read.ProjectionType, mptUTM);
  EXPECT_EQ(read.Zone, 31);
  EXPECT_EQ(read.ProjectionName(), QStringLiteral("Unknown"));
  EXPECT_FALSE(read.Projection);
  // Without any lookup there is no ellipsoid either.
  TProjectionData noLookup(nullptr);
  noLookup.ProjectionType = mptUTM;
  EXPECT_EQ(noLookup.ProjectionParams().MajorAxis, 0);
  EXPECT_TRUE(std::isinf(noLookup.ProjectionParams().InverseFlattening));
  EXPECT_THROW(noLookup.SetProjectionName(QStringLiteral("WGS 84")), EVesk);
}

// A load never waits on the projection database: the ellipsoid is asked
// for once, when the projection is first used, also when it cannot be found.
TEST(ProjectionData, ReadingLeavesTheLookupToTheFirstUse) {
  for (const char* name : {"WGS 84", "Unknown"}) {
    // Two lookups keep the calls made while writing out of the count for reading.
    TLookup writer, lookup;
    TProjectionData data(writer.Function());
    data.ProjectionType = mptUTM;
    data.Zone = 31;
    data.Translation->Active = true;
    data.Translation->x = 1000;
    try {
      data.SetProjectionName(QLatin1String(name));
    } catch (const EVesk&) {
      // An unknown name is kept all the same.
    }
    TMemoryStream named(Written(data));
    TProjectionData read(lookup.Function());
    read.StreamData(rwRead, TFileVersion::Create(), named);
    // This has to be checked before the projection is tested as a bool, because that test is what
    // triggers the lookup.
    EXPECT_EQ(lookup.Calls, 0) << name;
    EXPECT_TRUE(read.Projection.Deferred()) << name;
    EXPECT_EQ(read.ProjectionName(), QLatin1String(name));
    const bool found = QLatin1String(name) == QLatin1String("WGS 84");
    EXPECT_EQ(static_cast<bool>(read.Projection), found) << name;
    EXPECT_EQ(lookup.Calls, 1) << name;
    // A failed lookup is remembered like a successful one, so repeated use does not ask again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<bool>(read.Projection), found) << name;
    EXPECT_EQ(lookup.Calls, 1) << name;
    if (found) {
      // The local grid sits 1000 east of the projection grid.
      const TMapLatLong ll = read.Projection->GetLatLong(read.Projection->LocalGridToUTM({501000, 0, 0}));
      EXPECT_NEAR(ll.Long * RadToDeg, 3, 1e-12);
    }
    // Setting the name again builds at once.
    read.SetProjectionName(QStringLiteral("WGS 84"));
    EXPECT_FALSE(read.Projection.Deferred());
    // One call from the first use and one from setting the name.
    EXPECT_EQ(lookup.Calls, 2) << name;
    EXPECT_TRUE(read.Projection);
  }
}

TEST(ProjectionData, CorruptOrTruncatedDataRaisesReadError) {
  TLookup lookup;
  TProjectionData data(lookup.Function());
  data.ProjectionType = mptUTM;
  data.SetProjectionName(QStringLiteral("WGS 84"));
  const std::vector<uint8_t> good = Written(data);
  // The cuts fall before the first byte, between the rotation's angle and origin, just before the
  // type byte, inside the four-byte zone and inside the name.
  for (size_t cut : {size_t(0), size_t(10), size_t(58), size_t(62), good.size() - 1}) {
    TMemoryStream stream(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
    TProjectionData read(lookup.Function());
    EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(), stream), EReadError) << cut;
  }
  // Offset 1 is the rotation's direction, 58 the projection type and 63 the first byte after the
  // zone. Each gets a value that reading must reject instead of storing.
  struct Corruption {
    size_t offset;
    uint8_t value;
  } corruptions[] = {{1, 2}, {58, 3}, {63, 9}};
  for (const Corruption& c : corruptions) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    TMemoryStream stream(bad);
    TProjectionData read(lookup.Function());
    EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(), stream), EReadError) << c.offset;
  }
}

TEST(ProjectionData, LocalGridToProjectionGrid) {
  TProjectionData data(nullptr);
  const TCoOrd local(1100, 1200, 5);
  EXPECT_EQ(data.TranslateCoOrd(local), local);
  data.Translation->Active = true;
  data.Translation->x = 100;
  data.Translation->y = 200;
  // The translation is subtracted: 1100 - 100 = 1000 and 1200 - 200 = 1000, with z unchanged.
  EXPECT_EQ(data.TranslateCoOrd(local), TCoOrd(1000, 1000, 5));

  // Marked active with angle 0: no rotation, yet the flag is stored.
  data.Rotation->SetActive(true);
  // Active answers whether there is a turn to make, so it needs an angle as well as the flag. The
  // stored byte is the flag alone.
  EXPECT_FALSE(data.Rotation->Active());
  EXPECT_EQ(data.GetUTMCoOrd(local), TCoOrd(1000, 1000, 5));
  EXPECT_EQ(Written(data)[0], 1);

  // A quarter turn anticlockwise about (1000, 900) after the translation.
  data.Rotation->Angle = std::numbers::pi / 2;
  data.Rotation->Direction = adAntiClockwise;
  data.Rotation->Origin = {1000, 900};
  // The translated point (1000, 1000) lies 100 north of the origin. A quarter turn anticlockwise
  // puts it 100 west of it, at (900, 900). Rotating before translating would give another point.
  const TCoOrd turned = data.TranslateCoOrd(local);
  EXPECT_NEAR(turned.x, 900, 1e-9);
  EXPECT_NEAR(turned.y, 900, 1e-9);
  EXPECT_EQ(turned.z, 5);
}
