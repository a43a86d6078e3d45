/*
 * Holds the order in which deposition vectors are worked through: an entry points at a vector and
 * reads its order and elevation from it, so an edit in the sequence changes the vector itself. The
 * run mode of GlobalRunData chooses the columns that headings, cell text and formats show. Whole
 * lists join or leave by stamping their vectors with a fresh mark and then testing that mark in a
 * single pass over the sequence. In a stream an entry is an elevation, a list index and a record
 * number, resolved against the vector lists passed in. The closing functions take the mean,
 * highest and lowest raise elevation over several vector lists and do not use the sequence.
 */
#include "deposition/geometry/DepositionVectorsList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/geometry/RunData.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "render/IShader.h"

namespace DepositionVectorsListText {

// Stands for "no value" here: an entry without a vector, or lists without a valid raise elevation.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool AutomaticMode(TDepositionRunMode Mode) { return Mode == drmAutomatic || Mode == drmAutomaticLift; }
bool ManualMode(TDepositionRunMode Mode) { return Mode == drmManual || Mode == drmManualLift; }
TDepositionRunMode CurrentMode() {
  // Without run data the mode is drmCancel, which is neither automatic nor manual, so headings,
  // entry text and cell text come out empty.
  return GlobalRunData ? GlobalRunData->RunMode() : drmCancel;
}

// A Single as its own conversion writes it: 7 significant digits.
QString SingleToStr(float Value) {
  // NaN and the infinities go straight to FloatToStr, as rounding to digits means nothing for
  // them.
  if (!std::isfinite(Value)) return FloatToStr(static_cast<double>(Value));
  // Widening alone would show the Single's error: 0.1f becomes 0.10000000149 as a Double. Cut to 7
  // digits it is the text 0.1, which parses to the Double 0.1 and prints as such.
  return FloatToStr(QString::number(static_cast<double>(Value), 'g', 7).toDouble());
}

// The sequence grid's format of a column in a run mode (whichever grid the
// main window shows); nullptr where the mode has no such column.
TDoubleFormat* SequenceFormat(TFormatData* Formats, TDepositionRunMode Mode, int DataIndex) {
  auto* formats = dynamic_cast<TVectorDataFormats*>(Formats);
  if (!formats) return nullptr;
  // The same index means different columns by mode: index 1 is Y in the automatic modes and the
  // elevation in the manual ones. FieldHeadings, GetText and FieldToString follow the same order
  // and must change together with this.
  if (AutomaticMode(Mode)) {
    if (DataIndex == 0) return &formats->XCoOrdAuto();
    if (DataIndex == 1) return &formats->YCoOrdAuto();
    if (DataIndex == 2) return &formats->OrderAuto();
  } else if (ManualMode(Mode)) {
    if (DataIndex == 0) return &formats->OrderManual();
    if (DataIndex == 1) return &formats->ElevationManual();
  }
  return nullptr;
}

}  // namespace DepositionVectorsListText


// --- Entry -------------------------------------------------------------------------------

void TDepositionVectorListData::SetVector(TDepositionVector* Value) {
  FData = Value;
  FVector = Value;
  // The manual elevation restarts at the z of the vector's start point. It is kept in the vector,
  // so putting a vector into a sequence replaces an elevation entered for it before.
  if (Value) SetElevation(Value->GetCoOrd().z);
}

// Two entries of the same vector give the same elevation, since neither keeps one of its own.
double TDepositionVectorListData::Elevation() const {
  const TDepositionVector* vector = Vector();
  return vector ? static_cast<double>(vector->ManualElevation()) : DepositionVectorsListText::kNaN;
}

void TDepositionVectorListData::SetElevation(double Value) {
  // The value is narrowed to a Single, so 0.1 reads back as about 0.10000000149. Without a vector
  // it is dropped.
  if (TDepositionVector* vector = Vector()) vector->SetManualElevation(static_cast<float>(Value));
}

