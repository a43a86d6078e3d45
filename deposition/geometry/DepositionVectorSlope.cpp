#include "deposition/geometry/DepositionVectorSlope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/ListDepositionVectorSlope.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "geometry/ListNode3DLine.h"
#include "surface/Element2D.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"

namespace DepositionVectorSlopeText {

constexpr TFileVersion kDepositionType = TFileVersion::Create(1, 2);
constexpr TFileVersion kDirections = TFileVersion::Create(1, 10);
constexpr TFileVersion kSingleLimits = TFileVersion::Create(1, 27);
// The limit search: steps over all edges, the clearance below a meeting.
constexpr int kMaxSteps = 1000;
constexpr double kClearance = 5;
// A drawn vector follows at most this many template segments.
constexpr int kMaxDrawnSegments = 100000;

// The limit search's two points (the search's M and P1) as the reach test
// of the edges' runs reads them, both asked at once: most runs are out of
// reach of both, and the two answers then cost about what one does. The
// same sums in the same order as TEdgeLimitIndex::Reaches for each point;
// a point that is no finite number is left to that test.
class TReachPair {
 public:
  TReachPair(const TCoOrd& P, const TCoOrd& Q) : FP(P), FQ(Q) {
    FBoth = FP.Finite && FQ.Finite;
#if defined(__GNUC__)
    FX = V2{FP.X, FQ.X};
    FY = V2{FP.Y, FQ.Y};
    FPad = V2{FP.Pad, FQ.Pad};
#endif
  }
  bool Reaches(const TEdgeLimitIndex::TRun& Run) const {
    if (Run.Always) return true;
#if defined(__GNUC__)
    if (FBoth) {
      const V2 px = FX - Run.CentreX, py = FY - Run.CentreY;
      const V2 h = Abs(Run.NormalX * px + Run.NormalY * py);
      const V2 u = Abs(Run.NormalX * py - Run.NormalY * px);
      const auto in = u <= Run.Reach + h * Run.Spread + FPad;
      return (in[0] | in[1]) != 0;
    }
#endif
    return TEdgeLimitIndex::Reaches(Run, FP, FQ);
  }

 private:
#if defined(__GNUC__)
  using V2 = double __attribute__((vector_size(16)));
  using V2I = long long __attribute__((vector_size(16)));
  static V2 Abs(V2 A) {
    constexpr long long kMagnitude = 0x7fffffffffffffffLL;
    return std::bit_cast<V2>(std::bit_cast<V2I>(A) & V2I{kMagnitude, kMagnitude});
  }
  V2 FX, FY, FPad;
#endif
  TEdgeLimitIndex::TReachPoint FP, FQ;
  bool FBoth;
};

template <class T>
T ReadKind(TStream& Stream, int Last, const char* What) {
  const auto value = Stream.ReadAs<uint8_t>();
  if (value > Last) throw EReadError(QStringLiteral("The stored %1 %2 is not known.").arg(QLatin1String(What)).arg(value));
  return static_cast<T>(value);
}


// A template that climbs over its period: the drawn vertices follow it.
bool Rises(const TVectorSlope& Slope) {
  if (!Slope.Verify()) return false;
  const TNode3D* first = Slope.GetNode(0);
  const TNode3D* last = Slope.GetNode(Slope.Count() - 1);
  return last->CoOrd.y > first->CoOrd.y;
}

}  // namespace DepositionVectorSlopeText


// --- Construction ----------------------------------------------------------------------

TDepositionVectorSlope::TDepositionVectorSlope() = default;

TDepositionVectorSlope::TDepositionVectorSlope(TWhichSide ADepositionDirection, TWhichSide AVectorDirection,
                                               TVectorType AVectorType, TDepositionType ADepositionType,
                                               const TCoOrd& ACoOrd, const TVector3& ADirectionVector,
                                               TVectorSlope* ASideSlope, bool GenerateSurfaceIntersect,
                                               TElementSurface* Element, TEdgeDeposition* AEdge)
    : DepositionDirection(ADepositionDirection),
      DepositionType(ADepositionType),
      VectorDirection(AVectorDirection),
      VectorType(AVectorType),
      MaxError(0.01),
      Vector(ADirectionVector),
      FCoOrd(ACoOrd) {
  InitialiseEdges(AEdge);
  Status = vsActive;
  SetVectorSlope(ASideSlope);
  if (GenerateSurfaceIntersect) {
    SetSurfaceIntersection(ACoOrd, Element);
  } else {
    SurfaceCoOrd = AEdge ? AEdge->VecNormalVecIntersect(ACoOrd) : ACoOrd;
    RecomputeStartChainage();
  }
  // A trial vector only measures the height of an edge's side slope: it
  // has no floor, so the limit search treats sites below elevation 0 as
  // any other.
  FMinElevation = -std::numeric_limits<float>::infinity();
}

