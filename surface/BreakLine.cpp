/*
 * Keeps a break line as an ordered list of pointers to nodes of a surface, and edits, measures,
 * crosses and streams it, with undo for the edits. Nodes come in through Hold and leave through
 * Release, so code that changes the base list directly must keep that pairing. An entry can be
 * null while a grid edit is under way and must be tested before use. Grid, clipboard and stream
 * name a node by the number NodeNumber gives, counted from 1, with 0 for none. Taking a node out
 * opens a closed line and can split an open one in two.
 */
#include "surface/BreakLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/ImportData.h"
#include "core/Stream.h"
#include "core/TextHelpers.h"
#include "geometry/Vectors.h"
#include "surface/UndoBreakLine.h"

// --- Construction

TBreakLine::TBreakLine() = default;

TBreakLine::TBreakLine(TBreakLineType ALineType, bool AClosed, TListNodeSurface* ANodes, TListElementSurface* AElements) {
  Initialise(ALineType, AClosed, ANodes, AElements);
}

TBreakLine::~TBreakLine() {
  ClearNodes();
  FreeBuffers();
}

// NewBreakLine only default-constructs, so SplitAtNode and Copy call this before they add nodes.
// It sets the options, type and lists and leaves the entries alone.
void TBreakLine::Initialise(TBreakLineType ALineType, bool AClosed, TListNodeSurface* ANodes,
                            TListElementSurface* AElements) {
  TListEdit<TNodeSurface*>::SetDataChanged(false);
  Focused = false;
  FVisible = false;
  PaintOptions = TRenderOptionsNode::Create<TRenderOptionsLine>(psPoint, 20);
  PaintOptions->Pen.Color = 0x00FFFF;
  Active = true;
  LineType = ALineType;
  FClosed = AClosed;
  FNodes = ANodes;
  FElements = AElements;
}

// SplitAtNode and Copy make their new lines through this, so the pieces of a TEdgeBreakLine are
// edge lines too.
std::unique_ptr<TBreakLine> TBreakLine::NewBreakLine() const { return std::make_unique<TBreakLine>(); }

// --- Editing

int TBreakLine::Add(TNodeSurface* Node) {
  // A null node is refused with -1 and the count stays as it was; only InsertRecord puts in an
  // empty entry on purpose.
  if (!Node) return -1;
  const int index = TList<TNodeSurface*>::Add(Node);
  Hold(Node);
  return index;
}

void TBreakLine::Delete(int64_t Index) {
  // Checked before Release reads the entry, since Release needs the node while it is still listed.
  CheckIndex(Index);
  Release(Items(static_cast<int>(Index)));
  TList<TNodeSurface*>::Delete(static_cast<int>(Index));
  glDataInvalidate();
}

void TBreakLine::DeleteIndexAndFree(int Index) { Delete(Index); }

void TBreakLine::InsertNode(int Index, TNodeSurface* Node) {
  TList<TNodeSurface*>::Insert(Index, Node);
  Hold(Node);
  glDataInvalidate();
}

void TBreakLine::SetNode(int Index, TNodeSurface* Node) {
  TNodeSurface*& entry = Items(Index);
  // Setting the same node again must not pass it through Release and Hold. The redraw is left to
  // the caller, unlike in InsertNode and Delete.
  if (entry == Node) return;
  Release(entry);
  entry = Node;
  Hold(Node);
}

bool TBreakLine::Insert(int Index) {
  // Index must name an existing entry, so an empty line takes nothing here. The node list's first
  // node goes in as a provisional entry to be changed afterwards.
  if (Index < 0 || Index >= Count() || !FNodes || FNodes->Count() == 0) return false;
  InsertNode(Index, FNodes->GetNodeSurface(0));
  return true;
}

bool TBreakLine::InsertRecord(int RecordNumber) {
  if (RecordNumber < 1 || Count() < RecordNumber) return false;
  // The empty entry goes straight into the base list because there is no node to hold. Record 1
  // becomes index 0; a record past the last one is refused above, so this never appends.
  TList<TNodeSurface*>::Insert(RecordNumber - 1, nullptr);
  return true;
}

