// The triangulation of a surface: the Delaunay kernel over the radially
// sorted node list (exact predicates, a symbolic vertex at infinity, so every
// distinct node is used and the hull closes without super nodes), its mesh
// turned into the list's triangles and node links at once, then every break
// line forced in by swaps on that same mesh, in list order. Single nodes go
// in by the kernel's cavity step on the list's index mesh.
#include <unordered_map>

#include "core/HugePages.h"
#include "core/IntervalShading.h"
#include "core/Parallel.h"
#include "surface/Surface.h"
#include "surface/TinMeshCache.h"

void TSurface::Triangulate(const IUpdateUIPtr& UpdateUI) {
  CheckEdit();
  if (!FElements || !FNodes || FNodes->Count() <= 3) return;
  FElements->RemoveAll(nullptr);
  FElements->SetAutoGenerateGLData(false);
  FElements->UpdateBoundaryEdgeList = false;
  const auto restore = [this] {
    FElements->SetAutoGenerateGLData(true);
    FElements->UpdateBoundaryEdgeList = true;
  };
  try {
    if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Sorting nodes..."));
    // The sorted positions become the index mesh's copy, which a series of
    // insertions grows: room for it now.
    std::vector<TCoOrd> coOrds;
    const std::size_t room = TTinMeshCache::WithRoom(static_cast<std::size_t>(FNodes->Count()));
    coOrds.reserve(room);
    AdviseHugePages(coOrds.data(), room * sizeof(TCoOrd));
    FNodes->SortRadial(FNodes->GetNode(0)->CoOrd, &coOrds);
    TriangulateNodes(UpdateUI, std::move(coOrds));

    // A line through a node that was not inserted (it coincides with one
    // that was) is constrained through the node used in its place.
    std::unordered_map<const TNode3D*, TNode3D*> replaced;
    for (const TTriangulationReport::TNode& node : FLastTriangulation.NotInserted)
      if (node.Coincident >= 0) replaced.emplace(FNodes->GetNode(node.Node), FNodes->GetNode(node.Coincident));
    FLastTriangulation.Segments = FBreakLines->Constrain(UpdateUI, [&replaced](TNode3D* Node) {
      const auto found = replaced.find(Node);
      return found == replaced.end() ? Node : found->second;
    });
    // The index mesh stays beside the triangles (about 90 bytes a node): the
    // first insertion, section or line walk after a triangulation would
    // otherwise make it again from the triangles, at survey scale the better
    // part of a second. Its marks are the break lines' as constrained here
    // (a segment end that was not inserted through the node used instead).
    if (FElements->IndexMeshBuilt()) FElements->MeshCache().BreakLinesMarked = true;

    if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Finalising triangulation..."));
    try {
      if (!FElements->ElementOptions()->IntervalData->Initialised()) FElements->AutoShade();
    } catch (...) {
      if (UpdateUI) UpdateUI->Finalise();
      throw;
    }
    if (UpdateUI) {
      if (!FLastTriangulation.Empty()) UpdateUI->UpdateStatus(FLastTriangulation.Text());
      UpdateUI->Finalise();
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TSurface::TriangulateNodes(const IUpdateUIPtr& UpdateUI, std::vector<TCoOrd>&& CoOrds) {
  const int count = FNodes->Count();
  if (UpdateUI) {
    UpdateUI->InitialiseProgress(1, 0, count);
    UpdateUI->UpdateStatus(QStringLiteral("Triangulating Surface..."));
  }
  FLastTriangulation = {};
  try {
    std::vector<TCoOrd> coOrds = std::move(CoOrds);
    if (coOrds.size() != static_cast<std::size_t>(count)) {
      ResizeOnHugePages(coOrds, static_cast<std::size_t>(count));
      ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
        for (int64_t i = Begin; i < End; ++i) coOrds[static_cast<std::size_t>(i)] = FNodes->GetNode(static_cast<int>(i))->CoOrd;
      });
    }
    TTriangulateProgress progress;
    if (UpdateUI) progress = [&UpdateUI](std::size_t Inserted, std::size_t) { UpdateUI->SetProgress(static_cast<int64_t>(Inserted)); };
    // The mesh numbered by insertion position: the triangles and their
    // links are made in that numbering, where the corners of neighbouring
    // triangles lie close together.
    TDelaunayResult result = ::TriangulateInOrder(coOrds, progress);
    for (const TNotInserted& node : result.NotInserted)
      FLastTriangulation.NotInserted.push_back({node.Node, node.Reason, node.Coincident});
    // The mesh just made becomes the index mesh: the break lines are forced
    // in on it, and insertions go on from it.
    FElements->AssignMesh(std::move(result.Mesh), result.Order, std::move(coOrds), true);
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
}

std::vector<TElementSurface*> TSurface::TriangulateCavity(TNodeSurface* Node, TListSurfaceElement& Cavity) {
  const int before = FElements->Count();
  MarkBreakLines();
  const TInsertResult result = FElements->InsertNodeMesh(Node, nullptr);
  if (result.Status != isInserted) return {};
  std::vector<TElementSurface*> made;
  Cavity.Items.clear();
  for (const int32_t t : result.Triangles) {
    TElementSurface* element = FElements->GetElement(t);
    Cavity.Items.push_back(element);
    if (t >= before) made.push_back(element);
  }
  return made;
}

bool TSurface::CoOrdLeftOfBoundary(const TCoOrd& CoOrd, const TListTwoDEdge& Boundary) {
  for (const TTwoDEdge* edge : Boundary.Items)
    if (edge->WhichSide(CoOrd) != wsLeft) return false;
  return true;
}

void TSurface::SwapInfiniteElements(TListSurfaceElement& Elements) {
  for (TElementSurface* element : Elements.Items)
    if (std::isinf(element->CircumCircle.R())) {
      const std::unique_ptr<TTwoDEdge> edge(element->LongestEdge());
      if (edge) FElements->SwapDiagonal(edge.get());
    }
}
