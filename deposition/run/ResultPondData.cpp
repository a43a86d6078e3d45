/*
 * Gathers the ponds of a run into totals and extremes, stores them, and presents their curves as a
 * container of data lists. A pond list passes its stream to each pond in turn, and the list of
 * pond lists does the same one level up. Reading builds complete objects on the side and hands
 * them over at the end, so an exception part way leaves the held ponds as they were. Container
 * calls identify a pond by the pointer to its curve, and the active index is a plain position that
 * removing and moving must keep in step.
 */
#include "deposition/run/ResultPondData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileData.h"

namespace ResultPondData {

const QString LineBreak = QStringLiteral("\r\n");
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Tested on reading and on writing alike: for an older version neither side touches the stream, so
// the two stay in step.
constexpr TFileVersion FirstVersion = TFileVersion::Create(1, 20);

// A stored presence flag: 0 or 1, anything else is damage.
bool ReadFlag(TStream& Stream) {
  const auto flag = Stream.ReadAs<uint8_t>();
  // A byte above 1 means the stream is not at a flag; going on would read the blocks after it from
  // wrong positions.
  if (flag > 1)
    throw EReadError(QStringLiteral("The result file is damaged: a pond record holds the flag %1.").arg(flag));
  return flag == 1;
}

void WriteFlag(TStream& Stream, bool Value) { Stream.WriteValue(static_cast<uint8_t>(Value ? 1 : 0)); }

// The sum of Value over the ponds; NaN for none.
template <class F>
double Sum(const TListResultPondData& Ponds, F Value) {
  if (Ponds.Count() == 0) return NaN;
  double sum = 0;
  // One NaN from Value makes the whole sum NaN; unlike Extreme, nothing is passed over here.
  for (const TResultPondData* pond : Ponds) sum += Value(*pond);
  return sum;
}

// The greatest (Greater) or least of Value over the ponds that have one.
template <class F>
double Extreme(const TListResultPondData& Ponds, bool Greater, F Value) {
  double result = NaN;
  for (const TResultPondData* pond : Ponds) {
    const double value = Value(*pond);
    if (std::isnan(value)) continue;
    // Comparisons with NaN are false, so the first number has to be taken by the isnan test. With
    // Greater, the values NaN, 12, 15, 9 take the result from NaN to 12 to 15, where it stays.
    if (std::isnan(result) || (Greater ? value > result : value < result)) result = value;
  }
  return result;
}

}  // namespace ResultPondData

// ---------------------------------------------------------------------------
// TResultPondData

TResultPondData::TResultPondData()
    : Data(std::make_unique<TVolElevData>()), VolElevCurve(std::make_unique<TVolElevCurvePlane>()) {}

TResultPondData::~TResultPondData() = default;

// The pointers hold only as long as this Boundary does; a ReadData that brings a new boundary
// frees the old one.
TList<TPolyLine*> TResultPondData::GetBoundaryPolyLines() const {
  return Boundary ? Boundary->GetPolyLineArray() : TList<TPolyLine*>();
}

bool TResultPondData::HasBoundary() const { return Boundary && Boundary->HasData(); }

bool TResultPondData::HasVolElevCurve() const { return VolElevCurve && VolElevCurve->Count() > 0; }

double TResultPondData::MaxElevation() const {
  return VolElevCurve ? VolElevCurve->MaxElevation() : ResultPondData::NaN;
}

double TResultPondData::MinElevation() const {
  return VolElevCurve ? VolElevCurve->MinElevation() : ResultPondData::NaN;
}

