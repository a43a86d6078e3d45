// Forms are laid out at 192 pixels per inch: a size of that layout in the
// screen's (logical) pixels.
#pragma once

int FormScale(int Value192);
// The screen's logical pixels per inch / 96: the scale of grid sizes.
double GridScreenScale();
