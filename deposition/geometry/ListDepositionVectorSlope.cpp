#include "deposition/geometry/ListDepositionVectorSlope.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "geometry/ListNode3DLine.h"
#include "surface/Element2D.h"
#include "surface/ElementStatus.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface.h"

namespace ListDepositionVectorSlopeText {

constexpr TFileVersion kKinds = TFileVersion::Create(1, 17);


}  // namespace ListDepositionVectorSlopeText


TListDepositionVectorSlope::TListDepositionVectorSlope(TVectorType AVectorType, TListRaiseElev* ARaiseElevs)
    : TListDepositionVector(ARaiseElevs),
      VectorGenData(std::make_unique<TDepositionVectorData>()),
      FVectorType(AVectorType) {}

TListDepositionVectorSlope::~TListDepositionVectorSlope() = default;

std::unique_ptr<TListData> TListDepositionVectorSlope::NewList() const {
  return std::make_unique<TListDepositionVectorSlope>(FVectorType, RaiseElevs);
}

void TListDepositionVectorSlope::Prepare(TDepositionVectorSlope& Vector) {
  Vector.SetPaintOptions(PaintOptions());
  Vector.VectorType = FVectorType;
}

std::unique_ptr<TData> TListDepositionVectorSlope::NewData() {
  auto vector = std::make_unique<TDepositionVectorSlope>();
  Prepare(*vector);
  return vector;
}

void TListDepositionVectorSlope::RemoveAll(const TIndexValid& Valid) {
  Corners.clear();
  CornerPoints.clear();
  TListDepositionVector::RemoveAll(Valid);
}

TDepositionVector* TListDepositionVectorSlope::NextVector(TDepositionVector* Vector) const {
  if (Count() < 2 || !Vector) return nullptr;
  if (TDepositionVector* next = Vector->Next()) return next;
  return Closed ? BaseData() : nullptr;
}

void TListDepositionVectorSlope::SetBarrierElements() {
  if (!FIntersectionElements) return;
  for (TElementSurface* element : FIntersectionElements->Items) {
    element->ElementStatus.Make();
    element->SetProcessed(nullptr);
  }
}

void TListDepositionVectorSlope::SetBoundaries(ISurface* Surface) {
  FBoundary.reset();
  FIntersectionElements.reset();
  const TWhichSide side = DepositionSide();
  if (Count() == 0 || side == wsOn || side != VectorDirection()) return;
  FBoundary = GenerateBoundary();
  TListElementSurface* elements = Surface ? Surface->GetElements() : nullptr;
  if (elements && FBoundary->Count() > 1) FIntersectionElements = elements->GetIntersectionElements(*FBoundary);
}

TDepositionVectorSlope* TListDepositionVectorSlope::AddVectorOfKind(int Kind) {
  std::unique_ptr<TDepositionVectorSlope> vector;
  if (Kind == 1)
    vector = std::make_unique<TVectorDepositionSlopeCorner>();
  else
    vector = std::make_unique<TDepositionVectorSlope>();
  Prepare(*vector);
  TDepositionVectorSlope* added = vector.get();
  Add(std::move(vector));
  return added;
}

void TListDepositionVectorSlope::AssignVectors(std::vector<std::unique_ptr<TDepositionVectorSlope>> Vectors) {
  RemoveAll(nullptr);
  struct TLink {
    TListDepositionVectorSlope* List;
    ~TLink() {
      for (int i = 0; i < List->Count(); ++i) List->SlopeVector(i)->VectorList = List;
    }
  } link{this};
  for (auto& vector : Vectors)
    if (vector) Add(std::move(vector));
}

void TListDepositionVectorSlope::SetVectorType(TVectorType Value) {
  if (Value == FVectorType) return;
  FVectorType = Value;
  for (int i = 0; i < Count(); ++i) SlopeVector(i)->VectorType = Value;
}

void TListDepositionVectorSlope::SetDepositionType(TDepositionType Value) {
  for (int i = 0; i < Count(); ++i) SlopeVector(i)->DepositionType = Value;
}

TWhichSide TListDepositionVectorSlope::DepositionSide() const { return EdgeList ? EdgeList->DepositionSide() : wsOn; }

TWhichSide TListDepositionVectorSlope::VectorDirection() const { return EdgeList ? EdgeList->VectorDirection() : wsOn; }

