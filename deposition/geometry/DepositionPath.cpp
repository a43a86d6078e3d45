/*
 * Turns polylines with a material and a raise record into deposition vectors, one for each valid
 * path, and checks the paths for shapes that cannot be raised. A path keeps its settings and a
 * plain pointer to its vector; the path array looks after the vector list and the model's sequence
 * of vectors. Setters mark a path changed, and generation starts again if the array, a path or the
 * shared raise table is marked, or if paths with nodes have no vectors. Path references are
 * cleared and the sequence is emptied of these vectors before they are freed.
 */
#include "deposition/geometry/DepositionPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "geometry/DataNavigate.h"
#include "render/RenderOptions.h"

namespace DepositionPathText {
// The file versions from which each group of fields is stored. A file of version 1.20 has the
// stretch and slope fields but not the enabled flag and order; below 1.14 there are no paths at
// all.
const TFileVersion kStretch = TFileVersion::Create(1, 15);
const TFileVersion kSlopes = TFileVersion::Create(1, 18);
const TFileVersion kEnabled = TFileVersion::Create(1, 23);
const TFileVersion kPaths = TFileVersion::Create(1, 14);
constexpr int kPathData = 506;

bool SameWithin(double A, double B) {
  // The tolerance grows with the smaller of the two values but never falls below 1e-12. For values
  // near 1000 it is about 1e-9, so a difference of 5e-10 counts as equal; near zero only 1e-12 is
  // allowed.
  const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(A), std::fabs(B)));
  return std::fabs(A - B) <= tolerance;
}
}  // namespace DepositionPathText

// --- TDepositionPath --------------------------------------------------------------------

TDepositionPath::TDepositionPath(TVecParams* AVecParams, TArraySurface*) : VecParams(AVecParams) {
  // A new path names the first material and the first raise record, or none where there is no such
  // list.
  Material = Materials() ? Materials()->GetDataArray(0) : nullptr;
  RaiseElev = RaiseElevations() ? RaiseElevations()->BaseData() : nullptr;
}

std::unique_ptr<TListData> TDepositionPath::NewList() const { return std::make_unique<TDepositionPath>(VecParams); }

void TDepositionPath::InitialisePaintOptions(TRenderOptions& Options) {
  Options.Pen.Color = 0x0000FF;
  Options.Pen.Mode = pmCopy;
  Options.Pen.Style = psSolid;
  Options.Pen.Width = 2;
  Options.ActivePen.Color = 0x0000FF;
}

void TDepositionPath::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                 const IUpdateUIPtr& UpdateUI) {
  using namespace DepositionPathText;
  TDTMString::StreamData(Action, Version, Stream, UpdateUI);
  if (Action == rwWrite) {
    // The two references are stored in different ways: the raise record as a 1-based number with 0
    // for none, the material as a 0-based index with -1 for none. The third of each is written as
    // 3 and 2.
    Stream.WriteValue(static_cast<int32_t>(RaiseElevNo()));
    Stream.WriteValue(static_cast<int32_t>(MaterialIndex()));
    // Writing is held to the requested version too, so the fields must be gated exactly as they
    // are for reading below.
    if (Version >= kStretch) {
      Stream.WriteValue(FExtendStartElevation);
      Stream.WriteValue(FExtendEndElevation);
      Stream.WriteValue(FElevationOffset);
    }
    if (Version >= kSlopes) {
      Stream.WriteValue(FUseMinSlope);
      Stream.WriteValue(FUseMaxSlope);
      Stream.WriteValue(FMinSlope);
      Stream.WriteValue(FMaxSlope);
    }
    if (Version >= kEnabled) {
      Stream.WriteValue(FEnabled);
      Stream.WriteValue(FDepositionOrder);
    }
    return;
  }
  if (Action != rwRead) return;
  const auto raise = Stream.ReadAs<int32_t>();
  const auto material = Stream.ReadAs<int32_t>();
  TListRaiseElev* raises = RaiseElevations();
  // A number outside 1 to Count, including the stored 0, leaves the path without a record.
  RaiseElev = raises && raise >= 1 && raise <= raises->Count() ? raises->Record(raise - 1) : nullptr;
  Material = Materials() ? Materials()->GetDataArray(material) : nullptr;
  if (Version >= kStretch) {
    // Flags are read as bytes and compared with 0, so any non-zero byte gives a proper true.
    // Fields newer than the file keep the values the path already has.
    FExtendStartElevation = Stream.ReadAs<uint8_t>() != 0;
    FExtendEndElevation = Stream.ReadAs<uint8_t>() != 0;
    FElevationOffset = Stream.ReadAs<double>();
  }
  if (Version >= kSlopes) {
    FUseMinSlope = Stream.ReadAs<uint8_t>() != 0;
    FUseMaxSlope = Stream.ReadAs<uint8_t>() != 0;
    FMinSlope = Stream.ReadAs<double>();
    FMaxSlope = Stream.ReadAs<double>();
  }
  if (Version >= kEnabled) {
    FEnabled = Stream.ReadAs<uint8_t>() != 0;
    FDepositionOrder = Stream.ReadAs<float>();
  }
}

