/*
 * Navigation, measures, editing, drawing, storage and exchange for a string of nodes are built
 * here on one linked node list. Most walks start at BaseData() and follow Next(); the segment from
 * the last node back to the first is no part of that chain, so code that needs it adds it after
 * looking at FClosed. NextNode and PreviousNode do that wrapping for the non-coincident searches
 * and the drag hook, while SegmentCount and SegmentNodes do it for GetSegment and the float
 * lengths. T2DLineNodeList puts x and y to use as distance and height, so it replaces the length,
 * slope and property methods and measures its positions from the first node's x.
 */
#include "geometry/ListNode3DLine.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"
#include "core/ValueListStrings.h"
#include "exchange/DXF.h"
#include "geometry/Edge.h"
#include "geometry/NodeFormats.h"
#include "geometry/PolyLine.h"
#include "render/GLBONodes.h"
#include "render/RenderOptionsLine.h"

// --- TClosestEdge ----------------------------------------------------------------

TCoOrdArray TClosestEdge::CoOrds() const {
  // A search that found no segment leaves Nodes empty, so the answer is an empty array and not a
  // pair.
  if (Nodes.size() < 2) return {};
  return {Nodes[0]->CoOrd, Nodes[1]->CoOrd};
}

bool TClosestEdge::NodesInArray(const std::vector<TNode3D*>& NodeArray) const {
  return std::all_of(NodeArray.begin(), NodeArray.end(),
                     [this](const TNode3D* node) { return std::find(Nodes.begin(), Nodes.end(), node) != Nodes.end(); });
}

// --- Construction and state ------------------------------------------------------

TListNode3DLine::TListNode3DLine() {
  // LinePaintOptions casts dynamically and answers nullptr for options of another kind, hence the
  // test before the type is set.
  if (TRenderOptionsLine* options = LinePaintOptions()) options->PaintType = ptLine;
  FClosed = false;
}

// The body runs before the base destructors, so the buffers go while the node list still exists.
TListNode3DLine::~TListNode3DLine() { glBuffersDestroy(); }

std::unique_ptr<TListData> TListNode3DLine::NewList() const { return std::make_unique<TListNode3DLine>(); }

// The new string starts open whatever this one is; a caller that wants the same Closed flag has to
// set it.
std::unique_ptr<TListNode3DLine> TListNode3DLine::CloneEmpty() const { return std::make_unique<TListNode3DLine>(); }

std::unique_ptr<TRenderOptions> TListNode3DLine::CreatePaintOptions() {
  return TRenderOptionsNode::Create<TRenderOptionsLine>(psCircle, 6);
}

TRenderOptionsLine* TListNode3DLine::LinePaintOptions() { return dynamic_cast<TRenderOptionsLine*>(PaintOptions()); }

// Each node is tested against its successor, not against the first node. With Spacing 1, nodes at
// x = 0, 0.9 and 1.8 still count as singular, although the ends are 1.8 apart.
bool TListNode3DLine::Singular(float Spacing) const {
  if (Count() <= 1) return true;
  for (const TNode3D* node = BaseData(); node && node->Next(); node = node->Next())
    if (!node->CoIncident(node->Next()->CoOrd, Spacing)) return false;
  return true;
}

// Equal x counts as not increasing: 0, 5, 5 answers True. The closing segment of a closed string
// is not looked at.
bool TListNode3DLine::CheckXNotIncreasing() const {
  for (const TNode3D* node = BaseData(); node && node->Next(); node = node->Next())
    if (node->CoOrd.x >= node->Next()->CoOrd.x) return true;
  return false;
}

// Nodes are paired by index, so the same shape run backwards, or a ring started at another node,
// normally does not match. The Closed flags are not compared.
bool TListNode3DLine::Coincident(const TListNode3DLine* Line) const {
  if (!Line || Line->Count() != Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!GetNode(i)->CoIncident(Line->GetNode(i)->CoOrd, 0.1)) return false;
  return true;
}

// --- Navigation --------------------------------------------------------------------

TNode3D* TListNode3DLine::NextNode(const TNode3D* Node) const {
  if (!Node) return nullptr;
  if (TNode3D* next = Node->Next()) return next;
  // The count test keeps the only node of a closed string from becoming its own successor.
  return FClosed && Count() > 1 ? BaseData() : nullptr;
}

