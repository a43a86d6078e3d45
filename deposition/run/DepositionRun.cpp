#include "deposition/run/DepositionRun.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <span>
#include <unordered_set>
#include <utility>

#include "core/FileData.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "deposition/geometry/DepositionArrays.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/geometry/RunData.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/run/ConvergePondVolTonnage.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionSequence.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/ResultPondData.h"
#include "deposition/run/SolveCyclone.h"
#include "deposition/run/SolveDeposition.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/Element2D.h"
#include "deposition/run/TargetTonnage.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/SurfacePlaneVol.h"

namespace {

// Flags of the run's triangle lists.
constexpr int FlagFront = 0, FlagFrontData = 1, FlagRaise = 2, FlagRaiseData = 3, FlagRaised = 4,
              FlagRaisedData = 5, FlagAssessed = 6, FlagRender = 7, FlagPond = 8;
constexpr int RunFlagCount = 9;

void AddOnce(TListSurfaceElement& List, int Flag, TElementSurface* Element) {
  if (Element->GetFlagVal(Flag)) return;
  Element->SetFlagVal(Flag, true);
  List.Add(Element);
}

// The calling thread's processor time, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

TDepositionRun::TDepositionRun(TFileVerify* AFileVerify, IUpdateDepositionRunPtr AUpdate,
                               TFileResultVeskTD* AFileResult, TModelDataVeskTD* AModel)
    : FPondColours{0xFFFF00, 0x800000},
      FSurface(AModel->DepositionSurface()),
      FTargetTonnage(AModel->ListTonnage.get()),
      BarrierLines(AModel->BoundaryStrings.get()),
      DepositionLines(AModel->DepositionLines.get()),
      DepositionNodes(AModel->DepositionNodes.get()),
      DepositionPaths(AModel->DepositionPaths.get()),
      DepositionPond(AModel->DepositionPond()),
      ElementsAssessed(std::make_unique<TListSurfaceElement>()),
      ElementsFront(std::make_unique<TListFrontElement>()),
      ElementsRaise(std::make_unique<TListFrontElement>()),
      ElementsRaised(std::make_unique<TListFrontElement>()),
      ElementsRender(std::make_unique<TListSurfaceElement>()),
      FileResult(AFileResult),
      FileVerify(AFileVerify),
      Materials(AModel->Materials.get()),
      Model(AModel),
      RaiseElevs(AModel->RaiseElevs.get()),
      RunData(AModel->RunData()),
      Update(std::move(AUpdate)) {
  if (Update) Update->SetUpdateGL([this] { UpdateGL(); });
}

TDepositionRun::~TDepositionRun() {
  if (Update) Update->SetUpdateGL(nullptr);
  // Run finalises them itself (a pass over every triangle is not made twice).
  if (FSurface && ObjectFlags && !FlagsFinalised) Elements()->FinaliseFlags();
}

void TDepositionRun::LoadArrays() {
  RunEngine = nullptr;
  WrittenListed = false;
  RunArrays = nullptr;
  if (RunOnObjects) return;
  // The surface keeps its arrays and their engine from run to run: only
  // what changed since the last is read again. Kept arrays hold the same
  // nodes and triangles, so the engine needs only the elevations changed
  // since (a reset, an edit, a run over the objects); the last run took
  // its barriers off again.
  RunArrays = &FSurface->RunArrays();
  std::unique_ptr<TNodeRunArrays>& engine = FSurface->RunEngine;
  if (!RunArrays->Refresh(*Nodes(), *Elements()) || !engine) {
    engine.reset();
    engine = std::make_unique<TNodeRunArrays>(*RunArrays);
  } else {
    // The engine keeps its nodes in an order of its own, so each node's
    // elevation there is a read far from the last: a block of nodes is
    // compared without a branch (the reads all under way at once), and
    // only then are those that differ set, in node order.
    const std::vector<double>& z = RunArrays->Z;
    const int32_t count = RunArrays->NodeCount();
    for (int32_t first = 0; first < count; first += 64) {
      const int32_t block = std::min<int32_t>(64, count - first);
      uint64_t differ = 0;
      for (int32_t k = 0; k < block; ++k)
        differ |= static_cast<uint64_t>(engine->Z(first + k) != z[static_cast<std::size_t>(first + k)]) << k;
      for (; differ; differ &= differ - 1) {
        const int32_t n = first + std::countr_zero(differ);
        engine->SetElevation(n, z[static_cast<std::size_t>(n)]);
      }
    }
  }
  RunEngine = engine.get();
  // From here every change to the node objects goes through the arrays.
  WrittenNodes.clear();
  WrittenListed = true;
  // The marks and lists in the room the arrays keep from run to run.
  RunMarks = std::move(RunArrays->RunRoom.Marks);
  RaiseTriangles = std::move(RunArrays->RunRoom.Raise);
  RaisedPending = std::move(RunArrays->RunRoom.Pending);
  WriteScratch = std::move(RunArrays->RunRoom.Written);
  Lifted = std::move(RunArrays->RunRoom.Lifted);
  Lift = std::move(RunArrays->RunRoom.Lift);
  WriteValues = std::move(RunArrays->RunRoom.Values);
  WriteScratch.clear();
  WriteValues.clear();
  Lifted.clear();
  Lift.resize(static_cast<std::size_t>(RunArrays->NodeCount()));
  LiftBits.assign((static_cast<std::size_t>(RunArrays->NodeCount()) + 63) / 64, 0);
  ChangedBits.assign(LiftBits.size(), 0);
  ChangedCount = 0;
  AreaBits.assign((static_cast<std::size_t>(RunArrays->ListTriangleCount()) + 63) / 64, 0);
  RunMarks.assign(static_cast<std::size_t>(RunArrays->TriangleCount()), 0);
  // Room for a raise over the whole terrain from the start: grown during a
  // pass, the lists would be copied and faulted in again.
  RaiseTriangles.clear();
  RaisedPending.clear();
  RaisedWaiting = 0;
  RaisedMarked = 0;
  RaiseUnmarked = 0;
  RaiseTriangles.reserve(RunMarks.size());
  RaisedPending.reserve(RaisedListed());
  // And for a write back of every node.
  const auto nodes = static_cast<std::size_t>(RunArrays->NodeCount());
  WriteScratch.reserve(nodes);
  WriteValues.reserve(nodes);
  Lifted.reserve(nodes);
  // The arrays' elevations are the objects' just read, and the engine's:
  // those it was given (SetElevation) wait for a write back that finds the
  // objects holding them already.
  ArraysCurrent = true;
}

void TDepositionRun::GiveObjectFlags() {
  if (ObjectFlags) return;
  Elements()->InitialiseFlags(RunFlagCount, false);
  ObjectFlags = true;
}

void TDepositionRun::MarkRaisedObjects() {
  if (RaisedWaiting == 0 || !RunArrays) return;
  const auto mark = [this](std::size_t T) {
    RunMarks[T] |= 8;
    TElementSurface* element = RunArrays->TriangleObjects[T];
    element->SetFlagVal(FlagRaised, true);
    element->SetFlagVal(FlagRaisedData, true);
  };
  // Many (a raise over much of the terrain): in list order, which is the
  // order of the objects in memory, found by a walk of the marks; few: as
  // they were raised.
  if (RaisedWaiting > RaisedListed()) {
    for (std::size_t t = 0; t < RunMarks.size(); ++t)
      if ((RunMarks[t] & 12) == 4) mark(t);
  } else {
    for (const int32_t t : RaisedPending) mark(static_cast<std::size_t>(t));
  }
  RaisedPending.clear();
  RaisedWaiting = 0;
}

void TDepositionRun::ReleaseArrays() {
  if (RunEngine)
    for (const int32_t t : ArrayBarriers) RunEngine->SetBarrier(t, false);
  ArrayBarriers.clear();
  RaisedPending.clear();
  RaisedWaiting = 0;
  RunEngine = nullptr;
  GiveRunRoom();
  RunArrays = nullptr;
}

void TDepositionRun::GiveRunRoom() {
  // Nothing in them is read once the run lets go of the arrays.
  if (!RunArrays) return;
  TDepositionArrays::TRunRoom& room = RunArrays->RunRoom;
  room.Marks = std::move(RunMarks);
  room.Raise = std::move(RaiseTriangles);
  room.Pending = std::move(RaisedPending);
  room.Written = std::move(WriteScratch);
  room.Lifted = std::move(Lifted);
  room.Lift = std::move(Lift);
  room.Values = std::move(WriteValues);
  RunMarks.clear();
  RaiseTriangles.clear();
  RaisedPending.clear();
  RaisedWaiting = 0;
  WriteScratch.clear();
  Lifted.clear();
  Lift.clear();
  WriteValues.clear();
}

void TDepositionRun::ClearFront() {
  ElementsFront->Clear(FlagFront, FlagFrontData);
}

void TDepositionRun::ClearRaise() {
  ElementsRaise->Clear(FlagRaise, FlagRaiseData);
  // A raise over much of the terrain (its triangles in the wave's order,
  // far apart): the marks cleared in one pass in order. None to clear
  // while the list's triangles wait for theirs.
  if (RaiseUnmarked > 0) {
    RaiseUnmarked = 0;
  } else if (RaiseTriangles.size() > RunMarks.size() / 8) {
    for (uint8_t& mark : RunMarks) mark &= static_cast<uint8_t>(~2u);
  } else {
    for (const int32_t t : RaiseTriangles) RunMarks[static_cast<std::size_t>(t)] &= static_cast<uint8_t>(~2u);
  }
  RaiseTriangles.clear();
}

void TDepositionRun::WriteBack() {
  if (!RunEngine) {
    // The objects are written where they change: no list of them.
    WrittenListed = false;
    WrittenNodes.clear();
    return;
  }
  // The nodes written are listed whether or not the views ask for them:
  // the arrays' elevations follow the objects', and the raise notes what
  // it wrote.
  std::vector<int32_t>& written = Update && WrittenListed ? WrittenNodes : WriteScratch;
  const std::size_t from = written.size();
  WriteValues.clear();
  RunEngine->WriteBack(&written, &WriteValues);
  NoteWritten(std::span<const int32_t>(written).subspan(from), WriteValues);
  WriteScratch.clear();
  // Trials written again and again (a raise's target, a pond's volume)
  // name the same nodes: past one entry per node the list keeps each once,
  // and naming many of them it says no more than a look at every node.
  const std::size_t nodes = RunEngine->Arrays().Z.size();
  if (WrittenNodes.size() > nodes) {
    std::sort(WrittenNodes.begin(), WrittenNodes.end());
    WrittenNodes.erase(std::unique(WrittenNodes.begin(), WrittenNodes.end()), WrittenNodes.end());
    if (WrittenNodes.size() > nodes / 4) {
      WrittenListed = false;
      WrittenNodes.clear();
    }
  }
}

bool TDepositionRun::NoteWrittenWhole(std::span<const int32_t> Written, std::span<const double> Values) {
  // The raise's first write back, of every node in node order (the engine
  // writes most of the nodes in that order), with the elevations in
  // WriteValues: each node's elevation at the mark is the arrays' (Lift
  // takes their room whole) and its elevation now the written one (the
  // arrays take WriteValues' room); only whether each differs is worked
  // out, a word of nodes at a time.
  std::vector<double>& z = RunArrays->Z;
  const std::size_t nodes = Lift.size();
  if (!Raising || !Lifted.empty() || Written.size() != nodes || z.size() != nodes ||
      Values.data() != WriteValues.data() || Values.size() != WriteValues.size())
    return false;
  for (std::size_t n = 0; n < nodes; ++n)
    if (Written[n] != static_cast<int32_t>(n)) return false;
  Lift.swap(z);
  z.swap(WriteValues);
  Lifted.resize(nodes);
  std::iota(Lifted.begin(), Lifted.end(), 0);
  std::fill(LiftBits.begin(), LiftBits.end(), ~uint64_t{0});
  if (nodes % 64 != 0) LiftBits.back() = (uint64_t{1} << (nodes % 64)) - 1;
  std::size_t changedCount = 0;
  for (std::size_t w = 0; w < ChangedBits.size(); ++w) {
    const std::size_t first = w * 64, last = std::min(nodes, first + 64);
    uint64_t changed = 0;
    for (std::size_t n = first; n < last; ++n)
      changed |= static_cast<uint64_t>(!SameValue(z[n], Lift[n])) << (n - first);
    ChangedBits[w] = changed;
    changedCount += static_cast<std::size_t>(std::popcount(changed));
  }
  ChangedCount = changedCount;
  return true;
}

void TDepositionRun::NoteWritten(std::span<const int32_t> Written, std::span<const double> Values) {
  if (NoteWrittenWhole(Written, Values)) return;
  std::vector<double>& z = RunArrays->Z;
  const bool raising = Raising;
  const std::size_t count = Written.size();
  // Room for every node not lifted yet (each is listed once), growing as
  // a resize would but not zeroed.
  if (raising) {
    const std::size_t needed = Lifted.size() + std::min(count, Lift.size() - Lifted.size());
    if (needed > Lifted.capacity()) Lifted.reserve(std::max(needed, 2 * Lifted.capacity()));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = static_cast<std::size_t>(Written[i]);
    const double now = Values[i];
    if (raising) {
      // The elevation at the raise's mark: the one before the node's first
      // write since. Whether it differs now (SameValue's tolerance) is
      // kept to the last write.
      const uint64_t bit = uint64_t{1} << (n & 63);
      if (uint64_t& word = LiftBits[n >> 6]; !(word & bit)) {
        word |= bit;
        Lifted.push_back(static_cast<int32_t>(n));
        Lift[n] = z[n];
      }
      uint64_t& changed = ChangedBits[n >> 6];
      if (!SameValue(now, Lift[n]) != ((changed & bit) != 0)) {
        changed ^= bit;
        if (changed & bit)
          ++ChangedCount;
        else
          --ChangedCount;
      }
    }
    z[n] = now;
  }
}

double TDepositionRun::RaiseArea() {
  // The plan area of the listed triangles with a node whose elevation
  // differs (beyond SameValue) from the raise's mark: the engine's
  // ChangedArea, the same triangles summed in the same (list) order, but
  // read off the nodes the raise wrote and the arrays in list order rather
  // than the engine's record of changes in the order the wave made them.
  // Written back first, every node changed since the mark is among them.
  WriteBack();
  const int32_t listed = RunArrays->ListTriangleCount();
  const auto bit = [](const std::vector<uint64_t>& Bits, std::size_t N) { return (Bits[N >> 6] >> (N & 63)) & 1; };
  const std::vector<double>& x = RunArrays->X;
  const std::vector<double>& y = RunArrays->Y;
  const auto corner = [&](int32_t N) {
    return TCoOrd{x[static_cast<std::size_t>(N)], y[static_cast<std::size_t>(N)], 0};
  };
  // A triangle with a corner missing has no plan area to add.
  const auto whole = [](const std::array<int32_t, 3>& C) { return C[0] >= 0 && C[1] >= 0 && C[2] >= 0; };
  const auto area = [&](const std::array<int32_t, 3>& C) {
    return TElement2D::Area2D(corner(C[0]), corner(C[1]), corner(C[2]));
  };
  double sum = 0;
  if (ChangedCount > static_cast<std::size_t>(listed) / 16) {
    // Much of the terrain: each listed triangle asks its corners' bits,
    // one pass over the corners with the bits at hand, the areas the
    // arrays keep read beside them.
    const std::vector<double>& areas = RunArrays->PlanAreas();
    // Every node changed: every whole triangle counts, and one with a
    // corner missing has no area there (adding its nought leaves the sum
    // as it was): the sum of them all, which the arrays keep.
    if (ChangedCount == Lift.size()) return RunArrays->PlanAreaTotal();
    for (int32_t t = 0; t < listed; ++t) {
      const std::array<int32_t, 3>& c = RunArrays->Corners[static_cast<std::size_t>(t)];
      const auto lit = [&](int32_t N) { return N >= 0 && bit(ChangedBits, static_cast<std::size_t>(N)); };
      if ((lit(c[0]) || lit(c[1]) || lit(c[2])) && whole(c)) sum += areas[static_cast<std::size_t>(t)];
    }
    return sum;
  }
  // A little of it: the changed nodes' triangles, a bit each, read back in
  // list order.
  for (const int32_t n : Lifted) {
    if (!bit(ChangedBits, static_cast<std::size_t>(n))) continue;
    for (const int32_t t : RunArrays->NodeTriangles(n))
      if (t >= 0 && t < listed) AreaBits[static_cast<std::size_t>(t) >> 6] |= uint64_t{1} << (t & 63);
  }
  for (std::size_t w = 0; w < AreaBits.size(); ++w) {
    uint64_t bits = AreaBits[w];
    if (bits == 0) continue;
    AreaBits[w] = 0;
    for (; bits != 0; bits &= bits - 1) {
      const std::array<int32_t, 3>& c = RunArrays->Corners[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
      if (whole(c)) sum += area(c);
    }
  }
  return sum;
}

void TDepositionRun::WriteBackAndUpdate() {
  WriteBack();
  Update->UpdateWritten(WrittenListed && RunEngine ? &WrittenNodes : nullptr);
  WrittenNodes.clear();
  WrittenListed = RunEngine != nullptr;
}

void TDepositionRun::SetArrayBarriers() {
  if (!RunEngine) return;
  for (const int32_t t : ArrayBarriers) RunEngine->SetBarrier(t, false);
  ArrayBarriers.clear();
  const auto mark = [this](const TListSurfaceElement& List) {
    for (const TElementSurface* element : List.Items) {
      const int32_t t = RunArrays->TriangleIndex(element);
      if (t < 0 || RunEngine->Barrier(t)) continue;
      RunEngine->SetBarrier(t, true);
      ArrayBarriers.push_back(t);
    }
  };
  mark(BarrierLines->Elements());
  for (const TListDepositionVector* list : FVectors->Lists)
    if (const TListSurfaceElement* elements = list ? list->BarrierElements() : nullptr) mark(*elements);
}

void TDepositionRun::ClearPondFlags() {
  // Only the triangles the floods flagged carry the mark.
  for (TElementSurface* element : PondFlagged) element->SetFlagVal(FlagPond, false);
  PondFlagged.clear();
}

void TDepositionRun::ClearBarrierElements() {
  const auto clear = [](const TListSurfaceElement& List) {
    for (TElementSurface* element : List.Items)
      if (element->ElementStatus) element->ElementStatus->Clear();
  };
  clear(BarrierLines->Elements());
  for (const TListDepositionVector* list : FVectors->Lists)
    if (const TListSurfaceElement* elements = list ? list->BarrierElements() : nullptr) clear(*elements);
}

TListElementSurface* TDepositionRun::Elements() const { return FSurface->Elements(); }

TListNodeSurface* TDepositionRun::Nodes() const { return FSurface->Nodes(); }

void TDepositionRun::HandOver(const std::function<void()>& Proc) { Platform().Synchronize(Proc); }

void TDepositionRun::UpdateGL() {
  if (TListSurfacePlaneVol* ponds = FSurface->DepositionResults->ActivePonds(); ponds && ponds->Count() > 0) {
    ponds->AutoShade();
    ponds->InitialiseGraphics();
  }
  Elements()->glSetDataValIndex(-1);
}

// --- Initialisation (UI thread) ----------------------------------------------------------------

void TDepositionRun::Initialise() {
  if (FileResult && FileResult->SaveOption() == fsoCancel) return;
  // The pond's control elevation comes from the vectors the run deposits:
  // the deposition surface's lists, which are the lines', the paths' and
  // the points'.
  TListDepositionVectors* lists = FSurface->Vectors.get();
  DepositionPond->SetVectorElevations([lists](TPondElevationControl Control) {
    switch (Control) {
      case pecMax:
        return MaxRaiseElevationOfVectorLists(lists->Lists);
      case pecAve:
        return MeanRaiseElevationOfVectorLists(lists->Lists);
      default:
        return MinRaiseElevationOfVectorLists(lists->Lists);
    }
  });
  InitialiseVectors();
  DepositionNodes->SetDataPos();
  Model->SetBoundaryElements();
  SetVectors(FSurface->Vectors.get());
  FVectors->SetBarrierSegments(BarrierLines->Segments());
  FlagsFinalised = false;
  ObjectFlags = false;
  // Results not kept were cleared before the run was made.
  KeptDepositUnmarked = FSurface->HasDepositionResults() && FSurface->HasPreRunElevations();
  // The node runs over the arrays keep their marks in the arrays; the few
  // triangles marked on the objects (barriers, floods) are given a status
  // when marked, and the triangles their flags when the first is flagged.
  // Only the fronts over the objects mark every triangle.
  if (RunOnObjects) {
    GiveObjectFlags();
    Elements()->InitialiseElementStatus();
  }
}

void TDepositionRun::InitialiseVectors() {
  if (DepositionPaths->Vectors) DepositionPaths->Vectors->InitialiseRun(FSurface);
  for (TListDepositionVector* list : DepositionLines->DepositionVectorsArray())
    if (list) list->InitialiseRun(FSurface);
  if (DepositionNodes->Vectors) DepositionNodes->Vectors->InitialiseRun(FSurface);
}

void TDepositionRun::SetVectors(TListDepositionVectors* Value) {
  FVectors = Value;
  FVectors->SetVectorID();
  ListSequence = std::make_unique<TListDepositionSequence>(FSurface->EmbankmentResults.get(), Materials, FSurface,
                                                           FVectors, RaiseElevs);
}

void TDepositionRun::SetBarrierElements() {
  BarrierLines->SetBarrierElements();
  FVectors->SetBarrierElements();
}

// --- The run (worker thread) -------------------------------------------------------------------

void TDepositionRun::Run() {
  // Not initialised (a cancelled choice of result file): nothing to run.
  if (!ListSequence) return;
  const auto finalise = [this] {
    IUpdateDepositionRunPtr update = Update;
    if (update) Platform().Synchronize([update] { update->Finalise(); });
  };
  try {
    StartRun();
    LoadArrays();
    // The node runs over the objects flag their triangles.
    if (!RunEngine) GiveObjectFlags();
    RunRaise();
    FSurface->EmbankmentResults->SetFillDates();
  } catch (...) {
    try {
      WriteBack();
    } catch (...) {
    }
    // A run that failed half way may leave the engine half way through a
    // beach: the next run makes a new one.
    FSurface->RunEngine.reset();
    RunEngine = nullptr;
    ArrayBarriers.clear();
    RaisedPending.clear();
    RaisedWaiting = 0;
    GiveRunRoom();
    RunArrays = nullptr;
    if (ObjectFlags) Elements()->FinaliseFlags();
    FlagsFinalised = true;
    try {
      Finish();
    } catch (...) {
    }
    finalise();
    throw;
  }
  WriteBack();
  ReleaseArrays();
  if (ObjectFlags) Elements()->FinaliseFlags();
  FlagsFinalised = true;
  Finish();
  finalise();
}

void TDepositionRun::StartRun() {
  if (Update) Update->UpdateStatus(QStringLiteral("Running Deposition Model"));
}

bool TDepositionRun::UpdateOnRaise() { return RunData->LiftRunMode() || DepositionPond->LiftPondsOnly(); }

bool TDepositionRun::SeqVolPondActive() {
  return DepositionPond->PondControl() == pcVolume && DepositionPond->SeqPond.Active;
}

bool TDepositionRun::RaiseVolPondActive() { return DepositionPond->GenerateVolPond() && !SeqVolPondActive(); }

void TDepositionRun::SetLiftElevations() {
  // On the arrays the raise is a mark: what changed since is the raise.
  // The objects written first (unless the arrays were just loaded), the
  // arrays' elevations are the engine's at the mark.
  if (RunEngine) {
    if (!ArraysCurrent) WriteBack();
    ArraysCurrent = false;
    Raising = true;
    // The engine keeps each node's elevation before it first changes only
    // for a raise that is put back (the run notes what it writes back
    // itself): a mark kept for nothing would cost a record of every node
    // the raise lifts.
    RaiseMark = RestoresRaise() ? RunEngine->Mark() : -1;
  } else
    Nodes()->SetLiftElevations();
}

void TDepositionRun::ClearLiftElevations() {
  if (RunEngine) {
    // A raise over much of the terrain: the bits cleared whole (a word
    // holds 64 nodes).
    if (Lifted.size() > LiftBits.size()) {
      std::fill(LiftBits.begin(), LiftBits.end(), 0);
      std::fill(ChangedBits.begin(), ChangedBits.end(), 0);
    } else {
      for (const int32_t n : Lifted) LiftBits[static_cast<std::size_t>(n) >> 6] = ChangedBits[static_cast<std::size_t>(n) >> 6] = 0;
    }
    Lifted.clear();
    ChangedCount = 0;
    if (RaiseMark >= 0) RunEngine->Release(RaiseMark);
    RaiseMark = -1;
    Raising = false;
  } else {
    Nodes()->ClearLiftElevations();
  }
}

double TDepositionRun::RaiseSurfaceChange(const TListElementSurface& Elements) {
  double volume = 0;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    if (!e->Valid()) continue;
    double rise = 0;
    for (int c = 0; c < 3; ++c) rise += e->Node(c)->CoOrd.z - e->Node(c)->State().LiftElevation;
    if (rise != 0) volume += e->Area2D() * rise / 3;
  }
  return volume;
}

bool TDepositionRun::RaiseConserved(const TRaiseFill& Raise, const TListElementSurface& Elements) {
  return Conserved(Raise.Volume(), RaiseSurfaceChange(Elements), Elements.Count());
}

bool TDepositionRun::Conserved(double Reported, double Change, int TriangleCount) {
  return std::fabs(Reported - Change) <= 1e-9 * std::max(std::fabs(Change), std::fabs(Reported)) + 3e-12 * TriangleCount;
}

double TDepositionRun::RaiseSurfaceChangeNow() {
  if (!RunEngine) return RaiseSurfaceChange(*Elements());
  // On the arrays, written back: each node written since the raise's mark
  // is among Lifted, with its elevation then in Lift and now in the arrays'
  // Z; no other node changed. The prisms of RaiseSurfaceChange's triangles
  // add up to each such node's rise times its share of their plan areas.
  const std::vector<double>& z = RunArrays->Z;
  const std::vector<double>& share = RunArrays->NodeShares();
  double change = 0;
  if (Lifted.size() == Lift.size()) {
    // Every node (a raise over the whole terrain): in node order.
    const std::size_t nodes = Lift.size();
    for (std::size_t n = 0; n < nodes; ++n) change += (z[n] - Lift[n]) * share[n];
  } else {
    for (const int32_t node : Lifted) {
      const auto n = static_cast<std::size_t>(node);
      change += (z[n] - Lift[n]) * share[n];
    }
  }
  return change;
}

double TDepositionRun::RaiseStartElevation(const TNode3D& Node) const {
  if (!RunEngine) {
    const double lift = Node.State().LiftElevation;
    return std::isnan(lift) ? Node.CoOrd.z : lift;
  }
  // On the arrays a node written since the raise's mark has its elevation
  // then in Lift; no other node changed.
  const int32_t n = RunArrays->NodeIndex(&Node);
  if (n < 0) return Node.CoOrd.z;
  const auto i = static_cast<std::size_t>(n);
  if (i >> 6 < LiftBits.size() && (LiftBits[i >> 6] & (uint64_t{1} << (i & 63))) && i < Lift.size()) return Lift[i];
  return Node.CoOrd.z;
}

void TDepositionRun::SetTerrainRises(TRaiseFill& Raise) {
  // The discharge points of the raise's vector fills, found on the
  // terrain together.
  std::vector<TCoOrd> points;
  for (const auto& sequence : Raise.SequenceFillArray)
    for (int i = 0; i < sequence->Count(); ++i) points.push_back(sequence->Items(i)->VectorCoOrd);
  if (points.empty()) return;
  std::vector<TElementSurface*> found(points.size(), nullptr);
  std::vector<std::size_t> located;
  std::vector<TCoOrd> plan;
  for (std::size_t k = 0; k < points.size(); ++k)
    if (std::isfinite(points[k].x) && std::isfinite(points[k].y)) {
      located.push_back(k);
      plan.push_back(points[k]);
    }
  if (!plan.empty()) {
    std::vector<TElementSurface*> at(plan.size(), nullptr);
    Elements()->GetElementCoOrds(plan, at);
    for (std::size_t j = 0; j < located.size(); ++j) found[located[j]] = at[j];
  }
  std::size_t k = 0;
  std::vector<double> rises;
  for (const auto& sequence : Raise.SequenceFillArray) {
    rises.assign(static_cast<std::size_t>(sequence->Count()), 0.0);
    for (double& rise : rises) {
      if (const TElementSurface* e = found[k]; e && e->Valid()) {
        // The rise of the triangle's plane at the point: its corners' rises
        // weighted by the point's barycentric coordinates.
        const TCoOrd &a = e->Node(0)->CoOrd, &b = e->Node(1)->CoOrd, &c = e->Node(2)->CoOrd;
        const double ra = a.z - RaiseStartElevation(*e->Node(0)), rb = b.z - RaiseStartElevation(*e->Node(1)),
                     rc = c.z - RaiseStartElevation(*e->Node(2));
        const double x = points[k].x, y = points[k].y;
        const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (d != 0) {
          const double wa = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
          const double wb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
          rise = wa * ra + wb * rb + (1 - wa - wb) * rc;
        } else {
          rise = (ra + rb + rc) / 3;
        }
        if (!(rise > 0)) rise = 0;
      }
      ++k;
    }
    sequence->SetRises(rises);
  }
  Raise.UpdateMaxFillHeight();
}

void TDepositionRun::RestoreRaiseStart() {
  if (!RunEngine) {
    TListNodeSurface& nodes = *Nodes();
    for (int i = 0; i < nodes.Count(); ++i) {
      TNode3D* node = nodes.GetNode(i);
      const double lift = node->State().LiftElevation;
      if (!std::isnan(lift) && node->CoOrd.z != lift) node->CoOrd.z = lift;
    }
    return;
  }
  // The nodes written since the raise's mark, back to what they were then,
  // through the engine (which writes them back as it does the raise's).
  WriteBack();
  bool restored = false;
  for (const int32_t n : Lifted) {
    const auto i = static_cast<std::size_t>(n);
    if (RunArrays->Z[i] == Lift[i]) continue;
    RunEngine->SetElevation(n, Lift[i]);
    restored = true;
  }
  if (restored) WriteBack();
}

TRaiseFill* TDepositionRun::RunRaise() {
  SetLiftElevations();
  std::unique_ptr<TRaiseFill> raise;
  try {
    SetRaiseElevations();
    raise = FillRaise();
    // What the raise reports is what it laid on the surface: a raise that
    // does not is neither stored nor left on the terrain, and the run stops
    // (its results would no longer add up to the terrain).
    if (raise) {
      // The raise's elevations go to the node objects now, before the
      // check reads them off the arrays (the store, or the raise put back,
      // would write them next: they find nothing left to write).
      WriteBack();
      const double checkStart = ThreadSeconds();
      const double change = RaiseSurfaceChangeNow(), reported = raise->Volume();
      const bool conserved = Conserved(reported, change, Elements()->Count());
      FRaiseCheckSeconds += ThreadSeconds() - checkStart;
      if (!conserved) {
        const int number = FSurface->DepositionResults->Count() + 1;
        RestoreRaiseStart();
        DisposeRaise(raise);
        const QString volume = QStringLiteral("#,##0.00");
        throw EVesk(QStringLiteral("Raise %1 reports %2 m³ deposited, but the terrain rose by %3 m³. The raise is "
                                   "not stored and the run stops; the raises before it are kept.")
                        .arg(number)
                        .arg(FormatFloat(volume, reported), FormatFloat(volume, change)));
      }
      SetTerrainRises(*raise);
    }
  } catch (...) {
    ClearLiftElevations();
    throw;
  }
  TRaiseFill* stored = nullptr;
  TRaiseFill* pending = raise.get();
  try {
    stored = StoreRaise(std::move(raise));
  } catch (...) {
    // A raise the result file did not take leaves the results and the
    // terrain again: the file, the results and the terrain keep the same
    // raises.
    try {
      if (pending && FileResult && FileResult->RaiseNotStored()) DropRaise(pending);
    } catch (...) {
    }
    ClearLiftElevations();
    throw;
  }
  ClearLiftElevations();
  return stored;
}

void TDepositionRun::DropRaise(TRaiseFill* Raise) {
  TListRaiseFill* results = FSurface->DepositionResults.get();
  std::unique_ptr<TRaiseFill> taken;
  HandOver([&] {
    taken = results->Remove(Raise);
    results->SetRaiseIndex(results->Count() - 1);
  });
  if (!taken) return;
  --FileResult->Index;
  DisposeRaise(taken);
  RestoreRaiseStart();
}

std::unique_ptr<TRaiseFill> TDepositionRun::FillRaise() {
  if (!ListSequence->HasValidVector()) return nullptr;
  return RaiseVolPondActive() ? SolveRaiseVolPond() : RaiseOnce();
}

std::unique_ptr<TRaiseFill> TDepositionRun::RaiseOnce() {
  std::unique_ptr<TRaiseFill> raise = RunSequences();
  if (std::unique_ptr<TListSurfacePlaneVol> ponds = RaisePonds(raise.get())) SetActivePonds(std::move(ponds));
  return raise;
}

std::unique_ptr<TRaiseFill> TDepositionRun::RunSequences() {
  TListRaiseFill* results = FSurface->DepositionResults.get();
  auto raise = std::make_unique<TRaiseFill>(results->FinalRaise(), FSurface->EmbankmentResults.get(), Materials);
  SequencePondsAtRaise = results->SequencePonds->Count();
  FVectors->SetBoundaries(FSurface);
  SetArrayBarriers();
  std::unique_ptr<TSolveDeposition> solver = GetSolveSequence();
  for (int i = 0; i < ListSequence->Count(); ++i) {
    if (RunData->CancelVectorRaise()) return raise;
    TDepositionSequence* sequence = ListSequence->Sequence(i);
    if (!sequence->Valid()) continue;
    solver->Initialise(sequence);
    SolveSequence(raise->EndDate, raise->TonnageCumulative(), *solver);
    AddSequenceNotes(*raise, i + 1, *sequence, *solver);
    raise->AssignSequence(sequence->ReleaseSequenceFill());
    if (UpdateOnSequence() && Update) {
      WriteBackAndUpdate();
    }
  }
  return raise;
}

void TDepositionRun::AddSequenceNotes(TRaiseFill& Raise, int Number, const TDepositionSequence& Sequence,
                                      const TSolveDeposition& Solver) {
  const QString prefix = QStringLiteral("Sequence %1: ").arg(Number);
  if (const int stalled = Sequence.NotConvergedCount())
    Raise.Notes.append(prefix + QStringLiteral("%1 deposition vector(s) deposited nothing: their beach profiles did "
                                               "not converge.")
                                    .arg(stalled));
  for (const QString& note : Sequence.SourceMisses()) Raise.Notes.append(prefix + note);
  for (const QString& note : Solver.Notes) Raise.Notes.append(prefix + note);
  if (!SequencePondNote.isEmpty()) Raise.Notes.append(prefix + SequencePondNote);
}

QString TDepositionRun::PondNote(const TConvergePondVolTonnage& Converge) {
  const QString number = QStringLiteral("#,##0"), level = QStringLiteral("#,##0.00");
  QStringList notes;
  if (Converge.PondElev() > Converge.Capacity().Edge)
    notes.append(QStringLiteral("The ponds reach the edge of the terrain at elevation %1 and are held there as though "
                                "walled: they stand at elevation %2 holding %3.")
                     .arg(FormatFloat(level, Converge.Capacity().Edge), FormatFloat(level, Converge.PondElev()),
                          FormatFloat(number, Converge.PondVol())));
  if (Converge.Capped())
    notes.append(QStringLiteral("Pond volume %1 is more than the ponds can hold: they reach the edge of the terrain "
                                "at elevation %2 holding %3, and the pond goes no higher.")
                     .arg(FormatFloat(number, Converge.TargetVolume()),
                          FormatFloat(level, Converge.Capacity().Elevation),
                          FormatFloat(number, Converge.Capacity().Volume)));
  if (!Converge.Accepted())
    notes.append(QStringLiteral("Pond volume %1 not reached in %2 passes: the ponds hold %3 at elevation %4 (the last "
                                "pass is kept).")
                     .arg(FormatFloat(number, Converge.AimedVolume()))
                     .arg(Converge.Passes())
                     .arg(FormatFloat(number, Converge.PondVol()), FormatFloat(level, Converge.PondElev())));
  return notes.join(QLatin1Char(' '));
}

void TDepositionRun::SolveSequence(TDateTime Date, double InitialTonnage, TSolveDeposition& Solver) {
  SequencePondNote.clear();
  std::unique_ptr<TListSurfacePlaneVol> ponds;
  try {
    ponds = SeqVolPondActive() ? SolveSequenceVolPond(Date, InitialTonnage, Solver) : SolveSequenceOnce(Date, Solver);
  } catch (...) {
    Solver.Finalise();
    throw;
  }
  try {
    SetSequencePonds(std::move(ponds));
  } catch (...) {
    Solver.Finalise();
    throw;
  }
  Solver.Finalise();
}

std::unique_ptr<TListSurfacePlaneVol> TDepositionRun::SolveSequenceOnce(TDateTime Date, TSolveDeposition& Solver) {
  Solver.Execute(Date);
  StoreFront();
  return Solver.HasTonnage() ? SequencePonds() : nullptr;
}

void TDepositionRun::StoreFront() {
  // On the arrays the front's triangles joined the raise's as each node run
  // ended (JoinRaise).
  try {
    ElementsRaise->AddList(FlagRaise, FlagRaiseData, *ElementsFront);
    ElementsRaised->AddList(FlagRaised, FlagRaisedData, *ElementsFront);
  } catch (...) {
    ClearFront();
    throw;
  }
  ClearFront();
}

void TDepositionRun::JoinRaise(const std::vector<int32_t>& Entered) {
  // The triangles come in the wave's order, far apart: each one's marks
  // fetched ahead. Each joins the raise's at its first entry, so the
  // raise's list keeps the order of first entries, as the front's did.
  constexpr std::size_t ahead = 16;
  const std::size_t count = Entered.size();
  const std::size_t listed = RaisedListed();
  // The run's raised triangles, once each (nothing clears them while the
  // run goes), are marked on the objects as the object lists mark them
  // before a raise is written to a result file (MarkRaisedObjects). Past
  // a share of the terrain they are found by their marks.
  const auto raised = [&](int32_t T, uint8_t& Mark) {
    if (Mark & 4) return;
    Mark |= 4;
    ++RaisedMarked;
    if (++RaisedWaiting <= listed) RaisedPending.push_back(T);
  };
  // The raise's first node run (its list empty): each of its triangles,
  // entered once, joins in its order, the list copied whole. Once every
  // triangle is among the run's raised, their raise marks wait until
  // another node run of the raise asks for them, and nothing else is
  // asked of them.
  if (RaiseTriangles.empty()) {
    RaiseTriangles.assign(Entered.begin(), Entered.end());
    if (RaisedMarked == RunMarks.size()) {
      RaiseUnmarked = count;
      return;
    }
    if (count == RunMarks.size() && RaisedMarked == 0) {
      // Every triangle entered (a raise over the whole terrain) and none
      // raised before in the run: all take both marks in one pass in order
      // rather than one by one in the wave's order, and those waiting for
      // their object marks are the wave's first.
      const std::size_t room = listed > RaisedWaiting ? listed - RaisedWaiting : 0;
      RaisedPending.insert(RaisedPending.end(), Entered.begin(),
                           Entered.begin() + static_cast<std::ptrdiff_t>(std::min(room, count)));
      for (uint8_t& mark : RunMarks) mark |= 2 | 4;
      RaisedMarked += count;
      RaisedWaiting += count;
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (i + ahead < count) __builtin_prefetch(&RunMarks[static_cast<std::size_t>(Entered[i + ahead])], 1);
      const int32_t t = Entered[i];
      uint8_t& mark = RunMarks[static_cast<std::size_t>(t)];
      mark |= 2;
      raised(t, mark);
    }
    return;
  }
  for (std::size_t i = 0; i < RaiseUnmarked; ++i) RunMarks[static_cast<std::size_t>(RaiseTriangles[i])] |= 2;
  RaiseUnmarked = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + ahead < count) __builtin_prefetch(&RunMarks[static_cast<std::size_t>(Entered[i + ahead])], 1);
    const int32_t t = Entered[i];
    uint8_t& mark = RunMarks[static_cast<std::size_t>(t)];
    if (mark & 2) continue;
    RaiseTriangles.push_back(t);
    mark |= 2;
    raised(t, mark);
  }
}

