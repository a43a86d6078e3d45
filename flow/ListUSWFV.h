// The cells and nodes of one flow model.
//
// TListUSWElementFV makes one cell per terrain triangle with the friction law
// found at the triangle's centroid, owns the faces, keeps the set of active
// cells and runs the stages of a time step as parallel loops over the active
// cells, faces and nodes; after every step it finds the stable time step of
// the next one and grows the active set around the water. Cells live only
// during a run.
//
// TListUSWNodeFV keeps one flow node per node of the terrain, in the
// surface's node order, with the set of active nodes; it sets initial
// depths and velocities, answers the whole-model queries, writes and reads
// the node block of a result record, and shows the node results as eight
// extra columns of the surface's node grid.
//
// Entry k of the node list belongs to node k of the surface's node list and
// cell k to triangle k of its triangle list. Every per-step loop writes only
// the item of its own index and reads what an earlier, finished loop wrote,
// so a step gives the same states whatever the number of threads. The
// active sets grow only between the loops, on the calling thread.
//
// A run (Initialise to Finalise) steps over flat arrays of the cells',
// faces' and nodes' hot data (flow/FlowArrays.h), filled by Initialise; the
// per-object stage operations below give the same numbers and stay for
// single cells and faces. The states of a run reach the objects when
// something reads them: the lists' own queries and the node list's readers
// (results, records, maxima, elevations, the grid) fetch them, Finalise
// writes them, and a caller that reads cells or nodes directly between
// steps calls WriteBack first. Node states set through the node list
// between steps (the grid, initial conditions, results read) are taken
// into the run at the next step. Boundaries are laid on the faces before
// Initialise.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/DataFormat.h"
#include "core/GenericList.h"
#include "core/IList.h"
#include "core/VeskInterfacedList.h"
#include "flow/FVEdge.h"
#include "flow/FlowArena.h"
#include "flow/FlowArrays.h"
#include "flow/USWElement.h"
#include "flow/Unsteady.h"
#include "surface/Surface3D.h"

class TFileVerify;
class TListElementSurface;
class TListNode3D;

// The friction law at a plan point.
using TFrictionFunction = std::function<ISf2DPtr(const TCoOrd&)>;

class TListUSWNodeFV;

class TListUSWElementFV : public TObjectList<TUSWElementFV> {
 public:
  // The list always owns its cells: they are made one after another in
  // storage of its own (AOwnsObjects is taken for the list's kind and
  // changes nothing).
  TListUSWElementFV(bool AOwnsObjects, TListUSWNodeFV* AUNode);
  ~TListUSWElementFV() override;

  // One cell per triangle of Elements, with the law Friction gives at the
  // triangle's centroid; the scheme of the run.
  void DataInitialise(IUnsteadyU2DPtr UnsteadyU2D, const TFrictionFunction& Friction, const TListElementSurface& Elements);
  // Every cell set up against its triangle, in list order; the faces they
  // make go to Edges.
  void InitialiseEdges(const TListUSWNodeFV& UNodes, const ISurface3D& Surface);
  // Start depths, integrators, the arrays of the run, the seed of the active
  // set (every wet cell and every cell with a boundary on a face, with their
  // neighbours) and the time step the seeded cells allow. Raises EVesk for a
  // scheme other than Euler, midpoint and third order, and for a node or
  // cell whose state TUSW::Storable refuses (named in the message).
  void Initialise();
  // The states of the steps since the last write into the cells and nodes
  // (with each active cell's hInit and signal speed).
  void WriteBack() const;
  // The depth of cell k (list position) now, without writing anything back.
  float Depth(int k) const;
  // All cells, active or not: h times area in Single per cell, added in
  // Double.
  double Volume() const;
  void SetHInit();
  // One step of Dt; the boundaries apply at Time (the middle of the step).
  // A step that leaves a state no model can hold (TUSW::Storable: not a
  // number, infinite, or a depth or discharge past its limit) stops at
  // once: the cells and nodes go back to where the step began, and EVesk
  // names the time and the triangle.
  void Run(double Dt, double Time);
  // The largest |h - hInit| over the active cells.
  float DeltaMax() const;
  bool BoundaryDelta() const { return Edges.BoundaryDelta(); }
  // End of a run: the active set emptied, the faces freed, every cell
  // cleared.
  void Finalise();
  // Every cell freed; no scheme.
  void DataFinalise();
  // Active emptied, every cell's state zero.
  void Reset();
  // For files after 1.26 the face list's stored data; nothing for older
  // files. Cells are never stored.
  void StreamData(TModeRW Action, const TFileVerify& FileVerify, TStream& Stream);

