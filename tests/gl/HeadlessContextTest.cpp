// A real OpenGL context without a display: clear, draw, read pixels back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/Vars.h"
#include "tests/support/EglContext.h"

TEST(HeadlessContext, DrawsATriangleAndReadsItBack) {
  TEglContext gl(64, 64);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 0, 64, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Colour set through the colour record, as model classes do.
  TColorVesk::Create(uint8_t(255), uint8_t(0), uint8_t(0)).SetGLColor();
  glBegin(GL_TRIANGLES);
  glVertex2f(0, 0);
  glVertex2f(64, 0);
  glVertex2f(0, 64);
  glEnd();
  EXPECT_EQ(gl.Pixel(5, 5), 0xFF0000FFu) << gl.Renderer().toStdString();   // inside: red
  EXPECT_EQ(gl.Pixel(60, 60), 0x0000FFFFu);  // outside: the clear colour
}
