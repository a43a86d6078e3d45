// The seal an automatic run writes behind a raise block that does not end
// its result file (a block in one of the run's slots), so that a reader can
// tell the block and the records stored with it reached the disk whole.
//
// Between two forced writes to the disk the system may put any part of what
// the run wrote on the disk, in any order; after a power cut a block whose
// words all look right can still hold bytes of an older block. A block that
// ends the file was forced to the disk before it was named and needs no
// seal. The seal stands right after the word that ends the block:
//   UInt32 SealMagic, Int32 chain from, Int32 chain to, Int32 slot room,
//   UInt64 hash
// where the records in [chain from, chain to) are the ones written since the
// file was last forced to the disk (the chain of a sealed block ends at
// chain to), the slot room is how far apart the run's three slots start (the
// file's last word stands one room past the third), and the hash covers the
// block's bytes (its head up to the raise count, each raise, its tail with
// its word), those records and the seal's own words. Readers take a block
// that does not end the file only when its seal holds, and of the sealed
// blocks in the three slots the one with the most raises: the slot the last
// word names may hold an older block whose seal still holds when only that
// word reached the disk.
#pragma once

#include <cstdint>
#include <cstring>

namespace RaiseBlockSeal {

constexpr uint32_t SealMagic = 0x6c615353u;  // "SSal"
constexpr int64_t SealSize = 24;

inline uint64_t Mix(uint64_t A, uint64_t B) {
  const unsigned __int128 r = static_cast<unsigned __int128>(A) * B;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

inline uint64_t Spread(uint64_t Value) {
  Value ^= Value >> 30;
  Value *= 0xbf58476d1ce4e5b9ull;
  Value ^= Value >> 27;
  Value *= 0x94d049bb133111ebull;
  return Value ^ (Value >> 31);
}

// A 64-bit hash of Count bytes, eight at a time.
inline uint64_t HashBytes(const uint8_t* Data, int64_t Count) {
  uint64_t h = Spread(static_cast<uint64_t>(Count) ^ 0x9e3779b97f4a7c15ull);
  int64_t at = 0;
  for (; at + 8 <= Count; at += 8) {
    uint64_t word;
    std::memcpy(&word, Data + at, sizeof word);
    h = Mix(h ^ word, 0xa0761d6478bd642full) + 0xe7037ed1a0b428dbull;
  }
  if (at < Count) {
    uint64_t word = 0;
    std::memcpy(&word, Data + at, static_cast<std::size_t>(Count - at));
    h = Mix(h ^ word, 0x8ebc6af09c88c6e3ull) + 0x589965cc75374cc3ull;
  }
  return Spread(h);
}

// What the raise at Index adds to its block's hash, from the hash of its
// bytes; a block's raises add up.
inline uint64_t RaiseTerm(uint64_t RaiseHash, int64_t Index) {
  return Mix(RaiseHash ^ Spread(static_cast<uint64_t>(Index) + 1), 0x2d358dccaa6c78a5ull);
}

// What the record at Position adds to the records' hash, from the hash of
// its bytes.
inline uint64_t RecordTerm(uint64_t RecordHash, int64_t Position) {
  return Mix(RecordHash ^ Spread(static_cast<uint64_t>(Position) ^ 0x1b873593ull), 0x4cf5ad432745937full);
}

// The seal's hash.
inline uint64_t SealHash(uint64_t HeadHash, uint64_t RaisesSum, uint64_t TailHash, int64_t BlockSize,
                         uint64_t RecordsSum, int64_t ChainFrom, int64_t ChainTo, int64_t SlotRoom) {
  uint64_t h = Spread(HeadHash ^ SealMagic);
  h = Mix(h ^ RaisesSum, 0xa0761d6478bd642full);
  h = Mix(h ^ TailHash, 0xe7037ed1a0b428dbull);
  h = Mix(h ^ static_cast<uint64_t>(BlockSize), 0x8ebc6af09c88c6e3ull);
  h = Mix(h ^ RecordsSum, 0x589965cc75374cc3ull);
  h = Mix(h ^ (static_cast<uint64_t>(ChainFrom) << 32 | static_cast<uint32_t>(ChainTo)), 0x1d8e4e27c47d124full);
  h = Mix(h ^ static_cast<uint64_t>(SlotRoom), 0x2d358dccaa6c78a5ull);
  return Spread(h);
}

struct TSeal {
  int32_t ChainFrom = 0;
  int32_t ChainTo = 0;
  int32_t SlotRoom = 0;
  uint64_t Hash = 0;
};

inline void WriteSeal(uint8_t* Out, const TSeal& Seal) {
  const uint32_t magic = SealMagic;
  std::memcpy(Out, &magic, 4);
  std::memcpy(Out + 4, &Seal.ChainFrom, 4);
  std::memcpy(Out + 8, &Seal.ChainTo, 4);
  std::memcpy(Out + 12, &Seal.SlotRoom, 4);
  std::memcpy(Out + 16, &Seal.Hash, 8);
}

// False when Bytes (SealSize of them) hold no seal.
inline bool ReadSeal(const uint8_t* Bytes, TSeal& Seal) {
  uint32_t magic;
  std::memcpy(&magic, Bytes, 4);
  std::memcpy(&Seal.SlotRoom, Bytes + 12, 4);
  if (magic != SealMagic || Seal.SlotRoom <= 0) return false;
  std::memcpy(&Seal.ChainFrom, Bytes + 4, 4);
  std::memcpy(&Seal.ChainTo, Bytes + 8, 4);
  std::memcpy(&Seal.Hash, Bytes + 16, 8);
  return true;
}

}  // namespace RaiseBlockSeal
