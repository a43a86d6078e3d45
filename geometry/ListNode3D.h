// The node list of 3D nodes: what the terrain model, the surface editor and
// the deposition model need of a whole set of nodes that know their
// elements: typed access, the interpolated node on an element edge,
// selection slots, element connections, the identify ("ID") operations that
// mark nodes, elevation extremes and shading limits, the normals and
// colours of shaded drawing, run-data set-up, elevations taken from
// coincident nodes of another list, the node audit (thinning to a minimum
// plan spacing), verification and LandXML points.
//
// It stores nothing beyond the node list's stored form.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/IXMLLand.h"
#include "geometry/IBoundary.h"
#include "geometry/ListNode.h"
#include "geometry/Node3D.h"

class TListNode3D : public TListNode, public IXMLLand {
 public:
  TListNode3D() = default;

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  // Two string counts besides x, y and z.
  int64_t MinStoredItemSize() const override { return 3 * sizeof(double) + 2 * sizeof(int32_t); }
  // "Node".
  QString Descriptor() const override;

  // --- Typed access

  // Raises EArgumentOutOfRange outside the list.
  TNode3D* GetNode(int Index) const { return static_cast<TNode3D*>(Items(Index)); }
  TNode3D* BaseData() const { return static_cast<TNode3D*>(TListData::BaseData()); }
  TNode3D* FinalData() const { return static_cast<TNode3D*>(TListData::FinalData()); }
  using TListNode::Add;
  TNode3D* Add(const TCoOrd& CoOrd) override;
  // A node Ratio of the way from the edge's first node to its last, its
  // values interpolated at Ratio between theirs.
  TNode3D* Add(double Ratio, std::span<TNode3D* const> Edge);
  // The nearest node in plan; nullptr for an empty list.
  TNode3D* ClosestNode(const TCoOrd& CoOrd);

  // --- Selection slots

  // Appends State to every node's selection flags and answers the new
  // slot's index; -1 for an empty list.
  int AddSelected(bool State);
  void RemoveSelected(int Index);

  // --- Element connections

  // Empties every node's element array (in parallel).
  void ClearElementConnections();
  void ClearElements();
  // For each node flagged in MarkedNodes (one flag per node), marks its elements.
  void MarkElements(const TArrayBoolean& MarkedNodes);
  // Frees the nodes without elements; the rest keep their order.
  void RemoveNoElement() override;
  // As the node list's, with the marquee "Selecting nodes..."; a node that
  // passes also marks its elements.
  TArrayBoolean GetCoOrdArray(TProgressData* ProgressData, const TCoOrdValid& CoOrdTest) override;

  // --- Identify: IDMode amInclude marks the nodes chosen, amExclude clears
  // their marks; the marked-node buffer follows.

  void IDSelectAll();
  // Nodes inside or on the boundary; nothing without one.
  void IDInBoundary(const IBoundary* Boundary);
  void IDOutsideBoundary(const IBoundary* Boundary);
  void IDNoElement();
  // z > Elevation; z < Elevation; Min <= z <= Max.
  void SelectElevationGreater(double Elevation);
  void SelectElevationLess(double Elevation);
  void SelectNodesElevationRange(double MinElevation, double MaxElevation);
  // Flips every mark, whatever IDMode.
  void IDInvert();
  // Clears every mark (in parallel), whatever IDMode.
  void IDClear();
  // Moves every marked node by CoOrd (in parallel), then refreshes the drawing.
  void IDAdjustCoOrd(const TCoOrd& CoOrd);
  // z of every marked node; the drawing is not refreshed.
  void IDSetElevation(double Elevation);

  // --- Elevations

  // NaN for an empty list.
  double MaxElevation() const;
  double MinElevation() const;
  // The same kept in single precision.
  float ElevMax() const;
  float ElevMin() const;
  // (minimum, maximum); empty for an empty list.
  std::vector<double> ElevationLimits() const;
  // The largest chainage of the nodes whose final run data is set;
  // -infinity when none is.
  double MaxDepositionChainage() const;
  // Every z := its value at Index, for an index of the value sets.
  void ValuesToElevations(int Index);
  // The default shading elevations: 30 % of the z range below the minimum
  // and above the maximum, rounded outwards to a power of ten (tens at
  // most); (0, 0) for an empty list.
  std::vector<float> ShadingElevations() const;
  // Gives each node of Nodes that coincides in plan within 1e-4 with a node
  // of MergeNodes that node's z, and takes it out of Nodes; Nodes is left
  // holding the unmatched nodes sorted by x, then y. MergeNodes is sorted
  // ascending.
  void SetCoincidentNodeElevations(std::vector<TNode3D*>& Nodes, TListNode3D& MergeNodes);
  // All-NaN limits for an empty list; otherwise the box of the numbers.
  TLocationLimits CoOrdLimits(int Index) override;

  // --- Subsets (not owned, in list order)

  std::vector<TNode3D*> GetNodesLimits(const TLocationLimits& Limits) const;
  // Nodes within the boundary's box and not outside it; none when the box
  // is not valid.
  std::vector<TNode3D*> GetNodesInBoundary(const IBoundary& Boundary) const;

  // --- Shaded drawing

  // One normal and colour per node (in parallel).
  std::vector<TNormalColour> glGetNormalColours(int ValIndex);
  // The paint options' shading for the value set they show; another index
  // gives the value types' shading at that set (nullptr out of range).
  TIntervalShading* GetIntervalData(int ValueIndex);
  // The paint options' shading, then nullptr or the shown set's shading.
  std::vector<TIntervalRender*> GLInterval();

  // --- Runs, checks and export

  // Every node's run data set up (in parallel).
  void InitialiseRunData();
  // Adds "Nodes" under TreeNode, with an error child when the list has
  // fewer than three nodes; answers the severity (2 error, 0 valid).
  int Verify(int ListIndex, TVerifyNode& TreeNode);
  // The LandXML "Pnts" element: one "P" per node, numbered from 1.
  void XMLWrite(TXMLVesk& XML) override;

  // The node audit: sorts ascending, then keeps the first of every set of
  // nodes closer than Spacing in plan (squared distance in single
  // precision) and frees the others. Nodes failing NodeValid neither stay
  // as references nor go; a marked node goes only with AuditID. When the
  // caller sets Cancel the user is asked whether to stop (Yes stops, the
  // nodes found so far still go; No goes on). UpdateUI may be nullptr.
  void Audit(std::atomic<bool>* Cancel, bool AuditID, double Spacing, const IUpdateUIPtr& UpdateUI,
             const TNodeValid& NodeValid);

  TAddMode IDMode = amInclude;

 protected:
  // After a read: raises EReadError naming the first node from From on
  // (counted from 1) with a coordinate beyond the coordinate range
  // (CoOrdValueInRange), NaN included, unless NaN is what a node of the
  // list holds for a missing value on that axis (StoredCoOrdMayBeNaN).
  void RefuseStoredCoOrdsOutOfRange(int From = 0) const;
  // Axis 0, 1, 2 (x, y, z): whether a stored node may hold NaN there. Only
  // the elevation: a node without one is kept.
  virtual bool StoredCoOrdMayBeNaN(int Axis) const { return Axis == 2; }

 private:
  // Applies IDMode to every node Chosen accepts, then refreshes the
  // marked-node buffer.
  template <class F>
  void Identify(F&& Chosen);
};