void TBreakLine::EnsureRange(int RecordNumber) {
  if (!FNodes || FNodes->Count() == 0 || RecordNumber <= Count()) return;
  TNodeSurface* first = FNodes->GetBaseData();
  // Add refuses null without growing the list, so without this test the loop below would never
  // end. With 2 entries and record 5, the same node is added three times.
  if (!first) return;
  while (Count() < RecordNumber) Add(first);
}

void TBreakLine::ClearNodes() {
  for (TNodeSurface* node : *this) Release(node);
  TList<TNodeSurface*>::Clear();
}

void TBreakLine::RemoveAllNoUndo() {
  ClearNodes();
  glSetData();
}

void TBreakLine::RemoveAll(const TIndexValid& Valid) {
  if (!Valid) {
    ClearNodes();
    return;
  }
  // Runs from the end so that each index given to Valid is still the entry's original one; a
  // removal shifts only entries already tested.
  for (int i = Count() - 1; i >= 0; --i)
    if (Valid(i)) {
      Release(Items(i));
      TList<TNodeSurface*>::Delete(i);
    }
}

std::unique_ptr<TBreakLine> TBreakLine::RemoveNode(TNodeSurface* Node) {
  // Finds the first entry only: a node listed twice keeps its later entry after one call. The
  // answer is a new line only when an open line was cut at an inner node; otherwise it is nullptr,
  // whether or not a node went.
  const int index = IndexOfNode(Node);
  if (index < 0) return nullptr;
  if (FClosed) {
    OpenAtNode(index);
    return nullptr;
  }
  return SplitAtNode(index);
}

void TBreakLine::OpenAtNode(int Index) {
  // A closed line cut at an inner node is first turned until that node is in front, so that the
  // gap falls between the ends of the open line. A B C D cut at B becomes B C D A, then C D A,
  // which keeps the segments C-D and D-A. At the first or last entry no turning is needed.
  if (Index != 0 && Count() != Index + 1) {
    for (int i = 0; i < Index; ++i) {
      // Added at the end before it is deleted at the front, so the node is held again before its
      // first hold is released.
      Add(Items(0));
      Delete(0);
    }
    Index = 0;
  }
  Delete(Index);
  FClosed = false;
  glDataInvalidate();
}

std::unique_ptr<TBreakLine> TBreakLine::SplitAtNode(int Index) {
  std::unique_ptr<TBreakLine> result;
  if (Index != 0 && Index != Count() - 1) {
    result = NewBreakLine();
    result->Initialise(LineType, false, FNodes, FElements);
    // The tail moves over from its end, which keeps the remaining indexes valid but reverses its
    // order. A B C D E split at C leaves A B here and gives E D to the new line; C itself is in
    // neither.
    for (int a = Count() - 1; a > Index; --a) {
      result->Add(Items(a));
      Delete(a);
    }
    Delete(Index);
    // Graphics only where a context is known to be at hand: this line's.
    if (GraphicsInitialised()) result->InitialiseGraphics();
  } else {
    Delete(Index);
  }
  glDataInvalidate();
  return result;
}

std::vector<std::unique_ptr<TBreakLine>> TBreakLine::CullNoElements() {
  std::vector<std::unique_ptr<TBreakLine>> split;
  int i = 0;
  while (i < Count()) {
    TNodeSurface* node = Items(i);
    // An empty record is a grid edit under way, not a node: left alone.
    if (!node || node->HasElements()) {
      ++i;
      continue;
    }
    if (auto line = RemoveNode(node)) split.push_back(std::move(line));
  }
  return split;
}

void TBreakLine::SwapNode(TNodeSurface* Node, TNodeSurface* NewNode) {
  // Every entry that names Node is changed, since a node can be listed more than once.
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == Node) SetNode(i, NewNode);
}

std::unique_ptr<TBreakLine> TBreakLine::Copy(TListNodeSurface* Nodes) const {
  if (Count() == 0) return nullptr;
  std::unique_ptr<TBreakLine> line = NewBreakLine();
  // The copy is a general line whatever the type of this one. Its nodes are those of Nodes nearest
  // in plan to the old ones, not new nodes, so two entries can end up on the same node; without
  // Nodes the copy stays empty.
  line->Initialise(bltGeneral, FClosed, Nodes, FElements);
  if (!Nodes) return line;
  for (const TNodeSurface* node : *this)
    if (node)
      if (auto* closest = dynamic_cast<TNodeSurface*>(Nodes->PlanGetClosest(node->CoOrd))) line->Add(closest);
  return line;
}

