/*
 * Holds the scope guard for undo recording and the pages' tolerant comparison of reals.
 */
#include "app/ui/DepositionPageHost.h"

#include <algorithm>
#include <cmath>

#include "core/Undo.h"

TUndoSuspend::TUndoSuspend(TUndoRedo& AUndoRedo) : FUndoRedo(AUndoRedo) { FUndoRedo.Disable(); }

TUndoSuspend::~TUndoSuspend() { FUndoRedo.Enable(); }

bool PageValuesEqual(double A, double B) {
  if (A == B) return true;
  if (std::isnan(A) || std::isnan(B)) return false;
  // Relative for large values, with a floor near zero: 1e6 tolerates 1e-6, 0.5 only 1e-12.
  const double tolerance = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
  return std::fabs(A - B) <= tolerance;
}
