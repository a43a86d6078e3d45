/*
 * Holds the nodes of a deposition line and turns them into edges and then into the vectors along
 * which deposition is raised. Cells of the node table are read and written through one shared set
 * of column functions, and edits mark the line changed while deletions also drop its vectors and
 * edges first. Regeneration runs in a fixed order: edges from the nodes, corners on the edges,
 * vectors from the edges, then the limits of the vectors. Sides and deposition type are worked out
 * on demand from the stored sides, the turn of a closed line and the embankment switch. The line
 * also makes temporary vectors for embankments and elevation strings, streams itself by format
 * version, and checks itself against the surface.
 */
#include "deposition/geometry/DepositionLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/FormatDepositionNode.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/FillEmbankment.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "geometry/DataNavigate.h"
#include "render/RenderOptions.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"

namespace DepositionLineText {
// The answer of the record queries when no node has a raise record. Test it with std::isnan: a
// comparison with NaN is false, so an ordinary less-than or greater-than check lets it through
// unnoticed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Format versions at which the stored line changes. From 1.23 the enabled flag is stored, before
// 1.14 two unused bytes sit after the changed flag, and from 1.1 the embankment data closes the
// record.
const TFileVersion kEnabled = TFileVersion::Create(1, 23);
const TFileVersion kNoObsolete = TFileVersion::Create(1, 14);
const TFileVersion kEmbankment = TFileVersion::Create(1, 1);
constexpr int kLineData = 507;

// The picker lives inside the function, so it is constructed on first use and can be asked for
// while other static objects are still being set up. It is returned by reference because
// SetVectorSlopePicker exchanges it in place.
TVectorSlopePicker& Picker() {
  static TVectorSlopePicker picker;
  return picker;
}

// Reads one byte and accepts 0 up to the value of Last; a larger byte raises EReadError before the
// cast, so an unknown value does not reach the line. Last has to be the highest enumerator, and
// one added above it must be passed here instead or stored values of it are refused.
template <class E>
E ReadEnum(TStream& Stream, E Last, const char* What) {
  const auto value = Stream.ReadAs<uint8_t>();
  if (value > static_cast<uint8_t>(Last))
    throw EReadError(QStringLiteral("The stored %1 %2 is not known.").arg(QLatin1String(What)).arg(value));
  return static_cast<E>(value);
}
}  // namespace DepositionLineText

// Hands back the picker that was installed before, so a caller can install its own for a while and
// then restore the former one.
TVectorSlopePicker SetVectorSlopePicker(TVectorSlopePicker Picker) {
  return std::exchange(DepositionLineText::Picker(), std::move(Picker));
}

// An installed picker decides alone, even when it answers null. Without one the current slope is
// kept, and the first slope of the list is used when there is no current one.
TVectorSlope* PickVectorSlope(TVectorSlope* Current, TVectorSlopeArray* Slopes) {
  if (const TVectorSlopePicker& picker = DepositionLineText::Picker()) return picker(Current, Slopes);
  return Current ? Current : (Slopes ? Slopes->GetDataArray(0) : nullptr);
}

// --- Columns ------------------------------------------------------------------------------

namespace DepositionNodeColumns {

QString Heading(int Col) {
  switch (Col) {
    case DepositionFieldMaterial:
      return QStringLiteral("Material");
    case DepositionFieldSlope:
      return QStringLiteral("Vector Slope");
    case DepositionFieldRaiseElev:
      return QStringLiteral("Raise Elev.");
    case DepositionFieldOrder:
      return QStringLiteral("Order");
    default:
      return QString();
  }
}

// Numbers go through the column's format when there is one and are written plainly otherwise. A
// null node gives empty text, so a caller may pass the result of a failed lookup.
QString FieldToString(TFormatData* Formats, TDepositionNodeLine* Node, int Field) {
  if (!Node) return QString();
  auto integer = [Formats, Field](int Value) {
    TIntegerFormat* format = Formats ? Formats->GetFormatInteger(Field) : nullptr;
    return format ? format->GetString(Value) : QString::number(Value);
  };
  switch (Field) {
    case DepositionFieldMaterial:
      return integer(Node->MaterialNo());
    case DepositionFieldSlope:
      return integer(Node->SlopeNo());
    case DepositionFieldRaiseElev:
      return integer(Node->RaiseElevNo());
    case DepositionFieldOrder: {
      TDoubleFormat* format = Formats ? Formats->GetFormatDouble(Field) : nullptr;
      return format ? format->GetString(Node->DepositionOrder()) : FloatToStr(Node->DepositionOrder());
    }
    default:
      return QString();
  }
}

// GetNode may add rows to the list, which is why it comes as a function and is called after the
// text has been converted. For material and raise elevation a number below 1 is taken as 1, while
// for the slope 0 or less removes the slope. For example, "0" typed under Material asks for
// material 1, but typed under Vector Slope it leaves the node with none.
void StringToField(TFormatData* Formats, const std::function<TDepositionNodeLine*()>& GetNode, int Field,
                   const QString& Text) {
  if (Field < DepositionFieldMaterial || Field > DepositionFieldOrder) return;
  // Read before any row is made, so bad text adds nothing.
  int number = 0;
  double order = 0;
  if (Field == DepositionFieldOrder) {
    TDoubleFormat* format = Formats ? Formats->GetFormatDouble(Field) : nullptr;
    order = format ? format->GetValue(Text) : StrToFloat(Text);
  } else {
    TIntegerFormat* format = Formats ? Formats->GetFormatInteger(Field) : nullptr;
    number = format ? format->GetValue(Text) : StrToInt(Text);
  }
  TDepositionNodeLine* node = GetNode();
  if (!node) return;
  switch (Field) {
    case DepositionFieldMaterial:
      // A number that leads to no record leaves the node's present reference alone instead of
      // clearing it. The slope and raise elevation cases do the same.
      if (TMaterial* material = DepositionRefs::MaterialAt(node->Materials(), std::max(1, number)))
        node->Material = material;
      break;
    case DepositionFieldSlope:
      if (number <= 0)
        node->SetVectorSlope(nullptr);
      else if (TVectorSlope* slope = DepositionRefs::SlopeAt(node->SideSlopes(), number))
        node->SetVectorSlope(slope);
      break;
    case DepositionFieldRaiseElev:
      if (TRaiseElev* record = DepositionRefs::RaiseElevAt(node->RaiseElevations(), std::max(1, number)))
        node->SetRaiseElev(record);
      break;
    default:
      node->SetDepositionOrder(static_cast<float>(order));
      break;
  }
}

}  // namespace DepositionNodeColumns

