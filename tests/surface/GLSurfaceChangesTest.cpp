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
#include <cstring>
#include <thread>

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

// What the elevation buffers hold: vertices, then normals and colours.
struct TDrawn {
  std::vector<float> Vertices, NormalColours;
  bool operator==(const TDrawn&) const = default;
};

TDrawn Drawn(TSurface& Surface) {
  // As many nodes as the buffers were sent.
  const auto n = static_cast<std::size_t>(Surface.Nodes()->GetBufferNode(-1)->VBOCount);
  return {ReadBuffer(Surface.Nodes()->GetBufferNode(-1)->VBO, 3 * n),
          ReadBuffer(Surface.Elements()->GetBuffer(-1)->NBO, n * sizeof(TNormalColour) / sizeof(float))};
}

// What a whole refresh sends, from the objects.
TDrawn Whole(TSurface& Surface) {
  const std::vector<TNormalColour> colours = Surface.Nodes()->glGetNormalColours(-1);
  std::vector<float> flat(colours.size() * sizeof(TNormalColour) / sizeof(float));
  std::memcpy(flat.data(), colours.data(), flat.size() * sizeof(float));
  return {Surface.Nodes()->glGetCoOrds(-1), flat};
}

class GLSurfaceChanges : public TGLTest {
 protected:
  // A 4 x 4 grid of 10 m squares on a slope that is not round, shaded by
  // elevation, with its contours.
  std::shared_ptr<TSurface> ShownSurface() {
    auto surface =
        SurfaceOf(GridCoOrds(4, 4, 10, [](double X, double Y) { return 100.0 + 0.0731 * X + 0.0419 * Y; }));
    TRenderOptionsElement* options = surface->Elements()->ElementOptions();
    options->Options = {epFill, epContour};
    options->ContourData->SetMinorInterval(1);
    options->ContourData->SetMajorInterval(5);
    surface->InitialiseGraphics();
    surface->Elements()->AutoShade();
    return surface;
  }
  static void Raise(TSurface& Surface, int Node, double By) { Surface.Nodes()->GetNode(Node)->CoOrd.z += By; }
  static void CaptureOnAnotherThread(TGLSurfaceChanges& Changes) {
    std::thread capture([&Changes] { Changes.Capture(); });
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
