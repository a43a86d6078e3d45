// The result-file commands of the main window and the result display: open,
// load, save, reset and clear result files; the raise chosen in the raise
// box laid over the deposition surface; the terrain and stage-capacity view
// switches; the detail, pond and video windows over the results.
#include <cstdio>

#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>

#include "app/FrmVeskTD.h"
#include "app/ui/TDEnvironmentSettings.h"
#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/Undo.h"
#include "core/Platform.h"
#include "core/Video.h"
#include "core/VideoFactory.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/ui/FmeResultSummaryVeskTD.h"
#include "deposition/run/ui/FrmDepositionResults.h"
#include "forms/surface/FrmPondVolElev.h"
#include "render/GLRender2D.h"
#include "render/GLRenderArray.h"
#include "render/GLRenderSphere.h"
#include "views/GLRenderSC.h"
#include "views/View.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace {

const QString ResultFilter = QStringLiteral("Vesk TD Result File|*.res|All Files|*.*");
const QString MsgNotResultFile = QStringLiteral("The selected file is not a valid result file: ");
const QString MsgNoSurfaceModel = QStringLiteral("An Surface Model is required.");
const QString MsgNoResults = QStringLiteral("There are no results.");
const QString MsgNoPond = QStringLiteral("There is no deposition pond");

// The file-operation state for the length of a command.
class TFileOperation {
 public:
  explicit TFileOperation(TFrmData& AForm) : FForm(AForm) { FForm.SetFileOperation(true); }
  ~TFileOperation() { FForm.SetFileOperation(false); }

 private:
  TFrmData& FForm;
};

// The volume-elevation window of the result ponds. It holds its own list of
// the ponds (the planes are shared), which it lets go only after its graph
// and grid did.
class TFrmVolElevPonds : public TFrmVolElev {
 public:
  TFrmVolElevPonds(std::function<void()> AOnDataChanged, QWidget* AOwner)
      : TFrmVolElev(std::move(AOnDataChanged), AOwner) {}
  ~TFrmVolElevPonds() override { SetPonds(nullptr); }

  void SetPonds(std::shared_ptr<TListSurfacePlaneVol> Value) {
    if (GLView) GLView->MakeCurrent();
    SetDataArray(Value.get());
    FPonds = std::move(Value);
  }
  TListSurfacePlaneVol* Ponds() const { return FPonds.get(); }

 private:
  std::shared_ptr<TListSurfacePlaneVol> FPonds;
};

}  // namespace

// ======== Actions

