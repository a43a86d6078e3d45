// Side-slope templates: how far out the side of a raised deposition line
// reaches for every metre it rises. A template is a short profile line (x
// the horizontal distance from the start of the side, called chainage, y the
// elevation) describing one period of the side, for instance a batter and a
// berm; the period repeats without end upward and downward: in period k the
// nodes are shifted by k dx in chainage and k dy in elevation (dx, dy: last
// node minus first node).
//
// The template answers the elevation at a chainage, the chainage at an
// elevation, the segment around an elevation, and, walked across the
// terrain in a plan direction, where the side meets the surface. The model
// keeps its templates in a TVectorSlopeArray; deposition lines and vectors
// refer to them by pointer (stored as positions in the array).
//
// A valid template has at least two nodes, strictly increasing chainages
// and its last node above its first. The walk and the evaluations only read
// the template and may run on the deposition run's worker thread; edits
// (SetSlope, Verify with its question) happen on the UI thread while no run
// goes.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <limits>
#include <memory>

#include "geometry/ListNode3DLine.h"
#include "geometry/Vectors.h"
#include "render/ArrayListData.h"

class TElementSurface;
class TListElementSurface;
class TVerifyNode;

// The template segment around an elevation, in the period of the elevation.
struct TProfileIntersect {
  // The template nodes at the lower and the upper end of the segment.
  std::array<TNode3D*, 2> Nodes{nullptr, nullptr};
  // Not filled by Intersection.
  std::array<TCoOrd, 2> NodeCoOrds{};
  // Chainages and elevations of the two nodes in that period.
  std::array<double, 2> NodeChainages{std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::quiet_NaN()};
  std::array<double, 2> NodeElevations{std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::quiet_NaN()};
  // The chainage of the template at the elevation asked for.
  double Chainage = std::numeric_limits<double>::quiet_NaN();
  double Elevation = std::numeric_limits<double>::quiet_NaN();
};

// Where a side walked across the terrain meets it.
struct TSideSlopeSurfaceIntersection {
  // The template chainage of the point.
  double Chainage = std::numeric_limits<double>::quiet_NaN();
  TCoOrd CoOrd;
  // The triangle met; nullptr when the walk left the surface first.
  TElementSurface* Element = nullptr;

  bool IntersectSurface() const { return Element != nullptr; }
};

class TVectorSlope : public T2DLineNodeList {
 public:
  // An empty, open template.
  TVectorSlope();
  // The two-node template of that gradient: (0, 0) and (1 / |Slope|, 1),
  // the second at chainage 0.00001 for a gradient of zero.
  explicit TVectorSlope(double ASlope);

  std::unique_ptr<TListData> NewList() const override;
  // "Vector Slope".
  QString Descriptor() const override { return QStringLiteral("Vector Slope"); }
  // "Chainage", "Height".
  QStringList FieldHeadings() const override;
  // "Chainage", "Height", empty beyond.
  QString GetColHeading(int Col) const override;
  // "Chainage", tab, "Elevation", CR LF, then per node its chainage, a tab,
  // its elevation (up to 15 significant digits, the user's decimal
  // separator) and CR LF, onto the clipboard.
  void ClipboardCopy() override;

  // --- The template

  // The gradient dy / dx: 0 with fewer than two nodes; +infinity when
  // dx <= 0 and dy > 0; 0 otherwise.
  double Slope() const;
  // Makes the gradient |Value| (UI thread). 0 asks "You have specified a
  // slope of zero; do you want to proceed?" and Yes sets every node to
  // (0, 0). Otherwise a flat or short template is replaced by the two-node
  // template of that gradient, and a template of two nodes or more keeps its
  // chainages and is scaled in height about its first node.
  virtual void SetSlope(double Value);
  using T2DLineNodeList::SetSlope;

  // The elevation of the repeating template at a chainage, and the
  // chainage at an elevation (the first chainage of a berm's level is where
  // the berm ends). NaN with fewer than two nodes; infinite or NaN results of
  // a template with dx or dy of 0 are passed on.
  double Elevation(double AChainage) const;
  double Chainage(double AElevation) const;
  using T2DLineNodeList::Chainage;
  // The start elevation of the period that holds Elevation (the highest
  // period start not above it); NaN with fewer than two nodes.
  double BaseElevation(double AElevation) const;
  // The segment around an elevation (never past the last segment of a
  // period).
  TProfileIntersect Intersection(double IntersectElevation) const;
  // From ACoOrd, a point of a vector's side lying over the triangle
  // AElement, the template is followed outward along the plan direction
  // Vector (a unit vector in plan: chainage is plan distance) until it
  // meets the terrain: upward (along +Vector) from a point below the
  // terrain, downward (along -Vector) from one on or above it, segment after
  // segment through the periods. Without a meeting point before the walk
  // leaves the surface, the answer is the start point with no triangle. A
  // template that is not valid, or a direction without plan length, gives
  // that answer at once.
  TSideSlopeSurfaceIntersection GetSurfaceIntersection(const TCoOrd& ACoOrd, const TVector3& Vector,
                                                       TElementSurface* AElement) const;

