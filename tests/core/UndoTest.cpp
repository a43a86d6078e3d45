// The undo stack, the redo slot and who frees the data undo items hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/Undo.h"

namespace {

// A model object that counts its live instances, so a test sees what was
// freed; the sanitizer build catches anything freed twice.
struct TTracked : TObject {
  TTracked() { ++Live; }
  ~TTracked() override { --Live; }
  static inline int Live = 0;
};

// The model: objects it holds are owned by it.
struct TModel {
  std::vector<std::unique_ptr<TObject>> Items;

  TObject* Add() { return Items.emplace_back(std::make_unique<TTracked>()).get(); }
  bool Holds(const TObject* Item) const {
    return std::any_of(Items.begin(), Items.end(), [&](const auto& p) { return p.get() == Item; });
  }
  TObject* TakeOut(const TObject* Item) {
    auto it = std::find_if(Items.begin(), Items.end(), [&](const auto& p) { return p.get() == Item; });
    TObject* object = it->release();
    Items.erase(it);
    return object;
  }
  void PutBack(TObject* Item) { Items.emplace_back(Item); }
};

class TUndoPutBack;

// The undo of adding Item: undoing takes Item out of the model; the inverse
// owns it until it is redone.
class TUndoTakeOut : public TUndo {
 public:
  TUndoTakeOut(TModel& AModel, TObject* AItem) : Model(AModel), Item(AItem) {}
  bool Dependent(const TObject* Object) override { return Object == Item; }
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override;
  TModel& Model;
  TObject* Item;
};

// The undo of deleting Item: it owns Item, which is out of the model.
class TUndoPutBack : public TUndo {
 public:
  TUndoPutBack(TModel& AModel, TObject* AItem) : Model(AModel), Item(AItem) {}
  bool Dependent(const TObject* Object) override { return Object == Item; }
  TObjectArray GetDisposeData() override { return {Item}; }
  IUndoPtr Undo() override {
    Model.PutBack(Item);
    return std::make_shared<TUndoTakeOut>(Model, Item);
  }
  TModel& Model;
  TObject* Item;
};

IUndoPtr TUndoTakeOut::Undo() { return std::make_shared<TUndoPutBack>(Model, Model.TakeOut(Item)); }

// An item with chosen dependencies, dispose data and undo.
class TTestUndo : public TUndo {
 public:
  bool Dependent(const TObject* Object) override {
    ++Questions;
    return std::find(Depends.begin(), Depends.end(), Object) != Depends.end();
  }
  TObjectArray GetDisposeData() override {
    if (FailDisposeData) throw std::runtime_error("dispose data unavailable");
    return Owned;
  }
  IUndoPtr Undo() override {
    ++Undone;
    if (FailUndo) throw std::runtime_error("undo failed");
    return Inverse;
  }
  bool DependentObjects(TIdentitySet& Objects) override {
    if (!Listable) return false;
    Objects.insert(Depends.begin(), Depends.end());
    return true;
  }

  TObjectArray Depends;
  TObjectArray Owned;
  IUndoPtr Inverse;
  bool Listable = true;
  bool FailUndo = false;
  bool FailDisposeData = false;
  int Undone = 0;
  int Questions = 0;
};

std::shared_ptr<TTestUndo> Owning(TObject* Object) {
  auto item = std::make_shared<TTestUndo>();
  item->Owned = {Object};
  return item;
}

// A number-box edit that merges with the previous edit of the same box.
class TTestSameEdit : public TTestUndo, public IUndoSameEdit {
 public:
  explicit TTestSameEdit(int ABox) : Box(ABox) {}
  bool SameEdit(const IUndo& Item) const override {
    const auto* other = dynamic_cast<const TTestSameEdit*>(&Item);
    return other && other->Box == Box;
  }
  int Box;
};

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override { TTracked::Live = 0; }
  void TearDown() override { EXPECT_EQ(TTracked::Live, 0) << "objects leaked"; }
};

