// Contour lines of a terrain are made in two stages: each triangle cuts a
// level into a few straight segments, and the segments of one level are then
// joined here into polylines. TListEdgeCoOrds is a bag of segments that turns
// itself into polylines (the contours use it, and so does any caller with
// loose boundary segments); TContours is one level with its segments and
// lines; TContoursArray is every level between two elevations at a fixed
// interval.
//
// Joining goes through a hash of the segments' plan end points, so a level
// of n segments joins in O(n): the triangle cut forms the crossing of an edge
// the same way in both triangles of the edge, so shared ends are bit for bit
// the same; only the ends left open are then matched within a tolerance.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "geometry/PolyLine.h"

// One segment, start then end.
using TContourEdge = std::array<TCoOrd, 2>;

class TListEdgeCoOrds {
 public:
  int Count() const { return static_cast<int>(FEdges.size()); }
  const TContourEdge& Items(int Index) const;
  void Add(const TContourEdge& Edge) { FEdges.push_back(Edge); }
  // Appends every segment in order.
  void AddEdgeCoOrds(std::span<const TContourEdge> Edges);
  void Clear() { FEdges.clear(); }

  // Consumes the list into polylines (the caller's). Segments whose ends
  // coincide in plan (within 1e-5 in x and y) and segments with a
  // coordinate that is not finite are dropped, and so is a segment that
  // repeats another between the same two plan points in either direction
  // (a node at the level and a level edge give the same piece more than
  // once). The rest are chained through their exactly shared plan end
  // points, each polyline grown at both ends until neither end has a
  // segment left, starting from the last remaining segment; a ring comes
  // back closed (its first point repeated). Where more than two segments
  // meet (a saddle at the level), a line goes on along the first of them
  // in list order and the others start lines of their own. Last, each open
  // line takes in the later open lines with an end within 1e-5 (in x and
  // in y) of one of its ends, as TListPolyLine::JoinLines would.
  std::unique_ptr<TListPolyLine> GetPolyLines();

 private:
  std::vector<TContourEdge> FEdges;
};

// One contour level.
class TContours {
 public:
  explicit TContours(double AElevation) : Elevation(AElevation) {}

  // Contours := the joined segments (which are consumed); a second call
  // replaces the lines with those of the segments added since.
  void GenerateContours();

  double Elevation;
  TListEdgeCoOrds Edges;
  // Null until GenerateContours.
  std::unique_ptr<TListPolyLine> Contours;
};

// The levels of one contour request, in rising order; the array owns them.
// Filling may run one task per level at once: each task adds only to its own
// level, and nothing is shared between levels.
class TContoursArray {
 public:
  TContoursArray(double AInterval, double AMinElevation, double AMaxElevation);

  // Replaces the levels: MinElevation := Ceil(Lo / I) x I, MaxElevation :=
  // Floor(Hi / I) x I, and one level per multiple of I between them (bounds
  // included; level k is MinElevation + k x I). No levels when no multiple
  // lies between Lo and Hi, when I is not a positive finite number, or when
  // a bound divided by I leaves the 32-bit integers.
  void SetElevations(double AInterval, double Lo, double Hi);

  double Interval() const { return FInterval; }
  double MinElevation() const { return FMinElevation; }
  double MaxElevation() const { return FMaxElevation; }
  int Count() const { return static_cast<int>(FLevels.size()); }
  TContours& Items(int Index) const;

  // Files a segment under the level its ends lie on and answers True; False
  // (ignored) when the ends are not both on one level. "On" allows for the
  // triangle cut's level-edge tolerance (1e-5) and for contour points
  // rounded to single precision: the level's Single spacing.
  bool AddEdge(const TContourEdge& Edge);
  // Files a segment under level Level as cut, whatever its ends' z: the
  // caller knows the level it cut. EArgumentOutOfRange outside the levels.
  void AddEdge(int Level, const TContourEdge& Edge);

  // Joins every level's segments (one parallel iteration per level).
  void GenerateContours();
  // A new list (the caller's) with every level's polylines, level by level
  // in rising order; the levels keep empty lists. Levels not yet generated
  // give nothing.
  std::unique_ptr<TListPolyLine> ExportContours();

 private:
  double FInterval = 0;
  double FMinElevation = 0;
  double FMaxElevation = 0;
  std::vector<std::unique_ptr<TContours>> FLevels;
};
