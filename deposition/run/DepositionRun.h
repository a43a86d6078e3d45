// One deposition run over the model document: raise by raise, the vectors
// raised to the raise's elevations, the deposition sequences deposited in
// order with a sequence solver, the pond converged where it is controlled
// by volume, its water planes gathered and the raise stored in the
// deposition surface's results and in the result file. TDepositionRun is
// the base; the manual, automatic and target-tonnage variants add the raise
// loop, the raise elevations, the result-file writing and the end of the
// run.
//
// Threads: the main window creates the run and calls Initialise on the UI
// thread, then Run once on a pool task (only while the run mode is below
// drmCancel). While Run goes the model belongs to the worker; every display
// change goes through the progress sink, which runs it on the UI thread and
// waits. What the views, grids and summary read of the run's results (the
// raise list and its sequence ponds, the active pond planes) changes only
// inside synchronised calls: the worker builds new ponds and raises on its
// own, hands them over on the UI thread and frees replaced ponds there, so
// a repaint never meets data the worker is changing or has freed.
//
// Triangle flags: the run gives every triangle nine flags so that it enters
// each of the run's triangle lists at most once: 0/1 the front's triangles
// and data triangles of the sequence being solved, 2/3 those of the raise,
// 4/5 those of the run (4 also marks the raised triangles a result record
// stores), 6 assessed by a front, 7 drawn (assessed or flooded), 8 flooded
// by a pond plane of the step being gathered.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/Vars.h"
#include "deposition/run/ListFrontElement.h"
#include "deposition/run/UpdateDepositionRun.h"

class TArrayMaterial;
class TConvergePondVolTonnage;
struct TPondCapacity;
class TConvergePondVolTonnageRaise;
class TConvergePondVolTonnageSeq;
class TDTMStringCollection;
class TDepositionArrays;
class TDepositionLineArray;
class TDepositionPathArray;
class TDepositionPond;
class TDepositionSequence;
class TElementSurface;
class TFileResultVeskTD;
class TFileVerify;
class TListDepositionNodePoint;
class TListDepositionSequence;
class TListDepositionVectors;
class TListElementSurface;
class TListNodeSurface;
class TListRaiseElev;
class TListResultPondData;
class TListSurfacePlaneVol;
class TListTonnage;
class TModelDataVeskTD;
class TNode3D;
class TNodeRunArrays;
class TRaiseFill;
class TResultPondData;
class TRunData;
class TSolveDeposition;
class TSurfaceDeposition;
class TSurfacePlaneVol;
struct TPondGenData;

class IDepositionRun {
 public:
  virtual ~IDepositionRun() = default;
  virtual void Initialise() = 0;
  virtual void Run() = 0;
};

class TDepositionRun : public IDepositionRun {
 public:
  // Everything is the main window's or the model's (not owned). The sink is
  // given the run's update-GL procedure.
  TDepositionRun(TFileVerify* AFileVerify, IUpdateDepositionRunPtr AUpdate, TFileResultVeskTD* AFileResult,
                 TModelDataVeskTD* AModel);
  // The flags finalised; the sink forgets the update-GL procedure.
  ~TDepositionRun() override;
  TDepositionRun(const TDepositionRun&) = delete;
  TDepositionRun& operator=(const TDepositionRun&) = delete;

  // UI thread. Nothing when the result file's save option is fsoCancel.
  // Otherwise the pond reads its control elevation from the lines', paths'
  // and points' vectors; the vectors are prepared over the surface; the
  // boundary triangles are found; the sequences are built from the
  // surface's vector lists. A run over the objects gives every triangle
  // nine clear flags and a status record here; a run over the arrays gives
  // the flags when it first flags a triangle.
  void Initialise() override;
  // Worker thread. The status text, the raise (or raises), the embankment
  // fill dates; then in any case the flags finalised, Finish and the sink's
  // Finalise on the UI thread. An error goes on to the caller after them.
  void Run() override;

  // The boundary strings' barrier triangles, then the vectors'.
  void SetBarrierElements();
  // The vectors of lines, paths and points over the surface.
  void InitialiseVectors();
  // The result stream's raise block written again over the old one.
  void RaiseFillUpdate();