TDepositionVectorSlope::TDepositionVectorSlope(TWhichSide ADepositionDirection, TWhichSide AVectorDirection,
                                               TVectorType AVectorType, TDepositionType ADepositionType,
                                               const TCoOrd& ACoOrd, const TVector3& ADirectionVector,
                                               TVectorSlope* ASideSlope, TMaterial* AMaterial,
                                               TArrayMaterial* AMaterials, bool GenerateSurfaceIntersect,
                                               TElementSurface* Element, TEdgeDeposition* AEdge, double AMaxElevation,
                                               bool FindEnd)
    : TDepositionVector(nullptr, AMaterial, AMaterials),
      DepositionDirection(ADepositionDirection),
      DepositionType(ADepositionType),
      VectorDirection(AVectorDirection),
      VectorType(AVectorType),
      MaxError(0.01),
      Vector(ADirectionVector),
      FCoOrd(ACoOrd) {
  InitialiseEdges(AEdge);
  TargetMaxElevation = AMaxElevation;
  if (FindEnd) {
    SetVectorSlope(ASideSlope);
    SetMaxElevation(static_cast<float>(AMaxElevation));
  } else {
    // The start chainage at ACoOrd served the end point alone where the
    // surface meeting below sets its own.
    if (GenerateSurfaceIntersect && Element)
      FSideSlope = ASideSlope;
    else
      SetVectorSlope(ASideSlope);
    TDepositionVector::SetMaxElevation(static_cast<float>(AMaxElevation));
  }
  Status = vsActive;
  if (GenerateSurfaceIntersect)
    SetSurfaceIntersection(ACoOrd, Element);
  else
    RecomputeStartChainage();
  TDepositionVector::SetMinElevation(static_cast<float>(SurfaceCoOrd.z));
}

void TDepositionVectorSlope::InitialiseEdges(TEdgeDeposition* AEdge) {
  Edge.assign(static_cast<size_t>(EdgeCount()), nullptr);
  Edge[0] = AEdge;
}

void TDepositionVectorSlope::RecomputeStartChainage() {
  StartChainage = FSideSlope ? FSideSlope->Chainage(FCoOrd.z) : 0.0;
}

void TDepositionVectorSlope::SetVectorSlope(TVectorSlope* Value) {
  FSideSlope = Value;
  RecomputeStartChainage();
}

void TDepositionVectorSlope::SetStartElevation(double Value) {
  FStartElevation = Value;
  FRaiseElevation = Value;
}

void TDepositionVectorSlope::SetSurfaceIntersection(const TCoOrd& ACoOrd, TElementSurface* Element) {
  if (!Element) return;
  if (FSideSlope && FSideSlope->Verify()) {
    SetSurfaceMeeting(FSideSlope->GetSurfaceIntersection(ACoOrd, Vector, Element));
  } else {
    StartChainage = 0;
    TCoOrd point = ACoOrd;
    point.z = Element->Elevation(ACoOrd.x, ACoOrd.y);
    FCoOrd = NodeCoOrd = SurfaceCoOrd = point;
    SurfaceIntersect = true;
  }
}

void TDepositionVectorSlope::SetSurfaceMeeting(const TSideSlopeSurfaceIntersection& Hit) {
  FCoOrd = NodeCoOrd = SurfaceCoOrd = Hit.CoOrd;
  SurfaceIntersect = Hit.IntersectSurface();
  TDepositionVector::SetMinElevation(static_cast<float>(Hit.CoOrd.z));
  // The walk of this vector's template answers with the template's chainage
  // at the point it ends on: the start chainage, not sought again.
  StartChainage = FSideSlope ? Hit.Chainage : 0.0;
}

