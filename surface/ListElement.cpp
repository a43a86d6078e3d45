/*
 * Manages elements that refer to nodes in a separate, shared node list, and keeps the two
 * consistent when nodes are deleted, merged, read or copied. Elements may lack nodes for a while,
 * during reading for example, so validity is checked before writing and after reading. The edge
 * list part adds what boundaries need: a parity test for closed loops and a direction that is
 * worked out on demand from the chain order and then kept.
 */
#include "surface/ListElement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "core/SysUtils.h"

TElement* TListElement::Add() {
  auto* element = static_cast<TElement*>(TListData::Add());
  // The element gets the node list before anything else is done with it; StreamData and AssignTo
  // fill elements obtained from here.
  element->SetNodeList(FNodes);
  return element;
}

double TListElement::AverageElevation() const {
  if (Count() == 0) return 0;
  try {
    double sum = 0;
    for (TData* item = TListData::BaseData(); item; item = item->Next()) sum += static_cast<TElement*>(item)->AveElevation();
    return sum / Count();
  } catch (const EVesk&) {
    // An element that cannot give an elevation makes the whole average 0, the same answer as for
    // an empty list. Otherwise every element has equal weight, whatever its size.
    return 0;
  }
}

TLocationLimits TListElement::CoOrdLimits(int /*Index*/) {
  TLocationLimits limits;
  if (Count() == 0) {
    // An empty list answers a default point for both corners. Otherwise every node present in an
    // element widens the limits, and empty node slots are passed over.
    limits.Minimum = limits.Maximum = TCoOrd();
    return limits;
  }
  limits.SetInfinity();
  for (int i = 0; i < Count(); ++i)
    for (const TNode3D* node : Element(i)->Nodes())
      if (node) limits.SetLimits(node->CoOrd);
  return limits;
}

void TListElement::DeleteNode(TNode3D* Node) {
  int i = 0;
  while (i < Count()) {
    if (Element(i)->HasNode(Node))
      DeleteIndexAndFree(i);
    else
      ++i;
  }
  // The node is freed last, when no element in this list refers to it any more.
  if (FNodes) {
    const int index = FNodes->IndexOf(Node);
    if (index >= 0) FNodes->DeleteIndexAndFree(index);
  }
}

void TListElement::DisposeNoNodes() {
  for (int i = 0; i < Count(); ++i) {
    TElement* element = Element(i);
    // The nodes are detached from every element before the elements are removed; the node list
    // itself is not changed here.
    for (int k = 0; k < element->NodeCount(); ++k) element->ForgetNode(element->GetNode(k));
  }
  RemoveAll(nullptr);
}

bool TListElement::NodeCoIncideWithNode(const TNode3D* Node) const {
  try {
    for (TData* item = TListData::BaseData(); item; item = item->Next())
      if (static_cast<TElement*>(item)->NodeCoincideWithElementNode(Node)) return true;
  } catch (const EVesk&) {
  }
  return false;
}

bool TListElement::PointsCoIncident(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) {
  // Only the plan position counts: two points at different heights over the same spot coincide.
  return SameValue(CoOrd1.x, CoOrd2.x) && SameValue(CoOrd1.y, CoOrd2.y);
}

void TListElement::RemoveDuplicatedNodes() {
  if (!FNodes) return;
  for (int i = 0; i < FNodes->Count() - 1; ++i) {
    TNode3D* keep = FNodes->GetNode(i);
    int j = i + 1;
    while (j < FNodes->Count()) {
      TNode3D* twin = FNodes->GetNode(j);
      // The distance is taken from the kept node, the one with the lowest index, so merging does
      // not run along a row. With nodes at x = 0, 0.00008 and 0.00016, the second joins the first
      // and the third stays.
      if (!twin->CoIncident(keep->CoOrd, 1e-4)) {
        ++j;
        continue;
      }
      // The elements move to the kept node, links included, so that the
      // freed node leaves no slot or link behind.
      for (int k = 0; k < Count(); ++k) {
        TElement* element = Element(k);
        if (!element->HasNode(twin)) continue;
        element->ReplaceNode(twin, keep);
        twin->RemoveElement(element);
        // An element that already used the kept node is linked to it, and a second link is
        // avoided.
        if (!keep->HasElement(element)) keep->AddElement(element);
      }
      // The next node moves into slot j, so j stays where it is.
      FNodes->DeleteIndexAndFree(j);
    }
  }
}

