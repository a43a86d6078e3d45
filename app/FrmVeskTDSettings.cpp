// The main window's environment settings command.
#include "app/FrmVeskTD.h"

void TFrmVeskTD::actEnvironmentOptionsExecute() { TFrmSurface::actEnvironmentOptionsClick(); }
