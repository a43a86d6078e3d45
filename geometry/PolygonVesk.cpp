/*
 * Clips one plan polygon by another by editing both vertex lists in place. Clip settles the
 * zero-area and fully contained cases first, then marks vertices, links crossings, drops Q's
 * outside vertices and splices in the inner runs, in that order. VertexType and Link carry the
 * results from one step to the next. A separate route, AddVertices, merges crossings held in each
 * vertex's IntersectionList; Clip does not use it.
 */
#include "geometry/PolygonVesk.h"

#include "core/SysUtils.h"
#include "geometry/Lines.h"

namespace PolygonVeskClip {
// Within this tolerance a crossing takes over an existing vertex instead of getting a new one
// beside it; the test for a crossing already linked uses SamePlan.
constexpr double CoincidentEpsilon = 1e-4;

// The same point in plan with the default relative tolerance.
bool SamePlan(const TCoOrd& A, const TCoOrd& B) { return SameValue(A.x, B.x) && SameValue(A.y, B.y); }
}  // namespace PolygonVeskClip

// --- TIntersectionDataList -------------------------------------------------------

TIntersectionDataList::~TIntersectionDataList() {
  for (TListListData* item = BaseData(); item; item = item->Next()) {
    delete item->Data();
    item->SetData(nullptr);
  }
}

// --- TVertexVesk -----------------------------------------------------------------

TVertexVesk::TVertexVesk(const TCoOrd& ACoOrd, TPolygonVesk* APolygon) : TNode3D(ACoOrd), Polygon(APolygon) {}

TVertexVesk::~TVertexVesk() { IntersectionList.reset(); }

TVertexVesk* TVertexVesk::NextVertex() const {
  if (TVertexVesk* next = Next()) return next;
  return Polygon ? Polygon->BaseData() : nullptr;
}

TVertexVesk* TVertexVesk::PreviousVertex() const {
  if (TVertexVesk* previous = Previous()) return previous;
  return Polygon ? Polygon->FinalData() : nullptr;
}

TVertexType TVertexVesk::GetVertexType(const TPolygonVesk* Polygon2) const {
  if (!Polygon2) return vtNone;
  switch (Polygon2->PointInArea(CoOrd)) {
    case ieIn:
      return vtIn;
    case ieBoundary:
      return vtOn;
    default:
      return vtOut;
  }
}

bool TVertexVesk::LinkAssignedCoincident(const TCoOrd& ACoOrd, double Epsilon) const {
  if (!Link) return false;
  return Epsilon == 0 ? PolygonVeskClip::SamePlan(CoOrd, ACoOrd) : CoIncident(ACoOrd, Epsilon);
}

bool TVertexVesk::LinksTo(bool Backward, const TVertexVesk* Vertex) const {
  const TVertexVesk* v = this;
  // Stepping before testing leaves this vertex out, and a full circle of inner vertices ends back
  // at it instead of looping for ever. In the order this, In, In, On, it is the On vertex whose
  // Link is compared.
  do {
    v = Backward ? v->PreviousVertex() : v->NextVertex();
  } while (v && v != this && v->VertexType == vtIn);
  return v && v->Link == Vertex;
}

bool TVertexVesk::NextInnerRun() const {
  if (!Link) return false;
  const TVertexVesk* w = Link->NextVertex();
  // w is known to be inside, so LinksTo may start from it: the run passes if its first vertex that
  // is not inside is linked to NextVertex().
  return w && w->VertexType == vtIn && w->LinksTo(false, NextVertex());
}

bool TVertexVesk::NextVertexLinksBack() const {
  const TVertexVesk* next = NextVertex();
  return next && next->Link && next->Link->LinksTo(false, this);
}

bool TVertexVesk::PreviousInnerRun() const {
  if (!Link) return false;
  const TVertexVesk* w = Link->PreviousVertex();
  return w && w->VertexType == vtIn && w->LinksTo(true, NextVertex()) && !NextVertexLinksBack();
}

