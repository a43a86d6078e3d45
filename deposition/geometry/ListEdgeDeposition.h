// Vectors along a deposition line. The line's string becomes an edge list
// (TListEdgeDeposition of TEdgeDeposition): every edge has a unit plan
// normal towards the side the vectors point to, and a corner at each end
// (TEdgeCorner) whose corner vector bisects the bend so that moving along
// it by t moves t away from both edge lines. SetCorners finds where the
// side slope from each node meets the terrain (the edges' surface points,
// EdgeLimits); GenerateVectors lays the slope vectors: one at the start of
// every edge (a corner vector where an edge comes before it), evenly spaced
// interior vectors, and one at the end of an open string's last edge.
// Each interpolated vector gets its own upstream limit as it is made.
//
// The deposition line rebuilds the edge list from its nodes (edges from
// consecutive nodes, the closing edge of a closed string, SetNormalVectors,
// SetCorners), then hands GenerateVectors' vectors to its slope list.
//
// Surface points are NaN where a node lies in no triangle: the vectors of
// such an edge are not made (never placed at the origin).
#pragma once

#include <cmath>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "deposition/geometry/DepositionVectorSlope.h"
#include "surface/ListEdge2D.h"

class TDepositionNodeLine;
class TListEdgeDeposition;
class TListElementSurface;
class TListDepositionVector;
class TListRaiseElev;
class TEdgeCorner;
class TRaiseElev;
class TVectorSlope;

using TGetWhichSide = std::function<TWhichSide()>;

class TEdgeDeposition : public TTwoDEdge {
 public:
  TEdgeDeposition(TDepositionType ADepositionType, TDepositionVectorData* AVectorGenData);
  ~TEdgeDeposition() override;

  // The edge as a new one over its nodes would stand in a list of
  // deposition type Type and generation data Data: no normal, direction
  // nor surface points, not marked, limits from its nodes. Its corners are
  // kept for SetCorners to set again (freed without KeepCorners).
  void Renew(TDepositionType Type, TDepositionVectorData* Data, bool KeepCorners);
  TDepositionNodeLine* GetDepositionNode(int Index) const;
  void SetDepositionNode(int Index, TDepositionNodeLine* Node);
  // The stored direction between the surface points (not node 1 - node 0).
  TVector3 GetVector() const override { return Vector; }

  // Previous, else the last edge of a closed loop, else nullptr; NextEdge
  // the same forward.
  TEdgeDeposition* PreviousEdge() const;
  TEdgeDeposition* NextEdge() const;
  // The neighbours in the list, nullptr when they are no edges (an edge
  // list's items are edges, and no class derives from one: the type
  // compared answers without the cast).
  TEdgeDeposition* NextDeposition() const { return AsEdge(TData::Next()); }
  TEdgeDeposition* PreviousDeposition() const { return AsEdge(TData::Previous()); }
  static TEdgeDeposition* AsEdge(TData* Data) {
    if (Data && typeid(*Data) == typeid(TEdgeDeposition)) return static_cast<TEdgeDeposition*>(Data);
    return dynamic_cast<TEdgeDeposition*>(Data);
  }
  // Index 0 and 1: the corner's surface point, else the node's coordinate;
  // (0, 0, 0) for any other index.
  TCoOrd GetSurfacePoint(int Index) const;
  // NormalVector := the plan normal of node 1 - node 0 on Side, unit length.
  void SetNormalVector(TWhichSide Side);
  // Where the line through P along the normal meets the edge's surface
  // line, with the elevation of that line there (extended beyond the
  // surface points in both directions); P itself when the normal runs along
  // the edge.
  TCoOrd VecNormalVecIntersect(const TCoOrd& P) const;
  // P lies between the perpendiculars through the two surface points.
  bool InSurfaceRange(const TCoOrd& P) const;
  // The two from an edge's normal N, direction V and surface points S0, S1
  // as given (Coincident: S0 and S1 the same point).
  static TCoOrd NormalMeeting(const TCoOrd& P, const TVector3& N, const TVector3& V, const TCoOrd& S0,
                              const TCoOrd& S1, bool Coincident);
  static bool BetweenSurfacePoints(const TCoOrd& P, const TCoOrd& S0, const TCoOrd& S1);
  // Node 0's template (the whole edge uses it).
  TVectorSlope* InterpolateSideSlope() const;
  // The vector at Ratio (0 to 1) of the way between the surface points;
  // nullptr without both nodes or outside the triangles.
  std::unique_ptr<TDepositionVectorSlope> InterpolateVector(TVectorType AVectorType, double Ratio,
                                                            TListRaiseElev* RaiseElevations,
                                                            TListEdgeDeposition* EdgeList,
                                                            bool GenerateSurfaceIntersect,
                                                            TListElementSurface* Elements);
  // The edge's vectors in order: start (a corner after another edge),
  // interior, and the end of an open string's last edge.
  std::vector<std::unique_ptr<TDepositionVectorSlope>> GenerateVectors(TListRaiseElev* RaiseElevs,
                                                                       TListEdgeDeposition* EdgeList,
                                                                       bool SurfaceIntersect,
                                                                       TListElementSurface* Elements);
  // The same vectors added to the end of Vectors (a list's vectors are
  // gathered edge after edge without a list per edge). With LimitsFollow
  // the caller sets every vector's limit next, which finds the end points
  // again: the corners' end points are not found here.
  void AppendVectors(std::vector<std::unique_ptr<TDepositionVectorSlope>>& Vectors, TListRaiseElev* RaiseElevs,
                     TListEdgeDeposition* EdgeList, bool SurfaceIntersect, TListElementSurface* Elements,
                     bool LimitsFollow = false);
  // The start and end vectors alone (steps 1 and 3 of GenerateVectors,
  // without orders); LimitsFollow as for AppendVectors.
  std::unique_ptr<TDepositionVectorSlope> StartVector(TListRaiseElev* RaiseElevs, TListEdgeDeposition* EdgeList,
                                                      bool SurfaceIntersect, TListElementSurface* Elements,
                                                      bool LimitsFollow = false);
  std::unique_ptr<TDepositionVectorSlope> EndVector(TListRaiseElev* RaiseElevs, TListEdgeDeposition* EdgeList,
                                                    bool SurfaceIntersect, TListElementSurface* Elements);
  // The number of intervals between vectors on this edge.
  int IntervalCount() const;
  // The plan angle of Vector in [0, 2 pi).
  static double Angle(const TEdgeDeposition* Edge);
  bool CoOrdInRange(const TCoOrd& CoOrd) const;

