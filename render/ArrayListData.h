// A numbered set of lists of one kind with one active list: the surfaces,
// pond planes, strings, sections, beach profiles, slopes, materials and
// deposition lists of a model. The set owns its lists, names them for
// pickers, copies, prints, hides and shows them, finds the list nearest to a
// point and streams them all. The data forms reach any set through
// IContainerDataList.
//
// T is an owning data list (a TListData) that is also an IListDataEdit.
// Model classes derive their sets from an instance and override above all
// CreateList (the kind of list a stored type byte stands for), GetListType
// and StreamList. The set is not reference counted: its owner frees it.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/IContainerDataList.h"
#include "core/IUpdateUI.h"
#include "core/ListData.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "render/ListDataVisual.h"

// The editable list nearest to a point, with its distance.
struct TClosestEdit {
  float Distance = std::numeric_limits<float>::infinity();
  IListDataEdit* Data = nullptr;  // nullptr: none

  static TClosestEdit Create(float ADistance, IListDataEdit* AData) { return {ADistance, AData}; }
  bool Valid() const { return Data != nullptr; }
  // The entry of strictly least distance, the first of equal ones;
  // (+infinity, nullptr) for an empty array.
  static TClosestEdit GetClosest(const std::vector<TClosestEdit>& EditArray);
};

namespace ArrayListDataText {
// "3" for the list at index 2 without a description, "3: D" with description D.
QString ItemText(int Index, const QString& Description);
// The question asked before many lists are made at once.
QString ConfirmAutoCreateText(int Count, const QString& DataType);
}  // namespace ArrayListDataText

template <class T>
class TArrayListData : public TObject, public IContainerDataList {
  static_assert(std::is_base_of_v<TListData, T>, "the set holds owning data lists");
  static_assert(std::is_base_of_v<IListDataEdit, T>, "the set holds editable lists");

 public:
  // Empty, unchanged, list 0 active.
  TArrayListData() = default;
  // Frees every list. Descendants that free more do it in their own
  // destructor: C++ does not dispatch virtual calls from this one.
  ~TArrayListData() override { TArrayListData::FreeDataArray(); }
  TArrayListData(const TArrayListData&) = delete;
  TArrayListData& operator=(const TArrayListData&) = delete;

  // --- Virtual operations serving the set itself

