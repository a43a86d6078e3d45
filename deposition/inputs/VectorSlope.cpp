#include "deposition/inputs/VectorSlope.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "geometry/DataNavigate.h"
#include "render/RenderOptionsLine.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"

namespace VectorSlopeText {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The data type of the side-slope page, for the validation messages.
constexpr int kVectorSlopeDataType = 501;

void AddError(TVerifyNode& RootNode, const QString& Text, int ListIndex) {
  TVerifyNode& node = RootNode.AddChild(Text);
  node.SetImages(VerifyImageError);
  node.Data = std::make_shared<TDataNavigate>(-1, ListIndex, kVectorSlopeDataType);
}

}  // namespace VectorSlopeText

namespace {

// Node I of a template of N nodes. Every evaluation reads the first and the
// last node, per vector and more than once: those come straight from the
// list's ends, the nodes between by index.
inline TNode3D* TemplateNode(const TVectorSlope& Slope, int I, int N) {
  return I == 0 ? Slope.BaseData() : I == N - 1 ? Slope.FinalData() : Slope.GetNode(I);
}

}  // namespace

// --- Construction and the list --------------------------------------------------

TVectorSlope::TVectorSlope() { SetClosed(false); }

TVectorSlope::TVectorSlope(double ASlope) : TVectorSlope() { AddSlopeNodes(std::fabs(ASlope)); }

std::unique_ptr<TListData> TVectorSlope::NewList() const { return std::make_unique<TVectorSlope>(); }

std::unique_ptr<TRenderOptions> TVectorSlope::CreatePaintOptions() {
  std::unique_ptr<TRenderOptions> options = T2DLineNodeList::CreatePaintOptions();
  options->Pen.Mode = pmCopy;
  return options;
}

QStringList TVectorSlope::FieldHeadings() const { return {QStringLiteral("Chainage"), QStringLiteral("Height")}; }

QString TVectorSlope::GetColHeading(int Col) const {
  switch (Col) {
    case 0:
      return QStringLiteral("Chainage");
    case 1:
      return QStringLiteral("Height");
    default:
      return QString();
  }
}

void TVectorSlope::ClipboardCopy() {
  const QString lineBreak = QStringLiteral("\r\n");
  QString text = QStringLiteral("Chainage\tElevation") + lineBreak;
  for (int i = 0; i < Count(); ++i) {
    const TCoOrd& c = GetNode(i)->CoOrd;
    text += FloatToStr(c.x) + QLatin1Char('\t') + FloatToStr(c.y) + lineBreak;
  }
  Platform().SetClipboardText(text);
}

// --- Edits ---------------------------------------------------------------------------

void TVectorSlope::StringToField(int Record, int Field, const QString& Text) {
  T2DLineNodeList::StringToField(Record, Field, Text);
  SetDataChanged(true);
}

TUndoPtr TVectorSlope::ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) {
  TUndoPtr undo = T2DLineNodeList::ClipboardPaste(Index, Text, OnUndo);
  if (undo) SetDataChanged(true);
  return undo;
}

void TVectorSlope::Insert(int Index, IData* Data) {
  T2DLineNodeList::Insert(Index, Data);
  SetDataChanged(true);
}

void TVectorSlope::Delete(int64_t Index) {
  T2DLineNodeList::Delete(Index);
  SetDataChanged(true);
}

void TVectorSlope::OnUndo() {
  T2DLineNodeList::OnUndo();
  SetDataChanged(true);
}

// --- The template ---------------------------------------------------------------

void TVectorSlope::AddSlopeNodes(double a) {
  Add(TCoOrd(0, 0, 0));
  Add(TCoOrd(a <= 1e-12 ? 0.00001 : 1 / a, 1, 0));
}

double TVectorSlope::Slope() const {
  if (Count() < 2) return 0;
  const double dx = FinalData()->CoOrd.x - BaseData()->CoOrd.x;
  const double dy = FinalData()->CoOrd.y - BaseData()->CoOrd.y;
  if (dx > 0) return dy / dx;
  if (dy > 0) return std::numeric_limits<double>::infinity();
  return 0;
}

void TVectorSlope::SetSlope(double Value) {
  if (Value == 0) {
    if (MessageDlg(QStringLiteral("You have specified a slope of zero; do you want to proceed?"), mtConfirmation,
                   {mbYes, mbNo}, mbNo) != mrYes)
      return;
    for (int i = 0; i < Count(); ++i) GetNode(i)->CoOrd.x = GetNode(i)->CoOrd.y = 0;
  } else {
    const double a = std::fabs(Value);
    const double current = Slope();
    if (current == 0) RemoveAll(nullptr);
    if (Count() == 0) {
      AddSlopeNodes(a);
    } else {
      const double r = a / current;
      const TCoOrd first = BaseData()->CoOrd;
      for (int i = 1; i < Count(); ++i) {
        TCoOrd& c = GetNode(i)->CoOrd;
        c.y = SameValue(c.x, first.x) ? first.y : first.y + (c.y - first.y) * r;
      }
    }
  }
  SetDataChanged(true);
  glResetData();
}

bool TVectorSlope::Periodic() const {
  if (Count() < 2) return false;
  const double dx = FinalData()->CoOrd.x - BaseData()->CoOrd.x;
  const double dy = FinalData()->CoOrd.y - BaseData()->CoOrd.y;
  return dx > 0 && dy > 0 && std::isfinite(dx) && std::isfinite(dy);
}

