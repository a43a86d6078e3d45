// The root form of every editor window: one collection of data lists (the
// data array) and its active list shown in the list grid, with the commands
// every editor window shares: choosing, adding, deleting and ordering lists,
// rows inserted and deleted with undo, marking, the clipboard, the property
// editor, undo and redo, files opened and saved with the recent-files menu,
// the window list, status text and progress, the environment settings and
// the window's placement.
//
// Descendants (the graph form, the surface editor, the main window, the
// section forms) plug in their data kinds, files, captions and views through
// its virtual operations. Make a form with TFrmData::Create<T>(...): the
// set-up steps call virtual operations, which C++ dispatches to the
// descendant only once its constructor has run. Descendants free what they
// own in their own destructors.
//
// The commands are methods doing their work through the model's classes,
// so they can be called without the window: the actions only call them.
// They live in their own files: FrmData.cpp (the form, status, working
// state, window list, keys), FrmDataLists.cpp (the lists of the array),
// FrmDataGrid.cpp (grid editing, undo, marking, clipboard, the property
// editor), FrmDataStrings.cpp (the node-string commands of the grid's menu),
// FrmDataSettings.cpp (environment file, placement, folders, cursors,
// add-ins), FrmDataFiles.cpp (file commands, recent files),
// FrmDataExchange.cpp (text and CSV import and export, printing, data
// formats, the environment settings dialog). UI thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/CancelOp.h"
#include "core/IList.h"
#include "core/IUpdateUI.h"
#include "core/Platform.h"
#include "core/StreamData.h"
#include "core/Undo.h"

class IContainerDataList;
class IImportData;
class TFileImportText;
class IProperty;
class QAction;
class QComboBox;
class QDialog;
class QStatusBar;
class QLabel;
class QLibrary;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TEnvironmentSettings;
class TFileData;
class TFileVerify;
class TFilesMenu;
class TListNode3DLine;
class TNode3D;
class TQtProgressBar;
class TQtStatusPanel;
class TQtSubMenu;
class TUIStatusProgress;
class TUndoListData;
class TVeskIniFile;
class TVirtualStringGrid;

// A waitable flag that stays set until it is reset.
class TManualResetEvent {
 public:
  void Set();
  void Reset();
  bool IsSet() const;
  // True when set within Milliseconds.
  bool WaitFor(int Milliseconds);

 private:
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  bool FSet = false;
};

// An add-in: its file, its menu command and its loaded module. Freeing the
// entry takes the command off its menu and unloads the module.
class TAddInData {
 public:
  ~TAddInData();
  QString FileName;
  QPointer<QAction> Menu;
  std::unique_ptr<QLibrary> Package;
};

// The up and down buttons that reorder the lists.
class TUpDown : public QWidget {
 public:
  enum TUDBtnType { btNext, btPrev };
  explicit TUpDown(QWidget* AParent);
  std::function<void(TUDBtnType Button)> OnClick;
  QToolButton* btnNext;
  QToolButton* btnPrev;
};

class TFrmData : public QMainWindow {
 public:
  // The answers of the file questions.
  static constexpr int SaveAnswerSave = 100;
  static constexpr int SaveAnswerSaveAs = 101;
  static constexpr int SaveAnswerDontSave = 102;

  // Makes the form and runs its set-up; an error destroys the half-made form
  // and is raised on.
  template <class T, class... TArgs>
  static T* Create(TArgs&&... Args) {
    T* form = new T(std::forward<TArgs>(Args)...);
    try {
      static_cast<TFrmData*>(form)->Construct();
    } catch (...) {
      delete form;
      throw;
    }
    return form;
  }
  ~TFrmData() override;

  // ======== Virtual operations, in the order of their slots

