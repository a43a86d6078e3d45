// Boundary lines: break lines drawn through nodes of the terrain, each
// carrying one boundary list of the flow model. Before a run each line lays
// its list onto every face of the flow mesh that lies on one of its
// segments; the faces then ask those lists for the record in force.
//
// The lines of a model sit in its boundary-line array, stored after the
// boundary array (a line stores the position of its list there).
#pragma once

#include <memory>
#include <vector>

#include "flow/FDBoundary.h"
#include "surface/BreakLineList.h"

class TListEdgeFV;

class TFDBoundaryLine : public TBreakLine {
 public:
  // Not set up: the array's InitialiseLine follows.
  TFDBoundaryLine() = default;
  // An open general line over the surface's lists, carrying the array's
  // active list (none without one).
  TFDBoundaryLine(TFDArrayListBoundary* ABoundaries, TListNodeSurface* ANodes, TListElementSurface* AElements);

  // Lines split off or copied carry the same list.
  std::unique_ptr<TBreakLine> NewBreakLine() const override;

  TFDArrayListBoundary* Boundaries() const { return FBoundaries; }
  void SetBoundaries(TFDArrayListBoundary* Value) { FBoundaries = Value; }
  TListFDBoundary* Boundary() const { return FBoundary; }
  // The list the line carries (no undo item).
  void SetBoundary(TListFDBoundary* Value) { FBoundary = Value; }

  // Boundary onto every face of Edges lying on a segment of the line (both
  // ends within the segment's box and at most 1e-5 off it by the plan cross
  // product), once per face; nothing without a boundary.
  void AddToEdges(TListEdgeFV& Edges) const;

  // The break line's stored form, then the Int32 position of Boundary in
  // Boundaries (-1 for none). A stored position outside the array reads as
  // no boundary.
  void StreamData(TModeRW Action, TFileVersion Version, TListNode* NodeList, TStream& Stream) override;

 private:
  TFDArrayListBoundary* FBoundaries = nullptr;
  TListFDBoundary* FBoundary = nullptr;
};

class TArrayFDBoundaryLine : public TBreakLineList<TFDBoundaryLine> {
 public:
  TArrayFDBoundaryLine(TFDArrayListBoundary* ABoundaries, TListNodeSurface* ANodes, TListElementSurface* AElements)
      : TBreakLineList<TFDBoundaryLine>(ANodes, AElements), Boundaries(ABoundaries) {}

  // Without a boundary list in the model no line is made (nullptr);
  // otherwise the generic new line, carrying the active boundary list.
  TFDBoundaryLine* AddNewLine() override;
  // The generic set-up, then the line's boundary array.
  void InitialiseLine(TFDBoundaryLine& Line) override;

  // Each line's AddToEdges, in the order of the lines; the faces are found
  // through one index of their midpoints for all lines.
  void AddToEdges(TListEdgeFV& Edges) const;
  // False when a line carries List, after telling the user once for each
  // such line; True otherwise.
  bool CanDeleteBoundary(const TListFDBoundary* List) const;

  TFDArrayListBoundary* Boundaries;
};