void TFrmVeskTD::CreateResultCommands() {
  const auto make = [this](const QString& Name, const QString& Caption, const QString& Hint = QString()) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setToolTip(Hint.isEmpty() ? Caption : Hint);
    action->setStatusTip(Hint);
    return action;
  };
  actTDOpenResultFile = make(QStringLiteral("actTDOpenResultFile"), QStringLiteral("Open Deposition Result File"),
                             QStringLiteral("Open Result File"));
  actTDOpenResultFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+O")));
  actTDLoadResults = make(QStringLiteral("actTDLoadResults"), QStringLiteral("Load Deposition Results"),
                          QStringLiteral("Load Results"));
  actTDSaveResultFile = make(QStringLiteral("actTDSaveResultFile"), QStringLiteral("Save Deposition Result File"),
                             QStringLiteral("Save Result File"));
  actTDResetResultFile = make(QStringLiteral("actTDResetResultFile"), QStringLiteral("Reset Deposition Result File"));
  actTDResetResultFile->setEnabled(false);
  actTDClearResults = make(QStringLiteral("actTDClearResults"), QStringLiteral("Clear Deposition Results"));
  actTDClearResults->setEnabled(false);
  actTDResults = make(QStringLiteral("actTDResults"), QStringLiteral("Deposition Results"),
                      QStringLiteral("Activate Deposition Results"));
  actTDResults->setCheckable(true);
  actViewDTM = make(QStringLiteral("actViewDTM"), QStringLiteral("DTM"), QStringLiteral("View Terrain"));
  actViewResults = make(QStringLiteral("actViewResults"), QStringLiteral("Results"),
                        QStringLiteral("View Deposition Results"));
  actViewResults->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
  agResultView = new QActionGroup(this);
  for (QAction* view : {actViewDTM, actViewResults}) {
    view->setCheckable(true);
    agResultView->addAction(view);
  }
  actViewDTM->setChecked(true);
  actViewDTMAdd = make(QStringLiteral("actViewDTMAdd"), QStringLiteral("DTM Add"));
  actTDResultDetail = make(QStringLiteral("actTDResultDetail"), QStringLiteral("Result Detail"));
  actTDResultDetail->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
  actTDVideo = make(QStringLiteral("actTDVideo"), QStringLiteral("Video"),
                    QStringLiteral("Generate a Tailings Deposition Video"));
  actTDVideo->setEnabled(false);
  actTDPondView = make(QStringLiteral("actTDPondView"), QStringLiteral("View Active Pond"));
  actTDPondView->setEnabled(false);
  mnuPonds = new QMenu(QStringLiteral("Ponds"), this);
  mnuPonds->setObjectName(QStringLiteral("mnuPonds"));
  mnuPonds->addAction(actTDPondView);
  connect(mnuPonds, &QMenu::aboutToShow, this, [this] { UpdatePondViewAction(); });

  // The raise and result-material boxes, empty and disabled until results
  // come.
  tbResults = new QToolBar(QStringLiteral("Results"), this);
  tbResults->setObjectName(QStringLiteral("tbResults"));
  cbxRaise = new QComboBox(tbResults);
  cbxRaise->setObjectName(QStringLiteral("cbxRaise"));
  cbxRaise->setMinimumContentsLength(6);
  cbxRaise->setEnabled(false);
  cbxResultMaterial = new QComboBox(tbResults);
  cbxResultMaterial->setObjectName(QStringLiteral("cbxResultMaterial"));
  cbxResultMaterial->setMinimumContentsLength(12);
  cbxResultMaterial->setEnabled(false);
  tbResults->addAction(actViewDTM);
  tbResults->addAction(actViewResults);
  tbResults->addSeparator();
  tbResults->addWidget(cbxRaise);
  tbResults->addWidget(cbxResultMaterial);
  tbResults->addAction(actTDResultDetail);
  addToolBar(tbResults);

  mnuResults = new QMenu(QStringLiteral("Results"), this);
  mnuResults->setObjectName(QStringLiteral("mnuResults"));
  for (QAction* action : {actTDOpenResultFile, actTDLoadResults, actTDSaveResultFile, actTDResetResultFile,
                          actTDClearResults})
    mnuResults->addAction(action);
  mnuResults->addSeparator();
  for (QAction* action : {actTDResults, actViewDTM, actViewResults, actTDResultDetail, actTDVideo})
    mnuResults->addAction(action);

  const auto act = [this](QAction* Action, std::function<void()> Command) {
    connect(Action, &QAction::triggered, this, [Command] { RunCommand(Command); });
  };
  act(actTDOpenResultFile, [this] { actTDOpenResultFileExecute(); });
  act(actTDLoadResults, [this] { actTDLoadResultsExecute(); });
  act(actTDSaveResultFile, [this] { actTDSaveResultFileExecute(); });
  act(actTDResetResultFile, [this] { actTDResetResultFileExecute(); });
  act(actTDClearResults, [this] { actTDClearResultsExecute(); });
  act(actTDResults, [this] { actTDResultsExecute(); });
  act(actViewDTM, [this] { actViewDTMExecute(); });
  act(actViewResults, [this] { actViewResultsExecute(); });
  act(actViewDTMAdd, [this] { actViewDTMAddExecute(); });
  act(actTDResultDetail, [this] { actTDResultDetailExecute(); });
  act(actTDVideo, [this] { actTDVideoExecute(); });
  act(actTDPondView, [this] { actTDPondViewExecute(); });
  // The data grid's pop-up: the raise of the row, on the results page.
  if (pmDataGrid) {
    QAction* load = pmDataGrid->addAction(QStringLiteral("Load Raise Surface"));
    load->setObjectName(QStringLiteral("mnuPMLoadLiftSurface"));
    connect(load, &QAction::triggered, this, [this] { RunCommand([this] { mnuPMLoadLiftSurfaceClick(); }); });
    connect(pmDataGrid, &QMenu::aboutToShow, load, [this, load] { load->setVisible(actTDResults->isChecked()); });
  }
  connect(cbxRaise, &QComboBox::activated, this, [this] { RunCommand([this] { cbxRaiseChange(); }); });
  connect(cbxResultMaterial, &QComboBox::activated, this,
          [this] { RunCommand([this] { cbxResultMaterialChange(); }); });
}

