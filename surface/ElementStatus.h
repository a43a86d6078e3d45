// Which data objects (deposition fronts, runs) have processed a surface
// triangle. A barrier triangle counts as processed for every object; only
// Clear lifts a barrier.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

enum TProcessedType : uint8_t { ptNone, ptBarrier, ptData };

class TElementStatus {
 public:
  // Processed for nobody.
  void Clear();
  // Data given: it leaves the list, and while others remain nothing else
  // changes. Nullptr empties the list. Then a data status with an empty list
  // becomes none; a barrier stays a barrier.
  void ClearData(const void* Data);
  // A data status becomes none with an empty list; others are kept.
  void ClearProcessedData();
  // A barrier holds for every Data (nullptr too); a data status for the
  // objects of the list.
  bool Processed(const void* Data) const;
  // Nothing while a barrier. Data given: joins the list (once) as a data
  // status. Nullptr: the list is emptied and the triangle becomes a barrier.
  void SetProcessed(const void* Data);

  TProcessedType ProcessedType = ptNone;

 private:
  friend struct TElementStatusTable;
  // While the block is free in the status table: the next free block's
  // number (0 ends the chain). Fills bytes the type leaves before the list.
  uint32_t FNextFree = 0;

 public:
  // Not owned; each object at most once.
  std::vector<const void*> DataList;

 private:
  void AddProcessedData(const void* Data);
};

// The statuses of all triangles live in one table of blocks, each by a
// number: a triangle holds 4 bytes rather than an 8-byte owning pointer and
// a heap block of its own (a TIN of 10^7 nodes has 2 x 10^7 triangles, and
// a run gives each a status). The table's chunks never move while a status
// lives, so a number is read without a lock; numbers are given and taken
// back under one, and a number given back is handed out again. When the
// last status is given back the table returns its chunks but the first.
struct TElementStatusTable {
  static constexpr uint32_t ChunkBits = 12;
  static constexpr uint32_t ChunkSize = 1u << ChunkBits;
  static constexpr uint32_t MaxChunks = 1u << (32 - ChunkBits);
  // Number 0 is no status; its block is never handed out.
  static TElementStatus* Chunks[MaxChunks];

  static TElementStatus& At(uint32_t Number) { return Chunks[Number >> ChunkBits][Number & (ChunkSize - 1)]; }
  // A blank status's number per entry of Numbers (one lock for all).
  // Raises std::length_error, having taken none, when the numbers run out.
  static void Take(std::span<uint32_t> Numbers);
  // The blocks are blanked and their numbers handed out again; 0 entries
  // are skipped.
  static void Give(std::span<const uint32_t> Numbers);
  // The statuses held now, for checks.
  static std::size_t Live();
};

// A triangle's own status, or none; read and written like the owning
// pointer it replaces (->, *, get, reset, tests against nullptr, and a new
// status assigned from std::make_unique), but held as the status's number
// in the table. Moved, never copied; the status goes with the handle.
class TElementStatusHandle {
 public:
  TElementStatusHandle() = default;
  ~TElementStatusHandle() { reset(); }
  TElementStatusHandle(const TElementStatusHandle&) = delete;
  TElementStatusHandle& operator=(const TElementStatusHandle&) = delete;
  TElementStatusHandle(TElementStatusHandle&& Other) noexcept : FNumber(Other.FNumber) { Other.FNumber = 0; }
  TElementStatusHandle& operator=(TElementStatusHandle&& Other) noexcept {
    if (this != &Other) {
      reset();
      FNumber = Other.FNumber;
      Other.FNumber = 0;
    }
    return *this;
  }
  // The status takes Status's state (none for nullptr); Status itself is
  // freed.
  TElementStatusHandle& operator=(std::unique_ptr<TElementStatus> Status);
  TElementStatusHandle& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  TElementStatus* get() const { return FNumber ? &TElementStatusTable::At(FNumber) : nullptr; }
  // Only with a status (as through a pointer).
  TElementStatus* operator->() const {
    assert(FNumber);
    return &TElementStatusTable::At(FNumber);
  }
  TElementStatus& operator*() const {
    assert(FNumber);
    return TElementStatusTable::At(FNumber);
  }
  explicit operator bool() const { return FNumber != 0; }
  friend bool operator==(const TElementStatusHandle& Handle, std::nullptr_t) { return Handle.FNumber == 0; }

  // A blank status when there is none; a status held is kept as it is.
  void Make() {
    if (!FNumber) MakeBlank();
  }
  // The status is given back; none after.
  void reset() {
    if (FNumber) Drop();
  }
  // The status's number in the table; 0 for none.
  uint32_t Number() const { return FNumber; }

  // Make and reset for many handles at once (one lock per call).
  static void MakeEach(std::span<TElementStatusHandle* const> Handles);
  static void ResetEach(std::span<TElementStatusHandle* const> Handles);

 private:
  void MakeBlank();
  void Drop();

  uint32_t FNumber = 0;
};

static_assert(sizeof(TElementStatusHandle) == 4, "a triangle's status handle takes 4 bytes");
