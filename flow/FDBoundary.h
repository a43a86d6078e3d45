// The boundary lists of a flow model and the array that holds them. A list
// is one named boundary of one type; its rows are boundary records
// (flow/SWBoundary.h). A time-series list (flux, head, velocity,
// supercritical) holds one row per start time and applies the row whose time
// has come, while the boundary time lies in one of its valid time windows;
// a No Flow or Outfall list holds one row and applies it at all times.
//
// At run time each face of the flow mesh asks the lists laid onto it, in
// order, for the row that applies at the boundary time (Active); the first
// answer wins. Active and the windows' Valid only read, so the parallel face
// loops call them on shared lists; lists are edited, sorted and streamed on
// the UI thread, never while a run reads them. The array's Initialise sorts
// the time-series lists before a run: Active relies on that order.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/ListArrayDouble.h"
#include "flow/SWBoundary.h"
#include "render/ArrayListData.h"
#include "render/ListDataVisual.h"

// The valid time windows of a boundary list: rows of (start, end) in seconds
// of model time.
class TTimeStartEnd : public TListArrayDouble {
 public:
  TTimeStartEnd() : TListArrayDouble(2) {}

  QString Descriptor() const override { return QStringLiteral("Start/End Times"); }
  QString GetDataHeading(int Col) const override;
  // True for an empty table; otherwise whether some window holds Time, both
  // ends included. A window with a bound that is not a number, or a stored
  // row of fewer than two values, holds no time.
  bool Valid(float Time) const;
};

class TListFDBoundary : public TListDataVisualEdit {
 public:
  TListFDBoundary() = default;

  // The row that applies at model time Time, nullptr when none does. The
  // plain lookup (No Flow, Outfall): the first row, as soon as any row is
  // Valid; the windows are not asked.
  virtual TSWBoundary* Active(float Time) const;
  virtual int BoundaryType() const = 0;

  // Row Index (from 0); nullptr outside the list.
  TSWBoundary* GetBoundary(int Index) const;

  // A boundary list draws nothing and has no paint options.
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override { return nullptr; }
  QStringList FieldHeadings() const override { return {}; }
  void glSetData() override { TListDataVisual::glSetData(); }
  // A boundary has no place in the views: no distance to any point.
  float ClosestDistance(const TCoOrd& CoOrd) override;
  // Column Field of row Record (from 1) with the list's format of that
  // column; empty when there is no such row or column.
  QString FieldToString(int Record, int Field) override;
  // Reads Text with the format of column Field (EConvertError on bad text,
  // before anything changes), appends rows until there are Record, then sets
  // the value of row Record; a column the record cannot be given (the Froude
  // number) keeps its value.
  void StringToField(int Record, int Field, const QString& Text) override;
  // The drawable list's stored form, then the windows (no version gate).
  // Reading replaces the rows and the windows held.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // The rows, and the windows when DataList is a boundary list.
  void AssignTo(TListData& DataList) override;
  // Rows that store nothing (No Flow, Outfall) are not bounded by the bytes
  // left: a count above MaxRowsWithoutValues is damage, refused before any
  // row is made.
  int ReadData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // A No Flow or Outfall list holds one row in use; no file holds more.
  static constexpr int32_t MaxRowsWithoutValues = 65536;

  // The valid time windows.
  TTimeStartEnd TimeLimits;
};

// The base of the time-series lists. Rows are kept in ascending start time
// (TimeSort) before they are looked up.
class TListFDBoundaryTime : public TListFDBoundary {
 public:
  // Outside the windows none. Otherwise the last row whose start time has
  // come; before the second row's time the first row (a list of one row
  // applies only from its time on). Values are not interpolated.
  TSWBoundary* Active(float Time) const override;
  // Sorts the rows by start time; rows of equal time keep their order.
  void TimeSort();
};

// What the six lists share: the record type fixes the code, the descriptor,
// the rows, the formats and the columns. A new list holds one row, at time 0
// with all values 0, and no windows.
template <class TList, class TBase, class TRecord>
class TFDListBoundaryOf : public TBase {
 public:
  TFDListBoundaryOf() { TListData::Add(); }