double TVectorSlope::Elevation(double AChainage) const {
  const int n = Count();
  if (n < 2) return VectorSlopeText::kNaN;
  const TCoOrd& f = BaseData()->CoOrd;
  const double dx = FinalData()->CoOrd.x - f.x, dy = FinalData()->CoOrd.y - f.y;
  const double k = std::floor((AChainage - f.x) / dx);
  const double c0 = f.x + k * dx;
  int i = 0;
  while (i + 1 < n && AChainage > c0 + (TemplateNode(*this, i + 1, n)->CoOrd.x - f.x)) ++i;
  const TCoOrd& node = TemplateNode(*this, i, n)->CoOrd;
  double m = 0;
  if (i + 1 < n) {
    const TCoOrd& next = TemplateNode(*this, i + 1, n)->CoOrd;
    m = (next.y - node.y) / (next.x - node.x);
  }
  return f.y + k * dy + (node.y - f.y) + m * (AChainage - (c0 + node.x - f.x));
}

double TVectorSlope::Chainage(double AElevation) const {
  const int n = Count();
  if (n < 2) return VectorSlopeText::kNaN;
  const TCoOrd& f = BaseData()->CoOrd;
  const double dx = FinalData()->CoOrd.x - f.x, dy = FinalData()->CoOrd.y - f.y;
  const double k = std::floor((AElevation - f.y) / dy);
  const double e0 = f.y + k * dy;
  int i = 0;
  while (i + 1 < n && AElevation > e0 + (TemplateNode(*this, i + 1, n)->CoOrd.y - f.y)) ++i;
  const TCoOrd& node = TemplateNode(*this, i, n)->CoOrd;
  double l = 0;
  if (i + 1 < n) {
    const TCoOrd& next = TemplateNode(*this, i + 1, n)->CoOrd;
    l = (next.x - node.x) / (next.y - node.y);
  }
  return f.x + k * dx + (node.x - f.x) + l * (AElevation - (e0 + node.y - f.y));
}

double TVectorSlope::BaseElevation(double AElevation) const {
  if (Count() < 2) return VectorSlopeText::kNaN;
  const double first = BaseData()->CoOrd.y;
  const double dy = FinalData()->CoOrd.y - first;
  return first - dy * std::ceil((first - AElevation) / dy);
}

TProfileIntersect TVectorSlope::Intersection(double IntersectElevation) const {
  TProfileIntersect result;
  result.Elevation = IntersectElevation;
  const int n = Count();
  if (n < 2) {
    if (n == 1) {
      result.Nodes[0] = BaseData();
      result.NodeChainages = {BaseData()->CoOrd.x, BaseData()->CoOrd.x};
      result.Chainage = BaseData()->CoOrd.x;
    }
    result.NodeElevations = {IntersectElevation, IntersectElevation};
    return result;
  }
  const TCoOrd& f = BaseData()->CoOrd;
  const double dx = FinalData()->CoOrd.x - f.x, dy = FinalData()->CoOrd.y - f.y;
  const double k = std::floor((IntersectElevation - f.y) / dy);
  const double c0 = f.x + k * dx, e0 = f.y + k * dy;
  int i = 0;
  while (i + 2 < n && IntersectElevation > e0 + (TemplateNode(*this, i + 1, n)->CoOrd.y - f.y)) ++i;
  TNode3D* node = TemplateNode(*this, i, n);
  TNode3D* next = TemplateNode(*this, i + 1, n);
  result.Nodes = {node, next};
  result.NodeChainages = {c0 + node->CoOrd.x - f.x, c0 + next->CoOrd.x - f.x};
  result.NodeElevations = {e0 + node->CoOrd.y - f.y, e0 + next->CoOrd.y - f.y};
  result.Chainage = result.NodeChainages[0] + (next->CoOrd.x - node->CoOrd.x) / (next->CoOrd.y - node->CoOrd.y) *
                                                  (IntersectElevation - result.NodeElevations[0]);
  return result;
}

