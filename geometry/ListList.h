// The list of lists: an ordered, optionally duplicate-free working set of
// references to objects owned elsewhere (nodes, elements, deposition
// vectors, pending intersections). Its items own nothing and store nothing;
// the list keeps no stored form of its own.
//
// Membership of a long chain can also be searched by four walkers at once
// (TDataInList): two step forward from the start and two backward from the
// end, each over every second item. They run as iterations of one breakable
// parallel loop on the program's shared pool, so no thread waits for a list
// between searches, and the walker that finds the reference stops the rest
// through one atomic flag.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/Object.h"
#include "render/DataVisual.h"
#include "render/ListDataVisual.h"

// What the referenced objects are; it decides the paint options.
enum TListType : uint8_t { ltNodes, ltElements, ltNone };

class TListListData : public TDataVisual {
 public:
  TListListData() = default;

  // The referenced object (not owned).
  TObject* Data() const { return FData; }
  void SetData(TObject* Value) { FData = Value; }
  // The neighbours in the owning list, nullptr at the ends.
  TListListData* Next() const { return static_cast<TListListData*>(TData::Next()); }
  TListListData* Previous() const { return static_cast<TListListData*>(TData::Previous()); }

  // The inherited copy, then the reference when Data is a TListListData.
  void AssignTo(IData* Data) override;
  QString GetText() const override { return QString(); }
  TCoOrd GetCoOrd() const override { return TCoOrd(0, 0, 0); }
  // An item stores nothing.
  void StreamData(TModeRW, TFileVersion, TStream&) override {}

 protected:
  TObject* FData = nullptr;
};

// The record the walkers of one search share.
struct TDataInListData {
  // Only ever set to True during a search.
  std::atomic<bool> DataInList{false};
  // How many items each walker examines at most.
  int IterationCount = 0;
  // The reference sought.
  const TObject* Data = nullptr;
};

// One walker: from its start item over at most IterationCount items, a step
// of two items at a time in its direction.
class TDataInListCheck {
 public:
  virtual ~TDataInListCheck() = default;

  // Stops early when another walker has found the reference; sets the
  // shared flag when it finds it itself.
  void Search(TDataInListData& Shared) const;

  // The item the walker starts from; nullptr searches nothing.
  TListListData* BaseListData = nullptr;

 protected:
  // The item after Data in the walker's direction, nullptr past the end.
  virtual TListListData* Step(const TListListData* Data) const = 0;
};

class TNextDataInListCheck final : public TDataInListCheck {
 protected:
  // Next.Next.
  TListListData* Step(const TListListData* Data) const override;
};

class TPreviousDataInListCheck final : public TDataInListCheck {
 protected:
  // Previous.Previous.
  TListListData* Step(const TListListData* Data) const override;
};

class TDataInList {
 public:
  // Searches the chain of Count items from ListBase to ListEnd for Data with
  // four walkers: the first two forward from ListBase and ListBase.Next, the
  // other two backward from ListEnd and ListEnd.Previous, each over at most
  // Count div 4 + 1 items, which together cover the chain. The chain must
  // not change while the search runs. Safe to call from several threads at
  // once: each search has its own walkers and record.
  bool DataInList(int Count, const TObject* Data, TListListData* ListBase, TListListData* ListEnd) const;
};

class TListList : public TListDataVisualEdit {
 public:
  explicit TListList(bool ACheckDuplicates = false, TListType AListType = ltNone);

  // Items of the list's own class, nullptr for an empty list.
  TListListData* BaseData() const { return static_cast<TListListData*>(TListData::BaseData()); }
  TListListData* FinalData() const { return static_cast<TListListData*>(TListData::FinalData()); }
  TListListData* GetActiveListData() { return static_cast<TListListData*>(ActiveData()); }

  TListType ListType() const { return FListType; }
  // A different type replaces the paint options.
  void SetListType(TListType Value);

  // False for nullptr; otherwise whether some item holds Data, walking from
  // the first item on the calling thread.
  bool DataInList(const TObject* Data) const;
  // With CheckDuplicates, nullptr and no new item when Data is already held;
  // otherwise a new last item holding Data.
  virtual TListListData* Add(TObject* Data);
  using TListDataVisualEdit::Insert;
  // A new item holding Data at DataPos's position (DataPos moves one on; an
  // item not in the list appends). Duplicates are not checked here.
  TListListData* Insert(TListListData* DataPos, TObject* Data);
  // Frees every item that holds Data.
  void RemoveData(const TObject* Data);
  // Adds (through the virtual Add) every reference of ListToAdd from its
  // first item on. The overload that takes the list frees it afterwards,
  // also when an error occurs.
  void AddList(const TListList& ListToAdd);
  void AddList(std::unique_ptr<TListList> ListToAdd);
  // When this list has items, removes every reference ListToSubtract holds;
  // the overload that takes the list frees it in any case.
  void SubtractList(const TListList& ListToSubtract);
  void SubtractList(std::unique_ptr<TListList> ListToSubtract);
  // The 1-based position of the first item holding Data; 0 when none does.
  int GetDataPosition(const TObject* Data) const;

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  // A list of lists is not copied to the clipboard.
  void ClipboardCopy() override {}
  // No stored form: nothing is read or written.
  void StreamData(TModeRW, TFileVersion, TStream&, const IUpdateUIPtr&) override {}
  int64_t MinStoredItemSize() const override { return 0; }
  // No fields and nothing of its own to draw: the references are drawn by
  // the lists that own them.
  void StringToField(int, int, const QString&) override {}
  QString FieldToString(int, int) override { return QString(); }
  QStringList FieldHeadings() const override { return {}; }
  void glSetData() override { TListDataVisual::glSetData(); }

  // Add refuses a reference that is already held.
  bool CheckDuplicates;
  // The four-walker membership search.
  TDataInList DataInListCheck;

 protected:
  // Nodes: cross markers of size 10; elements: element options; none for
  // other references.
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;

 private:
  TListType FListType;
};