TWhichSide TListDepositionVectorSlope::OffsetDirection() const {
  const TWhichSide side = DepositionSide(), direction = VectorDirection();
  if (side == wsOn || direction == wsNone) return wsNone;
  if (direction == wsOn || direction == side) {
    if (side == wsLeft) return wsRight;
    if (side == wsRight) return wsLeft;
    return wsNone;
  }
  return direction;
}

bool TListDepositionVectorSlope::Bounded() const {
  const TWhichSide side = DepositionSide();
  if (Count() < 2 || side == wsOn || FVectorType != vtVectorBoundary) return false;
  const TWhichSide direction = VectorDirection();
  if (Closed && Count() > 2) {
    if (side != direction) return false;
    switch (FOrientation) {
      case eoClockwise:
        return direction == wsRight;
      case eoAntiClockwise:
        return direction == wsLeft;
      default:
        return false;
    }
  }
  return side == direction;
}

std::unique_ptr<TListNode3DLine> TListDepositionVectorSlope::GenerateBoundary() const {
  auto line = std::make_unique<TListNode3DLine>();
  for (int i = 0; i < Count(); ++i)
    if (SlopeVector(i)->DepositionActive()) line->AddData(SlopeVector(i)->NodeCoOrd);
  line->SetClosed(Closed);
  return line;
}

void TListDepositionVectorSlope::ResetMaxVectorElevations(TListEdgeDeposition* AEdgeList,
                                                          TListElementSurface* Elements) {
  if (RaiseElevationsChanged()) SetVectorLimits(AEdgeList, Elements);
}

void TListDepositionVectorSlope::SetVectorLimits(TListEdgeDeposition* AEdgeList, TListElementSurface* Elements) {
  std::vector<TDepositionVectorSlope*> corners, plain, all;
  for (int i = 0; i < Count(); ++i) {
    TDepositionVectorSlope* v = SlopeVector(i);
    v->SetVectorLimit(AEdgeList, Elements);
    all.push_back(v);
    (dynamic_cast<TVectorDepositionSlopeCorner*>(v) ? corners : plain).push_back(v);
  }
  auto isCorner = [](const TDepositionVectorSlope* v) { return dynamic_cast<const TVectorDepositionSlopeCorner*>(v); };
  auto pair = [&isCorner](TDepositionVectorSlope* A, TDepositionVectorSlope* B) {
    if (A == B || !A->Crosses(*B)) return;
    const TCoOrd P = A->RayIntersection(B);
    const double e = std::min(A->Elevation(P), B->Elevation(P));
    auto cap = [e](TDepositionVectorSlope* V) {
      V->SetMaxElevation(static_cast<float>(std::min<double>(e, V->MaxElevation())));
    };
    const bool a = isCorner(A) != nullptr, b = isCorner(B) != nullptr;
    if (a != b) {
      cap(a ? B : A);
    } else {
      cap(A);
      cap(B);
    }
  };
  // Corners against the plain vectors after them, corners against corners,
  // then plain vectors against every other vector.
  for (TDepositionVectorSlope* A : corners)
    for (TDepositionVectorSlope* B = A->Next(); B; B = B->Next())
      if (!isCorner(B)) pair(A, B);
  for (TDepositionVectorSlope* A : corners)
    for (TDepositionVectorSlope* B : corners) pair(A, B);
  for (TDepositionVectorSlope* A : plain)
    for (TDepositionVectorSlope* B : all) pair(A, B);
}

