/*
 * Maintains surfaces and their node lists as two parallel arrays. Surfaces holds shared pointers
 * to the surfaces, and the inherited FDataArray holds each surface's node list at the same index,
 * so that the list tools can work on it. The surfaces own the node lists, although FDataArray
 * stores them in unique_ptr, so an entry must be released before it is erased, cleared or
 * replaced. Adding, removing and moving must touch both arrays in the same way, because streaming,
 * editing and import find a surface by its list's index. Whole-set operations, XML and
 * verification run over the surfaces.
 */
#include "surface/ArraySurface.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/IData.h"
#include "core/ListTextHelpers.h"
#include "core/Platform.h"
#include "core/Snap.h"
#include "core/XMLVesk.h"
#include "geometry/DataNavigate.h"
#include "render/DataContour.h"
#include "render/RenderOptions.h"

namespace {

// A list added alone would have no partner in Surfaces and would shift the pairing of the two
// arrays, so the inherited ways of adding, replacing or creating a bare list all throw this.
EVesk Refused() {
  return EVesk(QStringLiteral("A node list joins the surfaces only with its surface."));
}

}  // namespace

// The lists must be released before the base class destroys FDataArray, which would otherwise
// delete lists that their surfaces also free. The qualified name makes plain that no derived
// override runs from a destructor.
TArraySurface::~TArraySurface() { TArraySurface::FreeDataArray(); }

// --- Both arrays --------------------------------------------------------------------

void TArraySurface::FreeDataArray() {
  // The lists belong to their surfaces.
  for (auto& list : FDataArray) (void)list.release();
  // Only the emptied pointers are cleared here. Clearing Surfaces next drops the array's share in
  // each surface, so one that is held elsewhere lives on with its list.
  FDataArray.clear();
  Surfaces.clear();
}

// The list is released before the erase, which would otherwise free it a second time beside its
// surface. An index outside the set is ignored and leaves the changed flag alone.
void TArraySurface::Remove(int Index) {
  if (Index < 0 || Index >= Count()) return;
  (void)FDataArray[static_cast<std::size_t>(Index)].release();
  FDataArray.erase(FDataArray.begin() + Index);
  if (Index < SurfaceCount()) Surfaces.erase(Surfaces.begin() + Index);
  SetActiveIndex(std::max(FActiveIndex, Count() - 1));
  SetDataChanged(true);
}

void TArraySurface::RemoveAll() {
  FreeDataArray();
  SetActiveIndex(-1);
}

int64_t TArraySurface::GetStreamDataCount() const {
  int64_t count = 0;
  for (const ISurfacePtr& surface : Surfaces)
    if (surface) count += surface->GetStreamDataCount();
  return count;
}

// Stores the new surface before handing out its node list, so the bare pointer stays valid. The
// caller must put that list into FDataArray at once, or the two arrays no longer match.
TListNodeSurface* TArraySurface::NewList(int /*ListType*/) {
  ISurfacePtr surface = NewSurface();
  Surfaces.push_back(surface);
  return surface->GetNodesSurface();
}

ISurfacePtr TArraySurface::NewSurface() const { return std::make_shared<TSurface>(); }

IListDataEdit* TArraySurface::AddNew(int ListType) {
  TListNodeSurface* list = NewList(ListType);
  list->SetParent(this);
  FDataArray.emplace_back(list);
  SetDataChanged(true);
  return list;
}

// Appends to what the array already holds. StreamList looks the surface up by index, so the list
// and the surface must both be in place before it is called: for the third list the index is 2,
// and Surfaces[2] is read.
bool TArraySurface::ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                                  const IUpdateUIPtr& UpdateUI) {
  for (int i = 0; i < Count; ++i) {
    (void)Stream.ReadAs<uint8_t>();  // the list type, always 0
    TListNodeSurface* list = NewList(0);
    list->SetParent(this);
    FDataArray.emplace_back(list);
    StreamList(static_cast<int>(FDataArray.size()) - 1, Action, Version, Stream, UpdateUI);
  }
  return true;
}

void TArraySurface::StreamList(int Index, TModeRW Action, TFileVersion Version, TStream& Stream,
                               const IUpdateUIPtr& UpdateUI) {
  // The whole surface is streamed, not just the node list at this index; an index without a
  // surface is skipped.
  if (const ISurfacePtr surface = GetSurface(Index)) surface->StreamData(Action, Version, Stream, UpdateUI);
}

TObjectArray TArraySurface::ActiveUndoRedoItems() {
  const ISurfacePtr surface = ActiveSurface();
  if (!surface) return {};
  return {surface->GetElements(), surface->GetNodes()};
}

