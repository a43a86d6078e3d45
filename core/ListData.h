// The ordered, owning list of data items from which every model list derives.
//
// Items are kept in an array (the order); an item's previous and next links
// are the array's entries beside the item's place, which the list keeps in
// the item. After every public operation (except where said) item i links to
// items i - 1 and i + 1, BaseData is item 0 and FinalData the last item,
// every item's Parent is the list and every item's DataIndex is its position. An item taken out with Delete is no longer owned
// by the list: whoever took it (an undo item) owns it.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Data.h"
#include "core/IList.h"
#include "core/PrinterHelper.h"
#include "core/StreamData.h"

class IImportData;
class TFormatData;
class TProgressData;
class TUndoDataList;

// Passed to MaxDataValue and MinDataValue; not looked at by the base.
enum TDataOutputType : uint8_t { otValue, otGraphic };
enum TModelType : uint8_t { mtFriction };

// Compares two items: negative when A goes before B, positive when after, 0
// when either order will do. It must order consistently (a strict weak order).
using TDataComparer = std::function<int(const TData& A, const TData& B)>;

class TListData : public TObject, public IStreamDataUpdateUI, public IGridColours, public virtual IListMarked {
 public:
  // Empty, unchanged, owning its items.
  TListData() = default;
  // Frees the formats, the items (when AutoDestroyData) and the list of
  // extension grids (not the extensions).
  ~TListData() override;
  TListData(const TListData&) = delete;
  TListData& operator=(const TListData&) = delete;

  // --- Virtual operations

  // Appends a new item when Index is past the last item, else inserts one at Index.
  virtual bool InsertRecord(int Index);
  // A new, empty list of the list's own class.
  virtual std::unique_ptr<TListData> NewList() const = 0;
  virtual bool GetDataChanged() const { return FDataChanged; }
  // The formats of the list's fields, nullptr when it has none.
  virtual TFormatData* GetDataFormats();
  // True: changes of the list count as changes of the model.
  virtual bool GetGlobalData() const { return true; }
  virtual int GetModel(TModelType ModelType) const;
  // One progress step per item.
  virtual int64_t GetStreamDataCount() { return Count(); }
  // Creates the list's formats (one per field); nothing in the base. Runs once,
  // the first time the formats are asked for.
  virtual void InitialiseDataFormats() {}
  // A new item of the list's item class.
  virtual std::unique_ptr<TData> NewData() = 0;
  // Stores the value; it is not checked against Count.
  virtual void SetActiveIndex(int Value) { FActiveIndex = Value; }
  // Frees items from the end, or appends new ones, until Count is Value.
  virtual void SetCount(int Value);
  // Stores the flag; while GlobalData a True value also sets ModelDataChanged
  // (a False value never clears it).
  virtual void SetDataChanged(bool Value);
  // Replaces the formats (the previous ones are freed).
  virtual void SetDataFormats(std::unique_ptr<TFormatData> Value);
  virtual void SetModel(TModelType ModelType, int Value);
  // Makes this list a copy of DataList's items.
  virtual void AssignFrom(TListData& DataList);
  // Empties DataList, then appends a new item per item of this list and
  // assigns this item's values to it.
  virtual void AssignTo(TListData& DataList);
  // An edit of one item; nothing in the base.
  virtual void ChildDataChanged(int Index, TData* Data);
  // A new list of the same class holding copies of the items.
  virtual std::unique_ptr<TListData> Clone();
  // +infinity: the base list has no locations.
  virtual float ClosestDistance(const TCoOrd& CoOrd);
  virtual QStringList DataHeadings() const { return {}; }
  // The kind of field ValueType: floating point in the base.
  virtual TVeskDataTypes DataType(int ValueType) const;
  void Delete(int64_t Index) override;
  void DeleteIndexAndFree(int Index) override;
  QString Descriptor() const override { return QStringLiteral("Data"); }
  // Frees every item whose flag is set, in one pass.
  virtual void DisposeChecked(const TArrayBoolean& DataChecked);
  // Opens the formats' edit dialog when the list has formats.
  virtual void EditDataFormats();
  // The number of fields: the formats' count, 0 without formats.
  virtual int FieldCount() const;
  virtual QString GetColHeading(int Col) const;
  virtual QString GetDataHeading(int Col) const { return GetColHeading(Col); }
  bool Insert(int Index) override;
  void Insert(int Index, IData* Data) override;
  // Inserts a new item before Data and answers its index; appends one when
  // the list is empty or Data is not in it.
  virtual int Insert(IData* Data);
  // The largest item value (see the implementation for NaN); 0 when the
  // result is infinite.
  virtual double MaxDataValue(TDataOutputType OutputType, int ValueType);
  virtual double MinDataValue(TDataOutputType OutputType, int ValueType);
  virtual bool MonitorDataChanged() const { return true; }
  virtual QString ParameterText(int DataType) const;
  // Reads the count and appends that many items read from the stream; the
  // list is renumbered also when reading fails. Answers the count.
  virtual int ReadData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  void RemoveAll(const TIndexValid& Valid) override;
  void ResetList() override;
  virtual void Sort(const TDataComparer& AComparer);
  // Description (1.1 and later), formats (1.8 and later, when the list has
  // them), count, items. An error while writing is raised, never stored as
  // an empty list.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // Edit, add and delete; not insert from a view.
  bool Supports(TDataListFunction Value) const override;
  // The smallest number of bytes one stored item takes; stored counts are
  // checked against it. Items that store nothing answer 0.
  virtual int64_t MinStoredItemSize() const { return 1; }

