#include "flow/FVSW.h"

#include <QTime>
#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "flow/FileResultNM.h"

namespace FVSW {

// The cells' time step when none of them has a limit (nothing active, or
// no wet cell near the active ones).
constexpr float NoLimit = 1e-5f;
// The shortest iteration the loop takes while no record is due sooner.
constexpr float ShortestIteration = 0.01f;

// Water surfaces of surface nodes, taken between two steps.
struct TSurfaceCopy {
  std::vector<int> Nodes;
  std::vector<double> z;
};

void ApplyCopy(const TSurfaceCopy& Copy, TListNode3D* Nodes) {
  if (!Nodes) return;
  for (size_t i = 0; i < Copy.Nodes.size(); ++i)
    if (Copy.Nodes[i] >= 0 && Copy.Nodes[i] < Nodes->Count()) Nodes->GetNode(Copy.Nodes[i])->CoOrd.z = Copy.z[i];
}

}  // namespace FVSW

TFVSW::TFVSW(TFileVerify* AFileVerify, TArraySurface* Surfaces, TGetProjectionParams ProjectionParams)
    : TNumericalMethodDynamic(AFileVerify) {
  ModelData = TModelDataSWFV::Create(Surfaces, std::move(ProjectionParams));
  SetRunControl(std::make_shared<TNMRunControlMaxTime>(this));
  const TListNode3D* nodes = ModelData->Nodes();
  ModelData->UNode.UNodeCreate(nodes ? nodes->Count() : 0);
}

TFVSW::~TFVSW() {
  // The controls refer to the model.
  SetRunControl(nullptr);
}

TFileResultNM* TFVSW::ResultFileNM() const { return static_cast<TFileResultNM*>(ResultFile()); }

std::unique_ptr<TFileResult> TFVSW::CreateResultFile() { return TFileResult::Create<TFileResultNM>(this); }

const TFileVerify& TFVSW::Verifier() const { return FileVerify ? *FileVerify : *FileVerifier; }

