// The graph form: its construction, the vertex and pan tools toggled by
// their commands, the selection click (with Ctrl across data sets), the
// status coordinates worked out off the UI thread, "Copy Coordinate", the
// confirm group of picks, the drawn state, colour and order of the active
// list, the layout key of the data panel, and a session driven by Qt's own
// mouse events.
#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QThread>

#include "core/VeskIniFile.h"
#include "core/ui/VirtualStringGrid.h"
#include "render/GLLayer.h"
#include "tests/views/GraphTestSupport.h"
#include "views/MAListVertices.h"
#include "views/MAZoom.h"

namespace {

class FrmGraphDataTest : public TGraphFormTest {
 protected:
  int DataListActions() const { return Form->Host->ActionsDataList.Count(); }
  // Pumps the UI thread until the status panels show what the worker found
  // (a worker may wait long for its turn on a busy machine).
  bool WaitForStatus() {
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
      Platform().ProcessMessages();
      QApplication::processEvents();
      if (Form->StatusCoOrdsIdle() && Form->StatusBarHasCoOrdText()) return true;
      QThread::msleep(2);
    }
    return false;
  }
};

// Built: the view with the two standing selection actions (the Ctrl one
// asked first), the picks off, undo enabled and empty, nothing changed.
TEST_F(FrmGraphDataTest, Construction) {
  ASSERT_NE(Form->GLView, nullptr);
  ASSERT_EQ(Form->Host->ActionsSystem.Count(), 2);
  EXPECT_EQ(Form->Host->ActionsSystem.Items(0)->GetShift(), (TShiftState{ssLeft, ssCtrl}));
  EXPECT_EQ(Form->Host->ActionsSystem.Items(0)->GetCursor(), crSelectLine);
  EXPECT_EQ(Form->Host->ActionsSystem.Items(1)->GetCursor(), crCrossHair);
  EXPECT_FALSE(Form->actConfirm->isEnabled());
  EXPECT_FALSE(Form->gpConfirm->isVisibleTo(Form.get()));
  EXPECT_TRUE(Form->UndoRedo->Enabled());
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 0) << "showing the lists made no undo item";
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_EQ(Form->GetBusyCursor(), 0);
  EXPECT_FALSE(Form->actGraphZoomIn->isEnabled()) << "a descendant supplies the zooms";
}

