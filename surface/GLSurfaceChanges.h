// What a deposition run changes in the drawing of a surface, taken on the
// run's thread and sent to the view's buffers on the UI thread.
//
// A run raises nodes; the surface's topology stays. Re-sending every vertex,
// normal and colour of a million-triangle surface at each refresh made the
// run wait on the UI for most of its time. Instead the run's thread, at a
// point where it owns the surface (between sequences or raises), calls
// Capture: the nodes whose elevation moved since the last capture, and their
// neighbours (whose normals follow), get what is drawn of them computed from
// the objects and queued, a later capture replacing an earlier one node by
// node. The UI thread calls Apply when it draws: the queue goes into the
// existing buffers with glBufferSubData, one call per run of consecutive
// positions. The UI thread never reads the nodes meanwhile.
//
// Two layouts, by what the triangle list shows when the changes start:
// - The elevations (value index -1): the elevation buffers hold every node
//   in list order and every triangle; moved nodes are written in place.
// - A value set (a run's own "Deposition Surface"): its buffer holds every
//   node and triangle at the set's values, and the elevation buffers only
//   the value triangles (those with a node raised by more than 0.01 above
//   its value). The start fills both, once: the shown set's buffer whole,
//   and the elevation buffers laid out for following: room for every node,
//   each node placed when a value triangle first needs it, the triangle
//   indices naming those places. A capture then places the nodes of new
//   value triangles, queues their vertices, normals and colours, and the
//   value triangles' indices (in list order) when they changed; the shown
//   set's colours of moved nodes follow where its shading reads elevations.
//   The drawing is the one a whole refresh from the objects makes, nodes
//   placed otherwise.
//
// The contour lines are not followed: they are made again when the run ends
// (TListElementSurface::glSetDataValIndex once the changes are detached).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

#include "core/IntervalShading.h"
#include "render/GLBOShape.h"

class TGLBONodes;
class TGLBOSurface;
class TListElementSurface;
class TListNode3D;

class TGLSurfaceChanges {
 public:
  // UI thread, no run going, the view's context current, the buffers made.
  // Elevations shown: the elevations the vertex buffer holds are the
  // baseline (the objects' where the buffer does not hold the nodes), so the
  // first capture also takes what changed before the run without being
  // drawn. A value set shown: the drawing is sent once, as above.
  // Deferred, with a value set shown, the start reads what it needs of the
  // buffers and leaves the rest to a thread of its own (reading the nodes,
  // cutting the set's contour lines), which Complete sends: the caller may
  // meanwhile do other work on this thread that changes neither the nodes'
  // positions and values nor the triangles, nor the surface's buffers.
  explicit TGLSurfaceChanges(TListElementSurface& AElements, bool Deferred = false);
  TGLSurfaceChanges(const TGLSurfaceChanges&) = delete;
  TGLSurfaceChanges& operator=(const TGLSurfaceChanges&) = delete;

  // The run's thread (or the UI thread while the run waits): the moved
  // nodes since the last capture queued. Returns how many nodes moved.
  // Written, when given, names every node (by its number in the list,
  // repeats and numbers outside the list allowed) whose elevation may have
  // changed since the last capture; only those are looked at. Without it,
  // and at the first capture (whose baseline may predate the writer's
  // list), every node is.
  int Capture(const std::vector<int32_t>* Written = nullptr);
  // The caller's word, before any capture: the nodes stand as the drawing
  // the changes started from (the buffers were just filled from them), and
  // each capture from now on that is told the written nodes is told every
  // change since the start. Its first capture then looks only at those.
  void BaselineCurrent() { FScanned = true; }
  // UI thread, the view's context current: the queue sent into the buffers.
  // Returns the number of nodes sent; -1, the queue kept, when the buffers
  // no longer hold the layout the changes keep (another value set shown,
  // buffers made anew or refilled whole, a node list that changed size):
  // the caller then sends the surface whole. Laid out for a value set, the
  // changes then stop following for good.
  int Apply();
  // UI thread, the run over, the view's context current: a value set shown,
  // the last moves captured and sent, and the contour lines of the value
  // triangles made, which the changes do not follow while the run goes.
  // False, nothing sent, when the elevations are shown or the buffers no
  // longer hold the layout: the caller then sends the surface whole.
  bool Finish();
  // UI thread, the view's context current, before the first capture: a
  // deferred start waited for and sent (Apply and Finish do it too; a
  // capture before it stops the following). Raises what the preparation
  // raised.
  void Complete();
  // Nodes waiting for Apply.
  int Pending();
  // Whether the changes still follow the surface.
  bool Followed() const { return !FBroken; }
  // The value index shown when the changes started (-1 the elevations).
  int Shown() const { return FShown; }

