/*
 * Keeps the ground from before a deposition run as a value set on the surface's nodes, so that the
 * nodes can be raised in place and put back later. InitialiseRunValueArray captures the elevations
 * and stores the set's index in the results; restoring, ground queries and showing a stored raise
 * go through that index. Nodes made afterwards hold NaN there until GiveNodesGround works out
 * their ground, which has to happen before the set is restored or written or the triangulation
 * changes. The surface array names the surface to deposit on by index and adjusts it as surfaces
 * come, move and go.
 */
#include "deposition/run/SurfaceDeposition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/IntervalShading.h"
#include "core/UIControls.h"
#include "deposition/geometry/DepositionArrays.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "surface/BreakLineList.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

// --- TSurfaceDeposition -------------------------------------------------------------

TSurfaceDeposition::TSurfaceDeposition(TVecParams* AVecParams) : VecParams(AVecParams) {
  FRunOptions = std::make_unique<TSettingsTDRun>();
  PondElements = std::make_unique<TListSurfaceElement>();
  EmbankmentResults = std::make_unique<TArrayEmbankmentFill>();
  // The results refer to the embankment results, so those are made first. Without a VecParams
  // bundle the results get no materials.
  DepositionResults =
      std::make_unique<TListRaiseFill>(EmbankmentResults.get(), VecParams ? VecParams->Materials : nullptr);
  Vectors = std::make_unique<TListDepositionVectors>();
}

TSurfaceDeposition::~TSurfaceDeposition() {
  // The engine reads the arrays.
  RunEngine.reset();
  // The results refer to the embankment results: they go first.
  FRunOptions.reset();
  DepositionResults.reset();
  EmbankmentResults.reset();
  Vectors.reset();
  PondElements.reset();
}

void TSurfaceDeposition::ClearDepositionResults() {
  if (DepositionResults) SetPreRunElevations();
  // Noted before the index below becomes -1, so that the next InitialiseRunValueArray can replace
  // this set. HasPreRunElevations is false without results, which makes the dereference valid.
  if (HasPreRunElevations()) FClearedRunValues = DepositionResults->SurfaceValueIndex;
  if (DepositionResults) {
    DepositionResults->Clear();
    DepositionResults->SetActivePonds(nullptr);
    DepositionResults->SetRaiseIndex(-1);
    DepositionResults->SurfaceValueIndex = -1;
  }
  // An empty set stays as it was (clearing would mark it changed).
  if (EmbankmentResults && EmbankmentResults->Count() > 0) EmbankmentResults->Clear(false);
  if (PondElements) PondElements->Clear();
}

bool TSurfaceDeposition::HasDepositionResults() const {
  return DepositionResults && DepositionResults->BaseRaise() != nullptr;
}

bool TSurfaceDeposition::HasEmbankmentResults() const { return EmbankmentResults && EmbankmentResults->HasResults(); }

std::vector<std::vector<ISurfacePtr>> TSurfaceDeposition::GetEmbankments() const {
  if (!EmbankmentResults) return {};
  return EmbankmentResults->GetEmbankments();
}

int TSurfaceDeposition::MaxEmbankmentIndex() const {
  return EmbankmentResults ? EmbankmentResults->MaxEmbankmentIndex() : -1;
}

void TSurfaceDeposition::SetEmbankmentRenderIndex(int Value) {
  if (EmbankmentResults) EmbankmentResults->SetRenderIndex(Value);
}

std::unique_ptr<TTwoDEdgeList> TSurfaceDeposition::GetDepositionEdgeList() const {
  return FElements->GetValueBoundary(-1);
}

bool TSurfaceDeposition::UsesMaterial(const TMaterial* Material) const {
  return DepositionResults && DepositionResults->UsesMaterial(Material);
}

void TSurfaceDeposition::RunFill() { DepositionResults->RunFill(); }

// --- Elevations ------------------------------------------------------------------------

