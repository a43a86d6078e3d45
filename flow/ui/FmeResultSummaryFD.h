// The flow model's result summary: model time, maximum flow depth, average
// velocity, maximum flux and release volume.
#pragma once

#include "core/ui/FmeResultSummary.h"

class QLabel;
class TFVSW;

class TFmeResultSummaryFD : public TFmeResultSummary {
 public:
  // Placed in AOwner's layout when it has one.
  TFmeResultSummaryFD(TFVSW* AModel, QWidget* AOwner);

  // Time, depth, velocity and flux as "caption<TAB>value" lines separated
  // by CR LF; the release volume is not copied.
  void CopyToClipboard() override;
  // Zero shown everywhere except the release volume.
  void Clear() override;
  void Refresh() override;
  // The model time in seconds, minutes or hours.
  static QString TimeText(double Seconds);

  TFVSW* CFD;
  QLabel* lblTime;
  QLabel* lblTimeValue;
  QLabel* lblMaxFlowDepth;
  QLabel* lblMaxFlowDepthValue;
  QLabel* lblVelocity;
  QLabel* lblVelocityValue;
  QLabel* lblMaxFlux;
  QLabel* lblMaxFluxValue;
  QLabel* lblReleaseVolume;
  QLabel* lblReleaseVolumeValue;
};