  virtual void actDataListDeleteExecute();
  virtual void actDataListDeleteRowExecute();
  virtual void actDataListNextExecute();
  virtual void actDataListPreviousExecute();
  // Chooses a text file and imports it into the active list.
  virtual void actImportASCIIExecute();
  virtual void cbxListChange();
  // The first set-up step: undo manager, recent files, the window lists of
  // this form and its owner, events, status callbacks, environment settings,
  // the property editor's state, the environment file.
  virtual void InitialiseForm();
  virtual void SetActiveIndex(int Value) { FActiveIndex = Value; }
  // The grid offers at least that many data columns.
  virtual void SetDataDimensions(int Value);
  virtual void SetEnvironmentSettings(std::unique_ptr<TEnvironmentSettings> Settings);
  // Shows a data item (its list active, its page open); False here.
  virtual bool NavigateToData(IData* Data);
  // Adds a new list to DataArray and makes it active; nullptr without one.
  virtual IListDataEdit* SetDataArrayList(IContainerDataList* DataArray);
  // GetCaptionTitle + " Version " + GetVersionString.
  virtual QString GetTitleVersion();
  // "Product=<title>" and "Version=<version>" lines; empty values left out.
  virtual QString GetProductInfo();
  virtual bool CanDeleteDataList() { return true; }
  // Whether a file just opened or saved becomes the form's data file.
  virtual bool IsOwnDataFile() { return true; }
  // A file opened or saved by the file commands becomes the data file that
  // Save writes and the recent-files menu names.
  virtual void DataFileChosen(const QString& FileName);
  virtual void ClearData();
  virtual void RemoveListData(const TIndexValid& Valid);
  // The active list to the clipboard while the grid has the focus.
  virtual bool CopyDataToClipboard();
  virtual void CreateEnvironmentSettings();
  virtual void AddDataListItem(IContainerDataList* DataArray);
  // Progress steps of a whole file write; 0 here.
  virtual int64_t GetStreamDataCount() { return 0; }
  // The hourglass here; graph forms the default cursor.
  virtual int GetBusyCursor() { return -11; }
  virtual void AssignDataList(IListDataEdit* List);
  virtual void DeleteRow();
  virtual void InsertRow();
  virtual void SelectPreviousDataList();
  // "txt".
  virtual QString GetDefaultExt();
  virtual void DeleteAllData(bool GetRedo);
  virtual void DeleteDataList();
  virtual void DisableDataActions();
  // Frees what the form owns before the window goes: the undo manager here.
  virtual void DisposeObjects();
  virtual bool DeleteDataIndex(int Index);
  virtual void EnableDataActions();
  virtual QString GetOpenFilter();
  // Makes the recent-files menu object: a TFilesMenu here.
  virtual std::unique_ptr<TFilesMenu> GetFilesMenuClass();
  virtual QString GetSaveNameText() { return QString(); }
  virtual bool FileOpen(const QString& FileName);
  virtual bool FileSave(TFileVersion Version, const QString& FileName);
  virtual bool SaveDataFile(const QString& FileName);
  virtual void DataListModified();
  virtual QString GetCaptionTitle() { return QString(); }
  // "Vesk Data Form".
  virtual QString GetEnvironmentName();
  virtual bool GetDataPagesVisible();
  virtual IUndoPtr GetUndoDeleteRow(int Index);
  virtual IUndoPtr GetUndoInsertRow(int Index);
  virtual void glSetDataList();
  virtual void DataListChanged();
  virtual void GridDataChanged(int DataIndex);
  virtual void GridKeyPress(int Key);
  virtual void GridActiveIndexChanged(int DataIndex);
  // ======== Long edits of the active list: imports and pastes (FrmDataExchange.cpp)