bool TDepositionVectorListData::Raised() const {
  if (FRaised) return true;
  const TDepositionVector* vector = Vector();
  // Apart from the flag, an entry counts as raised when its manual elevation equals the vector's
  // maximum within SameValue's tolerance; an elevation clearly above the maximum does not match.
  return vector && SameValue(Elevation(), static_cast<double>(vector->MaxElevation()));
}

QString TDepositionVectorListData::GetText() const {
  const TDepositionVector* vector = Vector();
  const TDepositionRunMode mode = DepositionVectorsListText::CurrentMode();
  if (!vector) return QString();
  const QChar tab(QLatin1Char('\t'));
  if (DepositionVectorsListText::AutomaticMode(mode)) {
    const TCoOrd c = vector->GetCoOrd();
    return FloatToStr(c.x) + tab + FloatToStr(c.y) + tab + DepositionVectorsListText::SingleToStr(vector->Order());
  }
  if (DepositionVectorsListText::ManualMode(mode)) return DepositionVectorsListText::SingleToStr(vector->Order()) + tab + FloatToStr(Elevation());
  return QString();
}

TCoOrd TDepositionVectorListData::GetCoOrd() const {
  const TDepositionVector* vector = Vector();
  // The entry's position is the vector's node point, not the start point whose X and Y the
  // automatic columns show.
  return vector ? vector->NodeCoOrd : TCoOrd(DepositionVectorsListText::kNaN, DepositionVectorsListText::kNaN, DepositionVectorsListText::kNaN);
}

// The index is the list's place in Vectors, so reading needs the same lists in the same order as
// writing, already filled. A vector in the second list is stored with index 1.
void TDepositionVectorListData::StreamData(const std::vector<TListDepositionVector*>& Vectors, TModeRW Action,
                                           TFileVersion, TStream& Stream) {
  if (Action == rwWrite) {
    TDepositionVector* vector = Vector();
    int32_t index = -1, record = 0;
    if (vector)
      for (size_t i = 0; i < Vectors.size(); ++i)
        if (Vectors[i] && Vectors[i]->Contains(vector)) {
          index = static_cast<int32_t>(i);
          record = Vectors[i]->GetRecordNo(vector);
          break;
        }
    // A vector in none of the lists is not in the file: the entry is written
    // as one without a vector, as it reads back and is written again.
    Stream.WriteValue(index >= 0 ? static_cast<double>(vector->ManualElevation()) : 0.0);
    Stream.WriteValue(index);
    Stream.WriteValue(record);
    return;
  }
  if (Action != rwRead) return;
  // All three values are taken before any is judged, so the stream stands at the next entry even
  // when this one finds no vector.
  const auto elevation = Stream.ReadAs<double>();
  const auto index = Stream.ReadAs<int32_t>();
  const auto record = Stream.ReadAs<int32_t>();
  TDepositionVector* vector = nullptr;
  // Index -1 or one past the lists leaves the entry without a vector; the entry itself stays, so
  // the number of entries matches the stored count.
  if (index >= 0 && index < static_cast<int32_t>(Vectors.size()) && Vectors[static_cast<size_t>(index)])
    vector = static_cast<TDepositionVector*>(Vectors[static_cast<size_t>(index)]->Get(record));
  // The stored elevation, not the vector's start, is the entry's.
  FData = vector;
  if (vector) vector->SetManualElevation(static_cast<float>(elevation));
}

// --- Sequence ----------------------------------------------------------------------------

void TDepositionVectorsList::PlaceNodesAsStored(const std::vector<TListDepositionVector*>& Vectors) {
  for (int i = 0; i < Count(); ++i) {
    TDepositionVector* vector = Entry(i)->Vector();
    if (!vector) continue;
    const TListData* owner = vector->Parent();
    // Vectors whose parent is not among the given lists are left alone. Setting an elevation to
    // the value it already has matters only for what the setter does besides storing it.
    if (owner && std::find(Vectors.begin(), Vectors.end(), owner) != Vectors.end())
      vector->SetManualElevation(vector->ManualElevation());
  }
}

