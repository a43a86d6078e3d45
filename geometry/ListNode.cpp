/*
 * Holds the nodes of a model's point collection together with the value types that describe the
 * extra values each node carries. The list's ValueArray and the value arrays inside the nodes have
 * to stay in step, so adding, clearing, pasting and reading value sets touch the list's array
 * first and then the nodes. An index of -1 stands for the elevations themselves, other indices for
 * a value set. The range functions feed shading, and the vertex functions turn nodes into plain
 * float arrays for the point buffers, which are tagged with the value index they show.
 */
#include "geometry/ListNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/Exceptions.h"
#include "core/FormatData.h"
#include "core/Parallel.h"
#include "core/UndoDataList.h"
#include "core/UndoListData.h"
#include "geometry/NodeFormats.h"
#include "geometry/NodeUndo.h"

namespace ListNodeRanges {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// (0, 100) when either end was never reached.
std::vector<float> RangeOrDefault(float Lowest, float Highest) {
  // When no node qualified, the ends still hold their starting values, +infinity and -infinity. An
  // infinite value among the nodes leads to the default as well.
  if (std::isinf(Lowest) || std::isinf(Highest)) return {0, 100};
  return {Lowest, Highest};
}

}  // namespace ListNodeRanges

TListNode::TListNode() : ValueArray(std::make_unique<TValueTypeArray>()) {
  // The hook captures this list by pointer, so it must not be called once the list is gone. Items
  // that are not nodes pass through untouched.
  InitialiseChild = [this](TData* Data) {
    if (TNode* node = TNode::AsNode(Data)) InitialiseNodeValueArray(node);
  };
}

// In a destructor the call resolves to this class's glBuffersDestroy; an override in a descendant
// is not reached from here.
TListNode::~TListNode() { glBuffersDestroy(); }

// The new list starts with a value array of its own; the value types of this list are not carried
// over.
std::unique_ptr<TListData> TListNode::NewList() const { return std::make_unique<TListNode>(); }

std::unique_ptr<TData> TListNode::NewData() { return std::make_unique<TNode>(); }

QString TListNode::Descriptor() const { return QStringLiteral("Nodes"); }

std::unique_ptr<TRenderOptions> TListNode::CreatePaintOptions() { return TRenderOptionsNode::Create(psCircle, 3); }

TRenderOptionsNode* TListNode::NodePaintOptions() { return dynamic_cast<TRenderOptionsNode*>(PaintOptions()); }

void TListNode::SetPaintOptions(std::unique_ptr<TRenderOptions> Value) {
  TListDataVisualEdit::SetPaintOptions(std::move(Value));
}

TDataGenerate* TListNode::DataGenerate() {
  // Asked for here rather than in the constructor, where a descendant's
  // GetDataGenerate would not be called.
  if (!FDataGenerateMade) {
    // The flag tells "asked, and there is none" from "not asked yet", so a nullptr answer is not
    // asked for again. It is set before the call, so a DataGenerate reached from within
    // GetDataGenerate answers nullptr instead of recursing.
    FDataGenerateMade = true;
    FDataGenerate = GetDataGenerate();
  }
  return FDataGenerate.get();
}

// --- Adding nodes ------------------------------------------------------------------

TNode* TListNode::Add(const TCoOrd& CoOrd) {
  auto* node = static_cast<TNode*>(TListData::Add());
  node->CoOrd = CoOrd;
  return node;
}

TDataVisual* TListNode::AddData(const TCoOrd& CoOrd) {
  auto* node = static_cast<TNode*>(TListData::Add());
  node->SetCoOrd(CoOrd);
  return node;
}

void TListNode::AddCoOrds(std::span<const TCoOrd> CoOrds) {
  // Goes through AddData, so each coordinate passes the node's SetCoOrd, unlike Add, which writes
  // the field directly.
  for (const TCoOrd& coOrd : CoOrds) AddData(coOrd);
}

TNode* TListNode::Insert(const TCoOrd& CoOrd, TNode* Data) {
  const int index = TListData::Insert(static_cast<IData*>(Data));
  if (index < 0) return nullptr;
  TNode* node = Node(index);
  node->CoOrd = CoOrd;
  return node;
}

// --- Grid, clipboard and fields ----------------------------------------------------

void TListNode::InitialiseDataFormats() { SetDataFormats(std::make_unique<T3DNodeDataFormats>()); }

QStringList TListNode::FieldHeadings() const { return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}; }

QString TListNode::GetColHeading(int Col) const {
  const QStringList headings = FieldHeadings();
  return Col >= 0 && Col < headings.size() ? headings[Col] : QString();
}

