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
#include <memory>

#include "forms/surface/DlgValueArray.h"
#include "surface/Surface.h"
#include "views/FrmGraphData.h"

class IGLRenderArray;
class IGLUniformLighting;
class IGLUniformProjection;
class IGLUniformView;
class QComboBox;
class QTabWidget;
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
  void actClipboardPasteExecute() override;
  void actDataListMarkDataExecute() override;
  void RemoveListData(const TIndexValid& Valid) override;
  void AssignDataList(IListDataEdit* List) override;
  void DeleteDataList() override;
  IUndoPtr GetUndoDeleteRow(int Index) override;
  IUndoPtr GetUndoInsertRow(int Index) override;
  void glSetDataList() override;
  IUndoPtr ImportData(int ImportAction, IImportData& Import) override;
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
  void CentreView(const TCoOrd& CoOrd);
  void ZoomExtentsKeepDistance();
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
  // The surfaces read (each drawn and listed).
  int XMLImport(const QString& FileName);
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
  // The crossing lines of First and Second joined within MinOffset: added
  // as strings (AddStrings), their nodes to Receiver (when given). The
  // number of lines found.
  int SurfaceIntersection(const ISurfacePtr& First, const ISurfacePtr& Second, float MinOffset, bool AddStrings,
                          const ISurfacePtr& Receiver);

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
  void SetSurfaceCommandsVisible(bool Value);
  QAction* mniShadingValueDepth = nullptr;
  QAction* mniShadingValueElevation = nullptr;
  QMenu* ElementsVisualMenu = nullptr;
  QAction* ElementsVisibleMenu = nullptr;
  QAction* mnuElementBorderVisible = nullptr;
  QAction* ElevationShadingMenu = nullptr;
  QAction* ElementsContoursVisibleMenu = nullptr;
  QAction* ElementsColourMenu = nullptr;
  QAction* AutoShading2 = nullptr;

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
  QMenu* mniSMVolumes;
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
  bool FInPageUndo = false;
  int FDataPanelWidth = 0;
  std::unique_ptr<TSnapDTM> FSnapDTM;
  QHash<QString, QAction*> FActions;
  QSet<QString> FUnbuilt;
};
