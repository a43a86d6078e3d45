// The beach profile command of the main window: the non-linear profile.
#include <QAction>
#include <QTabWidget>

#include "app/FrmVeskTD.h"
#include "app/ui/DlgBeachProfileNonLinear.h"
#include "app/ui/PageBeachProfile.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/run/ModelDataVeskTD.h"

void TFrmVeskTD::actBeachProfileNonLinearExecute() {
  actBeachProfilesExecute();
  TProfileLinear* profile = ModelTD()->Profiles->ActiveData();
  if (!profile) return;
  TDlgBeachProfileNonLinear dialog(this, profile);
  dialog.OnUndo = [this] {
    RefreshDataGrid();
    glSetDataList();
    Repaint();
  };
  const bool accepted = ExecuteDialog(dialog);
  // The points (on OK) or a model the type buttons changed (also on Cancel)
  // are one undo step.
  if (IUndoPtr undo = dialog.TakeUndoItem()) {
    UndoRedo->Add(std::move(undo));
    SetDataChanged(true);
  }
  // The page layout follows the model the dialog may have changed.
  InitialiseDataPages();
  SetDataListCaptions();
  if (!accepted) return;
  RefreshDataGrid();
  glSetDataList();
  // The graph framed on the new points.
  Refresh2DView();
  Repaint();
}
