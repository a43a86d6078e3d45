// A run's moved nodes sent into the surface's existing buffers: after the
// capture (on another thread) and the apply (on this one, the context's),
// the elevation buffers hold exactly what a whole refresh from the objects
// sends, normals of the neighbours and colours included, also for a node
// moved before the changes started; nothing reaches them before the apply;
// a node list that changed size is left alone.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "render/GLBONodes.h"
#include "render/GLBOShape.h"
#include "surface/GLSurfaceChanges.h"
#include "tests/render/GLTestFixture.h"
#include "tests/surface/SurfaceEditSupport.h"

using namespace SurfaceEdit;

namespace {

std::vector<float> ReadBuffer(unsigned Buffer, std::size_t Floats) {
  std::vector<float> values(Floats);
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(Floats * sizeof(float)), values.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return values;
}

// Count normal-and-colour records of a buffer.
std::vector<TGLNormalColour> ReadRecords(unsigned Buffer, std::size_t Count) {
  std::vector<TGLNormalColour> records(Count);
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(Count * sizeof(TGLNormalColour)), records.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return records;
}

// A record's two normal steps and four colour bytes, each as a number.
void AppendRecord(std::vector<float>& Values, const TGLNormalColour& Record) {
  Values.insert(Values.end(), {float(Record.Normal[0]), float(Record.Normal[1]), float(Record.Colour[0]),
                               float(Record.Colour[1]), float(Record.Colour[2]), float(Record.Colour[3])});
}

// What the elevation buffers hold: vertices, then normals and colours.
struct TDrawn {
  std::vector<float> Vertices, NormalColours;
  bool operator==(const TDrawn&) const = default;
};

TDrawn Drawn(TSurface& Surface) {
  // As many nodes as the buffers were sent.
  const auto n = static_cast<std::size_t>(Surface.Nodes()->GetBufferNode(-1)->VBOCount);
  TDrawn drawn{ReadBuffer(Surface.Nodes()->GetBufferNode(-1)->VBO, 3 * n), {}};
  for (const TGLNormalColour& record : ReadRecords(Surface.Elements()->GetBuffer(-1)->NBO, n))
    AppendRecord(drawn.NormalColours, record);
  return drawn;
}

// What a whole refresh sends, from the objects.
TDrawn Whole(TSurface& Surface) {
  TDrawn whole{Surface.Nodes()->glGetCoOrds(-1), {}};
  for (const TNormalColour& record : Surface.Nodes()->glGetNormalColours(-1))
    AppendRecord(whole.NormalColours, TGLNormalColour::Create(record));
  return whole;
}

std::vector<uint32_t> ReadIndices(unsigned Buffer, std::size_t Count) {
  std::vector<uint32_t> values(Count);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Buffer);
  glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(Count * sizeof(uint32_t)), values.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  return values;
}

// The triangles a surface buffer draws, in order, each corner as the
// vertex and the normal and colour it is drawn with: what is seen,
// whatever places the nodes have in the buffers.
std::vector<float> DrawnTriangles(TSurface& Surface, int ValueIndex) {
  const TGLBOSurface& buffer = *Surface.Elements()->GetBuffer(ValueIndex);
  const TGLBONodes& nodes = *Surface.Nodes()->GetBufferNode(ValueIndex);
  const auto count = static_cast<std::size_t>(nodes.VBOCount);
  const std::vector<float> vertices = ReadBuffer(nodes.VBO, 3 * count);
  const std::vector<TGLNormalColour> colours = ReadRecords(buffer.NBO, count);
  std::vector<float> drawn;
  for (const uint32_t n : ReadIndices(buffer.EBO, static_cast<std::size_t>(buffer.EBOCount))) {
    EXPECT_LT(n, count);
    if (n >= count) return {};
    drawn.insert(drawn.end(), vertices.begin() + 3 * n, vertices.begin() + 3 * n + 3);
    AppendRecord(drawn, colours[n]);
  }
  return drawn;
}