namespace {

// A new node with the first material and slope, each made when the model
// has none (not while a list is read: the model's lists are read first).
std::unique_ptr<TDepositionNodeLine> NewDepositionNode(TVecParams* VecParams, bool Streaming) {
  if (!VecParams) return std::make_unique<TDepositionNodeLine>();
  if (!Streaming) {
    if (VecParams->Materials && VecParams->Materials->Count() == 0) VecParams->Materials->AddNew(-1);
    if (VecParams->SideSlopes && VecParams->SideSlopes->Count() == 0) VecParams->SideSlopes->AddNew(-1);
  }
  TMaterial* material = VecParams->Materials ? VecParams->Materials->GetDataArray(0) : nullptr;
  TVectorSlope* slope = VecParams->SideSlopes ? VecParams->SideSlopes->GetDataArray(0) : nullptr;
  return std::make_unique<TDepositionNodeLine>(VecParams, material, slope);
}

// A node's elevation by a list's node-generation settings: from the surface
// under it (when there is surface there), or the known elevation for a node
// new to the list.
void GenerateElevation(TDataGenerate* Generate, const std::function<double(const TCoOrd&)>& SurfaceElevation,
                       TNode* Node, bool New) {
  if (!Node || !Generate) return;
  // With a fixed source an existing node keeps its elevation, so retyping its x or y does not
  // overwrite a z entered by hand. With the surface as source new and old nodes alike are sampled
  // again at their present position.
  if (Generate->ElevationSource == esFixed) {
    if (New) Node->CoOrd.z = Generate->FixedElevation;
    return;
  }
  if (!SurfaceElevation) return;
  const double z = SurfaceElevation(Node->CoOrd);
  // NaN means the position has no surface under it; the node then keeps the elevation it had, so
  // NaN does not get into the coordinates.
  if (!std::isnan(z)) Node->CoOrd.z = z;
}

// Works on both list classes, as it needs just Count() and Node(i). It stops at the first match
// and answers false for an empty list, which callers that negate the answer have to allow for.
template <class L>
bool AnyNode(const L& List, const std::function<bool(const TDepositionNodeLine*)>& Test) {
  for (int i = 0; i < List.Count(); ++i)
    if (Test(List.Node(i))) return true;
  return false;
}

}  // namespace

// --- TListDepositionNodeLine --------------------------------------------------------------

TListDepositionNodeLine::TListDepositionNodeLine(TVecParams* AVecParams) : VecParams(AVecParams) {
  SetDataChanged(false);
}

TListDepositionNodeLine::~TListDepositionNodeLine() = default;

std::unique_ptr<TListData> TListDepositionNodeLine::NewList() const {
  return std::make_unique<TListDepositionNodeLine>(VecParams);
}

std::unique_ptr<TData> TListDepositionNodeLine::NewData() { return NewDepositionNode(VecParams, StreamingData()); }

void TListDepositionNodeLine::InitialiseDataFormats() {
  SetDataFormats(std::make_unique<TVectorDepositionNodeDataFormats>());
}

QString TListDepositionNodeLine::GetColHeading(int Col) const {
  // The node's own X, Y, Z: the node list's heading would ask FieldHeadings,
  // which asks this again.
  return Col <= 2 ? TListNode::FieldHeadings().value(Col) : DepositionNodeColumns::Heading(Col);
}

QStringList TListDepositionNodeLine::FieldHeadings() const {
  QStringList headings;
  for (int col = 0; col <= DepositionFieldOrder; ++col) headings << GetColHeading(col);
  return headings;
}

QString TListDepositionNodeLine::FieldToString(int Record, int Field) {
  if (Field <= 2) return TListNode3D::FieldToString(Record, Field);
  // Records count from 1 and nodes from 0, so record 1 is Node(0). Anything outside 1 to Count()
  // gives empty text.
  if (Record < 1 || Record > Count()) return QString();
  return DepositionNodeColumns::FieldToString(GetDataFormats(), Node(Record - 1), Field);
}

void TListDepositionNodeLine::StringToField(int Record, int Field, const QString& Text) {
  if (Field <= 2) {
    // Taken before the base call, which may add the row and so raise Count(). With 4 nodes, record
    // 5 is fresh here, but would look like an existing node if the test came afterwards.
    const bool fresh = Record > Count();
    TListNode3D::StringToField(Record, Field, Text);
    // A position typed in x or y places the node on the surface; a typed z
    // stays as typed.
    if (Field < 2 && Record >= 1 && Record <= Count()) GenerateElevation(GetNode(Record - 1), fresh);
    return;
  }
  DepositionNodeColumns::StringToField(
      GetDataFormats(), [this, Record] { return dynamic_cast<TDepositionNodeLine*>(GetEnsureCount(Record - 1)); },
      Field, Text);
}

void TListDepositionNodeLine::InitialiseGraphics() {
  if (Vectors) Vectors->InitialiseGraphics();
  TListNode3D::InitialiseGraphics();
}

// The z passed in is not final: a fixed source replaces it with the known elevation, and a surface
// source replaces it wherever there is surface. It stands when the list has no generation
// settings.
IDataCoOrd* TListDepositionNodeLine::AddCoOrd(const TCoOrd& CoOrd) {
  TNode* node = Add(CoOrd);
  GenerateElevation(node, true);
  return node;
}

// The leading :: is needed to reach the helper at file scope. Without it the name would be looked
// up in the class first and find this method, which takes other arguments.
void TListDepositionNodeLine::GenerateElevation(TNode* Node, bool New) {
  ::GenerateElevation(DataGenerate(), SurfaceElevation, Node, New);
}

double TListDepositionNodeLine::DefaultElevation() {
  TDataGenerate* generate = DataGenerate();
  return generate ? generate->FixedElevation : 0.0;
}

bool TListDepositionNodeLine::HasMaterial(const TMaterial* Material) const {
  return AnyNode(*this, [Material](const TDepositionNodeLine* n) { return n->Material == Material; });
}
bool TListDepositionNodeLine::HasRaiseElev(const TRaiseElev* RaiseElev) const {
  return AnyNode(*this, [RaiseElev](const TDepositionNodeLine* n) { return n->RaiseElev() == RaiseElev; });
}
bool TListDepositionNodeLine::HasSideSlope(const TVectorSlope* Slope) const {
  return AnyNode(*this, [Slope](const TDepositionNodeLine* n) { return n->VectorSlope() == Slope; });
}
bool TListDepositionNodeLine::SideSlopeDefined() const {
  return AnyNode(*this, [](const TDepositionNodeLine* n) { return n->VectorSlope() != nullptr; });
}

