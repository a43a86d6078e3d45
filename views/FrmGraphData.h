// The data form with a graph: the root data form plus one OpenGL view
// (GLView) beside the grid. It draws the active data list and lets the
// user edit it with the mouse (add, insert, delete and drag vertices),
// navigate the view (pan, zoom extents and previous), order, hide and
// colour the drawn lists, copy, print and save the view as a picture, read
// the world coordinate under the mouse in the status bar, and finish the
// interactive picks of other windows with "Ok" and "Cancel".
//
// The two-dimensional graph forms and the surface editor derive from it and
// supply the view's host (InitialiseViews, abstract here), the zoom tools,
// the view and snap settings and the closest list of all their data. Make
// one with TFrmData::Create<T>(): Construct adds the view, the descendant's
// InitialiseViews and the two standing selection actions after the root
// form's set-up.
//
// Command groups: FrmGraphData.cpp (the form, its view, the root form's
// operations it extends, status coordinates, picks), FrmGraphDataComponents.cpp
// (actions, menus and their wiring), FrmGraphDataTools.cpp (the vertex,
// pan and view commands). UI thread only, except StatusCoOrd.
#pragma once

#include <atomic>
#include <memory>

#include "views/FrmData.h"

class IRender;
class QSplitter;
class QWidget;
class TPen;
class TSnapGraph;
class TViewGL;
struct TClosestEdit;

class TFrmGraphData : public TFrmData {
 public:
  // The status coordinate worker stopped, the view and its actions gone.
  ~TFrmGraphData() override;

  // ======== Virtual operations added, in the order of their slots

  // The active list, when drawable, into render RenderIndex of the view.
  virtual void AddDataListGraph(int RenderIndex);
  // Status panels 1 to 3 emptied.
  virtual void ClearStatusCoOrds();
  // Makes GLView in the view panel (its GL context made at once), gives it
  // the undo stack and the pop-up menu, and wires its events.
  virtual void CreateViews();
  // Whether "Zoom Previous" has a state to restore; False here.
  virtual bool GetZoomPrevInitialised() { return false; }
  // The active list, when drawable, out of the view.
  virtual void RemoveDataListGraph();
  // The coordinate shown for the world point under the mouse; CoOrd itself
  // here. Runs on the status worker's thread: an override reads only data
  // that the UI thread does not replace meanwhile, and a form whose override
  // reads its own members calls StopStatusCoOrds first in its destructor.
  virtual TCoOrd StatusCoOrd(const TCoOrd& CoOrd) { return CoOrd; }
  // The coordinate the worker answered, on the UI thread just before it is
  // shown: an override may read data the UI thread edits. CoOrd here.
  virtual TCoOrd StatusCoOrdShown(const TCoOrd& CoOrd) { return CoOrd; }
  // The view's data-change callback: the grid, the property editor, the
  // list's changed flag, a repaint.
  virtual void DataListEdited();
  virtual void ResetViews();
  // Gives the view its host; every descendant supplies it.
  virtual void InitialiseViews() = 0;
  // The selection click (standing system actions): with Ctrl the closest
  // editable list of all data becomes active; then the active list's item
  // nearest the click becomes the grid's active row. Always masWorking.
  virtual TMouseActionStatus MouseSelectData(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size);
  // Drops the view's zoom and data-list actions.
  virtual void CancelMouseActions();
  virtual void RemoveAllGraphData();
  // The view's mouse move runs GraphMouseMove, its data-change callback
  // DataListEdited.
  virtual void SetGraphEvents(TViewGL* View);
  virtual void SetZoomPrevInitialised(bool Value) = 0;
  // The editable list nearest CoOrd over all the form's data; none here.
  virtual TClosestEdit GetClosestEdit(const TCoOrd& CoOrd);
  // Data into render RenderIndex of the view (a host array's member; a
  // single host takes it itself).
  virtual void AddGraphData(int RenderIndex, std::shared_ptr<IRender> Data);
  virtual TCoOrd GetWorldCoOrd(int X, int Y);
  // Out of the view; a repaint when it was there.
  virtual void RemoveGraphData(const IRender* Data);
  // The grid loaded again and the view repainted (the vertex tools' refresh).
  virtual void UpdateUIGraph();
  // Makes List active when the form's data array holds it (a Ctrl click
  // picked it); descendants with several data pages switch pages. False when
  // it cannot be shown.
  virtual bool NavigateToDataList(IListDataEdit* List);

