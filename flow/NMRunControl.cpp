/*
 * Makes run controls by type number and works out whether a run is over and how far it has come.
 * Complete and Progress read current figures through the NumericalMethod pointer, and without a
 * method they give false and 0. Limits and points are stored by StreamData and passed on by
 * AssignTo. The type number is not part of the stored data, so a caller must know it and make the
 * matching control before reading.
 */
#include "flow/NMRunControl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Exceptions.h"

namespace NMRunControl {

// A percentage rounded to the nearest integer (halves to even). A progress
// against a limit of 0 is infinite or NaN: infinity reads as the largest
// integer of its sign, NaN as 0.
int RoundPercent(double Value) {
  // NaN is tested first because it would fail both range tests and reach the cast. Converting a
  // NaN or an out-of-range double to int is undefined, hence the three exits.
  if (std::isnan(Value)) return 0;
  if (Value >= INT_MAX) return INT_MAX;
  if (Value <= INT_MIN) return INT_MIN;
  // In the default rounding mode 62.5 gives 62 and 63.5 gives 64.
  return static_cast<int>(std::nearbyint(Value));
}

// The type number and the class must both match; a null result turns AssignTo into a no-op.
template <class T>
T* SameType(INMRunControl& Control, int ControlType) {
  if (Control.ControlType() != ControlType) return nullptr;
  return dynamic_cast<T*>(&Control);
}

}  // namespace NMRunControl

INMRunControlPtr TNMRunControl::GetRunControl(int ControlType, INumericalMethodDynamic* NumericalMethod) {
  switch (ControlType) {
    case ctIterationMax:
      return std::make_shared<TNMRunControlIterationMax>(NumericalMethod);
    case ctMaxChange:
      return std::make_shared<TNMRunControlMaxChange>(NumericalMethod);
    case ctModelExtent:
      return std::make_shared<TNMRunControlModelExtent>(NumericalMethod);
    case ctLocation:
      return std::make_shared<TNMRunControlLocation>(NumericalMethod);
    // ctMaxTime has no case of its own and lands here together with unknown numbers.
    default:
      return std::make_shared<TNMRunControlMaxTime>(NumericalMethod);
  }
}

// Maximum time

void TNMRunControlMaxTime::AssignTo(INMRunControl& Control) const {
  if (auto* target = NMRunControl::SameType<TNMRunControlMaxTime>(Control, ctMaxTime)) target->Time = Time;
}

// The test is strict: with a limit of 600 a run standing at exactly 600 goes on.
bool TNMRunControlMaxTime::Complete() { return NumericalMethod && NumericalMethod->GetTime() > Time; }

int TNMRunControlMaxTime::Progress() {
  if (!NumericalMethod) return 0;
  // At 150 s of 600 this gives 25. A limit of 0 gives 100 as soon as the time is positive, since
  // the infinite ratio is capped before rounding.
  return NMRunControl::RoundPercent(std::min(100.0, NumericalMethod->GetTime() / Time * 100));
}

void TNMRunControlMaxTime::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  if (Action == rwRead || Action == rwWrite) StreamValue(Action, Stream, Time);
}

// Maximum iterations

void TNMRunControlIterationMax::AssignTo(INMRunControl& Control) const {
  if (auto* target = NMRunControl::SameType<TNMRunControlIterationMax>(Control, ctIterationMax))
    target->IterationMax = IterationMax;
}

bool TNMRunControlIterationMax::Complete() {
  return NumericalMethod && IterationMax < NumericalMethod->GetIteration();
}

int TNMRunControlIterationMax::Progress() {
  if (!NumericalMethod) return 0;
  // The cast keeps the division out of integers: 500 of 2000 iterations gives 25 instead of 0, and
  // 2500 gives 125.
  return NMRunControl::RoundPercent(static_cast<double>(NumericalMethod->GetIteration()) / IterationMax * 100);
}

void TNMRunControlIterationMax::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  if (Action == rwRead || Action == rwWrite) StreamValue(Action, Stream, IterationMax);
}

// Maximum change

void TNMRunControlMaxChange::AssignTo(INMRunControl& Control) const {
  if (auto* target = NMRunControl::SameType<TNMRunControlMaxChange>(Control, ctMaxChange)) target->Delta = Delta;
}

bool TNMRunControlMaxChange::Complete() {
  // The first step of a run has no change of its own to compare.
  if (!NumericalMethod || NumericalMethod->GetIteration() <= 1) return false;
  return Delta > NumericalMethod->GetDeltaMax();
}

int TNMRunControlMaxChange::Progress() {
  if (!NumericalMethod) return 0;
  // The limit is divided by the change, so the figure rises as the change shrinks: a Delta of 1e-6
  // against a change of 4e-6 gives 25. It can fall again when a later step changes more.
  return NMRunControl::RoundPercent(
      std::min(100.0, static_cast<double>(Delta) / NumericalMethod->GetDeltaMax() * 100));
}

void TNMRunControlMaxChange::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  if (Action == rwRead || Action == rwWrite) StreamValue(Action, Stream, Delta);
}

// Model extent

bool TNMRunControlModelExtent::Complete() { return NumericalMethod && NumericalMethod->GetBoundaryDelta(); }

// Location

void TNMRunControlLocation::AssignTo(INMRunControl& Control) const {
  // Assigning twice leaves the points in the target twice. The target must be a different control,
  // because insert cannot take its range from the vector it is growing.
  if (auto* target = NMRunControl::SameType<TNMRunControlLocation>(Control, ctLocation))
    target->CoOrd.insert(target->CoOrd.end(), CoOrd.begin(), CoOrd.end());
}

bool TNMRunControlLocation::Complete() {
  if (!NumericalMethod) return false;
  return std::any_of(CoOrd.begin(), CoOrd.end(),
                     [this](const TCoOrd& Point) { return NumericalMethod->GetLocationWet(Point); });
}

// Nothing is remembered between calls; the points are put to the method afresh each time.
int TNMRunControlLocation::Progress() { return Complete() ? 100 : 0; }

void TNMRunControlLocation::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(CoOrd.size()));
    for (const TCoOrd& point : CoOrd) {
      Stream.WriteValue(point.x);
      Stream.WriteValue(point.y);
      Stream.WriteValue(point.z);
    }
  } else if (Action == rwRead) {
    const int32_t count = Stream.ReadAs<int32_t>();
    // The count sizes the vector below, so it is checked before the allocation, at 24 bytes a
    // point; a negative count would turn into a huge size_t.
    CheckStoredCount(Stream, count, 3 * sizeof(double), QStringLiteral("run control location"));
    std::vector<TCoOrd> points(static_cast<size_t>(count));
    for (TCoOrd& point : points) {
      Stream.ReadValue(point.x);
      Stream.ReadValue(point.y);
      Stream.ReadValue(point.z);
    }
    // The old points are replaced only after the whole list is read, so an exception on the way
    // leaves them as they were.
    CoOrd = std::move(points);
  }
}
