/*
 * Intersects two segments in plan, classifies how they meet, and uses the answers to build and
 * tidy vertex lists. SetData loads both lines and the vector joining their starts; DoIntersection
 * then works out positions along the lines, 0 at a start and 1 at an end, and points FParameters
 * at the result object for the class found. UniqueIntersection and IntersectionCoOrd work straight
 * from the end points and need no DoIntersection before them. TListVerticesIntersection joins
 * neighbouring segments from a classified result, and splits a chain where it crosses itself.
 */
#include "geometry/LineIntersection.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Serves both as the plan tolerance for coincident points and as the side tolerance of
// UniqueIntersection.
constexpr double kCoincident = 1e-5;
// (1e-5)^2: the squared sine of the smallest angle taken as a crossing.
constexpr double kSqrSine = 1e-5 * 1e-5;

// Plan cross product a x b.
double Cross(const TVector3& a, const TVector3& b) { return a.x * b.y - a.y * b.x; }
double PlanDot(const TVector3& a, const TVector3& b) { return a.x * b.x + a.y * b.y; }

// Segments that meet at an end (a string snapped to another's vertex) meet
// at exactly that end: rounding must not put the meeting a hair beyond the
// segment and class it apparent. Ends shared exactly in plan give exact
// parameters; a parameter within 1e-12 of an end is taken as that end.
void SnapLineIntersectionEnds(const TLineIntersectionData& Line0, const TLineIntersectionData& Line1, double& T0,
                              double& T1) {
  // Exact equality: ends that are merely close keep their computed parameters and are left to the
  // 1e-12 step below.
  const auto same = [](const TCoOrd& a, const TCoOrd& b) { return a.x == b.x && a.y == b.y; };
  if (same(Line1.StartPoint, Line0.StartPoint)) {
    T0 = 0, T1 = 0;
  } else if (same(Line1.StartPoint, Line0.EndPoint)) {
    T0 = 1, T1 = 0;
  } else if (same(Line1.EndPoint, Line0.StartPoint)) {
    T0 = 0, T1 = 1;
  } else if (same(Line1.EndPoint, Line0.EndPoint)) {
    T0 = 1, T1 = 1;
  }
  // Also catches an end that touches the other segment between its ends: a T0 of 1 + 2e-13 becomes
  // 1, and the inclusive test in TPointIntersectionParameters::Intersection then accepts it.
  for (double* t : {&T0, &T1}) {
    if (std::fabs(*t) <= 1e-12) *t = 0;
    if (std::fabs(*t - 1) <= 1e-12) *t = 1;
  }
}

// The elevation of a meeting point by the rule, line 0 taken at T0 and line 1 at T1.
double RuleElevation(const TLineIntersectionElevation& Rule, const TLineIntersectionData& Line0, double T0,
                     const TLineIntersectionData& Line1, double T1) {
  switch (Rule.ElevationModel) {
    case ieAverage:
      return (Line0.Elevation(T0) + Line1.Elevation(T1)) / 2;
    case ieLine1:
      return Line0.Elevation(T0);
    case ieLine2:
      return Line1.Elevation(T1);
    case ieLine1Start:
      return Line0.StartPoint.z;
    case ieLine1End:
      return Line0.EndPoint.z;
    case ieLine2Start:
      return Line1.StartPoint.z;
    case ieLine2End:
      return Line1.EndPoint.z;
    case ieValue:
      // Leaves the switch for the fixed elevation returned below it.
      break;
  }
  return Rule.Elevation;
}
}  // namespace

// ---- TLineIntersectionData ----

void TLineIntersectionData::SetData(const TCoOrd& AStartPoint, const TCoOrd& AEndPoint) {
  StartPoint = AStartPoint;
  EndPoint = AEndPoint;
  // Vector and SqrLen are derived from the points, so a change of points has to go through here or
  // they go stale. The owner's JoinVector is not updated by this call.
  Vector = TVector3::Create(StartPoint, EndPoint);
  SqrLen = Vector.SqrPlanLength();
}

bool TLineIntersectionData::Coincident(const TCoOrd& CoOrd) const {
  return CoOrd.Coincident2D(StartPoint, kCoincident) || CoOrd.Coincident2D(EndPoint, kCoincident);
}

TCoOrdArray TLineIntersectionData::CoLinearIntesrction() const {
  // NaN in t1 means there is no second position, so no stretch is reported.
  if (std::isnan(t1)) return {};
  return {CoOrd(t0), CoOrd(t1)};
}

// ---- result objects ----

void TLineIntersectionParameters::SetParameters(double T0, double T1) {
  t[0] = T0;
  t[1] = T1;
}

TCoOrd TLineIntersectionParameters::GetCoOrd(int Index) const {
  // Plan position comes from the line asked for, while z comes from the elevation rule over both
  // lines. With ieAverage and elevations of 10 and 14 there, z is 12 for either Index.
  TCoOrd p = LineData(Index).CoOrd(t[Index]);
  p.z = RuleElevation(*FElevationModel, LineData(0), t[0], LineData(1), t[1]);
  return p;
}

