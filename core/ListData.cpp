/*
 * Keeps an ordered array of items, owned unless AutoDestroyData is off, and adds, takes out,
 * moves, sorts, copies and streams them. Two numbers on an item follow its place in the array:
 * FListIndex, which lookups start from, and DataIndex, which some operations leave for a later
 * SetDataIndex. FBaseData and FFinalData repeat the two ends of the array. A change therefore
 * edits FItems first, then puts the ends right, then renumbers from the first place that moved.
 * Many of the edits also tell the grids in FListExtend, index by index, so that their rows stay
 * beside the items.
 */
#include "core/ListData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FormatData.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/ProgressData.h"

namespace {

// Renumbering below this many items is not worth a parallel loop.
constexpr int64_t ParallelRenumberMin = 4096;
// The most room reserved ahead for items that store nothing.
constexpr int64_t ZeroSizeReserveMax = 65536;

// Restores a flag however the guarded code ends.
class TFlagScope {
 public:
  // The flag is raised here and is false after the scope, also when an exception leaves it.
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

// Owned items are freed from the last to the first. Borrowed ones are released from their pointers
// first, because the array's own destruction would otherwise delete them.
TListData::~TListData() {
  FDataFormats.reset();
  if (AutoDestroyData) {
    RemoveAll(nullptr);
  } else {
    for (auto& item : FItems) (void)item.release();  // borrowed
  }
}

// ---------------------------------------------------------------------------
// Links and numbering

void TListData::CheckIndex(int64_t Index) const {
  if (Index < 0 || Index >= Count()) IndexOutOfRange(Index);
}

void TListData::IndexOutOfRange(int64_t Index) const {
  throw EArgumentOutOfRange(
      QStringLiteral("List index out of bounds (%1): the list holds %2 items.").arg(Index).arg(Count()));
}

// Call this after the array has changed: it takes both ends from the array as it now stands and
// lets lookups use the stored places again. No slot at either end may be null in a way that
// matters to the caller, since the pointer is copied as it is.
void TListData::Relink(int64_t First, int64_t Last) {
  const int64_t count = Count();
  if (count == 0) {
    FBaseData = FFinalData = nullptr;
    return;
  }
  // The links follow from the array; only the ends are kept.
  (void)First;
  (void)Last;
  FChainCleared = false;
  FBaseData = FItems.front().get();
  FFinalData = FItems.back().get();
}

void TListData::ResetList() {
  Relink(0, Count() - 1);
  SetDataIndex(0);
}

// The items stay in the array; only the ends and the use of stored places are switched off, until
// Relink runs on a list that holds items.
void TListData::ClearList() {
  FBaseData = FFinalData = nullptr;
  FChainCleared = true;
}

void TListData::ClearDataIndex() {
  for (auto& item : FItems) item->SetDataPos(-1);
}

// The position given to SetDataPos counts from 1 while FListIndex counts from 0, so the first item
// gets 1 and 0.
void TListData::SetDataPos() {
  for (size_t i = 0; i < FItems.size(); ++i) {
    FItems[i]->SetDataPos(static_cast<int>(i) + 1);
    FItems[i]->FListIndex = static_cast<int>(i);
  }
}

// Items before StartIndex are taken to be numbered correctly and are not visited; a negative start
// means the whole list. No slot from there on may be null.
void TListData::SetDataIndex(int StartIndex) {
  const int64_t first = std::max(StartIndex, 0);
  const int64_t last = Count();
  // Writing a list to a file renumbers it while other threads may read its
  // items (a drawing buffer prepared beside the UI thread reads each node's
  // place for its paint options): a number that is already right is left
  // unwritten, so those readers never meet a write.
  const auto renumber = [this](int64_t i) {
    TData* item = FItems[static_cast<size_t>(i)].get();
    if (item->DataIndex() != static_cast<int>(i)) item->SetDataIndex(static_cast<int>(i));
    if (item->FListIndex != static_cast<int>(i)) item->FListIndex = static_cast<int>(i);
  };
  if (last - first < ParallelRenumberMin) {
    for (int64_t i = first; i < last; ++i) renumber(i);
    return;
  }
  ParallelFor(first, last, renumber);
}

// Renumbers the half-open range StartIndex to EndIndex, cut to the list. DataIndex is left alone,
// unlike in SetDataIndex.
void TListData::SetListIndex(int64_t StartIndex, int64_t EndIndex) {
  const int64_t first = std::max<int64_t>(StartIndex, 0);
  const int64_t last = std::min<int64_t>(EndIndex, Count());
  const auto renumber = [this](int64_t i) { FItems[static_cast<size_t>(i)]->FListIndex = static_cast<int>(i); };
  if (last - first < ParallelRenumberMin) {
    for (int64_t i = first; i < last; ++i) renumber(i);
    return;
  }
  ParallelFor(first, last, renumber);
}

int64_t TListData::SearchPlace(const TData& Data) const {
  if (FChainCleared || Data.FListIndex < 0 || FItems.empty()) return -1;
  // Places run behind only by the items taken out or put in meanwhile, so
  // the item is near the place it holds.
  const auto count = static_cast<int64_t>(FItems.size());
  // The stored place may lie past the end after items were taken out, so it is cut to the last
  // slot.
  const int64_t hint = std::min<int64_t>(Data.FListIndex, count - 1);
  // The search widens by one on both sides per turn. With a hint of 5 in 8 items it looks at 5, 4,
  // 6, 3, 7, 2, 1, 0, so the cost is the distance to the item, and the whole list only when the
  // item is absent.
  for (int64_t d = 0; hint - d >= 0 || hint + d < count; ++d) {
    if (hint - d >= 0 && FItems[static_cast<size_t>(hint - d)].get() == &Data) return hint - d;
    if (hint + d < count && FItems[static_cast<size_t>(hint + d)].get() == &Data) return hint + d;
  }
  return -1;
}

// An item drawn with the list's shared options takes them along as its own, since it can no longer
// reach them through the list. Note the order: StoreOwnLinks takes the next item before the
// previous one.
void TListData::Leave(TData* Data, TData* APrevious, TData* ANext) {
  if (FItemOptions && !Data->FOwnOptions && Data->DataVisual()) Data->StoreOwnOptions(FItemOptions);
  Data->FListIndex = -1;
  Data->StoreOwnLinks(ANext, APrevious);
}

// The options come from the item's present parent, which need not be this list, so this has to run
// before the parent is changed. The item must have a parent.
void TListData::KeepItemOptions(TData* Data) {
  TRenderOptions* had = Data->FParent->FItemOptions;
  if (had && !Data->FOwnOptions && Data->DataVisual()) Data->StoreOwnOptions(had);
}

// Items drop their own options so that the shared Value applies to them as well. Each index
// belongs to one chunk, so no two threads touch the same item.
void TListData::HandItemOptions(TRenderOptions* Value) {
  const auto drop = [this](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i)
      if (TData* item = FItems[static_cast<size_t>(i)].get(); item && item->FOwnOptions) item->DropOwnOptions();
  };
  const auto count = static_cast<int64_t>(FItems.size());
  if (count < ParallelRenumberMin)
    drop(0, count);
  else
    ParallelForChunks(0, count, drop);
  FItemOptions = Value;
}

void TListData::TakeIn(TData* Data) {
  Data->SetParent(this);
  DataEntered(Data);
}

// Closes the gaps left by items freed in place. The null slots must go before ResetList, which
// dereferences every slot it numbers.
void TListData::Pack() {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
  FItems.shrink_to_fit();
  ResetList();
}

// ---------------------------------------------------------------------------
// Adding, inserting, taking out

TData* TListData::Add() {
  std::unique_ptr<TData> item = NewData();
  TData* data = item.get();
  Add(std::move(item));
  return data;
}

// A null item is ignored. The item is in the array before the grids hear of it, and its number is
// simply the last place, so nothing else needs renumbering.
void TListData::Add(std::unique_ptr<TData> Data) {
  if (!Data) return;
  TData* data = Data.get();
  FItems.push_back(std::move(Data));
  for (IListGridExtend* extend : FListExtend) extend->Add();
  Enter(data, Count() - 1);
  if (!FBaseData) FBaseData = data;
  FFinalData = data;
  TakeIn(data);
  data->SetDataIndex(Count() - 1);
}

// Takes over the items and leaves Items empty; null entries are skipped. Two items added to a list
// of three get places 3 and 4.
void TListData::AddRange(std::vector<std::unique_ptr<TData>>& Items) {
  const int64_t first = Count();
  // Without nulls, entry i goes to place first + i, which lets the moves run in parallel. With
  // nulls the target depends on the entries before it, so they are packed one after another.
  if (std::find(Items.begin(), Items.end(), nullptr) == Items.end()) {
    // An empty list takes the array itself (no copy, no fresh memory).
    if (FItems.empty()) FItems.swap(Items);
    // After the swap for an empty list Items has no entries, so this adds no slots and the loop
    // below has nothing to move.
    FItems.resize(FItems.size() + Items.size());
    ParallelForChunks(0, static_cast<int64_t>(Items.size()), [&](int64_t Begin, int64_t End) {
      for (int64_t i = Begin; i < End; ++i)
        FItems[static_cast<size_t>(first + i)] = std::move(Items[static_cast<size_t>(i)]);
    });
  } else {
    FItems.reserve(FItems.size() + Items.size());
    for (std::unique_ptr<TData>& item : Items)
      if (item) FItems.push_back(std::move(item));
  }
  Items.clear();
  const int64_t last = Count();
  if (last == first) return;
  for (IListGridExtend* extend : FListExtend)
    for (int64_t i = first; i < last; ++i) extend->Add();
  // Each step here writes only to its own item. InitialiseChild and DataEnteredRange may run
  // arbitrary code, so they follow on the calling thread, once every item has its place and
  // parent.
  ParallelForChunks(first, last, [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      TData* item = FItems[static_cast<size_t>(i)].get();
      Enter(item, static_cast<int>(i));
      item->SetDataIndex(static_cast<int>(i));
      item->SetParentOnly(this);
    }
  });
  FBaseData = FItems.front().get();
  FFinalData = FItems.back().get();
  if (InitialiseChild)
    for (int64_t i = first; i < last; ++i) InitialiseChild(FItems[static_cast<size_t>(i)].get());
  DataEnteredRange(static_cast<int>(first), static_cast<int>(last));
}

