// The display controls that progress reporting drives, seen from model code:
// a progress bar and a status-bar panel. The program wraps its widgets in
// these; tests use plain recording implementations.
#pragma once

#include <QString>
#include <cstdint>

enum TProgressBarStyle : uint8_t { pbstNormal, pbstMarquee };

class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual int Min() const = 0;
  virtual int Max() const = 0;
  virtual int Position() const = 0;
  virtual void SetMin(int Value) = 0;
  virtual void SetMax(int Value) = 0;
  virtual void SetPosition(int Value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual TProgressBarStyle Style() const = 0;
  virtual void SetStyle(TProgressBarStyle Value) = 0;
};

class IStatusPanel {
 public:
  virtual ~IStatusPanel() = default;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& Value) = 0;
};

// The status-bar panel on which status texts of the program are written (the
// run-mode texts); set by the data form that shows it, nullptr when none.
extern IStatusPanel* GlobalStatusPanel;
