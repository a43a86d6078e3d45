/*
 * Keeps the table of raise elevations and converts between lift numbers and elevations. A record
 * is a row of elevations; each neighbouring pair bounds an interval that is divided into lifts.
 * The lift counts are held once, in the table's Intervals, and the records point at them, so
 * changing one count moves the lifts of the whole table. A table with n elevation columns goes
 * with n - 1 lift counts, which SetIntervalCount and reading keep in step. Records may be named by
 * lines, paths and nodes elsewhere, so deletion by import is refused while they are used, and
 * OnDelete is told before records are freed.
 */
#include "deposition/inputs/RaiseElev.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Exceptions.h"
#include "core/ImportData.h"
#include "core/Platform.h"
#include "core/ListTextHelpers.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "deposition/inputs/FormatRaiseElev.h"
#include "deposition/inputs/RaiseElevUndo.h"
#include "geometry/DataNavigate.h"

namespace RaiseElevText {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The data type of the raise elevation page, for the validation messages.
constexpr int kRaiseElevDataType = 500;
// The first file versions that hold the elevation bands and the two trailing bytes. Reading and
// writing test the same constants; if one side changed alone, everything after that point in the
// stream would be read out of place.
constexpr TFileVersion kBandsStored = TFileVersion::Create(1, 23);
constexpr TFileVersion kReservedBytes = TFileVersion::Create(1, 2);

// An integer result of Double arithmetic: NaN gives Fallback, values beyond
// the integers their bound.
int ToInt(double Value, int Fallback) {
  // NaN must be caught first: it fails both comparisons below, and casting it, or a value outside
  // the int range, is undefined behaviour.
  if (std::isnan(Value)) return Fallback;
  if (Value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (Value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(Value);
}

}  // namespace RaiseElevText

// --- Lift counts ------------------------------------------------------------------

QString TRaiseIntervals::GetDataHeading(int) const { return QStringLiteral("Raise Increments"); }

// Record counts from 1 here and in EdtToValue, while Items counts from 0.
QString TRaiseIntervals::EdtToString(int Record, int) {
  if (Record < 1 || Record > Count()) return QString();
  return QString::number(Items(Record - 1));
}

void TRaiseIntervals::EdtToValue(int Record, int, const QString& Text) {
  if (Record < 1 || Record > Count()) return;
  bool ok = false;
  // The text is parsed before the count is touched, so a bad entry leaves the old value. Zero and
  // negative numbers are accepted here; the table's Verify reports them.
  const int value = Text.trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
  Items(Record - 1) = value;
}

bool TRaiseIntervals::Insert(int Index) {
  // An inserted count starts at 10 and does not look at the table's DefaultData.Intervals.
  TListEdit<int32_t>::Insert(Index, 10);
  return true;
}

bool TRaiseIntervals::InsertRecord(int) { return false; }

int TRaiseIntervals::LiftEndIndex() const {
  // Summed in 64 bits and then clamped, because damaged or huge counts could overflow an int.
  // Counts 10 and 5 give 15, the lift number at which RaiseElevation reaches the top elevation.
  int64_t sum = 0;
  for (int32_t count : *this) sum += count;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TRaiseIntervals::SetDefault(int Value) {
  for (int32_t& count : *this) count = Value;
}

void TRaiseIntervals::ReadData(TStream& Stream) {
  const auto count = Stream.ReadAs<int32_t>();
  // The count comes from the stream, so it is checked before it sizes the vector below.
  CheckStoredCount(Stream, count, sizeof(int32_t), QStringLiteral("raise increment"));
  std::vector<int32_t> counts(static_cast<size_t>(count));
  if (count > 0) Stream.ReadBuffer(counts.data(), static_cast<int64_t>(count) * sizeof(int32_t));
  // The old counts go only after the whole block has been read, so a read that throws leaves them
  // as they were.
  Clear();
  for (int32_t value : counts) Add(value);
}

void TRaiseIntervals::WriteData(TStream& Stream) const {
  Stream.WriteValue(static_cast<int32_t>(Count()));
  for (int32_t value : *this) Stream.WriteValue(value);
}

// --- A record ---------------------------------------------------------------------

TRaiseElev::TRaiseElev(bool AInterpolated, int AIntervalCount)
    : Elevations(static_cast<size_t>(std::max(AIntervalCount, 0)), 0.0), Interpolated(AInterpolated) {}

void TRaiseElev::SetMinElevation(double Value) {
  if (!Elevations.empty()) Elevations.front() = Value;
}

// Unlike SetMinElevation, which does nothing on an empty record, this one adds an entry. With a
// single entry both setters write the same value.
void TRaiseElev::SetMaxElevation(double Value) {
  if (Elevations.empty())
    Elevations.push_back(Value);
  else
    Elevations.back() = Value;
}

void TRaiseElev::SetElevationsCount(int Value) {
  Value = std::max(Value, 0);
  if (static_cast<int>(Elevations.size()) == Value) return;
  // Growing repeats the last elevation so that the row does not fall: 1, 5 widened to four columns
  // becomes 1, 5, 5, 5. An empty row is filled with 0.
  const double last = Elevations.empty() ? 0 : Elevations.back();
  Elevations.resize(static_cast<size_t>(Value), last);
}

void TRaiseElev::DeleteData(int Index) {
  if (Index < 1 || Index > static_cast<int>(Elevations.size())) return;
  Elevations.erase(Elevations.begin() + (Index - 1));
}

// Index counts from 1, as in DeleteData. The value at Index is doubled, which keeps the order
// intact: 1, 5, 9 with Index 2 becomes 1, 5, 5, 9.
void TRaiseElev::InsertElev(int Index) {
  if (Index < 1 || Index > static_cast<int>(Elevations.size())) return;
  const double value = Elevations[static_cast<size_t>(Index - 1)];
  Elevations.insert(Elevations.begin() + (Index - 1), value);
}

// Answers 0 for a missing interval, which the lift calculations treat as an interval without
// lifts.
int TRaiseElev::LiftCount(int k) const {
  if (!Intervals || k < 0 || k >= Intervals->Count()) return 0;
  return Intervals->Items(k);
}

// Adds up the counts until the sum passes Lift, so a lift on a boundary belongs to the interval
// above: with counts 10 and 5, lift 9 is in interval 0 and lift 10 in interval 1. An interval with
// no lifts is stepped over. Lifts past the end stay in the last interval, which RaiseElevation
// then extends in a straight line.
int TRaiseElev::IntervalIndex(int Lift) const {
  const int m = Intervals ? Intervals->Count() : 0;
  if (m == 0) return 0;
  int64_t sum = 0;
  for (int k = 0; k < m; ++k) {
    sum += Intervals->Items(k);
    if (sum > Lift) return k;
  }
  return m - 1;
}

int TRaiseElev::LiftCountBefore(int k) const {
  int64_t sum = 0;
  for (int i = 0; i < k; ++i) sum += LiftCount(i);
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double TRaiseElev::RaiseElevation(int Lift) const {
  if (!Intervals || Intervals->Count() == 0) return RaiseElevText::kNaN;
  const int k = IntervalIndex(Lift);
  const int count = LiftCount(k);
  // A record can hold fewer elevations than the counts need, and a count of 0 would divide by
  // zero; both give NaN.
  if (count <= 0 || k + 1 >= static_cast<int>(Elevations.size())) return RaiseElevText::kNaN;
  const double low = Elevations[static_cast<size_t>(k)], high = Elevations[static_cast<size_t>(k + 1)];
  const double before = LiftCountBefore(k);
  // Elevations 100, 110, 120 with counts 10 and 5: lift 12 lies in interval 1 with 10 lifts before
  // it, so the result is 110 + 10 * 2 / 5 = 114.
  return low + (high - low) * (static_cast<double>(Lift) - before) / count;
}

// The reverse of RaiseElevation, rounded up to the first lift at or above Elevation. With
// elevations 100, 110, 120 and counts 10 and 5, 113 lies in the second interval with a step of 2,
// so 10 + 3 / 2 = 11.5 becomes lift 12. Elevations outside the row are measured along the first or
// last interval and can give a lift below 0 or past the end.
int TRaiseElev::RaiseIndex(double Elevation) const {
  const int n = static_cast<int>(Elevations.size());
  if (n < 2 || !Intervals) return 0;
  int i = 1;
  while (Elevation > Elevations[static_cast<size_t>(i)] && i < n - 1) ++i;
  const int k = i - 1;
  const int before = LiftCountBefore(k);
  const int count = LiftCount(k);
  if (count <= 0) return before;
  const double low = Elevations[static_cast<size_t>(k)];
  const double step = (Elevations[static_cast<size_t>(i)] - low) / count;
  // Two equal elevations make the step 0. The division then gives NaN, answered with the lifts
  // before the interval, or an infinity, which ToInt cuts to an int bound.
  return RaiseElevText::ToInt(std::ceil(before + (Elevation - low) / step), before);
}

// A record without bands accepts any elevation.
bool TRaiseElev::ElevationValid(float Elevation) const {
  return ElevationsMinMax.Count() == 0 || ElevationsMinMax.ElevationValid(Elevation);
}

int TRaiseElev::TableIntervalCount() const {
  // Inside a table the table's width counts, even if this record's own row is shorter or longer.
  if (const auto* table = dynamic_cast<const TListRaiseElev*>(Parent())) return table->IntervalCount();
  return static_cast<int>(Elevations.size());
}

// Makes a record part of the way from StartData to EndData. A new record, marked Interpolated,
// comes back only when both are given and differ; otherwise the result is one of the arguments or
// nullptr, so a caller must tell these apart before freeing it.
TRaiseElev* TRaiseElev::InterpolateRaiseElev(double Ratio, TRaiseElev* StartData, TRaiseElev* EndData) {
  if (!StartData || !EndData) return EndData;
  if (StartData == EndData) return StartData;
  auto* result = new TRaiseElev(true, StartData->TableIntervalCount());
  // A column missing from either record becomes NaN in the result instead of reading past the end.
  const auto at = [](const TRaiseElev* Data, size_t i) {
    return i < Data->Elevations.size() ? Data->Elevations[i] : RaiseElevText::kNaN;
  };
  for (size_t i = 0; i < result->Elevations.size(); ++i) {
    const double start = at(StartData, i), end = at(EndData, i);
    result->Elevations[i] = start + (end - start) * Ratio;
  }
  // Bands of both records are carried over, each moved from its own side: at Ratio 0.25 the
  // start's bands go a quarter of the way to the end, and the end's bands three quarters of the
  // way to the start.
  result->ElevationsMinMax.AddElevationsArray(StartData->InterpolateElevationsMinMax(static_cast<float>(Ratio), EndData));
  result->ElevationsMinMax.AddElevationsArray(
      EndData->InterpolateElevationsMinMax(static_cast<float>(1 - Ratio), StartData));
  // Borrowed from the start record and not copied, so the new record must not outlive the lift
  // counts it points at.
  result->Intervals = StartData->Intervals;
  return result;
}

std::vector<TArrayDouble> TRaiseElev::InterpolateElevationsMinMax(float Ratio, const TRaiseElev* EndData) const {
  std::vector<TArrayDouble> rows;
  rows.reserve(static_cast<size_t>(ElevationsMinMax.Count()));
  for (const TArrayDouble& band : ElevationsMinMax) {
    TArrayDouble row(band.size());
    for (size_t j = 0; j < band.size(); ++j) row[j] = InterpolateValue(Ratio, static_cast<float>(band[j]), EndData);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Finds where Value sits between this record's lowest and highest elevation, takes the same place
// in EndData, and moves Ratio of the way there. For a range of 100 to 120, Value 105 is a quarter
// up; in 200 to 240 that is 210, and Ratio 0.5 gives 157.5.
float TRaiseElev::InterpolateValue(float Ratio, float Value, const TRaiseElev* EndData) const {
  if (!EndData || EndData == this) return Value;
  const float low = static_cast<float>(MinElevation()), high = static_cast<float>(MaxElevation());
  // A record whose ends are equal has no relative position, so the middle is taken and the
  // division by zero avoided.
  const float t = SameValue(MinElevation(), MaxElevation()) ? 0.5f : (Value - low) / (high - low);
  const float endLow = static_cast<float>(EndData->MinElevation());
  const float endHigh = static_cast<float>(EndData->MaxElevation());
  const float target = endLow + t * (endHigh - endLow);
  return Value + Ratio * (target - Value);
}

QString TRaiseElev::GetText() const {
  QStringList texts;
  for (double e : Elevations) texts << FloatToStr(e);
  return texts.join(QLatin1Char('\t'));
}

QString TRaiseElev::CSVText() const {
  QStringList texts;
  for (double e : Elevations) texts << FloatToStr(e);
  return texts.join(CSVSeparator());
}

QStringList TRaiseElev::PrintText() const {
  QStringList cells;
  for (double e : Elevations) cells << FormatFloat(QStringLiteral("#,##0.000"), e);
  return cells;
}

// Only the elevations go over. The target keeps its own bands and its own pointer to the lift
// counts, which belongs to the table it is in.
void TRaiseElev::AssignTo(IData* Data) {
  // The copy goes onto Data, as every item's AssignTo does: the list's
  // AssignTo and Clone hand each new item to the item they copy.
  if (auto* target = dynamic_cast<TRaiseElev*>(Data)) target->Elevations = Elevations;
}

TUndoPtr TRaiseElev::ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) {
  // The base call makes the undo, so it has to run before the loop overwrites the elevations.
  TUndoPtr undo = TDataVisual::ClipboardPaste(GetUndo, Text, OnUndo);
  for (double& elevation : Elevations) {
    const double value = ExtractFloat(Text);
    // The first piece that is not a number ends the paste and the remaining columns keep their
    // values. The loop runs over the existing columns, so pasting never widens the record.
    if (std::isnan(value)) break;
    elevation = value;
  }
  ElevationChanged = true;
  return undo;
}

TUndoPtr TRaiseElev::GetUndoPaste(const TOnUndo& OnUndo) { return std::make_shared<TUndoRaiseElevPaste>(this, OnUndo); }

// UndoAction is the column here, counted from 0; a column the record lacks gets no undo.
IUndoPtr TRaiseElev::GetUndo(int UndoAction, const TOnUndo&) {
  if (UndoAction < 0 || UndoAction >= static_cast<int>(Elevations.size())) return nullptr;
  return std::make_shared<TUndoRaiseElev>(UndoAction, this);
}

// Stops at the first problem. Equal neighbours are accepted as long as the row rises overall: 1,
// 5, 5, 9 passes, while 5, 5 fails because first and last are the same. A record of fewer than two
// elevations passes.
int TRaiseElev::Verify(TVerifyNode& RootNode) const {
  const int n = static_cast<int>(Elevations.size());
  for (int i = 0; i + 1 < n; ++i) {
    if (Elevations.front() == Elevations.back() ||
        Elevations[static_cast<size_t>(i)] > Elevations[static_cast<size_t>(i + 1)]) {
      TVerifyNode& node = RootNode.AddChild(QStringLiteral("Raise elevations must increase"));
      node.SetImages(VerifyImageError);
      // The record's row of the raise page.
      node.Data = std::make_shared<TDataNavigate>(DataIndex(), -1, RaiseElevText::kRaiseElevDataType);
      return VerifyImageError;
    }
  }
  return VerifyImageValid;
}

void TRaiseElev::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action == rwWrite) {
    StreamDoubleArray(Elevations, rwWrite, Stream);
    Stream.WriteValue(ElevationChanged);
    if (Version >= RaiseElevText::kBandsStored) ElevationsMinMax.StreamData(rwWrite, Stream);
    return;
  }
  if (Action != rwRead) return;
  // Everything is read into locals first, so a stream that fails halfway leaves the record
  // unchanged.
  std::vector<double> elevations;
  StreamDoubleArray(elevations, rwRead, Stream);
  // Read as a byte and compared with 0, since loading an odd byte such as 7 straight into a bool
  // would be undefined behaviour.
  const bool changed = Stream.ReadAs<uint8_t>() != 0;
  TElevationsMinMax bands;
  if (Version >= RaiseElevText::kBandsStored) bands.StreamData(rwRead, Stream);
  Elevations = std::move(elevations);
  ElevationChanged = changed;
  ElevationsMinMax.Initialise();
  ElevationsMinMax.AddElevationsArray(bands.ToVector());
}

// --- The table ----------------------------------------------------------------------

TListRaiseElev::TListRaiseElev() : Intervals(std::make_unique<TRaiseIntervals>()) {
  // A new table starts with one interval holding the default number of lifts.
  Intervals->Add(DefaultData.Intervals);
}

TListRaiseElev::~TListRaiseElev() {
  // The records go before the lift counts they point at; whoever listened
  // for leaving records may be gone already.
  SetOnDelete(nullptr);
  // C++ destroys this class's members before its base class, so records left to the base would
  // still point at Intervals after it was gone.
  RemoveAll(nullptr);
}

const QString TListRaiseElev::UsedRaisesText = QStringLiteral(
    "The selected Raise Elevations are being used and cannot be deleted.\n"
    "Please check the following data types:\n - Deposition Lines\n - Deposition Paths\n - Deposition Nodes");

bool TListRaiseElev::AnyRaiseElevUsed() const {
  // Without a callback no record counts as used, and deletion is not held back.
  if (!FRaiseElevUsed) return false;
  for (int i = 0; i < Count(); ++i)
    if (FRaiseElevUsed(Record(i))) return true;
  return false;
}

int TListRaiseElev::DataImportAction() {
  const int action = TListDataEdit::DataImportAction();
  // Warns while the import can still be called off. ImportData repeats the test on the action it
  // is given and throws, as that action need not have come from here.
  if ((action == ImportActionDeleteWithUndo || action == ImportActionDeleteWithoutUndo) && AnyRaiseElevUsed()) {
    MessageDlg(UsedRaisesText, mtWarning, {mbOK});
    return ImportActionCancel;
  }
  return action;
}

TUndoPtr TListRaiseElev::ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo,
                                    const IUpdateUIPtr& UpdateUI, TUndoRedo* UndoRedo) {
  // The lines, paths and points would go on naming freed records.
  if ((ImportAction == ImportActionDeleteWithUndo || ImportAction == ImportActionDeleteWithoutUndo) &&
      AnyRaiseElevUsed())
    throw EVesk(UsedRaisesText);
  return TListDataEdit::ImportData(ImportAction, Import, OnUndo, UpdateUI, UndoRedo);
}

void TListRaiseElev::RemoveAll(const TIndexValid& Valid) {
  // The base frees without telling OnDelete; vectors may name the records.
  if (const auto& leaving = OnDelete())
    for (int i = Count() - 1; i >= 0; --i)
      if (!Valid || Valid(i)) leaving(Record(i));
  TListDataEdit::RemoveAll(Valid);
}

std::unique_ptr<TListData> TListRaiseElev::NewList() const { return std::make_unique<TListRaiseElev>(); }

std::unique_ptr<TData> TListRaiseElev::NewData() {
  // A record about to be read takes its stored length: it is not first made
  // as wide as the table (a damaged file could ask for millions of columns
  // per record).
  auto record = std::make_unique<TRaiseElev>(false, StreamingData() ? 0 : FIntervalCount);
  record->SetMinElevation(DefaultData.MinElevation);
  // While reading, the row is still empty: the minimum above is dropped and this adds a single
  // entry, which the record's StreamData then replaces.
  record->SetMaxElevation(DefaultData.MaxElevation);
  return record;
}

// Gives a record entering the table its borrowed pointer to the lift counts. Reading a file
// refills the same Intervals object instead of making a new one, so these pointers stay good.
void TListRaiseElev::DataEntered(TData* Data) {
  if (auto* record = dynamic_cast<TRaiseElev*>(Data)) record->Intervals = Intervals.get();
}

void TListRaiseElev::InitialiseDataFormats() { SetDataFormats(std::make_unique<TFormatRaiseElev>(this)); }

// The unchecked cast holds because InitialiseDataFormats and StreamData both install a
// TFormatRaiseElev; installing another class would break it.
TFormatRaiseElev* TListRaiseElev::Formats() { return static_cast<TFormatRaiseElev*>(GetDataFormats()); }

// Edits to a record set only its own ElevationChanged, so the table's flag alone would miss them.
// SetDataChanged writes both levels for the same reason: clearing just the table would leave it
// reporting changes.
bool TListRaiseElev::GetDataChanged() const {
  if (TListDataEdit::GetDataChanged()) return true;
  for (int i = 0; i < Count(); ++i)
    if (Record(i)->ElevationChanged) return true;
  return false;
}

void TListRaiseElev::SetDataChanged(bool Value) {
  TListDataEdit::SetDataChanged(Value);
  for (int i = 0; i < Count(); ++i) Record(i)->ElevationChanged = Value;
}

QStringList TListRaiseElev::DataHeadings() const {
  QStringList headings;
  for (int i = 0; i < FIntervalCount; ++i) headings << GetColHeading(i);
  return headings;
}

QString TListRaiseElev::GetColHeading(int Col) const { return QStringLiteral("El. ") + QString::number(Col + 1); }

QString TListRaiseElev::FieldToString(int Record, int Field) {
  if (Record < 1 || Record > Count() || Field < 0) return QString();
  // The parameter Record hides the method of that name, hence this->. Record counts from 1 and
  // Field from 0.
  const TRaiseElev* record = this->Record(Record - 1);
  if (Field >= static_cast<int>(record->Elevations.size())) return QString();
  return Formats()->RaiseElev().GetString(record->Elevations[static_cast<size_t>(Field)]);
}

void TListRaiseElev::StringToField(int Record, int Field, const QString& Text) {
  if (Record < 1 || Field < 0) return;
  // Converted before GetAdd, so if the conversion throws, no record has been added for it.
  const double value = Formats()->RaiseElev().GetValue(Text);
  auto* record = static_cast<TRaiseElev*>(GetAdd(Record));
  // Typing beyond the end of a short row widens it, and the columns in between take its last
  // elevation.
  if (Field >= static_cast<int>(record->Elevations.size())) record->SetElevationsCount(Field + 1);
  record->Elevations[static_cast<size_t>(Field)] = value;
  record->ElevationChanged = true;
}

// The stored order is lift counts, defaults, the records, then two bytes. Both branches must keep
// the same order and the same version test, as nothing in the stream marks the parts.
void TListRaiseElev::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action == rwWrite) {
    Intervals->WriteData(Stream);
    Stream.WriteValue(DefaultData.Intervals);
    Stream.WriteValue(DefaultData.MinElevation);
    Stream.WriteValue(DefaultData.MaxElevation);
    TListDataEdit::StreamData(Action, Version, Stream, UpdateUI);
    if (Version >= RaiseElevText::kReservedBytes) {
      Stream.WriteValue(uint8_t{0});
      Stream.WriteValue(uint8_t{0});
    }
    return;
  }
  if (Action != rwRead) return;
  Intervals->ReadData(Stream);
  // The column count is not stored but derived: 3 lift counts mean 4 elevations.
  FIntervalCount = Intervals->Count() + 1;
  Stream.ReadValue(DefaultData.Intervals);
  Stream.ReadValue(DefaultData.MinElevation);
  Stream.ReadValue(DefaultData.MaxElevation);
  // The stored formats follow the column count just read (one per column in
  // older files).
  SetDataFormats(std::make_unique<TFormatRaiseElev>(this));
  RemoveAll(nullptr);
  TListDataEdit::StreamData(Action, Version, Stream, UpdateUI);
  if (Version >= RaiseElevText::kReservedBytes) {
    // Read and dropped, only to leave the stream at the end of the table's data.
    Stream.ReadAs<uint8_t>();
    Stream.ReadAs<uint8_t>();
  }
}