// A list with nodes but no first vector counts as changed whatever the flags say, so nodes whose
// vectors were not made yet are still noticed.
bool TListDepositionNodeLine::VectorDataChanged() const {
  if (Count() > 0 && !(Vectors && Vectors->BaseData())) return true;
  if (GetDataChanged()) return true;
  return AnyNode(*this, [](const TDepositionNodeLine* n) { return n->VectorDataChanged(); });
}

std::unique_ptr<TRenderOptions> TListDepositionNodeLine::CreatePaintOptions() {
  auto options = TRenderOptionsNode::Create(psCircle, 7);
  options->Pen.Width = 1;
  options->Pen.Color = 0x0000FF;
  options->Pen.Mode = pmCopy;
  return options;
}

// --- TDepositionLine ----------------------------------------------------------------------

TDepositionLine::TDepositionLine(TVectorType AVectorType, TVecParams* AVecParams)
    : VecParams(AVecParams), FVectorType(AVectorType) {
  // The order in this constructor matters. The edge list is given Closed() and the generation data
  // owned by the vectors, so both must exist before it, and the deposition type set at the end
  // asks the embankment whether it runs.
  SetClosed(false);
  CycloneEmbankment = std::make_unique<TEmbankmentCyclone>([] { return std::make_shared<TSurface>(); });
  // FOwnedVectors holds ownership, while the rest of the class works through the plain pointer
  // DepositionVectors. Code here should use the plain pointer, because the line does not remain
  // the owner in every case.
  FOwnedVectors =
      std::make_unique<TListDepositionVectorSlope>(AVectorType, VecParams ? VecParams->RaiseElevations : nullptr);
  DepositionVectors = FOwnedVectors.get();
  // Side and direction are passed as functions, so the edge list asks for them as they are at that
  // moment and not as they were when the line was made. They capture this line, which therefore
  // has to outlive the edge list's use of them.
  EdgeList = std::make_unique<TListEdgeDeposition>(
      Closed(), eoNone, dtUpstream, DepositionVectors->VectorGenData.get(), this,
      [this] { return VectorDirection(); }, [this] { return DepositionSide(); });
  EdgeList->SetDepositionType(GetDepositionType());
  SetDataChanged(false);
}

TDepositionLine::~TDepositionLine() {
  // The vectors refer to the edges: they go first when the line still owns
  // them (a line the array never registered).
  FOwnedVectors.reset();
  EdgeList.reset();
  CycloneEmbankment.reset();
}

// Gives an empty line of the same vector type and parameters. The surface lookup is passed on too,
// so nodes added to the new line can find their elevations on the surface.
std::unique_ptr<TListData> TDepositionLine::NewList() const {
  auto line = std::make_unique<TDepositionLine>(FVectorType, VecParams);
  line->SurfaceElevation = SurfaceElevation;
  return line;
}

void TDepositionLine::GenerateElevation(TNode* Node, bool New) {
  ::GenerateElevation(DataGenerate(), SurfaceElevation, Node, New);
}

double TDepositionLine::DefaultElevation() {
  TDataGenerate* generate = DataGenerate();
  return generate ? generate->FixedElevation : 0.0;
}

IDataCoOrd* TDepositionLine::AddCoOrd(const TCoOrd& CoOrd) {
  TNode* node = Add(CoOrd);
  GenerateElevation(node, true);
  return node;
}

std::unique_ptr<TData> TDepositionLine::NewData() {
  if (!StreamingData()) MarkChanged();
  return NewDepositionNode(VecParams, StreamingData());
}

std::unique_ptr<TRenderOptions> TDepositionLine::CreatePaintOptions() {
  auto options = TListNode3DLine::CreatePaintOptions();
  options->Pen.Color = 0x800080;
  options->Pen.Width = 2;
  return options;
}

void TDepositionLine::InitialiseDataFormats() { SetDataFormats(std::make_unique<TDepositionLineDataFormats>()); }

QString TDepositionLine::GetColHeading(int Col) const {
  return Col <= 2 ? TListNode::FieldHeadings().value(Col) : DepositionNodeColumns::Heading(Col);
}

QStringList TDepositionLine::FieldHeadings() const {
  QStringList headings;
  for (int col = 0; col <= DepositionFieldOrder; ++col) headings << GetColHeading(col);
  return headings;
}

QString TDepositionLine::FieldToString(int Record, int Field) {
  if (Field <= 2) return TListNode3DLine::FieldToString(Record, Field);
  if (Record < 1 || Record > Count()) return QString();
  return DepositionNodeColumns::FieldToString(GetDataFormats(), Node(Record - 1), Field);
}

void TDepositionLine::StringToField(int Record, int Field, const QString& Text) {
  if (Field <= 2) {
    const bool fresh = Record > Count();
    TListNode3DLine::StringToField(Record, Field, Text);
    // A position typed in x or y places the node as the line's settings say;
    // a typed z stays as typed.
    if (Field < 2 && Record >= 1 && Record <= Count()) GenerateElevation(GetNode(Record - 1), fresh);
  } else {
    DepositionNodeColumns::StringToField(
        GetDataFormats(), [this, Record] { return dynamic_cast<TDepositionNodeLine*>(GetEnsureCount(Record - 1)); },
        Field, Text);
  }
  MarkChanged();
}

TUndoPtr TDepositionLine::ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) {
  TUndoPtr undo = TListNode3DLine::ClipboardPaste(Index, Text, OnUndo);
  if (undo) MarkChanged();
  return undo;
}

void TDepositionLine::OnUndo() {
  TListNode3DLine::OnUndo();
  MarkChanged();
}

// Nodes read from a store may come in through the same methods as edits. Ignoring them while
// streaming keeps a line that was just opened from looking edited; StreamData sets the flag from
// the stored value.
void TDepositionLine::MarkChanged() {
  if (!StreamingData()) SetDataChanged(true);
}

TNode3D* TDepositionLine::Add(const TCoOrd& CoOrd) {
  TNode3D* node = TListNode3DLine::Add(CoOrd);
  MarkChanged();
  return node;
}

// The vectors and edges are gone by the time the base deletes the node. If the base then throws,
// the line is still marked changed before the exception goes on, because it no longer has the
// vectors that belong to its nodes.
void TDepositionLine::DeleteIndexAndFree(int Index) {
  try {
    ClearVectors();
    TListNode3DLine::DeleteIndexAndFree(Index);
  } catch (...) {
    MarkChanged();
    throw;
  }
  MarkChanged();
}

