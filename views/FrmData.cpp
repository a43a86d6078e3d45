// The form itself: its widgets and actions, set-up and tear-down, status and
// progress, the working state, closing, the window list, hints and keys.
#include "views/FrmData.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "core/CancelOp.h"
#include "core/EnvironmentSettings.h"
#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/ProgressData.h"
#include "core/UIControls.h"
#include "core/UpdateUI.h"
#include "core/VersionData.h"
#include "core/VeskIniFile.h"
#include "core/ui/FrmProperty.h"
#include "core/ui/QtControls.h"
#include "core/ui/QtSubMenu.h"
#include "core/ui/VirtualStringGrid.h"
#include "views/Cursors.h"

// ---------------------------------------------------------------------------
// Small pieces

void TManualResetEvent::Set() {
  {
    std::lock_guard lock(FMutex);
    FSet = true;
  }
  FChanged.notify_all();
}

void TManualResetEvent::Reset() {
  std::lock_guard lock(FMutex);
  FSet = false;
}

bool TManualResetEvent::IsSet() const {
  std::lock_guard lock(FMutex);
  return FSet;
}

bool TManualResetEvent::WaitFor(int Milliseconds) {
  std::unique_lock lock(FMutex);
  return FChanged.wait_for(lock, std::chrono::milliseconds(Milliseconds), [this] { return FSet; });
}

TAddInData::~TAddInData() {
  if (QAction* action = Menu.data()) {
    const auto widgets = action->associatedObjects();
    for (QObject* object : widgets)
      if (auto* widget = qobject_cast<QWidget*>(object)) widget->removeAction(action);
  }
  if (Package) Package->unload();
}

TUpDown::TUpDown(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  btnNext = new QToolButton(this);
  btnNext->setArrowType(Qt::UpArrow);
  btnPrev = new QToolButton(this);
  btnPrev->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {btnNext, btnPrev}) {
    button->setAutoRaise(true);
    button->setFixedHeight(11);
    layout->addWidget(button);
  }
  connect(btnNext, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(btNext);
  });
  connect(btnPrev, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(btPrev);
  });
}

// ---------------------------------------------------------------------------
// The form definition

TFrmData::TFrmData(QWidget* AOwner) : QMainWindow(AOwner, AOwner ? Qt::Window : Qt::WindowFlags()) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  CreateActions();
  CreateMenus();
  CreateToolBars();
  CreateDataArea();
  StatusBar = new QStatusBar(this);
  setStatusBar(StatusBar);
  StatusPanel = new QLabel(StatusBar);
  StatusBar->addWidget(StatusPanel, 1);
  ProgressBar = new QProgressBar(StatusBar);
  ProgressBar->setRange(0, 100);
  ProgressBar->setMaximumWidth(240);
  ProgressBar->setVisible(false);
  StatusBar->addPermanentWidget(ProgressBar);
  FProgressBarControl = std::make_unique<TQtProgressBar>(ProgressBar);
  tmrHint = new QTimer(this);
  tmrHint->setSingleShot(true);
  connect(tmrHint, &QTimer::timeout, this, [this] { HideHintWindow(); });
  ConnectActions();
  pcData->setCurrentIndex(0);
  resize(900, 640);
}

