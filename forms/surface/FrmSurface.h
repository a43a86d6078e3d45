// The terrain editor window: the document's surfaces, terrain strings and
// pond planes shown in one terrain view (plan or 3-D) beside the data grid,
// with the modules "Viewer", "Digitial Terrain Model" and "Dam Breach", the
// data pages (nodes of a surface, strings, break lines, scratch lines and
// areas), the surface-file and exchange commands and the view commands. It
// is the base of the program's main window, which supplies the model
// document (InitialiseModelData) and the project stream (StreamProject).
//
// Commands are methods (a test calls them); the actions only run them.
// Command groups live in their own files: FrmSurface.cpp (the form, its
// properties, construction, the module switch), FrmSurfaceActions.cpp
// (actions, menus, tool bars, the enabling and visibility groups and the
// working, running, confirm and file-operation modes), FrmSurfaceFiles.cpp
// (file commands, the view block, the refresh after a load),
// FrmSurfacePages.cpp (data pages, lists and grids), FrmSurfaceView.cpp
// (the terrain view, view commands and graph tools), FrmSurfaceExchange.cpp
// (DXF, KML and LandXML), FrmSurfaceServices.cpp (small shared operations).
//
// Commands whose dialogs or windows are not built yet exist as actions that
// stay hidden and disabled (UnbuiltActions); the groups never show them.
// UI thread only.
#pragma once

#include <QHash>
#include <QSet>
#include <bitset>
#include <atomic>
#include <memory>

#include "forms/surface/ui/DlgValueArray.h"
#include "surface/Surface.h"
#include "views/FrmGraphData.h"

class IGLRenderArray;
class IGLUniformLighting;
class IGLUniformProjection;
class IGLUniformView;
class QComboBox;
class QTabWidget;
class QToolButton;
class TArrayDTMString;
class TArraySurface;
class TArraySurfacePlaneVol;
class TDataViewDTM;
class TDTMEnvironmentSettings;
class TDlgGetDataTypes;
class TFileData;
class TGLRenderArray;
class TGLRenderDTM;
class TGLUniformModel;
class TGLUniformProjectionOrthographic;
class TGLUniformProjectionPerspective;
class TGLUniformViewPerspective;
class TGLUniformViewPlan;
class TListElementSurface;
class TListFVSW;
class TListNodeSurface;
class TModelDataSurface;
class TNodeListArea;
class TNodeListLine;
class TSnapDTM;
class TSphere;
class TThreadPool;
template <class T>
class TLineNodeListArray;
template <class T>
class TBreakLineList;
class TBreakLine;
class TBoundData;
class TDataVolElev;
class TFillData;
class TFrmCutFill;
class TVolElevCurve;
class TDTMString;
class QDialog;
class TFrmSection;
class TXSectionArray;
struct TDTMStringJoin;
struct TXSectionData;
class TDataNavigate;
class TFmeResultSummary;
class TFVSW;
class TFillData;
struct TNodeElev;
class TBoundaryAuditData;
class TUndoListData;
class TGridDataSurface;
class ISurfacePlaneVol;
class TListPolyLine;
class TFmeIndexResult;
class TFmeSWBoundary;
class TFmeSWFriction;
class TModelDataSWFV;
class TVideoParamsIndex;
class TVirtualStringGrid;
class TFlowNodeGrid;
class TDlgPondVolElevData;
class TDlgWizardEmbankment;
class TFrmPondVolElev;

class TFrmSurface : public TFrmGraphData {
 public:
  ~TFrmSurface() override;

  // The modules of the combo box.
  enum { ModuleViewer = 0, ModuleTerrain = 1, ModuleFlow = 2 };
  // Page codes of the navigation.
  enum { PageNodes = 100, PageBreakLines = 101, PageStrings = 105 };

  // ======== Virtual operations introduced