TEST_F(UndoTest, StackKeepsAtMostMaxItemsAndFreesTheDataOfTrimmedItems) {
  TTracked* oldest = new TTracked;
  {
    TUndoStack stack;
    stack.Push(Owning(oldest));
    for (int i = 1; i < 100; ++i) stack.Push(Owning(new TTracked));
    ASSERT_EQ(stack.Count(), 100);
    ASSERT_EQ(TTracked::Live, 100);

    auto newest = Owning(new TTracked);
    stack.Push(newest);
    EXPECT_EQ(stack.Count(), 100);
    EXPECT_EQ(stack.Item(0), newest);
    EXPECT_EQ(TTracked::Live, 100) << "the oldest item's data is freed";

    stack.SetMaxItems(10);
    EXPECT_EQ(stack.Count(), 10);
    EXPECT_EQ(stack.Item(0), newest) << "lowering the limit trims the oldest";
    EXPECT_EQ(TTracked::Live, 10);

    stack.SetMaxItems(0);
    stack.Push(Owning(new TTracked));
    EXPECT_TRUE(stack.Empty()) << "a limit of 0 stores nothing";
  }
}

TEST_F(UndoTest, FailingTrimClearsTheStackWithoutRaising) {
  TUndoStack stack;
  stack.SetMaxItems(2);
  auto broken = std::make_shared<TTestUndo>();
  broken->FailDisposeData = true;
  stack.Push(broken);
  stack.Push(std::make_shared<TTestUndo>());
  EXPECT_NO_THROW(stack.Push(std::make_shared<TTestUndo>()));
  EXPECT_TRUE(stack.Empty());
}

TEST_F(UndoTest, EditsOfOneNumberBoxMergeUntilAnotherItemIsOnTop) {
  TUndoStack stack;
  auto first = std::make_shared<TTestSameEdit>(1);
  stack.Push(first);
  stack.Push(std::make_shared<TTestSameEdit>(1));
  stack.Push(std::make_shared<TTestSameEdit>(1));
  ASSERT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Item(0), first) << "the first edit restores the value from before the series";

  stack.Push(std::make_shared<TTestSameEdit>(2));
  EXPECT_EQ(stack.Count(), 2) << "another box does not merge";
  stack.Push(std::make_shared<TTestUndo>());
  stack.Push(std::make_shared<TTestSameEdit>(2));
  EXPECT_EQ(stack.Count(), 4) << "any other item on top stops merging";
}

TEST_F(UndoTest, AddRecordsOnlyWhileEnabled) {
  TUndoRedo undo;
  undo.Add(nullptr);
  EXPECT_TRUE(undo.UndoStack().Empty());

  undo.Disable();
  undo.Disable();
  undo.Enable();
  EXPECT_FALSE(undo.Enabled()) << "disables nest";
  undo.Add(std::make_shared<TTestUndo>());
  EXPECT_TRUE(undo.UndoStack().Empty());
  undo.Enable();
  EXPECT_TRUE(undo.Enabled());

  undo.Enable();  // without its Disable
  EXPECT_FALSE(undo.Enabled());
  undo.Disable();
  EXPECT_TRUE(undo.Enabled());
  undo.Add(std::make_shared<TTestUndo>());
  EXPECT_EQ(undo.UndoStack().Count(), 1);
}

TEST_F(UndoTest, UndoAndRedoHandTheDataBetweenModelAndItems) {
  TModel model;
  TUndoRedo undo;
  TObject* x = model.Add();
  undo.Add(std::make_shared<TUndoTakeOut>(model, x));

  undo.DoUndo();
  EXPECT_FALSE(model.Holds(x));
  ASSERT_TRUE(undo.Redo());
  EXPECT_EQ(undo.Redo()->GetDisposeData(), TObjectArray{x}) << "the redo item owns the taken-out object";
  EXPECT_TRUE(undo.Enabled()) << "the disable count is restored";

  undo.DoRedo();
  EXPECT_TRUE(model.Holds(x));
  EXPECT_FALSE(undo.Redo());
  EXPECT_EQ(undo.UndoStack().Count(), 1);

  undo.DoRedo();  // only one step can be redone
  EXPECT_EQ(undo.UndoStack().Count(), 1);
  EXPECT_TRUE(model.Holds(x));

  undo.DoUndo();
  undo.DoUndo();  // empty stack: the redo slot keeps its item
  ASSERT_TRUE(undo.Redo());
  EXPECT_EQ(TTracked::Live, 1);
}  // the manager frees the object its redo slot holds