void TSurfaceDeposition::InitialiseRunValueArray() {
  double lowest = Vectors->MinElevation();
  double highest = Vectors->MaxElevation();
  // Bounds that are not finite or are the wrong way round fall back to a span of zero instead of
  // reaching the shading range.
  if (!std::isfinite(lowest) || !std::isfinite(highest) || highest < lowest) lowest = highest = 0;
  // The set of the results cleared since holds the ground the nodes went
  // back to: the new set replaces it rather than adding one per run.
  const int cleared = std::exchange(FClearedRunValues, -1);
  // Only the last set may go, because removing an earlier one would shift the indices of those
  // after it: with four sets only index 3 qualifies. The descriptor is compared as well, in case a
  // different set now sits at that index.
  if (cleared >= 0 && cleared == FNodes->ValueCount() - 1 &&
      FNodes->ValueArray->GetDescriptor(cleared) == QStringLiteral("Deposition Surface")) {
    FNodes->ClearValue(cleared);
  }
  // The shading range is a span counted from zero, not a pair of elevations: vectors between 110
  // and 135 give 0 to 25.
  const int index = FNodes->ElevationsToValues(
      QStringLiteral("Deposition Surface"), {0.0f, static_cast<float>(highest - lowest)},
      ShadingColourArray(DefaultShadingColours()));
  // The results, the nodes and the triangles must name the same set, so all three get the index
  // together.
  DepositionResults->SurfaceValueIndex = index;
  FNodes->SetValueIndex(index);
  FElements->SetValueIndex(index);
}

void TSurfaceDeposition::BindRunValueArray() {
  if (!HasPreRunElevations()) {
    InitialiseRunValueArray();
    return;
  }
  const int index = DepositionResults->SurfaceValueIndex;
  FNodes->SetValueIndex(index);
  FElements->SetValueIndex(index);
}

// The index alone is no proof that the set exists: both -1 and an index beyond the sets the nodes
// now hold answer false. The methods below rely on this test before they dereference the results
// or the nodes.
bool TSurfaceDeposition::HasPreRunElevations() const {
  const int index = DepositionResults ? DepositionResults->SurfaceValueIndex : -1;
  return FNodes && index >= 0 && index < FNodes->ValueCount();
}

void TSurfaceDeposition::SetPreRunElevations() {
  if (!HasPreRunElevations()) return;
  // Has to come first, so that nodes made after the run also hold a ground value when the set is
  // turned back into elevations.
  GiveNodesGround();
  FNodes->ValuesToElevations(DepositionResults->SurfaceValueIndex);
}

namespace SurfaceDepositionDetail {

// The plane of Element's corners at their elevations in value set Index, at
// the plan point of CoOrd (as TElement2D::Elevation takes a triangle's
// plane: where nothing was deposited the same number).
double ValuePlane(const TElementSurface& Element, int Index, const TCoOrd& CoOrd) {
  TCoOrd p[3];
  for (int k = 0; k < 3; ++k) {
    p[k] = Element.Node(k)->CoOrd;
    // The plan position comes from the node, but z comes from the value set, so the plane is that
    // of the stored elevations and not of the raised surface.
    p[k].z = Element.Node(k)->ValueArray.GetValue(Index);
  }
  // Two edge vectors and their cross product (a, b, c) give the plane's normal, and the last line
  // solves the plane equation for z. Corners (0,0,10), (10,0,10) and (0,10,20) give a = 0, b =
  // -100 and c = 100, so at plan point (2,3) the result is 10 + 300 / 100 = 13.
  const double ux = p[0].x - p[1].x, uy = p[0].y - p[1].y, uz = p[0].z - p[1].z;
  const double vx = p[1].x - p[2].x, vy = p[1].y - p[2].y, vz = p[1].z - p[2].z;
  const double c = ux * vy - uy * vx;
  // c is twice the signed plan area. A triangle that is vertical or has collapsed to a line in
  // plan would divide by almost zero, so the first corner's elevation is returned instead.
  if (std::fabs(c) <= 1e-12) return p[0].z;
  const double a = uy * vz - uz * vy, b = uz * vx - ux * vz;
  return p[0].z - (a * (CoOrd.x - p[0].x) + b * (CoOrd.y - p[0].y)) / c;
}

}  // namespace SurfaceDepositionDetail

double TSurfaceDeposition::GroundElevation(const TCoOrd& CoOrd) const {
  if (!HasPreRunElevations()) return Elevation(CoOrd);
  const TElementSurface* element = FElements ? FElements->GetElementCoOrd(CoOrd) : nullptr;
  if (!element) return std::numeric_limits<double>::quiet_NaN();
  return SurfaceDepositionDetail::ValuePlane(*element, DepositionResults->SurfaceValueIndex, CoOrd);
}

void TSurfaceDeposition::NodeMade(TNode3D* Node) {
  TSurface::NodeMade(Node);
  if (!Node || !HasPreRunElevations()) return;
  FNodes->InitialiseNodeValueArray(Node);
  // NaN marks the node as still without ground, which GiveNodesGround looks for. Zero could not
  // serve as the mark, because it is a valid elevation.
  Node->ValueArray.SetValue(DepositionResults->SurfaceValueIndex, std::numeric_limits<double>::quiet_NaN());
}

