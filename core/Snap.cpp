/*
 * Sets the targets a snap request accepts and finds the entry nearest to a point by squared
 * distance, which orders entries as the distance does but needs no square root.
 */
#include "core/Snap.h"

#include <cmath>
#include <vector>

#include "core/IData.h"

void TSnapData::Initialise() { SearchType = NodesFlag | NormalFlag; }

double TClosestData::SqrDistance(const TCoOrd& ACoOrd) const {
  const double dx = ACoOrd.x - CoOrd.x;
  const double dy = ACoOrd.y - CoOrd.y;
  // Distances that round to the same float count as equal, and GetClosest then keeps the earlier
  // entry.
  return static_cast<float>(dx * dx + dy * dy);
}

bool TClosestData::Closer(const TCoOrd& ACoOrd, const TClosestData& Other) const {
  return !Other.Initialised || SqrDistance(ACoOrd) < Other.SqrDistance(ACoOrd);
}

TClosestData& TClosestData::GetClosest(const TCoOrd& ACoOrd, const std::vector<TClosestData>& DataArray) {
  Initialise();
  for (const TClosestData& entry : DataArray)
    if (!Initialised || entry.Closer(ACoOrd, *this)) *this = entry;
  return *this;
}
