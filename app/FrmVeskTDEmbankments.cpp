// The embankment commands: generation of the lines' cyclone embankments as
// one task on the run pool, merging them into the deposition surface,
// copying them to the surface list, animating them stage by stage, and the
// grid pop-up's "Render Embankment".
//
// Generation builds into an array of its own that nothing draws: the view
// and the results page keep the deposition surface's results, which the
// worker never touches. At each progress render (the worker waits for the
// UI thread meanwhile) the lists built so far are drawn in place of the
// results for that one picture, so the view grows with the embankment; the
// end step, on the UI thread, hands them over to the results.
#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include "app/FrmVeskTD.h"
#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/FillEmbankment.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "render/GLRenderSphere.h"
#include "views/View.h"

void TFrmVeskTD::CreateEmbankmentCommands() {
  actGenerateEmbankments = MakeTDAction(QStringLiteral("actGenerateEmbankments"), QStringLiteral("Generate"),
                                      QStringLiteral("Generate Embankments"));
  actMergeEmbankments = MakeTDAction(QStringLiteral("actMergeEmbankments"), QStringLiteral("Merge"),
                                   QStringLiteral("Merge Embankments into Surface"));
  actAnimateEmbankments = MakeTDAction(QStringLiteral("actAnimateEmbankments"), QStringLiteral("Animate"),
                                     QStringLiteral("Animate Embankments"));
  actCopyEmbankments =
      MakeTDAction(QStringLiteral("actCopyEmbankments"), QStringLiteral("Copy to Surfaces"), QString());
  WireTDCommand(actGenerateEmbankments, [this] { actGenerateEmbankmentsExecute(); });
  WireTDCommand(actMergeEmbankments, [this] { actMergeEmbankmentsExecute(); });
  WireTDCommand(actAnimateEmbankments, [this] { actAnimateEmbankmentsExecute(); });
  WireTDCommand(actCopyEmbankments, [this] { actCopyEmbankmentsExecute(); });

  mnuEmbankments = new QMenu(QStringLiteral("Embankments"), this);
  mnuEmbankments->setObjectName(QStringLiteral("mnuEmbankments"));
  for (QAction* action : {actGenerateEmbankments, actMergeEmbankments, actAnimateEmbankments, actCopyEmbankments})
    mnuEmbankments->addAction(action);
  connect(mnuEmbankments, &QMenu::aboutToShow, this, [this] { SetEmbankmentActionsEnabled(); });
  if (mnuDeposition) {
    mnuDeposition->addMenu(mnuEmbankments);
    connect(mnuDeposition, &QMenu::aboutToShow, this,
            [this] { mnuEmbankments->menuAction()->setEnabled(!GetWorking()); });
  }
  SetEmbankmentActionsEnabled();

  mnpRenderEmbankment = new QAction(QStringLiteral("Render Embankment"), this);
  mnpRenderEmbankment->setObjectName(QStringLiteral("mnpRenderEmbankment"));
  mnpRenderEmbankment->setCheckable(true);
  WireTDCommand(mnpRenderEmbankment, [this] { mnpRenderEmbankmentClick(); });
  pmDataGrid->addAction(mnpRenderEmbankment);
  DataGridPopupEmbankment = [this] { SetRenderEmbankmentItem(); };
  SetRenderEmbankmentItem();
}

void TFrmVeskTD::SetEmbankmentActionsEnabled() {
  TSurfaceDeposition* surface = SurfaceModel();
  const bool results = surface && surface->HasEmbankmentResults() && !FEmbankmentTaskActive;
  for (QAction* action : {actMergeEmbankments, actAnimateEmbankments, actCopyEmbankments})
    if (action) action->setEnabled(results && !GetWorking());
  if (actGenerateEmbankments) actGenerateEmbankments->setEnabled(!GetWorking());
}

// ======== Generation

