// The deposition run commands of the main window: the run mode, the checks
// before a run, the run task with its start and end steps on the UI thread,
// stop requests, the running state, and the run images and video frames.
//
// A run is one task on the window's run pool. Its first step (TDInitialise)
// runs on the UI thread before the task starts, its last step (RunEnd) on
// the UI thread while the worker waits; the end step runs whatever happened
// before it, also after a start step that failed or was cancelled, so the
// window always returns to idle.
#include <algorithm>
#include <chrono>
#include <utility>

#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/FrmVeskTD.h"
#include "core/Exceptions.h"
#include "core/FilesMenu.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/ui/QtControls.h"
#include "core/ui/QtPlatform.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/DepositionRunManual.h"
#include "deposition/run/DepositionRunTarget.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SettingsTDRun.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "render/GLRenderSphere.h"
#include "surface/GLSurfaceChanges.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"

namespace {

const QString MsgStopRun = QStringLiteral("Do you want to stop the model run?");
const QString MsgNoNodes = QStringLiteral("There are no nodes and/or elements.");
const QString MsgVectorErrors = QStringLiteral("Deposition Vectors cannot be generated due to data errors");
const QString MsgExistingVectors = QStringLiteral("Do you want to run the model using existing Vectors?");
const QString MsgSaveBeforeRun =
    QStringLiteral("The data have changed; do you want to save the data prior to the model run?");
const QString MsgRunFinished = QStringLiteral("The run had already finished.");

// The deposition surface's drawing held while the run's start changes it in
// several steps that would each send it whole (the value set made, shown by
// the node list, shown by the triangle list; the legend's shading). Release
// hands the sending to the caller; an error on the way sends it here.
class TRunStartDrawingHold {
 public:
  explicit TRunStartDrawingHold(TSurfaceDeposition* Surface)
      : FNodes(Surface ? Surface->Nodes() : nullptr), FElements(Surface ? Surface->Elements() : nullptr) {
    if (FNodes) FNodes->HoldGLData(true);
    if (FElements) FElements->HoldGLData(true);
  }
  TRunStartDrawingHold(const TRunStartDrawingHold&) = delete;
  TRunStartDrawingHold& operator=(const TRunStartDrawingHold&) = delete;
  ~TRunStartDrawingHold() {
    if (!FHeld) return;
    Release();
    try {
      if (FNodes && FNodes->GraphicsInitialised()) FNodes->glSetData();
      if (FElements && FElements->GraphicsInitialised()) FElements->glSetData();
    } catch (...) {
      // The error on its way out is the one reported.
    }
  }
  void Release() {
    if (!std::exchange(FHeld, false)) return;
    if (FNodes) FNodes->HoldGLData(false);
    if (FElements) FElements->HoldGLData(false);
  }

 private:
  TListNodeSurface* FNodes;
  TListElementSurface* FElements;
  bool FHeld = true;
};

// The run button's picture: a start, or a stop while a run goes.
QIcon RunIcon(bool Running) {
  return QApplication::style()->standardIcon(Running ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay);
}

}  // namespace

// ======== Actions

QString TFrmVeskTD::ErrorText(const std::exception& E) {
  if (const auto* vesk = dynamic_cast<const EVesk*>(&E)) return vesk->Message();
  return QString::fromLocal8Bit(E.what());
}

namespace {

// Escape anywhere in the window while a run goes is a stop request; the key
// goes no further.
class TRunKeys : public QObject {
 public:
  explicit TRunKeys(TFrmVeskTD* AForm) : FForm(AForm) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress || !FForm->Running()) return false;
    if (static_cast<QKeyEvent*>(Event)->key() != Qt::Key_Escape) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || (widget != FForm && !FForm->isAncestorOf(widget))) return false;
    TFrmData::RunCommand([this] { FForm->RequestRunStop(); });
    return true;
  }

 private:
  TFrmVeskTD* FForm;
};

}  // namespace


void TFrmVeskTD::CreateDepositionCommands() {
  CreateRunCommands();
  CreateResultCommands();
  CreateVerifyCommands();
  ConnectGraphCommands();
  if (RDView && !RD2DView) View2DInitialise();
  // The Deposition menu: run, run mode, checks, result files and windows.
  QMenu* deposition = findChild<QMenu*>(QStringLiteral("mnuDeposition"));
  if (!deposition) {
    deposition = menuBar()->addMenu(QStringLiteral("Dep&osition"));
    deposition->setObjectName(QStringLiteral("mnuDeposition"));
  }
  // Run and Verify carry their tool buttons' drop-downs: in the menu each is
  // an item of its own that runs the command (the drop-downs' items stand
  // in "Run Mode" and beside it), following the command's caption ("Stop"
  // while a run goes), picture and state.
  const auto command = [deposition](QAction* Source) {
    QAction* item = deposition->addAction(Source->icon(), Source->text());
    item->setObjectName(Source->objectName() + QStringLiteral("Menu"));
    item->setEnabled(Source->isEnabled());
    QObject::connect(Source, &QAction::changed, item, [item, Source] {
      item->setText(Source->text());
      item->setIcon(Source->icon());
      item->setEnabled(Source->isEnabled());
      item->setVisible(Source->isVisible());
    });
    QObject::connect(item, &QAction::triggered, Source, &QAction::trigger);
    return item;
  };
  command(actRun);
  command(actRunStop);
  // Run and Stop change places only once the menu has closed: an item
  // chosen means what it showed when the menu opened.
  connect(deposition, &QMenu::aboutToHide, this, [this] {
    if (FRunOrStopDue) QTimer::singleShot(0, this, [this] { ShowRunOrStop(); });
  });
  deposition->addMenu(mnuRunMode);
  command(actVerify);
  deposition->addAction(actVerifyAllData);
  deposition->addSeparator();
  deposition->addMenu(mnuResults);
  deposition->addMenu(mnuPonds);
  BindStageCapacity();
  SetRunModeChecks();
}

