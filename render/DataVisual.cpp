/*
 * Supplies the defaults a drawable item inherits: ignored moves, no DXF output, no connected
 * points, and chain links narrowed to drawable neighbours.
 */
#include "render/DataVisual.h"

#include "core/PlanPointIndex.h"

// Part of every node and triangle of a terrain.
static_assert(sizeof(TDataVisual) <= 40, "the drawable item grew");

void TDataVisual::SetCoOrd(const TCoOrd&) {}

double TDataVisual::Dist2DSqr(const TCoOrd& ACoOrd) const {
  // GetCoOrd is virtual, so the distance follows each kind's own location.
  const TCoOrd coOrd = GetCoOrd();
  return PlanDistSqr(coOrd.x, coOrd.y, ACoOrd.x, ACoOrd.y);
}

void TDataVisual::ExportDXF(TDXF&) {}

TPointsArray TDataVisual::GetConnectedPoints() const { return {}; }

TDataVisual* TDataVisual::Next() const { return TData::Next() ? TData::Next()->DataVisual() : nullptr; }

TDataVisual* TDataVisual::Previous() const { return TData::Previous() ? TData::Previous()->DataVisual() : nullptr; }
