#include "surface/GLSurfaceChanges.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/Parallel.h"
#include "geometry/ListNode3D.h"
#include "geometry/Node3D.h"
#include "render/GLBONodes.h"
#include "render/GLBOShape.h"
#include "surface/ListElementSurface.h"

namespace GLSurfaceChanges {

// Below this many nodes a capture computes them on its own thread.
constexpr int64_t ParallelNodes = 4096;

bool Same(float A, float B) { return A == B || (std::isnan(A) && std::isnan(B)); }

// Runs of consecutive node numbers in Sorted: each (first position, length).
template <typename TSend>
void ForEachRun(const std::vector<int32_t>& Sorted, TSend Send) {
  std::size_t start = 0;
  for (std::size_t i = 1; i <= Sorted.size(); ++i)
    if (i == Sorted.size() || Sorted[i] != Sorted[i - 1] + 1) {
      Send(start, i - start);
      start = i;
    }
}

GLint64 BufferBytes(unsigned Buffer) {
  GLint64 bytes = 0;
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return bytes;
}

}  // namespace GLSurfaceChanges

using namespace GLSurfaceChanges;

TGLSurfaceChanges::TGLSurfaceChanges(TListElementSurface& AElements)
    : FElements(AElements), FNodes(*AElements.Nodes()) {
  FCount = FNodes.Count();
  FZ.resize(static_cast<std::size_t>(FCount));
  const TGLBONodes* drawn = FNodes.GetBufferNode(-1);
  if (drawn && drawn->VBO != 0 && drawn->VBOCount == FCount &&
      BufferBytes(drawn->VBO) >= static_cast<GLint64>(FCount) * 3 * static_cast<GLint64>(sizeof(float))) {
    std::vector<float> vertices(3 * static_cast<std::size_t>(FCount));
    glBindBuffer(GL_ARRAY_BUFFER, drawn->VBO);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (std::size_t i = 0; i < FZ.size(); ++i) FZ[i] = vertices[3 * i + 2];
  } else {
    ParallelFor(0, FCount, [this](int64_t i) {
      FZ[static_cast<std::size_t>(i)] = static_cast<float>(FNodes.GetNode(static_cast<int>(i))->ValueCoOrd(-1).z);
    });
  }
  // A node's normal is the sum of its triangles' normals: when a node moves,
  // every node of its triangles gets a new normal.
  const std::vector<uint32_t> corners = FElements.GLNodeIndices();
  FFirst.assign(static_cast<std::size_t>(FCount) + 1, 0);
  for (const uint32_t n : corners)
    if (n < static_cast<uint32_t>(FCount)) FFirst[n + 1] += 2;
  std::partial_sum(FFirst.begin(), FFirst.end(), FFirst.begin());
  FNeighbours.resize(static_cast<std::size_t>(FFirst.back()));
  std::vector<int32_t> next(FFirst.begin(), FFirst.end() - 1);
  for (std::size_t t = 0; t + 2 < corners.size(); t += 3)
    for (int c = 0; c < 3; ++c) {
      const uint32_t n = corners[t + static_cast<std::size_t>(c)];
      if (n >= static_cast<uint32_t>(FCount)) continue;
      for (int o = 1; o < 3; ++o) {
        const uint32_t other = corners[t + static_cast<std::size_t>((c + o) % 3)];
        FNeighbours[static_cast<std::size_t>(next[n]++)] = static_cast<int32_t>(other);
      }
    }
  FStamp.assign(static_cast<std::size_t>(FCount), 0);
  FSlot.assign(static_cast<std::size_t>(FCount), -1);
}