void TFrmData::CreateActions() {
  const auto make = [this](const QString& Caption, const QString& Hint = QString()) {
    auto* action = new QAction(Caption, this);
    if (!Hint.isEmpty()) {
      // "Short|Long": the short text is the tool tip, the long one the
      // status tip.
      const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
      action->setToolTip(bar < 0 ? Hint : Hint.left(bar));
      action->setStatusTip(bar < 0 ? Hint : Hint.mid(bar + 1));
    }
    return action;
  };
  actNewProject = make(QStringLiteral("New Project"), QStringLiteral("New Project"));
  actFileOpen = make(QStringLiteral("&Open"), QStringLiteral("Open|Open a data file"));
  actFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  actFileSave = make(QStringLiteral("&Save"), QStringLiteral("Save|Save data to a file"));
  actFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  actFileSaveAs = make(QStringLiteral("Save &As"), QStringLiteral("Save As|Saves the active file with a new name"));
  actImportASCII = make(QStringLiteral("ASCII"));
  actImportCSV = make(QStringLiteral("Comma Delimited File (csv)"));
  actExportASCII = make(QStringLiteral("ASCII"));
  actExportCSV = make(QStringLiteral("Comma Delimited File (csv)"));
  actPrint = make(QStringLiteral("Print"), QStringLiteral("Print"));
  actViewProperties = make(QStringLiteral("Properties"), QStringLiteral("View Properties for the Active Data List"));
  actDataListPrevious = make(QStringLiteral("Previous Data List"), QStringLiteral("Navigate to the Previous Data List"));
  actDataListNext = make(QStringLiteral("Next Data List"), QStringLiteral("Navigate to the Next Data List"));
  actDataListNew = make(QStringLiteral("New Data List"), QStringLiteral("Add a New Data List"));
  actDataListDelete = make(QStringLiteral("Delete Data List"), QStringLiteral("Delete the Active Data List"));
  actDataListInsertRow = make(QStringLiteral("Insert Row"), QStringLiteral("Insert a Row on the Data Grid"));
  actDataListDeleteRow = make(QStringLiteral("Delete Row"), QStringLiteral("Delete the Active Row from the Data Grid"));
  actDataListDeleteAllData =
      make(QStringLiteral("Delete All Data"), QStringLiteral("Delete All Data in the Active Data List"));
  actDataListMarkData = make(QStringLiteral("Mark"));
  actDataListMarkData->setCheckable(true);
  actDataListCopyMarked = make(QStringLiteral("Marked"));
  actDataListMarkAll = make(QStringLiteral("Mark All"));
  actDataListUnmarkAll = make(QStringLiteral("Unmark All"));
  actClipboardCopyDataList = make(QStringLiteral("Data List"), QStringLiteral("Copy Data List to Clipboard"));
  actClipboardCopyDataList->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  actClipboardCopyAllDataLists =
      make(QStringLiteral("All Data Lists"), QStringLiteral("Copy all Data Lists to Clipboard"));
  actClipboardCopyAllDataLists->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
  actClipboardPaste = make(QStringLiteral("Paste"), QStringLiteral("Paste from Clipboard"));
  actClipboardPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  actCopyCell = make(QStringLiteral("Cell"));
  actCopyCell->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_C));
  actCopyToClipboard = make(QStringLiteral("Copy to Clipboard"));
  actCopy = make(QStringLiteral("Copy"));
  actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  actDataArraySetStatus = make(QStringLiteral("Data Lists"));
  actUndo = make(QStringLiteral("Undo"), QStringLiteral("Undo|Reverts the last action"));
  actUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  actRedo = make(QStringLiteral("Redo"), QStringLiteral("Redo|Restores the last action"));
  actRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  actDataFormats = make(QStringLiteral("Format"));
  actEnvironmentSettings = make(QStringLiteral("Environment Settings"), QStringLiteral("Edit Environment Settings"));
  actView = make(QStringLiteral("View"));
  actHelp = make(QStringLiteral("Help"), QStringLiteral("Help"));
  actSetDataListMenuShow = make(QString());
  actViewToolbars = make(QStringLiteral("Toolbars"), QStringLiteral("Select Active Toolbars"));
  // Pictures of the tool buttons, from the desktop's own set.
  const auto icon = [this](QAction* Action, QStyle::StandardPixmap Pixmap) { Action->setIcon(style()->standardIcon(Pixmap)); };
  icon(actNewProject, QStyle::SP_FileIcon);
  icon(actFileOpen, QStyle::SP_DialogOpenButton);
  icon(actFileSave, QStyle::SP_DialogSaveButton);
  icon(actPrint, QStyle::SP_ComputerIcon);
  icon(actViewProperties, QStyle::SP_FileDialogDetailedView);
  icon(actDataListPrevious, QStyle::SP_ArrowLeft);
  icon(actDataListNext, QStyle::SP_ArrowRight);
  icon(actDataListNew, QStyle::SP_FileDialogNewFolder);
  icon(actDataListDelete, QStyle::SP_TrashIcon);
  icon(actDataListInsertRow, QStyle::SP_ArrowDown);
  icon(actDataListDeleteRow, QStyle::SP_DialogDiscardButton);
  icon(actUndo, QStyle::SP_ArrowBack);
  icon(actRedo, QStyle::SP_ArrowForward);
  icon(actHelp, QStyle::SP_DialogHelpButton);
  // Shortcuts of the form work in every child window of it.
  for (QAction* action : findChildren<QAction*>()) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
}

