// Printing from the main window: File | Print prints the data list of the
// kind shown as a report, or the view as a picture; File | Print Setup is
// the printer set-up dialog. Every print goes to the platform's current
// printer.
#include <QAction>
#include <QMenu>

#include "app/FrmVeskTD.h"
#include "core/Platform.h"
#include "core/PrinterSetup.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "render/GLRender2D.h"
#include "render/GLRenderArray.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"

// Builds the print commands of the File menu and carries them out. The actions are made once, and
// a click goes through RunCommand to its own method; which of them are enabled is worked out when
// the Print menu is about to open. Data lists print themselves after the print dialog, while
// pictures are printed by GLView. mnuFile and mnuClose must exist before the commands are created,
// because the new entries are placed in front of Close.
void TFrmVeskTD::CreatePrintCommands() {
  const auto make = [this](QAction*& Action, const QString& Name, const QString& Caption, const QString& Hint,
                           std::function<void()> Command) {
    // Action is a reference to the member pointer, so this assignment fills in the window's own
    // field for the later calls to use.
    Action = new QAction(Caption, this);
    Action->setObjectName(Name);
    if (!Hint.isEmpty()) Action->setStatusTip(Hint);
    // The command is moved into the connection, which keeps it for as long as the action is
    // connected.
    connect(Action, &QAction::triggered, this, [Command = std::move(Command)] { RunCommand(Command); });
  };
  Printe1 = new QMenu(QStringLiteral("Print"), this);
  Printe1->setObjectName(QStringLiteral("Printe1"));
  make(mnuPrintData, QStringLiteral("mnuPrintData"), QStringLiteral("Data"), QString(), [this] { mnuPrintDataClick(); });
  make(mnuPrintDTM, QStringLiteral("mnuPrintDTM"), QStringLiteral("DTM"), QString(), [this] { mnuPrintDTMClick(); });
  make(mnuPrintBeachProfile, QStringLiteral("mnuPrintBeachProfile"), QStringLiteral("Beach Profile"), QString(),
       [this] { mnuPrintBeachProfileClick(); });
  make(mnuPrintSideSlope, QStringLiteral("mnuPrintSideSlope"), QStringLiteral("Side Slope"), QString(),
       [this] { mnuPrintSideSlopeClick(); });
  make(mnuPrintStageCapacity, QStringLiteral("mnuPrintStageCapacity"), QStringLiteral("Stage Capacity Curve"),
       QString(), [this] { mnuPrintStageCapacityClick(); });
  for (QAction* item : {mnuPrintData, mnuPrintDTM, mnuPrintBeachProfile, mnuPrintSideSlope, mnuPrintStageCapacity})
    Printe1->addAction(item);
  make(actPrinterSetUp, QStringLiteral("actPrinterSetUp"), QStringLiteral("Print Set&up..."),
       QStringLiteral("Print Setup"), [this] { actPrinterSetUpExecute(); });
  // Before Close, in a group of their own.
  mnuFile->insertMenu(mnuClose, Printe1);
  mnuFile->insertAction(mnuClose, actPrinterSetUp);
  // Each insert lands directly in front of Close, so the order of the calls is the order in the
  // menu: Print, Print Setup, separator, Close.
  mnuFile->insertSeparator(mnuClose);
  connect(Printe1, &QMenu::aboutToShow, this, [this] { Printe1Click(); });
  // Sets the enabled states once now, since the menu has not been opened yet.
  Printe1Click();
}

void TFrmVeskTD::Printe1Click() {
  // Nothing prints while a command or a run works on the data.
  const bool idle = !GetWorking() && !Running();
  // The beach profile and side slope pictures need the 2D graph on screen, so a missing or hidden
  // graph view disables both.
  const bool graph2D = RD2DView && RD2DView->GetVisible();
  mnuPrintData->setEnabled(idle);
  mnuPrintDTM->setEnabled(idle);
  mnuPrintBeachProfile->setEnabled(idle && graph2D);
  mnuPrintSideSlope->setEnabled(idle && graph2D);
  // The results view belongs to the deposition module.
  mnuPrintStageCapacity->setEnabled(idle && ActiveModule() == ModuleDeposition);
  actPrinterSetUp->setEnabled(idle);
}

