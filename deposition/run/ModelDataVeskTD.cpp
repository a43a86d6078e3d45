/*
 * Holds the deposition model: it builds the data containers, joins them by raw pointers and
 * callbacks, streams them to and from a project, and keeps the deposition vectors in step with the
 * lines, paths and points they are made from. CreateData makes the containers and FreeData
 * releases them in an order that respects who points at whom. Before a run, InitialiseRunVectors
 * regenerates vectors whose inputs have changed, hands the lists to the deposition surface and
 * prepares them with the pond. The deposition surface, chosen by an index in the surface array, is
 * looked up afresh by the methods that need it, and many do nothing when there is none. The rest
 * answers whether an item is in use, refuses deletions with a message, and checks the model.
 */
#include "deposition/run/ModelDataVeskTD.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/DepositionVectorSlope.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/inputs/Material.h"
#include "core/SysUtils.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/TargetTonnage.h"
#include "geometry/DataNavigate.h"
#include "render/IGLRender.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

// Not an owner. The destructor resets it when it still points at the model being destroyed.
TModelDataVeskTD* GlobalModelData = nullptr;

const QString TModelDataVeskTD::MsgProfileReferenced =
    QStringLiteral("The Beach Profile is referenced a Material by and cannot be deleted.");
const QString TModelDataVeskTD::MsgStringIsBarrier = QStringLiteral(
    "The String is set as a Deposition Barrier and cannot be deleted. Delete the reference to the Boundary String "
    "and try again.");
const QString TModelDataVeskTD::MsgSurfaceIsDepositionSurface = QStringLiteral(
    "The surface has been set as the deposition surface. \r\nTo delete this surface set the deposition surface to "
    "an alternate surface.");
const QString TModelDataVeskTD::MsgVectorSlopeReferenced = QStringLiteral(
    "The Vector Slope is referenced and cannot be deleted. Check the following data types:\r\n - Deposition "
    "Lines\r\n - Deposition Nodes");
const QString TModelDataVeskTD::MsgRaiseElevReferenced = QStringLiteral(
    "The Raise Elevation is referenced and cannot be deleted. Check the following data types:\r\n - Deposition "
    "Lines\r\n - Deposition Paths\r\n - Deposition Nodes");
// Asked by ClearExistingResults, where an answer of No is what clears the results.
const QString TModelDataVeskTD::MsgRetainResults =
    QStringLiteral("Do you want to retain the existing deposition results?");