void TDepositionLine::RemoveAll(const TIndexValid& Valid) {
  ClearVectors();
  TListNode3DLine::RemoveAll(Valid);
  // While streaming the flag is written back as it stood. It is read from TListData on purpose:
  // this class's own GetDataChanged also answers for the slopes and raise records, and their state
  // would otherwise be stored as the line's.
  SetDataChanged(StreamingData() ? TListData::GetDataChanged() : true);
}

void TDepositionLine::Delete(int64_t Index) {
  // Outside the line the base raises with nothing changed.
  if (Index >= 0 && Index < Count()) {
    ClearVectors();
    MarkChanged();
  }
  TListNode3DLine::Delete(Index);
}

void TDepositionLine::DisposeChecked(const TArrayBoolean& DataChecked) {
  // With nothing ticked no node goes, so the vectors are kept and the line is not marked.
  if (CountArrayBoolean(DataChecked) > 0) {
    ClearVectors();
    MarkChanged();
  }
  TListNode3DLine::DisposeChecked(DataChecked);
}

void TDepositionLine::DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) {
  if (CountArrayBoolean(MarkedData) > 0) {
    ClearVectors();
    MarkChanged();
  }
  TListNode3DLine::DisposeMarkedData(UndoList, UndoRedo, MarkedData);
}

// Unlike the deletions this leaves vectors and edges standing, since inserting frees no node they
// refer to. The next generation finds that the edges no longer match the nodes and builds them
// afresh.
void TDepositionLine::Insert(int Index, IData* Data) {
  TListNode3DLine::Insert(Index, Data);
  MarkChanged();
}

// Asks about the references held by the generated data, which can differ from those of the nodes
// until the vectors are made again. The corners of the edges are searched as well as the vectors,
// since they carry a raise record and a slope of their own; HasRaiseElev and HasSideSlope answer
// for the nodes.
bool TDepositionLine::VectorsName(const std::function<bool(const TVectorReferences&)>& Names) const {
  if (DepositionVectors)
    for (int i = 0; i < DepositionVectors->Count(); ++i)
      if (Names(TVectorReferences::Of(*DepositionVectors->SlopeVector(i)))) return true;
  if (EdgeList)
    for (int i = 0; i < EdgeList->Count(); ++i)
      for (const auto& corner : EdgeList->EdgeAt(i)->Corner)
        if (corner && Names({corner->DepositionVector.RaiseElev, nullptr, corner->DepositionVector.SideSlope}))
          return true;
  return false;
}

void TDepositionLine::ClearVectors() {
  // Vectors refer to edges and edges to nodes: both go before a node does.
  // Nothing to do is cheap, as deletions of many nodes come here per node.
  if (DepositionVectors) {
    if (DepositionVectors->Count() > 0) {
      // The sequence refers to these vectors, so they are taken out of it before RemoveAll lets
      // them go.
      if (DepositionVectorArray) DepositionVectorArray->RemoveVectors(DepositionVectors);
      DepositionVectors->RemoveAll(nullptr);
    }
    // The links between the vectors and the edges are cut on both sides.
    // GenerateDepositionEdgeList sets this one again and RegenerateDepositionVectors sets the one
    // from the edges to the vectors.
    DepositionVectors->EdgeList = nullptr;
  }
  if (EdgeList) {
    EdgeList->Vectors = nullptr;
    EdgeList->RemoveAll(nullptr);
  }
}

void TDepositionLine::ChildDataChanged(int Index, TData* Data) {
  TListNode3DLine::ChildDataChanged(Index, Data);
  auto* node = dynamic_cast<TDepositionNodeLine*>(Data);
  // Reacts to a slope change on a node that still belongs to this line; other fields, other data
  // and nodes with another parent are left to the base.
  if (Index != DepositionFieldSlope || !node || node->Parent() != this) return;
  // A line raised vertically has no use for a slope, so the one just set is taken off again after
  // the user has been told.
  if (VectorDirection() == wsOn) {
    MessageDlg(QStringLiteral("The Deposition Line is set to be raised vertically.\r\nThe vector slope is being set to "
                              "zero."),
               mtInformation, {mbOK}, mbOK);
    node->SetVectorSlope(nullptr);
  } else if (RunEmbankment()) {
    if (TWallData* wall = CycloneEmbankment->WallData())
      wall->SetUpstreamSlope(node->VectorSlope() ? node->VectorSlope()->Slope() : 100.0);
  }
}

bool TDepositionLine::GetDataChanged() const {
  // The line's own flag counts when there is something it could apply to: an emptied line without
  // vectors is not reported for it. A changed slope on a node counts too, and so does a change in
  // the model's raise records, which makes each line sharing those records report a change.
  if (TListData::GetDataChanged() && (Count() > 0 || HasVectors())) return true;
  if (AnyNode(*this, [](const TDepositionNodeLine* n) { return n->VectorSlope() && n->VectorSlope()->GetDataChanged(); }))
    return true;
  return VecParams && VecParams->RaiseElevations && VecParams->RaiseElevations->GetDataChanged();
}

bool TDepositionLine::VectorDataChanged() const {
  if (GetDataChanged()) return true;
  if (VecParams && VecParams->RaiseElevations && VecParams->RaiseElevations->GetDataChanged()) return true;
  if (const TDepositionNodeLine* first = BaseData())
    if (first->VectorSlope() && first->VectorSlope()->GetDataChanged()) return true;
  // Vectors that were dropped or not yet made count as changed even when the flags are clear, so
  // that a caller asking here learns that they have to be generated.
  return Count() > 0 && !HasVectors();
}

// --- Drawing and properties

void TDepositionLine::glSetData() {
  TListNode3DLine::glSetData();
  if (DepositionVectors) DepositionVectors->glSetData();
}

void TDepositionLine::InitialiseGraphics() {
  if (DepositionVectors) DepositionVectors->InitialiseGraphics();
  TListNode3DLine::InitialiseGraphics();
}

void TDepositionLine::Render(const TGLUniforms& Uniforms) {
  TListNode3DLine::Render(Uniforms);
  // The vectors are drawn when both they and the line are visible; hiding the line hides them too.
  if (GetVisible() && DepositionVectors && DepositionVectors->GetVisible()) DepositionVectors->Render(Uniforms);
}

void TDepositionLine::SetProperties(TValueListStrings& Editor) {
  TListNode3DLine::SetProperties(Editor);
  if (DepositionVectors) DepositionVectors->SetProperties(Editor);
}

