// The editable data list: the undo items of add, delete, insert and import,
// the removal of marked data with and without undo, and the import choice.
// Who owns an item at each step is checked by counting live items (and by
// the sanitizers, which catch an item used or freed after it was freed).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QFile>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileImportText.h"
#include "core/ImportData.h"
#include "core/ListDataEdit.h"
#include "core/Undo.h"
#include "core/UndoDataList.h"
#include "core/UndoListData.h"
#include "tests/core/PointList.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// An import source that appends points to the list it was made for.
class TPointImport : public IImportData {
 public:
  TPointImport(TPointList& AList, std::vector<double> AXs) : List(AList), Xs(std::move(AXs)) {}
  bool Import(const IUpdateUIPtr&) override {
    if (!Reachable) return false;
    for (size_t i = 0; i < Xs.size(); ++i) {
      if (static_cast<int>(i) == FailAt) throw EReadError(QStringLiteral("The file is damaged."));
      List.AddPoint(Xs[i], 0, 0);
    }
    return true;
  }
  TPointList& List;
  std::vector<double> Xs;
  bool Reachable = true;
  int FailAt = -1;
};

// A point list that is told of undo.
class TNotifiedList : public TPointList, public IListUndo {
 public:
  void OnUndo() override { ++Notified; }
  int Notified = 0;
};

class ListDataEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPointItem::Live = 0;
    Scripted().Reset();
  }
  void TearDown() override {
    List.reset();
    EXPECT_EQ(TPointItem::Live, 0) << "points leaked";
    EXPECT_TRUE(Scripted().AllAnswered());
  }
  TPointList& Fill(std::initializer_list<double> Xs) {
    for (double x : Xs) List->AddPoint(x, 0, 0);
    return *List;
  }

  std::unique_ptr<TPointList> List = std::make_unique<TPointList>();
};

TEST_F(ListDataEditTest, ListActionCodesGiveTheirUndoItems) {
  Fill({0, 1, 2});
  EXPECT_TRUE(std::dynamic_pointer_cast<TUndoDataListInsert>(List->GetUndo(UndoActionAdd, 0, nullptr)));
  EXPECT_TRUE(std::dynamic_pointer_cast<TUndoDataListDelete>(List->GetUndo(UndoActionDelete, 1, nullptr)));
  EXPECT_TRUE(std::dynamic_pointer_cast<TUndoDataListInsert>(List->GetUndo(UndoActionInsert, 2, nullptr)));
  EXPECT_EQ(List->GetUndo(1003, 0, nullptr), nullptr);
  auto add = std::static_pointer_cast<TUndoDataList>(List->GetUndo(UndoActionAdd, 0, nullptr));
  EXPECT_EQ(add->DataIndex, 2) << "an add records the last item";
  EXPECT_EQ(add->Data(), List->At(2));
  EXPECT_TRUE(add->Dependent(List.get()));
  EXPECT_TRUE(add->Dependent(List->At(2)));
  EXPECT_FALSE(add->Dependent(List->At(1)));

  EXPECT_THROW(List->GetUndoDelete(3, nullptr), EArgumentOutOfRange);
  EXPECT_THROW(List->GetUndoInsert(-1, nullptr), EArgumentOutOfRange);
  TPointList empty;
  EXPECT_THROW(empty.GetUndoAdd(nullptr), EArgumentOutOfRange);
}

