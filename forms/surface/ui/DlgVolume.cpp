/*
 * Shows the result of a cut and fill calculation and offers its figures to the clipboard, and
 * supplies a separate window for a tree of messages. The volume dialog formats the four figures
 * once, in its constructor, and both copy paths then read the label texts, so what is copied
 * matches what is shown. The labels have no click signal, so the dialog watches them through an
 * event filter that leads to CopyValue, while the Copy button leads to CopyAll. Both end in
 * ShowBalloon, which confirms the copy near the pointer.
 */
#include "forms/surface/ui/DlgVolume.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/ui/DialogButtons.h"
#include "surface/FillData.h"

namespace {

// Thousands separators and two decimals, in the user's number format.
QString VolumeText(double Value) { return FormatFloat(QStringLiteral("#,##0.00"), Value); }

// A caption and its value text (hand cursor, click to copy) in a group row.
QLabel* AddValueRow(QGridLayout* Grid, int Row, const QString& Caption, QWidget* Parent) {
  auto* caption = new QLabel(Caption, Parent);
  // The "0" is a placeholder: the constructor writes the real figure once the four rows exist.
  auto* value = new QLabel(QStringLiteral("0"), Parent);
  value->setCursor(Qt::PointingHandCursor);
  value->setToolTip(QStringLiteral("Click to copy to clipboard"));
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value->setMinimumWidth(140);
  Grid->addWidget(caption, Row, 0);
  Grid->addWidget(value, Row, 1);
  return value;
}

}  // namespace

TDlgVolume::TDlgVolume(QWidget* AOwner, const TFillData& Fill) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Cut/Fill"));
  auto* layout = new QVBoxLayout(this);
  auto* cut = new QGroupBox(QStringLiteral("Cut"), this);
  auto* cutGrid = new QGridLayout(cut);
  lblCutAreaValue = AddValueRow(cutGrid, 0, QStringLiteral("Cut Area"), cut);
  lblCutVolumeValue = AddValueRow(cutGrid, 1, QStringLiteral("Cut Volume"), cut);
  auto* fill = new QGroupBox(QStringLiteral("Fill"), this);
  auto* fillGrid = new QGridLayout(fill);
  lblFillAreaValue = AddValueRow(fillGrid, 0, QStringLiteral("Fill Area"), fill);
  lblFillVolumeValue = AddValueRow(fillGrid, 1, QStringLiteral("Fill Volume"), fill);
  layout->addWidget(cut);
  layout->addWidget(fill);

  auto* row = new QHBoxLayout;
  btnCopy = new QPushButton(QStringLiteral("Copy"), this);
  btnCopy->setToolTip(QStringLiteral("Copy to Clipboard"));
  // Push buttons in a QDialog are auto-default, so Enter would press this one while it has the
  // focus. Switched off, Enter goes to the default button, OK.
  btnCopy->setAutoDefault(false);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  // No help viewer is installed with the program (as the other dialogs).
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setAutoDefault(false);
  btnHelp->setEnabled(false);
  row->addWidget(btnCopy);
  row->addStretch(1);
  row->addWidget(btnOk);
  row->addWidget(btnHelp);
  layout->addLayout(row);
  // Ties the dialog's size to its contents, so the window also fits the longer texts that are set
  // further down.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCopy, &QPushButton::clicked, this, &TDlgVolume::CopyAll);

  lblFillVolumeValue->setText(VolumeText(Fill.Fill.Volume));
  lblFillAreaValue->setText(VolumeText(Fill.Fill.AreaPlan));
  lblCutAreaValue->setText(VolumeText(Fill.Cut.AreaPlan));
  // The cut volume is shown without its sign: -1234.5 appears as 1,234.50 where the comma
  // separates thousands. The other three figures are shown as they come.
  lblCutVolumeValue->setText(VolumeText(std::fabs(Fill.Cut.Volume)));
  for (QLabel* value : {lblCutAreaValue, lblCutVolumeValue, lblFillAreaValue, lblFillVolumeValue})
    value->installEventFilter(this);
}

void TDlgVolume::ShowVolume(const TFillData& Fill, QWidget* AOwner) {
  // The dialog lives on the stack and exec blocks until it closes, so Fill needs to last no longer
  // than this call.
  TDlgVolume dialog(AOwner ? AOwner : QApplication::activeWindow(), Fill);
  dialog.exec();
}

