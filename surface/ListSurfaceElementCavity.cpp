// The working set of the triangulation and the cavity of one node: the
// triangles whose circles hold a node, those of them the node sees whole,
// and the outline of what is left.
#include "surface/ListSurfaceElement.h"

// Builds the cavity that one node opens in the triangulation by filtering lists of triangle
// pointers. The query drops from the working set itself each triangle the front has passed, and
// returns those left whose circles hold the node. Validation then trims that result, and the
// outline is read from whatever it still lists. GetBoundary therefore belongs after
// ValidateCircumElements, since both judge edges against the current Items.
std::unique_ptr<TListSurfaceElement> TListSurfaceElement::GetCircumElements(const TCoOrd& Origin, const TCoOrd& CoOrd) {
  auto result = std::make_unique<TListSurfaceElement>();
  for (int k = Count() - 1; k >= 0; --k) {
    TElementSurface* element = Items[static_cast<std::size_t>(k)];
    if (element->BehindRadialFront(Origin, CoOrd)) {
      Items.erase(Items.begin() + k);
      continue;
    }
    if (element->IsPointInCircle(CoOrd)) result->Items.push_back(element);
  }
  return result;
}

bool TListSurfaceElement::ValidateCircumElements(const TCoOrd& CoOrd) {
  for (std::size_t i = 0; i < Items.size();) {
    if (ValidateCircumElement(Items[i], CoOrd)) {
      ++i;
      continue;
    }
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
    // Removing a triangle exposes the edges it shared, so neighbours already passed may now fail;
    // the scan starts over until a full pass removes nothing.
    i = 0;
  }
  return !Items.empty();
}

bool TListSurfaceElement::ValidateCircumElement(const TElementSurface* Element, const TCoOrd& CoOrd) const {
  for (int k = 0; k < 3; ++k) {
    TNode3D* edge[2] = {Element->Node(k), Element->Node(TElement2D::NextNodeIndex(k))};
    if (!IsBoundaryEdge(edge, Element)) continue;
    const TCoOrd& a = edge[0]->CoOrd;
    const TCoOrd& b = edge[1]->CoOrd;
    // Twice the signed area: a (0,0), b (10,0), node (3,2) gives 2*10 - 3*0 = 20, left of the
    // edge; on the line it gives 0 and is refused.
    const double cross = (CoOrd.y - a.y) * (b.x - a.x) - (CoOrd.x - a.x) * (b.y - a.y);
    if (std::fabs(cross) <= 1e-5 || cross < 0) return false;
  }
  return true;
}

bool TListSurfaceElement::IsBoundaryEdge(std::span<TNode3D* const> EdgeNodes, const TElementSurface* Element) const {
  for (const TElementSurface* other : Items)
    if (other != Element && other->HasNode(EdgeNodes[0]) && other->HasNode(EdgeNodes[1])) return false;
  return true;
}

std::unique_ptr<TListTwoDEdge> TListSurfaceElement::GetBoundary() const {
  auto edges = std::make_unique<TListTwoDEdge>(true);
  for (const TElementSurface* element : Items)
    for (int k = 0; k < 3; ++k) {
      TNode3D* edge[2] = {element->Node(k), element->Node(TElement2D::NextNodeIndex(k))};
      if (IsBoundaryEdge(edge, element)) edges->Add(new TTwoDEdge(edge[0], edge[1]));
    }
  return edges;
}

void TListSurfaceElement::InvalidateElements() {
  for (TElementSurface* element : Items) element->Invalidate();
}
