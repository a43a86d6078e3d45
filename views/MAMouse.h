// The base classes of the mouse actions of the views. A mouse action is a
// small object that a form hands to a view's render host (one of its three
// stacks, which then owns it); the view feeds it the mouse events of the
// keys and buttons it answers to and acts on the status it returns. A tool
// command (a checkable QAction) linked to an action shows checked while the
// action exists.
#pragma once

#include <QAction>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/IMAMouse.h"

class TMAMouse : public IMAMouse {
 public:
  // Answers to every key and button of AShift; no gesture in progress.
  TMAMouse(TShiftState AShift, TMouseActionType AActionType);
  // Unchecks the linked command (its tool button pops up).
  ~TMAMouse() override;
  TMAMouse(const TMAMouse&) = delete;
  TMAMouse& operator=(const TMAMouse&) = delete;

  // The cursor the action shows until SetCursor sets another: the toolkit's
  // cross here.
  virtual TCursor DefaultCursor() const { return crCross; }

  // --- IMAMouse
  TMouseActionType GetActionType() const override { return FActionType; }
  TCursor GetCursor() const override;
  TShiftState GetShift() const override { return FShift; }
  // True when AAction is not nullptr and is the linked command.
  bool HasAction(const QObject* AAction) const override;
  // True when every key and button of the action's shift state is in Value;
  // more in Value does not matter.
  bool HasShift(TShiftState Value) const override { return FShift.SubsetOf(Value); }
  // Ends the gesture in progress.
  void MouseCancel() override { Initialised = false; }
  void SetActionType(TMouseActionType Value) override { FActionType = Value; }
  void SetCursor(TCursor Value) override { FCursor = Value; }
  void SetShift(TShiftState Value) override { FShift = Value; }
  bool Supports(TShiftState Shift) const override { return HasShift(Shift); }

  // The tool command linked to the action (not owned; may be nullptr).
  QAction* Action() const { return FAction; }
  // Links the command and checks it.
  void SetAction(QAction* Value);

  // A gesture is in progress.
  bool Initialised = false;

 protected:
  // Unchecks and forgets the linked command.
  void ReleaseAction();

 private:
  QPointer<QAction> FAction;
  TMouseActionType FActionType;
  TShiftState FShift;
  std::optional<TCursor> FCursor;
};

// The cursor of an action picked by the keys and buttons held.
using TCustomCursor = std::function<TCursor(TShiftState Shift)>;
using TDoMouseAction =
    std::function<TMouseActionStatus(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size)>;
using TDoOnExit = std::function<void()>;

// An action whose behaviour three functions give: the standing selection
// actions of the graph forms and the interactive picks of the editors.
class TMAMouseFunc : public TMAMouse {
 public:
  TMAMouseFunc(TShiftState AShift, TMouseActionType AActionType, TCustomCursor ACustomCursor,
               TDoMouseAction ADoMouseAction, TDoOnExit ADoOnExit);
  // Unchecks the linked command, then runs the exit procedure.
  ~TMAMouseFunc() override;

  // The cursor function's answer for no keys, asked afresh each time; the
  // stored cursor without one.
  TCursor DefaultCursor() const override;
  TCursor GetCursor() const override;
  // The mouse function's answer; masComplete without one.
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;

  TCustomCursor CustomCursor;
  TDoMouseAction DoMouseAction;
  TDoOnExit DoOnExit;
};