void TDepositionLine::GetProperties(TValueListStrings& Editor) {
  TListDataVisual::GetProperties(Editor);
  if (DepositionVectors) DepositionVectors->GetProperties(Editor);
}

// --- Sides and type

namespace {
// The line making its vectors on this thread, with its orientation found
// once: the sides are asked for every vector, and the orientation is a
// pass over the nodes, which stand still while the vectors are made.
struct THeldOrientation {
  const TDepositionLine* Line = nullptr;
  TNodeOrientation Orientation = eoNone;
};
// Kept per thread, so lines generated on different threads do not see each other's entry and no
// lock is needed.
thread_local THeldOrientation HeldOrientation;

// Holds a line's orientation for the length of a scope. The former entry is put back at the end,
// so scopes may be nested. The nodes of the line must not be moved, added or removed inside the
// scope, or the held turn would no longer be theirs.
class TScopedOrientation {
 public:
  explicit TScopedOrientation(const TDepositionLine& Line) : FPrevious(HeldOrientation) {
    HeldOrientation = {&Line, Line.Orientation()};
  }
  ~TScopedOrientation() { HeldOrientation = FPrevious; }
  TScopedOrientation(const TScopedOrientation&) = delete;
  TScopedOrientation& operator=(const TScopedOrientation&) = delete;

 private:
  THeldOrientation FPrevious;
};

// The held value is used for the line it was found for; another line asked about meanwhile works
// out its own orientation.
TNodeOrientation LineOrientation(const TDepositionLine& Line) {
  return HeldOrientation.Line == &Line ? HeldOrientation.Orientation : Line.Orientation();
}
}  // namespace

// An open line, or one with fewer than three nodes, has no turn and gives the stored side as it
// is. For a closed line the stored side is meant for an anticlockwise one and is swapped
// otherwise: a stored wsLeft is wsLeft anticlockwise and wsRight clockwise. Reversing the node
// order therefore keeps deposition on the same ground. The automatic side is the inside of the
// loop, which lies to the left when walking anticlockwise.
TWhichSide TDepositionLine::DepositionSide() const {
  if (!Closed() || Count() < 3) return FDepositionSide;
  const TNodeOrientation orientation = LineOrientation(*this);
  if (AutoDepositionSide) return orientation == eoAntiClockwise ? wsLeft : wsRight;
  if (FDepositionSide != wsLeft && FDepositionSide != wsRight) return wsOn;
  return orientation == eoAntiClockwise ? FDepositionSide : Swap(FDepositionSide);
}

// On a closed line the stored direction is turned in the same way as the deposition side: wsLeft
// anticlockwise stays wsLeft, and wsRight clockwise becomes wsLeft. The automatic direction
// follows DepositionSide and comes before the stored value, so a stored wsOn has no effect while
// it is switched on.
TWhichSide TDepositionLine::VectorDirection() const {
  if (!Closed() || Count() < 3) return FVectorDirection;
  if (AutoVectorDirection) return DepositionSide();
  if (FVectorDirection == wsOn) return wsOn;
  const TNodeOrientation orientation = LineOrientation(*this);
  if ((FVectorDirection == wsLeft && orientation == eoAntiClockwise) ||
      (FVectorDirection == wsRight && orientation == eoClockwise))
    return wsLeft;
  return wsRight;
}

void TDepositionLine::SetVectorDirection(TWhichSide Value) {
  FVectorDirection = Value;
  // Tests the resulting direction and not Value, because on a closed line the automatic direction
  // may overrule what was just stored. The slopes are dropped when the line really ends up
  // vertical.
  if (VectorDirection() == wsOn)
    for (int i = 0; i < Count(); ++i) Node(i)->SetVectorSlope(nullptr);
}

// The type is derived at each call and not kept in the line. A vertical direction gives a centre
// line whatever the side; otherwise equal sides mean upstream and opposite ones downstream. For
// example, a closed anticlockwise line with both sides automatic has wsLeft twice and is
// dtUpstream, or dtUpstreamEmbankment when the embankment runs.
TDepositionType TDepositionLine::GetDepositionType() const {
  const TWhichSide side = DepositionSide();
  const TWhichSide direction = VectorDirection();
  const bool embankment = RunEmbankment();
  if (side == wsOn && direction != wsOn) return dtNone;
  if (direction == wsOn) return embankment ? dtCentreLineEmbankment : dtCentreLine;
  if (side == direction) return embankment ? dtUpstreamEmbankment : dtUpstream;
  return embankment ? dtDownStreamEmbankment : dtDownstream;
}

// Passes the type on to the vectors and edges, which keep copies. GetDepositionType does not read
// them, so a value set here lasts until the type is next derived and passed on.
void TDepositionLine::SetDepositionType(TDepositionType Value) {
  if (DepositionVectors) DepositionVectors->SetDepositionType(Value);
  if (EdgeList) EdgeList->SetDepositionType(Value);
}

void TDepositionLine::SetEnabled(bool Value) {
  FEnabled = Value;
  if (DepositionVectors) DepositionVectors->SetEnabled(Value);
}

void TDepositionLine::SetVectorType(TVectorType Value) {
  if (Value == FVectorType) return;
  FVectorType = Value;
  if (DepositionVectors) DepositionVectors->SetVectorType(Value);
}

TWhichSide TDepositionLine::Swap(TWhichSide Side) {
  switch (Side) {
    case wsLeft:
      return wsRight;
    case wsRight:
      return wsLeft;
    default:
      return Side;
  }
}

// The side opposite to deposition, on which GenerateEmbankments has the embankment built. Without
// a definite left or right side there is no opposite and the answer is wsNone.
TWhichSide TDepositionLine::DownstreamSide() const {
  const TWhichSide side = DepositionSide();
  return side == wsLeft || side == wsRight ? Swap(side) : wsNone;
}

// --- Slopes

TVectorSlope* TDepositionLine::VectorSlope() const { return BaseData() ? BaseData()->VectorSlope() : nullptr; }

// The embankment takes its slope from the first node, so it is updated after the nodes have the
// new one; that call also marks the line changed.
void TDepositionLine::SetSideSlope(TVectorSlope* Slope) {
  for (int i = 0; i < Count(); ++i) Node(i)->SetVectorSlope(Slope);
  UpdateEmbankmentSlope();
}

