// The graph form itself: construction with its view and standing actions,
// the root form's operations it extends (each keeps the view in step with
// the grid), the status coordinates under the mouse and the interactive
// picks.
#include "views/FrmGraphData.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/IContainerDataList.h"
#include "core/VeskIniFile.h"
#include "core/ui/VirtualStringGrid.h"
#include "render/ArrayListData.h"
#include "render/GLRenderArray.h"
#include "render/IRender.h"
#include "views/MAMouse.h"
#include "views/View.h"

namespace FrmGraphDataDetail {

// A drawable the form does not own: the list belongs to its data array.
std::shared_ptr<IRender> Unowned(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

}  // namespace FrmGraphDataDetail

using namespace FrmGraphDataDetail;

// ---------------------------------------------------------------------------
// The status coordinate worker: one thread, one waiting request.

class TFrmGraphData::TStatusCoOrdWorker {
 public:
  // FThread is the last member declared, so the mutex, the condition and the flags are all built
  // before Run can touch them.
  explicit TStatusCoOrdWorker(TFrmGraphData& AForm) : FForm(AForm), FThread([this] { Run(); }) {}
  ~TStatusCoOrdWorker() { Stop(); }
  TStatusCoOrdWorker(const TStatusCoOrdWorker&) = delete;
  TStatusCoOrdWorker& operator=(const TStatusCoOrdWorker&) = delete;

  // Overwrites a request still waiting, so a fast mouse costs one calculation for its latest
  // position and not one for each move.
  void Request(int X, int Y, const TCoOrd& World) {
    {
      std::lock_guard lock(FMutex);
      // The epoch is taken when the request is made, not when it is answered, so that a reset in
      // between can be noticed.
      FPending = TRequest{X, Y, World, FForm.FCoOrdEpoch->load()};
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    FChanged.notify_all();
  }

  // Drops the waiting request, lets a calculation already running finish, and may be called again:
  // the second time the thread is no longer joinable.
  void Stop() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
      FPending.reset();
    }
    FChanged.notify_all();
    // Joined outside the lock, because Run needs FMutex to finish its pass; holding it here would
    // deadlock.
    if (FThread.joinable()) FThread.join();
  }

  // Run clears FPending and sets FBusy under one lock, so no caller can see a request that is
  // neither waiting nor running. Idle means the answer has been handed to Queue, not that the
  // panels show it.
  bool Idle() const {
    std::lock_guard lock(FMutex);
    return !FPending && !FBusy;
  }

 private:
  struct TRequest {
    int X, Y;
    TCoOrd World;
    int Epoch;
  };

  void Run() {
    for (;;) {
      TRequest request;
      {
        std::unique_lock lock(FMutex);
        // The condition is tested before sleeping as well, so a request made before the thread got
        // here is not missed, and a spurious wake-up goes back to waiting.
        FChanged.wait(lock, [this] { return FStop || FPending.has_value(); });
        if (FStop) return;
        request = *FPending;
        FPending.reset();
        FBusy = true;
      }
      // The lock is free during the calculation, so the UI thread can place the next request
      // without waiting for StatusCoOrd.
      TCoOrd shown = request.World;
      try {
        shown = FForm.StatusCoOrd(request.World);
      } catch (...) {
        // A coordinate that cannot be worked out shows as it came.
      }
      // The queued function can outlive the form, so it holds its own shares of both counters. The
      // form itself goes along as a bare pointer that may be used only after the alive flag has
      // been read.
      const std::shared_ptr<std::atomic<bool>> alive = FForm.FAlive;
      const std::shared_ptr<std::atomic<int>> epoch = FForm.FCoOrdEpoch;
      TFrmGraphData* form = &FForm;
      Platform().Queue([alive, epoch, form, request, shown] {
        // The flag comes first: once it is false, the form pointer must not be followed, not even
        // to read GLView.
        if (!alive->load() || !form->GLView) return;
        // A move over the data that were shown before a reset.
        if (epoch->load() != request.Epoch) return;
        TCoOrd coOrd = shown;
        try {
          coOrd = form->StatusCoOrdShown(shown);
        } catch (...) {
          // Shown as the worker answered.
        }
        form->ShowCoOrdStrings(form->GLView->WorldCoOrdStrings(request.X, request.Y, coOrd));
      });
      // Taken again only after the answer is queued, so Idle stays false until then.
      std::lock_guard lock(FMutex);
      FBusy = false;
    }
  }