// Value is the number of elevation columns, one more than the number of lift counts, so below 2
// there would be no interval and the call is ignored. Going from 3 columns with counts 10 and 5 to
// 5 columns gives 10, 5 and twice the default. Going down cuts columns off the end, so the top
// elevation of each record becomes an earlier one.
void TListRaiseElev::SetIntervalCount(int Value) {
  if (Value < 2 || Value == FIntervalCount) return;
  FIntervalCount = Value;
  // Lift counts kept from before stay as they are; new ones take the default.
  const int kept = std::min(Intervals->Count(), Value - 1);
  Intervals->SetCount(Value - 1);
  for (int k = kept; k < Value - 1; ++k) Intervals->Items(k) = DefaultData.Intervals;
  for (int i = 0; i < Count(); ++i) Record(i)->SetElevationsCount(Value);
  SetDataChanged(true);
}

// Takes out the lift count alone, with Index from 0. The elevations of the records and
// FIntervalCount are not touched here.
bool TListRaiseElev::DeleteIntervalData(int Index) {
  if (Index < 0 || Index >= Intervals->Count()) return false;
  Intervals->Delete(Index);
  return true;
}

double TListRaiseElev::MinElevation() const {
  if (Count() == 0) return 0;
  // Starts from the first record and not from 0, which would win wrongly when all elevations are
  // above 0. MaxElevation does the same for tables below 0.
  double result = Record(0)->MinElevation();
  for (int i = 1; i < Count(); ++i) result = std::min(result, Record(i)->MinElevation());
  return result;
}