namespace {

// The triangles a plan segment crosses, breadth first from Start, in the
// order TElementSurface::GetElementsLine lists them, into Out. The walk of
// a side slope takes a segment per template step over thousands of vectors:
// the caller's room is reused, and a short list is searched in place of a
// hash of the taken triangles.
void ElementsLine(TElementSurface* Start, const std::array<TCoOrd, 2>& Segment, std::vector<TElementSurface*>& Out,
                  std::unordered_set<const TElementSurface*>& Taken) {
  constexpr std::size_t kSearched = 32;
  Out.clear();
  Out.push_back(Start);
  if (Start->Contains(Segment[1])) return;
  Taken.clear();
  bool hashed = false;
  // The triangles found off the segment: a triangle round the walk is met
  // from each of its corners the walk reaches, and asked once (a short
  // list, searched in place).
  constexpr std::size_t kMissed = 48;
  std::array<const TElementSurface*, kMissed> missed;
  std::size_t missedCount = 0;
  for (std::size_t next = 0; next < Out.size(); ++next) {
    const TElementSurface* t = Out[next];
    // The triangles round the corners lie apart in memory: all are asked for
    // before the first is read.
    for (int corner = 0; corner < 3; ++corner)
      for (TNodeContainer* container : t->Node(corner)->Elements) __builtin_prefetch(container);
    for (int corner = 0; corner < 3; ++corner)
      for (TNodeContainer* container : t->Node(corner)->Elements) {
        auto* x = static_cast<TElementSurface*>(container);
        if (hashed ? Taken.contains(x) : std::find(Out.begin(), Out.end(), x) != Out.end()) continue;
        if (std::find(missed.begin(), missed.begin() + missedCount, x) != missed.begin() + missedCount) continue;
        if (!x->IntersectLine(Segment)) {
          if (missedCount < kMissed) missed[missedCount++] = x;
          continue;
        }
        Out.push_back(x);
        if (hashed) {
          Taken.insert(x);
        } else if (Out.size() > kSearched) {
          Taken.insert(Out.begin(), Out.end());
          hashed = true;
        }
      }
  }
}

// Whether a point lies inside a triangle in plan, away from every side by
// far more than the rounding of a ray test in a neighbouring triangle (a
// part in 10^9 of the coordinates and the triangle's size). A NaN or a
// triangle without area never does. The corners and sides are read once
// for the points asked about.
class TWellInside {
 public:
  explicit TWellInside(const TElementSurface& Element) : FA(Element.NodeCoOrd(0)) {
    const TCoOrd &b = Element.NodeCoOrd(1), &c = Element.NodeCoOrd(2);
    FBx = b.x - FA.x, FBy = b.y - FA.y, FCx = c.x - FA.x, FCy = c.y - FA.y;
    FArea = FBx * FCy - FBy * FCx;
    FAb = std::sqrt(FBx * FBx + FBy * FBy);
    FBc = std::sqrt((FCx - FBx) * (FCx - FBx) + (FCy - FBy) * (FCy - FBy));
    FCa = std::sqrt(FCx * FCx + FCy * FCy);
  }
  bool operator()(const TCoOrd& P) const {
    const double px = P.x - FA.x, py = P.y - FA.y;
    if (!(std::fabs(FArea) > 0)) return false;
    const double sign = FArea > 0 ? 1 : -1;
    const double reach =
        std::max({std::fabs(FA.x), std::fabs(FA.y), std::fabs(P.x), std::fabs(P.y)}) + std::max({FAb, FBc, FCa});
    const double margin = 1e-9 * reach;
    // Twice the areas P makes with each side, over the side's length: P's
    // distance from it, positive inside.
    return sign * (FBx * py - FBy * px) > margin * FAb &&
           sign * ((FCx - FBx) * (py - FBy) - (FCy - FBy) * (px - FBx)) > margin * FBc &&
           sign * (FCy * (px - FCx) - FCx * (py - FCy)) > margin * FCa;
  }