std::unique_ptr<TDepositionVectorPath> TDepositionPath::GenerateVector() {
  // Cleared before the empty test, so a path without nodes also counts as dealt with.
  SetDataChanged(false);
  if (Count() == 0) return nullptr;
  auto vector = std::make_unique<TDepositionVectorPath>(this);
  // The caller owns the vector and the path only watches it. Whoever frees the vector must call
  // SetVector(nullptr) first, since SetEnabled writes through this pointer.
  FVector = vector.get();
  vector->SetOrder(FDepositionOrder);
  vector->SetEnabled(FEnabled);
  return vector;
}

// Gives the path node's height plus the offset, held between the slopes allowed from the node
// before Node. With that node at 100, a distance of 50 and slopes of 0.02 and 0.1, the range is
// 101 to 105: a height of 98 with offset 1 gives 99 and is lifted to 101.
double TDepositionPath::Elevation(const TNode3D* Node, const TNode3D* PathNode) const {
  const TNode3D* p = Node ? dynamic_cast<const TNode3D*>(Node->Previous()) : nullptr;
  // Distance in plan, without height, because the slopes are rise per horizontal length. The first
  // node has no predecessor, so both limits are infinite and only the offset counts.
  const double d = p ? std::hypot(p->CoOrd.x - PathNode->CoOrd.x, p->CoOrd.y - PathNode->CoOrd.y) : 0.0;
  const double low = FUseMinSlope && p ? p->CoOrd.z + MinSlope() * d : -std::numeric_limits<double>::infinity();
  const double high = UseMaxSlope() && p ? p->CoOrd.z + MaxSlope() * d : std::numeric_limits<double>::infinity();
  const double e = PathNode->CoOrd.z + FElevationOffset;
  // The lower limit is tested first and so wins if the two limits cross.
  if (low > e) return low;
  if (e > high) return high;
  return e;
}

bool TDepositionPath::IncreasingElevation() const {
  // Compares only the two ends: level ends count as increasing, and an empty path does not.
  return Count() > 0 && GetNode(Count() - 1)->CoOrd.z >= GetNode(0)->CoOrd.z;
}

bool TDepositionPath::CanExtendEndElevation() const {
  const int n = Count();
  if (n < 2) return false;
  auto z = [this](int i) { return GetNode(i)->CoOrd.z; };
  // The end here is the higher end, whichever way the path was drawn, and its last segment must
  // climb for the line to be carried on upwards. Heights 10, 12, 15 pass since 15 > 12, and so do
  // 15, 12, 10 at their first node; 10, 15, 15 fail.
  return z(n - 1) > z(0) ? z(n - 1) > z(n - 2) : z(0) > z(1);
}