namespace {

// A drawable the view shares but does not own.
std::shared_ptr<IRender> Unowned(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

}  // namespace

// --- Life cycle -------------------------------------------------------------------------

TModelDataVeskTD::TModelDataVeskTD(TGetProjectionParams ProjectionParams)
    : TModelDataSurface(std::move(ProjectionParams), false), FRunData(std::make_unique<TRunData>()) {
  // The newest model's run data becomes the global one, taking the place of an earlier model's.
  GlobalRunData = FRunData.get();
}

TModelDataVeskTD::~TModelDataVeskTD() {
  // A model constructed later has put its own run data here, so an older model being destroyed
  // must leave the pointer alone unless it is still its own.
  if (GlobalRunData == FRunData.get()) GlobalRunData = nullptr;
  if (GlobalModelData == this) GlobalModelData = nullptr;
}

// The constructors below take raw pointers to containers made earlier, so the order is fixed:
// profiles before materials; materials, raises and slopes before VecParams; the vector array and
// VecParams before the lines, points and paths. A new container must come after those it is given,
// and FreeData needs a matching place for it.
void TModelDataVeskTD::CreateData() {
  const std::vector<TColor> colours{clAqua, clNavy};
  DepositionPondArray = std::make_unique<TArrayDepositionPond>();
  // No pond has been added to the array yet. DataInitialise sets the profiles' pond again once
  // pond 0 is there.
  Profiles = std::make_unique<TArrayBeachProfile>(DepositionPondArray->PondInterface(0));
  SideSlopes = std::make_unique<TVectorSlopeArray>();
  RaiseElevs = std::make_unique<TListRaiseElev>();
  RaiseElevs->SetRaiseElevUsed([this](const TRaiseElev* RaiseElev) { return RaiseElevUsed(RaiseElev); });
  // If the data is not a raise elevation the cast gives null, which RaiseElevLeaving ignores.
  RaiseElevs->SetOnDelete([this](IData* Data) { RaiseElevLeaving(dynamic_cast<const TRaiseElev*>(Data)); });
  Materials = std::make_unique<TArrayMaterial>(Profiles.get());
  // Vectors refer to their material by pointer, so the vectors naming one have to go when it
  // leaves. The slopes below and the raises above are treated alike.
  Materials->OnLeaving = [this](const TMaterial* Material) { MaterialLeaving(Material); };
  SideSlopes->OnLeaving = [this](const TVectorSlope* VectorSlope) { VectorSlopeLeaving(VectorSlope); };
  VecParams = std::make_unique<TVecParams>(Materials.get(), RaiseElevs.get(), SideSlopes.get());
  DepositionVectorArray = std::make_unique<TArrayDepositionVector>(RaiseElevs.get());
  DepositionLines = std::make_unique<TDepositionLineArray>(DepositionVectorArray.get(), VecParams.get());
  BoundaryStrings = std::make_unique<TDTMStringCollection>();
  PoolBoundary = std::make_unique<TListNode3DLine>();
  DepositionNodes = std::make_unique<TListDepositionNodePoint>(DepositionVectorArray.get(), VecParams.get());
  // The vector array takes the points' list over, while the points go on reaching it through their
  // Vectors member. FreeData therefore drops the points before the array. The paths' list is
  // handed over in the same way further down.
  DepositionVectorArray->Add(DepositionNodes->TakeVectors());
  // New deposition points stand on the deposition surface (or at the known
  // elevation of the model settings), not at 0 under it.
  // After a run a point stands on the ground the results were deposited
  // on, not on the deposit shown over it (its vector meets the surface
  // itself when it is made).
  DepositionNodes->SurfaceElevation = [this](const TCoOrd& CoOrd) {
    // The surface is looked up at each call and not captured, so a change of deposition surface
    // takes effect at once. NaN stands for no known elevation.
    TSurfaceDeposition* surface = DepositionSurface();
    return surface ? surface->GroundElevation(CoOrd) : std::numeric_limits<double>::quiet_NaN();
  };
  // And so do the nodes of deposition lines, by each line's own settings,
  // on the surface as it stands: a line may be laid on the deposit.
  DepositionLines->SurfaceElevation = [this](const TCoOrd& CoOrd) {
    // This asks for Elevation where the points ask for GroundElevation: the two differ once a
    // deposit lies on the ground.
    TSurfaceDeposition* surface = DepositionSurface();
    return surface ? surface->Elevation(CoOrd) : std::numeric_limits<double>::quiet_NaN();
  };
  auto surfaces = std::make_unique<TArraySurfaceDeposition>(DepositionNodes.get(), VecParams.get());
  // Surfaces owns the array through its own pointer type; this raw pointer keeps the derived type
  // at hand for the same object and is valid just as long as Surfaces holds it.
  FSurfaceModelArray = surfaces.get();
  Surfaces = std::move(surfaces);
  Ponds = std::make_unique<TArraySurfacePlaneVol>(colours);
  Strings = std::make_unique<TArrayDTMString>();
  // Made after the surface array because the paths are given a pointer to it.
  DepositionPaths =
      std::make_unique<TDepositionPathArray>(DepositionVectorArray.get(), VecParams.get(), FSurfaceModelArray);
  DepositionVectorArray->Add(DepositionPaths->TakeVectors());
  ListTonnage = std::make_unique<TListTonnage>();
  // Comes last because it adds a first item to containers made throughout this method.
  DataInitialise();
}

void TModelDataVeskTD::FreeData() {
  // The surfaces let go of their vector lists, and the lines, paths and
  // points of theirs, before the array frees the lists.
  Strings.reset();
  // Cleared before its owner is reset, so that DepositionSurface and SurfaceModel answer null
  // during the rest of the teardown instead of reaching a freed array.
  FSurfaceModelArray = nullptr;
  Surfaces.reset();
  DepositionLines.reset();
  DepositionPaths.reset();
  DepositionNodes.reset();
  // Frees the lists the array took over, which is why the lines, paths and points are already gone
  // here.
  DepositionVectorArray.reset();
  ListTonnage.reset();
  Ponds.reset();
  // VecParams points at the materials, raises and slopes, so it goes before them.
  VecParams.reset();
  // Should a slope, material or raise report that it is leaving while its container is freed,
  // DisposeVectorsNaming finds the lines, paths and points already null and does nothing.
  SideSlopes.reset();
  // Materials refer to profiles.
  Materials.reset();
  Profiles.reset();
  DepositionPondArray.reset();
  BoundaryStrings.reset();
  PoolBoundary.reset();
  RaiseElevs.reset();
}

// Gives a new model its starting content, one item in each container filled here, so that there is
// a pond, a profile, a material, a line and a surface to work with.
void TModelDataVeskTD::DataInitialise() {
  DepositionPondArray->AddPond();
  // Pond 0 exists from here on, so the profiles get it before the first profile is inserted.
  Profiles->SetPond(DepositionPondArray->PondInterface(0));
  Profiles->Insert(0, std::make_unique<TProfileLinear>());
  SideSlopes->AddNew(0);
  RaiseElevs->Add();
  Materials->AddNew(0);
  DepositionLines->AddNew(0);
  Strings->AddNew(0);
  DepositionPaths->AddNew(0);
  FSurfaceModelArray->Add();
  // The line just added may bring vector lists of its own, and the surface just added knows none
  // yet.
  AddVectorsToSurfaceModel();
}

// Empties the containers but keeps them and their links, unlike FreeData. It does not put the
// starting items of DataInitialise back. Boundary strings go before the strings they refer to, and
// the lines and paths before the slopes, materials and raises.
void TModelDataVeskTD::ClearModelData() {
  BoundaryStrings->Clear();
  DepositionLines->RemoveAll();
  DepositionPaths->DisposeAllVectors();
  DepositionPaths->RemoveAll();
  DepositionNodes->RemoveAll(nullptr);
  Strings->RemoveAll();
  DepositionVectorArray->VectorSequence->RemoveAll(nullptr);
  // With the lines removed, the lists still valid are the paths' and the points' own; lists that
  // belonged to removed lines are dropped from the array.
  DepositionVectorArray->RemoveInvalidVectors(
      [this](TListDepositionVector* Vectors) { return DepositionVectorListValid(Vectors); });
  DepositionPondArray->RemoveAll();
  FSurfaceModelArray->ClearDepositionResults();
  FSurfaceModelArray->RemoveAll();
  Ponds->RemoveAll();
  Profiles->RemoveAll();
  Materials->RemoveAll();
  SideSlopes->RemoveAll();
  RaiseElevs->RemoveAll(nullptr);
  ListTonnage->Initialise();
}

// --- Stream ------------------------------------------------------------------------------

bool TModelDataVeskTD::StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream,
                                  const IUpdateUIPtr& UpdateUI) {
  // Turns any exception into false. Nothing is rolled back, so after a failed read the model holds
  // whatever had been read up to that point.
  try {
    StreamModel(Action, FileVerify.Version, Stream, UpdateUI);
    return true;
  } catch (...) {
    return false;
  }
}

