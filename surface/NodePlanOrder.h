// The order the surface reader lays node objects out in memory: along a
// Hilbert curve over the nodes' plan positions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Each position's place along a Hilbert curve over the positions' box, on a
// grid of about one position a cell (positions in one cell keep their given
// order): a permutation of 0..size-1. Positions that are no number fall in
// the box's first cell; a box that is not finite, or has no extent, leaves
// the given order.
std::vector<uint32_t> NodePlanOrderRanks(std::span<const std::array<double, 2>> Positions);