  // The node references (the element's record), from 1.2 DepositionType (1
  // byte), NormalVector, Vector, EdgeLimits 0 and 1 (24 bytes each).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList) override;
  using TTwoDEdge::StreamData;

  TDepositionVectorData* VectorGenData = nullptr;
  // Entry 0 at node 0, entry 1 at node 1; owned.
  std::array<std::unique_ptr<TEdgeCorner>, 2> Corner;
  TDepositionType DepositionType = dtNone;
  std::array<TCoOrd, 2> EdgeLimits{};
  TVector3 NormalVector;
  TVector3 Vector;
};

// What a corner keeps of its plain slope vector, the one that finds the
// corner's surface point: where the side slope from the node meets the
// terrain, and what it names. The rest of such a vector (its end point,
// limits, chainages) is read by nothing, and a line holds a corner at each
// end of every edge: tens of thousands of vectors made and kept for four
// fields.
struct TCornerVector {
  // The corner's surface point: (0, 0, 0) until the corner has a node,
  // NaN where the node lies in no triangle.
  TCoOrd SurfaceCoOrd;
  // The node's template and raise record, as the vector took them.
  TVectorSlope* SideSlope = nullptr;
  TRaiseElev* RaiseElev = nullptr;
  // The side slope met the terrain (or, without a valid template, the node
  // lies in a triangle).
  bool SurfaceIntersect = false;

  bool operator==(const TCornerVector&) const = default;
};

// A corner of an edge: the node where it meets the edge before or after
// it, the vector that bisects the bend there, and the corner's slope vector.
// Corners are no items of any list (nothing links them, draws or stores
// them), so a corner is only what it holds: a line has two a node.
class TEdgeCorner {
 public:
  // A generation makes tens of thousands of corners.
  VESK_BLOCK_ALLOCATED
  // Node is not used: SetDepositionNode sets node 0.
  TEdgeCorner(TEdgeDeposition* AStartEdge, TEdgeDeposition* AEndEdge, TNode3D* Node);
  ~TEdgeCorner();
  TEdgeCorner(const TEdgeCorner&) = delete;
  TEdgeCorner& operator=(const TEdgeCorner&) = delete;

  // Node 0: the string node at the corner (nullptr until SetDepositionNode);
  // nullptr for any other index.
  TNode3D* GetNode(int Index) const { return Index == 0 ? FNode : nullptr; }

