/*
 * Keeps a surface's OpenGL buffers in step with changing node elevations by sending the altered
 * records instead of refilling the buffers. Capture compares elevations with those last seen in FZ
 * and merges new records into queues under FMutex; Apply swaps the queues out and writes them to
 * the buffers. With a value set shown, the elevation buffers are cut down to the triangles that
 * have a value node, and FPlace maps nodes to positions there. A deferred start must be finished
 * by Complete before Capture can follow changes. Methods that call OpenGL need its context
 * current; Capture makes no such call itself.
 */
#include "surface/GLSurfaceChanges.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numeric>
#include <utility>

#include "core/Parallel.h"
#include "core/Vars.h"
#include "geometry/ListNode3D.h"
#include "geometry/Node3D.h"
#include "render/GLBONodes.h"
#include "render/GLBOShape.h"
#include "render/DataContour.h"
#include "render/RenderOptions.h"
#include "surface/Element2D.h"
#include "surface/ListElementSurface.h"

namespace GLSurfaceChanges {

// Below this many nodes a capture computes them on its own thread.
constexpr int64_t ParallelNodes = 4096;

// The elevation buffers' records of the listed nodes, in their order: the
// vertex, and the normal and colour under the elevation shading.
void ElevationRecords(TListNode3D& Nodes, const std::vector<int32_t>& Which, std::vector<float>& Vertices,
                      std::vector<TGLNormalColour>& Colours) {
  // Both arrays get their full length before the loop, so parallel iterations write to separate
  // slots and never resize. Record i belongs to node Which[i], an order the callers rely on when
  // they pair records with places.
  const TIntervalShading* shading = Nodes.GetIntervalData(-1);
  Vertices.resize(3 * Which.size());
  Colours.resize(Which.size());
  const auto compute = [&](int64_t i) {
    const TNode3D* node = Nodes.GetNode(Which[static_cast<std::size_t>(i)]);
    const TCoOrd p = node->ValueCoOrd(-1);
    float* v = Vertices.data() + 3 * i;
    v[0] = static_cast<float>(p.x);
    v[1] = static_cast<float>(p.y);
    v[2] = static_cast<float>(p.z);
    Colours[static_cast<std::size_t>(i)] = TGLNormalColour::Create(node->glGetNormalColours(-1, shading));
  };
  const auto count = static_cast<int64_t>(Which.size());
  if (count >= ParallelNodes)
    ParallelFor(0, count, compute);
  else
    for (int64_t i = 0; i < count; ++i) compute(i);
}

// NaN differs from itself under ==, so without the second test a node with a NaN elevation would
// count as moved in each capture.
bool Same(float A, float B) { return A == B || (std::isnan(A) && std::isnan(B)); }

// The point as the three Singles of a buffer, bit for bit.
bool Identical(const TPoint3D& Point, const float* Drawn) {
  // Stricter than ==: 0.0 and -0.0 count as different here, and two NaNs match when their bits do.
  // It reads X, Y and Z as three adjacent floats.
  return std::memcmp(&Point.X, Drawn, 3 * sizeof(float)) == 0;
}

// Runs of consecutive numbers in Sorted: each (first position, length).
template <typename TSend>
void ForEachRun(const std::vector<int32_t>& Sorted, TSend Send) {
  // For {3, 4, 5, 9} this sends (0, 3) and (3, 1). The index runs one past the end to close the
  // last run, so the size test has to come before Sorted[i] is read. An empty list sends nothing.
  std::size_t start = 0;
  for (std::size_t i = 1; i <= Sorted.size(); ++i)
    if (i == Sorted.size() || Sorted[i] != Sorted[i - 1] + 1) {
      Send(start, i - start);
      start = i;
    }
}

GLint64 BufferBytes(unsigned Buffer) {
  // Stays 0 when the query fails, as it does for buffer name 0, so the callers' size checks then
  // reject the buffer.
  GLint64 bytes = 0;
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return bytes;
}

// Records of Width values each, sent at the given positions (in any order)
// into Buffer, one call per run of consecutive positions.
template <typename T>
void SendAt(unsigned Buffer, const std::vector<int32_t>& Positions, const std::vector<T>& Values, std::size_t Width) {
  if (Positions.empty()) return;
  // Sorts indices rather than the positions themselves, so that the values can follow. Positions
  // {7, 2, 3} give the order {1, 2, 0} and the sorted list {2, 3, 7}, which goes out in two calls:
  // two records from position 2 and one at position 7.
  std::vector<std::size_t> order(Positions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) { return Positions[A] < Positions[B]; });
  std::vector<int32_t> sorted(Positions.size());
  std::vector<T> sortedValues(Values.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted[i] = Positions[order[i]];
    std::copy_n(Values.begin() + static_cast<std::ptrdiff_t>(Width * order[i]), Width,
                sortedValues.begin() + static_cast<std::ptrdiff_t>(Width * i));
  }
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  ForEachRun(sorted, [&](std::size_t First, std::size_t Length) {
    const auto bytes = static_cast<GLsizeiptr>(Width * sizeof(T));
    // The target offset comes from the position in the buffer, the source from the index in the
    // sorted list. For three floats per record, a run that starts at position 2 is written from
    // byte 24.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sorted[First]) * bytes,
                    static_cast<GLsizeiptr>(Length) * bytes, sortedValues.data() + Width * First);
  });
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Compressed rows: for each node, Per entries of every triangle it is a
// corner of, made by Add(row, triangle, corner).
template <typename TAdd>
void NodeRows(const std::vector<uint32_t>& Corners, int Count, int Per, std::vector<int32_t>& First,
              std::vector<int32_t>& Entries, TAdd Add) {
  // Counts are stored one entry ahead, so the running sum turns them into row starts. With Count
  // 4, Per 1 and corners {0,1,2, 2,1,3}, First becomes {0,1,3,5,6}, and node 1 owns entries 1 and
  // 2, which hold triangles 0 and 1.
  First.assign(static_cast<std::size_t>(Count) + 1, 0);
  for (const uint32_t n : Corners)
    if (n < static_cast<uint32_t>(Count)) First[n + 1] += Per;
  std::partial_sum(First.begin(), First.end(), First.begin());
  Entries.resize(static_cast<std::size_t>(First.back()));
  // Write cursors, one per node, on a copy so that First keeps the row starts.
  std::vector<int32_t> next(First.begin(), First.end() - 1);
  for (std::size_t t = 0; t + 2 < Corners.size(); t += 3)
    for (int c = 0; c < 3; ++c) {
      const uint32_t n = Corners[t + static_cast<std::size_t>(c)];
      // Must skip the same corners as the counting loop above; otherwise a row would spill into
      // the next one. Triangles are visited in ascending order, so each row is ascending too.
      if (n >= static_cast<uint32_t>(Count)) continue;
      Add(&Entries[static_cast<std::size_t>(next[n])], t, c);
      next[n] += Per;
    }
}

