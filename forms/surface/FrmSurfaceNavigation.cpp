// The result summary over the view, the "Data Validation" window, and
// navigation from a message or a data item to its page, list and row.
#include <QComboBox>
#include <algorithm>

#include "core/FileResult.h"
#include "core/ui/FmeResultSummary.h"
#include "flow/ListFVSW.h"
#include "flow/ui/FmeResultSummaryFD.h"
#include "forms/surface/FrmSurface.h"
#include "geometry/DataNavigate.h"
#include "geometry/Node3D.h"
#include "render/GLRenderArray.h"
#include "render/GLRenderSphere.h"
#include "render/Legend.h"
#include "render/ListDataVisual.h"
#include "render/RenderOptions.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLineList.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "views/FrmVerifyResults.h"
#include "views/View.h"

// Keeps one optional summary frame over the view in step with the active flow model and the
// legend, and turns a target, given as an object or as indexes, into the active page, list and
// row. FFmeResultSummary doubles as the open state: while it is null, the refresh and placing
// methods return at once. An object is looked up by address among the strings, the node lists and
// then the break lines; an index target goes page, list, row. A new flow step is read from the
// result file before the graphics, the summary and the grid are refreshed.
TFVSW* TFrmSurface::GetActiveFlowModel() const {
  if (!ListSW || ListSW->ActiveIndex() < 0 || ListSW->ActiveIndex() >= ListSW->Count()) return nullptr;
  return ListSW->Active();
}

// ======== Result summary

void TFrmSurface::actResultSummaryViewExecute() {
  if (FFmeResultSummary)
    CloseResultSummary();
  else
    ResultSummaryInitialise();
}

TFmeResultSummary* TFrmSurface::CreateResultSummary() {
  TFVSW* model = GetActiveFlowModel();
  // A null result is a normal outcome here: ResultSummaryInitialise then shows no frame and leaves
  // the menu entry unchecked.
  if (!FlowModuleActive() || !model) return nullptr;
  return new TFmeResultSummaryFD(model, GLView);
}

void TFrmSurface::ResultSummaryInitialise() {
  if (!FFmeResultSummary) {
    FFmeResultSummary = CreateResultSummary();
    if (FFmeResultSummary) {
      FFmeResultSummary->OnClose = [this] { CloseResultSummary(); };
      // Filled before it is sized: sized first, it kept the width of its
      // empty values and cut the date off at its edge.
      FFmeResultSummary->Refresh();
      PlaceResultSummary();
      FFmeResultSummary->setVisible(ResultSummaryVisible());
    }
  }
  if (QAction* view = Action(QStringLiteral("actResultSummaryView"))) {
    view->setCheckable(true);
    // Triggering a checkable action has already flipped its check mark, so it is set again from
    // the outcome: without a flow model no frame was made and the mark must go off.
    view->setChecked(FFmeResultSummary != nullptr);
  }
}

void TFrmSurface::PlaceResultSummary() {
  if (!FFmeResultSummary || !GLView) return;
  // The size has to be settled first, because ResultSummaryTopLeft works out the position from the
  // frame's current size.
  FFmeResultSummary->FitToContents();
  FFmeResultSummary->move(ResultSummaryTopLeft());
  FFmeResultSummary->raise();
}

QPoint TFrmSurface::ResultSummaryTopLeft() const {
  QRect legend;
  // The legend counts as an obstacle only while RDDTM is what the view draws and the legend is
  // owned and visible. Otherwise the rectangle stays empty.
  const TLegend* shown = RDDTM && GLView->RenderData() == RDView ? RDDTM->GetLegend() : nullptr;
  if (shown && shown->GetOwner() && shown->GetVisible()) {
    const TRect box = shown->GetBoxRect();
    legend = QRect(box.Left, box.Top, box.Width(), box.Height());
  }
  return TFmeResultSummary::PlaceClearOf(GLView->size(), FFmeResultSummary->size(), legend);
}

void TFrmSurface::ResultSummaryFollowLegend() {
  // Stopping when the frame is already in place ends the cycle: a move repaints the view, which
  // may call this again, and an unconditional move would repeat without end.
  if (!FFmeResultSummary || !GLView || FFmeResultSummary->pos() == ResultSummaryTopLeft()) return;
  // Not from within the drawing: a move repaints the view.
  QMetaObject::invokeMethod(this, [this] { PlaceResultSummary(); }, Qt::QueuedConnection);
}

void TFrmSurface::CloseResultSummary() {
  if (FFmeResultSummary) {
    // The frame may be closing from its own button: it goes once that is over.
    FFmeResultSummary->hide();
    FFmeResultSummary->deleteLater();
    // Cleared at once although the frame lives until the event loop deletes it, so a refresh in
    // between does not touch it and a new frame can be opened.
    FFmeResultSummary = nullptr;
  }
  if (QAction* view = Action(QStringLiteral("actResultSummaryView"))) view->setChecked(false);
}

