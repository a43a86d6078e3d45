// The numbered set of lists: owning and parenting lists, the active list,
// moves, inserts, visibility, the nearest list, picker and clipboard texts,
// the changed flags and the stored form.
#include <gtest/gtest.h>

#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "render/ArrayListData.h"
#include "tests/core/PointList.h"
#include "tests/render/DrawableTestList.h"
#include "tests/support/ScriptedPlatform.h"

namespace {
using TNodeListArray = TArrayListData<TTestNodeList>;

// A set of n lists, list i holding one node at (10 i, 0) and the
// description "L<i>" (empty for i = 0).
void FillNodeListArray(TNodeListArray& Array, int Count) {
  for (int i = 0; i < Count; ++i) {
    auto list = std::make_unique<TTestNodeList>();
    list->AddNode(10.0 * i, 0);
    if (i > 0) list->SetDescription(QStringLiteral("L%1").arg(i));
    Array.Add(std::move(list));
  }
  // Adding a list marks the set as changed, so both the set's own flag and those of its lists are
  // cleared. A flag seen later then comes from the test itself.
  Array.SetDataChanged(false);
  Array.ClearChildDataChanged();
}

// Takes the borrowed pointers in their present order, so tests can compare identity and position.
// A pointer taken before a removal may be dangling afterwards and must not be dereferenced.
std::vector<TTestNodeList*> HeldNodeLists(const TNodeListArray& Array) {
  std::vector<TTestNodeList*> lists;
  for (const auto& list : Array.FDataArray) lists.push_back(list.get());
  return lists;
}

// Stores one list by itself, giving the bytes that the stored form of a whole set is expected to
// contain for it.
std::vector<uint8_t> StoredNodeListBytes(TTestNodeList& List, TFileVersion Version) {
  TMemoryStream stream;
  List.StreamData(rwWrite, Version, stream, nullptr);
  return stream.Bytes();
}
}  // namespace

// The active index starts at 0 although no list exists yet, so index and list must be checked
// separately: the lookups answer null. An empty set counts as all hidden but not as all visible.
TEST(ArrayListData, NewSetIsEmptyWithListZeroActive) {
  TNodeListArray array;
  EXPECT_EQ(array.GetListCount(), 0);
  EXPECT_EQ(array.ActiveIndex(), 0);
  EXPECT_EQ(array.ActiveList(), nullptr);
  EXPECT_EQ(array.ActiveData(), nullptr);
  EXPECT_TRUE(array.AllHidden());
  EXPECT_FALSE(array.AllVisible());
  EXPECT_FALSE(array.HasData());
  EXPECT_FALSE(array.IsVisual());
  EXPECT_FALSE(array.DataChanged());
  EXPECT_EQ(array.ItemNoString(0), QString());
  // Without an active list the result still has one entry, a null, rather than being empty.
  EXPECT_EQ(array.ActiveUndoRedoItems(), TObjectArray({nullptr}));
}

