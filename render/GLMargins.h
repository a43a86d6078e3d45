// The four margins around a plot area, in text units or, once scaled, in GL
// units.
#pragma once

#include <algorithm>

#include "core/VectorTypes.h"

class TGLMargins {
 public:
  static TGLMargins Create(float ALeft, float ARight, float ATop, float ABottom) {
    TGLMargins m;
    m.FLeft = ALeft;
    m.FRight = ARight;
    m.FTop = ATop;
    m.FBottom = ABottom;
    return m;
  }

  float Right() const { return FRight; }
  float Bottom() const { return FBottom; }
  float Top() const { return FTop; }
  float Left() const { return FLeft; }
  void SetRight(float Value) { FRight = Value; }
  void SetBottom(float Value) { FBottom = Value; }
  void SetTop(float Value) { FTop = Value; }
  void SetLeft(float Value) { FLeft = Value; }

  float GLWidth() const { return FLeft + FRight; }
  float GLHeight() const { return FBottom + FTop; }
  // Each margin becomes the larger of its own and AOffset's.
  void MergeGreater(const TGLMargins& AOffset) {
    FRight = std::max(FRight, AOffset.FRight);
    FBottom = std::max(FBottom, AOffset.FBottom);
    FTop = std::max(FTop, AOffset.FTop);
    FLeft = std::max(FLeft, AOffset.FLeft);
  }
  void ScaleX(float Scale) {
    FLeft *= Scale;
    FRight *= Scale;
  }
  void ScaleY(float Scale) {
    FBottom *= Scale;
    FTop *= Scale;
  }

  friend TGLMargins operator+(const TGLMargins& A, const TGLMargins& B) {
    return Create(A.FLeft + B.FLeft, A.FRight + B.FRight, A.FTop + B.FTop, A.FBottom + B.FBottom);
  }
  // Moves the left and bottom margins by the point; right and top stay.
  friend TGLMargins operator+(const TGLMargins& A, TPointF B) {
    return Create(A.FLeft + B.X, A.FRight, A.FTop, A.FBottom + B.Y);
  }
  // Left and right scale by A.X, bottom and top by A.Y.
  friend TGLMargins operator*(TPointF A, const TGLMargins& B) {
    return Create(B.FLeft * A.X, B.FRight * A.X, B.FTop * A.Y, B.FBottom * A.Y);
  }
  friend bool operator==(const TGLMargins&, const TGLMargins&) = default;

 private:
  float FRight = 0, FBottom = 0, FTop = 0, FLeft = 0;
};