TListRaiseFill* TFrmVeskTD::DepositionResults() const {
  TSurfaceDeposition* surface = ModelTD() ? ModelTD()->DepositionSurface() : nullptr;
  return surface ? surface->DepositionResults.get() : nullptr;
}

// ======== Opening a result file

bool TFrmVeskTD::OpenResultFile(const QString& FileName) {
  HideVerifyResults();
  if (ActiveModule() != ModuleDeposition) SetActiveModule(ModuleDeposition);
  QString why;
  TProjectSession::TLockPtr lock = Session().Claim(FileName, why);
  if (!lock) {
    if (!why.isEmpty()) MessageDlg(why, mtError, {mbOK}, mbOK);
    return false;
  }
  {
    TFormWorking working(*this);
    // Read into a fresh document and taken over only when all of it was
    // read: a damaged file leaves the open project, its results and its
    // result file as they were.
    bool read = false;
    QString error;
    try {
      read = ReadFresh(FileName, true);
    } catch (const std::exception& e) {
      error = ErrorText(e);
    }
    if (!read) {
      if (!error.isEmpty()) ShowError(error);
      return false;
    }
    Session().ResultFileOpened(FileName, std::move(lock));
    AddRecentFile(FileName);
  }
  SetResultOptions();
  ShowRaise(cbxRaise->currentIndex() - 1, GetUpdateUI(false, nullptr));
  actTDResults->setChecked(true);
  actTDResultsExecute();
  if (AutoShowResultView() && RunData() && RunData()->RunMode() != drmManual) actViewResultsExecute();
  return true;
}

void TFrmVeskTD::DetachDocument() {
  // Nothing that draws, lists or undoes may point into the document while
  // it is emptied and read again.
  ClearData();
  SetDataArray(nullptr);
  if (UndoRedo) UndoRedo->Clear();
  CloseResultSummary();
  const std::vector<QPointer<QWidget>> windows = Windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto* detail = dynamic_cast<TFrmDepositionResults*>(it->data())) detail->close();
  if (auto* ponds = static_cast<TFrmVolElevPonds*>(PondVolumeElevationWindow())) ponds->SetPonds(nullptr);
  if (actTDPondView) actTDPondView->setEnabled(false);
  if (!GLView) return;
  GLView->MakeCurrent();
  GLView->SetMouseAction(nullptr);
  if (RDDTM) {
    RDDTM->RemoveAllData();
    RDDTM->SetGLInterval({});
  }
  // The 2D and stage-capacity graphs let go in ResetViews, which the
  // project read calls next.
}

bool TFrmVeskTD::ShowResultSummaryOnRun() const {
  return EnvironmentOptionsTD() ? EnvironmentOptionsTD()->ShowResultSummaryOnRun : TTDEnvironmentSettings().ShowResultSummaryOnRun;
}

bool TFrmVeskTD::AutoShowResultView() const {
  return EnvironmentOptionsTD() ? EnvironmentOptionsTD()->AutoShowResultView : TTDEnvironmentSettings().AutoShowResultView;
}

