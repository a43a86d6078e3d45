// The user's choice of layers and entity types for a DXF import, and the
// filter that turns each chosen entity into coordinates.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "exchange/DXFEntities.h"
#include "exchange/IDXFImportEntities.h"

class TListDXFEntities;

class TDXFImportEntities : public IDXFImportEntities {
 public:
  TDXFImportEntities();

  // Every type imported, faces as nodes, no layer left out.
  virtual void SetDefaults();

  T3DImportFaceOption GetImportFaceOption() const override { return FImportFaceOption; }
  std::vector<TCoOrd> Import3DFace(const IDXFEntity& Entity) override;
  std::vector<TCoOrd> ImportLine(const IDXFEntity& Entity) override;
  std::vector<TCoOrd> ImportLWPolyline(const IDXFEntity& Entity) override;
  std::vector<TCoOrd> ImportPoint(const IDXFEntity& Entity) override;
  std::vector<TCoOrd> ImportPolyline(const IDXFEntity& Entity) override;
  std::vector<TCoOrd> ImportVertex(const IDXFEntity& Entity) override;

  bool Import3DFaces() const { return FImport3DFaces; }
  void SetImport3DFaces(bool Value) { FImport3DFaces = Value; }
  T3DImportFaceOption ImportFaceOption() const { return FImportFaceOption; }
  void SetImportFaceOption(T3DImportFaceOption Value) { FImportFaceOption = Value; }
  bool ImportLines() const { return FImportLines; }
  void SetImportLines(bool Value) { FImportLines = Value; }
  bool ImportLWPolylines() const { return FImportLWPolylines; }
  void SetImportLWPolylines(bool Value) { FImportLWPolylines = Value; }
  bool ImportPoints() const { return FImportPoints; }
  void SetImportPoints(bool Value) { FImportPoints = Value; }
  bool ImportPolylines() const { return FImportPolylines; }
  void SetImportPolylines(bool Value) { FImportPolylines = Value; }
  bool ImportVertices() const { return FImportVertices; }
  void SetImportVertices(bool Value) { FImportVertices = Value; }

  // Layers not to import; DXF layer names are compared without regard to
  // letter case.
  QStringList InvalidLayers;
  // Layers to import (as chosen in the dialog; the filter does not use it).
  QStringList ValidLayers;

 protected:
  // The entity's coordinates when Import is set and its layer is not left out.
  std::vector<TCoOrd> Filter(bool Import, const IDXFEntity& Entity) const;

 private:
  bool FImport3DFaces = true;
  T3DImportFaceOption FImportFaceOption = ifoNodes;
  bool FImportLines = true;
  bool FImportLWPolylines = true;
  bool FImportPoints = true;
  bool FImportPolylines = true;
  bool FImportVertices = true;
};

using TDXFImportEntitiesPtr = std::shared_ptr<TDXFImportEntities>;

// Shows the DXF import dialog ("DXF Import") over the entities and the
// choice, offering the entity groups of EntityTypes; True when the user
// confirmed (the choice then holds it).
using TDXFImportDialog =
    std::function<bool(TListDXFEntities* Entities, TDXFImportEntities& ImportEntities, TSetCADEntityTypes EntityTypes)>;
// Installs the dialog (exchange/ui's InstallDXFImportDialog) and answers the
// one it replaces. Without one an import is cancelled, as a dialog nobody
// answers commits to nothing.
TDXFImportDialog SetDXFImportDialog(TDXFImportDialog Dialog);
// Runs the installed dialog on the UI thread.
bool ShowDXFImportDialog(TListDXFEntities* Entities, TDXFImportEntities& ImportEntities, TSetCADEntityTypes EntityTypes);