// Each vertex command toggles its tool on the data-list stack; twice leaves
// none. Without a list that takes coordinates no tool is made.
TEST_F(FrmGraphDataTest, VertexCommandsToggle) {
  struct TCase {
    QAction* Command;
    bool (*IsTool)(const IMAMouse*);
  };
  const TCase cases[] = {
      {Form->actGraphAdd, [](const IMAMouse* A) { return dynamic_cast<const TMAListAdd*>(A) != nullptr; }},
      {Form->actGraphInsert, [](const IMAMouse* A) { return dynamic_cast<const TMAListInsert*>(A) != nullptr; }},
      {Form->actGraphDelete, [](const IMAMouse* A) { return dynamic_cast<const TMAListDelete*>(A) != nullptr; }},
      {Form->actGraphDrag, [](const IMAMouse* A) { return dynamic_cast<const TMAListDrag*>(A) != nullptr; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command->text().toStdString());
    c.Command->trigger();
    ASSERT_EQ(DataListActions(), 1);
    EXPECT_TRUE(c.IsTool(Form->Host->ActionsDataList.Items(0).get()));
    EXPECT_TRUE(c.Command->isChecked());
    c.Command->trigger();
    EXPECT_EQ(DataListActions(), 0);
    EXPECT_FALSE(c.Command->isChecked());
  }
  Form->actGraphPan->trigger();
  EXPECT_EQ(Form->Host->ActionsZoom.Count(), 1);
  EXPECT_NE(dynamic_cast<TMAPan*>(Form->Host->ActionsZoom.Items(0).get()), nullptr);
  Form->actGraphPan->trigger();
  EXPECT_EQ(Form->Host->ActionsZoom.Count(), 0);

  Form->SetDataArray(nullptr);
  for (const TCase& c : cases) {
    c.Command->trigger();
    EXPECT_EQ(DataListActions(), 0);
    EXPECT_FALSE(c.Command->isChecked());
  }
}

// A vertex added with the tool is in the grid and drawn; the form's Undo
// takes it out again and the project counts as changed.
TEST_F(FrmGraphDataTest, ToolEditsReachGridViewAndUndo) {
  Form->actGraphAdd->trigger();
  EXPECT_FALSE(DrawnNear(50, 85));
  Press(50, 85);
  ASSERT_EQ(Line()->Count(), 4);
  EXPECT_TRUE(DrawnNear(50, 85));
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(Form->DataGrid->Cells(Form->DataGrid->DataStartCol(), Form->DataGrid->DataStartRow() + 3).left(2),
            QStringLiteral("50"));
  Form->actUndo->trigger();
  EXPECT_EQ(Line()->Count(), 3);
  EXPECT_FALSE(DrawnNear(50, 85)) << "the undo re-sent the list's drawing";
  EXPECT_GE(Form->Undone, 1);
  // Changing the list drops the tools.
  Form->SetDataArray(&Points);
  EXPECT_EQ(DataListActions(), 0);
  EXPECT_FALSE(Form->actGraphAdd->isChecked());
}

// A click selects the nearest item of the active list; with Ctrl the
// nearest list over all data becomes active first. A list the view does
// not show takes no selection.
TEST_F(FrmGraphDataTest, SelectionClick) {
  Press(52, 57);
  EXPECT_EQ(Line()->GetActiveIndex(), 1);
  EXPECT_EQ(Form->DataGrid->ActiveRecord(), 2);
  Press(95, 40);
  EXPECT_EQ(Line()->GetActiveIndex(), 2);
  Press(88, 88);
  EXPECT_EQ(Form->DataList(), Line()) << "without Ctrl only the active list";
  EXPECT_EQ(Line()->GetActiveIndex(), 1);
  Press(88, 88, {ssCtrl});
  EXPECT_EQ(Form->DataList(), PointList()) << "the points lie nearer";
  EXPECT_EQ(Form->DataArray(), &Points);
  const int unselected = PointList()->GetActiveIndex();
  EXPECT_NE(unselected, 1) << "the points are not in the view: nothing selected";
  Form->AddDataListGraph(0);
  Press(88, 88);
  EXPECT_EQ(PointList()->GetActiveIndex(), 1);
}

// The world point under the mouse goes through StatusCoOrd on the worker
// (not the UI thread) and shows in the panels: two texts in panels 2 and
// 3, three in all; "Copy Coordinate" joins the panels with text by tabs.
TEST_F(FrmGraphDataTest, StatusCoordinatesAndTheirCopy) {
  std::atomic<bool> onUI{true};
  Form->StatusThreadIsUI = &onUI;
  const TPoint p = Pixel(25, 75);
  Form->GLView->MouseMove({}, p.X, p.Y);
  ASSERT_TRUE(WaitForStatus());
  EXPECT_FALSE(onUI.load()) << "StatusCoOrd ran off the UI thread";
  EXPECT_TRUE(Form->StatusCoOrdText(1).isEmpty());
  EXPECT_NEAR(Form->StatusCoOrdText(2).toDouble(), 25, 0.6);
  EXPECT_NEAR(Form->StatusCoOrdText(3).toDouble(), 75, 1.1);
  Form->pmGraphPopup();
  EXPECT_TRUE(Form->mniCopyCoOrd->isEnabled());
  Form->mniCopyCoOrd->trigger();
  EXPECT_EQ(Scripted().ClipboardText(), Form->StatusCoOrdText(2) + QLatin1Char('\t') + Form->StatusCoOrdText(3));

  Form->ShowCoOrdStrings({QStringLiteral("1"), QString(), QStringLiteral("3")});
  Form->mniCopyCoOrd->trigger();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("1\t3")) << "an empty panel is left out";
  Form->ShowCoOrdStrings({});
  Form->pmGraphPopup();
  EXPECT_FALSE(Form->mniCopyCoOrd->isEnabled());
  Form->StatusThreadIsUI = nullptr;
}

