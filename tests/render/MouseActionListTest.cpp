// A view's stack of mouse actions: newest first, picked by the keys and
// buttons held, dropped by command or when finished.
#include <gtest/gtest.h>

#include <QObject>
#include <vector>

#include "core/Exceptions.h"
#include "render/ListMouseAction.h"

namespace {
class TStackTestMouseAction : public IMAMouse {
 public:
  TStackTestMouseAction(TShiftState AShift, const QObject* ACommand = nullptr, TMouseActionStatus AStatus = masWorking)
      : Shift(AShift), Command(ACommand), Status(AStatus) {}

  TMouseActionType GetActionType() const override { return matDataList; }
  TCursor GetCursor() const override { return crDefault; }
  TShiftState GetShift() const override { return Shift; }
  // A null command matches nothing, not even an action that was built without a command.
  // DisposeAction(nullptr) therefore finds no match here.
  bool HasAction(const QObject* AAction) const override { return AAction && AAction == Command; }
  // The action's own keys must all be among those held, and extra held keys do no harm. {ssLeft}
  // accepts ssLeft with ssShift, but {ssLeft, ssShift} refuses ssLeft alone.
  bool HasShift(TShiftState Value) const override { return Shift.SubsetOf(Value); }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState AShift, TPoint Location, TPoint Size) override {
    Asked.push_back(this);
    LastAction = Action;
    LastShift = AShift;
    LastLocation = Location;
    LastSize = Size;
    return Status;
  }
  void MouseCancel() override {}
  void SetActionType(TMouseActionType) override {}
  void SetCursor(TCursor) override {}
  void SetShift(TShiftState Value) override { Shift = Value; }
  bool Supports(TShiftState Value) const override { return HasShift(Value); }

  TShiftState Shift;
  const QObject* Command;
  TMouseActionStatus Status;
  // The starting values of the four Last fields differ from what ValidateActions should pass, so
  // the checks cannot succeed on an action that was not asked.
  TMouseAction LastAction = maMouseDown;
  TShiftState LastShift{ssShift};
  TPoint LastLocation{-1, -1}, LastSize{-1, -1};
  // Shared by all instances, because the order of calls across several actions is what counts. The
  // pointers do not own anything and the list outlives a test, so clear it before use.
  static inline std::vector<const TStackTestMouseAction*> Asked;
};

std::shared_ptr<TStackTestMouseAction> StackTestAction(TShiftState Shift, const QObject* Command = nullptr,
                                         TMouseActionStatus Status = masWorking) {
  return std::make_shared<TStackTestMouseAction>(Shift, Command, Status);
}
}  // namespace

TEST(ListMouseAction, NewestActionThatAcceptsTheKeysWins) {
  TListMouseAction stack;
  EXPECT_EQ(stack.GetAction({ssLeft}), nullptr);
  const auto a = StackTestAction({ssLeft});
  const auto b = StackTestAction({ssLeft, ssShift});
  stack.Push(a);
  stack.Push(b);
  EXPECT_EQ(stack.Items(0), b);
  struct Case {
    TShiftState Held;
    std::shared_ptr<TStackTestMouseAction> Expected;
  } cases[] = {
      {{ssLeft}, a},
      {{ssLeft, ssShift}, b},
      {{ssLeft, ssShift, ssCtrl}, b},  // extra keys do not put an action off
      {{ssRight}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(stack.GetAction(c.Held), c.Expected);

  // A newer action with the same keys hides the older until it goes.
  const auto a2 = StackTestAction({ssLeft});
  // The stack is now a2, b, a from newest to oldest. After a2 goes, ssLeft alone is refused by b,
  // which also needs ssShift, and falls through to a.
  stack.Push(a2);
  EXPECT_EQ(stack.GetAction({ssLeft}), a2);
  stack.DisposeFirst();
  EXPECT_EQ(stack.GetAction({ssLeft}), a);
  stack.DisposeFirst();
  // With b gone too, the same keys that picked b now reach a, which needs just one of them.
  EXPECT_EQ(stack.GetAction({ssLeft, ssShift}), a);
  stack.DisposeFirst();
  EXPECT_EQ(stack.Count(), 0);
  try {
    stack.DisposeFirst();
    FAIL() << "an empty stack has no first action";
  } catch (const EArgumentOutOfRange& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The mouse-action stack is empty."));
  }
}

TEST(ListMouseAction, DisposeActionDropsTheNewestBoundToTheCommand) {
  QObject zoom, pan;
  TListMouseAction stack;
  const auto older = StackTestAction({ssLeft}, &zoom);
  const auto other = StackTestAction({ssRight}, &pan);
  stack.Push(older);
  stack.Push(other);
  std::weak_ptr<TStackTestMouseAction> dropped;
  {
    // The block ends this local reference before the disposal below, so the stack is then the sole
    // owner and the weak pointer can tell whether it let go.
    const auto newer = StackTestAction({ssLeft, ssCtrl}, &zoom);
    dropped = newer;
    stack.Push(newer);
  }

  // Two actions are bound to zoom, at index 0 and index 2. The newer one goes, which moves the
  // other two up to 0 and 1 in unchanged order.
  EXPECT_TRUE(stack.DisposeAction(&zoom));
  ASSERT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.Items(0), other);
  EXPECT_EQ(stack.Items(1), older);
  EXPECT_FALSE(stack.DisposeAction(nullptr));
  QObject unbound;
  EXPECT_FALSE(stack.DisposeAction(&unbound));
  EXPECT_EQ(stack.Count(), 2);
  // The stack held the last reference: the dropped action is freed.
  EXPECT_TRUE(dropped.expired());
}

TEST(ListMouseAction, ValidateDropsFinishedActionsAndKeepsTheOrder) {
  TListMouseAction stack;
  const auto done1 = StackTestAction({ssLeft}, nullptr, masComplete);
  const auto working = StackTestAction({ssLeft}, nullptr, masWorking);
  const auto done2 = StackTestAction({ssRight}, nullptr, masComplete);
  const auto redraw = StackTestAction({ssMiddle}, nullptr, masWorkingRender);
  // The last one pushed ends up at index 0, so the finished actions sit at 3 and 1 with unfinished
  // ones between. Removing them while walking the stack must not skip a neighbour.
  for (const auto& action : {done1, working, done2, redraw}) stack.Push(action);

  TStackTestMouseAction::Asked.clear();
  stack.ValidateActions();
  // Asked oldest first, with no keys at (0, 0) in a view of no size.
  const std::vector<const TStackTestMouseAction*> asked = {done1.get(), working.get(), done2.get(), redraw.get()};
  EXPECT_EQ(TStackTestMouseAction::Asked, asked);
  EXPECT_EQ(working->LastAction, maStatus);
  EXPECT_TRUE(working->LastShift.Empty());
  EXPECT_EQ(working->LastLocation.X, 0);
  EXPECT_EQ(working->LastSize.Y, 0);
  // masWorkingRender counts as unfinished just as masWorking does, so redraw stays.
  ASSERT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.Items(0), redraw);
  EXPECT_EQ(stack.Items(1), working);

  // The stack shares these objects with the test, so a status changed here is what its next round
  // of questions sees.
  working->Status = masComplete;
  redraw->Status = masComplete;
  stack.ValidateActions();
  EXPECT_EQ(stack.Count(), 0);
  stack.ValidateActions();  // an empty stack asks nobody
}
