// The owning data list: chain and array kept in step, structural edits,
// marking, sorting, streaming and the extension grids that follow its rows.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FormatData.h"
#include "core/ListData.h"
#include "core/ProgressData.h"
#include "core/UndoDataList.h"
#include "core/UpdateUI.h"
#include "tests/support/FakeControls.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

// NaN compares unequal to itself, so the tests look for it with std::isnan and keep it out of the
// EXPECT_EQ comparisons.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// An item with one stored Double; counts the live items and records the
// order in which items are freed.
class TValueItem : public TData {
 public:
  TValueItem() { ++Live; }
  ~TValueItem() override {
    --Live;
    // The pointer is static, so items of other lists and items on a test's stack report here too,
    // not just those of the fixture's list. Outside a running test it is null and nothing is
    // recorded.
    if (Freed) Freed->push_back(Value);
  }
  double GetDataValue(int) const override { return Value; }
  // Value goes across only when the target is a TValueItem too; any other target gets just what
  // TData itself copies.
  void AssignTo(IData* Data) override {
    TData::AssignTo(Data);
    if (auto* item = dynamic_cast<TValueItem*>(Data)) item->Value = Value;
  }
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override {
    // FailWrite acts on writing alone and throws before a byte of this item goes out, so a failure
    // leaves whole items in front of it in the stream.
    if (Action == rwWrite && FailWrite) throw EWriteError(QStringLiteral("Cannot write this item."));
    ::StreamValue(Action, Stream, Value);
  }

  double Value = 0;
  bool FailWrite = false;
  static inline int Live = 0;
  static inline std::vector<double>* Freed = nullptr;
};

// Decimals starts at 3 and takes four bytes when stored. Tests write 5, so after a read 5 means
// the formats came from the stream and 3 means they were never read.
class TTestFormats : public TFormatData {
 public:
  int Count() const override { return 2; }
  void Edit() override { ++Edits; }
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override { ::StreamValue(Action, Stream, Decimals); }
  int32_t Decimals = 3;
  int Edits = 0;
};

class TValueList : public TListData {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TValueList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TValueItem>(); }
  // Tests set WithFormats on a finished list and still get the formats, so the flag has to be set
  // before the list is first asked for them.
  void InitialiseDataFormats() override {
    if (WithFormats) SetDataFormats(std::make_unique<TTestFormats>());
  }
  // Must match what TValueItem::StreamData writes, one double of 8 bytes. A read holds the stored
  // count against the bytes left by this size, so a larger figure would refuse good streams.
  int64_t MinStoredItemSize() const override { return sizeof(double); }
  // Clipboard, grid colours and undo items belong to the editing side.
  void CopyMarked() override {}
  TColor GridColourBrush(int) override { return 0; }
  TColor GridColourFont(int) override { return 0; }
  IUndoPtr GetUndo(int, int, const TOnUndo&) override { return nullptr; }
  void DisposeMarkedData(TUndoList*, TUndoRedo*, const TArrayBoolean&) override {}

  // The cast is unchecked and relies on the list holding TValueItem objects only. A list whose
  // NewData makes something else, as TEmptyList further down does, has to be read through Items.
  TValueItem* At(int Index) const { return static_cast<TValueItem*>(Items(Index)); }
  TValueItem* AddValue(double Value) {
    auto* item = static_cast<TValueItem*>(Add());
    // Value is set after Add has returned, so InitialiseChild and the extension grids see the new
    // item while its Value is still 0.
    item->Value = Value;
    return item;
  }
  // Reads the array by index and never follows the chain, so a broken link does not show here.
  // Tests pair it with ExpectConsistent or ExpectLinks for that reason.
  std::vector<double> Values() const {
    std::vector<double> values;
    for (int i = 0; i < Count(); ++i) values.push_back(At(i)->Value);
    return values;
  }

  bool WithFormats = false;
};

// Records what the host list tells an extension grid.
class TRecordingExtend : public IListGridExtend {
 public:
  void Add() override { Calls << QStringLiteral("Add"); }
  QString DataString(int) override { return {}; }
  bool GetGridDataActive() const override { return true; }
  void Move(int64_t CurIndex, int64_t NewIndex) override { Calls << QStringLiteral("Move %1 %2").arg(CurIndex).arg(NewIndex); }
  void SetGridDataActive(bool) override {}
  void SetItemIndex(int Index, int ItemIndex) override { Calls << QStringLiteral("Item %1 %2").arg(Index).arg(ItemIndex); }
  void SortIndex() override { Calls << QStringLiteral("Sorted"); }
  QStringList DataHeadings() const override { return {}; }
  QString DataToString(int, int) override { return {}; }
  int FieldCount() const override { return 0; }
  QString GetDataHeading(int) const override { return {}; }
  bool InsertRecord(int) override { return true; }
  bool MonitorDataChanged() const override { return false; }
  void StringToData(int, int, const QString&) override {}
  void Delete(int64_t Index) override { Calls << QStringLiteral("Delete %1").arg(Index); }
  QString Descriptor() const override { return {}; }
  int GetCount() const override { return 0; }
  TObject* GetObject() override { return nullptr; }
  bool HasData() const override { return false; }
  bool Insert(int Index) override {
    Calls << QStringLiteral("Insert %1").arg(Index);
    return true;
  }
  void RemoveAll(const TIndexValid&) override {}
  bool Supports(TDataListFunction) const override { return false; }

  // One text per recorded call, in call order, such as "Move 1 3" for Move(1, 3). A single
  // comparison of the whole list therefore checks the calls, their arguments and their order
  // together.
  QStringList Calls;
};

// The list's invariants: chain, ends, parents and indexes follow the array.
void ExpectConsistent(TListData& List) {
  const int count = List.Count();
  // An empty list has to answer null at both ends, not the item that was there last.
  EXPECT_EQ(List.BaseData(), count ? List.Items(0) : nullptr);
  EXPECT_EQ(List.FinalData(), count ? List.Items(count - 1) : nullptr);
  for (int i = 0; i < count; ++i) {
    TData* item = List.Items(i);
    ASSERT_EQ(item->Previous(), i > 0 ? List.Items(i - 1) : nullptr) << "item " << i;
    ASSERT_EQ(item->Next(), i + 1 < count ? List.Items(i + 1) : nullptr) << "item " << i;
    ASSERT_EQ(item->Parent(), &List) << "item " << i;
    // The strictest of the checks: after a Move, or after an item held outside is inserted again,
    // DataIndex may lag behind the array, so tests call ResetList before coming here. ExpectLinks
    // is the check that leaves DataIndex out.
    ASSERT_EQ(item->DataIndex(), i);
  }
}

class ListDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TValueItem::Live = 0;
    TValueItem::Freed = &Freed;
    // A global flag that lists set and that their own clearing does not take back, so a value left
    // by an earlier test would otherwise carry over.
    ModelDataChanged = false;
    Scripted().Reset();
  }
  void TearDown() override {
    // The list has to go here and not with the fixture: Freed is declared after List and would be
    // destroyed before it, and the item destructors would then push into a dead vector. The leak
    // check below also needs the items gone.
    List.reset();
    // The lists and items local to a test body are already destroyed at this point, so the count
    // covers those as well as the fixture's list.
    EXPECT_EQ(TValueItem::Live, 0) << "items leaked";
    TValueItem::Freed = nullptr;
    // An answer that was scripted but never asked for fails the test, so a prompt that stops
    // appearing is noticed.
    EXPECT_TRUE(Scripted().AllAnswered());
  }
  TValueList& Fill(std::initializer_list<double> Values) {
    // Appends behind whatever the list holds and does not clear it first: after one Add, Fill({1,
    // 2}) leaves three items.
    for (double value : Values) List->AddValue(value);
    return *List;
  }

  std::unique_ptr<TValueList> List = std::make_unique<TValueList>();
  std::vector<double> Freed;
};

TEST_F(ListDataTest, AddTakesTheItemIn) {
  std::vector<TData*> initialised;
  List->InitialiseChild = [&](TData* Data) { initialised.push_back(Data); };
  TData* first = List->Add();
  EXPECT_EQ(List->BaseData(), first);
  EXPECT_EQ(List->FinalData(), first);
  EXPECT_EQ(first->Previous(), nullptr);
  EXPECT_EQ(first->Next(), nullptr);
  EXPECT_EQ(first->DataIndex(), 0);
  EXPECT_EQ(first->Parent(), List.get());
  // Compared before Fill adds more, since the hook stays in place and would record those items
  // too. One entry means that Add called it exactly once.
  EXPECT_EQ(initialised, std::vector<TData*>{first});
  List->Add(nullptr);
  EXPECT_EQ(List->Count(), 1);
  Fill({1, 2});
  ExpectConsistent(*List);
  // Get counts records from 1, unlike Items and At: with three items, 1 to 3 are valid, while 0
  // and 4 answer null. GetRecordNo is the way back, so index 2 gives record 3, and 0 stands for no
  // item.
  EXPECT_EQ(List->Get(0), nullptr);
  EXPECT_EQ(List->Get(1), first);
  EXPECT_EQ(List->Get(List->Count() + 1), nullptr);
  EXPECT_EQ(List->GetRecordNo(List->At(2)), 3);
  EXPECT_EQ(List->GetRecordNo(nullptr), 0);
}

TEST_F(ListDataTest, IndexesOutsideTheList) {
  Fill({1, 2, 3});
  // Three items make 0 to 2 valid. GetData, Delete and Move throw outside that range, whereas
  // DeleteIndexAndFree and SetMarked below quietly do nothing.
  EXPECT_THROW(List->GetData(3), EArgumentOutOfRange);
  EXPECT_THROW(List->Delete(-1), EArgumentOutOfRange);
  EXPECT_THROW(List->Move(0, 3), EArgumentOutOfRange);
  // Lives on the stack, so neither Insert below may take it in: the list would later delete an
  // object that was not made with new.
  TValueItem loose;
  EXPECT_THROW(List->Insert(-1, &loose), EArgumentOutOfRange);
  List->Insert(4, &loose);  // past the end: nothing
  EXPECT_EQ(List->Count(), 3);
  List->DeleteIndexAndFree(3);
  List->SetMarked(5, true);
  EXPECT_FALSE(List->GetMarked(5));
  // An index without an item is accepted here, and the active data then reads as null.
  List->SetActiveIndex(7);
  EXPECT_EQ(List->GetActiveData(), nullptr);
  List->SetActiveIndex(1);
  EXPECT_EQ(List->GetActiveData(), List->At(1));
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 2, 3}));
}

TEST_F(ListDataTest, InsertNewItems) {
  Fill({1, 2});
  // New items carry Value 0, so the list runs {1, 2}, then {1, 2, 0}. At a count of 3, index 4 is
  // refused. The form that makes its own item answers false for -1, where the form that is given
  // one throws.
  EXPECT_TRUE(List->Insert(2)) << "at Count appends";
  EXPECT_FALSE(List->Insert(4));
  EXPECT_FALSE(List->Insert(-1)) << "nothing made, nothing leaked";
  EXPECT_EQ(List->Count(), 3);
  EXPECT_TRUE(List->Insert(0));
  EXPECT_EQ(List->Values(), (std::vector<double>{0, 1, 2, 0}));
  ExpectConsistent(*List);
  // The item passed in only marks the place. The answer is the index of the new item, 2, which
  // pushes the item with Value 2 on to index 3.
  EXPECT_EQ(List->Insert(List->At(2)), 2) << "a new item before the given one";
  EXPECT_EQ(List->Values(), (std::vector<double>{0, 1, 0, 2, 0}));
  TValueList other;
  // The item is not found in this list, so there is no place to insert before. The answer 5 is the
  // count from before the call, which is the index of the appended item.
  EXPECT_EQ(List->Insert(other.Add()), 5) << "an item of another list: appended";
  // Unlike Insert(4) above, a row far past the end still adds an item, taking the count from 6 to
  // 7.
  EXPECT_TRUE(List->InsertRecord(99));
  EXPECT_EQ(List->Count(), 7);
  auto* after = List->Add(List->At(0), std::make_unique<TValueItem>());
  EXPECT_EQ(List->IndexOf(after), 1);
  ExpectConsistent(*List);
  // Without an item to follow, nothing is added and the answer is null. The new item was handed
  // over by unique_ptr and has to be freed all the same, or the leak check in TearDown fails.
  EXPECT_EQ(List->Add(nullptr, std::make_unique<TValueItem>()), nullptr);
}

