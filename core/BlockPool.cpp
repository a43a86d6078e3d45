#include "core/BlockPool.h"

#include "core/BlockCache.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_BLOCK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_BLOCK_POOL_ASAN 1
#endif
#endif

#ifdef VESK_BLOCK_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define VESK_POISON(Address, Bytes) ASAN_POISON_MEMORY_REGION(Address, Bytes)
#define VESK_UNPOISON(Address, Bytes) ASAN_UNPOISON_MEMORY_REGION(Address, Bytes)
#else
#define VESK_POISON(Address, Bytes) ((void)(Address), (void)(Bytes))
#define VESK_UNPOISON(Address, Bytes) ((void)(Address), (void)(Bytes))
#endif

namespace {

constexpr std::size_t BlockAlign = 8;
constexpr std::size_t SizeClasses = TBlockPool::MaxBlockBytes / BlockAlign;
// The slab's header takes the first cache line.
constexpr std::size_t SlabHeaderBytes = 64;
// A pool with this many slabs asks for huge pages for its next ones: one
// page fault per slab instead of 512, once the pool is large. Only for a
// size that fills a slab already: a size with a few objects (a deposition
// line's beside a survey's terrain) would hold a whole 2 MiB page resident
// for them, where its slab's untouched pages are never taken.
constexpr std::size_t HugePageSlabs = 8;
// Empty slabs kept paged in however long they wait (64 MiB). Those past
// the reserve are kept only as advice to the system, which takes their
// pages back under pressure; writing to them then faults each page in again
// (a huge page zeroed whole). The reserve spares work that makes and frees
// many objects in turn (sections, toe strings) that cost.
constexpr std::size_t ResidentSlabs = 32;
// Past the reserve, up to this many empty slabs (192 MiB) more stay paged
// in while the pool is busy: they are given to the system as advice only
// once they have waited PagedInFor (checked whenever a slab is taken or
// given back). A round of work that frees what it made and makes it again
// at once (a thousand cross sections hold some 60 slabs) finds them as they
// were instead of zeroing them afresh.
constexpr std::size_t BusySlabs = 96;

struct TSlabCache;

struct TSizeClass;

struct TSlab {
  TSizeClass* Class;
  // The class's list of slabs holding freed blocks.
  TSlab* Prev;
  TSlab* Next;
  bool Listed;
  // Freed blocks, linked through their first word.
  void* Free;
  // The next block never handed out, and the end of the last whole block.
  char* Fresh;
  char* End;
  std::size_t Live;
};
static_assert(sizeof(TSlab) <= SlabHeaderBytes);

struct TSizeClass {
  std::mutex Lock;
  std::size_t Bytes = 0;
  TSlabCache* Cache = nullptr;
  TSlab* Current = nullptr;  // fresh blocks are cut from it
  TSlab* Partial = nullptr;  // slabs with freed blocks
  std::size_t Live = 0;
  std::size_t Slabs = 0;  // slabs holding its blocks
};

// The slabs of the pool not in use by any size. They are kept for the next
// objects (a new triangulation after the old one was freed finds its memory
// mapped), at most as many as were in use at once: up to ResidentSlabs as
// they are, taken first, the others no longer than KeepEmpty and with their
// pages left to the system meanwhile (MADV_FREE).
struct TSlabCache {
  std::mutex Lock;
  struct TEntry {
    void* Slab;
    std::chrono::steady_clock::time_point Since;
  };
  std::vector<void*> Resident;
  // In the order they were given back; those from Advised on are still
  // paged in (the newest, at most BusySlabs), those before it advice only.
  std::vector<TEntry> Empty;
  std::size_t Advised = 0;
  std::size_t InUse = 0;
  std::size_t PeakInUse = 0;
  std::chrono::milliseconds KeepEmpty{0};
  // How long an empty slab past the reserve keeps its pages.
  std::chrono::milliseconds PagedInFor = std::chrono::seconds(1);