  TFrmGraphData& FForm;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::optional<TRequest> FPending;
  bool FBusy = false;
  bool FStop = false;
  std::thread FThread;
};

// ---------------------------------------------------------------------------
// Construction and destruction

TFrmGraphData::TFrmGraphData(QWidget* AOwner, bool AWideCoOrdPanels)
    : TFrmData(AOwner),
      FWideCoOrdPanels(AWideCoOrdPanels),
      FAlive(std::make_shared<std::atomic<bool>>(true)),
      FCoOrdEpoch(std::make_shared<std::atomic<int>>(0)) {
  // The data panel on the left, the view panel filling the rest.
  auto* client = static_cast<QBoxLayout*>(pnlClient->layout());
  // The grid's panel leaves the client layout before the splitter becomes its parent, as a widget
  // can be managed by one of them at a time.
  client->removeWidget(pnlData);
  splData = new QSplitter(Qt::Horizontal, pnlClient);
  // Together with the minimum width of 60 this keeps a drag of the splitter from folding the grid
  // or the view away.
  splData->setChildrenCollapsible(false);
  pnlData->setMinimumWidth(60);
  splData->addWidget(pnlData);
  pnlView = new QWidget(splData);
  auto* view = new QVBoxLayout(pnlView);
  view->setContentsMargins(0, 0, 0, 0);
  splData->addWidget(pnlView);
  // Stretch 0 for the grid and 1 for the view: extra window width goes to the view.
  splData->setStretchFactor(0, 0);
  splData->setStretchFactor(1, 1);
  splData->setSizes({320, 580});
  client->addWidget(splData, 1);

  // The confirm group at the top of the data area, hidden until a pick.
  gpConfirm = new QWidget(pnlData);
  auto* confirm = new QHBoxLayout(gpConfirm);
  confirm->setContentsMargins(2, 2, 2, 2);
  btnOkArea = new QPushButton(gpConfirm);
  btnCancelArea = new QPushButton(gpConfirm);
  confirm->addWidget(btnOkArea, 1);
  confirm->addWidget(btnCancelArea, 1);
  // Index 0 puts the group above whatever the data panel's layout already holds.
  static_cast<QBoxLayout*>(pnlData->layout())->insertWidget(0, gpConfirm);
  gpConfirm->setVisible(false);

  // Taken by reference to the pointer, so the assignment fills the member array itself.
  for (QLabel*& panel : StatusCoOrds) {
    panel = new QLabel(StatusBar);
    panel->setMinimumWidth(FWideCoOrdPanels ? 200 : 120);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar->addPermanentWidget(panel);
  }
  CreateGraphActions();
  CreateGraphMenus();
  ConnectGraphActions();
}

// These steps cannot be in the constructor, where the virtual calls would not reach the descendant
// and InitialiseViews has no body. The view must exist before MAInitialise, and the worker starts
// last because its thread calls the form's virtual StatusCoOrd.
void TFrmGraphData::Construct() {
  TFrmData::Construct();
  CreateViews();
  InitialiseViews();
  if (FWideCoOrdPanels) {
    for (QLabel* panel : StatusCoOrds) panel->setFixedWidth(200);
    UpdateLayout();
  }
  MAInitialise();
  FStatusWorker = std::make_unique<TStatusCoOrdWorker>(*this);
}

// The worker stops first, since its thread uses this form. The view is then deleted here rather
// than left to Qt, which would delete it as a child widget only in the QWidget destructor, after
// the members its callbacks use are gone.
TFrmGraphData::~TFrmGraphData() {
  StopStatusCoOrds();
  if (GLView) {
    GLView->MakeCurrent();
    // The actions are dropped while their view and its context still exist. This is the one place
    // that also empties the system stack.
    GLView->MACancel({matZoom, matDataList, matSystem});
    delete GLView;
    GLView = nullptr;
  }
}

