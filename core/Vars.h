// Value records and small enumerations passed around the whole program:
// points, boxes, ranges, colours and index ranges. Invalid coordinates are
// NaN components; an empty box runs from +infinity to -infinity.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "core/VectorTypes.h"

class TStream;
class TTextFile;

// The GUI toolkit's colour value: 0x00BBGGRR.
using TColor = int32_t;

enum TElevStatus : uint8_t { elsAbove, elsSpan, elsEqual, elsBelow, elsNan, elsNone };
enum TContourType : uint8_t { ctValue, ctInitValue };
enum TVerifyScope : uint8_t { vsRun, vsAll };
enum TWhichSide : uint8_t { wsLeft, wsRight, wsOn, wsNone };
enum TVeskDataTypes : uint8_t { vdtFloat, vdtBoolean, vdtInteger, vdtDateTime, vdtString };
enum TInElement : uint8_t { ieIn, ieBoundary, ieOut };
enum TAddMode : uint8_t { amInclude, amExclude };
enum TSaveOption : uint8_t {
  fsoAppend,
  fsoOverwrite,
  fsoDontSave,
  fsoSelectNewFile,
  fsoNoFileName,
  fsoCreate,
  fsoNone,
  fsoCancel,
  fsoInitialised
};
enum TAngleDirection : uint8_t { adClockwise, adAntiClockwise };
enum TGraphDataSelect : uint8_t { gdAll, gdVisible };
enum TRayDirection : uint8_t { rdPos, rdNeg, rdBoth };
enum TSlopeDirection : uint8_t { sdUp, sdDown, sdBoth };
enum TMarkedCondition : uint8_t { mcMarked, mcNotMarked, mcDontCare };
enum TNodeOrientation : uint8_t { eoClockwise, eoAntiClockwise, eoNone };
// The type of an axis value.
enum TValueType : uint8_t { vtInteger, vtFloat, vtDateTime, vtString };
enum TMergeType : uint8_t { mtAll, mtGreater, mtLess };

// Set of TInElement values.
class TInElementSet {
 public:
  constexpr TInElementSet() = default;
  constexpr TInElementSet(std::initializer_list<TInElement> values) {
    for (TInElement v : values) FBits |= Bit(v);
  }
  constexpr bool Contains(TInElement v) const { return (FBits & Bit(v)) != 0; }
  constexpr void Include(TInElement v) { FBits |= Bit(v); }
  constexpr void Exclude(TInElement v) { FBits &= ~Bit(v); }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TInElementSet, TInElementSet) = default;

 private:
  static constexpr uint8_t Bit(TInElement v) { return static_cast<uint8_t>(1u << v); }
  uint8_t FBits = 0;
};

// The largest size of a coordinate the program takes in (x, y or z): far
// beyond any survey, and small enough that plan differences, their products
// and squares, and single-precision elevations never overflow. Readers and
// typed values refuse anything larger, infinities and NaN alike.
inline constexpr double MaxCoOrdValue = 1e12;

inline bool CoOrdValueInRange(double Value) { return std::fabs(Value) <= MaxCoOrdValue; }

// The message refusing a coordinate outside that range, naming it.
inline QString CoOrdOutOfRangeText(double Value) {
  return QStringLiteral("The coordinate %1 is out of range: a coordinate must be a finite number no larger than 1E12 in size.")
      .arg(FloatToStr(Value));
}

struct T2DCoOrd {
  double x = 0, y = 0;

  double& operator[](int i) { return i == 0 ? x : y; }
  double operator[](int i) const { return i == 0 ? x : y; }
};

struct TCoOrd {
  double x = 0, y = 0, z = 0;