void TResultPondData::ReadData(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  // Read whole before anything is replaced.
  std::unique_ptr<TVolElevData> data;
  std::unique_ptr<TVolElevCurve> curve;
  std::unique_ptr<TListPolyLine> boundary;
  // The flags carry no block name, so the order Data, curve, boundary must match WriteData
  // exactly.
  if (ResultPondData::ReadFlag(Stream)) {
    data = std::make_unique<TVolElevData>();
    data->StreamData(rwRead, Version, Stream);
  }
  if (ResultPondData::ReadFlag(Stream)) {
    curve = std::make_unique<TVolElevCurvePlane>();
    curve->StreamData(rwRead, Version, Stream, nullptr);
  }
  if (ResultPondData::ReadFlag(Stream)) {
    boundary = std::make_unique<TListPolyLine>();
    boundary->ReadData(Version, Stream);
  }
  // No stream read follows from here on, so a failed read cannot leave a mix of old and new
  // blocks. An absent block keeps the object already held, which for a new pond is the
  // constructor's empty one. Replacing the curve frees the old one, and pointers to it handed out
  // by the container end with it.
  if (data) Data = std::move(data);
  if (curve) VolElevCurve = std::move(curve);
  if (boundary) Boundary = std::move(boundary);
}

void TResultPondData::WriteData(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  ResultPondData::WriteFlag(Stream, Data != nullptr);
  if (Data) Data->StreamData(rwWrite, Version, Stream);
  ResultPondData::WriteFlag(Stream, VolElevCurve != nullptr);
  if (VolElevCurve) VolElevCurve->StreamData(rwWrite, Version, Stream, nullptr);
  ResultPondData::WriteFlag(Stream, Boundary != nullptr);
  if (Boundary) Boundary->WriteData(Version, Stream);
}

// ---------------------------------------------------------------------------
// TListResultPondData: the ponds

double TListResultPondData::Area() const {
  // Data is used without a test, here and in the sums below: the constructor sets it and ReadData
  // replaces it only with another object.
  return ResultPondData::Sum(*this, [](const TResultPondData& Pond) { return Pond.Data->AreaPlan(); });
}

double TListResultPondData::Volume() const {
  return ResultPondData::Sum(*this, [](const TResultPondData& Pond) { return Pond.Data->Volume(); });
}

double TListResultPondData::BasinSlopeArea() const {
  return ResultPondData::Sum(*this, [](const TResultPondData& Pond) { return Pond.Data->AreaSlopeBase; });
}

double TListResultPondData::GetElevation() const {
  return Count() > 0 ? Items(0)->Data->Elevation() : ResultPondData::NaN;
}

double TListResultPondData::GetMaxElevation() const {
  // Ponds with an empty curve answer NaN, which Extreme skips, so they do not spoil the result of
  // the others.
  return ResultPondData::Extreme(*this, true, [](const TResultPondData& Pond) { return Pond.MaxElevation(); });
}

double TListResultPondData::GetMinElevation() const {
  return ResultPondData::Extreme(*this, false, [](const TResultPondData& Pond) { return Pond.MinElevation(); });
}

bool TListResultPondData::HasBoundary() const {
  return std::any_of(begin(), end(), [](const TResultPondData* Pond) { return Pond->HasBoundary(); });
}

bool TListResultPondData::HasVolElevCurve() const {
  return std::any_of(begin(), end(), [](const TResultPondData* Pond) { return Pond->HasVolElevCurve(); });
}

TList<TPolyLine*> TListResultPondData::GetBoundaryPolyLines() const {
  TList<TPolyLine*> lines;
  for (const TResultPondData* pond : *this) {
    const TList<TPolyLine*> own = pond->GetBoundaryPolyLines();
    for (int i = 0; i < own.Count(); ++i) lines.Add(own[i]);
  }
  return lines;
}

void TListResultPondData::AddPonds(std::vector<std::unique_ptr<TResultPondData>> Ponds) {
  // Ownership passes from the vector to the list pond by pond, which keeps the order.
  for (auto& pond : Ponds) Add(pond.release());
}