int TGLSurfaceChanges::Capture() {
  if (FBroken) return 0;
  if (FNodes.Count() != FCount) {
    FBroken = true;
    return 0;
  }
  std::vector<int32_t> moved;
  for (int i = 0; i < FCount; ++i) {
    const auto z = static_cast<float>(FNodes.GetNode(i)->ValueCoOrd(-1).z);
    if (Same(z, FZ[static_cast<std::size_t>(i)])) continue;
    FZ[static_cast<std::size_t>(i)] = z;
    moved.push_back(i);
  }
  if (moved.empty()) return 0;

  if (++FStampValue == 0) {
    std::fill(FStamp.begin(), FStamp.end(), 0);
    FStampValue = 1;
  }
  std::vector<int32_t> affected;
  const auto add = [&](int32_t Node) {
    if (Node < 0 || Node >= FCount || FStamp[static_cast<std::size_t>(Node)] == FStampValue) return;
    FStamp[static_cast<std::size_t>(Node)] = FStampValue;
    affected.push_back(Node);
  };
  for (const int32_t m : moved) {
    add(m);
    for (int32_t k = FFirst[static_cast<std::size_t>(m)]; k < FFirst[static_cast<std::size_t>(m) + 1]; ++k)
      add(FNeighbours[static_cast<std::size_t>(k)]);
  }

  const TIntervalShading* shading = FNodes.GetIntervalData(-1);
  std::vector<float> vertices(3 * affected.size());
  std::vector<TNormalColour> colours(affected.size());
  const auto compute = [&](int64_t i) {
    const TNode3D* node = FNodes.GetNode(affected[static_cast<std::size_t>(i)]);
    const TCoOrd p = node->ValueCoOrd(-1);
    float* v = vertices.data() + 3 * i;
    v[0] = static_cast<float>(p.x);
    v[1] = static_cast<float>(p.y);
    v[2] = static_cast<float>(p.z);
    colours[static_cast<std::size_t>(i)] = node->glGetNormalColours(-1, shading);
  };
  const auto count = static_cast<int64_t>(affected.size());
  if (count >= ParallelNodes)
    ParallelFor(0, count, compute);
  else
    for (int64_t i = 0; i < count; ++i) compute(i);

  std::lock_guard lock(FMutex);
  for (std::size_t i = 0; i < affected.size(); ++i) {
    int32_t& slot = FSlot[static_cast<std::size_t>(affected[i])];
    if (slot < 0) {
      slot = static_cast<int32_t>(FQueued.size());
      FQueued.push_back(affected[i]);
      FVertices.insert(FVertices.end(), vertices.begin() + 3 * static_cast<std::ptrdiff_t>(i),
                       vertices.begin() + 3 * static_cast<std::ptrdiff_t>(i) + 3);
      FNormalColours.push_back(colours[i]);
    } else {
      std::copy_n(vertices.begin() + 3 * static_cast<std::ptrdiff_t>(i), 3,
                  FVertices.begin() + 3 * static_cast<std::ptrdiff_t>(slot));
      FNormalColours[static_cast<std::size_t>(slot)] = colours[i];
    }
  }
  return static_cast<int>(moved.size());
}

int TGLSurfaceChanges::Pending() {
  std::lock_guard lock(FMutex);
  return static_cast<int>(FQueued.size());
}

int TGLSurfaceChanges::Apply() {
  if (FBroken || FElements.ValueIndex() != -1) return -1;
  TGLBOSurface* surface = FElements.GetBuffer(-1);
  const TGLBONodes* nodes = FNodes.GetBufferNode(-1);
  if (!surface || !nodes || surface->VBO != nodes->VBO || nodes->VBOCount != FCount || surface->NBO == 0 ||
      surface->EBOCount == 0)
    return -1;
  const auto count = static_cast<GLint64>(FCount);
  if (BufferBytes(nodes->VBO) < count * 3 * static_cast<GLint64>(sizeof(float)) ||
      BufferBytes(surface->NBO) < count * static_cast<GLint64>(sizeof(TNormalColour)))
    return -1;

  std::vector<int32_t> queued;
  std::vector<float> vertices;
  std::vector<TNormalColour> colours;
  {
    std::lock_guard lock(FMutex);
    queued.swap(FQueued);
    vertices.swap(FVertices);
    colours.swap(FNormalColours);
    for (const int32_t n : queued) FSlot[static_cast<std::size_t>(n)] = -1;
  }
  if (queued.empty()) return 0;

  std::vector<std::size_t> order(queued.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) { return queued[A] < queued[B]; });
  std::vector<int32_t> sorted(queued.size());
  std::vector<float> sortedVertices(vertices.size());
  std::vector<TNormalColour> sortedColours(colours.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted[i] = queued[order[i]];
    std::copy_n(vertices.begin() + 3 * static_cast<std::ptrdiff_t>(order[i]), 3,
                sortedVertices.begin() + 3 * static_cast<std::ptrdiff_t>(i));
    sortedColours[i] = colours[order[i]];
  }

  glBindBuffer(GL_ARRAY_BUFFER, nodes->VBO);
  ForEachRun(sorted, [&](std::size_t First, std::size_t Length) {
    constexpr auto bytes = static_cast<GLsizeiptr>(3 * sizeof(float));
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sorted[First]) * bytes,
                    static_cast<GLsizeiptr>(Length) * bytes, sortedVertices.data() + 3 * First);
  });
  glBindBuffer(GL_ARRAY_BUFFER, surface->NBO);
  ForEachRun(sorted, [&](std::size_t First, std::size_t Length) {
    constexpr auto bytes = static_cast<GLsizeiptr>(sizeof(TNormalColour));
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sorted[First]) * bytes,
                    static_cast<GLsizeiptr>(Length) * bytes, sortedColours.data() + First);
  });
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return static_cast<int>(sorted.size());
}