  // A long edit of a list, made on the UI thread and run where RunListWork
  // runs it: it reports to Progress, stops at Cancel by raising ECancelled
  // with the list as it was, and answers its one undo item (nullptr when it
  // changed nothing).
  using TListWorkProc = std::function<IUndoPtr(const IUpdateUIPtr& Progress, const std::atomic<bool>& Cancel)>;
  // Runs Work and then Finish (also after a failure, which is told after
  // it). Here on the UI thread at once, answering True; a form whose list
  // belongs to a surface runs it as the surface's task (Esc asks
  // CancelQuestion) and answers False while it runs.
  virtual bool RunListWork(const TCancelQuestion& CancelQuestion, std::function<void(std::atomic<bool>& Cancel)> Work,
                           std::function<void()> Finish);
  // What Esc asks about an import and a paste run as a task.
  static const TCancelQuestion ImportCancelQuestion;
  static const TCancelQuestion PasteCancelQuestion;
  // The import into the active list: its ImportData. Data replaced without
  // undo are only taken out by the work (a cancelled or failed import puts
  // them back); ImportListData frees them when it ends.
  virtual TListWorkProc ImportWork(int ImportAction, const std::shared_ptr<IImportData>& Import);
  // The paste of Text into the active list from row Index, the question
  // about overwriting asked already.
  virtual TListWorkProc PasteWork(int Index, const QString& Text);
  // Drops the undo items that name the data an import replaced without undo.
  virtual void DisposeReplacedUndo(IListDataEdit* List);
  // After an import (Imported) or a paste, done, failed or cancelled: the
  // grid reloaded; graph forms draw the list again.
  virtual void ListWorkDone(bool Imported);
  // Imports into the active list as long work; the undo item is recorded
  // when it ends. True when it imported (False while it runs as a task).
  bool ImportListData(int ImportAction, const std::shared_ptr<TFileImportText>& Import);
  // Pastes Text into the active list from row Index as long work (asking
  // first before overwriting present rows).
  void PasteRows(int Index, const QString& Text);
  // A long edit's last step: when its stop flag Cancel was set after the work
  // was through, the edit's Undo is undone and dropped.
  static void UndoStoppedAfterEnd(IUndoPtr& Undo, const std::atomic<bool>* Cancel);
  virtual void InitialiseDataGrid();
  virtual void InitialiseStatusPanel();
  // Repaint hook after row edits; nothing here.
  virtual void InvalidateViews(int Record) { (void)Record; }
  // The keyboard shortcuts of the grid; True when the key was handled.
  virtual bool GridKeyDown(int Key, Qt::KeyboardModifiers Shift);
  virtual void GridKeyUp(int Key, Qt::KeyboardModifiers Shift) { (void)Key, (void)Shift; }
  virtual void SelectDataList();
  // Loads the add-ins of the folder; none here.
  virtual void LoadAddIns(const QString& Folder) { (void)Folder; }
  virtual void SelectNextDataList();
  // After every undo or redo of an item the form made: reloads the grid.
  virtual void DataUndone();
  virtual void GridDataEdited() {}
  virtual void GridTransferDataIn();
  virtual std::shared_ptr<TUndoListData> DeleteMarkedData(const TArrayBoolean& Marked, IListDataEdit* ListData);
  virtual QString GetRegistryKey();
  virtual TUndoPtr RemoveAllDataUndo(bool GetRedo);
  virtual QString GetSaveFilter() { return GetOpenFilter(); }
  virtual QString GetSaveFileName();
  virtual void SetDataArray(IContainerDataList* Value);
  virtual void SetDataListCaptions();
  virtual void SetDataList(IListDataEdit* Value);
  virtual void SetExportActionsEnabled();
  virtual void SetImportExportActionsEnabled(bool Value);
  virtual void SetFileOperation(bool Value);
  virtual void SetActionsEnabled(bool Value);
  virtual void UpdateActionVisibility() {}
  virtual void SetListNavigationEnabled(bool Value);
  virtual void SetDataGridSizeOptions();
  virtual void UpdateLayout();
  virtual void InitialiseDataPages();
  virtual void SetWorking(bool Value);
  virtual void LayoutIniData(bool Write, TVeskIniFile& IniFile);
  virtual void RefreshDataGrid();
  virtual void DisposeAddInData();
  // Whether the item at Index is used by other data and must survive
  // "Delete All Data"; False here.
  virtual bool DataUsed(int Index) { (void)Index; return false; }
  virtual void GetListBoxItems();
  // The database folder, created when missing.
  virtual QString GetDatabaseFolder();

  // Runs a command of the window: an error it raises is shown to the user.
  static void RunCommand(const std::function<void()>& Command);
  // Runs before every command of the window's actions (the graph forms make
  // their view's GL context current); nothing here.
  virtual void BeforeCommand() {}

  // ======== Import, export, printing, formats, environment (FrmDataExchange.cpp)

