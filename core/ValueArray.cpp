/*
 * Keeps a list's value types in three parallel vectors, and an item's numbers behind one tagged
 * word that holds either the type array's address or that of a heap block. Storing the first value
 * moves the binding into the block and freeing the block moves it back, so the binding outlives
 * the values. A type array does not notify the items bound to it: after its count changes, an item
 * keeps its old length until SetValueArray runs on it.
 */
#include "core/ValueArray.h"

#include <cmath>
#include <limits>

void TValueTypeArray::Add(const QString& Descriptor, ValueArray::TValueType ValueType) {
  auto shading = std::make_unique<TIntervalShading>(ioElevationDifferenceNotZero);
  shading->SetStartColour(0x00FFFF);
  shading->SetEndColour(0x008080);
  shading->SetStartElevation(0);
  shading->SetEndElevation(25);
  // One index addresses the same type in all three vectors, so they must grow and shrink together.
  FValueType.push_back(ValueType);
  FDescriptor.push_back(Descriptor);
  FIntervalData.push_back(std::move(shading));
}

void TValueTypeArray::Clear() {
  FDescriptor.clear();
  FIntervalData.clear();
  FValueType.clear();
}

void TValueTypeArray::Clear(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FDescriptor.erase(FDescriptor.begin() + Index);
  FIntervalData.erase(FIntervalData.begin() + Index);
  FValueType.erase(FValueType.begin() + Index);
}

QString TValueTypeArray::GetDescriptor(int Index) const {
  return Index >= 0 && Index < Count() ? FDescriptor[static_cast<size_t>(Index)] : QString();
}

void TValueTypeArray::SetDescriptor(int Index, const QString& Value) {
  if (Index >= 0 && Index < Count()) FDescriptor[static_cast<size_t>(Index)] = Value;
}

ValueArray::TValueType TValueTypeArray::GetValueType(int Index) const {
  return Index >= 0 && Index < Count() ? FValueType[static_cast<size_t>(Index)] : ValueArray::vtNone;
}

TIntervalShading* TValueTypeArray::GetIntervalData(int Index) const {
  return IndexValid(Index) ? FIntervalData[static_cast<size_t>(Index)].get() : nullptr;
}

QStringList TValueTypeArray::GetStrings() const {
  QStringList strings;
  // The labels count from one while the accessors count from zero: label "1" belongs to index 0.
  for (int i = 1; i <= Count(); ++i) strings << QString::number(i);
  return strings;
}

void TValueTypeArray::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const bool withShading = Version >= TFileVersion::Create(1, 4);
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (ValueArray::TValueType kind : FValueType) Stream.WriteValue(kind);
    for (const QString& name : FDescriptor) WriteStreamString(Version, name, Stream);
    if (withShading)
      for (const auto& shading : FIntervalData) shading->StreamData(rwWrite, Version, Stream);
    return;
  }
  if (Stream.Position() >= Stream.Size()) return;
  const auto count = Stream.ReadAs<int32_t>();
  // A kind byte and an empty name's count at least.
  CheckStoredCount(Stream, count, 5, QStringLiteral("value types"));
  // Everything is read into locals first and moved into the members at the end, so an exception
  // halfway leaves the present types whole.
  std::vector<ValueArray::TValueType> kinds(static_cast<size_t>(count));
  for (ValueArray::TValueType& kind : kinds) Stream.ReadValue(kind);
  std::vector<QString> names(static_cast<size_t>(count));
  for (QString& name : names) ReadStreamString(Version, name, Stream);
  std::vector<std::unique_ptr<TIntervalShading>> shadings;
  shadings.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    shadings.push_back(std::make_unique<TIntervalShading>(ioElevation));
    if (withShading) shadings.back()->StreamData(rwRead, Version, Stream);
  }
  FValueType = std::move(kinds);
  FDescriptor = std::move(names);
  FIntervalData = std::move(shadings);
}

void TValueData::StreamData(TModeRW Action, TFileVersion, TStream& Stream) { StreamValue(Action, Stream, Value); }

