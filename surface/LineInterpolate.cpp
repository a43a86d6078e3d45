/*
 * Lays points along a line at an interval, settles the elevation of each, and reads and writes the
 * settings behind this. GetCoOrds walks the segments and hands a running chainage to
 * GetCoOrdsSegment, which takes its step from NodeSpacing and its first offset from FirstOffset,
 * both virtual, so the kind of object decides the layout. Each candidate point then passes through
 * ValidateCoOrd, which sets its z and says whether it is kept. Line has to be set before points
 * are asked for; without it the result is empty.
 */
#include "surface/LineInterpolate.h"

#include <cmath>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "geometry/ILineSegment.h"
#include "geometry/Node3D.h"

const QString TSINodeSpacing::SpacingError = QStringLiteral("The node spacing must be greater than zero.");
const QString TSITotalNodeCount::CountWarning = QStringLiteral("The total number of nodes must be more than zero.");

// --- The points

float TLineInterpolate::FirstOffset(float Spacing, float StartChainage) const {
  const double s = Spacing, c = StartChainage;
  // With a spacing of 30 and a start chainage of 70 the next multiple is 90, so the offset is 20.
  // At chainage 60 the result is 0, and a full 30 is returned instead, since the segment's start
  // already stands there.
  const auto r = static_cast<float>(std::ceil(c / s) * s - c);
  return r <= 1e-5f ? Spacing : r;
}

std::vector<TCoOrd> TLineInterpolate::GetCoOrds() const {
  std::vector<TCoOrd> points;
  if (!Line) return points;
  float chainage = 0;
  for (int i = 0; i < Line->SegmentCount(); ++i) {
    const std::vector<TCoOrd> segment = GetCoOrdsSegment(chainage, i);
    points.insert(points.end(), segment.begin(), segment.end());
    const TCoOrdArray ends = Line->GetSegment(i);
    // Plan length, the same measure GetCoOrdsSegment uses for the segment's end, so the two stay
    // in step. A segment without two ends gives no points and leaves the chainage as it was.
    if (ends.size() == 2) chainage += static_cast<float>(ends[0].Dist2D(ends[1]));
  }
  return points;
}

std::vector<TCoOrd> TLineInterpolate::GetCoOrdsSegment(float StartChainage, int SegmentIndex) const {
  std::vector<TCoOrd> points;
  if (!Line) return points;
  const TCoOrdArray ends = Line->GetSegment(SegmentIndex);
  if (ends.size() != 2) return points;
  const TCoOrd start = ends[0], end = ends[1];
  // The direction in single precision, as the points are laid.
  const TVector3 unit = TVector3::Create(start, end).Normalise();
  const TVector3 u{static_cast<float>(unit.x), static_cast<float>(unit.y), static_cast<float>(unit.z)};
  const auto s = static_cast<float>(NodeSpacing(start, end, Line->Length2D()));
  const auto endChainage = static_cast<float>(StartChainage + start.Dist2D(end));

  TCoOrd first = start;
  // The string's first vertex is offered even when AddVertices is off.
  if ((AddVertices || SegmentIndex == 0) && ValidateCoOrd(first)) points.push_back(first);
  // A spacing that is not a positive finite distance gives no points between
  // the vertices (a count of one or less, a zero-length segment); so does a
  // spacing too small to move the running offset on.
  if (std::isfinite(s) && s > 0) {
    float o = FirstOffset(s, StartChainage);
    // Strictly greater, so a point that would fall on the segment's end is not laid here.
    while (endChainage > static_cast<float>(StartChainage + o)) {
      TCoOrd p = start + static_cast<double>(o) * u;
      if (ValidateCoOrd(p)) points.push_back(p);
      const float next = o + s;
      // In single precision a small step added to a large offset can round back to the same
      // offset, and the loop would never end.
      if (!(next > o)) break;
      o = next;
    }
  }
  // A closed string ends where segment 0 began, so its last end would be a duplicate.
  if (!Line->GetClosed() && SegmentIndex == Line->SegmentCount() - 1) {
    TCoOrd last = end;
    if (ValidateCoOrd(last)) points.push_back(last);
  }
  return points;
}