TEST_F(ListDataTest, DeleteTakesOutWithoutFreeingAndUndoPutsBack) {
  TRecordingExtend extend;
  Fill({0, 1, 2});
  List->ListExtendAdd(&extend);
  List->ListExtendAdd(&extend);  // once only
  std::vector<IData*> deleted;
  List->SetOnDelete([&](IData* Data) { deleted.push_back(Data); });

  TValueItem* middle = List->At(1);
  List->Delete(1);
  EXPECT_EQ(TValueItem::Live, 3) << "not freed";
  EXPECT_EQ(List->At(0)->Next(), List->At(1));
  EXPECT_EQ(List->At(1)->Previous(), List->At(0));
  EXPECT_EQ(List->At(1)->DataIndex(), 1);
  // The item taken out keeps its parent and its old index, which is what an undo needs to put it
  // back in the same place.
  EXPECT_EQ(middle->Parent(), List.get());
  EXPECT_EQ(middle->DataIndex(), 1);
  EXPECT_EQ(deleted, std::vector<IData*>{middle});
  // A single entry also shows that adding the same extension twice registered it once.
  EXPECT_EQ(extend.Calls, QStringList{QStringLiteral("Delete 1")});

  List->Insert(1, middle);  // as an undo does
  EXPECT_EQ(List->Values(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(extend.Calls.last(), QStringLiteral("Insert 1"));
  // Inserting an item that was held outside may leave DataIndex behind, so the list is renumbered
  // before the strict check.
  List->ResetList();
  ExpectConsistent(*List);

  auto single = std::make_unique<TValueList>();
  TData* only = single->Add();
  single->Delete(0);
  EXPECT_EQ(single->BaseData(), nullptr);
  EXPECT_EQ(single->FinalData(), nullptr);
  // Delete only takes the item out of the list, so from then on the caller owns it and has to free
  // it.
  delete only;
  List->ListExtendRemove(&extend);
  List->Delete(0);
  // Still the two calls from before, "Delete 1" and "Insert 1": an extension that was removed no
  // longer hears of edits.
  EXPECT_EQ(extend.Calls.size(), 2);
  // The vector holds the middle item and then the one just deleted. The middle one went back into
  // the list, which frees it, so only the last entry is left for the test to free.
  delete deleted.back();
}

// Taking many items out in one pass and putting them back in one pass leave
// the list, the items taken and the extension grids as Delete of each from
// the last to the first, and Insert of each from the first, would.
TEST_F(ListDataTest, BulkTakeOutAndPutBackMatchOneByOne) {
  // None, all, the first alone, the last alone, a mixture, and both ends. The final pattern has
  // three flags for six items: items without a flag count as unmarked.
  const std::vector<std::vector<uint8_t>> patterns = {
      {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1},
      {0, 1, 0, 1, 1, 0}, {1, 1, 0, 0, 1, 1}, {0, 1, 1}};
  for (const std::vector<uint8_t>& marked : patterns) {
    SCOPED_TRACE(::testing::PrintToString(marked));
    TValueList bulk, single;
    TRecordingExtend bulkExtend, singleExtend;
    std::vector<double> bulkDeleted, singleDeleted;
    for (TValueList* list : {&bulk, &single})
      for (double value : {0, 1, 2, 3, 4, 5}) list->AddValue(value);
    bulk.ListExtendAdd(&bulkExtend);
    single.ListExtendAdd(&singleExtend);
    bulk.SetOnDelete([&](IData* Data) { bulkDeleted.push_back(dynamic_cast<TValueItem*>(Data)->Value); });
    single.SetOnDelete([&](IData* Data) { singleDeleted.push_back(dynamic_cast<TValueItem*>(Data)->Value); });

    TListData::TTakenItems taken = bulk.ExtractMarked(marked);
    TListData::TTakenItems one;
    // From the last index down, so that a removal never shifts an item still to be taken.
    // Inserting at the front keeps the result ascending: flags {0, 1, 0, 1, 1, 0} take out 4, 3, 1
    // and leave 1, 3, 4 in the vector.
    for (int i = static_cast<int>(marked.size()) - 1; i >= 0; --i)
      if (marked[static_cast<size_t>(i)]) one.insert(one.begin(), {i, single.Extract(i).release()});
    EXPECT_EQ(bulk.Values(), single.Values());
    EXPECT_EQ(bulkDeleted, singleDeleted) << "told of each, last first";
    EXPECT_EQ(bulkExtend.Calls, singleExtend.Calls);
    ExpectConsistent(bulk);
    ASSERT_EQ(taken.size(), one.size());
    for (size_t k = 0; k < taken.size(); ++k) {
      EXPECT_EQ(taken[k].Index, one[k].Index);
      EXPECT_EQ(taken[k].Data->DataIndex(), taken[k].Index) << "an item taken keeps its index";
    }

    bulk.InsertTaken(taken);
    // Ascending order matters: an index is right only once the lower ones are back. Putting 1, 3,
    // 4 into {0, 2, 5} gives {0, 1, 2, 5}, then 3 lands behind 2, and 4 behind 3.
    for (const TListData::TTakenItem& item : one) single.Insert(item.Index, item.Data);
    // Only the list filled one by one needs this; InsertTaken has to leave its indexes in order by
    // itself, as the check of bulk below requires.
    single.ResetList();
    EXPECT_EQ(bulk.Values(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(bulkExtend.Calls, singleExtend.Calls);
    ExpectConsistent(bulk);
    bulk.ListExtendRemove(&bulkExtend);
    single.ListExtendRemove(&singleExtend);
  }
  // The fixture's list is empty here, so even index 1 has no item. DisposeMarked, in contrast,
  // ignores flags past the end.
  EXPECT_THROW(List->ExtractMarked({0, 1}), EArgumentOutOfRange) << "a flag past the last item";
}

// Put back into a list that has become shorter meanwhile, an item whose
// place lies past the end goes to the end, as Insert does.
TEST_F(ListDataTest, BulkPutBackPastTheEndAppends) {
  Fill({0, 1, 2, 3});
  // Takes out 1 and 3 and leaves {0, 2}, which the next two lines free. Index 1 then meets an
  // empty list and index 3 a list of one, so both items are appended in the order they were taken.
  TListData::TTakenItems taken = List->ExtractMarked({0, 1, 0, 1});
  List->DeleteIndexAndFree(0);
  List->DeleteIndexAndFree(0);
  List->InsertTaken(taken);
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 3}));
  ExpectConsistent(*List);
}

TEST_F(ListDataTest, SetCountFreesFromTheEnd) {
  Fill({0, 1, 2, 3, 4});
  List->SetCount(2);
  EXPECT_EQ(Freed, (std::vector<double>{4, 3, 2}));
  // Growing fills up with new items from NewData, whose Value is 0.
  List->SetCount(4);
  EXPECT_EQ(List->Count(), 4);
  // EnsureCount only ever raises the count, so asking for 3 leaves the 4 items alone; SetCount is
  // the one that shrinks.
  List->EnsureCount(3);
  EXPECT_EQ(List->Count(), 4);
  List->SetCount(3);
  // The argument is an index, so 5 means at least six items. When the item exists already, as
  // index 1 does below, nothing is added.
  TData* last = List->GetEnsureCount(5);
  EXPECT_EQ(List->Count(), 6);
  EXPECT_EQ(last, List->FinalData());
  EXPECT_EQ(List->GetEnsureCount(1), List->Items(1));
  // GetAdd takes a record number counted from 1: record 8 is index 7, and the list grows from 6 to
  // 8 items to reach it.
  TData* added = List->GetAdd(8);
  EXPECT_EQ(added, List->Items(7));
  ExpectConsistent(*List);
  QStringList pick;
  // Lists the record numbers from the given one up to the count, here 6 to 8.
  List->SetPickList(6, &pick);
  EXPECT_EQ(pick, (QStringList{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
}

TEST_F(ListDataTest, OffsetAlongTheChain) {
  Fill({0, 1, 2});
  TData* last = List->FinalData();
  // The first argument says whether to go round the ends. With three items, one step on from the
  // last gives the first, and four steps back from the first gives index -4, which is 2 after
  // wrapping. Without wrapping, a step past an end gives null.
  EXPECT_EQ(List->OffsetData(true, 1, last), List->BaseData());
  EXPECT_EQ(List->OffsetData(false, 1, last), nullptr);
  EXPECT_EQ(List->OffsetData(true, -4, List->BaseData()), List->FinalData());
  EXPECT_EQ(List->OffsetData(false, 0, last), last);
  EXPECT_EQ(List->OffsetData(false, -2, last), List->BaseData());
}

TEST_F(ListDataTest, RemoveAllAndDispose) {
  Fill({0, 1, 2, 3, 4});
  // The condition sees the index from before anything was removed, so 0, 2 and 4 go. They are
  // freed from the last to the first.
  List->RemoveAll([](int Index) { return Index % 2 == 0; });
  EXPECT_EQ(Freed, (std::vector<double>{4, 2, 0}));
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 3}));
  ExpectConsistent(*List);
  // An empty condition removes everything.
  List->RemoveAll(nullptr);
  EXPECT_FALSE(List->HasData());
  EXPECT_EQ(List->BaseData(), nullptr);

  TRecordingExtend extend;
  Fill({0, 1, 2, 3});
  List->ListExtendAdd(&extend);
  std::vector<double> told;
  List->SetOnDelete([&](IData* Data) { told.push_back(dynamic_cast<TValueItem*>(Data)->Value); });
  Freed.clear();
  // Three flags for four items: the item without a flag stays.
  List->DisposeChecked({1, 0, 1});
  // The handler hears first to last, while freeing and the extension calls go last to first. It
  // reads item 2 after item 0, and item 2 is the first to be freed, so both must be reported
  // before either is freed.
  EXPECT_EQ(told, (std::vector<double>{0, 2}));
  EXPECT_EQ(Freed, (std::vector<double>{2, 0}));
  EXPECT_EQ(extend.Calls, (QStringList{QStringLiteral("Delete 2"), QStringLiteral("Delete 0")}));
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 3}));
  ExpectConsistent(*List);

  told.clear();
  // The list is {1, 3} by now, so the flag at index 1 takes out the item with Value 3.
  List->DisposeMarked({0, 1, 1, 1});  // flags past the end are ignored
  EXPECT_EQ(told, std::vector<double>{3});
  EXPECT_EQ(List->Values(), std::vector<double>{1});
  List->DisposeData([](int) { return true; });
  EXPECT_FALSE(List->HasData());
}