// The form waits for its status worker when it goes: a move just before
// the form is destroyed leaves nothing running on a form that is gone.
TEST_F(FrmGraphDataTest, TheWorkerEndsWithTheForm) {
  for (int i = 0; i < 20; ++i) Form->GLView->MouseMove({}, 100 + i, 100);
  Form.reset();
  for (int i = 0; i < 10; ++i) Platform().ProcessMessages();
  SUCCEED();
}

// Picks: "Ok" and "Cancel" are on only during one; each signals its event;
// switching the group off leaves neither signalled for the next pick.
TEST_F(FrmGraphDataTest, ConfirmGroup) {
  Form->SetConfirmActive(true);
  EXPECT_TRUE(Form->actConfirm->isEnabled());
  EXPECT_TRUE(Form->btnOkArea->isEnabled());
  EXPECT_TRUE(Form->gpConfirm->isVisible());
  Form->btnOkArea->click();
  EXPECT_TRUE(Form->evtConfirm.IsSet());
  Form->actCancel->trigger();
  EXPECT_TRUE(Form->evtCancel.WaitFor(1));
  Form->SetConfirmActive(false);
  EXPECT_FALSE(Form->evtConfirm.IsSet());
  EXPECT_FALSE(Form->evtCancel.IsSet());
  EXPECT_FALSE(Form->btnCancelArea->isEnabled());
  EXPECT_FALSE(Form->gpConfirm->isVisible());
}

// "Visible" hides the list from the drawing; the grid's pop-up names the
// colour item for strings; the order commands move the list in the layer;
// "Zoom Previous" does nothing while there is no previous zoom.
TEST_F(FrmGraphDataTest, DrawnStateOrderAndZoomPrevious) {
  EXPECT_TRUE(DrawnNear(35, 40));
  Form->pmDataGridGraphPopup();
  EXPECT_TRUE(Form->VisibleMenu->isVisible());
  EXPECT_TRUE(Form->VisibleMenu->isChecked());
  EXPECT_EQ(Form->mnpColour->text(), QStringLiteral("Colour/Style"));
  Form->VisibleMenu->trigger();
  EXPECT_FALSE(DrawnNear(35, 40));
  Form->VisibleMenu->trigger();

  Form->SetDataArray(&Points);
  Form->AddDataListGraph(0);
  TGLLayer& layer = *Form->Host->Layers.front();
  ASSERT_EQ(layer.Count(), 2);
  Form->actGraphArrangeSendToBack->trigger();
  EXPECT_TRUE(layer.Items(0)->HasRenderData(PointList()));
  Form->actGraphArrangeBringForward->trigger();
  EXPECT_TRUE(layer.Items(1)->HasRenderData(PointList()));
  Form->pmDataGridGraphPopup();
  EXPECT_EQ(Form->mnpColour->text(), QStringLiteral("Colour"));

  Form->Setup.Limits = TLocationLimits::Create({0, 0, 0}, {10, 10, 0});
  Form->Setup.Previous = TLocationLimits::Create({0, 0, 0}, {100, 100, 0});
  Form->actGraphZoomPrevious->trigger();
  EXPECT_EQ(Form->Setup.Limits.Maximum.x, 10) << "no previous zoom yet";
  Form->ZoomPrev = true;
  Form->actGraphZoomPrevious->trigger();
  EXPECT_EQ(Form->Setup.Limits.Maximum.x, 100);
}

