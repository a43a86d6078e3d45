/*
 * Keeps an ordered chain of references to objects the list does not own, and finds, adds and
 * removes them by pointer identity. The operations on a whole second list first copy its
 * references, then pass them one by one to Add or RemoveData. TListList::DataInList walks the
 * chain on the calling thread, while TDataInList::DataInList sends out four walkers that share one
 * record and stop each other through its atomic flag. Both only read the chain, so it must stay
 * unchanged until they return.
 */
#include "geometry/ListList.h"

#include <vector>

#include "core/Parallel.h"

// --- TListListData ---------------------------------------------------------------

void TListListData::AssignTo(IData* Data) {
  TDataVisual::AssignTo(Data);
  if (auto* item = dynamic_cast<TListListData*>(Data)) item->SetData(FData);
}

// --- The four-walker search ------------------------------------------------------

void TDataInListCheck::Search(TDataInListData& Shared) const {
  const TListListData* item = BaseListData;
  for (int i = 0; i < Shared.IterationCount && item; ++i) {
    // Relaxed order is enough: the flag carries no other data with it, and a walker that sees it
    // late merely examines a few more items.
    if (Shared.DataInList.load(std::memory_order_relaxed)) return;
    if (item->Data() == Shared.Data) {
      Shared.DataInList.store(true, std::memory_order_relaxed);
      return;
    }
    item = Step(item);
  }
}

TListListData* TNextDataInListCheck::Step(const TListListData* Data) const {
  TListListData* next = Data->Next();
  // A step ends the walk when either of the two links is missing, so the item skipped here is left
  // to the partner walker that starts one item further on.
  return next ? next->Next() : nullptr;
}

TListListData* TPreviousDataInListCheck::Step(const TListListData* Data) const {
  TListListData* previous = Data->Previous();
  return previous ? previous->Previous() : nullptr;
}

bool TDataInList::DataInList(int Count, const TObject* Data, TListListData* ListBase, TListListData* ListEnd) const {
  TDataInListData shared;
  // With 10 items each walker takes 10 / 4 + 1 = 3: the forward ones see 1, 3, 5 and 2, 4, 6, the
  // backward ones 10, 8, 6 and 9, 7, 5. The + 1 makes up for the rounding down; without it items 5
  // and 6 would be missed. A Count smaller than the real chain can leave a gap in the middle.
  shared.IterationCount = Count / 4 + 1;
  shared.Data = Data;
  TNextDataInListCheck next1, next2;
  TPreviousDataInListCheck previous1, previous2;
  next1.BaseListData = ListBase;
  next2.BaseListData = ListBase ? ListBase->Next() : nullptr;
  previous1.BaseListData = ListEnd;
  previous2.BaseListData = ListEnd ? ListEnd->Previous() : nullptr;
  const TDataInListCheck* walkers[] = {&next1, &next2, &previous1, &previous2};
  ParallelFor(0, 4, [&](int64_t i, TLoopState& State) {
    walkers[i]->Search(shared);
    if (shared.DataInList.load(std::memory_order_relaxed)) State.Break();
  });
  // The loop has joined every walker, so the flag is final.
  return shared.DataInList.load();
}

// --- TListList -------------------------------------------------------------------

TListList::TListList(bool ACheckDuplicates, TListType AListType)
    : CheckDuplicates(ACheckDuplicates), FListType(AListType) {}

void TListList::SetListType(TListType Value) {
  if (Value == FListType) return;
  FListType = Value;
  // For ltNone this hands over nullptr, so the former options are not kept.
  SetPaintOptions(CreatePaintOptions());
}

std::unique_ptr<TRenderOptions> TListList::CreatePaintOptions() {
  switch (FListType) {
    case ltNodes:
      return TRenderOptionsNode::Create(psCross, 10);
    case ltElements:
      return TRenderOptions::Create<TRenderOptionsElement>();
    case ltNone:
      break;
  }
  return nullptr;
}

std::unique_ptr<TListData> TListList::NewList() const {
  return std::make_unique<TListList>(CheckDuplicates, FListType);
}

std::unique_ptr<TData> TListList::NewData() { return std::make_unique<TListListData>(); }

bool TListList::DataInList(const TObject* Data) const {
  // A null reference never counts as held, so Add accepts nullptr repeatedly even with
  // CheckDuplicates.
  if (!Data) return false;
  for (const TListListData* item = BaseData(); item; item = item->Next())
    if (item->Data() == Data) return true;
  return false;
}

TListListData* TListList::Add(TObject* Data) {
  if (CheckDuplicates && DataInList(Data)) return nullptr;
  auto* item = static_cast<TListListData*>(TListData::Add());
  item->SetData(Data);
  return item;
}

TListListData* TListList::Insert(TListListData* DataPos, TObject* Data) {
  // The inherited Insert with one argument makes the item and answers its index, which Items turns
  // back into the item.
  auto* item = static_cast<TListListData*>(Items(Insert(static_cast<IData*>(DataPos))));
  item->SetData(Data);
  return item;
}

void TListList::RemoveData(const TObject* Data) {
  // Matches are only flagged during the walk and freed together afterwards, so no index shifts
  // while the loop runs.
  TArrayBoolean held = GetArrayBoolean();
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (static_cast<const TListListData*>(Items(i))->Data() == Data) held[static_cast<size_t>(i)] = any = true;
  if (any) DisposeChecked(held);
}

namespace ListListReferences {

// The references of a list, taken before any is added or removed, so that a
// list can be added to or subtracted from itself.
std::vector<TObject*> Of(const TListList& List) {
  std::vector<TObject*> references;
  references.reserve(static_cast<size_t>(List.Count()));
  for (const TListListData* item = List.BaseData(); item; item = item->Next()) references.push_back(item->Data());
  return references;
}

}  // namespace ListListReferences

void TListList::AddList(const TListList& ListToAdd) {
  // Adding the list a, b to itself gives a, b, a, b, or leaves it as it was with CheckDuplicates.
  for (TObject* data : ListListReferences::Of(ListToAdd)) Add(data);
}

void TListList::AddList(std::unique_ptr<TListList> ListToAdd) {
  if (ListToAdd) AddList(*ListToAdd);
}

void TListList::SubtractList(const TListList& ListToSubtract) {
  if (Count() == 0) return;
  // Each reference costs a full walk of this list. One that occurs twice in ListToSubtract finds
  // nothing the second time.
  for (TObject* data : ListListReferences::Of(ListToSubtract)) RemoveData(data);
}

void TListList::SubtractList(std::unique_ptr<TListList> ListToSubtract) {
  if (ListToSubtract) SubtractList(*ListToSubtract);
}

int TListList::GetDataPosition(const TObject* Data) const {
  // Unlike DataInList, a null Data is looked for too and matches an item that holds nullptr.
  int position = 1;
  for (const TListListData* item = BaseData(); item; item = item->Next(), ++position)
    if (item->Data() == Data) return position;
  return 0;
}