TEST_F(UndoTest, NewEditEmptiesTheRedoSlotAndFreesWhatItHeld) {
  TModel model;
  TUndoRedo undo;
  TObject* x = model.Add();
  undo.Add(std::make_shared<TUndoTakeOut>(model, x));
  undo.DoUndo();
  ASSERT_TRUE(undo.Redo());
  ASSERT_EQ(TTracked::Live, 1);

  TObject* y = model.Add();
  undo.Add(std::make_shared<TUndoTakeOut>(model, y));
  EXPECT_FALSE(undo.Redo()) << "a later redo would act on data the new edit did not see";
  EXPECT_EQ(TTracked::Live, 1) << "x was freed with the redo item";

  undo.DoRedo();
  EXPECT_EQ(undo.UndoStack().Count(), 1);
  EXPECT_TRUE(model.Holds(y));
}

TEST_F(UndoTest, SecondUndoReplacesTheRedoSlotAndFreesTheFirstRedo) {
  TModel model;
  TUndoRedo undo;
  TObject* a = model.Add();
  undo.Add(std::make_shared<TUndoTakeOut>(model, a));
  TObject* b = model.Add();
  undo.Add(std::make_shared<TUndoTakeOut>(model, b));

  undo.DoUndo();  // b out, held by the redo slot
  undo.DoUndo();  // a out; b's redo is dropped
  EXPECT_EQ(TTracked::Live, 1);
  undo.DoRedo();
  EXPECT_TRUE(model.Holds(a));
}

// The redo slot holds an object that an undo took out of the model. When the
// slot is emptied the object is freed, and an older stack item that still
// refers to it must go with it: undoing that item later would touch freed
// memory.
TEST_F(UndoTest, DroppedRedoTakesTheItemsThatDependOnItsDataWithIt) {
  const std::vector<std::function<void(TUndoRedo&)>> drops{
      [](TUndoRedo& undo) { undo.Add(std::make_shared<TTestUndo>()); },  // a new edit
      [](TUndoRedo& undo) { undo.DoUndo(); },                            // another undo replaces the redo
      [](TUndoRedo& undo) { undo.Clear(); },
  };
  for (size_t drop = 0; drop < drops.size(); ++drop) {
    SCOPED_TRACE(drop);
    TModel model;
    TUndoRedo undo;
    TObject* x = model.Add();
    auto unrelated = std::make_shared<TTestUndo>();
    auto older = std::make_shared<TTestUndo>();
    older->Depends = {x};
    undo.Add(older);
    undo.Add(unrelated);
    undo.Add(std::make_shared<TUndoTakeOut>(model, x));
    undo.DoUndo();  // x out of the model, held by the redo
    ASSERT_EQ(undo.UndoStack().Count(), 2);

    drops[drop](undo);
    EXPECT_EQ(TTracked::Live, 0) << "x was freed with the redo";
    for (int i = 0; i < undo.UndoStack().Count(); ++i) EXPECT_NE(undo.UndoStack().Item(i), older);
    EXPECT_EQ(older->Undone, 0);
  }
}

TEST_F(UndoTest, UndoOfADeleteHandsTheDataBackAndFreesNothing) {
  TModel model;
  TObject* x = model.Add();
  {
    TUndoRedo undo;
    undo.Add(std::make_shared<TUndoPutBack>(model, model.TakeOut(x)));
    undo.DoUndo();
    EXPECT_TRUE(model.Holds(x));
    undo.Add(std::make_shared<TTestUndo>());  // drops the redo, which owns nothing
    EXPECT_EQ(TTracked::Live, 1);
  }
  EXPECT_TRUE(model.Holds(x));
  model.Items.clear();
}