// The contour lines of value set ValIndex over every triangle, as the
// triangle list makes them (glGetContourVBO) where no triangle is a value
// triangle: [0] the minor lines, [1] the major ones, each triangle's
// segments in list order and level by level. A triangle is cut from flat
// copies of its corners' plan positions (X, Y) and values (V), in the same
// arithmetic as its own cut, without a list of lines per triangle; one with
// an edge lying on a level (whose segment depends on the triangle beside
// it) or a corner outside the copies is cut by the triangle itself.
std::array<std::vector<float>, 2> SetContourLines(TListElementSurface& Elements, int ValIndex,
                                                  const std::vector<uint32_t>& Corners, const std::vector<double>& X,
                                                  const std::vector<double>& Y, const std::vector<float>& V) {
  const TDataContour& contour = *Elements.ElementOptions()->ContourData;
  // The lower bound keeps the level loop below moving forward even for an interval of zero.
  const double step = std::max(contour.MinorInterval(), 0.01);
  const auto nodes = static_cast<uint32_t>(V.size());
  const auto triangles = static_cast<int64_t>(Corners.size() / 3);
  struct TPart {
    int64_t Begin;
    std::array<std::vector<float>, 2> Lines;
  };
  std::mutex join;
  std::vector<TPart> parts;
  ParallelForChunks(0, triangles, [&](int64_t Begin, int64_t End) {
    TPart part{Begin, {}};
    std::vector<double> limits(2);
    // One triangle's lines, kept until it is known to need no object cut.
    std::array<std::vector<float>, 2> own;
    // Appends straight to the chunk's lines, so it must run at the triangle's turn, and nothing
    // from the flat cut of the same triangle may have been added to them yet.
    const auto cutByObject = [&](int64_t T) {
      const auto* element = static_cast<const TElement2D*>(Elements.Items(static_cast<int>(T)));
      for (const TContourLine& line : element->GetContours(ValIndex, contour)) {
        const std::vector<float> v = line.glCoOrds();
        auto& target = part.Lines[contour.IsMajorContour(line.Elevation()) ? 1 : 0];
        target.insert(target.end(), v.begin(), v.end());
      }
    };
    for (int64_t t = Begin; t < End; ++t) {
      const uint32_t* n = Corners.data() + 3 * t;
      if (n[0] >= nodes || n[1] >= nodes || n[2] >= nodes) {
        cutByObject(t);
        continue;
      }
      const double v[3] = {V[n[0]], V[n[1]], V[n[2]]};
      limits[0] = std::min({v[0], v[1], v[2]});
      limits[1] = std::max({v[0], v[1], v[2]});
      // Takes the triangle's lowest and highest value in and is read back as the first and last
      // level to cut. When the first lies above the last, the loop runs zero times and the
      // triangle adds no lines.
      contour.GetLimits(limits);
      own[0].clear();
      own[1].clear();
      bool onEdge = false;
      for (double level = limits[0]; level <= limits[1] && !onEdge; level += step) {
        const double c = level;
        double points[3][2];
        int count = 0;
        for (int i = 0; i < 3; ++i) {
          const int j = TElement2D::NextNodeIndex(i);
          const double va = v[i], vb = v[j];
          // Both ends are inclusive, so a level through a corner meets both edges there. With
          // values 1, 2, 3 and level 2, the edges give the second corner twice and one point on
          // the third edge: three points, joined as two segments, the first of zero length.
          if (!((va <= c && c <= vb) || (vb <= c && c <= va))) continue;
          // The level runs along this edge, so the whole triangle is left to the object cut. This
          // also keeps the division below from a zero divisor: an edge with equal ends passes the
          // test above just when the level equals them, and such an edge ends here.
          if (std::fabs(va - vb) <= 1e-5 && std::fabs(va - c) <= 1e-5) {
            onEdge = true;
            break;
          }
          const double ax = X[n[i]], ay = Y[n[i]], bx = X[n[j]], by = Y[n[j]];
          // Interpolates from the end with the smaller X, then the smaller Y, whichever way the
          // triangle runs. Two triangles sharing an edge thus compute the same point to the last
          // bit and their lines meet. From (4, 0) at 10 to (0, 0) at 20, level 12 starts at the
          // second end: f = (12 - 20) / (10 - 20) = 0.8 and X = 3.2.
          const bool forward = ax < bx || (ax == bx && ay <= by);
          const double fx = forward ? ax : bx, fy = forward ? ay : by, fz = forward ? va : vb;
          const double tx = forward ? bx : ax, ty = forward ? by : ay, tz = forward ? vb : va;
          const double f = (c - fz) / (tz - fz);
          points[count][0] = fx + f * (tx - fx);
          points[count][1] = fy + f * (ty - fy);
          ++count;
        }
        if (onEdge || count < 2) continue;
        const auto z = static_cast<float>(c);
        auto& target = own[contour.IsMajorContour(z) ? 1 : 0];
        // Joins neighbouring points: two points make one segment of six floats, three make two.
        for (int k = 1; k < count; ++k)
          target.insert(target.end(), {static_cast<float>(points[k - 1][0]), static_cast<float>(points[k - 1][1]), z,
                                       static_cast<float>(points[k][0]), static_cast<float>(points[k][1]), z});
      }
      // The lines collected in own for lower levels are dropped here, since the object cuts the
      // triangle at all its levels again; keeping them would draw those twice.
      if (onEdge) {
        cutByObject(t);
        continue;
      }
      for (int m = 0; m < 2; ++m) part.Lines[m].insert(part.Lines[m].end(), own[m].begin(), own[m].end());
    }
    std::lock_guard lock(join);
    parts.push_back(std::move(part));
  });
  // Chunks finish in no fixed order; sorting by their first triangle restores list order, so the
  // result does not depend on the threads.
  std::sort(parts.begin(), parts.end(), [](const TPart& A, const TPart& B) { return A.Begin < B.Begin; });
  std::array<std::vector<float>, 2> lines;
  for (int m = 0; m < 2; ++m) {
    std::size_t total = 0;
    for (const TPart& part : parts) total += part.Lines[m].size();
    lines[m].reserve(total);
    for (const TPart& part : parts) lines[m].insert(lines[m].end(), part.Lines[m].begin(), part.Lines[m].end());
  }
  return lines;
}

}  // namespace GLSurfaceChanges

