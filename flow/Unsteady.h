// Time integration of the flow cells. A scheme (IUnsteady) says how many
// stages a step has and makes, for each cell, a small integrator
// (ICalcUnsteady) that the cell keeps and calls once per stage: forward
// Euler (one stage), the explicit midpoint rule (two) and Heun's third-order
// Runge-Kutta scheme (three). Friction is taken off once per step, at the
// start of the first stage. Every assignment of a state goes through the
// cell's velocity cap.
//
// A scheme holds no state and is shared by all integrators; an integrator
// touches only its own cell and its own fields, so the stage loop runs over
// the cells in parallel.
#pragma once

#include <memory>

#include "flow/U2D.h"

// What a cell gives its integrator: the increment of its state over Dt at
// the current state, from the face fluxes of the stage and the bed slope.
template <class T>
class IIntegrate {
 public:
  virtual ~IIntegrate() = default;
  virtual T Integrate(double Dt) = 0;
};

// What a stage's update of a cell starts from: the depth, and the share of
// the stage's increment that it adds to it.
struct TStageBase {
  float Depth = 0;
  float Weight = 1;
};

template <class T>
class ICalcUnsteady {
 public:
  virtual ~ICalcUnsteady() = default;
  // Stage Iteration (from 0) of a step of length Dt.
  virtual void DoIteration(int Iteration, double Dt) = 0;
  // Stage Iteration adds Weight times the increment to a state of Depth.
  virtual TStageBase StageBase(int Iteration) const = 0;
};

template <class T>
class IUnsteady {
 public:
  virtual ~IUnsteady() = default;
  // A new integrator for the cell behind ACalc.
  virtual std::unique_ptr<ICalcUnsteady<T>> GetCalc(IIntegrate<T>& ACalc) const = 0;
  // 0 Euler, 1 midpoint, 2 third order.
  virtual int ModelType() const = 0;
  virtual int Stages() const = 0;
};

using IUnsteadyU2D = IUnsteady<TU2D>;
using IUnsteadyU2DPtr = std::shared_ptr<IUnsteadyU2D>;

class TUSWElementFV;

// The base of the integrators: the cell they advance.
//
// A stage after the first starts from the state the earlier stages made.
// Where that state ran dry (at most TUSW::DryDepth deep, so with no
// discharge), the rest of the step starts from rest: the momentum the cell
// had at the start of the step is dropped. Otherwise the midpoint rule's
// second stage would add to the full start momentum the fluxes of a dry
// mid-step state, which move nothing: a film just over a millimetre deep
// would keep its water and gain speed step after step under the bed slope,
// to the speed cap.
class TSWCalcUnsteady : public ICalcUnsteady<TU2D> {
 public:
  // ACalc must be a flow cell.
  explicit TSWCalcUnsteady(IIntegrate<TU2D>& ACalc);

  // The state Cell starts a stage from has run dry.
  static bool RanDry(const TUSWElementFV& Cell);
  static TU2D AtRest(const TU2D& U) { return {U.h, 0, 0}; }
  static TU2DDouble AtRest(const TU2DDouble& U) { return {U.h, 0, 0}; }

  TUSWElementFV* USW;
};

// U := U - F; U := U + k.
class TSWCalcUnsteadyEuler final : public TSWCalcUnsteady {
 public:
  using TSWCalcUnsteady::TSWCalcUnsteady;
  void DoIteration(int Iteration, double Dt) override;
  TStageBase StageBase(int Iteration) const override;
};

// Stage 0: U := U - F, UInit := U, U := UInit + k/2; stage 1: U := UInit + k.
// UInit holds the cell's depth in Double (TUSWElementFV::Depth).
class TSWCalcUnsteadyRK2 final : public TSWCalcUnsteady {
 public:
  using TSWCalcUnsteady::TSWCalcUnsteady;
  void DoIteration(int Iteration, double Dt) override;
  TStageBase StageBase(int Iteration) const override;

  TU2DDouble UInit;
};

// Stage 0: U := U - F, UInit := U, ft := k, U := UInit + k/3; stage 1:
// U := UInit + 2k/3; stage 2: U := UInit + (ft + 3k)/4.
class TSWCalcUnsteadyRK3 final : public TSWCalcUnsteady {
 public:
  using TSWCalcUnsteady::TSWCalcUnsteady;
  void DoIteration(int Iteration, double Dt) override;
  TStageBase StageBase(int Iteration) const override;

  // The first stage's increment and the state at the step's start, in
  // Double (as the update is formed).
  TU2DDouble ft;
  TU2DDouble UInit;
};

class TSWUnsteadyEuler final : public IUnsteadyU2D {
 public:
  std::unique_ptr<ICalcUnsteady<TU2D>> GetCalc(IIntegrate<TU2D>& ACalc) const override {
    return std::make_unique<TSWCalcUnsteadyEuler>(ACalc);
  }
  int ModelType() const override { return 0; }
  int Stages() const override { return 1; }
};

class TSWUnsteadyRK2 final : public IUnsteadyU2D {
 public:
  std::unique_ptr<ICalcUnsteady<TU2D>> GetCalc(IIntegrate<TU2D>& ACalc) const override {
    return std::make_unique<TSWCalcUnsteadyRK2>(ACalc);
  }
  int ModelType() const override { return 1; }
  int Stages() const override { return 2; }
};

class TSWUnsteadyRK3 final : public IUnsteadyU2D {
 public:
  std::unique_ptr<ICalcUnsteady<TU2D>> GetCalc(IIntegrate<TU2D>& ACalc) const override {
    return std::make_unique<TSWCalcUnsteadyRK3>(ACalc);
  }
  int ModelType() const override { return 2; }
  int Stages() const override { return 3; }
};

// The scheme of a model's scheme number: 0 Euler, 2 third order, any other
// number the midpoint rule.
IUnsteadyU2DPtr CreateUnsteady(int ModelType);
