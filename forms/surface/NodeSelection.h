// The node test of "Above Surface" and "Below Surface", apart from the
// window so that a task (and a benchmark) can run it on plain points.
#pragma once

#include <atomic>
#include <functional>
#include <span>

#include "core/IList.h"
#include "surface/Surface.h"

// One flag per point: above Other by more than 0.0001 (Above), or below it
// (any amount); a point where Other has no elevation, or whose z is the
// same value as Other's, is never taken. Progress gets the percentage done
// when it changes. A cancel answers all False.
TArrayBoolean PointsAboveOrBelow(std::span<const TCoOrd> Points, const ISurface& Other, bool Above,
                                 const std::atomic<bool>& Cancel, const std::function<void(int Percent)>& Progress);
