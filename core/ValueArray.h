// Extra values of terrain points besides their coordinate. A node list
// defines its value types once in a TValueTypeArray (a name, a kind and the
// shading that colours a view by that value); each item holds its own values
// in a TValueArray bound to the list's type array and kept the same length.
// A missing value reads as NaN.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/IntervalShading.h"
#include "core/StreamData.h"

// The kind of a value type (not the axis-value type of core/Vars.h).
namespace ValueArray {
enum TValueType : uint8_t { vtNone = 0, vtElevation = 1 };
}  // namespace ValueArray

class TValueTypeArray : public IStreamData {
 public:
  TValueTypeArray() = default;
  TValueTypeArray(const TValueTypeArray&) = delete;
  TValueTypeArray& operator=(const TValueTypeArray&) = delete;

  // Appends a value type with a new shading (elevation differences other
  // than zero, yellow to olive over 0 to 25).
  void Add(const QString& Descriptor, ValueArray::TValueType ValueType);
  // Removes every value type.
  void Clear();
  // Removes one value type; the later ones move down. Nothing out of range.
  void Clear(int Index);

  int Count() const { return static_cast<int>(FDescriptor.size()); }
  bool HasValues() const { return Count() > 0; }
  bool IndexValid(int Index) const { return Index >= 0 && Index < static_cast<int>(FIntervalData.size()); }

  // Empty out of range; setting out of range does nothing.
  QString GetDescriptor(int Index) const;
  void SetDescriptor(int Index, const QString& Value);
  // vtNone out of range.
  ValueArray::TValueType GetValueType(int Index) const;
  // nullptr out of range.
  TIntervalShading* GetIntervalData(int Index) const;
  // "1", "2", ... up to Count: the pick list of value numbers.
  QStringList GetStrings() const;

  // Count, the kinds (a byte each), the names, and from version 1.4 each
  // shading. Reading at the end of the stream changes nothing; otherwise the
  // shadings are replaced by new elevation shadings, which files of version
  // 1.4 and later then read.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

 private:
  std::vector<QString> FDescriptor;
  std::vector<std::unique_ptr<TIntervalShading>> FIntervalData;
  std::vector<ValueArray::TValueType> FValueType;
};

class TValueData : public IStreamData {
 public:
  explicit TValueData(double AValue = 0) : Value(AValue) {}
  // The value as 8 bytes.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  double Value;
};

// The values of one item. Owns its entries, not its type array. Streamed
// by its owner (a node), never through an interface.
//
// Every node of a terrain holds one, so it is a single word: the bound type
// array while the item holds no values, else (the low bit set) a block made
// with the first value and freed with the last, holding the type array and
// the values.
class TValueArray {
 public:
  // No values, bound to TypeArray (which may be nullptr).
  explicit TValueArray(TValueTypeArray* TypeArray);
  ~TValueArray() { FreeValues(); }
  TValueArray(const TValueArray&) = delete;
  TValueArray& operator=(const TValueArray&) = delete;

  // Appends an entry holding Value.
  void AddValue(double Value);
  void Clear();
  // Frees and removes one entry; nothing out of range.
  void Clear(int Index);
  int Count() const { return HasBlock() ? static_cast<int>(Block()->Values.size()) : 0; }
  // Appends zero entries up to Value; never removes any.
  void SetCount(int Value);
  // NaN out of range.
  double GetValue(int Index) const;
  // Nothing out of range.
  void SetValue(int Index, double Value);
  // Brings the number of entries to TypeArray's count: zero entries are
  // appended, surplus ones at the end freed.
  void SetValueArray(const TValueTypeArray& TypeArray);
  TValueTypeArray* ValueTypeArray() const {
    return HasBlock() ? Block()->TypeArray : reinterpret_cast<TValueTypeArray*>(FWord);
  }
  // Binds the type array; a different one of another count resizes the
  // entries (SetValueArray).
  void SetValueTypeArray(TValueTypeArray* Value);
  // Each entry i := a + Ratio * (b - a), a and b being value i of the first
  // and of the last array of ValueArrays. An empty argument changes nothing.
  void Interpolate(double Ratio, const std::vector<const TValueArray*>& ValueArrays);

  // The number of entries, then each value (8 bytes). Reading replaces the
  // entries; the owner keeps them in step with the type array.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

 private:
  struct TBlock {
    TValueTypeArray* TypeArray = nullptr;
    std::vector<double> Values;
  };
  static constexpr std::uintptr_t BlockBit = 1;

  bool HasBlock() const { return (FWord & BlockBit) != 0; }
  TBlock* Block() const { return reinterpret_cast<TBlock*>(FWord & ~BlockBit); }
  // The block, made (empty, bound to the present type array) when missing.
  std::vector<double>& Values();
  // Frees the block, keeping the binding.
  void FreeValues();
  // Frees the block once it holds no value.
  void FreeWhenEmpty() {
    if (HasBlock() && Block()->Values.empty()) FreeValues();
  }

  std::uintptr_t FWord = 0;
};

static_assert(sizeof(TValueArray) == sizeof(void*), "an item's values take one word while it holds none");
static_assert(alignof(TValueTypeArray) > 1, "the low bit of a type array's address is free");
