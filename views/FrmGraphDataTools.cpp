// The graph form's commands over its view: the vertex tools and the pan
// tool (each a toggle), zoom extents and previous, refresh, copy, print and
// save of the picture, the view's settings, the drawing order, showing and
// hiding lists, the pop-up menus and the list's colour.
#include <QAction>
#include <QColorDialog>
#include <QLabel>

#include "core/IContainerDataList.h"
#include "geometry/ListNode3DLine.h"
#include "render/IGLRender.h"
#include "render/RenderOptionsLine.h"
#include "render/ui/DlgEditPen.h"
#include "views/FrmGraphData.h"
#include "views/MAListVertices.h"
#include "views/MAZoom.h"
#include "views/View.h"

// ---------------------------------------------------------------------------
// Tools

void TFrmGraphData::actGraphAddExecute() {
  // The cast gives null both when no list is selected and when the list lacks the interface. The
  // && chain then stops before ToggleTool, and the action ends up unchecked.
  auto* list = dynamic_cast<IListCoOrd*>(FDataList);
  // ToggleTool receives a function that builds the tool, and its result tells whether the tool is
  // now on. The tool works on the list selected at this moment, through a plain pointer.
  const bool on = list && GLView && GLView->ToggleTool(actGraphAdd, [this, list] {
    auto tool = std::make_shared<TMAListAdd>(TShiftState{ssLeft}, matDataList, list, actGraphAdd);
    tool->GetWorldCoOrd = [this](int X, int Y) { return GetWorldCoOrd(X, Y); };
    tool->Snap = SnapGraph;
    // The tool gets a plain pointer and does not own the undo store, so UndoRedo must outlive the
    // tool. The same holds for the other vertex tools.
    tool->Undo = UndoRedo.get();
    tool->UpdateUI = [this] { UpdateUIGraph(); };
    tool->OnUndo = [this] { DataUndone(); };
    return tool;
  });
  // Overwrites the check the click has just flipped, so the button shows the tool's real state.
  actGraphAdd->setChecked(on);
  if (on) return;
  // Off (or nothing to add to): the list's buffers lose the rubber band.
  glSetDataList();
  Repaint();
}

// Follows the pattern of actGraphAddExecute, but asks for IListInsert instead of IListCoOrd. A
// list can therefore accept added points and still refuse this tool.
void TFrmGraphData::actGraphInsertExecute() {
  auto* list = dynamic_cast<IListInsert*>(FDataList);
  const bool on = list && GLView && GLView->ToggleTool(actGraphInsert, [this, list] {
    auto tool = std::make_shared<TMAListInsert>(TShiftState{ssLeft}, matDataList, list, actGraphInsert);
    tool->GetWorldCoOrd = [this](int X, int Y) { return GetWorldCoOrd(X, Y); };
    tool->Snap = SnapGraph;
    tool->Undo = UndoRedo.get();
    tool->OnUpdateUI = [this] { UpdateUIGraph(); };
    tool->OnUndo = [this] { DataUndone(); };
    // Of the four vertex tools this is the one given a way to ask for a repaint of the form.
    tool->RenderView = [this] { Repaint(); };
    return tool;
  });
  actGraphInsert->setChecked(on);
}

void TFrmGraphData::actGraphDeleteExecute() {
  auto* list = dynamic_cast<IListCoOrd*>(FDataList);
  const bool on = list && GLView && GLView->ToggleTool(actGraphDelete, [this, list] {
    auto tool = std::make_shared<TMAListDelete>(TShiftState{ssLeft}, matDataList, list, actGraphDelete);
    TViewGL* view = GLView;
    // Positions come straight from the view and not through the form's GetWorldCoOrd, and no Snap
    // is handed over, unlike the other vertex tools.
    tool->GetWorldCoOrd = [view](int X, int Y) { return view->WorldCoOrd(X, Y); };
    tool->Undo = UndoRedo.get();
    tool->UpdateUI = [this] { UpdateUIGraph(); };
    tool->OnUndo = [this] { DataUndone(); };
    return tool;
  });
  actGraphDelete->setChecked(on);
}

// Built like the add tool, with the same coordinates, snapping and undo, but nothing extra is done
// when it is switched off.
void TFrmGraphData::actGraphDragExecute() {
  auto* list = dynamic_cast<IListCoOrd*>(FDataList);
  const bool on = list && GLView && GLView->ToggleTool(actGraphDrag, [this, list] {
    auto tool = std::make_shared<TMAListDrag>(TShiftState{ssLeft}, matDataList, list, actGraphDrag);
    tool->GetWorldCoOrd = [this](int X, int Y) { return GetWorldCoOrd(X, Y); };
    tool->Snap = SnapGraph;
    tool->Undo = UndoRedo.get();
    tool->UpdateUI = [this] { UpdateUIGraph(); };
    tool->OnUndo = [this] { DataUndone(); };
    return tool;
  });
  actGraphDrag->setChecked(on);
}

void TFrmGraphData::actGraphPanExecute() {
  // Pan moves the view and not the data, so it needs render data but no selected list. The tool
  // keeps a plain pointer to that render data, which must outlive it.
  const bool on = GLView && GLView->RenderData() && GLView->ToggleTool(actGraphPan, [this] {
    auto tool = std::make_shared<TMAPan>(TShiftState{ssLeft}, matZoom, actGraphPan);
    tool->RenderData = GLView->RenderData().get();
    return tool;
  });
  actGraphPan->setChecked(on);
}

// ---------------------------------------------------------------------------
// The view

void TFrmGraphData::actGraphZoomExtentsExecute() {
  if (GLView) GLView->ZoomExtents();
}