// The form's way of editing a list: an add or insert is done and then its
// undo item taken; a delete's undo item is taken and then the delete done.
TEST_F(ListDataEditTest, AddDeleteAndInsertUndoAndRedoThroughTheManager) {
  Fill({0, 1, 2});
  {
    TUndoRedo undo;
    List->AddPoint(3, 0, 0);
    undo.Add(List->GetUndo(UndoActionAdd, 0, nullptr));
    undo.Add(List->GetUndo(UndoActionDelete, 1, nullptr));
    List->Delete(1);
    ASSERT_TRUE(List->Insert(0));
    List->At(0)->X = 9;
    undo.Add(List->GetUndo(UndoActionInsert, 0, nullptr));
    EXPECT_EQ(List->Xs(), (std::vector<double>{9, 0, 2, 3}));
    EXPECT_EQ(TPointItem::Live, 5) << "the deleted point is kept by its undo item";

    const std::vector<std::vector<double>> steps{{0, 2, 3}, {0, 1, 2, 3}, {0, 1, 2}};
    for (const auto& expected : steps) {
      undo.DoUndo();
      EXPECT_EQ(List->Xs(), expected);
    }
    EXPECT_EQ(TPointItem::Live, 4) << "the redo holds the added point; the inserted one went with the redo "
                                      "that the next undo replaced";
    undo.DoRedo();
    EXPECT_EQ(List->Xs(), (std::vector<double>{0, 1, 2, 3}));
    undo.DoUndo();
    undo.Add(std::make_shared<TUndoList>(false, nullptr));  // a new edit drops the redo and frees its point
    EXPECT_EQ(TPointItem::Live, 3);
    undo.DoUndo();
    EXPECT_EQ(List->Xs(), (std::vector<double>{0, 1, 2}));
  }
}

// An add whose item moved because the list changed without undo since: the
// undo takes out the item it added, not whatever stands at the old index.
TEST_F(ListDataEditTest, UndoOfAnAddFindsItsItemAfterAChangeWithoutUndo) {
  Fill({0, 1, 2});
  TPointItem* added = List->AddPoint(3, 0, 0);
  IUndoPtr undoAdd = List->GetUndo(UndoActionAdd, 0, nullptr);
  List->DeleteIndexAndFree(0);
  IUndoPtr redo = undoAdd->Undo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{1, 2}));
  ASSERT_TRUE(redo);
  EXPECT_EQ(redo->GetDisposeData(), TObjectArray{added});
  EXPECT_EQ(undoAdd->Undo(), nullptr) << "an item no longer in the list is left alone";
  redo->Undo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{1, 2, 3}));
}

TEST_F(ListDataEditTest, DeleteAllWithUndoPutsEveryItemBackInOrder) {
  Fill({0, 1, 2, 3, 4});
  TUndoPtr undo = List->GetUndoDeleteAll(true, nullptr, [](int Index) { return Index % 2 == 0; });
  EXPECT_EQ(List->Xs(), (std::vector<double>{1, 3}));
  EXPECT_EQ(List->At(1)->DataIndex(), 1) << "renumbered";
  EXPECT_EQ(TPointItem::Live, 5);
  IUndoPtr redo = undo->Undo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{0, 1, 2, 3, 4}));
  List->ResetList();
  ASSERT_TRUE(redo);
  redo->Undo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{1, 3}));
  undo->FreeData();

  TUndoPtr all = List->GetUndoDeleteAll(true, nullptr, nullptr);
  EXPECT_FALSE(List->HasData());
  all->Undo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{1, 3}));
}

// One bulk item records the whole removal; undo, redo and undo again through
// the manager give the list back each time, and the items belong to whoever
// holds them at each step.
TEST_F(ListDataEditTest, DisposeMarkedDataWithAnUndoList) {
  Fill({0, 1, 2, 3, 4});
  std::vector<IData*> order;
  List->SetOnDelete([&](IData* Data) { order.push_back(Data); });
  TPointItem* first = List->At(1);
  TPointItem* last = List->At(3);
  auto undo = std::make_shared<TUndoListData>(true, nullptr, List.get());
  List->DisposeMarkedData(undo.get(), nullptr, {0, 1, 0, 1, 0});
  EXPECT_EQ(order, (std::vector<IData*>{last, first})) << "last first";
  EXPECT_EQ(List->Xs(), (std::vector<double>{0, 2, 4}));
  EXPECT_EQ(List->At(2)->DataIndex(), 2) << "renumbered";
  ASSERT_EQ(undo->Count(), 1);
  EXPECT_EQ(undo->GetDisposeData(), (TObjectArray{first, last}));
  EXPECT_TRUE(undo->Dependent(List.get()));
  EXPECT_TRUE(undo->Dependent(last));
  EXPECT_FALSE(undo->Dependent(List->At(0)));

  TUndoRedo manager;
  manager.Add(undo);
  manager.DoUndo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{0, 1, 2, 3, 4}));
  // A change without undo before the redo: the items are found where they are.
  List->DeleteIndexAndFree(0);
  manager.DoRedo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{2, 4}));
  EXPECT_EQ(TPointItem::Live, 4) << "the two taken out belong to the stack item";
  manager.DoUndo();
  EXPECT_EQ(List->Xs(), (std::vector<double>{1, 2, 3, 4}));
  manager.DoRedo();
  // Deleting the list's data without undo drops the stack item and its items.
  manager.DisposeItem(List.get());
  EXPECT_EQ(manager.UndoStack().Count(), 0);
  EXPECT_EQ(TPointItem::Live, 2);
}