TVectorDepositionSlopeCorner::TVectorDepositionSlopeCorner(
    TWhichSide ADepositionDirection, TWhichSide AVectorDirection, TVectorType AVectorType, const TCoOrd& ACoOrd,
    const TVector3& ADirectionVector, TVectorSlope* ASideSlope, TMaterial* AMaterial, TArrayMaterial* AMaterials,
    bool GenerateSurfaceIntersect, TElementSurface* Element, TEdgeDeposition* StartEdge, TEdgeDeposition* EndEdge,
    double AMaxElevation, bool FindEnd)
    : TDepositionVectorSlope(ADepositionDirection, AVectorDirection, AVectorType, dtNone, ACoOrd, ADirectionVector,
                             ASideSlope, AMaterial, AMaterials, GenerateSurfaceIntersect, Element, EndEdge,
                             AMaxElevation, FindEnd) {
  // The base constructor sized the edges for a plain vector.
  Edge.assign(2, nullptr);
  Edge[0] = EndEdge;
  Edge[1] = StartEdge;
}

// --- Geometry --------------------------------------------------------------------------

void TDepositionVectorSlope::SetMaxElevation(float Value) {
  TDepositionVector::SetMaxElevation(Value);
  EndCoOrd = CoOrdElevation(Value);
}

void TDepositionVectorSlope::SetMaxElevationAt(float Value, double TemplateChainage) {
  TDepositionVector::SetMaxElevation(Value);
  EndCoOrd = CoOrdAlong(FSideSlope ? TemplateChainage - StartChainage : 0.0, Value);
}

TCoOrd TDepositionVectorSlope::CoOrdElevation(double AElevation) const {
  double a = 0;
  if (FSideSlope) a = FSideSlope->Intersection(AElevation).Chainage - StartChainage;
  return CoOrdAlong(a, AElevation);
}

double TDepositionVectorSlope::Chainage(const TCoOrd& P) const { return StartChainage + FCoOrd.Dist2D(P); }

double TDepositionVectorSlope::Elevation(const TCoOrd& P) const {
  if (!FSideSlope) return P.z;
  const double e = FSideSlope->Elevation(Chainage(P));
  return std::isnan(e) ? P.z : e;
}

std::vector<float> TDepositionVectorSlope::glGetCoOrds() const {
  std::vector<float> vertices;
  auto append = [&vertices](const TCoOrd& C) {
    const std::vector<float> v = C.glCoOrds();
    vertices.insert(vertices.end(), v.begin(), v.end());
  };
  append(SurfaceCoOrd);
  const double maximum = FMaxElevation;
  if (!FSideSlope || !DepositionVectorSlopeText::Rises(*FSideSlope)) {
    append(TCoOrd(SurfaceCoOrd.x, SurfaceCoOrd.y, maximum));
    return vertices;
  }
  double e = FSideSlope->BaseElevation(SurfaceCoOrd.z);
  const TNode3D* n = FSideSlope->GetNode(0);
  for (int step = 0; maximum > e && step < DepositionVectorSlopeText::kMaxDrawnSegments; ++step) {
    if (!n->Next()) n = FSideSlope->GetNode(0);
    const TNode3D* s = n->Next();
    e = std::min(e + s->CoOrd.y - n->CoOrd.y, maximum);
    if (SurfaceCoOrd.z <= e && e <= maximum) append(CoOrdElevation(e));
    n = s;
  }
  return vertices;
}

std::unique_ptr<TDepositionNodeRun> TDepositionVectorSlope::GenerateNode(TFrontElementEvent OnAssessElement,
                                                                         TFrontElementEvent OnProcessElement,
                                                                         TListSurfaceElement* AssessedElements,
                                                                         ISurface* Surface) {
  if (!GeneratesNode()) return nullptr;
  return TDepositionVector::GenerateNode(std::move(OnAssessElement), std::move(OnProcessElement), AssessedElements,
                                         Surface);
}

bool TDepositionVectorSlope::GeneratesNode() const {
  return FRaiseElevation > SurfaceCoOrd.z && TDepositionVector::GeneratesNode();
}

TNode3D* TDepositionVectorSlope::GetSourceNode(TListElementSurface* SurfaceElements) {
  if (VectorList && VectorList->IntersectionElements() && VectorList->IntersectionElements()->Count() > 0)
    return VectorList->SourceNode(this);
  return TDepositionVector::GetSourceNode(SurfaceElements);
}

