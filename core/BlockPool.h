// Blocks for the many small objects of a terrain: nodes, triangles and the
// arrays that link them. A TIN of 10^6 nodes holds some 10^7 such objects;
// taken one by one from the general heap they cost a lock-free but long
// search each, a header each, and pages scattered over the address space.
//
// TBlockPool hands out blocks of one size from slabs of 2 MiB (aligned to
// their size, so a block finds its slab from its own address): fresh blocks
// are cut from the slab in address order, so objects made one after another
// lie side by side; freed blocks are kept per slab and used again first; a
// slab whose blocks are all free leaves its size at once. Empty slabs are
// kept for the next objects of any size, at most as many as were ever in
// use at once: up to 32 of them (64 MiB) stay mapped and resident however
// long they wait and are taken first; the others are kept KeepEmpty (10 s
// by default) with their pages left to the system meanwhile, then
// unmapped. Sizes are rounded up to 8 bytes; blocks larger
// than MaxBlockBytes come from the general heap. A large pool asks the
// system for huge pages for the slabs of the sizes that fill more than one.
//
// Whoever owns an object still owns it: the lists free their items as
// before, and the memory of a list's objects is returned as they are freed.
// Classes take their objects from here with VESK_BLOCK_ALLOCATED.
//
// Thread safety: every size has a lock of its own; AllocateBatch takes it
// once for many blocks (the parallel builders of a TIN take a batch per
// chunk of work). Under AddressSanitizer the program's pool is the general
// heap, so that the sanitizer keeps watching every object's lifetime; a
// TBlockPool made by a test is still a pool.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class TBlockPool {
 public:
  static constexpr std::size_t SlabBytes = std::size_t(2) << 20;
  static constexpr std::size_t MaxBlockBytes = 512;

  // Empty slabs are kept for KeepEmpty (0: unmapped at once).
  explicit TBlockPool(std::chrono::milliseconds KeepEmpty = std::chrono::seconds(10));
  // Every block must be back by then.
  ~TBlockPool();
  TBlockPool(const TBlockPool&) = delete;
  TBlockPool& operator=(const TBlockPool&) = delete;

  void* Allocate(std::size_t Bytes);
  // Blocks.size() blocks of Bytes each, taken under one lock; consecutive
  // fresh blocks lie in address order.
  void AllocateBatch(std::size_t Bytes, std::span<void*> Blocks);
  // Bytes as given to Allocate (a class's sized delete passes it).
  void Free(void* Block, std::size_t Bytes) noexcept;

  // The slabs holding blocks, the empty slabs kept, and the blocks given out
  // and not yet freed, over every size.
  std::size_t Slabs() const;
  std::size_t EmptySlabs() const;
  std::size_t LiveBlocks() const;
  // Gives every empty slab back to the system now.
  void ReleaseEmpty();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

namespace BlockPool {
// The program's pool (the general heap under AddressSanitizer).
void* Allocate(std::size_t Bytes);
void AllocateBatch(std::size_t Bytes, std::span<void*> Blocks);
void Free(void* Block, std::size_t Bytes) noexcept;
// The program pool's counts (0 under AddressSanitizer).
std::size_t Slabs();
std::size_t EmptySlabs();
std::size_t LiveBlocks();
void ReleaseEmpty();
}  // namespace BlockPool

// In a class body: its objects, and those of classes derived from it, come
// from the program's block pool. The sized delete receives the size of the
// object actually freed (the destructors are virtual).
#define VESK_BLOCK_ALLOCATED                                                                                  \
  static void* operator new(std::size_t Bytes) { return BlockPool::Allocate(Bytes); }                        \
  static void* operator new(std::size_t, void* Place) noexcept { return Place; }                             \
  static void operator delete(void* Block, std::size_t Bytes) noexcept { BlockPool::Free(Block, Bytes); } \
  static void operator delete(void*, void*) noexcept {}