 private:
  TCoOrd FA;
  double FBx, FBy, FCx, FCy, FArea, FAb, FBc, FCa;
};

// Set while a TScopedFullNeighbourSearch lives on the thread.
thread_local bool FullNeighbourSearch = false;

// Where Segment meets the terrain, when it leaves Current (or starts on or
// by one of its sides) and the meeting nearest its start lies in Current or
// in the one triangle across that side, well away from every other
// triangle: then the search of all the triangles round Current would give
// the same triangle and point, so those two are asked alone. Hit and
// HitElement are chosen as that search chooses (the nearest to the start,
// Current first on a tie, the triangle across only where it meets the
// segment's plan line). False, with nothing set, when the answer is not
// sure this way: a segment short in plan (its ray test reads the plan tests'
// tolerance), one that ends inside Current (the search asks Current alone
// then), a side on the outline, a start or meeting near a corner or beyond
// the two triangles, or no meeting in either. CurrentMet and CurrentHit are
// Current's own ray test of the segment.
bool SideMeeting(TElementSurface* Current, const std::array<TCoOrd, 2>& Segment, bool CurrentMet,
                 const TCoOrd& CurrentHit, TCoOrd& Hit, TElementSurface*& HitElement) {
  const TCoOrd &a = Segment[0], &b = Segment[1];
  if (std::fabs(b.x - a.x) <= 1e-5 && std::fabs(b.y - a.y) <= 1e-5) return false;
  if (Current->Contains(b)) return false;
  const TCoOrd* corner[3] = {&Current->NodeCoOrd(0), &Current->NodeCoOrd(1), &Current->NodeCoOrd(2)};
  const double area = (corner[1]->x - corner[0]->x) * (corner[2]->y - corner[0]->y) -
                      (corner[1]->y - corner[0]->y) * (corner[2]->x - corner[0]->x);
  if (!(std::fabs(area) > 0)) return false;
  const double sign = area > 0 ? 1 : -1;
  // Twice the area P makes with side i, positive inside (a length times the
  // side's: compared within one side only).
  const auto inward = [&](int i, const TCoOrd& P) {
    const TCoOrd &p = *corner[i], &r = *corner[(i + 1) % 3];
    return sign * ((r.x - p.x) * (P.y - p.y) - (r.y - p.y) * (P.x - p.x));
  };
  const auto length = [](const TCoOrd& P, const TCoOrd& R) { return std::hypot(R.x - P.x, R.y - P.y); };
  // The side the start lies on, beyond or a hair inside, else the one the
  // segment leaves by (the choice settles only whether the answer is found
  // here; it is checked below either way).
  double sides[3];
  for (int i = 0; i < 3; ++i) sides[i] = length(*corner[i], *corner[(i + 1) % 3]);
  int side = 0;
  double nearest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i)
    if (const double d = inward(i, a) / sides[i]; d < nearest) nearest = d, side = i;
  const double hair = 1e-9 * (std::max({std::fabs(a.x), std::fabs(a.y)}) + std::max({sides[0], sides[1], sides[2]}));
  if (!(nearest <= hair)) {
    nearest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i)
      if (const double d = inward(i, b) / sides[i]; d < nearest) nearest = d, side = i;
  }
  TNode3D* u = Current->Node(side);
  TNode3D* v = Current->Node((side + 1) % 3);
  // The one other triangle on that side (not EdgeElement, which takes the
  // first of several: a side three triangles share goes to the full search).
  TElementSurface* across = nullptr;
  for (TNodeContainer* container : u->Elements)
    if (container != Current && container->HasNode(v)) {
      if (across) return false;
      across = static_cast<TElementSurface*>(container);
    }
  if (!across || across->NodeCount() != 3) return false;

  // The two triangles' hits, taken as the search takes them.
  TElementSurface* element = nullptr;
  TCoOrd q;
  double hitDistance = std::numeric_limits<double>::infinity();
  const auto take = [&](TElementSurface* E, const TCoOrd& P) {
    const double distance = (P.x - a.x) * (P.x - a.x) + (P.y - a.y) * (P.y - a.y);
    if (distance < hitDistance) {
      hitDistance = distance;
      q = P;
      element = E;
    }
  };
  if (CurrentMet) take(Current, CurrentHit);
  if (TCoOrd p; across->IntersectLine(Segment) && across->IntersectRay(Segment, p)) take(across, p);
  if (!element) return false;

  // The start and the meeting lie inside the four outer sides of the two
  // triangles, far more than the rounding of a ray test from each: so does
  // the segment between them, with room round it that holds no other
  // triangle (a point on Current's side of the shared side and inside its
  // outer sides lies in Current, and likewise across). The two triangles
  // must lie on either side of the shared one.
  int far = 0;
  while (far < 3 && (across->Node(far) == u || across->Node(far) == v)) ++far;
  if (far == 3) return false;
  const TCoOrd &cu = *corner[side], &cv = *corner[(side + 1) % 3], &cw = *corner[(side + 2) % 3];
  const TCoOrd& aw = across->NodeCoOrd(far);
  const auto cross = [](const TCoOrd& P, const TCoOrd& R, const TCoOrd& X) {
    return (R.x - P.x) * (X.y - P.y) - (R.y - P.y) * (X.x - P.x);
  };
  const double onCurrent = cross(cu, cv, cw), onAcross = cross(cu, cv, aw);
  if (!((onCurrent > 0 && onAcross < 0) || (onCurrent < 0 && onAcross > 0))) return false;
  // The outer sides, each as its two ends and the inside's sign.
  struct TOuter {
    const TCoOrd *P, *R;
    double Sign, Length;
  };
  const TOuter outer[4] = {
      {&cv, &cw, cross(cv, cw, cu) > 0 ? 1.0 : -1.0, length(cv, cw)},
      {&cw, &cu, cross(cw, cu, cv) > 0 ? 1.0 : -1.0, length(cw, cu)},
      {&cv, &aw, cross(cv, aw, cu) > 0 ? 1.0 : -1.0, length(cv, aw)},
      {&aw, &cu, cross(aw, cu, cv) > 0 ? 1.0 : -1.0, length(aw, cu)},
  };
  const double longest = std::max({sides[0], sides[1], sides[2], outer[2].Length, outer[3].Length});
  const double reach = std::max({std::fabs(cu.x), std::fabs(cu.y), std::fabs(cv.x), std::fabs(cv.y), std::fabs(cw.x),
                                 std::fabs(cw.y), std::fabs(aw.x), std::fabs(aw.y), std::fabs(a.x), std::fabs(a.y),
                                 std::fabs(q.x), std::fabs(q.y)}) +
                       longest;
  const double margin = 1e-9 * reach;
  for (const TOuter& o : outer)
    for (const TCoOrd* P : {&a, static_cast<const TCoOrd*>(&q)})
      if (!(o.Sign * cross(*o.P, *o.R, *P) > margin * o.Length)) return false;
  Hit = q;
  HitElement = element;
  return true;
}

// The first of Elements holding CoOrd (inside or on a side), as
// TListSurfaceElement::GetElement answers it.
TElementSurface* ElementAt(const std::vector<TElementSurface*>& Elements, const TCoOrd& CoOrd) {
  for (TElementSurface* e : Elements)
    if (e->PointInArea(CoOrd) != ieOut) return e;
  return nullptr;
}

}  // namespace

// The nodes' elevations per plan cell of a grid over their box: any triangle
// a segment meets has its corners in the cells within Reach (the longest
// plan side and the plan tests' tolerance, padded) of the segment's box.
struct TScopedTerrainRange::TBounds {
  double X0 = 0, Y0 = 0, Inv = 0, Reach = 0;
  int Columns = 0, Rows = 0;
  // Per cell (along rows) the lowest and highest node; +inf and -inf for a
  // cell without nodes.
  std::vector<double> Low, High;

