// About, splash, project information and the help commands.
#include "app/FrmVeskTD.h"
#include "app/ui/DesktopLinks.h"
#include "app/ui/DlgProjectInfo.h"
#include "app/ui/FmeAbout.h"

// Puts the help commands into effect: the dialogs are built here and run through ExecuteDialog,
// the rest goes to DesktopLinks, and the splash and the about box share the text from
// GetTitleVersion.
QString TFrmVeskTD::GetSplashText() { return GetTitleVersion(); }

QString TFrmVeskTD::WebSiteCaption() {
  const QString address = DesktopLinks::Address(DesktopLinks::WebKey);
  // With an empty address the caption falls back to "Web Site", so it is never blank.
  return address.isEmpty() ? QStringLiteral("Web Site") : address;
}

void TFrmVeskTD::actAboutExecute() {
  TDlgAbout dialog(GetTitleVersion(), this);
  ExecuteDialog(dialog);
}

void TFrmVeskTD::actProjectInformationExecute() {
  // A stack object despite its parent: it is destroyed on return, so dialogs don't pile up under
  // the form.
  TDlgProjectInfo dialog(ModelTD(), this);
  ExecuteDialog(dialog);
}

void TFrmVeskTD::actUsersManualExecute() { DesktopLinks::OpenUsersManual(); }

void TFrmVeskTD::actWebHelpExecute() { DesktopLinks::OpenAddress(DesktopLinks::WebHelpKey, QStringLiteral("on-line help")); }

void TFrmVeskTD::actWebSiteExecute() { DesktopLinks::OpenAddress(DesktopLinks::WebKey, QStringLiteral("web site")); }

void TFrmVeskTD::actContactUsExecute() {
  DesktopLinks::OpenAddress(DesktopLinks::EMailKey, QStringLiteral("support e-mail"));
}

void TFrmVeskTD::actHelpContentsExecute() { DesktopLinks::ShowHelp(0); }
