// Single-precision point, vector and matrix types used where coordinates meet
// OpenGL and screen space.
#pragma once

#include <cmath>

struct TPoint3D {
  float X = 0, Y = 0, Z = 0;
};

struct TVector3D {
  float X = 0, Y = 0, Z = 0, W = 0;
};

// A plan vector with a weight.
struct TVector {
  float X = 0, Y = 0, W = 0;
};

// 4 x 4 matrix stored row by row, m11 .. m44.
struct TMatrix3D {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  float& operator()(int row, int col) { return m[row - 1][col - 1]; }
  float operator()(int row, int col) const { return m[row - 1][col - 1]; }
  static TMatrix3D Identity() { return TMatrix3D{}; }
  // The rotation by yaw Y, pitch P and roll R (radians). For row vectors
  // (p . M) it turns by R about the y axis, then by P about the x axis, then
  // by -Y about the z axis: a roll of -pi/2 alone carries +x to +z, a yaw of
  // -pi/2 alone carries +x to +y.
  static TMatrix3D CreateRotationYawPitchRoll(float Yaw, float Pitch, float Roll) {
    const float sY = std::sin(Yaw), cY = std::cos(Yaw);
    const float sP = std::sin(Pitch), cP = std::cos(Pitch);
    const float sR = std::sin(Roll), cR = std::cos(Roll);
    TMatrix3D M;
    M.m[0][0] = cR * cY + sP * sR * sY, M.m[0][1] = cY * sP * sR - cR * sY, M.m[0][2] = -cP * sR;
    M.m[1][0] = cP * sY, M.m[1][1] = cP * cY, M.m[1][2] = sP;
    M.m[2][0] = cY * sR - cR * sP * sY, M.m[2][1] = -cR * cY * sP - sR * sY, M.m[2][2] = cP * cR;
    return M;
  }
};

struct TPoint {
  int X = 0, Y = 0;
};

// A rectangle of whole pixels, y growing downwards; Right and Bottom lie
// just outside it.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// A plan point or size in single precision; products of points are taken
// component by component.
struct TPointF {
  float X = 0, Y = 0;

  friend constexpr TPointF operator+(TPointF a, TPointF b) { return {a.X + b.X, a.Y + b.Y}; }
  friend constexpr TPointF operator-(TPointF a, TPointF b) { return {a.X - b.X, a.Y - b.Y}; }
  friend constexpr TPointF operator*(TPointF a, TPointF b) { return {a.X * b.X, a.Y * b.Y}; }
  friend constexpr TPointF operator*(float s, TPointF a) { return {s * a.X, s * a.Y}; }
  friend constexpr TPointF operator/(TPointF a, float s) { return {a.X / s, a.Y / s}; }
  friend constexpr bool operator==(TPointF a, TPointF b) = default;
};

// A rectangle in single precision; in GL units Top is the larger y.
struct TRectF {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;

  friend constexpr bool operator==(const TRectF&, const TRectF&) = default;
};
