// Mouse actions in a view: which action the keys and buttons pick from the
// three stacks, the toggle of a tool command, Escape, validation, and the
// function-driven action.
#include <QAction>

#include "tests/views/ViewsTestSupport.h"
#include "views/Cursors.h"

namespace {

class MouseActionTest : public TViewTest {
 protected:
  std::shared_ptr<TRecordingAction> Add(TMouseActionType Type, TShiftState Shift, const QString& Name) {
    auto action = std::make_shared<TRecordingAction>(Shift, Type, Name);
    View->MouseActionAdd(Type, action);
    return action;
  }
  // The action that a press with Shift reached.
  QString PressedBy(TShiftState Shift, const std::vector<std::shared_ptr<TRecordingAction>>& Actions) {
    for (const auto& action : Actions) action->Events.clear();
    View->MouseDown(Qt::LeftButton, Shift, 10, 10);
    View->MouseUp(Qt::LeftButton, Shift, 10, 10);
    QString name;
    for (const auto& action : Actions)
      if (!action->Events.empty() && action->Events.front().Action == maMouseDown) name += action->Name;
    return name;
  }
};

// The first action whose keys are all held, zoom stack first, then the data
// list stack, then the system stack, each newest first.
TEST_F(MouseActionTest, PressesGoToTheActionTheKeysPick) {
  {
    auto older = Add(matDataList, {ssLeft}, QStringLiteral("plain"));
    auto newer = Add(matDataList, {ssLeft, ssCtrl}, QStringLiteral("ctrl"));
    EXPECT_EQ(PressedBy({ssLeft}, {older, newer}), QStringLiteral("plain"));
    EXPECT_EQ(PressedBy({ssLeft, ssCtrl}, {older, newer}), QStringLiteral("ctrl"));
    Host->MouseActionsCancel({matDataList});
  }
  {
    auto older = Add(matDataList, {ssLeft, ssCtrl}, QStringLiteral("ctrl"));
    auto newer = Add(matDataList, {ssLeft}, QStringLiteral("plain"));
    EXPECT_EQ(PressedBy({ssLeft}, {older, newer}), QStringLiteral("plain"));
    EXPECT_EQ(PressedBy({ssLeft, ssCtrl}, {older, newer}), QStringLiteral("plain")) << "the newer answers to Ctrl too";
    Host->MouseActionsCancel({matDataList});
  }
  {
    auto system = Add(matSystem, {ssLeft, ssCtrl}, QStringLiteral("system"));
    auto tool = Add(matDataList, {ssLeft}, QStringLiteral("tool"));
    auto pan = Add(matSystem, {ssMiddle}, QStringLiteral("pan"));
    EXPECT_EQ(PressedBy({ssLeft, ssCtrl}, {system, tool, pan}), QStringLiteral("tool"))
        << "the data-list stack is searched before the system stack";
    EXPECT_EQ(PressedBy({ssMiddle}, {system, tool, pan}), QStringLiteral("pan"));
    EXPECT_EQ(Host->ActionsDataList.Count(), 1) << "the tool stays in place";
    auto zoom = Add(matZoom, {ssLeft}, QStringLiteral("zoom"));
    EXPECT_EQ(PressedBy({ssLeft, ssCtrl}, {system, tool, pan, zoom}), QStringLiteral("zoom"));
  }
}

// Pressing a tool's command twice leaves no action of it and the command
// unchecked; a third press makes a fresh action.
TEST_F(MouseActionTest, ToolCommandsToggle) {
  QAction command(QStringLiteral("Zoom In"));
  int destroyed = 0, made = 0;
  const auto make = [&] {
    ++made;
    auto action = std::make_shared<TRecordingAction>(TShiftState{ssLeft}, matZoom);
    action->Destroyed = &destroyed;
    return action;
  };
  EXPECT_TRUE(View->ToggleTool(&command, make));
  EXPECT_TRUE(command.isChecked());
  ASSERT_EQ(Host->ActionsZoom.Count(), 1);
  EXPECT_EQ(View->MouseAction(), Host->ActionsZoom.Items(0)) << "current for the left button";
  EXPECT_EQ(View->CurrentCursor(), crZoomIn);

  EXPECT_FALSE(View->ToggleTool(&command, make));
  EXPECT_FALSE(command.isChecked());
  EXPECT_EQ(Host->ActionsZoom.Count(), 0);
  EXPECT_EQ(View->MouseAction(), nullptr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(View->CurrentCursor(), crCrossHair);

  EXPECT_TRUE(View->ToggleTool(&command, make));
  EXPECT_TRUE(command.isChecked());
  ASSERT_EQ(Host->ActionsZoom.Count(), 1);
  // A new action each time on (the freed one's address may come back).
  EXPECT_EQ(made, 2);
  EXPECT_EQ(destroyed, 1);

  // A command with no action on any stack: nothing changes.
  QAction other(QStringLiteral("Pan"));
  const IMAMousePtr current = View->MouseAction();
  EXPECT_FALSE(View->MouseActionDispose(&other));
  EXPECT_EQ(View->MouseAction(), current);
  EXPECT_EQ(View->CurrentCursor(), crZoomIn);
}

TEST_F(MouseActionTest, EscapeDropsZoomThenDataListButNeverSystem) {
  auto system = Add(matSystem, {ssLeft, ssCtrl}, QStringLiteral("system"));
  QTest::keyClick(View, Qt::Key_Escape);
  EXPECT_EQ(Host->ActionsSystem.Count(), 1) << "only system actions: nothing goes";

  auto tool = Add(matDataList, {ssLeft}, QStringLiteral("tool"));
  auto zoom = Add(matZoom, {ssLeft}, QStringLiteral("zoom"));
  EXPECT_EQ(View->MouseAction(), zoom);
  QTest::keyClick(View, Qt::Key_Escape);
  EXPECT_EQ(Host->ActionsZoom.Count(), 0);
  EXPECT_EQ(Host->ActionsDataList.Count(), 1);
  EXPECT_EQ(View->MouseAction(), tool);
  QTest::keyClick(View, Qt::Key_Escape);
  EXPECT_EQ(Host->ActionsDataList.Count(), 0);
  EXPECT_EQ(Host->ActionsSystem.Count(), 1);
  EXPECT_EQ(View->MouseAction(), nullptr) << "the system action needs Ctrl";
  // Holding Ctrl makes it current; letting go drops it again.
  View->KeyDown(Qt::Key_Control, {ssCtrl});
  EXPECT_EQ(View->MouseAction(), system);
  View->KeyUp(Qt::Key_Control, {});
  EXPECT_EQ(View->MouseAction(), nullptr);
}

// Validation asks every action, drops those that are complete; a
// function-driven action without a function is complete at once.
TEST_F(MouseActionTest, ValidationAndFunctionActions) {
  auto done = Add(matDataList, {ssLeft}, QStringLiteral("done"));
  done->Status = masComplete;
  auto working = Add(matSystem, {ssMiddle}, QStringLiteral("working"));
  View->ValidateMouseActions();
  EXPECT_EQ(Host->ActionsDataList.Count(), 0);
  EXPECT_EQ(Host->ActionsSystem.Count(), 1);

  int exits = 0;
  TShiftState asked{ssShift};
  int cursorQuestions = 0;
  auto pick = std::make_shared<TMAMouseFunc>(
      TShiftState{ssLeft}, matDataList,
      [&](TShiftState Shift) {
        asked = Shift;
        ++cursorQuestions;
        return crSelectLine;
      },
      nullptr, [&] { ++exits; });
  EXPECT_EQ(pick->GetCursor(), crSelectLine);
  EXPECT_TRUE(asked.Empty()) << "the cursor function is asked with no keys";
  pick->SetCursor(crPan);
  EXPECT_EQ(pick->GetCursor(), crSelectLine) << "asked afresh, whatever was set";
  EXPECT_GE(cursorQuestions, 2);
  EXPECT_FALSE(pick->HasAction(nullptr));
  EXPECT_TRUE(pick->HasShift({ssLeft, ssCtrl, ssAlt})) << "more keys than it needs do not matter";
  EXPECT_FALSE(pick->HasShift({ssCtrl}));
  View->MouseActionAdd(matDataList, std::move(pick));
  // Without a mouse function the action is complete at the first press.
  View->MouseDown(Qt::LeftButton, {ssLeft}, 5, 5);
  EXPECT_EQ(Host->ActionsDataList.Count(), 0);
  EXPECT_EQ(exits, 1) << "the exit procedure runs when the action goes";
}

TEST_F(MouseActionTest, LinkedCommandShowsWhetherItsActionExists) {
  QAction command(QStringLiteral("Add"));
  {
    auto action = std::make_shared<TRecordingAction>(TShiftState{ssLeft}, matDataList);
    EXPECT_FALSE(action->HasAction(&command));
    action->SetAction(&command);
    EXPECT_TRUE(command.isChecked());
    EXPECT_TRUE(action->HasAction(&command));
    EXPECT_FALSE(action->HasAction(nullptr));
  }
  EXPECT_FALSE(command.isChecked()) << "the tool button pops up when its action goes";
  // A command freed before its action is not touched by the action.
  auto action = std::make_shared<TRecordingAction>(TShiftState{ssLeft}, matDataList);
  {
    QAction shortLived(QStringLiteral("Gone"));
    action->SetAction(&shortLived);
  }
  EXPECT_EQ(action->Action(), nullptr);
}

TEST_F(MouseActionTest, ProgramCursorsAreInstalled) {
  InstallCursors();
  for (TCursor cursor = crCrossHair; cursor <= crSwapDiagonal; ++cursor) {
    SCOPED_TRACE(cursor);
    EXPECT_TRUE(CursorInstalled(cursor));
    const QCursor shown = CursorOf(cursor);
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.pixmap().size(), QSize(32, 32));
  }
  EXPECT_EQ(CursorOf(crCross).shape(), Qt::CrossCursor);
  EXPECT_EQ(CursorOf(crHourGlass).shape(), Qt::WaitCursor);
}

}  // namespace
