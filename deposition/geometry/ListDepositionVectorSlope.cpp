#include "deposition/geometry/ListDepositionVectorSlope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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
  // Entered together, as one by one they would be (empty entries skipped).
  std::vector<std::unique_ptr<TData>> items;
  items.reserve(Vectors.size());
  for (auto& vector : Vectors)
    if (vector) items.push_back(std::move(vector));
  AddRange(items);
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

namespace {

// The plan boxes of a list's vectors (SurfaceCoOrd to EndCoOrd) in a
// uniform grid, so the crossing caps test a vector only against those whose
// boxes meet its own instead of against every other vector of the list. Two
// segments cross only where their boxes meet; the boxes are padded well
// beyond the side test's tolerance. A vector with a NaN end never crosses
// (its side tests all answer the same side) and is left out; one with an
// infinite end meets every box.
class TCrossingIndex {
 public:
  explicit TCrossingIndex(const std::vector<TDepositionVectorSlope*>& Vectors) : FVectors(Vectors) {
    const size_t n = Vectors.size();
    FBoxes.resize(n);
    FState.assign(n, kGridded);
    FSeen.assign(n, 0);
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf, extentX = 0, extentY = 0;
    size_t gridded = 0;
    for (size_t i = 0; i < n; ++i) {
      FBoxes[i] = BoxOf(*Vectors[i]);
      const TBox& b = FBoxes[i];
      if (std::isnan(b.X0) || std::isnan(b.Y0) || std::isnan(b.X1) || std::isnan(b.Y1)) {
        FState[i] = kNever;
      } else if (!std::isfinite(b.X0) || !std::isfinite(b.Y0) || !std::isfinite(b.X1) || !std::isfinite(b.Y1)) {
        FState[i] = kExtra;
        FExtra.push_back(static_cast<int>(i));
      } else {
        x0 = std::min(x0, b.X0), y0 = std::min(y0, b.Y0), x1 = std::max(x1, b.X1), y1 = std::max(y1, b.Y1);
        extentX += b.X1 - b.X0;
        extentY += b.Y1 - b.Y0;
        ++gridded;
      }
    }
    if (gridded == 0) return;
    // Cells of the shape of a typical box (the vectors of a line facing one
    // way make long narrow boxes, which square cells would gather by the
    // dozen), at most about four per vector.
    const double count = static_cast<double>(gridded);
    FCellX = std::max(extentX / count, 1e-9);
    FCellY = std::max(extentY / count, 1e-9);
    const double cells = ((x1 - x0) / FCellX + 1) * ((y1 - y0) / FCellY + 1);
    if (cells > 4 * count) {
      const double grow = std::sqrt(cells / (4 * count));
      FCellX *= grow;
      FCellY *= grow;
    }
    FX0 = x0, FY0 = y0;
    FColumns = std::min(Cell(x1 - x0, FCellX) + 1, 1 << 15);
    FRows = std::min(Cell(y1 - y0, FCellY) + 1, 1 << 15);
    FStart.assign(static_cast<size_t>(FColumns) * FRows + 1, 0);
    for (size_t i = 0; i < n; ++i)
      if (FState[i] == kGridded) ForCells(FBoxes[i], [this](size_t c) { ++FStart[c + 1]; });
    for (size_t c = 1; c < FStart.size(); ++c) FStart[c] += FStart[c - 1];
    FMembers.resize(FStart.back());
    std::vector<int> fill(FStart.begin(), FStart.end() - 1);
    for (size_t i = 0; i < n; ++i)
      if (FState[i] == kGridded)
        ForCells(FBoxes[i], [&](size_t c) {
          FMembers[static_cast<size_t>(fill[c]++)] = {FBoxes[i], static_cast<int>(i)};
        });
  }

