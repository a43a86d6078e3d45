// The number formats of the pond elevation table: deposition elevation,
// then pond elevation.
#pragma once

#include "core/FormatData.h"

class TFormatPondElevationControl : public TFieldFormatData {
 public:
  // Both formats general, with the program-wide general decimals.
  TFormatPondElevationControl();

  // The formats are fixed: an information message says so.
  void Edit() override;
  // The two formats; files older than 1.19 hold a third after them, which
  // is read and dropped (and written as a default format for such a file).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TDoubleFormat& DepositionElevation() { return *FDepositionElevation; }
  TDoubleFormat& PondElevation() { return *FPondElevation; }

 private:
  TDoubleFormat* FDepositionElevation;
  TDoubleFormat* FPondElevation;
};
