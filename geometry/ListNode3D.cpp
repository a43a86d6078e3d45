/*
 * Carries out whole-list operations on 3D nodes by visiting them by index. Selection flows through
 * Identify, which combines a test with IDMode and writes the Marked flags; IDAdjustCoOrd and
 * IDSetElevation later act on those flags, so the selecting has to come first. Parallel loops hand
 * each iteration its own node, block or result slot, while work on elements shared between nodes
 * stays serial. Elevation queries pass over NaN heights, because a node may lack an elevation.
 * Node pointers handed out in vectors still belong to the list.
 */
#include "geometry/ListNode3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/ProgressData.h"
#include "core/XMLVesk.h"
#include "render/RenderOptions.h"

namespace ListNode3DValues {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Value rounded down (Up False) or up to a multiple of 10^Digits; a power
// of ten below one is applied as a multiplication by its inverse, which is
// exact, so multiples such as 2.5 at tenths stay where they are.
double RoundToPower(double Value, int Digits, bool Up) {
  if (Digits >= 0) {
    const double step = std::pow(10.0, Digits);
    // With Digits 1 the step is 10, so 87.3 becomes 8.73 steps and lands on 80 downwards or 90
    // upwards.
    return (Up ? std::ceil(Value / step) : std::floor(Value / step)) * step;
  }
  // With Digits -1 the scale is 10, so 2.37 becomes 23.7 and lands on 2.3 downwards or 2.4
  // upwards.
  const double scale = std::pow(10.0, -Digits);
  return (Up ? std::ceil(Value * scale) : std::floor(Value * scale)) / scale;
}

}  // namespace ListNode3DValues

std::unique_ptr<TListData> TListNode3D::NewList() const { return std::make_unique<TListNode3D>(); }

// Add, GetNode, BaseData and FinalData cast items to TNode3D with an unchecked static_cast, so an
// override has to return TNode3D or a class derived from it.
std::unique_ptr<TData> TListNode3D::NewData() { return std::make_unique<TNode3D>(); }

QString TListNode3D::Descriptor() const { return QStringLiteral("Node"); }

// --- Typed access ------------------------------------------------------------------

TNode3D* TListNode3D::Add(const TCoOrd& CoOrd) { return static_cast<TNode3D*>(TListNode::Add(CoOrd)); }

TNode3D* TListNode3D::Add(double Ratio, std::span<TNode3D* const> Edge) {
  TNode3D* node = Add(TNode3DArrayHelper::CoOrdAtRatio(Edge, Ratio));
  // The new node's values come from the two end nodes alone; nodes between them on a longer edge
  // have no influence on the values. The test is needed because front and back of an empty span
  // are undefined.
  if (!Edge.empty()) node->ValueArray.Interpolate(Ratio, {&Edge.front()->ValueArray, &Edge.back()->ValueArray});
  return node;
}

TNode3D* TListNode3D::ClosestNode(const TCoOrd& CoOrd) { return dynamic_cast<TNode3D*>(GetClosest(CoOrd)); }

// --- Selection slots ---------------------------------------------------------------

int TListNode3D::AddSelected(bool State) {
  if (Count() == 0) return -1;
  // The slot count is read from the first node before anything is appended, so it is the index the
  // new flag will get. This holds for the whole list only while every node carries the same number
  // of flags.
  const int index = static_cast<int>(GetNode(0)->Selected.size());
  for (int i = 0; i < Count(); ++i) GetNode(i)->Selected.push_back(State ? 1 : 0);
  return index;
}

void TListNode3D::RemoveSelected(int Index) {
  // AddSelected answers -1 for an empty list; passing that back here does nothing instead of
  // becoming a huge unsigned index.
  if (Index < 0) return;
  for (int i = 0; i < Count(); ++i) GetNode(i)->Selected.Erase(static_cast<std::size_t>(Index));
}

// --- Element connections -----------------------------------------------------------

void TListNode3D::ClearElementConnections() {
  ParallelFor(0, Count(), [this](int64_t i) { GetNode(static_cast<int>(i))->Elements.clear(); });
}

void TListNode3D::ClearElements() {
  for (int i = 0; i < Count(); ++i) GetNode(i)->Elements.clear();
}

