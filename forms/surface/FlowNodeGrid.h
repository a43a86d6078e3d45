// The node grid while a flow model shows its results: the surface node
// list's own columns, then the flow node list's (depth, velocities and the
// read-only results). Rows are the host's; a cell of a flow column is read
// and written through the flow node list.
//
// A node list that carries the flow node list as an active extension grid
// already shows the flow columns after its own; they are then found where
// the host shows them, not appended a second time.
#pragma once

#include <algorithm>

#include "core/IList.h"
#include "core/ListData.h"

class TFlowNodeGrid : public IListGrid {
 public:
  TFlowNodeGrid(IListGrid* AHost, IListGridExtend* AExtend) : Host(AHost), Extend(AExtend) {}

  // A column of the flow node list (Field counted over the grid's columns).
  bool FlowField(int Field) const {
    const int start = FlowStart();
    return Field >= start && Field < start + Extend->FieldCount();
  }

  void Delete(int64_t Index) override { Host->Delete(Index); }
  QString Descriptor() const override { return Host->Descriptor(); }
  int GetCount() const override { return Host->GetCount(); }
  TObject* GetObject() override { return Host->GetObject(); }
  bool HasData() const override { return Host->HasData(); }
  bool Insert(int Index) override { return Host->Insert(Index); }
  void RemoveAll(const TIndexValid& Valid) override { Host->RemoveAll(Valid); }
  // Rows are neither added nor removed while the results show.
  bool Supports(TDataListFunction Value) const override { return Value == dlfEdit && Host->Supports(Value); }

  QStringList DataHeadings() const override {
    return HostShowsFlow() ? Host->DataHeadings() : Host->DataHeadings() + Extend->DataHeadings();
  }
  QString DataToString(int Index, int DataIndex) override {
    return FlowField(DataIndex) ? Extend->DataToString(Index, DataIndex - FlowStart())
                                : Host->DataToString(Index, DataIndex);
  }
  int FieldCount() const override { return Host->FieldCount() + (HostShowsFlow() ? 0 : Extend->FieldCount()); }
  QString GetDataHeading(int Index) const override {
    return FlowField(Index) ? Extend->GetDataHeading(Index - FlowStart()) : Host->GetDataHeading(Index);
  }
  bool InsertRecord(int) override { return false; }
  bool MonitorDataChanged() const override { return true; }
  void StringToData(int Index, int DataIndex, const QString& DataString) override {
    if (FlowField(DataIndex))
      Extend->StringToData(Index, DataIndex - FlowStart(), DataString);
    else
      Host->StringToData(Index, DataIndex, DataString);
  }

  IListGrid* const Host;
  IListGridExtend* const Extend;

 private:
  const TListData* HostList() const { return dynamic_cast<const TListData*>(Host); }
  // Whether the host shows the flow columns among its own extension columns.
  bool HostShowsFlow() const {
    const TListData* list = HostList();
    if (!list || !Extend->GetGridDataActive()) return false;
    const auto& extend = list->ListExtend();
    return std::find(extend.begin(), extend.end(), Extend) != extend.end();
  }
  // The grid column where the flow columns start.
  int FlowStart() const {
    if (!HostShowsFlow()) return Host->FieldCount();
    const TListData* list = HostList();
    int start = list->TListData::FieldCount();
    for (IListGridExtend* grid : list->ListExtend()) {
      if (grid == Extend) break;
      if (grid->GetGridDataActive()) start += grid->FieldCount();
    }
    return start;
  }
};
