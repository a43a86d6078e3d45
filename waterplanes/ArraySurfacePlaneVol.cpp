/*
 * Holds pond planes in two kinds of collection and moves them to and from streams and files. The
 * first keeps two parallel arrays, planes and their curves, and changes both through Append,
 * RemoveAt and the move methods, so an index means the same pond in either. Its curve array holds
 * owning pointers to objects the planes own, so entries are released before they are erased.
 * Opening a file reads a complete plane before appending and activating it. The second is a plain
 * list of shared planes with its own active index, and it reaches the curves through the planes.
 */
#include "waterplanes/ArraySurfacePlaneVol.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Stream.h"

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Built once for the four overrides that would take or make a curve without a plane: Add, Insert,
// SetDataArray and CreateList. Letting one through would shift the curve array against the plane
// array.
EVesk RefusedCurve() { return EVesk(QStringLiteral("A pond curve joins the ponds only with its plane.")); }

// Passes a null plane on as a null curve, so callers need no check of their own.
IListDataEdit* CurveOf(const ISurfacePlaneVolPtr& Plane) { return Plane ? Plane->GetVolumeElevation() : nullptr; }

}  // namespace

// --- The pond collection ----------------------------------------------------------------

TArraySurfacePlaneVol::TArraySurfacePlaneVol(std::vector<TColor> AColoursPlane)
    : FColoursPlane(std::move(AColoursPlane)) {
  // No active plane yet; Append tests for a negative index to decide whether its plane becomes
  // active.
  SetActiveIndex(-1);
}

// Must run before the base is destroyed: the base's set holds owning pointers and would delete
// curves that belong to the planes. The qualified name says which override runs, since a
// destructor does not dispatch to a derived class.
TArraySurfacePlaneVol::~TArraySurfacePlaneVol() { TArraySurfacePlaneVol::FreeDataArray(); }

ISurfacePlaneVolPtr TArraySurfacePlaneVol::NewPlane() const { return std::make_shared<TSurfacePlaneVol>(FColoursPlane); }

// The single place where a plane enters the set, so both arrays grow together. Plane must not be
// null; the public Add filters that out, and the other callers pass a plane just made.
void TArraySurfacePlaneVol::Append(const ISurfacePlaneVolPtr& Plane) {
  TVolElevCurvePlane* curve = Plane->GetVolumeElevation();
  curve->SetParent(this);
  // Wraps a pointer the plane already owns, so this entry must be released, never destroyed, when
  // it leaves.
  FDataArray.emplace_back(curve);
  FPlane.push_back(Plane);
  if (FActiveIndex < 0) SetActiveIndex(0);
}

void TArraySurfacePlaneVol::FreeDataArray() {
  // The curves belong to their planes.
  for (auto& list : FDataArray) (void)list.release();
  // The entries are null after the release, so clearing deletes nothing. The planes go afterwards,
  // and a plane held elsewhere lives on with its curve.
  FDataArray.clear();
  FPlane.clear();
}

IListDataEdit* TArraySurfacePlaneVol::AddNew(int /*ListType*/) { return CurveOf(Add()); }

ISurfacePlaneVolPtr TArraySurfacePlaneVol::Add() {
  ISurfacePlaneVolPtr plane = NewPlane();
  Append(plane);
  return plane;
}

void TArraySurfacePlaneVol::Add(const ISurfacePlaneVolPtr& Plane) {
  if (Plane) Append(Plane);
}

// Index must be in range; the callers check it. The curve is released before the erase, which
// would otherwise delete it while its plane still owns it.
void TArraySurfacePlaneVol::RemoveAt(int Index) {
  (void)FDataArray[static_cast<std::size_t>(Index)].release();
  FDataArray.erase(FDataArray.begin() + Index);
  FPlane.erase(FPlane.begin() + Index);
  // Comes after both erases because it needs the new count. With three planes and index 2 active,
  // removing one gives min(2, 1) = 1; removing the only plane gives min(0, -1) = -1, no active
  // plane.
  SetActiveIndex(std::min(FActiveIndex, Count() - 1));
}

int TArraySurfacePlaneVol::Remove(IListDataEdit* List) {
  const int index = IndexOf(List);
  if (index >= 0) RemoveAt(index);
  return index;
}

int TArraySurfacePlaneVol::Remove(const ISurfacePlaneVolPtr& Plane) {
  const int index = PlanePosition(Plane);
  if (index >= 0) RemoveAt(index);
  return index;
}