bool TDepositionPath::CanExtendStartElevation() const {
  const int n = Count();
  if (n < 2) return false;
  auto z = [this](int i) { return GetNode(i)->CoOrd.z; };
  // The mirror case for the lower end: the segment next to it must fall towards it. Heights 10,
  // 10, 15 fail because the first segment is level and gives no slope to carry on downwards.
  return z(n - 1) > z(0) ? z(1) > z(0) : z(n - 2) > z(n - 1);
}

int TDepositionPath::Verify(int ListIndex, TVerifyNode& RootNode) {
  using namespace DepositionPathText;
  const int n = Count();
  // An empty path is no error and adds no message.
  if (n == 0) return 0;
  auto add = [&RootNode, ListIndex](const QString& Text, int Severity) {
    TVerifyNode& child = RootNode.AddChild(Text);
    child.SetImages(Severity);
    child.Data = std::make_shared<TDataNavigate>(-1, ListIndex, kPathData);
  };
  if (n == 1) {
    add(QStringLiteral("At least two nodes are required to define a deposition path"), 2);
    // Returns at once, because the tests below compare two ends.
    return 2;
  }
  int severity = 0;
  auto z = [this](int i) { return GetNode(i)->CoOrd.z; };
  const bool rising = z(n - 1) >= z(0);
  // A flat lower end matters only if the path must be extended, that is if the record starts below
  // it. With heights 10, 10, 15 a lowest elevation of 5 gives the warning and 10 does not. Two
  // nodes are left out: their one segment fails only when level, which the test of the ends below
  // reports.
  if (n > 2 && FExtendStartElevation && RaiseElev && RaiseElev->MinElevation() < (rising ? z(0) : z(n - 1)) &&
      !CanExtendStartElevation()) {
    add(QStringLiteral("The path slope does not increase from the first Node"), 1);
    severity = 1;
  }
  // The same for the higher end, needed only when the record rises above it.
  if (n > 2 && FExtendEndElevation && RaiseElev && RaiseElev->MaxElevation() > (rising ? z(n - 1) : z(0)) &&
      !CanExtendEndElevation()) {
    add(QStringLiteral("The path slope does not increase to the final Node"), 1);
    severity = 1;
  }
  // Ends of equal height give no direction to climb, so such a path is reported without looking at
  // the nodes between.
  bool monotonic = !SameWithin(z(0), z(n - 1));
  if (monotonic) {
    if (z(n - 1) > z(0)) {
      // Only a drop fails; level stretches pass. 10, 12, 12, 15 is accepted, while 10, 12, 11, 15
      // stops at the step from 12 to 11. A falling path is walked from its last node, so the same
      // rule applies to it.
      for (int i = 0; i + 1 < n && monotonic; ++i) monotonic = !(z(i) > z(i + 1));
    } else {
      for (int i = n - 1; i > 0 && monotonic; --i) monotonic = !(z(i) > z(i - 1));
    }
  }
  if (!monotonic) {
    add(QStringLiteral("Elevations do not increase along the path"), 1);
    severity = 1;
  }
  if (SelfIntersection()) {
    add(QStringLiteral("Line intersects itself"), 1);
    severity = 1;
  }
  return severity;
}

// The lookup gives 0 for an absent material, which becomes -1 here.
int TDepositionPath::MaterialIndex() const { return DepositionRefs::MaterialNo(Materials(), Material) - 1; }

void TDepositionPath::SetMaterialIndex(int N) {
  TMaterial* material = nullptr;
  // A negative index clears the material. Any other may lengthen the material list; if that is
  // refused, the path keeps the material it has.
  if (N >= 0) {
    material = DepositionRefs::MaterialAt(Materials(), N + 1);
    if (!material) return;
  }
  if (material != Material) SetDataChanged(true);
  Material = material;
}

int TDepositionPath::RaiseElevNo() const { return DepositionRefs::RaiseElevNo(RaiseElevations(), RaiseElev); }