  // A slab; a newly mapped one offered for huge pages when Huge and the
  // pool is large.
  void* Take(bool Huge);
  void Give(void* Slab);
  // Unmaps the entries unused for longer than KeepEmpty and leaves to the
  // system the pages of those past PagedInFor or past BusySlabs (the lock
  // held).
  void Age(std::chrono::steady_clock::time_point Now);
  ~TSlabCache();
};

char* SlabBlocks(TSlab* Slab) { return reinterpret_cast<char*>(Slab) + SlabHeaderBytes; }

void ResetSlab(TSlab* Slab) {
  Slab->Prev = Slab->Next = nullptr;
  Slab->Listed = false;
  Slab->Free = nullptr;
  Slab->Fresh = SlabBlocks(Slab);
  const std::size_t blocks = (TBlockPool::SlabBytes - SlabHeaderBytes) / Slab->Class->Bytes;
  Slab->End = Slab->Fresh + blocks * Slab->Class->Bytes;
  Slab->Live = 0;
  VESK_POISON(SlabBlocks(Slab), TBlockPool::SlabBytes - SlabHeaderBytes);
}

// A slab aligned to its size, straight from the system: twice the size
// mapped, the parts before and after the aligned slab unmapped again. (The
// general heap would keep freed slabs in its own free lists, and the
// memory with them.)
void* MapSlab() {
  const std::size_t size = TBlockPool::SlabBytes;
  void* mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + size - 1) & ~(size - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + 2 * size - (aligned + size)) munmap(reinterpret_cast<void*>(aligned + size), tail);
  return reinterpret_cast<void*>(aligned);
}

void UnmapSlab(void* Slab) { munmap(Slab, TBlockPool::SlabBytes); }

void* TSlabCache::Take(bool Huge) {
  const std::lock_guard lock(Lock);
  const auto now = std::chrono::steady_clock::now();
  Age(now);
  void* slab;
  if (!Resident.empty()) {
    slab = Resident.back();
    Resident.pop_back();
  } else if (!Empty.empty()) {
    slab = Empty.back().Slab;
    Empty.pop_back();
    Advised = std::min(Advised, Empty.size());
  } else {
    slab = MapSlab();
    // Only advice: where huge pages are off the slab works as usual.
    if (Huge && InUse >= HugePageSlabs) madvise(slab, TBlockPool::SlabBytes, MADV_HUGEPAGE);
  }
  PeakInUse = std::max(PeakInUse, ++InUse);
  return slab;
}

void TSlabCache::Give(void* Slab) {
  const std::lock_guard lock(Lock);
  --InUse;
  const auto now = std::chrono::steady_clock::now();
  Age(now);
  if (Resident.size() + Empty.size() >= PeakInUse || KeepEmpty.count() <= 0) {
    UnmapSlab(Slab);
    return;
  }
  if (Resident.size() < ResidentSlabs) {
    Resident.push_back(Slab);
    return;
  }
  Empty.push_back({Slab, now});
  Age(now);
}

void TSlabCache::Age(std::chrono::steady_clock::time_point Now) {
  // Oldest first: entries are pushed in time order.
  std::size_t old = 0;
  while (old < Empty.size() && Now - Empty[old].Since > KeepEmpty) UnmapSlab(Empty[old++].Slab);
  if (old) {
    Empty.erase(Empty.begin(), Empty.begin() + static_cast<std::ptrdiff_t>(old));
    Advised -= std::min(Advised, old);
  }
  while (Advised < Empty.size() &&
         (Empty.size() - Advised > BusySlabs || Now - Empty[Advised].Since > PagedInFor))
    madvise(Empty[Advised++].Slab, TBlockPool::SlabBytes, MADV_FREE);
}

TSlabCache::~TSlabCache() {
  for (void* slab : Resident) UnmapSlab(slab);
  for (const TEntry& entry : Empty) UnmapSlab(entry.Slab);
}

TSlab* NewSlab(TSizeClass& Class) {
  auto* slab = static_cast<TSlab*>(Class.Cache->Take(Class.Slabs > 0));
  ++Class.Slabs;
  slab->Class = &Class;
  ResetSlab(slab);
  return slab;
}

void ReleaseSlab(TSizeClass& Class, TSlab* Slab) {
  --Class.Slabs;
  VESK_UNPOISON(SlabBlocks(Slab), TBlockPool::SlabBytes - SlabHeaderBytes);
  Class.Cache->Give(Slab);
}

void Unlist(TSizeClass& Class, TSlab* Slab) {
  if (!Slab->Listed) return;
  if (Slab->Prev)
    Slab->Prev->Next = Slab->Next;
  else
    Class.Partial = Slab->Next;
  if (Slab->Next) Slab->Next->Prev = Slab->Prev;
  Slab->Prev = Slab->Next = nullptr;
  Slab->Listed = false;
}