void TArraySurfacePlaneVol::DeleteList(int Index) {
  if (Index >= 0 && Index < Count()) RemoveAt(Index);
}

void TArraySurfacePlaneVol::RemoveAll() {
  FreeDataArray();
  SetDataChanged(true);
  // With -1 here the next plane appended becomes active.
  SetActiveIndex(-1);
}

void TArraySurfacePlaneVol::MoveDown() {
  if (Count() < 2 || FActiveIndex <= 0 || FActiveIndex >= Count()) return;
  // The planes are swapped before the base call, because that call moves the active index along
  // with the curves; afterwards FActiveIndex would name the wrong pair. The test above keeps index
  // - 1 valid.
  std::swap(FPlane[static_cast<std::size_t>(FActiveIndex)], FPlane[static_cast<std::size_t>(FActiveIndex - 1)]);
  TArrayListData::MoveDown();
}

void TArraySurfacePlaneVol::MoveUp() {
  // The last plane has no neighbour above it. With three planes, index 2 stops here and index 1
  // swaps with 2.
  if (Count() < 2 || FActiveIndex < 0 || FActiveIndex >= Count() - 1) return;
  std::swap(FPlane[static_cast<std::size_t>(FActiveIndex)], FPlane[static_cast<std::size_t>(FActiveIndex + 1)]);
  TArrayListData::MoveUp();
}

int64_t TArraySurfacePlaneVol::GetStreamDataCount() const {
  int64_t count = 0;
  for (const ISurfacePlaneVolPtr& plane : FPlane) count += plane->GetStreamDataCount();
  return count;
}

QString TArraySurfacePlaneVol::ClipboardStrings() {
  QString text;
  for (int i = 0; i < PlaneCount(); ++i)
    text += QStringLiteral("Pond ") + QString::number(i + 1) + LineBreak + FPlane[static_cast<std::size_t>(i)]->GetVolumeElevation()->ClipboardString() +
            LineBreak + LineBreak;
  return text;
}

bool TArraySurfacePlaneVol::ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                                          const IUpdateUIPtr& UpdateUI) {
  for (int i = 0; i < Count; ++i) {
    (void)Stream.ReadAs<uint8_t>();  // the list type, always 0
    const ISurfacePlaneVolPtr plane = NewPlane();
    plane->StreamData(Action, Version, Stream, UpdateUI);
    // Appended only after its record is read: if reading raises an error, the unfinished plane
    // stays out, while planes from earlier turns remain in the set.
    Append(plane);
  }
  return true;
}

void TArraySurfacePlaneVol::StreamList(int Index, TModeRW Action, TFileVersion Version, TStream& Stream,
                                       const IUpdateUIPtr& UpdateUI) {
  if (const ISurfacePlaneVolPtr plane = GetPlane(Index)) plane->StreamData(Action, Version, Stream, UpdateUI);
}

void TArraySurfacePlaneVol::Add(std::unique_ptr<TVolElevCurvePlane> DataList) {
  (void)DataList;  // the caller's list is its own to free
  throw RefusedCurve();
}

void TArraySurfacePlaneVol::Insert(int /*Index*/, std::unique_ptr<TVolElevCurvePlane> /*DataList*/) { throw RefusedCurve(); }

std::unique_ptr<TVolElevCurvePlane> TArraySurfacePlaneVol::SetDataArray(int /*Index*/,
                                                                        std::unique_ptr<TVolElevCurvePlane> /*Value*/) {
  throw RefusedCurve();
}

std::unique_ptr<TVolElevCurvePlane> TArraySurfacePlaneVol::CreateList(int /*ListType*/) { throw RefusedCurve(); }

ISurfacePlaneVolPtr TArraySurfacePlaneVol::GetPlane(int Index) const {
  if (Index < 0 || Index >= PlaneCount()) return nullptr;
  return FPlane[static_cast<std::size_t>(Index)];
}

void TArraySurfacePlaneVol::SetActivePlane(const ISurfacePlaneVolPtr& Plane) {
  const int index = PlanePosition(Plane);
  if (index >= 0) SetActiveIndex(index);
}

// Compares the pointers, not the contents: two planes with equal data are still different ponds.
int TArraySurfacePlaneVol::PlanePosition(const ISurfacePlaneVolPtr& Plane) const {
  if (!Plane) return -1;
  const auto found = std::find(FPlane.begin(), FPlane.end(), Plane);
  return found == FPlane.end() ? -1 : static_cast<int>(found - FPlane.begin());
}

