// The plan crossings of a section segment with a surface's triangle edges,
// the answer TListElementSurface::GetIntersections2D gives (the same points,
// bits and order), found in one walk over the index mesh: each node's side
// of the segment is worked out once and carried to the next triangle, the
// triangles' corners are read into flat buffers ahead of the arithmetic, and
// the buffers are kept from one segment to the next. A segment the walk does
// not follow cleanly (through a node exactly, leaving the mesh, a mesh with
// triangles left out) is answered by GetIntersections2D itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Vars.h"

class TListElementSurface;
class TNode3D;

// A crossing found by a section: its single-precision squared distance
// from the segment's start, the triangle and place it came from. The walk
// and the list's own plan intersections order crossings by this key, so
// both give the same points in the same order.
struct TSectionCrossing {
  float Distance;
  int32_t Triangle, Place;
  TCoOrd Point;
  bool operator<(const TSectionCrossing& Other) const {
    if (Distance != Other.Distance) return Distance < Other.Distance;
    if (Triangle != Other.Triangle) return Triangle < Other.Triangle;
    return Place < Other.Place;
  }
};

// Puts crossings found nearly in order into key order (an insertion sort,
// or a sort of the whole when too much is out of place) and appends their
// points to Points.
void SortSectionCrossings(std::vector<TSectionCrossing>& Crossings, std::vector<TCoOrd>& Points);

class TSectionWalk {
 public:
  explicit TSectionWalk(const TListElementSurface& AElements) : Elements(AElements) {}

  // The crossings of Start -> End, as GetIntersections2D(TLine2D(Start, End)).
  const std::vector<TCoOrd>& Crossings(const TCoOrd& Start, const TCoOrd& End);

 private:
  using TKeyed = TSectionCrossing;

  bool Walk(const TCoOrd& Start, const TCoOrd& End);
  // The nodes met, read once each from their objects (their live
  // positions) into FLive, with their sides of the segment.
  void ReadMet();
  void Section(int32_t Triangle, const TCoOrd* const* Corners);
  void Section(int32_t Triangle, const TCoOrd* const* Corners, const TWhichSide* Sides);
  void AroundNode(const TNode3D* Node);
  bool Seen(int32_t Triangle);

  const TListElementSurface& Elements;
  // The segment being walked and what every triangle's section reads of it.
  TCoOrd S, E;
  double Lx = 0, Ly = 0, LineLength = 0;
  // The triangles walked, in order, and the nodes whose triangles are asked
  // besides (the ends' corners, nodes on the line).
  std::vector<int32_t> FWalked;
  std::vector<int32_t> FAround;
  std::vector<int32_t> FMet;  // the walked triangles' nodes, as met
  // Each walked triangle's corners, in its own corner order, as places in FMet.
  std::vector<std::array<int32_t, 3>> FWalkedCorners;
  // The nodes of FMet as their objects stand, and their sides of the segment.
  std::vector<TCoOrd> FLive;
  std::vector<TWhichSide> FLiveSide;
  // The nodes whose triangles were asked (each node's once).
  std::vector<const TNode3D*> FAsked;
  std::vector<int32_t> FSeen;  // open-addressed set of triangle indices, -1 empty
  std::size_t FSeenCount = 0;
  std::vector<TKeyed> FKeyed;
  std::vector<TCoOrd> FPoints;
};
