// Deposition points are edited in the data grid; their one command of their
// own is the grid pop-up's "Deposition Active", which switches the active
// point (and its vector) on or off.
#pragma once

#include <optional>

class TListDepositionNodePoint;
class TDepositionNodePoint;

namespace DepositionPointCommands {
// The point at the list's active row; nullptr without one.
TDepositionNodePoint* ActivePoint(TListDepositionNodePoint* Points);
// Switches the active point; its new state, nothing without a point.
std::optional<bool> ToggleActivePoint(TListDepositionNodePoint* Points);
}  // namespace DepositionPointCommands
