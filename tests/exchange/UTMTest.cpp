#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "exchange/UTM.h"
#include "tests/support/ExternalProgram.h"

namespace {

constexpr TProjectionParameters WGS84{6378137.0, 298.257223563};

TMapLatLong Degrees(double Lat, double Long) { return {Lat * DegToRad, Long * DegToRad}; }

TUTM Make(int Zone, const TProjectionParameters& Ellipsoid = WGS84) {
  TUTM utm(nullptr, Ellipsoid);
  utm.SetZone(Zone);
  return utm;
}

}  // namespace

TEST(UTM, CentralMeridianAndEquator) {
  const TUTM zone31 = Make(31);
  const TCoOrd c = zone31.GetCoOrd(Degrees(45, 3));
  EXPECT_EQ(c.x, 500000.0);
  EXPECT_NEAR(c.y, 4982950.400227, 1e-6);
  EXPECT_EQ(c.z, 0.0);
  const TMapLatLong back = zone31.GetLatLong(c);
  EXPECT_NEAR(back.Lat * RadToDeg, 45, 1e-12);
  EXPECT_NEAR(back.Long * RadToDeg, 3, 1e-12);

  EXPECT_EQ(Make(35).GetCoOrd(Degrees(0, 27)).y, 0.0);
  const TCoOrd south = Make(-35).GetCoOrd(Degrees(0, 27));
  EXPECT_EQ(south.x, 500000.0);
  EXPECT_EQ(south.y, 10000000.0);

  // Zone 0: Greenwich, no false origin, scale 1.
  const TUTM greenwich = Make(0);
  const TCoOrd origin = greenwich.GetCoOrd(Degrees(0, 0));
  EXPECT_EQ(origin.x, 0.0);
  EXPECT_EQ(origin.y, 0.0);
  EXPECT_NEAR(greenwich.GetCoOrd(Degrees(10, 0)).y / Make(31).GetCoOrd(Degrees(10, 3)).y, 1 / 0.9996, 1e-12);
  EXPECT_EQ(greenwich.GetProjectionType(), mptUTM);
}

// Points mirrored about the equator (a zone without false northing) give
// opposite latitudes and the same longitude, exactly; on the equator, and a
// hair south of it where the latitude underflows, the latitude is +0, never
// -0 (which would show as "-0.0000").
TEST(UTM, InverseIsOddAboutTheEquator) {
  for (const TUTM& utm : {Make(31), Make(0), Make(31, {6378388.0, 297.0})}) {
    for (const double x : {500000.0, 321000.5, 688000.25})
      for (const double y : {1e-3, 1234.5, 2500000.0, 7999999.0}) {
        const TMapLatLong north = utm.GetLatLong(TCoOrd(x, y, 0)), south = utm.GetLatLong(TCoOrd(x, -y, 0));
        EXPECT_EQ(south.Lat, -north.Lat) << x << " " << y;
        EXPECT_EQ(south.Long, north.Long) << x << " " << y;
      }
    for (const double y : {0.0, -0.0, -1e-300}) {
      const TMapLatLong ll = utm.GetLatLong(TCoOrd(600000, y, 0));
      EXPECT_EQ(ll.Lat, 0.0) << y;
      EXPECT_FALSE(std::signbit(ll.Lat)) << y;
    }
  }
}

TEST(UTM, EastingsSymmetricAboutTheCentralMeridian) {
  const TUTM utm = Make(-23);  // central meridian 45 deg W
  const TCoOrd east = utm.GetCoOrd(Degrees(-20, -43.5));
  const TCoOrd west = utm.GetCoOrd(Degrees(-20, -46.5));
  EXPECT_GT(east.x, 500000);
  EXPECT_LT(west.x, 500000);
  EXPECT_NEAR(east.x - 500000, 500000 - west.x, 1e-6);
  EXPECT_NEAR(east.y, west.y, 1e-6);
}