void TArraySurfacePlaneVol::SetVisible(bool Value) {
  for (const ISurfacePlaneVolPtr& plane : FPlane) plane->SetVisible(Value);
}

void TArraySurfacePlaneVol::CopyShading(const ISurfacePlaneVolPtr& Plane) {
  if (!Plane) return;
  const TIntervalShading& source = *Plane->GetPlaneElementList()->ElementOptions()->IntervalData;
  // Plane itself is skipped, since source refers to its own shading and would be assigned to
  // itself.
  for (const ISurfacePlaneVolPtr& plane : FPlane)
    if (plane != Plane) plane->GetPlaneElementList()->ElementOptions()->IntervalData->AssignFrom(source);
}

double TArraySurfacePlaneVol::MaxPlaneDepth() const {
  // Starting from 0 means the result is never negative: planes with maxima -3 and -1 give 0.
  double depth = 0;
  for (const ISurfacePlaneVolPtr& plane : FPlane) depth = std::max(depth, plane->GetPlaneElementList()->MaxPlaneDepth());
  return depth;
}

double TArraySurfacePlaneVol::MinPlaneDepth() const {
  if (FPlane.empty()) return 0;
  // Starts from a real plane, not from 0, which would hide a positive minimum: minima 2 and 5 give
  // 2.
  double depth = FPlane.front()->GetPlaneElementList()->MinPlaneDepth();
  for (const ISurfacePlaneVolPtr& plane : FPlane) depth = std::min(depth, plane->GetPlaneElementList()->MinPlaneDepth());
  return depth;
}

// --- The pond/dam data file -----------------------------------------------------------------

void TArraySurfacePlaneVol::WritePondDam(TFileVersion Version, const ISurfacePlaneVolPtr& Plane, TStream& Stream,
                                         const IUpdateUIPtr& UpdateUI) {
  if (!Plane) throw EVesk(QStringLiteral("There is no pond to save."));
  TFileVerify::Stream(PondDamVerifyText, Version, &Stream);
  // The progress range is an int while the count has 64 bits, so larger counts are capped at
  // INT32_MAX before the cast instead of wrapping.
  if (UpdateUI)
    UpdateUI->InitialiseProgress(1, 0, static_cast<int>(std::min<int64_t>(Plane->GetStreamDataCount(), INT32_MAX)));
  Plane->StreamData(rwWrite, Version, Stream, UpdateUI);
}

ISurfacePlaneVolPtr TArraySurfacePlaneVol::ReadPondDam(const std::vector<TColor>& ColoursPlane, TStream& Stream,
                                                       const IUpdateUIPtr& UpdateUI) {
  TFileVerify verify;
  Stream.SetPosition(0);
  // Verify also yields the file's version, which the plane needs to read its record, so the header
  // has to come first.
  if (!verify.Verify(PondDamVerifyText, &Stream)) return nullptr;
  if (UpdateUI) UpdateUI->InitialiseProgress(1, 0, static_cast<int>(std::min<int64_t>(Stream.Size(), INT32_MAX)));
  auto plane = std::make_shared<TSurfacePlaneVol>(ColoursPlane);
  plane->StreamData(rwRead, verify.Version, Stream, UpdateUI);
  return plane;
}

ISurfacePlaneVolPtr TArraySurfacePlaneVol::OpenFile(const QString& FileName, const IUpdateUIPtr& UpdateUI) {
  if (!QFileInfo::exists(FileName))
    throw EFileError(QStringLiteral("Cannot open file \"%1\". It does not exist.").arg(FileName));
  TFileStream stream(FileName, TFileMode::fmOpenRead, TFileData::BufferSize);
  // Read whole into a plane of its own before it joins the set: a damaged
  // file adds nothing.
  ISurfacePlaneVolPtr plane = ReadPondDam(FColoursPlane, stream, UpdateUI);
  if (!plane) return nullptr;
  // Append activates a plane only when none is active, so the opened one is made active in a
  // separate step.
  Append(plane);
  SetActivePlane(plane);
  return plane;
}