// The contour lines a surface buffer draws: major, then minor vertices.
std::vector<float> DrawnContours(TSurface& Surface, int ValueIndex) {
  const TGLBOSurface& buffer = *Surface.Elements()->GetBuffer(ValueIndex);
  std::vector<float> lines = ReadBuffer(buffer.MajorContours->VBO, 3 * static_cast<std::size_t>(buffer.MajorContours->VBOCount));
  const std::vector<float> minor =
      ReadBuffer(buffer.MinorContours->VBO, 3 * static_cast<std::size_t>(buffer.MinorContours->VBOCount));
  lines.insert(lines.end(), minor.begin(), minor.end());
  return lines;
}

class GLSurfaceChanges : public TGLTest {
 protected:
  // A 4 x 4 grid of 10 m squares on a slope that is not round, shaded by
  // elevation, with its contours.
  std::shared_ptr<TSurface> ShownSurface(
      const std::function<double(double, double)>& Elevation = [](double X, double Y) {
        return 100.0 + 0.0731 * X + 0.0419 * Y;
      }) {
    auto surface = SurfaceOf(GridCoOrds(4, 4, 10, Elevation));
    TRenderOptionsElement* options = surface->Elements()->ElementOptions();
    options->Options = {epFill, epContour};
    options->ContourData->SetMinorInterval(1);
    options->ContourData->SetMajorInterval(5);
    surface->InitialiseGraphics();
    surface->Elements()->AutoShade();
    return surface;
  }
  static void Raise(TSurface& Surface, int Node, double By) { Surface.Nodes()->GetNode(Node)->CoOrd.z += By; }
  // The run's "Deposition Surface" shown, shaded by the raise above its
  // values, made while both lists hold their drawing (as a run's start
  // makes it): its index.
  static int ShowDepositionSet(TSurface& Surface) {
    TListNode3D& nodes = *Surface.Nodes();
    TListElementSurface& elements = *Surface.Elements();
    nodes.HoldGLData(true);
    elements.HoldGLData(true);
    const int set = nodes.ElevationsToValues(QStringLiteral("Deposition Surface"), {0.0f, 3.0f}, {0x00FF00, 0x0000FF});
    nodes.GetIntervalData(set)->Option = ioElevationDifference;
    elements.SetValueIndex(set);
    nodes.HoldGLData(false);
    elements.HoldGLData(false);
    return set;
  }
  static void CaptureOnAnotherThread(TGLSurfaceChanges& Changes, const std::vector<int32_t>* Written = nullptr) {
    std::thread capture([&Changes, Written] { Changes.Capture(Written); });
    capture.join();
  }
};

}  // namespace

TEST_F(GLSurfaceChanges, MovedNodesReachTheBuffersAsAWholeRefreshSendsThem) {
  auto surface = ShownSurface();
  const TDrawn before = Drawn(*surface);
  ASSERT_EQ(before, Whole(*surface));
  // Moved before the changes start and never drawn: the buffers are the
  // baseline, so the first capture takes it too.
  Raise(*surface, 3, 0.77);
  TGLSurfaceChanges changes(*surface->Elements());

  // Interior nodes (their neighbours' normals follow) and a corner, by
  // amounts that are not single-precision numbers.
  Raise(*surface, 6, 1.3700000001);
  Raise(*surface, 12, 2.25);
  Raise(*surface, 0, 0.3);
  CaptureOnAnotherThread(changes);
  EXPECT_EQ(Drawn(*surface), before) << "nothing is sent before the apply";
  EXPECT_GT(changes.Pending(), 3);
  EXPECT_GT(changes.Apply(), 3);
  EXPECT_EQ(Drawn(*surface), Whole(*surface));
  EXPECT_EQ(changes.Pending(), 0);

  // A node moved twice before one apply: the later capture holds.
  Raise(*surface, 18, 0.5);
  CaptureOnAnotherThread(changes);
  Raise(*surface, 18, -0.1234567);
  Raise(*surface, 24, 4.0);
  CaptureOnAnotherThread(changes);
  changes.Apply();
  EXPECT_EQ(Drawn(*surface), Whole(*surface));
  EXPECT_EQ(GLErrors(), QString());
}

