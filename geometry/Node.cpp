/*
 * Holds a node's coordinate and extra values, and keeps its labels, selection bytes and remembered
 * elevations in a side block allocated on first use. Code, Tag and Selected take no room of their
 * own: they reach the block through the link at their own address, so reading them on a bare node
 * yields shared empty objects and allocates nothing. Value access treats index -1 as z and passes
 * other indexes to the value array, with the shading, activity tests and export built on top.
 * Undo, copying and streaming work on the node directly, and the destructor frees the block.
 */
#include "geometry/Node.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "core/IntervalShading.h"
#include "core/ValueListStrings.h"
#include "exchange/DXF.h"
#include "geometry/NodeUndo.h"
#include "render/RenderOptions.h"

// Every node of a terrain: its values and its labels take a word each.
static_assert(sizeof(TNode) <= 96, "the node grew");

// --- TNodeElevationChangeData ------------------------------------------------------

void TNodeElevationChangeData::SetMaxElevation(double Value) {
  // The larger elevation wins, but the change is marked even if the stored one stays: with 3
  // stored, a Value of 2 stores 3 again and sets Changed.
  if (!std::isnan(FChangeElevation) && FChangeElevation > Value) Value = FChangeElevation;
  SetChangeElevation(Value);
}

void TNodeElevationChangeData::SetMinElevation(double Value) {
  if (!std::isnan(FChangeElevation) && FChangeElevation < Value) Value = FChangeElevation;
  SetChangeElevation(Value);
}

// --- Labels held in the block of rarely used data ----------------------------------

TNodeLabels* TNodeExtraLink::Labels(bool Create) {
  // Without Create a missing block stays missing, so clearing a label on a bare node costs no
  // memory. With Create both the block and the labels exist on return and the result is not
  // nullptr.
  if (!FExtra) {
    if (!Create) return nullptr;
    FExtra = new TNodeExtra;
  }
  if (!FExtra->Labels && Create) FExtra->Labels = std::make_unique<TNodeLabels>();
  return FExtra->Labels.get();
}

// Frees the labels but keeps the block, which may still hold elevations or run data. References
// obtained earlier from Text() or Bytes() die with the labels.
void TNodeExtraLink::DropEmptyLabels() {
  if (FExtra && FExtra->Labels && FExtra->Labels->Empty()) FExtra->Labels.reset();
}

namespace {

QString& LabelText(TNodeLabels& Labels, int Which) { return Which == 0 ? Labels.Code : Labels.Tag; }

}  // namespace

template <int Which>
TNodeText<Which>& TNodeText<Which>::operator=(const QString& Value) {
  // An empty Value asks for existing labels only. If there are none, the text already reads as
  // empty and nothing is done.
  if (TNodeLabels* labels = Link().Labels(!Value.isEmpty())) {
    LabelText(*labels, Which) = Value;
    Link().DropEmptyLabels();
  }
  return *this;
}

template <int Which>
const QString& TNodeText<Which>::Text() const {
  // Text() returns a reference, so the empty answer needs an object that outlives the call.
  static const QString empty;
  const TNodeExtra* extra = Link().FExtra;
  if (!extra || !extra->Labels) return empty;
  return LabelText(*extra->Labels, Which);
}

// The bodies of operator= and Text() are in this source file, so the two instantiations other
// sources link against must be made here.
template class TNodeText<0>;
template class TNodeText<1>;

const std::vector<uint8_t>& TNodeSelection::Bytes() const {
  static const std::vector<uint8_t> empty;
  const TNodeExtra* extra = Link().FExtra;
  return extra && extra->Labels ? extra->Labels->Selected : empty;
}

TNodeSelection& TNodeSelection::operator=(const std::vector<uint8_t>& Values) {
  // An empty vector clears the flags and may free the labels, but does not create them.
  if (TNodeLabels* labels = Link().Labels(!Values.empty())) {
    labels->Selected = Values;
    Link().DropEmptyLabels();
  }
  return *this;
}

void TNodeSelection::push_back(uint8_t Value) { Link().Labels(true)->Selected.push_back(Value); }

void TNodeSelection::Erase(std::size_t Index) {
  // Also guards the next line: a node without labels has size 0, so past this test Labels(false)
  // cannot return nullptr.
  if (Index >= size()) return;
  std::vector<uint8_t>& bytes = Link().Labels(false)->Selected;
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(Index));
  Link().DropEmptyLabels();
}