void TListNode3D::MarkElements(const TArrayBoolean& MarkedNodes) {
  // The shorter of the two lengths bounds the loop, so an array that does not match the list is
  // never read past its end and surplus nodes are left alone.
  const int count = std::min(Count(), static_cast<int>(MarkedNodes.size()));
  for (int i = 0; i < count; ++i)
    if (MarkedNodes[static_cast<size_t>(i)]) GetNode(i)->MarkElements();
}

void TListNode3D::RemoveNoElement() {
  // One pass: freeing node by node would shift the array once per node.
  TArrayBoolean none = GetArrayBoolean();
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (!GetNode(i)->HasElements()) none[static_cast<size_t>(i)] = any = true;
  // The list is only disturbed when at least one node was flagged; otherwise no removal pass runs
  // at all.
  if (any) DisposeChecked(none);
}

TArrayBoolean TListNode3D::GetCoOrdArray(TProgressData* ProgressData, const TCoOrdValid& CoOrdTest) {
  // The destructor finalises the progress on every way out, including an exception thrown by the
  // coordinate test. It is set up before the marquee starts so that no exit can leave the marquee
  // running.
  struct TFinalise {
    TProgressData* Progress;
    ~TFinalise() { TProgressData::Finalise(Progress); }
  } finalise{ProgressData};
  if (ProgressData) ProgressData->SetMarquee(QStringLiteral("Selecting nodes..."));
  const TArrayBoolean result = GetMarkedNodesCoOrd(CoOrdTest);
  // Elements are shared by nodes: they are marked after the loop, one
  // writer at a time.
  MarkElements(result);
  return result;
}

// --- Identify ----------------------------------------------------------------------

template <class F>
void TListNode3D::Identify(F&& Chosen) {
  // Nodes the test rejects keep the mark they had, so calls build on each other: including A and
  // then B marks both, and excluding C afterwards takes only C's nodes away. The buffer is
  // refreshed once after the loop, not per node.
  const bool mark = IDMode == amInclude;
  for (int i = 0; i < Count(); ++i)
    if (TNode3D* node = GetNode(i); Chosen(*node)) node->Marked = mark;
  glVBOIDSetData();
}

void TListNode3D::IDSelectAll() {
  Identify([](const TNode3D&) { return true; });
}

void TListNode3D::IDInBoundary(const IBoundary* Boundary) {
  if (!Boundary) return;
  // Anything but ieOut counts as in, so a node on the edge is chosen here and not by
  // IDOutsideBoundary. For the same boundary the two split the list with no node in both.
  Identify([Boundary](const TNode3D& n) { return Boundary->PointInArea(n.CoOrd) != ieOut; });
}

void TListNode3D::IDOutsideBoundary(const IBoundary* Boundary) {
  if (!Boundary) return;
  Identify([Boundary](const TNode3D& n) { return Boundary->PointInArea(n.CoOrd) == ieOut; });
}

void TListNode3D::IDNoElement() {
  Identify([](const TNode3D& n) { return !n.HasElements(); });
}

void TListNode3D::SelectElevationGreater(double Elevation) {
  // A comparison with NaN is false, so a node without an elevation is chosen by none of the three
  // elevation selections, in either IDMode.
  Identify([Elevation](const TNode3D& n) { return n.CoOrd.z > Elevation; });
}

void TListNode3D::SelectElevationLess(double Elevation) {
  Identify([Elevation](const TNode3D& n) { return n.CoOrd.z < Elevation; });
}

void TListNode3D::SelectNodesElevationRange(double MinElevation, double MaxElevation) {
  Identify([=](const TNode3D& n) { return MinElevation <= n.CoOrd.z && n.CoOrd.z <= MaxElevation; });
}

void TListNode3D::IDInvert() {
  for (int i = 0; i < Count(); ++i) GetNode(i)->Marked = !GetNode(i)->Marked;
  glVBOIDSetData();
}

void TListNode3D::IDClear() {
  ParallelFor(0, Count(), [this](int64_t i) { GetNode(static_cast<int>(i))->Marked = false; });
  glVBOIDSetData();
}

void TListNode3D::IDAdjustCoOrd(const TCoOrd& CoOrd) {
  // Each iteration moves only its own node, which is what lets this run in parallel. The drawing
  // is refreshed after the loop, once every position is final.
  ParallelFor(0, Count(), [&](int64_t i) {
    TNode3D* node = GetNode(static_cast<int>(i));
    if (node->Marked) node->CoOrd = node->CoOrd + CoOrd;
  });
  glSetData();
}

