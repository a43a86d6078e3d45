#include "flow/USWElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "flow/FVEdge.h"
#include "flow/ListUSWFV.h"
#include "surface/ElementSurface.h"

namespace USWElement {

constexpr float OneThird = static_cast<float>(1.0 / 3.0);

// The flow object at the list position of a surface item.
template <class TList>
auto* FlowItem(const TList& List, const TData* Item, const char* What) {
  const int index = Item ? Item->DataIndex() : -1;
  if (index < 0 || index >= List.Count())
    throw EVesk(QStringLiteral("The flow model does not match its surface: %1 %2 has no flow data.")
                    .arg(QString::fromLatin1(What))
                    .arg(index + 1));
  return List.Items(index);
}

}  // namespace USWElement

std::vector<TFVEdge*> TUSWElementFV::Initialise(const TListUSWNodeFV& UNodes, TListUSWElementFV& UElements,
                                                const TElementSurface& Element) {
  std::array<TNode3D*, 3> nodes{};
  for (int i = 0; i < 3; ++i) {
    nodes[static_cast<size_t>(i)] = Element.Node(i);
    if (!nodes[static_cast<size_t>(i)])
      throw EVesk(QStringLiteral("Triangle %1 of the surface lacks a node.").arg(Element.DataIndex() + 1));
  }
  SetArea(Element.Area2D());
  const TCoOrd c = Element.Centroid();
  double minDist = std::numeric_limits<double>::infinity();
  for (const TNode3D* node : nodes) minDist = std::min(minDist, c.Dist2D(node->CoOrd));
  MinDist = static_cast<float>(minDist);
  double longest = 0;
  for (int i = 0; i < 3; ++i)
    longest = std::max(longest, nodes[static_cast<size_t>(i)]->CoOrd.Dist2D(
                                    nodes[static_cast<size_t>(TElement2D::NextNodeIndex(i))]->CoOrd));
  HalfHeight = FAreaInv != 0 && longest > 0 ? static_cast<float>(std::fabs(FArea) / longest)
                                            : std::numeric_limits<float>::infinity();

  TU2D sum;
  for (int i = 0; i < 3; ++i) {
    UNode[static_cast<size_t>(i)] = USWElement::FlowItem(UNodes, nodes[static_cast<size_t>(i)], "node");
    sum = sum + UNode[static_cast<size_t>(i)]->U();
  }
  SetU(sum * USWElement::OneThird);
  // A run starts from the Single depth, whatever an earlier one left.
  FDepth = FU.h;

  // The bed plane through (x, y, z - h) of the corners, relative to the
  // first corner so that map coordinates keep their precision. Its normal
  // (a, b, c) gives the bed slope: h gc is the momentum source.
  const auto bed = [&](int i) {
    const TNode3D* node = nodes[static_cast<size_t>(i)];
    const TCoOrd& p = node->CoOrd;
    const TCoOrd& p0 = nodes[0]->CoOrd;
    return TCoOrd{p.x - p0.x, p.y - p0.y, p.z - static_cast<double>(UNode[static_cast<size_t>(i)]->h())};
  };
  const TCoOrd P0 = bed(0), P1 = bed(1), P2 = bed(2);
  const TCoOrd A = {P0.x - P1.x, P0.y - P1.y, P0.z - P1.z};
  const TCoOrd B = {P1.x - P2.x, P1.y - P2.y, P1.z - P2.z};
  const float a = static_cast<float>(A.y * B.z - A.z * B.y);
  const float b = static_cast<float>(A.z * B.x - A.x * B.z);
  const float cz = static_cast<float>(A.x * B.y - A.y * B.x);
  // A triangle of no plan area has no slope (nor flux: AreaInv is 0).
  if (cz != 0 && std::isfinite(cz)) {
    const float g = static_cast<float>(FlowGravity);
    gc = TU2D{0, g * a, g * b} / cz;
  } else {
    gc = TU2D{};
  }

  std::vector<TFVEdge*> created;
  EdgeElementCount = 0;
  for (int i = 0; i < 3; ++i) {
    TNode3D* n0 = nodes[static_cast<size_t>(i)];
    TNode3D* n1 = nodes[static_cast<size_t>(TElement2D::NextNodeIndex(i))];
    TNode3D* const pair[2] = {n0, n1};
    const TElementSurface* neighbour = Element.EdgeNodesElement(pair);
    TUSWElementFV* neighbourCell = neighbour ? USWElement::FlowItem(UElements, neighbour, "triangle") : nullptr;
    if (neighbourCell) UEdgeElements[static_cast<size_t>(EdgeElementCount++)] = neighbourCell;
    if (Edge[static_cast<size_t>(i)].Edge) continue;
    std::vector<const TElementSurface*> triangles{&Element};
    std::vector<TUSWElementFV*> cells{this};
    if (neighbourCell) {
      triangles.push_back(neighbour);
      cells.push_back(neighbourCell);
    }
    TFVEdge* edge = UElements.Edges.NewEdge(
        {n0, n1}, {UNode[static_cast<size_t>(i)], UNode[static_cast<size_t>(TElement2D::NextNodeIndex(i))]}, triangles,
        cells);
    AddEdge(i, 1, edge);
    if (neighbourCell) {
      const int local = neighbour->EdgeIndex(std::span<TNode3D* const>(pair, 2));
      if (local < 0) throw EVesk(QStringLiteral("Triangle %1 of the surface does not share its edge with its neighbour.").arg(Element.DataIndex() + 1));
      neighbourCell->AddEdge(local, -1, edge);
    }
    created.push_back(edge);
  }
  EdgeAreaInv = EdgeArea != 0 ? 1.0 / EdgeArea : 0.0;
  return created;
}