void TDepositionVectorSlope::Initialise(ISurface* Surface) {
  auto path = std::make_unique<TListNode3DLine>();
  path->AddData(CoOrdElevation(FMinElevation));
  path->AddData(CoOrdElevation(FMaxElevation));
  SetPath(std::move(path));
  TDepositionVector::Initialise(Surface);
}

double TDepositionVectorSlope::RaiseHeight(int Lift) const {
  if (SurfaceCoOrd.z > FRaiseElevation) return std::numeric_limits<double>::quiet_NaN();
  const double previous = RaiseElev ? RaiseElev->RaiseElevation(Lift - 1) : std::numeric_limits<double>::quiet_NaN();
  // A lift the record cannot place leaves the start as the floor.
  return FRaiseElevation - (std::isnan(previous) ? FCoOrd.z : std::max(FCoOrd.z, previous));
}

void TDepositionVectorSlope::SetNodeCoOrd() {
  NodeCoOrd = CoOrdElevation(FRaiseElevation);
  if (FRaiseElevation > SurfaceCoOrd.z) {
    double d = 0;
    if (DepositionType == dtDownStreamEmbankment) d = -5;
    if (DepositionType == dtCentreLineEmbankment) d = 5;
    NodeCoOrd.x += d * Vector.x;
    NodeCoOrd.y += d * Vector.y;
  }
}

bool TDepositionVectorSlope::HasEdge(const TEdgeDeposition* E) const { return !Edge.empty() && Edge[0] == E; }

bool TVectorDepositionSlopeCorner::HasEdge(const TEdgeDeposition* E) const {
  return (!Edge.empty() && Edge[0] == E) || (Edge.size() > 1 && Edge[1] == E);
}

void TDepositionVectorSlope::SetMinElevation() {
  double a = SurfaceCoOrd.z;
  if (std::isnan(a)) a = RaiseElev ? RaiseElev->MinElevation() : 0.0;
  TDepositionVector::SetMinElevation(static_cast<float>(a));
  SetStartElevation(a);
}

TWhichSide TDepositionVectorSlope::SideOf(const TCoOrd& P) const {
  const TCoOrd& S = SurfaceCoOrd;
  const TCoOrd& E = EndCoOrd;
  const double c = (P.y - S.y) * (E.x - S.x) - (E.y - S.y) * (P.x - S.x);
  if (std::fabs(c) <= 1e-12) return wsOn;
  return c > 0 ? wsLeft : wsRight;
}

bool TDepositionVectorSlope::Crosses(const TDepositionVectorSlope& Other) const {
  try {
    return SideOf(Other.SurfaceCoOrd) != SideOf(Other.EndCoOrd) && Other.SideOf(SurfaceCoOrd) != Other.SideOf(EndCoOrd);
  } catch (...) {
    return false;
  }
}

TCoOrd TDepositionVectorSlope::RayIntersection(const TDepositionVectorSlope* Other) const {
  if (!Other) return TCoOrd(0, 0, 0);
  const TCoOrd p = TRay2D::Create(FCoOrd, Vector).Intersect(TRay2D::Create(Other->FCoOrd, Other->Vector));
  return p.IsNan() ? TCoOrd(0, 0, 0) : p;
}

// --- The upstream limit ----------------------------------------------------------------