  // Whether any two of Vectors, as they stand, cross and have boxes that
  // meet (the pairs the caps would test first). A sweep over the boxes in
  // order of their left sides; a pair whose segments each keep both ends of
  // the other well to one side of its line is passed over (the side test
  // would answer one side for both ends), any other asked of Crosses.
  static bool AnyCrossing(const std::vector<TDepositionVectorSlope*>& Vectors) {
    struct TEntry {
      TBox Box;
      double SX, SY, EX, EY;
      int Index;
    };
    std::vector<TEntry> entries;
    entries.reserve(Vectors.size());
    for (size_t i = 0; i < Vectors.size(); ++i) {
      const TBox b = BoxOf(*Vectors[i]);
      if (std::isnan(b.X0) || std::isnan(b.Y0) || std::isnan(b.X1) || std::isnan(b.Y1)) continue;
      const TDepositionVectorSlope& v = *Vectors[i];
      entries.push_back({b, v.SurfaceCoOrd.x, v.SurfaceCoOrd.y, v.EndCoOrd.x, v.EndCoOrd.y, static_cast<int>(i)});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& A, const TEntry& B) {
      return A.Box.X0 < B.Box.X0 || (A.Box.X0 == B.Box.X0 && A.Index < B.Index);
    });
    // Both ends of Q's segment on one side of P's line by far more than
    // the side test's tolerance and the rounding of its products.
    const auto apart = [](const TEntry& P, const TEntry& Q) {
      const double dx = P.EX - P.SX, dy = P.EY - P.SY;
      const auto side = [&](double X, double Y, double& Margin) {
        const double a = (Y - P.SY) * dx, b = dy * (X - P.SX);
        Margin = 1e-12 + 1e-9 * (std::fabs(a) + std::fabs(b));
        return a - b;
      };
      double m0, m1;
      const double c0 = side(Q.SX, Q.SY, m0), c1 = side(Q.EX, Q.EY, m1);
      return (c0 > m0 && c1 > m1) || (c0 < -m0 && c1 < -m1);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
      const TEntry& a = entries[i];
      for (size_t j = i + 1; j < entries.size() && entries[j].Box.X0 <= a.Box.X1; ++j) {
        const TEntry& b = entries[j];
        if (!(a.Box.Y0 <= b.Box.Y1 && b.Box.Y0 <= a.Box.Y1)) continue;
        if (apart(a, b) || apart(b, a)) continue;
        if (Vectors[static_cast<size_t>(a.Index)]->Crosses(*Vectors[static_cast<size_t>(b.Index)])) return true;
      }
    }
    return false;
  }

  // Whether B would be among A's candidates: neither is left out and their
  // boxes (as they now stand) meet.
  bool Candidate(int A, int B) const {
    const auto a = static_cast<size_t>(A), b = static_cast<size_t>(B);
    return FState[a] != kNever && FState[b] != kNever && Meet(FBoxes[a], FBoxes[b]);
  }

  // The vectors whose boxes meet vector A's, in list order.
  void Candidates(int A, std::vector<int>& Out) {
    Out.clear();
    const auto a = static_cast<size_t>(A);
    if (FState[a] == kNever) return;
    const TBox& box = FBoxes[a];
    if (FState[a] == kExtra) {
      for (size_t i = 0; i < FBoxes.size(); ++i)
        if (FState[i] != kNever && Meet(box, FBoxes[i])) Out.push_back(static_cast<int>(i));
      return;
    }
    if (++FStamp == 0) {
      std::fill(FSeen.begin(), FSeen.end(), 0);
      FStamp = 1;
    }
    // Each candidate marked once; the lowest and highest marked.
    int low = std::numeric_limits<int>::max(), high = -1;
    const auto take = [&](int Index) {
      const auto u = static_cast<size_t>(Index);
      if (FSeen[u] == FStamp) return;
      FSeen[u] = FStamp;
      Out.push_back(Index);
      low = std::min(low, Index);
      high = std::max(high, Index);
    };
    if (FColumns > 0)
      ForCells(box, [&](size_t c) {
        // The box a member was gridded with is its box while it stays
        // gridded (a grown box leaves the grid for the extras).
        for (int m = FStart[c]; m < FStart[c + 1]; ++m) {
          const TMember& member = FMembers[static_cast<size_t>(m)];
          if (!Meet(box, member.Box)) continue;
          if (FState[static_cast<size_t>(member.Index)] != kGridded) continue;
          take(member.Index);
        }
      });
    for (int i : FExtra)
      if (Meet(box, FBoxes[static_cast<size_t>(i)])) take(i);
    // In list order: the marks read across a short span (the vectors near
    // one another along a line), else sorted.
    const size_t span = high < low ? 0 : static_cast<size_t>(high - low) + 1;
    if (span <= 4 * Out.size() + 32) {
      Out.clear();
      for (int i = low; i <= high; ++i)
        if (FSeen[static_cast<size_t>(i)] == FStamp) Out.push_back(i);
    } else {
      std::sort(Out.begin(), Out.end());
    }
  }

