// One shallow-water flow model: the finite-volume model of the flow over
// the triangles of one terrain surface, with its model data, its run
// control and its result file. Run sets the cells, nodes and faces up from
// the surface, lays the boundaries onto the faces, and steps under the run
// framework's loop until the run control or the user ends it; then the
// surface shows the water the run ended with, and the cells go.
//
// A run executes on one worker task. Every IterationUpdate iterations the
// worker copies the water surface of the active nodes between two steps and
// hands the copy to the UI thread, which shows it; the worker never waits
// for that, and a copy is not taken while the previous one is still being
// shown. At its end the run writes the water surface of every node on the
// UI thread (and waits): the next run reads its bed from there.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "flow/ModelDataSW.h"
#include "flow/NumericalMethod.h"

class TFileResultNM;

class TFVSW : public TNumericalMethodDynamic {
 public:
  // The model over the document's surfaces (the first one selected), with a
  // maximum-time control of 600 s and one flow node per node of the
  // surface. Make it with TNumericalMethodDynamic::Create<TFVSW>(...).
  TFVSW(TFileVerify* AFileVerify, TArraySurface* Surfaces, TGetProjectionParams ProjectionParams);
  ~TFVSW() override;

  QString GetText() const override { return QStringLiteral("Finite Volume Shallow Water Model"); }
  // Set-up, the loop, the final water surface, tear-down (also after an
  // error). Raises EVesk without a surface with triangles.
  void Run() override;
  // The method's stream (result-file settings, run settings), then the
  // model data.
  void StreamData(TModeRW Action, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // One record: Int32 iteration, Single time, the node block. Reading takes
  // the rest of Stream as the record and checks it whole before anything
  // changes (EReadError for a time that is not a number, a damaged node
  // block, or bytes after it); then every state is zeroed, the record's
  // taken, and the water surface shown.
  void StreamResults(TModeRW Action, TStream& Stream) override;

  bool GetBoundaryDelta() override { return ModelData->UElement.BoundaryDelta(); }
  float GetDeltaMax() override { return ModelData->UElement.DeltaMax(); }
  // The cell whose triangle holds the plan point is wet; False outside a
  // run and off the surface.
  bool GetLocationWet(const TCoOrd& CoOrd) override;

  // The water surface of every node on the surface: z := Elev + max(h, 0)
  // (in Single).
  void SetNodeElevations();
  // The volume that left the initially wet area: over the triangles whose
  // nodes' mean depth change is negative, its size times the plan area.
  double ReleaseVolume();
  float MaxFlowDepth() const { return ModelData->UNode.MaxFlowDepth(); }
  float MaxFlux() const { return ModelData->UNode.MaxFlux(); }
  // The average velocity of the wet nodes.
  float MaxVelocity() const { return ModelData->UNode.AveVelocity(); }
  // The condition onto the nodes; the surface then redraws.
  void SetInitialCondition(const TInitialCondition& IC);
  void DeleteSurface(const ISurfacePtr& Surface) { ModelData->DeleteSurface(Surface); }
  void DeleteValue(const ISurfacePtr& Surface, int Index) { ModelData->DeleteValue(Surface, Index); }
  IListGridExtend* ListGrid() { return &ModelData->UNode; }

  int ElementActiveCount() const { return ModelData->UElement.ActiveCount(); }
  TListElementSurface* Elements() const { return ModelData->Elements(); }
  TListNodeSurface* Nodes() const { return ModelData->Nodes(); }
  bool GridDataActive() const { return ModelData->UNode.GetGridDataActive(); }
  void SetGridDataActive(bool Value) { ModelData->UNode.SetGridDataActive(Value); }
  int ValueIndex() const { return ModelData->ValueIndex(); }
  void SetValueIndex(int Value) { ModelData->SetValueIndex(Value); }
  // A refresh is being shown.
  bool Rendering() const { return FRefresh->Rendering.load(); }
  TFileResultNM* ResultFileNM() const;

  // Stored with the run settings; nothing else uses it.
  int32_t IterationAuditUpdate = 0;
  // The time of day at which the last run started (fraction of a day).
  double StartTime = 0;
  // The cells' volume when the last run started.
  double VolInit = 0;
  std::shared_ptr<TModelDataSWFV> ModelData;

 protected:
  void ReadRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  void WriteRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  std::unique_ptr<TFileResult> CreateResultFile() override;
  // The cells' stable step, at least 0.01 s, but never past the next time
  // of a time write interval.
  float TimeStep() override;
  // The refresh, then the "Model Run" question on the UI thread: True to
  // finalise, False to resume under the control it answers.
  bool RunComplete() override;
  // The iteration in sub-steps, each within the cells' stable step (an
  // iteration of 0.01 s over cells that allow less takes several).
  void Step(double DeltaT) override;

 private:
  // What the worker and the UI thread share for the refresh.
  struct TRefresh {
    std::atomic<bool> Rendering{false};
    // Raised by every write of the whole water surface: a copy taken
    // before it is not shown.
    std::atomic<uint64_t> Generation{0};
  };

  // The refresh when Iteration is a multiple of IterationUpdate and none is
  // being shown.
  void DoUpdateUI();
  // At the end of a run, on the UI thread: every node's water surface, the
  // progress and a redraw.
  void FinalUpdateUI();
  const TFileVerify& Verifier() const;

  std::shared_ptr<TRefresh> FRefresh = std::make_shared<TRefresh>();
  // Cells of the location control's points, found once per run (-1: none).
  std::vector<std::pair<TCoOrd, int>> FLocationCells;
};
