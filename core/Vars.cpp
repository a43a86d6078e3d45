/*
 * Works out angles, crossings and rotations of points, merges and repairs boxes, packs and mixes
 * colours, and passes coordinates to streams, DXF text and OpenGL. Side tests and rotation work in
 * plan, on x and y alone. Box repair has two separate steps: Validate fills in NaN limits and
 * EnsureValues puts each pair in order, so a box that may need both takes them in that sequence.
 * The colour operators compute each channel on its own and pack the result through the four-byte
 * Create.
 */
#include "core/Vars.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"

bool AddStringVertices = true;
int32_t TotalNodeCount = 100;
int32_t NodeSegmentCount = 5;
float NodeSpacing = 20.0f;
int32_t BaseSurfaceIndex = 0;
QString AddOnsFolder;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TCoOrd TCoOrd::Create(const std::vector<double>& CoOrds) {
  if (CoOrds.size() < 3) throw EVesk(QStringLiteral("A coordinate needs three values."));
  return {CoOrds[0], CoOrds[1], CoOrds[2]};
}

TCoOrd TCoOrd::Invalid() { return {kNaN, kNaN, kNaN}; }

// Only the plan position is lost: the elevation stays readable although Valid() now answers false.
void TCoOrd::Invalidate(double Elevation) {
  x = y = kNaN;
  z = Elevation;
}

void TCoOrd::SetNaN() { x = y = z = kNaN; }

void TCoOrd::Swap(TCoOrd& CoOrd) { std::swap(*this, CoOrd); }

TCoOrd TCoOrd::UnitVector() const {
  const double m = Magnitude();
  // A vector of nearly no length has no direction; the zero vector is returned instead of dividing
  // by it.
  if (::IsZero(m)) return {};
  return *this / m;
}

// Radians anticlockwise from the x axis, from 0 up to 2 pi. atan2 answers -pi to pi, so negative
// results are moved up one turn: (1, -1) gives -pi/4 and becomes 7 pi/4. The zero vector gives 0.
double TCoOrd::Angle() const {
  if (::IsZero(x)) {
    if (y > 0) return std::numbers::pi / 2;
    if (y < 0) return 3 * std::numbers::pi / 2;
    return 0;
  }
  double a = std::atan2(y, x);
  if (a < 0) a += 2 * std::numbers::pi;
  return a;
}

bool TCoOrd::OnLine(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  return WhichSide(StartCoOrd, EndCoOrd, 1e-5) == wsOn;
}

// Two segments cross when each has its ends on different sides of the other. For (0,0)-(2,2)
// against (0,2)-(2,0) the cross products are -4 and 4, then 4 and -4, so the answer is true. An
// end lying on the other line is wsOn, which differs from left and right, so touching counts;
// collinear segments are all wsOn and give false.
bool TCoOrd::Intersection(const TCoOrd& CoOrd, const TCoOrd (&LineCoOrds)[2]) const {
  constexpr double eps = 1e-5;
  const TWhichSide s1 = WhichSide(LineCoOrds[0], LineCoOrds[1], eps);
  const TWhichSide s2 = CoOrd.WhichSide(LineCoOrds[0], LineCoOrds[1], eps);
  if (s1 == s2) return false;
  const TWhichSide s3 = LineCoOrds[0].WhichSide(*this, CoOrd, eps);
  const TWhichSide s4 = LineCoOrds[1].WhichSide(*this, CoOrd, eps);
  return s3 != s4;
}

// Turns about the z axis through the origin, with the angle in radians. By pi/2, (1, 0) goes to
// (0, 1) anticlockwise and to (0, -1) clockwise.
TCoOrd TCoOrd::Rotate(TAngleDirection Direction, double Angle) const {
  const double c = std::cos(Angle), s = std::sin(Angle);
  if (Direction == adAntiClockwise) return {x * c - y * s, x * s + y * c, z};
  return {x * c + y * s, -x * s + y * c, z};
}