TDepositionVectorsList::TDepositionVectorsList() : TListList(true, ltNone) {}

TDepositionVectorsList::TDepositionVectorsList(bool ACheckDuplicates, TListType AListType)
    : TListList(ACheckDuplicates, AListType) {
  // Render draws nothing until the sequence is made visible.
  SetVisible(false);
}

std::unique_ptr<TListData> TDepositionVectorsList::NewList() const {
  return std::make_unique<TDepositionVectorsList>();
}

std::unique_ptr<TData> TDepositionVectorsList::NewData() { return std::make_unique<TDepositionVectorListData>(); }

// Adds without the duplicate test, which is the caller's task (see Add). The plain pointer is
// taken before the move, because the list holds the entry afterwards.
TDepositionVectorListData* TDepositionVectorsList::NewData(TDepositionVector* Vector) {
  auto entry = std::make_unique<TDepositionVectorListData>();
  entry->SetVector(Vector);
  TDepositionVectorListData* added = entry.get();
  TListData::Add(std::move(entry));
  return added;
}

void TDepositionVectorsList::InitialiseDataFormats() { SetDataFormats(std::make_unique<TVectorDataFormats>()); }

std::unique_ptr<TRenderOptions> TDepositionVectorsList::CreatePaintOptions() { return TRenderOptions::Create(); }

QStringList TDepositionVectorsList::FieldHeadings() const {
  const TDepositionRunMode mode = DepositionVectorsListText::CurrentMode();
  if (DepositionVectorsListText::AutomaticMode(mode)) return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Order")};
  if (DepositionVectorsListText::ManualMode(mode)) return {QStringLiteral("Order"), QStringLiteral("Deposition Elevation")};
  return {};
}

QString TDepositionVectorsList::GetColHeading(int Col) const {
  const QStringList headings = FieldHeadings();
  return Col >= 0 && Col < headings.size() ? headings[Col] : QString();
}

// Narrower than AutomaticMode: drmAutomaticLift is not included.
bool TDepositionVectorsList::MonitorDataChanged() const { return DepositionVectorsListText::CurrentMode() == drmAutomatic; }

TLocationLimits TDepositionVectorsList::CoOrdLimits(int) {
  // NaN in every component: an elevation of 0 here would widen the view's
  // extent down to 0, and with it move the terrain view's grid, which lies
  // at the middle of that extent, below a terrain far above sea level.
  TLocationLimits limits;
  limits.Invalidate(std::numeric_limits<double>::quiet_NaN());
  return limits;
}

void TDepositionVectorsList::Render(const TGLUniforms& Uniforms) {
  if (!GetVisible() || !Shader) return;
  // Only the active entry's vector is drawn. A negative index, or one past the end, draws nothing.
  const int active = ActiveIndex();
  if (active < 0 || active >= Count()) return;
  const int position = Shader->GetAttibuteLocation("position");
  TDepositionVector* vector = Entry(active)->Vector();
  if (position < 0 || !vector) return;
  TPen pen;
  pen.Color = 255;
  pen.Width = 7;
  Shader->SetUniforms(Uniforms);
  Shader->SetPen(pen);
  vector->Render(position);
}

QString TDepositionVectorsList::FieldToString(int RecordNumber, int DataIndex) {
  // Record numbers count from 1 and entries from 0: record 1 is Entry(0).
  if (RecordNumber < 1 || RecordNumber > Count()) return QString();
  const TDepositionVectorListData* entry = Entry(RecordNumber - 1);
  const TDepositionVector* vector = entry->Vector();
  const TDepositionRunMode mode = DepositionVectorsListText::CurrentMode();
  TDoubleFormat* format = DepositionVectorsListText::SequenceFormat(GetDataFormats(), mode, DataIndex);
  // The format is null outside the automatic and manual modes and for columns they lack, so beyond
  // this test one of the assignments below sets the value.
  if (!vector || !format) return QString();
  double value = DepositionVectorsListText::kNaN;
  if (DepositionVectorsListText::AutomaticMode(mode)) {
    if (DataIndex == 0) value = vector->GetCoOrd().x;
    if (DataIndex == 1) value = vector->GetCoOrd().y;
    if (DataIndex == 2) value = vector->Order();
  } else if (DepositionVectorsListText::ManualMode(mode)) {
    if (DataIndex == 0) value = vector->Order();
    if (DataIndex == 1) value = entry->Elevation();
  } else {
    return QString();
  }
  return format->GetString(value);
}

