/*
 * Keeps the ground as it was before a trial pass and puts it back when the pass is rejected. There
 * are two routes: with Arrays set, a mark in the run arrays stands for the saved state; otherwise
 * a copy of the node elevations does. Each method picks its route from Arrays when it is called,
 * so the pointer must not change between Initialise and Finalise.
 */
#include "deposition/run/ConvergeDeposition.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <utility>

#include "deposition/geometry/NodeRunArrays.h"
#include "surface/Surface.h"

TConvergeDeposition::TConvergeDeposition(TSurface* Surface, IInterpolatePtr AInterpolate)
    : Elements(Surface->Elements()), Nodes(Surface->Nodes()), Interpolate(std::move(AInterpolate)) {}

TConvergeDeposition::~TConvergeDeposition() { ReleaseMark(); }

void TConvergeDeposition::ReleaseMark() {
  // A mark of -1 means none is held, so Finalise followed by the destructor releases it only once.
  if (Arrays && FMark >= 0) Arrays->Release(FMark);
  FMark = -1;
}

void TConvergeDeposition::Reset() {
  if (Arrays) {
    Arrays->Restore(FMark);
  } else {
    Nodes->ArraySetElevations(Elevations);
    Nodes->ClearRunState();
    Elements->ClearProcessedData();
  }
  ResetFillData();
}

void TConvergeDeposition::Finalise() {
  Interpolate->Reset();
  ReleaseMark();
}

void TConvergeDeposition::Initialise() {
  if (!Arrays) {
    Elevations = Nodes->ArrayGetElevations();
    return;
  }
  // Made again when made before (the cyclone list's and the solver's).
  ReleaseMark();
  FMark = Arrays->Mark();
}

double TConvergeDeposition::LowestGround() const {
  if (Arrays) return FMark >= 0 ? Arrays->LowestBefore(FMark) : std::numeric_limits<double>::infinity();
  double lowest = std::numeric_limits<double>::infinity();
  // A size mismatch means the copy does not belong to these nodes, as before the first Initialise,
  // so elevations cannot be paired by index.
  if (Elevations.size() != static_cast<std::size_t>(Nodes->Count())) return lowest;
  std::unordered_map<const TNode3D*, double> changed;
  for (int i = 0; i < Nodes->Count(); ++i) {
    const TNode3D* node = Nodes->GetNode(i);
    if (node->CoOrd.z != Elevations[static_cast<std::size_t>(i)])
      changed.emplace(node, Elevations[static_cast<std::size_t>(i)]);
  }
  if (changed.empty()) return lowest;
  for (int t = 0; t < Elements->Count(); ++t) {
    const TElementSurface* element = Elements->GetElement(t);
    const TNode3D* corners[3] = {element->Node(0), element->Node(1), element->Node(2)};
    if (std::none_of(std::begin(corners), std::end(corners), [&](const TNode3D* c) { return changed.contains(c); }))
      continue;
    for (const TNode3D* c : corners) {
      const auto saved = changed.find(c);
      // An unmoved corner still has its saved height: one corner raised from 10 to 13 beside
      // others at 8 and 12 gives 8.
      lowest = std::min(lowest, saved != changed.end() ? saved->second : c->CoOrd.z);
    }
  }
  return lowest;
}

bool TConvergeDeposition::NotConverging() { return Interpolate->NotConverging(); }

void TConvergeDeposition::SetMaxDelta(double Value) { FMaxChange = std::fabs(Value); }