// While the changes are attached the elevations' refresh sends only them:
// the contour lines wait; buffers that do not hold the surface yet, and the
// refresh once detached, get everything.
TEST_F(GLSurfaceChanges, AttachedRefreshSendsTheChangesAndDetachedEverything) {
  auto surface = ShownSurface();
  TListElementSurface& elements = *surface->Elements();
  const int contours = elements.GetBuffer(-1)->MinorContours->VBOCount;
  TGLSurfaceChanges changes(elements);
  elements.SetGLChanges(&changes);
  // A peak of 20 m in the middle: many more contour lines.
  Raise(*surface, 12, 20);
  CaptureOnAnotherThread(changes);
  elements.glSetDataValIndex(-1);
  EXPECT_EQ(Drawn(*surface), Whole(*surface));
  EXPECT_EQ(elements.GetBuffer(-1)->MinorContours->VBOCount, contours);
  // Buffers made anew (a view shown as the run starts) hold nothing to
  // change yet: they are filled whole.
  elements.glBuffersCreate();
  elements.glSetData();
  EXPECT_EQ(elements.GetBuffer(-1)->EBOCount, 3 * elements.Count());
  EXPECT_EQ(Drawn(*surface), Whole(*surface));
  elements.SetGLChanges(nullptr);
  elements.glSetDataValIndex(-1);
  EXPECT_GT(elements.GetBuffer(-1)->MinorContours->VBOCount, contours);
}

TEST_F(GLSurfaceChanges, ANodeListThatChangedSizeIsLeftAlone) {
  auto surface = ShownSurface();
  const TDrawn before = Drawn(*surface);
  TGLSurfaceChanges changes(*surface->Elements());
  Raise(*surface, 6, 1);
  surface->Nodes()->AddData(TCoOrd{5, 5, 100});
  EXPECT_EQ(changes.Capture(), 0);
  EXPECT_FALSE(changes.Followed());
  EXPECT_EQ(changes.Apply(), -1);
  EXPECT_EQ(Drawn(*surface), before);
}

// Shown a value set (as a run shows its "Deposition Surface"), the changes
// send the drawing once at their start and then follow both buffers: the
// raised triangles appear in the elevation buffers as a whole refresh from
// the objects draws them (the nodes placed otherwise), and the shown set's
// colours follow where its shading reads the elevations.
TEST_F(GLSurfaceChanges, AShownValueSetIsFollowedAsAWholeRefreshDrawsIt) {
  auto surface = ShownSurface();
  TListNode3D& nodes = *surface->Nodes();
  TListElementSurface& elements = *surface->Elements();
  const int set = nodes.ElevationsToValues(QStringLiteral("Deposition Surface"), {0.0f, 3.0f}, {0x00FF00, 0x0000FF});
  // Shaded by the raise above the set's values, as the run's own set is.
  nodes.GetIntervalData(set)->Option = ioElevationDifference;
  elements.SetValueIndex(set);
  // Raised before the start: a value node already, sent with the start.
  Raise(*surface, 5, 0.5);

  // What a whole refresh draws of both buffers now, then the changes' start.
  elements.glSetData();
  const std::vector<float> wholeShown = DrawnTriangles(*surface, set), wholeRaised = DrawnTriangles(*surface, -1);
  ASSERT_FALSE(wholeRaised.empty());
  auto changes = std::make_unique<TGLSurfaceChanges>(elements);
  ASSERT_TRUE(changes->Followed());
  EXPECT_EQ(DrawnTriangles(*surface, set), wholeShown);
  EXPECT_EQ(DrawnTriangles(*surface, -1), wholeRaised);

  // Raises by amounts that are not single-precision numbers: a node that
  // becomes a value node, one raised by less than 0.01 (moved, but its
  // triangles do not become value triangles for it), a node raised twice
  // before one apply, and a corner.
  const std::vector<std::vector<std::pair<int, double>>> steps = {
      {{10, 1.3700000001}, {0, 0.0049}},
      {{15, 2.25}},
      {{9, 0.7}, {9, -0.6999}, {6, 0.0100001}},
  };
  elements.SetGLChanges(changes.get());
  for (const auto& step : steps) {
    for (const auto& [node, by] : step) {
      Raise(*surface, node, by);
      CaptureOnAnotherThread(*changes);
    }
    // Sent at the apply, which the elevations' refresh makes.
    elements.glSetDataValIndex(-1);
    const std::vector<float> shown = DrawnTriangles(*surface, set), raised = DrawnTriangles(*surface, -1);
    // The whole refresh, for comparison, and the changes started again on it.
    elements.SetGLChanges(nullptr);
    changes.reset();
    elements.glSetData();
    EXPECT_EQ(shown, DrawnTriangles(*surface, set));
    EXPECT_EQ(raised, DrawnTriangles(*surface, -1));
    changes = std::make_unique<TGLSurfaceChanges>(elements);
    elements.SetGLChanges(changes.get());
  }
  elements.SetGLChanges(nullptr);
  EXPECT_EQ(GLErrors(), QString());
}

