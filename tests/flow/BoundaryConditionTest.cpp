// The boundary records: the state beyond a face and the flux it carries for
// each kind, against closed forms; the flux kind's depth where Newton's
// method finds no root or overshoots; values, labels, validity and the
// stored layouts of the records and their format sets.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "core/Stream.h"
#include "flow/SWBoundary.h"
#include "flow/U2D.h"

namespace BoundaryConditionTest {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr double g = 9.81;

// A face whose normal points at Degrees from the x axis, with its tangent.
struct TFace {
  TVector2 n, t;
};
TFace Face(double Degrees) {
  const double a = Degrees * M_PI / 180;
  const TVector2 n(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  return {n, TVector2(-n.y, n.x)};
}

struct TExpected {
  double h, u, v;     // the state beyond the face
  double F0, F1, F2;  // the flux through a unit length
};

// The flux a state (h, u, v) carries through a face of normal n.
TExpected PhysicalFlux(double h, double u, double v, const TVector2& n) {
  const double qn = h * (u * n.x + v * n.y), p = g / 2 * h * h;
  return {h, u, v, qn, qn * u + p * n.x, qn * v + p * n.y};
}

// Singles against values worked out in Double.
void ExpectClose(double Actual, double Expected, const std::string& What) {
  EXPECT_NEAR(Actual, Expected, 2e-5 * std::max(1.0, std::fabs(Expected))) << What;
}

std::unique_ptr<TSWBoundary> Head(float Fh) {
  auto b = std::make_unique<TSWBoundaryH>();
  b->Fh = Fh;
  return b;
}
std::unique_ptr<TSWBoundary> Flux(float Fq) {
  auto b = std::make_unique<TSWBoundaryQ>();
  b->Fq = Fq;
  return b;
}
std::unique_ptr<TSWBoundary> Velocity(float Fu, float Fv) {
  auto b = std::make_unique<TSWBoundaryUV>();
  b->Fu = Fu;
  b->Fv = Fv;
  return b;
}
std::unique_ptr<TSWBoundary> SuperCritical(float Fh, float Fu, float Fv) {
  auto b = std::make_unique<TSWBoundarySuperCritical>();
  b->Fh = Fh;
  b->Fu = Fu;
  b->Fv = Fv;
  return b;
}

// The depth behind a bore that brings water of depth h running at u into a
// wall to rest: u = (d - h) sqrt(g (d + h) / (2 h d)), by bisection.
double WallBoreDepth(double h, double u) {
  double lo = h, hi = h + 10 * u * (1 + std::sqrt(h / g)) + 10;
  for (int i = 0; i < 200; ++i) {
    const double d = 0.5 * (lo + hi);
    ((d - h) * std::sqrt(g * (d + h) / (2 * h * d)) < u ? lo : hi) = d;
  }
  return 0.5 * (lo + hi);
}

TEST(SWBoundary, FaceStateAndFluxOfEachKindAgainstClosedForms) {
  const TFace east = Face(0), oblique = Face(53.13010235415598), north = Face(90);
  const double c1 = std::sqrt(g), c2 = std::sqrt(2 * g);
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TSWBoundary>()> Make;
    TFace F;
    TU2D U;
    TExpected Expected;
  };
  // The wall's depth is that of the water brought to rest against it: still
  // water keeps its depth and presses with 4.905 h^2; water leaving the wall
  // thins to the depth whose invariant u + 2 sqrt(g h) matches the inner
  // one; water running into it piles up behind a bore.
  const double wallMoving = WallBoreDepth(1, 1);
  const double wallLeaving = std::pow(2 * c1 - 1, 2) / (4 * g);
  const double sheetDepth = WallBoreDepth(0.01, 10);
  const double velocityDepth = std::pow(2 * c1 - 1, 2) / (4 * g);
  const TCase cases[] = {
      {"wall, still water 1 m", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, east, {1, 0, 0},
       {1, 0, 0, 0, 4.905, 0}},
      {"wall, still water 2 m, oblique face", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, oblique,
       {2, 0, 0}, PhysicalFlux(2, 0, 0, oblique.n)},
      {"wall, flow at 1 m/s towards it", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, east, {1, 1, 0},
       PhysicalFlux(wallMoving, 0, 0, east.n)},
      {"wall, flow at 1 m/s away from it", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, east, {1, -1, 0},
       PhysicalFlux(wallLeaving, 0, 0, east.n)},
      // The invariant's depth would be (10 + 2 sqrt(0.01 g))^2 / (4 g) =
      // 2.88 m: 6.3 times the bore's 0.457 m, 40 times its pressure.
      {"wall, a sheet 1 cm deep at 10 m/s towards it", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, east,
       {0.01f, 0.1f, 0}, PhysicalFlux(sheetDepth, 0, 0, east.n)},
      // Faster than 2 sqrt(g h) away from the wall: the water tears off it.
      {"wall, a sheet leaving it at 10 m/s", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, east,
       {0.01f, -0.1f, 0}, {0, 0, 0, 0, 0, 0}},
      {"velocity 1 m/s into the domain against a sheet leaving faster", [] { return Velocity(-1, 0); }, east,
       {0.01f, -0.1f, 0}, {0, -1, 0, 0, 0, 0}},
      // A given inflow velocity is a wall moving into the water: the depth
      // at the face is the bore's (0.490 m for 3 m/s into still water
      // 0.1 m deep), not the invariant's (2 sqrt(0.1 g) + 3)^2 / (4 g) =
      // 0.632 m, which would feed the domain 29 % more water than the
      // velocity drives in.
      {"velocity 3 m/s into still water 0.1 m deep", [] { return Velocity(-3, 0); }, east, {0.1f, 0, 0},
       PhysicalFlux(WallBoreDepth(0.1, 3), -3, 0, east.n)},
      {"wall, flow along it keeps no velocity", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, north,
       {1, 3, 0}, PhysicalFlux(1, 0, 0, north.n)},
      {"head equal to the still inner depth", [] { return Head(1.5f); }, oblique, {1.5f, 0, 0},
       PhysicalFlux(1.5, 0, 0, oblique.n)},
      {"head above the inner depth feeds the domain", [] { return Head(2); }, east, {1, 0, 0},
       PhysicalFlux(2, 2 * c1 - 2 * c2, 0, east.n)},
      {"head keeps the velocity along the face", [] { return Head(1); }, north, {1, 0.5f, 0},
       PhysicalFlux(1, 0.5, 0, north.n)},
      {"velocity 0 at a still face is a wall", [] { return Velocity(0, 0); }, east, {1, 0, 0},
       {1, 0, 0, 0, 4.905, 0}},
      {"velocity out of the domain", [] { return Velocity(1, 0.5f); }, east, {1, 0, 0},
       PhysicalFlux(velocityDepth, 1, 0.5, east.n)},
      {"outfall passes the inner state", [] { return std::make_unique<TSWBoundaryOutfall>(); }, east, {2, 2, 0},
       {2, 1, 0, 2, 2 + 19.62, 0}},
      {"outfall, oblique face", [] { return std::make_unique<TSWBoundaryOutfall>(); }, oblique, {1, 0.3f, 0.4f},
       PhysicalFlux(1, 0.3, 0.4, oblique.n)},
      {"supercritical inflow whatever the inner state", [] { return SuperCritical(1, -6.264f, 0); }, east,
       {0.5f, 1, 1}, PhysicalFlux(1, -6.264, 0, east.n)},
      {"flux 0 at a still face keeps the inner depth", [] { return Flux(0); }, oblique, {1.25f, 0, 0},
       PhysicalFlux(1.25, 0, 0, oblique.n)},
  };
  for (const TCase& c : cases) {
    const auto boundary = c.Make();
    const THUV B = boundary->BoundaryHUV(c.F.n, c.F.t, c.U);
    ExpectClose(B.h, c.Expected.h, std::string(c.Name) + ": h");
    ExpectClose(B.u, c.Expected.u, std::string(c.Name) + ": u");
    ExpectClose(B.v, c.Expected.v, std::string(c.Name) + ": v");
    const TU2D flux = boundary->EDotN(c.F.n, c.F.t, c.U);
    ExpectClose(flux.h, c.Expected.F0, std::string(c.Name) + ": mass flux");
    ExpectClose(flux.uh, c.Expected.F1, std::string(c.Name) + ": x momentum flux");
    ExpectClose(flux.vh, c.Expected.F2, std::string(c.Name) + ": y momentum flux");
  }
}

TEST(SWBoundary, ExactlyNoVelocityAtAStillHeadAndAWallIsAZeroVelocity) {
  const TFace f = Face(30);
  for (float h : {0.01f, 1.0f, 3.7f}) {
    EXPECT_EQ(Head(h)->BoundaryHUV(f.n, f.t, {h, 0, 0}).u, 0) << h;
    EXPECT_EQ(Head(h)->EDotN(f.n, f.t, {h, 0, 0}).h, 0) << h;
    for (const TU2D U : {TU2D{h, 0, 0}, TU2D{h, 0.4f * h, -0.2f * h}})
      EXPECT_EQ(Velocity(0, 0)->EDotN(f.n, f.t, U), TSWBoundaryNoFlow().EDotN(f.n, f.t, U)) << h;
  }
}

TEST(SWBoundary, ADryInnerStatePassesNothingForEveryKind) {
  const TFace f = Face(0);
  for (int type = swbFlux; type <= swbSuperCritical; ++type) {
    auto boundary = TSWBoundary::GetBoundary(type);
    for (int i = 1; i < 4; ++i) boundary->SetValue(i, 2);
    for (const TU2D U : {TU2D{0, 0, 0}, TU2D{-1, 2, 0}, TU2D{NaN, 0, 0}})
      EXPECT_EQ(boundary->EDotN(f.n, f.t, U), TU2D{}) << boundary->Description().toStdString();
  }
}

// The flux kind: the face carries the given discharge (positive out of the
// domain), its depth keeps the inner state's outgoing invariant, and the
// velocity along the face comes from inside.
TEST(SWBoundary, FluxBoundaryCarriesTheGivenDischarge) {
  struct TCase {
    const char* Name;
    float q;
    TU2D U;
    double Degrees;
  };
  const TCase cases[] = {
      {"inflow into still water", -0.5f, {1, 0, 0}, 0},
      {"inflow on an oblique face", -2, {1.5f, 0.3f, -0.6f}, 120},
      {"outflow draws water out", 0.3f, {1, 0, 0}, 0},
      {"outflow with the inner flow along the face", 0.8f, {2, 0, 1}, 0},
      // Newton's first step from the inner depth lands below 0 here: the
      // inner flow runs away from the face at 20 m/s.
      {"inflow against a fast inner flow leaving the face", -1, {1, -20, 0}, 0},
  };
  for (const TCase& c : cases) {
    const TFace f = Face(c.Degrees);
    const auto boundary = Flux(c.q);
    const THUV B = boundary->BoundaryHUV(f.n, f.t, c.U);
    ASSERT_TRUE(std::isfinite(B.h) && B.h > 0) << c.Name << ": h = " << B.h;
    const double un = B.u * f.n.x + B.v * f.n.y, ut = B.u * f.t.x + B.v * f.t.y;
    const double innerUn = (c.U.uh * f.n.x + c.U.vh * f.n.y) / c.U.h;
    const double innerUt = (c.U.uh * f.t.x + c.U.vh * f.t.y) / c.U.h;
    ExpectClose(un + 2 * std::sqrt(g * B.h), innerUn + 2 * std::sqrt(g * c.U.h), std::string(c.Name) + ": invariant");
    ExpectClose(ut, innerUt, std::string(c.Name) + ": velocity along the face");
    const TU2D flux = boundary->EDotN(f.n, f.t, c.U);
    ExpectClose(flux.h, c.q, std::string(c.Name) + ": mass flux");
  }
}

// Where no depth carries the discharge with the inner invariant, or the
// given depth is below 0, the face falls back to a depth that is a number:
// the critical depth of the discharge (0, a dry face, for none).
TEST(SWBoundary, NoRootOrNegativeDepthGivesNoNaN) {
  const TFace f = Face(0);
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TSWBoundary>()> Make;
    TU2D U;
    double h;   // the state's depth beyond the face
    double F0;  // the mass flux
  };
  const double critical = std::cbrt(25 / g);
  const TCase cases[] = {
      {"outflow larger than the still inner water can supply", [] { return Flux(5); }, {0.1f, 0, 0}, critical, 5},
      {"no discharge, inner flow leaving the face supercritically", [] { return Flux(0); }, {1, -10, 0}, 0, 0},
      {"negative head", [] { return Head(-1); }, {1, 0, 0}, 0, 0},
      {"head that is not a number", [] { return Head(NaN); }, {1, 0, 0}, 0, 0},
      {"negative supercritical depth", [] { return SuperCritical(-1, -5, 0); }, {1, 0, 0}, 0, 0},
  };
  for (const TCase& c : cases) {
    const auto boundary = c.Make();
    const THUV B = boundary->BoundaryHUV(f.n, f.t, c.U);
    ExpectClose(B.h, c.h, std::string(c.Name) + ": h");
    const TU2D flux = boundary->EDotN(f.n, f.t, c.U);
    EXPECT_TRUE(flux.Valid()) << c.Name;
    ExpectClose(flux.h, c.F0, std::string(c.Name) + ": mass flux");
  }
}