// A list whose deletes do more than move items records one undo item per
// removal, each with the index it had.
TEST_F(ListDataEditTest, DisposeMarkedDataItemByItemWhereTheListAsksForIt) {
  class TItemByItemList : public TPointList {
   public:
    bool TakesOutInBulk() const override { return false; }
  } list;
  for (double x : {0, 1, 2}) list.AddPoint(x, 0, 0);
  TUndoList undo(true, nullptr);
  list.DisposeMarkedData(&undo, nullptr, {1, 0, 1});
  EXPECT_EQ(list.Xs(), std::vector<double>{1});
  ASSERT_EQ(undo.Count(), 2);
  EXPECT_EQ(std::static_pointer_cast<TUndoDataList>(undo.Items()[0])->DataIndex, 0);
  EXPECT_EQ(std::static_pointer_cast<TUndoDataList>(undo.Items()[1])->DataIndex, 2);
  undo.Undo();
  EXPECT_EQ(list.Xs(), (std::vector<double>{0, 1, 2}));
}

TEST_F(ListDataEditTest, DisposeMarkedDataWithoutUndoDropsTheUndoItemsThatDependOnTheFreedItems) {
  Fill({0, 1, 2, 3});
  TUndoRedo undo;
  undo.Add(std::make_shared<TUndoPointValues>(List->At(2)));  // an edit of point 2
  auto keep = std::make_shared<TUndoPointValues>(List->At(1));
  undo.Add(keep);
  List->DisposeMarkedData(nullptr, &undo, {0, 0, 1, 1});
  EXPECT_EQ(List->Xs(), (std::vector<double>{0, 1}));
  EXPECT_EQ(TPointItem::Live, 2);
  ASSERT_EQ(undo.UndoStack().Count(), 1);
  EXPECT_EQ(undo.UndoStack().Item(0), keep);

  EXPECT_THROW(List->DisposeMarkedData(nullptr, &undo, {1, 0, 0, 1}), EArgumentOutOfRange)
      << "a flag past the last item";
  EXPECT_EQ(List->Xs(), (std::vector<double>{0, 1})) << "nothing was taken out";
}

TEST_F(ListDataEditTest, TheImportChoice) {
  EXPECT_EQ(List->DataImportAction(), ImportActionAppend) << "an empty list asks nothing";
  EXPECT_TRUE(Scripted().Asked().empty());

  Fill({1});
  struct TCase {
    TModalResult Answer;
    int Expected;
  };
  for (const TCase& c : {TCase{static_cast<TModalResult>(100), ImportActionAppend},
                         TCase{static_cast<TModalResult>(101), ImportActionDeleteWithUndo},
                         TCase{static_cast<TModalResult>(102), ImportActionDeleteWithoutUndo},
                         TCase{static_cast<TModalResult>(2), ImportActionCancel}, TCase{mrNone, ImportActionCancel}}) {
    Scripted().Reset();
    Scripted().AnswerTask({c.Answer});
    EXPECT_EQ(List->DataImportAction(), c.Expected) << c.Answer;
  }
  const TAskedDialog asked = Scripted().Asked().at(0);
  EXPECT_EQ(asked.Caption, QStringLiteral("Import Data"));
  EXPECT_EQ(asked.Title, QStringLiteral("Data Exists"));
  EXPECT_EQ(asked.Text, QStringLiteral("What would you like to do with the existing data?"));
  EXPECT_EQ(asked.Type, mtCustom);
  QStringList links;
  std::vector<int> results;
  for (const TTaskDialogButton& button : asked.Buttons) {
    links << button.Caption + QStringLiteral(": ") + button.Note;
    results.push_back(button.Result);
  }
  EXPECT_EQ(links, (QStringList{QStringLiteral("Retain data: Append new data to the end of the list"),
                                QStringLiteral("Delete data without undo: You won't be able to undo the delete operation"),
                                QStringLiteral("Delete data with undo: You will be able to undo the delete operation"),
                                QStringLiteral("Cancel: Cancel the data import")}));
  EXPECT_EQ(results, (std::vector<int>{100, 102, 101, 2}));
}

