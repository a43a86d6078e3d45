// The triangles that deposition fronts reached, kept by the run driver as a
// pair of lists: every triangle reached, and the ones among them that took
// deposit (data triangles). Each list has a triangle flag of its own (see
// the run's flag table), so a triangle enters it at most once in constant
// time; Clear clears both flags of every triangle it held.
#pragma once

#include "surface/ListSurfaceElement.h"

class TListFrontElement {
 public:
  // Appended when its flag FlagIndex is clear; the flag is then set.
  void AddElement(int FlagIndex, TElementSurface* Element);
  void AddDataElement(int FlagIndex, TElementSurface* Element);
  // Other's triangles, then its data triangles, in order.
  void AddList(int FlagIndex, int DataFlagIndex, const TListFrontElement& Other);
  // Both flags cleared on every triangle held (the data triangles are among
  // them), then both lists emptied.
  void Clear(int FlagIndex, int DataFlagIndex);
  void ClearFlag(int FlagIndex) { Elements.ClearFlag(FlagIndex); }

  TListSurfaceElement Elements;
  TListSurfaceElement DataElements;
};
