// The mouse-action contract of the views and its enumerations. A view keeps
// three stacks of actions (zoom, data-list, system), picks the newest that
// answers to the shift state and hands it the mouse events.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/VectorTypes.h"

class QObject;

// The event handed to a mouse action. maStatus (no shift keys, zero points)
// asks whether the action is still valid: one that answers masComplete is
// removed from its stack.
enum TMouseAction : uint8_t { maMouseDown, maMouseMove, maMouseUp, maStatus };
// Still working; still working and the view must be redrawn; finished.
enum TMouseActionStatus : uint8_t { masWorking, masWorkingRender, masComplete };
// The stack a mouse action belongs to.
enum TMouseActionType : uint8_t { matZoom, matDataList, matSystem };
// The step of a mouse add: an item was added at a button press, or the mouse
// moved while adding.
enum TMouseUpdate : uint8_t { maAddDown, maAddMove };

// A cursor number: the toolkit's own cursors are 0 and below, the program's
// own cursors 50 to 64 (installed by the data forms).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crCross = -3;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crCrossHair = 50;
constexpr TCursor crZoomIn = 51;
constexpr TCursor crZoomOut = 52;
constexpr TCursor crZoomWindow = 53;
constexpr TCursor crPan = 54;
constexpr TCursor crAdd = 55;
constexpr TCursor crAddElement = 56;
constexpr TCursor crDeleteElement = 57;
constexpr TCursor crDelete = 58;
constexpr TCursor crMove = 59;
constexpr TCursor crInsert = 60;
constexpr TCursor crSelectLine = 61;
constexpr TCursor crSelectSide = 62;
constexpr TCursor crView = 63;
constexpr TCursor crSwapDiagonal = 64;

// Shift keys and mouse buttons held during a mouse event.
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr TShiftState(std::initializer_list<TShiftStateItem> Items) {
    for (TShiftStateItem item : Items) FBits |= Bit(item);
  }
  constexpr bool Contains(TShiftStateItem Item) const { return (FBits & Bit(Item)) != 0; }
  constexpr void Include(TShiftStateItem Item) { FBits |= Bit(Item); }
  constexpr void Exclude(TShiftStateItem Item) { FBits &= static_cast<uint8_t>(~Bit(Item)); }
  constexpr bool Empty() const { return FBits == 0; }
  // True when every key or button of this state is also in Value.
  constexpr bool SubsetOf(TShiftState Value) const { return (FBits & ~Value.FBits) == 0; }
  friend constexpr bool operator==(TShiftState, TShiftState) = default;

 private:
  static constexpr uint8_t Bit(TShiftStateItem Item) { return static_cast<uint8_t>(1u << Item); }
  uint8_t FBits = 0;
};

class IMAMouse {
 public:
  virtual ~IMAMouse() = default;

  virtual TMouseActionType GetActionType() const = 0;
  // The cursor shown while the action is current.
  virtual TCursor GetCursor() const = 0;
  // The shift keys and buttons that select the action.
  virtual TShiftState GetShift() const = 0;
  // True when AAction is not nullptr and is the command object the mouse
  // action is bound to.
  virtual bool HasAction(const QObject* AAction) const = 0;
  // True when every key or button of the action's own shift state is in Value.
  virtual bool HasShift(TShiftState Value) const = 0;
  // Handles one event at the window location Location in a view of Size pixels.
  virtual TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) = 0;
  // Abandons the action's current gesture.
  virtual void MouseCancel() = 0;
  virtual void SetActionType(TMouseActionType Value) = 0;
  virtual void SetCursor(TCursor Value) = 0;
  virtual void SetShift(TShiftState Value) = 0;
  // Whether the action answers to Shift (the same test as HasShift).
  virtual bool Supports(TShiftState Shift) const = 0;
};

using IMAMousePtr = std::shared_ptr<IMAMouse>;
