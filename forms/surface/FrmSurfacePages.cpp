// The data pages of the surface editor (nodes of a surface, strings, break
// lines, scratch lines and areas) and the list, grid and page operations
// of the base forms as the terrain needs them.
#include <QComboBox>
#include <QTabWidget>

#include "core/IList.h"
#include "core/UndoListData.h"
#include "core/ui/VirtualStringGrid.h"
#include "forms/surface/FrmSurface.h"
#include "geometry/LineNodeListArray.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLineList.h"
#include "surface/DTMStrings.h"
#include "views/UndoAction.h"
#include "views/View.h"
#include "waterplanes/ModelDataSurface.h"

namespace {

// The aliasing constructor with an empty owner gives a pointer that never deletes Render. The real
// owner must keep the object alive for as long as the view holds it.
std::shared_ptr<IRender> Unowned(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

}  // namespace

// ======== Page actions

void TFrmSurface::AddActiveListUndo() {
  // The first page shown has no predecessor, so it is remembered without an undo step. Going from
  // nodes to strings then records the pair, nodes as the old page and strings as the new one.
  QAction* now = GetActiveDataAction();
  // While FInPageUndo is set the page is just noted, since a step recorded then would add to the
  // undo list in the middle of an undo. With no active page the last known one is kept.
  if (FInPageUndo || !now || now == ActiveListAction) {
    ActiveListAction = now ? now : ActiveListAction;
    return;
  }
  // Showing another page is undoable but changes no data: the project is
  // not marked changed, so closing after looking round asks nothing.
  if (ActiveListAction && UndoRedo->Enabled()) UndoRedo->Add(std::make_shared<TUndoAction>(ActiveListAction, now));
  ActiveListAction = now;
}

// The action is checked first because the steps after it ask which page is active: the undo step,
// and the captions and surface lists set while the container is put in place.
void TFrmSurface::ShowPage(QAction* Page, IContainerDataList* Container, bool RecordUndo) {
  Page->setChecked(true);
  if (RecordUndo) AddActiveListUndo();
  CancelDataListActions();
  SetDataArray(Container);
}

void TFrmSurface::actNodesExecute() { ShowPage(Action("actNodes"), Surfaces, true); }
void TFrmSurface::actStringsExecute() { ShowPage(Action("actStrings"), StringArray, true); }

// Without an active surface the container is null, and the page is shown with no break lines.
void TFrmSurface::actBreakLinesExecute() {
  ShowPage(Action("actBreakLines"), ActiveBreakLines(), true);
}

// The line and area pages record no undo step and leave ActiveListAction alone. Going from nodes
// to lines to strings therefore gives one step, from nodes to strings.
void TFrmSurface::actLinesExecute() { ShowPage(Action("actLines"), ArrayLine.get(), false); }
void TFrmSurface::actAreaLinesExecute() { ShowPage(Action("actAreaLines"), ArrayArea.get(), false); }

// The pointer is borrowed from the surface and the local reference ends on return, so use it only
// while the surface remains in the document.
TBreakLines* TFrmSurface::ActiveBreakLines() const {
  const ISurfacePtr surface = GetActiveSurface();
  return surface ? surface->GetBreakLines() : nullptr;
}

// ======== Captions and sheets

void TFrmSurface::SetDataListCaptions() {
  struct TCaptions {
    const char* Page;
    const char* Sheet;
    const char* Noun;
  };
  // The first row whose action is checked gives the texts. Each name must be an existing action,
  // as the loop uses the result of Action without a null test.
  static const TCaptions table[] = {{"actLines", "Lines", "Line"},
                                    {"actAreaLines", "Area", "Area"},
                                    {"actNodes", "Nodes / Surface", "Node List (Surface)"},
                                    {"actStrings", "Strings", "String"},
                                    {"actBreakLines", "Break Lines", "Break Line"},
                                    {"actSWAreaFriction", "Friction Area", "Friction Area"},
                                    {"actSWBoundary", "Boundary", "Boundary"},
                                    {"actSWBoundaryLine", "Boundary Line", "Boundary Line"}};
  // Used when none of the pages in the table is checked.
  QString sheet = QStringLiteral("Data"), noun = QStringLiteral("Data List");
  for (const TCaptions& row : table)
    if (Action(QString::fromLatin1(row.Page))->isChecked()) {
      sheet = QString::fromLatin1(row.Sheet);
      noun = QString::fromLatin1(row.Noun);
      break;
    }
  // With the nodes page checked the tab reads "Nodes / Surface" and the add button's tip becomes
  // "Add Node List (Surface)".
  pcData->setTabText(pcData->indexOf(tsData), sheet);
  actDataListNew->setToolTip(QStringLiteral("Add ") + noun);
  actDataListDelete->setToolTip(QStringLiteral("Delete ") + noun);
  cbxList->setToolTip(QStringLiteral("Active ") + noun);
}

// ======== Lists

void TFrmSurface::SetDataArray(IContainerDataList* Value) {
  TFrmGraphData::SetDataArray(Value);
  // The DXF import follows the new container, so it is set again after the base has taken the
  // container over.
  if (QAction* dxf = Action("actImportDXF")) dxf->setEnabled(!GetWorking() && GetDXFImport());
  SetShowHideAllEnabled();
}

void TFrmSurface::SetDataList(IListDataEdit* Value) {
  // Setting the same list again skips the base and the edit actions, but the pages, flow panels
  // and captions below are still brought up to date.
  if (Value != FDataList) {
    TFrmGraphData::SetDataList(Value);
    // A null list supports nothing, so all three edit actions are disabled.
    const auto supports = [Value](TDataListFunction Function) { return Value && Value->Supports(Function); };
    actGraphAdd->setEnabled(supports(dlfEditAdd));
    actGraphDelete->setEnabled(supports(dlfEditDelete));
    actGraphInsert->setEnabled(supports(dlfViewInsert));
  }
  // The pages first: they are laid out afresh under the base's caption.
  InitialiseDataPages();
  UpdateFlowPanels(Value);
  SetDataListCaptions();
}

void TFrmSurface::SelectDataList() {
  TFrmGraphData::SelectDataList();
  if (Action("actNodes")->isChecked()) SetSurfaceLists();
}

void TFrmSurface::GetListBoxItems() {
  TFrmGraphData::GetListBoxItems();
  if (Action("actNodes")->isChecked()) SetSurfaceLists();
}

// Fills the active surface box afresh, in the order of the array, so that a box index is also a
// surface index. It has to be called after surfaces are added, removed or renamed.
void TFrmSurface::SetSurfaceLists() {
  if (!Surfaces) return;
  // Clearing and filling the box would otherwise emit index changes that look like a choice made
  // by the user.
  const QSignalBlocker block(cbxActiveSurface);
  cbxActiveSurface->clear();
  for (int i = 0; i < Surfaces->Count(); ++i) cbxActiveSurface->addItem(Surfaces->GetNodes(i)->GetDescription());
  cbxActiveSurface->setCurrentIndex(Surfaces->ActiveIndex());
  // With a single surface there is nothing to choose, and during a task the active surface must
  // stay as it is.
  cbxActiveSurface->setEnabled(Surfaces->Count() > 1 && !GetWorking());
  SetGLInterval();
}

// The surface box follows the list navigation on the nodes page, where it does the same job; it
// still needs more than one surface to be enabled.
void TFrmSurface::SetListNavigationEnabled(bool Value) {
  TFrmGraphData::SetListNavigationEnabled(Value);
  if (Action("actNodes")->isChecked()) cbxActiveSurface->setEnabled(Value && Surfaces && Surfaces->Count() > 1);
}

void TFrmSurface::AssignDataList(IListDataEdit* List) {
  TFrmGraphData::AssignDataList(List);
  BindFlowNodeGrid();
  CancelDataListActions();
  Repaint();
}

// Finds the list by address, first among the surfaces' nodes and then among the strings, shows its
// page and makes it active. Lists found in neither go to the base form.
bool TFrmSurface::NavigateToDataList(IListDataEdit* List) {
  if (Surfaces)
    for (int i = 0; i < Surfaces->Count(); ++i)
      if (Surfaces->GetNodes(i) == List) {
        // The page comes before the index, and is left alone when already showing, so no needless
        // reset of the grid takes place.
        if (!Action("actNodes")->isChecked()) actNodesExecute();
        SetSurfaceIndex(i);
        return true;
      }
  if (StringArray)
    for (int i = 0; i < StringArray->Count(); ++i)
      if (StringArray->GetDataArray(i) == List) {
        if (!Action("actStrings")->isChecked()) actStringsExecute();
        StringArray->SetActiveIndex(i);
        // Setting the active index changes the array; this call then brings the form's own list
        // into line with it.
        SelectDataList();
        return true;
      }
  return TFrmGraphData::NavigateToDataList(List);
}

TClosestEdit TFrmSurface::GetClosestEdit(const TCoOrd& CoOrd) {
  // Each array offers its own closest edit and GetClosest picks between them. An array that does
  // not exist offers nothing.
  std::vector<TClosestEdit> candidates;
  if (Surfaces) candidates.push_back(Surfaces->GetClosestEdit(CoOrd));
  if (StringArray) candidates.push_back(StringArray->GetClosestEdit(CoOrd));
  return TClosestEdit::GetClosest(candidates);
}

// On the nodes page whatever refers to the surface goes first: its undo items, its place in the
// flow model and its graphics. The base then deletes the list itself, and the surface box is
// filled again from what remains.
void TFrmSurface::DeleteDataList() {
  if (Action("actNodes")->isChecked())
    if (const ISurfacePtr surface = GetActiveSurface()) {
      DisposeSurfaceUndo(surface);
      DeleteFlowModelSurface(surface);
      GLView->MakeCurrent();
      RDDTM->RemoveData(surface.get());
    }
  TFrmGraphData::DeleteDataList();
  if (Action("actNodes")->isChecked()) SetSurfaceLists();
}

// On the nodes page all triangles and break lines go, even when Valid selects just some of the
// nodes, because they refer to nodes that may be about to disappear.
void TFrmSurface::RemoveListData(const TIndexValid& Valid) {
  if (Action("actNodes")->isChecked())
    if (const ISurfacePtr surface = GetActiveSurface(); surface && surface->GetElements()) {
      // The triangles and break lines go without undo: items naming them
      // go first.
      UndoRedo->DisposeItems({surface->GetElements(), surface->GetBreakLines()});
      surface->GetElements()->RemoveAll(TIndexValid());
      surface->GetBreakLines()->Clear();
    }
  TFrmGraphData::RemoveListData(Valid);
}

// ======== Rows, paste, marking, import

void TFrmSurface::UndoRefresh() {
  glSetDataList();
  Repaint();
  RefreshDataGrid();
}

IUndoPtr TFrmSurface::GetUndoDeleteRow(int Index) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!Action("actNodes")->isChecked() || !surface) return TFrmGraphData::GetUndoDeleteRow(Index);
  // The surface supplies the step in place of the base form. The graphics are remade straight
  // after it, so the view does not go on showing the surface as it was.
  IUndoPtr undo = surface->GetUndo([this] { UndoRefresh(); }, 1100, Index);
  GLView->MakeCurrent();
  surface->glSetData();
  Repaint();
  return undo;
}