  virtual void FreeDataArray() {
    for (auto& list : FDataArray) list.reset();
    FDataArray.clear();
  }
  // Reads Count lists, each after its type byte, into the set.
  virtual bool ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                             const IUpdateUIPtr& UpdateUI) {
    for (int i = 0; i < Count; ++i) {
      const auto type = Stream.ReadAs<uint8_t>();
      std::unique_ptr<T> list = CreateList(type);
      if (!list) throw EReadError(QStringLiteral("The stored list type %1 is not known.").arg(type));
      list->SetParent(this);
      FDataArray.push_back(std::move(list));
      StreamList(static_cast<int>(FDataArray.size()) - 1, Action, Version, Stream, UpdateUI);
    }
    return true;
  }
  // Frees the list at Index; the last list then becomes active.
  virtual void DeleteList(int Index) {
    if (Index < 0 || Index >= Count()) return;
    FDataArray.erase(FDataArray.begin() + Index);
    SetActiveIndex(std::max(FActiveIndex, Count() - 1));
    SetDataChanged(true);
  }
  // The active list; an active index out of range is first brought back
  // into it. nullptr for an empty set.
  IListDataEdit* GetActiveDataList() override {
    if (FDataArray.empty()) return nullptr;
    FActiveIndex = std::clamp(FActiveIndex, 0, Count() - 1);
    return FDataArray[static_cast<size_t>(FActiveIndex)].get();
  }
  // nullptr outside 0 .. Count() - 1.
  virtual T* GetDataArray(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FDataArray[static_cast<size_t>(Index)].get();
  }
  // The set's own flag, or any list's.
  virtual bool GetDataChanged() const {
    return FDataChanged ||
           std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& list) { return list->GetDataChanged(); });
  }
  // The items of all lists.
  virtual int GetDataCount() const {
    int count = 0;
    for (const auto& list : FDataArray) count += list->Count();
    return count;
  }
  // The progress steps that streaming all lists reports.
  virtual int64_t GetStreamDataCount() const {
    int64_t count = 0;
    for (const auto& list : FDataArray) count += list->GetStreamDataCount();
    return count;
  }
  // The type byte stored before a list.
  virtual uint8_t GetListType(const T* List) const {
    (void)List;
    return 0;
  }
  // A new empty list for a stored type (not looked at here). Sets whose lists
  // need more to be made override it.
  virtual std::unique_ptr<T> CreateList(int ListType) {
    (void)ListType;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      return std::make_unique<T>();
    else
      throw EVesk(QStringLiteral("This set of lists cannot make a new list."));
  }
  // Appends Value when Index is past the last list, else puts it at Index
  // and hands back the list that stood there (not freed). Nothing for
  // nullptr. Parents and the changed flag are left alone.
  virtual std::unique_ptr<T> SetDataArray(int Index, std::unique_ptr<T> Value) {
    if (!Value) return nullptr;
    if (Index < 0) throw EArgumentOutOfRange(QStringLiteral("List index out of bounds (%1).").arg(Index));
    if (Index >= Count()) {
      FDataArray.push_back(std::move(Value));
      return nullptr;
    }
    return std::exchange(FDataArray[static_cast<size_t>(Index)], std::move(Value));
  }
  virtual void SetDataChanged(bool Value) { FDataChanged = Value; }
  virtual void StreamList(int Index, TModeRW Action, TFileVersion Version, TStream& Stream,
                          const IUpdateUIPtr& UpdateUI) {
    FDataArray[static_cast<size_t>(Index)]->StreamData(Action, Version, Stream, UpdateUI);
  }

  // --- Public virtual operations

  // The active list (nullptr when there is none), whose undo items the
  // form offers.
  TObjectArray ActiveUndoRedoItems() override { return {dynamic_cast<TObject*>(GetActiveDataList())}; }
  // Appends and parents a list; the first list becomes active.
  virtual void Add(std::unique_ptr<T> DataList) {
    if (!DataList) return;
    DataList->SetParent(this);
    FDataArray.push_back(std::move(DataList));
    if (FActiveIndex < 0) FActiveIndex = 0;
    SetDataChanged(true);
  }
  // Appends and parents a new list of that type; the active list stays.
  IListDataEdit* AddNew(int ListType) override {
    std::unique_ptr<T> list = CreateList(ListType);
    T* added = list.get();
    if (list) {
      list->SetParent(this);
      FDataArray.push_back(std::move(list));
    }
    SetDataChanged(true);
    return added;
  }
  // True when no list is drawn, also for an empty set.
  bool AllHidden() override {
    return std::none_of(FDataArray.begin(), FDataArray.end(),
                        [](const auto& list) { return static_cast<IListDataEdit&>(*list).GetVisible(); });
  }
  bool AllVisible() override { return !AllHidden(); }
  virtual void ClipboardCopy() {
    if (IListDataEdit* active = GetActiveDataList()) active->ClipboardCopy();
  }
  // Per list: its descriptor, a blank and its number, its description, its
  // clipboard text, each block ended by an empty line.
  QString ClipboardStrings() override {
    const QString lineBreak = QStringLiteral("\r\n");
    QString text;
    for (int i = 0; i < Count(); ++i) {
      T& list = *FDataArray[static_cast<size_t>(i)];
      text += list.Descriptor() + QLatin1Char(' ') + QString::number(i + 1) + lineBreak + list.GetDescription() +
              lineBreak + list.ClipboardString() + lineBreak + lineBreak;
    }
    return text;
  }
  int DetermineNewDataType() override { return -1; }
  bool EditCanAdd() override { return true; }
  bool EditCanDelete() override { return true; }
  // The visible list with items nearest to CoOrd (ClosestDistance), the
  // first of equal ones; lists without a usable distance are passed over.
  virtual TClosestEdit GetClosestEdit(const TCoOrd& CoOrd) {
    TClosestEdit result;
    for (auto& list : FDataArray) {
      if (!static_cast<IListDataEdit&>(*list).GetVisible() || list->Count() <= 0) continue;
      const float distance = list->ClosestDistance(CoOrd);
      if (std::isnan(distance)) continue;
      if (!result.Valid() || distance < result.Distance) result = TClosestEdit::Create(distance, list.get());
    }
    return result;
  }
  void HideAll() override {
    for (auto& list : FDataArray) static_cast<IListDataEdit&>(*list).SetVisible(false);
  }
  // Puts DataList at Index, moving the lists from there on up; at or past
  // the last index it is appended. The active list stays active. The list
  // is not parented and the set is not marked changed, as the lists of a
  // set that places them itself expect.
  virtual void Insert(int Index, std::unique_ptr<T> DataList) {
    if (!DataList) return;
    if (Index < 0) throw EArgumentOutOfRange(QStringLiteral("List index out of bounds (%1).").arg(Index));
    if (Index >= Count() - 1) {
      FDataArray.push_back(std::move(DataList));
      return;
    }
    FDataArray.insert(FDataArray.begin() + Index, std::move(DataList));
    if (FActiveIndex >= Index) ++FActiveIndex;
  }
  // The active list changes places with the one before it and stays active.
  void MoveDown() override {
    if (Count() < 2 || FActiveIndex <= 0 || FActiveIndex >= Count()) return;
    std::swap(FDataArray[static_cast<size_t>(FActiveIndex)], FDataArray[static_cast<size_t>(FActiveIndex - 1)]);
    SetActiveIndex(FActiveIndex - 1);
  }
  // The active list changes places with the one after it and stays active.
  void MoveUp() override {
    if (Count() < 2 || FActiveIndex < 0 || FActiveIndex >= Count() - 1) return;
    std::swap(FDataArray[static_cast<size_t>(FActiveIndex)], FDataArray[static_cast<size_t>(FActiveIndex + 1)]);
    SetActiveIndex(FActiveIndex + 1);
  }
  int Remove(IListDataEdit* List) override {
    const int index = IndexOf(List);
    if (index >= 0) DeleteList(index);
    return index;
  }
  // Frees every list; the set is then empty, changed and without an
  // active list.
  void RemoveAll() override {
    for (auto& list : FDataArray) list.reset();
    FDataArray.clear();
    SetDataChanged(true);
    SetActiveIndex(-1);
  }
  // One item text per list; nothing for nullptr.
  virtual void SetStrings(QStringList* Strings) {
    if (!Strings) return;
    Strings->clear();
    *Strings += GetStrings();
  }
  void ShowAll() override {
    for (auto& list : FDataArray) static_cast<IListDataEdit&>(*list).SetVisible(true);
  }
  // The count of lists (Int32), from version 1.16 the changed flag (one
  // byte), then per list its type byte and its own stored form. Reading
  // first frees the lists held; afterwards list 0 is active (none for an
  // empty set).
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
    const bool withFlag = Version >= TFileVersion::Create(1, 16);
    if (Action == rwWrite) {
      Stream.WriteValue(static_cast<int32_t>(Count()));
      if (withFlag) Stream.WriteValue(FDataChanged);
      for (int i = 0; i < Count(); ++i) {
        Stream.WriteValue(GetListType(FDataArray[static_cast<size_t>(i)].get()));
        StreamList(i, Action, Version, Stream, UpdateUI);
      }
      return;
    }
    if (Action != rwRead) return;
    FreeDataArray();
    try {
      const auto count = Stream.ReadAs<int32_t>();
      CheckStoredCount(Stream, count, 1, QStringLiteral("list"));
      if (withFlag) FDataChanged = Stream.ReadAs<bool>();
      ReadDataArray(Action, count, Version, Stream, UpdateUI);
    } catch (...) {
      SetActiveIndex(Count() > 0 ? 0 : -1);
      throw;
    }
    SetActiveIndex(Count() > 0 ? 0 : -1);
  }

  // --- The active list

  int GetActiveIndex() override { return FActiveIndex; }
  int ActiveIndex() const { return FActiveIndex; }
  // Value clamped to -1 .. Count() - 1.
  void SetActiveIndex(int Value) override { FActiveIndex = std::clamp(Value, -1, Count() - 1); }
  void ActivateLast() { SetActiveIndex(Count() - 1); }
  // Makes a held list active; nothing for another list.
  void SetActiveDataList(IListDataEdit* Value) override {
    const int index = IndexOf(Value);
    if (index >= 0) SetActiveIndex(index);
  }
  IListDataEdit* ActiveData() { return GetActiveDataList(); }
  // The list at the active index; nullptr when none is active.
  T* ActiveList() const { return GetDataArray(FActiveIndex); }

  // --- Lists held

  int Count() const { return static_cast<int>(FDataArray.size()); }
  int GetListCount() override { return Count(); }
  int ListCount() const { return Count(); }
  int IndexOf(IListDataEdit* DataList) override {
    if (!DataList) return -1;
    for (int i = 0; i < Count(); ++i)
      if (static_cast<IListDataEdit*>(FDataArray[static_cast<size_t>(i)].get()) == DataList) return i;
    return -1;
  }
  int Position(const T* List) const {
    if (!List) return -1;
    for (int i = 0; i < Count(); ++i)
      if (FDataArray[static_cast<size_t>(i)].get() == List) return i;
    return -1;
  }
  bool HasList(const T* List) const { return Position(List) >= 0; }
  // Some list holds an item.
  bool HasData() override {
    return std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& list) { return list->Count() > 0; });
  }
  // Some list is drawn in the views.
  bool IsVisual() override {
    return std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& list) {
      return dynamic_cast<const TListDataVisual*>(static_cast<const TListData*>(list.get())) != nullptr;
    });
  }
  // The visible list nearest to CoOrd (ClosestDistance), the first of equal
  // ones; lists without a usable distance are passed over; nullptr for none.
  T* GetClosest(const TCoOrd& CoOrd) {
    T* result = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (auto& list : FDataArray) {
      if (!static_cast<IListDataEdit&>(*list).GetVisible()) continue;
      const float distance = list->ClosestDistance(CoOrd);
      if (std::isnan(distance)) continue;
      if (!result || distance < best) {
        result = list.get();
        best = distance;
      }
    }
    return result;
  }
  // The distance over the first Dimensions coordinates (x, then y, then z).
  static double Distance(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, int Dimensions) {
    double sum = 0;
    for (int i = 0; i < std::clamp(Dimensions, 0, 3); ++i) {
      const double d = CoOrd2[i] - CoOrd1[i];
      sum += d * d;
    }
    return std::sqrt(sum);
  }

  // --- Changed flags

  bool DataChanged() const { return GetDataChanged(); }
  bool ChildDataChanged() const {
    return std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& list) { return list->GetDataChanged(); });
  }
  void SetChildDataChanged(bool Value) {
    for (auto& list : FDataArray) list->SetDataChanged(Value);
  }
  void ClearChildDataChanged() { SetChildDataChanged(false); }
  int DataCount() const { return GetDataCount(); }
  int64_t StreamDataCount() const { return GetStreamDataCount(); }

  // --- Growing the set

  // Appends new lists until the set holds Value; never removes.
  void SetListCount(int Value) override { EnsureCount(Value); }
  void EnsureCount(int Value) {
    while (Count() < Value)
      if (!AddNew(-1)) break;
  }
  // The list at Index, first appending new lists until it exists.
  T* GetEnsureCount(int Index) {
    while (Count() <= Index)
      if (!AddNew(-1)) return nullptr;
    return Index < 0 ? nullptr : FDataArray[static_cast<size_t>(Index)].get();
  }
  // For an empty set a new list that the set does not hold (the caller
  // takes it); nullptr otherwise.
  std::unique_ptr<T> EnsureList(int ListType) { return FDataArray.empty() ? CreateList(ListType) : nullptr; }
  // Asks before 10 or more lists would be made at once; True otherwise.
  bool ConfirmAutoCreate(int ACount, const QString& DataType) {
    if (ACount - Count() < 10) return true;
    return MessageDlg(ArrayListDataText::ConfirmAutoCreateText(ACount, DataType), mtWarning, {mbYes, mbNo}, mbYes) ==
           mrYes;
  }

  // --- Commands on the active list and picker texts

  void Print() {
    if (IListDataEdit* active = GetActiveDataList()) active->Print();
  }
  // The item text of list ItemIndex; empty outside the set.
  QString ItemNoString(int ItemIndex) override {
    if (ItemIndex < 0 || ItemIndex >= Count()) return QString();
    return ArrayListDataText::ItemText(ItemIndex, FDataArray[static_cast<size_t>(ItemIndex)]->GetDescription());
  }
  QStringList GetStrings() const {
    QStringList strings;
    for (int i = 0; i < Count(); ++i)
      strings += ArrayListDataText::ItemText(i, FDataArray[static_cast<size_t>(i)]->GetDescription());
    return strings;
  }
  // The numbers MinValue, MinValue + 1, ... up to the count of lists.
  void SetPickList(int MinValue, QStringList* PickList) const {
    if (!PickList) return;
    PickList->clear();
    for (int value = MinValue; value <= Count(); ++value) PickList->append(QString::number(value));
  }

  // The lists in order; never holds nullptr.
  std::vector<std::unique_ptr<T>> FDataArray;

 protected:
  bool FDataChanged = false;
  int32_t FActiveIndex = 0;
};
