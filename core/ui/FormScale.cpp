/*
 * Turns layout sizes into screen pixels using the primary screen's logical DPI; at 96 DPI a layout
 * size of 506 becomes 253.
 */
#include "core/ui/FormScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace FormScaleUnit {

double LogicalDpi() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInch();
  // Reached without a GUI application object or a primary screen; GridScreenScale is then 1.
  return 96.0;
}

}  // namespace FormScaleUnit

int FormScale(int Value192) { return static_cast<int>(std::lround(Value192 * FormScaleUnit::LogicalDpi() / 192.0)); }

double GridScreenScale() { return FormScaleUnit::LogicalDpi() / 96.0; }