  // Chooses a comma-separated file and imports it into the active list.
  virtual void actImportCSVExecute();
  bool ImportCSV(const QString& FileName);
  // Chooses a file and writes the active list to it ("There is no data to
  // export. " for a list without data).
  void actExportASCIIExecute();
  void actExportCSVExecute();
  void ExportCSV(const QString& FileName);
  // The print dialog, then the active list on paper.
  void actPrintExecute();
  // "Default Data Formats", modal.
  void actDataFormatsClick();
  // The active list's own format editor, then the grid is loaded again.
  void DataFormatsMenuClick();
  // "Environment Settings" over the form's options, modal; OK applies the
  // processor choice at once.
  void actEnvironmentOptionsClick();

  // ======== Status and progress (FrmData.cpp)

  void SetStatusMessage(const QString& Text);
  void StatusUpdate(const QString& Text);
  void ClearStatusMessage() { SetStatusMessage(QString()); }
  QString StatusMessage() const;
  void InitialiseProgress(const QString& Status);
  void InitialiseProgressBar(int Min, int Max);
  void FinaliseProgress();
  void FinaliseProgressBar();
  void SetProgressBarActive(bool Value);
  void SetProgressPosition(int Value);
  void UIInitialiseProgress();
  void UIFinaliseProgress();
  void UIFinaliseStatus();
  // A reporter over the form's progress bar and status message: a
  // TUpdateUIThread when Threaded (work on another thread), else a TUpdateUI.
  IUpdateUIPtr GetUpdateUI(bool Threaded, TRenderProc RenderProc);
  TUIStatusProgress* UIStatusProgress() const { return FUIStatusProgress.get(); }

  // ======== Working state, closing, windows, small services (FrmData.cpp)

  bool GetWorking() const { return WorkingCount.load() > 0; }
  bool FileOperation() const { return FFileOperation; }
  // Whether the form may close now: refused (with the "Working" message)
  // while it works; otherwise the modal and stay-on-top windows close and
  // the environment file is written.
  bool FormClose();
  void AddWindow(QWidget* Window);
  void RemoveWindow(QWidget* Window);
  void CloseChildForms();
  const std::vector<QPointer<QWidget>>& Windows() const { return FWindows; }
  // Shows the listed window at that place of the Window menu.
  void ShowWindow(int Index);
  std::atomic<bool>* GetCancelFlag();
  void SetCancelFlag(std::atomic<bool>* Flag);
  void WaitUntilTrue(const std::atomic<bool>& Flag);
  // Handles the window's events until the modeless Form has a result (it
  // may hide meanwhile, as it does for a pick in a view), and answers it;
  // mrCancel when the form went without one.
  int WaitForModalResult(QDialog* Form);
  void ShowHintWindow(int X, int Y, int MaxWidth, int Interval, const QString& Text);
  void HideHintWindow();
  QLabel* HintWindow() const { return FHintWindow; }
  QRect GetChildRect(QWidget* Window);
  QString GetVersionString();
  void SetCaptionFileName(const QString& FileName);
  QString GetDataCaption();
  QString GetTimeIntervalsCaption();
  void SetDataPages(const std::vector<QWidget*>& Sheets);
  // Places Control in the middle of Area across (and, with Middle, down).
  static void AlignCentre(QWidget& Control, const QRect& Area, bool Middle);
  // The project's changed flag: True is kept only while undo is enabled.
  bool GetDataChanged() const;
  void SetDataChanged(bool Value);
  void SetDataGatheringProcedures(IListGrid* ListData);
  // The form's key preview: Escape asks to cancel a registered operation;
  // other keys with Ctrl go to GridKeyDown. True when handled.
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void actHelpClick();
  void mnuHelpContentsClick();
  // How many times the help contents were asked for (no help viewer here).
  int HelpShown = 0;

  // ======== Data lists (FrmDataLists.cpp)

  IContainerDataList* DataArray() const { return FDataArray; }
  IListDataEdit* DataList() const { return FDataList; }
  void SetActiveDataList();
  bool ConfirmDeleteDataList();
  void udListOrderClick(TUpDown::TUDBtnType Button);
  void edtListDescriptionChange();
  void edtListDescriptionKeyPress();
  void UpdateListComboItem(IContainerDataList* DataArray, QComboBox* Combo);
  void SetDataArrayActions(bool Value);
  void SetDataArrayEditEnabled(bool Value);
  void SetDataArrayNavigationEnabled(bool Value);
  void SetDataListActionsEnabled(bool Value);
  // The states that follow a change of list.
  void UpdateDataListState();
  void actDataListNewExecute();