TEST(ArrayListData, AddingParentsListsAndTheFirstBecomesActive) {
  TNodeListArray array;
  // Even on an empty set this moves the active index from 0 to -1, so that the next check can show
  // AddNew not activating its list.
  array.RemoveAll();
  EXPECT_EQ(array.ActiveIndex(), -1);
  IListDataEdit* fresh = array.AddNew(-1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(array.ActiveIndex(), -1);  // AddNew leaves the active list alone
  EXPECT_EQ(fresh->GetParent(), &array);

  TNodeListArray other;
  other.SetDataChanged(false);
  auto list = std::make_unique<TTestNodeList>();
  TTestNodeList* added = list.get();
  other.Add(std::move(list));
  // A null list is ignored: the count stays at 1.
  other.Add(nullptr);
  EXPECT_EQ(other.GetListCount(), 1);
  EXPECT_EQ(other.ActiveList(), added);
  EXPECT_EQ(added->GetParent(), &other);
  EXPECT_TRUE(other.DataChanged());
  EXPECT_TRUE(other.IsVisual());
  EXPECT_EQ(other.ActiveUndoRedoItems(), TObjectArray({added}));
}

// With three lists, 7 is clamped to 2 and -5 to -1. ActiveList only reports that state, but
// ActiveData falls back to the first list and stores index 0, so the order of these reads matters.
TEST(ArrayListData, ActiveIndexIsClampedAndRepairedWhenRead) {
  TNodeListArray array;
  FillNodeListArray(array, 3);
  array.SetActiveIndex(7);
  EXPECT_EQ(array.ActiveIndex(), 2);
  array.SetActiveIndex(-5);
  EXPECT_EQ(array.ActiveIndex(), -1);
  EXPECT_EQ(array.ActiveList(), nullptr);
  EXPECT_EQ(array.ActiveData(), HeldNodeLists(array)[0]);
  EXPECT_EQ(array.ActiveIndex(), 0);
  array.SetActiveDataList(HeldNodeLists(array)[2]);
  EXPECT_EQ(array.ActiveIndex(), 2);
  TTestNodeList stranger;
  // A list the set does not hold leaves the active index as it was.
  array.SetActiveDataList(&stranger);
  EXPECT_EQ(array.ActiveIndex(), 2);
}

TEST(ArrayListData, RemovingAListFreesItAndActivatesTheLast) {
  TNodeListArray array;
  FillNodeListArray(array, 3);
  // Each list owns one node, so the live node count shows when a list is really freed: one less
  // after the first removal, three less after RemoveAll.
  const int live = TTestNode::Live;
  const auto lists = HeldNodeLists(array);
  array.SetActiveIndex(0);
  TTestNodeList stranger;
  // Removing an unknown list answers -1 and does not mark the set as changed; a successful removal
  // answers the index the list had.
  EXPECT_EQ(array.Remove(&stranger), -1);
  EXPECT_FALSE(array.DataChanged());
  EXPECT_EQ(array.Remove(lists[0]), 0);
  EXPECT_EQ(TTestNode::Live, live - 1);
  EXPECT_EQ(HeldNodeLists(array), (std::vector<TTestNodeList*>{lists[1], lists[2]}));
  // Two lists remain and the last of them, index 1, is active, not the one that moved into the
  // removed list's place.
  EXPECT_EQ(array.ActiveIndex(), 1);
  EXPECT_TRUE(array.DataChanged());

  array.RemoveAll();
  EXPECT_EQ(array.GetListCount(), 0);
  EXPECT_EQ(array.ActiveIndex(), -1);
  EXPECT_EQ(TTestNode::Live, live - 3);
}

// Up means towards the higher index. Order names, for each final position, the list's original
// index: moving list 1 up gives {0, 2, 1}, and the active index follows the list to 2.
TEST(ArrayListData, MovesSwapTheActiveListWithItsNeighbour) {
  struct Case {
    int Active;
    bool Up;
    std::vector<int> Order;
    int ActiveAfter;
  } cases[] = {
      {0, false, {0, 1, 2}, 0},  // first cannot move down
      {2, true, {0, 1, 2}, 2},   // last cannot move up
      {1, false, {1, 0, 2}, 0},
      {1, true, {0, 2, 1}, 2},
      {-1, true, {0, 1, 2}, -1},  // no active list
  };
  for (const Case& c : cases) {
    TNodeListArray array;
    FillNodeListArray(array, 3);
    const auto lists = HeldNodeLists(array);
    array.SetActiveIndex(c.Active);
    c.Up ? array.MoveUp() : array.MoveDown();
    std::vector<TTestNodeList*> expected;
    for (int i : c.Order) expected.push_back(lists[static_cast<size_t>(i)]);
    EXPECT_EQ(HeldNodeLists(array), expected) << c.Active << c.Up;
    EXPECT_EQ(array.ActiveIndex(), c.ActiveAfter) << c.Active << c.Up;
    // A move changes the order but does not set the changed flag.
    EXPECT_FALSE(array.DataChanged()) << c.Active << c.Up;
  }
}

TEST(ArrayListData, InsertPlacesTheListAtItsIndexAndKeepsTheActiveList) {
  // A list put inside the set lands at its index; one put at or past the
  // last index is appended. Lists are not parented by an insert.
  struct Case {
    int Index;
    int Position;  // where the new list ends up
    int ActiveAfter;
  } cases[] = {{0, 0, 2}, {1, 1, 2}, {2, 3, 1}, {3, 3, 1}, {9, 3, 1}};
  // List 1 is active in a set of three. Inserting at 0 or 1 pushes it to index 2; index 2 is
  // already the last, so the new list is appended at 3 and the active index stays 1.
  for (const Case& c : cases) {
    TNodeListArray array;
    FillNodeListArray(array, 3);
    array.SetActiveIndex(1);
    const auto before = HeldNodeLists(array);
    auto list = std::make_unique<TTestNodeList>();
    TTestNodeList* inserted = list.get();
    array.Insert(c.Index, std::move(list));
    ASSERT_EQ(array.GetListCount(), 4) << c.Index;
    EXPECT_EQ(HeldNodeLists(array)[static_cast<size_t>(c.Position)], inserted) << c.Index;
    EXPECT_EQ(array.ActiveList(), before[1]) << c.Index;
    EXPECT_EQ(array.ActiveIndex(), c.ActiveAfter) << c.Index;
    EXPECT_EQ(inserted->GetParent(), nullptr) << c.Index;
    EXPECT_FALSE(array.DataChanged()) << c.Index;
  }
  EXPECT_TRUE(Scripted().Asked().empty());  // no message for any of them
  TNodeListArray array;
  // Only a negative index is refused by an exception; the too large 9 above was accepted as an
  // append.
  EXPECT_THROW(array.Insert(-1, std::make_unique<TTestNodeList>()), EArgumentOutOfRange);
}

TEST(ArrayListData, GrowingAddsListsAndNeverRemoves) {
  TNodeListArray array;
  FillNodeListArray(array, 5);
  // Asking for fewer lists than the set holds does nothing, so the five stay.
  array.SetListCount(2);
  EXPECT_EQ(array.GetListCount(), 5);
  TNodeListArray small;
  FillNodeListArray(small, 2);
  small.SetListCount(4);
  EXPECT_EQ(small.GetListCount(), 4);
  EXPECT_EQ(small.GetDataArray(3)->GetParent(), &small);
  // The argument is an index, not a count: index 5 needs six lists, so two are added to the four.
  TTestNodeList* sixth = small.GetEnsureCount(5);
  EXPECT_EQ(small.GetListCount(), 6);
  EXPECT_EQ(sixth, small.GetDataArray(5));
  EXPECT_EQ(small.GetDataArray(6), nullptr);
  // For index -1 a set that holds lists answers null, while an empty one hands out a new list
  // without a parent. The caller owns that list, so it outlives the temporary set.
  EXPECT_EQ(small.EnsureList(-1), nullptr);
  std::unique_ptr<TTestNodeList> loose = TNodeListArray().EnsureList(-1);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetParent(), nullptr);

  // A list put over another is handed back, not freed.
  auto replacement = std::make_unique<TTestNodeList>();
  TTestNodeList* placed = replacement.get();
  std::unique_ptr<TTestNodeList> old = small.SetDataArray(1, std::move(replacement));
  EXPECT_EQ(small.GetDataArray(1), placed);
  ASSERT_NE(old, nullptr);
  // The list handed back is the original one with its single node, now owned by the caller.
  EXPECT_EQ(old->Count(), 1);
  // Index 10 lies past the end: the list is appended as the seventh, the gap is not filled, and
  // there is no old list to return.
  EXPECT_EQ(small.SetDataArray(10, std::make_unique<TTestNodeList>()), nullptr);
  EXPECT_EQ(small.GetListCount(), 7);
}

