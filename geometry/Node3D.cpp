/*
 * Extends the node with the elements that share it, the data of a deposition run, and its text,
 * XML and stream forms. Nodes and containers point at each other without owning: a dying node has
 * its elements blank their slots for it, and a container drops itself from a node it replaces. Run
 * data is made on first access, reset to the current z before a run, and then updated as higher
 * elevations arrive, with the preceding result kept beside the latest. Normals and connection
 * tests are answered by asking the elements in turn. The array helpers at the end treat a run of
 * nodes as an edge or a line.
 */
#include "geometry/Node3D.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/TextHelpers.h"
#include "core/Vars.h"
#include "core/XMLVesk.h"

static_assert(sizeof(TNode3D) <= 120, "the 3D node grew");

// --- TNodeDepositionData -----------------------------------------------------------

void TNodeDepositionData::Reset(double AElevation) {
  // Starts both records at the node's elevation, so a comparison between them finds no movement
  // yet. BoundaryConnections is not touched here.
  SqrDistance = 0;
  FrontSourceNode = nullptr;
  Elevation = AElevation;
  FinalData.Reset(AElevation);
  PreviousData.Reset(AElevation);
  SecondaryNodes.clear();
  ProcessorNode = nullptr;
}

void TNodeDepositionData::RemoveEdgeConnection(const TNode3D* Node) {
  const auto found = std::find(BoundaryConnections.begin(), BoundaryConnections.end(), Node);
  // Removes the first match; a node that is not connected leaves the list as it was.
  if (found != BoundaryConnections.end()) BoundaryConnections.erase(found);
}

// --- TNode3D: elements --------------------------------------------------------------

TNode3D::TNode3D() = default;

// The constructor and destructor are defined here because the block owns a TNodeDepositionData
// through a unique_ptr, which needs the complete type to delete it. Node.h merely declares that
// type.
TNodeExtra::TNodeExtra() = default;

TNodeExtra::~TNodeExtra() = default;

TNode3D::~TNode3D() {
  // Run data goes first, while this is still a whole 3D node; the block itself is freed later by
  // the base destructor.
  if (TNodeExtra* extra = ExtraIfAny()) extra->RunData.reset();
  // The elements outlive the node and hold plain pointers to it, so they must blank them now.
  // ForgetNode does not alter Elements, which keeps this loop valid.
  for (TNodeContainer* element : Elements)
    if (element) element->ForgetNode(this);
}

bool TNode3D::HasElement(const TNodeContainer* Element) const {
  return std::find(Elements.begin(), Elements.end(), Element) != Elements.end();
}

bool TNode3D::Connected(const TNode3D* Node) const {
  // A node in an element counts as connected to itself. A nullptr Node gives false, since HasNode
  // rejects it.
  for (const TNodeContainer* element : Elements)
    if (element && element->HasNode(Node)) return true;
  return false;
}

bool TNode3D::HasElementCoOrds(std::span<const TCoOrd> CoOrds) const {
  // One single element must hold all the coordinates; matches spread over two elements do not
  // count. An empty list is satisfied by the first element that is not nullptr.
  for (const TNodeContainer* element : Elements)
    if (element && element->HasNodeCoOrds(CoOrds)) return true;
  return false;
}

void TNode3D::MarkElements() {
  for (TNodeContainer* element : Elements)
    if (element) element->Marked = true;
}

// --- TNode3D: run data --------------------------------------------------------------

TNodeDepositionData& TNode3D::RunData() {
  std::unique_ptr<TNodeDepositionData>& run = Extra().RunData;
  // The two records are initialised once, on creation, so later calls return the data as the run
  // left it.
  if (!run) {
    run = std::make_unique<TNodeDepositionData>();
    run->FinalData.Initialise();
    run->PreviousData.Initialise();
  }
  return *run;
}

// Reading through a const node can therefore allocate the run data too.
const TNodeDepositionData& TNode3D::RunData() const { return const_cast<TNode3D*>(this)->RunData(); }