void TListElement::SetLimits() {
  // The elements are handled in parallel, so an element's SetLimits must write nothing that it
  // shares with other elements.
  ParallelFor(0, Count(), [this](int64_t i) { Element(static_cast<int>(i))->SetLimits(); });
}

// StreamData writes this number ahead of the elements, so it must use the same test as the writing
// loop; otherwise a reader would expect a different number of records.
int TListElement::ValidCount() const {
  int count = 0;
  for (int i = 0; i < Count(); ++i) count += Element(i)->Valid() ? 1 : 0;
  return count;
}

void TListElement::DeleteInvalid() {
  // Running backwards keeps the indexes still to be visited unchanged by a deletion.
  for (int i = Count() - 1; i >= 0; --i)
    if (!Element(i)->Valid()) DeleteIndexAndFree(i);
}

void TListElement::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList,
                              const IUpdateUIPtr& UpdateUI) {
  if (Action == rwWrite) {
    // Elements lacking a node are left out of the stream (reading would drop
    // them), not freed: a save does not change the list.
    if (Version >= TFileVersion::Create(1, 2)) Stream.WriteValue(GetVisible());
    Stream.WriteValue(static_cast<int32_t>(ValidCount()));
    for (int i = 0; i < Count(); ++i)
      if (Element(i)->Valid()) Element(i)->StreamData(rwWrite, Version, Stream, NodeList);
    return;
  }
  // The reading order mirrors the writing order: the visible flag from version 1.2 on, then the
  // count, then the elements. Elements read are added to those already in the list, which is not
  // emptied first.
  if (Version >= TFileVersion::Create(1, 2)) SetVisible(Stream.ReadAs<bool>());
  const int32_t count = Stream.ReadAs<int32_t>();
  // Each record holds at least its node count: a count no stream can hold is
  // refused before any element is made.
  if (count < 0 || count > (Stream.Size() - Stream.Position()) / static_cast<int64_t>(sizeof(int32_t)))
    throw EReadError(QStringLiteral("Corrupt Data File"));
  try {
    for (int32_t i = 0; i < count; ++i) {
      TElement* element = Add();
      element->StreamData(rwRead, Version, Stream, NodeList);
      if (UpdateUI) UpdateUI->SetProgress(Stream.Position());
    }
  } catch (...) {
    // Elements left incomplete by the failure are dropped, those read in full stay in the list,
    // and the error goes on to the caller.
    DeleteInvalid();
    throw;
  }
  DeleteInvalid();
  SetLimits();
}

void TListElement::AssignTo(TListData& DataList) {
  auto* target = dynamic_cast<TListElement*>(&DataList);
  // The type is checked before the target is emptied, so a list of the wrong kind is left
  // unchanged.
  if (!target) throw EVesk(QStringLiteral("Invalid class typecast: the target is not an element list."));
  target->RemoveAll(nullptr);
  // The nodes are copied before the elements, which are handed the target's node list to refer to.
  // The data positions set on the source nodes serve only this copy and are cleared on both the
  // normal and the exception path.
  if (FNodes && target->FNodes) FNodes->AssignTo(*target->FNodes);
  if (FNodes) FNodes->SetDataPos();
  try {
    for (int i = 0; i < Count(); ++i) Element(i)->AssignTo(*target->FNodes, *target->Add());
  } catch (...) {
    if (FNodes) FNodes->ClearDataIndex();
    throw;
  }
  if (FNodes) FNodes->ClearDataIndex();
}

std::unique_ptr<TRenderOptions> TListElement::CreatePaintOptions() { return TRenderOptions::Create<TRenderOptionsElement>(); }