void TFrmVeskTD::CreateRunCommands() {
  const auto make = [this](const QString& Name, const QString& Caption, const QString& Hint) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setToolTip(Hint);
    action->setStatusTip(Hint);
    return action;
  };
  actRun = make(QStringLiteral("actRun"), QStringLiteral("Run"), QStringLiteral("Run"));
  actRunStop = make(QStringLiteral("actRunStop"), QStringLiteral("Stop"), QStringLiteral("Stop the model run"));
  actRunStop->setIcon(RunIcon(true));
  actRunStop->setVisible(false);
  actRunSetManual = make(QStringLiteral("actRunSetManual"), QStringLiteral("Manual\n - Sequence"),
                         QStringLiteral("Set Manual Deposition (Node)"));
  actRunSetManualLift = make(QStringLiteral("actRunSetManualLift"), QStringLiteral("Manual (Raise)\n"),
                             QStringLiteral("Set Manual Deposition (Lift)"));
  actRunSetAutomatic = make(QStringLiteral("actRunSetAutomatic"), QStringLiteral("Automatic (Sequence)"),
                            QStringLiteral("Set Automatic Deposition (Node)"));
  actRunSetAutomaticLift = make(QStringLiteral("actRunSetAutomaticLift"), QStringLiteral("Automatic (Raise)"),
                                QStringLiteral("Set Automaic Deposition (Lift)"));
  actRun->setIcon(RunIcon(false));
  agRunMode = new QActionGroup(this);
  for (QAction* mode : {actRunSetManual, actRunSetManualLift, actRunSetAutomatic, actRunSetAutomaticLift}) {
    mode->setCheckable(true);
    agRunMode->addAction(mode);
  }
  actRunSetAutomaticLift->setChecked(true);

  // The run button's drop-down and the Deposition menu's "Run Mode" list the
  // modes in the same order. The items under captions of their own show
  // their mode's check and state as the mode's action does.
  const auto fillModes = [](QMenu* Menu, QAction* Manual, QAction* ManualLift, QAction* Automatic,
                            QAction* AutomaticLift) {
    const auto item = [Menu](const QString& Caption, QAction* Mode) {
      QAction* shown = Menu->addAction(Caption);
      shown->setCheckable(true);
      shown->setChecked(Mode->isChecked());
      shown->setEnabled(Mode->isEnabled());
      QObject::connect(Mode, &QAction::toggled, shown, &QAction::setChecked);
      QObject::connect(Mode, &QAction::enabledChanged, shown, &QAction::setEnabled);
      QObject::connect(shown, &QAction::triggered, Mode, [Mode, shown] {
        Mode->trigger();
        shown->setChecked(Mode->isChecked());
      });
    };
    Menu->addAction(Manual);
    item(QStringLiteral("Manual - Raise"), ManualLift);
    Menu->addSeparator();
    item(QStringLiteral("Automatic - Sequence"), Automatic);
    item(QStringLiteral("Automatic - Raise"), AutomaticLift);
  };
  pmRun = new QMenu(this);
  fillModes(pmRun, actRunSetManual, actRunSetManualLift, actRunSetAutomatic, actRunSetAutomaticLift);
  actRun->setMenu(pmRun);
  mnuRunMode = new QMenu(QStringLiteral("Run Mode"), this);
  fillModes(mnuRunMode, actRunSetManual, actRunSetManualLift, actRunSetAutomatic, actRunSetAutomaticLift);

  const auto act = [this](QAction* Action, std::function<void()> Command) {
    connect(Action, &QAction::triggered, this, [Command] { RunCommand(Command); });
  };
  act(actRun, [this] { actRunExecute(); });
  act(actRunStop, [this] { actRunStopExecute(); });
  act(actRunSetManual, [this] { actRunSetManualExecute(); });
  act(actRunSetManualLift, [this] { actRunSetManualLiftExecute(); });
  act(actRunSetAutomatic, [this] { actRunSetAutomaticExecute(); });
  act(actRunSetAutomaticLift, [this] { actRunSetAutomaticLiftExecute(); });
  RunPool = std::make_shared<TThreadPool>();
  if (tbRun) {
    tbRun->addAction(actRun);
    // Run and Verify read as they do in the menu, beside their pictures;
    // the arrow beside Run opens the run modes at once.
    tbRun->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (auto* button = qobject_cast<QToolButton*>(tbRun->widgetForAction(actRun))) {
      button->setObjectName(QStringLiteral("btnRunModel"));
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Stop takes the place of Run while a run goes; a press on it that
    // lasts past the run's end is still a Stop.
    tbRun->insertAction(actRun, actRunStop);
    if (auto* button = qobject_cast<QToolButton*>(tbRun->widgetForAction(actRunStop))) {
      button->setObjectName(QStringLiteral("btnRunStop"));
      connect(button, &QToolButton::released, this, [this] {
        if (FRunOrStopDue) QTimer::singleShot(0, this, [this] { ShowRunOrStop(); });
      });
    }
  }
}