void TModelDataVeskTD::StreamModel(TModeRW Action, TFileVersion Version, TStream& Stream,
                                   const IUpdateUIPtr& UpdateUI) {
  // Reading and writing share this one sequence of calls, and its order is the file's layout:
  // moving a call changes the format. Strings come first because the boundary strings are resolved
  // against them.
  Strings->StreamData(Action, Version, Stream, UpdateUI);
  BoundaryStrings->StreamData(Strings.get(), Action, Version, &Stream);
  DepositionPondArray->StreamData(Action, Version, Stream, UpdateUI);
  // Triangles are written with their nodes' positions, looked up through
  // each node's index; a part surface that numbered the nodes its own way
  // leaves them stale, and every triangle would then search its list. The
  // lists are numbered once instead.
  if (Action == rwWrite)
    for (int i = 0; i < FSurfaceModelArray->Count(); ++i)
      if (TListNodeSurface* nodes = FSurfaceModelArray->GetNodes(i)) nodes->SetDataIndex(0);
  FSurfaceModelArray->StreamData(Action, Version, Stream, UpdateUI);
  // The deposition surface: a stored index beyond the last surface is the
  // last surface, and none without surfaces.
  int32_t surfaceTD = FSurfaceModelArray->SurfaceTDIndex;
  // Held in a 32-bit local so that its size in the stream is fixed. On reading, with 3 surfaces a
  // stored 5 becomes 2 and a stored -1 becomes 0; with no surfaces the index is -1 whatever was
  // stored. It has to be settled before the lines are streamed, because they are given the
  // deposition surface.
  StreamValue(Action, Stream, surfaceTD);
  if (Action == rwRead)
    FSurfaceModelArray->SurfaceTDIndex =
        FSurfaceModelArray->Count() == 0 ? -1 : std::clamp(surfaceTD, 0, FSurfaceModelArray->Count() - 1);
  Ponds->StreamData(Action, Version, Stream, UpdateUI);
  // Reading the pond array may have replaced pond 0, so the profiles are pointed at the present
  // one before they are streamed.
  Profiles->SetPond(DepositionPondArray->PondInterface(0));
  Profiles->StreamData(Action, Version, Stream, UpdateUI);
  Materials->StreamData(Action, Version, Stream, UpdateUI);
  SideSlopes->StreamData(Action, Version, Stream, UpdateUI);
  RaiseElevs->StreamData(Action, Version, Stream, UpdateUI);
  // The lists the sequence is stored against: the lines' (as they are after
  // reading, when reading), the paths' and the points'. Points' vectors out
  // of date are written as none (TListDepositionNodePoint::VectorsStored):
  // the document keeps them and their entries, which are written as
  // entries without a vector in their places. Writing changes nothing of
  // the document.
  const auto sequenced = [this, Version, Action] {
    // The order is lines, paths, points, and it must be the same when writing and reading. Files
    // before version 1.14 have no place for the paths' list. When points' vectors are not stored,
    // a null keeps their place instead of shortening the list.
    std::vector<TListDepositionVector*> lists = DepositionLines->DepositionVectorsArray();
    if (Version >= TFileVersion::Create(1, 14)) lists.push_back(DepositionPaths->Vectors);
    lists.push_back(Action == rwWrite && !DepositionNodes->VectorsStored() ? nullptr : DepositionNodes->Vectors);
    return lists;
  };
  if (Action == rwWrite) DepositionVectorArray->VectorSequence->PlaceNodesAsStored(sequenced());
  DepositionLines->StreamData(Action, Version, DepositionSurface(), Stream, UpdateUI);
  DepositionPaths->StreamData(Action, Version, Stream, UpdateUI);
  // Must test the same condition as the sequence lists above: points written without vectors have
  // to go with a null list there, or the sequence would name vectors the file does not hold.
  if (Action == rwWrite && !DepositionNodes->VectorsStored())
    DepositionNodes->WriteWithoutVectors(Version, Stream, UpdateUI);
  else
    DepositionNodes->StreamData(Action, Version, Stream, UpdateUI);
  // Gathered again rather than reused from the writing step, because when reading, the lines have
  // just been streamed and may hold different lists.
  std::vector<TListDepositionVector*> lists = sequenced();
  // The entries from before the read refer to the earlier content and must not mix with those
  // about to be read.
  if (Action == rwRead) DepositionVectorArray->VectorSequence->RemoveAll(nullptr);
  DepositionVectorArray->VectorSequence->StreamData(lists, Action, Version, Stream);
  ListTonnage->StreamData(Action, Version, Stream);
  // The run options are those of surface 0, which need not be the deposition surface. Without a
  // surface nothing is streamed for them.
  if (TSurfaceDeposition* first = FSurfaceModelArray->GetSurfaceModel(0))
    first->RunOptions()->Stream(Action, Version, Stream);
  // The surface's vector lists are links into the lines, paths and points, so they are set up
  // again from what was just read.
  if (Action == rwRead) AddVectorsToSurfaceModel();
}

int64_t TModelDataVeskTD::StreamDataCount() {
  return Strings->GetStreamDataCount() + DepositionPondArray->GetStreamDataCount() +
         FSurfaceModelArray->GetStreamDataCount() + Ponds->GetStreamDataCount() + Profiles->GetStreamDataCount() +
         Materials->GetStreamDataCount() + SideSlopes->GetStreamDataCount() + RaiseElevs->GetStreamDataCount() +
         DepositionLines->GetStreamDataCount() + DepositionNodes->GetStreamDataCount();
}