void TSurfaceDeposition::GiveNodesGround() {
  if (!HasPreRunElevations()) return;
  const int index = DepositionResults->SurfaceValueIndex;
  // The nodes are gathered first so that one search can find the triangles for all of them. The
  // three vectors run in parallel: found[k] is the triangle for points[k], which is the position
  // of missing[k].
  std::vector<TNode3D*> missing;
  std::vector<TCoOrd> points;
  for (int i = 0; i < FNodes->Count(); ++i) {
    TNode3D* node = FNodes->GetNode(i);
    if (!std::isnan(node->ValueArray.GetValue(index))) continue;
    missing.push_back(node);
    points.push_back(node->CoOrd);
  }
  // Restoring, writing, triangulating and merging all call this method, so a surface with no
  // marked node leaves here before the triangle search.
  if (missing.empty()) return;
  std::vector<TElementSurface*> found(points.size(), nullptr);
  if (FElements && FElements->Count() > 0) FElements->GetElementCoOrds(points, found);
  for (std::size_t k = 0; k < missing.size(); ++k) {
    TNode3D* node = missing[k];
    // The node's own elevation stands unless a usable triangle is found below.
    double ground = node->CoOrd.z;
    if (const TElementSurface* e = found[k]; e && e->Valid()) {
      // A triangle is usable only if each corner has a pre-run value and none is the node itself,
      // whose ground is what is being sought. Values written earlier in this loop count as known
      // for the nodes that come later.
      bool known = true;
      for (int c = 0; c < 3; ++c)
        known = known && e->Node(c) != node && !std::isnan(e->Node(c)->ValueArray.GetValue(index));
      if (known) ground = SurfaceDepositionDetail::ValuePlane(*e, index, node->CoOrd);
    }
    FNodes->InitialiseNodeValueArray(node);
    node->ValueArray.SetValue(index, ground);
  }
}

double TSurfaceDeposition::GroundElevationMin() const {
  if (!HasPreRunElevations()) return ElevationMin();
  const int index = DepositionResults->SurfaceValueIndex;
  double lowest = std::numeric_limits<double>::infinity();
  // The argument order matters: std::min keeps its first argument when a comparison with NaN
  // fails, so nodes still without a pre-run value are passed over. Swapping the arguments would
  // let a NaN into the result.
  for (int i = 0; i < FNodes->Count(); ++i) lowest = std::min(lowest, FNodes->GetNode(i)->ValueArray.GetValue(index));
  // With no nodes, or none holding a value, lowest is still infinite and the surface's present
  // minimum is used.
  return std::isfinite(lowest) ? lowest : ElevationMin();
}

void TSurfaceDeposition::SetDTMElevations(const IUpdateUIPtr& UpdateUI, ISurface* SurfaceModel) {
  if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Setting Pre-run Elevations..."));
  // Each stored raise is laid over the pre-run ground. Without this step, nodes outside the new
  // raise would keep the elevations of the one shown before.
  SetPreRunElevations();
  if (SurfaceModel && SurfaceModel->GetNodes() && SurfaceModel->GetElements()) {
    if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Setting Node Elevations..."));
    // The nodes inside the raise surface: a coinciding node takes its node's
    // elevation, the others the elevation of its triangle there.
    MergeNodeElevations(mtAll, *SurfaceModel);
  }
  if (UpdateUI) UpdateUI->Finalise();
  // Reached without a raise surface too, since restoring the ground can already have moved nodes.
  glSetData();
}

void TSurfaceDeposition::MergeEmbankments(const IUpdateUIPtr& UpdateStatus) {
  if (!EmbankmentResults) return;
  // Each pass goes through this class's own Merge, which calls GiveNodesGround first, so nodes
  // brought in by one embankment are given their ground before the next one changes the
  // triangulation.
  for (int i = 0; i < EmbankmentResults->Count(); ++i) {
    TListFillEmbankment* fill = EmbankmentResults->GetEmbankmentFill(i);
    // Only the final stage of a fill is merged. A fill that has none, or whose stage has no
    // surface, is skipped.
    TEmbankmentFillData* stage = fill ? fill->FinalData() : nullptr;
    if (!stage || !stage->Embankment) continue;
    ISurface* embankment = stage->Embankment.get();
    if (!embankment->GetNodes() || !embankment->GetElements() || embankment->GetNodes()->Count() == 0 ||
        embankment->GetElements()->Count() == 0)
      continue;
    // Elevations, nodes into the triangulation, break lines copied and
    // constrained, drawing data rebuilt.
    Merge(mtAll, embankment, UpdateStatus);
  }
}