TRunData* TFrmVeskTD::RunData() const { return ModelTD() ? ModelTD()->RunData() : GlobalRunData; }

// ======== Run mode

void TFrmVeskTD::SetRunMode(TDepositionRunMode Mode) {
  TRunData* runData = RunData();
  if (!runData) return;
  if (runData->RunMode() != Mode) {
    runData->SetRunMode(Mode);
    RunModeChanged();
    SetDataChanged(true);
  }
  SetRunModeChecks();
}

void TFrmVeskTD::RunModeChanged() {
  const bool automatic = RunData() && RunData()->AutomaticRun();
  if (auto* page = findChild<QAction*>(QStringLiteral("actVectorSequence"))) {
    page->setToolTip(automatic ? QStringLiteral("Deposition Sequence")
                               : QStringLiteral("Deposition Sequence\nManual Run Elevations"));
    // The grid shows the mode's columns.
    if (page->isChecked() && FDataList) {
      IListDataEdit* list = FDataList;
      SetDataList(nullptr);
      SetDataList(list);
    }
  }
}

void TFrmVeskTD::SetRunModeChecks() {
  if (!RunData()) return;
  switch (RunData()->RunMode()) {
    case drmManual: actRunSetManual->setChecked(true); break;
    case drmManualLift: actRunSetManualLift->setChecked(true); break;
    case drmAutomatic: actRunSetAutomatic->setChecked(true); break;
    case drmAutomaticLift: actRunSetAutomaticLift->setChecked(true); break;
    default: break;
  }
}

void TFrmVeskTD::actRunSetManualExecute() { SetRunMode(drmManual); }
void TFrmVeskTD::actRunSetManualLiftExecute() { SetRunMode(drmManualLift); }
void TFrmVeskTD::actRunSetAutomaticExecute() { SetRunMode(drmAutomatic); }
void TFrmVeskTD::actRunSetAutomaticLiftExecute() { SetRunMode(drmAutomaticLift); }

// ======== Starting a run

void TFrmVeskTD::actRunExecute() {
  TRunData* runData = RunData();
  if (!runData || runData->RunMode() == drmCancel) return;
  if (Running() || RunTaskActive()) {
    actRunStopExecute();
    return;
  }
  // A run goes on from the raises the window holds: not while their file
  // was changed on disk (read again or let go first).
  if (!ResultFileInStep()) return;
  if (!CheckRunData()) return;
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  surface->RunOptions()->Initialise(RunFolder());
  if (runData->RunMode() == drmManual && Session().ResultFile().isEmpty()) {
    RunDeposition(GetDataChanged());
    return;
  }
  // "Cancel" keeps the window idle; "Don't Save" runs over the unsaved data,
  // which stay marked changed after the run: only the result file has them.
  if (!QuerySaveChanges(MsgSaveBeforeRun)) return;
  RunDeposition(GetDataChanged());
}

void TFrmVeskTD::actRunStopExecute() {
  // The question stays up while the run goes on behind it: a Yes that comes
  // after this run has ended would put the idle run mode into its stop
  // cycle, and the next Run would run nothing.
  const int run = Session().Run().Count;
  const auto going = [this, run] { return Session().RunGoing(run) || (Running() && Session().Run().Count == run); };
  if (going() && MessageDlg(MsgStopRun, mtWarning, {mbYes, mbNo}, mbNo) != mrYes) return;
  if (going())
    RequestRunStop();
  else
    MessageDlg(MsgRunFinished, mtInformation, {mbOK});
}

void TFrmVeskTD::ShowRunOrStop() {
  if (!actRun || !actRunStop) return;
  // A press under way on the one shown (the button held, the menu open)
  // keeps it: its click means what it showed when it began.
  auto* stop = findChild<QToolButton*>(QStringLiteral("btnRunStop"));
  auto* run = findChild<QToolButton*>(QStringLiteral("btnRunModel"));
  auto* menu = findChild<QMenu*>(QStringLiteral("mnuDeposition"));
  if ((stop && stop->isDown()) || (run && run->isDown()) || (menu && menu->isVisible())) {
    FRunOrStopDue = true;
    return;
  }
  FRunOrStopDue = false;
  const bool going = Running() || RunTaskActive();
  actRunStop->setVisible(going);
  actRunStop->setEnabled(going);
  actRun->setVisible(!going);
}