// First is included, Last is not.
void TListData::DataEnteredRange(int First, int Last) {
  for (int i = First; i < Last; ++i) DataEntered(FItems[static_cast<size_t>(i)].get());
}

TData* TListData::Add(TData* DataInsertAfter, std::unique_ptr<TData> DataInsert) {
  if (DataInsertAfter == nullptr || !DataInsert) return nullptr;
  const int index = IndexOf(DataInsertAfter) + 1;
  // The pointer is kept before ownership passes to the array. The index is between 0 and the count
  // here, so Insert does accept the item.
  TData* data = DataInsert.get();
  Insert(index, DataInsert.release());
  TakeIn(data);
  SetDataIndex(index);
  return data;
}

// An Index equal to the count appends; anything outside 0 to the count answers False before an
// item is made.
bool TListData::Insert(int Index) {
  if (Index < 0 || Index > Count()) return false;
  std::unique_ptr<TData> item = NewData();
  TData* data = item.get();
  Insert(Index, item.release());
  TakeIn(data);
  SetDataIndex(Index);
  return true;
}

// A negative Index raises, while an Index past the count or an object that is no TData returns
// silently. In those cases the caller still owns Data; otherwise the list does.
void TListData::Insert(int Index, IData* Data) {
  if (Index < 0)
    throw EArgumentOutOfRange(QStringLiteral("List index out of bounds (%1): the list holds %2 items.")
                                  .arg(Index)
                                  .arg(Count()));
  auto* data = dynamic_cast<TData*>(Data);
  if (Index > Count() || data == nullptr) return;
  FItems.insert(FItems.begin() + Index, std::unique_ptr<TData>(data));
  for (IListGridExtend* extend : FListExtend) extend->Insert(Index);
  // The places move up behind the item (DataIndex waits for the caller's
  // renumbering, as it always did). The links are read through the parent,
  // so an item put in here directly has the list as its parent, as every
  // item of the list has (without InitialiseChild, as before).
  Enter(data, Index);
  if (data->Parent() != this) data->SetParentOnly(this);
  // Inserting at 2 in a list of five gives the items behind it places 3 to 5, while their
  // DataIndex stays at 2 to 4 until the caller runs SetDataIndex(2).
  SetListIndex(Index + 1, Count());
  Relink(Index - 1, Index + 1);
  DataEntered(data);
}

