#include "render/DataVisual.h"

#include "core/PlanPointIndex.h"

void TDataVisual::SetCoOrd(const TCoOrd&) {}

double TDataVisual::Dist2DSqr(const TCoOrd& ACoOrd) const {
  const TCoOrd coOrd = GetCoOrd();
  return PlanDistSqr(coOrd.x, coOrd.y, ACoOrd.x, ACoOrd.y);
}

void TDataVisual::ExportDXF(TDXF&) {}

TPointsArray TDataVisual::GetConnectedPoints() const { return {}; }

TDataVisual* TDataVisual::Next() const { return dynamic_cast<TDataVisual*>(TData::Next()); }

TDataVisual* TDataVisual::Previous() const { return dynamic_cast<TDataVisual*>(TData::Previous()); }
