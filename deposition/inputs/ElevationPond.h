// The pond of a deposition run as the node runs and the beach profiles see
// it: a water plane with its volume-elevation curve that answers the pond
// elevation (IPond). This base answers 0; the model's deposition pond
// (deposition/run/DepositionPond.h) answers by its pond control.
#pragma once

#include <cstdint>
#include <vector>

#include "deposition/inputs/IPond.h"
#include "waterplanes/SurfacePlaneVol.h"

// How the pond elevation is controlled (one byte in files).
enum TPondControlType : uint8_t { pcElevation, pcMinFreeboard, pcVolume };

class TElevationPond : public TSurfacePlaneVol, public IPond {
 public:
  // Freeboard control, a freeboard of 1.0; the plane in the two colours.
  explicit TElevationPond(std::vector<TColor> AColoursPlane);

  // 0 in the base. Called on the run's worker thread; never raises.
  double GetElevation() override;
  double Elevation() { return GetElevation(); }

  TPondControlType PondControl() const { return FPondControl; }
  void SetPondControl(TPondControlType Value) { FPondControl = Value; }
  double MinFreeboard() const { return Value; }
  void SetMinFreeboard(double AValue) { Value = AValue; }

  // The plane's stored form, then UseControlElevation (1 byte), the control
  // (1 byte; a value no version writes is refused), the freeboard (Double)
  // and 4 reserved bytes (written as zero, ignored when read).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // Stored with the pond; nothing reads it.
  bool UseControlElevation = false;

 protected:
  TPondControlType FPondControl = pcMinFreeboard;
  // The freeboard.
  double Value = 1.0;
};