  constexpr TCoOrd() = default;
  constexpr TCoOrd(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  // Widening from the single-precision types (W ignored).
  constexpr TCoOrd(const TPoint3D& p) : x(p.X), y(p.Y), z(p.Z) {}
  constexpr TCoOrd(const TVector3D& v) : x(v.X), y(v.Y), z(v.Z) {}

  static constexpr TCoOrd Create(double ax, double ay, double az) { return {ax, ay, az}; }
  static constexpr TCoOrd Create(const TCoOrd& CoOrd, float Elevation) { return {CoOrd.x, CoOrd.y, Elevation}; }
  // The first three values; the array must hold at least three.
  static TCoOrd Create(const std::vector<double>& CoOrds);
  static constexpr TCoOrd Zero() { return {}; }
  static TCoOrd Invalid();

  // The overlaid array: index 0 = x, 1 = y, 2 = z.
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  void Initialise() { x = y = z = 0; }
  TCoOrd ZeroZ() const { return {x, y, 0}; }
  TCoOrd TwoDCoOrd() const { return {x, y, 0}; }
  void Invalidate(double Elevation);
  void SetNaN();
  void SetInfinity() { x = y = z = std::numeric_limits<double>::infinity(); }
  void SetNegInfinity() { x = y = z = -std::numeric_limits<double>::infinity(); }
  bool IsNan() const { return std::isnan(x) || std::isnan(y) || std::isnan(z); }
  bool IsInfinite() const { return std::isinf(x) || std::isinf(y) || std::isinf(z); }
  bool Valid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  bool IsZero() const { return ::IsZero(x) && ::IsZero(y) && ::IsZero(z); }
  void Swap(TCoOrd& CoOrd);

  TCoOrd MultiplyXY(double a, const TCoOrd& b) const { return {x + a * b.x, y + a * b.y, z}; }
  TCoOrd Neg() const { return {-x, -y, -z}; }
  TCoOrd UnitVector() const;

  double Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float SqrMagnitude() const { return static_cast<float>(x * x + y * y + z * z); }
  float SqrPlanMagnitude() const { return static_cast<float>(x * x + y * y); }
  double Dist3D(const TCoOrd& CoOrd) const { return std::sqrt(Dist3DSqr(CoOrd)); }
  double SlopingDistance(const TCoOrd& CoOrd) const { return Dist3D(CoOrd); }
  double Dist3DSqr(const TCoOrd& CoOrd) const {
    const double dx = CoOrd.x - x, dy = CoOrd.y - y, dz = CoOrd.z - z;
    return dx * dx + dy * dy + dz * dz;
  }
  double Dist2D(const TCoOrd& CoOrd) const {
    const double dx = CoOrd.x - x, dy = CoOrd.y - y;
    return std::sqrt(dx * dx + dy * dy);
  }
  float Dist2DSqr(const TCoOrd& CoOrd) const {
    const double dx = CoOrd.x - x, dy = CoOrd.y - y;
    return static_cast<float>(dx * dx + dy * dy);
  }
  double Slope(const TCoOrd& CoOrd) const { return (CoOrd.z - z) / Dist2D(CoOrd); }
  double Angle() const;
  bool Coincident2D(const TCoOrd& CoOrd, double Epsilon) const {
    return SameValue(x, CoOrd.x, Epsilon) && SameValue(y, CoOrd.y, Epsilon);
  }
  bool InRange(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
    return std::min(StartCoOrd.x, EndCoOrd.x) <= x && x <= std::max(StartCoOrd.x, EndCoOrd.x) &&
           std::min(StartCoOrd.y, EndCoOrd.y) <= y && y <= std::max(StartCoOrd.y, EndCoOrd.y);
  }
  TWhichSide WhichSide(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double Epsilon) const {
    const double c =
        (y - StartCoOrd.y) * (EndCoOrd.x - StartCoOrd.x) - (x - StartCoOrd.x) * (EndCoOrd.y - StartCoOrd.y);
    if (::IsZero(c, Epsilon)) return wsOn;
    return c > 0 ? wsLeft : wsRight;
  }
  bool OnLine(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  bool Intersection(const TCoOrd& CoOrd, const TCoOrd (&LineCoOrds)[2]) const;
  TCoOrd Rotate(TAngleDirection Direction, double Angle) const;

  // Accumulate per component, ignoring NaN components of CoOrd (inline: the
  // boxes of millions of triangles are made with them).
  void SetMin(const TCoOrd& CoOrd) {
    for (int i = 0; i < 3; ++i) {
      const double v = CoOrd[i];
      double& mine = (*this)[i];
      if (std::isnan(v)) continue;
      if (std::isnan(mine) || v < mine) mine = v;
    }
  }
  void SetMax(const TCoOrd& CoOrd) {
    for (int i = 0; i < 3; ++i) {
      const double v = CoOrd[i];
      double& mine = (*this)[i];
      if (std::isnan(v)) continue;
      if (std::isnan(mine) || v > mine) mine = v;
    }
  }

  explicit operator TPoint3D() const { return GLCoOrd(); }
  TPoint3D GLCoOrd() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
  std::vector<float> glCoOrds() const { return Getxyz(); }
  std::vector<float> Getxyz() const;
  std::vector<float> Getxy() const;
  void Setxy(const std::vector<float>& Value);

  // Components with four decimals joined by the separator.
  QString ToString(QChar Separator) const;
  // "10", x, "20", y, "30", z as six lines, values "0.000" with "." whatever
  // the user's locale.
  void WriteDXF(TTextFile& File) const;
  void StreamData(TModeRW Mode, TStream& Stream);
  void DataRead(TFileVersion Version, TStream& Stream);
  void DataWrite(TFileVersion Version, TStream& Stream) const;
  // Draws the point at once into the front buffer (green, size 10).
  void RenderFrontBuffer() const;
};

static_assert(sizeof(TCoOrd) == 24, "TCoOrd is three Doubles");

// Inline: the geometry code runs these in its innermost loops.
inline constexpr TCoOrd operator+(const TCoOrd& a, const TCoOrd& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline constexpr TCoOrd operator-(const TCoOrd& a, const TCoOrd& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline constexpr TCoOrd operator+(const TCoOrd& a, const T2DCoOrd& b) { return {a.x + b.x, a.y + b.y, a.z}; }
inline constexpr TCoOrd operator-(const TCoOrd& a, const T2DCoOrd& b) { return {a.x - b.x, a.y - b.y, a.z}; }
inline constexpr TCoOrd operator*(double s, const TCoOrd& v) { return {s * v.x, s * v.y, s * v.z}; }
inline constexpr TCoOrd operator/(const TCoOrd& v, double s) { return (1 / s) * v; }
// Rotation and scale part of the matrix only: x' = x.m11 + y.m12 + z.m13, ...
TCoOrd operator*(const TCoOrd& v, const TMatrix3D& M);
bool operator==(const TCoOrd& a, const TCoOrd& b);
inline bool operator!=(const TCoOrd& a, const TCoOrd& b) { return !(a == b); }

using TCoOrdArray = std::vector<TCoOrd>;
using TEdgeCoOrds = TCoOrd[2];
using TPointsArray = std::vector<TPoint>;
using TWhichSideArray = TWhichSide[2];

struct TJoinData {
  double Distance = 0, Angle = 0;
};

struct TClosest {
  double Distance = 0;
  TCoOrd CoOrd;
};

// A range on one axis, single precision.
struct TLimits {
  float Min = 0, Max = 0;

  static TLimits Create(float AMin, float AMax) { return {AMin, AMax}; }
  void Initialise(float Value) { Min = Max = Value; }
  void AssignValue(double Value) {
    const float v = static_cast<float>(Value);
    if (v < Min) Min = v;
    if (v > Max) Max = v;
  }
  bool InRange(float Value) const { return Min <= Value && Value <= Max; }
  float Range() const { return Max - Min; }
  float Ratio(float Value) const;
};

struct TLocationLimits {
  TCoOrd Minimum, Maximum;

  static TLocationLimits Create(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2);
  static TLocationLimits Zero() { return {}; }
  // The box over an array of boxes.
  static TLocationLimits GetLimits(const std::vector<TLocationLimits>& Limits);

  TCoOrd Centroid() const { return 0.5 * (Minimum + Maximum); }
  double xCentroid() const { return (Minimum.x + Maximum.x) * 0.5; }
  double yCentroid() const { return (Minimum.y + Maximum.y) * 0.5; }
  double zCentroid() const { return (Minimum.z + Maximum.z) * 0.5; }
  double DeltaX() const { return Maximum.x - Minimum.x; }
  double DeltaY() const { return Maximum.y - Minimum.y; }
  double DeltaZ() const { return Maximum.z - Minimum.z; }
  double Radius() const;
  bool InXRange(double x) const { return Minimum.x <= x && x <= Maximum.x; }
  bool InYRange(double y) const { return Minimum.y <= y && y <= Maximum.y; }
  bool InZRange(double z) const { return Minimum.z <= z && z <= Maximum.z; }
  bool InRange2D(const TCoOrd& CoOrd) const { return InXRange(CoOrd.x) && InYRange(CoOrd.y); }
  bool InRange2D(const TLocationLimits& Limits) const;
  bool Contains2D(const TLocationLimits& Limits) const { return InRange2D(Limits); }
  bool Valid() const { return Minimum.Valid() && Maximum.Valid(); }
  void Initialise() { Minimum.Initialise(), Maximum.Initialise(); }
  void Invalidate(double z);
  void SetInfinity() {
    Minimum.SetInfinity();
    Maximum.SetNegInfinity();
  }
  void SetLimits(const TCoOrd& CoOrd) {
    Minimum.SetMin(CoOrd);
    Maximum.SetMax(CoOrd);
  }
  void SetLimits(const TLocationLimits& Limits) {
    Minimum.SetMin(Limits.Minimum);
    Maximum.SetMax(Limits.Maximum);
  }
  void SetValues(double MinX, double MinY, double MinZ, double MaxX, double MaxY, double MaxZ);
  void Validate();
  void EnsureValues();

  std::vector<double> GetXValues() const { return {Minimum.x, Maximum.x}; }
  std::vector<double> GetYValues() const { return {Minimum.y, Maximum.y}; }
  TLimits GetXLimits() const;
  TLimits GetYLimits() const;
  TLimits GetZLimits() const;
  void SetXValues(const std::vector<double>& Values);
  void SetYValues(const std::vector<double>& Values);
  void SetZValues(const std::vector<double>& Values);
  void SetXLimits(const TLimits& Limits);
  void SetYLimits(const TLimits& Limits);
  void SetZLimits(const TLimits& Limits);
};
using PLocationLimits = TLocationLimits*;

// Exchanges two Doubles in place.
void SwapValues(double& Value1, double& Value2);

// A colour as 32 bits: red in the lowest byte, then green, blue and alpha.
struct TColorVesk {
  uint32_t IntColor = 0xFFFFFFFFu;

  // Opaque white.
  static TColorVesk Create() { return {}; }
  // The low 24 bits of the colour value with alpha in the top byte.
  static TColorVesk Create(TColor Colour, int Alpha);
  // Channels 0..1, each rounded from value x 255.
  static TColorVesk Create(float Red, float Green, float Blue, float Alpha);
  static TColorVesk Create(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha);
  static TColorVesk Create(uint8_t Red, uint8_t Green, uint8_t Blue) { return Create(Red, Green, Blue, uint8_t(255)); }
  static uint32_t GetColor(uint8_t Red, uint8_t Green, uint8_t Blue) { return Create(Red, Green, Blue).IntColor; }
  // Per channel c0 + (c1 - c0) x Ratio, rounded; the alpha byte of the result is 0.
  static TColorVesk Interpolate(double Ratio, const std::vector<TColorVesk>& Colours);

  TColor Color() const { return static_cast<TColor>(IntColor & 0x00FFFFFFu); }
  uint8_t GetRed() const { return static_cast<uint8_t>(IntColor); }
  uint8_t GetGreen() const { return static_cast<uint8_t>(IntColor >> 8); }
  uint8_t GetBlue() const { return static_cast<uint8_t>(IntColor >> 16); }
  uint8_t GetAlpha() const { return static_cast<uint8_t>(IntColor >> 24); }
  void SetRed(uint8_t v) { SetByte(0, v); }
  void SetGreen(uint8_t v) { SetByte(1, v); }
  void SetBlue(uint8_t v) { SetByte(2, v); }
  void SetAlpha(uint8_t v) { SetByte(3, v); }
  float ValRed() const { return GetRed() / 255.0f; }
  float ValGreen() const { return GetGreen() / 255.0f; }
  float ValBlue() const { return GetBlue() / 255.0f; }
  float ValAlpha() const { return GetAlpha() / 255.0f; }
  TVector Vector() const { return *this / 255.0f; }
  // Sets the current OpenGL colour to the four channels / 255.
  void SetGLColor() const;

  friend TColorVesk operator+(TColorVesk a, TColorVesk b);
  friend TColorVesk operator-(TColorVesk a, TColorVesk b);
  friend TColorVesk operator*(double Ratio, TColorVesk c);
  friend TVector operator/(TColorVesk c, float Value);
  friend bool operator==(TColorVesk a, TColorVesk b) { return a.IntColor == b.IntColor; }

 private:
  void SetByte(int index, uint8_t v) {
    IntColor = (IntColor & ~(0xFFu << (8 * index))) | (static_cast<uint32_t>(v) << (8 * index));
  }
};

struct TStartEndIndex {
  int32_t StartIndex = 0, EndIndex = 0;

  bool IsFinal(int32_t Index) const { return Index == EndIndex; }
  uint16_t Percent(int32_t Index) const;
  bool Valid() const { return EndIndex >= StartIndex; }
  friend TStartEndIndex operator-(TStartEndIndex a, int32_t n) { return {a.StartIndex - n, a.EndIndex - n}; }
};

using pInteger = int32_t*;

// Closures passed to searches and transforms.
using TGetString = std::function<QString()>;
using TCoOrdValid = std::function<bool(const TCoOrd&)>;
using TTransformCoOrd = std::function<TCoOrd(const TCoOrd&)>;
using TElevationValid = std::function<bool(double)>;

// The last entries of the string node-interpolation and toe-point dialogs,
// kept while the program runs.
extern bool AddStringVertices;
extern int32_t TotalNodeCount;
extern int32_t NodeSegmentCount;
extern float NodeSpacing;
// The base surface chosen last in the string dialogs; the surface choosers
// offer it first. 0 at start-up.
extern int32_t BaseSurfaceIndex;
// The common application-data folder followed by "Vesk/Add-Ons/"; set at start-up.
extern QString AddOnsFolder;