  int ActiveCount() const { return static_cast<int>(Active.size()); }
  // The smallest time step of the active cells (stored in Single), then the
  // active set grows around every cell first found wet or with a boundary.
  // Without any limit: 1e-5.
  void SetTimeDelta();

  // The stages' cell loops over the objects, in parallel over the active
  // cells (a run steps over its arrays instead).
  void SetDeltaU();
  void SetDeltaULim();
  // Each active cell's drain share for the stage; whether any cell drains.
  bool SetDrain(int Iteration, double Dt);
  void Integrate(int Iteration, double Dt);

  std::vector<TUSWElementFV*> Active;
  TListEdgeFV Edges;
  float TimeDelta = 0;
  // The cell (list position) that gave TimeDelta; -1 when none did.
  int32_t TimeDeltaCell = -1;
  IUnsteadyU2DPtr Unsteady;

 private:
  friend class TListUSWNodeFV;

  // Cell k (list position) and its faces and nodes join the active sets.
  void AddActive(int32_t k);
  void AddActiveEdgeElements(int32_t k);
  // Sorts what AddActive appended to the active sets since their sizes were
  // Cells, Faces and Nodes into list order, which is the order of the
  // arrays (and of the cells and faces in memory), so that the loops read
  // them as streams. Within a step no result depends on the order of an
  // active set.
  void SortActive(size_t Cells, size_t Faces, size_t Nodes);
  void WriteBackNodes() const;
  // Raises EVesk for the first node, then cell, of the run's arrays whose
  // state TUSW::Storable refuses.
  void CheckStartStates() const;

  TListUSWNodeFV* UNode;
  TFlowArena<TUSWElementFV> FCells;
  TFlowArrays FArrays;
  // The arrays hold states the cells or nodes have not been given yet.
  mutable bool FCellsBehind = false;
  mutable bool FNodesBehind = false;
  // Node states were set through the node list since the arrays took them.
  bool FNodesChanged = false;
  // Active cells that have not yet added their neighbours, in the order
  // they became active.
  std::vector<int32_t> FPending;
  // Per block of active cells, whether one drains.
  std::vector<uint8_t> FDrains;
};

class TListUSWNodeFV : public TIObjectList<TUSWNodeFV>, public IListGridExtend {
 public:
  explicit TListUSWNodeFV(bool AOwnsObjects = true);
  ~TListUSWNodeFV() override;

  const ISurface3DPtr& Surface() const { return FSurface; }
  // Stores the surface, then one fresh node per node of it.
  void SetSurface(ISurface3DPtr Value);
  int ValueIndex() const { return FValueIndex; }
  // Stores the index, then the initial depths from that value.
  void SetValueIndex(int Value);

  // Frees every entry; with a surface node list, Count fresh nodes.
  void UNodeCreate(int Count);
  // The count brought to the surface's node count.
  void Validate();
  // Each node's index, then its set-up over the cells and surface node k.
  void Initialise(const TListUSWElementFV& UElement, const ISurface3D& Surface);
  // Parallel over the active nodes.
  void SetU();
  void SetMaxValues();
  // Surface node Index of each active node shows the water surface:
  // z := Elev + max(h, 0).
  void SetActiveElevations();
  // Every node's state and maxima to zero.
  void InitialiseResults();
  // Every node's H0 := its depth: the depths a release is measured from.
  void SetDepthBase();
  void Finalise();
  // Active emptied, every state zero; the nodes' flags stay.
  void Reset();
  // The bed under each node whose surface node exists.
  void SetElev(const TListNode3D& Nodes);
  // The condition's depth and velocities on the nodes it applies to; with a
  // value index the base elevation under a given depth is kept in that
  // value of the surface node.
  void SetInitialCondition(const TInitialCondition& IC);
  // Depths from a value of the surface nodes (the base elevation under the
  // water): h := z - value; a node without the value becomes dry.
  void SetInitialDepth(int AValueIndex);
  float MaxFlowDepth() const;
  float MaxFlux() const;
  float AveVelocity() const;