  TListElementSurface* Elements() const;
  TListNodeSurface* Nodes() const;
  TSurfaceDeposition* Surface() const { return FSurface; }
  TListTonnage* TargetTonnage() const { return FTargetTonnage; }
  TListDepositionVectors* Vectors() const { return FVectors; }
  // Stores the lists, numbers their vectors and builds the sequences.
  void SetVectors(TListDepositionVectors* Value);
  TListDepositionSequence* Sequences() const { return ListSequence.get(); }
  // The offset from the highest raise elevation down to the pond found by
  // the last raise-level convergence; 1 at first.
  double PondDelta() const { return VolPondDelta; }

  // The node runs go over the surface's objects rather than its flat
  // arrays: the arrays' results are checked against it. Set before Run.
  bool RunOnObjects = false;
  // The notes of raises that laid nothing, each once: no row of the results
  // shows such a raise, so the next raise stored carries them ("A raise
  // before this one deposited nothing: " and the note) and what none
  // carried is left here when the run ends.
  QStringList UnstoredNotes;

  // The rise of the surface since the raise began (each node's lift
  // elevation), triangle by triangle from the nodes: the prisms between the
  // two planes.
  static double RaiseSurfaceChange(const TListElementSurface& Elements);
  // The raise's zone volumes add up to that rise (to 1e-9 of it, and 3e-12
  // a triangle for the pieces too small to count). Checked after every
  // raise: a raise that fails is not stored and stops the run.
  static bool RaiseConserved(const TRaiseFill& Raise, const TListElementSurface& Elements);
  static bool Conserved(double Reported, double Change, int TriangleCount);
  // The processor time the run's checks of its raises took so far (the
  // benchmarks show it beside the run's).
  double RaiseCheckSeconds() const { return FRaiseCheckSeconds; }

 protected:
  // --- The steps the variants change

  // The raise joins the results (area, list, active index), is written, and
  // the raise's front triangles are let go.
  virtual void AddRaise(std::unique_ptr<TRaiseFill> RaiseFill);
  virtual void Finish() = 0;
  // A raise with volume is added (and the views and summary refreshed when
  // the run updates per raise); one without is disposed of (nullptr).
  virtual TRaiseFill* StoreRaise(std::unique_ptr<TRaiseFill> RaiseFill);
  // The pond is controlled by volume and converged per sequence.
  virtual bool SeqVolPondActive();
  virtual void StartRun();
  // A raise run mode, or the pond makes raise ponds only.
  virtual bool UpdateOnRaise();
  virtual bool UpdateOnSequence() { return !UpdateOnRaise(); }
  // One raise: lift elevations set, raise elevations set, the raise filled
  // and stored; lift elevations cleared in any case.
  virtual TRaiseFill* RunRaise();
  // nullptr when no vector has a valid raise elevation; the raise converged
  // on pond volume when the pond asks for it per raise, else once.
  virtual std::unique_ptr<TRaiseFill> FillRaise();
  virtual std::unique_ptr<TRaiseFill> RunSequences();
  virtual void ClearLiftElevations();
  virtual void SetLiftElevations();
  virtual void SetRaiseElevations() = 0;
  // The result file's Index moves on.
  virtual void WriteRaise(TRaiseFill* RaiseFill);
  // With a result file, the triangles raised so far flagged on their
  // objects (flag 4), as a record reads them.
  void FlagRaisedForRecord();

  // --- Helpers of the variants