void TArraySurfacePlaneVol::SaveFile(TFileVersion Version, const QString& FileName, const ISurfacePlaneVolPtr& Plane,
                                     const IUpdateUIPtr& UpdateUI) {
  // Tested before SaveFileReplacing starts, so a null plane raises the error without a temporary
  // file being begun.
  if (!Plane) throw EVesk(QStringLiteral("There is no pond to save."));
  SaveFileReplacing(FileName, [&](const QString& TempName) {
    TFileStream stream(TempName, TFileMode::fmCreate, TFileData::BufferSize);
    WritePondDam(Version, Plane, stream, UpdateUI);
    // Closed inside the callback, so writing has ended before the new file takes the old one's
    // place.
    stream.Close();
  });
}

// --- The active ponds of a run ----------------------------------------------------------------

IListDataEdit* TListSurfacePlaneVol::AddNew(int /*ListType*/) {
  // These two colours are fixed here; planes read by StreamData take ColoursPlane instead.
  auto plane = std::make_shared<TSurfacePlaneVol>(std::vector<TColor>{0xFFFF00, 0x800000});
  // The list's shared reference keeps the plane alive, and with it the curve whose bare pointer is
  // returned.
  Add(plane);
  return plane->GetVolumeElevation();
}

bool TListSurfacePlaneVol::AllHidden() {
  return std::none_of(begin(), end(), [](const ISurfacePlaneVolPtr& p) { return p->GetVolumeElevation()->GetVisible(); });
}

bool TListSurfacePlaneVol::AllVisible() {
  return std::all_of(begin(), end(), [](const ISurfacePlaneVolPtr& p) { return p->GetVolumeElevation()->GetVisible(); });
}

QString TListSurfacePlaneVol::ClipboardStrings() {
  QString text;
  for (int i = 0; i < Count(); ++i) {
    TVolElevCurvePlane* curve = Items(i)->GetVolumeElevation();
    if (!curve) continue;
    text += curve->Descriptor() + QLatin1Char(' ') + QString::number(i + 1) + LineBreak + curve->GetDescription() +
            LineBreak + curve->ClipboardString() + LineBreak + LineBreak;
  }
  return text;
}

IListDataEdit* TListSurfacePlaneVol::GetActiveDataList() { return Items(FActiveIndex)->GetVolumeElevation(); }

// Acts on the curves' visibility, as do ShowAll, AllHidden and AllVisible; SetVisible and
// GetVisible go to the planes instead.
void TListSurfacePlaneVol::HideAll() {
  for (const ISurfacePlaneVolPtr& p : *this) p->GetVolumeElevation()->SetVisible(false);
}

void TListSurfacePlaneVol::ShowAll() {
  for (const ISurfacePlaneVolPtr& p : *this) p->GetVolumeElevation()->SetVisible(true);
}

// A null DataList gives -1, even if some plane has no curve.
int TListSurfacePlaneVol::IndexOf(IListDataEdit* DataList) {
  for (int i = 0; i < Count(); ++i)
    if (DataList && CurveOf(Items(i)) == DataList) return i;
  return -1;
}

QString TListSurfacePlaneVol::ItemNoString(int ItemIndex) {
  return ItemIndex >= 0 && ItemIndex < Count() ? QString::number(ItemIndex + 1) : QString();
}

void TListSurfacePlaneVol::MoveDown() {
  // Fetched only for the range check in Items: a bad active index, such as -1 after RemoveAll,
  // raises its error here instead of reaching Exchange.
  const ISurfacePlaneVolPtr& active = Items(FActiveIndex);
  (void)active;
  if (Count() < 2 || FActiveIndex == 0) return;
  Exchange(FActiveIndex, FActiveIndex - 1);
  --FActiveIndex;
}

void TListSurfacePlaneVol::MoveUp() {
  const ISurfacePlaneVolPtr& active = Items(FActiveIndex);
  (void)active;
  if (Count() < 2 || FActiveIndex == Count() - 1) return;
  Exchange(FActiveIndex, FActiveIndex + 1);
  ++FActiveIndex;
}

int TListSurfacePlaneVol::Remove(IListDataEdit* DataList) {
  const int index = IndexOf(DataList);
  if (index < 0) return -1;
  // May drop the last reference to the plane and so free its curve; DataList must not be used
  // after this.
  Delete(index);
  FActiveIndex = std::min(FActiveIndex, Count() - 1);
  ModelDataChanged = true;
  return index;
}

void TListSurfacePlaneVol::RemoveAll() {
  // An empty list returns early, so the model is not marked changed for nothing.
  if (Count() == 0) return;
  Clear();
  FActiveIndex = -1;
  ModelDataChanged = true;
}