void TFrmSurface::RefreshResultSummary() {
  if (!FFmeResultSummary) return;
  FFmeResultSummary->Refresh();
  // Longer values widen the panel.
  PlaceResultSummary();
}

// ======== The "Data Validation" window (never made here)

void TFrmSurface::HideVerifyResults() {
  if (TFrmVerifyResults* form = TFrmVerifyResults::Current()) {
    form->Clear();
    form->hide();
  }
}

void TFrmSurface::ShowVerifyResults() {
  if (TFrmVerifyResults* form = TFrmVerifyResults::Current()) form->show();
}

// ======== Navigation

bool TFrmSurface::NavigateToData(IData* Data) {
  // The object lookup is tried first; data that is no TObject, or is not found there, goes on to
  // the base class.
  if (auto* object = dynamic_cast<TObject*>(Data); object && NavigateToData(object)) return true;
  return TFrmGraphData::NavigateToData(Data);
}

bool TFrmSurface::NavigateToData(TObject* Data) {
  if (!Data) return false;
  if (StringArray)
    for (int i = 0; i < StringArray->Count(); ++i)
      if (static_cast<TObject*>(StringArray->GetDataArray(i)) == Data) {
        // The index is set before the page command runs, so that the page opens on the list that
        // was found.
        StringArray->SetActiveIndex(std::clamp(i, -1, StringArray->Count() - 1));
        actStringsExecute();
        return true;
      }
  if (Surfaces)
    for (int i = 0; i < Surfaces->Count(); ++i)
      if (static_cast<TObject*>(Surfaces->GetNodes(i)) == Data) {
        Surfaces->SetActiveIndex(std::clamp(i, -1, Surfaces->Count() - 1));
        actNodesExecute();
        return true;
      }
  if (auto* line = dynamic_cast<TBreakLine*>(Data)) {
    if (!Surfaces) return false;
    for (int i = 0; i < Surfaces->Count(); ++i) {
      const ISurfacePtr surface = Surfaces->GetSurface(i);
      TBreakLines* lines = surface ? surface->GetBreakLines() : nullptr;
      const int position = lines ? lines->IndexOf(line) : -1;
      if (position < 0) continue;
      // The surface owning the line becomes active before its break line index is set and the page
      // is opened, as the same page serves whichever surface is active.
      SetSurfaceIndex(i);
      lines->SetActiveIndex(position < lines->Count() ? position : -1);
      actBreakLinesExecute();
      return true;
    }
  }
  return false;
}

void TFrmSurface::NavigateData(const TDataNavigate& Navigate) {
  if (SelectDataPage(Navigate.DataType())) SelectNavigationItem(Navigate);
}

void TFrmSurface::SelectNavigationItem(const TDataNavigate& Navigate) {
  const int listIndex = Navigate.ListData.ListIndex;
  if (listIndex < 0 || !FDataArray || listIndex >= FDataArray->GetListCount()) return;
  if (cbxList->currentIndex() != listIndex) {
    {
      // The combo box is changed silently because the list switch is done explicitly below; its
      // signal could otherwise start a second one.
      const QSignalBlocker block(cbxList);
      cbxList->setCurrentIndex(listIndex);
    }
    FDataArray->SetActiveIndex(listIndex);
    SelectDataList();
  }
  const int item = Navigate.ListData.DataIndex;
  // Checked after the list switch, since the row index belongs to the list just selected. A bad
  // row leaves that list selected and moves no further.
  if (!FDataList || item < 0 || item >= FDataList->GetCount()) return;
  SetActiveDataIndex(item);
  RefreshDataGrid();
  TListNodeSurface* nodes = GetActiveNodes();
  if (Action(QStringLiteral("actNodes"))->isChecked() && nodes && nodes->ActiveData()) {
    // Nodes and triangle edges may be switched off, so both display settings are turned on and the
    // surface data sent again before the view centres on the node.
    nodes->SetVisible(true);
    if (TListElementSurface* elements = GetActiveElements(); elements && elements->ElementOptions())
      elements->ElementOptions()->Options.Include(epElement);
    GLView->MakeCurrent();
    if (const ISurfacePtr surface = GetActiveSurface()) surface->glSetData();
    if (auto* node = dynamic_cast<TNode3D*>(nodes->ActiveData())) CentreView(node->CoOrd);
  }
}

void TFrmSurface::FlowResultIndexChanged(int Index) {
  TFVSW* model = GetActiveFlowModel();
  if (!model || !model->ResultFile()) return;
  // The values of the chosen step must be read first: the three refreshes below show what the
  // model then holds.
  model->ResultFile()->IndexDataRead(Index, nullptr);
  RefreshSurfaceGraphics();
  RefreshResultSummary();
  RefreshDataGrid();
}