void TFVSW::Run() {
  if (!GetRunControl()) throw EVesk(QStringLiteral("The model has no run control."));
  TModelDataSWFV& data = *ModelData;
  const ISurfacePtr surface = data.Surface();
  if (!surface || !surface->HasElements())
    throw EVesk(QStringLiteral("The flow model has no surface with triangles to run on."));
  TListUSWElementFV& cells = data.UElement;
  TListUSWNodeFV& nodes = data.UNode;
  const TFrictionFunction friction = data.FrictionFunction();
  surface->SetDataIndex();
  nodes.Validate();
  FLocationCells.clear();
  try {
    cells.DataInitialise(data.Unsteady, friction, *surface->GetElements());
    nodes.Initialise(cells, *surface);
    cells.InitialiseEdges(nodes, *surface);
    data.InitialiseBoundaries(cells.Edges);
    cells.Initialise();
    VolInit = cells.Volume();
    StartTime = QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
    try {
      TNumericalMethodDynamic::Run();
    } catch (...) {
      FinalUpdateUI();
      cells.Finalise();
      nodes.Finalise();
      throw;
    }
    FinalUpdateUI();
    cells.Finalise();
    nodes.Finalise();
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    cells.DataFinalise();
    FLocationCells.clear();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
  cells.DataFinalise();
  FLocationCells.clear();
}

float TFVSW::TimeStep() {
  const float limit = ModelData->UElement.TimeDelta;
  float dt = std::max(limit, FVSW::ShortestIteration);
  // A time write interval: the step ends on its next multiple, so records
  // lie at 0, T, 2T... The model time is a Double: so is the distance.
  const TInterval& interval = ResultFile()->Interval;
  if (interval.IntervalType == TInterval::Time && interval.TimeWriteInterval > 0) {
    const double T = interval.TimeWriteInterval, ratio = GetTime() / T;
    double left = (1 - (ratio - std::floor(ratio))) * T;
    // A time that rounding left a hair short of a multiple is on it.
    if (left <= 1e-5) left += T;
    if (left < dt) dt = static_cast<float>(left);
  }
  return dt;
}

void TFVSW::Step(double DeltaT) {
  TListUSWElementFV& cells = ModelData->UElement;
  TListUSWNodeFV& nodes = ModelData->UNode;
  cells.SetHInit();
  // The cells' limit holds for the step after the last one: an iteration
  // longer than it is taken in several steps.
  double done = 0;
  try {
    while (done < DeltaT) {
      double dt = DeltaT - done;
      const float limit = cells.TimeDelta;
      if (cells.ActiveCount() > 0 && limit != FVSW::NoLimit) {
        // A step too short to move the model's time on (or none at all)
        // would never end the iteration.
        const double now = GetTime() + done;
        if (!(limit > 0) || !(now + limit > now))
          throw EVesk(QStringLiteral("The flow run stops at %1 s: the stable time step of triangle %2 is %3 s, too "
                                     "short to go on.")
                          .arg(now, 0, 'g', 9)
                          .arg(cells.TimeDeltaCell + 1)
                          .arg(static_cast<double>(limit)));
        // Within a millionth of the limit the rest is taken at once.
        if (dt > limit * (1 + 1e-6)) dt = limit;
      }
      cells.Run(dt, GetTime() + done + dt * 0.5);
      nodes.SetMaxValues();
      done += dt;
    }
  } catch (...) {
    // The model keeps the state of its last good step, and that step's
    // time.
    FTime.store(GetTime() + done);
    throw;
  }
  DoUpdateUI();
}

bool TFVSW::RunComplete() {
  DoUpdateUI();
  const INMRunControlPtr answer = ShowRunCompleteDialog(GetRunControl(), this);
  if (!answer) return true;
  SetRunControl(answer);
  return false;
}

void TFVSW::DoUpdateUI() {
  if (!UpdateUI) return;
  const int every = std::max(1, IterationUpdate());
  if (GetIteration() % every != 0) return;
  if (FRefresh->Rendering.exchange(true)) return;
  // Taken between two steps: the nodes are not being written now.
  auto copy = std::make_shared<FVSW::TSurfaceCopy>();
  const TListUSWNodeFV& nodes = ModelData->UNode;
  copy->Nodes.reserve(nodes.Active.size());
  copy->z.reserve(nodes.Active.size());
  for (const TUSWNodeFV* node : nodes.Active) {
    copy->Nodes.push_back(node->Index);
    copy->z.push_back(static_cast<float>(node->Elev + std::max(node->h(), 0.0f)));
  }
  const INMRunControlPtr control = GetRunControl();
  const int progress = control ? control->Progress() : 0;
  const std::shared_ptr<TRefresh> refresh = FRefresh;
  const uint64_t generation = refresh->Generation.load();
  const ISurfacePtr surface = ModelData->Surface();
  const IUpdateUIPtr ui = UpdateUI;
  Platform().Queue([refresh, generation, surface, ui, copy, progress] {
    // A copy older than the last whole water surface is not shown.
    if (refresh->Generation.load() == generation) {
      if (surface) FVSW::ApplyCopy(*copy, surface->GetNodes());
      ui->SetProgress(progress);
      ui->Render();
    }
    refresh->Rendering.store(false);
  });
}

void TFVSW::FinalUpdateUI() {
  Platform().Synchronize([this] {
    ++FRefresh->Generation;
    SetNodeElevations();
    if (UpdateUI) {
      const INMRunControlPtr control = GetRunControl();
      UpdateUI->SetProgress(control ? control->Progress() : 0);
      UpdateUI->Render();
    }
  });
}

void TFVSW::SetNodeElevations() {
  TListNode3D* surfaceNodes = ModelData->Nodes();
  if (!surfaceNodes) return;
  TListUSWNodeFV& nodes = ModelData->UNode;
  const int count = std::min(nodes.Count(), surfaceNodes->Count());
  ParallelFor(0, count, [&](int64_t k) {
    const TUSWNodeFV& node = *nodes.Items(static_cast<int>(k));
    surfaceNodes->GetNode(static_cast<int>(k))->CoOrd.z = static_cast<float>(node.Elev + std::max(node.h(), 0.0f));
  });
}

void TFVSW::StreamResults(TModeRW Action, TStream& Stream) {
  TModelDataSWFV& data = *ModelData;
  if (Action == rwWrite) {
    TNumericalMethodDynamic::StreamResults(rwWrite, Stream);
    data.UNode.WriteResults(Verifier(), Stream);
  } else if (Action == rwRead) {
    // The whole record is read and checked before the model changes: a
    // damaged record leaves the state shown as it was.
    const int32_t iteration = Stream.ReadAs<int32_t>();
    const float time = Stream.ReadAs<float>();
    if (!std::isfinite(time))
      throw EReadError(
          QStringLiteral("The flow result is damaged: its time %1 is not a finite number.").arg(static_cast<double>(time)));
    const TListUSWNodeFV::TStoredResults results = data.UNode.ParseResults(Verifier(), Stream);
    if (Stream.BytesLeft() != 0)
      throw EReadError(QStringLiteral("The flow result is damaged: %1 bytes follow the last of its %2 node entries.")
                           .arg(Stream.BytesLeft())
                           .arg(results.size()));
    data.UNode.Reset();
    data.UElement.Reset();
    FIteration.store(iteration);
    FTime.store(time);
    data.UNode.ApplyResults(results);
    SetNodeElevations();
  }
}

void TFVSW::StreamData(TModeRW Action, TStream& Stream, const IUpdateUIPtr& AUpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  TNumericalMethodDynamic::StreamData(Action, Stream, AUpdateUI);
  TFileVerify& verify = FileVerify ? *FileVerify : *FileVerifier;
  ModelData->StreamData(Action, verify, Stream, AUpdateUI);
}

void TFVSW::ReadRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& AUpdateUI) {
  TNumericalMethodDynamic::ReadRunSettings(Version, Stream, AUpdateUI);
  IterationAuditUpdate = Stream.ReadAs<int32_t>();
}

