// The form definition: its actions (captions, hints, shortcuts, pictures),
// menus, tool bars, the data area and status bar, and the wiring of the
// actions to the commands; the small helper classes of the form.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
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
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "core/EnvironmentSettings.h"
#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/ProgressData.h"
#include "core/ui/QtControls.h"
#include "core/ui/QtSubMenu.h"
#include "views/FrmData.h"

// ---------------------------------------------------------------------------
// Small pieces

void TManualResetEvent::Set() {
  {
    // The flag changes under the mutex, so a waiter cannot test FSet, find it false and then miss
    // the notification on its way to sleep.
    std::lock_guard lock(FMutex);
    FSet = true;
  }
  // Notified after the lock is released, so a woken thread does not at once block on the mutex.
  // All waiters are woken because the flag stays set and no waiter uses it up.
  FChanged.notify_all();
}

// Nobody is notified, as waiters only wait for the flag to become true. A waiter tests the flag
// once it holds the mutex again, so a Reset straight after Set can make it go on waiting.
void TManualResetEvent::Reset() {
  std::lock_guard lock(FMutex);
  FSet = false;
}

// The answer is a snapshot: another thread may set or reset the flag as soon as the lock is
// released.
bool TManualResetEvent::IsSet() const {
  std::lock_guard lock(FMutex);
  return FSet;
}

// Returns at once when the flag is set already, even for 0 milliseconds. The predicate is tested
// again after each wake-up, so a spurious one does not end the wait, and at the time limit the
// result is the flag's value then. Waiting does not reset the flag.
bool TManualResetEvent::WaitFor(int Milliseconds) {
  std::unique_lock lock(FMutex);
  return FChanged.wait_for(lock, std::chrono::milliseconds(Milliseconds), [this] { return FSet; });
}

// The command leaves its menus first and the module is unloaded after that, so no menu still
// offers the add-in once its module is gone. Menu is a QPointer and reads null when the action was
// deleted earlier, for instance with its window; the action itself is not deleted here.
TAddInData::~TAddInData() {
  if (QAction* action = Menu.data()) {
    // A copy of the list, since removeAction changes the action's own list while the loop runs.
    const auto widgets = action->associatedObjects();
    for (QObject* object : widgets)
      if (auto* widget = qobject_cast<QWidget*>(object)) widget->removeAction(action);
  }
  // QLibrary's destructor does not unload the library, so it has to be asked for. Package is empty
  // for an entry that has no module.
  if (Package) Package->unload();
}

// Builds two flat arrow buttons without margins or a gap, 11 pixels each and so 22 together, low
// enough to sit beside the list box. The layout and buttons are children of the widget and are
// freed with it.
TUpDown::TUpDown(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  btnNext = new QToolButton(this);
  // The up arrow reports btNext and the down arrow btPrev; handlers must go by these values, not
  // by the direction of the arrow.
  btnNext->setArrowType(Qt::UpArrow);
  btnPrev = new QToolButton(this);
  btnPrev->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {btnNext, btnPrev}) {
    button->setAutoRaise(true);
    button->setFixedHeight(11);
    layout->addWidget(button);
  }
  // OnClick is looked at on each click, so it may be assigned or replaced after construction, and
  // a click without a handler does nothing.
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
  // Closing the window only hides it. The form object lives on until its owner or the code that
  // made it deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The order matters: menus and tool bars place the actions made here, and ConnectActions needs
  // the widgets and menu entries of all four steps. DataGrid is still nullptr throughout; the
  // steps that call virtual operations wait for Construct.
  CreateActions();
  CreateMenus();
  CreateToolBars();
  CreateDataArea();
  StatusBar = new QStatusBar(this);
  setStatusBar(StatusBar);
  StatusPanel = new QLabel(StatusBar);
  // The stretch of 1 gives the message all the width the progress bar leaves. As a normal widget
  // it is hidden while the status tip of an action shows, whereas the permanent progress bar stays
  // visible.
  StatusBar->addWidget(StatusPanel, 1);
  ProgressBar = new QProgressBar(StatusBar);
  ProgressBar->setRange(0, 100);
  ProgressBar->setMaximumWidth(240);
  ProgressBar->setVisible(false);
  StatusBar->addPermanentWidget(ProgressBar);
  // The wrapper is a member, so it is destroyed before the QWidget destructor deletes the child
  // bar it was given.
  FProgressBarControl = std::make_unique<TQtProgressBar>(ProgressBar);
  tmrHint = new QTimer(this);
  // Each start of the timer hides the hint once; without single shot it would go on firing at
  // every interval.
  tmrHint->setSingleShot(true);
  connect(tmrHint, &QTimer::timeout, this, [this] { HideHintWindow(); });
  // Wired after CreateDataArea, because adding the first tab already emits currentChanged, which
  // would otherwise run RefreshDataGrid before the set-up steps.
  ConnectActions();
  pcData->setCurrentIndex(0);
  resize(900, 640);
}