IUndoPtr TFrmSurface::GetUndoInsertRow(int Index) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!Action("actNodes")->isChecked() || !surface) return TFrmGraphData::GetUndoInsertRow(Index);
  return surface->GetUndo([this] { UndoRefresh(); }, 1101, Index);
}

// The base does the marking; on the nodes page the node graphics are then made again so that the
// marks show.
void TFrmSurface::actDataListMarkDataExecute() {
  TFrmGraphData::actDataListMarkDataExecute();
  if (TListNodeSurface* nodes = GetActiveNodes(); nodes && Action("actNodes")->isChecked()) {
    GLView->MakeCurrent();
    nodes->glSetData();
    RenderGraph();
  }
}

// Work on a surface's node list runs as a surface task, with that surface named as busy. It
// returns false straight after handing the work over, so callers must put what follows into
// Finish.
bool TFrmSurface::RunListWork(const TCancelQuestion& CancelQuestion,
                              std::function<void(std::atomic<bool>& Cancel)> Work, std::function<void()> Finish) {
  if (Surfaces && FDataList)
    for (const ISurfacePtr& surface : Surfaces->Surfaces)
      if (surface && FDataList == surface->GetNodesSurface()) {
        RunSurfaceTaskWork({surface}, CancelQuestion, std::move(Work), std::move(Finish));
        return false;
      }
  return TFrmGraphData::RunListWork(CancelQuestion, std::move(Work), std::move(Finish));
}

