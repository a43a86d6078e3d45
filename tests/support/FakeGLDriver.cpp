// A stand-in for the display's GL driver, loaded by
// tests/core/ui/GLDriverTest.cpp: built as Mesa's driver is (no frame
// pointers, no sanitizer), named as Mesa names its drivers, and leaking a
// block from its set-up as a driver may, with nothing of the test program
// on the leak's stack but what the quick unwinder finds past its frame.
#include <cstdlib>

extern "C" __attribute__((visibility("default"), noinline)) int vesk_fake_driver_init() {
  // Grown as a driver grows a table it fills.
  void* block = std::malloc(16);
  if (block) block = std::realloc(block, 128);
  // The block's address goes nowhere: the compiler may not drop the call,
  // and nothing keeps the block reachable.
  __asm__ volatile("" : : "r"(block) : "memory");
  return block != nullptr;
}
