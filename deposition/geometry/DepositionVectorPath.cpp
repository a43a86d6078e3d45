/*
 * Turns a deposition path into a climb line and answers where on it a given raise elevation lies.
 * AssignPath rebuilds the node string from low to high, stretches its ends where the path asks for
 * it, and then takes the limits from the finished string. CoOrdElevation interpolates on that
 * string, and SetNodeCoOrd uses it to move the discharge point at each raise. The string must
 * therefore be filled, by AssignPath or by reading, before a raise is set.
 */
#include "deposition/geometry/DepositionVectorPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/RaiseElev.h"
#include "geometry/ListNode3DLine.h"

namespace {
// The tolerance is relative above 1 and 1e-12 below it: about 5e-10 at elevation 500.
bool SameWithin(double A, double B) {
  const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(A), std::fabs(B)));
  return std::fabs(A - B) <= tolerance;
}
}  // namespace

TDepositionVectorPath::TDepositionVectorPath(TDepositionPath* DepositionPath)
    : TDepositionVector(DepositionPath ? DepositionPath->RaiseElev : nullptr,
                        DepositionPath ? DepositionPath->Material : nullptr,
                        DepositionPath ? DepositionPath->Materials() : nullptr) {
  // AssignPath dereferences FPath, so the string must exist first.
  SetPath(std::make_unique<TListNode3DLine>());
  AssignPath(DepositionPath);
}

// The vector's record and material stay as they are; the stretches below use the vector's own
// record, not that of FlowPath.
void TDepositionVectorPath::AssignPath(TDepositionPath* FlowPath) {
  TListNode3DLine& string = *FPath;
  string.RemoveAll(nullptr);
  if (!FlowPath) {
    SetMinElevation(0);
    SetMaxElevation(0);
    TargetMaxElevation = MaxElevation();
    return;
  }
  // An empty range, so the first node sets both limits. SetMinElevation carries the raise
  // elevation along, which ends the loop at the lowest node.
  SetMinElevation(std::numeric_limits<float>::infinity());
  SetMaxElevation(-std::numeric_limits<float>::infinity());
  const bool forward = FlowPath->IncreasingElevation();
  const int n = FlowPath->Count();
  for (int k = 0; k < n; ++k) {
    // A falling path is read backwards: with 4 nodes, k = 0 takes node 3.
    TNode3D* pathNode = FlowPath->GetNode(forward ? k : n - 1 - k);
    TNode3D* node = string.Add(TCoOrd(pathNode->CoOrd.x, pathNode->CoOrd.y, 0));
    node->CoOrd.z = FlowPath->Elevation(node, pathNode);
    SetMinElevation(std::min(MinElevation(), static_cast<float>(node->CoOrd.z)));
    SetMaxElevation(std::max(MaxElevation(), static_cast<float>(node->CoOrd.z)));
  }
  if (FlowPath->ExtendStartElevation()) ExtendStartElevation();
  if (FlowPath->ExtendEndElevation()) ExtendEndElevation();
  // Set directly, because SetMinElevation would also move the raise elevation to the stretched
  // start.
  FMinElevation = static_cast<float>(string.MinElevation());
  FMaxElevation = static_cast<float>(string.MaxElevation());
  TargetMaxElevation = FMaxElevation;
}

void TDepositionVectorPath::ExtendEndElevation() {
  TListNode3DLine& string = *FPath;
  if (string.Count() < 2 || !RaiseElev) return;
  const double m = RaiseElev->MaxElevation();
  TCoOrd& l = string.GetNode(string.Count() - 1)->CoOrd;
  const TCoOrd p = string.GetNode(string.Count() - 2)->CoOrd;
  // Stretches only a rising last segment, and only upwards; a NaN elevation also ends here.
  if (!(m > l.z && l.z > p.z)) return;
  if (std::fabs(p.x - l.x) <= 1e-5 && std::fabs(p.y - l.y) <= 1e-5) {
    l.z = m;
    return;
  }
  // With p.z = 10, l.z = 20 and m = 25, t is 1.5: the end moves half a segment further in plan.
  const double t = (m - p.z) / (l.z - p.z);
  l = TCoOrd(p.x + t * (l.x - p.x), p.y + t * (l.y - p.y), p.z + t * (l.z - p.z));
}