  // Model data: from 1.26 the count and each node; older files hold no
  // nodes (fresh ones). Last the bed elevations from Nodes. Reading refuses
  // (EReadError) a node whose state or maxima TUSW::Storable refuses.
  void StreamData(TModeRW Action, const TListNode3D& Nodes, const TFileVerify& FileVerify, TStream& Stream);
  // The node block of a result record: the count of wet nodes, then each
  // one's position and results.
  void WriteResults(const TFileVerify& FileVerify, TStream& Stream);
  // Every node to zero, then the stored wet nodes (ParseResults, then
  // ApplyResults).
  void ReadResults(const TFileVerify& FileVerify, TStream& Stream);

  // One node of a result record.
  struct TStoredResult {
    int32_t Node;
    TU2D U;
    TTimeU2D MaxDepth, MaxVel;
  };
  using TStoredResults = std::vector<TStoredResult>;
  // The node block of a result record, read and checked; no node changes.
  // Raises EReadError for a count the rest of the data cannot hold, a node
  // outside the list or given twice, a depth that is not above 0 (only wet
  // nodes are stored), and a state or maximum TUSW::Storable refuses.
  TStoredResults ParseResults(const TFileVerify& FileVerify, TStream& Stream) const;
  // Every node to zero, then the stored ones.
  void ApplyResults(const TStoredResults& Results);

  int ActiveCount() const { return static_cast<int>(Active.size()); }
  void AddActive(TUSWNodeFV& Node);

  // --- The grid extension of the surface's node list

  void Add() override;
  bool Insert(int Index) override;
  bool InsertRecord(int Index) override { return Insert(Index - 1); }
  void Delete(int64_t Index) override;
  void Move(int64_t CurIndex, int64_t NewIndex) override;
  void SetItemIndex(int Index, int ItemIndex) override;
  void SortIndex() override;
  void RemoveAll(const TIndexValid& Valid) override;
  int GetCount() const override { return Count(); }
  bool HasData() const override { return Count() > 0; }
  TObject* GetObject() override { return this; }
  QString Descriptor() const override { return QStringLiteral("Node Flow Data"); }
  bool Supports(TDataListFunction) const override { return false; }
  int FieldCount() const override { return 8; }
  QStringList DataHeadings() const override;
  QString GetDataHeading(int Index) const override;
  QString DataToString(int RecordNumber, int DataIndex) override;
  QString DataString(int Index) override;
  // Depth (never below 0; the discharges keep the velocity), X velocity or
  // Y velocity of record RecordNumber; the other columns are read only.
  void StringToData(int RecordNumber, int DataIndex, const QString& Text) override;
  bool MonitorDataChanged() const override { return true; }
  bool GetGridDataActive() const override { return FDataActive; }
  void SetGridDataActive(bool Value) override { FDataActive = Value; }

  std::vector<TUSWNodeFV*> Active;

 private:
  friend class TListUSWElementFV;

  TListNode3D* SurfaceNodes() const;
  // Before the node states are read: the states of a run's steps into the
  // nodes.
  void FetchStates() const;
  // After node states were set: the run takes them at its next step.
  void StatesChanged();

  // The cell list whose run holds the node states (nullptr when none).
  TListUSWElementFV* FRun = nullptr;

  std::unique_ptr<TDoubleFormat> DataFormat;
  bool FDataActive = false;
  ISurface3DPtr FSurface;
  int FValueIndex = -1;
};