IDataCoOrd* TBreakLine::AddCoOrd(const TCoOrd& /*CoOrd*/) { return nullptr; }

// --- Queries

bool TBreakLine::HasNode(const TNodeSurface* Node) const { return IndexOfNode(Node) >= 0; }

int TBreakLine::IndexOfNode(const TNodeSurface* Node) const {
  if (!Node) return -1;
  const auto found = std::find(begin(), end(), Node);
  return found == end() ? -1 : static_cast<int>(found - begin());
}

bool TBreakLine::AllNodesInList(TListNode* NodeList) const {
  // Empty entries do not count against the list, and a line without nodes passes even when
  // NodeList is nullptr.
  for (const TNodeSurface* node : *this)
    if (node && (!NodeList || !NodeList->Contains(node))) return false;
  return true;
}

int TBreakLine::GetIndex(const IData* Data) { return IndexOfNode(dynamic_cast<const TNodeSurface*>(Data)); }

IData* TBreakLine::GetData(int Index) { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

IData* TBreakLine::GetActiveData() { return GetData(ActiveIndex()); }

void TBreakLine::SetActiveIndex(int Value) {
  TListEdit<TNodeSurface*>::SetActiveIndex(Value);
  if (GraphicsInitialised()) SetActiveVertex();
}

IDataCoOrd* TBreakLine::GetClosest(const TCoOrd& CoOrd) {
  TNodeSurface* closest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (TNodeSurface* node : *this) {
    if (!node) continue;
    const float d = node->CoOrd.Dist2DSqr(CoOrd);
    // The first node found is taken whatever its distance, so nullptr means that the line has no
    // nodes. On a tie the earlier entry stays.
    if (!closest || d < best) {
      closest = node;
      best = d;
    }
  }
  return closest;
}

int TBreakLine::GetClosestIndex(const TCoOrd& CoOrd) {
  if (Count() == 0) return -1;
  return IndexOfNode(dynamic_cast<TNodeSurface*>(GetClosest(CoOrd)));
}

float TBreakLine::ClosestDistance(const TCoOrd& CoOrd) {
  if (Count() <= 0) return std::numeric_limits<float>::infinity();
  TNormalIntersection nearest;
  for (int i = 0; i < SegmentCount(); ++i) {
    const TCoOrdArray segment = GetSegment(i);
    if (!segment[0].Valid() || !segment[1].Valid()) continue;
    const TNormalIntersection foot = TNormalIntersection::Create(CoOrd, segment[0], segment[1]);
    // Only a foot that falls within its segment counts. The distance to the nearest node is used
    // when no segment has such a foot, as for a point beyond the end of a single segment.
    if (foot.InRange() && (!nearest.Valid() || foot.Dist2DSqr() < nearest.Dist2DSqr())) nearest = foot;
  }
  if (nearest.Valid()) return static_cast<float>(nearest.Dist2D());
  const IDataCoOrd* closest = GetClosest(CoOrd);
  return closest ? static_cast<float>(closest->GetCoOrd().Dist2D(CoOrd)) : std::numeric_limits<float>::infinity();
}

int TBreakLine::InsertIndex(const TCoOrd& CoOrd) {
  if (Count() == 0) return -1;
  if (Count() == 1) return 0;
  if (Count() == 2) return 1;
  const int c = GetClosestIndex(CoOrd);
  if (c < 0) return -1;
  if (!FClosed && c > Count() - 2) return c;
  // The neighbour after the closest entry; on a closed line the last one is followed by entry 0.
  const int n = c == Count() - 1 ? 0 : c + 1;
  const TCoOrd from = EntryCoOrd(c), to = EntryCoOrd(n);
  const double d1 = from.Dist2DSqr(to);
  const double d2 = to.Dist2DSqr(CoOrd);
  // A new node farther from n than c is lies on the other side of c, so it goes in before c;
  // otherwise it goes between c and n. With nodes at x 0, 10 and 20, x 8 gives d2 144 against d1
  // 100 and index 1, while x 12 gives 64 and index 2.
  return d2 > d1 ? c : n;
}

TNodeSurface* TBreakLine::NextNode(int Index) const {
  if (Index >= 0 && Index < Count() - 1) return Items(Index + 1);
  if (Index == Count() - 1 && FClosed && Count() > 0) return Items(0);
  return nullptr;
}

// --- Line geometry

TCoOrd TBreakLine::EntryCoOrd(int Index) const {
  const TNodeSurface* node = Items(Index);
  return node ? node->CoOrd : TCoOrd::Invalid();
}

int TBreakLine::SegmentCount() const {
  if (Count() < 2) return 0;
  // Two nodes make one segment even on a closed line, where the closing segment would run back
  // over the first. Four nodes make 4 segments when closed and 3 when open.
  if (Count() == 2) return 1;
  return FClosed ? Count() : Count() - 1;
}

TCoOrdArray TBreakLine::GetSegment(int SegmentIndex) const {
  if (SegmentIndex < Count() - 1) return {EntryCoOrd(SegmentIndex), EntryCoOrd(SegmentIndex + 1)};
  // Reached for the closing segment, from the last entry back to the first; callers stay within
  // SegmentCount.
  return {EntryCoOrd(SegmentIndex), EntryCoOrd(0)};
}

float TBreakLine::Length2D() const {
  float length = 0;
  for (int i = 0; i < SegmentCount(); ++i) {
    const TCoOrdArray s = GetSegment(i);
    // An empty entry has an invalid coordinate, so both segments that meet there are left out and
    // the gap is not bridged.
    if (s[0].Valid() && s[1].Valid()) length += static_cast<float>(s[0].Dist2D(s[1]));
  }
  return length;
}

float TBreakLine::Length3D() const {
  float length = 0;
  for (int i = 0; i < SegmentCount(); ++i) {
    const TCoOrdArray s = GetSegment(i);
    if (s[0].Valid() && s[1].Valid()) length += static_cast<float>(s[0].Dist3D(s[1]));
  }
  return length;
}

TCoOrdArray TBreakLine::GetCoOrds() const {
  TCoOrdArray coOrds;
  coOrds.reserve(static_cast<std::size_t>(Count()) + 1);
  for (int i = 0; i < Count(); ++i) coOrds.push_back(EntryCoOrd(i));
  // The first point is repeated to close the outline. Empty entries stay in as invalid points, so
  // index i here is still entry i.
  if (FClosed && Count() > 0) coOrds.push_back(EntryCoOrd(0));
  return coOrds;
}

std::array<TNodeSurface*, 2> TBreakLine::GetSegmentNodes(int Index) const { return {Items(Index), NextNode(Index)}; }

bool TBreakLine::WhichSideCross(TWhichSide Side1, TWhichSide Side2) {
  // A point on the line is on neither side, so lines that merely touch or share an end node do not
  // cross.
  return Side1 != Side2 && Side1 != wsOn && Side2 != wsOn;
}

namespace BreakLineGeometry {

TWhichSide SideOf(const TNodeSurface* P, const TNodeSurface* A, const TNodeSurface* B) {
  return P->CoOrd.WhichSide(A->CoOrd, B->CoOrd, 1e-5);
}

// Both segments hold two nodes, and each one's ends lie strictly on either
// side of the other's line.
bool SegmentsCross(const std::array<TNodeSurface*, 2>& S, const std::array<TNodeSurface*, 2>& T) {
  if (!S[0] || !S[1] || !T[0] || !T[1]) return false;
  return TBreakLine::WhichSideCross(SideOf(S[0], T[0], T[1]), SideOf(S[1], T[0], T[1])) &&
         TBreakLine::WhichSideCross(SideOf(T[0], S[0], S[1]), SideOf(T[1], S[0], S[1]));
}

}  // namespace BreakLineGeometry

bool TBreakLine::Intersection(const TBreakLine& BreakLine) const {
  for (int i = 0; i < SegmentCount(); ++i)
    for (int j = 0; j < BreakLine.SegmentCount(); ++j)
      if (BreakLineGeometry::SegmentsCross(GetSegmentNodes(i), BreakLine.GetSegmentNodes(j))) return true;
  return false;
}

TCoOrd TBreakLine::IntersectionCoOrd(const TBreakLine* BreakLine) const {
  if (!BreakLine) return TCoOrd::Invalid();
  for (int i = 0; i < SegmentCount(); ++i)
    for (int j = 0; j < BreakLine->SegmentCount(); ++j) {
      const auto s = GetSegmentNodes(i), t = BreakLine->GetSegmentNodes(j);
      // The first crossing in the order of this line's segments is the answer, not the nearest
      // one. Its height is taken from this line, so swapping the two lines can change z.
      if (BreakLineGeometry::SegmentsCross(s, t)) return SegmentIntersectionCoOrd(s, t);
    }
  return TCoOrd::Invalid();
}

TCoOrd TBreakLine::SegmentIntersectionCoOrd(const std::array<TNodeSurface*, 2>& Segment1,
                                            const std::array<TNodeSurface*, 2>& Segment2) {
  if (!Segment1[0] || !Segment1[1] || !Segment2[0] || !Segment2[1]) return TCoOrd::Invalid();
  const TCoOrd p0 = Segment1[0]->CoOrd;
  const TVector3 d0 = TVector3::Create(p0, Segment1[1]->CoOrd);
  const TCoOrd q0 = Segment2[0]->CoOrd;
  const TVector3 d1 = TVector3::Create(q0, Segment2[1]->CoOrd);
  const double ex = q0.x - p0.x, ey = q0.y - p0.y;
  const double cross = d0.x * d1.y - d0.y * d1.x;
  const double plan0 = d0.x * d0.x + d0.y * d0.y, plan1 = d1.x * d1.x + d1.y * d1.y;
  // The cross product squared is compared with the squared plan lengths, which makes this a limit
  // on the sine of the angle, about 1e-5, whatever the lengths. Written as a negated "greater", it
  // also turns away segments of no plan length and NaN.
  if (!(cross * cross > 1.0000000000000002e-10 * plan0 * plan1)) return TCoOrd::Invalid();
  // s is the position along Segment1 and is not limited to 0..1, so the two lines are met, not
  // just the segments. From (0,0,0) to (10,0,10) against (4,-5) to (4,5), cross is 100 and s is
  // 0.4, which gives (4,0,4).
  const double s = (ex * d1.y - ey * d1.x) / cross;
  return {p0.x + s * d0.x, p0.y + s * d0.y, p0.z + s * d0.z};
}

// --- Grid, clipboard and import

QString TBreakLine::GetDataHeading(int Col) const {
  switch (Col) {
    case 0:
      return QStringLiteral("Node Number");
    case 1:
      return QStringLiteral("X");
    case 2:
      return QStringLiteral("Y");
    case 3:
      return QStringLiteral("Z");
    default:
      return QString();
  }
}

QString TBreakLine::EdtToString(int RecordNumber, int FieldIndex) {
  if (!FNodes || RecordNumber < 1 || RecordNumber > Count()) return QString();
  const TNodeSurface* node = Items(RecordNumber - 1);
  const int number = NodeNumber(node, FNodes);
  if (FieldIndex == 0) return QString::number(number);
  // Columns 1 to 3 are fields 0 to 2 of the node list. An empty entry shows 0 as its number and
  // nothing here.
  if (FieldIndex >= 1 && FieldIndex <= 3) return number > 0 ? FNodes->FieldToString(number, FieldIndex - 1) : QString();
  return QString();
}

void TBreakLine::EdtToValue(int RecordNumber, int FieldIndex, const QString& DataString) {
  if (FieldIndex == 0) {
    // Parsed first: text that is no integer changes nothing.
    const int n = StrToInt(DataString.trimmed());
    EnsureRange(RecordNumber);
    if (!FNodes || RecordNumber < 1 || RecordNumber > Count() || n < 1 || n > FNodes->Count()) return;
    TNodeSurface* node = FNodes->GetNodeSurface(n - 1);
    if (Items(RecordNumber - 1) == node) return;
    // Column 0 exchanges the node in this entry; the other columns change the node itself, and so
    // every line and triangle that uses it.
    SetNode(RecordNumber - 1, node);
    Constrain();
    if (FElements) FElements->glSetData();
    glSetData();
    return;
  }
  EnsureRange(RecordNumber);
  if (FieldIndex < 1 || FieldIndex > 3 || !FNodes || RecordNumber < 1 || RecordNumber > Count()) return;
  const TNodeSurface* node = Items(RecordNumber - 1);
  if (!node) return;
  FNodes->StringToField(NodeNumber(node, FNodes), FieldIndex - 1, DataString);
  FNodes->glSetData();
  // The node moved for every triangle that uses it: circles, limits, the
  // point index and the drawing follow.
  if (FElements) FElements->CoOrdsChanged();
  glSetData();
}

void TBreakLine::EditDataFormats() {
  if (FNodes) FNodes->EditDataFormats();
}

QString TBreakLine::ClipboardLineText(QChar Separator, int Index) {
  const TNodeSurface* node = Items(Index);
  // An empty entry still writes its three separators, so the columns of the row stay in place.
  if (!node) return QStringLiteral("0") + Separator + Separator + Separator + QStringLiteral("\r\n");
  return QString::number(NodeNumber(node, FNodes)) + Separator + node->CoOrd.ToString(Separator) + QStringLiteral("\r\n");
}

TUndoPtr TBreakLine::ClipboardPasteLineText(int Index, const QString& Text) {
  if (!HasDigit(Text) || !FNodes) return nullptr;
  QString text = Text;
  // Only the node number is used; coordinates that follow it in the text are ignored, and the node
  // keeps its own.
  const int n = ExtractInteger(text);
  if (n < 1 || n > FNodes->Count()) return nullptr;
  TNodeSurface* node = FNodes->GetNodeSurface(n - 1);
  // The callback holds a bare pointer to this line, so the undo must not run once the line is
  // gone.
  const TOnUndo refresh = [this] { glDataInvalidate(); };
  if (Index >= 0 && Index < Count()) {
    // Made before SetNode, while the entry still holds the old node. The append below is the other
    // way round, since its undo needs the index the new entry got.
    auto undo = std::make_shared<TUndoBreakLineNode>(Index, this, refresh);
    SetNode(Index, node);
    return undo;
  }
  Add(node);
  return std::make_shared<TUndoBreakLineAdd>(Count() - 1, this, refresh);
}

TUndoPtr TBreakLine::ImportData(int ImportAction, IImportData& Import, const TOnUndo& /*OnUndo*/,
                                const IUpdateUIPtr& UpdateUI, TUndoRedo* UndoRedo) {
  if (ImportAction == ImportActionCancel) return nullptr;
  const TOnUndo refresh = [this] { glDataInvalidate(); };
  auto undo = std::make_shared<TUndoList>(false, refresh);
  if (ImportAction == ImportActionAppend) {
    undo->Push(std::make_shared<TUndoList>(false, nullptr));
  } else if (ImportAction == ImportActionDeleteWithUndo) {
    undo->Push(GetUndoDeleteAll(false, nullptr, nullptr));
  } else if (ImportAction == ImportActionDeleteWithoutUndo) {
    // The recorded edits of the line name entries that are about to go.
    if (UndoRedo) UndoRedo->DisposeItem(this);
    RemoveAllNoUndo();
  }
  // Counted after any deletion, so it is the index of the first imported node: 5 when appending to
  // five entries, 0 after deleting them all.
  const int before = Count();
  Import.Import(UpdateUI);
  undo->Push(std::make_shared<TUndoBreakLineImport>(before, this, refresh));
  return undo;
}

IUndoPtr TBreakLine::GetUndo(int Action, int Index, const TOnUndo& OnUndo) {
  switch (Action) {
    case 100:
      return std::make_shared<TUndoBreakLineNode>(Index, this, OnUndo);
    case UndoActionAdd:
      return std::make_shared<TUndoBreakLineAdd>(Index, this, OnUndo);
    case UndoActionDelete:
      return std::make_shared<TUndoBreakLineDelete>(Index, this, OnUndo);
    case UndoActionInsert:
      return std::make_shared<TUndoBreakLineInsert>(Index, this, OnUndo);
    case 1003:
      // Unlike the other actions, this one changes the line at once: the entries are deleted while
      // their undo is built.
      return GetUndoDeleteAll(false, OnUndo, nullptr);
    default:
      return nullptr;
  }
}

TUndoPtr TBreakLine::GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) {
  auto undo = std::make_shared<TUndoList>(GetRedo, OnUndo);
  const int count = Count();
  int deleted = 0;
  for (int i = 0; i < count; ++i) {
    if (Valid && !Valid(i)) continue;
    // Valid is asked with the index from before the first deletion, while the line has already
    // shrunk. Deleting all of three entries therefore records and deletes index 0 three times.
    const int index = i - deleted;
    undo->Push(std::make_shared<TUndoBreakLineDelete>(index, this, nullptr));
    Delete(index);
    ++deleted;
  }
  return undo;
}