TEST_F(UndoTest, FailingUndoRestoresTheDisableCountAndRaises) {
  TUndoRedo undo;
  auto failing = std::make_shared<TTestUndo>();
  failing->FailUndo = true;
  undo.Add(failing);
  EXPECT_THROW(undo.DoUndo(), std::runtime_error);
  EXPECT_TRUE(undo.Enabled());
  EXPECT_TRUE(undo.UndoStack().Empty());

  auto redo = std::make_shared<TTestUndo>();
  redo->FailUndo = true;
  undo.SetRedo(redo);
  EXPECT_THROW(undo.DoRedo(), std::runtime_error);
  EXPECT_TRUE(undo.Enabled());
  EXPECT_FALSE(undo.Redo()) << "a half-done redo is not offered again";
}

TEST_F(UndoTest, EmptyEntryFromARedoWithoutInverseIsRemovedByTheNextUndo) {
  TUndoRedo undo;
  undo.SetRedo(std::make_shared<TTestUndo>());  // answers no inverse
  undo.DoRedo();
  ASSERT_EQ(undo.UndoStack().Count(), 1);
  EXPECT_FALSE(undo.UndoStack().Item(0));
  auto keep = std::make_shared<TTestUndo>();
  undo.SetRedo(keep);
  undo.DoUndo();
  EXPECT_TRUE(undo.UndoStack().Empty());
  EXPECT_EQ(undo.Redo(), keep);
}

TEST_F(UndoTest, CompoundUndoesInOrderAndItsRedoReplaysInTheOriginalOrder) {
  std::vector<int> order;
  struct TRecord : TTestUndo {
    TRecord(std::vector<int>& AOrder, int AN) : Order(AOrder), N(AN) {}
    IUndoPtr Undo() override {
      Order.push_back(N);
      return Inverse;
    }
    std::vector<int>& Order;
    int N;
  };
  // Steps 1, 2, 3 done in that order; each step's inverse records 10 + n.
  TUndoList compound(true, nullptr);
  for (int n = 1; n <= 3; ++n) {
    auto item = std::make_shared<TRecord>(order, n);
    item->Inverse = std::make_shared<TRecord>(order, 10 + n);
    compound.Push(item);
  }
  IUndoPtr redo = compound.Undo();
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1})) << "newest step first";
  ASSERT_TRUE(redo);
  order.clear();
  redo->Undo();
  EXPECT_EQ(order, (std::vector<int>{11, 12, 13})) << "redo replays in the original order";

  auto noRedo = std::make_shared<TUndoList>(false, nullptr);
  noRedo->Add(std::make_shared<TRecord>(order, 1));
  noRedo->Add(nullptr);
  EXPECT_EQ(noRedo->Count(), 1);
  TUndoRedo undo;
  undo.Add(noRedo);
  undo.DoUndo();
  EXPECT_FALSE(undo.Redo());
}

TEST_F(UndoTest, DisposeItemRemovesDependentItemsTransitively) {
  TTracked list;  // the list being deleted for good; the caller frees it
  TTracked* node = new TTracked;
  TUndoRedo undo;
  auto u1 = std::make_shared<TTestUndo>();
  u1->Depends = {&list};
  u1->Owned = {node};
  auto u2 = std::make_shared<TTestUndo>();
  u2->Depends = {node};
  auto unrelated = std::make_shared<TTestUndo>();
  undo.Add(u2);
  undo.Add(unrelated);
  undo.Add(u1);

  undo.DisposeItem(&list);
  ASSERT_EQ(undo.UndoStack().Count(), 1);
  EXPECT_EQ(undo.UndoStack().Item(0), unrelated);
  EXPECT_EQ(TTracked::Live, 1) << "the node is freed, the list is not";

  EXPECT_TRUE(undo.UndoStack().GetDependentItems(&list).empty());
  EXPECT_EQ(undo.UndoStack().Count(), 1);
}