bool TFrmVeskTD::CheckRunData() {
  TModelDataVeskTD* model = ModelTD();
  TSurfaceDeposition* surface = model ? model->DepositionSurface() : nullptr;
  if (!surface || !surface->Nodes() || surface->Nodes()->Count() == 0 || !surface->Elements() ||
      surface->Elements()->Count() == 0) {
    MessageDlg(MsgNoNodes, mtError, {mbOK}, mbOK);
    return false;
  }
  bool ready = model->HasVectors() && !model->VectorDataChanged();
  if (!ready) {
    if (VerifyData(0) == 2) {
      MessageDlg(MsgVectorErrors, mtError, {mbOK}, mbOK);
      ready = model->HasVectors() && MessageDlg(MsgExistingVectors, mtWarning, {mbYes, mbNo}, mbNo) == mrYes;
    } else {
      GenerateDepositionVectors();
      ready = true;
    }
  }
  if (!ready) return false;
  // Vectors that all start at or above their highest raise elevation would
  // run every raise and deposit nothing: the user is told why instead.
  const QString why = TModelDataVeskTD::ReachText(model->DepositionReach());
  if (why.isEmpty()) return true;
  MessageDlg(why, mtError, {mbOK}, mbOK);
  return false;
}

void TFrmVeskTD::GenerateDepositionVectors() {
  SetStatusMessage(QStringLiteral("Generating Deposition Vectors"));
  TFormWorking working(*this);
  try {
    ModelTD()->GenerateDepositionVectors();
  } catch (...) {
    RefreshDataGrid();
    if (GLView) GLView->Invalidate();
    ClearStatusMessage();
    throw;
  }
  RefreshDataGrid();
  if (GLView) GLView->Invalidate();
  ClearStatusMessage();
}

void TFrmVeskTD::RunDeposition(bool ChangedBefore) {
  TProjectSession& session = Session();
  session.StartRun(ChangedBefore, DepositionResults() ? DepositionResults()->Count() : 0);
  // The start step at once, in the command: the task asking the UI thread
  // for it would wait for the window's drawing of the click first.
  bool started = false;
  try {
    started = TDInitialise();
  } catch (const std::exception& e) {
    session.RunFailed(ErrorText(e));
  }
  session.RunStartStepDone(started);
  // The worker writes the error only while the UI thread waits for the end
  // step it hands over.
  RunPool->Run([this, started, &session] {
    QString error;
    try {
      // The mode is read here, on the worker, as the run reads it.
      if (started && TDRun && RunData() && RunData()->RunMode() < drmCancel) TDRun->Run();
    } catch (const std::exception& e) {
      error = ErrorText(e);
    } catch (...) {
      error = QStringLiteral("The model run ended with an unknown error.");
    }
    Platform().Synchronize([this, &session, error] {
      if (!error.isEmpty()) session.RunFailed(error);
      RunEnd();
    });
  });
}

bool TFrmVeskTD::TDInitialise() {
  bool started = false;
  try {
    started = TDInitialiseRun();
  } catch (const std::exception& e) {
    // The window goes back to idle through the end step, which always runs;
    // the run itself is skipped.
    started = false;
    Session().RunFailed(ErrorText(e));
  }
  SetRunning(true);
  return started;
}