  // After a cap moved V's end: V's box grows to hold its new segment where
  // it no longer does (the grid keeps it as it was; V then joins the
  // vectors every query tests). Answers whether the box grew.
  bool Update(int V) {
    const auto v = static_cast<size_t>(V);
    if (FState[v] == kNever) return false;
    const TBox now = BoxOf(*FVectors[v]);
    TBox& box = FBoxes[v];
    if (box.X0 <= now.X0 && now.X1 <= box.X1 && box.Y0 <= now.Y0 && now.Y1 <= box.Y1) return false;
    box = {std::min(box.X0, now.X0), std::min(box.Y0, now.Y0), std::max(box.X1, now.X1), std::max(box.Y1, now.Y1)};
    if (std::isnan(box.X0) || std::isnan(box.Y0) || std::isnan(box.X1) || std::isnan(box.Y1)) {
      // Widest: every query meets it.
      box = {-kInf, -kInf, kInf, kInf};
    }
    if (FState[v] == kGridded) FExtra.push_back(V);
    FState[v] = kExtra;
    return true;
  }

 private:
  struct TBox {
    double X0, Y0, X1, Y1;
  };
  // A vector in a cell with the box it was gridded with, side by side.
  struct TMember {
    TBox Box;
    int Index;
  };
  enum : uint8_t { kGridded, kExtra, kNever };
  static constexpr double kInf = std::numeric_limits<double>::infinity();

  static TBox BoxOf(const TDepositionVectorSlope& V) {
    const TCoOrd &s = V.SurfaceCoOrd, &e = V.EndCoOrd;
    if (std::isnan(s.x) || std::isnan(s.y) || std::isnan(e.x) || std::isnan(e.y)) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      return {nan, nan, nan, nan};
    }
    // A millimetre and a part in 10^9 of the coordinates: far above what
    // the 1e-12 side tolerance lets a point off a segment count as on it.
    const double pad = 1e-3 + 1e-9 * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(e.x), std::fabs(e.y)});
    return {std::min(s.x, e.x) - pad, std::min(s.y, e.y) - pad, std::max(s.x, e.x) + pad, std::max(s.y, e.y) + pad};
  }
  static bool Meet(const TBox& A, const TBox& B) {
    return A.X0 <= B.X1 && B.X0 <= A.X1 && A.Y0 <= B.Y1 && B.Y0 <= A.Y1;
  }
  static int Cell(double Offset, double Size) {
    if (!(Offset > 0)) return 0;
    return static_cast<int>(std::min(Offset / Size, static_cast<double>(1 << 15)));
  }
  template <class F>
  void ForCells(const TBox& B, F Visit) const {
    const int i0 = std::min(Cell(B.X0 - FX0, FCellX), FColumns - 1), i1 = std::min(Cell(B.X1 - FX0, FCellX), FColumns - 1);
    const int j0 = std::min(Cell(B.Y0 - FY0, FCellY), FRows - 1), j1 = std::min(Cell(B.Y1 - FY0, FCellY), FRows - 1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) Visit(static_cast<size_t>(j) * static_cast<size_t>(FColumns) + i);
  }

  const std::vector<TDepositionVectorSlope*>& FVectors;
  std::vector<TBox> FBoxes;
  std::vector<uint8_t> FState;
  std::vector<int> FExtra;
  double FX0 = 0, FY0 = 0, FCellX = 1, FCellY = 1;
  int FColumns = 0, FRows = 0;
  std::vector<int> FStart;
  std::vector<TMember> FMembers;
  std::vector<uint32_t> FSeen;
  uint32_t FStamp = 0;
};

}  // namespace

