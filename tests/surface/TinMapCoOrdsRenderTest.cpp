// A terrain at map coordinates (UTM eastings of 5e5 and northings of 7e6)
// drawn through the terrain host as the surface editor draws it: the picture
// must be the one the same terrain gives at the origin. Single-precision
// view arithmetic on such coordinates leaves them with half a metre or more
// of noise that varies from vertex to vertex: triangles tear apart, depths
// cross and part of the valley goes missing.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "render/AxesArrow.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/GLRenderSphere.h"
#include "render/IShaderManager.h"
#include "surface/Surface3D.h"
#include "tests/render/GLTestFixture.h"
#include "tests/render/HostTestSupport.h"

namespace {

class TinMapCoOrdsRenderTest : public TGLTest {
 protected:
  // A valley 1000 m across and along, floor at 1150 m and rims at 1260 m,
  // its node grid 25 m apart, moved to (East, North); shaded blue to red
  // over its elevations, green contour lines every 5 m over the fill.
  static std::shared_ptr<TSurface3DTin> Valley(double East, double North) {
    auto surface = std::make_shared<TSurface3DTin>();
    constexpr int n = 40;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const double x = 25.0 * i, y = 25.0 * j;
        // A floor that winds a little, so that the triangles face many ways.
        const double z = 1150 + 110 * std::abs(x - 500 - 60 * std::sin(y / 160)) / 560;
        surface->Nodes()->AddData({East + x, North + y, z});
      }
    const auto at = [&surface](int i, int j) { return surface->Nodes()->GetNode(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        surface->Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        surface->Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    TRenderOptionsElement& options = *surface->Elements()->ElementOptions();
    options.Options = {epFill, epContour};
    options.ContourData->SetMinorInterval(5);
    options.ContourData->SetMajorInterval(25);
    options.PenContourMinor().Color = clLime;
    options.PenContourMajor().Color = clLime;
    options.SetShading({1150, 1260}, {clBlue, clRed});
    surface->Nodes()->SetVisible(false);
    surface->InitialiseGraphics();
    return surface;
  }

  // The valley framed by zoom to extents, or zoomed in to a sphere of
  // Radius about a point on its floor when Radius is not 0; in plan or seen
  // from the south-west looking down by VerticalDegrees; lit evenly, so that
  // a colour tells an elevation.
  QImage Draw(double East, double North, bool Perspective, double VerticalDegrees, float Radius) {
    THostTerrainSetup setup;
    setup.Lighting->SetAmbientIntensity(1);
    setup.Lighting->SetDiffuseIntensity(0);
    auto host = setup.MakeHost<TGLRenderDTM>(Axes.MakeGrid(0, 1, 0, 1, false, nullptr), &Owner, W, H);
    for (IAxis* axis : {static_cast<IAxis*>(Axes.X.get()), static_cast<IAxis*>(Axes.Y.get())}) {
      axis->SetVisible(false);
      axis->SetGridVisible(false);
    }
    host->AxesArrow->SetVisible(false);
    const auto surface = Valley(East, North);
    host->AddGraphData(surface);
    host->ZoomExtents();
    if (Radius > 0) {
      setup.SphereView->SetCentroid({East + 480, North + 430, 1150});
      setup.SphereView->SetRadius(Radius);
      host->SetViews();
    }
    if (Perspective) {
      setup.Perspective->SetViewDistAngle(setup.Plan->GetDistance(), -VerticalDegrees * std::numbers::pi / 180,
                                          std::numbers::pi / 4);
      host->SetGLViewData(setup.Perspective);
      host->SetGLProjection(setup.PerspectiveProjection);
      host->SetViews();
    }
    Clear(0, 0, 0);
    host->Render();
    return FContext->Image().convertToFormat(QImage::Format_RGB888);
  }

  // The window of a terrain view on a desktop, where a metre of error is
  // pixels.
  void SetUp() override {
    TGLTest::SetUp();
    FinaliseFonts();
    ShaderManager.reset();
    FContext.reset();
    FContext = std::make_unique<TEglContext>(W, H);
    GLInit(0);
  }

  static constexpr int W = 1024, H = 640;
  THostAxes Axes;
  THostTestOwner Owner{W, H};
};

// A contour line's pixel: the lines are green, which the blue-to-red
// shading never is.
bool ContourPixel(const QColor& Colour) { return Colour.green() > 96; }

// Pixels of the valley's fill in the reference left background in the
// picture (Holes) and the other way (Extra); pixels of the fill in both whose
// colours differ by more than Tolerance in a channel; the fill's pixels
// beside a background one (Outline), and the contour lines' pixels in each.
struct TPictureDifference {
  int Holes = 0, Extra = 0, Colour = 0, Drawn = 0, Outline = 0, LinesReference = 0, LinesPicture = 0;
};

TPictureDifference Compare(const QImage& Reference, const QImage& Picture, int Tolerance) {
  TPictureDifference d;
  for (int y = 0; y < Reference.height(); ++y)
    for (int x = 0; x < Reference.width(); ++x) {
      const QColor a = Reference.pixelColor(x, y), b = Picture.pixelColor(x, y);
      const bool inkA = a != Qt::black, inkB = b != Qt::black;
      d.Drawn += inkA;
      d.LinesReference += ContourPixel(a);
      d.LinesPicture += ContourPixel(b);
      if (inkA)
        for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
          if (Reference.valid(x + dx, y + dy) && Reference.pixelColor(x + dx, y + dy) == Qt::black) {
            ++d.Outline;
            break;
          }
      if (inkA && !inkB && !ContourPixel(a)) ++d.Holes;
      if (!inkA && inkB && !ContourPixel(b)) ++d.Extra;
      if (inkA && inkB && !ContourPixel(a) && !ContourPixel(b) &&
          (std::abs(a.red() - b.red()) > Tolerance || std::abs(a.green() - b.green()) > Tolerance ||
           std::abs(a.blue() - b.blue()) > Tolerance))
        ++d.Colour;
    }
  return d;
}

}  // namespace

TEST_F(TinMapCoOrdsRenderTest, AValleyAtMapCoOrdinatesLooksAsItDoesAtTheOrigin) {
  struct Place {
    const char* Name;
    double East, North;
    // Node coordinates that are not single-precision numbers move each
    // vertex by up to a quarter metre: the outline may move by a pixel.
    bool OnSingles;
  } places[] = {
      {"whole metres", 500000, 7000000, true},
      {"not single-precision", 512000.3, 6987000.7, false},
  };
  struct View {
    const char* Name;
    bool Perspective;
    double Vertical;
    float Radius;
  } views[] = {{"plan", false, 90, 0},
               {"perspective", true, 30, 0},
               {"close up", true, 70, 120},
               {"plan close up", false, 90, 40}};
  for (const View& v : views)
    for (const Place& p : places) {
      // The reference lies as the place does on the view's grid of round
      // numbers, which zoom to extents snaps to.
      const QImage reference =
          Draw(std::fmod(p.East, 1000), std::fmod(p.North, 1000), v.Perspective, v.Vertical, v.Radius);
      const QImage picture = Draw(p.East, p.North, v.Perspective, v.Vertical, v.Radius);
      if (p.OnSingles) SaveImage(QStringLiteral("valley-map-coords-%1").arg(QString::fromLatin1(v.Name)).replace(' ', '-'));
      const std::string where = std::string(v.Name) + ", " + p.Name;
      const TPictureDifference d = Compare(reference, picture, 8);
      EXPECT_GT(d.Drawn, W * H / 8) << where << ": the valley fills the view";
      const int moved = p.OnSingles ? 0 : d.Outline;
      EXPECT_LE(d.Holes, moved) << where << ": pixels of the valley not drawn";
      EXPECT_LE(d.Extra, moved) << where << ": pixels drawn outside the valley";
      EXPECT_LE(d.Colour, moved + d.LinesReference) << where << ": pixels of another colour";
      // Contour points are map coordinates that single precision rounds by
      // up to a quarter metre: on a steep wall a line may step by a pixel or
      // dip under the fill here and there, but it must not sink into the
      // fill in dashes (a third of the line's pixels went).
      EXPECT_NEAR(d.LinesPicture, d.LinesReference, 0.06 * d.LinesReference) << where << ": contour lines broken";
    }
  EXPECT_EQ(GLErrors(), QString());
}