std::vector<float> TCoOrd::Getxyz() const {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

std::vector<float> TCoOrd::Getxy() const { return {static_cast<float>(x), static_cast<float>(y)}; }

void TCoOrd::Setxy(const std::vector<float>& Value) {
  if (Value.size() < 2) throw EVesk(QStringLiteral("A plan coordinate needs two values."));
  x = Value[0];
  y = Value[1];
}

QString TCoOrd::ToString(QChar Separator) const {
  return FormatFixed(x, 4) + Separator + FormatFixed(y, 4) + Separator + FormatFixed(z, 4);
}

void TCoOrd::WriteDXF(TTextFile& File) const {
  char text[64];
  const char* codes[3] = {"10", "20", "30"};
  for (int axis = 0; axis < 3; ++axis) {
    File.WriteLine(codes[axis], 2);
    // The digits are in text before WriteLine reads it, because the formatting call is one of its
    // arguments.
    File.WriteLine(text, FormatFixedAscii((*this)[axis], 3, text, sizeof text));
  }
}

// One routine sets the order x, y, z for both directions, so reading and writing stay in step. It
// is not const because reading assigns the fields, hence the cast in DataWrite.
void TCoOrd::StreamData(TModeRW Mode, TStream& Stream) {
  StreamValue(Mode, Stream, x);
  StreamValue(Mode, Stream, y);
  StreamValue(Mode, Stream, z);
}

void TCoOrd::DataRead(TFileVersion, TStream& Stream) { StreamData(rwRead, Stream); }

void TCoOrd::DataWrite(TFileVersion, TStream& Stream) const { const_cast<TCoOrd*>(this)->StreamData(rwWrite, Stream); }

void TCoOrd::RenderFrontBuffer() const {
  glDrawBuffer(GL_FRONT);
  glPointSize(10);
  glColor4ub(0, 255, 0, 255);
  glBegin(GL_POINTS);
  glVertex3d(x, y, z);
  glEnd();
  // No buffer swap follows a front-buffer draw, so the flush is what sends the point on its way.
  glFlush();
  glDrawBuffer(GL_BACK);
}

TCoOrd operator*(const TCoOrd& v, const TMatrix3D& M) {
  return {v.x * M(1, 1) + v.y * M(1, 2) + v.z * M(1, 3), v.x * M(2, 1) + v.y * M(2, 2) + v.z * M(2, 3),
          v.x * M(3, 1) + v.y * M(3, 2) + v.z * M(3, 3)};
}

bool operator==(const TCoOrd& a, const TCoOrd& b) {
  return SameValue(a.x, b.x) && SameValue(a.y, b.y) && SameValue(a.z, b.z);
}

// The result is not clamped: in a range of 10 to 20, 15 gives 0.5 and 25 gives 1.5. A range of no
// width gives 0 instead of a division by zero.
float TLimits::Ratio(float Value) const {
  const float range = Range();
  if (::IsZero(range)) return 0;
  return (Value - Min) / range;
}

TLocationLimits TLocationLimits::Create(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) {
  TLocationLimits l;
  for (int i = 0; i < 3; ++i) {
    l.Minimum[i] = std::min(CoOrd1[i], CoOrd2[i]);
    l.Maximum[i] = std::max(CoOrd1[i], CoOrd2[i]);
  }
  return l;
}

TLocationLimits TLocationLimits::GetLimits(const std::vector<TLocationLimits>& Limits) {
  TLocationLimits result;
  // Starting inside out lets the first box replace both corners; an empty list returns this state,
  // for which Valid() is false.
  result.SetInfinity();
  for (const TLocationLimits& l : Limits)
    for (int i = 0; i < 3; ++i) {
      // The running value must stay the first argument: std::min and std::max return the first
      // when a comparison with NaN fails, so NaN limits are skipped.
      result.Minimum[i] = std::min(result.Minimum[i], l.Minimum[i]);
      result.Maximum[i] = std::max(result.Maximum[i], l.Maximum[i]);
    }
  return result;
}

// Half the longest side, not half the diagonal: a box of 10 x 4 x 2 gives 5.
double TLocationLimits::Radius() const { return 0.5 * std::max({DeltaX(), DeltaY(), DeltaZ()}); }

bool TLocationLimits::InRange2D(const TLocationLimits& Limits) const {
  // Boxes that merely share an edge count as overlapping, and elevation is ignored.
  return Limits.Maximum.x >= Minimum.x && Maximum.x >= Limits.Minimum.x && Limits.Maximum.y >= Minimum.y &&
         Maximum.y >= Limits.Minimum.y;
}

void TLocationLimits::Invalidate(double z) {
  Minimum.Invalidate(z);
  Maximum.Invalidate(z);
}

void TLocationLimits::SetValues(double MinX, double MinY, double MinZ, double MaxX, double MaxY, double MaxZ) {
  Minimum = {MinX, MinY, MinZ};
  Maximum = {MaxX, MaxY, MaxZ};
}

// Only NaN is replaced; infinities and limits in the wrong order are left as they are.
void TLocationLimits::Validate() {
  for (int i = 0; i < 3; ++i)
    if (std::isnan(Minimum[i])) Minimum[i] = 0;
  if (std::isnan(Maximum.x)) Maximum.x = 100;
  if (std::isnan(Maximum.y)) Maximum.y = 100;
  if (std::isnan(Maximum.z)) Maximum.z = 0;
}

void TLocationLimits::EnsureValues() {
  for (int i = 0; i < 3; ++i)
    if (Minimum[i] > Maximum[i]) SwapValues(Minimum[i], Maximum[i]);
}

// Narrowing to float costs digits: near 6,000,000 neighbouring floats are 0.5 apart, so limits
// passed out and set again may shift.
TLimits TLocationLimits::GetXLimits() const { return {static_cast<float>(Minimum.x), static_cast<float>(Maximum.x)}; }
TLimits TLocationLimits::GetYLimits() const { return {static_cast<float>(Minimum.y), static_cast<float>(Maximum.y)}; }
TLimits TLocationLimits::GetZLimits() const { return {static_cast<float>(Minimum.z), static_cast<float>(Maximum.z)}; }

namespace {
void SetAxis(TLocationLimits& l, int axis, double lo, double hi) {
  l.Minimum[axis] = lo;
  l.Maximum[axis] = hi;
}
void CheckPair(const std::vector<double>& Values) {
  if (Values.size() < 2) throw EVesk(QStringLiteral("An axis range needs a minimum and a maximum."));
}
}  // namespace

void TLocationLimits::SetXValues(const std::vector<double>& Values) {
  CheckPair(Values);
  SetAxis(*this, 0, Values[0], Values[1]);
}
void TLocationLimits::SetYValues(const std::vector<double>& Values) {
  CheckPair(Values);
  SetAxis(*this, 1, Values[0], Values[1]);
}
void TLocationLimits::SetZValues(const std::vector<double>& Values) {
  CheckPair(Values);
  SetAxis(*this, 2, Values[0], Values[1]);
}
void TLocationLimits::SetXLimits(const TLimits& Limits) { SetAxis(*this, 0, Limits.Min, Limits.Max); }
void TLocationLimits::SetYLimits(const TLimits& Limits) { SetAxis(*this, 1, Limits.Min, Limits.Max); }
void TLocationLimits::SetZLimits(const TLimits& Limits) { SetAxis(*this, 2, Limits.Min, Limits.Max); }

void SwapValues(double& Value1, double& Value2) { std::swap(Value1, Value2); }

namespace {
uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }
}  // namespace

