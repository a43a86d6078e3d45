// The surface operations that ask the user something reach the dialogs of
// the widget library (surface/ui) through this hook, which the program
// installs at start-up (InstallSurfaceDialogs). Without one installed every
// question answers Cancel.
#pragma once

#include <QString>
#include <functional>

// The node spacing asked by the audit's dialog, and whether identified
// nodes are left alone.
struct TNodeSpacingAuditAnswer {
  double Spacing = 0;
  bool ExcludeIdentifiedNodes = false;
};

// Shows the node-spacing dialog of the audit with that label and caption;
// False on Cancel.
using TNodeSpacingAuditDialog =
    std::function<bool(const QString& Label, const QString& Caption, TNodeSpacingAuditAnswer& Answer)>;

// Installs the dialog; answers the one installed before (tests put it back).
TNodeSpacingAuditDialog SetNodeSpacingAuditDialog(TNodeSpacingAuditDialog Dialog);
// Asks through the installed dialog, on the UI thread; False when none is installed.
bool AskNodeSpacingAudit(const QString& Label, const QString& Caption, TNodeSpacingAuditAnswer& Answer);