namespace {

TElementSurface* AsSurfaceTriangle(TNodeContainer* Element) { return dynamic_cast<TElementSurface*>(Element); }

using TSegment = std::pair<TCoOrd, TCoOrd>;

// The segments of Segments crossing Element, added to Crossing once each.
void AddCrossing(const TElementSurface& Element, const std::vector<TSegment>& Segments,
                 std::vector<const TSegment*>& Crossing) {
  for (const TSegment& segment : Segments)
    if (std::find(Crossing.begin(), Crossing.end(), &segment) == Crossing.end() &&
        Element.LineIntersectElement(segment.first, segment.second))
      Crossing.push_back(&segment);
}

// Node lies on Side of every segment (on a segment's line counts as neither
// side).
bool OnSideOfAll(const TNode3D& Node, const std::vector<const TSegment*>& Segments, TWhichSide Side) {
  const TCoOrd& p = Node.CoOrd;
  for (const TSegment* segment : Segments) {
    const TCoOrd &a = segment->first, &b = segment->second;
    const double c = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
    const TWhichSide s = std::fabs(c) <= 1e-5 ? wsOn : (c > 0 ? wsLeft : wsRight);
    if (s != Side) return false;
  }
  return true;
}

// The way from the discharge point From to the node To meets a barrier
// segment A-B: crosses it, ends on it, or passes one of its ends. A
// discharge point lying on a barrier does not by itself count.
bool MeetsBarrier(const TCoOrd& From, const TCoOrd& To, const TCoOrd& A, const TCoOrd& B) {
  const auto side = [](const TCoOrd& P, const TCoOrd& S, const TCoOrd& E) {
    const double c = (P.y - S.y) * (E.x - S.x) - (P.x - S.x) * (E.y - S.y);
    return std::fabs(c) <= 1e-5 ? 0 : (c > 0 ? 1 : -1);
  };
  const auto within = [](const TCoOrd& P, const TCoOrd& S, const TCoOrd& E) {
    return P.x >= std::min(S.x, E.x) - 1e-9 && P.x <= std::max(S.x, E.x) + 1e-9 && P.y >= std::min(S.y, E.y) - 1e-9 &&
           P.y <= std::max(S.y, E.y) + 1e-9;
  };
  const auto atFrom = [&From](const TCoOrd& P) { return std::fabs(P.x - From.x) <= 1e-9 && std::fabs(P.y - From.y) <= 1e-9; };
  const int a = side(A, From, To), b = side(B, From, To), f = side(From, A, B), t = side(To, A, B);
  if (a * b < 0 && f * t < 0) return true;
  if (t == 0 && within(To, A, B)) return true;
  if (a == 0 && within(A, From, To) && !atFrom(A)) return true;
  return b == 0 && within(B, From, To) && !atFrom(B);
}

}  // namespace

TNode3D* TListDepositionVectorSlope::SourceNode(TDepositionVectorSlope* Vector) const {
  if (!FIntersectionElements || !Vector) return nullptr;
  const TCoOrd& point = Vector->NodeCoOrd;
  // The boundary triangles holding the vector's node, a node on a side or a
  // corner included, in list order.
  std::vector<TElementSurface*> holding;
  for (int i = 0; i < FIntersectionElements->Count(); ++i)
    if ((*FIntersectionElements)[i]->Contains(point)) holding.push_back((*FIntersectionElements)[i]);
  if (holding.empty()) return nullptr;
  // The boundary's segments, each active vector to the next (the last to
  // the first when closed).
  std::vector<TSegment> segments;
  for (TDepositionVector* A = FirstActive(); A;) {
    TDepositionVector* B = GetNextActive(A);
    if (!B) break;
    segments.emplace_back(A->NodeCoOrd, B->NodeCoOrd);
    TDepositionVector* next = A->Next();
    while (next && !next->DepositionActive()) next = next->Next();
    A = next;
  }
  const TWhichSide side = DepositionSide();
  // A node beyond a deposition barrier from the discharge point is never
  // the source: where a barrier crosses the boundary triangle, a corner of
  // it may lie inside the area a closed barrier shuts off, and the beach
  // would start there.
  const auto blocked = [&](const TNode3D& Node) {
    return std::any_of(BarrierSegments.begin(), BarrierSegments.end(), [&](const std::pair<TCoOrd, TCoOrd>& b) {
      return MeetsBarrier(point, Node.CoOrd, b.first, b.second);
    });
  };

  // The first triangle's first node on the deposition side of every segment
  // crossing that triangle.
  std::vector<const TSegment*> crossing;
  AddCrossing(*holding.front(), segments, crossing);
  for (int k = 0; k < 3; ++k) {
    TNode3D* node = holding.front()->GetNode(k);
    if (node && OnSideOfAll(*node, crossing, side) && !blocked(*node)) return node;
  }

  // None: the node sits on a surface node or near the point of a bend, with
  // every corner of its triangle on the boundary or beyond it (or beyond a
  // barrier). The fill then
  // starts at the nearest surface node round the holding triangles that lies
  // on the deposition side of every segment crossing them or its own
  // triangles and has a triangle off the boundary to start from (the first
  // met of equally near ones: holding triangles in list order, their nodes
  // in order, the triangles round each in stored order).
  for (const TElementSurface* element : holding) AddCrossing(*element, segments, crossing);
  std::unordered_set<const TElementSurface*> boundary;
  for (int i = 0; i < FIntersectionElements->Count(); ++i) boundary.insert((*FIntersectionElements)[i]);
  std::vector<TNode3D*> candidates;
  const auto addCandidate = [&](TNode3D* node) {
    if (node && std::find(candidates.begin(), candidates.end(), node) == candidates.end()) candidates.push_back(node);
  };
  for (const TElementSurface* element : holding)
    for (int k = 0; k < 3; ++k) {
      TNode3D* node = element->GetNode(k);
      if (!node) continue;
      addCandidate(node);
      for (TNodeContainer* around : node->Elements)
        if (const TElementSurface* t = AsSurfaceTriangle(around))
          for (int j = 0; j < 3; ++j) addCandidate(t->GetNode(j));
    }
  TNode3D* best = nullptr;
  double bestDistance = 0;
  for (TNode3D* node : candidates) {
    const double distance = node->CoOrd.Dist2D(point);
    if (best && distance >= bestDistance) continue;
    if (blocked(*node)) continue;
    std::vector<const TSegment*> local = crossing;
    bool open = false;
    for (TNodeContainer* around : node->Elements)
      if (const TElementSurface* t = AsSurfaceTriangle(around)) {
        AddCrossing(*t, segments, local);
        open = open || (!boundary.contains(t) && !t->IsBarrier());
      }
    if (open && OnSideOfAll(*node, local, side)) {
      best = node;
      bestDistance = distance;
    }
  }
  return best;
}

