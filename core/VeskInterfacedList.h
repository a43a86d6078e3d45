// Generic lists whose descendants serve interface contracts (a polyline as a
// boundary, pond lists as containers of data lists, flow node results as an
// extension grid) without handing their lifetime to reference counting.
//
// The count only counts: it may be raised and lowered from several threads,
// and reaching 0 never frees the list. The owner creates and frees the list;
// every contract pointer to it must be dropped before that.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/GenericList.h"

// The answer of QueryInterface when the object does not offer the contract.
constexpr int32_t E_NOINTERFACE_RESULT = static_cast<int32_t>(0x80004002u);

namespace VeskInterfacedList {

// The reference count of both lists; a copy starts at 0.
class TRefCount {
 public:
  TRefCount() = default;
  TRefCount(const TRefCount&) : FRefCount(0) {}
  TRefCount& operator=(const TRefCount&) { return *this; }

  int AddRef() { return FRefCount.fetch_add(1) + 1; }
  int Release() { return FRefCount.fetch_sub(1) - 1; }
  int RefCount() const { return FRefCount.load(); }

 private:
  std::atomic<int> FRefCount{0};
};

}  // namespace VeskInterfacedList

template <class T>
class TIList : public TList<T>, public VeskInterfacedList::TRefCount {
 public:
  // 0 with Obj set when this object offers contract I; otherwise
  // E_NOINTERFACE_RESULT with Obj nullptr.
  template <class I>
  int32_t QueryInterface(I*& Obj) {
    Obj = dynamic_cast<I*>(this);
    return Obj ? 0 : E_NOINTERFACE_RESULT;
  }
};

template <class T>
class TIObjectList : public TObjectList<T>, public VeskInterfacedList::TRefCount {
 public:
  explicit TIObjectList(bool AOwnsObjects = true) : TObjectList<T>(AOwnsObjects) {}

  template <class I>
  int32_t QueryInterface(I*& Obj) {
    Obj = dynamic_cast<I*>(this);
    return Obj ? 0 : E_NOINTERFACE_RESULT;
  }
};