double TListRaiseElev::MaxElevation() const {
  if (Count() == 0) return 0;
  double result = Record(0)->MaxElevation();
  for (int i = 1; i < Count(); ++i) result = std::max(result, Record(i)->MaxElevation());
  return result;
}

// Lifts the top of every record to the highest one: tops 110, 120 and 115 all become 120. The old
// tops are kept by position, so records must not be added, removed or reordered before
// RestoreMaxElevations. A second call before that would save the levelled tops over the original
// ones.
void TListRaiseElev::SetMaxElevations() {
  if (Count() == 0) return;
  FMaxElevations.clear();
  for (int i = 0; i < Count(); ++i) FMaxElevations.push_back(Record(i)->MaxElevation());
  const double highest = *std::max_element(FMaxElevations.begin(), FMaxElevations.end());
  for (int i = 0; i < Count(); ++i) Record(i)->SetMaxElevation(highest);
}

void TListRaiseElev::RestoreMaxElevations() {
  // Limited to the shorter of the two lists, so a changed number of records cannot index past the
  // saved tops. They are cleared afterwards, which makes a second restore do nothing.
  const int n = std::min(Count(), static_cast<int>(FMaxElevations.size()));
  for (int i = 0; i < n; ++i) Record(i)->SetMaxElevation(FMaxElevations[static_cast<size_t>(i)]);
  FMaxElevations.clear();
}

