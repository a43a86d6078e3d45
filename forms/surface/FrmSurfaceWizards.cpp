// The wizards of the surface editor and the pond window: the embankment
// wizard, the pond wizard with its pond data dialog, the pond curves window
// and pond/dam files opened from the editor.
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "deposition/inputs/Embankment.h"
#include "exchange/ProjectionDatabase.h"
#include "forms/surface/DlgWizardEmbankment.h"
#include "forms/surface/FrmPondVolElev.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "forms/surface/ui/DlgPondVolElevData.h"
#include "geometry/PolyLine.h"
#include "render/GLRenderArray.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/ModelDataSurface.h"
#include "waterplanes/SurfacePlaneVol.h"

using FrmSurfaceHelpers::TWorking;

// Gives the wizard actions their texts and handlers, then places them in the Pond menu and on the
// wizard sheet. The menus, the actions and tsWizard must exist before this runs.
void TFrmSurface::WireWizardCommands() {
  // Every command set up here runs inside RunCommand with BeforeCommand called first. The
  // connection holds its own copy of Command, since it outlives this method.
  const auto built = [this](const char* Name, const QString& Caption, const QString& Hint,
                            std::function<void()> Command) {
    QAction* item = Action(Name);
    item->setText(Caption);
    // An empty hint, as for the curves action, leaves the tips the action already has.
    if (!Hint.isEmpty()) item->setStatusTip(Hint), item->setToolTip(Hint);
    FUnbuilt.remove(Name);
    connect(item, &QAction::triggered, this, [this, Command] {
      RunCommand([this, &Command] {
        BeforeCommand();
        Command();
      });
    });
    return item;
  };
  built("actEmbankmentWizard", "Embankment Wizard", "Embankment Wizard", [this] { actEmbankmentWizardExecute(); });
  built("actPondWizard", "Pond Wizard", "Pond Wizard", [this] { actPondWizardExecute(); });
  built("actVolumeElevationCurve", "View Volume Elevation Curves", QString(),
        [this] { actVolumeElevationCurveExecute(); });
  Action("actEmbankmentWizard")->setProperty("category", QStringLiteral("Wizards"));
  // The "Pond" menu: the wizard first, then the curves.
  mniPondWizard = new QAction(QStringLiteral("Pond Wizard"), this);
  mniPondWizard->setObjectName("mniPondWizard");
  // insertAction puts the new entry before the curves entry. It is an action of its own that
  // passes its trigger on to actPondWizard, so it can be disabled in the menu without touching the
  // tool bar button.
  mnuSurfacePond->insertAction(Action("actVolumeElevationCurve"), mniPondWizard);
  connect(mniPondWizard, &QAction::triggered, Action("actPondWizard"), &QAction::trigger);
  connect(mnuSurfacePond, &QMenu::aboutToShow, this, [this] { mnuSurfacePondClick(); });
  // The "Wizards" tool bar on the wizards' sheet.
  WizardToolBar = new QToolBar(QStringLiteral("Wizards"), tsWizard);
  WizardToolBar->setObjectName("WizardToolBar");
  WizardToolBar->addAction(Action("actEmbankmentWizard"));
  WizardToolBar->addAction(Action("actPondWizard"));
  auto* layout = new QHBoxLayout(tsWizard);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(WizardToolBar);
  layout->addStretch();
}

// Hiding the menuAction removes a menu's entry from its parent while the menu and its actions
// remain. The pond entry is tested for null because it does not exist until WireWizardCommands has
// made it.
void TFrmSurface::SetWizardMenusVisible(bool Value) {
  for (QMenu* menu : {mnuSurfacePond, mnuTools}) menu->menuAction()->setVisible(Value);
  if (mniPondWizard) mniPondWizard->setVisible(Value);
}

// Runs each time the Pond menu is about to open, so the entry follows the surface active at that
// moment. It needs an enabled wizard action and a surface that has elements.
void TFrmSurface::mnuSurfacePondClick() {
  const ISurfacePtr surface = GetActiveSurface();
  mniPondWizard->setEnabled(Action("actPondWizard")->isEnabled() && surface && surface->HasElements());
}

// ======== Embankment wizard

void TFrmSurface::actEmbankmentWizardExecute() {
  TWorking working(*this);
  // Locals go in reverse order, so the surface lists are refreshed after the wizard is destroyed
  // but while the working state still holds. This happens on an exception too, and whatever result
  // the wizard closes with.
  struct TRefresh {
    TFrmSurface* Form;
    ~TRefresh() { Form->SetSurfaceLists(); }
  } refresh{this};
  // The wizard's tasks hold the embankment and their surfaces, so both may
  // go here while a task still runs.
  auto embankment = std::make_shared<TEmbankment>([this] { return CreateSurface(); });
  std::unique_ptr<TDlgWizardEmbankment> wizard(new TDlgWizardEmbankment(this, embankment, Surfaces, StringArray));
  if (OnEmbankmentWizardShown) OnEmbankmentWizardShown(*wizard);
  wizard->show();
  WaitForModalResult(wizard.get());
}

// ======== Pond wizard

