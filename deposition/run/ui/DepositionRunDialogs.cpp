/*
 * Runs both dialogs' own installers, so start-up has one call to make.
 */
#include "deposition/run/ui/DepositionRunDialogs.h"

#include "deposition/run/ui/FormatTDResult.h"
#include "deposition/run/ui/FrmOutputOptionsVeskTD.h"

void InstallDepositionRunDialogs() {
  InstallOutputOptionsDialog();
  InstallResultDataFormatsDialog();
}
