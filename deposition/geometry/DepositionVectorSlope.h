// Slope vectors: the deposition vectors of deposition lines and points. A
// slope vector starts on the terrain and runs outward in a horizontal unit
// direction; its side-slope template (VectorSlope.h) gives the elevation
// against the horizontal distance along that direction, so the point from
// which a raise is deposited is the template's point at the raise
// elevation, and the vector ends at its maximum elevation. A corner vector
// sits where two edges of a line meet and belongs to both.
//
// Limits (SetVectorLimit): where a line discharges towards itself
// (upstream deposition), a vector may rise only until its side slope runs
// into the side slope of another edge of the same line, less a clearance
// of 5 elevation units and never below its start; and never above its
// target maximum. Crossing vectors of one list are capped by the slope
// list (ListDepositionVectorSlope.h).
//
// A vector's stored form is its own (the base vector's is not used): see
// StreamData. References are stored as positions: its edge in the line's
// edge list, its raise record, side slope and material in the model's
// lists.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/Stream.h"
#include "deposition/geometry/DepositionVector.h"
#include "geometry/Vectors.h"

class TEdgeDeposition;
class TElementSurface;
class TListDepositionVectorSlope;
class TListEdgeDeposition;
class TVectorSlope;
class TVectorSlopeArray;
struct TSideSlopeSurfaceIntersection;

// The deposition type of a line, its edges and its vectors (one byte).
enum TDepositionType : uint8_t {
  dtNone,
  dtUpstream,
  dtDownstream,
  dtCentreLine,
  dtUpstreamEmbankment,
  dtDownStreamEmbankment,
  dtCentreLineEmbankment
};

// Three Doubles x, y, z, read or written.
inline void StreamCoOrd(TModeRW Action, TStream& Stream, TCoOrd& CoOrd) {
  if (Action == rwWrite) {
    Stream.WriteValue(CoOrd.x);
    Stream.WriteValue(CoOrd.y);
    Stream.WriteValue(CoOrd.z);
  } else if (Action == rwRead) {
    Stream.ReadValue(CoOrd.x);
    Stream.ReadValue(CoOrd.y);
    Stream.ReadValue(CoOrd.z);
  }
}

// The one or two edges of a slope vector (not owned), none in a vector a
// reader fills: the few calls of a standard array, without its own block.
class TVectorEdges {
 public:
  TVectorEdges() = default;
  TVectorEdges(std::initializer_list<TEdgeDeposition*> Edges) { *this = Edges; }
  // At most two edges; more are refused.
  TVectorEdges& operator=(std::initializer_list<TEdgeDeposition*> Edges) {
    Place(Edges.size());
    std::copy(Edges.begin(), Edges.end(), FItems.begin());
    return *this;
  }
  void assign(std::size_t Count, TEdgeDeposition* Value) {
    Place(Count);
    std::fill(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(Count), Value);
  }
  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  TEdgeDeposition*& operator[](std::size_t Index) { return FItems[Index]; }
  TEdgeDeposition* operator[](std::size_t Index) const { return FItems[Index]; }
  TEdgeDeposition* const* begin() const { return FItems.data(); }
  TEdgeDeposition* const* end() const { return FItems.data() + FCount; }

 private:
  void Place(std::size_t Count) {
    if (Count > FItems.size()) throw std::length_error("a slope vector has at most two edges");
    FItems = {};
    FCount = static_cast<uint8_t>(Count);
  }
  std::array<TEdgeDeposition*, 2> FItems{};
  uint8_t FCount = 0;
};

class TDepositionVectorSlope : public TDepositionVector {
 public:
  // Every field zero, nil or False (MaxError too) and no edges: the vector
  // a reader fills.
  TDepositionVectorSlope();
  // The trial vector of the limit search: C on an edge's line, pointing
  // along the edge's normal with the edge's template. No raise record or
  // material, active, MaxError 0.01. Without GenerateSurfaceIntersect the
  // surface point is the edge line's point under C. Its minimum elevation
  // is minus infinity: a trial vector has no floor (see SetVectorLimit).
  TDepositionVectorSlope(TWhichSide ADepositionDirection, TWhichSide AVectorDirection, TVectorType AVectorType,
                         TDepositionType ADepositionType, const TCoOrd& ACoOrd, const TVector3& ADirectionVector,
                         TVectorSlope* ASideSlope, bool GenerateSurfaceIntersect, TElementSurface* Element,
                         TEdgeDeposition* AEdge);
  // A vector of a line or a point: the same with material, materials and a
  // maximum elevation (also the target); the minimum (and raise) elevation
  // is the surface point's elevation. Without FindEnd the end point is
  // left unset, for a caller that sets the vector's limit next (which
  // finds it).
  TDepositionVectorSlope(TWhichSide ADepositionDirection, TWhichSide AVectorDirection, TVectorType AVectorType,
                         TDepositionType ADepositionType, const TCoOrd& ACoOrd, const TVector3& ADirectionVector,
                         TVectorSlope* ASideSlope, TMaterial* AMaterial, TArrayMaterial* AMaterials,
                         bool GenerateSurfaceIntersect, TElementSurface* Element, TEdgeDeposition* AEdge,
                         double AMaxElevation, bool FindEnd = true);

