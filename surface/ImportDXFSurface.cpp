#include "surface/ImportDXFSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "core/IList.h"
#include "core/Platform.h"
#include "exchange/ListDXFEntities.h"
#include "surface/DXFImportNodes.h"
#include "surface/Predicates.h"
#include "surface/Surface3D.h"
#include "surface/TriangleCorners.h"

// --- The dialog hook ----------------------------------------------------------------

namespace ImportDXFSurfaceDialog {

TDXFImportNodesDialog& Installed() {
  static TDXFImportNodesDialog dialog;
  return dialog;
}

}  // namespace ImportDXFSurfaceDialog

TDXFImportNodesDialog SetDXFImportNodesDialog(TDXFImportNodesDialog Dialog) {
  return std::exchange(ImportDXFSurfaceDialog::Installed(), std::move(Dialog));
}

bool ShowDXFImportNodesDialog(TListDXFEntities* Entities, TDXFImportNodes& ImportNodes) {
  const TDXFImportNodesDialog dialog = ImportDXFSurfaceDialog::Installed();
  if (!dialog) return false;
  bool confirmed = false;
  Platform().Synchronize([&] { confirmed = dialog(Entities, ImportNodes); });
  return confirmed;
}

// --- The plan index of the nodes ------------------------------------------------------

// The nodes of the surface in cells of twice the look-up tolerance, so the
// first node within 0.001 in x and y is found among the 3 x 3 cells around a
// position instead of by a walk over the node list. Each cell keeps a chain
// of node positions through Next; nodes are indexed in list order.
class TImportDXFSurface::TNodeIndex {
 public:
  TNodeIndex(TListNode3D& ANodes, double ATolerance) : Tolerance(ATolerance), Cell(2 * ATolerance), FNodes(ANodes) {}

  // Takes in the nodes appended since the last call.
  void Update() {
    const int count = FNodes.Count();
    while (FIndexed < count) Insert(FIndexed++);
  }
  // Takes in the node at Position (positions in increasing order).
  void Insert(int Position) {
    if (FNext.size() <= static_cast<std::size_t>(Position)) FNext.resize(static_cast<std::size_t>(Position) + 1, -1);
    if ((FUsed + 1) * 2 > FSlots.size()) Grow((FUsed + 1) * 2);
    int64_t x = 0, y = 0;
    if (!CellOf(FNodes.GetNode(Position)->CoOrd, x, y)) {
      FOutside.push_back(Position);
      return;
    }
    TSlot& slot = FSlots[Probe(x, y)];
    if (slot.Head < 0) {
      slot.X = x;
      slot.Y = y;
      ++FUsed;
    }
    FNext[static_cast<std::size_t>(Position)] = slot.Head;
    slot.Head = Position;
  }

  const double Tolerance;
  const double Cell;

  // The first node in list order within the tolerance, or nullptr.
  TNode3D* Find(const TCoOrd& CoOrd) const {
    const int position = FindPosition(CoOrd);
    return position < 0 ? nullptr : FNodes.GetNode(position);
  }
  // Its position in the list, or -1.
  int FindPosition(const TCoOrd& CoOrd) const {
    int64_t cx = 0, cy = 0;
    int best = -1;
    if (CellOf(CoOrd, cx, cy)) {
      for (int64_t i = cx - 1; i <= cx + 1; ++i)
        for (int64_t j = cy - 1; j <= cy + 1; ++j)
          for (int k = Head(i, j); k >= 0; k = FNext[static_cast<std::size_t>(k)])
            if ((best < 0 || k < best) && FNodes.GetNode(k)->CoIncident(CoOrd, Tolerance)) best = k;
    } else {
      for (int k : FOutside)
        if ((best < 0 || k < best) && FNodes.GetNode(k)->CoIncident(CoOrd, Tolerance)) best = k;
    }
    return best;
  }

 private:
  struct TSlot {
    int64_t X = 0, Y = 0;
    int Head = -1;  // -1: empty slot
  };

