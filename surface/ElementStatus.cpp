#include "surface/ElementStatus.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

void TElementStatus::Clear() {
  ProcessedType = ptNone;
  DataList.clear();
}

void TElementStatus::ClearData(const void* Data) {
  if (Data) {
    const auto it = std::find(DataList.begin(), DataList.end(), Data);
    if (it != DataList.end()) DataList.erase(it);
    if (!DataList.empty()) return;
  } else {
    DataList.clear();
  }
  if (ProcessedType == ptData) ProcessedType = ptNone;
}

void TElementStatus::ClearProcessedData() {
  if (ProcessedType != ptData) return;
  ProcessedType = ptNone;
  DataList.clear();
}

bool TElementStatus::Processed(const void* Data) const {
  switch (ProcessedType) {
    case ptBarrier:
      return true;
    case ptData:
      return std::find(DataList.begin(), DataList.end(), Data) != DataList.end();
    case ptNone:
      break;
  }
  return false;
}

void TElementStatus::SetProcessed(const void* Data) {
  if (ProcessedType == ptBarrier) return;
  if (Data) {
    AddProcessedData(Data);
    ProcessedType = ptData;
  } else {
    DataList.clear();
    ProcessedType = ptBarrier;
  }
}

void TElementStatus::AddProcessedData(const void* Data) {
  if (ProcessedType == ptBarrier) return;
  ProcessedType = ptData;
  if (std::find(DataList.begin(), DataList.end(), Data) == DataList.end()) DataList.push_back(Data);
}

// --- The status table ----------------------------------------------------------

namespace {

struct TStatusNumbers {
  std::mutex Lock;
  // The first number never handed out yet.
  uint64_t Next = 1;
  // The chain of numbers given back (through their blocks), newest first.
  uint32_t FreeHead = 0;
  std::size_t Live = 0;
};

// No destructor runs at exit (the chunks are never freed then either):
// triangles freed at exit still give their statuses back.
constinit TStatusNumbers State;

void Blank(TElementStatus& Status) {
  Status.ProcessedType = ptNone;
  std::vector<const void*>().swap(Status.DataList);
}

}  // namespace

TElementStatus* TElementStatusTable::Chunks[MaxChunks] = {};

void TElementStatusTable::Take(std::span<uint32_t> Numbers) {
  if (Numbers.empty()) return;
  const std::lock_guard lock(State.Lock);
  // Enough numbers, free or new, before any is taken.
  std::size_t free = 0;
  for (uint32_t n = State.FreeHead; n && free < Numbers.size(); n = At(n).FNextFree) ++free;
  const std::size_t fresh = Numbers.size() - free;
  if (fresh > 0 && State.Next + fresh > uint64_t(MaxChunks) * ChunkSize)
    throw std::length_error("More triangle statuses than the table can number.");
  // Chunks for the fresh numbers, made before any number is handed out so
  // that a failed allocation leaves the table as it was.
  if (fresh > 0)
    for (uint64_t c = State.Next >> ChunkBits; c <= (State.Next + fresh - 1) >> ChunkBits; ++c)
      if (!Chunks[c]) Chunks[c] = new TElementStatus[ChunkSize]();
  for (uint32_t& number : Numbers) {
    if (State.FreeHead) {
      number = State.FreeHead;
      State.FreeHead = At(number).FNextFree;
      At(number).FNextFree = 0;
    } else {
      number = static_cast<uint32_t>(State.Next++);
    }
  }
  State.Live += Numbers.size();
}

void TElementStatusTable::Give(std::span<const uint32_t> Numbers) {
  // Blanked outside the lock: each block is still its giver's alone.
  std::size_t given = 0;
  for (const uint32_t number : Numbers)
    if (number) {
      Blank(At(number));
      ++given;
    }
  if (given == 0) return;
  const std::lock_guard lock(State.Lock);
  State.Live -= given;
  if (State.Live == 0) {
    // Nothing refers to the table: its chunks go back but the first, and
    // numbering starts again, so a run's blocks are in triangle order.
    for (uint32_t c = 1; c < MaxChunks && Chunks[c]; ++c) {
      delete[] Chunks[c];
      Chunks[c] = nullptr;
    }
    State.Next = 1;
    State.FreeHead = 0;
    return;
  }
  for (const uint32_t number : Numbers)
    if (number) {
      At(number).FNextFree = State.FreeHead;
      State.FreeHead = number;
    }
}

std::size_t TElementStatusTable::Live() {
  const std::lock_guard lock(State.Lock);
  return State.Live;
}

// --- The handle ----------------------------------------------------------------

TElementStatusHandle& TElementStatusHandle::operator=(std::unique_ptr<TElementStatus> Status) {
  if (!Status) {
    reset();
    return *this;
  }
  Make();
  TElementStatus& status = **this;
  status.ProcessedType = Status->ProcessedType;
  status.DataList = std::move(Status->DataList);
  return *this;
}

void TElementStatusHandle::MakeBlank() { TElementStatusTable::Take({&FNumber, 1}); }

void TElementStatusHandle::Drop() {
  TElementStatusTable::Give({&FNumber, 1});
  FNumber = 0;
}

void TElementStatusHandle::MakeEach(std::span<TElementStatusHandle* const> Handles) {
  constexpr std::size_t Batch = 1024;
  uint32_t numbers[Batch];
  for (std::size_t first = 0; first < Handles.size(); first += Batch) {
    const std::size_t last = std::min(Handles.size(), first + Batch);
    std::size_t count = 0;
    for (std::size_t i = first; i < last; ++i)
      if (!Handles[i]->FNumber) ++count;
    TElementStatusTable::Take({numbers, count});
    count = 0;
    for (std::size_t i = first; i < last; ++i)
      if (!Handles[i]->FNumber) Handles[i]->FNumber = numbers[count++];
  }
}

void TElementStatusHandle::ResetEach(std::span<TElementStatusHandle* const> Handles) {
  constexpr std::size_t Batch = 1024;
  uint32_t numbers[Batch];
  for (std::size_t first = 0; first < Handles.size(); first += Batch) {
    const std::size_t last = std::min(Handles.size(), first + Batch);
    for (std::size_t i = first; i < last; ++i) {
      numbers[i - first] = Handles[i]->FNumber;
      // A triangle without a status is only read: its line stays clean.
      if (Handles[i]->FNumber) Handles[i]->FNumber = 0;
    }
    TElementStatusTable::Give({numbers, last - first});
  }
}