TEST_F(ListDataTest, Marking) {
  EXPECT_TRUE(List->AllMarked()) << "an empty list";
  EXPECT_FALSE(List->HasMarked());
  Fill({0, 1, 2});
  List->SetMarked(1, true);
  EXPECT_TRUE(List->HasMarked());
  EXPECT_FALSE(List->AllMarked());
  EXPECT_EQ(List->GetMarkedArray(), (TArrayBoolean{0, 1, 0}));
  // Has one entry per item like GetMarkedArray, but stays all zero although item 1 is marked.
  EXPECT_EQ(List->GetArrayBoolean(), (TArrayBoolean{0, 0, 0}));
  List->ClearMarked();
  EXPECT_FALSE(List->GetMarked(1));
}

TEST_F(ListDataTest, LargestAndSmallestValues) {
  struct TCase {
    std::vector<double> Values;
    double Max;
    double Min;
  };
  // The order of values counts: after 2, NaN, 1 both answers are 1, as the value behind the NaN
  // starts afresh, while a NaN at the end is the answer itself. An infinite extreme is answered as
  // 0 and leaves the other end alone: 1, Inf gives a maximum of 0 and a minimum of 1. An empty
  // list gives 0 for both.
  const TCase cases[] = {{{}, 0, 0},        {{2, NaN, 1}, 1, 1}, {{1, NaN}, NaN, NaN},
                         {{1, Inf}, 0, 1},  {{-3, 5, 2}, 5, -3}, {{1, -Inf}, 1, 0}};
  for (const TCase& c : cases) {
    TValueList list;
    for (double value : c.Values) list.AddValue(value);
    const double max = list.MaxDataValue(otValue, 0), min = list.MinDataValue(otValue, 0);
    if (std::isnan(c.Max)) {
      EXPECT_TRUE(std::isnan(max));
    } else {
      EXPECT_EQ(max, c.Max);
    }
    if (std::isnan(c.Min)) {
      EXPECT_TRUE(std::isnan(min));
    } else {
      EXPECT_EQ(min, c.Min);
    }
  }
}

TEST_F(ListDataTest, SortOrdersNaNLastAndTellsTheExtensions) {
  TRecordingExtend extend;
  Fill({3, NaN, 1, 2, NaN, 0});
  List->ListExtendAdd(&extend);
  TFakeProgressBar bar;
  TFakeStatusPanel panel;
  {
    TProgressData progress(&bar, &panel, nullptr, true);
    List->SortAscending(0, &progress);
    EXPECT_EQ(panel.History.first(), QStringLiteral("Sorting nodes..."));
    // Looked at while progress is still alive, so it is the sort that clears the text and not the
    // destructor of the progress object.
    EXPECT_TRUE(panel.Text().isEmpty()) << "the marquee ends with the sort";
  }
  const std::vector<double> ascending = List->Values();
  EXPECT_EQ(std::vector<double>(ascending.begin(), ascending.begin() + 4), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_TRUE(std::isnan(ascending[4]) && std::isnan(ascending[5]));
  ExpectConsistent(*List);
  // Old position -> new position for every item, then the end of the sort.
  ASSERT_EQ(extend.Calls.size(), 7);
  // The calls come in the order of the new positions. Value 0 stood at index 5 and goes to 0, so
  // "Item 5 0" is first; value 3 goes from 0 to 3 and is the fourth call.
  EXPECT_EQ(extend.Calls[0], QStringLiteral("Item 5 0"));
  EXPECT_EQ(extend.Calls[3], QStringLiteral("Item 0 3"));
  EXPECT_EQ(extend.Calls[6], QStringLiteral("Sorted"));

  List->SortDescending(0, nullptr);
  const std::vector<double> descending = List->Values();
  EXPECT_EQ(std::vector<double>(descending.begin(), descending.begin() + 4), (std::vector<double>{3, 2, 1, 0}));
  // NaN stays at the end in this direction too, so a descending sort is not an ascending one read
  // backwards.
  EXPECT_TRUE(std::isnan(descending[5]));

  // A comparison may throw in the middle of a sort. The order of the items is then left open, but
  // the array, chain and indexes still have to agree.
  EXPECT_THROW(List->Sort([](const TData&, const TData&) -> int { throw std::runtime_error("compare"); }),
               std::runtime_error);
  ExpectConsistent(*List);
}

TEST_F(ListDataTest, MoveKeepsIndexesUntilReset) {
  TRecordingExtend extend;
  Fill({0, 1, 2, 3, 4});
  List->ListExtendAdd(&extend);
  // The second index is where the item ends up once it has been taken out: 1 leaves index 1, the
  // rest close up, and it lands at index 3.
  List->Move(1, 3);
  EXPECT_EQ(List->Values(), (std::vector<double>{0, 2, 3, 1, 4}));
  EXPECT_EQ(List->At(3)->DataIndex(), 1) << "Move leaves the indexes";
  EXPECT_EQ(extend.Calls, QStringList{QStringLiteral("Move 1 3")});
  // From the last place to the first, back again, and once more, so both ends change in both
  // directions. The net effect is a single Move(4, 0).
  List->Move(4, 0);
  List->Move(0, 4);
  List->Move(4, 0);
  EXPECT_EQ(List->Values(), (std::vector<double>{4, 0, 2, 3, 1}));
  List->ResetList();
  ExpectConsistent(*List);
  List->ReverseList();
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 3, 2, 0, 4}));
  ExpectConsistent(*List);
}