TEST_F(ListDataEditTest, ImportKeepsOrReplacesTheDataAndUndoesAsOneStep) {
  struct TCase {
    int Action;
    std::vector<double> After;
    bool Answered;
    std::vector<double> AfterUndo;
  };
  const std::vector<TCase> cases{
      {ImportActionCancel, {1, 2, 3, 4}, false, {1, 2, 3, 4}},
      {ImportActionAppend, {1, 2, 3, 4, 7, 8, 9}, true, {1, 2, 3, 4}},
      {ImportActionDeleteWithUndo, {7, 8, 9}, true, {1, 2, 3, 4}},
      {ImportActionDeleteWithoutUndo, {7, 8, 9}, true, {7, 8, 9}},  // nothing to undo
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    TPointList list;
    for (double x : {1, 2, 3, 4}) list.AddPoint(x, 0, 0);
    TPointImport import(list, {7, 8, 9});
    int called = 0;
    {
      TUndoRedo undo;
      TUndoPtr item = list.ImportData(c.Action, import, [&] { ++called; }, nullptr, &undo);
      EXPECT_EQ(list.Xs(), c.After);
      EXPECT_EQ(item != nullptr, c.Answered);
      if (c.Action == ImportActionDeleteWithoutUndo) {
        EXPECT_EQ(std::static_pointer_cast<TUndoList>(item)->Count(), 0);
      }
      undo.Add(item);
      undo.DoUndo();
      EXPECT_EQ(list.Xs(), c.AfterUndo);
      EXPECT_FALSE(undo.Redo()) << "an import has no redo";
      EXPECT_EQ(called, c.Answered ? 1 : 0);
    }
    EXPECT_EQ(TPointItem::Live, static_cast<int>(c.AfterUndo.size())) << "every point taken out was freed once";
  }
}

// Replacing the data without undo frees the old points: undo items recorded
// before that act on them, or on their positions, must go first.
TEST_F(ListDataEditTest, ReplaceWithoutUndoDropsTheUndoItemsOfTheOldData) {
  Fill({1, 2});
  TPointList other;
  other.AddPoint(5, 0, 0);
  TUndoRedo undo;
  undo.Add(std::make_shared<TUndoPointValues>(other.At(0)));
  List->AddPoint(3, 0, 0);
  undo.Add(List->GetUndo(UndoActionAdd, 0, nullptr));
  undo.Add(std::make_shared<TUndoPointValues>(List->At(0)));
  TPointImport import(*List, {7});
  undo.Add(List->ImportData(ImportActionDeleteWithoutUndo, import, nullptr, nullptr, &undo));
  EXPECT_EQ(List->Xs(), std::vector<double>{7});
  EXPECT_EQ(TPointItem::Live, 2);
  undo.DoUndo();  // the empty compound of the import
  undo.DoUndo();  // the edit of the other list's point
  EXPECT_TRUE(undo.UndoStack().Empty()) << "the items of the old data are gone";
  EXPECT_EQ(List->Xs(), std::vector<double>{7});
}