  // Module 0, "Viewer"; the main window selects its own.
  virtual void SetDefaultModule();
  // The document's drawables, then the active flow model's, into the terrain
  // render.
  virtual void AddModelGraphData();
  virtual bool AdmitsViewKind(int Kind) { (void)Kind; return true; }
  // Deletes value set ValueIndex of the active surface (and of every flow
  // model); the index, or -1 when nothing was deleted.
  virtual int DeleteValue(int ValueIndex);
  // Takes a surface out of every flow model (before it is deleted).
  virtual void DeleteFlowModelSurface(const ISurfacePtr& Surface);
  // A new empty terrain surface.
  virtual ISurfacePtr CreateSurface();
  // The first checked data-page action; nullptr when none is.
  virtual QAction* GetActiveDataAction();
  virtual bool FlowModuleActive() const;
  virtual bool TerrainModuleActive() const;
  // The Viewer layout, the terrain layout, then the flow module's
  // visibility, each with whether its module is selected.
  virtual void SetModuleActions();
  virtual void CreateLineArrays();
  // Makes the model document and binds Surfaces, StringArray and PondArray
  // to it; the main window supplies it.
  virtual void InitialiseModelData() = 0;
  virtual void CreateSnap();
  // Whether Data is a surface's node or triangle list or a terrain string.
  virtual bool IsSurfaceData(const void* Data) const;
  // The refresh after data were loaded or created: graphics, a fitted view
  // for files without a stored view, surface lists, grid; then undo enabled
  // and the project unchanged.
  virtual void FinaliseDataLoad();
  // Opens the data page of a navigation code; False for other codes.
  virtual bool SelectDataPage(int Code);
  // Empties the flow-model list.
  virtual void ClearModelData();
  virtual void SetDataPageActionsEnabled(bool Value);
  virtual void SetSurfaceModelActionsEnabled(bool Value);
  virtual void SetFlowModuleVisible(bool Value);
  virtual void SetWizardActionsEnabled(bool Value);
  virtual void SetConfirmMode(bool Value);
  virtual void SetSWRunVisible();
  // Reads or writes the whole project on Stream; the main window supplies it.
  virtual void StreamProject(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  // What a project read from a file brings before the window takes it over;
  // the main window's read adds its document.
  struct TProjectRead {
    virtual ~TProjectRead();
    std::unique_ptr<TListFVSW> FlowModels;
  };
  // The project body on Stream (a file's, at Version) read aside, the open
  // project left as it is; raises when it cannot be read whole. Here the
  // project stream reads into a fresh flow-model list.
  virtual std::unique_ptr<TProjectRead> ReadProjectAside(TFileVersion Version, TStream& Stream);
  // Links the emptied window to what ReadProjectAside read; the caller
  // finalises the load.
  virtual void AdoptProjectRead(TProjectRead& Read, TFileVersion Version);
  // Records a change of data page for undo.
  virtual void AddActiveListUndo();
  virtual void InitialiseModules();
  virtual void SetRunning(bool Value);
  virtual void SetRunningActive(bool Value);
  // The active-surface combo box and the active surface's shading.
  virtual void SetSurfaceLists();
  // The strings or surfaces of DataArray from Start on into the terrain
  // render.
  virtual void AddArrayGraphData(int Start, IContainerDataList* DataArray);
  virtual void AddActivePageGraphData();
  // Removes every surface without data (render, flow models, array).
  virtual void DisposeNullSurfaces();

  // ======== Base operations extended

  void CancelMouseActions() override;
  void CreateViews() override;
  void InitialiseViews() override;
  void ResetViews() override;
  bool GetZoomPrevInitialised() override;
  void SetZoomPrevInitialised(bool Value) override;
  TCoOrd GetWorldCoOrd(int X, int Y) override;
  // On the UI thread: the active surface's elevation under the pointer when
  // the environment asks for it (the status worker never reads the surface,
  // which the UI thread edits).
  TCoOrd StatusCoOrdShown(const TCoOrd& CoOrd) override;
  void CreateEnvironmentSettings() override;
  QString GetEnvironmentName() override { return QStringLiteral("Vesk Surface Model"); }
  QString GetCaptionTitle() override { return QStringLiteral("Surface"); }
  QString GetOpenFilter() override;
  bool FileOpen(const QString& FileName) override;
  void actNewProjectExecute() override;
  void SetWorking(bool Value) override;
  void SetFileOperation(bool Value) override;
  void DisableDataActions() override;
  void EnableDataActions() override;
  void SetExportActionsEnabled() override;
  void SetImportExportActionsEnabled(bool Value) override;
  void DisposeObjects() override;
  // Pages, lists, grids (FrmSurfacePages.cpp).
  // The node list's imports and pastes run as its surface's task; pasted
  // over the nodes of a triangulated surface, or replacing them, they take
  // its triangles and break lines in the same step (put back when the work
  // fails or is cancelled).
  bool RunListWork(const TCancelQuestion& CancelQuestion, std::function<void(std::atomic<bool>& Cancel)> Work,
                   std::function<void()> Finish) override;
  TListWorkProc ImportWork(int ImportAction, const std::shared_ptr<IImportData>& Import) override;
  TListWorkProc PasteWork(int Index, const QString& Text) override;
  void DisposeReplacedUndo(IListDataEdit* List) override;
  // After an import into the nodes the view is refitted to them.
  void ListWorkDone(bool Imported) override;
  void actDataListMarkDataExecute() override;
  void RemoveListData(const TIndexValid& Valid) override;
  void AssignDataList(IListDataEdit* List) override;
  void DeleteDataList() override;
  IUndoPtr GetUndoDeleteRow(int Index) override;
  IUndoPtr GetUndoInsertRow(int Index) override;
  void glSetDataList() override;
  void SelectDataList() override;
  void GetListBoxItems() override;
  void GridDataEdited() override;
  void GridTransferDataIn() override;
  std::shared_ptr<TUndoListData> DeleteMarkedData(const TArrayBoolean& Marked, IListDataEdit* ListData) override;
  TUndoPtr RemoveAllDataUndo(bool GetRedo) override;
  void SetDataArray(IContainerDataList* Value) override;
  IListDataEdit* SetDataArrayList(IContainerDataList* DataArray) override;
  void SetDataListCaptions() override;
  void SetDataList(IListDataEdit* Value) override;
  void SetListNavigationEnabled(bool Value) override;
  void RemoveDataListGraph() override;
  void AddDataListGraph(int RenderIndex) override;
  void AddGraphData(int RenderIndex, std::shared_ptr<IRender> Data) override;
  void UpdateUIGraph() override;
  TClosestEdit GetClosestEdit(const TCoOrd& CoOrd) override;
  bool NavigateToDataList(IListDataEdit* List) override;

  // ======== Properties

  int ActiveModule() const;
  void SetActiveModule(int Value);
  int SurfaceIndex() const;
  void SetSurfaceIndex(int Value);
  bool Running() const { return FRunning; }
  TSnapDTM* SnapDTM() const { return FSnapDTM.get(); }
  // Value becomes the form's snap (also the graph form's); the previous one goes.
  void SetSnapDTM(std::unique_ptr<TSnapDTM> Value);
  TDTMEnvironmentSettings* DTMEnvironment() const;

  // ======== Accessors (nullptr when missing)

  ISurfacePtr GetActiveSurface() const;
  TListNodeSurface* GetActiveNodes() const;
  TListElementSurface* GetActiveElements() const;
  TModelDataSurface* Model() const { return FModel.get(); }
  QAction* Action(const QString& Name) const { return FActions.value(Name); }
  // The actions kept hidden and disabled until their windows exist.
  const QSet<QString>& UnbuiltActions() const { return FUnbuilt; }

  // ======== Groups and modes (FrmSurfaceActions.cpp)

  void SetElementActionsEnabled(bool Value);
  void SetNodeActionsEnabled(bool Value);
  void SetValueActionsEnabled(bool Value);
  void SetStringActionsEnabled(bool Value);
  void SetVolumeActionsEnabled(bool Value);
  void SetSurveyActionsEnabled(bool Value);
  void SetSurfaceActionsEnabled(bool Value);
  void SetViewActionsEnabled(bool Value);
  void SetClipboardActionsEnabled(bool Value);
  void SetListEditActionsEnabled(bool Value);
  void SetShowHideAllEnabled();
  void SetSurfaceActionsVisible(bool Value);
  void SetElementActionsVisible(bool Value);
  void SetNodeActionsVisible(bool Value);
  void SetValueActionsVisible(bool Value);
  void SetStringActionsVisible(bool Value);
  void SetVolumeActionsVisible(bool Value);
  void SetViewerLayout(bool Value);
  void SetTerrainLayout(bool Value);
  void ApplyModule();
  void SetFlowActionsEnabled(bool Value);

  // ======== File commands (FrmSurfaceFiles.cpp)

  // Asks, chooses a file and reads it into the active surface.
  void actLoadVeskSurfaceFileExecute();
  void actSaveVeskSurfaceFileExecute();
  // The work of the two commands on a named file; False when nothing was
  // read (no active surface, not a surface file).
  bool LoadSurfaceFile(const QString& FileName);
  void SaveSurfaceFile(const QString& FileName);
  // The terrain render's data, from 1.4 its further data, the 3-D camera and
  // the lighting.
  void StreamViewData(TModeRW Action, TFileVersion Version, TStream& Stream);
  TFileVersion GetDataFileVersion();
  void actEnvironmentOptionsClick();

  // ======== Pages (FrmSurfacePages.cpp)

  void actNodesExecute();
  void actStringsExecute();
  void actBreakLinesExecute();
  void actLinesExecute();
  void actAreaLinesExecute();
  void actDataArraySetStatusExecute();
  void ClosedMenuClick();
  void mniShowAllNodesClick();
  void mniHideAllNodesClick();
  void mniShowAllElementsClick();
  void mniHideAllElementsClick();
  void Open_CloseString(TListNode3DLine* String);
  // The active surface's break lines; nullptr without an active surface.
  TBreakLineList<TBreakLine>* ActiveBreakLines() const;
  // A TUndoRefresh callback: the list's graphics, a repaint, the grid.
  void UndoRefresh();

  // ======== View (FrmSurfaceView.cpp)

  void actViewPlanExecute();
  void actView3DExecute();
  void actViewOrthographicExecute();
  void actViewPerspectiveExecute();
  void actView2DDepthExecute();
  void actGraphAddSurfaceExecute();
  void actGraphDeleteSurfaceExecute();
  void actGraphDragSurfaceExecute();
  void actGraphInsertSurfaceExecute();
  void actGraphZoomInExecute();
  void actGraphZoomOutExecute();
  void actGraphZoomWindowExecute();
  void actRotateExecute();
  void GLViewDataClick();
  void ViewGraphClick();
  // One wheel notch: Up shrinks the view sphere's radius by 0.95.
  void MouseWheel(bool Up);
  void StatusBarResize();
  // Width of each of the three co-ordinate panels for a status bar of the
  // given width; the message panel takes what is left.
  static int StatusCoOrdPanelWidth(int StatusBarWidth);
  void CentreView(const TCoOrd& CoOrd);
  void ZoomExtentsKeepDistance();
  // Whether the terrain view shows any of what it draws (in plan); True
  // when it draws nothing.
  bool ViewShowsModel();
  // Zoom to extents when the view shows none of the model (a view read
  // with a project that framed other data, or nothing yet).
  void FrameModelWhenNotShown();
  // A surface that arrives with its triangles and no shading of its own is
  // shaded over its elevation range, as a triangulation shades one.
  void ShadeFromOwnRange(ISurface3D* Surface);
  void RefreshSurfaceGraphics();

  // ======== Exchange (FrmSurfaceExchange.cpp)

  void actExportDXFExecute();
  void actExportDXFValuesExecute();
  void actKMLExportExecute();
  void actKMLExportValueExecute();
  void actXMLExportExecute();
  void actXMLImportExecute();
  void actImportDXFExecute();
  void actImportASCIIExecute() override;
  void actImportCSVExecute() override;
  bool ExportViewDXF(const QString& FileName);
  bool ExportActiveValueDXF(const QString& FileName);
  bool ImportDXF(const QString& FileName, int ImportAction);
  void XMLExport(const QString& FileName);
  // Reads the file's surfaces as a task (Esc asks whether to stop); its
  // last step adds them, drawn and listed, once the whole file was read.
  // False without a model. A file that cannot be opened raises here.
  bool XMLImport(const QString& FileName);
  // KML of the model with ValueIndex (-1 none) into FileName over the
  // document's projection (the options form chooses both in the command).
  void ExportKML(int ValueIndex, const QString& FileName);

  // ======== Services (FrmSurfaceServices.cpp)

  IDXFImport* GetDXFImport() const;
  QPoint GetDialogPosition() const;
  void SetThreadPoolSize();
  void AddImportedLists(const std::vector<ISurface3DPtr>& Surfaces);
  void ShowImportedLists(int Start);
  void glSetDataSurface();
  void SetGLInterval();
  // Every undo item that names the surface's lists goes.
  void DisposeSurfaceUndo(const ISurfacePtr& Surface);

  // ======== String and survey commands (FrmSurfaceStrings.cpp)
  // Each picks its string with the picks below, then works through the
  // string dialogs and the model. None pushes an undo item.

  // Captions of the string and survey actions and their commands.
  void ConnectStringActions();
  void actStringClosedExecute();
  void actStringDrapeExecute();
  void actStringExtendToSurfaceExecute();
  void actStringExtractLongSectionExecute();
  void actStringExtractCrossSectionExecute();
  void actStringJoinExecute();
  void actStringParallelExecute();
  void actStringInterpolateNodesExecute();
  void actStringToePointsExecute();
  void actStringSetSurfaceSlopeExecute();
  // The "Strings" menu's open/close caption.
  void mnuStringsClick();
  void mnuJoinClick();
  void mnuGetLatLongClick();
  void mnuGetSurveyCoOrdClick();
  void actSetMapProjectionExecute();
  void mnuMapProjectionsClick();
  // The work of the commands on a picked string.
  void DrapeString(TDTMString* String);
  // Which end the command extends: the off-surface end, or the one nearer
  // a click; none (after its message) when the string cannot be extended or
  // the click is cancelled. Then that end moved onto the surface.
  void ExtendStringToSurface(TDTMString* String);
  std::unique_ptr<TXSectionArray> ExtractCrossSections(const TXSectionData& Data, const ISurfacePtr& Surface);
  // A two-node string per section of more than one node, described by the
  // alignment's description and the chainage, into the strings and the view.
  void AddCrossSectionStrings(const QString& Description, const TXSectionArray& Sections);
  // The picks and the join dialog; False when a pick or the dialog is
  // cancelled.
  bool GetStringJoin(TDTMStringJoin& Join);
  // Joins and removes the joined string, with its undo items.
  bool JoinStrings(const TDTMStringJoin& Join);
  // Takes the string out of the view and the array (freed), with every
  // undo item naming it.
  void RemoveString(TDTMString* String);
  // The long-section window of the alignment (a new one when none shows it).
  TFrmSection* GetFrmSection(TListNode3DLine* Alignment);
  // Shows a modal dialog of a command; whether it was accepted. Tests
  // answer it in place of a user.
  virtual bool ExecuteDialog(QDialog& Dialog);
  // The cross-section request and its surface (nullptr: cancelled).
  virtual ISurfacePtr GetXSectionSurface(TXSectionData& Data);

  // ======== Volumes and slopes (FrmSurfaceVolumes.cpp)

  // The volume-elevation request into a task: one cut/fill per elevation of
  // the first surface over the second, shown when the task ends (one: the
  // volume report; several: a cut/fill window). False, the request dropped,
  // with fewer than two surfaces or an invalid request.
  bool TINVolume(std::unique_ptr<TDataVolElev> Data);
  // Shows the two curves in a new cut/fill window (the window takes them).
  TFrmCutFill* ShowCutFill(std::unique_ptr<TVolElevCurve> Cut, std::unique_ptr<TVolElevCurve> Fill);
  // The plan area of the active surface whose slope (bounds in percent) the
  // bounds accept, as the message shows it; Copy puts the area on the
  // clipboard too.
  QString SlopeAnalysis(TBoundData BoundsPercent, bool Copy);
  void actSlopeAnalysisExecute();
  void actAreasExecute();
  // The results of the last TIN volume task (kept until the next).
  std::vector<double> LastVolumeElevations;
  std::vector<std::unique_ptr<TFillData>> LastVolumeResults;

  // ======== Surface-level operations (FrmSurfaceLevel.cpp)

  // Kinds: bit 0 strings, bit 1 nodes (of every surface).
  enum { DataTypeStrings = 0, DataTypeNodes = 1 };
  virtual TDlgGetDataTypes* CreateDataTypesDialog();
  virtual std::bitset<256> AllDataTypes() const;
  std::bitset<256> GetDataTypes();
  // Nodes first, then strings; the grid and every surface's graphics
  // follow. Translating also fits the view to the data.
  virtual void ScaleData(const std::bitset<256>& Kinds, const TCoOrd& Factors);
  virtual void TranslateData(const std::bitset<256>& Kinds, const TCoOrd& Offset);
  // Every kind scaled by 0.3048 (imperial to metric) or its inverse.
  void ConvertUnits(bool ToMetric);
  // The active surface's boundary loops as strings "Surface Boundary 1", ...
  int BoundaryToStrings();
  // Source merged into Destination by the rule; the undo items that name
  // either surface's lists go (the merge re-sorts both node lists).
  void MergeSurfaces(int MergeType, const ISurfacePtr& Destination, const ISurfacePtr& Source);
  // The crossing lines of First and Second joined within MinOffset, as a
  // task (Esc cancels: nothing is added): added as strings (AddStrings),
  // their nodes to Receiver (when given). True when the task started.
  bool SurfaceIntersection(const ISurfacePtr& First, const ISurfacePtr& Second, float MinOffset, bool AddStrings,
                           const ISurfacePtr& Receiver);
  // The number of lines the last intersection found; -1 while one runs or
  // after a cancel.
  int LastIntersectionLines() const { return FLastIntersectionLines; }

  // ======== Node values and surface display (FrmSurfaceValues.cpp)

  // A new value set holding every node's elevation of the active surface.
  void CopyElevationsToValues(const QString& Descriptor);
  // Value set Index of the active surface becomes the elevations (undo).
  void CopyValuesToElevations(int Index);
  // The identified nodes of Destination: their value (at Destination's own
  // value index) from Source's elevation, or their elevation from Source's
  // current value set.
  void CopyElevationsToIDValues(const ISurfacePtr& Source, const ISurfacePtr& Destination);
  void CopyValuesToIDElevations(const ISurfacePtr& Source, const ISurfacePtr& Destination);
  // After confirmation every value set of the active surface, last first.
  void DeleteAllValues();
  void UseModelElevationColour();
  // The current value set shaded by depth (value minus elevation) or by value.
  void SetValueShadingDepth(bool Depth);
  void AutoShading();
  // Element list drawing: 0 visible, 1 triangle edges, 2 fill, 3 contours.
  void ToggleElementOption(int Option);
  // The break lines of the active surface, or of every surface, deleted;
  // undo items that name break lines go with them.
  void DeleteActiveBreakLines();
  void DeleteAllBreakLines();
  void ShowBreakLines(bool All);
  // The active surface's boundary drawn into the next frame only.
  void ShowModelBoundary();
  void RegenerateModelBoundary();

  // ======== Their actions and dialogs (FrmSurfaceCommands.cpp)

  TValueActions GetValueActions();
  // The colours of value set Index edited (nothing for a negative index).
  void SetValueIndexColour(int Index);
  void actValueCopyElevExecute();
  void actValueCopyValueExecute();
  void actDeleteValueExecute();
  void actValueManageExecute();
  void actSetValueColourExecute();
  void actValueColourUseExecute();
  void ElementsColourMenuClick();
  void mniSurfaceShadingClick();
  void ElementsVisualMenuClick();
  void mnuSurfaceModelValuesClick();
  void SetSurfaceCommandsVisible(bool Value);
  void actTINVolumeExecute();
  // "Grid Volume" (the whole extent) or "Grid Area Volume" (inside a picked
  // area): the pair and spacing asked, then GetGridVolume.
  void GridVolumeCommand(bool InArea);
  void actGridExecute();
  void actModelMergeExecute();
  void actSurfaceIntersectionExecute();
  void actDataScaleExecute();
  void actDataTranslateExecute();
  void ValueCopyIDCommand(bool ElevationsToValues);
  QAction* mniShadingValueDepth = nullptr;
  QAction* mniShadingValueElevation = nullptr;
  QMenu* ElementsVisualMenu = nullptr;
  QAction* ElementsVisibleMenu = nullptr;
  QAction* mnuElementBorderVisible = nullptr;
  QAction* ElevationShadingMenu = nullptr;
  QAction* ElementsContoursVisibleMenu = nullptr;
  QAction* ElementsColourMenu = nullptr;
  QAction* AutoShading2 = nullptr;
  // ======== Interactive picks (FrmSurfacePicks.cpp)
  // Each pick waits in the event loop, so the view stays live, until the
  // user answers; Esc in the view ends it with the empty result. One pick at
  // a time: a pick asked while another waits answers empty at once.

  // The clicked point (snapped, or on the active surface); all NaN when
  // cancelled.
  virtual TCoOrd GetCoOrd(const QString& HintText);
  // The visible string nearest a click (the first on ties); with one string
  // that string without a click. With DoUserSelectString the user then
  // confirms or changes the choice. IsDone, when given, ends the pick at the
  // next mouse event. nullptr when cancelled or no string can be picked.
  virtual TDTMString* SelectString(QPoint TopLeft, bool DoUserSelectString, const QString& Hint,
                                   std::function<bool()> IsDone = {});
  // The side of String the user clicks on; wsNone when cancelled.
  virtual TWhichSide SelectStringSide(QPoint Offset, TListNode3DLine* String, const QString& Hint);
  // A line (page action actLines) or area (actAreaLines) the user digitises
  // and confirms with "Ok"; nullptr on "Cancel". The line stays in its page.
  virtual TListNode3DLine* GetUserLine(QAction* PageAction);
  // The side pick of the string commands; wsNone without a string.
  TWhichSide GetStringSide(TListNode3DLine* String);
  // Whether a string can be picked (else the reason is shown).
  bool StringCheck();
  // With more than one string the user confirms or changes Picked.
  TDTMString* StringChoice(TDTMString* Picked);
  bool Picking() const { return FPicking; }

  // ======== Result summary, validation window, navigation (FrmSurfaceNavigation.cpp)

  void actResultSummaryViewExecute();
  void ResultSummaryInitialise();
  void CloseResultSummary();
  // At the top right of the view, clear of the legend drawn there
  // (TFmeResultSummary::PlaceClearOf).
  void PlaceResultSummary();
  QPoint ResultSummaryTopLeft() const;
  // After each drawing of the view: the legend may have grown, shrunk or
  // gone, and the panel moves with it (once the drawing is over).
  void ResultSummaryFollowLegend();
  void RefreshResultSummary();
  // The flow variant over the active flow model in the flow module; else nullptr.
  virtual TFmeResultSummary* CreateResultSummary();
  virtual bool ResultSummaryVisible() { return true; }
  TFmeResultSummary* FmeResultSummary() const { return FFmeResultSummary; }
  void HideVerifyResults();
  void ShowVerifyResults();
  bool NavigateToData(IData* Data) override;
  // A string, a surface's node list or a break line: its page opened, it
  // made active; False for anything else (a break line no surface holds).
  bool NavigateToData(TObject* Data);
  // Opens the page of the record's code, then its list and row.
  void NavigateData(const TDataNavigate& Navigate);
  void SelectNavigationItem(const TDataNavigate& Navigate);
  // The stored time Index of the active flow model's results shown.
  void FlowResultIndexChanged(int Index);
  TFVSW* GetActiveFlowModel() const;
  bool FlowModelExists() const { return GetActiveFlowModel() != nullptr; }

  // ======== Shared surface operations (FrmSurfaceOperations.cpp)

  // Work as a task on the form's pool: the surfaces are marked working (their
  // edits refuse other threads), the form works, Esc asks CancelQuestion
  // (nothing when empty) and sets the flag Work is handed; a Yes given once
  // the work has ended says its finished text (TCancelOp). Finish runs on the
  // UI thread afterwards, an error of either is shown.
  void RunSurfaceTaskWork(const std::vector<ISurfacePtr>& TaskSurfaces, const TCancelQuestion& CancelQuestion,
                          std::function<void(std::atomic<bool>& Cancel)> Work, std::function<void()> Finish);
  // What Esc asks about each surface task that can be cancelled.
  static const TCancelQuestion IntersectionCancelQuestion;
  static const TCancelQuestion LandXMLImportCancelQuestion;
  static const TCancelQuestion GridNodesCancelQuestion;
  static const TCancelQuestion VolElevCurveCancelQuestion;
  static const TCancelQuestion VolumeCancelQuestion;
  static const TCancelQuestion EmbankmentCancelQuestion;
  static const TCancelQuestion CoincidentNodesCancelQuestion;
  static const TCancelQuestion NodeAuditCancelQuestion;
  static const TCancelQuestion NodeDeleteCancelQuestion;
  static const TCancelQuestion NodeIdentifyCancelQuestion;
  static const TCancelQuestion ElementDeleteCancelQuestion;
  // Handles events until every task of the form has finished (tests, close).
  void WaitForSurfaceTasks();
  int SurfaceTasks() const { return FTasks; }
  // Grid points into the grid's destination (the active surface without
  // one), as a task; one undo item over the nodes added. Nothing without a
  // boundary.
  void GenerateGridNodes(const TGridDataSurface& Grid);
  // "Generate Node Grid", then the nodes generated.
  void GenerateNodeGrid();
  // The undo item over the destination's nodes from Before on (none when
  // none came), the status cleared, the surface redrawn.
  void PushGridNodesUndo(const ISurfacePtr& Destination, int Before);
  void RegenerateBoundary();
  // A pond plane from the triangle holding Seed at Elevation, its curve
  // sampled every Interval, added to the pond planes and made active;
  // nullptr (with the message) for a seed off the surface, nullptr when no
  // plane forms.
  std::shared_ptr<ISurfacePlaneVol> GeneratePond(const TCoOrd& Seed, double Elevation, double Interval);
  void AddPolyLineStrings(const TListPolyLine& PolyLines);
  // The strings join the string array and the view.
  void AddStrings(std::vector<std::unique_ptr<TDTMString>> Strings);
  void AddIntersectionStrings(std::vector<std::unique_ptr<TDTMString>> Strings);
  // Every node of the strings into Surface's node list unless a node stands
  // there (within 1e-4 in plan); the number added.
  int AddStringNodesToSurface(const std::vector<std::unique_ptr<TDTMString>>& Strings, const ISurfacePtr& Surface);
  // An intersection's strings: nodes into Surface, strings into the string
  // array, as chosen; strings not taken are freed.
  void AddIntersectionResult(bool SurfaceAdd, const ISurfacePtr& Surface, bool StringsAdd,
                             std::vector<std::unique_ptr<TDTMString>> Strings);
  // Cut and fill of Model over Base on a grid of Spacing, as a task; the
  // result is shown (ShowVolume) and kept (LastGridVolume).
  void GetGridVolume(const ISurfacePtr& Model, const ISurfacePtr& Base, double Spacing,
                     std::function<bool(const TCoOrd&)> BoundaryTest = {});
  // The pair and spacing chosen in "Grid Volume", then the task above.
  void GetGridVolume(std::function<bool(const TCoOrd&)> BoundaryTest);
  virtual void ShowVolume(const TFillData& FillData);
  const std::shared_ptr<TFillData>& LastGridVolume() const { return FLastGridVolume; }
  // "There are no nodes." for none; else the run's choice (NodeElevData)
  // asked in "Node Elevation" and applied.
  void SetNodeElevations(TListNode3D* Nodes);
  // One undo item of the old elevations, then the choice applied; False
  // (with a message, nothing changed) for a surface choice without a surface.
  bool ApplyNodeElevations(TListNode3D& Nodes, const TNodeElev& Choice);
  // Adds ElevDelta, sets ElevValue, or applies the surface rule of the
  // surface at SurfaceIndex (nothing for an index outside the surfaces).
  void NodeElevSet(const TNodeElev& Choice, TListNode3D& Nodes);
  // "Translate Data": True and the vector on OK.
  bool AskTranslation(TCoOrd& Vector);
  // The value boundary drawn once.
  void ShowValueBoundary(int Index);
  // "Node Spacing" under Caption; NaN on Cancel.
  double AskNodeSpacing(const QString& Caption);
  void RefreshActiveSurface();
  void UpdateSWModel();
  void RefreshGridAndView();

  // ======== Node commands (FrmSurfaceNodeCommands.cpp)

  // Menus, tool sheets and wiring of the node and triangle commands.
  void CreateNodeElementCommands();
  // The marked nodes of the active surface deleted, with their triangles,
  // as the user chooses (with or without undo), as a task; with undo one
  // item is pushed when it ends. Done runs on the UI thread at the end, also
  // when nothing was deleted. True when the delete started.
  bool DisposeMarkedNodes(const TArrayBoolean& Marked, std::function<void()> Done = {});
  void actDuplicateNodeCheckExecute();
  // Whether a node audit may go on (asked when triangles exist).
  bool ConfirmNodeAudit();
  // The audit of the nodes Test accepts (all without one); not undoable.
  void AuditNodes(const TNodeValid& Test);
  void AuditNodesArea(TInElement Test);
  void actNodeAuditAllExecute();
  void actNodeAuditInsideAreaExecute();
  void actNodeAuditOutsideAreaExecute();
  // Deletes the nodes strictly inside (ieIn) or outside (ieOut) Area: they
  // are chosen on a task (Esc cancels, nothing changes), then deleted by
  // DisposeMarkedNodes. True when the task started.
  bool DeleteNodesArea(const TListNode3DLine& Area, TInElement Test);
  void actNodeDeleteInsideAreaExecute();
  void actNodeDeleteOutsideAreaExecute();
  void actNodeIDDeleteExecute();
  void mnuNodesSortAscendingClick();
  void mnuNodesSortDescendingClick();
  virtual void mnpSetNodeElevationsClick();
  // Identify mode: Include marks what an identify command selects, Exclude
  // clears it.
  void SetIDMode(TAddMode Mode);
  void UpdateIDModeChecks();
  void actNodeIDIncludeExecute();
  void actNodeIDExcludeExecute();
  void IdentifyNodes(const QString& Status, const std::function<void(TListNodeSurface&)>& Identify);
  // Nodes inside or on Area (Inside), or outside it.
  void IdentifyNodesArea(const TListNode3DLine& Area, bool Inside);
  void IdentifyAreaCommand(bool Inside);
  void actNodeIDInsideAreaExecute();
  void actNodeIDOutsideAreaExecute();
  enum TElevationTest { etLess, etBetween, etGreater };
  void IdentifyNodesElevation(TElevationTest Test, double MinElevation, double MaxElevation);
  void actNodeIDNoElementExecute();
  void actNodeIDInvertExecute();
  void actNodeIDAllExecute();
  void actNodeIDClearExecute();
  void actNodeIDAboveSurfaceExecute();
  void actNodeIDBelowSurfaceExecute();
  void IdentifySurfaceCommand(bool Above);
  // Nodes of the active surface above Other (by more than 0.0001) or below
  // it, as a task; False (the message for the active surface itself) when
  // nothing started.
  bool IdentifyNodesSurface(const ISurfacePtr& Other, bool Above);
  void actNodeIDElevationExecute();
  void actNodeIDAdjustCoOrdExecute();
  void actNodeIDSetConstantElevationExecute();
  void SetIDNodesElevation(double Elevation);
  void AdjustIDNodes(const TCoOrd& Delta);
  void mniVisibleNodesIDClick();

  // ======== Triangle and triangulation commands (FrmSurfaceElementCommands.cpp)

  void actElementAddExecute();
  void actElementDeleteSingleExecute();
  void actElementSwapDiagonalExecute();
  // Deletes the triangles Marked selects (the user chooses undo); the undo
  // list is pushed and answered.
  std::shared_ptr<TUndoListData> DeleteElementsMarked(const TArrayBoolean& Marked);
  std::shared_ptr<TUndoListData> DeleteElementsCutByLine(const TListNode3DLine& Line);
  // Triangles whose centroid lies inside or on Area (Inside), or outside it:
  // chosen on a task (Esc cancels, nothing changes), then deleted by
  // DeleteElementsMarked. True when the task started.
  bool DeleteElementsArea(const TListNode3DLine& Area, bool Inside);
  void actElementDeleteLineExecute();
  void actElementDeleteAreaInsideExecute();
  void actElementDeleteAreaOutsideExecute();
  void actElementDeleteIdentifiedNodesExecute();
  void actElementDeleteAllExecute();
  // The most nodes a refinement may insert.
  static constexpr int MaxRefineNodes = 10000000;
  // Refines the triangles in Area (all without one) to Spacing as a task;
  // False (with the message) for a spacing that is not above 0 or that
  // would insert more than MaxRefineNodes nodes.
  bool RefineElementsInArea(const TListNode3DLine* Area, double Spacing);
  void RefineCommand(bool InArea);
  void actElementRefineAllExecute();
  void actElementRefineAreaExecute();
  bool CheckTriangulateNodes();
  bool ConfirmTriangulate();
  // Undo items of the surface dropped, coincident nodes removed (the user
  // chooses); False when that choice was cancelled.
  bool BeginTriangulate();
  void EndTriangulate();
  void actTriangleExecute();
  // Coincident nodes, then the triangulation as a task.
  void Triangulate();
  // Boundary triangles failing the audit removed; the user keeps the
  // removal or restores them. Not undoable.
  std::shared_ptr<TUndoListData> AuditBoundaryElements(const TBoundaryAuditData& AuditData);
  void actElementAuditBoundaryExecute();
  static constexpr int AuditAnswerDelete = 100;
  static constexpr int AuditAnswerRestore = 101;
  void ChooseAuditedElements(TUndoListData& Removed);

  // ======== Flow models, their pages and runs (FrmSurfaceFlow.cpp)
  // The "Dam Breach" module: one flow model over the document's surfaces,
  // its data pages, settings, verification, the run on the form's pool (its
  // surface refuses edits meanwhile), result files, results by index and
  // their video.

  // Actions, the result, friction and boundary frames, the installers of
  // the run's end-of-run and boundary-type dialogs (constructor).
  void CreateFlowCommands();
  void actSWAddModelExecute();
  void actSWResultsExecute();
  void actSWSettingsExecute();
  void actSWSetHInitExecute();
  void actSWSetValueIndexExecute();
  void actSWInitialConditionExecute();
  void actSWVerifyExecute();
  // The model's checks into the "Data Validation" window; 2 for errors.
  int VerifySW(int Scope);
  // Verifies, then starts a run, asks a running one to stop, or (stop
  // asked) does nothing.
  void actSWRunExecute();
  // The start step, then the run as a task; False when nothing started.
  bool RunFD();
  // Decides the run's result file; False when the user cancelled the run.
  bool PrepareFlowResultFile(TFVSW& Model);
  // Creates the result file with the project body (StreamProject).
  void CreateFlowResultFile(TFVSW& Model);
  void CloseFlowResultStream(TFVSW& Model);
  // The run's progress drawing, and its last step.
  void FlowRunRender();
  void FlowRunFinish();
  bool FlowRunning() const { return FFlowRunning; }
  void actSWResultFileOpenExecute();
  // Reads the project of a flow result file aside and, once all of it was
  // read, takes it over and binds the model's result file to it; False (the
  // reason shown, the open project, its flow models and views kept) when it
  // could not be read.
  bool OpenFlowResultFile(const QString& FileName);
  // The project of the flow result file FileName was taken over: the
  // caption names the file.
  virtual void FlowResultFileOpened(const QString& FileName);
  void FmeDamBreachcbxIndexChange();
  // Result record Index (from 1) into the model and the views.
  void ShowFlowResult(int Index);
  void cbxFrictionModelChange();
  void fmeSWBoundarycbxBoundariesChange();
  void actFDVideoExecute();
  // The video of result records First..Last (positions in fmeDamBreach)
  // saved to FileName; the frames written.
  int WriteFlowVideo(TVideoParamsIndex& Params, const QString& FileName);
  void ClearFlowResults();
  void actSWAreaFrictionExecute();
  void actSWBoundaryExecute();
  void actSWBoundaryLineExecute();
  // The flow pages' side panels after the data list changed.
  void UpdateFlowPanels(IListDataEdit* Value);
  // The node grid shows the flow columns while the model's results are on.
  void BindFlowNodeGrid();
  TModelDataSWFV* GetSWModelData() const;

  TFmeIndexResult* fmeDamBreach = nullptr;
  TFmeSWBoundary* fmeSWBoundary = nullptr;
  QWidget* pnlSWBoundaryType = nullptr;
  QWidget* tsSWFriction = nullptr;
  TFmeSWFriction* fmeSWFriction = nullptr;
  QComboBox* cbxFrictionModel = nullptr;
  QWidget* tsTimeIntervals = nullptr;
  TVirtualStringGrid* GridValue = nullptr;
  // ======== Wizards and the pond window (FrmSurfaceWizards.cpp)

  void WireWizardCommands();
  // The "Pond" and "Tools" menus with the surface commands.
  void SetWizardMenusVisible(bool Value);
  void mnuSurfacePondClick();
  // The wizard over a new embankment, waited for; the surfaces it made stay.
  void actEmbankmentWizardExecute();
  // A picked seed, "Pond", then the pond flooded, drawn and followed up as
  // the dialog asks.
  void actPondWizardExecute();
  void actVolumeElevationCurveExecute();
  // The one pond window, made on first use; shown.
  TFrmPondVolElev* ViewPondCurves();
  // A pond/dam file read into a new pond, drawn, its window shown; False
  // (after the message) when nothing was read.
  bool OpenPondFile(const QString& FileName);
  // Tests answer the modeless dialogs through these.
  std::function<void(TDlgWizardEmbankment&)> OnEmbankmentWizardShown;
  std::function<void(TDlgPondVolElevData&)> OnPondDialogShown;
  QAction* mniPondWizard = nullptr;
  QToolBar* WizardToolBar = nullptr;

  // ======== Fields and components

  TArraySurface* Surfaces = nullptr;
  TArrayDTMString* StringArray = nullptr;
  TArraySurfacePlaneVol* PondArray = nullptr;
  std::unique_ptr<TFileData> FileData;
  std::unique_ptr<TListFVSW> ListSW;
  std::unique_ptr<TThreadPool> ThreadPool;
  std::unique_ptr<TLineNodeListArray<TNodeListLine>> ArrayLine;
  std::unique_ptr<TLineNodeListArray<TNodeListArea>> ArrayArea;
  std::unique_ptr<TDataViewDTM> DTMViewData;
  std::shared_ptr<TSphere> SphereData, SphereView, SpherePrevious;
  std::shared_ptr<TGLRenderArray> RDView;
  std::shared_ptr<TGLRenderDTM> RDDTM;
  std::shared_ptr<TGLUniformViewPlan> ViewDataPlan;
  std::shared_ptr<TGLUniformViewPerspective> ViewDataPerspective;
  std::shared_ptr<TGLUniformProjectionOrthographic> ProjectionPlan;
  std::shared_ptr<TGLUniformProjectionPerspective> ProjectionPerspective;
  std::shared_ptr<IGLUniformLighting> Lighting;
  std::shared_ptr<TGLUniformModel> ModelUniform;
  QAction* ActiveListAction = nullptr;

  QComboBox* cbxModule;
  QComboBox* cbxActiveSurface;
  QTabWidget* pcDataType;
  QWidget* tsString;
  QWidget* tsNode;
  QWidget* tsElement;
  QWidget* tsSurface;
  QWidget* tsDamBreach;
  QWidget* tsWizard;
  QToolBar* tbDataType;
  QToolBar* tbRun;
  QToolBar* GraphToolBar;
  QMenu* mnuStrings;
  QMenu* mnuSurfaceModel;
  QMenu* mnuDamBreach;
  QMenu* mnuSurfacePond;
  QMenu* mnuSurvey;
  QMenu* mnuTools;
  QMenu* mnuAddOns;
  QMenu* mnuWizards;
  QMenu* mniImportData;
  QMenu* mniExportData;
  // The separator after File | New Project, shown with it.
  QAction* mnuSpcNewProj = nullptr;
  QMenu* mniSMVolumes;
  // The open button's drop-down: "&Open..." and the flow result open.
  QMenu* pmOpen = nullptr;
  QToolButton* btnOpen = nullptr;
  QAction* ClosedMenu;
  QAction* mniShowAllNodes;
  QAction* mniHideAllNodes;
  QAction* mniShowAllElements;
  QAction* mniHideAllElements;
  QAction* mniViewDataGrid;
  QAction* mniViewGraph;

 protected:
  explicit TFrmSurface(QWidget* AOwner = nullptr);
  // The graph form's set-up, then the surface form's steps.
  void Construct() override;
  void resizeEvent(QResizeEvent* Event) override;

  std::shared_ptr<TModelDataSurface> FModel;

 private:
  void CreateSurfaceActions();
  void CreateSurfaceMenus();
  void CreateSurfaceToolBars();
  void ConnectSurfaceActions();
  QAction* MakeAction(const QString& Name, const QString& Caption, const QString& Hint = QString());
  void SetGroupEnabled(const QStringList& Names, bool Value);
  void SetGroupVisible(const QStringList& Names, bool Value);
  void InitialiseDTMView();
  // The actions of the value, display, surface-level and volume commands.
  void WireSurfaceCommands();
  QList<QAction*> FSurfaceCommandsVisible;
  // The page's container becomes the data array.
  void ShowPage(QAction* Page, IContainerDataList* Container, bool RecordUndo);

  bool FRunning = false;
  // Flow run state (FrmSurfaceFlow.cpp).
  bool FFlowRunning = false;
  std::unique_ptr<TFlowNodeGrid> FFlowNodeGrid;
  bool FPicking = false;
  int FTasks = 0;
  int FLastIntersectionLines = -1;
  std::shared_ptr<TFillData> FLastGridVolume;
  TFmeResultSummary* FFmeResultSummary = nullptr;
  bool FInPageUndo = false;
  int FDataPanelWidth = 0;
  std::unique_ptr<TSnapDTM> FSnapDTM;
  QHash<QString, QAction*> FActions;
  QSet<QString> FUnbuilt;
};
