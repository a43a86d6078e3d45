// Arrays whose lists are node strings: copying polylines into strings, a DXF
// import of every line entity into a string of its own, snapping. The DTM
// string array and the flow model's friction areas stand on it.
#pragma once

#include <memory>
#include <vector>

#include "geometry/PolyLine.h"
#include "surface/ArrayListNode.h"

template <class T>
class TArrayListNode3DLine : public TArrayListNode<T> {
 public:
  TSetCADEntityTypes ImportEntityTypes() const override { return {etLine}; }

  // A new string of the polyline's points, added.
  T* CopyPolyLine(const TPolyLine& PolyLine) {
    auto line = std::make_unique<T>();
    line->CopyPolyLine(PolyLine);
    T* added = line.get();
    this->Add(std::move(line));
    return added;
  }
  // Each polyline, then each of its inner lines, as a new string; the new
  // strings in the order made.
  std::vector<T*> CopyPolyLines(const TListPolyLine& PolyLines) {
    std::vector<T*> made;
    for (const TPolyLine* line : PolyLines) {
      if (!line) continue;
      made.push_back(CopyPolyLine(*line));
      for (const auto& inner : line->InnerLines)
        if (inner) made.push_back(CopyPolyLine(*inner));
    }
    return made;
  }
  // Every accepted line, lightweight polyline and polyline becomes a string
  // of its own; points and faces are not read. No undo item.
  TUndoPtr DXFImport(int /*ImportAction*/, TListDXFEntities* Entities, const TOnUndo& /*OnUndo*/,
                     const IUpdateUIPtr& /*UpdateUI*/) override {
    if (!Entities) return nullptr;
    const std::shared_ptr<TDXFImportEntities> settings = this->DXFGetImportEntities(Entities);
    if (!settings) return nullptr;
    const auto add = [&](const auto& List, auto Import) {
      for (const auto& entity : List) AddImportedLine(((*settings).*Import)(*entity));
    };
    add(Entities->Lines, &TDXFImportEntities::ImportLine);
    add(Entities->LWPolylines, &TDXFImportEntities::ImportLWPolyline);
    add(Entities->PolyLines, &TDXFImportEntities::ImportPolyline);
    return nullptr;
  }
  // The nearest snap target over every string, whatever its visibility.
  TClosestData Snap(const TCoOrd& CoOrd, TSnapData* Snap) {
    TClosestData result;
    result.Initialise();
    for (auto& list : this->FDataArray) {
      const TClosestData candidate = list->GetClosestSnap(CoOrd, Snap);
      if (candidate.Initialised && candidate.Closer(CoOrd, result)) result = candidate;
    }
    return result;
  }

 private:
  void AddImportedLine(const std::vector<TCoOrd>& CoOrds) {
    if (CoOrds.empty()) return;
    if (T* list = this->AddFromCoOrds(CoOrds)) list->SetDataChanged(true);
  }
};