std::unique_ptr<TListSurfacePlaneVol> TDepositionRun::SolveSequenceVolPond(TDateTime Date, double InitialTonnage,
                                                                           TSolveDeposition& Solver) {
  const double start = static_cast<float>(DepositionPond->InitVolPondElev(VolPondDelta));
  std::unique_ptr<TConvergePondVolTonnageSeq> converge = GetConvergePondSeq(start, InitialTonnage, Solver.Sequence());
  std::unique_ptr<TListSurfacePlaneVol> ponds;
  converge->Initialise();
  try {
    do {
      ponds.reset();
      converge->SetValue();
      ClearFront();
      ponds = SolveSequenceOnce(Date, Solver);
      converge->SetSeqPonds(ponds.get());
    } while (!converge->Complete());
  } catch (...) {
    converge->Finalise();
    throw;
  }
  SequencePondNote = PondNote(*converge);
  converge->Finalise();
  return ponds;
}

std::unique_ptr<TListSurfacePlaneVol> TDepositionRun::SequencePonds() {
  if (DepositionPond->SeqPondActive()) return GeneratePonds();
  SetActivePonds(nullptr);
  return nullptr;
}

void TDepositionRun::SetSequencePonds(std::unique_ptr<TListSurfacePlaneVol> Ponds) {
  if (!Ponds) return;
  std::vector<std::unique_ptr<TResultPondData>> data = ResultPondData(DepositionPond->SeqPond, Ponds.get());
  TListRaiseFill* results = FSurface->DepositionResults.get();
  HandOver([&] {
    TListResultPondData* list = results->AddSequencePondList();
    for (auto& pond : data) list->Add(pond.release());
    results->SetActivePonds(std::move(Ponds));
  });
}

