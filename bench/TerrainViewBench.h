// The terrain view of the view benchmarks: a surfaceless EGL context
// drawing into an 800 x 600 framebuffer object, a terrain of rolling hills
// over a square of Extent (a grid numbered row by row, or the TIN
// triangulated from as many random nodes) shaded by elevation and lit from
// its normals, and the terrain host that the surface editor builds over it.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/BenchPairs.h"
#include "core/AxisData.h"
#include "core/HelperVCL.h"
#include "core/Vars.h"
#include "core/IData.h"
#include "core/IntervalShading.h"
#include "render/Axis.h"
#include "render/GLBOShape.h"
#include "render/GLFontManager.h"
#include "render/GLGrid.h"
#include "render/GLInit.h"
#include "render/GLRenderSphere.h"
#include "render/GLUniformLighting.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"
#include "render/Sphere.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"
#include "surface/DelaunayKernel.h"

namespace TerrainViewBench {

// Sets up what a view benchmark needs before it can time a frame: a GL context with its own
// framebuffer, a synthetic terrain, and a host wired to camera, projection, lighting and grid. A
// TContext has to be alive while a TView is built and drawn, because the context's destructor
// resets the ShaderManager that the terrain draws through. TTerrain computes its whole mesh and
// fills its buffers in the constructor, so a later Render only sets a shader and draws. The frame
// size declared here feeds both the renderbuffers and the host's window, which keeps the two
// equal.
constexpr int FrameWidth = 800, FrameHeight = 600;
// The side of the square the terrains cover, whatever their node count.
constexpr double Extent = 3540;

// A surfaceless EGL context drawing into a framebuffer object.
class TContext {
 public:
  // Each step needs the one before it: display, config, API, context, then the GL objects, which
  // need a current context. Any EGL failure that is tested throws.
  TContext() {
    // The function belongs to an EGL extension, so its address is asked for at run time and a null
    // answer is rejected before the call.
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) throw std::runtime_error("no EGL platform display");
    FDisplay = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (FDisplay == EGL_NO_DISPLAY || !eglInitialize(FDisplay, nullptr, nullptr))
      throw std::runtime_error("no surfaceless EGL display");
    // No pbuffer is ever created. The bit is named because EGL otherwise asks for configs that
    // support windows, which a surfaceless display has no use for.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // The call can succeed with no match at all, so the count is tested as well as the result.
    if (!eglChooseConfig(FDisplay, configAttributes, &config, 1, &count) || count < 1)
      throw std::runtime_error("no EGL config");
    // Must come before eglCreateContext, since EGL creates OpenGL ES contexts by default.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    FContext = eglCreateContext(FDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (FContext == EGL_NO_CONTEXT) throw std::runtime_error("no OpenGL context");
    // With no surface there is no default framebuffer to draw into, so the framebuffer object
    // below has to stay bound for drawing.
    eglMakeCurrent(FDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, FContext);
    glGenFramebuffers(1, &FFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    glGenRenderbuffers(2, FBuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, FBuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, FrameWidth, FrameHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FBuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, FBuffers[1]);
    // Depth and stencil share this one buffer, which is why it goes to the combined attachment
    // point.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, FrameWidth, FrameHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FBuffers[1]);
    glViewport(0, 0, FrameWidth, FrameHeight);
    GLInit(0);
  }
  // Fonts, shaders and buffers go while the context is still current, as GL deletions act on the
  // current context. The context is then released from the thread before it is destroyed.
  ~TContext() {
    FinaliseFonts();
    ShaderManager.reset();
    glDeleteRenderbuffers(2, FBuffers);
    glDeleteFramebuffers(1, &FFramebuffer);
    eglMakeCurrent(FDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(FDisplay, FContext);
  }
  // A copy would delete the same GL names and the same context a second time.
  TContext(const TContext&) = delete;
  TContext& operator=(const TContext&) = delete;

 private:
  EGLDisplay FDisplay = EGL_NO_DISPLAY;
  EGLContext FContext = EGL_NO_CONTEXT;
  // FBuffers[0] holds the colour, FBuffers[1] the depth and stencil.
  GLuint FFramebuffer = 0, FBuffers[2] = {};
};

enum TLayout { lGrid, lTriangulated };

// Rolling hills with a valley, shaded by elevation, lit from the normals.
class TTerrain : public virtual IRender, public IRenderList {
 public:
  // ASide must be at least 2, since the spacing divides by ASide - 1; 60 nodes a side give 3540 /
  // 59 = 60 between neighbours. Either layout makes ASide * ASide nodes.
  TTerrain(int ASide, TLayout Layout) : Side(ASide), Spacing(Extent / (ASide - 1)) {
    TIntervalShading shading(ioElevation);
    // The height function stays within 30 - 28 = 2 and 30 + 28 = 58, so every elevation falls
    // inside the shading range.
    shading.SetShading({0, 60}, {clGreen, clMaroon});
    auto height = [](double x, double y) {
      return 30 + 20 * std::sin(x / 300) * std::cos(y / 250) + 8 * std::sin((x + y) / 70);
    };
    std::vector<TCoOrd> nodes;
    nodes.reserve(static_cast<std::size_t>(Side) * Side);
    if (Layout == lGrid) {
      for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i) nodes.push_back({i * Spacing, j * Spacing, 0});
    } else {
      // The fixed seed gives the same nodes in every run, so timings compare.
      std::mt19937_64 engine(19);
      std::uniform_real_distribution<double> along(0, (Side - 1) * Spacing);
      for (int k = 0; k < Side * Side; ++k) nodes.push_back({along(engine), along(engine), 0});
    }
    std::vector<float> vertices;
    std::vector<TNormalColour> normals;
    vertices.reserve(3 * nodes.size());
    normals.reserve(nodes.size());
    for (const TCoOrd& node : nodes) {
      // The nodes themselves keep z = 0; the elevation goes only into the vertices, the slope and
      // the colour.
      const double x = node.x, y = node.y, z = height(x, y);
      vertices.insert(vertices.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
      // Central differences over a step of 1 to each side give the slope. The upward normal is
      // (-dx, -dy, 1) divided by its length: dx = 0.75, dy = 0 has length 1.25 and gives (-0.6, 0,
      // 0.8).
      const double dx = (height(x + 1, y) - height(x - 1, y)) / 2, dy = (height(x, y + 1) - height(x, y - 1)) / 2;
      const double length = std::sqrt(dx * dx + dy * dy + 1);
      const TColorVesk colour = TColorVesk::Create(shading.InterpolateColour(z), 255);
      normals.push_back(TNormalColour::Create(TPoint3D{static_cast<float>(-dx / length),
                                                       static_cast<float>(-dy / length),
                                                       static_cast<float>(1 / length)},
                                              TPoint3D{colour.ValRed(), colour.ValGreen(), colour.ValBlue()}));
    }
    std::vector<uint32_t> indices;
    if (Layout == lGrid) {
      indices.reserve(6 * (Side - 1) * (Side - 1));
      for (int j = 0; j + 1 < Side; ++j)
        for (int i = 0; i + 1 < Side; ++i) {
          // a and b lie on row j, c and d above them on row j + 1. With Side = 60, i = 0, j = 1
          // they are 60, 61, 120, 121, and the cell splits along a-d into (60, 61, 121) and (121,
          // 120, 60), both counter-clockwise seen from above.
          const uint32_t a = static_cast<uint32_t>(j * Side + i), b = a + 1, c = a + Side, d = c + 1;
          indices.insert(indices.end(), {a, b, d, d, c, a});
        }
    } else {
      // Vertices were pushed in node order, so the node numbers of the triangles serve directly as
      // vertex indices.
      const TDelaunayResult tin = Triangulate(nodes);
      indices.reserve(3 * tin.Mesh.Triangles.size());
      for (const TTinTriangle& triangle : tin.Mesh.Triangles)
        for (int32_t node : triangle.Nodes) indices.push_back(static_cast<uint32_t>(node));
    }
    Triangles = indices.size() / 3;
    // Entry k of the vertices and entry k of the normals describe the same node, and the indices
    // refer to both; reordering one means reordering all three.
    Buffers.SetVBO(vertices);
    Buffers.SetNBO(normals);
    Buffers.SetEBO(indices);
  }