  // ======== Grid editing and undo (FrmDataGrid.cpp)

  void GridDataFieldChanging(int Field, int DataIndex);
  // The choices of "Delete Data", and the answers of its buttons.
  enum TDeleteDataAction { ddaCancel, ddaWithoutUndo, ddaWithUndo };
  static constexpr int DeleteAnswerWithUndo = 101;
  static constexpr int DeleteAnswerWithoutUndo = 102;
  TDeleteDataAction ConfirmDataDelete(int Count, const QString& Descriptor);
  TDeleteDataAction GetDeleteDataAction(int Count, IListDataEdit* ListData, std::shared_ptr<TUndoListData>& UndoList);
  virtual void actDataListMarkDataExecute();
  virtual void actDataListMarkAllExecute();
  virtual void actDataListUnmarkAllExecute();
  void actDataListCopyMarkedExecute();
  void actCopyCellExecute();
  void actClipboardCopyDataListExecute();
  void actClipboardCopyAllDataListsExecute();
  virtual void actClipboardPasteExecute();
  void actCopyExecute();
  void mniClipBrdCopyHeadingsClick();
  void actCopyToClipboardUpdate();
  virtual void actDataArraySetStatusUpdate();
  void mnuEditClick();
  void CreatePropertyEditor();
  std::vector<IProperty*> GetProperties();
  void UpdatePropertyForm();
  void actViewPropertiesExecute();
  void actViewClick();
  void pmDataGridPopup();
  // Undo and redo; both mark the project changed when they changed data.
  virtual void actEditUndoExecute();
  virtual void actEditRedoExecute();

  // ======== Node-string commands of the grid's menu (FrmDataStrings.cpp)

  // The active list as a node string, nullptr when it is none.
  TListNode3DLine* ActiveNodeString() const;
  virtual void mniSetSlopeClick();
  virtual void ReverseNodeOrderPopUpMenuClick();
  void mniAuditClick();
  // The work of the three commands, each one undo step; False when nothing
  // changed.
  bool SetNodeStringSlope(double Slope, TNode3D* BaseNode);
  bool ReverseNodeOrder();
  // Spacing must be a number above 0 (else an error is shown).
  bool AuditNodeString(double Spacing);

  // ======== Settings, folders, cursors, add-ins (FrmDataSettings.cpp)

  // Reads (False) or writes (True) the form's environment file.
  void EnvironmentFile(bool Write);
  QString EnvironmentFileName();
  // Every tool bar fitted to its buttons.
  void FitToolBars();
  // A top-level form without a stored placement: most of the screen,
  // centred (its designed placement; the tool bars need the width).
  void FitToScreen();
  // A form with an owner and no stored placement, as it is first shown:
  // over the middle of its owner's window, on the owner's screen and no
  // larger than its free area.
  void PlaceOverOwner();
  void ReadPropertyEditorState();
  void WritePropertyEditorState();
  // The program's common folders.
  static QString ProgramDataFolder();
  static QString AddOnsFolder();
  TEnvironmentSettings* EnvironmentOptions() const { return FEnvironmentOptions.get(); }
  const std::vector<std::unique_ptr<TAddInData>>& AddInData() const { return FAddInData; }

  // ======== File commands and recent files (FrmDataFiles.cpp)