void TDepositionVectorPath::ExtendStartElevation() {
  TListNode3DLine& string = *FPath;
  if (string.Count() < 2 || !RaiseElev) return;
  const double m = RaiseElev->MinElevation();
  TCoOrd& f = string.GetNode(0)->CoOrd;
  const TCoOrd n = string.GetNode(1)->CoOrd;
  if (!(m < f.z && n.z > f.z)) return;
  if (std::fabs(f.x - n.x) <= 1e-5 && std::fabs(f.y - n.y) <= 1e-5) {
    f.z = m;
    return;
  }
  // Measured back from the second node: n.z = 20, f.z = 10 and m = 5 give t = 1.5.
  const double t = (n.z - m) / (n.z - f.z);
  f = TCoOrd(n.x - t * (n.x - f.x), n.y - t * (n.y - f.y), n.z - t * (n.z - f.z));
}

TCoOrd TDepositionVectorPath::CoOrdElevation(double Elevation) const {
  TCoOrd result;
  result.SetNaN();
  const TListNode3DLine* string = FPath.get();
  if (!string) return result;
  const int n = string->Count();
  // A closed string adds the segment from the last node to the first.
  const int segments = string->Closed() && n > 1 ? n : n - 1;
  for (int k = 0; k < segments; ++k) {
    const TCoOrd& a = string->GetNode(k)->CoOrd;
    const TCoOrd& b = string->GetNode((k + 1) % n)->CoOrd;
    // Falling segments never match, and at a shared node the earlier segment answers.
    if (!(a.z <= Elevation && Elevation <= b.z)) continue;
    // A level segment answers with its start, which avoids dividing by zero.
    const double t = SameWithin(a.z, b.z) ? 0.0 : (Elevation - a.z) / (b.z - a.z);
    return TCoOrd(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), Elevation);
  }
  return result;
}

// Outside the string's elevations the coordinate becomes NaN, for which no node run is made.
void TDepositionVectorPath::SetNodeCoOrd() { NodeCoOrd = CoOrdElevation(RaiseElevation()); }

TCoOrd TDepositionVectorPath::GetCoOrd() const {
  if (FPath && FPath->Count() > 0) return FPath->GetNode(0)->CoOrd;
  TCoOrd result;
  result.SetNaN();
  return result;
}

std::vector<float> TDepositionVectorPath::glGetCoOrds() const {
  std::vector<float> vertices;
  if (!FPath) return vertices;
  for (int k = 0; k < FPath->Count(); ++k) {
    const std::vector<float> v = FPath->GetNode(k)->CoOrd.glCoOrds();
    vertices.insert(vertices.end(), v.begin(), v.end());
  }
  return vertices;
}

void TDepositionVectorPath::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                       TListRaiseElev* RaiseElevs, TArrayMaterial* AMaterials,
                                       const IUpdateUIPtr& UpdateUI) {
  TDepositionVector::StreamData(Action, Version, Stream, RaiseElevs, AMaterials, UpdateUI);
  // Reading needs a string to fill, and writing needs one to keep the stored form complete.
  if (!FPath) SetPath(std::make_unique<TListNode3DLine>());
  FPath->StreamData(Action, Version, Stream, UpdateUI);
}

TListDepositionVectorPath::TListDepositionVectorPath(TArrayMaterial* AMaterials, TListRaiseElev* ARaiseElevs)
    : TListDepositionVector(ARaiseElevs), Materials(AMaterials) {}

std::unique_ptr<TListData> TListDepositionVectorPath::NewList() const {
  return std::make_unique<TListDepositionVectorPath>(Materials, RaiseElevs);
}

// Starts with an empty string, zero limits and no record or material, for reading to fill.
std::unique_ptr<TData> TListDepositionVectorPath::NewData() { return std::make_unique<TDepositionVectorPath>(); }
