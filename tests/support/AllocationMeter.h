// What a stretch of code allocates from the heap: the bytes it asked for in
// all and the most it held at once beyond what was held when the meter
// started, counted by the address sanitizer's allocation hooks (every
// malloc, new and pool slab of the test build). In a build without the
// sanitizer nothing is counted (Counting() is false): a bound on the figures
// is then not checked.
//
// Allocations of every thread count while a meter runs; meters do not nest.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_ALLOCATION_METER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ALLOCATION_METER 1
#endif
#endif

#ifdef VESK_ALLOCATION_METER
// The sanitizer runtime's allocation interface (GCC ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*MallocHook)(const volatile void*, std::size_t),
                                              void (*FreeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* Block);
}
#endif

class TAllocationMeter {
 public:
  TAllocationMeter() {
#ifdef VESK_ALLOCATION_METER
    // The hooks cannot be taken off again: installed once, they count only
    // while a meter runs.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    FCounting = installed;
#endif
    Total() = 0;
    Held() = 0;
    Peak() = 0;
    Running() = true;
  }
  ~TAllocationMeter() { Running() = false; }
  TAllocationMeter(const TAllocationMeter&) = delete;
  TAllocationMeter& operator=(const TAllocationMeter&) = delete;

  bool Counting() const { return FCounting; }
  // The bytes allocated since the meter started.
  int64_t TotalBytes() const { return Total(); }
  // The most held at once beyond what was held when it started (blocks freed
  // that were allocated before count against it, so this is at least the
  // true figure less what was freed of the older blocks).
  int64_t PeakBytes() const { return Peak(); }

 private:
  static std::atomic<bool>& Running() {
    static std::atomic<bool> running{false};
    return running;
  }
  static std::atomic<int64_t>& Total() {
    static std::atomic<int64_t> total{0};
    return total;
  }
  static std::atomic<int64_t>& Held() {
    static std::atomic<int64_t> held{0};
    return held;
  }
  static std::atomic<int64_t>& Peak() {
    static std::atomic<int64_t> peak{0};
    return peak;
  }
#ifdef VESK_ALLOCATION_METER
  static void OnMalloc(const volatile void*, std::size_t Size) {
    if (!Running().load(std::memory_order_relaxed)) return;
    Total() += static_cast<int64_t>(Size);
    const int64_t held = Held() += static_cast<int64_t>(Size);
    int64_t peak = Peak().load(std::memory_order_relaxed);
    while (held > peak && !Peak().compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
  }
  static void OnFree(const volatile void* Block) {
    if (!Running().load(std::memory_order_relaxed) || !Block) return;
    Held() -= static_cast<int64_t>(__sanitizer_get_allocated_size(Block));
  }
#endif
  bool FCounting = false;
};