void TModelDataVeskTD::RenderAddData(IGLRender& GLRender) {
  // Surfaces and ponds are handed over as shared pointers and stay alive with the view. The
  // strings, lines, paths, points, pool boundary and sequence go in through Unowned, which keeps
  // nothing alive: the model must not free them while the view still uses its entries.
  for (const ISurfacePtr& surface : FSurfaceModelArray->Surfaces) GLRender.AddGraphData(surface);
  for (int i = 0; i < Ponds->PlaneCount(); ++i)
    if (ISurfacePlaneVolPtr pond = Ponds->GetPlane(i)) GLRender.AddGraphData(pond);
  for (int i = 0; i < Strings->Count(); ++i)
    if (TDTMString* string = Strings->GetDataArray(i)) GLRender.AddGraphData(Unowned(string));
  for (int i = 0; i < DepositionLines->Count(); ++i)
    if (TDepositionLine* line = DepositionLines->Line(i)) GLRender.AddGraphData(Unowned(line));
  for (int i = 0; i < DepositionPaths->Count(); ++i)
    if (TDepositionPath* path = DepositionPaths->Path(i)) GLRender.AddGraphData(Unowned(path));
  GLRender.AddGraphData(Unowned(DepositionNodes.get()));
  GLRender.AddGraphData(Unowned(PoolBoundary.get()));
  GLRender.AddGraphData(Unowned(DepositionVectorArray->VectorSequence.get()));
}

// --- Results -------------------------------------------------------------------------------

void TModelDataVeskTD::WriteResults(TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (TSurfaceDeposition* surface = DepositionSurface())
    surface->DepositionResults->StreamData(rwWrite, TFileVersion::Create(), Stream, UpdateUI);
}

// False means either that there is no deposition surface or that reading failed. The results are
// streamed without a progress callback, whatever the caller passes.
bool TModelDataVeskTD::ReadResults(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& /*UpdateUI*/) {
  TSurfaceDeposition* surface = DepositionSurface();
  if (!surface) return false;
  try {
    surface->DepositionResults->StreamData(rwRead, Version, Stream, nullptr);
    return true;
  } catch (...) {
    return false;
  }
}

// Can be called after FreeData too: DepositionSurface answers null then, and the pond and profile
// arrays are tested before use.
void TModelDataVeskTD::ClearDepositionResults() {
  if (TSurfaceDeposition* surface = DepositionSurface()) surface->ClearDepositionResults();
  // A pond converged per sequence starts each search from the level the
  // last one found, a variable master profile its slope iteration from the
  // slope the last one found: without results the next run starts from
  // where the first run did, as after the project was opened.
  if (DepositionPondArray)
    for (int i = 0; i < DepositionPondArray->Count(); ++i)
      if (TDepositionPond* pond = DepositionPondArray->GetPond(i)) pond->ResetVolPondElev();
  if (Profiles)
    for (int i = 0; i < Profiles->Count(); ++i)
      if (TProfileLinear* profile = Profiles->GetDataArray(i)) profile->ResetVariableSlopes();
}

// True means that results were there and have been cleared. No surface, no results or a wish to
// keep them all give false.
bool TModelDataVeskTD::ClearExistingResults(const QString& /*FileName*/) {
  TSurfaceDeposition* surface = DepositionSurface();
  if (!surface || !surface->HasDepositionResults()) return false;
  // Anything but an explicit No, such as closing the box, keeps the results.
  if (MessageDlg(MsgRetainResults, mtConfirmation, {mbYes, mbNo}, mbYes) != mrNo) return false;
  ClearDepositionResults();
  return true;
}

// --- Vectors --------------------------------------------------------------------------------

void TModelDataVeskTD::AddVectorsToSurfaceModel() {
  TSurfaceDeposition* surface = DepositionSurface();
  if (!surface) return;
  // Emptied first, so that calling this again, as each run does, neither doubles the lists nor
  // leaves links to lists of lines since removed.
  surface->Vectors->Lists.clear();
  for (TListDepositionVector* list : DepositionLines->DepositionVectorsArray()) surface->Vectors->Add(list);
  surface->Vectors->Add(DepositionPaths->Vectors);
  surface->Vectors->Add(DepositionNodes->Vectors);
}

// Makes all vectors anew from the present lines, paths and points. Without a deposition surface it
// returns before disposing anything, so the existing vectors stay.
void TModelDataVeskTD::GenerateDepositionVectors() {
  TSurfaceDeposition* surface = DepositionSurface();
  if (!surface) return;
  // Also empties the vector sequence, whose entries refer to the vectors about to be replaced.
  DisposeAllVectors();
  // The terrain's elevation range, found once for the lines and the points.
  const TScopedTerrainRange range(surface->Elements());
  DepositionLines->GenerateDepositionVectors(surface);
  DepositionPaths->GenerateDepositionVectors();
  DepositionNodes->GenerateDepositionVectors(surface->Elements());
  // The new vectors were made with the present slopes and raises, so the changes recorded there
  // are dealt with. Each slope carries a flag of its own besides the list's.
  SideSlopes->SetDataChanged(false);
  for (int i = 0; i < SideSlopes->Count(); ++i)
    if (TVectorSlope* slope = SideSlopes->GetDataArray(i)) slope->SetDataChanged(false);
  RaiseElevs->SetDataChanged(false);
}

// Prepares the vectors for a run, and the order matters: regenerate if an input changed, then link
// the lists to the surface, since generating may have replaced some, then initialise each group
// with the pond, and finally set the maximum elevations.
void TModelDataVeskTD::InitialiseRunVectors() {
  if (VectorDataChanged()) GenerateDepositionVectors();
  AddVectorsToSurfaceModel();
  // Null when plane 0 is no TElevationPond; the three calls below are then given a null pond.
  const auto pond = std::dynamic_pointer_cast<TElevationPond>(DepositionPondArray->GetPlane(0));
  DepositionLines->InitialiseVectors(pond);
  DepositionPaths->InitialiseVectors(pond);
  DepositionNodes->InitialiseVectors(pond);
  ResetVectorMaxiumElevations();
}

