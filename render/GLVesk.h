// Fixed-function colour and logic-operation settings of the editable drawings
// (rubber bands and highlights drawn in XOR), and the screen scale factors by
// which grids, legends and value bars size themselves.
#pragma once

#include "core/HelperVCL.h"

// XOR and NOT-XOR pens switch the logic operation XOR on; every other mode
// switches logic operations off (GL_COPY).
void glSetPenMode(TPenMode Mode);
// The fixed-function current colour from the colour value's lowest three bytes.
void glColour(TColor Colour);
// The logical pixels per inch of the primary screen; 96 without a screen.
int ScreenPixelsPerInch();
// Pixels per inch / 96 and / 192.
float ScreenScale();
float ScreenHalfScale();