void TVertexVesk::AddIntersectionPoints() {
  if (!IntersectionList) return;
  // Each new vertex goes directly after this one, so walking backwards keeps the list's order:
  // pending A, B, C are inserted as C, B, A and end up as this, A, B, C.
  for (TListListData* item = IntersectionList->FinalData(); item; item = item->Previous()) {
    auto* pending = dynamic_cast<TVertexVesk*>(item->Data());
    if (!pending) continue;
    const auto takeOver = [pending](TVertexVesk* Target) {
      Target->Intersection = pending->Intersection;
      Target->Link = pending->Link;
      // The twin must follow to Target, or it would point at the vertex deleted below.
      if (Target->Link) Target->Link->Link = Target;
      pending->Link = nullptr;
    };
    if (CoIncident(pending->CoOrd, PolygonVeskClip::CoincidentEpsilon)) {
      takeOver(this);
    } else if (TVertexVesk* next = NextVertex(); !next || !next->CoIncident(pending->CoOrd, PolygonVeskClip::CoincidentEpsilon)) {
      // The polygon takes the vertex over from the item.
      item->SetData(nullptr);
      pending->Polygon = Polygon;
      if (Polygon) Polygon->Add(this, std::unique_ptr<TData>(pending));
      continue;
    } else if (!next->Link) {
      takeOver(next);
    } else {
      continue;
    }
    // Emptied before the delete, or the list's destructor would free the vertex a second time.
    item->SetData(nullptr);
    delete pending;
  }
  IntersectionList.reset();
}

// --- TPolygonVesk ----------------------------------------------------------------

TPolygonVesk::TPolygonVesk() { SetClosed(true); }

TPolygonVesk::TPolygonVesk(std::span<const TCoOrd> CoOrds) : TPolygonVesk() { SetCoOrds(CoOrds); }

std::unique_ptr<TListData> TPolygonVesk::NewList() const { return std::make_unique<TPolygonVesk>(); }

std::unique_ptr<TData> TPolygonVesk::NewData() { return std::make_unique<TVertexVesk>(TCoOrd(0, 0, 0), this); }

void TPolygonVesk::SetCoOrds(std::span<const TCoOrd> CoOrds) {
  for (const TCoOrd& p : CoOrds) AddData(p);
}

void TPolygonVesk::CreateFromElement(std::span<const TCoOrd> CoOrds) {
  RemoveAll(nullptr);
  SetCoOrds(CoOrds);
}

std::unique_ptr<TPolygonVesk> TPolygonVesk::CopyPolygon() const {
  auto copy = std::make_unique<TPolygonVesk>();
  for (const TVertexVesk* v = BaseData(); v; v = v->Next()) copy->AddData(v->CoOrd);
  return copy;
}

void TPolygonVesk::SetVertexTypes(const TPolygonVesk& Polygon2) {
  for (TVertexVesk* v = BaseData(); v; v = v->Next()) v->VertexType = v->GetVertexType(&Polygon2);
}

bool TPolygonVesk::ContainsPolygon(const TPolygonVesk& Polygon2) const {
  // A vertex on the boundary counts as contained, and an empty Polygon2 passes since nothing fails
  // the test.
  for (const TVertexVesk* v = Polygon2.BaseData(); v; v = v->Next())
    if (PointInArea(v->CoOrd) == ieOut) return false;
  return true;
}

bool TPolygonVesk::CoIncident(const TCoOrd& CoOrd) const {
  for (const TVertexVesk* v = BaseData(); v; v = v->Next())
    if (v->CoIncident(CoOrd, PolygonVeskClip::CoincidentEpsilon)) return true;
  return false;
}

int TPolygonVesk::intersections() const {
  int count = 0;
  for (const TVertexVesk* v = BaseData(); v; v = v->Next())
    if (v->Intersection != TIntersectionType::itNone) ++count;
  return count;
}

TLocationLimits TPolygonVesk::Limits() const {
  TLocationLimits limits;
  limits.Minimum = limits.Maximum = BaseData()->CoOrd;
  for (const TVertexVesk* v = BaseData()->Next(); v; v = v->Next()) {
    limits.Minimum.SetMin(v->CoOrd);
    limits.Maximum.SetMax(v->CoOrd);
  }
  return limits;
}

void TPolygonVesk::AddVertices() {
  // A merge may insert vertices after the one being merged; they are
  // visited in turn and have nothing pending.
  for (TVertexVesk* v = BaseData(); v; v = v->Next()) v->AddIntersectionPoints();
}

TVertexVesk* TPolygonVesk::InsertVertexAfter(TVertexVesk* After, const TCoOrd& CoOrd) {
  auto* vertex = static_cast<TVertexVesk*>(Add(After, NewData()));
  vertex->CoOrd = CoOrd;
  return vertex;
}