void TFrmGraphData::StopStatusCoOrds() {
  // Cleared before the join, so that an answer queued while waiting for the thread is dropped as
  // well. Nothing sets the flag back: after this call no answer reaches the panels.
  FAlive->store(false);
  if (FStatusWorker) FStatusWorker->Stop();
}

// A form whose worker has not been made yet counts as idle.
bool TFrmGraphData::StatusCoOrdsIdle() const { return !FStatusWorker || FStatusWorker->Idle(); }

void TFrmGraphData::CreateViews() {
  GLView = new TViewGL(pnlView, clWhite, [this] { DataUndone(); });
  pnlView->layout()->addWidget(GLView);
  GLView->OpenGLInit();
  GLView->SetUndoRedo(UndoRedo.get());
  GLView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GLView, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
    // The menu is brought up to date before it opens; the position arrives relative to the view
    // and is turned into screen coordinates.
    RunCommand([this] { pmGraphPopup(); });
    pmGraph->popup(GLView->mapToGlobal(Position));
  });
  SetGraphEvents(GLView);
}

void TFrmGraphData::SetGraphEvents(TViewGL* View) {
  if (!View) return;
  View->OnMouseMove = [this](TShiftState Shift, int X, int Y) { GraphMouseMove(Shift, X, Y); };
  View->OnDataChanged = [this] { DataListEdited(); };
}

void TFrmGraphData::MAInitialise() {
  if (!GLView) return;
  // Both actions share this handler, which tells them apart by the Ctrl key in Shift. They sit on
  // the system stack, which CancelMouseActions and CancelDataListActions leave alone.
  const auto select = [this](TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) {
    return MouseSelectData(Action, Shift, Location, Size);
  };
  GLView->MouseActionAdd(matSystem, std::make_shared<TMAMouseFunc>(
                                        TShiftState{ssLeft}, matSystem, [](TShiftState) { return crCrossHair; }, select, nullptr));
  GLView->MouseActionAdd(matSystem, std::make_shared<TMAMouseFunc>(
                                        TShiftState{ssLeft, ssCtrl}, matSystem, [](TShiftState) { return crSelectLine; },
                                        select, nullptr));
}

// ---------------------------------------------------------------------------
// The view and the active list

IRender* TFrmGraphData::ShownDataList() const {
  // The cast of a null list is null, so no list, a list that cannot be drawn and one the view does
  // not hold all give nullptr.
  auto* render = dynamic_cast<IRender*>(FDataList);
  return render && GLView && GLView->HasDataList(render) ? render : nullptr;
}

void TFrmGraphData::Repaint() {
  if (GLView) GLView->Invalidate();
}

void TFrmGraphData::RenderGraph() {
  if (GLView) GLView->Render();
}

void TFrmGraphData::BeforeCommand() {
  if (GLView) GLView->MakeCurrent();
}

void TFrmGraphData::AddDataListGraph(int RenderIndex) {
  // The wrapper has no share in the list's lifetime: when the view lets go of it, the list is not
  // deleted. In return the list has to leave the view before it is freed.
  if (auto* list = dynamic_cast<IRenderList*>(FDataList)) AddGraphData(RenderIndex, Unowned(list));
}

// Falls through to the view itself when its host is not an array, or when the array has no member
// at RenderIndex.
void TFrmGraphData::AddGraphData(int RenderIndex, std::shared_ptr<IRender> Data) {
  if (!GLView || !Data) return;
  GLView->MakeCurrent();
  if (auto* array = dynamic_cast<TGLRenderArray*>(GLView->RenderData().get())) {
    if (IGLRender* member = array->GetRD(RenderIndex)) {
      member->AddGraphData(std::move(Data));
      // Data has been moved from and must not reach the call below.
      return;
    }
  }
  GLView->AddGraphData(std::move(Data));
}

void TFrmGraphData::RemoveDataListGraph() {
  if (auto* render = dynamic_cast<IRender*>(FDataList); render && GLView) GLView->RemoveData(render);
}