namespace {

// Work on a surface's nodes that first takes its triangles and break lines
// out, in one step that brings both back; the work's own step is undone
// first (the nodes return before the triangles and lines that name them).
// When the work fails, is cancelled or changes nothing, they are put back.
TFrmData::TListWorkProc WithTrianglesTaken(const ISurfacePtr& Surface, bool GetRedo, TOnUndo OnUndo,
                                           TFrmData::TListWorkProc Work) {
  // The surface, callback and inner work are captured by value, because this closure runs later,
  // inside the task.
  return [Surface, GetRedo, OnUndo, Work](const IUpdateUIPtr& Progress, const std::atomic<bool>& Cancel) -> IUndoPtr {
    auto undo = std::make_shared<TUndoList>(GetRedo, OnUndo);
    // This step takes the triangles and break lines out and remembers them. It is pushed before
    // the inner work's step, and undo runs through the list backwards.
    undo->Push(Surface->GetUndo(OnUndo, 1190, 0));
    IUndoPtr done;
    try {
      done = Work(Progress, Cancel);
    } catch (...) {
      // Putting things back after a failure is not an action of the user, so no redo is collected
      // for it.
      undo->GetRedo = false;
      undo->Undo();
      throw;
    }
    // A null step from the inner work means that nothing was changed or that it was cancelled.
    // Returning null here passes that on, with the triangles already back in place.
    if (!done) {
      undo->GetRedo = false;
      undo->Undo();
      return nullptr;
    }
    undo->Push(done);
    return undo;
  };
}

}  // namespace

