// The list contracts through which grids, editors, views, importers and the
// undo machinery reach any collection, and the Boolean flag arrays of marked
// items. Ask an object for another contract with dynamic_cast.
//
// Contract tree: IList is the root of IListGrid and IListData; IListGrid is
// the parent of IListGridExtend and IListEdit; IListEdit -> IListDataEdit ->
// IListCoOrd -> IListInsert; IListData -> IListMarked. The others stand
// alone. Parents are virtual bases, so one object may offer several branches.
//
// Indexes count from 0, except the record numbers of DataToString and
// StringToData, which count from 1. Holding a list contract never keeps the
// list alive; its owner frees it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/IData.h"
#include "core/IMAMouse.h"
#include "core/IUpdateUI.h"
#include "core/Undo.h"

class IImportData;
class TObject;

// Editing functions a collection may offer: edit cells, add items, delete
// items, insert items from a view.
enum TDataListFunction : uint8_t { dlfEdit, dlfEditAdd, dlfEditDelete, dlfViewInsert };

// Callbacks of the list grid.
using TOnDataChange = std::function<void(int DataIndex)>;
using TOnDataFieldChange = std::function<void(int Field, int DataIndex)>;
// Chooses items by index (nullptr chooses every item where that is said).
using TIndexValid = std::function<bool(int Index)>;
// Passes each array of vertex coordinates on to the drawing buffers.
using TVertexProc = std::function<std::vector<float>(const std::vector<float>&)>;

// List action codes of GetUndo.
constexpr int UndoActionAdd = 1000;
constexpr int UndoActionDelete = 1001;
constexpr int UndoActionInsert = 1002;
// How a coming import treats the existing data (DataImportAction).
constexpr int ImportActionCancel = 2;
constexpr int ImportActionAppend = 100;
constexpr int ImportActionDeleteWithUndo = 101;
constexpr int ImportActionDeleteWithoutUndo = 102;
// Lists of lists only: the import goes into new lists.
constexpr int ImportActionNewData = 103;

// One flag per item of a list, in list order (marked items, items chosen for
// deletion). Bytes rather than bits, so parallel loops may set their own flags.
using TArrayBoolean = std::vector<uint8_t>;

// Sets every element to Value.
void FillArrayBoolean(TArrayBoolean& Array, bool Value);
// Sets the length to Count; new elements are False.
void InitArrayBoolean(TArrayBoolean& Array, int Count);
// The number of True elements.
int CountArrayBoolean(const TArrayBoolean& Array);

// Any collection.
class IList {
 public:
  virtual ~IList() = default;

  // Takes the item at Index out without freeing it (the caller or an undo
  // item keeps it).
  virtual void Delete(int64_t Index) = 0;
  // The plain name of the collection's kind of data.
  virtual QString Descriptor() const = 0;
  virtual int GetCount() const = 0;
  // The implementing object itself.
  virtual TObject* GetObject() = 0;
  virtual bool HasData() const = 0;
  // Inserts a new default item at Index; False, with nothing inserted, when
  // Index is greater than the count.
  virtual bool Insert(int Index) = 0;
  // Frees and removes every item whose index Valid accepts (every item when
  // Valid is empty).
  virtual void RemoveAll(const TIndexValid& Valid) = 0;
  // Whether the collection offers the editing function.
  virtual bool Supports(TDataListFunction Value) const = 0;
};

// A collection shown in a grid: row = item, column = field.
class IListGrid : public virtual IList {
 public:
  // The headings of the collection's own columns.
  virtual QStringList DataHeadings() const = 0;
  // The text of the cell in row Index (from 1), column DataIndex (from 0).
  virtual QString DataToString(int Index, int DataIndex) = 0;
  virtual int FieldCount() const = 0;
  virtual QString GetDataHeading(int Index) const = 0;
  // Inserts a new default row at Index (from 0), or appends one past the last row.
  virtual bool InsertRecord(int Index) = 0;
  // Whether the grid follows the collection's changed flag.
  virtual bool MonitorDataChanged() const = 0;
  // Stores the edited text of a cell: row Index from 1, column DataIndex from 0.
  virtual void StringToData(int Index, int DataIndex, const QString& DataString) = 0;
};

// Extra columns that another collection appends to a host list's grid. The
// host calls Add, Insert, Delete, Move, SetItemIndex and SortIndex so that the
// extension's rows follow its own.
class IListGridExtend : public virtual IListGrid {
 public:
  // A row was appended to the host.
  virtual void Add() = 0;
  // The extension's text for host row Index, appended to the host's clipboard line.
  virtual QString DataString(int Index) = 0;
  // Whether the extension's columns are shown; only active extensions add text.
  virtual bool GetGridDataActive() const = 0;
  // A host row moved from CurIndex to NewIndex.
  virtual void Move(int64_t CurIndex, int64_t NewIndex) = 0;
  virtual void SetGridDataActive(bool Value) = 0;
  // After a sort of the host: the row that stood at Index now stands at ItemIndex.
  virtual void SetItemIndex(int Index, int ItemIndex) = 0;
  // The last SetItemIndex of one sort was given; reorder the rows.
  virtual void SortIndex() = 0;
};

