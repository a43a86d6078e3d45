#include "exchange/UTM.h"

#include <cmath>

#include "core/Exceptions.h"

namespace {

// Coefficients of n^1 .. n^8 of the Krueger series alpha_j and beta_j
// (Karney 2011, eqs. 35 and 36); row j - 1 starts at n^j.
constexpr double KruegerAlpha[6][8] = {
    {1.0 / 2, -2.0 / 3, 5.0 / 16, 41.0 / 180, -127.0 / 288, 7891.0 / 37800, 72161.0 / 387072,
     -18975107.0 / 50803200},
    {0, 13.0 / 48, -3.0 / 5, 557.0 / 1440, 281.0 / 630, -1983433.0 / 1935360, 13769.0 / 28800,
     148003883.0 / 174182400},
    {0, 0, 61.0 / 240, -103.0 / 140, 15061.0 / 26880, 167603.0 / 181440, -67102379.0 / 29030400,
     79682431.0 / 79833600},
    {0, 0, 0, 49561.0 / 161280, -179.0 / 168, 6601661.0 / 7257600, 97445.0 / 49896, -40176129013.0 / 7664025600},
    {0, 0, 0, 0, 34729.0 / 80640, -3418889.0 / 1995840, 14644087.0 / 9123840, 2605413599.0 / 622702080},
    {0, 0, 0, 0, 0, 212378941.0 / 319334400, -30705481.0 / 10378368, 175214326799.0 / 58118860800},
};

constexpr double KruegerBeta[6][8] = {
    {1.0 / 2, -2.0 / 3, 37.0 / 96, -1.0 / 360, -81.0 / 512, 96199.0 / 604800, -5406467.0 / 38707200,
     7944359.0 / 67737600},
    {0, 1.0 / 48, 1.0 / 15, -437.0 / 1440, 46.0 / 105, -1118711.0 / 3870720, 51841.0 / 1209600,
     24749483.0 / 348364800},
    {0, 0, 17.0 / 480, -37.0 / 840, -209.0 / 4480, 5569.0 / 90720, 9261899.0 / 58060800, -6457463.0 / 17740800},
    {0, 0, 0, 4397.0 / 161280, -11.0 / 504, -830251.0 / 7257600, 466511.0 / 2494800, 324154477.0 / 7664025600},
    {0, 0, 0, 0, 4583.0 / 161280, -108847.0 / 3991680, -8005831.0 / 63866880, 22894433.0 / 124540416},
    {0, 0, 0, 0, 0, 20648693.0 / 638668800, -16363163.0 / 518918400, -2204645983.0 / 12915302400},
};

// A polynomial in n with the coefficients of n^1 .. n^8.
double Series(const double (&Coefficients)[8], double n) {
  double sum = 0;
  for (int k = 7; k >= 0; --k) sum = (sum + Coefficients[k]) * n;
  return sum;
}

}  // namespace

TUTM::TUTM(TTransformCoOrd ACoOrdToUTM, const TProjectionParameters& AProjectionParams)
    : FLocalGridToUTM(std::move(ACoOrdToUTM)) {
  SetProjectionParams(AProjectionParams);
}