void TDepositionPath::SetRaiseElevNo(int N) {
  TRaiseElev* record = DepositionRefs::RaiseElevAt(RaiseElevations(), N);
  // Unlike the material, the record cannot be cleared this way: 0 finds nothing and the present
  // record stays. Naming the same record again does not mark the path.
  if (!record || record == RaiseElev) return;
  RaiseElev = record;
  SetDataChanged(true);
}

bool TDepositionPath::VectorDataChanged() const {
  // The raise table is shared, so a change to it puts the vector out of date though the path
  // itself was not touched.
  return GetDataChanged() || (RaiseElevations() && RaiseElevations()->GetDataChanged());
}

void TDepositionPath::SetEnabled(bool Value) {
  FEnabled = Value;
  // Passed on directly, so the vector need not be made again. GenerateVector hands the flag to
  // later vectors.
  if (FVector) FVector->SetEnabled(Value);
}

// --- TDepositionPathArray ----------------------------------------------------------------

TDepositionPathArray::TDepositionPathArray(TArrayDepositionVector* ADepositionVectorArray, TVecParams* AParams,
                                           TArraySurface* ASurfaceModelArray)
    : SurfaceModelArray(ASurfaceModelArray), DepositionVectorArray(ADepositionVectorArray), VecParams(AParams) {
  FOwnedVectors = std::make_unique<TListDepositionVectorPath>(AParams ? AParams->Materials : nullptr,
                                                              AParams ? AParams->RaiseElevations : nullptr);
  Vectors = FOwnedVectors.get();
  // The new array starts unmarked; paths with nodes but no vectors still count as changed in
  // VectorDataChanged.
  SetDataChanged(false);
}

TDepositionPathArray::~TDepositionPathArray() {
  // The vectors may belong to the model's array by now and have another lifetime, so the paths let
  // go of them before they are destroyed themselves.
  for (int i = 0; i < Count(); ++i) Path(i)->SetVector(nullptr);
}

std::unique_ptr<TDepositionPath> TDepositionPathArray::CreateList(int) {
  return std::make_unique<TDepositionPath>(VecParams, SurfaceModelArray);
}

void TDepositionPathArray::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                      const IUpdateUIPtr& UpdateUI) {
  // Leaves the stream untouched in both directions. When reading, this comes before the disposal,
  // so paths already present also stay.
  if (Version < DepositionPathText::kPaths) return;
  // The old vectors must go while the paths that refer to them still exist.
  if (Action == rwRead) DisposeAllVectors();
  // The paths keep no changed flag of their own in the file, nor does the
  // raise table: the array's stands for theirs, so that vectors out of date
  // when saved are still made again before the next run once opened.
  if (Action == rwWrite && VectorDataChanged()) SetDataChanged(true);
  TArrayListData<TDepositionPath>::StreamData(Action, Version, Stream, UpdateUI);
  Vectors->TListDepositionVector::StreamData(Action, Version, Stream, VecParams ? VecParams->RaiseElevations : nullptr,
                                             VecParams ? VecParams->Materials : nullptr, UpdateUI);
}

void TDepositionPathArray::GenerateDepositionVectors() {
  // While the raise table stays marked this test does not hold, and every call makes the vectors
  // again.
  if (HasVectors() && !VectorDataChanged()) return;
  if (DepositionVectorArray) DepositionVectorArray->RemoveVectors(Vectors);
  try {
    for (int i = 0; i < Count(); ++i) Path(i)->SetVector(nullptr);
    Vectors->RemoveAll(nullptr);
    GenerateVectors();
  } catch (...) {
    // Whatever was made before the failure goes back into the sequence. The array's own flag is
    // cleared only at the end of GenerateVectors, so a failure before that does not clear it.
    if (DepositionVectorArray) DepositionVectorArray->AddVectors(*Vectors);
    throw;
  }
  if (DepositionVectorArray) DepositionVectorArray->AddVectors(*Vectors);
}