// --- Stream

int TBreakLine::NodeNumber(const TNodeSurface* Node, TListNode* List) {
  if (!Node || !List) return 0;
  const int position = Node->DataIndex();
  // The node's own index is used only when the list really has that node there; otherwise the list
  // is searched. This spares a search per node when a long line is written.
  if (position >= 0 && position < List->Count() && List->Items(position) == Node) return position + 1;
  return List->IndexOf(Node) + 1;
}

void TBreakLine::StreamData(TModeRW Action, TFileVersion Version, TListNode* NodeList, TStream& Stream) {
  if (Action == rwRead)
    ReadData(Version, NodeList, Stream);
  else if (Action == rwWrite)
    WriteData(Version, NodeList, Stream);
}

void TBreakLine::WriteData(TFileVersion Version, TListNode* NodeList, TStream& Stream) const {
  // The order and widths here are the file format and must match ReadData; the visible flag exists
  // only from version 1.25 on.
  Stream.WriteValue(Active);
  Stream.WriteValue(static_cast<uint8_t>(LineType));
  Stream.WriteValue(FClosed);
  Stream.WriteValue(static_cast<int32_t>(Count()));
  for (const TNodeSurface* node : *this) Stream.WriteValue(static_cast<int32_t>(NodeNumber(node, NodeList)));
  if (Version >= TFileVersion::Create(1, 25)) Stream.WriteValue(FVisible);
}