void TFrmVeskTD::actTDOpenResultFileExecute() {
  TFileOperation operation(*this);
  TFileDialogParams params;
  params.Filter = ResultFilter;
  QStringList files;
  if (!Platform().OpenDialog(params, files) || files.isEmpty()) return;
  const QString fileName = files.first();
  if (!QuerySaveChanges(QStringLiteral("The data have changed; do you want to save the data prior to opening the result file?")))
    return;
  if (!FileVerifier->Verify(QStringLiteral("Vesk Result File"), fileName)) {
    MessageDlg(MsgNotResultFile + fileName, mtError, {mbOK}, mbOK);
    return;
  }
  OpenResultFile(fileName);
}

bool TFrmVeskTD::LoadResults(const QString& FileName) {
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  if (!surface) {
    MessageDlg(MsgNoSurfaceModel, mtError, {mbOK}, mbOK);
    return false;
  }
  if (!FileVerifier->Verify(QStringLiteral("Vesk Result File"), FileName)) {
    MessageDlg(MsgNotResultFile + FileName, mtError, {mbOK}, mbOK);
    return false;
  }
  QString why;
  TProjectSession::TLockPtr lock = Session().Claim(FileName, why);
  if (!lock) {
    if (!why.isEmpty()) MessageDlg(why, mtError, {mbOK}, mbOK);
    return false;
  }
  if (GLView) GLView->MakeCurrent();
  // The results held so far go first, the terrain back on the ground they
  // were deposited on: the raises read are laid over that ground.
  if (surface->HasDepositionResults()) {
    ModelTD()->ClearDepositionResults();
    surface->glSetData();
  }
  ClearResultControls();
  Session().LetGoOfResultFile();
  const bool read = FileResultTD()->LoadResults(FileName);
  if (read) {
    // The results come back as the result file opened on its own shows
    // them: its raises listed and the last one shown with its legend and
    // summary. The project stays the data file.
    Session().ResultsLoaded(FileName, std::move(lock));
    surface->BindRunValueArray();
    SetResultOptions();
    ShowRaise(cbxRaise->currentIndex() - 1, GetUpdateUI(false, nullptr));
    SetGLInterval();
    ResultSummaryInitialise();
  }
  if (actTDResults->isChecked()) RefreshDataGrid();
  actViewResults->setChecked(true);
  actViewResultsExecute();
  if (!read) ShowError(QStringLiteral("The result file could not be read: ") + FileName);
  return read;
}

void TFrmVeskTD::actTDLoadResultsExecute() {
  TFileOperation operation(*this);
  struct TUpdate {
    TFrmVeskTD* Form;
    ~TUpdate() { Form->SetResultActionsEnabled(); }
  } update{this};
  if (!ModelTD()->DepositionSurface()) {
    MessageDlg(MsgNoSurfaceModel, mtError, {mbOK}, mbOK);
    return;
  }
  TFileDialogParams params;
  params.Filter = ResultFilter;
  QStringList files;
  if (!Platform().OpenDialog(params, files) || files.isEmpty()) return;
  LoadResults(files.first());
}

// ======== Saving, resetting and clearing

bool TFrmVeskTD::SaveResultFile(const QString& FileName) {
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  if (!surface || !surface->HasDepositionResults()) {
    MessageDlg(MsgNoResults, mtInformation, {mbOK}, mbOK);
    return false;
  }
  // Not over a file another window holds; nor opened by one while it is
  // written.
  QString why;
  const TProjectSession::TLockPtr lock = Session().Claim(FileName, why, fuWrite);
  if (!lock) {
    if (!why.isEmpty()) MessageDlg(why, mtError, {mbOK}, mbOK);
    return false;
  }
  // Written beside the target and put in its place only when complete, so a
  // failed save leaves the file that was there.
  auto file = TFileResult::Create<TFileResultVeskTD>(ModelTD());
  try {
    SaveFileReplacing(FileName, [&](const QString& TempName) {
      file->SetFileName(TempName);
      file->CreateResultFile(*FileVerifier, ProjectBodyParts(), GetUpdateUI(false, nullptr));
      file->WriteResultsTail();
      file->CloseFile();
    });
  } catch (const std::exception& e) {
    DataFileStream.reset();
    ShowError(ErrorText(e));
    return false;
  }
  // A new file in the old one's place is held as the old one was.
  TProjectSession::Written(lock);
  // Written over the result file the window holds: the window wrote it, and
  // the raise box lists what it holds now.
  Session().ResultFileWritten(FileName);
  return true;
}