  // The corner as a new one between these edges would stand: no node, its
  // vector as a new corner's.
  void Renew(TEdgeDeposition* AStartEdge, TEdgeDeposition* AEndEdge);
  TEdgeDeposition* StartEdge() const { return FStartEdge; }
  TEdgeDeposition* EndEdge() const { return FEndEdge; }
  // Both recompute the corner vector.
  void SetStartEdge(TEdgeDeposition* Value);
  void SetEndEdge(TEdgeDeposition* Value);
  // Node 0 := Node; the corner's vector takes the template and the node's
  // raise record; with a model boundary its surface point is where the
  // template from the node along the corner vector meets the terrain (NaN
  // when the node lies in no triangle). Twin, when given, is a corner set
  // over the same boundary and triangles: when it stands at the same node
  // with the same template and corner vector, its vector is the one this
  // corner would make, and is taken instead of being sought again; this
  // corner then takes what the twin kept of the walk (the twin's answers
  // below then tell nothing: only a corner at the start of an edge is
  // asked them). Templates, when given, keeps the answers of the templates
  // met so far in one pass over a line's corners (the templates unchanged
  // meanwhile).
  struct TTemplateAnswers;
  void SetDepositionNode(TDepositionNodeLine* Node, TVectorSlope* ASideSlope, const TTwoDEdgeList* ModelBoundary,
                         TListElementSurface* Elements, TEdgeCorner* Twin = nullptr,
                         TTemplateAnswers* Templates = nullptr);

  // Whether a walk of Slope from From along Direction (a valid template)
  // is the one this corner's vector made and met nothing by: its answer
  // is then From itself with no triangle, and Element the triangle the
  // walk started in (the terrain holding From, as the terrain answers it).
  bool RepeatsUnmetWalk(const TCoOrd& From, const TVector3& Direction, const TVectorSlope* Slope,
                        TElementSurface*& Element) const;
  // The triangle of Elements holding P (the corner's surface point) as the
  // terrain's point index answers it, when the corner's walk met the
  // terrain in a triangle that holds P inside by the terrain's own plan test
  // (not on a side) and the terrain has not changed since: no other
  // triangle of a terrain can hold P so. nullptr when that cannot be told
  // without asking the index.
  TElementSurface* MetElement(const TCoOrd& P, const TListElementSurface* Elements) const;
  // Lets go of what the walk of SetDepositionNode kept for the two answers
  // above (which then tell nothing): the edge list does so once its vectors
  // are made, as a line keeps its corners long after.
  void ForgetWalk() { FWalk.reset(); }

  // The plain slope vector that finds the surface point, as much of it as
  // is read. The corner at the end of one edge and the corner at the start
  // of the next stand at the same node: where they walk alike (see
  // SetDepositionNode) the second takes the first's.
  TCornerVector DepositionVector;
  // The corner vector: ns + ne scaled to a component of 1 along ns; a
  // straight edge's normal at the ends of an open string, and at a hairpin
  // bend (where ns + ne vanishes).
  TVector3 Vector;

 private:
  void SetCornerVector();

  TNode3D* FNode = nullptr;
  TEdgeDeposition* FStartEdge = nullptr;
  TEdgeDeposition* FEndEdge = nullptr;
  // The vector's walk to the terrain, from SetDepositionNode until
  // ForgetWalk: a block of its own, so that the corners a line keeps do not
  // carry it.
  struct TWalk {
    VESK_BLOCK_ALLOCATED
    // Where it started, along which direction, in which triangle (nullptr:
    // no walk of a valid template).
    TCoOrd From;
    TVector3 Direction;
    TElementSurface* Element = nullptr;
    // The triangle the walk met, and the terrain's change stamp then (0: no
    // meeting kept).
    TElementSurface* MetElement = nullptr;
    uint64_t MetStamp = 0;
  };
  std::unique_ptr<TWalk> FWalk;
};

// A template's answer asked by every corner of a line (most lines have one
// template): whether it is valid.
struct TEdgeCorner::TTemplateAnswers {
  bool Valid(const TVectorSlope* Slope);

 private:
  const TVectorSlope* FSlope = nullptr;
  bool FValid = false;
};

// Two consecutive active vectors of a slope list (not owned).
class TVectorEdge : public TTwoDEdge {
 public:
  TVectorEdge(TDepositionVectorSlope* AStartVector, TDepositionVectorSlope* AEndVector)
      : TTwoDEdge(nullptr, nullptr), StartVector(AStartVector), EndVector(AEndVector) {}
  TWhichSide DepositionDirection() const { return StartVector->DepositionDirection; }

  TDepositionVectorSlope* StartVector;
  TDepositionVectorSlope* EndVector;
};

