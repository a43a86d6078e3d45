// Volume results between surfaces: a volume with the plan area it covers and
// that area measured on the sloping base and model surfaces, and the pair of
// them for cut and fill.
#pragma once

class TStream;

struct TVolumeArea {
  double AreaSlopeBase = 0;
  double AreaSlopeModel = 0;
  double AreaPlan = 0;
  double Volume = 0;  // negative for cut, positive for fill, signed for a total

  static TVolumeArea Create() { return {}; }
  void Reset() { *this = {}; }
  // Adds every field of VolArea, unless its volume is zero (within 1e-12):
  // a part of zero thickness contributes no area either.
  void Add(const TVolumeArea& VolArea);
  // The stored form: AreaPlan then Volume, two Doubles. A stream that ends
  // early, a plan area that is negative, and values that are not finite
  // numbers raise EReadError and leave the record as it was.
  void Read(TStream& Stream);

  friend TVolumeArea operator+(const TVolumeArea& a, const TVolumeArea& b) {
    return {a.AreaSlopeBase + b.AreaSlopeBase, a.AreaSlopeModel + b.AreaSlopeModel, a.AreaPlan + b.AreaPlan,
            a.Volume + b.Volume};
  }
};

struct TCutFill {
  TVolumeArea Cut, Fill;

  static TCutFill Create() { return {}; }
  // Cut and Fill each added by TVolumeArea::Add (parts of zero volume skipped).
  void Add(const TCutFill& CutFill) {
    Cut.Add(CutFill.Cut);
    Fill.Add(CutFill.Fill);
  }

  friend TCutFill operator+(const TCutFill& a, const TCutFill& b) { return {a.Cut + b.Cut, a.Fill + b.Fill}; }
};