  // Takes the raise out of the results when it is there, lets the
  // sequence's front triangles go, detaches the sequences' fills and frees
  // the raise (the variable becomes nullptr).
  void DisposeRaise(std::unique_ptr<TRaiseFill>& RaiseFill);
  // The raise once, with its raise ponds active.
  std::unique_ptr<TRaiseFill> RaiseOnce();
  std::unique_ptr<TRaiseFill> SolveRaiseVolPond();
  bool RaiseVolPondActive();
  // Runs Proc on the UI thread (the worker waits): where the run changes
  // what the UI draws.
  static void HandOver(const std::function<void()>& Proc);
  // The elevations the arrays changed go to the node objects, before
  // anything reads them there (ponds, views, the result file).
  void WriteBack();
  // The nodes the arrays wrote back (their numbers) and the elevations
  // written: those into the arrays', and the nodes written first since the
  // raise's mark noted with the elevation they had.
  void NoteWritten(std::span<const int32_t> Written, std::span<const double> Values);
  // NoteWritten's raise over the whole terrain (False, nothing noted, for
  // any other write back).
  bool NoteWrittenWhole(std::span<const int32_t> Written, std::span<const double> Values);
  // On the arrays, the plan area of the triangles the raise changed
  // (written back first).
  double RaiseArea();
  // WriteBack, then the views and summary refreshed, told the nodes the
  // run wrote since the last refresh when they all went through the arrays.
  void WriteBackAndUpdate();
  // The triangle objects of the barrier lists lose their status again.
  void ClearBarrierElements();
  // The results' active ponds become Ponds (the replaced ones are freed),
  // on the UI thread.
  void SetActivePonds(std::unique_ptr<TListSurfacePlaneVol> Ponds);

  std::vector<TColor> FPondColours;
  TSurfaceDeposition* FSurface;
  TListTonnage* FTargetTonnage;
  double VolPondDelta = 1.0;
  TDTMStringCollection* BarrierLines;
  TDepositionLineArray* DepositionLines;
  TListDepositionNodePoint* DepositionNodes;
  TDepositionPathArray* DepositionPaths;
  TDepositionPond* DepositionPond;
  std::unique_ptr<TListSurfaceElement> ElementsAssessed;
  std::unique_ptr<TListFrontElement> ElementsFront;
  std::unique_ptr<TListFrontElement> ElementsRaise;
  std::unique_ptr<TListFrontElement> ElementsRaised;
  std::unique_ptr<TListSurfaceElement> ElementsRender;
  TFileResultVeskTD* FileResult;
  TFileVerify* FileVerify;
  TListDepositionVectors* FVectors = nullptr;
  TArrayMaterial* Materials;
  TModelDataVeskTD* Model;
  TListRaiseElev* RaiseElevs;
  TRunData* RunData;
  IUpdateDepositionRunPtr Update;
  std::unique_ptr<TListDepositionSequence> ListSequence;
  // The sequence ponds recorded when the raise being filled began: a raise
  // disposed of takes the ones recorded since with it.
  int SequencePondsAtRaise = 0;
  // The pond note of the sequence being solved (empty when its volume was
  // reached or not converged).
  QString SequencePondNote;
  // The surface's flat arrays and the node runs over them (the surface's,
  // refreshed when the run starts); the arrays' mark at the start of the
  // raise.
  TDepositionArrays* RunArrays = nullptr;
  TNodeRunArrays* RunEngine = nullptr;
  int RaiseMark = -1;
  // A raise is being filled over the arrays (its lift set, not cleared).
  bool Raising = false;
  // The raise may be put back to its mark (RunEngine->Restore(RaiseMark)):
  // only then does the engine keep a mark for it.
  virtual bool RestoresRaise() const { return false; }
  // The node numbers the arrays wrote back since the last refresh, while
  // Listed: every change to the node objects since went through the
  // arrays (not so before they are loaded, or without them).
  std::vector<int32_t> WrittenNodes;
  bool WrittenListed = false;
  // Run let go of the triangles' flags: the destructor has nothing to do.
  bool FlagsFinalised = false;
  // The run gave every triangle its nine flags (GiveObjectFlags): the node
  // runs over the objects do at the start, a run over the arrays only when
  // it first flags a triangle (a flood, a raise written to a result file),
  // so that a run that flags none makes no pass over every triangle for
  // them.
  bool ObjectFlags = false;
  // Every triangle its nine clear flags, once a run.
  void GiveObjectFlags();
  // The run goes on from raises kept from an earlier run: its first record
  // also takes the triangles they raised (MarkKeptDeposit).
  bool KeptDepositUnmarked = false;
  // Flag 4 on every triangle raised above the results' pre-run elevations,
  // as a manual run marks them: a record holds only flagged triangles, and
  // a stored raise is shown by setting every node back to those elevations
  // first, so the deposit of the kept raises must be in it as well.
  void MarkKeptDeposit();
  // The barrier marks the arrays hold (triangle indices).
  std::vector<int32_t> ArrayBarriers;
  // The triangles the ponds being generated have flagged (flag 8).
  std::vector<TElementSurface*> PondFlagged;
  // On the arrays the raise's data triangles (the object lists' flag 3)
  // are array indices, each once, marked by bit 1 of RunMarks: a front's
  // triangles join them as each node run ends (on the objects they wait in
  // the front's list until the sequence is solved, and nothing reads them
  // there in between). The run's raised triangles (flags 4 and 5) are
  // marked by bit 2, and on the objects as well (bit 3) before a raise is
  // written to a result file: its record reads them there. Those not yet
  // marked on their objects wait in RaisedPending (all of the run's, while
  // no file is written).
  std::vector<int32_t> RaiseTriangles;
  std::vector<int32_t> RaisedPending;
  // How many wait (RaisedPending lists them while they are a few: past
  // RaisedListed they are found by their marks).
  std::size_t RaisedWaiting = 0;
  std::size_t RaisedListed() const { return RunMarks.size() / 8; }
  // The triangles marked raised in the run (bit 2), and how many of the
  // raise's first triangles (RaiseTriangles) do not carry their raise
  // mark (bit 1) yet: the first node run of a raise leaves it for a
  // second to set, and when none comes nothing needs it.
  std::size_t RaisedMarked = 0;
  std::size_t RaiseUnmarked = 0;
  std::vector<uint8_t> RunMarks;
  // The nodes written since the raise's mark (Lifted, each once, a bit
  // each in LiftBits), their elevations then (Lift, by node number), and
  // those whose elevation now differs from it (a bit each in ChangedBits,
  // ChangedCount of them); the written nodes when the views want no list
  // of them.
  std::vector<int32_t> Lifted;
  std::vector<double> Lift;
  std::vector<uint64_t> LiftBits, ChangedBits;
  std::size_t ChangedCount = 0;
  // Every node's elevation in the arrays is the engine's (the arrays just
  // loaded, no raise run since).
  bool ArraysCurrent = false;
  std::vector<int32_t> WriteScratch;
  // The elevations of a write back, beside the nodes written.
  std::vector<double> WriteValues;
  // The raise area's triangles, a bit each (clear between raises).
  std::vector<uint64_t> AreaBits;
  // The raised triangles waiting in RaisedPending marked on their objects
  // (flags 4 and 5).
  void MarkRaisedObjects();