void TFVSW::WriteRunSettings(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& AUpdateUI) {
  TNumericalMethodDynamic::WriteRunSettings(Version, Stream, AUpdateUI);
  Stream.WriteValue(IterationAuditUpdate);
}

bool TFVSW::GetLocationWet(const TCoOrd& CoOrd) {
  TListUSWElementFV& cells = ModelData->UElement;
  TListElementSurface* triangles = Elements();
  if (cells.Count() == 0 || !triangles) return false;
  int cell = -1;
  const auto known = std::find_if(FLocationCells.begin(), FLocationCells.end(), [&](const auto& Entry) {
    return Entry.first.x == CoOrd.x && Entry.first.y == CoOrd.y;
  });
  if (known != FLocationCells.end()) {
    cell = known->second;
  } else {
    const TElementSurface* triangle = triangles->GetElementCoOrd(CoOrd);
    cell = triangle ? triangle->DataIndex() : -1;
    FLocationCells.emplace_back(CoOrd, cell);
  }
  return cell >= 0 && cell < cells.Count() && cells.Depth(cell) > 0;
}

double TFVSW::ReleaseVolume() {
  const ISurfacePtr surface = ModelData->Surface();
  if (!surface) return 0;
  surface->SetDataIndex();
  const TListUSWNodeFV& nodes = ModelData->UNode;
  const TListElementSurface& triangles = *surface->GetElements();
  double volume = 0;
  for (int t = 0; t < triangles.Count(); ++t) {
    const TElementSurface& triangle = *triangles.GetElement(t);
    double change = 0;
    bool complete = true;
    for (int k = 0; k < 3; ++k) {
      const TNode3D* node = triangle.Node(k);
      const int index = node ? node->DataIndex() : -1;
      if (index < 0 || index >= nodes.Count()) {
        complete = false;
        break;
      }
      change += nodes.Items(index)->DeltaH();
    }
    change /= 3;
    if (complete && change < 0) volume += -change * triangle.Area2D();
  }
  return volume;
}

void TFVSW::SetInitialCondition(const TInitialCondition& IC) {
  ModelData->UNode.SetInitialCondition(IC);
  if (const ISurfacePtr surface = ModelData->Surface()) surface->glSetData();
}