  TCoOrd GetCoOrd() const override { return FCoOrd; }
  void SetCoOrd(const TCoOrd& Value) { FCoOrd = Value; }
  TCoOrd CoOrd() const { return FCoOrd; }

  // The drawn line: from the surface point along the template's breakpoints
  // up to the maximum elevation (the last vertex). Without a template, or
  // with one that does not rise over its period, straight up from the
  // surface point to the maximum.
  std::vector<float> glGetCoOrds() const override;
  // The maximum, then EndCoOrd := the point at it.
  void SetMaxElevation(float Value) override;
  // FCoOrd moved along Vector by the template's chainage from the start
  // elevation to Elevation (not moved without a template).
  TCoOrd CoOrdElevation(double Elevation) const override;
  // The base node run only when the raise elevation is above the surface
  // point; nullptr otherwise.
  std::unique_ptr<TDepositionNodeRun> GenerateNode(TFrontElementEvent OnAssessElement,
                                                   TFrontElementEvent OnProcessElement,
                                                   TListSurfaceElement* AssessedElements,
                                                   ISurface* Surface) override;
  bool GeneratesNode() const override;
  // Inside its list's boundary triangles: the list's choice; otherwise the
  // base rule.
  TNode3D* GetSourceNode(TListElementSurface* SurfaceElements) override;
  // Path := the climb from the minimum to the maximum elevation, then the
  // triangles it crosses.
  void Initialise(ISurface* Surface) override;
  // NaN while the surface point is above the raise elevation; else the
  // raise elevation above the higher of the start and the previous lift.
  double RaiseHeight(int Lift) const override;
  // The point at the raise elevation; above the surface point an
  // embankment line shifts it along Vector (downstream -5, centre line +5).
  void SetNodeCoOrd() override;
  // Whether E is one of the vector's edges.
  virtual bool HasEdge(const TEdgeDeposition* E) const;
  virtual int EdgeCount() const { return 1; }
  // A corner's vector (TVectorDepositionSlopeCorner), asked without a cast.
  virtual bool IsCorner() const { return false; }
  // The upstream limit (see the top of the file); then the target cap,
  // however the search ends.
  virtual void SetVectorLimit(TListEdgeDeposition* EdgeList, TListElementSurface* Elements);
  // The surface point's elevation (the raise record's minimum, or 0, when it
  // is NaN) as minimum, raise and start elevation.
  virtual void SetMinElevation();
  using TDepositionVector::SetMinElevation;