// A redo that would touch an object about to be destroyed goes as well: a
// redo after the object is gone would use it.
TEST_F(UndoTest, DisposeItemDropsADependentRedo) {
  TModel model;
  TObject* item = model.Add();
  TUndoRedo undo;
  undo.Add(std::make_shared<TUndoPutBack>(model, model.TakeOut(item)));
  undo.DoUndo();
  ASSERT_TRUE(undo.Redo());
  undo.DisposeItem(item);
  EXPECT_FALSE(undo.Redo());
  EXPECT_TRUE(model.Holds(item)) << "the item itself belongs to the model";

  TObject* other = model.Add();
  undo.Add(std::make_shared<TUndoPutBack>(model, model.TakeOut(other)));
  undo.DoUndo();
  undo.DisposeItem(item);
  EXPECT_TRUE(undo.Redo()) << "a redo of another item stays";
}

TEST_F(UndoTest, ObjectHeldByTwoItemsIsFreedOnce) {
  TTracked* shared = new TTracked;
  {
    TUndoRedo undo;
    undo.Add(Owning(shared));
    undo.Add(Owning(shared));
    undo.Add(Owning(new TTracked));
  }
  EXPECT_EQ(TTracked::Live, 0);
}

TEST_F(UndoTest, ClearAndFinaliseFreeEverythingTheManagerHolds) {
  TUndoRedo undo;
  undo.Add(Owning(new TTracked));
  undo.SetRedo(Owning(new TTracked));
  undo.Clear();
  EXPECT_EQ(TTracked::Live, 0);
  EXPECT_FALSE(undo.Redo());
  EXPECT_TRUE(undo.UndoStack().Empty());
  EXPECT_TRUE(undo.Enabled());

  undo.Add(Owning(new TTracked));
  undo.Finalise();
  EXPECT_EQ(TTracked::Live, 0);
  EXPECT_FALSE(undo.Enabled()) << "stays disabled until the data load enables it";
}

TEST_F(UndoTest, RemoveItemsDropsDirectDependentsAndFreesTheirData) {
  TTracked target;
  TUndoRedo undo;
  auto dependent = std::make_shared<TTestUndo>();
  dependent->Depends = {&target};
  dependent->Owned = {new TTracked};
  auto other = std::make_shared<TTestUndo>();
  undo.Add(other);
  undo.Add(dependent);
  undo.RemoveItems({&target});
  ASSERT_EQ(undo.UndoStack().Count(), 1);
  EXPECT_EQ(undo.UndoStack().Item(0), other);
  EXPECT_EQ(TTracked::Live, 1);
}

// Deleting 100,000 objects one by one while the stack holds a compound of
// 100,000 children: membership comes from the compound's hashed set, so the
// children are not asked per deleted object.
TEST_F(UndoTest, BulkDisposeAsksCompoundChildrenOnceNotPerObject) {
  constexpr int count = 100000;
  std::vector<std::unique_ptr<TTracked>> nodes;
  nodes.reserve(count);
  auto compound = std::make_shared<TUndoList>(false, nullptr);
  std::vector<TTestUndo*> children;
  for (int i = 0; i < count; ++i) {
    nodes.push_back(std::make_unique<TTracked>());
    auto child = std::make_shared<TTestUndo>();
    child->Depends = {nodes.back().get()};
    children.push_back(child.get());
    compound->Push(child);
  }
  auto unlisted = std::make_shared<TTestUndo>();
  unlisted->Listable = false;
  compound->Push(unlisted);

  TUndoRedo undo;
  undo.Add(std::make_shared<TTestUndo>());
  undo.Add(compound);
  TTracked stranger;
  undo.DisposeItem(&stranger);
  EXPECT_EQ(undo.UndoStack().Count(), 2);

  TObjectArray doomed;
  for (int i = count - 1; i >= count / 2; --i) doomed.push_back(nodes[static_cast<size_t>(i)].get());
  undo.DisposeItems(doomed);
  EXPECT_EQ(undo.UndoStack().Count(), 1) << "the compound depends on the deleted nodes";
  for (TTestUndo* child : children) ASSERT_EQ(child->Questions, 0);
  EXPECT_EQ(unlisted->Questions, 1) << "a child that cannot list its dependencies is asked";
  nodes.clear();
}

}  // namespace