TNode3D* TListNode3DLine::PreviousNode(const TNode3D* Node) const {
  if (!Node) return nullptr;
  if (TNode3D* previous = Node->Previous()) return previous;
  return FClosed && Count() > 1 ? FinalData() : nullptr;
}

TNode3D* TListNode3DLine::NextNonCoincident(const TNode3D* Node) const {
  if (!Node || Count() < 2) return nullptr;
  // Two things end the walk: nullptr at an open end, and arrival back at Node in a closed string.
  // Without the second test a ring whose nodes all coincide would be circled forever. The distance
  // is taken from Node itself, so a run of tiny steps is left once it has drifted far enough.
  for (TNode3D* node = NextNode(Node); node && node != Node; node = NextNode(node))
    if (!node->CoIncident(Node->CoOrd, 1e-4)) return node;
  return nullptr;
}

TNode3D* TListNode3DLine::PreviousNonCoincident(const TNode3D* Node) const {
  if (!Node || Count() < 2) return nullptr;
  for (TNode3D* node = PreviousNode(Node); node && node != Node; node = PreviousNode(node))
    if (!node->CoIncident(Node->CoOrd, 1e-4)) return node;
  return nullptr;
}

// --- Segments and measures ---------------------------------------------------------

int TListNode3DLine::SegmentCount() const {
  if (Count() < 2) return 0;
  // Two nodes make one segment even when closed, since the closing segment would only retrace it.
  // Three nodes make 3 segments closed and 2 open.
  if (Count() == 2) return 1;
  return FClosed ? Count() : Count() - 1;
}

std::vector<TNode3D*> TListNode3DLine::SegmentNodes(int SegmentIndex) const {
  // The last index passes this test for an open string too. Loops bounded by SegmentCount never
  // reach it there, as they stop at Count() - 2; other callers must check FClosed themselves.
  if (SegmentIndex < 0 || SegmentIndex >= Count() || Count() < 2) return {};
  if (SegmentIndex < Count() - 1) return {GetNode(SegmentIndex), GetNode(SegmentIndex + 1)};
  return {FinalData(), BaseData()};
}

TCoOrdArray TListNode3DLine::GetSegment(int SegmentIndex) const {
  const std::vector<TNode3D*> nodes = SegmentNodes(SegmentIndex);
  if (nodes.size() < 2) return {};
  return {nodes[0]->CoOrd, nodes[1]->CoOrd};
}

double TListNode3DLine::PlanLength() const {
  double length = 0;
  for (const TNode3D* node = BaseData(); node && node->Next(); node = node->Next())
    length += node->PlanDistance(node->Next()->CoOrd);
  // More than two nodes, as in SegmentCount, so that a closed pair is not measured there and back.
  // The plan triangle (0,0), (3,0), (3,4) gives 3 + 4 = 7 open and 12 closed.
  if (FClosed && Count() > 2) length += FinalData()->PlanDistance(BaseData()->CoOrd);
  return length;
}

double TListNode3DLine::SlopingLength() const {
  double length = 0;
  for (const TNode3D* node = BaseData(); node && node->Next(); node = node->Next())
    length += node->CoOrd.SlopingDistance(node->Next()->CoOrd);
  if (FClosed && Count() > 2) length += FinalData()->CoOrd.SlopingDistance(BaseData()->CoOrd);
  return length;
}

// Adds up in float over GetSegment, whereas PlanLength adds up in double over the nodes, so the
// last digits can differ. The profile line overrides PlanLength but not this method.
float TListNode3DLine::Length2D() const {
  float length = 0;
  for (int i = 0; i < SegmentCount(); ++i) length += TCoOrdArrayHelper::Length2D(GetSegment(i));
  return length;
}

float TListNode3DLine::Length3D() const {
  float length = 0;
  for (int i = 0; i < SegmentCount(); ++i) length += TCoOrdArrayHelper::Length3D(GetSegment(i));
  return length;
}

TLocationLimits TListNode3DLine::GetLimits() const {
  TLocationLimits limits;
  limits.Minimum.SetInfinity();
  limits.Maximum.SetNegInfinity();
  for (const TNode3D* node = BaseData(); node; node = node->Next()) {
    limits.Minimum.SetMin(node->CoOrd);
    limits.Maximum.SetMax(node->CoOrd);
  }
  return limits;
}