// The triangles are not read: a trial vector is measured without its surface
// meeting.
void TDepositionVectorSlope::SetVectorLimit(TListEdgeDeposition* EdgeList, TListElementSurface* /*Elements*/) {
  auto maximum = [this] { return static_cast<double>(FMaxElevation); };
  // The search moves the maximum alone: the end point at it (which nothing
  // here reads) is found once, by the cap below.
  auto setMaximum = [this](double Value) { TDepositionVector::SetMaxElevation(static_cast<float>(Value)); };
  // The target cap holds however the search ends (and sets the end point).
  // A cap at the maximum the search started from takes the end point found
  // for it there (the same point: nothing it depends on moves meanwhile).
  struct TCap {
    TDepositionVectorSlope* V;
    bool Known = false;
    float KnownAt = 0;
    TCoOrd KnownEnd{};
    ~TCap() {
      const auto value = static_cast<float>(std::min<double>(V->FMaxElevation, V->TargetMaxElevation));
      if (Known && std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(KnownAt)) {
        V->TDepositionVector::SetMaxElevation(value);
        V->EndCoOrd = KnownEnd;
      } else {
        V->SetMaxElevation(value);
      }
    }
  } cap{this};

  const bool hasRaises = RaiseElev && !RaiseElev->Elevations.empty();
  if (!(EdgeList && EdgeList->UpstreamDeposition() && FSideSlope && hasRaises)) {
    if (hasRaises) setMaximum(std::max(FCoOrd.z, RaiseElev->Elevations.back()));
    return;
  }
  setMaximum(RaiseElev->Elevations.back());
  TCoOrd P1 = FCoOrd;
  TCoOrd P2 = CoOrdElevation(maximum());
  cap.Known = true;
  cap.KnownAt = FMaxElevation;
  cap.KnownEnd = P2;
  TCoOrd M = P2;
  int i = 0;
  // What the search asks of a trial vector of edge E starting at C (made
  // without its surface meeting): the elevation of E's side slope, laid from
  // C, at a point; its floor is -infinity (see the constructor), so it is
  // never above the maximum.
  auto trialElevation = [](const TCoOrd& C, const TEdgeDeposition* E, const TCoOrd& P) {
    const TVectorSlope* slope = E->InterpolateSideSlope();
    if (!slope) return P.z;
    const double e = slope->Elevation(slope->Chainage(C.z) + C.Dist2D(P));
    return std::isnan(e) ? P.z : e;
  };
  constexpr double kTrialFloor = -std::numeric_limits<float>::infinity();
  // One edge in list order: passed over, or the bisection against its side
  // slope moves the maximum (answers whether it ran). With the index the
  // first tests read the edge's geometry from its arrays (the same values
  // as the edge's own), and an edge that neither point's line along its
  // normal can meet is passed over at once.
  auto visit = [&](TEdgeDeposition* E, const TEdgeLimitIndex::TEdgeGeometry* geometry) {
    if (HasEdge(E)) return false;
    TCoOrd C;
    bool cInRange;
    if (geometry) {
      if (geometry->WellOutside(M) && geometry->WellOutside(P1)) return false;
      C = geometry->NormalMeeting(M);
      cInRange = geometry->InSurfaceRange(C);
      if (!cInRange && !geometry->InSurfaceRange(geometry->NormalMeeting(P1))) return false;
    } else {
      C = E->VecNormalVecIntersect(M);
      cInRange = E->InSurfaceRange(C);
      if (!cInRange && !E->InSurfaceRange(E->VecNormalVecIntersect(P1))) return false;
    }
    const double h = trialElevation(C, E, M);
    if (!(maximum() - h > MaxError)) return false;
    if (!(cInRange || maximum() >= kTrialFloor)) return false;
    P1 = FCoOrd;
    for (;;) {
      ++i;
      if (std::fabs(P1.x - P2.x) <= MaxError / 100 && std::fabs(P1.y - P2.y) <= MaxError / 100) {
        setMaximum(std::max(P1.z, P2.z));
        break;
      }
      M.x = (P1.x + P2.x) / 2;
      M.y = (P1.y + P2.y) / 2;
      setMaximum(Elevation(M));
      C = E->VecNormalVecIntersect(M);
      const double hT = trialElevation(C, E, M);
      if (!E->InSurfaceRange(P1) && !E->InSurfaceRange(P2) && kTrialFloor > maximum()) break;
      if (maximum() >= hT)
        P2 = M;
      else
        P1 = M;
      if (std::fabs(maximum() - hT) <= MaxError || i > DepositionVectorSlopeText::kMaxSteps) break;
    }
    setMaximum(std::max(FCoOrd.z, maximum() - DepositionVectorSlopeText::kClearance));
    return true;
  };
  const TEdgeLimitIndex* index = EdgeList->LimitIndex;
  if (!index) {
    for (TEdgeDeposition* E = EdgeList->BaseData(); E && i < DepositionVectorSlopeText::kMaxSteps;
         E = E->NextDeposition())
      visit(E, nullptr);
    return;
  }
  // With the list's groups, runs and parts, those that neither point can
  // reach are passed over (their edges would be): each is asked as the
  // search comes to it, with the points as they then stand.
  DepositionVectorSlopeText::TReachPair points(M, P1);
  for (const TEdgeLimitIndex::TRun& g : index->Groups) {
    if (!points.Reaches(g)) continue;
    for (int run = g.FirstPart; run < g.LastPart; ++run) {
      const TEdgeLimitIndex::TRun& r = index->Runs[static_cast<size_t>(run)];
      if (!points.Reaches(r)) continue;
      for (int part = r.FirstPart; part < r.LastPart; ++part) {
        const TEdgeLimitIndex::TRun& q = index->Parts[static_cast<size_t>(part)];
        if (!points.Reaches(q)) continue;
        for (int e = q.First; e < q.Last; ++e) {
          if (i >= DepositionVectorSlopeText::kMaxSteps) return;
          // Most edges of a reached part leave both points well outside:
          // passed over here, before the visit asks whose edge it is (the
          // visit would pass them over too).
          const TEdgeLimitIndex::TEdgeGeometry& geometry = index->Geometry[static_cast<size_t>(e)];
          if (geometry.WellOutside(M) && geometry.WellOutside(P1)) continue;
          if (visit(index->Edges[static_cast<size_t>(e)], &geometry)) {
            points = DepositionVectorSlopeText::TReachPair(M, P1);
          }
        }
      }
    }
  }
}