void List(TSizeClass& Class, TSlab* Slab) {
  if (Slab->Listed) return;
  Slab->Prev = nullptr;
  Slab->Next = Class.Partial;
  if (Class.Partial) Class.Partial->Prev = Slab;
  Class.Partial = Slab;
  Slab->Listed = true;
}

// One block, the class's lock held: a freed one first, else a fresh one.
void* TakeBlock(TSizeClass& Class) {
  void* block;
  if (TSlab* slab = Class.Partial) {
    block = slab->Free;
    VESK_UNPOISON(block, Class.Bytes);
    slab->Free = *static_cast<void**>(block);
    if (!slab->Free) Unlist(Class, slab);
    ++slab->Live;
  } else {
    if (!Class.Current || Class.Current->Fresh == Class.Current->End) Class.Current = NewSlab(Class);
    TSlab* current = Class.Current;
    block = current->Fresh;
    current->Fresh += Class.Bytes;
    ++current->Live;
    VESK_UNPOISON(block, Class.Bytes);
  }
  ++Class.Live;
  return block;
}

std::size_t ClassIndex(std::size_t Bytes) { return Bytes == 0 ? 0 : (Bytes - 1) / BlockAlign; }

// The freed blocks a thread keeps for itself while a TBlockCache lives on
// it, linked through their first word per size class.
struct TThreadBlocks {
  TBlockPool* Pool = nullptr;
  int Depth = 0;
  void* Head[SizeClasses] = {};
  std::size_t Count[SizeClasses] = {};
};
constinit thread_local TThreadBlocks ThreadBlocks;

}  // namespace

struct TBlockPool::TImpl {
  TSlabCache Cache;
  TSizeClass Classes[SizeClasses];
  TImpl() {
    for (std::size_t i = 0; i < SizeClasses; ++i) {
      Classes[i].Bytes = (i + 1) * BlockAlign;
      Classes[i].Cache = &Cache;
    }
  }
};

TBlockPool::TBlockPool(std::chrono::milliseconds KeepEmpty) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Cache.KeepEmpty = KeepEmpty;
}

// Slabs with blocks still out stay mapped (a leak, not a crash); the empty
// ones go with the cache.
TBlockPool::~TBlockPool() = default;

void* TBlockPool::Allocate(std::size_t Bytes) {
  if (Bytes > MaxBlockBytes) return ::operator new(Bytes);
  const std::size_t index = ClassIndex(Bytes);
  if (TThreadBlocks& kept = ThreadBlocks; kept.Pool == this)
    if (void* block = kept.Head[index]) {
      kept.Head[index] = *static_cast<void**>(block);
      --kept.Count[index];
      return block;
    }
  TSizeClass& c = FImpl->Classes[index];
  const std::lock_guard lock(c.Lock);
  return TakeBlock(c);
}

void TBlockPool::AllocateBatch(std::size_t Bytes, std::span<void*> Blocks) {
  std::size_t taken = 0;
  try {
    if (Bytes > MaxBlockBytes) {
      for (; taken < Blocks.size(); ++taken) Blocks[taken] = ::operator new(Bytes);
    } else if (!Blocks.empty()) {
      TSizeClass& c = FImpl->Classes[ClassIndex(Bytes)];
      const std::lock_guard lock(c.Lock);
      for (; taken < Blocks.size(); ++taken) Blocks[taken] = TakeBlock(c);
    }
  } catch (...) {
    // Nothing is handed out when the system refuses memory half way.
    for (std::size_t i = 0; i < taken; ++i) Free(Blocks[i], Bytes);
    throw;
  }
}

void TBlockPool::Free(void* Block, std::size_t Bytes) noexcept {
  if (!Block) return;
  if (Bytes > MaxBlockBytes) {
    ::operator delete(Block);
    return;
  }
  auto* slab = reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(Block) & ~(SlabBytes - 1));
  TSizeClass& c = *slab->Class;
  // Kept with the blocks of its slab's size, whatever size the caller gave.
  if (TThreadBlocks& kept = ThreadBlocks; kept.Pool == this) {
    const auto index = static_cast<std::size_t>(&c - FImpl->Classes);
    if (kept.Count[index] < TBlockCache::CachedPerSize) {
      *static_cast<void**>(Block) = kept.Head[index];
      kept.Head[index] = Block;
      ++kept.Count[index];
      return;
    }
  }
  const std::lock_guard lock(c.Lock);
  *static_cast<void**>(Block) = slab->Free;
  slab->Free = Block;
  VESK_POISON(Block, c.Bytes);
  --slab->Live;
  --c.Live;
  if (slab->Live == 0) {
    Unlist(c, slab);
    if (slab == c.Current) c.Current = nullptr;
    ReleaseSlab(c, slab);
    return;
  }
  List(c, slab);
}