QString TDlgVolume::ClipboardText() const {
  const QString line = QStringLiteral("%1\t%2");
  // The two-argument arg fills both places in one pass, so a percent sign in the first text could
  // not be taken for a place marker. A line reads "Cut Area", a tab, then for example "1,234.50".
  return QStringList{line.arg(QStringLiteral("Cut Area"), lblCutAreaValue->text()),
                     line.arg(QStringLiteral("Cut Volume"), lblCutVolumeValue->text()),
                     line.arg(QStringLiteral("Fill Area"), lblFillAreaValue->text()),
                     line.arg(QStringLiteral("Fill Volume"), lblFillVolumeValue->text())}
      .join(QStringLiteral("\r\n"));
}

void TDlgVolume::CopyAll() {
  Platform().SetClipboardText(ClipboardText());
  ShowBalloon(QStringLiteral("Data copied to clipboard"));
}

// The label is recognised by its address. The last title is the fallback, so a fifth value label
// would need a branch of its own here, besides an entry in the lists of the constructor and
// eventFilter.
void TDlgVolume::CopyValue(QLabel* Value) {
  Platform().SetClipboardText(Value->text());
  const QString title = Value == lblCutAreaValue     ? QStringLiteral("Cut area copied to clipboard.")
                        : Value == lblCutVolumeValue ? QStringLiteral("Cut volume copied to clipboard.")
                        : Value == lblFillAreaValue  ? QStringLiteral("Fill area copied to clipboard.")
                                                     : QStringLiteral("Fill volume copied to clipboard.");
  ShowBalloon(title);
}

bool TDlgVolume::eventFilter(QObject* Watched, QEvent* Event) {
  // The type is tested first because the cast is valid just for mouse events; the filter also
  // receives paint, enter and other events of the labels.
  if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
    for (QLabel* value : {lblCutAreaValue, lblCutVolumeValue, lblFillAreaValue, lblFillVolumeValue})
      if (Watched == value) {
        CopyValue(value);
        // True ends the handling of this release; other events go on to the base class.
        return true;
      }
  return QDialog::eventFilter(Watched, Event);
}

void TDlgVolume::ShowBalloon(const QString& Title) {
  // Recorded at once, 200 ms before the tip itself appears.
  FLastBalloonTitle = Title;
  QPoint at = QCursor::pos();
  // Screen coordinates grow downwards: a pointer at y = 100 puts the tip at 60, and one at y = 25
  // puts it at 0.
  at.setY(std::max(0, at.y() - 40));
  // Shown after the balloon's delay of 200 ms, hidden after 2 s.
  QToolTip::hideText();
  const QString text = Title;
  // The lambda runs after this method has returned, so it captures the text by value and not the
  // reference Title. With this as the timer's context, the call is dropped if the dialog is
  // destroyed first.
  QTimer::singleShot(200, this, [at, text, this] { QToolTip::showText(at, text, this, QRect(), 2000); });
}

// --- "Errors"

TDlgError::TDlgError(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Errors"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // Qt deletes the window when it closes, so it has to be made with new and not on the stack.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  pcErrors = new QTabWidget(this);
  // Made without a parent because addTab below hands it to the tab widget, which then owns it.
  tvError = new QTreeWidget;
  tvError->setHeaderHidden(true);
  tvError->setMinimumSize(420, 260);
  pcErrors->addTab(tvError, QStringLiteral("Errors"));
  // With a single page the tab itself would add nothing, so just the page is visible.
  pcErrors->tabBar()->hide();
  layout->addWidget(pcErrors, 1);
  const TDialogButtons buttons = CreateDialogButtons(this, QStringLiteral("OK"), QString());
  btnOk = buttons.Ok;
  btnHelp = buttons.Help;
  // This window has nothing to cancel. The button is deleted before a layout takes it, since as a
  // child of the dialog it would otherwise remain there without a place.
  delete buttons.Cancel;
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(btnOk);
  row->addWidget(btnHelp);
  layout->addLayout(row);
  // Connected to close and not to accept, so OK takes the same route as the window frame and leads
  // to the deletion set up above.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::close);
}
