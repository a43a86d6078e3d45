// The program's main window: the surface editor with the tailings-deposition
// module on top. It owns the one project document (GlobalModelData), the
// deposition result file object and the deposition views; the surface
// editor's constructor steps call the overrides below, so that the inherited
// set-up builds the deposition window (make it with
// TFrmData::Create<TFrmVeskTD>(FileToOpen)).
//
// Command groups live in their own files, one block of this header each:
// FrmVeskTD.cpp (start-up, close, keys), FrmVeskTDFiles.cpp (project files),
// FrmVeskTDSettings.cpp (environment settings), FrmVeskTDAbout.cpp (about,
// splash, project information, help). The blocks further down belong to the
// run, result, verification, graph and deposition-page commands.
// UI thread only.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/WizardActionsTD.h"
#include "app/ui/DepositionPageHost.h"
#include "app/ui/PageDepositionLine.h"
#include "app/ProjectSession.h"
#include "deposition/geometry/RunData.h"
#include "forms/surface/FrmSurface.h"

class IContainerDataList;
class IData;
class QAbstractButton;
class TDTMString;
class TFrmVolElev;
class TFrmWizardTD;
class TListSurfacePlaneVol;
class IListDataEdit;
class QActionGroup;
class QEventLoop;
class QTimer;
class QCloseEvent;
class QComboBox;
class QMenu;
class TPageBeachProfile;
class TPageDepositionLine;
class TPageDepositionPath;
class TPageMaterial;
class TPondPages;
class QKeyEvent;
class QLabel;
class QTableWidget;
class TDlgOptionsTD;
class QToolBar;
class TDepositionRun;
class TFileVerify;
class TGLRender2D;
class TGLRenderSC;
class IStageCapacityData;
class TListRaiseFill;
class TArrayEmbankmentFill;
class TListDepositionVector;
class TMAMouse;
class TRaiseFill;
class TRunData;
class TUpdateDepositionRun;
class TGLSurfaceChanges;
class TFileResultVeskTD;
class TFrmSplash;
class TListFVSW;
class TModelDataVeskTD;
class TSurfaceDeposition;
class TSnapVeskTD;
class TDlgGetDataTypes;
class TTDEnvironmentSettings;
class TFrmVolElev;
class TListSurfacePlaneVol;
struct TProjectBodyParts;

class TFrmVeskTD : public TFrmSurface {
 public:
  // The module index of "Tailings Deposition".
  enum { ModuleDeposition = 3 };

  // ======== Start-up, close and keys (FrmVeskTD.cpp)

  // FileToOpen, when not empty, is opened before the window is first shown.
  explicit TFrmVeskTD(const QString& FileToOpen, QWidget* AOwner = nullptr);
  ~TFrmVeskTD() override;

  const QString& FileToOpen() const { return FFileToOpen; }
  QString GetCaptionTitle() override { return QStringLiteral("Vesk TD"); }
  // The environment file is "Vesk TD.ini".
  QString GetEnvironmentName() override { return QStringLiteral("Vesk TD"); }
  void CreateEnvironmentSettings() override;
  std::unique_ptr<TFilesMenu> GetFilesMenuClass() override;
  void InitialiseModules() override;
  // "Tailings Deposition".
  void SetDefaultModule() override;
  void InitialiseModelData() override;
  void DisposeObjects() override;

  // The project document; nullptr before InitialiseModelData and after
  // DisposeObjects.
  TModelDataVeskTD* ModelTD() const;
  // The document's deposition surface; nullptr without one.
  TSurfaceDeposition* SurfaceModel() const;
  TTDEnvironmentSettings* EnvironmentOptionsTD() const;
  TFileResultVeskTD* FileResultTD() const { return FSession ? FSession->File() : nullptr; }
  // What the window has open: the project and result files, what Save
  // writes, the run going.
  TProjectSession& Session() const { return *FSession; }
  // What changed of what is open (TProjectSession::TChange bits), shown as
  // the session has it: the caption, the file dialogs' folder, the raise
  // box (the held result file's records), the result commands and the
  // deposition surface box. The window calls it only through the session's
  // Changed.
  void ShowOpenFiles(unsigned What);
  // A file the base form's commands opened or saved: what is open is the
  // session's, which the commands told (a project or result file it took;
  // any other file is read into the project and opens nothing of its own).
  void DataFileChosen(const QString& FileName) override;
  void DataFileSaved(const QString& FileName) override;
  // A flow result file read as the project: the caption names it.
  void FlowResultFileOpened(const QString& FileName) override;
  // The project named FileName without reading it, as a project saved there
  // (the project a command line or a test names before its first save).
  void NameProjectFile(const QString& FileName);

  // ======== Project files (FrmVeskTDFiles.cpp)