std::size_t TBlockPool::Slabs() const {
  const std::lock_guard lock(FImpl->Cache.Lock);
  return FImpl->Cache.InUse;
}

std::size_t TBlockPool::EmptySlabs() const {
  const std::lock_guard lock(FImpl->Cache.Lock);
  return FImpl->Cache.Resident.size() + FImpl->Cache.Empty.size();
}

void TBlockPool::ReleaseEmpty() {
  const std::lock_guard lock(FImpl->Cache.Lock);
  for (void* slab : FImpl->Cache.Resident) UnmapSlab(slab);
  FImpl->Cache.Resident.clear();
  for (const TSlabCache::TEntry& entry : FImpl->Cache.Empty) UnmapSlab(entry.Slab);
  FImpl->Cache.Empty.clear();
  FImpl->Cache.Advised = 0;
}

std::size_t TBlockPool::LiveBlocks() const {
  std::size_t live = 0;
  for (TSizeClass& c : FImpl->Classes) {
    const std::lock_guard lock(c.Lock);
    live += c.Live;
  }
  return live;
}

namespace BlockPool {

#ifndef VESK_BLOCK_POOL_ASAN
namespace {
// Never destroyed: objects freed while the program ends still find it.
TBlockPool& ProgramPool() {
  static TBlockPool* pool = new TBlockPool;
  return *pool;
}
}  // namespace
}  // namespace BlockPool

TBlockCache::TBlockCache() { Start(&BlockPool::ProgramPool()); }
#else
}  // namespace BlockPool

TBlockCache::TBlockCache() = default;
#endif

TBlockCache::TBlockCache(TBlockPool& Pool) { Start(&Pool); }

void TBlockCache::Start(TBlockPool* Pool) {
  TThreadBlocks& kept = ThreadBlocks;
  if (kept.Depth > 0 && kept.Pool != Pool) return;
  kept.Pool = Pool;
  ++kept.Depth;
  FActive = true;
}

TBlockCache::~TBlockCache() {
  TThreadBlocks& kept = ThreadBlocks;
  if (!FActive || --kept.Depth > 0) return;
  // The blocks go back as the thread frees any other: the pool no longer
  // answers from the cache.
  TBlockPool* pool = kept.Pool;
  kept.Pool = nullptr;
  for (std::size_t i = 0; i < SizeClasses; ++i) {
    const std::size_t bytes = (i + 1) * BlockAlign;
    for (void* block = kept.Head[i]; block;) {
      void* next = *static_cast<void**>(block);
      pool->Free(block, bytes);
      block = next;
    }
    kept.Head[i] = nullptr;
    kept.Count[i] = 0;
  }
}

namespace BlockPool {

#ifndef VESK_BLOCK_POOL_ASAN

void* Allocate(std::size_t Bytes) { return ProgramPool().Allocate(Bytes); }
void AllocateBatch(std::size_t Bytes, std::span<void*> Blocks) { ProgramPool().AllocateBatch(Bytes, Blocks); }
void Free(void* Block, std::size_t Bytes) noexcept { ProgramPool().Free(Block, Bytes); }
std::size_t Slabs() { return ProgramPool().Slabs(); }
std::size_t EmptySlabs() { return ProgramPool().EmptySlabs(); }
void ReleaseEmpty() { ProgramPool().ReleaseEmpty(); }
std::size_t LiveBlocks() { return ProgramPool().LiveBlocks(); }
#else
void* Allocate(std::size_t Bytes) { return ::operator new(Bytes); }
void AllocateBatch(std::size_t Bytes, std::span<void*> Blocks) {
  for (void*& block : Blocks) block = ::operator new(Bytes);
}
void Free(void* Block, std::size_t Bytes) noexcept {
  // Compilers without sized deallocation (clang's default) have no sized
  // global delete to call.
#ifdef __cpp_sized_deallocation
  ::operator delete(Block, Bytes);
#else
  (void)Bytes;
  ::operator delete(Block);
#endif
}
std::size_t Slabs() { return 0; }
std::size_t EmptySlabs() { return 0; }
void ReleaseEmpty() {}
std::size_t LiveBlocks() { return 0; }
#endif

}  // namespace BlockPool