// --- Elevations

bool TLineInterpolate::ElevationValid(double AElevation, double ModelElevation) const {
  // Equality passes under either option. With neither option set nothing is valid, and
  // TestElevation then moves every point that has an elevation onto the test model.
  return (InterpolateOptions.Contains(sioBelowSurface) && AElevation <= ModelElevation) ||
         (InterpolateOptions.Contains(sioAboveSurface) && AElevation >= ModelElevation);
}

bool TLineInterpolate::TestModelElevation() const {
  return !(InterpolateOptions.Contains(sioBelowSurface) && InterpolateOptions.Contains(sioAboveSurface));
}

void TLineInterpolate::TestElevation(TCoOrd& CoOrd) const {
  if (std::isnan(CoOrd.z) || !TestModelElevation() || !ElevationTestModel) return;
  const double model = ElevationTestModel(CoOrd);
  if (std::isnan(model) || !ElevationValid(CoOrd.z, model)) CoOrd.z = model;
}

bool TLineInterpolate::ValidateCoOrd(TCoOrd& CoOrd) const {
  // The order matters: the test needs the elevation just set, and acceptance must see the NaN that
  // the test may put in its place.
  CoOrd.z = ElevationAt(CoOrd);
  TestElevation(CoOrd);
  return ElevationAccepted(CoOrd.z);
}

double TLineInterpolate::ElevationAt(const TCoOrd& CoOrd) const {
  if (!std::isnan(Elevation)) return Elevation;
  // A NaN from the model is returned as it is; there is no fall back to the point's own z.
  if (ElevationModel) return ElevationModel(CoOrd);
  return CoOrd.z;
}

bool TLineInterpolate::ElevationAccepted(double AElevation) const {
  return !std::isnan(static_cast<float>(AElevation)) || InterpolateOptions.Contains(sioNaN);
}

TVector3 TLineInterpolate::PlanUnitVector(const TNode3D& StartNode, const TNode3D& EndNode) {
  // Flattened before normalising, so the result has length 1 in plan: a run of (3, 4) with a rise
  // of 12 gives (0.6, 0.8), where the other order would divide by 13.
  return TVector3::Create(StartNode.CoOrd, EndNode.CoOrd).PlanVector().Normalise();
}

// --- Stored form

void TLineInterpolate::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 19)) {
    int32_t reserved = -1;
    // Has to be consumed on reading too, or the elevation would be read from the wrong bytes.
    StreamValue(Action, Stream, reserved);
  }
  StreamValue(Action, Stream, Elevation);
}

std::unique_ptr<TLineInterpolate> TLineInterpolate::Create(TInterpolateType Type) {
  switch (Type) {
    case itSegmentCount:
      return std::make_unique<TSISegmentCount>();
    case itTotalCount:
      return std::make_unique<TSITotalNodeCount>();
    case itSpacing:
      return std::make_unique<TSINodeSpacing>();
  }
  return nullptr;
}

void TLineInterpolate::StreamObject(TModeRW Action, TFileVersion Version, TStream& Stream,
                                    std::unique_ptr<TLineInterpolate>& Object) {
  if (Action == rwWrite) {
    if (!Object) throw EWriteError(QStringLiteral("There is no node interpolation to write."));
    Stream.WriteValue(static_cast<uint8_t>(Object->InterpolateType()));
    Object->StreamData(rwWrite, Version, Stream);
    return;
  }
  if (Action != rwRead) return;
  const auto type = Stream.ReadAs<uint8_t>();
  // Create returns null for a value outside the enum, so this bound protects the call below. The
  // byte is the enumerator's value: a new kind belongs after itSpacing, with this bound and Create
  // extended together.
  if (type > itSpacing) throw EReadError(QStringLiteral("The data is corrupt: unknown node interpolation %1.").arg(type));
  std::unique_ptr<TLineInterpolate> object = Create(static_cast<TInterpolateType>(type));
  object->StreamData(rwRead, Version, Stream);
  // Only the elevation and the spacing or count come from the stream; Line, AddVertices, the
  // models and the options hold their defaults in the new object.
  Object = std::move(object);
}

