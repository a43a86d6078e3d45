// Large arrays and transparent huge pages.
//
// Fresh memory costs a page fault per page on first touch; on a virtual
// machine each fault traps to the hypervisor, so the arrays of a survey-scale
// terrain (tens to hundreds of MiB, made afresh on each triangulation) spend
// more time faulting small pages in than being written. A range offered for
// huge pages takes one fault per 2 MiB. Only advice: where the system keeps
// huge pages off, or has none free, the range works as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// Offers the whole 2 MiB pages inside [Begin, Begin + Bytes) for huge pages,
// when the range is large enough to be worth it (4 MiB); nothing otherwise.
// Call it before the range is first written.
void AdviseHugePages(const void* Begin, std::size_t Bytes);

// Resizes Array to Count items (new ones value-initialised), the room taken
// first and offered for huge pages before it is written.
template <class V, class A>
void ResizeOnHugePages(std::vector<V, A>& Array, std::size_t Count) {
  if (Count > Array.capacity()) {
    Array.reserve(Count);
    AdviseHugePages(Array.data() + Array.size(), (Count - Array.size()) * sizeof(V));
  }
  Array.resize(Count);
}

// An array of Count items left unwritten (for arrays filled whole before
// they are read), its room offered for huge pages: a large scratch array
// taken afresh from the system then costs a fault per 2 MiB, and is not
// written twice.
template <class V>
std::unique_ptr<V[]> NewArrayOnHugePages(std::size_t Count) {
  static_assert(std::is_trivially_default_constructible_v<V>);
  std::unique_ptr<V[]> array(new V[Count]);
  AdviseHugePages(array.get(), Count * sizeof(V));
  return array;
}

// Gives a large array's memory back to the system behind a reader that
// moves through it once from front to back (a build's filed links, its
// mesh), so that the array's pages go while later work takes new ones
// instead of all at the end. Advance(To) hands back the whole 2 MiB pages
// before To not yet handed back; they read as zeros afterwards. The array
// itself is freed by its owner as usual. Inactive when made with Active
// false or over less than 4 MiB.
class TPageReleaser {
 public:
  TPageReleaser(const void* Begin, std::size_t Bytes, bool Active = true);
  void Advance(const void* To);

 private:
  std::uintptr_t FNext = 0;
  std::uintptr_t FEnd = 0;
};