// Gives a slope to the nodes that have none and leaves the others alone. The first slope found on
// a node is used: with none, B, none the line ends as B, B, B. The model's list is consulted when
// no node has a slope: an empty list gets a new one of 0.4, a single entry is taken as it is, and
// among several PickVectorSlope decides.
void TDepositionLine::EnsureSideSlopes(TVectorSlopeArray* SideSlopes) {
  if (Count() > 0 && FVectorDirection != wsOn && SideSlopes) {
    TVectorSlope* slope = nullptr;
    for (int i = 0; i < Count() && !slope; ++i) slope = Node(i)->VectorSlope();
    if (!slope) {
      if (SideSlopes->Count() == 0) {
        SideSlopes->AddNew(-1);
        slope = SideSlopes->GetDataArray(0);
        slope->SetSlope(0.4);
      } else if (SideSlopes->Count() == 1) {
        slope = SideSlopes->GetDataArray(0);
      } else {
        slope = PickVectorSlope(SideSlopes->GetDataArray(0), SideSlopes);
      }
    }
    for (int i = 0; i < Count(); ++i)
      if (!Node(i)->VectorSlope()) Node(i)->SetVectorSlope(slope);
  }
  UpdateEmbankmentSlope();
}

// The mean over the nodes that have a slope; the others are not counted as zero. Slopes of 0.4,
// none and 0.2 give 0.3. Without any slope the result is 0, which also avoids dividing by zero.
double TDepositionLine::Slope() const {
  double sum = 0;
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (TVectorSlope* slope = Node(i)->VectorSlope()) {
      sum += slope->Slope();
      ++n;
    }
  return n ? sum / n : 0.0;
}

void TDepositionLine::UpdateEmbankmentSlope() {
  if (RunEmbankment())
    if (TWallData* wall = CycloneEmbankment->WallData()) {
      const TVectorSlope* slope = VectorSlope();
      // The wall has one slope, taken from the first node even when the nodes differ. A vertical
      // line has no slope to offer, so the wall gets 1000.
      wall->SetUpstreamSlope(VectorDirection() == wsOn ? 1000.0 : (slope ? slope->Slope() : 0.0));
    }
  MarkChanged();
}

void TDepositionLine::NewSideSlope(double Value, TVectorSlopeArray* SideSlopes) {
  if (!RunEmbankment() || Count() <= 2 || !SideSlopes) return;
  // Registered in the model's slopes, so it is listed, stored and freed
  // with them.
  auto* slope = dynamic_cast<TVectorSlope*>(SideSlopes->AddNew(-1));
  if (!slope) return;
  slope->SetSlope(Value);
  // The nodes share one record, so a later change to it applies to the whole line.
  for (int i = 0; i < Count(); ++i) Node(i)->SetVectorSlope(slope);
}

// --- Vectors

void TDepositionLine::GenerateDepositionEdgeList(TListElementSurface* Elements) {
  GenerateDepositionEdgeList(Elements, TListEdgeDeposition::CornerBoundary(Elements));
}

void TDepositionLine::GenerateDepositionEdgeList(TListElementSurface* Elements, const TTwoDEdgeList* Boundary) {
  if (!EdgeList) return;
  // The type follows the nodes as they are now (rows deleted may have taken
  // a closed line below the three nodes that give it a turn), so that the
  // vectors and their limits are those the line makes when opened again.
  EdgeList->SetDepositionType(GetDepositionType());
  const int n = Count();
  // The node that edge i runs to. With 4 nodes partner(3) is Node(0) on a closed line and null on
  // an open one, so the open line ends without an edge back to its start.
  const auto partner = [this, n](int i) -> TDepositionNodeLine* {
    return i + 1 < n ? Node(i + 1) : (Closed() ? Node(0) : nullptr);
  };
  // The edges of the last generation stand for the same nodes in the same
  // order (the nodes moved, or their data changed): they are made as new in
  // place (their corners too) instead of being freed and made again. Two
  // nodes closed give one pair twice, which takes the edge out again: that
  // line is always built afresh.
  const int edges = n >= 2 ? (Closed() ? n : n - 1) : 0;
  // Four nodes need 4 edges when closed and 3 when open. With the right number, each edge must
  // still join the same node objects in the same direction, so a reordered or reversed line is
  // built afresh.
  bool reuse = n >= 3 && EdgeList->Count() == edges;
  for (int i = 0; reuse && i < edges; ++i) {
    const TEdgeDeposition* e = EdgeList->EdgeAt(i);
    reuse = e->NodeCount() == 2 && e->GetNode(0) == Node(i) && e->GetNode(1) == partner(i);
  }
  if (reuse) {
    EdgeList->SetClosed(Closed());
    EdgeList->SetOrientation(LineOrientation(*this));
    for (int i = 0; i < edges; ++i)
      EdgeList->EdgeAt(i)->Renew(EdgeList->DepositionType(), EdgeList->VectorGenData, Elements != nullptr);
  } else {
    EdgeList->RemoveAll(nullptr);
    EdgeList->SetClosed(Closed());
    EdgeList->SetOrientation(LineOrientation(*this));
    // Past two nodes no pair comes twice: the edges go in without the
    // search for a held one.
    for (int i = 0; n >= 2 && i < n; ++i)
      if (TDepositionNodeLine* other = partner(i)) EdgeList->AddEdge(Node(i), other, n == 2);
  }
  // A single node has no edge and so no normals or corners. The vectors are still given the edge
  // list below, empty as it is.
  if (n >= 2) {
    EdgeList->SetNormalVectors();
    EdgeList->SetCorners(Elements, Boundary);
  }
  if (DepositionVectors) DepositionVectors->EdgeList = EdgeList.get();
}

void TDepositionLine::GenerateDepositionVectors(TListElementSurface* Elements) {
  GenerateDepositionVectors(Elements, TListEdgeDeposition::CornerBoundary(Elements));
}

void TDepositionLine::GenerateDepositionVectors(TListElementSurface* Elements, const TTwoDEdgeList* Boundary) {
  // The vectors about to be freed leave the sequence first.
  if (DepositionVectorArray && DepositionVectors) DepositionVectorArray->RemoveVectors(DepositionVectors);
  RegenerateDepositionVectors(Elements, Boundary);
}