// Imports that replace the nodes take the triangles out first, as these refer to nodes that are
// going away. Other import actions, other pages and a missing surface use the base work unchanged.
TFrmData::TListWorkProc TFrmSurface::ImportWork(int ImportAction, const std::shared_ptr<IImportData>& Import) {
  TListWorkProc import = TFrmGraphData::ImportWork(ImportAction, Import);
  const ISurfacePtr surface = GetActiveSurface();
  if (!Action("actNodes")->isChecked() || !surface ||
      (ImportAction != ImportActionDeleteWithUndo && ImportAction != ImportActionDeleteWithoutUndo))
    return import;
  // An import has no redo, so neither has the whole.
  return WithTrianglesTaken(surface, false, [this] { UndoRefresh(); }, std::move(import));
}

// A paste that begins beyond the last row overwrites no node, so the triangles can stay. With 50
// nodes, Index 50 uses the plain paste, while Index 49 or less goes through WithTrianglesTaken.
TFrmData::TListWorkProc TFrmSurface::PasteWork(int Index, const QString& Text) {
  TListWorkProc paste = TFrmGraphData::PasteWork(Index, Text);
  const ISurfacePtr surface = GetActiveSurface();
  if (!Action("actNodes")->isChecked() || !surface || !surface->HasElements() ||
      Index >= surface->GetNodesSurface()->Count())
    return paste;
  return WithTrianglesTaken(surface, true, [this] { UndoRefresh(); }, std::move(paste));
}

// Undo items of the whole surface go as well as those of its node list, before the list is
// replaced.
void TFrmSurface::DisposeReplacedUndo(IListDataEdit* List) {
  if (const ISurfacePtr surface = GetActiveSurface(); surface && Action("actNodes")->isChecked())
    DisposeSurfaceUndo(surface);
  TFrmGraphData::DisposeReplacedUndo(List);
}

// A paste leaves the view where it is; an import into the nodes page may lie far outside it, so
// the view is fitted to the new extents.
void TFrmSurface::ListWorkDone(bool Imported) {
  TFrmGraphData::ListWorkDone(Imported);
  if (Imported && Action("actNodes")->isChecked()) ZoomExtentsKeepDistance();
}

