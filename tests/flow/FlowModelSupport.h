// Small flow models for the tests: a TIN of hand-made surface nodes and
// triangles, and the set-up, stepping and tear-down a flow run performs over
// the cell and node lists.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "flow/ListUSWFV.h"
#include "flow/Sf2D.h"
#include "flow/Unsteady.h"
#include "surface/Surface3D.h"

namespace FlowTest {

// Sets the version of the program's file checker for the scope.
class TVersionScope {
 public:
  explicit TVersionScope(TFileVersion Version) : FSaved(FileVerifier->Version) { FileVerifier->Version = Version; }
  ~TVersionScope() { FileVerifier->Version = FSaved; }
  TVersionScope(const TVersionScope&) = delete;
  TVersionScope& operator=(const TVersionScope&) = delete;

 private:
  TFileVersion FSaved;
};

inline QByteArray StreamBytes(TMemoryStream& Stream) {
  QByteArray bytes(static_cast<qsizetype>(Stream.Size()), '\0');
  Stream.SetPosition(0);
  Stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

inline TMemoryStream StreamOf(const QByteArray& Hex) {
  const QByteArray bytes = QByteArray::fromHex(Hex);
  return TMemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

using TBed = std::function<double(double x, double y)>;

// Columns x Rows squares of side Size from (X0, Y0), each cut by its rising
// diagonal into two anticlockwise triangles; the bed elevation is Bed(x, y).
inline std::shared_ptr<TSurface3DTin> GridSurface(int Columns, int Rows, double Size, const TBed& Bed,
                                                  double X0 = 0, double Y0 = 0) {
  auto surface = std::make_shared<TSurface3DTin>();
  for (int j = 0; j <= Rows; ++j)
    for (int i = 0; i <= Columns; ++i) {
      const double x = X0 + i * Size, y = Y0 + j * Size;
      surface->Nodes()->AddData({x, y, Bed(x, y)});
    }
  const auto at = [&](int i, int j) { return surface->Nodes()->GetNode(j * (Columns + 1) + i); };
  for (int j = 0; j < Rows; ++j)
    for (int i = 0; i < Columns; ++i) {
      surface->Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      surface->Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  surface->SetDataIndex();
  return surface;
}

// Columns x Rows rectangles of SizeX by SizeY from (0, 0), each cut by a
// diagonal into two anticlockwise triangles; with Chequered the diagonals
// rise and fall by turns, as a TIN of surveyed points has them.
inline std::shared_ptr<TSurface3DTin> RectangleSurface(int Columns, int Rows, double SizeX, double SizeY, const TBed& Bed,
                                                       bool Chequered) {
  auto surface = std::make_shared<TSurface3DTin>();
  for (int j = 0; j <= Rows; ++j)
    for (int i = 0; i <= Columns; ++i) {
      const double x = i * SizeX, y = j * SizeY;
      surface->Nodes()->AddData({x, y, Bed(x, y)});
    }
  const auto at = [&](int i, int j) { return surface->Nodes()->GetNode(j * (Columns + 1) + i); };
  for (int j = 0; j < Rows; ++j)
    for (int i = 0; i < Columns; ++i)
      if (!Chequered || (i + j) % 2 == 0) {
        surface->Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        surface->Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      } else {
        surface->Elements()->Add(at(i, j), at(i + 1, j), at(i, j + 1));
        surface->Elements()->Add(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      }
  surface->SetDataIndex();
  return surface;
}

inline TBed FlatBed(double z = 0) {
  return [z](double, double) { return z; };
}

// Manning's law without roughness: no friction.
inline ISf2DPtr NoFriction() {
  auto law = std::make_shared<TSf2DManning>();
  law->n = 0;
  return law;
}

// One flow model over a surface: the lists, the run's set-up and its steps
// (each at most as long as the cells allow).
class TFlowModel {
 public:
  explicit TFlowModel(std::shared_ptr<TSurface3DTin> ASurface, IUnsteadyU2DPtr AScheme = std::make_shared<TSWUnsteadyEuler>(),
                      ISf2DPtr AFriction = NoFriction())
      : Surface(std::move(ASurface)), Scheme(std::move(AScheme)), Friction(std::move(AFriction)) {
    Nodes.SetSurface(Surface);
  }
  ~TFlowModel() { Stop(); }
  TFlowModel(const TFlowModel&) = delete;
  TFlowModel& operator=(const TFlowModel&) = delete;

  // The state of every node from its plan position. The surface made by
  // GridSurface holds the bed; a flow surface holds the water surface (the
  // bed is z - h), so the depth is added to z.
  void SetNodes(const std::function<TU2D(double x, double y)>& State) {
    for (int k = 0; k < Nodes.Count(); ++k) {
      TCoOrd& p = Surface->Nodes()->GetNode(k)->CoOrd;
      const TU2D U = State(p.x, p.y);
      Nodes.Items(k)->SetU(U);
      p.z += std::max(0.0f, U.h);
    }
  }
  void SetDepths(const std::function<double(double x, double y)>& Depth) {
    SetNodes([&](double x, double y) { return TU2D{static_cast<float>(std::max(0.0, Depth(x, y))), 0, 0}; });
  }

  // Cells, nodes, faces, boundaries (Boundaries, when given, lays boundary
  // lists onto the faces), seed of the active set.
  void Start(const std::function<void(TListEdgeFV&)>& Boundaries = nullptr) {
    Surface->SetDataIndex();
    const ISf2DPtr law = Friction;
    Cells.DataInitialise(Scheme, [law](const TCoOrd&) { return law; }, *Surface->Elements());
    Nodes.Initialise(Cells, *Surface);
    Cells.InitialiseEdges(Nodes, *Surface);
    if (Boundaries) Boundaries(Cells.Edges);
    Cells.Initialise();
    Started = true;
  }
  // One step; the cells and nodes are given its states (the tests read
  // them).
  void Step(double Dt) {
    Cells.SetHInit();
    Cells.Run(Dt, Time + Dt * 0.5);
    Cells.WriteBack();
    Nodes.SetMaxValues();
    Time += Dt;
    ++Steps;
  }
  // Steps of the cells' limit until time End; Check, when given, after each.
  void RunTo(double End, const std::function<void()>& Check = nullptr) {
    while (Time < End - 1e-9) {
      Step(std::min<double>(Cells.TimeDelta, End - Time));
      if (Check) Check();
    }
  }
  void Stop() {
    if (!Started) return;
    Cells.Finalise();
    Nodes.Finalise();
    Cells.DataFinalise();
    Started = false;
  }

  TUSWElementFV& Cell(int Index) { return *Cells.Items(Index); }
  double Volume() const { return Cells.Volume(); }
  // The greatest speed of any cell, and whether every cell's state is a
  // finite number.
  float HighestSpeed() const {
    float highest = 0;
    for (const TUSWElementFV* cell : Cells) highest = std::max(highest, cell->U().Velocity());
    return highest;
  }
  bool AllFinite() const {
    for (const TUSWElementFV* cell : Cells)
      if (!std::isfinite(cell->h()) || !std::isfinite(cell->uh()) || !std::isfinite(cell->vh())) return false;
    return true;
  }
  // The lowest depth of any cell.
  float LowestDepth() const {
    float lowest = INFINITY;
    for (const TUSWElementFV* cell : Cells) lowest = std::min(lowest, cell->h());
    return lowest;
  }

  std::shared_ptr<TSurface3DTin> Surface;
  IUnsteadyU2DPtr Scheme;
  ISf2DPtr Friction;
  TListUSWNodeFV Nodes;
  TListUSWElementFV Cells{true, &Nodes};
  double Time = 0;
  int Steps = 0;
  bool Started = false;
};

}  // namespace FlowTest