// The edges of a line in runs of consecutive edges, each run with a bound
// on where a point can stand whose line along one of the run's normals
// meets one of its edges: the upstream limit of a vector visits only the
// runs that may answer (it used to try every edge of the line for every
// vector, a cost of vectors x edges per line). Built over the edges as they
// stand; valid while their corners and normals do not change.
class TEdgeLimitIndex {
 public:
  explicit TEdgeLimitIndex(const TListEdgeDeposition& Edges);

  struct TRun {
    int First = 0, Last = 0;  // edges [First, Last) in list order
    // Tried always (edges too short or too bent to bound, or no number).
    bool Always = true;
    double CentreX = 0, CentreY = 0;
    // The mean normal (unit) and the run's bounds (see Reaches).
    double NormalX = 0, NormalY = 0, Radius = 0, Tan = 0;
    // The bound on the offset across the normal at a height h along it,
    // padded: Reach + h Spread (and a part in 10^9 of the point's
    // coordinates).
    double Reach = 0, Spread = 0;
    // A run's shorter runs in Parts: [FirstPart, LastPart), together its
    // edges in order (none in a part); a group's runs in Runs.
    int FirstPart = 0, LastPart = 0;
  };
  // A point as Reaches reads it.
  struct TReachPoint {
    explicit TReachPoint(const TCoOrd& P)
        : X(P.x), Y(P.y), Pad(1e-9 * (std::fabs(P.x) + std::fabs(P.y))), Finite(std::isfinite(P.x) && std::isfinite(P.y)),
          // An infinite point may be anywhere far; no number, nowhere.
          Reaching(!std::isnan(P.x) && !std::isnan(P.y)) {}
    double X, Y, Pad;
    bool Finite, Reaching;
  };
  // Whether a point at P, or at Q, may meet an edge of the run along its
  // normal (false only when neither can).
  static bool Reaches(const TRun& Run, const TReachPoint& P, const TReachPoint& Q) {
    if (Run.Always) return true;
    const auto reaches = [&Run](const TReachPoint& X) {
      if (!X.Finite) return X.Reaching;
      const double px = X.X - Run.CentreX, py = X.Y - Run.CentreY;
      const double h = std::fabs(Run.NormalX * px + Run.NormalY * py);
      const double u = std::fabs(Run.NormalX * py - Run.NormalY * px);
      return u <= Run.Reach + h * Run.Spread + X.Pad;
    };
    return reaches(P) || reaches(Q);
  }

  // What the search reads of an edge for every vector, side by side in
  // list order: its surface points, normal and direction as they stood
  // when the index was built.
  struct TEdgeGeometry {
    TCoOrd S0, S1;
    TVector3 Normal, Vector;
    bool Coincident = false;
    // The edge can be bounded (see MakeRun), and the tolerance band of its
    // side tests (1e-5 over its plan length); found once for the runs,
    // parts and groups that hold it.
    bool Bounded = false;
    double Band = 0;
    TCoOrd NormalMeeting(const TCoOrd& P) const {
      return TEdgeDeposition::NormalMeeting(P, Normal, Vector, S0, S1, Coincident);
    }
    bool InSurfaceRange(const TCoOrd& P) const { return TEdgeDeposition::BetweenSurfacePoints(P, S0, S1); }
    // A bounded edge: the line from P along the normal meets the edge's line
    // well before S0 or well past S1, by far more than the range test's
    // tolerance and the rounding of NormalMeeting, so InSurfaceRange of
    // NormalMeeting(P) is false. False when unsure (an unbounded edge, a
    // point that is no finite number).
    bool WellOutside(const TCoOrd& P) const {
      const double along = (P.x - S0.x) * AlongX + (P.y - S0.y) * AlongY;
      const double margin = 1e-5 + Slack * (Scale + std::fabs(P.x) + std::fabs(P.y));
      return along < -margin || along - Length2 > margin;
    }
    // The meeting's offset along S0 -> S1 (times the plan length squared)
    // as a linear form of P - S0; the edge's plan length squared; the
    // rounding bound's factor and its part from the surface points.
    double AlongX = 0, AlongY = 0, Length2 = 0, Slack = 0, Scale = 0;
  };

  std::vector<TEdgeDeposition*> Edges;
  std::vector<TEdgeGeometry> Geometry;
  // Groups of consecutive runs, each over its runs' edges, so that a point
  // far from most of a long line passes over a group at a time.
  std::vector<TRun> Groups, Runs, Parts;

 private:
  // The run of edges [First, Last) with its bounds, from Geometry.
  TRun MakeRun(int First, int Last) const;
};