void TFrmData::CreateMenus() {
  QMenuBar* bar = menuBar();
  mnuFile = bar->addMenu(QStringLiteral("File"));
  mnuFile->addAction(actFileOpen);
  mnuRecentFiles = mnuFile->addMenu(QStringLiteral("Recent Files"));
  mnuRecentFiles->setEnabled(false);
  FRecentFilesMenu = std::make_unique<TQtSubMenu>(mnuRecentFiles);
  mnuFile->addAction(actFileSave);
  mnuFile->addAction(actFileSaveAs);
  mnuFile->addSeparator();
  mnuImport = mnuFile->addMenu(QStringLiteral("Import"));
  mnuImport->addAction(actImportASCII);
  mnuImport->addAction(actImportCSV);
  mnuExport = mnuFile->addMenu(QStringLiteral("Export"));
  mnuExport->addAction(actExportASCII);
  mnuExport->addAction(actExportCSV);
  mnuFile->addSeparator();
  mnuClose = mnuFile->addAction(QStringLiteral("Close"));

  mnuEdit = bar->addMenu(QStringLiteral("Edit"));
  mnuEdit->addAction(actUndo);
  mnuEdit->addAction(actRedo);
  mnuEdit->addSeparator();
  mniCopytoClipboard = mnuEdit->addMenu(QStringLiteral("Copy to Clipboard"));
  mniCopytoClipboard->addAction(actCopyCell);
  mniCopytoClipboard->addAction(actClipboardCopyDataList);
  mniCopytoClipboard->addAction(actClipboardCopyAllDataLists);
  mnuPaste = actClipboardPaste;
  mnuEdit->addAction(mnuPaste);
  mnuEdit->addAction(actEnvironmentSettings);

  mnuData = bar->addMenu(QStringLiteral("Data"));
  mnuData->addAction(actDataFormats);
  mnuView = bar->addMenu(QStringLiteral("View"));
  mnuViewProperties = actViewProperties;
  mnuViewProperties->setCheckable(true);
  mnuView->addAction(mnuViewProperties);
  mnuWindow = bar->addMenu(QStringLiteral("Window"));
  mnuWindow->setEnabled(false);
  mnuHelp = bar->addMenu(QStringLiteral("Help"));
  mnuHelpContents = mnuHelp->addAction(QStringLiteral("Help"));

  pmDataGrid = new QMenu(this);
  mnuCopyToClipboard = pmDataGrid->addMenu(QStringLiteral("Copy to Clipboard"));
  mnuCopyToClipboard->addAction(actCopyCell);
  mnuCopyToClipboard->addAction(actDataListCopyMarked);
  mnuCopyToClipboard->addAction(actClipboardCopyDataList);
  mnuCopyToClipboard->addAction(actClipboardCopyAllDataLists);
  mnuCopyToClipboard->addSeparator();
  mniClipBrdCopyHeadings = mnuCopyToClipboard->addAction(QStringLiteral("Headings"));
  pmDataGrid->addAction(actClipboardPaste);
  pmDataGrid->addSeparator();
  pmDataGrid->addAction(actDataListInsertRow);
  pmDataGrid->addAction(actDataListDeleteRow);
  pmDataGrid->addAction(actDataListDeleteAllData);
  mniLSMark = pmDataGrid->addSeparator();
  pmDataGrid->addAction(actDataListMarkData);
  pmDataGrid->addAction(actDataListMarkAll);
  pmDataGrid->addAction(actDataListUnmarkAll);
  mniLineSplitter = pmDataGrid->addSeparator();
  mniSetSlope = pmDataGrid->addAction(QStringLiteral("Set Slope"));
  mniReverseNodeOrder = pmDataGrid->addAction(QStringLiteral("Reverse Node Order"));
  mniAudit = pmDataGrid->addAction(QStringLiteral("Audit"));
  pmDataGrid->addSeparator();
  mniProperties = pmDataGrid->addAction(QStringLiteral("Properties"));
  mniDataFormats = pmDataGrid->addAction(QStringLiteral("Data Formats"));
  mniDataListSplitter = pmDataGrid->addSeparator();
  mniDataList = pmDataGrid->addMenu(QStringLiteral("Data Lists"));
  mniDataList->addAction(QStringLiteral("Copy to Clipboard"), this,
                         [this] { RunCommand([this] { actClipboardCopyAllDataListsExecute(); }); });
}

void TFrmData::CreateToolBars() {
  tbData = addToolBar(QStringLiteral("Data"));
  tbData->addAction(actDataListNew);
  tbData->addAction(actDataListDelete);
  tbData->addAction(actDataListInsertRow);
  tbData->addAction(actDataListDeleteRow);

  tbNavigation = addToolBar(QStringLiteral("Navigation"));
  pnlNavigation = new QWidget(tbNavigation);
  auto* navigation = new QHBoxLayout(pnlNavigation);
  navigation->setContentsMargins(2, 0, 2, 0);
  cbxList = new QComboBox(pnlNavigation);
  cbxList->setToolTip(QStringLiteral("Active Data List"));
  cbxList->setMinimumContentsLength(16);
  navigation->addWidget(cbxList);
  udListOrder = new TUpDown(pnlNavigation);
  udListOrder->setToolTip(QStringLiteral("Reorder Data Lists"));
  navigation->addWidget(udListOrder);
  tbNavigation->addWidget(pnlNavigation);
  tbNavigation->addAction(actDataListPrevious);
  tbNavigation->addAction(actDataListNext);
  for (QToolButton* button : tbNavigation->findChildren<QToolButton*>()) {
    if (button->defaultAction() == actDataListPrevious) button->setToolTip(QStringLiteral("Activate the Previous Data List"));
    if (button->defaultAction() == actDataListNext) button->setToolTip(QStringLiteral("Activate the Next Data List"));
  }

  tbFile = addToolBar(QStringLiteral("File"));
  tbFile->addAction(actNewProject);
  tbFile->addAction(actFileOpen);
  tbFile->addAction(actFileSave);
  tbFile->addAction(actPrint);
  tbView = addToolBar(QStringLiteral("View"));
  tbView->addAction(actViewProperties);

  tbDescription = addToolBar(QStringLiteral("Description"));
  pnlDescription = new QWidget(tbDescription);
  auto* description = new QHBoxLayout(pnlDescription);
  description->setContentsMargins(4, 0, 2, 0);
  description->addWidget(new QLabel(QStringLiteral("Description"), pnlDescription));
  edtListDescription = new QLineEdit(pnlDescription);
  edtListDescription->setToolTip(QStringLiteral("List Description"));
  edtListDescription->setMinimumWidth(160);
  description->addWidget(edtListDescription, 1);
  tbDescription->addWidget(pnlDescription);
}

