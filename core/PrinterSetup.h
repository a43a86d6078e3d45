// The printer set-up dialog of the platform (paper, orientation and margins
// of the current printer, the one the print commands print on). The
// installed platform fills the hook; without one the dialog answers
// "cancelled" and changes nothing.
#pragma once

#include <functional>

// True when the user accepted the set-up. UI thread.
bool PrinterSetupDialog();
// Installs the dialog (an empty function restores the cancelling one) and
// answers the one it replaces.
std::function<bool()> SetPrinterSetupDialog(std::function<bool()> Dialog);