bool TFrmVeskTD::TDInitialiseRun() {
  TModelDataVeskTD* model = ModelTD();
  TRunData* runData = RunData();
  const TDepositionRunMode mode = runData->RunMode();
  const bool automatic = runData->AutomaticRun();
  const bool manual = runData->ManualRun();

  // The run raises the terrain in place and stores the project as it
  // stands: an edit made before it cannot be taken back behind its results
  // (a node deleted and undone would come back at its ground elevation
  // inside the deposit). The undo history ends here, and the Undo command
  // says why.
  EndUndoHistory(UndoEndedByRunText);

  // A run that keeps the results goes on from the terrain of the last
  // raise, whichever raise is shown: that raise is shown first, from its
  // entry in the raise box (every run's last raise has its record, whatever
  // the write interval). Where none holds it (a file of an earlier version,
  // or no file named), only an automatic run that lets the results go may
  // run: no raise is laid on another raise's terrain.
  bool retainAsked = false, cleared = false;
  if (TListRaiseFill* results = model->DepositionSurface()->DepositionResults.get();
      (manual || automatic) && results->Count() > 0 && results->RaiseIndex() != results->Count() - 1) {
    const int last = results->Count();
    if (const int entry = ResultFileDTMLiftIndex(last); entry > 0) {
      cbxRaise->setCurrentIndex(entry);
      ShowRaise(entry - 1, nullptr);
    } else {
      if (automatic) {
        retainAsked = true;
        cleared = model->ClearExistingResults(FLastSaveFileName);
      }
      const QString file = FileResultTD()->FileName();
      if (!cleared)
        throw EVesk(QStringLiteral("Raise %1, the last raise, is not shown, and %2: the run would lay its raise on "
                                   "another terrain, so it is not started. An automatic run that does not keep the "
                                   "results starts again from the ground.")
                        .arg(last)
                        .arg(file.isEmpty() ? QStringLiteral("no result file is named to read its terrain from")
                                            : QStringLiteral("the result file \"%1\" holds no record of its terrain")
                                                  .arg(ExtractFileName(file))));
    }
  }
  model->InitialiseRunVectors();
  // Results not kept took the surface back to the ground they were
  // deposited on; the vectors, made over the deposit or carrying the last
  // run's raise elevations, are made again over that ground, as the first
  // run had them.
  if (automatic && (retainAsked ? cleared : model->ClearExistingResults(FLastSaveFileName))) {
    if (!GLView || GLView->MakeCurrent()) model->DepositionSurface()->glSetData();
    GenerateDepositionVectors();
    model->InitialiseRunVectors();
  }
  // A run with no results (none yet, or cleared with the result file)
  // raises from the ground; its vectors, which keep a manual run's
  // elevations and are not made again, would otherwise go on from where
  // the last run left them (a manual run at their top laid nothing).
  if (!model->DepositionSurface()->HasDepositionResults()) model->StartVectorsOver();
  Session().RunGoesOnFrom(model->DepositionSurface()->DepositionResults->Count());
  CaptureRunFrame();

  if (ShowResultSummaryOnRun() && model->DepositionSurface()->RunOptions()->ResultSummaryShow)
    ResultSummaryInitialise();
  else
    CloseResultSummary();
  model->ListTonnage->InitialiseRun();

  auto* bar = FProgressBarControl.get();
  FRunUpdate = std::make_shared<TUpdateDepositionRun>(
      bar,
      [this](const QString& Text) {
        // While the run works on its own thread the window's event loop
        // turns: the status bar is drawn with the next frame instead of
        // recomposing the whole window at once for every message.
        if (RunTaskActive())
          StatusUpdate(Text);
        else
          SetStatusMessage(Text);
      },
      [this] {
        if (actTDResults && actTDResults->isChecked()) RefreshDataGrid();
        // A run that does not wait has no frames to take, and must not have
        // its hand-overs served in the middle of this refresh.
        if (RunWaitsForViews()) {
          RefreshResultSummary();
          CaptureRunFrame();
        } else {
          RefreshRunSummary();
        }
        if (RunUpdated) RunUpdated();
      },
      [this](const TUpdateGLProc& UpdateGL) {
        if (!GLView || GLView->MakeCurrent()) {
          if (RunWaitsForViews()) {
            if (UpdateGL) UpdateGL();
          } else if (FRunViewChanges) {
            // The run goes on meanwhile: only the nodes it copied. Its
            // procedure would also ready the pond planes, objects the run
            // still reads; they are drawn when it ends.
            FRunViewChanges->Apply();
          }
        }
        if (!RunWaitsForViews())
          InvalidateRunView();
        else if (GLView)
          GLView->Invalidate();
      });

  if (!(manual || automatic)) return false;
  // The result file is settled before the run prepares itself, so a
  // cancelled choice costs no embankment or vector work.
  FileVerifyRun = std::make_unique<TFileVerify>(CurrentFileVersion());
  if (!PrepareRunResultFile(automatic, manual)) return false;
  const TSaveOption option = FileResultTD()->SaveOption();

  if (manual)
    TDRun = std::make_unique<TDepositionRunManual>(FileVerifyRun.get(), FRunUpdate, FileResultTD(), model);
  else if (model->ListTonnage->Active())
    TDRun = std::make_unique<TDepositionRunTarget>(FileVerifyRun.get(), FRunUpdate, FileResultTD(), model);
  else
    TDRun = std::make_unique<TDepositionRunAutomatic>(FileVerifyRun.get(), FRunUpdate, FileResultTD(), model);
  (void)mode;
  TDRun->Initialise();
  // From here the run's Finalise is its end, made with the end step.
  FRunUpdate->HoldFinalise(true);

  TSurfaceDeposition* surface = model->DepositionSurface();
  FileResultTD()->Index = surface->DepositionResults->Count();
  {
    TRunStartDrawingHold hold(surface);
    // Results kept keep the pre-run set of the ground they were deposited
    // on (also when read from a result file); without results, or cleared
    // with theirs, the run's ground is the surface as it stands.
    if (!surface->HasDepositionResults() || !surface->HasPreRunElevations()) model->InitialiseRunValueArray();
    SetGLInterval();
    hold.Release();
  }
  StartRunViewChanges();
  if (!Session().Run().Unstored && (option == fsoOverwrite || option == fsoCreate))
    OpenRunResultStream(manual);
  else if (manual && FileResultTD()->Initialised && !FileResultTD()->FileName().isEmpty())
    OpenRunResultStream(manual);
  // The view's start, prepared beside the result file's writing (which
  // moves no node), sent before the run moves any.
  if (FRunViewChanges && GLView && GLView->MakeCurrent()) FRunViewChanges->Complete();
  return true;
}

bool TFrmVeskTD::PrepareRunResultFile(bool Automatic, bool Manual) {
  TProjectSession& session = Session();
  TFileResultVeskTD& file = *FileResultTD();
  // A file another window of the program holds is never written over: the
  // user is told and chooses again.
  TProjectSession::TLockPtr lock;
  file.MayWrite = [this, &lock](const QString& Name) {
    QString why;
    lock = Session().Claim(Name, why, fuWrite);
    if (!lock && !why.isEmpty()) MessageDlg(why, mtError, {mbOK}, mbOK);
    return lock != nullptr;
  };
  struct TForget {
    TFileResultVeskTD& File;
    ~TForget() { File.MayWrite = nullptr; }
  } forget{file};
  const TSaveOption option = session.ChooseRunFile(Automatic);
  if (option == fsoCancel) {
    // A raise mode without cancel states would run on: the run is abandoned
    // here, whatever the mode.
    RequestRunStop();
    return false;
  }
  if (option == fsoDontSave) {
    // The file named until now (an earlier run's, or the one the project
    // was opened with) holds none of this run's results: the window lets go
    // of it as Reset Result File does. Its raises leave the raise box (one
    // chosen there would lay the file's terrain over this run's), and the
    // data file and the caption no longer name it.
    ClearResultControls();
    session.RunNotStored();
    return true;
  }
  if (option == fsoOverwrite || option == fsoCreate) {
    session.RunWritesFile(lock);
    return true;
  }
  // A manual run going on in its file: not over a file changed on disk since
  // this window read or wrote it, unless the user says so (then the file is
  // made again from the raises the window holds).
  if (Manual && file.Initialised && !file.FileName().isEmpty() && file.ChangedOnDisk()) {
    if (MessageDlg(QStringLiteral("The result file \"%1\" was changed on disk since it was read. Do you want to "
                                  "overwrite it with the raises shown?")
                       .arg(ExtractFileName(file.FileName())),
                   mtWarning, {mbYes, mbNo}, mbNo) != mrYes) {
      RequestRunStop();
      return false;
    }
    session.NewRunFile();
    file.SetSaveOption(fsoOverwrite);
  }
  return true;
}