  // The cell of an offset, clamped to the grid (a NaN to the first); a
  // positive offset is cut to its whole part, as floor would.
  static int Cell(double Offset, int Count) {
    if (!(Offset > 0)) return 0;
    if (Offset >= Count - 1) return Count - 1;
    return static_cast<int>(Offset);
  }
  int Column(double x) const { return Cell((x - X0) * Inv, Columns); }
  int Row(double y) const { return Cell((y - Y0) * Inv, Rows); }
  // The lowest and highest node of the cells near the plan box of A and B.
  void Span(const TCoOrd& A, const TCoOrd& B, double& Lowest, double& Highest) const {
    const int c0 = Column(std::min(A.x, B.x) - Reach), c1 = Column(std::max(A.x, B.x) + Reach);
    const int r0 = Row(std::min(A.y, B.y) - Reach), r1 = Row(std::max(A.y, B.y) + Reach);
    Lowest = std::numeric_limits<double>::infinity();
    Highest = -Lowest;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const auto cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(Columns) + static_cast<std::size_t>(c);
        Lowest = std::min(Lowest, Low[cell]);
        Highest = std::max(Highest, High[cell]);
      }
  }
};

TSideSlopeSurfaceIntersection TVectorSlope::GetSurfaceIntersection(const TCoOrd& ACoOrd, const TVector3& Vector,
                                                                   TElementSurface* AElement) const {
  // The answer without a meeting: the start at its own chainage (found only
  // when it is the answer).
  const auto none = [this, &ACoOrd] {
    TSideSlopeSurfaceIntersection result;
    result.Chainage = Chainage(ACoOrd.z);
    result.CoOrd = ACoOrd;
    return result;
  };
  // Whether the direction's plan length (as hypot gives it) is a number
  // above 1e-12: the sum of squares tells at once unless it lies near that
  // bound or near overflow (or is no number), where hypot is asked.
  const auto movesInPlan = [&Vector] {
    const double squares = Vector.x * Vector.x + Vector.y * Vector.y;
    if (squares > 2e-24 && squares < 1e300) return true;
    if (squares < 0.5e-24) return false;
    const double planLength = std::hypot(Vector.x, Vector.y);
    return planLength > 1e-12 && std::isfinite(planLength);
  };
  // A template that does not climb period by period, or a direction that
  // does not move in plan, would walk for ever (or on NaN) without leaving
  // the surface.
  if (!AElement || !Periodic() || !movesInPlan()) return none();

  const int n = Count();
  // The start triangle is mostly read here first (its corners lie apart in
  // memory): its reads go ahead of the template's arithmetic.
  const double ground = AElement->Elevation(ACoOrd.x, ACoOrd.y);
  const TProfileIntersect start = Intersection(ACoOrd.z);
  const bool up = ACoOrd.z < ground;
  const int side = up ? 1 : 0;
  const double d = start.NodeChainages[side] - start.Chainage;
  TCoOrd a = ACoOrd;
  TCoOrd b(a.x + d * Vector.x, a.y + d * Vector.y, start.NodeElevations[side]);
  // The template node the walk stands on (its index in the list).
  int node = start.Nodes[side]->DataIndex();
  // A walk that has left the terrain's elevations behind meets nothing
  // more: the template never turning back, each segment lies beyond the
  // last (padded well past the ray test's rounding). Asked for once the
  // first segment has met nothing (most sides meet the terrain there).
  const TScopedTerrainRange::TRange* range = nullptr;
  bool rangeAsked = false;
  double pad = 0;
  thread_local std::vector<TElementSurface*> crossed;
  thread_local std::unordered_set<const TElementSurface*> taken;
  // The next template segment: on up the next node (the first of the next
  // period after the last), down the previous (the last of the previous
  // period before the first).
  const auto step = [this, n, up, &Vector](TCoOrd& A, TCoOrd& B, int& Node) {
    int from = Node, to = 0;
    if (up) {
      if (Node >= n - 1) from = 0;
      to = from + 1;
    } else {
      if (Node <= 0) from = n - 1;
      to = from - 1;
    }
    const TCoOrd& p = TemplateNode(*this, from, n)->CoOrd;
    const TCoOrd& q = TemplateNode(*this, to, n)->CoOrd;
    const double h = q.x - p.x, v = q.y - p.y;
    A = B;
    B = TCoOrd(B.x + h * Vector.x, B.y + h * Vector.y, B.z + v);
    Node = to;
  };
  const auto beyond = [&range, &pad, up](const TCoOrd& A) {
    return up ? A.z > range->High + pad : A.z < range->Low - pad;
  };
  // The local bound looks this many segments ahead at most; the walk steps
  // this many before it looks again after a segment near the terrain.
  constexpr int kPieces = 64;
  int recheck = 0;
  TElementSurface* current = AElement;
  bool first = true;
  while (current) {
    const std::array<TCoOrd, 2> segment{a, b};
    // The segment meets the current triangle between two points well inside
    // it: on a terrain whose triangles do not overlap no other triangle can
    // hold a meeting nearer the segment's start, nor one as near (that one
    // would come after the current triangle, which the list below starts
    // with), so the meeting is the one the list would give.
    TCoOrd currentHit;
    const bool currentMet = current->IntersectRay(segment, currentHit);
    if (currentMet) {
      if (const TWellInside inside(*current); inside(a) && inside(currentHit)) {
        TSideSlopeSurfaceIntersection result;
        result.Chainage = Chainage(currentHit.z);
        result.CoOrd = currentHit;
        result.Element = current;
        return result;
      }
    }
    // A start on the terrain (its elevation its triangle's there) meets it
    // where it stands. The ray tests of the triangles round it answer at a
    // hair's distance or not at all, by the rounding of the segment's
    // parameter, and a side that then falls below the terrain would meet
    // nothing: the start is the answer, without the walk.
    if (first && ACoOrd.z == ground && AElement->PointInArea(ACoOrd) != ieOut) {
      TSideSlopeSurfaceIntersection result;
      result.Chainage = Chainage(ACoOrd.z);
      result.CoOrd = ACoOrd;
      result.Element = AElement;
      return result;
    }
    const bool fromStart = first;
    first = false;
    // The first segment from a start on a triangle's side (or leaving the
    // triangle by one) that meets the terrain in that triangle or the one
    // across, away from the others. Later segments start where the template
    // turns, seldom on a side, and most of them meet nothing near: the
    // two triangles' tests would be spent on them for little.
    TCoOrd sideHit;
    TElementSurface* sideElement = nullptr;
    if (fromStart && !FullNeighbourSearch &&
        SideMeeting(current, segment, currentMet, currentHit, sideHit, sideElement)) {
      TSideSlopeSurfaceIntersection result;
      result.Chainage = Chainage(sideHit.z);
      result.CoOrd = sideHit;
      result.Element = sideElement;
      return result;
    }
    ElementsLine(current, segment, crossed, taken);
    // The triangles come breadth first from the current one, not strictly
    // in the order the segment reaches them, so the hit nearest the
    // segment's start is the one where the side meets the terrain.
    TElementSurface* hitElement = nullptr;
    TCoOrd hit;
    double hitDistance = std::numeric_limits<double>::infinity();
    for (TElementSurface* element : crossed) {
      TCoOrd q;
      if (!element->IntersectRay(segment, q)) continue;
      const double distance = (q.x - a.x) * (q.x - a.x) + (q.y - a.y) * (q.y - a.y);
      if (distance < hitDistance) {
        hitDistance = distance;
        hit = q;
        hitElement = element;
      }
    }
    if (hitElement) {
      TSideSlopeSurfaceIntersection result;
      result.Chainage = Chainage(hit.z);
      result.CoOrd = hit;
      result.Element = hitElement;
      return result;
    }
    step(a, b, node);
    if (!rangeAsked) {
      rangeAsked = true;
      range = TScopedTerrainRange::For(AElement->Parent());
      for (int i = 1; i < n && range; ++i)
        if (GetNode(i)->CoOrd.y < GetNode(i - 1)->CoOrd.y) range = nullptr;
      if (range) pad = 1e-6 * (1 + std::max(std::fabs(range->Low), std::fabs(range->High)));
    }
    if (range && beyond(a)) return none();
    // The segments still to come, stepped as the walk steps them, each
    // above every node near it on the way up (below on the way down): no
    // triangle can meet them, and the walk would end as above.
    if (range && range->Bounds) {
      if (recheck > 0) {
        --recheck;
      } else {
        TCoOrd sa = a, sb = b;
        int sn = node;
        bool clear = false;
        for (int piece = 0; piece < kPieces; ++piece) {
          double lowest, highest;
          range->Bounds->Span(sa, sb, lowest, highest);
          if (up ? !(highest < sa.z - pad) : !(lowest > sa.z + pad)) {
            // Not before the walk stands on this segment.
            recheck = std::max(piece - 1, 0);
            break;
          }
          step(sa, sb, sn);
          if (beyond(sa)) {
            clear = true;
            break;
          }
        }
        if (clear) return none();
      }
    }
    current = ElementAt(crossed, a);
  }
  return none();
}

