// Surface work run as a task on a pool thread while the view is shown: the
// GL buffers are the UI thread's (its context, its drawing), so the work
// sends nothing to them; the task's last step, on the UI thread, sends them
// again and they then follow the changed lists.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/Parallel.h"
#include "core/Platform.h"
#include "render/GLBO.h"
#include "render/GLBOShape.h"
#include "surface/SurfaceTask.h"
#include "tests/render/GLTestFixture.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/surface/SurfaceEditSupport.h"

using namespace SurfaceEdit;

namespace {

// What the buffers were last sent, as their counts.
struct TSent {
  int Nodes = -1;      // vertices of the elevation buffer
  int Triangles = -1;  // index triples of the elevation surface
  int Contours = -1;   // contour vertices, minor and major
  std::vector<int> Lines;  // each break line's vertices (-1: no buffer)

  bool operator==(const TSent&) const = default;
};

TSent Sent(const TSurface& Surface) {
  TSent sent;
  if (const TGLBONodes* nodes = Surface.Nodes()->GetBufferNode(-1)) sent.Nodes = nodes->VBOCount;
  if (const TGLBOSurface* elevation = Surface.Elements()->GetBuffer(-1)) {
    sent.Triangles = elevation->EBOCount / 3;
    sent.Contours = elevation->MinorContours->VBOCount + elevation->MajorContours->VBOCount;
  }
  for (const TBreakLine* line : *Surface.GetBreakLines())
    sent.Lines.push_back(line->VBO && line->VBO->VBO != 0 ? line->VBO->VBOCount : -1);
  return sent;
}

std::ostream& operator<<(std::ostream& Stream, const TSent& Sent) {
  Stream << "nodes " << Sent.Nodes << ", triangles " << Sent.Triangles << ", contour vertices " << Sent.Contours
         << ", lines";
  for (const int n : Sent.Lines) Stream << ' ' << n;
  return Stream;
}

class SurfaceTaskGL : public TGLTest {
 protected:
  // A 4 x 4 grid of 32 m squares, flat at 0.5 m (no contour of a 1 m
  // interval crosses it), shown with its contours.
  std::shared_ptr<TSurface> ShownSurface() {
    auto surface = SurfaceOf(GridCoOrds(4, 4, 32, [](double, double) { return 0.5; }));
    TRenderOptionsElement* options = surface->Elements()->ElementOptions();
    options->Options = {epFill, epContour};
    options->ContourData->SetMinorInterval(1);
    options->ContourData->SetMajorInterval(5);
    surface->InitialiseGraphics();
    return surface;
  }
  // The triangles and nodes as the view paints them (both draw from their
  // buffers alone).
  void Paint(TSurface& Surface) {
    Clear();
    const TGLUniforms uniforms = PixelUniforms();
    Surface.Elements()->Render(uniforms);
    Surface.Nodes()->Render(uniforms);
  }
};

}  // namespace

