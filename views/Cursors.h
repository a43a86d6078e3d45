// The program's own mouse cursors (numbers 50 to 64, crCrossHair ...
// crSwapDiagonal) and the toolkit's, by cursor number.
#pragma once

#include <QCursor>

#include "core/IMAMouse.h"

// Makes the program's cursors; the data forms call it when they are built
// and later calls change nothing.
void InstallCursors();
// The cursor of a number: the program's own once installed, the toolkit's
// (0 the arrow, -3 the cross, -11 the hourglass ...); the arrow for a
// number that stands for none.
QCursor CursorOf(TCursor Cursor);
// Whether the program's own cursor of that number is installed.
bool CursorInstalled(TCursor Cursor);
