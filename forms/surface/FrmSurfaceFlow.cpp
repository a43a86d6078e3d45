// The "Dam Breach" module of the surface editor: the flow model's actions,
// its data pages and their side panels, settings, initial values,
// verification, the run on the form's pool, flow result files, results by
// index and their video.
//
// A run is one task (RunSurfaceTaskWork): the model's surface is marked
// working, so its edits refuse the UI thread while the worker reads it, and
// the form works (commands and grid edits rest; Run stays the stop button).
// While the worker steps, the UI thread reads nothing of the flow nodes:
// the refresh draws the water surface the model hands over, and the
// summary and the grid's flow columns follow when the run ends.
#include <QComboBox>
#include <QActionGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/Video.h"
#include "core/VideoFactory.h"
#include "core/ui/FmeIndexResult.h"
#include "core/ui/FmeResultSummary.h"
#include "core/ui/VirtualStringGrid.h"
#include "exchange/ProjectionDatabase.h"
#include "flow/FileResultNM.h"
#include "flow/ListFVSW.h"
#include "flow/ui/DlgFDInitialCondition.h"
#include "flow/ui/DlgNMDRunComplete.h"
#include "flow/ui/DlgOptionsFD.h"
#include "flow/ui/DlgSWBoundaryType.h"
#include "flow/ui/FmeSWBoundary.h"
#include "flow/ui/FmeSWFriction.h"
#include "forms/surface/FlowNodeGrid.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "geometry/DataNavigate.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "views/FrmVerifyResults.h"
#include "views/View.h"

using FrmSurfaceHelpers::TWorking;

namespace {

const QStringList FlowNames = {"actSWAddModel", "actSWSetValueIndex", "actSWInitialCondition", "actSWSettings",
                               "actSWSetHInit", "actSWRun", "actSWAreaFriction", "actSWBoundary",
                               "actSWBoundaryLine", "actSWVerify", "actSWResults", "actFDVideo",
                               "actSWResultFileOpen"};
const QString FlowResultFilter = QStringLiteral("Vesk FD Result File|*.vskcfd|All Files|*.*|");

// The file-operation state for the length of a command.
struct TFileOperation {
  explicit TFileOperation(TFrmSurface& AForm) : Form(AForm) { Form.SetFileOperation(true); }
  ~TFileOperation() { Form.SetFileOperation(false); }
  TFrmSurface& Form;
};

}  // namespace

// ======== Construction