void TFrmGraphData::RemoveGraphData(const IRender* Data) {
  if (GLView && GLView->RemoveData(Data)) Repaint();
}

void TFrmGraphData::RemoveAllGraphData() {
  if (GLView) GLView->RemoveAllData();
}

void TFrmGraphData::ResetViews() {
  if (GLView) GLView->Reset();
}

TCoOrd TFrmGraphData::GetWorldCoOrd(int X, int Y) { return GLView ? GLView->WorldCoOrd(X, Y) : TCoOrd::Invalid(); }

// The default answer carries no list, so a Ctrl click changes no list unless a descendant
// overrides this.
TClosestEdit TFrmGraphData::GetClosestEdit(const TCoOrd&) { return TClosestEdit{}; }

void TFrmGraphData::ClearStatusCoOrds() {
  for (QLabel* panel : StatusCoOrds) panel->clear();
}

void TFrmGraphData::ResetStatusCoOrds() {
  // A request made at count 4 no longer matches once the count is 5, so its answer is dropped when
  // it reaches the UI thread. Advancing the count needs no wait for the worker.
  FCoOrdEpoch->fetch_add(1);
  ClearStatusCoOrds();
}

void TFrmGraphData::CancelMouseActions() {
  // Zoom and list tools go, while the standing selection actions stay on the system stack.
  if (GLView) GLView->MACancel({matZoom, matDataList});
}

// Unlike CancelMouseActions this leaves a zoom action in place, and it brings the view back to the
// action of the plain left button. The operations below call it before they change or replace the
// list a tool works on.
void TFrmGraphData::CancelDataListActions() {
  if (!GLView) return;
  GLView->MakeCurrent();
  GLView->MACancel({matDataList});
  GLView->SetMouseActionRD({ssLeft});
}

void TFrmGraphData::UpdateUIGraph() {
  RefreshDataGrid();
  Repaint();
}

void TFrmGraphData::DataListEdited() {
  RefreshDataGrid();
  UpdatePropertyForm();
  if (FDataList) FDataList->SetDataChanged(true);
  Repaint();
}

void TFrmGraphData::InvalidateDependentViews(const IRender* DataList) {
  if (GLView && GLView->HasDataList(DataList)) Repaint();
}

void TFrmGraphData::SetActiveDataIndex(int Index) {
  // Setting the index that is already active ends here, so the grid and the view can both report
  // the same choice without drawing twice.
  if (!FDataList || Index == FDataList->GetActiveIndex()) return;
  if (GLView) GLView->MakeCurrent();
  FDataList->SetActiveIndex(Index);
  // Drawn at once rather than through Repaint, and only when the view holds the list.
  if (ShownDataList()) RenderGraph();
}

// The array is searched by making each list active in turn and comparing, so the search itself
// moves the active index. On a match it is left there and the form follows; otherwise the form's
// own list is made active again.
bool TFrmGraphData::NavigateToDataList(IListDataEdit* List) {
  if (!List || !FDataArray) return false;
  for (int i = 0; i < FDataArray->GetListCount(); ++i) {
    FDataArray->SetActiveIndex(i);
    if (FDataArray->GetActiveDataList() != List) continue;
    GetListBoxItems();
    SetDataList(List);
    return true;
  }
  FDataArray->SetActiveDataList(FDataList);
  return false;
}

TMouseActionStatus TFrmGraphData::MouseSelectData(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint) {
  // Just the press selects. Moves and releases report masWorking too, so the standing action goes
  // on.
  if (Action != maMouseDown || !GLView) return masWorking;
  const TCoOrd p = GLView->WorldCoOrd(Location.X, Location.Y);
  // The switch of list comes first, because the search below reads FDataList again and so looks in
  // the list just chosen.
  if (Shift.Contains(ssCtrl)) {
    const TClosestEdit closest = GetClosestEdit(p);
    if (closest.Data && closest.Data != FDataList) NavigateToDataList(closest.Data);
  }
  auto* list = dynamic_cast<IListCoOrd*>(FDataList);
  if (list && ShownDataList()) {
    if (IDataCoOrd* item = list->GetClosest(p)) {
      const int index = list->GetIndex(item);
      if (index >= 0) {
        // Grid records count one higher than list items: item 0 is record 1.
        if (DataGrid) DataGrid->SetActiveRecord(index + 1);
        SetActiveDataIndex(index);
        // With the focus in the view, the next keys go straight to it.
        GLView->setFocus();
      }
    }
  }
  return masWorking;
}

