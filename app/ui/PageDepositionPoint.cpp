/*
 * Finds the active node point of a list and flips whether it is enabled, returning the new state,
 * or nullopt when no point is active.
 */
#include "app/ui/PageDepositionPoint.h"

#include "deposition/geometry/DepositionNodePoint.h"

namespace DepositionPointCommands {

TDepositionNodePoint* ActivePoint(TListDepositionNodePoint* Points) {
  return Points ? dynamic_cast<TDepositionNodePoint*>(Points->ActiveData()) : nullptr;
}

std::optional<bool> ToggleActivePoint(TListDepositionNodePoint* Points) {
  TDepositionNodePoint* point = ActivePoint(Points);
  if (!point) return std::nullopt;
  point->SetEnabled(!point->Enabled());
  return point->Enabled();
}

}  // namespace DepositionPointCommands
