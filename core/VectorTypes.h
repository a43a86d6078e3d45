// Single-precision point, vector and matrix types used where coordinates meet
// OpenGL and screen space.
#pragma once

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
};

struct TPoint {
  int X = 0, Y = 0;
};
