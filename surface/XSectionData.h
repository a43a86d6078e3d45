// The settings of one cross-section extraction along an alignment and its
// running position: regular sections every Spacing of chainage, each from
// OffsetLeft on the left of the alignment to OffsetRight on its right, and
// optionally sections at the segment ends (vertices) that lie at least
// SpacingMin from the neighbouring sections. Not stored.
#pragma once

#include <limits>
#include <vector>

class TListNode3DLine;
class TNode3D;

struct TXSectionData {
  // A record with AddToDTM, AddVertexLast, the offsets and the spacing of
  // the defaults (an offset or spacing of magnitude 1e-4 or less becomes
  // 100) over AAlignment.
  static TXSectionData Create(TListNode3DLine* AAlignment);

  bool Valid() const { return Alignment != nullptr; }
  // |OffsetLeft + OffsetRight| > 1e-12.
  bool WidthValid() const;
  // The alignment's segments; 0 without one.
  int Segments() const;
  // The two nodes of segment Index.
  std::vector<TNode3D*> Edge(int Index) const;
  // Distance and Chainage move on by Spacing.
  void NextEdgeSection();
  // Chainage as a whole percentage of the alignment's plan length (0 to 100).
  int GetProgress() const;
  // Whether a section is cut at the end of segment Index, asked once the
  // segment's regular sections are cut and Distance has become what remains
  // to the next one beyond the vertex: the vertex sections asked for (every
  // vertex, or the last one of an open alignment), and the vertex at least
  // SpacingMin from the section cut before it and, unless it ends the
  // alignment, from the next regular section.
  bool AddVertex(int Index) const;
  // Records a section cut at AChainage (the neighbour AddVertex measures
  // from).
  void SectionCut(float AChainage) { LastChainage = AChainage; }

  bool AddToDTM = false;
  bool AddVertexLast = true;
  bool AddVertices = true;
  float OffsetLeft = 200;
  float OffsetRight = 200;
  float Spacing = 100;
  float SpacingMin = 1;
  // Not owned.
  TListNode3DLine* Alignment = nullptr;
  // Running: the chainage of the next regular section and its distance
  // along the current segment.
  float Chainage = 0;
  float Distance = 0;
  // Running: the chainage of the last section cut; NaN before the first.
  float LastChainage = std::numeric_limits<float>::quiet_NaN();
};

// The defaults a new record takes (set once, never written).
const TXSectionData& XSectionDefaults();