QString TListNode::FieldToString(int Record, int Field) {
  // Records count from 1 and nodes from 0, so record 1 is Node(0) and record Count() the last one.
  if (Record < 1 || Record > Count() || Field < 0 || Field > 2) return QString();
  const TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  const double value = Node(Record - 1)->GetDataValue(Field);
  return format ? format->GetString(value) : FloatToStr(value);
}

void TListNode::StringToField(int Record, int Field, const QString& Text) {
  if (Field < 0 || Field > 2) return;
  const TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  // Read before any row is made, so bad text adds nothing.
  const double value = format ? format->GetValue(Text) : StrToFloat(Text);
  // A number that parses but lies out of range is refused here, still ahead of GetAdd, which may
  // append rows.
  if (!CoOrdValueInRange(value)) throw EConvertError(CoOrdOutOfRangeText(value));
  if (TData* node = GetAdd(Record)) node->SetDataValue(Field, value);
}

QString TListNode::alLabel(int Axis) {
  if (Axis == 1) return GetColHeading(0);
  if (Axis == 2) return GetColHeading(1);
  return QString();
}

void TListNode::ClipboardPasteAdd(const QString& Text, TUndoList& UndoList) {
  TListDataVisualEdit::ClipboardPasteAdd(Text, UndoList);
  TNode* node = FinalData();
  if (!node) return;
  // Must come before the loop below, which runs over the node's own values and so needs one per
  // value type of the list.
  node->ValueArray.SetValueArray(*ValueArray);
  // A value the new node was made without (NaN: one its surface finds for
  // it where it lies) stays so.
  for (int i = 0; i < node->ValueArray.Count(); ++i)
    if (!std::isnan(node->ValueArray.GetValue(i))) node->ValueArray.SetValue(i, static_cast<float>(node->CoOrd.z));
}

// --- Value sets --------------------------------------------------------------------

int TListNode::ElevationsToValues(const QString& Text) {
  ValueArray->Add(Text, ValueArray::vtElevation);
  for (int i = 0; i < Count(); ++i) Node(i)->ElevationToValue();
  // The new type is taken to be the last one: with two sets present before, the answer is 2.
  return ValueCount() - 1;
}

int TListNode::ElevationsToValues(const QString& Text, const std::vector<float>& Elevations,
                                  const std::vector<TColor>& Colours) {
  const int index = ElevationsToValues(Text);
  SetValueIndex(index);
  if (index >= 0)
    if (TIntervalShading* shading = ValueArray->GetIntervalData(index)) shading->SetShading(Elevations, Colours);
  return index;
}

void TListNode::ClearValue(int Index) {
  if (!ValueArray) return;
  // The list's type and the nodes' values at Index have to be cleared together, because StreamData
  // compares each node's count of values with the list's when reading.
  ValueArray->Clear(Index);
  for (int i = 0; i < Count(); ++i) Node(i)->ValueArray.Clear(Index);
}

void TListNode::ClearValues() {
  if (!ValueArray) return;
  ValueArray->Clear();
  for (int i = 0; i < Count(); ++i) Node(i)->ValueArray.Clear();
}

std::vector<TNode*> TListNode::GetValueNodes(int ValIndex) const {
  std::vector<TNode*> nodes;
  for (int i = 0; i < Count(); ++i)
    if (Node(i)->IsValueNode(ValIndex)) nodes.push_back(Node(i));
  return nodes;
}

int TListNode::ValueIndex() {
  // Paint options of another class count as showing the elevations, hence -1.
  const TRenderOptionsNode* options = NodePaintOptions();
  return options ? options->ValueIndex() : -1;
}

void TListNode::SetValueIndex(int Value) {
  if (TRenderOptionsNode* options = NodePaintOptions()) options->SetValueIndex(Value);
  // Without buffers only the option changes. With them the tags are moved to the new set first,
  // since glSetData then reloads the buffers.
  if (BufferVBO.empty()) return;
  SetBufferValueIndex(Value);
  glSetData();
}

// --- Ranges ------------------------------------------------------------------------

std::vector<float> TListNode::ZCoOrdRange() const {
  // ZRange answers an empty vector for an empty list; this test is what lets callers of
  // ZCoOrdRange rely on two numbers.
  if (Count() == 0) return {0, 0};
  std::vector<float> range = ZRange(-1);
  return range;
}

