// The parallel string at a plan distance: raw mitred vertices, split where
// the vertex line crosses itself and the circles of the offset radius around
// the source nodes, then every vertex nearer the source than the distance
// dropped.
#include "geometry/StringOffset.h"

#include <memory>

#include "geometry/Circle.h"
#include "geometry/ListNode3DLine.h"

// --- TOffsetSegmentData ----------------------------------------------------------

TOffsetSegmentData::TOffsetSegmentData(bool ALineClosed, TWhichSide ASide, double ADistance, TNode3D* ABaseNode,
                                       TNode3D* AFinalNode)
    : BaseNode(ABaseNode), FinalNode(AFinalNode), Distance(ADistance), LineClosed(ALineClosed), Side(ASide) {
  InitialiseNodes();
}

TVector3 TOffsetSegmentData::Normal(const TNode3D* U, const TNode3D* V) const {
  if (!U || !V) return TVector3::Invalid();
  return TVector3::Create(U->CoOrd, V->CoOrd).NormalVector(Side).Normalise();
}

void TOffsetSegmentData::InitialiseNodes() {
  Nodes[1] = BaseNode;
  Nodes[2] = BaseNode ? BaseNode->Next() : nullptr;
  if (LineClosed) {
    Nodes[0] = FinalNode;
    NormalVector[0] = Normal(FinalNode, BaseNode);
  } else {
    Nodes[0] = nullptr;
    NormalVector[0] = TVector3::Invalid();
  }
  NormalVector[1] = Normal(Nodes[1], Nodes[2]);
}

TOffsetCoOrdArray TOffsetSegmentData::OffsetCoOrds() const {
  TOffsetCoOrdArray coOrds = {TCoOrd::Invalid(), TCoOrd::Invalid(), TCoOrd::Invalid(), TCoOrd::Invalid()};
  if (Nodes[0] && Nodes[1]) {
    coOrds[0] = OffsetCoOrd(Nodes[0], NormalVector[0]);
    coOrds[1] = OffsetCoOrd(Nodes[1], NormalVector[0]);
  }
  if (Nodes[1] && Nodes[2]) {
    coOrds[2] = OffsetCoOrd(Nodes[1], NormalVector[1]);
    coOrds[3] = OffsetCoOrd(Nodes[2], NormalVector[1]);
  }
  return coOrds;
}

void TOffsetSegmentData::AddOffsetCoOrds(TListVerticesIntersection& Vertices) {
  if (AllNodesAssigned()) {
    const TOffsetCoOrdArray coOrds = OffsetCoOrds();
    LineIntersection.SetData(coOrds[0], coOrds[1], coOrds[2], coOrds[3]);
    LineIntersection.DoIntersection();
    Vertices.AddIntersection(LineIntersection);
  } else if (Nodes[0] && Nodes[1]) {
    Vertices.Add(OffsetCoOrd(Nodes[1], NormalVector[0]));
  } else if (Nodes[1] && Nodes[2]) {
    Vertices.Add(OffsetCoOrd(Nodes[1], NormalVector[1]));
  }
}

void TOffsetSegmentData::ProgressSegment() {
  if (Nodes[2]) {
    Nodes[0] = Nodes[1];
    Nodes[1] = Nodes[1]->Next();
    NormalVector[0] = NormalVector[1];
    Nodes[2] = Nodes[1] ? Nodes[1]->Next() : nullptr;
    if (!Nodes[2] && LineClosed) Nodes[2] = BaseNode;
    if (Nodes[1] && Nodes[2]) {
      NormalVector[1] = Normal(Nodes[1], Nodes[2]);
      return;
    }
  } else {
    Nodes[1] = nullptr;
  }
  NormalVector[1] = TVector3::Invalid();
}

// --- TListNode3DLine -------------------------------------------------------------

std::unique_ptr<TListVerticesIntersection> TListNode3DLine::GenerateVertices(TWhichSide Side, double Distance) const {
  if (Count() < 2) return nullptr;
  auto vertices = std::make_unique<TListVerticesIntersection>();
  TOffsetSegmentData walker(Closed(), Side, Distance, BaseData(), FinalData());
  // A closed string's walk ends once its last corner (the one before the
  // first node) is done; the first corner is not visited twice.
  int corners = 0;
  while (walker.Valid() && corners < Count()) {
    walker.AddOffsetCoOrds(*vertices);
    walker.ProgressSegment();
    ++corners;
  }
  return vertices;
}