TScopedFullNeighbourSearch::TScopedFullNeighbourSearch() : FPrevious(FullNeighbourSearch) {
  FullNeighbourSearch = true;
}

TScopedFullNeighbourSearch::~TScopedFullNeighbourSearch() { FullNeighbourSearch = FPrevious; }

// --- The terrain's range ----------------------------------------------------------

namespace {
thread_local TScopedTerrainRange::TRange TerrainRange;
}  // namespace

TScopedTerrainRange::TScopedTerrainRange(TListElementSurface* Elements) : FPrevious(TerrainRange) {
  // An enclosing caller holds it already (and keeps it, found or not, when
  // this scope ends).
  if (Elements && TerrainRange.Elements == static_cast<const TListData*>(Elements)) {
    FEnclosed = true;
    return;
  }
  TerrainRange = TRange();
  if (!Elements || Elements->Count() == 0) return;
  // The range is found when a walk first asks for it: a walk that meets the
  // terrain on its first segment never does.
  TerrainRange.Elements = Elements;
  TerrainRange.Source = Elements;
}

TScopedTerrainRange::~TScopedTerrainRange() {
  if (!FEnclosed) TerrainRange = FPrevious;
}

namespace {

// How far from a point a corner of a triangle that holds it may lie: the
// triangles' longest plan side, and the reach of the plan tests' tolerance
// (1e-5 on a cross value: that over the shortest side); infinite when a side
// has no length. Triangles with a NaN corner meet no walk. Kept for the
// terrain's last change stamp: it follows the plan positions alone, which
// move the stamp on.
double CornerReach(const TListElementSurface& Elements) {
  static std::mutex lock;
  static uint64_t stamp = 0;
  static double reach = 0;
  const uint64_t now = Elements.ChangeStamp();
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (stamp == now && now != 0) return reach;
  }
  double longest = 0, shortest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < Elements.Count(); ++i) {
    const TElementSurface* e = Elements.GetElement(i);
    const TCoOrd &a = e->NodeCoOrd(0), &b = e->NodeCoOrd(1), &c = e->NodeCoOrd(2);
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y) || std::isnan(c.x) ||
        std::isnan(c.y))
      continue;
    const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    const double ca = (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y);
    longest = std::max({longest, ab, bc, ca});
    shortest = std::min({shortest, ab, bc, ca});
  }
  const double found = shortest > 0 ? std::sqrt(longest) + 1e-5 / std::sqrt(shortest)
                                    : std::numeric_limits<double>::infinity();
  const std::lock_guard<std::mutex> hold(lock);
  stamp = now;
  reach = found;
  return found;
}

