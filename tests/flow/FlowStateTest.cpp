// The flow state records: the velocity cap every stored state passes, dry
// states, the Single arithmetic of stored results, the flux tensor and the
// stored layout of a state before and from 1.27.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "flow/Matrix3x3.h"
#include "flow/U2D.h"
#include "flow/USW.h"

namespace FlowStateTest {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Sets the version of the program's file checker for the scope.
class TVersionScope {
 public:
  explicit TVersionScope(TFileVersion Version) : FSaved(FileVerifier->Version) { FileVerifier->Version = Version; }
  ~TVersionScope() { FileVerifier->Version = FSaved; }

 private:
  TFileVersion FSaved;
};

QByteArray Bytes(TMemoryStream& Stream) {
  QByteArray bytes(static_cast<qsizetype>(Stream.Size()), '\0');
  Stream.SetPosition(0);
  Stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

void ExpectState(const TU2D& Actual, const TU2D& Expected, const char* What) {
  EXPECT_FLOAT_EQ(Actual.h, Expected.h) << What;
  EXPECT_FLOAT_EQ(Actual.uh, Expected.uh) << What;
  EXPECT_FLOAT_EQ(Actual.vh, Expected.vh) << What;
}

TEST(USW, EveryStoredStateIsCappedAtThirtyMetresPerSecond) {
  struct TCase {
    TU2D Given;
    TU2D Stored;
  };
  const TCase cases[] = {
      {{1, 40, 0}, {1, 30, 0}},     {{1, -40, 0}, {1, -30, 0}},   {{1, 30, 40}, {1, 18, 24}},
      {{1, 0, -50}, {1, 0, -30}},   {{-0.5f, 3, 4}, {-0.5f, 0, 0}}, {{2, 50, 0}, {2, 50, 0}},
      {{1, 30, 0}, {1, 30, 0}},     {{0, 5, 5}, {0, 0, 0}},       {{0.5f, -30, -40}, {0.5f, -9, -12}},
  };
  for (const TCase& c : cases) {
    TUSW state;
    state.SetU(c.Given);
    ExpectState(state.U(), c.Stored, "capped");
    EXPECT_LE(state.V(), 30.0001f);
  }
  // A depth that is not a number is dry: it keeps its depth and loses its
  // discharges, so nothing downstream multiplies a NaN discharge.
  TUSW state;
  state.SetU({NaN, 3, 4});
  EXPECT_TRUE(std::isnan(state.h()));
  EXPECT_EQ(state.uh(), 0);
  EXPECT_EQ(state.vh(), 0);
  EXPECT_TRUE(state.Dry());
}

TEST(U2D, DryStatesHaveNoVelocityCelerityOrFlux) {
  for (const TU2D& U : {TU2D{0, 2, 3}, TU2D{-1, 2, 3}, TU2D{NaN, 2, 3}}) {
    EXPECT_FALSE(U.HasDepth());
    EXPECT_EQ(U.u(), 0);
    EXPECT_EQ(U.v(), 0);
    EXPECT_EQ(U.uv(), 0);
    EXPECT_EQ(U.Vel().u, 0);
    EXPECT_EQ(U.VelVector().y, 0);
    EXPECT_EQ(U.SqrVelocity(), 0);
    EXPECT_EQ(U.Velocity(), 0);
    EXPECT_EQ(U.uvMagnitude(), 0);
    EXPECT_EQ(U.Celerity(), 0);
    EXPECT_TRUE(TU2Vector::Create(U).IsZero());
    EXPECT_TRUE(TU2Vector::Create(U).Valid());
  }
  TUSW dry;
  dry.SetU({0, 0, 0});
  EXPECT_EQ(dry.FroudeNo(), 0);
  EXPECT_EQ(dry.Vx(), 0);
}

TEST(U2D, ArithmeticRoundsAsStoredResultsWere) {
  // A division by a scalar multiplies by the Single reciprocal: 7/3 gives
  // 7 * 0.33333334f, one unit in the last place above the quotient.
  EXPECT_EQ((TU2D{4, 0, 0} / 2).h, 2.0f);
  EXPECT_EQ((TU2D{7, 7, 7} / 3).h, 2.33333349f);
  EXPECT_NE((TU2D{7, 7, 7} / 3).h, 7.0f / 3.0f);
  EXPECT_EQ((TU2Vector{{7, 0, 0}, {0, 0, 7}} / 3).y.vh, 2.33333349f);

  EXPECT_TRUE((TU2D{1e-4f, 0, 0}).IsZero());
  EXPECT_FALSE((TU2D{1.01e-4f, 0, 0}).IsZero());
  EXPECT_FALSE((TU2D{0, 0, -2e-4f}).IsZero());

  // The flux tensor of (2, 2, 0): p = 4.905 h^2 = 19.62.
  const TU2Vector E = TU2Vector::Create({2, 2, 0});
  ExpectState(E.x, {2, 2 + 19.62f, 0}, "E.x");
  ExpectState(E.y, {0, 0, 19.62f}, "E.y");
  // Dotted with a unit normal it is the flux across a unit length.
  ExpectState(E * TVector2(0.6f, 0.8f), {1.2f, 0.6f * 21.62f, 0.8f * 19.62f}, "E.n");
  ExpectState(TVector2(0.6f, 0.8f) * E, E * TVector2(0.6f, 0.8f), "n.E");

  // The state as a row vector times a matrix: component j is h m1j + uh m2j + vh m3j.
  TMatrix3x3 M;
  float value = 1;
  for (auto& row : M.m)
    for (float& element : row) element = value++;
  ExpectState(TU2D{1, 2, 3} * M, {1 + 8 + 21, 2 + 10 + 24, 3 + 12 + 27}, "U M");
  // A singular matrix inverts to the identity.
  EXPECT_EQ(M.Inverse().m[0][0], 1);
  EXPECT_EQ(M.Inverse().m[0][1], 0);
  TMatrix3x3 D = TMatrix3x3::Identity();
  D.m[0][1] = 2;
  D.m[2][2] = 4;
  const TMatrix3x3 DI = D.Inverse();
  ExpectState(TU2D{1, 2, 4} * D * DI, {1, 2, 4}, "U D D^-1");
}

TEST(USW, DepthAndVelocityAsTheUserEntersThem) {
  TUSW state;
  state.SetU({2, 4, -6});
  EXPECT_FLOAT_EQ(state.HUV().u, 2);
  EXPECT_FLOAT_EQ(state.HUV().v, -3);
  EXPECT_FLOAT_EQ(state.Flux(), std::sqrt(13.0f) * 2);
  EXPECT_FLOAT_EQ(state.FroudeNo(), std::sqrt(13.0f) / std::sqrt(9.81f * 2));
  // Parts not given (NaN) are kept; the discharges follow the new depth.
  state.SetHUV({false, 3, NaN, 1});
  ExpectState(state.U(), {3, 4, 3}, "h and v given");
  state.SetHUV({false, NaN, 2, NaN});
  ExpectState(state.U(), {3, 6, 3}, "u given");
  state.SetU({1e-4f, 1, 1});
  EXPECT_EQ(state.HUV().u, 0);
  EXPECT_EQ(state.HUV().h, 0);

  EXPECT_FALSE((THUV{false, NaN, 0, 0}).GethValid());
  EXPECT_TRUE((THUV{false, 0, 0, 0}).GethValid());
  EXPECT_FALSE((THUV{false, -1, 0, 0}).GethValid());
}

TEST(U2D, StoredLayoutKeepsADoubleDepthBefore127) {
  struct TCase {
    TFileVersion Version;
    const char* Hex;
  };
  // h, then uh and vh as Singles; h was a Double before 1.27.
  const TCase cases[] = {
      {TFileVersion::Create(1, 26), "000000000000f03f" "00000040" "00004040"},
      {TFileVersion::Create(1, 27), "0000803f" "00000040" "00004040"},
  };
  for (const TCase& c : cases) {
    TVersionScope version(c.Version);
    TMemoryStream stream;
    TUSW state;
    state.SetU({1, 2, 3});
    state.StreamData(rwWrite, stream);
    EXPECT_EQ(Bytes(stream).toHex(), QByteArray(c.Hex)) << c.Version.ToString().toStdString();
    stream.SetPosition(0);
    TUSW back;
    back.StreamData(rwRead, stream);
    ExpectState(back.U(), {1, 2, 3}, "read back");
    EXPECT_EQ(stream.Position(), stream.Size());
  }
  // A time-stamped state: the time (4 bytes), then the state.
  TVersionScope version(TFileVersion::Create(1, 27));
  TMemoryStream stream;
  TTimeU2D stamped{1.5f, {1, 2, 3}};
  stamped.WriteData(stream);
  EXPECT_EQ(Bytes(stream).toHex(), QByteArray("0000c03f" "0000803f" "00000040" "00004040"));
  stream.SetPosition(0);
  TTimeU2D back;
  back.ReadData(stream);
  EXPECT_EQ(back.Time, 1.5f);
  ExpectState(back.U, {1, 2, 3}, "stamped");
}

}  // namespace FlowStateTest