void TUTM::SetProjectionParams(const TProjectionParameters& ProjectionParams) {
  const double a = ProjectionParams.MajorAxis;
  const double f = 1 / ProjectionParams.InverseFlattening;
  // A failed ellipsoid lookup leaves the major axis 0; every conversion would
  // then divide by a zero radius.
  if (!(a > 0) || !std::isfinite(a))
    throw EVesk(QStringLiteral("The map projection has no valid ellipsoid: its major axis must be greater than zero."));
  if (!(f >= 0 && f < 1))
    throw EVesk(QStringLiteral("The map projection has no valid ellipsoid: its inverse flattening must be greater than 1."));
  FMajorAxis = a;
  Ff1 = f;
  FMinorAxis = a * (1 - f);
  Fn = f / (2 - f);
  const double n = Fn, n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  FR4 = a * (1 - n + 1.25 * (n2 - n3) + 1.265625 * (n4 - n5));
  FeSqr = (a * a - FMinorAxis * FMinorAxis) / (a * a);
  Fe = std::sqrt(FeSqr);
  for (int j = 0; j < 6; ++j) {
    FA[j] = Series(KruegerAlpha[j], n);
    FB[j] = -Series(KruegerBeta[j], n);
  }
  // ((1 + x) / (1 - x))^e = exp(2 e artanh x) as a power series in x: the
  // exponent's series has 2 e / k at the odd powers k, and the exponential
  // of a series follows from b(m) = sum over k of k a(k) b(m - k) / m. For the
  // eccentricities of the earth's ellipsoids (x up to e, below 0.1) the
  // terms beyond the last kept are below 1e-17.
  FConformalSeries = Fe <= 0.1;
  double exponent[UTMConformalTerms] = {};
  for (int k = 1; k < UTMConformalTerms; k += 2) exponent[k] = 2 * Fe / k;
  double inX[UTMConformalTerms] = {1};
  for (int m = 1; m < UTMConformalTerms; ++m) {
    double sum = 0;
    for (int k = 1; k <= m; ++k) sum += k * exponent[k] * inX[m - k];
    inX[m] = sum / m;
  }
  // The series in q = x / e: the powers of e go into the coefficients, so a
  // step of the iteration spends no multiplication on them.
  double power = 1;
  for (int m = 0; m < UTMConformalTerms; ++m, power *= Fe) FConformal[m] = inX[m] * power;
}

inline double TUTM::ConformalSquare(double q) const {
  if (!FConformalSeries) return std::pow((1 + Fe * q) / (1 - Fe * q), Fe);
  // Estrin's scheme: the pairs, then the pairs of pairs, in parallel.
  const double* b = FConformal;
  const double q2 = q * q, q4 = q2 * q2, q8 = q4 * q4;
  const double p0 = b[0] + b[1] * q, p1 = b[2] + b[3] * q, p2 = b[4] + b[5] * q, p3 = b[6] + b[7] * q;
  const double p4 = b[8] + b[9] * q, p5 = b[10] + b[11] * q, p6 = b[12] + b[13] * q;
  const double r0 = p0 + p1 * q2, r1 = p2 + p3 * q2, r2 = p4 + p5 * q2;
  return (r0 + r1 * q4) + (r2 + p6 * q4) * q8;
}

TUTM::TZoneOrigin TUTM::Origin() const {
  if (FZone == 0) return {0, 0, 0, 1};
  const int zone = std::abs(FZone);
  return {(6.0 * zone - 183) * DegToRad, 500000, FZone < 0 ? 10000000.0 : 0.0, 0.9996};
}

namespace UTMSeries {

// The sum over j = 1 to 6 of C[j - 1] sin(2 j zeta) for the complex angle
// zeta = xi + i eta, by Clenshaw's recurrence: the same series as term by
// term, with the sines and hyperbolic functions of 2 xi and 2 eta only
// (given here), instead of those of every multiple. The real part is the
// sum of C sin(2 j xi) cosh(2 j eta), the imaginary part that of
// C cos(2 j xi) sinh(2 j eta).
struct TSum {
  double Re, Im;
};

inline TSum Clenshaw(const double (&C)[6], double Sin2Xi, double Cos2Xi, double Sinh2Eta, double Cosh2Eta) {
  // a = 2 cos(2 zeta).
  const double ar = 2 * Cos2Xi * Cosh2Eta, ai = -2 * Sin2Xi * Sinh2Eta;
  double y1r = 0, y1i = 0, y2r = 0, y2i = 0;  // y(k + 1) and y(k + 2)
  for (int k = 5; k >= 0; --k) {
    const double yr = ar * y1r - ai * y1i - y2r + C[k];
    const double yi = ar * y1i + ai * y1r - y2i;
    y2r = y1r, y2i = y1i;
    y1r = yr, y1i = yi;
  }
  // sin(2 zeta) times y(1).
  const double sr = Sin2Xi * Cosh2Eta, si = Cos2Xi * Sinh2Eta;
  return {sr * y1r - si * y1i, sr * y1i + si * y1r};
}

}  // namespace UTMSeries