void TFrmSurface::CreateFlowCommands() {
  // The run's end-of-run question and the boundary type of a new boundary
  // list are asked by the flow model through these dialogs.
  InstallRunCompleteDialog();
  InstallBoundaryTypeDialog();
  for (const QString& name : FlowNames) FUnbuilt.remove(name);
  // The File menu's flow result open shows in every module, and so does the
  // open button's drop-down that offers it beside the open command.
  Action("actSWResultFileOpen")->setVisible(true);
  pmOpen = new QMenu(this);
  pmOpen->setObjectName("pmOpen");
  pmOpen->addAction(QStringLiteral("&Open..."), actFileOpen, &QAction::trigger);
  pmOpen->addAction(Action("actSWResultFileOpen"));
  btnOpen = qobject_cast<QToolButton*>(tbFile->widgetForAction(actFileOpen));
  if (btnOpen) {
    btnOpen->setObjectName("btnOpen");
    btnOpen->setMenu(pmOpen);
    btnOpen->setPopupMode(QToolButton::MenuButtonPopup);
  }

  struct TCaption {
    const char* Name;
    const char* Caption;
    const char* Hint;
  };
  static const TCaption captions[] = {{"actSWAddModel", "Add Model", ""},
                                      {"actSWSetHInit", "Set Initial Depth", ""},
                                      {"actSWSetValueIndex", "Set Value Index", ""},
                                      {"actSWInitialCondition", "Set Initial Conditions", "Initial Condition"},
                                      {"actSWVerify", "Verify Data", ""},
                                      {"actSWRun", "Run", "Run"},
                                      {"actSWSettings", "Settings", ""},
                                      {"actSWResults", "Results", "Dam Breach Results"},
                                      {"actFDVideo", "Video", "Generate a Dam Breach Video"}};
  for (const TCaption& row : captions) {
    QAction* action = Action(QString::fromLatin1(row.Name));
    action->setText(QString::fromLatin1(row.Caption));
    if (*row.Hint) action->setToolTip(QString::fromLatin1(row.Hint)), action->setStatusTip(QString::fromLatin1(row.Hint));
  }
  Action("actSWInitialCondition")->setIconText(QStringLiteral("Initial Condition"));
  // Results toggles the flow columns of the node grid; it is no data page.
  QAction* results = Action("actSWResults");
  if (results->actionGroup()) results->actionGroup()->removeAction(results);
  results->setCheckable(true);

  const auto wire = [this](const char* Name, void (TFrmSurface::*Command)()) {
    connect(Action(QString::fromLatin1(Name)), &QAction::triggered, this, [this, Command] {
      RunCommand([this, Command] {
        BeforeCommand();
        (this->*Command)();
      });
    });
  };
  wire("actSWAddModel", &TFrmSurface::actSWAddModelExecute);
  wire("actSWResults", &TFrmSurface::actSWResultsExecute);
  wire("actSWSettings", &TFrmSurface::actSWSettingsExecute);
  wire("actSWSetHInit", &TFrmSurface::actSWSetHInitExecute);
  wire("actSWSetValueIndex", &TFrmSurface::actSWSetValueIndexExecute);
  wire("actSWInitialCondition", &TFrmSurface::actSWInitialConditionExecute);
  wire("actSWVerify", &TFrmSurface::actSWVerifyExecute);
  wire("actSWRun", &TFrmSurface::actSWRunExecute);
  wire("actSWResultFileOpen", &TFrmSurface::actSWResultFileOpenExecute);
  wire("actFDVideo", &TFrmSurface::actFDVideoExecute);
  wire("actSWAreaFriction", &TFrmSurface::actSWAreaFrictionExecute);
  wire("actSWBoundary", &TFrmSurface::actSWBoundaryExecute);
  wire("actSWBoundaryLine", &TFrmSurface::actSWBoundaryLineExecute);
  // The boundary lines need a boundary to carry: boundaries made on their
  // page since the actions were last enabled count when the menu opens.
  if (mnuDamBreach)
    connect(mnuDamBreach, &QMenu::aboutToShow, this, [this] {
      QAction* lines = Action("actSWBoundaryLine");
      const TModelDataSWFV* data = GetSWModelData();
      lines->setEnabled(Action("actSWBoundary")->isEnabled() && data && data->Boundaries()->Count() > 0);
    });

  // The "Dam Breach" tool sheet: the result index, Run and Video.
  auto* sheet = new QHBoxLayout(tsDamBreach);
  sheet->setContentsMargins(2, 2, 2, 2);
  fmeDamBreach = new TFmeIndexResult(tsDamBreach);
  fmeDamBreach->setObjectName("fmeDamBreach");
  fmeDamBreach->ViewUpdate = [this](int Position) { ShowFlowResult(Position + 1); };
  sheet->addWidget(fmeDamBreach);
  auto* tbDamBreach = new QToolBar(tsDamBreach);
  tbDamBreach->setObjectName("tbDamBreach");
  tbDamBreach->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* name : {"actSWRun", "actSWVerify", "actSWResults", "actFDVideo"}) tbDamBreach->addAction(Action(name));
  sheet->addWidget(tbDamBreach);
  sheet->addStretch();
  connect(fmeDamBreach->ComboBox(), &QComboBox::activated, this,
          [this] { RunCommand([this] { FmeDamBreachcbxIndexChange(); }); });

  // The boundary-line page's panel: the boundary each new line carries.
  pnlSWBoundaryType = new QWidget(pnlData);
  pnlSWBoundaryType->setObjectName("pnlSWBoundaryType");
  auto* boundaryLayout = new QHBoxLayout(pnlSWBoundaryType);
  boundaryLayout->setContentsMargins(0, 0, 0, 0);
  fmeSWBoundary = new TFmeSWBoundary(pnlSWBoundaryType);
  boundaryLayout->addWidget(fmeSWBoundary);
  if (auto* data = qobject_cast<QVBoxLayout*>(pnlData->layout())) data->insertWidget(0, pnlSWBoundaryType);
  pnlSWBoundaryType->setVisible(false);
  connect(fmeSWBoundary->cbxBoundaries, &QComboBox::activated, this,
          [this] { RunCommand([this] { fmeSWBoundarycbxBoundariesChange(); }); });

  // The friction page's sheet: the law of the active friction area.
  tsSWFriction = new QWidget(pcData);
  tsSWFriction->setWindowTitle(QStringLiteral("Friction"));
  tsSWFriction->setObjectName("tsSWFriction");
  auto* friction = new QVBoxLayout(tsSWFriction);
  auto* model = new QHBoxLayout;
  model->addWidget(new QLabel(QStringLiteral("Friction Model"), tsSWFriction));
  cbxFrictionModel = new QComboBox(tsSWFriction);
  cbxFrictionModel->setObjectName("cbxFrictionModel");
  cbxFrictionModel->addItems({QStringLiteral("Manning"), QStringLiteral("Bingham")});
  model->addWidget(cbxFrictionModel);
  model->addStretch();
  friction->addLayout(model);
  fmeSWFriction = new TFmeSWFriction(tsSWFriction);
  friction->addWidget(fmeSWFriction);
  friction->addStretch();
  tsSWFriction->hide();
  connect(cbxFrictionModel, &QComboBox::activated, this, [this] { RunCommand([this] { cbxFrictionModelChange(); }); });

  // The boundary page's sheet: the active boundary's valid time intervals.
  tsTimeIntervals = new QWidget(pcData);
  tsTimeIntervals->setWindowTitle(QStringLiteral("Valid Time Intervals"));
  tsTimeIntervals->setObjectName("tsTimeIntervals");
  auto* intervals = new QHBoxLayout(tsTimeIntervals);
  auto* scroll = new QScrollBar(Qt::Vertical, tsTimeIntervals);
  GridValue = new TVirtualStringGrid(tsTimeIntervals, scroll);
  GridValue->setObjectName("GridValue");
  intervals->addWidget(GridValue, 1);
  intervals->addWidget(scroll);
  tsTimeIntervals->hide();
}