void TSurfaceDeposition::SetRunProgressBar(int VectorCount, int LiftStartIndex, int LiftEndIndex,
                                           IProgressBar& ProgressBar) {
  const int lowest = VectorCount * LiftStartIndex;
  const int highest = VectorCount * LiftEndIndex;
  // The end that widens the range is set first. With the bar at 0 to 100 and 5 vectors over lifts
  // 30 to 40, the new range is 150 to 200: setting the minimum first would put 150 above the old
  // maximum of 100, so the maximum goes first.
  if (lowest < ProgressBar.Max()) {
    ProgressBar.SetMin(lowest);
    ProgressBar.SetMax(highest);
  } else {
    ProgressBar.SetMax(highest);
    ProgressBar.SetMin(lowest);
  }
  ProgressBar.SetPosition(lowest);
}

// --- Overrides ---------------------------------------------------------------------------

bool TSurfaceDeposition::ValueIndexValid(int Index) const {
  return TSurface::ValueIndexValid(Index) && (!DepositionResults || Index != DepositionResults->SurfaceValueIndex);
}

bool TSurfaceDeposition::DeleteValue(int Index) {
  if (!TSurface::DeleteValue(Index)) return false;
  // Both stored indices name a set by position, so deleting a set below them moves them down by
  // one: with the pre-run set at 3, deleting set 1 makes it 2. The same is done for the remembered
  // cleared set, which is forgotten if it is the one deleted.
  if (DepositionResults && Index < DepositionResults->SurfaceValueIndex) --DepositionResults->SurfaceValueIndex;
  if (Index == FClearedRunValues)
    FClearedRunValues = -1;
  else if (Index < FClearedRunValues)
    --FClearedRunValues;
  return true;
}

void TSurfaceDeposition::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                    const IUpdateUIPtr& UpdateUI) {
  // Marked nodes get their ground before the value sets are written. Reading skips this, as the
  // nodes then come from the stream.
  if (Action == rwWrite) GiveNodesGround();
  TSurface::StreamData(Action, Version, Stream, UpdateUI);
}

void TSurfaceDeposition::Triangulate(const IUpdateUIPtr& UpdateUI) {
  // Made corners of triangles, nodes would find no triangle of the ground
  // where they lie.
  GiveNodesGround();
  TSurface::Triangulate(UpdateUI);
}

void TSurfaceDeposition::Merge(TMergeType MergeType, ISurface* SurfaceModel, const IUpdateUIPtr& UpdateUI) {
  // Done while the triangles from before the merge still tell where the ground lay; afterwards the
  // new nodes would be corners themselves.
  GiveNodesGround();
  TSurface::Merge(MergeType, SurfaceModel, UpdateUI);
}

void TSurfaceDeposition::DataDeleted(IData* Data) {
  TSurface::DataDeleted(Data);
  if (!PondElements || PondElements->Count() == 0) return;
  if (auto* element = dynamic_cast<TElementSurface*>(Data)) {
    // The list only refers to triangles, so one that stayed after its deletion would be a dangling
    // pointer. Erasing by value takes out repeated entries too.
    auto& items = PondElements->Items;
    items.erase(std::remove(items.begin(), items.end(), element), items.end());
  }
}

TDepositionArrays& TSurfaceDeposition::RunArrays() {
  // Made at the first request, so a surface that no run has used carries no arrays.
  if (!FRunArrays) FRunArrays = std::make_unique<TDepositionArrays>();
  return *FRunArrays;
}

void TSurfaceDeposition::DisposeData() {
  // The arrays name the objects about to go.
  RunEngine.reset();
  FRunArrays.reset();
  if (Vectors) Vectors->Lists.clear();
  if (PondElements) PondElements->Clear();
  if (DepositionResults) DepositionResults->Clear();
  if (EmbankmentResults) EmbankmentResults->Clear(false);
  // The base goes last, when the engine, the arrays and the pond list no longer refer to the nodes
  // and triangles.
  TSurface::DisposeData();
}

bool TSurfaceDeposition::HasRenderData(const IRender* Data) const {
  // The base already answers for the break lines held here.
  return TSurface::HasRenderData(Data);
}

void TSurfaceDeposition::InitialiseGraphics() {
  TSurface::InitialiseGraphics();
  if (EmbankmentResults) EmbankmentResults->InitialiseGraphics();
}

void TSurfaceDeposition::Render(const TGLUniforms& Uniforms) {
  TSurface::Render(Uniforms);
  if (DepositionResults) DepositionResults->RenderPonds(Uniforms);
  if (EmbankmentResults) EmbankmentResults->Render(Uniforms);
}

// --- TArraySurfaceDeposition -----------------------------------------------------------

