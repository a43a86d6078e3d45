/*
 * Draws the program's mouse cursors in code and finds a cursor by its number. InstallCursors runs
 * Make once for each number in the range and keeps the results in one map, which CursorOf searches
 * before it turns to the toolkit's shapes. Make collects strokes on a TCursorPainter, whose Finish
 * turns the image into a cursor. Installing needs a running GUI application; until then the map
 * stays empty and lookups still answer with a toolkit cursor.
 */
#include "views/Cursors.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>

namespace CursorImages {

constexpr int Size = 32;
// One of the two middle pixels of 0 to 31. It is both the default hot spot and the centre of the
// cross hair, so the two stay together.
constexpr int Hot = 15;

// A cursor's picture: black strokes with a white rim so it shows on any
// background.
class TCursorPainter {
 public:
  TCursorPainter() {
    // A new QImage of a given size holds undefined pixels, so it must be cleared before anything
    // is drawn.
    Image.fill(Qt::transparent);
    Painter.begin(&Image);
    Painter.setRenderHint(QPainter::Antialiasing, false);
  }
  // Draws the path twice: wide in white, then thin in black.
  void Stroke(const QPainterPath& Path) {
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    Painter.drawPath(Path);
    Painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    Painter.drawPath(Path);
  }
  // The cross hair through the hot spot, with a gap at its centre.
  void CrossHair(int Arm = 10) {
    QPainterPath path;
    // With the default arm of 10 the horizontal strokes run from 5 to 12 and from 18 to 25, which
    // leaves the pixel being pointed at uncovered.
    path.moveTo(Hot - Arm, Hot);
    path.lineTo(Hot - 3, Hot);
    path.moveTo(Hot + 3, Hot);
    path.lineTo(Hot + Arm, Hot);
    path.moveTo(Hot, Hot - Arm);
    path.lineTo(Hot, Hot - 3);
    path.moveTo(Hot, Hot + 3);
    path.lineTo(Hot, Hot + Arm);
    Stroke(path);
  }
  // A small sign in the lower right corner: '+', '-', 'x', 'o' or '>'.
  void Badge(char Sign) {
    QPainterPath path;
    // The sign covers 21 to 29 both ways, so it stays inside the 32 pixels with its rim and clear
    // of the cross hair's arms on 15.
    const int cx = 25, cy = 25, r = 4;
    switch (Sign) {
      case '+':
        path.moveTo(cx - r, cy);
        path.lineTo(cx + r, cy);
        path.moveTo(cx, cy - r);
        path.lineTo(cx, cy + r);
        break;
      case '-':
        path.moveTo(cx - r, cy);
        path.lineTo(cx + r, cy);
        break;
      case 'x':
        path.moveTo(cx - r, cy - r);
        path.lineTo(cx + r, cy + r);
        path.moveTo(cx - r, cy + r);
        path.lineTo(cx + r, cy - r);
        break;
      case 'o':
        path.addEllipse(QPointF(cx, cy), r, r);
        break;
      default:
        path.moveTo(cx - r, cy - r);
        path.lineTo(cx + r, cy);
        path.lineTo(cx - r, cy + r);
        break;
    }
    Stroke(path);
  }
  QCursor Finish(int HotX = Hot, int HotY = Hot) {
    // Painting must have ended before the image is converted, so nothing can be stroked after
    // Finish.
    Painter.end();
    return QCursor(QPixmap::fromImage(Image), HotX, HotY);
  }