void TFrmVeskTD::actTDSaveResultFileExecute() {
  TFileOperation operation(*this);
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  if (!surface || !surface->HasDepositionResults()) {
    MessageDlg(MsgNoResults, mtInformation, {mbOK}, mbOK);
    return;
  }
  TFileDialogParams params;
  params.Filter = ResultFilter;
  params.DefaultExt = QStringLiteral("res");
  QString fileName;
  if (!Platform().SaveDialog(params, fileName)) return;
  FLastSaveFileName = fileName;
  SaveResultFile(fileName);
}

void TFrmVeskTD::actTDResetResultFileExecute() {
  ClearResultControls();
  // The results stay; no file is named for them, and the project file is
  // the data again.
  Session().LetGoOfResultFile();
}

void TFrmVeskTD::actTDClearResultsExecute() {
  TFileOperation operation(*this);
  actTDResetResultFileExecute();
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  const int runValues =
      surface && surface->HasPreRunElevations() ? surface->DepositionResults->SurfaceValueIndex : -1;
  ModelTD()->ClearDepositionResults();
  // The surface went back to its ground without undo: no edit made before
  // can be taken back over it (the undo history ends, as at a run's start).
  EndUndoHistory(UndoEndedByClearText);
  if (surface && (!GLView || GLView->MakeCurrent())) {
    // The terrain is back on its ground, shaded by elevation: the value set
    // of the results cleared is no longer what it shows, nor its legend.
    if (runValues >= 0 && surface->Nodes() && surface->Nodes()->ValueIndex() == runValues) {
      surface->Nodes()->SetValueIndex(-1);
      if (surface->Elements()) surface->Elements()->SetValueIndex(-1);
    }
    surface->glSetData();
    SetGLInterval();
  }
  if (GLView) GLView->Invalidate();
  ClearResultControls();
  if (actTDResults->isChecked()) RefreshDataGrid();
  RefreshResultSummary();
  BindStageCapacity();
  // Newest first: closing one takes it out of the list.
  const std::vector<QPointer<QWidget>> windows = Windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto* detail = dynamic_cast<TFrmDepositionResults*>(it->data())) detail->close();
  SetResultActionsEnabled();
}

void TFrmVeskTD::ClearResultControls() {
  cbxResultMaterial->clear();
  cbxResultMaterial->setEnabled(false);
  actTDVideo->setEnabled(false);
  actTDClearResults->setEnabled(false);
}

void TFrmVeskTD::SetResultActionsEnabled() {
  TSurfaceDeposition* surface = ModelTD() ? ModelTD()->DepositionSurface() : nullptr;
  actTDClearResults->setEnabled(surface && surface->HasDepositionResults());
  const QString held = Session().ResultFile();
  actTDResetResultFile->setEnabled(!held.isEmpty() && QFileInfo::exists(held));
}

// ======== The raise shown

void TFrmVeskTD::ShowHeldRaises() {
  if (!cbxRaise) return;
  const QString held = Session().ResultFile();
  QStringList strings;
  if (!held.isEmpty() && QFileInfo::exists(held)) FileResultTD()->GetResultStrings(strings);
  cbxRaise->clear();
  // Each entry carries the result it names: "0" the ground, each other
  // the raise its record holds (a run that kept earlier results stores
  // only the raises it added; a write interval stores every so many).
  for (const QString& entry : strings) {
    bool ok = false;
    const int raise = entry.toInt(&ok);
    cbxRaise->addItem(entry, ok && raise >= 1 ? raise - 1 : -1);
  }
  if (strings.isEmpty()) {
    actTDVideo->setEnabled(false);
    cbxRaise->setEnabled(false);
    return;
  }
  cbxRaise->setCurrentIndex(strings.size() - 1);
  actTDVideo->setEnabled(strings.size() > 1);
  cbxRaise->setEnabled(strings.size() > 1);
}