  bool HasRenderData(const IRender* Data) const override { return Data == this; }
  // The shader is fetched on each call and detached after the fill, so the buffers are not left
  // with a shader between frames.
  void Render(const TGLUniforms& Uniforms) override {
    IShader* shader = ShaderManager->GetShader(shElement);
    Buffers.SetShader(shader);
    shader->SetUniforms(Uniforms);
    shader->SetOpacity(1);
    Buffers.RenderFill();
    Buffers.SetShader(nullptr);
  }
  bool GetVisible() const override { return true; }
  void SetVisible(bool) override {}
  void glResetData() override {}
  void glSetData() override {}
  // The constructor has already filled the buffers, so InitialiseGraphics has nothing left to do.
  bool GraphicsInitialised() const override { return true; }
  void InitialiseGraphics() override {}
  TLocationLimits RenderLimits(int) override { return GetCoOrdLimits(); }
  // The z range is the fixed shading range rather than a measured one; it encloses the heights of
  // 2 to 58.
  TLocationLimits GetCoOrdLimits() override {
    return TLocationLimits::Create({0, 0, 0}, {(Side - 1) * Spacing, (Side - 1) * Spacing, 60});
  }
  IDataCoOrd* GetClosest(const TCoOrd&) override { return nullptr; }
  TClosestData GetClosestSnap(const TCoOrd&, TSnapData*) override { return {}; }
  // Counts nodes, not triangles: Side = 60 gives 3600.
  int GetCount() const override { return Side * Side; }
  void SetCount(int) override {}