void TListNode3D::IDSetElevation(double Elevation) {
  for (int i = 0; i < Count(); ++i)
    if (GetNode(i)->Marked) GetNode(i)->CoOrd.z = Elevation;
}

// --- Elevations --------------------------------------------------------------------

double TListNode3D::MaxElevation() const {
  if (Count() == 0) return ListNode3DValues::NaN;
  double highest = -ListNode3DValues::Infinity;
  // The order of the arguments matters: std::max returns its first argument when the comparison
  // fails, so a NaN z leaves highest as it was. Swapped, one NaN would replace the running value.
  // If every z is NaN the answer stays -infinity. The other extreme loops rely on the same rule.
  for (int i = 0; i < Count(); ++i) highest = std::max(highest, GetNode(i)->CoOrd.z);
  return highest;
}

double TListNode3D::MinElevation() const {
  if (Count() == 0) return ListNode3DValues::NaN;
  double lowest = ListNode3DValues::Infinity;
  for (int i = 0; i < Count(); ++i) lowest = std::min(lowest, GetNode(i)->CoOrd.z);
  return lowest;
}

float TListNode3D::ElevMax() const {
  if (Count() == 0) return std::numeric_limits<float>::quiet_NaN();
  float highest = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < Count(); ++i) highest = std::max(highest, static_cast<float>(GetNode(i)->CoOrd.z));
  return highest;
}

float TListNode3D::ElevMin() const {
  if (Count() == 0) return std::numeric_limits<float>::quiet_NaN();
  float lowest = std::numeric_limits<float>::infinity();
  for (int i = 0; i < Count(); ++i) lowest = std::min(lowest, static_cast<float>(GetNode(i)->CoOrd.z));
  return lowest;
}

std::vector<double> TListNode3D::ElevationLimits() const {
  if (Count() == 0) return {};
  return {MinElevation(), MaxElevation()};
}

double TListNode3D::MaxDepositionChainage() const {
  double highest = -ListNode3DValues::Infinity;
  for (int i = 0; i < Count(); ++i) {
    const TNode3D* node = GetNode(i);
    // Two conditions have to hold: the node has run data, and its final record has been set. The
    // first is tested before RunData is asked for.
    if (!node->HasRunData()) continue;
    const TChainageElevationData& data = node->RunData().FinalData;
    if (data.DataSet) highest = std::max(highest, data.Chainage);
  }
  return highest;
}

void TListNode3D::ValuesToElevations(int Index) {
  if (Index < 0 || Index >= ValueCount()) return;
  for (int i = 0; i < Count(); ++i) GetNode(i)->ValueToElevation(Index);
}

std::vector<float> TListNode3D::ShadingElevations() const {
  const std::vector<float> range = ZCoOrdRange();
  const float lowest = range[0], highest = range[1];
  const float extent = highest - lowest;
  // Elevations beyond single precision (or none that is a number) have no
  // power of ten to round to: the range itself, within single precision.
  if (!std::isfinite(extent)) {
    constexpr float most = std::numeric_limits<float>::max();
    if (std::isnan(lowest) || std::isnan(highest)) return {0, 0};
    return {std::clamp(lowest, -most, most), std::clamp(highest, -most, most)};
  }
  // The step is a tenth of the extent's power of ten, capped at tens. A range of 12.5 to 62.5 has
  // extent 50, log10 about 1.7, so digits is 0 and the margin 15: -2.5 goes down to -3 and 77.5 up
  // to 78. A zero extent has no usable logarithm and takes tens, so a flat 25 gives 20 and 30.
  const int digits = IsZero(extent) ? 1 : std::min(1, static_cast<int>(std::floor(std::log10(extent) - 1)));
  const double margin = 0.3 * static_cast<double>(extent);
  // The margin can push a finite range beyond single precision: 0 to 3e38 gives an upper value of
  // 3.9e38, above the float maximum of about 3.4e38. Clamping in double keeps the conversion
  // defined.
  const auto single = [](double Value) {
    constexpr double most = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(Value, -most, most));
  };
  return {single(ListNode3DValues::RoundToPower(lowest - margin, digits, false)),
          single(ListNode3DValues::RoundToPower(highest + margin, digits, true))};
}