class TListEdgeDeposition : public TTwoDEdgeList {
 public:
  TListEdgeDeposition(bool AClosed, TNodeOrientation AOrientation, TDepositionType ADepositionType,
                      TDepositionVectorData* AVectorGenData, TListNode3D* ANodeList, TGetWhichSide AVectorDirection,
                      TGetWhichSide ADepositionSide);

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  TEdgeDeposition* BaseData() const { return static_cast<TEdgeDeposition*>(TListData::BaseData()); }
  TEdgeDeposition* FinalData() const { return static_cast<TEdgeDeposition*>(TListData::FinalData()); }
  TEdgeDeposition* EdgeAt(int Index) const { return static_cast<TEdgeDeposition*>(Items(Index)); }
  // A new edge Node1 -> Node2 (see TTwoDEdgeList::Add for TestEdge).
  TEdgeDeposition* AddEdge(TNode3D* Node1, TNode3D* Node2, bool TestEdge = false);

  // The callbacks' answers; wsOn without one.
  TWhichSide DepositionSide() const { return FDepositionSide ? FDepositionSide() : wsOn; }
  TWhichSide VectorDirection() const { return FVectorDirection ? FVectorDirection() : wsOn; }
  // The vectors point to the deposition side.
  bool UpstreamDeposition() const;
  TDepositionType DepositionType() const { return FDepositionType; }
  void SetDepositionType(TDepositionType Value);

  // Every edge's unit normal towards the vector direction (the deposition
  // side when the direction is wsOn or wsNone).
  void SetNormalVectors();
  // New corners at both ends of every edge with their surface points, then
  // EdgeLimits and Vector. Nothing without Elements.
  void SetCorners(TListElementSurface* Elements);
  // The same against the terrain's outline as the caller has it (nullptr:
  // none), so that many lines over one terrain build it once.
  void SetCorners(TListElementSurface* Elements, const TTwoDEdgeList* Boundary);
  // The terrain's outline as SetCorners uses it; nullptr when it has none.
  static const TTwoDEdgeList* CornerBoundary(TListElementSurface* Elements);
  // Every edge's vectors joined in edge order (the caller's); LimitsFollow
  // as for TEdgeDeposition::AppendVectors.
  std::vector<std::unique_ptr<TDepositionVectorSlope>> GenerateVectors(TListRaiseElev* RaiseElevs,
                                                                       TListElementSurface* Elements,
                                                                       bool LimitsFollow = false);
  // The vectors at the string's nodes (start and end of every edge, with
  // surface intersection, no orders; the caller's).
  std::vector<std::unique_ptr<TDepositionVectorSlope>> GetNodeVectors(TListRaiseElev* RaiseElevations,
                                                                      TListElementSurface* Elements);
  // Both of the above end with this: every corner forgets its walk (see
  // TEdgeCorner::ForgetWalk), which only the vectors made right after the
  // corners read. Vectors made again later walk from the start.
  void ForgetCornerWalks();
  // The largest maximum elevation of the nodes; 0 without edges.
  double MaximumElevation() const;

  // The element list's block over NodeList, from 1.2 DepositionType, and
  // before 1.14 two bytes (1 and 1; skipped when read). Corners are not
  // stored.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList,
                  const IUpdateUIPtr& UpdateUI) override;
  using TTwoDEdgeList::StreamData;

  TDepositionVectorData* VectorGenData = nullptr;
  bool CornersSet = false;
  // The runs of the edges while a caller generates or limits vectors over
  // edges that stand still (TScopedLimitIndex); nullptr otherwise, and the
  // limit search then tries every edge.
  const TEdgeLimitIndex* LimitIndex = nullptr;
  // The line's vector list; not read here.
  TListDepositionVector* Vectors = nullptr;

 private:
  TDepositionType FDepositionType;
  TGetWhichSide FDepositionSide;
  TGetWhichSide FVectorDirection;
};

// Sets the list's limit index for the scope (unless one is set) and clears
// it after.
class TScopedLimitIndex {
 public:
  explicit TScopedLimitIndex(TListEdgeDeposition* Edges) : FEdges(Edges && !Edges->LimitIndex ? Edges : nullptr) {
    if (!FEdges) return;
    FIndex = std::make_unique<TEdgeLimitIndex>(*FEdges);
    FEdges->LimitIndex = FIndex.get();
  }
  ~TScopedLimitIndex() {
    if (FEdges) FEdges->LimitIndex = nullptr;
  }
  TScopedLimitIndex(const TScopedLimitIndex&) = delete;
  TScopedLimitIndex& operator=(const TScopedLimitIndex&) = delete;

 private:
  TListEdgeDeposition* FEdges;
  std::unique_ptr<TEdgeLimitIndex> FIndex;
};
