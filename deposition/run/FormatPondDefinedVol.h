// The number formats of the pond volume-tonnage table: tonnage, then volume.
#pragma once

#include "core/FormatData.h"

class TPondVolDataFormats : public TFieldFormatData {
 public:
  // Both formats general, with the program-wide general decimals.
  TPondVolDataFormats();

  // The formats are fixed: an information message says so.
  void Edit() override;

  TDoubleFormat& Tonnage() { return *FTonnage; }
  TDoubleFormat& Volume() { return *FVolume; }

 private:
  TDoubleFormat* FTonnage;
  TDoubleFormat* FVolume;
};
