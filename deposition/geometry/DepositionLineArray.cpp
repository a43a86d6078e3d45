/*
 * Manages a model's deposition lines as a group: makes them, regenerates their slope vectors,
 * raises their cyclone embankments, verifies, stores, snaps to and deletes them. The work is done
 * in each line, while the loops here settle the order and combine the answers. Lines share one
 * vector array, which owns their vector lists and keeps the vector sequence, so a line refers to a
 * list it no longer owns. Vectors must therefore leave the sequence before they are freed, whether
 * by regeneration, reading or deletion. Regeneration is driven by change: lines that have
 * up-to-date vectors are passed over.
 */
#include "deposition/geometry/DepositionLineArray.h"

#include <algorithm>

#include "core/BlockCache.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElementSurface.h"
#include "geometry/DataNavigate.h"

TDepositionLineArray::TDepositionLineArray(TArrayDepositionVector* ADepositionVectorArray, TVecParams* AVecParams)
    : DepositionVectorArray(ADepositionVectorArray), VecParams(AVecParams) {
  SetDataChanged(false);
}

// The line hands its vector list to the vector array and goes on using it through its own
// DepositionVectors pointer. Without a vector array the line stays the owner. The elevation
// function is copied into the line here, so one set on the array later does not reach lines
// already made.
std::unique_ptr<TDepositionLine> TDepositionLineArray::CreateList(int) {
  auto line = std::make_unique<TDepositionLine>(vtVectorBoundary, VecParams);
  line->SurfaceElevation = SurfaceElevation;
  if (DepositionVectorArray) {
    line->DepositionVectorArray = DepositionVectorArray;
    DepositionVectorArray->Add(line->TakeVectors());
  }
  return line;
}

void TDepositionLineArray::GenerateDepositionVectors(ISurface* Surface) {
  // A line's old vectors are freed as the next line's are made: their
  // blocks pass from one to the other on this thread.
  const TBlockCache blocks;
  // Lines without vectors or with changed vector data. A line that is up to date keeps its
  // vectors, and its list stays in the sequence throughout.
  std::vector<TDepositionLine*> changed;
  for (int i = 0; i < Count(); ++i)
    if (TDepositionLine* line = Line(i); line && (!line->HasVectors() || line->VectorDataChanged()))
      changed.push_back(line);
  // The sequence is walked once for all the lines, not once per line.
  const auto lists = [&changed] {
    // Collected afresh on each call, once to take the lists out and once to put them back, so the
    // pointers are those the lines hold at that moment.
    std::vector<const TListDepositionVector*> lists;
    for (TDepositionLine* line : changed)
      if (line->DepositionVectors) lists.push_back(line->DepositionVectors);
    return lists;
  };
  // This has to come before the loop below: regenerating a line frees its old vectors, and the
  // sequence would otherwise still refer to them.
  if (DepositionVectorArray) DepositionVectorArray->VectorSequence->RemoveVectorLists(lists());
  // The vectors go back into the sequence whatever happens, so a failed
  // line leaves none of its vectors out (nor any freed one in).
  auto putBack = [this, &lists] {
    if (DepositionVectorArray) DepositionVectorArray->VectorSequence->AddVectorLists(lists());
  };
  try {
    // The terrain's outline is the one the terrain keeps from one
    // generation to the next (made again only after the terrain changed).
    // Only a line of two points or more has edges to put corners on: a new
    // document's empty line never needs the outline made.
    TListElementSurface* elements = Surface && !changed.empty() ? Surface->GetElements() : nullptr;
    const bool hasEdges =
        std::any_of(changed.begin(), changed.end(), [](const TDepositionLine* Line) { return Line->Count() >= 2; });
    const TTwoDEdgeList* outline = elements && hasEdges ? elements->Outline() : nullptr;
    // An outline without edges is passed on as null, the same as having no outline.
    const TTwoDEdgeList* boundary = outline && outline->Count() > 0 ? outline : nullptr;
    const TScopedTerrainRange range(elements);
    for (TDepositionLine* line : changed) {
      // Its vectors have left the sequence above.
      line->RegenerateDepositionVectors(elements, boundary);
      // Only lists whose graphics are already set up have their drawing data renewed here.
      if (line->DepositionVectors->GraphicsInitialised()) line->DepositionVectors->glSetData();
    }
  } catch (...) {
    // The exception goes on to the caller and the array's changed flag is not cleared, since that
    // happens only after every changed line has succeeded.
    putBack();
    throw;
  }
  putBack();
  SetDataChanged(false);
}

