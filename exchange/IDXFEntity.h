// The group-code pair being read from a DXF file and the contract of an
// entity that reads its own pairs.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/Vars.h"

class TTextFile;

// The current group-code pair. Names are compared without regard to letter
// case (ASCII), as DXF readers do.
struct TDXFCode {
  int32_t Code = -1;
  QString Value;
  // The file line (counted from 1) that held the group code, for error
  // messages; -1 before the first pair.
  int64_t Line = -1;

  // Reads a group-code line and its value line (both trimmed of blanks). A
  // code that is not an integer, or a file that ends, raises EConvertError.
  TDXFCode& GetCodeValue(TTextFile& File);
  // The value as an integer or a number; text that is not raises EConvertError.
  int32_t GetInteger() const;
  double GetValue() const;
  // Code -1, no value, before the first line.
  void Initialise();
  bool IsEntity() const { return Code == 0; }
  bool SectionEnd() const { return Code == 0 && Is("ENDSEC"); }
  bool SequenceEnd() const { return Code == 0 && Is("SEQEND"); }
  // The value equals Name, ignoring letter case.
  bool Is(const char* Name) const;
  bool Is(int32_t ACode, const char* Name) const { return Code == ACode && Is(Name); }
};

// Codes XCode, XCode + 10 and XCode + 20 set x, y and z of CoOrd; True when
// the pair was one of them.
bool ReadCoOrd(const TDXFCode& Code, int32_t XCode, TCoOrd& CoOrd);

class IDXFEntity {
 public:
  virtual ~IDXFEntity() = default;
  virtual std::vector<TCoOrd> GetCoOrds() const = 0;
  virtual QString GetLayer() const = 0;
  // Reads the entity's pairs; leaves the pair that starts the next entity
  // (code 0) as the current pair.
  virtual void Process(TDXFCode& Code, TTextFile& File) = 0;
  // Reads and handles one pair; True when it was handled.
  virtual bool ProcessCode(TDXFCode& Code, TTextFile& File) = 0;
};
