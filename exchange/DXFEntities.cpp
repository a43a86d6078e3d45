#include "exchange/DXFEntities.h"

#include <numbers>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"

namespace {

[[noreturn]] void FormatError(const TDXFCode& Code, const QString& What) {
  throw EConvertError(QStringLiteral("The DXF file is not valid near line %1: %2").arg(Code.Line).arg(What));
}

}  // namespace

bool ReadCoOrd(const TDXFCode& Code, int32_t XCode, TCoOrd& CoOrd) {
  const int32_t axis = (Code.Code - XCode) / 10;
  if (Code.Code < XCode || (Code.Code - XCode) % 10 != 0 || axis > 2) return false;
  CoOrd[axis] = Code.GetValue();
  return true;
}

// --- TDXFCode ----------------------------------------------------------------

TDXFCode& TDXFCode::GetCodeValue(TTextFile& File) {
  QString codeLine, valueLine;
  const bool complete = File.ReadLine(codeLine) && File.ReadLine(valueLine);
  Line += 2;
  if (!complete) FormatError(*this, QStringLiteral("the file ends inside an entity."));
  bool ok = false;
  const int32_t code = codeLine.trimmed().toInt(&ok);
  if (!ok) FormatError(*this, QStringLiteral("\"%1\" is not a group code.").arg(codeLine.trimmed()));
  Code = code;
  Value = valueLine.trimmed();
  return *this;
}

int32_t TDXFCode::GetInteger() const {
  bool ok = false;
  const int32_t value = Value.toInt(&ok);
  if (!ok) FormatError(*this, QStringLiteral("\"%1\" is not a whole number.").arg(Value));
  return value;
}

double TDXFCode::GetValue() const {
  double value = 0;
  if (!TryStrToFloat(Value, value)) FormatError(*this, QStringLiteral("\"%1\" is not a number.").arg(Value));
  return value;
}

void TDXFCode::Initialise() {
  Code = -1;
  Value.clear();
  Line = -1;
}

bool TDXFCode::Is(const char* Name) const { return Value.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; }

// --- Entities ----------------------------------------------------------------

bool TCADEntity::ProcessCode(TDXFCode& Code, TTextFile& File) {
  Code.GetCodeValue(File);
  if (Code.Code == 8) {
    Layer = Code.Value;
    return true;
  }
  return false;
}

void TCADEntity::Process(TDXFCode& Code, TTextFile& File) {
  do {
    ProcessCode(Code, File);
  } while (Code.Code != 0);
}

bool TCADPoint::ProcessCode(TDXFCode& Code, TTextFile& File) {
  if (!TCADEntity::ProcessCode(Code, File)) ReadCoOrd(Code, 10, CoOrd);
  return true;
}

bool TCADLine::ProcessCode(TDXFCode& Code, TTextFile& File) {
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
  if (Closed && !CoOrds.empty()) result.push_back(CoOrds.front());
  return result;
}

bool TCADPolyline::ProcessCode(TDXFCode& Code, TTextFile& File) {
  if (TCADMutiPointLine::ProcessCode(Code, File)) return true;
  switch (Code.Code) {
    case 30:
    case 38:
      Elevation = Code.GetValue();
      break;
    case 70:
      Closed = (Code.GetInteger() & 1) != 0;
      break;
    case 0:
      if (!Code.Is("VERTEX")) break;
      // The vertex records up to SEQEND. Each record is complete before it is
      // judged: the face records of a polyface mesh (flag 128 without 64)
      // carry vertex numbers, not a position, and are left out.
      for (;;) {
        TCoOrd vertex(0, 0, Elevation);
        int32_t flags = 0;
        do {
          Code.GetCodeValue(File);
          if (!ReadCoOrd(Code, 10, vertex) && Code.Code == 70) flags = Code.GetInteger();
        } while (Code.Code != 0);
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

bool TCADLWPolyline::ProcessCode(TDXFCode& Code, TTextFile& File) {
  if (TCADMutiPointLine::ProcessCode(Code, File)) return true;
  switch (Code.Code) {
    case 10:
      CoOrds.push_back(TCoOrd(Code.GetValue(), 0, Elevation));
      break;
    case 20:
      if (CoOrds.empty()) FormatError(Code, QStringLiteral("an LWPOLYLINE vertex has a y value before its x value."));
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

bool TCAD3DFace::ProcessCode(TDXFCode& Code, TTextFile& File) {
  if (TCADCoOrdsEntity::ProcessCode(Code, File)) return true;
  const int32_t code = Code.Code;
  if (code >= 10 && code <= 13) {
    if (static_cast<size_t>(code - 10) != CoOrds.size())
      FormatError(Code, QStringLiteral("the corners of a 3DFACE are out of order."));
    CoOrds.push_back(TCoOrd(Code.GetValue(), 0, 0));
  } else if ((code >= 20 && code <= 23) || (code >= 30 && code <= 33)) {
    const size_t corner = static_cast<size_t>(code % 10);
    if (corner >= CoOrds.size())
      FormatError(Code, QStringLiteral("a 3DFACE corner has a y or z value before its x value."));
    (code < 30 ? CoOrds[corner].y : CoOrds[corner].z) = Code.GetValue();
  }
  return true;
}

void TCAD3DFace::Process(TDXFCode& Code, TTextFile& File) {
  const int64_t line = Code.Line;
  TCADCoOrdsEntity::Process(Code, File);
  if (CoOrds.size() < 3) {
    TDXFCode start = Code;
    start.Line = line;
    FormatError(start, QStringLiteral("a 3DFACE has fewer than three corners."));
  }
}

std::vector<TCoOrd> TCAD3DFace::GetCoOrds() const {
  if (CoOrds.size() < 3) return {};
  return {CoOrds[0], CoOrds[1], CoOrds[2], CoOrds[0]};
}

bool TCADInsert::ProcessCode(TDXFCode& Code, TTextFile& File) {
  if (TCADEntity::ProcessCode(Code, File) || ReadCoOrd(Code, 10, Insertion)) return true;
  switch (Code.Code) {
    case 2:
      BlockName = Code.Value;
      break;
    case 41:
    case 42:
    case 43:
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
  const TCoOrd local((CoOrd.x - Base.x) * Scale.x + Column * ColumnSpacing,
                     (CoOrd.y - Base.y) * Scale.y + Row * RowSpacing, (CoOrd.z - Base.z) * Scale.z);
  const TCoOrd turned = local.Rotate(adAntiClockwise, Rotation * std::numbers::pi / 180);
  return turned + Insertion;
}