// Does the work of GenerateDepositionVectors but leaves DepositionVectorArray alone. A caller
// coming here directly must already have taken this line's vectors out of the sequence, since
// AssignVectors replaces them and the sequence would be left with the old ones.
void TDepositionLine::RegenerateDepositionVectors(TListElementSurface* Elements, const TTwoDEdgeList* Boundary) {
  const TScopedTerrainRange range(Elements);
  // Held until the method returns, so the many side and direction queries made by the steps below
  // share one pass over the nodes.
  const TScopedOrientation orientation(*this);
  GenerateDepositionEdgeList(Elements, Boundary);
  // The edges stand from here on: the vectors and their limits search one
  // index of them.
  const TScopedLimitIndex limits(EdgeList.get());
  EdgeList->Vectors = DepositionVectors;
  DepositionVectors->AssignVectors(
      EdgeList->GenerateVectors(VecParams ? VecParams->RaiseElevations : nullptr, Elements, true));
  DepositionVectors->SetOrientation(LineOrientation(*this));
  DepositionVectors->Closed = Closed();
  // Comes after the edges and vectors are in place, because the limits are found from both.
  DepositionVectors->SetVectorLimits(EdgeList.get(), Elements);
  DepositionVectors->SetDepositionType(GetDepositionType());
  DepositionVectors->SetEnabled(FEnabled);
  // Cleared last, so marks set by the steps above do not remain. If one of them throws, this line
  // is not reached and the line does not pass for up to date.
  SetDataChanged(false);
}

// Renews the elevation limits of the vectors that exist and makes no new ones. The edges are
// generated first when there are none, as the limits are searched among them.
void TDepositionLine::ResetVectorLimits(TListElementSurface* Elements) {
  if (EdgeList->Count() == 0) GenerateDepositionEdgeList(Elements);
  DepositionVectors->ResetMaxVectorElevations(EdgeList.get(), Elements);
}

void TDepositionLine::InitialiseVectors(int Index, const std::shared_ptr<TElevationPond>& Pond) {
  if (DepositionVectors) DepositionVectors->InitialiseVectors(Index, Pond);
}

// --- Queries

bool TDepositionLine::HasMaterial(const TMaterial* Material) const {
  return AnyNode(*this, [Material](const TDepositionNodeLine* n) { return n->Material == Material; });
}
bool TDepositionLine::HasRaiseElev(const TRaiseElev* RaiseElev) const {
  return AnyNode(*this, [RaiseElev](const TDepositionNodeLine* n) { return n->RaiseElev() == RaiseElev; });
}
bool TDepositionLine::HasSideSlope(const TVectorSlope* Slope) const {
  return AnyNode(*this, [Slope](const TDepositionNodeLine* n) { return n->VectorSlope() == Slope; });
}

bool TDepositionLine::InElementArea(TListElementSurface* Elements) const {
  // An empty line lies in any area, even a null one, so this test comes first. With nodes, null
  // Elements means outside, and one node outside is enough to fail; the stretches between nodes
  // are not looked at.
  if (Count() == 0) return true;
  if (!Elements) return false;
  return !AnyNode(*this, [Elements](const TDepositionNodeLine* n) { return !Elements->CoOrdInArea(n->CoOrd); });
}

namespace {
// Value chooses the bound read from each raise record and Highest whether the largest or smallest
// is kept. Nodes without a record are passed over. The result starts as NaN, and the isnan test
// lets the first record in, since no comparison with NaN would.
template <class F>
double OverRecords(const TDepositionLine& Line, F Value, bool Highest) {
  if (Line.Count() == 0) return DepositionLineText::kNaN;
  double result = DepositionLineText::kNaN;
  for (int i = 0; i < Line.Count(); ++i)
    if (const TRaiseElev* record = Line.Node(i)->RaiseElev()) {
      const double v = Value(*record);
      if (std::isnan(result) || (Highest ? v > result : v < result)) result = v;
    }
  return result;
}
}  // namespace

// The four queries pair a bound with a direction. With records of 100 to 120 and 105 to 115, this
// one gives 120, Max_MinRaiseElevElevation 105, MinRaiseElevElevation 100 and
// Min_MaxRaiseElevElevation 115.
double TDepositionLine::MaxRaiseElevElevation() const {
  return OverRecords(*this, [](const TRaiseElev& r) { return r.MaxElevation(); }, true);
}
double TDepositionLine::Max_MinRaiseElevElevation() const {
  return OverRecords(*this, [](const TRaiseElev& r) { return r.MinElevation(); }, true);
}
double TDepositionLine::MinRaiseElevElevation() const {
  return OverRecords(*this, [](const TRaiseElev& r) { return r.MinElevation(); }, false);
}
double TDepositionLine::Min_MaxRaiseElevElevation() const {
  return OverRecords(*this, [](const TRaiseElev& r) { return r.MaxElevation(); }, false);
}

// --- Embankment

bool TDepositionLine::RunEmbankment() const { return CycloneEmbankment && CycloneEmbankment->RunEmbankment; }

namespace {
// The node vectors of the line's edges over Elements, in a working edge
// list of its own: the line's edge list stays as its vectors know it. The
// vectors go before the edges they refer to.
struct TNodeVectors {
  // Pairs the nodes as GenerateDepositionEdgeList does, but over whichever elements are passed in.
  // The functions given to Edges capture Line by reference, so the object must not outlive the
  // line; its users keep it as a local.
  TNodeVectors(TDepositionLine& Line, TListElementSurface* Elements)
      : Edges(Line.Closed(), Line.Orientation(), Line.GetDepositionType(),
              Line.DepositionVectors->VectorGenData.get(), &Line, [&Line] { return Line.VectorDirection(); },
              [&Line] { return Line.DepositionSide(); }) {
    const int n = Line.Count();
    if (n >= 2) {
      for (int i = 0; i < n; ++i) {
        TDepositionNodeLine* partner = i + 1 < n ? Line.Node(i + 1) : (Line.Closed() ? Line.Node(0) : nullptr);
        if (partner) Edges.AddEdge(Line.Node(i), partner, true);
      }
      Edges.SetNormalVectors();
      Edges.SetCorners(Elements);
    }
    Vectors = Edges.GetNodeVectors(Line.VecParams ? Line.VecParams->RaiseElevations : nullptr, Elements);
  }
  ~TNodeVectors() { Vectors.clear(); }
  TListEdgeDeposition Edges;
  std::vector<std::unique_ptr<TDepositionVectorSlope>> Vectors;
};

// The pointers are borrowed: they are good for as long as the owning vectors passed in, so the
// TNodeVectors they come from has to stay alive beside them.
std::vector<TDepositionVector*> Raw(const std::vector<std::unique_ptr<TDepositionVectorSlope>>& Vectors) {
  std::vector<TDepositionVector*> raw;
  for (const auto& v : Vectors) AppendVector(raw, v.get());
  return raw;
}
}  // namespace