  int Side;
  double Spacing;
  TGLBOShapeNC Buffers;
  size_t Triangles = 0;
};

// The terrain view as the surface editor builds it: shared spheres, the
// perspective camera and projection, model z scale 5, lighting, a grid of
// two axes, the terrain host with its legend and axes arrows.
struct TView {
  // Model is made in the body because its callback reads Camera. The callback captures this, so
  // the view must stay at its address for as long as the model may call it.
  TView(int Side, TLayout Layout) : Terrain(std::make_shared<TTerrain>(Side, Layout)) {
    SphereView->SetRadius(100);
    SphereData->SetRadius(100);
    Model = std::make_shared<TGLUniformModel>(5.0f, [this] { return Camera->GetViewTo(); });
    auto x = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, 0, Extent));
    auto y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, Extent));
    // Each axis gets the other as a raw pointer, which owns nothing; the shared pointers go to the
    // grid below.
    x->SetNormalAxis(y.get());
    y->SetNormalAxis(x.get());
    Host = std::make_shared<TGLRenderDTM>(clGray, SpherePrevious, SphereData, SphereView);
    Host->SetGLModelUniform(Model);
    Host->SetGLViewData(Camera);
    Host->SetGLProjection(Projection);
    Host->SetGLLighting(Lighting);
    Host->SetGrid(std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{x, y}));
    Host->SetWindowSize(FrameWidth, FrameHeight);
    Host->AddGraphData(Terrain);
    Camera->SetViewDistAngle(1000, -0.6, std::numbers::pi / 4);
    // Zooming comes last, when the host has its terrain, window size and camera direction.
    Host->ZoomExtents();
  }

  // Members initialise in declaration order, so the spheres must stay above Camera and Projection,
  // whose initialisers take them. Both share the same two spheres.
  std::shared_ptr<TSphere> SphereView = std::make_shared<TSphere>(), SphereData = std::make_shared<TSphere>(),
                           SpherePrevious = std::make_shared<TSphere>();
  std::shared_ptr<TGLUniformViewPerspective> Camera =
      std::make_shared<TGLUniformViewPerspective>(SphereView, SphereData);
  std::shared_ptr<TGLUniformProjectionPerspective> Projection =
      std::make_shared<TGLUniformProjectionPerspective>(SphereView, SphereData);
  std::shared_ptr<TGLUniformModel> Model;
  std::shared_ptr<TGLUniformLighting> Lighting = std::make_shared<TGLUniformLighting>();
  std::shared_ptr<TTerrain> Terrain;
  std::shared_ptr<TGLRenderDTM> Host;
};

}  // namespace TerrainViewBench