TVertexVesk* TPolygonVesk::AddIntersectionVertex(const TCoOrd& CoOrd, TVertexVesk* After) {
  TVertexVesk* vertex = nullptr;
  if (After->CoIncident(CoOrd, PolygonVeskClip::CoincidentEpsilon))
    vertex = After;
  else if (TVertexVesk* next = After->NextVertex(); next->CoIncident(CoOrd, PolygonVeskClip::CoincidentEpsilon))
    vertex = next;
  else
    vertex = InsertVertexAfter(After, CoOrd);
  // A reused corner is marked too: one that was vtOut would otherwise be lost in
  // RemoveOutsideVertices although it carries a link.
  vertex->VertexType = vtOn;
  return vertex;
}

void TPolygonVesk::AddIntersections(TPolygonVesk& Q) {
  if (Count() < 2 || Q.Count() < 2) return;
  for (TVertexVesk* a = BaseData(); a; a = a->Next()) {
    TVertexVesk* b = a->NextVertex();
    const TLine2D ab(a->CoOrd, b->CoOrd);
    TVertexVesk* c = Q.BaseData();
    while (c) {
      TVertexVesk* d = c->NextVertex();
      const TCoOrd x = ab.Intersect(TLine2D(c->CoOrd, d->CoOrd));
      const auto linkedAt = [&x](const TVertexVesk* v) { return v->LinkAssignedCoincident(x, 0); };
      // Neighbouring edges meet a corner crossing again, and a new vertex lies on the edge it
      // starts; a linked end at x shows that the pair exists already.
      if (x.IsNan() || linkedAt(a) || linkedAt(b) || linkedAt(c) || linkedAt(d)) {
        c = c->Next();
        continue;
      }
      // Read before inserting, which can change c->Next(). On the closing edge of c0, c1, c2 a
      // crossing at c0 returns c0 itself, and its Next() would start Q again at c1.
      const bool lastOfQ = c->Next() == nullptr;
      TVertexVesk* vp = AddIntersectionVertex(x, a);
      TVertexVesk* vq = Q.AddIntersectionVertex(x, c);
      vp->Link = vq;
      vq->Link = vp;
      if (lastOfQ) break;
      c = vq->Next();
    }
  }
}

void TPolygonVesk::RemoveOutsideVertices() {
  // Counting down keeps the indices still to be visited valid. Within Clip linked vertices are
  // vtOn, so no crossing is lost, and crossings with only outside vertices between them become
  // neighbours, as NextInnerRun needs.
  for (int i = Count() - 1; i >= 0; --i)
    if (Vertex(i)->VertexType == vtOut) DeleteIndexAndFree(i);
}

void TPolygonVesk::AddInnerVertices(const TPolygonVesk& P) {
  (void)P;
  for (TVertexVesk* v = BaseData(); v; v = v->Next()) {
    // New vertices are vtNone and unlinked; the walk goes on after them.
    TVertexVesk* last = v;
    if (v->NextInnerRun()) {
      // If the twins of neighbours X1, X2 enclose a, b, last moves from X1 to a to b, giving X1,
      // a, b, X2; inserting after v each time would reverse the run.
      for (const TVertexVesk* w = v->Link->NextVertex(); w && w->VertexType == vtIn && w != v->Link; w = w->NextVertex())
        last = InsertVertexAfter(last, w->CoOrd);
    } else if (v->PreviousInnerRun()) {
      for (const TVertexVesk* w = v->Link->PreviousVertex(); w && w->VertexType == vtIn && w != v->Link;
           w = w->PreviousVertex())
        last = InsertVertexAfter(last, w->CoOrd);
    }
    v = last;
  }
}

// With this polygon as (0,0), (4,0), (0,4) and Q as (1,1), (5,1), (1,5), the crossings (3,1) and
// (1,3) enter Q, (5,1) and (1,5) are dropped, and Q ends as (1,1), (3,1), (1,3).
void TPolygonVesk::Clip(TPolygonVesk& Q) {
  if (IsZero(Area2D()) || IsZero(Q.Area2D())) {
    RemoveAll(nullptr);
    Q.RemoveAll(nullptr);
    return;
  }
  if (ContainsPolygon(Q)) return;
  if (Q.ContainsPolygon(*this)) {
    Q.RemoveAll(nullptr);
    for (const TVertexVesk* v = BaseData(); v; v = v->Next()) Q.AddData(v->CoOrd);
    return;
  }
  // Marking comes before the crossings because it sets every vertex's type and would overwrite
  // their vtOn.
  SetVertexTypes(Q);
  Q.SetVertexTypes(*this);
  AddIntersections(Q);
  Q.RemoveOutsideVertices();
  Q.AddInnerVertices(*this);
}