void TBreakLine::ReadData(TFileVersion Version, TListNode* NodeList, TStream& Stream) {
  Active = Stream.ReadAs<bool>();
  const auto type = Stream.ReadAs<uint8_t>();
  if (type > bltToe) throw EReadError(QStringLiteral("The stored type of a break line is not valid (%1).").arg(type));
  // Read as a byte, not a bool, so that a value other than 0 or 1 can be told and refused.
  const auto closed = Stream.ReadAs<uint8_t>();
  if (closed > 1) throw EReadError(QStringLiteral("The stored closed flag of a break line is not valid (%1).").arg(closed));
  const auto count = Stream.ReadAs<int32_t>();
  // Comes before the vector is sized from the count, at four bytes for each stored number.
  CheckStoredCount(Stream, count, sizeof(int32_t), QStringLiteral("break-line nodes"));
  LineType = static_cast<TBreakLineType>(type);
  FClosed = closed != 0;
  const int nodes = NodeList ? NodeList->Count() : 0;
  // All numbers are checked before the line takes any node. 0 is an empty
  // entry (a node the writer did not find); any other number outside the
  // node list is damage, never dropped unnoticed. Read against no nodes at
  // all (a line whose surface is not there) the entries are read as none.
  std::vector<int32_t> numbers(static_cast<std::size_t>(count));
  for (int32_t& number : numbers) {
    number = Stream.ReadAs<int32_t>();
    if (nodes > 0 && (number < 0 || number > nodes))
      throw EReadError(QStringLiteral("A stored line names node %1, but the node list holds %2 node(s): the data are damaged.")
                           .arg(number)
                           .arg(nodes));
  }
  // Nodes are added to what the line already holds, so it should be empty before reading. Empty
  // entries are not restored: stored numbers 4, 0, 7 give two entries.
  for (const int32_t number : numbers)
    if (number > 0 && number <= nodes) Add(dynamic_cast<TNodeSurface*>(NodeList->Items(number - 1)));
  if (Version >= TFileVersion::Create(1, 25)) FVisible = Stream.ReadAs<bool>();
}

// --- The toe join

std::unique_ptr<TBreakLine> TEdgeBreakLine::NewBreakLine() const { return std::make_unique<TEdgeBreakLine>(); }

double TEdgeBreakLine::Elevation(const TCoOrd& CoOrd) const {
  const TCoOrd a = Items(0)->CoOrd, b = Items(1)->CoOrd;
  // Needs two nodes at different plan positions. The distance from the first is never negative, so
  // the point should lie on the second node's side. With heights 10 and 20 and nodes 40 apart, a
  // point 10 away gives t 0.25 and 12.5; one 60 away carries the slope on to 25.
  const double t = a.Dist2D(CoOrd) / a.Dist2D(b);
  return a.z + t * (b.z - a.z);
}
