// The surface's side of a DXF import: what becomes of the data held, the
// importer that adds nodes and triangles, and the one undo step of both.
#include <algorithm>
#include <utility>

#include "core/IList.h"
#include "core/UndoDataList.h"
#include "core/UndoListData.h"
#include "surface/ImportDXFSurface.h"
#include "surface/Surface.h"

namespace SurfaceDXFImport {

// The undo step of an import into a surface: triangles and nodes taken out
// or put back together. Like the import of any list it has no redo: its
// children are undone in order, the new triangles (freed at once) before
// the new nodes they use. Whatever it holds when dropped unused is freed
// triangles first, since a triangle being freed still reaches its nodes.
class TUndoSurfaceImport : public TUndoListData {
 public:
  TUndoSurfaceImport(TOnUndo AOnUndo, IListData* AListData) : TUndoListData(false, std::move(AOnUndo), AListData) {}

  TObjectArray GetDisposeData() override {
    TObjectArray data = TUndoListData::GetDisposeData();
    std::stable_partition(data.begin(), data.end(),
                          [](TObject* object) { return dynamic_cast<TElement*>(object) != nullptr; });
    return data;
  }
};

}  // namespace SurfaceDXFImport

int TSurface::DXFImportAction() { return FNodes->DataImportAction(); }

TUndoPtr TSurface::DXFImport(int ImportAction, TListDXFEntities* Entities, const TOnUndo& OnUndo,
                             const IUpdateUIPtr& UpdateUI) {
  using SurfaceDXFImport::TUndoSurfaceImport;
  TImportDXFSurface importer(UpdateUI, Entities, this);
  // The triangles the import appends, as an item that takes them out again.
  const auto trianglesAdded = [this](int First) -> IUndoPtr {
    if (FElements->Count() <= First) return nullptr;
    return std::make_shared<TUndoDataListImport>(First, FElements->Count() - 1, FElements, nullptr);
  };
  TUndoPtr result;
  switch (ImportAction) {
    case ImportActionAppend:
    case ImportActionNewData: {
      // A new surface (103) is empty: appending is all there is to do.
      const int first = FElements->Count();
      TUndoPtr nodes = FNodes->ImportData(ImportActionAppend, importer, nullptr, UpdateUI, nullptr);
      if (!nodes) break;
      auto undo = std::make_shared<TUndoSurfaceImport>(OnUndo, FNodes);
      undo->Add(trianglesAdded(first));
      undo->Add(nodes);
      result = undo;
      break;
    }
    case ImportActionDeleteWithUndo:
    case ImportActionDeleteWithoutUndo: {
      // The triangles held are taken out first and the nodes while the
      // import runs, so that a cancelled dialog leaves the surface as it was.
      TUndoPtr triangles = FElements->GetUndoDeleteAll(true, nullptr, nullptr);
      TUndoPtr nodes;
      try {
        nodes = FNodes->ImportData(ImportActionDeleteWithUndo, importer, nullptr, UpdateUI, nullptr);
      } catch (...) {
        // A refused import leaves the surface as it was.
        triangles->Undo();
        throw;
      }
      if (!nodes) {
        triangles->Undo();
        break;
      }
      // Undone in this order: the new triangles out, the nodes back, the old
      // triangles back.
      auto undo = std::make_shared<TUndoSurfaceImport>(OnUndo, FNodes);
      undo->Add(trianglesAdded(0));
      undo->Add(nodes);
      undo->Add(triangles);
      if (ImportAction == ImportActionDeleteWithUndo)
        result = undo;
      else
        undo->FreeData();
      break;
    }
    default: break;
  }
  ValidateNodeElements(UpdateUI);
  FElements->AutoShade();
  glSetData();
  return result;
}