void TListDepositionVectorSlope::StreamData(bool, TModeRW Action, TFileVersion Version, TStream& Stream,
                                            TListRaiseElev* ARaiseElevs, TVectorSlopeArray* SideSlopes,
                                            TArrayMaterial* Materials) {
  const bool kinds = Version >= ListDepositionVectorSlopeText::kKinds;
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
      TDepositionVectorSlope* v = SlopeVector(i);
      if (kinds) Stream.WriteValue(static_cast<uint8_t>(dynamic_cast<TVectorDepositionSlopeCorner*>(v) ? 1 : 0));
      v->StreamData(rwWrite, Version, Stream, ARaiseElevs, SideSlopes, Materials, EdgeList);
    }
    Stream.WriteValue(static_cast<int32_t>(Corners.size()));
    for (TCornerData& corner : Corners) {
      StreamCoOrd(rwWrite, Stream, corner.Point[0]);
      Stream.WriteValue(static_cast<int32_t>(EdgeList && corner.Edge ? EdgeList->GetRecordNo(corner.Edge) : 0));
    }
    Stream.WriteValue(static_cast<int32_t>(CornerPoints.size()));
    for (TCoOrd& point : CornerPoints) StreamCoOrd(rwWrite, Stream, point);
    Stream.WriteValue(Closed);
    Stream.WriteValue(FOrientation);
    VectorGenData->StreamData(rwWrite, Stream);
    Stream.WriteValue(uint8_t{0});
    return;
  }
  if (Action != rwRead) return;
  RemoveAll(nullptr);
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, 200, QStringLiteral("vector"));
  for (int32_t i = 0; i < count; ++i) {
    int kind = 0;
    if (kinds) {
      kind = Stream.ReadAs<uint8_t>();
      if (kind > 1) throw EReadError(QStringLiteral("The stored vector kind %1 is not known.").arg(kind));
    }
    TDepositionVectorSlope* v = AddVectorOfKind(kind);
    v->VectorList = this;
    v->StreamData(rwRead, Version, Stream, ARaiseElevs, SideSlopes, Materials, EdgeList);
  }
  const auto cornerCount = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, cornerCount, 28, QStringLiteral("corner"));
  Corners.resize(static_cast<size_t>(cornerCount));
  for (TCornerData& corner : Corners) {
    StreamCoOrd(rwRead, Stream, corner.Point[0]);
    const auto edge = Stream.ReadAs<int32_t>();
    corner.Edge = EdgeList && edge >= 1 && edge <= EdgeList->Count() ? EdgeList->EdgeAt(edge - 1) : nullptr;
  }
  const auto pointCount = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, pointCount, 24, QStringLiteral("corner point"));
  CornerPoints.resize(static_cast<size_t>(pointCount));
  for (TCoOrd& point : CornerPoints) StreamCoOrd(rwRead, Stream, point);
  Closed = Stream.ReadAs<uint8_t>() != 0;
  const auto orientation = Stream.ReadAs<uint8_t>();
  if (orientation > eoNone) throw EReadError(QStringLiteral("The stored orientation %1 is not known.").arg(orientation));
  FOrientation = static_cast<TNodeOrientation>(orientation);
  VectorGenData->StreamData(rwRead, Stream);
  if (Stream.ReadAs<uint8_t>() != 0) {
    TSurface discarded;
    discarded.StreamData(rwRead, Version, Stream, nullptr);
  }
}