void TDepositionRun::SetActivePonds(std::unique_ptr<TListSurfacePlaneVol> Ponds) {
  TListRaiseFill* results = FSurface->DepositionResults.get();
  if (!Ponds && !results->ActivePonds()) return;
  HandOver([&] { results->SetActivePonds(std::move(Ponds)); });
}

// --- Ponds ----------------------------------------------------------------------------------------

TElementSurface* TDepositionRun::FindPondSeed(double Elevation, int& Start) {
  const auto seed = [&](TElementSurface* Element) {
    return !Element->GetFlagVal(FlagPond) && Element->MinElevation() < Elevation;
  };
  if (RunArrays) {
    while (Start < static_cast<int>(RaiseTriangles.size())) {
      TElementSurface* element = RunArrays->TriangleObjects[static_cast<size_t>(RaiseTriangles[static_cast<size_t>(Start++)])];
      if (seed(element)) return element;
    }
    return nullptr;
  }
  const std::vector<TElementSurface*>& items = ElementsRaise->DataElements.Items;
  while (Start < static_cast<int>(items.size())) {
    TElementSurface* element = items[static_cast<size_t>(Start++)];
    if (seed(element)) return element;
  }
  return nullptr;
}

std::shared_ptr<TSurfacePlaneVol> TDepositionRun::GetVolPond() {
  auto plane = std::make_shared<TSurfacePlaneVol>(FPondColours);
  plane->SetTransparency(50);
  TListSurfaceElement* render = ElementsRender.get();
  std::vector<TElementSurface*>* flooded = &PondFlagged;
  plane->SetOnSetPlaneElement([render, flooded](TElementSurface* Element) {
    if (!Element->GetFlagVal(FlagPond)) {
      Element->SetFlagVal(FlagPond, true);
      flooded->push_back(Element);
    }
    AddOnce(*render, FlagRender, Element);
  });
  plane->SetOnIsElementValid([](TElementSurface* Element) { return !Element->GetFlagVal(FlagPond); });
  return plane;
}