TEST(SWBoundary, TypesDescriptionsValuesAndLabels) {
  struct TCase {
    int Type;
    QString Description;
    int ValueCount;
    QStringList Labels;  // indices 0 .. 4
  };
  const TCase cases[] = {
      {1, "Flow Boundary", 2, {"Start Time", "Flux", "", "", ""}},
      {2, "Head Boundary", 2, {"Start Time", "Head", "", "", ""}},
      {3, "Velocity Boundary", 3, {"Start Time", "X Velocity", "Y Velocity", "", ""}},
      {4, "No Flow Boundary", 0, {}},
      {5, "Outflow Boundary", 0, {}},
      {6, "Super Critical Boundary", 5, {"Start Time", "Head", "X Velocity", "Y Velocity", "Froude No."}},
  };
  const std::function<QString(int)> labels[] = {
      {}, TSWBoundaryQ::ValueLabel, TSWBoundaryH::ValueLabel, TSWBoundaryUV::ValueLabel, {}, {},
      TSWBoundarySuperCritical::ValueLabel};
  for (const TCase& c : cases) {
    auto boundary = TSWBoundary::GetBoundary(c.Type);
    ASSERT_NE(boundary, nullptr) << c.Type;
    EXPECT_EQ(boundary->BoundaryType(), c.Type);
    EXPECT_EQ(boundary->Description(), c.Description);
    EXPECT_EQ(boundary->ValueCount(), c.ValueCount) << c.Type;
    EXPECT_EQ(boundary->GetCoOrd(), (TCoOrd{0, 0, 0}));
    for (int i = 0; i < c.Labels.size(); ++i) EXPECT_EQ(labels[c.Type](i), c.Labels[i]) << c.Type << " " << i;
    if (labels[c.Type]) {
      EXPECT_EQ(labels[c.Type](7), QString());
    }
    // A new record holds zeros; what is set reads back as a Single, except
    // the Froude number, which is computed; index 7 is nobody's.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(boundary->GetValue(i), 0) << c.Type << " " << i;
    for (int i = 0; i < 4; ++i) boundary->SetValue(i, 0.1 * (i + 1));
    boundary->SetValue(7, 5);
    for (int i = 0; i < std::min(c.ValueCount, 4); ++i)
      EXPECT_EQ(boundary->GetValue(i), static_cast<double>(static_cast<float>(0.1 * (i + 1)))) << c.Type << " " << i;
    EXPECT_EQ(boundary->GetValue(7), 0);
  }
  for (int type : {-1, 0, 7, 255}) EXPECT_EQ(TSWBoundary::GetBoundary(type), nullptr) << type;

  // The Froude number of the supercritical record, and that it cannot be set.
  auto sc = SuperCritical(1, 6.264f, 0);
  EXPECT_NEAR(sc->GetValue(4), 2, 1e-4);
  sc->SetValue(4, 9);
  EXPECT_NEAR(sc->GetValue(4), 2, 1e-4);
  EXPECT_EQ(SuperCritical(0, 6.264f, 0)->GetValue(4), 0);
  EXPECT_NEAR(SuperCritical(4, 3, 4)->GetValue(4), 5 / std::sqrt(4 * g), 1e-6);
  // The start time is the value type the time sort reads.
  auto head = Head(2);
  head->SetDataValue(0, 100);
  EXPECT_EQ(head->GetDataValue(0), 100);
  EXPECT_TRUE(std::isnan(head->GetDataValue(1)));
  EXPECT_TRUE(std::isnan(TSWBoundaryNoFlow().GetDataValue(0)));
}

