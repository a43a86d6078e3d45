/*
 * Moves a discharge vector up its path lift by lift and runs the beach node that starts from it.
 * The lift setters pass through SetRaiseElevation, which keeps the elevation, the status and the
 * size of the last raise in step, and then renew the node coordinate. Before a run, Initialise
 * gathers the triangles along the path, InitialiseRunData supplies the pond and CreateVectorFill
 * the fill; RunNode then finds a source node at the coordinate, runs from it and hands the results
 * to that fill. Versioned streaming, line drawing and helpers for arrays of vectors complete the
 * code.
 */
#include "deposition/geometry/DepositionVector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "deposition/geometry/DepositionArrays.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/ElevationPond.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "render/GLBO.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface.h"

namespace DepositionVectorText {

// From 1.23 the order is stored as a Single and the enabled flag follows the material index;
// before that the order is an Int32 and there is no flag.
constexpr TFileVersion kSingleOrder = TFileVersion::Create(1, 23);
// From 1.27 the minimum and maximum elevations are stored as Singles, before that as Doubles.
constexpr TFileVersion kSingleLimits = TFileVersion::Create(1, 27);
// The mark of a triangle already in the assessed list.
constexpr int kAssessedFlag = 6;

// The Int32 order of files before 1.23: the order rounded (halves to even),
// at least 1.
int32_t StoredOrder(float Order) {
  // Clamping does not remove a NaN, so it is answered before the rounding.
  if (std::isnan(Order)) return 1;
  // The clamp keeps the rounded value within Int32 for the cast below. An order of 2.5 is stored
  // as 2, and 0.4 rounds to 0 and is then lifted to 1.
  const double rounded = static_cast<double>(Round(std::clamp<double>(Order, -2147483648.0, 2147483647.0)));
  return static_cast<int32_t>(std::max(1.0, rounded));
}

}  // namespace DepositionVectorText

// --- Generation settings and display options ---------------------------------------

void TDepositionVectorData::StreamData(TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(GenType);
    Stream.WriteValue(Spacing);
    Stream.WriteValue(Count);
    Stream.WriteValue(SurfaceVectorsPerSide);
    return;
  }
  if (Action != rwRead) return;
  // All four values are read into locals first, so an unknown type or a failed read leaves the
  // present settings as they were.
  const auto type = Stream.ReadAs<uint8_t>();
  if (type > vgtNoPoints)
    throw EReadError(QStringLiteral("The stored vector generation type %1 is not known.").arg(type));
  const auto spacing = Stream.ReadAs<double>();
  const auto count = Stream.ReadAs<int32_t>();
  const auto perSide = Stream.ReadAs<int32_t>();
  GenType = static_cast<TVectorGenType>(type);
  Spacing = spacing;
  Count = count;
  SurfaceVectorsPerSide = perSide;
}

void TPaintOptionsDepositionVector::SetDefaultPen() {
  Pen.Color = 65535;  // yellow: red and green 255, blue 0
  Pen.Width = 3;
  Pen.Style = psSolid;
  Pen.Mode = pmNotXor;
}

// --- The vector ---------------------------------------------------------------------

TDepositionVector::TDepositionVector() = default;

TDepositionVector::TDepositionVector(TRaiseElev* ARaiseElev, TMaterial* AMaterial, TArrayMaterial* AMaterials)
    : Materials(AMaterials), RaiseElev(ARaiseElev), FMaterial(AMaterial) {}

// The vector owns its raise record only when that record is interpolated; any other record is left
// for its owner.
TDepositionVector::~TDepositionVector() {
  if (RaiseElev && RaiseElev->Interpolated) delete RaiseElev;
}

// Values below the maximum are taken as they are and make the vector active. The first value at or
// above it stops at the maximum with the status unchanged; only a further one, with the elevation
// already there, ends the vector. With limits 100 and 110 and elevation 108, a call with 112 gives
// 110 and a raise of 2; a second call with 112 changes the status and gives a raise of 0. NaN
// changes nothing.
void TDepositionVector::SetRaiseElevation(double Value) {
  if (std::isnan(Value)) return;
  const double previous = FRaiseElevation;
  const double maximum = FMaxElevation, minimum = FMinElevation;
  if (Value < maximum) {
    Status = vsActive;
    FRaiseElevation = Value;
  } else if (!SameValue(previous, maximum)) {
    FRaiseElevation = maximum;
  } else {
    // A maximum equal to the target means the vector reached its intended top; a maximum that
    // differs from it counts as buried.
    Status = SameValue(maximum, TargetMaxElevation) ? vsMaxElev : vsBuried;
  }
  // The raise counts only from a previous elevation inside the limits, with a small tolerance at
  // the bottom, and is never negative, so moving down gives 0.
  ElevRaise = minimum - 1e-5 <= previous && previous <= maximum ? std::max(0.0, FRaiseElevation - previous) : 0;
}

