/*
 * Ties the checked state of a tool command to the life of its action: linking checks the command,
 * destroying the action unchecks it. The function-driven variant hands events and cursor requests
 * to stored functions and falls back to a default where one is empty.
 */
#include "views/MAMouse.h"

#include <QAction>

TMAMouse::TMAMouse(TShiftState AShift, TMouseActionType AActionType) : FActionType(AActionType), FShift(AShift) {}

TMAMouse::~TMAMouse() { ReleaseAction(); }

TCursor TMAMouse::GetCursor() const { return FCursor ? *FCursor : DefaultCursor(); }

bool TMAMouse::HasAction(const QObject* AAction) const { return AAction != nullptr && AAction == FAction.data(); }

void TMAMouse::SetAction(QAction* Value) {
  FAction = Value;
  if (Value) {
    Value->setCheckable(true);
    Value->setChecked(true);
  }
}

// The guarded pointer reads null once Qt has destroyed the command, so the action may outlive it.
void TMAMouse::ReleaseAction() {
  if (QAction* action = FAction.data()) action->setChecked(false);
  FAction.clear();
}

TMAMouseFunc::TMAMouseFunc(TShiftState AShift, TMouseActionType AActionType, TCustomCursor ACustomCursor,
                           TDoMouseAction ADoMouseAction, TDoOnExit ADoOnExit)
    : TMAMouse(AShift, AActionType),
      CustomCursor(std::move(ACustomCursor)),
      DoMouseAction(std::move(ADoMouseAction)),
      DoOnExit(std::move(ADoOnExit)) {}

TMAMouseFunc::~TMAMouseFunc() {
  // Unchecks the command before DoOnExit runs; the base destructor's own release then finds the
  // link already cleared.
  ReleaseAction();
  if (DoOnExit) DoOnExit();
}

TCursor TMAMouseFunc::DefaultCursor() const { return CustomCursor ? CustomCursor(TShiftState{}) : TMAMouse::DefaultCursor(); }

TCursor TMAMouseFunc::GetCursor() const { return CustomCursor ? CustomCursor(TShiftState{}) : TMAMouse::GetCursor(); }

TMouseActionStatus TMAMouseFunc::MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) {
  return DoMouseAction ? DoMouseAction(Action, Shift, Location, Size) : masComplete;
}
