// A large array handed back to the system behind a reader that moves through
// it once: only the whole 2 MiB pages the reader has passed go (they read as
// zeros after), the rest keeps its values, and the part pages at the array's
// ends (shared with whatever lies beside it) are never touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/HugePages.h"

namespace {

constexpr std::size_t Page = std::size_t(2) << 20;

struct TFree {
  void operator()(char* Block) const { std::free(Block); }
};

}  // namespace

TEST(HugePages, PagesGoBackOnlyBehindTheReader) {
  // Seven pages; the array runs from 1 KiB into page 0 to 1 KiB into page
  // 5, so pages 1 to 4 lie wholly inside it.
  const std::unique_ptr<char, TFree> block(static_cast<char*>(std::aligned_alloc(Page, 7 * Page)));
  ASSERT_TRUE(block);
  char* const begin = block.get() + 1024;
  const std::size_t bytes = 5 * Page;
  std::memset(block.get(), 0xAB, 7 * Page);
  TPageReleaser release(begin, bytes);
  struct TStep {
    std::size_t To;  // from the array's start
    int Released;    // pages 1 .. Released gone
  } steps[] = {
      {Page / 2, 0},                   // inside the array's first part page
      {Page, 0},                       // into page 1, not through it
      {2 * Page - 1024 - 1, 0},        // one byte short of page 1's end
      {2 * Page - 1024, 1},            // page 1 passed
      {2 * Page - 1024, 1},            // the same point again
      {Page, 1},                       // back: nothing comes back or goes
      {3 * Page + 5, 2},               // page 2 passed, page 3 not
      {bytes + 3 * Page, 4},           // past the end: up to the last whole page
  };
  for (const TStep& step : steps) {
    release.Advance(begin + step.To);
    for (int page = 0; page < 7; ++page) {
      const char* at = block.get() + static_cast<std::size_t>(page) * Page;
      const bool gone = page >= 1 && page <= step.Released;
      // The page's first and last bytes.
      EXPECT_EQ(at[0], gone ? 0 : static_cast<char>(0xAB)) << "to " << step.To << ", page " << page;
      EXPECT_EQ(at[Page - 1], gone ? 0 : static_cast<char>(0xAB)) << "to " << step.To << ", page " << page;
    }
  }
  // Switched off, or over too small an array: nothing goes.
  std::memset(block.get(), 0xAB, 7 * Page);
  TPageReleaser off(begin, bytes, false);
  off.Advance(begin + bytes);
  TPageReleaser small(begin, std::size_t(3) << 20);
  small.Advance(begin + bytes);
  for (int page = 0; page < 7; ++page) EXPECT_EQ(block.get()[static_cast<std::size_t>(page) * Page], static_cast<char>(0xAB)) << page;
}