TModelDataSWFV* TFrmSurface::GetSWModelData() const {
  TFVSW* model = GetActiveFlowModel();
  return model ? model->ModelData.get() : nullptr;
}

// ======== Enabling

void TFrmSurface::SetFlowActionsEnabled(bool Value) {
  TFVSW* model = GetActiveFlowModel();
  const bool exists = model != nullptr;
  const bool flow = FlowModuleActive() && Value;
  const auto enable = [this](const char* Name, bool On) {
    if (QAction* action = Action(QString::fromLatin1(Name))) action->setEnabled(On && !FUnbuilt.contains(Name));
  };
  enable("actSWAddModel", !exists && Value);
  for (const char* name : {"actSWSetValueIndex", "actSWInitialCondition", "actSWSettings", "actSWSetHInit", "actSWRun",
                           "actSWAreaFriction", "actSWBoundary", "actSWVerify", "actSWResults"})
    enable(name, flow && exists);
  enable("actSWBoundaryLine", flow && exists && model->ModelData->Boundaries()->Count() > 0);
  enable("actFDVideo", Value && exists && model->HasResults());
  enable("actSWResultFileOpen", !GetWorking());
  Action("actSWResults")->setChecked(flow && exists && model->GridDataActive());
  // A run's Run is its stop button.
  if (FFlowRunning) enable("actSWRun", true);
  if (fmeDamBreach) fmeDamBreach->setEnabled(!FFlowRunning);
  if (mnuDamBreach) mnuDamBreach->menuAction()->setVisible(FlowModuleActive());
  if (flow) SetSurfaceActionsEnabled(true);
}