  int BoundaryType() const override { return TRecord::Code; }
  QString Descriptor() const override { return TRecord::ClassDescription(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TRecord>(); }
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TList>(); }
  int64_t MinStoredItemSize() const override { return TRecord::StoredSize; }
  void InitialiseDataFormats() override {
    if constexpr (std::is_base_of_v<TSWBoundaryTime, TRecord>) TListData::SetDataFormats(TRecord::FormatData());
  }
  QStringList FieldHeadings() const override {
    QStringList headings;
    if constexpr (std::is_base_of_v<TSWBoundaryTime, TRecord>)
      for (int i = 0; i < TRecord::Formats; ++i) headings << TRecord::ValueLabel(i);
    return headings;
  }
  QString GetColHeading(int Col) const override {
    if constexpr (std::is_base_of_v<TSWBoundaryTime, TRecord>) return TRecord::ValueLabel(Col);
    (void)Col;
    return QString();
  }
};

class TFDListBoundaryQ final : public TFDListBoundaryOf<TFDListBoundaryQ, TListFDBoundaryTime, TSWBoundaryQ> {};
class TFDListBoundaryHead final : public TFDListBoundaryOf<TFDListBoundaryHead, TListFDBoundaryTime, TSWBoundaryH> {};
class TFDListBoundaryVelocity final
    : public TFDListBoundaryOf<TFDListBoundaryVelocity, TListFDBoundaryTime, TSWBoundaryUV> {};
class TFDListBoundaryNoFlow final
    : public TFDListBoundaryOf<TFDListBoundaryNoFlow, TListFDBoundary, TSWBoundaryNoFlow> {};
class TFDListBoundaryOutfall final
    : public TFDListBoundaryOf<TFDListBoundaryOutfall, TListFDBoundary, TSWBoundaryOutfall> {};
class TFDListBoundarySuperCritical final
    : public TFDListBoundaryOf<TFDListBoundarySuperCritical, TListFDBoundaryTime, TSWBoundarySuperCritical> {};

// The boundary lists of one flow model. Each list is stored after its type
// code (one byte).
class TFDArrayListBoundary : public TArrayListData<TListFDBoundary> {
 public:
  // The list's type code; 0 for none.
  uint8_t GetListType(const TListFDBoundary* List) const override { return List ? List->BoundaryType() : 0; }
  // A new list of the type with that code (one row, no windows); nullptr
  // for any other code.
  std::unique_ptr<TListFDBoundary> CreateList(int ListType) override;
  // The type the user picks in the boundary type dialog; 0 when cancelled.
  int DetermineNewDataType() override;
  // Appends a new list of that type; for any other code (a cancelled type
  // dialog) nothing is added and the array stays unchanged.
  IListDataEdit* AddNew(int ListType) override;
  // Refuses a stored list whose type code has no list class.
  bool ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                     const IUpdateUIPtr& UpdateUI) override;

  // Sorts every time-series list by start time; the flow model calls it
  // before a run.
  void Initialise();
};

// The "Boundary Type" dialog, which the flow widgets install: it answers the
// code of the chosen type, 0 when cancelled. Without one the answer is 0.
// The setter answers the dialog it replaces.
using TBoundaryTypeDialog = std::function<int()>;
TBoundaryTypeDialog SetBoundaryTypeDialog(TBoundaryTypeDialog Dialog);
int ShowBoundaryTypeDialog();

// The dialog's choices in their order on the dialog, with their codes.
struct TSWBoundaryTypeChoice {
  QString Caption;
  int BoundaryType;
};
const std::vector<TSWBoundaryTypeChoice>& SWBoundaryTypeChoices();
// The code the dialog answers: that of choice Choice (an index of
// SWBoundaryTypeChoices) when it was closed with Ok; 0 when it was
// cancelled or nothing was chosen.
int SWBoundaryTypeOfChoice(bool Accepted, int Choice);
