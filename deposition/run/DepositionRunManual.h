// The manual run: one raise per Run command, each vector raised to the
// elevation the user entered for it. The result file is opened for the
// raise, its record appended (whatever the write interval: the raise is its
// run's last, and the next run goes on from its terrain), the raise block
// written again after it, and closed.
#pragma once

#include "deposition/run/DepositionRun.h"

class TDepositionRunManual : public TDepositionRun {
 public:
  using TDepositionRun::TDepositionRun;

 protected:
  // The triangle status finalised; the run mode manual.
  void Finish() override;
  // Every vector at its manual elevation; where that lies above the
  // vector's maximum elevation, the vector stops at its maximum (or, there
  // already, deposits no more), and the raise says so.
  void SetRaiseElevations() override;
  // The raise, with the notes of the vectors stopped at their maximum
  // elevations first; when there is no raise they wait for the next raise
  // stored (UnstoredNotes).
  std::unique_ptr<TRaiseFill> FillRaise() override;
  // The index moves on; with a result file: the raised triangles flagged
  // for the record, the record and the raise block appended.
  void WriteRaise(TRaiseFill* RaiseFill) override;
  // The raise; when it laid nothing, the last raise held gets its record in
  // the result file where the file has none (a file made anew from the
  // raises held), so that the next run goes on from its terrain.
  TRaiseFill* RunRaise() override;

 private:
  // The notes of the raise's manual elevations above the vectors' maximum
  // elevations.
  QStringList FCappedNotes;
};