TEST(SWBoundary, ValidityOfARowAtATime) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TSWBoundary>()> Make;
    float Time;
    bool Valid;
  };
  const auto headAt100 = [] {
    auto b = Head(1);
    b->SetValue(0, 100);
    return b;
  };
  const auto superAt100 = [](float Fu) {
    return [Fu] {
      auto b = SuperCritical(1, Fu, 0);
      b->SetValue(0, 100);
      return b;
    };
  };
  const TCase cases[] = {
      {"no flow at any time", [] { return std::make_unique<TSWBoundaryNoFlow>(); }, 1e9f, true},
      {"outfall at any time", [] { return std::make_unique<TSWBoundaryOutfall>(); }, -5, true},
      {"time-series row before its time", headAt100, 50, true},
      {"time-series row at its time", headAt100, 100, false},
      {"time-series row after its time", headAt100, 150, false},
      {"supercritical state before its time", superAt100(6.264f), 50, true},
      {"subcritical state before its time", superAt100(1), 50, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Make()->Valid(c.Time), c.Valid) << c.Name;
}

QByteArray StoredBytes(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

TEST(SWBoundary, StoredLayoutsOfTheRecords) {
  struct TCase {
    int Type;
    const char* Hex;
  };
  // Time 1.5, then the values 2, 3, 4 in index order, each a Single.
  const TCase cases[] = {
      {1, "0000c03f" "00000040"},
      {2, "0000c03f" "00000040"},
      {3, "0000c03f" "00000040" "00004040"},
      {4, ""},
      {5, ""},
      {6, "0000c03f" "00000040" "00004040" "00008040"},
  };
  const TFileVersion version = TFileVersion::Create(1, 27);
  for (const TCase& c : cases) {
    auto boundary = TSWBoundary::GetBoundary(c.Type);
    boundary->SetValue(0, 1.5);
    for (int i = 1; i < 4; ++i) boundary->SetValue(i, i + 1);
    const QByteArray bytes = StoredBytes([&](TStream& s) { boundary->StreamData(rwWrite, version, s); });
    EXPECT_EQ(bytes.toHex(), QByteArray(c.Hex)) << c.Type;
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    auto back = TSWBoundary::GetBoundary(c.Type);
    back->StreamData(rwRead, version, stream);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back->GetValue(i), boundary->GetValue(i)) << c.Type << " " << i;
  }
}