using namespace GLSurfaceChanges;

TGLSurfaceChanges::TGLSurfaceChanges(TListElementSurface& AElements, bool Deferred)
    : FElements(AElements), FNodes(*AElements.Nodes()) {
  // The node count, value index and corner list are fixed here for the object's life. Capture and
  // BuffersHeld compare the first two with the surface's current state to notice that it has been
  // changed or switched.
  FCount = FNodes.Count();
  FShown = FElements.ValueIndex();
  FCorners = FElements.GLNodeIndices();
  // A node's normal is the sum of its triangles' normals: when a node moves,
  // every node of its triangles gets a new normal. The rows are first read
  // by a capture: made beside the rest of the start, from the corners alone.
  FRows = std::async(std::launch::async, [this] {
    // Runs beside the rest of the constructor and uses FCorners, FCount, FTriangleFirst and
    // FTriangles; the latter two must not be read before FRows.get() in Capture.
    NodeRows(FCorners, FCount, 1, FTriangleFirst, FTriangles,
             [](int32_t* Row, std::size_t T, int) { *Row = static_cast<int32_t>(T / 3); });
  });
  // Sized before StartShown, whose preparation writes FZ by node index. In FSlot, -1 means that
  // the place has no record in the queue.
  FStamp.assign(static_cast<std::size_t>(FCount), 0);
  FSlot.assign(static_cast<std::size_t>(FCount), -1);
  FZ.resize(static_cast<std::size_t>(FCount));
  if (FShown != -1) {
    StartShown(Deferred);
    return;
  }
  // With the elevations shown, node i sits at position i of the buffers, so places and node
  // numbers are the same.
  FPlace.resize(static_cast<std::size_t>(FCount));
  std::iota(FPlace.begin(), FPlace.end(), 0);
  FPlaced = FCount;
  // Starts from what the buffer draws rather than from what the nodes hold now: a node moved after
  // the buffer was filled then still differs from FZ and is sent after the first capture. The
  // length is checked first because a read past the end of a buffer is an OpenGL error and returns
  // no data.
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
}