// A NaN node coordinate is how a vector says it has nowhere to discharge.
bool TDepositionVector::GeneratesNode() const { return !NodeCoOrd.IsNan(); }

std::unique_ptr<TDepositionNodeRun> TDepositionVector::GenerateNode(TFrontElementEvent OnAssessElement,
                                                                    TFrontElementEvent OnProcessElement,
                                                                    TListSurfaceElement* AssessedElements,
                                                                    ISurface* Surface) {
  // The qualified call applies the coordinate test of this class, whatever a derived class
  // answers.
  if (!TDepositionVector::GeneratesNode()) return nullptr;
  auto run = std::make_unique<TDepositionNodeRun>(FMaterial, AssessedElements, Surface);
  run->CoOrd = NodeCoOrd;
  // This may be null; the run is still made, and RunNode records the miss in FSourceMissed.
  run->FlowSourceNode = GetSourceNode(Surface ? Surface->GetElements() : nullptr);
  run->SetOnAssessElement(std::move(OnAssessElement));
  run->SetOnProcessElement(std::move(OnProcessElement));
  return run;
}

TNode3D* TDepositionVector::GetSourceNode(TListElementSurface* SurfaceElements) {
  TElementSurface* element = FElements ? FElements->GetElement(NodeCoOrd) : nullptr;
  // The path's triangles hold the climb line; a node set off it (an
  // embankment line's node stands 5 m out along the vector, beside a
  // centre line that has no boundary triangles to look in) starts from the
  // surface's triangle there.
  if (!element && SurfaceElements) element = SurfaceElements->GetElementCoOrd(NodeCoOrd);
  // A barrier triangle found along the path ends the search too; the surface is consulted only
  // when the path has no triangle there.
  if (!element || element->IsBarrier()) return nullptr;
  return element->Node(0);
}

// The reasons are tested from the most basic down, and the last one covers whatever remains. Only
// the surface is searched here, not the path's own triangles.
QString TDepositionVector::SourceMissReason(TListElementSurface* SurfaceElements) const {
  const QString point = QStringLiteral("(%1, %2)").arg(NodeCoOrd.x, 0, 'f', 2).arg(NodeCoOrd.y, 0, 'f', 2);
  const TElementSurface* element = SurfaceElements ? SurfaceElements->GetElementCoOrd(NodeCoOrd) : nullptr;
  if (!element) return QStringLiteral("its discharge point %1 lies outside the terrain").arg(point);
  if (element->IsBarrier()) return QStringLiteral("its discharge point %1 lies in a barrier triangle").arg(point);
  return QStringLiteral("no surface node about its discharge point %1 can start its beach").arg(point);
}

void TDepositionVector::Initialise(ISurface* Surface) {
  TListElementSurface* elements = Surface ? Surface->GetElements() : nullptr;
  if (elements && FPath)
    FElements = elements->CutByLine(*FPath);
  else
    FElements = std::make_unique<TListSurfaceElement>();
}

// Height of the present elevation above the lift before Lift: at 108, with lift 2 at 105, lift 3
// gives 3. Without a raise record the answer is NaN.
double TDepositionVector::RaiseHeight(int Lift) const {
  if (!RaiseElev) return std::numeric_limits<double>::quiet_NaN();
  return FRaiseElevation - RaiseElev->RaiseElevation(Lift - 1);
}