namespace ResultPondData {

// The stored pond count, bounded by the bytes left.
int32_t ReadPondCount(TStream& Stream) {
  const auto count = Stream.ReadAs<int32_t>();
  // The smallest pond takes 3 + 44 + 4 + 4 + 1 = 56 bytes, so 560 bytes left can hold 10 ponds at
  // most.
  CheckStoredCount(Stream, count, TResultPondData::MinStoredSize, QStringLiteral("result ponds"));
  return count;
}

// The stored list count: each list holds at least its pond count.
int32_t ReadListCount(TStream& Stream) {
  const auto count = Stream.ReadAs<int32_t>();
  // The 4 is the Int32 pond count that even an empty list stores: 40 bytes left can hold 10 lists
  // at most.
  CheckStoredCount(Stream, count, 4, QStringLiteral("sequence pond lists"));
  return count;
}

}  // namespace ResultPondData

void TListResultPondData::ReadData(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  const int32_t count = ResultPondData::ReadPondCount(Stream);
  std::vector<std::unique_ptr<TResultPondData>> ponds;
  // A count read from damaged bytes may be large: room grows as ponds are read.
  ponds.reserve(static_cast<size_t>(std::min(count, 1024)));
  for (int32_t i = 0; i < count; ++i) {
    auto pond = std::make_unique<TResultPondData>();
    pond->ReadData(Version, Stream);
    ponds.push_back(std::move(pond));
  }
  // Reached only when every pond was read; an exception before it frees the ponds read so far with
  // the vector.
  AddPonds(std::move(ponds));
}

void TListResultPondData::PassOver(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  const int32_t count = ResultPondData::ReadPondCount(Stream);
  // The temporary pond is freed at the end of each pass, so memory use does not grow with the
  // count. Going through the real read also applies its flag checks.
  for (int32_t i = 0; i < count; ++i) TResultPondData().ReadData(Version, Stream);
}

void TListResultPondData::WriteData(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  Stream.WriteValue(static_cast<int32_t>(Count()));
  for (TResultPondData* pond : *this) pond->WriteData(Version, Stream);
}

// ---------------------------------------------------------------------------
// TListResultPondData: the container of the curves

IListDataEdit* TListResultPondData::AddNew(int /*ListType*/) {
  auto* pond = new TResultPondData();
  Add(pond);
  // The curve stays owned by its pond; the caller gets a pointer for use, not for freeing.
  return pond->VolElevCurve.get();
}

// A pond without a curve counts as hidden here and as visible in AllVisible, so it never decides
// either answer.
bool TListResultPondData::AllHidden() {
  return std::none_of(begin(), end(), [](const TResultPondData* Pond) {
    return Pond->VolElevCurve && Pond->VolElevCurve->GetVisible();
  });
}

bool TListResultPondData::AllVisible() {
  return std::all_of(begin(), end(), [](const TResultPondData* Pond) {
    return !Pond->VolElevCurve || Pond->VolElevCurve->GetVisible();
  });
}

QString TListResultPondData::ClipboardStrings() {
  QString text;
  for (int i = 0; i < Count(); ++i) {
    TVolElevCurve* curve = Items(i)->VolElevCurve.get();
    if (!curve) continue;
    // The number is the pond's position, not a running count of curves: if the second of three
    // ponds had no curve, the headings would carry 1 and 3.
    text += curve->Descriptor() + QLatin1Char(' ') + QString::number(i + 1) + ResultPondData::LineBreak +
            curve->GetDescription() + ResultPondData::LineBreak + curve->ClipboardString() + ResultPondData::LineBreak +
            ResultPondData::LineBreak;
  }
  return text;
}

IListDataEdit* TListResultPondData::FirstList() const { return Count() > 0 ? Items(0)->VolElevCurve.get() : nullptr; }

IListDataEdit* TListResultPondData::LastList() const {
  return Count() > 0 ? Items(Count() - 1)->VolElevCurve.get() : nullptr;
}

IListDataEdit* TListResultPondData::GetActiveDataList() {
  return ActiveInList() ? Items(FActiveIndex)->VolElevCurve.get() : nullptr;
}

bool TListResultPondData::HasData() {
  return std::any_of(begin(), end(), [](const TResultPondData* Pond) { return Pond->VolElevCurve != nullptr; });
}

void TListResultPondData::HideAll() {
  for (TResultPondData* pond : *this)
    if (pond->VolElevCurve) pond->VolElevCurve->SetVisible(false);
}

