// A node list with its triangle list, made by hand (a grid of squares cut
// by their rising diagonals) or by the Delaunay kernel over random nodes,
// and the whole-TIN checks the line and break-line tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "surface/DelaunayKernel.h"
#include "surface/ListElementSurface.h"

namespace TinFixture {

struct TTinLists {
  TTinLists() : Elements(std::make_unique<TListElementSurface>(&Nodes)) { Nodes.Elements = Elements.get(); }
  ~TTinLists() { Elements.reset(); }
  TTinLists(const TTinLists&) = delete;
  TTinLists& operator=(const TTinLists&) = delete;

  TNodeSurface* Node(const TCoOrd& p) { return static_cast<TNodeSurface*>(Nodes.AddData(p)); }
  TNodeSurface* At(int Index) const { return Nodes.GetNodeSurface(Index); }
  TElementSurface* Triangle(int a, int b, int c) { return Elements->Add(At(a), At(b), At(c)); }
  // Columns x Rows squares of side Size from (X0, Y0); node (i, j) is
  // j * (Columns + 1) + i; z = x + 2 y.
  void Grid(int Columns, int Rows, double Size = 1, double X0 = 0, double Y0 = 0) {
    const int first = Nodes.Count();
    for (int j = 0; j <= Rows; ++j)
      for (int i = 0; i <= Columns; ++i) {
        const double x = X0 + i * Size, y = Y0 + j * Size;
        Node({x, y, x + 2 * y});
      }
    const auto at = [first, Columns](int i, int j) { return first + j * (Columns + 1) + i; };
    for (int j = 0; j < Rows; ++j)
      for (int i = 0; i < Columns; ++i) {
        Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
  }
  // Count random nodes in a square of side 2 Size about (X0, Y0),
  // triangulated by the kernel.
  void Random(std::size_t Count, double Size, unsigned Seed, double X0 = 0, double Y0 = 0) {
    std::mt19937_64 engine(Seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (std::size_t i = 0; i < Count; ++i) Node({X0 + Size * unit(engine), Y0 + Size * unit(engine), 10 * unit(engine)});
    Triangulate();
  }
  // The kernel's triangulation of the nodes as they stand.
  void Triangulate() {
    std::vector<TCoOrd> coOrds;
    for (int i = 0; i < Nodes.Count(); ++i) coOrds.push_back(Nodes.GetNode(i)->CoOrd);
    Elements->AssignMesh(::Triangulate(coOrds).Mesh);
  }
  // The triangle holding edge A-B in either direction, nullptr when none.
  TElementSurface* EdgeTriangle(const TNode3D* A, const TNode3D* B) const {
    for (TNodeContainer* c : A->Elements)
      if (c->HasNode(B)) return static_cast<TElementSurface*>(c);
    return nullptr;
  }
  bool HasEdge(const TNode3D* A, const TNode3D* B) const { return EdgeTriangle(A, B) != nullptr; }

  TListNodeSurface Nodes;
  std::unique_ptr<TListElementSurface> Elements;
};

// Every triangle counter-clockwise with three nodes, listed once by each of
// its nodes, no node listing a triangle that does not use it, and every
// edge held by at most two triangles running opposite ways. Empty when so.
inline std::string CheckLinks(const TTinLists& Tin) {
  std::set<std::pair<const TNode3D*, const TNode3D*>> directed;
  std::size_t links = 0;
  for (int t = 0; t < Tin.Elements->Count(); ++t) {
    const TElementSurface* e = Tin.Elements->GetElement(t);
    if (!e->Valid()) return "triangle " + std::to_string(t) + " lacks a node";
    const TCoOrd &a = e->NodeCoOrd(0), &b = e->NodeCoOrd(1), &c = e->NodeCoOrd(2);
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0) return "triangle " + std::to_string(t) + " not counter-clockwise";
    for (int k = 0; k < 3; ++k) {
      const TNode3D* n = e->Node(k);
      if (std::count(n->Elements.begin(), n->Elements.end(), e) != 1) return "triangle " + std::to_string(t) + " not linked once";
      if (!directed.insert({n, e->Node(TElement2D::NextNodeIndex(k))}).second) return "an edge held twice one way";
    }
    links += 3;
  }
  std::size_t listed = 0;
  for (int i = 0; i < Tin.Nodes.Count(); ++i) listed += Tin.Nodes.GetNode(i)->Elements.size();
  if (listed != links) return "nodes list triangles that do not use them";
  return {};
}

}  // namespace TinFixture