void TFrmSurface::actPondWizardExecute() {
  // The point is picked before any state is changed, so a cancelled pick can simply return.
  const TCoOrd seed = GetCoOrd(QStringLiteral("Select a point in the pond basin"));
  if (!seed.Valid()) return;
  TWorking working(*this);
  // Read after TWorking has begun, so the value put back later is the one that belongs to the
  // working state. The cross hair suits the further points the dialog can ask for through its
  // callback.
  const TCursor cursor = GLView->CursorWorking();
  GLView->SetCursorWorking(crCrossHair);
  std::unique_ptr<TDlgPondVolElevData> dialog(
      new TDlgPondVolElevData(this, seed, [this](const QString& Prompt) { return GetCoOrd(Prompt); }));
  // Stays null until a pond has been flooded successfully. It is declared before the guard, which
  // refers to it and must be destroyed first.
  ISurfacePlaneVolPtr made;
  struct TAfter {
    TFrmSurface* Form;
    TDlgPondVolElevData* Dialog;
    ISurfacePlaneVolPtr& Made;
    TCursor Cursor;
    // Runs on every exit from here on: cancel, failed flood, exception or success. The dialog's
    // copy and view options are carried out only when Made is set, and the cursor and an open
    // curves window are brought up to date in each case.
    ~TAfter() {
      Form->GLView->SetCursorWorking(crHourGlass);
      try {
        if (Made) {
          if (Dialog->chkCopyToClipboard->isChecked()) Made->GetVolumeElevation()->ClipboardCopy();
          if (Dialog->chkViewCurve->isChecked()) Form->ViewPondCurves();
        }
      } catch (...) {
      }
      Form->GLView->SetCursorWorking(Cursor);
      if (TFrmPondVolElev* window = TFrmPondVolElev::Instance()) window->UpdatePonds();
    }
  } after{this, dialog.get(), made, cursor};
  if (OnPondDialogShown) OnPondDialogShown(*dialog);
  dialog->show();
  if (WaitForModalResult(dialog.get()) != mrOk) return;
  GLView->SetCursorWorking(crHourGlass);
  const ISurfacePlaneVolPtr plane = GeneratePond(dialog->CoOrd(), dialog->MaxElevation(), dialog->Interval());
  if (!plane) return;
  AddGraphData(0, plane);
  Repaint();
  // Only the pond just made: a failed flood leaves an older active pond
  // alone.
  if (!PondArray || PondArray->GetActivePlane() != plane) return;
  // From here the guard treats the pond as finished, so its options are carried out even if adding
  // the boundary strings raises.
  made = plane;
  SetDataChanged(true);
  if (dialog->chkGenerateBoundaryStrings->isChecked())
    if (const std::unique_ptr<TListPolyLine> boundary = plane->GetBoundary()) AddPolyLineStrings(*boundary);
}

// ======== Pond curves window

void TFrmSurface::actVolumeElevationCurveExecute() { ViewPondCurves(); }

// There is one curves window: an open one is raised again, and the callbacks, pond array and
// projection are handed over only when it is created.
TFrmPondVolElev* TFrmSurface::ViewPondCurves() {
  TFrmPondVolElev* window = TFrmPondVolElev::Instance();
  if (!window) {
    window = TFrmData::Create<TFrmPondVolElev>(
        [this] { Repaint(); },
        [this](const ISurfacePlaneVolPtr& Pond) {
          // Removing render data may free GL objects, which needs this view's context to be
          // current.
          GLView->MakeCurrent();
          RemoveGraphData(Pond.get());
          Repaint();
        },
        PondArray, this);
    window->setWindowFlag(Qt::Window);
    window->SetGetBoundaryStrings([this](const TListPolyLine& PolyLines) { AddPolyLineStrings(PolyLines); });
    window->SetProjectionFileName([] { return ProjectionDatabaseFileName(); });
    if (FModel) window->SetProjection(FModel->Projection.get());
  }
  window->show();
  window->raise();
  return window;
}

// Reads a pond file, lists it in the curves window and adds it to the view. Both kinds of
// exception caught here end as an error box and false.
bool TFrmSurface::OpenPondFile(const QString& FileName) {
  try {
    TWorking working(*this);
    InitialiseProgress(QStringLiteral("Opening Pond File: ") + FileName);
    // Declared after the working state, so progress ends first. Both have ended before a handler
    // below shows its error box.
    struct TEnd {
      TFrmSurface* Form;
      ~TEnd() { Form->FinaliseProgress(); }
    } end{this};
    if (!PondArray) return false;
    const ISurfacePlaneVolPtr plane = PondArray->OpenFile(FileName, GetUpdateUI(false, nullptr));
    if (!plane) return false;
    ViewPondCurves()->UpdatePonds();
    // Showing the curves window may have made another context current, so this view's is selected
    // again before glSetData.
    GLView->MakeCurrent();
    plane->glSetData();
    RDDTM->AddGraphData(plane);
    // Zooming comes after the pond is added, so that the extents include it.
    RDDTM->ZoomExtents();
    RDDTM->SetViews();
    Repaint();
    return true;
  } catch (const EVesk& Error) {
    ShowError(Error.Message());
    return false;
  } catch (const std::exception& Error) {
    ShowError(QString::fromUtf8(Error.what()));
    return false;
  }
}