 private:
  // Value set shown: the one refresh of the start, in three steps: what
  // the buffers hold read (UI thread), the drawing prepared from the nodes
  // (any thread, reading only the nodes and triangles), then sent (UI
  // thread).
  void StartShown(bool Deferred);
  void PrepareShown();
  void SendShown();
  // The set's drawing is taken from the elevation buffers when they hold
  // the whole surface as it stands and the set's values are the elevations
  // (a run's start): its vertices copied, its normals theirs, its colours
  // and contour lines its own. ReadElevations reads the buffers, false
  // when they do not hold the whole surface; PrepareFromElevations checks
  // the nodes against them and sets FZ, FValueNode and the colours and
  // lines to send, false otherwise.
  bool ReadElevations(TGLBOSurface& Elevations, TGLBONodes& Nodes, TGLBOSurface& Shown);
  bool PrepareFromElevations();
  // Which buffers the layout lives in, and what was last sent into them.
  bool BuffersHeld() const;

  TListElementSurface& FElements;
  TListNode3D& FNodes;
  int FCount = 0;
  int FShown = -1;
  std::atomic<bool> FBroken{false};

  // Owned by the capturing thread: each node's elevation as last sent, in
  // single precision (a node is sent when what is drawn of it changes).
  std::vector<float> FZ;
  // Every node compared with FZ at a capture (or FZ vouched for): from
  // then on a list of the nodes written stands for the changes.
  bool FScanned = false;
  std::vector<uint32_t> FCorners;  // three node numbers per triangle
  // Each node's triangles (compressed rows: FTriangleFirst[i] ..
  // FTriangleFirst[i + 1]), whose corners' normals follow it.
  std::vector<int32_t> FTriangleFirst;
  std::vector<int32_t> FTriangles;
  // The rows being made on a thread of their own from the start on (the
  // corners are not changed meanwhile); the first capture waits for them.
  // Declared after what it reads and writes, so it is waited for first.
  std::future<void> FRows;
  std::vector<uint32_t> FStamp;
  uint32_t FStampValue = 0;
  // Each node's position in the elevation buffers, -1 when not there.
  std::vector<int32_t> FPlace;
  int32_t FPlaced = 0;

  // Value set shown, owned by the capturing thread.
  std::vector<uint8_t> FValueNode;
  std::vector<uint8_t> FValueTriangle;
  std::vector<int32_t> FValueTriangles;  // ascending
  bool FShownFollowsElevations = false;

  // The queue, shared with the UI thread.
  std::mutex FMutex;
  std::vector<int32_t> FSlot;  // position -> queue slot, -1 when not queued
  std::vector<int32_t> FQueued;  // positions
  std::vector<float> FVertices;
  std::vector<TGLNormalColour> FNormalColours;
  std::vector<int32_t> FShownSlot;  // node -> slot of its shown colour
  std::vector<int32_t> FShownQueued;
  std::vector<TGLNormalColour> FShownColours;
  std::vector<uint32_t> FIndices;  // the value triangles, when they changed
  bool FIndicesQueued = false;
  int32_t FPlacedQueued = 0;

  // UI thread: the GL names of the layout's buffers and the counts last set.
  unsigned FVBO = 0, FNBO = 0, FShownNBO = 0;
  int FSentVBOCount = 0, FSentEBOCount = 0;

  // A value set's start between its steps: what is to be sent.
  struct TStart {
    bool FromElevations = false;
    std::vector<float> Vertices;  // the elevation buffer's, read back
    std::vector<TGLNormalColour> Colours;  // the set's, for its buffer
    std::array<std::vector<float>, 2> Contours;  // the set's, major first
    std::vector<float> PlacedVertices;  // the elevation buffers' records
    std::vector<TGLNormalColour> PlacedColours;  // of the placed nodes
    std::vector<uint32_t> Indices;  // the value triangles at their places
  };
  TStart FStart;
  std::atomic<bool> FStartPending{false};
  // A deferred start's preparation. Declared last: it reads and writes the
  // members above, and is waited for before any of them goes.
  std::future<void> FPrepared;
};