// ======== Model commands

void TFrmSurface::actSWAddModelExecute() {
  if (!ListSW) return;
  ListSW->AddModel();
  if (ListSW->ActiveIndex() < 0) ListSW->SetActiveIndex(0);
  UpdateSWModel();
  SetDataChanged(true);
  actSWResultsExecute();
}

void TFrmSurface::actSWResultsExecute() {
  TFVSW* model = GetActiveFlowModel();
  if (!model) return;
  AddActiveListUndo();
  model->SetGridDataActive(!model->GridDataActive());
  Action("actSWResults")->setChecked(model->GridDataActive());
  if (Action("actNodes")->isChecked()) {
    BindFlowNodeGrid();
    if (DataGrid) DataGrid->Reset();
    RefreshDataGrid();
  }
}

void TFrmSurface::BindFlowNodeGrid() {
  if (!DataGrid) return;
  TFVSW* model = GetActiveFlowModel();
  IListGrid* shown = DataGrid->ListGrid();
  IListGrid* host = FFlowNodeGrid && shown == FFlowNodeGrid.get() ? FFlowNodeGrid->Host : shown;
  auto* nodes = model ? dynamic_cast<IListGrid*>(model->Nodes()) : nullptr;
  // The flow nodes are not read while a run steps them.
  const bool flow = model && !FFlowRunning && model->GridDataActive() && host && host == nodes;
  if (flow) {
    if (!FFlowNodeGrid || FFlowNodeGrid->Host != host || FFlowNodeGrid->Extend != model->ListGrid())
      FFlowNodeGrid = std::make_unique<TFlowNodeGrid>(host, model->ListGrid());
    if (shown != FFlowNodeGrid.get()) DataGrid->SetListGrid(FFlowNodeGrid.get());
    // Edits of the flow columns are the flow node list's own (no undo item
    // of the surface node).
    DataGrid->OnDataFieldChanging = [this](int Field, int DataIndex) {
      if (FFlowNodeGrid && DataGrid->ListGrid() == FFlowNodeGrid.get() && FFlowNodeGrid->FlowField(Field)) {
        SetDataChanged(true);
        return;
      }
      GridDataFieldChanging(Field, DataIndex);
    };
  } else if (FFlowNodeGrid && shown == FFlowNodeGrid.get()) {
    DataGrid->SetListGrid(host);
  }
  if (!flow && FFlowNodeGrid && DataGrid->ListGrid() != FFlowNodeGrid.get()) FFlowNodeGrid.reset();
}

void TFrmSurface::actSWSettingsExecute() {
  TFVSW* model = GetActiveFlowModel();
  if (!model) return;
  std::unique_ptr<TDlgOptionsFD> dialog = TDlgOptions::Create<TDlgOptionsFD>(this, model->ResultFile(), model);
  if (ExecuteDialog(*dialog)) SetDataChanged(true);
  UpdateSWModel();
  BindFlowNodeGrid();
  RefreshDataGrid();
}

void TFrmSurface::actSWSetHInitExecute() {
  TModelDataSWFV* data = GetSWModelData();
  if (!data) return;
  data->SetInititialDepth(TDlgValueArray::GetValueIndex(GetValueActions(), data->Surface()));
  RefreshDataGrid();
}

void TFrmSurface::actSWSetValueIndexExecute() {
  TModelDataSWFV* data = GetSWModelData();
  if (!data) return;
  data->SetValueIndex(TDlgValueArray::GetValueIndex(GetValueActions(), data->Surface()));
  RefreshDataGrid();
}

void TFrmSurface::actSWInitialConditionExecute() {
  TFVSW* model = GetActiveFlowModel();
  if (!model) return;
  TListNodeSurface* nodes = model->Nodes();
  TDlgFDInitialCondition dialog(nodes && nodes->HasMarked(), this);
  if (ExecuteDialog(dialog)) {
    model->SetInitialCondition(dialog.IC());
    SetDataChanged(true);
    Repaint();
  }
  RefreshDataGrid();
}