bool TGLSurfaceChanges::ReadElevations(TGLBOSurface& Elevations, TGLBONodes& Nodes, TGLBOSurface& Shown) {
  TGLBONodes* shownNodes = FNodes.GetBufferNode(FShown);
  const auto count = static_cast<std::size_t>(FCount);
  const auto vertexBytes = static_cast<GLsizeiptr>(3 * sizeof(float) * count);
  const auto colourBytes = static_cast<GLsizeiptr>(sizeof(TGLNormalColour) * count);
  const auto indexBytes = static_cast<GLsizeiptr>(sizeof(uint32_t) * FCorners.size());
  // The elevation buffers can serve as source if they are separate from the shown set's buffers
  // and hold a record for each node. Otherwise the answer is false and PrepareShown takes the
  // slower way.
  if (!shownNodes || shownNodes->VBO == 0 || shownNodes->VBO == Nodes.VBO || Shown.NBO == 0 ||
      Shown.NBO == Elevations.NBO || Elevations.EBO == 0 || Nodes.VBOCount != FCount ||
      Elevations.EBOCount != static_cast<int>(FCorners.size()) || BufferBytes(Nodes.VBO) < vertexBytes ||
      BufferBytes(Elevations.NBO) < colourBytes)
    return false;
  std::vector<uint32_t> indices(FCorners.size());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Elevations.EBO);
  glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // Same triangles with the same corner order are required, since the shown set is later given
  // FCorners as its index list on top of these vertices.
  if (indices != FCorners) return false;
  // Copied into FStart here because this needs the OpenGL context, which the thread that later
  // runs PrepareFromElevations does not have.
  FStart.Vertices.resize(3 * count);
  glBindBuffer(GL_ARRAY_BUFFER, Nodes.VBO);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, FStart.Vertices.data());
  FStart.Colours.resize(count);
  glBindBuffer(GL_ARRAY_BUFFER, Elevations.NBO);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, colourBytes, FStart.Colours.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

bool TGLSurfaceChanges::PrepareFromElevations() {
  // Every node where the elevation buffers draw it, at the set's values as
  // at its elevation, and none a value node: the set's drawing is the
  // elevations' but for the colours.
  const auto count = static_cast<std::size_t>(FCount);
  // Zeros can stand as the final state: one value node is enough to make this method fail, and
  // PrepareShown then refills the array.
  FValueNode.assign(count, 0);
  std::atomic<bool> same{true};
  std::vector<TGLNormalColour>& colours = FStart.Colours;
  const std::vector<float>& vertices = FStart.Vertices;
  const TIntervalShading* shading = FNodes.GetIntervalData(FShown);
  std::vector<double> x(count), y(count);
  std::vector<float> values(count);
  ParallelForChunks(0, FCount, [&](int64_t Begin, int64_t End) {
    // The flag just lets other chunks stop early, so relaxed order is enough; the verdict is read
    // after the parallel loop.
    for (int64_t i = Begin; i < End && same.load(std::memory_order_relaxed); ++i) {
      const TNode3D* node = FNodes.GetNode(static_cast<int>(i));
      const TPoint3D elevation = node->ValueCoOrd(-1).GLCoOrd();
      const TPoint3D value = node->ValueCoOrd(FShown).GLCoOrd();
      const float* drawn = vertices.data() + 3 * i;
      // One mismatch rejects the whole shortcut. FZ and the colours may be half written by then,
      // which is why PrepareShown resets FStart and fills FZ again for all nodes.
      if (!Identical(elevation, drawn) || !Identical(value, drawn) || node->IsValueNode(-1)) {
        same = false;
        return;
      }
      FZ[static_cast<std::size_t>(i)] = elevation.Z;
      x[static_cast<std::size_t>(i)] = node->CoOrd.x;
      y[static_cast<std::size_t>(i)] = node->CoOrd.y;
      values[static_cast<std::size_t>(i)] = node->GetValue(FShown);
      // Replaces the colour in the record read from the elevation buffer and leaves its normal,
      // which holds for the set too because the positions are identical.
      colours[static_cast<std::size_t>(i)].SetColour(
          TColorVesk::Create(node->ColourVertex(FShown, shading), 255).Vector());
    }
  });
  if (!same) return false;
  // The contour lines are the set's own: the elevations' are cut from the
  // elevations in double precision, the set's from its single values.
  std::array<std::vector<float>, 2> lines = SetContourLines(FElements, FShown, FCorners, x, y, values);
  // The order turns round here: SetContourLines returns minor lines first, while Contours takes
  // the major ones first.
  FStart.Contours = {std::move(lines[1]), std::move(lines[0])};
  return true;
}

void TGLSurfaceChanges::StartShown(bool Deferred) {
  TGLBOSurface* elevations = FElements.GetBuffer(-1);
  TGLBONodes* nodes = FNodes.GetBufferNode(-1);
  TGLBOSurface* shown = FElements.GetBuffer(FShown);
  // A broken object stays inert: Capture then answers 0 and Apply -1.
  if (!elevations || !nodes || !shown || nodes->VBO == 0 || elevations->NBO == 0) {
    FBroken = true;
    return;
  }
  const TIntervalShading* shownShading = FNodes.GetIntervalData(FShown);
  // Decides whether Capture also recomputes the shown set's colours for moved nodes; without a
  // shading, or with ioElevation, none are queued.
  FShownFollowsElevations = shownShading && shownShading->Option != ioElevation;
  FShownSlot.assign(static_cast<std::size_t>(FCount), -1);
  // Has to happen on the calling thread, before the task starts, as it reads back from OpenGL.
  FStart.FromElevations = ReadElevations(*elevations, *nodes, *shown);
  if (!Deferred) {
    PrepareShown();
    SendShown();
    return;
  }
  // While this is set, the task may be writing FStart, FZ, FPlace and the value triangle lists, so
  // other methods must leave them alone until Complete has waited for it.
  FStartPending = true;
  FPrepared = std::async(std::launch::async, [this] { PrepareShown(); });
}