TArraySurfaceDeposition::TArraySurfaceDeposition(TListDepositionNodePoint* ADepositionNodes, TVecParams* AVecParams)
    : DepositionNodes(ADepositionNodes), VecParams(AVecParams) {}

void TArraySurfaceDeposition::Remove(int Index) {
  if (Index < 0 || Index >= Count()) return;
  TArraySurface::Remove(Index);
  // The deposition surface stays the one it was when another surface before
  // it goes.
  if (Index < SurfaceTDIndex) --SurfaceTDIndex;
  // When the deposition surface itself is removed, the surface after it takes over its index, or
  // the new last one does: with three surfaces and index 2, removing 2 leaves 1. Removing the only
  // surface gives min(0, -1) = -1, which means none.
  SurfaceTDIndex = std::min(SurfaceTDIndex, Count() - 1);
}

ISurfacePtr TArraySurfaceDeposition::NewSurface() const { return std::make_shared<TSurfaceDeposition>(VecParams); }

void TArraySurfaceDeposition::RemoveAll() {
  TArraySurface::RemoveAll();
  SurfaceTDIndex = -1;
}

ISurfacePtr TArraySurfaceDeposition::Add() {
  ISurfacePtr surface = TArraySurface::Add();
  // Only an unset index is changed, so adding further surfaces leaves the chosen deposition
  // surface alone.
  if (SurfaceTDIndex == -1) SurfaceTDIndex = 0;
  return surface;
}

void TArraySurfaceDeposition::AddRead(const ISurfacePtr& Surface) {
  TArraySurface::AddRead(Surface);
  if (SurfaceTDIndex == -1 && Count() > 0) SurfaceTDIndex = 0;
}

IListDataEdit* TArraySurfaceDeposition::AddNew(int ListType) {
  IListDataEdit* list = TArraySurface::AddNew(ListType);
  if (SurfaceTDIndex == -1) SurfaceTDIndex = 0;
  return list;
}

bool TArraySurfaceDeposition::ReadDataArray(TModeRW Action, int ACount, TFileVersion Version, TStream& Stream,
                                            const IUpdateUIPtr& UpdateUI) {
  const bool read = TArraySurface::ReadDataArray(Action, ACount, Version, Stream, UpdateUI);
  // Does not depend on what the base returned: if any surface is held and none was chosen, the
  // first becomes the deposition surface.
  if (SurfaceTDIndex == -1 && Count() > 0) SurfaceTDIndex = 0;
  return read;
}

namespace {

// The deposition surface's index after the active surface moved from one
// place to the other: it follows the surface it named.
void FollowMove(int& Index, int From, int To) {
  if (From == To) return;
  // A move swaps two surfaces, so the one displaced from To ends up at From. With the deposition
  // surface at 2 and the active surface moved from 1 to 2, the index becomes 1.
  if (Index == From)
    Index = To;
  else if (Index == To)
    Index = From;
}

}  // namespace

void TArraySurfaceDeposition::MoveDown() {
  // Read before the base call, which changes the active index. If nothing moved, both indices are
  // equal and FollowMove does nothing.
  const int from = ActiveIndex();
  TArraySurface::MoveDown();
  FollowMove(SurfaceTDIndex, from, ActiveIndex());
}

void TArraySurfaceDeposition::MoveUp() {
  const int from = ActiveIndex();
  TArraySurface::MoveUp();
  FollowMove(SurfaceTDIndex, from, ActiveIndex());
}

void TArraySurfaceDeposition::ClearDepositionResults() {
  // Surfaces of another kind come back from GetSurfaceModel as nullptr and are passed over.
  for (int i = 0; i < SurfaceCount(); ++i)
    if (TSurfaceDeposition* surface = GetSurfaceModel(i)) surface->ClearDepositionResults();
}

TSurfaceDeposition* TArraySurfaceDeposition::GetSurfaceModel(int Index) const {
  if (Index < 0 || Index >= SurfaceCount()) return nullptr;
  return dynamic_cast<TSurfaceDeposition*>(Surfaces[static_cast<std::size_t>(Index)].get());
}

// Shares ownership, so a caller can keep the surface alive even if it is removed from the array
// meanwhile; the plain pointer from SurfaceTD gives no such hold.
std::shared_ptr<TSurfaceDeposition> TArraySurfaceDeposition::SurfaceTDPtr() const {
  if (SurfaceTDIndex < 0 || SurfaceTDIndex >= SurfaceCount()) return nullptr;
  return std::dynamic_pointer_cast<TSurfaceDeposition>(Surfaces[static_cast<std::size_t>(SurfaceTDIndex)]);
}