  // At least two nodes and strictly increasing chainages.
  bool Verify() const;
  // The checks of a template under RootNode (navigation to the side-slope
  // page, list ListIndex): chainages that do not increase, a line that
  // crosses itself, fewer than two points, an end not above the start. A
  // template whose first node is above its last asks whether to swap the
  // node order (UI thread); Yes turns it over along the same chainages.
  // Answers the worst severity (0 or 2).
  int Verify(int ListIndex, TVerifyNode& RootNode);

  // --- Changed since the vectors were made
  //
  // The lines and points whose nodes name a template make their vectors
  // again while it reads changed (GetDataChanged); making them clears it.
  // Whatever edits the template marks it: the page (SetDataChanged), a
  // typed cell, a paste, a node put back or taken out, an undo, SetSlope,
  // the node swap of Verify.
  void StringToField(int Record, int Field, const QString& Text) override;
  // Marked only when something was pasted.
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) override;
  void Insert(int Index, IData* Data) override;
  using T2DLineNodeList::Insert;
  void Delete(int64_t Index) override;
  void OnUndo() override;

  // Never set by the template.
  bool Interpolated = false;

 protected:
  // The line's options with a pen that copies.
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;

 private:
  // The two-node template of gradient a (> 0 or within 1e-12 of 0).
  void AddSlopeNodes(double a);
  // Valid for the walk: two nodes or more, dx > 0 and dy > 0.
  bool Periodic() const;
};

// While one lives, the walks of GetSurfaceIntersection on this thread search
// all the triangles round a first segment that leaves its triangle, where
// they would otherwise ask only the triangle across the side it starts on or
// leaves by when that settles the meeting. The answers are the same; tests
// compare the two.
class TScopedFullNeighbourSearch {
 public:
  TScopedFullNeighbourSearch();
  ~TScopedFullNeighbourSearch();
  TScopedFullNeighbourSearch(const TScopedFullNeighbourSearch&) = delete;
  TScopedFullNeighbourSearch& operator=(const TScopedFullNeighbourSearch&) = delete;

 private:
  bool FPrevious;
};

// Which templates a verification covers.
using TVerifySideSlope = std::function<bool(TVectorSlope* Slope)>;

// The model's side-slope templates; every stored list-type byte is 0.
// The elevation range of a terrain's nodes, for the thread while a caller
// that lays many vectors over that terrain holds it. A template walk over
// the terrain (GetSurfaceIntersection) whose template never turns back,
// once below the range on its way down or above it on its way up, can meet
// no triangle any more, and ends there with the answer it would reach at
// the terrain's edge instead of walking on to it. The same holds locally:
// with the nodes' elevations kept per plan cell, a walk whose remaining
// segments each pass above (going up) or below (going down) every node
// near them ends at once. The triangles' nodes are the list's nodes.
class TScopedTerrainRange {
 public:
  explicit TScopedTerrainRange(TListElementSurface* Elements);
  ~TScopedTerrainRange();
  TScopedTerrainRange(const TScopedTerrainRange&) = delete;
  TScopedTerrainRange& operator=(const TScopedTerrainRange&) = delete;

  // The lowest and highest node elevation over a grid of plan cells, for a
  // bound on the triangles near a walk (defined in VectorSlope.cpp).
  struct TBounds;
  struct TRange {
    // The triangles' list, as their parent.
    const TListData* Elements = nullptr;
    double Low = 0, High = 0;
    // The list whose range is still to be found (first asked); nullptr once
    // Low and High hold it.
    const TListElementSurface* Source = nullptr;
    // Found with the range; nullptr when the nodes give no grid.
    std::shared_ptr<const TBounds> Bounds;
  };
  // The range held for the list of triangles Elements on this thread (found
  // at the first call); nullptr when none is, or the terrain's elevations
  // are no numbers.
  static const TRange* For(const TListData* Elements);

 private:
  TRange FPrevious;
  bool FEnclosed = false;
};

class TVectorSlopeArray : public TArrayListData<TVectorSlope> {
 public:
  std::unique_ptr<TVectorSlope> CreateList(int ListType) override;
  // Each template is reported through OnLeaving before it is freed.
  void DeleteList(int Index) override;
  void RemoveAll() override;
  // "Vector Slopes" with a child "Vector Slope n" for each template the
  // filter accepts (all without one), filled by the template's own check;
  // answers the worst severity.
  int Verify(const TVerifySideSlope& VerifySideSlope, TVerifyNode& TreeNodes);

  // Told of a template about to be freed by DeleteList or RemoveAll, so that
  // what still names it (the model's vectors and their corners) lets go
  // first.
  std::function<void(const TVectorSlope*)> OnLeaving;
};
