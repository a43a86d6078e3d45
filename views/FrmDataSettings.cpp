// The form's environment file (placement and environment options), the
// property editor's state, the program's shared folders and the add-ins.
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

#include "core/EnvironmentSettings.h"
#include "core/Exceptions.h"
#include "core/SpecialFolders.h"
#include "core/VeskIniFile.h"
#include "core/ui/FrmProperty.h"
#include "views/FrmData.h"

namespace FrmDataSettings {
const QString Window = QStringLiteral("Window");
const QString PropertyEditor = QStringLiteral("PropertyEditor");
}  // namespace FrmDataSettings

QString TFrmData::GetEnvironmentName() { return QStringLiteral("Vesk Data Form"); }

QString TFrmData::EnvironmentFileName() { return GetEnvironmentName() + QStringLiteral(".ini"); }

void TFrmData::CreateEnvironmentSettings() { SetEnvironmentSettings(std::make_unique<TEnvironmentSettings>()); }

void TFrmData::SetEnvironmentSettings(std::unique_ptr<TEnvironmentSettings> Settings) {
  FEnvironmentOptions = std::move(Settings);
}

void TFrmData::EnvironmentFile(bool Write) {
  if (!FEnvironmentOptions) return;
  const TIniLayoutProc layout = [this, Write](TVeskIniFile& IniFile) { LayoutIniData(Write, IniFile); };
  if (Write) {
    WriteEnvironmentFile(EnvironmentFileName(), *FEnvironmentOptions, layout);
    return;
  }
  // A file without the verify text keeps the options but not the placement.
  if (!ReadEnvironmentFile(EnvironmentFileName(), *FEnvironmentOptions, layout)) {
    FitToolBars();
    if (!parentWidget()) {
      FitToScreen();
    } else if (isWindow()) {
      // Left to the window manager, a window of its own would go where it
      // overlaps least: against the screen's edges, far from its owner.
      FPlacement = TPlacement();
      FPlacement.Pending = true;
      FPlacement.OverOwner = true;
      FPlacement.Read = QRect(pos(), size());
    }
  }
}

void TFrmData::PlaceOverOwner() {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QWindow* ownerWindow = owner ? owner->windowHandle() : nullptr;
  const QScreen* screen = owner ? owner->screen() : nullptr;
  if (!ownerWindow || !screen) return;
  // The owner's frame as the display has it; its margins stand for this
  // window's, whose frame the window manager has not made yet.
  const QRect ownerFrame = ownerWindow->frameGeometry();
  const QMargins margins = ownerWindow->frameMargins();
  const QRect area = screen->availableGeometry();
  const QSize room(std::max(50, area.width() - margins.left() - margins.right()),
                   std::max(50, area.height() - margins.top() - margins.bottom()));
  resize(size().boundedTo(room));
  QRect frame(QPoint(), size().grownBy(margins));
  frame.moveCenter(ownerFrame.center());
  frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
  frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
  (void)winId();
  if (QWindow* window = windowHandle()) window->setFramePosition(frame.topLeft());
}

void TFrmData::FitToScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
  resize(size);
  move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void TFrmData::FitToolBars() {
  for (QToolBar* bar : findChildren<QToolBar*>()) bar->adjustSize();
}