  virtual void actNewProjectExecute();
  void actFileOpenExecute();
  virtual void actFileSaveExecute();
  virtual void actFileSaveAsExecute();
  // FileName to the top of the recent files; saved as the form's own data
  // (IsOwnDataFile), it is the data file from now on (DataFileSaved).
  void AddRecentFile(const QString& FileName);
  // FileName was saved as the form's data: the data file, which the caption
  // names.
  virtual void DataFileSaved(const QString& FileName);
  void RecentFileClick(const QString& FileName);
  int ConfirmOverwrite(const QString& FileName);
  // The "Data Changed" question (100 save, 101 save as, 102 don't save, 2
  // cancel), for the caller to show.
  static TTaskDialogParams GetSaveChangesDialog(const QString& Text);
  // Asks "Data Changed" while the project has changed and acts on the
  // answer; True when the changes were saved or may be dropped.
  bool QuerySaveChanges(const QString& Text);
  // Ends the undo history: nothing done before can be undone. Why (as
  // "history ended by the deposition run") is what the Undo command says
  // after its caption until the next step is recorded; the status bar says
  // it now. An empty Why ends it without a word (a load).
  void EndUndoHistory(const QString& Why);
  IUpdateUIPtr StreamFile(TModeRW Action, TFileData& FileData);
  TFilesMenu* FilesMenu() const { return FileNames.get(); }
  bool ImportASCII(const QString& FileName);
  void ExportASCII(const QString& FileName);

  // ======== Fields and components

  TFileVerify* FileVerify() const { return FFileVerify.get(); }
  void SetFileVerify(std::unique_ptr<TFileVerify> Value);
  int ActiveIndex() const { return FActiveIndex; }
  int DataDimensions() const { return FDataDimensions; }
  TUndoRedo* GetUndoRedo() const { return UndoRedo.get(); }

  std::atomic<int> WorkingCount{0};
  int FXGraphCol = 0, FYGraphCol = 1, FZGraphCol = 2;
  std::unique_ptr<TUndoRedo> UndoRedo;
  TVirtualStringGrid* DataGrid = nullptr;
  TManualResetEvent evtConfirm;
  TManualResetEvent evtCancel;

  // Status area.
  QStatusBar* StatusBar;
  QLabel* StatusPanel;
  QProgressBar* ProgressBar;
  // Tool bars.
  QToolBar* tbData;
  QToolBar* tbNavigation;
  QToolBar* tbFile;
  QToolBar* tbView;
  QToolBar* tbDescription;
  QWidget* pnlNavigation;
  QComboBox* cbxList;
  TUpDown* udListOrder;
  QWidget* pnlDescription;
  QLineEdit* edtListDescription;
  // Data area.
  QWidget* pnlClient;
  QWidget* pnlData;
  QPushButton* btnDataListAdd;
  QTabWidget* pcData;
  QWidget* tsData;
  QScrollBar* sbData;
  // Menus.
  QMenu* mnuFile;
  QMenu* mnuRecentFiles;
  QMenu* mnuImport;
  QMenu* mnuExport;
  QMenu* mnuEdit;
  QMenu* mniCopytoClipboard;
  QMenu* mnuData;
  QMenu* mnuView;
  QMenu* mnuWindow;
  QMenu* mnuHelp;
  QAction* mnuClose;
  QAction* mnuPaste;
  QAction* mnuViewProperties;
  QAction* mnuHelpContents;
  // The grid's pop-up menu and its items without actions of their own.
  QMenu* pmDataGrid;
  QMenu* mnuCopyToClipboard;
  QMenu* mniDataList;
  QAction* mniClipBrdCopyHeadings;
  QAction* mniLSMark;
  QAction* mniLineSplitter;
  QAction* mniSetSlope;
  QAction* mniReverseNodeOrder;
  QAction* mniAudit;
  QAction* mniProperties;
  QAction* mniDataFormats;
  QAction* mniDataListSplitter;
  QTimer* tmrHint;
  // Actions.
  QAction* actNewProject;
  QAction* actFileOpen;
  QAction* actFileSave;
  QAction* actFileSaveAs;
  QAction* actImportASCII;
  QAction* actImportCSV;
  QAction* actExportASCII;
  QAction* actExportCSV;
  QAction* actPrint;
  QAction* actViewProperties;
  QAction* actDataListPrevious;
  QAction* actDataListNext;
  QAction* actDataListNew;
  QAction* actDataListDelete;
  QAction* actDataListInsertRow;
  QAction* actDataListDeleteRow;
  QAction* actDataListDeleteAllData;
  QAction* actDataListMarkData;
  QAction* actDataListCopyMarked;
  QAction* actDataListMarkAll;
  QAction* actDataListUnmarkAll;
  QAction* actClipboardCopyDataList;
  QAction* actClipboardCopyAllDataLists;
  QAction* actClipboardPaste;
  QAction* actCopyCell;
  QAction* actCopyToClipboard;
  QAction* actCopy;
  QAction* actDataArraySetStatus;
  QAction* actUndo;
  QAction* actRedo;
  QAction* actDataFormats;
  QAction* actEnvironmentSettings;
  QAction* actView;
  QAction* actHelp;
  QAction* actSetDataListMenuShow;
  QAction* actViewToolbars;