void TFrmVeskTD::SetResultOptions() {
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  TArrayMaterial* materials = ModelTD()->Materials.get();
  cbxResultMaterial->clear();
  if (materials) {
    QStringList names;
    materials->SetStrings(&names);
    cbxResultMaterial->addItems(names);
    cbxResultMaterial->setCurrentIndex(std::clamp(materials->ResultActiveIndex + 1, 0, materials->Count()));
  }
  cbxResultMaterial->setEnabled(surface && surface->HasDepositionResults() && materials && materials->Count() > 1);
  SetResultActionsEnabled();
  BindStageCapacity();
}

void TFrmVeskTD::ShowRaise(int Raise, const IUpdateUIPtr& UpdateUI) {
  TFormWorking working(*this);
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  TListRaiseFill* results = DepositionResults();
  if (!surface || !results) return;
  if (GLView) GLView->MakeCurrent();
  cbxRaise->setEnabled(false);
  actTDVideo->setEnabled(false);
  struct TClose {
    IUpdateUIPtr Update;
    ~TClose() {
      if (Update) Update->Finalise();
    }
  } close{UpdateUI};
  if (Raise == -1) {
    if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Loading Base Surface..."));
    results->SetActivePonds(nullptr);
    surface->SetPreRunElevations();
    surface->glSetData();
  } else {
    FileResultTD()->IndexDataRead(Raise + 1, UpdateUI);
  }
  results->SetRaiseIndex(ResultIndexOfEntry(Raise + 1));
  // An open pond window follows the raise shown.
  if (FFrmVolElev && FFrmVolElev->isVisible()) ShowPondVolumeElevation(results->ActivePonds());
  UpdatePondViewAction();
  RefreshResultSummary();
  actTDVideo->setEnabled(cbxRaise->count() > 1);
  cbxRaise->setEnabled(cbxRaise->count() > 1);
  if (cbxRaise->isEnabled() && cbxRaise->isVisible()) cbxRaise->setFocus();
  if (actTDResults->isChecked()) RefreshDataGrid();
  if (GLView) GLView->Invalidate();
}

void TFrmVeskTD::cbxRaiseChange() {
  if (!ResultFileInStep()) return;
  ShowRaise(cbxRaise->currentIndex() - 1, GetUpdateUI(false, nullptr));
}

bool TFrmVeskTD::ResultFileInStep() {
  TProjectSession& session = Session();
  const QString name = session.ResultFile();
  if (name.isEmpty() || !FileResultTD() || !FileResultTD()->ChangedOnDisk()) return true;
  // Its raises are no longer those the window lists: none of them is read
  // as the window's own.
  const bool again =
      MessageDlg(QStringLiteral("The result file \"%1\" was changed on disk since it was read. Do you want to read it "
                                "again? No lets go of it: the results shown stay, with no file named for them.")
                     .arg(ExtractFileName(name)),
                 mtWarning, {mbYes, mbNo}, mbYes) == mrYes;
  if (!again) {
    actTDResetResultFileExecute();
    return false;
  }
  if (session.Results() == TProjectSession::rsOpened) {
    // The project came from the file: it is read again whole.
    if (QuerySaveChanges(AskSaveBeforeOpenText))
      OpenResultFile(name);
    else
      actTDResetResultFileExecute();
    return false;
  }
  // Its raises read into the project again, while they are this project's.
  const std::optional<bool> same = IsResultFileOfTheProject(name);
  if (same && *same) {
    LoadResults(name);
    return false;
  }
  MessageDlg(QStringLiteral("The result file \"%1\" now holds another project's results. The window lets go of it.")
                 .arg(ExtractFileName(name)),
             mtInformation, {mbOK}, mbOK);
  actTDResetResultFileExecute();
  return false;
}

void TFrmVeskTD::cbxResultMaterialChange() {
  TFormWorking working(*this);
  if (TArrayMaterial* materials = ModelTD()->Materials.get()) materials->ResultActiveIndex = cbxResultMaterial->currentIndex() - 1;
  RefreshDataGrid();
}