// The empty grid for Count nodes (finite in plan, not NaN in height) in the
// box X0..X1, Y0..Y1, for triangles whose corners lie within Corners of any
// point they hold; nullptr when the box or the triangles give no usable grid.
// Made in Spare's room when nothing else holds Spare.
std::shared_ptr<TScopedTerrainRange::TBounds> MakeGrid(std::size_t Count, double X0, double X1, double Y0, double Y1,
                                                       double Corners,
                                                       std::shared_ptr<TScopedTerrainRange::TBounds> Spare = nullptr) {
  if (Count == 0 || !std::isfinite(Corners)) return nullptr;
  const double w = X1 - X0, h = Y1 - Y0;
  if (!std::isfinite(w) || !std::isfinite(h)) return nullptr;
  // About four nodes a cell, no more than 2^11 cells a side.
  constexpr double kSide = 2048;
  double cell = std::sqrt(std::max(w, 0.0) * std::max(h, 0.0) * 4 / static_cast<double>(Count));
  cell = std::max({cell, w / kSide, h / kSide});
  if (!(cell > 0) || !std::isfinite(cell)) cell = std::max({w, h, 1.0});
  auto bounds = Spare && Spare.use_count() == 1 ? std::move(Spare) : std::make_shared<TScopedTerrainRange::TBounds>();
  bounds->X0 = X0;
  bounds->Y0 = Y0;
  bounds->Inv = 1 / cell;
  bounds->Columns = std::clamp(static_cast<int>(std::floor(w / cell)) + 1, 1, static_cast<int>(kSide) + 1);
  bounds->Rows = std::clamp(static_cast<int>(std::floor(h / cell)) + 1, 1, static_cast<int>(kSide) + 1);
  const double reach = std::max({std::fabs(X0), std::fabs(X1), std::fabs(Y0), std::fabs(Y1), w, h});
  bounds->Reach = Corners * (1 + 1e-6) + 1e-6 * (1 + reach);
  const std::size_t cells = static_cast<std::size_t>(bounds->Columns) * static_cast<std::size_t>(bounds->Rows);
  bounds->Low.assign(cells, std::numeric_limits<double>::infinity());
  bounds->High.assign(cells, -std::numeric_limits<double>::infinity());
  return bounds;
}

// The node P taken into its cell's lowest and highest elevation.
void AddToGrid(TScopedTerrainRange::TBounds& Bounds, const TCoOrd& P) {
  const std::size_t c = static_cast<std::size_t>(Bounds.Row(P.y)) * static_cast<std::size_t>(Bounds.Columns) +
                        static_cast<std::size_t>(Bounds.Column(P.x));
  Bounds.Low[c] = std::min(Bounds.Low[c], P.z);
  Bounds.High[c] = std::max(Bounds.High[c], P.z);
}

// A node that bounds the triangles near it: finite in plan, a height that
// is a number.
bool Gridded(const TCoOrd& P) { return !std::isnan(P.z) && std::isfinite(P.x) && std::isfinite(P.y); }

// What the last range found of a terrain's plan, kept for its change stamp:
// the box and the count of the nodes the grid was made over, and that grid
// (for its room). While the terrain's plan stands the next search lays the
// nodes into a grid of that box as it reads them, and keeps it when the
// nodes turn out to give the same box and count (the grid is then the one
// the box and count make); otherwise it reads the nodes again for the grid
// of their own box. Heights are written on the nodes directly in many
// places (and nodes may move in plan unannounced), so every search reads
// every node: nothing of the nodes themselves is kept (a copy of them was
// the largest array a generation of vectors took).
struct TGridPlan {
  uint64_t Stamp = 0;
  const TListElementSurface* Elements = nullptr;
  std::size_t Count = 0;
  double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
  std::shared_ptr<TScopedTerrainRange::TBounds> Grid;
};
std::mutex GridPlanLock;
TGridPlan GridPlan;

}  // namespace

