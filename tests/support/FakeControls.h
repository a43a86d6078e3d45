// Recording progress bar and status panel for tests.
#pragma once

#include <QStringList>
#include <atomic>
#include <vector>

#include "core/UIControls.h"

// Keeps in memory what the code under test sends to its controls: setters store a value and
// getters hand it back. Positions and texts are also appended to public lists, in order and with
// repeats, for a test to compare. Values are stored as given, without clamping to the range.
class TFakeProgressBar final : public IProgressBar {
 public:
  int Min() const override { return FMin; }
  int Max() const override { return FMax; }
  int Position() const override { return FPosition; }
  void SetMin(int Value) override { FMin = Value; }
  void SetMax(int Value) override { FMax = Value; }
  void SetPosition(int Value) override {
    FPosition = Value;
    Positions.push_back(Value);
  }
  bool Visible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }
  TProgressBarStyle Style() const override { return FStyle; }
  void SetStyle(TProgressBarStyle Value) override { FStyle = Value; }

  std::vector<int> Positions;

 private:
  int FMin = 0, FMax = 100;
  // Atomic, so one thread may read the position while another sets it; Positions is for reading
  // once the setting is over.
  std::atomic<int> FPosition{0};
  bool FVisible = false;
  TProgressBarStyle FStyle = pbstNormal;
};

class TFakeStatusPanel final : public IStatusPanel {
 public:
  QString Text() const override { return FText; }
  void SetText(const QString& Value) override {
    FText = Value;
    History << Value;
  }
  QStringList History;

 private:
  QString FText;
};