// --- Editing -----------------------------------------------------------------------

bool TListNode3DLine::AddLine(const TLine3D& Line, float Epsilon) {
  const TCoOrd start = Line.StartPoint(), end = Line.EndPoint();
  if (Count() == 0) {
    AddData(start);
    AddData(end);
    return true;
  }
  // The existing end node keeps its coordinate and only the far end of Line becomes a new node.
  // For a string from (0,0) to (10,0), a line from (20,0) to (10,0) fails the first three tests,
  // meets the last node with its end and so appends (20,0). A line that meets neither end leaves
  // the string unchanged.
  TNode3D* first = BaseData();
  TNode3D* last = FinalData();
  if (first->CoIncident(start, Epsilon)) {
    Insert(end, first);
    return true;
  }
  if (first->CoIncident(end, Epsilon)) {
    Insert(start, first);
    return true;
  }
  if (last->CoIncident(start, Epsilon)) {
    AddData(end);
    return true;
  }
  if (last->CoIncident(end, Epsilon)) {
    AddData(start);
    return true;
  }
  return false;
}

bool TListNode3DLine::AddEdge(const TTwoDEdge& Edge) { return AddLine(Edge.Line3D(), 0.1f); }

// The points are added to whatever nodes the string already has; nothing is cleared first.
void TListNode3DLine::CopyPolyLine(const TPolyLine& PolyLine) {
  for (const TCoOrd& p : PolyLine) Add(p);
}

void TListNode3DLine::CloseCoincident(float Epsilon) {
  if (Count() < 3) return;
  // The whole coordinate is copied, elevation included. The node stays in the list and FClosed is
  // not touched.
  if (FinalData()->CoIncident(BaseData()->CoOrd, Epsilon)) FinalData()->CoOrd = BaseData()->CoOrd;
}

void TListNode3DLine::RemoveCoincidentNodes(double Spacing) {
  for (int i = 0; i < Count(); ++i) {
    const TNode3D* node = GetNode(i);
    // The successor's index stays: the node after a freed one moves into it.
    const int j = i + 1 < Count() ? i + 1 : (FClosed ? 0 : -1);
    // Count() is read again on each pass because every deletion shortens the list. All candidates
    // are measured from the same node: with Spacing 1 and x = 0, 0.5, 0.8, 3, node 0 frees 0.5,
    // then 0.8 which moved into index 1, and stops at 3. The identity test guards the wrapped
    // index 0, which can come to mean the node itself.
    while (Count() > 2 && j >= 0 && j < Count() && GetNode(j) != node && node->CoIncident(GetNode(j)->CoOrd, Spacing))
      DeleteIndexAndFree(j);
  }
}

void TListNode3DLine::ReverseOrder() { ReverseList(); }

void TListNode3DLine::SetSlope(double Slope, TNode3D* BaseNode) {
  // Both loops work outwards from BaseNode, because each new elevation is computed from the
  // neighbour just set. A positive Slope raises both sides: with base z 5, Slope 0.1 and following
  // plan distances of 10 and 20, the next nodes get 6 and 8. The closing segment is not graded.
  if (Count() == 0 || !BaseNode) return;
  for (TNode3D* x = BaseNode; x->Previous(); x = x->Previous())
    x->Previous()->CoOrd.z = x->CoOrd.z + x->PlanDistance(x->Previous()->CoOrd) * Slope;
  for (TNode3D* x = BaseNode; x->Next(); x = x->Next())
    x->Next()->CoOrd.z = x->CoOrd.z + x->PlanDistance(x->Next()->CoOrd) * Slope;
  // The elevations were written straight into the nodes, so the drawing data has to be reset here.
  glResetData();
}

// --- Overrides of the node list ----------------------------------------------------

bool TListNode3DLine::Supports(TDataListFunction Value) const {
  return Value == dlfViewInsert || TListNode3D::Supports(Value);
}

std::vector<TData*> TListNode3DLine::glAddData() {
  // A node appended to a closed string comes between the last and the first, so these two are its
  // neighbours.
  if (FClosed && Count() > 0 && BaseData() != FinalData()) return {FinalData(), BaseData()};
  return {};
}