void TListNode3D::SetCoincidentNodeElevations(std::vector<TNode3D*>& Nodes, TListNode3D& MergeNodes) {
  constexpr double tolerance = 1e-4;
  // Equal nodes compare false both ways, as a sort requires, and the stable sort leaves them in
  // the caller's order.
  std::stable_sort(Nodes.begin(), Nodes.end(), [](const TNode3D* a, const TNode3D* b) {
    if (const int c = TListNode::CompareAscending(*a, *b)) return c < 0;
    return false;
  });
  // The plan's positions are used below as indices into MergeNodes, so that list must not be
  // reordered or resized until the elevations are copied.
  const TSortedPlan plan = MergeNodes.SortNodes(TNodeOrder::Ascending);
  // Each node's first coincident merge node in sorted order, found for all
  // nodes at once; nothing changes before every node has its match.
  std::vector<int64_t> match(Nodes.size(), -1);
  ParallelFor(0, static_cast<int64_t>(Nodes.size()), [&](int64_t a) {
    const TCoOrd& c = Nodes[static_cast<size_t>(a)]->CoOrd;
    plan.ForEachNear(c.x, c.y, tolerance, plan.LowerBound(c.x, tolerance), [&](int64_t j) {
      match[static_cast<size_t>(a)] = j;
      // Returning false ends the search at the first hit, so later coincident merge nodes have no
      // say.
      return false;
    });
  });
  std::vector<TNode3D*> unmatched;
  // Walking in sorted order keeps the unmatched nodes sorted too. Several nodes may take their z
  // from the same merge node.
  for (size_t a = 0; a < Nodes.size(); ++a) {
    if (match[a] < 0) {
      unmatched.push_back(Nodes[a]);
      continue;
    }
    Nodes[a]->CoOrd.z = MergeNodes.GetNode(static_cast<int>(match[a]))->CoOrd.z;
  }
  Nodes = std::move(unmatched);
}

TLocationLimits TListNode3D::CoOrdLimits(int) {
  TLocationLimits limits;
  if (Count() == 0) {
    limits.Invalidate(ListNode3DValues::NaN);
    return limits;
  }
  // Each block below starts from a copy of this state, so it has to be set before parts is built.
  limits.SetInfinity();
  // A survey's nodes in blocks, their limits taken in block order: asked
  // for twice as a project opens (the view framed, its extent checked), a
  // million nodes read one after the other took tens of milliseconds each.
  const int64_t count = Count();
  if (count < 65536) {
    for (int i = 0; i < count; ++i) limits.SetLimits(GetNode(i)->CoOrd);
    return limits;
  }
  // Blocks hold at least 16384 nodes: 65536 nodes make 4 blocks, and the cap of 256 is reached at
  // 4194304 nodes.
  const int64_t blocks = std::min<int64_t>(count / 16384, 256);
  std::vector<TLocationLimits> parts(static_cast<std::size_t>(blocks), limits);
  ParallelFor(0, blocks, [&](int64_t b) {
    TLocationLimits& part = parts[static_cast<std::size_t>(b)];
    // Each block ends where the next begins, so no node is skipped or read twice. With 100000
    // nodes and 6 blocks, the first covers 0 to 16665, the second starts at 16666, and the last
    // ends at 99999.
    for (int64_t i = count * b / blocks, end = count * (b + 1) / blocks; i < end; ++i)
      part.SetLimits(GetNode(static_cast<int>(i))->CoOrd);
  });
  for (const TLocationLimits& part : parts) limits.SetLimits(part);
  return limits;
}

// --- Subsets -----------------------------------------------------------------------

std::vector<TNode3D*> TListNode3D::GetNodesLimits(const TLocationLimits& Limits) const {
  std::vector<TNode3D*> nodes;
  for (int i = 0; i < Count(); ++i)
    if (Limits.InRange2D(GetNode(i)->CoOrd)) nodes.push_back(GetNode(i));
  return nodes;
}