TEST(SWBoundary, StoredFormatSetsLeaveOutTheFroudeNumber) {
  struct TCase {
    std::function<std::unique_ptr<TFormatSWBoundary>()> Make;
    int Count;
    TFileVersion Version;
  };
  // Per format: its kind (one byte), then its decimals, an Int64 before 1.27
  // and an Int32 from 1.27; none before 1.8.
  const char* const int64Format = "00" "0300000000000000";
  const char* const int32Format = "00" "03000000";
  const TCase cases[] = {
      {TSWBoundaryQ::FormatData, 2, TFileVersion::Create(1, 7)},
      {TSWBoundaryQ::FormatData, 2, TFileVersion::Create(1, 8)},
      {TSWBoundaryQ::FormatData, 2, TFileVersion::Create(1, 26)},
      {TSWBoundaryQ::FormatData, 2, TFileVersion::Create(1, 27)},
      {TSWBoundaryUV::FormatData, 3, TFileVersion::Create(1, 27)},
      {TSWBoundarySuperCritical::FormatData, 5, TFileVersion::Create(1, 26)},
      {TSWBoundarySuperCritical::FormatData, 5, TFileVersion::Create(1, 27)},
  };
  for (const TCase& c : cases) {
    auto formats = c.Make();
    ASSERT_EQ(formats->Count(), c.Count);
    EXPECT_NE(formats->GetFormatDouble(c.Count - 1), nullptr);
    EXPECT_EQ(formats->GetFormatDouble(c.Count), nullptr);
    EXPECT_EQ(formats->GetFormatDouble(-1), nullptr);
    for (auto& format : formats->FormatFloat) format->SetDecimals(3);
    const int stored = c.Version < TFileVersion::Create(1, 8) ? 0 : std::min(c.Count, 4);
    QByteArray expected;
    for (int i = 0; i < stored; ++i)
      expected += c.Version < TFileVersion::Create(1, 27) ? int64Format : int32Format;
    const QByteArray bytes = StoredBytes([&](TStream& s) { formats->StreamData(rwWrite, c.Version, s); });
    EXPECT_EQ(bytes.toHex(), expected) << c.Count << " at " << c.Version.ToString().toStdString();
    auto back = c.Make();
    for (auto& format : back->FormatFloat) format->SetDecimals(1);
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    back->StreamData(rwRead, c.Version, stream);
    for (int i = 0; i < stored; ++i) EXPECT_EQ(back->FormatFloat[static_cast<size_t>(i)]->Decimals(), 3);
  }
}

}  // namespace BoundaryConditionTest
