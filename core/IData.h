// The contracts of a data item (IData, IDataCoOrd) and the closest-item
// record of snapping. Holding an IData never keeps the item alive: the list
// that holds it (or an undo item that took it out) owns it.
#pragma once

#include <QString>
#include <QStringList>

#include "core/StreamData.h"
#include "core/Vars.h"

class IData {
 public:
  virtual ~IData() = default;

  // The item as one line of an ASCII export file.
  virtual QString ASCIIText() const = 0;
  // Copies the item's values onto Data (an item of the same kind).
  virtual void AssignTo(IData* Data) = 0;
  // The item as one line of a comma-separated export file.
  virtual QString CSVText() const = 0;
  // The following item of the owning list's chain, nullptr for the last.
  virtual IData* GetNext() const = 0;
  // The preceding item, nullptr for the first.
  virtual IData* GetPrevious() const = 0;
  // The item as one line of clipboard text, fields separated by TAB.
  virtual QString GetText() const = 0;
  // The cells of the item's row in a printed table.
  virtual QStringList PrintText() const = 0;
  // Set by the owning list only.
  virtual void SetNext(IData* Value) = 0;
  virtual void SetPrevious(IData* Value) = 0;
  // Reads or writes the item's fields in one fixed order.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
};

// A data item with a location.
class IDataCoOrd : public virtual IData {
 public:
  virtual TCoOrd GetCoOrd() const = 0;
  virtual void SetCoOrd(const TCoOrd& Value) = 0;
};

// The answer to a snap request: the snapped coordinate and the item it
// belongs to.
struct TClosestData {
  TCoOrd CoOrd = TCoOrd::Invalid();
  IDataCoOrd* Data = nullptr;  // nullptr when none
  bool Initialised = false;    // the record holds an answer

  // An answer (initialised also when AData is nullptr).
  static TClosestData Create(const TCoOrd& ACoOrd, IDataCoOrd* AData) { return {ACoOrd, AData, true}; }
  // The empty answer: coordinate NaN, no item, not initialised.
  void Initialise() { *this = TClosestData{}; }
  // The squared plan distance from CoOrd to ACoOrd, rounded to single precision.
  double SqrDistance(const TCoOrd& ACoOrd) const;
  // True when Data is not initialised or this record is strictly closer to
  // CoOrd in plan than Data. A NaN distance is never closer.
  bool Closer(const TCoOrd& ACoOrd, const TClosestData& Other) const;
  // The entry of DataArray nearest to CoOrd in plan; among equal distances
  // the first wins; the empty answer when no entry is initialised.
  TClosestData& GetClosest(const TCoOrd& ACoOrd, const std::vector<TClosestData>& DataArray);
};