// Data only marks the place and is not inserted itself: a new item goes in before it, or at the
// end when Data is not in the list. The answer is the index of the new item.
int TListData::Insert(IData* Data) {
  const int index = GetIndex(Data);
  if (HasData() && index >= 0) {
    InsertRecord(index);
    return index;
  }
  Add();
  return Count() - 1;
}

// An Index past the last item appends, where Insert would refuse one beyond the count.
bool TListData::InsertRecord(int Index) {
  if (Index > Count() - 1) {
    Add();
    return true;
  }
  return Insert(Index);
}

// Ownership passes to the caller. An index outside the list raises before anything has changed.
std::unique_ptr<TData> TListData::Extract(int64_t Index) {
  CheckIndex(Index);
  const auto index = static_cast<size_t>(Index);
  TData* data = FItems[index].get();
  // Unlink; the item keeps its links (as its own), Parent and DataIndex.
  Leave(data, data->Previous(), data->Next());
  // The new ends are worked out while the item still has its slot, so the neighbours are at 1 and
  // at index - 1.
  if (Index == 0 && Count() < 2) {
    FBaseData = FFinalData = nullptr;
  } else if (Index == 0) {
    FBaseData = FItems[1].get();
  } else if (Index == Count() - 1) {
    FFinalData = FItems[index - 1].get();
  }
  // The handler runs while the item is still in its slot and the count is unchanged.
  if (FOnDelete) FOnDelete(data);
  std::unique_ptr<TData> taken = std::move(FItems[index]);
  FItems.erase(FItems.begin() + static_cast<ptrdiff_t>(Index));
  // While renumbering is deferred only the lowest index is remembered: taking out 7 and then 3
  // leaves 3, and one pass from there covers both. Until then the stored places run high, which
  // SearchPlace copes with by searching around them.
  if (FDeferRenumber > 0)
    FRenumberFrom = FRenumberFrom < 0 ? static_cast<int>(Index) : std::min(FRenumberFrom, static_cast<int>(Index));
  else
    SetDataIndex(static_cast<int>(Index));
  for (IListGridExtend* extend : FListExtend) extend->Delete(Index);
  return taken;
}

// The item leaves the list but is not freed, so the caller must already hold a pointer to it.
// DeleteIndexAndFree is the one that frees.
void TListData::Delete(int64_t Index) { (void)Extract(Index).release(); }

