/*
 * Builds the about frame and the two windows that hold it: a dialog with an OK button and a
 * borderless splash. The splash uses the frame's short form, without the links. From its
 * constructor to its destructor the splash filters the events of the whole application, and it
 * hides itself when another window of the program is about to show.
 */
#include "app/ui/FmeAbout.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/DesktopLinks.h"

namespace {

// The product picture: the program's name on the facility's colours (no
// image file is installed for it).
QLabel* ProductPicture(QWidget* Owner) {
  auto* label = new QLabel(QStringLiteral("Vesk TD"), Owner);
  QFont font = label->font();
  font.setPointSize(28);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumSize(360, 120);
  label->setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 251, 240); background-color: rgb(120, 96, 64); }"));
  return label;
}

// A label that opens a link when clicked; it shows the address or, when
// none is set, says so.
class TLinkLabel : public QLabel {
 public:
  // Address serves only as the text. What a click does is up to the callback, which runs even when
  // no address is set, so it has to deal with that case itself.
  TLinkLabel(const QString& Address, std::function<void()> AOnClick, QWidget* Owner)
      : QLabel(Address.isEmpty() ? QStringLiteral("(not set)") : Address, Owner), OnClick(std::move(AOnClick)) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }

 private:
  std::function<void()> OnClick;
};

// Needs a finished layout, because adjustSize takes the size from it and the position follows from
// that size. On a free area of 1920 by 1040 at the origin, a 400 by 200 window has its centre at
// 199, 99 and moves to 760, 420. Without a screen it is sized but not moved.
void CentreOnScreen(QWidget& Window) {
  Window.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    Window.move(screen->availableGeometry().center() - Window.rect().center());
}

}  // namespace

TFmeAbout::TFmeAbout(QWidget* AOwner, bool PictureOnly) : QFrame(AOwner) {
  setObjectName(QStringLiteral("FmeAbout"));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  lblProduct = ProductPicture(this);
  layout->addWidget(lblProduct);
  lblAppData = new QLabel(this);
  lblAppData->setAlignment(Qt::AlignCenter);
  layout->addWidget(lblAppData);
  // lblEMail and lblWeb stay null in this form, so code that uses them has to test for that.
  if (PictureOnly) return;
  auto* links = new QGridLayout;
  using namespace DesktopLinks;
  lblEMail = new TLinkLabel(Address(EMailKey), [this] { lblEMailClick(); }, this);
  lblWeb = new TLinkLabel(Address(WebKey), [this] { lblWebClick(); }, this);
  links->addWidget(new QLabel(QStringLiteral("e-mail:"), this), 0, 0);
  links->addWidget(lblEMail, 0, 1);
  links->addWidget(new QLabel(QStringLiteral("web:"), this), 1, 0);
  links->addWidget(lblWeb, 1, 1);
  links->setColumnStretch(1, 1);
  layout->addLayout(links);
}

void TFmeAbout::SetAppData(const QString& Text) { lblAppData->setText(Text); }

void TFmeAbout::lblEMailClick() {
  DesktopLinks::OpenAddress(DesktopLinks::EMailKey, QStringLiteral("support e-mail"),
                            QStringLiteral("Vesk TD Support"));
}

void TFmeAbout::lblWebClick() { DesktopLinks::OpenAddress(DesktopLinks::WebKey, QStringLiteral("web site")); }

TDlgAbout::TDlgAbout(const QString& AppData, QWidget* AOwner) : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QVBoxLayout(this);
  FmeAbout = new TFmeAbout(this);
  FmeAbout->SetAppData(AppData);
  layout->addWidget(FmeAbout);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  layout->addLayout(buttons);
  // 1 is the value of QDialog::Accepted, so a caller of exec sees an ordinary confirmation.
  connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
  CentreOnScreen(*this);
}

TFrmSplash::TFrmSplash(const QString& AppData, QWidget* AOwner)
    : QWidget(AOwner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FrmSplash"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FmeAbout = new TFmeAbout(this, true);
  FmeAbout->SetAppData(AppData);
  layout->addWidget(FmeAbout);
  CentreOnScreen(*this);
  // Installed on the application object, the filter sees the events of all objects in the main
  // thread, which is how it learns of windows that know nothing of the splash.
  qApp->installEventFilter(this);
}

TFrmSplash::~TFrmSplash() { qApp->removeEventFilter(this); }

// Returns false on each path, so no event is held back from its receiver. Since all events pass
// through, the cheap type test comes first; once the splash is hidden, the visibility test ends
// the work there too.
bool TFrmSplash::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::Show || !isVisible()) return false;
  // The show event comes before the window is mapped: the splash is gone
  // before the window manager stacks the new one.
  auto* widget = qobject_cast<QWidget*>(Watched);
  // Child widgets receive show events as well, so only top-level windows count, and the splash's
  // own show must not hide it.
  if (!widget || !widget->isWindow() || widget == this || isAncestorOf(widget)) return false;
  // Tool tips and popups such as menus come and go and do not call for the splash to give way.
  if (widget->windowType() == Qt::ToolTip || widget->windowType() == Qt::Popup) return false;
  hide();
  return false;
}