 protected:
  // Builds the widgets of the form definition; the set-up steps run in
  // Construct.
  explicit TFrmData(QWidget* AOwner = nullptr);
  // The set-up steps, in order (InitialiseForm, then with undo disabled the
  // file checker, graph columns, grid, layout, cursors and status panel).
  // Descendants add theirs after calling it.
  virtual void Construct();

  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  // Puts the placement read from the environment file on the screen before
  // the window first shows.
  void setVisible(bool Visible) override;

  int FActiveIndex = 0;
  // The filter chosen in the last Save As dialog (counted from 1); what
  // SaveDataFile writes may depend on it.
  int FSaveFilterIndex = 1;
  // Why the undo history was ended last (EndUndoHistory); empty once a step
  // was recorded since, or when it ended with a load.
  QString FUndoEndedWhy;
  std::vector<std::unique_ptr<TAddInData>> FAddInData;
  int FDataDimensions = 0;
  bool FFileOperation = false;
  std::unique_ptr<TFileVerify> FFileVerify;
  QLabel* FHintWindow = nullptr;
  std::unique_ptr<TUIStatusProgress> FUIStatusProgress;
  IListDataEdit* FDataList = nullptr;
  std::unique_ptr<TEnvironmentSettings> FEnvironmentOptions;
  std::unique_ptr<TFilesMenu> FileNames;
  std::unique_ptr<TQtSubMenu> FRecentFilesMenu;
  std::vector<QPointer<QWidget>> FWindows;
  std::vector<QAction*> FWindowItems;
  IContainerDataList* FDataArray = nullptr;
  std::unique_ptr<TQtProgressBar> FProgressBarControl;
  std::unique_ptr<TQtStatusPanel> FStatusPanelControl;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateDataArea();
  void ConnectActions();
  // Places the large add button in the middle of the data area.
  void AlignAddButton();
  // Whether Watched is the grid, its cell editor or its scroll bar.
  bool IsGridWidget(QObject* Watched) const;
  void UpdateWindowMenu();
  // The placement read from the environment file waits for the first show:
  // the window system takes a window's state, and places its frame rather
  // than its client area, only for a window it is about to show (the views
  // make the native window long before that, which drops a state set on
  // the widget alone).
  struct TPlacement {
    bool Pending = false;
    bool OverOwner = false;  // no stored placement: PlaceOverOwner
    bool Maximised = false;
    QPoint FramePosition;  // of the normal state
    QRect Read;            // the widget's geometry as the file left it
    QByteArray Geometry;   // the window system's own record, when stored
  };
  void ApplyPlacement();
  TPlacement FPlacement;
  bool FInGridKey = false;
  bool FConstructed = false;
  // The undo item of the cell the grid is writing back, taken before the
  // list changes and recorded once the list took the text: an entry the
  // list refuses records nothing.
  struct TCellUndo {
    IUndoPtr Item;
    IListDataEdit* List = nullptr;
    int Field = -1;
    int DataIndex = -1;
  };
  TCellUndo FCellUndo;
  void CellWritten(int DataIndex);
};

// The form works (hourglass, actions off) for the life of a scope, also when
// an error leaves it.
class TFormWorking {
 public:
  explicit TFormWorking(TFrmData& AForm) : FForm(AForm) { FForm.SetWorking(true); }
  ~TFormWorking() { FForm.SetWorking(false); }
  TFormWorking(const TFormWorking&) = delete;
  TFormWorking& operator=(const TFormWorking&) = delete;

 private:
  TFrmData& FForm;
};