void TListDepositionVectorSlope::SetVectorLimits(TListEdgeDeposition* AEdgeList, TListElementSurface* Elements) {
  const TScopedLimitIndex limits(AEdgeList);
  std::vector<TDepositionVectorSlope*> all;
  std::vector<uint8_t> corner;
  all.reserve(static_cast<size_t>(Count()));
  corner.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    TDepositionVectorSlope* v = SlopeVector(i);
    v->SetVectorLimit(AEdgeList, Elements);
    all.push_back(v);
    corner.push_back(v->IsCorner());
  }
  // No crossing pair among the vectors as their limits leave them: no cap
  // is set, and the passes below would change nothing.
  if (!TCrossingIndex::AnyCrossing(all)) return;
  TCrossingIndex index(all);
  // Caps both vectors of a crossing pair (a corner against a plain vector
  // caps only the plain one); answers whether a capped vector's box grew.
  auto pair = [&](int A, int B) {
    TDepositionVectorSlope* a = all[static_cast<size_t>(A)];
    TDepositionVectorSlope* b = all[static_cast<size_t>(B)];
    if (A == B || !a->Crosses(*b)) return false;
    const TCoOrd P = a->RayIntersection(b);
    const double e = std::min(a->Elevation(P), b->Elevation(P));
    bool grew = false;
    auto cap = [e, &index, &grew, &all](int V) {
      TDepositionVectorSlope* v = all[static_cast<size_t>(V)];
      v->SetMaxElevation(static_cast<float>(std::min<double>(e, v->MaxElevation())));
      grew = index.Update(V) || grew;
    };
    const bool ca = corner[static_cast<size_t>(A)] != 0, cb = corner[static_cast<size_t>(B)] != 0;
    if (ca != cb) {
      cap(ca ? B : A);
    } else {
      cap(A);
      cap(B);
    }
    return grew;
  };
  // Vector A against the accepted vectors whose boxes meet its own, in
  // list order: the order of the caps is that of testing every pair, and
  // a pair whose boxes do not meet would not cross. When a cap grows a box
  // the rest of A's candidates are found again.
  std::vector<int> candidates;
  // A few accepted vectors after A (the plain vectors of a line whose
  // vectors are nearly all corners) are tested in turn against the boxes as
  // they stand: the same vectors in the same order as the grid would give.
  constexpr size_t kScanned = 64;
  std::vector<int> plain;
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    if (!corner[static_cast<size_t>(i)]) plain.push_back(i);
  auto againstPlainAfter = [&](int A) {
    const auto first = std::upper_bound(plain.begin(), plain.end(), A);
    if (static_cast<size_t>(plain.end() - first) > kScanned) return false;
    for (auto B = first; B != plain.end(); ++B)
      if (index.Candidate(A, *B)) pair(A, *B);
    return true;
  };
  auto against = [&](int A, auto Accept) {
    index.Candidates(A, candidates);
    for (size_t k = 0; k < candidates.size(); ++k) {
      const int B = candidates[k];
      if (!Accept(B) || !pair(A, B)) continue;
      index.Candidates(A, candidates);
      k = static_cast<size_t>(std::upper_bound(candidates.begin(), candidates.end(), B) - candidates.begin()) - 1;
    }
  };
  const int n = static_cast<int>(all.size());
  // Corners against the plain vectors after them, corners against corners,
  // then plain vectors against every other vector.
  for (int A = 0; A < n; ++A)
    if (corner[static_cast<size_t>(A)] && !againstPlainAfter(A))
      against(A, [&](int B) { return B > A && !corner[static_cast<size_t>(B)]; });
  for (int A = 0; A < n; ++A)
    if (corner[static_cast<size_t>(A)]) against(A, [&](int B) { return corner[static_cast<size_t>(B)] != 0; });
  for (int A = 0; A < n; ++A)
    if (!corner[static_cast<size_t>(A)]) against(A, [](int) { return true; });
}

namespace {

// By the kind bits: the walk asks every triangle round a node.
TElementSurface* AsSurfaceTriangle(TNodeContainer* Element) {
  return Element && Element->IsKind(dkSurfaceTriangle) ? static_cast<TElementSurface*>(Element) : nullptr;
}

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

void TListDepositionVectorSlope::WriteTail(TStream& Stream) {
  Stream.WriteValue(Closed);
  Stream.WriteValue(FOrientation);
  VectorGenData->StreamData(rwWrite, Stream);
  Stream.WriteValue(uint8_t{0});
}

void TListDepositionVectorSlope::WriteWithoutVectors(TStream& Stream) {
  Stream.WriteValue(int32_t{0});  // vectors
  Stream.WriteValue(int32_t{0});  // corners
  Stream.WriteValue(int32_t{0});  // corner points
  WriteTail(Stream);
}

void TListDepositionVectorSlope::StreamData(bool, TModeRW Action, TFileVersion Version, TStream& Stream,
                                            TListRaiseElev* ARaiseElevs, TVectorSlopeArray* SideSlopes,
                                            TArrayMaterial* Materials) {
  const bool kinds = Version >= ListDepositionVectorSlopeText::kKinds;
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
      TDepositionVectorSlope* v = SlopeVector(i);
      if (kinds) Stream.WriteValue(static_cast<uint8_t>(v->IsCorner() ? 1 : 0));
      v->StreamData(rwWrite, Version, Stream, ARaiseElevs, SideSlopes, Materials, EdgeList);
    }
    Stream.WriteValue(static_cast<int32_t>(Corners.size()));
    for (TCornerData& corner : Corners) {
      StreamCoOrd(rwWrite, Stream, corner.Point[0]);
      Stream.WriteValue(static_cast<int32_t>(EdgeList && corner.Edge ? EdgeList->GetRecordNo(corner.Edge) : 0));
    }
    Stream.WriteValue(static_cast<int32_t>(CornerPoints.size()));
    for (TCoOrd& point : CornerPoints) StreamCoOrd(rwWrite, Stream, point);
    WriteTail(Stream);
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
