// The checks of the deposition data: the document's check listed in the
// "Data Validation" window, from which a message leads to its item.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include "app/FrmVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "views/FrmVerifyResults.h"

// Fills the results window from a new check of the document and returns the severity, which
// GenerateVectorsIfChanged reads: at 2 it makes no vectors. The model must exist, as it is used
// here untested. Scope is cast straight to TVerifyScope; the commands below pass 0 for the run
// data and 1 for all data.
int TFrmVeskTD::VerifyData(int Scope) {
  RefreshDataGrid();
  TFrmVerifyResults* form = TFrmVerifyResults::GetForm(
      [this](const TDataNavigate& Navigate) { NavigateData(Navigate); }, GetDialogPosition(), this);
  TVerifyNode root;
  const int severity = ModelTD()->Verify(static_cast<TVerifyScope>(Scope), root);
  form->AddMessages(root);
  form->Expand();
  return severity;
}

void TFrmVeskTD::actVerifyExecute() {
  if (ActiveModule() != ModuleDeposition) return;
  VerifyData(0);
  ShowVerifyResults();
}

void TFrmVeskTD::actVerifyAllDataExecute() {
  if (ActiveModule() != ModuleDeposition) return;
  VerifyData(1);
  ShowVerifyResults();
}

void TFrmVeskTD::CreateVerifyCommands() {
  // The window's own command: the surface editor's stands hidden.
  actVerify = new QAction(QStringLiteral("Verify Run Data"), this);
  actVerify->setObjectName(QStringLiteral("actVerify"));
  actVerify->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton));
  actVerifyAllData = new QAction(QStringLiteral("Verify All Data"), this);
  actVerifyAllData->setObjectName(QStringLiteral("actVerifyAllData"));
  actVerifyAllData->setToolTip(QStringLiteral("Verify Data"));
  pmVerify = new QMenu(this);
  pmVerify->addAction(actVerifyAllData);
  // The button itself runs the run data check; its menu offers the wider one.
  actVerify->setMenu(pmVerify);
  if (tbRun) tbRun->addAction(actVerify);
  connect(actVerify, &QAction::triggered, this, [this] { RunCommand([this] { actVerifyExecute(); }); });
  connect(actVerifyAllData, &QAction::triggered, this, [this] { RunCommand([this] { actVerifyAllDataExecute(); }); });
}

// In the deposition module the two checks follow Value and the base window's own handling is left
// out; in other modules the base does the work and these actions keep their state.
void TFrmVeskTD::SetRunningActive(bool Value) {
  if (ActiveModule() != ModuleDeposition) return TFrmSurface::SetRunningActive(Value);
  if (actVerify) actVerify->setEnabled(Value);
  if (actVerifyAllData) actVerifyAllData->setEnabled(Value);
}