void TDepositionVector::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListRaiseElev* RaiseElevs,
                                   TArrayMaterial* AMaterials, const IUpdateUIPtr&) {
  using namespace DepositionVectorText;
  if (Action == rwWrite) {
    if (Version >= kSingleOrder)
      Stream.WriteValue(FOrder);
    else
      Stream.WriteValue(StoredOrder(FOrder));
    Stream.WriteValue(Status);
    Stream.WriteValue(NodeCoOrd.x);
    Stream.WriteValue(NodeCoOrd.y);
    Stream.WriteValue(NodeCoOrd.z);
    Stream.WriteValue(FRaiseElevation);
    if (Version >= kSingleLimits) {
      Stream.WriteValue(FMinElevation);
      Stream.WriteValue(FMaxElevation);
    } else {
      Stream.WriteValue(static_cast<double>(FMinElevation));
      Stream.WriteValue(static_cast<double>(FMaxElevation));
    }
    Stream.WriteValue(TargetMaxElevation);
    Stream.WriteValue(ElevRaise);
    // Record and material are stored as positions in their lists, 0 and -1 standing for none, so
    // reading needs the same lists in the same order.
    Stream.WriteValue(static_cast<int32_t>(RaiseElevs && RaiseElev ? RaiseElevs->GetRecordNo(RaiseElev) : 0));
    Stream.WriteValue(static_cast<int32_t>(AMaterials ? AMaterials->Position(FMaterial) : -1));
    if (Version >= kSingleOrder) Stream.WriteValue(FEnabled);
    return;
  }
  if (Action != rwRead) return;
  // Everything is read before anything is set, so a damaged record leaves
  // the vector as it was.
  const float order = Version >= kSingleOrder ? Stream.ReadAs<float>() : static_cast<float>(Stream.ReadAs<int32_t>());
  const auto status = Stream.ReadAs<uint8_t>();
  if (status > vsBuried) throw EReadError(QStringLiteral("The stored vector status %1 is not known.").arg(status));
  TCoOrd coOrd;
  Stream.ReadValue(coOrd.x);
  Stream.ReadValue(coOrd.y);
  Stream.ReadValue(coOrd.z);
  const auto raiseElevation = Stream.ReadAs<double>();
  float minimum = 0, maximum = 0;
  if (Version >= kSingleLimits) {
    minimum = Stream.ReadAs<float>();
    maximum = Stream.ReadAs<float>();
  } else {
    // Older files hold these limits as Doubles; they are narrowed to the Single kept in memory.
    minimum = static_cast<float>(Stream.ReadAs<double>());
    maximum = static_cast<float>(Stream.ReadAs<double>());
  }
  const auto target = Stream.ReadAs<double>();
  const auto elevRaise = Stream.ReadAs<double>();
  const auto recordNo = Stream.ReadAs<int32_t>();
  const auto materialIndex = Stream.ReadAs<int32_t>();
  // Files before 1.23 have no flag, so their vectors come in enabled.
  const bool enabled = Version >= kSingleOrder ? Stream.ReadAs<uint8_t>() != 0 : true;

  FOrder = order;
  Status = static_cast<TVectorStatus>(status);
  NodeCoOrd = coOrd;
  FRaiseElevation = raiseElevation;
  FMinElevation = minimum;
  FMaxElevation = maximum;
  TargetMaxElevation = target;
  ElevRaise = elevRaise;
  TRaiseElev* record = RaiseElevs ? static_cast<TRaiseElev*>(RaiseElevs->Get(recordNo)) : nullptr;
  // An interpolated record belongs to this vector and is freed before it is replaced, unless the
  // list returned that same record.
  if (RaiseElev != record && RaiseElev && RaiseElev->Interpolated) delete RaiseElev;
  RaiseElev = record;
  FMaterial = AMaterials ? AMaterials->GetDataArray(materialIndex) : nullptr;
  FEnabled = enabled;
}

// The elevation must be strictly above the minimum, so a vector just set to its minimum or started
// over is inactive until it is raised.
bool TDepositionVector::Active() const {
  return DepositionActive() && FRaiseElevation > static_cast<double>(FMinElevation) && FMaterial &&
         FMaterial->Active();
}

bool TDepositionVector::RaiseElevationValid() const {
  if (Status != vsActive) return false;
  // Written as a negated range so that a NaN elevation fails. Unlike in Active, an elevation equal
  // to the minimum passes.
  if (!(static_cast<double>(FMinElevation) <= FRaiseElevation && FRaiseElevation <= static_cast<double>(FMaxElevation)))
    return false;
  return !RaiseElev || RaiseElev->ElevationValid(static_cast<float>(FRaiseElevation));
}

// Having no record counts as changed.
bool TDepositionVector::RaiseElevChanged() const { return !RaiseElev || RaiseElev->ElevationChanged; }

int TDepositionVector::MinLiftIndex() const { return RaiseElev ? RaiseElev->RaiseIndex(FMinElevation) : 0; }