  // False for a position too far out (or not a number) for the cells.
  bool CellOf(const TCoOrd& CoOrd, int64_t& X, int64_t& Y) const {
    const double x = std::floor(CoOrd.x / Cell), y = std::floor(CoOrd.y / Cell);
    constexpr double Limit = 4e18;
    if (!(std::fabs(x) < Limit) || !(std::fabs(y) < Limit)) return false;
    X = static_cast<int64_t>(x);
    Y = static_cast<int64_t>(y);
    return true;
  }
  static std::size_t Hash(int64_t X, int64_t Y) {
    uint64_t h = static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(Y) + 0x632BE59BD9B4E019ULL);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  std::size_t Probe(int64_t X, int64_t Y) const {
    const std::size_t mask = FSlots.size() - 1;
    std::size_t s = Hash(X, Y) & mask;
    while (FSlots[s].Head >= 0 && (FSlots[s].X != X || FSlots[s].Y != Y)) s = (s + 1) & mask;
    return s;
  }
  int Head(int64_t X, int64_t Y) const {
    if (FSlots.empty()) return -1;
    const TSlot& slot = FSlots[Probe(X, Y)];
    return slot.Head;
  }
  void Grow(std::size_t AtLeast) {
    std::size_t size = 1024;
    while (size < AtLeast) size *= 2;
    std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(size));
    for (const TSlot& slot : old)
      if (slot.Head >= 0) FSlots[Probe(slot.X, slot.Y)] = slot;
  }

  TListNode3D& FNodes;
  int FIndexed = 0;
  std::size_t FUsed = 0;
  std::vector<TSlot> FSlots;
  std::vector<int> FNext;
  std::vector<int> FOutside;
};

// --- The import ---------------------------------------------------------------------

TImportDXFSurface::TImportDXFSurface(IUpdateUIPtr AUpdateUI, TListDXFEntities* AEntities, ISurface3D* ASurface)
    : Surface(ASurface), UpdateUI(std::move(AUpdateUI)), Entities(AEntities) {}

TImportDXFSurface::~TImportDXFSurface() = default;

bool TImportDXFSurface::Import(const IUpdateUIPtr& AUpdateUI) {
  TDXFImportNodes importNodes;
  if (!Entities || !Surface || !ShowDXFImportNodesDialog(Entities, importNodes)) {
    if (AUpdateUI) AUpdateUI->Finalise();
    return false;
  }
  ImportEntities(importNodes, AUpdateUI);
  return true;
}

void TImportDXFSurface::ImportEntities(TDXFImportNodes& ImportNodes, const IUpdateUIPtr& AUpdateUI) {
  if (!Entities || !Surface) return;
  // Coordinates out of range and interpolation past the import's bound are
  // refused before anything is made.
  try {
    ImportNodes.CheckImport(*Entities);
  } catch (...) {
    if (AUpdateUI) AUpdateUI->Finalise();
    throw;
  }
  TListElementSurface* elements = Surface->GetElements();
  const int firstNew = Surface->GetNodes()->Count();
  const int firstTriangle = elements->Count();
  // Triangles come in their thousands: the boundary is made once at the end
  // rather than toggled edge by edge. An import that fails takes its
  // triangles out again (the node list's import takes out the nodes).
  const bool toggled = elements->UpdateBoundaryEdgeList;
  elements->UpdateBoundaryEdgeList = false;
  struct TRestore {
    TListElementSurface* Elements;
    bool Toggled;
    int FirstTriangle;
    ~TRestore() {
      if (std::uncaught_exceptions() > 0 && Elements->Count() > FirstTriangle)
        Elements->RemoveAll([this](int Index) { return Index >= FirstTriangle; });
      Elements->UpdateBoundaryEdgeList = Toggled;
      Elements->GenerateBoundary();
    }
  } restore{elements, toggled, firstTriangle};

  if (AUpdateUI) AUpdateUI->InitialiseProgress(1, 0, Entities->Count());
  const auto each = [&](const auto& List, const char* Status, const auto& Read, const auto& Add) {
    if (List.empty()) return;
    if (AUpdateUI) AUpdateUI->UpdateStatus(QString::fromLatin1(Status));
    for (const auto& entity : List) {
      const std::vector<TCoOrd> coOrds = Read(*entity);
      Add(coOrds);
      if (AUpdateUI) AUpdateUI->StepProgress();
    }
  };
  const auto nodes = [this](const std::vector<TCoOrd>& c) { AddNodes(c); };
  each(Entities->Points, "Importing Points...", [&](const IDXFEntity& e) { return ImportNodes.ImportPoint(e); }, nodes);
  each(Entities->Vertices, "Importing Vertices...", [&](const IDXFEntity& e) { return ImportNodes.ImportVertex(e); },
       nodes);
  each(Entities->Lines, "Importing Lines...", [&](const IDXFEntity& e) { return ImportNodes.ImportLine(e); }, nodes);
  each(Entities->PolyLines, "Importing Polylines...", [&](const IDXFEntity& e) { return ImportNodes.ImportPolyline(e); },
       nodes);
  each(Entities->LWPolylines, "Importing LWPolylines...",
       [&](const IDXFEntity& e) { return ImportNodes.ImportLWPolyline(e); }, nodes);
  const bool asElements = ImportNodes.GetImportFaceOption() == ifoElements;
  each(Entities->Faces, "Importing Elements...", [&](const IDXFEntity& e) { return ImportNodes.Import3DFace(e); },
       [&](const std::vector<TCoOrd>& c) {
         if (asElements)
           AddElement(c);
         else
           AddNodes(c);
       });
  if (AUpdateUI) AUpdateUI->Finalise();
  MergeCoincidentNodes(AUpdateUI, firstNew);
}