std::vector<TData*> TListNode3DLine::glDragData(TDataVisual* Data) {
  auto* node = dynamic_cast<TNode3D*>(Data);
  if (!node) return {};
  // Either neighbour is nullptr at an open end, so the receiver must allow for empty entries. In a
  // closed pair both neighbours are the same node.
  return {PreviousNode(node), node, NextNode(node)};
}

std::vector<TData*> TListNode3DLine::glInsertData(TDataVisual* Data) {
  auto* node = dynamic_cast<TNode3D*>(Data);
  if (!node) return {};
  if (node->Next()) return {node, node->Next()};
  // The last node has no successor: a closed string offers its first node, an open one the node
  // before, which is nullptr when the string has a single node.
  return {node, FClosed ? static_cast<TNode3D*>(BaseData()) : node->Previous()};
}

void TListNode3DLine::SetProperties(TValueListStrings& Editor) {
  // Called first so that the measured rows stand above those of the base class; being virtual, it
  // lets the profile line supply its own set.
  SetPropertiesReadOnly(&Editor);
  TListNode3D::SetProperties(Editor);
}

void TListNode3DLine::RenderVertices(TGLBONodes& Buffer) {
  if (FClosed)
    Buffer.RenderLineLoop();
  else
    Buffer.RenderLineStrip();
  TListNode3D::RenderVertices(Buffer);
}

void TListNode3DLine::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  // The flag follows the node data in the stream, so reading and writing must both let the base
  // class go first.
  TListNode3D::StreamData(Action, Version, Stream, UpdateUI);
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<uint8_t>(FClosed ? 1 : 0));
    return;
  }
  const auto closed = Stream.ReadAs<uint8_t>();
  // Files hold 0 or 1; any other byte is damage, not a third state.
  if (closed > 1) throw EReadError(QStringLiteral("The stored closed flag of a string is not valid (%1).").arg(closed));
  // Set only after the byte has been checked: a refused value leaves the flag as it was, though
  // the nodes have been read by then.
  FClosed = closed == 1;
  // A node off the plan (NaN or beyond the coordinate range) is damage, as
  // in a surface's nodes: lengths, areas, point tests and the triangles a
  // string is laid on would all be worked out from it.
  RefuseStoredCoOrdsOutOfRange();
}

// --- Exchange ----------------------------------------------------------------------

namespace ListNode3DLineText {
// Add answers the index of the new row, which is then used to lock that row. The profile line
// shares this helper.
void AddReadOnlyRow(TValueListStrings& Editor, const QString& Key, double Value) {
  const int row = Editor.Add(Key, PropertyFloatText(Value));
  Editor.ItemProp(row).ReadOnly = true;
}
}  // namespace ListNode3DLineText

void TListNode3DLine::SetPropertiesReadOnly(TValueListStrings* Editor) {
  if (!Editor) return;
  ListNode3DLineText::AddReadOnlyRow(*Editor, QStringLiteral("Horizontal Length"), PlanLength());
  ListNode3DLineText::AddReadOnlyRow(*Editor, QStringLiteral("Sloping Length"), SlopingLength());
  if (FClosed && Count() > 2) ListNode3DLineText::AddReadOnlyRow(*Editor, QStringLiteral("Plan Area"), Area2D());
}

void TListNode3DLine::WriteDXF(const QString& Layer, TTextFile& File) {
  (void)Layer;
  if (Count() < 2) return;
  // DXF is a sequence of line pairs, a group code followed by its value; writing both together
  // keeps the file in step.
  const auto pair = [&File](const char* Code, const QString& Value) {
    File.WriteLine(QLatin1String(Code));
    File.WriteLine(Value);
  };
  const QString layer = QLatin1String(DXFLayers::Strings);
  pair("0", QStringLiteral("POLYLINE"));
  pair("100", QStringLiteral("AcDbEntity"));
  pair("8", layer);
  pair("100", QStringLiteral("AcDb3dPolyline"));
  // Group 66 announces that VERTEX entities follow, which is why the list must end with SEQEND.
  // The zero point after it is a placeholder that the format expects in a POLYLINE; the real
  // coordinates come with the vertices.
  pair("66", QStringLiteral("1"));
  pair("10", QStringLiteral("0.0"));
  pair("20", QStringLiteral("0.0"));
  pair("30", QStringLiteral("0.0"));
  // 8: a 3D polyline; 1 added: closed. A closed string does not repeat its
  // first node, so without the flag the closing segment would be lost.
  pair("70", FClosed ? QStringLiteral("9") : QStringLiteral("8"));
  for (const TNode3D* node = BaseData(); node; node = node->Next()) {
    pair("0", QStringLiteral("VERTEX"));
    pair("100", QStringLiteral("AcDbEntity"));
    pair("8", layer);
    pair("100", QStringLiteral("AcDbVertex"));
    pair("100", QStringLiteral("AcDb3dPolylineVertex"));
    node->CoOrd.WriteDXF(File);
  }
  pair("0", QStringLiteral("SEQEND"));
}