void TFrmSurface::actSWVerifyExecute() {
  VerifySW(1);
  ShowVerifyResults();
}

int TFrmSurface::VerifySW(int Scope) {
  TFrmVerifyResults* form = TFrmVerifyResults::GetForm([this](const TDataNavigate& Navigate) { NavigateData(Navigate); },
                                                       GetDialogPosition(), this);
  TVerifyNode root;
  int result = 2;
  if (TModelDataSWFV* data = GetSWModelData()) {
    RefreshDataGrid();
    TSetSurfaceVerifyScope scope;
    if (Scope & 1) scope = TSetSurfaceVerifyScope{svsNodes, svsElements};
    result = data->Verify(scope, root);
  } else {
    root.AddChild(QStringLiteral("No dam beach models are defined")).SetImages(2);
  }
  form->AddMessages(root);
  form->Expand();
  return result;
}

// ======== The run

void TFrmSurface::actSWRunExecute() {
  TFVSW* model = GetActiveFlowModel();
  if (!model) return;
  // A run goes on: Run asks it to stop (once). The model is not verified
  // meanwhile: that would fit its node list under the worker.
  if (FFlowRunning) {
    if (model->RunStatus() != nmrsCancel) model->SetRunStatus(nmrsCancel);
    return;
  }
  if (VerifySW(1) == 2) {
    if (TFrmVerifyResults::Current())
      ShowVerifyResults();
    else
      MessageDlg(QStringLiteral("There are data errors. \r\nPlease verify model data."), mtError, {mbOK});
    return;
  }
  if (model->RunStatus() == nmrsNone) RunFD();
}

bool TFrmSurface::RunFD() {
  TFVSW* model = GetActiveFlowModel();
  if (!model) return false;
  const ISurfacePtr surface = model->ModelData->Surface();
  if (!surface) return false;
  // The start step.
  ResultSummaryInitialise();
  if (!PrepareFlowResultFile(*model)) {
    CloseFlowResultStream(*model);
    return false;
  }
  // A run from the start measures its release from the depths it starts
  // with; a resumed run keeps the depths of its start.
  if (model->GetTime() == 0) model->ModelData->UNode.SetDepthBase();
  QAction* run = Action("actSWRun");
  run->setText(QStringLiteral("Stop"));
  run->setToolTip(QStringLiteral("Stop the model run"));
  FFlowRunning = true;
  BindFlowNodeGrid();
  model->UpdateUI = GetUpdateUI(true, [this] { FlowRunRender(); });
  try {
    RunSurfaceTaskWork(
        {surface}, {}, [model](std::atomic<bool>&) { model->Run(); }, [this] { FlowRunFinish(); });
  } catch (...) {
    FlowRunFinish();
    throw;
  }
  return true;
}

bool TFrmSurface::PrepareFlowResultFile(TFVSW& Model) {
  TFileResult* file = Model.ResultFile();
  if (!file) return true;
  // The result file is named after the project's data file, as a
  // deposition run names its own; a new project has none to offer.
  file->SetSaveOption(FileNames ? FileNames->DataFileName() : QString());
  switch (file->SaveOption()) {
    case fsoOverwrite:
    case fsoCreate:
      try {
        CreateFlowResultFile(Model);
      } catch (const EVesk& Error) {
        // The run goes on without records; the user is told why.
        const QString name = file->FileName();
        file->ResetFile();
        if (!name.isEmpty()) QFile::remove(name);
        MessageDlg(QStringLiteral("The flow result file is not written: ") + Error.Message() +
                       QStringLiteral("\r\nThe model runs without a result file."),
                   mtWarning, {mbOK});
      }
      return true;
    case fsoCancel:
      // "Cancel run" cancels the run.
      file->ResetFile();
      return false;
    default:
      return true;
  }
}

void TFrmSurface::CreateFlowResultFile(TFVSW& Model) {
  TFileVerify& verify = *FileVerify();
  Model.ResultFileNM()->CreateFile(verify, [this, &verify](TStream& Stream) {
    StreamProject(rwWrite, verify.Version, Stream);
  });
}