// ---------------------------------------------------------------------------
// Root form operations extended

void TFrmGraphData::glSetDataList() {
  // The inherited code runs with this view's GL context current, whichever context was current
  // before.
  if (GLView) GLView->MakeCurrent();
  TFrmData::glSetDataList();
}

void TFrmGraphData::actDataListDeleteRowExecute() {
  // A vertex tool is ended before rows move under it; the list is then handed to GL again and
  // redrawn.
  CancelDataListActions();
  TFrmData::actDataListDeleteRowExecute();
  glSetDataList();
  Repaint();
}

void TFrmGraphData::InsertRow() {
  CancelDataListActions();
  TFrmData::InsertRow();
  glSetDataList();
  Repaint();
}

// The import's end draws the list again (ListWorkDone). An import that
// runs as a task is still changing the list here: nothing of it is read
// until that end.
void TFrmGraphData::actImportASCIIExecute() {
  TFrmData::actImportASCIIExecute();
  if (GLView && !GetWorking()) GLView->ResetView();
}

void TFrmGraphData::actImportCSVExecute() {
  TFrmData::actImportCSVExecute();
  if (!GetWorking()) Repaint();
}

void TFrmGraphData::ClearData() {
  // The view is emptied before the root form clears its data, as the view holds lists without
  // owning them.
  if (GLView) GLView->RemoveAllData();
  TFrmData::ClearData();
}

bool TFrmGraphData::CopyDataToClipboard() {
  // The picture is the fallback for when the inherited copy had nothing to take.
  if (!TFrmData::CopyDataToClipboard() && GLView) GLView->CopyToClipboard();
  return true;
}

void TFrmGraphData::DeleteDataList() {
  CancelDataListActions();
  // Has to precede the inherited call: it finds the list through FDataList and takes it out of the
  // view while it still exists.
  RemoveDataListGraph();
  TFrmData::DeleteDataList();
  Repaint();
}

void TFrmGraphData::DataListModified() {
  TFrmData::DataListModified();
  glSetDataList();
  Repaint();
}

IUndoPtr TFrmGraphData::GetUndoDeleteRow(int Index) {
  IUndoPtr undo = TFrmData::GetUndoDeleteRow(Index);
  glSetDataList();
  Repaint();
  return undo;
}

void TFrmGraphData::GridDataChanged(int DataIndex) {
  TFrmData::GridDataChanged(DataIndex);
  glSetDataList();
  Repaint();
}

void TFrmGraphData::GridActiveIndexChanged(int DataIndex) {
  TFrmData::GridActiveIndexChanged(DataIndex);
  // The other direction of a click in the view: a row chosen in the grid becomes the list's active
  // item.
  SetActiveDataIndex(DataIndex);
}

void TFrmGraphData::ListWorkDone(bool Imported) {
  TFrmData::ListWorkDone(Imported);
  if (GLView) GLView->MakeCurrent();
  glSetDataList();
  Repaint();
}

void TFrmGraphData::InitialiseDataGrid() {
  TFrmData::InitialiseDataGrid();
  DataGrid->OnAddNewData = [this](int) {
    glSetDataList();
    Repaint();
  };
  DataGrid->OnTextsCut = [this](TVirtualStringGrid* Grid) {
    // The shortfall is what is asked for: texts 400 pixels wide in a viewport of 320 ask for 80
    // more.
    WidenDataPanel(Grid->TextsWidth() - Grid->viewport()->width());
  };
}