  // ======== Root form operations extended

  void BeforeCommand() override;
  void actDataListDeleteRowExecute() override;
  void actImportASCIIExecute() override;
  void actImportCSVExecute() override;
  void ClearData() override;
  // The inherited copy, or else the view's picture; always True.
  bool CopyDataToClipboard() override;
  int GetBusyCursor() override { return 0; }
  void DeleteDataList() override;
  void DataListModified() override;
  IUndoPtr GetUndoDeleteRow(int Index) override;
  void GridDataChanged(int DataIndex) override;
  void GridActiveIndexChanged(int DataIndex) override;
  // The list drawn again after an import or paste.
  void ListWorkDone(bool Imported) override;
  void InitialiseDataGrid() override;
  // The data panel grows by By pixels, so that a grid whose headings or values
  // are cut shows them, as far as the view keeps half of the window.
  void WidenDataPanel(int By);
  void DataUndone() override;
  void GridTransferDataIn() override;
  void SetDataList(IListDataEdit* Value) override;
  void UpdateLayout() override;
  void SetWorking(bool Value) override;
  void LayoutIniData(bool Write, TVeskIniFile& IniFile) override;
  void glSetDataList() override;
  void InsertRow() override;
  void DeleteAllData(bool GetRedo) override;
  void actDataListMarkDataExecute() override;
  void actDataListMarkAllExecute() override;
  void actDataListUnmarkAllExecute() override;
  void mniSetSlopeClick() override;
  void ReverseNodeOrderPopUpMenuClick() override;
  void actDataArraySetStatusUpdate() override;
  void actNewProjectExecute() override;
  void actEditUndoExecute() override;
  void actEditRedoExecute() override;

  // ======== Operations of the form

  // Repaints the view when it holds DataList (other forms call it after
  // changing shared data).
  void InvalidateDependentViews(const IRender* DataList);
  // Draws the view now.
  void RenderGraph();
  // Asks for a repaint.
  void Repaint();
  // The active list's item Index becomes its active item; the view draws at
  // once when it shows the list.
  void SetActiveDataIndex(int Index);
  // "Ok" and "Cancel" on (the group shown) or off (both events reset).
  void SetConfirmActive(bool Value);
  // The checked action of category "DataTypes" in group 1; nullptr.
  QAction* GetCheckedDataType();
  // "Line Colour/Style" over Pen, modal; every change repaints.
  void EditLine(TPen& Pen);
  bool StatusBarHasCoOrdText() const;
  // The view's mouse move: the world point under the pointer goes to the
  // status worker, which passes it through StatusCoOrd and has the panels
  // written on the UI thread. One request is kept: a newer move replaces a
  // waiting one.
  void GraphMouseMove(TShiftState Shift, int X, int Y);
  // One text: panel 3; two: panels 2 and 3; three: panels 1 to 3; none: all
  // emptied.
  void ShowCoOrdStrings(const QStringList& Strings);
  // The coordinates of the data shown until now forgotten (another project
  // came): the panels emptied, and an answer the worker has still to give
  // for a move made before is not shown.
  void ResetStatusCoOrds();
  // Stops the status worker and waits for it (the destructor does too).
  void StopStatusCoOrds();
  // Whether the status worker is idle (nothing waiting or running).
  bool StatusCoOrdsIdle() const;
  // The texts of status panels 1 to 3.
  QString StatusCoOrdText(int Panel) const;
  // Whether the form is in the middle of a pick ("Ok" and "Cancel" on).
  bool ConfirmActive() const;