// Deleting a row drops the vertex tools and redraws the list.
TEST_F(FrmGraphDataTest, RowEditsDropTheTools) {
  Form->actGraphDrag->trigger();
  Form->DataGrid->SetActiveRecord(2);
  Form->actDataListDeleteRow->trigger();
  EXPECT_EQ(Line()->Count(), 2);
  EXPECT_EQ(DataListActions(), 0);
  EXPECT_FALSE(DrawnNear(50, 58)) << "the node's marker is gone";
  Form->actGraphAdd->trigger();
  Form->InsertRow();
  EXPECT_EQ(DataListActions(), 0);
}

// "DataWidth" of section "Layout" keeps the data panel's width; a layout
// section without it keeps the designed width.
TEST_F(FrmGraphDataTest, DataPanelWidthIsKept) {
  Form->splData->setSizes({260, 640});
  QApplication::processEvents();
  const int width = Form->pnlData->width();
  const QString file = QStringLiteral("Vesk Graph Layout Test.ini");
  QFile::remove(IniFolder() + file);
  {
    TVeskIniFile ini(file);
    Form->LayoutIniData(true, ini);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("DataWidth"), 0), width);
  }
  Form->splData->setSizes({400, 500});
  {
    TVeskIniFile ini(file);
    Form->LayoutIniData(false, ini);
  }
  QApplication::processEvents();
  EXPECT_EQ(Form->pnlData->width(), width);
  QFile::remove(IniFolder() + file);
  {
    TVeskIniFile ini(file);
    ini.WriteString(QStringLiteral("Layout"), QStringLiteral("Other"), QStringLiteral("1"));
    Form->LayoutIniData(false, ini);
  }
  QApplication::processEvents();
  EXPECT_EQ(Form->pnlData->width(), width);
  QFile::remove(IniFolder() + file);
}

// A session as the user has it: Qt's own mouse events on the view, the
// commands from the menus, a screenshot of the window.
TEST_F(FrmGraphDataTest, SessionWithQtEvents) {
  Form->actGraphAdd->trigger();
  for (const auto& [x, y] : {std::pair{30.0, 85.0}, std::pair{60.0, 85.0}}) {
    const TPoint p = Pixel(x, y);
    QTest::mouseClick(Form->GLView, Qt::LeftButton, Qt::NoModifier, QPoint(p.X, p.Y));
  }
  EXPECT_EQ(Line()->Count(), 5);
  const TPoint to = Pixel(80, 70);
  // Sent to the view itself: QTest moves the display's one pointer for a
  // move without buttons, and another window on the shared display may lie
  // under it.
  const QPoint at(to.X, to.Y);
  QMouseEvent move(QEvent::MouseMove, at, Form->GLView->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Form->GLView, &move);
  EXPECT_TRUE(DrawnNear(70, 77.5)) << "the band to the pointer";
  ASSERT_TRUE(WaitForStatus());
  Form->actGraphAdd->trigger();
  const TPoint node = Pixel(50, 60);
  QTest::mouseClick(Form->GLView, Qt::LeftButton, Qt::NoModifier, QPoint(node.X, node.Y));
  EXPECT_EQ(Form->DataGrid->ActiveRecord(), 2);
  Form->GLView->Render();
  SaveWindowScreenshot(*Form, QStringLiteral("graph-data-form"));
}

// Escape where the grid has the focus drops the view's newest tool.
TEST_F(FrmGraphDataTest, KeysReachTheView) {
  Form->actGraphDrag->trigger();
  ASSERT_EQ(DataListActions(), 1);
  // The shard's display is its own, but the window manager may hand the
  // window its focus a moment after it shows: wait for the grid to hold it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        ShowActive(*Form);
        Form->DataGrid->setFocus();
        return QApplication::focusWidget() == Form->DataGrid;
      },
      User::Patience))
      << "the grid never took the focus";
  QTest::keyClick(Form->DataGrid, Qt::Key_Escape);
  EXPECT_EQ(DataListActions(), 0);
}

}  // namespace
