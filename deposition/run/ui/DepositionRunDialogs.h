// Installs the dialogs that model code of the run results opens through its
// editors: the output options ("Ouput Options") and the result formats
// ("Data Formats"). Called once by the program at start-up.
#pragma once

void InstallDepositionRunDialogs();