int TFrmVeskTD::ResultIndexOfEntry(int Entry) const {
  if (Entry <= 0 || Entry >= cbxRaise->count()) return -1;
  return cbxRaise->itemData(Entry).toInt();
}

int TFrmVeskTD::ResultFileDTMLiftIndex(int LiftNo) const {
  for (int i = 1; i < cbxRaise->count(); ++i)
    if (cbxRaise->itemData(i).toInt() == LiftNo - 1) return i;
  return LiftNo == 0 && cbxRaise->count() > 0 ? 0 : -1;
}

void TFrmVeskTD::mnuPMLoadLiftSurfaceClick() {
  if (!actTDResults->isChecked() || !ResultFileInStep()) return;
  TRaiseFill* raise = GetActiveRaiseFill();
  if (!raise) return;
  const int position = ResultFileDTMLiftIndex(DepositionResults()->IndexOf(raise) + 1);
  if (position == -1) return;
  cbxRaise->setCurrentIndex(position);
  ShowRaise(position - 1, GetUpdateUI(false, nullptr));
}

TRaiseFill* TFrmVeskTD::GetActiveRaiseFill() const {
  if (!actTDResults->isChecked()) return nullptr;
  TListRaiseFill* results = DepositionResults();
  const int index = ActiveIndex();
  return results && index >= 0 && index < results->Count() ? results->Raise(index) : nullptr;
}

// ======== Pages and views

void TFrmVeskTD::actTDResultsExecute() {
  AddActiveListUndo();
  SetDataArray(nullptr);
  SetDataList(DepositionResults());
}

void TFrmVeskTD::actViewDTMExecute() {
  actViewDTM->setChecked(true);
  if (QAction* summary = Action(QStringLiteral("actResultSummaryView"))) summary->setEnabled(true);
  if (RDStageCapacity) RDStageCapacity->CancelAction();
  if (FmeResultSummary() && ResultSummaryVisible()) FmeResultSummary()->show();
  if (GLView) {
    GLView->SetMouseAction(nullptr);
    SetViewActionsEnabled(true);
    GLView->SetRenderData(RDView);
  }
}

void TFrmVeskTD::actViewResultsExecute() {
  actViewResults->setChecked(true);
  if (QAction* summary = Action(QStringLiteral("actResultSummaryView"))) summary->setEnabled(false);
  if (FmeResultSummary()) FmeResultSummary()->hide();
  if (RDView) RDView->CancelAction();
  if (!GLView) return;
  GLView->SetMouseAction(nullptr);
  SetViewActionsEnabled(false);
  if (!RDStageCapacity) BindStageCapacity();
  // Shown first, so that the axes' texts are thinned for the view's size.
  GLView->SetRenderData(RDStageCapacity);
  BindStageCapacity();
  if (pcData && tsData) pcData->setCurrentWidget(tsData);
}

void TFrmVeskTD::actViewDTMAddExecute() {
  actViewDTMExecute();
  actGraphAdd->trigger();
}

bool TFrmVeskTD::ResultSummaryVisible() { return !actViewDTM || actViewDTM->isChecked(); }

TFmeResultSummary* TFrmVeskTD::CreateResultSummary() {
  if (ActiveModule() == ModuleDeposition) return new TFmeResultSummaryVeskTD(DepositionResults(), GLView);
  return TFrmSurface::CreateResultSummary();
}

// ======== Windows over the results

void TFrmVeskTD::actTDResultDetailExecute() {
  ShowDepositionResultDetail(
      DepositionResults(), this, [this](TFrmDepositionResults* Form) { AddWindow(Form); },
      [this](TFrmDepositionResults* Form) { RemoveWindow(Form); });
}