void TListResultPondData::ShowAll() {
  for (TResultPondData* pond : *this)
    if (pond->VolElevCurve) pond->VolElevCurve->SetVisible(true);
}

int TListResultPondData::IndexOf(IListDataEdit* DataList) {
  // Without this test a null DataList would match the first pond that has no curve, and Remove
  // would delete that pond.
  if (!DataList) return -1;
  for (int i = 0; i < Count(); ++i) {
    // Converted to the interface pointer first, so that both sides of the comparison are of the
    // same type.
    IListDataEdit* curve = Items(i)->VolElevCurve.get();
    if (curve == DataList) return i;
  }
  return -1;
}

QString TListResultPondData::ItemNoString(int ItemIndex) {
  return ItemIndex >= 0 && ItemIndex < Count() ? QString::number(ItemIndex + 1) : QString();
}

void TListResultPondData::Exchange(int Index1, int Index2) {
  // Swaps neighbours only: the upper one is taken out and put in before the lower. For positions 2
  // and 3, A B C D becomes A B D C.
  const int low = std::min(Index1, Index2);
  TResultPondData* upper = Extract(low + 1);
  Insert(low, upper);
}

void TListResultPondData::MoveDown() {
  if (Count() < 2 || !ActiveInList() || FActiveIndex == 0) return;
  Exchange(FActiveIndex, FActiveIndex - 1);
  // The index follows the pond to its new position, so the same pond stays active.
  --FActiveIndex;
}

void TListResultPondData::MoveUp() {
  if (Count() < 2 || !ActiveInList() || FActiveIndex == Count() - 1) return;
  Exchange(FActiveIndex, FActiveIndex + 1);
  ++FActiveIndex;
}

int TListResultPondData::Remove(IListDataEdit* List) {
  const int index = IndexOf(List);
  if (index < 0) return -1;
  // Frees the pond and its curve, so List must not be used after this.
  Delete(index);
  // Set whichever pond was removed: deleting position 0 of three leaves two ponds and makes
  // position 1 active.
  FActiveIndex = Count() - 1;
  ModelDataChanged = true;
  return index;
}

void TListResultPondData::RemoveAll() {
  Clear();
  FActiveIndex = -1;
  ModelDataChanged = true;
}

// A negative Value empties the list. Growing leaves the active index alone, while shrinking goes
// through Remove and so moves it to the last pond.
void TListResultPondData::SetListCount(int Value) {
  while (Count() < Value) AddNew(0);
  while (Count() > std::max(Value, 0)) Remove(LastList());
}

// ---------------------------------------------------------------------------
// TListDepositionPonds

TListResultPondData* TListDepositionPonds::AddDepositionPonds() {
  auto* ponds = new TListResultPondData();
  Add(ponds);
  return ponds;
}

void TListDepositionPonds::PassOver(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  const int32_t count = ResultPondData::ReadListCount(Stream);
  // Each list checks its own pond count against the bytes left when its turn comes.
  for (int32_t i = 0; i < count; ++i) TListResultPondData::PassOver(Version, Stream);
}

void TListDepositionPonds::ReadData(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  const int32_t count = ResultPondData::ReadListCount(Stream);
  std::vector<std::unique_ptr<TListResultPondData>> lists;
  // A count read from damaged bytes may be large: room grows as lists are read.
  lists.reserve(static_cast<size_t>(std::min(count, 1024)));
  for (int32_t i = 0; i < count; ++i) {
    auto ponds = std::make_unique<TListResultPondData>();
    ponds->ReadData(Version, Stream);
    lists.push_back(std::move(ponds));
  }
  // The lists held before stay in front, and those read follow in stored order.
  for (auto& ponds : lists) Add(ponds.release());
}

void TListDepositionPonds::WriteData(TFileVersion Version, TStream& Stream) {
  if (Version < ResultPondData::FirstVersion) return;
  Stream.WriteValue(static_cast<int32_t>(Count()));
  for (TListResultPondData* ponds : *this) ponds->WriteData(Version, Stream);
}