TEST_F(ListDataTest, MergeAndMoveBetweenLists) {
  Fill({0, 1});
  auto other = std::make_unique<TValueList>();
  other->AddValue(10);
  other->AddValue(11);
  // The form that takes a reference empties the other list but leaves it usable: it gets another
  // item below before being handed over whole.
  List->MergeLists(*other);
  EXPECT_FALSE(other->HasData());
  EXPECT_EQ(other->BaseData(), nullptr);
  EXPECT_EQ(List->Values(), (std::vector<double>{0, 1, 10, 11}));
  ExpectConsistent(*List);

  other->AddValue(20);
  List->MergeLists(std::move(other));
  EXPECT_EQ(List->Count(), 5);

  TValueList target;
  TValueItem* moved = List->At(1);
  // Called on the list that receives, with the giving list as the second argument. The same object
  // changes hands, so the pointer held in moved stays good.
  target.MoveDataToList(moved, List.get());
  EXPECT_EQ(List->Values(), (std::vector<double>{0, 10, 11, 20}));
  EXPECT_EQ(target.Values(), std::vector<double>{1});
  EXPECT_EQ(moved->Parent(), &target);
  ExpectConsistent(*List);
  ExpectConsistent(target);
  // Belongs to no list. The call has to throw before taking the item in, since the target would
  // otherwise delete an object on the stack.
  TValueItem stranger;
  EXPECT_THROW(target.MoveDataToList(&stranger, List.get()), EArgumentOutOfRange);
}

TEST_F(ListDataTest, CopiesAndClones) {
  Fill({5, 6});
  List->At(1)->Marked = true;
  std::unique_ptr<TListData> clone = List->Clone();
  auto& copy = static_cast<TValueList&>(*clone);
  EXPECT_EQ(copy.Values(), (std::vector<double>{5, 6}));
  EXPECT_TRUE(copy.At(1)->Marked);
  EXPECT_NE(copy.At(0), List->At(0));
  TValueList other;
  other.AddValue(1);
  // Replaces what the target held: its own item with Value 1 is gone afterwards.
  other.AssignFrom(*List);
  EXPECT_EQ(other.Values(), (std::vector<double>{5, 6}));
}

TEST_F(ListDataTest, ChangedFlagMarksTheModel) {
  List->SetDataChanged(true);
  EXPECT_TRUE(ModelDataChanged);
  List->SetDataChanged(false);
  EXPECT_TRUE(ModelDataChanged) << "clearing a list's flag never clears the model's";

  class TLocalList : public TValueList {
    // With this answer the list keeps its changed flag to itself and leaves the model's alone.
    bool GetGlobalData() const override { return false; }
  } local;
  ModelDataChanged = false;
  local.SetDataChanged(true);
  EXPECT_FALSE(ModelDataChanged);
  EXPECT_TRUE(local.GetDataChanged());
}

TEST_F(ListDataTest, ConfirmAutoCreateAsksForTenOrMore) {
  Fill({0, 1, 2});
  // With three items, going to 12 adds nine, which is below the limit, so no question comes and no
  // answer is scripted. Going to 13 adds ten and asks.
  EXPECT_TRUE(List->ConfirmAutoCreate(12, QString()));
  Scripted().Answer(mrNo);
  EXPECT_FALSE(List->ConfirmAutoCreate(13, QString()));
  const auto asked = Scripted().Asked();
  // One question after two calls proves that the first call did not ask.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text,
            QStringLiteral("This operation will create an additional 10 Data Structures. Do you want to proceed?"));
  EXPECT_EQ(asked[0].Type, mtWarning);
  Scripted().Answer(mrYes);
  EXPECT_TRUE(List->ConfirmAutoCreate(20, QStringLiteral("Nodes")));
  // Going from 3 to 20 adds 17. The name given replaces the "Data Structures" that an empty name
  // falls back on.
  EXPECT_TRUE(Scripted().Asked()[1].Text.contains(QStringLiteral("additional 17 Nodes.")));
}

TEST_F(ListDataTest, ContractAnswers) {
  EXPECT_TRUE(List->Supports(dlfEdit));
  EXPECT_TRUE(List->Supports(dlfEditAdd));
  EXPECT_TRUE(List->Supports(dlfEditDelete));
  EXPECT_FALSE(List->Supports(dlfViewInsert));
  EXPECT_EQ(List->FieldCount(), 0);
  // An infinite distance loses any comparison for the nearest item, so a list without positions is
  // never picked.
  EXPECT_TRUE(std::isinf(List->ClosestDistance({})));
  EXPECT_EQ(List->DataType(0), vdtFloat);
  IListMarked* marked = List.get();
  EXPECT_EQ(dynamic_cast<TListData*>(marked), List.get());
  EXPECT_EQ(marked->GetObject(), List.get());
  TValueList formatted;
  formatted.WithFormats = true;
  // The number of fields comes from Count of the formats; the same question to the list without
  // formats gave 0 above.
  EXPECT_EQ(formatted.FieldCount(), 2);
  formatted.EditDataFormats();
  EXPECT_EQ(static_cast<TTestFormats*>(formatted.GetDataFormats())->Edits, 1);
}

// ---------------------------------------------------------------------------
// Streaming