void TFrmSurface::CloseFlowResultStream(TFVSW& Model) {
  TFileResult* file = Model.ResultFile();
  if (!file) return;
  if (file->Initialised) file->StreamFinalise(file->FileName());
  file->Initialised = false;
}

void TFrmSurface::FlowRunRender() {
  TFVSW* model = GetActiveFlowModel();
  if (!model) return;
  GLView->MakeCurrent();
  if (model->ValueIndex() < 0) {
    if (const ISurfacePtr surface = GetActiveSurface()) surface->glSetData();
    Repaint();
  } else {
    RefreshSurfaceGraphics();
  }
  // The run waits while this runs: the summary follows its time.
  RefreshResultSummary();
  RefreshDataGrid();
}

void TFrmSurface::FlowRunFinish() {
  FFlowRunning = false;
  QAction* run = Action("actSWRun");
  run->setText(QStringLiteral("Run"));
  run->setToolTip(QStringLiteral("Run"));
  TFVSW* model = GetActiveFlowModel();
  if (!model) return;
  model->UpdateUI.reset();
  CloseFlowResultStream(*model);
  if (model->ResultFile() && !model->ResultFile()->FileName().isEmpty())
    fmeDamBreach->SetFileResult(*model->ResultFile());
  else
    fmeDamBreach->Clear();
  BindFlowNodeGrid();
  RefreshResultSummary();
  RefreshDataGrid();
}

// ======== Flow result files

void TFrmSurface::actSWResultFileOpenExecute() {
  TFileOperation operation(*this);
  const QString name = FrmSurfaceHelpers::OpenName(FlowResultFilter, QStringLiteral("vskcfd"));
  if (name.isEmpty()) return;
  if (OpenFlowResultFile(name)) DataFileChosen(name);
}

void TFrmSurface::FlowResultFileOpened(const QString& FileName) { SetCaptionFileName(FileName); }

TFrmSurface::TProjectRead::~TProjectRead() = default;

std::unique_ptr<TFrmSurface::TProjectRead> TFrmSurface::ReadProjectAside(TFileVersion Version, TStream& Stream) {
  // The project stream reads into ListSW: a fresh list takes its place while
  // it reads, and the open one is put back whatever happens.
  auto read = std::make_unique<TProjectRead>();
  read->FlowModels = std::make_unique<TListFVSW>(ThreadPool.get(), FileVerify(), Surfaces, &GetProjectionParams);
  struct TSwap {
    std::unique_ptr<TListFVSW>& Open;
    std::unique_ptr<TListFVSW>& Fresh;
    TSwap(std::unique_ptr<TListFVSW>& AOpen, std::unique_ptr<TListFVSW>& AFresh) : Open(AOpen), Fresh(AFresh) {
      Open.swap(Fresh);
    }
    ~TSwap() { Open.swap(Fresh); }
  } swap(ListSW, read->FlowModels);
  StreamProject(rwRead, Version, Stream);
  return read;
}

void TFrmSurface::AdoptProjectRead(TProjectRead& Read, TFileVersion Version) {
  ListSW = std::move(Read.FlowModels);
  FileVerify()->Version = Version;
}

