// The main window's environment settings command.
#include "app/FrmVeskTD.h"
#include "app/ui/DlgTDEnvironmentSettings.h"
#include "app/ui/TDEnvironmentSettings.h"
#include "render/GLRenderSphere.h"
#include "render/IGLUniformLighting.h"
#include "views/View.h"

void TFrmVeskTD::actEnvironmentOptionsExecute() {
  if (ActiveModule() != ModuleDeposition || !EnvironmentOptionsTD()) {
    TFrmSurface::actEnvironmentOptionsClick();
    return;
  }
  // The options are applied on OK (the dialog's own); the pool keeps its size.
  TDlgTDEnvironmentSettings dialog(this, EnvironmentOptionsTD(), RDDTM.get(), GLView, Lighting.get());
  ExecuteDialog(dialog);
}