// With nested scopes only the outermost renumbers, and only if an item was taken out meanwhile.
// The mark is reset to -1 first, so the next scope starts afresh.
TListData::TDeferRenumber::~TDeferRenumber() {
  if (--FList.FDeferRenumber > 0 || FList.FRenumberFrom < 0) return;
  const int from = std::exchange(FList.FRenumberFrom, -1);
  FList.SetDataIndex(from);
}

void TListData::DeleteIndexAndFree(int Index) {
  // Unlike Extract, an index outside the list is ignored rather than raised.
  if (Index < 0 || Index >= Count()) return;
  Extract(Index).reset();
}

// A null Valid removes every item. Neither FOnDelete nor the grids are told on either path.
void TListData::RemoveAll(const TIndexValid& Valid) {
  if (FItems.empty()) return;
  if (!Valid) {
    for (int64_t i = Count() - 1; i >= 0; --i) FItems[static_cast<size_t>(i)].reset();
    FItems.clear();
    FItems.shrink_to_fit();
    FBaseData = FFinalData = nullptr;
    return;
  }
  // Freed slots stay as nulls until Pack, so Valid is asked about the original indexes. As it runs
  // from the end, it may find slots above its index already empty.
  for (int i = Count() - 1; i >= 0; --i)
    if (Valid(i)) FItems[static_cast<size_t>(i)].reset();
  Pack();
}

// Items beyond the end of DataChecked stay, and flags beyond the list are ignored.
void TListData::DisposeChecked(const TArrayBoolean& DataChecked) {
  const int count = std::min(Count(), static_cast<int>(DataChecked.size()));
  // Stored places and ends must not be used while the array has gaps; Pack brings them back for
  // the items that remain.
  ClearList();
  // Every handler call comes before the first item is freed, so a handler can still look at the
  // other items.
  if (FOnDelete)
    for (int i = 0; i < count; ++i)
      if (DataChecked[static_cast<size_t>(i)]) FOnDelete(FItems[static_cast<size_t>(i)].get());
  for (int i = count - 1; i >= 0; --i) {
    if (!DataChecked[static_cast<size_t>(i)]) continue;
    FItems[static_cast<size_t>(i)].reset();
    // Going from the last to the first keeps the indexes right for the grids: with 1 and 3 flagged
    // they get Delete(3), then Delete(1). In the other direction item 3 would already have become
    // row 2.
    for (IListGridExtend* extend : FListExtend) extend->Delete(i);
  }
  Pack();
}

// Check is asked about every item before any is freed, so it sees the complete list, unlike the
// Valid of RemoveAll.
void TListData::DisposeData(const TIndexValid& Check) {
  TArrayBoolean checked(FItems.size(), 0);
  for (size_t i = 0; i < checked.size(); ++i) checked[i] = Check(static_cast<int>(i)) ? 1 : 0;
  DisposeChecked(checked);
}

void TListData::DisposeMarked(const TArrayBoolean& Marked) {
  // The same as freeing each flagged item from the last to the first, in one
  // pass rather than one array shift and renumbering per item.
  const int count = std::min(Count(), static_cast<int>(Marked.size()));
  bool any = false;
  for (int i = count - 1; i >= 0; --i) {
    if (!Marked[static_cast<size_t>(i)]) continue;
    // Here the handler is called just before its own item is freed, when flagged items behind it
    // are already gone. DisposeChecked calls all handlers first.
    if (FOnDelete) FOnDelete(FItems[static_cast<size_t>(i)].get());
    FItems[static_cast<size_t>(i)].reset();
    for (IListGridExtend* extend : FListExtend) extend->Delete(i);
    any = true;
  }
  // With nothing flagged the array, its capacity and the numbers are left untouched.
  if (any) Pack();
}

// The answer lists the items in ascending order with the index each had before the call, which is
// the form InsertTaken expects. The caller owns them. A mark beyond the list raises before
// anything changes.
TListData::TTakenItems TListData::ExtractMarked(const TArrayBoolean& Marked) {
  for (size_t i = FItems.size(); i < Marked.size(); ++i)
    if (Marked[i]) CheckIndex(static_cast<int64_t>(i));
  const int count = std::min(Count(), static_cast<int>(Marked.size()));
  TTakenItems taken;
  // The links each item taken keeps: its neighbours before any is taken.
  std::vector<std::pair<TData*, TData*>> links;
  for (int i = 0; i < count; ++i)
    if (Marked[static_cast<size_t>(i)]) {
      TData* item = FItems[static_cast<size_t>(i)].get();
      links.emplace_back(item->Previous(), item->Next());
    }
  if (FOnDelete)
    for (int i = count - 1; i >= 0; --i)
      if (Marked[static_cast<size_t>(i)]) FOnDelete(FItems[static_cast<size_t>(i)].get());
  // From here on nothing is lost on an error: the items taken so far go back.
  try {
    for (int i = count - 1; i >= 0; --i) {
      if (!Marked[static_cast<size_t>(i)]) continue;
      // The item is recorded before its slot lets go of it. If the recording fails the slot still
      // owns it, and if a grid fails later the record is there to put it back.
      taken.push_back({i, FItems[static_cast<size_t>(i)].get()});
      (void)FItems[static_cast<size_t>(i)].release();
      for (IListGridExtend* extend : FListExtend) extend->Delete(i);
    }
  } catch (...) {
    // The array has not been closed up yet, so each recorded index still names the empty slot the
    // item came from.
    for (const TTakenItem& item : taken) FItems[static_cast<size_t>(item.Index)].reset(item.Data);
    throw;
  }
  // Items were collected from the last to the first but links from the first to the last; turning
  // the items round makes entry k of both belong together.
  std::reverse(taken.begin(), taken.end());
  if (taken.empty()) return taken;
  for (size_t k = 0; k < taken.size(); ++k) Leave(taken[k].Data, links[k].first, links[k].second);
  // The items taken keep their own links, Parent and DataIndex, as Extract
  // leaves them: relinking touches only the items that stay.
  FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
  Relink(taken.front().Index - 1, Count() - 1);
  SetDataIndex(taken.front().Index);
  return taken;
}

