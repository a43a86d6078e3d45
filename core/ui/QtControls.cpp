/*
 * Passes the progress and status calls of model code on to Qt widgets. The adapter keeps its own
 * copy of the range, because marquee style sets the widget's range to 0 to 0. In that style SetMin
 * and SetMax only record their values, and switching back to pbstNormal applies them.
 */
#include "core/ui/QtControls.h"

#include <QLabel>
#include <QProgressBar>

int TQtProgressBar::Min() const { return FMin; }
int TQtProgressBar::Max() const { return FMax; }
int TQtProgressBar::Position() const { return FBar->value(); }

void TQtProgressBar::SetMin(int Value) {
  FMin = Value;
  if (FStyle == pbstNormal) FBar->setMinimum(Value);
}

void TQtProgressBar::SetMax(int Value) {
  FMax = Value;
  if (FStyle == pbstNormal) FBar->setMaximum(Value);
}

void TQtProgressBar::SetPosition(int Value) { FBar->setValue(Value); }
bool TQtProgressBar::Visible() const { return FBar->isVisible(); }
void TQtProgressBar::SetVisible(bool Value) { FBar->setVisible(Value); }

void TQtProgressBar::SetStyle(TProgressBarStyle Value) {
  FStyle = Value;
  // A bar with an empty range shows a moving (busy) indicator.
  if (Value == pbstMarquee)
    FBar->setRange(0, 0);
  else
    FBar->setRange(FMin, FMax);
}

QString TQtStatusPanel::Text() const { return FLabel->text(); }
void TQtStatusPanel::SetText(const QString& Value) { FLabel->setText(Value); }