void TDepositionPathArray::GenerateVectors() {
  std::vector<TDepositionPath*> paths;
  for (int i = 0; i < Count(); ++i) paths.push_back(Path(i));
  for (TDepositionPath* path : paths) {
    // A path that is not valid gets no vector but does not stop the others.
    if (!path->Valid()) continue;
    std::unique_ptr<TDepositionVectorPath> vector = path->GenerateVector();
    if (!vector) continue;
    if (Vectors->GraphicsInitialised()) vector->glSetData();
    Vectors->Add(std::move(vector));
  }
  SetDataChanged(false);
  // Covers the skipped paths too; a mark left on one of them would make VectorDataChanged true for
  // good. The raise table's flag is not cleared here.
  for (TDepositionPath* path : paths) path->SetDataChanged(false);
}

void TDepositionPathArray::DisposeAllVectors() {
  for (int i = 0; i < Count(); ++i) {
    Path(i)->SetVector(nullptr);
    // Each path is marked so that the array counts as out of date until the next generation.
    Path(i)->SetDataChanged(true);
  }
  if (DepositionVectorArray) DepositionVectorArray->RemoveVectors(Vectors);
  Vectors->RemoveAll(nullptr);
}

bool TDepositionPathArray::VectorDataChanged() const {
  if (GetDataChanged()) return true;
  // Catches paths that have nodes but no vectors although nothing is marked, as in a newly filled
  // array.
  if (!HasVectors() && HasVectorData()) return true;
  if (VecParams && VecParams->RaiseElevations && VecParams->RaiseElevations->GetDataChanged()) return true;
  for (int i = 0; i < Count(); ++i)
    if (Path(i)->GetDataChanged()) return true;
  return false;
}

bool TDepositionPathArray::HasVectorData() const {
  for (int i = 0; i < Count(); ++i)
    if (Path(i)->Count() > 0) return true;
  return false;
}

void TDepositionPathArray::InitialiseVectors(const std::shared_ptr<TElevationPond>& Pond) {
  Vectors->InitialiseVectors(-1, Pond);
}

bool TDepositionPathArray::HasMaterial(const TMaterial* Material) const {
  for (int i = 0; i < Count(); ++i)
    if (Path(i)->HasMaterial(Material)) return true;
  return false;
}

bool TDepositionPathArray::HasRaiseElev(const TRaiseElev* RaiseElev) const {
  for (int i = 0; i < Count(); ++i)
    if (Path(i)->HasRaiseElev(RaiseElev)) return true;
  return false;
}

void TDepositionPathArray::Scale(const TCoOrd& Factors) {
  for (int i = 0; i < Count(); ++i) Path(i)->Scale(Factors);
}

void TDepositionPathArray::Translate(const TCoOrd& Offset) {
  for (int i = 0; i < Count(); ++i) Path(i)->Translate(Offset);
}

TClosestData TDepositionPathArray::Snap(const TCoOrd& CoOrd, TSnapData* SnapData) {
  TClosestData result;
  result.Initialise();
  for (int i = 0; i < Count(); ++i) {
    TClosestData candidate = Path(i)->GetClosestSnap(CoOrd, SnapData);
    // A path without a hit is passed over, and a later path replaces the result only if it is
    // closer. If no path has a hit, the result is returned as Initialise left it.
    if (candidate.Initialised && candidate.Closer(CoOrd, result)) result = candidate;
  }
  return result;
}

int TDepositionPathArray::Verify(TVerifyNode& TreeNodes) {
  TVerifyNode& root = TreeNodes.AddChild(QStringLiteral("Deposition Paths"));
  int severity = 0;
  for (int i = 0; i < Count(); ++i) {
    TVerifyNode& child = root.AddChild(QStringLiteral("Deposition Path ") + QString::number(i + 1));
    // The path gets its 0-based position for navigation, while the heading counts from 1. The
    // worst result is kept: paths giving 0, 2 and 1 return 2.
    const int s = Path(i)->Verify(i, child);
    child.SetImages(s);
    severity = std::max(severity, s);
  }
  return severity;
}