std::unique_ptr<TListSurfacePlaneVol> TDepositionRun::GeneratePonds() { return GeneratePonds(DepositionPond->GetElevation()); }

std::unique_ptr<TListSurfacePlaneVol> TDepositionRun::GeneratePonds(double Elevation) {
  auto ponds = std::make_unique<TListSurfacePlaneVol>(FPondColours);
  // Each plane joins whatever its flood made of it.
  FloodPonds(Elevation, [this, &ponds](const std::shared_ptr<TSurfacePlaneVol>& Plane, TElementSurface* Seed,
                                        double Level) {
    try {
      Plane->Generate(Level, Seed, FSurface);
    } catch (...) {
      ponds->Add(Plane);
      throw;
    }
    ponds->Add(Plane);
  });
  return ponds;
}

double TDepositionRun::PondVolume(double Elevation) {
  // The volume MaxVol of GeneratePonds' list gives, plane by plane in
  // order, without copying the water's triangles into planes.
  double volume = 0;
  FloodPonds(Elevation, [this, &volume](const std::shared_ptr<TSurfacePlaneVol>& Plane, TElementSurface* Seed,
                                         double Level) {
    volume += Plane->FloodVolume(Level, Seed, FSurface);
  });
  return volume;
}

void TDepositionRun::FloodPonds(double Elevation, const TPondFlood& Flood) {
  // The floods read the node objects, and flag the triangles they take.
  WriteBack();
  GiveObjectFlags();
  const double elevation = Elevation;
  // A flood reads the barriers and leaves every triangle status as it was.
  // The fronts over the objects leave theirs on the triangles, and each
  // flood of those runs clears them all as it always has; over the arrays
  // the barriers are the only statuses: set before the first seed, cleared
  // after the last.
  bool barriers = false;
  const auto clearStatuses = [&] {
    if (barriers && RunArrays) ClearBarrierElements();
  };
  try {
    if (!std::isnan(elevation)) {
      // Each seed is flagged once tried, whatever the flood made of it, and
      // the search goes on after it: each region is flooded once and the
      // raise's triangles are scanned once.
      int start = 0;
      while (TElementSurface* seed = FindPondSeed(elevation, start)) {
        if (!barriers || !RunArrays) SetBarrierElements();
        barriers = true;
        std::shared_ptr<TSurfacePlaneVol> plane = GetVolPond();
        // The plane flags its seed itself.
        if (!seed->GetFlagVal(FlagPond)) PondFlagged.push_back(seed);
        const auto after = [this, seed] {
          if (!RunArrays) Elements()->ClearElementStatus();
          seed->SetFlagVal(FlagPond, true);
        };
        try {
          Flood(plane, seed, elevation);
        } catch (...) {
          after();
          throw;
        }
        after();
      }
    }
  } catch (...) {
    clearStatuses();
    ClearPondFlags();
    throw;
  }
  clearStatuses();
  ClearPondFlags();
}

