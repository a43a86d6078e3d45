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
  // Start depths, integrators, the seed of the active set (every wet cell
  // and every cell with a boundary on a face, with their neighbours) and the
  // time step the seeded cells allow.
  void Initialise();
  // All cells, active or not: h times area in Single per cell, added in
  // Double.
  double Volume() const;
  void SetHInit();
  // One step of Dt; the boundaries apply at Time (the middle of the step).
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

  // The stages' cell loops, in parallel over the active cells.
  void SetDeltaU();
  void SetDeltaULim();
  // Each active cell's drain share for the stage; whether any cell drains.
  bool SetDrain(int Iteration, double Dt);
  void Integrate(int Iteration, double Dt);

  std::vector<TUSWElementFV*> Active;
  TListEdgeFV Edges;
  float TimeDelta = 0;
  IUnsteadyU2DPtr Unsteady;

 private:
  void AddActive(TUSWElementFV& Cell);
  void AddActiveEdgeElements(TUSWElementFV& Cell);
  // The smallest limit of the first Count active cells; +infinity without
  // any.
  float SmallestTimeDelta(size_t Count);

  // Sorts what AddActive appended to the three active arrays since their
  // sizes were Cells, Faces and Nodes, into the memory order of the items
  // (the order in which they were made), so that the loops read them as
  // streams. Within a step no result depends on the order of an active
  // array.
  void SortActive(size_t Cells, size_t Faces, size_t Nodes);

  TListUSWNodeFV* UNode;
  TFlowArena<TUSWElementFV> FCells;
  // Active cells that have not yet added their neighbours, in the order
  // they became active.
  std::vector<TUSWElementFV*> FPending;
  // The limits of the active cells, filled in parallel.
  std::vector<float> FLimits;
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
  // nodes (fresh ones). Last the bed elevations from Nodes.
  void StreamData(TModeRW Action, const TListNode3D& Nodes, const TFileVerify& FileVerify, TStream& Stream);
  // The node block of a result record: the count of wet nodes, then each
  // one's position and results.
  void WriteResults(const TFileVerify& FileVerify, TStream& Stream);
  // Every node to zero, then the stored wet nodes.
  void ReadResults(const TFileVerify& FileVerify, TStream& Stream);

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
  TListNode3D* SurfaceNodes() const;

  std::unique_ptr<TDoubleFormat> DataFormat;
  bool FDataActive = false;
  ISurface3DPtr FSurface;
  int FValueIndex = -1;
};