void TModelDataVeskTD::StartVectorsOver() {
  TSurfaceDeposition* surface = DepositionSurface();
  if (!surface) return;
  // Walks the lists linked to the surface, not those of the lines, paths and points directly, so
  // AddVectorsToSurfaceModel must have run since the lists last changed.
  for (TListDepositionVector* list : surface->Vectors->Lists)
    if (list)
      for (int i = 0; i < list->Count(); ++i) list->Vector(i)->StartOver();
}

// Puts the results into the deposition surface's own embankment results; the overload below lets
// the caller supply another place for them.
void TModelDataVeskTD::RunEmbankments(const IUpdateUIPtr& UpdateUI) {
  if (TSurfaceDeposition* surface = DepositionSurface()) RunEmbankments(UpdateUI, *surface->EmbankmentResults);
}

void TModelDataVeskTD::RunEmbankments(const IUpdateUIPtr& UpdateUI, TArrayEmbankmentFill& Results) {
  // The shared pointer keeps the surface alive until the embankments are done, even if it leaves
  // the array meanwhile.
  const std::shared_ptr<TSurfaceDeposition> surface = DepositionSurfacePtr();
  if (!surface) return;
  // Embankments need the lines' vectors alone, so changes to paths or points do not trigger this.
  // When it does run, it renews the paths' and points' vectors as well.
  if (DepositionLines->VectorDataChanged()) GenerateDepositionVectors();
  DepositionLines->RunEmbankments(UpdateUI, Results, surface);
}

void TModelDataVeskTD::InitialiseRunValueArray() {
  if (TSurfaceDeposition* surface = DepositionSurface()) surface->InitialiseRunValueArray();
}

void TModelDataVeskTD::ResetVectorMaxiumElevations() {
  TSurfaceDeposition* surface = DepositionSurface();
  // The raises' changed flag is cleared whether or not the call succeeds, and an exception still
  // reaches the caller.
  try {
    DepositionLines->ResetVectorMaximumElevations(surface ? surface->Elements() : nullptr);
  } catch (...) {
    RaiseElevs->SetDataChanged(false);
    throw;
  }
  RaiseElevs->SetDataChanged(false);
}

void TModelDataVeskTD::SetBoundaryElements() {
  if (TSurfaceDeposition* surface = DepositionSurface()) BoundaryStrings->AddIntersectElements(*surface->Elements());
}

void TModelDataVeskTD::DisposeAllVectors() {
  // The sequence refers to vectors owned elsewhere, so it is emptied before they are disposed of.
  DepositionVectorArray->VectorSequence->RemoveAll(nullptr);
  DepositionLines->DisposeAllVectors();
  DepositionPaths->DisposeAllVectors();
  DepositionNodes->DisposeAllVectors();
}

void TModelDataVeskTD::RemoveVector(TDepositionVector* Vector) { DepositionVectorArray->RemoveVector(Vector); }

void TModelDataVeskTD::RemoveVectors(TListDepositionVectorSlope* Vectors) {
  if (!Vectors) return;
  // The surface's link to the list is taken out before the vector array removes the list,
  // otherwise the surface could be left with a dangling pointer. Just the address is compared.
  if (TSurfaceDeposition* surface = DepositionSurface()) {
    auto& lists = surface->Vectors->Lists;
    lists.erase(std::remove(lists.begin(), lists.end(), static_cast<TListDepositionVector*>(Vectors)), lists.end());
  }
  DepositionVectorArray->RemoveVectors(Vectors);
}

// A list is valid while the points, the paths or one of the lines still use it; null is not valid.
// ClearModelData uses this to find lists left behind by removed lines.
bool TModelDataVeskTD::DepositionVectorListValid(TListDepositionVector* Vectors) const {
  return Vectors && (Vectors == DepositionNodes->Vectors || DepositionLines->HasVectorList(Vectors) ||
                     Vectors == DepositionPaths->Vectors);
}

bool TModelDataVeskTD::HasVectors() const {
  return DepositionLines->HasVectors() || DepositionPaths->HasVectors() || DepositionNodes->HasVectors();
}

bool TModelDataVeskTD::VectorDataChanged() const {
  return DepositionLines->VectorDataChanged() || DepositionPaths->VectorDataChanged() ||
         DepositionNodes->VectorDataChanged();
}

// --- Usage and deletion checks -------------------------------------------------------------

bool TModelDataVeskTD::RaiseElevUsed(const TRaiseElev* RaiseElev) const {
  // A null raise counts as used, as null does in the material, profile and slope tests below.
  return !RaiseElev || DepositionLines->HasRaiseElev(RaiseElev) || DepositionPaths->HasRaiseElev(RaiseElev) ||
         DepositionNodes->HasRaiseElev(RaiseElev);
}

// Disposes of vectors for which Names holds, in steps of different size: a line loses just its own
// vectors, while for paths and points one match disposes of the whole list. With two lines of
// which one names a leaving material, the other line keeps its vectors. The containers are tested
// for null because FreeData releases them before the items that call this.
void TModelDataVeskTD::DisposeVectorsNaming(const std::function<bool(const TVectorReferences&)>& Names) {
  const auto named = [&Names](const TListDepositionVector* Vectors) {
    if (Vectors)
      for (int i = 0; i < Vectors->Count(); ++i)
        if (Names(TVectorReferences::Of(*Vectors->Vector(i)))) return true;
    return false;
  };
  if (DepositionLines)
    for (int i = 0; i < DepositionLines->Count(); ++i)
      if (TDepositionLine* line = DepositionLines->Line(i); line && line->VectorsName(Names)) {
        // The line itself stays; it is marked changed because its vectors no longer match it.
        line->ClearVectors();
        line->SetDataChanged(true);
      }
  if (DepositionPaths && named(DepositionPaths->Vectors)) DepositionPaths->DisposeAllVectors();
  if (DepositionNodes && named(DepositionNodes->Vectors)) {
    DepositionNodes->DisposeAllVectors();
    DepositionNodes->SetDataChanged(true);
  }
}