bool TFrmSurface::OpenFlowResultFile(const QString& FileName) {
  TFileVerify verify;
  if (!verify.Verify(TFileResultNM(nullptr).VerifyString(), FileName)) {
    MessageDlg(QStringLiteral("The selected file is not a valid result file: ") + FileName, mtError, {mbOK});
    return false;
  }
  // The file's project takes the place of the one open: the user saves it
  // first, or not, or keeps it.
  if (!QuerySaveChanges(QStringLiteral("The data have changed. Opening the result file replaces them; do you want to "
                                       "save the data first?")))
    return false;
  // The file is read aside and taken over only once all of it was read: a
  // damaged file leaves the open project, its flow models, views and caption
  // as they were.
  TReadAsideMark changedMark(FileVerify());
  std::unique_ptr<TProjectRead> read;
  TFileVersion version;
  try {
    TFileResultNM reader(nullptr);
    // False: too new or a damaged version, and the checker told the user.
    if (!reader.ReadFile(FileName, [this, &read, &version](TStream& Stream, TFileVersion Version) {
          version = Version;
          read = ReadProjectAside(Version, Stream);
        }))
      return false;
  } catch (const std::exception& Error) {
    DataFileStream.reset();
    const auto* vesk = dynamic_cast<const EVesk*>(&Error);
    MessageDlg(QStringLiteral("The result file \"%1\" could not be read: ").arg(ExtractFileName(FileName)) +
                   (vesk ? vesk->Message() : QString::fromLocal8Bit(Error.what())) +
                   QStringLiteral(" The open project is kept."),
               mtError, {mbOK});
    return false;
  }
  changedMark.Adopted = true;
  actNodesExecute();
  if (DataGrid) DataGrid->SetListGrid(nullptr);
  FFlowNodeGrid.reset();
  fmeDamBreach->Clear();
  HideVerifyResults();
  CancelMouseActions();
  ClearModelData();
  AdoptProjectRead(*read, version);
  read.reset();
  FlowResultFileOpened(FileName);
  if (TFVSW* model = GetActiveFlowModel(); model && model->ResultFile()) {
    TFileResult* file = model->ResultFile();
    file->StreamFinalise(FileName);
    file->Initialised = false;
    fmeDamBreach->SetFileResult(*file);
  }
  FinaliseDataLoad();
  UpdateSWModel();
  if (GetActiveFlowModel() && fmeDamBreach->Count() > 0) fmeDamBreach->SetActiveIndex(fmeDamBreach->Count() - 1);
  SetFlowActionsEnabled(!GetWorking());
  GLView->MakeCurrent();
  RDDTM->SetViews();
  Repaint();
  actNodesExecute();
  return true;
}

void TFrmSurface::FmeDamBreachcbxIndexChange() {
  fmeDamBreach->SetActiveIndex(fmeDamBreach->ActiveIndex());
  RefreshResultSummary();
  RefreshDataGrid();
}

void TFrmSurface::ShowFlowResult(int Index) {
  TFVSW* model = GetActiveFlowModel();
  if (!model || !model->ResultFile() || FFlowRunning) return;
  model->ResultFile()->IndexDataRead(Index, nullptr);
  RefreshSurfaceGraphics();
  RefreshResultSummary();
  RefreshDataGrid();
}

void TFrmSurface::ClearFlowResults() { fmeDamBreach->Clear(); }

// ======== Video

void TFrmSurface::actFDVideoExecute() {
  if (!GetActiveFlowModel() || fmeDamBreach->Count() < 1) return;
  QStringList strings;
  for (int i = 0; i < fmeDamBreach->Count(); ++i) strings << fmeDamBreach->ComboBox()->itemText(i);
  std::unique_ptr<TVideoParamsIndex> params = TVideo::GetVideoParams(strings);
  if (!params) return;
  WriteFlowVideo(*params, QString());
}

int TFrmSurface::WriteFlowVideo(TVideoParamsIndex& Params, const QString& FileName) {
  TWorking working(*this);
  const int before = fmeDamBreach->ActiveIndex();
  struct TRestore {
    TFrmSurface& Form;
    int Before;
    ~TRestore() {
      if (Before >= 0 && Before < Form.fmeDamBreach->Count()) {
        try {
          Form.fmeDamBreach->SetActiveIndex(Before);
        } catch (...) {
        }
      }
    }
  } restore{*this, before};
  ShowFlowResult(Params.Index.StartIndex + 1);
  std::unique_ptr<TVideo> video = TVideoFactory::GetVideo(&Params);
  int frames = 0;
  video->Generate(
      Params.Index,
      [this, &frames](int Position) {
        ShowFlowResult(Position + 1);
        const QSignalBlocker block(fmeDamBreach->ComboBox());
        fmeDamBreach->ComboBox()->setCurrentIndex(Position);
        GLView->MakeCurrent();
        GLView->Render();
        ++frames;
        return GLView->CopyToBitmap();
      },
      GetUpdateUI(false, nullptr));
  const QString name = FileName.isEmpty() ? video->GetFileName() : FileName;
  if (name.isEmpty()) return 0;
  video->Save(name);
  return frames;
}