void TUSWElementFV::AddEdge(int Index, int Sign, TFVEdge* AEdge) {
  TEdgeEntry& entry = Edge[static_cast<size_t>(Index)];
  if (entry.Edge) return;
  entry.Edge = AEdge;
  entry.Sign = static_cast<int8_t>(Sign);
  entry.Flux = Sign > 0 ? &AEdge->EDotNL : &AEdge->EDotNLSecond;
  FaceR[static_cast<size_t>(Index)] = AEdge->r[Sign > 0 ? 0 : 1];
  EdgeArea += AEdge->Area;
}

void TUSWElementFV::SetDeltaU() {
  TU2Vector sum;
  for (const TEdgeEntry& e : Edge)
    if (e.Edge) sum = sum + e.Edge->DeltaUArea;
  FDeltaU = sum * static_cast<float>(EdgeAreaInv);
}

void TUSWElementFV::SetDeltaULim() {
  std::array<TU2Vector, 3> neighbours{};
  std::array<float, 3> g{};
  for (size_t i = 0; i < static_cast<size_t>(EdgeElementCount); ++i) {
    neighbours[i] = UEdgeElements[i]->DeltaU();
    g[i] = neighbours[i].SqrMagnitude();
  }
  unsigned faces = 0;
  for (size_t i = 0; i < 3; ++i)
    if (Edge[i].Edge) faces |= 1u << i;
  DeltaULim = LimitedGradient(FU, neighbours, g, FaceR, faces);
}

bool TUSWElementFV::SetDrain(int Iteration, double Dt) {
  Drain = 1;
  float outflow = 0;
  for (const TEdgeEntry& e : Edge)
    if (e.Flux) {
      const float out = e.Sign > 0 ? e.Flux->h : -e.Flux->h;
      if (out > 0) outflow += out;
    }
  if (!(outflow > 0)) return false;
  // The first stage starts from the cell's own depth and adds at most the
  // whole increment: a cell that holds the outflow of a full step needs no
  // more asking.
  if (Iteration == 0 && static_cast<double>(outflow) * FAreaInv * Dt <= FU.h * (1 - 1e-5)) return false;
  const TStageBase base = Calc->StageBase(Iteration);
  // The depth the outflow takes over the stage; a margin keeps the update's
  // rounding from leaving a depth a hair below zero.
  const double drawn = static_cast<double>(outflow) * FAreaInv * Dt * base.Weight;
  const double held = base.Depth > 0 ? base.Depth * (1 - 1e-5) : 0.0;
  if (drawn <= held) return false;
  Drain = static_cast<float>(held / drawn);
  return true;
}

double TUSWElementFV::TimeDelta() const {
  // The cell's own signals count as well as its neighbours': a wet cell
  // among dry ones has a limit, and a cell faster than its neighbours is
  // not overrun.
  float fastest = SignalSpeed(FU);
  for (int i = 0; i < EdgeElementCount; ++i)
    fastest = std::max(fastest, SignalSpeed(UEdgeElements[static_cast<size_t>(i)]->U()));
  if (!(fastest > 0)) return std::numeric_limits<double>::infinity();
  return StepLength() / fastest;
}

void TUSWElementFV::Finalise() {
  SetArea(0);
  MinDist = std::numeric_limits<float>::infinity();
  HalfHeight = std::numeric_limits<float>::infinity();
  SetU(TU2D{});
  FDepth = 0;
  UNode = {};
  gc = TU2D{};
  EdgeArea = 0;
  EdgeAreaInv = 0;
  Edge = {};
  FaceR = {};
  Signal = 0;
  UEdgeElements = {};
  EdgeElementCount = 0;
}
