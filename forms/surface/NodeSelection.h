// The node test of "Above Surface" and "Below Surface", apart from the
// window so that a task (and a benchmark) can run it on plain points.
#pragma once

#include <atomic>
#include <functional>
#include <span>

#include "core/IList.h"
#include "surface/Surface.h"

class TListNode3DLine;

// One flag per point: above Other by more than 0.0001 (Above), or below it
// (any amount); a point where Other has no elevation, or whose z is the
// same value as Other's, is never taken. Progress gets the percentage done
// when it changes. A cancel answers all False.
TArrayBoolean PointsAboveOrBelow(std::span<const TCoOrd> Points, const ISurface& Other, bool Above,
                                 const std::atomic<bool>& Cancel, const std::function<void(int Percent)>& Progress);

// One flag per index of [0, Count) for which Test holds, with progress as
// above; a cancel answers all False.
TArrayBoolean FlagsWhere(int64_t Count, const std::function<bool(int64_t Index)>& Test,
                         const std::atomic<bool>& Cancel, const std::function<void(int Percent)>& Progress);

// A line's own copy (its points and closure), for a task to read while the
// page's line may go.
std::shared_ptr<TListNode3DLine> CopyLine(const TListNode3DLine& Line);