void TNode3D::InitialiseRunData() {
  RunState = rsNone;
  OnOuterBoundary = false;
  // Takes z as the pre-run elevation, so z must be settled before this call. ResetPreRunElevation
  // later returns to this value.
  RunData().Reset(CoOrd.z);
}

void TNode3D::SetDepositionData(const TChainageElevationData& Data) {
  TNodeDepositionData& run = RunData();
  CoOrd.z = Data.Elevation;
  // PreviousData must take the old result before the next line overwrites it.
  run.PreviousData.Assign(run.FinalData);
  run.FinalData.Assign(Data);
}

bool TNode3D::UpdateRunData(const TChainageElevationData& Data) {
  // Deposition can only raise a node here. With z at 10, an elevation of 10 is refused and 10.2
  // accepted. Written as a negated comparison, the test also refuses a node whose z is NaN.
  if (std::isnan(Data.Elevation) || !(Data.Elevation > CoOrd.z)) return false;
  SetDepositionData(Data);
  return true;
}

void TNode3D::ResetPreRunElevation() {
  TNodeDepositionData& run = RunData();
  CoOrd.z = run.Elevation;
  // Just the elevation of the final record goes back; its other fields and PreviousData stay as
  // they are.
  run.FinalData.Elevation = run.Elevation;
}

// The status says where the node lies relative to Elevation, not the reverse: a node at 5 asked
// about 3 is elsAbove.
TElevStatus TNode3D::ElevStatus(double Elevation) const {
  if (std::isnan(CoOrd.z)) return elsNan;
  if (Elevation < CoOrd.z) return elsAbove;
  if (Elevation > CoOrd.z) return elsBelow;
  return elsEqual;
}

// --- TNode3D: geometry --------------------------------------------------------------

double TNode3D::JoinDistance(int Dimensions, const TCoOrd& JoinCoOrd) const {
  double sum = 0;
  // More than three dimensions count as three, and zero or fewer give a distance of 0.
  for (int axis = 0; axis < std::min(Dimensions, 3); ++axis) {
    const double d = JoinCoOrd[axis] - CoOrd[axis];
    sum += d * d;
  }
  return std::sqrt(sum);
}

double TNode3D::JoinDistance(int Dimensions, const TNode3D* Node) const {
  return Node ? JoinDistance(Dimensions, Node->CoOrd) : 0;
}

// Intersects the circle of radius Dist around the node with the endless plan line through the two
// coordinates, giving no points or two. The coordinates must differ in plan, as the interpolation
// at the end divides by their separation.
std::vector<TCoOrd> TNode3D::CoOrdDistanceFromLine(double Dist, const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) const {
  std::vector<TCoOrd> points;
  // A vertical line has no finite slope, so it is solved by Pythagoras: a node at (0, 0), the line
  // x = 3 and Dist 5 give h = 4 and the points (3, 4) and (3, -4).
  const bool vertical = SameValue(CoOrd1.x, CoOrd2.x);
  if (vertical) {
    const double d = CoOrd.x - CoOrd1.x;
    // The line lies out of reach. When Dist equals the offset, h is 0 and the same point is
    // returned twice.
    if (Dist < std::fabs(d)) return points;
    const double h = std::sqrt(Dist * Dist - d * d);
    points = {TCoOrd(CoOrd1.x, CoOrd.y + h, 0), TCoOrd(CoOrd2.x, CoOrd.y - h, 0)};
  } else if (SameValue(CoOrd1.y, CoOrd2.y)) {
    const double d = CoOrd.y - CoOrd1.y;
    if (Dist < std::fabs(d)) return points;
    const double h = std::sqrt(Dist * Dist - d * d);
    points = {TCoOrd(CoOrd.x + h, CoOrd1.y, 0), TCoOrd(CoOrd.x - h, CoOrd1.y, 0)};
  } else {
    // Putting y = m x + c into the circle gives a x² + b x + k = 0. For a node at (0, 0), the line
    // y = x and Dist² = 2: a = 2, b = 0, k = -2, the discriminant is 16 and x is -1 or 1.
    const double m = (CoOrd1.y - CoOrd2.y) / (CoOrd1.x - CoOrd2.x);
    const double c = CoOrd1.y - m * CoOrd1.x;
    const double yc = CoOrd.y - c;
    const double a = 1 + m * m;
    const double b = -2 * (m * yc + CoOrd.x);
    const double k = CoOrd.x * CoOrd.x + yc * yc - Dist * Dist;
    const double discriminant = b * b - 4 * a * k;
    if (discriminant < 0) return points;
    const double root = std::sqrt(discriminant);
    // The smaller x comes first here, whereas the horizontal case above lists the larger x first,
    // so callers cannot rely on one order.
    for (double x : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) points.emplace_back(x, m * x + c, 0);
  }
  for (TCoOrd& point : points) {
    // t is the position along the line, 0 at CoOrd1 and 1 at CoOrd2, measured in y when x does not
    // vary. It is not limited to that range: with z running from 0 to 10, t = 1.5 gives 15.
    const double t =
        vertical ? (point.y - CoOrd1.y) / (CoOrd2.y - CoOrd1.y) : (point.x - CoOrd1.x) / (CoOrd2.x - CoOrd1.x);
    point.z = CoOrd1.z + t * (CoOrd2.z - CoOrd1.z);
  }
  return points;
}