// --- TNode -------------------------------------------------------------------------

TNode::TNode() = default;

// The block has this node as its single owner. The link is a plain pointer, so nothing else
// releases it.
TNode::~TNode() { delete FExtra; }

// One record shared by the nodes that have no block. It is handed out as const; writing goes
// through EditState(), which gives the node its own.
const TNodeState& TNode::InitialState() {
  static const TNodeState initial;
  return initial;
}

double TNode::GetDataValue(int ValueType) const {
  switch (ValueType) {
    case 0: return CoOrd.x;
    case 1: return CoOrd.y;
    case 2: return CoOrd.z;
    default: return TDataVisual::GetDataValue(ValueType);
  }
}

void TNode::SetDataValue(int ValueType, double Value) {
  switch (ValueType) {
    case 0: CoOrd.x = Value; break;
    case 1: CoOrd.y = Value; break;
    case 2: CoOrd.z = Value; break;
    default: break;
  }
}

float TNode::GetValue(int Index) const {
  // Narrowing to float costs digits on large elevations: 1234567.89 comes back as 1234567.875.
  if (Index == -1 || Index == -2) return static_cast<float>(CoOrd.z);
  return static_cast<float>(ValueArray.GetValue(Index));
}

void TNode::SetValue(int Index, float Value) {
  if (Index == -1)
    CoOrd.z = Value;
  else
    ValueArray.SetValue(Index, Value);
}

float TNode::GetValueElev(int Index) const {
  if (Index == -1) return static_cast<float>(CoOrd.z);
  return static_cast<float>(ValueArray.GetValue(Index));
}

void TNode::SetValueElev(int Index, float Value) {
  if (Index == -1)
    CoOrd.z = Value;
  else
    ValueArray.SetValue(Index, Value);
}

bool TNode::ValueActive(int ValueIndex) const {
  if (ValueIndex == -1) return true;
  return !SameValue(ValueArray.GetValue(ValueIndex), CoOrd.z);
}

TRenderOptionsNode* TNode::NodePaintOptions() const { return dynamic_cast<TRenderOptionsNode*>(PaintOptions()); }

int TNode::PaintValueIndex() const {
  const TRenderOptionsNode* options = NodePaintOptions();
  return options ? options->ValueIndex() : -1;
}

bool TNode::IsValueNode(int ValueIndex) const {
  const int shown = PaintValueIndex();
  // This test comes first, so -1 is accepted at once when the elevations are shown. Otherwise -1
  // needs a visible difference: with set 0 shown, z 12.5 and value 12 give a delta of 0.5, which
  // passes.
  if (ValueIndex == shown) return true;
  return ValueIndex == -1 && std::fabs(GetValueDelta(shown)) > 0.01f;
}

void TNode::ValueToElevation(int Index) {
  // The range test keeps z as it was, where GetValue would supply NaN for an index outside the
  // values.
  if (Index >= 0 && Index < ValueArray.Count()) CoOrd.z = ValueArray.GetValue(Index);
}

void TNode::InitialiseValueArray() {
  if (TValueTypeArray* types = ValueArray.ValueTypeArray()) ValueArray.SetValueArray(*types);
}

void TNode::UpdateElevationStateChange() {
  // Changed is left set, so a second call applies the same elevation again until Initialise clears
  // it.
  if (State().VectorRunElevationChanged.Changed) CoOrd.z = State().VectorRunElevationChanged.ChangeElevation();
}