void TFrmData::CreateDataArea() {
  pnlClient = new QWidget(this);
  auto* client = new QHBoxLayout(pnlClient);
  client->setContentsMargins(0, 0, 0, 0);
  pnlData = new QWidget(pnlClient);
  auto* data = new QVBoxLayout(pnlData);
  data->setContentsMargins(0, 0, 0, 0);
  pcData = new QTabWidget(pnlData);
  tsData = new QWidget(pcData);
  auto* sheet = new QHBoxLayout(tsData);
  sheet->setContentsMargins(0, 0, 0, 0);
  sheet->setSpacing(0);
  sbData = new QScrollBar(Qt::Vertical, tsData);
  sbData->setPageStep(10);
  sheet->addWidget(sbData);
  pcData->addTab(tsData, QStringLiteral("Data"));
  data->addWidget(pcData);
  // The large add button floats in the middle of the data area.
  btnDataListAdd = new QPushButton(QStringLiteral("New Data List"), pnlData);
  btnDataListAdd->setMinimumSize(160, 48);
  btnDataListAdd->setVisible(false);
  client->addWidget(pnlData, 1);
  setCentralWidget(pnlClient);
}

void TFrmData::RunCommand(const std::function<void()>& Command) {
  try {
    Command();
  } catch (const EVesk& e) {
    ShowError(e.Message());
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

void TFrmData::ConnectActions() {
  // Each command runs through RunCommand: an error is shown, not lost.
  const auto on = [this](auto* Sender, auto Signal, std::function<void()> Command) {
    connect(Sender, Signal, this, [this, Command] { RunCommand(Command); });
  };
  const auto act = [&](QAction* Action, std::function<void()> Command) { on(Action, &QAction::triggered, std::move(Command)); };
  act(actNewProject, [this] { actNewProjectExecute(); });
  act(actFileOpen, [this] { actFileOpenExecute(); });
  act(actFileSave, [this] { actFileSaveExecute(); });
  act(actFileSaveAs, [this] { actFileSaveAsExecute(); });
  act(actImportASCII, [this] { actImportASCIIExecute(); });
  act(actViewProperties, [this] { actViewPropertiesExecute(); });
  act(actDataListPrevious, [this] { actDataListPreviousExecute(); });
  act(actDataListNext, [this] { actDataListNextExecute(); });
  act(actDataListNew, [this] { actDataListNewExecute(); });
  act(actDataListDelete, [this] { actDataListDeleteExecute(); });
  act(actDataListInsertRow, [this] { InsertRow(); });
  act(actDataListDeleteRow, [this] { actDataListDeleteRowExecute(); });
  act(actDataListDeleteAllData, [this] { DeleteAllData(true); });
  act(actDataListMarkData, [this] { actDataListMarkDataExecute(); });
  act(actDataListCopyMarked, [this] { actDataListCopyMarkedExecute(); });
  act(actDataListMarkAll, [this] { actDataListMarkAllExecute(); });
  act(actDataListUnmarkAll, [this] { actDataListUnmarkAllExecute(); });
  act(actClipboardCopyDataList, [this] { actClipboardCopyDataListExecute(); });
  act(actClipboardCopyAllDataLists, [this] { actClipboardCopyAllDataListsExecute(); });
  act(actClipboardPaste, [this] { actClipboardPasteExecute(); });
  act(actCopyCell, [this] { actCopyCellExecute(); });
  act(actCopy, [this] { actCopyExecute(); });
  act(actUndo, [this] { actEditUndoExecute(); });
  act(actRedo, [this] { actEditRedoExecute(); });
  act(actView, [this] { actViewClick(); });
  act(actHelp, [this] { actHelpClick(); });
  act(mnuHelpContents, [this] { mnuHelpContentsClick(); });
  act(mnuClose, [this] { close(); });
  act(mniClipBrdCopyHeadings, [this] { mniClipBrdCopyHeadingsClick(); });
  act(mniSetSlope, [this] { mniSetSlopeClick(); });
  act(mniReverseNodeOrder, [this] { ReverseNodeOrderPopUpMenuClick(); });
  act(mniAudit, [this] { mniAuditClick(); });
  act(mniProperties, [this] { actViewPropertiesExecute(); });
  on(mnuEdit, &QMenu::aboutToShow, [this] { mnuEditClick(); });
  on(mniCopytoClipboard, &QMenu::aboutToShow, [this] { actCopyToClipboardUpdate(); });
  on(mnuCopyToClipboard, &QMenu::aboutToShow, [this] { actCopyToClipboardUpdate(); });
  on(mniDataList, &QMenu::aboutToShow, [this] { actDataArraySetStatusUpdate(); });
  on(mnuView, &QMenu::aboutToShow, [this] { actViewClick(); });
  on(pmDataGrid, &QMenu::aboutToShow, [this] { pmDataGridPopup(); });
  connect(cbxList, QOverload<int>::of(&QComboBox::activated), this, [this](int) { RunCommand([this] { cbxListChange(); }); });
  udListOrder->OnClick = [this](TUpDown::TUDBtnType Button) { RunCommand([this, Button] { udListOrderClick(Button); }); };
  connect(edtListDescription, &QLineEdit::textEdited, this, [this](const QString&) {
    RunCommand([this] {
      edtListDescriptionKeyPress();
      edtListDescriptionChange();
    });
  });
  on(btnDataListAdd, &QPushButton::clicked, [this] { actDataListNewExecute(); });
  connect(pcData, &QTabWidget::currentChanged, this, [this](int Index) {
    if (pcData->widget(Index) == tsData) RunCommand([this] { RefreshDataGrid(); });
  });
}

// ---------------------------------------------------------------------------
// Set-up and tear-down

void TFrmData::Construct() {
  InitialiseForm();
  UndoRedo->Disable();
  try {
    FFileVerify = std::make_unique<TFileVerify>(TFileVersion::Create(1, 27));
    FXGraphCol = 0;
    FYGraphCol = 1;
    FZGraphCol = 2;
    InitialiseDataGrid();
    UpdateLayout();
    InstallCursors();
    InitialiseStatusPanel();
    // No data yet: the grid and the data actions rest.
    SetDataArray(nullptr);
    SetActionsEnabled(!GetWorking());
  } catch (...) {
    UndoRedo->Enable();
    throw;
  }
  UndoRedo->Enable();
  qApp->installEventFilter(this);
  FConstructed = true;
}

void TFrmData::InitialiseForm() {
  UndoRedo = std::make_unique<TUndoRedo>();
  FileNames = GetFilesMenuClass();
  if (FileNames) FileNames->ReadIniData(DefaultIniName(), [this](const QString& FileName) { RecentFileClick(FileName); });
  if (auto* owner = dynamic_cast<TFrmData*>(parentWidget())) {
    owner->AddWindow(this);
    AddWindow(owner);
  }
  FFileOperation = false;
  FAddInData.clear();
  evtConfirm.Reset();
  evtCancel.Reset();
  FUIStatusProgress = std::make_unique<TUIStatusProgress>();
  FUIStatusProgress->OnUpdateStatus = [this](const QString& Text) { SetStatusMessage(Text); };
  FUIStatusProgress->OnUpdateProgress = [this](int Value) { SetProgressPosition(Value); };
  FUIStatusProgress->OnInitialiseProgress = [this] { UIInitialiseProgress(); };
  FUIStatusProgress->OnFinaliseProgress = [this] { UIFinaliseProgress(); };
  FUIStatusProgress->OnFinaliseStatus = [this] { UIFinaliseStatus(); };
  FUIStatusProgress->OnSetWorking = [this](bool Value) { SetWorking(Value); };
  CreateEnvironmentSettings();
  ReadPropertyEditorState();
  EnvironmentFile(false);
}

TFrmData::~TFrmData() {
  if (FConstructed) qApp->removeEventFilter(this);
  if (auto* owner = dynamic_cast<TFrmData*>(parentWidget())) {
    owner->RemoveWindow(this);
    RemoveWindow(owner);
  }
  FWindows.clear();
  FWindowItems.clear();
  if (DataGrid) DataGrid->SetListGrid(nullptr);
  FEnvironmentOptions.reset();
  if (FileNames) {
    try {
      FileNames->WriteIniData(DefaultIniName());
    } catch (const EVesk&) {
      // A settings file that cannot be written only loses the list.
    }
    FileNames.reset();
  }
  HideHintWindow();
  try {
    WritePropertyEditorState();
  } catch (const EVesk&) {
  }
  TFrmData::DisposeAddInData();
  FUIStatusProgress.reset();
  if (GlobalStatusPanel == FStatusPanelControl.get()) GlobalStatusPanel = nullptr;
  TFrmData::DisposeObjects();
}

void TFrmData::DisposeObjects() { UndoRedo.reset(); }

void TFrmData::DisposeAddInData() { FAddInData.clear(); }

void TFrmData::InitialiseStatusPanel() {
  if (!FStatusPanelControl) FStatusPanelControl = std::make_unique<TQtStatusPanel>(StatusPanel);
  GlobalStatusPanel = FStatusPanelControl.get();
}

void TFrmData::UpdateLayout() { AlignAddButton(); }

void TFrmData::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  UpdateLayout();
}

void TFrmData::AlignAddButton() {
  if (!btnDataListAdd) return;
  const QSize size = btnDataListAdd->sizeHint().expandedTo(btnDataListAdd->minimumSize());
  btnDataListAdd->setGeometry((pnlData->width() - size.width()) / 2, (pnlData->height() - size.height()) / 2,
                              size.width(), size.height());
  btnDataListAdd->raise();
}

// ---------------------------------------------------------------------------
// Status and progress

void TFrmData::SetStatusMessage(const QString& Text) {
  StatusPanel->setText(Text);
  StatusBar->repaint();
}

void TFrmData::StatusUpdate(const QString& Text) { StatusPanel->setText(Text); }

QString TFrmData::StatusMessage() const { return StatusPanel->text(); }

void TFrmData::InitialiseProgress(const QString& Status) {
  SetStatusMessage(Status);
  InitialiseProgressBar(0, 100);
}

void TFrmData::InitialiseProgressBar(int Min, int Max) {
  ProgressBar->setRange(Min, Max);
  ProgressBar->setValue(Min);
  ProgressBar->setVisible(true);
}

void TFrmData::FinaliseProgress() {
  SetStatusMessage(QString());
  FinaliseProgressBar();
}

void TFrmData::FinaliseProgressBar() {
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setVisible(false);
}

void TFrmData::SetProgressBarActive(bool Value) {
  ProgressBar->setValue(0);
  if (Value) ProgressBar->setRange(0, 100);
  ProgressBar->setVisible(Value);
}

void TFrmData::SetProgressPosition(int Value) {
  if (ProgressBar->isVisibleTo(this) && ProgressBar->value() != Value) ProgressBar->setValue(Value);
}

void TFrmData::UIInitialiseProgress() {
  ProgressBar->setRange(0, 100);
  ProgressBar->setVisible(true);
}

void TFrmData::UIFinaliseProgress() {
  ProgressBar->setVisible(false);
  ProgressBar->setValue(0);
}

void TFrmData::UIFinaliseStatus() { StatusPanel->setText(QString()); }

IUpdateUIPtr TFrmData::GetUpdateUI(bool Threaded, TRenderProc RenderProc) {
  const TSetStatusProc status = [this](const QString& Text) { SetStatusMessage(Text); };
  IUpdateUIPtr update;
  if (Threaded)
    update = std::make_shared<TUpdateUIThread>(FProgressBarControl.get(), status, std::move(RenderProc));
  else
    update = std::make_shared<TUpdateUI>(FProgressBarControl.get(), status, std::move(RenderProc));
  update->InitialiseProgress(1, 0, 100);
  return update;
}

// ---------------------------------------------------------------------------
// Working state and action groups

void TFrmData::SetWorking(bool Value) {
  if (Value)
    WorkingCount.fetch_add(1);
  else
    WorkingCount.fetch_sub(1);
  SetActionsEnabled(!GetWorking());
  if (DataGrid) DataGrid->SetWorking(GetWorking());
}

void TFrmData::SetActionsEnabled(bool Value) {
  mnuRecentFiles->setEnabled(Value && FileNames && FileNames->Count() > 0);
  for (QAction* action : {actFileOpen, actFileSave, actFileSaveAs, actPrint}) action->setEnabled(Value);
  SetImportExportActionsEnabled(Value);
  actViewProperties->setEnabled(Value);
  actNewProject->setEnabled(Value);
  SetDataArrayActions(Value);
  SetDataListActionsEnabled(Value);
}

void TFrmData::SetImportExportActionsEnabled(bool Value) {
  const bool list = FDataList != nullptr;
  for (QAction* action : {actImportASCII, actImportCSV, actExportASCII, actExportCSV}) action->setEnabled(Value && list);
}

void TFrmData::SetExportActionsEnabled() {
  const bool list = FDataList != nullptr;
  actExportASCII->setEnabled(list);
  actExportCSV->setEnabled(list);
}

void TFrmData::SetFileOperation(bool Value) {
  FFileOperation = Value;
  if (Value) {
    SetActionsEnabled(false);
    DisableDataActions();
  } else {
    EnableDataActions();
    SetActionsEnabled(true);
  }
}

// ---------------------------------------------------------------------------
// Closing

bool TFrmData::FormClose() {
  // A form closed while its work runs would pull the data from under it:
  // every data form, not only the main one, waits for its work to end.
  if (GetWorking()) {
    TTaskDialogParams params;
    params.Caption = QStringLiteral("Working");
    params.Text = QStringLiteral("Vesk TD is working. Please wait for the current operation to finish.");
    params.CommonButtons = {mbOK};
    params.Type = mtInformation;
    Platform().TaskDialog(params);
    return false;
  }
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QWidget* window = *it;
    if (window == this || !window->isVisible()) continue;
    if (window->isModal() || (window->windowFlags() & Qt::WindowStaysOnTopHint)) window->close();
  }
  try {
    EnvironmentFile(true);
  } catch (const EVesk& e) {
    ShowError(e.Message());
  }
  return true;
}