// The run's end, its set shown: the moves made since the last capture are
// sent and the raised triangles get their contour lines, so the elevation
// buffers draw what a whole refresh draws. Shown the elevations, the end
// leaves the whole refresh to the caller.
TEST_F(GLSurfaceChanges, TheEndSendsTheLastMovesAndTheRaisedContourLines) {
  auto surface = ShownSurface();
  TListNode3D& nodes = *surface->Nodes();
  TListElementSurface& elements = *surface->Elements();
  EXPECT_FALSE(TGLSurfaceChanges(elements).Finish());
  const int set = nodes.ElevationsToValues(QStringLiteral("Deposition Surface"), {0.0f, 3.0f}, {0x00FF00, 0x0000FF});
  nodes.GetIntervalData(set)->Option = ioElevationDifference;
  elements.SetValueIndex(set);
  auto changes = std::make_unique<TGLSurfaceChanges>(elements);
  elements.SetGLChanges(changes.get());
  Raise(*surface, 10, 3.3);
  CaptureOnAnotherThread(*changes);
  elements.glSetDataValIndex(-1);
  Raise(*surface, 15, 2.6);
  ASSERT_TRUE(changes->Finish());
  elements.SetGLChanges(nullptr);
  const std::vector<float> raised = DrawnTriangles(*surface, -1), contours = DrawnContours(*surface, -1);
  EXPECT_FALSE(contours.empty());
  changes.reset();
  elements.glSetDataValIndex(-1);
  EXPECT_EQ(raised, DrawnTriangles(*surface, -1));
  EXPECT_EQ(contours, DrawnContours(*surface, -1));
  EXPECT_EQ(GLErrors(), QString());
}

// A run's start: the elevations drawn whole, then the run's set made from
// them and shown while the drawing is held. The set's drawing at the start
// of the changes is what a whole refresh draws of it (triangles, normals,
// its own colours, contour lines), also when a node moved after the
// elevations were drawn, so their buffers no longer show the surface.
TEST_F(GLSurfaceChanges, AValueSetShownAtTheStartIsDrawnAsAWholeRefreshDrawsIt) {
  // Contour levels every metre: a slope between them, corners on levels,
  // and a flat terrace on one (its edges' lines depend on the triangle
  // beside them).
  const struct {
    const char* Name;
    std::function<double(double, double)> Elevation;
  } terrains[] = {
      {"slope", [](double X, double Y) { return 100.0 + 0.0731 * X + 0.0419 * Y; }},
      {"corners on levels", [](double X, double Y) { return 100.0 + 0.1 * X + 0.05 * Y; }},
      {"terrace on a level", [](double X, double Y) { return X < 15 ? 101.0 : 101.0 + 0.047 * (X - 10) + 0.013 * Y; }},
  };
  for (const auto& terrain : terrains) {
    for (const bool movedSinceDrawn : {false, true}) {
      SCOPED_TRACE(terrain.Name);
      SCOPED_TRACE(movedSinceDrawn ? "a node moved since the elevations were drawn" : "the elevations drawn as they are");
      auto surface = ShownSurface(terrain.Elevation);
      TListElementSurface& elements = *surface->Elements();
      ASSERT_FALSE(DrawnContours(*surface, -1).empty());
      if (movedSinceDrawn) Raise(*surface, 6, 0.37);
      const int set = ShowDepositionSet(*surface);

      auto changes = std::make_unique<TGLSurfaceChanges>(elements);
      ASSERT_TRUE(changes->Followed());
      const std::vector<float> started = DrawnTriangles(*surface, set), startedContours = DrawnContours(*surface, set);
      ASSERT_FALSE(started.empty());
      EXPECT_TRUE(DrawnTriangles(*surface, -1).empty()) << "no value triangle yet";
      EXPECT_TRUE(DrawnContours(*surface, -1).empty());
      changes.reset();
      elements.glSetData();
      EXPECT_EQ(started, DrawnTriangles(*surface, set));
      EXPECT_EQ(startedContours, DrawnContours(*surface, set));
      EXPECT_EQ(GLErrors(), QString());
    }
  }
}

