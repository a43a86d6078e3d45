/*
 * Ties one terrain surface to the friction, boundary and time-stepping data of a flow model. A
 * change of surface goes through the virtual SetSurface, which resets the value index, empties the
 * boundary lines and binds them to the new nodes; the finite-volume class wraps it to carry its
 * node list across. StreamData keeps one fixed order, so the surface is in place before the lines
 * and flow nodes that are read against its nodes. CreateData must have run before a surface is set
 * or data is streamed, since both use the owned lists without a null check.
 */
#include "flow/ModelDataSW.h"

#include <algorithm>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "geometry/DataNavigate.h"
#include "render/IGLRender.h"

namespace ModelDataSW {

// The version from which the model stores the position of its surface.
const TFileVersion SurfaceIndexVersion = TFileVersion::Create(1, 26);

// A drawable list handed to a view that does not own it.
std::shared_ptr<IRender> Borrowed(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

// A number other than 0 or 1, such as the -1 written for a missing law, gives null, and StreamData
// then reads no law data.
ISf2DPtr NewLaw(int Model) {
  if (Model == 0) return std::make_shared<TSf2DManning>();
  if (Model == 1) return std::make_shared<TSf2DBingham>();
  return nullptr;
}

}  // namespace ModelDataSW

// ---------------------------------------------------------------------------
// TModelDataSW

void TModelDataSW::CreateData() {
  FSf = std::make_shared<TSf2DManning>();
  FAreaFriction = std::make_unique<TArrayAreaFriction>();
  FBoundaries = std::make_unique<TFDArrayListBoundary>();
  // The lines receive a raw pointer to the boundary lists, so the lists are made first and, in
  // FreeData, released last.
  FBoundaryLines = std::make_unique<TArrayFDBoundaryLine>(FBoundaries.get(), nullptr, nullptr);
  FBoundaryLines->InitialiseGraphics();
}

void TModelDataSW::FreeData() {
  // The surface's node grid lets go of the flow columns first.
  SetSurface(nullptr);
  // SetSurface empties FBoundaryLines when it drops a surface, so it has to run while they still
  // exist.
  FAreaFriction.reset();
  FBoundaryLines.reset();
  FBoundaries.reset();
}

void TModelDataSW::RenderAddData(IGLRender& GLRender) {
  // The pointers handed over carry no ownership, so the areas and lines must outlive their use by
  // GLRender.
  for (int i = 0; i < FAreaFriction->Count(); ++i) GLRender.AddGraphData(ModelDataSW::Borrowed(FAreaFriction->GetDataArray(i)));
  for (TFDBoundaryLine* line : *FBoundaryLines) GLRender.AddGraphData(ModelDataSW::Borrowed(line));
}

void TModelDataSW::ClearModelData() {
  SetValueIndex(-1);
  SetSurface(nullptr);
  // The -1 set above does not last: SetSurfaces ends by storing what a missing surface suggests,
  // NoValue (-100).
  SetSurfaces(nullptr);
  FSf = std::make_shared<TSf2DManning>();
  FAreaFriction->RemoveAll();
  FBoundaryLines->RemoveAll();
  FBoundaries->RemoveAll();
}

int TModelDataSW::SuggestedValueIndex(const ISurfacePtr& Surface) {
  TListNodeSurface* nodes = Surface ? Surface->GetNodesSurface() : nullptr;
  if (!nodes || !nodes->HasValues()) return NoValue;
  // Nodes showing value 2 suggest 2; nodes that carry values but show none (-1) suggest 0.
  const int shown = nodes->ValueIndex();
  return shown > -1 ? shown : 0;
}

void TModelDataSW::SetSurfaces(TArraySurface* Value) {
  FSurfaces = Value;
  SetSurface(Value && Value->SurfaceCount() > 0 ? Value->GetSurface(0) : nullptr);
  // SetSurface returns early when the first surface is already the current one, so the suggestion
  // is worked out again here.
  FValueIndex = SuggestedValueIndex(FSurface);
}

void TModelDataSW::SetSurface(ISurfacePtr Value) {
  if (Value == FSurface) return;
  FSurface = std::move(Value);
  FValueIndex = SuggestedValueIndex(FSurface);
  // The lines hold nodes of the surface they were drawn on.
  FBoundaryLines->RemoveAll();
  FBoundaryLines->SetActiveIndex(-1);
  // Nodes() and Elements() read FSurface, so it must already hold the new surface; both are null
  // when there is none.
  FBoundaryLines->SetSurface(Nodes(), Elements());
}

int TModelDataSW::SurfaceIndex() const { return FSurfaces && FSurface ? FSurfaces->Position(FSurface) : -1; }

// The -1 that SurfaceIndex gives for no surface clears the selection, so StreamData can pass a
// stored number straight in.
void TModelDataSW::SetSurfaceIndex(int Value) {
  SetSurface(FSurfaces && Value >= 0 && Value < FSurfaces->SurfaceCount() ? FSurfaces->GetSurface(Value) : nullptr);
}

ISf2DPtr TModelDataSW::GetSF(const TCoOrd& CoOrd) const {
  if (ISf2DPtr law = FAreaFriction->GetSf(CoOrd)) return law;
  return FSf;
}

TFrictionFunction TModelDataSW::FrictionFunction() const {
  // The returned function keeps the index and the default law alive by itself. It holds the FSf of
  // this moment, so a later SetSf does not reach it and a new function has to be requested.
  auto index = std::make_shared<const TAreaFrictionIndex>(*FAreaFriction);
  return [index, law = FSf](const TCoOrd& CoOrd) {
    if (ISf2DPtr found = index->GetSf(CoOrd)) return found;
    return law;
  };
}

void TModelDataSW::InitialiseBoundaries(TListEdgeFV& Edges) {
  FBoundaries->Initialise();
  FBoundaryLines->AddToEdges(Edges);
}

void TModelDataSW::DeleteSurface(const ISurfacePtr& ASurface) {
  if (!ASurface || ASurface != FSurface) return;
  // The surface is going: the lines and the flow nodes move to the one
  // selected instead (they would keep the deleted surface's nodes).
  ISurfacePtr next;
  // ASurface is skipped by comparison, so the choice is the same whether or not the array still
  // lists it. With A, B and C and A deleted, B is taken; with A alone, next stays null.
  if (FSurfaces)
    for (const ISurfacePtr& surface : FSurfaces->Surfaces)
      if (surface && surface != ASurface) {
        next = surface;
        break;
      }
  SetSurface(next);
}

void TModelDataSW::DeleteValue(const ISurfacePtr& ASurface, int AValueIndex) {
  if (ASurface && ASurface == FSurface && AValueIndex == FValueIndex) FValueIndex = NoValue;
}

// A negative status is returned as 0, while the entry made in VerifyData keeps the raw status as
// its image.
int TModelDataSW::Verify(TSetSurfaceVerifyScope Scope, TVerifyNode& Items) { return std::max(0, VerifyData(Scope, Items)); }

int TModelDataSW::VerifyData(TSetSurfaceVerifyScope Scope, TVerifyNode& Items) {
  TVerifyNode& entry = Items.AddChild(QStringLiteral("Surface"));
  if (!FSurface) {
    entry.AddChild(QStringLiteral("Surface undefined")).SetImages(VerifyImageError);
    entry.SetImages(VerifyImageError);
    return VerifyImageError;
  }
  const int status = FSurface->Verify(Scope, SurfaceIndex(), entry);
  entry.SetImages(status);
  return status;
}

// The empty list is made on first need and kept in FNoNodes, so the returned reference does not
// point at a temporary.
TListNodeSurface& TModelDataSW::StreamNodes() const {
  if (TListNodeSurface* nodes = Nodes()) return *nodes;
  if (!FNoNodes) const_cast<TModelDataSW*>(this)->FNoNodes = std::make_unique<TListNodeSurface>();
  return *FNoNodes;
}

bool TModelDataSW::StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return false;
  const TFileVersion version = FileVerify.Version;
  if (Action == rwWrite) {
    // The model number comes first because it decides which law class reads the bytes after it; -1
    // means that no law data follows.
    Stream.WriteValue(static_cast<int32_t>(FSf ? FSf->FrictionModel() : -1));
    if (FSf) FSf->StreamData(rwWrite, Stream);
    if (version >= ModelDataSW::SurfaceIndexVersion) Stream.WriteValue(static_cast<int32_t>(SurfaceIndex()));
    Stream.WriteValue(static_cast<int32_t>(FValueIndex));
  } else {
    const int32_t model = Stream.ReadAs<int32_t>();
    CheckStoredFrictionModel(model, QStringLiteral("the flow model's default friction"));
    ISf2DPtr law = ModelDataSW::NewLaw(model);
    if (law) law->StreamData(rwRead, Stream);
    // The law is filled before it replaces FSf, so an exception while reading it leaves the old
    // default in place.
    FSf = std::move(law);
    // Data older than 1.26 holds no index, and the surface already selected stays.
    if (version >= ModelDataSW::SurfaceIndexVersion) SetSurfaceIndex(Stream.ReadAs<int32_t>());
    // Read after the surface, because a change of surface overwrites FValueIndex with its own
    // suggestion.
    FValueIndex = Stream.ReadAs<int32_t>();
  }
  FAreaFriction->StreamData(Action, version, Stream, UpdateUI);
  FBoundaries->StreamData(Action, version, Stream, UpdateUI);
  // SetSurface leaves the lines alone when the surface does not change, so they are emptied here
  // or the stored ones would be read on top of them.
  if (Action == rwRead) FBoundaryLines->RemoveAll();
  FBoundaryLines->StreamData(Action, version, &StreamNodes(), Stream);
  if (Action == rwRead) FBoundaryLines->SetActiveIndex(0);
  return true;
}

