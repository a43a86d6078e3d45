// What a deposition run changes in the drawing of a surface, taken on the
// run's thread and sent to the view's buffers on the UI thread.
//
// A run raises nodes; the surface's topology stays. Re-sending every vertex,
// normal and colour of a million-triangle surface at each refresh made the
// run wait on the UI for most of its time. Instead the run's thread, at a
// point where it owns the surface (between sequences or raises), calls
// Capture: the nodes whose elevation moved since the last capture, and their
// neighbours (whose normals follow), get their vertex and normal-and-colour
// computed from the objects and queued, a later capture replacing an earlier
// one node by node. The UI thread calls Apply when it draws: the queue goes
// into the existing node vertex buffer and the elevation buffer's
// normal-and-colour buffer with glBufferSubData, one call per run of
// consecutive nodes. The UI thread never reads the nodes meanwhile.
//
// The contour lines are not followed: they are made again when the run ends
// (TListElementSurface::glSetDataValIndex once the changes are detached).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/IntervalShading.h"

class TListElementSurface;
class TListNode3D;
class TGLBOSurface;
class TGLBONodes;

class TGLSurfaceChanges {
 public:
  // UI thread, no run going, the view's context current: the elevations
  // the vertex buffer holds are the baseline (the objects' where the buffer
  // does not hold the nodes), so the first capture also takes what changed
  // before the run without being drawn; the node neighbourhoods come from
  // the triangles.
  explicit TGLSurfaceChanges(TListElementSurface& AElements);
  TGLSurfaceChanges(const TGLSurfaceChanges&) = delete;
  TGLSurfaceChanges& operator=(const TGLSurfaceChanges&) = delete;

  // The run's thread (or the UI thread while the run waits): the moved
  // nodes since the last capture queued. Returns how many nodes moved.
  int Capture();
  // UI thread, the view's context current: the queue sent into the buffers
  // of the elevations. Returns the number of nodes sent; -1, the queue
  // kept, when the buffers do not hold the surface's nodes in list order
  // (another value set shown, buffers made anew and not filled yet, a node
  // list that changed size): the caller then sends the surface whole.
  int Apply();
  // Nodes waiting for Apply.
  int Pending();
  // Whether the node list still has the node count it had at the start; a
  // list that changed size is no longer followed.
  bool Followed() const { return !FBroken; }

 private:
  TListElementSurface& FElements;
  TListNode3D& FNodes;
  int FCount = 0;
  std::atomic<bool> FBroken{false};

  // Owned by the capturing thread: each node's elevation as last sent, in
  // single precision (a node is sent when what is drawn of it changes).
  std::vector<float> FZ;
  // Each node's neighbours (compressed rows: FFirst[i] .. FFirst[i + 1]).
  std::vector<int32_t> FFirst;
  std::vector<int32_t> FNeighbours;
  std::vector<uint32_t> FStamp;
  uint32_t FStampValue = 0;

  // The queue, shared with the UI thread.
  std::mutex FMutex;
  std::vector<int32_t> FSlot;  // node -> queue slot, -1 when not queued
  std::vector<int32_t> FQueued;
  std::vector<float> FVertices;
  std::vector<TNormalColour> FNormalColours;
};