double TNode::SqrDistance(const TCoOrd& ACoOrd, int Dimensions) const {
  const double dx = CoOrd.x - ACoOrd.x, dy = CoOrd.y - ACoOrd.y, dz = CoOrd.z - ACoOrd.z;
  switch (Dimensions) {
    case 1: return dx * dx;
    case 2: return dx * dx + dy * dy;
    case 3: return dx * dx + dy * dy + dz * dz;
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

double TNode::JoinAngle(const TCoOrd& JoinCoOrd) const {
  const double dx = JoinCoOrd.x - CoOrd.x, dy = JoinCoOrd.y - CoOrd.y;
  if (dx != 0) {
    // atan2 answers in -pi to pi, so negative angles are moved up a full turn: a join point one
    // unit left and one down gives -3 pi / 4, returned as 5 pi / 4.
    const double angle = std::atan2(dy, dx);
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
  }
  if (dy > 0) return std::numbers::pi / 2;
  if (dy < 0) return 3 * std::numbers::pi / 2;
  // Both points share the same plan position and there is no direction to report.
  return 0;
}

double TNode::JoinAngle(const TNode* Node) const { return Node ? JoinAngle(Node->CoOrd) : 0; }

TWhichSide TNode::WhichSide(const TCoOrd& StartPoint, const TCoOrd& EndPoint) const {
  return CoOrd.WhichSide(StartPoint, EndPoint, 1e-5);
}

void TNode::Scale(const TCoOrd& Factors) {
  CoOrd.x *= Factors.x;
  CoOrd.y *= Factors.y;
  CoOrd.z *= Factors.z;
}

TColor TNode::ColourVertex(int ValIndex, const TIntervalShading* IntervalData) const {
  constexpr TColor grey = 0x808080;
  if (!IntervalData) return grey;
  switch (IntervalData->Option) {
    case ioElevation: return IntervalData->InterpolateColour(GetValue(ValIndex));
    case ioElevationDifference:
    // ValIndex is not used here. Without paint options the index is -1, and the delta is z less
    // its own float value, close to zero.
    case ioElevationDifferenceNotZero: return IntervalData->InterpolateColour(GetValueDelta(PaintValueIndex()));
  }
  return grey;
}

void TNode::ExportDXF(TDXF& DXF) { DXF.WritePoint(CoOrd, QString::fromLatin1(DXFLayers::Nodes)); }

void TNode::ExportDXFActiveValue(int Index, TDXF& DXF) {
  // Index -1 passes both tests, so the point is then written whatever the values hold.
  if (Index < ValueArray.Count() && ValueActive(Index)) ExportDXF(DXF);
}

void TNode::SetProperties(TValueListStrings& Editor) {
  Editor.AddHeading(QStringLiteral("Data Properties"));
  Editor.Add(QStringLiteral("x"), PropertyFloatText(CoOrd.x));
  Editor.Add(QStringLiteral("y"), PropertyFloatText(CoOrd.y));
  Editor.Add(QStringLiteral("z"), PropertyFloatText(CoOrd.z));
}

void TNode::GetProperties(TValueListStrings& Editor) {
  const double x = PropertyTextToFloat(Editor.Values(QStringLiteral("x")));
  const double y = PropertyTextToFloat(Editor.Values(QStringLiteral("y")));
  const double z = PropertyTextToFloat(Editor.Values(QStringLiteral("z")));
  CoOrd = TCoOrd(x, y, z);
}

// The undo receives the node as a plain pointer. Nodes are not reference counted, so that pointer
// does not keep the node alive.
IUndoPtr TNode::GetUndo(int Action, const TOnUndo& AOnUndo) {
  switch (Action) {
    case UndoActionNodeCoOrd: return std::make_shared<TNodeUndoCoOrd>(this, AOnUndo);
    // The grid's fields 0, 1 and 2 are x, y and z.
    case 0:
    case UndoActionNodeX: return std::make_shared<TUndoNodeXCoOrd>(this, AOnUndo);
    case 1:
    case UndoActionNodeY: return std::make_shared<TUndoNodeYCoOrd>(this, AOnUndo);
    case 2:
    case UndoActionNodeZ: return std::make_shared<TUndoNodeZCoOrd>(this, AOnUndo);
    default: return nullptr;
  }
}

TUndoPtr TNode::GetUndoPaste(const TOnUndo& OnUndo) { return std::make_shared<TNodeUndoPaste>(this, OnUndo); }

void TNode::AssignTo(IData* Data) {
  TDataVisual::AssignTo(Data);
  // A target that is not a node still receives what the base class copies.
  if (auto* node = dynamic_cast<TNode*>(Data)) node->CoOrd = CoOrd;
}

void TNode::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  // Older streams hold no value array. Reading one there would consume the bytes of x, y and z, so
  // both directions apply the same version test.
  if (Version >= TFileVersion::Create(1, 6)) ValueArray.StreamData(Action, Version, Stream);
  ::StreamValue(Action, Stream, CoOrd.x);
  ::StreamValue(Action, Stream, CoOrd.y);
  ::StreamValue(Action, Stream, CoOrd.z);
}
