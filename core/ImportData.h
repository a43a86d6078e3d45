// An import source: reads a file (or other source) and adds its data to the
// lists it was built for.
#pragma once

#include "core/IUpdateUI.h"

class IImportData {
 public:
  virtual ~IImportData() = default;
  // Reads the source and adds its data, reporting progress through UpdateUI
  // (may be null). True when the source could be opened and read, False when
  // it cannot be accessed.
  virtual bool Import(const IUpdateUIPtr& UpdateUI) = 0;
};
