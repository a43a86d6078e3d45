// The base of every item that lives in a data list: its place in the owning
// list (index, previous and next item, the list) and its marked flag, and the
// virtual operations lists, grids, the clipboard, exports, printouts and the
// stream ask of an item. The item is owned by the list that holds it, or by
// the undo item that took it out; it is never freed through its contracts.
//
// Terrains hold millions of items, so an item stores no links of its own
// while it is in a list: its neighbours are read from the list's array at
// the item's place in it. Only an item outside a list whose links were set
// (by SetNext and SetPrevious, or by leaving a list, which leaves it its last
// neighbours) keeps them, in a table beside the items.
//
// The drawing options a drawable item answers are kept the same way: an item
// in a list answers the options the list hands to all its items; only an item
// given other options than its list's, or any options while outside a list
// (also by leaving one, which leaves it the options it had), keeps its own in
// a table beside the items.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/IData.h"
#include "core/Object.h"
#include "core/StreamData.h"
#include "core/Undo.h"
#include "core/Vars.h"

class TDataVisual;
class TListData;
class TRenderOptions;

// What an item is, for the casts of walks over millions of items (where a
// dynamic_cast costs more than the step): a bit for each class that answers
// for itself, each adding its own to its base's.
enum TDataKind : uint32_t {
  dkVisual = 1u << 0,
  dkNode = 1u << 1,
  dkNode3D = 1u << 2,
  dkElement = 1u << 3,
  dkTriangle = 1u << 4,
  dkSurfaceTriangle = 1u << 5,
};

class TData : public TObject, public virtual IData {
 public:
  // Not in a list (index -1, no links, no parent), not marked.
  TData() = default;
  ~TData() override {
    if (FOwnLinks) DropOwnLinks();
    if (FOwnOptions) DropOwnOptions();
  }
  TData(const TData&) = delete;
  TData& operator=(const TData&) = delete;

  // The item as a drawable item, nullptr when it is none (a list entering
  // millions of items asks each without a dynamic_cast).
  virtual TDataVisual* DataVisual() { return nullptr; }
  virtual uint32_t DataKinds() const { return 0; }
  bool IsKind(TDataKind Kind) const { return (DataKinds() & Kind) != 0; }
  // The value of the quantity ValueType (an elevation, a volume, a date) for
  // graphs, sorting and range searches; NaN in the base.
  virtual double GetDataValue(int ValueType) const;
  // An undo item that restores the item's present values, asked for before a
  // paste overwrites the item; nullptr in the base.
  virtual TUndoPtr GetUndoPaste(const TOnUndo& OnUndo);
  // Reads (rwRead) or writes (rwWrite) Count bytes of Buffer and answers
  // whether all were transferred; False for any other action.
  virtual bool StreamValue(TModeRW Action, TStream& Stream, void* Buffer, int Count);
  // Stores the quantity ValueType; nothing in the base.
  virtual void SetDataValue(int ValueType, double Value);

  QString ASCIIText() const override;
  // Copies Marked onto Data when it is a TData; descendants copy their values
  // and call this.
  void AssignTo(IData* Data) override;
  // Sets ModelDataChanged, then answers GetUndoPaste when GetUndo is set (else
  // nullptr). Descendants call this first, then take their fields off the front
  // of Text (one clipboard line, fields separated by TAB).
  virtual TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo);
  // Whether the item can take the location; True in the base.
  virtual bool CoOrdValid(const TCoOrd& CoOrd) const;
  QString CSVText() const override;
  // True in descendants that refer to Data (an element to one of its nodes),
  // so that Data cannot be deleted alone.
  virtual bool Dependent(const TData* Data) const;
  // The plain name of the item's kind: "Data".
  virtual QString Descriptor() const;
  QString GetText() const override;
  QStringList PrintText() const override;
  // Stores nothing in the base.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  IData* GetNext() const override { return Next(); }
  IData* GetPrevious() const override { return Previous(); }
  // An IData that is not a TData is stored as nullptr.
  void SetNext(IData* Value) override;
  void SetPrevious(IData* Value) override;
  // The neighbours in the owning list (nullptr at its ends), or the links
  // set on an item outside a list. Defined with the list (core/ListData.h).
  inline TData* Previous() const;
  inline TData* Next() const;
  // One link set by hand; the other stays as it answers now. The item keeps
  // both as its own until a list takes it in.
  void SetPreviousData(TData* Value);
  void SetNextData(TData* Value);

  // Position in the owning list from 0; -1 while in no list.
  int DataIndex() const { return FDataIndex; }
  void SetDataIndex(int Value) { FDataIndex = Value; }
  // Position from 1; -1 while in no list.
  int DataPos() const { return FDataIndex == -1 ? -1 : FDataIndex + 1; }
  void SetDataPos(int Value) { FDataIndex = Value == -1 ? -1 : Value - 1; }
  TListData* Parent() const { return FParent; }
  // Stores the list, then runs its InitialiseChild callback when it has one.
  void SetParent(TListData* Value);
  // The parent alone, without the list's InitialiseChild (a list entering
  // many items at once calls that itself).
  void SetParentOnly(TListData* Value) { FParent = Value; }

  // The first item of the chain (following Previous from this item).
  IData* BaseData();
  // The last item of the chain (following Next from this item).
  IData* FinalData();
  // True when x and y each differ by less than 1e-5 (z is not compared).
  static bool CoIncident(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2);
  bool HasMarkedCondition(TMarkedCondition MC) const;
  // The side of CoOrd in plan relative to the directed line from LineCoOrd1
  // to LineCoOrd2: wsOn within 1e-5 of it, else wsLeft or wsRight (also NaN).
  static TWhichSide WhichSide(const TCoOrd& CoOrd, const TCoOrd& LineCoOrd1, const TCoOrd& LineCoOrd2);

  // Selected for marked-item operations (shown in red in grids).
  bool Marked = false;

 protected:
  // The drawing options the item answers: its own when it was given any,
  // else those its list hands out; nullptr outside a list. Defined with the
  // list (core/ListData.h). Drawable items (render/DataVisual.h) publish them.
  inline TRenderOptions* HandedOptions() const;
  // Gives the item Value; it keeps it as its own only where Value differs
  // from what the item would answer without.
  void HandOptions(TRenderOptions* Value);

 private:
  friend class TListData;

  // The links kept beside the item, while FOwnLinks.
  TData* OwnNext() const;
  TData* OwnPrevious() const;
  void StoreOwnLinks(TData* ANext, TData* APrevious);
  void DropOwnLinks();
  // The options kept beside the item, while FOwnOptions.
  TRenderOptions* OwnOptions() const;
  void StoreOwnOptions(TRenderOptions* Value);
  void DropOwnOptions();

  // Members are ordered so that the item leaves no gap and a descendant's
  // first small field takes the bytes after FListIndex.
  bool FOwnLinks = false;
  bool FOwnOptions = false;
  int FDataIndex = -1;
  TListData* FParent = nullptr;
  // The place the owning list gave the item (FDataIndex is also the callers'
  // to number items as they need); -1 outside a list. Behind by a few places
  // only while the list defers its renumbering.
  int FListIndex = -1;
};

// The list's class completes the inline links of its items.
#include "core/ListData.h"
