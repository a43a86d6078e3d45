// The clipping polygon: a closed node string whose nodes are clipping
// vertices. Clip intersects two plan polygons and leaves the common part in
// the second; the terrain model clips pairs of triangles with it and cuts
// the result into triangles for cut and fill volumes. Both polygons are the
// caller's temporary objects.
//
// The method marks every vertex of each polygon inside, outside or on the
// other, inserts the edge crossings into both as linked pairs, drops the
// subject's outside vertices and splices in, between linked crossings, the
// runs of clipping vertices inside the subject. It is exact for convex
// polygons (triangles); for concave ones the result need not be a valid
// polygon.
#pragma once

#include <memory>
#include <span>

#include "geometry/ListList.h"
#include "geometry/ListNode3DLine.h"

enum TVertexType : uint8_t { vtIn, vtOut, vtOn, vtNone };
// Scoped: the circle crossings already use the name itNone.
enum class TIntersectionType : uint8_t { itNone, itEntering, itExiting, itTest1, itTest2 };

class TPolygonVesk;
class TVertexVesk;

// Pending intersections of one vertex; frees the vertices it still holds.
class TIntersectionDataList : public TListList {
 public:
  TIntersectionDataList() : TListList(true, ltNone) {}
  ~TIntersectionDataList() override;

  TVertexVesk* OwnerVertex = nullptr;
};

class TVertexVesk : public TNode3D {
 public:
  TVertexVesk(const TCoOrd& ACoOrd, TPolygonVesk* APolygon);
  ~TVertexVesk() override;

  TVertexVesk* Next() const { return static_cast<TVertexVesk*>(TData::Next()); }
  TVertexVesk* Previous() const { return static_cast<TVertexVesk*>(TData::Previous()); }
  // Wrapping round the polygon.
  TVertexVesk* NextVertex() const;
  TVertexVesk* PreviousVertex() const;
  TVertexType GetVertexType(const TPolygonVesk* Polygon2) const;
  // Linked, and within Epsilon of CoOrd in plan (0: the default tolerance).
  bool LinkAssignedCoincident(const TCoOrd& CoOrd, double Epsilon) const;
  // The first vertex along the polygon (this one not included) that is not
  // inside the other polygon is linked to Vertex.
  bool LinksTo(bool Backward, const TVertexVesk* Vertex) const;
  bool NextInnerRun() const;
  bool NextVertexLinksBack() const;
  bool PreviousInnerRun() const;
  // Merges the pending intersections into the polygon, then drops the list.
  void AddIntersectionPoints();

  TIntersectionType Intersection = TIntersectionType::itNone;
  std::unique_ptr<TIntersectionDataList> IntersectionList;
  // The twin in the other polygon (not owned); meaningful only during one
  // Clip: freeing either polygon leaves the other's links dangling.
  TVertexVesk* Link = nullptr;
  // The polygon that holds the vertex (not owned).
  TPolygonVesk* Polygon = nullptr;
  TVertexType VertexType = vtNone;
};

class TPolygonVesk : public TListNode3DLine {
 public:
  // Empty and closed.
  TPolygonVesk();
  explicit TPolygonVesk(std::span<const TCoOrd> CoOrds);

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  TVertexVesk* BaseData() const { return static_cast<TVertexVesk*>(TListData::BaseData()); }
  TVertexVesk* FinalData() const { return static_cast<TVertexVesk*>(TListData::FinalData()); }
  TVertexVesk* Vertex(int Index) const { return static_cast<TVertexVesk*>(Items(Index)); }

  void SetCoOrds(std::span<const TCoOrd> CoOrds);
  void CreateFromElement(std::span<const TCoOrd> CoOrds);
  std::unique_ptr<TPolygonVesk> CopyPolygon() const;

  // Leaves the intersection of this polygon and Polygon2 in Polygon2; this
  // polygon keeps the crossings inserted into it.
  void Clip(TPolygonVesk& Polygon2);
  void SetVertexTypes(const TPolygonVesk& Polygon2);
  // No vertex of Polygon2 lies outside this polygon.
  bool ContainsPolygon(const TPolygonVesk& Polygon2) const;
  bool CoIncident(const TCoOrd& CoOrd) const;
  int intersections() const;
  // Needs at least one vertex.
  TLocationLimits Limits() const;
  void AddVertices();
  void AddIntersections(TPolygonVesk& Polygon2);
  TVertexVesk* AddIntersectionVertex(const TCoOrd& CoOrd, TVertexVesk* After);
  void RemoveOutsideVertices();
  void AddInnerVertices(const TPolygonVesk& Polygon2);

 private:
  TVertexVesk* InsertVertexAfter(TVertexVesk* After, const TCoOrd& CoOrd);
};