 private:
  // The ponds of a sequence solved once or converged on volume; recorded
  // and made active, the solver finalised, in any case.
  void SolveSequence(TDateTime Date, double InitialTonnage, TSolveDeposition& Solver);
  // The notes of sequence Number (from 1) of the raise: vectors whose beach
  // profiles gave up, the solver's notes, a pond volume not reached.
  void AddSequenceNotes(TRaiseFill& Raise, int Number, const TDepositionSequence& Sequence,
                        const TSolveDeposition& Solver);
  // What the convergence met or could not do: ponds standing above the
  // edge of the terrain (held as though walled there), a table volume
  // beyond the ponds' capacity (the highest ground they stand against and
  // their volume there), a volume not reached in its passes (what the
  // ponds hold). Empty when the ponds stayed inside the terrain and it did
  // all it was asked.
  static QString PondNote(const TConvergePondVolTonnage& Converge);
  std::unique_ptr<TListSurfacePlaneVol> SolveSequenceOnce(TDateTime Date, TSolveDeposition& Solver);
  std::unique_ptr<TListSurfacePlaneVol> SolveSequenceVolPond(TDateTime Date, double InitialTonnage,
                                                             TSolveDeposition& Solver);
  std::unique_ptr<TListSurfacePlaneVol> SequencePonds();
  void SetSequencePonds(std::unique_ptr<TListSurfacePlaneVol> Ponds);
  // The front's triangles join the raise's and the run's; the front is
  // emptied in any case.
  void StoreFront();
  // A node run's entered triangles (array indices) join the raise's and
  // the run's, each once.
  void JoinRaise(const std::vector<int32_t>& Entered);
  // The pond planes at the pond's elevation, one per flooded region below
  // it among the raise's data triangles (each region once).
  std::unique_ptr<TListSurfacePlaneVol> GeneratePonds();
  std::unique_ptr<TListSurfacePlaneVol> GeneratePonds(double Elevation);
  // What GeneratePonds(Elevation)->MaxVol() answers, with nothing kept of
  // the floods.
  double PondVolume(double Elevation);
  // The floods of the ponds at Elevation: Flood(Plane, Seed, Elevation) for
  // a new plane per seed in turn, the triangles' statuses and flags set up
  // and cleared about them.
  using TPondFlood = std::function<void(const std::shared_ptr<TSurfacePlaneVol>& Plane, TElementSurface* Seed,
                                        double Elevation)>;
  void FloodPonds(double Elevation, const TPondFlood& Flood);
  // The lowest level at which water standing on the ponds' seeds (the
  // raise's data triangles below Elevation) reaches the edge of the
  // terrain, through triangles a pond may enter; +infinity when it never
  // does, NaN when there is no pond to start from.
  double SpillElevation(double Elevation);
  // The highest node that water standing on the ponds' seeds meets, through
  // the same triangles; NaN when there is no pond to start from.
  double HighestPondGround(double Elevation);
  // Where the ponds reach the edge of the terrain (their spill elevation),
  // and the highest ground they stand against with their volume there, on
  // the surface as it stands at the pond's elevation now; NaN for all while
  // there is no pond, +infinity for all for ponds that never reach the
  // edge.
  TPondCapacity PondCapacity();
  // The next raise data triangle from Start that lies below Elevation and
  // is not yet flooded; nullptr when none. Start moves past it.
  TElementSurface* FindPondSeed(double Elevation, int& Start);
  std::shared_ptr<TSurfacePlaneVol> GetVolPond();
  std::vector<std::unique_ptr<TResultPondData>> ResultPondData(const TPondGenData& Options,
                                                               const TListSurfacePlaneVol* Ponds);
  // With a raise result and raise ponds asked for: the active ponds (or new
  // ones) recorded in the raise and answered; otherwise the active ponds
  // stay and nullptr is answered (they are the results').
  std::unique_ptr<TListSurfacePlaneVol> RaisePonds(TRaiseFill* RaiseFill);
  std::unique_ptr<TSolveDeposition> GetSolveSequence();
  std::unique_ptr<TConvergePondVolTonnageRaise> GetConvergePondRaise(double InitElev,
                                                                     std::function<void()> DisposeRaiseFill);
  std::unique_ptr<TConvergePondVolTonnageSeq> GetConvergePondSeq(double InitElev, double InitialTonnage,
                                                                   TDepositionSequence* Sequence);
  // The run's procedure that readies the active ponds and the triangle
  // values for drawing (UI thread).
  void UpdateGL();
  // The arrays from the surface as the run starts.
  void LoadArrays();
  // The run's barrier marks off the surface's engine, which the run then
  // lets go.
  void ReleaseArrays();
  // The run's marks and triangle lists back to the arrays' room.
  void GiveRunRoom();
  // Flag 8 off the triangles the ponds flagged.
  void ClearPondFlags();
  // Each vector fill of the raise reports the terrain's rise at its
  // discharge point over the raise (its elevation there now less that at
  // the raise's start, on the triangle there; 0 off the terrain), and the
  // raise's fill heights follow: a vector that laid nothing reports what
  // the others laid there, one set back below the deposit what it laid.
  // Once the raise is written back, its lift elevations still set.
  void SetTerrainRises(TRaiseFill& Raise);
  // Node's elevation when the raise began.
  double RaiseStartElevation(const TNode3D& Node) const;
  // RaiseSurfaceChange for the raise being filled, once its elevations are
  // written back: on the arrays from the nodes the raise wrote (their rises
  // and shares of the plan area, no triangle read), or on the objects.
  double RaiseSurfaceChangeNow();
  double FRaiseCheckSeconds = 0;
  // The terrain back to where the raise began.
  void RestoreRaiseStart();
  // A raise the results hold but the result file did not take: out of the
  // results, its ponds freed, the terrain back to where it began.
  void DropRaise(TRaiseFill* Raise);
  // The front's triangles let go (ElementsFront; on the arrays they have
  // joined the raise's already).
  void ClearFront();
  // The raise's triangles let go.
  void ClearRaise();
  // The arrays' barriers: the boundary strings' and the vector lists'.
  void SetArrayBarriers();
};