// The layer name passed here is ignored by this class's WriteDXF, but an override receives it.
void TListNode3DLine::ExportDXF(TDXF& DXF) { WriteDXF(QStringLiteral("Line"), DXF.DXF); }

QString TListNode3DLine::XMLCoOrds() const {
  if (Count() == 0) return QString();
  QStringList texts;
  for (const TNode3D* node = BaseData(); node; node = node->Next()) texts += node->XMLCoOrd();
  // LandXML rings close on their first point.
  if (FClosed && Count() > 1) texts += BaseData()->XMLCoOrd();
  return texts.join(QLatin1Char(' '));
}

std::vector<TXMLAttribute> TListNode3DLine::XMLLandAttributesBoundary() const {
  return {TXMLAttribute::Create(QStringLiteral("bndType"), QStringLiteral("outer")),
          TXMLAttribute::Create(QStringLiteral("edgeTrim"), QStringLiteral("true"))};
}

void TListNode3DLine::XMLWriteBoundary(TXMLVesk& XML) {
  XML.NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Boundary"), XMLLandAttributesBoundary()));
  // Once the element is open it must be closed even if the point list fails. A second failure
  // while closing is swallowed so that the caller sees the first one. The normal close stands
  // outside the try block, so an error there does not lead to a second attempt.
  try {
    XML.NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("PntList3D"), XMLCoOrds()));
  } catch (...) {
    try {
      XML.NodeWrite(wsFin, TXMLNode());
    } catch (...) {
    }
    throw;
  }
  XML.NodeWrite(wsFin, TXMLNode());
}

// --- Subclasses --------------------------------------------------------------------

std::unique_ptr<TListData> TNodeListLine::NewList() const { return std::make_unique<TNodeListLine>(); }

TNodeListArea::TNodeListArea() { SetClosed(true); }

std::unique_ptr<TListData> TNodeListArea::NewList() const { return std::make_unique<TNodeListArea>(); }

std::unique_ptr<TListData> T2DLineNodeList::NewList() const { return std::make_unique<T2DLineNodeList>(); }

// Nodes made for a profile are T2DNode and get their parent before they are handed to the caller.
std::unique_ptr<TData> T2DLineNodeList::NewData() {
  auto node = std::make_unique<T2DNode>();
  node->SetParent(this);
  return node;
}

void T2DLineNodeList::InitialiseDataFormats() { SetDataFormats(std::make_unique<T2DNodeDataFormats>()); }

QStringList T2DLineNodeList::FieldHeadings() const { return {QStringLiteral("x"), QStringLiteral("y")}; }

// Only the end nodes count and the sign is kept: x = 0, 10, 4 gives 4, not 16, and a last node
// left of the first gives a negative length.
double T2DLineNodeList::PlanLength() const {
  if (Count() < 2) return 0;
  return FinalData()->CoOrd.x - BaseData()->CoOrd.x;
}

// Works like the base version, but with y as the height and the absolute x difference as the
// distance, so a positive Slope rises on both sides. From a base node (10, 2) with Slope 0.5, a
// previous node at x = 0 gets y 7 and a next node at x = 14 gets y 4.
void T2DLineNodeList::SetSlope(double Slope, TNode3D* BaseNode) {
  if (Count() == 0 || !BaseNode) return;
  for (TNode3D* x = BaseNode; x->Previous(); x = x->Previous())
    x->Previous()->CoOrd.y = x->CoOrd.y + std::abs(x->CoOrd.x - x->Previous()->CoOrd.x) * Slope;
  for (TNode3D* x = BaseNode; x->Next(); x = x->Next())
    x->Next()->CoOrd.y = x->CoOrd.y + std::abs(x->Next()->CoOrd.x - x->CoOrd.x) * Slope;
  glResetData();
}