void TFrmVeskTD::mnuPrintDataClick() {
  // The dialog comes first; if it returns false, nothing is looked up or printed.
  if (!Platform().PrintDialog()) return;
  TModelDataVeskTD* model = ModelTD();
  // An action that does not exist counts as not checked, so the chain goes on to the next kind.
  const auto checked = [](QAction* Page) { return Page && Page->isChecked(); };
  // The data kind shown decides, in this order.
  if (checked(Action(QStringLiteral("actNodes")))) {
    // A kind that is shown but has no active data prints nothing and gives no message. The message
    // at the end is for the case where none of the kinds tested is shown.
    if (TListNodeSurface* nodes = GetActiveNodes()) nodes->Print();
  } else if (checked(TDAction(QStringLiteral("actDepositionLine")))) {
    // The model test guards the call on its line array; without a model the pointer is null and
    // the branch does nothing. The three branches below work the same way.
    if (TDepositionLine* line = model ? model->DepositionLines->ActiveData() : nullptr) line->Print();
  } else if (checked(TDAction(QStringLiteral("actVectorSlopes")))) {
    if (IListDataEdit* slope = model ? model->SideSlopes->GetActiveDataList() : nullptr) slope->Print();
  } else if (checked(TDAction(QStringLiteral("actBeachProfiles")))) {
    if (IListDataEdit* profile = model ? model->Profiles->GetActiveDataList() : nullptr) profile->Print();
  } else if (checked(TDAction(QStringLiteral("actMaterials")))) {
    if (IListDataEdit* material = model ? model->Materials->GetActiveDataList() : nullptr) material->Print();
  } else if (checked(actTDResults)) {
    // Both the surface and its results must exist, because the results list can be absent while
    // the surface is there.
    if (TSurfaceDeposition* surface = SurfaceModel(); surface && surface->DepositionResults)
      surface->DepositionResults->Print();
  } else if (checked(TDAction(QStringLiteral("actRaiseElev")))) {
    if (model && model->RaiseElevs) model->RaiseElevs->Print();
  } else {
    MessageDlg(CannotPrintText, mtWarning, {mbOK});
  }
}

void TFrmVeskTD::mnuPrintDTMClick() {
  // This command calls PrintAtOnce instead of opening the print dialog. The view is tested first,
  // so the printer is not asked when there is no picture to print.
  if (GLView && Platform().PrintAtOnce()) GLView->PrintPicture();
}

void TFrmVeskTD::mnuPrintBeachProfileClick() {
  if (!Platform().PrintDialog()) return;
  // Prints only if the view currently holds RDView among its render data; otherwise the picture
  // would not show the profile.
  if (GLView && RDView && GLView->HasRenderData(RDView.get())) GLView->PrintPicture();
}

void TFrmVeskTD::mnuPrintSideSlopeClick() {
  // Tested before the dialog, so the user is not asked for printer choices when there is no graph
  // to print.
  if (!RD2DView || !RD2DView->GetVisible()) return;
  if (!Platform().PrintDialog()) return;
  if (GLView) GLView->PrintPicture();
}

void TFrmVeskTD::mnuPrintStageCapacityClick() {
  if (!Platform().PrintDialog()) return;
  // The switch to the results view waits until the dialog is accepted, so a cancelled print leaves
  // the current view as it was. It must come before PrintPicture, which prints what the view
  // shows.
  actViewResultsExecute();
  if (GLView) GLView->PrintPicture();
}

void TFrmVeskTD::actPrinterSetUpExecute() { PrinterSetupDialog(); }