TEST(ArrayListData, ConfirmAutoCreateAsksBeforeTenOrMoreLists) {
  // The scripted platform is shared between tests, so answers and recorded questions are cleared
  // here and again at the end.
  Scripted().Reset();
  TNodeListArray array;
  FillNodeListArray(array, 2);
  Scripted().Answer(mrNo);
  // The limit applies to the lists still to be created: 12 - 2 = 10 brings up the question. The
  // text shows the requested total, 12, and an empty name is replaced by "Data Structures".
  EXPECT_FALSE(array.ConfirmAutoCreate(12, QString()));
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  const TAskedDialog asked = Scripted().Asked()[0];
  EXPECT_EQ(asked.Type, mtWarning);
  EXPECT_EQ(asked.Text, QStringLiteral("This operation will generate additional data structures (Data Structures): "
                                       "12\r\nDo you want to continue?"));
  Scripted().Answer(mrYes);
  EXPECT_TRUE(array.ConfirmAutoCreate(40, QStringLiteral("Ponds")));
  EXPECT_TRUE(Scripted().Asked()[1].Text.startsWith(
      QStringLiteral("This operation will generate additional data structures (Ponds): 40")));
  array.AddNew(-1);
  EXPECT_TRUE(array.ConfirmAutoCreate(12, QString()));  // 9 more: no question
  EXPECT_EQ(Scripted().Asked().size(), 2u);
  Scripted().Reset();
}