void TDepositionVectorsList::StringToField(int RecordNumber, int DataIndex, const QString& Text) {
  // The one cell that can be edited is the elevation, column 1 in a manual mode. In an automatic
  // mode column 1 is Y and the text is ignored.
  if (RecordNumber < 1 || RecordNumber > Count() || DataIndex != 1 || !DepositionVectorsListText::ManualMode(DepositionVectorsListText::CurrentMode())) return;
  TDoubleFormat* format = DepositionVectorsListText::SequenceFormat(GetDataFormats(), DepositionVectorsListText::CurrentMode(), DataIndex);
  if (!format) return;
  double value;
  try {
    value = format->GetValue(Text);
  } catch (const EConvertError&) {
    return;  // the grid keeps the old value
  }
  Entry(RecordNumber - 1)->SetElevation(value);
}

bool TDepositionVectorsList::Contains(const TDepositionVector* Vector) const {
  for (int i = 0; i < Count(); ++i)
    if (Entry(i)->Vector() == Vector) return true;
  return false;
}

TDepositionVectorListData* TDepositionVectorsList::Add(TDepositionVector* Vector) {
  // Null passes the test, so several entries without a vector may be added. A nullptr answer means
  // the vector was already in the sequence. The test walks all entries; use AddVectorLists for
  // many vectors.
  if (CheckDuplicates && Vector && Contains(Vector)) return nullptr;
  return NewData(Vector);
}

TListListData* TDepositionVectorsList::Add(TObject* Data) {
  auto* vector = dynamic_cast<TDepositionVector*>(Data);
  // A null Data is accepted and makes an entry without a vector; an object of another type is
  // refused.
  if (Data && !vector) throw EVesk(QStringLiteral("The vector sequence holds deposition vectors only."));
  return Add(vector);
}

// One pass over the sequence, not one per vector: lists of thousands of
// vectors join and leave sequences of tens of thousands. A pass marks the
// vectors it asks about with a stamp of its own (TDepositionVector's
// FSequenceMark), so that whether a vector is among them is one read of the
// vector. Stamps are never 0 (a new vector's mark); they come round again
// after 2^32 passes.
uint32_t TDepositionVectorsList::NewMark() {
  // One counter serves all sequences, so a mark left by another sequence's pass is not mistaken
  // for this one's. A vector holds a single mark, so two passes over the same vectors must not
  // overlap.
  static std::atomic<uint32_t> last{0};
  // fetch_add gives the old value, so the first mark is 0 + 1 = 1. After 4294967295 the sum wraps
  // to 0 and the loop takes the next number, 1.
  uint32_t mark = last.fetch_add(1, std::memory_order_relaxed) + 1;
  while (mark == 0) mark = last.fetch_add(1, std::memory_order_relaxed) + 1;
  return mark;
}

void TDepositionVectorsList::AddVectorList(const TListDepositionVector& Vectors) { AddVectorLists({&Vectors}); }

