// The group-code pair being read from a DXF file and the contract of an
// entity that reads its own pairs.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Vars.h"
#include "exchange/DXFFile.h"

// The current group-code pair. Names are compared without regard to letter
// case (ASCII), as DXF readers do. The value is kept as the file's bytes
// (numbers are read from them directly) and decoded to text on demand.
struct TDXFCode {
  int32_t Code = -1;
  // The value line, trimmed; it lasts until the next pair is read.
  std::string_view Raw;
  // The file line (counted from 1) that held the group code, for error
  // messages; -1 before the first pair.
  int64_t Line = -1;

  // Reads a group-code line and its value line. A code that is not an
  // integer, or a file that ends here (inside the entity being read, or
  // between a code and its value), raises EConvertError that says so.
  TDXFCode& GetCodeValue(TDXFFile& File);
  // The value as an integer or a number ("." the decimal separator whatever
  // the user's locale); text that is not raises EConvertError.
  int32_t GetInteger() const;
  double GetValue() const;
  // The value as text, decoded as the file says.
  QString Value(const TDXFFile& File) const { return File.Text(Raw); }
  // Code -1, no value, before the first line.
  void Initialise();
  bool IsEntity() const { return Code == 0; }
  bool SectionEnd() const { return Code == 0 && Is("ENDSEC"); }
  bool SequenceEnd() const { return Code == 0 && Is("SEQEND"); }
  // The value equals Name, ignoring letter case.
  bool Is(const char* Name) const;
  bool Is(int32_t ACode, const char* Name) const { return Code == ACode && Is(Name); }
};

// Raises EConvertError "The DXF file is not valid near line <line>: <What>".
[[noreturn]] void DXFFormatError(int64_t Line, const QString& What);

// Codes XCode, XCode + 10 and XCode + 20 set x, y and z of CoOrd; True when
// the pair was one of them.
inline bool ReadCoOrd(const TDXFCode& Code, int32_t XCode, TCoOrd& CoOrd) {
  // Range first: the difference of a code near the integer minimum and
  // XCode does not fit an integer.
  if (Code.Code < XCode || Code.Code > XCode + 20) return false;
  const int32_t offset = Code.Code - XCode;
  if (offset % 10 != 0) return false;
  CoOrd[offset / 10] = Code.GetValue();
  return true;
}

class IDXFEntity {
 public:
  virtual ~IDXFEntity() = default;
  virtual std::vector<TCoOrd> GetCoOrds() const = 0;
  virtual QString GetLayer() const = 0;
  // Reads the entity's pairs; leaves the pair that starts the next entity
  // (code 0) as the current pair.
  virtual void Process(TDXFCode& Code, TDXFFile& File) = 0;
  // Reads and handles one pair; True when it was handled.
  virtual bool ProcessCode(TDXFCode& Code, TDXFFile& File) = 0;
};