TEST(ArrayListData, NearestVisibleListTiesToTheEarlier) {
  TNodeListArray array;
  FillNodeListArray(array, 4);  // nodes at x = 0, 10, 20, 30
  const auto lists = HeldNodeLists(array);
  EXPECT_EQ(array.GetClosest({14, 0, 0}), lists[1]);
  EXPECT_EQ(array.GetClosest({15, 0, 0}), lists[1]);  // equal distances
  static_cast<IListDataEdit*>(lists[1])->SetVisible(false);
  // With list 1 hidden, x = 14 is 14 away from list 0 and 6 away from list 2, so list 2 wins.
  EXPECT_EQ(array.GetClosest({14, 0, 0}), lists[2]);
  const TClosestEdit edit = array.GetClosestEdit({14, 0, 0});
  EXPECT_EQ(edit.Data, lists[2]);
  EXPECT_EQ(edit.Distance, 6.0f);

  // A list without usable locations is passed over; an empty visible list
  // counts for the nearest list (infinitely far) but not for editing.
  TNodeListArray odd;
  auto nowhere = std::make_unique<TTestNodeList>();
  nowhere->AddNode(std::numeric_limits<double>::quiet_NaN(), 0);
  odd.Add(std::move(nowhere));
  odd.Add(std::make_unique<TTestNodeList>());
  EXPECT_EQ(odd.GetClosest({0, 0, 0}), HeldNodeLists(odd)[1]);
  EXPECT_FALSE(odd.GetClosestEdit({0, 0, 0}).Valid());

  array.HideAll();
  EXPECT_TRUE(array.AllHidden());
  EXPECT_EQ(array.GetClosest({0, 0, 0}), nullptr);
  array.ShowAll();
  EXPECT_TRUE(array.AllVisible());

  EXPECT_EQ(TClosestEdit::GetClosest({}).Data, nullptr);
  const TClosestEdit a = TClosestEdit::Create(2, lists[0]), b = TClosestEdit::Create(2, lists[1]);
  // The smallest distance wins wherever it stands; between the two at 2 the earlier candidate, a,
  // is taken.
  EXPECT_EQ(TClosestEdit::GetClosest({TClosestEdit::Create(5, lists[2]), a, b}).Data, lists[0]);
}

TEST(ArrayListData, ListsThatAreNotDrawnAreNotVisual) {
  TArrayListData<TPointList> points;
  points.AddNew(-1)->SetVisible(true);  // a plain edit list is never drawn
  EXPECT_FALSE(points.IsVisual());
  EXPECT_TRUE(points.AllHidden());
  EXPECT_FALSE(points.HasData());
  static_cast<TPointList*>(points.GetDataArray(0))->AddPoint(1, 2, 3);
  EXPECT_TRUE(points.HasData());
  EXPECT_EQ(points.DataCount(), 1);
  EXPECT_EQ(points.GetClosest({0, 0, 0}), nullptr);  // hidden
}

TEST(ArrayListData, PickerAndClipboardTexts) {
  TNodeListArray array;
  FillNodeListArray(array, 3);
  // The number shown is the index plus one, and the description follows only if there is one: list
  // 0 has none, so it is a bare "1".
  EXPECT_EQ(array.ItemNoString(0), QStringLiteral("1"));
  EXPECT_EQ(array.ItemNoString(2), QStringLiteral("3: L2"));
  EXPECT_EQ(array.ItemNoString(3), QString());
  EXPECT_EQ(array.GetStrings(), QStringList({QStringLiteral("1"), QStringLiteral("2: L1"), QStringLiteral("3: L2")}));
  QStringList strings{QStringLiteral("old")};
  // The target's old contents are replaced, not added to; a null target is accepted and ignored.
  array.SetStrings(&strings);
  EXPECT_EQ(strings, array.GetStrings());
  array.SetStrings(nullptr);
  QStringList pick;
  // Picking starts at number 2 and gives bare numbers up to the list count of 3. Starting at 5 is
  // past the end and leaves the target empty.
  array.SetPickList(2, &pick);
  EXPECT_EQ(pick, QStringList({QStringLiteral("2"), QStringLiteral("3")}));
  array.SetPickList(5, &pick);
  EXPECT_TRUE(pick.isEmpty());

  QString expected;
  for (int i = 0; i < 3; ++i) {
    TTestNodeList& list = *HeldNodeLists(array)[static_cast<size_t>(i)];
    // Each list gives a numbered heading, a description line, its own text and a blank line. The
    // description line is written even when empty, as for list 0.
    expected += QStringLiteral("Node %1\r\n").arg(i + 1) + list.GetDescription() + QStringLiteral("\r\n") +
                list.ClipboardString() + QStringLiteral("\r\n\r\n");
  }
  EXPECT_EQ(array.ClipboardStrings(), expected);

  array.SetActiveIndex(1);
  // Copies the active list only, and without the heading and description used above.
  array.ClipboardCopy();
  EXPECT_EQ(Scripted().ClipboardText(), HeldNodeLists(array)[1]->ClipboardString());
}

