// Run controls: the tests that decide when a time-marching run has reached
// its end (a maximum time, a maximum iteration count, a maximum change per
// step, the model extent, a location), with the view of a running method
// they read.
#pragma once

#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StreamData.h"
#include "core/Vars.h"

class INMRunControl;
using INMRunControlPtr = std::shared_ptr<INMRunControl>;

// What the run controls and the run-control frame read of a running method.
class INumericalMethodDynamic {
 public:
  virtual ~INumericalMethodDynamic() = default;
  // The flow has reached the model extent.
  virtual bool GetBoundaryDelta() = 0;
  // The largest change of the last step.
  virtual float GetDeltaMax() = 0;
  virtual int GetIteration() const = 0;
  virtual INMRunControlPtr GetRunControl() const = 0;
  // The model time in seconds.
  virtual double GetTime() const = 0;
  virtual void SetRunControl(const INMRunControlPtr& Value) = 0;
  // The flow has reached the plan point (x, y) of CoOrd.
  virtual bool GetLocationWet(const TCoOrd& CoOrd) = 0;
};

class INMRunControl {
 public:
  virtual ~INMRunControl() = default;
  // The run has reached its end.
  virtual bool Complete() = 0;
  virtual int ControlType() const = 0;
  // How far the run has come, in percent.
  virtual int Progress() = 0;
  // The control's value; the version is not consulted.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  // Copies the value into a control of the same type; nothing otherwise.
  virtual void AssignTo(INMRunControl& Control) const = 0;
};

enum TRCValueType : uint8_t { rcvtNone, rcvtInteger, rcvtFloat };

class TNMRunControl : public INMRunControl {
 public:
  // The stored control types.
  static constexpr int ctMaxTime = 0;
  static constexpr int ctIterationMax = 1;
  static constexpr int ctMaxChange = 2;
  static constexpr int ctModelExtent = 3;
  static constexpr int ctLocation = 4;

  // The method is not owned; it outlives its controls.
  explicit TNMRunControl(INumericalMethodDynamic* ANumericalMethod) : NumericalMethod(ANumericalMethod) {}

  // A new control of the type with its default value; a type outside 0 to 4
  // gives a maximum-time control.
  static INMRunControlPtr GetRunControl(int ControlType, INumericalMethodDynamic* NumericalMethod);
  static bool ValidControlType(int ControlType) { return ControlType >= ctMaxTime && ControlType <= ctLocation; }

  void StreamData(TModeRW, TFileVersion, TStream&) override {}
  virtual TRCValueType ValueType() const = 0;

  INumericalMethodDynamic* NumericalMethod;
};

class TNMRunControlNone : public TNMRunControl {
 public:
  using TNMRunControl::TNMRunControl;
  TRCValueType ValueType() const override { return rcvtNone; }
};

class TNMRunControlValue : public TNMRunControl {
 public:
  using TNMRunControl::TNMRunControl;
  // The value as a real (the float kinds) or an integer.
  virtual QVariant GetValue() const = 0;
  virtual void SetValue(const QVariant& Value) = 0;
};

class TNMRunControlFloat : public TNMRunControlValue {
 public:
  using TNMRunControlValue::TNMRunControlValue;
  TRCValueType ValueType() const override { return rcvtFloat; }
};

class TNMRunControlInteger : public TNMRunControlValue {
 public:
  using TNMRunControlValue::TNMRunControlValue;
  TRCValueType ValueType() const override { return rcvtInteger; }
};

// Ends the run once the model time has passed Time (seconds).
class TNMRunControlMaxTime : public TNMRunControlFloat {
 public:
  using TNMRunControlFloat::TNMRunControlFloat;
  void AssignTo(INMRunControl& Control) const override;
  bool Complete() override;
  int ControlType() const override { return ctMaxTime; }
  int Progress() override;
  // Time (4 bytes).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  QVariant GetValue() const override { return static_cast<double>(Time); }
  void SetValue(const QVariant& Value) override { Time = Value.toFloat(); }

  float Time = 600;
};

// Ends the run once the iteration count has passed IterationMax.
class TNMRunControlIterationMax : public TNMRunControlInteger {
 public:
  using TNMRunControlInteger::TNMRunControlInteger;
  void AssignTo(INMRunControl& Control) const override;
  bool Complete() override;
  int ControlType() const override { return ctIterationMax; }
  // Not capped: a resumed run reads above 100.
  int Progress() override;
  // IterationMax (Int32).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  QVariant GetValue() const override { return IterationMax; }
  void SetValue(const QVariant& Value) override { IterationMax = Value.toInt(); }

  int32_t IterationMax = 2000;
};

// Ends the run once a step (after the first) changed the model by less than
// Delta.
class TNMRunControlMaxChange : public TNMRunControlFloat {
 public:
  using TNMRunControlFloat::TNMRunControlFloat;
  void AssignTo(INMRunControl& Control) const override;
  bool Complete() override;
  int ControlType() const override { return ctMaxChange; }
  int Progress() override;
  // Delta (4 bytes).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  QVariant GetValue() const override { return static_cast<double>(Delta); }
  void SetValue(const QVariant& Value) override { Delta = Value.toFloat(); }

  float Delta = 1.0e-6f;
};

// Ends the run once the flow has reached the edge of the model.
class TNMRunControlModelExtent : public TNMRunControlNone {
 public:
  using TNMRunControlNone::TNMRunControlNone;
  void AssignTo(INMRunControl&) const override {}
  bool Complete() override;
  int ControlType() const override { return ctModelExtent; }
  int Progress() override { return 0; }
};

// Ends the run once the flow has reached one of its points; a control
// without points never ends a run.
class TNMRunControlLocation : public TNMRunControlNone {
 public:
  using TNMRunControlNone::TNMRunControlNone;
  // Appends the points to those of the other control.
  void AssignTo(INMRunControl& Control) const override;
  bool Complete() override;
  int ControlType() const override { return ctLocation; }
  // 100 once complete, else 0.
  int Progress() override;
  // Int32 count, then x, y, z of each point as Doubles.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  std::vector<TCoOrd> CoOrd;
};