// The list pointers must not be null here, whereas RemoveVectorLists skips null ones.
void TDepositionVectorsList::AddVectorLists(const std::vector<const TListDepositionVector*>& Lists) {
  // The new entries join the sequence together, as one by one they would.
  std::vector<std::unique_ptr<TData>> entries;
  size_t total = 0;
  for (const TListDepositionVector* vectors : Lists) total += static_cast<size_t>(vectors->Count());
  entries.reserve(total);
  const auto add = [&entries](TDepositionVector* Vector) {
    auto entry = std::make_unique<TDepositionVectorListData>();
    entry->SetVector(Vector);
    entries.push_back(std::move(entry));
  };
  if (!CheckDuplicates) {
    for (const TListDepositionVector* vectors : Lists)
      for (int i = 0; i < vectors->Count(); ++i) add(vectors->Vector(i));
  } else {
    // A vector already held, or met earlier among the lists, is not added
    // again: the held ones are marked, then each vector as it is added.
    bool any = false;
    for (const TListDepositionVector* vectors : Lists) any = any || vectors->Count() > 0;
    // With nothing to add, neither a mark nor a pass over the sequence is spent.
    if (!any) return;
    const uint32_t mark = NewMark();
    // If the sequence holds A and the lists bring A, B, B, then A is marked here and skipped
    // below, the first B is marked and added, and the second B is skipped.
    for (int i = 0; i < Count(); ++i)
      if (TDepositionVector* vector = Entry(i)->Vector()) vector->FSequenceMark = mark;
    for (const TListDepositionVector* vectors : Lists)
      for (int i = 0; i < vectors->Count(); ++i) {
        TDepositionVector* vector = vectors->Vector(i);
        // A null vector cannot carry a mark, so it is added each time it occurs.
        if (vector) {
          if (vector->FSequenceMark == mark) continue;
          vector->FSequenceMark = mark;
        }
        add(vector);
      }
  }
  TListData::AddRange(entries);
}

void TDepositionVectorsList::RemoveVector(const TDepositionVector* Vector) {
  if (!Vector) return;
  // Removes every entry of the vector, as there may be several where duplicates are not checked.
  // Null is ignored above; RemoveEmptyEntries takes out the entries without a vector.
  RemoveAll([this, Vector](int Index) { return Entry(Index)->Vector() == Vector; });
}

void TDepositionVectorsList::RemoveVectors(const TListDepositionVector* Vectors) { RemoveVectorLists({Vectors}); }

void TDepositionVectorsList::RemoveVectorLists(const std::vector<const TListDepositionVector*>& Lists) {
  if (Count() == 0) return;
  // The marks are written to and read from the vectors themselves, so call this while the vectors
  // still exist. Vectors outside the sequence are marked too, without effect.
  const uint32_t mark = NewMark();
  bool any = false;
  for (const TListDepositionVector* vectors : Lists)
    if (vectors)
      for (int i = 0; i < vectors->Count(); ++i)
        if (TDepositionVector* vector = vectors->Vector(i)) {
          vector->FSequenceMark = mark;
          any = true;
        }
  if (!any) return;
  RemoveAll([this, mark](int Index) {
    const TDepositionVector* vector = Entry(Index)->Vector();
    // Entries without a vector stay in the sequence.
    return vector && vector->FSequenceMark == mark;
  });
}

void TDepositionVectorsList::RemoveEmptyEntries() {
  RemoveAll([this](int Index) { return Entry(Index)->Vector() == nullptr; });
}

bool TDepositionVectorsList::Sequential() const {
  try {
    for (int i = 0; i < Count(); ++i) {
      const TDepositionVector* vector = Entry(i)->Vector();
      // Orders must be exactly 1, 2, 3 and so on in entry order: 1, 2, 2.5 fails, and so does an
      // entry without a vector. An empty sequence passes. Whole numbers up to 16777216 are exact
      // in a Single, so plain comparison serves.
      if (!vector || vector->Order() != static_cast<float>(i + 1)) return false;
    }
    return true;
  } catch (...) {
    // An exception while reading the entries counts as not sequential and does not reach the
    // caller.
    return false;
  }
}

bool TDepositionVectorsList::MultiMaterial() const {
  const TMaterial* first = nullptr;
  // A separate flag is needed because the first vector's material may itself be null. Materials
  // are compared by address, and null differs from any material.
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    const TDepositionVector* vector = Entry(i)->Vector();
    if (!vector) continue;
    if (!any) {
      first = vector->Material();
      any = true;
    } else if (vector->Material() != first) {
      return true;
    }
  }
  return false;
}