TCoOrd TDepositionVector::CoOrdRaiseIndex(int RaiseIndex) const {
  return CoOrdElevation(RaiseElev ? RaiseElev->RaiseElevation(RaiseIndex) : std::numeric_limits<double>::quiet_NaN());
}

void TDepositionVector::SetLiftElevation(int Lift) {
  if (!RaiseElev) return;
  SetRaiseElevation(RaiseElev->RaiseElevation(Lift));
  SetNodeCoOrd();
}

void TDepositionVector::SetLiftElevation(int LiftIndex, double StartElevation, double Ratio) {
  if (!RaiseElev) return;
  const double elevation = RaiseElev->RaiseElevation(LiftIndex);
  SetRaiseElevation(StartElevation + (elevation - StartElevation) * Ratio);
  SetNodeCoOrd();
}

bool TDepositionVector::UpstreamCycloneDeposition() const {
  return FMaterial && FMaterial->UpstreamCycloneDeposition();
}

// Moves only the node coordinate; raise elevation, status and last raise stay as they are.
void TDepositionVector::SetManualElevation(float Value) {
  FManualElevation = Value;
  NodeCoOrd = CoOrdElevation(Value);
}

void TDepositionVector::SetPath(std::unique_ptr<TListNode3DLine> Value) { FPath = std::move(Value); }

void TDepositionVector::SetElements(std::unique_ptr<TListSurfaceElement> Value) { FElements = std::move(Value); }

// Also puts the elevation back to the new minimum, but unlike StartOver leaves the status and the
// last raise alone.
void TDepositionVector::SetMinElevation(float Value) {
  FMinElevation = Value;
  FRaiseElevation = Value;
}

void TDepositionVector::StartOver() {
  Status = vsActive;
  FRaiseElevation = FMinElevation;
  ElevRaise = 0;
}

// Interpolates by plan distance from the first point: orders 2 and 4 with the vector 25 along a
// length of 100 give 2.5. The two points must lie apart in plan, since their distance is the
// divisor.
void TDepositionVector::OrderInterpolate(const float Orders[2], const TCoOrd CoOrds[2]) {
  const double distance = GetCoOrd().Dist2D(CoOrds[0]);
  const double length = CoOrds[0].Dist2D(CoOrds[1]);
  const float t = static_cast<float>(distance / length);
  FOrder = Orders[0] + t * (Orders[1] - Orders[0]);
}

void TDepositionVector::InitialiseRunData(int ALineIndex, std::shared_ptr<TElevationPond> APond) {
  LineIndex = ALineIndex;
  Pond = std::move(APond);
}

// The caller owns the fill; the vector keeps a plain pointer to it for RunNode, so the fill must
// outlive the runs that use it. It is built from the raise and coordinate of this moment, so set
// the elevation first.
std::unique_ptr<TVectorFill> TDepositionVector::CreateVectorFill() {
  auto fill = std::make_unique<TVectorFill>(VectorFillData());
  SequenceFill = fill.get();
  return fill;
}

TVectorData TDepositionVector::VectorFillData() const {
  TVectorData data;
  data.VectorID = ID;
  data.EmbankmentIndex = LineIndex;
  data.ElevRaise = ElevRaise;
  data.VectorCoOrd = RaiseElevationCoOrd();
  data.Material = FMaterial;
  data.Materials = Materials;
  data.Pond = Pond;
  return data;
}

namespace {

// However a node run ends: its zone fills freed, the assessed triangles
// unmarked and the list emptied.
struct TNodeRunCleanUp {
  std::vector<TFillResult> Results;
  TListSurfaceElement* Assessed;
  ~TNodeRunCleanUp() {
    FillDataArray::FreeFillResultData(Results);
    if (Assessed) Assessed->ClearAll(DepositionVectorText::kAssessedFlag);
  }
};

}  // namespace

// A vector without a node has nothing to settle and reports convergence, with no source miss
// recorded.
TProfileConverge TDepositionVector::RunNode(const TFrontElementEvent& OnAssessElement,
                                            const TFrontElementEvent& OnProcessElement,
                                            TListSurfaceElement* AssessedElements, ISurface* Surface) {
  FSourceMissed = false;
  std::unique_ptr<TDepositionNodeRun> node = GenerateNode(OnAssessElement, OnProcessElement, AssessedElements, Surface);
  if (!node) return pcConverged;
  FSourceMissed = !node->FlowSourceNode;
  // However the run ends: the zone fills freed, the assessed triangles
  // unmarked and the list emptied; the node run goes with its children.
  TNodeRunCleanUp cleanUp{{}, AssessedElements};
  const double pond = Pond ? Pond->GetElevation() : 0;
  cleanUp.Results = node->Run(pond, SequenceFill);
  // The fill takes the results here because the clean-up frees them on return.
  if (SequenceFill) SequenceFill->AssignFill(cleanUp.Results);
  return node->Converge();
}

