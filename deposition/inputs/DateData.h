// Dated values: one point of a time series (a value at a date) and the
// drawable list of them that graphs plot with the date along x. The results
// of all raises keep four such series (lowest and highest beach-head and
// boundary elevations against the raises' end dates), rebuilt from the raise
// results after a run.
//
// A point stores its date, then its value (two Doubles, every file version);
// the list uses the stored form of every data list. The list owns one
// vertex buffer (VBO, 0 when none) that the views create, fill and free on
// the UI thread.
#pragma once

#include <QStringList>
#include <memory>

#include "core/SysUtils.h"
#include "render/DataVisual.h"
#include "render/ListDataVisual.h"

class TDateData : public TDataVisual {
 public:
  TDateData() = default;
  TDateData(TDateTime ADate, double AData) : Data(AData), Date(ADate) {}

  // Date and value onto another dated item.
  void AssignTo(IData* AData) override;
  // The date, then the value (Doubles); no version gate.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // x the date, y the value, z 0.
  TCoOrd GetCoOrd() const override { return TCoOrd(Date, Data, 0); }

  TDateData* Next() const { return dynamic_cast<TDateData*>(TData::Next()); }
  TDateData* Previous() const { return dynamic_cast<TDateData*>(TData::Previous()); }

  double Data = 0;
  TDateTime Date = 0;
};

class TListDate : public TListDataVisual {
 public:
  TListDate() = default;
  ~TListDate() override;

  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TListDate>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TDateData>(); }
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
  QStringList FieldHeadings() const override { return {}; }
  int64_t MinStoredItemSize() const override { return 2 * sizeof(double); }

  // Deletes the buffer when there is one; VBO is 0 afterwards.
  void glBuffersDestroy() override;
  // One new buffer name into VBO.
  void glBuffersCreate() override;
  // The points in list order as (date, value, 0) Singles into the buffer;
  // nothing while there is no buffer.
  void glSetData() override;
  // x from the first to the last date, y from the lowest to the highest
  // value, z 0; all six 0 for an empty list.
  TLocationLimits CoOrdLimits(int Index) override;

  // A new point appended; answers it.
  TDateData* Add(TDateTime Date, double Data);
  TDateData* BaseData() const { return dynamic_cast<TDateData*>(TListData::BaseData()); }
  TDateData* FinalData() const { return dynamic_cast<TDateData*>(TListData::FinalData()); }

  // The name of the vertex buffer; 0 when none exists.
  unsigned VBO = 0;
};