std::vector<float> TListNode::ZRange(int Index) const {
  if (Index != -1) return ValueRange(Index);
  if (Count() == 0) return {};
  // Without a NaN elevation the walk below is a plain minimum and maximum,
  // found over the processors (a TIN of millions is shaded after every
  // triangulation); a NaN makes its answer depend on where the NaN stands,
  // so then the walk itself runs.
  float lowest = std::numeric_limits<float>::infinity(), highest = -lowest;
  bool nan = false;
  std::mutex merge;
  // Each chunk gathers its own minimum and maximum and takes the lock once at its end, so the loop
  // over the nodes runs without waiting.
  ParallelForChunks(0, Count(), [&](int64_t Begin, int64_t End) {
    float low = std::numeric_limits<float>::infinity(), high = -low;
    bool chunkNaN = false;
    for (int64_t i = Begin; i < End; ++i) {
      const auto z = static_cast<float>(Node(static_cast<int>(i))->CoOrd.z);
      // std::min and std::max with the running value first drop a NaN silently, so the flag is the
      // only trace that one was met.
      chunkNaN = chunkNaN || std::isnan(z);
      low = std::min(low, z);
      high = std::max(high, z);
    }
    const std::lock_guard lock(merge);
    lowest = std::min(lowest, low);
    highest = std::max(highest, high);
    nan = nan || chunkNaN;
  });
  if (!nan) return {lowest, highest};
  // The negated comparisons are true when either side is NaN, so a NaN replaces the running value
  // and the next number replaces the NaN. The elevations 5, NaN, 3, 4 give (3, 4): the 5 is
  // forgotten. If the last one is NaN, both ends are NaN. Rewriting the tests as z <= lowest and z
  // >= highest would change these results.
  lowest = static_cast<float>(Node(0)->CoOrd.z), highest = lowest;
  for (int i = 1; i < Count(); ++i) {
    const auto z = static_cast<float>(Node(i)->CoOrd.z);
    if (!(z > lowest)) lowest = z;
    if (!(z < highest)) highest = z;
  }
  return {lowest, highest};
}

std::vector<float> TListNode::ValueRange(int Index) const {
  if (Count() == 0) return {};
  float lowest = Node(0)->GetValueDelta(Index), highest = lowest;
  for (int i = 1; i < Count(); ++i) {
    const float delta = Node(i)->GetValueDelta(Index);
    if (std::isnan(delta)) continue;
    // The first node may have supplied a NaN, which the first real number replaces: NaN, 2, -1
    // gives (-1, 2). Both ends stay NaN when no node has a number.
    if (std::isnan(lowest) || delta < lowest) lowest = delta;
    if (std::isnan(highest) || delta > highest) highest = delta;
  }
  return {lowest, highest};
}