// Makes the actions only; what they do is wired in ConnectActions. The form is their parent, which
// frees them and lets the loop at the end find them all. Runs first, as the later steps use these
// pointers.
void TFrmData::CreateActions() {
  const auto make = [this](const QString& Caption, const QString& Hint = QString()) {
    auto* action = new QAction(Caption, this);
    // Without a hint the tips are left alone, and Qt derives the tool tip from the caption.
    if (!Hint.isEmpty()) {
      // "Short|Long": the short text is the tool tip, the long one the
      // status tip.
      const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
      // For "Open|Open a data file" bar is 4: the tool tip is the first 4 characters, "Open", and
      // the status tip starts at 5, "Open a data file". A hint without a bar serves as both.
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
  // Qt flips the checked state before it emits triggered, so the command already finds the new
  // state when it runs.
  actDataListMarkData->setCheckable(true);
  actDataListCopyMarked = make(QStringLiteral("Marked"));
  actDataListMarkAll = make(QStringLiteral("Mark All"));
  actDataListUnmarkAll = make(QStringLiteral("Unmark All"));
  actClipboardCopyDataList = make(QStringLiteral("Data List"), QStringLiteral("Copy Data List to Clipboard"));
  // The copy commands differ only in their modifiers: Ctrl+C for actCopy, Ctrl+Shift+C for the
  // list, Ctrl+Alt+C for all lists and Alt+Shift+C for the cell. Keep every combination unique in
  // the window: Qt treats one shared by two enabled actions as ambiguous and triggers neither.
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
    // Adding the action to the form itself makes its shortcut work even when no menu or tool bar
    // made here holds it, as with actCopy. Entries that CreateMenus makes later, such as Set
    // Slope, are not in this loop; a shortcut given to one of them would depend on its menu.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
}

void TFrmData::CreateMenus() {
  QMenuBar* bar = menuBar();
  mnuFile = bar->addMenu(QStringLiteral("&File"));
  mnuFile->addAction(actFileOpen);
  mnuRecentFiles = mnuFile->addMenu(QStringLiteral("Recent Files"));
  mnuRecentFiles->setEnabled(false);
  // Wraps the menu without replacing it: the QMenu belongs to its parent menu, and the wrapper, a
  // member, is gone before the window deletes its child widgets.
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

  mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
  mnuEdit->addAction(actUndo);
  mnuEdit->addAction(actRedo);
  mnuEdit->addSeparator();
  mniCopytoClipboard = mnuEdit->addMenu(QStringLiteral("Copy to Clipboard"));
  mniCopytoClipboard->addAction(actCopyCell);
  mniCopytoClipboard->addAction(actClipboardCopyDataList);
  mniCopytoClipboard->addAction(actClipboardCopyAllDataLists);
  // An alias, not a second action: enabling, renaming or connecting mnuPaste does the same to
  // actClipboardPaste in the pop-up menu.
  mnuPaste = actClipboardPaste;
  mnuEdit->addAction(mnuPaste);
  mnuEdit->addAction(actEnvironmentSettings);

  mnuData = bar->addMenu(QStringLiteral("&Data"));
  mnuData->addAction(actDataFormats);
  mnuView = bar->addMenu(QStringLiteral("&View"));
  // Also an alias. Making it checkable therefore makes the button on the View tool bar a toggle
  // too, and both show the same state.
  mnuViewProperties = actViewProperties;
  mnuViewProperties->setCheckable(true);
  mnuView->addAction(mnuViewProperties);
  mnuWindow = bar->addMenu(QStringLiteral("&Window"));
  mnuWindow->setEnabled(false);
  mnuHelp = bar->addMenu(QStringLiteral("&Help"));
  mnuHelpContents = mnuHelp->addAction(QStringLiteral("Help"));

  // This menu hangs on no menu bar, so the form is its parent and frees it. It shares most actions
  // with the main menus, so their enabled state is the same in both places.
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
  // A separator is an action as well; kept in a member, it can be hidden together with the
  // commands below it.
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
  // A separate entry from actDataFormats: this one edits the formats of the active list, the other
  // the default formats.
  mniDataFormats = pmDataGrid->addAction(QStringLiteral("Data Formats"));
  mniDataListSplitter = pmDataGrid->addSeparator();
  mniDataList = pmDataGrid->addMenu(QStringLiteral("Data Lists"));
  // The entry is kept in no member, so it is wired here and not in ConnectActions. It runs the
  // same command as actClipboardCopyAllDataLists.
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
  // The panel makes the list box and its order buttons one item of the tool bar, so they stay side
  // by side when the bar is rearranged.
  pnlNavigation = new QWidget(tbNavigation);
  auto* navigation = new QHBoxLayout(pnlNavigation);
  navigation->setContentsMargins(2, 0, 2, 0);
  cbxList = new QComboBox(pnlNavigation);
  cbxList->setToolTip(QStringLiteral("Active Data List"));
  // Leaves room for about 16 characters, so the box does not shrink to nothing while there are no
  // lists or only short names.
  cbxList->setMinimumContentsLength(16);
  navigation->addWidget(cbxList);
  udListOrder = new TUpDown(pnlNavigation);
  udListOrder->setToolTip(QStringLiteral("Reorder Data Lists"));
  navigation->addWidget(udListOrder);
  tbNavigation->addWidget(pnlNavigation);
  tbNavigation->addAction(actDataListPrevious);
  tbNavigation->addAction(actDataListNext);
  // The tool bar makes its buttons in addAction, so this must come after the two calls above. The
  // search also finds the arrows of udListOrder, which have no default action and match neither
  // test.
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
  // The edit takes the width left over beside the label when the bar grows, and keeps at least 160
  // pixels.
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
  // Only the scroll bar goes in here. Its layout has no margins or spacing, so whatever joins it
  // on the page lies flush against it.
  sheet->addWidget(sbData);
  // The first tab added becomes the current one, so the Data page is in front from the start.
  pcData->addTab(tsData, QStringLiteral("Data"));
  data->addWidget(pcData);
  // The large add button floats in the middle of the data area.
  btnDataListAdd = new QPushButton(QStringLiteral("New Data List"), pnlData);
  // No layout sizes this button; setting the minimum enlarges it to 160 by 48 at once. Made after
  // pcData with the same parent, it lies above the pages, and its position has to be set by hand
  // whenever the area changes size.
  btnDataListAdd->setMinimumSize(160, 48);
  btnDataListAdd->setVisible(false);
  client->addWidget(pnlData, 1);
  setCentralWidget(pnlClient);
}

// The boundary between commands and Qt's event loop, which exceptions must not cross. It only
// reports: putting data back after a failure is up to the command. Handlers are tried in order, so
// the one for cancelling must stay first to keep a cancel silent even if it shares a base class
// with the others.
void TFrmData::RunCommand(const std::function<void()>& Command) {
  try {
    Command();
  } catch (const ECancelled&) {
    // The user asked for it, and the work was undone.
  } catch (const EVesk& e) {
    ShowError(e.Message());
  } catch (const std::exception& e) {
    // The text of a standard exception is read as UTF-8. An error that is neither of the types
    // above nor a std::exception is not caught and passes on to the caller.
    ShowError(QString::fromUtf8(e.what()));
  }
}

void TFrmData::ConnectActions() {
  // Each command runs through RunCommand: an error is shown, not lost.
  const auto on = [this](auto* Sender, auto Signal, std::function<void()> Command) {
    // Command is captured by value because it must outlive this method; the inner lambda may use a
    // reference, as RunCommand finishes before the slot returns. With the form as context, the
    // connection ends when the form is destroyed. The slot takes no arguments, so the checked flag
    // of triggered is dropped.
    connect(Sender, Signal, this, [this, Command] {
      RunCommand([this, &Command] {
        // Inside RunCommand, so an error raised here is shown as well, and the command is then not
        // run.
        BeforeCommand();
        Command();
      });
    });
  };
  const auto act = [&](QAction* Action, std::function<void()> Command) { on(Action, &QAction::triggered, std::move(Command)); };
  // The lambdas call the methods when the signal arrives, not now, so a virtual command reaches
  // the descendant's override although it is wired in the base constructor. One connection covers
  // the menu entry, the tool button and the shortcut of an action.
  act(actNewProject, [this] { actNewProjectExecute(); });
  act(actFileOpen, [this] { actFileOpenExecute(); });
  act(actFileSave, [this] { actFileSaveExecute(); });
  act(actFileSaveAs, [this] { actFileSaveAsExecute(); });
  act(actImportASCII, [this] { actImportASCIIExecute(); });
  act(actImportCSV, [this] { actImportCSVExecute(); });
  act(actExportASCII, [this] { actExportASCIIExecute(); });
  act(actExportCSV, [this] { actExportCSVExecute(); });
  act(actPrint, [this] { actPrintExecute(); });
  act(actDataFormats, [this] { actDataFormatsClick(); });
  act(mniDataFormats, [this] { DataFormatsMenuClick(); });
  act(actEnvironmentSettings, [this] { actEnvironmentOptionsClick(); });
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
  // Covers mnuPaste too, which is the same action; connecting that one as well would paste twice.
  act(actClipboardPaste, [this] { actClipboardPasteExecute(); });
  act(actCopyCell, [this] { actCopyCellExecute(); });
  act(actCopy, [this] { actCopyExecute(); });
  act(actUndo, [this] { actEditUndoExecute(); });
  act(actRedo, [this] { actEditRedoExecute(); });
  act(actView, [this] { actViewClick(); });
  act(actHelp, [this] { actHelpClick(); });
  act(mnuHelpContents, [this] { mnuHelpContentsClick(); });
  // Goes through close() and thus closeEvent, the same way as the window's own close button.
  act(mnuClose, [this] { close(); });
  act(mniClipBrdCopyHeadings, [this] { mniClipBrdCopyHeadingsClick(); });
  act(mniSetSlope, [this] { mniSetSlopeClick(); });
  act(mniReverseNodeOrder, [this] { ReverseNodeOrderPopUpMenuClick(); });
  act(mniAudit, [this] { mniAuditClick(); });
  // An action of its own with the command of actViewProperties; unlike that one it has no check
  // mark.
  act(mniProperties, [this] { actViewPropertiesExecute(); });
  // The aboutToShow signals come before a menu appears, so each handler can bring the entries up
  // to date for the current list and selection. The two copy menus, in the Edit menu and in the
  // grid's pop-up, share one handler.
  on(mnuEdit, &QMenu::aboutToShow, [this] { mnuEditClick(); });
  on(mniCopytoClipboard, &QMenu::aboutToShow, [this] { actCopyToClipboardUpdate(); });
  on(mnuCopyToClipboard, &QMenu::aboutToShow, [this] { actCopyToClipboardUpdate(); });
  on(mniDataList, &QMenu::aboutToShow, [this] { actDataArraySetStatusUpdate(); });
  on(mnuView, &QMenu::aboutToShow, [this] { actViewClick(); });
  on(pmDataGrid, &QMenu::aboutToShow, [this] { pmDataGridPopup(); });
  // The activated signal comes only from a choice by the user, even of the item already shown.
  // Filling the box or setting its index in code does not run cbxListChange, so the form can
  // update it without switching lists.
  connect(cbxList, QOverload<int>::of(&QComboBox::activated), this, [this](int) { RunCommand([this] { cbxListChange(); }); });
  // OnClick holds a single handler, so assigning it again replaces this one.
  udListOrder->OnClick = [this](TUpDown::TUDBtnType Button) { RunCommand([this, Button] { udListOrderClick(Button); }); };
  // Only typing emits textEdited; setting the text in code, as when another list is shown, does
  // not count as an edit of the description.
  connect(edtListDescription, &QLineEdit::textEdited, this, [this](const QString&) {
    RunCommand([this] {
      // Both steps share one RunCommand: when the first raises an error, the second is skipped and
      // one message is shown.
      edtListDescriptionKeyPress();
      edtListDescriptionChange();
    });
  });
  on(btnDataListAdd, &QPushButton::clicked, [this] { actDataListNewExecute(); });
  // Also emitted when code changes the page. The grid is reloaded only when its own page comes to
  // the front; with no page left Index is -1, for which widget() gives a null pointer and nothing
  // happens.
  connect(pcData, &QTabWidget::currentChanged, this, [this](int Index) {
    if (pcData->widget(Index) == tsData) RunCommand([this] { RefreshDataGrid(); });
  });
}