float TDepositionVectorsList::MaxOrder() const {
  float maximum = 0;
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (const TDepositionVector* vector = Entry(i)->Vector()) {
      // The first vector's order replaces the initial 0, so orders -3 and -1 give -1. Without
      // vectors the answer is 0.
      maximum = any ? std::max(maximum, vector->Order()) : vector->Order();
      any = true;
    }
  return maximum;
}

void TDepositionVectorsList::StreamData(const std::vector<TListDepositionVector*>& Vectors, TModeRW Action,
                                        TFileVersion Version, TStream& Stream) {
  // Switched on when writing as well as reading, whatever the constructor was given.
  CheckDuplicates = true;
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (int i = 0; i < Count(); ++i) Entry(i)->StreamData(Vectors, rwWrite, Version, Stream);
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream.ReadAs<int32_t>();
  // 16 is the size of one stored entry: 8 bytes of elevation plus 4 each for list index and record
  // number. It must follow the entry's StreamData.
  CheckStoredCount(Stream, count, 16, QStringLiteral("sequence entry"));
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<TDepositionVectorListData>();
    entry->StreamData(Vectors, rwRead, Version, Stream);
    // Entries read are appended to those already held, without the Contains test of this class's
    // Add.
    TListData::Add(std::move(entry));
  }
}

// --- Pond control ------------------------------------------------------------------------

bool VectorListsHaveValidRaiseElevation(const std::vector<TListDepositionVector*>& Lists) {
  for (const TListDepositionVector* list : Lists)
    if (list && list->ValidRaiseElevation()) return true;
  return false;
}

double MeanRaiseElevationOfVectorLists(const std::vector<TListDepositionVector*>& Lists) {
  // One list with a valid raise elevation is enough; the others are passed over below.
  if (!VectorListsHaveValidRaiseElevation(Lists)) return DepositionVectorsListText::kNaN;
  double sum = 0;
  int count = 0;
  for (const TListDepositionVector* list : Lists) {
    if (!list || !list->ValidRaiseElevation()) continue;
    for (int i = 0; i < list->Count(); ++i) {
      const TDepositionVector* v = list->Vector(i);
      // Counts vectors that are depositing or have stopped at their maximum, and of these only the
      // ones raised above their minimum. Each vector weighs the same whatever its list: 10 and 20
      // in one list and 30 in another give 60 / 3 = 20, not the 22.5 of averaging the list means.
      if ((v->DepositionActive() || v->Status == vsMaxElev) &&
          v->RaiseElevation() > static_cast<double>(v->MinElevation())) {
        sum += v->RaiseElevation();
        ++count;
      }
    }
  }
  // A valid list may still hold no vector that counts, and the mean is then NaN.
  return count > 0 ? sum / count : DepositionVectorsListText::kNaN;
}

double MaxRaiseElevationOfVectorLists(const std::vector<TListDepositionVector*>& Lists) {
  if (!VectorListsHaveValidRaiseElevation(Lists)) return DepositionVectorsListText::kNaN;
  // The test above ensures that at least one list is compared with this starting value. The vector
  // tests of the mean are not applied here: each list's own maximum is taken as it is.
  double maximum = -std::numeric_limits<double>::infinity();
  for (const TListDepositionVector* list : Lists)
    if (list && list->ValidRaiseElevation()) maximum = std::max(maximum, list->MaxRaiseElevation());
  return maximum;
}

double MinRaiseElevationOfVectorLists(const std::vector<TListDepositionVector*>& Lists) {
  if (!VectorListsHaveValidRaiseElevation(Lists)) return DepositionVectorsListText::kNaN;
  // Mirrors the maximum, starting from plus infinity. Callers must allow for NaN when no list is
  // valid, since comparisons with NaN are false.
  double minimum = std::numeric_limits<double>::infinity();
  for (const TListDepositionVector* list : Lists)
    if (list && list->ValidRaiseElevation()) minimum = std::min(minimum, list->MinRaiseElevation());
  return minimum;
}