TCoOrd TUTM::GetCoOrd(const TMapLatLong& LatLong) const {
  using namespace UTMSeries;
  const TZoneOrigin origin = Origin();
  const double sinPhi = std::sin(LatLong.Lat);
  const double cosPhi = std::cos(LatLong.Lat);
  const double lambda = LatLong.Long - origin.CentralMeridian;
  // The conformal latitude chi.
  // One power, not the power series of the inverse: the northing moves by a
  // nanometre for each unit in the last place of E.
  const double E = std::pow((1 + Fe * sinPhi) / (1 - Fe * sinPhi), Fe / 2);
  const double D = (1 + sinPhi) / E + (1 - sinPhi) * E;
  const double cosChi = 2 * cosPhi / D;
  const double sinChi = ((1 + sinPhi) / E - (1 - sinPhi) * E) / D;

  const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
  const double t = cosChi * sinLambda;
  const double etaP = std::atanh(t);
  const double xiP = std::atan2(sinChi, cosChi * cosLambda);
  // 2 xi' and 2 eta' without further calls: xi' is the angle of the point
  // (cos chi cos lambda, sin chi), and exp(2 artanh t) = (1 + t) / (1 - t).
  const double r = std::sqrt(sinChi * sinChi + cosChi * cosLambda * cosChi * cosLambda);
  const double sinXi = sinChi / r, cosXi = cosChi * cosLambda / r;
  const double e2 = (1 + t) / (1 - t), inverse = (1 - t) / (1 + t);
  const TSum sum = Clenshaw(FA, 2 * sinXi * cosXi, (cosXi - sinXi) * (cosXi + sinXi), (e2 - inverse) / 2,
                            (e2 + inverse) / 2);
  const double k = origin.Scale * FR4;
  return TCoOrd(k * (etaP + sum.Im) + origin.FalseEasting, k * (xiP + sum.Re) + origin.FalseNorthing, 0);
}

