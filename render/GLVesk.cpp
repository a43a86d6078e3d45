/*
 * Switches fixed-function OpenGL state, which stays in force until it is next changed, and derives
 * scale factors from the primary screen.
 */
#include "render/GLVesk.h"

#include <GL/gl.h>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

void glSetPenMode(TPenMode Mode) {
  if (Mode == pmXor || Mode == pmNotXor) {
    glEnable(GL_INDEX_LOGIC_OP);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
  } else {
    glDisable(GL_INDEX_LOGIC_OP);
    glDisable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_COPY);
  }
}

void glColour(TColor Colour) {
  const TColorVesk colour{static_cast<uint32_t>(Colour)};
  glColor3ub(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

int ScreenPixelsPerInch() {
  // The cast yields null without a GUI application, so the screen is asked for only when one
  // exists.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
  return 96;
}

float ScreenScale() { return static_cast<float>(ScreenPixelsPerInch()) / 96.0f; }

// At 144 pixels per inch this gives 0.75.
float ScreenHalfScale() { return static_cast<float>(ScreenPixelsPerInch()) / 192.0f; }