void TFrmVeskTD::StartRunViewChanges() {
  TSurfaceDeposition* surface = ModelTD() ? ModelTD()->DepositionSurface() : nullptr;
  TListNodeSurface* nodes = surface ? surface->Nodes() : nullptr;
  TListElementSurface* elements = surface ? surface->Elements() : nullptr;
  TSettingsTDRun* settings = surface ? surface->RunOptions() : nullptr;
  // What observes every update sees the run as it stood there (each run
  // image and video frame its own sequence or raise, RunUpdated the
  // model between them): then the run waits for every refresh. So it does
  // when the changes cannot follow the view's buffers.
  const bool frames =
      settings && ((settings->Image && settings->Image->Active()) || (settings->Video && settings->Video->Active()));
  const bool drawn = elements && nodes && elements->GraphicsInitialised() && elements->ValueIndex() != -2 &&
                     GLView && GLView->MakeCurrent();
  std::shared_ptr<TGLSurfaceChanges> changes;
  if (drawn) {
    if (elements->ValueIndex() == -1) {
      // The start's steps were held: what they changed is sent whole.
      nodes->glSetData();
      elements->glSetData();
    }
    // Shown a value set, the changes send the drawing themselves, once,
    // when the start is complete.
    changes = std::make_shared<TGLSurfaceChanges>(*elements, true);
    if (!changes->Followed()) {
      changes.reset();
      nodes->glSetData();
      elements->glSetData();
    }
  } else if (elements && elements->GraphicsInitialised() && (!GLView || GLView->MakeCurrent())) {
    if (nodes) nodes->glSetData();
    elements->glSetData();
  }
  FRunUpdate->SetWaitForUI(frames || RunUpdated || !changes);
  if (!changes) return;
  // The elevations were just sent, or the set's drawing taken from the
  // nodes; nothing moves them before the run, whose updates name every node
  // it writes from its start.
  changes->BaselineCurrent();
  FRunViewChanges = changes;
  elements->SetGLChanges(changes.get());
  FRunUpdate->SetCaptureViews([changes](const std::vector<int32_t>* Written) { changes->Capture(Written); });
}

bool TFrmVeskTD::RunWaitsForViews() const { return !FRunUpdate || FRunUpdate->WaitForUI(); }

void TFrmVeskTD::InvalidateRunView() {
  if (!GLView) return;
  // A large surface on a slow renderer takes long to draw: the run's
  // repaints keep to a share of its time, the next one waiting after the
  // last for that many times as long as it took.
  const auto now = std::chrono::steady_clock::now();
  const auto due = GLView->LastDrawn() + RunViewPaintWait * GLView->LastDrawTime();
  if (now >= due) {
    GLView->Invalidate();
    return;
  }
  if (!FRunViewPaint) {
    FRunViewPaint = new QTimer(this);
    FRunViewPaint->setSingleShot(true);
    connect(FRunViewPaint, &QTimer::timeout, this, [this] { PaintRunView(); });
  }
  if (FRunViewPaint->isActive()) return;
  FRunViewPaint->start(std::chrono::ceil<std::chrono::milliseconds>(due - now));
}

void TFrmVeskTD::RefreshRunSummary() {
  // A repaint put off takes the summary with it; otherwise the view was
  // just invalidated (or is not refreshed), and the summary goes now.
  if (FRunViewPaint && FRunViewPaint->isActive()) {
    FRunSummaryDue = true;
    return;
  }
  FRunSummaryDue = false;
  RefreshResultSummary();
}

void TFrmVeskTD::PaintRunView() {
  if (std::exchange(FRunSummaryDue, false)) RefreshResultSummary();
  if (GLView) GLView->Invalidate();
}

