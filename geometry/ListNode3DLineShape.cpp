// Thinning, self-intersection, verification and triangulation of node
// strings.
#include <memory>

#include "geometry/ListNode3DLine.h"

namespace ListNode3DLineShape {
TWhichSide Side(const TCoOrd& P, const TCoOrd& Start, const TCoOrd& End) { return P.WhichSide(Start, End, 1e-5); }

bool SegmentsCross(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C, const TCoOrd& D) {
  return Side(A, C, D) != Side(B, C, D) && Side(C, A, B) != Side(D, A, B);
}

// Twice the signed plan area (positive counter-clockwise), relative to the
// first node so that map coordinates keep their precision.
double SignedArea2(const TListNode3DLine& Line) {
  if (Line.Count() < 3) return 0;
  const TCoOrd origin = Line.BaseData()->CoOrd;
  double sum = 0;
  for (const TNode3D* n = Line.BaseData(); n; n = n->Next()) {
    const TNode3D* m = n->Next() ? n->Next() : Line.BaseData();
    sum += (n->CoOrd.x - origin.x) * (m->CoOrd.y - origin.y) - (m->CoOrd.x - origin.x) * (n->CoOrd.y - origin.y);
  }
  return sum;
}

// The counter-clockwise corner A, B, C is an ear when no other node lies in
// its triangle or on its edges. Nodes on one of the three corners (a
// polygon touching itself there) do not block it.
bool IsEar(const TListNode3DLine& Line, const TNode3D* A, const TNode3D* B, const TNode3D* C) {
  for (const TNode3D* d = Line.BaseData(); d; d = d->Next()) {
    if (d == A || d == B || d == C) continue;
    const TCoOrd& p = d->CoOrd;
    if (d->CoIncident(A->CoOrd, 1e-4) || d->CoIncident(B->CoOrd, 1e-4) || d->CoIncident(C->CoOrd, 1e-4)) continue;
    if (Side(p, A->CoOrd, B->CoOrd) != wsRight && Side(p, B->CoOrd, C->CoOrd) != wsRight &&
        Side(p, C->CoOrd, A->CoOrd) != wsRight)
      return false;
  }
  return true;
}
}  // namespace ListNode3DLineShape

void TListNode3DLine::Simplify(double Spacing) {
  if (Count() < 3) return;
  TNode3D* a = BaseData();
  TNode3D* b = a->Next();
  TNode3D* c = b->Next();
  // The spacing is a plan distance: it is compared with the distance, not
  // with its square. A string is never thinned below two nodes.
  const double spacingSqr = Spacing * Spacing;
  while (a && b && c && Count() > 2) {
    const TVector3 u = TVector3::Create(a->CoOrd, b->CoOrd).Normalise();
    const TVector3 v = TVector3::Create(b->CoOrd, c->CoOrd).Normalise();
    if (u.SameVector(v) || spacingSqr > a->CoOrd.Dist2DSqr(b->CoOrd)) {
      DeleteIndexAndFree(IndexOf(b));
      b = a->Next();
      c = b;
    } else {
      a = a->Next();
      b = b->Next();
    }
    c = c ? c->Next() : nullptr;
    if (!c && b && Closed()) c = BaseData();
  }
}

bool TListNode3DLine::SelfIntersection() const {
  if (Count() <= 3) return false;
  for (const TNode3D* s = BaseData(); s && s->Next() && s->Next()->Next(); s = s->Next()) {
    const TNode3D* n = s->Next()->Next();
    while (true) {
      const TNode3D* e = n->Next();
      if (!e) {
        if (Closed() && s != BaseData())
          e = BaseData();
        else
          break;
      }
      if (ListNode3DLineShape::SegmentsCross(s->CoOrd, s->Next()->CoOrd, n->CoOrd, e->CoOrd)) return true;
      if (e == BaseData()) break;
      n = e;
    }
  }
  return false;
}

namespace ListNode3DLineShape {
int VerifyMessage(bool Fault, const QString& Text, int DataType, int ListIndex, TVerifyNode* RootNode) {
  if (!Fault) return VerifyImageValid;
  if (RootNode) {
    TVerifyNode& message = RootNode->AddChild(Text);
    message.SetImages(VerifyImageError);
    if (DataType >= 0) message.Data = std::make_shared<TDataNavigate>(-1, ListIndex, DataType);
  }
  return VerifyImageError;
}
}  // namespace ListNode3DLineShape

int TListNode3DLine::Verify(int DataType, int ListIndex, TVerifyNode* RootNode) {
  return ListNode3DLineShape::VerifyMessage(SelfIntersection(), QStringLiteral("Line intersects itself"), DataType,
                                            ListIndex, RootNode);
}

int TListNode3DLine::VerifyXIncreasing(int DataType, int ListIndex, TVerifyNode* RootNode) {
  return ListNode3DLineShape::VerifyMessage(CheckXNotIncreasing(), QStringLiteral("X-coordinate must increase"),
                                            DataType, ListIndex, RootNode);
}

std::vector<TTriangle> TListNode3DLine::GenerateTriangles() {
  std::vector<TTriangle> triangles;
  RemoveCoincidentNodes(1e-4);
  if (Count() < 3) return triangles;
  if (Count() == 3) {
    triangles.emplace_back(GetNode(0)->CoOrd, GetNode(1)->CoOrd, FinalData()->CoOrd);
    return triangles;
  }
  // Ears are cut from a counter-clockwise ring; a clockwise one is turned
  // first rather than giving no triangles (and a volume of 0).
  if (ListNode3DLineShape::SignedArea2(*this) < 0) ReverseOrder();
  const bool closed = Closed();
  SetClosed(true);
  int i = 0;
  TNode3D* a = BaseData();
  // Every corner is tried before giving up: i counts the corners passed in
  // a row without a cut.
  while (Count() > 3 && i < Count()) {
    TNode3D* b = NextNode(a);
    TNode3D* c = NextNode(b);
    const TWhichSide side = ListNode3DLineShape::Side(c->CoOrd, a->CoOrd, b->CoOrd);
    if (side == wsRight || (side == wsLeft && !ListNode3DLineShape::IsEar(*this, a, b, c))) {
      ++i;
    } else {
      i = 0;
      if (side == wsLeft) triangles.emplace_back(a->CoOrd, b->CoOrd, c->CoOrd);
      DeleteIndexAndFree(IndexOf(b));
    }
    a = NextNode(a);
  }
  if (Count() >= 3) {
    const TNode3D* first = GetNode(0);
    const TNode3D* second = GetNode(1);
    const TNode3D* third = GetNode(2);
    if (ListNode3DLineShape::Side(first->CoOrd, second->CoOrd, third->CoOrd) == wsLeft)
      triangles.emplace_back(first->CoOrd, second->CoOrd, third->CoOrd);
  }
  SetClosed(closed);
  return triangles;
}

double TListNode3DLine::Volume() const {
  TListNode3DLine copy;
  copy.SetClosed(true);
  for (const TNode3D* node = BaseData(); node; node = node->Next()) copy.Add(node->CoOrd);
  double volume = 0;
  for (const TTriangle& triangle : copy.GenerateTriangles()) volume += triangle.Volume();
  return volume;
}