TVector3 TNode3D::Normal(int ValueIndex) const {
  // A node in no element has no surface to follow and faces straight up.
  if (Elements.empty()) return {0, 0, 1};
  TVector3 sum;
  for (const TNodeContainer* element : Elements)
    if (element) sum = sum + element->Normal(ValueIndex);
  // Normalising the sum gives the shared direction: (0, 0, 1) and (1, 0, 0) add to (1, 0, 1),
  // which becomes about (0.707, 0, 0.707).
  return sum.Normalise();
}

TNormalColour TNode3D::glGetNormalColours(int ValueIndex, const TIntervalShading* IntervalData) const {
  const TVector3 normal = Normal(ValueIndex);
  const TColorVesk colour = TColorVesk::Create(ColourVertex(ValueIndex, IntervalData), 255);
  return TNormalColour::Create(normal.ToCoOrd(), colour.Vector());
}

// --- TNode3D: text forms ------------------------------------------------------------

namespace Node3DText {

QString Fixed(double Value, const TFormatSettings& Settings) { return FormatFixed(Value, 4, Settings); }

QString Join(const TCoOrd& CoOrd, int Count, QChar Separator, const TFormatSettings& Settings) {
  QString text = Fixed(CoOrd.x, Settings) + Separator + Fixed(CoOrd.y, Settings);
  // Any Count other than 3 leaves z out.
  if (Count == 3) text += Separator + Fixed(CoOrd.z, Settings);
  return text;
}

}  // namespace Node3DText

QString TNode3D::ASCIIText() const {
  return Node3DText::Join(CoOrd, 3, QLatin1Char('\t'), InvariantFormatSettings());
}

// Uses the current format settings, while ASCIIText and CSVText use the invariant ones. In CSV a
// decimal comma would be mistaken for the separator.
QString TNode3D::GetText() const { return Node3DText::Join(CoOrd, 3, QLatin1Char('\t'), FormatSettings()); }

QString TNode3D::CSVText() const { return Node3DText::Join(CoOrd, 3, QLatin1Char(','), InvariantFormatSettings()); }

QString TNode3D::ClipboardString() const { return GetText() + QStringLiteral("\r\n"); }

QStringList TNode3D::PrintText() const { return {FloatToStr(CoOrd.x), FloatToStr(CoOrd.y), FloatToStr(CoOrd.z)}; }

TUndoPtr TNode3D::ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) {
  // Comes before the coordinate is written, so that an undo made here can still see the old
  // values.
  TUndoPtr undo = TNode::ClipboardPaste(GetUndo, Text, OnUndo);
  // Every number is read and checked before any is stored: a pasted line is
  // held to the range a typed coordinate is, and a refused one changes nothing.
  double values[3];
  int read = 0;
  for (; read < 3; ++read) {
    values[read] = ExtractFloat(Text);
    // A NaN ends the reading without an error: if two numbers are found, x and y are set and z
    // keeps its value.
    if (std::isnan(values[read])) break;
    if (!CoOrdValueInRange(values[read])) throw EConvertError(CoOrdOutOfRangeText(values[read]));
  }
  for (int axis = 0; axis < read; ++axis) CoOrd[axis] = values[axis];
  return undo;
}