TColorVesk TColorVesk::Create(TColor Colour, int Alpha) {
  TColorVesk c;
  // Both layouts keep red in the lowest byte, so no channels are swapped. Only the low byte of
  // Alpha is used, so 256 acts as 0.
  c.IntColor = (static_cast<uint32_t>(Colour) & 0x00FFFFFFu) | (static_cast<uint32_t>(Alpha & 0xFF) << 24);
  return c;
}

TColorVesk TColorVesk::Create(float Red, float Green, float Blue, float Alpha) {
  // ClampByte returns bytes, which selects the byte overload; a channel of 1.2 gives 306 and is
  // held at 255.
  return Create(ClampByte(Round(Red * 255.0)), ClampByte(Round(Green * 255.0)), ClampByte(Round(Blue * 255.0)),
                ClampByte(Round(Alpha * 255.0)));
}

TColorVesk TColorVesk::Create(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha) {
  TColorVesk c;
  c.IntColor = Red | (static_cast<uint32_t>(Green) << 8) | (static_cast<uint32_t>(Blue) << 16) |
               (static_cast<uint32_t>(Alpha) << 24);
  return c;
}

TColorVesk TColorVesk::Interpolate(double Ratio, const std::vector<TColorVesk>& Colours) {
  if (Colours.size() < 2) throw EVesk(QStringLiteral("Interpolating a colour needs two colours."));
  const TColorVesk& a = Colours[0];
  const TColorVesk& b = Colours[1];
  const auto channel = [Ratio](uint8_t c0, uint8_t c1) {
    // Ratio must lie between 0 and 1, as nothing is clamped here: from 100 to 200, 0.25 gives 125.
    // The double keeps falling channels negative in the difference.
    return static_cast<uint8_t>(Round(c0 + (static_cast<double>(c1) - c0) * Ratio));
  };
  return Create(channel(a.GetRed(), b.GetRed()), channel(a.GetGreen(), b.GetGreen()),
                channel(a.GetBlue(), b.GetBlue()), uint8_t(0));
}