TEST_F(ListDataTest, StreamRoundTripWithDescriptionFormatsAndProgress) {
  List->WithFormats = true;
  List->SetDescription(QStringLiteral("Deposition points"));
  Fill({1.5, -2, 3});
  static_cast<TTestFormats*>(List->GetDataFormats())->Decimals = 5;
  TMemoryStream stream;
  TFakeProgressBar bar;
  auto progress = std::make_shared<TUpdateUI>(&bar, nullptr, nullptr);
  progress->InitialiseProgress(1, 0, 3);
  List->StreamData(rwWrite, CurrentFileVersion(), stream, progress);
  EXPECT_EQ(progress->GetProgress(), 3) << "one step per item";
  // A length of 4 bytes, 17 bytes of text, 4 for the decimals, 4 for the count and three doubles
  // of 8 make 53 bytes.
  EXPECT_EQ(stream.Size(), 4 + 17 + 4 + 4 + 3 * 8);

  stream.SetPosition(0);
  TValueList back;
  back.WithFormats = true;
  back.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
  EXPECT_EQ(back.GetDescription(), QStringLiteral("Deposition points"));
  EXPECT_EQ(static_cast<TTestFormats*>(back.GetDataFormats())->Decimals, 5);
  EXPECT_EQ(back.Values(), (std::vector<double>{1.5, -2, 3}));
  EXPECT_FALSE(back.StreamingData());
  ExpectConsistent(back);

  struct TCase {
    TFileVersion Version;
    int64_t Size;
  };
  // The version decides which parts exist: 12 bytes at 1.0, 33 at 1.7 with the description, 37 at
  // 1.8 with the formats. The stream holds no version of its own, so the read has to be told the
  // one used for writing.
  for (const TCase& c : {TCase{{1, 0}, 4 + 8}, TCase{{1, 7}, 4 + 17 + 4 + 8}, TCase{{1, 8}, 4 + 17 + 4 + 4 + 8}}) {
    TValueList one;
    one.WithFormats = true;
    one.SetDescription(QStringLiteral("Deposition points"));
    one.AddValue(9);
    TMemoryStream older;
    one.StreamData(rwWrite, c.Version, older, nullptr);
    EXPECT_EQ(older.Size(), c.Size) << c.Version.ToString().toStdString();
    older.SetPosition(0);
    TValueList read;
    read.WithFormats = true;
    read.StreamData(rwRead, c.Version, older, nullptr);
    EXPECT_EQ(read.Values(), std::vector<double>{9});
  }
}

// The stored layout, byte for byte: description (from 1.1; UTF-16 before
// 1.7), formats (from 1.8), Int32 count, items. Rows on both sides of each
// gate, so that a gate moved by one version or a swapped field fails.
TEST_F(ListDataTest, StoredLayout) {
  // The length counts characters, not bytes: 2 stands before four bytes of UTF-16 here, and before
  // two bytes of UTF-8 below.
  const std::vector<uint8_t> description16{2, 0, 0, 0, 'P', 0, 't', 0};
  const std::vector<uint8_t> description8{2, 0, 0, 0, 'P', 't'};
  const std::vector<uint8_t> formats{5, 0, 0, 0};  // the test formats' Int32 decimals
  // Numbers are stored with the lowest byte first. As a double 1.5 is 0x3FF8 followed by zeros, so
  // F8 3F comes last; -2 is 0xC000 followed by zeros and ends in 00 C0.
  const std::vector<uint8_t> countAndItems{2, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0xF8, 0x3F,   // 1.5
                                           0, 0, 0, 0, 0, 0, 0, 0xC0};     // -2
  struct TCase {
    TFileVersion Version;
    std::vector<std::vector<uint8_t>> Parts;
  };
  const std::vector<TCase> cases{
      {{1, 0}, {countAndItems}},
      {{1, 1}, {description16, countAndItems}},
      {{1, 6}, {description16, countAndItems}},
      {{1, 7}, {description8, countAndItems}},
      {{1, 8}, {description8, formats, countAndItems}},
      {CurrentFileVersion(), {description8, formats, countAndItems}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Version.ToString().toStdString());
    std::vector<uint8_t> expected;
    for (const auto& part : c.Parts) expected.insert(expected.end(), part.begin(), part.end());
    TValueList list;
    list.WithFormats = true;
    list.SetDescription(QStringLiteral("Pt"));
    list.AddValue(1.5);
    list.AddValue(-2);
    static_cast<TTestFormats*>(list.GetDataFormats())->Decimals = 5;
    TMemoryStream stream;
    list.StreamData(rwWrite, c.Version, stream, nullptr);
    EXPECT_EQ(stream.Bytes(), expected);

    TMemoryStream bytes(expected);
    TValueList back;
    back.WithFormats = true;
    back.StreamData(rwRead, c.Version, bytes, nullptr);
    EXPECT_EQ(back.GetDescription(), c.Version >= TFileVersion::Create(1, 1) ? QStringLiteral("Pt") : QString());
    EXPECT_EQ(static_cast<TTestFormats*>(back.GetDataFormats())->Decimals,
              c.Version >= TFileVersion::Create(1, 8) ? 5 : 3);
    EXPECT_EQ(back.Values(), (std::vector<double>{1.5, -2}));
    // The read has to stop exactly at the end. A part that was written but skipped on reading
    // would leave bytes over, even if the values happened to match.
    EXPECT_EQ(bytes.Position(), bytes.Size());
  }
}

TEST_F(ListDataTest, ErrorWhileWritingIsRaisedNotStoredAsEmpty) {
  Fill({1, 2, 3});
  // The last of three, so the failure comes when writing is well under way.
  List->At(2)->FailWrite = true;
  TMemoryStream stream;
  EXPECT_THROW(List->StreamData(rwWrite, CurrentFileVersion(), stream, nullptr), EWriteError);
  // The flag has to be cleared on the way out of an exception too, or the list would go on
  // claiming to be streaming.
  EXPECT_FALSE(List->StreamingData());
}

TEST_F(ListDataTest, TruncatedOrCorruptStreamsRaise) {
  Fill({1, 2, 3});
  TMemoryStream stream;
  List->StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);

  std::vector<uint8_t> bytes = stream.Bytes();
  bytes.resize(bytes.size() - 4);  // the last item cut short
  TMemoryStream truncated(bytes);
  TValueList back;
  EXPECT_THROW(back.StreamData(rwRead, CurrentFileVersion(), truncated, nullptr), EReadError);
  // How many items remain after the failed read is left open; those that do must be linked and
  // numbered properly.
  ExpectConsistent(back);
  EXPECT_FALSE(back.StreamingData());

  // A count far beyond the bytes left is refused before anything is made.
  std::vector<uint8_t> huge = stream.Bytes();
  const size_t countAt = 4;  // behind the empty description
  // The count is stored lowest byte first, so this changes its top byte: 3 becomes 0x7F000003, or
  // 2130706435. Multiplied by 8 bytes per item that no longer fits in 32 bits, so the check needs
  // a wider type.
  huge[countAt + 3] = 0x7F;
  TMemoryStream corrupt(huge);
  TValueList none;
  EXPECT_THROW(none.StreamData(rwRead, CurrentFileVersion(), corrupt, nullptr), EReadError);
  EXPECT_EQ(none.Count(), 0);
  // Gives 0xFF000003, which is -16777213 as an Int32. A test against the bytes left alone would
  // let a negative count pass, so it has to be refused for itself.
  huge[countAt + 3] = 0xFF;  // negative
  TMemoryStream negative(huge);
  EXPECT_THROW(none.StreamData(rwRead, CurrentFileVersion(), negative, nullptr), EReadError);
}