QString TNode3D::XMLCoOrd() const {
  const TFormatSettings& settings = InvariantFormatSettings();
  const QString pattern = QStringLiteral("###0.000");
  // y is written before x: the node (1, 2, 3) becomes "2.000 1.000 3.000".
  return FormatFloat(pattern, CoOrd.y, settings) + QLatin1Char(' ') + FormatFloat(pattern, CoOrd.x, settings) +
         QLatin1Char(' ') + FormatFloat(pattern, CoOrd.z, settings);
}

void TNode3D::XMLWrite(TXMLVesk& XML) const {
  XML.NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("P"),
                                        {TXMLAttribute::Create(QStringLiteral("id"), QString::number(DataPos()))},
                                        XMLCoOrd()));
}

void TNode3D::AssignTo(IData* Data) {
  TNode::AssignTo(Data);
  if (auto* node = dynamic_cast<TNode3D*>(Data)) {
    // Empty texts are copied as well and clear those of the target. Selection flags, elements and
    // run data are not copied.
    node->Tag = Tag;
    node->Code = Code;
  }
}

void TNode3D::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  TNode::StreamData(Action, Version, Stream);
  // The texts are not real QString members, so they pass through locals and are stored back after
  // a read. Tag precedes Code in the stream, and that order must stay. Reading two empty texts
  // into a node without labels creates none.
  QString tag = Tag, code = Code;
  StreamString(Action, Version, Stream, tag);
  if (Action == rwRead) Tag = tag;
  StreamString(Action, Version, Stream, code);
  if (Action == rwRead) Code = code;
}

// --- T2DNode ------------------------------------------------------------------------

QString T2DNode::ASCIIText() const {
  return Node3DText::Join(CoOrd, 2, QLatin1Char('\t'), InvariantFormatSettings());
}

QString T2DNode::CSVText() const { return Node3DText::Join(CoOrd, 2, QLatin1Char(','), InvariantFormatSettings()); }

QString T2DNode::ClipboardString() const {
  // The extra tab leaves an empty third field, so the line has as many columns as that of a 3D
  // node.
  return Node3DText::Join(CoOrd, 2, QLatin1Char('\t'), FormatSettings()) + QStringLiteral("\t\r\n");
}

// --- TNodeContainer -----------------------------------------------------------------

TNode3D* TNodeContainer::GetNode(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FNodes.size())) return nullptr;
  return FNodes[static_cast<size_t>(Index)];
}

void TNodeContainer::SetNode(int Index, TNode3D* Node) {
  if (Index < 0) return;
  if (Index >= static_cast<int>(FNodes.size())) {
    // Slots skipped over are filled with nullptr: setting index 5 in a container of three gives
    // six slots, with 3 and 4 empty.
    FNodes.resize(static_cast<size_t>(Index) + 1, nullptr);
    FNodeCount = static_cast<int>(FNodes.size());
  } else if (TNode3D* held = FNodes[static_cast<size_t>(Index)]) {
    // The replaced node must stop listing this container. The Elements of the new node are not
    // changed here.
    held->RemoveElement(this);
  }
  FNodes[static_cast<size_t>(Index)] = Node;
}

// Straight up, whatever the value index.
TVector3 TNodeContainer::Normal(int) const { return {0, 0, 1}; }

bool TNodeContainer::HasNode(const TNode3D* Node) const {
  // Empty slots hold nullptr, so without the first test a search for nullptr would succeed.
  return Node && std::find(FNodes.begin(), FNodes.end(), Node) != FNodes.end();
}

bool TNodeContainer::HasNodeCoOrd(const TCoOrd& CoOrd) const {
  for (const TNode3D* node : FNodes)
    if (node && node->CoIncident(CoOrd, 1e-4)) return true;
  return false;
}