void TDepositionLineArray::RunEmbankments(const IUpdateUIPtr& UpdateUI, TArrayEmbankmentFill& EmbankmentResults,
                                          const ISurfacePtr& SurfaceModel) {
  // Ends the progress display on every way out of the method, an exception from a line's
  // embankment included. A null UpdateUI is allowed.
  struct TFinalise {
    const IUpdateUIPtr& UI;
    ~TFinalise() {
      if (UI) UI->Finalise();
    }
  } finalise{UpdateUI};
  for (int i = 0; i < Count(); ++i) {
    TDepositionLine* line = Line(i);
    if (!line || !line->RunEmbankment()) continue;
    if (UpdateUI)
      UpdateUI->UpdateStatus(QStringLiteral("Deposition Line") + QStringLiteral(" ") + QString::number(i + 1) +
                             QStringLiteral(": ") + QStringLiteral("Generating Embankment(s)..."));
    TListFillEmbankment* fill = EmbankmentResults.Add(i);
    line->GenerateEmbankments(UpdateUI, fill, SurfaceModel);
  }
}

// Each line reports into its own child node, whose image index is that line's severity. The
// highest one is returned: lines answering 0, 2 and 1 give 2, and an array without lines gives 0.
int TDepositionLineArray::Verify(TVectorSlopeArray* VectorSlopes, ISurface* SurfaceModel, TVerifyNode& Items) {
  TVerifyNode& root = Items.AddChild(QStringLiteral("Deposition Lines"));
  int severity = 0;
  for (int i = 0; i < Count(); ++i) {
    TVerifyNode& node = root.AddChild(QStringLiteral("Deposition Line") + QStringLiteral(" ") + QString::number(i + 1));
    const int s = Line(i)->Verify(i, node, VectorSlopes, SurfaceModel);
    node.ImageIndex = s;
    severity = std::max(severity, s);
  }
  return severity;
}

void TDepositionLineArray::StreamData(TModeRW Action, TFileVersion Version, ISurface* SurfaceModel, TStream& Stream,
                                      const IUpdateUIPtr& UpdateUI) {
  TListRaiseElev* raises = VecParams ? VecParams->RaiseElevations : nullptr;
  TVectorSlopeArray* slopes = VecParams ? VecParams->SideSlopes : nullptr;
  TArrayMaterial* materials = VecParams ? VecParams->Materials : nullptr;
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
      // A byte that carries nothing but belongs to the stored form: reading skips one before each
      // line, so dropping it on one side only would shift everything after it.
      Stream.WriteValue(uint8_t{0});
      Line(i)->StreamData(rwWrite, Version, Stream, SurfaceModel, raises, slopes, materials, UpdateUI);
    }
    return;
  }
  if (Action != rwRead) return;
  // The vector lists of the lines read are the array's; those of the lines
  // dropped here go with their lines' vectors out of the sequence.
  if (DepositionVectorArray) {
    // Gathered while the old lines still exist, so this must stay ahead of FreeDataArray. The test
    // answers true for lists that belong to none of these lines.
    const std::vector<TListDepositionVector*> old = DepositionVectorsArray();
    DepositionVectorArray->RemoveInvalidVectors([&old](TListDepositionVector* List) {
      return std::find(old.begin(), old.end(), List) == old.end();
    });
  }
  FreeDataArray();
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, 1, QStringLiteral("deposition line"));
  if (count > 0) SetActiveIndex(0);
  for (int i = 0; i < count; ++i) {
    Stream.ReadAs<uint8_t>();
    std::unique_ptr<TDepositionLine> line = CreateList(0);
    // Taken before the move below empties the unique_ptr. The array owns the line before its data
    // is read, so a read that throws does not leave the line without an owner.
    TDepositionLine* read = line.get();
    line->SetParent(this);
    SetDataArray(Count(), std::move(line));
    read->StreamData(rwRead, Version, Stream, SurfaceModel, raises, slopes, materials, UpdateUI);
  }
  if (count > 0) SetActiveIndex(0);
}