std::shared_ptr<TUndoListData> TFrmSurface::DeleteMarkedData(const TArrayBoolean& Marked, IListDataEdit* ListData) {
  std::shared_ptr<TUndoListData> undo = TFrmGraphData::DeleteMarkedData(Marked, ListData);
  // Lists that are not drawn fail this cast and need no new graphics.
  if (auto* list = dynamic_cast<IRenderList*>(ListData)) {
    GLView->MakeCurrent();
    list->glSetData();
    InvalidateDependentViews(list);
  }
  return undo;
}

// On the nodes page the surface makes the step for removing all its nodes; GetRedo is passed on,
// so the caller decides whether the step can be redone.
TUndoPtr TFrmSurface::RemoveAllDataUndo(bool GetRedo) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!Action("actNodes")->isChecked() || !surface) return TFrmGraphData::RemoveAllDataUndo(GetRedo);
  return surface->GetUndoDeleteAllNodes(GetRedo, [this] { UndoRefresh(); });
}

// ======== Graphics of the pages

void TFrmSurface::glSetDataList() {
  const ISurfacePtr surface = GetActiveSurface();
  // On the nodes page the whole surface is made again, not just the node list, since its triangles
  // are drawn from the same nodes.
  if (Action("actNodes")->isChecked() && surface) {
    GLView->MakeCurrent();
    surface->glSetData();
    return;
  }
  TFrmGraphData::glSetDataList();
}

void TFrmSurface::GridDataEdited() {
  TFrmGraphData::GridDataEdited();
  glSetDataList();
}

void TFrmSurface::GridTransferDataIn() {
  TFrmGraphData::GridTransferDataIn();
}

// The surface's graphics are brought up to date before the base refreshes the view, so that the
// refresh draws the new data.
void TFrmSurface::UpdateUIGraph() {
  if (const ISurfacePtr surface = GetActiveSurface(); surface && Action("actNodes")->isChecked()) {
    GLView->MakeCurrent();
    surface->glSetData();
  }
  TFrmGraphData::UpdateUIGraph();
}

// On the nodes page the view holds the surface as a whole, so the surface is what has to be
// removed; the base is not called in that case.
void TFrmSurface::RemoveDataListGraph() {
  if (const ISurfacePtr surface = GetActiveSurface(); surface && Action("actNodes")->isChecked()) {
    GLView->MakeCurrent();
    RDDTM->RemoveData(surface.get());
    return;
  }
  TFrmGraphData::RemoveDataListGraph();
}

void TFrmSurface::AddDataListGraph(int RenderIndex) {
  (void)RenderIndex;
  AddModelGraphData();
}

void TFrmSurface::AddGraphData(int RenderIndex, std::shared_ptr<IRender> Data) {
  TFrmGraphData::AddGraphData(RenderIndex, Data);
  // The view is fitted when a triangle list arrives. Strings and other data added through here
  // leave the zoom as it is.
  if (dynamic_cast<TListElementSurface*>(Data.get())) RDDTM->ZoomExtents();
}

void TFrmSurface::AddModelGraphData() {
  // Without a model or a view there is nothing to add or nowhere to add it.
  if (!FModel || !GLView) return;
  GLView->MakeCurrent();
  // The active surface's shading is set before its graphics are made, not
  // after (the legend's refresh would otherwise make a million triangles'
  // buffers a second time).
  if (const ISurfacePtr surface = GetActiveSurface()) ShadeFromOwnRange(surface.get());
  FModel->RenderAddData(*RDDTM);
}

// Adds the entries from Start to the end. With five strings and Start at 3, the strings at 3 and 4
// are added and those already shown are not added twice.
void TFrmSurface::AddArrayGraphData(int Start, IContainerDataList* DataArray) {
  GLView->MakeCurrent();
  // The null test comes first because a null DataArray would equal a null StringArray, and the
  // loop would then use it.
  if (DataArray && DataArray == StringArray)
    for (int i = Start; i < StringArray->Count(); ++i) RDDTM->AddGraphData(Unowned(StringArray->GetDataArray(i)));
  else if (DataArray && DataArray == Surfaces)
    for (int i = Start; i < Surfaces->Count(); ++i) RDDTM->AddGraphData(Surfaces->GetSurface(i));
}