bool TNodeContainer::HasNodeCoOrds(std::span<const TCoOrd> CoOrds) const {
  // Order does not matter, and two coordinates may match the same node. An empty list gives true.
  return std::all_of(CoOrds.begin(), CoOrds.end(), [this](const TCoOrd& c) { return HasNodeCoOrd(c); });
}

void TNodeContainer::ForgetNode(const TNode3D* Node) {
  for (TNode3D*& slot : FNodes)
    if (slot == Node) slot = nullptr;
}

// --- TNode3DArrayHelper -------------------------------------------------------------

TNode3D* TNode3DArrayHelper::First(std::span<TNode3D* const> Nodes) { return Nodes.empty() ? nullptr : Nodes.front(); }

TNode3D* TNode3DArrayHelper::Last(std::span<TNode3D* const> Nodes) { return Nodes.empty() ? nullptr : Nodes.back(); }

// Uses the first and last node and ignores those between. Ratio is not clamped: from (0, 0, 0) to
// (10, 0, 4), 0.25 gives (2.5, 0, 1), and values outside 0 to 1 run past the ends.
TCoOrd TNode3DArrayHelper::CoOrdAtRatio(std::span<TNode3D* const> Nodes, double Ratio) {
  if (Nodes.empty()) return TCoOrd::Invalid();
  const TCoOrd first = Nodes.front()->CoOrd, last = Nodes.back()->CoOrd;
  return first + Ratio * (last - first);
}

double TNode3DArrayHelper::ElevationRatio(std::span<TNode3D* const> Nodes, double Elevation) {
  if (Nodes.empty()) return std::numeric_limits<double>::quiet_NaN();
  const double first = Nodes.front()->CoOrd.z, last = Nodes.back()->CoOrd.z;
  // A level line has no unique ratio, so the middle is returned instead of dividing by zero.
  // Otherwise, from 10 to 20, an elevation of 12.5 gives 0.25 and 25 gives 1.5.
  if (IsZero(last - first)) return 0.5;
  return (Elevation - first) / (last - first);
}

// Drops a perpendicular onto the endless line through nodes Index and Index + 1, both of which
// must exist. The result has z 0 and may lie beyond the segment: for (0, 0) to (10, 0), the point
// (12, 3) gives (12, 0).
TCoOrd TNode3DArrayHelper::ClosestPlanPoint(std::span<TNode3D* const> Nodes, const TCoOrd& CoOrd, int Index) {
  const TCoOrd a = Nodes[static_cast<size_t>(Index)]->CoOrd.ZeroZ();
  const TCoOrd b = Nodes[static_cast<size_t>(Index) + 1]->CoOrd.ZeroZ();
  const TVector3 u = TVector3::Create(a, b).Normalise();
  const double t = u.DotProduct(TVector3::Create(a, CoOrd.ZeroZ()));
  return a + t * u;
}

bool TNode3DArrayHelper::SameEdge(std::span<TNode3D* const> Nodes, std::span<TNode3D* const> Edge) {
  if (Nodes.size() != 2 || Edge.size() != 2) return false;
  // An edge is the same in either direction.
  return (Nodes[0] == Edge[0] && Nodes[1] == Edge[1]) || (Nodes[0] == Edge[1] && Nodes[1] == Edge[0]);
}

TElevStatus TNode3DArrayHelper::ElevStatus(std::span<TNode3D* const> Nodes, double Elevation) {
  TElevStatus state = elsNone;
  for (const TNode3D* node : Nodes) {
    // A NaN node decides only while no other status is held: one that
    // follows above or below is passed over.
    if (state == elsNan) break;
    const TElevStatus status = node->ElevStatus(Elevation);
    switch (state) {
      case elsNone:
      // Equal gives way to whatever follows, while a later equal does not change above or below.
      // At elevation 5, nodes at 5, 7 and 3 go through equal and above to span, which then stays.
      // No nodes leave elsNone.
      case elsEqual: state = status; break;
      case elsAbove:
        if (status == elsBelow) state = elsSpan;
        break;
      case elsBelow:
        if (status == elsAbove) state = elsSpan;
        break;
      default: break;
    }
  }
  return state;
}