// Grows by AddNew and shrinks from the end through Remove, which also keeps the active index in
// range and marks the model changed. A negative Value counts as 0.
void TListSurfacePlaneVol::SetListCount(int Value) {
  while (Count() < Value) AddNew(0);
  while (Count() > std::max(Value, 0)) Remove(CurveOf(Last()));
}

IListDataEdit* TListSurfacePlaneVol::FirstList() const { return Count() > 0 ? CurveOf(First()) : nullptr; }

IListDataEdit* TListSurfacePlaneVol::LastList() const { return Count() > 0 ? CurveOf(Last()) : nullptr; }

double TListSurfacePlaneVol::Elevation() const {
  return Count() > 0 ? First()->GetElevationPlane() : std::numeric_limits<double>::quiet_NaN();
}

void TListSurfacePlaneVol::SetElevationPlane(double Value) {
  for (const ISurfacePlaneVolPtr& p : *this) {
    p->SetElevationPlane(Value);
    // Shading is reached through the concrete class; a plane of another class is still moved and
    // refreshed. glSetData comes last so the buffers follow both changes.
    if (auto* plane = dynamic_cast<TSurfacePlane*>(p.get())) plane->AutoShade();
    p->glSetData();
  }
}

bool TListSurfacePlaneVol::GetVisible() const { return Count() > 0 && First()->GetVisible(); }

void TListSurfacePlaneVol::SetVisible(bool Value) {
  for (const ISurfacePlaneVolPtr& p : *this) p->SetVisible(Value);
}

// Takes one level for all ponds: volumes of 120 and 80 at that level give 200.
double TListSurfacePlaneVol::Vol(double Elevation) const {
  double volume = 0;
  for (const ISurfacePlaneVolPtr& p : *this) volume += p->Volume(Elevation);
  return volume;
}

double TListSurfacePlaneVol::MaxVol() const {
  double volume = 0;
  for (const ISurfacePlaneVolPtr& p : *this) volume += p->MaxVolume();
  return volume;
}

double TListSurfacePlaneVol::MaxPlaneDepth() const {
  double depth = 0;
  for (const ISurfacePlaneVolPtr& p : *this) depth = std::max(depth, p->GetPlaneElementList()->MaxPlaneDepth());
  return depth;
}

double TListSurfacePlaneVol::MinPlaneDepth() const {
  if (Count() == 0) return 0;
  // Infinity gives way to the first plane's minimum; the test for an empty list above keeps it
  // from being returned.
  double depth = std::numeric_limits<double>::infinity();
  for (const ISurfacePlaneVolPtr& p : *this) depth = std::min(depth, p->GetPlaneElementList()->MinPlaneDepth());
  return depth;
}

// Gives all ponds one depth scale, so a colour means the same depth in each. Ponds of 0.5 to 3 and
// 1 to 7 are both shaded from 0.5 to 7.
void TListSurfacePlaneVol::AutoShade() {
  const auto least = static_cast<float>(MinPlaneDepth());
  const auto greatest = static_cast<float>(MaxPlaneDepth());
  for (const ISurfacePlaneVolPtr& p : *this) p->SetIntervalDepths(-1, least, greatest);
}

void TListSurfacePlaneVol::InitialiseGraphics() {
  for (const ISurfacePlaneVolPtr& p : *this) p->InitialiseGraphics();
}

void TListSurfacePlaneVol::Render(const TGLUniforms& Uniforms) {
  for (const ISurfacePlaneVolPtr& p : *this)
    if (p->GraphicsInitialised()) p->Render(Uniforms);
}

void TListSurfacePlaneVol::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Leaves the stream untouched in both directions, so older files keep their layout.
  if (Version < TFileVersion::Create(1, 20)) return;
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (const ISurfacePlaneVolPtr& p : *this) p->StreamData(rwWrite, Version, Stream, nullptr);
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream.ReadAs<int32_t>();
  // The count comes from the file, so it is checked against the least size of a stored pond before
  // any plane is made.
  CheckStoredCount(Stream, count, TSurfacePlaneVol::MinStoredSize, QStringLiteral("pond"));
  for (int32_t i = 0; i < count; ++i) {
    auto plane = std::make_shared<TSurfacePlaneVol>(ColoursPlane);
    plane->SetTransparency(50);
    plane->StreamData(rwRead, Version, Stream, nullptr);
    Add(plane);
  }
}