// Puts back what ExtractMarked took and takes ownership. Items must be in ascending order, each
// Index being the place in the finished list. With A C E left and B, D taken from 1 and 3, the
// merge gives A B C D E.
void TListData::InsertTaken(const TTakenItems& Items) {
  if (Items.empty()) return;
  std::vector<std::unique_ptr<TData>> merged;
  merged.reserve(FItems.size() + Items.size());
  size_t source = 0;
  for (const TTakenItem& item : Items) {
    while (static_cast<int>(merged.size()) < item.Index && source < FItems.size())
      merged.push_back(std::move(FItems[source++]));
    // An Index beyond what the list can fill puts the item straight after the ones already merged,
    // so the grids get the place really used.
    const int index = static_cast<int>(merged.size());
    merged.emplace_back(item.Data);
    for (IListGridExtend* extend : FListExtend) extend->Insert(index);
  }
  while (source < FItems.size()) merged.push_back(std::move(FItems[source++]));
  FItems = std::move(merged);
  // The place is only known as -1 for now; SetDataIndex below writes the final one.
  for (const TTakenItem& item : Items) Enter(item.Data, -1);
  // The first changed place is normally the first item's Index. If that lay past the end, the
  // items were appended: Index 9 in a list of four gives min(9, 5 - 1) = 4.
  const int first = std::max(std::min(Items.front().Index, Count() - static_cast<int>(Items.size())), 0);
  Relink(first - 1, Count() - 1);
  SetDataIndex(first);
  // Called last, when every item has its final place and number.
  for (const TTakenItem& item : Items) DataEntered(item.Data);
}

// Shortening frees items from the end, so no remaining item changes its number. A negative Value
// empties the list.
void TListData::SetCount(int Value) {
  while (Count() > std::max(Value, 0)) DeleteIndexAndFree(Count() - 1);
  while (Count() < Value) Add();
}

// Only lengthens the list; a Value at or below the count changes nothing.
void TListData::EnsureCount(int Value) {
  while (Count() < Value) Add();
}

// Position counts from 1, so Position 3 makes sure of three items and answers the third. Below 1
// the answer is null.
TData* TListData::GetAdd(int Position) {
  EnsureCount(Position);
  return Get(Position);
}

// Index counts from 0 here, unlike in GetAdd. Index 4 in a list of three adds two items, after
// which the last item is the one asked for.
TData* TListData::GetEnsureCount(int Index) {
  if (Index >= Count() - 1) {
    EnsureCount(Index + 1);
    return FFinalData;
  }
  return Items(Index);
}

TData* TListData::Get(int Position) const {
  if (Position < 1 || Position > Count()) return nullptr;
  return FItems[static_cast<size_t>(Position - 1)].get();
}

int TListData::IndexOf(const TData* Data) const {
  if (Data == nullptr) return -1;
  if (Data->Parent() == this && !FChainCleared) {
    // A place of -1 turns into a huge unsigned number and so fails the bounds test below without a
    // test of its own.
    const auto place = static_cast<size_t>(Data->FListIndex);
    if (place < FItems.size() && FItems[place].get() == Data) return static_cast<int>(place);
  }
  // An item's DataIndex is its position except between an undo's Insert and
  // the next renumbering: try it before searching.
  const int hint = Data->DataIndex();
  if (hint >= 0 && hint < Count() && FItems[static_cast<size_t>(hint)].get() == Data) return hint;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Data) return static_cast<int>(i);
  return -1;
}

// An object that is null or no TData becomes a null pointer in the cast and answers -1.
int TListData::GetIndex(const IData* Data) { return IndexOf(dynamic_cast<const TData*>(Data)); }

// Record numbers count from 1, so 0 means that the item was not found.
int TListData::GetRecordNo(const IData* FindData) { return GetIndex(FindData) + 1; }

IData* TListData::GetActiveData() { return ActiveData(); }