TEST(ArrayListData, ChangedFlagsOfTheSetAndItsLists) {
  TNodeListArray array;
  FillNodeListArray(array, 2);
  EXPECT_FALSE(array.DataChanged());
  // The set's own flag is still clear here; DataChanged is also true when any list in the set has
  // changed.
  HeldNodeLists(array)[1]->SetDataChanged(true);
  EXPECT_TRUE(array.ChildDataChanged());
  EXPECT_TRUE(array.DataChanged());
  array.ClearChildDataChanged();
  EXPECT_FALSE(array.DataChanged());
  array.SetChildDataChanged(true);
  EXPECT_TRUE(HeldNodeLists(array)[0]->GetDataChanged());
  array.ClearChildDataChanged();
  // Adding marks the set itself, not the new list, so the flag of the children stays clear.
  array.AddNew(-1);
  EXPECT_TRUE(array.DataChanged());
  EXPECT_FALSE(array.ChildDataChanged());
  // The list just added is empty, so three lists still make only two steps.
  EXPECT_EQ(array.StreamDataCount(), 2);  // one step per node
}

TEST(ArrayListData, StoredFormFramesEachListWithItsTypeByte) {
  TNodeListArray array;
  FillNodeListArray(array, 2);
  array.SetDataChanged(true);
  const auto lists = HeldNodeLists(array);
  struct Case {
    TFileVersion Version;
    std::vector<uint8_t> Head;  // the count, then from 1.16 the changed flag
  } cases[] = {{TFileVersion::Create(1, 15), {2, 0, 0, 0}}, {TFileVersion::Create(1, 16), {2, 0, 0, 0, 1}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> expected = c.Head;
    for (TTestNodeList* list : lists) {
      // One type byte, 0, comes before the bytes of each list.
      expected.push_back(0);
      const std::vector<uint8_t> bytes = StoredNodeListBytes(*list, c.Version);
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    TMemoryStream stream;
    array.StreamData(rwWrite, c.Version, stream, nullptr);
    EXPECT_EQ(stream.Bytes(), expected) << c.Version.ToString().toStdString();

    TNodeListArray read;
    // Three lists are there before reading and two after, so reading must replace the old contents
    // rather than append to them.
    FillNodeListArray(read, 3);  // replaced by what is read
    stream.SetPosition(0);
    read.StreamData(rwRead, c.Version, stream, nullptr);
    // Nothing may be left over: a leftover byte would mean that reading and writing disagree about
    // the layout of this version.
    EXPECT_EQ(stream.BytesLeft(), 0);
    ASSERT_EQ(read.GetListCount(), 2);
    EXPECT_EQ(read.ActiveIndex(), 0);
    EXPECT_EQ(read.GetDataArray(1)->GetDescription(), QStringLiteral("L1"));
    EXPECT_EQ(read.GetDataArray(1)->At(0)->X, 10);
    EXPECT_EQ(read.GetDataArray(0)->GetParent(), &read);
  }

  TNodeListArray empty;
  TMemoryStream none(std::vector<uint8_t>{0, 0, 0, 0, 0});
  empty.StreamData(rwRead, TFileVersion::Create(), none, nullptr);
  // Reading a count of zero leaves no active list, -1, unlike the 0 of a newly made set.
  EXPECT_EQ(empty.ActiveIndex(), -1);

  // The count is stored low byte first, so this claims 65535 lists with only two bytes after it.
  // Reading must fail with an exception and leave the set empty.
  TMemoryStream corrupt(std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 0});
  EXPECT_THROW(empty.StreamData(rwRead, TFileVersion::Create(), corrupt, nullptr), EReadError);
  EXPECT_EQ(empty.GetListCount(), 0);
}