// ---------------------------------------------------------------------------
// TModelDataSWFV

TModelDataSWFV::TModelDataSWFV(TGetProjectionParams ProjectionParams)
    : TModelDataSW(std::move(ProjectionParams)), UNode(true), UElement(true, &UNode) {}

TModelDataSWFV::~TModelDataSWFV() = default;

std::shared_ptr<TModelDataSWFV> TModelDataSWFV::Create(TArraySurface* Surfaces, TGetProjectionParams ProjectionParams) {
  std::shared_ptr<TModelDataSWFV> model = TModelData::Create<TModelDataSWFV>(std::move(ProjectionParams));
  // SetSurfaces reaches the boundary lines and the flow nodes, so it waits until the model is
  // fully made.
  model->SetSurfaces(Surfaces);
  return model;
}

void TModelDataSWFV::CreateData() {
  TModelDataSW::CreateData();
  Unsteady = CreateUnsteady(0);
}

void TModelDataSWFV::FreeData() {
  // The base calls the virtual SetSurface(nullptr), which lands in this class's override and takes
  // UNode off the surface's node list.
  TModelDataSW::FreeData();
  Unsteady = nullptr;
}

void TModelDataSWFV::SetSurface(ISurfacePtr Value) {
  if (Value == FSurface) return;
  // Nodes() follows FSurface, so UNode is removed before the base call and added after it. In any
  // other order the removal would address the new surface's nodes and the old ones would keep
  // UNode.
  if (TListNodeSurface* nodes = Nodes()) nodes->ListExtendRemove(&UNode);
  TModelDataSW::SetSurface(std::move(Value));
  if (TListNodeSurface* nodes = Nodes()) nodes->ListExtendAdd(&UNode);
  UNode.SetSurface(FSurface);
  // The flow nodes take the value the new surface suggests, with their
  // initial depths from it.
  UNode.SetValueIndex(FValueIndex);
}

void TModelDataSWFV::SetValueIndex(int Value) {
  TModelDataSW::SetValueIndex(Value);
  UNode.SetValueIndex(Value);
}

int TModelDataSWFV::VerifyData(TSetSurfaceVerifyScope Scope, TVerifyNode& Items) {
  UNode.Validate();
  return TModelDataSW::VerifyData(Scope, Items);
}

bool TModelDataSWFV::StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (!TModelDataSW::StreamData(Action, FileVerify, Stream, UpdateUI)) return false;
  if (Action == rwWrite)
    Stream.WriteValue(static_cast<int32_t>(UnsteadyModel()));
  else
    SetUnsteadyModel(Stream.ReadAs<int32_t>());
  // StreamNodes follows the surface that the base part has just restored, so this cannot move
  // ahead of the base call.
  UNode.StreamData(Action, StreamNodes(), FileVerify, Stream);
  UElement.StreamData(Action, FileVerify, Stream);
  return true;
}