// Items that store nothing cannot have their count checked against the
// bytes left: the room reserved for them is bounded, and grows as they come.
TEST_F(ListDataTest, ItemsThatStoreNothingDoNotReserveWhatACorruptCountClaims) {
  class TEmptyList : public TValueList {
   public:
    int64_t MinStoredItemSize() const override { return 0; }
    std::unique_ptr<TData> NewData() override {
      // Plays the part of a stream that runs out: with no bytes stored per item, the read itself
      // has nothing to fail on.
      if (Made == Limit) throw EReadError(QStringLiteral("No more items."));
      ++Made;
      return std::make_unique<TData>();
    }
    int Made = 0;
    int Limit = 3;
  };
  for (const int32_t count : {INT32_MAX, 100000}) {
    SCOPED_TRACE(count);
    TMemoryStream stream;
    stream.WriteValue(count);
    stream.SetPosition(0);
    TEmptyList list;
    // The huge count fails after three items; the other is allowed to finish. 100000 lies above
    // the 65536 bound checked below, so that read has to grow past the room first reserved.
    list.Limit = count == INT32_MAX ? 3 : count;
    if (count == INT32_MAX) {
      EXPECT_THROW(list.ReadData(CurrentFileVersion(), stream, nullptr), EReadError);
      // The items made before the failure stay in the list and must be in good order.
      EXPECT_EQ(list.Count(), 3);
      EXPECT_LE(list.Capacity(), 65536) << "no room reserved for the claimed count";
      ExpectConsistent(list);
    } else {
      EXPECT_EQ(list.ReadData(CurrentFileVersion(), stream, nullptr), count);
      EXPECT_EQ(list.Count(), count);
      ExpectConsistent(list);
    }
  }
}

// Lists of hundreds of thousands of items: operations that would shift the
// array once per item would not finish in the test's time.
TEST_F(ListDataTest, LargeListsStayLinear) {
  constexpr int count = 200000;
  // 7919 shares no factor with 200000, so the values are 0 to 199999 once each in mixed order. The
  // largest product, 199999 * 7919 = 1583792081, still fits in an int.
  for (int i = 0; i < count; ++i) List->AddValue((i * 7919) % count);
  List->SortAscending(0, nullptr);
  EXPECT_EQ(List->At(0)->Value, 0);
  EXPECT_EQ(List->At(count - 1)->Value, count - 1);
  TArrayBoolean marked(count, 0);
  // After the sort a value equals its index, so this marks the even values. The odd ones stay: 1
  // comes first, and 199999 moves from index 199999 to 99999.
  for (int i = 0; i < count; i += 2) marked[static_cast<size_t>(i)] = 1;
  List->DisposeMarked(marked);
  EXPECT_EQ(List->Count(), count / 2);
  EXPECT_EQ(List->At(0)->Value, 1);
  EXPECT_EQ(List->At(count / 2 - 1)->DataIndex(), count / 2 - 1);
  TMemoryStream stream;
  List->StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  stream.SetPosition(0);
  TValueList back;
  back.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
  EXPECT_EQ(back.Count(), count / 2);
  ExpectConsistent(back);
}

// Many items appended at once are taken in as Add takes each: after the
// items already held, in order, linked, numbered, initialised and shown to
// the extension grids, empty entries skipped (enough items for the work to
// be spread over the processors).
TEST_F(ListDataTest, AddRangeTakesTheItemsInAsAddWould) {
  Fill({1, 2});
  TRecordingExtend extend;
  List->ListExtendAdd(&extend);
  std::vector<TData*> initialised;
  List->InitialiseChild = [&](TData* Data) { initialised.push_back(Data); };
  for (const int count : {0, 1, 20000}) {
    // 2, 2 and 3 in the three rounds, as the list is not emptied in between.
    const int before = List->Count();
    std::vector<std::unique_ptr<TData>> items;
    std::vector<TData*> added;
    for (int i = 0; i < count; ++i) {
      auto item = std::make_unique<TValueItem>();
      item->Value = before + i;
      // The plain pointer is noted before ownership moves into the vector, so the same objects can
      // be looked for in the list later.
      added.push_back(item.get());
      items.push_back(std::move(item));
      // Leaves an empty entry behind items 0, 3, 6 and so on. The vector is then longer than
      // count, but the list may grow by count only.
      if (i % 3 == 0) items.push_back(nullptr);
    }
    initialised.clear();
    extend.Calls.clear();
    List->AddRange(items);
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(List->Count(), before + count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(List->Items(before + i), added[static_cast<size_t>(i)]);
    // The hook has to be called in list order, even when the work behind AddRange is shared among
    // threads.
    EXPECT_EQ(initialised, added);
    EXPECT_EQ(extend.Calls, QStringList(count, QStringLiteral("Add")));
    ExpectConsistent(*List);
  }
  List->ListExtendRemove(&extend);
}

// The links as a walk sees them: along Next from BaseData and along Previous
// from FinalData, the items in array order (DataIndex may lag, as after an
// undo's Insert or a Move, or hold a caller's own numbering).
void ExpectLinks(TListData& List) {
  const int count = List.Count();
  std::vector<TData*> forward, backward;
  // The size limit ends the walk one item past the count. A chain that runs in a circle then fails
  // the comparison below instead of looping for ever.
  for (TData* item = List.BaseData(); item && forward.size() <= static_cast<size_t>(count); item = item->Next())
    forward.push_back(item);
  for (TData* item = List.FinalData(); item && backward.size() <= static_cast<size_t>(count); item = item->Previous())
    backward.insert(backward.begin(), item);
  std::vector<TData*> items;
  for (int i = 0; i < count; ++i) items.push_back(List.Items(i));
  EXPECT_EQ(forward, items);
  EXPECT_EQ(backward, items);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(items[i]->GetNext(), i + 1 < count ? items[i + 1] : nullptr) << "item " << i;
    EXPECT_EQ(items[i]->GetPrevious(), i > 0 ? items[i - 1] : nullptr) << "item " << i;
    // IndexOf has to find the true place even where DataIndex holds something else, as after
    // ClearDataIndex or numbering by hand.
    EXPECT_EQ(List.IndexOf(items[i]), i);
    if (count > 0) {
      EXPECT_EQ(items[i]->BaseData(), items.front());
      EXPECT_EQ(items[i]->FinalData(), items.back());
    }
  }
}