void TFrmGraphData::actGraphZoomPreviousExecute() {
  // Without a stored previous zoom there is nothing to go back to, and the command does nothing.
  // pmGraphPopup greys the entry by the same test, but the main menu and the tool bar can still
  // lead here.
  if (GLView && GetZoomPrevInitialised()) GLView->ZoomPrevious();
}

void TFrmGraphData::actGraphRefreshExecute() { Repaint(); }

void TFrmGraphData::actGraphCopyToClipboardExecute() {
  if (GLView) GLView->CopyToClipboard();
}

void TFrmGraphData::actGraphPrintExecute() {
  if (GLView) GLView->Print();
}

void TFrmGraphData::actGraphSaveImageExecute() {
  if (GLView) GLView->SaveToFile();
}

void TFrmGraphData::actGraphEditViewOptionsExecute() {
  if (GLView && GLView->RenderData()) GLView->RenderData()->Edit(GLView);
  Repaint();
}

void TFrmGraphData::actGraphSnapExecute() {
  // Only the state: the descendants that snap read it.
}

void TFrmGraphData::actGraphArrangeExecute(int Where) {
  // Null means there is no list to reorder, and the command ends quietly.
  IRender* list = ShownDataList();
  if (!list) return;
  const IGLRenderPtr& host = GLView->RenderData();
  // Where comes from ConnectGraphActions. Any value other than 0, 1 or 2 sends the list to the
  // back.
  switch (Where) {
    case 0: host->BringToFront(list); break;
    case 1: host->BringForward(list); break;
    case 2: host->SendBackward(list); break;
    default: host->SendToBack(list); break;
  }
  Repaint();
}

void TFrmGraphData::actDataArrayShowAllExecute() {
  if (!FDataArray) return;
  FDataArray->ShowAll();
  Repaint();
}

void TFrmGraphData::actDataArrayHideAllExecute() {
  if (!FDataArray) return;
  FDataArray->HideAll();
  Repaint();
}

// ---------------------------------------------------------------------------
// Pop-up menus, visibility, colour

void TFrmGraphData::actCopyCoOrdExecute() {
  QStringList texts;
  // Empty panels are skipped and the rest joined by tabs, so they paste into separate spreadsheet
  // cells: "12.5", "" and "7" give "12.5", a tab, "7". When all are empty the clipboard keeps its
  // content.
  for (const QLabel* panel : StatusCoOrds)
    if (!panel->text().isEmpty()) texts << panel->text();
  if (!texts.isEmpty()) Platform().SetClipboardText(texts.join(QLatin1Char('\t')));
}

void TFrmGraphData::pmGraphPopup() {
  mniCopyCoOrd->setEnabled(StatusBarHasCoOrdText());
  actGraphZoomPrevious->setEnabled(GetZoomPrevInitialised());
}

void TFrmGraphData::pmDataGridGraphPopup() {
  // Entries that act on drawing make sense only for a list that is also an IRender. For others, or
  // with no list, they are hidden rather than greyed.
  auto* render = dynamic_cast<IRender*>(FDataList);
  const bool drawable = render != nullptr;
  mniGraphSeparator->setVisible(drawable);
  VisibleMenu->setVisible(drawable);
  mnpColour->setVisible(drawable);
  if (!drawable) return;
  VisibleMenu->setChecked(render->GetVisible());
  // The caption follows the first test in mnpColourClick: a line list opens the pen editor, which
  // offers more than a colour.
  mnpColour->setText(dynamic_cast<TListNode3DLine*>(FDataList) ? QStringLiteral("Colour/Style")
                                                               : QStringLiteral("Colour"));
}

void TFrmGraphData::VisibleMenuClick() {
  auto* render = dynamic_cast<IRender*>(FDataList);
  if (!render) return;
  // Flips the list's own state rather than reading the menu's check, which pmDataGridGraphPopup
  // sets again at the next opening.
  render->SetVisible(!render->GetVisible());
  Repaint();
}

void TFrmGraphData::EditLine(TPen& Pen) {
  // The dialog works on the caller's pen through a pointer and gets a callback that repaints, so
  // the view can follow while it is open. The repaint after exec shows the pen as it was finally
  // left.
  TDlgEditPen dialog(this, &Pen, [this] { Repaint(); });
  dialog.exec();
  Repaint();
}

void TFrmGraphData::mnpColourClick() {
  // Line lists are tested first and always return here, so one that also offers IRenderColour
  // never reaches the colour dialog. Without paint options nothing happens.
  if (auto* line = dynamic_cast<TListNode3DLine*>(FDataList)) {
    if (TRenderOptionsLine* options = line->LinePaintOptions()) EditLine(options->Pen);
    return;
  }
  auto* coloured = dynamic_cast<IRenderColour*>(FDataList);
  if (!coloured) return;
  // TColor keeps red in the lowest byte, then green, then blue. 0xFF8040 therefore splits into red
  // 64, green 128 and blue 255.
  const uint32_t rgb = static_cast<uint32_t>(coloured->GetColour());
  const QColor chosen = QColorDialog::getColor(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF), this);
  // A cancelled dialog returns an invalid colour, and the list then keeps its own. Otherwise the
  // bytes are packed in the same order as they were split above.
  if (chosen.isValid())
    coloured->SetColour(static_cast<TColor>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
  Repaint();
}

QAction* TFrmGraphData::GetCheckedDataType() {
  // Searches all actions below the form, nested ones included, and returns the first match. An
  // action without a group property reads as 0 and is passed over. The result is null when none is
  // checked, so callers must test it.
  for (QAction* action : findChildren<QAction*>())
    if (action->property("category").toString() == QLatin1String("DataTypes") && action->property("group").toInt() == 1 &&
        action->isChecked())
      return action;
  return nullptr;
}
