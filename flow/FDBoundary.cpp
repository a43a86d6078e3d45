/*
 * Finds the boundary record that applies at a model time, and edits, streams and creates the lists
 * that hold such records. A type code links the parts: the type dialog answers one, AddNew accepts
 * only known ones, and ReadDataArray reads one ahead of each stored list to pick its class through
 * CreateList. The installed type dialog is a single function shared by the whole program.
 */
#include "flow/FDBoundary.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/Exceptions.h"
#include "core/FormatData.h"
#include "core/Stream.h"

namespace FDBoundary {

// The static is local to the function, so it is built at first use, whichever file installs a
// dialog first.
TBoundaryTypeDialog& InstalledBoundaryTypeDialog() {
  static TBoundaryTypeDialog dialog;
  return dialog;
}

// A range test, which holds only while the codes from swbFlux to swbSuperCritical have no gaps;
// CreateList needs a case for each.
bool KnownBoundaryType(int Type) { return Type >= swbFlux && Type <= swbSuperCritical; }

}  // namespace FDBoundary

// ---------------------------------------------------------------------------
// Time windows

QString TTimeStartEnd::GetDataHeading(int Col) const {
  switch (Col) {
    case 0: return QStringLiteral("Start Time");
    case 1: return QStringLiteral("End Time");
    default: return TListArrayDouble::GetDataHeading(Col);
  }
}

bool TTimeStartEnd::Valid(float Time) const {
  if (Count() == 0) return true;
  const double t = Time;
  // Windows (0, 10) and (20, 30) hold 10 and 20 but not 15. Windows may overlap or be unsorted, as
  // one match is enough.
  for (const TArrayDouble& row : *this)
    if (row.size() >= 2 && row[0] <= t && t <= row[1]) return true;
  return false;
}

// ---------------------------------------------------------------------------
// TListFDBoundary

TSWBoundary* TListFDBoundary::Active(float Time) const {
  // Every row a list holds was made by its NewData: a record of its type.
  for (int i = 0; i < Count(); ++i)
    if (static_cast<const TSWBoundary*>(Items(i))->Valid(Time)) return static_cast<TSWBoundary*>(Items(0));
  return nullptr;
}

TSWBoundary* TListFDBoundary::GetBoundary(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return dynamic_cast<TSWBoundary*>(Items(Index));
}

// NaN compares false with any distance, so a test for a smaller one never picks it.
float TListFDBoundary::ClosestDistance(const TCoOrd&) { return std::numeric_limits<float>::quiet_NaN(); }

QString TListFDBoundary::FieldToString(int Record, int Field) {
  // Record counts from 1 and GetBoundary from 0; Record 0 becomes -1 and gives nullptr.
  const TSWBoundary* row = GetBoundary(Record - 1);
  TFormatData* formats = GetDataFormats();
  const TDoubleFormat* format = formats ? formats->GetFormatDouble(Field) : nullptr;
  if (!row || !format) return QString();
  return format->GetString(row->GetValue(Field));
}

void TListFDBoundary::StringToField(int Record, int Field, const QString& Text) {
  TFormatData* formats = GetDataFormats();
  const TDoubleFormat* format = formats ? formats->GetFormatDouble(Field) : nullptr;
  if (!format || Record < 1) return;
  const double value = format->GetValue(Text);
  if (auto* row = dynamic_cast<TSWBoundary*>(GetAdd(Record))) row->SetValue(Field, value);
}

void TListFDBoundary::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                 const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  if (Action == rwRead) {
    // A new list holds a row of its own, which the stored rows replace.
    RemoveAll(nullptr);
    TimeLimits.Initialise();
  }
  // Rows first, then windows, for reading and writing alike; swapping the two would make stored
  // files unreadable.
  TListDataVisualEdit::StreamData(Action, Version, Stream, UpdateUI);
  TimeLimits.StreamData(Action, Stream);
}

int TListFDBoundary::ReadData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (MinStoredItemSize() == 0) {
    const int64_t start = Stream.Position();
    const auto count = Stream.ReadAs<int32_t>();
    // The count is only peeked at: the position goes back so that the base class reads it again as
    // part of the list.
    Stream.SetPosition(start);
    if (count > MaxRowsWithoutValues)
      throw EReadError(QStringLiteral("The data is corrupt: a %1 list cannot hold %2 rows.").arg(Descriptor()).arg(count));
  }
  return TListDataVisualEdit::ReadData(Version, Stream, UpdateUI);
}

void TListFDBoundary::AssignTo(TListData& DataList) {
  TListDataVisualEdit::AssignTo(DataList);
  if (auto* boundaries = dynamic_cast<TListFDBoundary*>(&DataList)) {
    // Emptied first, because Add appends and the target may hold windows of its own.
    boundaries->TimeLimits.Initialise();
    for (const TArrayDouble& row : TimeLimits) boundaries->TimeLimits.Add(row);
  }
}

// ---------------------------------------------------------------------------
// TListFDBoundaryTime