void TDepositionLine::GenerateEmbankments(const IUpdateUIPtr& UpdateUI, TListFillEmbankment* FillList,
                                          const ISurfacePtr& BaseModel) {
  if (!FillList || !CycloneEmbankment || !BaseModel) return;
  // Made once over the base model and shared by the strings of the different elevations. The
  // function handed to Run refers to raw by reference, so it must not be kept or called after this
  // method returns.
  const TNodeVectors vectors(*this, BaseModel->GetElements());
  const std::vector<TDepositionVector*> raw = Raw(vectors.Vectors);
  const bool closed = Closed();
  CycloneEmbankment->Run(UpdateUI, *FillList, BaseModel, DownstreamSide(),
                         [&raw, closed](double Elevation) { return GetVectorString(raw, closed, Elevation); });
}

// Builds the temporary edges and vectors again on each call, so its cost grows with the number of
// elevations asked for. The line's own vectors are neither used nor changed.
std::unique_ptr<TDTMString> TDepositionLine::GetDTMString(double Elevation, TListElementSurface* Elements) {
  const TNodeVectors vectors(*this, Elements);
  return GetVectorString(Raw(vectors.Vectors), Closed(), Elevation);
}

// --- Store and check

void TDepositionLine::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, ISurface* Surface,
                                 TListRaiseElev* RaiseElevs, TVectorSlopeArray* SideSlopes, TArrayMaterial* Materials,
                                 const IUpdateUIPtr& UpdateUI) {
  using namespace DepositionLineText;
  // Reading replaces the nodes, so the vectors and edges that refer to the present ones have to go
  // first.
  if (Action == rwRead) ClearVectors();
  if (Action == rwWrite) {
    // A reader takes the vectors' orientation and type from the nodes. Node
    // edits (rows deleted or imported) leave them as the vectors were made,
    // and a file written so would open as another line.
    DepositionVectors->SetOrientation(Orientation());
    UpdateDepositionType();
  }
  TListNode3DLine::StreamData(Action, Version, Stream, UpdateUI);
  // The fields carry no tags, so both branches must name them in the same order and under the same
  // version tests, or whatever follows is read from the wrong place. A 1.13 line has the two
  // unused bytes and no enabled flag; a 1.23 line has the flag and not the bytes.
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<uint8_t>(ConfineType));
    Stream.WriteValue(GetDataChanged());
    if (Version < kNoObsolete) {
      Stream.WriteValue(uint8_t{1});
      Stream.WriteValue(uint8_t{1});
    }
    Stream.WriteValue(static_cast<uint8_t>(FDepositionSide));
    Stream.WriteValue(static_cast<uint8_t>(FVectorDirection));
    Stream.WriteValue(static_cast<uint8_t>(FVectorType));
    Stream.WriteValue(AutoDepositionSide);
    Stream.WriteValue(AutoVectorDirection);
    if (Version >= kEnabled) Stream.WriteValue(FEnabled);
    DepositionVectors->StreamData(false, rwWrite, Version, Stream, RaiseElevs, SideSlopes, Materials);
    if (Version >= kEmbankment) CycloneEmbankment->StreamData(rwWrite, Version, Stream, UpdateUI);
  } else if (Action == rwRead) {
    ConfineType = ReadEnum(Stream, ctDefined, "confinement type");
    // Kept aside until the end, because the steps that follow may alter the line's flag.
    const bool changed = Stream.ReadAs<uint8_t>() != 0;
    if (Version < kNoObsolete) {
      Stream.ReadAs<uint8_t>();
      Stream.ReadAs<uint8_t>();
    }
    FDepositionSide = ReadEnum(Stream, wsNone, "deposition side");
    FVectorDirection = ReadEnum(Stream, wsNone, "vector direction");
    const TVectorType type = ReadEnum(Stream, vtVectorBoundary, "vector type");
    AutoDepositionSide = Stream.ReadAs<uint8_t>() != 0;
    AutoVectorDirection = Stream.ReadAs<uint8_t>() != 0;
    // Lines stored before the flag existed count as enabled.
    FEnabled = Version >= kEnabled ? Stream.ReadAs<uint8_t>() != 0 : true;
    // Goes through the setter so that the vectors take the type as well, before their own data is
    // read.
    SetVectorType(type);
    // Edges are not stored but made again from the nodes. This has to follow the sides, on which
    // the edge type depends, and precede the vectors, which refer to edges.
    GenerateDepositionEdgeList(Surface ? Surface->GetElements() : nullptr);
    DepositionVectors->StreamData(false, rwRead, Version, Stream, RaiseElevs, SideSlopes, Materials);
    DepositionVectors->SetOrientation(Orientation());
    if (Version >= kEmbankment) CycloneEmbankment->StreamData(rwRead, Version, Stream, UpdateUI);
    // Set directly on TListData once the rest has been read, so the line opens with the changed
    // state it was stored with.
    TListData::SetDataChanged(changed);
  }
  // Runs after the embankment data, because whether the embankment runs is part of the type.
  UpdateDepositionType();
}

int TDepositionLine::Verify(int ListIndex, TVerifyNode& TreeItem, TVectorSlopeArray* SideSlopes, ISurface* Surface) {
  using namespace DepositionLineText;
  int severity = TListNode3DLine::Verify(kLineData, ListIndex, &TreeItem);
  // Without a surface there is nothing to test against and the check is left out. A node outside
  // raises the severity to 2, and the result is the worst of the base check, this one and the
  // embankment check.
  if (Surface && !InElementArea(Surface->GetElements())) {
    TVerifyNode& child = TreeItem.AddChild(QStringLiteral("All deposition points must lie within the deposition surface area"));
    child.SetImages(VerifyImageError);
    child.Data = std::make_shared<TDataNavigate>(-1, ListIndex, kLineData);
    severity = 2;
  }
  return std::max(severity, VerifyEmbankment(SideSlopes, TreeItem));
}

int TDepositionLine::VerifyEmbankment(TVectorSlopeArray* SideSlopes, TVerifyNode& TreeItem) {
  (void)SideSlopes;
  if (!RunEmbankment()) return 0;
  int severity = 0;
  // This type arises when deposition and vector direction lie on the same side. The embankment's
  // own check still runs afterwards, so the user sees both sets of messages at once.
  if (GetDepositionType() == dtUpstreamEmbankment) {
    TreeItem.AddChild(QStringLiteral("Cyclone embankment generation cannot be applied to upstream raises"))
        .SetImages(VerifyImageError);
    severity = 2;
  }
  return std::max(severity, CycloneEmbankment->Verify(&TreeItem));
}