void TListElement::SetPaintOptions(std::unique_ptr<TRenderOptions> Value) {
  if (!dynamic_cast<TRenderOptionsElement*>(Value.get())) {
    TListDataVisual::SetPaintOptions(std::move(Value));
    return;
  }
  if (Value.get() == PaintOptions()) {
    (void)Value.release();  // the list's own object, handed in again
    return;
  }
  // The replaced options are kept alive in the list instead of being freed, so pointers to them do
  // not dangle after the exchange.
  if (std::unique_ptr<TRenderOptions> replaced = ReplacePaintOptions(std::move(Value)))
    FReplacedOptions.push_back(std::move(replaced));
}

// --- Edge lists

TEdgeList::TEdgeList(bool AClosed, TNodeOrientation AOrientation, TListNode3D* NodeList)
    : TListElement(NodeList), FOrientation(AOrientation), FClosed(AClosed) {
  TRenderOptionsElement* options = ElementOptions();
  options->Pen.Color = 255;
  options->Pen.Width = 3;
  options->Options.Include(epElement);
}

// The buffer is released here, before the base class destructors run.
TEdgeList::~TEdgeList() { VBO.reset(); }

// Finds the direction from the turn at one extreme corner and keeps it. The edges must be in chain
// order, because the following edge is taken as the one that leaves that corner. A list that is
// not closed answers eoNone and is examined again at the next call.
TNodeOrientation TEdgeList::Orientation() {
  if (FOrientation != eoNone || Count() <= 1) return FOrientation;
  if (!VerifyClosed()) return FOrientation = eoNone;
  TElement* best = nullptr;
  for (TData* item = TListData::BaseData(); item; item = item->Next()) {
    auto* edge = static_cast<TElement*>(item);
    if (!best) {
      best = edge;
      continue;
    }
    const TCoOrd& e = edge->GetNode(1)->CoOrd;
    const TCoOrd& b = best->GetNode(1)->CoOrd;
    // The highest end node, the rightmost of equals, is a corner that bulges outwards, so the turn
    // there has the direction of the whole loop. At an inner corner it could be the opposite.
    if (e.y > b.y || (e.y == b.y && e.x > b.x)) best = edge;
  }
  // The last edge is followed by the first, since the loop is closed.
  TData* following = best->Next() ? best->Next() : TListData::BaseData();
  auto* next = static_cast<TElement*>(following);
  const TCoOrd& s = best->GetNode(0)->CoOrd;
  const TCoOrd& t = best->GetNode(1)->CoOrd;
  const TCoOrd& q = next->GetNode(1)->CoOrd;
  // Positive for a left turn. For the square (0, 0), (2, 0), (2, 2), (0, 2) the corner is (2, 2),
  // with s = (2, 0) and q = (0, 2): 2 * 0 - (-2) * 2 = 4, so anticlockwise. A nearly straight
  // corner counts as anticlockwise as well.
  const double cross = (q.y - s.y) * (t.x - s.x) - (q.x - s.x) * (t.y - s.y);
  return FOrientation = cross < -1e-5 ? eoClockwise : eoAntiClockwise;
}

// Closed means that each node is used an even number of times, so several separate loops, or loops
// touching at a node, pass too. The order of the edges and the closed flag play no part, and an
// empty list counts as closed.
bool TEdgeList::VerifyClosed() const {
  std::unordered_map<const TNode3D*, int> seen;
  for (int i = 0; i < Count(); ++i)
    for (const TNode3D* node : Element(i)->Nodes()) ++seen[node];
  return std::all_of(seen.begin(), seen.end(), [](const auto& entry) { return entry.second % 2 == 0; });
}

std::vector<TElement*> TEdgeList::EdgesWithNode(const TNode3D* Node) const {
  std::vector<TElement*> result;
  for (TData* item = TListData::BaseData(); item; item = item->Next()) {
    auto* edge = static_cast<TElement*>(item);
    if (edge->HasNode(Node) && std::find(result.begin(), result.end(), edge) == result.end()) result.push_back(edge);
  }
  return result;
}

std::vector<float> TEdgeList::NodeVertices() const {
  std::vector<float> vertices;
  for (int i = 0; i < Count(); ++i) {
    const std::vector<float> v = Element(i)->Vertices();
    vertices.insert(vertices.end(), v.begin(), v.end());
  }
  return vertices;
}