TSWBoundary* TListFDBoundaryTime::Active(float Time) const {
  const int count = Count();
  if (count == 0 || !TimeLimits.Valid(Time)) return nullptr;
  const auto row = [this](int Index) { return static_cast<TSWBoundaryTime*>(Items(Index)); };
  // With starts 0, 60 and 120, time 500 takes the last row here. In the loop below, 30 takes the
  // first row because 30 < 60, and 60 takes the second.
  if (!(Time < row(count - 1)->Time)) return row(count - 1);
  for (int i = 0; i < count - 1; ++i)
    if (Time < row(i + 1)->Time) return row(i);
  // Reached only by a list of one row whose time has not come; with more rows the loop has
  // answered.
  return nullptr;
}

void TListFDBoundaryTime::TimeSort() {
  Sort([](const TData& A, const TData& B) {
    // Column 0 is the start time. Comparing instead of subtracting keeps starts 0.4 apart in
    // order, where a difference cut to int would be 0.
    const double a = A.GetDataValue(0), b = B.GetDataValue(0);
    return a < b ? -1 : (a > b ? 1 : 0);
  });
}

// ---------------------------------------------------------------------------
// TFDArrayListBoundary

std::unique_ptr<TListFDBoundary> TFDArrayListBoundary::CreateList(int ListType) {
  switch (ListType) {
    case swbFlux: return std::make_unique<TFDListBoundaryQ>();
    case swbHead: return std::make_unique<TFDListBoundaryHead>();
    case swbVelocity: return std::make_unique<TFDListBoundaryVelocity>();
    case swbNoFlow: return std::make_unique<TFDListBoundaryNoFlow>();
    case swbOutfall: return std::make_unique<TFDListBoundaryOutfall>();
    case swbSuperCritical: return std::make_unique<TFDListBoundarySuperCritical>();
    default: return nullptr;
  }
}

int TFDArrayListBoundary::DetermineNewDataType() { return ShowBoundaryTypeDialog(); }

IListDataEdit* TFDArrayListBoundary::AddNew(int ListType) {
  // The 0 of a cancelled dialog ends here, before the base class is asked for a list.
  if (!FDBoundary::KnownBoundaryType(ListType)) return nullptr;
  return TArrayListData<TListFDBoundary>::AddNew(ListType);
}

bool TFDArrayListBoundary::ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                                         const IUpdateUIPtr& UpdateUI) {
  for (int i = 0; i < Count; ++i) {
    const auto type = Stream.ReadAs<uint8_t>();
    std::unique_ptr<TListFDBoundary> list = CreateList(type);
    // Reading stops at an unknown code, since the length of what follows it is not known and the
    // next list could not be found.
    if (!list)
      throw EReadError(QStringLiteral("The file holds a boundary of an unknown type (%1); "
                                      "boundary types run from %2 to %3.")
                           .arg(type)
                           .arg(int{swbFlux})
                           .arg(int{swbSuperCritical}));
    list->SetParent(this);
    // StreamList takes an index, so the list has to be in the array before its contents are read.
    FDataArray.push_back(std::move(list));
    StreamList(static_cast<int>(FDataArray.size()) - 1, Action, Version, Stream, UpdateUI);
  }
  return true;
}

void TFDArrayListBoundary::Initialise() {
  // The cast skips No Flow and Outfall lists, which have no start times to sort by.
  for (auto& list : FDataArray)
    if (auto* series = dynamic_cast<TListFDBoundaryTime*>(list.get())) series->TimeSort();
}

// ---------------------------------------------------------------------------
// The type dialog

TBoundaryTypeDialog SetBoundaryTypeDialog(TBoundaryTypeDialog Dialog) {
  return std::exchange(FDBoundary::InstalledBoundaryTypeDialog(), std::move(Dialog));
}

int ShowBoundaryTypeDialog() {
  const TBoundaryTypeDialog& dialog = FDBoundary::InstalledBoundaryTypeDialog();
  return dialog ? dialog() : 0;
}

const std::vector<TSWBoundaryTypeChoice>& SWBoundaryTypeChoices() {
  static const std::vector<TSWBoundaryTypeChoice> choices = {
      {QStringLiteral("Flux Boundary"), swbFlux},
      {QStringLiteral("Head Boundary"), swbHead},
      {QStringLiteral("Velocity Boundary"), swbVelocity},
      {QStringLiteral("Supercritical Boundary"), swbSuperCritical},
      {QStringLiteral("No Flow Boundary"), swbNoFlow},
      {QStringLiteral("Outfall Boundary"), swbOutfall},
  };
  return choices;
}

int SWBoundaryTypeOfChoice(bool Accepted, int Choice) {
  const auto& choices = SWBoundaryTypeChoices();
  // An index is not a code: choice 3 answers swbSuperCritical, while -1 or 6 answers 0.
  if (!Accepted || Choice < 0 || Choice >= static_cast<int>(choices.size())) return 0;
  return choices[static_cast<size_t>(Choice)].BoundaryType;
}