  QString GetOpenFilter() override;
  QString GetDefaultExt() override { return QStringLiteral("vsk"); }
  QString GetSaveFilter() override;
  QString GetSaveNameText() override;
  bool IsOwnDataFile() override;
  // Save and Save As: what they write is settled with the session when the
  // command is chosen, from the raise shown then (TProjectSession::SaveChosen).
  void actFileSaveExecute() override;
  void actFileSaveAsExecute() override;
  bool FileOpen(const QString& FileName) override;
  // After ProjectFile was opened: when the result file a run writes beside
  // it exists, the user is asked whether to load its results.
  void OfferProjectResults(const QString& ProjectFile);
  // Whether the result file FileName holds the open project as its run
  // started from (TProjectSession::SameRunInputs, found from the file's
  // bytes: ResultFileInputs.h); nothing when it cannot be read so far.
  std::optional<bool> IsResultFileOfTheProject(const QString& FileName);
  bool FileSave(TFileVersion Version, const QString& FileName) override;
  bool SaveDataFile(const QString& FileName) override;
  void StreamProject(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // A flow result file's project body into a fresh document (raises when
  // damaged); the window empties and links to it.
  std::unique_ptr<TProjectRead> ReadProjectAside(TFileVersion Version, TStream& Stream) override;
  void AdoptProjectRead(TProjectRead& Read, TFileVersion Version) override;
  void CancelMouseActions() override;
  void FinaliseDataLoad() override;
  void actNewProjectExecute() override;
  // The project file FileName read into the document; False (the document
  // and the caption as they were) when it could not be read.
  bool OpenProjectFile(const QString& FileName, TProjectSession::TLockPtr Lock = nullptr);
  // The items of the project body that belong to the window, streamed in
  // place: the flow models and the view block (writing; reads go into a
  // fresh document).
  TProjectBodyParts ProjectBodyParts();
  // A document for reading a file into; the open one's run-mode record stays
  // the program's.
  std::shared_ptr<TModelDataVeskTD> NewDocument();
  // Asked in "Data Changed" before another project or result file replaces
  // changed data.
  static inline const QString AskSaveBeforeOpenText =
      QStringLiteral("The data have changed; do you want to save the data prior to opening another file?");
  // Asked when the window closes over changed data.
  // What the Undo command says after a run or Clear Deposition Results
  // ended the undo history.
  static inline const QString UndoEndedByRunText = QStringLiteral("history ended by the deposition run");
  static inline const QString UndoEndedByClearText = QStringLiteral("history ended by Clear Deposition Results");
  static inline const QString AskSaveBeforeExitText =
      QStringLiteral("The data have changed; do you want to save the data prior to exiting?");

  // ======== Environment settings (FrmVeskTDSettings.cpp)

  // In the deposition module the deposition variant of the dialog; in the
  // others the surface editor's.
  void actEnvironmentOptionsExecute();

  // ======== About, splash, project information, help (FrmVeskTDAbout.cpp)

  // Caption title, " Version " and the program's version.
  QString GetSplashText();
  void actAboutExecute();
  void actProjectInformationExecute();
  void actUsersManualExecute();
  void actWebHelpExecute();
  void actWebSiteExecute();
  void actContactUsExecute();
  void actHelpContentsExecute();
  // The maker's web address, or "Web Site" while none is set.
  static QString WebSiteCaption();

  QAction* actProjectInformation = nullptr;
  QAction* actUsersManual = nullptr;
  QAction* actWebHelp = nullptr;
  QAction* actWebSite = nullptr;
  QAction* actContactUs = nullptr;
  QAction* actAbout = nullptr;
  // "Settings" of the deposition menu (its command: FrmVeskTDRaises.cpp).
  QAction* actTDSettings = nullptr;

  // ======== Run commands (FrmVeskTDRun.cpp)

  // The run, result, verification and graph commands with their menus.
  void CreateDepositionCommands();
  // The run and run-mode actions, their menus and the run pool.
  void CreateRunCommands();
  void actRunExecute();
  void actRunSetManualExecute();
  void actRunSetManualLiftExecute();
  void actRunSetAutomaticExecute();
  void actRunSetAutomaticLiftExecute();
  // Writes Mode and marks the project changed; the same mode again only
  // re-checks its action.
  void SetRunMode(TDepositionRunMode Mode);
  // The action of the current run mode checked; none for the other modes.
  void SetRunModeChecks();
  // Before a run: nodes and triangles, then vectors (generated after a
  // check of the data, or the existing ones when the user accepts them).
  bool CheckRunData();
  void GenerateDepositionVectors();
  // Starts the run task: the start step and the end step on the UI thread,
  // the run between them on the worker. The end step runs in any case.
  // ChangedBefore: the project had unsaved changes as the run started.
  void RunDeposition(bool ChangedBefore = false);
  // The start step: False when no run is to go (result file choice
  // cancelled, no run mode, a failure, which the end step reports). The
  // window is running afterwards in any case.
  bool TDInitialise();
  void RunEnd();
  void TDFinaliseRun();
  // One stop request: the next state of the run mode's stop cycle, its
  // message in the status bar.
  void RequestRunStop();
  // The Stop command (the run button and the menu's item while a run
  // goes): a Stop given after the run ended says so and starts nothing.
  void actRunStopExecute();
  // Run and Stop change places with the running state, each when no press
  // on it is under way (a press is what it showed when it began).
  void ShowRunOrStop();
  void SetRunning(bool Value) override;
  void SetWorking(bool Value) override;
  // Handles events until the run task has ended (tests, closing), asleep
  // while none arrive.
  void WaitForRun();
  bool RunTaskActive() const { return FSession && FSession->RunTaskActive(); }
  void CaptureRunFrame();
  void SaveRunImage(const QImage& Frame);
  void CaptureVideoFrame(const QImage& Frame);
  // The results recomputed from the stored raises ("Run Fill").
  void RunFillResults();
  TRunData* RunData() const;

  // Called on the UI thread after each summary update of a run (after the
  // grid and the summary box), while the run waits.
  std::function<void()> RunUpdated;
  std::shared_ptr<TDepositionRun> TDRun;
  QAction* actRun = nullptr;
  QAction* actRunStop = nullptr;
  QAction* actRunSetManual = nullptr;
  QAction* actRunSetManualLift = nullptr;
  QAction* actRunSetAutomatic = nullptr;
  QAction* actRunSetAutomaticLift = nullptr;
  QMenu* pmRun = nullptr;
  QMenu* mnuRunMode = nullptr;

  // ======== Result display (FrmVeskTDResults.cpp)

  void CreateResultCommands();
  // The result file read as the project with its results: the raise box
  // lists "0" and each stored raise, the last one shown. A file that cannot
  // be read leaves the open project as it was (False, reported).
  bool OpenResultFile(const QString& FileName);
  void actTDOpenResultFileExecute();
  // Only the results of FileName into the open project.
  bool LoadResults(const QString& FileName);
  void actTDLoadResultsExecute();
  // The project and its results as a result file; written beside FileName
  // and renamed over it only when complete.
  bool SaveResultFile(const QString& FileName);
  void actTDSaveResultFileExecute();
  void actTDResetResultFileExecute();
  void actTDClearResultsExecute();
  void actTDResultsExecute();
  void actViewDTMExecute();
  void actViewResultsExecute();
  void actViewDTMAddExecute();
  void actTDResultDetailExecute();
  void actTDVideoExecute();
  void cbxRaiseChange();
  void cbxResultMaterialChange();
  void mnuPMLoadLiftSurfaceClick();
  // The material box, the result actions, the stage-capacity graph (the
  // raise box follows the held result file: ShowHeldRaises).
  void SetResultOptions();
  // The raise box lists "0" and each raise the held result file records,
  // the last one selected; empty and disabled without one.
  void ShowHeldRaises();
  // Raise -1 is the base surface; raise i is record i + 1 of the result
  // file (entry i + 1 of the raise box), shown with the result of the raise
  // that entry names.
  void ShowRaise(int Raise, const IUpdateUIPtr& UpdateUI);
  // Whether the result file held is as the window read or wrote it. When it
  // was changed on disk the user is told and it is read again whole or let
  // go (False: the raise asked for is not read).
  bool ResultFileInStep();
  // The position of the raise box's entry LiftNo; -1 when none.
  int ResultFileDTMLiftIndex(int LiftNo) const;
  // The deposition result that entry Entry of the raise box shows (its
  // item data); -1 for the base surface.
  int ResultIndexOfEntry(int Entry) const;
  // The raise of the grid's active row on the results page; else nullptr.
  TRaiseFill* GetActiveRaiseFill() const;
  TListRaiseFill* DepositionResults() const;
  void SetResultActionsEnabled();
  void ClearResultControls();
  // Grid, undo, summary, detail windows and renders let go of the document
  // before it is emptied.
  void DetachDocument();
  TFmeResultSummary* CreateResultSummary() override;
  bool ResultSummaryVisible() override;

  QAction* actTDOpenResultFile = nullptr;
  QAction* actTDLoadResults = nullptr;
  QAction* actTDSaveResultFile = nullptr;
  QAction* actTDResetResultFile = nullptr;
  QAction* actTDClearResults = nullptr;
  QAction* actTDResults = nullptr;
  QAction* actViewDTM = nullptr;
  QAction* actViewResults = nullptr;
  QAction* actViewDTMAdd = nullptr;
  QAction* actTDResultDetail = nullptr;
  QAction* actTDVideo = nullptr;
  QComboBox* cbxRaise = nullptr;
  QComboBox* cbxResultMaterial = nullptr;
  QToolBar* tbResults = nullptr;
  QMenu* mnuResults = nullptr;
  // "View Active Pond": the curves of the shown raise's ponds in the one
  // "Volume Elevation" window (made on first use, kept until the window
  // goes); "There is no deposition pond" without ponds.
  void actTDPondViewExecute();
  // The window over Ponds; nothing for nullptr. It shows its own list of
  // the ponds, so a raise shown later cannot leave it pointing at freed
  // ponds.
  void ShowPondVolumeElevation(TListSurfacePlaneVol* Ponds);
  // Enabled while the shown raise has ponds with a curve and the form is
  // idle; the "Ponds" menu asks when it opens.
  void UpdatePondViewAction();
  // The volume-elevation window of the ponds; nullptr before first use.
  TFrmVolElev* PondVolumeElevationWindow() const;
  QAction* actTDPondView = nullptr;
  // "Ponds" of the Deposition menu.
  QMenu* mnuPonds = nullptr;

  // ======== Verification (FrmVeskTDVerify.cpp)

  void CreateVerifyCommands();
  // The document's check at Scope (0 the run data, 1 all data) listed in
  // "Data Validation"; the highest severity found (2: errors).
  int VerifyData(int Scope);
  void actVerifyExecute();
  void actVerifyAllDataExecute();
  void SetRunningActive(bool Value) override;

  QAction* actVerify = nullptr;
  QAction* actVerifyAllData = nullptr;
  QMenu* pmVerify = nullptr;

  // ======== Graph (2D and stage-capacity views) (FrmVeskTDGraph.cpp)

  // The 2D graph over the upper part of the terrain view, hidden, in the
  // terrain's render array.
  void View2DInitialise();
  // Shown (zoomed to its data) on the side-slope and beach-profile pages,
  // hidden elsewhere.
  void Set2DViewVisible();
  void Update2DViewData();
  void Refresh2DView();
  // The stage-capacity graph over the deposition results, framed on them.
  void BindStageCapacity();
  bool GetZoomPrevInitialised() override;
  // The zoom and pan tools: on the stage-capacity graph the quadrant tools
  // (only while the results view is checked), else the terrain's.
  void actGraphZoomInTDExecute();
  void actGraphZoomOutTDExecute();
  void actGraphZoomWindowTDExecute();
  void actGraphPanTDExecute();
  void ConnectGraphCommands();

  std::shared_ptr<TGLRender2D> RD2DView;
  TLocationLimits LVSideSlopeProfile;
  std::shared_ptr<TGLRenderSC> RDStageCapacity;

  // ======== Deposition pages (FrmVeskTDPages.cpp, FrmVeskTDProfile.cpp)

  // Codes of SelectDataPage that open a deposition page (the TD module only).
  enum {
    PageRaiseElev = 500,
    PageVectorSlopes = 501,
    PageBeachProfiles = 502,
    PageMaterials = 503,
    PagePond = 504,
    PageDepositionNodes = 505,
    PageDepositionPath = 506,
    PageDepositionLine = 507,
    PageTDResults = 508,
    PageEmbankmentResults = 509
  };
  // The data kinds: each records the change of page for undo (but the pond
  // boundary and the vectors), then shows its collection in the grid.
  void actDepositionLineExecute();
  void actDepositionPathExecute();
  void actDepositionNodesExecute();
  void actPondBoundaryExecute();
  void actMaterialsExecute();
  void actVectorSlopesExecute();
  void actBeachProfilesExecute();
  void actRaiseElevExecute();
  void actPondExecute();
  void actDepositionVectorsExecute();
  void actVectorSequenceExecute();
  void actEmbankmentResultsExecute();
  // The data kind, then its definition page.
  void actMaterialEditDefExecute();
  void actPondControlEditExecute();
  void actPondGenerationEditExecute();
  void actPondDataEditExecute();
  // Toggles between the grid and the definition page of the active list.
  void actEditDataExecute();
  // "Target Tonnage" over the model's target tonnages, modal.
  void actTargetTonnageExecute();
  // Beach profiles shown, then "Non-linear Beach Profile" over the active
  // profile; its one undo item pushed, the page and grid refreshed.
  void actBeachProfileNonLinearExecute();

  QAction* GetActiveDataAction() override;
  void SetDataListCaptions() override;
  void InitialiseDataPages() override;
  bool GetDataPagesVisible() override;
  void AssignDataList(IListDataEdit* List) override;
  void SelectDataList() override;
  void RefreshDataGrid() override;
  void AddActiveListUndo() override;
  IListDataEdit* SetDataArrayList(IContainerDataList* DataArray) override;
  bool CanDeleteDataList() override;
  void DeleteDataList() override;
  IUndoPtr GetUndoDeleteRow(int Index) override;
  bool SelectDataPage(int Code) override;
  void SetDataPageActionsEnabled(bool Value) override;
  void SetModuleActions() override;
  void EnableDataActions() override;
  void DisableDataActions() override;
  // The actions that follow the deposition data: the non-linear profile and
  // the target tonnage.
  void SetTDActionsEnabled(bool Value);
  // Whether the active beach profile keeps its points in the grid.
  bool DefineBeachProfile();
  // The surface lists, then the deposition surface box: the surfaces, the
  // deposition surface selected; enabled with more than one surface.
  void SetSurfaceLists() override;
  void cbxDepositionSurfaceChange();
  // The closest of the inherited candidates, the deposition points, paths
  // and lines.
  TClosestEdit GetClosestEdit(const TCoOrd& CoOrd) override;
  // The material page's sub-aerial and sub-aqueous profile boxes with their
  // labels; a disabled sub-aqueous box also loses its items and text.
  void SetSubaerialComboEnabled(bool Value);
  void SetSubaqueousComboEnabled(bool Value);
  // The record through which the deposition wizard drives the window.
  TWizardActionsTD CreateWizardActions();
  // Caption, visibility and state of "Edit Data" by the active list.
  void UpdateEditDataAction();
  void DataListChanged() override;
  void GridDataChanged(int DataIndex) override;
  // The deposition page actions by name ("actMaterials", ...).
  QAction* TDAction(const QString& Name) const;
  // A deposition action registered under its name (found by TDAction), its
  // hint as status and tool tip.
  QAction* MakeTDAction(const QString& Name, const QString& Caption, const QString& Hint = QString());
  // Action runs Command as a command of the window, after BeforeCommand.
  void WireTDCommand(QAction* Action, std::function<void()> Command);

  class TPageHost;
  TPageBeachProfile* tsBeachProfile = nullptr;
  TPageMaterial* tsMaterial = nullptr;
  TPondPages* PondPages = nullptr;
  QMenu* mnuDeposition = nullptr;
  // The deposition tool sheet of pcDataType (deposition module only).
  QWidget* tsDeposition = nullptr;
  QComboBox* cbxDepositionSurface = nullptr;

  // ======== Raise elevations, manual elevations, model settings (FrmVeskTDRaises.cpp)

  // The increments strip above the data grid, the raise and settings
  // commands with their menu items; after the deposition pages.
  void CreateRaiseCommands();
  // The strip lets the window go: leaving it commits nothing once the
  // window is being destroyed (the focus leaves it as the base destructor
  // closes the window, which is no longer a deposition window then).
  void ReleaseRaiseIncrements();
  // The strip shown only on the raise kind, one column per lift count.
  void SetRaiseIncrementsLayout();
  void LayoutRaiseIncrements();
  // The lift counts into the strip.
  void GetDataRaiseElev();
  // After the column count may have changed: strip and grid follow it.
  void UpdateRaiseGridColumns();
  // Column Col of the strip into the lift counts (0 stores 1); text that is
  // no whole number is refused with a message and the cell shows the stored
  // count again (False).
  bool CommitRaiseIncrement(int Col);
  // On the raise kind: the row's raise is used by a line, path or point.
  bool DataUsed(int Index) override;
  // On the raise page the undo items of other lists that hold a set going
  // for good (a node's edit holds the set it had) go first.
  void RemoveListData(const TIndexValid& Valid) override;
  // "Settings", optionally opened on the page of one of its navigation
  // actions; the grid follows the raise column count afterwards.
  void ShowTDOptions(QAction* TDlgOptionsTD::*Page = nullptr);
  void actTDSettingsExecute();
  void actRaiseElevCountExecute();
  // "Valid Elevations": the elevation bands of the grid's active raise.
  void actRaiseElevValuesExecute();
  void actRaiseElevSetExecute();
  void actRaiseElevAdjustExecute();
  void mnuRaiseElevationsClick();
  // Every vector-sequence entry's manual elevation := Elevation(its
  // elevation), kept within its vector's range; the grid reloaded and the
  // project marked changed.
  void SetSequenceElevations(const std::function<double(double)>& Elevation);

  QWidget* pnlRaiseIncrements = nullptr;
  QLabel* lblRaiseIncrements = nullptr;
  QTableWidget* grdRaiseIncrements = nullptr;
  QMenu* pmRaiseElev = nullptr;
  QAction* actRaiseElevCount = nullptr;
  QAction* actRaiseElevSet = nullptr;
  QAction* actRaiseElevAdjust = nullptr;
  QAction* mnuRaiseElevations = nullptr;
  // ======== Deposition line, path and point pages (FrmVeskTDLines.cpp)

  // The line and path pages in pcData, their edit-definition actions and
  // the grid pop-up's "Deposition Active".
  void CreateLinePages();
  // The data kind, then its definition page.
  void actDepositionLineEditDefExecute();
  void actDepositionPathEditDefExecute();
  // Switches the active deposition point on or off.
  void actDepositionEnabledExecute();
  // On the lines kind the active line's nodes, on the paths kind the active
  // path's, on the points kind the points: new elevations, vectors made
  // again; then the surface editor's command.
  void mnpSetNodeElevationsClick() override;
  // Hooks of the data-kind overrides. The page layout of the line and path
  // kinds (False for the other kinds, nothing done); the enabling when a
  // list is assigned; the fill on a refresh or another list; "Edit Data"
  // between grid and page (False when the list is neither line nor path).
  bool InitialiseLinePages();
  void LinePagesAssigned(IListDataEdit* List);
  void FillLinePages();
  bool ToggleLinePage(IListDataEdit* List);

  class TLinePageHost;
  TPageDepositionLine* tsDepositionLine = nullptr;
  TPageDepositionPath* tsDepositionPath = nullptr;
  std::unique_ptr<IDepositionLinePageHost> FLinePageHost;
  // ======== Vector and embankment commands (FrmVeskTDVectors.cpp, FrmVeskTDEmbankments.cpp)

  // The "Deposition Vectors" and "Embankments" sub-menus of the Deposition
  // menu, their buttons on the deposition tool sheet and their items of the
  // grid's pop-up.
  void CreateVectorCommands();
  void CreateEmbankmentCommands();
  // True when the vectors are up to date afterwards. With vectors and no
  // changed vector data nothing is done (no check); otherwise the data are
  // checked (scope 0) and, without errors, every vector made again; with
  // errors VectorDataErrorText is shown and the answer is False.
  bool GenerateVectorsIfChanged();
  void actGenerateChangedVectorsExecute();
  // Every vector disposed first, so the data are always checked and the
  // vectors made again.
  void actGenerateAllVectorsExecute();
  // Asked first; Yes declares the current vectors up to date.
  void actVectorResetChangedStatusExecute();
  // The vector sequence page: the sequence columns, out-of-date vectors made
  // again, the sequence in the grid. The raise elevations count as taken
  // into the vectors only when that generation succeeded.
  void VectorSequencePageExecute();
  // The vector list of the active data list: a deposition line's or the
  // deposition points'; nullptr for any other list.
  TListDepositionVector* GetVectorListVisual() const;
  void mnpVectorsVisibleClick();
  void mnpVectorsColourClick();
  // The grid pop-up's "Vectors" item and its "Visible" check by the active
  // list (the pop-up calls it when it opens).
  void SetVectorPopupItems();

  // Asks to replace existing results, brings the vectors up to date, then
  // starts the generation task and returns at once (see the .cpp file).
  void actGenerateEmbankmentsExecute();
  void actMergeEmbankmentsExecute();
  void actCopyEmbankmentsExecute();
  // Each stage drawn in turn, EmbankmentAnimationStep apart; the window
  // handles its events meanwhile.
  void actAnimateEmbankmentsExecute();
  // The active row of the embankment results drawn on its own, or no longer
  // when it already is.
  void mnpRenderEmbankmentClick();
  // Merge, animate and copy follow the presence of embankment results (the
  // "Embankments" sub-menu calls it when it opens).
  void SetEmbankmentActionsEnabled();
  // The grid pop-up's "Render Embankment" item: shown on the embankment
  // results, checked when the active row is the one drawn, disabled without
  // a list or a row within it (the pop-up calls it when it opens).
  void SetRenderEmbankmentItem();
  bool EmbankmentTaskActive() const { return FEmbankmentTaskActive; }
  // Handles events until the generation task has ended (tests, closing).
  void WaitForEmbankments();

  static inline const QString VectorDataErrorText =
      QStringLiteral("Deposition Vectors cannot be generated due to data errors");
  static inline const QString ResetVectorStatusText =
      QStringLiteral("Are you sure you want to reset the data changed status?");
  static constexpr int EmbankmentAnimationStep = 300;  // ms
  // Called on the UI thread after each stage of the animation was drawn
  // (tests).
  std::function<void(int Index)> EmbankmentAnimated;

  QAction* actGenerateChangedVectors = nullptr;
  QAction* actGenerateAllVectors = nullptr;
  QAction* actVectorResetChangedStatus = nullptr;
  QAction* actGenerateEmbankments = nullptr;
  QAction* actMergeEmbankments = nullptr;
  QAction* actAnimateEmbankments = nullptr;
  QAction* actCopyEmbankments = nullptr;
  QMenu* mnuDepositionVectors = nullptr;
  QMenu* mnuEmbankments = nullptr;
  QMenu* mnpVectors = nullptr;
  QAction* mnpVectorsVisible = nullptr;
  QAction* mnpVectorsColour = nullptr;
  QAction* mnpRenderEmbankment = nullptr;
  // The end of the generation task on the UI thread: the lists built in
  // Built take the place of the results, the run mode and running state go
  // back, Error (when not empty) is shown.
  void EmbankmentsTaskEnd(TArrayEmbankmentFill& Built, const QString& Error);
  std::atomic<bool> FEmbankmentTaskActive{false};
  // ======== Deposition data kinds in the editor (FrmVeskTDKinds.cpp)

  // The list description box and the definition pages' mouse-down handler.
  void CreateDepositionKinds();
  // Kind 0: the page's data shows in the terrain view; 1: in the 2D graph;
  // 2: in the results graph.
  bool IsGraphDataPage(int Kind) const;
  // A deposition surface over the document's vector parameters.
  ISurfacePtr CreateSurface() override;
  // Paths from Start, every line; else the editor's arrays.
  void AddArrayGraphData(int Start, IContainerDataList* DataArray) override;
  void AddActivePageGraphData() override;
  // The deposition points, a path or a line opens its page (the item made
  // active); else the editor's data.
  bool NavigateToData(IData* Data) override;
  bool NavigateToData(TObject* Data);
  // On the 2D graph's pages the graph, the grid and the page follow an edit.
  void DataListEdited() override;
  // The deposition wizard window went: "Data Grid" of the View menu again.
  void WizardClosed();
  void SetImportExportActionsEnabled(bool Value) override;
  void SetConfirmMode(bool Value) override;
  void SetWizardActionsEnabled(bool Value) override;
  void SetListNavigationEnabled(bool Value) override;
  void SetDataList(IListDataEdit* Value) override;
  void SelectPreviousDataList() override;
  void SelectNextDataList() override;
  // The 2D and stage-capacity graphs let go of their data, then the
  // editor's views.
  void ResetViews() override;
  // The stage-capacity graph lets go of the results while the surfaces
  // without nodes go, then shows the deposition surface's results again.
  void DisposeNullSurfaces() override;
  // The editor's switch, then the run actions as if the form were working
  // while the file operation lasts.
  void SetFileOperation(bool Value) override;
  // The editor's actions, then the result-file commands.
  void SetActionsEnabled(bool Value) override;
  // After the base stored the description: a profile's name reaches the
  // material page's captions; a surface's the surface boxes.
  void ListDescriptionChanged();
  // The check boxes and radio buttons of Page report presses to
  // ControlMouseDown (the line and path pages install theirs too).
  void InstallControlMouseDown(QWidget* Page);
  // A press on a radio button already checked does nothing; any other
  // press marks the project changed.
  void ControlMouseDown(QAbstractButton* Control);

  // ======== Deposition menu, boundary strings, grid pop-up (FrmVeskTDMenu.cpp)

  void CreateDepositionMenu();
  // The Deposition menu as it opens: its sub-menus off while working.
  void mnuDepositionPopup();
  // The outline of the deposited triangles for one repaint.
  void actShowDepositionBoundaryExecute();
  // One string per deposited area ("Lift <raise> Deposition Boundary <i>");
  // the number of strings made.
  int actDepositionBoundaryToStringExecute();
  void mnuBoundaryStringPopup();
  void mnuBoundaryStringSelectDTMClick();
  void mnuBoundaryStringSelectListClick();
  void mnuBoundaryStringClearClick();
  // "Select String" over the document's strings; Current when cancelled.
  TDTMString* ChooseDTMString(TDTMString* Current);
  // Index clamped into the surfaces, stored, the box showing it; on the
  // results kind the deposition results become the grid's list.
  void SetDepositionSurfaceIndex(int Index);
  // The ponds of the raise shown; nullptr without results or ponds.
  TListSurfacePlaneVol* ActiveDepPond() const;
  // The raise result of the raise cbxRaise shows; nullptr for the base
  // surface or none.
  TRaiseFill* ShownRaiseFill() const;
  // The grid pop-up's deposition items by kind and active list.
  void pmDataGridPopupTD();
  void mnpPondPopup();
  void mnpPondVisibleClick();
  void mnpPondElevationClick();
  int mnpPondCopyBoundaryClick();
  void mnpPondVolumeElevationClick();
  // The pop-up items of the embankment results and of the vector lists:
  // called when the grid's pop-up opens, after the items above; their
  // command groups set them (none: their items stay as they are).
  std::function<void()> DataGridPopupEmbankment;
  std::function<void()> DataGridPopupVectors;

  QMenu* mnuBoundaryString = nullptr;
  QMenu* mnuDepositionBoundary = nullptr;
  QMenu* mnuTDPonds = nullptr;
  QMenu* mnpPond = nullptr;
  QAction* actShowDepositionBoundary = nullptr;
  QAction* actDepositionBoundaryToString = nullptr;
  QAction* mnuBoundaryStringSelectDTM = nullptr;
  QAction* mnuBoundaryStringSelectList = nullptr;
  QAction* mnuBoundaryStringClear = nullptr;
  QAction* mnpDefineComplexProfile = nullptr;
  QAction* mnpBeachProfileNonLinear = nullptr;
  QAction* mnpDepositionActiveSeparator = nullptr;
  QAction* mnpResultSeparator = nullptr;
  QAction* mnpPondVisible = nullptr;
  QAction* mnpPondElevation = nullptr;
  QAction* mnpPondCopyBoundary = nullptr;
  QAction* mnpPondVolumeElevation = nullptr;
  QPointer<TFrmVolElev> FResultPondCurves;
  // ======== Picks, snapping, scale and translate (FrmVeskTDPicks.cpp); printing (FrmVeskTDPrint.cpp)

  // Kinds of scale and translate beyond the terrain's strings (0) and
  // nodes (1).
  enum { DataTypeDepositionLines = 2, DataTypeDepositionNodes = 3, DataTypeDepositionPaths = 4 };
  // The snapper over the terrain and the deposition paths and lines.
  void CreateSnap() override;
  TSnapVeskTD* SnapVeskTD() const;
  // Value becomes the form's snap, pointed at the open document.
  void SetSnapVeskTD(std::unique_ptr<TSnapVeskTD> Value);
  // The view's "Snap" (the snapper on while checked) and "Snap Settings".
  void ConnectSnapCommands();
  void actGraphSnapTDExecute();
  void actGraphSnapSettingsTDExecute();
  // The snapper follows the document shown (a project read replaces it),
  // then the inherited.
  void AddModelGraphData() override;
  // Picks happen on the terrain: from the results view the terrain view is
  // shown first, then the surface editor's pick.
  TCoOrd GetCoOrd(const QString& HintText) override;
  TDTMString* SelectString(QPoint TopLeft, bool DoUserSelectString, const QString& Hint,
                           std::function<bool()> IsDone = {}) override;
  TWhichSide SelectStringSide(QPoint Offset, TListNode3DLine* String, const QString& Hint) override;
  void ShowTerrainView();
  TDlgGetDataTypes* CreateDataTypesDialog() override;
  std::bitset<256> AllDataTypes() const override;
  // The terrain kinds, then the deposition lines, paths and nodes of the
  // set; what moved is marked changed (its vectors are made again before
  // the next run), its undo items go, and its drawing follows.
  void ScaleData(const std::bitset<256>& Kinds, const TCoOrd& Factors) override;
  void TranslateData(const std::bitset<256>& Kinds, const TCoOrd& Offset) override;
  // The chosen deposition lists moved by Move, their undo items dropped, the
  // lists marked changed (vectors made again), grid and drawing refreshed;
  // False when none is chosen.
  bool MoveDepositionData(const std::bitset<256>& Kinds, const std::function<void(TModelDataVeskTD&)>& Move);

  // File | Print and Print Setup.
  void CreatePrintCommands();
  // After the print dialog, the list of the data kind shown; kinds without
  // a report are refused with CannotPrintText.
  void mnuPrintDataClick();
  // The view's picture at once.
  void mnuPrintDTMClick();
  void mnuPrintBeachProfileClick();
  void mnuPrintSideSlopeClick();
  // After the print dialog the results view, then its picture.
  void mnuPrintStageCapacityClick();
  // The items' states as the submenu opens.
  void Printe1Click();
  void actPrinterSetUpExecute();
  static inline const QString CannotPrintText = QStringLiteral("This data type cannot be printed.");

  QMenu* Printe1 = nullptr;
  QAction* mnuPrintData = nullptr;
  QAction* mnuPrintDTM = nullptr;
  QAction* mnuPrintBeachProfile = nullptr;
  QAction* mnuPrintSideSlope = nullptr;
  QAction* mnuPrintStageCapacity = nullptr;
  QAction* actPrinterSetUp = nullptr;
  // ======== Deposition wizard (FrmVeskTDWizard.cpp)

  // "Deposition Wizard" in Tools | Wizards and on the Wizards tool bar; the
  // DTM view's add command follows the add tool's check.
  void CreateWizardCommands();
  // The data panel shown (its "Data Grid" item off while the wizard is
  // open); the one wizard made and shown modeless, unless it is open.
  void actDepositionWizardExecute();
  // The wizard's place before it first shows: beside the data panel.
  void PlaceWizard(QWidget& Wizard);
  // The open wizard; nullptr when none is.
  TFrmWizardTD* DepositionWizard() const;
  // The open wizard takes the pond data and the beach profile again.
  void PassPondDataToWizard();
  void PassBeachProfileDataToWizard();
  QAction* actDepositionWizard = nullptr;
  QPointer<TFrmWizardTD> FWizard;
  // Frees the wizard before the window's own parts go.
  std::unique_ptr<QObject> FWizardLink;

 protected:
  // ======== Start-up, close and keys (FrmVeskTD.cpp)

  // The splash window while the inherited set-up runs, then the window's own
  // steps and the file named on the command line.
  void Construct() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  // ======== Start-up (FrmVeskTD.cpp)

  void CreateVeskTDActions();

  // ======== Project files (FrmVeskTDFiles.cpp)

  // What a project read brings before it is taken over.
  struct TReadProject : TProjectRead {
    std::shared_ptr<TModelDataVeskTD> Model;
    std::unique_ptr<TFileResultVeskTD> ResultFile;
    QByteArray ViewBlock;
    // A result file: the embankment results and the raises follow the body.
    bool WithResults = false;
    bool Complete = false;
  };
  // A fresh document with its own result-file settings and flow models.
  std::unique_ptr<TReadProject> NewProjectRead(bool WithResults);
  void ReadProjectBody(TFileVersion Version, TStream& Stream, TReadProject& Read);
  // FileName (a project, or a result file WithResults) read into a fresh
  // document and taken over when all of it was read. False when the header
  // check refused it (the user was told); a file that cannot be read raises
  // EReadError naming it, and the open project stays as it was.
  bool ReadFresh(const QString& FileName, bool WithResults);
  // The window empties (CancelMouseActions), links to what was read
  // (AdoptProjectRead) and finalises the load.
  void AdoptProject(TReadProject& Read, TFileVersion Version);

  QString FFileToOpen;
  std::unique_ptr<TFrmSplash> FSplash;
  std::unique_ptr<TProjectSession> FSession;

  // ======== Run commands (fields)

  static QString ErrorText(const std::exception& E);
  bool TDInitialiseRun();
  // The result file the run writes, decided with the user: False when the
  // run is abandoned (the choice cancelled, a file changed on disk kept).
  // A run told not to save its results lets go of the file held.
  bool PrepareRunResultFile(bool Automatic, bool Manual);
  void OpenRunResultStream(bool Manual);
  // The run's view refresh sends only the nodes the run moved (set up after
  // the run's initialisation); at the run's end the surface is sent whole.
  void StartRunViewChanges();
  void EndRunViewChanges();
  // Whether the run going waits for each refresh of the views and summary.
  bool RunWaitsForViews() const;
  // The view repainted for a run that does not wait for it, at once or
  // when its repaints have kept to their share of the time.
  void InvalidateRunView();
  // The result summary of a run that does not wait for its views, refreshed
  // with the view's next repaint: the summary lies on the view, and a move
  // or resize of it redraws the whole view.
  void RefreshRunSummary();
  // The repaint put off, with the summary refresh that waited for it.
  void PaintRunView();
  void RunModeChanged();
  // The run actions and the deposition data actions; Idle: the form counts
  // as not working.
  void SetRunActionsEnabled(bool Idle);
  QString RunFolder() const;
  std::shared_ptr<TThreadPool> RunPool;
  std::shared_ptr<TFileVerify> FileVerifyRun;
  std::shared_ptr<TUpdateDepositionRun> FRunUpdate;
  // What the run changes in the deposition surface's drawing, while it runs.
  std::shared_ptr<TGLSurfaceChanges> FRunViewChanges;
  // A run's repaint put off (InvalidateRunView); made on first use.
  QTimer* FRunViewPaint = nullptr;
  // A summary refresh waits for that repaint.
  bool FRunSummaryDue = false;
  // How many times as long as the last repaint took the next one waits
  // after it while a run goes: the repaints take a twentieth of the time.
  static constexpr int RunViewPaintWait = 19;
  std::unique_ptr<QObject> FRunKeys;
  QActionGroup* agRunMode = nullptr;
  // The event loop of WaitForRun, quit when the run's end step has run.
  QEventLoop* FRunWaitLoop = nullptr;
  // Run and Stop are to change places once the press on the one shown ends.
  bool FRunOrStopDue = false;
  // Why the raises of this run hold no tailings; empty when one does.
  QString NothingDepositedText(const QStringList& RunNotes = {}) const;

  // ======== Result display (fields)

  // The environment's run and result switches ("ShowSummaryOnRun",
  // "AutoShowResultview"); as a new settings object has them while there is
  // none.
  bool ShowResultSummaryOnRun() const;
  bool AutoShowResultView() const;
  QActionGroup* agResultView = nullptr;
  QString FLastSaveFileName;
  QPointer<QWidget> FFrmVolElev;

  // ======== Graph (fields)

  bool Graph2DPageShown() const;
  std::shared_ptr<IRender> Graph2DData() const;
  bool StageCapacityShown() const;
  // The deposition results as the stage-capacity graph reads them.
  IStageCapacityData* StageCapacityData() const;
  void GraphToolSC(QAction* Tool, const std::function<std::shared_ptr<TMAMouse>()>& Make);

  // ======== Deposition pages (fields)

  void CreateDepositionPages();
  // The pages of pcData: exactly Sheets, in order, the first current.
  void ShowPages(std::vector<QWidget*> Sheets);
  QHash<QString, QAction*> FTDActions;
  std::unique_ptr<IDepositionPageHost> FPageHost;
};

// Shown before the reason when the main window could not be built.
inline const QString StartFailedText = QStringLiteral("Vesk TD could not start: ");
// The main window Make builds; when building fails the user is told why
// (StartFailedText and the error) and nullptr comes back.
std::unique_ptr<TFrmVeskTD> CreateMainWindow(const std::function<TFrmVeskTD*()>& Make);