TData* TListData::ActiveData() {
  // The active index may outlive the item it pointed at, so it is checked at each use.
  if (FActiveIndex < 0 || FActiveIndex >= Count()) return nullptr;
  return FItems[static_cast<size_t>(FActiveIndex)].get();
}

// Walks |Offset| links, forward for a positive Offset and back for a negative one; 0 answers Data
// itself. With Loop, going 3 on from place 3 of five visits 4, 0 and 1; without it, running off an
// end answers null.
TData* TListData::OffsetData(bool Loop, int Offset, TData* Data) const {
  TData* data = Data;
  for (int step = 0; data != nullptr && step < std::abs(Offset); ++step) {
    TData* following = Offset > 0 ? data->Next() : data->Previous();
    if (following == nullptr) {
      if (!Loop) return nullptr;
      following = Offset > 0 ? FBaseData : FFinalData;
    }
    data = following;
  }
  return data;
}

bool TListData::ConfirmAutoCreate(int DataCount, const QString& DataType) {
  const int created = DataCount - Count();
  // Fewer than ten new items need no question: going from 5 to 14 creates nine and passes, going
  // to 15 asks.
  if (created < 10) return true;
  const QString kind = DataType.isEmpty() ? QStringLiteral("Data Structures") : DataType;
  return MessageDlg(QStringLiteral("This operation will create an additional %1 %2. Do you want to proceed?")
                        .arg(created)
                        .arg(kind),
                    mtWarning, {mbYes, mbNo}, mbYes) == mrYes;
}

// The list runs from MinValue up to the count, so 0 with three items gives 0, 1, 2, 3. It is empty
// when MinValue exceeds the count.
void TListData::SetPickList(int MinValue, QStringList* PickList) const {
  if (PickList == nullptr) return;
  PickList->clear();
  for (int value = MinValue; value <= Count(); ++value) PickList->append(QString::number(value));
}

// ---------------------------------------------------------------------------
// Moving and merging

void TListData::MergeLists(TListData& List) {
  // Merging a list with itself would empty it while reading it, so that is refused. The source
  // list survives, without items.
  if (&List == this || List.FBaseData == nullptr) return;
  // The whole array is taken out of the source first, so the source no longer owns an item by the
  // time Add hands it to this list.
  std::vector<std::unique_ptr<TData>> items = std::move(List.FItems);
  List.FItems.clear();
  List.FBaseData = List.FFinalData = nullptr;
  FItems.reserve(FItems.size() + items.size());
  for (auto& item : items) Add(std::move(item));
}

void TListData::MergeLists(std::unique_ptr<TListData> List) {
  if (!List) return;
  MergeLists(*List);
  // The items belong to this list by now; only the emptied list object is freed.
  List->AutoDestroyData = false;
  List.reset();
}

// The item moves from DataList into this list, to the end. With a null DataList it is taken as a
// loose item, which nobody else may own.
void TListData::MoveDataToList(IData* Data, TListData* DataList) {
  auto* data = dynamic_cast<TData*>(Data);
  if (data == nullptr) return;
  std::unique_ptr<TData> taken;
  if (DataList != nullptr) {
    const int index = DataList->IndexOf(data);
    if (index < 0)
      throw EArgumentOutOfRange(QStringLiteral("The item to move is not in the list it was taken from."));
    taken = DataList->Extract(index);
  } else {
    taken.reset(data);
  }
  Add(std::move(taken));
}