void TFrmVeskTD::actTDVideoExecute() {
  TSurfaceDeposition* surface = ModelTD()->DepositionSurface();
  if (!surface || !surface->HasDepositionResults() || !ResultFileInStep()) return;
  TFormWorking working(*this);
  QStringList strings;
  for (int i = 0; i < cbxRaise->count(); ++i) strings << cbxRaise->itemText(i);
  std::unique_ptr<TVideoParamsIndex> params = TVideo::GetVideoParams(strings);
  if (!params) return;
  // Frames of an empty view are no video.
  FrameModelWhenNotShown();
  TStartEndIndex index = params->Index;
  index.StartIndex -= 1;
  index.EndIndex -= 1;
  std::unique_ptr<TVideo> video = TVideoFactory::GetVideo(params.get());
  video->Generate(
      index,
      [this](int Index) {
        ShowRaise(Index, nullptr);
        GLView->repaint();
        return GLView->CopyToBitmap();
      },
      GetUpdateUI(false, nullptr));
  const QString fileName = video->GetFileName();
  if (!fileName.isEmpty()) video->Save(fileName);
  ShowRaise(cbxRaise->currentIndex() - 1, GetUpdateUI(false, nullptr));
}

void TFrmVeskTD::actTDPondViewExecute() {
  TListRaiseFill* results = DepositionResults();
  TListSurfacePlaneVol* ponds = results ? results->ActivePonds() : nullptr;
  if (!ponds || ponds->Count() == 0) {
    MessageDlg(MsgNoPond, mtWarning, {mbOK}, mbOK);
    return;
  }
  ShowPondVolumeElevation(ponds);
}

void TFrmVeskTD::ShowPondVolumeElevation(TListSurfacePlaneVol* Ponds) {
  if (!Ponds) {
    if (auto* window = static_cast<TFrmVolElevPonds*>(PondVolumeElevationWindow())) window->SetPonds(nullptr);
    return;
  }
  auto list = std::make_shared<TListSurfacePlaneVol>(Ponds->ColoursPlane);
  for (int i = 0; i < Ponds->Count(); ++i) list->Add(Ponds->Plane(i));
  list->SetActiveIndex(std::clamp(Ponds->GetActiveIndex(), 0, std::max(0, Ponds->Count() - 1)));
  auto* window = static_cast<TFrmVolElevPonds*>(PondVolumeElevationWindow());
  if (!window) {
    window = TFrmData::Create<TFrmVolElevPonds>(
        [this] {
          if (GLView) GLView->Invalidate();
        },
        this);
    window->setWindowFlag(Qt::Window);
    FFrmVolElev = window;
  }
  window->SetPonds(std::move(list));
  window->show();
  window->raise();
}

void TFrmVeskTD::UpdatePondViewAction() {
  TListRaiseFill* results = DepositionResults();
  TListSurfacePlaneVol* ponds = results ? results->ActivePonds() : nullptr;
  actTDPondView->setEnabled(ponds && ponds->HasVolElevCurve() && !GetWorking());
}

TFrmVolElev* TFrmVeskTD::PondVolumeElevationWindow() const { return static_cast<TFrmVolElev*>(FFrmVolElev.data()); }

// The 2D graph's data: the active side slope or beach profile of its page.
std::shared_ptr<IRender> TFrmVeskTD::Graph2DData() const {
  TModelDataVeskTD* model = ModelTD();
  if (!model) return nullptr;
  // The lists belong to their arrays: the graph only points at them.
  const auto unowned = [](IListDataEdit* List) -> std::shared_ptr<IRender> {
    auto* render = dynamic_cast<IRender*>(List);
    return render ? std::shared_ptr<IRender>(std::shared_ptr<IRender>(), render) : nullptr;
  };
  if (auto* page = findChild<QAction*>(QStringLiteral("actVectorSlopes")); page && page->isChecked())
    return model->SideSlopes && model->SideSlopes->Count() > 0 ? unowned(model->SideSlopes->GetActiveDataList())
                                                               : nullptr;
  if (auto* page = findChild<QAction*>(QStringLiteral("actBeachProfiles")); page && page->isChecked())
    return model->Profiles && model->Profiles->Count() > 0 ? unowned(model->Profiles->GetActiveDataList()) : nullptr;
  return nullptr;
}


IStageCapacityData* TFrmVeskTD::StageCapacityData() const { return DepositionResults(); }