TMapLatLong TUTM::GetLatLong(const TCoOrd& CoOrd) const {
  using namespace UTMSeries;
  const TZoneOrigin origin = Origin();
  const double eta = ((CoOrd.x - origin.FalseEasting) / origin.Scale) / FR4;
  const double xi = ((CoOrd.y - origin.FalseNorthing) / origin.Scale) / FR4;
  // The functions of 2 xi and 2 eta from those of xi and eta, and those of
  // xi' = xi + d and eta' = eta + h from them again: the series moves the
  // angles by a thousandth at most, whose sine, cosine and exponential are
  // short sums. One sine and cosine and one exponential in all.
  const double sinXi = std::sin(xi), cosXi = std::cos(xi);
  const double expEta = std::exp(eta), expEtaInverse = 1 / expEta;
  const double exp2Eta = expEta * expEta, exp2EtaInverse = expEtaInverse * expEtaInverse;
  const TSum sum = Clenshaw(FB, 2 * sinXi * cosXi, (cosXi - sinXi) * (cosXi + sinXi), (exp2Eta - exp2EtaInverse) / 2,
                            (exp2Eta + exp2EtaInverse) / 2);
  const double d = sum.Re, h = sum.Im;
  double sinXiP, cosXiP, expEtaP;
  if (std::fabs(d) <= 0.01 && std::fabs(h) <= 0.01) {
    // Taylor sums, each to the term below 1e-20 at a hundredth.
    const double d2 = d * d, h2 = h * h, h4 = h2 * h2;
    const double sinD = d * (1 - d2 * (1.0 / 6) * (1 - d2 * (1.0 / 20) * (1 - d2 * (1.0 / 42))));
    const double cosD = 1 - d2 * 0.5 * (1 - d2 * (1.0 / 12) * (1 - d2 * (1.0 / 30) * (1 - d2 * (1.0 / 56))));
    sinXiP = sinXi * cosD + cosXi * sinD;
    cosXiP = cosXi * cosD - sinXi * sinD;
    const double expH = (1 + h) + h2 * (0.5 + h * (1.0 / 6)) +
                        h4 * ((1.0 / 24 + h * (1.0 / 120)) + h2 * (1.0 / 720 + h * (1.0 / 5040)));
    expEtaP = expEta * expH;
  } else {
    // Far outside any zone.
    sinXiP = std::sin(xi + d), cosXiP = std::cos(xi + d);
    expEtaP = std::exp(eta + h);
  }
  const double expEtaPInverse = 1 / expEtaP;
  const double sinhEtaP = (expEtaP - expEtaPInverse) * 0.5, coshEtaP = (expEtaP + expEtaPInverse) * 0.5;
  const double lambda = std::atan2(sinhEtaP, cosXiP);
  // cos chi = sinh eta' / (cosh eta' sin lambda), and sin lambda is sinh eta'
  // over the length of (cos xi', sinh eta'): the two forms of cos chi are
  // one, and this one holds on the central meridian too.
  const double cosChi = std::sqrt(sinhEtaP * sinhEtaP + cosXiP * cosXiP) / coshEtaP;
  const double sinChi = sinXiP / coshEtaP;

  // The latitude from the conformal latitude: seven fixed-point steps, each
  // with E squared = exp(2 e artanh(e q)) from one power series.
  const double s = sinChi;
  double q = s;
  double E2 = 1;
  TMapLatLong result;
  if (FConformalSeries) {
    // The steps are odd in s (for -s they give -q, and 1 / E squared), so
    // they run on |s| and the sign is put back at the end. With
    // r = (1 - |s|) / (1 + |s|), in [0, 1] at every latitude, taken once, a
    // step is q = (E2 - r) / (E2 + r): the same as
    // ((1 + s) E2 - (1 - s)) / ((1 + s) E2 + (1 - s)), without the product.
    // Each step takes away all but a few thousandths of the error of the
    // step before (e squared), so the first five need the series only to
    // its eighth power (its remainder below 1e-11); the last two take it
    // whole.
    const double* c = FConformal;
    const double t = std::fabs(s), r = (1 - t) / (1 + t);
    q = t;
    for (int step = 0; step < 5; ++step) {
      const double q2 = q * q, q4 = q2 * q2;
      E2 = ((c[0] + c[1] * q) + (c[2] + c[3] * q) * q2) + ((c[4] + c[5] * q) + (c[6] + c[7] * q) * q2) * q4;
      q = (E2 - r) / (E2 + r);
    }
    for (int step = 5; step < 7; ++step) {
      E2 = ConformalSquare(q);
      q = (E2 - r) / (E2 + r);
    }
    const double E = std::sqrt(E2);
    // 0 - q, not -q: a latitude of zero stays +0 (as the steps on s give it),
    // not -0.
    result.Lat = std::atan((s < 0 ? 0 - q : q) / (cosChi * ((1 + q) / E + (1 - q) * E) / 2));
  } else {
    for (int step = 0; step < 7; ++step) {
      E2 = ConformalSquare(q);
      q = ((1 + s) * E2 - (1 - s)) / ((1 + s) * E2 + (1 - s));
    }
    const double E = std::sqrt(E2);
    result.Lat = std::atan(q / (cosChi * ((1 + q) / E + (1 - q) * E) / 2));
  }
  result.Long = lambda + origin.CentralMeridian;
  return result;
}

TCoOrd TUTM::LocalGridToUTM(const TCoOrd& CoOrd) const { return FLocalGridToUTM ? FLocalGridToUTM(CoOrd) : CoOrd; }