void TFrmVeskTD::EndRunViewChanges() {
  if (!FRunViewChanges) return;
  if (FRunUpdate) FRunUpdate->SetCaptureViews(nullptr);
  TSurfaceDeposition* surface = ModelTD() ? ModelTD()->DepositionSurface() : nullptr;
  TListElementSurface* elements = surface ? surface->Elements() : nullptr;
  if (elements && elements->GLChanges() == FRunViewChanges.get()) {
    // The run has ended. Its own procedure readies the pond planes and
    // sends the elevations; shown its value set, the changes send the last
    // moves and the raised triangles' contour lines first, and the
    // procedure then has nothing more to send. Otherwise the surface goes
    // whole, the contour lines with it.
    const TUpdateGLProc updateGL = FRunUpdate ? FRunUpdate->GetUpdateGL() : nullptr;
    if (GLView && GLView->MakeCurrent()) {
      const bool finished = FRunViewChanges->Finish();
      if (!finished) elements->SetGLChanges(nullptr);
      if (updateGL)
        updateGL();
      else if (!finished)
        elements->glSetDataValIndex(-1);
    }
    elements->SetGLChanges(nullptr);
  }
  FRunViewChanges.reset();
  if (FRunViewPaint) FRunViewPaint->stop();
  // The run's end refreshes the summary.
  FRunSummaryDue = false;
  if (GLView) GLView->Invalidate();
}

void TFrmVeskTD::OpenRunResultStream(bool Manual) {
  TModelDataVeskTD* model = ModelTD();
  if (!Manual || !FileResultTD()->Initialised) {
    if (!model->DepositionSurface()) {
      Session().NewRunFile();
      return;
    }
    FileResultTD()->CreateResultFile(*FileVerifyRun, ProjectBodyParts(), nullptr);
    // Held by what it is from its making, not only by its name.
    TProjectSession::Written(Session().Run().FileLock);
    if (Manual) {
      FileResultTD()->WriteResultsTail();
      FileResultTD()->CloseFile();
    }
    return;
  }
  // A manual run going on in its file: the stored raises back, and the
  // next record numbered after the last one.
  if (!FileResultTD()->ResumeManualRun())
    throw EVesk(QStringLiteral("The deposition results of the result file could not be read: ") +
                FileResultTD()->FileName());
}

// ======== Stopping and ending

void TFrmVeskTD::RequestRunStop() {
  TRunData* runData = RunData();
  if (!runData) return;
  Session().RunStopRequested();
  runData->SetRunMode(runData->ToggleMode());
  SetStatusMessage(runData->RunModeMessage());
}

void TFrmVeskTD::RunEnd() {
  try {
    // The run's own end, held for this step.
    if (FRunUpdate) FRunUpdate->FinaliseHeld();
    EndRunViewChanges();
    TSurfaceDeposition* surface = ModelTD() ? ModelTD()->DepositionSurface() : nullptr;
    TSettingsTDRun* settings = surface ? surface->RunOptions() : nullptr;
    if (settings && settings->Video && settings->Video->Active()) {
      settings->Video->SetIsFinalFrame(true);
      if (GLView) CaptureVideoFrame(GLView->CopyToBitmap());
    }
    if (settings)
      settings->Finalise(
          QFileInfo(Session().Run().Unstored ? Session().Run().OutputName : FileResultTD()->FileName()).completeBaseName());
    SetResultOptions();
    TDFinaliseRun();
    // The last raise is in the summary also when no update came after it
    // (a run of one raise ended on an empty summary).
    RefreshResultSummary();
  } catch (const std::exception& e) {
    Session().RunFailed(ErrorText(e));
  }
  // Why the last raises laid nothing is in no stored raise: keep it for the
  // message below before the run goes.
  const QStringList unstoredNotes = TDRun ? TDRun->UnstoredNotes : QStringList();
  TDRun.reset();
  FRunUpdate.reset();
  FileVerifyRun.reset();
  SetRunning(false);
  const QString error = Session().RunEnded();
  const TProjectSession::TRun& run = Session().Run();
  ShowRunOrStop();
  if (FRunWaitLoop) FRunWaitLoop->quit();
  SetRunModeChecks();
  if (!error.isEmpty()) {
    ShowError(error);
    return;
  }
  // A run that went its way and left no tailings says why, rather than
  // ending on a table of zeros.
  if (run.Started && !run.StopRequested)
    if (const QString nothing = NothingDepositedText(unstoredNotes); !nothing.isEmpty())
      MessageDlg(nothing, mtWarning, {mbOK});
}

QString TFrmVeskTD::NothingDepositedText(const QStringList& RunNotes) const {
  TModelDataVeskTD* model = ModelTD();
  TListRaiseFill* results = DepositionResults();
  if (!model || !results) return QString();
  for (int i = std::max(Session().Run().RaisesBefore, 0); i < results->Count(); ++i)
    if (results->Raise(i)->TotalTonnage() > 0 || results->Raise(i)->TotalVolume() > 0) return QString();
  // The run's own word on a vector that laid nothing names it and says why.
  if (!RunNotes.isEmpty())
    return QStringLiteral("No tailings were deposited in any raise of the run. ") + RunNotes.join(QLatin1Char(' '));
  const TModelDataVeskTD::TDepositionReach reach = model->DepositionReach();
  QString why = TModelDataVeskTD::ReachText(reach);
  if (why.isEmpty())
    why = reach.Runnable == 0
              ? QStringLiteral("No deposition vector is enabled with a material that has a throughput.")
              : QStringLiteral("Deposition vectors start below their highest raise elevations, yet none deposited: "
                               "check the valid elevations of the raise elevations and the materials' throughput.");
  return QStringLiteral("No tailings were deposited in any raise of the run. ") + why;
}

