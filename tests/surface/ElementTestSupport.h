// A few surface nodes and triangles linked as a TIN links them, for the
// triangle tests.
#pragma once

#include <memory>
#include <vector>

#include "surface/ElementSurface.h"
#include "surface/NodeSurface.h"

namespace ElementTest {

class TTinPiece {
 public:
  TNodeSurface* Node(const TCoOrd& CoOrd) {
    FNodes.push_back(std::make_unique<TNodeSurface>(CoOrd));
    return FNodes.back().get();
  }
  TElementSurface* Triangle(TNode3D* A, TNode3D* B, TNode3D* C) {
    FElements.push_back(std::make_unique<TElementSurface>());
    FElements.back()->SetNodes(A, B, C);
    return FElements.back().get();
  }
  TElementSurface* Triangle(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) {
    return Triangle(Node(A), Node(B), Node(C));
  }

 private:
  // Triangles go first: each takes itself out of its nodes.
  std::vector<std::unique_ptr<TNodeSurface>> FNodes;
  std::vector<std::unique_ptr<TElementSurface>> FElements;

 public:
  ~TTinPiece() { FElements.clear(); }
};

}  // namespace ElementTest
