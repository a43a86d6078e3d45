// The mapping between model values and screen pixels along one graph axis:
// length, border and end offsets, direction, scale and a manual grid
// interval, with the stored form of the grid settings.
#pragma once

#include <cstdint>

#include "core/LimitsMinMax.h"
#include "core/StreamData.h"

enum TAxisDirection : uint8_t { adPos, adNeg };
// The interval chosen from the range, or the manual grid interval.
enum TGridOption : uint8_t { goAuto, goManual };

class TAxisData : public TLimitsMinMax, public IStreamData {
 public:
  // A manual interval that would draw more marks than this gives way to
  // the automatic one.
  static constexpr int MaxManualIntervals = 10000;

  // Scale 0, scale factor 1, automatic grid with a manual interval of 250,
  // border offsets of 25 pixels.
  TAxisData(TAxisDirection ADirection, double AMin, double AMax);

  // The manual interval under goManual when it is a usable step (positive,
  // finite, at most MaxManualIntervals marks over the range); otherwise the
  // interval chosen from the range.
  float GetInterval() override;
  virtual double GetScale() const { return FScale; }
  virtual void SetScale(double Value) { FScale = Value; }
  // Pixels from the start of the value range (not counting offsets).
  virtual int ModelPosition(double WorldPosition) const;
  virtual int ScreenDistance(double WorldDistance) const;
  // Pixels from the axis origin: ModelPosition plus the offsets before it.
  virtual int ScreenPosition(double WorldPosition) const;
  // From version 1.27: the grid option (byte) and the manual interval (Single).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // Copies the auto flags, the range, the scale and the scale factor.
  void Assign(const TAxisData& AxisData);
  int DirectionFactor() const { return AxisDirection == adNeg ? -1 : 1; }
  // The turn of the axis text: 0 or pi.
  float Rotation() const;
  // Swaps the limits when MinVal is the larger.
  void EnsureMinMax();
  // False for infinite or NaN limits.
  bool LimitsValid() const;

  int AxisOffset() const { return FBorderOffset + FMinOffset; }
  int TotalOffset() const { return 2 * FBorderOffset + FMinOffset + FMaxOffset; }
  int DrawingLength() const { return TotalOffset() + FAxisLength; }
  void SetDrawingLength(int Value) { SetAxisLength(Value - TotalOffset()); }
  int AxisLength() const { return FAxisLength; }
  int BorderOffset() const { return FBorderOffset; }
  void SetBorderOffset(int Value);
  int MinOffset() const { return FMinOffset; }
  void SetMinOffset(int Value);
  int MaxOffset() const { return FMaxOffset; }
  void SetMaxOffset(int Value);
  float GridInterval() const { return FGridInterval; }
  void SetGridInterval(float Value) { FGridInterval = Value; }
  TGridOption GridOption() const { return FGridOption; }
  void SetGridOption(TGridOption Value) { FGridOption = Value; }
  double Scale() const { return GetScale(); }

  TAxisDirection AxisDirection;
  double FScale = 0;
  double ScaleFactor = 1.0;

 private:
  void SetAxisLength(int Value);
  // Pixels per unit over the axis length; 0 for an empty range. Runs when
  // the length or an offset changes, not when the range does.
  void UpdateScale();

  float FGridInterval = 250;
  TGridOption FGridOption = goAuto;
  int FAxisLength = 0;
  int FBorderOffset = 0;
  int FMaxOffset = 0;
  int FMinOffset = 0;
};

// The vertical axis: also stores its direction.
class TYAxisData : public TAxisData {
 public:
  TYAxisData(TAxisDirection ADirection, double AMin, double AMax) : TAxisData(ADirection, AMin, AMax) {}
  // The fields of TAxisData, then the direction (a byte), which is read
  // only when the stream still holds it.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
};