// A collection edited by grids and forms.
class IListEdit : public virtual IListGrid {
 public:
  virtual void ClipboardCopy() = 0;
  // Pastes the lines of Text from row Index on; the undo item of the whole
  // paste, nullptr when nothing was pasted.
  virtual TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) = 0;
  // A heading line, then one line per item.
  virtual QString ClipboardString() = 0;
  // ImportActionAppend, ImportActionDeleteWithUndo, ImportActionDeleteWithoutUndo
  // or ImportActionCancel.
  virtual int DataImportAction() = 0;
  // Lets the user edit the number and date formats of the fields.
  virtual void EditDataFormats() = 0;
  virtual void ExportASCII(const QString& FileName) = 0;
  virtual void ExportCSV(const QString& FileName) = 0;
  virtual bool GetDataChanged() const = 0;
  virtual QString GetDescription() const = 0;
  // The undo item for a list action done at Index (UndoActionAdd,
  // UndoActionDelete, UndoActionInsert); nullptr for any other code.
  virtual IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) = 0;
  // Takes out every item (or every item Valid accepts) and returns one undo
  // item that puts them back.
  virtual TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) = 0;
  // Treats the existing data by ImportAction, runs the import and returns its
  // undo item. UndoRedo is the manager that records the list's edits (may be
  // nullptr): deleting the existing data without undo first drops the undo
  // items that depend on it.
  virtual TUndoPtr ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo,
                              const IUpdateUIPtr& UpdateUI, TUndoRedo* UndoRedo) = 0;
  virtual void Print() = 0;
  virtual void SetDataChanged(bool Value) = 0;
  virtual void SetDescription(const QString& Value) = 0;
};

// An editable collection of data items.
class IListDataEdit : public virtual IListEdit {
 public:
  // Distance from CoOrd to the nearest item; +infinity without locations.
  virtual float ClosestDistance(const TCoOrd& CoOrd) = 0;
  // Takes out and frees the item at Index; nothing when out of range.
  virtual void DeleteIndexAndFree(int Index) = 0;
  // Whether the drawing buffers are refreshed at this step of a mouse add.
  virtual bool DoMouseUpdate(TMouseUpdate Action) = 0;
  // The active item, nullptr when the active index is out of range.
  virtual IData* GetActiveData() = 0;
  virtual int GetActiveIndex() const = 0;
  virtual IData* GetData(int Index) = 0;
  // Whether the collection is the focused one of its form.
  virtual bool GetFocused() const = 0;
  // Index of Data; -1 for nullptr or an item not in the collection.
  virtual int GetIndex(const IData* Data) = 0;
  // The owning object (a model document, a form, another list), or nullptr.
  virtual TObject* GetParent() const = 0;
  // The number of progress steps that streaming the collection reports.
  virtual int64_t GetStreamDataCount() = 0;
  // Whether the collection is drawn in views.
  virtual bool GetVisible() const = 0;
  virtual void SetActiveIndex(int Value) = 0;
  virtual void SetFocused(bool Value) = 0;
  virtual void SetParent(TObject* Value) = 0;
  virtual void SetVisible(bool Value) = 0;
};

// An editable collection of located items.
class IListCoOrd : public virtual IListDataEdit {
 public:
  // Appends an item at CoOrd and returns it.
  virtual IDataCoOrd* AddCoOrd(const TCoOrd& CoOrd) = 0;
  // The nearest item.
  virtual IDataCoOrd* GetClosest(const TCoOrd& CoOrd) = 0;
  // Sends the vertex coordinates to the drawing buffers, each array passed
  // through VertexProc first when one is given.
  virtual void glSetVertices(const TVertexProc& VertexProc) = 0;
};

// A string of located items.
class IListInsert : public virtual IListCoOrd {
 public:
  // The index at which a point at CoOrd is to be inserted, -1 when none fits.
  virtual int InsertIndex(const TCoOrd& CoOrd) = 0;
};

// An owning collection of data items.
class IListData : public virtual IList {
 public:
  virtual void DeleteIndexAndFree(int Index) = 0;
  // Takes out every item whose flag is set, from the last to the first: with
  // an undo list each removal is recorded in it; without one the item is
  // freed after the undo manager dropped every undo item that depends on it.
  virtual void DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) = 0;
  virtual IData* GetData(int Index) = 0;
  virtual int GetIndex(const IData* Data) = 0;
  virtual TObject* GetParent() const = 0;
  virtual IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) = 0;
  // Puts an existing item back at Index (used by undo); nothing when Index is
  // greater than the count.
  virtual void Insert(int Index, IData* Data) = 0;
  using IList::Insert;
  // Rebuilds the item chain and every item's index from the order of the collection.
  virtual void ResetList() = 0;
  virtual void SetParent(TObject* Value) = 0;
};

// Marking of items.
class IListMarked : public virtual IListData {
 public:
  // True also for an empty collection.
  virtual bool AllMarked() const = 0;
  // Puts the clipboard lines of the marked items on the clipboard.
  virtual void CopyMarked() = 0;
  // False out of range.
  virtual bool GetMarked(int Index) const = 0;
  virtual bool HasMarked() const = 0;
  // Ignored out of range.
  virtual void SetMarked(int Index, bool Value) = 0;
};

// Told that an undo or redo changed the collection.
class IListUndo {
 public:
  virtual ~IListUndo() = default;
  virtual void OnUndo() = 0;
};

// Value lists that are not data lists.
class IListClipboard {
 public:
  virtual ~IListClipboard() = default;
  virtual QString ClipboardCopy() = 0;
  virtual void ClipboardPaste(int Index, const QString& Text) = 0;
};

// Row colours of a grid.
class IGridColours {
 public:
  virtual ~IGridColours() = default;
  virtual TColor GridColourBrush(int Index) = 0;
  virtual TColor GridColourFont(int Index) = 0;
};