void TModelDataVeskTD::RaiseElevLeaving(const TRaiseElev* RaiseElev) {
  // The leaving item is compared by address and not read, so this does not depend on the state it
  // is in. The same goes for materials and slopes.
  if (RaiseElev) DisposeVectorsNaming([RaiseElev](const TVectorReferences& V) { return V.RaiseElev == RaiseElev; });
}

void TModelDataVeskTD::MaterialLeaving(const TMaterial* Material) {
  if (Material) DisposeVectorsNaming([Material](const TVectorReferences& V) { return V.Material == Material; });
}

void TModelDataVeskTD::VectorSlopeLeaving(const TVectorSlope* VectorSlope) {
  if (VectorSlope) DisposeVectorsNaming([VectorSlope](const TVectorReferences& V) { return V.Slope == VectorSlope; });
}

bool TModelDataVeskTD::MaterialUsed(const TMaterial* Material) const {
  return !Material || DepositionLines->HasMaterial(Material) || DepositionPaths->HasMaterial(Material) ||
         DepositionNodes->HasMaterial(Material);
}

bool TModelDataVeskTD::ProfileUsed(const TProfileLinear* Profile) const {
  if (!Profile) return true;
  // A profile is used through a material, and only if that material is itself used by a line, path
  // or point. A profile named by an idle material is unused here, so a check for a run passes over
  // it.
  for (int i = 0; i < Materials->Count(); ++i) {
    const TMaterial* material = Materials->GetDataArray(i);
    if (material && MaterialUsed(material) && material->HasProfile(Profile)) return true;
  }
  return false;
}

bool TModelDataVeskTD::VectorSlopeUsed(const TVectorSlope* VectorSlope) const {
  // Lines and points are asked, and the paths are not; CanRemoveVectorSlope asks the same two.
  return !VectorSlope || DepositionLines->HasSideSlope(VectorSlope) || DepositionNodes->HasSideSlope(VectorSlope);
}

bool TModelDataVeskTD::CanRemoveBeachProfile(const TProfileLinear* Profile) const {
  // Stricter than ProfileUsed: any material naming the profile blocks the deletion, even one that
  // nothing uses, because the material would keep referring to it.
  if (!Materials->HasProfile(Profile)) return true;
  MessageDlg(MsgProfileReferenced, mtInformation, {mbOK}, mbOK);
  return false;
}

bool TModelDataVeskTD::CanRemoveMaterial(const TMaterial* Material) const {
  // All users are gathered before the message is shown, so that it names each kind of data to
  // change and not just the first.
  QStringList users;
  if (DepositionLines->HasMaterial(Material)) users << QStringLiteral("Deposition Lines");
  if (DepositionPaths->HasMaterial(Material)) users << QStringLiteral("Deposition Paths");
  if (DepositionNodes->HasMaterial(Material)) users << QStringLiteral("Deposition Nodes");
  // Results refer to materials too, so a material can be held by an earlier run after the lines,
  // paths and points have moved on to others.
  if (TSurfaceDeposition* surface = DepositionSurface(); surface && surface->UsesMaterial(Material))
    users << QStringLiteral("Deposition Results");
  if (users.isEmpty()) return true;
  QString text = QStringLiteral("The Material is referenced by the following data types:\r\n\r\n");
  for (const QString& user : users) text += QStringLiteral(" - ") + user + QStringLiteral("\r\n");
  text += QStringLiteral("\r\nIt cannot be deleted.");
  MessageDlg(text, mtWarning, {mbOK}, mbOK);
  return false;
}

bool TModelDataVeskTD::CanRemoveString(const TDTMString* DTMString) const {
  if (!BoundaryStrings->HasString(DTMString)) return true;
  MessageDlg(MsgStringIsBarrier, mtInformation, {mbOK}, mbOK);
  return false;
}

bool TModelDataVeskTD::CanRemoveSurface(const ISurface* Surface) const {
  const TSurfaceDeposition* td = DepositionSurface();
  // The cast brings both sides to the same base type, so that the addresses compared are those of
  // the ISurface part.
  if (!td || static_cast<const ISurface*>(td) != Surface) return true;
  MessageDlg(MsgSurfaceIsDepositionSurface, mtInformation, {mbOK}, mbOK);
  return false;
}

bool TModelDataVeskTD::CanRemoveVectorSlope(const TVectorSlope* VectorSlope) const {
  if (!DepositionLines->HasSideSlope(VectorSlope) && !DepositionNodes->HasSideSlope(VectorSlope)) return true;
  MessageDlg(MsgVectorSlopeReferenced, mtInformation, {mbOK}, mbOK);
  return false;
}

bool TModelDataVeskTD::CanRemoveRaiseElev(const TRaiseElev* RaiseElev) const {
  if (!RaiseElev || !RaiseElevUsed(RaiseElev)) return true;
  MessageDlg(MsgRaiseElevReferenced, mtInformation, {mbOK}, mbOK);
  return false;
}

bool TModelDataVeskTD::CanRemoveBoundary() const { return DepositionLines->ActiveData() != nullptr; }

// --- Check --------------------------------------------------------------------------------------

