// Text layout records: the alignment of a text about its anchor and the scale
// by which font sizes become GL sizes in a view.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VectorTypes.h"

class IGLUniformMatrix;

enum TTextAlignX : uint8_t { ahLeft, ahCentre, ahRight };
enum TTextAlignY : uint8_t { avBottom, avCentre, avTop };

// The x part follows x and the y part follows y, with left and bottom, centre
// and centre, right and top alike.
struct TTextAlign {
  TTextAlignX x = ahLeft;
  TTextAlignY y = avBottom;

  static TTextAlign Create(TTextAlignX AAlignX, TTextAlignY AAlignY) { return {AAlignX, AAlignY}; }
  // An offset away from the anchor: as given at left/bottom, none at centre,
  // negated at right/top.
  TPointF BaseOffset(TPointF Offset) const;
  // Where a text of that size starts: 0, -half or -all of the size.
  TPointF Offset(TPointF Size) const;
  // The lower-left corner of a text of that size: min(0, S), min(0, -S/2)
  // or min(0, -S).
  TPointF OffsetBL(TPointF Size) const;

  friend bool operator==(const TTextAlign&, const TTextAlign&) = default;
};

class TTextScale {
 public:
  TTextScale(float AScaleX, float AScaleY) : Scale{AScaleX, AScaleY} {}

  // Screen pixels per inch / 2304: the scale of a 10-point font on the screen.
  static float GLFontScale();
  // (FontSize x Scale.X, FontSize x Scale.Y).
  TPointF FontScale(float FontSize) const { return {FontSize * Scale.X, FontSize * Scale.Y}; }

  // A ratio owned by the view and shared.
  float* GetAspectRatio() const { return FAspectRatio; }
  void SetAspectRatio(float* Value) { FAspectRatio = Value; }
  const std::shared_ptr<IGLUniformMatrix>& GetProjection() const { return FPojection; }
  void SetProjection(std::shared_ptr<IGLUniformMatrix> Value) { FPojection = std::move(Value); }

  TPointF Scale;

 private:
  float* FAspectRatio = nullptr;
  std::shared_ptr<IGLUniformMatrix> FPojection;
};