std::vector<float> TListNode::RangeValue(int ValueIndex) const {
  if (ValueIndex < 0 || ValueIndex >= ValueCount()) return {};
  float lowest = ListNodeRanges::Infinity, highest = -ListNodeRanges::Infinity;
  for (int i = 0; i < Count(); ++i) {
    const TNode* node = Node(i);
    // Written as a negation so that a NaN delta is skipped along with those of 0.01 or less. The
    // delta decides whether a node takes part, but the value is what enters the range.
    if (!(node->GetValueDelta(ValueIndex) > 0.01f)) continue;
    const float value = node->GetValue(ValueIndex);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  return ListNodeRanges::RangeOrDefault(lowest, highest);
}

std::vector<float> TListNode::RangeValueDelta(int ValueIndex) const {
  if (ValueIndex < 0 || ValueIndex >= ValueCount()) return {};
  float lowest = ListNodeRanges::Infinity, highest = -ListNodeRanges::Infinity;
  for (int i = 0; i < Count(); ++i) {
    const float delta = Node(i)->GetValueDelta(ValueIndex);
    // Deltas of 0, 0.5, NaN and 2 give (0.5, 2), so a range found here never starts at or below
    // 0.01.
    if (!(delta > 0.01f)) continue;
    lowest = std::min(lowest, delta);
    highest = std::max(highest, delta);
  }
  return ListNodeRanges::RangeOrDefault(lowest, highest);
}

TLocationLimits TListNode::CoOrdLimits(int Index) {
  if (Count() == 0) return TListDataVisualEdit::CoOrdLimits(Index);
  // The box starts as the first node's point, so a NaN coordinate there is present in both corners
  // until the loop meets a number on that axis.
  TLocationLimits limits{Node(0)->CoOrd, Node(0)->CoOrd};
  for (int i = 1; i < Count(); ++i) {
    const TCoOrd& c = Node(i)->CoOrd;
    for (int axis = 0; axis < 3; ++axis) {
      const double v = c[axis];
      // NaN is judged per axis: a node without an elevation still widens the box in x and y. An
      // axis with no number at all stays NaN.
      if (std::isnan(v)) continue;
      double& lowest = limits.Minimum[axis];
      double& highest = limits.Maximum[axis];
      if (std::isnan(lowest) || v < lowest) lowest = v;
      if (std::isnan(highest) || v > highest) highest = v;
    }
  }
  return limits;
}

// --- Whole-list operations ---------------------------------------------------------

void TListNode::Scale(const TCoOrd& Factors) {
  for (int i = 0; i < Count(); ++i) Node(i)->Scale(Factors);
}

void TListNode::Translate(const TCoOrd& Translation) {
  for (int i = 0; i < Count(); ++i) Node(i)->Translate(Translation);
}

void TListNode::ElevAdjust(double Value) {
  if (!HasData() || IsZero(Value)) return;
  // Writes z directly, so the values the node holds in its value sets stay as they were.
  for (int i = 0; i < Count(); ++i) Node(i)->CoOrd.z += Value;
  SetDataChanged(true);
}

std::vector<double> TListNode::ArrayGetElevations() const {
  std::vector<double> elevations(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) elevations[static_cast<size_t>(i)] = Node(i)->CoOrd.z;
  return elevations;
}

void TListNode::ArraySetElevations(const std::vector<double>& Elevations) {
  // Checked before the first write, so a wrong length cannot leave the list half changed.
  if (Elevations.size() != static_cast<size_t>(Count()))
    throw EArgumentOutOfRange(QStringLiteral("%1 elevations cannot be given to a list of %2 nodes.")
                                  .arg(Elevations.size())
                                  .arg(Count()));
  for (int i = 0; i < Count(); ++i) Node(i)->CoOrd.z = Elevations[static_cast<size_t>(i)];
}

// This and the similar methods below pass one call to each node in list order. The remembered
// elevations belong to the nodes, so a node added afterwards is not reached until the method is
// called again.
void TListNode::SetLiftElevations() {
  for (int i = 0; i < Count(); ++i) Node(i)->SetLiftElevations();
}

void TListNode::ClearLiftElevations() {
  for (int i = 0; i < Count(); ++i) Node(i)->ClearLiftElevations();
}

void TListNode::SetPreRunElevations() {
  for (int i = 0; i < Count(); ++i) Node(i)->SetPreRunElevation();
}

void TListNode::ClearPreRunElevations() {
  for (int i = 0; i < Count(); ++i) Node(i)->ClearRunElevations();
}

void TListNode::SetSequenceElevation() {
  for (int i = 0; i < Count(); ++i) Node(i)->SetSequenceElevations();
}

void TListNode::ClearSequenceElevations() {
  for (int i = 0; i < Count(); ++i) Node(i)->ClearSequenceElevations();
}

void TListNode::ResetStateInitialElevations() {
  for (int i = 0; i < Count(); ++i) Node(i)->ResetStateInitialElevation();
}

void TListNode::SetInitialElevations() { SetPreRunElevations(); }

void TListNode::ExportDXFActiveValue(int Index, TDXF& DXF) {
  for (int i = 0; i < Count(); ++i) Node(i)->ExportDXFActiveValue(Index, DXF);
}

// --- Undo --------------------------------------------------------------------------

IUndoPtr TListNode::GetUndo(int Action, int Index, const TOnUndo& OnUndo) {
  if (Action == UndoActionDelete) {
    // The undo is built from the node still standing at Index, so it has to be asked for before
    // the node is deleted.
    TData* node = Items(Index);
    auto undo = std::make_shared<TUndoListData>(true, OnUndo, this);
    undo->Add(std::make_shared<TUndoDataListDelete>(Index, node, this, nullptr));
    return undo;
  }
  if (Action == UndoActionNodeZ) return GetUndoElevations(OnUndo);
  return TListDataVisualEdit::GetUndo(Action, Index, OnUndo);
}

std::shared_ptr<TUndoListData> TListNode::GetUndoElevations(const TOnUndo& OnUndo) {
  auto undo = std::make_shared<TUndoListData>(true, OnUndo, this);
  // Every node gets an item, whether or not its z is about to change; GetUndoValues is the
  // selective form.
  for (int i = 0; i < Count(); ++i) undo->Add(std::make_shared<TUndoNodeZCoOrd>(Node(i), nullptr));
  return undo;
}

std::shared_ptr<TUndoListData> TListNode::GetUndoValues(const TOnUndo& OnUndo, int ValueIndex) {
  if (ValueIndex < 0 || ValueIndex >= ValueCount()) return nullptr;
  auto undo = std::make_shared<TUndoListData>(true, OnUndo, this);
  for (int i = 0; i < Count(); ++i) {
    TNode* node = Node(i);
    // A node whose z already equals the set's value, say 2 and 2, needs no item. When this holds
    // for all nodes, the answer is a compound without items, not nullptr, which is kept for a bad
    // index.
    if (!SameValue(node->CoOrd.z, node->ValueArray.GetValue(ValueIndex)))
      undo->Add(std::make_shared<TUndoNodeZCoOrd>(node, nullptr));
  }
  return undo;
}

// --- Stored form -------------------------------------------------------------------

void TListNode::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  // Any other action returns before the stream is touched.
  if (Action != rwRead && Action != rwWrite) return;
  // The inherited part comes first, so on reading the nodes exist before the value types do, and
  // the counts can only be compared afterwards. The order of the calls below is the stored layout
  // and must be the same for reading and writing.
  TListDataVisualEdit::StreamData(Action, Version, Stream, UpdateUI);
  if (Version >= TFileVersion::Create(1, 4)) {
    ValueArray->StreamData(Action, Version, Stream);
    // Nodes read before the list's value types were bound to none: each now
    // holds one value per type. From 1.6 on every node stores one value per
    // type of its list, so another count is damage; before, nodes stored
    // none and take the list's.
    if (Action == rwRead)
      for (int i = 0; i < Count(); ++i) {
        const int count = Node(i)->ValueArray.Count();
        // In a list with two value sets, a node that arrives with no values takes the list's array
        // when the version is 1.5, but raises the error when it is 1.6.
        if (count == ValueCount()) continue;
        if (Version >= TFileVersion::Create(1, 6))
          throw EReadError(QStringLiteral("Node %1 of the list stores %2 value(s), but the list has %3 value set(s): the data are damaged.")
                               .arg(i + 1)
                               .arg(count)
                               .arg(ValueCount()));
        Node(i)->ValueArray.SetValueArray(*ValueArray);
      }
  }
  // Nothing written here tells whether a generator or paint options follow. A list must therefore
  // have the same ones when read as when written, or everything after them is read from the wrong
  // place. A descendant that begins to answer a generator changes its stored form.
  if (TDataGenerate* generate = DataGenerate()) generate->StreamData(Action, Stream);
  if (TRenderOptions* options = PaintOptions()) options->StreamData(Action, Version, Stream);
}