int TModelDataVeskTD::Verify(TVerifyScope Scope, TVerifyNode& Items) {
  // For vsRun the checks are narrowed by filters to what a run would use: the deposition surface
  // and the slopes, profiles, materials and raises in use. For other scopes the filters stay
  // empty.
  const bool run = Scope == vsRun;
  int worst = 0;
  // Results are severities where a higher number is worse, so the method returns the worst one
  // found. A check added here must go through keep to count.
  const auto keep = [&worst](int Result) { worst = std::max(worst, Result); };
  TVerifySurface surfaceFilter;
  if (run)
    surfaceFilter = [this](const ISurfacePtr& Surface) {
      const TSurfaceDeposition* td = DepositionSurface();
      return td && Surface.get() == static_cast<const ISurface*>(td);
    };
  keep(FSurfaceModelArray->Verify({svsNodes, svsElements}, surfaceFilter, Items));
  keep(BoundaryStrings->Verify(Items));
  keep(DepositionLines->Verify(SideSlopes.get(), DepositionSurface(), Items));
  keep(DepositionPaths->Verify(Items));
  TVerifySideSlope slopeFilter;
  if (run) slopeFilter = [this](TVectorSlope* Slope) { return VectorSlopeUsed(Slope); };
  keep(SideSlopes->Verify(slopeFilter, Items));
  TVerifyProfile profileFilter;
  if (run) profileFilter = [this](TProfileLinear* Profile) { return ProfileUsed(Profile); };
  keep(Profiles->Verify(profileFilter, Items));
  TVerifyMaterial materialFilter;
  if (run) materialFilter = [this](TMaterial* Material) { return MaterialUsed(Material); };
  keep(Materials->Verify(materialFilter, Items));
  TVerifyRaiseElev raiseFilter;
  if (run) raiseFilter = [this](TRaiseElev* RaiseElev) { return RaiseElevUsed(RaiseElev); };
  keep(RaiseElevs->Verify(raiseFilter, Items));
  if (TDepositionPond* pond = DepositionPond()) keep(pond->Verify(Items));
  // Takes the raises' filter from above, so that an unused raise set is not reported here either
  // when checking for a run.
  keep(VerifyReach(raiseFilter, Items));
  return worst;
}

namespace {

QString Elevation(double Value) { return FormatFloat(QStringLiteral("0.000"), Value); }

// A vector list's vectors, skipping what is none.
template <class TEach>
void ForEachVector(TListDepositionVector* List, TEach Each) {
  // Lists may be null, and an entry that is no TDepositionVector is skipped.
  if (!List) return;
  for (int i = 0; i < List->Count(); ++i)
    if (auto* vector = dynamic_cast<TDepositionVector*>(List->Items(i))) Each(*vector);
}

}  // namespace

TModelDataVeskTD::TDepositionReach TModelDataVeskTD::DepositionReach() const {
  TDepositionReach reach;
  // The infinities let the first runnable vector set both values. With no runnable vector they
  // stay infinite, and ReachText returns before it would print them.
  reach.LowestStart = std::numeric_limits<double>::infinity();
  reach.HighestRaise = -std::numeric_limits<double>::infinity();
  std::vector<TListDepositionVector*> lists = DepositionLines->DepositionVectorsArray();
  lists.push_back(DepositionPaths->Vectors);
  lists.push_back(DepositionNodes->Vectors);
  for (TListDepositionVector* list : lists)
    ForEachVector(list, [&reach](const TDepositionVector& Vector) {
      // Vectors counts disabled ones and those without an active material as well; the other
      // figures take in runnable vectors alone.
      ++reach.Vectors;
      if (!Vector.Enabled() || !Vector.Material() || !Vector.Material()->Active()) return;
      ++reach.Runnable;
      // The vector climbs by its set's elevations and stops at its maximum.
      double highest = Vector.MaxElevation();
      // The lower of the two limits holds: a vector with maximum 110 and a set reaching 105 has
      // 105 as its highest. A vector without a set, or with an empty one, keeps its own maximum.
      if (Vector.RaiseElev && !Vector.RaiseElev->Elevations.empty())
        highest = std::min(highest, Vector.RaiseElev->MaxElevation());
      const double start = Vector.MinElevation();
      // The two extremes can come from different vectors. With one going from 100 to 99 and
      // another from 120 to 115, the lowest start is 100 and the highest raise 115, yet neither
      // vector can deposit. Reaching decides that, not a comparison of these two.
      reach.LowestStart = std::min(reach.LowestStart, start);
      reach.HighestRaise = std::max(reach.HighestRaise, highest);
      // Strictly below: a vector starting at 105 with a highest elevation of 105 has no height to
      // fill and does not count.
      if (start < highest) ++reach.Reaching;
    });
  return reach;
}

QString TModelDataVeskTD::ReachText(const TDepositionReach& Reach) {
  // An empty text means nothing to report. One reaching vector is enough for that, and so is
  // having none that could run, which is a different matter from raises lying too low.
  if (Reach.Runnable == 0 || Reach.Reaching > 0) return QString();
  return QStringLiteral(
             "No deposition vector can deposit: each starts on the ground at or above its highest raise elevation "
             "(the lowest start is %1, the highest raise elevation %2). Raise the elevations above the ground, or "
             "lay the deposition lines, paths or points lower.")
      .arg(Elevation(Reach.LowestStart), Elevation(Reach.HighestRaise));
}

