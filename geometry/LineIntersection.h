// Classification and plan intersection of two straight segments, with a
// rule for the elevation of the meeting point, and the vertex list that
// string offsetting builds from such intersections and then repairs.
#pragma once

#include <cstdint>

#include "core/Vars.h"
#include "geometry/Vectors.h"

enum TLineIntersectionType : uint8_t {
  litPointIntersection,
  litVertex,
  litOn,
  litCoLinearIntersection,
  litApparentPointIntersection,
  litCoLinearNoIntersection,
  litParallel,
  litNone
};
enum TIntersectionElevation : uint8_t {
  ieAverage,
  ieLine1,
  ieLine2,
  ieLine1Start,
  ieLine1End,
  ieLine2Start,
  ieLine2End,
  ieValue
};
enum TLineIntersectionClassType : uint8_t { licIntersection, licCoLinear, licParallel, licNone };

// A line as its start point and the difference end - start.
struct TLineVector {
  TCoOrd StartPoint;
  TCoOrd Vector;

  void SetData(const TCoOrd& AStartPoint, const TCoOrd& EndPoint) {
    StartPoint = AStartPoint;
    Vector = EndPoint - AStartPoint;
  }
  TCoOrd CoOrd(double t) const { return StartPoint + t * Vector; }
};

// The result of an intersection: whether the two shapes meet, and where.
class IIntersection {
 public:
  virtual ~IIntersection() = default;
  virtual bool Intersection() const = 0;
  virtual TCoOrdArray IntersectionCoOrd() const = 0;
};

// How the elevation of an intersection point is taken.
struct TLineIntersectionElevation {
  double Elevation = std::numeric_limits<double>::quiet_NaN();  // for ieValue
  TIntersectionElevation ElevationModel = ieAverage;
};

// One segment of an intersection.
class TLineIntersectionData {
 public:
  double SqrLen = 0;  // squared plan length of Vector
  TCoOrd StartPoint, EndPoint;
  double t0 = 0;
  double t1 = std::numeric_limits<double>::quiet_NaN();
  TVector3 Vector;

  void SetData(const TCoOrd& AStartPoint, const TCoOrd& AEndPoint);
  TCoOrd CoOrd() const { return CoOrd(t0); }
  TCoOrd CoOrd(double t) const { return StartPoint + t * Vector; }
  double Elevation(double t) const { return StartPoint.z + t * Vector.z; }
  // CoOrd matches an end point in x and y within 1e-5.
  bool Coincident(const TCoOrd& CoOrd) const;
  // The points at t0 and t1; empty while t1 is NaN.
  TCoOrdArray CoLinearIntesrction() const;
};

// The result of one DoIntersection. t[0] is a parameter along line 0 and
// t[1] along line 1 (for co-linear lines both run along line 0).
class TLineIntersectionParameters : public IIntersection {
 public:
  TLineIntersectionParameters(const TLineIntersectionElevation& ElevationModel, const TLineIntersectionData& LineData0,
                              const TLineIntersectionData& LineData1)
      : FElevationModel(&ElevationModel), FLineData{&LineData0, &LineData1} {}

  // Line Index at its own parameter in plan, z by the elevation rule.
  virtual TCoOrd GetCoOrd(int Index) const;
  virtual TLineIntersectionType IntersectionType() const = 0;
  virtual void SetParameters(double T0, double T1);

  double t[2] = {0, 0};

 protected:
  const TLineIntersectionData& LineData(int Index) const { return *FLineData[Index]; }

 private:
  const TLineIntersectionElevation* FElevationModel;
  const TLineIntersectionData* FLineData[2];
};

// The lines cross at one point, on both segments or beyond one of them.
class TPointIntersectionParameters final : public TLineIntersectionParameters {
 public:
  using TLineIntersectionParameters::TLineIntersectionParameters;
  // 0 <= t <= 1 on both lines, no tolerance.
  bool Intersection() const override;
  // The point, also when it lies beyond a segment.
  TCoOrdArray IntersectionCoOrd() const override { return {CoOrd()}; }
  TLineIntersectionType IntersectionType() const override;
  TCoOrd CoOrd() const { return GetCoOrd(0); }
};

