// The manual run: one raise per Run command, each vector raised to the
// elevation the user entered for it. The result file is opened for the
// raise, a record appended when the write interval is due, the raise block
// written again after it, and closed.
#pragma once

#include "deposition/run/DepositionRun.h"

class TDepositionRunManual : public TDepositionRun {
 public:
  using TDepositionRun::TDepositionRun;

 protected:
  // The triangle status finalised; the run mode manual.
  void Finish() override;
  // Every vector at its manual elevation.
  void SetRaiseElevations() override;
  // The index moves on; with a result file: the raised triangles flagged
  // for the record when one is due, the record and the raise block
  // appended.
  void WriteRaise(TRaiseFill* RaiseFill) override;
};
