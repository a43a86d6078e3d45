// The ponds a run records on the deposited surface: after a raise, and after
// each sequence when the pond settings ask for it, one TResultPondData per
// pond water plane with the plane's volume-elevation point at the pond level,
// optionally its boundary and its volume-elevation curve.
//
// TListResultPondData is the ponds of one raise (or one sequence): the raise
// result reads its pond area, volume and level from it, the result file
// stores it inside the raise, and the data grid shows the ponds' curves
// through its container contract. TListDepositionPonds is one such list per
// recorded sequence (the raise result list's sequence ponds).
//
// Sums over an empty list are NaN, not 0: a raise without ponds differs from
// ponds of no size. Result ponds are never edited: the container refuses
// adding and deleting to the user; AddNew, Remove and the counts exist for
// the contract.
#pragma once

#include <memory>
#include <vector>

#include "core/GenericList.h"
#include "core/IContainerDataList.h"
#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "core/VeskInterfacedList.h"
#include "geometry/PolyLine.h"
#include "waterplanes/VolElevCurve.h"

class TResultPondData : public TObject {
 public:
  // An empty point, an empty pond curve, no boundary.
  TResultPondData();
  ~TResultPondData() override;

  // The boundary's polylines in a list that does not own them (the boundary
  // keeps them); empty without a boundary.
  TList<TPolyLine*> GetBoundaryPolyLines() const;
  // The boundary is set and holds points.
  bool HasBoundary() const;
  // The curve holds at least one point.
  bool HasVolElevCurve() const;
  // The curve's last and first elevation; NaN for an empty curve.
  double MaxElevation() const;
  double MinElevation() const;

  // From 1.20 three blocks, each a flag byte (1 present, 0 absent) and the
  // object's own stream when present: Data, VolElevCurve, Boundary. Reading
  // a present block replaces the object with a new one read from the stream;
  // an absent boundary stays nullptr. A flag other than 0 or 1 is refused
  // with EReadError. Older files hold nothing.
  void ReadData(TFileVersion Version, TStream& Stream);
  void WriteData(TFileVersion Version, TStream& Stream);
  // The fewest bytes a pond takes as every writer stores it (its point and
  // its curve present, the curve with no point and no description, no
  // boundary): what a stored pond count is bounded by.
  static constexpr int64_t MinStoredSize = 3 + 44 + 4 + 4 + 1;

  // The pond's point at the pond level: x plan area, y volume, z elevation,
  // AreaSlopeBase the basin slope area. Never nullptr.
  std::unique_ptr<TVolElevData> Data;
  // Never nullptr; empty when the run made none.
  std::unique_ptr<TVolElevCurve> VolElevCurve;
  std::unique_ptr<TListPolyLine> Boundary;
  // The date of the result step; held in memory only.
  TDateTime Date = 0;
};

class TListResultPondData : public TIObjectList<TResultPondData>, public IContainerDataList {
 public:
  TListResultPondData() = default;

  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime Value) { FDate = Value; }

  // Sums over the ponds in list order; NaN for an empty list.
  double Area() const;
  double Volume() const;
  double BasinSlopeArea() const;
  // The first pond's elevation; NaN for an empty list.
  double GetElevation() const;
  double Elevation() const { return GetElevation(); }
  // The largest (smallest) of the ponds' curve extremes; ponds with empty
  // curves are passed over; NaN when none has a point.
  double GetMaxElevation() const;
  double GetMinElevation() const;
  double MaxElevation() const { return GetMaxElevation(); }
  double MinElevation() const { return GetMinElevation(); }
  bool HasBoundary() const;
  bool HasVolElevCurve() const;
  // Every pond's boundary polylines, pond by pond, not owned by the answer.
  TList<TPolyLine*> GetBoundaryPolyLines() const;
  // Appends the ponds (the list takes them) in order.
  void AddPonds(std::vector<std::unique_ptr<TResultPondData>> Ponds);

  // The pond count (Int32), then each pond; from 1.20 only. Reading appends
  // the ponds read to those held, only once all of them were read. A count
  // more ponds than the bytes left can hold (TResultPondData::MinStoredSize)
  // is refused with EReadError.
  void ReadData(TFileVersion Version, TStream& Stream);
  void WriteData(TFileVersion Version, TStream& Stream);
  // Reads a stored pond list as ReadData does, one pond at a time, keeping
  // nothing: the stream is left after it (a check of where a stored block
  // ends, whatever counts its bytes hold).
  static void PassOver(TFileVersion Version, TStream& Stream);

  // --- The container of the ponds' curves

  TObjectArray ActiveUndoRedoItems() override { return {}; }
  // A new pond at the end; its curve. The active index stays.
  IListDataEdit* AddNew(int ListType) override;
  // No (every) curve visible; True for an empty list.
  bool AllHidden() override;
  bool AllVisible() override;
  // Per pond with a curve: "Volume Elevation n", the curve's description,
  // its rows and an empty line; CR LF line breaks.
  QString ClipboardStrings() override;
  int DetermineNewDataType() override { return -1; }
  bool EditCanAdd() override { return false; }
  bool EditCanDelete() override { return false; }
  IListDataEdit* FirstList() const;
  IListDataEdit* LastList() const;
  // The active pond's curve; nullptr when the active index is no position.
  IListDataEdit* GetActiveDataList() override;
  int GetActiveIndex() override { return FActiveIndex; }
  int GetListCount() override { return Count(); }
  // Some pond has a curve object.
  bool HasData() override;
  void HideAll() override;
  int IndexOf(IListDataEdit* DataList) override;
  bool IsVisual() override { return true; }
  // ItemIndex + 1 below the count, else empty.
  QString ItemNoString(int ItemIndex) override;
  // Swap the active pond with its neighbour before (after) it, which keeps
  // it active; nothing at the ends, for fewer than two ponds, or for an
  // active index outside the list.
  void MoveDown() override;
  void MoveUp() override;
  // The pond whose curve List is is freed; the last remaining pond becomes
  // active (-1 when none is left); the model is marked changed. Its old
  // position; -1 and nothing changed when List is no pond's curve.
  int Remove(IListDataEdit* List) override;
  // Every pond freed, none active, the model marked changed.
  void RemoveAll() override;
  void SetActiveDataList(IListDataEdit* DataList) override { FActiveIndex = IndexOf(DataList); }
  // Stored as it is.
  void SetActiveIndex(int Value) override { FActiveIndex = Value; }
  // Adds ponds (AddNew) or removes the last (Remove) until Value are held.
  void SetListCount(int Value) override;
  void ShowAll() override;

 private:
  bool ActiveInList() const { return FActiveIndex >= 0 && FActiveIndex < Count(); }
  void Exchange(int Index1, int Index2);

  int FActiveIndex = 0;
  TDateTime FDate = 0;
};

class TListDepositionPonds : public TIObjectList<TListResultPondData> {
 public:
  TListDepositionPonds() = default;

  // A new empty pond list at the end (the list keeps it).
  TListResultPondData* AddDepositionPonds();
  // The list count (Int32), then each list; from 1.20 only. Reading appends,
  // only once every list was read.
  void ReadData(TFileVersion Version, TStream& Stream);
  void WriteData(TFileVersion Version, TStream& Stream);
  // As TListResultPondData::PassOver, for the lists.
  static void PassOver(TFileVersion Version, TStream& Stream);
};