  // --- Clipboard, exports, printing and grid colours
  //
  // Clipboard text: the heading line, then one line per item, each ended by
  // CR LF; an item's line is its GetText followed by the text of every active
  // extension grid. Export files have one line per item (ASCIIText or
  // CSVText), no heading, CR LF line ends, in the single-byte code page.

  // The DataHeadings joined by tabs.
  virtual QString ClipboardHeading();
  // Appends a new item, records its add in UndoList and pastes Text into it.
  virtual void ClipboardPasteAdd(const QString& Text, TUndoList& UndoList);
  virtual void ClipboardCopy();
  // Puts Text on the clipboard; nothing for an empty Text.
  virtual void ClipboardCopyText(const QString& Text);
  virtual QString ClipboardString();
  // The headings, then one row of PrintText cells per item.
  virtual TPrintTable PrintStrings();
  // Prints PrintStrings as one table on the current printer.
  virtual void Print();
  // Alternate rows light (odd rows) and white (even rows).
  TColor GridColourBrush(int Index) override;
  // Red for a marked item, black otherwise.
  TColor GridColourFont(int Index) override;
  // Pastes the lines of Text that hold a digit into the items from Index on,
  // appending items past the last one (and default items up to Index). Asks
  // before overwriting present items. Answers the undo item of the whole paste
  // (which may be empty); nullptr when Text holds no digit or the user declined.
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo);
  // False when Index (from 0) is a present item and the user declines
  // "Overwrite existing data?".
  bool ConfirmPaste(int Index);
  // ClipboardPaste without the question, for a paste run as long work: the
  // progress runs over the lines of Text (reported when its percentage
  // changes); a cancel of Cancel raises ECancelled once everything pasted
  // so far was undone and freed, leaving the list as it was. Either may be
  // null.
  TUndoPtr ClipboardPasteRows(int Index, const QString& Text, const TOnUndo& OnUndo, const IUpdateUIPtr& UpdateUI,
                              const std::atomic<bool>* Cancel);
  // The lines of the marked items (no heading) to the clipboard.
  void CopyMarked() override;
  // Write one line per item; a file that cannot be opened is reported to the
  // user and nothing is written.
  void ExportASCII(const QString& FileName);
  void ExportCSV(const QString& FileName);
  // The clipboard line of item Index (without the line end).
  QString ClipboardLine(int Index);

  // --- Undo items, removal of marked data and import

  // UndoActionAdd: GetUndoAdd; UndoActionDelete: GetUndoDelete;
  // UndoActionInsert: GetUndoInsert; nullptr for any other code.
  IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) override;
  // The undo of appending the last item; asked for after the append.
  virtual std::shared_ptr<TUndoDataList> GetUndoAdd(const TOnUndo& OnUndo);
  // The undo of deleting item Index; asked for before the delete.
  virtual std::shared_ptr<TUndoDataList> GetUndoDelete(int Index, const TOnUndo& OnUndo);
  // The undo of inserting item Index; asked for after the insert.
  virtual std::shared_ptr<TUndoDataList> GetUndoInsert(int Index, const TOnUndo& OnUndo);
  // Takes out every item Valid accepts (every item when Valid is empty), last
  // first, and answers one compound that puts them back (holding one bulk
  // item when the list TakesOutInBulk).
  virtual TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid);
  // Takes out every flagged item, last first. With an UndoList the removal is
  // recorded in it (the list then owns the items): one bulk item when the
  // list TakesOutInBulk, else one item per removal; without one the undo
  // manager first drops the undo items that depend on each item, which is then
  // freed. A flag past the last item raises before anything is taken out.
  void DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) override;
  // One item taken out by ExtractMarked and the index it had.
  struct TTakenItem {
    int Index;
    TData* Data;
  };
  using TTakenItems = std::vector<TTakenItem>;
  // Whether removing many items with undo may take them out in one pass
  // (ExtractMarked) and put them back in one pass (InsertTaken) instead of
  // one Delete and one Insert each. True here; a list whose Delete,
  // Insert(Index, Data) or GetUndoDelete does more than move the item
  // answers False, and its deletes then go item by item.
  virtual bool TakesOutInBulk() const { return true; }
  // Takes out every flagged item in one pass, as Delete from the last flagged
  // item to the first would (OnDelete and the extension grids are told of
  // each, last first), and hands them over ascending by the index each had;
  // each keeps its links, Parent and DataIndex. A flag past the last item
  // raises before anything is taken out.
  TTakenItems ExtractMarked(const TArrayBoolean& Marked);
  // Puts items back in one pass, as Insert(Index, Data) of each in turn
  // would (an index past the end appends); Items ascend by index. The list
  // owns them again.
  void InsertTaken(const TTakenItems& Items);

  // How a coming import treats the items already here: ImportActionAppend
  // for an empty list, else the user's choice.
  virtual int DataImportAction();
  // Treats the items already here by ImportAction, runs Import (which appends
  // items) and answers one undo item for both; nullptr for ImportActionCancel
  // and when the import could not reach its source. With
  // ImportActionDeleteWithoutUndo the old items are freed, after UndoRedo (when
  // given) dropped every undo item that depends on the list or on them, and
  // the import cannot be undone either. When the import raises or cannot
  // reach its source, the list is left as it was and nothing is freed.
  virtual TUndoPtr ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo,
                              const IUpdateUIPtr& UpdateUI, TUndoRedo* UndoRedo);

  // --- Items

  int Count() const { return static_cast<int>(FItems.size()); }
  // The number of items the list has room for before it grows.
  int64_t Capacity() const { return static_cast<int64_t>(FItems.capacity()); }
  int GetCount() const override { return Count(); }
  bool HasData() const override { return !FItems.empty(); }
  int CountData() const { return Count(); }
  // The item at Index (from 0); raises EArgumentOutOfRange outside the list.
  TData* Items(int Index) const {
    if (Index < 0 || Index >= Count()) IndexOutOfRange(Index);
    return FItems[static_cast<size_t>(Index)].get();
  }
  IData* GetData(int Index) override { return Items(Index); }
  // Index of the item behind Data; -1 for nullptr or an item not in the list.
  int GetIndex(const IData* Data) override;
  int IndexOf(const TData* Data) const;
  TObject* GetObject() override { return this; }
  TObject* GetParent() const override { return FParent; }
  void SetParent(TObject* Value) override { FParent = Value; }
  // The item at ActiveIndex, nullptr when out of range.
  IData* GetActiveData();
  TData* ActiveData();
  int GetActiveIndex() const { return FActiveIndex; }
  int ActiveIndex() const { return FActiveIndex; }
  QString GetDescription() const { return FDescription; }
  void SetDescription(const QString& Value) { FDescription = Value; }
  TData* BaseData() const { return FBaseData; }
  TData* FinalData() const { return FFinalData; }
  // The items before and after Data, an item this list holds; nullptr at
  // the ends and after ClearList.
  TData* PreviousOf(const TData& Data) const {
    const int64_t index = PlaceOf(Data);
    return index > 0 ? FItems[static_cast<size_t>(index) - 1].get() : nullptr;
  }
  TData* NextOf(const TData& Data) const {
    const int64_t index = PlaceOf(Data);
    return index >= 0 && static_cast<size_t>(index) + 1 < FItems.size() ? FItems[static_cast<size_t>(index) + 1].get()
                                                                          : nullptr;
  }
  bool StreamingData() const { return FStreamingData; }
  // The drawing options every item in the list answers unless it was given
  // its own; nullptr in lists that hand out none.
  TRenderOptions* ItemOptions() const { return FItemOptions; }

  // A new item appended.
  TData* Add();
  // Appends Data (nothing for nullptr), taking it in: links, Parent,
  // DataIndex.
  void Add(std::unique_ptr<TData> Data);
  // Appends Items in their order (empty entries skipped), linked, numbered
  // and entered as Add would enter each, the work per item spread over the
  // processors: a million triangles of a new triangulation at once. Items
  // is left empty.
  void AddRange(std::vector<std::unique_ptr<TData>>& Items);
  // Inserts DataInsert after DataInsertAfter (at the front when that is not
  // in the list) and answers it; nullptr when either is nullptr.
  TData* Add(TData* DataInsertAfter, std::unique_ptr<TData> DataInsert);
  // Takes the item at Index out of the list and hands it over.
  std::unique_ptr<TData> Extract(int64_t Index);
  // 1-based: the item at Position - 1, nullptr outside the list.
  TData* Get(int Position) const;
  // The index of FindData + 1 (0 when absent).
  int GetRecordNo(const IData* FindData);
  bool IsParent(const TData* Data) const { return Data != nullptr && Data->Parent() == this; }
  bool Contains(const IData* Value) { return GetIndex(Value) >= 0; }
  // Offset steps from Data along Next (> 0) or Previous (< 0); past an end
  // the walk goes on from the other end when Loop, else answers nullptr.
  TData* OffsetData(bool Loop, int Offset, TData* Data) const;
  // Appends items while Count < Position, then answers Get(Position).
  TData* GetAdd(int Position);
  void EnsureCount(int Value);
  // The item at Index; at or past the last, first grows the list to Index + 1
  // items and answers the last.
  TData* GetEnsureCount(int Index);
  // True at once when fewer than 10 items would be created, else asks.
  bool ConfirmAutoCreate(int DataCount, const QString& DataType);
  // Fills PickList with MinValue, MinValue + 1, ..., Count.
  void SetPickList(int MinValue, QStringList* PickList) const;

  // Appends List's items in order (they now belong to this list) and empties it.
  void MergeLists(TListData& List);
  // The same, then frees List.
  void MergeLists(std::unique_ptr<TListData> List);
  // Moves Data from DataList (the list that holds it) to the end of this list.
  void MoveDataToList(IData* Data, TListData* DataList);
  // Moves the item at CurIndex to NewIndex; DataIndex values are left as
  // they were.
  void Move(int CurIndex, int NewIndex);
  void ReverseList();
  // Clears both ends and every item's links.
  void ClearList();

  // Every item's DataIndex := -1.
  void ClearDataIndex();
  // Every item's position from 1, in order.
  void SetDataPos();
  // DataIndex := position for every item from StartIndex on, in parallel for
  // long lists.
  void SetDataIndex(int StartIndex);

  void ListExtendAdd(IListGridExtend* List);
  void ListExtendRemove(IListGridExtend* List);
  const std::vector<IListGridExtend*>& ListExtend() const { return FListExtend; }

  void DisposeData(const TIndexValid& Check);
  // Frees every item whose flag is set (flags past the end are ignored).
  void DisposeMarked(const TArrayBoolean& Marked);
  bool AllMarked() const override;
  bool HasMarked() const override;
  void ClearMarked();
  bool GetMarked(int Index) const override;
  void SetMarked(int Index, bool Value) override;
  TArrayBoolean GetMarkedArray() const;
  TArrayBoolean GetArrayBoolean() const { return TArrayBoolean(FItems.size(), 0); }

  // Sort by GetDataValue(DataType) with a "Sorting nodes..." marquee; NaN
  // values go last.
  void SortAscending(int DataType, TProgressData* ProgressData);
  void SortDescending(int DataType, TProgressData* ProgressData);
  // Writes the count and the items (one progress step each). Answers 0.
  int WriteData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);

  // The destructor frees the items; lists that only borrow items set it False.
  bool AutoDestroyData = true;
  // Called with every item the list takes in.
  std::function<void(TData*)> InitialiseChild;
  // Called with each item Delete or DisposeChecked takes out.
  void SetOnDelete(std::function<void(IData*)> Value) { FOnDelete = std::move(Value); }
  const std::function<void(IData*)>& OnDelete() const { return FOnDelete; }

 protected:
  // Called with every item that enters the list: appended, inserted, merged,
  // moved in, read, or put back by an undo. Nothing here; drawable lists
  // hand the item their paint options.
  virtual void DataEntered(TData* Data) { (void)Data; }
  // DataEntered for the items [First, Last) that AddRange appended; a list
  // whose entering touches only the item does it over the processors. Here
  // each in order on the calling thread.
  virtual void DataEnteredRange(int First, int Last);
  // From here on every item in the list answers Value as its drawing options,
  // none keeping options of its own (over the processors for long lists).
  // Drawable lists hand their options out with it.
  void HandItemOptions(TRenderOptions* Value);

  // While one exists, items taken out leave the numbering of the items after
  // them to the end of its life: a run of deletes from the last flagged item
  // to the first then renumbers once instead of once per item. Only for code
  // that reads no DataIndex of later items meanwhile.
  class TDeferRenumber {
   public:
    explicit TDeferRenumber(TListData& AList) : FList(AList) { ++FList.FDeferRenumber; }
    ~TDeferRenumber();
    TDeferRenumber(const TDeferRenumber&) = delete;
    TDeferRenumber& operator=(const TDeferRenumber&) = delete;

   private:
    TListData& FList;
  };

  // Puts the items in Order (a permutation of them) and tells the extension
  // grids each item's old and new position; every item's DataIndex must be
  // its position before the call. Lists that sort by keys of their own use it.
  void ApplyOrder(const std::vector<TData*>& Order);

 private:
  void SortByValue(int DataType, bool Ascending, TProgressData* ProgressData);
  // Data's place in the array, -1 when it is not there (or the chain is
  // cleared); the place the item holds is tried first.
  int64_t PlaceOf(const TData& Data) const {
    const auto index = static_cast<size_t>(Data.FListIndex);
    if (!FChainCleared && index < FItems.size() && FItems[index].get() == &Data) return static_cast<int64_t>(index);
    return SearchPlace(Data);
  }
  // Searches outward from the place the item holds (behind by a few places
  // only while renumbering is deferred).
  int64_t SearchPlace(const TData& Data) const;
  // The item's place from here on; it drops links of its own. An item moved
  // straight from another list keeps the drawing options it had there until
  // this list hands it its own.
  void Enter(TData* Data, int Index) {
    if (Data->FOwnLinks) Data->DropOwnLinks();
    if (Data->FListIndex >= 0 && Data->FParent && Data->FParent != this) KeepItemOptions(Data);
    Data->FListIndex = Index;
  }
  void KeepItemOptions(TData* Data);
  // The item leaves the list keeping the neighbours and the drawing options
  // it has now.
  void Leave(TData* Data, TData* APrevious, TData* ANext);
  // Every item's place from StartIndex on (DataIndex untouched).
  void SetListIndex(int64_t StartIndex, int64_t EndIndex);
  void TakeIn(TData* Data);
  void CheckIndex(int64_t Index) const;
  [[noreturn]] void IndexOutOfRange(int64_t Index) const;
  // Drops the null entries left by freeing, keeping order, then relinks.
  void Pack();
  // Relinks items First..Last (clamped) from the array, and the chain ends.
  void Relink(int64_t First, int64_t Last);

  std::vector<std::unique_ptr<TData>> FItems;
  int FActiveIndex = 0;
  std::function<void(IData*)> FOnDelete;
  TObject* FParent = nullptr;
  bool FStreamingData = false;
  TData* FBaseData = nullptr;
  TData* FFinalData = nullptr;
  bool FDataChanged = false;
  std::shared_ptr<TFormatData> FDataFormats;
  bool FDataFormatsInitialised = false;
  QString FDescription;
  std::vector<IListGridExtend*> FListExtend;
  int FDeferRenumber = 0;
  int FRenumberFrom = -1;
  // Set by ClearList: the items answer no links until the next relink.
  bool FChainCleared = false;
  TRenderOptions* FItemOptions = nullptr;  // not owned
};

inline TData* TData::Next() const {
  if (FOwnLinks) return OwnNext();
  return FListIndex >= 0 && FParent ? FParent->NextOf(*this) : nullptr;
}

inline TRenderOptions* TData::HandedOptions() const {
  if (FOwnOptions) return OwnOptions();
  return FListIndex >= 0 && FParent ? FParent->ItemOptions() : nullptr;
}

inline TData* TData::Previous() const {
  if (FOwnLinks) return OwnPrevious();
  return FListIndex >= 0 && FParent ? FParent->PreviousOf(*this) : nullptr;
}
