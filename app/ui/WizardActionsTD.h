// The commands of the main window that the deposition model wizard drives:
// the data kinds and definition pages it opens, the surface and node
// commands it offers, and the procedures it calls (run mode, data check,
// pond pages, pond control). The window fills one record when the wizard
// starts.
#pragma once

#include <functional>

#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ElevationPond.h"

class QAction;
class TModelDataVeskTD;

struct TWizardActionsTD {
  QAction* BeachProfileEdit = nullptr;
  QAction* DepositionLineEdit = nullptr;
  QAction* DepositionLineDefEdit = nullptr;
  QAction* DepositionNodeEdit = nullptr;
  QAction* DepositionPathEdit = nullptr;
  QAction* DepositionPathDefEdit = nullptr;
  QAction* MaterialEdit = nullptr;
  QAction* MaterialDefEdit = nullptr;
  QAction* PondEdit = nullptr;
  QAction* PondControlEdit = nullptr;
  QAction* PondGenerationEdit = nullptr;
  QAction* RaiseElevEdit = nullptr;
  QAction* RaiseElevIncrementEdit = nullptr;
  QAction* SurfaceEdit = nullptr;
  QAction* VectorSlopeEdit = nullptr;
  QAction* ElementRefineAll = nullptr;
  QAction* ElementRefineArea = nullptr;
  QAction* ElementTriangulate = nullptr;
  QAction* NodeImportASCII = nullptr;
  QAction* NodeImportCSV = nullptr;
  QAction* NodeImportDXF = nullptr;
  QAction* NodeImportSurface = nullptr;
  QAction* NodeIDElevation = nullptr;
  QAction* NodeIDInsideArea = nullptr;
  QAction* NodeIDOutsideArea = nullptr;
  QAction* NodeIDDelete = nullptr;
  QAction* NodeAuditInsideArea = nullptr;
  QAction* NodeAuditOutsideArea = nullptr;
  QAction* NodeAuditAll = nullptr;
  QAction* ModelOptionsEdit = nullptr;
  QAction* ViewOptionsEdit = nullptr;
  QAction* DataListAdd = nullptr;
  QAction* ViewAdd = nullptr;
  QAction* DataPageActivate = nullptr;
  QAction* DataGridFocus = nullptr;
  QAction* BeachProfileNonLinear = nullptr;
  QAction* VectorsGenerate = nullptr;

  // Executes the run-mode command of Mode (manual, automatic and their lift
  // variants); other modes do nothing.
  std::function<void(TDepositionRunMode Mode)> RunModeSet;
  // True unless the data check (scope 0) finds errors.
  std::function<bool()> VerifyData;
  // Fills the pond pages again.
  std::function<void()> PondDataSet;
  // The open project document (a project read replaces it, so the wizard
  // asks each time); nullptr without one.
  std::function<TModelDataVeskTD*()> ModelData;
  // Sets the pond's control type as the pond page's own radio buttons do:
  // one undo item, the pond and the project marked changed.
  std::function<void(TPondControlType Control)> PondControlSet;
};
