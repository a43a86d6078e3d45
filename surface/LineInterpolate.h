// Points laid along a string (an open line or a closed polygon, seen through
// its segments) at a regular interval, each given an elevation by a chosen
// rule. The interval comes from the kind of object: a distance
// (TSINodeSpacing), a number of points over the whole string
// (TSITotalNodeCount) or a number of points per segment (TSISegmentCount).
// The string interpolation dialog, the embankment crests and the toe-point
// generation (which takes its spacing along the crest from one) use them.
//
// Elevations: a fixed Elevation when it is not NaN, else ElevationModel
// (a surface) when set, else the string's own elevation at the point. With
// a test model and only one of the above/below options, a point on the
// wrong side of the test surface is put onto it; a point whose elevation is
// NaN is dropped unless the NaN option is set.
//
// Stored form: before 1.19 an Int32 (written -1, ignored), the elevation
// (Double), then the spacing (Double) or the count (Int32). An owner writes
// the kind as one byte before it (StreamObject).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "core/StreamData.h"
#include "core/Vars.h"
#include "geometry/Vectors.h"

class ILineSegment;
class TNode3D;
class TStream;

enum TInterpolateType : uint8_t { itSegmentCount, itTotalCount, itSpacing };

enum TStringInterpolateOption : uint8_t { sioBelowSurface, sioAboveSurface, sioNaN };

// A set of the options; one byte.
class TStringInterpolateOptions {
 public:
  constexpr TStringInterpolateOptions() = default;
  constexpr TStringInterpolateOptions(std::initializer_list<TStringInterpolateOption> Values) {
    for (TStringInterpolateOption v : Values) Include(v);
  }
  static constexpr TStringInterpolateOptions All() { return {sioBelowSurface, sioAboveSurface, sioNaN}; }
  constexpr bool Contains(TStringInterpolateOption Value) const { return (FBits >> Value) & 1u; }
  constexpr void Include(TStringInterpolateOption Value) { FBits = static_cast<uint8_t>(FBits | (1u << Value)); }
  constexpr void Exclude(TStringInterpolateOption Value) { FBits = static_cast<uint8_t>(FBits & ~(1u << Value)); }
  constexpr uint8_t Byte() const { return FBits; }
  friend constexpr bool operator==(TStringInterpolateOptions, TStringInterpolateOptions) = default;

 private:
  uint8_t FBits = 0;
};

// An elevation at a plan position; NaN where there is none.
using TElevationFunction = std::function<double(const TCoOrd& CoOrd)>;

class TLineInterpolate : public TObject {
 public:
  TLineInterpolate() = default;
  ~TLineInterpolate() override = default;

  // --- What each kind decides

  // Spacing, total count or count per segment, as a number.
  virtual double GetSpacing() const = 0;
  // From a segment's start to its first interpolated point: so that points
  // fall on multiples of Spacing of the chainage along the whole string; a
  // multiple on (or within 1e-5 after) the segment's start is not repeated.
  virtual float FirstOffset(float Spacing, float StartChainage) const;
  // Refused with a message (and the old value kept) when not valid.
  virtual void SetSpacing(double Value) = 0;
  // A new object of the same kind with its defaults.
  virtual std::unique_ptr<TLineInterpolate> CreateNew() const = 0;
  virtual TInterpolateType InterpolateType() const = 0;
  // The distance between points along the segment StartCoOrd -> EndCoOrd of
  // a string of plan length LineLength.
  virtual double NodeSpacing(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double LineLength) const = 0;
  // Raises EReadError for a stored value no version writes.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  double Spacing() const { return GetSpacing(); }

  // --- The points

  // Segment after segment along the whole string, chainage summed in single
  // precision; an empty array without a string or without segments.
  std::vector<TCoOrd> GetCoOrds() const;
  // The points of one segment (its start first when it is offered, the end
  // of an open string after its last segment).
  std::vector<TCoOrd> GetCoOrdsSegment(float StartChainage, int SegmentIndex) const;

  // --- Elevations

  // Below and at or on (below option), above and at (above option).
  bool ElevationValid(double AElevation, double ModelElevation) const;
  // True unless both the above and the below options are set.
  bool TestModelElevation() const;
  // A point on the wrong side of the test surface goes onto it; off the
  // test surface it gets NaN.
  void TestElevation(TCoOrd& CoOrd) const;
  // CoOrd takes its elevation by the settings; whether it is kept.
  bool ValidateCoOrd(TCoOrd& CoOrd) const;
  // The plan unit vector from StartNode to EndNode (z 0).
  static TVector3 PlanUnitVector(const TNode3D& StartNode, const TNode3D& EndNode);

  // --- Kinds and the owner's stored form

  // A new object of that kind with its defaults.
  static std::unique_ptr<TLineInterpolate> Create(TInterpolateType Type);
  // The kind as one byte, then the object's own form. Reading makes an
  // object of the kind stored (a kind byte beyond itSpacing is refused) and
  // replaces Object only when all of it was read.
  static void StreamObject(TModeRW Action, TFileVersion Version, TStream& Stream,
                           std::unique_ptr<TLineInterpolate>& Object);

  bool AddVertices = true;
  // The string; not owned and not kept alive.
  const ILineSegment* Line = nullptr;
  double Elevation = std::numeric_limits<double>::quiet_NaN();
  TElevationFunction ElevationModel;
  TElevationFunction ElevationTestModel;
  TStringInterpolateOptions InterpolateOptions = TStringInterpolateOptions::All();

 private:
  double ElevationAt(const TCoOrd& CoOrd) const;
  bool ElevationAccepted(double AElevation) const;
};

class TSINodeSpacing : public TLineInterpolate {
 public:
  double GetSpacing() const override { return FSpacing; }
  // Not greater than zero: the error "The node spacing must be greater than
  // zero." and the old value stays.
  void SetSpacing(double Value) override;
  std::unique_ptr<TLineInterpolate> CreateNew() const override { return std::make_unique<TSINodeSpacing>(); }
  TInterpolateType InterpolateType() const override { return itSpacing; }
  double NodeSpacing(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double LineLength) const override;
  // The base form, then the spacing (Double; NaN or not above zero refused).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  static const QString SpacingError;

 protected:
  double FSpacing = 30;
};

class TSITotalNodeCount : public TLineInterpolate {
 public:
  TSITotalNodeCount() = default;
  explicit TSITotalNodeCount(int32_t ACount) : Count(ACount) {}

  double GetSpacing() const override { return Count; }
  // The value rounded (ties to even); a value that gives no node (0.5 or
  // less) is refused with the warning "The total number of nodes must be
  // more than zero." and the old count stays.
  void SetSpacing(double Value) override;
  std::unique_ptr<TLineInterpolate> CreateNew() const override { return std::make_unique<TSITotalNodeCount>(); }
  TInterpolateType InterpolateType() const override { return itTotalCount; }
  // LineLength / (Count - 1).
  double NodeSpacing(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double LineLength) const override;
  // The base form, then the count (Int32; a negative count is refused).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  static const QString CountWarning;

  int32_t Count = 5;
};

class TSISegmentCount : public TSITotalNodeCount {
 public:
  TSISegmentCount() : TSITotalNodeCount(30) {}

  std::unique_ptr<TLineInterpolate> CreateNew() const override { return std::make_unique<TSISegmentCount>(); }
  TInterpolateType InterpolateType() const override { return itSegmentCount; }
  // The segment's plan length / Count.
  double NodeSpacing(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double LineLength) const override;
  // Spacing: each segment starts afresh.
  float FirstOffset(float Spacing, float StartChainage) const override;
};