void TFrmData::closeEvent(QCloseEvent* Event) {
  if (FormClose())
    Event->accept();
  else
    Event->ignore();
}

// ---------------------------------------------------------------------------
// Window list

void TFrmData::UpdateWindowMenu() { mnuWindow->setEnabled(!FWindowItems.empty()); }

void TFrmData::AddWindow(QWidget* Window) {
  if (!Window) return;
  for (const QPointer<QWidget>& listed : FWindows)
    if (listed == Window) return;
  FWindows.emplace_back(Window);
  QAction* item = mnuWindow->addAction(Window->windowTitle());
  connect(item, &QAction::triggered, this, [this, item] {
    for (size_t i = 0; i < FWindowItems.size(); ++i)
      if (FWindowItems[i] == item) ShowWindow(static_cast<int>(i));
  });
  FWindowItems.push_back(item);
  UpdateWindowMenu();
}

void TFrmData::RemoveWindow(QWidget* Window) {
  try {
    for (size_t i = 0; i < FWindows.size(); ++i) {
      if (FWindows[i] != Window) continue;
      FWindows.erase(FWindows.begin() + static_cast<std::ptrdiff_t>(i));
      QAction* item = FWindowItems.at(i);
      FWindowItems.erase(FWindowItems.begin() + static_cast<std::ptrdiff_t>(i));
      mnuWindow->removeAction(item);
      delete item;
      break;
    }
  } catch (...) {
    FWindows.clear();
    for (QAction* item : FWindowItems) delete item;
    FWindowItems.clear();
    mnuWindow->clear();
  }
  UpdateWindowMenu();
}

