/*
 * Keeps the settings and running position of cross-sections cut along an alignment. Create starts
 * a record from the shared defaults, NextEdgeSection steps Chainage and Distance together, and
 * AddVertex uses their difference to place a vertex between its neighbouring sections.
 */
#include "surface/XSectionData.h"

#include <cmath>

#include "geometry/ListNode3DLine.h"

const TXSectionData& XSectionDefaults() {
  static const TXSectionData defaults = [] {
    TXSectionData d;
    d.AddToDTM = true;
    d.AddVertexLast = true;
    d.OffsetLeft = 100;
    d.OffsetRight = 100;
    d.Spacing = 100;
    d.Alignment = nullptr;
    return d;
  }();
  return defaults;
}

TXSectionData TXSectionData::Create(TListNode3DLine* AAlignment) {
  const TXSectionData& defaults = XSectionDefaults();
  // Only the magnitude is tested: 0.00005 becomes 100, while -20 stays -20.
  const auto orDefault = [](float Value) { return std::fabs(Value) <= 1e-4f ? 100.0f : Value; };
  TXSectionData d;
  d.AddToDTM = defaults.AddToDTM;
  d.AddVertexLast = defaults.AddVertexLast;
  d.OffsetLeft = orDefault(defaults.OffsetLeft);
  d.OffsetRight = orDefault(defaults.OffsetRight);
  d.Spacing = orDefault(defaults.Spacing);
  d.Alignment = AAlignment;
  return d;
}

bool TXSectionData::WidthValid() const { return std::fabs(static_cast<double>(OffsetLeft) + OffsetRight) > 1e-12; }

int TXSectionData::Segments() const { return Alignment ? Alignment->SegmentCount() : 0; }

std::vector<TNode3D*> TXSectionData::Edge(int Index) const {
  return Alignment ? Alignment->SegmentNodes(Index) : std::vector<TNode3D*>{};
}

void TXSectionData::NextEdgeSection() {
  Distance += Spacing;
  Chainage += Spacing;
}

int TXSectionData::GetProgress() const {
  const double length = Alignment ? Alignment->Length2D() : 0;
  if (!(length > 0)) return 0;
  // Chainage 250 on a length of 400 gives 62.5, cut to 62. The range is limited before the
  // conversion, so an oversized value never reaches the int cast.
  const double percent = std::trunc(Chainage / length * 100);
  if (!(percent > 0)) return 0;
  return percent >= 100 ? 100 : static_cast<int>(percent);
}

bool TXSectionData::AddVertex(int Index) const {
  if (!Alignment) return false;
  const bool last = Index == Alignment->SegmentCount() - 1;
  if (!(AddVertices || (AddVertexLast && last && Alignment->Open()))) return false;
  // The gaps to the neighbouring sections, not the whole alignment's length
  // (which would let a vertex section fall on top of a regular one).
  const double vertex = static_cast<double>(Chainage) - Distance;
  // With Spacing 100 and a first segment of 250, Chainage 300 less Distance 50 puts the vertex at
  // 250, which is 50 past the section at 200. NaN skips this test while no section has been cut.
  if (!std::isnan(LastChainage) && vertex - LastChainage < SpacingMin) return false;
  if (!last && Distance < SpacingMin) return false;
  return true;
}
