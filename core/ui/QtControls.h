// The progress bar and status panel of model code over Qt widgets.
#pragma once

#include "core/UIControls.h"

class QLabel;
class QProgressBar;

class TQtProgressBar final : public IProgressBar {
 public:
  explicit TQtProgressBar(QProgressBar* Bar) : FBar(Bar) {}
  int Min() const override;
  int Max() const override;
  int Position() const override;
  void SetMin(int Value) override;
  void SetMax(int Value) override;
  void SetPosition(int Value) override;
  bool Visible() const override;
  void SetVisible(bool Value) override;
  TProgressBarStyle Style() const override { return FStyle; }
  void SetStyle(TProgressBarStyle Value) override;

 private:
  // Not deleted here, so the widget must outlive this adapter.
  QProgressBar* FBar;
  TProgressBarStyle FStyle = pbstNormal;
  // The range the caller asked for, which the widget itself cannot report in marquee style. The
  // start values match the default range of QProgressBar.
  int FMin = 0, FMax = 100;
};

class TQtStatusPanel final : public IStatusPanel {
 public:
  explicit TQtStatusPanel(QLabel* Label) : FLabel(Label) {}
  QString Text() const override;
  void SetText(const QString& Value) override;

 private:
  // Holds the panel's text, of which no copy is kept here; it is not deleted by this class either.
  QLabel* FLabel;
};