std::vector<TListDepositionVector*> TDepositionLineArray::DepositionVectorsArray() const {
  std::vector<TListDepositionVector*> lists;
  for (int i = 0; i < Count(); ++i)
    if (Line(i)) lists.push_back(Line(i)->DepositionVectors);
  return lists;
}

// The changed flag goes into the store with the line, so vectors disposed of before a save are
// made again after loading.
void TDepositionLineArray::DisposeAllVectors() {
  for (int i = 0; i < Count(); ++i) {
    Line(i)->ClearVectors();
    Line(i)->SetDataChanged(true);
  }
}

bool TDepositionLineArray::HasMaterial(const TMaterial* Material) const {
  for (int i = 0; i < Count(); ++i)
    if (Line(i)->HasMaterial(Material)) return true;
  return false;
}
bool TDepositionLineArray::HasRaiseElev(const TRaiseElev* RaiseElev) const {
  for (int i = 0; i < Count(); ++i)
    if (Line(i)->HasRaiseElev(RaiseElev)) return true;
  return false;
}
bool TDepositionLineArray::HasSideSlope(const TVectorSlope* Slope) const {
  for (int i = 0; i < Count(); ++i)
    if (Line(i)->HasSideSlope(Slope)) return true;
  return false;
}
bool TDepositionLineArray::HasVectors() const {
  for (int i = 0; i < Count(); ++i)
    if (Line(i)->HasVectors()) return true;
  return false;
}
bool TDepositionLineArray::RunEmbankment() const {
  for (int i = 0; i < Count(); ++i)
    if (Line(i)->RunEmbankment()) return true;
  return false;
}
bool TDepositionLineArray::VectorDataChanged() const {
  for (int i = 0; i < Count(); ++i)
    if (Line(i)->VectorDataChanged()) return true;
  return false;
}
bool TDepositionLineArray::HasVectorList(const TListDepositionVector* VectorList) const {
  for (int i = 0; i < Count(); ++i)
    if (Line(i)->DepositionVectors == VectorList) return true;
  return false;
}

// Lines are not filtered by their run flag here, and each must have its cyclone embankment object.
// Increments of 3, 0 and 4 give 7.
int TDepositionLineArray::CycloneEmbankmentRaiseIncrements() const {
  int sum = 0;
  for (int i = 0; i < Count(); ++i) sum += Line(i)->CycloneEmbankment->RaiseIncrements();
  return sum;
}

void TDepositionLineArray::InitialiseVectors(const std::shared_ptr<TElevationPond>& Pond) {
  for (int i = 0; i < Count(); ++i) Line(i)->InitialiseVectors(i, Pond);
}

void TDepositionLineArray::ResetVectorMaximumElevations(TListElementSurface* Elements) {
  for (int i = 0; i < Count(); ++i) Line(i)->ResetVectorLimits(Elements);
}

void TDepositionLineArray::Scale(const TCoOrd& Factors) {
  for (int i = 0; i < Count(); ++i) Line(i)->Scale(Factors);
}

void TDepositionLineArray::Translate(const TCoOrd& Offset) {
  for (int i = 0; i < Count(); ++i) Line(i)->Translate(Offset);
}

// Each line offers its own closest point, and a candidate replaces the result only when it is
// closer to CoOrd. The result stays uninitialised when no line offers one, which the caller has to
// check.
TClosestData TDepositionLineArray::Snap(const TCoOrd& CoOrd, TSnapData* SnapData) {
  TClosestData result;
  result.Initialise();
  for (int i = 0; i < Count(); ++i) {
    TClosestData candidate = Line(i)->GetClosestSnap(CoOrd, SnapData);
    if (candidate.Initialised && candidate.Closer(CoOrd, result)) result = candidate;
  }
  return result;
}

IRenderInit* TDepositionLineArray::GetGraphData(int Index) const { return GetDataArray(Index); }

void TDepositionLineArray::DeleteList(int Index) {
  // The line's vectors refer to its edges: they leave the sequence and go
  // before the line does (its empty vector list stays with the array).
  if (TDepositionLine* line = Line(Index)) line->ClearVectors();
  TArrayListData<TDepositionLine>::DeleteList(Index);
}

// As when deleting a single line, vectors are cleared while their lines still exist, and only then
// are the lines removed.
void TDepositionLineArray::RemoveAll() {
  for (int i = 0; i < Count(); ++i) Line(i)->ClearVectors();
  TArrayListData<TDepositionLine>::RemoveAll();
}