  // Declared before Painter so that it is destroyed after it: a painter still active must not
  // outlive the image it paints on.
  QImage Image{Size, Size, QImage::Format_ARGB32_Premultiplied};
  QPainter Painter;
};

// The lens has its centre at (12, 12) and radius 8, and the hot spot is moved there from the usual
// 15, so the click falls in the middle of the glass. The horizontal bar is always drawn and '+'
// adds the upright one, so any other sign shows a minus.
QCursor Magnifier(char Sign) {
  TCursorPainter p;
  QPainterPath path;
  path.addEllipse(QPointF(12, 12), 8, 8);
  path.moveTo(18, 18);
  path.lineTo(28, 28);
  path.moveTo(8, 12);
  path.lineTo(16, 12);
  if (Sign == '+') {
    path.moveTo(12, 8);
    path.lineTo(12, 16);
  }
  p.Stroke(path);
  return p.Finish(12, 12);
}

QCursor Make(TCursor Cursor) {
  TCursorPainter p;
  switch (Cursor) {
    case crCrossHair: p.CrossHair(14); break;
    // The painter p made above goes unused here, because Magnifier draws on one of its own.
    case crZoomIn: return Magnifier('+');
    case crZoomOut: return Magnifier('-');
    case crZoomWindow: {
      p.CrossHair(8);
      QPainterPath path;
      path.addRect(20, 20, 9, 7);
      p.Stroke(path);
      break;
    }
    case crPan: {
      // A four-way arrow.
      QPainterPath path;
      path.moveTo(Hot - 11, Hot);
      path.lineTo(Hot + 11, Hot);
      path.moveTo(Hot, Hot - 11);
      path.lineTo(Hot, Hot + 11);
      // The sign s mirrors the heads: for 1 the right one runs from (22, 11) through the tip (26,
      // 15) to (22, 19), and for -1 the left one is its reflection. The second half does the same
      // up and down.
      for (int s : {-1, 1}) {
        path.moveTo(Hot + s * 11 - s * 4, Hot - 4);
        path.lineTo(Hot + s * 11, Hot);
        path.lineTo(Hot + s * 11 - s * 4, Hot + 4);
        path.moveTo(Hot - 4, Hot + s * 11 - s * 4);
        path.lineTo(Hot, Hot + s * 11);
        path.lineTo(Hot + 4, Hot + s * 11 - s * 4);
      }
      p.Stroke(path);
      break;
    }
    case crAdd: p.CrossHair(); p.Badge('+'); break;
    case crAddElement: {
      p.CrossHair();
      QPainterPath path;
      path.moveTo(20, 29);
      path.lineTo(25, 20);
      path.lineTo(30, 29);
      path.closeSubpath();
      p.Stroke(path);
      break;
    }
    case crDeleteElement: {
      p.CrossHair();
      QPainterPath path;
      path.moveTo(20, 29);
      path.lineTo(25, 20);
      path.lineTo(30, 29);
      path.closeSubpath();
      // Strikes through the triangle that crAddElement shows plain.
      path.moveTo(20, 20);
      path.lineTo(30, 29);
      p.Stroke(path);
      break;
    }
    case crDelete: p.CrossHair(); p.Badge('x'); break;
    case crMove: p.CrossHair(); p.Badge('o'); break;
    case crInsert: p.CrossHair(); p.Badge('>'); break;
    case crSelectLine: {
      p.CrossHair();
      QPainterPath path;
      path.moveTo(19, 29);
      path.lineTo(30, 20);
      p.Stroke(path);
      break;
    }
    case crSelectSide: {
      p.CrossHair();
      QPainterPath path;
      path.moveTo(19, 20);
      path.lineTo(19, 29);
      path.lineTo(30, 29);
      p.Stroke(path);
      break;
    }
    case crView: {
      // An eye.
      QPainterPath path;
      path.moveTo(4, Hot);
      // A quadratic curve reaches only halfway to its control point, so the lids peak at 9.5 and
      // 20.5, not at 4 and 26, and the pupil from 12 to 18 fits between them.
      path.quadTo(Hot, 4, 27, Hot);
      path.quadTo(Hot, 26, 4, Hot);
      path.addEllipse(QPointF(Hot, Hot), 3, 3);
      p.Stroke(path);
      break;
    }
    case crSwapDiagonal: {
      p.CrossHair();
      QPainterPath path;
      path.addRect(20, 20, 9, 9);
      path.moveTo(20, 29);
      path.lineTo(29, 20);
      p.Stroke(path);
      break;
    }
    // A number without a case would be installed as a fully transparent cursor, so one added to
    // the range needs its picture here.
    default: break;
  }
  return p.Finish();
}

std::map<TCursor, QCursor>& Installed() {
  static std::map<TCursor, QCursor> cursors;
  return cursors;
}

}  // namespace CursorImages

void InstallCursors() {
  auto& installed = CursorImages::Installed();
  // Pixmaps need a GUI application. Without one the map stays empty, so a later call can still
  // install the cursors.
  if (!installed.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  for (TCursor cursor = crCrossHair; cursor <= crSwapDiagonal; ++cursor)
    installed.emplace(cursor, CursorImages::Make(cursor));
}

bool CursorInstalled(TCursor Cursor) { return CursorImages::Installed().contains(Cursor); }

QCursor CursorOf(TCursor Cursor) {
  const auto& installed = CursorImages::Installed();
  if (const auto it = installed.find(Cursor); it != installed.end()) return it->second;
  switch (Cursor) {
    case -1: return QCursor(Qt::BlankCursor);
    case -3: return QCursor(Qt::CrossCursor);
    case -4: return QCursor(Qt::IBeamCursor);
    case -6: return QCursor(Qt::SizeBDiagCursor);
    case -7: return QCursor(Qt::SizeVerCursor);
    case -8: return QCursor(Qt::SizeFDiagCursor);
    case -9: return QCursor(Qt::SizeHorCursor);
    case -10: return QCursor(Qt::UpArrowCursor);
    case -11: return QCursor(Qt::WaitCursor);
    case -12: return QCursor(Qt::DragMoveCursor);
    case -13: return QCursor(Qt::ForbiddenCursor);
    case -19: return QCursor(Qt::BusyCursor);
    case -21: return QCursor(Qt::PointingHandCursor);
    case -22: return QCursor(Qt::SizeAllCursor);
    // Also reached by the program's own numbers as long as they are not installed.
    default: return QCursor(Qt::ArrowCursor);
  }
}
