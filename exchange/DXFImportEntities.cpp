/*
 * Yields an entity's coordinates, or an empty list when its type is switched off or its layer is
 * left out. The Import methods differ only in the flag they hand to Filter, which decides. A
 * replaceable dialog hook lets the user edit these choices before an import.
 */
#include "exchange/DXFImportEntities.h"

#include <utility>

#include "core/Platform.h"
#include "exchange/IDXFEntity.h"

TDXFImportEntities::TDXFImportEntities() { SetDefaults(); }

void TDXFImportEntities::SetDefaults() {
  FImport3DFaces = true;
  FImportFaceOption = ifoNodes;
  FImportLines = true;
  FImportLWPolylines = true;
  FImportPoints = true;
  FImportPolylines = true;
  FImportVertices = true;
}

// Layers match as whole names: "walls" in InvalidLayers leaves out "WALLS" but not "WALLS-2". An
// entity without coordinates gives the same empty result as one left out.
std::vector<TCoOrd> TDXFImportEntities::Filter(bool Import, const IDXFEntity& Entity) const {
  if (!Import) return {};
  if (InvalidLayers.contains(Entity.GetLayer(), Qt::CaseInsensitive)) return {};
  return Entity.GetCoOrds();
}

std::vector<TCoOrd> TDXFImportEntities::Import3DFace(const IDXFEntity& Entity) { return Filter(FImport3DFaces, Entity); }
std::vector<TCoOrd> TDXFImportEntities::ImportLine(const IDXFEntity& Entity) { return Filter(FImportLines, Entity); }
std::vector<TCoOrd> TDXFImportEntities::ImportLWPolyline(const IDXFEntity& Entity) {
  return Filter(FImportLWPolylines, Entity);
}
std::vector<TCoOrd> TDXFImportEntities::ImportPoint(const IDXFEntity& Entity) { return Filter(FImportPoints, Entity); }
std::vector<TCoOrd> TDXFImportEntities::ImportPolyline(const IDXFEntity& Entity) {
  return Filter(FImportPolylines, Entity);
}
std::vector<TCoOrd> TDXFImportEntities::ImportVertex(const IDXFEntity& Entity) { return Filter(FImportVertices, Entity); }

namespace DXFImportDialogHook {

TDXFImportDialog& Installed() {
  static TDXFImportDialog dialog;
  return dialog;
}

}  // namespace DXFImportDialogHook

TDXFImportDialog SetDXFImportDialog(TDXFImportDialog Dialog) {
  return std::exchange(DXFImportDialogHook::Installed(), std::move(Dialog));
}

bool ShowDXFImportDialog(TListDXFEntities* Entities, TDXFImportEntities& ImportEntities, TSetCADEntityTypes EntityTypes) {
  // Works on a copy, so that installing another dialog while this one is open cannot destroy the
  // function being run.
  const TDXFImportDialog dialog = DXFImportDialogHook::Installed();
  if (!dialog) return false;
  bool confirmed = false;
  Platform().Synchronize([&] { confirmed = dialog(Entities, ImportEntities, EntityTypes); });
  return confirmed;
}