void TFrmVeskTD::actGenerateEmbankmentsExecute() {
  TModelDataVeskTD* model = ModelTD();
  TSurfaceDeposition* surface = SurfaceModel();
  if (!model || !surface || GetWorking() || FEmbankmentTaskActive) return;
  // Asked first, but the results go only once the vectors are known to be
  // up to date: a refusal for data errors leaves them as they were.
  TArrayEmbankmentFill& results = *surface->EmbankmentResults;
  if (results.HasResults() &&
      MessageDlg(TArrayEmbankmentFill::ClearQuestion, mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
    return;
  if (!GenerateVectorsIfChanged()) return;
  results.Clear(false);
  if (GLView) GLView->Invalidate();

  auto built = std::make_shared<TArrayEmbankmentFill>();
  built->ElementRefineSpacing = results.ElementRefineSpacing;
  FEmbankmentTaskActive = true;
  RunPool->Run([this, built] {
    QString error;
    try {
      Platform().Synchronize([this] {
        if (QAction* page = TDAction(QStringLiteral("actEmbankmentResults")); page && page->isChecked())
          actEmbankmentResultsExecute();
        SetRunning(true);
      });
      // Each progress render shows the lists built so far: the worker waits
      // while the UI thread draws them in place of the results.
      const IUpdateUIPtr update = GetUpdateUI(true, [this, built] {
        TSurfaceDeposition* shown = SurfaceModel();
        if (!shown || !GLView) return;
        shown->EmbankmentResults->ExchangeLists(*built);
        struct TBack {
          TSurfaceDeposition* Shown;
          TArrayEmbankmentFill& Built;
          ~TBack() { Shown->EmbankmentResults->ExchangeLists(Built); }
        } back{shown, *built};
        GLView->Render();
      });
      ModelTD()->RunEmbankments(update, *built);
    } catch (const EVesk& e) {
      error = e.Message();
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
    } catch (...) {
      error = QStringLiteral("The embankments could not be generated.");
    }
    Platform().Synchronize([this, built, error] { EmbankmentsTaskEnd(*built, error); });
  });
}

void TFrmVeskTD::EmbankmentsTaskEnd(TArrayEmbankmentFill& Built, const QString& Error) {
  struct TIdle {
    TFrmVeskTD* Form;
    ~TIdle() {
      Form->SetRunning(false);
      Form->FEmbankmentTaskActive = false;
    }
  } idle{this};
  // What was built stays, also after a failure: the stages before a failed
  // wall are complete.
  if (TSurfaceDeposition* surface = SurfaceModel()) {
    surface->EmbankmentResults->Clear(false);
    surface->EmbankmentResults->ExchangeLists(Built);
  }
  if (TRunData* runData = RunData()) runData->ResetRunMode();
  if (QAction* page = TDAction(QStringLiteral("actEmbankmentResults")); page && page->isChecked())
    actEmbankmentResultsExecute();
  if (GLView) GLView->Invalidate();
  ClearStatusMessage();
  if (!Error.isEmpty()) ShowError(Error);
}

void TFrmVeskTD::WaitForEmbankments() {
  while (FEmbankmentTaskActive) {
    Platform().ProcessMessages();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// ======== Merge, copy, animate

void TFrmVeskTD::actMergeEmbankmentsExecute() {
  TSurfaceDeposition* surface = SurfaceModel();
  if (!surface || GetWorking() || !surface->HasEmbankmentResults()) return;
  TFormWorking working(*this);
  const IUpdateUIPtr update = GetUpdateUI(false, nullptr);
  struct TFinally {
    TFrmVeskTD* Form;
    const IUpdateUIPtr& Update;
    ~TFinally() {
      if (Form->GLView) Form->GLView->Invalidate();
      Update->Finalise();
      Form->SetDataChanged(true);
    }
  } finally{this, update};
  if (GLView) GLView->MakeCurrent();
  surface->MergeEmbankments(update);
  if (QAction* breakLines = Action(QStringLiteral("actBreakLines")); breakLines && breakLines->isEnabled())
    SetActiveDataList();
}

void TFrmVeskTD::actCopyEmbankmentsExecute() {
  TSurfaceDeposition* surface = SurfaceModel();
  if (!surface || GetWorking() || !Surfaces) return;
  bool copied = false;
  for (const std::vector<ISurfacePtr>& line : surface->GetEmbankments())
    for (const ISurfacePtr& embankment : line) {
      if (!embankment || !embankment->HasElements()) continue;
      // The copy is a surface of the project's own kind, so that it reads
      // back from the project file as it was written.
      const ISurfacePtr copy = Surfaces->Add();
      embankment->AssignTo(*copy);
      SetSurfaceLists();
      if (GLView) GLView->MakeCurrent();
      if (RDDTM) RDDTM->AddGraphData(copy);
      if (GLView) GLView->Invalidate();
      copied = true;
    }
  if (copied) SetDataChanged(true);
}

void TFrmVeskTD::actAnimateEmbankmentsExecute() {
  TSurfaceDeposition* surface = SurfaceModel();
  if (!surface || GetWorking()) return;
  const int last = surface->MaxEmbankmentIndex();
  if (last < 0) return;
  // The window stays live between the stages; the working state keeps the
  // commands that would change the results away meanwhile.
  TFormWorking working(*this);
  for (int i = 0; i <= last; ++i) {
    surface = SurfaceModel();
    if (!surface) return;
    surface->SetEmbankmentRenderIndex(i);
    if (GLView) GLView->Render();
    CaptureRunFrame();
    if (EmbankmentAnimated) EmbankmentAnimated(i);
    QEventLoop pause;
    QTimer::singleShot(EmbankmentAnimationStep, &pause, &QEventLoop::quit);
    pause.exec();
  }
}

// ======== Grid pop-up

void TFrmVeskTD::mnpRenderEmbankmentClick() {
  auto* list = dynamic_cast<TListFillEmbankment*>(DataList());
  const int row = ActiveIndex();
  if (!list || row < 0 || row >= list->Count()) return;
  list->SetRenderIndex(list->RenderIndex() == row ? -1 : row);
  if (GLView) GLView->Render();
}

void TFrmVeskTD::SetRenderEmbankmentItem() {
  if (!mnpRenderEmbankment) return;
  QAction* page = TDAction(QStringLiteral("actEmbankmentResults"));
  const bool shown = page && page->isChecked();
  auto* list = shown ? dynamic_cast<TListFillEmbankment*>(DataList()) : nullptr;
  const int row = ActiveIndex();
  mnpRenderEmbankment->setVisible(shown);
  mnpRenderEmbankment->setEnabled(list && row >= 0 && row < list->Count());
  mnpRenderEmbankment->setChecked(list && list->RenderIndex() == row);
}