void T2DLineNodeList::SetPropertiesReadOnly(TValueListStrings* Editor) {
  if (!Editor) return;
  ListNode3DLineText::AddReadOnlyRow(*Editor, QStringLiteral("Horizontal Length"), PlanLength());
}

double T2DLineNodeList::Chainage(const TNode3D* Data) const {
  if (Count() == 0 || !Data) return 0;
  return Data->CoOrd.x - BaseData()->CoOrd.x;
}

double T2DLineNodeList::Chainage(double Elevation) const {
  for (const TNode3D* a = BaseData(); a && a->Next(); a = a->Next()) {
    const TNode3D* b = a->Next();
    // The first segment from the front that fits wins; a falling segment cannot satisfy both
    // comparisons. Between (0, 1) and (10, 3), Elevation 2 gives 0 + 10 * 1 / 2 = 5.
    if (a->CoOrd.y <= Elevation && Elevation <= b->CoOrd.y) {
      // A level segment answers its start, as the interpolation below would divide by a difference
      // of about zero.
      if (SameValue(a->CoOrd.y, b->CoOrd.y)) return a->CoOrd.x;
      return a->CoOrd.x + (b->CoOrd.x - a->CoOrd.x) * (Elevation - a->CoOrd.y) / (b->CoOrd.y - a->CoOrd.y);
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double T2DLineNodeList::Elevation(double Chainage) const {
  if (Count() == 0) return std::numeric_limits<double>::quiet_NaN();
  if (Count() == 1) return BaseData()->CoOrd.y;
  const TNode3D* a = nullptr;
  const TNode3D* b = nullptr;
  // At least two nodes are certain from here on, so the last node has a predecessor. The search
  // below counts on x rising from node to node; CheckXNotIncreasing tells when it does not. A
  // chainage exactly on an inner node takes the segment that ends there.
  if (Chainage > this->Chainage(FinalData())) {
    a = FinalData()->Previous();
    b = FinalData();
  } else {
    for (const TNode3D* node = BaseData(); node->Next(); node = node->Next())
      if (this->Chainage(node) <= Chainage && Chainage <= this->Chainage(node->Next())) {
        a = node;
        b = node->Next();
        break;
      }
    // Before the first node the profile runs on along its first segment, as
    // it does beyond the last along its last.
    if (!a) {
      a = BaseData();
      b = BaseData()->Next();
    }
  }
  // One formula serves inside and beyond the ends. For nodes (100, 5) and (110, 7) the gradient is
  // 0.2, so chainage 15 gives 5 + 0.2 * 15 = 8 and chainage -5 gives 4.
  return a->CoOrd.y + (b->CoOrd.y - a->CoOrd.y) / (b->CoOrd.x - a->CoOrd.x) * (Chainage - this->Chainage(a));
}

// Uses the straight line through the two given nodes, which need not be neighbours, and extends it
// past both without a range check. Both differences are taken start minus end, so the signs
// cancel. Chainage counts from this profile's first node, so the nodes must use the same x origin,
// and their x values must differ.
double T2DLineNodeList::Elevation(double Chainage, const TNode3D& StartNode, const TNode3D& EndNode) const {
  return StartNode.CoOrd.y + (StartNode.CoOrd.y - EndNode.CoOrd.y) / (StartNode.CoOrd.x - EndNode.CoOrd.x) *
                                 (Chainage - this->Chainage(&StartNode));
}

// --- Arrays of strings -------------------------------------------------------------

void TListNode3DLineArrayHelper::FreeAndClear(std::vector<TListNode3DLine*>& Lines) {
  // The array is treated as the owner of its strings, so pointers to them held elsewhere dangle
  // afterwards. Deleting a null entry does nothing.
  for (TListNode3DLine* line : Lines) delete line;
  Lines.clear();
}

bool TListNode3DLineArrayHelper::PointInArea(const std::vector<TListNode3DLine*>& Lines, const TCoOrd& CoOrd) {
  int in = 0;
  for (const TListNode3DLine* line : Lines)
    if (line && line->PointInArea(CoOrd) == ieIn) ++in;
  // A point within an outer ring and its hole is counted twice and lies outside; on an island in
  // that hole it is counted three times and lies inside.
  return (in & 1) != 0;
}