// Starts from the inherited result and replaces it only with a strictly nearer break line, so a
// tie keeps the result already found. With a list at distance 5 and a break line at 3, the break
// line is returned.
TClosestEdit TArraySurface::GetClosestEdit(const TCoOrd& CoOrd) {
  TClosestEdit result = TArrayListData::GetClosestEdit(CoOrd);
  for (const ISurfacePtr& surface : Surfaces) {
    TBreakLines* lines = surface ? surface->GetBreakLines() : nullptr;
    if (!lines) continue;
    TClosestEdit candidate;
    for (int i = 0; i < lines->Count(); ++i) {
      TBreakLine* line = lines->Items(i);
      // Hidden and empty break lines cannot be picked.
      if (!line || !line->GetVisible() || line->Count() < 1) continue;
      const float distance = line->ClosestDistance(CoOrd);
      // A NaN distance must be skipped: were it taken as the first candidate, no later comparison
      // with it would be true and nearer lines would be lost.
      if (std::isnan(distance)) continue;
      if (!candidate.Valid() || distance < candidate.Distance) candidate = TClosestEdit::Create(distance, line);
    }
    if (candidate.Valid() && result.Distance > candidate.Distance) result = candidate;
  }
  return result;
}

void TArraySurface::HideAll() {
  TArrayListData::HideAll();
  HideAllNodes();
  HideAllElements();
}

void TArraySurface::ShowAll() {
  TArrayListData::ShowAll();
  ShowAllNodes();
  ShowAllElements();
}

void TArraySurface::MoveDown() {
  if (Count() < 2 || FActiveIndex <= 0 || FActiveIndex >= Count()) return;
  // Both arrays must make the same exchange. This one is done first, with FActiveIndex as it
  // stands before the inherited move: active index 2 swaps surfaces 2 and 1. The guard above
  // leaves the first entry where it is.
  std::swap(Surfaces[static_cast<std::size_t>(FActiveIndex)], Surfaces[static_cast<std::size_t>(FActiveIndex - 1)]);
  TArrayListData::MoveDown();
}

void TArraySurface::MoveUp() {
  // The last entry cannot move further, so a swap beyond the end of Surfaces is ruled out here.
  if (Count() < 2 || FActiveIndex < 0 || FActiveIndex >= Count() - 1) return;
  std::swap(Surfaces[static_cast<std::size_t>(FActiveIndex)], Surfaces[static_cast<std::size_t>(FActiveIndex + 1)]);
  TArrayListData::MoveUp();
}

void TArraySurface::Add(std::unique_ptr<TListNodeSurface> DataList) {
  // The caller's list is its own to free.
  (void)DataList;
  throw Refused();
}

void TArraySurface::Insert(int /*Index*/, std::unique_ptr<TListNodeSurface> /*DataList*/) { throw Refused(); }

std::unique_ptr<TListNodeSurface> TArraySurface::SetDataArray(int /*Index*/, std::unique_ptr<TListNodeSurface> /*Value*/) {
  throw Refused();
}

std::unique_ptr<TListNodeSurface> TArraySurface::CreateList(int /*ListType*/) { throw Refused(); }

void TArraySurface::SetNodes(int /*Index*/, TListNodeSurface* /*Value*/) { throw Refused(); }

// The old list is let go rather than deleted, since FDataArray never owns a list. The new one
// takes the same position, so the pairing with Surfaces holds, and it gets this array as its
// parent.
void TArraySurface::NodesReplaced(TListNodeSurface* Old, TListNodeSurface* New) {
  for (auto& list : FDataArray)
    if (list.get() == Old) {
      (void)list.release();
      list.reset(New);
      New->SetParent(this);
    }
}

// Turns "none active" into the first surface and leaves a valid choice alone: -1 becomes 0, 3
// stays 3.
void TArraySurface::ActivateFirst() { SetActiveIndex(std::max(FActiveIndex, 0)); }

ISurfacePtr TArraySurface::Add() {
  // NewList has already put the surface into Surfaces, so only the list is added here. The
  // overload for an existing surface has to fill both arrays itself.
  FDataArray.emplace_back(NewList(0));
  FDataArray.back()->SetParent(this);
  ActivateFirst();
  return LastSurface();
}

void TArraySurface::Add(const ISurfacePtr& SurfaceModel) {
  if (!SurfaceModel) return;
  FDataArray.emplace_back(SurfaceModel->GetNodesSurface());
  FDataArray.back()->SetParent(this);
  Surfaces.push_back(SurfaceModel);
  ActivateFirst();
}

// --- Surfaces -----------------------------------------------------------------------

ISurfacePtr TArraySurface::GetSurface(int Index) const {
  if (Index < 0 || Index >= SurfaceCount()) return nullptr;
  return Surfaces[static_cast<std::size_t>(Index)];
}

