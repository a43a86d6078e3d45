// The form's set-up and tear-down, status and progress, the working state,
// closing, the window list, hints and keys.
#include "views/FrmData.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPointer>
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
#include "core/Platform.h"
#include "core/ProgressData.h"
#include "core/UIControls.h"
#include "core/UpdateUI.h"
#include "core/VersionData.h"
#include "core/VeskIniFile.h"
#include "core/ui/FrmProperty.h"
#include "core/ui/QtPlatform.h"
#include "core/ui/QtControls.h"
#include "core/ui/QtSubMenu.h"
#include "core/ui/VirtualStringGrid.h"
#include "views/Cursors.h"

// ---------------------------------------------------------------------------
// Set-up and tear-down

void TFrmData::Construct() {
  InitialiseForm();
  UndoRedo->Disable();
  try {
    FFileVerify = std::make_unique<TFileVerify>(CurrentFileVersion());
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
  // Until a file is chosen, the file dialogs open beside the newest recent
  // file, where the user last worked, not in the process's working folder.
  if (FileNames && FileNames->Count() > 0 && FileDialogFolder().isEmpty())
    SetFileDialogFolder(FileNames->Entry(0).Name);
  if (auto* owner = dynamic_cast<TFrmData*>(parentWidget())) {
    owner->AddWindow(this);
    AddWindow(owner);
  }
  FFileOperation = false;
  FAddInData.clear();
  evtConfirm.Reset();
  evtCancel.Reset();
  // The callbacks may come from a worker: the display changes on the UI
  // thread (at once when called there).
  FUIStatusProgress = std::make_unique<TUIStatusProgress>();
  FUIStatusProgress->OnUpdateStatus = [this](const QString& Text) {
    Platform().Synchronize([&] { SetStatusMessage(Text); });
  };
  FUIStatusProgress->OnUpdateProgress = [this](int Value) { Platform().Synchronize([&] { SetProgressPosition(Value); }); };
  FUIStatusProgress->OnInitialiseProgress = [this] { Platform().Synchronize([&] { UIInitialiseProgress(); }); };
  FUIStatusProgress->OnFinaliseProgress = [this] { Platform().Synchronize([&] { UIFinaliseProgress(); }); };
  FUIStatusProgress->OnFinaliseStatus = [this] { Platform().Synchronize([&] { UIFinaliseStatus(); }); };
  FUIStatusProgress->OnSetWorking = [this](bool Value) { Platform().Synchronize([&] { SetWorking(Value); }); };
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
      // Only a list this window changed: the program's other windows
      // keep theirs, and the one written last would win.
      if (FileNames->Changed()) FileNames->WriteIniData(DefaultIniName());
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
  btnDataListAdd->resize(btnDataListAdd->sizeHint().expandedTo(btnDataListAdd->minimumSize()));
  AlignCentre(*btnDataListAdd, pnlData->rect(), true);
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

void TFrmData::SetCancelFlag(std::atomic<bool>* Flag) { CancelOp.Initialise(Flag, QString(), QString()); }

void TFrmData::WaitUntilTrue(const std::atomic<bool>& Flag) {
  while (!Flag.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

namespace {

// Ends a wait for a modeless dialog's result once it has one: at its end
// (done, accept, reject) or when it closes or hides with one. A dialog that
// hides without one (it hides while the user picks in a view) is still
// waited for.
class TModalResultWatch final : public QObject {
 public:
  TModalResultWatch(QDialog& ADialog, QEventLoop& ALoop) : FDialog(ADialog), FLoop(ALoop) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == &FDialog && (Event->type() == QEvent::Hide || Event->type() == QEvent::Close) &&
        FDialog.result() != 0)
      FLoop.quit();
    return false;
  }

 private:
  QDialog& FDialog;
  QEventLoop& FLoop;
};

}  // namespace

int TFrmData::WaitForModalResult(QDialog* Form) {
  QPointer<QDialog> form(Form);
  if (form && form->result() == 0) {
    // The window's events are handled as they come, the dialog's buttons
    // among them, and the loop sleeps in between: no pass that leaves the
    // user's input for later, no polling. A platform that keeps its
    // hand-overs to this thread in a queue of its own is asked for them a
    // few times a frame.
    QEventLoop loop;
    connect(form, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    TModalResultWatch watch(*form, loop);
    form->installEventFilter(&watch);
    QTimer poll;
    if (!dynamic_cast<TQtPlatform*>(&Platform())) {
      connect(&poll, &QTimer::timeout, &loop, [] { Platform().ProcessMessages(); });
      poll.start(5);
    }
    loop.exec();
    if (form) form->removeEventFilter(&watch);
  }
  // A dialog gone without a result, or left when the program quits, is
  // cancelled.
  return form && form->result() != 0 ? form->result() : mrCancel;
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

void TFrmData::AlignCentre(QWidget& Control, const QRect& Area, bool Middle) {
  const int left = Area.left() + (Area.width() - Control.width()) / 2;
  const int top = Middle ? Area.top() + (Area.height() - Control.height()) / 2 : Control.y();
  Control.move(left, top);
}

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
  if (Event->type() == QEvent::ShortcutOverride) {
    // The Edit menu's commands (Undo, Redo, Paste) are enabled as they
    // stand when the menu opens; a shortcut typed without opening it would
    // find them as the menu last left them (Ctrl+Z dead after the menu was
    // opened with nothing to undo). They are brought up to date before the
    // key is matched to a shortcut.
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || widget->window() != this || !FConstructed) return false;
    // Only for their own keys: Paste's state reads the clipboard.
    const QKeySequence keys(static_cast<QKeyEvent*>(Event)->keyCombination());
    for (const QAction* action : {actUndo, actRedo, mnuPaste})
      if (!action->shortcut().isEmpty() && action->shortcut() == keys) {
        mnuEditClick();
        break;
      }
    return false;
  }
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
