/*
 * Gives each test its own headless GL context and reads the drawn frame back from it. Tests draw
 * through a projection in pixel units, then look at single pixels, the box of lit pixels or a
 * saved image. A GL error still pending at tear-down fails the test.
 */
#include "tests/render/GLTestFixture.h"

#include <GL/gl.h>

#include <QDir>

#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/IShaderManager.h"
#include "render/UniformMatrix.h"

void TGLTest::SetUp() {
  FContext = std::make_unique<TEglContext>(Width, Height);
  GLInit(0);
  Clear();
  // Drops errors raised during set-up, so the check in TearDown counts only later ones.
  GLErrors();
}

void TGLTest::TearDown() {
  FinaliseFonts();
  ShaderManager.reset();
  // Comes after the releases to catch their errors too, and before the context goes, since
  // glGetError needs a current one.
  EXPECT_EQ(GLErrors(), QString());
  FContext.reset();
}

TMatrix3D TGLTest::Ortho(float Left, float Right, float Bottom, float Top, float Near, float Far) {
  // Each stored row is a column of the GL matrix.
  TMatrix3D m;
  m.m[0][0] = 2 / (Right - Left);
  m.m[1][1] = 2 / (Top - Bottom);
  // Negative, so larger z is nearer: with -10 and 10, z = 10 gives -1, the near plane.
  m.m[2][2] = -2 / (Far - Near);
  m.m[3][0] = -(Right + Left) / (Right - Left);
  m.m[3][1] = -(Top + Bottom) / (Top - Bottom);
  m.m[3][2] = -(Far + Near) / (Far - Near);
  return m;
}

TGLUniforms TGLTest::PixelUniforms() const {
  auto model = std::make_shared<TUniformMatrix>("model");
  auto view = std::make_shared<TUniformMatrix>("view");
  auto projection = std::make_shared<TUniformMatrix>("projection");
  projection->SetMatrix(Ortho(0, Width, 0, Height, -10, 10));
  return {model, view, projection, nullptr};
}

void TGLTest::Clear(float Red, float Green, float Blue) {
  glClearColor(Red, Green, Blue, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TPixelBox TGLTest::InkBox(int Channel, int Threshold) {
  const QImage image = FContext->Image();
  TPixelBox box;
  for (int row = 0; row < image.height(); ++row) {
    const uchar* line = image.constScanLine(row);
    // Image rows run from the top: in 128 rows, row 0 is y = 127.
    const int y = image.height() - 1 - row;
    for (int x = 0; x < image.width(); ++x)
      if (line[4 * x + Channel] > Threshold) {
        box.Left = std::min(box.Left, x);
        box.Right = std::max(box.Right, x);
        box.Bottom = std::min(box.Bottom, y);
        box.Top = std::max(box.Top, y);
      }
  }
  // Without a match the box keeps its inverted start limits, so Empty() holds.
  return box;
}

void TGLTest::SaveImage(const QString& Name) {
  const QString folder = qEnvironmentVariable("VESK_TEST_IMAGES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  // Alpha is left out: a screen shows the colour channels alone.
  FContext->Image().convertToFormat(QImage::Format_RGB888).save(QDir(folder).filePath(Name + QStringLiteral(".png")));
}

QString TGLTest::GLErrors() {
  QString errors;
  // Each call returns and clears one error, hence the loop.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    errors += QStringLiteral("0x%1 ").arg(error, 4, 16, QLatin1Char('0'));
  return errors.trimmed();
}