int TArraySurface::Position(const ISurfacePtr& SurfaceModel) const {
  const auto found = std::find(Surfaces.begin(), Surfaces.end(), SurfaceModel);
  // A null argument gives -1 even if the array contains a null entry that std::find would match.
  return found == Surfaces.end() || !SurfaceModel ? -1 : static_cast<int>(found - Surfaces.begin());
}

// --- Whole-set operations -------------------------------------------------------------

bool TArraySurface::HasElements() const {
  return std::any_of(Surfaces.begin(), Surfaces.end(), [](const ISurfacePtr& s) { return s && s->HasElements(); });
}

// For an empty set this and AllNodesHidden are both True, and the same goes for the two element
// tests. With some nodes shown and some hidden, both are False.
bool TArraySurface::AllNodesVisible() const {
  return std::all_of(Surfaces.begin(), Surfaces.end(), [](const ISurfacePtr& s) { return s->GetNodes()->GetVisible(); });
}

bool TArraySurface::AllNodesHidden() const {
  return std::none_of(Surfaces.begin(), Surfaces.end(), [](const ISurfacePtr& s) { return s->GetNodes()->GetVisible(); });
}

bool TArraySurface::AllElementsVisible() const {
  return std::all_of(Surfaces.begin(), Surfaces.end(),
                     [](const ISurfacePtr& s) { return s->GetElements()->GetVisible(); });
}

bool TArraySurface::AllElementsHidden() const {
  return std::none_of(Surfaces.begin(), Surfaces.end(),
                      [](const ISurfacePtr& s) { return s->GetElements()->GetVisible(); });
}

void TArraySurface::ShowAllNodes() {
  for (const ISurfacePtr& s : Surfaces) s->GetNodes()->SetVisible(true);
}

void TArraySurface::HideAllNodes() {
  for (const ISurfacePtr& s : Surfaces) s->GetNodes()->SetVisible(false);
}

void TArraySurface::ShowAllElements() {
  for (const ISurfacePtr& s : Surfaces) s->GetElements()->SetVisible(true);
}

void TArraySurface::HideAllElements() {
  for (const ISurfacePtr& s : Surfaces) s->GetElements()->SetVisible(false);
}

// Each surface receives its own copy of the settings, and its contours are generated only after
// that, so they follow the new values.
void TArraySurface::CopyContoursToAll(const TDataContour& ContourData) {
  for (const ISurfacePtr& s : Surfaces) {
    TListElementSurface* elements = s->GetElements();
    elements->ElementOptions()->ContourData->Assign(&ContourData);
    elements->GenerateContours();
  }
}

void TArraySurface::DisposeNullSurfaces() {
  // Running from the end keeps the indexes still to be visited valid, because Remove shifts only
  // the entries behind the removed one.
  for (int i = Count() - 1; i >= 0; --i) {
    const ISurfacePtr surface = GetSurface(i);
    if (!surface || !surface->HasNodes()) Remove(i);
  }
}

void TArraySurface::RemoveAllBreakLines() {
  for (const ISurfacePtr& s : Surfaces)
    if (TBreakLines* lines = s->GetBreakLines()) lines->RemoveAll();
}

void TArraySurface::ScaleData(const TCoOrd& Scales) {
  for (const ISurfacePtr& s : Surfaces) s->GetNodes()->Scale(Scales);
}

void TArraySurface::TranslateData(const TCoOrd& Translation) {
  for (const ISurfacePtr& s : Surfaces) s->GetNodes()->Translate(Translation);
}

void TArraySurface::glSetData() {
  for (const ISurfacePtr& s : Surfaces) s->glSetData();
}

// The node lists of all surfaces compete, with no test of visibility here; a candidate replaces
// the result only when it is initialised and closer to CoOrd.
TClosestData TArraySurface::Snap(const TCoOrd& CoOrd, TSnapData* Snap) {
  TClosestData result;
  result.Initialise();
  for (auto& list : FDataArray) {
    const TClosestData candidate = list->GetClosestSnap(CoOrd, Snap);
    if (candidate.Initialised && candidate.Closer(CoOrd, result)) result = candidate;
  }
  return result;
}

int TArraySurface::Verify(TSetSurfaceVerifyScope Scope, const TVerifySurface& VerifySurface, TVerifyNode& TreeNodes) {
  // With none of these three scopes there is nothing to report, and the tree gets no "Surface"
  // branch.
  if (!Scope.Contains(svsNodes) && !Scope.Contains(svsElements) && !Scope.Contains(svsElementShape)) return 0;
  TVerifyNode& top = TreeNodes.AddChild(QStringLiteral("Surface"));
  int result = 0;
  for (int i = 0; i < Count(); ++i) {
    const ISurfacePtr surface = GetSurface(i);
    // An empty VerifySurface accepts every surface; otherwise it can leave some out. Skipped
    // surfaces get no branch, but the others keep the number of their position, so index 2 is
    // always "Surface 3".
    if (!surface || (VerifySurface && !VerifySurface(surface))) continue;
    TVerifyNode& child = top.AddChild(QStringLiteral("Surface ") + QString::number(i + 1));
    const int status = surface->Verify(Scope, i, child);
    child.SetImages(status);
    // The highest status found is passed up, so the top branch shows it and the caller receives
    // it.
    result = std::max(result, status);
  }
  top.SetImages(result);
  return result;
}