// An import that fails leaves the list as it was and nothing to undo.
TEST_F(ListDataEditTest, FailedImportLeavesTheListAsItWas) {
  for (int action : {ImportActionAppend, ImportActionDeleteWithUndo, ImportActionDeleteWithoutUndo}) {
    SCOPED_TRACE(action);
    TPointList list;
    for (double x : {1, 2}) list.AddPoint(x, 0, 0);
    TPointImport damaged(list, {7, 8, 9});
    damaged.FailAt = 2;
    EXPECT_THROW(list.ImportData(action, damaged, nullptr, nullptr, nullptr), EReadError);
    EXPECT_EQ(list.Xs(), (std::vector<double>{1, 2}));
    TPointImport unreachable(list, {7});
    unreachable.Reachable = false;
    EXPECT_EQ(list.ImportData(action, unreachable, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(list.Xs(), (std::vector<double>{1, 2}));
    list.ResetList();
    EXPECT_EQ(list.At(1)->DataIndex(), 1);
    EXPECT_EQ(TPointItem::Live, 2);
  }
}

TEST_F(ListDataEditTest, UndoAndRedoTellTheListAndTheCaller) {
  TNotifiedList list;
  list.AddPoint(1, 0, 0);
  int called = 0;
  TUndoPtr undo = list.GetUndoDeleteAll(true, [&] { ++called; }, nullptr);
  IUndoPtr redo = undo->Undo();
  EXPECT_EQ(list.Notified, 1);
  EXPECT_EQ(called, 1);
  IUndoPtr again = redo->Undo();
  EXPECT_EQ(list.Notified, 2) << "a redo refreshes the list as well";
  EXPECT_EQ(called, 2);
  EXPECT_FALSE(list.HasData());
  again->FreeData();
}

TEST_F(ListDataEditTest, EditableListBasics) {
  Fill({1.5});
  EXPECT_TRUE(List->DoMouseUpdate(maAddDown));
  EXPECT_FALSE(List->DoMouseUpdate(maAddMove));
  EXPECT_EQ(List->DataToString(1, 0), QStringLiteral("1.5"));
  EXPECT_EQ(List->DataToString(1, 3), QString()) << "past the last field";
  List->StringToData(2, 1, QStringLiteral("4"));
  List->StringToData(1, 3, QStringLiteral("4"));
  EXPECT_EQ(List->Rows(), (TRows{{1.5, 0, 0}, {0, 4, 0}}));
  EXPECT_FALSE(List->GetVisible());
  EXPECT_FALSE(List->GetFocused());
  List->SetFocused(true);
  EXPECT_TRUE(List->Focused());

  IListDataEdit& contract = *List;
  EXPECT_EQ(contract.GetCount(), 2);
  EXPECT_EQ(contract.FieldCount(), 3);
  EXPECT_EQ(contract.GetIndex(List->At(1)), 1);
  EXPECT_TRUE(contract.Supports(dlfEditDelete));
  EXPECT_FALSE(contract.Supports(dlfViewInsert));
}

}  // namespace


// An import the user cancels half way, whatever it was to do with the data
// there, leaves the list as it was, item for item, and the undo items
// recorded before it: the last of them still undoes.
TEST_F(ListDataEditTest, CancelledImportLeavesTheListAndItsUndoAsTheyWere) {
  TTempDir folder;
  const QString name = folder.File(QStringLiteral("points.txt"));
  {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 2000; ++i) file.write(QByteArray::number(100 + i) + " 5 6\n");
  }
  for (int action : {ImportActionAppend, ImportActionDeleteWithUndo, ImportActionDeleteWithoutUndo}) {
    SCOPED_TRACE(action);
    TPointList list;
    for (double x : {1, 2, 3}) list.AddPoint(x, 0, 0);
    TUndoRedo undo;
    undo.Add(std::make_shared<TUndoPointValues>(list.At(1)));
    list.At(1)->X = 20;
    const std::vector<TData*> items{list.At(0), list.At(1), list.At(2)};

    std::atomic<bool> cancel{false};
    auto progress = std::make_shared<TRecordingUpdateUI>();
    const int64_t size = QFile(name).size();
    progress->OnProgress = [&](int64_t Position) {
      if (Position >= size / 2) cancel = true;
    };
    TFileImportText import(name, &list, nullptr);
    import.SetCancel(&cancel);
    EXPECT_THROW(list.ImportData(action, import, nullptr, progress, &undo), ECancelled);
    EXPECT_GT(progress->Progress.size(), 1u) << "it was stopped on its way";
    EXPECT_TRUE(progress->Finalised);

    EXPECT_EQ(list.Xs(), (std::vector<double>{1, 20, 3}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<TData*>(list.At(i)), items[static_cast<size_t>(i)]);
      EXPECT_EQ(list.At(i)->DataIndex(), i);
    }
    EXPECT_EQ(TPointItem::Live, 3) << "the points read were freed, the old ones kept";
    ASSERT_EQ(undo.UndoStack().Count(), 1);
    undo.DoUndo();
    EXPECT_EQ(list.Xs(), (std::vector<double>{1, 2, 3}));
  }
}
