// A short array with its capacity fixed at compile time, held in place (no
// heap). The geometry records return their small results in it: the corners
// of a fan triangle, the points of a plane cut, the pieces of a split
// triangle. It converts to std::span so the array helpers read it like a
// dynamic array. The places beyond the count are left uninitialised: the
// records are made afresh for every triangle of a surface, and clearing
// room for nine coordinates each time would cost more than the work.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <type_traits>

template <class T, std::size_t N>
class TFixedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the places are copied as they are and never destroyed");

 public:
  constexpr TFixedArray() {}
  constexpr TFixedArray(std::initializer_list<T> items) {
    for (const T& item : items) push_back(item);
  }

  static constexpr std::size_t capacity() { return N; }
  constexpr std::size_t size() const { return FCount; }
  constexpr bool empty() const { return FCount == 0; }
  constexpr bool full() const { return FCount == N; }
  constexpr void clear() { FCount = 0; }

  // Appending past the capacity is an internal inconsistency of the caller.
  constexpr void push_back(const T& item) {
    if (FCount == N) throw std::out_of_range("TFixedArray capacity exceeded");
    FItems[FCount++] = item;
  }

  constexpr T& operator[](std::size_t i) { return FItems[i]; }
  constexpr const T& operator[](std::size_t i) const { return FItems[i]; }
  constexpr T& front() { return FItems[0]; }
  constexpr const T& front() const { return FItems[0]; }
  constexpr T& back() { return FItems[FCount - 1]; }
  constexpr const T& back() const { return FItems[FCount - 1]; }

  constexpr T* data() { return FItems.data(); }
  constexpr const T* data() const { return FItems.data(); }
  constexpr T* begin() { return FItems.data(); }
  constexpr T* end() { return FItems.data() + FCount; }
  constexpr const T* begin() const { return FItems.data(); }
  constexpr const T* end() const { return FItems.data() + FCount; }

  constexpr operator std::span<const T>() const { return {FItems.data(), FCount}; }
  constexpr operator std::span<T>() { return {FItems.data(), FCount}; }

 private:
  // Only the first FCount places hold items.
  union {
    std::array<T, N> FItems;
  };
  std::size_t FCount = 0;
};