// The lines are co-linear; t[0] <= t[1] are line 1's ends measured along line 0.
class TCoLinearIntersectionParameters final : public TLineIntersectionParameters {
 public:
  using TLineIntersectionParameters::TLineIntersectionParameters;
  // The segments overlap, with a tolerance of 1e-5 of line 0's length.
  bool Intersection() const override;
  // The overlap on line 0 (line 0's own z): one point or two.
  TCoOrdArray IntersectionCoOrd() const override;
  TLineIntersectionType IntersectionType() const override;
  void SetParameters(double T0, double T1) override;
};

class TParallelIntersectionParameters final : public TLineIntersectionParameters {
 public:
  using TLineIntersectionParameters::TLineIntersectionParameters;
  TCoOrd GetCoOrd(int) const override { return TCoOrd::Invalid(); }
  bool Intersection() const override { return false; }
  TCoOrdArray IntersectionCoOrd() const override { return {}; }
  TLineIntersectionType IntersectionType() const override { return litParallel; }
};

// Two segments, line 0 and line 1, and the result of their last
// DoIntersection. Reused for many pairs: SetData loads new segments and the
// next DoIntersection replaces the result. The result refers to this
// object, which therefore can be neither copied nor moved.
class TLineIntersectionClass {
 public:
  TLineIntersectionClass() : TLineIntersectionClass(ieAverage, std::numeric_limits<double>::quiet_NaN()) {}
  TLineIntersectionClass(TIntersectionElevation ElevationModel, double Elevation);
  TLineIntersectionClass(TIntersectionElevation ElevationModel, double Elevation, const TCoOrd& StartPoint1,
                         const TCoOrd& EndPoint1, const TCoOrd& StartPoint2, const TCoOrd& EndPoint2);
  TLineIntersectionClass(const TLineIntersectionClass&) = delete;
  TLineIntersectionClass& operator=(const TLineIntersectionClass&) = delete;

  void SetData(const TCoOrd& StartPoint1, const TCoOrd& EndPoint1, const TCoOrd& StartPoint2, const TCoOrd& EndPoint2);
  // JoinVector := line 1 start - line 0 start.
  void SetJoinVector() { JoinVector = TVector3::Create(Data[0].StartPoint, Data[1].StartPoint); }
  // Classifies the pair and makes the result (none for a zero-length segment).
  void DoIntersection();

  bool Intersection() const { return FParameters && FParameters->Intersection(); }
  TLineIntersectionType IntersectionType() const { return FParameters ? FParameters->IntersectionType() : litNone; }
  TCoOrdArray IntersectionCoOrds() const { return FParameters ? FParameters->IntersectionCoOrd() : TCoOrdArray(); }
  const TLineIntersectionParameters* IntersectionParameters() const { return FParameters; }
  // The segments cross properly in plan: no end lies on the other segment.
  bool UniqueIntersection() const;
  // The crossing of the two infinite lines, z along line 0; NaN when parallel.
  TCoOrd IntersectionCoOrd() const;
  // The elevation by the rule, each line taken at its own t0.
  double Elevation() const;
  const TLineIntersectionElevation& ElevationModel() const { return FElevationModel; }

  TVector3 JoinVector;
  TLineIntersectionClassType IntersectionClassType = licNone;
  TLineIntersectionData Data[2];

 private:
  TLineIntersectionElevation FElevationModel;
  TPointIntersectionParameters FPoint{FElevationModel, Data[0], Data[1]};
  TCoLinearIntersectionParameters FCoLinear{FElevationModel, Data[0], Data[1]};
  TParallelIntersectionParameters FParallel{FElevationModel, Data[0], Data[1]};
  TLineIntersectionParameters* FParameters = nullptr;
};

// The vertices of an offset string: one or two per pair of consecutive
// offset segments, then repaired of self-crossings, near-duplicates and
// spikes.
class TListVerticesIntersection {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TCoOrd& operator[](int Index) const { return FItems[Index]; }
  const TCoOrdArray& Items() const { return FItems; }
  void Add(const TCoOrd& CoOrd) { FItems.push_back(CoOrd); }
  void Insert(int Index, const TCoOrd& CoOrd);
  void Delete(int Index);
  void Clear() { FItems.clear(); }

  // Appends the vertices for one pair of segments, by the intersection type.
  void AddIntersection(const TLineIntersectionClass& LineIntersection);
  // Inserts the points where the polyline crosses itself.
  void DoSelfIntersection();
  // Removes vertices within 0.01 in x and y of the one before.
  void RemoveDuplicate();
  // Removes out-and-back spikes (vertex i + 2 back on vertex i).
  void RemoveOverlappingSegments();

 private:
  TCoOrdArray FItems;
};