  // --- Commands
  void actGraphAddExecute();
  void actGraphInsertExecute();
  void actGraphDeleteExecute();
  void actGraphDragExecute();
  void actGraphPanExecute();
  void actGraphZoomExtentsExecute();
  void actGraphZoomPreviousExecute();
  void actGraphRefreshExecute();
  void actGraphCopyToClipboardExecute();
  void actGraphPrintExecute();
  void actGraphSaveImageExecute();
  void actGraphEditViewOptionsExecute();
  void actGraphSnapExecute();
  // 0 front, 1 forward, 2 backward, 3 back.
  void actGraphArrangeExecute(int Where);
  void actDataArrayShowAllExecute();
  void actDataArrayHideAllExecute();
  void actConfirmExecute();
  void actCancelExecute();
  // "Copy Coordinate": panels 1 to 3 joined by tabs, empty ones left out.
  void actCopyCoOrdExecute();
  // "Visible": the active list drawn or not.
  void VisibleMenuClick();
  // "Colour": a node string's pen, or a list's colour.
  void mnpColourClick();
  void pmGraphPopup();
  void pmDataGridGraphPopup();

  // ======== Fields and components

  std::atomic<int> UpdatingCoOrds{0};
  TViewGL* GLView = nullptr;
  // Handed to the vertex tools; none here (the surface editor sets one).
  TSnapGraph* SnapGraph = nullptr;
  bool ZoomPrevInitialised() { return GetZoomPrevInitialised(); }

  QSplitter* splData;
  QWidget* pnlView;
  QWidget* gpConfirm;
  QPushButton* btnOkArea;
  QPushButton* btnCancelArea;
  QLabel* StatusCoOrds[3];
  QMenu* pmStatusbar;
  QMenu* pmGraph;
  QMenu* mnuVisualEdit;
  QMenu* mnuZoom;
  QAction* mnuViewCopy;
  QAction* mniCopyCoOrd;
  QAction* VisibleMenu;
  QAction* mnpColour;
  QAction* mniGraphSeparator;
  QAction* actGraphAdd;
  QAction* actGraphInsert;
  QAction* actGraphDelete;
  QAction* actGraphDrag;
  QAction* actGraphZoomWindow;
  QAction* actGraphZoomIn;
  QAction* actGraphZoomOut;
  QAction* actGraphZoomExtents;
  QAction* actGraphZoomPrevious;
  QAction* actGraphPan;
  QAction* actGraphRefresh;
  QAction* actGraphCopyToClipboard;
  QAction* actGraphPrint;
  QAction* actGraphSaveImage;
  QAction* actGraphEditViewOptions;
  QAction* actGraphEditViewSettings;
  QAction* actGraphSnapSettings;
  QAction* actGraphSnap;
  QAction* actGraphArrangeBringToFront;
  QAction* actGraphArrangeBringForward;
  QAction* actGraphArrangeSendBackward;
  QAction* actGraphArrangeSendToBack;
  QAction* actDataArrayShowAll;
  QAction* actDataArrayHideAll;
  QAction* actConfirm;
  QAction* actCancel;

 protected:
  // The form definition. AWideCoOrdPanels: the status coordinate panels
  // are 200 pixels wide (the two-dimensional graphs' form); otherwise they
  // keep the definition's width.
  explicit TFrmGraphData(QWidget* AOwner = nullptr, bool AWideCoOrdPanels = false);
  // The root form's set-up, then CreateViews, InitialiseViews and the two
  // standing selection actions.
  void Construct() override;
  // Pushes the two selection actions onto the view's system stack: the left
  // button (cross-hair) and, asked first, left button with Ctrl (select
  // line cursor).
  void MAInitialise();
  // Keys the root form leaves go to the view; releasing a key brings the
  // view back to the left button's action.
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  // The active list when it is drawable and the view holds it.
  IRender* ShownDataList() const;
  // Drops the view's data-list actions (the vertex tools).
  void CancelDataListActions();

 private:
  class TStatusCoOrdWorker;
  void CreateGraphActions();
  void CreateGraphMenus();
  void ConnectGraphActions();
  // A tool toggle: nothing without a list; dropped when on; else made.
  template <class TTool, class TList>
  bool ToggleVertexTool(QAction* Command);

  bool FWideCoOrdPanels;
  std::unique_ptr<TStatusCoOrdWorker> FStatusWorker;
  std::shared_ptr<std::atomic<bool>> FAlive;
  // Counts ResetStatusCoOrds: a request carries the count it was made under.
  std::shared_ptr<std::atomic<int>> FCoOrdEpoch;
};
