// The enumerations of beach profiles and the records of where each beach
// zone of one beach run starts and ends.
//
// A beach run lays a beach of up to three zones down the slope from the
// discharge point: cyclone, sub-aerial (down to the pond) and sub-aqueous
// (general). TBeachData is one zone of one run, chainages measured along the
// beach from the discharge point; TComplexBeachData holds the zones of a
// run. The complex profile makes them, the zone profiles point at their
// record (a master profile scales its shape onto it), and the vector fill
// result keeps and stores them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StreamData.h"

// Each stored as one byte; the ordinals are fixed.
enum TProfileModel : uint8_t { pmMaster, pmDefined, pmLinear, pmMasterVariable };
enum TProfileType : uint8_t { btNone, btCyclone, btSubAerial, btGeneral };
enum TProfileInterpolateType : uint8_t { piDataGrid, piConstant, piVariable };
enum TProfileConverge : uint8_t { pcConverged, pcNotConverged, pcNotConverging };
enum TProfileDirection : uint8_t { pdDown, pdUp };

class TBeachData {
 public:
  TBeachData() { Initialise(); }

  // Zone btNone, every Double NaN.
  void Initialise();
  // The three stored fields (ProfileType, EndChainage, StartElevation) from
  // Source; nothing for nullptr.
  void Assign(const TBeachData* Source);
  // StartChainage <= Chainage <= EndChainage.
  bool ChainageInRange(double Chainage) const { return StartChainage <= Chainage && Chainage <= EndChainage; }
  double Fall() const { return StartElevation - EndElevation; }
  double Length() const { return EndChainage - StartChainage; }
  // EndChainage > StartChainage (False when either is NaN).
  bool Valid() const { return EndChainage > StartChainage; }
  // From version 1.9: ProfileType (1 byte), EndChainage, StartElevation
  // (Doubles); nothing in older files. The start chainage and the end
  // elevation are not stored: a record read keeps NaN in them. A zone
  // ordinal beyond btGeneral is refused.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  TProfileType ProfileType;
  double StartChainage;
  double EndChainage;
  double StartElevation;
  double EndElevation;
};

class TComplexBeachData {
 public:
  // ACount new records when ACount > 0, else empty.
  explicit TComplexBeachData(int ACount = 0);

  int Count() const { return static_cast<int>(BeachData.size()); }
  // Frees every record, then ACount new ones (none for a count of 0 or less).
  void SetCount(int ACount);
  void Clear() { BeachData.clear(); }
  // Initialise of every record held.
  void Initialise();
  // The first record of that zone; nullptr when there is none.
  TBeachData* GetBeachData(TProfileType ProfileType) const;
  // Appends a new record and answers it.
  TBeachData* Add();
  // From version 1.9: the count (Int32), then per entry a presence byte (1
  // for a record, 0 for none) and the record. Reading replaces what is held;
  // absent entries read as nullptr; a presence byte beyond 1 is refused.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  // The zone records in order; an entry may be nullptr after reading.
  std::vector<std::unique_ptr<TBeachData>> BeachData;
};
