// The slope vectors of one deposition line or of the set of deposition
// points. The list knows whether its string is closed (then it continues
// from the last vector to the first) and how it turns, builds the boundary
// string through the active vectors' nodes with the triangles it crosses
// (barriers to the node runs), picks a vector's source node inside that
// boundary, caps crossing vectors (SetVectorLimits) and stores its vectors
// with their kind.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/geometry/DepositionVectorSlope.h"

class TListEdgeDeposition;
class TListNode3DLine;
class TListSurfaceElement;
class TEdgeDeposition;

// A corner as old files hold it: two points and an edge (stored, loaded,
// not used).
struct TCornerData {
  std::array<TCoOrd, 2> Point{};
  TEdgeDeposition* Edge = nullptr;
  void Initialise(const TCoOrd& AStartPoint, const TCoOrd& AEndPoint, TEdgeDeposition* AEdge) {
    Point = {AStartPoint, AEndPoint};
    Edge = AEdge;
  }
};

class TListDepositionVectorSlope : public TListDepositionVector {
 public:
  TListDepositionVectorSlope(TVectorType AVectorType, TListRaiseElev* ARaiseElevs);
  ~TListDepositionVectorSlope() override;

  std::unique_ptr<TListData> NewList() const override;
  // A plain slope vector with the list's options and vector type.
  std::unique_ptr<TData> NewData() override;
  // Also the corner records.
  void RemoveAll(const TIndexValid& Valid) override;
  using TListDepositionVector::RemoveAll;
  // nullptr with fewer than 2 vectors; the last is followed by the first
  // when Closed.
  TDepositionVector* NextVector(TDepositionVector* Vector) const override;
  // The boundary triangles become barriers.
  void SetBarrierElements() override;
  const TListSurfaceElement* BarrierElements() const override { return FIntersectionElements.get(); }
  // The boundary and its triangles, made only for upstream deposition.
  void SetBoundaries(ISurface* Surface) override;
  // Count; from 1.17 a kind byte per vector (1 corner); each vector's form
  // with EdgeList; the corner records (count, first point, the edge's
  // record number); the corner points; Closed; Orientation; the generation
  // settings; a surface flag (written 0; a stored surface is read and
  // dropped). Reading replaces the vectors.
  void StreamData(bool Flag, TModeRW Action, TFileVersion Version, TStream& Stream, TListRaiseElev* ARaiseElevs,
                  TVectorSlopeArray* SideSlopes, TArrayMaterial* Materials);
  using TListDepositionVector::StreamData;
  // Writes the list as StreamData writes it emptied (no vectors, corners or
  // corner points), leaving the list as it is.
  void WriteWithoutVectors(TStream& Stream);

  TDepositionVectorSlope* BaseData() const { return static_cast<TDepositionVectorSlope*>(TListData::BaseData()); }
  TDepositionVectorSlope* FinalData() const { return static_cast<TDepositionVectorSlope*>(TListData::FinalData()); }
  TDepositionVectorSlope* SlopeVector(int Index) const { return static_cast<TDepositionVectorSlope*>(Items(Index)); }
  bool Open() const { return !Closed; }

  // A new plain vector of the kind (1 corner, else slope), appended.
  TDepositionVectorSlope* AddVectorOfKind(int Kind);
  // Replaces the vectors by Vectors in their order (nullptr skipped).
  void AssignVectors(std::vector<std::unique_ptr<TDepositionVectorSlope>> Vectors);
  TVectorType VectorType() const { return FVectorType; }
  void SetVectorType(TVectorType Value);
  void SetDepositionType(TDepositionType Value);
  TNodeOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TNodeOrientation Value) { FOrientation = Value; }
  TWhichSide DepositionSide() const;
  TWhichSide VectorDirection() const;
  TWhichSide OffsetDirection() const;
  // The vectors close round the deposition (boundary vectors pointing to
  // the deposition side, with the closed string's turn agreeing).
  bool Bounded() const;
  // A new string through the active vectors' nodes, closed as the list.
  std::unique_ptr<TListNode3DLine> GenerateBoundary() const;
  // SetVectorLimits when a raise record changed.
  void ResetMaxVectorElevations(TListEdgeDeposition* AEdgeList, TListElementSurface* Elements);
  // Every vector's upstream limit, then the crossing caps.
  void SetVectorLimits(TListEdgeDeposition* AEdgeList, TListElementSurface* Elements);
  // The node of the boundary triangle holding the vector's node that lies
  // on the deposition side of every boundary segment crossing it; when no
  // corner of that triangle does (the vector's node on a surface node, or
  // near the point of a bend), the nearest such surface node round the
  // triangles holding it that has a triangle off the boundary.
  TNode3D* SourceNode(TDepositionVectorSlope* Vector) const;
  TListSurfaceElement* IntersectionElements() const { return FIntersectionElements.get(); }
  TListNode3DLine* Boundary() const { return FBoundary.get(); }

  bool Closed = false;
  std::vector<TCoOrd> CornerPoints;
  std::vector<TCornerData> Corners;
  // The owning line's edge list; not owned; nullptr for the point set.
  TListEdgeDeposition* EdgeList = nullptr;
  // Owned.
  std::unique_ptr<TDepositionVectorData> VectorGenData;

 private:
  void Prepare(TDepositionVectorSlope& Vector);
  // The end of the stored form: Closed, Orientation, the generation
  // settings and the surface flag.
  void WriteTail(TStream& Stream);

  std::unique_ptr<TListNode3DLine> FBoundary;
  std::unique_ptr<TListSurfaceElement> FIntersectionElements;
  TVectorType FVectorType;
  TNodeOrientation FOrientation = eoNone;
};