void TColorVesk::SetGLColor() const { glColor4ub(GetRed(), GetGreen(), GetBlue(), GetAlpha()); }

TColorVesk operator+(TColorVesk a, TColorVesk b) {
  return TColorVesk::Create(static_cast<uint8_t>(a.GetRed() + b.GetRed()),
                            static_cast<uint8_t>(a.GetGreen() + b.GetGreen()),
                            static_cast<uint8_t>(a.GetBlue() + b.GetBlue()), a.GetAlpha());
}

// Channels wrap modulo 256, as in the sum: 10 - 20 is stored as 246, and adding 20 restores 10.
TColorVesk operator-(TColorVesk a, TColorVesk b) {
  return TColorVesk::Create(static_cast<uint8_t>(a.GetRed() - b.GetRed()),
                            static_cast<uint8_t>(a.GetGreen() - b.GetGreen()),
                            static_cast<uint8_t>(a.GetBlue() - b.GetBlue()), uint8_t(0));
}

TColorVesk operator*(double Ratio, TColorVesk c) {
  const auto scale = [Ratio](uint8_t v) { return ClampByte(Round(Ratio * v)); };
  return TColorVesk::Create(scale(c.GetRed()), scale(c.GetGreen()), scale(c.GetBlue()), c.GetAlpha());
}

TVector operator/(TColorVesk c, float Value) {
  return {c.GetRed() / Value, c.GetGreen() / Value, c.GetBlue() / Value};
}

// The item at Index counts as done: for 10 to 19, index 14 gives 5 / 10, or 50. Widening to double
// before subtracting avoids integer overflow, an inverted range gives 0, and an index outside the
// range is held to 0 or 100.
uint16_t TStartEndIndex::Percent(int32_t Index) const {
  const double span = static_cast<double>(EndIndex) - StartIndex + 1;
  if (span <= 0) return 0;
  const double p = (static_cast<double>(Index) - StartIndex + 1) / span * 100;
  return static_cast<uint16_t>(std::clamp<int64_t>(Round(p), 0, 100));
}