void TFrmGraphData::WidenDataPanel(int By) {
  const QList<int> sizes = splData->sizes();
  if (By <= 0 || sizes.size() != 2 || !pnlView->isVisible()) return;
  // The view keeps at least half of the window.
  const int total = sizes[0] + sizes[1];
  // With 320 and 580 pixels the limit is 450: By 80 gives 400 and 500, while By 200 would give 520
  // and is held at 450.
  const int width = std::min(sizes[0] + By, total / 2);
  // A panel the user has already dragged past half is left as it is; setting the limit there would
  // shrink it.
  if (width > sizes[0]) splData->setSizes({width, total - width});
}

void TFrmGraphData::DataUndone() {
  glSetDataList();
  Repaint();
  TFrmData::DataUndone();
}

void TFrmGraphData::GridTransferDataIn() {
  TFrmData::GridTransferDataIn();
  glSetDataList();
  Repaint();
}

void TFrmGraphData::SetDataList(IListDataEdit* Value) {
  // Compared before the inherited call replaces FDataList. Setting the same list again keeps a
  // running tool.
  if (Value != FDataList) CancelDataListActions();
  TFrmData::SetDataList(Value);
}

void TFrmGraphData::UpdateLayout() {
  // The status bar's layout gives panel 0 what the coordinate panels leave.
  TFrmData::UpdateLayout();
}

void TFrmGraphData::SetWorking(bool Value) {
  TFrmData::SetWorking(Value);
  // The view is told what the root form reports after the call, not the Value asked for.
  if (GLView) GLView->SetWorking(GetWorking());
}

void TFrmGraphData::LayoutIniData(bool Write, TVeskIniFile& IniFile) {
  TFrmData::LayoutIniData(Write, IniFile);
  const QString layout = QStringLiteral("Layout"), key = QStringLiteral("DataWidth");
  if (Write) {
    IniFile.WriteInteger(layout, key, pnlData->width());
    return;
  }
  // Without a stored section the sizes given by the constructor stay.
  if (!IniFile.SectionExists(layout)) return;
  const int width = IniFile.FormWidth(layout, key, pnlData->width(), pnlData->minimumWidth());
  const QList<int> sizes = splData->sizes();
  // If the splitter does not report two sizes, twice the width is assumed, which gives two equal
  // halves.
  const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : width * 2;
  // A stored width can exceed the present total: 950 out of 900 would leave the view -50, so it
  // gets at least 1.
  splData->setSizes({width, std::max(total - width, 1)});
}

void TFrmGraphData::DeleteAllData(bool GetRedo) {
  if (GLView) GLView->MakeCurrent();
  TFrmData::DeleteAllData(GetRedo);
  glSetDataList();
  Repaint();
}

void TFrmGraphData::actDataListMarkDataExecute() {
  TFrmData::actDataListMarkDataExecute();
  Repaint();
}

void TFrmGraphData::actDataListMarkAllExecute() {
  if (GLView) GLView->MakeCurrent();
  TFrmData::actDataListMarkAllExecute();
  Repaint();
}

void TFrmGraphData::actDataListUnmarkAllExecute() {
  if (GLView) GLView->MakeCurrent();
  TFrmData::actDataListUnmarkAllExecute();
  Repaint();
}

void TFrmGraphData::mniSetSlopeClick() {
  TFrmData::mniSetSlopeClick();
  Repaint();
}

void TFrmGraphData::ReverseNodeOrderPopUpMenuClick() {
  TFrmData::ReverseNodeOrderPopUpMenuClick();
  glSetDataList();
}

void TFrmGraphData::actDataArraySetStatusUpdate() {
  TFrmData::actDataArraySetStatusUpdate();
  // Each command is on while it still has something to change, so a mixture of shown and hidden
  // lists enables both.
  actDataArrayShowAll->setEnabled(FDataArray && !FDataArray->AllVisible());
  actDataArrayHideAll->setEnabled(FDataArray && !FDataArray->AllHidden());
}

void TFrmGraphData::actNewProjectExecute() {
  TFrmData::actNewProjectExecute();
  if (!GLView) return;
  GLView->ZoomExtents();
  GLView->SetView();
  Repaint();
}