TValueArray::TValueArray(TValueTypeArray* TypeArray) { SetValueTypeArray(TypeArray); }

std::vector<double>& TValueArray::Values() {
  if (!HasBlock()) {
    auto* block = new TBlock;
    // The block must take over the binding before the next line overwrites the word that held it.
    block->TypeArray = reinterpret_cast<TValueTypeArray*>(FWord);
    FWord = reinterpret_cast<std::uintptr_t>(block) | BlockBit;
  }
  return Block()->Values;
}

void TValueArray::FreeValues() {
  if (!HasBlock()) return;
  TBlock* block = Block();
  // The binding is saved before the delete because it lives in the block. Its low bit is clear, so
  // HasBlock is false from here on.
  FWord = reinterpret_cast<std::uintptr_t>(block->TypeArray);
  delete block;
}

void TValueArray::AddValue(double Value) { Values().push_back(Value); }

void TValueArray::Clear() { FreeValues(); }

void TValueArray::Clear(int Index) {
  if (Index < 0 || Index >= Count()) return;
  // An index that passed the check proves there is a block. The reference dies if FreeWhenEmpty
  // deletes it, so nothing may use it afterwards.
  std::vector<double>& values = Block()->Values;
  values.erase(values.begin() + Index);
  FreeWhenEmpty();
}

void TValueArray::SetCount(int Value) {
  // Returning here also keeps a count of zero from creating an empty block.
  if (Value <= Count()) return;
  Values().resize(static_cast<size_t>(Value), 0.0);
}

double TValueArray::GetValue(int Index) const {
  if (Index < 0 || Index >= Count()) return std::numeric_limits<double>::quiet_NaN();
  return Block()->Values[static_cast<size_t>(Index)];
}

void TValueArray::SetValue(int Index, double Value) {
  if (Index >= 0 && Index < Count()) Block()->Values[static_cast<size_t>(Index)] = Value;
}

void TValueArray::SetValueArray(const TValueTypeArray& TypeArray) {
  const int count = TypeArray.Count();
  SetCount(count);
  // SetCount only grows, so a surplus is cut here: with 5 values and a count of 3, the last two
  // go. A count of 0 gives the block up as well.
  if (Count() > count) {
    Block()->Values.resize(static_cast<size_t>(count));
    FreeWhenEmpty();
  }
}

void TValueArray::SetValueTypeArray(TValueTypeArray* Value) {
  if (ValueTypeArray() == Value) return;
  if (HasBlock())
    Block()->TypeArray = Value;
  else
    FWord = reinterpret_cast<std::uintptr_t>(Value);
  // Unbinding with nullptr keeps the values. Binding the same array again returned above, so it
  // never adjusts the length.
  if (Value && Value->Count() != Count()) SetValueArray(*Value);
}

void TValueArray::Interpolate(double Ratio, const std::vector<const TValueArray*>& ValueArrays) {
  if (ValueArrays.empty()) return;
  const TValueArray& first = *ValueArrays.front();
  const TValueArray& last = *ValueArrays.back();
  // Only entries already present are filled, so the item must have its length beforehand. With a =
  // 10, b = 20 and Ratio 0.25 the entry becomes 12.5; an index missing from either end array gives
  // NaN.
  for (int i = 0; i < Count(); ++i) {
    const double a = first.GetValue(i);
    const double b = last.GetValue(i);
    SetValue(i, a + Ratio * (b - a));
  }
}

void TValueArray::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (int i = 0; i < Count(); ++i) TValueData(Block()->Values[static_cast<size_t>(i)]).StreamData(rwWrite, Version, Stream);
    return;
  }
  FreeValues();
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, 8, QStringLiteral("values"));
  // Values() creates the block that the loop reaches through Block(); with a count of zero none is
  // made and the word stays a plain binding.
  if (count > 0) Values().reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TValueData value;
    value.StreamData(rwRead, Version, Stream);
    Block()->Values.push_back(value.Value);
  }
}
