// The walker that offsets a node string one corner at a time: the two
// offset lines at each corner, mitred where they meet beyond their ends.
// TListNode3DLine::Offset (StringOffset.cpp) drives it.
#pragma once

#include <array>

#include "geometry/LineIntersection.h"
#include "geometry/Node3D.h"
#include "geometry/Vectors.h"

using TLineSegmentArray = std::array<TNode3D*, 3>;
using TNormalVectorArray = std::array<TVector3, 2>;
using TOffsetCoOrdArray = std::array<TCoOrd, 4>;

class TOffsetSegmentData {
 public:
  TOffsetSegmentData(bool ALineClosed, TWhichSide ASide, double ADistance, TNode3D* ABaseNode, TNode3D* AFinalNode);
  TOffsetSegmentData(const TOffsetSegmentData&) = delete;
  TOffsetSegmentData& operator=(const TOffsetSegmentData&) = delete;

  void InitialiseNodes();
  bool Valid() const { return (Nodes[0] && Nodes[1]) || (Nodes[1] && Nodes[2]); }
  bool AllNodesAssigned() const { return Nodes[0] && Nodes[1] && Nodes[2]; }
  // The incoming offset line [0] -> [1] and the outgoing one [2] -> [3];
  // [2] and [3] NaN without a next node.
  TOffsetCoOrdArray OffsetCoOrds() const;
  // The vertex or vertices of the current corner.
  void AddOffsetCoOrds(TListVerticesIntersection& Vertices);
  void ProgressSegment();
  // The unit plan normal of U -> V towards Side.
  TVector3 Normal(const TNode3D* U, const TNode3D* V) const;

  TNode3D* BaseNode;
  TNode3D* FinalNode;
  double Distance;
  bool LineClosed;
  TWhichSide Side;
  // An intersection takes the elevation of the incoming line's end, the
  // corner node's.
  TLineIntersectionClass LineIntersection{ieLine1End, 0};
  // Previous, current (corner) and next node; nullptr where there is none.
  TLineSegmentArray Nodes = {nullptr, nullptr, nullptr};
  // Of the incoming and the outgoing segment; NaN where there is none.
  TNormalVectorArray NormalVector = {TVector3::Invalid(), TVector3::Invalid()};

 private:
  TCoOrd OffsetCoOrd(const TNode3D* Node, const TVector3& Normal) const {
    return {Node->CoOrd.x + Distance * Normal.x, Node->CoOrd.y + Distance * Normal.y, Node->CoOrd.z};
  }
};