// NewIndex is the place the item has afterwards. Only FListIndex is rewritten, and only between
// the two places; DataIndex keeps its numbers until the next SetDataIndex.
void TListData::Move(int CurIndex, int NewIndex) {
  if (FItems.empty() || CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  const auto begin = FItems.begin();
  // A rotation shifts the items between by one. With A B C D E, moving 1 to 3 gives A C D B E, and
  // moving 3 to 1 gives A D B C E.
  if (CurIndex < NewIndex)
    std::rotate(begin + CurIndex, begin + CurIndex + 1, begin + NewIndex + 1);
  else
    std::rotate(begin + NewIndex, begin + CurIndex, begin + CurIndex + 1);
  SetListIndex(std::min(CurIndex, NewIndex), std::max(CurIndex, NewIndex) + 1);
  Relink(std::min(CurIndex, NewIndex) - 1, std::max(CurIndex, NewIndex) + 1);
  for (IListGridExtend* extend : FListExtend) extend->Move(CurIndex, NewIndex);
}

void TListData::ReverseList() {
  std::reverse(FItems.begin(), FItems.end());
  ResetList();
}

// ---------------------------------------------------------------------------
// Copies

void TListData::AssignFrom(TListData& DataList) { DataList.AssignTo(*this); }

// DataList must be another list, as it is emptied before the copying starts. It makes its own new
// items, and each item here copies itself into one of them.
void TListData::AssignTo(TListData& DataList) {
  DataList.RemoveAll(nullptr);
  for (auto& item : FItems) item->AssignTo(DataList.Add());
}

std::unique_ptr<TListData> TListData::Clone() {
  std::unique_ptr<TListData> list = NewList();
  AssignTo(*list);
  return list;
}

// ---------------------------------------------------------------------------
// Simple virtual operations

int TListData::GetModel(TModelType) const { return 0; }

void TListData::SetModel(TModelType, int) {}

void TListData::ChildDataChanged(int, TData*) {}

// Infinity loses against every real distance, so a list without a distance of its own is not
// picked as the closest.
float TListData::ClosestDistance(const TCoOrd&) { return std::numeric_limits<float>::infinity(); }

TVeskDataTypes TListData::DataType(int) const { return vdtFloat; }

QString TListData::GetColHeading(int) const { return QString(); }

QString TListData::ParameterText(int) const { return QString(); }

bool TListData::Supports(TDataListFunction Value) const {
  return Value == dlfEdit || Value == dlfEditAdd || Value == dlfEditDelete;
}

void TListData::SetDataChanged(bool Value) {
  // Setting the value it already has does nothing, so a repeated True does not raise
  // ModelDataChanged again. Clearing the flag here leaves ModelDataChanged as it is.
  if (Value == FDataChanged) return;
  FDataChanged = Value;
  if (GetGlobalData() && Value) ModelDataChanged = true;
}

TFormatData* TListData::GetDataFormats() {
  if (!FDataFormatsInitialised) {
    // Set before the call, so that asking for the formats from within InitialiseDataFormats does
    // not start it again, and so that a list without formats is asked only once.
    FDataFormatsInitialised = true;
    InitialiseDataFormats();
  }
  return FDataFormats.get();
}

void TListData::SetDataFormats(std::unique_ptr<TFormatData> Value) {
  // Formats set from outside, null included, count as initialised; otherwise the next
  // GetDataFormats would build over them.
  FDataFormatsInitialised = true;
  FDataFormats = std::move(Value);
}

void TListData::EditDataFormats() {
  if (TFormatData* formats = GetDataFormats()) formats->Edit();
}

int TListData::FieldCount() const {
  // The formats are made on first use, also when asked through a const list.
  TFormatData* formats = const_cast<TListData*>(this)->GetDataFormats();
  return formats ? formats->Count() : 0;
}

// ---------------------------------------------------------------------------
// Marking

bool TListData::AllMarked() const {
  // True for an empty list, while HasMarked answers False for one.
  return std::all_of(FItems.begin(), FItems.end(), [](const auto& item) { return item->Marked; });
}

bool TListData::HasMarked() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& item) { return item->Marked; });
}

void TListData::ClearMarked() {
  for (auto& item : FItems) item->Marked = false;
}

bool TListData::GetMarked(int Index) const {
  if (Index < 0 || Index >= Count()) return false;
  return FItems[static_cast<size_t>(Index)]->Marked;
}

void TListData::SetMarked(int Index, bool Value) {
  if (Index >= 0 && Index < Count()) FItems[static_cast<size_t>(Index)]->Marked = Value;
}

TArrayBoolean TListData::GetMarkedArray() const {
  TArrayBoolean marked(FItems.size(), 0);
  for (size_t i = 0; i < FItems.size(); ++i) marked[i] = FItems[i]->Marked ? 1 : 0;
  return marked;
}

// ---------------------------------------------------------------------------
// Values and sorting

double TListData::MaxDataValue(TDataOutputType, int ValueType) {
  // An item value that is NaN replaces the running value (and the next value
  // replaces that NaN), so a NaN answer means the last item has none.
  double result = -std::numeric_limits<double>::infinity();
  for (auto& item : FItems) {
    const double value = item->GetDataValue(ValueType);
    if (!(result > value)) result = value;
  }
  // An empty list leaves the starting infinity, which is answered as 0, as is an infinite value.
  return std::isinf(result) ? 0 : result;
}

double TListData::MinDataValue(TDataOutputType, int ValueType) {
  double result = std::numeric_limits<double>::infinity();
  for (auto& item : FItems) {
    const double value = item->GetDataValue(ValueType);
    if (!(result < value)) result = value;
  }
  return std::isinf(result) ? 0 : result;
}

void TListData::Sort(const TDataComparer& AComparer) {
  // Makes each DataIndex the item's place before the sort, which ApplyOrder needs to tell the
  // grids where an item came from.
  SetDataIndex(0);
  // Sorted as plain pointers, so a comparer that raises leaves the list as it
  // was. A merge sort stays within the array even when a descendant's
  // comparer does not order consistently.
  std::vector<TData*> order(FItems.size());
  for (size_t i = 0; i < FItems.size(); ++i) order[i] = FItems[i].get();
  std::stable_sort(order.begin(), order.end(), [&](TData* a, TData* b) { return AComparer(*a, *b) < 0; });
  ApplyOrder(order);
}