void TGLSurfaceChanges::PrepareShown() {
  FStart.FromElevations = FStart.FromElevations && PrepareFromElevations();
  if (!FStart.FromElevations) {
    // Clears colours that a failed shortcut may have altered, and with them FromElevations, so
    // SendShown has the surface fill the set's buffers itself.
    FStart = {};
    FValueNode.assign(static_cast<std::size_t>(FCount), 0);
    ParallelFor(0, FCount, [this](int64_t i) {
      const TNode3D* node = FNodes.GetNode(static_cast<int>(i));
      FZ[static_cast<std::size_t>(i)] = static_cast<float>(node->ValueCoOrd(-1).z);
      FValueNode[static_cast<std::size_t>(i)] = node->IsValueNode(-1) ? 1 : 0;
    });
  }

  const std::size_t triangles = FCorners.size() / 3;
  // A triangle is a value triangle as soon as one of its corners is a value node. The loop fills
  // FValueTriangles in ascending order, which the set_union in Capture depends on.
  FValueTriangle.assign(triangles, 0);
  FPlace.assign(static_cast<std::size_t>(FCount), -1);
  std::vector<int32_t> placed;
  for (std::size_t t = 0; t < triangles; ++t) {
    bool value = false;
    for (int c = 0; c < 3; ++c) {
      const uint32_t n = FCorners[3 * t + static_cast<std::size_t>(c)];
      value = value || (n < static_cast<uint32_t>(FCount) && FValueNode[n]);
    }
    if (!value) continue;
    FValueTriangle[t] = 1;
    FValueTriangles.push_back(static_cast<int32_t>(t));
    for (int c = 0; c < 3; ++c) {
      const uint32_t n = FCorners[3 * t + static_cast<std::size_t>(c)];
      // A node shared by several value triangles gets one place. Triangles (5, 9, 2) and (9, 5, 7)
      // put nodes 5, 9, 2, 7 at places 0 to 3 and give the indices 0, 1, 2, 1, 0, 3.
      if (n >= static_cast<uint32_t>(FCount) || FPlace[n] >= 0) continue;
      FPlace[n] = FPlaced++;
      placed.push_back(static_cast<int32_t>(n));
    }
  }
  // placed lists the nodes by place, so these records can be written as one block from the start
  // of the buffers.
  ElevationRecords(FNodes, placed, FStart.PlacedVertices, FStart.PlacedColours);
  FStart.Indices.reserve(3 * FValueTriangles.size());
  for (const int32_t t : FValueTriangles)
    for (int c = 0; c < 3; ++c)
      FStart.Indices.push_back(
          static_cast<uint32_t>(FPlace[FCorners[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(c)]]));
}

void TGLSurfaceChanges::SendShown() {
  TGLBOSurface* elevations = FElements.GetBuffer(-1);
  TGLBONodes* nodes = FNodes.GetBufferNode(-1);
  TGLBOSurface* shown = FElements.GetBuffer(FShown);
  TGLBONodes* shownNodes = FNodes.GetBufferNode(FShown);
  // Looked up again rather than kept from StartShown, since a deferred start may be completed much
  // later and the buffers may be gone by then.
  if (!elevations || !nodes || !shown || !shownNodes) {
    FBroken = true;
    FStart = {};
    return;
  }
  if (FStart.FromElevations) {
    // The vertices are the elevation buffer's, copied where they are.
    const auto vertexBytes = static_cast<GLsizeiptr>(3 * sizeof(float) * static_cast<std::size_t>(FCount));
    // This copy must come before the elevation buffer is given new storage further down, because
    // that discards the vertices being copied.
    glBindBuffer(GL_COPY_READ_BUFFER, nodes->VBO);
    glBindBuffer(GL_COPY_WRITE_BUFFER, shownNodes->VBO);
    glBufferData(GL_COPY_WRITE_BUFFER, vertexBytes, nullptr, GL_DYNAMIC_DRAW);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, vertexBytes);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    shownNodes->VBOCount = FCount;
    shown->SetNBO(FStart.Colours);
    shown->SetEBO(FCorners);
    shown->SetContours(FStart.Contours);
  } else {
    FElements.glSetDataShown(&FCorners);
  }

  // Room for every node; the placed ones written at their places.
  const std::vector<float>& vertices = FStart.PlacedVertices;
  const std::vector<TGLNormalColour>& colours = FStart.PlacedColours;
  glBindBuffer(GL_ARRAY_BUFFER, nodes->VBO);
  // Storage for FCount records although fewer are written: nodes placed by later captures are sent
  // with glBufferSubData, which cannot enlarge a buffer. A node gets at most one place, so FCount
  // is enough.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(3 * sizeof(float)) * FCount, nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
  glBindBuffer(GL_ARRAY_BUFFER, elevations->NBO);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TGLNormalColour)) * FCount, nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(colours.size() * sizeof(TGLNormalColour)),
                  colours.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The counts name the records in use, not the room reserved.
  nodes->VBOCount = FPlaced;
  elevations->VBOCount = FPlaced;
  elevations->SetEBO(FStart.Indices);
  FStart = {};
  if (FValueTriangles.empty())
    elevations->SetContours({});
  else
    FElements.GenerateValueContours(*elevations);
  // Buffer names and counts are remembered so that BuffersHeld can tell whether something else has
  // refilled the buffers since.
  FVBO = nodes->VBO;
  FNBO = elevations->NBO;
  FShownNBO = shown->NBO;
  FSentVBOCount = FPlaced;
  FSentEBOCount = elevations->EBOCount;
  FPlacedQueued = FPlaced;
}