void TImportDXFSurface::AddNodes(std::span<const TCoOrd> CoOrds) {
  if (CoOrds.empty()) return;
  TListNode3D* nodes = Surface->GetNodes();
  for (const TCoOrd& coOrd : CoOrds) nodes->AddData(coOrd);
  nodes->SetDataChanged(true);
}

TNode3D* TImportDXFSurface::FindNode(const TCoOrd& CoOrd) {
  if (!FIndex) FIndex = std::make_unique<TNodeIndex>(*Surface->GetNodes(), 0.001);
  FIndex->Update();
  return FIndex->Find(CoOrd);
}

namespace {

// Some triangle of A holds B and C too.
bool HasTriangle(TNode3D* A, TNode3D* B, TNode3D* C) {
  for (TNodeContainer* element : A->Elements)
    if (element && element->HasNode(B) && element->HasNode(C)) return true;
  return false;
}

// Two triangles lie on the edge A B already: a third would fold over it.
bool EdgeFull(TNode3D* A, TNode3D* B) {
  int uses = 0;
  for (TNodeContainer* element : A->Elements)
    if (element && element->HasNode(B) && ++uses >= 2) return true;
  return false;
}

}  // namespace

void TImportDXFSurface::AddElement(std::span<const TCoOrd> CoOrds) {
  if (CoOrds.size() <= 2) return;
  TListNode3D* nodes = Surface->GetNodes();
  TListElementSurface* elements = Surface->GetElements();
  const std::size_t corners = std::min<std::size_t>(CoOrds.size(), 4);
  std::array<TNode3D*, 4> node{};
  for (std::size_t i = 0; i < corners; ++i) {
    node[i] = FindNode(CoOrds[i]);
    if (!node[i]) node[i] = static_cast<TNode3D*>(nodes->AddData(CoOrds[i]));
  }
  nodes->SetDataChanged(true);
  const auto triangle = [&](TNode3D* a, TNode3D* b, TNode3D* c) {
    if (a == b || b == c || c == a || HasTriangle(a, b, c) || EdgeFull(a, b) || EdgeFull(b, c) || EdgeFull(c, a)) return;
    // Counter-clockwise before the triangle joins its nodes (three nodes on
    // a line count as counter-clockwise, as the triangle's own test has it).
    if (Predicates::Orient2D(a->CoOrd.x, a->CoOrd.y, b->CoOrd.x, b->CoOrd.y, c->CoOrd.x, c->CoOrd.y) < 0)
      std::swap(b, c);
    elements->Add(a, b, c);
    elements->SetDataChanged(true);
  };
  triangle(node[0], node[1], node[2]);
  // A quadrilateral face: its second half.
  if (corners == 4 && node[3] != node[2]) triangle(node[0], node[2], node[3]);
}

