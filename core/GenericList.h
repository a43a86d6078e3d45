// The program's plain generic lists: TList<T>, an ordered list of values, and
// TObjectList<T>, an ordered list of objects that frees them when it owns
// them. Indexes count from 0; an index outside the list raises
// EArgumentOutOfRange. Both are TObjects, so undo items can name them as what
// they depend on.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/Object.h"

namespace GenericList {

[[noreturn]] inline void RaiseIndex(int64_t Index, int64_t Count) {
  throw EArgumentOutOfRange(
      QStringLiteral("List index out of bounds (%1): the list holds %2 items.").arg(Index).arg(Count));
}

}  // namespace GenericList

template <class T>
class TList : public TObject {
 public:
  TList() = default;
  TList(const TList&) = default;
  TList& operator=(const TList&) = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Grows with default values or shrinks from the end.
  void SetCount(int Value) { FItems.resize(static_cast<size_t>(std::max(Value, 0))); }
  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int Value) { FItems.reserve(static_cast<size_t>(std::max(Value, 0))); }

  const T& Items(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  T& Items(int Index) {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  void SetItem(int Index, T Value) { Items(Index) = std::move(Value); }
  const T& operator[](int Index) const { return Items(Index); }
  T& operator[](int Index) { return Items(Index); }
  const T& First() const { return Items(0); }
  const T& Last() const { return Items(Count() - 1); }

  // Appends Value and answers its index.
  int Add(T Value) {
    FItems.push_back(std::move(Value));
    return Count() - 1;
  }
  // Inserts Value before the item at Index; Index = Count appends.
  void Insert(int Index, T Value) {
    if (Index < 0 || Index > Count()) GenericList::RaiseIndex(Index, Count());
    FItems.insert(FItems.begin() + Index, std::move(Value));
  }
  void Delete(int Index) {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
  }
  // Takes the item at Index out and hands it over.
  T Extract(int Index) {
    T value = std::move(Items(Index));
    FItems.erase(FItems.begin() + Index);
    return value;
  }
  void Clear() { FItems.clear(); }
  void Exchange(int Index1, int Index2) { std::swap(Items(Index1), Items(Index2)); }
  void Move(int CurIndex, int NewIndex) {
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    if (CurIndex != NewIndex) Insert(NewIndex, Extract(CurIndex));
  }
  void Reverse() { std::reverse(FItems.begin(), FItems.end()); }
  // Sorts by Less (a strict weak order); equal items keep no particular order.
  void Sort(const std::function<bool(const T&, const T&)>& Less) { std::sort(FItems.begin(), FItems.end(), Less); }

  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  const std::vector<T>& ToVector() const { return FItems; }

 protected:
  void CheckIndex(int64_t Index) const {
    if (Index < 0 || Index >= static_cast<int64_t>(FItems.size()))
      GenericList::RaiseIndex(Index, static_cast<int64_t>(FItems.size()));
  }

 private:
  std::vector<T> FItems;
};

// Objects of class T (or descendants). An owning list frees an object when it
// is deleted, when the list is cleared or freed; Extract hands an object over
// without freeing it.
template <class T>
class TObjectList : public TObject {
 public:
  explicit TObjectList(bool AOwnsObjects = true) : OwnsObjects(AOwnsObjects) {}
  ~TObjectList() override { Clear(); }
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  T* operator[](int Index) const { return Items(Index); }

  int Add(T* Value) {
    FItems.push_back(Value);
    return Count() - 1;
  }
  void Insert(int Index, T* Value) {
    if (Index < 0 || Index > Count()) GenericList::RaiseIndex(Index, Count());
    FItems.insert(FItems.begin() + Index, Value);
  }
  int IndexOf(const T* Value) const {
    const auto it = std::find(FItems.begin(), FItems.end(), Value);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
  }
  // Removes the object at Index; an owning list frees it.
  void Delete(int Index) {
    T* value = Extract(Index);
    if (OwnsObjects) delete value;
  }
  // Removes Value when the list holds it (freed when owned); answers its old index or -1.
  int Remove(const T* Value) {
    const int index = IndexOf(Value);
    if (index >= 0) Delete(index);
    return index;
  }
  T* Extract(int Index) {
    T* value = Items(Index);
    FItems.erase(FItems.begin() + Index);
    return value;
  }
  // Empties the list; an owning list frees every object, last first.
  void Clear() {
    std::vector<T*> items = std::exchange(FItems, {});
    if (OwnsObjects)
      for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
  }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  bool OwnsObjects;

 private:
  void CheckIndex(int64_t Index) const {
    if (Index < 0 || Index >= static_cast<int64_t>(FItems.size()))
      GenericList::RaiseIndex(Index, static_cast<int64_t>(FItems.size()));
  }

  std::vector<T*> FItems;
};