namespace DepositionRunPonds {

TElementSurface* Triangle(TNodeContainer* Container) { return TElementSurface::AsSurfaceTriangle(Container); }

// The node lies on the edge of the terrain: one of its triangle sides
// belongs to no other triangle.
bool OnTerrainEdge(const TNode3D* Node) {
  for (TNodeContainer* container : Node->Elements) {
    const TElementSurface* t = Triangle(container);
    if (!t) continue;
    for (int k = 0; k < 3; ++k) {
      const TNode3D* other = t->Node(k);
      if (other == Node) continue;
      int sides = 0;
      for (TNodeContainer* around : Node->Elements)
        if (const TElementSurface* u = Triangle(around); u && u->HasNode(other)) ++sides;
      if (sides == 1) return true;
    }
  }
  return false;
}

// OnTerrainEdge over the arrays (a node's triangles there are its surface
// triangles in the order of its links): a side from Node to another corner
// held by one of its triangles alone. Each triangle names each of its other
// corners once, so a corner named once among them all marks such a side.
bool OnTerrainEdge(const TDepositionArrays& Arrays, int32_t Node, std::vector<int32_t>& Others) {
  Others.clear();
  for (const int32_t t : Arrays.NodeTriangles(Node)) {
    const std::array<int32_t, 3>& c = Arrays.Corners[static_cast<size_t>(t)];
    for (int k = 0; k < 3; ++k)
      if (c[static_cast<size_t>(k)] != Node && (k == 0 || c[static_cast<size_t>(k)] != c[0]) &&
          (k < 2 || c[2] != c[1]))
        Others.push_back(c[static_cast<size_t>(k)]);
  }
  std::sort(Others.begin(), Others.end());
  for (std::size_t i = 0; i < Others.size();) {
    std::size_t j = i + 1;
    while (j < Others.size() && Others[j] == Others[i]) ++j;
    if (j - i == 1) return true;
    i = j;
  }
  return false;
}

// The spill search over the arrays: the walk over the objects with the
// nodes reached marked in a byte each rather than a hashed set, and a node
// queued again only at a lower level than it was. Levels are the nodes'
// own elevations (the objects', written back), so the first edge node
// comes off the queue at the same level whatever the order of equal levels.
double SpillElevationArrays(const TDepositionArrays& Arrays, const std::vector<int32_t>& Seeds, double Elevation) {
  struct TReach {
    double Level;
    int32_t Node;
    bool operator>(const TReach& Other) const { return Level > Other.Level; }
  };
  std::priority_queue<TReach, std::vector<TReach>, std::greater<>> queue;
  const auto nodes = static_cast<size_t>(Arrays.NodeCount());
  std::vector<double> queued(nodes, std::numeric_limits<double>::infinity());
  std::vector<uint8_t> reached(nodes, 0);
  const auto push = [&](double Level, int32_t N) {
    double& at = queued[static_cast<size_t>(N)];
    if (!(Level < at)) return;
    at = Level;
    queue.push({Level, N});
  };
  const auto z = [&Arrays](int32_t N) { return Arrays.NodeObjects[static_cast<size_t>(N)]->CoOrd.z; };
  for (const int32_t t : Seeds)
    if (Arrays.TriangleObjects[static_cast<size_t>(t)]->MinElevation() < Elevation)
      for (const int32_t n : Arrays.Corners[static_cast<size_t>(t)]) push(z(n), n);
  if (queue.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::vector<int32_t> others;
  while (!queue.empty()) {
    const TReach next = queue.top();
    queue.pop();
    if (reached[static_cast<size_t>(next.Node)]) continue;
    reached[static_cast<size_t>(next.Node)] = 1;
    if (OnTerrainEdge(Arrays, next.Node, others)) return next.Level;
    for (const int32_t t : Arrays.NodeTriangles(next.Node)) {
      if (Arrays.TriangleObjects[static_cast<size_t>(t)]->IsBarrier()) continue;
      for (const int32_t n : Arrays.Corners[static_cast<size_t>(t)])
        if (!reached[static_cast<size_t>(n)]) push(std::max(next.Level, z(n)), n);
    }
  }
  return std::numeric_limits<double>::infinity();
}

// The highest node water standing on the seeds meets over the arrays: every
// node of the triangles a pond may enter, reached from the seeds' corners
// through those triangles, in any order.
double HighestGroundArrays(const TDepositionArrays& Arrays, const std::vector<int32_t>& Seeds, double Elevation) {
  const auto z = [&Arrays](int32_t N) { return Arrays.NodeObjects[static_cast<size_t>(N)]->CoOrd.z; };
  std::vector<uint8_t> reached(static_cast<size_t>(Arrays.NodeCount()), 0);
  std::vector<int32_t> stack;
  double highest = std::numeric_limits<double>::quiet_NaN();
  const auto reach = [&](int32_t N) {
    if (std::exchange(reached[static_cast<size_t>(N)], 1)) return;
    if (!(z(N) <= highest)) highest = z(N);
    stack.push_back(N);
  };
  for (const int32_t t : Seeds)
    if (Arrays.TriangleObjects[static_cast<size_t>(t)]->MinElevation() < Elevation)
      for (const int32_t n : Arrays.Corners[static_cast<size_t>(t)]) reach(n);
  while (!stack.empty()) {
    const int32_t node = stack.back();
    stack.pop_back();
    for (const int32_t t : Arrays.NodeTriangles(node)) {
      if (Arrays.TriangleObjects[static_cast<size_t>(t)]->IsBarrier()) continue;
      for (const int32_t n : Arrays.Corners[static_cast<size_t>(t)]) reach(n);
    }
  }
  return highest;
}

}  // namespace DepositionRunPonds

double TDepositionRun::HighestPondGround(double Elevation) {
  using namespace DepositionRunPonds;
  if (RunArrays) return HighestGroundArrays(*RunArrays, RaiseTriangles, Elevation);
  std::unordered_set<const TNode3D*> reached;
  std::vector<TNode3D*> stack;
  double highest = std::numeric_limits<double>::quiet_NaN();
  const auto reach = [&](TNode3D* Node) {
    if (!reached.insert(Node).second) return;
    if (!(Node->CoOrd.z <= highest)) highest = Node->CoOrd.z;
    stack.push_back(Node);
  };
  for (TElementSurface* seed : ElementsRaise->DataElements.Items)
    if (seed->MinElevation() < Elevation)
      for (int k = 0; k < 3; ++k) reach(seed->Node(k));
  while (!stack.empty()) {
    TNode3D* node = stack.back();
    stack.pop_back();
    for (TNodeContainer* container : node->Elements) {
      TElementSurface* t = Triangle(container);
      if (!t || t->IsBarrier()) continue;
      for (int k = 0; k < 3; ++k) reach(t->Node(k));
    }
  }
  return highest;
}

double TDepositionRun::SpillElevation(double Elevation) {
  using namespace DepositionRunPonds;
  // From the ponds' seeds outwards, lowest first, through the triangles a
  // pond may enter (not the barriers): the level a node is reached at is
  // the highest ground on the way to it, so the first node on the edge of
  // the terrain is reached at the lowest level at which the water spills.
  struct TReach {
    double Level;
    TNode3D* Node;
    bool operator>(const TReach& Other) const { return Level > Other.Level; }
  };
  std::priority_queue<TReach, std::vector<TReach>, std::greater<>> queue;
  const auto push = [&](TElementSurface* Seed) {
    if (Seed->MinElevation() < Elevation)
      for (int k = 0; k < 3; ++k) queue.push({Seed->Node(k)->CoOrd.z, Seed->Node(k)});
  };
  // On the arrays the raise's triangles are indices, as for the pond seeds.
  if (RunArrays) return SpillElevationArrays(*RunArrays, RaiseTriangles, Elevation);
  for (TElementSurface* seed : ElementsRaise->DataElements.Items) push(seed);
  if (queue.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::unordered_set<const TNode3D*> reached;
  while (!queue.empty()) {
    const TReach next = queue.top();
    queue.pop();
    if (!reached.insert(next.Node).second) continue;
    if (OnTerrainEdge(next.Node)) return next.Level;
    for (TNodeContainer* container : next.Node->Elements) {
      TElementSurface* t = Triangle(container);
      if (!t || t->IsBarrier()) continue;
      for (int k = 0; k < 3; ++k)
        if (TNode3D* node = t->Node(k); !reached.count(node)) queue.push({std::max(next.Level, node->CoOrd.z), node});
    }
  }
  return std::numeric_limits<double>::infinity();
}

TPondCapacity TDepositionRun::PondCapacity() {
  TPondCapacity capacity;
  const double elevation = DepositionPond->GetElevation();
  if (std::isnan(elevation)) return capacity;
  // The search walks the node objects.
  WriteBack();
  SetBarrierElements();
  const double spill = SpillElevation(elevation);
  if (std::isnan(spill)) return {spill, spill, spill};
  if (!std::isfinite(spill)) return capacity;
  // Past the edge the water planes go on holding what lies below their
  // level over the terrain, as though the terrain were walled at its edge;
  // above the highest ground they meet nothing would hold them.
  capacity.Edge = spill;
  capacity.Elevation = std::max(spill, HighestPondGround(elevation));
  capacity.Volume = PondVolume(capacity.Elevation);
  return capacity;
}

std::vector<std::unique_ptr<TResultPondData>> TDepositionRun::ResultPondData(const TPondGenData& Options,
                                                                             const TListSurfacePlaneVol* Ponds) {
  std::vector<std::unique_ptr<TResultPondData>> data;
  if (!Ponds) return data;
  for (int i = 0; i < Ponds->Count(); ++i) {
    const ISurfacePlaneVolPtr& pond = Ponds->Plane(i);
    auto result = std::make_unique<TResultPondData>();
    if (Options.VolElevActive()) pond->PopulateVolumeElevation(Options.Interval, nullptr);
    result->Data = pond->GetVolElevData(pond->GetElevationPlane());
    if (Options.BondaryActive()) result->Boundary = pond->GetBoundary();
    if (Options.VolElevActive()) result->VolElevCurve = pond->GenerateVolElev(Options.Interval, nullptr);
    data.push_back(std::move(result));
  }
  return data;
}

std::unique_ptr<TListSurfacePlaneVol> TDepositionRun::RaisePonds(TRaiseFill* RaiseFill) {
  if (!RaiseFill || !DepositionPond->LiftPondActive(RaiseFill->TonnageCumulative())) return nullptr;
  TListSurfacePlaneVol* active = FSurface->DepositionResults->ActivePonds();
  std::unique_ptr<TListSurfacePlaneVol> generated;
  if (!active || active->Count() == 0) generated = GeneratePonds();
  RaiseFill->AddPondData(ResultPondData(DepositionPond->RaisePond, generated ? generated.get() : active));
  return generated;
}

// --- Raise-level pond volume ----------------------------------------------------------------------

std::unique_ptr<TRaiseFill> TDepositionRun::SolveRaiseVolPond() {
  const double highest = DepositionPond->MaxRaiseElevation();
  std::unique_ptr<TRaiseFill> raise;
  TConvergePondVolTonnageRaise* converging = nullptr;
  std::unique_ptr<TConvergePondVolTonnageRaise> converge =
      GetConvergePondRaise(highest - VolPondDelta, [this, &raise, &converging] {
        if (!converging || !converging->NotConverging()) DisposeRaise(raise);
      });
  converging = converge.get();
  const auto end = [&] {
    try {
      converge->Finalise();
      VolPondDelta = highest - DepositionPond->DefinedVol->PondElev();
    } catch (...) {
      DepositionPond->ResetVolPondElev();
      throw;
    }
    DepositionPond->ResetVolPondElev();
  };
  converge->Initialise();
  try {
    do {
      converge->SetValue();
      raise = RaiseOnce();
      converge->SetRaiseFill(raise.get());
    } while (!converge->Complete());
  } catch (...) {
    end();
    throw;
  }
  if (const QString note = PondNote(*converge); raise && !note.isEmpty()) raise->Notes.append(note);
  end();
  return raise;
}

std::unique_ptr<TConvergePondVolTonnageRaise> TDepositionRun::GetConvergePondRaise(
    double InitElev, std::function<void()> DisposeRaiseFill) {
  auto converge = std::make_unique<TConvergePondVolTonnageRaise>(DepositionPond->GetVolInterpolate(InitElev), FSurface,
                                                                 DepositionPond->DefinedVol.get());
  converge->OnInitialiseFillData = std::move(DisposeRaiseFill);
  converge->OnCapacity = [this] { return PondCapacity(); };
  converge->Arrays = RunEngine;
  converge->SetMaxDelta(50);
  return converge;
}

std::unique_ptr<TConvergePondVolTonnageSeq> TDepositionRun::GetConvergePondSeq(double InitElev, double InitialTonnage,
                                                                               TDepositionSequence* Sequence) {
  auto converge = std::make_unique<TConvergePondVolTonnageSeq>(DepositionPond->GetVolInterpolate(InitElev),
                                                               InitialTonnage, Sequence, FSurface,
                                                               DepositionPond->DefinedVol.get());
  converge->OnCapacity = [this] { return PondCapacity(); };
  converge->Arrays = RunEngine;
  converge->SetMaxDelta(50);
  return converge;
}

// --- Storing raises -------------------------------------------------------------------------------

TRaiseFill* TDepositionRun::StoreRaise(std::unique_ptr<TRaiseFill> RaiseFill) {
  if (!RaiseFill || !RaiseFill->HasVolume()) {
    // No row will show why the raise laid nothing: the status line says it
    // now, and the next raise stored (or the run's end) carries it.
    if (RaiseFill && !RaiseFill->Notes.isEmpty()) {
      if (Update) Update->UpdateStatus(RaiseFill->Notes.join(QLatin1Char(' ')));
      for (const QString& note : RaiseFill->Notes)
        if (!UnstoredNotes.contains(note)) UnstoredNotes.append(note);
    }
    DisposeRaise(RaiseFill);
    return nullptr;
  }
  if (!UnstoredNotes.isEmpty()) {
    QStringList carried;
    for (const QString& note : UnstoredNotes)
      carried.append(QStringLiteral("A raise before this one deposited nothing: ") + note);
    RaiseFill->Notes = carried + RaiseFill->Notes;
    UnstoredNotes.clear();
  }
  // What the raise could not reach stays in the status line.
  if (!RaiseFill->Notes.isEmpty() && Update) Update->UpdateStatus(RaiseFill->Notes.join(QLatin1Char(' ')));
  TRaiseFill* stored = RaiseFill.get();
  AddRaise(std::move(RaiseFill));
  if (UpdateOnRaise() && Update) {
    WriteBackAndUpdate();
  }
  return stored;
}

void TDepositionRun::AddRaise(std::unique_ptr<TRaiseFill> RaiseFill) {
  if (RunEngine) {
    RaiseFill->Area = RaiseArea();
    // The engine's own answer, bit for bit, where it keeps the raise's mark.
    assert(RaiseMark < 0 ||
           std::bit_cast<uint64_t>(RaiseFill->Area) == std::bit_cast<uint64_t>(RunEngine->ChangedArea(RaiseMark)));
  } else {
    RaiseFill->Area = Elements()->AreaFromNodeList();
  }
  // What the result file and the views read of the raise.
  WriteBack();
  TRaiseFill* raise = RaiseFill.get();
  TListRaiseFill* results = FSurface->DepositionResults.get();
  HandOver([&] {
    results->Add(std::move(RaiseFill));
    results->SetRaiseIndex(results->Count() - 1);
  });
  WriteRaise(raise);
  ClearRaise();
}

void TDepositionRun::DisposeRaise(std::unique_ptr<TRaiseFill>& RaiseFill) {
  if (!RaiseFill) return;
  ClearFront();
  ListSequence->ClearSequenceFill();
  // The sequence ponds this raise recorded go with it.
  TListDepositionPonds* ponds = FSurface->DepositionResults->SequencePonds.get();
  if (ponds->Count() > SequencePondsAtRaise)
    HandOver([&] {
      while (ponds->Count() > SequencePondsAtRaise) ponds->Delete(ponds->Count() - 1);
    });
  RaiseFill.reset();
}

void TDepositionRun::WriteRaise(TRaiseFill*) {
  FlagRaisedForRecord();
  ++FileResult->Index;
}

void TDepositionRun::FlagRaisedForRecord() {
  // Only a record of the result file reads the raised triangles' marks on
  // their objects (the raise surface it stores): with no file open or to be
  // opened for the raise, those raised so far wait for the first record.
  // The record tells a raised triangle by its flag 4 among triangles that
  // all have flags (one without any counts as raised).
  if (DataFileStream || FileResult->Initialised) {
    GiveObjectFlags();
    MarkRaisedObjects();
    if (std::exchange(KeptDepositUnmarked, false)) MarkKeptDeposit();
  }
}

void TDepositionRun::MarkKeptDeposit() {
  const int values = FSurface->DepositionResults->SurfaceValueIndex;
  if (values < 0) return;
  // Deposit only raises: a triangle the kept raises raised stays raised
  // (and flagged) for the rest of the run.
  TListElementSurface* elements = Elements();
  for (int i = 0; i < elements->Count(); ++i) {
    TElementSurface* element = elements->GetElement(i);
    if (element->Raised(values)) element->SetFlagVal(FlagRaised, true);
  }
}

void TDepositionRun::RaiseFillUpdate() { FileResult->UpdateResultsTail(); }

// --- The solver -----------------------------------------------------------------------------------

std::unique_ptr<TSolveDeposition> TDepositionRun::GetSolveSequence() {
  std::unique_ptr<TSolveDeposition> solver;
  if (Materials->CycloneBeach())
    solver = std::make_unique<TSolveCyclone>(BarrierLines, DepositionPond, FVectors, Materials, FSurface);
  else
    solver = std::make_unique<TSolveDeposition>(BarrierLines, DepositionPond, FVectors, Materials, FSurface);
  solver->AssessedElements = ElementsAssessed.get();
  solver->Arrays = RunEngine;
  TListFrontElement* front = ElementsFront.get();
  // A front enters only triangles it may deposit on (a barrier is never
  // entered): each is a data triangle of the front.
  solver->OnProcessElement = [front](TElementSurface* Element) {
    front->AddElement(FlagFront, Element);
    front->AddDataElement(FlagFrontData, Element);
  };
  TListSurfaceElement* assessed = ElementsAssessed.get();
  TListSurfaceElement* render = ElementsRender.get();
  solver->OnAssessElement = [assessed, render](TElementSurface* Element) {
    AddOnce(*assessed, FlagAssessed, Element);
    AddOnce(*render, FlagRender, Element);
  };
  solver->OnSetBarrierElements = [this] { SetBarrierElements(); };
  if (RunEngine) {
    // The arrays list what each node run assessed and entered: the
    // entered ones are the front's data triangles, which join the raise's
    // as the node run ends (the assessed ones only fed lists nothing reads
    // during a run).
    solver->AssessedElements = nullptr;
    solver->OnAssessElement = nullptr;
    solver->OnProcessElement = nullptr;
    solver->OnArraysNodeRun = [this](const TNodeRunArrays& Engine) { JoinRaise(Engine.Entered()); };
  }
  solver->OnClearBarrierElements = [this] { ClearBarrierElements(); };
  return solver;
}
