/*
 * Advances a flow cell through the stages of a time step. The multi-stage schemes store the state
 * after friction in UInit, and later stages start from it again instead of from the cell's current
 * state. Stages must therefore run in order from 0 within a step, with the face fluxes renewed
 * between them.
 */
#include "flow/Unsteady.h"

#include "core/Exceptions.h"
#include "flow/USWElement.h"

namespace Unsteady {

constexpr float OneThird = static_cast<float>(1.0 / 3.0);
constexpr float TwoThirds = static_cast<float>(2.0 / 3.0);

}  // namespace Unsteady

// Negated so that a depth that is not a number counts as dry.
bool TSWCalcUnsteady::RanDry(const TUSWElementFV& Cell) { return !(Cell.h() > TUSW::DryDepth); }

TSWCalcUnsteady::TSWCalcUnsteady(IIntegrate<TU2D>& ACalc) : USW(dynamic_cast<TUSWElementFV*>(&ACalc)) {
  // A pointer cast yields null instead of throwing, and the stages use USW without a test.
  if (!USW) throw EVesk(QStringLiteral("A flow integrator needs a flow cell."));
}

// Each stage adds its increment to the state in Double, its depth the
// cell's depth in Double, and rounds once (SetStepState). Friction changes
// no depth.
void TSWCalcUnsteadyEuler::DoIteration(int, double Dt) {
  TUSWElementFV& cell = *USW;
  cell.SetU(cell.U() - cell.USf(Dt));
  cell.SetStepState(cell.StateDouble() + cell.IncrementOver(Dt));
}

void TSWCalcUnsteadyRK2::DoIteration(int Iteration, double Dt) {
  TUSWElementFV& cell = *USW;
  switch (Iteration) {
    case 0:
      cell.SetU(cell.U() - cell.USf(Dt));
      UInit = cell.StateDouble();
      cell.SetStepState(UInit + 0.5 * cell.IncrementOver(Dt));
      break;
    case 1:
      if (TSWCalcUnsteady::RanDry(cell)) UInit = TSWCalcUnsteady::AtRest(UInit);
      // With a start depth of 2 and increments of 0.4 and then 0.6, stage 0 gives 2.2 and stage 1
      // gives 2.6: the first increment serves to reach the midpoint and is not in the result.
      cell.SetStepState(UInit + cell.IncrementOver(Dt));
      break;
    default: break;
  }
}

void TSWCalcUnsteadyRK3::DoIteration(int Iteration, double Dt) {
  TUSWElementFV& cell = *USW;
  if (Iteration == 1 || Iteration == 2) {
    if (TSWCalcUnsteady::RanDry(cell)) {
      // Stage 2 adds ft again, so its momentum must go as well; both depths stay, so the water is
      // kept.
      UInit = TSWCalcUnsteady::AtRest(UInit);
      ft = TSWCalcUnsteady::AtRest(ft);
    }
  }
  switch (Iteration) {
    case 0:
      cell.SetU(cell.U() - cell.USf(Dt));
      UInit = cell.StateDouble();
      ft = cell.IncrementOver(Dt);
      cell.SetStepState(UInit + ft * Unsteady::OneThird);
      break;
    case 1: cell.SetStepState(UInit + cell.IncrementOver(Dt) * Unsteady::TwoThirds); break;
    case 2: cell.SetStepState(UInit + (ft + 3.0 * cell.IncrementOver(Dt)) * 0.25); break;
    default: break;
  }
}

// Stage 0 starts from the state after friction, which has the depth the
// cell has now (friction changes no depth).
TStageBase TSWCalcUnsteadyEuler::StageBase(int) const { return {USW->h(), 1}; }

TStageBase TSWCalcUnsteadyRK2::StageBase(int Iteration) const {
  return Iteration == 0 ? TStageBase{USW->h(), 0.5f} : TStageBase{static_cast<float>(UInit.h), 1};
}

TStageBase TSWCalcUnsteadyRK3::StageBase(int Iteration) const {
  switch (Iteration) {
    case 0: return {USW->h(), Unsteady::OneThird};
    case 1: return {static_cast<float>(UInit.h), Unsteady::TwoThirds};
    // The known quarter of ft goes into the base, which leaves 0.75 for the new increment: a start
    // depth of 2 and an ft of 0.4 give 2.1, and an increment of 0.8 then ends at 2.7, as in
    // DoIteration.
    default: return {static_cast<float>(UInit.h + 0.25 * ft.h), 0.75f};
  }
}

IUnsteadyU2DPtr CreateUnsteady(int ModelType) {
  switch (ModelType) {
    case 0: return std::make_shared<TSWUnsteadyEuler>();
    case 2: return std::make_shared<TSWUnsteadyRK3>();
    default: return std::make_shared<TSWUnsteadyRK2>();
  }
}