  // The stored form (widths in bytes): FCoOrd 24, the edge's record number
  // in EdgeList (Int32; 0 not found, -1 without edges or edge list), from
  // 1.2 DepositionType 1, MaxError 8, DepositionDistance 8, StartChainage
  // 8, Order 4, Vector 24, Status 1, SurfaceCoOrd 24, NodeCoOrd 24,
  // RaiseElevation 8, MinElevation (8 up to 1.26, then 4), SurfaceIntersect
  // 1, StartElevation 8, MaxElevation (8 up to 1.26, then 4),
  // TargetMaxElevation 8, ElevRaise 8, VectorType 1, from 1.10
  // DepositionDirection and VectorDirection 1 + 1, the edge's record number
  // again, the raise record's number in RaiseElevs (Int32, from 1), the side
  // slope's and the material's positions (Int32, -1 none). Reading refuses
  // kinds the program cannot write; a raise record not found marks the
  // raise table changed, so the limits are set again before a run. A
  // corner's second edge is not stored: it is the edge before the first.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListRaiseElev* RaiseElevs,
                          TVectorSlopeArray* SideSlopes, TArrayMaterial* AMaterials, TListEdgeDeposition* EdgeList);
  using TDepositionVector::StreamData;

  // --- The template and the plan geometry of the limits

  TVectorSlope* uVectorSlope() const { return FSideSlope; }
  // Sets the template and its chainage at the start elevation.
  void SetVectorSlope(TVectorSlope* Value);
  // Sets the template with AStartChainage as its chainage at the start.
  void SetVectorSlope(TVectorSlope* Value, double AStartChainage) {
    FSideSlope = Value;
    StartChainage = AStartChainage;
  }
  // SetMaxElevation where the template's chainage at Value is known.
  void SetMaxElevationAt(float Value, double TemplateChainage);
  double StartElevation() const { return FStartElevation; }
  // Also the raise elevation.
  void SetStartElevation(double Value);
  // From ACoOrd in Element, the template walked along Vector to the
  // terrain gives the start, node and surface point; without a valid
  // template the point on Element under ACoOrd. Nothing without Element.
  void SetSurfaceIntersection(const TCoOrd& ACoOrd, TElementSurface* Element);
  // What SetSurfaceIntersection sets from the walk's answer Hit (with a
  // valid template): start, node and surface point, the meeting flag, the
  // minimum and raise elevations, the start chainage.
  void SetSurfaceMeeting(const TSideSlopeSurfaceIntersection& Hit);
  // StartChainage plus the plan distance from FCoOrd.
  double Chainage(const TCoOrd& P) const;
  // The template's elevation at Chainage(P); P.z without a template or
  // where the template gives NaN.
  double Elevation(const TCoOrd& P) const;
  bool ValidElevation(double AElevation) const {
    return MinElevation() <= AElevation && AElevation <= MaxElevation();
  }
  // The side of P against the plan line from SurfaceCoOrd to EndCoOrd
  // (1e-12).
  TWhichSide SideOf(const TCoOrd& P) const;
  // The two plan segments SurfaceCoOrd-EndCoOrd cross (a point on the other
  // line counts as a side of its own).
  bool Crosses(const TDepositionVectorSlope& Other) const;
  // The meeting point of the two rays from FCoOrd along Vector; (0, 0, 0)
  // when they do not meet.
  TCoOrd RayIntersection(const TDepositionVectorSlope* Other) const;

  TDepositionVectorSlope* Next() const { return dynamic_cast<TDepositionVectorSlope*>(TData::Next()); }
  TDepositionVectorSlope* Previous() const { return dynamic_cast<TDepositionVectorSlope*>(TData::Previous()); }

  // The string edges the vector belongs to (not owned): entry 0 its own, a
  // corner's entry 1 the edge before the corner. Held in the vector itself
  // (at most two), its count in the bytes after them, where the one-byte
  // fields below lie too.
  [[no_unique_address]] TVectorEdges Edge;
  // The one-byte fields side by side: a line's vectors and corners number
  // in the tens of thousands, and each would otherwise pad every one of
  // them to eight bytes.
  TWhichSide DepositionDirection = wsLeft;
  TDepositionType DepositionType = dtNone;
  bool SurfaceIntersect = false;
  TWhichSide VectorDirection = wsLeft;
  TVectorType VectorType = vtVectorPoint;
  // Stored only; 0 in generated vectors.
  double DepositionDistance = 0;
  // The elevation tolerance of the limit search.
  double MaxError = 0;
  // The template's chainage at FCoOrd.z; 0 without a template.
  double StartChainage = 0;
  // The point at the maximum elevation.
  TCoOrd EndCoOrd;
  TCoOrd SurfaceCoOrd;
  // Horizontal unit direction (z 0).
  TVector3 Vector;
  // The list holding the vector; weak.
  TListDepositionVectorSlope* VectorList = nullptr;

 protected:
  // The edge array of EdgeCount entries, entry 0 AEdge.
  void InitialiseEdges(TEdgeDeposition* AEdge);
  void RecomputeStartChainage();
  // FCoOrd moved Along along Vector, at Elevation.
  TCoOrd CoOrdAlong(double Along, double Elevation) const {
    return TCoOrd(FCoOrd.x + Along * Vector.x, FCoOrd.y + Along * Vector.y, Elevation);
  }

  TCoOrd FCoOrd;
  TVectorSlope* FSideSlope = nullptr;
  double FStartElevation = 0;
};

// What a vector names of the model's lists: its raise record, its material
// and, for a slope vector, its template. A corner of a line's edges names
// those of its corner vector (no material).
struct TVectorReferences {
  const TRaiseElev* RaiseElev = nullptr;
  const TMaterial* Material = nullptr;
  const TVectorSlope* Slope = nullptr;

  static TVectorReferences Of(const TDepositionVector& V) {
    const auto* slope = dynamic_cast<const TDepositionVectorSlope*>(&V);
    return {V.RaiseElev, V.Material(), slope ? slope->uVectorSlope() : nullptr};
  }
};

// The vector at a corner of a line: it bisects the bend and belongs to the
// edge that starts there (entry 0) and the edge that ends there (entry 1).
class TVectorDepositionSlopeCorner : public TDepositionVectorSlope {
 public:
  TVectorDepositionSlopeCorner() = default;
  // The full form with EndEdge as its edge, StartEdge as entry 1; its
  // deposition type is dtNone until its list's type is set.
  TVectorDepositionSlopeCorner(TWhichSide ADepositionDirection, TWhichSide AVectorDirection, TVectorType AVectorType,
                               const TCoOrd& ACoOrd, const TVector3& ADirectionVector, TVectorSlope* ASideSlope,
                               TMaterial* AMaterial, TArrayMaterial* AMaterials, bool GenerateSurfaceIntersect,
                               TElementSurface* Element, TEdgeDeposition* StartEdge, TEdgeDeposition* EndEdge,
                               double AMaxElevation, bool FindEnd = true);

  bool HasEdge(const TEdgeDeposition* E) const override;
  int EdgeCount() const override { return 2; }
  bool IsCorner() const override { return true; }
  // The slope vector's form; reading then takes the edge before entry 0 as
  // entry 1.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListRaiseElev* RaiseElevs,
                  TVectorSlopeArray* SideSlopes, TArrayMaterial* AMaterials, TListEdgeDeposition* EdgeList) override;
  using TDepositionVectorSlope::StreamData;
};