// Both ends are included without a tolerance; this depends on SnapLineIntersectionEnds having put
// near-end parameters exactly on 0 or 1.
bool TPointIntersectionParameters::Intersection() const { return t[0] >= 0 && t[0] <= 1 && t[1] >= 0 && t[1] <= 1; }

TLineIntersectionType TPointIntersectionParameters::IntersectionType() const {
  return Intersection() ? litPointIntersection : litApparentPointIntersection;
}

void TCoLinearIntersectionParameters::SetParameters(double T0, double T1) {
  t[0] = std::min(T0, T1);
  t[1] = std::max(T0, T1);
}

bool TCoLinearIntersectionParameters::Intersection() const { return t[0] <= 1.00001 && t[1] >= -1e-5; }

TCoOrdArray TCoLinearIntersectionParameters::IntersectionCoOrd() const {
  if (!Intersection()) return {};
  const TLineIntersectionData& line0 = LineData(0);
  if (SameValue(t[0], t[1])) return {line0.CoOrd(t[0])};
  return {line0.CoOrd(std::max(t[0], 0.0)), line0.CoOrd(std::min(t[1], 1.0))};
}

TLineIntersectionType TCoLinearIntersectionParameters::IntersectionType() const {
  return Intersection() ? litCoLinearIntersection : litCoLinearNoIntersection;
}

// ---- TLineIntersectionClass ----

TLineIntersectionClass::TLineIntersectionClass(TIntersectionElevation ElevationModel, double Elevation)
    : FElevationModel{Elevation, ElevationModel} {}

TLineIntersectionClass::TLineIntersectionClass(TIntersectionElevation ElevationModel, double Elevation,
                                               const TCoOrd& StartPoint1, const TCoOrd& EndPoint1,
                                               const TCoOrd& StartPoint2, const TCoOrd& EndPoint2)
    : TLineIntersectionClass(ElevationModel, Elevation) {
  SetData(StartPoint1, EndPoint1, StartPoint2, EndPoint2);
}

void TLineIntersectionClass::SetData(const TCoOrd& StartPoint1, const TCoOrd& EndPoint1, const TCoOrd& StartPoint2,
                                     const TCoOrd& EndPoint2) {
  Data[0].SetData(StartPoint1, EndPoint1);
  Data[1].SetData(StartPoint2, EndPoint2);
  // Last, once both lines hold their new points.
  SetJoinVector();
}

void TLineIntersectionClass::DoIntersection() {
  const TVector3& v0 = Data[0].Vector;
  const TVector3& v1 = Data[1].Vector;
  // A segment of no length has no direction to classify, and would put zero into the divisions
  // below; null parameters mark this case.
  if (v0.IsZero() || v1.IsZero()) {
    FParameters = nullptr;
    return;
  }
  const double l0 = Data[0].SqrLen, l1 = Data[1].SqrLen;
  const TVector3& j = JoinVector;
  const double c = Cross(v0, v1);
  // The cross product is the product of the lengths and the sine, so comparing squares tests the
  // angle whatever the lengths, without a square root. For lengths 10 and 20 the lines cross when
  // c exceeds 0.002 in size.
  if (c * c > kSqrSine * l0 * l1) {
    IntersectionClassType = licIntersection;
    FParameters = &FPoint;
    // From start0 + t0 v0 = start1 + t1 v1, crossing with v1 leaves t0 and crossing with v0 leaves
    // t1. For (0, 0) to (4, 0) and (1, -1) to (1, 1), c is 8, t0 is 2/8 = 0.25 and t1 is 4/8 =
    // 0.5.
    double t0 = Cross(j, v1) / c, t1 = Cross(j, v0) / c;
    SnapLineIntersectionEnds(Data[0], Data[1], t0, t1);
    FParameters->SetParameters(t0, t1);
    return;
  }
  const double off = Cross(j, v0);
  if (off * off > kSqrSine * l0 * j.SqrPlanLength()) {
    IntersectionClassType = licParallel;
    FParameters = &FParallel;
    FParameters->SetParameters(0, 0);
    return;
  }
  // Co-linear: the positions of line 1's ends along line 0, in plan like
  // everything else here (a sloping segment's elevation must not stretch them).
  IntersectionClassType = licCoLinear;
  FParameters = &FCoLinear;
  const double h = PlanDot(v0, j) / l0;
  FParameters->SetParameters(h, h + PlanDot(v0, v1) / l0);
}

// True for a proper crossing, with each segment's ends strictly on opposite sides of the other.
// Segments that share an end or merely touch answer False, which keeps neighbours in a chain from
// counting as crossing.
bool TLineIntersectionClass::UniqueIntersection() const {
  const TLineIntersectionData& a = Data[0];
  const TLineIntersectionData& b = Data[1];
  const TWhichSide s1 = b.StartPoint.WhichSide(a.StartPoint, a.EndPoint, kCoincident);
  const TWhichSide s2 = b.EndPoint.WhichSide(a.StartPoint, a.EndPoint, kCoincident);
  if (s1 == wsOn || s2 == wsOn || s1 == s2) return false;
  const TWhichSide s3 = a.StartPoint.WhichSide(b.StartPoint, b.EndPoint, kCoincident);
  const TWhichSide s4 = a.EndPoint.WhichSide(b.StartPoint, b.EndPoint, kCoincident);
  return s3 != wsOn && s4 != wsOn && s3 != s4;
}

