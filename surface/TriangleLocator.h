// Point location over any set of plan triangles (a Delaunay mesh or an
// edited TIN: non-convex, with holes, even overlapping), through a uniform
// grid of cells built on demand. The answer is the terrain's: the triangle
// that holds the point inside it; on an edge or node shared by several, the
// one of lowest index; none (-1) outside every triangle. "Inside" and "on"
// are the terrain's plan test (PlanPointInTriangle), tolerance and all.
//
// The index holds its own copy of the corners, so it stays valid while the
// caller's nodes do not move; the caller drops it (Clear) on any edit, or
// hands it the triangles an edit rewrote (Update) when the edit keeps the
// region the triangles cover (a cavity refilled round a new node, a
// diagonal swapped).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "surface/TinMesh.h"

// The plan corners of one triangle, counter-clockwise; a triangle with a NaN
// corner holds no point.
struct TPlanTriangle {
  double X[3], Y[3];
};

// The plan test's tolerance on the cross value (see below).
constexpr double PlanTestTolerance = 1e-5;

// The terrain's plan test of a point against a triangle: outside its box
// (bounds inside) it is out; then for each edge A -> B in turn the cross value
// s = (P.y - A.y)(B.x - A.x) - (P.x - A.x)(B.y - A.y) decides: s > 1e-5 goes
// on to the next edge, |s| <= 1e-5 answers on the boundary when P projects
// onto the edge between A and B (else out) and stops, anything else is out;
// left of all three edges is in. The tolerance is on the cross value (twice the area of
// A, B, P), not a distance. Compiled once here, so that every caller forms
// s in the same order of operations and gets the same answer.
TInElement PlanPointInTriangle(const TCoOrd& P, const TPlanTriangle& T);

// Where a segment first meets a triangle of the index: the parameter along
// Start -> End (0 at Start, 1 at End) and the triangle, -1 when none.
struct TLocatorHit {
  int32_t Triangle = -1;
  double At = 0;
};

class TTriangleLocator {
 public:
  // The index over the triangles in list order (their indices are the
  // answers). Replaces any index built before.
  void Build(std::span<const TPlanTriangle> Triangles);
  // The same over the triangles of a mesh and the nodes it indexes.
  void Build(std::span<const TCoOrd> Nodes, const TTinMesh& Mesh);
  void Clear();
  // The triangles of these indices take the corners given (an index at or
  // past the end appends, missing ones between hold no point), each
  // registered again in the cells of its new shape; the cells of the build
  // stay. Cheaper than a build by the size of the index: for a series of
  // local edits (insertions, swaps). The cells are made again once the
  // triangles have doubled since the build, the additions outgrow the cells,
  // or a triangle leaves the box of the build.
  void Update(std::span<const int32_t> Triangles, std::span<const TPlanTriangle> Corners);
  bool Empty() const { return FTriangles.empty(); }
  int32_t TriangleCount() const { return static_cast<int32_t>(FTriangles.size()); }
  const TPlanTriangle& Triangle(int32_t Index) const { return FTriangles[Index]; }

  // The triangle holding the plan position of P, -1 when none.
  int32_t Locate(const TCoOrd& P) const;
  // Many points at once, spread over the thread pool; Result[i] answers
  // Points[i] (Result as long as Points). Cheaper than one call a point
  // for points apart from one another: the index is read a few points ahead.
  void Locate(std::span<const TCoOrd> Points, std::span<int32_t> Result) const;

  // The first triangle the segment Start -> End meets at or after the
  // parameter From, with a piece of positive length beyond From (a triangle
  // the segment only touches at From is passed over), and where it is met.
  // Costs the cells the segment crosses from there. For a line that leaves
  // the mesh and comes back (through a hole or a bay of the boundary).
  TLocatorHit FirstAlong(const TCoOrd& Start, const TCoOrd& End, double From) const;

  int32_t Columns() const { return FColumns; }
  int32_t Rows() const { return FRows; }
  // Bytes held by the index.
  std::size_t MemoryBytes() const;

 private:
  TTinArray<TPlanTriangle> FTriangles;
  // The triangles of cell c are FCellTriangles[FCellStart[c] .. FCellStart[c + 1]),
  // ascending; cells run along rows.
  std::vector<uint32_t> FCellStart;
  TTinArray<int32_t> FCellTriangles;
  // Triangles registered again by Update: for each cell the first entry of
  // a chain (-1 at its end) through FAdded (triangle, next entry); empty
  // until the first update. The triangle count of the last build.
  struct TAdded {
    int32_t Triangle, Next;
  };
  std::vector<int32_t> FAddedHead;
  std::vector<TAdded> FAdded;
  std::size_t FBuiltCount = 0;
  template <class F>
  void ForAdded(std::size_t Cell, F&& Each) const {
    if (FAddedHead.empty()) return;
    for (int32_t k = FAddedHead[Cell]; k >= 0; k = FAdded[static_cast<std::size_t>(k)].Next)
      Each(FAdded[static_cast<std::size_t>(k)].Triangle);
  }
  double FX0 = 0, FY0 = 0, FX1 = -1, FY1 = -1;  // the box of all corners
  double FInvCell = 0, FCell = 0;
  int32_t FColumns = 0, FRows = 0;

  int32_t Column(double x) const;
  int32_t Row(double y) const;
  // The cell whose candidates hold every triangle that may answer P; false
  // when P lies outside the box of all corners (no triangle holds it).
  bool CellOf(const TCoOrd& P, std::size_t& Cell) const;
  void BuildCells();
  template <class TAdd>
  void RegisterTriangle(const TPlanTriangle& T, TAdd&& Add) const;
};