// A start left to its own thread (the window's, beside the result file's
// writing) draws, once completed, what a start made at once draws: from
// the elevation buffers, and from the objects when a node moved since they
// were drawn (or a node was raised above the set before the start). Until
// then nothing reaches the buffers; a capture made before the start was
// completed stops the following instead of writing into a layout not sent.
TEST_F(GLSurfaceChanges, ADeferredStartDrawsWhatAStartAtOnceDraws) {
  struct TCase {
    const char* Name;
    int Moved;  // the node moved before the start, -1 none
    double By;
  };
  for (const TCase& c : {TCase{"from the elevation buffers", -1, 0}, TCase{"a node moved since drawn", 6, 0.37},
                         TCase{"a node raised above the set", 10, 1.5}}) {
    SCOPED_TRACE(c.Name);
    std::vector<float> drawn[2];
    for (const bool deferred : {false, true}) {
      auto surface = ShownSurface();
      TListElementSurface& elements = *surface->Elements();
      const bool above = c.Moved == 10;
      if (c.Moved >= 0 && !above) Raise(*surface, c.Moved, c.By);
      const int set = ShowDepositionSet(*surface);
      if (above) Raise(*surface, c.Moved, c.By);
      const std::vector<float> before = DrawnTriangles(*surface, set);
      TGLSurfaceChanges changes(elements, deferred);
      ASSERT_TRUE(changes.Followed());
      if (deferred) {
        EXPECT_EQ(DrawnTriangles(*surface, set), before) << "nothing sent before the start is completed";
        changes.Complete();
      }
      drawn[deferred ? 1 : 0] = DrawnTriangles(*surface, set);
      const std::vector<float> contours = DrawnContours(*surface, set), raised = DrawnTriangles(*surface, -1);
      drawn[deferred ? 1 : 0].insert(drawn[deferred ? 1 : 0].end(), contours.begin(), contours.end());
      drawn[deferred ? 1 : 0].insert(drawn[deferred ? 1 : 0].end(), raised.begin(), raised.end());
      EXPECT_EQ(raised.empty(), !above);
      EXPECT_EQ(GLErrors(), QString());
    }
    EXPECT_FALSE(drawn[0].empty());
    EXPECT_EQ(drawn[1], drawn[0]);
  }

  auto surface = ShownSurface();
  TListElementSurface& elements = *surface->Elements();
  const int set = surface->Nodes()->ElevationsToValues(QStringLiteral("v"), {0.0f, 3.0f}, {0x00FF00, 0x0000FF});
  elements.SetValueIndex(set);
  TGLSurfaceChanges changes(elements, true);
  CaptureOnAnotherThread(changes);
  EXPECT_FALSE(changes.Followed());
  EXPECT_EQ(changes.Apply(), -1);
}

// Buffers refilled whole under the changes (another value set shown, the
// buffers made anew) hold none of their places: the apply refuses, the
// caller refreshes whole, and the changes never write again.
TEST_F(GLSurfaceChanges, AValueSetLayoutRefilledWholeIsNoLongerFollowed) {
  for (const bool remade : {false, true}) {
    SCOPED_TRACE(remade ? "buffers made anew" : "the elevations shown");
    auto surface = ShownSurface();
    TListNode3D& nodes = *surface->Nodes();
    TListElementSurface& elements = *surface->Elements();
    const int set = nodes.ElevationsToValues(QStringLiteral("v"), {0.0f, 3.0f}, {0x00FF00, 0x0000FF});
    elements.SetValueIndex(set);
    TGLSurfaceChanges changes(elements);
    elements.SetGLChanges(&changes);
    Raise(*surface, 6, 1.5);
    CaptureOnAnotherThread(changes);
    if (remade) {
      elements.glBuffersCreate();
    } else {
      nodes.SetValueIndex(-1);
      elements.SetValueIndex(-1);
    }
    elements.glSetData();
    EXPECT_FALSE(changes.Followed());
    const std::vector<float> whole = DrawnTriangles(*surface, -1);
    Raise(*surface, 12, 1.5);
    CaptureOnAnotherThread(changes);
    EXPECT_EQ(changes.Apply(), -1);
    EXPECT_EQ(DrawnTriangles(*surface, -1), whole);
    elements.SetGLChanges(nullptr);
  }
}

