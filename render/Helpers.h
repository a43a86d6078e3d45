// Small point and series routines of the text and axis layout.
#pragma once

#include <vector>

#include "core/VectorTypes.h"

// (x cos a - y sin a, x sin a + y cos a, z), in double precision; Angle in radians.
TPoint3D RotateZ(const TPoint3D& P, float Angle);
// The plan rotation of a point by an angle in radians.
TPointF Rotate(TPointF P, float Angle);
std::vector<float> ToArray(const TPoint3D& P);
inline TPoint3D ToPoint3D(TPointF P) { return {P.X, P.Y, 0}; }
inline TPoint3D ToScale3D(TPointF P) { return {P.X, P.Y, 1}; }
inline int ValueCount(const std::vector<float>& A) { return static_cast<int>(A.size()); }
// The largest and smallest entry; 0 for an empty array.
float MaxValue(const std::vector<float>& A);
float MinValue(const std::vector<float>& A);
// The decimals needed to show the values of an evenly spaced series: digits
// are added while the part of the interval they leave out is above Percent
// per cent of it. 0 for fewer than two values.
int IntervalDecimals(const std::vector<float>& A, float Percent);

// Component by component.
inline TPoint3D operator+(const TPoint3D& a, const TPoint3D& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline TPoint3D operator*(const TPoint3D& a, const TPoint3D& b) { return {a.X * b.X, a.Y * b.Y, a.Z * b.Z}; }
inline TPoint3D operator*(float s, const TPoint3D& a) { return {s * a.X, s * a.Y, s * a.Z}; }