// Same contract as the other RunNode, but the run works on the engine's arrays, where nodes and
// triangles are indices. The handlers are therefore called after the run, first for all assessed
// triangles, then for all entered ones, and not at all if the run throws.
TProfileConverge TDepositionVector::RunNode(TNodeRunArrays& Engine, const TFrontElementEvent& OnAssessElement,
                                            const TFrontElementEvent& OnProcessElement,
                                            TListSurfaceElement* AssessedElements, ISurface* Surface) {
  FSourceMissed = false;
  if (!GeneratesNode()) return pcConverged;
  TNode3D* source = GetSourceNode(Surface ? Surface->GetElements() : nullptr);
  FSourceMissed = !source;
  TNodeRunCleanUp cleanUp{{}, AssessedElements};
  const double pond = Pond ? Pond->GetElevation() : 0;
  // An index of -1 tells the engine that there is no source node.
  cleanUp.Results = Engine.Run(FMaterial, NodeCoOrd, source ? Engine.Arrays().NodeIndex(source) : -1, pond, SequenceFill);
  if (SequenceFill) SequenceFill->AssignFill(cleanUp.Results);
  const std::vector<TElementSurface*>& triangles = Engine.Arrays().TriangleObjects;
  if (OnAssessElement)
    for (const int32_t t : Engine.Assessed()) OnAssessElement(triangles[static_cast<std::size_t>(t)]);
  if (OnProcessElement)
    for (const int32_t t : Engine.Entered()) OnProcessElement(triangles[static_cast<std::size_t>(t)]);
  return Engine.Converge();
}

// The buffer is made on first use, so an OpenGL context must be current. Until this has been
// called, Render draws nothing.
void TDepositionVector::glSetData() {
  if (!FVBO) FVBO = std::make_unique<TGLBO>();
  FVBO->SetVBO(glGetCoOrds());
}

void TDepositionVector::Render(int Index) {
  if (!FVBO) return;
  FVBO->BindVBO(Index);
  try {
    FVBO->RenderLineStrip();
  } catch (...) {
    // The buffer is unbound on failure too, so later drawing does not inherit it.
    TGLBO::ClearVBO(Index);
    throw;
  }
  TGLBO::ClearVBO(Index);
}

// --- Arrays of vectors ------------------------------------------------------------------

void AppendVector(std::vector<TDepositionVector*>& Vectors, TDepositionVector* V) {
  if (V) Vectors.push_back(V);
}

// Entries are set to null but the array keeps its length; the functions below skip nulls. Each
// vector may be listed only once, or it would be deleted twice.
void FreeVectors(std::vector<TDepositionVector*>& Vectors) {
  for (TDepositionVector*& vector : Vectors) {
    delete vector;
    vector = nullptr;
  }
}

// The record reaching highest decides the index for the whole array, the first one winning a tie:
// of records topping out at 110 and 120, the second is asked. Without any record the index is 0.
int GetVectorsRaiseIndex(const std::vector<TDepositionVector*>& Vectors, double Elevation) {
  const TRaiseElev* highest = nullptr;
  for (const TDepositionVector* vector : Vectors) {
    if (!vector || !vector->RaiseElev) continue;
    if (!highest || vector->RaiseElev->MaxElevation() > highest->MaxElevation()) highest = vector->RaiseElev;
  }
  return highest ? highest->RaiseIndex(Elevation) : 0;
}

std::unique_ptr<TDTMString> GetVectorString(const std::vector<TDepositionVector*>& Vectors, bool Closed,
                                            double Elevation) {
  auto line = std::make_unique<TDTMString>();
  line->SetClosed(Closed);
  // One lift index serves all the vectors, so the line joins points of the same lift even where
  // their own records give that lift different elevations.
  const int index = GetVectorsRaiseIndex(Vectors, Elevation);
  for (const TDepositionVector* vector : Vectors)
    if (vector) line->AddData(vector->CoOrdRaiseIndex(index));
  return line;
}