void TListNode3DLine::DivideAtCircles(double Distance, TListVerticesIntersection& Vertices) const {
  TCircle circle(static_cast<float>(Distance), TCoOrd());
  const double radiusSqr = circle.R() * circle.R();
  // Strictly inside: a vertex at the offset distance from its own node (as
  // every raw vertex is) lies on the circle, not in it.
  const auto inside = [&circle, radiusSqr](const TCoOrd& P) {
    const double dx = P.x - circle.P().x, dy = P.y - circle.P().y;
    return dx * dx + dy * dy < radiusSqr * (1 - 1e-9);
  };
  for (const TNode3D* node = BaseData(); node; node = node->Next()) {
    circle.SetP(node->CoOrd);
    for (int i = 0; i < Vertices.Count() - 1; ++i) {
      const TCoOrd start = Vertices[i];
      const TCoOrd end = Vertices[i + 1];
      if (node->CoIncident(start, 1e-5) || node->CoIncident(end, 1e-5)) continue;
      const std::unique_ptr<TLineCircleIntersectionParameters> crossing = circle.IntersectLine(start, end);
      if (!crossing) continue;
      // A segment that passes through the circle is cut twice; one that
      // enters it and ends inside (or leaves it from inside) once. A line
      // that only touches the circle is left whole.
      const bool through = crossing->IntersectionType() == citIntersection;
      const bool oneEndInside = inside(start) != inside(end);
      if (!through && !oneEndInside) continue;
      for (const TCoOrd& p : crossing->IntersectionCoOrd()) {
        Vertices.Insert(i + 1, p);
        ++i;
      }
    }
  }
}

void TListNode3DLine::OffsetRemoveNear(double Distance, TListVerticesIntersection& Vertices) const {
  const double limit = (Distance - 1e-5) * (Distance - 1e-5);
  TNode3D* a = BaseData();
  TNode3D* b = a ? a->Next() : nullptr;
  while (a && b) {
    for (int k = 0; k < Vertices.Count();) {
      if (SqrDistanceToSegment(Vertices[k], a->CoOrd, b->CoOrd) < limit)
        Vertices.Delete(k);
      else
        ++k;
    }
    ProgressSegment(a, b);
  }
}

double TListNode3DLine::SqrDistanceToSegment(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B) {
  const double ux = B.x - A.x, uy = B.y - A.y;
  const double wx = P.x - A.x, wy = P.y - A.y;
  const double t = ux * wx + uy * wy;
  const double ww = wx * wx + wy * wy;
  if (t <= 0) return ww;
  const double uu = ux * ux + uy * uy;
  if (t >= uu) {
    const double dx = P.x - B.x, dy = P.y - B.y;
    return dx * dx + dy * dy;
  }
  return ww - t * t / uu;
}

void TListNode3DLine::ProgressSegment(TNode3D*& A, TNode3D*& B) const {
  A = B;
  if (A == BaseData()) {
    A = nullptr;
    B = nullptr;
    return;
  }
  B = A->Next();
  if (!B && Closed()) B = BaseData();
}

std::unique_ptr<TListNode3DLine> TListNode3DLine::Offset(TWhichSide Side, double Distance) const {
  if (Count() < 2) return nullptr;
  std::unique_ptr<TListNode3DLine> result = CloneEmpty();
  std::unique_ptr<TListVerticesIntersection> vertices = GenerateVertices(Side, Distance);
  vertices->DoSelfIntersection();
  DivideAtCircles(Distance, *vertices);
  OffsetRemoveNear(Distance, *vertices);
  vertices->RemoveDuplicate();
  vertices->RemoveOverlappingSegments();
  if (vertices->Count() > 1)
    for (const TCoOrd& p : vertices->Items()) result->AddData(p);
  result->SetClosed(Closed());
  return result;
}