TEST(UTM, LocalGridTransform) {
  const TUTM plain(nullptr, WGS84);
  const TCoOrd c(1, 2, 3);
  EXPECT_EQ(plain.LocalGridToUTM(c), c);
  const TUTM shifted([](const TCoOrd& p) { return p + TCoOrd(10, 20, 0); }, WGS84);
  EXPECT_EQ(shifted.LocalGridToUTM(c), TCoOrd(11, 22, 3));
}

TEST(UTM, RefusesAnEllipsoidThatIsNotReal) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A failed lookup gives a major axis of 0; a projection without lookup 0 and 1/f infinite.
  const TProjectionParameters bad[] = {{0, 0}, {0, inf}, {-6378137, 298.25}, {nan, 298.25}, {6378137, 0.5}, {6378137, nan}};
  for (const TProjectionParameters& p : bad) EXPECT_THROW(TUTM(nullptr, p), EVesk) << p.MajorAxis << " " << p.InverseFlattening;
  // A sphere (1/f infinite) is a real ellipsoid.
  const TUTM sphere(nullptr, {6371000, inf});
  EXPECT_EQ(sphere.Eccentricity(), 0.0);
  EXPECT_NEAR(sphere.R4(), 6371000, 1e-6);
}

// PROJ's transverse Mercator is the reference: within 3 degrees of the
// central meridian both directions agree to the millimetre, and our own round
// trip returns within 1E-9 degrees.
TEST(UTM, AgreesWithPROJAcrossZonesHemispheresAndEllipsoids) {
  SKIP_WITHOUT_PROGRAM("proj");
  struct Ellipsoid {
    const char* name;
    TProjectionParameters params;
  } ellipsoids[] = {
      {"WGS 84", {6378137.0, 298.257223563}},   {"Clarke 1866", {6378206.4, 294.9786982}},
      {"Bessel 1841", {6377397.155, 299.1528128}}, {"International 1924", {6378388.0, 297.0}},
      {"Krassovsky 1940", {6378245.0, 298.3}},  {"Airy 1830", {6377563.396, 299.3249646}},
  };
  const int zones[] = {1, 17, 31, 35, 60, -1, -23, -35, -56, -60};
  // Offsets from the central meridian and latitudes (signed by hemisphere).
  const double offsets[] = {-3, -1.5, 0, 0.75, 2.999};
  const double latitudes[] = {0.5, 12, 33.3, 51.5, 67, 80};

  for (const Ellipsoid& ellipsoid : ellipsoids) {
    for (int zone : zones) {
      TUTM utm(nullptr, ellipsoid.params);
      utm.SetZone(zone);
      const double centralMeridian = 6.0 * std::abs(zone) - 183;
      QByteArray forwardInput;
      std::vector<TMapLatLong> points;
      for (double offset : offsets)
        for (double latitude : latitudes) {
          const double lat = zone < 0 ? -latitude : latitude;
          const double lon = centralMeridian + offset;
          points.push_back(Degrees(lat, lon));
          forwardInput += QByteArray::number(lon, 'g', 17) + ' ' + QByteArray::number(lat, 'g', 17) + '\n';
        }
      QStringList args = {QStringLiteral("+proj=utm"), QStringLiteral("+zone=%1").arg(std::abs(zone)),
                          QStringLiteral("+a=%1").arg(ellipsoid.params.MajorAxis, 0, 'g', 17),
                          QStringLiteral("+rf=%1").arg(ellipsoid.params.InverseFlattening, 0, 'g', 17),
                          QStringLiteral("-f"), QStringLiteral("%.6f")};
      if (zone < 0) args << QStringLiteral("+south");
      const TProgramResult forward = RunProgram(QStringLiteral("proj"), args, forwardInput);
      ASSERT_EQ(forward.ExitCode, 0) << forward.Errors.toStdString();
      const QStringList lines = forward.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), static_cast<int>(points.size()));

      QByteArray inverseInput;
      std::vector<TCoOrd> grid;
      for (size_t i = 0; i < points.size(); ++i) {
        const QStringList xy = lines[static_cast<int>(i)].split(QLatin1Char('\t'));
        ASSERT_EQ(xy.size(), 2);
        const TCoOrd reference(xy[0].toDouble(), xy[1].toDouble(), 0);
        const TCoOrd ours = utm.GetCoOrd(points[i]);
        const std::string where = std::string(ellipsoid.name) + " zone " + std::to_string(zone) + " point " +
                                  std::to_string(i);
        EXPECT_NEAR(ours.x, reference.x, 1e-3) << where;
        EXPECT_NEAR(ours.y, reference.y, 1e-3) << where;
        const TMapLatLong back = utm.GetLatLong(ours);
        EXPECT_NEAR(back.Lat * RadToDeg, points[i].Lat * RadToDeg, 1e-9) << where;
        EXPECT_NEAR(back.Long * RadToDeg, points[i].Long * RadToDeg, 1e-9) << where;
        grid.push_back(reference);
        inverseInput += QByteArray::number(reference.x, 'f', 6) + ' ' + QByteArray::number(reference.y, 'f', 6) + '\n';
      }

      QStringList inverseArgs = args;
      inverseArgs.replace(inverseArgs.indexOf(QStringLiteral("%.6f")), QStringLiteral("%.12f"));
      inverseArgs.prepend(QStringLiteral("-I"));
      const TProgramResult inverse = RunProgram(QStringLiteral("proj"), inverseArgs, inverseInput);
      ASSERT_EQ(inverse.ExitCode, 0) << inverse.Errors.toStdString();
      const QStringList inverseLines = inverse.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      ASSERT_EQ(inverseLines.size(), static_cast<int>(grid.size()));
      for (size_t i = 0; i < grid.size(); ++i) {
        const QStringList lonLat = inverseLines[static_cast<int>(i)].split(QLatin1Char('\t'));
        ASSERT_EQ(lonLat.size(), 2);
        // A millimetre on the ground is about 9E-9 degrees of latitude.
        const TMapLatLong ours = utm.GetLatLong(grid[i]);
        const double lat = lonLat[1].toDouble(), lon = lonLat[0].toDouble();
        EXPECT_NEAR(ours.Lat * RadToDeg, lat, 9e-9) << ellipsoid.name << " zone " << zone << " inverse " << i;
        EXPECT_NEAR((ours.Long * RadToDeg - lon) * std::cos(lat * DegToRad), 0, 9e-9)
            << ellipsoid.name << " zone " << zone << " inverse " << i;
      }
    }
  }
}