// A capture told which nodes were written (repeats and numbers outside the
// list allowed) looks only at those; its first capture, whose baseline
// may predate the writer's list (unless the caller vouches for it), and
// one told nothing look at every node. Either way, shown the elevations or
// a value set, the buffers then draw what a whole refresh draws.
TEST_F(GLSurfaceChanges, ToldTheWrittenNodesACaptureLooksOnlyAtThoseOtherwiseAtEveryNode) {
  for (const bool valueSet : {false, true})
    for (const bool vouched : {false, true}) {
      SCOPED_TRACE(valueSet ? "a value set shown" : "the elevations shown");
      SCOPED_TRACE(vouched ? "the baseline vouched for" : "the baseline as drawn");
      auto surface = ShownSurface();
      TListNode3D& nodes = *surface->Nodes();
      TListElementSurface& elements = *surface->Elements();
      int set = -1;
      if (valueSet) {
        set = nodes.ElevationsToValues(QStringLiteral("Deposition Surface"), {0.0f, 3.0f}, {0x00FF00, 0x0000FF});
        nodes.GetIntervalData(set)->Option = ioElevationDifference;
        elements.SetValueIndex(set);
        elements.glSetData();
      }
      // Moved before the changes start, never drawn: not in the first list.
      if (!vouched) Raise(*surface, 3, 0.77);
      auto changes = std::make_unique<TGLSurfaceChanges>(elements);
      ASSERT_TRUE(changes->Followed());
      if (vouched) changes->BaselineCurrent();
      elements.SetGLChanges(changes.get());
      // What the buffers draw once the queue is sent (by the elevations'
      // refresh), and what a whole refresh draws, the changes started again
      // on it (and their first capture made).
      const auto drawn = [&] {
        elements.glSetDataValIndex(-1);
        std::vector<float> triangles = DrawnTriangles(*surface, -1);
        if (valueSet) {
          const std::vector<float> shown = DrawnTriangles(*surface, set);
          triangles.insert(triangles.end(), shown.begin(), shown.end());
        }
        return triangles;
      };
      const auto whole = [&] {
        elements.SetGLChanges(nullptr);
        changes.reset();
        elements.glSetData();
        std::vector<float> triangles = DrawnTriangles(*surface, -1);
        if (valueSet) {
          const std::vector<float> shown = DrawnTriangles(*surface, set);
          triangles.insert(triangles.end(), shown.begin(), shown.end());
        }
        changes = std::make_unique<TGLSurfaceChanges>(elements);
        elements.SetGLChanges(changes.get());
        CaptureOnAnotherThread(*changes);
        return triangles;
      };

      if (vouched) Raise(*surface, 6, 1.3700000001);
      const std::vector<int32_t> first = vouched ? std::vector<int32_t>{6} : std::vector<int32_t>{};
      CaptureOnAnotherThread(*changes, &first);
      std::vector<float> followed = drawn();
      EXPECT_EQ(followed, whole()) << "the first capture";

      Raise(*surface, 12, 2.25);
      Raise(*surface, 0, 0.3);
      const std::vector<int32_t> repeats = {12, 0, 12, -1, 25};
      CaptureOnAnotherThread(*changes, &repeats);
      followed = drawn();
      EXPECT_EQ(followed, whole());

      // A list that leaves out a moved node: the capture keeps to the list.
      Raise(*surface, 18, 0.5);
      Raise(*surface, 24, 4.0);
      const std::vector<int32_t> partial = {18};
      CaptureOnAnotherThread(*changes, &partial);
      followed = drawn();
      // Told nothing, it looks at every node.
      CaptureOnAnotherThread(*changes);
      const std::vector<float> scanned = drawn();
      EXPECT_NE(followed, scanned);
      EXPECT_EQ(scanned, whole());
      elements.SetGLChanges(nullptr);
      EXPECT_EQ(GLErrors(), QString());
    }
}