void TFrmGraphData::actEditUndoExecute() {
  if (GLView) GLView->MakeCurrent();
  // Undo and redo can change lists the view draws, so the context is current before and a repaint
  // follows.
  TFrmData::actEditUndoExecute();
  Repaint();
}

void TFrmGraphData::actEditRedoExecute() {
  if (GLView) GLView->MakeCurrent();
  TFrmData::actEditRedoExecute();
  Repaint();
}

// ---------------------------------------------------------------------------
// Status coordinates

void TFrmGraphData::GraphMouseMove(TShiftState, int X, int Y) {
  // Any count above zero makes moves pass unanswered. The count is raised around the depth read,
  // so a move arriving during it does not start a second one.
  if (!GLView || !FStatusWorker || UpdatingCoOrds.load() != 0) return;
  UpdatingCoOrds.fetch_add(1);
  // The world point is read here, on the UI thread (one depth read); the
  // worker only passes it through StatusCoOrd.
  FStatusWorker->Request(X, Y, GLView->WorldCoOrd(X, Y));
  UpdatingCoOrds.fetch_sub(1);
}

void TFrmGraphData::ShowCoOrdStrings(const QStringList& Strings) {
  // Emptied first, so that panels this answer does not fill keep no text of the last one.
  ClearStatusCoOrds();
  if (!StatusBar || Strings.isEmpty()) return;
  // Fills from the right: two texts give first = 1 and land in array places 1 and 2. Texts beyond
  // the third are ignored.
  const int first = 3 - static_cast<int>(std::min<qsizetype>(Strings.size(), 3));
  for (int i = first; i < 3; ++i) StatusCoOrds[i]->setText(Strings[i - first]);
}

bool TFrmGraphData::StatusBarHasCoOrdText() const {
  for (const QLabel* panel : StatusCoOrds)
    if (!panel->text().isEmpty()) return true;
  return false;
}

QString TFrmGraphData::StatusCoOrdText(int Panel) const {
  // Panels are numbered from 1 while the array starts at 0; a number outside 1 to 3 gives an empty
  // text.
  return Panel >= 1 && Panel <= 3 ? StatusCoOrds[Panel - 1]->text() : QString();
}

// ---------------------------------------------------------------------------
// Interactive picks

void TFrmGraphData::SetConfirmActive(bool Value) {
  actConfirm->setEnabled(Value);
  actCancel->setEnabled(Value);
  gpConfirm->setVisible(Value);
  if (!Value) {
    // Both events are reset when the pick ends, so that an answer left over from it cannot finish
    // the next one.
    evtConfirm.Reset();
    evtCancel.Reset();
  }
}

// There is no separate flag: the enabled state set by SetConfirmActive is the record of a pick in
// progress.
bool TFrmGraphData::ConfirmActive() const { return actConfirm->isEnabled(); }

// Just signals the event. The buttons stay until SetConfirmActive is called with false.
void TFrmGraphData::actConfirmExecute() { evtConfirm.Set(); }

void TFrmGraphData::actCancelExecute() { evtCancel.Set(); }

// ---------------------------------------------------------------------------
// Keys

bool TFrmGraphData::eventFilter(QObject* Watched, QEvent* Event) {
  // A key the root form consumes stops here and does not reach the view.
  if (TFrmData::eventFilter(Watched, Event)) return true;
  if (!GLView || (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease)) return false;
  auto* widget = qobject_cast<QWidget*>(Watched);
  // The view takes its own keys; the others once, at the widget that has
  // the focus (before the event travels to its parents).
  if (!widget || widget == GLView || widget->window() != this || widget != QApplication::focusWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(Event);
  if (Event->type() == QEvent::KeyPress) {
    GLView->MakeCurrent();
    GLView->KeyDown(key->key(), ShiftStateOf(key->modifiers(), Qt::NoButton));
    GLView->SetCursor();
  } else if (!key->isAutoRepeat()) {
    // A held key sends releases marked as auto-repeat; acting on those would leave the key's
    // action while it is still down.
    GLView->SetMouseActionRD({ssLeft});
  }
  // The event is not consumed, so the focused widget still handles the key the view has just seen.
  return false;
}