void TFrmData::ShowWindow(int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FWindows.size()) return;
  QWidget* window = FWindows[static_cast<size_t>(Index)];
  if (!window) {
    // A window that is gone cannot be shown: it leaves the list.
    FWindows.erase(FWindows.begin() + Index);
    QAction* item = FWindowItems.at(static_cast<size_t>(Index));
    FWindowItems.erase(FWindowItems.begin() + Index);
    delete item;
    UpdateWindowMenu();
    return;
  }
  if (window->isMinimized()) window->showMaximized();
  window->show();
  window->raise();
  window->activateWindow();
}

void TFrmData::CloseChildForms() {
  std::vector<QPointer<QWidget>> windows = FWindows;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!*it || *it == parentWidget()) continue;
    RemoveWindow(*it);
    delete it->data();
  }
}

// ---------------------------------------------------------------------------
// Small services

std::atomic<bool>* TFrmData::GetCancelFlag() { return CancelOp.Flag(); }

void TFrmData::SetCancelFlag(std::atomic<bool>* Flag) { CancelOp.Initialise(Flag, QString()); }

void TFrmData::WaitUntilTrue(const std::atomic<bool>& Flag) {
  while (!Flag.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

int TFrmData::WaitForModalResult(QDialog* Form) {
  while (Form && Form->result() == 0 && Form->isVisible()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return Form ? Form->result() : 0;
}

void TFrmData::ShowHintWindow(int X, int Y, int MaxWidth, int Interval, const QString& Text) {
  HideHintWindow();
  FHintWindow = new QLabel(Text, this, Qt::ToolTip);
  FHintWindow->setWordWrap(true);
  FHintWindow->setMaximumWidth(MaxWidth);
  FHintWindow->setAutoFillBackground(true);
  QPalette palette = FHintWindow->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
  FHintWindow->setPalette(palette);
  FHintWindow->setMargin(3);
  FHintWindow->adjustSize();
  FHintWindow->move(frameGeometry().left() + X, frameGeometry().top() + Y);
  FHintWindow->show();
  tmrHint->start(Interval);
}

void TFrmData::HideHintWindow() {
  if (tmrHint) tmrHint->stop();
  if (!FHintWindow) return;
  FHintWindow->hide();
  delete FHintWindow;
  FHintWindow = nullptr;
}

QRect TFrmData::GetChildRect(QWidget* Window) {
  if (!Window) return {};
  const QRect rect = Window->frameGeometry();
  return rect.translated(-frameGeometry().topLeft());
}

QString TFrmData::GetVersionString() {
  const TVersionData version = TVersionData::Running();
  return version.HasInfo() ? version.Query(vqFileVersion) : QString();
}

QString TFrmData::GetTitleVersion() { return GetCaptionTitle() + QStringLiteral(" Version ") + GetVersionString(); }

QString TFrmData::GetProductInfo() {
  QStringList lines;
  const QString title = GetCaptionTitle(), version = GetVersionString();
  if (!title.isEmpty()) lines << QStringLiteral("Product=") + title;
  if (!version.isEmpty()) lines << QStringLiteral(" Version =") + version;
  return lines.join(QLatin1Char('\n'));
}

void TFrmData::SetCaptionFileName(const QString& FileName) {
  const QFileInfo info(FileName);
  if (!FileName.isEmpty() && info.exists())
    setWindowTitle(GetCaptionTitle() + QStringLiteral(" - ") + info.fileName());
  else
    setWindowTitle(GetCaptionTitle());
}

QString TFrmData::GetDataCaption() {
  return FDataList ? FDataList->Descriptor() + QStringLiteral(" Data") : QStringLiteral("Data");
}

QString TFrmData::GetTimeIntervalsCaption() {
  return FDataList ? FDataList->Descriptor() + QStringLiteral(" - Valid Time Intervals")
                   : QStringLiteral("Valid Time Intervals");
}

void TFrmData::SetDataPages(const std::vector<QWidget*>& Sheets) {
  // The tabs of the sheets given, in their order; the others go.
  while (pcData->count() > 0) pcData->removeTab(0);
  for (QWidget* sheet : Sheets) pcData->addTab(sheet, sheet == tsData ? QStringLiteral("Data") : sheet->windowTitle());
  if (!Sheets.empty()) pcData->setCurrentWidget(Sheets.front());
}

void TFrmData::InitialiseDataPages() { SetDataPages({tsData}); }

bool TFrmData::GetDataChanged() const { return ModelDataChanged.load(); }

void TFrmData::SetDataChanged(bool Value) {
  if (!Value || (UndoRedo && UndoRedo->Enabled())) ModelDataChanged = Value;
}

void TFrmData::actHelpClick() {
  for (QAction* action : mnuHelp->actions())
    if (action->isVisible() && action->isEnabled()) return;
  mnuHelpContentsClick();
}

void TFrmData::mnuHelpContentsClick() { ++HelpShown; }

// ---------------------------------------------------------------------------
// Keys

bool TFrmData::IsGridWidget(QObject* Watched) const {
  if (!DataGrid || !Watched) return false;
  if (Watched == DataGrid || Watched == sbData || Watched == DataGrid->viewport()) return true;
  auto* widget = qobject_cast<QWidget*>(Watched);
  return widget && DataGrid->isAncestorOf(widget);
}

bool TFrmData::FormKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  if (Key == Qt::Key_Escape) {
    if (CancelOp.IsInitialised()) {
      CancelOp.Confirm();
      return true;
    }
    return false;
  }
  if (Shift & Qt::ControlModifier) return GridKeyDown(Key, Shift);
  return false;
}

bool TFrmData::GridKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  const Qt::KeyboardModifiers mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool keypad = Shift & Qt::KeypadModifier;
  if (mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
    switch (Key) {
      case Qt::Key_Left: SelectPreviousDataList(); return true;
      case Qt::Key_Right: SelectNextDataList(); return true;
      case Qt::Key_Insert: SetDataArrayList(FDataArray); return true;
      case Qt::Key_Delete: DeleteDataList(); return true;
      case Qt::Key_O: actFileOpen->trigger(); return true;
      case Qt::Key_S: actFileSave->trigger(); return true;
      default: break;
    }
    if (keypad && Key == Qt::Key_Plus) return SetDataArrayList(FDataArray), true;
    if (keypad && Key == Qt::Key_Minus) return DeleteDataList(), true;
    return false;
  }
  if (mods == Qt::ShiftModifier) {
    if (Key == Qt::Key_Insert || (keypad && Key == Qt::Key_Plus)) {
      InsertRow();
      return true;
    }
    if (Key == Qt::Key_Delete || (keypad && Key == Qt::Key_Minus)) {
      DeleteRow();
      return true;
    }
  }
  return false;
}

void TFrmData::GridKeyPress(int Key) {
  if (FDataArray && !FDataList) {
    MessageDlg(QStringLiteral("There are no data structures. Click the New Data List Tool-Button to add a new list."),
               mtWarning, {mbOK, mbHelp});
    return;
  }
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down: DataListChanged(); break;
    default: break;
  }
}

bool TFrmData::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(Watched);
  // Only the keys of this form's own widgets, each once (the application
  // sees the event before the widget does).
  if (!widget || widget->window() != this || !FConstructed) return false;
  auto* key = static_cast<QKeyEvent*>(Event);
  const bool grid = IsGridWidget(Watched);
  if (Event->type() == QEvent::KeyRelease) {
    if (grid && Watched == DataGrid) GridKeyUp(key->key(), key->modifiers());
    return false;
  }
  if (FInGridKey) return false;
  if (FormKeyDown(key->key(), key->modifiers())) return true;
  if (!grid) return false;
  if (GridKeyDown(key->key(), key->modifiers())) return true;
  // The grid handles the key first, then the form follows it.
  FInGridKey = true;
  QCoreApplication::sendEvent(Watched, Event);
  FInGridKey = false;
  GridKeyPress(key->key());
  return true;
}