void TFrmData::LayoutIniData(bool Write, TVeskIniFile& IniFile) {
  using FrmDataSettings::Window;
  const QString geometryKey = QStringLiteral("Geometry");
  if (Write) {
    // The frame's place as the display has it now. The widget's own record
    // of its frame is measured again only when the window moves or changes
    // size, so one measured while the window manager was still building the
    // frame (the client at the corner of a 1x1 frame) would stay wrong.
    const QWindow* native = isWindow() ? windowHandle() : nullptr;
    const QPoint frame = native ? native->framePosition() : pos();
    IniFile.WriteInteger(Window, QStringLiteral("Left"), frame.x());
    IniFile.WriteInteger(Window, QStringLiteral("Top"), frame.y());
    IniFile.WriteInteger(Window, QStringLiteral("Width"), width());
    IniFile.WriteInteger(Window, QStringLiteral("Height"), height());
    IniFile.WriteString(Window, QStringLiteral("State"),
                        isMaximized() ? QStringLiteral("Maximised") : QStringLiteral("Normal"));
    // The keys above hold the window's bounds of the moment; the window
    // system's record adds what brings the window back as it was: the
    // normal placement behind a maximised window, the frame around the
    // client area, the screen.
    if (isWindow()) IniFile.WriteString(Window, geometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    return;
  }
  if (!IniFile.SectionExists(Window)) return;
  FPlacement = TPlacement();
  try {
    const bool maximised =
        IniFile.ReadString(Window, QStringLiteral("State"), QStringLiteral("Maximised")) == QLatin1String("Maximised");
    const int left = IniFile.FormLeft(Window, QStringLiteral("Left"), x());
    if (maximised) {
      move(left, y());
      setWindowState(windowState() | Qt::WindowMaximized);
    } else {
      setWindowState(windowState() & ~Qt::WindowMaximized);
      // A window no larger than the desktop: a size beyond it would only ask
      // the system for a backing store it cannot give (it reads as the
      // window's own); a smaller one opens at least 50 pixels wide and high.
      const int width = std::max(IniFile.FormWidth(Window, QStringLiteral("Width"), this->width(), 0), 50);
      const int top = IniFile.FormTop(Window, QStringLiteral("Top"), y());
      const int height = std::max(IniFile.FormHeight(Window, QStringLiteral("Height"), this->height(), 0), 50);
      // The form may be narrower than its widgets ask for.
      setMinimumSize(std::min(minimumWidth(), width), std::min(minimumHeight(), height));
      move(left, top);
      resize(width, height);
    }
    FPlacement.Pending = isWindow();
    FPlacement.Maximised = maximised;
    FPlacement.FramePosition = pos();
    FPlacement.Read = QRect(pos(), size());
    FPlacement.Geometry = QByteArray::fromBase64(IniFile.ReadString(Window, geometryKey, QString()).toLatin1());
  } catch (const EVesk&) {
    FPlacement = TPlacement();
    move(0, 0);
  }
}

void TFrmData::setVisible(bool Visible) {
  if (Visible && !isVisible()) ApplyPlacement();
  QMainWindow::setVisible(Visible);
}

void TFrmData::ApplyPlacement() {
  if (!FPlacement.Pending) return;
  const TPlacement placement = std::move(FPlacement);
  FPlacement = TPlacement();
  // Placed by the program since the file was read: that placement stands.
  if (QRect(pos(), size()) != placement.Read) return;
  if (placement.OverOwner) {
    PlaceOverOwner();
    return;
  }
  // The window exists for the window system from here on, so that the
  // state and position below reach it.
  (void)winId();
  QWindow* window = windowHandle();
  if (!window) return;
  const bool restored = !placement.Geometry.isEmpty() && restoreGeometry(placement.Geometry);
  if (restored && isMaximized() == placement.Maximised) {
    // The widget may have held the state already: the window gets it too.
    window->setWindowStates(windowState() & ~Qt::WindowActive);
    return;
  }
  if (!restored) {
    // The stored position is the frame's, as the file keeps it: the frame
    // goes there, and its title bar stays on a screen.
    const QScreen* screen = QGuiApplication::screenAt(placement.FramePosition);
    if (!screen) screen = QGuiApplication::primaryScreen();
    QPoint frame = placement.FramePosition;
    if (screen) {
      const QRect area = screen->availableGeometry();
      frame.setX(std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() - 100)));
      frame.setY(std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() - 50)));
    }
    window->setFramePosition(frame);
  }
  const Qt::WindowStates state =
      placement.Maximised ? windowState() | Qt::WindowMaximized : windowState() & ~Qt::WindowMaximized;
  setWindowState(state);
  window->setWindowStates(state & ~Qt::WindowActive);
}

void TFrmData::ReadPropertyEditorState() {
  TVeskIniFile ini(DefaultIniName());
  if (ini.ReadBool(FrmDataSettings::PropertyEditor, QStringLiteral("Visible"), false)) CreatePropertyEditor();
}

void TFrmData::WritePropertyEditorState() {
  TVeskIniFile ini(DefaultIniName());
  ini.WriteBool(FrmDataSettings::PropertyEditor, QStringLiteral("Visible"), FrmPropertyEdit != nullptr);
}

QString TFrmData::ProgramDataFolder() { return IncludeTrailingPathDelimiter(CommonAppDataFolder) + QStringLiteral("Vesk/"); }

QString TFrmData::AddOnsFolder() { return ProgramDataFolder() + QStringLiteral("Add-Ons/"); }

QString TFrmData::GetDatabaseFolder() {
  const QString folder = ProgramDataFolder() + QStringLiteral("Database/");
  ForceDirectories(folder);
  return folder;
}

QString TFrmData::GetRegistryKey() {
  return QStringLiteral("\\Software\\Vesk\\") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
