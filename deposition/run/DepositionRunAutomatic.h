// The automatic run: raise after raise over the raise elevation table, from
// the first lift any vector can take to the table's last, while the run
// mode stays automatic. Before the run the deposition lines' embankments are
// generated and merged into the deposition surface. The result file stays
// open across the raises (a record per raise when the write interval is
// due, and one for the run's last raise whatever the interval: a run that
// goes on from the file starts from its terrain) and gets the raise block
// once at the end.
#pragma once

#include <memory>

#include "deposition/run/DepositionEmbankment.h"
#include "deposition/run/DepositionRun.h"

class TDepositionRunAutomatic : public TDepositionRun {
 public:
  TDepositionRunAutomatic(TFileVerify* AFileVerify, IUpdateDepositionRunPtr AUpdate, TFileResultVeskTD* AFileResult,
                          TModelDataVeskTD* AModel);
  ~TDepositionRunAutomatic() override;

  // Nothing when the result file's save option is fsoCancel; otherwise the
  // embankments, the base initialisation, then the lift range.
  void Initialise() override;
  // The lift range from the sequences; the progress bar at the last lift.
  void SetRunIndeces();
  // Lifts remain and the run mode is automatic (a cancel request stops the
  // loop before the next raise).
  virtual bool ContinueRun();
  // Exactly one raise; not used by the loop.
  virtual TRaiseFill* RunSingleRaise() { return TDepositionRun::RunRaise(); }

  int LiftIndexNext() const { return LiftIndex; }

  std::unique_ptr<TDepositionEmbankment> DepositionEmbankment;
  int LiftStartIndex = 0;
  int LiftEndIndex = 0;

 protected:
  // The raise block written and the result stream closed (only when a
  // result stream is open: a run without a result file writes nothing),
  // the flags and triangle status finalised, the run mode automatic.
  void Finish() override;
  // The progress at the lift, the base's keep-or-discard, the next lift
  // (also after a raise without volume).
  TRaiseFill* StoreRaise(std::unique_ptr<TRaiseFill> RaiseFill) override;
  void StartRun() override;
  // Raises while ContinueRun; the last one run (nullptr for none). The
  // last raise stored then has its record (RecordLastRaise), also when the
  // run was stopped or failed.
  TRaiseFill* RunRaise() override;
  // With a result file open: the record of the last raise of the results
  // (one kept from an earlier run too) when the write interval gave it
  // none.
  void RecordLastRaise();
  // Every vector at the table's elevation of the lift.
  void SetRaiseElevations() override;
  // The index moves on and a record is appended when one is due.
  void WriteRaise(TRaiseFill* RaiseFill) override;

  int LiftIndex = 0;
};
