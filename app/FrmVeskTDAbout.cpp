// About, splash, project information and the help commands.
#include "app/FrmVeskTD.h"

QString TFrmVeskTD::GetSplashText() { return GetTitleVersion(); }
void TFrmVeskTD::actAboutExecute() {}
void TFrmVeskTD::actProjectInformationExecute() {}
void TFrmVeskTD::actUsersManualExecute() {}
void TFrmVeskTD::actWebHelpExecute() {}
void TFrmVeskTD::actWebSiteExecute() {}
void TFrmVeskTD::actContactUsExecute() {}
void TFrmVeskTD::actHelpContentsExecute() {}