std::vector<TNode3D*> TListNode3D::GetNodesInBoundary(const IBoundary& Boundary) const {
  std::vector<TNode3D*> nodes;
  const TLocationLimits limits = Boundary.GetLimits();
  if (!limits.Valid()) return nodes;
  for (int i = 0; i < Count(); ++i) {
    TNode3D* node = GetNode(i);
    // The box test comes first and spares nodes outside it the boundary test.
    if (limits.InRange2D(node->CoOrd) && Boundary.PointInArea(node->CoOrd) != ieOut) nodes.push_back(node);
  }
  return nodes;
}

// --- Shaded drawing ----------------------------------------------------------------

TIntervalShading* TListNode3D::GetIntervalData(int ValueIndex) {
  TRenderOptionsNode* options = NodePaintOptions();
  const int shown = options ? options->ValueIndex() : -1;
  if (options && ValueIndex == shown) return options->IntervalData.get();
  return ValueArray->GetIntervalData(shown);
}

std::vector<TIntervalRender*> TListNode3D::GLInterval() {
  TRenderOptionsNode* options = NodePaintOptions();
  TIntervalRender* first = options ? options->IntervalData.get() : nullptr;
  // The shown index is zero or more here, so -1 cannot equal it and GetIntervalData looks the
  // shown set up in ValueArray instead of returning the paint options' shading a second time.
  TIntervalRender* second = options && options->ValueIndex() >= 0 ? GetIntervalData(-1) : nullptr;
  return {first, second};
}

std::vector<TNormalColour> TListNode3D::glGetNormalColours(int ValIndex) {
  const TIntervalShading* shading = GetIntervalData(ValIndex);
  // Sized in advance so that parallel iterations fill separate slots and the result keeps list
  // order. The shading is fetched once and shared by all of them.
  std::vector<TNormalColour> result(static_cast<size_t>(Count()));
  ParallelFor(0, Count(), [&](int64_t i) {
    result[static_cast<size_t>(i)] = GetNode(static_cast<int>(i))->glGetNormalColours(ValIndex, shading);
  });
  return result;
}

// --- Runs, checks and export -------------------------------------------------------

void TListNode3D::InitialiseRunData() {
  ParallelFor(0, Count(), [this](int64_t i) { GetNode(static_cast<int>(i))->InitialiseRunData(); });
}

int TListNode3D::Verify(int ListIndex, TVerifyNode& TreeNode) {
  TVerifyNode& nodes = TreeNode.AddChild(QStringLiteral("Nodes"));
  if (Count() < 3) {
    TVerifyNode& message = nodes.AddChild(QStringLiteral("At least three nodes are required"));
    message.SetImages(VerifyImageError);
    message.Data = std::make_shared<TDataNavigate>(-1, ListIndex, 100);
    // The parent entry carries the error image as well as its message, matching the severity
    // returned.
    nodes.SetImages(VerifyImageError);
    return VerifyImageError;
  }
  nodes.SetImages(VerifyImageValid);
  return VerifyImageValid;
}

void TListNode3D::XMLWrite(TXMLVesk& XML) {
  XML.NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Pnts")));
  try {
    SetDataIndex(0);
    for (int i = 0; i < Count(); ++i) GetNode(i)->XMLWrite(XML);
  } catch (...) {
    // The element is closed however the points end; a failure of the
    // closing itself does not hide the first.
    try {
      XML.NodeWrite(wsFin, TXMLNode());
    } catch (...) {
    }
    // The inner handler has ended by now, so this rethrows the failure that stopped the points,
    // not one from closing the element.
    throw;
  }
  // The normal closing stands outside the try block, so if it fails the error reaches the caller
  // and the element is not closed twice.
  XML.NodeWrite(wsFin, TXMLNode());
}

void TListNode3D::RefuseStoredCoOrdsOutOfRange(int From) const {
  // A negative From starts at the first node. The number reported counts from the start of the
  // list, not from From: index 4 is reported as node 5.
  for (int i = std::max(From, 0); i < Count(); ++i) {
    const TCoOrd& p = GetNode(i)->CoOrd;
    const double values[] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      // A NaN passes only on an axis that allows it: with the default rule a NaN z is accepted,
      // while a NaN x or y raises the error. An infinite value gets no such exemption on any axis.
      if (CoOrdValueInRange(values[k]) || (std::isnan(values[k]) && StoredCoOrdMayBeNaN(k))) continue;
      throw EReadError(QStringLiteral("Node %1: %2").arg(i + 1).arg(CoOrdOutOfRangeText(values[k])));
    }
  }
}