// Order must hold every item of the list exactly once, as the slots take ownership straight from
// it.
void TListData::ApplyOrder(const std::vector<TData*>& Order) {
  // All slots let go first. Filling a slot that still owned an item would delete that item,
  // although it has yet to be placed elsewhere.
  for (auto& item : FItems) (void)item.release();
  for (size_t i = 0; i < Order.size(); ++i) FItems[i].reset(Order[i]);
  for (IListGridExtend* extend : FListExtend) {
    // DataIndex still holds the old place here: an item going from 4 to the front gives
    // SetItemIndex(4, 0). ResetList overwrites these numbers, so it has to come last.
    for (size_t i = 0; i < FItems.size(); ++i) extend->SetItemIndex(FItems[i]->DataIndex(), static_cast<int>(i));
    extend->SortIndex();
  }
  ResetList();
}

void TListData::SortByValue(int DataType, bool Ascending, TProgressData* ProgressData) {
  // Finishes the progress display on every way out, also when taking a value raises.
  struct TFinalise {
    TProgressData* Progress;
    ~TFinalise() { TProgressData::Finalise(Progress); }
  } finalise{ProgressData};
  if (ProgressData) ProgressData->SetMarquee(QStringLiteral("Sorting nodes..."));
  SetDataIndex(0);
  // Each item's value is taken once and sorted beside its item; NaN values
  // (no value) go last in either direction, so the order is consistent.
  struct TKey {
    double Value;
    TData* Data;
  };
  std::vector<TKey> keys(FItems.size());
  for (size_t i = 0; i < FItems.size(); ++i) keys[i] = {FItems[i]->GetDataValue(DataType), FItems[i].get()};
  const auto before = [Ascending](const TKey& a, const TKey& b) {
    // A NaN goes before nothing, so two NaN values count as equal and keep their order. Descending
    // has its own comparison rather than a reversed result, so equal values keep their order in
    // that direction too.
    if (std::isnan(a.Value)) return false;
    if (std::isnan(b.Value)) return true;
    return Ascending ? a.Value < b.Value : a.Value > b.Value;
  };
  std::stable_sort(keys.begin(), keys.end(), before);
  std::vector<TData*> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].Data;
  ApplyOrder(order);
}

void TListData::SortAscending(int DataType, TProgressData* ProgressData) { SortByValue(DataType, true, ProgressData); }

void TListData::SortDescending(int DataType, TProgressData* ProgressData) {
  SortByValue(DataType, false, ProgressData);
}

// ---------------------------------------------------------------------------
// Streaming

void TListData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  // Any mode other than reading or writing leaves both the list and the stream alone.
  if (Action != rwRead && Action != rwWrite) return;
  const TFlagScope streaming(FStreamingData);
  // Reading and writing share these steps, so the order is the same both ways: description from
  // 1.1, formats from 1.8, then the items. A 1.0 stream holds the items alone.
  if (Version >= TFileVersion::Create(1, 1)) StreamString(Action, Version, Stream, FDescription);
  if (Version >= TFileVersion::Create(1, 8))
    if (TFormatData* formats = GetDataFormats()) formats->StreamData(Action, Version, Stream);
  if (Action == rwRead)
    ReadData(Version, Stream, UpdateUI);
  else
    WriteData(Version, Stream, UpdateUI);
}

// Appends to the items already held and answers how many were read.
int TListData::ReadData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  const int32_t count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, MinStoredItemSize(), Descriptor() + QStringLiteral(" item"));
  try {
    // A checked count is bounded by the bytes left; items that store nothing
    // are not, so their room grows as they arrive.
    const int64_t itemSize = MinStoredItemSize();
    // A count of 1,000,000 for items that may store nothing reserves room for 65,536 at first, so
    // a wrong count cannot claim much memory by itself.
    const int64_t reserve = itemSize > 0 ? count : std::min<int64_t>(count, ZeroSizeReserveMax);
    FItems.reserve(FItems.size() + static_cast<size_t>(reserve));
    for (int32_t i = 0; i < count; ++i) {
      // The item joins the list before it reads itself, so its parent and place are available
      // while it reads.
      TData* item = Add();
      item->StreamData(rwRead, Version, Stream);
      if (UpdateUI) UpdateUI->SetProgress(Stream.Position());
    }
  } catch (...) {
    // Items read before the failure stay in the list, including the one that failed, so their
    // numbers are put right before the error goes on.
    SetDataIndex(0);
    throw;
  }
  SetDataIndex(0);
  return count;
}

int TListData::WriteData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  // The count comes first as an Int32, the form in which ReadData expects it.
  Stream.WriteValue(static_cast<int32_t>(Count()));
  for (auto& item : FItems) {
    item->StreamData(rwWrite, Version, Stream);
    // Writing reports one step per item, whereas reading reports the position in the stream.
    if (UpdateUI) UpdateUI->StepProgress();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Extension grids

void TListData::ListExtendAdd(IListGridExtend* List) {
  // A grid is kept once, so it hears of each change once. The list does not own it: a grid has to
  // be removed before it is destroyed.
  if (List && std::find(FListExtend.begin(), FListExtend.end(), List) == FListExtend.end()) FListExtend.push_back(List);
}

void TListData::ListExtendRemove(IListGridExtend* List) {
  FListExtend.erase(std::remove(FListExtend.begin(), FListExtend.end(), List), FListExtend.end());
}