void TImportDXFSurface::MergeCoincidentNodes(const IUpdateUIPtr& AUpdateUI, int FirstNew) {
  FIndex.reset();
  TListNode3D* nodes = Surface->GetNodes();
  TListElementSurface* elements = Surface->GetElements();
  const int count = nodes->Count();
  FirstNew = std::clamp(FirstNew, 0, count);
  if (count - FirstNew < 1) return;
  if (AUpdateUI) AUpdateUI->UpdateStatus(QStringLiteral("Coincident node check..."));
  // Nodes are taken in list order: one within 1e-4 in x and y of a node kept
  // before it joins that node's group. The nodes held before the import are
  // all kept as they were; the node list keeps its order (an undo of the
  // import takes the new nodes out by position).
  TNodeIndex kept(*nodes, 1e-4);
  TArrayBoolean flags(static_cast<std::size_t>(count), 0);
  std::vector<int> keptBy(static_cast<std::size_t>(count), -1);
  for (int i = 0; i < FirstNew; ++i) kept.Insert(i);
  bool any = false;
  for (int i = FirstNew; i < count; ++i) {
    const int found = kept.FindPosition(nodes->GetNode(i)->CoOrd);
    if (found < 0) {
      kept.Insert(i);
      continue;
    }
    flags[static_cast<std::size_t>(i)] = 1;
    keptBy[static_cast<std::size_t>(i)] = found;
    any = true;
  }
  if (!any) return;
  // A group of new nodes keeps its first node at the mean elevation of the
  // group's numbers; a node held before keeps its own.
  std::vector<double> sum(static_cast<std::size_t>(count), 0.0);
  std::vector<int> numbers(static_cast<std::size_t>(count), 0);
  for (int i = FirstNew; i < count; ++i) {
    const int k = flags[static_cast<std::size_t>(i)] ? keptBy[static_cast<std::size_t>(i)] : i;
    const double z = nodes->GetNode(i)->CoOrd.z;
    if (std::isnan(z)) continue;
    sum[static_cast<std::size_t>(k)] += z;
    ++numbers[static_cast<std::size_t>(k)];
  }
  for (int k = FirstNew; k < count; ++k)
    if (!flags[static_cast<std::size_t>(k)] && numbers[static_cast<std::size_t>(k)] > 1)
      nodes->GetNode(k)->CoOrd.z = sum[static_cast<std::size_t>(k)] / numbers[static_cast<std::size_t>(k)];
  // The triangles of a node removed go to the node kept in its place.
  bool relinked = false;
  for (int i = FirstNew; i < count; ++i) {
    if (!flags[static_cast<std::size_t>(i)]) continue;
    TNode3D* node = nodes->GetNode(i);
    if (node->Elements.empty()) continue;
    TListNodeSurface::MergeNodeElements(node, nodes->GetNode(keptBy[static_cast<std::size_t>(i)]));
    relinked = true;
  }
  if (relinked) {
    // A triangle left with a node twice goes; so does one that the merge
    // made a copy of another, or laid on an edge two triangles share.
    TArrayBoolean degenerate(static_cast<std::size_t>(elements->Count()), 0);
    bool anyDegenerate = false;
    TTriangleCorners made;
    made.Reserve(static_cast<std::size_t>(elements->Count()));
    for (int t = 0; t < elements->Count(); ++t) {
      TElementSurface* e = elements->GetElement(t);
      if (e->Node(0) == e->Node(1) || e->Node(1) == e->Node(2) || e->Node(2) == e->Node(0) ||
          made.Made(e->Node(0), e->Node(1), e->Node(2)) || made.Folds(e->Node(0), e->Node(1), e->Node(2))) {
        degenerate[static_cast<std::size_t>(t)] = 1;
        anyDegenerate = true;
      } else {
        made.Add(e->Node(0), e->Node(1), e->Node(2));
        // A corner moved (by at most 1e-4) may have turned a sliver round.
        const TCoOrd &a = e->NodeCoOrd(0), &b = e->NodeCoOrd(1), &c = e->NodeCoOrd(2);
        if (Predicates::Orient2D(a.x, a.y, b.x, b.y, c.x, c.y) < 0) {
          TNode3D* second = e->Node(1);
          e->PutNode(1, e->Node(2));
          e->PutNode(2, second);
        }
        e->SetLimits();
      }
    }
    if (anyDegenerate) elements->DisposeChecked(degenerate);
    elements->LocatorReset();
    elements->GenerateBoundary();
  }
  Surface->DisposeMarkedNodesNoUndo(flags, AUpdateUI);
}