void TFrmVeskTD::TDFinaliseRun() {
  TRunData* runData = RunData();
  const bool automatic = runData && runData->AutomaticRun();
  if (runData) runData->ToggleCancelRun();
  if (automatic) FileResultTD()->SetSaveOption(fsoNone);
  TProjectSession& session = Session();
  // What the run itself changed (vectors, results) is in the result file;
  // changes the user declined to save before the run are in no project
  // file, so they stay marked and closing still asks. So do the results of
  // a run told not to save them.
  SetDataChanged(session.Run().ChangedBefore || session.Run().Unstored);
  // Stored, its file is held and is the data; else the file held before
  // stays.
  if (session.RunFinished()) AddRecentFile(FileResultTD()->FileName());
}

void TFrmVeskTD::WaitForRun() {
  if (RunTaskActive()) {
    // The run's hand-overs, refreshes and end step arrive as events: the
    // loop sleeps until one does, and the end step quits it. A platform
    // that keeps its hand-overs in a queue of its own is asked for them a
    // few times a frame.
    QEventLoop loop;
    FRunWaitLoop = &loop;
    QTimer poll;
    if (!dynamic_cast<TQtPlatform*>(&Platform())) {
      QObject::connect(&poll, &QTimer::timeout, &loop, [] { Platform().ProcessMessages(); });
      poll.start(5);
    }
    if (RunTaskActive()) loop.exec();
    FRunWaitLoop = nullptr;
  }
  RunPool->Wait();
}

QString TFrmVeskTD::RunFolder() const {
  // The folder of the project (or result) file open; none for a new project.
  const QString data = FSession ? FSession->DataFile() : QString();
  return data.isEmpty() ? QString() : QFileInfo(data).absolutePath();
}

void TFrmVeskTD::SetRunning(bool Value) {
  if (Value == Running()) return;
  TFrmSurface::SetRunning(Value);
  if (Value) {
    FRunKeys = std::make_unique<TRunKeys>(this);
    qApp->installEventFilter(FRunKeys.get());
  } else {
    FRunKeys.reset();
  }
  ShowRunOrStop();
  if (ActiveModule() != ModuleDeposition) return;
  if (Value && actViewDTM && !actViewDTM->isChecked()) actViewDTMExecute();
}

void TFrmVeskTD::SetWorking(bool Value) {
  TFrmSurface::SetWorking(Value);
  // A command ending inside a file operation leaves the run actions off
  // until the file operation ends too.
  SetRunActionsEnabled(!GetWorking() && !FileOperation());
}

void TFrmVeskTD::SetRunActionsEnabled(bool Idle) {
  const bool idle = Idle;
  if (actRun) actRun->setEnabled(idle);
  // Stop can do something only while a run goes, or while a press that
  // began on it then is under way.
  if (actRunStop) actRunStop->setEnabled(Running() || RunTaskActive() || FRunOrStopDue);
  if (actTDResults) actTDResults->setEnabled(idle || Running());
  for (const QString& name : {QStringLiteral("actGenerateEmbankments"), QStringLiteral("actMergeEmbankments")})
    if (QAction* action = Action(name)) action->setEnabled(idle);
  if (actVerify) actVerify->setEnabled(idle);
  if (actVerifyAllData) actVerifyAllData->setEnabled(idle);
  for (QAction* mode : {actRunSetManual, actRunSetManualLift, actRunSetAutomatic, actRunSetAutomaticLift})
    if (mode) mode->setEnabled(idle);
  SetTDActionsEnabled(idle);
}

// ======== Run images and video frames

void TFrmVeskTD::CaptureRunFrame() {
  TSurfaceDeposition* surface = ModelTD() ? ModelTD()->DepositionSurface() : nullptr;
  TSettingsTDRun* settings = surface ? surface->RunOptions() : nullptr;
  if (!settings || !GLView) return;
  const bool images = settings->Image && settings->Image->Active();
  const bool video = settings->Video && settings->Video->Active();
  if (!images && !video) return;
  // The window's waiting drawing made before the frame is read (only then:
  // at a run's start it would recompose the window for nothing).
  Platform().ProcessMessages();
  const QImage frame = GLView->CopyToBitmap();
  SaveRunImage(frame);
  CaptureVideoFrame(frame);
}

void TFrmVeskTD::SaveRunImage(const QImage& Frame) {
  TSettingsTDRun* settings = ModelTD()->DepositionSurface()->RunOptions();
  if (!settings->Image || !settings->Image->Active()) return;
  const QString fileName = settings->ImageFileName();
  if (!Frame.save(fileName, "JPG"))
    throw EVesk(QStringLiteral("The run image could not be written: ") + fileName);
  ++settings->RunIteration;
}

void TFrmVeskTD::CaptureVideoFrame(const QImage& Frame) {
  TSettingsTDRun* settings = ModelTD()->DepositionSurface()->RunOptions();
  if (!settings->Video || !settings->Video->Active() || !settings->Video->Video) return;
  settings->Video->Video->AddImage(Frame, 0);
}

// ======== Results from the existing run

void TFrmVeskTD::RunFillResults() {
  TSurfaceDeposition* surface = ModelTD() ? ModelTD()->DepositionSurface() : nullptr;
  if (!surface) return;
  surface->RunFill();
  if (actTDResults && actTDResults->isChecked()) RefreshDataGrid();
  RefreshResultSummary();
  BindStageCapacity();
  if (actViewResults && actViewResults->isChecked() && GLView) GLView->Invalidate();
}