// --- Vertices of the point buffers (sent by ListNodeGL.cpp) -----------------------

std::vector<float> TListNode::glGetCoOrds(int ValIndex) const {
  // Sized beforehand so the parallel iterations need no lock: node i writes only elements 3i to 3i
  // + 2, node 4 for example 12 to 14. Growing the vector inside the loop would break this.
  std::vector<float> vertices(3 * static_cast<size_t>(Count()));
  ParallelFor(0, Count(), [&](int64_t i) {
    const TNode* node = Node(static_cast<int>(i));
    const TCoOrd coOrd = node->ValueCoOrd(ValIndex);
    float* vertex = vertices.data() + 3 * i;
    vertex[0] = static_cast<float>(coOrd.x);
    vertex[1] = static_cast<float>(coOrd.y);
    vertex[2] = static_cast<float>(coOrd.z);
  });
  return vertices;
}

std::vector<float> TListNode::VerticesID() const {
  std::vector<float> vertices;
  for (int i = 0; i < Count(); ++i)
    if (Node(i)->Marked) {
      const TPoint3D p = Node(i)->glCoOrds();
      vertices.insert(vertices.end(), {p.X, p.Y, p.Z});
    }
  return vertices;
}

std::vector<float> TListNode::VerticesActive() {
  const int active = ActiveIndex();
  // No active node, or an index outside the list, gives an empty array instead of a vertex.
  if (active < 0 || active >= Count()) return {};
  const TPoint3D p = Node(active)->glCoOrds();
  return {p.X, p.Y, p.Z};
}

TGLBONodes* TListNode::GetBufferNode(int Index) const {
  // Answers the first buffer with this tag. BufferVBO keeps ownership, so the pointer must not be
  // held once buffers are dropped.
  for (const auto& buffer : BufferVBO)
    if (buffer->ValueIndex == Index) return buffer.get();
  return nullptr;
}

unsigned TListNode::GetVBO(int ValueIndex) const {
  const TGLBONodes* buffer = GetBufferNode(ValueIndex);
  // OpenGL reserves 0 as the name of no buffer object, so it cannot be mistaken for a real one.
  return buffer ? buffer->VBO : 0;
}

std::vector<int> TListNode::BufferTags() const {
  std::vector<int> tags;
  for (const auto& buffer : BufferVBO) tags.push_back(buffer->ValueIndex);
  return tags;
}