// Scratch lines and areas are added as one whole array, strings and surfaces as just the active
// entry. The arrays and strings go in unowned, while a surface is shared with the view.
void TFrmSurface::AddActivePageGraphData() {
  GLView->MakeCurrent();
  if (Action("actLines")->isChecked() || Action("actAreaLines")->isChecked()) {
    auto* array = Action("actLines")->isChecked() ? static_cast<IRender*>(ArrayLine.get()) : ArrayArea.get();
    RDDTM->AddGraphData(Unowned(array));
  } else if (Action("actStrings")->isChecked()) {
    if (TDTMString* string = StringArray->ActiveData()) RDDTM->AddGraphData(Unowned(string));
  } else if (Action("actNodes")->isChecked()) {
    if (const ISurfacePtr surface = GetActiveSurface()) RDDTM->AddGraphData(surface);
  }
}

IListDataEdit* TFrmSurface::SetDataArrayList(IContainerDataList* DataArray) {
  IListDataEdit* list = TFrmGraphData::SetDataArrayList(DataArray);
  // Graphics are added if the base found a list to show; an empty container adds none.
  if (list) {
    AddActivePageGraphData();
    if (Action("actNodes")->isChecked()) SetSurfaceLists();
  }
  return list;
}

// Removes the surfaces that report themselves null, clearing undo items, graphics and flow model
// entries that refer to them before each one leaves the array.
void TFrmSurface::DisposeNullSurfaces() {
  if (!Surfaces) return;
  GLView->MakeCurrent();
  // Runs backwards because Remove shifts the later entries down. With entries 1 and 2 of three
  // null, 2 goes first and 1 keeps its index; counting upwards would step over one of them.
  for (int i = Surfaces->Count() - 1; i >= 0; --i)
    if (const ISurfacePtr surface = Surfaces->GetSurface(i); surface && surface->IsNull()) {
      DisposeSurfaceUndo(surface);
      RDDTM->RemoveData(surface.get());
      DeleteFlowModelSurface(surface);
      // The grid lets go of a list about to be freed.
      if (FDataList == surface->GetNodesSurface()) {
        CancelDataListActions();
        FDataList = nullptr;
      }
      Surfaces->Remove(i);
    }
  // Called once after the loop, so the form picks its list from the surfaces that remain.
  SelectDataList();
}

// ======== Pop-up commands

void TFrmSurface::actDataArraySetStatusExecute() {
  TFrmGraphData::actDataArraySetStatusUpdate();
  SetShowHideAllEnabled();
}

void TFrmSurface::ClosedMenuClick() {
  // Lists that are not lines, and a null list, fail the cast, and the command does nothing.
  auto* line = dynamic_cast<TListNode3DLine*>(FDataList);
  if (!line) return;
  Open_CloseString(line);
  // Read back from the line, so the tick shows its actual state rather than what the menu toggled
  // to.
  ClosedMenu->setChecked(line->Closed());
}

// Toggles the state and makes the graphics again before the repaint, as the drawn outline depends
// on whether the string is closed.
void TFrmSurface::Open_CloseString(TListNode3DLine* String) {
  String->SetClosed(!String->Closed());
  GLView->MakeCurrent();
  String->glSetData();
  Repaint();
}

// The comma makes Repaint run after the change. These four commands use Surfaces directly, so they
// need it to exist.
void TFrmSurface::mniShowAllNodesClick() { Surfaces->ShowAllNodes(), Repaint(); }
void TFrmSurface::mniHideAllNodesClick() { Surfaces->HideAllNodes(), Repaint(); }
void TFrmSurface::mniShowAllElementsClick() { Surfaces->ShowAllElements(), Repaint(); }
void TFrmSurface::mniHideAllElementsClick() { Surfaces->HideAllElements(), Repaint(); }

// After the base has ended the mouse actions the form goes back to the nodes page. This passes
// through ShowPage, so leaving another page can record an undo step.
void TFrmSurface::CancelMouseActions() {
  TFrmGraphData::CancelMouseActions();
  actNodesExecute();
}
