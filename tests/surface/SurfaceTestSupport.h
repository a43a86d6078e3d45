// Shared pieces of the terrain kernel tests: node sets of the kinds surveys
// give (random, gridded and so co-circular, clustered, at map coordinates),
// CGAL's triangulations as the outside reference, and the checks that make
// a mesh a triangulation of the hull.
#pragma once

#include <gtest/gtest.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Vars.h"
#include "surface/TinMesh.h"

namespace SurfaceTest {

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = CgalKernel::Point_2;
using CgalVertexBase = CGAL::Triangulation_vertex_base_with_info_2<int32_t, CgalKernel>;
using CgalDelaunay =
    CGAL::Delaunay_triangulation_2<CgalKernel, CGAL::Triangulation_data_structure_2<CgalVertexBase>>;
using CgalConstrainedFace = CGAL::Constrained_triangulation_face_base_2<CgalKernel>;
using CgalConstrained = CGAL::Constrained_Delaunay_triangulation_2<
    CgalKernel, CGAL::Triangulation_data_structure_2<CgalVertexBase, CgalConstrainedFace>, CGAL::Exact_predicates_tag>;

inline CgalPoint ToCgal(const TCoOrd& p) { return {p.x, p.y}; }

// CGAL's exact orientation: 1 left, -1 right, 0 on the line.
inline int CgalOrientation(const TCoOrd& a, const TCoOrd& b, const TCoOrd& c) {
  return static_cast<int>(CGAL::orientation(ToCgal(a), ToCgal(b), ToCgal(c)));
}

// A triangle as its nodes rotated so that the smallest comes first.
using TTriple = std::array<int32_t, 3>;
inline TTriple Canonical(TTriple t) {
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

inline std::set<TTriple> MeshTriangles(const TTinMesh& Mesh) {
  std::set<TTriple> triangles;
  for (const TTinTriangle& t : Mesh.Triangles) triangles.insert(Canonical({t.Nodes[0], t.Nodes[1], t.Nodes[2]}));
  return triangles;
}

// CGAL's Delaunay triangulation of the nodes, counter-clockwise triangles
// over node indices, and the number of nodes on its hull.
struct TCgalDelaunay {
  std::set<TTriple> Triangles;
  std::size_t HullNodes = 0;
  std::size_t Nodes = 0;
};

inline TCgalDelaunay CgalTriangulate(std::span<const TCoOrd> Nodes) {
  std::vector<std::pair<CgalPoint, int32_t>> points;
  for (std::size_t i = 0; i < Nodes.size(); ++i) points.emplace_back(ToCgal(Nodes[i]), static_cast<int32_t>(i));
  CgalDelaunay dt;
  dt.insert(points.begin(), points.end());
  TCgalDelaunay result;
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
    result.Triangles.insert(Canonical({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()}));
  result.HullNodes = dt.degree(dt.infinite_vertex());
  result.Nodes = dt.number_of_vertices();
  return result;
}

// The node sets. Sizes are a few thousand at most: large sets belong to the
// benchmarks.
struct TNodeSetKind {
  const char* Name;
  double X0, Y0;
};
inline constexpr TNodeSetKind AtOrigin{"origin", 0, 0};
inline constexpr TNodeSetKind AtMap{"utm", 500000, 7000000};

inline std::vector<TCoOrd> RandomNodes(std::size_t Count, const TNodeSetKind& At, double Size, unsigned Seed) {
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<TCoOrd> nodes(Count);
  for (TCoOrd& p : nodes) p = {At.X0 + Size * unit(engine), At.Y0 + Size * unit(engine), 100 + unit(engine)};
  return nodes;
}

// A Columns x Rows grid: every four neighbours lie on one circle.
inline std::vector<TCoOrd> GridNodes(int Columns, int Rows, const TNodeSetKind& At, double Spacing) {
  std::vector<TCoOrd> nodes;
  for (int j = 0; j < Rows; ++j)
    for (int i = 0; i < Columns; ++i) nodes.push_back({At.X0 + i * Spacing, At.Y0 + j * Spacing, 0.5 * (i + j)});
  return nodes;
}

// Tight clusters of a few centimetres to a metre in a sparse background.
inline std::vector<TCoOrd> ClusteredNodes(std::size_t Count, const TNodeSetKind& At, unsigned Seed) {
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::normal_distribution<double> normal(0, 1);
  std::vector<TCoOrd> centres;
  for (int c = 0; c < 8; ++c) centres.push_back({At.X0 + 500 * unit(engine), At.Y0 + 500 * unit(engine), 0});
  std::vector<TCoOrd> nodes;
  for (std::size_t i = 0; i < Count; ++i) {
    if (i % 10 == 0) {
      nodes.push_back({At.X0 + 500 * unit(engine), At.Y0 + 500 * unit(engine), 0});
      continue;
    }
    const TCoOrd& c = centres[i % centres.size()];
    const double sigma = i % 3 == 0 ? 0.05 : 1.0;
    nodes.push_back({c.x + sigma * normal(engine), c.y + sigma * normal(engine), 0});
  }
  return nodes;
}

// Checks that Mesh triangulates the convex hull of the nodes it uses:
// links consistent and triangles counter-clockwise (Audit, exact), the
// boundary one closed loop with every node left of or on each of its edges,
// and 2n - h - 2 triangles for n nodes of which h lie on the boundary. A
// triangulated disc with a convex boundary and every triangle positive
// covers the hull once: no overlap. Empty text when it holds.
inline std::string CheckHullTriangulation(std::span<const TCoOrd> Nodes, const TTinMesh& Mesh) {
  const std::string audit = Mesh.Audit(Nodes);
  if (!audit.empty()) return audit;
  std::vector<int32_t> used;
  for (int32_t n = 0; n < Mesh.NodeCount(); ++n)
    if (Mesh.NodeTriangles[n] >= 0) used.push_back(n);
  // The boundary as a map from each edge's start to its end.
  std::vector<int32_t> next(Nodes.size(), -1);
  std::size_t boundary = 0;
  int32_t start = -1;
  for (int32_t t = 0; t < Mesh.TriangleCount(); ++t)
    for (int i = 0; i < 3; ++i)
      if (Mesh.Triangles[t].Twins[i] < 0) {
        const int32_t a = Mesh.Triangles[t].Nodes[i], b = Mesh.Triangles[t].Nodes[TinNext(i)];
        if (next[a] >= 0) return "a node starts two boundary edges";
        next[a] = b, start = a, ++boundary;
      }
  if (boundary < 3) return "no boundary loop";
  std::size_t loop = 0;
  for (int32_t n = start; loop == 0 || n != start; n = next[n], ++loop)
    if (n < 0 || loop > boundary) return "the boundary is not one closed loop";
  if (loop != boundary) return "the boundary is more than one loop";
  for (int32_t a = 0; a < static_cast<int32_t>(Nodes.size()); ++a) {
    if (next[a] < 0) continue;
    for (int32_t n : used)
      if (CgalOrientation(Nodes[a], Nodes[next[a]], Nodes[n]) < 0) return "the boundary is not convex";
  }
  const std::size_t expected = 2 * used.size() - boundary - 2;
  if (Mesh.Triangles.size() != expected)
    return "triangle count " + std::to_string(Mesh.Triangles.size()) + ", expected " + std::to_string(expected);
  return {};
}

// Every interior edge locally Delaunay under CGAL's exact in-circle test:
// the node across it is not strictly inside the triangle's circle. Local
// Delaunay everywhere makes the whole triangulation Delaunay. Returns the
// number of violations.
inline std::size_t EmptyCircleViolations(std::span<const TCoOrd> Nodes, const TTinMesh& Mesh) {
  std::size_t violations = 0;
  for (const TTinTriangle& t : Mesh.Triangles)
    for (int i = 0; i < 3; ++i) {
      const int32_t twin = t.Twins[i];
      if (twin < 0) continue;
      const int32_t across = Mesh.Triangles[TinTriangleOf(twin)].Nodes[TinNext(TinNext(TinEdgeOf(twin)))];
      if (CGAL::side_of_oriented_circle(ToCgal(Nodes[t.Nodes[0]]), ToCgal(Nodes[t.Nodes[1]]),
                                        ToCgal(Nodes[t.Nodes[2]]),
                                        ToCgal(Nodes[across])) == CGAL::ON_POSITIVE_SIDE)
        ++violations;
    }
  return violations;
}

}  // namespace SurfaceTest