TEST_F(SurfaceTaskGL, WorkOnAPoolThreadLeavesTheBuffersToTheLastStep) {
  // The other surface of the merge: a 2 x 2 grid of 20 m squares at 5 m
  // inside this one, with a break line from corner to corner.
  auto source = SurfaceOf(GridCoOrds(2, 2, 20, [](double, double) { return 5.0; }, 30, 30));
  TBreakLine* line = source->AddBreakLine(bltCrest, false);
  line->Add(source->Nodes()->GetNodeSurface(0));
  line->Add(source->Nodes()->GetNodeSurface(8));

  struct TCase {
    const char* Name;
    std::vector<std::shared_ptr<ISurface>> Others;  // held by the task too
    std::function<void(TSurface&)> Work;
  };
  const TCase cases[] = {
      {"merge", {source}, [&](TSurface& S) { S.Merge(mtAll, source.get(), nullptr); }},
      {"nodes moved",
       {},
       [](TSurface& S) {
         // A ramp from 0 to 4 m across x: contours at 1, 2, 3 and 4 m.
         for (int i = 0; i < S.Nodes()->Count(); ++i) S.Nodes()->GetNode(i)->CoOrd.z = S.Nodes()->GetNode(i)->CoOrd.x / 32;
         S.CoOrdsChanged();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto surface = ShownSurface();
    const TSent before = Sent(*surface);
    ASSERT_EQ(before, (TSent{25, 32, 0, {}}));

    TThreadPool pool;
    std::vector<std::shared_ptr<ISurface>> held{surface};
    held.insert(held.end(), c.Others.begin(), c.Others.end());
    TSent during;
    bool offUIThread = false, done = false;
    std::exception_ptr error;
    RunSurfaceTask(
        pool, held,
        [&] {
          offUIThread = !Platform().IsUIThread();
          c.Work(*surface);
          during = Sent(*surface);
        },
        [&](std::exception_ptr Error) {
          // As the forms' last steps do.
          error = Error;
          surface->glSetData();
          done = true;
        });
    // The view keeps painting while the task works.
    for (int i = 0; i < 60000 && !done; ++i) {
      Scripted().ProcessMessages();
      Paint(*surface);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pool.Wait();
    ASSERT_TRUE(done);
    ASSERT_FALSE(error);
    EXPECT_TRUE(offUIThread);
    // Nothing sent off the UI thread, no buffer made there for a line the
    // work added.
    EXPECT_EQ(during, (TSent{before.Nodes, before.Triangles, before.Contours,
                             std::vector<int>(during.Lines.size(), -1)}));

    const TSent after = Sent(*surface);
    EXPECT_EQ(after.Nodes, surface->Nodes()->Count());
    EXPECT_EQ(after.Triangles, surface->Elements()->Count());
    EXPECT_GT(after.Contours, 0);
    ASSERT_EQ(after.Lines.size(), static_cast<size_t>(surface->GetBreakLines()->Count()));
    for (int i = 0; i < surface->GetBreakLines()->Count(); ++i)
      EXPECT_EQ(after.Lines[static_cast<size_t>(i)], surface->GetBreakLines()->Items(i)->Count()) << "line " << i;
    Paint(*surface);
    EXPECT_EQ(GLErrors(), QString());
  }
}

// The view paints the whole surface, break lines included, while a merge on
// a pool thread copies the other surface's many lines into its list: the
// paint must not walk that list meanwhile (the thread sanitizer reports the
// race, a reallocation may free the array under the walk). Once the task's
// last step has run, the surface draws what the same merge done on the UI
// thread draws.
TEST_F(SurfaceTaskGL, PaintingWhileAMergeAddsBreakLines) {
  // Lines along the rows and columns of a 4 x 4 grid of 10 m squares at 5 m:
  // 40 lines, so the list grows through several reallocations.
  auto source = SurfaceOf(GridCoOrds(4, 4, 10, [](double, double) { return 5.0; }, 30, 30));
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i < 4; ++i)
      for (const auto& [a, b] : {std::pair{5 * j + i, 5 * j + i + 1}, std::pair{5 * i + j, 5 * (i + 1) + j}}) {
        TBreakLine* line = source->AddBreakLine(bltCrest, false);
        line->Add(source->Nodes()->GetNodeSurface(a));
        line->Add(source->Nodes()->GetNodeSurface(b));
      }
  ASSERT_EQ(source->GetBreakLines()->Count(), 40);
  const auto picture = [this](TSurface& Surface) {
    Clear();
    Surface.Render(PixelUniforms());
    std::vector<uint32_t> pixels;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) pixels.push_back(RGB(x, y));
    return pixels;
  };

  // Without fill (lines lie in the triangles' plane), lines shown.
  const auto shown = [] {
    auto surface = SurfaceOf(GridCoOrds(4, 4, 32, [](double, double) { return 0.5; }));
    surface->Elements()->ElementOptions()->Options = {};
    surface->InitialiseGraphics();
    return surface;
  };
  const auto showLines = [](TSurface& Surface) {
    for (TBreakLine* line : *Surface.GetBreakLines()) line->SetVisible(true);
  };

  auto expected = shown();
  expected->Merge(mtAll, source.get(), nullptr);
  expected->glSetData();
  ASSERT_EQ(expected->GetBreakLines()->Count(), 40);
  showLines(*expected);
  const std::vector<uint32_t> merged = picture(*expected);
  Clear();
  Paint(*expected);
  std::vector<uint32_t> withoutLines;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) withoutLines.push_back(RGB(x, y));
  ASSERT_NE(merged, withoutLines) << "the break lines draw nothing here";

  auto surface = shown();
  TThreadPool pool;
  bool done = false;
  std::exception_ptr error;
  RunSurfaceTask(
      pool, {surface, source}, [&] { surface->Merge(mtAll, source.get(), nullptr); },
      [&](std::exception_ptr Error) {
        error = Error;
        surface->glSetData();
        done = true;
      });
  int paints = 0;
  for (int i = 0; i < 60000 && !done; ++i, ++paints) {
    Scripted().ProcessMessages();
    if (!done) picture(*surface);
  }
  pool.Wait();
  ASSERT_TRUE(done);
  ASSERT_FALSE(error);
  EXPECT_GT(paints, 0);
  EXPECT_EQ(surface->GetBreakLines()->Count(), 40);
  showLines(*surface);
  EXPECT_TRUE(picture(*surface) == merged) << "the surface draws otherwise after the task";
  EXPECT_EQ(GLErrors(), QString());
}