TCoOrd TLineIntersectionClass::IntersectionCoOrd() const {
  const TVector3 v0 = TVector3::Create(Data[0].StartPoint, Data[0].EndPoint);
  const TVector3 v1 = TVector3::Create(Data[1].StartPoint, Data[1].EndPoint);
  const TVector3 j = TVector3::Create(Data[0].StartPoint, Data[1].StartPoint);
  const double m = Cross(v0, v1);
  // Written as a negated comparison so that NaN coordinates, like parallel or zero-length
  // segments, give an invalid point.
  if (!(m * m > kSqrSine * v0.SqrPlanLength() * v1.SqrPlanLength())) return TCoOrd::Invalid();
  return Data[0].StartPoint + (Cross(j, v1) / m) * v0;
}

double TLineIntersectionClass::Elevation() const {
  return RuleElevation(FElevationModel, Data[0], Data[0].t0, Data[1], Data[1].t0);
}

// ---- TListVerticesIntersection ----

void TListVerticesIntersection::Insert(int Index, const TCoOrd& CoOrd) {
  // An Index equal to Count is allowed and appends.
  if (Index < 0 || Index > Count()) throw std::out_of_range("vertex insert index out of range");
  FItems.insert(FItems.begin() + Index, CoOrd);
}

void TListVerticesIntersection::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("vertex delete index out of range");
  FItems.erase(FItems.begin() + Index);
}

void TListVerticesIntersection::AddIntersection(const TLineIntersectionClass& LineIntersection) {
  const TLineIntersectionParameters* result = LineIntersection.IntersectionParameters();
  const TLineIntersectionData& line0 = LineIntersection.Data[0];
  const TLineIntersectionData& line1 = LineIntersection.Data[1];
  switch (LineIntersection.IntersectionType()) {
    case litPointIntersection:
      Add(result->GetCoOrd(0));
      break;
    case litApparentPointIntersection:
      // Offsets that meet by extension beyond line 0's end and before line
      // 1's start get a mitred corner; diverging ones keep both ends.
      if (result->t[0] >= 1 && result->t[1] <= 0) {
        Add(result->GetCoOrd(0));
      } else {
        Add(line0.EndPoint);
        Add(line1.StartPoint);
      }
      break;
    case litCoLinearIntersection:
    case litParallel:
      Add(line0.EndPoint);
      break;
    default:
      break;
  }
}

// Puts a vertex into both segments wherever the chain crosses itself: (0,0), (4,0), (4,2), (2,2),
// (2,-2) gains (2,0) after its first and its fourth vertex. Count is read again on each pass
// because the list grows during the loops.
void TListVerticesIntersection::DoSelfIntersection() {
  TLineIntersectionClass crossing;
  TLineIntersectionData& line0 = crossing.Data[0];
  TLineIntersectionData& line1 = crossing.Data[1];
  for (int i = 0; i < Count() - 2; ++i) {
    line0.SetData(FItems[i], FItems[i + 1]);
    for (int j = i + 1; j < Count() - 1; ++j) {
      line1.SetData(FItems[j], FItems[j + 1]);
      crossing.SetJoinVector();
      if (!crossing.UniqueIntersection()) continue;
      const TCoOrd p = crossing.IntersectionCoOrd();
      // The later place goes first: inserting at i + 1 would shift the segment at j. A crossing at
      // an existing end is not inserted, which avoids segments of almost no length.
      if (!line1.Coincident(p)) Insert(j + 1, p);
      if (!line0.Coincident(p)) {
        Insert(i + 1, p);
        line0.SetData(FItems[i], FItems[i + 1]);
      }
    }
  }
}

// The first of a run is kept and i stays put after a deletion, so each vertex is compared with the
// one kept: of x = 0, 0.006 and 0.012, just the middle one goes.
void TListVerticesIntersection::RemoveDuplicate() {
  int i = 0;
  while (i < Count() - 1) {
    if (FItems[i].Coincident2D(FItems[i + 1], 0.01))
      Delete(i + 1);
    else
      ++i;
  }
}

void TListVerticesIntersection::RemoveOverlappingSegments() {
  int i = 0;
  while (i < Count() - 2) {
    // The chain goes out to a vertex and straight back, so the spike and the repeated point are
    // removed, the higher index first. Staying at i also clears further returns to the same point:
    // A B A C A shrinks to A.
    if (FItems[i].Coincident2D(FItems[i + 2], kCoincident)) {
      Delete(i + 2);
      Delete(i + 1);
    } else {
      ++i;
    }
  }
}