const TScopedTerrainRange::TRange* TScopedTerrainRange::For(const TListData* Elements) {
  if (!Elements || TerrainRange.Elements != Elements) return nullptr;
  if (const TListElementSurface* source = TerrainRange.Source) {
    TerrainRange.Source = nullptr;
    const TListNode3D* nodes = source->Nodes();
    if (!nodes) {
      TerrainRange.Elements = nullptr;
      return nullptr;
    }
    // The range as the nodes' limits give it (a NaN coordinate is passed
    // over), and the nodes that can bound a triangle laid into the grid.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double low = kInf, high = -kInf, x0 = kInf, x1 = -kInf, y0 = kInf, y1 = -kInf;
    const double corners = CornerReach(*source);
    const uint64_t stamp = source->ChangeStamp();
    // The last grid leaves the plan while this search lays the next one: a
    // search beside this one makes its own.
    TGridPlan plan;
    {
      const std::lock_guard<std::mutex> hold(GridPlanLock);
      if (GridPlan.Stamp == stamp && stamp != 0 && GridPlan.Elements == source) {
        plan = GridPlan;
        GridPlan.Grid.reset();
      }
    }
    // The nodes lie apart in memory: each is asked for a few nodes ahead.
    constexpr int kAhead = 16;
    const int count = nodes->Count();
    const auto each = [nodes, count](auto&& Visit) {
      for (int i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(&nodes->GetNode(i + kAhead)->CoOrd);
        Visit(nodes->GetNode(i)->CoOrd);
      }
    };
    // The grid of the last search's plan, filled as the nodes are read.
    std::shared_ptr<TScopedTerrainRange::TBounds> laid =
        plan.Elements ? MakeGrid(plan.Count, plan.X0, plan.X1, plan.Y0, plan.Y1, corners, std::move(plan.Grid))
                      : nullptr;
    std::size_t gridded = 0;
    each([&](const TCoOrd& c) {
      if (std::isnan(c.z)) return;
      low = std::min(low, c.z);
      high = std::max(high, c.z);
      if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y);
      y1 = std::max(y1, c.y);
      ++gridded;
      if (laid) AddToGrid(*laid, c);
    });
    if (!std::isfinite(low) || !std::isfinite(high)) {
      TerrainRange.Elements = nullptr;
      return nullptr;
    }
    TerrainRange.Low = low;
    TerrainRange.High = high;
    if (!laid || gridded != plan.Count || x0 != plan.X0 || x1 != plan.X1 || y0 != plan.Y0 || y1 != plan.Y1) {
      // No grid laid, or one of another box (a node's height became a
      // number or stopped being one): the grid of this box, from the nodes
      // read again.
      laid = MakeGrid(gridded, x0, x1, y0, y1, corners, std::move(laid));
      if (laid)
        each([&](const TCoOrd& c) {
          if (Gridded(c)) AddToGrid(*laid, c);
        });
    }
    TerrainRange.Bounds = laid;
    const std::lock_guard<std::mutex> hold(GridPlanLock);
    GridPlan = {stamp, source, gridded, x0, x1, y0, y1, std::move(laid)};
  }
  return &TerrainRange;
}

// --- Checks -----------------------------------------------------------------------

bool TVectorSlope::Verify() const { return Count() >= 2 && !CheckXNotIncreasing(); }

int TVectorSlope::Verify(int ListIndex, TVerifyNode& RootNode) {
  using VectorSlopeText::kVectorSlopeDataType;
  int result = VerifyXIncreasing(kVectorSlopeDataType, ListIndex, &RootNode);
  result = std::max(result, TListNode3DLine::Verify(kVectorSlopeDataType, ListIndex, &RootNode));
  const int count = Count();
  if (count >= 2) {
    const double first = BaseData()->CoOrd.y, last = FinalData()->CoOrd.y;
    bool endBelow = first >= last;
    if (first > last) {
      const QString question = QStringLiteral("The final elevation must be greater than the first elevation. ") +
                               QLatin1Char('\n') + QStringLiteral("Do you want to swap the node order?");
      if (MessageDlg(question, mtWarning, {mbYes, mbNo}, mbYes) == mrYes) {
        // The nodes are taken in the opposite order along the same
        // chainages, so that the side climbs from its start and its
        // chainages still increase.
        const double sum = BaseData()->CoOrd.x + FinalData()->CoOrd.x;
        ReverseOrder();
        for (int i = 0; i < count; ++i) GetNode(i)->CoOrd.x = sum - GetNode(i)->CoOrd.x;
        SetDataChanged(true);
        glResetData();
        endBelow = false;
      }
    }
    // A level template (end at the start's elevation) climbs nowhere: no
    // question can mend it, so it is reported as it stands.
    if (endBelow) {
      VectorSlopeText::AddError(RootNode, QStringLiteral("The end elevation must be greater than the start elevation"),
                                ListIndex);
      result = VerifyImageError;
    }
  } else {
    VectorSlopeText::AddError(RootNode, QStringLiteral("At least two points are required"), ListIndex);
    result = VerifyImageError;
  }
  return result;
}

// --- The array ----------------------------------------------------------------------

std::unique_ptr<TVectorSlope> TVectorSlopeArray::CreateList(int) { return std::make_unique<TVectorSlope>(); }

void TVectorSlopeArray::DeleteList(int Index) {
  if (OnLeaving)
    if (const TVectorSlope* slope = GetDataArray(Index)) OnLeaving(slope);
  TArrayListData<TVectorSlope>::DeleteList(Index);
}

void TVectorSlopeArray::RemoveAll() {
  if (OnLeaving)
    for (int i = 0; i < Count(); ++i) OnLeaving(GetDataArray(i));
  TArrayListData<TVectorSlope>::RemoveAll();
}

int TVectorSlopeArray::Verify(const TVerifySideSlope& VerifySideSlope, TVerifyNode& TreeNodes) {
  TVerifyNode& root = TreeNodes.AddChild(QStringLiteral("Vector Slopes"));
  int result = VerifyImageValid;
  for (int i = 0; i < Count(); ++i) {
    TVectorSlope* slope = FDataArray[static_cast<size_t>(i)].get();
    if (VerifySideSlope && !VerifySideSlope(slope)) continue;
    TVerifyNode& child = root.AddChild(QStringLiteral("Vector Slope ") + QString::number(i + 1));
    const int severity = slope->Verify(i, child);
    child.SetImages(severity);
    result = std::max(result, severity);
  }
  root.SetImages(result);
  return result;
}
