// The single-precision 4 x 4 matrix arithmetic of the view matrices. Points
// are row vectors (p . M) and a translation sits in the fourth row, so the
// product A . B applies A first.
#pragma once

#include "core/Vars.h"
#include "core/VectorTypes.h"

namespace TMatrix3DHelper {

// A . B, summed in double precision.
TMatrix3D Multiply(const TMatrix3D& A, const TMatrix3D& B);
// The inverse, formed in double precision; every entry NaN for a singular
// matrix (a determinant of exactly zero or not finite).
TMatrix3D Inverse(const TMatrix3D& M);
TMatrix3D CreateScaling(float X, float Y, float Z);
TMatrix3D CreateTranslation(float X, float Y, float Z);
// The turn by Angle (radians) about an axis through the origin, counter-
// clockwise looking down the axis towards the origin.
TMatrix3D CreateRotation(const TPoint3D& Axis, float Angle);
// The camera matrix of an eye looking at a target, z towards the eye and y
// as near to Up as the line of sight allows; all in single precision. An up
// vector parallel to the line of sight gives NaN entries.
TMatrix3D CreateLookAt(const TPoint3D& Eye, const TPoint3D& Target, const TPoint3D& Up);
// (x, y, z, 1) . M, without the division by w.
TVector3D Transform(const TVector3D& P, const TMatrix3D& M);
TVector3D Transform(const TPoint3D& P, const TMatrix3D& M);
// (x, y, z, 1) . M divided by its w.
TPoint3D TransformPoint(const TPoint3D& P, const TMatrix3D& M);

}  // namespace TMatrix3DHelper