TEST_F(ListDataTest, LinksFollowTheArrayThroughEveryEdit) {
  Fill({0, 1, 2, 3, 4, 5});
  TValueItem* held = nullptr;  // an item taken out, owned here until put back
  const auto put = [&](int Index) {
    // The list owns the item from here on, so the pointer is dropped to keep it from being put in
    // twice.
    List->Insert(Index, held);
    held = nullptr;
  };
  struct TStep {
    const char* Name;
    std::function<void()> Edit;
    std::vector<double> Values;
  };
  // The steps build on one another: Values is the whole list after a step and the start of the
  // next one, so a step cannot be moved, left out or added without working through the rest again.
  // The edits run in the loop below, not while this table is built.
  const std::vector<TStep> steps = {
      {"append", [&] { List->AddValue(6); }, {0, 1, 2, 3, 4, 5, 6}},
      {"take out the first", [&] { held = static_cast<TValueItem*>(List->Extract(0).release()); }, {1, 2, 3, 4, 5, 6}},
      {"put it back in the middle", [&] { put(3); }, {1, 2, 3, 0, 4, 5, 6}},
      {"take out the last", [&] { held = static_cast<TValueItem*>(List->Extract(6).release()); }, {1, 2, 3, 0, 4, 5}},
      {"put it back first", [&] { put(0); }, {6, 1, 2, 3, 0, 4, 5}},
      {"move forward", [&] { List->Move(1, 5); }, {6, 2, 3, 0, 4, 1, 5}},
      {"move back", [&] { List->Move(6, 0); }, {5, 6, 2, 3, 0, 4, 1}},
      {"insert a new item", [&] { List->Insert(2); }, {5, 6, 0, 2, 3, 0, 4, 1}},
      {"insert after an item", [&] { List->Add(List->At(7), std::make_unique<TValueItem>()); },
       {5, 6, 0, 2, 3, 0, 4, 1, 0}},
      {"free some", [&] { List->DisposeMarked({1, 0, 1, 0, 0, 0, 0, 0, 1}); }, {6, 2, 3, 0, 4, 1}},
      {"sort", [&] { List->SortAscending(0, nullptr); }, {0, 1, 2, 3, 4, 6}},
      {"reverse", [&] { List->ReverseList(); }, {6, 4, 3, 2, 1, 0}},
      {"number by hand", [&] { List->ClearDataIndex(); }, {6, 4, 3, 2, 1, 0}},
      {"number some by hand", [&] { List->At(2)->SetDataIndex(0), List->At(3)->SetDataIndex(7); }, {6, 4, 3, 2, 1, 0}},
      {"take out all but one", [&] { List->RemoveAll([](int Index) { return Index != 4; }); }, {1}},
      {"take out the only one", [&] { held = static_cast<TValueItem*>(List->Extract(0).release()); }, {}},
      {"put it back", [&] { put(0); }, {1}},
      {"put a new item in directly", [&] { List->Insert(0, new TValueItem()); }, {0, 1}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Edit();
    EXPECT_EQ(List->Values(), step.Values);
    // Checked without a ResetList in between: the links must hold directly after an edit, even
    // where the indexes do not.
    ExpectLinks(*List);
  }
}

TEST_F(ListDataTest, AnItemTakenOutKeepsTheNeighboursItHad) {
  Fill({0, 1, 2, 3, 4});
  TValueItem* first = List->At(0);
  TValueItem* second = List->At(1);
  TValueItem* third = List->At(2);
  TValueItem* fourth = List->At(3);
  // One at a time: each keeps the neighbours it had when it went.
  std::unique_ptr<TData> middle = List->Extract(2);
  EXPECT_EQ(middle->Previous(), second);
  EXPECT_EQ(middle->Next(), fourth);
  List->AddValue(5);
  // The list is now {1, 0, 3, 4, 5}, so the two items in front have changed places since middle
  // was taken out.
  List->Move(0, 1);
  EXPECT_EQ(middle->Previous(), second) << "the list's later edits do not reach it";
  EXPECT_EQ(middle->Next(), fourth);
  EXPECT_EQ(middle->BaseData(), second) << "back along the link it kept, then the list's (second is first now)";
  // In one pass: each keeps its neighbours from before the pass.
  TListData::TTakenItems taken = List->ExtractMarked({1, 1, 0, 0});  // second, first
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].Data, second);
  EXPECT_EQ(taken[0].Data->Previous(), nullptr);
  EXPECT_EQ(taken[0].Data->Next(), first);
  EXPECT_EQ(taken[1].Data->Previous(), second);
  EXPECT_EQ(taken[1].Data->Next(), fourth);
  ExpectLinks(*List);
  // Put back, they answer the list's links again.
  List->InsertTaken(taken);
  // InsertTaken has restored {1, 0, 3, 4, 5}, so index 2 puts the item between 0 and 3.
  List->Insert(2, middle.release());
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 0, 2, 3, 4, 5}));
  ExpectLinks(*List);
  // The answer now comes from the list and not from the link kept while outside, which named
  // second.
  EXPECT_EQ(third->Previous(), first);
  // Through the undo items, as the editors take items out and put them back.
  TUndoPtr undo = List->GetUndoDelete(0, nullptr);
  // The undo item was made while the item was still in the list; Delete then takes the item out
  // without freeing it, so it can be put back.
  List->Delete(0);
  EXPECT_EQ(second->Next(), first);
  ExpectLinks(*List);
  // Undo puts the item back at index 0 and answers with the object that takes it out again.
  IUndoPtr redo = undo->Undo();
  ExpectLinks(*List);
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 0, 2, 3, 4, 5}));
  redo->Undo();
  ExpectLinks(*List);
  EXPECT_EQ(List->Values(), (std::vector<double>{0, 2, 3, 4, 5}));
  delete second;  // the redo handed it back to the undo it answered, which is gone
}

TEST_F(ListDataTest, LinksOfItemsOutsideListsAndSetByHand) {
  Fill({0, 1, 2});
  TValueItem loose, other;
  EXPECT_EQ(loose.Next(), nullptr);
  // Changes the link of this item only; the list and its item at index 1 do not learn of it.
  loose.SetNextData(List->At(1));
  EXPECT_EQ(loose.Next(), List->At(1));
  EXPECT_EQ(loose.Previous(), nullptr);
  loose.SetPrevious(&other);
  other.SetNext(&loose);
  EXPECT_EQ(loose.Previous(), &other);
  EXPECT_EQ(loose.Next(), List->At(1)) << "setting one link keeps the other";
  // Found by following Previous until there is none, across items that are in no list.
  EXPECT_EQ(loose.BaseData(), &other);
  loose.SetNextData(nullptr);
  loose.SetPreviousData(nullptr);
  EXPECT_EQ(loose.FinalData(), &loose);
  other.SetNextData(nullptr);

  // An item in a list whose link is set by hand answers it, until a list
  // takes the item in again.
  TValueItem* last = List->At(2);
  // Only the answer of Next changes. The array stays as it is, and Previous still comes from the
  // list.
  last->SetNextData(&other);
  EXPECT_EQ(last->Next(), &other);
  EXPECT_EQ(last->Previous(), List->At(1));
  List->At(0)->SetNextData(nullptr);
  EXPECT_EQ(List->At(0)->Next(), nullptr) << "no link is a link set by hand too";
  // Giving and receiving list are the same here, so the item is taken out and appended, which
  // drops its link set by hand. The last item stays last; then 0 goes behind it, making {1, 2, 0}.
  List->MoveDataToList(last, List.get());
  List->MoveDataToList(List->At(0), List.get());
  EXPECT_EQ(List->Values(), (std::vector<double>{1, 2, 0}));
  ExpectLinks(*List);

  // A chain cleared answers no links until the list is relinked.
  List->ClearList();
  // The items themselves are still in the array, which is why At(1) works; only their links are
  // gone.
  EXPECT_EQ(List->At(1)->Next(), nullptr);
  EXPECT_EQ(List->At(1)->Previous(), nullptr);
  // Rebuilds the chain from the array, whose order ClearList left as it was.
  List->ResetList();
  ExpectLinks(*List);
}

}  // namespace
