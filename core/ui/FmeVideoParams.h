// The video parameters as three whole-number boxes: how often the video
// plays ("Iterations"), and how long an ordinary and the final frame show
// (milliseconds).
#pragma once

#include <QWidget>

class QLabel;
class QSpinBox;
class TVideoParams;

class TFmeVideoParams : public QWidget {
 public:
  explicit TFmeVideoParams(QWidget* AParent);

  TVideoParams* Params() const { return FVideoData; }
  // Keeps the parameters (not owned) and shows their values.
  void SetParams(TVideoParams* Value);
  // The boxes' values into the parameters.
  void SetData();
  // Enables or disables the three boxes together.
  void SetVideoEnabled(bool Value);

  // A box changed since the frame was made.
  bool DataChanged = false;

  QSpinBox* edtIterations;
  QSpinBox* edtFrameLength;
  QSpinBox* edtFinalFrameLength;
  QLabel* lblIterations;
  QLabel* lblFrameLength;
  QLabel* lblFinalFrameLength;

 private:
  TVideoParams* FVideoData = nullptr;
};