// --- Node spacing

void TSINodeSpacing::SetSpacing(double Value) {
  if (Value > 0) {
    FSpacing = Value;
    return;
  }
  MessageDlg(SpacingError, mtError, {mbOK}, mbOK);
}

double TSINodeSpacing::NodeSpacing(const TCoOrd& /*StartCoOrd*/, const TCoOrd& /*EndCoOrd*/, double /*LineLength*/) const {
  return Spacing();
}

void TSINodeSpacing::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action == rwWrite) {
    TLineInterpolate::StreamData(Action, Version, Stream);
    Stream.WriteValue(FSpacing);
    return;
  }
  if (Action != rwRead) return;
  // Read whole before anything changes.
  TSINodeSpacing read;
  // The qualified name bypasses virtual dispatch; a plain call would enter this override again
  // without end.
  read.TLineInterpolate::StreamData(Action, Version, Stream);
  const auto spacing = Stream.ReadAs<double>();
  if (!(spacing > 0)) throw EReadError(QStringLiteral("The data is corrupt: node spacing %1.").arg(spacing));
  Elevation = read.Elevation;
  FSpacing = spacing;
}

// --- Node counts

void TSITotalNodeCount::SetSpacing(double Value) {
  // A value of 0.5 or less rounds to no node, which leaves no spacing to
  // step by: refused like zero.
  if (Value > 0 && Round(Value) >= 1) {
    // Capped before narrowing: 3e9 is held as 2147483647 and does not wrap.
    Count = static_cast<int32_t>(std::min<int64_t>(Round(Value), std::numeric_limits<int32_t>::max()));
    return;
  }
  MessageDlg(CountWarning, mtWarning, {mbOK}, mbOK);
}

double TSITotalNodeCount::NodeSpacing(const TCoOrd& /*StartCoOrd*/, const TCoOrd& /*EndCoOrd*/, double LineLength) const {
  // Both ends count as nodes: 5 nodes over a length of 100 are 25 apart. A count of 1 divides by
  // zero and a count of 0 gives a negative spacing; GetCoOrdsSegment lays no intermediate points
  // for either.
  return LineLength / (static_cast<double>(Count) - 1);
}

void TSITotalNodeCount::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action == rwWrite) {
    TLineInterpolate::StreamData(Action, Version, Stream);
    Stream.WriteValue(Count);
    return;
  }
  if (Action != rwRead) return;
  // Serves only to hold the base part, as TLineInterpolate is abstract; its own spacing is not
  // used.
  TSINodeSpacing read;
  read.TLineInterpolate::StreamData(Action, Version, Stream);
  const auto count = Stream.ReadAs<int32_t>();
  // A count of 0 was written by earlier versions (a count of 0.5 rounded);
  // it reads and gives no points between the vertices.
  if (count < 0) throw EReadError(QStringLiteral("The data is corrupt: node count %1.").arg(count));
  Elevation = read.Elevation;
  Count = count;
}

double TSISegmentCount::NodeSpacing(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double /*LineLength*/) const {
  // A count of 3 on a segment of 60 gives 20: the start and the points at 20 and 40, with the end
  // left to the next vertex.
  return StartCoOrd.Dist2D(EndCoOrd) / Count;
}

// Spacing differs between segments here, so multiples of the running chainage would upset the
// count. For a segment of 90 starting at chainage 50 with a count of 3, the base rule would begin
// at 10 and lay 10, 40 and 70; this one lays 30 and 60.
float TSISegmentCount::FirstOffset(float Spacing, float /*StartChainage*/) const { return Spacing; }
