// Undo items and the undo/redo manager.
//
// Every edit of model data is recorded as an undo item (IUndo). An item that
// took data out of the model (a deleted node, a deleted list) keeps it so that
// its undo can put it back; that data is its "dispose data". Whoever drops an
// item without undoing it frees its dispose data; an item that was undone has
// handed its data back to the model and frees nothing. Dropping the last
// reference to an item never frees its dispose data by itself.
//
// The manager (TUndoRedo) keeps a stack of at most 100 items and one redo
// slot. It frees the dispose data of every item it drops without undo: items
// trimmed off the bottom of the stack, a merged number-box edit, the redo slot
// when a new edit or another undo replaces it, and everything on Clear. When
// it frees data, the stack items that depend on that data go too.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Object.h"

class IUndo;
class TUndo;
class TUndoList;
using IUndoPtr = std::shared_ptr<IUndo>;
using TUndoPtr = std::shared_ptr<TUndo>;
using TUndoListPtr = std::shared_ptr<TUndoList>;

// Told that an undo or redo changed a collection (drawable lists refresh).
using TOnUndo = std::function<void()>;

class IUndo {
 public:
  virtual ~IUndo() = default;

  // True when undoing this item would touch Item; such an undo item must go
  // when Item is destroyed without undo.
  virtual bool Dependent(const TObject* Item) = 0;
  // Frees the objects the item owns (those of GetDisposeData).
  virtual void FreeData() = 0;
  // The objects the item owns: data taken out of the model and kept so that
  // the undo can put it back.
  virtual TObjectArray GetDisposeData() = 0;
  // Performs the undo and returns the inverse item (the redo), or nullptr.
  virtual IUndoPtr Undo() = 0;

  // Adds every object for which Dependent answers True to Objects and answers
  // True; an item that cannot list them answers False (it is then asked object
  // by object). Bulk deletes use this to test membership by hashing instead of
  // asking every child of a large compound item for every deleted object. The
  // answer must not change while the item is held by the undo manager.
  virtual bool DependentObjects(TIdentitySet& Objects) {
    (void)Objects;
    return false;
  }
};

// An undo item whose successive edits of one control merge into the first:
// a series of changes typed into one number box leaves one undo step.
class IUndoSameEdit {
 public:
  virtual ~IUndoSameEdit() = default;
  // True when Item records an edit of the same control.
  virtual bool SameEdit(const IUndo& Item) const = 0;
};

// The abstract base of undo items.
class TUndo : public IUndo {
 public:
  // Frees each object of GetDisposeData, first to last.
  void FreeData() final;
};

// Objects by identity, each once, in the order added; membership is a hash
// look-up, so merging the dispose data of bulk deletes stays linear.
class TUndoDeleteArray {
 public:
  TUndoDeleteArray() = default;
  explicit TUndoDeleteArray(const TObjectArray& Items) { AddData(Items); }

  bool HasData(const TObject* Data) const { return FSet.contains(Data); }
  // Appends Data unless it is already there (or nullptr); True when appended.
  bool AddData(TObject* Data);
  // Appends each object not yet held, in order; True when anything was appended.
  bool AddData(const TObjectArray& Items);
  // Frees every object from first to last (each entry is cleared before its
  // object is freed), then empties the array.
  void FreeObjects();
  // Hands the objects over without freeing them and empties the array.
  TObjectArray Take();

  const TObjectArray& Items() const { return FItems; }
  size_t Count() const { return FItems.size(); }
  bool Empty() const { return FItems.empty(); }

 private:
  TObjectArray FItems;
  TIdentitySet FSet;
};

// A compound item: its children are undone together.
class TUndoList : public TUndo {
 public:
  TUndoList(bool AGetRedo, TOnUndo AOnUndo);

  // Appends a child; nullptr is ignored.
  void Add(IUndoPtr Item);
  // Inserts a child at the front; nullptr is ignored. A compound built with
  // Push, one child per step, undoes its newest step first.
  void Push(IUndoPtr Item);
  int Count() const { return static_cast<int>(FList.size()); }
  const std::deque<IUndoPtr>& Items() const { return FList; }

  // The children are asked in order; True at the first that answers True.
  bool Dependent(const TObject* Item) override;
  // The children's dispose data joined in child order.
  TObjectArray GetDisposeData() override;
  // With GetRedo: undoes each child first to last and answers a new compound
  // (GetRedo True, the same OnUndo) of their inverses pushed in turn, so that
  // redoing replays the steps in the order they were first done. Without:
  // undoes the children and answers nullptr; the data the unused inverses
  // hold (items an undone add took out of the model) is freed, as nothing
  // can put it back. OnUndo is not called here.
  IUndoPtr Undo() override;
  bool DependentObjects(TIdentitySet& Objects) override;

  // Whether Undo builds and returns a redo item.
  bool GetRedo;
  // Kept for descendants and handed to the redo compound.
  TOnUndo OnUndo;

 protected:
  // Undoes the children first to last, pushing each inverse onto Redo; with
  // no Redo the inverses are dropped and the data they hold freed.
  void UndoChildren(TUndoList* Redo);

 private:
  void BuildDependents();

  std::deque<IUndoPtr> FList;
  // Built on the first Dependent question after the children last changed:
  // the objects the listable children depend on, and the children that must
  // be asked one by one.
  std::optional<TIdentitySet> FDependents;
  std::vector<IUndo*> FUnlisted;
};

