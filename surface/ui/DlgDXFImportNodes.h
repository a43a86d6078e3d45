// "Import DXF Nodes": the DXF import dialog with nodes inserted at a spacing
// along lines and polylines, and along the edges of 3D faces taken as nodes.
#pragma once

#include "exchange/ui/DlgDXFImport.h"

class QLabel;
class TDXFImportNodes;
class TNumberBox;

class TDlgDXFImportNodes : public TDlgImportDXF {
 public:
  // Neither the entities nor the settings are owned.
  TDlgDXFImportNodes(TListDXFEntities* AEntities, TDXFImportNodes* AImportNodes, QWidget* AOwner);

  // The base's controls, then the interpolation settings.
  void GetData() override;
  // The interpolation settings (when both spacings are usable), then the
  // base's.
  void SetData() override;
  void SetEntityTypes(TSetCADEntityTypes Value) override;

  TDXFImportNodes* ImportNodes() const { return FImportNodes; }

  QCheckBox* chkLineInterpolate = nullptr;
  QLabel* lblLineInterpolate = nullptr;
  TNumberBox* edtLineInterpolate = nullptr;
  QCheckBox* chkFaceInterpolate = nullptr;
  QLabel* lblFaceInterpolate = nullptr;
  TNumberBox* edtFaceInterpolate = nullptr;

 protected:
  // Stays open while a spacing in use is not a positive number.
  void accept() override;

 private:
  // The face radio buttons follow the 3D-face box; face interpolation is
  // offered only for faces taken as nodes.
  void UpdateFaceControls();
  // The spacing box is in use and holds no positive number.
  static bool SpacingRefused(const QCheckBox* Check, TNumberBox* Box);

  TDXFImportNodes* FImportNodes = nullptr;
  bool FRefused = false;
};

// Makes surface DXF imports show this dialog (the program calls it at
// start-up).
void InstallDXFImportNodesDialog();