namespace {

// The series of the projection summed term by term, each multiple of the
// angles with its own sine and hyperbolic functions: the reference for the
// recurrence the projection sums them by.
TCoOrd TermByTermForward(const TUTM& Utm, double Lat, double Long, double CentralMeridian, double FalseNorthing) {
  const double e = Utm.Eccentricity();
  const double sinPhi = std::sin(Lat), cosPhi = std::cos(Lat);
  const double E = std::exp(e * std::atanh(e * sinPhi));
  const double D = (1 + sinPhi) / E + (1 - sinPhi) * E;
  const double cosChi = 2 * cosPhi / D, sinChi = ((1 + sinPhi) / E - (1 - sinPhi) * E) / D;
  const double lambda = Long - CentralMeridian;
  const double etaP = std::atanh(cosChi * std::sin(lambda));
  const double xiP = std::atan2(sinChi, cosChi * std::cos(lambda));
  double eta = etaP, xi = xiP;
  for (int j = 1; j <= 6; ++j) {
    eta += Utm.Alpha(j) * std::cos(2 * j * xiP) * std::sinh(2 * j * etaP);
    xi += Utm.Alpha(j) * std::sin(2 * j * xiP) * std::cosh(2 * j * etaP);
  }
  const double k = 0.9996 * Utm.R4();
  return {k * eta + 500000, k * xi + FalseNorthing, 0};
}

TMapLatLong TermByTermInverse(const TUTM& Utm, const TCoOrd& CoOrd, double CentralMeridian, double FalseNorthing) {
  const double e = Utm.Eccentricity();
  const double eta = (CoOrd.x - 500000) / 0.9996 / Utm.R4(), xi = (CoOrd.y - FalseNorthing) / 0.9996 / Utm.R4();
  double etaP = eta, xiP = xi;
  for (int j = 1; j <= 6; ++j) {
    etaP -= Utm.Beta(j) * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
    xiP -= Utm.Beta(j) * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
  }
  const double lambda = std::atan2(std::sinh(etaP), std::cos(xiP));
  const double cosChi = std::fabs(std::sin(lambda)) <= 0.01
                            ? std::sqrt(std::sinh(etaP) * std::sinh(etaP) + std::cos(xiP) * std::cos(xiP)) / std::cosh(etaP)
                            : std::sinh(etaP) / (std::cosh(etaP) * std::sin(lambda));
  const double s = std::sin(xiP) / std::cosh(etaP);
  double q = s, E = 1;
  for (int step = 0; step < 7; ++step) {
    E = std::exp(e * std::atanh(e * q));
    q = ((1 + s) * E * E - (1 - s)) / ((1 + s) * E * E + (1 - s));
  }
  return {std::atan(q / (cosChi * ((1 + q) / E + (1 - q) * E) / 2)), lambda + CentralMeridian};
}

}  // namespace

