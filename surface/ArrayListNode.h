// Arrays whose lists are node lists: a DXF import into one new list, a list
// from coordinates, scaling and translating every list. The string arrays
// (ArrayListNode3DLine.h) stand on it.
#pragma once

#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "core/IData.h"
#include "core/Snap.h"
#include "exchange/DXFEntities.h"
#include "exchange/DXFImportEntities.h"
#include "exchange/IDXFImport.h"
#include "exchange/ListDXFEntities.h"
#include "geometry/ListNode.h"
#include "render/ArrayListData.h"

template <class T>
class TArrayListNode : public TArrayListData<T>, public IDXFImport {
  static_assert(std::is_base_of_v<TListNode, T>, "the array holds node lists");

 public:
  // The entity groups the import dialog offers.
  virtual TSetCADEntityTypes ImportEntityTypes() const { return {etPoint, etLine, et3DFace}; }

  // A new list of one node per coordinate, drawn; nullptr for none.
  T* AddFromCoOrds(std::span<const TCoOrd> CoOrds) {
    if (CoOrds.empty()) return nullptr;
    T* list = NewAdded();
    if (!list) return nullptr;
    list->AddCoOrds(CoOrds);
    list->glSetData();
    return list;
  }
  // The dialog's choice over Entities; nullptr when it is cancelled.
  std::shared_ptr<TDXFImportEntities> DXFGetImportEntities(TListDXFEntities* Entities) {
    auto settings = std::make_shared<TDXFImportEntities>();
    if (!ShowDXFImportDialog(Entities, *settings, ImportEntityTypes())) return nullptr;
    return settings;
  }
  // Always new lists: no question about the data held.
  int DXFImportAction() override { return ImportActionNewData; }
  // One new list of every accepted entity's coordinates (points, vertices,
  // lines, lightweight polylines, polylines, 3D faces, in that order). The
  // action, undo and progress are not used; no undo item.
  TUndoPtr DXFImport(int /*ImportAction*/, TListDXFEntities* Entities, const TOnUndo& /*OnUndo*/,
                     const IUpdateUIPtr& /*UpdateUI*/) override {
    if (!Entities) return nullptr;
    const std::shared_ptr<TDXFImportEntities> settings = DXFGetImportEntities(Entities);
    if (!settings) return nullptr;
    std::vector<TCoOrd> coOrds;
    const auto gather = [&](const auto& List, auto Import) {
      for (const auto& entity : List) {
        const std::vector<TCoOrd> c = ((*settings).*Import)(*entity);
        coOrds.insert(coOrds.end(), c.begin(), c.end());
      }
    };
    // What was gathered before a failure still becomes the new list.
    struct TKeep {
      TArrayListNode& Array;
      std::vector<TCoOrd>& CoOrds;
      ~TKeep() {
        if (T* list = Array.AddFromCoOrds(CoOrds)) list->SetDataChanged(true);
      }
    } keep{*this, coOrds};
    gather(Entities->Points, &TDXFImportEntities::ImportPoint);
    gather(Entities->Vertices, &TDXFImportEntities::ImportVertex);
    gather(Entities->Lines, &TDXFImportEntities::ImportLine);
    gather(Entities->LWPolylines, &TDXFImportEntities::ImportLWPolyline);
    gather(Entities->PolyLines, &TDXFImportEntities::ImportPolyline);
    gather(Entities->Faces, &TDXFImportEntities::Import3DFace);
    return nullptr;
  }
  void Scale(const TCoOrd& Scale) {
    for (auto& list : this->FDataArray) list->Scale(Scale);
  }
  void Translate(const TCoOrd& Translation) {
    for (auto& list : this->FDataArray) list->Translate(Translation);
  }

 protected:
  // A new list added through AddNew (so parented, the array changed).
  T* NewAdded() { return dynamic_cast<T*>(this->AddNew(-1)); }
};

