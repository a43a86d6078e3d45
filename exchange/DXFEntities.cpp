/*
 * Reads DXF entities from a stream of group codes and values. TDXFCode fetches one pair at a time
 * and converts the value only when asked. Process calls ProcessCode until a pair with code 0
 * arrives; that pair names the next record and is left in the shared Code for the caller. A
 * derived ProcessCode first calls its base, which does the fetching, and then looks at the pair
 * only if the base did not take it. Polylines and inserts finally turn their object coordinates
 * into world coordinates, and malformed input ends in an exception.
 */
#include "exchange/DXFEntities.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "core/Exceptions.h"

// Never returns, and callers rely on that by going on without a return of their own. The line
// number is filled in first, so a percent sign in What, which may quote the file, is not taken for
// a placeholder.
void DXFFormatError(int64_t Line, const QString& What) {
  throw EConvertError(QStringLiteral("The DXF file is not valid near line %1: %2").arg(Line).arg(What));
}

namespace DXFEntityText {

// Latin-1 turns each byte into one character, so a line of any encoding can be quoted.
QString Quoted(std::string_view Raw) {
  return QLatin1Char('"') + QString::fromLatin1(Raw.data(), static_cast<qsizetype>(Raw.size())) + QLatin1Char('"');
}

// An optional sign and decimal digits, in the range of a 32-bit integer.
bool ParseInteger(std::string_view Text, int32_t& Value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  // Refuses an empty text and a lone sign.
  if (i == Text.size()) return false;
  int64_t value = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // One more than INT32_MAX passes here so that "-2147483648" can be read; the same digits
    // without the sign fail the range check below. Leaving early also keeps the 64-bit sum from
    // overflowing on long digit strings.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  Value = static_cast<int32_t>(value);
  return true;
}

// A decimal number with "." as the decimal point and an optional exponent,
// one optional sign in front.
bool ParseNumber(std::string_view Text, double& Value) {
  if (Text.empty()) return false;
  // from_chars would also accept words such as "inf" and "nan"; this test keeps them out.
  for (char c : Text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  const char* begin = Text.data();
  const char* end = begin + Text.size();
  // from_chars takes no leading plus, so it is skipped here. A second sign, as in "+-5", is
  // refused.
  if (*begin == '+') {
    ++begin;
    if (begin == end || *begin == '-' || *begin == '+') return false;
  }
  double value = 0;
  const auto [ptr, error] = std::from_chars(begin, end, value, std::chars_format::general);
  // The whole text must be used up: "1.5-2" stops after 1.5 and fails. Value is untouched on
  // failure.
  if (error != std::errc() || ptr != end) return false;
  Value = value;
  return true;
}

bool EqualsIgnoringCase(std::string_view Text, const char* Name) {
  std::size_t i = 0;
  for (; Name[i] != '\0'; ++i) {
    if (i >= Text.size()) return false;
    char a = Text[i], b = Name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  // The text must end where the name ends, so "VERTEX2" does not match "VERTEX".
  return i == Text.size();
}

}  // namespace DXFEntityText

// --- TDXFCode ----------------------------------------------------------------

TDXFCode& TDXFCode::GetCodeValue(TDXFFile& File) {
  std::string_view codeLine;
  if (!File.ReadLine(codeLine)) DXFFormatError(File.LineNumber() + 1, QStringLiteral("the file ends inside an entity."));
  // The line of the group code, not of the value; later conversion errors report this number.
  Line = File.LineNumber();
  int32_t code = 0;
  if (!DXFEntityText::ParseInteger(codeLine, code))
    DXFFormatError(Line, DXFEntityText::Quoted(codeLine) + QStringLiteral(" is not a group code."));
  if (!File.ReadLine(Raw)) {
    Raw = {};
    DXFFormatError(Line, QStringLiteral("the file ends after a group code, before its value."));
  }
  // Set only when both lines have been read, so after an exception Code still holds the previous
  // group code.
  Code = code;
  return *this;
}

int32_t TDXFCode::GetInteger() const {
  int32_t value = 0;
  if (!DXFEntityText::ParseInteger(Raw, value))
    DXFFormatError(Line, DXFEntityText::Quoted(Raw) + QStringLiteral(" is not a whole number."));
  return value;
}

double TDXFCode::GetValue() const {
  double value = 0;
  if (!DXFEntityText::ParseNumber(Raw, value))
    DXFFormatError(Line, DXFEntityText::Quoted(Raw) + QStringLiteral(" is not a number."));
  return value;
}

void TDXFCode::Initialise() {
  // Neither 0, which would end an entity, nor a code that an entity here reacts to.
  Code = -1;
  Raw = {};
  Line = -1;
}

bool TDXFCode::Is(const char* Name) const { return DXFEntityText::EqualsIgnoringCase(Raw, Name); }

// --- Object coordinates --------------------------------------------------------

TCoOrd DXFObjectToWorld(const TCoOrd& Point, const TCoOrd& Extrusion) {
  if (Extrusion.x == 0 && Extrusion.y == 0 && Extrusion.z > 0) return Point;
  const double length = Extrusion.Magnitude();
  // A direction of zero length, or one that is not finite, defines no axes, so the point is
  // returned unchanged. The negated comparison also catches NaN.
  if (!(length > 0) || !std::isfinite(length)) return Point;
  const TCoOrd n = (1 / length) * Extrusion;
  // The object x axis: world y (near the poles of the world z axis) or world
  // z, crossed with the extrusion direction; y completes the right-handed set.
  constexpr double arbitraryBound = 1.0 / 64;
  // For the extrusion (0, 0, -1) the first form applies: ax becomes (-1, 0, 0) and ay (0, 1, 0),
  // so the point (2, 3, 4) lands at (-2, 3, -4).
  TCoOrd ax = std::fabs(n.x) < arbitraryBound && std::fabs(n.y) < arbitraryBound ? TCoOrd(n.z, 0, -n.x)
                                                                                  : TCoOrd(-n.y, n.x, 0);
  ax = (1 / ax.Magnitude()) * ax;
  const TCoOrd ay(n.y * ax.z - n.z * ax.y, n.z * ax.x - n.x * ax.z, n.x * ax.y - n.y * ax.x);
  return Point.x * ax + Point.y * ay + Point.z * n;
}

// --- Entities ----------------------------------------------------------------

bool TCADEntity::ProcessCode(TDXFCode& Code, TDXFFile& File) {
  Code.GetCodeValue(File);
  if (Code.Code == 8) {
    // Raw is only a view of the line, so a text that is to be kept goes through the file object.
    Layer = File.SharedText(Code.Raw);
    return true;
  }
  return false;
}

void TCADEntity::Process(TDXFCode& Code, TDXFFile& File) {
  // Reads before it tests, because on entry Code may still hold the 0 pair that named this entity.
  do {
    ProcessCode(Code, File);
  } while (Code.Code != 0);
}

bool TCADPoint::ProcessCode(TDXFCode& Code, TDXFFile& File) {
  if (!TCADEntity::ProcessCode(Code, File)) ReadCoOrd(Code, 10, CoOrd);
  return true;
}

bool TCADLine::ProcessCode(TDXFCode& Code, TDXFFile& File) {
  if (!TCADEntity::ProcessCode(Code, File) && !ReadCoOrd(Code, 10, StartPoint)) ReadCoOrd(Code, 11, EndPoint);
  return true;
}

void TCADLine::Transform(const TTransformCoOrd& Transform) {
  StartPoint = Transform(StartPoint);
  EndPoint = Transform(EndPoint);
}

void TCADCoOrdsEntity::Transform(const TTransformCoOrd& Transform) {
  for (TCoOrd& c : CoOrds) c = Transform(c);
}

std::vector<TCoOrd> TCADMutiPointLine::GetCoOrds() const {
  std::vector<TCoOrd> result = CoOrds;
  // Closing repeats the first point at the end; the test for an empty list guards front().
  if (Closed && !CoOrds.empty()) result.push_back(CoOrds.front());
  return result;
}

bool TCADPolyline::ProcessCode(TDXFCode& Code, TDXFFile& File) {
  if (TCADMutiPointLine::ProcessCode(Code, File) || ReadCoOrd(Code, 210, Extrusion)) return true;
  switch (Code.Code) {
    case 30:
    case 38:
      Elevation = Code.GetValue();
      break;
    case 70:
      Flags = Code.GetInteger();
      Closed = (Flags & 1) != 0;
      break;
    case 0:
      // When the loop below ends, Code holds the 0 pair of the next record, which also ends the
      // loop in Process.
      if (!Code.Is("VERTEX")) break;
      // The vertex records up to SEQEND. Each record is complete before it is
      // judged: the face records of a polyface mesh (flag 128 without 64)
      // carry vertex numbers, not a position, and are left out.
      for (;;) {
        // A vertex record without a z of its own starts at the polyline's elevation.
        TCoOrd vertex(0, 0, Elevation);
        int32_t flags = 0;
        do {
          Code.GetCodeValue(File);
          if (!ReadCoOrd(Code, 10, vertex) && Code.Code == 70) flags = Code.GetInteger();
        } while (Code.Code != 0);
        // Flags of 128 leave the record out, while 192 (128 + 64) is a mesh position and is kept.
        const bool faceRecord = (flags & 128) != 0 && (flags & 64) == 0;
        if (!faceRecord) CoOrds.push_back(vertex);
        // Anything but another vertex ends the sequence: SEQEND, or the next
        // entity of a file that left SEQEND out.
        if (!Code.Is("VERTEX")) break;
      }
      break;
  }
  return true;
}

void TCADPolyline::Process(TDXFCode& Code, TDXFFile& File) {
  TCADMutiPointLine::Process(Code, File);
  if (!Is2D()) return;
  // The vertices of a 2D polyline carry only their plan position: they lie
  // at the polyline's elevation, whatever their own z says.
  for (TCoOrd& c : CoOrds) c = DXFObjectToWorld(TCoOrd(c.x, c.y, Elevation), Extrusion);
}

bool TCADLWPolyline::ProcessCode(TDXFCode& Code, TDXFFile& File) {
  if (TCADMutiPointLine::ProcessCode(Code, File) || ReadCoOrd(Code, 210, Extrusion)) return true;
  switch (Code.Code) {
    case 10:
      // An x value opens a new vertex and the y value after it fills the last one, so their order
      // in the file matters. Process supplies the z.
      CoOrds.push_back(TCoOrd(Code.GetValue(), 0, 0));
      break;
    case 20:
      if (CoOrds.empty()) DXFFormatError(Code.Line, QStringLiteral("an LWPOLYLINE vertex has a y value before its x value."));
      CoOrds.back().y = Code.GetValue();
      break;
    case 38:
      Elevation = Code.GetValue();
      break;
    case 70:
      Closed = (Code.GetInteger() & 1) != 0;
      break;
  }
  return true;
}

void TCADLWPolyline::Process(TDXFCode& Code, TDXFFile& File) {
  TCADMutiPointLine::Process(Code, File);
  // The elevation holds for every vertex, also when it follows them.
  for (TCoOrd& c : CoOrds) c = DXFObjectToWorld(TCoOrd(c.x, c.y, Elevation), Extrusion);
}

bool TCAD3DFace::ProcessCode(TDXFCode& Code, TDXFFile& File) {
  if (TCADCoOrdsEntity::ProcessCode(Code, File)) return true;
  const int32_t code = Code.Code;
  if (code >= 10 && code <= 13) {
    // Corners must arrive in sequence: code 12 is accepted only when exactly two corners exist, so
    // a skipped or repeated corner is refused.
    if (static_cast<size_t>(code - 10) != CoOrds.size())
      DXFFormatError(Code.Line, QStringLiteral("the corners of a 3DFACE are out of order."));
    CoOrds.push_back(TCoOrd(Code.GetValue(), 0, 0));
  } else if ((code >= 20 && code <= 23) || (code >= 30 && code <= 33)) {
    // The last digit is the corner: 32 sets the z of the third corner, 23 the y of the fourth.
    const size_t corner = static_cast<size_t>(code % 10);
    if (corner >= CoOrds.size())
      DXFFormatError(Code.Line, QStringLiteral("a 3DFACE corner has a y or z value before its x value."));
    (code < 30 ? CoOrds[corner].y : CoOrds[corner].z) = Code.GetValue();
  }
  return true;
}

void TCAD3DFace::Process(TDXFCode& Code, TDXFFile& File) {
  // Remembered before reading, because Code moves on to the next record and the error should point
  // at this face.
  const int64_t line = Code.Line;
  CoOrds.reserve(4);
  TCADCoOrdsEntity::Process(Code, File);
  if (CoOrds.size() < 3) DXFFormatError(line, QStringLiteral("a 3DFACE has fewer than three corners."));
}

std::vector<TCoOrd> TCAD3DFace::GetCoOrds() const {
  if (CoOrds.size() < 3) return {};
  return {CoOrds[0], CoOrds[1], CoOrds[2], CoOrds[0]};
}

bool TCADInsert::ProcessCode(TDXFCode& Code, TDXFFile& File) {
  // The base call must stay first, since it fetches the pair that the other tests look at.
  if (TCADEntity::ProcessCode(Code, File) || ReadCoOrd(Code, 10, Insertion) || ReadCoOrd(Code, 210, Extrusion))
    return true;
  switch (Code.Code) {
    case 2:
      BlockName = Code.Value(File);
      break;
    case 41:
    case 42:
    case 43:
      // Codes 41, 42 and 43 set the x, y and z factors.
      Scale[Code.Code - 41] = Code.GetValue();
      break;
    case 50:
      Rotation = Code.GetValue();
      break;
    case 70:
      Columns = Code.GetInteger();
      break;
    case 71:
      Rows = Code.GetInteger();
      break;
    case 44:
      ColumnSpacing = Code.GetValue();
      break;
    case 45:
      RowSpacing = Code.GetValue();
      break;
  }
  return true;
}

TCoOrd TCADInsert::Place(const TCoOrd& CoOrd, const TCoOrd& Base, int32_t Column, int32_t Row) const {
  // The array offset is added after scaling but before turning, so the spacing is not scaled and
  // the grid turns with the insert. With base (1, 0, 0), factors 2, column 1, spacing 10, rotation
  // 90, insertion (5, 5, 0) and an upward extrusion, the point (3, 0, 0) becomes (14, 0, 0), then
  // (0, 14, 0) and finally (5, 19, 0).
  const TCoOrd local((CoOrd.x - Base.x) * Scale.x + Column * ColumnSpacing,
                     (CoOrd.y - Base.y) * Scale.y + Row * RowSpacing, (CoOrd.z - Base.z) * Scale.z);
  const TCoOrd turned = local.Rotate(adAntiClockwise, Rotation * std::numbers::pi / 180);
  return DXFObjectToWorld(turned + Insertion, Extrusion);
}
