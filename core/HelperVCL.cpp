/*
 * Moves a pen's four fields to and from a stream as bare values without tags, and returns OpenGL's
 * line state to plain.
 */
#include "core/HelperVCL.h"

#include <GL/gl.h>

#include "core/Stream.h"

void TPen::WriteData(TStream& Stream) const {
  Stream.WriteValue(Style);
  Stream.WriteValue(Mode);
  Stream.WriteValue(Color);
  Stream.WriteValue(Width);
}

void TPen::ReadData(TStream& Stream) {
  if (Stream.Position() >= Stream.Size()) return;
  // Read the whole layout first so a short stream leaves the pen as it was.
  uint8_t style = 0, mode = 0;
  TColor color = 0;
  int32_t width = 0;
  // The order must match WriteData, as nothing in the stream tells the fields apart.
  Stream.ReadValue(style);
  Stream.ReadValue(mode);
  Stream.ReadValue(color);
  Stream.ReadValue(width);
  Style = static_cast<TPenStyle>(style);
  Mode = static_cast<TPenMode>(mode);
  Color = color;
  Width = width;
}

void TPen::StreamData(TModeRW Action, TStream& Stream) {
  if (Action == rwRead)
    ReadData(Stream);
  else
    WriteData(Stream);
}

void TPen::CopyTo(TPen& Pen) const {
  Pen.Width = Width;
  Pen.Style = Style;
  Pen.Color = Color;
}

void ResetGLPen() {
  // OpenGL keeps both settings until changed, so later lines would otherwise inherit this pen's
  // dashes and width.
  glDisable(GL_LINE_STIPPLE);
  glLineWidth(1);
}