// Builds the result tree under one root and answers the worst severity found, which also becomes
// the root's image. An empty table is an error by itself and ends the check.
int TListRaiseElev::Verify(const TVerifyRaiseElev& VerifyRaiseElev, TVerifyNode& TreeNodes) {
  TVerifyNode& root = TreeNodes.AddChild(QStringLiteral("Raise Elevations"));
  int result = VerifyImageValid;
  if (Count() == 0) {
    root.AddChild(QStringLiteral("Raise Elevations are required")).SetImages(VerifyImageError);
    root.SetImages(VerifyImageError);
    return VerifyImageError;
  }
  // A lift count of 0 or below leaves its interval without lifts: no lift
  // elevation can be found in it.
  for (int k = 0; k < Intervals->Count(); ++k) {
    if (Intervals->Items(k) > 0) continue;
    TVerifyNode& node = root.AddChild(QStringLiteral("Raise increments must be greater than zero"));
    node.SetImages(VerifyImageError);
    node.Data = std::make_shared<TDataNavigate>(-1, -1, RaiseElevText::kRaiseElevDataType);
    result = VerifyImageError;
    // One message is enough, as it concerns the shared lift counts and not a single record.
    break;
  }
  for (int i = 0; i < Count(); ++i) {
    TRaiseElev* record = Record(i);
    // Records turned down by the filter get no node, but numbering follows the table row: if row 1
    // is skipped, the next is still shown as 2.
    if (VerifyRaiseElev && !VerifyRaiseElev(record)) continue;
    TVerifyNode& child = root.AddChild(QStringLiteral("Raise Elevations ") + QString::number(i + 1));
    const int severity = record->Verify(child);
    child.SetImages(severity);
    result = std::max(result, severity);
  }
  root.SetImages(result);
  return result;
}