constexpr double Inf = std::numeric_limits<double>::infinity();

// The recurrence gives the results of the term-by-term sums to a nanometre
// and 1e-12 degrees, over the zone and beyond it, both hemispheres, several
// ellipsoids; on the central meridian and the equator exactly.
TEST(UTM, SeriesSumsAgreeWithTermByTermSums) {
  // The last, far flatter than the earth, takes the powers instead of the
  // power series in the inverse; its conformal latitude moves ten times as
  // much with the rounding of its eccentricity, so its metres are compared
  // to 1e-8.
  const struct {
    TProjectionParameters ellipsoid;
    double metres;
  } ellipsoids[] = {{WGS84, 1e-9}, {{6378388.0, 297.0}, 1e-9}, {{6377397.155, 299.1528128}, 1e-9}, {{6378137.0, 50}, 1e-8}};
  for (const auto& [ellipsoid, metres] : ellipsoids)
    for (int zone : {31, -23, 60}) {
      const TUTM utm = Make(zone, ellipsoid);
      const double meridian = (6.0 * std::abs(zone) - 183) * DegToRad;
      const double northing = zone < 0 ? 10000000 : 0;
      for (double lat = -80; lat <= 84; lat += 4.1)
        for (double dLong = -5; dLong <= 5; dLong += 0.5) {
          const double phi = lat * DegToRad, lambda = meridian + dLong * DegToRad;
          const TCoOrd expected = TermByTermForward(utm, phi, lambda, meridian, northing);
          const TCoOrd c = utm.GetCoOrd({phi, lambda});
          // A nanometre, or a few units in the last place where a double
          // cannot hold one: the distance from the equator (before the false
          // northing is added) is up to 10,000 km, where a unit is 1.9e-9 m.
          const double magnitude = std::max(std::fabs(expected.y), std::fabs(expected.y - northing));
          const double tolerance = std::max(metres, 4 * (std::nextafter(magnitude, Inf) - magnitude));
          EXPECT_NEAR(c.x, expected.x, metres) << zone << " " << lat << " " << dLong;
          EXPECT_NEAR(c.y, expected.y, tolerance) << zone << " " << lat << " " << dLong;
          const TMapLatLong back = TermByTermInverse(utm, expected, meridian, northing);
          const TMapLatLong ll = utm.GetLatLong(expected);
          EXPECT_NEAR(ll.Lat * RadToDeg, back.Lat * RadToDeg, 1e-12) << zone << " " << lat << " " << dLong;
          EXPECT_NEAR(ll.Long * RadToDeg, back.Long * RadToDeg, 1e-12) << zone << " " << lat << " " << dLong;
        }
    }
}