// ======== Data pages and their side panels

void TFrmSurface::actSWAreaFrictionExecute() {
  TModelDataSWFV* data = GetSWModelData();
  if (data) ShowPage(Action("actSWAreaFriction"), data->AreaFriction(), true);
}

void TFrmSurface::actSWBoundaryExecute() {
  TModelDataSWFV* data = GetSWModelData();
  if (data) ShowPage(Action("actSWBoundary"), data->Boundaries(), true);
}

void TFrmSurface::actSWBoundaryLineExecute() {
  TModelDataSWFV* data = GetSWModelData();
  if (data) ShowPage(Action("actSWBoundaryLine"), data->BoundaryLines(), true);
}

void TFrmSurface::UpdateFlowPanels(IListDataEdit* Value) {
  if (!pnlSWBoundaryType) return;
  TModelDataSWFV* data = GetSWModelData();
  const bool boundaries = Action("actSWBoundary")->isChecked();
  const bool lines = Action("actSWBoundaryLine")->isChecked();
  const bool friction = Action("actSWAreaFriction")->isChecked();
  // The time windows of the active boundary.
  TListFDBoundary* boundary = nullptr;
  if (boundaries && data) boundary = dynamic_cast<TListFDBoundary*>(data->Boundaries()->GetActiveDataList());
  if (GridValue) GridValue->SetListGrid(boundary ? &boundary->TimeLimits : nullptr);
  pnlSWBoundaryType->setVisible(lines && Value != nullptr);
  if (friction) {
    TSWAreaFriction* area = data ? dynamic_cast<TSWAreaFriction*>(data->AreaFriction()->GetActiveDataList()) : nullptr;
    const ISf2DPtr law = area ? area->Friction : nullptr;
    if (law && (law->FrictionModel() == 0 || law->FrictionModel() == 1)) {
      const QSignalBlocker block(cbxFrictionModel);
      cbxFrictionModel->setCurrentIndex(law->FrictionModel());
    }
    fmeSWFriction->SetFriction(law);
    SetDataPages({tsData, tsSWFriction});
  } else if (lines) {
    fmeSWBoundary->SetBoundaries(data ? data->Boundaries() : nullptr);
    auto* line = data ? dynamic_cast<TFDBoundaryLine*>(Value) : nullptr;
    fmeSWBoundary->SetBoundary(line ? line->Boundary() : nullptr);
  } else if (boundaries) {
    SetDataPages({tsData, tsTimeIntervals});
  }
}

void TFrmSurface::cbxFrictionModelChange() {
  TModelDataSWFV* data = GetSWModelData();
  auto* area = data ? dynamic_cast<TSWAreaFriction*>(data->AreaFriction()->GetActiveDataList()) : nullptr;
  ISf2DPtr law;
  switch (cbxFrictionModel->currentIndex()) {
    case 0: {
      auto manning = std::make_shared<TSf2DManning>();
      // Manning again keeps the area's coefficient.
      if (area && area->Friction && area->Friction->FrictionModel() == 0)
        if (auto* old = dynamic_cast<TSf2DManning*>(area->Friction.get())) manning->n = old->n;
      law = manning;
      break;
    }
    case 1: law = std::make_shared<TSf2DBingham>(); break;
    default: break;
  }
  if (area) {
    area->Friction = law;
    SetDataChanged(true);
  }
  fmeSWFriction->SetFriction(law);
}

void TFrmSurface::fmeSWBoundarycbxBoundariesChange() {
  if (!Action("actSWBoundaryLine")->isChecked()) return;
  if (auto* line = dynamic_cast<TFDBoundaryLine*>(FDataList)) {
    line->SetBoundary(fmeSWBoundary->Boundary());
    SetDataChanged(true);
  }
}