// --- Stored form -----------------------------------------------------------------------

void TDepositionVectorSlope::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                        TListRaiseElev* RaiseElevs, TVectorSlopeArray* SideSlopes,
                                        TArrayMaterial* AMaterials, TListEdgeDeposition* EdgeList) {
  const bool singles = Version >= DepositionVectorSlopeText::kSingleLimits;
  if (Action == rwWrite) {
    const int32_t edge = Edge.empty() || !EdgeList ? -1 : EdgeList->GetRecordNo(Edge[0]);
    TCoOrd coOrd = FCoOrd, surface = SurfaceCoOrd, node = NodeCoOrd;
    StreamCoOrd(rwWrite, Stream, coOrd);
    Stream.WriteValue(edge);
    if (Version >= DepositionVectorSlopeText::kDepositionType) Stream.WriteValue(DepositionType);
    Stream.WriteValue(MaxError);
    Stream.WriteValue(DepositionDistance);
    Stream.WriteValue(StartChainage);
    Stream.WriteValue(FOrder);
    Stream.WriteValue(Vector.x);
    Stream.WriteValue(Vector.y);
    Stream.WriteValue(Vector.z);
    Stream.WriteValue(Status);
    StreamCoOrd(rwWrite, Stream, surface);
    StreamCoOrd(rwWrite, Stream, node);
    Stream.WriteValue(FRaiseElevation);
    if (singles) Stream.WriteValue(FMinElevation); else Stream.WriteValue(static_cast<double>(FMinElevation));
    Stream.WriteValue(SurfaceIntersect);
    Stream.WriteValue(FStartElevation);
    if (singles) Stream.WriteValue(FMaxElevation); else Stream.WriteValue(static_cast<double>(FMaxElevation));
    Stream.WriteValue(TargetMaxElevation);
    Stream.WriteValue(ElevRaise);
    Stream.WriteValue(VectorType);
    if (Version >= DepositionVectorSlopeText::kDirections) {
      Stream.WriteValue(DepositionDirection);
      Stream.WriteValue(VectorDirection);
    }
    Stream.WriteValue(edge);
    Stream.WriteValue(static_cast<int32_t>(RaiseElevs && RaiseElev ? RaiseElevs->GetRecordNo(RaiseElev) : 0));
    Stream.WriteValue(static_cast<int32_t>(SideSlopes ? SideSlopes->Position(FSideSlope) : -1));
    Stream.WriteValue(static_cast<int32_t>(AMaterials ? AMaterials->Position(FMaterial) : -1));
    return;
  }
  if (Action != rwRead) return;
  // Everything is read before anything is set: a damaged record leaves the
  // vector as it was.
  TCoOrd coOrd, surface, node;
  TVector3 vector;
  StreamCoOrd(rwRead, Stream, coOrd);
  const auto edge1 = Stream.ReadAs<int32_t>();
  const TDepositionType type =
      Version >= DepositionVectorSlopeText::kDepositionType ? DepositionVectorSlopeText::ReadKind<TDepositionType>(Stream, dtCentreLineEmbankment, "deposition type") : dtNone;
  const auto maxError = Stream.ReadAs<double>();
  const auto distance = Stream.ReadAs<double>();
  const auto startChainage = Stream.ReadAs<double>();
  const auto order = Stream.ReadAs<float>();
  Stream.ReadValue(vector.x);
  Stream.ReadValue(vector.y);
  Stream.ReadValue(vector.z);
  const auto status = DepositionVectorSlopeText::ReadKind<TVectorStatus>(Stream, vsBuried, "vector status");
  StreamCoOrd(rwRead, Stream, surface);
  StreamCoOrd(rwRead, Stream, node);
  const auto raise = Stream.ReadAs<double>();
  const float minimum = singles ? Stream.ReadAs<float>() : static_cast<float>(Stream.ReadAs<double>());
  const bool surfaceIntersect = Stream.ReadAs<uint8_t>() != 0;
  const auto start = Stream.ReadAs<double>();
  const float maximum = singles ? Stream.ReadAs<float>() : static_cast<float>(Stream.ReadAs<double>());
  const auto target = Stream.ReadAs<double>();
  const auto elevRaise = Stream.ReadAs<double>();
  const auto vectorType = DepositionVectorSlopeText::ReadKind<TVectorType>(Stream, vtVectorBoundary, "vector type");
  TWhichSide depositionDirection = wsLeft, vectorDirection = wsLeft;
  if (Version >= DepositionVectorSlopeText::kDirections) {
    depositionDirection = DepositionVectorSlopeText::ReadKind<TWhichSide>(Stream, wsNone, "side");
    vectorDirection = DepositionVectorSlopeText::ReadKind<TWhichSide>(Stream, wsNone, "side");
  }
  const auto edge2 = Stream.ReadAs<int32_t>();
  const auto recordNo = Stream.ReadAs<int32_t>();
  const auto slopeIndex = Stream.ReadAs<int32_t>();
  const auto materialIndex = Stream.ReadAs<int32_t>();

  InitialiseEdges(nullptr);
  for (const int32_t number : {edge1, edge2})
    if (EdgeList && number >= 0 && number <= EdgeList->Count())
      Edge[0] = static_cast<TEdgeDeposition*>(EdgeList->Get(number));
  FCoOrd = coOrd;
  DepositionType = type;
  MaxError = maxError;
  DepositionDistance = distance;
  FOrder = order;
  Vector = vector;
  Status = status;
  SurfaceCoOrd = surface;
  NodeCoOrd = node;
  FRaiseElevation = raise;
  FMinElevation = minimum;
  SurfaceIntersect = surfaceIntersect;
  FStartElevation = start;
  FMaxElevation = maximum;
  TargetMaxElevation = target;
  ElevRaise = elevRaise;
  VectorType = vectorType;
  DepositionDirection = depositionDirection;
  VectorDirection = vectorDirection;
  TRaiseElev* record = RaiseElevs ? static_cast<TRaiseElev*>(RaiseElevs->Get(recordNo)) : nullptr;
  if (RaiseElev != record && RaiseElev && RaiseElev->Interpolated) delete RaiseElev;
  RaiseElev = record;
  if (!record && RaiseElevs) RaiseElevs->SetDataChanged(true);
  FSideSlope = SideSlopes ? SideSlopes->GetDataArray(slopeIndex) : nullptr;
  FMaterial = AMaterials ? AMaterials->GetDataArray(materialIndex) : nullptr;
  Materials = AMaterials;
  // The stored chainage stands (a template edited since is seen by the next
  // generation).
  StartChainage = startChainage;
  EndCoOrd = CoOrdElevation(FMaxElevation);
}

void TVectorDepositionSlopeCorner::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                              TListRaiseElev* RaiseElevs, TVectorSlopeArray* SideSlopes,
                                              TArrayMaterial* AMaterials, TListEdgeDeposition* EdgeList) {
  TDepositionVectorSlope::StreamData(Action, Version, Stream, RaiseElevs, SideSlopes, AMaterials, EdgeList);
  // The second edge is not stored: the corner sits where its own edge
  // starts, so it is the edge before that one. Without it the limits of a
  // loaded line would differ from those of the line as generated.
  if (Action == rwRead && Edge[0]) Edge[1] = Edge[0]->PreviousEdge();
}