// The bounded undo stack: index 0 is the top (newest item). Entries may be
// empty (a redo whose undo answered no inverse).
class TUndoStack {
 public:
  static constexpr int DefaultMaxItems = 100;

  TUndoStack() = default;
  // Frees the dispose data of every item.
  ~TUndoStack();
  TUndoStack(const TUndoStack&) = delete;
  TUndoStack& operator=(const TUndoStack&) = delete;

  // Inserts the item at the top unless MaxItems is 0 or the item merges with
  // the top item (IUndoSameEdit); a merged or refused item is dropped and its
  // dispose data freed. Then trims to MaxItems.
  void Push(IUndoPtr Item);
  // The top item taken off, or nullptr when the stack is empty.
  IUndoPtr Pop();
  // Walks from the bottom to the top; each item that depends on Data is
  // removed and its dispose data gathered (each object once, in the order
  // found). The objects are not freed.
  TObjectArray GetDependentItems(const TObject* Data);
  // Removes every item that depends on an object of Items, transitively: the
  // dispose data of a removed item joins Items, so items depending on that go
  // too. Answers the dispose data of all removed items, each object once.
  TObjectArray RemoveDependentItems(TObjectArray Items);
  // Gathers the dispose data of every item, each object once, clears the
  // stack and hands the objects over (freed with the returned list).
  std::vector<std::unique_ptr<TObject>> ExtractDisposeData();
  // Frees the dispose data of an item that is dropped without undo, and
  // first removes the stack items that depend on that data.
  void Discard(const IUndoPtr& Item);
  // Releases every item without freeing data.
  void Clear() { FItems.clear(); }

  int MaxItems() const { return FMaxItems; }
  // Stores the limit and trims at once, oldest first.
  void SetMaxItems(int Value);
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Item Index (0 is the top).
  const IUndoPtr& Item(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  // Removes the item at Index without freeing its data.
  void RemoveAt(int Index) { FItems.erase(FItems.begin() + Index); }

 private:
  bool IsSameEdit(const IUndoPtr& Item) const;
  // Drops items from the bottom until at most MaxItems remain, freeing each
  // dropped item's dispose data. Should freeing fail, the whole stack is
  // cleared.
  void TrimToMaxItems();

  std::deque<IUndoPtr> FItems;
  int FMaxItems = DefaultMaxItems;
};

// The undo/redo manager of a data form: the stack, the single redo slot and
// the disable count (nested Disable/Enable pairs).
class TUndoRedo {
 public:
  TUndoRedo();
  // Frees all data held by the stack and the redo slot.
  ~TUndoRedo();
  TUndoRedo(const TUndoRedo&) = delete;
  TUndoRedo& operator=(const TUndoRedo&) = delete;

  // Records a new edit when enabled (nullptr is ignored): the redo slot is
  // emptied, as the step it held no longer follows from the data, and the
  // item is pushed. While disabled the item is released unrecorded.
  void Add(IUndoPtr Item);
  // Empties the redo slot and the stack, freeing the data they held.
  void Clear();
  void Disable() { ++FDisableCount; }
  // Not clamped: an Enable without its Disable keeps the manager disabled
  // until a Disable brings the count back to 0.
  void Enable() { --FDisableCount; }
  bool Enabled() const { return FDisableCount == 0; }
  int DisableCount() const { return FDisableCount; }

  // Undoes the top item (disabled while it runs) and keeps its inverse in the
  // redo slot. Nothing happens for an empty stack; an empty top entry is only
  // removed.
  void DoUndo();
  // Redoes the item in the redo slot (disabled while it runs) and pushes its
  // inverse onto the stack; the slot is then empty.
  void DoRedo();
  // Called just before Item is destroyed without undo: removes every stack
  // item that depends on it (transitively) and the redo item when it depends
  // on it, and frees the data they held. Item itself is not freed.
  void DisposeItem(TObject* Item);
  void DisposeItems(const TObjectArray& Items);
  // Frees every object held by any stack item, once, and empties the stack.
  // The redo slot is not touched.
  void DisposeAllData();
  // Disable, DisposeAllData, Clear: called when all model data is dropped; the
  // data load that follows calls Enable.
  void Finalise();
  // Removes the stack items that depend on any object of Items (not
  // transitively) and frees the data they held.
  void RemoveItems(const TObjectArray& Items);

  const IUndoPtr& Redo() const { return FRedo; }
  // Replaces the redo slot; the item it held is dropped and its data freed.
  void SetRedo(IUndoPtr Value);
  TUndoStack& UndoStack() { return *FUndoStack; }

 private:
  void DiscardRedo();

  int FDisableCount = 0;
  IUndoPtr FRedo;
  std::unique_ptr<TUndoStack> FUndoStack;
};

// Undo settings of the environment options.
class TUndoRedoOptions {
 public:
  static constexpr int DefaultDeleteCountLimit = 10000;
  // Deleting more items than this asks first whether to keep undo.
  int DeleteCountLimit() const { return FDeleteCountLimit; }
  void SetDeleteCountLimit(int Value) { FDeleteCountLimit = Value; }

 private:
  int FDeleteCountLimit = DefaultDeleteCountLimit;
};
