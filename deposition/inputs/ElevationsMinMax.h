// The permitted elevation bands of a raise elevation record: rows of
// [minimum, maximum], each a band in which the record's vectors may
// deposit. The list is edited in a grid below the raise table and stored
// with the record.
#pragma once

#include <QString>

#include "core/ListArrayDouble.h"

class TElevationsMinMax : public TListArrayDouble {
 public:
  TElevationsMinMax() : TListArrayDouble(2) {}

  // "Min/Max Elevations".
  QString Descriptor() const override { return QStringLiteral("Min/Max Elevations"); }
  // "Min Elev", "Max Elev", then "Value".
  QString GetDataHeading(int Col) const override;

  // Some band holds Elevation (widened to Double), both ends included. False
  // for an empty list: a record treats that as "every elevation" before it
  // asks. A stored row of fewer than two values holds nothing.
  bool ElevationValid(float Elevation) const;
};