int TModelDataVeskTD::VerifyReach(const std::function<bool(TRaiseElev*)>& RaiseFilter, TVerifyNode& Items) {
  // Reports raises that cannot rise above the ground, in two steps: first each raise set against
  // the lowest ground of the surface, then either the actual starts of the vectors, when they are
  // up to date, or the positions of the lines and points, when they are not.
  TVerifyNode& root = Items.AddChild(QStringLiteral("Raise Elevations above the Ground"));
  int worst = 0;
  // Adds a message with its severity and the place it navigates to, and raises the overall result
  // to match. An index of -1 points at no particular item.
  const auto message = [&](const QString& Text, int Severity, int DataIndex, int ListIndex, int DataType) {
    TVerifyNode& node = root.AddChild(Text);
    node.SetImages(Severity);
    node.Data = std::make_shared<TDataNavigate>(DataIndex, ListIndex, DataType);
    worst = std::max(worst, Severity);
  };
  constexpr int RaiseElevations = 500, Lines = 507, Points = 505;
  const TSurfaceDeposition* surface = DepositionSurface();
  // NaN without a surface, which makes the isfinite test below skip the comparison with the
  // ground.
  const double ground = surface ? surface->GroundElevationMin() : std::numeric_limits<double>::quiet_NaN();
  // Raises that never leave the lowest ground cover nothing anywhere.
  std::vector<const TRaiseElev*> belowGround;
  if (std::isfinite(ground))
    for (int i = 0; i < RaiseElevs->Count(); ++i) {
      TRaiseElev* raise = RaiseElevs->Record(i);
      // Without elevations there is no highest one to compare, and an empty filter lets every set
      // through.
      if (raise->Elevations.empty() || (RaiseFilter && !RaiseFilter(raise))) continue;
      // Equal counts as too low: with the lowest ground at 50, a set ending at 50 is reported and
      // one ending at 50.2 is not.
      if (raise->MaxElevation() > ground) continue;
      // Remembered so that the lines and points using this set do not bring up the same cause
      // again below.
      belowGround.push_back(raise);
      message(QStringLiteral("Raise Elevations %1: the highest raise elevation %2 does not rise above the lowest "
                             "ground %3 of the deposition surface")
                  .arg(i + 1)
                  .arg(Elevation(raise->MaxElevation()), Elevation(ground)),
              VerifyImageError, i, -1, RaiseElevations);
    }
  if (HasVectors() && !VectorDataChanged()) {
    // The vectors are those a run would use: where they start is known.
    const QString why = ReachText(DepositionReach());
    if (!why.isEmpty()) message(why, VerifyImageError, -1, -1, RaiseElevations);
  } else {
    // Before the vectors are made, a line or point laid above every raise
    // of its set is the likely case of vectors starting above them (a set
    // below the ground was reported already).
    const auto above = [&belowGround](const TDepositionNodeLine& Node) {
      // The elevations are tested for emptiness before MaxElevation is asked for. A node level
      // with the highest raise is not above it.
      const TRaiseElev* raise = Node.RaiseElev();
      return raise && !raise->Elevations.empty() && Node.CoOrd.z > raise->MaxElevation() &&
             std::find(belowGround.begin(), belowGround.end(), raise) == belowGround.end();
    };
    for (int l = 0; l < DepositionLines->Count(); ++l) {
      TDepositionLine* line = DepositionLines->Line(l);
      // Lines without nodes are skipped because the loop below would leave all true for them, and
      // the message then asks node 0 for its raise.
      if (!line || line->Count() == 0) continue;
      bool all = true;
      // One node at or below its highest raise clears the line. When all holds, each node has
      // passed the test in above, so node 0 is known to have a raise set with elevations.
      for (int n = 0; n < line->Count() && all; ++n) all = above(*line->Node(n));
      if (all)
        message(QStringLiteral("Deposition Line %1 lies above its highest raise elevation %2: its vectors may start "
                               "above every raise")
                    .arg(l + 1)
                    .arg(Elevation(line->Node(0)->RaiseElev()->MaxElevation())),
                1, -1, l, Lines);
    }
    for (int p = 0; p < DepositionNodes->Count(); ++p) {
      const TDepositionNodePoint* point = DepositionNodes->Point(p);
      // Reported with severity 1 rather than VerifyImageError, as for the lines: a position above
      // the raises suggests where the vector will start but does not settle it.
      if (point && point->Enabled() && above(*point))
        message(QStringLiteral("Deposition Point %1 lies above its highest raise elevation %2: its vector may start "
                               "above every raise")
                    .arg(p + 1)
                    .arg(Elevation(point->RaiseElev()->MaxElevation())),
                1, p, 0, Points);
    }
  }
  // The heading shows the worst severity among its messages, or 0 when there are none.
  root.SetImages(worst);
  return worst;
}

// --- Roles ----------------------------------------------------------------------------------------

TDepositionPond* TModelDataVeskTD::DepositionPond() const {
  // Pond 0 of the array plays this part; it is the one the profiles and the run vectors are given
  // as well. Null once the array is freed.
  return DepositionPondArray ? DepositionPondArray->GetPond(0) : nullptr;
}

TSurfaceDeposition* TModelDataVeskTD::DepositionSurface() const {
  // The surface named by the array's SurfaceTDIndex, which may differ from the active one
  // SurfaceModel returns. Callers must expect null. The pointer is not owning: use
  // DepositionSurfacePtr where the surface has to stay alive.
  return FSurfaceModelArray ? FSurfaceModelArray->SurfaceTD() : nullptr;
}

std::shared_ptr<TSurfaceDeposition> TModelDataVeskTD::DepositionSurfacePtr() const {
  return FSurfaceModelArray ? FSurfaceModelArray->SurfaceTDPtr() : nullptr;
}

TSurfaceDeposition* TModelDataVeskTD::SurfaceModel() const {
  // The active surface, not the deposition surface. Nodes and Elements below follow this one, so
  // code working on deposition has to go through DepositionSurface instead.
  return FSurfaceModelArray ? FSurfaceModelArray->GetSurfaceModel(FSurfaceModelArray->ActiveIndex()) : nullptr;
}

TListNodeSurface* TModelDataVeskTD::Nodes() const {
  TSurfaceDeposition* surface = SurfaceModel();
  return surface ? surface->Nodes() : nullptr;
}

TListElementSurface* TModelDataVeskTD::Elements() const {
  TSurfaceDeposition* surface = SurfaceModel();
  return surface ? surface->Elements() : nullptr;
}

// The active plane of Ponds, a different container from the DepositionPondArray that
// DepositionPond looks in.
ISurfacePlaneVolPtr TModelDataVeskTD::Pond() const { return Ponds ? Ponds->GetActivePlane() : nullptr; }