void TGLSurfaceChanges::Complete() {
  if (!FStartPending) return;
  // Cleared before get(), which may throw and can be called once on a future; a later Complete
  // then returns at once instead of asking again.
  FStartPending = false;
  try {
    // Waits for the preparation and rethrows what it threw.
    FPrepared.get();
  } catch (...) {
    FBroken = true;
    FStart = {};
    throw;
  }
  // A capture came first: nothing is followed, nothing sent.
  if (FBroken) {
    FStart = {};
    return;
  }
  SendShown();
}

int TGLSurfaceChanges::Capture(const std::vector<int32_t>* Written) {
  if (FBroken) return 0;
  if (FStartPending) {
    // A start not completed holds no layout to follow.
    FBroken = true;
    return 0;
  }
  // Waits for the triangle rows the first time. get() leaves the future invalid, so later captures
  // skip this.
  if (FRows.valid()) FRows.get();
  // The arrays per node and the stored corners no longer fit the surface once its node count
  // differs, so following ends for good.
  if (FNodes.Count() != FCount) {
    FBroken = true;
    return 0;
  }
  std::vector<int32_t> moved;
  // The list is used once a full scan has been made, since moves from before the first capture
  // need not be in it, and just while it is short: with 1000 nodes, up to 250 entries. Otherwise
  // all nodes are compared.
  if (Written && FScanned && Written->size() <= static_cast<std::size_t>(FCount) / 4) {
    // Only the nodes written, in list order and each once.
    for (const int32_t n : *Written)
      if (n >= 0 && n < FCount) moved.push_back(n);
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    std::size_t kept = 0;
    for (const int32_t n : moved) {
      const auto z = static_cast<float>(FNodes.GetNode(n)->CoOrd.z);
      if (Same(z, FZ[static_cast<std::size_t>(n)])) continue;
      // FZ takes the new elevation at once, so the next capture reports the node again just if it
      // moves further.
      FZ[static_cast<std::size_t>(n)] = z;
      moved[kept++] = n;
    }
    moved.resize(kept);
  } else {
    // Each chunk's moved nodes, joined in list order.
    std::mutex join;
    std::vector<std::pair<int64_t, std::vector<int32_t>>> chunks;
    ParallelForChunks(0, FCount, [&](int64_t Begin, int64_t End) {
      std::vector<int32_t> found;
      for (int64_t i = Begin; i < End; ++i) {
        // The elevation as drawn (what ValueCoOrd(-1) answers), read
        // without the node's virtual table: one line of memory per node.
        const auto z = static_cast<float>(FNodes.GetNode(static_cast<int>(i))->CoOrd.z);
        // Chunks cover separate index ranges, so they can update FZ without a lock; the mutex
        // guards the joined list alone.
        if (Same(z, FZ[static_cast<std::size_t>(i)])) continue;
        FZ[static_cast<std::size_t>(i)] = z;
        found.push_back(static_cast<int32_t>(i));
      }
      if (found.empty()) return;
      std::lock_guard lock(join);
      chunks.emplace_back(Begin, std::move(found));
    });
    FScanned = true;
    std::sort(chunks.begin(), chunks.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (const auto& chunk : chunks) moved.insert(moved.end(), chunk.second.begin(), chunk.second.end());
  }
  if (moved.empty()) return 0;

  // Raising the stamp unmarks all nodes without clearing the array. When the counter wraps to 0,
  // old marks could match again, so the array is cleared and counting restarts at 1.
  if (++FStampValue == 0) {
    std::fill(FStamp.begin(), FStamp.end(), 0);
    FStampValue = 1;
  }
  std::vector<int32_t> affected;
  const auto add = [&](int32_t Node) {
    // Nodes without a place are passed over, as the elevation buffers hold no record for them; the
    // stamp keeps a node shared by several triangles from being listed twice.
    if (Node < 0 || Node >= FCount || FPlace[static_cast<std::size_t>(Node)] < 0 ||
        FStamp[static_cast<std::size_t>(Node)] == FStampValue)
      return;
    FStamp[static_cast<std::size_t>(Node)] = FStampValue;
    affected.push_back(Node);
  };

  // A value set shown: triangles that became value triangles (or stopped
  // being ones), and the nodes they place.
  bool indicesChanged = false;
  std::vector<uint32_t> indices;
  if (FShown != -1) {
    std::vector<int32_t> changed;
    for (const int32_t m : moved) {
      const uint8_t value = FNodes.GetNode(m)->IsValueNode(-1) ? 1 : 0;
      // Moving alone does not change the index list; a node has to become a value node or stop
      // being one.
      if (value == FValueNode[static_cast<std::size_t>(m)]) continue;
      FValueNode[static_cast<std::size_t>(m)] = value;
      for (int32_t k = FTriangleFirst[static_cast<std::size_t>(m)]; k < FTriangleFirst[static_cast<std::size_t>(m) + 1];
           ++k) {
        const int32_t t = FTriangles[static_cast<std::size_t>(k)];
        uint8_t now = 0;
        for (int c = 0; c < 3; ++c) now |= FValueNode[FCorners[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(c)]];
        // A triangle that loses one value corner but still has another stays as it is.
        if (now == FValueTriangle[static_cast<std::size_t>(t)]) continue;
        FValueTriangle[static_cast<std::size_t>(t)] = now;
        changed.push_back(t);
      }
    }
    if (!changed.empty()) {
      indicesChanged = true;
      std::sort(changed.begin(), changed.end());
      // A triangle can be listed twice when one corner stops being a value node and another
      // becomes one. It then ends in its old state and appears in both kept and on, and set_union
      // stores it once.
      changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
      std::vector<int32_t> kept, on;
      std::copy_if(FValueTriangles.begin(), FValueTriangles.end(), std::back_inserter(kept),
                   [this](int32_t T) { return FValueTriangle[static_cast<std::size_t>(T)] != 0; });
      std::copy_if(changed.begin(), changed.end(), std::back_inserter(on),
                   [this](int32_t T) { return FValueTriangle[static_cast<std::size_t>(T)] != 0; });
      FValueTriangles.clear();
      std::set_union(kept.begin(), kept.end(), on.begin(), on.end(), std::back_inserter(FValueTriangles));
      for (const int32_t t : on)
        for (int c = 0; c < 3; ++c) {
          const uint32_t n = FCorners[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(c)];
          // Places are never taken back: a node whose triangles all stop being value triangles
          // keeps its record and its place, ready for the next time. This keeps the positions of
          // other nodes valid.
          if (FPlace[n] >= 0) continue;
          FPlace[n] = FPlaced++;
          // A newly placed node needs its record sent even if it did not move itself. The place
          // has to be set first, because add skips nodes without one.
          add(static_cast<int32_t>(n));
        }
      indices.reserve(3 * FValueTriangles.size());
      for (const int32_t t : FValueTriangles)
        for (int c = 0; c < 3; ++c)
          indices.push_back(
              static_cast<uint32_t>(FPlace[FCorners[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(c)]]));
    }
  }
  // The corners of the triangles around a moved node are included because their normals change
  // with it.
  for (const int32_t m : moved) {
    add(m);
    for (int32_t k = FTriangleFirst[static_cast<std::size_t>(m)]; k < FTriangleFirst[static_cast<std::size_t>(m) + 1];
         ++k)
      for (int c = 0; c < 3; ++c)
        add(static_cast<int32_t>(
            FCorners[3 * static_cast<std::size_t>(FTriangles[static_cast<std::size_t>(k)]) + static_cast<std::size_t>(c)]));
  }

  std::vector<float> vertices;
  std::vector<TGLNormalColour> colours;
  // Computed before the lock is taken, so Apply waits for the merging and not for the arithmetic.
  ElevationRecords(FNodes, affected, vertices, colours);
  // The shown set's colours read the elevations under some shadings: the
  // moved nodes' change (their normals, of the set's values, do not).
  std::vector<TGLNormalColour> shownColours;
  if (FShownFollowsElevations) {
    const TIntervalShading* shownShading = FNodes.GetIntervalData(FShown);
    shownColours.resize(moved.size());
    for (std::size_t i = 0; i < moved.size(); ++i)
      shownColours[i] = TGLNormalColour::Create(FNodes.GetNode(moved[i])->glGetNormalColours(FShown, shownShading));
  }

  std::lock_guard lock(FMutex);
  for (std::size_t i = 0; i < affected.size(); ++i) {
    // The queue is keyed by place. A place captured twice before an Apply keeps its slot and its
    // older record is overwritten, so the queue holds one record per place, the newest.
    const int32_t place = FPlace[static_cast<std::size_t>(affected[i])];
    int32_t& slot = FSlot[static_cast<std::size_t>(place)];
    if (slot < 0) {
      slot = static_cast<int32_t>(FQueued.size());
      FQueued.push_back(place);
      FVertices.insert(FVertices.end(), vertices.begin() + 3 * static_cast<std::ptrdiff_t>(i),
                       vertices.begin() + 3 * static_cast<std::ptrdiff_t>(i) + 3);
      FNormalColours.push_back(colours[i]);
    } else {
      std::copy_n(vertices.begin() + 3 * static_cast<std::ptrdiff_t>(i), 3,
                  FVertices.begin() + 3 * static_cast<std::ptrdiff_t>(slot));
      FNormalColours[static_cast<std::size_t>(slot)] = colours[i];
    }
  }
  for (std::size_t i = 0; i < shownColours.size(); ++i) {
    // Keyed by node number instead of place, since the shown set's buffers hold all nodes at their
    // own index.
    int32_t& slot = FShownSlot[static_cast<std::size_t>(moved[i])];
    if (slot < 0) {
      slot = static_cast<int32_t>(FShownQueued.size());
      FShownQueued.push_back(moved[i]);
      FShownColours.push_back(shownColours[i]);
    } else {
      FShownColours[static_cast<std::size_t>(slot)] = shownColours[i];
    }
  }
  // The new list replaces one still waiting, as it is complete in itself. Without a change, a
  // waiting list stays queued.
  if (indicesChanged) {
    FIndices = std::move(indices);
    FIndicesQueued = true;
  }
  // Set under the same lock as the records, so that Apply takes a count that matches the vertices
  // and indices it sends.
  FPlacedQueued = FPlaced;
  return static_cast<int>(moved.size());
}

bool TGLSurfaceChanges::Finish() {
  // Must precede Capture, which marks the object broken if the start is still pending.
  Complete();
  if (FShown == -1 || FBroken) return false;
  Capture();
  if (Apply() < 0) return false;
  TGLBOSurface* elevations = FElements.GetBuffer(-1);
  // Capture and Apply leave contour lines alone, so the value triangles' lines are made anew here,
  // after the last changes have been sent.
  if (FValueTriangles.empty())
    elevations->SetContours({});
  else
    FElements.GenerateValueContours(*elevations, FValueTriangles);
  return true;
}

int TGLSurfaceChanges::Pending() {
  // Counts queued records, not nodes: one moved node may be there for both the elevations and the
  // shown set. A waiting index list adds one.
  std::lock_guard lock(FMutex);
  return static_cast<int>(FQueued.size() + FShownQueued.size()) + (FIndicesQueued ? 1 : 0);
}

bool TGLSurfaceChanges::BuffersHeld() const {
  if (FElements.ValueIndex() != FShown) return false;
  TGLBOSurface* surface = FElements.GetBuffer(-1);
  const TGLBONodes* nodes = FNodes.GetBufferNode(-1);
  if (!surface || !nodes || surface->VBO != nodes->VBO || surface->NBO == 0) return false;
  // With a set shown, the elevation buffers hold fewer than FCount records, so names and counts
  // are compared with those of the last send instead of sizes with the node count.
  if (FShown != -1) {
    const TGLBOSurface* shown = FElements.GetBuffer(FShown);
    return shown && shown->NBO == FShownNBO && nodes->VBO == FVBO && surface->NBO == FNBO &&
           nodes->VBOCount == FSentVBOCount && surface->EBOCount == FSentEBOCount;
  }
  if (nodes->VBOCount != FCount || surface->EBOCount == 0) return false;
  const auto count = static_cast<GLint64>(FCount);
  return BufferBytes(nodes->VBO) >= count * 3 * static_cast<GLint64>(sizeof(float)) &&
         BufferBytes(surface->NBO) >= count * static_cast<GLint64>(sizeof(TGLNormalColour));
}

int TGLSurfaceChanges::Apply() {
  Complete();
  if (FBroken) return -1;
  // With the elevations shown, a refusal leaves the queues as they are, and a later call can still
  // send them.
  if (!BuffersHeld()) {
    // Refilled whole from here on: the places the changes keep are gone.
    if (FShown != -1) FBroken = true;
    return -1;
  }
  std::vector<int32_t> queued, shownQueued;
  std::vector<float> vertices;
  std::vector<TGLNormalColour> colours, shownColours;
  std::vector<uint32_t> indices;
  bool indicesQueued = false;
  int32_t placed = 0;
  {
    std::lock_guard lock(FMutex);
    queued.swap(FQueued);
    vertices.swap(FVertices);
    colours.swap(FNormalColours);
    // The slots are reset under the same lock as the swap. A slot left set would make the next
    // capture write into a queue that is now empty.
    for (const int32_t n : queued) FSlot[static_cast<std::size_t>(n)] = -1;
    shownQueued.swap(FShownQueued);
    shownColours.swap(FShownColours);
    for (const int32_t n : shownQueued) FShownSlot[static_cast<std::size_t>(n)] = -1;
    indices.swap(FIndices);
    indicesQueued = std::exchange(FIndicesQueued, false);
    placed = FPlacedQueued;
  }
  TGLBOSurface* surface = FElements.GetBuffer(-1);
  TGLBONodes* nodes = FNodes.GetBufferNode(-1);
  // Sent from the local copies, outside the lock, so a capture on another thread can go on
  // queueing meanwhile.
  SendAt(nodes->VBO, queued, vertices, 3);
  SendAt(surface->NBO, queued, colours, 1);
  if (FShown != -1) {
    SendAt(FElements.GetBuffer(FShown)->NBO, shownQueued, shownColours, 1);
    // Published after the vertices are in the buffer, and before the index list that may refer to
    // the new places.
    nodes->VBOCount = placed;
    surface->VBOCount = placed;
    if (indicesQueued) surface->SetEBO(indices);
    // Remembers this object's own changes; otherwise the next BuffersHeld would take the new
    // counts for someone else's refill.
    FSentVBOCount = placed;
    FSentEBOCount = surface->EBOCount;
  }
  return static_cast<int>(queued.size() + shownQueued.size());
}