// --- DXF import -----------------------------------------------------------------------

int TArraySurface::DXFImportAction() {
  TListNodeSurface* active = GetDataArray(ActiveIndex());
  if (!active || active->Count() == 0) return ImportActionAppend;
  return AskDataImportAction(true);
}

TUndoPtr TArraySurface::DXFImport(int ImportAction, TListDXFEntities* Entities, const TOnUndo& OnUndo,
                                  const IUpdateUIPtr& UpdateUI) {
  if (ImportAction == ImportActionNewData) {
    // The new surface has to be added and made active first, because the import below goes to
    // whichever surface is active.
    AddNew(DetermineNewDataType());
    SetActiveIndex(Count() - 1);
  }
  // The bare pointer outlives the temporary shared pointer because Surfaces still holds the
  // surface. The cast gives null when no surface is active or the surface offers no DXF import,
  // and nothing is imported then.
  auto* import = dynamic_cast<IDXFImport*>(ActiveSurface().get());
  if (!import) return nullptr;
  return import->DXFImport(ImportAction, Entities, OnUndo, UpdateUI);
}

// --- The stream -------------------------------------------------------------------------

ISurfacePtr CreateSurfaceStream(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  auto surface = std::make_shared<TSurface>();
  surface->StreamData(Action, Version, Stream, UpdateUI);
  return surface;
}

// --- LandXML ----------------------------------------------------------------------------

void TArraySurface::XMLWrite(TXMLVesk& XML) {
  XML.NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Surfaces")));
  try {
    for (int i = 0; i < SurfaceCount(); ++i) GetSurface(i)->XMLWrite(i, XML);
  } catch (...) {
    // The element is closed even after a failure. A second error while closing is swallowed so
    // that the first one reaches the caller.
    try {
      XML.NodeWrite(wsFin, TXMLNode());
    } catch (...) {
    }
    throw;
  }
  XML.NodeWrite(wsFin, TXMLNode());
}

namespace ArraySurfaceXML {

// The surfaces of the first "Surfaces" element, each made by Make before it
// is read.
template <class TSurfacePtr, class TMake>
std::vector<TSurfacePtr> ReadSurfaces(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI, TMake&& Make) {
  std::vector<TSurfacePtr> result;
  const TXMLNode start = XML.GetNode(QStringLiteral("Surfaces"));
  // A missing or empty element gives an empty result, before the status text is touched.
  if (start.Kind == tkNone || start.EmptyElement) return result;
  XML.SetStatus(QStringLiteral("Parsing Surfaces..."));
  // The destructor clears the status text on each way out, including an exception from reading a
  // surface.
  struct TClear {
    TXMLVesk& XML;
    ~TClear() { XML.SetStatus(QString()); }
  } clear{XML};
  for (;;) {
    const TXMLNode tag = XML.ReadTag();
    // Reading stops at the next tag named "Surfaces", normally the closing one, or when the tags
    // run out. Anything else that is not an opening "Surface" is passed over.
    if (tag.Kind == tkNone || tag.Kind == tkEOF || tag.Name == "Surfaces") break;
    if (tag.Kind != tkNode || tag.Name != "Surface") continue;
    const ISurfacePtr surface = Make();
    surface->GetNodes()->SetDescription(tag.GetAttribute(QStringLiteral("name")));
    result.push_back(surface);
    // An empty element has no content to read, but its surface still counts in the result, with
    // its name as the description.
    if (!tag.EmptyElement) surface->XMLRead(XML, UpdateUI);
  }
  return result;
}

}  // namespace ArraySurfaceXML

std::vector<ISurface3DPtr> TArraySurface::XMLRead(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) {
  // Add puts each surface into the array before it is read, so if reading fails, the surfaces made
  // so far, including the unfinished one, remain in the array.
  return ArraySurfaceXML::ReadSurfaces<ISurface3DPtr>(XML, UpdateUI, [this] { return Add(); });
}

std::vector<ISurfacePtr> TArraySurface::XMLReadApart(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) const {
  // NewSurface leaves the array untouched, so the caller alone holds the surfaces, and a failure
  // while reading discards them all.
  return ArraySurfaceXML::ReadSurfaces<ISurfacePtr>(XML, UpdateUI, [this] { return NewSurface(); });
}
