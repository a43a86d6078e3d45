// The node grid while a flow model shows its results: the surface node
// list's own columns, then the flow node list's (depth, velocities and the
// read-only results). Rows are the host's; a cell of a flow column is read
// and written through the flow node list.
#pragma once

#include "core/IList.h"

class TFlowNodeGrid : public IListGrid {
 public:
  TFlowNodeGrid(IListGrid* AHost, IListGridExtend* AExtend) : Host(AHost), Extend(AExtend) {}

  // A column of the flow node list (Field counted over both).
  bool FlowField(int Field) const { return Field >= Host->FieldCount(); }

  void Delete(int64_t Index) override { Host->Delete(Index); }
  QString Descriptor() const override { return Host->Descriptor(); }
  int GetCount() const override { return Host->GetCount(); }
  TObject* GetObject() override { return Host->GetObject(); }
  bool HasData() const override { return Host->HasData(); }
  bool Insert(int Index) override { return Host->Insert(Index); }
  void RemoveAll(const TIndexValid& Valid) override { Host->RemoveAll(Valid); }
  // Rows are neither added nor removed while the results show.
  bool Supports(TDataListFunction Value) const override { return Value == dlfEdit && Host->Supports(Value); }

  QStringList DataHeadings() const override { return Host->DataHeadings() + Extend->DataHeadings(); }
  QString DataToString(int Index, int DataIndex) override {
    return FlowField(DataIndex) ? Extend->DataToString(Index, DataIndex - Host->FieldCount())
                                : Host->DataToString(Index, DataIndex);
  }
  int FieldCount() const override { return Host->FieldCount() + Extend->FieldCount(); }
  QString GetDataHeading(int Index) const override {
    return FlowField(Index) ? Extend->GetDataHeading(Index - Host->FieldCount()) : Host->GetDataHeading(Index);
  }
  bool InsertRecord(int) override { return false; }
  bool MonitorDataChanged() const override { return true; }
  void StringToData(int Index, int DataIndex, const QString& DataString) override {
    if (FlowField(DataIndex))
      Extend->StringToData(Index, DataIndex - Host->FieldCount(), DataString);
    else
      Host->StringToData(Index, DataIndex, DataString);
  }

  IListGrid* const Host;
  IListGridExtend* const Extend;
};
