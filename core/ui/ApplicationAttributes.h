// What the program's windows need of the application object, set before it
// is made (the program, its tests and its benchmarks call this alike).
#pragma once

#include <QCoreApplication>

// Every view's GL context shares its objects (buffers, shaders) with the
// others. A window that makes its native window early (a view makes its
// context before its window is first shown) leaves the widgets of its owner
// alone: with native siblings, the owner's menu bar, tool bars and panels
// would become native windows of their own, which the owner's GL
// composition cannot draw into, and the owner would stop repainting.
inline void SetApplicationAttributes() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}
